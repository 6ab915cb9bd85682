// Undoable records and the undo engine. TBaseUndoObject is the base of every stored record:
// it serves indexed property access, copying, comparing, cloning and table exchange once for
// all record classes from the class's property list (PropMng). TUndoManager records each user
// command by comparing a deep copy of the project taken before it with the project after it.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "Share/core/uObjList.h"
#include "Share/platform/Exception.h"
#include "Share/platform/Variant.h"
#include "Share/undo/RTTIManager.h"
#include "interfaces/uMatrix.h"

namespace sharert {

class TDataSet;
class TField;
class TBaseUndoObject;
class TUndoManager;
class TUndoProject;

// ---------------------------------------------------------------------------------------------
// Property lists

enum TUndoDataType : uint8_t {
  udtUnknow = 0,
  udtInteger = 1,
  udtFloat = 2,
  udtBoolean = 3,
  udtString = 4,
  udtStream = 5,
  udtObject = 6,
};

// The data type of a published property from its run-time kind and type.
TUndoDataType TypeKindToUndoDataType(const TPropInfo* PropInfo);

// Every failure of the undo machinery.
class TUndoException : public Exception {
public:
  using Exception::Exception;
};
[[noreturn]] void RaiseUndoError(const std::string& Msg);

// Trimmed S as a byte string; "空白" when empty; cut to MaxLen - 2 characters plus "..." when
// longer than MaxLen characters (a surrogate pair is never split).
std::string LimitString(std::u16string_view S, int32_t MaxLen);

class TUndoProp {
public:
  TUndoProp() = default;
  TUndoProp(std::string AName, TUndoDataType ADataType, bool APublished = false, const TPropInfo* APropInfo = nullptr)
      : Name(std::move(AName)), DataType(ADataType), Published(APublished), PropInfo(APropInfo) {}
  std::string Name;
  TUndoDataType DataType = udtUnknow;
  bool Storable = true;   // false: never written to tables
  bool Published = false;  // true: taken from the class's published properties
  const TPropInfo* PropInfo = nullptr;  // published, or the added block the property is a slot of
  int32_t Slot = 0;                     // the slot within an added block
  bool IsSimpleProp() const { return DataType >= udtInteger && DataType <= udtStream; }
};

// The property list of one undoable record class: published properties first, then the
// class's own additions. The position in this list is the property index.
class TUndoPropList {
public:
  explicit TUndoPropList(TCustomObjectClass AOwnerClass = nullptr) : OwnerClass(AOwnerClass) {}
  TCustomObjectClass OwnerClass;
  int32_t PublishedCount = 0;

  int32_t Count() const { return int32_t(items_.size()); }
  TUndoProp* GetItem(int32_t Index) const;  // raises "error property index" when out of range
  void SetItem(int32_t Index, TUndoProp* Item);  // takes ownership
  TUndoProp* Add(TUndoProp* Item);               // takes ownership
  TUndoProp* Add(std::string Name, TUndoDataType DataType) { return Add(new TUndoProp(std::move(Name), DataType)); }
  TUndoProp* operator[](int32_t Index) const { return items_[size_t(Index)].get(); }
  // Case-blind, first match.
  TUndoProp* FindProp(std::string_view Name) const;
  int32_t IndexOfProp(std::string_view Name) const;

  // The table column of each property (the class's ColumnByProp), in index order.
  const std::vector<std::string>& Columns() const;
  // -1 when no property has this column (case-blind).
  int32_t IndexOfColumn(std::string_view Column) const;
  // Changes whenever the columns are rebuilt; never the same for two lists of the process.
  uint64_t ColumnsId() const;
  // How a command compares each property of two records of this class without a variant.
  // Steps, by property index: Typed for a published simple property (its accessor's
  // SameValue, or straight at Field for a data member), Slot for a slot of a declared added
  // column (its accessor's FloatSlot, or straight at Field for a block kept in the record);
  // neither, through the variants. The data members' places, by kind, serve a first check
  // of a whole record; Rest lists the properties that check leaves out. Sample is a record of
  // this class: the members' places are taken from the first one asked with.
  struct TCompareStep {
    const TPropAccessor* Typed = nullptr;
    TFieldRef Field;
    const TPropAccessor* Slot = nullptr;
    int32_t SlotIndex = 0;
  };
  struct TComparePlan {
    std::vector<TCompareStep> Steps;
    std::vector<ptrdiff_t> Int32, Int64, Double, Single, Boolean, Text;
    std::vector<int32_t> Rest;
  };
  const TComparePlan& ComparePlan(const TCustomObject& Sample) const;

private:
  friend class TClassPropManager;
  void Changed() { columnsBuilt_ = false; }
  void BuildColumns() const;
  std::vector<std::unique_ptr<TUndoProp>> items_;
  mutable std::vector<std::string> columns_;
  mutable TComparePlan compare_;
  mutable std::atomic<bool> fieldsFound_{false};
  mutable bool columnsBuilt_ = false;
  mutable uint64_t columnsId_ = 0;
};

// The class-level operations of an undoable record class (virtual class methods of the
// original), found from a class reference.
struct TUndoClassMethods {
  void (*InitClassProp)(TCustomObjectClass Class, TUndoPropList& List);
  std::string (*ColumnByProp)(TCustomObjectClass Class, const std::string& PropName);
};

// A record class says what children it has in one way: by declaring them (SHARERT_CHILD_LISTS
// below). ObjListCount and ChildList answer from that declaration and cannot be overridden; a
// class written for the earlier interface, which overrode them, fails to compile here.
template <class C> constexpr bool ChildHooksNotOverridden() {
  return std::is_same_v<decltype(&C::ObjListCount), int32_t (TBaseUndoObject::*)() const> &&
         std::is_same_v<decltype(&C::ChildList), TCustomObjList* (TBaseUndoObject::*)(int32_t) const>;
}

template <class C> const void* UndoClassMethodsOf() {
  static_assert(ChildHooksNotOverridden<C>(),
                "ObjListCount and ChildList cannot be overridden: declare the child lists with SHARERT_CHILD_LISTS "
                "(or SHARERT_CHILD_KINDS for kinds the class serves itself)");
  static const TUndoClassMethods m{&C::InitClassProp, &C::ColumnByProp};
  return &m;
}

// The child lists of a record class, in kind order, after its column list:
//   #define SHARERT_CHILDREN_TFOO(L) L(RowList) L(NoteList)
//   SHARERT_CHILD_LISTS(TFoo, SHARERT_CHILDREN_TFOO, "Error ListIndex", "TFoo no such list")
// L(Name): the list called Name in messages, given by the member function Name() (a pointer to
// a TCustomObjList descendant, made on first use where the record makes it late). KindError is
// raised by GetObject, ObjectCount and AddListObject, ChangeError by DeleteListObject and
// ExchangeListObject for a kind the class lacks. The _EX form sets the prefix of the removal
// errors (default "DeleteListObject ").
// This declaration is the only way to give a class children: ObjListCount and ChildList answer
// from it and cannot be overridden. The full form, SHARERT_CHILD_KINDS, adds:
//   Further: kinds after the lists that are no plain lists (a single record, rows kept
//     elsewhere); the class serves them in its own overrides of ObjectCount, GetObject,
//     AddListObject, DeleteListObject and ExchangeListObject (LIST may be SHARERT_NO_CHILD_LISTS).
//   Peek: none, or TCustomObjList* Peek(const TBaseUndoObject*, int32_t Kind), the list of a kind
//     as it is, for ChildList (readers never make lists), where the class makes lists late.
#define SHARERT_CHILD_LISTS(Cls, LIST, KindError, ChangeError) \
  SHARERT_CHILD_KINDS(Cls, LIST, 0, nullptr, KindError, ChangeError, "DeleteListObject ")
#define SHARERT_CHILD_LISTS_EX(Cls, LIST, KindError, ChangeError, DeletePrefix) \
  SHARERT_CHILD_KINDS(Cls, LIST, 0, nullptr, KindError, ChangeError, DeletePrefix)
#define SHARERT_CHILD_KINDS(Cls, LIST, Further, Peek, KindError, ChangeError, DeletePrefix)                \
 public:                                                                                                  \
  const ::sharert::TChildListsDef& ChildLists() const override {                                          \
    using Self [[maybe_unused]] = Cls;                                                                    \
    static const ::sharert::TChildListDef lists[] = {LIST(SHARERT_CHILD_LIST_){nullptr, nullptr}};       \
    static const ::sharert::TChildListsDef def{lists,        int32_t(std::size(lists)) - 1, (KindError),  \
                                               (ChangeError), (DeletePrefix),                 (Further),  \
                                               (Peek)};                                                   \
    return def;                                                                                           \
  }
#define SHARERT_NO_CHILD_LISTS(L)
#define SHARERT_CHILD_LIST_(Name)                                                                 \
  {#Name, [](const ::sharert::TBaseUndoObject* o) -> ::sharert::TCustomObjList* {                \
     return ::sharert::AsObjList(static_cast<const Self*>(o)->Name());                            \
   }},

// A child list as the list it is (a template, so that the list class need only be complete
// where a record's child lists are used, not where they are declared).
template <class L> TCustomObjList* AsObjList(L* List) { return List; }

// Put first in the body of every undoable record class (in place of SHARERT_CLASS). The class
// may declare static DeclareProperties (its published properties), InitClassProp (additions)
// and ColumnByProp; those it does not declare are its parent's.
#define SHARERT_UNDO_CLASS(Cls, ParentCls) \
  SHARERT_PUBLISHED_CLASS_EX(Cls, ParentCls, (::sharert::UndoClassMethodsOf<Cls>()))

// One property list per class, built on first use.
class TClassPropManager : public TClassRegistry<TUndoPropList> {
public:
  TUndoPropList* FindPropList(TCustomObjectClass Class) const { return Find(Class); }  // exactly this class
  TUndoPropList* GetClsPropList(TCustomObjectClass Class);  // found or built
};

// The process-wide registry; starts the library when it is not running yet.
TClassPropManager& PropMng();

// ---------------------------------------------------------------------------------------------
// Property values in transit

// One property's value pair: Value (after a command), OldValue (before it); UseOld selects
// which of the two GetPropertyValue fills and SetPropertyValue applies.
class TUndoPropStorage {
public:
  TUndoPropStorage() = default;
  explicit TUndoPropStorage(int32_t APropIndex) : PropIndex(APropIndex) {}
  int32_t PropIndex = 0;
  Variant Value;
  Variant OldValue;
  bool UseOld = false;
  bool CheckModify() const { return !(Value == OldValue); }
  bool SameValue(const TUndoPropStorage& Other) const { return Value == Other.Value; }
  Variant& Current() { return UseOld ? OldValue : Value; }
  const Variant& Current() const { return UseOld ? OldValue : Value; }
};

// A column placeholder: marks "no column" in a column map.
class TTmpCol : public TMColumn {
public:
  TTmpCol() : TMColumn("NULL") {}
};

// Per-property maps of table columns / data-set fields, one entry per property index; a
// TTmpCol entry (or a null field) means the property has none.
using TColumnMap = std::vector<TMColumn*>;
using TFieldMap = std::vector<TField*>;

// ---------------------------------------------------------------------------------------------
// Child lists

// One child list of a record class as its undo protocol sees it: its name in messages and the
// function that gives it (making it on first use where the record makes its lists late).
struct TChildListDef {
  const char* Name;
  TCustomObjList* (*Get)(const TBaseUndoObject*);
};

// The child lists of a record class in kind order, and the texts of its errors. Declared with
// SHARERT_CHILD_LISTS; the undo protocol of TBaseUndoObject is served from it.
struct TChildListsDef {
  const TChildListDef* Lists = nullptr;
  int32_t Count = 0;                  // the lists, kinds 0 to Count - 1
  const char* KindError = nullptr;    // GetObject, ObjectCount, AddListObject of a kind it lacks
  const char* ChangeError = nullptr;  // DeleteListObject, ExchangeListObject of a kind it lacks
  const char* DeletePrefix = "DeleteListObject ";
  int32_t Further = 0;  // kinds after the lists that the class serves itself (SHARERT_CHILD_KINDS)
  TCustomObjList* (*Peek)(const TBaseUndoObject*, int32_t) = nullptr;  // the list as it is, when made late
};

// The index of the child carrying undo identifier ObjectId among Count children (At(i) gives
// child i, possibly null): Hint first, then outwards from it, the lower side first; -1 when
// none does. Identifiers are unique within a tree, so the order only decides the speed. The
// one search of the undo engine and of every record's child lists.
template <class AtFn> int32_t FindByUndoId(int32_t Count, int32_t Hint, int32_t ObjectId, AtFn&& At) {
  if (Count <= 0) return -1;
  Hint = std::clamp(Hint, 0, Count - 1);
  for (int32_t d = 0; Hint - d >= 0 || Hint + d < Count; ++d) {
    if (Hint - d >= 0) {
      const auto* c = At(Hint - d);
      if (c && c->Id() == ObjectId) return Hint - d;
    }
    if (d && Hint + d < Count) {
      const auto* c = At(Hint + d);
      if (c && c->Id() == ObjectId) return Hint + d;
    }
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------
// TBaseUndoObject

class TBaseUndoObject : public TCustomObject {
  SHARERT_UNDO_CLASS(TBaseUndoObject, TCustomObject)
public:
  TBaseUndoObject() = default;
  ~TBaseUndoObject() override = default;

  int32_t Id() const { return FId; }
  void SetId(int32_t Value) { FId = Value; }
  TUndoManager* Manager() const { return FManager; }
  bool NeedPrepare() const { return FNeedPrepare; }
  // The class's property list (fetched from PropMng on first use).
  TUndoPropList* PropList() const {
    if (!FPropList) FPropList = PropMng().GetClsPropList(ClassType());
    return FPropList;
  }
  // Per-property column map set by table loaders and savers (not owned).
  const TColumnMap* ColumnMap() const { return FColumnMap; }
  void SetColumnMap(const TColumnMap* Map) { FColumnMap = Map; }
  const TFieldMap* FieldMap() const { return FFieldMap; }
  void SetFieldMap(const TFieldMap* Map) { FFieldMap = Map; }

  // ---- TCustomObject, served from the property list ----
  int32_t Get_OrdProp(int32_t Index) const override;
  int64_t Get_Int64Prop(int32_t Index) const override;
  double Get_FloatProp(int32_t Index) const override;
  std::string Get_StrProp(int32_t Index) const override;
  std::u16string Get_WideStrProp(int32_t Index) const override;
  void Set_OrdProp(int32_t Index, int32_t Value) override;
  void Set_Int64Prop(int32_t Index, int64_t Value) override;
  void Set_FloatProp(int32_t Index, double Value) override;
  void Set_StrProp(int32_t Index, const std::string& Value) override;
  void Set_WideStrProp(int32_t Index, const std::u16string& Value) override;
  TPropTypeKind PropTypeKind(int32_t Index) const override;
  int32_t IndexOfProp(std::string_view Name) const override;
  void WriteToMatrix(TMatrix* Matrix) override;
  void LoadFromMatrix(TMatrix* Matrix) override;
  void WriteMatrixColumns(TMatrix* Matrix) override;
  // WriteToMatrix for Count records of one class (the first's) as Count new rows, column
  // by column: the same cells, one accessor call per column where the kinds allow.
  static void WriteRecordsToMatrix(TBaseUndoObject* const* Records, size_t Count, TMatrix& Matrix);
  // LoadFromMatrix for Count records of one class (the first's) from rows FirstRow,
  // FirstRow + 1, ..., column by column.
  static void LoadRecordsFromMatrix(TBaseUndoObject* const* Records, size_t Count, TMatrix& Matrix, size_t FirstRow);

  // ---- virtual operations of undoable records ----
  virtual bool GetNeedPrepare() const { return FNeedPrepare; }
  // Sets the mark here and on every child of every child list.
  virtual void SetNeedPrepare(bool Value);
  // A new object of the same class with all its values and deep copies of its child lists
  // (children copied with Clone, so that they keep their identifiers).
  virtual TBaseUndoObject* DoClone() const = 0;
  // Published simple properties and the slots of declared added columns: writes the
  // storage's current value (Value, or OldValue when UseOld) and returns true. Other
  // properties: false. In a class with added columns an index past them raises
  // "<class> 属性过界" (read) or "<class> 属性过界s" (write). Classes with additions of their
  // own override both and serve the indexes past the declared ones.
  virtual bool SetPropertyValue(TUndoPropStorage& Storage);
  virtual bool GetPropertyValue(TUndoPropStorage& Storage) const;
  // Where an added floating-point property (an index past the published ones) keeps its
  // value, so that tables can move it without a variant; none sends it through the two
  // functions above, which must give the same value.
  virtual double* AddedFloatProp(int32_t Index);
  // True: the property is recorded with every command, changed or not.
  virtual bool IsPropSaveAnyway(int32_t Index) const { return false; }
  // Whether IsPropSaveAnyway is true for any property (a class that overrides the one
  // overrides this too): records without such properties are compared without asking it
  // property by property.
  virtual bool SavesPropsAnyway() const { return false; }
  // The child-list protocol, served from the class's declared child lists (ChildLists, see
  // SHARERT_CHILD_LISTS). Without any, the operations raise "<class> havn't overide function
  // <name>". A kind the class lacks raises its KindError or ChangeError.
  virtual const TChildListsDef& ChildLists() const;
  // The number of child kinds and the list of a kind as it is now (none for a list the record
  // has not made yet, or a kind that is no list): readers never make lists. Both answer from
  // the declaration and are not virtual: a class declares its children with SHARERT_CHILD_LISTS
  // (or SHARERT_CHILD_KINDS), it does not override these two (a class that tries does not
  // compile, see ChildHooksNotOverridden).
  TCustomObjList* ChildList(int32_t ListIndex) const;
  int32_t ObjListCount() const {
    const TChildListsDef& d = ChildLists();
    return d.Count + d.Further;
  }
  virtual TBaseUndoObject* GetObject(int32_t ListIndex, int32_t Index) const;  // none past the end
  virtual int32_t ObjectCount(int32_t ListIndex) const;
  // Inserts Child at Index (kept within the list) of list ListIndex and takes ownership.
  virtual void AddListObject(int32_t ListIndex, int32_t Index, TBaseUndoObject* Child);
  // Removes and frees the child with this identifier, found at or near Index: an Index outside
  // the list raises DeletePrefix + name + " index error", a child not found
  // DeletePrefix + name + " error".
  virtual void DeleteListObject(int32_t ListIndex, int32_t Index, int32_t ObjectId);
  // Moves the child with this identifier to NewIndex (kept within the list); a child not found
  // raises name + " exchange obj error".
  virtual void ExchangeListObject(int32_t ListIndex, int32_t ObjectId, int32_t NewIndex);
  // Clones the children of every declared list of Source (a record of the same class) into this
  // record's lists, in order; lists Source has not made stay unmade here.
  void CloneChildren(const TBaseUndoObject& Source);
  // Appends clones (Clone, keeping identifiers) of every record of Source to Dest.
  static void CloneListInto(const TCustomObjList& Source, TCustomObjList& Dest);
  // Class level: the property list (published properties; overrides append their additions).
  static void InitClassProp(TCustomObjectClass Class, TUndoPropList& List);
  // Class level: the table column of a property (its own name by default).
  static std::string ColumnByProp(TCustomObjectClass Class, const std::string& PropName);
  virtual TCustomObject* DoGetObjectProp(std::string_view Name, bool& Found) const;
  // The deep copy for the undo engine: while the manager works, the copy keeps the identifier
  // (numbering the original first) and the manager.
  virtual TBaseUndoObject* Clone() const;
  // Integers and floats 0, booleans false, texts empty.
  virtual void ClearPropValue();

  // ---- by name ----
  Variant GetPropValue(std::string_view Name) const;  // null for an unknown name or no value
  void SetPropValue(std::string_view Name, const Variant& Value);  // unknown names are ignored
  Variant GetDBFieldValue(std::string_view ColumnName) const;       // integer 0 when none
  void SetDBFieldValue(std::string_view ColumnName, const Variant& Value);
  TUndoProp* FindProp(std::string_view Name) const { return PropList()->FindProp(Name); }
  std::string PropByColumn(std::string_view ColumnName) const;
  std::string GetPropertyName(int32_t Index) const;
  int32_t GetPropertyCount() const { return PropList()->Count(); }
  TUndoPropList* GetClsPropList() const { return PropList(); }
  TCustomObject* GetObjectProp(std::string_view Name, bool& Found) const { return DoGetObjectProp(Name, Found); }
  std::string ColumnOfProp(int32_t Index) const { return PropList()->Columns()[size_t(Index)]; }

  // Sets the manager here and on every child of every child list.
  void SetManager(TUndoManager* AManager);

  // ---- copying and comparing ----
  // Published simple properties of Source, index by index; raises "CopyProps 出错，两个不同的类"
  // when the two property lists differ in length.
  void CopyProps(const TBaseUndoObject* Source);
  // Published simple properties that Source also publishes under the same name.
  void CopyRTTIProp(const TCustomObject* Source);
  // Same class name and equal simple (optionally only storable) properties.
  bool SameTo(const TBaseUndoObject* Other, bool StorableOnly) const;

  // ---- text form: "{v1||v2||...}" for the columns "{c1||c2||...}" ----
  std::string ToString(const std::string& Columns) const;
  void LoadFromString(const std::string& Values, const std::string& Columns);

  // ---- tables ----
  // One entry per property: its column in Matrix, or a new TTmpCol (owned by the caller).
  void GetMatrixMapList(TMatrix* Matrix, TColumnMap& Map) const;
  // One entry per property: Table's field, or null for properties that are not storable, not
  // simple, have no such field or give no value.
  void GetQueryMapList(TDataSet* Table, TFieldMap& Map) const;
  void WriteToSQLite(TDataSet* Table);
  void WriteToSQLite_New(TDataSet* Table);
  void WriteToDataSet(TDataSet* DataSet);
  void WriteToRecordset(TDataSet* Recordset);
  void LoadFromDataSet(TDataSet* DataSet);
  void LoadFromAdoReader(TDataSet* Reader);

protected:
  // Copies take the values, never the identity: identifier, manager and maps start empty.
  TBaseUndoObject(const TBaseUndoObject& Other) : TCustomObject(Other), FNeedPrepare(Other.FNeedPrepare) {}
  void AssignTo(TCustomObject* Dest) const override;
  [[noreturn]] void NotOverridden(const char* Function) const;

  // The declared list of a kind, made if need be; raises Error for a kind the class lacks.
  TCustomObjList& DeclaredList(int32_t ListIndex, const char* Error) const;
  // The one insertion, removal and move of a child behind every child list: Index kept within
  // the list; removal and move find the child by its undo identifier (FindByUndoId) and raise
  // the errors described at DeleteListObject and ExchangeListObject, Name being the prefixed
  // list name for a removal and the list name for a move.
  static void InsertChild(TCustomObjList& List, int32_t Index, TBaseUndoObject* Child);
  static void DeleteChildById(TCustomObjList& List, int32_t Index, int32_t ObjectId, const std::string& Name);
  static void MoveChildById(TCustomObjList& List, int32_t ObjectId, int32_t NewIndex, const std::string& Name);

private:
  friend class TUndoManager;
  friend class TUndoProject;
  Variant ReadProp(int32_t Index) const;
  void WriteProp(int32_t Index, const Variant& V);
  void WriteRow(TDataSet* DataSet, bool UseFieldMap);
  // One property into the current row's cell of Column (none: the table lacks it): straight
  // through Direct, or an added float's slot into Added, else through the variant.
  void WriteCellTo(int32_t Index, TMColumn* Column, const TPropAccessor* Direct, TMFloatColumn* Added,
                   const TPropAccessor* SlotAccess, int32_t Slot);
  // The same the other way: the current row's cell into the property.
  void ReadCellFrom(int32_t Index, const TMColumn& Column, const TPropAccessor* Direct, TMFloatColumn* Added,
                    const TPropAccessor* SlotAccess, int32_t Slot);

  int32_t FId = 0;
  bool FNeedPrepare = false;
  mutable TUndoPropList* FPropList = nullptr;
  TUndoManager* FManager = nullptr;
  const TColumnMap* FColumnMap = nullptr;
  const TFieldMap* FFieldMap = nullptr;
};

// The root of an object tree: owns the tree's undo manager.
class TUndoProject : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TUndoProject, TBaseUndoObject)
public:
  TUndoProject();
  ~TUndoProject() override;
  bool GetNeedPrepare() const override { return true; }
  void UpdateManager() { SetManager(FOwnManager); }
  TUndoManager* UndoManager() const { return FOwnManager; }
  // The copy keeps its own manager, never this one.
  TBaseUndoObject* Clone() const override;

protected:
  TUndoProject(const TUndoProject& Other);

private:
  TUndoManager* FOwnManager;
};

// A placeholder record that must never be part of a snapshot.
class TUndoDeputy : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TUndoDeputy, TBaseUndoObject)
public:
  TBaseUndoObject* DoClone() const override;
};

// An object list of records with typed access; owning unless created otherwise.
class TBaseUndoObjectList : public TCustomObjList {
public:
  explicit TBaseUndoObjectList(bool AOwnsObjects = true) : TCustomObjList(AOwnsObjects) {}
  TCustomObjList* NewList() const override { return new TBaseUndoObjectList(true); }
  TBaseUndoObject* Get(int32_t Index) const { return static_cast<TBaseUndoObject*>(GetItem(Index)); }
  void Put(int32_t Index, TBaseUndoObject* Item) { SetItem(Index, Item); }
};

// ---------------------------------------------------------------------------------------------
// The undo engine

enum TActionType : uint8_t { atAdd = 0, atUpdate = 1, atDelete = 2, atMove = 3, atAll = 4 };

// Process-wide switches: Need_UndoTest turns on the consistency check (and silences the
// timing lines); Allow_Partprepare permits partial prepares; Curr_UndoMng is the manager that
// last started working (atomic: the managers of projects on several threads set it).
extern bool Need_UndoTest;
extern bool Allow_Partprepare;
extern std::atomic<TUndoManager*> Curr_UndoMng;

struct TUndoObjectId {
  int32_t Id = 0;
  TBaseUndoObject* Obj = nullptr;
  TCustomObjectClass ObjClass = nullptr;
};

// One change of a child list: a private copy of an added or deleted child (none for moves).
class TUndoObjectStorage {
public:
  std::unique_ptr<TBaseUndoObject> Obj;
  int32_t ObjectId = 0;
  int32_t NewIndex = -1;
  int32_t OldIndex = -1;
  TActionType ActionType = atAdd;
  TUndoManager* Manager = nullptr;
  void DisplayTest() const;
};

class TUndoObjectStorageList {
public:
  int32_t ListIndex = 0;
  std::vector<std::unique_ptr<TUndoObjectStorage>> Items;
  int32_t Count() const { return int32_t(Items.size()); }
  // Orders for replay: redo takes deletions (highest old index first), additions (rising new
  // index), then moves; SortByOldIndex is the same with the two indexes exchanged.
  void SortByIndex();
  void SortByOldIndex();
};

// The changes of one object in one command.
class TUndoObjectOperation {
public:
  TUndoManager* Manager = nullptr;
  std::vector<std::unique_ptr<TUndoObjectStorageList>> StorageLists;
  std::vector<TUndoPropStorage> PropStorages;
  int32_t ObjectId = 0;
  void Redo();
  void Undo();
  void DisplayTest() const;
};

// One user command.
class TUndoUserOperation {
public:
  std::vector<std::unique_ptr<TUndoObjectOperation>> ObjectOperations;
  std::string Caption;
  bool Visible = true;
  int32_t Tag = 0;
  void Redo();
  void Undo();
  // Object operations that carry a change of their own (not only properties recorded anyway).
  int32_t ChangedCount = 0;
};

class TUndoManager {
public:
  TUndoManager();
  ~TUndoManager();
  TUndoManager(const TUndoManager&) = delete;
  TUndoManager& operator=(const TUndoManager&) = delete;

  // A partial prepare copies and compares only the project record, the records that are always
  // prepared (the view state) and the subtrees of PreparedObjects; the rest is expected to stay
  // as it is, apart from records moved into or out of the compared part, which are recorded
  // with the values they have after the command. A command that removes a record the snapshot
  // holds no copy of cannot be undone: it is not recorded and the history is cleared.
  bool PrepareUndo(TUndoProject* Project, const std::string& Caption = std::string(), bool PartPrepare = false,
                   bool Visible = true, int32_t Tag = 0);
  void EndPrepareUndo();
  void Undo();
  void Redo();
  void GotoIndex(int32_t Index);
  bool CanUndo() const;
  bool CanRedo() const;
  int32_t VisibleUndoCount() const;
  void Clear();
  void ClearPrepare();
  void SetPrepareVisible(bool Visible) { Invisible = !Visible; }
  void SetWorking(bool Value);

  int32_t MakeUndoObjectId(TBaseUndoObject* Obj);
  TBaseUndoObject* FindSourceObj(int32_t Id) const;
  TBaseUndoObject* FindUndoObject(int32_t Id) const { return FindSourceObj(Id); }
  void UpdateObjId(int32_t Id, TBaseUndoObject* Obj);
  // The child with ObjectId in list ListIndex of Obj, searched outwards from HintIndex.
  static TBaseUndoObject* FindListObjIn(const TBaseUndoObject* Obj, int32_t ListIndex, int32_t ObjectId,
                                        int32_t HintIndex, int32_t* FoundIndex = nullptr);
  static int32_t GetListObjIndex(const TBaseUndoObject* Obj, int32_t ListIndex, int32_t ObjectId, int32_t HintIndex);
  void AddSourceListObj(TBaseUndoObject* Obj, int32_t ListIndex, int32_t Index, TBaseUndoObject* Child);

  // Compares Old (from the snapshot) with Cur (live, same identifier) into UserOp.
  TUndoObjectOperation* CheckObjectModify(const TBaseUndoObject* Old, TBaseUndoObject* Cur,
                                          TUndoUserOperation* UserOp);
  void TestProjModified(TUndoProject* Project, bool FreeCopy);
  void UndoTempList();
  void DisplayModify(const TUndoUserOperation* UserOp) const;
  void DisplayTest() const;

  // ---- state (read-only for callers, apart from MaxUndoCount and PreparedObjects) ----
  std::vector<TUndoObjectId> ObjectIds;
  std::unique_ptr<TBaseUndoObject> Snapshot;
  int32_t LastId = 0;
  bool Preparing = false;
  bool Prepared = false;
  bool Working = false;
  bool PartPrepare = false;
  bool Invisible = false;
  int32_t UndoIndex = -1;
  int32_t MaxUndoCount = 30;
  std::vector<TUndoUserOperation*> PendingOps;  // not owned until they move to History
  std::vector<std::unique_ptr<TUndoUserOperation>> History;
  TBaseUndoObjectList PreparedObjects{false};
  std::string Caption;
  int32_t Tag = 0;
  std::unique_ptr<TBaseUndoObject> TestCopy;

private:
  // Records the moves of one child list; Matched (Old order) and Present (Cur order) are
  // ranges of scratch_ holding the same children.
  void CheckObjectMove(const TBaseUndoObject* Cur, const TBaseUndoObject* Old, TUndoObjectStorageList& List,
                       size_t PresentBegin, size_t MatchedBegin, size_t Count);
  void CompareProps(const TBaseUndoObject* Old, TBaseUndoObject* Cur, TUndoObjectOperation*& ObjOp,
                    bool& Changed);
  void RefreshTestCopy();
  // Children of one list being compared: the live object and its index in its list.
  struct TScratch {
    TBaseUndoObject* Obj;
    int32_t Index;
  };
  std::vector<TScratch> scratch_;
  // Under a partial prepare the snapshot copies only the compared part of the tree; this keeps
  // where the rest stood and what the comparison met at its border (see UndoClasses.cpp).
  struct TPartial;
  std::unique_ptr<TPartial> partial_;
};

namespace undoclasses_unit {
void Init();
void Fin();
}  // namespace undoclasses_unit

}  // namespace sharert
