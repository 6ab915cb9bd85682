// The creation scripts of report-database tables. They come with the installation in
// "ReportTable.xml" (system data folder), are read once into the process-wide DDLMng, and
// are run on demand against an SQLite report database or any connection that executes SQL.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Share/platform/Exception.h"

namespace sharert {

class ISQLConnection;
class TASQLite3DB;

// One table: its name, the one statement that creates it, and the kind of database or report
// the script belongs to.
class TTableDDL {
public:
  TTableDDL() = default;
  TTableDDL(int32_t Type, std::string TableName, std::string Script)
      : FTableName(std::move(TableName)), FScript(std::move(Script)), FType(Type) {}

  const std::string& TableName() const { return FTableName; }
  const std::string& Script() const { return FScript; }
  int32_t Type() const { return FType; }
  void SetTableName(const std::string& V) { FTableName = V; }
  void SetScript(const std::string& V) { FScript = V; }
  void SetType(int32_t V) { FType = V; }

private:
  std::string FTableName, FScript;
  int32_t FType = 0;
};

// Raised when a caller's table name is not a plain identifier and so may not be written into
// a creation script.
class ETableDDLError : public Exception {
public:
  using Exception::Exception;
};

// The definitions in file order. Look-ups compare names case-blind; the first match wins.
class TTableDDLMng {
public:
  // Loads DefinitionFileName() when it exists.
  TTableDDLMng();
  // Loads the given file when it exists. A file that cannot be read or parsed (or exceeds
  // kMaxDefinitionFileSize) leaves the manager empty and writes one line to MsgOut.
  explicit TTableDDLMng(const std::string& FileName);
  TTableDDLMng(const TTableDDLMng&) = delete;
  TTableDDLMng& operator=(const TTableDDLMng&) = delete;
  ~TTableDDLMng();

  static constexpr size_t kMaxDefinitionFileSize = size_t(64) << 20;
  // "ReportTable.xml" in the common system data folder.
  static std::string DefinitionFileName();

  int32_t Count() const { return int32_t(FList.size()); }
  TTableDDL* Items(int32_t Index) const;  // out of range raises Exception

  TTableDDL* AddDDL(int32_t Type, const std::string& TableName, const std::string& Script);
  // Type 0 matches any definition's type.
  TTableDDL* FindDDL(std::string_view TableName, int32_t Type) const;
  std::string GetDDLStr(std::string_view TableName, int32_t Type) const;

  // Runs the script of every listed table, in order, on the connection as it stands. A name
  // without a script is logged ("%s 未定义DDL; 类型%d") and skipped; database errors propagate
  // and end the run. A manager without any definition (its file missing, unreadable or empty)
  // raises ETableDDLError naming the file instead of creating nothing.
  void RunDDL(ISQLConnection& AdoConnection, const std::vector<std::string>& TableNames, int32_t Type);
  // As above on an SQLite report database, where copies of a table kept under the suffixes
  // "_zky", "_snd" and "_pmsnd" share the plain table's script: its first mention of the plain
  // name becomes the listed name. Every listed name must be a plain identifier (see
  // IsPlainIdentifier); otherwise ETableDDLError is raised before anything runs.
  void RunDDL(TASQLite3DB& SqliteDB, const std::vector<std::string>& TableNames, int32_t Type);

  // The name whose definition a listed table uses: without a trailing "_zky" or "_snd", then
  // without a trailing "_pmsnd" (case-blind).
  static std::string LookupName(std::string_view TableName);
  // ASCII letters, digits and '_', plus any non-ASCII character of valid UTF-8 that is not a
  // control, space or format character; not empty.
  static bool IsPlainIdentifier(std::string_view Name);

private:
  void LoadFromFile(const std::string& FileName);
  void RequireDefinitions(const std::vector<std::string>& TableNames) const;
  std::vector<std::unique_ptr<TTableDDL>> FList;
  std::string FFileName;  // the definition file it was loaded from
};

// The process-wide manager; starts the library when it is not running yet.
TTableDDLMng& DDLMng();

namespace utableddl_unit {
void Fin();
}  // namespace utableddl_unit

}  // namespace sharert
