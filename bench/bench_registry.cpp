// The library registry and manager with 2,000 registered libraries in 60 regions, each beside
// a hand-written baseline over the same data in the same run (goal: at most 2x of it):
// - the library list of a region family (region 101 with 104 and 106: every library of the
//   three regions, each region's block in the library order), against plain structs sorted
//   with the same rules;
// - GetSysDek of a library that is open among 30 others (most recently used first), against
//   a vector of (id, project) pairs searched and rotated the same way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Share/core/uCommon.h"
#include "Share/core/uKvnConst.h"
#include "Share/libraries/DekManager.h"
#include "Share/libraries/uSampleLibraries.h"
#include "Share/platform/Platform.h"

using namespace sharert;

namespace {

constexpr int kLibraries = 2000;
constexpr int kRegions = 60;
constexpr int kOpen = 30;

const char* const kGroups[] = {"", "2024定额", "2018定额", "传统定额", "市政"};

struct Fixture {
  Fixture() {
    dir = platform::TempFolder() + "bench-registry-" + platform::NewGuidString() + "/";
    std::filesystem::create_directories(dir);
    // One small library file that every registered library points at.
    file = MakeSampleLibraries(dir, 1, 3).Quota;
    std::vector<int32_t> regions;
    for (const TDQInfo& q : ALL_QDs)
      if (std::find(regions.begin(), regions.end(), q.Id) == regions.end()) regions.push_back(q.Id);
    for (int32_t extra = 9001; int32_t(regions.size()) < kRegions; ++extra) regions.push_back(extra);
    for (int i = 0; i < kLibraries; ++i) {
      const int32_t dq = regions[size_t(i % kRegions)];
      const int32_t seq = i / kRegions;
      auto d = std::make_unique<TDek>();
      d->DekId = dq * 10000 + (1 + seq % 7) * 100 + seq;
      d->DQID = dq;
      d->DekName = "定额库" + std::to_string(d->DekId);
      d->GroupName = kGroups[seq % std::size(kGroups)];
      d->Source = file;
      if (!setup.GetDekDQ(dq) && !setup.AddDQ(dq)) {  // a region the built-in table lacks
        auto r = std::make_unique<TDekDQ>();
        r->DQID = dq;
        r->DQMC = "地区" + std::to_string(dq);
        setup.DQs.push_back(std::move(r));
      }
      plain.push_back({d->DekId, dq, d->DekName, d->GroupName});
      setup.AddDek(std::move(d));
    }
  }
  ~Fixture() { std::filesystem::remove_all(dir); }

  struct Plain {
    int32_t Id, DQ;
    std::string Name, Group;
  };
  std::string dir, file;
  TDekSetup setup;
  std::vector<Plain> plain;
};

Fixture& Data() {
  static Fixture f;
  return f;
}

// The library order written out by hand.
bool PlainBefore(const Fixture::Plain* a, const Fixture::Plain* b) {
  if (a->DQ != b->DQ) return a->DQ > b->DQ;
  const bool ta = a->Group.find("传统") != std::string::npos, tb = b->Group.find("传统") != std::string::npos;
  if (ta != tb) return tb;
  if (int c = CompareText(a->Group, b->Group)) return c > 0;
  const int32_t sa = (a->Id / 100) % 100, sb = (b->Id / 100) % 100;
  if (sa != sb) return sa < sb;
  return a->Id < b->Id;
}

void BM_LoadDekList(benchmark::State& state) {
  Fixture& f = Data();
  size_t n = 0;
  for (auto _ : state) {
    std::vector<TDekListItem> list = f.setup.LoadDekList(101);
    n = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["libraries"] = double(n);
}

void BM_LoadDekList_HandWritten(benchmark::State& state) {
  Fixture& f = Data();
  size_t n = 0;
  for (auto _ : state) {
    std::vector<TDekListItem> list;
    for (int32_t dq : {101, 104, 106}) {
      std::vector<const Fixture::Plain*> part;
      for (const Fixture::Plain& p : f.plain)
        if (p.DQ == dq) part.push_back(&p);
      std::stable_sort(part.begin(), part.end(), PlainBefore);
      for (const Fixture::Plain* p : part) list.push_back({p->Name, p->Id});
    }
    n = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["libraries"] = double(n);
}

// The libraries opened, the first of them (now last in the list) asked for in turn.
std::vector<int32_t> OpenIds() {
  std::vector<int32_t> ids;
  for (int i = 0; i < kOpen; ++i) ids.push_back(Data().plain[size_t(i * 17)].Id);
  return ids;
}

void BM_GetSysDek(benchmark::State& state) {
  Fixture& f = Data();
  TDekManager m(f.setup);
  const std::vector<int32_t> ids = OpenIds();
  for (int32_t id : ids) m.GetSysDek(id);
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.GetSysDek(ids[k]));
    k = (k + 7) % ids.size();
  }
}

void BM_GetSysDek_HandWritten(benchmark::State& state) {
  const std::vector<int32_t> ids = OpenIds();
  std::vector<std::pair<int32_t, std::unique_ptr<int>>> open;
  for (int32_t id : ids) open.insert(open.begin(), {id, std::make_unique<int>(id)});
  size_t k = 0;
  for (auto _ : state) {
    const int32_t id = ids[k];
    auto it = std::find_if(open.begin(), open.end(), [id](const auto& p) { return p.first == id; });
    std::rotate(open.begin(), it, it + 1);
    benchmark::DoNotOptimize(open.front().second.get());
    k = (k + 7) % ids.size();
  }
}

}  // namespace

BENCHMARK(BM_LoadDekList)->MeasureProcessCPUTime();
BENCHMARK(BM_LoadDekList_HandWritten)->MeasureProcessCPUTime();
BENCHMARK(BM_GetSysDek)->MeasureProcessCPUTime();
BENCHMARK(BM_GetSysDek_HandWritten)->MeasureProcessCPUTime();
