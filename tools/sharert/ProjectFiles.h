// The project-file pieces of `sharert project` that `sharert demo` runs too: opening a unit
// project file with a clear error for a missing or damaged one, writing a report database of
// chosen tables, and comparing two projects table by table.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sharert {
struct TStoredTable;
class TPrjTable;
class TProjectData;
}  // namespace sharert

namespace sharert::cli {

// What the container of a project file says about itself.
struct TProjectFileHead {
  std::string Ident;
  int32_t Version = 0;
  int32_t Blocks = 0;
  int32_t RecordCount = 0;
  int64_t Size = 0;
};

// Loads a unit project file (with the blob contents when Dynamic); messages name it Name (the
// path when empty: the file read may be a copy of standard input). A missing file, a file that
// is no container or no unit project raise an Exception naming the file and the fault. So does
// a file with damage (what the loader lists in LoadDamage), naming every damaged block, unless
// Salvage: then the damage list goes to stderr and the project holds what could be read.
// With Summary, only the tables named in SummaryTables are loaded and Summary gets the row
// count of every registered table as stored (TProjectData::LoadSummaryFromFile).
std::unique_ptr<TProjectData> OpenProjectFile(const std::string& Path, bool Dynamic, TProjectFileHead* Head = nullptr,
                                              bool Salvage = false, const std::string& Name = {},
                                              std::vector<TStoredTable>* Summary = nullptr,
                                              const std::string& SummaryTables = {});

// The registered table of a name given by a user (case-blind); none when not registered.
const TPrjTable* FindRegisteredTable(const std::string& Name);

// The statement that creates a report table for the records of a registered table: one
// column per storable simple property, named by the property's column, typed from its kind;
// every identifier quoted.
std::string RecordTableDDL(const TPrjTable& Table);

struct TReportOptions {
  // Tables to export (registry names). Empty: every table of the project that has rows.
  std::vector<std::string> Tables;
  // Definition file ("ReportTable.xml" form): the tables are created from its scripts of
  // DDLType (0: any); empty: from the records' own columns.
  std::string DDLFile;
  int32_t DDLType = 0;
};

struct TReportTable {
  std::string Name;
  int64_t Rows = 0;  // counted in the written database
};

struct TReportResult {
  std::vector<TReportTable> Tables;
  // Tables left out because the definition file has no script for them (only when no table
  // was named; a named table without a script is an error).
  std::vector<std::string> Skipped;
};

// Writes the report database OutFile: built in a temporary file beside it and renamed over it
// only when complete, so a failure leaves no half-written database (and a former file as it
// was). Refuses an OutFile that is the project's own file.
TReportResult WriteReportDB(TProjectData& Project, const std::string& OutFile, const TReportOptions& Options);

// The first difference between two projects that can be named: a table whose row count
// differs, or the first record and property that differ, then anything else the undo tree
// holds. Empty when they are the same.
std::string DiffProjects(TProjectData& A, TProjectData& B);

}  // namespace sharert::cli
