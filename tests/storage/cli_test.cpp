// The conventions every command of `sharert` shares (docs/cli.md), tried on the built tool as
// a user meets them: help on every level, one-line usage errors, `--`, `-` for standard input
// and output, --force, locked files, quiet closed pipes, JSON keys, progress on a terminal,
// decimal numbers, files of the wrong kind, and the `lib` commands under the same rules.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>

#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/platform/TextCodec.h"
#include "Share/project/uSampleVocabulary.h"
#include "Share/storage/KvnDatabase.h"
#include "tests/core/ToolTest.h"

using namespace sharert;
namespace fs = std::filesystem;

namespace {

using sharert::testing::ShellQuote;
using sharert::testing::TToolResult;

class Cli : public sharert::testing::ToolTest {
protected:
  // A container with one table T and one stored file F.
  std::string MakeDb() {
    std::string db = dir + "p.kvd";
    EXPECT_EQ(Run({"db", "import", db, "T", Write("t.csv", "A:i,B:s\n1,x\n"), "--create"}).code, 0);
    EXPECT_EQ(Run({"db", "put-file", db, "F", dir + "t.csv"}).code, 0);
    return db;
  }
};

TEST_F(Cli, HelpOnEveryLevelInOneLayout) {
  const struct {
    std::vector<std::string> a, b;  // two ways to the same help
    std::string usage;
  } cases[] = {
      {{"--help"}, {"help"}, "Usage: sharert [OPTIONS] SUBCOMMAND"},
      {{"db", "--help"}, {"help", "db"}, "Usage: sharert db [OPTIONS] SUBCOMMAND"},
      {{"db", "import", "--help"}, {"db", "help", "import"}, "Usage: sharert db import [OPTIONS] FILE TABLE CSV"},
      {{"project", "export-sqlite", "-h"}, {"help", "project", "export-sqlite"}, "Usage: sharert project export-sqlite"},
      {{"archive", "help"}, {"help", "archive"}, "Usage: sharert archive [OPTIONS] SUBCOMMAND"},
  };
  for (const auto& c : cases) {
    TToolResult a = Run(c.a), b = Run(c.b);
    EXPECT_EQ(a.code, 0) << c.a[0];
    EXPECT_EQ(b.code, 0) << c.b[0];
    EXPECT_NE(a.out.find(c.usage), std::string::npos) << a.out;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.err, "");
  }
  EXPECT_EQ(Run({"--version"}).out.rfind("sharert ", 0), 0u);
}

TEST_F(Cli, UsageErrorsExit2WithOneLine) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "sharert: a command is needed (see 'sharert --help')"},
      {{"nogroup"}, "sharert: unknown command 'nogroup'"},
      {{"db"}, "sharert db: a command is needed (see 'sharert db --help')"},
      {{"db", "frob"}, "sharert db: unknown command 'frob'"},
      {{"db", "info"}, "sharert db info: FILE is required (see 'sharert db info --help')"},
      {{"db", "info", "x", "--bogus"}, "sharert db info:"},
      {{"db", "export", "x", "T", "--format", "xml"}, "sharert db export:"},
      {{"db", "import", "x", " ", "-"}, "the table name must not be empty or blank"},
      {{"db", "rm", "-", "T"}, "'-' cannot stand for it"},
      {{"archive", "add", "a.kvn", "-"}, "--name is needed when SRC is standard input"},
      {{"help", "nogroup"}, "no command 'nogroup'"},
  };
  for (const auto& c : cases) {
    TToolResult r = Run(c.args);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// `--` ends the options; `-` is standard input or output wherever a file is only read or is
// written whole.
TEST_F(Cli, DoubleDashAndStandardStreams) {
  ASSERT_EQ(Run({"db", "new", "--", "-x.kvd"}).code, 0);
  EXPECT_TRUE(fs::exists(dir + "-x.kvd"));
  std::string db = MakeDb();
  const std::string image = ReadFileBytes(db);

  TToolResult r = Run({"db", "tables", "-", "-1"}, image);
  EXPECT_EQ(r.out, "T\nF\n") << r.err;
  // The listing quotes a name with blanks; -1 gives the names as they are, for scripts.
  ASSERT_EQ(Run({"db", "import", db, "my table", dir + "t.csv"}).code, 0);
  EXPECT_EQ(Run({"db", "tables", db}).out, "T F \"my table\"\n");
  EXPECT_EQ(Run({"db", "tables", db, "-1"}).out, "T\nF\nmy table\n");
  r = Run({"db", "get-file", db, "F", "-"});
  EXPECT_EQ(r.out, "A:i,B:s\n1,x\n");
  r = Run({"db", "new", "-"});
  EXPECT_EQ(r.out.size(), 2048u);

  ASSERT_EQ(Run({"archive", "new", "a.kvn"}).code, 0);
  ASSERT_EQ(Run({"archive", "add", "a.kvn", "-", "--name", "R"}, "piped bytes").code, 0);
  EXPECT_EQ(Run({"archive", "extract", "a.kvn", "R", "-"}).out, "piped bytes");
  EXPECT_NE(Run({"archive", "ls", "-", "--json"}, ReadFileBytes(dir + "a.kvn")).out.find("\"name\": \"R\""), std::string::npos);

  ASSERT_EQ(Run({"project", "new", "p.Zky4", "--items", "10"}).code, 0);
  r = Run({"project", "export-sqlite", "p.Zky4", "-", "TXMJJ"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("SQLite format 3", 0), 0u);
  EXPECT_FALSE(fs::exists(dir + "-"));
  r = Run({"project", "info", "-", "--json"}, ReadFileBytes(dir + "p.Zky4"));
  EXPECT_NE(r.out.find("\"file\": \"standard input\""), std::string::npos) << r.err;
  // No copies of standard input or output are left where the tool makes them.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp), {}), 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 6);  // .tmp and the files made above
}

// Nothing is replaced without --force; targets that are folders or lie in missing folders are
// named as such.
TEST_F(Cli, NothingReplacedWithoutForce) {
  std::string db = MakeDb();
  const std::string image = ReadFileBytes(db);
  Write("out.txt", "notes");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"db", "new", db}, "already exists (use --force to replace it)"},
      {{"db", "import", db, "t", dir + "t.csv"}, "a block named \"T\" in \"" + db + "\" is already there"},
      {{"db", "put-file", db, "T", dir + "t.csv"}, "is already there (use --force"},
      {{"db", "get-file", db, "F", dir + "out.txt"}, "already exists"},
      {{"db", "import", dir + "none.kvd", "T", dir + "t.csv"}, "no such file: " + dir + "none.kvd (--create"},
      {{"db", "get-file", db, "F", dir}, "\"" + dir + "\" is a folder"},
      {{"db", "info", dir}, "\"" + dir + "\" is a folder"},
      {{"db", "get-file", db, "F", dir + "no/such/out"}, "Cannot write \"" + dir + "no/such/out\": no such folder"},
      {{"archive", "add", dir + "none.kvn", dir + "t.csv"}, "(--create makes a new archive)"},
  };
  for (const auto& c : cases) {
    TToolResult r = Run(c.args);
    EXPECT_EQ(r.code, 1) << c.args[1] << " " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(".tmp"), std::string::npos) << r.err;  // no temporary names
  }
  EXPECT_EQ(ReadFileBytes(db), image);
  EXPECT_EQ(ReadFileBytes(dir + "out.txt"), "notes");
  ASSERT_EQ(Run({"db", "put-file", db, "T", dir + "out.txt", "--force"}).code, 0);  // a table becomes a file
  EXPECT_EQ(Run({"db", "get-file", db, "T", "-"}).out, "notes");
  ASSERT_EQ(Run({"db", "get-file", db, "F", dir + "out.txt", "--force"}).code, 0);
  EXPECT_EQ(ReadFileBytes(dir + "out.txt"), "A:i,B:s\n1,x\n");
}

// A file another process holds locked (a project open in the estimating program) is not
// written, and the message names the holder.
TEST_F(Cli, LockedFilesAreNotWritten) {
  std::string db = MakeDb();
  const std::string image = ReadFileBytes(db);
  int fd = ::open(db.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_SH | LOCK_NB), 0);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"db", "rm", db, "F"},
                                               {"db", "new", db, "--force"},
                                               {"db", "import", db, "U", dir + "t.csv"}}) {
    TToolResult r = Run(args);
    EXPECT_EQ(r.code, 1) << args[1];
    EXPECT_NE(r.err.find("is locked by process " + std::to_string(::getpid())), std::string::npos) << r.err;
  }
  EXPECT_EQ(Run({"db", "tables", db}).code, 0);  // reading is fine
  ::close(fd);
  EXPECT_EQ(ReadFileBytes(db), image);
  EXPECT_EQ(Run({"db", "rm", db, "F"}).code, 0);
}

// A reader that goes away early ends the command quietly.
TEST_F(Cli, ClosedPipeEndsQuietly) {
  std::string csv = "A:i,B:s\n";
  for (int i = 0; i < 200000; ++i) csv += std::to_string(i) + ",some text to make it long\n";
  std::string db = dir + "big.kvd";
  ASSERT_EQ(Run({"db", "import", db, "T", Write("big.csv", csv), "--create"}).code, 0);
  std::string cmd = "bash -c " + ShellQuote(ShellQuote(SHARERT_TEST_TOOL) + " db export " + ShellQuote(db) + " T 2>" +
                                       ShellQuote(dir + "err") + " | head -c 10 >/dev/null; exit ${PIPESTATUS[0]}");
  int st = std::system(cmd.c_str());
  EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 0);
  EXPECT_EQ(ReadFileBytes(dir + "err"), "");
}

// Every command that prints data prints JSON with --json: valid UTF-8, camelCase keys.
TEST_F(Cli, JsonEverywhereWithCamelCaseKeys) {
  std::string db = MakeDb();
  ASSERT_EQ(Run({"archive", "new", "a.kvn"}).code, 0);
  ASSERT_EQ(Run({"project", "new", "p.Zky4", "--items", "10"}).code, 0);
  const std::vector<std::vector<std::string>> commands = {
      {"db", "info", db},           {"db", "tables", db},          {"db", "schema", db},
      {"db", "export", db, "T"},    {"archive", "ls", "a.kvn"},    {"archive", "check", "a.kvn"},
      {"archive", "repair", "a.kvn"}, {"project", "tables"},       {"project", "sample", "--items", "10"},
      {"project", "undo", "--items", "10"}, {"project", "info", "p.Zky4"}, {"project", "tree", "p.Zky4"},
      {"project", "check", "p.Zky4"}, {"project", "export-sqlite", "p.Zky4", "r.db"},
      {"project", "new", "q.Zky4", "--items", "10"}, {"demo", "--items", "10"},
  };
  const std::regex key("[{,]\\s*\"([^\"\\\\]*)\": ");  // a key follows '{' or ','; quotes in texts are escaped
  for (auto args : commands) {
    args.push_back("--json");
    TToolResult r = Run(args);
    EXPECT_EQ(r.code, 0) << args[1] << " " << r.err;
    EXPECT_TRUE(r.out.front() == '{' || r.out.front() == '[') << args[1] << " " << r.out;
    EXPECT_TRUE(IsValidUtf8(r.out)) << args[1];
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), key), end; it != end; ++it) {
      std::string k = (*it)[1];
      if (args[1] == "export") continue;  // the table's own column names
      EXPECT_TRUE(std::regex_match(k, std::regex("[a-z][A-Za-z0-9]*"))) << args[1] << ": key " << k;
    }
  }
  EXPECT_EQ(Run({"db", "export", db, "T", "--json"}).out, Run({"db", "export", db, "T", "--format", "json"}).out);
}

// Progress goes to a terminal only; the library's own diagnostic lines never reach the user.
TEST_F(Cli, ProgressOnATerminalOnly) {
  TToolResult r = Run({"project", "new", "p.Zky4", "--items", "50"});
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  if (std::system("command -v script >/dev/null") != 0) GTEST_SKIP() << "no script(1) for a terminal";
  std::string cmd = "cd " + ShellQuote(dir) + " && script -qec " +
                    ShellQuote(ShellQuote(SHARERT_TEST_TOOL) + " project new q.Zky4 --items 50 >/dev/null") + " /dev/null >tty.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string tty = ReadFileBytes(dir + "tty.txt");
  EXPECT_NE(tty.find("generating the sample project..."), std::string::npos) << tty;
  EXPECT_NE(tty.find("saving..."), std::string::npos) << tty;
  EXPECT_EQ(tty.find("finalization"), std::string::npos) << tty;
}

// Every integer argument and option of every command is decimal, through one reader: leading
// zeros allowed, no octal, hex, sign, blanks or clamping; otherwise a usage error naming the
// option and the reason.
TEST_F(Cli, NumbersAreDecimalEverywhere) {
  const struct {
    std::vector<std::string> args;  // "N" stands for the value
    std::string option;
    std::string range;  // the range the message names
  } commands[] = {
      {{"lib", "new-sample", "libs", "--items", "N"}, "--items", "3 to 1000000"},
      {{"lib", "new-sample", "libs", "--seed", "N"}, "--seed", "0 to 18446744073709551615"},
      {{"lib", "item", "l.dek", "A1-1", "--region", "N"}, "--region", "0 to 2147483647"},
      {{"lib", "resource", "l.dek", "800101", "--region", "N"}, "--region", "0 to 2147483647"},
      {{"lib", "registry", "rm", "N", "--xml", "r.xml"}, "DEKID", "1 to 2147483647"},
      {{"project", "sample", "--items", "N"}, "--items", "3 to 1000000"},
      {{"project", "undo", "--seed", "N"}, "--seed", "0 to 18446744073709551615"},
      {{"project", "new", "p.Zky4", "--items", "N"}, "--items", "3 to 1000000"},
      {{"project", "tree", "p.Zky4", "--depth", "N"}, "--depth", "1 to 1000000"},
      {{"project", "export-sqlite", "p.Zky4", "o.db", "--ddl", "d.xml", "--type", "N"}, "--type", "0 to 2147483647"},
      {{"archive", "extract", "a.kvn", "--index", "N", "o.bin"}, "--index", "0 to 2147483647"},
      {{"demo", "--items", "N"}, "--items", "1 to 1000000"},
  };
  const struct {
    std::string value, reason;
  } values[] = {
      {"0x10", "not a whole number"}, {"010e1", "not a whole number"}, {"1.5", "not a whole number"},
      {"+5", "not a whole number"},   {" 5", "not a whole number"},    {"5 ", "not a whole number"},
      {"", "not a whole number"},     {"-1", "out of range"},          {"-0", "out of range"},
      {"18446744073709551616", "out of range"}, {"99999999999999999999999", "out of range"},
  };
  for (const auto& c : commands) {
    for (const auto& v : values) {
      std::vector<std::string> args = c.args;
      std::replace(args.begin(), args.end(), std::string("N"), v.value);
      TToolResult r = Run(args);
      const std::string want = c.option + ": " + v.reason + (v.reason == "out of range" ? " " + c.range : "") + ": " + v.value;
      EXPECT_EQ(r.code, 2) << args[1] << " " << c.option << " '" << v.value << "'\n" << r.err;
      EXPECT_NE(r.err.find(want), std::string::npos) << want << "\n" << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
  TToolResult r = Run({"lib", "new-sample", "libs", "--items", "0"});
  EXPECT_EQ(r.err, "sharert lib new-sample: --items: out of range 3 to 1000000: 0 (see 'sharert lib new-sample --help')\n");
  EXPECT_FALSE(fs::exists(dir + "libs"));

  // Leading zeros are decimal: 010 items are ten, not eight.
  EXPECT_EQ(Run({"project", "sample", "--items", "010", "--seed", "007", "--json"}).out,
            Run({"project", "sample", "--items", "10", "--seed", "7", "--json"}).out);
  ASSERT_EQ(Run({"archive", "new", "a.kvn"}).code, 0);
  ASSERT_EQ(Run({"archive", "add", "a.kvn", "-", "--name", "R"}, "first").code, 0);
  EXPECT_EQ(Run({"archive", "extract", "a.kvn", "--index", "00", "-"}).out, "first");
}

// The library files and the registry under the rules of every command: locks, --force, the
// own input, standard output, the right kind of file, damage, messages, help on every level.
class LibCli : public Cli {
protected:
  std::string libs = dir + "libs/", quota = libs + "10010101.dek", bill = libs + "10010001.qdk";
  void SetUp() override {
    Cli::SetUp();
    TToolResult r = Run({"lib", "new-sample", libs, "--items", "60"});
    ASSERT_EQ(r.code, 0) << r.err;
  }
  // A copy of the quota library with one block changed by Change (on the container).
  std::string Damaged(const std::string& name, const std::function<void(TFileDB&)>& Change) {
    TFileDB db(quota);
    Change(db);
    db.SaveToFile(dir + name);
    return dir + name;
  }
};

TEST_F(LibCli, WritesFollowTheRules) {
  // A library file another process holds locked is not replaced, --force or not.
  const std::string before = ReadFileBytes(quota);
  int fd = ::open(quota.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_SH | LOCK_NB), 0);
  TToolResult r = Run({"lib", "new-sample", libs, "--items", "70", "--force"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("\"" + quota + "\" is locked by process " + std::to_string(::getpid())), std::string::npos) << r.err;
  ::close(fd);
  EXPECT_EQ(ReadFileBytes(quota), before);
  EXPECT_EQ(ReadFileBytes(libs + "10010001.qdk").empty(), false);

  // export-sqlite never writes over its own input, also through a link, --force or not.
  fs::create_symlink(quota, dir + "link.db");
  for (const std::string& out : {quota, dir + "link.db", libs + "./10010101.dek"}) {
    r = Run({"lib", "export-sqlite", quota, out, "--force"});
    EXPECT_EQ(r.code, 1) << out;
    EXPECT_NE(r.err.find("over its own input"), std::string::npos) << r.err;
  }
  EXPECT_EQ(ReadFileBytes(quota), before);
  // OUT '-': the database alone goes to standard output, with --json too.
  r = Run({"lib", "export-sqlite", quota, "-", "TVersion", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("SQLite format 3", 0), 0u);
  WriteFileAtomic(dir + "out.db", r.out);
  TToolResult q = Run({"lib", "export-sqlite", quota, dir + "file.db", "TVersion", "--json"});
  EXPECT_EQ(q.out.rfind("{\"file\": ", 0), 0u) << q.out;
  EXPECT_EQ(r.out.size(), fs::file_size(dir + "file.db"));

  // new-sample --json says what it wrote.
  r = Run({"lib", "new-sample", dir + "more", "--items", "30", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("{\"folder\": \"" + dir + "more\", \"libraries\": [{\"kind\": \"quota\", \"file\": ", 0), 0u) << r.out;
}

// A folder that may not be written into is named as such, by every command that writes; run
// as an unprivileged user, since root may write anywhere.
TEST_F(LibCli, ReadOnlyFolderIsNamed) {
  const std::string ro = dir + "ro";
  fs::create_directories(ro);
  fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir, fs::perms::all);
  fs::permissions(tmp, fs::perms::all);
  std::string as = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  if (!as.empty() && std::system(("setpriv --reuid=65534 --regid=65534 --clear-groups " + ShellQuote(SHARERT_TEST_TOOL) +
                                  " --version >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "cannot run the tool as an unprivileged user";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"lib", "new-sample", ro, "--items", "30"},
        {"lib", "export-sqlite", quota, ro + "/q.db", "TVersion"},
        {"db", "new", ro + "/x.kvd"},
        {"project", "new", ro + "/p.Zky4", "--items", "10"}}) {
    std::string cmd = "cd " + ShellQuote(dir) + " && TMPDIR=" + ShellQuote(tmp) + " " + as + ShellQuote(SHARERT_TEST_TOOL);
    for (const auto& a : args) cmd += " " + ShellQuote(a);
    cmd += " >/dev/null 2>" + ShellQuote(dir + "err");
    int st = std::system(cmd.c_str());
    std::string err = ReadFileBytes(dir + "err");
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 1) << args[1] << " " << err;
    EXPECT_NE(err.find("the folder \"" + ro + "\" is read-only"), std::string::npos) << err;
    EXPECT_EQ(err.rfind("sharert " + args[0] + " " + args[1] + ": ", 0), 0u) << err;
    EXPECT_EQ(err.find(".tmp"), std::string::npos) << err;
    EXPECT_EQ(err.find("filesystem error"), std::string::npos) << err;
  }
  EXPECT_TRUE(fs::is_empty(ro));
}

// Each group takes its own kind of file and says what another file is.
TEST_F(LibCli, FilesOfTheWrongKindAreNamed) {
  ASSERT_EQ(Run({"project", "new", "p.Zky4", "--items", "10"}).code, 0);
  const std::string xml = dir + "DekSetup.xml";
  ASSERT_EQ(Run({"lib", "registry", "add", quota, "--xml", xml}).code, 0);
  const std::string project = dir + "p.Zky4";
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"project", "info", quota}, "\"" + quota + "\" is a quota library, not a unit project"},
      {{"project", "tree", bill}, "\"" + bill + "\" is a bill library, not a unit project"},
      {{"project", "check", libs + "SysData.sdb"}, "is a system library, not a unit project"},
      {{"project", "export-sqlite", libs + "xxjk.xjk", "o.db"}, "is an information-price library, not a unit project"},
      {{"project", "refresh", libs + "userdata.bck"}, "is a supplementary library, not a unit project"},
      {{"lib", "info", project}, "\"" + project + "\" is a unit project, not a library"},
      {{"lib", "item", project, "A1-1"}, "is a unit project, not a library"},
      {{"lib", "resource", project, "800101"}, "is a unit project, not a library"},
      {{"lib", "export-sqlite", project, "o.db"}, "is a unit project, not a library"},
      {{"lib", "registry", "add", project, "--xml", xml}, "is a unit project, not a library"},
  };
  for (const auto& c : cases) {
    TToolResult r = Run(c.args);
    EXPECT_EQ(r.code, 1) << c.args[1] << "\n" << r.out;
    EXPECT_EQ(r.err.rfind("sharert " + c.args[0] + " " + c.args[1], 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(fs::exists(dir + "o.db"));
  // The manager's own text follows the file's name.
  ASSERT_EQ(Run({"db", "new", "x.kvd"}).code, 0);
  TToolResult r = Run({"lib", "registry", "add", "x.kvd", "--xml", xml});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "sharert lib registry add: \"x.kvd\": 指定的文件不是定额库文件！\n");
}

// lib info checks every block's frame as project info does, and makes up no library id.
TEST_F(LibCli, InfoNamesDamagedBlocks) {
  std::string rows = Damaged("rows.dek", [](TFileDB& db) {
    std::string s;
    ASSERT_TRUE(db.GetTableStream("TDEZM", s));
    const uint32_t huge = 0x7FFFFFFF;
    std::memcpy(s.data() + 12, &huge, 4);  // the row count of the table head
    db.PutTableStream("TDEZM", s, huge);
  });
  std::string name = Damaged("name.dek", [](TFileDB&) {});
  {
    std::string b = ReadFileBytes(name);
    TFileDB db(name);
    const TFileDBEntry& e = db.Head().Entries[size_t(db.IndexOf("TVersion"))];
    b[size_t(e.Offset) + 9] ^= 0x01;  // a letter of the block's name
    WriteFileAtomic(name, b);
  }
  std::string tail = Damaged("tail.dek", [](TFileDB&) {});
  WriteFileAtomic(tail, ReadFileBytes(tail) + "tail");
  const struct {
    std::string file, message;
  } cases[] = {
      {rows, "\"TDEZM\": the table head states 2147483647 rows, more than its"},
      {name, "has no version row"},
      {tail, "4 bytes at offset"},
  };
  for (const auto& c : cases) {
    for (const char* json : {"", "--json"}) {
      std::vector<std::string> args{"lib", "info", c.file};
      if (*json) args.push_back(json);
      TToolResult r = Run(args);
      EXPECT_EQ(r.code, 1) << c.file << "\n" << r.out;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
    }
  }
  EXPECT_EQ(Run({"lib", "info", quota}).code, 0);
}

TEST_F(LibCli, RegistryFilesAndMessages) {
  const std::string xml = dir + "DekSetup.xml";
  ASSERT_EQ(Run({"lib", "registry", "add", quota, "--xml", xml}).code, 0);
  ASSERT_EQ(Run({"lib", "registry", "add", bill, "--xml", xml}).code, 0);
  // Only the default registry may be missing; a named one must be there, and be a file.
  TToolResult r = Run({"lib", "registry", "list", "--xml", dir + "none.xml"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no such file: " + dir + "none.xml"), std::string::npos) << r.err;
  r = Run({"lib", "registry", "rm", "10010101", "--xml", dir + "none.xml"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no such file: " + dir + "none.xml"), std::string::npos) << r.err;
  r = Run({"lib", "registry", "list", "--xml", libs});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("is a folder"), std::string::npos) << r.err;
  fs::create_directories(dir + "home");
  r = Run({"lib", "registry", "list", "--json"}, "", "SHARERT_HOME=" + ShellQuote(dir + "home"));
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "{\"file\": \"" + dir + "home/DekSetup.xml\", \"regions\": []}\n");
  // '-' and pipes are read where nothing is written back.
  const std::string listed = Run({"lib", "registry", "list", "--xml", xml}).out;
  EXPECT_NE(listed.find("10010101"), std::string::npos) << listed;
  r = Run({"lib", "registry", "list", "--xml", "-"}, ReadFileBytes(xml));
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, listed);
  r = Run({"lib", "registry", "list", "--xml", "-", "--json"}, ReadFileBytes(xml));
  EXPECT_EQ(r.out.rfind("{\"file\": \"standard input\", \"regions\": [{\"region\": 1001, ", 0), 0u) << r.out;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"lib", "registry", "add", quota, "--xml", "-"}, {"lib", "registry", "rm", "10010101", "--xml", "-"}}) {
    r = Run(args, ReadFileBytes(xml));
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("'-' cannot stand for it"), std::string::npos) << r.err;
  }
  // Help on every level.
  r = Run({"lib", "registry", "help", "add"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, Run({"lib", "registry", "add", "--help"}).out);
  EXPECT_NE(r.out.find("Usage: sharert lib registry add"), std::string::npos) << r.out;
  r = Run({"project", "refresh", "--help"});
  EXPECT_EQ(r.out.find("--salvage"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("OUT '-'"), std::string::npos) << r.out;

  // A library id with a leading zero is decimal: 010010101 is 10010101.
  r = Run({"lib", "registry", "rm", "010010101", "--xml", xml, "--json"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "{\"file\": \"" + xml + "\", \"dekId\": 10010101}\n");
  r = Run({"lib", "registry", "rm", "10010101", "--xml", xml});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err.rfind("sharert lib registry rm: \"" + xml + "\": 没有找到编号为'10010101'的定额库", 0), 0u) << r.err;

  // refresh names the library it could not read.
  ASSERT_EQ(Run({"lib", "registry", "add", quota, "--xml", xml}).code, 0);
  ASSERT_EQ(Run({"project", "new", "p.Zky4", "--items", "60"}).code, 0);
  fs::rename(quota, dir + "moved.dek");
  r = Run({"project", "refresh", "p.Zky4", "--xml", xml});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot read the quota library 10010101 \"" + quota + "\": no such file"), std::string::npos) << r.err;
  WriteFileAtomic(quota, "not a container at all");
  r = Run({"project", "refresh", "p.Zky4", "--xml", xml});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot read the quota library 10010101 \"" + quota + "\": "), std::string::npos) << r.err;
}

// The lib commands print JSON with camelCase keys that say what a value is.
TEST_F(LibCli, JsonKeysAreCamelCase) {
  const std::string xml = dir + "DekSetup.xml";
  const std::vector<std::vector<std::string>> commands = {
      {"lib", "new-sample", dir + "more", "--items", "30"},
      {"lib", "info", quota},
      {"lib", "item", quota, "A1-1"},
      {"lib", "item", bill, sample::BillCode("0101", 1, 1)},
      {"lib", "resource", quota, sample::MixtureCode(0)},
      {"lib", "export-sqlite", quota, dir + "q.db", "TVersion"},
      {"lib", "registry", "add", quota, "--xml", xml},
      {"lib", "registry", "list", "--xml", xml},
      {"lib", "registry", "rm", "10010101", "--xml", xml},
  };
  const std::regex key("[{,]\\s*\"([^\"\\\\]*)\": ");
  for (auto args : commands) {
    args.push_back("--json");
    TToolResult r = Run(args);
    EXPECT_EQ(r.code, 0) << args[1] << " " << r.err;
    EXPECT_EQ(r.out.front(), '{') << args[1] << " " << r.out;
    size_t keys = 0;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), key), end; it != end; ++it, ++keys)
      EXPECT_TRUE(std::regex_match((*it)[1].str(), std::regex("[a-z][A-Za-z0-9]*"))) << args[1] << ": key " << (*it)[1];
    EXPECT_GT(keys, 1u) << r.out;
  }
}

// A price from the library's default row says so, in lib item and lib resource alike.
TEST_F(LibCli, PriceRegionSaysWhichRowPriced) {
  TToolResult r = Run({"lib", "item", quota, "A1-1", "--region", "01001", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"region\": 1001, \"priceRegion\": 1001, \"price\": {\"total\": "), std::string::npos) << r.out;
  r = Run({"lib", "item", quota, "A1-1", "--region", "1403", "--json"});
  EXPECT_NE(r.out.find("\"region\": 1403, \"priceRegion\": 1, \"price\": {\"total\": "), std::string::npos) << r.out;
  for (const std::string& code : {sample::MixtureCode(0), sample::MaterialCode(0)}) {
    r = Run({"lib", "resource", quota, code, "--region", "1001", "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\"region\": 1001, \"priceRegion\": 1001, \"price\": "), std::string::npos) << r.out;
    r = Run({"lib", "resource", quota, code, "--region", "1403", "--json"});
    EXPECT_NE(r.out.find("\"region\": 1403, \"priceRegion\": 1, \"price\": "), std::string::npos) << r.out;
    r = Run({"lib", "resource", quota, code, "--region", "1403"});
    EXPECT_NE(r.out.find("price for region 1403 (the library's default row): "), std::string::npos) << r.out;
  }
}

}  // namespace
