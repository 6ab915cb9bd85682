// The project utilities: project files and editions, a budget item's price analysis as a
// stream, the regional material tests, and copying quota-library data into a project.
#include "Share/project/uProjectUtils.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "LibraryTestSupport.h"
#include "Share/core/uZELKConst.h"
#include "Share/libraries/DekManager.h"
#include "Share/libraries/DekProject.h"
#include "Share/libraries/uSampleLibraries.h"
#include "Share/platform/Exception.h"
#include "Share/platform/Library.h"
#include "Share/platform/Streams.h"
#include "Share/project/uDBObjectsOther.h"
#include "Share/project/uProjectData.h"
#include "Share/project/uSampleVocabulary.h"
#include "Share/undo/UndoClasses.h"

using namespace sharert;
using namespace sharert::sample;
namespace fs = std::filesystem;

namespace {

using ProjectFilesTest = testlib::TempFolder;

// IsSupportFile needs an existing regular file whose extension is one of the recognised kinds,
// compared without case ("b.ZKY4" passes). An unknown extension, a name without one, a missing
// file and a folder are all rejected.
TEST_F(ProjectFilesTest, RecognisedFilesAndTheOpenFilter) {
  for (const char* name : {"a.Zky4", "b.ZKY4", "c.zkg", "d.Zel2", "e.jkgc", "f.zky5", "g.txt", "noext"})
    WriteFileAtomic(Path(name), "x");
  // This folder has a recognised extension, which shows that the name alone is not enough.
  fs::create_directories(Path("dir.Zky4"));
  for (auto [name, yes] : {std::pair{"a.Zky4", true}, {"b.ZKY4", true}, {"c.zkg", true}, {"d.Zel2", true},
                           {"e.jkgc", true}, {"f.zky5", false}, {"g.txt", false}, {"noext", false},
                           {"missing.Zky4", false}, {"dir.Zky4", false}})
    EXPECT_EQ(IsSupportFile(Path(name)), yes) << name;

  // With no settings file, the (false, false, true) filter lists four budget extensions, with
  // semicolons in the caption too. The (true, true, false) filter drops *.Zky, uses commas in its
  // captions, and adds the audit group and an all-files entry.
  EXPECT_EQ(DWGCOpenDialogFilter(false, false, true), "预算书(*.Zky4;*.Zky3;*.Zky2;*.Zky)|*.Zky4;*.Zky3;*.Zky2;*.Zky");
  EXPECT_EQ(DWGCOpenDialogFilter(true, true, false),
            "预算书(*.Zky4,*.Zky3,*.Zky2)|*.Zky4;*.Zky3;*.Zky2|审计审核(*.Zel4,*.Zel3,*.Zel2)|*.Zel4;*.Zel3;*.Zel2"
            "|所有文件(*.*)|*.*");
  EXPECT_STREQ(DWGCOpenDialogDefaultExt(), ".Zky4");

  // The edition switches of the settings file; the Tessa edition has the three-kind filter.
  EXPECT_EQ(CompanyShort(), "Orvan");
  // The settings file sits in the program folder that the fixture set. Rewriting it changes the
  // next result, so these functions see the file as it is at each call.
  WriteFileAtomic(Path("bin/Korvane.ini"), "[AppConfig]\nIsMirandel=1\nIsPlumo=yes\n");
  EXPECT_EQ(CompanyShort(), "Mirandel");
  EXPECT_FALSE(IsPlumoOEM());  // not a number: off
  WriteFileAtomic(Path("bin/Korvane.ini"), "[AppConfig]\nIsMirandel=1\nIsTessa=1\n");
  // With both switches set to 1, the second edition named takes precedence over the first.
  EXPECT_EQ(CompanyShort(), "Tessa");
  EXPECT_EQ(DWGCOpenDialogFilter(false, false, true), "预算书(*.Zky4,*.Zky3,*.Zky2)|*.Zky4;*.Zky3;*.Zky2");
}

// Each check looks up a material of the project by code. The cases show that the name, unit, kind
// and mix rows all matter. C2 has a mix row and C4 is measured in "t", so both fail the concrete
// check that C1 (M3) and C3 (立米) pass. L4 (吨) and L5 fail the asphalt-concrete check. An unknown
// code is false everywhere.
TEST(ProjectUtils, RegionalMaterialTests) {
  TProjectData prj;
  // The project list takes the new row. Mix adds one mix-proportion row under it.
  auto add = [&](const std::string& Code, const std::string& Name, const std::string& Unit, int32_t Gllx, bool Mix) {
    auto* r = new TGLJHZ();
    r->GLJBH = Code;
    r->GLJMC = Name;
    r->DW = Unit;
    r->GLLX = Gllx;
    if (Mix) r->PHBList()->Add(new TGLJPHB());
    prj.GLJHZList()->Add(r);
  };
  add("C1", "商品混凝土 C30", "M3", 2, false);
  add("C2", "商品混凝土 C35", "M3", 2, true);
  add("C3", "预拌砼", "立米", 4, false);
  add("C4", "商品混凝土 C40", "t", 2, false);
  add("L1", "厂煮沥青", "T", 2, false);
  add("L2", "沥青混凝土 AC-13", "m3", 2, false);
  add("L3", "黑色碎石", "m3", 1, false);
  add("L4", "抗滑层", "吨", 1, false);
  add("L5", "沥青玛蹄脂", "m3", 1, false);
  const struct {
    const char* Code;
    bool Hnt, Czlq, Lqhnt;
  } cases[] = {{"C1", true, false, false}, {"C2", false, false, false}, {"C3", true, false, false},
               {"C4", false, false, false}, {"L1", false, true, false}, {"L2", false, false, true},
               {"L3", false, false, true},  {"L4", false, false, false}, {"L5", false, false, false},
               {"XX", false, false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(CheckIsSZDQ_HNTGLJGC(prj, c.Code), c.Hnt) << c.Code;
    EXPECT_EQ(CheckIsSZDQ_CZLQHNTGLJGC(prj, c.Code), c.Czlq) << c.Code;
    EXPECT_EQ(CheckIsSZDQ_LQHNTGLJGC(prj, c.Code), c.Lqhnt) << c.Code;
  }
}

TEST(ProjectUtils, PriceAnalysisThroughAStream) {
  TProjectData prj;
  for (int32_t id : {1, 2}) {
    auto* x = new TXMJJ();
    x->SetID(id);
    prj.XMJJList()->Add(x);
  }
  TXMJJ* from = prj.XMJJList()->Get_XMJJ(1);
  for (int32_t i = 1; i <= 2; ++i) {
    auto* r = new TXMJJ_PrcAnal();
    r->ID = i;
    r->Sequence = i;
    r->FeeName = "费用" + std::to_string(i);
    r->SetVarCode("V" + std::to_string(i));
    r->SetTariff(10 * i);
    from->XMJJ_PrcAnalList()->Add(r);
  }
  TMemoryStream s;
  // LoadPrcAnal writes item 1's analysis rows into the stream. The position has to go back to 0
  // before SavePrcAnal can read them into item 2.
  LoadPrcAnal(prj, 1, s);
  s.SetPosition(0);
  SavePrcAnal(prj, 2, s);
  TXMJJ_PrcAnalList& to = *prj.XMJJList()->Get_XMJJ(2)->XMJJ_PrcAnalList();
  ASSERT_EQ(to.Count(), 2);
  // Row 1 is the second source row (i = 2), so its tariff is 10 * 2 = 20.
  EXPECT_EQ(to.Rows(1)->FeeName, "费用2");
  EXPECT_EQ(to.Rows(1)->VarCode(), "V2");
  EXPECT_DOUBLE_EQ(to.Rows(1)->Tariff(), 20);
  s.SetPosition(0);
  // Item 9 does not exist, so reading into it throws.
  EXPECT_THROW(SavePrcAnal(prj, 9, s), Exception);
  TXMJJ_PrcAnalList copy;
  LoadPrcAnalFromXMJJ(copy, prj, *from);
  EXPECT_EQ(copy.Count(), 2);
  // Different row pointers show that the rows were copied and not shared with the source item.
  EXPECT_NE(copy.Rows(0), from->XMJJ_PrcAnalList()->Rows(0));  // a deep copy
}

TEST(ProjectUtils, BudgetRuleExpressionsSplitIntoExpressionAndRate) {
  const struct {
    const char *Expr, *X, *Rate;
  } cases[] = {{"(A+B)*0.5", "(A+B)", "50"}, {"A*0.35", "A", "35"},   {"A*B", "A*B", "100"},
               {"A+B", "A+B", "100"},        {"A+B*0.5", "A+B*0.5", "100"},  // not the same value
               {"RGF * 1.2", "RGF", "120"},  {"A*", "A*", "100"}};
  for (const auto& c : cases) {
    std::string x, rate;
    SplitBudgetRuleExpr(c.Expr, x, rate);
    EXPECT_EQ(x, c.X) << c.Expr;
    EXPECT_EQ(rate, c.Rate) << c.Expr;
  }
}

// A project of the sample quota library, which the process's manager has registered.
class CopyFromLibraryTest : public testlib::TempFolder {
protected:
  // The base fixture has to run first, because it sets the program folder that the library setup
  // and the sample files use. AddDek returns 0 on success. The project's DEKID is then set, so the
  // copy functions find this library.
  void SetUp() override {
    TempFolder::SetUp();
    InitializeLibrary();
    fs::create_directories(Path("libs"));
    Libs = MakeSampleLibraries(Path("libs"), 3, 30);
    DekSetup().LoadFromFile(Path("bin/DekSetup.xml"));
    TDek* dek = nullptr;
    ASSERT_EQ(Dek_Mng().AddDek(Libs.Quota, dek), 0);
    Prj.PrjInfo()->DEKID = kQuotaLibraryId;
    Dek = static_cast<TDekProject*>(Dek_Mng().GetSysDek(kQuotaLibraryId));
  }
  void TearDown() override {
    // The registered library and the region list belong to the process, so they are cleared before
    // the base teardown deletes the folder.
    DekSetup().DQs.clear();
    Dek_Mng().FreeInvalidSysDek();
    TempFolder::TearDown();
  }
  // Adds a price expression row with the given id to the project, which holds it, and returns it
  // so its name can be set.
  TPriceExpr* AddExpr(int32_t Id) {
    auto* e = new TPriceExpr();
    e->ID = Id;
    Prj.PriceExprList()->Add(e);
    return e;
  }
  TSampleLibraries Libs;
  TProjectData Prj;
  TDekProject* Dek = nullptr;
};

TEST_F(CopyFromLibraryTest, SummaryRowsFollowTheDictionarysOrder) {
  auto* old = new TSCHZ();
  old->ID = 77;
  Prj.SCHZList()->Add(old);
  // The existing row with id 77 is removed: only the three dictionary rows remain. They are
  // numbered 1 to 3 in both SCBH and Sequence.
  CopyDictSCHZ(Prj, kQuotaLibraryId);
  TSCHZList& rows = *Prj.SCHZList();
  ASSERT_EQ(rows.Count(), 3);  // the heading (DM 0) is skipped
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(rows.Rows(i)->SCBH, i + 1);
    EXPECT_EQ(rows.Rows(i)->Sequence, i + 1);
    EXPECT_FALSE(rows.Rows(i)->ADDFlag);
  }
  EXPECT_EQ(rows.Rows(0)->SCMC, "人工汇总");
  // Both SCMC and DW take the dictionary's name text.
  EXPECT_EQ(rows.Rows(0)->DW, "人工汇总");
}

TEST_F(CopyFromLibraryTest, PriceExpressionsReplaceEarlierCopies) {
  AddExpr(100)->Name = "own";
  AddExpr(101)->Name = "earlier copy";
  // With 100 and 0, the row with id 100 stays. The row with id 101 is replaced by the library's
  // expression under the same id, and every detail row carries that id too.
  CopySysPrcExpr(Prj, kQuotaLibraryId, 100, 0);
  TPriceExprList& exprs = *Prj.PriceExprList();
  ASSERT_EQ(exprs.Count(), 2);
  EXPECT_EQ(exprs.Rows(0)->Name, "own");
  TPriceExpr* e = exprs.Get_PriceExpr(101);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Name, "清单计价");
  EXPECT_EQ(e->BudgetRule, 1);
  EXPECT_EQ(e->BudgetMethod, 2);
  EXPECT_EQ(e->DEKID, kQuotaLibraryId);
  TPriceExprDetailList& rows = *e->PriceExprDetailList();
  ASSERT_EQ(rows.Count(), 6);  // the fee-file row (CalType 2) stays behind
  EXPECT_EQ(rows.Rows(0)->FeeExpr, "RGF");
  EXPECT_DOUBLE_EQ(rows.Rows(0)->Tariff, 100);
  EXPECT_EQ(rows.Rows(3)->VarCode, "D");
  EXPECT_EQ(rows.Rows(3)->FeeName, "管理费");
  EXPECT_EQ(rows.Rows(3)->FeeExpr, "(A+C)");
  EXPECT_DOUBLE_EQ(rows.Rows(3)->Tariff, 18);
  EXPECT_EQ(rows.Rows(3)->ID, 101);

  // A rule the library lacks: the earlier copy goes, nothing comes.
  CopySysPrcExpr(Prj, kQuotaLibraryId, 100, 5);
  // The earlier copy (101) is removed even though nothing replaces it, while the own row (100)
  // stays.
  EXPECT_EQ(exprs.Count(), 1);
  // No library: nothing at all happens.
  AddExpr(300);
  // For an unknown library id the function returns before removing anything, so rows 100 and 300
  // both remain.
  CopySysPrcExpr(Prj, 99990101, 100, 0);
  EXPECT_EQ(exprs.Count(), 2);
}

TEST_F(CopyFromLibraryTest, PriceAnalysisSetsTakeTheFeeFilesRates) {
  // The name passed in ("given") does not appear on the new set, and the rows become children of
  // project set 5.
  CopySysPrcAnal(Prj, kQuotaLibraryId, 1, 5, 1, 1, "given");
  TPrcAnalMng* set = Prj.PrcAnalMngList()->Get_PrcAnalMng(5);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->PriceAnalysisName, "建筑工程");  // the dictionary's name wins
  EXPECT_EQ(set->ZYFYDM, "JZGC");
  EXPECT_EQ(set->SysPriceAnalysisID, 1);
  EXPECT_EQ(set->DEKID, kQuotaLibraryId);
  // The fee file chooses the rates only: the new set and its rows are linked to no fee file.
  EXPECT_EQ(set->FeeFileID, 0);
  TPriceAnalList& rows = *set->PriceAnalList();
  ASSERT_EQ(rows.Count(), 6);
  EXPECT_EQ(rows.Rows(3)->VarCode(), "D");
  EXPECT_DOUBLE_EQ(rows.Rows(3)->Tariff(), 18.5);
  // Rows 3 and 4 take the fee file's rates, 18.5 and 12.5. The copied price expression's row 3 has
  // 18 in the library, which shows that the rates come from the fee file.
  EXPECT_DOUBLE_EQ(rows.Rows(4)->Tariff(), 12.5);
  // The analysis row stores the calculation without the outer parentheses that the copied price
  // expression keeps.
  EXPECT_EQ(rows.Rows(3)->CalExpr(), "A+C");
  EXPECT_EQ(rows.Rows(3)->PriceAnalysisID, 5);
  EXPECT_EQ(rows.Rows(3)->FeeFileID, 0);
  EXPECT_EQ(rows.Rows(3)->UnitStr, "元");

  // Again under the same id, for fee file 2 and the bid-analysis kind.
  CopySysPrcAnal(Prj, kQuotaLibraryId, 1, 5, 99, 2, "报价分析");
  // Copying under an id that already exists replaces that set instead of adding a second one.
  ASSERT_EQ(Prj.PrcAnalMngList()->Count(), 1);
  set = Prj.PrcAnalMngList()->Get_PrcAnalMng(5);
  EXPECT_EQ(set->PriceAnalysisName, "报价分析");
  EXPECT_EQ(set->ZYFYDM, "BJFX");
  EXPECT_DOUBLE_EQ(set->PriceAnalList()->Rows(3)->Tariff(), 19);
  // Row 4 ends at 12 and not at the 12.5 taken before, so no rate is carried over from the
  // replaced set.
  EXPECT_DOUBLE_EQ(set->PriceAnalList()->Rows(4)->Tariff(), 12);  // no rate for fee file 2

  // A set the library lacks changes nothing.
  CopySysPrcAnal(Prj, kQuotaLibraryId, 42, 5, 1, 1, "x");
  // A source set missing from the library leaves the earlier copy, and its name, in place.
  EXPECT_EQ(Prj.PrcAnalMngList()->Get_PrcAnalMng(5)->PriceAnalysisName, "报价分析");
}

TEST_F(CopyFromLibraryTest, TextsAndFeatureRowsOfBudgetItems) {
  const std::string keep = "THIS IS A NULL STRING!!";  // the marker, any case
  // A field passed as the marker is left as it is. On a new row every field then starts empty.
  AppendXMJJ_SM(Prj, 7, keep, keep, keep, keep, keep);
  TXMJJ_SM* sm = Prj.XMJJ_SMList()->GetXMJJ_SM(7);
  ASSERT_NE(sm, nullptr);
  EXPECT_EQ(sm->JobCont, "");
  AppendXMJJ_SM(Prj, 7, "规则", keep, "", "  特征  ", "内容");
  // A second call for item 7 updates the same row in place, so the pointer taken earlier still
  // sees the new values.
  EXPECT_EQ(Prj.XMJJ_SMList()->Count(), 1);
  EXPECT_EQ(sm->QtyCalRule, "规则");
  EXPECT_EQ(sm->XMTZ, "特征");  // trimmed: the library lies in region 1001
  EXPECT_EQ(sm->GZNR, "内容");
  // Pointing the project at library id 14030101 changes the trimming. The same feature text is now
  // stored with its spaces, and the marker still keeps the earlier rule text.
  Prj.PrjInfo()->DEKID = 14030101;
  AppendXMJJ_SM(Prj, 7, keep, keep, keep, "  特征  ", keep);
  EXPECT_EQ(sm->XMTZ, "  特征  ");
  EXPECT_EQ(sm->QtyCalRule, "规则");

  auto* x = new TXMJJ();
  x->SetID(3);
  Prj.XMJJList()->Add(x);
  EXPECT_TRUE(AppendXMTZ(Prj, 3, 1, "材质", "C30", 1, true));
  // The second call matches the existing row, returns false and overwrites its description. It
  // does not add a row.
  EXPECT_FALSE(AppendXMTZ(Prj, 3, 1, "材质", "C35", 2, false));
  ASSERT_EQ(x->XMTZList()->Count(), 1);
  EXPECT_EQ(x->XMTZList()->Rows(0)->TZMS, "C35");
  EXPECT_EQ(x->XMTZList()->Rows(0)->XMJJ_ID, 3);
  // Item 4 does not exist in the project, so adding a feature row to it throws.
  EXPECT_THROW(AppendXMTZ(Prj, 4, 1, "", "", 1, true), Exception);
}

TEST_F(CopyFromLibraryTest, ACopyIsOneUndoableCommand) {
  AddExpr(1)->Name = "综合单价";
  // The clone taken before the undo bracket is the state that Undo must restore.
  std::unique_ptr<TProjectData> before(static_cast<TProjectData*>(Prj.DoClone()));
  TUndoManager* m = Prj.UndoManager();
  ASSERT_NE(m, nullptr);
  // PrepareUndo and EndPrepareUndo bracket the whole copy, so the summary rows, price expressions
  // and analysis sets form one undo step.
  ASSERT_TRUE(m->PrepareUndo(&Prj, "refresh"));
  TLibraryCopyCounts n;
  ASSERT_TRUE(CopyLibraryData(Prj, n));
  m->EndPrepareUndo();
  // The counts match what the single-function tests produce: 3 summary rows, one expression with 6
  // detail rows, and one analysis set with 6 rows.
  EXPECT_EQ(n.SummaryRows, 3);
  EXPECT_EQ(n.PriceExprs, 1);
  EXPECT_EQ(n.PriceExprRows, 6);
  EXPECT_EQ(n.PrcAnalSets, 1);
  EXPECT_EQ(n.PrcAnalRows, 6);
  // A refresh links the set, and its rows, to the default fee file whose rates it took.
  const int32_t feeFile = Prj.FeeMngList()->GetDefaultFeeFileID();
  ASSERT_EQ(Prj.PrcAnalMngList()->Count(), 1);
  TPrcAnalMng* set = static_cast<TPrcAnalMng*>(Prj.PrcAnalMngList()->GetItem(0));
  EXPECT_EQ(set->FeeFileID, feeFile);
  for (TCustomObject* r : *set->PriceAnalList()) EXPECT_EQ(static_cast<TPriceAnal*>(r)->FeeFileID, feeFile);
  std::unique_ptr<TProjectData> after(static_cast<TProjectData*>(Prj.DoClone()));
  std::string where;
  m->Undo();
  // SameStoredProject fills where with the first difference, and the failure message shows it.
  EXPECT_TRUE(SameStoredProject(Prj, *before, &where)) << where;
  m->Redo();
  EXPECT_TRUE(SameStoredProject(Prj, *after, &where)) << where;

  // A second refresh keeps the set's id.
  TLibraryCopyCounts again;
  // This refresh runs outside any undo bracket and still replaces the set instead of adding a
  // second one.
  ASSERT_TRUE(CopyLibraryData(Prj, again));
  EXPECT_EQ(Prj.PrcAnalMngList()->Count(), 1);
  Prj.PrjInfo()->DEKID = 99990101;
  // With an unknown library id the copy reports failure through its return value.
  EXPECT_FALSE(CopyLibraryData(Prj, again));
}

}  // namespace
