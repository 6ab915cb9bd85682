// Writes a unit project as a project container: one table block per non-empty table of the
// registry (one row per record) and one file block per embedded review copy. The same saver
// exports chosen tables into report databases and makes the container in memory only.
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "Share/platform/Platform.h"

namespace sharert {

class TBaseUndoObject;
class TClassDescriptor;
class TBlobMng;
class TCustomObjList;
class TASQLite3Table;
class TDataSet;
class TFileDB;
class TMatrix;
class TProjectData;
class TASQLite3DB;
class TDatabase;
class TOdbcDatabase;

// Ident of the containers the saver writes: with a review companion, and without.
inline constexpr const char* kPrjIdentAudit = "2016Zel";
inline constexpr const char* kPrjIdentPlain = "2016Zky";
// The file blocks holding the review companions.
inline constexpr const char* kSndPrjBlock = "SndPrj";
inline constexpr const char* kOldSndPrjBlock = "OldSndPrj";
inline constexpr const char* kOldAudPrjBlock = "OldAudPrj";
inline constexpr const char* kBlobTable = "TBlobMng";

// The rows of List as a new table of Matrix: the first record's columns, one row each.
// Raises "ListToMatrix: unknow object type" for rows that are no undoable records.
void RecordsToMatrix(TCustomObjList& List, TMatrix& Matrix);

// The statement that creates a database table TableName for the records of ClassType: one
// column per storable simple property, named by the property's column, typed from its kind
// (INTEGER, BIGINT, REAL, BOOLEAN, BLOB, else TEXT); every identifier quoted.
std::string RecordTableDDL(const std::string& TableName, const TClassDescriptor* ClassType);

class TProjectSaver {
public:
  explicit TProjectSaver(TProjectData* Project);
  virtual ~TProjectSaver();
  TProjectSaver(const TProjectSaver&) = delete;
  TProjectSaver& operator=(const TProjectSaver&) = delete;

  // Writes the whole project to FileName: the container is built in memory, written to a
  // temporary file beside FileName, flushed and renamed over it, so a failure at any step
  // leaves a former file as it was.
  void SaveToFile(const std::string& FileName);
  void DoSaveAsKvnDB(const std::string& FileName);
  // Every table and the review companions into FileDB.
  void DoSave(TFileDB& FileDB);
  // The container in memory (the caller owns it); only the submitted copy is embedded.
  std::unique_ptr<TFileDB> SaveAsMemory();

  void ListToMatrix(TCustomObjList& List, TMatrix& Matrix);
  void ObjectToMatrix(TBaseUndoObject* Object, TMatrix& Matrix);
  void BlobObjToMatrix(TBlobMng* Blob, TMatrix& Matrix);
  void ShowProgress();
  void OnSaveZkyProgress(int32_t Percent);
  // Embeds the companion Name ("SndPrj", "OldSndPrj" or "OldAudPrj") as a file block.
  void SaveAuditPrj(TFileDB& FileDB, const std::string& Name);
  // The seven tables a template project keeps (case-blind).
  static bool IsSptTable(const std::string& Name);

  // ---- report databases ----
  // Writes the project's rows of every listed table that exists in the database (the
  // database's rows of that table are replaced), in one transaction. A database file that is
  // not there raises EStreamError: it is not made empty and left so.
  void SaveTablesToSQLite(const std::string& FileName, const std::vector<std::string>& Tables);
  void SaveTablesToSQLite(TASQLite3DB& DB, const std::vector<std::string>& Tables);
  // Replaces the rows of the database table Name by the project's rows; a name carrying the
  // suffix "_zky" or "_snd" takes the rows of the plain table.
  void SaveToSQLiteByTable(TASQLite3DB& DB, const std::string& Name);
  void ListToSQLite(TCustomObjList& List, TDataSet& Table);
  // The same rows, with the same values, through one prepared INSERT whose parameters are
  // mapped to the records' properties once per record class.
  void ListToSQLite(TCustomObjList& List, TASQLite3Table& Table);

  // ---- the Access forms (written as their SQLite form, docs/exchange.md) ----
  // The project in the exchange format of older releases: saved to a temporary container
  // (stage 0), then converted by TVarnToZky with Kind (stage 1); the temporary file goes.
  void SaveAsZky(const std::string& FileName, int32_t Kind);
  // SaveTablesToSQLite for the databases the suite keeps as Access files: an Access file is
  // refused (EReadOnlyDatabase, naming the SQLite form), its SQLite form is written.
  void SaveTablesToMdb(const std::string& FileName, const std::vector<std::string>& Tables);
  // The rows of a table into any database's table of that name ("delete" first).
  void SaveToQueryByTable(TDatabase& DB, const std::string& Name);
  void ListToQuery(TCustomObjList& List, TDataSet& Query) { ListToSQLite(List, Query); }
  // The same tables through ODBC (the SQLite ODBC driver for a file name), in one transaction.
  void SaveTablesToSQLiteODBC(const std::string& FileName, const std::vector<std::string>& Tables);
  void SaveTablesToSQLiteODBC(TOdbcDatabase& DB, const std::vector<std::string>& Tables);

  TProgressEvent OnProgress;
  // Only the template tables are written.
  bool TemplateFlag = false;
  int32_t StageCount = 1;
  int32_t Stage = 0;
  int32_t Total() const { return FTotal; }
  int32_t Saved() const { return FSaved.load(); }

private:
  void WriteTables(TFileDB& FileDB);
  void Report(int32_t Percent);

  TProjectData* FProject;
  int32_t FTotal = 0;
  std::atomic<int32_t> FSaved{0};  // tables are written on two threads
  int32_t FLastPercent = -1;
  std::thread::id FReporter;  // the thread that calls OnProgress
};

}  // namespace sharert
