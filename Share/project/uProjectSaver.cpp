/*
 * Writes a project's tables into a container and, on request, into report databases. WriteTables
 * gathers the rows of every registered table, detail rows in one pass over their masters, then two
 * threads turn each table into a matrix and a prepared block; the blocks go into the container in
 * registry order, followed by each companion project embedded as a container of its own. Progress
 * splits 0..100 into StageCount stages and is reported only from the thread that started the save.
 * The SQLite and ODBC exports match the requested tables to those the database already has, empty
 * each one and insert the records inside one transaction. Where a property's kind fits its field's
 * type, the SQLite path binds the value directly instead of going through a Variant.
 */
#include "Share/project/uProjectSaver.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <future>

#include "Share/platform/Exception.h"
#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"
#include "Share/project/uProjectData.h"
#include "Share/storage/KvnDatabase.h"
#include "Share/exchange/uZkyKvnDBExchange.h"
#include "interfaces/uASQLite3.h"
#include "interfaces/uDatabase.h"
#include "interfaces/uOdbcDB.h"
#include "interfaces/uMatrix.h"

namespace sharert {

namespace {

using Clock = std::chrono::steady_clock;

int64_t MillisSince(Clock::time_point Start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - Start).count();
}

// std::nearbyint uses the current rounding mode, which by default rounds halves to even: 2.5 gives
// 2 and 3.5 gives 4.
int Round(double x) { return int(std::nearbyint(x)); }

// With TemplateFlag set, only tables with these names (compared case-blind) are written.
constexpr const char* kTemplateTables[] = {"TXMJJ",     "TPrjAddInfo",      "TPrjOption", "TDocMng",
                                           "TBlobMng", "TDetailTableInfo", "TPrjInfo"};

// Decided by the first item alone; a list whose first item is null is not a blob list.
bool IsBlobList(const TCustomObjList& List) {
  return List.Count() > 0 && List.GetItem(0) && List.GetItem(0)->ClassName() == kBlobTable;
}

}  // namespace

// Clearing the columns first lets the list's first record define them, since ListToMatrix writes
// columns only into a matrix that has none.
void RecordsToMatrix(TCustomObjList& List, TMatrix& Matrix) {
  Matrix.ClearColumns();
  TProjectSaver(nullptr).ListToMatrix(List, Matrix);
}

// The reporting thread starts as the constructing thread; WriteTables resets it to whichever
// thread calls it.
TProjectSaver::TProjectSaver(TProjectData* Project) : FProject(Project), FReporter(std::this_thread::get_id()) {}

TProjectSaver::~TProjectSaver() = default;

bool TProjectSaver::IsSptTable(const std::string& Name) {
  for (const char* t : kTemplateTables)
    if (SameText(Name, t)) return true;
  return false;
}

// One stage gives the whole 0..100 range to the table rows.
void TProjectSaver::SaveToFile(const std::string& FileName) {
  // The former file is not deleted first: the new one replaces it only once complete.
  StageCount = 1;
  Stage = 0;
  DoSaveAsKvnDB(FileName);
}

// The container's ident depends only on whether an audit companion exists.
void TProjectSaver::DoSaveAsKvnDB(const std::string& FileName) {
  TFileDB db;
  db.SetVersion(1);
  db.SetIdent(FProject->SndPrjData() ? kPrjIdentAudit : kPrjIdentPlain);
  DoSave(db);
  db.SaveToFile(FileName);
}

// Unlike DoSave, this embeds only the SndPrj companion, not the two older ones, and sends no final
// 100 percent report.
std::unique_ptr<TFileDB> TProjectSaver::SaveAsMemory() {
  auto db = std::make_unique<TFileDB>();
  db->SetVersion(1);
  db->SetIdent(FProject->SndPrjData() ? kPrjIdentAudit : kPrjIdentPlain);
  WriteTables(*db);
  if (FProject->SndPrjData()) SaveAuditPrj(*db, kSndPrjBlock);
  return db;
}

// Tables come first, then the companions in a fixed order. The closing 100 is sent only for a
// single-stage save; in SaveAsZky the conversion stage reports the rest.
void TProjectSaver::DoSave(TFileDB& FileDB) {
  WriteTables(FileDB);
  if (FProject->SndPrjData()) SaveAuditPrj(FileDB, kSndPrjBlock);
  if (FProject->OldPrjData1()) SaveAuditPrj(FileDB, kOldSndPrjBlock);
  if (FProject->OldPrjData2()) SaveAuditPrj(FileDB, kOldAudPrjBlock);
  if (OnProgress && StageCount == 1) Report(100);
}

void TProjectSaver::WriteTables(TFileDB& FileDB) {
  // The rows of every table, gathered once: counted first for the progress, then written.
  struct TRows {
    // Hold owns a list built here when the project keeps none for the table; List points to that
    // list or to the project's own. Written marks the tables that produced a Block.
    const TPrjTable* Table;
    TCustomObjList* List;
    std::unique_ptr<TCustomObjList> Hold;  // a list gathered for the occasion
    TFileDB::TPreparedTable Block;
    int64_t RowCount = 0;
    bool Written = false;
  };
  FSaved = 0;
  FTotal = 0;
  // ShowProgress reports only from this thread, so calls made on the helper thread return at once.
  FReporter = std::this_thread::get_id();
  TPrjTableList& tables = Prj_Tables();
  std::vector<TRows> rows;
  rows.reserve(size_t(tables.Count()));
  // The rows of the detail tables are gathered together, one pass over each master table.
  TTableRows gather(*FProject);
  std::vector<TTableRows::TGatherJob> details;
  // A table without a project list gets a held list. Single tables are gathered at once and detail
  // tables are queued for one GatherDetails call. A table that is neither keeps its empty list and
  // is skipped below.
  for (int32_t i = 0; i < tables.Count(); ++i) {
    TRows r{tables.Rows(i), nullptr, nullptr, {}, 0, false};
    r.List = gather.ListOf(*r.Table);
    if (!r.List) {
      r.Hold = std::make_unique<TCustomObjList>(false);
      r.List = r.Hold.get();
      if (r.Table->IsSingle())
        gather.Gather(*r.Table, *r.List, true);
      else if (r.Table->IsDetail())
        details.push_back({r.Table, r.List});
    }
    rows.push_back(std::move(r));
  }
  gather.GatherDetails(details, true);
  // FTotal counts the rows of every table, including those the template filter leaves out.
  for (const TRows& r : rows) FTotal += r.List->Count();

  // The tables are independent: two threads take them, largest first, each writing the
  // records into a table of its own and serialising it straight into the compressor (each
  // column dropped once it is in). The blocks then go into
  // the container in registry order.
  std::vector<TRows*> jobs;
  // Empty tables, and non-template tables when TemplateFlag is set, get no job and therefore no
  // block.
  for (TRows& r : rows)
    if (r.List->Count() > 0 && !(TemplateFlag && !IsSptTable(r.Table->TableName))) jobs.push_back(&r);
  // stable_sort keeps registry order among equal counts. For example, counts 10, 500, 500 run as
  // the first 500, then the second 500, then 10.
  std::stable_sort(jobs.begin(), jobs.end(), [](const TRows* a, const TRows* b) { return a->List->Count() > b->List->Count(); });
  // Each next++ hands out a distinct index, so no table is taken twice; an index at or past
  // jobs.size() ends a worker.
  std::atomic<size_t> next{0};
  auto work = [this, &jobs, &next] {
    // Each worker reuses one matrix and clears its columns before every table.
    TMatrix m;
    for (size_t i; (i = next++) < jobs.size();) {
      TRows& r = *jobs[i];
      m.ClearColumns();
      ListToMatrix(*r.List, m);
      r.RowCount = m.GetCount();
      r.Block = TFileDB::PrepareTableAndClear(m);
      r.Written = true;
    }
  };
  // The work runs on one helper thread plus the calling thread.
  std::future<void> other = std::async(std::launch::async, work);
  try {
    work();
  } catch (...) {
    next = jobs.size();  // the other thread stops after its table
    // wait rather than get: the helper's own exception, if any, is dropped and the first one
    // caught here is rethrown.
    other.wait();
    throw;
  }
  // get rethrows an exception raised on the helper thread.
  other.get();
  // Blocks enter the container in registry order whatever order the workers finished in.
  for (TRows& r : rows)
    if (r.Written) FileDB.PutPreparedTable(r.Table->TableName, r.Block, r.RowCount);
}

void TProjectSaver::ListToMatrix(TCustomObjList& List, TMatrix& Matrix) {
  // An empty list adds nothing, not even columns.
  if (List.Count() == 0) return;
  auto start = Clock::now();
  const bool blobs = IsBlobList(List);
  std::string className = List.GetItem(0) ? List.GetItem(0)->ClassName() : std::string();
  TColumnMap map;
  // On any exit, including a throw, only the TTmpCol entries of the map are deleted, last to
  // first; other entries are not owned here.
  struct FreeMap {
    TColumnMap& map;
    ~FreeMap() {
      for (auto it = map.rbegin(); it != map.rend(); ++it)
        if (dynamic_cast<TTmpCol*>(*it)) delete *it;
    }
  } freeMap{map};
  TCustomObjectClass rowClass = nullptr;
  if (!blobs) {
    auto* first = dynamic_cast<TBaseUndoObject*>(List.GetItem(0));
    if (!first) throw Exception("ListToMatrix: unknow object type");
    rowClass = first->ClassType();
    // A matrix that already has columns keeps them, so several lists can be appended to one
    // matrix.
    if (Matrix.GetColumnCount() == 0) first->WriteMatrixColumns(&Matrix);
    if (STRUCTURAL_TABLE) first->GetMatrixMapList(&Matrix, map);
    // Blob lists skip this block entirely, so rowClass stays null for them.
    Matrix.ReserveRows(size_t(Matrix.GetCount()) + size_t(List.Count()));
  }
  // Blobs and structural tables go one record at a time, with a progress call per record.
  if (blobs || STRUCTURAL_TABLE) {
    for (TCustomObject* o : List) {
      ShowProgress();
      if (blobs) {
        auto* b = dynamic_cast<TBlobMng*>(o);
        if (!b) throw Exception("ListToMatrix: unknow object type");
        BlobObjToMatrix(b, Matrix);
      } else {
        auto* r = dynamic_cast<TBaseUndoObject*>(o);
        if (!r) throw Exception("ListToMatrix: unknow object type");
        // The map is set only for this record's write and then cleared, because the map is freed
        // when this method returns.
        r->SetColumnMap(&map);
        ObjectToMatrix(r, Matrix);
        r->SetColumnMap(nullptr);
      }
      ++FSaved;
    }
  } else {
    // Rows of one table are mostly of one class (the cast is checked once for it); each run
    // of rows of one class goes in column by column, in batches.
    constexpr size_t kBatch = 4096;
    std::vector<TBaseUndoObject*> batch;
    batch.reserve(kBatch);
    auto flush = [&] {
      TBaseUndoObject::WriteRecordsToMatrix(batch.data(), batch.size(), Matrix);
      FSaved += int32_t(batch.size());
      batch.clear();
      ShowProgress();
    };
    for (TCustomObject* o : List) {
      // The cheap static_cast applies only when the exact class matches the first record's class.
      // A null item fails the dynamic_cast and throws.
      auto* r = o && o->ClassType() == rowClass ? static_cast<TBaseUndoObject*>(o) : dynamic_cast<TBaseUndoObject*>(o);
      if (!r) throw Exception("ListToMatrix: unknow object type");
      // A batch is flushed when it is full or the class changes. For example, 5000 rows of class A
      // followed by 10 of class B go as 4096 A, then 904 A, then 10 B.
      if (!batch.empty() && (batch.size() == kBatch || r->ClassType() != batch.front()->ClassType())) flush();
      batch.push_back(r);
    }
    if (!batch.empty()) flush();
  }
  int64_t ms = MillisSince(start);
  // Only conversions that took at least one millisecond are logged.
  if (ms > 0) MsgOut("SaveTime " + className + "  " + std::to_string(ms));
}

void TProjectSaver::ObjectToMatrix(TBaseUndoObject* Object, TMatrix& Matrix) {
  if (Matrix.GetColumnCount() == 0) Object->WriteMatrixColumns(&Matrix);
  Matrix.Append();
  Object->WriteToMatrix(&Matrix);
}

// Blob rows always use two columns, ID and Content, whatever the matrix was given.
void TProjectSaver::BlobObjToMatrix(TBlobMng* Blob, TMatrix& Matrix) {
  if (Matrix.GetColumnCount() == 0) {
    Matrix.AddColumn(TMColumnClass::Integer, "ID");
    Matrix.AddColumn(TMColumnClass::Blob, "Content");
  }
  // A content that was never read from the working copy is read now: writing the record
  // without it would drop the document from the new file.
  if (!Blob->Content) FProject->BlobMng(Blob->BlobID, true);
  // A blob whose content is still missing, or is empty after the read, gets no row and is left out
  // of the file.
  if (!Blob->Content || Blob->Content->GetSize() < 1) return;
  Matrix.Append();
  Matrix.GetColumn("ID")->SetAsInteger(Blob->BlobID);
  Matrix.GetColumn("Content")->SetAsString(Blob->Content->Data());
}

void TProjectSaver::Report(int32_t Percent) {
  // Repeated percentages are not sent again.
  if (Percent == FLastPercent) return;
  FLastPercent = Percent;
  OnProgress(Percent);
}

// Example: StageCount 2 gives a step of 50. With Stage 1 and 30 of 60 rows saved, Round(0.5*50) +
// 50 = 75. The step is integer: StageCount 3 gives 33.
void TProjectSaver::ShowProgress() {
  if (!OnProgress || std::this_thread::get_id() != FReporter) return;
  int32_t step = 100 / std::max(StageCount, 1);
  int32_t p = FTotal >= 1 ? Round(double(FSaved) / FTotal * step) + Round(double(Stage) * step) : 0;
  Report(p);
}

// Maps the conversion's own 0..100 into the current stage. With StageCount 2, Stage 1 and Percent
// 40, the result is Round(0.4*50) + 50 = 70.
void TProjectSaver::OnSaveZkyProgress(int32_t Percent) {
  if (!OnProgress) return;
  int32_t step = 100 / std::max(StageCount, 1);
  Report(Round(Percent / 100.0 * step) + Round(double(Stage) * step));
}

void TProjectSaver::SaveAuditPrj(TFileDB& FileDB, const std::string& Name) {
  TProjectData* sub = Name == kSndPrjBlock      ? FProject->SndPrjData()
                      : Name == kOldSndPrjBlock ? FProject->OldPrjData1()
                      : Name == kOldAudPrjBlock ? FProject->OldPrjData2()
                                                : nullptr;
  // A block name not listed above, or a companion that is absent, writes nothing.
  if (!sub) return;
  // The companion's own container is built in memory and embedded as it would be written.
  sub->StampModifyDate();
  // The nested saver counts its own rows but reports to the same progress handler.
  TProjectSaver saver(sub);
  saver.OnProgress = OnProgress;
  saver.TemplateFlag = sub->IsTemplate();
  TFileDB db;
  db.SetVersion(1);
  db.SetIdent(sub->SndPrjData() ? kPrjIdentAudit : kPrjIdentPlain);
  saver.DoSave(db);
  // Rewound so that PutFile copies the nested container from its first byte.
  db.Stream().SetPosition(0);
  FileDB.PutFile(Name, db.Stream());
}

// ---- report databases ----

void TProjectSaver::SaveTablesToSQLite(const std::string& FileName, const std::vector<std::string>& Tables) {
  // An empty request returns before the file is even checked.
  if (Tables.empty()) return;
  // The tables are written into those the database has: opening a missing one would make an
  // empty database and write nothing at all.
  if (platform::GetPathKind(FileName) != platform::PathKind::File)
    throw EStreamError("Cannot open file \"" + FileName + "\". " +
                       (platform::GetPathKind(FileName) == platform::PathKind::None ? std::strerror(ENOENT)
                                                                                   : "not a regular file"));
  TASQLite3DB db;
  db.SetDatabase(FileName);
  db.SetPassword("");
  SaveTablesToSQLite(db, Tables);
}

// Requested names are matched case-blind against the database's tables and written under the
// database's spelling. Names it lacks are skipped silently. All tables share one transaction, so
// any failure rolls back every one of them.
void TProjectSaver::SaveTablesToSQLite(TASQLite3DB& DB, const std::vector<std::string>& Tables) {
  if (Tables.empty()) return;
  if (!DB.Connected()) DB.Open();
  std::vector<std::string> present;
  DB.GetTableNames(present);
  DB.StartTransaction();
  try {
    for (const std::string& name : Tables)
      for (const std::string& have : present)
        if (SameText(have, name)) {
          SaveToSQLiteByTable(DB, have);
          break;
        }
    DB.Commit();
  } catch (...) {
    if (DB.InTransaction()) DB.Rollback();
    throw;
  }
}

// When "_zky" or "_snd" appears anywhere in the name (case-blind), the last four characters are
// cut to find the project list. For example, "TGLJHZ_Zky" reads the list "TGLJHZ".
void TProjectSaver::SaveToSQLiteByTable(TASQLite3DB& DB, const std::string& Name) {
  auto start = Clock::now();
  std::string listName = Name;
  std::string lower = LowerCase(Name);
  if ((lower.find("_zky") != std::string::npos || lower.find("_snd") != std::string::npos) && listName.size() >= 4)
    listName.erase(listName.size() - 4);
  bool temp = false;
  std::unique_ptr<TCustomObjList> hold;
  // temp set means the list was built for this call; hold then frees it on return.
  TCustomObjList* l = FProject->ListByTable(listName, temp);
  if (temp) hold.reset(l);
  MsgOut("GetList user time:" + std::to_string(MillisSince(start)));
  // Old rows are deleted inside the caller's transaction, so a later failure restores them.
  DB.ExecSQL("delete from " + QuoteIdentifier(Name));
  start = Clock::now();
  TASQLite3Table table(&DB);
  table.SetTableName(Name);
  table.Open();
  ListToSQLite(*l, table);
  table.Close();
  MsgOut("ListToSQLite user time:" + std::to_string(MillisSince(start)));
}

// Stage 0 writes the container to a temporary file and stage 1 converts it; TRemove deletes the
// temporary file on every exit, including a throw.
void TProjectSaver::SaveAsZky(const std::string& FileName, int32_t Kind) {
  StageCount = 2;
  Stage = 0;
  std::string temp = platform::NewTempFileName(".kvn");
  struct TRemove {
    std::string f;
    ~TRemove() { std::remove(f.c_str()); }
  } remove{temp};
  DoSaveAsKvnDB(temp);
  Stage = 1;
  SaveKvnAsZky(temp, FileName, Kind, [this](int p) { OnSaveZkyProgress(p); });
}

void TProjectSaver::SaveTablesToMdb(const std::string& FileName, const std::vector<std::string>& Tables) {
  if (Tables.empty()) return;
  // Any other file is handled as a SQLite database.
  if (DetectDatabaseKind(FileName) == TDatabaseKind::Access) TDatabase::OpenForWrite(FileName);  // refused
  SaveTablesToSQLite(FileName, Tables);
}

// Unlike the SQLite path, the name is used for the project list as given, with no suffix cut.
void TProjectSaver::SaveToQueryByTable(TDatabase& DB, const std::string& Name) {
  bool temp = false;
  std::unique_ptr<TCustomObjList> hold;
  TCustomObjList* l = FProject->ListByTable(Name, temp);
  if (temp) hold.reset(l);
  DB.ExecSQL("delete from " + QuoteIdentifier(Name));
  std::unique_ptr<TDataSet> q = DB.OpenTable(Name);
  ListToQuery(*l, *q);
}

void TProjectSaver::SaveTablesToSQLiteODBC(const std::string& FileName, const std::vector<std::string>& Tables) {
  if (Tables.empty()) return;
  if (platform::GetPathKind(FileName) != platform::PathKind::File)
    throw EStreamError("Cannot open file \"" + FileName + "\". " +
                       (platform::GetPathKind(FileName) == platform::PathKind::None ? std::strerror(ENOENT)
                                                                                   : "not a regular file"));
  auto db = TOdbcDatabase::Connect(SQLiteOdbcConnectionString(FileName), FileName);
  SaveTablesToSQLiteODBC(*db, Tables);
}

// Matches tables exactly as the SQLite variant does and writes them in one transaction.
void TProjectSaver::SaveTablesToSQLiteODBC(TOdbcDatabase& DB, const std::vector<std::string>& Tables) {
  if (Tables.empty()) return;
  std::vector<std::string> present = DB.GetTableNames();
  DB.StartTransaction();
  try {
    for (const std::string& name : Tables)
      for (const std::string& have : present)
        if (SameText(have, name)) {
          SaveToQueryByTable(DB, have);
          break;
        }
    DB.Commit();
  } catch (...) {
    DB.Rollback();
    throw;
  }
}

namespace {

// One property that feeds a field of a report table, and how its value gets there.
struct TSqlSource {
  // Variant_ sends the value through a Variant; the other kinds bind an integer, 0/1, double or
  // text directly.
  enum TBind : uint8_t { Variant_, Int_, Bool_, Float_, Text_ };
  int32_t Prop = 0;
  TUndoDataType Type = udtUnknow;
  TBind Bind = Variant_;
  const TPropAccessor* Direct = nullptr;  // with Bind other than Variant_
  TFieldRef Field;                        // a data member Direct reads, read in place
  std::unique_ptr<TMColumn> Cell;         // else the one cell the accessor writes into
  bool Added = false;                     // an added floating-point property
  int32_t Slot = 0;                       // its slot, read through Direct with Bind Float_
};

// A field of the table and the properties that write it, in property order: as in
// WriteRow, the last that gives a value is the one stored.
struct TSqlTarget {
  int Field = 0;
  std::vector<TSqlSource> Sources;
};

// Whether a value of the property's kind reaches a field of type T unchanged (Post would
// convert it to the same value and bind it the same way).
TSqlSource::TBind DirectBind(TUndoDataType Kind, TFieldType T) {
  const bool any = T == TFieldType::ftUnknown;
  const bool integer = T == TFieldType::ftInteger || T == TFieldType::ftLargeint;
  switch (Kind) {
    case udtInteger: return any || integer ? TSqlSource::Int_ : TSqlSource::Variant_;
    case udtBoolean: return any || integer || T == TFieldType::ftBoolean ? TSqlSource::Bool_ : TSqlSource::Variant_;
    case udtFloat: return any || T == TFieldType::ftFloat ? TSqlSource::Float_ : TSqlSource::Variant_;
    case udtString: return any || T == TFieldType::ftString ? TSqlSource::Text_ : TSqlSource::Variant_;
    default: return TSqlSource::Variant_;
  }
}

// Skips properties that are not storable or not simple, and those whose column has no field.
// Properties naming one field share a target, and targets keep the order of each field's first
// property, which gives the parameter positions.
std::vector<TSqlTarget> MapToFields(const TUndoPropList& L, const TBaseUndoObject& Sample, TDataSet& Table) {
  std::vector<TSqlTarget> map;
  for (int32_t i = 0, n = L.Count(); i < n; ++i) {
    const TUndoProp* p = L[i];
    if (!p->Storable || !p->IsSimpleProp()) continue;
    TField* f = Table.FindField(L.Columns()[size_t(i)]);
    if (!f) continue;
    auto t = std::find_if(map.begin(), map.end(), [f](const TSqlTarget& x) { return x.Field == f->Index(); });
    if (t == map.end()) {
      map.push_back({f->Index(), {}});
      t = map.end() - 1;
    }
    TSqlSource s;
    s.Prop = i;
    s.Type = p->DataType;
    // An added property is an unpublished float, read from its slot rather than through the field
    // or the cell.
    s.Added = !p->Published && p->DataType == udtFloat;
    if (s.Added && p->PropInfo && p->PropInfo->Access) {
      s.Bind = DirectBind(udtFloat, f->DataType());
      if (s.Bind != TSqlSource::Variant_) {
        s.Direct = p->PropInfo->Access.get();
        s.Slot = p->Slot;
      }
    } else if (p->Published && p->PropInfo && p->PropInfo->Access) {
      s.Bind = DirectBind(p->DataType, f->DataType());
      TMColumnClass cls = TMColumnClass::String;
      switch (s.Bind) {
        case TSqlSource::Int_: cls = TMColumnClass::Integer; break;
        case TSqlSource::Bool_: cls = TMColumnClass::Boolean; break;
        case TSqlSource::Float_: cls = TMColumnClass::Float; break;
        default: break;
      }
      if (s.Bind != TSqlSource::Variant_) {
        s.Direct = p->PropInfo->Access.get();
        // Field is taken from Sample's layout; ListToSQLite rebuilds the map whenever the property
        // list changes, so records of other classes get their own map.
        s.Direct->FieldOf(&Sample, s.Field);
        s.Cell = CreateColumn(cls, L.Columns()[size_t(i)]);
      }
    }
    t->Sources.push_back(std::move(s));
  }
  return map;
}

// Reads a T stored at the given byte address.
template <class T> T MemberAt(const char* At) { return *reinterpret_cast<const T*>(At); }

// Binds parameter Pos from the property; false when the record gives no value for it.
bool BindSource(TBaseUndoObject& R, TSqlSource& S, TASQLite3Table& Table, int Pos) {
  if (S.Added && S.Direct) {
    if (const double* slot = S.Direct->FloatSlot(&R, S.Slot)) {
      Table.BindDouble(Pos, *slot);
      return true;
    }
  }
  // A data member binds as the cell below would hold it.
  if (S.Field.Kind != TFieldRef::TKind::None) {
    // Offset is counted from the TCustomObject base of the record.
    const char* at = reinterpret_cast<const char*>(static_cast<const TCustomObject*>(&R)) + S.Field.Offset;
    switch (S.Field.Kind) {
      case TFieldRef::TKind::Int32:
      case TFieldRef::TKind::Int64:
        // A break here passes the property on to the cell or Variant way below.
        if (S.Bind != TSqlSource::Int_) break;
        Table.BindInt64(Pos, S.Field.Kind == TFieldRef::TKind::Int32 ? MemberAt<int32_t>(at) : MemberAt<int64_t>(at));
        return true;
      case TFieldRef::TKind::Double:
      case TFieldRef::TKind::Single:
        if (S.Bind != TSqlSource::Float_) break;
        Table.BindDouble(Pos, S.Field.Kind == TFieldRef::TKind::Double ? MemberAt<double>(at) : MemberAt<float>(at));
        return true;
      case TFieldRef::TKind::Boolean:
        if (S.Bind != TSqlSource::Bool_) break;
        Table.BindInt64(Pos, MemberAt<bool>(at) ? 1 : 0);
        return true;
      case TFieldRef::TKind::Text: {
        // Empty text is a null cell: it takes the variant's way below.
        const std::string& t = *reinterpret_cast<const std::string*>(at);
        if (S.Bind != TSqlSource::Text_ || t.empty()) break;
        Table.BindText(Pos, t);
        return true;
      }
      case TFieldRef::TKind::None: break;
    }
  }
  // A cell left null does not say what the variant would hold.
  if (S.Direct && S.Cell && S.Direct->WriteCell(&R, *S.Cell) && !S.Cell->IsNull()) {
    const TMColumn& c = *S.Cell;
    switch (S.Bind) {
      case TSqlSource::Int_: Table.BindInt64(Pos, c.GetAsInt64()); break;
      case TSqlSource::Bool_: Table.BindInt64(Pos, c.GetAsBoolean() ? 1 : 0); break;
      case TSqlSource::Float_: Table.BindDouble(Pos, c.GetAsFloat()); break;
      // Text_ and the remaining kinds use the string cell created in MapToFields.
      default: Table.BindText(Pos, static_cast<const TMBytesColumn&>(c).GetAsStringView()); break;
    }
    return true;
  }
  Variant v;
  if (const double* slot = S.Added ? R.AddedFloatProp(S.Prop) : nullptr) {
    v = Variant(*slot);
  } else {
    TUndoPropStorage st(S.Prop);
    if (!R.GetPropertyValue(st)) return false;
    v = std::move(st.Value);
  }
  // A stream becomes text (empty for an empty or null value) and a boolean becomes the integer 0
  // or 1.
  if (S.Type == udtStream)
    v = Variant(v.IsEmptyOrNull() ? std::string() : v.AsString());
  else if (S.Type == udtBoolean)
    v = Variant(int32_t(v.AsBoolean() ? 1 : 0));
  Table.BindValue(Pos, v);
  return true;
}

}  // namespace

// A new property list means records of another class: the map is rebuilt and the insert prepared
// again. For example, records of classes A, A, B, A prepare three times.
void TProjectSaver::ListToSQLite(TCustomObjList& List, TASQLite3Table& Table) {
  auto start = Clock::now();
  const TUndoPropList* mapped = nullptr;
  std::vector<TSqlTarget> map;
  for (TCustomObject* o : List) {
    auto* r = dynamic_cast<TBaseUndoObject*>(o);
    if (!r) throw Exception("unknow object type write to TASQLite3Query");
    const TUndoPropList* l = r->PropList();
    if (l != mapped) {
      map = MapToFields(*l, *r, Table);
      std::vector<int> fields;
      for (const TSqlTarget& t : map) fields.push_back(t.Field);
      Table.PrepareInsert(fields);
      mapped = l;
    }
    bool whole = true;
    // Parameters are numbered from 1. Each field's sources are tried last to first so the last
    // that gives a value wins, and the first field with no value stops the loop.
    for (size_t k = 0; k < map.size() && whole; ++k) {
      auto& src = map[k].Sources;
      bool bound = false;
      for (auto s = src.rbegin(); s != src.rend() && !bound; ++s) bound = BindSource(*r, *s, Table, int(k) + 1);
      whole = bound;
    }
    if (whole)
      Table.InsertPrepared();
    else
      r->WriteToSQLite(&Table);  // a field left to its default: the record buffer's INSERT names only the others
  }
  MsgOut("LoadSqlite:" + std::to_string(MillisSince(start)));
}

// A dataset of any other kind gets one write per record by the record itself.
void TProjectSaver::ListToSQLite(TCustomObjList& List, TDataSet& Table) {
  auto start = Clock::now();
  for (TCustomObject* o : List) {
    auto* r = dynamic_cast<TBaseUndoObject*>(o);
    if (!r) throw Exception("unknow object type write to TASQLite3Query");
    r->WriteToSQLite(&Table);
  }
  MsgOut("LoadSqlite:" + std::to_string(MillisSince(start)));
}

// Each storable simple property becomes one column: a 64-bit integer is BIGINT, other integers
// INTEGER, floats REAL, booleans BOOLEAN, streams BLOB and everything else TEXT. A class with no
// such property throws.
std::string RecordTableDDL(const std::string& TableName, TCustomObjectClass ClassType) {
  const TUndoPropList* l = PropMng().GetClsPropList(ClassType);
  std::string sql = "CREATE TABLE " + QuoteIdentifier(TableName) + " (";
  std::vector<std::string> seen;
  for (int32_t i = 0; i < l->Count(); ++i) {
    const TUndoProp* p = (*l)[i];
    if (!p->Storable || !p->IsSimpleProp()) continue;
    const std::string& col = l->Columns()[size_t(i)];
    bool dup = false;
    for (const auto& s : seen) dup = dup || SameText(s, col);
    if (dup) continue;  // SQLite refuses two columns of one name (case-blind), the writer fills the first
    seen.push_back(col);
    const char* type = "TEXT";
    switch (p->DataType) {
      case udtInteger:
        type = p->PropInfo && p->PropInfo->PropType.Kind == TTypeKind::tkInt64 ? "BIGINT" : "INTEGER";
        break;
      case udtFloat: type = "REAL"; break;
      case udtBoolean: type = "BOOLEAN"; break;
      case udtStream: type = "BLOB"; break;
      default: type = "TEXT"; break;
    }
    // A comma goes before every column except the first one kept.
    sql += (seen.size() > 1 ? ", " : "") + QuoteIdentifier(col) + " " + type;
  }
  if (seen.empty()) throw Exception("table " + TableName + " has no columns to export");
  return sql + ")";
}

}  // namespace sharert
