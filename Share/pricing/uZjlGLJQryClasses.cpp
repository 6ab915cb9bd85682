/*
 * Parses, builds and prints fixed-point currency values held as ten-thousandths, and makes the
 * query rows' setters count real changes on their owning collection. Text parsing rounds on the
 * fifth decimal, doubles round to the nearest value, and printing drops trailing zeros.
 */
#include "Share/pricing/uZjlGLJQryClasses.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "Share/platform/Exception.h"
#include "Share/platform/TextCodec.h"

namespace sharert {

// Reads an optional sign, integer digits and up to four decimals; a fifth decimal of 5 or more
// adds one ten-thousandth, and later decimals are ignored. Example: "12.34567" gives whole 12,
// frac 3456 and a round-up, so raw is 123457. Empty text, a bare sign or trailing characters
// return false.
bool TCurrency::TryFromText(std::string_view Text, TCurrency& Out) {
  std::string s = Trim(Text);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t whole = 0;
  size_t digits = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
    whole = whole * 10 + (s[i] - '0');
    // Checked per digit so that whole * kScale below stays within the int64 range.
    if (whole > kMax / kScale) return false;
  }
  int64_t frac = 0;
  int fracDigits = 0;
  bool roundUp = false;
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
      if (fracDigits < 4) {
        frac = frac * 10 + (s[i] - '0');
        ++fracDigits;
      } else if (fracDigits == 4) {
        roundUp = s[i] >= '5';
        ++fracDigits;
      }
    }
  }
  if (digits == 0 || i != s.size()) return false;
  // Pads short fractions, so ".5" becomes 5000.
  for (; fracDigits < 4; ++fracDigits) frac *= 10;
  __int128 raw = __int128(whole) * kScale + frac + (roundUp ? 1 : 0);
  if (raw > kMax) return false;
  Out = TCurrency(negative ? -int64_t(raw) : int64_t(raw));
  return true;
}

TCurrency TCurrency::FromText(std::string_view Text) {
  TCurrency c;
  if (!TryFromText(Text, c)) throw Exception("'" + std::string(Text) + "' is not a valid currency value");
  return c;
}

TCurrency TCurrency::FromDouble(double Value) {
  double scaled = std::round(Value * kScale);
  // The negated comparison also rejects NaN.
  if (!(std::fabs(scaled) < 9.2e18)) throw Exception("currency value out of range");
  return TCurrency(int64_t(scaled));
}

std::string TCurrency::ToText() const {
  // The magnitude is taken in unsigned arithmetic; frac is zero-padded to four digits and then
  // stripped, so raw 125000 prints "12.5" and raw 1 prints "0.0001".
  uint64_t a = FRaw < 0 ? uint64_t(0) - uint64_t(FRaw) : uint64_t(FRaw);
  std::string s = std::to_string(a / kScale);
  uint64_t frac = a % kScale;
  if (frac) {
    std::string f = std::to_string(frac);
    f.insert(0, 4 - f.size(), '0');
    while (f.back() == '0') f.pop_back();
    s += "." + f;
  }
  return FRaw < 0 ? "-" + s : s;
}

template <class T>
void TQryCljgItem::Store(T& Field, const T& Value) {
  // An unchanged value is neither stored nor counted; a row without a collection counts nothing.
  if (Field == Value) return;
  Field = Value;
  if (FCollection) ++FCollection->FChanges;
}

void TQryCljgItem::SetBh(const std::string& Value) { Store(FBh, Value); }
void TQryCljgItem::SetName(const std::string& Value) { Store(FName, Value); }
void TQryCljgItem::SetPrice(TCurrency Value) { Store(FPrice, Value); }
void TQryCljgItem::SetAvgPrice(TCurrency Value) { Store(FAvgPrice, Value); }
void TQryCljgItem::SetReferePrice(TCurrency Value) { Store(FReferePrice, Value); }
void TQryCljgItem::SetIsFoced(bool Value) { Store(FIsFoced, Value); }
void TQryCljgItem::SetIsOutput(bool Value) { Store(FIsOutput, Value); }
void TQryCljgItem::SetGyf(int32_t Value) { Store(FGyf, Value); }

TQryCljgItem* TQryCljgs::Add() { return FItems.emplace_back(std::make_unique<TQryCljgItem>(this)).get(); }

TQryCljgItem* TQryCljgs::QryCljgItem(int32_t Index) const {
  if (Index < 0 || Index >= Count()) RaiseListIndex(Index);
  return FItems[size_t(Index)].get();
}

// Each field goes through its setter, so ChangeCount grows only by the fields that differ; an
// index out of range raises before anything changes.
void TQryCljgs::SetQryCljgItem(int32_t Index, const TQryCljgItem& Value) {
  TQryCljgItem* item = QryCljgItem(Index);
  item->SetBh(Value.Bh());
  item->SetName(Value.Name());
  item->SetPrice(Value.Price());
  item->SetAvgPrice(Value.AvgPrice());
  item->SetReferePrice(Value.ReferePrice());
  item->SetIsFoced(Value.IsFoced());
  item->SetIsOutput(Value.IsOutput());
  item->SetGyf(Value.Gyf());
}

}  // namespace sharert
