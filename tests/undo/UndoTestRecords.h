// The tests' own record hierarchy: a root scope with two child lists (children and loose
// leaves), children that own leaves, and leaves with unpublished properties.
#pragma once
#include <memory>
#include <string>

#include "Share/undo/UndoClasses.h"

namespace sharert::undotest {

// Published Code and Price; unpublished Price1..Price3 (an array) and Calc (not storable).
class TTestLeaf : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TTestLeaf, TBaseUndoObject)
public:
  std::string Code;
  double Price = 0;
  // These hold the unpublished Price1..Price3, and Calc holds the property of the same name; the
  // property system reaches them only through Extra.
  double Prices[3] = {0, 0, 0};
  double Calc = 0;

  static void DeclareProperties(TPropDeclarer<TTestLeaf>& d) {
    d.Prop("Code", &TTestLeaf::Code);
    d.Prop("Price", &TTestLeaf::Price);
  }
  // The entries are appended after the base list, so Price1..Price3 take the indices
  // PublishedCount..PublishedCount+2 and Calc takes PublishedCount+3, which is the layout Extra
  // relies on. Calc is marked not storable.
  static void InitClassProp(TCustomObjectClass Class, TUndoPropList& List) {
    TBaseUndoObject::InitClassProp(Class, List);
    List.Add("Price1", udtFloat);
    List.Add("Price2", udtFloat);
    List.Add("Price3", udtFloat);
    List.Add("Calc", udtFloat)->Storable = false;
  }
  // An index that Extra maps to a field is answered from that field; any other index falls through
  // to the base class.
  bool GetPropertyValue(TUndoPropStorage& S) const override {
    if (double* f = Extra(S.PropIndex)) {
      S.Current() = *f;
      return true;
    }
    return TBaseUndoObject::GetPropertyValue(S);
  }
  bool SetPropertyValue(TUndoPropStorage& S) override {
    if (double* f = Extra(S.PropIndex)) {
      *f = S.Current().AsFloat();
      return true;
    }
    return TBaseUndoObject::SetPropertyValue(S);
  }
  TBaseUndoObject* DoClone() const override { return new TTestLeaf(*this); }

private:
  // This maps a property index to its backing field. With PublishedCount 2, index 4 gives k = 2
  // and so Prices[2], while index 5 gives k = 3 and so Calc. Published or out-of-range indices
  // give nullptr. The const_cast lets the const getter share this helper.
  double* Extra(int32_t Index) const {
    int32_t k = Index - PropList()->PublishedCount;
    auto* self = const_cast<TTestLeaf*>(this);
    if (k >= 0 && k < 3) return &self->Prices[k];
    if (k == 3) return &self->Calc;
    return nullptr;
  }
};

// Name goes through a setter that counts its calls (to tell copies through setters apart).
class TTestChild : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TTestChild, TBaseUndoObject)
public:
  std::string Name;
  double Qty = 0;
  int32_t Count = 0;
  bool Flag = false;
  int64_t Big = 0;
  // The copy constructor does not copy this field, so a copy starts at 0, and only calls made
  // through SetName raise it.
  int SetNameCalls = 0;
  std::unique_ptr<TBaseUndoObjectList> Leaves = std::make_unique<TBaseUndoObjectList>();

  TTestChild() = default;
  // The fields are copied directly rather than through SetName. Leaves already holds a new empty
  // list from its member initializer, and CloneListInto then fills it from the source.
  TTestChild(const TTestChild& o)
      : TBaseUndoObject(o), Name(o.Name), Qty(o.Qty), Count(o.Count), Flag(o.Flag), Big(o.Big) {
    CloneListInto(*o.Leaves, *Leaves);
  }
  void SetName(const std::string& v) {
    ++SetNameCalls;
    Name = v;
  }
  static void DeclareProperties(TPropDeclarer<TTestChild>& d) {
    // Because the setter is registered here, a write to Name through the property system goes
    // through SetName and is counted.
    d.Prop("Name", &TTestChild::Name, &TTestChild::SetName);
    d.Prop("Qty", &TTestChild::Qty);
    d.Prop("Count", &TTestChild::Count);
    d.Prop("Flag", &TTestChild::Flag);
    d.Prop("Big", &TTestChild::Big);
    d.Prop("Leaves", &TTestChild::Leaves);
  }
// This lists the child lists in index order, so LeafList is list 0. The two strings are the
// macro's error texts for a bad list index and an unknown list.
#define TEST_CHILDREN_TTESTCHILD(L) L(LeafList)
  SHARERT_CHILD_LISTS(TTestChild, TEST_CHILDREN_TTESTCHILD, "Error ListIndex", "TTestChild no such list")
  TBaseUndoObjectList* LeafList() const { return Leaves.get(); }
  TBaseUndoObject* DoClone() const override { return new TTestChild(*this); }
  // The static_cast is unchecked and assumes every entry in Leaves is a TTestLeaf.
  TTestLeaf* Leaf(int32_t i) const { return static_cast<TTestLeaf*>(Leaves->GetItem(i)); }
};

class TTestRoot : public TUndoProject {
  SHARERT_UNDO_CLASS(TTestRoot, TUndoProject)
public:
  std::string Title;
  int32_t Version = 0;
  std::unique_ptr<TBaseUndoObjectList> Items = std::make_unique<TBaseUndoObjectList>();
  std::unique_ptr<TBaseUndoObjectList> Others = std::make_unique<TBaseUndoObjectList>();

  TTestRoot() = default;
  TTestRoot(const TTestRoot& o) : TUndoProject(o), Title(o.Title), Version(o.Version) {
    CloneListInto(*o.Items, *Items);
    CloneListInto(*o.Others, *Others);
  }
  static void DeclareProperties(TPropDeclarer<TTestRoot>& d) {
    d.Prop("Title", &TTestRoot::Title);
    d.Prop("Version", &TTestRoot::Version);
    d.Prop("Items", &TTestRoot::Items);
    d.Prop("Others", &TTestRoot::Others);
  }
// Here ItemList is list 0 and OtherList is list 1.
#define TEST_CHILDREN_TTESTROOT(L) L(ItemList) L(OtherList)
  SHARERT_CHILD_LISTS(TTestRoot, TEST_CHILDREN_TTESTROOT, "Error ListIndex", "TTestRoot no such list")
  TBaseUndoObjectList* ItemList() const { return Items.get(); }
  TBaseUndoObjectList* OtherList() const { return Others.get(); }
  TBaseUndoObject* DoClone() const override { return new TTestRoot(*this); }
  TTestChild* Child(int32_t i) const { return static_cast<TTestChild*>(Items->GetItem(i)); }
  TTestLeaf* Other(int32_t i) const { return static_cast<TTestLeaf*>(Others->GetItem(i)); }
  TUndoManager* M() const { return UndoManager(); }
};

// Values equal, and the same children in the same order, all the way down.
inline bool TreeSame(const TBaseUndoObject* a, const TBaseUndoObject* b, std::string* where = nullptr) {
  // The two records' own values are compared first, and on a mismatch where names the record from
  // a.
  if (!a->SameTo(b, false)) {
    if (where) *where = a->ClassName() + " id " + std::to_string(a->Id()) + " differs";
    return false;
  }
  // A different number of lists returns false without setting where.
  if (a->ObjListCount() != b->ObjListCount()) return false;
  for (int32_t k = 0; k < a->ObjListCount(); ++k) {
    if (a->ObjectCount(k) != b->ObjectCount(k)) {
      if (where)
        *where = a->ClassName() + " list " + std::to_string(k) + ": " + std::to_string(a->ObjectCount(k)) + " vs " +
                 std::to_string(b->ObjectCount(k));
      return false;
    }
    // The search goes depth-first, so where reports the first differing record or list found in
    // that order.
    for (int32_t i = 0; i < a->ObjectCount(k); ++i)
      if (!TreeSame(a->GetObject(k, i), b->GetObject(k, i), where)) return false;
  }
  return true;
}

}  // namespace sharert::undotest
