/*
 * Computes a project's market prices in one of two ways and writes them into its base market price
 * list. By periods, it weights the monthly price rows of the quota library and the global
 * supplementary library over chosen month ranges. By files, it averages the weighted prices of
 * price files, which are either .jjk databases or information price files. UpdatePrjMarketPrice
 * chooses the way from the project's MktPrcType, refreshes the stored ranges, files and summary
 * text, and then calls CalPrjGLJHZXXDJ. That call hands a snapshot of the project to the library's
 * calculator plug-in, checks every number the plug-in returns, and only then writes them back into
 * the project records.
 */
#include "Share/pricing/uCalcMarketPrice.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <unordered_map>

#include "Share/core/uCommon.h"
#include "Share/core/uZELKConst.h"
#include "Share/libraries/BckProject.h"
#include "Share/libraries/DekManager.h"
#include "Share/libraries/DekProject.h"
#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"
#include "Share/platform/Variant.h"
#include "Share/pricing/uCalculate.h"
#include "Share/pricing/uXXJFiles.h"
#include "Share/project/uDBObjectsFee.h"
#include "Share/project/uDBObjectsGLJ.h"
#include "Share/project/uDBObjectsOther.h"
#include "Share/project/uDBObjectsXMJJ.h"
#include "Share/storage/KvnDatabase.h"
#include "Share/storage/uKvnFile.h"
#include "interfaces/uDataSet.h"
#include "interfaces/uMatrix.h"

namespace sharert {

namespace {
// The marker between year and period in period texts such as "2023年05期". Its UTF-8 form is three
// bytes, which the length checks below depend on.
const std::string kYear = "年";

// A caller may pass an empty callback, which turns every progress report into a no-op.
void Progress(const TMktPrcProgress& p, int32_t pos, int32_t max) {
  if (p) p(pos, max);
}

// Returns the extension with its dot, so "a/b.JJK" gives ".JJK". A dot inside a folder name, as in
// "a.d/file", gives "".
std::string FileExt(const std::string& name) {
  size_t slash = name.find_last_of("/\\");
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return name.substr(dot);
}
bool IsJJK(const std::string& name) { return SameText(FileExt(name), ".jjk"); }

// Half to even at d decimals.
double RoundHalfEven(double v, int d) {
  // nearbyint under FE_TONEAREST sends ties to the even neighbour: 0.125 at 2 decimals scales to
  // 12.5 and gives 12, so the result is 0.12. The caller's rounding mode is restored afterwards.
  double scale = std::pow(10.0, d);
  int old = std::fegetround();
  std::fesetround(FE_TONEAREST);
  double r = std::nearbyint(v * scale) / scale;
  std::fesetround(old);
  return r;
}

// One resource's sums, per source library.
struct TAccumulator {
  std::string Code, Name, Size, Unit;
  // Base is the library's base price. It is kept as the result when no weighted price builds up.
  double Sum = 0;  // the weighted price sum, then the price
  double Base = 0;
  double Weight = 0;
  int32_t DekId = 0;
};

TMarketPrice* NewMarketPrice(const std::string& Code, int32_t DekId, const std::string& Name, const std::string& Size,
                             const std::string& Unit, double Price) {
  auto* m = new TMarketPrice;
  m->GLJBH = Code;
  m->DEKID = std::to_string(DekId);
  m->GLJMC = Name;
  m->GG = Size;
  m->DW = Unit;
  m->XXDJ = Price;
  return m;
}

// A weight of 0 leaves its period or file out; any other must be a valid weight. Checked for
// the whole choice before anything changes.
void CheckWeight(double Weight) {
  if (Weight != 0) CheckXXJWeight(Weight);
}

// Both the base and the using market price lists are emptied together, on every path that rebuilds
// prices.
void ClearPriceLists(TProjectData& Prj) {
  Prj.BaseMarketPriceList()->Clear();
  Prj.UsingMarketPriceList()->Clear();
}

}  // namespace

double RoundMoney(double Value) { return GetRound(Value, 2); }

// ---- periods ----

int CompareMktPrcDate(const TMktPrcDate& A, const TMktPrcDate& B) {
  // Orders by year, then by period. Returns -1, 0 or 1.
  if (A.Year != B.Year) return A.Year < B.Year ? -1 : 1;
  if (A.Period != B.Period) return A.Period < B.Period ? -1 : 1;
  return 0;
}

TMktPrcDate IncMktPrcDate(const TMktPrcDate& D) {
  TMktPrcDate r = D;
  // A period of 12 or more rolls over to period 1 of the next year, so 2023/12 becomes 2024/1.
  if (r.Period >= 12) {
    ++r.Year;
    r.Period = 1;
  } else {
    ++r.Period;
  }
  return r;
}

TMktPrcDate StrToMktPrcDate(const std::string& Text) {
  TMktPrcDate d;
  size_t pos = Text.find(kYear);
  // Without the year marker, the whole text is read as the year. A part that fails to parse, or
  // falls outside 0..65535, leaves that field at the type's default.
  std::string year = pos == std::string::npos ? Text : Text.substr(0, pos);
  int64_t v = 0;
  if (TryStrToInt64(year, v) && v >= 0 && v <= 65535) d.Year = uint16_t(v);
  if (pos != std::string::npos) {
    std::string rest = Text.substr(pos + kYear.size());
    // Without its last character (a UTF-8 character whole).
    size_t end = rest.size();
    while (end > 0 && (uint8_t(rest[end - 1]) & 0xC0) == 0x80) --end;
    if (end > 0) --end;
    if (TryStrToInt64(rest.substr(0, end), v) && v >= 0 && v <= 65535) d.Period = uint16_t(v);
  }
  return d;
}

bool TryStrToMktPrcDate(const std::string& Text, TMktPrcDate& Out) {
  std::string t = Trim(Text);
  size_t pos = t.find(kYear);
  // Only the exact form of four digits, the year marker, two digits and the period marker passes.
  // That form is 4+3+2+3 = 12 bytes, with digits at bytes 0-3 and 7-8.
  if (pos != 4 || t.size() != 4 + kYear.size() + 2 + std::string("期").size() ||
      t.compare(t.size() - std::string("期").size(), std::string::npos, "期") != 0)
    return false;
  for (size_t i : {0, 1, 2, 3, 7, 8})
    if (t[i] < '0' || t[i] > '9') return false;
  TMktPrcDate d = StrToMktPrcDate(t);
  // A well-formed text is still refused when the period is outside 1..12 or the year is before
  // 1900.
  if (d.Period < 1 || d.Period > 12 || d.Year < 1900) return false;
  Out = d;
  return true;
}

std::string MktPrcDateToStr(const TMktPrcDate& D) {
  char buf[32];
  // %.4d and %.2d zero-pad, so year 2023, period 5 gives "2023年05期", which TryStrToMktPrcDate
  // reads back.
  std::snprintf(buf, sizeof buf, "%.4d", int(D.Year));
  char per[16];
  std::snprintf(per, sizeof per, "%.2d", int(D.Period));
  return std::string(buf) + kYear + per + "期";
}

// A period maps to the first day of its month. DateToMktPrcDate below ignores the day, so the pair
// round-trips.
double MktPrcDateToDate(const TMktPrcDate& D) { return EncodeDateTime(D.Year, D.Period, 1); }

TMktPrcDate DateToMktPrcDate(double Date) {
  int y, m, d, h, n, s, z;
  DecodeDateTime(Date, y, m, d, h, n, s, z);
  TMktPrcDate r;
  r.Year = uint16_t(std::clamp(y, 0, 65535));
  r.Period = uint16_t(m);
  return r;
}

int32_t XXJTypeToInt(TXXJType T) { return int32_t(T); }
// Any value other than 1 or 2 reads as xtNone.
TXXJType IntToXXJType(int32_t V) { return V == 1 ? xtDate : V == 2 ? xtFile : xtNone; }

std::string MktPrcRangesToStr(const TMktPrcRangeList& Ranges) {
  std::string out;
  for (TCustomObject* o : Ranges) {
    auto* r = static_cast<TMktPrcRange*>(o);
    char w[64];
    // %g prints a weight in its short form, for example 0.5 as "0.5". Every range, including the
    // last, ends with "; ".
    std::snprintf(w, sizeof w, "%g", r->Rate);
    out += MktPrcDateToStr(DateToMktPrcDate(r->GetStartDate())) + "至" + MktPrcDateToStr(DateToMktPrcDate(r->GetEndDate())) +
           " " + w + "; ";
  }
  return out;
}

std::string MktPrcFilesToText(const TMktPrcFileList& Files) {
  std::vector<std::string> names;
  for (TCustomObject* o : Files) names.push_back(Trim(ExtractFileNameNoExt(static_cast<TMktPrcFile*>(o)->FileName)));
  std::string out;
  // File names without extension are joined by ";" with no trailing separator.
  for (size_t i = 0; i < names.size(); ++i) out += (i ? ";" : "") + names[i];
  return out;
}

// ---- by periods ----

namespace {

struct TYearWeights {
  int32_t Year = 0;
  // Indexed by month 1..12, and index 0 is unused. A zero entry means the month is not chosen.
  double Month[13] = {};
};

// A monthly price row's months, 1 to 12.
struct TMonths {
  // v[0] is always 0, so month numbers index the array directly.
  double v[13];
  template <class Row>
  explicit TMonths(const Row& x) : v{0, x.JAN, x.FEB, x.MAR, x.APR, x.MAY, x.JUN, x.JUL, x.AUG, x.SEP, x.OCT, x.NOV, x.DEC} {}
  // Whether any month chosen in year y has a price (else the resource is skipped).
  bool AnyChosen(const TYearWeights& y) const {
    for (int m = 1; m <= 12; ++m)
      if (y.Month[m] != 0 && v[m] != 0) return true;
    return false;
  }
  // Each chosen month with a price, in month order, into the accumulator's sums.
  void AddTo(TAccumulator& a, const TYearWeights& y) const {
    for (int m = 1; m <= 12; ++m)
      if (y.Month[m] != 0 && v[m] != 0) {
        // Example: January weight 1 at price 10 and February weight 2 at price 13 give Weight 3
        // and Sum 36. The mean later becomes 12.
        a.Weight += y.Month[m];
        a.Sum += v[m] * y.Month[m];
      }
  }
};

// The monthly price rows of one year by resource ID (a library's Get_XXJ searches per call).
template <class Row>
std::unordered_map<int32_t, Row*> RowsOfYear(TDekObjList& Rows, int32_t Year) {
  std::unordered_map<int32_t, Row*> out;
  for (TCustomObject* o : Rows) {
    auto* x = static_cast<Row*>(o);
    // try_emplace keeps the first row of an ID in list order and ignores later rows for the same
    // ID.
    if (x->YEAR == Year) out.try_emplace(x->ID, x);
  }
  return out;
}

}  // namespace

void CalcMarketPriceDate(TProjectData& Prj, TDekProject& Dek, const TMktPrcRangeList& Ranges, bool Replace,
                         const TMktPrcProgress& OnProgress) {
  // The quota and supplementary libraries are shared by the projects of every thread and read
  // their tables, details and indexes on first use: one calculation from them at a time.
  static std::mutex libraries;
  // Held for the whole calculation, including the writes into the project.
  std::lock_guard<std::mutex> lock(libraries);
  const int32_t dekId = Dek.ProjectID();
  // All weights are checked before any list is read or changed.
  for (TCustomObject* o : Ranges) CheckWeight(static_cast<TMktPrcRange*>(o)->Rate);
  std::vector<TYearWeights> years;
  for (TCustomObject* o : Ranges) {
    auto* r = static_cast<TMktPrcRange*>(o);
    TMktPrcDate d = DateToMktPrcDate(r->GetStartDate()), end = DateToMktPrcDate(r->GetEndDate());
    // A range whose start has no valid period is skipped entirely.
    if (d.Period < 1 || d.Period > 12) continue;
    // The guard caps a range at 2400 periods (200 years). When a later range covers the same
    // month, it overwrites the earlier range's weight.
    for (int guard = 0; CompareMktPrcDate(d, end) <= 0 && guard < 12 * 200; ++guard, d = IncMktPrcDate(d)) {
      auto it = std::find_if(years.begin(), years.end(), [&](const TYearWeights& y) { return y.Year == d.Year; });
      if (it == years.end()) it = years.insert(years.end(), TYearWeights{d.Year, {}});
      it->Month[d.Period] = r->Rate;
    }
  }
  // Progress runs 1 at the start, then 2..years+1 per year, then total-1 after averaging, then
  // total at the end. With 2 years, total is 6.
  const int32_t total = int32_t(years.size()) + 4;
  Progress(OnProgress, 1, total);

  std::vector<TAccumulator> acc;
  std::unordered_map<std::string, size_t> byCode;  // upper-cased code
  // Codes are matched case-blind through their upper-cased key.
  auto find = [&](const std::string& code) -> TAccumulator* {
    auto it = byCode.find(UpperCase(code));
    return it == byCode.end() ? nullptr : &acc[it->second];
  };
  auto create = [&](const std::string& code, const std::string& name, const std::string& size, const std::string& unit,
                    double base) -> TAccumulator& {
    acc.push_back({code, name, size, unit, 0, base, 0, dekId});
    // try_emplace leaves an existing key pointing at its first accumulator.
    byCode.try_emplace(UpperCase(code), acc.size() - 1);
    return acc.back();
  };
  // The quota library's resources with a base price for the project's region, in code order
  // (the same for every year, so looked up once).
  const int32_t region = Prj.PrjInfo()->RegionId;
  std::vector<std::pair<TDek_TGLJZM*, double>> priced;
  // The base prices are looked up only when at least one month is chosen. With no years, the loops
  // below do nothing and acc stays empty.
  if (!years.empty())
    for (TCustomObject* o : *Dek.GetTGLJZMs_BH()) {
      double base = 0;
      if (GetGLJZM_DEDJ(Dek, static_cast<TDek_TGLJZM*>(o), region, base)) priced.emplace_back(static_cast<TDek_TGLJZM*>(o), base);
    }
  TBckProject* bck = GlobalBckProject;
  for (size_t yi = 0; yi < years.size(); ++yi) {
    const TYearWeights& y = years[yi];
    const auto rows = RowsOfYear<TDek_TXXJ>(*Dek.GetTXXJs(), y.Year);
    for (auto [r, base] : priced) {
      auto x = rows.find(r->ID);
      if (x == rows.end()) continue;
      const TMonths months(*x->second);
      if (!months.AnyChosen(y)) continue;
      // In the first year, each quota resource with a chosen price gets a new accumulator without
      // a look-up. In later years it joins the accumulator already held under its code.
      TAccumulator* a = yi == 0 ? nullptr : find(r->ZMBH);
      months.AddTo(a ? *a : create(r->ZMBH, r->ZMMC, r->GG, r->DW, base), y);
    }
    if (bck) {
      const auto bckRows = RowsOfYear<TBck_TXXJ>(*bck->GetTXXJs(), y.Year);
      for (TCustomObject* o : *bck->GetTGLJZMs_BH()) {
        auto* r = static_cast<TBck_TGLJZM*>(o);
        auto x = bckRows.find(r->ID);
        if (x == bckRows.end()) continue;
        const TMonths months(*x->second);
        if (!months.AnyChosen(y)) continue;
        // A supplementary resource whose code is already held adds into that accumulator, which
        // keeps the first name, size, unit and base price.
        TAccumulator* a = find(r->ZMBH);
        months.AddTo(a ? *a : create(r->ZMBH, r->ZMMC, r->GG, r->DW, r->DEDJ), y);
      }
    }
    Progress(OnProgress, int32_t(yi) + 2, total);
  }
  for (TAccumulator& a : acc) {
    // A near-zero weight or sum leaves the library base price as the result.
    if (std::fabs(a.Weight) < 0.0001 || std::fabs(a.Sum) < 0.0001) {
      a.Sum = a.Base;
    } else {
      // The mean keeps at least 2 and at most 9 decimals, following the digits GetNumberPrecision
      // reports for the sum, and is rounded half to even.
      int d = std::max(2, GetNumberPrecision(a.Sum));
      a.Sum = RoundHalfEven(a.Sum / a.Weight, std::min(d, 9));
    }
  }
  Progress(OnProgress, total - 1, total);

  const std::string idText = std::to_string(dekId);
  // Replace empties both lists. Otherwise only the entries of this library are removed, walking
  // backwards so Delete never shifts an index not yet visited.
  if (Replace) {
    ClearPriceLists(Prj);
    Prj.RefreshMarketPriceDekList();
  } else {
    for (TMarketPriceList* list : {Prj.BaseMarketPriceList(), Prj.UsingMarketPriceList()})
      for (int32_t i = list->Count() - 1; i >= 0; --i)
        if (Trim(static_cast<TMarketPrice*>(list->GetItem(i))->DEKID) == idText) list->Delete(i);
  }
  if (acc.empty()) {
    // When no resource had a chosen price, a single zero-priced entry under "CalBc_<id>" still
    // records that this library was calculated.
    Prj.BaseMarketPriceList()->Add(NewMarketPrice("CalBc_" + idText, dekId, "计算补充（本定额无信息价）", "", "", 0));
  } else {
    for (const TAccumulator& a : acc)
      if (std::fabs(a.Sum - a.Base) > 0.0001)
        Prj.BaseMarketPriceList()->Add(NewMarketPrice(a.Code, dekId, a.Name, a.Size, a.Unit, a.Sum));
  }
  // The library id is added to the project's list of priced libraries only once.
  if (Prj.MarketPriceDekList().IndexOf(idText) < 0) Prj.MarketPriceDekList().Add(idText);
  Progress(OnProgress, total, total);
}

// ---- by files ----

namespace {

// Accumulators of the file paths, in code order (case-blind), then library.
class TFileAccumulators {
public:
  void Add(const std::string& Code, const std::string& Name, const std::string& Size, const std::string& Unit,
           int32_t DekId, double Price, double Weight) {
    // The key is the upper-cased code plus the library, so "ab" and "AB" from the same library
    // merge. The first spelling and name seen are kept.
    auto [it, added] = FItems.try_emplace(Key{UpperCase(Code), DekId});
    TAccumulator& a = it->second;
    if (added) a = {Code, Name, Size, Unit, 0, 0, 0, DekId};
    // Example: one file weighted 0.6 at price 10 and another weighted 0.4 at price 15 give Sum 12
    // and Weight 1, so the price is 12.
    a.Sum += Price * Weight;
    a.Weight += Weight;
  }
  // Means, and the price lists replaced: the project's own library first, then the others.
  void Write(TProjectData& Prj) {
    // Both lists are replaced, not merged, on every call.
    ClearPriceLists(Prj);
    const int32_t own = Prj.PrjInfo()->DEKID;
    for (int pass = 0; pass < 2; ++pass)
      for (auto& [key, a] : FItems) {
        // Pass 0 writes the project's own library and pass 1 writes all others. Within each pass,
        // entries go in key order.
        if ((a.DekId == own) != (pass == 0)) continue;
        double price = std::fabs(a.Weight) < 0.0001 ? 0 : a.Sum / a.Weight;
        Prj.BaseMarketPriceList()->Add(NewMarketPrice(a.Code, a.DekId, a.Name, a.Size, a.Unit, price));
      }
  }

private:
  struct Key {
    std::string Code;
    int32_t DekId;
    bool operator<(const Key& o) const { return Code != o.Code ? Code < o.Code : DekId < o.DekId; }
  };
  std::map<Key, TAccumulator> FItems;
};

void RequireFile(const std::string& FileName) {
  // Any path kind other than a regular file is refused with an exception.
  if (platform::GetPathKind(FileName) != platform::PathKind::File)
    throw Exception("信息价文件不存在: " + FileName);
}

// A file's library id; ids of the older form (RRRRSNN) are converted.
int32_t FileDekId(int32_t Id, int32_t RegionId) {
  // Example: id 1234567 with region 12 drops two digits and leaves "34567", five digits, so the id
  // is kept. With region 1234 it leaves "567", fewer than four digits, and the id goes through
  // Convert04To05Dek.
  std::string text = std::to_string(Id);
  size_t drop = std::to_string(RegionId).size();
  std::string rest = text.size() > drop ? text.substr(drop) : std::string();
  return rest.size() < 4 ? Convert04To05Dek(Id) : Id;
}

}  // namespace

void CalcMarketPriceFile(TProjectData& Prj, TDekProject* Dek, const TMktPrcFileList& Files,
                         const TMktPrcProgress& OnProgress) {
  // Progress runs 1, then 2..n+1 per file, then total-1 and total around writing.
  const int32_t total = Files.Count() + 3;
  for (TCustomObject* o : Files) CheckWeight(static_cast<TMktPrcFile*>(o)->GetRate());
  Progress(OnProgress, 1, total);
  TFileAccumulators acc;
  // The region comes from the given library, else from the project's own library id.
  const int32_t region = Dek ? GetDqId(Dek->ProjectID()) : GetDqId(Prj.PrjInfo()->DEKID);
  for (int32_t i = 0; i < Files.Count(); ++i) {
    auto* f = static_cast<TMktPrcFile*>(Files.GetItem(i));
    // Existence is checked before the weight, so a missing file fails even when it is weighted 0.
    RequireFile(f->FileName);
    double weight = f->GetRate();
    if (std::fabs(weight) >= 0.0001) {
      TXXJFileItem item;
      item.SetXXJFile(f->FileName);
      if (!item.Loaded()) throw Exception("不是正确的信息价文件: " + f->FileName);
      TXxjFile head(f->FileName, TKvnFile::fmOpenRead | TKvnFile::fmShareDenyWrite);
      // The library id of the prices comes from the file head's KindData, normalised by FileDekId.
      int32_t id = FileDekId(int32_t(head.Head().KindData()), region);
      for (const auto& term : item.Terms())
        for (const auto& p : term->Prices())
          if (p->Price != 0) acc.Add(p->GLJBH, p->GLJName, p->GG, p->DW, id, p->Price, weight);
    }
    Progress(OnProgress, i + 2, total);
  }
  Progress(OnProgress, total - 1, total);
  acc.Write(Prj);
  Progress(OnProgress, total, total);
}

void CalcJJKPriceFile(TProjectData& Prj, TDekProject* Dek, const TMktPrcFileList& Files,
                      const TMktPrcProgress& OnProgress) {
  const int32_t total = Files.Count() + 3;
  for (TCustomObject* o : Files) CheckWeight(static_cast<TMktPrcFile*>(o)->GetRate());
  Progress(OnProgress, 1, total);
  const int32_t dekId = Prj.PrjInfo()->DEKID;
  TFileAccumulators acc;
  for (int32_t i = 0; i < Files.Count(); ++i) {
    auto* f = static_cast<TMktPrcFile*>(Files.GetItem(i));
    RequireFile(f->FileName);
    double weight = f->GetRate();
    if (std::fabs(weight) >= 0.0001) {
      // Every price is filed under the project's own library, with empty size and unit.
      TFileDB db(f->FileName);
      std::string named = "TGLJZM_DJ" + std::to_string(dekId);
      // A table named after the project's library is preferred over the generic TGLJZM_DJ table.
      std::unique_ptr<TMatrix> table = db.IndexOf(named) >= 0 ? db.Get(named) : db.Get("TGLJZM_DJ");
      if (!table) throw Exception("价格文件中没有可读的表 TGLJZM_DJ: " + f->FileName);
      TMemDataSet rows;
      rows.LoadFromMatrix(*table);
      TField* code = rows.FieldByName("ZMBH");
      TField* name = rows.FieldByName("ZMMC");
      TField* price = rows.FieldByName("DEDJ");
      for (rows.First(); !rows.Eof(); rows.Next()) {
        double p = price->GetAsFloat();
        // Only rows with a nonzero DEDJ are added. Their code and name come from the ZMBH and ZMMC
        // fields.
        if (p != 0) acc.Add(code->GetAsString(), name->GetAsString(), "", "", dekId, p, weight);
      }
    }
    Progress(OnProgress, i + 2, total);
  }
  Progress(OnProgress, total - 1, total);
  acc.Write(Prj);
  Progress(OnProgress, total, total);
}

void CalcMarketPriceFile(TProjectData& Prj, int32_t DekId, TXXJFile& XXJFile, const TMktPrcProgress& OnProgress) {
  for (int32_t i = 0; i < XXJFile.Count(); ++i)
    if (IsJJK(XXJFile.FileName(i))) {
      CalcJJKPriceFile(Prj, nullptr, *Prj.MktPrcFiles(), OnProgress);
      return;
    }
  // Every file must exist before CacultePrice runs.
  for (int32_t i = 0; i < XXJFile.Count(); ++i) RequireFile(XXJFile.FileName(i));
  XXJFile.CacultePrice();
  TGLJPrices& prices = XXJFile.Prices();
  prices.Sort();
  ClearPriceLists(Prj);
  int32_t n = 0;
  for (const auto& p : prices) {
    // The maximum reported is the price count, so progress runs 1..Count here.
    Progress(OnProgress, ++n, prices.Count());
    double mean = p->GetAvePrice();
    // Zero means and blank codes are not listed.
    if (mean == 0 || Trim(p->GLJBH).empty()) continue;
    // A price with a negative library id is filed under the DekId passed in.
    Prj.BaseMarketPriceList()->Add(NewMarketPrice(p->GLJBH, p->DekId < 0 ? DekId : p->DekId, p->GLJName, p->GG, p->DW, mean));
  }
}

void WriteMarketPriceDate(TProjectData& Prj, const TMktPrcRangeList& Ranges) {
  // Copying a list onto itself would clear the source first, so that call returns without change.
  if (&Ranges == Prj.MktPrcRanges()) return;
  Prj.MktPrcRanges()->Clear();
  for (TCustomObject* o : Ranges) {
    auto* src = static_cast<TMktPrcRange*>(o);
    auto* r = new TMktPrcRange;
    r->SetStartDate(src->GetStartDate());
    r->SetEndDate(src->GetEndDate());
    r->Rate = src->Rate;
    r->Catalog = src->Catalog;
    Prj.MktPrcRanges()->Add(r);
  }
}

void WriteMarketPriceFile(TProjectData& Prj, TXXJFile& XXJFile) {
  Prj.MktPrcFiles()->Clear();
  for (int32_t i = 0; i < XXJFile.Count(); ++i) {
    auto* f = new TMktPrcFile;
    f->FileName = XXJFile.FileName(i);
    // Each file keeps the term infos of the set, which CalcMarketPriceFile's XXJ path can use
    // again.
    f->Value = XXJFile.GetTermInfos(i);
    Prj.MktPrcFiles()->Add(f);
  }
}

}  // namespace sharert

// ---- applying the prices through the plug-in ----

namespace sharert {

namespace {

// The plug-in evaluates expressions through this callback. Errors thrown inside are reported
// through SrtGuard and the error argument.
int32_t HostEvaluate(void*, const char* expr, const char* const* names, const double* values, int32_t count,
                     double* result, SrtError* error) {
  return SrtGuard(error, [&]() -> int32_t {
    TExprVariables vars;
    // Variables go in as text via FloatToStr, the shortest form that reads back as the same
    // double. A null expression is evaluated as empty.
    for (int32_t i = 0; i < count; ++i) vars[names[i]] = FloatToStr(values[i]);
    double v = 0;
    if (!CalExpression(expr ? expr : "", v, 9, false, vars)) throw Exception("无效的计算表达式！");
    *result = v;
    return SRT_S_OK;
  });
}

double HostRoundMoney(void*, double value) { return RoundMoney(value); }

// Returns 1 for list items (ZMLX_QD), 0 for FB, C, Z and J, and 2 for any other kind.
int32_t ItemKind(int32_t ZMLX) {
  if (ZMLX == ZMLX_QD) return 1;
  if (ZMLX == ZMLX_FB || ZMLX == ZMLX_C || ZMLX == ZMLX_Z || ZMLX == ZMLX_J) return 0;
  return 2;
}

// What the plug-in sees of a project, and where its answers go back.
struct TProjectSnapshot {
  // Resources, Items, Compositions and Fees run parallel to their *Recs vectors, entry for entry.
  // Their char pointers point into the project records, so those records must stay unchanged while
  // the snapshot is used.
  SrtHostApi Host{nullptr, HostEvaluate, HostRoundMoney};
  SrtProject P{};
  std::vector<SrtResource> Resources;
  std::vector<TGLJHZ*> ResourceRecs;
  std::vector<SrtItem> Items;
  std::vector<TXMJJ*> ItemRecs;
  std::vector<SrtComposition> Compositions;
  std::vector<TGLJGC*> CompositionRecs;
  std::vector<SrtFee> Fees;
  std::vector<TFee*> FeeRecs;

  explicit TProjectSnapshot(TProjectData& Prj) {
    const int32_t dekId = Prj.PrjInfo()->DEKID;
    const std::string idText = std::to_string(dekId);
    // The base market price list by code: a price for this library wins over another's.
    std::unordered_map<std::string, TMarketPrice*> list;
    for (TCustomObject* o : *Prj.BaseMarketPriceList()) {
      auto* m = static_cast<TMarketPrice*>(o);
      auto [it, added] = list.try_emplace(UpperCase(m->GLJBH), m);
      // The first entry per code is kept, unless a later entry belongs to the project's library
      // and the kept one does not.
      if (!added && Trim(it->second->DEKID) != idText && Trim(m->DEKID) == idText) it->second = m;
    }
    std::unordered_map<std::string, int32_t> resourceOf;  // code '\0' supplier
    for (TCustomObject* o : *Prj.GLJHZList()) {
      auto* r = static_cast<TGLJHZ*>(o);
      SrtResource s{};
      s.Code = r->GLJBH.c_str();
      s.Name = r->GLJMC.c_str();
      s.Unit = r->DW.c_str();
      s.Kind = r->GLLX;
      s.Quantity = r->GCL;
      s.BasePrice = r->DEDJ;
      s.Price = r->XXDJ;
      if (auto it = list.find(UpperCase(r->GLJBH)); it != list.end()) {
        s.InList = 1;
        s.ListPrice = it->second->XXDJ;
      }
      // The key is the upper-cased code, a NUL, then the supplier field. The first resource with a
      // key is the one compositions refer to.
      resourceOf.try_emplace(UpperCase(r->GLJBH) + '\0' + std::to_string(r->GYF), int32_t(Resources.size()));
      Resources.push_back(s);
      ResourceRecs.push_back(r);
    }
    // Items parents first: children by parent id, in list order.
    std::unordered_map<int32_t, std::vector<TXMJJ*>> children;
    std::unordered_map<int32_t, TXMJJ*> byId;
    for (TCustomObject* o : *Prj.XMJJList()) byId[static_cast<TXMJJ*>(o)->ID()] = static_cast<TXMJJ*>(o);
    std::vector<TXMJJ*> roots;
    for (TCustomObject* o : *Prj.XMJJList()) {
      auto* x = static_cast<TXMJJ*>(o);
      // An item links to a parent only when the parent id is nonzero, is not its own id and is
      // present. Every other item is a root.
      if (x->PID() != 0 && x->PID() != x->ID() && byId.count(x->PID()))
        children[x->PID()].push_back(x);
      else
        roots.push_back(x);
    }
    std::vector<std::pair<TXMJJ*, int32_t>> stack;
    // Roots are pushed in reverse so they pop in list order. The walk is depth-first, so every
    // parent gets its index before its children, and roots get parent -1.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.emplace_back(*it, -1);
    std::unordered_map<TXMJJ*, bool> seen;
    while (!stack.empty()) {
      auto [x, parent] = stack.back();
      stack.pop_back();
      if (seen[x]) continue;  // a cycle of parents is not followed twice
      seen[x] = true;
      int32_t index = int32_t(Items.size());
      SrtItem s{};
      s.Code = x->ZMBH.c_str();
      s.Kind = ItemKind(x->ZMLX);
      s.Parent = parent;
      s.Quantity = x->GCL;
      s.UnitPrice = x->DJ[0];
      s.Amount = x->HJ[0];
      Items.push_back(s);
      ItemRecs.push_back(x);
      for (TCustomObject* g : *x->GLJGCList()) {
        auto* c = static_cast<TGLJGC*>(g);
        auto it = resourceOf.find(UpperCase(c->GLJBH) + '\0' + std::to_string(c->GYF));
        // A composition with no matching resource is left out of the snapshot and is not written
        // back.
        if (it == resourceOf.end()) continue;
        Compositions.push_back({index, it->second, c->GCL, 0});
        CompositionRecs.push_back(c);
      }
      auto kids = children.find(x->ID());
      if (kids != children.end())
        for (auto k = kids->second.rbegin(); k != kids->second.rend(); ++k) stack.emplace_back(*k, index);
    }
    // The fees of the default fee file (the first when none is marked).
    TFeeMng* mng = nullptr;
    for (TCustomObject* o : *Prj.FeeMngList()) {
      auto* m = static_cast<TFeeMng*>(o);
      // The first manager marked Default wins. With none marked, the first manager in the list is
      // used.
      if (!mng || (m->Default && !mng->Default)) mng = m;
    }
    if (mng)
      for (TCustomObject* o : *mng->FeeList()) {
        auto* f = static_cast<TFee*>(o);
        Fees.push_back({f->VarCode().c_str(), f->FeeName.c_str(), f->CalExpr().c_str(), f->Tariff(), 0, 0});
        FeeRecs.push_back(f);
      }
    P.Size = sizeof P;
    P.DekId = dekId;
    P.RegionId = Prj.PrjInfo()->RegionId;
    // The data pointers are taken only after every vector is filled. Resizing a vector afterwards
    // would leave them dangling.
    P.Resources = Resources.data();
    P.ResourceCount = int32_t(Resources.size());
    P.Items = Items.data();
    P.ItemCount = int32_t(Items.size());
    P.Compositions = Compositions.data();
    P.CompositionCount = int32_t(Compositions.size());
    P.Fees = Fees.data();
    P.FeeCount = int32_t(Fees.size());
    P.Total = Prj.PrjInfo()->MoneyTotal;
    P.Host = &Host;
  }

  // The plug-in's answers into the records (only values that changed are stored).
  void Apply(TProjectData& Prj) {
    auto set = [](double& field, double v) {
      if (!std::isfinite(v)) throw ECalculatorError("计算插件给出的数值无效");
      // A non-finite value throws. Equal values are not written again.
      if (field != v) field = v;
    };
    for (size_t i = 0; i < ResourceRecs.size(); ++i) {
      TGLJHZ* r = ResourceRecs[i];
      set(r->XXDJ, Resources[i].Price);
      set(r->HJ, RoundMoney(r->GCL * r->XXDJ));
    }
    // A composition's price follows the plug-in's price for the resource it refers to.
    for (size_t i = 0; i < CompositionRecs.size(); ++i) set(CompositionRecs[i]->DJ, Resources[size_t(Compositions[i].Resource)].Price);
    for (size_t i = 0; i < ItemRecs.size(); ++i) {
      set(ItemRecs[i]->DJ[0], Items[i].UnitPrice);
      set(ItemRecs[i]->HJ[0], Items[i].Amount);
    }
    for (size_t i = 0; i < FeeRecs.size(); ++i) {
      if (!std::isfinite(Fees[i].Base) || !std::isfinite(Fees[i].Amount)) throw ECalculatorError("计算插件给出的数值无效");
      FeeRecs[i]->SetCalBase(Fees[i].Base);
      FeeRecs[i]->SetFee(Fees[i].Amount);
    }
    set(Prj.PrjInfo()->MoneyTotal, P.Total);
  }

  // Every number the plug-in answered is finite (checked before anything is written).
  void Check() const {
    // Check runs before Apply in CalPrjGLJHZXXDJ, so a bad answer throws before any record is
    // written.
    auto bad = [](double v) { return !std::isfinite(v); };
    for (auto& r : Resources)
      if (bad(r.Price)) throw ECalculatorError("计算插件给出的数值无效");
    for (auto& x : Items)
      if (bad(x.UnitPrice) || bad(x.Amount)) throw ECalculatorError("计算插件给出的数值无效");
    for (auto& f : Fees)
      if (bad(f.Base) || bad(f.Amount)) throw ECalculatorError("计算插件给出的数值无效");
    if (bad(P.Total)) throw ECalculatorError("计算插件给出的数值无效");
  }
};

TDekProject& QuotaLibrary(TProjectData& Prj) {
  TProjectServices* s = ProjectServices();
  // A missing service or a library of another type ends in the same exception.
  auto* dek = s ? dynamic_cast<TDekProject*>(s->GetSysDekEx(Prj.PrjInfo()->DEKID)) : nullptr;
  if (!dek) throw Exception("找不到工程的定额库 " + DekIdText(Prj.PrjInfo()->DEKID));
  return *dek;
}

}  // namespace

TDekItemPrice CalcDekItemPrice(TDekProject& Dek, TDek_TDEZM& Item, int32_t Region) {
  // A library without a calculator plug-in throws rather than returning zeros.
  IDekCalculator* calc = CalculatorMng().Get_DekCalculator(Dek.ProjectID());
  if (!calc) throw ECalculatorError("没有为定额库 " + DekIdText(Dek.ProjectID()) + " 服务的计算插件");
  TDekObjList lines;
  Dek.GetDEZM_ZMGC(&Item, Region, true, lines);
  std::vector<SrtDekLine> in;
  for (TCustomObject* o : lines) {
    auto* l = static_cast<TDek_TZMGC*>(o);
    // Every line's resource must exist in the library. Otherwise an exception names both the quota
    // item and the resource.
    TDek_TGLJZM* g = Dek.Get_GLJZM(*l);
    if (!g) throw Exception("定额 " + Item.ZMBH + " 的工料机 " + l->ZMBH + " 不在定额库中");
    double price = 0;
    // The return value is not checked, so a resource with no base price for the region goes in at
    // price 0.
    GetGLJZM_DEDJ(Dek, g, Region, price);
    in.push_back({l->ZMBH.c_str(), g->LX, l->GCL, price});
  }
  const SrtHostApi host{nullptr, HostEvaluate, HostRoundMoney};
  SrtDekItem item{};
  item.Size = sizeof item;
  item.DekId = Dek.ProjectID();
  item.RegionId = Region;
  item.Code = Item.ZMBH.c_str();
  item.Lines = in.data();
  item.LineCount = int32_t(in.size());
  item.Host = &host;
  calc->CalcDekItem(item);
  TDekItemPrice r{item.Labour, item.Material, item.Machine, item.Overhead, item.Profit, item.UnitPrice};
  // All six results must be finite before the result is returned.
  for (double v : {r.Rgf, r.Clf, r.Jxf, r.Glf, r.Lr, r.DJ})
    if (!std::isfinite(v)) throw ECalculatorError("计算插件给出的数值无效");
  return r;
}

bool CalPrjGLJHZXXDJ(TProjectData& Prj) {
  IProjectCalculator* calc = CalculatorMng().Get_PrjCalculator(Prj.PrjInfo()->DEKID);
  // Returns false, and leaves the project untouched, when the library has no project plug-in.
  if (!calc) return false;
  TProjectSnapshot snapshot(Prj);
  calc->CalcGLJHZXXDJ(snapshot.P);
  snapshot.Check();
  snapshot.Apply(Prj);
  return true;
}

void UpdatePrjMarketPrice(TProjectData& Prj, const TMktPrcProgress& OnProgress) {
  TPrjInfo& info = *Prj.PrjInfo();
  // Type 0, or any type with empty summary text, clears ranges, files and price lists and resets
  // the type to 0. Progress still runs 1..6 of 7 and then 1 of 1.
  if (info.MktPrcType == 0 || info.MarketPrice.empty()) {
    Prj.MktPrcRanges()->Clear();
    Prj.MktPrcFiles()->Clear();
    ClearPriceLists(Prj);
    info.MktPrcType = 0;
    for (int32_t i = 1; i <= 6; ++i) Progress(OnProgress, i, 7);
    Progress(OnProgress, 1, 1);
    Prj.RefreshMarketPriceDekList();
    return;
  }
  if (info.MktPrcType == 1) {
    // Period prices always replace both lists. The summary text is then rebuilt from the stored
    // ranges.
    CalcMarketPriceDate(Prj, QuotaLibrary(Prj), *Prj.MktPrcRanges(), true, OnProgress);
    Prj.MktPrcFiles()->Clear();
    info.MarketPrice = MktPrcRangesToStr(*Prj.MktPrcRanges());
    info.MktPrcType = 1;
    CalPrjGLJHZXXDJ(Prj);
  } else if (info.MktPrcType == 2) {
    bool jjk = false;
    for (TCustomObject* o : *Prj.MktPrcFiles()) jjk = jjk || IsJJK(static_cast<TMktPrcFile*>(o)->FileName);
    // The .jjk path returns before the plug-in runs and leaves the stored files and summary
    // unchanged.
    if (jjk) {
      CalcJJKPriceFile(Prj, nullptr, *Prj.MktPrcFiles(), OnProgress);
      Prj.RefreshMarketPriceDekList();
      return;
    }
    // The file set is reloaded first when the project reports it stale.
    if (Prj.NeedReloadXXJFile()) Prj.LoadXXJFile();
    auto* set = dynamic_cast<TXXJFile*>(Prj.XXJFiles());
    if (!set) throw Exception("信息价文件集不可用");
    CalcMarketPriceFile(Prj, info.DEKID, *set, OnProgress);
    Prj.MktPrcRanges()->Clear();
    WriteMarketPriceFile(Prj, *set);
    info.MktPrcType = 2;
    CalPrjGLJHZXXDJ(Prj);
  }
  // Any other type value reaches only this refresh.
  Prj.RefreshMarketPriceDekList();
}

}  // namespace sharert
