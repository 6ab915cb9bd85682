/*
 * Puts the SQLite C API behind a connection, TASQLite3DB, and two kinds of data set over it.
 * TASQLite3Query reads a whole result into memory when it opens. TASQLite3Table keeps only the row
 * ids and fetches one row at a time through a kept prepared statement. Each data set links itself
 * to its connection. Closing the connection first closes the linked data sets and releases their
 * statements, and destroying the connection clears their pointer to it. Every error is thrown as
 * an ESQLiteError that carries SQLite's result code, or SQLITE_MISUSE for wrong use of the
 * wrapper. Values travel as Variant and are shaped by the field type in both directions.
 */
#include "interfaces/uASQLite3.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "Share/platform/TextCodec.h"

namespace sharert {

namespace {

std::string DbMessage(sqlite3* db, int rc) {
  // The connection's last error message is used when there is a handle; without one, the generic
  // text for the result code is used.
  if (db) return sqlite3_errmsg(db);
  return sqlite3_errstr(rc);
}

[[noreturn]] void Fail(sqlite3* db, int rc, std::string_view context) {
  std::string msg = DbMessage(db, rc);
  // A message "X" with the context "bind" becomes "X (bind)".
  if (!context.empty()) msg += " (" + std::string(context) + ")";
  throw ESQLiteError(msg, rc);
}

[[noreturn]] void Misuse(const std::string& msg) { throw ESQLiteError(msg, SQLITE_MISUSE); }

// Owns a prepared statement for the length of a scope.
struct Stmt {
  sqlite3_stmt* st = nullptr;
  Stmt() = default;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  // sqlite3_finalize accepts null, so a Stmt whose prepare failed or gave no statement is
  // destroyed harmlessly. Copying is deleted so that no statement is finalized twice.
  ~Stmt() { sqlite3_finalize(st); }
};

// Prepares only the first statement of sql and ignores the rest. On failure it leaves *st null and
// adds up to 200 characters of the SQL to the message.
void PrepareOne(sqlite3* db, std::string_view sql, sqlite3_stmt** st) {
  // sqlite3_prepare_v2 takes the length as an int.
  if (sql.size() > size_t(INT_MAX)) Misuse("SQL text too long");
  int rc = sqlite3_prepare_v2(db, sql.data(), int(sql.size()), st, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = DbMessage(db, rc);
    sqlite3_finalize(*st);
    *st = nullptr;
    throw ESQLiteError(msg + " (" + std::string(sql.substr(0, 200)) + ")", rc);
  }
}

// Runs every statement of a script in turn; bind (when given) fills each statement's parameters.
template <class Binder>
int RunScript(sqlite3* db, std::string_view sql, Binder&& bind) {
  if (sql.size() > size_t(INT_MAX)) Misuse("SQL text too long");
  const char* p = sql.data();
  const char* end = sql.data() + sql.size();
  int changes = 0;
  while (p < end) {
    Stmt s;
    const char* tail = nullptr;
    // Each pass prepares one statement starting at p, steps it to the end (rows are dropped), and
    // then moves p to the tail.
    int rc = sqlite3_prepare_v2(db, p, int(end - p), &s.st, &tail);
    if (rc != SQLITE_OK) Fail(db, rc, std::string_view(p, size_t(std::min<ptrdiff_t>(end - p, 200))));
    // A tail that is missing or has not moved ends the loop, so the same text is never prepared
    // twice.
    if (!tail || tail <= p) tail = end;
    // A null statement (only whitespace or a comment was left) runs nothing and is not bound.
    if (s.st) {
      bind(s.st);
      while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
      }
      if (rc != SQLITE_DONE) Fail(db, rc, std::string_view(p, size_t(std::min<ptrdiff_t>(tail - p, 200))));
      // The result is the count read after the last statement that ran, not a sum over the script.
      changes = sqlite3_changes(db);
    }
    p = tail;
  }
  return changes;
}

void BindVariant(sqlite3* db, sqlite3_stmt* st, int pos, const Variant& v, bool blob) {
  int rc;
  switch (v.Type()) {
    case VarType::Empty: case VarType::Null: rc = sqlite3_bind_null(st, pos); break;
    // Booleans are stored as the integers 1 and 0. Every type not listed here is bound as its
    // AsString text.
    case VarType::Boolean: rc = sqlite3_bind_int64(st, pos, v.AsBoolean() ? 1 : 0); break;
    case VarType::Integer: case VarType::Int64: rc = sqlite3_bind_int64(st, pos, v.AsInt64()); break;
    case VarType::Double: rc = sqlite3_bind_double(st, pos, v.AsFloat()); break;
    default: {
      std::string s = v.AsString();
      // SQLITE_TRANSIENT makes SQLite copy the bytes, because s dies at the end of this block.
      rc = blob ? sqlite3_bind_blob64(st, pos, s.data(), s.size(), SQLITE_TRANSIENT)
                : sqlite3_bind_text64(st, pos, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
  }
  if (rc != SQLITE_OK) Fail(db, rc, "bind");
}

// A column of the current result row as a variant, shaped by the field type it feeds.
Variant ReadColumn(sqlite3_stmt* st, int col, TFieldType type) {
  // SQLite's storage class decides first, and the field type only adjusts it. An integer read for
  // a boolean field becomes x != 0, and for a float or date field it becomes a double.
  switch (sqlite3_column_type(st, col)) {
    case SQLITE_NULL: return Variant::Null();
    case SQLITE_INTEGER: {
      int64_t x = sqlite3_column_int64(st, col);
      if (type == TFieldType::ftBoolean) return Variant(x != 0);
      if (type == TFieldType::ftFloat || type == TFieldType::ftDateTime) return Variant(double(x));
      return IntVariant(x);
    }
    case SQLITE_FLOAT: {
      double d = sqlite3_column_double(st, col);
      if (type == TFieldType::ftBoolean) return Variant(d != 0);
      return Variant(d);
    }
    case SQLITE_BLOB: {
      const void* p = sqlite3_column_blob(st, col);
      int n = sqlite3_column_bytes(st, col);
      // A zero-length blob can come back as a null pointer, and it reads as an empty string.
      return Variant(std::string(static_cast<const char*>(p), p ? size_t(n) : 0));
    }
    default: {
      const unsigned char* p = sqlite3_column_text(st, col);
      int n = sqlite3_column_bytes(st, col);
      std::string s(reinterpret_cast<const char*>(p), p ? size_t(n) : 0);
      // Text in a date field becomes a date only when it parses. Text in a boolean field is
      // trimmed and compared ignoring case, so only "true" or "false" turn into a boolean. Any
      // other text stays as it is.
      if (type == TFieldType::ftDateTime) {
        double d;
        if (TryTextToDateTime(s, d)) return Variant(d);
      } else if (type == TFieldType::ftBoolean) {
        std::string t = Trim(s);
        if (SameText(t, "true")) return Variant(true);
        if (SameText(t, "false")) return Variant(false);
      }
      return Variant(std::move(s));
    }
  }
}

// Gives the first number inside the parentheses: "VARCHAR(40)" gives 40 and "DECIMAL(10,2)" gives
// 10. Missing parentheses, a non-number, zero, a negative value or a value of INT_MAX or more all
// give 0.
int DeclaredSize(std::string_view decl) {
  size_t a = decl.find('(');
  if (a == std::string_view::npos) return 0;
  int64_t v = 0;
  size_t b = decl.find_first_of(",)", a);
  if (b == std::string_view::npos || !TryStrToInt64(decl.substr(a + 1, b - a - 1), v)) return 0;
  return v > 0 && v < INT_MAX ? int(v) : 0;
}

// Unique field names for a result whose columns may repeat a name ("a", "a_1", ...).
std::string UniqueName(const TDataSet& ds, std::string name) {
  if (!ds.FindField(name)) return name;
  // Tries name_1, name_2 and so on until one is free. Three columns named a become a, a_1 and a_2.
  for (int i = 1;; ++i) {
    std::string n = name + "_" + std::to_string(i);
    if (!ds.FindField(n)) return n;
  }
}

}  // namespace

std::string QuoteIdentifier(std::string_view name) {
  // A NUL byte is refused. Every double quote is doubled, so my"t becomes "my""t".
  if (name.find('\0') != std::string_view::npos) Misuse("invalid SQL identifier: it holds a NUL byte");
  std::string r = "\"";
  for (char c : name) {
    if (c == '"') r += '"';
    r += c;
  }
  r += '"';
  return r;
}

TFieldType FieldTypeFromDecl(std::string_view declaredType) {
  // The checks run in order and the first match wins. "BOOLEAN" is caught before the INT test,
  // "TIMESTAMP" gives a date, "BIGINT" gives a large integer, and "INTEGER" gives a plain integer.
  // An empty or unmatched declaration gives ftUnknown.
  std::string d = UpperCase(Trim(declaredType));
  auto has = [&d](const char* s) { return d.find(s) != std::string::npos; };
  if (d.empty()) return TFieldType::ftUnknown;
  if (has("BOOL") || d == "BIT" || d.rfind("BIT(", 0) == 0 || has("LOGICAL")) return TFieldType::ftBoolean;
  if (has("DATE") || has("TIME")) return TFieldType::ftDateTime;
  if (has("INT")) {
    if (has("BIGINT") || has("INT64") || has("LARGEINT") || has("INT8")) return TFieldType::ftLargeint;
    return TFieldType::ftInteger;
  }
  if (has("CHAR") || has("CLOB") || has("TEXT") || has("STRING") || has("MEMO") || has("GUID"))
    return TFieldType::ftString;
  if (has("BLOB") || has("BINARY") || has("IMAGE")) return TFieldType::ftBlob;
  if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMERIC") || has("DECIMAL") || has("MONEY") ||
      has("CURRENCY"))
    return TFieldType::ftFloat;
  return TFieldType::ftUnknown;
}

// ================================================================ TASQLite3DB

TASQLite3DB::TASQLite3DB() = default;

TASQLite3DB::~TASQLite3DB() {
  try {
    // Errors from closing are swallowed in the destructor.
    Close();
  } catch (...) {
  }
  // After the close, each data set still linked loses its pointer, so destroying it later does not
  // unlink from this dead connection.
  for (auto* ds : std::vector<TASQLite3DataSet*>(linked_)) ds->ConnectionGone();
}

void TASQLite3DB::SetDatabase(const std::string& fileName) {
  // Setting the same name again while connected is allowed.
  if (Connected() && fileName != database_) Misuse("cannot change the database file while connected");
  database_ = fileName;
}

void TASQLite3DB::SetBusyTimeout(int ms) {
  // A negative timeout becomes 0. It takes effect now if a connection is open, and otherwise when
  // Open runs.
  busyTimeout_ = ms < 0 ? 0 : ms;
  if (db_) sqlite3_busy_timeout(db_, busyTimeout_);
}

void TASQLite3DB::Open() {
  // Calling Open on an open connection does nothing.
  if (db_) return;
  if (!password_.empty()) Misuse("SQLite databases with a password are not supported");
  if (database_.empty()) Misuse("no database file name");
  if (database_.find('\0') != std::string::npos) Misuse("invalid database file name");
  sqlite3* db = nullptr;
  // One connection serves one thread at a time (the wrapper's objects are not shared across
  // threads), so SQLite's own per-call locking is not needed.
  int rc = sqlite3_open_v2(database_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = DbMessage(db, rc) + ": " + database_;
    // sqlite3_open_v2 can return a handle even when it fails, so the handle is closed here, after
    // its message has been read.
    sqlite3_close_v2(db);
    throw ESQLiteError(msg, rc);
  }
  // Extended result codes are turned on, so the codes in ESQLiteError are the extended ones.
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, busyTimeout_);
  db_ = db;
}

void TASQLite3DB::Close() {
  if (!db_) return;
  // The linked data sets close and finalize their statements before the handle closes. The loop
  // runs over a copy of the list, so a call that changes linked_ does not disturb it.
  for (auto* ds : std::vector<TASQLite3DataSet*>(linked_)) ds->ConnectionClosing();
  // An open transaction is rolled back first, and the result of the rollback is not checked.
  if (InTransaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void TASQLite3DB::Check(int rc, std::string_view context) const {
  // SQLITE_ROW and SQLITE_DONE count as success, so a result from sqlite3_step can be passed
  // straight in.
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
  Fail(db_, rc, context);
}

static sqlite3* Need(sqlite3* db) {
  if (!db) Misuse("the database is not connected");
  return db;
}

void TASQLite3DB::GetTableNames(std::vector<std::string>& list, bool systemTables) {
  list.clear();
  std::string sql = "SELECT name FROM sqlite_master WHERE type = 'table'";
  // The underscore is escaped because it is a LIKE wildcard. Only names that begin with "sqlite_"
  // are left out.
  if (!systemTables) sql += " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";
  sql += " ORDER BY name";
  Stmt s;
  PrepareOne(Need(db_), sql, &s.st);
  int rc;
  while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
    const unsigned char* p = sqlite3_column_text(s.st, 0);
    // Each name is built from its byte count rather than up to a NUL.
    list.emplace_back(p ? reinterpret_cast<const char*>(p) : "", size_t(sqlite3_column_bytes(s.st, 0)));
  }
  Check(rc, "GetTableNames");
}

bool TASQLite3DB::TableExists(std::string_view name) {
  Stmt s;
  PrepareOne(Need(db_),
             "SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1 COLLATE NOCASE",
             &s.st);
  sqlite3_bind_text64(s.st, 1, name.data(), name.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  int rc = sqlite3_step(s.st);
  Check(rc, "TableExists");
  // The result is true only when a row came back.
  return rc == SQLITE_ROW;
}

// With autocommit off, a BEGIN is still open.
bool TASQLite3DB::InTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

void TASQLite3DB::StartTransaction() {
  if (InTransaction()) Misuse("a transaction is already open");
  ExecSQL("BEGIN");
}

void TASQLite3DB::Commit() {
  if (!InTransaction()) Misuse("no transaction is open");
  ExecSQL("COMMIT");
}

void TASQLite3DB::Rollback() {
  if (!InTransaction()) Misuse("no transaction is open");
  ExecSQL("ROLLBACK");
}

void TASQLite3DB::ExecSQL(std::string_view sql) {
  // The binder does nothing, so any parameter in the script is left unbound.
  RunScript(Need(db_), sql, [](sqlite3_stmt*) {});
}

int64_t TASQLite3DB::LastInsertRowId() const { return sqlite3_last_insert_rowid(Need(db_)); }
int TASQLite3DB::Changes() const { return sqlite3_changes(Need(db_)); }

void TASQLite3DB::Link(TASQLite3DataSet* ds) { linked_.push_back(ds); }
void TASQLite3DB::Unlink(TASQLite3DataSet* ds) {
  // Every entry for ds is removed, including repeats.
  linked_.erase(std::remove(linked_.begin(), linked_.end(), ds), linked_.end());
}

// =========================================================== TASQLite3DataSet

TASQLite3DataSet::TASQLite3DataSet(TASQLite3DB* db) : db_(db) {
  if (db_) db_->Link(this);
}

TASQLite3DataSet::~TASQLite3DataSet() {
  if (db_) db_->Unlink(this);
}

void TASQLite3DataSet::SetConnection(TASQLite3DB* db) {
  if (db == db_) return;
  // The result and the statements belong to the old connection, so they go before the switch.
  Close();
  ReleaseStatements();
  if (db_) db_->Unlink(this);
  db_ = db;
  if (db_) db_->Link(this);
}

TASQLite3DB& TASQLite3DataSet::CheckConnected() const {
  if (!db_) Misuse("the data set has no database connection");
  if (!db_->Connected()) Misuse("the database is not connected");
  return *db_;
}

void TASQLite3DataSet::ConnectionClosing() {
  // Called by the connection before it closes its handle.
  Close();
  ReleaseStatements();
}

// Called by a connection that is being destroyed. After this the data set neither unlinks nor
// reaches the connection.
void TASQLite3DataSet::ConnectionGone() { db_ = nullptr; }

// ============================================================= TASQLite3Query

TASQLite3Query::TASQLite3Query(TASQLite3DB* db) : TASQLite3DataSet(db) {}

TASQLite3Query::~TASQLite3Query() { Close(); }

void TASQLite3Query::SetSQL(std::string sql) {
  // Changing the SQL closes the open result. Parameters that were already set are kept.
  Close();
  sql_ = std::move(sql);
}

static std::string BareName(const std::string& name) {
  // Drops one leading ':', '@' or '$', so ":id" and "id" set the same entry. BindParams looks
  // names up in the same way, without their first character.
  if (!name.empty() && (name[0] == ':' || name[0] == '@' || name[0] == '$')) return name.substr(1);
  return name;
}

void TASQLite3Query::SetParam(int position, const Variant& v) {
  if (position < 1) Misuse("parameter positions start at 1");
  // A later value for the same position replaces the earlier one.
  byPosition_[position] = Param{v, false};
}

void TASQLite3Query::SetParam(const std::string& name, const Variant& v) {
  byName_[BareName(name)] = Param{v, false};
}

void TASQLite3Query::SetParamBlob(int position, std::string bytes) {
  if (position < 1) Misuse("parameter positions start at 1");
  byPosition_[position] = Param{Variant(std::move(bytes)), true};
}

void TASQLite3Query::SetParamBlob(const std::string& name, std::string bytes) {
  byName_[BareName(name)] = Param{Variant(std::move(bytes)), true};
}

void TASQLite3Query::ClearParams() {
  byPosition_.clear();
  byName_.clear();
}

void TASQLite3Query::BindParams(sqlite3_stmt* st) {
  sqlite3* db = sqlite3_db_handle(st);
  int n = sqlite3_bind_parameter_count(st);
  // Every parameter must have a value, or Misuse names it. In "a = :a AND b = ?", index 1 is named
  // ":a" and is looked up as byName_["a"]. Index 2 has no name and is looked up as byPosition_[2],
  // and so is a "?N" name.
  for (int i = 1; i <= n; ++i) {
    const char* raw = sqlite3_bind_parameter_name(st, i);
    const Param* p = nullptr;
    std::string label;
    if (raw && raw[0] != '?') {
      label = raw;
      auto it = byName_.find(label.substr(1));
      if (it != byName_.end()) p = &it->second;
    } else {
      label = "?" + std::to_string(i);
      auto it = byPosition_.find(i);
      if (it != byPosition_.end()) p = &it->second;
    }
    if (!p) Misuse("No value for parameter '" + label + "'");
    BindVariant(db, st, i, p->value, p->blob);
  }
}

void TASQLite3Query::ExecSQL() {
  TASQLite3DB& db = CheckConnected();
  Close();
  // The binder runs for each statement of the script, so every statement's parameters need values.
  rowsAffected_ = RunScript(db.Handle(), sql_, [this](sqlite3_stmt* st) { BindParams(st); });
}

void TASQLite3Query::DoOpen() {
  TASQLite3DB& db = CheckConnected();
  if (sql_.size() > size_t(INT_MAX)) Misuse("SQL text too long");
  Stmt s;
  const char* tail = nullptr;
  // The whole result is read into rows_ before any field is made, because a column without a
  // declared type only gets its type from its values.
  int rc = sqlite3_prepare_v2(db.Handle(), sql_.data(), int(sql_.size()), &s.st, &tail);
  if (rc != SQLITE_OK) Fail(db.Handle(), rc, std::string_view(sql_).substr(0, 200));
  // Empty SQL, or SQL holding only a comment, gives no statement.
  if (!s.st) Misuse("the query holds no statement");
  if (tail) {
    std::string_view rest(tail, size_t(sql_.data() + sql_.size() - tail));
    // After the statement, only whitespace or a single ";" may follow.
    if (!Trim(rest).empty() && Trim(rest) != ";") Misuse("a query opened as a data set must hold one statement");
  }
  BindParams(s.st);
  const int cols = sqlite3_column_count(s.st);
  // A statement without result columns is refused here and must go through ExecSQL.
  if (cols == 0) Misuse("the query returns no rows (use ExecSQL)");
  std::vector<TFieldType> types(size_t(cols), TFieldType::ftUnknown);
  std::vector<bool> fromDecl(size_t(cols), false);
  std::vector<int> sizes(size_t(cols), 0);
  for (int c = 0; c < cols; ++c) {
    const char* decl = sqlite3_column_decltype(s.st, c);
    if (decl) {
      types[size_t(c)] = FieldTypeFromDecl(decl);
      sizes[size_t(c)] = DeclaredSize(decl);
      fromDecl[size_t(c)] = true;
    }
  }
  std::vector<std::vector<Variant>> rows;
  while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
    std::vector<Variant> row(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c) {
      // An expression column takes the type of its first non-NULL value.
      if (!fromDecl[size_t(c)] && types[size_t(c)] == TFieldType::ftUnknown) {
        switch (sqlite3_column_type(s.st, c)) {
          case SQLITE_INTEGER: types[size_t(c)] = TFieldType::ftLargeint; break;
          case SQLITE_FLOAT: types[size_t(c)] = TFieldType::ftFloat; break;
          case SQLITE_TEXT: types[size_t(c)] = TFieldType::ftString; break;
          case SQLITE_BLOB: types[size_t(c)] = TFieldType::ftBlob; break;
          default: break;
        }
      }
      row[size_t(c)] = ReadColumn(s.st, c, types[size_t(c)]);
    }
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) Fail(db.Handle(), rc, std::string_view(sql_).substr(0, 200));
  ClearFields();
  for (int c = 0; c < cols; ++c) {
    TFieldType t = types[size_t(c)];
    // An expression column that was NULL in every row becomes a string field. A declared column
    // keeps ftUnknown.
    if (!fromDecl[size_t(c)] && t == TFieldType::ftUnknown) t = TFieldType::ftString;
    const char* name = sqlite3_column_name(s.st, c);
    AddField(UniqueName(*this, name ? name : ""), t, sizes[size_t(c)]);
  }
  rows_ = std::move(rows);
}

void TASQLite3Query::DoClose() { rows_.clear(); }

Variant TASQLite3Query::DoGetCell(int row, int field) { return rows_[size_t(row)][size_t(field)]; }

// ============================================================= TASQLite3Table

TASQLite3Table::TASQLite3Table(TASQLite3DB* db) : TASQLite3DataSet(db) {}

TASQLite3Table::~TASQLite3Table() {
  Close();
  ReleaseStatements();
}

void TASQLite3Table::SetTableName(std::string name) {
  Close();
  // Statements prepared for the old name are released.
  ReleaseStatements();
  tableName_ = std::move(name);
}

void TASQLite3Table::ReleaseStatements() {
  sqlite3_finalize(fetch_);
  sqlite3_finalize(insert_);
  sqlite3_finalize(bulk_);
  fetch_ = insert_ = bulk_ = nullptr;
  bulkFields_.clear();
  insertMask_.clear();
  // -1 means that no row is cached.
  cachedRow_ = -1;
  cache_.clear();
}

void TASQLite3Table::DoOpen() {
  TASQLite3DB& db = CheckConnected();
  if (tableName_.empty()) Misuse("no table name");
  const std::string q = QuoteIdentifier(tableName_);
  ReleaseStatements();
  std::vector<std::string> names;
  std::vector<TFieldType> types;
  std::vector<int> sizes;
  {
    Stmt s;
    // The statement is prepared but never stepped, and only its column names and declared types
    // are read.
    PrepareOne(db.Handle(), "SELECT * FROM " + q, &s.st);
    int cols = sqlite3_column_count(s.st);
    for (int c = 0; c < cols; ++c) {
      const char* name = sqlite3_column_name(s.st, c);
      const char* decl = sqlite3_column_decltype(s.st, c);
      names.emplace_back(name ? name : "");
      types.push_back(FieldTypeFromDecl(decl ? decl : ""));
      sizes.push_back(decl ? DeclaredSize(decl) : 0);
    }
  }
  std::vector<int64_t> ids;
  {
    Stmt s;
    // Row numbers of the data set are positions in this list of row ids, in rowid order.
    PrepareOne(db.Handle(), "SELECT rowid FROM " + q + " ORDER BY rowid", &s.st);
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(s.st, 0));
    db.Check(rc, "open table " + tableName_);
  }
  // Row numbers are ints, so the count is capped.
  if (ids.size() > size_t(INT32_MAX)) Misuse("too many rows in table " + tableName_);
  // fetch_ stays prepared while the table is open and reads one row by its id.
  PrepareOne(db.Handle(), "SELECT * FROM " + q + " WHERE rowid = ?1", &fetch_);
  ClearFields();
  for (size_t c = 0; c < names.size(); ++c) AddField(UniqueName(*this, names[c]), types[c], sizes[c]);
  columns_ = std::move(names);
  rowIds_ = std::move(ids);
}

void TASQLite3Table::DoClose() {
  ReleaseStatements();
  rowIds_.clear();
}

void TASQLite3Table::FetchRow(int row) {
  // Reading several fields of one row fetches that row once.
  if (cachedRow_ == row) return;
  sqlite3* db = CheckConnected().Handle();
  sqlite3_reset(fetch_);
  sqlite3_bind_int64(fetch_, 1, rowIds_[size_t(row)]);
  int rc = sqlite3_step(fetch_);
  // The cache starts as all NULL, so a row that has vanished reads as NULL. Only columns that
  // exist in both the row and the field list are copied.
  cache_.assign(size_t(FieldCount()), Variant::Null());
  if (rc == SQLITE_ROW) {
    int cols = std::min(sqlite3_column_count(fetch_), FieldCount());
    for (int c = 0; c < cols; ++c) cache_[size_t(c)] = ReadColumn(fetch_, c, Fields(c)->DataType());
  } else if (rc != SQLITE_DONE) {
    // The statement is reset before throwing, so it is not left mid-step.
    sqlite3_reset(fetch_);
    Fail(db, rc, "read row of " + tableName_);
  }
  // A row deleted behind our back reads as all NULL.
  sqlite3_reset(fetch_);
  cachedRow_ = row;
}

Variant TASQLite3Table::DoGetCell(int row, int field) {
  FetchRow(row);
  return cache_[size_t(field)];
}

void TASQLite3Table::BindField(sqlite3_stmt* st, int pos, int field, const Variant& v) {
  sqlite3* db = sqlite3_db_handle(st);
  // An empty or null value binds NULL whatever the field type.
  if (v.IsEmptyOrNull()) {
    BindVariant(db, st, pos, Variant::Null(), false);
    return;
  }
  switch (Fields(field)->DataType()) {
    case TFieldType::ftBoolean: BindVariant(db, st, pos, Variant(v.AsBoolean() ? 1 : 0), false); break;
    case TFieldType::ftDateTime:
      // A date field stores text. Text passes as it is, and a number is turned into text with
      // DateTimeToText.
      BindVariant(db, st, pos, v.IsText() ? v : Variant(DateTimeToText(v.AsFloat())), false);
      break;
    case TFieldType::ftBlob: BindVariant(db, st, pos, v, true); break;
    default: BindVariant(db, st, pos, v, false); break;
  }
}

int TASQLite3Table::DoInsertRow(const std::vector<Variant>& values, const std::vector<bool>& assigned) {
  sqlite3* db = CheckConnected().Handle();
  if (rowIds_.size() >= size_t(INT32_MAX)) Misuse("too many rows in table " + tableName_);
  // The INSERT is kept and reused while the set of assigned fields stays the same, and is rebuilt
  // when that set changes.
  if (!insert_ || insertMask_ != assigned) {
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    std::string cols, marks;
    int k = 0;
    for (size_t i = 0; i < assigned.size(); ++i) {
      if (!assigned[i]) continue;
      if (k++) {
        cols += ", ";
        marks += ", ";
      }
      cols += QuoteIdentifier(columns_[i]);
      marks += "?" + std::to_string(k);
    }
    std::string sql = "INSERT INTO " + QuoteIdentifier(tableName_) +
                      (k ? " (" + cols + ") VALUES (" + marks + ")" : std::string(" DEFAULT VALUES"));
    PrepareOne(db, sql, &insert_);
    insertMask_ = assigned;
  }
  sqlite3_reset(insert_);
  // Old bindings are cleared, so only the assigned fields carry values.
  sqlite3_clear_bindings(insert_);
  int k = 0;
  for (size_t i = 0; i < assigned.size(); ++i)
    if (assigned[i]) BindField(insert_, ++k, int(i), values[i]);
  int rc = sqlite3_step(insert_);
  sqlite3_reset(insert_);
  if (rc != SQLITE_DONE) Fail(db, rc, "insert into " + tableName_);
  rowIds_.push_back(sqlite3_last_insert_rowid(db));
  cachedRow_ = -1;
  // The new row is added at the end of the row list, and its position is returned.
  return int(rowIds_.size() - 1);
}

// This is the bulk path. Call PrepareInsert with column indexes, bind positions 1..n through the
// Bind methods, then call InsertPrepared, and repeat the binds and InsertPrepared for each row.
void TASQLite3Table::PrepareInsert(const std::vector<int>& fields) {
  CheckActive("PrepareInsert");
  sqlite3* db = CheckConnected().Handle();
  sqlite3_finalize(bulk_);
  bulk_ = nullptr;
  bulkFields_.clear();
  std::string cols, marks;
  for (size_t k = 0; k < fields.size(); ++k) {
    if (fields[k] < 0 || size_t(fields[k]) >= columns_.size()) Misuse("no field " + std::to_string(fields[k]));
    cols += (k ? ", " : "") + QuoteIdentifier(columns_[size_t(fields[k])]);
    marks += (k ? ", ?" : "?") + std::to_string(k + 1);
  }
  std::string sql = "INSERT INTO " + QuoteIdentifier(tableName_) +
                    (fields.empty() ? std::string(" DEFAULT VALUES") : " (" + cols + ") VALUES (" + marks + ")");
  PrepareOne(db, sql, &bulk_);
  bulkFields_ = fields;
}

void TASQLite3Table::BindValue(int pos, const Variant& v) {
  // The 1-based position chooses the field, and the value is converted to that field's type before
  // it is bound.
  const int field = bulkFields_.at(size_t(pos - 1));
  BindField(bulk_, pos, field, ConvertFieldValue(v, Fields(field)->DataType(), Fields(field)->FieldName()));
}

// These three bind without any conversion to the field type.
void TASQLite3Table::BindNull(int pos) { sqlite3_bind_null(bulk_, pos); }
void TASQLite3Table::BindInt64(int pos, int64_t v) { sqlite3_bind_int64(bulk_, pos, v); }
void TASQLite3Table::BindDouble(int pos, double v) { sqlite3_bind_double(bulk_, pos, v); }
void TASQLite3Table::BindText(int pos, std::string_view v) {
  // SQLite takes a null pointer for NULL: an empty text must still point somewhere.
  int rc = sqlite3_bind_text64(bulk_, pos, v.data() ? v.data() : "", v.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (rc != SQLITE_OK) Fail(sqlite3_db_handle(bulk_), rc, "bind");
}

void TASQLite3Table::InsertPrepared() {
  if (!bulk_) Misuse("InsertPrepared without PrepareInsert");
  sqlite3* db = sqlite3_db_handle(bulk_);
  if (rowIds_.size() >= size_t(INT32_MAX)) Misuse("too many rows in table " + tableName_);
  int rc = sqlite3_step(bulk_);
  sqlite3_reset(bulk_);
  // The statement is reset and its bindings cleared before rc is checked, so it can be used again
  // even after a failure. The next row then starts with every position NULL.
  sqlite3_clear_bindings(bulk_);
  if (rc != SQLITE_DONE) Fail(db, rc, "insert into " + tableName_);
  rowIds_.push_back(sqlite3_last_insert_rowid(db));
  cachedRow_ = -1;
}

void TASQLite3Table::DoUpdateRow(int row, const std::vector<Variant>& values, const std::vector<bool>& assigned) {
  sqlite3* db = CheckConnected().Handle();
  std::string sets;
  int k = 0;
  for (size_t i = 0; i < assigned.size(); ++i) {
    if (!assigned[i]) continue;
    if (k++) sets += ", ";
    sets += QuoteIdentifier(columns_[i]) + " = ?" + std::to_string(k);
  }
  // With no field assigned, no statement runs.
  if (!k) return;
  Stmt s;
  // The assigned fields {b, c} give UPDATE "t" SET "b" = ?1, "c" = ?2 WHERE rowid = ?3 RETURNING
  // rowid.
  PrepareOne(db,
             "UPDATE " + QuoteIdentifier(tableName_) + " SET " + sets + " WHERE rowid = ?" +
                 std::to_string(k + 1) + " RETURNING rowid",
             &s.st);
  k = 0;
  for (size_t i = 0; i < assigned.size(); ++i)
    if (assigned[i]) BindField(s.st, ++k, int(i), values[i]);
  sqlite3_bind_int64(s.st, k + 1, rowIds_[size_t(row)]);
  int rc = sqlite3_step(s.st);
  // The row id moves when the table's INTEGER PRIMARY KEY column is updated.
  if (rc == SQLITE_ROW) {
    rowIds_[size_t(row)] = sqlite3_column_int64(s.st, 0);
    // A row that is already gone returns nothing and ends in DONE, so its row id is left unchanged
    // and no error is raised.
    rc = sqlite3_step(s.st);
  }
  if (rc != SQLITE_DONE) Fail(db, rc, "update " + tableName_);
  cachedRow_ = -1;
}

void TASQLite3Table::DoDeleteRow(int row) {
  sqlite3* db = CheckConnected().Handle();
  Stmt s;
  PrepareOne(db, "DELETE FROM " + QuoteIdentifier(tableName_) + " WHERE rowid = ?1", &s.st);
  sqlite3_bind_int64(s.st, 1, rowIds_[size_t(row)]);
  int rc = sqlite3_step(s.st);
  if (rc != SQLITE_DONE) Fail(db, rc, "delete from " + tableName_);
  // The rows after the deleted one move down by one position.
  rowIds_.erase(rowIds_.begin() + row);
  cachedRow_ = -1;
}

}  // namespace sharert
