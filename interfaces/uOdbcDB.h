// Databases reached through ODBC (unixODBC's driver manager), above all SQLite files through
// the SQLite ODBC driver, the way the suite's report exports reach them. A connection string
// is handed to the driver manager as data: nothing of it passes through a shell, and the
// file-name form quotes the path so that it cannot add attributes of its own.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "interfaces/uDatabase.h"

namespace sharert {

class EOdbcError : public Exception {
public:
  using Exception::Exception;
};

bool OdbcAvailable();  // false when built without unixODBC

// The ODBC driver for SQLite files: SHARERT_ODBC_SQLITE_DRIVER, else "SQLite3" (the name
// Debian's libsqliteodbc registers).
std::string SQLiteOdbcDriver();
// "Driver={SQLite3};Database=file". The driver reads a value up to the next ';' and has no
// quoting of its own, so a file name holding ';' (which could start another attribute) is
// refused with EOdbcError.
std::string SQLiteOdbcConnectionString(const std::string& fileName);
// A value braced for a connection string ("{" + value with "}" doubled + "}").
std::string OdbcBraced(const std::string& value);

// An open ODBC connection. Messages name the data source by `displayName` (never by the
// connection string, which may hold a password).
class TOdbcDatabase : public TDatabase {
public:
  static std::unique_ptr<TOdbcDatabase> Connect(const std::string& connectionString, const std::string& displayName);
  ~TOdbcDatabase() override;
  TDatabaseKind Kind() const override { return TDatabaseKind::Odbc; }

  std::vector<std::string> GetTableNames() override;
  void ReadTable(const std::string& name, TMatrix& out) override;
  // A writable set over the table: its rows are read at open, Append/Post inserts, Edit and
  // Delete are refused (the exports only append).
  std::unique_ptr<TDataSet> OpenTable(const std::string& name) override;
  void ExecSQL(std::string_view sql) override;
  void StartTransaction();
  void Commit();
  void Rollback();

  struct THandles;

private:
  TOdbcDatabase(std::string displayName);
  std::unique_ptr<THandles> h_;
  bool inTransaction_ = false;
};

// True when the connection string opens a connection (the failure's text in `why`).
bool TestConnect(const std::string& connectionString, std::string* why = nullptr);

}  // namespace sharert
