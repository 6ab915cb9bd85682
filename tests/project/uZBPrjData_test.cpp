/*
 * Tests the indicator data a project holds, reached through TProjectData::ZBPrjData. It checks how
 * kind numbers map onto the object lists and which errors bad kinds or indexes raise. It checks
 * how ListByTable returns either a list the data owns or a non-owning list of detail rows gathered
 * from their master rows, which the caller deletes. It also covers the project figures read
 * through the owner, lookups by expression, cloning and clearing, and a round trip through a saved
 * indicator file. Apart from the standalone orphan and the clone, each test works on indicator
 * data whose owner is the project that built it.
 */
#include "Share/project/uZBPrjData.h"
#include "Share/project/uProjectUtils.h"

#include <gtest/gtest.h>

#include "Share/project/uProjectData.h"

#include <unistd.h>

#include <filesystem>

#include "ProjectFileFixture.h"
#include "tests/core/ChildProcess.h"
#include "Share/platform/Exception.h"
#include "Share/platform/Streams.h"
#include "Share/project/uProjectSaver.h"
#include "interfaces/uMatrix.h"

namespace sharert {
namespace {

// Runs F and returns the message of the TUndoException it throws, or "(no error)" when it returns
// normally; exceptions of other types pass through to the test.
std::string UndoMessage(const std::function<void()>& F) {
  try {
    F();
  } catch (const TUndoException& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(ZBPrjData, ObjectKindsAddressTheTwelveLists) {
  TProjectData prj;
  TZBPrjData& zb = *prj.ZBPrjData();
  EXPECT_EQ(zb.Owner(), &prj);
  EXPECT_EQ(zb.ObjListCount(), 12);
  // Kinds run 0 to 11 in this order, and KindList must return the very list object, so the
  // comparison is by pointer.
  const std::vector<std::pair<int32_t, TCustomObjList*>> kinds{
      {0, zb.ZBGLList()},  {1, zb.GCTZList()},   {2, zb.FBGCList()},     {3, zb.Zb_TxmjjList()},
      {4, zb.GLJFLList()}, {5, zb.ZYXMList()},   {6, zb.ZYGLJList()},    {7, zb.FYList()},
      {8, zb.TZMainList()}, {9, zb.TZDetailList()}, {10, zb.ZBZDList()}, {11, zb.ColorSetList()}};
  for (const auto& [kind, list] : kinds) EXPECT_EQ(zb.KindList(kind), list) << kind;
  // One row added to FYList shows that kind 7 counts it and GetObject(7, 0) returns that same row,
  // so the kind-based accessors read the list directly.
  zb.FYList()->Added();
  EXPECT_EQ(zb.ObjectCount(7), 1);
  EXPECT_EQ(zb.GetObject(7, 0), zb.FYList()->Rows(0));

  // Kind 12 is one past the last list and -1 is below the first. The count and get accessors
  // report a list-index error, while add, delete and exchange report an unknown list name.
  EXPECT_EQ(UndoMessage([&] { zb.ObjectCount(12); }), "Error ListIndex");
  EXPECT_EQ(UndoMessage([&] { zb.GetObject(-1, 0); }), "Error ListIndex");
  EXPECT_EQ(UndoMessage([&] { zb.AddListObject(12, 0, new TFY()); }), "no such listname");
  EXPECT_EQ(UndoMessage([&] { zb.DeleteListObject(12, 0, 1); }), "no such listname");
  EXPECT_EQ(UndoMessage([&] { zb.ExchangeListObject(12, 1, 0); }), "no such listname");
  // DeleteListObject takes a kind, an index and an id. Index 3 is out of range with one row, and
  // id 42 does not match the row's id; each failure has its own message.
  EXPECT_EQ(UndoMessage([&] { zb.DeleteListObject(7, 3, 1); }), "TZBPrjData.DeleteListObject FYList index error");
  EXPECT_EQ(UndoMessage([&] { zb.DeleteListObject(7, 0, 42); }), "TZBPrjData.DeleteListObject FYList error");
  // Once the row's id equals the id passed, the same call removes the row.
  zb.FYList()->Rows(0)->SetId(42);
  zb.DeleteListObject(7, 0, 42);
  EXPECT_EQ(zb.FYList()->Count(), 0);
}

TEST(ZBPrjData, ListByTableGathersDetailRowsFromTheirMasters) {
  TProjectData prj;
  TZBPrjData& zb = *prj.ZBPrjData();
  // Two divisions, each with one GLZM row and two XMJJ rows; only the first gets a ZX row. The
  // totals expected below are therefore 2, 4 and 1.
  for (int i = 0; i < 2; ++i) {
    TFBGC* f = zb.FBGCList()->Added();
    f->GLZMList()->Added();
    f->XMJJList()->Added();
    f->XMJJList()->Added();
    if (i == 0) f->AddFBGCZX(1);
  }
  zb.GLJFLList()->Added()->GLZMList()->Added();
  zb.ZBGLList()->Added()->ZBMSList()->Added();

  // temp is an out flag. ListByTable clears it for a list the data owns and sets it for a list
  // built on the spot, which the caller must then delete.
  bool temp = true;
  EXPECT_EQ(zb.ListByTable("zb_fbgc", temp), zb.FBGCList());
  EXPECT_FALSE(temp);
  EXPECT_EQ(zb.ListByTable("ZB_PrjOption", temp), zb.ZBOptionList());
  const std::vector<std::pair<const char*, int32_t>> detail{
      {"ZB_FBGC_GLZM", 2}, {"ZB_XMJJ", 4}, {"Zb_FBGCZX", 1}, {"ZB_GLJFL_GLZM", 1}, {"Zb_ZBMS", 1}, {"Nothing", 0}};
  for (const auto& [name, count] : detail) {
    // Each gathered list is held by unique_ptr because temp is true. It does not own its rows,
    // which stay with their masters, so freeing it leaves them alone. An unknown table name yields
    // an empty list, not null.
    std::unique_ptr<TCustomObjList> l(zb.ListByTable(name, temp));
    EXPECT_TRUE(temp) << name;
    EXPECT_FALSE(l->OwnsObjects()) << name;
    EXPECT_EQ(l->Count(), count) << name;
  }
}

TEST(ZBPrjData, ProjectFiguresAndCalculationKind) {
  TProjectData prj;
  TZBPrjData& zb = *prj.ZBPrjData();
  EXPECT_DOUBLE_EQ(zb.GetBuildArea(), 1);  // no area: divided by 1
  prj.PrjInfo()->BuildArea = 2500;
  EXPECT_DOUBLE_EQ(zb.GetBuildArea(), 2500);
  // The money total also starts at 1, like the area.
  EXPECT_DOUBLE_EQ(zb.GetMoneyTotal(), 1);
  prj.PrjInfo()->MoneyTotal = 8e6;
  EXPECT_DOUBLE_EQ(zb.GetMoneyTotal(), 1);  // taken only by GetBaseInfos
  zb.GetBaseInfos();
  EXPECT_DOUBLE_EQ(zb.GetMoneyTotal(), 8e6);
  prj.PrjInfo()->DQID = 1001;
  EXPECT_EQ(zb.GetDQID(), 1001);

  // The result depends on the budget method as well as on the option: method 1 gives DE despite
  // the stored QD, while method 9 gives the stored QD.
  zb.ZBOptionList()->MakePrjOption("CalType")->SetValue("QD");
  prj.PrjInfo()->BudgetMethod = 1;
  EXPECT_EQ(zb.GetZBCalType(), "DE");
  prj.PrjInfo()->BudgetMethod = 9;
  EXPECT_EQ(zb.GetZBCalType(), "QD");

  // Indicator data built alone has no owner, yet it still answers with area 1 and calculation kind
  // DE.
  TZBPrjData orphan;
  EXPECT_DOUBLE_EQ(orphan.GetBuildArea(), 1);
  EXPECT_EQ(orphan.GetZBCalType(), "DE");
}

TEST(ZBPrjData, DivisionWithoutAreaHasQuantityAsDfyl) {
  TProjectData prj;
  TZBPrjData& zb = *prj.ZBPrjData();
  TFBGC* f = zb.FBGCList()->Added();
  TZB_XMJJ* x = f->XMJJList()->Added();
  x->GCL = 42;
  x->FBHSXS = 1;
  // With no build area set, the area passed is 1, so the expected DFYL equals the quantity: GCL 42
  // with FBHSXS 1 gives 42.
  f->CalByZM(zb.GetBuildArea(), zb.GetMoneyTotal());
  EXPECT_DOUBLE_EQ(f->DFYL, 42);
}

TEST(ZBPrjData, ValuesByExpressionAndLookups) {
  TProjectData prj;
  TZBPrjData& zb = *prj.ZBPrjData();
  TFBGC* f = zb.FBGCList()->Added();
  f->BDS = "FB1";
  f->DFYL = 2;
  f->DFZJ = 3;
  TGLJFL* g = zb.GLJFLList()->Added();
  g->BDS = "CL1";
  g->DFZJ = 4;
  g->DFYL = 5;
  g->HJ = 6;
  double v = -1;
  // Each case holds a tag, an expression, the expected found flag and the expected value. Tags 1
  // and 2 read DFZJ and DFYL of division FB1, matched whatever the case, as "fb1" shows. Tags 3, 4
  // and 6 read DFZJ, DFYL and HJ of group CL1. Tag 1 on a group and tag 7 on a division find
  // nothing and set v to 0.
  const std::vector<std::tuple<int32_t, const char*, bool, double>> cases{
      {1, "fb1", true, 3}, {2, "FB1", true, 2}, {3, "CL1", true, 4}, {4, "CL1", true, 5},
      {6, "CL1", true, 6}, {1, "CL1", false, 0}, {7, "FB1", false, 0}};
  for (const auto& [tag, expr, found, value] : cases) {
    EXPECT_EQ(zb.GetZBValueByBDS(tag, expr, v), found) << tag << expr;
    EXPECT_DOUBLE_EQ(v, value) << tag << expr;
  }
  // Once the division has a ZX row, tag 5 reads that row's HJ, 99. Tag 1 then reads the ZX row's
  // DFZJ, 7, instead of the division's own 3.
  f->AddFBGCZX(1)->HJ = 99;
  f->FBGCZX()->DFZJ = 7;
  EXPECT_TRUE(zb.GetZBValueByBDS(5, "FB1", v));
  EXPECT_DOUBLE_EQ(v, 99);
  EXPECT_TRUE(zb.GetZBValueByBDS(1, "FB1", v));
  EXPECT_DOUBLE_EQ(v, 7);

  // Get_ZBGL searches by ZBID and returns null for an id that no row has.
  zb.ZBGLList()->Added()->ZBID = 12;
  EXPECT_EQ(zb.Get_ZBGL(12), zb.ZBGLList()->Rows(0));
  EXPECT_EQ(zb.Get_ZBGL(13), nullptr);
}

TEST(ZBPrjData, ClearAndCloneLeaveThePicturesAlone) {
  TProjectData prj;
  TZBPrjData& zb = *prj.ZBPrjData();
  zb.FBGCList()->Added()->AddFBGCZX(1);
  zb.GCTPList()->Added()->TPMC = "效果图";
  zb.ZBMSList()->Added();
  zb.ZBOptionList()->MakePrjOption("CalType");
  zb.Zb_TGljhzList()->Added();

  // DoClone returns a new object the caller owns. It has no owner, copies divisions with their ZX
  // rows and the options, and leaves out the pictures.
  std::unique_ptr<TZBPrjData> copy(static_cast<TZBPrjData*>(zb.DoClone()));
  EXPECT_EQ(copy->Owner(), nullptr);
  EXPECT_EQ(copy->FBGCList()->Count(), 1);
  EXPECT_NE(copy->FBGCList()->Rows(0)->FBGCZX(), nullptr);
  EXPECT_EQ(copy->GCTPList()->Count(), 0);
  EXPECT_EQ(copy->ZBOptionList()->Count(), 1);

  // Clearing empties every list checked here, pictures included, while the clone keeps its
  // division.
  zb.ClearPrjData();
  EXPECT_EQ(zb.FBGCList()->Count(), 0);
  EXPECT_EQ(zb.GCTPList()->Count(), 0);
  EXPECT_EQ(zb.ZBOptionList()->Count(), 0);
  EXPECT_EQ(zb.ZBMSList()->Count(), 0);
  EXPECT_EQ(zb.Zb_TGljhzList()->Count(), 0);
  EXPECT_EQ(copy->FBGCList()->Count(), 1);
}

}  // namespace
}  // namespace sharert

// ---------------------------------------------------------------------------------------------
// The indicator file

namespace sharert {
namespace {

using testrec::FillEveryTable;
using testrec::ProjectFiles;

TEST_F(ProjectFiles, IndicatorFileRoundTrip) {
  TProjectData src;
  FillEveryTable(src);
  TZBPrjData& zb = *src.ZBPrjData();
  std::swap(zb.FBGCList()->Rows(0)->XSSX, zb.FBGCList()->Rows(1)->XSSX);  // the second shown first
  zb.SaveAs(Path("zb.zbf"));

  TProjectData dst;
  FillEveryTable(dst, 2, 5);  // other values everywhere: replaced, not merged
  dst.ZBPrjData()->LoadFromFile(Path("zb.zbf"));
  TZBPrjData& back = *dst.ZBPrjData();
  ASSERT_EQ(back.FBGCList()->Count(), 2);
  EXPECT_EQ(back.FBGCList()->Rows(0)->FBBH, zb.FBGCList()->Rows(1)->FBBH);  // sorted by XSSX
  zb.FBGCList()->SortBySequence();  // the source in the reader's order
  // Only indicator tables, and the multi-row detail tables whose master is an indicator table, are
  // compared. Each must hold two rows on both sides, and FirstStoredDifference returns an empty
  // string when their stored fields agree.
  for (int32_t i = 0; i < Prj_Tables().Count(); ++i) {
    const TPrjTable& t = *Prj_Tables().Rows(i);
    const bool detail = t.IsDetail() && !t.IsSingle();
    if (!t.Indicator && !(detail && Prj_Tables().GetPrjTable(t.MasterTable)->Indicator)) continue;
    SCOPED_TRACE(t.TableName);
    // ListByTable may build a list on the spot; it goes into a unique_ptr only when the flag says
    // so, which keeps lists the data owns from being freed.
    bool ta = false, tb = false;
    std::unique_ptr<TCustomObjList> ha, hb;
    TCustomObjList* la = zb.ListByTable(t.TableName, ta);
    if (ta) ha.reset(la);
    TCustomObjList* lb = back.ListByTable(t.TableName, tb);
    if (tb) hb.reset(lb);
    ASSERT_EQ(la->Count(), 2);
    ASSERT_EQ(lb->Count(), 2);
    for (int32_t r = 0; r < 2; ++r)
      EXPECT_EQ(FirstStoredDifference(*static_cast<TBaseUndoObject*>(la->GetItem(r)),
                                      *static_cast<TBaseUndoObject*>(lb->GetItem(r))),
                "");
  }
  // The project's own tables are not touched.
  EXPECT_EQ(dst.XMJJList()->Count(), 2);
  // The project's XMJJ rows still carry the values of dst's own fill, seen in the first characters
  // of ZMBH.
  EXPECT_EQ(dst.XMJJList()->Rows(0)->ZMBH.substr(0, 4), "值5");
}

TEST_F(ProjectFiles, IndicatorFileErrors) {
  TProjectData p;
  FillEveryTable(p);
  // The read-only file holding "old" must come through the failed save unchanged.
  WriteFileAtomic(Path("ro.zbf"), "old");
  std::filesystem::permissions(Path("ro.zbf"), std::filesystem::perms::owner_read);
  // Root may write anything, so the save runs as an unprivileged user in a child process.
  int code = sharert::testing::RunInChild([&] {
    try {
      p.ZBPrjData()->SaveAs(Path("ro.zbf"));
    } catch (const Exception& e) {
      // The child exits 0 only for the expected cannot-overwrite message, 1 for any other message,
      // and 2 when no exception is thrown, so the code tells which case occurred.
      return std::string(e.what()) == "文件“" + Path("ro.zbf") + "”无法覆盖" ? 0 : 1;
    }
    return 2;
  }, {.Unprivileged = true});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFileBytes(Path("ro.zbf")), "old");
  // A file without descriptions leaves every indicator's column list empty.
  TFileDB db;
  // Only the Zb_ZBGL table is written, from the filled project's two indicator rows, with no
  // description table beside it.
  TMatrix m;
  RecordsToMatrix(*p.ZBPrjData()->ZBGLList(), m);
  db.Put("Zb_ZBGL", m);
  db.SaveToFile(Path("nozbms.zbf"));
  TProjectData q;
  q.ZBPrjData()->LoadFromFile(Path("nozbms.zbf"));
  ASSERT_EQ(q.ZBPrjData()->ZBGLList()->Count(), 2);
  EXPECT_EQ(q.ZBPrjData()->ZBGLList()->Rows(0)->ZBMSList()->Count(), 0);
  // Loading a path that does not exist raises Exception.
  EXPECT_THROW(q.ZBPrjData()->LoadFromFile(Path("absent.zbf")), Exception);
}

}  // namespace
}  // namespace sharert
