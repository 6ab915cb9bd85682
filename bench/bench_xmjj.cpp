// Budget-item list and resource summary: cloning, index look-ups, child lists, bulk loads and
// subtree deletion on generated item trees, each beside a plain-container baseline.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Share/platform/Library.h"
#include "Share/project/uDBObjects.h"

using namespace sharert;

namespace {

// Sections of 50 bill items, each with 4 quota items of 8 composition rows: about one
// composition row per 1.3 budget items less than the real mix, but the same shape.
struct Sample {
  // The item tree is released before the summary in the destructor below, because every
  // composition row was built with a pointer to this summary list.
  std::unique_ptr<TGLJHZList> summary = std::make_unique<TGLJHZList>();
  std::unique_ptr<TXMJJList> items = std::make_unique<TXMJJList>();
  ~Sample() {
    items.reset();
    summary.reset();
  }
};

// Builds 500 summary rows with codes R10000 to R10499, then Items budget items numbered 1 to
// Items, in blocks of 251: one section header, then 50 bills, each followed by 4 quota items.
std::unique_ptr<Sample> MakeSample(int32_t Items) {
  auto s = std::make_unique<Sample>();
  for (int i = 0; i < 500; ++i) {
    auto* r = new TGLJHZ;
    r->GLJBH = "R" + std::to_string(10000 + i);
    r->GLJMC = "材料" + std::to_string(i);
    r->DW = "kg";
    r->XXDJ = 1.5 + i;
    s->summary->Add(r);
  }
  TXMJJList& L = *s->items;
  L.BeginUpdate();
  int32_t id = 0, seq = 0, section = 0, bill = 0;
  std::mt19937 rng(7);
  while (id < Items) {
    auto* x = new TXMJJ;
    x->SetID(++id);
    x->Sequence = ++seq;
    // Ids 1, 252, 503 and so on start a section; for example, id 253 leaves (253 - 1) % 251 = 1
    // and becomes a bill.
    if ((id - 1) % 251 == 0) {
      section = id;
      x->ZMLX = 1;
      x->ZMMC = "分部工程" + std::to_string(id);
    } else if ((id - section - 1) % 5 == 0) {
      bill = id;
      x->SetPID(section);
      x->ZMLX = 8;
      x->ZMBH = "0101010010" + std::to_string(id % 100);
      x->ZMMC = "挖一般土方";
      x->XMTZ = "1.土壤类别：三类土\n2.挖土深度：2m以内";
    } else {
      x->SetPID(bill);
      x->ZMLX = 10;
      x->ZMBH = "1-" + std::to_string(id % 300);
      x->ZMMC = "人工挖土方 一二类土";
      x->GCL = 12.5;
      for (int k = 0; k < 8; ++k) {
        // Each quota item gets eight rows whose codes are drawn from the same 500 summary codes,
        // so every row names an existing summary entry; the fixed seed makes every run build the
        // same tree.
        auto* g = new TGLJGC(s->summary.get());
        g->ID = k + 1;
        g->GLJBH = "R" + std::to_string(10000 + int(rng() % 500));
        g->GCL = 0.25 * k;
        g->XMJJ_ID = id;
        g->Sequence = k + 1;
        x->GLJGCList()->Add(g);
      }
    }
    x->HJ[0] = 100;
    x->DJ[0] = 8;
    L.Add(x);
  }
  L.EndUpdate();
  return s;
}

// Baseline record: the same texts and numbers in a plain struct.
struct PlainItem {
  int32_t id, pid, seq, zmlx;
  std::string zmbh, zmmc, xmtz, gznr;
  double gcl, amounts[34];
  std::vector<std::pair<std::string, double>> parts;
};

void BM_XMJJList_Clone(benchmark::State& state) {
  LibraryScope lib;
  auto s = MakeSample(int32_t(state.range(0)));
  for (auto _ : state) {
    // The copy is declared inside the loop, so freeing it is timed along with the clone.
    TXMJJList copy;
    copy.CloneItemsFrom(*s->items);
    benchmark::DoNotOptimize(copy.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_XMJJList_Clone)->Arg(20000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_Baseline_VectorCopy(benchmark::State& state) {
  std::vector<PlainItem> v(size_t(state.range(0)));
  for (size_t i = 0; i < v.size(); ++i) {
    v[i].zmbh = "1-" + std::to_string(i % 300);
    v[i].zmmc = "人工挖土方 一二类土";
    v[i].xmtz = v[i].gznr = "This is a null String!!";
    // Four of every five records get eight parts, roughly matching the quota items' eight
    // composition rows.
    if (i % 5) v[i].parts.assign(8, {"R10001", 0.5});
  }
  for (auto _ : state) {
    std::vector<PlainItem> copy = v;
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Baseline_VectorCopy)->Arg(20000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_XMJJList_GetXMJJ(benchmark::State& state) {
  LibraryScope lib;
  auto s = MakeSample(int32_t(state.range(0)));
  std::mt19937 rng(1);
  std::vector<int32_t> keys(4096);
  // Keys fall in 1 to the item count, so every look-up names an existing id; masking with 4095
  // cycles through the 4096 keys.
  for (auto& k : keys) k = 1 + int32_t(rng() % uint32_t(state.range(0)));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(s->items->Get_XMJJ(keys[i++ & 4095]));
}
BENCHMARK(BM_XMJJList_GetXMJJ)->Arg(20000)->Arg(100000)->MeasureProcessCPUTime();

void BM_Baseline_HashFind(benchmark::State& state) {
  std::unordered_map<int32_t, void*> m;
  // The mapped value is only a non-null payload; the map's own address serves for every key.
  for (int32_t i = 1; i <= state.range(0); ++i) m.emplace(i, &m);
  std::mt19937 rng(1);
  std::vector<int32_t> keys(4096);
  for (auto& k : keys) k = 1 + int32_t(rng() % uint32_t(state.range(0)));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(m.find(keys[i++ & 4095]));
}
BENCHMARK(BM_Baseline_HashFind)->Arg(20000)->Arg(100000)->MeasureProcessCPUTime();

void BM_XMJJList_LoadChildren(benchmark::State& state) {
  LibraryScope lib;
  auto s = MakeSample(20000);
  TCustomObjList kids(false);
  for (auto _ : state) {
    // Id 1 is the first section header.
    s->items->LoadChildren(1, &kids);  // a section of 50 bill items
    benchmark::DoNotOptimize(kids.Count());
  }
}
BENCHMARK(BM_XMJJList_LoadChildren)->MeasureProcessCPUTime();

void BM_XMJJList_BulkLoad(benchmark::State& state) {
  LibraryScope lib;
  for (auto _ : state) {
    // The sample is built and destroyed inside the loop, so each iteration times both the bulk
    // load and freeing the whole tree.
    auto s = MakeSample(int32_t(state.range(0)));
    benchmark::DoNotOptimize(s->items->Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_XMJJList_BulkLoad)->Arg(20000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// One 100,000-item tree built outside the timing; each iteration deletes another section
// (251 items), so the tree shrinks to about 87,000 items over the 50 iterations.
void BM_XMJJList_DeleteSection(benchmark::State& state) {
  LibraryScope lib;
  auto s = MakeSample(int32_t(state.range(0)));
  int section = 10;
  for (auto _ : state) {
    // 1 + 251 * section is the id of the header of section number section, counting from 0;
    // sections 10, 17, ... 353 are used, the last at id 88,604, below the 100,000 built.
    TXMJJ* item = s->items->Get_XMJJ(1 + 251 * section);
    if (!item) {
      state.SkipWithError("no such section");
      break;
    }
    section += 7;
    s->items->DeleteXMJJ(item);
  }
  state.counters["items_left"] = double(s->items->Count());
}
BENCHMARK(BM_XMJJList_DeleteSection)->Arg(100000)->Iterations(50)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_GLJHZList_GetGLJHZ(benchmark::State& state) {
  LibraryScope lib;
  // The summary always holds 500 rows, so ten items are enough here; only the summary list is
  // searched.
  auto s = MakeSample(10);
  std::mt19937 rng(3);
  std::vector<std::string> keys(1024);
  // Keys are drawn from the same 500 numbers as the stored codes, 1024 of them cycled by masking
  // with 1023.
  for (auto& k : keys) k = "r" + std::to_string(10000 + int(rng() % 500));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(s->summary->Get_GLJHZ(keys[i++ & 1023]));
}
BENCHMARK(BM_GLJHZList_GetGLJHZ)->MeasureProcessCPUTime();

}  // namespace
