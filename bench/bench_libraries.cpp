// Quota-library look-ups and the packed child-row reader, each beside a hand-written baseline
// in the same run: unpacking every item's price rows and composition lines against a splitter
// that cuts the same texts into plain structs (goal: reader <= 2x the splitter), and finding
// items by code against a binary search over a sorted vector of codes (both O(log n)).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <charconv>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Share/libraries/DekProject.h"
#include "Share/libraries/uSampleLibraries.h"
#include "Share/platform/Platform.h"
#include "Share/project/uSampleVocabulary.h"

using namespace sharert;

namespace {

// Items with two region price rows (22 columns, the audit ones empty) and eight composition
// lines each, as the library stores them.
struct Sample {
  explicit Sample(int n) {
    for (int i = 0; i < n; ++i) {
      auto* d = new TDek_TDEZM;
      d->ID = i + 1;
      d->ZMBH = "01-" + std::to_string(100000 + i * 7 % n);
      for (int region : {1, 101}) {
        TDek_TDEZM_DJ r;
        r.DQID = region;
        r.DJ = 1234.56 + i;
        r.Rgf = 321.5;
        r.Clf = 800.25 + region;
        r.Jxf = 112.75;
        TDekObjList one;
        one.Add(r.Clone());
        d->TDEZM_DJ += prj.PackDetail("TDEZM_DJ", one);
      }
      TDekObjList lines;
      for (int k = 0; k < 8; ++k) {
        auto* z = new TDek_TZMGC;
        z->ZMBH = "R" + std::to_string(1000 + (i + k) % 997);
        z->GCL = 0.125 * (k + 1);
        z->LX = 1 + k % 3;
        z->DQID = -1;
        lines.Add(z);
      }
      d->TZMGC = prj.PackDetail("TZMGC", lines);
      prj.GetTDEZMs()->Add(d);
      codes.push_back(d->ZMBH);
    }
    sorted = codes;
    std::sort(sorted.begin(), sorted.end());
  }
  TDekProject prj;
  std::vector<std::string> codes, sorted;
};

Sample& Shared(int n) {
  static std::map<int, std::unique_ptr<Sample>> cache;
  auto& s = cache[n];
  if (!s) s = std::make_unique<Sample>(n);
  return *s;
}

// The baseline rows: what a reader specialised for the two lists would fill.
struct PriceRow {
  int32_t DQID;
  double DJ[13];
};
struct Line {
  std::string ZMBH;
  double GCL;
  int32_t LX, DQID;
};

template <class T> T Num(std::string_view s) {
  T v{};
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// Calls F with the values of each record of a packed list.
template <class F> void Split(std::string_view text, std::vector<std::string_view>& v, F&& f) {
  for (size_t e; (e = text.find('}')) != std::string_view::npos; text.remove_prefix(e + 1)) {
    std::string_view body = text.substr(1, e - 1);
    v.clear();
    for (size_t p; (p = body.find("||")) != std::string_view::npos; body.remove_prefix(p + 2)) v.push_back(body.substr(0, p));
    v.push_back(body);
    f(v);
  }
}

void BM_PackedReader(benchmark::State& state) {
  Sample& s = Shared(int(state.range(0)));
  TDekObjList prices, lines;
  for (auto _ : state) {
    for (TCustomObject* o : *s.prj.GetTDEZMs()) {
      auto* d = static_cast<TDek_TDEZM*>(o);
      s.prj.LoadDetail(d->TDEZM_DJ, "TDEZM_DJ", prices);
      s.prj.LoadDetail(d->TZMGC, "TZMGC", lines);
      benchmark::DoNotOptimize(lines.Count() + prices.Count());
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PackedSplitter(benchmark::State& state) {
  Sample& s = Shared(int(state.range(0)));
  std::vector<std::string_view> v;
  std::vector<std::unique_ptr<PriceRow>> prices;
  std::vector<std::unique_ptr<Line>> lines;
  for (auto _ : state) {
    for (TCustomObject* o : *s.prj.GetTDEZMs()) {
      auto* d = static_cast<TDek_TDEZM*>(o);
      prices.clear();
      lines.clear();
      Split(d->TDEZM_DJ, v, [&](const std::vector<std::string_view>& x) {
        auto r = std::make_unique<PriceRow>();
        r->DQID = Num<int32_t>(x[0]);
        for (size_t k = 1; k < 14 && k < x.size(); ++k) r->DJ[k - 1] = Num<double>(x[k]);
        prices.push_back(std::move(r));
      });
      Split(d->TZMGC, v, [&](const std::vector<std::string_view>& x) {
        auto l = std::make_unique<Line>();
        l->ZMBH = std::string(x[0]);
        l->GCL = Num<double>(x[1]);
        l->LX = Num<int32_t>(x[2]);
        l->DQID = Num<int32_t>(x[3]);
        lines.push_back(std::move(l));
      });
      benchmark::DoNotOptimize(lines.size() + prices.size());
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ItemByCode(benchmark::State& state) {
  Sample& s = Shared(int(state.range(0)));
  s.prj.GetTDEZMs_BH();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.prj.Get_DEZM(s.codes[i]));
    i = (i + 7919) % s.codes.size();
  }
}

void BM_ItemByCodeBaseline(benchmark::State& state) {
  Sample& s = Shared(int(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::lower_bound(s.sorted.begin(), s.sorted.end(), s.codes[i]));
    i = (i + 7919) % s.codes.size();
  }
}

void BM_RegionPrice(benchmark::State& state) {
  Sample& s = Shared(int(state.range(0)));
  s.prj.GetTDEZMs_BH();
  size_t i = 0;
  for (auto _ : state) {
    std::unique_ptr<TDek_TDEZM_DJ> r(s.prj.Get_DEZM_DJ(s.codes[i], 1403));
    benchmark::DoNotOptimize(r.get());
    i = (i + 7919) % s.codes.size();
  }
}

// ---- the generated quota library, scaled to 50,000 items and 20,000 resources ----

struct TLibraryFile {
  std::string dir = platform::TempFolder() + "sharert_bench_libraries_" + std::to_string(getpid()) + "/";
  std::string quota;
  std::string firstCode;
  TLibraryFile() {
    std::filesystem::create_directories(dir);
    quota = MakeSampleLibraries(dir, 2024, 50000, 20000).Quota;
    firstCode = sample::QuotaCode(0, 1);
  }
  ~TLibraryFile() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

TLibraryFile& Library() {
  static TLibraryFile f;
  return f;
}

// Opening the library and fetching one item with its region price.
void OpenAndFirstLookup(TDekProject& p, const TLibraryFile& f) {
  p.LoadFromKvnDB(f.quota);
  std::unique_ptr<TDek_TDEZM_DJ> r(p.Get_DEZM_DJ(f.firstCode, sample::kRegionId));
  benchmark::DoNotOptimize(r.get());
}

// The item table is expanded and checked whole, but only that item is made.
void BM_OpenAndFirstLookup(benchmark::State& state) {
  TLibraryFile& f = Library();
  for (auto _ : state) {
    TDekProject p;
    OpenAndFirstLookup(p, f);
  }
}

// The baseline: opening the library and reading every table.
void BM_OpenAndLoadAll(benchmark::State& state) {
  TLibraryFile& f = Library();
  int64_t rows = 0;
  for (auto _ : state) {
    TDekProject p;
    p.LoadFromKvnDB(f.quota);
    p.LoadAll();
    rows = p.GetTDEZMs()->Count() + p.GetTGLJZMs()->Count();
  }
  state.counters["items_and_resources"] = double(rows);
}

// The first look-up and then every table: the item table is made from the rows the look-up
// read (not expanded again), so this should cost no more than BM_OpenAndLoadAll.
void BM_OpenAndLookupThenLoadAll(benchmark::State& state) {
  TLibraryFile& f = Library();
  for (auto _ : state) {
    TDekProject p;
    OpenAndFirstLookup(p, f);
    p.LoadAll();
  }
}

// MakeDEZM for every item of the first chapter (prices, compositions, resource prices).
void BM_MakeDEZMChapter(benchmark::State& state) {
  TLibraryFile& f = Library();
  TDekProject p;
  p.LoadFromKvnDB(f.quota);
  std::vector<TDek_TDEZM*> chapter;
  for (int32_t i = 0; i < p.GetTDEZMs()->Count(); ++i) {
    auto* x = static_cast<TDek_TDEZM*>(p.GetTDEZMs()->Items(i));
    if (x->ZJH == 1) chapter.push_back(x);
  }
  p.GetTGLJZMs_BH();
  for (auto _ : state)
    for (TDek_TDEZM* x : chapter) {
      std::unique_ptr<TDezm> d(p.MakeDEZM(sample::kRegionId, x));
      benchmark::DoNotOptimize(d.get());
    }
  state.SetItemsProcessed(state.iterations() * int64_t(chapter.size()));
}

}  // namespace

BENCHMARK(BM_OpenAndFirstLookup)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_OpenAndLoadAll)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_OpenAndLookupThenLoadAll)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_MakeDEZMChapter)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PackedReader)->Arg(5000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PackedSplitter)->Arg(5000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ItemByCode)->Arg(5000)->Arg(50000)->MeasureProcessCPUTime();
BENCHMARK(BM_ItemByCodeBaseline)->Arg(5000)->Arg(50000)->MeasureProcessCPUTime();
BENCHMARK(BM_RegionPrice)->Arg(50000)->MeasureProcessCPUTime();
