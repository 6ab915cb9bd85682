// A small undo scope of the tests' own: budget items (child list 0) and the resource summary
// (child list 1), with helpers that build items and check the item list's indexes.
#pragma once
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Share/project/uDBObjects.h"
#include "tests/undo/UndoTestRecords.h"

namespace sharert::itemstest {

class TItemsProject : public TUndoProject {
  SHARERT_UNDO_CLASS(TItemsProject, TUndoProject)
public:
  // The project owns both lists, and `Items()` and `Resources()` hand out plain pointers to them.
  std::unique_ptr<TXMJJList> XMJJList = std::make_unique<TXMJJList>();
  std::unique_ptr<TGLJHZList> GLJHZList = std::make_unique<TGLJHZList>();

  ~TItemsProject() override {
    // Items first: their composition rows point at the summary list.
    XMJJList.reset();
    GLJHZList.reset();
  }
// The order of the names gives the child list numbers: Items is 0 and Resources is 1.
#define TEST_CHILDREN_TITEMSPROJECT(L) L(Items) L(Resources)
  SHARERT_CHILD_LISTS(TItemsProject, TEST_CHILDREN_TITEMSPROJECT, "Error ListIndex", "TItemsProject no such list")
  TXMJJList* Items() const { return XMJJList.get(); }
  TGLJHZList* Resources() const { return GLJHZList.get(); }
  // The summary list is cloned first, with its mix ratios relinked, because the cloned items must
  // be pointed at the new summary list and not at this project's.
  TBaseUndoObject* DoClone() const override {
    auto* c = new TItemsProject;
    CloneListInto(*GLJHZList, *c->GLJHZList);
    c->GLJHZList->RelinkMixRatios();
    c->XMJJList->CloneItemsFrom(*XMJJList);
    c->XMJJList->SetGLJHZList(c->GLJHZList.get());
    return c;
  }
  TUndoManager* M() const { return UndoManager(); }

  // Without a code, the item is named "Z" plus its id, so id 7 becomes "Z7".
  TXMJJ* AddItem(int32_t Id, int32_t Pid, int32_t Seq, int32_t Zmlx = 10, const std::string& Code = std::string()) {
    auto* x = new TXMJJ;
    x->SetID(Id);
    x->SetPID(Pid);
    x->Sequence = Seq;
    x->ZMLX = Zmlx;
    x->ZMBH = Code.empty() ? "Z" + std::to_string(Id) : Code;
    XMJJList->Add(x);
    return x;
  }
  TGLJGC* AddComposition(TXMJJ* Item, const std::string& Code, int32_t Gyf, double Qty) {
    // Each row is bound to the summary list, and takes its id and sequence from the item's own
    // composition list.
    auto* g = new TGLJGC(GLJHZList.get());
    g->ID = Item->GLJGCList()->NewID();
    g->GLJBH = Code;
    g->GYF = Gyf;
    g->GCL = Qty;
    g->XMJJ_ID = Item->ID();
    g->Sequence = Item->GLJGCList()->GetMaxSequence();
    Item->GLJGCList()->Add(g);
    return g;
  }
  TGLJHZ* AddResource(const std::string& Code, int32_t Gyf, const std::string& Name, double Price) {
    auto* r = new TGLJHZ;
    r->GLJBH = Code;
    r->GYF = Gyf;
    r->GLJMC = Name;
    r->XXDJ = Price;
    GLJHZList->Add(r);
    return r;
  }
};

using undotest::TreeSame;

// The ID and PID indexes hold exactly the list's items under their current keys, sorted.
inline void ExpectIndexesConsistent(const TXMJJList& L) {
  // `ASSERT` stops the check early when the sizes differ, since the entry-by-entry checks below
  // would then be meaningless.
  ASSERT_EQ(L.IDIndex().size(), size_t(L.Count()));
  ASSERT_EQ(L.PIDIndex().size(), size_t(L.Count()));
  for (const auto* index : {&L.IDIndex(), &L.PIDIndex()})
    for (size_t i = 1; i < index->size(); ++i) EXPECT_LE((*index)[i - 1].Key, (*index)[i].Key);
  for (const auto& e : L.IDIndex()) {
    EXPECT_EQ(e.Key, e.Item->ID());
    EXPECT_GE(L.IndexOf(e.Item), 0);
  }
  for (const auto& e : L.PIDIndex()) {
    EXPECT_EQ(e.Key, e.Item->PID());
    EXPECT_GE(L.IndexOf(e.Item), 0);
  }
  // Looking each item up by its ID must find an item with that same ID.
  for (TCustomObject* o : L) {
    TXMJJ* found = L.Get_XMJJ(static_cast<TXMJJ*>(o)->ID());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ID(), static_cast<TXMJJ*>(o)->ID());
  }
}

}  // namespace sharert::itemstest
