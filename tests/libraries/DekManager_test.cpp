/*
 * Tests the library manager over a registry of its own. Adding a file reads its id and region and
 * stores a path relative to the program folder. Opened libraries are cached, most recently used
 * first. Changing a library's file reports why a candidate is refused, and refreshing drops
 * libraries that are no longer registered. A second fixture starts the process's library services
 * and checks that a unit project finds its libraries, budget rules, prices, template and region
 * folders through them.
 */
#include "Share/libraries/DekManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "LibraryTestSupport.h"
#include "Share/platform/Library.h"
#include "Share/project/uSampleVocabulary.h"
#include "Share/core/uZELKConst.h"
#include "Share/libraries/DekProject.h"
#include "Share/libraries/QdkProject.h"
#include "Share/libraries/SysProject.h"
#include "Share/libraries/uSampleLibraries.h"
#include "Share/platform/Exception.h"
#include "Share/platform/Streams.h"
#include "Share/project/uDBObjectsOther.h"
#include "Share/project/uProjectData.h"
#include "Share/project/uProjectLoader.h"

using namespace sharert;
using namespace sharert::sample;
namespace fs = std::filesystem;

namespace {

// Sample libraries in <test>/libs/ (the program folder is <test>/bin/), a registry of its own
// and a manager over it.
class DekManagerTest : public testlib::TempFolder {
protected:
  void SetUp() override {
    TempFolder::SetUp();
    fs::create_directories(Path("libs"));
    Libs = MakeSampleLibraries(Path("libs"), 7, 40);
  }
  // A copy of the quota library under another name (same library id).
  std::string CopyOfQuota(const std::string& Name) {
    // std::filesystem::copy_file throws if the target already exists, so each name can be used
    // only once per test.
    fs::copy_file(Libs.Quota, Path(Name));
    return Path(Name);
  }
  TSampleLibraries Libs;
  TDekSetup Setup;
};

TEST_F(DekManagerTest, AddingReadsTheFilesIdentity) {
  TDekManager m(Setup);
  TDek* dek = nullptr;
  ASSERT_EQ(m.AddDek(Libs.Quota, dek), 0);
  ASSERT_NE(dek, nullptr);
  EXPECT_EQ(dek->DekId, kQuotaLibraryId);
  EXPECT_EQ(dek->DQID, kRegionId);
  EXPECT_FALSE(dek->DekName.empty());
  EXPECT_EQ(dek->Source, "..\\libs\\10010101.dek");  // relative to the program folder
  EXPECT_EQ(dek->AbsoluteSource(), Libs.Quota);
  EXPECT_EQ(Setup.DQMC(kRegionId), "河北");
  ASSERT_EQ(m.AddDek(Libs.Bill, dek), 0);
  EXPECT_EQ(m.GetCount(), 2);

  // The same library again, a missing file and a file that is no library.
  try {
    // The copy keeps the quota library's id, so registering it is refused with an exception rather
    // than a return code.
    m.AddDek(CopyOfQuota("again.dek"), dek);
    FAIL() << "a library registered twice";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "编号为10010101的定额库已经存在");
  }
  // A missing file returns -1 and leaves a note instead of throwing, while a file that is not a
  // container throws; neither is added, so the count stays 2.
  EXPECT_EQ(m.AddDek(Path("none.dek"), dek), -1);
  ASSERT_FALSE(notes_.texts.empty());
  EXPECT_EQ(notes_.texts.back(), "文件不存在！");
  WriteFileAtomic(Path("text.dek"), "not a container");
  EXPECT_THROW(m.AddDek(Path("text.dek"), dek), std::exception);
  EXPECT_EQ(m.GetCount(), 2);
}

TEST_F(DekManagerTest, OpenLibrariesMostRecentlyUsedFirst) {
  TDekManager m(Setup);
  TDek* dek = nullptr;
  ASSERT_EQ(m.AddDek(Libs.Quota, dek), 0);
  ASSERT_EQ(m.AddDek(Libs.Bill, dek), 0);

  TBaseDekPrj* a = m.GetSysDek(kQuotaLibraryId);
  ASSERT_NE(dynamic_cast<TDekProject*>(a), nullptr);  // ".dek": a quota library
  TBaseDekPrj* b = m.GetSysDek(kBillLibraryId);
  ASSERT_NE(dynamic_cast<TQdkProject*>(b), nullptr);
  // After the bill library's look-up it is the most recent, so it sits at Open(0); looking up the
  // quota library again moves it back to the front.
  EXPECT_EQ(m.Open(0), b);
  EXPECT_EQ(m.GetSysDek(kQuotaLibraryId), a);  // no second opening
  EXPECT_EQ(m.Open(0), a);
  EXPECT_EQ(m.Open(1), b);
  EXPECT_EQ(m.OpenCount(), 2);
  EXPECT_EQ(a->ProjectID(), kQuotaLibraryId);

  // An unregistered id gives null; GetSysDekEx also gives null for id 0 but throws for a bill
  // library, so only quota libraries come back through it.
  EXPECT_EQ(m.GetSysDek(99990101), nullptr);  // not registered
  EXPECT_EQ(m.GetSysDekEx(0), nullptr);
  try {
    m.GetSysDekEx(kBillLibraryId);
    FAIL() << "a bill library through the extended look-up";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "这是清单库");
  }
  EXPECT_EQ(m.GetSysDekEx(kQuotaLibraryId), a);

  // RemoveDek closes an open library; DelDek also drops the registry entry, as the null from Setup
  // shows.
  m.RemoveDek(b);
  EXPECT_EQ(m.OpenCount(), 1);
  m.DelDek(kQuotaLibraryId);
  EXPECT_EQ(m.OpenCount(), 0);
  EXPECT_EQ(Setup.GetDek(kQuotaLibraryId), nullptr);
}

TEST_F(DekManagerTest, ChangingALibrarysFile) {
  TDekManager m(Setup);
  TDek* dek = nullptr;
  ASSERT_EQ(m.AddDek(Libs.Quota, dek), 0);
  ASSERT_NE(m.GetSysDek(kQuotaLibraryId), nullptr);
  WriteFileAtomic(Path("text.dek"), "not a container");
  // Each refused candidate returns its own code and leaves the open library alone, so the open
  // count stays 1 until a copy with the same id is accepted.
  EXPECT_EQ(m.ChangeDek(kQuotaLibraryId, Libs.Quota, *dek), cdSameFile);
  EXPECT_EQ(m.ChangeDek(kQuotaLibraryId, Path("none.dek"), *dek), cdMissingFile);
  EXPECT_EQ(m.ChangeDek(kQuotaLibraryId, Path("text.dek"), *dek), cdNotLibrary);
  EXPECT_EQ(m.ChangeDek(kQuotaLibraryId, Libs.Bill, *dek), cdOtherLibrary);
  EXPECT_EQ(m.OpenCount(), 1);
  const std::string moved = CopyOfQuota("moved.dek");
  EXPECT_EQ(m.ChangeDek(kQuotaLibraryId, moved, *dek), cdOk);
  EXPECT_EQ(dek->AbsoluteSource(), moved);
  EXPECT_EQ(m.OpenCount(), 0);  // the next look-up opens the new file
  EXPECT_EQ(m.GetSysDek(kQuotaLibraryId)->PrjFile(), moved);
}

TEST_F(DekManagerTest, RefreshClosesLibrariesNoLongerRegistered) {
  TDekManager m(Setup);
  TDek* dek = nullptr;
  ASSERT_EQ(m.AddDek(Libs.Quota, dek), 0);
  ASSERT_EQ(m.AddDek(Libs.Bill, dek), 0);
  // The registry is saved so that a second registry can load it, drop the bill library and save
  // again; RefreshDekMng rereads the file and closes the dropped library.
  Setup.SaveAs(Path("bin/DekSetup.xml"));
  m.GetSysDek(kQuotaLibraryId);
  m.GetSysDek(kBillLibraryId);
  TDekSetup other;
  other.LoadFromFile(Path("bin/DekSetup.xml"));
  other.RemoveDek(kBillLibraryId);
  other.Save();
  m.RefreshDekMng();
  EXPECT_EQ(m.GetCount(), 1);
  ASSERT_EQ(m.OpenCount(), 1);
  EXPECT_EQ(m.Open(0)->ProjectID(), kQuotaLibraryId);
}

TEST_F(DekManagerTest, NamesFlagsAndTemplates) {
  {
    // The version row's flag differs from the letter of the id's specialty (建筑, "J").
    TDekProject q;
    q.LoadFromKvnDB(Libs.Quota);
    ASSERT_EQ(q.GetTVersions()->Count(), 1);
    // Setting the flag to X makes the version row differ from the id-derived letter, so the test
    // can see which source GetDekSpecialtyFlag uses.
    static_cast<TDek_TVersion*>(q.GetTVersions()->Items(0))->SpecialtyFlag = "X";
    q.Save("TVersion");
  }
  TDekManager m(Setup);
  TDek* dek = nullptr;
  ASSERT_EQ(m.AddDek(Libs.Quota, dek), 0);
  // An unknown id is named by the id itself padded to eight digits, 1 giving 00000001.
  EXPECT_EQ(m.GetDekName(12345678), "12345678");
  EXPECT_EQ(m.GetDekName(1), "00000001");
  EXPECT_EQ(m.GetDekSpecialtyFlag(kQuotaLibraryId), "X");  // from the version row
  EXPECT_EQ(m.GetDekSpecialtyFlag(14030301), "Z");         // not registered: the id's letter
  // For this unregistered id the id-derived flag is empty.
  EXPECT_EQ(m.GetDekSpecialtyFlag(14031201), "");
  // IsQdk is static and decides from the id alone, without the registry; a negative id is never a
  // bill library.
  EXPECT_TRUE(TDekManager::IsQdk(10010001));
  EXPECT_TRUE(TDekManager::IsQdk(10011001));
  EXPECT_FALSE(TDekManager::IsQdk(10010101));
  EXPECT_FALSE(TDekManager::IsQdk(-5));

  // An unregistered id has no template; a registered one uses the region's template until a file
  // named after the library id exists in the same folder, which then wins.
  EXPECT_EQ(m.GetTemplateFileName(99990101), "");
  EXPECT_EQ(m.GetTemplateFileName(kQuotaLibraryId), Path("libs/河北.spt"));
  WriteFileAtomic(Path("libs/10010101.spt"), "template");
  EXPECT_EQ(m.GetTemplateFileName(kQuotaLibraryId), Path("libs/10010101.spt"));
}

TEST(DekManagerPaths, FilesOutsideTheProgramsTreeKeepTheirFullPath) {
  // RelativeToProgram reads the program folder, so it is set for this test only and cleared at the
  // end. Paths under the folder's parent become relative with backslashes, and a path outside that
  // tree comes back unchanged.
  platform::SetProgramFolder("/opt/sharert/bin/");
  EXPECT_EQ(RelativeToProgram("/opt/sharert/libs/a.dek"), "..\\libs\\a.dek");
  EXPECT_EQ(RelativeToProgram("/opt/sharert/bin/a.dek"), "a.dek");
  EXPECT_EQ(RelativeToProgram("/data/libs/a.dek"), "/data/libs/a.dek");
  platform::SetProgramFolder("");
}

// The process's registry and manager answer a unit project's library requests.
class LibraryServicesTest : public DekManagerTest {
protected:
  void SetUp() override {
    DekManagerTest::SetUp();
    // The services must be started before DekSetup and Dek_Mng are used, which is why the fixture
    // asserts ProjectServices right after.
    InitializeLibrary();
    ASSERT_NE(ProjectServices(), nullptr);
    DekSetup().LoadFromFile(Path("bin/DekSetup.xml"));
    TDek* dek = nullptr;
    ASSERT_EQ(Dek_Mng().AddDek(Libs.Quota, dek), 0);
    ASSERT_EQ(Dek_Mng().AddDek(Libs.Bill, dek), 0);
  }
  void TearDown() override {
    // The process registry and manager outlive the test, so their regions and libraries are
    // cleared here and do not leak into the next test.
    DekSetup().DQs.clear();
    Dek_Mng().FreeInvalidSysDek();
    DekManagerTest::TearDown();
  }
};

TEST_F(LibraryServicesTest, ProjectsFindTheirLibraries) {
  TProjectData prj;
  prj.PrjInfo()->DEKID = kQuotaLibraryId;
  prj.PrjInfo()->QDKID = kBillLibraryId;
  // The project reaches its libraries through the ids in PrjInfo and gets the very object the
  // manager has cached.
  EXPECT_EQ(prj.GetDekPrj(), Dek_Mng().GetSysDek(kQuotaLibraryId));
  EXPECT_NE(dynamic_cast<TQdkProject*>(prj.GetQdkPrj()), nullptr);
  prj.PrjInfo()->BudgetMethod = 1;
  EXPECT_EQ(prj.GetTemplateFile(), Path("libs/河北.spt"));

  // The fee files' budget rules come from the library.
  auto* fee = new TFeeMng();
  fee->DEKID = kQuotaLibraryId;
  fee->BudgetRule = 1;
  prj.FeeMngList()->Add(fee);
  // ReloadBgtRule fills each fee file's rule list from the library named by its DEKID; with
  // BudgetRule 1 the sample library gives seven rows.
  prj.ReloadBgtRule();
  ASSERT_EQ(fee->BgtRuleList()->Count(), 7);
  EXPECT_EQ(fee->BgtRuleList()->Rows(3)->CalExpr(), "(A+C)*0.18");

  // A template item takes its library prices for the library's region.
  auto* dezm = static_cast<TDekProject*>(prj.GetDekPrj())->GetTDEZMs()->Items(0);
  TParamXMJJ item;
  item.ZMLX = ZMLX_DE;
  item.ZMBH = dezm->GetPropValue("ZMBH").AsString();
  // InitPriceInfo finds the item by ZMBH in the library and copies the price row of the library's
  // region, so JJ and DERGF equal that row's DJ and Rgf.
  item.InitPriceInfo(kQuotaLibraryId);
  std::unique_ptr<TDek_TDEZM_DJ> price(
      static_cast<TDekProject*>(prj.GetDekPrj())->Get_DEZM_DJ(item.ZMBH, kRegionId));
  ASSERT_NE(price, nullptr);
  EXPECT_DOUBLE_EQ(item.JJ, price->DJ);
  EXPECT_DOUBLE_EQ(item.DERGF, price->Rgf);

  // The system library is the process's one.
  fs::create_directories(Path("SysData"));
  // The system library is copied to where TOrvanFiles::SysProjectFile points, so the global system
  // project loads this test's copy.
  fs::copy_file(Libs.System, Path("SysData/SysData.sdb"));
  EXPECT_EQ(TProjectData::GetSysProject(), GetGlobalSysProject());
  EXPECT_EQ(GetGlobalSysProject()->PrjFile(), TOrvanFiles::SysProjectFile());  // this test's, none left before

  // The region folders of the path rules follow the registry.
  DekSetup().GetDekDQ(kRegionId)->Dir = "../regions/hebei/";
  EXPECT_EQ(TOrvanFiles::DekPath(kRegionId), Path("regions/hebei/定额库/"));
}

}  // namespace

namespace {

TEST_F(LibraryServicesTest, AnUnreadableLibraryLeavesTheProjectsRules) {
  // The quota library is re-registered from a copy that is then deleted. Its budget rules cannot
  // be read, so ReloadBgtRule logs the failure and keeps the fee file's own single rule instead of
  // throwing or clearing it.
  Dek_Mng().DelDek(kQuotaLibraryId);
  TDek* dek = nullptr;
  ASSERT_EQ(Dek_Mng().AddDek(CopyOfQuota("gone.dek"), dek), 0);
  fs::remove(Path("gone.dek"));
  TProjectData prj;
  auto* fee = new TFeeMng();
  fee->DEKID = kQuotaLibraryId;
  fee->BudgetRule = 1;
  auto* own = new TBudgetRuleDetail();
  own->SetVarCode("OWN");
  fee->BgtRuleList()->Add(own);
  prj.FeeMngList()->Add(fee);
  EXPECT_NO_THROW(prj.ReloadBgtRule());
  ASSERT_EQ(fee->BgtRuleList()->Count(), 1);
  EXPECT_TRUE(LogHas("budget rules of library 10010101 not read"));
}

}  // namespace
