#include "Share/undo/UndoClasses.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "Share/core/uCommon.h"
#include "Share/platform/Library.h"
#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"
#include "interfaces/uDataSet.h"

namespace sharert {

bool Need_UndoTest = false;
bool Allow_Partprepare = true;
std::atomic<TUndoManager*> Curr_UndoMng{nullptr};

void RaiseUndoError(const std::string& Msg) { throw TUndoException(Msg); }

namespace {

bool IsBooleanTypeName(const std::string& n) {
  return n == "Boolean" || n == "ByteBool" || n == "WordBool" || n == "LongBool";
}

std::string Fmt(const char* fmt, const std::string& a, const std::string& b) {
  std::string r = fmt;
  auto put = [&r](const std::string& v) {
    size_t p = r.find("%s");
    if (p != std::string::npos) r.replace(p, 2, v);
  };
  put(a);
  put(b);
  return r;
}

// Drops the first and last character ("{...}").
std::string Unwrap(const std::string& s) { return s.size() >= 2 ? s.substr(1, s.size() - 2) : std::string(); }

bool IsPlaceholder(const TMColumn* c) { return !c || dynamic_cast<const TTmpCol*>(c) != nullptr; }

}  // namespace

TUndoDataType TypeKindToUndoDataType(const TPropInfo* P) {
  if (!P) return udtUnknow;
  switch (P->PropType.Kind) {
    case TTypeKind::tkInteger: case TTypeKind::tkEnumeration: case TTypeKind::tkSet: case TTypeKind::tkInt64:
      return IsBooleanTypeName(P->PropType.Name) ? udtBoolean : udtInteger;
    case TTypeKind::tkChar: case TTypeKind::tkString: case TTypeKind::tkWChar: case TTypeKind::tkLString:
    case TTypeKind::tkWString:
      return udtString;
    case TTypeKind::tkFloat:
      return udtFloat;
    case TTypeKind::tkClass:
      return P->ObjectKind == TPropObjectKind::pokStream ? udtStream : udtObject;
    default:
      return udtUnknow;
  }
}

std::string LimitString(std::u16string_view S, int32_t MaxLen) {
  size_t b = 0, e = S.size();
  while (b < e && S[b] <= u' ') ++b;
  while (e > b && S[e - 1] <= u' ') --e;
  std::u16string_view t = S.substr(b, e - b);
  if (t.empty()) return "空白";
  if (MaxLen >= 0 && t.size() <= size_t(MaxLen)) return Utf16ToUtf8(t);
  size_t n = MaxLen > 2 ? size_t(MaxLen - 2) : 0;
  if (n > 0 && t[n - 1] >= 0xD800 && t[n - 1] <= 0xDBFF) --n;  // keep a surrogate pair whole
  return Utf16ToUtf8(t.substr(0, n)) + "...";
}

// ---------------------------------------------------------------------------------------------
// TUndoPropList, TClassPropManager

namespace {

const TUndoClassMethods* UndoMethodsOf(TCustomObjectClass Class) {
  auto* m = static_cast<const TUndoClassMethods*>(FindClassMethods(Class));
  return m ? m : static_cast<const TUndoClassMethods*>(UndoClassMethodsOf<TBaseUndoObject>());
}

}  // namespace

TUndoProp* TUndoPropList::GetItem(int32_t Index) const {
  if (Index < 0 || Index >= Count()) RaiseUndoError("error property index");
  return items_[size_t(Index)].get();
}

void TUndoPropList::SetItem(int32_t Index, TUndoProp* Item) {
  std::unique_ptr<TUndoProp> p(Item);
  GetItem(Index);
  items_[size_t(Index)] = std::move(p);
  Changed();
}

TUndoProp* TUndoPropList::Add(TUndoProp* Item) {
  items_.emplace_back(Item);
  Changed();
  return Item;
}

TUndoProp* TUndoPropList::FindProp(std::string_view Name) const {
  int32_t i = IndexOfProp(Name);
  return i < 0 ? nullptr : items_[size_t(i)].get();
}

int32_t TUndoPropList::IndexOfProp(std::string_view Name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i] && SameText(items_[i]->Name, Name)) return int32_t(i);
  return -1;
}

void TUndoPropList::BuildColumns() const {
  const TUndoClassMethods* m = UndoMethodsOf(OwnerClass);
  columns_.clear();
  columns_.reserve(items_.size());
  for (auto& p : items_) columns_.push_back(p ? m->ColumnByProp(OwnerClass, p->Name) : std::string());
  fieldsFound_.store(false, std::memory_order_relaxed);
  compare_ = TComparePlan{};
  compare_.Steps.assign(items_.size(), TCompareStep{});
  for (size_t i = 0; i < items_.size(); ++i) {
    const TUndoProp* p = items_[i].get();
    if (!p || !p->PropInfo) continue;
    if (p->Published && p->IsSimpleProp()) {
      compare_.Steps[i].Typed = p->PropInfo->Access.get();
    } else if (!p->Published) {
      compare_.Steps[i].Slot = p->PropInfo->Access.get();
      compare_.Steps[i].SlotIndex = p->Slot;
    }
  }
  columnsBuilt_ = true;
  static std::atomic<uint64_t> nextId{1};
  columnsId_ = nextId.fetch_add(1, std::memory_order_relaxed);
}

uint64_t TUndoPropList::ColumnsId() const {
  if (!columnsBuilt_) BuildColumns();
  return columnsId_;
}

const TUndoPropList::TComparePlan& TUndoPropList::ComparePlan(const TCustomObject& Sample) const {
  if (!columnsBuilt_) BuildColumns();
  if (!fieldsFound_.load(std::memory_order_acquire)) {
    static std::mutex m;  // the lists are shared by the projects of every thread
    std::lock_guard<std::mutex> g(m);
    if (!fieldsFound_.load(std::memory_order_relaxed)) {
      auto* sample = const_cast<TCustomObject*>(&Sample);
      TComparePlan& c = compare_;
      c.Int32.clear(), c.Int64.clear(), c.Double.clear(), c.Single.clear(), c.Boolean.clear(), c.Text.clear();
      c.Rest.clear();
      for (size_t i = 0; i < c.Steps.size(); ++i) {
        TCompareStep& st = c.Steps[i];
        TFieldRef f;
        if (st.Typed) {
          st.Typed->FieldOf(&Sample, st.Field);
        } else if (st.Slot && st.Slot->FieldOf(&Sample, f) && f.Kind == TFieldRef::TKind::Double) {
          // A slot of a block kept in the record itself.
          f.Offset += ptrdiff_t(st.SlotIndex) * ptrdiff_t(sizeof(double));
          const double* slot = st.Slot->FloatSlot(sample, st.SlotIndex);
          if (slot && reinterpret_cast<const char*>(slot) == reinterpret_cast<const char*>(sample) + f.Offset)
            st.Field = f;
        }
        using K = TFieldRef::TKind;
        switch (st.Field.Kind) {
          case K::Int32: c.Int32.push_back(st.Field.Offset); break;
          case K::Int64: c.Int64.push_back(st.Field.Offset); break;
          case K::Double: c.Double.push_back(st.Field.Offset); break;
          case K::Single: c.Single.push_back(st.Field.Offset); break;
          case K::Boolean: c.Boolean.push_back(st.Field.Offset); break;
          case K::Text: c.Text.push_back(st.Field.Offset); break;
          case K::None: c.Rest.push_back(int32_t(i)); break;
        }
      }
      fieldsFound_.store(true, std::memory_order_release);
    }
  }
  return compare_;
}

const std::vector<std::string>& TUndoPropList::Columns() const {
  if (!columnsBuilt_) BuildColumns();
  return columns_;
}

int32_t TUndoPropList::IndexOfColumn(std::string_view Column) const {
  const auto& c = Columns();
  for (size_t i = 0; i < c.size(); ++i)
    if (SameText(c[i], Column)) return int32_t(i);
  return -1;
}

TUndoPropList* TClassPropManager::GetClsPropList(TCustomObjectClass Class) {
  // An InitClassProp override may ask for other classes' lists (FindOrAdd builds unlocked).
  return FindOrAdd(Class, [Class] {
    auto list = std::make_unique<TUndoPropList>(Class);
    UndoMethodsOf(Class)->InitClassProp(Class, *list);
    list->BuildColumns();
    return list;
  });
}

namespace {
TUnitInstance<TClassPropManager> g_PropMng;
}

TClassPropManager& PropMng() { return g_PropMng.Get(); }

namespace undoclasses_unit {

void Init() { g_PropMng.Init(); }
void Fin() { g_PropMng.Fin("UndoClasses"); }

}  // namespace undoclasses_unit

// ---------------------------------------------------------------------------------------------
// TBaseUndoObject: property access

void TBaseUndoObject::InitClassProp(TCustomObjectClass Class, TUndoPropList& List) {
  int32_t n = 0;
  for (const TPropInfo* p : GetPublishedProps(Class)) {
    List.Add(new TUndoProp(p->Name, TypeKindToUndoDataType(p), true, p))->Storable = p->Stored;
    ++n;
  }
  List.PublishedCount = n;
  // The declared added columns follow, slot by slot.
  for (const TPropInfo* p : GetAddedProps(Class)) {
    for (int32_t i = 0; i < p->AddedSlots; ++i) {
      std::string name = p->Name;
      if (p->AddedFirstNumber >= 0)
        name += std::to_string(p->AddedFirstNumber + i);
      else if (i > 0)
        name += std::to_string(i);
      TUndoProp* u = List.Add(new TUndoProp(std::move(name), udtFloat, false, p));
      u->Storable = p->Stored;
      u->Slot = i;
    }
  }
}

std::string TBaseUndoObject::ColumnByProp(TCustomObjectClass Class, const std::string& PropName) {
  for (const TPropInfo* p : GetPublishedProps(Class))
    if (!p->Column.empty() && SameText(p->Name, PropName)) return p->Column;
  return PropName;
}

namespace {

// The slot of a declared added column behind property Index; null for any other property.
// An index past the property list of a class with added columns is an error.
double* AddedSlot(const TBaseUndoObject* Obj, int32_t Index, bool Write) {
  const TUndoPropList* l = Obj->PropList();
  if (Index < l->PublishedCount) return nullptr;
  if (Index >= l->Count()) {
    if (GetAddedProps(Obj->ClassType()).empty()) return nullptr;
    RaiseUndoError(Obj->ClassName() + (Write ? " 属性过界s" : " 属性过界"));
  }
  const TUndoProp* p = (*l)[Index];
  if (!p || p->Published || !p->PropInfo) return nullptr;
  return p->PropInfo->Access->FloatSlot(const_cast<TBaseUndoObject*>(Obj), p->Slot);
}

}  // namespace

double* TBaseUndoObject::AddedFloatProp(int32_t Index) { return Index < 0 ? nullptr : AddedSlot(this, Index, true); }

bool TBaseUndoObject::GetPropertyValue(TUndoPropStorage& Storage) const {
  const TUndoPropList* l = PropList();
  if (Storage.PropIndex < 0) return false;
  if (double* slot = AddedSlot(this, Storage.PropIndex, false)) {
    Storage.Current() = Variant(*slot);
    return true;
  }
  if (Storage.PropIndex >= l->Count()) return false;
  const TUndoProp* p = (*l)[Storage.PropIndex];
  if (!p || !p->Published || !p->PropInfo || !p->IsSimpleProp()) return false;
  Storage.Current() = p->PropInfo->GetValue(this);
  return true;
}

bool TBaseUndoObject::SetPropertyValue(TUndoPropStorage& Storage) {
  const TUndoPropList* l = PropList();
  if (Storage.PropIndex < 0) return false;
  if (double* slot = AddedSlot(this, Storage.PropIndex, true)) {
    *slot = PropVarToFloat(Storage.Current(), (*l)[Storage.PropIndex]->Name);
    return true;
  }
  if (Storage.PropIndex >= l->Count()) return false;
  const TUndoProp* p = (*l)[Storage.PropIndex];
  if (!p || !p->Published || !p->PropInfo || !p->IsSimpleProp()) return false;
  p->PropInfo->SetValue(this, Storage.Current());
  return true;
}

Variant TBaseUndoObject::ReadProp(int32_t Index) const {
  TUndoPropStorage s(Index);
  return GetPropertyValue(s) ? s.Value : Variant();
}

void TBaseUndoObject::WriteProp(int32_t Index, const Variant& V) {
  TUndoPropStorage s(Index);
  s.Value = V;
  SetPropertyValue(s);
}

int32_t TBaseUndoObject::Get_OrdProp(int32_t Index) const {
  // Published simple properties are served by the base class (see DirectCell): their
  // ordinal is read without a variant.
  const TUndoPropList* l = PropList();
  if (Index >= 0 && Index < l->Count()) {
    const TUndoProp* p = (*l)[Index];
    int32_t v;
    if (p && p->Published && p->PropInfo && p->PropInfo->Access && p->IsSimpleProp() &&
        p->PropInfo->Access->GetOrdinal(this, v))
      return v;
  }
  Variant v = ReadProp(Index);
  if (v.Type() == VarType::Boolean) return v.AsBoolean() ? 1 : 0;
  return v.AsInteger();
}
int64_t TBaseUndoObject::Get_Int64Prop(int32_t Index) const { return ReadProp(Index).AsInt64(); }
double TBaseUndoObject::Get_FloatProp(int32_t Index) const { return ReadProp(Index).AsFloat(); }
std::string TBaseUndoObject::Get_StrProp(int32_t Index) const { return MyVarToStr(ReadProp(Index)); }
std::u16string TBaseUndoObject::Get_WideStrProp(int32_t Index) const {
  Variant v = ReadProp(Index);
  return v.IsEmptyOrNull() ? std::u16string() : v.AsWString();
}
void TBaseUndoObject::Set_OrdProp(int32_t Index, int32_t Value) { WriteProp(Index, Variant(Value)); }
void TBaseUndoObject::Set_Int64Prop(int32_t Index, int64_t Value) { WriteProp(Index, Variant(Value)); }
void TBaseUndoObject::Set_FloatProp(int32_t Index, double Value) { WriteProp(Index, Variant(Value)); }
void TBaseUndoObject::Set_StrProp(int32_t Index, const std::string& Value) { WriteProp(Index, Variant(Value)); }
void TBaseUndoObject::Set_WideStrProp(int32_t Index, const std::u16string& Value) { WriteProp(Index, Variant(Value)); }

TPropTypeKind TBaseUndoObject::PropTypeKind(int32_t Index) const {
  const TUndoPropList* l = PropList();
  if (Index < 0 || Index >= l->Count()) return ptkUnknown;
  const TUndoProp* p = (*l)[Index];
  if (p->PropInfo) return TypeInfoToPropTypeKind(&p->PropInfo->PropType);
  switch (p->DataType) {
    case udtInteger: return ptkInteger;
    case udtFloat: return ptkFloat;
    case udtBoolean: return ptkBoolean;
    case udtString: return ptkString;
    case udtObject: return ptkClass;
    default: return ptkUnknown;
  }
}

int32_t TBaseUndoObject::IndexOfProp(std::string_view Name) const { return PropList()->IndexOfProp(Name); }

Variant TBaseUndoObject::GetPropValue(std::string_view Name) const {
  int32_t i = IndexOfProp(Name);
  if (i < 0) return Variant::Null();
  TUndoPropStorage s(i);
  return GetPropertyValue(s) ? s.Value : Variant::Null();
}

void TBaseUndoObject::SetPropValue(std::string_view Name, const Variant& Value) {
  int32_t i = IndexOfProp(Name);
  if (i >= 0) WriteProp(i, Value);
}

Variant TBaseUndoObject::GetDBFieldValue(std::string_view ColumnName) const {
  int32_t i = PropList()->IndexOfColumn(ColumnName);
  if (i < 0) return Variant(0);
  TUndoPropStorage s(i);
  return GetPropertyValue(s) ? s.Value : Variant(0);
}

void TBaseUndoObject::SetDBFieldValue(std::string_view ColumnName, const Variant& Value) {
  int32_t i = PropList()->IndexOfColumn(ColumnName);
  if (i >= 0) WriteProp(i, Value);
}

std::string TBaseUndoObject::PropByColumn(std::string_view ColumnName) const {
  int32_t i = PropList()->IndexOfColumn(ColumnName);
  return i < 0 ? std::string() : (*PropList())[i]->Name;
}

std::string TBaseUndoObject::GetPropertyName(int32_t Index) const { return PropList()->GetItem(Index)->Name; }

TCustomObject* TBaseUndoObject::DoGetObjectProp(std::string_view, bool& Found) const {
  Found = false;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TBaseUndoObject: tree, copies, comparison

void TBaseUndoObject::NotOverridden(const char* Function) const {
  RaiseUndoError(ClassName() + " havn't overide function " + Function);
}

const TChildListsDef& TBaseUndoObject::ChildLists() const {
  static const TChildListsDef none;
  return none;
}

TCustomObjList* TBaseUndoObject::ChildList(int32_t ListIndex) const {
  const TChildListsDef& d = ChildLists();
  if (ListIndex < 0 || ListIndex >= d.Count + d.Further) return nullptr;
  if (d.Peek) return d.Peek(this, ListIndex);
  return ListIndex < d.Count ? d.Lists[ListIndex].Get(this) : nullptr;
}

TCustomObjList& TBaseUndoObject::DeclaredList(int32_t ListIndex, const char* Error) const {
  const TChildListsDef& d = ChildLists();
  if (ListIndex < 0 || ListIndex >= d.Count) RaiseUndoError(Error ? Error : "Error ListIndex");
  TCustomObjList* l = d.Lists[ListIndex].Get(this);
  if (!l) RaiseUndoError(Error ? Error : "Error ListIndex");
  return *l;
}

TBaseUndoObject* TBaseUndoObject::GetObject(int32_t ListIndex, int32_t Index) const {
  const TChildListsDef& d = ChildLists();
  if (d.Count == 0) NotOverridden("GetObject");
  if (ListIndex < 0 || ListIndex >= d.Count) RaiseUndoError(d.KindError);
  TCustomObjList* l = ChildList(ListIndex);
  if (!l || Index < 0 || Index >= l->Count()) return nullptr;
  return static_cast<TBaseUndoObject*>(l->List()[size_t(Index)]);
}

int32_t TBaseUndoObject::ObjectCount(int32_t ListIndex) const {
  const TChildListsDef& d = ChildLists();
  if (d.Count == 0) NotOverridden("ObjectCount");
  if (ListIndex < 0 || ListIndex >= d.Count) RaiseUndoError(d.KindError);
  TCustomObjList* l = ChildList(ListIndex);
  return l ? l->Count() : 0;
}

void TBaseUndoObject::InsertChild(TCustomObjList& List, int32_t Index, TBaseUndoObject* Child) {
  std::unique_ptr<TBaseUndoObject> keep(Child);  // freed when the insertion fails
  List.Insert(std::clamp(Index, 0, List.Count()), keep.get());
  (void)keep.release();
}

namespace {
int32_t ChildIndexById(const TCustomObjList& List, int32_t ObjectId, int32_t Hint) {
  const auto& items = List.List();
  return FindByUndoId(List.Count(), Hint, ObjectId,
                      [&items](int32_t k) { return static_cast<const TBaseUndoObject*>(items[size_t(k)]); });
}
}  // namespace

void TBaseUndoObject::DeleteChildById(TCustomObjList& List, int32_t Index, int32_t ObjectId, const std::string& Name) {
  if (Index < 0 || Index >= List.Count()) RaiseUndoError(Name + " index error");
  int32_t i = ChildIndexById(List, ObjectId, Index);
  if (i < 0) RaiseUndoError(Name + " error");
  List.Delete(i);
}

void TBaseUndoObject::MoveChildById(TCustomObjList& List, int32_t ObjectId, int32_t NewIndex, const std::string& Name) {
  int32_t i = ChildIndexById(List, ObjectId, NewIndex);
  if (i < 0) RaiseUndoError(Name + " exchange obj error");
  int32_t target = std::clamp(NewIndex, 0, List.Count() - 1);
  if (i != target) List.Move(i, target);
}

void TBaseUndoObject::AddListObject(int32_t ListIndex, int32_t Index, TBaseUndoObject* Child) {
  std::unique_ptr<TBaseUndoObject> keep(Child);  // ownership was handed over
  const TChildListsDef& d = ChildLists();
  if (d.Count == 0) NotOverridden("AddListObject");
  TCustomObjList& l = DeclaredList(ListIndex, d.KindError);  // may raise: the child is freed
  InsertChild(l, Index, keep.release());
}

void TBaseUndoObject::DeleteListObject(int32_t ListIndex, int32_t Index, int32_t ObjectId) {
  const TChildListsDef& d = ChildLists();
  if (d.Count == 0) NotOverridden("DeleteListObject");
  TCustomObjList& l = DeclaredList(ListIndex, d.ChangeError);
  DeleteChildById(l, Index, ObjectId, d.DeletePrefix + std::string(d.Lists[ListIndex].Name));
}

void TBaseUndoObject::ExchangeListObject(int32_t ListIndex, int32_t ObjectId, int32_t NewIndex) {
  const TChildListsDef& d = ChildLists();
  if (d.Count == 0) NotOverridden("ExchangeListObject");
  TCustomObjList& l = DeclaredList(ListIndex, d.ChangeError);  // checks ListIndex first
  MoveChildById(l, ObjectId, NewIndex, d.Lists[ListIndex].Name);
}

void TBaseUndoObject::CloneChildren(const TBaseUndoObject& Source) {
  const TChildListsDef& d = ChildLists();
  for (int32_t k = 0; k < d.Count; ++k) {
    TCustomObjList* from = Source.ChildList(k);
    if (from && from->Count() > 0) CloneListInto(*from, *d.Lists[k].Get(this));
  }
}

namespace {

// The children of one list of a record: read straight from the items when the record keeps
// them in a TCustomObjList (ChildList), else through ObjectCount/GetObject. Whole-tree walks
// run once or twice per command, so they skip the virtual call per child where they can.
class TChildView {
public:
  TChildView(const TBaseUndoObject* Obj, int32_t ListIndex) : o_(Obj), k_(ListIndex) {
    if (TCustomObjList* l = Obj->ChildList(ListIndex)) {
      v_ = l->List().data();
      n_ = l->Count();
    } else {
      n_ = Obj->ObjectCount(ListIndex);
    }
  }
  int32_t Count() const { return n_; }
  TBaseUndoObject* At(int32_t i) const {
    return v_ ? static_cast<TBaseUndoObject*>(v_[i]) : o_->GetObject(k_, i);
  }
  // The child with this identifier, searched around HintIndex (see FindByUndoId).
  TBaseUndoObject* Find(int32_t ObjectId, int32_t HintIndex, int32_t* FoundIndex) const {
    int32_t i = FindByUndoId(n_, HintIndex, ObjectId, [this](int32_t k) { return At(k); });
    if (FoundIndex) *FoundIndex = i;
    return i < 0 ? nullptr : At(i);
  }

private:
  const TBaseUndoObject* o_;
  int32_t k_;
  TCustomObject* const* v_ = nullptr;
  int32_t n_ = 0;
};

}  // namespace

void TBaseUndoObject::SetNeedPrepare(bool Value) {
  FNeedPrepare = Value;
  for (int32_t k = 0, lists = ObjListCount(); k < lists; ++k) {
    TChildView v(this, k);
    for (int32_t i = 0, n = v.Count(); i < n; ++i)
      if (TBaseUndoObject* c = v.At(i)) c->SetNeedPrepare(Value);
  }
}

void TBaseUndoObject::SetManager(TUndoManager* AManager) {
  if (FManager != AManager) FManager = AManager;  // no write, no dirty cache line, when unchanged
  for (int32_t k = 0, lists = ObjListCount(); k < lists; ++k) {
    TChildView v(this, k);
    for (int32_t i = 0, n = v.Count(); i < n; ++i)
      if (TBaseUndoObject* c = v.At(i)) c->SetManager(AManager);
  }
}

namespace {
// While a full prepare copies the project, the manager every copied record is attached to
// (the copy is the one walk over the whole tree).
thread_local TUndoManager* t_attachTo = nullptr;
struct AttachScope {
  explicit AttachScope(TUndoManager* M) { t_attachTo = M; }
  ~AttachScope() { t_attachTo = nullptr; }
};
}  // namespace

TBaseUndoObject* TBaseUndoObject::Clone() const {
  if (t_attachTo && FManager != t_attachTo) const_cast<TBaseUndoObject*>(this)->FManager = t_attachTo;
  if (FManager && FManager->Working) {
    FManager->MakeUndoObjectId(const_cast<TBaseUndoObject*>(this));
    TBaseUndoObject* copy = DoClone();
    copy->FId = FId;
    if (copy->ClassType() == ClassType()) copy->FPropList = FPropList;
    copy->FManager = FManager;
    return copy;
  }
  return DoClone();
}

void TBaseUndoObject::AssignTo(TCustomObject* Dest) const {
  if (auto* d = dynamic_cast<TBaseUndoObject*>(Dest)) {
    d->CopyProps(this);
    return;
  }
  TCustomObject::AssignTo(Dest);
}

void TBaseUndoObject::CopyProps(const TBaseUndoObject* Source) {
  if (!Source) return;
  const TUndoPropList* mine = PropList();
  const TUndoPropList* theirs = Source->PropList();
  if (mine->Count() != theirs->Count()) RaiseUndoError("CopyProps 出错，两个不同的类");
  for (int32_t i = 0, n = mine->Count(); i < n; ++i) {
    const TUndoProp* p = (*mine)[i];
    const TUndoProp* s = (*theirs)[i];
    if (!p->Published || !p->PropInfo || !p->IsSimpleProp() || !s->PropInfo) continue;
    if (p->PropInfo == s->PropInfo)
      p->PropInfo->Access->CopyValue(this, Source);
    else
      p->PropInfo->SetValue(this, s->PropInfo->GetValue(Source));
  }
}

void TBaseUndoObject::CopyRTTIProp(const TCustomObject* Source) {
  if (!Source) return;
  const auto& theirs = GetPublishedProps(Source->ClassType());
  const TUndoPropList* mine = PropList();
  for (int32_t i = 0, n = mine->Count(); i < n; ++i) {
    const TUndoProp* p = (*mine)[i];
    if (!p->Published || !p->PropInfo || !p->IsSimpleProp()) continue;
    for (const TPropInfo* s : theirs) {
      if (!SameText(s->Name, p->Name)) continue;
      if (TUndoProp(s->Name, TypeKindToUndoDataType(s)).IsSimpleProp()) p->PropInfo->SetValue(this, s->GetValue(Source));
      break;
    }
  }
}

bool TBaseUndoObject::SameTo(const TBaseUndoObject* Other, bool StorableOnly) const {
  if (!Other || ClassName() != Other->ClassName()) return false;
  const TUndoPropList* l = PropList();
  for (int32_t i = 0, n = l->Count(); i < n; ++i) {
    const TUndoProp* p = (*l)[i];
    if (!p->IsSimpleProp() || (StorableOnly && !p->Storable)) continue;
    TUndoPropStorage s(i);
    if (!GetPropertyValue(s)) RaiseUndoError("get property value error:" + ClassName() + "." + p->Name);
    s.UseOld = true;
    if (!Other->GetPropertyValue(s)) RaiseUndoError("get property value error:" + Other->ClassName() + "." + p->Name);
    if (s.CheckModify()) return false;
  }
  return true;
}

void TBaseUndoObject::ClearPropValue() {
  const TUndoPropList* l = PropList();
  for (int32_t i = 0, n = l->Count(); i < n; ++i) {
    switch ((*l)[i]->DataType) {
      case udtInteger: case udtFloat: WriteProp(i, Variant(0)); break;
      case udtBoolean: WriteProp(i, Variant(false)); break;
      case udtString: WriteProp(i, Variant(std::string())); break;
      default: break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TBaseUndoObject: text form

std::string TBaseUndoObject::ToString(const std::string& Columns) const {
  std::vector<std::string> names;
  DivStrToList(Unwrap(Columns), "||", names, false);
  const TUndoPropList* l = PropList();
  std::string r = "{";
  for (size_t k = 0; k < names.size(); ++k) {
    int32_t i = l->IndexOfColumn(names[k]);
    if (i < 0) i = l->IndexOfProp(names[k]);
    if (i < 0) RaiseUndoError("字符串字段不匹配");
    Variant v = ReadProp(i);
    if (k) r += "||";
    if (v.Type() == VarType::Boolean)
      r += v.AsBoolean() ? "1" : "0";
    else
      r += MyVarToStr(v);
  }
  return r + "}";
}

void TBaseUndoObject::LoadFromString(const std::string& Values, const std::string& Columns) {
  if (Columns.empty()) return;
  std::vector<std::string> names, values;
  DivStrToList(Unwrap(Columns), "||", names, false);
  DivStrToList(Unwrap(Values) + "||", "||", values, true);
  const TUndoPropList* l = PropList();
  for (size_t k = 0; k < names.size(); ++k) {
    int32_t i = l->IndexOfColumn(names[k]);
    if (i < 0) i = l->IndexOfProp(names[k]);
    if (i < 0) continue;
    const std::string text = k < values.size() ? values[k] : std::string();
    Variant v;
    switch ((*l)[i]->DataType) {
      case udtInteger: v = Variant(GetIntFromStr(text)); break;
      case udtFloat: {
        double d = 0;
        v = Variant(StrIsFloat(text, d) ? d : 0.0);
        break;
      }
      case udtBoolean: v = Variant(text == "1"); break;
      case udtString: v = Variant(text); break;
      default: RaiseUndoError("unknow undodata type");
    }
    WriteProp(i, v);
  }
}

// ---------------------------------------------------------------------------------------------
// TBaseUndoObject: tables

void TBaseUndoObject::WriteMatrixColumns(TMatrix* Matrix) {
  if (!Matrix) return;
  Matrix->ClearColumns();
  const TUndoPropList* l = PropList();
  for (int32_t i = 0, n = l->Count(); i < n; ++i) {
    const TUndoProp* p = (*l)[i];
    if (!p->Storable) continue;
    TMColumnClass cls;
    switch (p->DataType) {
      case udtInteger: cls = TMColumnClass::Integer; break;
      case udtFloat: cls = TMColumnClass::Float; break;
      case udtBoolean: cls = TMColumnClass::Boolean; break;
      case udtString: cls = TMColumnClass::String; break;
      case udtObject: cls = TMColumnClass::Blob; break;
      default: RaiseUndoError(ClassName() + ": unknow UndoObject property type: " + p->Name);
    }
    Matrix->AddColumn(cls, l->Columns()[size_t(i)]);
  }
}

namespace {

// Whether the value of P may go straight between the record and a table cell: published
// simple properties are served by the base class whatever the record class (overrides of
// Get/SetPropertyValue serve only the indexes past the published ones), so skipping the
// virtual call and the variant gives the same result.
bool DirectCell(const TUndoProp* P) { return P->Published && P->PropInfo && P->PropInfo->Access; }

// One property's cell in a table: its index, its column (none: the table lacks it), its
// accessor when the value may go straight between record and cell, and the column again when
// it is an added floating-point property in a plain float column (see AddedFloatProp).
struct TCellStep {
  int32_t Index;
  TMColumn* Column;
  const TPropAccessor* Direct;
  TMFloatColumn* Added;
  const TPropAccessor* SlotAccess;  // with Added: where the slot Slot of a record is
  int32_t Slot;
};

// How the records of one class are written into and read from one table, worked out once:
// the columns are found by name and the properties that take part are listed, so that the
// rows of a table cost no name look-ups and no walks over the whole property list.
struct TCellPlan {
  std::vector<TCellStep> Write;  // storable simple properties, with or without a column
  std::vector<TCellStep> Read;   // simple properties that have a column
};

TCellPlan MakeCellPlan(const TUndoPropList& L, TMatrix& M) {
  TCellPlan plan;
  const auto& names = L.Columns();
  for (int32_t i = 0, n = L.Count(); i < n; ++i) {
    const TUndoProp* p = L[i];
    if (!p || !p->IsSimpleProp()) continue;
    TMColumn* c = M.GetColumn(names[size_t(i)]);
    const TPropAccessor* direct = c && DirectCell(p) ? p->PropInfo->Access.get() : nullptr;
    TMFloatColumn* added = c && !p->Published && p->DataType == udtFloat && typeid(*c) == typeid(TMFloatColumn)
                               ? static_cast<TMFloatColumn*>(c)
                               : nullptr;
    const TPropAccessor* slots = added && p->PropInfo ? p->PropInfo->Access.get() : nullptr;
    if (p->Storable) plan.Write.push_back({i, c, direct, added, slots, p->Slot});
    if (c) plan.Read.push_back({i, c, direct, added, slots, p->Slot});
  }
  return plan;
}

// The plan for a class and a table, remembered per thread under the ids of the property
// list's columns and of the table's layout, which change whenever either does. An entry in
// use is never replaced, so that a nested table access can't pull a plan from under a caller
// that still walks it (with every entry in use, the plan is made for the one use).
class TCellPlanRef {
public:
  TCellPlanRef(const TUndoPropList& L, TMatrix& M) {
    const uint64_t cid = L.ColumnsId(), lid = M.LayoutId();
    for (TMemo& e : t_memo)
      if (e.Plan && e.ColumnsId == cid && e.LayoutId == lid) {
        Use(e);
        return;
      }
    for (size_t k = 0; k < std::size(t_memo); ++k) {
      TMemo& e = t_memo[t_next++ % std::size(t_memo)];
      if (e.InUse) continue;
      e.Plan = std::make_unique<TCellPlan>(MakeCellPlan(L, M));  // ids set only once it is there
      e.ColumnsId = cid;
      e.LayoutId = lid;
      Use(e);
      return;
    }
    FOwn = std::make_unique<TCellPlan>(MakeCellPlan(L, M));
    FPlan = FOwn.get();
  }
  ~TCellPlanRef() {
    if (FMemo) --FMemo->InUse;
  }
  TCellPlanRef(const TCellPlanRef&) = delete;
  TCellPlanRef& operator=(const TCellPlanRef&) = delete;
  const TCellPlan* operator->() const { return FPlan; }

private:
  struct TMemo {
    uint64_t ColumnsId = 0;
    uint64_t LayoutId = 0;
    std::unique_ptr<TCellPlan> Plan;
    int InUse = 0;
  };
  void Use(TMemo& E) {
    ++E.InUse;
    FMemo = &E;
    FPlan = E.Plan.get();
  }
  static thread_local TMemo t_memo[4];
  static thread_local size_t t_next;
  TMemo* FMemo = nullptr;
  const TCellPlan* FPlan = nullptr;
  std::unique_ptr<TCellPlan> FOwn;
};

thread_local TCellPlanRef::TMemo TCellPlanRef::t_memo[4];
thread_local size_t TCellPlanRef::t_next = 0;

// The column map applies only with the structural switch on and a map of the class's size.
const TColumnMap* ApplicableMap(const TBaseUndoObject& Object, const TUndoPropList& L) {
  const TColumnMap* map = Object.ColumnMap();
  return STRUCTURAL_TABLE && map && map->size() == size_t(L.Count()) ? map : nullptr;
}

TMColumn* MappedColumn(const TColumnMap& Map, int32_t Index) {
  TMColumn* c = Map[size_t(Index)];
  return IsPlaceholder(c) ? nullptr : c;
}

}  // namespace

void TBaseUndoObject::WriteCellTo(int32_t Index, TMColumn* Column, const TPropAccessor* Direct, TMFloatColumn* Added,
                                  const TPropAccessor* SlotAccess, int32_t Slot) {
  if (Direct && Direct->WriteCell(this, *Column)) return;
  if (Added)
    if (const double* v = SlotAccess ? SlotAccess->FloatSlot(this, Slot) : AddedFloatProp(Index))
      return Added->SetCurrentValue(*v);
  const TUndoProp* p = (*PropList())[Index];
  TUndoPropStorage s(Index);
  if (!GetPropertyValue(s)) RaiseUndoError(Fmt("读取属性失败%s.%s", ClassName(), p->Name));
  if (!Column) {
    MsgOut(Fmt("工程模板中未定义 类名%s 字段%s", ClassName(), p->Name));
    return;
  }
  Column->SetValue(s.Value);
}

void TBaseUndoObject::WriteToMatrix(TMatrix* Matrix) {
  if (!Matrix) return;
  const TUndoPropList* l = PropList();
  if (const TColumnMap* map = ApplicableMap(*this, *l)) {
    for (int32_t i = 0, n = l->Count(); i < n; ++i) {
      const TUndoProp* p = (*l)[i];
      if (!p->Storable || !p->IsSimpleProp()) continue;
      TMColumn* c = MappedColumn(*map, i);
      WriteCellTo(i, c, c && DirectCell(p) ? p->PropInfo->Access.get() : nullptr, nullptr, nullptr, 0);
    }
    return;
  }
  const TCellPlanRef plan(*l, *Matrix);
  for (const TCellStep& e : plan->Write) WriteCellTo(e.Index, e.Column, e.Direct, e.Added, e.SlotAccess, e.Slot);
}

void TBaseUndoObject::WriteRecordsToMatrix(TBaseUndoObject* const* Records, size_t Count, TMatrix& Matrix) {
  if (Count == 0) return;
  const TUndoPropList* l = Records[0]->PropList();
  if (ApplicableMap(*Records[0], *l)) {
    for (size_t i = 0; i < Count; ++i) {
      Matrix.Append();
      Records[i]->WriteToMatrix(&Matrix);
    }
    return;
  }
  const size_t first = size_t(Matrix.GetCount());
  Matrix.AppendRows(Count);
  std::vector<const TCustomObject*> objects(Records, Records + Count);
  const TCellPlanRef plan(*l, Matrix);
  // Column by column: a value column is filled in one call; the rest cell by cell, each on
  // its own row.
  for (const TCellStep& e : plan->Write) {
    if (e.Direct && e.Direct->WriteCells(objects.data(), Count, *e.Column, first)) continue;
    for (size_t i = 0; i < Count; ++i) {
      // An added float kept in a slot goes straight in.
      if (const double* v = e.Added && e.SlotAccess ? e.SlotAccess->FloatSlot(Records[i], e.Slot) : nullptr) {
        e.Added->SetValueAt(first + i, *v);
        continue;
      }
      Matrix.SetRecNo(int(first + i));
      Records[i]->WriteCellTo(e.Index, e.Column, e.Direct, e.Added, e.SlotAccess, e.Slot);
    }
  }
  Matrix.SetRecNo(int(first + Count - 1));
}

void TBaseUndoObject::ReadCellFrom(int32_t Index, const TMColumn& Column, const TPropAccessor* Direct,
                                   TMFloatColumn* Added, const TPropAccessor* SlotAccess, int32_t Slot) {
  if (Direct && Direct->ReadCell(this, Column)) return;
  if (Added)
    if (double* v = SlotAccess ? SlotAccess->FloatSlot(this, Slot) : AddedFloatProp(Index)) {
      *v = Added->CurrentValue();
      return;
    }
  WriteProp(Index, Column.GetValue());
}

void TBaseUndoObject::LoadRecordsFromMatrix(TBaseUndoObject* const* Records, size_t Count, TMatrix& Matrix,
                                            size_t FirstRow) {
  if (Count == 0) return;
  const TUndoPropList* l = Records[0]->PropList();
  if (ApplicableMap(*Records[0], *l)) {
    for (size_t i = 0; i < Count; ++i) {
      Matrix.SetRecNo(int(FirstRow + i));
      Records[i]->LoadFromMatrix(&Matrix);
    }
    return;
  }
  std::vector<TCustomObject*> objects(Records, Records + Count);
  const TCellPlanRef plan(*l, Matrix);
  for (const TCellStep& e : plan->Read) {
    if (e.Direct && e.Direct->ReadCells(objects.data(), Count, *e.Column, FirstRow)) continue;
    for (size_t i = 0; i < Count; ++i) {
      if (double* v = e.Added && e.SlotAccess ? e.SlotAccess->FloatSlot(Records[i], e.Slot) : nullptr) {
        *v = e.Added->ValueAt(FirstRow + i);
        continue;
      }
      Matrix.SetRecNo(int(FirstRow + i));
      Records[i]->ReadCellFrom(e.Index, *e.Column, e.Direct, e.Added, e.SlotAccess, e.Slot);
    }
  }
}

void TBaseUndoObject::LoadFromMatrix(TMatrix* Matrix) {
  if (!Matrix) return;
  const TUndoPropList* l = PropList();
  if (const TColumnMap* map = ApplicableMap(*this, *l)) {
    for (int32_t i = 0, n = l->Count(); i < n; ++i) {
      const TUndoProp* p = (*l)[i];
      if (!p->IsSimpleProp()) continue;
      TMColumn* c = MappedColumn(*map, i);
      if (!c || (DirectCell(p) && p->PropInfo->Access->ReadCell(this, *c))) continue;
      WriteProp(i, c->GetValue());
    }
    return;
  }
  const TCellPlanRef plan(*l, *Matrix);
  for (const TCellStep& e : plan->Read) ReadCellFrom(e.Index, *e.Column, e.Direct, e.Added, e.SlotAccess, e.Slot);
}

void TBaseUndoObject::GetMatrixMapList(TMatrix* Matrix, TColumnMap& Map) const {
  const TUndoPropList* l = PropList();
  for (int32_t i = 0, n = l->Count(); i < n; ++i) {
    TMColumn* c = nullptr;
    if ((*l)[i]->IsSimpleProp() && Matrix) c = Matrix->GetColumn(l->Columns()[size_t(i)]);
    Map.push_back(c ? c : new TTmpCol);
  }
}

void TBaseUndoObject::GetQueryMapList(TDataSet* Table, TFieldMap& Map) const {
  const TUndoPropList* l = PropList();
  for (int32_t i = 0, n = l->Count(); i < n; ++i) {
    const TUndoProp* p = (*l)[i];
    TField* f = nullptr;
    if (p->Storable && p->IsSimpleProp() && Table) {
      f = Table->FindField(l->Columns()[size_t(i)]);
      TUndoPropStorage s(i);
      if (f && !GetPropertyValue(s)) f = nullptr;
    }
    Map.push_back(f);
  }
}

void TBaseUndoObject::WriteRow(TDataSet* DataSet, bool UseFieldMap) {
  if (!DataSet) return;
  const TUndoPropList* l = PropList();
  const bool mapped = UseFieldMap && FFieldMap && FFieldMap->size() == size_t(l->Count());
  DataSet->Append();
  try {
    for (int32_t i = 0, n = l->Count(); i < n; ++i) {
      const TUndoProp* p = (*l)[i];
      if (!p->Storable || !p->IsSimpleProp()) continue;
      TField* f = mapped ? (*FFieldMap)[size_t(i)] : DataSet->FindField(l->Columns()[size_t(i)]);
      if (!f) continue;
      TUndoPropStorage s(i);
      if (!GetPropertyValue(s)) continue;
      if (p->DataType == udtStream) {
        TMemoryStream m(s.Value.IsEmptyOrNull() ? std::string() : s.Value.AsString());
        f->LoadFromStream(m);
      } else if (p->DataType == udtBoolean) {
        f->SetValue(Variant(int32_t(s.Value.AsBoolean() ? 1 : 0)));
      } else {
        f->SetValue(s.Value);
      }
    }
    DataSet->Post();
  } catch (...) {
    DataSet->Cancel();  // no half-written row is left pending
    throw;
  }
}

void TBaseUndoObject::WriteToSQLite(TDataSet* Table) { WriteRow(Table, false); }
void TBaseUndoObject::WriteToSQLite_New(TDataSet* Table) { WriteRow(Table, true); }
void TBaseUndoObject::WriteToDataSet(TDataSet* DataSet) { WriteRow(DataSet, false); }
void TBaseUndoObject::WriteToRecordset(TDataSet* Recordset) { WriteRow(Recordset, false); }

void TBaseUndoObject::LoadFromDataSet(TDataSet* DataSet) {
  if (!DataSet) return;
  const TUndoPropList* l = PropList();
  for (int32_t i = 0, n = l->Count(); i < n; ++i) {
    if (!(*l)[i]->IsSimpleProp()) continue;
    TField* f = DataSet->FindField(l->Columns()[size_t(i)]);
    if (f && !f->IsNull()) WriteProp(i, f->GetValue());
  }
}

void TBaseUndoObject::LoadFromAdoReader(TDataSet* Reader) { LoadFromDataSet(Reader); }

// ---------------------------------------------------------------------------------------------
// TBaseUndoObject: helpers for child lists kept in TCustomObjList descendants

void TBaseUndoObject::CloneListInto(const TCustomObjList& Source, TCustomObjList& Dest) {
  Dest.SetCapacity(Dest.Count() + Source.Count());
  for (TCustomObject* o : Source)
    if (o) Dest.Insert(Dest.Count(), static_cast<TBaseUndoObject*>(o)->Clone());
}

// ---------------------------------------------------------------------------------------------
// TUndoProject, TUndoDeputy

TUndoProject::TUndoProject() : FOwnManager(new TUndoManager) { FManager = FOwnManager; }

TUndoProject::TUndoProject(const TUndoProject& Other) : TBaseUndoObject(Other), FOwnManager(new TUndoManager) {
  FManager = FOwnManager;
}

TUndoProject::~TUndoProject() { delete FOwnManager; }

TBaseUndoObject* TUndoProject::Clone() const {
  TBaseUndoObject* copy = TBaseUndoObject::Clone();
  auto* p = dynamic_cast<TUndoProject*>(copy);
  copy->FManager = p ? p->FOwnManager : nullptr;
  return copy;
}

TBaseUndoObject* TUndoDeputy::DoClone() const { RaiseUndoError("TUndoDeputy.DoClone"); }

// ---------------------------------------------------------------------------------------------
// Replay

namespace {

bool IsRemoval(const TUndoObjectStorage& s, bool Forward) { return s.ActionType == (Forward ? atDelete : atAdd); }

// Orders one storage list for replay: the removals of the direction first (highest index
// first, so that every index is still exact when it is used), then additions and moves in
// rising target index. Stable, so equal keys keep their recorded order.
void SortForReplay(std::vector<std::unique_ptr<TUndoObjectStorage>>& items, bool Forward) {
  auto target = [Forward](const TUndoObjectStorage& s) { return Forward ? s.NewIndex : s.OldIndex; };
  auto source = [Forward](const TUndoObjectStorage& s) { return Forward ? s.OldIndex : s.NewIndex; };
  std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) {
    bool ra = IsRemoval(*a, Forward), rb = IsRemoval(*b, Forward);
    if (ra != rb) return ra;
    if (ra) return source(*a) > source(*b);
    return target(*a) < target(*b);
  });
}

}  // namespace

void TUndoObjectStorageList::SortByIndex() { SortForReplay(Items, true); }
void TUndoObjectStorageList::SortByOldIndex() { SortForReplay(Items, false); }

namespace {

// Replays one child list in one direction. Removals come first; then every moved child is
// parked at the end of the list, so that the children that stay keep their relative order;
// then additions and moved children go to their target indexes in rising order, which puts
// each of them exactly where it belongs.
void ReplayList(TUndoManager* M, TBaseUndoObject* Obj, TUndoObjectStorageList& L, bool Forward) {
  const int32_t k = L.ListIndex;
  if (Forward)
    L.SortByIndex();
  else
    L.SortByOldIndex();
  for (auto& s : L.Items)
    if (IsRemoval(*s, Forward)) Obj->DeleteListObject(k, Forward ? s->OldIndex : s->NewIndex, s->ObjectId);
  for (auto& s : L.Items)
    if (s->ActionType == atMove) Obj->ExchangeListObject(k, s->ObjectId, Obj->ObjectCount(k) - 1);
  for (auto& s : L.Items) {
    if (IsRemoval(*s, Forward)) continue;
    int32_t target = Forward ? s->NewIndex : s->OldIndex;
    if (s->ActionType == atMove) {
      Obj->ExchangeListObject(k, s->ObjectId, target);
    } else if (s->Obj) {
      M->AddSourceListObj(Obj, k, target, s->Obj->Clone());
    }
  }
}

TBaseUndoObject* SourceOf(TUndoManager* M, int32_t Id) {
  TBaseUndoObject* o = M ? M->FindSourceObj(Id) : nullptr;
  if (!o) RaiseUndoError("undo source object not found: " + std::to_string(Id));
  return o;
}

}  // namespace

void TUndoObjectOperation::Redo() {
  TBaseUndoObject* obj = SourceOf(Manager, ObjectId);
  for (auto& s : PropStorages) {
    s.UseOld = false;
    obj->SetPropertyValue(s);
  }
  for (auto& l : StorageLists) ReplayList(Manager, obj, *l, true);
}

void TUndoObjectOperation::Undo() {
  TBaseUndoObject* obj = SourceOf(Manager, ObjectId);
  for (auto& s : PropStorages) {
    s.UseOld = true;
    obj->SetPropertyValue(s);
  }
  for (auto& l : StorageLists) ReplayList(Manager, obj, *l, false);
}

void TUndoUserOperation::Redo() {
  for (auto& op : ObjectOperations) op->Redo();
}

void TUndoUserOperation::Undo() {
  for (auto it = ObjectOperations.rbegin(); it != ObjectOperations.rend(); ++it) (*it)->Undo();
}

// ---------------------------------------------------------------------------------------------
// TUndoManager

namespace {

// Sets Working for the life of the guard and restores false when it ends, also on an exception,
// so that a failed step never leaves record copies being numbered.
class WorkingScope {
public:
  explicit WorkingScope(TUndoManager* M) : m_(M) { m_->SetWorking(true); }
  ~WorkingScope() { m_->SetWorking(false); }

private:
  TUndoManager* m_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Partial prepares

namespace {

// One change of a child list, as recorded (Copy: the child's copy, none for a move).
std::unique_ptr<TUndoObjectStorage> NewStorage(TUndoManager* M, TBaseUndoObject* Copy, int32_t Id, int32_t NewIndex,
                                               int32_t OldIndex, TActionType Action) {
  auto st = std::make_unique<TUndoObjectStorage>();
  st->Obj.reset(Copy);
  st->ObjectId = Id;
  st->NewIndex = NewIndex;
  st->OldIndex = OldIndex;
  st->ActionType = Action;
  st->Manager = M;
  return st;
}

// A child of the project record that a partial prepare does not compare: the snapshot keeps
// its identifier only.
class TUnpreparedStub : public TBaseUndoObject {
public:
  TBaseUndoObject* DoClone() const override { RaiseUndoError("TUnpreparedStub.DoClone"); }
};

// The project record as a partial prepare found it: its property values and, per child list,
// a copy of each compared child (with its subtree) or a stub of each other child, at its index.
class TPartialSnapshot : public TBaseUndoObject {
public:
  std::vector<Variant> Values;
  std::vector<char> HasValue;
  std::vector<std::unique_ptr<TBaseUndoObjectList>> Lists;  // not owning
  std::vector<std::unique_ptr<TBaseUndoObject>> Copies;
  std::unique_ptr<TUnpreparedStub[]> Stubs;
  TChildListsDef Def{nullptr, 0, "Error ListIndex", "Error ListIndex", "DeleteListObject ", 0,
                             [](const TBaseUndoObject* o, int32_t k) -> TCustomObjList* {
                               return static_cast<const TPartialSnapshot*>(o)->Lists[size_t(k)].get();
                             }};

  // Its kinds are the lists it copied (Def.Further of them), served here.
  const TChildListsDef& ChildLists() const override { return Def; }
  int32_t ObjectCount(int32_t k) const override {
    const TCustomObjList* l = ChildList(k);
    return l ? l->Count() : 0;
  }
  TBaseUndoObject* GetObject(int32_t k, int32_t i) const override {
    const TCustomObjList* l = ChildList(k);
    return l && i >= 0 && i < l->Count() ? static_cast<TBaseUndoObject*>(l->List()[size_t(i)]) : nullptr;
  }
  bool GetPropertyValue(TUndoPropStorage& S) const override {
    if (S.PropIndex < 0 || size_t(S.PropIndex) >= Values.size()) return false;
    S.Current() = Values[size_t(S.PropIndex)];
    return HasValue[size_t(S.PropIndex)] != 0;
  }
  TBaseUndoObject* DoClone() const override { RaiseUndoError("TPartialSnapshot.DoClone"); }
};

}  // namespace

// A partial prepare copies the compared part only: the project record's values, the children
// that are prepared (always the view state) with their subtrees, and stubs for the others.
// Every record is numbered and the places of those outside the compared part are noted, so
// that a record the command moves across the border can still be put back where it was. Records
// outside the compared part are taken to keep their values; a record moved across is recorded
// with the values it has after the command.
struct TUndoManager::TPartial {
  // Where a record outside the compared part stood at the prepare; Serial tells the entries of
  // this prepare from older ones.
  struct TPlace {
    int32_t Parent = 0;
    int32_t List = 0;
    int32_t Index = 0;
    uint32_t Serial = 0;
  };
  std::vector<TPlace> Places;  // by identifier - 1
  uint32_t Serial = 0;
  TUndoManager* Owner = nullptr;  // the project's manager
  const TUnpreparedStub* StubsBegin = nullptr;
  const TUnpreparedStub* StubsEnd = nullptr;

  // What the comparison met at the border of the compared part.
  std::vector<std::pair<int32_t, TUndoObjectStorage*>> RemovedStubs;  // copy still to be made
  std::vector<TBaseUndoObject*> MovedIn;  // outside the compared part before, now in a compared list
  std::vector<int32_t> Removed;           // copied records gone from their compared list
  std::vector<int32_t> Readded;           // numbered records that a compared list gained

  bool IsStub(const TBaseUndoObject* O) const {
    return std::less_equal<const void*>()(StubsBegin, O) && std::less<const void*>()(O, StubsEnd);
  }
  const TPlace* PlaceOf(int32_t Id) const {
    if (Id < 1 || size_t(Id) > Places.size()) return nullptr;
    const TPlace& p = Places[size_t(Id) - 1];
    return p.Serial == Serial ? &p : nullptr;
  }
  // Forgets what a comparison met; and the stubs too, unless the snapshot is still in use.
  void Reset(bool KeepStubs = false) {
    if (!KeepStubs) StubsBegin = StubsEnd = nullptr;
    RemovedStubs.clear();
    MovedIn.clear();
    Removed.clear();
    Readded.clear();
  }

  void Survey(TUndoManager& M, TUndoProject* Root);
  void Note(TUndoManager& M, TBaseUndoObject* Obj, int32_t Parent, int32_t List, int32_t Index);
  void Forget(const TBaseUndoObject* Obj);
  std::unique_ptr<TBaseUndoObject> Take(TBaseUndoObject* Root);
  bool Reconcile(TUndoManager& M, TUndoUserOperation* Op, TBaseUndoObject* Root);
};

// What a partial prepare needs of the whole tree, in one walk: the tree attached to the manager
// (as UpdateManager does), every mark cleared (as SetNeedPrepare(false) does on the project),
// every record numbered and its place noted.
void TUndoManager::TPartial::Survey(TUndoManager& M, TUndoProject* Root) {
  Reset();
  ++Serial;
  Owner = Root->UndoManager();
  Note(M, Root, 0, 0, 0);
}

void TUndoManager::TPartial::Note(TUndoManager& M, TBaseUndoObject* Obj, int32_t Parent, int32_t List, int32_t Index) {
  if (Obj->FManager != Owner) Obj->FManager = Owner;  // no write, no dirty cache line, when unchanged
  if (Obj->FNeedPrepare) Obj->FNeedPrepare = false;
  const int32_t id = M.MakeUndoObjectId(Obj);
  if (size_t(id) > Places.size()) Places.resize(std::max(size_t(M.LastId), Places.size() + Places.size() / 2));
  Places[size_t(id) - 1] = TPlace{Parent, List, Index, Parent ? Serial : 0};
  for (int32_t k = 0, lists = Obj->ObjListCount(); k < lists; ++k) {
    TChildView v(Obj, k);
    for (int32_t i = 0, n = v.Count(); i < n; ++i)
      if (TBaseUndoObject* c = v.At(i)) Note(M, c, id, k, i);
  }
}

// Places are kept for the records outside the compared part only.
void TUndoManager::TPartial::Forget(const TBaseUndoObject* Obj) {
  if (Obj->Id() >= 1 && size_t(Obj->Id()) <= Places.size()) Places[size_t(Obj->Id()) - 1].Serial = 0;
  for (int32_t k = 0, lists = Obj->ObjListCount(); k < lists; ++k) {
    TChildView v(Obj, k);
    for (int32_t i = 0, n = v.Count(); i < n; ++i)
      if (const TBaseUndoObject* c = v.At(i)) Forget(c);
  }
}

// The snapshot, once the prepared records are marked: the project record's values, a copy of
// each compared child of the project (Clone) and a stub of each other child.
std::unique_ptr<TBaseUndoObject> TUndoManager::TPartial::Take(TBaseUndoObject* Root) {
  auto snap = std::make_unique<TPartialSnapshot>();
  snap->SetId(Root->Id());
  const int32_t props = Root->GetPropertyCount();
  snap->Values.resize(size_t(props));
  snap->HasValue.resize(size_t(props));
  for (int32_t i = 0; i < props; ++i) {
    TUndoPropStorage s(i);
    snap->HasValue[size_t(i)] = Root->GetPropertyValue(s);
    snap->Values[size_t(i)] = std::move(s.Value);
  }
  // One look at each child: its copy, or its identifier until the stubs are made.
  const int32_t lists = Root->ObjListCount();
  std::vector<std::vector<std::pair<TBaseUndoObject*, int32_t>>> entries(size_t(std::max(lists, 0)));
  size_t stubs = 0;
  for (int32_t k = 0; k < lists; ++k) {
    TChildView v(Root, k);
    auto& e = entries[size_t(k)];
    e.reserve(size_t(v.Count()));
    for (int32_t i = 0, n = v.Count(); i < n; ++i) {
      TBaseUndoObject* c = v.At(i);
      if (c && c->GetNeedPrepare()) {
        Forget(c);
        snap->Copies.emplace_back(c->Clone());
        e.emplace_back(snap->Copies.back().get(), 0);
      } else {
        e.emplace_back(nullptr, c ? c->Id() : 0);
        stubs += c ? 1 : 0;
      }
    }
  }
  snap->Stubs = std::make_unique<TUnpreparedStub[]>(stubs);
  StubsBegin = snap->Stubs.get();
  StubsEnd = StubsBegin + stubs;
  size_t next = 0;
  for (auto& e : entries) {
    auto list = std::make_unique<TBaseUndoObjectList>(false);
    list->SetCapacity(int32_t(e.size()));
    for (auto& [copy, id] : e) {
      TBaseUndoObject* old = copy;
      if (!old && id) {
        old = &snap->Stubs[next++];
        old->SetId(id);
      }
      list->Insert(list->Count(), old);
    }
    snap->Lists.push_back(std::move(list));
  }
  snap->Def.Further = int32_t(snap->Lists.size());
  return snap;
}

// Completes the record of a command at the border of the compared part: a record moved in
// from outside is removed from the place it had, a record moved out is added where it is now,
// and a stub gone from its list gets the copy of the record it stood for. False when that
// cannot be done exactly: a record the snapshot has no copy of was deleted, or records moved
// across the border inside one another.
bool TUndoManager::TPartial::Reconcile(TUndoManager& M, TUndoUserOperation* Op, TBaseUndoObject* Root) {
  if (RemovedStubs.empty() && MovedIn.empty() && Removed.empty()) return true;
  enum : uint8_t { fCopied = 1, fAdded = 2, fReadded = 4, fWanted = 8 };
  std::vector<uint8_t> flags(size_t(M.LastId) + 1, 0);
  auto flag = [&](int32_t Id, uint8_t F) { return Id > 0 && size_t(Id) < flags.size() && (flags[size_t(Id)] & F); };
  auto set = [&](int32_t Id, uint8_t F) {
    if (Id > 0 && size_t(Id) < flags.size()) flags[size_t(Id)] |= F;
  };
  for (auto& o : Op->ObjectOperations)
    for (auto& l : o->StorageLists)
      for (auto& s : l->Items)
        if (s->ActionType != atMove) set(s->ObjectId, s->ActionType == atAdd ? fCopied | fAdded : fCopied);
  for (int32_t id : Readded) set(id, fReadded);

  // Look up, outside the compared part, the records that left it and the old parents of the
  // records that came in.
  struct TFound {
    TBaseUndoObject* Obj = nullptr;
    int32_t Parent = 0, List = 0, Index = 0;
    bool InCopy = false;  // inside a record this command keeps a copy of
  };
  std::unordered_map<int32_t, TFound> found;
  std::unordered_map<int32_t, TUndoObjectStorage*> stubCopies(RemovedStubs.begin(), RemovedStubs.end());
  for (int32_t id : Removed)
    if (!flag(id, fReadded)) set(id, fWanted);
  for (auto& r : RemovedStubs)
    if (!flag(r.first, fReadded)) set(r.first, fWanted);
  for (TBaseUndoObject* x : MovedIn)
    if (!stubCopies.count(x->Id()))
      if (const TPlace* p = PlaceOf(x->Id())) set(p->Parent, fWanted);
  auto seek = [&](auto&& self, TBaseUndoObject* Node, bool Compared, bool InCopy) -> void {
    for (int32_t k = 0, lists = Node->ObjListCount(); k < lists; ++k) {
      TChildView v(Node, k);
      for (int32_t i = 0, n = v.Count(); i < n; ++i) {
        TBaseUndoObject* c = v.At(i);
        if (!c) continue;
        const int32_t id = c->Id();
        if (Compared && flag(id, fAdded)) continue;  // its copy holds its subtree
        const bool compared = Compared && c->GetNeedPrepare();
        if (!compared && flag(id, fWanted)) found[id] = TFound{c, Node->Id(), k, i, InCopy};
        self(self, c, compared, InCopy || flag(id, fCopied));
      }
    }
  };
  seek(seek, Root, true, false);

  // A record's present subtree stands for its old one only when nothing in it moved across.
  auto untouched = [&](auto&& self, const TBaseUndoObject* R) -> bool {
    for (int32_t k = 0, lists = R->ObjListCount(); k < lists; ++k) {
      TChildView v(R, k);
      for (int32_t i = 0, n = v.Count(); i < n; ++i)
        if (const TBaseUndoObject* c = v.At(i))
          if (flag(c->Id(), fCopied) || !self(self, c)) return false;
    }
    return true;
  };
  // A parent outside the compared part that replay finds as it is: numbered, not copied by
  // this command, and neither inside such a record now (InCopy) nor at the prepare.
  auto steady = [&](int32_t Parent, bool InCopy) -> bool {
    if (Parent <= 0 || InCopy) return false;
    for (int32_t q = Parent, guard = 0; q > 0 && guard <= M.LastId; ++guard) {
      if (flag(q, fCopied)) return false;
      const TPlace* p = PlaceOf(q);
      if (!p) break;
      q = p->Parent;
    }
    return true;
  };
  std::unordered_map<int32_t, TUndoObjectOperation*> ops;
  auto store = [&](int32_t Parent, int32_t List, TBaseUndoObject* Copy, int32_t Id, int32_t NewIndex, int32_t OldIndex,
                   TActionType Action) {
    TUndoObjectOperation*& op = ops[Parent];
    if (!op) {
      Op->ObjectOperations.push_back(std::make_unique<TUndoObjectOperation>());
      op = Op->ObjectOperations.back().get();
      op->Manager = &M;
      op->ObjectId = Parent;
      ++Op->ChangedCount;
    }
    TUndoObjectStorageList* list = nullptr;
    for (auto& l : op->StorageLists)
      if (l->ListIndex == List) list = l.get();
    if (!list) {
      op->StorageLists.push_back(std::make_unique<TUndoObjectStorageList>());
      list = op->StorageLists.back().get();
      list->ListIndex = List;
    }
    list->Items.push_back(NewStorage(&M, Copy, Id, NewIndex, OldIndex, Action));
  };

  for (TBaseUndoObject* x : MovedIn) {
    const int32_t id = x->Id();
    auto s = stubCopies.find(id);
    const TPlace* p = s == stubCopies.end() ? PlaceOf(id) : nullptr;
    if (s == stubCopies.end() && !p) continue;  // not in the project at the prepare: an addition
    if (!untouched(untouched, x)) return false;
    if (s != stubCopies.end()) {
      s->second->Obj.reset(x->Clone());
      continue;
    }
    auto q = found.find(p->Parent);  // the old parent, still outside the compared part
    if (q == found.end() || !steady(p->Parent, q->second.InCopy)) return false;
    store(p->Parent, p->List, x->Clone(), id, -1, p->Index, atDelete);
  }
  for (int32_t id : Removed) {
    auto f = found.find(id);
    if (flag(id, fReadded) || f == found.end()) continue;  // moved within the compared part, or deleted
    if (!steady(f->second.Parent, f->second.InCopy)) return false;
    store(f->second.Parent, f->second.List, f->second.Obj->Clone(), id, f->second.Index, -1, atAdd);
  }
  for (auto& [id, storage] : RemovedStubs) {
    if (storage->Obj) continue;
    auto f = found.find(id);
    if (f == found.end() || !steady(f->second.Parent, f->second.InCopy) || !untouched(untouched, f->second.Obj)) return false;
    storage->Obj.reset(f->second.Obj->Clone());
    store(f->second.Parent, f->second.List, f->second.Obj->Clone(), id, f->second.Index, -1, atAdd);
  }
  return true;
}

TUndoManager::TUndoManager() = default;

TUndoManager::~TUndoManager() {
  TUndoManager* self = this;
  Curr_UndoMng.compare_exchange_strong(self, nullptr);
  Snapshot.reset();
  TestCopy.reset();
  History.clear();
  for (TUndoUserOperation* op : PendingOps) delete op;
  PendingOps.clear();
  PreparedObjects.Clear();
  ObjectIds.clear();
}

void TUndoManager::SetWorking(bool Value) {
  Working = Value;
  if (Value) Curr_UndoMng = this;
}

int32_t TUndoManager::MakeUndoObjectId(TBaseUndoObject* Obj) {
  if (Obj->FId == 0) {
    ++LastId;
    Obj->FId = LastId;
    ObjectIds.push_back(TUndoObjectId{LastId, Obj, Obj->ClassType()});
  }
  return Obj->FId;
}

TBaseUndoObject* TUndoManager::FindSourceObj(int32_t Id) const {
  if (Id < 1 || size_t(Id) > ObjectIds.size()) return nullptr;
  return ObjectIds[size_t(Id) - 1].Obj;
}

void TUndoManager::UpdateObjId(int32_t Id, TBaseUndoObject* Obj) {
  if (!Obj) return;
  if (Id >= 1 && size_t(Id) <= ObjectIds.size()) {
    ObjectIds[size_t(Id) - 1].Obj = Obj;
    ObjectIds[size_t(Id) - 1].ObjClass = Obj->ClassType();
  }
  for (int32_t k = 0, lists = Obj->ObjListCount(); k < lists; ++k) {
    TChildView v(Obj, k);
    for (int32_t i = 0, n = v.Count(); i < n; ++i)
      if (TBaseUndoObject* c = v.At(i)) UpdateObjId(c->Id(), c);
  }
}

TBaseUndoObject* TUndoManager::FindListObjIn(const TBaseUndoObject* Obj, int32_t ListIndex, int32_t ObjectId,
                                             int32_t HintIndex, int32_t* FoundIndex) {
  return TChildView(Obj, ListIndex).Find(ObjectId, HintIndex, FoundIndex);
}

int32_t TUndoManager::GetListObjIndex(const TBaseUndoObject* Obj, int32_t ListIndex, int32_t ObjectId,
                                      int32_t HintIndex) {
  int32_t i = -1;
  FindListObjIn(Obj, ListIndex, ObjectId, HintIndex, &i);
  return i;
}

void TUndoManager::AddSourceListObj(TBaseUndoObject* Obj, int32_t ListIndex, int32_t Index, TBaseUndoObject* Child) {
  Obj->AddListObject(ListIndex, Index, Child);
  UpdateObjId(Child->Id(), Child);
}

bool TUndoManager::PrepareUndo(TUndoProject* Project, const std::string& ACaption, bool APartPrepare, bool Visible,
                               int32_t ATag) {
  if (Prepared) {
    MsgOut("重复prepare");
    return false;
  }
  if (!Project) return false;
  const bool part = APartPrepare && Allow_Partprepare;
  if (Need_UndoTest) TestProjModified(Project, true);
  Invisible = !Visible;
  PartPrepare = part;
  if (PartPrepare) {
    // One walk attaches the tree, clears its marks, numbers it and notes where each record is.
    if (!partial_) partial_ = std::make_unique<TPartial>();
    partial_->Survey(*this, Project);
    for (TCustomObject* o : PreparedObjects)
      if (o) static_cast<TBaseUndoObject*>(o)->SetNeedPrepare(true);
  }
  if (!Need_UndoTest) MsgOut("PrepareUndo");
  uint32_t t0 = platform::TickCount();
  Preparing = true;
  Prepared = false;
  {
    WorkingScope w(this);
    Caption = ACaption;
    Tag = ATag;
    MakeUndoObjectId(Project);
    try {
      if (PartPrepare) {
        Snapshot = partial_->Take(Project);
      } else {
        // The copy attaches every record it reaches to the project's manager, as
        // UpdateManager would in a walk of its own.
        AttachScope attach(Project->UndoManager());
        Snapshot.reset(Project->Clone());
      }
    } catch (...) {
      Preparing = false;
      throw;
    }
    Prepared = true;
    Preparing = false;
  }
  if (!Need_UndoTest) MsgOut("PrepareUndo 耗时：" + std::to_string(platform::TickCount() - t0));
  return true;
}

void TUndoManager::EndPrepareUndo() {
  if (!Need_UndoTest) MsgOut("EndPrepareUndo");
  if (!Prepared) {
    MsgOut("未执行prepareundo");
    return;
  }
  // The live tree is attached to this manager again by the comparison itself: every object it
  // reaches, and every added subtree before it is copied (one walk instead of two).
  TBaseUndoObject* source = Snapshot ? FindSourceObj(Snapshot->Id()) : nullptr;
  {
    WorkingScope w(this);
    uint32_t t0 = platform::TickCount();
    auto op = std::make_unique<TUndoUserOperation>();
    op->Caption = Caption;
    op->Tag = Tag;
    op->Visible = !Invisible;
    scratch_.clear();
    if (PartPrepare) partial_->Reset(true);
    if (source) CheckObjectModify(Snapshot.get(), source, op.get());
    const bool exact = !PartPrepare || !source || partial_->Reconcile(*this, op.get(), source);
    if (!Need_UndoTest) MsgOut("endpreare 耗时：" + std::to_string(platform::TickCount() - t0));
    if (!exact) {
      // Undo could not give the tree before the command back, and the earlier commands would
      // replay on a tree they do not describe.
      MsgOut("partial prepare: the command changed records outside the prepared part in a way that cannot be "
             "undone; undo history cleared");
      History.clear();
      for (TUndoUserOperation* p : PendingOps) delete p;
      PendingOps.clear();
      UndoIndex = -1;
    } else if (op->ChangedCount > 0) {
      // A command is kept when some object carries a change of its own; properties that are
      // recorded with every command (the view state) do not make a command by themselves.
      if (op->Visible) {
        History.erase(History.begin() + std::min<size_t>(size_t(UndoIndex + 1), History.size()), History.end());
        while (!History.empty() && VisibleUndoCount() >= MaxUndoCount) History.erase(History.begin());
        for (TUndoUserOperation* p : PendingOps) History.emplace_back(p);
        PendingOps.clear();
        if (!Need_UndoTest) DisplayModify(op.get());
        History.push_back(std::move(op));
        UndoIndex = int32_t(History.size()) - 1;
      } else {
        if (!Need_UndoTest) DisplayModify(op.get());
        PendingOps.push_back(op.release());
      }
    }
    if (Need_UndoTest && source) TestCopy.reset(source->Clone());
  }
  Snapshot.reset();
  if (partial_) partial_->Reset();
  Caption.clear();
  Tag = 0;
  Prepared = false;
  PartPrepare = false;
  PreparedObjects.Clear();
}

void TUndoManager::ClearPrepare() {
  Snapshot.reset();
  if (partial_) partial_->Reset();
  Caption.clear();
  Tag = 0;
  Prepared = false;
  Preparing = false;
  PartPrepare = false;
  PreparedObjects.Clear();
}

namespace {
// The value of a data member in two records of one class, compared as its accessor's
// SameValue compares it.
template <class T> bool SameAt(ptrdiff_t Offset, const char* A, const char* B) {
  return *reinterpret_cast<const T*>(A + Offset) == *reinterpret_cast<const T*>(B + Offset);
}

template <class T> bool SameAtAll(const std::vector<ptrdiff_t>& Offsets, const char* A, const char* B) {
  for (ptrdiff_t o : Offsets)
    if (!SameAt<T>(o, A, B)) return false;
  return true;
}

bool SameField(const TFieldRef& F, const char* A, const char* B) {
  using K = TFieldRef::TKind;
  switch (F.Kind) {
    case K::Int32: return SameAt<int32_t>(F.Offset, A, B);
    case K::Int64: return SameAt<int64_t>(F.Offset, A, B);
    case K::Double: return SameAt<double>(F.Offset, A, B);
    case K::Single: return SameAt<float>(F.Offset, A, B);
    case K::Boolean: return SameAt<bool>(F.Offset, A, B);
    case K::Text: return SameAt<std::string>(F.Offset, A, B);
    case K::None: break;
  }
  return false;
}

// Whether every data member the plan places has the same value in both records.
bool SameFields(const TUndoPropList::TComparePlan& P, const char* A, const char* B) {
  return SameAtAll<double>(P.Double, A, B) && SameAtAll<int32_t>(P.Int32, A, B) && SameAtAll<bool>(P.Boolean, A, B) &&
         SameAtAll<std::string>(P.Text, A, B) && SameAtAll<int64_t>(P.Int64, A, B) && SameAtAll<float>(P.Single, A, B);
}
}  // namespace

void TUndoManager::CompareProps(const TBaseUndoObject* Old, TBaseUndoObject* Cur, TUndoObjectOperation*& ObjOp,
                                bool& Changed) {
  const TUndoPropList* cl = Cur->PropList();
  // Records of one class are compared typed first: the same answer as comparing their
  // variants, without building them for the unchanged majority.
  const TUndoPropList::TComparePlan* plan = Old->PropList() == cl ? &cl->ComparePlan(*Cur) : nullptr;
  const char* const cur = reinterpret_cast<const char*>(static_cast<const TCustomObject*>(Cur));
  const char* const old = reinterpret_cast<const char*>(static_cast<const TCustomObject*>(Old));
  const bool askAnyway = Cur->SavesPropsAnyway();
  auto compare = [&](int32_t i) {
    const bool anyway = askAnyway && Cur->IsPropSaveAnyway(i);
    if (!anyway && plan) {
      const TUndoPropList::TCompareStep& st = plan->Steps[size_t(i)];
      if (st.Field.Kind != TFieldRef::TKind::None) {
        if (SameField(st.Field, cur, old)) return;
      } else if (st.Typed) {
        if (st.Typed->SameValue(Cur, Old)) return;
      } else if (st.Slot) {
        const double* c = st.Slot->FloatSlot(Cur, st.SlotIndex);
        const double* o = st.Slot->FloatSlot(const_cast<TBaseUndoObject*>(Old), st.SlotIndex);
        if (c && o && *c == *o) return;
      }
    }
    TUndoPropStorage s(i);
    Cur->GetPropertyValue(s);
    s.UseOld = true;
    Old->GetPropertyValue(s);
    s.UseOld = false;
    const bool modified = s.CheckModify();
    if (!anyway && !modified) return;
    if (!ObjOp) {
      ObjOp = new TUndoObjectOperation;
      ObjOp->Manager = this;
      ObjOp->ObjectId = Cur->Id();
    }
    ObjOp->PropStorages.push_back(std::move(s));
    if (modified && !anyway) Changed = true;
  };
  // Most records are unchanged: their data members are checked kind by kind first, and only
  // the other properties one by one. A record with a changed member is compared in property
  // order, so that what is recorded is the same either way.
  if (plan && !askAnyway && SameFields(*plan, cur, old)) {
    for (int32_t i : plan->Rest) compare(i);
    return;
  }
  for (int32_t i = 0, n = cl->Count(); i < n; ++i) compare(i);
}

TUndoObjectOperation* TUndoManager::CheckObjectModify(const TBaseUndoObject* Old, TBaseUndoObject* Cur,
                                                      TUndoUserOperation* UserOp) {
  if (PartPrepare && !Cur->GetNeedPrepare()) return nullptr;
  TPartial* border = PartPrepare ? partial_.get() : nullptr;  // notes what crosses the compared part
  if (Cur->FManager != this) Cur->FManager = this;
  TUndoObjectOperation* raw = nullptr;
  bool changed = false;
  CompareProps(Old, Cur, raw, changed);
  std::unique_ptr<TUndoObjectOperation> op(raw);
  auto opOf = [&]() -> TUndoObjectOperation* {
    if (!op) {
      op = std::make_unique<TUndoObjectOperation>();
      op->Manager = this;
      op->ObjectId = Cur->Id();
    }
    return op.get();
  };

  for (int32_t k = 0, lists = Cur->ObjListCount(); k < lists; ++k) {
    TUndoObjectStorageList list;  // on the heap only when something changed
    list.ListIndex = k;
    auto store = [&](TBaseUndoObject* copy, int32_t id, int32_t newIndex, int32_t oldIndex, TActionType action) {
      list.Items.push_back(NewStorage(this, copy, id, newIndex, oldIndex, action));
    };

    // Matched: the live children that the snapshot's list still finds, in snapshot order.
    const TChildView oldList(Old, k), curList(Cur, k);
    const size_t matchedBegin = scratch_.size();
    for (int32_t j = 0, n = oldList.Count(); j < n; ++j) {
      const TBaseUndoObject* oldChild = oldList.At(j);
      if (!oldChild) continue;
      TBaseUndoObject* curChild = curList.Find(oldChild->Id(), j, nullptr);
      const bool stub = border && border->IsStub(oldChild);
      if (curChild) {
        scratch_.push_back({curChild, j});
        if (!stub) CheckObjectModify(oldChild, curChild, UserOp);
      } else if (stub) {
        // The snapshot has no copy: it is made from the record where it is now, if anywhere.
        store(nullptr, oldChild->Id(), -1, j, atDelete);
        border->RemovedStubs.emplace_back(oldChild->Id(), list.Items.back().get());
      } else {
        store(oldChild->Clone(), oldChild->Id(), -1, j, atDelete);
        if (border) border->Removed.push_back(oldChild->Id());
      }
    }
    const size_t matchedEnd = scratch_.size();

    // Present: the live children that were there before, in live order. A child that has an
    // identifier but was not in this list before came from elsewhere in the tree and is
    // recorded as added here (its old place records the deletion).
    std::unordered_set<const TBaseUndoObject*> matchedSet;
    bool inStep = true;
    size_t p = 0;
    for (int32_t j = 0, n = curList.Count(); j < n; ++j) {
      TBaseUndoObject* curChild = curList.At(j);
      if (!curChild) continue;
      if (curChild->Id() == 0) {
        curChild->SetManager(this);
        TBaseUndoObject* copy = curChild->Clone();
        store(copy, curChild->Id(), j, -1, atAdd);
        continue;
      }
      if (inStep && matchedBegin + p < matchedEnd && scratch_[matchedBegin + p].Obj == curChild) {
        scratch_.push_back({curChild, j});
        ++p;
        continue;
      }
      if (inStep) {
        inStep = false;
        for (size_t q = matchedBegin; q < matchedEnd; ++q) matchedSet.insert(scratch_[q].Obj);
      }
      if (matchedSet.count(curChild)) {
        scratch_.push_back({curChild, j});
      } else {
        // Moved here from elsewhere; from outside the compared part, its removal there is
        // recorded once the comparison is done (TPartial::Reconcile).
        if (border) {
          border->Readded.push_back(curChild->Id());
          if (border->PlaceOf(curChild->Id())) border->MovedIn.push_back(curChild);
        }
        curChild->SetManager(this);
        store(curChild->Clone(), curChild->Id(), j, -1, atAdd);
      }
    }
    const size_t presentCount = scratch_.size() - matchedEnd;
    const size_t matchedCount = matchedEnd - matchedBegin;
    if (presentCount != matchedCount) {
      scratch_.resize(matchedBegin);
      RaiseUndoError("CheckObjectMove list error");
    }
    if (!inStep) CheckObjectMove(Cur, Old, list, matchedEnd, matchedBegin, matchedCount);
    scratch_.resize(matchedBegin);
    if (!list.Items.empty()) {
      opOf()->StorageLists.push_back(std::make_unique<TUndoObjectStorageList>(std::move(list)));
      changed = true;
    }
  }

  if (!op) return nullptr;
  TUndoObjectOperation* r = op.get();
  UserOp->ObjectOperations.push_back(std::move(op));
  if (changed) ++UserOp->ChangedCount;
  return r;
}

void TUndoManager::CheckObjectMove(const TBaseUndoObject* Cur, const TBaseUndoObject* Old, TUndoObjectStorageList& List,
                                   size_t PresentBegin, size_t MatchedBegin, size_t Count) {
  // Only the children outside one longest run that kept its order have moved: those in the
  // run keep their relative order when the others are taken out, so replay puts back exactly
  // the recorded order (see ReplayList).
  std::unordered_map<const TBaseUndoObject*, int32_t> oldPos;
  oldPos.reserve(Count * 2);
  for (size_t q = 0; q < Count; ++q) oldPos.emplace(scratch_[MatchedBegin + q].Obj, int32_t(q));
  std::vector<int32_t> seq(Count);
  for (size_t q = 0; q < Count; ++q) {
    auto it = oldPos.find(scratch_[PresentBegin + q].Obj);
    if (it == oldPos.end()) RaiseUndoError("CheckObjectMove list error");
    seq[q] = it->second;
  }
  // Longest increasing subsequence of old positions in live order (patience method).
  std::vector<int32_t> tails, tailAt, prev(Count, -1);
  for (int32_t q = 0; q < int32_t(Count); ++q) {
    auto it = std::lower_bound(tails.begin(), tails.end(), seq[size_t(q)]);
    size_t pos = size_t(it - tails.begin());
    if (it == tails.end()) {
      tails.push_back(seq[size_t(q)]);
      tailAt.push_back(q);
    } else {
      *it = seq[size_t(q)];
      tailAt[pos] = q;
    }
    prev[size_t(q)] = pos > 0 ? tailAt[pos - 1] : -1;
  }
  std::vector<char> keep(Count, 0);
  for (int32_t q = tailAt.empty() ? -1 : tailAt.back(); q >= 0; q = prev[size_t(q)]) keep[size_t(q)] = 1;
  const int32_t k = List.ListIndex;
  (void)Cur;
  (void)Old;
  (void)k;
  for (size_t q = 0; q < Count; ++q) {
    if (keep[q]) continue;
    const TScratch& live = scratch_[PresentBegin + q];
    const TScratch& before = scratch_[MatchedBegin + size_t(seq[q])];
    List.Items.push_back(NewStorage(this, nullptr, live.Obj->Id(), live.Index, before.Index, atMove));
  }
}

void TUndoManager::UndoTempList() {
  while (!PendingOps.empty()) {
    std::unique_ptr<TUndoUserOperation> op(PendingOps.back());
    PendingOps.pop_back();
    op->Undo();
  }
}

void TUndoManager::RefreshTestCopy() {
  if (!Need_UndoTest || !TestCopy) return;
  if (TBaseUndoObject* src = FindSourceObj(TestCopy->Id())) TestCopy.reset(src->Clone());
}

void TUndoManager::GotoIndex(int32_t Target) {
  WorkingScope w(this);
  UndoTempList();
  Target = std::clamp(Target, -1, int32_t(History.size()) - 1);
  if (Target > UndoIndex) {
    for (int32_t i = UndoIndex + 1; i <= Target; ++i) {
      History[size_t(i)]->Redo();
      UndoIndex = i;
    }
  } else if (Target < UndoIndex) {
    for (int32_t i = UndoIndex; i > Target; --i) {
      History[size_t(i)]->Undo();
      UndoIndex = i - 1;
    }
  }
  UndoIndex = Target;
  RefreshTestCopy();
}

void TUndoManager::Undo() {
  WorkingScope w(this);
  UndoTempList();
  for (int32_t i = std::min(UndoIndex, int32_t(History.size()) - 1); i >= 0; --i)
    if (History[size_t(i)]->Visible) {
      GotoIndex(i - 1);
      SetWorking(true);
      break;
    }
  RefreshTestCopy();
}

void TUndoManager::Redo() {
  WorkingScope w(this);
  UndoTempList();
  for (int32_t i = UndoIndex + 1; i < int32_t(History.size()); ++i)
    if (History[size_t(i)]->Visible) {
      GotoIndex(i);
      SetWorking(true);
      break;
    }
  RefreshTestCopy();
}

bool TUndoManager::CanUndo() const {
  for (int32_t i = std::min(UndoIndex, int32_t(History.size()) - 1); i >= 0; --i)
    if (History[size_t(i)]->Visible) return true;
  return false;
}

bool TUndoManager::CanRedo() const {
  for (int32_t i = UndoIndex + 1; i < int32_t(History.size()); ++i)
    if (History[size_t(i)]->Visible) return true;
  return false;
}

int32_t TUndoManager::VisibleUndoCount() const {
  int32_t n = 0;
  for (auto& op : History) n += op->Visible ? 1 : 0;
  return n;
}

void TUndoManager::Clear() {
  History.clear();
  UndoIndex = -1;
}

void TUndoManager::TestProjModified(TUndoProject* Project, bool FreeCopy) {
  if (!TestCopy || !Project) return;
  WorkingScope w(this);
  PartPrepare = false;
  TUndoUserOperation op;
  scratch_.clear();
  CheckObjectModify(TestCopy.get(), Project, &op);
  if (op.ChangedCount == 0) op.ObjectOperations.clear();
  if (!op.ObjectOperations.empty()) {
    MsgOut("Checked Project Modified:");
    DisplayModify(&op);
    ShowMessage("工程在上一步操作中未进行prepareundo...endprepareundo操作！");
  }
  if (FreeCopy) TestCopy.reset();
}

// ---------------------------------------------------------------------------------------------
// Diagnostics

namespace {

std::string Printf(const char* fmt, int a, const std::string& s) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, a);
  return buf + s;
}

const char* ActionWord(TActionType a) {
  switch (a) {
    case atAdd: return "添加";
    case atDelete: return "删除";
    case atMove: return "移动";
    default: return "啥？";
  }
}

std::string ClassNameOrNone(const TBaseUndoObject* o) { return o ? o->ClassName() : std::string("nil"); }

}  // namespace

void TUndoManager::DisplayModify(const TUndoUserOperation* UserOp) const {
  for (auto& op : UserOp->ObjectOperations) {
    const TBaseUndoObject* src = FindSourceObj(op->ObjectId);
    MsgOut(Printf("SourceId: %d  ", op->ObjectId, ClassNameOrNone(src)));
    MsgOut("  PropsCount: " + std::to_string(op->PropStorages.size()));
    for (auto& s : op->PropStorages) {
      std::string name = "?";
      if (src && s.PropIndex >= 0 && s.PropIndex < src->PropList()->Count()) name = (*src->PropList())[s.PropIndex]->Name;
      MsgOut("  Prop: " + name);
    }
    MsgOut("  ListCount: " + std::to_string(op->StorageLists.size()));
    for (auto& l : op->StorageLists) {
      MsgOut("    " + std::to_string(l->ListIndex) + ": " + std::to_string(l->Count()));
      for (auto& st : l->Items) {
        const char* w = st->ActionType == atAdd ? "      atAdd " : st->ActionType == atDelete ? "      atDelete " : "      atMove ";
        MsgOut(w + ClassNameOrNone(st->Obj ? st->Obj.get() : FindSourceObj(st->ObjectId)));
      }
    }
  }
}

void TUndoManager::DisplayTest() const {
  for (size_t i = 0; i < History.size(); ++i)
    MsgOut(Printf("UndoIndex %d: ", int(i), History[i]->Visible ? "visible" : "invisible"));
}

void TUndoObjectOperation::DisplayTest() const {
  const TBaseUndoObject* src = Manager ? Manager->FindSourceObj(ObjectId) : nullptr;
  MsgOut("数据源" + ClassNameOrNone(src) + ",id:" + std::to_string(ObjectId) + " ");
  for (auto& l : StorageLists) {
    MsgOut("  列表index:" + std::to_string(l->ListIndex));
    for (auto& st : l->Items) st->DisplayTest();
  }
}

void TUndoObjectStorage::DisplayTest() const {
  const TBaseUndoObject* o = Obj ? Obj.get() : (Manager ? Manager->FindSourceObj(ObjectId) : nullptr);
  MsgOut(std::string("    ") + ActionWord(ActionType) + " 对象" + ClassNameOrNone(o) + " id=" + std::to_string(ObjectId) +
         " OldIndex:" + std::to_string(OldIndex) + " NewIndex" + std::to_string(NewIndex));
}

}  // namespace sharert
