/*
 * Checks the uCommon helpers: log files written beside the program folder, text, number and money
 * conversions, library identifier arithmetic, path and file helpers, messages and progress, the
 * expression evaluator with its variables and loop checks, class tests and list, search and sort
 * helpers. ProgramFolder gives each log and path test a fresh program folder, so log files start
 * empty and relative paths resolve inside it. RecordingNotifier, installed by a NotifierScope,
 * captures every message and question, and the scope puts the previous notifier back when it ends.
 * The TRec declared further down lives in an anonymous namespace and is not testrec::TRec.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Share/core/uCommon.h"
#include "Share/core/uZELKError.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/platform/TextCodec.h"
#include "tests/core/TempProgramFolder.h"

using namespace sharert;

namespace {

// Splits on '\n' with no empty piece after a final newline: "a\n\nb\n" gives {"a", "", "b"} and ""
// gives nothing. A '\r' stays at the end of its piece, so comparisons also show whether one was
// written.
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

class ProgramFolder : public testrec::TempProgramFolder {
protected:
  // Reads the named file from the fixture's program folder, which is where the logs are expected.
  std::vector<std::string> FileLines(const std::string& name) { return Lines(ReadFileBytes(dir_ + name)); }
};

}  // namespace

// ---- Logs ----------------------------------------------------------------------------------

TEST_F(ProgramFolder, ErrorLogKeepsAtMost505LinesNewestFirst) {
  // Each entry takes five lines ([Error], the text, [Time], the time, a blank), so 505 lines hold
  // the 101 newest entries. The size is checked after every call, so the file never grows past the
  // limit at any point.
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
  // An exception entry has seven lines: [ExceptionClassName], its class name, [Message], its text,
  // [Time], the time and a blank.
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

  // Lines keeps any '\r', so the exact match on "select *" shows that the CRLF became a single
  // line break. The six lines are [SQL], two text lines, [Time], the time and a blank.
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
  // The big entry counts its 600 lines plus four ([SQL], [Time], the time, a blank), so big's
  // final newline adds no line. The older "first" entry adds its usual five.
  EXPECT_EQ(lines.size(), 4u + 600u + 5u);
  // Only the next write cuts the file: "last" takes the top and the file is trimmed to 505 lines,
  // dropping the tail of big and all of "first".
  SQLLog("last");
  lines = FileLines("SQLLog.txt");
  EXPECT_EQ(lines.size(), 505u);
  EXPECT_EQ(lines[1], "last");
}

TEST_F(ProgramFolder, UnwritableLogRaises) {
  // A folder where the log file should be makes the write fail, and the failure is raised rather
  // than swallowed.
  std::filesystem::create_directories(dir_ + "ErrorLog.txt");  // a folder where the file should be
  EXPECT_THROW(ErrorLog("x"), Exception);
}

// ---- Text ----------------------------------------------------------------------------------

TEST(uCommonText, EqualStrAndDivStrToList) {
  // Surrounding blanks and letter case are ignored, including ASCII letters next to other
  // characters, but inner blanks count: "ab c" differs from "abc".
  EXPECT_TRUE(EqualStr("  Abc\t", "aBC"));
  EXPECT_TRUE(EqualStr("", "   "));
  EXPECT_TRUE(EqualStr("土方A", "土方a"));
  EXPECT_FALSE(EqualStr("ab c", "abc"));
  EXPECT_FALSE(EqualStr("abc", "abd"));
  EXPECT_TRUE(EqualChar('a', 'A', true));
  EXPECT_FALSE(EqualChar('a', 'A', false));

  // The list starts with "keep", and the first split replaces it. With false, empty pieces are
  // dropped; with true, inner empty pieces are kept.
  std::vector<std::string> l{"keep"};
  DivStrToList("a,,b", ",", l, false);
  EXPECT_EQ(l, (std::vector<std::string>{"a", "b"}));
  DivStrToList("a,,b", ",", l, true);
  EXPECT_EQ(l, (std::vector<std::string>{"a", "", "b"}));
  DivStrToList("a,,b,", ",", l, true);  // a trailing separator adds no empty piece
  EXPECT_EQ(l, (std::vector<std::string>{"a", "", "b"}));
  // Blank text leaves the list as it was instead of clearing it.
  DivStrToList("   ", ",", l, true);
  EXPECT_EQ(l, (std::vector<std::string>{"a", "", "b"}));  // untouched
  DivStrToList("x||y", "||", l, false);
  EXPECT_EQ(l, (std::vector<std::string>{"x", "y"}));
  // An empty separator leaves the whole text as one piece.
  DivStrToList("x,y", "", l, false);
  EXPECT_EQ(l, (std::vector<std::string>{"x,y"}));
}

TEST(uCommonText, ParsingReturnsFalseOrZero) {
  // An exponent needs a leading digit, surrounding blanks are allowed, and "inf" and "nan" are
  // refused. "99999999999" is beyond int32, so it is a float but not an int.
  struct { const char* s; bool isFloat; bool isInt; } cases[] = {
      {"E5", false, false}, {"e5", false, false}, {"1E5", true, false}, {"1.5", true, false},
      {" 12 ", true, true}, {"-7", true, true},   {"abc", false, false}, {"", false, false},
      {"inf", false, false}, {"nan", false, false}, {"99999999999", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrIsFloat(c.s), c.isFloat) << c.s;
    EXPECT_EQ(StrIsInt(c.s), c.isInt) << c.s;
  }
  double d = 0;
  EXPECT_TRUE(StrIsFloat("1E5", d));
  EXPECT_EQ(d, 100000);
  // 1E50 is out of single-precision range, which tops out near 3.4e38, so it is refused.
  EXPECT_FALSE(StrIsSingle("1E50"));
  EXPECT_TRUE(StrIsSingle("3.25"));
  EXPECT_EQ(GetIntFromStr("42"), 42);
  // Any text that is not a whole integer gives 0, including a decimal such as "1.5".
  EXPECT_EQ(GetIntFromStr("4x2"), 0);
  EXPECT_EQ(GetIntFromStr("1.5"), 0);

  EXPECT_EQ(MyVarToStr(Variant::Null()), "");
  EXPECT_EQ(MyVarToStr(Variant()), "");
  EXPECT_EQ(MyVarToStr(Variant("txt")), "txt");
  EXPECT_EQ(MyVarToStr(Variant(1.5)), "1.5");
  EXPECT_EQ(VarToFloat(Variant::Null()), 0);
  EXPECT_EQ(VarToFloat(Variant("2.5")), 2.5);
  EXPECT_EQ(VarToInt(Variant::Null()), 0);
  EXPECT_EQ(VarToInt(Variant(7)), 7);
  // Only a boolean true variant gives true: the integer 1 and the text "True" both give false.
  EXPECT_FALSE(VarToBool(Variant(1)));
  EXPECT_FALSE(VarToBool(Variant("True")));
  EXPECT_TRUE(VarToBool(Variant(true)));
}

TEST(uCommonText, SearchAndEditHelpers) {
  // Positions count from 1 and 0 means not found. Starting at 3 finds the second "b" at 4, a start
  // past the end gives 0, and so does an empty needle.
  EXPECT_EQ(PosEx("b", "abcb"), 2u);
  EXPECT_EQ(PosEx("b", "abcb", 3), 4u);
  EXPECT_EQ(PosEx("b", "abcb", 9), 0u);
  EXPECT_EQ(PosEx("", "abc"), 0u);
  EXPECT_EQ(Pos_ChkCase("B", "abcb"), 0u);
  EXPECT_EQ(Pos_IgnCase("B", "abcb"), 2u);
  EXPECT_EQ(LastPos("b", "abcb"), 4u);
  EXPECT_EQ(CharLastPos('*', "A*0.35*2"), 7u);
  EXPECT_EQ(CharLastPos('*', "A"), 0u);

  EXPECT_EQ(SuperTrim("\xE3\x80\x80 土方 \xE3\x80\x80\t"), "土方");
  EXPECT_EQ(TrimEx("--a-b--", "-"), "a-b");
  EXPECT_EQ(LTrim("  a "), "a ");
  EXPECT_EQ(RTrim("  a "), "  a");
  EXPECT_EQ(RTrim("   "), "");
  // The start is 1-based: 5 characters from position 3 of "ab  cd  ef" are "  cd ", trimmed to
  // "cd". A start past the end gives "".
  EXPECT_EQ(CopyTrim("ab  cd  ef", 3, 5), "cd");
  EXPECT_EQ(CopyTrim("ab", 5, 5), "");
  EXPECT_EQ(DeleteStr("a,b,,c", ","), "abc");
  // Reversal is by character, not by byte, so each multibyte character stays whole.
  EXPECT_EQ(StrReverse("ab土方"), "方土ba");
  // Trailing zeros after a point are dropped, then a bare point. Integers and exponent forms are
  // left unchanged.
  EXPECT_EQ(StrRTrimZero("1.500"), "1.5");
  EXPECT_EQ(StrRTrimZero("2.000"), "2");
  EXPECT_EQ(StrRTrimZero("100"), "100");
  EXPECT_EQ(StrRTrimZero("1E10"), "1E10");
  EXPECT_EQ(EnterReplaceBlank("a\r\nb\nc\rd"), "a b c d");
  EXPECT_EQ(GetIDStr({1, 22, -3}), "1,22,-3");
  EXPECT_EQ(GetIDStr({}), "");

  EXPECT_TRUE(StrInArray("ab", {"x", "ab"}));
  EXPECT_FALSE(StrInArray("AB", {"x", "ab"}));
  EXPECT_TRUE(StrInArray("AB", {"x", "ab"}, true));
  EXPECT_TRUE(IntInArray(3, {1, 2, 3}));
  EXPECT_FALSE(IntInArray(4, std::vector<int32_t>{1, 2, 3}));
  // The comparison has a tolerance: 0.1 + 0.2 is 0.30000000000000004 in binary, yet it matches
  // 0.3.
  EXPECT_TRUE(FloatInArray(0.1 + 0.2, {0.3}));
  int a = 0, b = 0;
  EXPECT_TRUE(ObjInArray(&b, {&a, &b}));
  // Values compare across types, so "12" matches 12, but Null matches neither 0 nor "".
  EXPECT_TRUE(CheckValueIn(Variant("12"), {Variant(1), Variant(12)}));
  EXPECT_FALSE(CheckValueIn(Variant::Null(), {Variant(0), Variant("")}));
}

// ---- Numbers -------------------------------------------------------------------------------

TEST(uCommonNumbers, Rounding) {
  // Halves round away from zero (2.5 to 3, -2.5 to -3), and 1.005 reaches 1.01 even though its
  // binary value is just below. A negative digit count acts like 0. Huge magnitudes and very large
  // digit counts come back unchanged.
  struct { double v; int n; double want; } cases[] = {
      {2.345, 2, 2.35},  {-2.345, 2, -2.35}, {0.00000005, 3, 0}, {2.5, 0, 3},
      {-2.5, 0, -3},     {1.005, 2, 1.01},   {123.4, 0, 123},    {0.125, 2, 0.13},
      {1.23456789, 9, 1.23456789}, {1.5, -3, 2}, {1.23456, 20, 1.23456},
      {1e300, 2, 1e300}, {-1e17, 3, -1e17},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(GetRound(c.v, c.n), c.want) << c.v << " " << c.n;
  EXPECT_TRUE(FloatEqual(1.0, 1.00000001, 1e-7));
  EXPECT_FALSE(FloatEqual(1.0, 1.001, 1e-7));

  // Ceiling with a small tolerance: 2.00005 counts as 2, not 3. GetMinGauss mirrors this, so
  // -2.00005 gives -2.
  EXPECT_EQ(GetMaxGauss(2.00005), 2);
  EXPECT_EQ(GetMaxGauss(2.1), 3);
  EXPECT_EQ(GetMaxGauss(-2.9), -2);
  EXPECT_EQ(GetMaxGauss(0), 0);
  EXPECT_EQ(GetMinGauss(-2.1), -3);
  EXPECT_EQ(GetMinGauss(2.9), 2);
  EXPECT_EQ(GetMinGauss(-2.00005), -2);
  EXPECT_EQ(GetMaxGauss(1e20), INT32_MAX);  // saturates, never overflows
  EXPECT_EQ(GetMinGauss(-1e20), INT32_MIN);
  EXPECT_EQ(GetMaxGauss(std::nan("")), 0);

  // Counts the decimals of the shortest text of the number. The count is capped at 15, or at the
  // second argument (4 for 1/3).
  EXPECT_EQ(GetNumberPrecision(1.25), 2);
  EXPECT_EQ(GetNumberPrecision(100), 0);
  EXPECT_EQ(GetNumberPrecision(0.00001), 5);
  EXPECT_EQ(GetNumberPrecision(0.1 + 0.2), 1);  // its shortest text is "0.3"
  EXPECT_EQ(GetNumberPrecision(1.0 / 3), 15);
  EXPECT_EQ(GetNumberPrecision(1.0 / 3, 4), 4);
  EXPECT_EQ(GetNumberPrecision(1e20), 0);
}

TEST(uCommonNumbers, UpCaseMoney) {
  // Amounts are rounded to the fen first: 2.005 becomes 2.01 and 99.999 becomes 100. Anything
  // below half a fen gives "". Zeros inside the number collapse to one 零, a whole amount ends in
  // 整, a negative one starts with 负, and 1e300 and NaN give "".
  struct { double v; const char* want; } cases[] = {
      {0, ""},
      {0.001, ""},
      {1, "壹元整"},
      {10, "壹拾元整"},
      {1234.56, "壹仟贰佰叁拾肆元伍角陆分"},
      {1005.2, "壹仟零伍元贰角"},
      {1.05, "壹元零伍分"},
      {0.05, "伍分"},
      {0.5, "伍角"},
      {0.55, "伍角伍分"},
      {100000, "壹拾万元整"},
      {10010000, "壹仟零壹万元整"},
      {10000100, "壹仟万零壹佰元整"},
      {100000001, "壹亿零壹元整"},
      {1000000000000.0, "壹兆元整"},
      {1000000010000.0, "壹兆零壹万元整"},
      {-12.3, "负壹拾贰元叁角"},
      {-0.07, "负柒分"},
      {2.005, "贰元零壹分"},
      {99.999, "壹佰元整"},
  };
  for (const auto& c : cases) EXPECT_EQ(UpCaseMoney(c.v), c.want) << c.v;
  EXPECT_EQ(UpCaseMoney(1e300), "");
  EXPECT_EQ(UpCaseMoney(std::nan("")), "");
}

TEST(uCommonNumbers, UpperCaseInteger) {
  // A lone ten is 十, but inside a larger number it is 一十 (110 gives 一百一十). 20000000000000000 is 2
  // × 10^4 × 10^12, hence 二万兆.
  struct { int64_t n; const char* want; } cases[] = {
      {0, "零"},          {7, "七"},           {10, "十"},           {12, "十二"},
      {20, "二十"},       {105, "一百零五"},   {110, "一百一十"},    {1001, "一千零一"},
      {10000, "一万"},    {10010, "一万零一十"}, {100000000, "一亿"}, {-3, "负三"},
      {1000000000000, "一兆"},
  };
  for (const auto& c : cases) EXPECT_EQ(UpperCaseInteger(c.n), c.want) << c.n;
  // Beyond the 兆 group, and the smallest 64-bit value, without overflow.
  EXPECT_EQ(UpperCaseInteger(20000000000000000), "二万兆");
  EXPECT_EQ(UpperCaseInteger(INT64_MIN).substr(0, 3), "负");
}

TEST(uCommonNumbers, NumberValueFromUnitText) {
  // A leading number is multiplied by the unit's multipliers: "10千米" is 10 × 1000 and "千万" is 1000
  // × 10000. "100*100mm" multiplies to 10000 and "1/2km" gives 0.5. Text without a usable leading
  // number falls back to 1, and so do a zero, a division by zero and a malformed number ("0m",
  // "1/0m", "1.5.3m").
  struct { const char* s; double want; } cases[] = {
      {"100m3", 100},  {"10m2", 10},     {"m3", 1},        {"m2", 1},      {"t", 1},
      {"", 1},         {"100米2", 100},   {"10米3", 10},     {"千克", 1000}, {"10千米", 10000},
      {"百m", 100},    {"十万元", 100000}, {"千万", 1e7},     {"100*100mm", 10000},
      {"100·m", 100},  {"1/2km", 0.5},   {"kg100", 100},   {"(100m)", 1},  {"m/100", 1},
      {"100*", 100},   {"0m", 1},        {"1/0m", 1},      {"M3", 1},      {"1.5.3m", 1},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(GetNumberValueFromString(c.s), c.want) << c.s;
}

// ---- Resource kinds and library identifiers ------------------------------------------------

TEST(uCommonIds, ResourceKindNames) {
  // Several codes share a name (1, 11 and 24), and any code not listed, including 0 and -1, gets
  // the fallback name.
  struct { int gllx; const char* name; } cases[] = {
      {1, "人工"}, {11, "人工"}, {24, "人工"}, {2, "材料"}, {12, "材料"}, {3, "机械"},
      {4, "物料"}, {5, "主材"}, {6, "设备"}, {7, "费用"}, {0, "其它"}, {13, "其它"}, {-1, "其它"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetGllxName(c.gllx), c.name) << c.gllx;
}

TEST(uCommonIds, LibraryIdentifiers) {
  // Identifiers read as region, two-digit spec code and two-digit index: 1010102 splits as 101 |
  // 01 | 02, and 14031003 as 1403 | 10 | 03. A negative identifier gives spec code -1.
  EXPECT_EQ(GetDqId(1010102), 101);
  EXPECT_EQ(GetSpecCode(1010102), 1);
  EXPECT_EQ(GetSpecCode(14031003), 10);
  EXPECT_EQ(GetSpecCode(-5), -1);
  EXPECT_EQ(GetDEKIndex(1010102), 2);
  EXPECT_EQ(GetSpecialty(1010301), "装饰");
  EXPECT_EQ(GetSpecialty(1010801), "");
  EXPECT_EQ(GetSpecialty(1010001), "");
  // Spec code 0 marks an IsGBQDK library and 10 an IsDFQDK one: 1011001 has spec 10, so it is the
  // latter.
  EXPECT_TRUE(IsGBQDK(1010001));
  EXPECT_FALSE(IsGBQDK(1011001));
  EXPECT_TRUE(IsDFQDK(1011001));
  EXPECT_FALSE(IsGBQDK(-5));

  // 1010013 counts as both kinds, while 1011013 (spec 10) and 1010113 (spec 1) count as neither.
  struct { int32_t id; bool gb08; bool gb13; } ids[] = {
      {1040001, false, false}, {1010001, true, false}, {1010000, false, false},
      {16020000, true, false}, {19030000, true, false}, {1010013, true, true},
      {1011013, false, false}, {1010113, false, false},
  };
  for (const auto& c : ids) {
    EXPECT_EQ(IsGBQDK_08(c.id), c.gb08) << c.id;
    EXPECT_EQ(IsGBQDK_2013(c.id), c.gb13) << c.id;
  }
  EXPECT_TRUE(isDEDQ(10010101, 1001));
  EXPECT_FALSE(isDEDQ(1010101, 1001));
  EXPECT_TRUE(isDEDQGD(1010101));
  EXPECT_TRUE(isDEDQHN(8010201));
  EXPECT_FALSE(isDEDQHN(7010201));

  // Built as region*10000 + spec*100 + index: 101*10000 + 10*100 + 1 = 1011001.
  EXPECT_EQ(GetQdkId(101, 10, 1), 1011001);
  EXPECT_EQ(GetQdkId(1403, 0, 13), 14030013);
  // The spec codes map 1 to 1, 2 to 3, 3 to 2, 7 to 5 and 5 to 0.
  EXPECT_EQ(DekIDToQDZY(1010101), 1);
  EXPECT_EQ(DekIDToQDZY(1010201), 3);
  EXPECT_EQ(DekIDToQDZY(1010301), 2);
  EXPECT_EQ(DekIDToQDZY(1010701), 5);
  EXPECT_EQ(DekIDToQDZY(1010501), 0);

  // Older identifiers RRRRSNN: recognised by their region, converted both ways.
  struct { int32_t old04, new05; } conv[] = {
      {101101, 1010101}, {1001203, 10010203}, {801105, 8010105}, {1403301, 14030301},
  };
  for (const auto& c : conv) {
    EXPECT_EQ(Convert04To05Dek(c.old04), c.new05) << c.old04;
    EXPECT_EQ(Convert04To05Dek(c.new05), c.new05) << c.new05;  // already current
    EXPECT_EQ(Convert05To04Dek(c.new05), c.old04) << c.new05;
  }
  EXPECT_EQ(Convert04To05Dek(5555555), 5555555);  // neither reading names a known region
  EXPECT_EQ(Convert05To04Dek(1011001), 1011001);  // specialty 10 has no older form
  EXPECT_EQ(Convert04To05Dek(-1), -1);

  // Letters match regardless of case, an unknown letter gives 0, and an unknown code gives "".
  EXPECT_EQ(GetSpecCodeAsInt("J"), 1);
  EXPECT_EQ(GetSpecCodeAsInt("y"), 7);
  EXPECT_EQ(GetSpecCodeAsInt("Q"), 0);
  EXPECT_EQ(GetSpecCodeAsString(3), "Z");
  EXPECT_EQ(GetSpecCodeAsString(8), "");
}

// ---- Files and paths -----------------------------------------------------------------------

TEST_F(ProgramFolder, PathsRelativeToProgramFolder) {
  // dir_ ends with "/", so the first parent_path only drops that slash and the second gives the
  // folder above. Backslashes in the argument are read as separators and ".." resolves against the
  // program folder.
  EXPECT_EQ(AppPath(), dir_);
  EXPECT_EQ(AddDirChar("/a"), "/a/");
  EXPECT_EQ(AddDirChar("/a/"), "/a/");
  EXPECT_EQ(AddDirChar(""), "");
  std::string parent = std::filesystem::path(dir_).parent_path().parent_path().string();
  EXPECT_EQ(AbsoluteExePath("..\\广东\\"), parent + "/广东/");
  EXPECT_EQ(AbsoluteExePath("data/x.kvn"), dir_ + "data/x.kvn");
  EXPECT_EQ(AbsoluteExePath("/abs/./y"), "/abs/y");
  EXPECT_EQ(AbsoluteExePath(""), "");
  EXPECT_EQ(RelativeExePath(dir_ + "data/x.kvn"), "data/x.kvn");
  EXPECT_EQ(RelativeExePath(parent + "/广东/"), "../广东/");
  EXPECT_EQ(RelativeExePath("rel/p"), "rel/p");

  // A relative base leaves the name as given. An absolute base resolves the name against the
  // base's folder and removes "." parts.
  EXPECT_EQ(GetAbsolutePath("rel/base.kvn", "x.txt"), "x.txt");
  EXPECT_EQ(GetAbsolutePath("/p/q/base.kvn", "../x.txt"), "/p/x.txt");
  EXPECT_EQ(GetAbsolutePath("/p/q/base.kvn", "/r/./x.txt"), "/r/x.txt");

  EXPECT_EQ(ExtractFileNameNoExt("/a/b.c.kvn"), "b.c");
  EXPECT_EQ(ExtractFileNameNoExt("/a/readme"), "readme");
  EXPECT_EQ(ExtractFileNameNoExt("..\\广东\\定额.dek"), "定额");
  // A lone leading dot is not taken as an extension.
  EXPECT_EQ(ExtractFileNameNoExt(".hidden"), ".hidden");
  EXPECT_EQ(GetWindowsTempPath(), platform::TempFolder());
  // 38 characters is the length of a braced GUID in text form.
  EXPECT_EQ(CreateNewGUID().size(), 38u);
  EXPECT_NE(CreateNewGUID(), CreateNewGUID());
}

TEST_F(ProgramFolder, FileHelpers) {
  std::string src = dir_ + "src/";
  platform::ForceDirectories(src + "sub");
  WriteFileAtomic(src + "a.KVN", "12345");
  WriteFileAtomic(src + "b.txt", "x");
  WriteFileAtomic(src + "sub/c.kvn", "y");

  // A folder, like a missing file, reports -1.
  EXPECT_EQ(FileSize(src + "a.KVN"), 5);
  EXPECT_EQ(FileSize(src + "none"), -1);
  EXPECT_EQ(FileSize(src), -1);
  double t = GetFileTime(src + "a.KVN");
  EXPECT_GT(t, 40000.0);  // after 2009
  EXPECT_EQ(GetFileTime(src + "none"), 0);
  EXPECT_NEAR(GetLocalFileTime(src + "a.KVN") - t, 0, 1.0);  // within a day of UTC

  std::vector<std::string> files;
  // The pattern matches regardless of case, so "*.kvn" finds a.KVN. Subfolders are searched only
  // when the fourth argument is true.
  FindDirFile(src, "*.kvn", files);
  EXPECT_EQ(files, (std::vector<std::string>{src + "a.KVN"}));
  files.clear();
  FindDirFile(src, "*.kvn", files, true);
  EXPECT_EQ(files.size(), 2u);
  // Searches subfolders and matches the name regardless of case, giving the full path, or "" when
  // nothing matches.
  EXPECT_EQ(DoSearchFile(src, "C.KVN"), src + "sub/c.kvn");
  EXPECT_EQ(DoSearchFile(src, "none"), "");

  EXPECT_TRUE(CopyDir(src, dir_ + "copy"));
  EXPECT_EQ(ReadFileBytes(dir_ + "copy/sub/c.kvn"), "y");
  EXPECT_FALSE(CopyDir(dir_ + "missing", dir_ + "copy2"));

  // A free name comes back unchanged. Otherwise "(n)" goes before the extension, using the first n
  // not already taken.
  EXPECT_EQ(NewFileName(src + "new.kvn"), src + "new.kvn");
  EXPECT_EQ(NewFileName(src + "b.txt"), src + "b(1).txt");
  WriteFileAtomic(src + "b(1).txt", "");
  EXPECT_EQ(NewFileName(src + "b.txt"), src + "b(2).txt");

  EXPECT_TRUE(HasFileExclusiveRight(src + "b.txt"));
  EXPECT_FALSE(HasFileExclusiveRight(src + "none"));

  EXPECT_TRUE(DelFileToRecycler(src + "b.txt"));
  EXPECT_FALSE(platform::GetPathKind(src + "b.txt") == platform::PathKind::File);
  EXPECT_TRUE(DeletePath(dir_ + "copy"));
  EXPECT_FALSE(platform::GetPathKind(dir_ + "copy") == platform::PathKind::Directory);
  // A path that does not exist counts as deleted.
  EXPECT_TRUE(DeletePath(dir_ + "never-there"));

  // Creates the folder and returns it with a trailing slash.
  std::string tmp = PrepareTempPath(platform::NewGuidString());
  EXPECT_TRUE(platform::GetPathKind(tmp) == platform::PathKind::Directory);
  EXPECT_EQ(tmp.back(), '/');
  DeletePath(tmp);
}

// ---- Messages and progress -----------------------------------------------------------------

namespace {
// Records every message and every question. While answer is unset, Confirm gives the caller's
// default, which is how the defaults of Confirm1, Confirm2 and Confirm3 are observed.
class RecordingNotifier : public INotifier {
public:
  void Notify(Kind kind, const std::string& text) override { seen.push_back({kind, text}); }
  bool Confirm(const std::string& text, bool defaultAnswer) override {
    asked.push_back(text);
    return answer.value_or(defaultAnswer);
  }
  std::vector<std::pair<Kind, std::string>> seen;
  std::vector<std::string> asked;
  std::optional<bool> answer;
};

// SetNotifier returns the notifier it replaces. The destructor restores it even when an ASSERT
// ends the test early.
struct NotifierScope {
  explicit NotifierScope(INotifier* n) : prev(SetNotifier(n)) {}
  ~NotifierScope() { SetNotifier(prev); }
  INotifier* prev;
};
}  // namespace

TEST(uCommonMessages, RoutedToNotifier) {
  RecordingNotifier n;
  NotifierScope scope(&n);
  ErrorBox("坏");
  Warning("注意");
  // The caption and text reach the notifier as "caption: text", and a plain message box gives
  // IDOK.
  EXPECT_EQ(MsgBox("信息", "标题"), IDOK);
  ASSERT_EQ(n.seen.size(), 3u);
  EXPECT_EQ(n.seen[0].first, INotifier::Kind::Error);
  EXPECT_EQ(n.seen[1].first, INotifier::Kind::Warning);
  EXPECT_EQ(n.seen[2].second, "标题: 信息");

  EXPECT_TRUE(Confirm1("?"));    // default Yes
  EXPECT_FALSE(Confirm2("?"));   // default No
  // With no answer set, the three-way question gives IDCANCEL.
  EXPECT_EQ(Confirm3("?"), IDCANCEL);
  n.answer = true;
  EXPECT_EQ(Confirm3("?"), IDYES);
  EXPECT_TRUE(Confirm2("?"));
  EXPECT_EQ(MsgBox("?", "", MB_OKCANCEL), IDOK);
  n.answer = false;
  EXPECT_EQ(MsgBox("?", "", MB_YESNO), IDNO);

  // The message is sent to the notifier before EAbort is thrown.
  EXPECT_THROW(ErrorAbort("停止"), EAbort);
  EXPECT_EQ(n.seen.back().second, "停止");
}

TEST(uCommonProgress, PercentRoundsHalfToEven) {
  // Cases 0 to 3 show halves going to the even neighbour. A position of zero or below, a position
  // at or past the maximum, and a maximum of zero all give 100. INT64_MAX operands give 100 and
  // 50, showing the percent is found without overflow.
  struct { int64_t pos, max; int want; } cases[] = {
      {1, 200, 0},    // 0.5 -> 0
      {3, 200, 2},    // 1.5 -> 2
      {5, 200, 2},    // 2.5 -> 2
      {7, 200, 4},    // 3.5 -> 4
      {1, 3, 33},     {2, 3, 67},
      {0, 10, 100},   {10, 10, 100}, {11, 10, 100}, {5, 0, 100}, {-1, 10, 100},
      {INT64_MAX - 1, INT64_MAX, 100}, {INT64_MAX / 2, INT64_MAX, 50},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgressPercent(c.pos, c.max), c.want) << c.pos << "/" << c.max;
}

TEST(uCommonProgress, ReportsOnlyChanges) {
  std::vector<int> got;
  TProgressReporter r([&](int p) { got.push_back(p); });
  // 999/1000 rounds to 100, so the loop alone covers 0 to 100. An event fires only when the
  // percent changes, which makes 101 strictly rising events, and neither Done call adds another.
  for (int i = 1; i < 1000; ++i) r.Report(i, 1000);
  r.Done();
  r.Done();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), 0);
  EXPECT_EQ(got.back(), 100);
  for (size_t i = 1; i < got.size(); ++i) EXPECT_GT(got[i], got[i - 1]);
  EXPECT_EQ(got.size(), 101u);

  // Without an event the reporter still tracks the percent: 1 of 2 gives 50.
  TProgressReporter silent;  // no event: nothing to call, nothing breaks
  silent.Report(1, 2);
  EXPECT_EQ(silent.LastPercent(), 50);
}

TEST(uCommonProgress, ProgressInforToHostHandler) {
  std::vector<std::pair<std::string, int>> got;
  // Returns the handler it replaces, which is put back at the end.
  auto prev = SetProgressInforHandler([&](const std::string& c, int p) { got.push_back({c, p}); });
  ProgressInfor("读取", 1, 4);
  // A report goes out only when the caption or the percent changes, so the repeated call adds
  // nothing and the new caption with the same 25 does.
  ProgressInfor("读取", 1, 4);  // no change: not reported
  ProgressInfor("写入", 1, 4);  // new caption
  ProgressInfor("写入", 2, 4);
  // A zero maximum reports an empty caption at 100.
  ProgressInfor(0, 0);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], (std::pair<std::string, int>{"读取", 25}));
  EXPECT_EQ(got[2].second, 50);
  EXPECT_EQ(got[3], (std::pair<std::string, int>{"", 100}));
  std::string longCaption(300, 'x');
  // Captions are cut to 254 bytes. With 253 'x', the three-byte character would end past byte 254,
  // so it is dropped whole and 253 bytes remain.
  ProgressInfor(longCaption + "土", 1, 2);
  EXPECT_EQ(got.back().first.size(), 254u);
  ProgressInfor(std::string(253, 'x') + "土", 1, 3);  // a cut never splits a character
  EXPECT_EQ(got.back().first, std::string(253, 'x'));
  SetProgressInforHandler(prev);
}

// ---- Expressions ---------------------------------------------------------------------------

TEST(uCommonExpr, Arithmetic) {
  // The digits argument rounds the result (10/3 gives 3.33 or 3.3333). Text in [] and {} is
  // skipped, signs may repeat ("+-+3" is -3), operators group from the left (8-2-1 is 5, 16/4/2 is
  // 2), and blank text gives 0 and succeeds.
  struct { const char* e; int digits; double want; } cases[] = {
      {"1+2*3", 2, 7},        {"(1+2)*3", 2, 9},    {"-(2+3)*-2", 2, 10},  {"10/4", 2, 2.5},
      {"10/3", 2, 3.33},      {"10/3", 4, 3.3333},  {"2*(3+(4-1)*2)", 0, 18}, {" 1.5 * 2 ", 2, 3},
      {"2E3+1", 0, 2001},     {"1e+2/4", 2, 25},    {".5+.5", 2, 1},       {"", 2, 0},
      {"  ", 2, 0},           {"3[长]*4{宽}", 2, 12}, {"+-+3", 0, -3},      {"8-2-1", 0, 5},
      {"16/4/2", 0, 2},       {"2.345", 2, 2.35},
  };
  for (const auto& c : cases) {
    double v = -1;
    EXPECT_TRUE(CalExpression(c.e, v, c.digits, false)) << c.e;
    EXPECT_DOUBLE_EQ(v, c.want) << c.e;
  }
}

TEST(uCommonExpr, InvalidTextGivesMessageAndZero) {
  RecordingNotifier n;
  NotifierScope scope(&n);
  // Dangling operators, unbalanced brackets, division by zero (also through a subexpression),
  // overflow to infinity and unknown operators such as '%' are all refused.
  const char* bad[] = {"1+", "(1+2", "1+2)", "1/0", "2*(3-3)/0+1", "abc", "1..2", "2E", "1 2",
                       "*3", "()", "1e999*10", "1/(2-2)", "3%2", "[unclosed 1+2"};
  for (const char* e : bad) {
    double v = 5;
    // Whenever it fails, the result is set to 0. The fourth argument true sends one fixed message
    // per failure.
    EXPECT_FALSE(CalExpression(e, v, 2, true)) << e;
    EXPECT_EQ(v, 0) << e;
  }
  ASSERT_EQ(n.seen.size(), std::size(bad));
  for (const auto& m : n.seen) EXPECT_EQ(m.second, "无效的计算表达式！");
  n.seen.clear();
  double v;
  // With false, failures stay silent.
  EXPECT_FALSE(CalExpression("1/0", v, 2, false));
  EXPECT_TRUE(n.seen.empty());
}

TEST(uCommonExpr, DeepNestingIsRefusedNotCrashing) {
  // 100000 nested brackets and 100000 signs are refused with false instead of exhausting the
  // stack. The 150 levels below are still accepted, so the limit lies between.
  std::string deep(100000, '(');
  deep += "1" + std::string(100000, ')');
  double v = 1;
  EXPECT_FALSE(CalExpression(deep, v, 2, false));
  std::string signs(100000, '-');
  EXPECT_FALSE(CalExpression(signs + "1", v, 2, false));
  std::string ok(150, '(');
  ok += "2" + std::string(150, ')');
  EXPECT_TRUE(CalExpression(ok, v, 2, false));
  EXPECT_EQ(v, 2);
}

TEST(uCommonExpr, Variables) {
  // Names match regardless of case, and definitions are expressions themselves, comments included:
  // 合计 = 100 + 200 = 300, times 1.1 gives 330, and A1 = 300 / 3 = 100.
  TExprVariables vars{{"RGF", "100"}, {"clf", "RGF*2"}, {"合计", "rgf + CLF"}, {"A1", "[注释]合计/3"}};
  double v = 0;
  EXPECT_TRUE(CalExpression("合计*1.1", v, 2, false, vars));
  EXPECT_DOUBLE_EQ(v, 330);
  EXPECT_TRUE(CalExpression("a1", v, 1, false, vars));
  EXPECT_DOUBLE_EQ(v, 100);
  EXPECT_FALSE(CalExpression("RGF+XYZ", v, 2, false, vars));  // unknown variable

  // A lookup callback works the same way.
  int calls = 0;
  // X appears three times but the callback is asked once, so each value is kept for the rest of
  // the evaluation: 4*4 + 4 = 20.
  TExprVarLookup lookup = [&](const std::string& name, std::string& def) {
    ++calls;
    if (name != "X") return false;
    def = "4";
    return true;
  };
  EXPECT_TRUE(CalExpression("X*X+X", v, 2, false, lookup));
  EXPECT_EQ(v, 20);
  EXPECT_EQ(calls, 1);  // evaluated once per evaluation

  // Each variable doubling the next: 2^60 paths, evaluated in 60 steps.
  TExprVariables chain;
  // V0 = 2^60 can only finish because each variable is computed once. Expanding every reference
  // would take 2^60 steps.
  for (int i = 0; i < 60; ++i) chain["V" + std::to_string(i)] = "V" + std::to_string(i + 1) + "+V" + std::to_string(i + 1);
  chain["V60"] = "1";
  EXPECT_TRUE(CalExpression("V0", v, 0, false, chain));
  EXPECT_DOUBLE_EQ(v, std::ldexp(1.0, 60));
}

TEST(uCommonExpr, CircularReferences) {
  RecordingNotifier n;
  NotifierScope scope(&n);
  // A → B → C → a closes a loop only because names ignore case. D refers to itself. F uses E
  // twice, which is not a loop.
  TExprVariables vars{{"A", "B+1"}, {"B", "C*2"}, {"C", "a-1"}, {"D", "D"}, {"E", "5"}, {"F", "E+E"}};
  double v = 9;
  EXPECT_FALSE(CalExpression("A", v, 2, true, vars));
  EXPECT_EQ(v, 0);
  EXPECT_FALSE(CalExpression("D+1", v, 2, true, vars));
  ASSERT_EQ(n.seen.size(), 2u);
  EXPECT_EQ(n.seen[0].second, "变量循环引用，请确认！");
  EXPECT_EQ(n.seen[1].second, "变量循环引用，请确认！");
  EXPECT_TRUE(CalExpression("F", v, 2, true, vars));
  EXPECT_EQ(v, 10);

  std::string loop;
  // One variable of some loop is named, and either loop may be picked.
  EXPECT_TRUE(CheckExpressLoopRefed(vars, &loop));
  EXPECT_TRUE(loop == "A" || loop == "B" || loop == "C" || loop == "D") << loop;
  // "1E5" is a number, not a variable named E5, and [A] is a comment, so there is no loop here.
  EXPECT_FALSE(CheckExpressLoopRefed({{"A", "B+1E5"}, {"B", "2[A]"}, {"C", "A+B"}}));
  EXPECT_TRUE(CheckExpressLoopRefed({{"x", "y"}, {"Y", "X"}}));
  TExprVariables longChain;
  // A 50000-long chain is followed to its end without a stack failure, and closing it with V50000
  // → V0 makes it a loop.
  for (int i = 0; i < 50000; ++i) longChain["V" + std::to_string(i)] = "V" + std::to_string(i + 1);
  EXPECT_FALSE(CheckExpressLoopRefed(longChain));
  longChain["V50000"] = "V0";
  EXPECT_TRUE(CheckExpressLoopRefed(longChain));
}

TEST(uCommonExpr, TrimComments) {
  // [] and {} parts are removed, an unclosed "[" removes the rest of the text, and a stray "]" is
  // kept.
  EXPECT_EQ(TrimCommentFromExpression("3.5[长]*2{宽}+1"), "3.5*2+1");
  EXPECT_EQ(TrimCommentFromExpression("1+[open"), "1+");
  EXPECT_EQ(TrimCommentFromExpression("a]b"), "a]b");
}

// ---- Objects and lists ---------------------------------------------------------------------

namespace {

// A record with one integer property "ID".
class TRec : public TCustomObject {
  SHARERT_CLASS(TRec, TCustomObject)
public:
  // Every property index reads and writes the same id_, and only "ID" is found by name.
  explicit TRec(int32_t id = 0) : id_(id) {}
  int32_t Get_OrdProp(int32_t) const override { return id_; }
  int64_t Get_Int64Prop(int32_t) const override { return id_; }
  double Get_FloatProp(int32_t) const override { return id_; }
  std::string Get_StrProp(int32_t) const override { return std::to_string(id_); }
  std::u16string Get_WideStrProp(int32_t) const override { return u""; }
  void Set_OrdProp(int32_t, int32_t v) override { id_ = v; }
  void Set_Int64Prop(int32_t, int64_t v) override { id_ = int32_t(v); }
  void Set_FloatProp(int32_t, double v) override { id_ = int32_t(v); }
  void Set_StrProp(int32_t, const std::string&) override {}
  void Set_WideStrProp(int32_t, const std::u16string&) override {}
  TPropTypeKind PropTypeKind(int32_t) const override { return ptkInteger; }
  int32_t IndexOfProp(std::string_view n) const override { return SameText(n, "ID") ? 0 : -1; }
  int32_t id_;
};

class TSubRec : public TRec {
  SHARERT_CLASS(TSubRec, TRec)
};

// Another class that merely shares TRec's name, as a class from another module would.
class TOtherRec : public TRec {
public:
  // A separate descriptor named "trec" whose parent is TCustomObject.
  static TCustomObjectClass StaticClass() {
    static const TClassDescriptor d{"trec", TCustomObject::StaticClass(), nullptr};
    return &d;
  }
};

}  // namespace

TEST(uCommonObjects, ClassTests) {
  TSubRec sub;
  TRec rec;
  // Ancestry is checked by class name, ignoring case, so TOtherRec's "trec" matches TSubRec's
  // ancestor TRec. The text form also trims blanks (" trec "). A null object or null class gives
  // false.
  EXPECT_TRUE(ObjectIs(&sub, TRec::StaticClass()));
  EXPECT_TRUE(ObjectIs(&sub, TSubRec::StaticClass()));
  EXPECT_FALSE(ObjectIs(&rec, TSubRec::StaticClass()));
  EXPECT_TRUE(ObjectIs(&sub, TOtherRec::StaticClass()));  // same name in the ancestry
  EXPECT_FALSE(ObjectIs(nullptr, TRec::StaticClass()));
  EXPECT_FALSE(ObjectIs(&rec, TCustomObjectClass(nullptr)));
  EXPECT_TRUE(ObjectIs(&sub, " trec "));
  EXPECT_TRUE(ObjectIs(&sub, "TCustomObject"));
  EXPECT_FALSE(ObjectIs(&rec, "TSubRec"));
  EXPECT_FALSE(ObjectIs(nullptr, "TRec"));
  EXPECT_TRUE(ClassIsInheritedFromClass(TSubRec::StaticClass(), "TSUBREC"));
  EXPECT_FALSE(ClassIsInheritedFromClass(nullptr, "TRec"));
}

TEST(uCommonObjects, ListHelpers) {
  std::vector<TRec*> raw{new TRec(1), nullptr, new TRec(2)};
  // With true, each non-null item is deleted, and the vector is left empty either way.
  ClearList(raw, true);  // frees both (LeakSanitizer would tell), skips the null
  EXPECT_TRUE(raw.empty());

  TCustomObjList owner(true), view(false), other(true);
  auto* a = new TRec(1);
  auto* b = new TRec(2);
  owner.Add(a);
  owner.Add(b);
  // Items are appended without removing duplicates, so two unions give 4. Joining two owning lists
  // throws and leaves the target empty.
  UnionList(&view, &owner);
  UnionList(&view, &owner);
  EXPECT_EQ(view.Count(), 4);
  EXPECT_THROW(UnionList(&other, &owner), Exception);  // both owning: would free twice
  EXPECT_EQ(other.Count(), 0);

  TCustomObjList uniq(false);
  // Gives false and adds nothing for an item already present or for null. The vector overload
  // behaves the same way.
  EXPECT_TRUE(AddUniqueValue(&uniq, a));
  EXPECT_FALSE(AddUniqueValue(&uniq, a));
  EXPECT_TRUE(AddUniqueValue(&uniq, b));
  EXPECT_FALSE(AddUniqueValue(&uniq, nullptr));
  EXPECT_EQ(uniq.Count(), 2);
  std::vector<int*> ptrs;
  int x = 0;
  EXPECT_TRUE(AddUniqueValue(ptrs, &x));
  EXPECT_FALSE(AddUniqueValue(ptrs, &x));

  std::vector<int> ints;
  UnionList(ints, std::vector<int>{1, 2});
  EXPECT_EQ(ints.size(), 2u);
}

TEST(uCommonObjects, BinarySearchAndSorts) {
  std::vector<int> sorted{1, 3, 3, 3, 7, 9};
  auto cmp = [](int item, int key) { return item < key ? -1 : item > key ? 1 : 0; };
  // Among equal keys the first index is found (3 at 1), and a missing key gives -1. The insert
  // index is the first item not below the key: 4 → 4, 10 → 6.
  struct { int key, found, insert; } cases[] = {
      {3, 1, 1}, {1, 0, 0}, {9, 5, 5}, {0, -1, 0}, {4, -1, 4}, {10, -1, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DichotomyFind(sorted, cmp, c.key), c.found) << c.key;
    EXPECT_EQ(GetInsertIndex(sorted, cmp, c.key), c.insert) << c.key;
  }
  EXPECT_EQ(DichotomyFind(std::vector<int>{}, cmp, 1), -1);

  TCustomObjList recs(true);
  for (int id : {2, 4, 6}) recs.Add(new TRec(id));
  // The difference gives the sign the search needs: for key 5, item 4 gives -1 and item 6 gives 1.
  auto byId = [](TCustomObject* o, int key) { return o->Get_OrdProp(0) - key; };
  EXPECT_EQ(DichotomyFind(&recs, byId, 4), 1);
  EXPECT_EQ(DichotomyFind(&recs, byId, 5), -1);
  EXPECT_EQ(GetInsertIndex(&recs, byId, 5), 2);

  TStringList sl;
  for (const char* s : {"b10", "a2", "B1", "a1"}) sl.Add(s);
  // Only the first letter is compared, ignoring case. The sort is stable, so a2 stays before a1
  // and b10 before B1.
  SortTStrings(sl, [](const std::string& a, const std::string& b) { return CompareText(a.substr(0, 1), b.substr(0, 1)); });
  EXPECT_EQ(sl.Items(), (std::vector<std::string>{"a2", "a1", "b10", "B1"}));  // stable

  std::vector<int32_t> arr{5, -1, 3, 3, 0};
  QuickSortIntArray(arr);
  EXPECT_EQ(arr, (std::vector<int32_t>{-1, 0, 3, 3, 5}));
  // A null array and a negative count are both ignored.
  QuickSortIntArray(nullptr, 5);
  QuickSortIntArray(arr.data(), -3);
}
