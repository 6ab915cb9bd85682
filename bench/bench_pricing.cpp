// The market-price calculation, each beside a plain loop over the same prices in the same run
// (goal: within 1.5x of the loop, linear in resources x months):
// - by periods: a sample quota library of N resources with three years of monthly prices,
//   36 months chosen in three ranges of different weights (CalcMarketPriceDate), against a
//   loop over arrays of the same monthly prices and base prices computing the same rounded
//   weighted means;
// - by files: 10 information-price files of N prices each, read once, averaged with their
//   weights (TXXJFile::CacultePrice and every GetAvePrice), against a loop over the same prices
//   in one array per file; and the whole calculation from the files on disk
//   (CalcMarketPriceFile), which reads them each time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Share/libraries/DekProject.h"
#include "Share/libraries/uSampleLibraries.h"
#include "Share/platform/Library.h"
#include "Share/platform/Platform.h"
#include "Share/pricing/uCalcMarketPrice.h"
#include "Share/pricing/uXXJFiles.h"
#include "Share/project/uDBObjectsOther.h"
#include "Share/project/uProjectData.h"
#include "Share/project/uSampleVocabulary.h"
#include "interfaces/uDataSet.h"

using namespace sharert;
namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 10;

// The files of the run, removed at exit (the text outlives every static destructor).
const std::string& Folder() {
  static const std::string* dir = [] {
    InitializeLibrary();
    auto* d = new std::string(platform::TempFolder() + "bench-pricing-" + platform::NewGuidString() + "/");
    fs::create_directories(*d);
    std::atexit([] { fs::remove_all(Folder()); });
    return d;
  }();
  return *dir;
}

// ---- by periods ----

// Three ranges over the sample's three years: 12 months of weight 1, 12 of weight 2, 12 of 3.
struct Ranges {
  TMktPrcRangeList List;
  double Weight[3][13] = {};
  Ranges() {
    for (int y = 0; y < 3; ++y) {
      auto* r = new TMktPrcRange;
      const uint16_t year = uint16_t(sample::kSampleFirstYear + y);
      r->SetStartDate(MktPrcDateToDate({year, 1}));
      r->SetEndDate(MktPrcDateToDate({year, 12}));
      r->Rate = y + 1;
      List.Add(r);
      for (int m = 1; m <= 12; ++m) Weight[y][m] = y + 1;
    }
  }
};

// A quota library of N resources (the sample's, with further sizes of the materials) and the
// same prices as plain arrays: per resource its base price and 36 monthly prices.
struct PeriodLibrary {
  TDekProject Dek;
  std::vector<double> Base, Months;  // Months: resource-major, 3 x 12 each
  explicit PeriodLibrary(int n) {
    std::string dir = Folder() + "periods" + std::to_string(n) + "/";
    fs::create_directories(dir);
    TSampleLibraries libs = MakeSampleLibraries(dir, 7, 3, n);
    Dek.LoadFromKvnDB(libs.Quota);
    for (TCustomObject* o : *Dek.GetTGLJZMs_BH()) {
      auto* g = static_cast<TDek_TGLJZM*>(o);
      double base = 0;
      if (!GetGLJZM_DEDJ(Dek, g, sample::kRegionId, base)) continue;
      Base.push_back(base);
      for (int y = 0; y < 3; ++y) {
        TDek_TXXJ* x = Dek.Get_XXJ(g->ID, sample::kSampleFirstYear + y);
        for (double v : {x ? x->JAN : 0, x ? x->FEB : 0, x ? x->MAR : 0, x ? x->APR : 0, x ? x->MAY : 0, x ? x->JUN : 0,
                         x ? x->JUL : 0, x ? x->AUG : 0, x ? x->SEP : 0, x ? x->OCT : 0, x ? x->NOV : 0, x ? x->DEC : 0})
          Months.push_back(v);
      }
    }
  }
};

// The data of size n, made once for every benchmark of that size.
template <class T> T& Made(int n) {
  static std::map<int, std::unique_ptr<T>> cache;
  auto& p = cache[n];
  if (!p) p = std::make_unique<T>(n);
  return *p;
}

void BM_ByPeriods(benchmark::State& state) {
  PeriodLibrary& lib = Made<PeriodLibrary>(int(state.range(0)));
  Ranges ranges;
  TProjectData prj;
  prj.PrjInfo()->DEKID = sample::kQuotaLibraryId;
  prj.PrjInfo()->RegionId = sample::kRegionId;
  for (auto _ : state) {
    CalcMarketPriceDate(prj, lib.Dek, ranges.List, true);
    benchmark::DoNotOptimize(prj.BaseMarketPriceList()->Count());
  }
  state.counters["prices"] = double(prj.BaseMarketPriceList()->Count());
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(lib.Base.size()) * 36);
}

// The same weighted means: months without a price do not count, rounded half to even to the
// cent, a price equal to the base price not kept.
void BM_PeriodsLoop(benchmark::State& state) {
  PeriodLibrary& lib = Made<PeriodLibrary>(int(state.range(0)));
  Ranges ranges;
  std::vector<double> out(lib.Base.size());
  for (auto _ : state) {
    size_t kept = 0;
    for (size_t r = 0; r < lib.Base.size(); ++r) {
      const double* p = &lib.Months[r * 36];
      double sum = 0, weight = 0;
      for (int y = 0; y < 3; ++y)
        for (int m = 1; m <= 12; ++m) {
          double w = ranges.Weight[y][m], v = p[y * 12 + m - 1];
          if (w != 0 && v != 0) sum += v * w, weight += w;
        }
      double price = weight == 0 || sum == 0 ? lib.Base[r] : std::nearbyint(sum / weight * 100) / 100;
      if (std::fabs(price - lib.Base[r]) > 0.0001) out[kept++] = price;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(kept);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(lib.Base.size()) * 36);
}

// ---- by files ----

// kFiles single-period files of N prices each (codes shared by all files, a price missing now
// and then), file f of weight f + 1.
struct PriceFiles {
  TMktPrcFileList Files;
  TXXJFile Set;
  std::vector<std::vector<double>> Prices;  // per file, by resource
  explicit PriceFiles(int n) {
    std::string dir = Folder() + "files" + std::to_string(n) + "/";
    fs::create_directories(dir);
    for (int f = 0; f < kFiles; ++f) {
      TMemDataSet t;
      for (const char* c : {"GLJBH", "GLJMC", "GG", "DW"}) t.AddField(c, TFieldType::ftString);
      t.AddField("XXDJ", TFieldType::ftFloat);
      t.Open();
      std::vector<double>& prices = Prices.emplace_back();
      for (int r = 0; r < n; ++r) {
        const std::string code = sample::MaterialCode(r);
        const double price = sample::SampleMonthlyPrice(7, code, 100 + r % 500, sample::kSampleFirstYear + f / 12, f % 12 + 1);
        prices.push_back(price);
        t.Append();
        t.FieldByName("GLJBH")->SetAsString(code);
        t.FieldByName("GLJMC")->SetAsString("材料");
        t.FieldByName("DW")->SetAsString("t");
        t.FieldByName("XXDJ")->SetAsFloat(price);
        t.Post();
      }
      const std::string name = dir + "f" + std::to_string(f) + ".xxj";
      WriteXXJFile(name, t, EncodeDateTime(2020, 3, 1), EncodeDateTime(2020, 3, 31), sample::kQuotaLibraryId, false);
      auto* m = new TMktPrcFile;
      m->FileName = name;
      m->Value = std::to_string(f + 1);
      Files.Add(m);
      Set.AddFile(name);
      Set.SetTermInfos(f, "3=" + std::to_string(f + 1));
    }
  }
};


void BM_ByFilesAveraging(benchmark::State& state) {
  PriceFiles& f = Made<PriceFiles>(int(state.range(0)));
  for (auto _ : state) {
    f.Set.CacultePrice();
    double sum = 0;
    for (const auto& p : f.Set.Prices()) sum += p->GetAvePrice();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * kFiles);
}

// The same means: a price of 0 does not count, rounded to the cent.
void BM_FilesLoop(benchmark::State& state) {
  PriceFiles& f = Made<PriceFiles>(int(state.range(0)));
  const size_t n = size_t(state.range(0));
  std::vector<double> sum(n), weight(n);
  for (auto _ : state) {
    std::fill(sum.begin(), sum.end(), 0.0);
    std::fill(weight.begin(), weight.end(), 0.0);
    for (int k = 0; k < kFiles; ++k) {
      const double w = k + 1;
      const std::vector<double>& p = f.Prices[size_t(k)];
      for (size_t r = 0; r < n; ++r)
        if (p[r] != 0) sum[r] += p[r] * w, weight[r] += w;
    }
    double total = 0;
    for (size_t r = 0; r < n; ++r) total += weight[r] == 0 ? 0 : std::round(sum[r] / weight[r] * 100) / 100;
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * kFiles);
}

void BM_ByFilesFromDisk(benchmark::State& state) {
  PriceFiles& f = Made<PriceFiles>(int(state.range(0)));
  TProjectData prj;
  prj.PrjInfo()->DEKID = sample::kQuotaLibraryId;
  prj.PrjInfo()->RegionId = sample::kRegionId;
  for (auto _ : state) {
    CalcMarketPriceFile(prj, nullptr, f.Files);
    benchmark::DoNotOptimize(prj.BaseMarketPriceList()->Count());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * kFiles);
}

}  // namespace

BENCHMARK(BM_ByPeriods)->Arg(5000)->Arg(10000)->Arg(20000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodsLoop)->Arg(5000)->Arg(10000)->Arg(20000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByFilesAveraging)->Arg(5000)->Arg(10000)->Arg(20000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilesLoop)->Arg(5000)->Arg(10000)->Arg(20000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByFilesFromDisk)->Arg(5000)->Arg(10000)->Arg(20000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
