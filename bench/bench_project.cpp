// Copies and undoable commands on generated unit projects of 2,000, 20,000 and 100,000 budget
// items. The baseline is one DoClone of the same project in the same run: a command (snapshot,
// one quantity changed, comparison) should cost at most twice that.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <map>
#include <memory>

#include "Share/project/uProjectData.h"
#include "Share/project/uSampleProject.h"

namespace {

using namespace sharert;

struct Fixture {
  std::unique_ptr<TProjectData> Project;
  TSampleCounts Counts;
  double HeapBytes = 0;  // the project's heap
};

double HeapInUse() {
  struct mallinfo2 m = mallinfo2();
  return double(m.uordblks + m.hblkhd);
}

double PeakRssMB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

Fixture& Project(int32_t Items) {
  static std::map<int32_t, std::unique_ptr<Fixture>> cache;
  auto& f = cache[Items];
  if (!f) {
    f = std::make_unique<Fixture>();
    double before = HeapInUse();
    f->Project = std::make_unique<TProjectData>();
    f->Counts = MakeSampleProject(*f->Project, 2024, Items);
    f->HeapBytes = HeapInUse() - before;
    Need_UndoTest = false;
  }
  return *f;
}

void Counters(benchmark::State& State, const Fixture& F) {
  State.counters["records"] = double(F.Counts.Records);
  State.counters["project_MB"] = F.HeapBytes / 1048576.0;
  State.counters["peak_rss_MB"] = PeakRssMB();
}

// Baseline: the deep copy that every command's snapshot is.
void BM_DoClone(benchmark::State& State) {
  Fixture& f = Project(int32_t(State.range(0)));
  double copyBytes = 0;
  {
    // The copy's heap, outside the timing (mallinfo2 walks the allocator's free lists).
    double before = HeapInUse();
    std::unique_ptr<TBaseUndoObject> copy(f.Project->Clone());
    copyBytes = HeapInUse() - before;
  }
  for (auto _ : State) {
    std::unique_ptr<TBaseUndoObject> copy(f.Project->Clone());
    benchmark::DoNotOptimize(copy.get());
  }
  Counters(State, f);
  State.counters["copy_MB"] = copyBytes / 1048576.0;
}

void BM_CloneEx(benchmark::State& State) {
  Fixture& f = Project(int32_t(State.range(0)));
  for (auto _ : State) {
    std::unique_ptr<TProjectData> copy(f.Project->CloneEx());
    benchmark::DoNotOptimize(copy.get());
  }
  Counters(State, f);
}

// One undoable command: prepare, change one quantity, end the prepare. The history keeps at
// most 30 commands; what it holds is measured after 30 of them. A partial prepare names the
// changed item: its snapshot copies that item, the project record and the view state, not the
// whole project.
void RunCommand(benchmark::State& State, bool Partial) {
  Fixture& f = Project(int32_t(State.range(0)));
  TProjectData& prj = *f.Project;
  TUndoManager& m = *prj.UndoManager();
  m.Clear();
  TXMJJList& items = *prj.XMJJList();
  int32_t next = 0;
  auto command = [&] {
    auto* x = static_cast<TXMJJ*>(items.GetItem(next++ % items.Count()));
    if (Partial) m.PreparedObjects.Add(x);
    m.PrepareUndo(&prj, "改工程量", Partial);
    x->GCL += 1;
    m.EndPrepareUndo();
  };
  command();  // warm-up: numbers every record once
  double before = HeapInUse();
  for (int i = 0; i < 30; ++i) command();
  double history = HeapInUse() - before;
  for (auto _ : State) command();
  Counters(State, f);
  State.counters["history30_KB"] = history / 1024.0;
  State.counters["history_count"] = double(m.History.size());
  m.Clear();
}

void BM_Command(benchmark::State& State) { RunCommand(State, false); }
void BM_CommandPartial(benchmark::State& State) { RunCommand(State, true); }

// Size by size, so that a command and its baseline run one after the other on the same heap
// (a heap that has held the largest project's copies serves the small ones differently).
const bool kRegistered = [] {
  for (int64_t n : {2000, 20000, 100000}) {
    for (auto [name, fn] : {std::pair{"BM_DoClone", &BM_DoClone}, std::pair{"BM_Command", &BM_Command},
                            std::pair{"BM_CommandPartial", &BM_CommandPartial}, std::pair{"BM_CloneEx", &BM_CloneEx}})
      benchmark::RegisterBenchmark(name, fn)->Arg(n)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
  }
  return true;
}();

}  // namespace
