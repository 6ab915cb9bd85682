// `sharert pm`: every command of the group run as a user runs it, with its errors, and the
// damaged or unsound construction projects a user may hand it: the message names what is
// wrong and the file is left as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "Share/construction/PMProject.h"
#include "Share/platform/Library.h"
#include "Share/platform/Streams.h"
#include "Share/platform/TextCodec.h"
#include "Share/storage/KvnDatabase.h"
#include "tests/core/ToolTest.h"

using namespace sharert;
namespace fs = std::filesystem;
namespace tool = sharert::testing;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The number after the last "Key": in Json (the last: the outermost key of a printed object).
double Number(const std::string& Json, const std::string& Key) {
  size_t at = Json.rfind("\"" + Key + "\": ");
  return at == std::string::npos ? -1 : std::stod(Json.substr(at + Key.size() + 4));
}

// A sample construction project "site.Zkg4": the top node 1, the building 2 and its unit
// projects 3, 4 and 5.
class PMCli : public tool::ToolTest {
protected:
  void SetUp() override {
    ToolTest::SetUp();
    group = "pm";
    tool::TToolResult r = Run({"new", "site.Zkg4", "--units", "3", "--seed", "7"});
    ASSERT_EQ(r.code, 0) << r.err;
  }
  std::string Site() const { return ReadFileBytes(dir + "site.Zkg4"); }
  // A command of another group.
  tool::TToolResult Other(const std::vector<std::string>& args) {
    std::string pm;
    std::swap(pm, group);
    tool::TToolResult r = Run(args);
    group = pm;
    return r;
  }
  // The file changed through the library: Edit gets the opened project, which is then saved.
  void Edit(const std::function<void(TPMProject&)>& Change) {
    LibraryScope library;
    TPMProject p;
    p.LoadFromKvnDB(dir + "site.Zkg4", false);
    Change(p);
    ASSERT_TRUE(p.SaveToFileName(dir + "site.Zkg4"));
  }
  // An information-price file with a price for every resource of unit project 3, written from a
  // GBK, CRLF text as the suite's Windows programs write one.
  std::string PriceFile() {
    tool::TToolResult r = Run({"extract-unit", "site.Zkg4", "3", "u.Zky4"});
    EXPECT_EQ(r.code, 0) << r.err;
    r = Other({"db", "export", "u.Zky4", "TGLJHZ"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::string csv = "GLJBH,GLJMC,DW,XXDJ\r\n", line;
    std::istringstream lines(r.out);
    std::getline(lines, line);  // the header; the code is the first column
    while (std::getline(lines, line))
      if (!line.empty()) csv += line.substr(0, line.find(',')) + ",材料,t,5.5\r\n";
    Write("p.csv", Utf8ToGbk(csv));
    r = Other({"price", "file", "new", "a.xxj", "--start", "2020-03-01", "--end", "2020-03-31", "--dek", "10010101", "p.csv",
               "--encoding", "gbk"});
    EXPECT_EQ(r.code, 0) << r.err;
    return "a.xxj";
  }
};

}  // namespace

TEST_F(PMCli, NewTreeAndInfo) {
  tool::TToolResult r = Run({"tree", "site.Zkg4", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("{\"id\": 1, \"kind\": \"construction\"", 0), 0u) << r.out;
  for (const char* node : {"{\"id\": 2, \"kind\": \"individual\"", "{\"id\": 3, \"kind\": \"unit\"", "{\"id\": 5, \"kind\": \"unit\""})
    EXPECT_TRUE(Has(r.out, node)) << node;
  r = Run({"tree", "site.Zkg4"});
  EXPECT_TRUE(Has(r.out, "  [2] individual")) << r.out;
  EXPECT_TRUE(Has(r.out, "    [4] unit")) << r.out;
  r = Run({"info", "site.Zkg4", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "\"ident\": \"2016Zkg\", \"fileType\": \"Zkg4\", \"versionNumber\": 9501")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"unitProjects\": 3")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"problems\": []")) << r.out;
  // Read from standard input, and written to standard output.
  r = Run({"info", "-"}, Site());
  EXPECT_EQ(r.code, 0) << r.err;
  r = Run({"new", "-", "--units", "1"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Run({"info", "-"}, r.out).code, 0);
}

TEST_F(PMCli, WrongArgumentsAndFiles) {
  Write("notes.txt", "建设项目\r\n");
  ASSERT_EQ(Other({"project", "new", "p.Zky4", "--items", "5"}).code, 0);
  fs::create_directories(dir + "folder");
  const std::string site = Site();
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{"new", "site.Zkg4"}, 1, "site.Zkg4"},  // exists: kept without --force
      {{"new", "x.Zkg4", "--units", "1001"}, 2, "--units"},
      {{"new", "x.Zkg4", "--units", "0x10"}, 2, "whole number"},
      {{"tree", "none.Zkg4"}, 1, "none.Zkg4"},
      {{"tree", "folder"}, 1, "is a folder"},
      {{"tree", "notes.txt"}, 1, "notes.txt"},
      {{"info", "p.Zky4"}, 1, "\"p.Zky4\" is a unit project, not a construction project"},
      {{"add-unit", "site.Zkg4", "3", "p.Zky4"}, 2, "node 3 is a unit project"},
      {{"add-unit", "site.Zkg4", "99", "p.Zky4"}, 2, "no node 99"},
      {{"add-unit", "site.Zkg4", "2", "site.Zkg4"}, 1, "not a unit project"},
      {{"add-unit", "site.Zkg4", "-1", "p.Zky4"}, 2, "PARENT-ID"},
      {{"extract-unit", "site.Zkg4", "2", "u.Zky4"}, 2, "not a unit project (非单位工程)"},
      {{"extract-unit", "site.Zkg4", "3", "site.Zkg4", "--force"}, 1, "site.Zkg4"},
      {{"rm", "site.Zkg4", "1"}, 2, "cannot be removed"},
      {{"rm", "site.Zkg4", "77"}, 2, "no node 77"},
      {{"rm", "-", "3"}, 2, "-"},
      {{"audit", "site.Zkg4", "r.Zkg4", "--final"}, 2, "not an audit project"},
      {{"audit", "site.Zkg4", "site.Zkg4", "--force"}, 1, "site.Zkg4"},
      {{"export-sqlite", "site.Zkg4", "x.db", "NoSuchTable"}, 2, "unknown table: NoSuchTable"},
      {{"export-sqlite", "site.Zkg4", "site.Zkg4", "--force"}, 1, "site.Zkg4"},
      {{"price", "site.Zkg4"}, 2, "one of --periods, --files or --none"},
      {{"price", "site.Zkg4", "--files", "none.xxj"}, 1, "none.xxj"},
      {{"price", "site.Zkg4", "--periods", "2019年01期-2018年12期"}, 2, "ends before it starts"},
      {{"price", "site.Zkg4", "--none", "--jobs", "0"}, 2, "--jobs"},
  };
  for (const Case& c : cases) {
    tool::TToolResult r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << c.args[0] << " " << c.args[1] << ": " << r.err;
    EXPECT_TRUE(Has(r.err, c.message)) << r.err;
    EXPECT_EQ(Site(), site) << c.args[0];
  }
  EXPECT_FALSE(fs::exists(dir + "x.Zkg4"));
  EXPECT_FALSE(fs::exists(dir + "x.db"));
}

TEST_F(PMCli, AddExtractRemoveAndCalc) {
  // A unit project with a Windows name; ids are decimal, leading zeros allowed.
  ASSERT_EQ(Other({"project", "new", "外部 (1).Zky4", "--items", "8", "--seed", "3"}).code, 0);
  tool::TToolResult r = Run({"add-unit", "site.Zkg4", "002", "外部 (1).Zky4", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "\"id\": 6, \"parent\": 2")) << r.out;
  size_t at = r.out.find("\"name\": \"") + 9;
  const std::string name = r.out.substr(at, r.out.find('"', at) - at);
  r = Run({"extract-unit", "site.Zkg4", "06", "back.Zky4"});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Other({"project", "info", "back.Zky4"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(Has(r.out, name)) << name << "\n" << r.out;
  r = Run({"tree", "site.Zkg4", "--json"});
  EXPECT_TRUE(Has(r.out, "{\"id\": 6, \"kind\": \"unit\"")) << r.out;

  // calc: the sums from the unit projects, saved; a second run changes nothing.
  r = Run({"calc", "site.Zkg4", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string once = Site();
  r = Run({"calc", "site.Zkg4", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Number(r.out, "totalBefore"), Number(r.out.substr(0, r.out.find("\"units\"")), "total"));

  // rm: the node with everything under it.
  r = Run({"rm", "site.Zkg4", "2", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "\"rows\": 5, \"unitProjects\": 4")) << r.out;
  r = Run({"info", "site.Zkg4", "--json"});
  EXPECT_TRUE(Has(r.out, "\"unitProjects\": 0, \"total\": 0")) << r.out;
  EXPECT_LT(Site().size(), once.size() / 2);
}

TEST_F(PMCli, AuditCopiesAndExport) {
  tool::TToolResult r = Run({"audit", "site.Zkg4", "review.Zkg4", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "\"stage\": \"audit\"")) << r.out;
  EXPECT_EQ(fs::directory_iterator(dir + "review") != fs::directory_iterator(), true);
  size_t units = 0;
  for (auto& e : fs::directory_iterator(dir + "review")) units += e.path().extension() == ".Zky4";
  EXPECT_EQ(units, 3u);
  EXPECT_EQ(Run({"audit", "review.Zkg4", "again.Zkg4"}).code, 2);  // an audit project already
  r = Run({"audit", "review.Zkg4", "final.Zkg4", "--final"});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Run({"info", "final.Zkg4", "--json"});
  EXPECT_TRUE(Has(r.out, "\"audit\": true, \"outFile\": true")) << r.out;

  // The submitted project's table ("_pmsnd") beside the current one.
  r = Run({"export-sqlite", "final.Zkg4", "pm.db", "TPrjMng", "TPrjMng_pmsnd", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "{\"table\": \"TPrjMng\", \"rows\": 5}, {\"table\": \"TPrjMng_pmsnd\", \"rows\": 5}")) << r.out;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir + "pm.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "select count(*) from TPrjMng_pmsnd", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 5);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST_F(PMCli, PriceEveryUnitProjectOnOneOrTwoThreads) {
  const std::string prices = PriceFile();
  const std::string site = Site();
  tool::TToolResult one = Run({"price", "site.Zkg4", "--files", prices + ":2", "--dry-run", "--jobs", "1", "--json"});
  ASSERT_EQ(one.code, 0) << one.err;
  EXPECT_EQ(Site(), site);  // a dry run changes nothing
  EXPECT_TRUE(Has(one.out, "\"saved\": false")) << one.out;
  size_t three = one.out.find("{\"id\": 3, \"name\": ");
  ASSERT_NE(three, std::string::npos) << one.out;
  EXPECT_GT(Number(one.out.substr(0, one.out.find('}', three)), "changed"), 0) << one.out;
  EXPECT_NE(Number(one.out, "totalBefore"), Number(one.out, "totalAfter"));
  // The same figures on two threads, and saved: the tree's total is the new one.
  tool::TToolResult two = Run({"price", "site.Zkg4", "--files", prices + ":2", "--jobs", "2", "--json"});
  ASSERT_EQ(two.code, 0) << two.err;
  std::string saved = one.out;
  saved.replace(saved.find("\"saved\": false"), 14, "\"saved\": true");
  EXPECT_EQ(two.out, saved);
  tool::TToolResult tree = Run({"info", "site.Zkg4", "--json"});
  EXPECT_NEAR(Number(tree.out.substr(0, tree.out.find("\"tables\"")), "total"), Number(two.out, "totalAfter"), 0.005);
  // Each unit project keeps the choice: priced again with it, nothing changes.
  ASSERT_EQ(Run({"extract-unit", "site.Zkg4", "4", "four.Zky4"}).code, 0);
  tool::TToolResult again = Other({"price", "calc", "four.Zky4", "--files", prices + ":2", "--dry-run", "--json"});
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_TRUE(Has(again.out, "\"changed\": []")) << again.out;
}

// A damaged embedded unit project, a row whose parent does not exist, a cycle of parents and a
// unit project whose embedded file is missing: every command names the fault (the damaged
// unit by its id), the other unit projects still open, and no command changes the file.
TEST_F(PMCli, DamagedUnitsAndUnsoundTreesAreNamedAndNothingIsLost) {
  const std::string prices = PriceFile();
  {
    LibraryScope library;
    TFileDB_PM db(dir + "site.Zkg4");
    TMemoryStream junk(std::string(300, 'x'));
    db.PutFile("4", junk);
    db.SaveToFile(dir + "site.Zkg4");
  }
  std::string site = Site();
  for (std::vector<std::string> args : {std::vector<std::string>{"calc", "site.Zkg4"},
                                        {"price", "site.Zkg4", "--files", prices, "--jobs", "2"},
                                        {"extract-unit", "site.Zkg4", "4", "four.Zky4"},
                                        {"rm", "site.Zkg4", "5"},
                                        {"info", "site.Zkg4"}}) {
    tool::TToolResult r = Run(args);
    EXPECT_EQ(r.code, 1) << args[0];
    EXPECT_TRUE(Has(r.err, "4 (1#楼")) << args[0] << ": " << r.err;
    EXPECT_EQ(Site(), site) << args[0];
  }
  EXPECT_FALSE(fs::exists(dir + "four.Zky4"));
  EXPECT_EQ(Run({"extract-unit", "site.Zkg4", "3", "three.Zky4"}).code, 0);  // the others still open
  EXPECT_EQ(Run({"tree", "site.Zkg4"}).code, 0);

  auto row = [](TPMProject& p, int32_t Id, int32_t Pid) {
    auto* m = new TPM_TPrjMng;
    m->Id = Id;
    m->Pid = Pid;
    m->PrjType = kPMPrjTypeIndividual;
    m->PrjName = "环" + std::to_string(Id);
    p.GetTPrjMngs()->Add(m);
  };
  struct Fault {
    const char* what;
    std::function<void()> change;
    const char* message;
  } faults[] = {
      {"missing parent", [&] { Edit([](TPMProject& p) { p.Get_PrjMng(5)->Pid = 99; }); }, "上级节点 99 不存在"},
      {"cycle", [&] { Edit([&](TPMProject& p) { row(p, 20, 21), row(p, 21, 20); }); }, "循环"},
      {"missing embedded file",
       [&] {
         LibraryScope library;
         TFileDB_PM db(dir + "site.Zkg4");
         db.Delete("3");
         db.SaveToFile(dir + "site.Zkg4");
       },
       "数据文件不存在"},
  };
  for (const Fault& f : faults) {
    ASSERT_EQ(Run({"new", "site.Zkg4", "--units", "3", "--seed", "7", "--force"}).code, 0);
    f.change();
    site = Site();
    for (std::vector<std::string> args : {std::vector<std::string>{"tree", "site.Zkg4"},
                                          {"calc", "site.Zkg4"},
                                          {"price", "site.Zkg4", "--files", prices},
                                          {"rm", "site.Zkg4", "4"},
                                          {"info", "site.Zkg4"}}) {
      tool::TToolResult r = Run(args);
      EXPECT_EQ(r.code, 1) << f.what << ": " << args[0];
      EXPECT_TRUE(Has(r.err, f.message)) << f.what << ": " << args[0] << ": " << r.err;
      EXPECT_EQ(Site(), site) << f.what << ": " << args[0];
    }
  }
}
