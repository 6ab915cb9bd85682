/*
 * Reads and writes the tables of an ODBC data source through TMatrix, or, when built without
 * SHARERT_HAVE_ODBC, gives stubs whose Connect always throws. With ODBC, Connect allocates the
 * environment and connection handles held in THandles, and TOdbcFail turns each failed return into
 * an EOdbcError carrying the driver's diagnostics. RunSelect runs a SELECT, maps each result
 * column's SQL type to a column class, and fills a TMatrix row by row. TOdbcTableSet keeps a whole
 * table in such a matrix and sends new rows through a prepared INSERT. Transactions work by
 * switching autocommit off and back on.
 */
#include "interfaces/uOdbcDB.h"

#include <cstdlib>
#include <cstring>

#include "interfaces/uASQLite3.h"
#include "interfaces/uMatrix.h"

#ifdef SHARERT_HAVE_ODBC
#include <sql.h>
#include <sqlext.h>
#endif

namespace sharert {

// Doubles every '}' so the value cannot close the braces early; for example "a}b" becomes
// "{a}}b}".
std::string OdbcBraced(const std::string& value) {
  std::string s = "{";
  for (char c : value) {
    s += c;
    if (c == '}') s += '}';
  }
  return s + "}";
}

// An environment variable that is unset or empty falls back to the driver name "SQLite3".
std::string SQLiteOdbcDriver() {
  const char* d = std::getenv("SHARERT_ODBC_SQLITE_DRIVER");
  return d && *d ? d : "SQLite3";
}

// The set given to find_first_of is two bytes long, so an embedded NUL byte is refused as well as
// ';'. With the default driver, "a.db" gives Driver={SQLite3};Database=a.db.
std::string SQLiteOdbcConnectionString(const std::string& fileName) {
  // The SQLite driver reads its attributes up to the next ';' and knows no quoting: a name
  // with one could add attributes of its own, so it is refused.
  if (fileName.find_first_of(std::string_view(";\0", 2)) != std::string::npos)
    throw EOdbcError("\"" + fileName + "\": the SQLite ODBC driver cannot open a file whose name holds ';'");
  return "Driver=" + OdbcBraced(SQLiteOdbcDriver()) + ";Database=" + fileName;
}

#ifndef SHARERT_HAVE_ODBC

// Without ODBC, Connect throws and the other members do nothing or return empty results.
bool OdbcAvailable() { return false; }
struct TOdbcDatabase::THandles {};
TOdbcDatabase::TOdbcDatabase(std::string displayName) : TDatabase(std::move(displayName)) {}
TOdbcDatabase::~TOdbcDatabase() = default;
std::unique_ptr<TOdbcDatabase> TOdbcDatabase::Connect(const std::string&, const std::string& displayName) {
  throw EOdbcError(displayName + ": this build has no ODBC (it was made without unixODBC)");
}
std::vector<std::string> TOdbcDatabase::GetTableNames() { return {}; }
void TOdbcDatabase::ReadTable(const std::string&, TMatrix&) {}
std::unique_ptr<TDataSet> TOdbcDatabase::OpenTable(const std::string&) { return nullptr; }
void TOdbcDatabase::ExecSQL(std::string_view) {}
void TOdbcDatabase::StartTransaction() {}
void TOdbcDatabase::Commit() {}
void TOdbcDatabase::Rollback() {}
// When why is non-null, it receives the reason for the failure.
bool TestConnect(const std::string&, std::string* why) {
  if (why) *why = "this build has no ODBC";
  return false;
}

#else

bool OdbcAvailable() { return true; }

namespace {

// Collects the diagnostic records from 1 upward for as long as SQLGetDiagRec returns SQL_SUCCESS,
// joined with "; ". When there are none, it gives a generic text.
std::string Diag(SQLSMALLINT type, SQLHANDLE h) {
  std::string all;
  SQLCHAR state[6], text[1024];
  SQLINTEGER native;
  SQLSMALLINT len;
  for (SQLSMALLINT i = 1; SQLGetDiagRec(type, h, i, state, &native, text, sizeof text, &len) == SQL_SUCCESS; ++i) {
    if (!all.empty()) all += "; ";
    all += reinterpret_cast<char*>(text);
  }
  return all.empty() ? "ODBC call failed" : all;
}

// Owns a statement handle for a scope.
struct TStmt {
  SQLHSTMT h = SQL_NULL_HSTMT;
  TStmt() = default;
  TStmt(const TStmt&) = delete;
  TStmt& operator=(const TStmt&) = delete;
  ~TStmt() {
    if (h) SQLFreeHandle(SQL_HANDLE_STMT, h);
  }
};

// NUMERIC and DECIMAL become floats. Every type not listed, wide and plain text included, falls to
// String.
TMColumnClass ClassOfSqlType(SQLSMALLINT t) {
  switch (t) {
    case SQL_INTEGER: case SQL_SMALLINT: case SQL_TINYINT: case SQL_BIGINT: return TMColumnClass::Integer;
    case SQL_BIT: return TMColumnClass::Boolean;
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: case SQL_NUMERIC: case SQL_DECIMAL: return TMColumnClass::Float;
    case SQL_TYPE_DATE: case SQL_TYPE_TIME: case SQL_TYPE_TIMESTAMP: case SQL_DATE: case SQL_TIME: case SQL_TIMESTAMP:
      return TMColumnClass::DateTime;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY: return TMColumnClass::Blob;
    default: return TMColumnClass::String;
  }
}

// The reverse mapping for data set fields: every integer width becomes ftLargeint, and Variant or
// any other class becomes ftUnknown.
TFieldType FieldTypeOf(TMColumnClass c) {
  switch (c) {
    case TMColumnClass::Integer: return TFieldType::ftLargeint;
    case TMColumnClass::Boolean: return TFieldType::ftBoolean;
    case TMColumnClass::Float: return TFieldType::ftFloat;
    case TMColumnClass::DateTime: return TFieldType::ftDateTime;
    case TMColumnClass::Blob: return TFieldType::ftBlob;
    case TMColumnClass::String: return TFieldType::ftString;
    default: return TFieldType::ftUnknown;
  }
}

}  // namespace

// The destructor releases in the reverse order of allocation. connected is set only after
// SQLDriverConnect succeeds, so a failed connect is never disconnected.
struct TOdbcDatabase::THandles {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;
  ~THandles() {
    if (connected) SQLDisconnect(dbc);
    if (dbc) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (env) SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
};

namespace {

struct TColumnInfo {
  std::string name;
  TMColumnClass cls;
  int size;  // declared size of a (VAR)CHAR column, else 0
};

class TOdbcFail {
public:
  // where_ prefixes every error message with the database's name.
  explicit TOdbcFail(std::string where) : where_(std::move(where)) {}
  void operator()(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h, const std::string& what) const {
    // SQL_SUCCESS_WITH_INFO counts as success, and so does SQL_NO_DATA, for example a statement
    // that touches no rows.
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return;
    throw EOdbcError(where_ + ": " + what + ": " + Diag(type, h));
  }

private:
  std::string where_;
};

// Runs a select and hands over its columns and then each row's cells as text or bytes.
void RunSelect(SQLHDBC dbc, const TOdbcFail& check, const std::string& sql, std::vector<TColumnInfo>& cols,
               TMatrix& out) {
  TStmt st;
  // The statement is freed through TStmt, whatever later check throws.
  check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st.h), SQL_HANDLE_DBC, dbc, "statement");
  check(SQLExecDirect(st.h, (SQLCHAR*)sql.c_str(), SQL_NTS), SQL_HANDLE_STMT, st.h, sql.substr(0, 200));
  SQLSMALLINT n = 0;
  check(SQLNumResultCols(st.h, &n), SQL_HANDLE_STMT, st.h, "columns");
  // The columns are cleared only after SQLExecDirect has succeeded, so a failing SELECT leaves out
  // as it was.
  cols.clear();
  out.ClearColumns();
  std::vector<TMColumn*> mcols;
  for (SQLSMALLINT i = 1; i <= n; ++i) {
    SQLCHAR name[512];
    SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    check(SQLDescribeCol(st.h, SQLUSMALLINT(i), name, sizeof name, &nameLen, &type, &size, &digits, &nullable),
          SQL_HANDLE_STMT, st.h, "column");
    // The size is kept only for char types under 65536. VARCHAR(50) gives 50, while
    // VARCHAR(100000) or any non-char type gives 0.
    TColumnInfo c{std::string(reinterpret_cast<char*>(name)), ClassOfSqlType(type),
                  (type == SQL_CHAR || type == SQL_VARCHAR || type == SQL_WCHAR || type == SQL_WVARCHAR) && size < 65536
                      ? int(size)
                      : 0};
    cols.push_back(c);
    mcols.push_back(out.AddColumn(c.cls, c.name));
  }
  std::string cell;
  // One 64 KiB buffer is reused for every text, date and byte cell.
  std::vector<char> buf(1 << 16);
  for (;;) {
    SQLRETURN rc = SQLFetch(st.h);
    if (rc == SQL_NO_DATA) break;
    check(rc, SQL_HANDLE_STMT, st.h, "fetch");
    // Append gives an all-NULL row, so a NULL from the driver needs no write and the loop just
    // moves to the next column.
    out.Append();
    for (SQLSMALLINT i = 1; i <= n; ++i) {
      const TColumnInfo& c = cols[size_t(i - 1)];
      TMColumn* m = mcols[size_t(i - 1)];
      if (c.cls == TMColumnClass::Integer || c.cls == TMColumnClass::Boolean) {
        SQLBIGINT v = 0;
        SQLLEN ind = 0;
        check(SQLGetData(st.h, SQLUSMALLINT(i), SQL_C_SBIGINT, &v, 0, &ind), SQL_HANDLE_STMT, st.h, c.name);
        if (ind == SQL_NULL_DATA) continue;
        if (c.cls == TMColumnClass::Boolean) m->SetAsBoolean(v != 0);
        else m->SetAsInteger(v);
        continue;
      }
      if (c.cls == TMColumnClass::Float) {
        double v = 0;
        SQLLEN ind = 0;
        check(SQLGetData(st.h, SQLUSMALLINT(i), SQL_C_DOUBLE, &v, 0, &ind), SQL_HANDLE_STMT, st.h, c.name);
        if (ind != SQL_NULL_DATA) m->SetAsFloat(v);
        continue;
      }
      // Text, dates and bytes, piece by piece.
      const bool binary = c.cls == TMColumnClass::Blob;
      cell.clear();
      bool isNull = false;
      for (;;) {
        SQLLEN ind = 0;
        // A long value comes in pieces. SQL_SUCCESS_WITH_INFO means more follows, SQL_SUCCESS
        // marks the last piece, and SQL_NO_DATA means nothing is left.
        rc = SQLGetData(st.h, SQLUSMALLINT(i), binary ? SQL_C_BINARY : SQL_C_CHAR, buf.data(), SQLLEN(buf.size()), &ind);
        if (rc == SQL_NO_DATA) break;
        check(rc, SQL_HANDLE_STMT, st.h, c.name);
        if (ind == SQL_NULL_DATA) {
          isNull = true;
          break;
        }
        // For SQL_C_CHAR the driver ends each piece with a NUL, so a full piece holds one byte
        // less. For example, 100000 chars arrive as 65535 (ind 100000 is over the room) and then
        // 34465 (ind exact, SQL_SUCCESS).
        size_t room = binary ? buf.size() : buf.size() - 1;
        size_t got = (ind == SQL_NO_TOTAL || size_t(ind) > room) ? room : size_t(ind);
        cell.append(buf.data(), got);
        if (rc == SQL_SUCCESS) break;
      }
      if (!isNull) m->SetAsString(cell);  // date columns parse their text
    }
  }
  // The caller gets the matrix standing on its first row.
  out.First();
}

}  // namespace

// The rows of one table in memory; new rows go to the database through a prepared INSERT.
class TOdbcTableSet : public TDataSet {
public:
  TOdbcTableSet(SQLHDBC dbc, TOdbcFail check, std::string table) : dbc_(dbc), check_(std::move(check)), table_(std::move(table)) {}
  ~TOdbcTableSet() override {
    if (insert_) SQLFreeHandle(SQL_HANDLE_STMT, insert_);
  }

protected:
  // The whole table is read into rows_ when the set opens. Fields are added in column order, so a
  // field index is the column index that DoGetCell uses.
  void DoOpen() override {
    std::vector<TColumnInfo> cols;
    RunSelect(dbc_, check_, "SELECT * FROM " + QuoteIdentifier(table_), cols, rows_);
    ClearFields();
    for (const auto& c : cols) AddField(c.name, FieldTypeOf(c.cls), c.size);
  }
  void DoClose() override {}
  int DoRecordCount() override { return rows_.GetCount(); }
  Variant DoGetCell(int row, int field) override { return rows_.GetColumns(field)->ValueAt(row); }
  int DoInsertRow(const std::vector<Variant>& values, const std::vector<bool>& assigned) override {
    // The statement is prepared again when none exists or when the set of assigned fields differs
    // from the one last prepared.
    if (!insert_ || assigned != mask_) Prepare(assigned);
    // Each field has its own slot in vectors sized up front, so bound pointers stay valid until
    // SQLExecute. Because these are locals, every call binds again.
    std::vector<std::string> texts(values.size());
    std::vector<SQLLEN> inds(values.size());
    std::vector<SQLBIGINT> ints(values.size());
    std::vector<double> reals(values.size());
    SQLUSMALLINT pos = 0;
    for (size_t i = 0; i < values.size(); ++i) {
      if (!assigned[i]) continue;
      // Parameters are numbered over assigned fields only, matching the column order Prepare
      // wrote.
      ++pos;
      const Variant& v = values[i];
      TField* f = Fields(int(i));
      SQLSMALLINT ctype = SQL_C_CHAR, stype = SQL_VARCHAR;
      void* p = nullptr;
      SQLLEN len = 0;
      // A NULL is bound with the SQL_NULL_DATA indicator and a pointer to an unused integer slot,
      // so p is never null on this path.
      if (v.IsEmptyOrNull()) {
        inds[i] = SQL_NULL_DATA;
        p = &ints[i];
      } else if (f->DataType() == TFieldType::ftDateTime) {
        texts[i] = DateTimeToText(v.AsFloat());
      } else if (v.Type() == VarType::Boolean || v.Type() == VarType::Integer || v.Type() == VarType::Int64) {
        ints[i] = v.AsInt64();
        ctype = SQL_C_SBIGINT;
        stype = SQL_BIGINT;
        p = &ints[i];
      } else if (v.Type() == VarType::Double) {
        reals[i] = v.AsFloat();
        ctype = SQL_C_DOUBLE;
        stype = SQL_DOUBLE;
        p = &reals[i];
      } else {
        texts[i] = v.AsString();
        if (f->IsBlob()) {
          ctype = SQL_C_BINARY;
          stype = SQL_LONGVARBINARY;
        }
      }
      // For text, both the length and the indicator are the byte count. The column size is at
      // least 1, so an empty text does not declare size 0.
      if (!p) {
        p = texts[i].data();
        len = SQLLEN(texts[i].size());
        inds[i] = len;
      } else if (inds[i] != SQL_NULL_DATA) {
        inds[i] = 0;
      }
      check_(SQLBindParameter(insert_, pos, SQL_PARAM_INPUT, ctype, stype, SQLULEN(std::max<SQLLEN>(len, 1)), 0, p, len,
                              &inds[i]),
             SQL_HANDLE_STMT, insert_, "parameter");
    }
    check_(SQLExecute(insert_), SQL_HANDLE_STMT, insert_, "insert into " + table_);
    // The row is mirrored into rows_ only after the database has accepted it. Unassigned and NULL
    // cells keep Append's NULL, and the return value is the new row's index.
    rows_.Append();
    for (size_t i = 0; i < values.size(); ++i)
      if (assigned[i] && !values[i].IsEmptyOrNull()) rows_.GetColumns(int(i))->SetValue(values[i]);
    return rows_.GetCount() - 1;
  }
  // Updates and deletes are refused; only appends reach the database.
  void DoUpdateRow(int, const std::vector<Variant>&, const std::vector<bool>&) override {
    throw EDataSetError("ODBC tables are only appended to");
  }
  void DoDeleteRow(int) override { throw EDataSetError("ODBC tables are only appended to"); }

private:
  void Prepare(const std::vector<bool>& assigned) {
    // insert_ is reset to null before the new allocation, so a failed allocation does not leave a
    // freed handle for the destructor.
    if (insert_) SQLFreeHandle(SQL_HANDLE_STMT, insert_);
    insert_ = SQL_NULL_HSTMT;
    std::string cols, marks;
    for (size_t i = 0; i < assigned.size(); ++i) {
      if (!assigned[i]) continue;
      cols += (cols.empty() ? "" : ", ") + QuoteIdentifier(Fields(int(i))->FieldName());
      marks += marks.empty() ? "?" : ", ?";
    }
    // When no field is assigned, the row is inserted with DEFAULT VALUES.
    std::string sql = "INSERT INTO " + QuoteIdentifier(table_) +
                      (cols.empty() ? std::string(" DEFAULT VALUES") : " (" + cols + ") VALUES (" + marks + ")");
    check_(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &insert_), SQL_HANDLE_DBC, dbc_, "statement");
    check_(SQLPrepare(insert_, (SQLCHAR*)sql.c_str(), SQL_NTS), SQL_HANDLE_STMT, insert_, sql.substr(0, 200));
    // mask_ records which fields the prepared statement covers.
    mask_ = assigned;
  }

  SQLHDBC dbc_;
  TOdbcFail check_;
  std::string table_;
  TMatrix rows_;
  SQLHSTMT insert_ = SQL_NULL_HSTMT;
  std::vector<bool> mask_;
};

TOdbcDatabase::TOdbcDatabase(std::string displayName) : TDatabase(std::move(displayName)), h_(std::make_unique<THandles>()) {}

// An open transaction is rolled back, and any error from it is swallowed because a destructor must
// not throw.
TOdbcDatabase::~TOdbcDatabase() {
  if (inTransaction_) {
    try {
      Rollback();
    } catch (...) {
    }
  }
}

std::unique_ptr<TOdbcDatabase> TOdbcDatabase::Connect(const std::string& connectionString, const std::string& displayName) {
  // db owns the handles from the start, so when a check throws, THandles frees whatever was
  // allocated.
  std::unique_ptr<TOdbcDatabase> db(new TOdbcDatabase(displayName));
  THandles& h = *db->h_;
  TOdbcFail check(displayName);
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h.env))) throw EOdbcError(displayName + ": no ODBC environment");
  // The ODBC 3 behaviour is set on the environment before the connection handle is allocated from
  // it.
  check(SQLSetEnvAttr(h.env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0), SQL_HANDLE_ENV, h.env, "ODBC version");
  check(SQLAllocHandle(SQL_HANDLE_DBC, h.env, &h.dbc), SQL_HANDLE_ENV, h.env, "connection");
  // The string goes to the driver manager as it is: no shell, no expansion.
  SQLRETURN rc = SQLDriverConnect(h.dbc, nullptr, (SQLCHAR*)connectionString.c_str(), SQLSMALLINT(connectionString.size()),
                                  nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  check(rc, SQL_HANDLE_DBC, h.dbc, "cannot connect");
  h.connected = true;
  return db;
}

// SQLTables is asked only for objects of type "TABLE"; column 3 of its result is the table name.
std::vector<std::string> TOdbcDatabase::GetTableNames() {
  TOdbcFail check(file_);
  TStmt st;
  check(SQLAllocHandle(SQL_HANDLE_STMT, h_->dbc, &st.h), SQL_HANDLE_DBC, h_->dbc, "statement");
  check(SQLTables(st.h, nullptr, 0, nullptr, 0, nullptr, 0, (SQLCHAR*)"TABLE", SQL_NTS), SQL_HANDLE_STMT, st.h, "tables");
  std::vector<std::string> names;
  for (;;) {
    SQLRETURN rc = SQLFetch(st.h);
    if (rc == SQL_NO_DATA) break;
    check(rc, SQL_HANDLE_STMT, st.h, "tables");
    char name[1024];
    SQLLEN ind = 0;
    check(SQLGetData(st.h, 3, SQL_C_CHAR, name, sizeof name, &ind), SQL_HANDLE_STMT, st.h, "tables");
    if (ind != SQL_NULL_DATA) names.emplace_back(name);
  }
  return names;
}

void TOdbcDatabase::ReadTable(const std::string& name, TMatrix& out) {
  // The table's existence is checked before any SELECT is built from its name.
  if (!TableExists(name)) throw Exception(file_ + ": no table \"" + name + "\"");
  std::vector<TColumnInfo> cols;
  RunSelect(h_->dbc, TOdbcFail(file_), "SELECT * FROM " + QuoteIdentifier(name), cols, out);
}

std::unique_ptr<TDataSet> TOdbcDatabase::OpenTable(const std::string& name) {
  if (!TableExists(name)) throw Exception(file_ + ": no table \"" + name + "\"");
  auto ds = std::make_unique<TOdbcTableSet>(h_->dbc, TOdbcFail(file_), name);
  ds->Open();
  return ds;
}

// The length is passed explicitly, so the statement text is not cut at an embedded NUL.
void TOdbcDatabase::ExecSQL(std::string_view sql) {
  TOdbcFail check(file_);
  TStmt st;
  check(SQLAllocHandle(SQL_HANDLE_STMT, h_->dbc, &st.h), SQL_HANDLE_DBC, h_->dbc, "statement");
  std::string text(sql);
  check(SQLExecDirect(st.h, (SQLCHAR*)text.c_str(), SQLINTEGER(text.size())), SQL_HANDLE_STMT, st.h, text.substr(0, 200));
}

// A transaction starts by turning autocommit off; Commit and Rollback turn it back on.
void TOdbcDatabase::StartTransaction() {
  TOdbcFail check(file_);
  check(SQLSetConnectAttr(h_->dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0), SQL_HANDLE_DBC, h_->dbc,
        "transaction");
  inTransaction_ = true;
}

void TOdbcDatabase::Commit() {
  TOdbcFail check(file_);
  check(SQLEndTran(SQL_HANDLE_DBC, h_->dbc, SQL_COMMIT), SQL_HANDLE_DBC, h_->dbc, "commit");
  // The flag is cleared once the commit succeeds, so a failure to restore autocommit does not
  // trigger a rollback in the destructor.
  inTransaction_ = false;
  check(SQLSetConnectAttr(h_->dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0), SQL_HANDLE_DBC, h_->dbc, "commit");
}

void TOdbcDatabase::Rollback() {
  TOdbcFail check(file_);
  // The flag is cleared first, so when the rollback throws, the destructor does not try again.
  inTransaction_ = false;
  check(SQLEndTran(SQL_HANDLE_DBC, h_->dbc, SQL_ROLLBACK), SQL_HANDLE_DBC, h_->dbc, "rollback");
  check(SQLSetConnectAttr(h_->dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0), SQL_HANDLE_DBC, h_->dbc, "rollback");
}

// The connection is made and dropped at once, since the returned object is a temporary; only
// whether it succeeded is kept.
bool TestConnect(const std::string& connectionString, std::string* why) {
  try {
    TOdbcDatabase::Connect(connectionString, "ODBC data source");
    return true;
  } catch (const std::exception& e) {
    if (why) *why = e.what();
    return false;
  }
}

#endif

}  // namespace sharert
