// The root of every data record and record list. A TCustomObject exposes its fields by a
// small integer index and a type kind, so that generic code (queries, sorts, the undo engine,
// table readers and writers) reads and writes any record without knowing its class.
// TCustomObjList is the owning record list with table-like queries on those properties.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Share/platform/Exception.h"
#include "Share/platform/StringList.h"
#include "Share/platform/Variant.h"

namespace sharert {

class TMatrix;  // the in-memory table (interfaces/uMatrix.h)
class TCustomObject;
class TCustomObjList;

// Process-wide switch read by the table code of the undoable records: when on, records use
// their per-property column map instead of looking columns up by name.
extern bool STRUCTURAL_TABLE;

// ---------------------------------------------------------------------------------------------
// Property kinds

// The kind of a record property; every property has exactly one and is read and written
// through the accessor of that kind. Stored as one byte, values fixed.
enum TPropTypeKind : uint8_t {
  ptkUnknown = 0,
  ptkInteger = 1,
  ptkFloat = 2,
  ptkString = 3,
  ptkClass = 4,
  ptkWString = 5,
  ptkInt64 = 6,
  ptkBoolean = 7,
};

// The run-time kinds of published properties as the property registry describes them.
enum class TTypeKind : uint8_t {
  tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod,
  tkWChar, tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface, tkInt64, tkDynArray,
};

// Type information of one published property: its run-time kind and its type name
// ("Integer", "Boolean", "TXMJJList", ...).
struct TTypeInfo {
  TTypeKind Kind = TTypeKind::tkUnknown;
  std::string Name;
};

// Maps a property's run-time kind to its TPropTypeKind; the enumerations named "Boolean",
// "ByteBool", "WordBool" and "LongBool" (exactly) become ptkBoolean. Null gives ptkUnknown.
TPropTypeKind TypeInfoToPropTypeKind(const TTypeInfo* TypeInfo);
TPropTypeKind TypeInfoToPropTypeKind(TTypeKind Kind, std::string_view TypeName);

// ---------------------------------------------------------------------------------------------
// Class references

// What a class reference points at: the class name, its parent's descriptor and a factory
// that plays the part of the virtual no-argument constructor (null for abstract classes).
// Descriptors are unique per class, so their addresses identify classes (registries key on them).
struct TClassDescriptor {
  const char* Name;
  const TClassDescriptor* Parent;
  TCustomObject* (*Factory)();

  // A new object of this class; raises when the class cannot be instantiated.
  TCustomObject* Create() const;
  // True when this class is Other or descends from it.
  bool InheritsFrom(const TClassDescriptor* Other) const;
};
using TCustomObjectClass = const TClassDescriptor*;

template <class T>
constexpr TCustomObject* (*ClassFactory())() {
  if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>)
    return nullptr;
  else
    return []() -> TCustomObject* { return new T(); };
}

// Declares the class reference of a TCustomObject descendant; put it first in the class body:
//   class TFoo : public TCustomObject { SHARERT_CLASS(TFoo, TCustomObject) ... };
// A class without it shares its parent's class reference (and its parent's factory).
#define SHARERT_CLASS(Cls, ParentCls)                                                         \
 public:                                                                                      \
  static ::sharert::TCustomObjectClass StaticClass() {                                       \
    static const ::sharert::TClassDescriptor descriptor{#Cls, ParentCls::StaticClass(),      \
                                                        ::sharert::ClassFactory<Cls>()};      \
    return &descriptor;                                                                      \
  }                                                                                           \
  ::sharert::TCustomObjectClass ClassType() const override { return Cls::StaticClass(); }

// ---------------------------------------------------------------------------------------------
// TCustomObject

// Base record: fields reached through indexed, kind-typed accessors. Descendants implement the
// accessors (the undoable records do so once, from their class's property list).
// Byte strings (ptkString) are UTF-8, wide strings (ptkWString) UTF-16.
class TCustomObject {
public:
  TCustomObject() = default;
  virtual ~TCustomObject() = default;
  TCustomObject& operator=(const TCustomObject&) = delete;

  // Class reference of the object's class; see SHARERT_CLASS.
  static TCustomObjectClass StaticClass();
  virtual TCustomObjectClass ClassType() const { return StaticClass(); }
  std::string ClassName() const { return ClassType()->Name; }
  bool InheritsFrom(TCustomObjectClass Cls) const { return ClassType()->InheritsFrom(Cls); }
  // A new, default-constructed object of the same class (the virtual constructor).
  virtual TCustomObject* NewInstance() const { return ClassType()->Create(); }

  // Copying between objects: Assign asks Source to AssignTo this object; the default raises
  // "Cannot assign a <source class> to a <dest class>".
  virtual void Assign(const TCustomObject* Source);

  virtual int32_t Get_OrdProp(int32_t Index) const = 0;
  virtual int64_t Get_Int64Prop(int32_t Index) const = 0;
  virtual double Get_FloatProp(int32_t Index) const = 0;
  virtual std::string Get_StrProp(int32_t Index) const = 0;
  virtual std::u16string Get_WideStrProp(int32_t Index) const = 0;
  virtual void Set_OrdProp(int32_t Index, int32_t Value) = 0;
  virtual void Set_Int64Prop(int32_t Index, int64_t Value) = 0;
  virtual void Set_FloatProp(int32_t Index, double Value) = 0;
  virtual void Set_StrProp(int32_t Index, const std::string& Value) = 0;
  virtual void Set_WideStrProp(int32_t Index, const std::u16string& Value) = 0;
  virtual TPropTypeKind PropTypeKind(int32_t Index) const = 0;
  // -1 when the class has no such property.
  virtual int32_t IndexOfProp(std::string_view Name) const = 0;

  // Table rows; records that travel through tables override these.
  virtual void WriteToMatrix(TMatrix* Matrix) {}
  virtual void LoadFromMatrix(TMatrix* Matrix) {}
  virtual void WriteMatrixColumns(TMatrix* Matrix) {}

  // Integer and class kinds read as a 32-bit integer variant, boolean as a boolean variant;
  // float, string, wide string and 64-bit as their own variants; ptkUnknown as the integer 13.
  Variant Get_PropValue(int32_t Index) const { return Get_PropValue(Index, PropTypeKind(Index)); }
  Variant Get_PropValue(int32_t Index, TPropTypeKind Kind) const;
  // Writes through the accessor of the kind; a boolean takes the truncated real value of
  // Value (non-zero = true); ptkUnknown writes nothing.
  void Set_PropValue(int32_t Index, const Variant& Value) { Set_PropValue(Index, Value, PropTypeKind(Index)); }
  void Set_PropValue(int32_t Index, const Variant& Value, TPropTypeKind Kind);
  bool Prop_Exists(std::string_view Name) const { return IndexOfProp(Name) != -1; }
  // Raises "no such prop:<Name>" when the class has no such property.
  Variant Prop_Value(std::string_view Name) const;

protected:
  TCustomObject(const TCustomObject&) = default;  // lets descendants copy themselves in clones
  virtual void AssignTo(TCustomObject* Dest) const;
};

// ---------------------------------------------------------------------------------------------
// TCustomObjList

enum class TListNotification : uint8_t { lnAdded, lnExtracted, lnDeleted };

using TPropNames = std::vector<std::string>;
using TPropValues = std::vector<Variant>;
// The list's Comparer: a plain function so that SetComparer can tell a change.
using TListSortCompare = int (*)(TCustomObject* Item1, TCustomObject* Item2);
// A compare method for QuickSort and SortToList.
using TObjCompare = std::function<int(TCustomObject* Item1, TCustomObject* Item2)>;
// Filter callback: called with Res = -1; the item is selected when it leaves Res = 0.
using TFilterCallback = std::function<void(TCustomObject* Item, void* Data, int32_t& Res)>;

// Owning list of records with queries by property name and value. Query results come back in
// the shared, non-owning result list (TempList), valid until the next query on this list.
// Property indexes and kinds are resolved once on the FIRST item and used for all items, so a
// list holds records of one class (or of classes sharing the property index scheme).
// Null entries are allowed in the list; generic operations meeting one raise
// "该对象已被释放: <index>".
class TCustomObjList {
public:
  explicit TCustomObjList(bool AOwnsObjects = true);
  virtual ~TCustomObjList();
  TCustomObjList(const TCustomObjList&) = delete;
  TCustomObjList& operator=(const TCustomObjList&) = delete;

  // The virtual constructor of lists: a new empty list of the same kind.
  virtual TCustomObjList* NewList() const { return new TCustomObjList(true); }

  // ---- the base list: items, count, owns-objects ----
  int32_t Count() const { return int32_t(FItems.size()); }
  int32_t GetCount() const { return Count(); }
  // Range-checked; raises "List index out of bounds (<Index>)".
  TCustomObject* GetItem(int32_t Index) const;
  // Replaces an item; the old one goes through Notify (freed when owning).
  void SetItem(int32_t Index, TCustomObject* Item);
  TCustomObject* Items(int32_t Index) const { return GetItem(Index); }
  TCustomObject* operator[](int32_t Index) const { return GetItem(Index); }
  TCustomObject* First() const { return GetItem(0); }
  TCustomObject* Last() const { return GetItem(Count() - 1); }
  const std::vector<TCustomObject*>& List() const { return FItems; }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

  // Null is ignored (returns -1). Without a Comparer the item is appended; with one it is
  // inserted at its binary-search position (before an equal item). Returns the index.
  virtual int32_t Add(TCustomObject* Item);
  void Insert(int32_t Index, TCustomObject* Item);
  // Removes the item at Index (freed when owning).
  void Delete(int32_t Index);
  // Removes Item (freed when owning); its former index or -1.
  int32_t Remove(TCustomObject* Item);
  // Takes Item out without freeing it; Item or null when absent.
  TCustomObject* Extract(TCustomObject* Item);
  int32_t IndexOf(const TCustomObject* Item) const;
  virtual void Clear();
  void Exchange(int32_t Index1, int32_t Index2);
  void Move(int32_t CurIndex, int32_t NewIndex);
  // Sorts with a compare function (the platform list sort, same partition as QuickSort).
  void Sort(TListSortCompare Compare);
  int32_t Capacity() const { return int32_t(FItems.capacity()); }
  void SetCapacity(int32_t Value);
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

  // ---- fields ----
  TListSortCompare Comparer() const { return FComparer; }
  // Stores Fn when it differs from the current Comparer and, when not null, sorts the list.
  void SetComparer(TListSortCompare Fn);
  int32_t SortPropIndex() const { return FSortPropIndex; }
  void SetSortPropIndex(int32_t Value) { FSortPropIndex = Value; }
  bool SortCaseSensitive() const { return FSortCaseSensitive; }
  void SetSortCaseSensitive(bool Value) { FSortCaseSensitive = Value; }
  TCustomObjectClass DefaultClass() const { return FDefaultClass; }
  void SetDefaultClass(TCustomObjectClass Value) { FDefaultClass = Value; }
  bool Changed() const { return FChanged; }
  void SetChanged(bool Value) { FChanged = Value; }

  // Binary search with the Comparer; null when Probe is null or there is no Comparer.
  TCustomObject* FindByCompare(TCustomObject* Probe) const;

  // ---- single items by property name ----
  // Raise "unknow property name:<PropName>" for an unknown name.
  Variant GetValue(int32_t Index, std::string_view PropName) const;
  void SetValue(int32_t Index, std::string_view PropName, const Variant& Value);
  // 1 + the largest value of the integer property (negative values count as 0); 1 when empty.
  int32_t NewId(std::string_view PropName) const;
  // A new object of DefaultClass, its "ID" (when it has one) set to NewId("ID"), added.
  // Raises "No set default class!" without DefaultClass.
  TCustomObject* NewItem();
  // Every item whose integer property is >= From gets value + 1.
  void IncSequenceFrom(int32_t From, std::string_view PropName);

  // ---- queries by conditions: parallel arrays of property names and values; an item matches
  // when every condition matches. CaseSensitive selects exact or case-blind comparison of
  // string kinds; other kinds compare by variant equality (an integer 5 matches "5"). ----
  TCustomObjList* Filter(const TPropNames& Names, const TPropValues& Values, int32_t MaxCount = 0,
                         bool CaseSensitive = false);
  TCustomObjList* Filter(const TPropNames& Names, const TPropValues& Values, bool) = delete;  // MaxCount is not a flag
  TCustomObjList* _Filter(const TPropNames& Names, const TPropValues& Values, int32_t MaxCount,
                          int32_t FromIndex, int32_t ToIndex, bool CaseSensitive);
  TCustomObjList* Filter(const TFilterCallback& Callback, void* Data);
  TCustomObject* Find(const TPropNames& Names, const TPropValues& Values, bool CaseSensitive = false);
  TCustomObject* Find(const TPropNames& Names, const TPropValues& Values, int32_t FromIndex,
                      int32_t ToIndex, bool CaseSensitive = false);
  int32_t FindIndex(const TPropNames& Names, const TPropValues& Values, bool CaseSensitive = false);
  TCustomObjList* FilterNot(const TPropNames& Names, const TPropValues& Values, bool CaseSensitive = false);
  // Dest must not own its objects.
  void FilterToList(const TPropNames& Names, const TPropValues& Values, TCustomObjList* Dest,
                    bool CaseSensitive = false);
  // Remove (freeing when owning) the items that do not match / that match.
  void FilterSelf(const TPropNames& Names, const TPropValues& Values, bool CaseSensitive = false);
  void FilterSelfNot(const TPropNames& Names, const TPropValues& Values, bool CaseSensitive = false);
  void Delete(const TPropNames& Names, const TPropValues& Values, bool CaseSensitive = false);
  void Delete(std::initializer_list<std::string> Names, std::initializer_list<Variant> Values,
              bool CaseSensitive = false) {
    Delete(TPropNames(Names), TPropValues(Values), CaseSensitive);
  }
  void DeleteNot(const TPropNames& Names, const TPropValues& Values, bool CaseSensitive = false);
  TCustomObjList* FilterIn(std::string_view PropName, const TPropValues& Values, bool CaseSensitive = false);
  void FilterSelfIn(std::string_view PropName, const TPropValues& Values, bool CaseSensitive = false);
  // Items whose integer property, as decimal text, is one of the comma-separated Ids.
  TCustomObjList* FilterInIds(const std::string& Ids, std::string_view PropName);
  // Removes what FilterInIds selects; returns how many.
  int32_t Delete(const std::string& Ids, const std::string& PropName);
  // A property of the first match; 0 / "" / 0.0 when nothing matches.
  int32_t GetInteger(const TPropNames& Names, const TPropValues& Values, std::string_view PropName,
                     bool CaseSensitive = false);
  std::string GetString(const TPropNames& Names, const TPropValues& Values, std::string_view PropName,
                        bool CaseSensitive = false);
  double GetFloat(const TPropNames& Names, const TPropValues& Values, std::string_view PropName,
                  bool CaseSensitive = false);
  // Sets the named properties of every item.
  void Update(const TPropNames& Names, const TPropValues& Values);
  void Update(const TPropNames& FilterNames, const TPropValues& FilterValues, const TPropNames& SetNames,
              const TPropValues& SetValues, bool CaseSensitive = false);
  double Sum(std::string_view PropName);
  double Sum(std::string_view PropName, const TPropNames& Names, const TPropValues& Values,
             bool CaseSensitive = false);

  // ---- sorting and ordered search ----
  void SortByProp(const TPropNames& Names, bool CaseSensitive = false);
  void SortByProp(std::initializer_list<std::string> Names, bool CaseSensitive = false) {
    SortByProp(TPropNames(Names), CaseSensitive);
  }
  void SortByProp(const std::string& PropName, bool CaseSensitive = false);
  void SortByProp(const char* PropName, bool CaseSensitive = false) { SortByProp(std::string(PropName), CaseSensitive); }
  TCustomObjList* SortToList(const std::string& PropName, bool CaseSensitive = false);
  TCustomObjList* SortToList(const char* PropName, bool CaseSensitive = false) {
    return SortToList(std::string(PropName), CaseSensitive);
  }
  TCustomObjList* SortToList(const TPropNames& Names, bool CaseSensitive = false);
  TCustomObjList* SortToList(std::initializer_list<std::string> Names, bool CaseSensitive = false) {
    return SortToList(TPropNames(Names), CaseSensitive);
  }
  void SortToList(const std::string& PropName, TCustomObjList* Dest, bool CaseSensitive = false);
  void SortToList(const char* PropName, TCustomObjList* Dest, bool CaseSensitive = false) {
    SortToList(std::string(PropName), Dest, CaseSensitive);
  }
  void SortToList(const TPropNames& Names, TCustomObjList* Dest, bool CaseSensitive = false);
  void SortToList(std::initializer_list<std::string> Names, TCustomObjList* Dest, bool CaseSensitive = false) {
    SortToList(TPropNames(Names), Dest, CaseSensitive);
  }
  TCustomObjList* SortToList(const TObjCompare& Compare);
  // In-place Hoare quick sort of Lo..Hi around the middle element; not stable.
  void QuickSort(int32_t Lo, int32_t Hi, const TObjCompare& Compare);
  // Binary search when the list is known sorted by Name, else a linear case-blind Find.
  TCustomObject* QuickFind(std::string_view Name, const Variant& Value);
  int32_t QuickFind(std::string_view Name, const Variant& Value, int32_t FromIndex, int32_t ToIndex);
  // Index range of the items equal to Value (sorting by Name first when needed);
  // First = -1, Last = -2 when there are none.
  void QuickFindBoundary(std::string_view Name, const Variant& Value, int32_t& First, int32_t& Last);
  TCustomObjList* QuickFilter(std::string_view Name, const Variant& Value);
  // Sorts by the property (case-sensitive) and removes every item equal to its predecessor.
  void Distinct(std::string_view PropName);
  TCustomObjList* DistinctTo(std::string_view PropName);
  // Removes repeated references to one object, keeping the first; the list must not own.
  void DistinctObject();
  // Sorts by the property and removes every item whose value occurs only once.
  void RemoveSingle(std::string_view PropName, bool CaseSensitive = false);
  bool HaveDuplicate(std::string_view PropName, bool CaseSensitive = false);
  void Reverse();
  void RemoveNilItems() { DeleteNil(); }
  int32_t DeleteNil();

  // Clears and returns the shared result list (created on first use, never owning).
  TCustomObjList* TempList();

  // The condition test of the queries, by variant values; the queries use a compiled form of it
  // with the same results.
  static bool ObjectValueRight(TCustomObject* Item, int32_t PropIndex, TPropTypeKind Kind,
                               const Variant& Value, bool CaseSensitive);

protected:
  // Every insertion, deletion and extraction of a non-null item: frees a deleted item when
  // owning, sets Changed and forgets SortPropIndex. Overrides call this one.
  virtual void Notify(TCustomObject* Ptr, TListNotification Action);
  // Item at Index without range check.
  TCustomObject* At(int32_t Index) const { return FItems[size_t(Index)]; }
  // Removes every item whose flag is set, in one pass; each removed item goes through Notify
  // (last first). Returns how many were removed.
  int32_t RemoveFlagged(const std::vector<char>& Flags);

private:
  friend class TMultiSort;
  friend class TObjListFinder;
  void FreeTempList();
  // Resolves Names on item 0; raises "找不到属性: <name>".
  void ResolveNames(const TPropNames& Names, std::vector<int32_t>& Indexes,
                    std::vector<TPropTypeKind>& Kinds) const;
  int32_t ResolveName(std::string_view Name) const;
  TCustomObject* Checked(int32_t Index) const;  // raises the freed-object message for null
  void CheckRange(int32_t Index) const;
  std::vector<char> InFlags(std::string_view PropName, const TPropValues& Values, bool CaseSensitive) const;
  std::vector<char> MatchFlags(const TPropNames& Names, const TPropValues& Values, bool CaseSensitive);
  void ApplyOrder(const std::vector<int32_t>& Order);

  std::vector<TCustomObject*> FItems;
  bool FOwnsObjects;
  TCustomObjList* FTempList = nullptr;
  TListSortCompare FComparer = nullptr;
  int32_t FSortPropIndex = -1;
  bool FSortCaseSensitive = false;
  TCustomObjectClass FDefaultClass = nullptr;
  bool FChanged = false;
};

// Raises "This List must set 'OwnsObjects = True'" / "... = False'" when List's owns-objects
// flag is not MustOwn.
void CheckOwnsObjects(const TCustomObjList* List, bool MustOwn);

// ---------------------------------------------------------------------------------------------
// Helpers of the list

// A probe holding one value of one kind; its getters ignore the index. Stands for the
// searched value on one side of a list comparison.
class TInnerCompareObj : public TCustomObject {
  SHARERT_CLASS(TInnerCompareObj, TCustomObject)
public:
  TInnerCompareObj() = default;
  TInnerCompareObj(TPropTypeKind Kind, const Variant& Value);

  int32_t Get_OrdProp(int32_t) const override { return FOrd; }
  int64_t Get_Int64Prop(int32_t) const override { return FInt64; }
  double Get_FloatProp(int32_t) const override { return FFloat; }
  std::string Get_StrProp(int32_t) const override { return FStr; }
  std::u16string Get_WideStrProp(int32_t) const override { return FWStr; }
  void Set_OrdProp(int32_t, int32_t Value) override { FOrd = Value; }
  void Set_Int64Prop(int32_t, int64_t Value) override { FInt64 = Value; }
  void Set_FloatProp(int32_t, double Value) override { FFloat = Value; }
  void Set_StrProp(int32_t, const std::string& Value) override { FStr = Value; }
  void Set_WideStrProp(int32_t, const std::u16string& Value) override { FWStr = Value; }
  TPropTypeKind PropTypeKind(int32_t) const override { return FKind; }
  int32_t IndexOfProp(std::string_view) const override { return -1; }

private:
  TPropTypeKind FKind = ptkUnknown;
  int32_t FOrd = 0;
  int64_t FInt64 = 0;
  double FFloat = 0;
  std::string FStr;
  std::u16string FWStr;
};

// Multi-key sort of a list: keys by property name, resolved on item 0.
class TMultiSort {
public:
  TMultiSort(TCustomObjList* AList, bool ACaseSensitive) : List(AList), CaseSensitive(ACaseSensitive) {}
  // Sorts the list (nothing when it or Names is empty); afterwards the list is known sorted by
  // the first key. Raises "can't quick sort" when a compared key has a kind it cannot order.
  void Sort(const TPropNames& Names);
  // Compares two items by the resolved keys; 0 for the same object.
  int Compare(TCustomObject* A, TCustomObject* B) const;

  TCustomObjList* List;
  std::vector<int32_t> PropIndexes;
  std::vector<TPropTypeKind> PropKinds;
  bool CaseSensitive;
};

// Incremental "find next" by text over one property of a list.
class TObjListFinder {
public:
  explicit TObjListFinder(TCustomObjList* AList) : List(AList) {}
  // Index of the next hit, or -1 when there is none at all, or -2 when the hits are used up.
  int32_t Find();
  void ResetStart() { Start = 0; }
  const std::string& FindField() const { return FFindField; }
  const std::string& FindValue() const { return FFindValue; }
  void SetFindField(const std::string& Value);
  void SetFindValue(const std::string& Value);
  bool IsRightObject(TCustomObject* Item) const;

  int32_t Start = 0;
  TCustomObjList* List;
  int32_t PropIndex = -1;

private:
  std::string FFindField;
  std::string FFindValue;
};

// Owning list of string lists.
class TStrsList {
public:
  explicit TStrsList(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
  ~TStrsList() { Clear(); }
  TStrsList(const TStrsList&) = delete;
  TStrsList& operator=(const TStrsList&) = delete;

  int32_t Add(TStringList* StringList);  // takes ownership when owning
  TStringList* Add();                     // a new empty string list, appended
  TStringList* Items(int32_t Index) const;
  void SetItems(int32_t Index, TStringList* StringList);  // frees the replaced list when owning
  TStringList* operator[](int32_t Index) const { return Items(Index); }
  int32_t Count() const { return int32_t(FItems.size()); }
  void Delete(int32_t Index);
  void Clear();
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

private:
  std::vector<TStringList*> FItems;
  bool FOwnsObjects;
};

}  // namespace sharert
