// Construction projects of 20, 200 and 1,000 generated unit projects (30 budget items each):
// open the file, change one unit project, save (the save is timed: opening the file and the
// one unit project is outside the timed part). The baseline, in the same run, is the least a
// save can cost: copying the file's bytes to a new file plus saving the one changed unit
// project (already open) to its own file. Goal: our save within 1.5x of the baseline (process
// CPU time), that is, the unchanged unit projects are copied, never loaded and written anew.
// The container's 1,000 blocks cannot hold 1,000 embedded unit projects besides the tables,
// so that size is in out-file mode: the unit projects are files beside the construction
// project, and the unchanged ones are not touched at all.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "Share/construction/PMProject.h"
#include "Share/construction/uSamplePM.h"
#include "Share/platform/Library.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/project/uDBObjectsOther.h"
#include "Share/project/uProjectData.h"

using namespace sharert;

namespace {

// One sample file per size, made once for the run.
const std::string& SampleFile(int32_t Units) {
  static LibraryScope library;  // started on first use, after static initialisation
  static std::map<int32_t, std::string> files;
  auto it = files.find(Units);
  if (it == files.end()) {
    std::string dir = platform::TempFolder() + "sharert-bench-pm-" + std::to_string(Units) + "/";
    std::filesystem::remove_all(dir);
    it = files.emplace(Units, MakeSamplePM(dir, 1, Units, 30, Units > kPMMaxEmbeddedUnits)).first;
  }
  return it->second;
}

void BM_OpenChangeOneSave(benchmark::State& state) {
  const std::string& file = SampleFile(int32_t(state.range(0)));
  for (auto _ : state) {
    // Opening the file and the one unit project is the same work in both; the save is timed.
    state.PauseTiming();
    auto pm = std::make_unique<TPMProject>();
    pm->LoadFromKvnDB(file, false);
    TProjectData* unit = pm->Get_ProjectData(pm->Get_FirstDWGC(), true);
    unit->PrjInfo()->MoneyTotal += 1;
    unit->SetModified(true);
    pm->CalcUnitProject(unit->PrjInfo()->PrjName);
    state.ResumeTiming();
    if (!pm->SaveToFileName(file)) state.SkipWithError("save failed");
    state.PauseTiming();
    pm.reset();
    state.ResumeTiming();
  }
  state.counters["bytes"] = double(std::filesystem::file_size(file));
}

void BM_CopyBytesPlusOneUnit(benchmark::State& state) {
  const std::string& file = SampleFile(int32_t(state.range(0)));
  const std::string copy = file + ".copy";
  const std::string unitFile = file + ".unit.Zky4";
  TPMProject pm;
  pm.LoadFromKvnDB(file, false);
  TProjectData* unit = pm.Get_ProjectData(pm.Get_FirstDWGC(), true);
  for (auto _ : state) {
    WriteFileAtomic(copy, ReadFileBytes(file));
    unit->SaveTo(unitFile);
  }
  std::filesystem::remove(copy);
  std::filesystem::remove(unitFile);
}

}  // namespace

BENCHMARK(BM_OpenChangeOneSave)->Arg(20)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_CopyBytesPlusOneUnit)->Arg(20)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
