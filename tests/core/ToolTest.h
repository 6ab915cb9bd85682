// Runs the built `sharert` tool as a user runs it: in a folder of the test's own, with a given
// standard input and environment, its exit code and both outputs captured.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"

namespace sharert::testing {

struct TToolResult {
  int code;  // -1 when the tool did not exit (a signal)
  std::string out, err;
};

inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The tool run with `args` in folder `dir` (its working folder, where the outputs are caught in
// dot files that are removed again); `in` is its standard input; `env` holds assignments put
// before the command ("SHARERT_HOME=... TMPDIR=...").
inline TToolResult RunTool(const std::string& dir, const std::vector<std::string>& args, const std::string& in = "",
                           const std::string& env = "") {
  std::string cmd = "cd " + ShellQuote(dir) + " && " + env + " " + ShellQuote(SHARERT_TEST_TOOL);
  for (const auto& a : args) cmd += " " + ShellQuote(a);
  WriteFileAtomic(dir + ".stdin", in);
  cmd += " <.stdin >.stdout 2>.stderr";
  int st = std::system(cmd.c_str());
  TToolResult r{WIFEXITED(st) ? WEXITSTATUS(st) : -1, ReadFileBytes(dir + ".stdout"), ReadFileBytes(dir + ".stderr")};
  for (const char* f : {".stdin", ".stdout", ".stderr"}) std::filesystem::remove(dir + f);
  return r;
}

// A test with a folder of its own, removed afterwards, in which the tool runs. The tool's
// temporary folder (TMPDIR, where copies of standard input and output go) is `tmp`, inside it.
// `group`, when set, is put before the arguments of every run ("db", "project", ...).
class ToolTest : public ::testing::Test {
protected:
  std::string dir = platform::TempFolder() + "tool-" + platform::NewGuidString() + "/";
  std::string tmp = dir + ".tmp/";
  std::string group;

  void SetUp() override { std::filesystem::create_directories(tmp); }
  void TearDown() override { std::filesystem::remove_all(dir); }

  TToolResult Run(std::vector<std::string> args, const std::string& in = "", const std::string& env = "") {
    if (!group.empty()) args.insert(args.begin(), group);
    return RunTool(dir, args, in, "TMPDIR=" + ShellQuote(tmp) + " " + env);
  }
  // Writes `bytes` to `name` in the test's folder; the file's full name.
  std::string Write(const std::string& name, const std::string& bytes) {
    WriteFileAtomic(dir + name, bytes);
    return dir + name;
  }
  // The files in the test's folder, by name, without the tool's dot files.
  std::vector<std::string> Files() const {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      std::string n = e.path().filename().string();
      if (n[0] != '.') v.push_back(n);
    }
    std::sort(v.begin(), v.end());
    return v;
  }
};

}  // namespace sharert::testing
