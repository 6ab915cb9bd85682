// Container Put/Get of a 100,000-row, 30-column table against, in the same run: the raw
// codecs on the same table stream (zlib level 1, the level the format names; libdeflate and
// ISA-L igzip at level 1 when the build found them) and SQLite writing and reading the same
// rows in one transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zlib.h>

#include <random>
#include <string>

#include "Share/storage/KvnDatabase.h"
#include "interfaces/uMatrix.h"

#ifdef SHARERT_BENCH_LIBDEFLATE
#include <libdeflate.h>
#endif
#ifdef SHARERT_BENCH_ISAL
#include <isa-l/igzip_lib.h>
#endif

using namespace sharert;

namespace {

// The row count used by every benchmark and by the row checks on reads.
constexpr int kRows = 100000;

// 30 columns in the manner of a budget-item table: identifiers and orders, quantities and
// prices, codes, units, Chinese names and remarks, flags.
std::unique_ptr<TMatrix> MakeTable() {
  static const char* units[] = {"m3", "m2", "t", "kg", "m", "个", "台班", "工日", "项", "套"};
  static const char* names[] = {"土石方工程", "人工挖沟槽", "C30商品混凝土", "钢筋制作安装", "模板",
                                "水泥砂浆找平层", "中砂", "普通硅酸盐水泥42.5", "机械台班", "综合人工"};
  auto m = std::make_unique<TMatrix>();
  const char* ints[] = {"ID", "ParentID", "Sequence", "ZMLX", "XMJJ_ID", "FeeFileID", "Level", "GYF"};
  const char* floats[] = {"GCL", "DJ", "HJ", "RGF", "CLF", "JXF", "GLF", "LR", "SJ", "ZHDJ"};
  const char* strs[] = {"ZMBH", "ZMMC", "DW", "GLJBH", "TZ", "GCNR", "Remark", "JSGZ", "XMTZ", "BZ"};
  for (auto n : ints) m->AddColumn(TMColumnClass::Integer, n);
  for (auto n : floats) m->AddColumn(TMColumnClass::Float, n);
  for (auto n : strs) m->AddColumn(TMColumnClass::String, n);
  m->AddColumn(TMColumnClass::Boolean, "Visible");
  m->AddColumn(TMColumnClass::Boolean, "Locked");
  // The fixed seed makes every run build the same table, so sizes and times can be compared across
  // runs.
  std::mt19937 rng(42);
  for (int r = 0; r < kRows; ++r) {
    m->Append();
    int c = 0;
    // Columns are filled by position, so the order here must match the order of the AddColumn
    // calls above.
    m->GetColumns(c++)->SetAsInteger(r + 1);
    m->GetColumns(c++)->SetAsInteger(r / 20);
    m->GetColumns(c++)->SetAsInteger(r % 20);
    m->GetColumns(c++)->SetAsInteger(rng() % 5);
    m->GetColumns(c++)->SetAsInteger(r / 7);
    m->GetColumns(c++)->SetAsInteger(1 + rng() % 3);
    m->GetColumns(c++)->SetAsInteger(rng() % 4);
    m->GetColumns(c++)->SetAsInteger(rng() % 3);
    for (int k = 0; k < 10; ++k) m->GetColumns(c++)->SetAsFloat(double(rng() % 1000000) / 100.0);
    char code[32];
    // Codes are formatted as zero-padded digit strings. For example, the draws 3, 12, 7 and 45
    // give "0031207045".
    std::snprintf(code, sizeof code, "0%02u%02u%02u%03u", rng() % 20, rng() % 30, rng() % 40, rng() % 1000);
    m->GetColumns(c++)->SetAsString(code);
    m->GetColumns(c++)->SetAsString(names[rng() % 10]);
    m->GetColumns(c++)->SetAsString(units[rng() % 10]);
    std::snprintf(code, sizeof code, "%02u%06u", rng() % 40, rng() % 5000);
    m->GetColumns(c++)->SetAsString(code);
    m->GetColumns(c++)->SetAsString(std::string(names[rng() % 10]) + "，" + names[rng() % 10]);
    // Some text columns are empty in most rows, as in a real table. This one is empty when rng()%3
    // is non-zero, about two rows in three.
    m->GetColumns(c++)->SetAsString(rng() % 3 ? "" : "1.挖土 2.运输 3.回填");
    m->GetColumns(c++)->SetAsString(rng() % 4 ? "" : "按设计图示尺寸以体积计算");
    m->GetColumns(c++)->SetAsString(rng() % 2 ? "按实计算" : "");
    m->GetColumns(c++)->SetAsString(names[rng() % 10]);
    m->GetColumns(c++)->SetAsString(rng() % 5 ? "" : "备注");
    m->GetColumns(c++)->SetAsBoolean(rng() % 2);
    m->GetColumns(c++)->SetAsBoolean(rng() % 10 == 0);
  }
  return m;
}

// Built once and shared by every benchmark: the source table, its raw stream, zlib level-1 output
// of that stream, and the compressed block that Put stores.
struct Fixture {
  std::unique_ptr<TMatrix> table = MakeTable();
  std::string stream;
  std::string zlib1;
  std::string stored;  // the zlib stream of the block that Put writes (what Get expands)
  Fixture() {
    TMemoryStream s;
    table->SaveToStream(s);
    stream = s.Data();
    // compressBound gives the largest possible output for this input, so compress2 cannot run out
    // of room. The string is then shrunk to the real size in n.
    uLongf n = compressBound(uLong(stream.size()));
    zlib1.resize(n);
    // Level 1 matches the level the container uses, so codec timings line up with Put.
    compress2((Bytef*)zlib1.data(), &n, (const Bytef*)stream.data(), uLong(stream.size()), 1);
    zlib1.resize(n);
    const std::string name = "TXMJJ";
    TFileDB db;
    db.Put(name, *table);
    const TFileDBEntry& e = db.Head().Entries[0];
    // Each table block starts with a fixed header and then the table name. Skipping both leaves
    // only the compressed data that Get expands.
    size_t skip = kFileDBTableBlockHead + name.size();
    stored = db.Stream().Data().substr(size_t(e.Offset) + skip, size_t(e.Size) - skip);
  }
};

// The static local is built on the first call, inside the setup of whichever benchmark runs first
// and outside its timed loop.
Fixture& F() {
  static Fixture f;
  return f;
}

void SetBytes(benchmark::State& st) {
  // Every benchmark reports throughput against the size of the uncompressed table stream, so MB/s
  // figures are comparable. This holds even where the input is compressed.
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(F().stream.size()));
  st.counters["rows"] = kRows;
}

void BM_Put(benchmark::State& st) {
  auto& f = F();
  int64_t size = 0;
  for (auto _ : st) {
    // A fresh container on each pass means each Put writes into an empty file, not one that grows.
    TFileDB db;
    db.Put("TXMJJ", *f.table);
    // Only the last pass's size is kept. The same input always gives the same size.
    size = db.Stream().GetSize();
    benchmark::DoNotOptimize(size);
  }
  SetBytes(st);
  st.counters["file_bytes"] = double(size);
  st.counters["stream_bytes"] = double(f.stream.size());
}

// Reads the table back with Get (one-shot expansion, then the columns) or GetStreamed (the
// table expanded straight into its columns a piece at a time, as `db export` reads it).
void GetTable(benchmark::State& st, std::unique_ptr<TMatrix> (TFileDB::*get)(const std::string&)) {
  auto& f = F();
  TFileDB db;
  // The container is written once, outside the loop, so only reading is timed.
  db.Put("TXMJJ", *f.table);
  for (auto _ : st) {
    auto m = (db.*get)("TXMJJ");
    // Checking the row count makes sure a failed or short read cannot pass as a fast one.
    if (!m || m->GetCount() != kRows) st.SkipWithError("reading the table failed");
    benchmark::DoNotOptimize(m);
  }
  SetBytes(st);
}
void BM_Get(benchmark::State& st) { GetTable(st, &TFileDB::Get); }
void BM_GetStreamed(benchmark::State& st) { GetTable(st, &TFileDB::GetStreamed); }

// The same with zlib doing both sides (the codec of a build without ISA-L and libdeflate).
void BM_Put_ZlibOnly(benchmark::State& st) {
  // The codec switch is process-wide. It is turned back on afterwards so that later benchmarks use
  // the fast codec.
  SetFileDBFastCodec(false);
  BM_Put(st);
  SetFileDBFastCodec(true);
}

void BM_Get_ZlibOnly(benchmark::State& st) {
  SetFileDBFastCodec(false);
  BM_Get(st);
  SetFileDBFastCodec(true);
}

void BM_TableStreamOnly_Save(benchmark::State& st) {
  auto& f = F();
  for (auto _ : st) {
    TMemoryStream s;
    f.table->SaveToStream(s);
    benchmark::DoNotOptimize(s.Memory());
  }
  SetBytes(st);
}

void BM_TableStreamOnly_Load(benchmark::State& st) {
  auto& f = F();
  for (auto _ : st) {
    TMatrix m;
    TReadOnlyMemoryStream s(f.stream);
    m.LoadFromStream(s);
    benchmark::DoNotOptimize(m.GetCount());
  }
  SetBytes(st);
}

void BM_Zlib1_Compress(benchmark::State& st) {
  auto& f = F();
  // The output buffer is allocated once, so allocation does not count toward compression time.
  std::string out(compressBound(uLong(f.stream.size())), '\0');
  uLongf n = 0;
  for (auto _ : st) {
    // compress2 uses n as both input capacity and output length, so it must be reset to the full
    // buffer size before each call.
    n = out.size();
    compress2((Bytef*)out.data(), &n, (const Bytef*)f.stream.data(), uLong(f.stream.size()), 1);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(st);
  st.counters["out_bytes"] = double(n);
}

void BM_Zlib_Expand(benchmark::State& st) {
  auto& f = F();
  // The output is sized to the exact uncompressed size that the stream was made from.
  std::string out(f.stream.size(), '\0');
  for (auto _ : st) {
    uLongf n = out.size();
    if (uncompress((Bytef*)out.data(), &n, (const Bytef*)f.zlib1.data(), uLong(f.zlib1.size())) != Z_OK)
      st.SkipWithError("zlib");
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(st);
}

#ifdef SHARERT_BENCH_LIBDEFLATE
void BM_Libdeflate1_Compress(benchmark::State& st) {
  auto& f = F();
  libdeflate_compressor* c = libdeflate_alloc_compressor(1);
  // The bound depends on the compressor and input size and is computed once, outside timing.
  std::string out(libdeflate_zlib_compress_bound(c, f.stream.size()), '\0');
  size_t n = 0;
  for (auto _ : st) {
    n = libdeflate_zlib_compress(c, f.stream.data(), f.stream.size(), out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  libdeflate_free_compressor(c);
  SetBytes(st);
  st.counters["out_bytes"] = double(n);
}

// Expanding zlib's own level-1 stream (arg 0) and the stream of the block Put stores, which
// Get expands (arg 1): the codec's work in Get is exactly the second.
void BM_Libdeflate_Expand(benchmark::State& st) {
  auto& f = F();
  // With arg 1 it expands the stored block, so Get's codec cost can be compared with expanding
  // zlib's own output.
  const std::string& z = st.range(0) ? f.stored : f.zlib1;
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  std::string out(f.stream.size(), '\0');
  for (auto _ : st) {
    if (libdeflate_zlib_decompress(d, z.data(), z.size(), out.data(), out.size(), nullptr) != LIBDEFLATE_SUCCESS)
      st.SkipWithError("libdeflate");
    benchmark::DoNotOptimize(out.data());
  }
  libdeflate_free_decompressor(d);
  SetBytes(st);
}
BENCHMARK(BM_Libdeflate1_Compress)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Libdeflate_Expand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
#endif

#ifdef SHARERT_BENCH_ISAL
void BM_Isal1_Compress(benchmark::State& st) {
  auto& f = F();
  // A fixed margin over the input size: one eighth plus 64 KiB. For a 10,000,000-byte stream that
  // is 11,315,536 bytes.
  std::string out(f.stream.size() + f.stream.size() / 8 + 65536, '\0');
  // Level 1 needs a work buffer of this default size. It is allocated once and reused by every
  // pass.
  std::vector<uint8_t> level(ISAL_DEF_LVL1_DEFAULT);
  uint32_t n = 0;
  for (auto _ : st) {
    // The stream state is set up again on each pass because a stateless call uses it up.
    isal_zstream zs;
    isal_deflate_stateless_init(&zs);
    zs.level = 1;
    zs.level_buf = level.data();
    zs.level_buf_size = uint32_t(level.size());
    zs.gzip_flag = IGZIP_ZLIB;
    // The whole input is given in one call and marked as the end, so a single stateless call
    // yields a complete zlib stream.
    zs.end_of_stream = 1;
    zs.flush = NO_FLUSH;
    zs.next_in = (uint8_t*)f.stream.data();
    zs.avail_in = uint32_t(f.stream.size());
    zs.next_out = (uint8_t*)out.data();
    zs.avail_out = uint32_t(out.size());
    if (isal_deflate_stateless(&zs) != COMP_OK) st.SkipWithError("isal");
    n = zs.total_out;
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(st);
  st.counters["out_bytes"] = double(n);
}

void BM_Isal_Expand(benchmark::State& st) {
  auto& f = F();
  std::string out(f.stream.size(), '\0');
  for (auto _ : st) {
    // Inflate state is set up again on each pass. crc_flag selects the zlib wrapper that zlib1
    // carries.
    inflate_state s;
    isal_inflate_init(&s);
    s.crc_flag = ISAL_ZLIB;
    s.next_in = (uint8_t*)f.zlib1.data();
    s.avail_in = uint32_t(f.zlib1.size());
    s.next_out = (uint8_t*)out.data();
    s.avail_out = uint32_t(out.size());
    if (isal_inflate_stateless(&s) != ISAL_DECOMP_OK) st.SkipWithError("isal inflate");
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(st);
}
BENCHMARK(BM_Isal1_Compress)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Isal_Expand)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
#endif

// ---- SQLite: the same rows, one transaction, in memory (no disk time on either side) ----

void Exec(sqlite3* db, const std::string& sql) {
  // On failure, Exec throws with SQLite's message, or "?" when no message was given, and frees
  // that message first.
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string e = err ? err : "?";
    sqlite3_free(err);
    throw std::runtime_error(e);
  }
}

// Builds an in-memory table whose columns mirror the matrix. Float maps to REAL, String to TEXT,
// and every other class, Boolean included, to INTEGER. It then inserts every row through one
// prepared statement and returns the open database to the caller.
sqlite3* SqliteWrite(TMatrix& m) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  std::string create = "CREATE TABLE T (", insert = "INSERT INTO T VALUES (";
  for (int c = 0; c < m.GetColumnCount(); ++c) {
    TMColumn* col = m.GetColumns(c);
    const char* type = col->ColumnClass() == TMColumnClass::Float ? "REAL"
                       : col->ColumnClass() == TMColumnClass::String ? "TEXT" : "INTEGER";
    // Names are put in double quotes so they are read as identifiers whatever their spelling.
    create += (c ? ", \"" : "\"") + col->Name() + "\" " + type;
    insert += c ? ",?" : "?";
  }
  Exec(db, create + ")");
  // One transaction around all 100,000 inserts means there is one commit, not one per row.
  Exec(db, "BEGIN");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &st, nullptr);
  int cols = m.GetColumnCount();
  std::vector<TMColumn*> cs(size_t(cols), nullptr);
  // Column pointers are fetched once so the row loop does not look them up per cell.
  for (int c = 0; c < cols; ++c) cs[size_t(c)] = m.GetColumns(c);
  for (int r = 0; r < m.GetCount(); ++r) {
    for (int c = 0; c < cols; ++c) {
      TMColumn* col = cs[size_t(c)];
      // Placeholders are numbered from 1, hence c + 1 here and below.
      if (col->IsNullAt(r)) {
        sqlite3_bind_null(st, c + 1);
        continue;
      }
      switch (col->ColumnClass()) {
        case TMColumnClass::Float: sqlite3_bind_double(st, c + 1, col->FloatAt(r)); break;
        case TMColumnClass::String: {
          std::string_view v = static_cast<TMBytesColumn*>(col)->StringViewAt(r);
          // SQLITE_STATIC makes SQLite use the column's own bytes without copying. They stay valid
          // because the row is stepped before the next row is bound.
          sqlite3_bind_text(st, c + 1, v.data(), int(v.size()), SQLITE_STATIC);
          break;
        }
        // Integer and Boolean columns are both bound as 64-bit integers.
        default: sqlite3_bind_int64(st, c + 1, col->Int64At(r));
      }
    }
    sqlite3_step(st);
    // Reset makes the same statement ready for the next row. New bindings replace the old ones.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  Exec(db, "COMMIT");
  return db;
}

// The database size is page count times page size. For example, 2,500 pages of 4,096 bytes give
// 10,240,000 bytes.
int64_t SqliteBytes(sqlite3* db) {
  int64_t pages = 0, size = 0;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &st, nullptr);
  if (sqlite3_step(st) == SQLITE_ROW) pages = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr);
  if (sqlite3_step(st) == SQLITE_ROW) size = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return pages * size;
}

void BM_SQLite_Write(benchmark::State& st) {
  auto& f = F();
  int64_t bytes = 0;
  for (auto _ : st) {
    sqlite3* db = SqliteWrite(*f.table);
    // The size query and the close run with the timer paused, so only building and filling the
    // table is measured.
    st.PauseTiming();
    bytes = SqliteBytes(db);
    sqlite3_close(db);
    st.ResumeTiming();
  }
  SetBytes(st);
  st.counters["file_bytes"] = double(bytes);
}

void BM_SQLite_Read(benchmark::State& st) {
  auto& f = F();
  // The database is written once outside the loop, so only reading is timed.
  sqlite3* db = SqliteWrite(*f.table);
  for (auto _ : st) {
    TMatrix m;
    // Columns are added in the same order as the source, so SELECT * positions match matrix
    // positions.
    for (int c = 0; c < f.table->GetColumnCount(); ++c)
      m.AddColumn(f.table->GetColumns(c)->ColumnClass(), f.table->GetColumns(c)->Name());
    int cols = m.GetColumnCount();
    std::vector<TMColumn*> cs(size_t(cols), nullptr);
    for (int c = 0; c < cols; ++c) cs[size_t(c)] = m.GetColumns(c);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM T", -1, &q, nullptr);
    while (sqlite3_step(q) == SQLITE_ROW) {
      m.Append();
      for (int c = 0; c < cols; ++c) {
        TMColumn* col = cs[size_t(c)];
        // Each cell is handled by the type SQLite stored. A NULL sets nothing in the appended row.
        // Booleans come back as integers, so the column class decides between SetAsBoolean and
        // SetAsInteger.
        switch (sqlite3_column_type(q, c)) {
          case SQLITE_NULL: break;
          case SQLITE_FLOAT: col->SetAsFloat(sqlite3_column_double(q, c)); break;
          case SQLITE_TEXT:
            col->SetAsString(std::string_view((const char*)sqlite3_column_text(q, c), size_t(sqlite3_column_bytes(q, c))));
            break;
          default:
            if (col->ColumnClass() == TMColumnClass::Boolean) col->SetAsBoolean(sqlite3_column_int64(q, c) != 0);
            else col->SetAsInteger(sqlite3_column_int64(q, c));
        }
      }
    }
    sqlite3_finalize(q);
    if (m.GetCount() != kRows) st.SkipWithError("rows");
    benchmark::DoNotOptimize(m.GetCount());
  }
  sqlite3_close(db);
  SetBytes(st);
}

}  // namespace

// Every benchmark reports in milliseconds and measures the CPU time of the whole process.
BENCHMARK(BM_Put)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Get)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_GetStreamed)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Put_ZlibOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Get_ZlibOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_TableStreamOnly_Save)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_TableStreamOnly_Load)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Zlib1_Compress)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Zlib_Expand)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SQLite_Write)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SQLite_Read)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
