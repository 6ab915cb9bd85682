/*
 * Tests TUIState, an undo object with 56 integer, text and boolean properties. None of them is
 * storable, yet each is saved anyway, and nothing is written to or read from matrices. Inside an
 * undo scope, the whole state is recorded with every command, so undo and redo restore the values
 * it had when the edit was made.
 */
#include "Share/project/uUIStateObjects.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sharert {
namespace {

// Name, kind (i integer, s text, b boolean) and initial value of every property, in order.
const char* const kExpected =
    "XMJJFocusRow i -1|XMJJFocusCol i -1|XMJJSelectRows s|XMJJExpandRows s|XMJJTopIndex i -1|"
    "QTXMCataLogIndex i 0|FeeTreeSelecteIndex i -1|FeeFocusRow i -1|FeeFocusCol i -1|FeeSelectRows s|"
    "FeeExpandRows s|FeeTopIndex i -1|PrjInfoTreeIndex i 0|PrjInfoFocusRow i -1|PrjInfoFocusCol i -1|"
    "PrjInfoSelectRows s|PrjInfoExpandRows s|PrjInfoTopIndex i -1|PageTabIndex i 0|DetailPageIndex i 0|"
    "DetailNeedSave b 0|DetailFocusRow i -1|DetailFocusCol i -1|DetailSelectRows s|DetailExpandRows s|"
    "DetailTopIndex i -1|GLJHZTabIndex i 0|GLJHZTreeSelectLX i 0|GLJHZTreeSelectPLX i 0|GLJHZFocusRow i -1|"
    "GLJHZFocusCol i -1|GLJHZSelectRows s|GLJHZExpandRows s|GLJHZTopIndex i -1|Zb_FocusRow i -1|"
    "Zb_FocusCol i -1|Zb_SelectRows s|Zb_ExpandRows s|Zb_TopIndex i -1|ZBID i 0|TariffParamFocusRow i -1|"
    "TariffParamFocusCol i -1|TariffParamSelectRows s|TariffParamExpandRows s|TariffParamTopIndex i -1|"
    "TariffFocusRow i -1|TariffFocusCol i -1|TariffSelectRows s|TariffExpandRows s|TariffTopIndex i -1|"
    "TariffDJFXFocusRow i -1|TariffDJFXFocusCol i -1|TariffDJFXSelectRows s|TariffDJFXExpandRows s|"
    "TariffDJFXTopIndex i -1|TariffFocusDXTL i 0";

TEST(uUIStateObjects, PropertiesAndInitialValues) {
  TUIState s;
  const TUndoPropList* l = s.PropList();
  std::stringstream in(kExpected);
  std::string row;
  int32_t i = 0;
  // Each '|' entry is split on blanks into name, kind letter and initial value. Text entries have
  // no third token, so their initial value stays empty. For example, "XMJJFocusRow i -1" must be
  // an integer property starting at -1.
  while (std::getline(in, row, '|')) {
    std::stringstream f(row);
    std::string name, kind, initial;
    f >> name >> kind >> initial;
    ASSERT_LT(i, l->Count());
    EXPECT_EQ((*l)[i]->Name, name);
    EXPECT_FALSE((*l)[i]->Storable) << name;
    // Save-anyway holds for every index even though Storable is false on each.
    EXPECT_TRUE(s.IsPropSaveAnyway(i));
    switch (kind[0]) {
      case 'i':
        EXPECT_EQ(s.PropTypeKind(i), ptkInteger) << name;
        EXPECT_EQ(s.Get_OrdProp(i), std::stoi(initial)) << name;
        break;
      case 'b':
        EXPECT_EQ(s.PropTypeKind(i), ptkBoolean) << name;
        EXPECT_EQ(s.Get_OrdProp(i), 0) << name;
        break;
      default:
        EXPECT_EQ(s.PropTypeKind(i), ptkString) << name;
        EXPECT_EQ(s.Get_StrProp(i), "") << name;
    }
    ++i;
  }
  EXPECT_EQ(i, 56);
  EXPECT_EQ(l->Count(), 56);
  // SetNeedPrepare(false) has no effect: GetNeedPrepare still returns true.
  s.SetNeedPrepare(false);
  EXPECT_TRUE(s.GetNeedPrepare());
}

TEST(uUIStateObjects, NothingTravelsThroughTables) {
  TUIState s;
  s.XMJJFocusRow = 12;
  s.DetailNeedSave = true;
  s.FeeSelectRows = "1,2";
  TMatrix m;
  // WriteMatrixColumns adds no columns. After a foreign column and a row are added, writing and
  // loading carry none of the changed values, so the loaded object equals a fresh one. Clone, by
  // contrast, copies them.
  s.WriteMatrixColumns(&m);
  EXPECT_EQ(m.GetColumnCount(), 0);
  m.AddColumn(TMColumnClass::Integer, "Other");
  m.Append();
  s.WriteToMatrix(&m);
  TUIState loaded;
  m.First();
  loaded.LoadFromMatrix(&m);
  TUIState fresh;
  EXPECT_TRUE(loaded.SameTo(&fresh, false));

  std::unique_ptr<TBaseUndoObject> c(s.Clone());
  EXPECT_TRUE(c->SameTo(&s, false));
}

// A scope holding a view state (list 0) and one record with a value.
class TViewRec : public TBaseUndoObject {
  // One undoable integer property, V, so that a command has something besides the view state to
  // record.
  SHARERT_UNDO_CLASS(TViewRec, TBaseUndoObject)
public:
  int32_t V = 0;
  static void DeclareProperties(TPropDeclarer<TViewRec>& d) { d.Prop("V", &TViewRec::V); }
  TBaseUndoObject* DoClone() const override { return new TViewRec(*this); }
};

// List 0 holds the single TUIState and list 1 the single record. The copy constructor fills its
// own new lists from the source's lists.
class TViewScope : public TUndoProject {
  SHARERT_UNDO_CLASS(TViewScope, TUndoProject)
public:
  std::unique_ptr<TBaseUndoObjectList> State = std::make_unique<TBaseUndoObjectList>();
  std::unique_ptr<TBaseUndoObjectList> Recs = std::make_unique<TBaseUndoObjectList>();
  TViewScope() {
    State->Add(new TUIState);
    Recs->Add(new TViewRec);
  }
  TViewScope(const TViewScope& o) : TUndoProject(o) {
    CloneListInto(*o.State, *State);
    CloneListInto(*o.Recs, *Recs);
  }
// The order here gives StateList index 0 and RecList index 1.
#define TEST_CHILDREN_TVIEWSCOPE(L) L(StateList) L(RecList)
  SHARERT_CHILD_LISTS(TViewScope, TEST_CHILDREN_TVIEWSCOPE, "Error ListIndex", "TViewScope no such list")
  TBaseUndoObjectList* StateList() const { return State.get(); }
  TBaseUndoObjectList* RecList() const { return Recs.get(); }
  TBaseUndoObject* DoClone() const override { return new TViewScope(*this); }
  TUIState* UI() const { return static_cast<TUIState*>(State->GetItem(0)); }
  TViewRec* Rec() const { return static_cast<TViewRec*>(Recs->GetItem(0)); }
};

TEST(uUIStateObjects, UndoRestoresTheViewOfTheEdit) {
  TViewScope p;
  TUndoManager* m = p.UndoManager();
  // Moving the focus alone is not a command.
  m->PrepareUndo(&p, "focus");
  p.UI()->XMJJFocusRow = 3;
  m->EndPrepareUndo();
  // Only the view state changed, so no history entry is made.
  EXPECT_TRUE(m->History.empty());

  p.UI()->XMJJFocusRow = 5;
  // The record is registered as prepared before the partial PrepareUndo, so it is watched
  // alongside the view state.
  m->PreparedObjects.Add(p.Rec());
  m->PrepareUndo(&p, "edit", true);  // partial: the view state is compared all the same
  p.Rec()->V = 1;
  p.UI()->XMJJFocusRow = 6;
  m->EndPrepareUndo();
  ASSERT_EQ(m->History.size(), 1u);
  // One operation for the record and one for the view state.
  EXPECT_EQ(m->History[0]->ObjectOperations.size(), 2u);
  // The whole view state is recorded, changed or not.
  size_t props = 0;
  for (auto& op : m->History[0]->ObjectOperations) props += op->PropStorages.size();
  // 56 view properties plus the record's V gives 57, even though only XMJJFocusRow changed.
  EXPECT_EQ(props, 56u + 1u);

  p.UI()->XMJJFocusRow = 9;  // the user moves on without a command
  // Undo brings back the focus from before the edit (5), not the later 9. Redo brings back the
  // focus at the edit's end (6).
  m->Undo();
  EXPECT_EQ(p.Rec()->V, 0);
  EXPECT_EQ(p.UI()->XMJJFocusRow, 5);
  m->Redo();
  EXPECT_EQ(p.Rec()->V, 1);
  EXPECT_EQ(p.UI()->XMJJFocusRow, 6);
}

}  // namespace
}  // namespace sharert
