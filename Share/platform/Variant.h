// A small tagged value standing in for the variant of the original platform: empty, null,
// boolean, 32- and 64-bit integers, double, byte string (UTF-8) and UTF-16 string.
// Conversions and equality follow the loose rules callers rely on: text "12" equals 12,
// null equals only null, an empty value reads as 0 / "" / false.
#pragma once
#include <cstdint>
#include <string>
#include <variant>

namespace sharert {

enum class VarType : uint8_t { Empty, Null, Boolean, Integer, Int64, Double, String, WString };

class Variant {
public:
  Variant() = default;
  Variant(bool v) : v_(v) {}
  Variant(int v) : v_(int32_t(v)) {}
  Variant(unsigned v) : v_(int64_t(v)) {}
  Variant(long v) : v_(int64_t(v)) {}
  Variant(long long v) : v_(int64_t(v)) {}
  Variant(unsigned long v) : v_(int64_t(v)) {}
  Variant(double v) : v_(v) {}
  Variant(float v) : v_(double(v)) {}
  Variant(const char* v) : v_(std::string(v)) {}
  Variant(std::string v) : v_(std::move(v)) {}
  Variant(std::string_view v) : v_(std::string(v)) {}
  Variant(const char16_t* v) : v_(std::u16string(v)) {}
  Variant(std::u16string v) : v_(std::move(v)) {}
  static Variant Null() { Variant r; r.v_ = NullTag{}; return r; }

  VarType Type() const { return VarType(v_.index()); }
  bool IsEmpty() const { return Type() == VarType::Empty; }
  bool IsNull() const { return Type() == VarType::Null; }
  bool IsEmptyOrNull() const { return IsEmpty() || IsNull(); }
  bool IsNumeric() const;   // boolean, integer kinds, double
  bool IsText() const { return Type() == VarType::String || Type() == VarType::WString; }

  // Conversions never throw: text that is not a number reads as the default.
  int32_t AsInteger(int32_t def = 0) const;
  int64_t AsInt64(int64_t def = 0) const;
  double AsFloat(double def = 0) const;
  bool AsBoolean() const;
  std::string AsString() const;        // UTF-8; doubles in shortest round-trip form
  std::u16string AsWString() const;

  // Strict conversions: false when the value has no such reading (text "abc" as a number).
  bool TryInt64(int64_t& out) const;
  bool TryFloat(double& out) const;

  // Variant equality: null only equals null; a number and a text compare as numbers when the
  // text is a number, else as texts; texts compare exactly.
  friend bool operator==(const Variant& a, const Variant& b);
  friend bool operator!=(const Variant& a, const Variant& b) { return !(a == b); }
  // Ordering for sorts and look-ups: null/empty first, numbers numerically, texts by bytes.
  static int Compare(const Variant& a, const Variant& b, bool caseSensitive = true);

private:
  struct EmptyTag { bool operator==(const EmptyTag&) const = default; };
  struct NullTag { bool operator==(const NullTag&) const = default; };
  std::variant<EmptyTag, NullTag, bool, int32_t, int64_t, double, std::string, std::u16string> v_;
};

// Shortest text that reads back as the same double ("1.5", "0.1", "100", "1E20").
std::string FloatToStr(double v);
// Parses a whole decimal number (surrounding blanks allowed); false when it is not one.
bool TryStrToInt64(std::string_view s, int64_t& out);
bool TryStrToFloat(std::string_view s, double& out);
// An integer as the narrowest variant that holds it: Integer within 32 bits, else Int64.
Variant IntVariant(int64_t v);

}  // namespace sharert
