// Shared pieces of the exchange tests: where the outside Access samples are, and a small
// reader of mdbtools' own CSV output to compare against.
#pragma once
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/core/ToolTest.h"

namespace sharert::testing {

// The folder of the Access samples: SHARERT_TESTDATA (environment, else the build's setting)
// + "/access"; empty when it is not there.
inline std::string AccessSamples() {
  const char* env = std::getenv("SHARERT_TESTDATA");
  std::string root = env && *env ? env : SHARERT_TESTDATA;
  std::string dir = root + "/access";
  return std::filesystem::exists(dir + "/nwind.mdb") ? dir : std::string();
}

#define SHARERT_NEED_ACCESS_SAMPLES(dir)                                                              \
  std::string dir = ::sharert::testing::AccessSamples();                                             \
  if (dir.empty())                                                                                   \
    GTEST_SKIP() << "the Access samples are not there (set SHARERT_TESTDATA or the CMake cache variable " \
                    "SHARERT_TESTDATA to the folder that holds access/nwind.mdb)";

inline bool HaveProgram(const char* name) {
  std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Standard output of a shell command (test-owned arguments only); the exit code in `code`.
inline std::string RunCapture(const std::string& cmd, int* code = nullptr) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char b[65536];
  size_t n;
  while ((n = std::fread(b, 1, sizeof b, p)) > 0) out.append(b, n);
  int st = ::pclose(p);
  if (code) *code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

// A CSV field as mdb-export writes it: quoted fields hold text and dates, an unquoted empty
// field is NULL.
struct TCsvCell {
  std::string text;
  bool quoted = false;
  bool null() const { return !quoted && text.empty(); }
};

inline std::vector<std::vector<TCsvCell>> ParseCsv(const std::string& s) {
  std::vector<std::vector<TCsvCell>> rows;
  std::vector<TCsvCell> row;
  TCsvCell cell;
  size_t i = 0;
  bool any = false;
  while (i < s.size()) {
    char c = s[i];
    if (c == '"' && cell.text.empty() && !cell.quoted) {
      cell.quoted = true;
      ++i;
      while (i < s.size()) {
        if (s[i] == '"') {
          if (i + 1 < s.size() && s[i + 1] == '"') {
            cell.text += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        cell.text += s[i++];
      }
      any = true;
      continue;
    }
    if (c == ',') {
      row.push_back(cell);
      cell = {};
      ++i;
      any = true;
      continue;
    }
    if (c == '\n') {
      row.push_back(cell);
      rows.push_back(row);
      row.clear();
      cell = {};
      any = false;
      ++i;
      continue;
    }
    cell.text += c;
    any = true;
    ++i;
  }
  if (any) {
    row.push_back(cell);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace sharert::testing
