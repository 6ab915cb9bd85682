/*
 * Exercises the project data model with GoogleTest, from the table registry through undo, copies,
 * audit copies and file saving. The table registry maps table names to record classes, to lists on
 * a project and to master/detail links. The project's numbered object kinds are the undo manager's
 * view of it. Most tests build a filled project with NewSampleProject and compare whole object
 * trees with SameUndoTree, which names the first difference. Service tests install fakes through a
 * scope guard that puts back the previous services. Background-save tests steer the save threads
 * through a hook that a guard removes again.
 */
#include "Share/project/uProjectData.h"

#include <filesystem>

#include "ProjectFileFixture.h"
#include "tests/core/ChildProcess.h"
#include "Share/core/uCommon.h"
#include "Share/platform/Library.h"
#include "Share/platform/Streams.h"
#include "Share/project/uSaveThread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <map>
#include <random>
#include <set>

#include "Share/core/uZELKConst.h"
#include "Share/core/uZELKError.h"
#include "Share/project/uSampleProject.h"

namespace sharert {
namespace {

// Runs F and returns the message of the TUndoException it throws, or "(no error)" when it returns
// normally. Other exception types pass through to the test, so EXPECT_EQ can compare the exact
// error texts of the undo interface.
std::string UndoMessage(const std::function<void()>& F) {
  try {
    F();
  } catch (const TUndoException& e) {
    return e.what();
  }
  return "(no error)";
}

// Looks an item up by its ID through Get_XMJJ; the tests rely on a null result for an ID the list
// does not hold.
TXMJJ* Item(TProjectData& P, int32_t Id) { return P.XMJJList()->Get_XMJJ(Id); }

// ---------------------------------------------------------------------------------------------
// The table registry

TEST(PrjTables, SeventySixTablesMastersFirst) {
  TPrjTableList& t = Prj_Tables();
  ASSERT_EQ(t.Count(), 76);
  // firstDetail stays -1 until the first detail row is met; from then on every row must also be a
  // detail, so all masters form one block ahead of all details.
  int32_t firstDetail = -1;
  for (int32_t i = 0; i < t.Count(); ++i) {
    if (t.Rows(i)->IsDetail() && firstDetail < 0) firstDetail = i;
    if (firstDetail >= 0) EXPECT_TRUE(t.Rows(i)->IsDetail()) << t.Rows(i)->TableName << " after a detail table";
  }
  // 76 - firstDetail = 17 puts the first detail at row 59: masters fill rows 0 to 58 and details
  // rows 59 to 75.
  EXPECT_EQ(t.Count() - firstDetail, 17);  // the detail tables
  EXPECT_TRUE(t.GetPrjTable("TCalPriceExprDetail")->IsDetail());

  // Lookup ignores case: "txmjj" finds the row stored as "TXMJJ", and the stored spelling comes
  // back unchanged.
  TPrjTable* x = t.GetPrjTable("txmjj");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->TableName, "TXMJJ");
  EXPECT_EQ(x->ClassType, TXMJJ::StaticClass());
  // An unknown name gives null rather than throwing.
  EXPECT_EQ(t.GetPrjTable("NoSuchTable"), nullptr);
  // Stored names keep their exact case.
  EXPECT_EQ(t.GetPrjTable("TPRICEANALYSISMNG")->TableName, "TpriceAnalysisMng");
  EXPECT_EQ(t.GetPrjTable("zb_gcTZ")->TableName, "ZB_GCTZ");
  // A table may map to a class of another name: TTCGLJ rows are TGLJHZ records.
  EXPECT_EQ(t.GetPrjTable("TTCGLJ")->ClassType, TGLJHZ::StaticClass());
  EXPECT_EQ(t.GetPrjTable("ZB_PrjOption")->ClassType, TPrjOption::StaticClass());
}

TEST(PrjTables, EveryListResolvesOnAProjectToItsRecordClass) {
  TProjectData prj;
  TPrjTableList& t = Prj_Tables();
  for (int32_t i = 0; i < t.Count(); ++i) {
    TPrjTable* tab = t.Rows(i);
    // Master tables resolve to a list on the given project; detail tables have no list of their
    // own and must give null.
    TCustomObjList* l = tab->ObjList(&prj);
    if (tab->IsDetail()) {
      EXPECT_EQ(l, nullptr) << tab->TableName;
      continue;
    }
    ASSERT_NE(l, nullptr) << tab->TableName;
    EXPECT_EQ(l, t.GetPrjObjList(&prj, tab->TableName));
    // A table counts as indicator data exactly when its stored name starts with "Zb_" or "ZB_" (a
    // case-sensitive prefix test), and only those tables must resolve through ZbObjList on the
    // project's indicator data.
    const bool indicator = tab->TableName.rfind("Zb_", 0) == 0 || tab->TableName.rfind("ZB_", 0) == 0;
    EXPECT_EQ(tab->ZbObjList(prj.ZBPrjData()) != nullptr, indicator) << tab->TableName;
    // The list takes the table's records.
    std::unique_ptr<TBaseUndoObject> rec(prj.NewObject(tab->ClassType));
    EXPECT_EQ(rec->ClassType(), tab->ClassType);
  }
  EXPECT_EQ(t.GetPrjObjList(&prj, "TXMJJ"), prj.XMJJList());
  EXPECT_EQ(t.GetPrjObjList(&prj, "TTCGLJ"), prj.TCGLJList());
  EXPECT_EQ(t.GetPrjObjList(&prj, "Zb_FBGC"), prj.ZBPrjData()->FBGCList());
  // GetZbPrjObjList knows only the indicator tables, so a project table such as TXMJJ gives null
  // there.
  EXPECT_EQ(t.GetZbPrjObjList(prj.ZBPrjData(), "TXMJJ"), nullptr);
}

// Every row of the table list agrees with its classes: a misnamed master, link or key column,
// a master kind that is no child list of the master, or an undo kind used twice shows here.
TEST(PrjTables, RowsAgreeWithTheirClasses) {
  TProjectData prj;
  TPrjTableList& t = Prj_Tables();
  // Holds every non-negative Kind seen so far; a failed insert means two tables share one undo
  // kind.
  std::set<int32_t> kinds;
  for (int32_t i = 0; i < t.Count(); ++i) {
    const TPrjTable& tab = *t.Rows(i);
    SCOPED_TRACE(tab.TableName);
    // Each row's NewRecord is given the project's GLJHZList and must build a record of the row's
    // ClassType.
    std::unique_ptr<TBaseUndoObject> rec(tab.NewRecord(prj.GLJHZList()));
    ASSERT_EQ(rec->ClassType(), tab.ClassType);
    // A Kind below zero marks a table with no undo kind on the project; the rest must map one to
    // one onto KindList.
    if (tab.Kind >= 0) {
      EXPECT_TRUE(kinds.insert(tab.Kind).second) << "kind " << tab.Kind << " used twice";
      EXPECT_EQ(prj.KindList(tab.Kind), tab.ObjList(&prj));
    }
    // Single tables hold one published record instead of a list; GetPublishedRecord must find it
    // under SingleProp, and no master checks apply.
    if (tab.IsSingle()) {
      EXPECT_NE(GetPublishedRecord(&prj, tab.SingleProp), nullptr);
      continue;
    }
    // Only detail rows go on to the master checks below.
    if (!tab.IsDetail()) continue;
    const TPrjTable* master = t.GetPrjTable(tab.MasterTable);
    ASSERT_NE(master, nullptr) << "no master table " << tab.MasterTable;
    ASSERT_FALSE(master->IsDetail());
    std::unique_ptr<TBaseUndoObject> m(master->NewRecord(prj.GLJHZList()));
    // Link and key columns pair up by position: LinkColumns[k] on the detail must name a column
    // whose value matches KeyColumns[k] on the master, as the save-and-load test checks.
    ASSERT_EQ(tab.LinkColumns.size(), tab.KeyColumns.size());
    for (const std::string& c : tab.LinkColumns) EXPECT_GE(rec->IndexOfProp(c), 0) << "link column " << c;
    for (const std::string& c : tab.KeyColumns) EXPECT_GE(m->IndexOfProp(c), 0) << "key column " << c;
    // MasterKind must index one of the master's child lists, or the add below would address a list
    // that does not exist.
    ASSERT_LT(tab.MasterKind, m->ObjListCount());
    // The master takes the row into that kind and hands it back.
    m->AddListObject(tab.MasterKind, 0, tab.NewRecord(prj.GLJHZList()));
    ASSERT_EQ(m->ObjectCount(tab.MasterKind), 1);
    EXPECT_EQ(m->GetObject(tab.MasterKind, 0)->ClassType(), tab.ClassType);
  }
}

// Tables with a list name come first, ordered by list name descending without regard to case:
// "Blist" goes before "alist", although 'B' sorts below 'a' by byte. The two tables with an empty
// list name follow as D1, D2.
TEST(PrjTables, SortByMasterDetailOrdersByListNameDescending) {
  TPrjTableList t;
  t.AddTable("D1", nullptr, "");
  t.AddTable("A", nullptr, "alist");
  t.AddTable("D2", nullptr, "");
  t.AddTable("B", nullptr, "Blist");
  t.SortByMasterDetail();
  std::vector<std::string> names;
  for (int32_t i = 0; i < t.Count(); ++i) names.push_back(t.Rows(i)->TableName);
  EXPECT_EQ(names, (std::vector<std::string>{"B", "A", "D1", "D2"}));
}

// ---------------------------------------------------------------------------------------------
// The undo interface

// The project and its indicator data publish their lists in their documented order, whatever
// the order of the table rows they are declared from.
TEST(ProjectData, PublishedListsInTheirOrder) {
  // Collects the published property names of a class in the order GetPublishedProps reports them.
  auto names = [](TCustomObjectClass Class) {
    std::vector<std::string> n;
    for (const TPropInfo* p : GetPublishedProps(Class)) n.push_back(p->Name);
    return n;
  };
  const std::vector<std::string> project = {
      "PrjInfo", "XMJJList", "GLJHZList", "FeeMngList", "PrcAnalMngList", "PriceExprList", "PrjOptionList", "SCHZList",
      "JXZMList", "JXZM_GLDEList", "XMJJ_JXDEList", "UserGLJFLList", "UserGLJFLDetailList", "PrjAddInfoList",
      "PrjPhaseList", "PrjPhaseFeeFileList", "PrjPhaseGLJHZList", "PrjPhaseXMJJList", "XMJJ_SMList", "CompQtyExprList",
      "GLDECompQtyExprList", "Version", "DocMngList", "ExamGLJList", "ExamZGJCLList", "ExamJGCLList", "ExamYGCLList",
      "ReformInfoList", "UsingMarketPriceList", "XMJJ_DELXList", "XMJJ_PrcAnalList", "XMJJKJList", "MktPrcFiles",
      "MktPrcRanges", "XMJJ_GLFLList", "ZBPrjData", "DetailTableInfoList", "XMJJ_FeeList",
      "PrjPhaseMarketPriceDateList", "PrjPhaseMarketPriceFileList", "BlobMngList", "GLJHZ_CalExprList",
      "AuditGLJHZList", "AuditXMJJList", "AuditFeeList", "BorrowDEZMAdjustList", "BaseMarketPriceList", "TCGLJList",
      "TCGLJ_QFList"};
  // The full expected list pins the order, so any published list that is added, removed or moved
  // fails here.
  EXPECT_EQ(names(TProjectData::StaticClass()), project);
  const std::vector<std::string> indicators = {
      "FBGCList", "FYList",       "GCTZList",     "GLJFLList", "ZBGLList",     "ZBMSList",     "ZYGLJList",
      "ZYXMList", "Zb_TxmjjList", "GCTPList",     "TZMainList", "TZDetailList", "ZBZDList",     "ZBOptionList",
      "ZYTreeList", "RefPrjList", "ColorSetList"};
  EXPECT_EQ(names(TZBPrjData::StaticClass()), indicators);
}

TEST(ProjectData, ObjectKinds) {
  TProjectData prj;
  // The project has 44 kinds, numbered 0 to 43; kind 44 is out of range below.
  EXPECT_EQ(prj.ObjListCount(), 44);
  EXPECT_EQ(prj.EditDekID(), -1);
  // Kinds 0, 1 and 13 are single objects (the UI state, PrjInfo and the indicator data), each
  // counting as one object. Kinds 21, 30 and 31 are empty on a new project.
  for (int32_t k : {0, 1, 13}) EXPECT_EQ(prj.ObjectCount(k), 1) << k;
  for (int32_t k : {21, 30, 31}) EXPECT_EQ(prj.ObjectCount(k), 0) << k;
  EXPECT_EQ(prj.GetObject(0, 0), prj.UIState());
  EXPECT_EQ(prj.GetObject(1, 0), prj.PrjInfo());
  EXPECT_EQ(prj.GetObject(13, 0), prj.ZBPrjData());
  const std::vector<std::pair<int32_t, TCustomObjList*>> lists{
      {2, prj.XMJJList()},       {3, prj.GLJHZList()},      {4, prj.FeeMngList()},    {12, prj.PrjOptionList()},
      {27, prj.BaseMarketPriceList()}, {40, prj.UsingMarketPriceList()}, {41, prj.TCGLJList()},
      {42, prj.TCGLJ_QFList()},  {43, prj.ExamYGCLList()}};
  for (const auto& [k, l] : lists) EXPECT_EQ(prj.KindList(k), l) << k;
  // A kind's name need not match its accessor: kind 27 is BaseMarketPriceList but is named
  // "MarketPriceList", and that name appears in its error messages below.
  EXPECT_EQ(TProjectData::KindName(27), "MarketPriceList");
  EXPECT_EQ(TProjectData::KindName(2), "XMJJList");

  // Reading past the end of an empty kind and asking for a kind out of range give two distinct
  // messages, the second with two trailing dots.
  EXPECT_EQ(UndoMessage([&] { prj.GetObject(21, 0); }), "Error ListIndex");
  EXPECT_EQ(UndoMessage([&] { prj.ObjectCount(44); }), "Error ListIndex..");
  // Single-object kinds and kinds 21, 30 and 31 refuse add, delete and exchange alike with "no
  // such listname".
  for (int32_t k : {0, 1, 13, 21, 30, 31}) {
    EXPECT_EQ(UndoMessage([&] { prj.AddListObject(k, 0, new TXMJJ()); }), "no such listname") << k;
    EXPECT_EQ(UndoMessage([&] { prj.DeleteListObject(k, 0, 1); }), "no such listname") << k;
    EXPECT_EQ(UndoMessage([&] { prj.ExchangeListObject(k, 1, 0); }), "no such listname") << k;
  }
}

TEST(ProjectData, RemovalAndMoveByUndoIdentifier) {
  TProjectData prj;
  // SetID gives the items IDs 1 to 4, and SetId gives them the undo identifiers 101 to 104. The
  // undo calls address records by the identifier: deleting 103 below removes the item with ID 3.
  for (int32_t i = 1; i <= 4; ++i) {
    auto* x = new TXMJJ();
    x->SetID(i);
    x->Sequence = i;
    prj.XMJJList()->Add(x);
    x->SetId(100 + i);
  }
  // Index 4 is past the end of the four items, which gives the index error even though identifier
  // 101 exists.
  EXPECT_EQ(UndoMessage([&] { prj.DeleteListObject(2, 4, 101); }), "DeleteListObject XMJJList index error");
  // Identifier 999 matches no record, so the delete fails and removes nothing.
  EXPECT_EQ(UndoMessage([&] { prj.DeleteListObject(2, 0, 999); }), "DeleteListObject XMJJList error");
  // Index 0 holds identifier 101, not 103. The delete searches the list for 103 and removes item 3
  // instead of failing.
  prj.DeleteListObject(2, 0, 103);  // found elsewhere
  EXPECT_EQ(prj.XMJJList()->Count(), 3);
  EXPECT_EQ(prj.XMJJList()->Get_XMJJ(3), nullptr);
  // Puts the record with identifier 104 at index 0, so item 4 comes first; an identifier that is
  // not in the list fails with its own message.
  prj.ExchangeListObject(2, 104, 0);
  EXPECT_EQ(static_cast<TXMJJ*>(prj.XMJJList()->GetItem(0))->ID(), 4);
  EXPECT_EQ(UndoMessage([&] { prj.ExchangeListObject(2, 999, 0); }), "XMJJList exchange obj error");
  // The identifier check holds on other kinds too: a market price with identifier 7 goes into kind
  // 27, and deleting identifier 8 there fails, with the kind's name in the message.
  auto* m = new TMarketPrice();
  m->SetId(7);
  prj.AddListObject(27, 0, m);
  EXPECT_EQ(UndoMessage([&] { prj.DeleteListObject(27, 0, 8); }), "DeleteListObject MarketPriceList error");
}

TEST(ProjectData, PartialPrepareTakesEverythingButItemsAndIndicators) {
  auto prj = NewSampleProject(5, 40);
  prj->AddPartPrepareObjects();
  // The expected count is the sum of the objects of every kind except kind 2 (the items) and kind
  // 13 (the indicator data), which AddPartPrepareObjects must leave out.
  int64_t expect = 0;
  for (int32_t k = 0; k < prj->ObjListCount(); ++k)
    if (k != 2 && k != 13) expect += prj->ObjectCount(k);
  EXPECT_EQ(prj->UndoManager()->PreparedObjects.Count(), expect);
  // Guards against a pass on a sample with nothing to prepare.
  EXPECT_GT(expect, 0);
}

// ---------------------------------------------------------------------------------------------
// Records for the loader, table rows

TEST(ProjectData, NewObjectGivesResourceRowsTheSummary) {
  TProjectData prj;
  // Each record built here for a resource-bearing class gets the project's GLJHZList, so its
  // resource lookups resolve within this project.
  std::unique_ptr<TBaseUndoObject> gc(prj.NewObject(TGLJGC::StaticClass()));
  EXPECT_EQ(static_cast<TGLJGC*>(gc.get())->GLJHZList(), prj.GLJHZList());
  std::unique_ptr<TBaseUndoObject> phb(prj.NewObject(TGLJPHB::StaticClass()));
  EXPECT_EQ(static_cast<TGLJPHB*>(phb.get())->GLJHZList(), prj.GLJHZList());
  std::unique_ptr<TBaseUndoObject> ff(prj.NewObject(TFeeFileGljhz::StaticClass()));
  EXPECT_EQ(static_cast<TFeeFileGljhz*>(ff.get())->GLJHZList(), prj.GLJHZList());
  std::unique_ptr<TBaseUndoObject> jg(prj.NewObject(TJXZMGC::StaticClass()));
  EXPECT_EQ(static_cast<TJXZMGC*>(jg.get())->GLJHZList(), prj.GLJHZList());
  std::unique_ptr<TBaseUndoObject> x(prj.NewObject(TFBGC::StaticClass()));
  EXPECT_EQ(x->ClassType(), TFBGC::StaticClass());
  // NewObject throws for TInnerCompareObj; FAIL stops the test if the call returns instead.
  try {
    prj.NewObject(TInnerCompareObj::StaticClass());
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "TProjectData.NewObject Error: unknow class type");
  }
}

TEST(ProjectData, ListByTable) {
  auto prj = NewSampleProject(11, 60);
  // temp is an out flag. false means the returned list is the project's own; true means a new list
  // that the caller frees, hence the unique_ptr below.
  bool temp = true;
  EXPECT_EQ(prj->ListByTable("TXMJJ", temp), prj->XMJJList());
  EXPECT_FALSE(temp);
  EXPECT_EQ(prj->ListByTable("Zb_FBGC", temp), prj->ZBPrjData()->FBGCList());
  EXPECT_FALSE(temp);

  // Counts the child rows across all parents, so the gathered detail lists can be checked against
  // the totals.
  int32_t compositions = 0, features = 0;
  for (TCustomObject* o : *prj->XMJJList()) {
    compositions += static_cast<TXMJJ*>(o)->GLJGCList()->Count();
    features += static_cast<TXMJJ*>(o)->XMTZList()->Count();
  }
  int32_t phb = 0;
  for (TCustomObject* o : *prj->GLJHZList()) phb += static_cast<TGLJHZ*>(o)->PHBList()->Count();
  int32_t fees = 0;
  for (TCustomObject* o : *prj->FeeMngList()) fees += static_cast<TFeeMng*>(o)->FeeList()->Count();
  // A price-analysis row learns its item's ID on the way out.
  TXMJJ* some = static_cast<TXMJJ*>(prj->XMJJList()->GetItem(1));
  auto* pa = new TXMJJ_PrcAnal();
  pa->XMJJ_ID = -5;
  some->XMJJ_PrcAnalList()->Add(pa);

  // Detail tables gather the rows of all their masters into one list, and single tables give a
  // one-row list. Unknown names and details without rows give an empty list, not null. The count
  // of ZB_XMJJ is not checked.
  const std::vector<std::pair<const char*, int32_t>> gathered{
      {"TGLJGC", compositions}, {"txmtz", features},        {"TGLJPHB", phb},   {"TFeeFile", fees},
      {"TPrjInfo", 1},          {"TVERSION", 1},            {"ZB_XMJJ", 0},     {"TPriceAnalysisDetail", 1},
      {"NoSuchTable", 0},       {"TCalPriceExprDetail", 0}, {"TJXZMGC", 0}};
  for (const auto& [name, count] : gathered) {
    std::unique_ptr<TCustomObjList> l(prj->ListByTable(name, temp));
    EXPECT_TRUE(temp) << name;
    // Gathered lists never own their rows, so freeing them leaves the project's records alone.
    EXPECT_FALSE(l->OwnsObjects()) << name;
    if (std::string(name) != "ZB_XMJJ") EXPECT_EQ(l->Count(), count) << name;
  }
  // Gathering set the row's link from its master: XMJJ_ID now equals the owning item's ID instead
  // of -5.
  EXPECT_EQ(pa->XMJJ_ID, some->ID());
  std::unique_ptr<TCustomObjList> info(prj->ListByTable("TPrjInfo", temp));
  // The single-table list holds the project's own PrjInfo, not a copy of it.
  EXPECT_EQ(info->GetItem(0), prj->PrjInfo());
}

TEST(ProjectData, ClearProjectDataEmptiesEveryTable) {
  auto prj = NewSampleProject(3, 80);
  // Fills the detail-table info and adds a GCTP indicator row, so that lists the sample leaves
  // empty are also seen to be cleared.
  prj->InitDetailTableInfo();
  prj->ZBPrjData()->GCTPList()->Added();
  prj->ClearProjectData();
  TPrjTableList& t = Prj_Tables();
  // Every list that resolves on the project must be empty afterwards; detail tables resolve to
  // null and are skipped.
  for (int32_t i = 0; i < t.Count(); ++i)
    if (TCustomObjList* l = t.Rows(i)->ObjList(prj.get())) EXPECT_EQ(l->Count(), 0) << t.Rows(i)->TableName;
  // Single records stay but are reset: empty name, DEKID 0, empty file type.
  EXPECT_EQ(prj->PrjInfo()->PrjName, "");
  EXPECT_EQ(prj->PrjInfo()->DEKID, 0);
  EXPECT_EQ(prj->Version()->FileType, "");
}

// ---------------------------------------------------------------------------------------------
// Project operations

TEST(ProjectData, CheckFBAddsTheDefaultSectionOnce) {
  TProjectData prj;
  // An item of section kind with FBID 7 is not the default section, so CheckFB still adds one.
  auto* other = new TXMJJ();
  other->SetID(5);
  other->ZMLX = ZMLX_FB;
  other->FBID = 7;  // a section, but not the default division
  prj.XMJJList()->Add(other);
  prj.CheckFB();
  ASSERT_EQ(prj.XMJJList()->Count(), 2);
  // With one item of ID 5 in the list, the added section is found under ID 6.
  TXMJJ* fb = Item(prj, 6);
  ASSERT_NE(fb, nullptr);
  EXPECT_EQ(fb->ZMMC, "分部工程");
  // The added section has ZMLX 1, FBID 1 and PID 0, comes first in Sequence and LRSX, and is shown
  // and visible.
  EXPECT_EQ(fb->ZMLX, 1);
  EXPECT_EQ(fb->FBID, 1);
  EXPECT_EQ(fb->PID(), 0);
  EXPECT_EQ(fb->Sequence, 1);
  EXPECT_EQ(fb->LRSX, 1);
  EXPECT_TRUE(fb->Show);
  EXPECT_TRUE(fb->Visible);
  // A second call finds the default section and adds nothing, so the count stays at 2.
  prj.CheckFB();
  EXPECT_EQ(prj.XMJJList()->Count(), 2);
}

TEST(ProjectData, SortModeTags) {
  // Fields go Mode, C, Z, J, Flag. Mode 1 writes "[ZJSX]", Modes 0 and 2 write "[LRSX]", and each
  // set flag adds its tag in C, Z, J order. Flag 1 adds "[1]"; Flags 0 and 2 add nothing, so
  // {0,true,true,true,1} gives "[LRSX][C][Z][J][1]".
  const std::vector<std::tuple<TSortMode, std::string>> writes{
      {{1, false, true, false, 0}, "[ZJSX][Z]"},
      {{0, true, true, true, 1}, "[LRSX][C][Z][J][1]"},
      {{2, false, false, false, 2}, "[LRSX]"}};
  for (const auto& [mode, text] : writes) EXPECT_EQ(SortModeToStr(mode), text);
  // Parsing accepts the tags in lower case: "[lrsx][j][1]" reads as Mode 0 with only J set and
  // Flag 1.
  TSortMode m = StrToSortMode("[lrsx][j][1]");
  EXPECT_EQ(m.Mode, 0);
  EXPECT_FALSE(m.C);
  EXPECT_FALSE(m.Z);
  EXPECT_TRUE(m.J);
  EXPECT_EQ(m.Flag, 1);

  TProjectData prj;
  // A new project reads as Mode 0.
  EXPECT_EQ(prj.GetSortMode().Mode, 0);
  prj.UpdateSortMode({1, true, false, false, 0});
  // UpdateSortMode stores the tag text in the optSortMode project option, and GetSortMode parses
  // it back from there.
  EXPECT_EQ(prj.PrjOptionList()->GetStrValue("optSortMode"), "[ZJSX][C]");
  EXPECT_EQ(prj.GetSortMode().Mode, 1);
  EXPECT_TRUE(prj.GetSortMode().C);
}

TEST(ProjectData, AuditOpinion) {
  TProjectData prj;
  // An item without a note reads as an empty opinion. WriteSPYJ returns the new ReformComment, in
  // which the opinion is the text in braces.
  EXPECT_EQ(prj.GetSPYJ(3), "");
  EXPECT_EQ(prj.WriteSPYJ(3, "同意"), "{同意}");
  // Writing for item 3 created its XMJJ_SM record.
  ASSERT_NE(prj.XMJJ_SMList()->GetXMJJ_SM(3), nullptr);
  EXPECT_EQ(prj.GetSPYJ(3), "同意");
  prj.XMJJ_SMList()->GetXMJJ_SM(3)->ReformComment = "abc{旧意见}";
  // An empty opinion drops the braced part and adds a CRLF after the text before it, so "abc{…}"
  // becomes "abc\r\n". A new opinion then adds another CRLF before its braces, giving
  // "abc\r\n\r\n{…}".
  EXPECT_EQ(prj.WriteSPYJ(3, ""), "abc\r\n");
  EXPECT_EQ(prj.WriteSPYJ(3, "新"), "abc\r\n\r\n{新}");
  EXPECT_EQ(prj.GetSPYJ(3), "新");
  // ClearSPYJ drops only the braced opinion and keeps the text and line breaks before it.
  prj.ClearSPYJ(3);
  EXPECT_EQ(prj.XMJJ_SMList()->GetXMJJ_SM(3)->ReformComment, "abc\r\n\r\n");
  EXPECT_EQ(prj.GetSPYJ(3), "");
}

TEST(ProjectData, ClearAuditDataAndRoles) {
  auto prj = NewSampleProject(8, 30);
  // GetRolName follows PrjInfo's AuditRole: the sample starts at role 0, and setting 1 changes the
  // name.
  EXPECT_EQ(prj->GetRolName(), "编制");
  prj->PrjInfo()->AuditRole = 1;
  EXPECT_EQ(prj->GetRolName(), "审核");
  prj->PrjInfo()->AuditStatus = 2;
  TXMJJ* x = static_cast<TXMJJ*>(prj->XMJJList()->GetItem(2));
  // Clearing turns "PBbXB" into "PX", which drops every B and b in this example.
  x->ReformLabel = "PBbXB";
  x->AuditStatus = 3;
  prj->WriteSPYJ(x->ID(), "核减");
  static_cast<TGLJHZ*>(prj->GLJHZList()->GetItem(0))->AuditStatus = 1;
  prj->AuditXMJJList()->AddAuditXMJJ(1, 1);
  prj->AuditFeeList()->AddAuditFee(1, 1, 1, 1);
  prj->AuditGLJHZList()->AddAuditGLJHZ("a", 0, "a", 0);
  // ClearAuditData resets the audit status of items, resources and the project to 0, clears
  // opinions and empties all three audit lists.
  prj->ClearAuditData();
  EXPECT_EQ(x->ReformLabel, "PX");
  EXPECT_EQ(x->AuditStatus, 0);
  EXPECT_EQ(prj->GetSPYJ(x->ID()), "");
  EXPECT_EQ(static_cast<TGLJHZ*>(prj->GLJHZList()->GetItem(0))->AuditStatus, 0);
  EXPECT_EQ(prj->PrjInfo()->AuditStatus, 0);
  EXPECT_EQ(prj->AuditXMJJList()->Count() + prj->AuditFeeList()->Count() + prj->AuditGLJHZList()->Count(), 0);

  // SwitchToVARN drops the second project and sets the file type to "Zky4".
  prj->SetSndPrjData(new TProjectData());
  prj->SwitchToVARN();
  EXPECT_EQ(prj->SndPrjData(), nullptr);
  EXPECT_EQ(prj->Version()->FileType, "Zky4");
}

TEST(ProjectData, ModifiedMarksTheCalculationStale) {
  TProjectData prj;
  // The calculated flag lives in a project option. Clearing Modified keeps it "True"; setting
  // Modified writes "False", so a later run knows the results are out of date.
  prj.PrjOptionList()->MakePrjOption("optPrjDataCalculated")->SetBoolValue(true);
  prj.SetModified(false);
  EXPECT_EQ(prj.PrjOptionList()->GetStrValue("optPrjDataCalculated"), "True");
  prj.SetModified(true);
  EXPECT_TRUE(prj.Modified());
  EXPECT_EQ(prj.PrjOptionList()->GetStrValue("optPrjDataCalculated"), "False");
  prj.SetPrjFile("/tmp/A.zel");
  prj.SetPrjFile("/tmp/a.ZEL");  // another file on this file system
  EXPECT_EQ(prj.PrjFile(), "/tmp/a.ZEL");
  int calls = 0;
  // With no OnBudgetMethodChanged set, the first call must not fail. Once it is set, the second
  // call must reach it exactly once with this project.
  prj.ChangeBudgetMethod();
  // Adds one only when the argument is this very project, so a call with another project would
  // leave calls at 0.
  prj.OnBudgetMethodChanged = [&](TProjectData& p) { calls += &p == &prj; };
  prj.ChangeBudgetMethod();
  EXPECT_EQ(calls, 1);
}

TEST(ProjectData, DetailTableDescription) {
  TProjectData prj;
  // A blank info row is present beforehand; after InitDetailTableInfo the list still holds one
  // row, and that row describes TXMJJ_PrcAnal.
  prj.DetailTableInfoList()->Add(new TDetailTableInfo());
  prj.InitDetailTableInfo();
  ASSERT_EQ(prj.DetailTableInfoList()->Count(), 1);
  auto* info = static_cast<TDetailTableInfo*>(prj.DetailTableInfoList()->GetItem(0));
  EXPECT_EQ(info->TableName, "TXMJJ_PrcAnal");
  // The structure text lists the column names inside braces, separated by "||".
  EXPECT_EQ(info->Structon,
            "{ID||PID||OrderCode||GLJBH||FeeName||Unit||Comment||Visible||VarCode||FeeExpr||Tariff||Fee||TariffExpr||"
            "Sequence}");
  // DetailTableStructon ignores case and gives empty text for a table that has no detail
  // description.
  EXPECT_EQ(TProjectData::DetailTableStructon("txmjj_prcanal"), info->Structon);
  EXPECT_EQ(TProjectData::DetailTableStructon("TXMJJ"), "");
}

TEST(ProjectData, MarketPriceLibraryList) {
  TProjectData prj;
  // The DEKID texts include a space after a comma, a trailing comma, an empty text and a code
  // shared between records.
  for (const char* libs : {"10010101,10010102", "10010102, 20010101,", ""}) {
    auto* m = new TMarketPrice();
    m->DEKID = libs;
    prj.BaseMarketPriceList()->Add(m);
  }
  auto* u = new TMarketPrice();
  u->DEKID = "30010101,10010101";
  prj.UsingMarketPriceList()->Add(u);
  // A stale entry shows that the refresh rebuilds the list instead of adding to it.
  prj.MarketPriceDekList().Add("stale");
  prj.RefreshMarketPriceDekList();
  // Each code of the base and in-use lists appears once, with spaces and empty entries dropped and
  // the stale entry gone.
  EXPECT_EQ(prj.MarketPriceDekList().CommaText(), "10010101,10010102,20010101,30010101");
}

TEST(ProjectData, DefaultPriceExpression) {
  TProjectData prj;
  // With no price expressions the default ID is -1.
  EXPECT_EQ(prj.GetDefFeePrcExprID(), -1);
  for (auto [id, name, rule] : {std::tuple{1, "旧规则", 5}, std::tuple{2, "计价规则(2013年12月)", 6}}) {
    auto* e = new TPriceExpr();
    e->ID = id;
    e->Name = name;
    e->BudgetRule = rule;
    prj.PriceExprList()->Add(e);
  }
  // Before the project's BudgetRule is set, expression 2 is chosen. Setting it to 5 picks
  // expression 1, whose BudgetRule is 5.
  EXPECT_EQ(prj.GetDefFeePrcExprID(), 2);
  prj.PrjInfo()->BudgetRule = 5;
  EXPECT_EQ(prj.GetDefFeePrcExprID(), 1);
}

// ---------------------------------------------------------------------------------------------
// Services

class FakeXXJFiles : public IXXJFileSet {
public:
  // In-memory file set: each item holds a file name and its terms text, and an item with an empty
  // name counts as having no file.
  struct Item {
    std::string Name, Terms;
  };
  std::vector<Item> Items;
  void Clear() override { Items.clear(); }
  int32_t Count() const override { return int32_t(Items.size()); }
  void AddFile(const std::string& FileName) override { Items.push_back({FileName, ""}); }
  std::string FileName(int32_t I) const override { return Items[size_t(I)].Name; }
  bool HasFile(int32_t I) const override { return !Items[size_t(I)].Name.empty(); }
  std::string GetTermInfos(int32_t I) const override { return Items[size_t(I)].Terms; }
  void SetTermInfos(int32_t I, const std::string& Text) override { Items[size_t(I)].Terms = Text; }
};

// Records each library lookup in Calls and returns null from both. Template names are "tpl" plus
// the ID, so a test can see which ID was chosen.
class FakeServices : public TProjectServices {
public:
  std::vector<std::string> Calls;
  TBaseDekPrj* GetSysDek(int32_t Id) override {
    Calls.push_back("GetSysDek " + std::to_string(Id));
    return nullptr;
  }
  TBaseDekPrj* GetSysDekEx(int32_t Id) override {
    Calls.push_back("GetSysDekEx " + std::to_string(Id));
    return nullptr;
  }
  std::string GetTemplateFileName(int32_t Id) override { return "tpl" + std::to_string(Id); }
  // Each call makes a new FakeXXJFiles, which lets the test downcast prj.XXJFiles() to it.
  std::unique_ptr<IXXJFileSet> NewXXJFileSet() override { return std::make_unique<FakeXXJFiles>(); }
};

// Installs S as the project services for this scope and restores the services that
// SetProjectServices returned once the scope ends, so a failing test does not leave its fake
// installed.
struct ServicesScope {
  explicit ServicesScope(TProjectServices* S) : Old(SetProjectServices(S)) {}
  ~ServicesScope() { SetProjectServices(Old); }
  TProjectServices* Old;
};

TEST(ProjectServicesSeam, MissingServicesRaiseInsteadOfAnswering) {
  InitializeLibrary();  // which installs the registry's services: taken away here
  ServicesScope none(nullptr);
  TProjectData prj;
  // With no services installed, each call that needs a library, template, price-file set or rule
  // throws EZELKError instead of answering with a default.
  EXPECT_THROW(prj.GetDekPrj(), EZELKError);
  EXPECT_THROW(prj.GetQdkPrj(), EZELKError);
  EXPECT_THROW(TProjectData::GetSysProject(), EZELKError);
  EXPECT_THROW(prj.GetTemplateFile(), EZELKError);
  EXPECT_THROW(prj.LoadXXJFile(), EZELKError);
  TParamXMJJ item;
  EXPECT_THROW(item.InitPriceInfo(10010101), EZELKError);
  EXPECT_THROW(prj.ReloadBgtRule(), EZELKError);
}

TEST(ProjectServicesSeam, LibrariesAndTemplateByBudgetMethod) {
  FakeServices fake;
  // fake is declared before scope, so the old services are back before the fake is destroyed.
  ServicesScope scope(&fake);
  TProjectData prj;
  prj.PrjInfo()->DEKID = 10010101;
  prj.PrjInfo()->QDKID = 10010001;
  prj.SetEditDekID(10010202);
  prj.GetDekPrj();
  prj.GetQdkPrj();
  prj.GetEditDekPrj();
  // DEKID goes through GetSysDekEx; QDKID and EditDekID go through GetSysDek, in the order of the
  // calls.
  EXPECT_EQ(fake.Calls, (std::vector<std::string>{"GetSysDekEx 10010101", "GetSysDek 10010001", "GetSysDek 10010202"}));
  // BudgetMethod 1 picks the template by DEKID; 9 picks it by QDKID.
  prj.PrjInfo()->BudgetMethod = 1;
  EXPECT_EQ(prj.GetTemplateFile(), "tpl10010101");
  prj.PrjInfo()->BudgetMethod = 9;
  EXPECT_EQ(prj.GetTemplateFile(), "tpl10010001");
}

TEST(ProjectServicesSeam, ContentsAndDocuments) {
  FakeServices fake;
  ServicesScope scope(&fake);
  TProjectData src;
  for (int32_t id : {1, 2}) {
    auto* b = new TBlobMng();
    b->BlobID = id;
    // Contents are in-memory streams with known text, so copies can be compared byte for byte.
    b->Content = std::make_unique<TMemoryStream>("content of " + std::to_string(id));
    src.BlobMngList()->Add(b);
  }
  auto* doc = new TDocMng();
  doc->ID = 1;
  doc->FileName = "设计说明.docx";
  doc->ContentID = 2;
  src.DocMngList()->Add(doc);

  // With the second argument true, the blob found by BlobID comes back with its Content present;
  // an unknown ID gives null.
  TBlobMng* b2 = src.BlobMng(2, true);
  ASSERT_NE(b2, nullptr);
  ASSERT_NE(b2->Content, nullptr);
  EXPECT_EQ(b2->Content->Data(), "content of 2");
  EXPECT_EQ(src.BlobMng(9, true), nullptr);

  TProjectData dst;
  // The target already has blob 1, so the copied content needs a new blob ID.
  auto* existing = new TBlobMng();
  existing->BlobID = 1;
  dst.BlobMngList()->Add(existing);
  // Content IDs are new in the target: with blob 1 present, the first copy gets 2 and the second
  // gets 3. The last argument 0 keeps the source's document ID 1, and 9 sets ID 9.
  TDocMng* copy = dst.CloneDocMng(src, *doc, 0);
  EXPECT_EQ(copy->ID, 1);
  EXPECT_EQ(copy->FileName, "设计说明.docx");
  EXPECT_EQ(copy->ContentID, 2);  // a new blob id in the target
  TBlobMng* copied = dst.BlobMng(copy->ContentID, false);
  ASSERT_NE(copied, nullptr);
  ASSERT_NE(copied->Content, nullptr);
  EXPECT_EQ(copied->Content->Data(), "content of 2");
  TDocMng* second = dst.CloneDocMng(src, *doc, 9);
  EXPECT_EQ(second->ID, 9);
  EXPECT_EQ(second->ContentID, 3);

  // FreeDynamicData releases loaded contents but keeps the records, so b2 stays valid with a null
  // Content.
  src.FreeDynamicData();
  EXPECT_EQ(b2->Content, nullptr);
  // RemoveDocMng removes the document together with its content blob 2, leaving blob 1.
  src.RemoveDocMng(doc);
  EXPECT_EQ(src.DocMngList()->Count(), 0);
  EXPECT_EQ(src.BlobMngList()->Count(), 1);
  EXPECT_EQ(src.BlobMng(2, false), nullptr);
  // ClearDocMngList removes both copied documents and their blobs 2 and 3, leaving the blob 1 that
  // was there before.
  dst.ClearDocMngList();
  EXPECT_EQ(dst.DocMngList()->Count(), 0);
  EXPECT_EQ(dst.BlobMngList()->Count(), 1);
}

TEST(ProjectServicesSeam, InformationPriceFiles) {
  FakeServices fake;
  ServicesScope scope(&fake);
  TProjectData prj;
  // A project with no price files still reports a reload as needed.
  EXPECT_TRUE(prj.NeedReloadXXJFile());
  // The second record has no file name but does carry terms.
  for (auto [name, terms] : {std::pair{"2024年3月.xxj", "1=0.5"}, std::pair{"", "2=1"}}) {
    auto* f = new TMktPrcFile();
    f->FileName = name;
    f->Value = terms;
    prj.MktPrcFiles()->Add(f);
  }
  // LoadXXJFile makes one item per record and copies terms only to items that have a file name.
  prj.LoadXXJFile();
  auto* set = static_cast<FakeXXJFiles*>(prj.XXJFiles());
  ASSERT_EQ(set->Count(), 2);
  EXPECT_EQ(set->Items[0].Terms, "1=0.5");
  EXPECT_EQ(set->Items[1].Terms, "");  // an item without a file takes no terms
  // The second record's terms differ from what its (empty) item holds.
  EXPECT_TRUE(prj.NeedReloadXXJFile());
  // Once the second record's terms match its empty item, nothing needs reloading; changing the
  // first record's terms makes a reload needed again.
  static_cast<TMktPrcFile*>(prj.MktPrcFiles()->GetItem(1))->Value = "";
  EXPECT_FALSE(prj.NeedReloadXXJFile());
  static_cast<TMktPrcFile*>(prj.MktPrcFiles()->GetItem(0))->Value = "1=0.6";
  EXPECT_TRUE(prj.NeedReloadXXJFile());
}

// ---------------------------------------------------------------------------------------------
// Copies

TEST(ProjectData, CloneCopiesEveryTableAndStandsAlone) {
  auto prj = NewSampleProject(21, 120);
  // Adds the rows Clone leaves out (blob, document, detail-table info and a GCTP indicator row),
  // plus an EditDekID and a file path.
  prj->InitDetailTableInfo();
  auto* blob = new TBlobMng();
  blob->BlobID = 1;
  prj->BlobMngList()->Add(blob);
  prj->DocMngList()->Add(new TDocMng());
  prj->ZBPrjData()->GCTPList()->Added();
  prj->SetEditDekID(5);
  prj->SetPrjFile("/tmp/x.zel");

  // Clone returns a base-class pointer, which is owned here.
  std::unique_ptr<TProjectData> copy(static_cast<TProjectData*>(prj->Clone()));
  std::string where;
  EXPECT_TRUE(SameUndoTree(*prj, *copy, &where)) << where;
  EXPECT_EQ(copy->EditDekID(), 5);
  // The copy keeps EditDekID but not the file path, and its indicator data is owned by the copy.
  EXPECT_EQ(copy->PrjFile(), "");
  EXPECT_EQ(copy->ZBPrjData()->Owner(), copy.get());
  // Plain Clone leaves blobs, documents, detail-table info and GCTP rows out; CloneEx below keeps
  // them.
  EXPECT_EQ(copy->BlobMngList()->Count(), 0);
  EXPECT_EQ(copy->DocMngList()->Count(), 0);
  EXPECT_EQ(copy->DetailTableInfoList()->Count(), 0);
  EXPECT_EQ(copy->ZBPrjData()->GCTPList()->Count(), 0);
  // Resources resolve within the copy.
  for (TCustomObject* o : *copy->XMJJList())
    for (TCustomObject* g : *static_cast<TXMJJ*>(o)->GLJGCList()) {
      auto* gc = static_cast<TGLJGC*>(g);
      ASSERT_EQ(gc->GLJHZList(), copy->GLJHZList());
      ASSERT_NE(gc->Get_GLJHZ(), nullptr) << gc->GLJBH;
    }
  for (TCustomObject* o : *copy->GLJHZList())
    for (TCustomObject* p : *static_cast<TGLJHZ*>(o)->PHBList())
      EXPECT_EQ(static_cast<TGLJPHB*>(p)->GLJHZList(), copy->GLJHZList());

  // A second project from another seed is attached so that CloneEx can be seen to copy it as well.
  prj->SetSndPrjData(NewSampleProject(22, 10).release());
  std::unique_ptr<TProjectData> ex(prj->CloneEx());
  EXPECT_EQ(ex->BlobMngList()->Count(), 1);
  EXPECT_EQ(ex->DocMngList()->Count(), 1);
  EXPECT_EQ(ex->DetailTableInfoList()->Count(), 1);
  EXPECT_EQ(ex->ZBPrjData()->GCTPList()->Count(), 1);
  ASSERT_NE(ex->SndPrjData(), nullptr);
  EXPECT_TRUE(SameUndoTree(*prj->SndPrjData(), *ex->SndPrjData(), &where)) << where;
  // The original can go first.
  prj.reset();
  for (TCustomObject* o : *ex->XMJJList())
    for (TCustomObject* g : *static_cast<TXMJJ*>(o)->GLJGCList()) ASSERT_NE(static_cast<TGLJGC*>(g)->Get_GLJHZ(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Review copies

TXMJJ* FirstOfKind(TProjectData& P, int32_t Zmlx) {
  // First item in list order whose ZMLX equals Zmlx, or null when there is none.
  for (TCustomObject* o : *P.XMJJList())
    if (static_cast<TXMJJ*>(o)->ZMLX == Zmlx) return static_cast<TXMJJ*>(o);
  return nullptr;
}

TEST(ProjectReview, SaveAsAuditPrjLinksEverythingToItself) {
  std::unique_ptr<TProjectData> prj = NewSampleProject(31, 60);
  TXMJJ* bill = FirstOfKind(*prj, ZMLX_QD);
  // A ReformLabel of "PAP" is expected to read "AP" once the audit copy is made.
  bill->ReformLabel = "PAP";
  prj->SetPrjFile("/tmp/review.zel");
  // prj becomes the role-1 project and keeps a role-0 copy as SndPrjData; that copy has no second
  // project of its own.
  TProjectData::SaveAsAuditPrj(prj, false);
  EXPECT_EQ(prj->PrjInfo()->AuditRole, 1);
  ASSERT_NE(prj->SndPrjData(), nullptr);
  TProjectData& snd = *prj->SndPrjData();
  EXPECT_EQ(snd.PrjInfo()->AuditRole, 0);
  EXPECT_EQ(snd.SndPrjData(), nullptr);
  // Every item, resource and fee gets one audit link, and each item link pairs an ID with the same
  // ID on the other side.
  ASSERT_EQ(prj->AuditXMJJList()->Count(), prj->XMJJList()->Count());
  for (TCustomObject* o : *prj->AuditXMJJList())
    EXPECT_EQ(static_cast<TAuditXMJJ*>(o)->SndID, static_cast<TAuditXMJJ*>(o)->AudID);
  EXPECT_EQ(prj->AuditGLJHZList()->Count(), prj->GLJHZList()->Count());
  int32_t fees = 0;
  for (TCustomObject* o : *prj->FeeMngList()) fees += static_cast<TFeeMng*>(o)->FeeList()->Count();
  EXPECT_EQ(prj->AuditFeeList()->Count(), fees);
  EXPECT_EQ(bill->ReformLabel, "AP");
  EXPECT_EQ(prj->Version()->FileType, "Zel4");
  // The submitted copy is numbered within each parent; sections share one counter.
  std::map<int32_t, int32_t> counter;
  for (TCustomObject* o : *snd.XMJJList()) {
    auto* x = static_cast<TXMJJ*>(o);
    // counter[PID] holds the last number given under that parent, and each row with FBID 1 must
    // carry the next one. For example, the third such child of one parent must read "3".
    if (x->FBID == 1) EXPECT_EQ(x->OrdCode, std::to_string(++counter[x->PID()])) << x->ZMMC;
  }

  TProjectData* reviewer = prj.get();
  TProjectData::LoadByAuditRole(prj, 1);  // already that role
  EXPECT_EQ(prj.get(), reviewer);
  // Marks one link so the exchange can be seen: after loading as role 0 the value appears as
  // SndID.
  prj->AuditXMJJList()->Rows(0)->AudID = 999;
  // prj is replaced by the role-0 project, which takes the former project as its SndPrjData and
  // keeps the file path.
  TProjectData::LoadByAuditRole(prj, 0);
  ASSERT_NE(prj.get(), reviewer);
  EXPECT_EQ(prj->PrjInfo()->AuditRole, 0);
  EXPECT_EQ(prj->SndPrjData(), reviewer);
  EXPECT_EQ(prj->PrjFile(), "/tmp/review.zel");
  EXPECT_EQ(prj->AuditXMJJList()->Rows(0)->SndID, 999);  // the two sides exchanged
  // Going back to role 1 gives the very same object, not a rebuilt one.
  TProjectData::LoadByAuditRole(prj, 1);
  EXPECT_EQ(prj.get(), reviewer);

  // Restarting brings the preparer's copy back first and drops the review state.
  TProjectData::SaveAsAuditPrj(prj, true);
  // After the restart the new second project has no second project of its own.
  EXPECT_EQ(prj->PrjInfo()->AuditRole, 1);
  ASSERT_NE(prj->SndPrjData(), nullptr);
  EXPECT_EQ(prj->SndPrjData()->SndPrjData(), nullptr);
}

TEST(ProjectReview, LoadXMJJAuditPutsBackWhatTheReviewLacks) {
  std::unique_ptr<TProjectData> prj = NewSampleProject(32, 60);
  TProjectData::SaveAsAuditPrj(prj, false);
  TProjectData& snd = *prj->SndPrjData();
  // Removes a quota item and its first resource from the audit side altogether, while the
  // submitted copy still holds both.
  TXMJJ* quota = FirstOfKind(*prj, ZMLX_DE);
  const int32_t qid = quota->ID();
  const auto* row = static_cast<TGLJGC*>(quota->GLJGCList()->GetItem(0));
  const std::string code = row->GLJBH;
  const int32_t gyf = row->GYF;
  prj->XMJJList()->DeleteXMJJ(quota);
  for (TCustomObject* o : *prj->XMJJList())  // the resource leaves the review entirely
    static_cast<TXMJJ*>(o)->GLJGCList()->FilterSelfNot({"GLJBH"}, {code});
  prj->GLJHZList()->Remove(prj->GLJHZList()->Get_GLJHZ(code, gyf));
  // An item the reviewer replaced by something else under the same ID, with its link gone.
  TXMJJ* bill = FirstOfKind(*prj, ZMLX_QD);
  bill->ZMMC = "另一个清单";
  bill->CKZMBH = "999999999";
  prj->AuditXMJJList()->Delete(prj->AuditXMJJList()->IndexOf(prj->AuditXMJJList()->FindBySndID(bill->ID())));

  // Brings the missing quota back from the submitted copy with zeroed quantity and amounts, marks
  // both sides with AuditStatus 1, links them to each other and puts the missing resource back
  // into the summary.
  prj->LoadXMJJAudit();
  TXMJJ* back = prj->XMJJList()->Get_XMJJ(qid);
  ASSERT_NE(back, nullptr);
  TXMJJ* submitted = snd.XMJJList()->Get_XMJJ(qid);
  EXPECT_DOUBLE_EQ(back->GCL, 0);
  EXPECT_DOUBLE_EQ(back->HJ[0], 0);
  EXPECT_DOUBLE_EQ(back->DJ[1], 0);
  EXPECT_EQ(back->AuditStatus, 1);
  EXPECT_EQ(submitted->AuditStatus, 1);
  EXPECT_EQ(back->AuditXMJJ(), submitted);
  EXPECT_EQ(submitted->AuditXMJJ(), back);
  EXPECT_EQ(back->GLJGCList()->Count(), submitted->GLJGCList()->Count());
  EXPECT_NE(prj->GLJHZList()->Get_GLJHZ(code, gyf), nullptr);
  for (TCustomObject* o : *prj->XMJJList())
    for (TCustomObject* g : *static_cast<TXMJJ*>(o)->GLJGCList()) {
      ASSERT_EQ(static_cast<TGLJGC*>(g)->GLJHZList(), prj->GLJHZList());
      ASSERT_NE(static_cast<TGLJGC*>(g)->Get_GLJHZ(), nullptr);
    }
  // The changed bill with no link stays unlinked even though its ID matches a submitted item.
  EXPECT_EQ(prj->AuditXMJJList()->FindBySndID(bill->ID()), nullptr);
  EXPECT_EQ(bill->AuditXMJJ(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Undo on the real model

class UndoOnRealModel : public ::testing::Test {
protected:
  void SetUp() override {
    // A sample of size 150 and its undo manager, made fresh for each test.
    prj = NewSampleProject(2024, 150);
    m = prj->UndoManager();
  }

  // Runs one command and keeps copies of the project before and after it.
  void Command(const std::string& Caption, const std::function<void()>& Body) {
    // before[i] and after[i] are full clones taken around command i. The ASSERT below requires
    // each command to add exactly one history entry, so the indexes of History and the clones line
    // up.
    before.emplace_back(prj->Clone());
    ASSERT_TRUE(m->PrepareUndo(prj.get(), Caption));
    Body();
    m->EndPrepareUndo();
    after.emplace_back(prj->Clone());
    ASSERT_EQ(int32_t(m->History.size()), int32_t(after.size())) << Caption << " recorded nothing";
  }

  void ExpectProject(const TBaseUndoObject& Expect, const std::string& When) {
    std::string where;
    // SameUndoTree fills where with the first difference it finds, which goes into the failure
    // message.
    EXPECT_TRUE(SameUndoTree(*prj, Expect, &where)) << When << ": " << where;
  }

  TXMJJ* Section(int32_t N) {
    std::vector<TXMJJ*> s;
    for (TCustomObject* o : *prj->XMJJList())
      if (static_cast<TXMJJ*>(o)->ZMLX == ZMLX_FB) s.push_back(static_cast<TXMJJ*>(o));
    // at() throws if the sample has fewer sections than asked for.
    return s.at(size_t(N));
  }

  std::unique_ptr<TProjectData> prj;
  TUndoManager* m = nullptr;
  std::vector<std::unique_ptr<TBaseUndoObject>> before, after;
};

TEST_F(UndoOnRealModel, CommandsUndoAndRedoExactly) {
  TXMJJList& items = *prj->XMJJList();
  // Adds a bill under the first section, a quota under it with six compositions on the first six
  // resources, and a new resource with one mix row inserted at index 3 of the summary.
  Command("add items", [&] {
    TXMJJ* sec = Section(0);
    int32_t seq = 0;
    // New rows take Sequence values after the highest one present.
    for (TCustomObject* o : items) seq = std::max(seq, static_cast<TXMJJ*>(o)->Sequence);
    auto* bill = new TXMJJ();
    bill->SetID(items.NewID());
    bill->SetPID(sec->ID());
    bill->ZMLX = ZMLX_QD;
    bill->ZMMC = "新增清单 挖一般土方";
    bill->DW = "m3";
    bill->GCL = 120;
    bill->Sequence = seq + 1;
    items.Add(bill);
    auto* quota = new TXMJJ();
    quota->SetID(items.NewID());
    quota->SetPID(bill->ID());
    quota->ZMLX = ZMLX_DE;
    quota->ZMMC = "挖掘机挖一般土方";
    quota->Sequence = seq + 2;
    quota->HJ[0] = 4567.8;
    for (int i = 0; i < 6; ++i) {
      auto* gc = new TGLJGC(prj->GLJHZList());
      gc->ID = i + 1;
      gc->GLJBH = static_cast<TGLJHZ*>(prj->GLJHZList()->GetItem(i))->GLJBH;
      gc->GCL = 0.5 + i;
      gc->XMJJ_ID = quota->ID();
      quota->GLJGCList()->Add(gc);
    }
    items.Add(quota);
    auto* res = new TGLJHZ();
    res->GLJBH = "800999";
    res->GLJMC = "现浇混凝土";
    res->GG = "C35";
    res->DW = "m3";
    auto* phb = new TGLJPHB(prj->GLJHZList());
    phb->GLJBH = res->GLJBH;
    phb->PHBCL_BH = static_cast<TGLJHZ*>(prj->GLJHZList()->GetItem(5))->GLJBH;
    phb->GCL = 0.45;
    res->PHBList()->Add(phb);
    prj->GLJHZList()->Insert(3, res);
  });
  // Deletes the second section through DeleteXMJJ, in one command.
  Command("delete a subtree", [&] { items.DeleteXMJJ(Section(1)); });
  // Moves the first child of section 0 under section 1 and sorts the list again.
  Command("move an item", [&] {
    TXMJJ* to = Section(1);
    TCustomObjList bills(false);
    items.LoadChildren(Section(0)->ID(), &bills);
    auto* bill = static_cast<TXMJJ*>(bills.GetItem(0));
    bill->SetPID(to->ID());
    int32_t seq = to->Sequence;
    bill->Sequence = seq;  // just after the section's own row, before its children
    // Lowering the section's Sequence by one lets the moved bill sort right after it.
    to->Sequence = seq - 1;
    items.FullSort();
  });
  // Mixes a rename, a tariff change, a delete and an insert of fees, UI state, a project option
  // and an indicator row in one command.
  Command("edit fees and the view state", [&] {
    auto* mng = static_cast<TFeeMng*>(prj->FeeMngList()->GetItem(0));
    mng->FeeFileName = "建筑工程（调整）";
    auto* fee = static_cast<TFee*>(mng->FeeList()->GetItem(4));
    fee->SetTariff(fee->Tariff() + 1.5);
    mng->FeeList()->Delete(6);
    auto* added = new TFee();
    added->ID = 999;
    added->FeeName = "暂列金额";
    added->SetVarCode("ZLJE");
    mng->FeeList()->Insert(2, added);
    prj->UIState()->SetPropValue("XMJJFocusRow", 42);
    prj->UIState()->SetPropValue("FeeFocusRow", 3);
    prj->PrjOptionList()->MakePrjOption("optSortMode")->SetValue("[ZJSX]");
    prj->ZBPrjData()->FBGCList()->Rows(0)->FBMC = "改名的分部";
  });

  // The view state moves between commands as the user works; undo brings back the one recorded.
  prj->UIState()->SetPropValue("XMJJFocusRow", 77);
  // Undo walks back from the last command; each step must match the clone taken before that
  // command.
  for (int32_t i = int32_t(before.size()) - 1; i >= 0; --i) {
    ASSERT_TRUE(m->CanUndo());
    m->Undo();
    ExpectProject(*before[size_t(i)], "after undo of command " + std::to_string(i));
  }
  EXPECT_FALSE(m->CanUndo());
  // Redo replays forward; each step must match the clone taken after its command.
  for (size_t i = 0; i < after.size(); ++i) {
    ASSERT_TRUE(m->CanRedo());
    m->Redo();
    ExpectProject(*after[i], "after redo of command " + std::to_string(i));
  }
  // Resource look-ups still resolve against the live summary after the replays.
  for (TCustomObject* o : items)
    for (TCustomObject* g : *static_cast<TXMJJ*>(o)->GLJGCList())
      ASSERT_EQ(static_cast<TGLJGC*>(g)->GLJHZList(), prj->GLJHZList());
}

TEST_F(UndoOnRealModel, CommandWithoutChangesIsDropped) {
  ASSERT_TRUE(m->PrepareUndo(prj.get(), "nothing"));
  m->EndPrepareUndo();
  // A command that changes nothing is not added to History.
  EXPECT_EQ(m->History.size(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Randomised commands on a project

class RandomProjectRun {
public:
  explicit RandomProjectRun(uint32_t Seed) : rng_(Seed), prj_(NewSampleProject(Seed, 60)) {
    m_ = prj_->UndoManager();
    // A huge MaxUndoCount keeps every entry, so states_ stays parallel to History; initial_ is the
    // project before any command.
    m_->MaxUndoCount = 1 << 30;
    initial_.reset(prj_->Clone());
  }

  // Each step is either a jump (about one in eight, once a command has been recorded) or a command
  // of one to three actions, and every step is checked. At the end the run undoes to the start and
  // redoes to the end, checking each state.
  void Run(int Commands, std::string& Failure) {
    for (int c = 0; c < Commands && Failure.empty(); ++c) {
      if (R(8) == 0 && !states_.empty()) {
        const int undoBefore = m_->UndoIndex;
        int what = R(3);
        if (what == 0)
          m_->Undo();
        else if (what == 1)
          m_->Redo();
        else
          m_->GotoIndex(R(int(m_->History.size()) + 1) - 1);
        if (m_->UndoIndex != undoBefore) current_.reset();  // a replay sets the view state again
        Check("after jump in command " + std::to_string(c), Failure);
        continue;
      }
      Command(Failure);
      Check("after command " + std::to_string(c), Failure);
    }
    int steps = 0;
    // steps counts the undos so the redo messages count back down from it.
    while (Failure.empty() && m_->CanUndo()) {
      m_->Undo();
      current_.reset();
      Check("after undo " + std::to_string(++steps), Failure);
    }
    while (Failure.empty() && m_->CanRedo()) {
      m_->Redo();
      Check("after redo " + std::to_string(--steps), Failure);
    }
  }

private:
  // Uniform integer in [0, N-1]; N <= 0 gives 0, so an empty list never builds an invalid
  // distribution.
  int R(int N) { return N <= 0 ? 0 : std::uniform_int_distribution<int>(0, N - 1)(rng_); }
  // Value from 0.00 to 999.99 in steps of 0.01.
  double D() { return R(100000) / 100.0; }

  // History and states_ must have the same length. The project must then match current_ after a
  // dropped command, else the clone at UndoIndex, else initial_ when UndoIndex is -1.
  void Check(const std::string& When, std::string& Failure) {
    if (states_.size() != m_->History.size()) {
      Failure = When + ": history holds " + std::to_string(m_->History.size());
      return;
    }
    const TBaseUndoObject* expect = current_ ? current_.get()
                                    : m_->UndoIndex >= 0 ? states_[size_t(m_->UndoIndex)].get()
                                                         : initial_.get();
    std::string where;
    if (!SameUndoTree(*prj_, *expect, &where)) Failure = When + ": project differs (" + where + ")";
  }

  // Random item, restricted to ZMLX Zmlx when Zmlx is not negative; null when nothing matches.
  TXMJJ* AnyItem(int32_t Zmlx = -1) {
    std::vector<TXMJJ*> v;
    for (TCustomObject* o : *prj_->XMJJList())
      if (Zmlx < 0 || static_cast<TXMJJ*>(o)->ZMLX == Zmlx) v.push_back(static_cast<TXMJJ*>(o));
    return v.empty() ? nullptr : v[size_t(R(int(v.size())))];
  }
  TGLJHZ* AnyResource() {
    TGLJHZList& l = *prj_->GLJHZList();
    return l.Count() ? l.Rows(R(l.Count())) : nullptr;
  }

  // One random edit out of fourteen choices; a choice does nothing when its targets are missing.
  void Action() {
    TXMJJList& items = *prj_->XMJJList();
    switch (R(14)) {
      case 0:
        if (TXMJJ* x = AnyItem()) {
          x->GCL = D();
          x->HJ[size_t(R(13))] = D();
          x->ZMMC += "改";
        }
        break;
      case 1: {  // a new bill item with a quota item
        TXMJJ* sec = AnyItem(ZMLX_FB);
        if (!sec) break;
        int32_t seq = 0;
        for (TCustomObject* o : items) seq = std::max(seq, static_cast<TXMJJ*>(o)->Sequence);
        auto* bill = new TXMJJ();
        bill->SetID(items.NewID());
        bill->SetPID(sec->ID());
        bill->ZMLX = ZMLX_QD;
        bill->Sequence = seq + 1;
        items.Add(bill);
        auto* q = new TXMJJ();
        q->SetID(items.NewID());
        q->SetPID(bill->ID());
        q->ZMLX = ZMLX_DE;
        q->Sequence = seq + 2;
        for (int i = R(4); i > 0; --i)
          if (TGLJHZ* r = AnyResource()) {
            auto* gc = new TGLJGC(prj_->GLJHZList());
            // Composition IDs count up from 1 within the quota.
            gc->ID = q->GLJGCList()->Count() + 1;
            gc->GLJBH = r->GLJBH;
            gc->GCL = D();
            q->GLJGCList()->Add(gc);
          }
        items.Add(q);
        break;
      }
      case 2:
        // Deletes in only one case out of three.
        if (R(3) == 0)
          if (TXMJJ* x = AnyItem()) items.DeleteXMJJ(x);
        break;
      case 3: {  // move an item under another parent
        TXMJJ* x = AnyItem(ZMLX_QD);
        TXMJJ* to = AnyItem(ZMLX_FB);
        if (!x || !to) break;
        x->SetPID(to->ID());
        x->Sequence = to->Sequence;
        items.FullSort();
        break;
      }
      case 4:
        if (TXMJJ* q = AnyItem(ZMLX_DE)) {
          TGLJGCList& l = *q->GLJGCList();
          int n = l.Count();
          if (n && R(2))
            l.Delete(R(n--));
          else if (n)
            static_cast<TGLJGC*>(l.GetItem(R(n)))->GCL = D();
          // Both indexes are drawn independently and may be equal.
          if (n > 1 && R(3) == 0) l.Move(R(n), R(n));
        }
        break;
      case 5:
        if (TGLJHZ* r = AnyResource()) {
          r->XXDJ = D();
          if (R(3) == 0) {
            auto* p = new TGLJPHB(prj_->GLJHZList());
            p->GLJBH = r->GLJBH;
            // r was found above, so the summary is not empty and AnyResource cannot return null
            // here.
            p->PHBCL_BH = AnyResource()->GLJBH;
            p->GCL = D();
            r->PHBList()->Insert(R(r->PHBList()->Count() + 1), p);
          }
        }
        break;
      case 6:
        if (R(2)) {
          auto* r = new TGLJHZ();
          // next_ makes each new resource code unique across the run.
          r->GLJBH = "N" + std::to_string(next_++);
          r->GLJMC = "新材料";
          prj_->GLJHZList()->Insert(R(prj_->GLJHZList()->Count() + 1), r);
        } else if (prj_->GLJHZList()->Count() > 1) {
          prj_->GLJHZList()->Delete(R(prj_->GLJHZList()->Count()));
        }
        break;
      case 7: {
        auto& mngs = *prj_->FeeMngList();
        if (!mngs.Count()) break;
        auto* mng = static_cast<TFeeMng*>(mngs.GetItem(R(mngs.Count())));
        TFeeList& fees = *mng->FeeList();
        int n = fees.Count();
        switch (R(4)) {
          case 0: if (n) static_cast<TFee*>(fees.GetItem(R(n)))->SetTariff(D()); break;
          case 1: if (n) fees.Delete(R(n)); break;
          case 2: {
            auto* f = new TFee();
            // next_ is read for the ID and then incremented, so the name carries the next value:
            // with next_ at 4, the ID is 1004 and the name ends in 5.
            f->ID = 1000 + next_++;
            f->FeeName = "附加费" + std::to_string(next_);
            fees.Insert(R(n + 1), f);
            break;
          }
          default: mng->FeeFileName += "*";
        }
        break;
      }
      case 8:
        // The view state moves with an edit: a command of view changes alone is not recorded,
        // and the state it leaves is what undo brings back with the next command.
        prj_->UIState()->SetPropValue("XMJJFocusRow", R(100));
        prj_->UIState()->SetPropValue("GLJHZSelectRows", std::to_string(R(100)));
        prj_->PrjInfo()->PrjName += "~";
        break;
      case 9:
        prj_->PrjOptionList()->MakePrjOption("opt" + std::to_string(R(8)))->SetValue(std::to_string(R(5)));
        break;
      case 10: {
        TZBPrjData& zb = *prj_->ZBPrjData();
        if (zb.FBGCList()->Count() == 0) break;
        TFBGC* f = zb.FBGCList()->Rows(R(zb.FBGCList()->Count()));
        if (R(2)) {
          f->HJ[size_t(R(13))] = D();
          f->FBMC += "改";
        } else if (f->XMJJList()->Count() && R(2)) {
          f->XMJJList()->Delete(R(f->XMJJList()->Count()));
        } else {
          TZB_XMJJ* l = f->XMJJList()->Added();
          l->ZMID = R(100);
          l->HJ[0] = D();
        }
        break;
      }
      case 11: {
        TZBPrjData& zb = *prj_->ZBPrjData();
        // Adds a fee row on a coin flip or when the list is empty; otherwise it deletes one.
        if (R(2) || zb.FYList()->Count() == 0)
          zb.FYList()->Added()->FYMC = "费用" + std::to_string(next_++);
        else
          zb.FYList()->Delete(R(zb.FYList()->Count()));
        if (R(2)) zb.TZMainList()->Added()->TZName = "特征" + std::to_string(next_++);
        break;
      }
      case 12:
        if (TXMJJ* x = AnyItem()) prj_->WriteSPYJ(x->ID(), "意见" + std::to_string(next_++));
        break;
      default: {
        auto& add = *prj_->PrjAddInfoList();
        if (add.Count()) static_cast<TPrjAddInfo*>(add.GetItem(R(add.Count())))->Value = std::to_string(D());
        prj_->PrjInfo()->PrjName += "·";
      }
    }
  }

  void Command(std::string& Failure) {
    const int histBefore = int(m_->History.size());
    const int undoBefore = m_->UndoIndex;
    // A refused prepare sets Failure, and Run stops at its next loop test.
    if (!m_->PrepareUndo(prj_.get(), "cmd")) Failure = "prepare refused";
    for (int i = 1 + R(3); i > 0; --i) Action();
    m_->EndPrepareUndo();
    // The command counts as recorded if History's length or UndoIndex changed.
    if (int(m_->History.size()) != histBefore || m_->UndoIndex != undoBefore) {
      // Cuts the states above UndoIndex, since the new command discards them, then appends the new
      // clone. For example, undone to index 1 of five entries, resize(2) keeps states 0 and 1 and
      // the new clone becomes state 2.
      states_.resize(size_t(undoBefore + 1));
      states_.emplace_back(prj_->Clone());
      current_.reset();
    } else {
      // Dropped: nothing but the view state changed, which the next replay will overwrite.
      current_.reset(prj_->Clone());
    }
  }

  std::mt19937 rng_;
  std::unique_ptr<TProjectData> prj_;
  TUndoManager* m_ = nullptr;
  std::unique_ptr<TBaseUndoObject> initial_;
  std::vector<std::unique_ptr<TBaseUndoObject>> states_;  // the project after each History entry
  std::unique_ptr<TBaseUndoObject> current_;              // the project after a dropped command
  // Counter for unique names and IDs across all actions of a run.
  int next_ = 0;
};

TEST(ProjectDataRandomUndo, CommandsUndoAndRedoToTheirCopies) {
  std::vector<uint32_t> seeds{1, 2, 3, 4, 5};
  // SHARERT_PRJ_UNDO_SEED replaces the five seeds with one, parsed as decimal, to rerun a failing
  // seed alone.
  if (const char* s = std::getenv("SHARERT_PRJ_UNDO_SEED")) seeds = {uint32_t(std::strtoul(s, nullptr, 10))};
  for (uint32_t seed : seeds) {
    std::string failure;
    RandomProjectRun run(seed);
    // An exception becomes the failure text, so its seed is still reported.
    try {
      run.Run(120, failure);
    } catch (const std::exception& e) {
      failure = std::string("exception: ") + e.what();
    }
    EXPECT_EQ(failure, "") << "seed " << seed << " (rerun: SHARERT_PRJ_UNDO_SEED=" << seed << ")";
  }
}

}  // namespace
}  // namespace sharert

// ---------------------------------------------------------------------------------------------
// Files

using namespace sharert;
using testrec::ProjectFiles;

namespace {

std::string AddInfo(TProjectData& P, const char* Name) {
  for (TCustomObject* o : *P.PrjAddInfoList()) {
    auto* a = static_cast<TPrjAddInfo*>(o);
    if (a->PID == 0 && a->Name == Name) return a->Value;
  }
  return "<none>";
}

}  // namespace

TEST_F(ProjectFiles, SaveReplacesTheFileOnlyWhenComplete) {
  auto p = NewSampleProject(21, 120);
  p->SaveAs(Path("p.zky"));
  const std::string before = ReadFileBytes(Path("p.zky"));
  // The working-copy path must survive each failed save unchanged.
  const std::string copy = p->WorkingCopy();
  const size_t files = FileCount();
  p->XMJJList()->Rows(3)->ZMMC = "改过的名称";
  p->SetModified(true);
  // A failure of each step of writing the new file: a write (disk full), the flush, the rename.
  for (platform::SysCall step : {platform::SysCall::Write, platform::SysCall::Fsync, platform::SysCall::Rename}) {
    // The fault hook makes only the chosen system call fail with ENOSPC; every other call
    // proceeds.
    platform::SetFaultHook([step](platform::SysCall c) { return c == step ? ENOSPC : 0; });
    EXPECT_THROW(p->Save(), Exception);
    platform::SetFaultHook(nullptr);
    EXPECT_EQ(ReadFileBytes(Path("p.zky")), before);
    EXPECT_TRUE(p->Modified());
    EXPECT_EQ(p->WorkingCopy(), copy);
    EXPECT_EQ(FileCount(), files);  // no temporary file left behind
  }
  // A save that completes clears Modified and moves to a new working copy, and the old copy is
  // gone from disk.
  p->Save();
  EXPECT_FALSE(p->Modified());
  EXPECT_NE(p->WorkingCopy(), copy);
  EXPECT_FALSE(platform::GetPathKind(copy) == platform::PathKind::File);
  TProjectData back;
  back.LoadFromFile(Path("p.zky"));
  EXPECT_EQ(back.XMJJList()->Rows(3)->ZMMC, "改过的名称");
}

// A detail row put under its master without its link columns set is stored under that master:
// its links come from the master when the rows are gathered for saving.
TEST_F(ProjectFiles, DetailRowsWithUnsetLinksSurviveSaveAndLoad) {
  TPrjTableList& t = Prj_Tables();
  for (int32_t i = 0; i < t.Count(); ++i) {
    const TPrjTable& tab = *t.Rows(i);
    // Each detail table that is not single gets a fresh project holding one master with one child.
    if (!tab.IsDetail() || tab.IsSingle()) continue;
    SCOPED_TRACE(tab.TableName);
    const TPrjTable& master = *t.GetPrjTable(tab.MasterTable);
    auto p = std::make_unique<TProjectData>();
    // TTableRows gives the list on this project that a table's records go into.
    TTableRows rows(*p);
    std::unique_ptr<TBaseUndoObject> m(master.NewRecord(p->GLJHZList()));
    testrec::FillRecord(*m, 7);
    // An item master is set to PID 0 and ZMLX 1 before it is added.
    if (auto* x = dynamic_cast<TXMJJ*>(m.get())) {
      x->SetPID(0);
      x->ZMLX = 1;
    }
    TBaseUndoObject* held = m.get();
    rows.ListOf(master)->Add(m.release());
    std::unique_ptr<TBaseUndoObject> d(tab.NewRecord(p->GLJHZList()));
    testrec::FillRecord(*d, 3);  // links name no master
    held->AddListObject(tab.MasterKind, 0, d.release());
    p->SaveAs(Path("links.zky"));

    TProjectData back;
    back.LoadFromFile(Path("links.zky"));
    TCustomObjList* masters = TTableRows(back).ListOf(master);
    ASSERT_EQ(masters->Count(), 1);
    auto* bm = static_cast<TBaseUndoObject*>(masters->GetItem(0));
    ASSERT_EQ(bm->ObjectCount(tab.MasterKind), 1);
    // After loading, each link column of the child must equal the master's matching key column,
    // compared as strings.
    for (size_t k = 0; k < tab.LinkColumns.size(); ++k)
      EXPECT_EQ(bm->GetObject(tab.MasterKind, 0)->GetPropValue(tab.LinkColumns[k]).AsString(),
                bm->GetPropValue(tab.KeyColumns[k]).AsString());
  }
}

TEST_F(ProjectFiles, SavesStampTheirDates) {
  TProjectData p;
  p.PrjInfo()->DEKID = 10010101;  // region 1001 also keeps "编制日期"
  for (const char* n : {"修改日期", "编制日期"}) {
    auto* a = new TPrjAddInfo();
    a->Name = n;
    p.PrjAddInfoList()->Add(a);
  }
  // The date of the day the save ran: the day before it or the day after it, when it ran
  // across midnight.
  auto savedToday = [&](const char* Name, const char* Format, auto&& Save) {
    const std::string before = TodayText(Format);
    Save();
    const std::string after = TodayText(Format), stamped = AddInfo(p, Name);
    EXPECT_TRUE(stamped == before || stamped == after) << Name << ": " << stamped << ", today " << before;
  };
  // SaveAs stamps the modification date as year-month-day but leaves the "编制日期" row empty; the
  // plain Save below then stamps that row in the long format.
  savedToday("修改日期", "%Y-%m-%d", [&] { p.SaveAs(Path("d.zky")); });
  EXPECT_EQ(AddInfo(p, "编制日期"), "");
  savedToday("编制日期", "%Y年%m月%d日", [&] { p.Save(); });
}

TEST_F(ProjectFiles, LockAndChangeOnDisk) {
  auto p = NewSampleProject(22, 30);
  p->SaveAs(Path("l.zky"));
  // An existing, unlocked file reads as not locked, while a missing file reads as locked.
  EXPECT_FALSE(TProjectData::CheckPrjFileLocked(Path("l.zky")));
  p->LockPrjFile();
  EXPECT_TRUE(p->PrjFileLocked());
  EXPECT_TRUE(TProjectData::CheckPrjFileLocked(Path("l.zky")));
  p->Save();  // the lock is released for the save and taken again on the new file
  EXPECT_TRUE(p->PrjFileLocked());
  EXPECT_TRUE(TProjectData::CheckPrjFileLocked(Path("l.zky")));
  p->UnLockPrjFile();
  EXPECT_FALSE(TProjectData::CheckPrjFileLocked(Path("l.zky")));
  EXPECT_TRUE(TProjectData::CheckPrjFileLocked(Path("absent.zky")));

  TProjectData q;
  q.LoadFromFile(Path("l.zky"));
  EXPECT_FALSE(q.CheckPrjFileModified());
  // Moving the file's time back an hour makes it differ from the time recorded at load, so
  // CheckPrjFileModified reports a change.
  std::filesystem::last_write_time(Path("l.zky"), std::filesystem::last_write_time(Path("l.zky")) - std::chrono::hours(1));
  EXPECT_TRUE(q.CheckPrjFileModified());
  const std::string copy = q.WorkingCopy();
  EXPECT_TRUE(platform::GetPathKind(copy) == platform::PathKind::File);
  std::string other;
  {
    // This project is destroyed at the end of the block, which removes its own working copy but
    // not q's.
    TProjectData gone;
    gone.LoadFromFile(Path("l.zky"));
    other = gone.WorkingCopy();
  }
  EXPECT_FALSE(platform::GetPathKind(other) == platform::PathKind::File);
  EXPECT_TRUE(platform::GetPathKind(copy) == platform::PathKind::File);  // each project deletes only its own copy
}

// Opening copies the file to a working copy in the temporary folder; a full disk (a file-size
// limit on a child) that cuts the copy short leaves no partial copy there.
TEST_F(ProjectFiles, OpeningOnAFullDiskLeavesNoWorkingCopy) {
  auto p = NewSampleProject(24, 60);
  p->SaveAs(Path("w.zky"));
  // The file must be larger than 8192 bytes so that a 4096-byte file-size limit cuts the copy
  // short.
  ASSERT_GT(std::filesystem::file_size(Path("w.zky")), 8192u);
  const std::string temp = Path("temp/");
  std::filesystem::create_directories(temp);
  // The load runs in a child process with the file-size limit and TMPDIR pointed at temp, so the
  // working copy is made there.
  int code = sharert::testing::RunInChild([&] {
    ::setenv("TMPDIR", temp.c_str(), 1);
    TProjectData q;
    q.LoadFromFile(Path("w.zky"));
    return 0;
  }, {rlim_t(4096)});
  EXPECT_EQ(code, 100);
  // temp must be empty: nothing of the cut-short working copy stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp), {}), 0);
}

TEST_F(ProjectFiles, BackgroundSaveWritesASnapshot) {
  auto p = NewSampleProject(23, 150);
  p->SaveAs(Path("bg.zky"));
  p->XMJJList()->Rows(1)->ZMMC = "后台保存";
  p->SetModified(true);
  // SaveByThread clears Modified at once, before the thread has written anything.
  p->SaveByThread();
  EXPECT_FALSE(p->Modified());
  p->XMJJList()->Rows(1)->ZMMC = "保存之后又改";  // the snapshot was taken before
  // WaitingThread blocks until the save ends; no save thread is running afterwards.
  WaitingThread();
  EXPECT_EQ(RunningSaveThreads(), 0);
  TProjectData back;
  back.LoadFromFile(Path("bg.zky"));
  EXPECT_EQ(back.XMJJList()->Rows(1)->ZMMC, "后台保存");
}

namespace {
// The outcome of one background save, waited for by the test.
struct SaveOutcome {
  // The callback sets the promise once with the error text, which is empty on success.
  std::promise<std::string> done;
  std::future<std::string> result = done.get_future();
  TSaveDone Callback() {
    return [this](const std::string&, const std::string& Error) { done.set_value(Error); };
  }
  std::string Wait() {
    // Waits at most a minute, so a hung save fails the test instead of blocking it.
    if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << "the background save did not end within a minute";
      return "(still running)";
    }
    return result.get();
  }
};
struct HookReset {
  // Removes the save-thread hook when the scope ends, even when an assertion returns early.
  ~HookReset() { SetSaveThreadHook(nullptr); }
};
}  // namespace

// A background save that cannot write keeps the project modified and says so: to its
// callback, through BackgroundSaveError, and at the next SaveByThread, which raises it once.
TEST_F(ProjectFiles, FailedBackgroundSaveKeepsTheProjectModified) {
  auto p = NewSampleProject(24, 30);
  p->SaveAs(Path("ok.zky"));
  // The folder does not exist, so the background write must fail.
  p->SetPrjFile(Path("no-such-folder/bg.zky"));
  p->SetModified(true);
  SaveOutcome failed;
  p->SaveByThread(failed.Callback());
  const std::string error = failed.Wait();
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(p->Modified());
  EXPECT_NE(p->BackgroundSaveError().find("bg.zky"), std::string::npos) << p->BackgroundSaveError();
  EXPECT_FALSE(std::filesystem::exists(Path("no-such-folder/bg.zky")));
  // The next SaveByThread throws with the earlier error in its message.
  try {
    p->SaveByThread();
    ADD_FAILURE() << "the failure of the earlier save was not reported";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find(error), std::string::npos) << e.what();
  }
  EXPECT_TRUE(p->Modified());  // reported, and still not saved
  EXPECT_EQ(RunningSaveThreads(), 0);

  // A save that works clears it.
  p->SetPrjFile(Path("ok.zky"));
  SaveOutcome saved;
  p->SaveByThread(saved.Callback());
  EXPECT_EQ(saved.Wait(), "");
  EXPECT_FALSE(p->Modified());
  EXPECT_EQ(p->BackgroundSaveError(), "");
}

// Two background saves of one file that overlap: the later snapshot is the one kept, even
// when the earlier save finishes last; both report success.
TEST_F(ProjectFiles, OverlappingBackgroundSavesKeepTheLaterSnapshot) {
  auto p = NewSampleProject(25, 30);
  p->SaveAs(Path("two.zky"));
  HookReset reset;
  std::promise<void> release, entered;
  std::shared_future<void> go = release.get_future().share();
  std::future<void> firstHeld = entered.get_future();
  // calls counts hook entries; only the first blocks on go, after signalling entered.
  std::atomic<int> calls{0};
  // go is captured by value, so the hook holds its own shared future.
  SetSaveThreadHook([&, go](const std::string&) {
    if (calls++ == 0) {  // the first save waits until the second is written
      entered.set_value();
      go.wait();
    }
  });
  p->PrjInfo()->PrjName = "第一次";
  SaveOutcome first, second;
  p->SaveByThread(first.Callback());
  // The second save starts only once the first is held, so that it is the first that waits.
  EXPECT_EQ(firstHeld.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  p->PrjInfo()->PrjName = "第二次";
  p->SaveByThread(second.Callback());
  // The second save finishes while the first one is still held in the hook.
  EXPECT_EQ(second.Wait(), "");
  release.set_value();
  // The first save ends last but must not replace the second snapshot on disk.
  EXPECT_EQ(first.Wait(), "");
  EXPECT_FALSE(p->Modified());
  TProjectData back;
  back.LoadFromFile(Path("two.zky"));
  EXPECT_EQ(back.PrjInfo()->PrjName, "第二次");
}

// WaitingThread gives up on a save that hangs after its limit; the project then counts as
// modified, until the save does end.
TEST_F(ProjectFiles, WaitingForBackgroundSavesHasALimit) {
  auto p = NewSampleProject(26, 20);
  p->SaveAs(Path("hang.zky"));
  HookReset reset;
  std::promise<void> release;
  std::shared_future<void> go = release.get_future().share();
  // Every save blocks in the hook until release is set.
  SetSaveThreadHook([go](const std::string&) { go.wait(); });
  SaveOutcome hung;
  p->SaveByThread(hung.Callback());
  EXPECT_FALSE(p->Modified());
  auto start = std::chrono::steady_clock::now();
  // Returns 1, the one save still running, after three waits, and stops counting it as running.
  EXPECT_EQ(WaitingThread(3), 1);  // 3 steps of 100 ms
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(300));
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_EQ(RunningSaveThreads(), 0);
  // Giving up turns Modified back on and records a BackgroundSaveError.
  EXPECT_TRUE(p->Modified());
  EXPECT_NE(p->BackgroundSaveError(), "");
  // Once released, the save completes and clears Modified; a later wait finds nothing running.
  release.set_value();
  EXPECT_EQ(hung.Wait(), "");
  EXPECT_FALSE(p->Modified());
  EXPECT_EQ(WaitingThread(3), 0);
}
