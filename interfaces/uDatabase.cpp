/*
 * Picks a database implementation from the file's leading bytes and hides the kind behind
 * TDatabase. The SQLite wrapper opens its connection at construction and builds fresh queries or
 * tables on each request. The Access wrapper reads through TAccessDB and turns a table into an
 * in-memory copy. The base class sends ExecSQL through SQLite(), whose default raises
 * EReadOnlyDatabase, so only the SQLite wrapper can run SQL. The free helpers copy, reload and
 * search data sets, and vacuum or copy whole files.
 */
#include "interfaces/uDatabase.h"

#include <algorithm>
#include <cstring>

#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"
#include "Share/platform/Streams.h"
#include "Share/storage/KvnDatabase.h"
#include "interfaces/uASQLite3.h"
#include "interfaces/uAccessDB.h"
#include "interfaces/uMatrix.h"

namespace sharert {

namespace {

// Always throws, so the switch cases that call it never run on into the next case.
[[noreturn]] void RefuseAccessWrite(const std::string& file) {
  throw EReadOnlyDatabase("\"" + file +
                          "\" is an Access file, which is only read here: write the SQLite form instead "
                          "(an SQLite database with the same tables and columns)");
}

// An Access table's copy in memory: reads as any data set, refuses every change.
class TAccessTableSet : public TMemDataSet {
public:
  bool CanModify() const override { return false; }
};

class TSQLiteDatabase : public TDatabase {
public:
  // The connection opens here, so a failure surfaces from Open or OpenForWrite and no half-opened
  // object is returned.
  explicit TSQLiteDatabase(const std::string& file) : TDatabase(file) {
    db_.SetDatabase(file);
    db_.Open();
  }
  TDatabaseKind Kind() const override { return TDatabaseKind::SQLite; }
  std::vector<std::string> GetTableNames() override {
    std::vector<std::string> list;
    db_.GetTableNames(list);
    return list;
  }
  void ReadTable(const std::string& name, TMatrix& out) override {
    // Checked first so that a missing table gives a message naming both file and table, not an SQL
    // error.
    if (!db_.TableExists(name)) throw Exception("\"" + file_ + "\": no table \"" + name + "\"");
    TASQLite3Query q(&db_);
    q.SetSQL("SELECT * FROM " + QuoteIdentifier(name));
    q.Open();
    out.LoadFromDataSet(q);
  }
  std::unique_ptr<TDataSet> OpenTable(const std::string& name) override {
    if (!db_.TableExists(name)) throw Exception("\"" + file_ + "\": no table \"" + name + "\"");
    auto t = std::make_unique<TASQLite3Table>(&db_);
    t->SetTableName(name);
    t->Open();
    return t;
  }
  TASQLite3DB& SQLite() override { return db_; }

private:
  TASQLite3DB db_;
};

class TAccessDatabase : public TDatabase {
public:
  TAccessDatabase(const std::string& file, const std::string& password) : TDatabase(file), mdb_(file, password) {}
  TDatabaseKind Kind() const override { return TDatabaseKind::Access; }
  std::vector<std::string> GetTableNames() override { return mdb_.GetTableNames(); }
  void ReadTable(const std::string& name, TMatrix& out) override { mdb_.ReadTable(name, out); }
  void ReadTables(const std::vector<std::string>& names, const TTableSink& each) override {
    // Overrides the base loop, which would read the tables one by one.
    mdb_.ReadTables(names, each);  // one child process for all of them
  }
  std::unique_ptr<TDataSet> OpenTable(const std::string& name) override {
    // The whole table is read into memory at once, so later changes to the file do not show in the
    // returned set.
    TMatrix m;
    mdb_.ReadTable(name, m);
    auto ds = std::make_unique<TAccessTableSet>();
    ds->LoadFromMatrix(m);
    return ds;
  }

private:
  TAccessDB mdb_;
};

}  // namespace

const char* DatabaseKindName(TDatabaseKind kind) {
  switch (kind) {
    case TDatabaseKind::Missing: return "missing";
    case TDatabaseKind::SQLite: return "SQLite";
    case TDatabaseKind::Access: return "Access";
    case TDatabaseKind::Container: return "container";
    case TDatabaseKind::Odbc: return "ODBC";
    default: return "unknown";
  }
}

TDatabaseKind DetectDatabaseKind(const std::string& fileName) {
  // Directories, absent paths, and files that cannot be opened or read all count as Missing.
  if (platform::GetPathKind(fileName) != platform::PathKind::File) return TDatabaseKind::Missing;
  // `head` starts zeroed and `got` counts the bytes actually read. A 10-byte file fails both
  // signature tests and goes on to the container check.
  char head[32] = {};
  size_t got = 0;
  try {
    TFileStream f(fileName, FileMode::OpenRead);
    got = size_t(f.Read(head, sizeof head));
  } catch (const std::exception&) {
    return TDatabaseKind::Missing;
  }
  // The 16 bytes include the NUL that ends the SQLite header text.
  if (got >= 16 && std::memcmp(head, "SQLite format 3\0", 16) == 0) return TDatabaseKind::SQLite;
  // Jet and ACE files: a page-0 signature, then the engine name at byte 4.
  if (got >= 19 && (std::memcmp(head + 4, "Standard Jet DB", 15) == 0 || std::memcmp(head + 4, "Standard ACE DB", 15) == 0))
    return TDatabaseKind::Access;
  // Tried last; this check reads the file again by its name.
  if (TFileDB::IsFileDBValid(fileName)) return TDatabaseKind::Container;
  return TDatabaseKind::Unknown;
}

std::unique_ptr<TDatabase> TDatabase::Open(const std::string& fileName, const std::string& password) {
  // Unknown and Odbc both reach the default case.
  switch (DetectDatabaseKind(fileName)) {
    case TDatabaseKind::SQLite: return std::make_unique<TSQLiteDatabase>(fileName);
    case TDatabaseKind::Access: return std::make_unique<TAccessDatabase>(fileName, password);
    case TDatabaseKind::Missing: throw Exception("\"" + fileName + "\": no such file");
    case TDatabaseKind::Container:
      throw Exception("\"" + fileName + "\" is a container file, not an Access or SQLite database");
    default: throw Exception("\"" + fileName + "\" is neither an Access nor an SQLite database");
  }
}

std::unique_ptr<TDatabase> TDatabase::OpenForWrite(const std::string& fileName) {
  switch (DetectDatabaseKind(fileName)) {
    case TDatabaseKind::Missing:
      // Only a path that does not exist at all falls through to creating a new SQLite file.
      if (platform::GetPathKind(fileName) != platform::PathKind::None)
        throw Exception("\"" + fileName + "\" is not a regular file");
      [[fallthrough]];
    case TDatabaseKind::SQLite: return std::make_unique<TSQLiteDatabase>(fileName);
    case TDatabaseKind::Access: RefuseAccessWrite(fileName);
    case TDatabaseKind::Container:
      throw Exception("\"" + fileName + "\" is a container file, not an Access or SQLite database");
    default: throw Exception("\"" + fileName + "\" is neither an Access nor an SQLite database");
  }
}

bool TDatabase::TableExists(std::string_view name) {
  // Fetches the full table list on every call and compares the names case-blind.
  for (const auto& t : GetTableNames())
    if (SameText(t, name)) return true;
  return false;
}

void TDatabase::ReadTables(const std::vector<std::string>& names, const TTableSink& each) {
  // The same matrix is handed to the sink for every name, so a sink that keeps a table must copy
  // it before the next read.
  TMatrix m;
  for (const auto& n : names) {
    ReadTable(n, m);
    each(n, m);
  }
}

void TDatabase::ExecSQL(std::string_view sql) {
  // The Access kind is refused here before SQLite() is reached; for SQLite the override returns
  // the live connection.
  if (ReadOnly()) RefuseWrite();
  SQLite().ExecSQL(sql);
}

// RefuseWrite never returns, so no return value is needed; only the SQLite wrapper overrides this.
TASQLite3DB& TDatabase::SQLite() { RefuseWrite(); }

void TDatabase::RefuseWrite() const { RefuseAccessWrite(file_); }

void ApplySQL(TASQLite3Query& query, const std::string& sql, bool open) {
  query.Close();
  query.SetSQL(sql);
  if (open) query.Open();
  else query.ExecSQL();
}

bool CheckTableExist(TDatabase& db, std::string_view tableName) { return db.TableExists(tableName); }

int CopyDataSet(TDataSet& from, TDataSet& to) {
  std::vector<std::pair<TField*, TField*>> map;
  // The map is built from the destination's fields, so source fields that have no match in To are
  // ignored.
  for (int i = 0; i < to.FieldCount(); ++i)
    if (TField* f = from.FindField(to.Fields(i)->FieldName())) map.emplace_back(f, to.Fields(i));
  int n = 0;
  // Leaves From at Eof. If a Post throws, the records already posted stay in To.
  for (from.First(); !from.Eof(); from.Next()) {
    to.Append();
    for (auto& [src, dst] : map) dst->SetValue(src->GetValue());
    to.Post();
    ++n;
  }
  return n;
}

void ReloadDataSet(TDataSet& ds) {
  int at = ds.RecNo();
  ds.Close();
  ds.Open();
  int n = ds.RecordCount();
  // The old position is clamped to the new range. With 5 records after reopening, a position of 7
  // becomes 4 and -1 becomes 0; an empty set is left unpositioned.
  if (n > 0) ds.SetRecNo(std::min(std::max(at, 0), n - 1));
}

bool LocateEx(TDataSet& ds, const std::string& fieldNames, const std::vector<Variant>& values, bool caseInsensitive) {
  std::vector<TField*> fields;
  size_t p = 0;
  // The `<=` also handles the part after the last ';'. So "A;" looks up "A" and "", and an empty
  // string looks up "" once.
  while (p <= fieldNames.size()) {
    size_t e = fieldNames.find(';', p);
    if (e == std::string::npos) e = fieldNames.size();
    TField* f = ds.FindField(fieldNames.substr(p, e - p));
    if (!f) return false;
    fields.push_back(f);
    p = e + 1;
  }
  // A count mismatch returns before the data set is moved.
  if (fields.size() != values.size() || fields.empty()) return false;
  int at = ds.RecNo();
  // On a match the set stays on the matching record. Otherwise it returns to the old record, or
  // stays at Eof if there was none.
  for (ds.First(); !ds.Eof(); ds.Next()) {
    bool all = true;
    for (size_t i = 0; i < fields.size() && all; ++i) {
      Variant v = fields[i]->GetValue();
      // The case-blind compare is used only when both values are text; all others use Variant
      // equality.
      if (caseInsensitive && v.IsText() && values[i].IsText()) all = SameText(v.AsString(), values[i].AsString());
      else all = v == values[i];
    }
    if (all) return true;
  }
  if (at >= 0) ds.SetRecNo(at);
  return false;
}

void CompactAccessDB(const std::string& fileName) {
  switch (DetectDatabaseKind(fileName)) {
    // Access files are refused. SQLite files are vacuumed through a connection of their own, not
    // one shared with any open TDatabase.
    case TDatabaseKind::Access: RefuseAccessWrite(fileName);
    case TDatabaseKind::SQLite: {
      TASQLite3DB db;
      db.SetDatabase(fileName);
      db.Open();
      db.ExecSQL("VACUUM");
      return;
    }
    case TDatabaseKind::Missing: throw Exception("\"" + fileName + "\": no such file");
    default: throw Exception("\"" + fileName + "\" is neither an Access nor an SQLite database");
  }
}

void CopyAccessDB(const std::string& source, const std::string& dest) {
  TDatabaseKind kind = DetectDatabaseKind(source);
  // The kind check only rejects other files; the copy itself is byte for byte.
  if (kind != TDatabaseKind::Access && kind != TDatabaseKind::SQLite)
    throw Exception("\"" + source + "\" is neither an Access nor an SQLite database");
  // The copy goes to a temporary path and Commit puts it in Dest's place. If the copy throws,
  // Commit is skipped and Dest stays as it was.
  platform::TFileReplacement out(dest);
  platform::CopyFileKeepTime(source, out.TempPath());
  out.Commit();
}

}  // namespace sharert
