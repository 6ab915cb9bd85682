// A database file chosen by its content, never by its name: an SQLite file (read and write;
// it stands in for the Access databases the suite writes, with the same tables and columns)
// or an Access file (mdb or accdb, read only, through uAccessDB's child process). What the
// exchange needs from either: the table list, whole tables as TMatrix, tables as data sets,
// SQL where the database can run it.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interfaces/uDataSet.h"

namespace sharert {

class TMatrix;
class TASQLite3DB;

enum class TDatabaseKind : uint8_t {
  Missing,    // no such file (or not readable)
  Unknown,    // none of the kinds below
  SQLite,     // "SQLite format 3" head
  Access,     // Jet 3, Jet 4 or ACE head ("Standard Jet DB", "Standard ACE DB")
  Container,  // the library's own container file
  Odbc,       // a connection through ODBC (uOdbcDB), not a kind of file
};
const char* DatabaseKindName(TDatabaseKind kind);
TDatabaseKind DetectDatabaseKind(const std::string& fileName);

// Raised when a write reaches an Access file: the message names the SQLite form.
class EReadOnlyDatabase : public Exception {
public:
  using Exception::Exception;
};

class TDatabase : public ISQLConnection {
public:
  // Opens an existing SQLite or Access file by its content; anything else raises an
  // Exception that says what the file is. password: the Access database password.
  static std::unique_ptr<TDatabase> Open(const std::string& fileName, const std::string& password = std::string());
  // A new or existing SQLite file, for writing (an Access file here is refused).
  static std::unique_ptr<TDatabase> OpenForWrite(const std::string& fileName);

  virtual ~TDatabase() = default;
  virtual TDatabaseKind Kind() const = 0;
  const std::string& FileName() const { return file_; }
  bool ReadOnly() const { return Kind() == TDatabaseKind::Access; }

  virtual std::vector<std::string> GetTableNames() = 0;  // user tables
  bool TableExists(std::string_view name);                 // ASCII case-blind
  virtual void ReadTable(const std::string& name, TMatrix& out) = 0;
  using TTableSink = std::function<void(const std::string& name, TMatrix& table)>;
  virtual void ReadTables(const std::vector<std::string>& names, const TTableSink& each);
  // The table as a data set: SQLite's can be changed, Access's is a read-only copy.
  virtual std::unique_ptr<TDataSet> OpenTable(const std::string& name) = 0;
  // SQL: SQLite runs it; an Access file refuses with EReadOnlyDatabase.
  void ExecSQL(std::string_view sql) override;
  // The SQLite connection; an Access file refuses with EReadOnlyDatabase.
  virtual TASQLite3DB& SQLite();

protected:
  explicit TDatabase(std::string file) : file_(std::move(file)) {}
  [[noreturn]] void RefuseWrite() const;
  std::string file_;
};

// ---- helpers over data sets and databases ----

class TASQLite3Query;

// Closes the query, sets its text and opens it (Open) or executes it.
void ApplySQL(TASQLite3Query& query, const std::string& sql, bool open);
bool CheckTableExist(TDatabase& db, std::string_view tableName);
// Appends every record of From to To (open), fields matched by name (ASCII case-blind);
// fields of To without a field in From keep their default. Returns the records copied.
int CopyDataSet(TDataSet& from, TDataSet& to);
// Closes and reopens the data set (new rows of the database show) and returns to the same
// record number as far as there are records.
void ReloadDataSet(TDataSet& ds);
// Locate over several fields ("A;B;C", ASCII case-blind names) with one value each; false and
// the position unchanged when no record matches or a field is missing.
bool LocateEx(TDataSet& ds, const std::string& fieldNames, const std::vector<Variant>& values,
              bool caseInsensitive = false);
// Compacts the database file in place (SQLite's VACUUM); an Access file is refused
// (EReadOnlyDatabase), as is anything else.
void CompactAccessDB(const std::string& fileName);
// Copies a database file (either kind) to Dest, replacing Dest whole only when the copy is
// complete.
void CopyAccessDB(const std::string& source, const std::string& dest);

}  // namespace sharert
