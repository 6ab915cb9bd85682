// Project files on generated unit projects of 2,000, 20,000 and 100,000 budget items: our
// container (TProjectSaver::SaveToFile, TProjectData::LoadFromFile into a fresh project) against,
// in the same run, the same records written to and read back from an SQLite file.
//
// The SQLite side is the baseline, so it talks to the raw sqlite3 C API (no wrapper costs):
// one table per registry table that has rows (the empty ones get no table, as our file gets no
// block for them), typed columns from the record class's storable simple properties, one
// prepared INSERT with bound values per table, everything in one transaction, with
// journal_mode=OFF and synchronous=NORMAL (a whole project written into a fresh file has
// nothing for a journal to protect; NORMAL still syncs the file at commit, as our save syncs
// its file). Reading back makes a fresh TProjectData and, per table, a record per row through
// the table's NewRecord, its properties set from the columns through SetPropertyValue (the same
// per-value path our loader's LoadFromMatrix takes), and attaches it to its list, or a detail
// row to its master through the same TTableRows the loader uses; budget items are
// added inside BeginUpdate/EndUpdate as there. (The loader's later repairs -- sorting the
// summary, rebuilding item texts, the standard information rows -- are ours alone.)
//
// Memory: malloc and its kin are wrapped in this program to follow the bytes in use
// (malloc_usable_size) while one load is watched, outside the timed iterations. The loaded
// project's size is the growth from before the project is created to after the load; the peak
// is the highest growth during the load.
//
// The last benchmark of each size (BM_Goals) reports the ratios of the medians of the others
// and whether each goal is met: save >= 2.5x and load >= 2x faster than SQLite (process CPU
// time), file <= 0.6x the SQLite file, peak <= 2x the loaded project.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"
#include "Share/project/uProjectData.h"
#include "Share/project/uProjectLoader.h"
#include "Share/project/uProjectSaver.h"
#include "Share/project/uSampleProject.h"
#include "Share/storage/KvnDatabase.h"
#include "interfaces/uASQLite3.h"

// ---------------------------------------------------------------------------------------------
// Heap accounting: every allocation of the process goes through these while g_Track is set.

extern "C" {
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);
}

namespace {
std::atomic<bool> g_Track{false};
std::atomic<int64_t> g_InUse{0};
std::atomic<int64_t> g_Peak{0};

inline void Grew(void* p) {
  if (!p || !g_Track.load(std::memory_order_relaxed)) return;
  int64_t now = g_InUse.fetch_add(int64_t(malloc_usable_size(p)), std::memory_order_relaxed) +
                int64_t(malloc_usable_size(p));
  if (now > g_Peak.load(std::memory_order_relaxed)) g_Peak.store(now, std::memory_order_relaxed);
}
inline void Shrank(void* p) {
  if (p && g_Track.load(std::memory_order_relaxed))
    g_InUse.fetch_sub(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
}
}  // namespace

extern "C" {
void* malloc(size_t n) {
  void* p = __libc_malloc(n);
  Grew(p);
  return p;
}
void free(void* p) {
  Shrank(p);
  __libc_free(p);
}
void* calloc(size_t n, size_t m) {
  void* p = __libc_calloc(n, m);
  Grew(p);
  return p;
}
void* realloc(void* p, size_t n) {
  Shrank(p);
  void* q = __libc_realloc(p, n);
  // A failed realloc leaves p as it was.
  Grew(q ? q : (n ? p : nullptr));
  return q;
}
void* memalign(size_t a, size_t n) {
  void* p = __libc_memalign(a, n);
  Grew(p);
  return p;
}
void* aligned_alloc(size_t a, size_t n) { return memalign(a, n); }
int posix_memalign(void** out, size_t a, size_t n) {
  void* p = __libc_memalign(a, n);
  if (!p) return 12;  // ENOMEM
  Grew(p);
  *out = p;
  return 0;
}
void* valloc(size_t n) {
  void* p = __libc_valloc(n);
  Grew(p);
  return p;
}
void* pvalloc(size_t n) {
  void* p = __libc_pvalloc(n);
  Grew(p);
  return p;
}
}

namespace {

using namespace sharert;

struct THeapWatch {
  int64_t Base = 0;
  void Start() {
    g_InUse.store(0);
    g_Peak.store(0);
    g_Track.store(true);
  }
  int64_t Now() const { return g_InUse.load(); }
  int64_t Peak() const { return g_Peak.load(); }
  void Stop() { g_Track.store(false); }
};

double HeapInUse() {
  struct mallinfo2 m = mallinfo2();
  return double(m.uordblks + m.hblkhd);
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Per-iteration samples of one benchmark and size, for the ratios of BM_Goals.
struct TSamples {
  std::vector<double> Cpu, Wall;
  void Add(double C, double W) {
    Cpu.push_back(C);
    Wall.push_back(W);
  }
  static double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
};

// ---------------------------------------------------------------------------------------------
// The projects and their files

struct TFixture {
  int32_t Items = 0;
  std::unique_ptr<TProjectData> Project;
  TSampleCounts Counts;
  int64_t SourceRecords = 0;
  // Heap the project grows by when every table's rows are first gathered (as each save does).
  double GatherGrowthBytes = 0;
  std::string OurFile, SqlFile;
  int64_t OurBytes = 0, SqlBytes = 0;
  // Filled by the load benchmarks' watched load.
  int64_t OurLoadedRecords = 0, SqlLoadedRecords = 0;
  double OurProjectBytes = 0, OurPeakBytes = 0, OurProjectBytesMallinfo = 0;
  double SqlProjectBytes = 0, SqlPeakBytes = 0;
  double SummaryPeakBytes = 0;
  TSamples OurSave, SqlSave, OurLoad, SqlLoad, ReportSave, Summary;
};

std::string BenchFolder() {
  static std::string f = [] {
    std::filesystem::path p = std::filesystem::path(platform::TempFolder()) / ("sharert_bench_projectfile_" + std::to_string(getpid()));
    std::filesystem::create_directories(p);
    return p.string();
  }();
  return f;
}

// Removes the files when the program ends.
struct TCleanup {
  ~TCleanup() {
    std::error_code ec;
    std::filesystem::remove_all(BenchFolder(), ec);
  }
};

int64_t FileBytes(const std::string& Path) {
  std::error_code ec;
  auto n = std::filesystem::file_size(Path, ec);
  return ec ? -1 : int64_t(n);
}

TFixture& Fixture(int32_t Items) {
  static TCleanup cleanup;
  static std::map<int32_t, std::unique_ptr<TFixture>> cache;
  auto& f = cache[Items];
  if (!f) {
    f = std::make_unique<TFixture>();
    f->Items = Items;
    f->Project = std::make_unique<TProjectData>();
    f->Counts = MakeSampleProject(*f->Project, 2024, Items);
    f->SourceRecords = CountUndoRecords(*f->Project);
    double before = HeapInUse();
    for (int32_t t = 0; t < Prj_Tables().Count(); ++t) {
      bool temporary = false;
      TCustomObjList* l = f->Project->ListByTable(Prj_Tables().Rows(t)->TableName, temporary);
      if (temporary) delete l;
    }
    f->GatherGrowthBytes = HeapInUse() - before;
    f->OurFile = BenchFolder() + "/p" + std::to_string(Items) + ".Zky4";
    f->SqlFile = BenchFolder() + "/p" + std::to_string(Items) + ".sqlite";
    Need_UndoTest = false;
  }
  return *f;
}

// ---------------------------------------------------------------------------------------------
// The SQLite baseline

void Check(sqlite3* Db, int Rc, const char* What) {
  if (Rc != SQLITE_OK && Rc != SQLITE_DONE && Rc != SQLITE_ROW)
    throw std::runtime_error(std::string(What) + ": " + sqlite3_errmsg(Db));
}

void Exec(sqlite3* Db, const std::string& Sql) {
  char* err = nullptr;
  if (sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string e = err ? err : "?";
    sqlite3_free(err);
    throw std::runtime_error(Sql + ": " + e);
  }
}

std::string Quote(const std::string& Name) {
  std::string r = "\"";
  for (char c : Name) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

// The columns of a record class: its storable simple properties, each column once. A
// published property's value travels typed (no variant) through a one-cell scratch column of
// its kind, the same transfer our records make into and out of table columns; the rest goes
// through GetPropertyValue/SetPropertyValue.
struct TSqlColumn {
  int32_t Prop = 0;
  TUndoDataType Type = udtUnknow;
  std::string Name;
  const TPropAccessor* Direct = nullptr;
  std::shared_ptr<TMColumn> Cell;

  void Prepare(const TUndoProp& P) {
    if (!P.Published || !P.PropInfo || !P.PropInfo->Access) return;
    TMColumnClass cls;
    switch (Type) {
      case udtInteger: cls = TMColumnClass::Integer; break;
      case udtBoolean: cls = TMColumnClass::Boolean; break;
      case udtFloat: cls = TMColumnClass::Float; break;
      case udtString: cls = TMColumnClass::String; break;
      default: return;
    }
    Direct = P.PropInfo->Access.get();
    Cell = CreateColumn(cls, Name);
  }
  // Binds the record's value; false when it has to go through a variant.
  bool Bind(const TBaseUndoObject& Rec, sqlite3_stmt* St, int Index) const {
    if (!Direct || !Direct->WriteCell(&Rec, *Cell)) return false;
    switch (Type) {
      case udtInteger: sqlite3_bind_int64(St, Index, Cell->GetAsInt64()); break;
      case udtBoolean: sqlite3_bind_int(St, Index, Cell->GetAsBoolean() ? 1 : 0); break;
      case udtFloat: sqlite3_bind_double(St, Index, Cell->GetAsFloat()); break;
      default: {
        std::string_view v = static_cast<TMBytesColumn&>(*Cell).GetAsStringView();
        sqlite3_bind_text(St, Index, v.data(), int(v.size()), SQLITE_STATIC);  // stays until the next row
      }
    }
    return true;
  }
  // Sets the record's value from the current row; false when it has to go through a variant.
  bool Read(TBaseUndoObject& Rec, sqlite3_stmt* Q, int Index) const {
    if (!Direct) return false;
    if (sqlite3_column_type(Q, Index) == SQLITE_NULL) {
      Cell->SetNull();
    } else {
      switch (Type) {
        case udtInteger: Cell->SetAsInteger(sqlite3_column_int64(Q, Index)); break;
        case udtBoolean: Cell->SetAsBoolean(sqlite3_column_int(Q, Index) != 0); break;
        case udtFloat: Cell->SetAsFloat(sqlite3_column_double(Q, Index)); break;
        default:
          Cell->SetAsString(std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(Q, Index)),
                                             size_t(sqlite3_column_bytes(Q, Index))));
      }
    }
    return Direct->ReadCell(&Rec, *Cell);
  }
};

std::vector<TSqlColumn> ColumnsOf(TCustomObjectClass Class) {
  const TUndoPropList* l = PropMng().GetClsPropList(Class);
  std::vector<TSqlColumn> r;
  for (int32_t i = 0; i < l->Count(); ++i) {
    const TUndoProp* p = (*l)[i];
    if (!p || !p->Storable || !p->IsSimpleProp()) continue;
    const std::string& name = l->Columns()[size_t(i)];
    bool dup = false;
    for (const auto& c : r) dup = dup || SameText(c.Name, name);
    if (dup) continue;
    r.push_back({i, p->DataType, name});
    r.back().Prepare(*p);
  }
  return r;
}

const char* SqlType(TUndoDataType T) {
  switch (T) {
    case udtInteger: case udtBoolean: return "INTEGER";
    case udtFloat: return "REAL";
    case udtString: return "TEXT";
    default: return "BLOB";
  }
}

// Writes every non-empty registry table of Prj into a new SQLite file.
void SqliteSave(TProjectData& Prj, const std::string& Path) {
  std::error_code ec;
  std::filesystem::remove(Path, ec);
  sqlite3* db = nullptr;
  // One connection used by one thread: no SQLite mutexes.
  if (sqlite3_open_v2(Path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("sqlite3_open " + Path);
  }
  try {
    Exec(db, "PRAGMA journal_mode=OFF");
    Exec(db, "PRAGMA synchronous=NORMAL");
    Exec(db, "BEGIN");
    TPrjTableList& tables = Prj_Tables();
    std::vector<std::string> text;
    for (int32_t t = 0; t < tables.Count(); ++t) {
      const TPrjTable& table = *tables.Rows(t);
      bool temporary = false;
      std::unique_ptr<TCustomObjList> owned;
      TCustomObjList* list = Prj.ListByTable(table.TableName, temporary);
      if (temporary) owned.reset(list);
      if (!list || list->Count() == 0) continue;
      auto* first = dynamic_cast<TBaseUndoObject*>(list->GetItem(0));
      if (!first) continue;
      std::vector<TSqlColumn> cols = ColumnsOf(first->ClassType());
      std::string create = "CREATE TABLE " + Quote(table.TableName) + " (";
      std::string insert = "INSERT INTO " + Quote(table.TableName) + " VALUES (";
      for (size_t c = 0; c < cols.size(); ++c) {
        create += (c ? ", " : "") + Quote(cols[c].Name) + " " + SqlType(cols[c].Type);
        insert += c ? ",?" : "?";
      }
      Exec(db, create + ")");
      sqlite3_stmt* st = nullptr;
      Check(db, sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &st, nullptr), "prepare");
      text.resize(cols.size());
      TUndoPropStorage s;
      for (TCustomObject* o : *list) {
        auto* rec = static_cast<TBaseUndoObject*>(o);
        for (size_t c = 0; c < cols.size(); ++c) {
          int bind = int(c) + 1;
          if (cols[c].Bind(*rec, st, bind)) continue;
          s.PropIndex = cols[c].Prop;
          s.Value = Variant();
          if (!rec->GetPropertyValue(s) || s.Value.IsEmptyOrNull()) {
            sqlite3_bind_null(st, bind);
            continue;
          }
          switch (cols[c].Type) {
            case udtInteger: sqlite3_bind_int64(st, bind, s.Value.AsInt64()); break;
            case udtBoolean: sqlite3_bind_int(st, bind, s.Value.AsBoolean() ? 1 : 0); break;
            case udtFloat: sqlite3_bind_double(st, bind, s.Value.AsFloat()); break;
            case udtString:
              text[c] = s.Value.AsString();
              sqlite3_bind_text(st, bind, text[c].data(), int(text[c].size()), SQLITE_STATIC);
              break;
            default:
              text[c] = s.Value.AsString();
              sqlite3_bind_blob(st, bind, text[c].data(), int(text[c].size()), SQLITE_STATIC);
          }
        }
        Check(db, sqlite3_step(st), "insert");
        sqlite3_reset(st);
      }
      sqlite3_finalize(st);
    }
    Exec(db, "COMMIT");
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  Check(db, sqlite3_close(db), "close");
}

// Reads an SQLite file written by SqliteSave into Prj (fresh), record by record.
void SqliteLoad(TProjectData& Prj, const std::string& Path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(Path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("sqlite3_open " + Path);
  }
  TTableRows attach(Prj);  // detail rows onto their masters, as the loader does
  try {
    TPrjTableList& tables = Prj_Tables();
    for (int32_t t = 0; t < tables.Count(); ++t) {
      const TPrjTable& table = *tables.Rows(t);
      sqlite3_stmt* q = nullptr;
      std::string sql = "SELECT * FROM " + Quote(table.TableName);
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr) != SQLITE_OK) {
        sqlite3_finalize(q);  // no such table: the list stays as it is
        continue;
      }
      // Column -> property index, by the column names the file has.
      const TUndoPropList* props = PropMng().GetClsPropList(table.ClassType);
      int n = sqlite3_column_count(q);
      std::vector<TSqlColumn> cols(static_cast<size_t>(n));
      for (int c = 0; c < n; ++c) {
        int32_t i = props->IndexOfColumn(sqlite3_column_name(q, c));
        TSqlColumn& col = cols[size_t(c)];
        col.Prop = -1;
        if (i < 0 || !(*props)[i]->IsSimpleProp()) continue;
        col.Prop = i;
        col.Type = (*props)[i]->DataType;
        col.Name = sqlite3_column_name(q, c);
        col.Prepare(*(*props)[i]);
      }
      TCustomObjList* list = table.ObjList(&Prj);
      const bool items = list && list == Prj.XMJJList();
      if (items) Prj.XMJJList()->BeginUpdate();
      TUndoPropStorage s;
      while (true) {
        int rc = sqlite3_step(q);
        if (rc == SQLITE_DONE) break;
        Check(db, rc, "select");
        TBaseUndoObject* rec = table.NewRecord(Prj.GLJHZList());
        for (int c = 0; c < n; ++c) {
          const TSqlColumn& col = cols[size_t(c)];
          if (col.Prop < 0 || col.Read(*rec, q, c)) continue;
          s.PropIndex = col.Prop;
          switch (sqlite3_column_type(q, c)) {
            case SQLITE_NULL: s.Value = Variant::Null(); break;
            case SQLITE_INTEGER:
              if (col.Type == udtBoolean) s.Value = Variant(sqlite3_column_int(q, c) != 0);
              else s.Value = IntVariant(sqlite3_column_int64(q, c));
              break;
            case SQLITE_FLOAT: s.Value = Variant(sqlite3_column_double(q, c)); break;
            default: {
              auto* p = reinterpret_cast<const char*>(sqlite3_column_text(q, c));
              s.Value = Variant(std::string(p ? p : "", size_t(sqlite3_column_bytes(q, c))));
            }
          }
          rec->SetPropertyValue(s);
        }
        if (list) {
          list->Add(rec);
        } else {
          std::unique_ptr<TBaseUndoObject> row(rec);
          attach.Attach(table, row);  // a row without its master goes
        }
      }
      if (items) Prj.XMJJList()->EndUpdate();
      sqlite3_finalize(q);
    }
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  sqlite3_close(db);
}

// ---------------------------------------------------------------------------------------------
// Benchmarks

void Counters(benchmark::State& St, const TFixture& F) {
  St.counters["records"] = double(F.SourceRecords);
}

// Times one body with both clocks and keeps the sample.
template <class Body> void Timed(TSamples& S, Body&& B) {
  double c = CpuSeconds(), w = WallSeconds();
  B();
  S.Add(CpuSeconds() - c, WallSeconds() - w);
}

void BM_Ours_Save(benchmark::State& St) {
  TFixture& f = Fixture(int32_t(St.range(0)));
  for (auto _ : St) {
    Timed(f.OurSave, [&] {
      TProjectSaver saver(f.Project.get());
      saver.SaveToFile(f.OurFile);
    });
  }
  f.OurBytes = FileBytes(f.OurFile);
  Counters(St, f);
  St.counters["file_bytes"] = double(f.OurBytes);
}

void BM_SQLite_Save(benchmark::State& St) {
  TFixture& f = Fixture(int32_t(St.range(0)));
  for (auto _ : St) Timed(f.SqlSave, [&] { SqliteSave(*f.Project, f.SqlFile); });
  f.SqlBytes = FileBytes(f.SqlFile);
  Counters(St, f);
  St.counters["file_bytes"] = double(f.SqlBytes);
}

// The report writer (`sharert project export-sqlite` without a definition file) against the
// same tables as SqliteSave: created from the same statements, with the same pragmas, then
// filled by TProjectSaver::SaveTablesToSQLite in one transaction.
// The report tables of the project's non-empty tables, as BM_SQLite_Save lays them out.
struct TReportTables {
  std::vector<std::string> Names, Creates;
};

TReportTables ReportTablesOf(TProjectData& Prj) {
  TReportTables r;
  TPrjTableList& tables = Prj_Tables();
  for (int32_t t = 0; t < tables.Count(); ++t) {
    const TPrjTable& table = *tables.Rows(t);
    bool temporary = false;
    TCustomObjList* list = Prj.ListByTable(table.TableName, temporary);
    std::unique_ptr<TCustomObjList> owned(temporary ? list : nullptr);
    if (!list || list->Count() == 0) continue;
    auto* first = dynamic_cast<TBaseUndoObject*>(list->GetItem(0));
    if (!first) continue;
    std::vector<TSqlColumn> cols = ColumnsOf(first->ClassType());
    std::string create = "CREATE TABLE " + Quote(table.TableName) + " (";
    for (size_t c = 0; c < cols.size(); ++c) create += (c ? ", " : "") + Quote(cols[c].Name) + " " + SqlType(cols[c].Type);
    r.Names.push_back(table.TableName);
    r.Creates.push_back(create + ")");
  }
  return r;
}

// A fresh database with the report tables, filled by the report writer. The tables are known
// beforehand (as a report template has them), so the rows are gathered once, by the writer.
void ReportSave(TProjectData& Prj, const TReportTables& Tables, const std::string& Path) {
  std::error_code ec;
  std::filesystem::remove(Path, ec);
  TASQLite3DB db;
  db.SetDatabase(Path);
  db.Open();
  db.ExecSQL("PRAGMA journal_mode=OFF");
  db.ExecSQL("PRAGMA synchronous=NORMAL");
  for (const std::string& create : Tables.Creates) db.ExecSQL(create);
  TProjectSaver(&Prj).SaveTablesToSQLite(db, Tables.Names);
  db.Close();
}

void BM_Report_Save(benchmark::State& St) {
  TFixture& f = Fixture(int32_t(St.range(0)));
  const std::string path = f.SqlFile + ".report";
  const TReportTables tables = ReportTablesOf(*f.Project);
  for (auto _ : St) Timed(f.ReportSave, [&] { ReportSave(*f.Project, tables, path); });
  Counters(St, f);
  St.counters["file_bytes"] = double(FileBytes(path));
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

// One load into a fresh project while the heap is watched; fills the memory figures.
template <class Load> void WatchedLoad(Load&& L, int64_t& Records, double& ProjectBytes, double& PeakBytes,
                                       double* MallinfoBytes = nullptr) {
  malloc_trim(0);
  double before = HeapInUse();
  THeapWatch w;
  w.Start();
  auto prj = std::make_unique<TProjectData>();
  L(*prj);
  int64_t after = w.Now();
  int64_t peak = w.Peak();
  w.Stop();
  if (MallinfoBytes) *MallinfoBytes = HeapInUse() - before;
  Records = CountUndoRecords(*prj);
  ProjectBytes = double(after);
  PeakBytes = double(peak);
}

void MemoryCounters(benchmark::State& St, int64_t Records, double Project, double Peak) {
  St.counters["loaded_records"] = double(Records);
  St.counters["project_MB"] = Project / 1048576.0;
  St.counters["load_peak_MB"] = Peak / 1048576.0;
  St.counters["peak_per_project"] = Project > 0 ? Peak / Project : 0;
}

void BM_Ours_Load(benchmark::State& St) {
  TFixture& f = Fixture(int32_t(St.range(0)));
  if (FileBytes(f.OurFile) <= 0) TProjectSaver(f.Project.get()).SaveToFile(f.OurFile);
  for (auto _ : St) {
    std::unique_ptr<TProjectData> prj;
    Timed(f.OurLoad, [&] {
      prj = std::make_unique<TProjectData>();
      prj->LoadFromFile(f.OurFile);
    });
    St.PauseTiming();
    prj.reset();
    St.ResumeTiming();
  }
  WatchedLoad([&](TProjectData& P) { P.LoadFromFile(f.OurFile); }, f.OurLoadedRecords, f.OurProjectBytes,
              f.OurPeakBytes, &f.OurProjectBytesMallinfo);
  Counters(St, f);
  MemoryCounters(St, f.OurLoadedRecords, f.OurProjectBytes, f.OurPeakBytes);
  St.counters["project_MB_mallinfo"] = f.OurProjectBytesMallinfo / 1048576.0;
  if (f.OurLoadedRecords != f.SourceRecords)
    std::fprintf(stderr, "note: ours loaded %lld records of %lld (size %d)\n", (long long)f.OurLoadedRecords,
                 (long long)f.SourceRecords, f.Items);
}

// What `sharert project info` reads: the information tables and every table's stored row
// count. Judged against the full load above (time and peak heap).
constexpr const char* kInfoTables = "TPrjInfo;TVERSION;TPrjAddInfo";

void BM_Ours_Summary(benchmark::State& St) {
  TFixture& f = Fixture(int32_t(St.range(0)));
  if (FileBytes(f.OurFile) <= 0) TProjectSaver(f.Project.get()).SaveToFile(f.OurFile);
  for (auto _ : St) {
    Timed(f.Summary, [&] {
      TProjectData prj;
      benchmark::DoNotOptimize(prj.LoadSummaryFromFile(f.OurFile, kInfoTables));
    });
  }
  int64_t records = 0;
  double project = 0;
  WatchedLoad([&](TProjectData& P) { P.LoadSummaryFromFile(f.OurFile, kInfoTables); }, records, project,
              f.SummaryPeakBytes);
  St.counters["summary_peak_MB"] = f.SummaryPeakBytes / 1048576.0;
}

void BM_SQLite_Load(benchmark::State& St) {
  TFixture& f = Fixture(int32_t(St.range(0)));
  if (FileBytes(f.SqlFile) <= 0) SqliteSave(*f.Project, f.SqlFile);
  for (auto _ : St) {
    std::unique_ptr<TProjectData> prj;
    Timed(f.SqlLoad, [&] {
      prj = std::make_unique<TProjectData>();
      SqliteLoad(*prj, f.SqlFile);
    });
    St.PauseTiming();
    prj.reset();
    St.ResumeTiming();
  }
  WatchedLoad([&](TProjectData& P) { SqliteLoad(P, f.SqlFile); }, f.SqlLoadedRecords, f.SqlProjectBytes,
              f.SqlPeakBytes);
  Counters(St, f);
  MemoryCounters(St, f.SqlLoadedRecords, f.SqlProjectBytes, f.SqlPeakBytes);
  if (f.SqlLoadedRecords != f.SourceRecords)
    std::fprintf(stderr, "note: SQLite loaded %lld records of %lld (size %d)\n", (long long)f.SqlLoadedRecords,
                 (long long)f.SourceRecords, f.Items);
}

// The ratios of the medians measured above, and the goals. Costs nothing itself. Saving and
// loading use both cores; the goals are judged on the CPU time of both threads together, so
// that they hold on a busy machine. The wall-clock ratios are given beside them.
void BM_Goals(benchmark::State& St) {
  TFixture& f = Fixture(int32_t(St.range(0)));
  for (auto _ : St) benchmark::DoNotOptimize(f.Items);
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
  double save = ratio(TSamples::Median(f.SqlSave.Cpu), TSamples::Median(f.OurSave.Cpu));
  double load = ratio(TSamples::Median(f.SqlLoad.Cpu), TSamples::Median(f.OurLoad.Cpu));
  double saveWall = ratio(TSamples::Median(f.SqlSave.Wall), TSamples::Median(f.OurSave.Wall));
  double loadWall = ratio(TSamples::Median(f.SqlLoad.Wall), TSamples::Median(f.OurLoad.Wall));
  double size = ratio(double(f.OurBytes), double(f.SqlBytes));
  double peak = ratio(f.OurPeakBytes, f.OurProjectBytes);
  St.counters["ours_save_cpu_ms"] = TSamples::Median(f.OurSave.Cpu) * 1e3;
  St.counters["sql_save_cpu_ms"] = TSamples::Median(f.SqlSave.Cpu) * 1e3;
  St.counters["ours_load_cpu_ms"] = TSamples::Median(f.OurLoad.Cpu) * 1e3;
  St.counters["sql_load_cpu_ms"] = TSamples::Median(f.SqlLoad.Cpu) * 1e3;
  St.counters["save_sql_per_ours"] = save;
  St.counters["report_per_sql_save"] = ratio(TSamples::Median(f.ReportSave.Cpu), TSamples::Median(f.SqlSave.Cpu));
  St.counters["load_sql_per_ours"] = load;
  St.counters["save_sql_per_ours_wall"] = saveWall;
  St.counters["load_sql_per_ours_wall"] = loadWall;
  St.counters["size_ours_per_sql"] = size;
  St.counters["ours_file_MB"] = double(f.OurBytes) / 1048576.0;
  St.counters["sql_file_MB"] = double(f.SqlBytes) / 1048576.0;
  St.counters["peak_per_project"] = peak;
  St.counters["gather_growth_MB"] = f.GatherGrowthBytes / 1048576.0;
  St.counters["summary_per_load_cpu"] = ratio(TSamples::Median(f.Summary.Cpu), TSamples::Median(f.OurLoad.Cpu));
  St.counters["summary_per_load_peak"] = ratio(f.SummaryPeakBytes, f.OurPeakBytes);
  St.counters["goal_save_2.5x"] = save >= 2.5;
  St.counters["goal_load_2x"] = load >= 2.0;
  St.counters["goal_summary_5pct"] = St.counters["summary_per_load_cpu"] <= 0.05;
  St.counters["goal_summary_peak_10pct"] = St.counters["summary_per_load_peak"] <= 0.10;
  St.counters["goal_size_0.6x"] = size > 0 && size <= 0.6;
  St.counters["goal_peak_2x"] = peak > 0 && peak < 2.0;
}

void Sizes(benchmark::internal::Benchmark* B) {
  B->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

BENCHMARK(BM_Ours_Save)->Arg(2000)->Apply(Sizes);
BENCHMARK(BM_SQLite_Save)->Arg(2000)->Apply(Sizes);
BENCHMARK(BM_Report_Save)->Arg(2000)->Apply(Sizes);
BENCHMARK(BM_Ours_Load)->Arg(2000)->Apply(Sizes);
BENCHMARK(BM_SQLite_Load)->Arg(2000)->Apply(Sizes);
BENCHMARK(BM_Ours_Summary)->Arg(2000)->Apply(Sizes);
BENCHMARK(BM_Goals)->Arg(2000)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_Ours_Save)->Arg(20000)->Apply(Sizes);
BENCHMARK(BM_SQLite_Save)->Arg(20000)->Apply(Sizes);
BENCHMARK(BM_Report_Save)->Arg(20000)->Apply(Sizes);
BENCHMARK(BM_Ours_Load)->Arg(20000)->Apply(Sizes);
BENCHMARK(BM_SQLite_Load)->Arg(20000)->Apply(Sizes);
BENCHMARK(BM_Ours_Summary)->Arg(20000)->Apply(Sizes);
BENCHMARK(BM_Goals)->Arg(20000)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_Ours_Save)->Arg(100000)->Apply(Sizes);
BENCHMARK(BM_SQLite_Save)->Arg(100000)->Apply(Sizes);
BENCHMARK(BM_Report_Save)->Arg(100000)->Apply(Sizes);
BENCHMARK(BM_Ours_Load)->Arg(100000)->Apply(Sizes);
BENCHMARK(BM_SQLite_Load)->Arg(100000)->Apply(Sizes);
BENCHMARK(BM_Ours_Summary)->Arg(100000)->Apply(Sizes);
BENCHMARK(BM_Goals)->Arg(100000)->Iterations(1)->MeasureProcessCPUTime();

}  // namespace
