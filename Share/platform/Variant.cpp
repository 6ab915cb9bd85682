/*
 * Gives Variant its conversions and comparisons. TryInt64 and TryFloat decide, for each stored
 * type, whether and how it reads as a number. AsInteger, AsInt64, AsFloat and AsBoolean wrap them
 * with a default or a truth rule, and AsString renders each type as text. Text is read as a number
 * only as a whole, through ParseWhole, and doubles are printed by FloatToStr. operator== and
 * Compare build on these to match and order mixed numbers and text.
 */
#include "Share/platform/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Share/platform/TextCodec.h"

namespace sharert {

namespace {
// Same trimming as Trim, but it returns a view and allocates nothing.
std::string_view TrimView(std::string_view s) {
  while (!s.empty() && (unsigned char)s.front() <= ' ') s.remove_prefix(1);
  while (!s.empty() && (unsigned char)s.back() <= ' ') s.remove_suffix(1);
  return s;
}
}  // namespace

namespace {
// The whole text, blanks around it and one leading '+' allowed, as a number of type T.
template <class T> bool ParseWhole(std::string_view s, T& v) {
  s = TrimView(s);
  // std::from_chars takes no leading '+', so one is removed here. "  +42 " reads as 42, while
  // "12abc" and "0x10" fail because parsing must reach the end.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

Variant IntVariant(int64_t v) {
  // Values that fit in 32 bits stay Integer; 3000000000 becomes Int64.
  if (v >= INT32_MIN && v <= INT32_MAX) return Variant(int(v));
  return Variant((long long)v);
}

bool TryStrToInt64(std::string_view s, int64_t& out) {
  int64_t v = 0;
  if (!ParseWhole(s, v)) return false;
  out = v;
  return true;
}

bool TryStrToFloat(std::string_view s, double& out) {
  double v = 0;
  // from_chars accepts infinity and NaN spellings; they are refused here so that only finite
  // values come from text.
  if (!ParseWhole(s, v) || !std::isfinite(v)) return false;
  out = v;
  return true;
}

std::string FloatToStr(double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  char buf[64];
  // %.15G keeps fifteen significant digits and drops trailing zeros; the exponent is then tidied.
  // 1e20 prints as 1E+20 and becomes 1E20, and 1.5e-7 prints as 1.5E-07 and becomes 1.5E-7.
  std::snprintf(buf, sizeof buf, "%.15G", v);
  std::string s(buf);
  auto e = s.find('E');
  if (e == std::string::npos) return s;
  std::string mant = s.substr(0, e), exp = s.substr(e + 1);
  bool neg = !exp.empty() && exp[0] == '-';
  size_t i = (exp.size() && (exp[0] == '-' || exp[0] == '+')) ? 1 : 0;
  while (i + 1 < exp.size() && exp[i] == '0') ++i;
  return mant + "E" + (neg ? "-" : "") + exp.substr(i);
}

bool Variant::IsNumeric() const {
  switch (Type()) {
    case VarType::Boolean: case VarType::Integer: case VarType::Int64: case VarType::Double: return true;
    default: return false;
  }
}

bool Variant::TryInt64(int64_t& out) const {
  switch (Type()) {
    case VarType::Empty: out = 0; return true;
    case VarType::Null: return false;
    // True reads as -1.
    case VarType::Boolean: out = std::get<bool>(v_) ? -1 : 0; return true;
    case VarType::Integer: out = std::get<int32_t>(v_); return true;
    case VarType::Int64: out = std::get<int64_t>(v_); return true;
    case VarType::Double: {
      double d = std::get<double>(v_);
      // 9.2e18 stays below the int64 limit, so the conversion cannot overflow. 2.5 reads as 2 and
      // 3.5 as 4.
      if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return false;
      out = int64_t(std::nearbyint(d));  // banker's rounding, as the platform's variant does
      return true;
    }
    case VarType::String: case VarType::WString: {
      std::string s = AsString();
      // Trying the integer form first keeps large values exact: "9007199254740993" would lose its
      // last digit through a double. "2.5" falls through to the float path and gives 2.
      if (TryStrToInt64(s, out)) return true;
      double d;
      if (TryStrToFloat(s, d) && std::fabs(d) < 9.2e18) { out = int64_t(std::nearbyint(d)); return true; }
      return false;
    }
  }
  return false;
}

bool Variant::TryFloat(double& out) const {
  switch (Type()) {
    case VarType::Empty: out = 0; return true;
    case VarType::Null: return false;
    case VarType::Boolean: out = std::get<bool>(v_) ? -1 : 0; return true;
    case VarType::Integer: out = std::get<int32_t>(v_); return true;
    case VarType::Int64: out = double(std::get<int64_t>(v_)); return true;
    case VarType::Double: out = std::get<double>(v_); return true;
    case VarType::String: case VarType::WString: return TryStrToFloat(AsString(), out);
  }
  return false;
}

int32_t Variant::AsInteger(int32_t def) const {
  int64_t v;
  if (!TryInt64(v)) return def;
  // Keeps the low 32 bits rather than failing: 3000000000 becomes -1294967296 and 4294967297
  // becomes 1.
  return int32_t(uint32_t(uint64_t(v)));
}

int64_t Variant::AsInt64(int64_t def) const {
  int64_t v;
  return TryInt64(v) ? v : def;
}

double Variant::AsFloat(double def) const {
  double v;
  return TryFloat(v) ? v : def;
}

bool Variant::AsBoolean() const {
  switch (Type()) {
    case VarType::Boolean: return std::get<bool>(v_);
    case VarType::String: case VarType::WString: {
      // True and false are recognised in any case after trimming. Other text is true only when it
      // reads as a nonzero number, so "" and "abc" are false.
      std::string s(TrimView(AsString()));
      if (s.size() == 4 && strncasecmp(s.c_str(), "true", 4) == 0) return true;
      if (s.size() == 5 && strncasecmp(s.c_str(), "false", 5) == 0) return false;
      double d;
      return TryStrToFloat(s, d) && d != 0;
    }
    default: return AsFloat() != 0;
  }
}

std::string Variant::AsString() const {
  switch (Type()) {
    case VarType::Empty: case VarType::Null: return {};
    case VarType::Boolean: return std::get<bool>(v_) ? "True" : "False";
    case VarType::Integer: return std::to_string(std::get<int32_t>(v_));
    case VarType::Int64: return std::to_string(std::get<int64_t>(v_));
    case VarType::Double: return FloatToStr(std::get<double>(v_));
    case VarType::String: return std::get<std::string>(v_);
    case VarType::WString: return Utf16ToUtf8(std::get<std::u16string>(v_));
  }
  return {};
}

std::u16string Variant::AsWString() const {
  if (Type() == VarType::WString) return std::get<std::u16string>(v_);
  return Utf8ToUtf16(AsString());
}

bool operator==(const Variant& a, const Variant& b) {
  // Null equals only Null.
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  if (a.IsText() && b.IsText()) {
    // Texts of different kinds are compared through UTF-8, so a String and a WString holding the
    // same text are equal.
    if (a.Type() == VarType::WString && b.Type() == VarType::WString) return a.AsWString() == b.AsWString();
    return a.AsString() == b.AsString();
  }
  if (a.IsEmpty() && b.IsEmpty()) return true;
  if (a.IsText() || b.IsText()) {
    // A number against text: compare numerically when the text reads as a number.
    const Variant& t = a.IsText() ? a : b;
    const Variant& n = a.IsText() ? b : a;
    double tv;
    // Empty against text is equal only to the empty text.
    if (n.IsEmpty()) return t.AsString().empty();
    if (!t.TryFloat(tv)) return false;
    if (n.Type() == VarType::Int64 || n.Type() == VarType::Integer) {
      int64_t ti;
      // When both sides are integers this avoids rounding through double. "10.0" still equals
      // Integer 10 through the float comparison below, while "abc" equals no number.
      if (TryStrToInt64(t.AsString(), ti)) return ti == n.AsInt64();
    }
    return tv == n.AsFloat();
  }
  if (a.Type() == VarType::Double || b.Type() == VarType::Double) return a.AsFloat() == b.AsFloat();
  // The remaining pairs mix Empty, Boolean and the integer types: Empty equals 0 and True equals
  // -1.
  return a.AsInt64() == b.AsInt64();
}

int Variant::Compare(const Variant& a, const Variant& b, bool caseSensitive) {
  bool an = a.IsEmptyOrNull(), bn = b.IsEmptyOrNull();
  // Empty and Null sort first and tie with each other.
  if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
  double x, y;
  // Number against text orders numerically when the text parses, so Integer 10 sorts after String
  // "9". The strings "10" and "9" have no numeric side and compare as text, putting "10" first.
  if ((a.IsNumeric() || b.IsNumeric()) && a.TryFloat(x) && b.TryFloat(y)) {
    // Pure integer pairs compare as int64 to stay exact beyond 2^53.
    if (!a.IsText() && !b.IsText() && a.Type() != VarType::Double && b.Type() != VarType::Double) {
      int64_t i = a.AsInt64(), j = b.AsInt64();
      return i < j ? -1 : (i > j ? 1 : 0);
    }
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  std::string s = a.AsString(), t = b.AsString();
  // Only the sign is kept, since CompareText returns a byte difference.
  int r = caseSensitive ? s.compare(t) : CompareText(s, t);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

}  // namespace sharert
