// Fills a unit project from a project container: every table block of the registry becomes
// records again, attached to their lists or to their master records; then what older files
// lack is repaired and the price map is read from the settings.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"

namespace sharert {

class TBaseUndoObject;
class TFeeMng;
class TFileDB;
class TMatrix;
class TPrjTable;
class TProjectData;
class TTableRows;

// One thing a load could not read. A table absent from the file is no damage (its list stays
// as it was); a block that is there and cannot be read is. Block is the block's place in the
// container's directory and BlockName its name as stored (-1 and "" for bytes outside every
// block); Table is the registered table the block holds, when its name says so.
struct TLoadDamage {
  int Block = -1;
  std::string BlockName;
  std::string Table;
  std::string Reason;
};
using TLoadDamageList = std::vector<TLoadDamage>;
// One line for a message: `block 4 "TGLJHZ" (table TGLJHZ): why`.
std::string LoadDamageText(const TLoadDamage& Damage);

// The file type written to Version.FileType for a container Ident ("" for an Ident that
// leaves the loaded value alone). Idents compare exactly.
std::string FileTypeOfIdent(const std::string& Ident);

// A registered table of a file with the number of rows its block states.
struct TStoredTable {
  std::string Table;
  int64_t Rows = 0;
};

class TProjectLoader {
public:
  // Opens the container from the file; the container's error comes out for a bad file.
  TProjectLoader(TProjectData* Project, const std::string& FileName);
  // Opens the container on the caller's stream (not owned; it must outlive the loader).
  TProjectLoader(TProjectData* Project, TMemoryStream& Stream);
  virtual ~TProjectLoader();
  TProjectLoader(const TProjectLoader&) = delete;
  TProjectLoader& operator=(const TProjectLoader&) = delete;

  // Every table, the sub-projects, the repairs, then the price map. What could not be read
  // does not stop the load: it is listed in Damage() (every block of the container is looked
  // at, and bytes outside every block are listed too).
  void LoadData();
  // Only the named tables ("A;B", leading and trailing ";" optional): no sub-projects, no
  // price map. Damage() lists the named tables whose blocks could not be read.
  void LoadData(const std::string& Tables);
  // What a summary shows without making the other tables' records: the named tables as
  // LoadData(Tables) reads them, and every registered table the file holds with the row count
  // its block states, in registry order. Every other block's frame and every table's head are
  // checked (not the whole stream); what fails is in Damage() and its table left out.
  std::vector<TStoredTable> LoadSummary(const std::string& Tables);
  // What the last LoadData could not read, in directory order; empty when everything there
  // was read. A damaged embedded copy is listed under its own block, with what it lacks.
  const TLoadDamageList& Damage() const { return FDamage; }
  // Reads the content of every blob record not yet in memory.
  void LoadDynamicData();
  // Copies the stored content of blob Id into Stream and rewinds it; nothing when absent.
  void LoadBlobStream(int32_t Id, TStream& Stream);

  // Makes the records of the table and hands them to the project (MakeRecords, then
  // AttachRecords).
  void DoLoadMatrix(const TPrjTable& Table, TMatrix& Matrix);
  // Attaches a record of a detail table to its master (takes ownership; a record whose
  // master is missing is freed). Raises "unknow detail table: <name>" for other tables.
  void AddDetailObjectToPrj(TBaseUndoObject* Object, const std::string& TableName);
  void LoadUndoObjFromMatrix(TBaseUndoObject* Object, TMatrix* Matrix);
  void ShowProgress();
  // Completes what older files lack: the region of the project and the three standard
  // additional-information rows.
  virtual void FixOldVersionData();

  TFileDB& FileDB() const { return *FFileDB; }
  int32_t LoadedCount() const { return FLoadedCount; }
  TProgressEvent OnProgress;
  // Appended to every table name looked up in the container ("_Zky" for a second copy).
  std::string TableSuffix;

protected:
  void DoLoadData();
  void LoadPriceMap();
  void LoadSubProjects();
  // Why the block at Index gave no table (the container's verdict, else the table stream's).
  std::string WhyNoTable(int Index);
  void AddDamage(int Index, std::string Reason);
  void AddStrayBytes();
  // The registered table a block name stands for under the table suffix ("" for none).
  std::string TableOfBlock(const std::string& BlockName) const;
  using TRows = std::vector<std::unique_ptr<TBaseUndoObject>>;
  // The records of one table block. Changes nothing of the project, so it runs on any thread.
  void MakeRecords(const TPrjTable& Table, TMatrix& Matrix, TRows& Rows);
  // Puts the records into their list or onto their masters, counting them for the progress.
  // Loading thread only, in registry order (detail rows need their masters).
  void AttachRecords(const TPrjTable& Table, TRows& Rows);

private:
  TProjectData* FProject;
  std::unique_ptr<TFileDB> FFileDB;
  int32_t FLoadedCount = 0;
  std::string FTableFilter;
  std::unique_ptr<TTableRows> FRows;  // the masters by key, while a load runs
  std::unique_ptr<std::string> FBlobTable;  // expanded "TBlobMng" stream, kept for LoadBlobStream
  TLoadDamageList FDamage;
};

// Refills the budget rules of FeeMng from the system library of its library id; nothing while
// no library of that id is registered.
void LoadBgtRuleList(TFeeMng& FeeMng);

}  // namespace sharert
