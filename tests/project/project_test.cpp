// `sharert project` on project files, run as a user runs it: the built tool on files in a
// temporary folder, its results checked against the library and against the written SQLite
// report database.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/project/uProjectData.h"
#include "Share/project/uSampleProject.h"
#include "Share/storage/KvnDatabase.h"
#include "tests/core/ToolTest.h"
#include "interfaces/uASQLite3.h"

using namespace sharert;
namespace fs = std::filesystem;

namespace {

using sharert::testing::ShellQuote;
using sharert::testing::TToolResult;

class ProjectTool : public sharert::testing::ToolTest {
protected:
  ProjectTool() { group = "project"; }
  // A generated project file, made once per test.
  std::string MakeProject(int items = 60) {
    std::string file = dir + "unit.Zky4";
    TToolResult r = Run({"new", file, "--items", std::to_string(items), "--seed", "7"});
    EXPECT_EQ(r.code, 0) << r.err;
    return file;
  }
};

int64_t Rows(TProjectData& p, const std::string& table) {
  bool temporary = false;
  TCustomObjList* l = p.ListByTable(table, temporary);
  std::unique_ptr<TCustomObjList> owned(temporary ? l : nullptr);
  return l->Count();
}

int64_t Count(TASQLite3DB& db, const std::string& sql) {
  TASQLite3Query q(&db);
  q.SetSQL(sql);
  q.Open();
  return q.Fields(0)->GetAsLargeInt();
}

TEST_F(ProjectTool, NewInfoTreeExportCheck) {
  std::string file = MakeProject();
  TProjectData prj;
  prj.LoadFromFile(file);
  ASSERT_EQ(prj.XMJJList()->Count(), 60);

  // info: the project's own fields and the rows of every registered table.
  TToolResult r = Run({"info", file, "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"ident\": \"2016Zky\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"fileType\": \"" + prj.Version()->FileType + "\""), std::string::npos);
  EXPECT_NE(r.out.find("\"name\": \"" + prj.PrjInfo()->PrjName + "\""), std::string::npos);
  EXPECT_NE(r.out.find("\"guid\": \"" + prj.PrjInfo()->GuidInfo + "\""), std::string::npos);
  EXPECT_NE(r.out.find("\"name\": \"修改日期\""), std::string::npos);
  for (int32_t i = 0; i < Prj_Tables().Count(); ++i) {
    const std::string& t = Prj_Tables().Rows(i)->TableName;
    EXPECT_NE(r.out.find("{\"table\": \"" + t + "\", \"rows\": " + std::to_string(Rows(prj, t)) + "}"), std::string::npos)
        << t;
  }
  r = Run({"info", file});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("name: " + prj.PrjInfo()->PrjName + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("container: ident 2016Zky (unit project)"), std::string::npos) << r.out;
  EXPECT_TRUE(std::regex_search(r.out, std::regex("\n  TXMJJ +60\n"))) << r.out;

  // tree: every item once, children indented under their parents; --depth 1 the top level.
  r = Run({"tree", file});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("60 of 60 items shown"), std::string::npos) << r.out;
  auto* first = static_cast<TXMJJ*>(prj.XMJJList()->GetItem(0));
  EXPECT_EQ(r.out.rfind(first->ZMBH + (first->ZMBH.empty() ? "" : " ") + first->ZMMC, 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\n  "), std::string::npos);
  EXPECT_NE(r.out.find("\n    "), std::string::npos);
  r = Run({"tree", file, "--depth", "1"});
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.out.find("\n "), std::string::npos) << r.out;
  r = Run({"tree", file, "--json"});
  ASSERT_EQ(r.code, 0);
  size_t n = 0;
  for (size_t p = r.out.find("\"level\""); p != std::string::npos; p = r.out.find("\"level\"", p + 1)) ++n;
  EXPECT_EQ(n, 60u);

  // export-sqlite: every table with rows, each with as many rows as the project holds.
  std::string out = dir + "report.db";
  r = Run({"export-sqlite", file, out});
  ASSERT_EQ(r.code, 0) << r.err;
  {
    TASQLite3DB db;
    db.SetDatabase(out);
    db.Open();
    std::vector<std::string> names;
    db.GetTableNames(names);
    size_t nonEmpty = 0;
    for (int32_t i = 0; i < Prj_Tables().Count(); ++i) {
      const std::string& t = Prj_Tables().Rows(i)->TableName;
      int64_t rows = Rows(prj, t);
      if (rows == 0) continue;
      ++nonEmpty;
      ASSERT_TRUE(db.TableExists(t)) << t;
      EXPECT_EQ(Count(db, "select count(*) from " + QuoteIdentifier(t)), rows) << t;
    }
    EXPECT_EQ(names.size(), nonEmpty);
    double total = 0;
    for (int32_t i = 0; i < prj.XMJJList()->Count(); ++i) total += static_cast<TXMJJ*>(prj.XMJJList()->GetItem(i))->HJ[0];
    TASQLite3Query q(&db);
    q.SetSQL("select sum(\"HJ\"), max(\"ZMMC\" = ?) from \"TXMJJ\"");
    q.SetParam(1, Variant(first->ZMMC));
    q.Open();
    EXPECT_NEAR(q.Fields(0)->GetAsFloat(), total, 1e-6 * std::max(1.0, std::abs(total)));
    EXPECT_EQ(q.Fields(1)->GetAsInteger(), 1);
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"report.db", "unit.Zky4"}));

  // Named tables, in any case, give exactly those tables under their registered names.
  r = Run({"export-sqlite", file, out, "txmjj", "TGLJHZ", "TXMJJ", "--json"});
  EXPECT_EQ(r.code, 1);  // the report database is there: replaced only with --force
  EXPECT_NE(r.err.find("already exists (use --force to replace it)"), std::string::npos) << r.err;
  r = Run({"export-sqlite", file, out, "txmjj", "TGLJHZ", "TXMJJ", "--json", "--force"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("{\"table\": \"TXMJJ\", \"rows\": 60}"), std::string::npos) << r.out;
  {
    TASQLite3DB db;
    db.SetDatabase(out);
    db.Open();
    std::vector<std::string> names;
    db.GetTableNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"TGLJHZ", "TXMJJ"}));
  }

  r = Run({"check", file});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("identical"), std::string::npos) << r.out;
}

TEST_F(ProjectTool, DefinitionFileMakesTheReportTables) {
  std::string file = MakeProject(30);
  std::string xml = dir + "ReportTable.xml";
  std::ofstream(xml) << R"xml(<?xml version="1.0" encoding="UTF-8"?>
<Tables>
  <Table TableName="TXMJJ" Type="1" Script="CREATE TABLE TXMJJ (ID INTEGER, ZMBH TEXT, ZMMC TEXT, GCL REAL, HJ REAL)"/>
  <Table TableName="TGLJHZ" Type="2" Script="CREATE TABLE TGLJHZ (GLJBH TEXT, GYF INTEGER)"/>
</Tables>
)xml";
  std::string out = dir + "r.db";
  TToolResult r = Run({"export-sqlite", file, out, "TXMJJ", "--ddl", xml, "--type", "1"});
  ASSERT_EQ(r.code, 0) << r.err;
  {
    TASQLite3DB db;
    db.SetDatabase(out);
    db.Open();
    EXPECT_EQ(Count(db, "select count(*) from pragma_table_info('TXMJJ')"), 5);
    EXPECT_EQ(Count(db, "select count(*) from TXMJJ where ZMMC <> ''"), 30);
  }
  std::string before = ReadFileBytes(out);

  // A named table without a script of that type is an error, and the former database stays.
  r = Run({"export-sqlite", file, out, "TXMJJ", "TGLJHZ", "--ddl", xml, "--type", "1", "--force"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no definition of table TGLJHZ of type 1"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileBytes(out), before);

  // With no table named and no script for any table with rows, nothing would be written.
  std::string other = dir + "other.xml";
  std::ofstream(other) << R"xml(<Tables><Table TableName="TNone" Type="1" Script="CREATE TABLE TNone (A INTEGER)"/></Tables>)xml";
  r = Run({"export-sqlite", file, out, "--ddl", other, "--force"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("has no definition of any table with rows"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileBytes(out), before);
  fs::remove(other);

  // With no table named, the tables without a script are left out and listed.
  r = Run({"export-sqlite", file, out, "--ddl", xml, "--force"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("wrote " + out + ": 2 tables"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("not exported"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" TFeeFile"), std::string::npos) << r.out;

  r = Run({"export-sqlite", file, out, "--ddl", dir + "missing.xml", "--force"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no such file: " + dir + "missing.xml"), std::string::npos) << r.err;
  EXPECT_EQ(Files(), (std::vector<std::string>{"ReportTable.xml", "r.db", "unit.Zky4"}));
}

TEST_F(ProjectTool, MissingAndDamagedFilesGiveAMessageAndExit1) {
  std::string file = MakeProject(40);
  std::string bytes = ReadFileBytes(file);

  // The block of TXMJJ with bytes changed in the middle of its compressed data; the block of
  // TGLJHZ with one byte more in its name length; the head with one block less; a tail.
  std::string damaged = dir + "damaged.Zky4", nameLength = dir + "name.Zky4", count = dir + "count.Zky4",
              tail = dir + "tail.Zky4";
  std::string items, summary;
  {
    TFileDB db(file);
    int i = db.IndexOf("TXMJJ");
    ASSERT_GE(i, 0);
    const TFileDBEntry& e = db.Head().Entries[size_t(i)];
    std::string b = bytes;
    for (int k = e.Size / 2; k < e.Size / 2 + 16; ++k) b[size_t(e.Offset + k)] ^= 0x5A;
    WriteFileAtomic(damaged, b);
    items = "block " + std::to_string(i) + " \"TXMJJ\" (table TXMJJ)";
    int j = db.IndexOf("TGLJHZ");
    ASSERT_GE(j, 0);
    b = bytes;
    b[size_t(db.Head().Entries[size_t(j)].Offset) + 8] += 1;
    WriteFileAtomic(nameLength, b);
    summary = "block " + std::to_string(j) + " \"TGLJHZ";
    b = bytes;
    b[72] -= 1;
    WriteFileAtomic(count, b);
    WriteFileAtomic(tail, bytes + "tail");
  }
  std::string truncated = dir + "truncated.Zky4";
  WriteFileAtomic(truncated, bytes.substr(0, bytes.size() / 2));
  std::string empty = dir + "empty.Zky4";
  WriteFileAtomic(empty, "");
  std::string missing = dir + "missing.Zky4";

  const struct {
    std::string file, message;
  } cases[] = {
      {damaged, items},
      {nameLength, summary},
      {count, "belong to no block"},
      {tail, "4 bytes at offset " + std::to_string(bytes.size())},
      {truncated, "is not a readable project file"},
      {empty, "is not a readable project file"},
      {missing, "no such file"},
      {dir, "is a folder"},
  };
  for (const auto& c : cases) {
    for (std::vector<std::string> cmd : {std::vector<std::string>{"info", c.file}, {"tree", c.file}, {"check", c.file},
                                         {"export-sqlite", c.file, dir + "out.db"}}) {
      // info reads only the information tables and every table's head: damage deep inside
      // the items' stream is for the commands that read the items.
      if (cmd[0] == "info" && c.file == damaged) continue;
      TToolResult r = Run(cmd);
      EXPECT_EQ(r.code, 1) << cmd[0] << " " << c.file << "\n" << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << cmd[0] << " " << c.file << "\n" << r.err;
    }
  }
  EXPECT_FALSE(fs::exists(dir + "out.db"));

  // --salvage lists the damage first and goes on with what could be read.
  for (std::vector<std::string> cmd : {std::vector<std::string>{"info", nameLength}, {"tree", nameLength},
                                       {"check", nameLength}, {"export-sqlite", nameLength, dir + "out.db"}}) {
    cmd.push_back("--salvage");
    TToolResult r = Run(cmd);
    EXPECT_EQ(r.code, 0) << cmd[0] << "\n" << r.err;
    EXPECT_EQ(r.err.find("is damaged; going on"), r.err.find('"') + nameLength.size() + 3) << r.err;
    EXPECT_NE(r.err.find(summary), std::string::npos) << cmd[0] << "\n" << r.err;
  }
  TToolResult salvaged = Run({"info", nameLength, "--salvage", "--json"});
  EXPECT_NE(salvaged.out.find("{\"table\": \"TGLJHZ\", \"rows\": 0}"), std::string::npos) << salvaged.out;
  EXPECT_NE(salvaged.out.find("{\"table\": \"TXMJJ\", \"rows\": 40}"), std::string::npos) << salvaged.out;
  fs::remove(dir + "out.db");

  // A report database is never written over the project it comes from.
  TToolResult r = Run({"export-sqlite", file, file, "--force"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("over its own input"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileBytes(file), bytes);

  // new keeps an existing file unless told otherwise.
  r = Run({"new", file, "--items", "10"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("already exists"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileBytes(file), bytes);
  EXPECT_EQ(Run({"new", file, "--items", "10", "--force"}).code, 0);
  EXPECT_NE(ReadFileBytes(file), bytes);
}

TEST_F(ProjectTool, UsageErrorsExit2) {
  std::string file = MakeProject(10);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"export-sqlite", file, dir + "o.db", "TXMJJ", "NoSuchTable"}, "unknown table: NoSuchTable"},
      {{"export-sqlite", file, dir + "o.db", "TXMJJ\"; drop table x; --"}, "unknown table: TXMJJ\"; drop table x; --"},
      {{"export-sqlite", file}, "OUT is required"},
      {{"export-sqlite", file, dir + "o.db", "--type", "2"}, "--type requires --ddl"},
      {{"tree", file, "--depth", "0"}, "--depth"},
      {{"tree", file, "--depth", "x"}, "--depth"},
      {{"info"}, "FILE is required"},
      {{"info", file, file}, "not expected"},
      {{"check", file, "--bogus"}, "--bogus"},
      {{"new", dir + "n.Zky4", "--items", "2"}, "--items"},
      {{"frobnicate"}, "unknown command"},
  };
  for (const auto& c : cases) {
    TToolResult r = Run(c.args);
    EXPECT_EQ(r.code, 2) << c.args[0] << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("sharert project"), 0u) << r.err;  // one line, naming the command
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"unit.Zky4"}));

  TToolResult r = Run({"--help"});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("export-sqlite"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// A review file (the reviewer's copy with the submitted copy embedded) and a file whose items
// loop through their parents: both load, show and check like any other.
TEST_F(ProjectTool, ReviewFilesAndParentLoops) {
  std::string review = dir + "review.Zel4";
  {
    std::unique_ptr<TProjectData> p = NewSampleProject(11, 40);
    TProjectData::SaveAsAuditPrj(p, false);
    ASSERT_NE(p->SndPrjData(), nullptr);
    static_cast<TXMJJ*>(p->XMJJList()->GetItem(3))->GCL += 7;  // the review changed a quantity
    p->SaveAs(review);
  }
  TToolResult r = Run({"info", review});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("ident 2016Zel (unit project with review copies)"), std::string::npos) << r.out;
  r = Run({"check", review});
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("identical"), std::string::npos) << r.out;

  std::string loops = dir + "loops.Zky4";
  int32_t count = 0;
  {
    std::unique_ptr<TProjectData> p = NewSampleProject(12, 30);
    TXMJJList& items = *p->XMJJList();
    count = items.Count();
    auto item = [&](int i) { return static_cast<TXMJJ*>(items.GetItem(i)); };
    item(5)->SetPID(item(5)->ID());  // its own parent
    item(8)->SetPID(item(9)->ID());  // two items each the other's parent
    item(9)->SetPID(item(8)->ID());
    p->SaveAs(loops);
  }
  r = Run({"tree", loops, "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  size_t n = 0;
  for (size_t p = r.out.find("\"level\""); p != std::string::npos; p = r.out.find("\"level\"", p + 1)) ++n;
  EXPECT_EQ(n, size_t(count));
  r = Run({"tree", loops});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(std::to_string(count) + " of " + std::to_string(count) + " items shown"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("shown as top-level items"), std::string::npos) << r.out;
}

// info and tree read only what they print, yet two kinds of damage show in what they check:
// a stated row count that the table's expanded size cannot hold, and an embedded submitted
// copy that is no container at all or is cut short.
TEST_F(ProjectTool, StatedRowCountsAndEmbeddedCopiesAreChecked) {
  std::string review = dir + "review.Zel4";
  {
    std::unique_ptr<TProjectData> p = NewSampleProject(11, 40);
    TProjectData::SaveAsAuditPrj(p, false);
    ASSERT_NE(p->SndPrjData(), nullptr);
    p->SaveAs(review);
  }
  auto changed = [&](const std::string& name, const std::function<void(TFileDB&)>& change) {
    TFileDB db(review);
    change(db);
    db.SaveToFile(dir + name);
    return dir + name;
  };
  std::string rows = changed("rows.Zel4", [](TFileDB& db) {
    std::string s;
    ASSERT_TRUE(db.GetTableStream("TGLJHZ", s));
    const uint32_t huge = 0x7FFFFFFF;
    std::memcpy(s.data() + 12, &huge, 4);  // the row count of the table head
    db.PutTableStream("TGLJHZ", s, huge);
  });
  auto embed = [](TFileDB& db, const std::string& bytes) {
    TMemoryStream m;
    m.WriteBytes(bytes);
    db.PutFile("SndPrj", m);
  };
  std::string garbage = changed("garbage.Zel4", [&](TFileDB& db) { embed(db, std::string(5000, 'x')); });
  std::string cut = changed("cut.Zel4", [&](TFileDB& db) {
    std::string whole = db.GetFile("SndPrj")->Data();
    embed(db, whole.substr(0, whole.size() * 2 / 3));
  });
  std::string frame = changed("frame.Zel4", [&](TFileDB& db) {
    std::string inner = db.GetFile("SndPrj")->Data();
    TMemoryStream m;
    m.WriteBytes(inner);
    TFileDB copy(m);
    const TFileDBEntry& e = copy.Head().Entries[size_t(copy.IndexOf("TXMJJ_Zky") >= 0 ? copy.IndexOf("TXMJJ_Zky")
                                                                                       : copy.IndexOf("TXMJJ"))];
    inner[size_t(e.Offset)] ^= 0x01;  // the block magic
    embed(db, inner);
  });
  const struct {
    std::string file, message;
  } cases[] = {
      {rows, "\"TGLJHZ\" (table TGLJHZ): the table head states 2147483647 rows, more than its"},
      {garbage, "\"SndPrj\""},
      {cut, "\"SndPrj\""},
      {frame, "\"SndPrj\""},
  };
  for (const auto& c : cases) {
    for (const char* cmd : {"info", "tree"}) {
      TToolResult r = Run({cmd, c.file});
      EXPECT_EQ(r.code, 1) << cmd << " " << c.file << "\n" << r.out;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << cmd << " " << c.file << "\n" << r.err;
    }
  }
  EXPECT_EQ(Run({"info", review}).code, 0);
  EXPECT_EQ(Run({"tree", review}).code, 0);
}

}  // namespace
