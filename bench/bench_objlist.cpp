// Generic list queries by property name against hand-written loops over the same records:
// Filter (one and two conditions), SortByProp (two keys) and QuickFind (binary search).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Share/core/uObjList.h"
#include "Share/platform/TextCodec.h"

using namespace sharert;

namespace {

class BRec : public TCustomObject {
  SHARERT_CLASS(BRec, TCustomObject)
public:
  enum { pID, pGroup, pPrice, pCode };
  int32_t ID = 0;
  int32_t Group = 0;
  double Price = 0;
  std::string Code;

  // Get_OrdProp returns ID only for index pID; any other index, Group included, yields Group. The
  // float and string getters ignore the index because BRec has only one field of each of those
  // kinds.
  int32_t Get_OrdProp(int32_t i) const override { return i == pID ? ID : Group; }
  int64_t Get_Int64Prop(int32_t) const override { return 0; }
  double Get_FloatProp(int32_t) const override { return Price; }
  std::string Get_StrProp(int32_t) const override { return Code; }
  std::u16string Get_WideStrProp(int32_t) const override { return {}; }
  void Set_OrdProp(int32_t i, int32_t v) override { (i == pID ? ID : Group) = v; }
  void Set_Int64Prop(int32_t, int64_t) override {}
  void Set_FloatProp(int32_t, double v) override { Price = v; }
  void Set_StrProp(int32_t, const std::string& v) override { Code = v; }
  void Set_WideStrProp(int32_t, const std::u16string&) override {}
  // The table is indexed without a check, so i must be 0 to 3, which is the range IndexOfProp
  // returns on a match.
  TPropTypeKind PropTypeKind(int32_t i) const override {
    static const TPropTypeKind k[] = {ptkInteger, ptkInteger, ptkFloat, ptkString};
    return k[i];
  }
  // Matching is case-blind through SameText, so "group" finds index 1. A name not in the table
  // gives -1.
  int32_t IndexOfProp(std::string_view n) const override {
    static const char* names[] = {"ID", "Group", "Price", "Code"};
    for (int i = 0; i < 4; ++i)
      if (SameText(n, names[i])) return i;
    return -1;
  }
};

// One data set per size, shared by the generic and the hand-written side: records allocated
// one by one, in shuffled order, as a loaded table would hold them.
struct Data {
  TCustomObjList list;            // owns the records
  std::vector<BRec*> raw;         // the same records, for the hand-written loops
  // The records as plain pointers, in the order the owning list holds them, so the sort benchmarks
  // can refill their list from it on each iteration.
  std::vector<TCustomObject*> shuffled;
  explicit Data(int n) {
    // The fixed seed gives the same data on every run. The IDs are exactly 1..n, shuffled, so
    // sorting by ID has real work to do and any key from 1 to n is present once.
    std::mt19937 rng(12345);
    std::vector<int32_t> ids(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) ids[size_t(i)] = i + 1;
    std::shuffle(ids.begin(), ids.end(), rng);
    for (int i = 0; i < n; ++i) {
      auto* r = new BRec;
      r->ID = ids[size_t(i)];
      // Group is 0..99, so Group == 7 keeps about 1% of the rows, roughly 1,000 of 100,000. Code
      // is "C0".."C999", so adding the code condition leaves about one row at that size.
      r->Group = int32_t(rng() % 100);
      r->Price = double(rng() % 10000) / 100.0;
      r->Code = "C" + std::to_string(rng() % 1000);
      list.Add(r);
      raw.push_back(r);
    }
    shuffled.assign(list.begin(), list.end());
  }
};

// Each size is built once, on the first call, and is then shared by every benchmark with that
// argument. The call comes before the timed loop, so building the data is never measured.
Data& DataOf(int n) {
  static std::map<int, std::unique_ptr<Data>> cache;
  auto& d = cache[n];
  if (!d) d = std::make_unique<Data>(n);
  return *d;
}

// ---- Filter, one condition (integer) ----
void BM_Filter1_Generic(benchmark::State& st) {
  Data& d = DataOf(int(st.range(0)));
  for (auto _ : st) benchmark::DoNotOptimize(d.list.Filter({"Group"}, {7})->Count());
}
void BM_Filter1_HandLoop(benchmark::State& st) {
  Data& d = DataOf(int(st.range(0)));
  std::vector<BRec*> out;
  for (auto _ : st) {
    out.clear();
    for (BRec* r : d.raw)
      if (r->Group == 7) out.push_back(r);
    benchmark::DoNotOptimize(out.size());
  }
}

// ---- Filter, two conditions (integer and case-blind text) ----
void BM_Filter2_Generic(benchmark::State& st) {
  Data& d = DataOf(int(st.range(0)));
  // The lower-case "c42" checks that matching against the stored "C42" is case-blind.
  for (auto _ : st) benchmark::DoNotOptimize(d.list.Filter({"Group", "Code"}, {7, "c42"})->Count());
}
void BM_Filter2_HandLoop(benchmark::State& st) {
  Data& d = DataOf(int(st.range(0)));
  std::vector<BRec*> out;
  for (auto _ : st) {
    out.clear();
    for (BRec* r : d.raw)
      if (r->Group == 7 && SameText(r->Code, "c42")) out.push_back(r);
    benchmark::DoNotOptimize(out.size());
  }
}

// ---- SortByProp, two keys (integer, float) from a shuffled order ----
void BM_Sort2_Generic(benchmark::State& st) {
  Data& d = DataOf(int(st.range(0)));
  TCustomObjList view(false);
  for (auto _ : st) {
    // Refilling the list with timing paused means each timed sort starts from the same shuffled
    // order, and only SortByProp is measured.
    st.PauseTiming();
    view.Clear();
    view.SetCapacity(int32_t(d.shuffled.size()));
    for (TCustomObject* o : d.shuffled) view.Add(o);
    st.ResumeTiming();
    view.SortByProp({"Group", "Price"});
    benchmark::DoNotOptimize(view.First());
  }
}
void BM_Sort2_StdSort(benchmark::State& st) {
  Data& d = DataOf(int(st.range(0)));
  std::vector<BRec*> v;
  for (auto _ : st) {
    st.PauseTiming();
    // The copy is made with timing paused and restores the unsorted order before each timed sort.
    v = d.raw;
    st.ResumeTiming();
    std::sort(v.begin(), v.end(), [](const BRec* a, const BRec* b) {
      // Group first and then Price, the same key order the generic side passes to SortByProp.
      return a->Group != b->Group ? a->Group < b->Group : a->Price < b->Price;
    });
    benchmark::DoNotOptimize(v.front());
  }
}

// ---- QuickFind on a list sorted by ID: 1000 look-ups per iteration ----
void BM_QuickFind_Generic(benchmark::State& st) {
  Data& d = DataOf(int(st.range(0)));
  TCustomObjList view(false);
  for (TCustomObject* o : d.shuffled) view.Add(o);
  view.SortByProp("ID");
  std::mt19937 rng(9);
  std::vector<int32_t> keys(1000);
  // Both QuickFind benchmarks use seed 9, so they look up the same 1,000 keys. Each key lies in
  // 1..n and so always has a record.
  for (auto& k : keys) k = int32_t(rng() % uint32_t(st.range(0))) + 1;
  for (auto _ : st)
    for (int32_t k : keys) benchmark::DoNotOptimize(view.QuickFind("ID", k));
  st.SetItemsProcessed(int64_t(st.iterations()) * 1000);
}
void BM_QuickFind_LowerBound(benchmark::State& st) {
  Data& d = DataOf(int(st.range(0)));
  std::vector<BRec*> v = d.raw;
  std::sort(v.begin(), v.end(), [](const BRec* a, const BRec* b) { return a->ID < b->ID; });
  std::mt19937 rng(9);
  std::vector<int32_t> keys(1000);
  for (auto& k : keys) k = int32_t(rng() % uint32_t(st.range(0))) + 1;
  for (auto _ : st)
    for (int32_t k : keys) {
      auto it = std::lower_bound(v.begin(), v.end(), k, [](const BRec* a, int32_t key) { return a->ID < key; });
      // The result is the record only on an exact ID match and nullptr otherwise, which makes this
      // a find rather than an insertion point.
      benchmark::DoNotOptimize(it != v.end() && (*it)->ID == k ? *it : nullptr);
    }
  st.SetItemsProcessed(int64_t(st.iterations()) * 1000);
}

}  // namespace

// Appended to each registration: 100,000 and 1,000,000 records, reported in microseconds of
// process CPU time.
#define SIZES ->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()
BENCHMARK(BM_Filter1_Generic) SIZES;
BENCHMARK(BM_Filter1_HandLoop) SIZES;
BENCHMARK(BM_Filter2_Generic) SIZES;
BENCHMARK(BM_Filter2_HandLoop) SIZES;
BENCHMARK(BM_Sort2_Generic) SIZES;
BENCHMARK(BM_Sort2_StdSort) SIZES;
BENCHMARK(BM_QuickFind_Generic) SIZES;
BENCHMARK(BM_QuickFind_LowerBound) SIZES;
