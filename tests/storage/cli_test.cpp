// The conventions every command of `sharert` shares (docs/cli.md), tried on the built tool as
// a user meets them: help on every level, one-line usage errors, `--`, `-` for standard input
// and output, --force, locked files, quiet closed pipes, JSON keys, progress on a terminal.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/platform/TextCodec.h"

using namespace sharert;
namespace fs = std::filesystem;

namespace {

struct Result {
  int code;
  std::string out, err;
};

class Cli : public ::testing::Test {
protected:
  std::string dir = platform::TempFolder() + "cli-" + platform::NewGuidString() + "/";
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }

  static std::string Quote(const std::string& s) {
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
  }
  // Runs the tool in the test's folder; `in` is its standard input.
  Result Run(const std::vector<std::string>& args, const std::string& in = "") {
    std::string cmd = "cd " + Quote(dir) + " && " + Quote(SHARERT_TEST_TOOL);
    for (const auto& a : args) cmd += " " + Quote(a);
    WriteFileAtomic(dir + ".stdin", in);
    cmd += " <.stdin >.stdout 2>.stderr";
    int st = std::system(cmd.c_str());
    Result r{WIFEXITED(st) ? WEXITSTATUS(st) : -1, ReadFileBytes(dir + ".stdout"), ReadFileBytes(dir + ".stderr")};
    for (const char* f : {".stdin", ".stdout", ".stderr"}) fs::remove(dir + f);
    return r;
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    WriteFileAtomic(dir + name, bytes);
    return dir + name;
  }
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
    Result a = Run(c.a), b = Run(c.b);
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
    Result r = Run(c.args);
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

  Result r = Run({"db", "tables", "-", "-1"}, image);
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
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 5);  // no copies of standard input or output left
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
    Result r = Run(c.args);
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
    Result r = Run(args);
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
  std::string cmd = "bash -c " + Quote(Quote(SHARERT_TEST_TOOL) + " db export " + Quote(db) + " T 2>" +
                                       Quote(dir + "err") + " | head -c 10 >/dev/null; exit ${PIPESTATUS[0]}");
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
    Result r = Run(args);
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
  Result r = Run({"project", "new", "p.Zky4", "--items", "50"});
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  if (std::system("command -v script >/dev/null") != 0) GTEST_SKIP() << "no script(1) for a terminal";
  std::string cmd = "cd " + Quote(dir) + " && script -qec " +
                    Quote(Quote(SHARERT_TEST_TOOL) + " project new q.Zky4 --items 50 >/dev/null") + " /dev/null >tty.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string tty = ReadFileBytes(dir + "tty.txt");
  EXPECT_NE(tty.find("generating the sample project..."), std::string::npos) << tty;
  EXPECT_NE(tty.find("saving..."), std::string::npos) << tty;
  EXPECT_EQ(tty.find("finalization"), std::string::npos) << tty;
}

}  // namespace
