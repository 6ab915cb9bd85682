// A thin wrapper over the system SQLite 3 library for report databases: a connection with
// transactions (TASQLite3DB), a statement that executes or opens a select as a data set
// (TASQLite3Query) and a table opened as a data set for appending rows (TASQLite3Table).
// Every SQLite failure raises ESQLiteError carrying SQLite's own message.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Share/platform/Exception.h"
#include "interfaces/uDataSet.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sharert {

class ESQLiteError : public Exception {
public:
  ESQLiteError(const std::string& msg, int code) : Exception(msg), code_(code) {}
  int Code() const { return code_; }  // SQLite's result code

private:
  int code_;
};

// A name as an SQL identifier: in double quotes, inner quotes doubled. Names from outside are
// always put into SQL this way, never pasted. A name holding a NUL byte raises ESQLiteError.
std::string QuoteIdentifier(std::string_view name);

class TASQLite3DataSet;

class TASQLite3DB : public ISQLConnection {
public:
  TASQLite3DB();
  ~TASQLite3DB() override;  // rolls back an open transaction and closes the file
  TASQLite3DB(const TASQLite3DB&) = delete;
  TASQLite3DB& operator=(const TASQLite3DB&) = delete;

  // The database file; changing it while connected raises ESQLiteError.
  const std::string& Database() const { return database_; }
  void SetDatabase(const std::string& fileName);
  // Kept for the callers that set it; the system SQLite library is linked in instead.
  const std::string& DriverDLL() const { return driverDll_; }
  void SetDriverDLL(const std::string& path) { driverDll_ = path; }
  // SQLite files carry no password here: a non-empty password makes Connect raise rather
  // than open the file unprotected.
  const std::string& Password() const { return password_; }
  void SetPassword(const std::string& p) { password_ = p; }
  int BusyTimeout() const { return busyTimeout_; }  // milliseconds to wait for a lock
  void SetBusyTimeout(int ms);

  bool Connected() const { return db_ != nullptr; }
  void SetConnected(bool v) { v ? Open() : Close(); }
  void Open();   // creates the file when absent
  void Close();  // closes the linked data sets and rolls back an open transaction

  // Names of the tables in the file, in name order; SQLite's own tables only on request.
  void GetTableNames(std::vector<std::string>& list, bool systemTables = false);
  bool TableExists(std::string_view name);

  void StartTransaction();  // raises when one is already open
  void Commit();
  void Rollback();
  bool InTransaction() const;  // also true after a BEGIN sent through ExecSQL

  void ExecSQL(std::string_view sql) override;  // one or more statements without parameters
  int64_t LastInsertRowId() const;
  int Changes() const;  // rows changed by the last statement
  sqlite3* Handle() const { return db_; }
  // Raises ESQLiteError with the connection's message when rc is an error code.
  void Check(int rc, std::string_view context = {}) const;

private:
  friend class TASQLite3DataSet;
  void Link(TASQLite3DataSet* ds);
  void Unlink(TASQLite3DataSet* ds);

  sqlite3* db_ = nullptr;
  std::string database_, driverDll_, password_;
  int busyTimeout_ = 5000;
  std::vector<TASQLite3DataSet*> linked_;
};

// Common part of the query and the table: the link to the connection.
class TASQLite3DataSet : public TDataSet {
public:
  ~TASQLite3DataSet() override;
  TASQLite3DB* Connection() const { return db_; }
  void SetConnection(TASQLite3DB* db);  // closes the data set first

protected:
  explicit TASQLite3DataSet(TASQLite3DB* db);
  TASQLite3DB& CheckConnected() const;  // raises when unlinked or not connected
  // Frees every prepared statement; called by Close and when the connection goes.
  virtual void ReleaseStatements() = 0;

private:
  friend class TASQLite3DB;
  void ConnectionClosing();
  void ConnectionGone();
  TASQLite3DB* db_ = nullptr;
};

// A statement: ExecSQL runs it (several statements separated by ';' are run in turn), Open
// runs a select and holds its rows as a read-only data set. Parameters are bound, by
// position (1-based, for "?") or by name (":name", "@name", "$name"; the name is given
// with its prefix or without).
class TASQLite3Query : public TASQLite3DataSet {
public:
  explicit TASQLite3Query(TASQLite3DB* db = nullptr);
  ~TASQLite3Query() override;

  const std::string& SQL() const { return sql_; }
  void SetSQL(std::string sql);  // closes the data set; parameter values are kept

  void SetParam(int position, const Variant& v);
  void SetParam(const std::string& name, const Variant& v);
  void SetParamBlob(int position, std::string bytes);
  void SetParamBlob(const std::string& name, std::string bytes);
  void ClearParams();

  void ExecSQL();
  int RowsAffected() const { return rowsAffected_; }
  bool CanModify() const override { return false; }

protected:
  void DoOpen() override;
  void DoClose() override;
  int DoRecordCount() override { return int(rows_.size()); }
  Variant DoGetCell(int row, int field) override;
  void ReleaseStatements() override {}

private:
  struct Param {
    Variant value;
    bool blob = false;
  };
  void BindParams(sqlite3_stmt* st);
  std::string sql_;
  std::map<int, Param> byPosition_;
  std::map<std::string, Param> byName_;  // without the prefix character
  int rowsAffected_ = 0;
  std::vector<std::vector<Variant>> rows_;
};

// A table opened as a data set. Open reads only the row ids; the current record is fetched
// when it is read. Append/Post inserts through one prepared INSERT that is reused while the
// same fields are assigned; Edit/Post updates and Delete deletes by row id. Field types
// come from the declared column types (INT -> integer, BIGINT/INT64 -> 64-bit, REAL/FLOAT/
// DOUBLE/NUMERIC/DECIMAL/MONEY -> float, BOOL/BIT -> boolean, CHAR/TEXT/CLOB -> string,
// BLOB/BINARY/IMAGE -> blob, DATE/TIME -> date-time stored as "yyyy-mm-dd hh:nn:ss" text,
// none or anything else -> any value). The table must have row ids (not WITHOUT ROWID).
class TASQLite3Table : public TASQLite3DataSet {
public:
  explicit TASQLite3Table(TASQLite3DB* db = nullptr);
  ~TASQLite3Table() override;

  const std::string& TableName() const { return tableName_; }
  void SetTableName(std::string name);  // closes the data set

  // Rows written without the record buffer, for a writer that maps its values to fields once
  // per table: PrepareInsert names the fields (indexes, in parameter order) of one prepared
  // INSERT; the Bind calls set parameter Pos (1-based) of the next row and InsertPrepared
  // writes it. BindValue stores what Append/SetValue/Post would (the field's conversion and
  // binding); the typed binders store the value as it is, and BindText's bytes must stay
  // until InsertPrepared. The data set must be open.
  void PrepareInsert(const std::vector<int>& fields);
  void BindValue(int pos, const Variant& v);
  void BindNull(int pos);
  void BindInt64(int pos, int64_t v);
  void BindDouble(int pos, double v);
  void BindText(int pos, std::string_view v);
  void InsertPrepared();

protected:
  void DoOpen() override;
  void DoClose() override;
  int DoRecordCount() override { return int(rowIds_.size()); }
  Variant DoGetCell(int row, int field) override;
  int DoInsertRow(const std::vector<Variant>& values, const std::vector<bool>& assigned) override;
  void DoUpdateRow(int row, const std::vector<Variant>& values, const std::vector<bool>& assigned) override;
  void DoDeleteRow(int row) override;
  void ReleaseStatements() override;

private:
  void FetchRow(int row);
  void BindField(sqlite3_stmt* st, int pos, int field, const Variant& v);

  std::string tableName_;
  std::vector<std::string> columns_;  // the table's column names as SQLite reports them
  std::vector<int64_t> rowIds_;
  sqlite3_stmt* fetch_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  std::vector<bool> insertMask_;  // the fields the prepared INSERT names
  sqlite3_stmt* bulk_ = nullptr;  // PrepareInsert's statement
  std::vector<int> bulkFields_;
  int cachedRow_ = -1;
  std::vector<Variant> cache_;
};

// Field type for a declared SQLite column type (see TASQLite3Table).
TFieldType FieldTypeFromDecl(std::string_view declaredType);

}  // namespace sharert
