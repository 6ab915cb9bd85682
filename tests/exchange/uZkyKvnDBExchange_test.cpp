#include "Share/exchange/uZkyKvnDBExchange.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/project/uProjectData.h"
#include "Share/project/uProjectSaver.h"
#include "Share/project/uSampleProject.h"
#include "Share/storage/KvnDatabase.h"
#include "interfaces/uASQLite3.h"
#include "interfaces/uMatrix.h"

namespace sharert {
namespace {

class ZkyExchange : public ::testing::Test {
protected:
  std::string dir = platform::TempFolder() + "zky-" + platform::NewGuidString() + "/";
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(ZkyExchange, NewNameRule) {
  EXPECT_EQ(UpgradedFileName(dir + "a.zky", "Zky4"), dir + "a.Zky4");
  WriteFileAtomic(dir + "a.Zky4", "x");
  WriteFileAtomic(dir + "a(2).Zky4", "x");
  EXPECT_EQ(UpgradedFileName(dir + "a.zky", "Zky4"), dir + "a(3).Zky4");
  EXPECT_EQ(UpgradedFileName(dir + "b.zkg", "Zkg4"), dir + "b.Zkg4");
  EXPECT_EQ(UpgradedFileName(dir + "noext", "Zky4"), dir + "noext.Zky4");
}

// A project written in the Access form (its SQLite stand-in) and upgraded back loads with the
// project loader and equals the original record for record.
TEST_F(ZkyExchange, ProjectRoundTripThroughTheAccessForm) {
  std::unique_ptr<TProjectData> prj = NewSampleProject(11, 120);
  std::string kvn = dir + "p.Zky4", mdb = dir + "p.mdb";
  prj->SaveAs(kvn);
  std::vector<int> reports;
  SaveKvnAsZky(kvn, mdb, 2006, [&](int p) { reports.push_back(p); });
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), 100);
  EXPECT_EQ(DetectDatabaseKind(mdb), TDatabaseKind::SQLite);
  {
    // The empty template comes from the registry: every table is there, the Access form's own
    // price-analysis table too, and TVERSION says Zky.
    TASQLite3DB db;
    db.SetDatabase(mdb);
    db.Open();
    for (int32_t i = 0; i < Prj_Tables().Count(); ++i) EXPECT_TRUE(db.TableExists(Prj_Tables().Rows(i)->TableName));
    EXPECT_TRUE(db.TableExists("TBlobPrcAnal"));
    TASQLite3Query q(&db);
    q.SetSQL("SELECT FileType FROM TVERSION");
    q.Open();
    EXPECT_EQ(q.Fields(0)->GetAsString(), "Zky");
  }

  std::string up = UpgradeZkyToVarn(mdb, {});
  EXPECT_EQ(up, dir + "p(2).Zky4");  // p.Zky4 is taken
  {
    TFileDB db(up);
    EXPECT_EQ(db.GetIdent(), "2016Zky");
    EXPECT_EQ(db.GetVersion(), prj->Version()->VersionNumber);
    auto info = db.Get("TDetailTableInfo");
    ASSERT_TRUE(info);
    ASSERT_TRUE(info->Locate("TableName", Variant("TXMJJ_PrcAnal")));
    EXPECT_EQ(info->GetColumn("Structon")->GetAsString(),
              "{ID||PID||OrderCode||GLJBH||FeeName||Unit||Comment||Visible||VarCode||FeeExpr||Tariff||Fee||TariffExpr||Sequence}");
  }
  TProjectData a, b;
  a.LoadFromFile(kvn, {}, true);
  b.LoadFromFile(up, {}, true);
  EXPECT_TRUE(b.LoadDamage().empty());
  std::string where;
  EXPECT_TRUE(SameUndoTree(a, b, &where)) << where;
  EXPECT_GT(b.XMJJList()->Count(), 0);
}

// The saver's two-stage form: the same Access form, with progress through both stages.
TEST_F(ZkyExchange, SaverSaveAsZky) {
  std::unique_ptr<TProjectData> prj = NewSampleProject(5, 40);
  prj->SaveAs(dir + "s0.Zky4");
  TProjectSaver saver(prj.get());
  std::vector<int> reports;
  saver.OnProgress = [&](int p) { reports.push_back(p); };
  std::string mdb = dir + "s.mdb", up = dir + "s.Zky4";
  saver.SaveAsZky(mdb, 2006);
  EXPECT_FALSE(reports.empty());
  UpgradeZkyToVarn(mdb, up, {});
  TProjectData a, b;
  a.LoadFromFile(dir + "s0.Zky4", {}, true);
  b.LoadFromFile(up, {}, true);
  std::string where;
  EXPECT_TRUE(SameUndoTree(a, b, &where)) << where;
  // An Access file as the target of the report export is refused.
  WriteFileAtomic(dir + "fake.mdb", std::string("\0\1\0\0Standard Jet DB\0", 20) + std::string(4000, '\0'));
  EXPECT_THROW(saver.SaveTablesToMdb(dir + "fake.mdb", {"TXMJJ"}), EReadOnlyDatabase);
}

// Price analyses kept as blobs by the oldest releases are refused, never dropped.
TEST_F(ZkyExchange, BlobPriceAnalysesAreRefusedNotDropped) {
  std::string mdb = dir + "old.mdb";
  {
    TASQLite3DB db;
    db.SetDatabase(mdb);
    db.Open();
    db.ExecSQL("CREATE TABLE TVERSION (VersionNumber INTEGER, FileType TEXT); INSERT INTO TVERSION VALUES (2006, 'Zky');"
               "CREATE TABLE TBlobPrcAnal (ID INTEGER, XMJJ_ID INTEGER, PrcAnal BLOB);"
               "INSERT INTO TBlobPrcAnal VALUES (1, 1, x'00')");
  }
  std::string out = dir + "old.Zky4";
  try {
    UpgradeZkyToVarn(mdb, out, {});
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("TBlobPrcAnal"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(out));
}

// An older TPriceAnalysis without its own id gets it from the fee file.
TEST_F(ZkyExchange, PriceAnalysisIdFromFeeFile) {
  std::string mdb = dir + "old.mdb", out = dir + "old.Zky4";
  {
    TASQLite3DB db;
    db.SetDatabase(mdb);
    db.Open();
    db.ExecSQL("CREATE TABLE TVERSION (VersionNumber INTEGER, FileType TEXT); INSERT INTO TVERSION VALUES (3001, 'Zky');"
               "CREATE TABLE TPriceAnalysis (ID INTEGER, FeeFileID INTEGER); INSERT INTO TPriceAnalysis VALUES (1, 4), (2, NULL)");
  }
  UpgradeZkyToVarn(mdb, out, {});
  TFileDB db(out);
  EXPECT_EQ(db.GetVersion(), 3001);
  auto t = db.Get("TPriceAnalysis");
  ASSERT_TRUE(t);
  t->First();
  EXPECT_EQ(t->GetColumn("PriceAnalysisID")->GetAsInteger(), 4);
  t->Next();
  EXPECT_TRUE(t->GetColumn("PriceAnalysisID")->IsNull());
}

}  // namespace
}  // namespace sharert
