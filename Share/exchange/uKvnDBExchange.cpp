/*
 * Implements both directions of the table-by-table conversion. TMDBToKvnDB only remembers the
 * source in LoadMDB. Save later opens it and runs LoadMdbData, which reads each chosen table
 * through the DoQueryData hook while reporting progress, then calls DoBeforeSave and writes the
 * file. TKvnDBToMDB opens the container in LoadKvnDB. Its SaveAs fills a temporary copy of the
 * template inside one SQLite transaction, table by table through DoQueryData, and replaces the
 * target only after that commits.
 */
#include "Share/exchange/uKvnDBExchange.h"

#include <cmath>

#include "Share/core/uCommon.h"
#include "Share/platform/TextCodec.h"
#include "Share/storage/KvnDatabase.h"
#include "interfaces/uASQLite3.h"
#include "interfaces/uMatrix.h"

namespace sharert {

namespace {

// The text cut to at most `size` characters as Access counts them (UTF-16 units), never
// inside a character.
std::string_view CutToField(std::string_view s, int size) {
  // A UTF-8 character never takes fewer bytes than UTF-16 units, so a string of at most size bytes
  // already fits.
  if (size <= 0 || s.size() <= size_t(size)) return s;  // as many bytes as units at most
  size_t i = 0;
  int units = 0;
  while (i < s.size()) {
    unsigned char c = uint8_t(s[i]);
    // The byte length comes from the lead byte. Four-byte sequences lie outside the BMP and count
    // as two units (a surrogate pair).
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    int u = len == 4 ? 2 : 1;
    // Stops before a character that would pass the limit or that is cut short at the end of the
    // input. For example, with size 3, "ab" followed by a 4-byte character keeps only "ab",
    // because 2 + 2 units would exceed 3.
    if (units + u > size || i + len > s.size()) break;
    units += u;
    i += len;
  }
  return s.substr(0, i);
}

}  // namespace

void ReportTableProgress(const TProgressEvent& event, int index, int count) {
  // nearbyint rounds half to even in the default rounding mode, so 1 of 8 (12.5) reports 12. A
  // count of 0 reports nothing.
  if (event && count >= 1) event(int(std::nearbyint(double(index) / count * 100.0)));
}

void LoadFromMdb(TFileDB& db, const std::string& fileName, const std::string& password) {
  std::unique_ptr<TDatabase> source = TDatabase::Open(fileName, password);
  // Every table goes straight into the container through Put; none of the converter hooks run
  // here.
  source->ReadTables(source->GetTableNames(), [&](const std::string& name, TMatrix& m) { db.Put(name, m); });
}

// ---- TMDBToKvnDB ----

bool TMDBToKvnDB::LoadMDB(const std::string& fileName, const std::string& password) {
  // Nothing is opened here; the database is first opened when SaveAs or SaveAsNew runs, so a bad
  // file fails there. The result is always true.
  mdbFile_ = fileName;
  mdbPassword_ = password;
  return true;
}

void TMDBToKvnDB::TableProgress(const std::string&, int index, int count) { ReportTableProgress(OnProgress, index, count); }

// SaveAs starts from the container already at fileName, so its other tables stay; SaveAsNew starts
// from an empty container.
void TMDBToKvnDB::SaveAs(const std::string& fileName) { Save(std::make_unique<TFileDB>(fileName), fileName); }

void TMDBToKvnDB::SaveAsNew(const std::string& fileName) { Save(std::make_unique<TFileDB>(), fileName); }

void TMDBToKvnDB::Save(std::unique_ptr<TFileDB> db, const std::string& fileName) {
  // Version, ident and password are reset before loading, so DoBeforeSave can still override them.
  db->SetVersion(1);
  db->SetIdent("");
  db->SetPassword("");
  LoadMdbData(*db, mdbFile_, mdbPassword_);
  DoBeforeSave(*db);
  db->SaveToFile(fileName);
}

void TMDBToKvnDB::LoadMdbData(TFileDB& db, const std::string& fileName, const std::string& password) {
  std::unique_ptr<TDatabase> source = TDatabase::Open(fileName, password);
  std::vector<std::string> all = source->GetTableNames();
  std::vector<std::string> names;
  if (Tables.empty()) {
    names = all;
  } else {
    // Each requested name must exist, compared case-blind. When several names match, the last one
    // in the database's list wins and its spelling is what gets read. A missing name throws before
    // any table is read.
    for (const auto& want : Tables) {
      const std::string* found = nullptr;
      for (const auto& t : all)
        if (SameText(t, want)) found = &t;
      if (!found) throw Exception("\"" + fileName + "\": no table \"" + want + "\"");
      names.push_back(*found);
    }
  }
  std::vector<std::string> read;
  for (const auto& n : names) {
    if (!WantTable(n)) continue;
    std::string gbk;
    // Every name is checked before reading starts, so a name that GBK cannot hold fails with
    // nothing loaded.
    if (!TryUtf8ToGbk(n, gbk))  // before anything is read
      throw Exception("\"" + fileName + "\": table \"" + n +
                      "\" cannot be a container block: block names are GBK text, which cannot hold it");
    read.push_back(n);
  }
  // Progress counts every table of the list, the ones read and the ones left to the hooks.
  int count = int(names.size());
  size_t next = 0;
  // Reports each listed table up to and including name, so tables left out by WantTable still
  // advance progress. An empty name matches none, so the call after the loop reports all the
  // tables still pending.
  auto progressUpTo = [&](const std::string& name) {
    while (next < names.size()) {
      const std::string& n = names[next];
      TableProgress(n, int(next), count);
      ++next;
      if (n == name) break;
    }
  };
  // Each table is reported first and then handed to the hook, which may empty the matrix.
  source->ReadTables(read, [&](const std::string& name, TMatrix& m) {
    progressUpTo(name);
    DoQueryData(name, *source, m, db);
  });
  progressUpTo(std::string());
  DoAfterLoadMdbData(db, *source);
  if (OnProgress) OnProgress(100);
}

void TMDBToKvnDB::DoQueryData(const std::string& tableName, TDatabase&, TMatrix& table, TFileDB& db) {
  int64_t rows = table.GetCount();
  // The row count is taken first because preparing the block clears the matrix.
  TFileDB::TPreparedTable block = TFileDB::PrepareTableAndClear(table);
  db.PutPreparedTable(tableName, block, rows);
}

// ---- TKvnDBToMDB ----

TKvnDBToMDB::TKvnDBToMDB() = default;
TKvnDBToMDB::~TKvnDBToMDB() = default;

bool TKvnDBToMDB::LoadKvnDB(const std::string& fileName) {
  kvnFile_ = fileName;
  // The previous container is freed before the new one is opened. If opening throws, db_ stays
  // empty.
  db_.reset();
  db_ = std::make_unique<TFileDB>(fileName);
  return true;
}

void TKvnDBToMDB::TableProgress(const std::string&, int index, int count) { ReportTableProgress(OnProgress, index, count); }

void TKvnDBToMDB::MakeTemplate(TDatabase&) {
  // The base class knows no tables, so SaveAs with an empty template fails unless a subclass
  // overrides this.
  throw Exception("no template database was given");
}

void TKvnDBToMDB::SaveAs(const std::string& fileName, const std::string& templateFile, const std::string& password) {
  if (!db_) throw Exception("no container is loaded");
  // Refuse an Access target before anything is written.
  if (DetectDatabaseKind(fileName) == TDatabaseKind::Access) TDatabase::OpenForWrite(fileName);
  if (!templateFile.empty()) {
    TDatabaseKind kind = DetectDatabaseKind(templateFile);
    if (kind == TDatabaseKind::Access)
      throw EReadOnlyDatabase("\"" + templateFile +
                              "\" is an Access file, which is only read here: the template must be its SQLite form "
                              "(an SQLite database with the same tables and columns)");
    if (kind != TDatabaseKind::SQLite) throw Exception("\"" + templateFile + "\" is not an SQLite database");
  }
  // All writing goes to out's temporary path; only out.Commit at the end puts the result under
  // fileName.
  platform::TFileReplacement out(fileName);
  if (!templateFile.empty()) platform::CopyFileKeepTime(templateFile, out.TempPath());
  {
    // The inner scope closes the target database before the file is committed.
    std::unique_ptr<TDatabase> target = TDatabase::OpenForWrite(out.TempPath());
    TASQLite3DB& sql = target->SQLite();
    sql.StartTransaction();
    try {
      // MakeTemplate runs inside the transaction, so the tables it creates roll back with
      // everything else on a failure.
      if (templateFile.empty()) MakeTemplate(*target);
      std::vector<std::string> names = target->GetTableNames();
      int n = int(names.size());
      // Progress is reported for every template table, including the ones the container lacks.
      for (int i = 0; i < n; ++i) {
        TableProgress(names[size_t(i)], i, n);
        if (db_->IndexOf(names[size_t(i)]) < 0) continue;  // stays as the template has it
        std::unique_ptr<TMatrix> m = db_->Get(names[size_t(i)]);
        if (!m) throw Exception("\"" + kvnFile_ + "\": table \"" + names[size_t(i)] + "\" cannot be read");
        DoQueryData(names[size_t(i)], *target, *m);
      }
      DoBeforeSave(*target);
      sql.Commit();
    } catch (...) {
      // Rolls back only while a transaction is still open, then rethrows, so out.Commit is never
      // reached.
      if (sql.InTransaction()) sql.Rollback();
      throw;
    }
  }
  (void)password;  // SQLite files carry no password
  out.Commit();
  if (OnProgress) OnProgress(100);
}

void TKvnDBToMDB::DoQueryData(const std::string& tableName, TDatabase& target, TMatrix& table) {
  // The template's rows are deleted first, so the container's rows replace them instead of being
  // added to them.
  target.ExecSQL("DELETE FROM " + QuoteIdentifier(tableName));
  std::unique_ptr<TDataSet> ds = target.OpenTable(tableName);
  SaveMatrixToDataSet(table, *ds);
}

void TKvnDBToMDB::SaveMatrixToDataSet(TMatrix& table, TDataSet& ds) {
  struct Map {
    TField* field;
    TMColumn* column;
    bool text;
    bool reformLabel;
  };
  std::vector<Map> map;
  for (int i = 0; i < ds.FieldCount(); ++i) {
    TField* f = ds.Fields(i);
    TMColumn* c = table.GetColumn(f->FieldName());
    if (!c) continue;
    // Field-to-column pairs are resolved once, by name, before the row loop; a field with no
    // matching column is left out.
    map.push_back({f, c, f->DataType() == TFieldType::ftString, SameText(f->FieldName(), "REFORMLABEL")});
  }
  for (table.First(); !table.Eof(); table.Next()) {
    ds.Append();
    for (const Map& m : map) {
      // A null column clears the field instead of writing an empty value.
      if (m.column->IsNull()) {
        m.field->Clear();
        continue;
      }
      if (m.text || m.reformLabel) {
        std::string s = m.column->GetAsString();
        if (m.reformLabel)
          for (size_t p; (p = s.find(",,")) != std::string::npos;) s.replace(p, 2, ",");
        // Only string fields are cut to the field's size; a non-string REFORMLABEL field gets the
        // whole cleaned text.
        m.field->SetAsString(m.text ? CutToField(s, m.field->Size()) : std::string_view(s));
      } else {
        m.field->SetValue(m.column->GetValue());
      }
    }
    ds.Post();
  }
}

}  // namespace sharert
