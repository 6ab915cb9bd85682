// SaveToStream and LoadFromStream of a 100,000-row, 30-column table (integers, floats, codes,
// units, Chinese names), against memcpy of the same number of bytes in the same run.
//
// Each benchmark runs twice, with the allocator's memory in a known state: /0 "warm", memory
// freed by one iteration is reused by the next (a host that has loaded tables before), and
// /1 "fresh", every large block comes new from the system and is faulted in page by page (a
// one-shot process). glibc's default decides between the two by what the process freed
// earlier, which made the figures depend on the order the benchmarks ran in.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <memory>
#include <random>

#include "interfaces/uMatrix.h"

using namespace sharert;

namespace {

constexpr int kRows = 100000;

std::unique_ptr<TMatrix> BuildTable() {
  auto m = std::make_unique<TMatrix>();
  std::vector<TMColumn*> ints, floats, codes, units, names;
  for (int i = 0; i < 6; ++i) ints.push_back(m->AddColumn(TMColumnClass::Integer, "I" + std::to_string(i)));
  for (int i = 0; i < 12; ++i) floats.push_back(m->AddColumn(TMColumnClass::Float, "F" + std::to_string(i)));
  for (int i = 0; i < 4; ++i) codes.push_back(m->AddColumn(TMColumnClass::String, "BH" + std::to_string(i)));
  for (int i = 0; i < 4; ++i) units.push_back(m->AddColumn(TMColumnClass::String, "DW" + std::to_string(i)));
  for (int i = 0; i < 4; ++i) names.push_back(m->AddColumn(TMColumnClass::String, "MC" + std::to_string(i)));
  const char* unitTexts[] = {"m3", "t", "m2", "工日", "台班", "kg", "个"};
  const char* words[] = {"土方开挖", "混凝土", "钢筋", "模板", "C30商品混凝土", "人工", "机械", "回填土", "砌筑", "防水卷材"};
  std::mt19937 rng(42);
  for (int r = 0; r < kRows; ++r) {
    m->Append();
    for (size_t i = 0; i < ints.size(); ++i) ints[i]->SetAsInteger(int64_t(r) * int64_t(i + 1) + int64_t(rng() % 1000));
    for (size_t i = 0; i < floats.size(); ++i) floats[i]->SetAsFloat(double(rng() % 1000000) / 100.0);
    for (size_t i = 0; i < codes.size(); ++i) codes[i]->SetAsString(std::to_string(10000000 + rng() % 90000000) + "-" + std::to_string(i));
    for (size_t i = 0; i < units.size(); ++i) units[i]->SetAsString(unitTexts[rng() % 7]);
    for (size_t i = 0; i < names.size(); ++i)
      names[i]->SetAsString(std::string(words[rng() % 10]) + " " + words[rng() % 10] + " 第" + std::to_string(r % 97) + "项");
  }
  return m;
}

void SetMemory(const benchmark::State& state) {
  bool fresh = state.range(0) != 0;
  mallopt(M_MMAP_THRESHOLD, fresh ? 128 * 1024 : 256 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, fresh ? 128 * 1024 : 512 * 1024 * 1024);
  malloc_trim(0);
}

TMatrix& Table() {
  static std::unique_ptr<TMatrix> m = BuildTable();
  return *m;
}

const std::string& Bytes() {
  static std::string b = [] {
    TMemoryStream s;
    Table().SaveToStream(s);
    return s.TakeData();
  }();
  return b;
}

void BM_Matrix_SaveToStream(benchmark::State& state) {
  SetMemory(state);
  TMatrix& m = Table();
  for (auto _ : state) {
    TMemoryStream s;
    m.SaveToStream(s);
    benchmark::DoNotOptimize(s.Memory());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Bytes().size()));
  state.counters["stream_bytes"] = double(Bytes().size());
}

void BM_Matrix_LoadFromStream(benchmark::State& state) {
  SetMemory(state);
  const std::string& b = Bytes();
  for (auto _ : state) {
    TReadOnlyMemoryStream s(b);
    TMatrix m;
    m.LoadFromStream(s);
    benchmark::DoNotOptimize(m.GetCount());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.size()));
}

// Baseline: copying the same number of bytes into a buffer allocated once.
void BM_Memcpy_SameBytes(benchmark::State& state) {
  SetMemory(state);
  const std::string& b = Bytes();
  std::string dst(b.size(), '\0');
  for (auto _ : state) {
    std::memcpy(dst.data(), b.data(), b.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.size()));
}

// Baseline: the same copy into a fresh buffer each time (allocation and first touch included).
void BM_Memcpy_SameBytesFreshBuffer(benchmark::State& state) {
  SetMemory(state);
  const std::string& b = Bytes();
  for (auto _ : state) {
    std::unique_ptr<char[]> dst(new char[b.size()]);
    std::memcpy(dst.get(), b.data(), b.size());
    benchmark::DoNotOptimize(dst.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.size()));
}

// Baseline: the same bytes written in one piece into a fresh memory stream sized beforehand,
// the floor for SaveToStream into a new TMemoryStream.
void BM_MemoryStream_WriteSameBytes(benchmark::State& state) {
  SetMemory(state);
  const std::string& b = Bytes();
  for (auto _ : state) {
    TMemoryStream s;
    s.Reserve(b.size());
    s.WriteBuffer(b.data(), b.size());
    benchmark::DoNotOptimize(s.Memory());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.size()));
}

}  // namespace

BENCHMARK(BM_MemoryStream_WriteSameBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Memcpy_SameBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Memcpy_SameBytesFreshBuffer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Matrix_SaveToStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Matrix_LoadFromStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
