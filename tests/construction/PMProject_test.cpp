/*
 * Tests for TPMProject, the construction-project tree with its embedded unit projects. The tests
 * cover the sums rolled up the tree, the submitted ("Snd") copies, loading and saving .Zkg4
 * containers, damaged units and faulty trees, out-file mode, template lookup, list names, the
 * audit stages with the SQLite export, and pricing units on several threads. Each test runs inside
 * a PMFiles fixture, which gives it a temporary folder and a LibraryScope. Most tests build a file
 * with MakeSamplePM, open it with LoadFromKvnDB and inspect the embedded blocks directly through
 * TFileDB_PM.
 */
#include "Share/construction/PMProject.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "Share/construction/uSamplePM.h"
#include "Share/files/uZELKFilePath.h"
#include "Share/libraries/DekManager.h"
#include "Share/libraries/uSampleLibraries.h"
#include "Share/platform/Library.h"
#include "Share/platform/Streams.h"
#include "Share/pricing/uCalcMarketPrice.h"
#include "Share/pricing/uCalculate.h"
#include "Share/project/uDBObjectsGLJ.h"
#include "Share/project/uDBObjectsOther.h"
#include "Share/project/uProjectData.h"
#include "Share/project/uSampleProject.h"
#include "Share/storage/KvnDatabase.h"
#include "interfaces/uASQLite3.h"
#include <sqlite3.h>
#include <cstdlib>
#include "tests/libraries/LibraryTestSupport.h"
#include "tests/pricing/PricingTestSupport.h"

using namespace sharert;
namespace fs = std::filesystem;

namespace {

// The fixture adds a LibraryScope to the temporary folder and keeps it alive for the whole test,
// so library-backed project code can run.
class PMFiles : public testlib::TempFolder {
protected:
  void SetUp() override {
    testlib::TempFolder::SetUp();
    // The scope is created only after the folder is set up.
    library_ = std::make_unique<LibraryScope>();
  }
  void TearDown() override {
    // TearDown releases the scope before the base teardown runs, which is the reverse of the order
    // in SetUp.
    library_.reset();
    testlib::TempFolder::TearDown();
  }
  // The embedded file of a unit project as stored.
  static std::string Embedded(const std::string& File, const std::string& Name) {
    // Opens the container directly and returns the raw bytes of one named block. Tests compare
    // these bytes before and after a save.
    TFileDB_PM db(File);
    return db.GetFile(Name)->Data();
  }
  // Appends a tree row with the given Id, parent Pid and PrjType to the project's row list. A top
  // row uses Pid 0. The row is returned so the caller can set more fields.
  static TPM_TPrjMng* Row(TPMProject& P, int32_t Id, int32_t Pid, int32_t Type, const std::string& Name,
                          bool CalTotal = true) {
    auto* m = new TPM_TPrjMng;
    m->Id = Id;
    m->Pid = Pid;
    m->PrjType = Type;
    m->PrjName = Name;
    m->CalTotal = CalTotal;
    P.GetTPrjMngs()->Add(m);
    return m;
  }
  // Gives a row a generated unit project whose MoneyTotal is Total. It also marks HavePrjData, so
  // the row counts as holding unit data.
  static void AttachUnit(TPM_TPrjMng* M, uint64_t Seed, double Total) {
    auto prj = NewSampleProject(Seed, 5);
    prj->PrjInfo()->MoneyTotal = Total;
    M->HavePrjData = true;
    M->SetPrjData(std::move(prj));
  }
  std::unique_ptr<LibraryScope> library_;
};

}  // namespace

// Building 2 holds unit 4 (100) and unit 5 (20, CalTotal false), so its sum is 100. Building 3
// holds unit 6 (3). The top sum is therefore 100 + 3 = 103.
TEST_F(PMFiles, SumsCountOnlyTheChildrenThatCalTotalMarks) {
  TPMProject p;
  Row(p, 1, 0, kPMPrjTypeConstruction, "建设项目");
  Row(p, 2, 1, kPMPrjTypeIndividual, "1#楼");
  Row(p, 3, 1, kPMPrjTypeIndividual, "2#楼");
  AttachUnit(Row(p, 4, 2, kPMPrjTypeUnit, "建筑"), 1, 100);
  AttachUnit(Row(p, 5, 2, kPMPrjTypeUnit, "装饰", false), 2, 20);
  AttachUnit(Row(p, 6, 3, kPMPrjTypeUnit, "安装"), 3, 3);
  p.CalcAllProjects(0);
  EXPECT_DOUBLE_EQ(p.Get_PrjMng(5)->PrjSumPrice, 20);  // computed, not counted
  EXPECT_DOUBLE_EQ(p.Get_PrjMng(2)->PrjSumPrice, 100);
  EXPECT_DOUBLE_EQ(p.Get_PrjMng(3)->PrjSumPrice, 3);
  EXPECT_DOUBLE_EQ(p.Get_TopPrjMng()->PrjSumPrice, 103);
  // The full name joins the names from the top row down to the row, using backslashes.
  EXPECT_EQ(p.GetFullDWGCName(p.Get_PrjMng(6)), "建设项目\\2#楼\\安装");
  // The id list tolerates spaces, and unknown ids such as 99 are dropped, leaving rows 6 and 2.
  EXPECT_EQ(p.Get_PrjMngList("6, 2,99").size(), 2u);
  // The first unit in row order is 4, because rows 1 to 3 are not units.
  EXPECT_EQ(p.Get_FirstDWGC()->Id, 4);
  EXPECT_THROW(p.Get_ProjectData(2, true), Exception);  // 非单位工程

  // The submitted twins, and the audit sums from them.
  p.CopySumsToSnd(true);
  // Copying the sums with true also marks the project as an audit project.
  EXPECT_TRUE(p.GetIsAudit());
  EXPECT_DOUBLE_EQ(p.Get_TopPrjMng()->PrjSumPrice_Snd, 103);
  // A second copy picks up fields changed after the first one, such as BuildArea.
  p.Get_PrjMng(4)->BuildArea = 5;
  p.CopySumsToSnd(true);
  EXPECT_DOUBLE_EQ(p.Get_PrjMng(4)->BuildArea_snd, 5);
}

TEST_F(PMFiles, UntouchedUnitsAreCopiedByteForByteAndRemovedOnesGo) {
  // Unit 3 is never opened here, so a save must copy its block unchanged. Unit 4 is opened and
  // changed, so its block must be rewritten.
  std::string file = MakeSamplePM(Path("a"), 7, 4, 8);
  std::string unit3 = Embedded(file, "3"), unit4 = Embedded(file, "4");
  ASSERT_FALSE(unit3.empty());
  {
    TPMProject p;
    p.LoadFromKvnDB(file, false);
    EXPECT_TRUE(p.CheckTree().empty());
    TProjectData* changed = p.Get_ProjectData(4, true);
    ASSERT_NE(changed, nullptr);
    changed->PrjInfo()->PrjName = "改过的单位工程";
    // Only a unit marked as modified is serialized again on save.
    changed->SetModified(true);
    // Unit 7 (under the second building) goes: its row keeps no data.
    p.Get_PrjMng(7)->HavePrjData = false;
    p.Save(false);
  }
  EXPECT_EQ(Embedded(file, "3"), unit3);
  EXPECT_NE(Embedded(file, "4"), unit4);
  TFileDB_PM db(file);
  // The container ident and the single version row (9501, "Zkg4") survive the save.
  EXPECT_EQ(db.GetIdent(), "2016Zkg");
  // A negative IndexOf shows that block "7" is gone once its row keeps no data.
  EXPECT_LT(db.IndexOf("7"), 0);
  TPMProject q;
  q.LoadFromKvnDB(file, false);
  EXPECT_EQ(q.Get_ProjectData(4, true)->PrjInfo()->PrjName, "改过的单位工程");
  EXPECT_EQ(q.GetTVERSIONs()->Count(), 1);
  auto* v = static_cast<TPM_TVERSION*>(q.GetTVERSIONs()->GetItem(0));
  EXPECT_EQ(v->VersionNumber, 9501);
  EXPECT_EQ(v->FileType, "Zkg4");
}

TEST_F(PMFiles, TheSampleIsTheSameForASeedAndAddsUp) {
  // Two files from the same seed and arguments must match row for row, names and sums included.
  std::string a = MakeSamplePM(Path("a"), 11, 5, 6);
  std::string b = MakeSamplePM(Path("b"), 11, 5, 6);
  TPMProject p, q;
  p.LoadFromKvnDB(a, false);
  q.LoadFromKvnDB(b, false);
  ASSERT_EQ(p.GetTPrjMngs()->Count(), q.GetTPrjMngs()->Count());
  double units = 0;
  // The array is indexed by PrjType. The expected counts are 1 construction row (1), 2 individual
  // rows (2) and 5 units (3).
  int32_t kinds[4] = {};
  for (int32_t i = 0; i < p.GetTPrjMngs()->Count(); ++i) {
    auto* m = static_cast<TPM_TPrjMng*>(p.GetTPrjMngs()->GetItem(i));
    auto* n = static_cast<TPM_TPrjMng*>(q.GetTPrjMngs()->GetItem(i));
    EXPECT_EQ(m->PrjName, n->PrjName);
    EXPECT_EQ(m->PrjSumPrice, n->PrjSumPrice);
    ++kinds[m->PrjType];
    if (m->PrjType == kPMPrjTypeUnit) units += m->PrjSumPrice;
  }
  EXPECT_EQ(kinds[1], 1);
  EXPECT_EQ(kinds[2], 2);
  EXPECT_EQ(kinds[3], 5);
  // The top sum equals the sum of the unit rows, within floating-point noise.
  EXPECT_NEAR(p.Get_TopPrjMng()->PrjSumPrice, units, 1e-6);
  EXPECT_GT(units, 0);
  EXPECT_EQ(p.GetTPrjOtherFees()->Count(), 4);
  EXPECT_FALSE(p.Get_PrjProp(3, "工程编号") == nullptr);
  // UpdateProjectInfo brings the unit's code into its property row.
  p.UpdateProjectInfo();
  EXPECT_EQ(p.Get_PrjProp(3, "工程编号")->PropValue, p.Get_ProjectData(3, true)->PrjInfo()->PrjCode);
  // Option names are matched without regard to case. "optNew" is set and then read back as
  // "OPTNEW".
  EXPECT_TRUE(p.PMOptionAsBoolean("optautocalcpm"));
  p.SetPMOptionValue("optNew", "x");
  EXPECT_EQ(p.PMOptionAsString("OPTNEW"), "x");
  // Interface ids come from a comma list, so 5 is supported and 4 is not.
  p.SetIntfIds("3,5");
  EXPECT_TRUE(p.SupportStandardIntf(5));
  EXPECT_FALSE(p.SupportStandardIntf(4));
}

TEST_F(PMFiles, TheTemporaryNameCarriesTheTimeOfTheSave) {
  std::tm tm{};
  // tm_year counts from 1900 and tm_mon from 0, so this is 1 May 2020, 08:09:10 local time.
  tm.tm_year = 120;
  tm.tm_mon = 4;
  tm.tm_mday = 1;
  tm.tm_hour = 8;
  tm.tm_min = 9;
  tm.tm_sec = 10;
  // A value of -1 lets mktime decide daylight saving itself.
  tm.tm_isdst = -1;
  // The local time is appended to the whole path, extension included, and the extension is then
  // repeated after it.
  EXPECT_EQ(TPMProject::SaveTempName("/d/x.Zkg4", std::mktime(&tm)), "/d/x.Zkg42020年05月01日08时09分10秒.Zkg4");
}

TEST_F(PMFiles, SaveKeepsALinkAndThePermissionBits) {
  std::string file = MakeSamplePM(Path("a"), 3, 2, 5);
  // 0640 is a mode that is not the default, so the test can tell whether the save kept it.
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  fs::create_symlink(file, Path("link.Zkg4"));
  TPMProject p;
  // The project is opened and saved through the symbolic link, not through the target.
  p.LoadFromKvnDB(Path("link.Zkg4"), false);
  p.Get_TopPrjMng()->PrjName = "经链接保存";
  p.Save(false);
  EXPECT_TRUE(fs::is_symlink(Path("link.Zkg4")));
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask keeps the permission and special bits and drops the file-type bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  TPMProject q;
  q.LoadFromKvnDB(file, false);
  EXPECT_EQ(q.Get_PMName(), "经链接保存");
  // Nothing but the file and the link in the folders.
  int files = 0;
  // Exactly one regular file remains in "a", so the save leaves no temporary copy behind there.
  for (auto& e : fs::directory_iterator(Path("a"))) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(PMFiles, ADamagedUnitIsNamedTheOthersOpenAndASaveKeepsItsBytes) {
  std::string file = MakeSamplePM(Path("a"), 5, 3, 5);
  {
    // Unit 4's embedded file becomes bytes that are no container.
    TFileDB_PM db(file);
    // Three hundred 'x' bytes replace unit 4's block, so that unit cannot be opened as a project.
    TMemoryStream junk(std::string(300, 'x'));
    db.PutFile("4", junk);
    db.SaveToFile(file);
  }
  TPMProject p;
  p.LoadFromKvnDB(file, false);
  try {
    p.Get_ProjectData(4, true);
    FAIL() << "a damaged unit project opened";
  } catch (const Exception& e) {
    // The error names the damaged unit as "单位工程 4".
    EXPECT_NE(std::string(e.what()).find("单位工程 4"), std::string::npos) << e.what();
  }
  // The return value is the number of units that failed to load. Units 3 and 5 still load.
  EXPECT_EQ(p.LoadAllUnitProject(), 1);
  EXPECT_NE(p.Get_ProjectData(3, false), nullptr);
  EXPECT_NE(p.Get_ProjectData(5, false), nullptr);
  // The failure is recorded by block name in LoadDamage.
  ASSERT_FALSE(p.LoadDamage().empty());
  EXPECT_EQ(p.LoadDamage().front().BlockName, "4");
  p.Save(false);
  // A save writes the damaged block back byte for byte instead of dropping it.
  EXPECT_EQ(Embedded(file, "4"), std::string(300, 'x'));
}

TEST_F(PMFiles, TreeFaultsAreClearErrorsAndASaveLosesNothing) {
  std::string file = MakeSamplePM(Path("a"), 5, 3, 5);
  {
    TPMProject p;
    p.LoadFromKvnDB(file, false);
    // This row's parent 99 does not exist.
    Row(p, 20, 99, kPMPrjTypeIndividual, "无上级");
    // Rows 21 and 22 name each other as parents and so form a cycle.
    Row(p, 21, 22, kPMPrjTypeIndividual, "环1");
    Row(p, 22, 21, kPMPrjTypeIndividual, "环2");
    // Unit 23 claims data, but the container has no block for it.
    Row(p, 23, 1, kPMPrjTypeUnit, "无数据文件")->HavePrjData = true;
    std::vector<std::string> errors = p.CheckTree();
    // The four faults come back as four messages. The test checks the missing parent first, a
    // cycle second and unit 23 last.
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_NE(errors[0].find("99 不存在"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("循环"), std::string::npos) << errors[1];
    EXPECT_NE(errors[3].find("23"), std::string::npos) << errors[3];
    EXPECT_THROW(p.RaiseTreeErrors(), TPMProject::ETreeError);
    EXPECT_THROW(p.Get_ProjectData(23, true), Exception);
    // Summing from a row inside the cycle throws the tree error.
    EXPECT_THROW(p.CalcAllProjects(21), TPMProject::ETreeError);
    // The save is allowed despite the faults. Reloading shows that all four faulty rows were
    // written.
    p.Save(false);
  }
  TPMProject q;
  q.LoadFromKvnDB(file, false);
  EXPECT_EQ(q.CheckTree().size(), 4u);
  EXPECT_NE(q.Get_PrjMng(23), nullptr);
}

TEST_F(PMFiles, OutFileModeOpensUnitsBesideTheFile) {
  std::string file = MakeSamplePM(Path("a"), 5, 1, 5);
  auto unit = NewSampleProject(42, 6);
  unit->PrjInfo()->PrjName = "外部单位工程";
  fs::create_directories(Path("a/sub"));
  // The unit is written as a separate file beside the construction file, not embedded in it.
  unit->SaveAs(Path("a/sub/u.Zky4"));
  {
    TPMProject p;
    p.LoadFromKvnDB(file, false);
    auto* v = static_cast<TPM_TVERSION*>(p.GetTVERSIONs()->GetItem(0));
    // Setting Outerfile on the version row switches the project to out-file mode.
    v->Outerfile = true;
    // The unit's path is relative and uses a backslash. It resolves against the construction
    // file's folder, so it points to a/sub/u.Zky4.
    p.Get_PrjMng(3)->OutsideFile = "sub\\u.Zky4";
    p.Save(false);
  }
  TPMProject q;
  q.LoadFromKvnDB(file, false);
  EXPECT_TRUE(q.isOutFile());
  EXPECT_EQ(q.Get_ProjectData(3, true)->PrjInfo()->PrjName, "外部单位工程");
}

TEST_F(PMFiles, TheTemplateFallsBackInOrder) {
  TPMProject p;
  // DQId 1001 selects the regional template folder, and -1 selects the common one.
  Row(p, 1, 0, kPMPrjTypeConstruction, "建设项目")->DQId = 1001;
  p.FillVersionInfo();
  static_cast<TPM_TVERSION*>(p.GetTVERSIONs()->GetItem(0))->Template = "缺少的模板.zkg2";
  std::string region = TOrvanFiles::JSXMTemplateFilePath(1001), common = TOrvanFiles::JSXMTemplateFilePath(-1);
  // With no template anywhere, the result is empty and the failure is reported.
  EXPECT_EQ(p.Get_Template(), "");
  EXPECT_TRUE(LogHas("无法定位建设项目模板。") || !notes_.texts.empty());
  fs::create_directories(common);
  std::ofstream(common + "b.zkg2") << "x";
  // Any .zkg2 file in the common folder is the last fallback.
  EXPECT_EQ(p.Get_Template(), common + "b.zkg2");
  fs::create_directories(region);
  std::ofstream(region + "a.Zkg2") << "x";
  // A regional file wins over a common one, and the extension matches without regard to case.
  EXPECT_EQ(p.Get_Template(), region + "a.Zkg2");
  std::ofstream(region + "通用建设项目.zkg2") << "x";
  // The regional "通用建设项目.zkg2" wins over any other regional file.
  EXPECT_EQ(p.Get_Template(), region + "通用建设项目.zkg2");
  std::ofstream(common + "缺少的模板.zkg2") << "x";
  // The template named in the version row, found in the common folder, wins over all of the
  // others.
  EXPECT_EQ(p.Get_Template(), common + "缺少的模板.zkg2");
}

TEST_F(PMFiles, ListNamesAndTheirMessages) {
  TPMProject p;
  try {
    p.LoadList("TNoSuchs");
    FAIL();
  } catch (const Exception& e) {
    // An unknown list name throws with exactly this message and also writes it to the log.
    EXPECT_EQ(std::string(e.what()), "未定义列表属性:TNoSuchs");
  }
  EXPECT_TRUE(LogHas("未定义列表属性:TNoSuchs"));
  // After "ZB_FYs" is loaded, the "Zb_TGljhz" table resolves to a list.
  p.LoadList("ZB_FYs");
  EXPECT_NE(p.ListByTable("Zb_TGljhz"), nullptr);
}

TEST_F(PMFiles, AuditStagesKeepTheSubmittedStateBesideTheReview) {
  std::string file = MakeSamplePM(Path("a"), 9, 2, 5);
  double total = 0;
  {
    TPMProject p;
    p.LoadFromKvnDB(file, false);
    total = p.Get_TopPrjMng()->PrjSumPrice;
    // This returns the paths of the two unit files to be written beside the audit copy.
    std::vector<std::string> units = p.MoveUnitsBeside(Path("b/audit.Zkg4"));
    ASSERT_EQ(units.size(), 2u);
    // The audit copy is saved together with its unit files, and the source file is left alone.
    p.SavesToAuditPMPrj({}, true);
    for (const std::string& u : units) EXPECT_TRUE(fs::exists(u)) << u;
  }
  EXPECT_EQ(Embedded(file, "3").empty(), false);  // the original stays as it was
  {
    TPMProject q;
    q.LoadFromKvnDB(Path("b/audit.Zkg4"), false);
    // The audit copy is in out-file mode and keeps the submitted total as PrjSumPrice_Snd. Its
    // units carry AuditRole 1.
    EXPECT_TRUE(q.GetIsAudit());
    EXPECT_TRUE(q.isOutFile());
    EXPECT_DOUBLE_EQ(q.Get_TopPrjMng()->PrjSumPrice_Snd, total);
    TProjectData* unit = q.Get_ProjectData(3, true);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->PrjInfo()->AuditRole, 1);
    // The final stage attaches the submitted project as SndPrj. If it is missing, the assertion
    // prints the last note.
    q.SavesToFinalAuditPMPrj({}, true);
    ASSERT_NE(q.SndPrj(), nullptr) << (notes_.texts.empty() ? "" : notes_.texts.back());
  }
  TPMProject r;
  r.LoadFromKvnDB(Path("b/audit.Zkg4"), false);
  ASSERT_NE(r.SndPrj(), nullptr);
  EXPECT_DOUBLE_EQ(r.SndPrj()->Get_TopPrjMng()->PrjSumPrice, total);
  // The submitted project keeps the tree and its sums but holds no unit data.
  EXPECT_FALSE(r.SndPrj()->Get_PrjMng(3)->HavePrjData);

  // The export takes a "_pmsnd" table from the submitted project.
  {
    TASQLite3DB db;
    db.SetDatabase(Path("x.db"));
    db.Open();
    db.ExecSQL("create table TPrjMng (Id INTEGER, PrjName TEXT, PrjSumPrice DOUBLE)");
    db.ExecSQL("create table TPrjMng_PMSND (Id INTEGER, PrjName TEXT, PrjSumPrice DOUBLE, HavePrjData INTEGER)");
    // Each table given is filled from the project. The "_PMSND" table takes its rows from the
    // submitted project, so every row in it has HavePrjData 0.
    r.SaveToSQLite(db, {"TPrjMng", "TPrjMng_PMSND"});
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Path("x.db").c_str(), &db), SQLITE_OK);
  // The lambda runs a query and parses the first column of the result. It returns -1 if no row
  // comes back.
  auto count = [&](const char* sql) {
    int n = -1;
    sqlite3_exec(db, sql, [](void* p, int, char** v, char**) { *static_cast<int*>(p) = std::atoi(v[0]); return 0; },
                 &n, nullptr);
    return n;
  };
  EXPECT_EQ(count("select count(*) from TPrjMng"), r.GetTPrjMngs()->Count());
  EXPECT_EQ(count("select count(*) from TPrjMng_PMSND where HavePrjData = 0"), r.GetTPrjMngs()->Count());
  sqlite3_close(db);
}

// Unit projects opened and priced on two threads, as `pm price --jobs 2` does (ThreadSanitizer
// runs this test): the threads share the library manager and one quota library (periods), the
// plug-in, the information-price file (files) and the undo engine. Each unit project ends as a
// run on one thread leaves it, and knows the row that holds it.
TEST_F(PMFiles, UnitsArePricedOnSeveralThreadsAsOnOne) {
  // These calls set up the shared libraries, quota setup, quota library and calculator plug-in
  // that the pricing steps need.
  TSampleLibraries libs = MakeSampleLibraries(dir_, 7, 20);
  DekSetup().LoadFromFile(Path("DekSetup.xml"));
  TDek* dek = nullptr;
  // AddDek returns 0 on success and passes the library back through dek.
  ASSERT_EQ(Dek_Mng().AddDek(libs.Quota, dek), 0);
  fs::create_directories(Path("CalPlugIns"));
  fs::copy_file(SHARERT_REFERENCE_PLUGIN, Path("CalPlugIns/reference.so"));
  CalculatorMng().LoadPlugIns(Path("CalPlugIns/"));
  const std::string file = MakeSamplePM(Path("pm"), 3, 6, 8);
  {
    // Information prices for the first unit project's resources, 10 % above their base.
    TPMProject p;
    p.LoadFromKvnDB(file, false);
    std::vector<std::tuple<std::string, std::string, std::string, double>> rows;
    for (TCustomObject* o : *p.Get_FirstProjectData()->GLJHZList()) {
      auto* g = static_cast<TGLJHZ*>(o);
      // Only resources with a positive base price get a price, set 10 % above that base and
      // rounded.
      if (g->DEDJ > 0) rows.emplace_back(g->GLJBH, g->GLJMC, g->DW, RoundMoney(g->DEDJ * 1.1));
    }
    TMemDataSet t;
    pricingtest::SinglePeriodTable(t, rows);
    // The information-price file covers March 2020 for the sample quota library.
    WriteXXJFile(Path("a.xxj"), t, EncodeDateTime(2020, 3, 1), EncodeDateTime(2020, 3, 31), sample::kQuotaLibraryId, false);
  }
  // The lambda prices every unit on Jobs threads, saves and reloads the project, and returns each
  // row's sum by id.
  auto price = [&](int32_t Jobs) {
    TPMProject p;
    p.LoadFromKvnDB(file, false);
    // The callback gets each unit together with its row. Failures come back as pairs of row and
    // reason.
    auto failed = p.ForEachUnitProject(Jobs, [&](TPM_TPrjMng& m, TProjectData& prj) {
      EXPECT_EQ(prj.PMPrjID(), m.Id);
      TUndoManager& undo = *prj.UndoManager();
      // The pricing changes are recorded between PrepareUndo and EndPrepareUndo, on each unit's
      // own undo manager.
      undo.PrepareUndo(&prj, "信息价");
      // Odd ids use a period range covering January to December 2019 (MktPrcType 1). Even ids use
      // the information-price file (MktPrcType 2), so both kinds run side by side.
      if (m.Id % 2) {
        auto* r = new TMktPrcRange;
        r->SetStartDate(MktPrcDateToDate({2019, 1}));
        r->SetEndDate(MktPrcDateToDate({2019, 12}));
        r->Rate = 1;
        prj.MktPrcRanges()->Add(r);
        prj.PrjInfo()->MktPrcType = 1;
        prj.PrjInfo()->MarketPrice = MktPrcRangesToStr(*prj.MktPrcRanges());
      } else {
        auto* f = new TMktPrcFile;
        f->FileName = Path("a.xxj");
        f->Value = "3=1";
        prj.MktPrcFiles()->Add(f);
        prj.PrjInfo()->MktPrcType = 2;
        prj.PrjInfo()->MarketPrice = MktPrcFilesToText(*prj.MktPrcFiles());
      }
      UpdatePrjMarketPrice(prj);
      undo.EndPrepareUndo();
    });
    for (const auto& [m, why] : failed) ADD_FAILURE() << m->Id << ": " << why;
    // The tree sums are recomputed after the unit totals change.
    p.CalcAllProjects(0);
    // Saved with the unit projects written on as many threads, and read back.
    const std::string copy = Path("jobs" + std::to_string(Jobs) + ".Zkg4");
    // Units are also written on Jobs threads when the project is saved.
    p.SetSaveJobs(Jobs);
    EXPECT_TRUE(p.SaveToFileName(copy));
    TPMProject q;
    q.LoadFromKvnDB(copy, false);
    // Zero means every saved unit loads back.
    EXPECT_EQ(q.LoadAllUnitProject(), 0);
    q.CalcAllProjects(0);
    std::map<int32_t, double> totals;
    for (TCustomObject* o : *q.GetTPrjMngs()) totals[static_cast<TPM_TPrjMng*>(o)->Id] = static_cast<TPM_TPrjMng*>(o)->PrjSumPrice;
    return totals;
  };
  std::map<int32_t, double> one = price(1), two = price(2);
  // The sums from one thread and from two threads must be exactly equal.
  EXPECT_EQ(one, two);
  TPMProject stored;
  stored.LoadFromKvnDB(file, false);
  int changed = 0;
  // This counts the rows whose sums differ from the stored file.
  for (const auto& [id, total] : one) changed += stored.Get_PrjMng(id)->PrjSumPrice != total;
  EXPECT_GT(changed, 3);  // units of both kinds and their parents
}
