/*
 * Tests the program's path rules. TOrvanFiles builds folders and files relative to the program
 * folder and asks the installed TFilePathResolver for region data. When the resolver supplies
 * nothing, it falls back to a built-in region table, and it reads the default region and the user
 * data folder from Operator.ini. The fixture points the program folder at <root>/bin/ of a fresh
 * temporary tree and installs an empty resolver, restoring both afterwards because they are
 * global; tests install their own resolver through SetFilePathResolver. Many calls also create the
 * folder they return, which the tests check on disk.
 */
#include "Share/files/uZELKFilePath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Share/files/uKvnFileType.h"
#include "Share/platform/Platform.h"

using namespace sharert;
namespace fs = std::filesystem;

namespace {

// A program folder "<root>/bin/" in a fresh temporary tree, so that "..\X\" lands in <root>/X/.
class FilePaths : public ::testing::Test {
protected:
  // The previous program folder and resolver are saved before being replaced, so TearDown can put
  // them back for later tests.
  void SetUp() override {
    root_ = platform::TempFolder() + "sharert-paths-" + platform::NewGuidString() + "/";
    fs::create_directories(root_ + "bin");
    previousFolder_ = platform::ProgramFolder();
    platform::SetProgramFolder(root_ + "bin/");
    previousResolver_ = SetFilePathResolver({});
  }
  // Restores the resolver and the program folder in the reverse order of SetUp, then deletes the
  // tree.
  void TearDown() override {
    SetFilePathResolver(previousResolver_);
    platform::SetProgramFolder(previousFolder_);
    fs::remove_all(root_);
  }
  // Overwrites bin/Operator.ini. The temporary stream closes at the end of the statement, before
  // the next path call reads the file.
  void WriteOperatorIni(const std::string& text) { std::ofstream(root_ + "bin/Operator.ini") << text; }
  std::string bin() const { return root_ + "bin/"; }

  std::string root_;
  std::string previousFolder_;
  TFilePathResolver previousResolver_;
};

TEST_F(FilePaths, RelativeFoldersAreExpandedAndCreated) {
  // Each row pairs a path function with its expected place relative to the root; UserBakPath and
  // UserStylePath both give UserBak/.
  struct Row { std::string (*op)(); std::string expected; };
  const Row rows[] = {
      {TOrvanFiles::AutoBakPath, "AutoBak/"},
      {TOrvanFiles::UserBakPath, "UserBak/"},
      {TOrvanFiles::UserStylePath, "UserBak/"},
      {TOrvanFiles::CalPulginPath, "bin/CalPlugIns/"},
      {TOrvanFiles::HelpFilePath, "Help/"},
      {TOrvanFiles::JJKFilePath, "基价库/"},
      {TOrvanFiles::ReportDocPath, "SysData/Document/"},
      {TOrvanFiles::TempPath, "bin/$OrvanTmp$/"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(r.op(), root_ + r.expected);
    // Calling the function has created the folder.
    EXPECT_TRUE(fs::is_directory(root_ + r.expected)) << r.expected;
  }
  // Not created: the common template folder.
  EXPECT_EQ(TOrvanFiles::CommonDQPath(), root_ + "通用模板/");
  EXPECT_FALSE(fs::exists(root_ + "通用模板"));
}

TEST_F(FilePaths, FilesUnderTheSystemAndProgramFolders) {
  // The help file is under Help/, data files and templates are under SysData/, and configuration
  // files and DLLs are under bin/.
  const std::string sys = root_ + "SysData/";
  EXPECT_EQ(TOrvanFiles::SysFuncHelpFile(), root_ + "Help/功能说明.hlp");
  EXPECT_EQ(TOrvanFiles::CompactZkyTemplate(), sys + "CompactDB.tpl");
  EXPECT_EQ(TOrvanFiles::PrcAnalTemplate(), sys + "PrcAnalTemplate.mdb");
  EXPECT_EQ(TOrvanFiles::SysProjectFile(), sys + "SysData.sdb");
  EXPECT_EQ(TOrvanFiles::DTCatalogFile(), sys + "DTCatalogFile.tpl");
  EXPECT_EQ(TOrvanFiles::GljOnlineRecFile(), sys + "OnlineRec.goq");
  EXPECT_EQ(TOrvanFiles::EmptyPrjFile2010(), sys + "EmptyTemplate/Prj_2010.zky");
  EXPECT_EQ(TOrvanFiles::EmptyPrjSQLiteReport(), sys + "EmptyTemplate/prj_report.db3");
  // Asking for the empty-template files has created their folder.
  EXPECT_TRUE(fs::is_directory(sys + "EmptyTemplate"));
  EXPECT_EQ(TOrvanFiles::SysConfigFile(), bin() + "Korvane.ini");
  EXPECT_EQ(TOrvanFiles::OperatorConfigFile(), bin() + "Operator.ini");
  EXPECT_EQ(TOrvanFiles::DekSetupXml(), bin() + "DekSetup.xml");
  EXPECT_EQ(TOrvanFiles::SQLiteDLL(), bin() + "sqlite3.dll");
  EXPECT_EQ(TOrvanFiles::GetUpdatecfgFile(), bin() + "updatecfg.ini");
  EXPECT_EQ(TOrvanFiles::CloudLoginersFile(), bin() + "loginers.xml");
  EXPECT_EQ(TOrvanFiles::BSCorpDLL(), bin() + "FunPlugins/PrjQYK.dll");
}

TEST_F(FilePaths, RegionFoldersComeFromTheResolver) {
  TFilePathResolver r;
  // The resolver maps a region id to <root>/R<id>/ and names it R<id>; the first region is 7.
  r.DQPath = [this](int id) { return root_ + "R" + std::to_string(id) + "/"; };
  r.DQDirName = [](int id) { return "R" + std::to_string(id); };
  r.FirstDQId = [] { return 7; };
  SetFilePathResolver(r);

  EXPECT_EQ(TOrvanFiles::SysDataPath(5), root_ + "R5/sysdata/");
  // A negative id selects the common SysData folder instead of a region.
  EXPECT_EQ(TOrvanFiles::SysDataPath(-1), root_ + "SysData/");
  EXPECT_EQ(TOrvanFiles::DekPath(-1), root_ + "SysData/定额库/");
  EXPECT_EQ(TOrvanFiles::DekPath(5), root_ + "R5/定额库/");
  // Without Operator.ini the default region is the registry's first one.
  EXPECT_EQ(TOrvanFiles::GetDefaultDQId(), 7);
  // Region 0 stands for the default region, so DekPath(0) equals DekPath(7) and FunPluginPath(0)
  // lands in R7.
  EXPECT_EQ(TOrvanFiles::DekPath(0), TOrvanFiles::DekPath(TOrvanFiles::GetDefaultDQId()));
  EXPECT_EQ(TOrvanFiles::FunPluginPath(0), root_ + "R7/FunPlugins/");
  // For a negative id, plugins come from the program folder itself.
  EXPECT_EQ(TOrvanFiles::FunPluginPath(-1), bin() + "FunPlugins/");
  EXPECT_EQ(TOrvanFiles::TemplateFilePath(-1), root_ + "通用模板/单位工程模板/");
  EXPECT_EQ(TOrvanFiles::TemplateFilePath(5), root_ + "R5/单位工程模板/");
  EXPECT_EQ(TOrvanFiles::JSXMTemplateFilePath(-3), root_ + "通用模板/建设项目模板/");
  EXPECT_EQ(TOrvanFiles::JSXMTemplateFilePath(5), root_ + "R5/建设项目模板/");

  // XXJFilePath and FBFYFilePath create the region folder they return. With a negative id they use
  // a folder directly under the root.
  EXPECT_EQ(TOrvanFiles::XXJFilePath(-2), root_ + "信息价文件/");
  EXPECT_EQ(TOrvanFiles::XXJFilePath(5), root_ + "R5/信息价文件/");
  EXPECT_TRUE(fs::is_directory(root_ + "R5/信息价文件"));
  EXPECT_EQ(TOrvanFiles::FBFYFilePath(5), root_ + "R5/分部费用文件/");
  EXPECT_TRUE(fs::is_directory(root_ + "R5/分部费用文件"));
  EXPECT_EQ(TOrvanFiles::FBFYFilePath(-1), root_ + "分部费用文件/");
}

TEST_F(FilePaths, WithoutARegistryRegionsComeFromTheBuiltInTable) {
  // With the empty resolver from SetUp, region ids resolve through the built-in table.
  EXPECT_EQ(TOrvanFiles::SysDataPath(101), root_ + "广东/sysdata/");
  EXPECT_EQ(TOrvanFiles::DekPath(106), root_ + "广东/定额库/");  // shares 101's folder
  EXPECT_EQ(TOrvanFiles::XXJFilePath(1602), root_ + "重庆/信息价文件/");
  EXPECT_EQ(TOrvanFiles::UserDataPath(1601), root_ + "UserData/重庆/");
  // A region the table doesn't know answers with the program folder, as the registry does.
  EXPECT_EQ(TOrvanFiles::TemplateFilePath(4242), bin() + "单位工程模板/");
  EXPECT_EQ(TOrvanFiles::UserDataPath(4242), root_ + "UserData/");
  EXPECT_EQ(TOrvanFiles::GetDefaultDQId(), 0);
}

TEST_F(FilePaths, DefaultRegionFromOperatorIni) {
  TFilePathResolver r;
  r.FirstDQId = [] { return 7; };
  SetFilePathResolver(r);
  // Section and key names match without regard to case, and spaces around the value are trimmed. A
  // DQId in another section is ignored.
  WriteOperatorIni("[Other]\nDQId=3\n[default]\n dqid = 1601 \n");
  EXPECT_EQ(TOrvanFiles::GetDefaultDQId(), 1601);
  // A zero or non-numeric DQId falls back to the resolver's first region.
  WriteOperatorIni("[Default]\nDQId=0\n");
  EXPECT_EQ(TOrvanFiles::GetDefaultDQId(), 7);
  WriteOperatorIni("[Default]\nDQId=abc\n");
  EXPECT_EQ(TOrvanFiles::GetDefaultDQId(), 7);
  // With no Operator.ini and an empty resolver, nothing supplies a region, so the default is 0.
  SetFilePathResolver({});
  fs::remove(bin() + "Operator.ini");
  EXPECT_EQ(TOrvanFiles::GetDefaultDQId(), 0);
}

TEST_F(FilePaths, ProjectFoldersFollowTheLibraryAndBudgetMethod) {
  TFilePathResolver r;
  r.DekFile = [](int id) { return id == 16010101 ? std::string("..\\重庆\\定额库\\cq.dek") : std::string(); };
  SetFilePathResolver(r);
  TPrjPathInfo prj{16010101, "重庆2008", 1};
  const std::string dek = root_ + "重庆/定额库/重庆2008/";
  EXPECT_EQ(TOrvanFiles::GetDir_ByDek(prj), dek + "综合计价/");
  EXPECT_EQ(TOrvanFiles::FeeFilePath(prj), dek + "综合计价/取费文件/");
  EXPECT_EQ(TOrvanFiles::CSFYFilePath(prj), dek + "综合计价/措施费用/");
  EXPECT_EQ(TOrvanFiles::DJFXFilePath(prj), dek + "综合计价/单价分析/");
  EXPECT_TRUE(fs::is_directory(dek + "综合计价/单价分析"));

  // Methods 0, 2 and 9 each have their own folder. 5 has none, so the path ends at the library
  // name's folder.
  const std::pair<int, std::string> methods[] = {{0, "定额计价/"}, {2, "地方清单计价/"}, {9, "清单计价/"}, {5, "/"}};
  for (const auto& [method, tail] : methods) {
    prj.BudgetMethod = method;
    EXPECT_EQ(TOrvanFiles::GetDir_ByDek(prj), dek + tail);
  }
  // A stored library name cannot lead the path out of its folder.
  prj.DEKName = "../../x";
  EXPECT_EQ(TOrvanFiles::GetDir_ByDek(prj).rfind(root_ + "重庆/定额库/", 0), 0u);
  // The stored name is reduced so that no parent-folder step survives in the result.
  EXPECT_EQ(TOrvanFiles::GetDir_ByDek(prj).find("/../"), std::string::npos);
}

TEST_F(FilePaths, UserDataPathStandardAndOem) {
  TFilePathResolver r;
  // Region 0 has no folder name here, so UserDataPath(0) must first resolve to the default region
  // 7 before naming its folder.
  r.DQDirName = [](int id) { return id == 0 ? std::string() : "R" + std::to_string(id); };
  r.FirstDQId = [] { return 7; };
  SetFilePathResolver(r);
  EXPECT_EQ(TOrvanFiles::UserDataPath(-1), root_ + "UserData/");
  EXPECT_EQ(TOrvanFiles::UserDataPath(0), root_ + "UserData/R7/");
  EXPECT_TRUE(fs::is_directory(root_ + "UserData/R7"));

  fs::create_directories(root_ + "mine");
  // A UserDataPath in Operator.ini replaces the UserData base when that folder exists; a missing
  // folder falls back to <root>/UserData/.
  WriteOperatorIni("[Default]\nUserDataPath=" + root_ + "mine\n");
  EXPECT_EQ(TOrvanFiles::UserDataPath(3), root_ + "mine/R3/");
  WriteOperatorIni("[Default]\nUserDataPath=" + root_ + "missing\n");
  EXPECT_EQ(TOrvanFiles::UserDataPath(-1), root_ + "UserData/");

  // The OEM edition uses another base folder and creates two subfolders inside the region folder.
  r.IsOEMEdition = [] { return true; };
  SetFilePathResolver(r);
  EXPECT_EQ(TOrvanFiles::UserDataPath(3), root_ + "我的工程/R3/");
  EXPECT_TRUE(fs::is_directory(root_ + "我的工程/R3/招标书"));
  EXPECT_TRUE(fs::is_directory(root_ + "我的工程/R3/投标书"));
}

TEST_F(FilePaths, SupplementaryLibraryFileFirstExisting) {
  TFilePathResolver r;
  r.DQPath = [this](int id) { return root_ + "R" + std::to_string(id) + "/"; };
  r.FirstDQId = [] { return 7; };
  SetFilePathResolver(r);
  // The candidates are two file names in the region folder of default region 7 and the same two in
  // the common folder. With none present, the common .bck path is returned.
  const std::string region = root_ + "R7/sysdata/", common = root_ + "SysData/";
  EXPECT_EQ(TOrvanFiles::GetBCKFile(), common + "userdata.bck");
  fs::create_directories(region);
  // Files are created in rising priority, so each new one becomes the answer: common .tpl, common
  // .bck, region .tpl, region .bck.
  for (const std::string& f : {common + "userdata.tpl", common + "userdata.bck", region + "userdata.tpl",
                               region + "userdata.bck"}) {
    std::ofstream(f) << "x";
    EXPECT_EQ(TOrvanFiles::GetBCKFile(), f);
  }
}

TEST_F(FilePaths, TemporaryFilesAndTheirFolder) {
  // GetTempFile creates the file under TempPath with the given extension and a name not handed out
  // before.
  std::string f = TOrvanFiles::GetTempFile("Prj", "tmp");
  EXPECT_EQ(f.rfind(TOrvanFiles::TempPath(), 0), 0u);
  EXPECT_EQ(f.substr(f.size() - 4), ".tmp");
  EXPECT_TRUE(fs::is_regular_file(f));
  std::string g = TOrvanFiles::GetTempFile("Prj", "zky4");
  EXPECT_EQ(g.substr(g.size() - 5), ".zky4");
  EXPECT_TRUE(fs::is_regular_file(g));
  EXPECT_NE(f, g);
  // A prefix with a parent step does not take the file out of the temp folder.
  EXPECT_EQ(TOrvanFiles::GetTempFile("../up", "").find("/../"), std::string::npos);

  // Deletes the whole temp folder, files included.
  TOrvanFiles::ClearTempPath();
  EXPECT_FALSE(fs::exists(bin() + "$OrvanTmp$"));
  TOrvanFiles::ClearTempPath();  // nothing there: nothing happens
}

TEST_F(FilePaths, DefaultTemplateOfConstructionProjects) {
  // With no template files yet, the result is an empty string.
  EXPECT_EQ(TOrvanFiles::JSXMTemplateFileDefault(), "");
  const std::string common = root_ + "通用模板/建设项目模板/";
  // Any case of .zkg2 matches, while folders and other extensions are skipped. Among the matches,
  // the name that sorts first is returned, so a.Zkg2 later beats b.ZKG2.
  fs::create_directories(common + "sub.zkg2");  // a folder does not count
  std::ofstream(common + "b.ZKG2") << "x";
  std::ofstream(common + "a.txt") << "x";
  EXPECT_EQ(TOrvanFiles::JSXMTemplateFileDefault(), common + "b.ZKG2");
  std::ofstream(common + "a.Zkg2") << "x";
  EXPECT_EQ(TOrvanFiles::JSXMTemplateFileDefault(), common + "a.Zkg2");
  // The default region's own folder comes first.
  TFilePathResolver r;
  r.DQPath = [this](int id) { return root_ + "R" + std::to_string(id) + "/"; };
  r.FirstDQId = [] { return 7; };
  SetFilePathResolver(r);
  // Once default region 7 has a template folder with a match, that match wins over the common
  // folder's a.Zkg2.
  fs::create_directories(root_ + "R7/建设项目模板");
  std::ofstream(root_ + "R7/建设项目模板/z.Zkg2") << "x";
  EXPECT_EQ(TOrvanFiles::JSXMTemplateFileDefault(), root_ + "R7/建设项目模板/z.Zkg2");
}

TEST(KvnFileType, IdentsAndTemplates) {
  // Idents map to file kinds by exact, case-sensitive comparison. Tags exist for some idents and
  // are empty for others.
  EXPECT_EQ(KvnFileKindOfIdent("2016Zky"), TKvnFileKind::UnitProject);
  EXPECT_EQ(KvnFileKindOfIdent("varn"), TKvnFileKind::UnitProject);
  EXPECT_EQ(KvnFileKindOfIdent("2013Zel"), TKvnFileKind::UnitProjectWithCopies);
  EXPECT_EQ(KvnFileKindOfIdent("PM"), TKvnFileKind::ConstructionProject);
  EXPECT_EQ(KvnFileKindOfIdent("2016zky"), TKvnFileKind::Unknown);  // exact comparison
  EXPECT_EQ(FileTypeTagOfIdent("2016Zky"), "Zky4");
  EXPECT_EQ(FileTypeTagOfIdent("Zel2"), "Zel2");
  EXPECT_EQ(FileTypeTagOfIdent("2016Zkg"), "");
  // This test has no fixture, so these templates are under the real program folder.
  EXPECT_EQ(StdPrjMB(), platform::ProgramFolder() + "GCMB.mdb");
  EXPECT_EQ(StdSpgMB(), platform::ProgramFolder() + "JSMB.mdb");
}

}  // namespace
