#include "Share/project/uTableDDL.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Share/platform/Library.h"
#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"
#include "Share/undo/RTTIManager.h"
#include "interfaces/uASQLite3.h"

using namespace sharert;
namespace fs = std::filesystem;

namespace {

// A program folder "<root>/bin/", so that the system data folder is "<root>/SysData/"; the
// diagnostic lines are captured.
class TableDDL : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = platform::TempFolder() + "sharert-ddl-" + platform::NewGuidString() + "/";
    fs::create_directories(root_ + "bin");
    fs::create_directories(root_ + "SysData");
    previousFolder_ = platform::ProgramFolder();
    platform::SetProgramFolder(root_ + "bin/");
    previousSink_ = SetMsgOutSink([this](const std::string& l) { lines_.push_back(l); });
  }
  void TearDown() override {
    SetMsgOutSink(previousSink_);
    platform::SetProgramFolder(previousFolder_);
    fs::remove_all(root_);
  }
  std::string xmlFile() const { return root_ + "SysData/ReportTable.xml"; }
  void WriteXml(const std::string& bytes) const { std::ofstream(xmlFile(), std::ios::binary) << bytes; }

  std::string root_, previousFolder_;
  MsgSink previousSink_;
  std::vector<std::string> lines_;
};

const char* const kDefinitions = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<Tables>
  <!-- scripts of the report database -->
  <Table TableName="GLJHZ" Type="1" Script="CREATE TABLE GLJHZ (ID INTEGER, GLJBH TEXT)"/>
  <Other TableName="GLJHZ" Type="2" Script="CREATE TABLE GLJHZ (ID INTEGER)"/>
  <Table TableName="XMJJ" Type=" 1 " Script="create table [xmjj] (ID int, ZMMC text)">ignored text</Table>
  <Table TableName="清单" Type="x1" Script="CREATE TABLE 清单 (ID INTEGER)"/>
  <Table TableName="Big" Type="99999999999" Script="CREATE TABLE Big (ID INTEGER)"/>
  <Table TableName="Bad" Type="1" Script="CREATE TABLE Bad ("/>
</Tables>
)xml";

TEST_F(TableDDL, LoadsEveryChildOfTheRootInFileOrder) {
  WriteXml(kDefinitions);
  EXPECT_EQ(TTableDDLMng::DefinitionFileName(), xmlFile());
  TTableDDLMng m;
  ASSERT_EQ(m.Count(), 6);
  EXPECT_EQ(m.Items(0)->Script(), "CREATE TABLE GLJHZ (ID INTEGER, GLJBH TEXT)");
  EXPECT_EQ(m.Items(1)->Type(), 2);        // element names are not examined
  EXPECT_EQ(m.Items(2)->Type(), 1);        // blanks around the number are allowed
  EXPECT_EQ(m.Items(3)->TableName(), "清单");
  EXPECT_EQ(m.Items(3)->Type(), 0);        // no integer
  EXPECT_EQ(m.Items(4)->Type(), 0);        // beyond 32 bits
  EXPECT_THROW(m.Items(6), Exception);
  EXPECT_TRUE(lines_.empty());
}

TEST_F(TableDDL, FindsTheFirstDefinitionOfTheNameAndType) {
  WriteXml(kDefinitions);
  TTableDDLMng m;
  EXPECT_EQ(m.FindDDL("gljhz", 0), m.Items(0));  // any type, case-blind, first in file order
  EXPECT_EQ(m.FindDDL("gljhz", 2), m.Items(1));
  EXPECT_EQ(m.GetDDLStr("GLJHZ", 2), "CREATE TABLE GLJHZ (ID INTEGER)");
  EXPECT_EQ(m.FindDDL("GLJHZ", 3), nullptr);
  EXPECT_EQ(m.GetDDLStr("GLJ", 0), "");
  TTableDDL* added = m.AddDDL(3, "GLJHZ", "CREATE TABLE GLJHZ (X)");
  EXPECT_EQ(m.FindDDL("GLJHZ", 3), added);
  EXPECT_EQ(m.Count(), 7);
}

TEST_F(TableDDL, ReadsTheEncodingsOfInstallations) {
  const std::string body = "<T><D TableName=\"清单表\" Type=\"5\" Script=\"CREATE TABLE 清单表\n(名称 TEXT,&#10;X)\"/></T>";
  std::u16string wide = u"\uFEFF" + Utf8ToUtf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body);
  const std::string cases[] = {
      Utf8ToGbk("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n" + body),
      Utf8ToGbk(body),  // no declaration, not UTF-8
      "\xEF\xBB\xBF" + body,
      std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2),
  };
  for (const std::string& bytes : cases) {
    WriteXml(bytes);
    TTableDDLMng m;
    // A raw line break in an attribute is a blank in XML; a character reference keeps it.
    EXPECT_EQ(m.GetDDLStr("清单表", 5), "CREATE TABLE 清单表 (名称 TEXT,\nX)") << bytes;
  }
  EXPECT_TRUE(lines_.empty());
}

TEST_F(TableDDL, MissingFileLeavesTheManagerEmptySilently) {
  TTableDDLMng m;
  EXPECT_EQ(m.Count(), 0);
  EXPECT_TRUE(lines_.empty());
}

// Without definitions nothing could be created: running them is an error naming the file, on
// either kind of connection, and the database is left untouched.
TEST_F(TableDDL, RunningWithoutDefinitionsIsAnError) {
  TTableDDLMng m;
  TASQLite3DB db;
  db.SetDatabase(root_ + "report.db3");
  db.Open();
  struct Recorder : ISQLConnection {
    std::vector<std::string> sql;
    void ExecSQL(std::string_view s) override { sql.emplace_back(s); }
  } conn;
  for (int k = 0; k < 2; ++k) {
    try {
      if (k == 0) m.RunDDL(db, {"GLJHZ"}, 1);
      else m.RunDDL(conn, {"GLJHZ"}, 1);
      ADD_FAILURE() << "no error";
    } catch (const ETableDDLError& e) {
      EXPECT_NE(std::string(e.what()).find(xmlFile()), std::string::npos) << e.what();
    }
  }
  std::vector<std::string> names;
  db.GetTableNames(names);
  EXPECT_TRUE(names.empty());
  EXPECT_TRUE(conn.sql.empty());
  m.RunDDL(db, {}, 1);  // nothing asked, nothing wrong
}

TEST_F(TableDDL, DamagedFileLeavesTheManagerEmptyWithOneLine) {
  const std::string good = kDefinitions;
  const std::string cases[] = {
      "",
      good.substr(0, good.size() / 2),               // cut off in the middle of an element
      "<Tables><Table TableName=\"A\" Script=\"x\"></Tables>",  // mismatched end tag
      std::string("\x00\x01\xFF\xFE garbage", 13),
      "just text",
  };
  for (const std::string& bytes : cases) {
    lines_.clear();
    WriteXml(bytes);
    TTableDDLMng m;
    EXPECT_EQ(m.Count(), 0) << bytes;
    ASSERT_EQ(lines_.size(), 1u) << bytes;
    EXPECT_NE(lines_[0].find(xmlFile()), std::string::npos) << lines_[0];
  }
  // A folder of that name, and a file beyond the size limit (sparse, never read).
  for (int k = 0; k < 2; ++k) {
    fs::remove_all(xmlFile());
    if (k == 0) {
      fs::create_directory(xmlFile());
    } else {
      WriteXml("<T/>");
      fs::resize_file(xmlFile(), TTableDDLMng::kMaxDefinitionFileSize + 1);
    }
    lines_.clear();
    TTableDDLMng m;
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(lines_.size(), 1u);
  }
}

TEST_F(TableDDL, SuffixedCopiesShareThePlainDefinition) {
  struct Row { const char* listed; const char* lookup; };
  const Row rows[] = {
      {"GLJHZ", "GLJHZ"},         {"GLJHZ_snd", "GLJHZ"},     {"gljhz_ZKY", "gljhz"},
      {"GLJHZ_pmsnd", "GLJHZ"},   {"GLJHZ_pmsnd_zky", "GLJHZ"}, {"GLJHZ_zky_snd", "GLJHZ_zky"},
      {"GLJHZ_snd_old", "GLJHZ_snd_old"},  // a marker inside the name is part of the name
      {"_snd", ""},
  };
  for (const Row& r : rows) EXPECT_EQ(TTableDDLMng::LookupName(r.listed), r.lookup) << r.listed;
}

// A real report database: tables made from the definitions, suffixed copies included.
TEST_F(TableDDL, CreatesTablesInAnSQLiteDatabase) {
  WriteXml(kDefinitions);
  TTableDDLMng m;
  TASQLite3DB db;
  db.SetDatabase(root_ + "report.db3");
  db.Open();
  m.RunDDL(db, {"GLJHZ", "GLJHZ_snd", "xmjj_ZKY", "XMJJ_pmsnd", "Missing", "清单"}, 1);

  std::vector<std::string> names;
  db.GetTableNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"GLJHZ", "GLJHZ_snd", "XMJJ_pmsnd", "xmjj_ZKY"}));
  TASQLite3Query q(&db);
  q.SetSQL("SELECT sql FROM sqlite_master WHERE name = ?");
  q.SetParam(1, "GLJHZ_snd");
  q.Open();
  EXPECT_EQ(q.Fields(0)->GetAsString(), "CREATE TABLE GLJHZ_snd (ID INTEGER, GLJBH TEXT)");
  q.Close();
  q.SetParam(1, "xmjj_ZKY");
  q.Open();
  EXPECT_EQ(q.Fields(0)->GetAsString(), "CREATE TABLE [xmjj_ZKY] (ID int, ZMMC text)");  // SQLite writes the keywords in capitals
  q.Close();
  // One line per name without a definition of that type ("清单" has type 0), nothing run.
  EXPECT_EQ(lines_, (std::vector<std::string>{"创建表错误。Missing 未定义DDL; 类型1",
                                              "创建表错误。清单 未定义DDL; 类型1"}));

  // A failing script ends the run with the database's error; what ran before stays.
  EXPECT_THROW(m.RunDDL(db, {"GLJHZ_zky", "Bad", "XMJJ"}, 1), ESQLiteError);
  EXPECT_TRUE(db.TableExists("GLJHZ_zky"));
  EXPECT_FALSE(db.TableExists("XMJJ"));
  EXPECT_THROW(m.RunDDL(db, {"GLJHZ"}, 1), ESQLiteError);  // already there
}

TEST_F(TableDDL, NamesThatAreNoPlainIdentifierAreRefused) {
  for (const char* good : {"GLJHZ_snd", "清单表", "T1", "_x"}) EXPECT_TRUE(TTableDDLMng::IsPlainIdentifier(good)) << good;
  const std::string bad[] = {"", "a b", "GLJHZ (x); DROP TABLE GLJHZ; --", "a\"b", "a]b", "a`b", "a-b",
                             "a\nb", "a.b", "\xFF", "\xE6\xB8", "\xC0\xAF", "表\u3000名", "a\u200Bb",
                             std::string("a\0b", 3)};
  for (const std::string& b : bad) EXPECT_FALSE(TTableDDLMng::IsPlainIdentifier(b)) << b;

  TTableDDLMng m;
  m.AddDDL(0, "GLJHZ", "CREATE TABLE GLJHZ (ID INTEGER)");
  TASQLite3DB db;
  db.SetDatabase(root_ + "report.db3");
  db.Open();
  // Checked before anything runs: the good name listed first is not created either.
  try {
    m.RunDDL(db, {"GLJHZ", "GLJHZ_x (ID); DROP TABLE T; CREATE TABLE GLJHZ_snd"}, 0);
    FAIL() << "not refused";
  } catch (const ETableDDLError& e) {
    EXPECT_NE(std::string(e.what()).find("GLJHZ_x (ID); DROP TABLE T"), std::string::npos);
  }
  std::vector<std::string> names;
  db.GetTableNames(names);
  EXPECT_TRUE(names.empty());
}

// Any connection that executes SQL: the scripts run as they stand, without suffix rules.
TEST_F(TableDDL, RunsScriptsOnAnyConnection) {
  struct Recorder : ISQLConnection {
    std::vector<std::string> sql;
    void ExecSQL(std::string_view s) override { sql.emplace_back(s); }
  } conn;
  WriteXml(kDefinitions);
  TTableDDLMng m;
  m.RunDDL(conn, {"gljhz", "GLJHZ_snd", "XMJJ"}, 2);
  EXPECT_EQ(conn.sql, (std::vector<std::string>{"CREATE TABLE GLJHZ (ID INTEGER)"}));
  EXPECT_EQ(lines_, (std::vector<std::string>{"GLJHZ_snd 未定义DDL; 类型2", "XMJJ 未定义DDL; 类型2"}));
  conn.sql.clear();
  m.RunDDL(conn, {"XMJJ"}, 0);
  EXPECT_EQ(conn.sql, (std::vector<std::string>{"create table [xmjj] (ID int, ZMMC text)"}));
}

// The process-wide manager reads the installation's file when the library starts and logs its
// finalisation first, being the last unit to start.
TEST_F(TableDDL, ProcessWideManagerFollowsTheLibrary) {
  WriteXml(kDefinitions);
  FinalizeLibrary();
  InitializeLibrary();
  EXPECT_EQ(DDLMng().Count(), 6);
  lines_.clear();
  FinalizeLibrary();
  ASSERT_GE(lines_.size(), 2u);
  EXPECT_EQ(lines_[0], "uTableDDL finalization" + ModuleHandleText());
  EXPECT_EQ(lines_[1], "uTableDDL finalization...end");
  fs::remove(xmlFile());
  EXPECT_EQ(DDLMng().Count(), 0);  // first use starts the library again
}

}  // namespace
