#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "Share/core/uCommon.h"
#include "Share/core/uZELKError.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"

using namespace sharert;

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find('\n', i);
    if (j == std::string::npos) j = text.size();
    out.push_back(text.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// Points the program folder at a fresh temporary folder (logs, relative paths).
class ProgramFolder : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = platform::TempFolder() + platform::NewGuidString() + "/";
    std::filesystem::create_directories(dir_);
    platform::SetProgramFolder(dir_);
  }
  void TearDown() override {
    platform::SetProgramFolder("");
    std::filesystem::remove_all(dir_);
  }
  std::vector<std::string> FileLines(const std::string& name) { return Lines(ReadFileBytes(dir_ + name)); }
  std::string dir_;
};

}  // namespace

// ---- Logs ----------------------------------------------------------------------------------

TEST_F(ProgramFolder, ErrorLogKeepsAtMost505LinesNewestFirst) {
  for (int i = 0; i < 200; ++i) {
    ErrorLog("entry " + std::to_string(i));
    ASSERT_LE(FileLines("ErrorLog.txt").size(), 505u) << i;
  }
  auto lines = FileLines("ErrorLog.txt");
  EXPECT_EQ(lines.size(), 505u);
  EXPECT_EQ(lines[0], "[Error]");
  EXPECT_EQ(lines[1], "entry 199");
  EXPECT_EQ(lines[2], "[Time]");
  EXPECT_EQ(lines[3].size(), 19u);  // yyyy-mm-dd hh:nn:ss
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[6], "entry 198");
  EXPECT_EQ(lines[501], "entry 99");
}

TEST_F(ProgramFolder, ExceptionAndSqlEntries) {
  ErrorLog(std::runtime_error("boom"));
  auto lines = FileLines("ErrorLog.txt");
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "[ExceptionClassName]");
  EXPECT_EQ(lines[1], "runtime_error");
  EXPECT_EQ(lines[2], "[Message]");
  EXPECT_EQ(lines[3], "boom");
  EXPECT_EQ(lines[4], "[Time]");
  ErrorLog(EZELKError("uX", "P", "located"));
  EXPECT_EQ(FileLines("ErrorLog.txt")[1], "EZELKError");

  ErrorLogFmt("%s=%d", "n", 42);
  EXPECT_EQ(FileLines("ErrorLog.txt")[1], "n=42");

  SQLLog("select *\r\nfrom TXMJJ");
  lines = FileLines("SQLLog.txt");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "[SQL]");
  EXPECT_EQ(lines[1], "select *");
  EXPECT_EQ(lines[2], "from TXMJJ");
  EXPECT_EQ(lines[3], "[Time]");
}

TEST_F(ProgramFolder, LongEntryIsKeptWholeAndOldTextCut) {
  // An entry longer than the limit is still written whole; the next entry cuts the file.
  std::string big;
  for (int i = 0; i < 600; ++i) big += "line " + std::to_string(i) + "\n";
  SQLLog("first");
  SQLLog(big);
  auto lines = FileLines("SQLLog.txt");
  EXPECT_EQ(lines[1], "line 0");
  EXPECT_EQ(lines[600], "line 599");
  EXPECT_EQ(lines.size(), 4u + 600u + 5u);
  SQLLog("last");
  lines = FileLines("SQLLog.txt");
  EXPECT_EQ(lines.size(), 505u);
  EXPECT_EQ(lines[1], "last");
}

TEST_F(ProgramFolder, UnwritableLogRaises) {
  std::filesystem::create_directories(dir_ + "ErrorLog.txt");  // a folder where the file should be
  EXPECT_THROW(ErrorLog("x"), Exception);
}
