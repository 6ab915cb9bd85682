/*
 * Shared helpers for text, numbers, library identifiers, files, logs, message boxes, progress
 * reports and arithmetic expressions. Text and position helpers work on bytes, fold case for ASCII
 * only, and return 1-based positions with 0 for not found. The log writers share one mutex and
 * rewrite the whole file with the newest entry first. Progress reports pass through one global
 * handler installed by SetProgressInforHandler, and a report that repeats the last one is dropped.
 * Each CalExpression call builds a recursive-descent evaluator that fetches variables through a
 * lookup. CheckExpressLoopRefed finds reference cycles beforehand with the same token rules, and
 * GetNumberValueFromString reuses CalExpression for quantities in free text.
 */
#include "Share/core/uCommon.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <mutex>
#include <set>
#include <vector>

#include "Share/core/uKvnConst.h"
#include "Share/core/uResource.h"
#include "Share/core/uZELKError.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/platform/TextCodec.h"

namespace sharert {

namespace fs = std::filesystem;

namespace {

// Lowercases A to Z only; bytes of multi-byte UTF-8 characters never change, so comparisons built
// on it ignore case for ASCII letters alone.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Strips every byte at or below the space character, so tabs, line breaks and other control bytes
// go too; the result is a view into the caller's text, which must outlive it.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (unsigned char)s.front() <= ' ') s.remove_prefix(1);
  while (!s.empty() && (unsigned char)s.back() <= ' ') s.remove_suffix(1);
  return s;
}

// Truncation to a 32-bit integer that saturates instead of overflowing.
int32_t TruncInt32(double v) {
  // NaN has no integer value and maps to 0.
  if (std::isnan(v)) return 0;
  double t = std::trunc(v);
  // The comparisons come after truncation: 2147483647.9 truncates to the maximum, and 3e10
  // saturates to it instead of wrapping.
  if (t >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (t <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return int32_t(t);
}

}  // namespace

// ---- Text --------------------------------------------------------------------------------

bool EqualStr(std::string_view a, std::string_view b) {
  // Leading and trailing blanks and ASCII case are ignored, so " Abc" equals "aBC ".
  a = TrimBlanks(a);
  b = TrimBlanks(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

bool EqualChar(char a, char b, bool ignoreCase) {
  return ignoreCase ? FoldAscii(a) == FoldAscii(b) : a == b;
}

// Blank input returns before the clear, so the list keeps its earlier contents; otherwise the list
// is replaced. "a,,b" with sep "," gives a and b, or a, "" and b with keepEmpty. A trailing
// separator adds no empty last piece, because the loop stops once rest is empty.
void DivStrToList(const std::string& s, const std::string& sep, std::vector<std::string>& list, bool keepEmpty) {
  if (TrimBlanks(s).empty()) return;
  list.clear();
  if (sep.empty()) {
    list.push_back(s);
    return;
  }
  std::string_view rest(s);
  while (!rest.empty()) {
    size_t p = rest.find(sep);
    std::string_view piece = p == std::string_view::npos ? rest : rest.substr(0, p);
    if (!piece.empty() || keepEmpty) list.emplace_back(piece);
    if (p == std::string_view::npos) break;
    rest.remove_prefix(p + sep.size());
  }
}

// Empty and null variants both give "" instead of whatever AsString would produce for them.
std::string MyVarToStr(const Variant& v) { return v.IsEmptyOrNull() ? std::string() : v.AsString(); }

// The text is parsed as 64-bit first, so out-of-range text fails instead of wrapping; i is left
// untouched on failure.
bool StrIsInt(std::string_view s, int32_t& i) {
  int64_t v;
  if (!TryStrToInt64(s, v) || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    return false;
  i = int32_t(v);
  return true;
}

bool StrIsInt(std::string_view s) {
  int32_t i;
  return StrIsInt(s, i);
}

bool StrIsFloat(std::string_view s, double& d) {
  // A text that starts with E or e is refused before TryStrToFloat sees it.
  if (!s.empty() && (s[0] == 'E' || s[0] == 'e')) return false;
  return TryStrToFloat(s, d);
}

bool StrIsFloat(std::string_view s) {
  double d;
  return StrIsFloat(s, d);
}

bool StrIsSingle(std::string_view s, float& f) {
  double d;
  // Values larger in magnitude than the largest float are refused instead of becoming infinity.
  if (!StrIsFloat(s, d) || std::fabs(d) > double(std::numeric_limits<float>::max())) return false;
  f = float(d);
  return true;
}

bool StrIsSingle(std::string_view s) {
  float f;
  return StrIsSingle(s, f);
}

// Any text that isn't a 32-bit integer, including "" and "1.5", gives 0.
int32_t GetIntFromStr(std::string_view s) {
  int32_t i = 0;
  return StrIsInt(s, i) ? i : 0;
}

// Null gives 0; other values go through AsFloat with 0 as the fallback.
double VarToFloat(const Variant& v) { return v.IsNull() ? 0.0 : v.AsFloat(0.0); }
int32_t VarToInt(const Variant& v) { return v.IsNull() ? 0 : v.AsInteger(0); }
// Only a variant of Boolean type can be true, so the number 1 and the text "true" both give false.
bool VarToBool(const Variant& v) { return v.Type() == VarType::Boolean && v.AsBoolean(); }

// offset is the 1-based start of the search, and the result is a 1-based position. PosEx("b",
// "abcb", 3) searches from index 2 and returns 4. An empty sub or an offset past the end gives 0.
size_t PosEx(std::string_view sub, std::string_view s, size_t offset) {
  if (sub.empty() || offset < 1 || offset > s.size()) return 0;
  size_t p = s.find(sub, offset - 1);
  return p == std::string_view::npos ? 0 : p + 1;
}

size_t Pos_ChkCase(std::string_view sub, std::string_view s) { return PosEx(sub, s, 1); }

// A plain scan with ASCII folding that returns the 1-based index of the first match, so
// Pos_IgnCase("C", "abc") is 3.
size_t Pos_IgnCase(std::string_view sub, std::string_view s) {
  if (sub.empty() || sub.size() > s.size()) return 0;
  for (size_t i = 0; i + sub.size() <= s.size(); ++i) {
    size_t k = 0;
    while (k < sub.size() && FoldAscii(s[i + k]) == FoldAscii(sub[k])) ++k;
    if (k == sub.size()) return i + 1;
  }
  return 0;
}

// Returns the 1-based start of the last occurrence: LastPos("ab", "abab") is 3.
size_t LastPos(std::string_view sub, std::string_view s) {
  if (sub.empty()) return 0;
  size_t p = s.rfind(sub);
  return p == std::string_view::npos ? 0 : p + 1;
}

size_t CharLastPos(char c, std::string_view s) {
  size_t p = s.rfind(c);
  return p == std::string_view::npos ? 0 : p + 1;
}

std::string SuperTrim(std::string_view s) {
  static constexpr std::string_view kIdeoSpace = "\xE3\x80\x80";
  // Each pass strips ASCII blanks and then one kIdeoSpace from the front, or from the back when
  // the front has none. The loop repeats until a pass removes nothing, so mixed runs of both kinds
  // at either end all go.
  for (;;) {
    std::string_view t = TrimBlanks(s);
    if (t.substr(0, 3) == kIdeoSpace) t.remove_prefix(3);
    else if (t.size() >= 3 && t.substr(t.size() - 3) == kIdeoSpace) t.remove_suffix(3);
    if (t.size() == s.size()) return std::string(t);
    s = t;
  }
}

// chars is a set of bytes, not a sequence: TrimEx("xyabcyx", "xy") gives "abc".
std::string TrimEx(std::string_view s, std::string_view chars) { return RTrim(LTrim(s, chars), chars); }

std::string LTrim(std::string_view s, std::string_view chars) {
  size_t i = s.find_first_not_of(chars);
  return i == std::string_view::npos ? std::string() : std::string(s.substr(i));
}

std::string RTrim(std::string_view s, std::string_view chars) {
  size_t i = s.find_last_not_of(chars);
  return i == std::string_view::npos ? std::string() : std::string(s.substr(0, i + 1));
}

// index is 1-based and 0 is read as 1. count may run past the end, because substr stops there. The
// piece is then trimmed.
std::string CopyTrim(std::string_view s, size_t index, size_t count) {
  if (index < 1) index = 1;
  if (index > s.size()) return std::string();
  return Trim(s.substr(index - 1, count));
}

// Removes every non-overlapping occurrence from left to right, so "aaa" minus "aa" leaves "a".
std::string DeleteStr(std::string_view s, std::string_view sub) {
  if (sub.empty()) return std::string(s);
  std::string out;
  size_t i = 0;
  for (size_t p; (p = s.find(sub, i)) != std::string_view::npos; i = p + sub.size()) out.append(s.substr(i, p - i));
  out.append(s.substr(i));
  return out;
}

// Reverses by UTF-8 character, not by byte: "a中" becomes "中a", with the three bytes of 中 still in
// order.
std::string StrReverse(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t end = s.size();
  while (end > 0) {
    size_t start = end - 1;
    // Step back over UTF-8 continuation bytes, at most three.
    while (start > 0 && end - start < 4 && ((unsigned char)s[start] & 0xC0) == 0x80) --start;
    out.append(s.substr(start, end - start));
    end = start;
  }
  return out;
}

// Only plain decimals are changed; integers and exponent forms come back as they are. "1.50" gives
// "1.5", and "2.00" gives "2" because the dot goes with its last zero.
std::string StrRTrimZero(std::string_view s) {
  if (s.find('.') == std::string_view::npos || s.find_first_of("eE") != std::string_view::npos)
    return std::string(s);
  size_t e = s.find_last_not_of('0');
  if (s[e] == '.') --e;
  return std::string(s.substr(0, e + 1));
}

// CR LF, a lone CR and a lone LF each become one blank, so "a\r\nb" gives "a b" with a single
// blank.
std::string EnterReplaceBlank(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out.push_back(' ');
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out.push_back(' ');
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// {3, 7, 12} gives "3,7,12", and an empty list gives "".
std::string GetIDStr(const std::vector<int32_t>& ids) {
  std::string out;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) out.push_back(',');
    out += std::to_string(ids[i]);
  }
  return out;
}

bool StrInArray(std::string_view s, std::initializer_list<std::string_view> values, bool ignoreCase) {
  for (auto v : values)
    if (ignoreCase ? SameText(s, v) : s == v) return true;
  return false;
}

bool StrInArray(std::string_view s, const std::vector<std::string>& values, bool ignoreCase) {
  for (const auto& v : values)
    if (ignoreCase ? SameText(s, v) : s == v) return true;
  return false;
}

bool IntInArray(int64_t v, std::initializer_list<int64_t> values) {
  return std::find(values.begin(), values.end(), v) != values.end();
}

bool IntInArray(int64_t v, const std::vector<int32_t>& values) {
  return std::find(values.begin(), values.end(), v) != values.end();
}

// Uses FloatEqual, so eps is a strict bound.
bool FloatInArray(double v, std::initializer_list<double> values, double eps) {
  for (double x : values)
    if (FloatEqual(v, x, eps)) return true;
  return false;
}

bool ObjInArray(const void* p, std::initializer_list<const void*> values) {
  return std::find(values.begin(), values.end(), p) != values.end();
}

bool CheckValueIn(const Variant& v, std::initializer_list<Variant> values) {
  for (const auto& x : values)
    if (v == x) return true;
  return false;
}

// ---- Numbers -----------------------------------------------------------------------------

bool FloatEqual(double a, double b, double eps) { return std::fabs(a - b) < eps; }

// Rounds half away from zero to n decimals, with n clamped to 0..9. The 1e-7 nudge absorbs binary
// error: 2.345 * 100 is stored just below 234.5, yet the result is 2.35. Values within 1e-7 of
// zero give exactly 0.
double GetRound(double v, int n) {
  if (!std::isfinite(v)) return v;
  if (FloatEqual(std::fabs(v), 0, 1e-7)) return 0;
  n = std::clamp(n, 0, 9);
  static constexpr double kPow10[10] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  double scaled = std::fabs(v) * kPow10[n];
  // Beyond 2^52 a double has no fraction left to round.
  if (scaled >= 4503599627370496.0) return v;
  // The magnitude is rounded and the sign put back afterwards, so -2.345 gives -2.35.
  double r = std::trunc(scaled + 0.5 + 1e-7) / kPow10[n];
  return v < 0 ? -r : r;
}

// Counts the decimals FloatToStr shows and corrects them by its exponent: "12.25" gives 2, and
// "1.5E-5" gives 1 - (-5) = 6. The count is clamped to 0..maxDigits, so a large positive exponent
// gives 0.
int GetNumberPrecision(double v, int maxDigits) {
  if (!std::isfinite(v)) return 0;
  std::string s = FloatToStr(v);
  int exp = 0;
  size_t e = s.find('E');
  if (e != std::string::npos) {
    exp = std::atoi(s.c_str() + e + 1);
    s.resize(e);
  }
  size_t dot = s.find('.');
  int decimals = dot == std::string::npos ? 0 : int(s.size() - dot - 1);
  return std::clamp(decimals - exp, 0, std::max(maxDigits, 0));
}

// A ceiling with a 0.0001 tolerance: 2.3 gives 3 and 2.00005 gives 2. -2.3 gives -2, because
// truncation already rounds negatives up. A saturated maximum is not raised further.
int32_t GetMaxGauss(double v) {
  if (std::isnan(v)) return 0;
  int32_t t = TruncInt32(v);
  if (v <= 0 || std::fabs(v - t) < 0.0001 || t == std::numeric_limits<int32_t>::max()) return t;
  return t + 1;
}

// A floor with the same tolerance: -2.3 gives -3, 2.7 gives 2 and -2.00005 gives -2.
int32_t GetMinGauss(double v) {
  if (std::isnan(v)) return 0;
  int32_t t = TruncInt32(v);
  if (std::fabs(v - t) < 0.0001 || v > 0 || t == std::numeric_limits<int32_t>::min()) return t;
  return t - 1;
}

namespace {

// One script of digit and position characters. Positions are indexed by place within a four-digit
// group.
struct TNumeralSet {
  const char* digits[10];
  const char* positions[4];  // "", 十, 百, 千
};

const TNumeralSet kMoneyNumerals = {{"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"},
                                    {"", "拾", "佰", "仟"}};
const TNumeralSet kPlainNumerals = {{"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"},
                                    {"", "十", "百", "千"}};
const char* const kGroupWords[4] = {"", "万", "亿", "兆"};

// n (> 0) in groups of four digits. A run of zeros between non-zero digits reads as one "零",
// also across groups (10010000 -> 壹仟零壹万); a group of zeros gets no group word. Above the
// 兆 group the higher part is read on its own and followed by 兆.
std::string Numerals(uint64_t n, const TNumeralSet& set) {
  // From 10^16 up, the digits would overflow the 16-slot array below, so the part above 10^12 is
  // read recursively. A remainder below 10^11 has leading zeros, which is why a single 零 goes
  // before it.
  static constexpr uint64_t kZhao = 1000000000000ull;  // 10^12
  std::string out;
  if (n >= kZhao * 10000) {
    out = Numerals(n / kZhao, set) + "兆";
    n %= kZhao;
    if (n == 0) return out;
    if (n < kZhao / 10) out += set.digits[0];  // zeros right after the 兆 part
    return out + Numerals(n, set);
  }
  int digits[16];
  int count = 0;
  // Digits are stored least significant first, so digits[p] is the digit at place 10^p.
  for (uint64_t m = n; m > 0; m /= 10) digits[count++] = int(m % 10);
  bool zeroPending = false;
  for (int p = count - 1; p >= 0; --p) {
    int d = digits[p];
    if (d == 0) {
      zeroPending = true;
    } else {
      // A pending zero is written only before a later non-zero digit and never at the start, so
      // trailing zeros vanish: 1005 reads 壹仟零伍 and 1000 reads 壹仟.
      if (zeroPending && !out.empty()) out += set.digits[0];
      zeroPending = false;
      out += set.digits[d];
      out += set.positions[p % 4];
    }
    // At the lowest place of each higher group, the group word is added only if one of its four
    // digits is non-zero, so 100000000 reads 壹亿 with no 万.
    if (p % 4 == 0 && p > 0) {
      bool groupHasDigit = false;
      for (int k = p; k < p + 4 && k < count; ++k) groupHasDigit |= digits[k] != 0;
      if (groupHasDigit) out += kGroupWords[p / 4];
    }
  }
  return out;
}

}  // namespace

// Gives the upper-case money form, with 负 for negatives. For 1005.07 the fen count is 100507, so
// yuan is 1005, jiao is 0 and the fen digit is 7, giving 壹仟零伍元零柒分; 12 gives 壹拾贰元整. Amounts that
// round to 0 fen, or are not finite or too large, give "".
std::string UpCaseMoney(double v) {
  if (!std::isfinite(v)) return std::string();
  double r = GetRound(std::fabs(v), 2);
  // Fen must stay exact: beyond 2^53 fen a double cannot tell them apart.
  if (r * 100 >= 9007199254740992.0) return std::string();
  uint64_t fen = uint64_t(std::llround(r * 100));
  if (fen == 0) return std::string();
  uint64_t yuan = fen / 100;
  int jiao = int(fen / 10 % 10), f = int(fen % 10);
  std::string out = v < 0 ? "负" : "";
  if (yuan > 0) out += Numerals(yuan, kMoneyNumerals) + "元";
  if (jiao == 0 && f == 0) return out + "整";
  if (jiao > 0) out += std::string(kMoneyNumerals.digits[jiao]) + "角";
  if (f > 0) {
    // With yuan present and no jiao, a 零 marks the gap before the fen.
    if (jiao == 0 && yuan > 0) out += kMoneyNumerals.digits[0];
    out += std::string(kMoneyNumerals.digits[f]) + "分";
  }
  return out;
}

// Uses plain numerals, with 负 for negatives; 0 gives 零.
std::string UpperCaseInteger(int64_t n) {
  if (n == 0) return kPlainNumerals.digits[0];
  // The negation is done in unsigned arithmetic, so the most negative int64 still has a magnitude.
  uint64_t m = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
  std::string out = Numerals(m, kPlainNumerals);
  // Ten to nineteen read "十…", not "一十…".
  if (m >= 10 && m <= 19) out.erase(0, std::string_view("一").size());
  return n < 0 ? "负" + out : out;
}

// Reads a quantity from free text: magnitude words multiply the result, and CalExpression
// evaluates the first number, which may be a product or quotient. For "3万m2", 万 sets the factor to
// 10^4 and is erased, num becomes "3", and the result is 30000. Text with no number, or with one
// that fails, counts as 1, so "百m3" gives 100.
double GetNumberValueFromString(const std::string& s) {
  std::string t = s;
  auto replaceAll = [&t](std::string_view from, std::string_view to) {
    for (size_t p = 0; (p = t.find(from, p)) != std::string::npos; p += to.size()) t.replace(p, from.size(), to);
  };
  replaceAll("米2", "m2");
  replaceAll("米3", "m3");
  replaceAll("·", "*");

  // Each word found is removed, so this loop runs at most once per word in the text.
  static const struct { const char* word; double factor; } kMagnitudes[] = {
      {"千万", 1e7}, {"百万", 1e6}, {"十万", 1e5}, {"万", 1e4}, {"千", 1e3}, {"百", 1e2}, {"十", 1e1}};
  double factor = 1;
  // The table lists 千万 before 万 and 十万 before 十, so a compound word is removed whole instead of
  // being split into its parts.
  for (bool found = true; found;) {
    found = false;
    for (const auto& m : kMagnitudes) {
      size_t p = t.find(m.word);
      if (p != std::string::npos) {
        t.erase(p, std::strlen(m.word));
        factor *= m.factor;
        found = true;
        break;
      }
    }
  }

  // The numeric head: digits, '.', '*' and '/'. Letters in front of the number are skipped;
  // "(" or "/" before any number ends the search; the "2"/"3" of m2/m3 belong to the unit.
  std::string num;
  bool started = false;
  for (size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    // A 2 or 3 right after m or M is the unit's exponent, so it never starts or continues the
    // number.
    bool unitDigit = (c == '2' || c == '3') && i > 0 && (t[i - 1] == 'm' || t[i - 1] == 'M');
    bool digit = c >= '0' && c <= '9' && !unitDigit;
    if (!started) {
      if (c == '(' || c == '/') break;
      if (digit || c == '.') {
        started = true;
        num.push_back(c);
      }
      continue;
    }
    if (digit || c == '.' || c == '*' || c == '/') num.push_back(c);
    else break;
  }
  while (!num.empty() && (num.back() == '*' || num.back() == '/')) num.pop_back();

  double value = 0;
  // A trailing operator was dropped above so that "2*" does not fail; an expression that still
  // fails gives 0, which then counts as 1.
  if (!num.empty() && !CalExpression(num, value, 6, false)) value = 0;
  if (value == 0) value = 1;
  return factor * value;
}

// ---- Resource kinds ----------------------------------------------------------------------

std::string GetGllxName(int32_t gllx) {
  // Several codes share one name, and every code not listed reads 其它.
  switch (gllx) {
    case 1: case 11: case 24: return "人工";
    case 2: case 12: return "材料";
    case 3: return "机械";
    case 4: return "物料";
    case 5: return "主材";
    case 6: return "设备";
    case 7: return "费用";
    default: return "其它";
  }
}

// ---- Library identifiers -----------------------------------------------------------------

int32_t GetDqId(int32_t id) { return id / 10000; }
// Identifiers pack region, specialty code and index as region * 10000 + code * 100 + index, so
// 1010213 is region 101, code 2, index 13. Negative ids have no specialty code and give -1.
int32_t GetSpecCode(int32_t id) { return id < 0 ? -1 : id / 100 % 100; }
int32_t GetDEKIndex(int32_t id) { return id % 100; }

// Codes outside SpecialtyTypeMin..SpecialtyTypeMax give "" instead of reading past the name table.
std::string GetSpecialty(int32_t id) {
  int32_t c = GetSpecCode(id);
  return c >= SpecialtyTypeMin && c <= SpecialtyTypeMax ? SpecialtyTypeName[c] : "";
}

bool IsGBQDK(int32_t id) { return GetSpecCode(id) == 0; }
bool IsDFQDK(int32_t id) { return GetSpecCode(id) == 10; }

bool IsGBQDK_08(int32_t id) {
  if (id == 1040001 || GetSpecCode(id) != 0) return false;
  return GetDEKIndex(id) >= 1 || id == 16020000 || id == 19030000;
}

bool IsGBQDK_2013(int32_t id) { return IsGBQDK(id) && GetDEKIndex(id) == 13; }
bool isDEDQ(int32_t id, int32_t region) { return GetDqId(id) == region; }
bool isDEDQGD(int32_t id) { return isDEDQ(id, 101); }
bool isDEDQHN(int32_t id) { return isDEDQ(id, 801); }

// The id is built in 64 bits so a large region cannot overflow; results outside 0..INT32_MAX give
// 0.
int32_t GetQdkId(int32_t region, int32_t specCode, int32_t index) {
  int64_t id = int64_t(region) * 10000 + int64_t(specCode) * 100 + index;
  return id < 0 || id > std::numeric_limits<int32_t>::max() ? 0 : int32_t(id);
}

int32_t DekIDToQDZY(int32_t dekId) {
  switch (GetSpecCode(dekId)) {
    case 1: return 1;  // 建筑 -> building
    case 3: return 2;  // 装饰 -> decoration
    case 2: return 3;  // 安装 -> installation
    case 4: return 4;  // 市政 -> municipal
    case 7: return 5;  // 园林 -> landscape
    default: return 0;
  }
}

// An id whose region part FindDQInfo already knows comes back as it is. Otherwise it is read as
// region * 1000 + code * 100 + index with a one-digit code. If FindDQInfo knows 101 but not 10,
// 101213 becomes GetQdkId(101, 2, 13) = 1010213.
int32_t Convert04To05Dek(int32_t id) {
  if (id <= 0 || FindDQInfo(GetDqId(id))) return id;
  int32_t region = id / 1000;
  if (!FindDQInfo(region)) return id;
  return GetQdkId(region, id / 100 % 10, id % 100);
}

// Packs the other way: 1010213 gives 101 * 1000 + 2 * 100 + 13 = 101213. Codes of 10 and above
// need two digits, so those ids stay unchanged.
int32_t Convert05To04Dek(int32_t id) {
  if (id <= 0 || GetSpecCode(id) >= 10) return id;
  return GetDqId(id) * 1000 + GetSpecCode(id) * 100 + GetDEKIndex(id);
}

// Each flag in SpecialtyTypeFlags is compared with SameText, and an unknown letter gives 0.
int32_t GetSpecCodeAsInt(std::string_view letter) {
  for (int c = SpecialtyTypeMin; c <= SpecialtyTypeMax; ++c)
    if (SameText(letter, SpecialtyTypeFlags[c])) return c;
  return 0;
}

std::string GetSpecCodeAsString(int32_t code) {
  return code >= SpecialtyTypeMin && code <= SpecialtyTypeMax ? SpecialtyTypeFlags[code] : "";
}

// ---- Objects and lists ------------------------------------------------------------------

bool ClassIsInheritedFromClass(TCustomObjectClass cls, std::string_view name) {
  // Walks the Parent chain starting at cls itself and matches names with EqualStr, so blanks and
  // ASCII case don't matter.
  for (TCustomObjectClass c = cls; c; c = c->Parent)
    if (EqualStr(c->Name, name)) return true;
  return false;
}

bool ObjectIs(const TCustomObject* obj, TCustomObjectClass cls) {
  if (!obj || !cls) return false;
  // InheritsFrom is tried first; the name walk then also accepts a different class object that has
  // the same name.
  return obj->InheritsFrom(cls) || ClassIsInheritedFromClass(obj->ClassType(), cls->Name);
}

bool ObjectIs(const TCustomObject* obj, std::string_view className) {
  return obj && ClassIsInheritedFromClass(obj->ClassType(), className);
}

// Appends src's objects to the end of dest in order, duplicates included, so the same pointers end
// up in both lists. Null lists, or dest == src, do nothing. When src owns its objects,
// CheckOwnsObjects(dest, false) is called before the insertion.
void UnionList(TCustomObjList* dest, const TCustomObjList* src) {
  if (!dest || !src || dest == src) return;
  if (src->OwnsObjects()) CheckOwnsObjects(dest, false);
  for (TCustomObject* o : src->List()) dest->Insert(dest->Count(), o);
}

// Returns false for null arguments or when IndexOf already finds p, which is a linear search on
// each call.
bool AddUniqueValue(TCustomObjList* list, TCustomObject* p) {
  if (!list || !p || list->IndexOf(p) >= 0) return false;
  list->Add(p);
  return true;
}

// The sort is stable, so items that compare() treats as equal keep their order; the list is then
// rebuilt with Clear and Add.
void SortTStrings(TStringList& list, const std::function<int(const std::string&, const std::string&)>& compare) {
  std::vector<std::string> items = list.Items();
  std::stable_sort(items.begin(), items.end(),
                   [&](const std::string& a, const std::string& b) { return compare(a, b) < 0; });
  list.Clear();
  for (auto& s : items) list.Add(std::move(s));
}

void QuickSortIntArray(int32_t* a, int32_t n) {
  if (a && n > 1) std::sort(a, a + n);
}

// ---- Files and paths ---------------------------------------------------------------------

namespace {

// The path is normalised lexically: "." and ".." are resolved without touching the disk, and
// symlinks are not followed.
std::string Normalised(const fs::path& p) {
  std::string s = p.lexically_normal().string();
  return s;
}

bool MatchesMask(const std::string& name, const std::string& mask) {
  // FNM_CASEFOLD makes "*.TXT" match "a.txt".
  return fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

double TimeToDateTime(time_t t, long nsec, bool local) {
  // Days from 1899-12-30 to 1970-01-01.
  constexpr double kUnixEpoch = 25569.0;
  double offset = 0;
  if (local) {
    std::tm tm{};
    localtime_r(&t, &tm);
    offset = double(tm.tm_gmtoff);
  }
  return kUnixEpoch + (double(t) + offset + double(nsec) / 1e9) / 86400.0;
}

// Returns 0 when stat fails; otherwise the modification time, to the nanosecond.
double FileTime(const std::string& path, bool local) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 0;
  return TimeToDateTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec, local);
}

}  // namespace

std::string AppPath() { return platform::ProgramFolder(); }

// A missing trailing '/' is added, and "" stays "".
std::string AddDirChar(const std::string& s) {
  if (s.empty() || s.back() == '/') return s;
  return s + '/';
}

// Only absolute paths are made relative to the program folder; relative ones come back as
// NativePath gives them. When no relative form exists, lexically_relative gives "" and the
// absolute path is kept. A trailing '/' on the input is kept on the result.
std::string RelativeExePath(const std::string& path) {
  std::string p = platform::NativePath(path);
  if (p.empty() || p.front() != '/') return p;
  fs::path rel = fs::path(Normalised(p)).lexically_relative(fs::path(Normalised(AppPath())));
  std::string r = rel.string();
  if (r.empty()) return p;
  if (p.back() == '/' && r.back() != '/') r.push_back('/');
  return r;
}

// A relative path is appended to AppPath() and then normalised; "" stays "".
std::string AbsoluteExePath(const std::string& path) {
  if (path.empty()) return std::string();
  std::string p = platform::NativePath(path);
  if (p.front() != '/') p = AppPath() + p;
  return Normalised(p);
}

// base is taken to be a file, so a relative path resolves against its folder: base "/a/b/p.x" with
// path "../c" gives "/a/c". When base is not absolute, path comes back untouched, not even passed
// through NativePath.
std::string GetAbsolutePath(const std::string& base, const std::string& path) {
  std::string b = platform::NativePath(base), p = platform::NativePath(path);
  if (b.empty() || b.front() != '/') return path;
  if (p.empty() || p.front() != '/') return Normalised(fs::path(b).parent_path() / p);
  return Normalised(p);
}

// Only the last extension is removed, and a name whose only dot is its first character keeps it:
// "a.tar.gz" gives "a.tar" and ".cfg" stays ".cfg".
std::string ExtractFileNameNoExt(const std::string& s) {
  std::string name = fs::path(platform::NativePath(s)).filename().string();
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name;
  return name.substr(0, dot);
}

std::string GetWindowsTempPath() { return platform::TempFolder(); }
std::string CreateNewGUID() { return platform::NewGuidString(); }

// The folder is created before its name, with a trailing '/', is returned.
std::string PrepareTempPath(const std::string& subFolder) {
  std::string dir = AddDirChar(platform::TempFolder() + subFolder);
  platform::ForceDirectories(dir);
  return dir;
}

// Returns true when nothing is left at path, so a path that never existed counts as deleted;
// symlink_status makes a dangling link count as still present.
bool DeletePath(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  return !fs::exists(fs::symlink_status(path, ec));
}

// Returns false if from isn't a directory. Files already in to are overwritten, and only the error
// from the copy decides the result.
bool CopyDir(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (!fs::is_directory(from, ec)) return false;
  fs::create_directories(to, ec);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  return !ec;
}

// An error ends the walk without a report, and the recursive walk skips folders that deny access.
// Matches are sorted by full path and appended, because list is not cleared.
void FindDirFile(const std::string& dir, const std::string& mask, std::vector<std::string>& list, bool recursive) {
  std::error_code ec;
  std::vector<std::string> found;
  auto consider = [&](const fs::directory_entry& e) {
    std::error_code ec2;
    if (e.is_regular_file(ec2) && MatchesMask(e.path().filename().string(), mask)) found.push_back(e.path().string());
  };
  if (recursive) {
    for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec))
      consider(*it);
  } else {
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) consider(*it);
  }
  std::sort(found.begin(), found.end());
  list.insert(list.end(), found.begin(), found.end());
}

// Names are compared with SameText. Among several matches the smallest path is returned, so the
// result doesn't depend on directory order; with no match the result is "".
std::string DoSearchFile(const std::string& dir, const std::string& fileName) {
  std::error_code ec;
  std::vector<std::string> found;
  for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    if (it->is_regular_file(ec2) && SameText(it->path().filename().string(), fileName))
      found.push_back(it->path().string());
  }
  if (found.empty()) return std::string();
  return *std::min_element(found.begin(), found.end());
}

// Numbers the stem until a name is free: when "a.txt" exists it tries "a(1).txt", then "a(2).txt",
// and so on.
std::string NewFileName(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return path;
  fs::path p(path);
  std::string stem = p.stem().string(), ext = p.extension().string();
  fs::path dir = p.parent_path();
  for (int n = 1;; ++n) {
    fs::path candidate = dir / (stem + "(" + std::to_string(n) + ")" + ext);
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate.string();
  }
}

// A directory is refused with false. A file is removed with fs::remove, and the result is whether
// anything still remains at path.
bool DelFileToRecycler(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(path, ec))) return false;
  fs::remove(path, ec);
  return !fs::exists(fs::symlink_status(path, ec));
}

double GetFileTime(const std::string& path) { return FileTime(path, false); }
double GetLocalFileTime(const std::string& path) { return FileTime(path, true); }

// Returns -1 when stat fails or the path isn't a regular file, so a folder never reports a size.
int64_t FileSize(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return int64_t(st.st_size);
}

// Probes with a non-blocking exclusive flock and releases it at once. flock locks are advisory, so
// only other flock holders are detected. A file that can't be opened for reading and writing gives
// false.
bool HasFileExclusiveRight(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (ok) ::flock(fd, LOCK_UN);
  ::close(fd);
  return ok;
}

std::string GetMyDocumentsDirectory() { return platform::DocumentsFolder(); }

// ---- Logs --------------------------------------------------------------------------------

namespace {

// The background save may log from its own thread; one lock keeps two writers from losing
// each other's entries in the read-cut-write cycle.
std::mutex g_logMutex;

// CR LF, a lone CR and a lone LF each end a line. A final line break adds no empty line, and ""
// adds nothing. Splitting stops once out holds maxLines entries, counting lines it held before the
// call.
void SplitLines(std::string_view text, std::vector<std::string>& out, size_t maxLines) {
  size_t i = 0;
  while (i < text.size() && out.size() < maxLines) {
    size_t j = i;
    while (j < text.size() && text[j] != '\r' && text[j] != '\n') ++j;
    out.emplace_back(text.substr(i, j - i));
    if (j < text.size() && text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n') ++j;
    i = j + 1;
  }
}

// The first maxLines lines of a file; reads no further than it needs.
std::vector<std::string> ReadHeadLines(const std::string& path, size_t maxLines) {
  // Reading stops once more than maxLines line breaks have been seen, because later text would be
  // dropped anyway. A path that isn't a file gives no lines.
  std::vector<std::string> lines;
  if (platform::GetPathKind(path) != platform::PathKind::File) return lines;
  TFileStream f(path, FileMode::OpenRead);
  std::string text;
  char buf[65536];
  size_t breaks = 0;
  for (;;) {
    size_t n = f.Read(buf, sizeof buf);
    if (n == 0) break;
    for (size_t k = 0; k < n; ++k)
      if (buf[k] == '\n') ++breaks;
    text.append(buf, n);
    if (breaks > maxLines) break;
  }
  SplitLines(text, lines, maxLines);
  return lines;
}

// Puts the new entry at the top, followed by at most LogMaxLines old lines, so the file keeps the
// newest entries and its size stays bounded; the oldest lines fall off the bottom. The whole file
// is rewritten under g_logMutex.
void AddLogEntry(const std::string& path, std::initializer_list<std::string_view> entry) {
  std::lock_guard<std::mutex> g(g_logMutex);
  std::vector<std::string> old = ReadHeadLines(path, LogMaxLines);
  std::string out;
  for (std::string_view part : entry) {
    // A part may hold several lines (a location, a multi-line statement).
    std::vector<std::string> lines;
    // An empty part still gives one line, so the "" at the end of each entry leaves a blank line
    // between entries.
    if (part.empty()) lines.emplace_back();
    else SplitLines(part, lines, SIZE_MAX);
    for (const auto& l : lines) out.append(l).push_back('\n');
  }
  for (const auto& l : old) out.append(l).push_back('\n');
  WriteFileAtomic(path, out);
}

}  // namespace

std::string ErrorLogFileName() { return platform::ProgramFolder() + "ErrorLog.txt"; }
std::string SQLLogFileName() { return platform::ProgramFolder() + "SQLLog.txt"; }

std::string NowText() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// strftime returns 0 when the text doesn't fit in 64 bytes, and "" is returned then.
std::string TodayText(const char* Format) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  size_t n = std::strftime(buf, sizeof buf, Format, &tm);
  return std::string(buf, n);
}

std::string GetClassErr(const std::string& className, const std::string& procName) {
  return "Class: " + className + ";\r\nProc/Func: " + procName;
}

std::string GetUnitErr(const std::string& unitName, const std::string& procName) {
  return "Unit: " + unitName + ";\r\nProc/Func: " + procName;
}

void ErrorLog(const std::string& msg) {
  AddLogEntry(ErrorLogFileName(), {"[Error]", msg, "[Time]", NowText(), ""});
}

void ErrorLog(const std::exception& e) {
  AddLogEntry(ErrorLogFileName(),
              {"[ExceptionClassName]", ClassNameOf(typeid(e)), "[Message]", e.what(), "[Time]", NowText(), ""});
}

// The first vsnprintf only measures, and it consumes ap, so the copy ap2 does the writing; writing
// size()+1 bytes puts the terminator on the string's own end. A formatting error (n < 0) logs "".
void ErrorLogFmt(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string s(n > 0 ? size_t(n) : 0, '\0');
  if (n > 0) std::vsnprintf(s.data(), s.size() + 1, fmt, ap2);
  va_end(ap2);
  ErrorLog(s);
}

void SQLLog(const std::string& sql) { AddLogEntry(SQLLogFileName(), {"[SQL]", sql, "[Time]", NowText(), ""}); }

// ---- Messages ----------------------------------------------------------------------------

void Abort() { throw EAbort(); }

// flags hold the button set in the low four bits, the icon in the next four and the default button
// in the four after. MB_OK only notifies. Every other button set goes through one two-way Confirm,
// whose first answer maps to OK or Yes.
int MsgBox(const std::string& text, const std::string& caption, unsigned flags) {
  std::string shown = caption.empty() ? text : caption + ": " + text;
  unsigned buttons = flags & 0xF;
  if (buttons == MB_OK) {
    INotifier::Kind kind = INotifier::Kind::Info;
    if ((flags & 0xF0) == MB_ICONERROR) kind = INotifier::Kind::Error;
    else if ((flags & 0xF0) == MB_ICONWARNING) kind = INotifier::Kind::Warning;
    Notifier().Notify(kind, shown);
    return IDOK;
  }
  bool defaultFirst = (flags & 0xF00) == MB_DEFBUTTON1;
  bool first = Notifier().Confirm(shown, defaultFirst);
  switch (buttons) {
    case MB_OKCANCEL: return first ? IDOK : IDCANCEL;
    case MB_YESNO: return first ? IDYES : IDNO;
    // The second answer of a three-way box means No when button 2 is the default and Cancel
    // otherwise, so Confirm3 gives either IDYES or IDCANCEL.
    case MB_YESNOCANCEL:
      if (first) return IDYES;
      return (flags & 0xF00) == MB_DEFBUTTON2 ? IDNO : IDCANCEL;
    default: return first ? IDOK : IDCANCEL;
  }
}

void ErrorBox(const std::string& text) { ShowError(text); }
void Warning(const std::string& text) { ShowWarning(text); }
bool Confirm1(const std::string& text) { return MsgBox(text, "", MB_YESNO | MB_ICONQUESTION) == IDYES; }
bool Confirm2(const std::string& text) {
  return MsgBox(text, "", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}
int Confirm3(const std::string& text) {
  return MsgBox(text, "", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
}

void ErrorAbort(const std::string& text) {
  ShowError(text);
  Abort();
}

// ---- Progress ----------------------------------------------------------------------------

int ProgressPercent(int64_t pos, int64_t max) {
  // A position at or below 0, a position at or beyond max, and a max below 1 all give 100.
  if (pos < 1 || max < 1 || pos >= max) return 100;
  // Exact: pos * 100 / max to nearest, ties to even.
  __int128 num = __int128(pos) * 100;
  // 1 of 8 is 12.5 and rounds to 12, 3 of 8 is 37.5 and rounds to 38, and 2 of 3 gives 67. The
  // product is formed in 128 bits so large positions cannot overflow.
  int64_t q = int64_t(num / max);
  __int128 twiceRest = (num % max) * 2;
  if (twiceRest > max || (twiceRest == max && (q & 1))) ++q;
  return int(q);
}

// Calls the event only when the whole percent changes, so a long loop fires it only when the shown
// value moves.
void TProgressReporter::Report(int64_t pos, int64_t max) {
  int pct = ProgressPercent(pos, max);
  if (pct == last_) return;
  last_ = pct;
  if (event_) event_(pct);
}

namespace {
// The handler, caption and percent of the last report are shared by all threads and guarded by
// g_progressMutex.
std::mutex g_progressMutex;
TProgressInforEvent g_progressHandler;
std::string g_progressCaption;
int g_progressPercent = -1;
}  // namespace

// Installs handler and returns the one it replaces. It also forgets the last report, so the first
// report after the switch always reaches the new handler. An empty handler turns reporting off.
TProgressInforEvent SetProgressInforHandler(TProgressInforEvent handler) {
  std::lock_guard<std::mutex> g(g_progressMutex);
  std::swap(handler, g_progressHandler);
  g_progressCaption.clear();
  g_progressPercent = -1;
  return handler;
}

// CutToGbkBytes cuts the caption to 254 bytes, and the call is dropped when both caption and
// percent match the last report. The handler is copied and called outside the lock, so it may
// report again or swap handlers without deadlocking.
void ProgressInfor(const std::string& caption, int64_t pos, int64_t max) {
  TProgressInforEvent handler;
  std::string cut = CutToGbkBytes(caption, 254);
  int pct = ProgressPercent(pos, max);
  {
    std::lock_guard<std::mutex> g(g_progressMutex);
    if (!g_progressHandler || (pct == g_progressPercent && cut == g_progressCaption)) return;
    g_progressPercent = pct;
    g_progressCaption = cut;
    handler = g_progressHandler;
  }
  handler(cut, pct);
}

void ProgressInfor(int64_t pos, int64_t max) { ProgressInfor(std::string(), pos, max); }

// ---- Expressions -------------------------------------------------------------------------

bool TextLess::operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }

namespace {

// Removes comments; false when a comment is left open.
bool StripComments(std::string_view expr, std::string& out) {
  // [ ] and { } comments don't nest, and a bracket of the other kind inside one is comment text,
  // so "2[a{b]+1" strips to "2+1". A text that ends inside a comment gives false.
  out.clear();
  out.reserve(expr.size());
  char close = 0;
  for (char c : expr) {
    if (close) {
      if (c == close) close = 0;
    } else if (c == '[') {
      close = ']';
    } else if (c == '{') {
      close = '}';
    } else {
      out.push_back(c);
    }
  }
  return close == 0;
}

}  // namespace

// An unclosed comment is not reported here; everything from its opening bracket on is dropped.
std::string TrimCommentFromExpression(std::string_view expr) {
  std::string out;
  StripComments(expr, out);
  return out;
}

namespace {

// Circular is kept apart from Invalid so CalExpression can show a separate message for it.
enum class ExprFault { None, Invalid, Circular };

// Recursive descent over + - * / with brackets and signs. Depth is bounded so that a text of
// thousands of brackets or a long chain of variables cannot exhaust the stack, and every
// variable is evaluated once per evaluation, so shared sub-definitions cannot blow up.
class TExprEvaluator {
public:
  // lookup_ is held by reference, so the lookup must outlive the evaluator; each CalExpression
  // call builds a new evaluator.
  explicit TExprEvaluator(const TExprVarLookup& lookup) : lookup_(lookup) {}

  // A non-finite result, such as an overflow to infinity, counts as invalid.
  ExprFault Evaluate(std::string_view text, double& value) {
    fault_ = ExprFault::None;
    value = EvalText(text);
    if (fault_ == ExprFault::None && !std::isfinite(value)) fault_ = ExprFault::Invalid;
    return fault_;
  }

private:
  // The depth is counted in Factor, which every bracket, sign and variable definition passes
  // through.
  static constexpr int kMaxDepth = 200;

  struct Source {
    std::string_view s;
    size_t i = 0;
  };

  // Only the first fault is kept; later calls return 0 while the callers unwind.
  double Fail(ExprFault f) {
    if (fault_ == ExprFault::None) fault_ = f;
    return 0;
  }

  // Runs for the whole text and again for each variable's definition, so definitions may contain
  // comments too.
  double EvalText(std::string_view text) {
    std::string clean;
    if (!StripComments(text, clean)) return Fail(ExprFault::Invalid);
    Source src{clean};
    SkipBlanks(src);
    if (src.i == src.s.size()) return 0;  // an empty expression is 0
    double v = Expr(src);
    SkipBlanks(src);
    // Text left over after a complete expression, as in "2 3" or "2)", is invalid.
    if (fault_ == ExprFault::None && src.i != src.s.size()) return Fail(ExprFault::Invalid);
    return v;
  }

  static void SkipBlanks(Source& src) {
    while (src.i < src.s.size() && (unsigned char)src.s[src.i] <= ' ') ++src.i;
  }

  // Left-associative: "8-3-2" is (8-3)-2 = 3. Terms bind more tightly than + and -.
  double Expr(Source& src) {
    double v = Term(src);
    for (;;) {
      if (fault_ != ExprFault::None) return 0;
      SkipBlanks(src);
      if (src.i >= src.s.size()) return v;
      char op = src.s[src.i];
      if (op != '+' && op != '-') return v;
      ++src.i;
      double r = Term(src);
      v = op == '+' ? v + r : v - r;
    }
  }

  double Term(Source& src) {
    double v = Factor(src);
    for (;;) {
      if (fault_ != ExprFault::None) return 0;
      SkipBlanks(src);
      if (src.i >= src.s.size()) return v;
      char op = src.s[src.i];
      if (op != '*' && op != '/') return v;
      ++src.i;
      double r = Factor(src);
      if (fault_ != ExprFault::None) return 0;
      if (op == '*') {
        v *= r;
      } else {
        // A divisor of exactly zero makes the whole evaluation invalid, never infinite.
        if (r == 0) return Fail(ExprFault::Invalid);
        v /= r;
      }
    }
  }

  double Factor(Source& src) {
    if (++depth_ > kMaxDepth) return Fail(ExprFault::Invalid);
    double v = FactorBody(src);
    --depth_;
    return v;
  }

  // Bytes from 0x80 up start names, so UTF-8 names such as Chinese ones are read whole.
  static bool IdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (unsigned char)c >= 0x80;
  }

  double FactorBody(Source& src) {
    SkipBlanks(src);
    if (src.i >= src.s.size()) return Fail(ExprFault::Invalid);
    char c = src.s[src.i];
    // A sign recurses into Factor, so "--2" is 2 and "-2*3" is (-2)*3; each sign counts toward the
    // depth limit.
    if (c == '+' || c == '-') {
      ++src.i;
      double v = Factor(src);
      return c == '-' ? -v : v;
    }
    if (c == '(') {
      ++src.i;
      double v = Expr(src);
      if (fault_ != ExprFault::None) return 0;
      SkipBlanks(src);
      if (src.i >= src.s.size() || src.s[src.i] != ')') return Fail(ExprFault::Invalid);
      ++src.i;
      return v;
    }
    if ((c >= '0' && c <= '9') || c == '.') return Number(src);
    if (IdentStart(c)) {
      size_t start = src.i;
      while (src.i < src.s.size() && (IdentStart(src.s[src.i]) || (src.s[src.i] >= '0' && src.s[src.i] <= '9')))
        ++src.i;
      return Variable(std::string(src.s.substr(start, src.i - start)));
    }
    return Fail(ExprFault::Invalid);
  }

  // Accepts "5", ".5" and "5.", while a lone "." has no digits and fails. An exponent is taken
  // only when digits follow it, so "2E3" is 2000.
  double Number(Source& src) {
    size_t start = src.i;
    const std::string_view& s = src.s;
    auto digits = [&] {
      size_t n = 0;
      while (src.i < s.size() && s[src.i] >= '0' && s[src.i] <= '9') ++src.i, ++n;
      return n;
    };
    size_t n = digits();
    if (src.i < s.size() && s[src.i] == '.') {
      ++src.i;
      n += digits();
    }
    if (n == 0) return Fail(ExprFault::Invalid);
    if (src.i < s.size() && (s[src.i] == 'e' || s[src.i] == 'E')) {
      size_t save = src.i++;
      if (src.i < s.size() && (s[src.i] == '+' || s[src.i] == '-')) ++src.i;
      if (digits() == 0) src.i = save;  // "2E" is a number followed by a name: refused below
    }
    double v = 0;
    if (!TryStrToFloat(s.substr(start, src.i - start), v)) return Fail(ExprFault::Invalid);
    return v;
  }

  // Names are cached and checked by their lower-cased form, but the lookup gets the name as
  // written. A name met again while its own definition is still being evaluated is circular: with
  // a = b and b = a+1, evaluation fails at the second a.
  double Variable(const std::string& name) {
    std::string key = LowerCase(name);
    if (auto it = done_.find(key); it != done_.end()) return it->second;
    if (active_.count(key)) return Fail(ExprFault::Circular);
    std::string definition;
    if (!lookup_ || !lookup_(name, definition)) return Fail(ExprFault::Invalid);
    active_.insert(key);
    double v = EvalText(definition);
    active_.erase(key);
    // A failed definition is not cached; its fault already ends the evaluation.
    if (fault_ == ExprFault::None) done_[key] = v;
    return v;
  }

  const TExprVarLookup& lookup_;
  ExprFault fault_ = ExprFault::None;
  int depth_ = 0;
  std::set<std::string> active_;
  std::map<std::string, double> done_;
};

}  // namespace

// On any fault, value is 0 and the result is false, with a message only when showError is set. A
// success is rounded by GetRound to digits decimals, so "1/3" with digits 2 gives 0.33.
bool CalExpression(const std::string& expr, double& value, int digits, bool showError, const TExprVarLookup& vars) {
  double v = 0;
  TExprEvaluator ev(vars);
  ExprFault f = ev.Evaluate(expr, v);
  if (f != ExprFault::None) {
    value = 0;
    if (showError) ShowError(f == ExprFault::Circular ? SExprCircularRef : SExprInvalid);
    return false;
  }
  value = GetRound(v, digits);
  return true;
}

// Turns a map from names to definitions into a lookup. Names are found with the map's own find, so
// its comparator decides whether case matters.
bool CalExpression(const std::string& expr, double& value, int digits, bool showError, const TExprVariables& vars) {
  TExprVarLookup lookup = [&vars](const std::string& name, std::string& definition) {
    auto it = vars.find(name);
    if (it == vars.end()) return false;
    definition = it->second;
    return true;
  };
  return CalExpression(expr, value, digits, showError, lookup);
}

namespace {

// The names an expression refers to (numbers, operators and comments skipped).
std::vector<std::string> ReferencedNames(std::string_view expr) {
  // Follows the evaluator's token rules so the names match what evaluation would look up: "2E3"
  // yields no name, while "2E" yields "E". Duplicates are kept.
  std::string s = TrimCommentFromExpression(expr);
  std::vector<std::string> names;
  auto identStart = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (unsigned char)c >= 0x80;
  };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (isDigit(c) || c == '.') {
      // A number, with an exponent that must not be taken for a name.
      while (i < s.size() && (isDigit(s[i]) || s[i] == '.')) ++i;
      if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && isDigit(s[j])) {
          i = j;
          while (i < s.size() && isDigit(s[i])) ++i;
        }
      }
    } else if (identStart(c)) {
      size_t start = i;
      while (i < s.size() && (identStart(s[i]) || isDigit(s[i]))) ++i;
      names.emplace_back(s.substr(start, i - start));
    } else {
      ++i;
    }
  }
  return names;
}

}  // namespace

// A depth-first walk over every variable. Colour 1 marks names on the current path, so reaching
// one of them again closes a loop, and that variable goes to loopName. With a = b+1 and b = a*2, a
// is still on the path when b refers to it, so loopName is "a". A self-reference such as a = a+1
// is found the same way, and names not in vars are ignored.
bool CheckExpressLoopRefed(const TExprVariables& vars, std::string* loopName) {
  // Depth-first search with colours, on an explicit stack so that long chains are safe.
  std::map<std::string, int, TextLess> colour;  // 0 new, 1 on the path, 2 done
  // Each variable still at colour 0 after the earlier walks starts a new walk, so every definition
  // is checked once.
  for (const auto& [root, unused] : vars) {
    if (colour[root] != 0) continue;
    struct Frame {
      std::string name;
      std::vector<std::string> refs;
      size_t next = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({root, ReferencedNames(vars.at(root))});
    colour[root] = 1;
    while (!stack.empty()) {
      // top is used only before the push_back in this pass, because a push may move the stack's
      // storage.
      Frame& top = stack.back();
      if (top.next == top.refs.size()) {
        colour[top.name] = 2;
        stack.pop_back();
        continue;
      }
      std::string ref = top.refs[top.next++];
      auto it = vars.find(ref);
      if (it == vars.end()) continue;  // not a variable of this set
      // The colour is keyed by the map's own spelling of the name, not by the reference as
      // written.
      int& c = colour[it->first];
      if (c == 1) {
        if (loopName) *loopName = it->first;
        return true;
      }
      if (c == 0) {
        c = 1;
        stack.push_back({it->first, ReferencedNames(it->second)});
      }
    }
  }
  return false;
}

}  // namespace sharert
