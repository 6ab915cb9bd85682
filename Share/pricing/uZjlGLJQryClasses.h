// The result of a material price query: one row per resource with the price found, the
// average and a reference price, and two user flags. The host fills and shows it; nothing
// here computes. Prices are fixed-point currency (TCurrency), never binary floating point.
#pragma once
#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sharert {

// A currency value: a whole number of ten-thousandths, as the platform's currency type.
class TCurrency {
public:
  static constexpr int64_t kScale = 10000;
  constexpr TCurrency() = default;
  static constexpr TCurrency FromRaw(int64_t Raw) { return TCurrency(Raw); }
  static constexpr TCurrency FromInt(int64_t Units) { return TCurrency(Units * kScale); }
  // A decimal text ("12.5", "-0.0001", " 3 "); more than four decimals round half away from
  // zero. False for anything else or a value out of range.
  static bool TryFromText(std::string_view Text, TCurrency& Out);
  static TCurrency FromText(std::string_view Text);  // raises Exception for a bad text
  // The nearest currency value of a double (ties away from zero); raises when out of range.
  static TCurrency FromDouble(double Value);
  constexpr int64_t Raw() const { return FRaw; }
  double ToDouble() const { return double(FRaw) / kScale; }
  // "12.5", "-0.0001", "3": no trailing zeros.
  std::string ToText() const;

  friend constexpr TCurrency operator+(TCurrency a, TCurrency b) { return TCurrency(a.FRaw + b.FRaw); }
  friend constexpr TCurrency operator-(TCurrency a, TCurrency b) { return TCurrency(a.FRaw - b.FRaw); }
  friend constexpr bool operator==(TCurrency a, TCurrency b) = default;
  friend constexpr auto operator<=>(TCurrency a, TCurrency b) = default;

private:
  constexpr explicit TCurrency(int64_t Raw) : FRaw(Raw) {}
  int64_t FRaw = 0;
};

class TQryCljgs;

class TQryCljgItem {
public:
  explicit TQryCljgItem(TQryCljgs* Collection = nullptr) : FCollection(Collection) {}
  const std::string& Bh() const { return FBh; }
  void SetBh(const std::string& Value);
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value);
  TCurrency Price() const { return FPrice; }
  void SetPrice(TCurrency Value);
  TCurrency AvgPrice() const { return FAvgPrice; }
  void SetAvgPrice(TCurrency Value);
  TCurrency ReferePrice() const { return FReferePrice; }
  void SetReferePrice(TCurrency Value);
  bool IsFoced() const { return FIsFoced; }
  void SetIsFoced(bool Value);
  bool IsOutput() const { return FIsOutput; }
  void SetIsOutput(bool Value);
  int32_t Gyf() const { return FGyf; }
  void SetGyf(int32_t Value);

private:
  template <class T>
  void Store(T& Field, const T& Value);
  TQryCljgs* FCollection;
  std::string FBh, FName;
  TCurrency FPrice, FAvgPrice, FReferePrice;
  bool FIsFoced = false, FIsOutput = false;
  int32_t FGyf = 0;
};

class TQryCljgs {
public:
  TQryCljgItem* Add();
  int32_t Count() const { return int32_t(FItems.size()); }
  TQryCljgItem* QryCljgItem(int32_t Index) const;  // raises for an index out of range
  // Replaces the item's values with those of Value.
  void SetQryCljgItem(int32_t Index, const TQryCljgItem& Value);
  void Clear() { FItems.clear(); }
  // How many times an item changed (a setter that stored a different value).
  int64_t ChangeCount() const { return FChanges; }

private:
  friend class TQryCljgItem;
  std::vector<std::unique_ptr<TQryCljgItem>> FItems;
  int64_t FChanges = 0;
};

}  // namespace sharert
