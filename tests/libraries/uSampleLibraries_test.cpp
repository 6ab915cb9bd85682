#include "Share/libraries/uSampleLibraries.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "Share/libraries/DekProject.h"
#include "Share/libraries/QdkProject.h"
#include "Share/libraries/SysProject.h"
#include "Share/libraries/XXJKProject.h"
#include "Share/core/uZELKConst.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/project/uDBObjectsGLJ.h"
#include "Share/project/uDBObjectsXMJJ.h"
#include "Share/project/uProjectData.h"
#include "Share/project/uSampleProject.h"
#include "Share/project/uSampleVocabulary.h"
#include "interfaces/uASQLite3.h"

using namespace sharert;
namespace fs = std::filesystem;

namespace {

class SampleLibraries : public ::testing::Test {
protected:
  std::string dir = platform::TempFolder() + "samplelibs-" + platform::NewGuidString() + "/";
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }

  struct Result {
    int code;
    std::string out, err;
  };
  Result Run(const std::vector<std::string>& args) { return RunGroup("lib", args); }
  Result RunGroup(const std::string& group, const std::vector<std::string>& args) {
    auto quote = [](const std::string& s) {
      std::string r = "'";
      for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
      return r + "'";
    };
    std::string cmd = quote(SHARERT_TEST_TOOL) + " " + group;
    for (const auto& a : args) cmd += " " + quote(a);
    cmd += " >" + quote(dir + "stdout") + " 2>" + quote(dir + "stderr") + " </dev/null";
    int st = std::system(cmd.c_str());
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, ReadFileBytes(dir + "stdout"), ReadFileBytes(dir + "stderr")};
  }
};

}  // namespace

// A sample project finds every quota item, resource and bill item it refers to in the sample
// libraries of its size, with prices for its region.
TEST_F(SampleLibraries, ProjectFindsItsItemsInTheLibraries) {
  const int32_t items = 400;
  TSampleLibraries libs = MakeSampleLibraries(dir, 5, items);
  auto prj = NewSampleProject(11, items);
  TDekProject dek;
  dek.LoadFromKvnDB(libs.Quota);
  TQdkProject qdk;
  qdk.LoadFromKvnDB(libs.Bill);
  EXPECT_EQ(dek.ProjectID(), sample::kQuotaLibraryId);
  int32_t quotas = 0, bills = 0;
  for (TCustomObject* o : *prj->XMJJList()) {
    auto* x = static_cast<TXMJJ*>(o);
    if (x->ZMLX == ZMLX_DE) {
      TDek_TDEZM* d = dek.Get_DEZM(x->ZMBH);
      ASSERT_NE(d, nullptr) << x->ZMBH;
      EXPECT_EQ(d->ID, x->CKZMID) << x->ZMBH;
      std::unique_ptr<TDek_TDEZM_DJ> price(dek.Get_DEZM_DJ(d, prj->PrjInfo()->DQID));
      ASSERT_NE(price, nullptr) << x->ZMBH;
      EXPECT_EQ(price->DQID, prj->PrjInfo()->DQID);
      std::unique_ptr<TDezm> made(dek.MakeDEZM(prj->PrjInfo()->DQID, d));
      ASSERT_NE(made, nullptr);
      EXPECT_GT(made->zmgcList()->Count(), 0);
      ++quotas;
    } else if (x->ZMLX == ZMLX_QD) {
      EXPECT_NE(qdk.Get_QDZM(x->CKZMBH), nullptr) << x->CKZMBH;
      ++bills;
    }
  }
  for (TCustomObject* o : *prj->GLJHZList()) {
    auto* g = static_cast<TGLJHZ*>(o);
    TDek_TGLJZM* r = dek.Get_GLJZM(g->GLJBH);
    ASSERT_NE(r, nullptr) << g->GLJBH;
    double dj = 0;
    EXPECT_TRUE(GetGLJZM_DEDJ(dek, r, prj->PrjInfo()->DQID, dj)) << g->GLJBH;
  }
  EXPECT_GT(quotas, 200);
  EXPECT_GT(bills, 50);
  EXPECT_EQ(libs.QuotaItems, dek.GetTDEZMs()->Count());

  // The other libraries open and answer.
  TSysProject sys;
  sys.LoadFromKvnDB(libs.System);
  EXPECT_DOUBLE_EQ(sys.Get_DwhsXS("m3", "100m3"), 0.01);
  TXXJKProject xxjk;
  xxjk.LoadFromKvnDB(libs.InfoPrice);
  TXXJK_TGLJZM* cement = xxjk.Get_GLJZM(sample::MaterialCode(0));
  ASSERT_NE(cement, nullptr);
  EXPECT_NE(xxjk.Get_XXJ(kSampleFirstYear + 1, cement->ID, sample::kRegionId), nullptr);

  // The same seed gives the same files.
  fs::create_directories(dir + "again");
  TSampleLibraries again = MakeSampleLibraries(dir + "again", 5, items);
  EXPECT_EQ(ReadFileBytes(libs.Quota), ReadFileBytes(again.Quota));
  EXPECT_EQ(ReadFileBytes(libs.Bill), ReadFileBytes(again.Bill));
}

TEST_F(SampleLibraries, ToolWritesAndReadsLibraries) {
  Result r = Run({"new-sample", dir + "libs", "--items", "200", "--seed", "3"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string quota = dir + "libs/10010101.dek", bill = dir + "libs/10010001.qdk";
  EXPECT_NE(r.out.find(quota), std::string::npos) << r.out;
  // Nothing is replaced without --force.
  r = Run({"new-sample", dir + "libs"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
  EXPECT_EQ(Run({"new-sample", dir + "libs", "--items", "200", "--force"}).code, 0);

  r = Run({"info", quota, "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"kind\": \"quota\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"dekId\": 10010101"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("{\"name\": \"TDEZM\", \"rows\": "), std::string::npos) << r.out;
  r = Run({"info", bill});
  EXPECT_NE(r.out.find("kind: bill library"), std::string::npos) << r.out;

  // An item of region 1001 has its own row; region 1403 falls back to the default row.
  r = Run({"item", quota, "A1-1", "--region", "1001", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"priceRegion\": 1001, \"price\": {\"total\": "), std::string::npos) << r.out;
  r = Run({"item", quota, "A1-1", "--region", "1403", "--json"});
  EXPECT_NE(r.out.find("\"priceRegion\": 1, \"price\": {\"total\": "), std::string::npos) << r.out;
  r = Run({"item", bill, sample::BillCode("0101", 1, 1), "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"quotaItems\": [{\"id\": 1001"), std::string::npos) << r.out;
  r = Run({"resource", quota, sample::MixtureCode(0), "--region", "1001"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("components (4)"), std::string::npos) << r.out;
  for (const auto& bad : std::vector<std::vector<std::string>>{
           {"item", quota, "NO-SUCH"}, {"resource", bill, "010101"}, {"info", dir + "libs"}, {"info", dir + "nothing"},
           {"info", dir + "stdout"}}) {
    r = Run(bad);
    EXPECT_EQ(r.code, 1) << bad[0] << " " << bad[1];
    EXPECT_FALSE(r.err.empty());
  }

  // Export: the tables, and packed child rows in tables of their own keyed by their parent.
  r = Run({"export-sqlite", quota, dir + "q.db", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  TASQLite3DB db;
  db.SetDatabase(dir + "q.db");
  db.Open();
  std::vector<std::string> tables;
  db.GetTableNames(tables);
  for (const char* t : {"TDEZM", "TGLJZM", "TDEZM_DJ", "TZMGC", "TGLJZM_DJ", "TGLZMGC", "TVersion"})
    EXPECT_NE(std::find(tables.begin(), tables.end(), t), tables.end()) << t;
  TASQLite3Table prices(&db);
  prices.SetTableName("TDEZM_DJ");
  prices.Open();
  TASQLite3Table items(&db);
  items.SetTableName("TDEZM");
  items.Open();
  EXPECT_EQ(prices.RecordCount(), 2 * items.RecordCount());  // regions 1 and 1001 for every item
  db.Close();
  EXPECT_EQ(Run({"export-sqlite", quota, dir + "q.db"}).code, 1);  // exists: needs --force
  r = Run({"export-sqlite", quota, dir + "t.db", "TVersion", "NoSuchTable"});
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_FALSE(fs::exists(dir + "t.db"));
}

// Libraries registered with the tool, listed and removed, and a project refreshed from its
// quota library through the registry.
TEST_F(SampleLibraries, ToolRegistryAndProjectRefresh) {
  ASSERT_EQ(Run({"new-sample", dir + "libs", "--items", "100"}).code, 0);
  const std::string xml = dir + "reg/DekSetup.xml";
  Result r = Run({"registry", "add", dir + "libs/10010101.dek", "--xml", xml});
  EXPECT_EQ(r.code, 1);  // the registry's folder is missing
  fs::create_directories(dir + "reg");
  ASSERT_EQ(Run({"registry", "add", dir + "libs/10010101.dek", "--xml", xml}).code, 0);
  r = Run({"registry", "add", dir + "libs/10010001.qdk", "--xml", xml, "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"dekId\": 10010001"), std::string::npos) << r.out;
  r = Run({"registry", "add", dir + "libs/10010101.dek", "--xml", xml});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("编号为10010101的定额库已经存在"), std::string::npos) << r.err;
  r = Run({"registry", "add", dir + "libs/userdata.bck", "--xml", xml});
  EXPECT_EQ(r.code, 1) << r.out;

  r = Run({"registry", "list", "--xml", xml, "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string listed = r.out;
  EXPECT_NE(listed.find("{\"region\": 1001, \"name\": \"河北\""), std::string::npos) << listed;
  EXPECT_LT(listed.find("10010101"), listed.find("10010001"));  // the grouped library first

  ASSERT_EQ(RunGroup("project", {"new", dir + "p.Zky4", "--items", "100"}).code, 0);
  r = RunGroup("project", {"refresh", dir + "p.Zky4", "--xml", xml, "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"file\": \"" + dir + "p.Zky4\", \"dekId\": 10010101, \"summaryRows\": 3, \"priceExprs\": 1, "
            "\"priceExprRows\": 6, \"prcAnalSets\": 1, \"prcAnalRows\": 6}\n");
  TProjectData prj;
  prj.LoadFromFile(dir + "p.Zky4");
  ASSERT_EQ(prj.PrcAnalMngList()->Count(), 1);
  EXPECT_EQ(prj.PrcAnalMngList()->Rows(0)->PriceAnalList()->Count(), 6);
  EXPECT_EQ(prj.SCHZList()->Count(), 3);

  ASSERT_EQ(Run({"registry", "rm", "10010101", "--xml", xml}).code, 0);
  r = Run({"registry", "rm", "10010101", "--xml", xml});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("没有找到编号为'10010101'的定额库"), std::string::npos) << r.err;
  r = RunGroup("project", {"refresh", dir + "p.Zky4", "--xml", xml});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("not registered"), std::string::npos) << r.err;
  r = RunGroup("project", {"refresh", dir + "p.Zky4", "--xml", dir + "none.xml"});
  EXPECT_EQ(r.code, 1);
}
