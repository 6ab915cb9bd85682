// A unit project in memory and the registry of its storage tables. TProjectData owns every
// table of the project as a typed list (its published properties), is the project's undo scope
// (it answers the undo engine about its lists by object kind), and keeps the calculation aids,
// the view state and the review companions beside them. Prj_Tables names, for every table of a
// project file, its record class and the list that holds its rows.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Share/core/uZELKDefine.h"
#include "Share/platform/Platform.h"
#include "Share/platform/StringList.h"
#include "Share/platform/Streams.h"
#include "Share/project/uDBObjects.h"
#include "Share/project/uProjectLoader.h"
#include "Share/project/uProjectTables.h"
#include "Share/project/uSaveThread.h"
#include "Share/project/uUIStateObjects.h"
#include "Share/project/uZBPrjData.h"
#include "Share/undo/UndoClasses.h"
#include "Share/undo/uPrjOption.h"

namespace sharert {

class TProjectData;
class TFileDB;
class TBaseDekPrj;  // a library project (libraries)
class TSysProject;  // the system library project (libraries)

// ---------------------------------------------------------------------------------------------
// The table registry

// One storage table of a project file: its name (compared case-blind, stored exactly) and the
// record class of its rows, and where the rows are kept: a published list of the project or
// of its indicator data (ListPropName), the child lists of master rows (a detail table), or
// one record of the project (SingleProp). The unit project's tables are the rows of
// SHARERT_PROJECT_TABLES (uProjectTables.h).
class TPrjTable {
public:
  std::string TableName;
  TCustomObjectClass ClassType = nullptr;
  std::string ListPropName;
  // Detail tables: the master table, the row's link columns and the master's key columns
  // (pairwise), and the undo kind of the master's child list that holds the rows.
  std::string MasterTable;
  std::vector<std::string> LinkColumns;
  std::vector<std::string> KeyColumns;
  int32_t MasterKind = -1;
  // Single-record tables: the project's published record property.
  std::string SingleProp;
  // List tables of the project: the list's undo kind (-1: none).
  int32_t Kind = -1;
  // Copied only by a full copy (CloneEx), not with every copy of the project.
  bool FullCopyOnly = false;
  // The list is kept by the project's indicator data.
  bool Indicator = false;
  // A new row; rows that resolve resources are made with Summary. Null: made by the class's
  // factory.
  TBaseUndoObject* (*Make)(TGLJHZList* Summary) = nullptr;
  // After a copy: points what resolves resources in these rows (the table's list, or a
  // detail table's gathered rows) at Summary. Null when the rows resolve nothing.
  void (*Relink)(TCustomObjList& Rows, TGLJHZList* Summary) = nullptr;
  // List tables: appends copies of the rows of one list of the table to another (keeping
  // identifiers).
  void (*CopyRows)(const TCustomObjList& From, TCustomObjList& To) = &TBaseUndoObject::CloneListInto;

  bool IsDetail() const { return ListPropName.empty(); }
  bool IsSingle() const { return !SingleProp.empty(); }
  // The list holding the rows in Project: the published list of that name on the project, or
  // else on its indicator data; none for a detail table or when neither publishes one.
  TCustomObjList* ObjList(const TProjectData* Project) const;
  // The same on indicator data alone.
  TCustomObjList* ZbObjList(const TZBPrjData* Data) const;
  // A new row of the table (see Make).
  TBaseUndoObject* NewRecord(TGLJHZList* Summary) const;
};

// Puts the rows of detail and single-record tables where they belong, and gathers them back:
// the one implementation of every such table, for the loaders, the savers and the copies.
// Master rows are found by their key columns through an index built on first use and kept
// for the life of this object (the masters must not change meanwhile).
class TTableRows {
public:
  // Every table of Project (the indicator tables through its indicator data).
  explicit TTableRows(TProjectData& Project);
  // The indicator tables of Data only.
  explicit TTableRows(TZBPrjData& Data);
  ~TTableRows();
  TTableRows(const TTableRows&) = delete;
  TTableRows& operator=(const TTableRows&) = delete;

  // The list that holds a list table's rows here; none for other tables.
  TCustomObjList* ListOf(const TPrjTable& Table) const;
  // Takes the row of a detail or single-record table from Row: into the child list of the
  // first master whose key columns hold the row's link values, or assigned to the single
  // record (Row then keeps it). A row without a master stays in Row. Raises Exception
  // "unknow detail table: <name>" for a list table.
  void Attach(const TPrjTable& Table, std::unique_ptr<TBaseUndoObject>& Row);
  // Calls Fn with the list that holds a list table's rows, or with each master's child list
  // of a detail table that keeps its rows in lists (as they are: none is made).
  void ForEachRowList(const TPrjTable& Table, const std::function<void(TCustomObjList&)>& Fn);
  // The rows of a table: its list (Temporary false), or a new non-owning list of the rows
  // gathered with their links set (Temporary true; the caller frees it); an unknown name
  // gives an empty temporary list.
  TCustomObjList* RowsOf(const std::string& TableName, bool& Temporary);
  // Appends the rows of a detail or single-record table, master by master in list order.
  // SetLinks: each detail row's link columns are first set from its master's key columns,
  // so that the rows are stored under the master that holds them.
  void Gather(const TPrjTable& Table, TCustomObjList& Into, bool SetLinks);
  // Gather for many detail tables at once, each into its list: the tables of one master
  // table are gathered in one pass over the masters (the same rows, in the same order).
  struct TGatherJob {
    const TPrjTable* Table;
    TCustomObjList* Into;
  };
  void GatherDetails(const std::vector<TGatherJob>& Jobs, bool SetLinks);

private:
  struct TKeyIndex;
  TKeyIndex& IndexOf(const TPrjTable& Detail, const TPrjTable& Master);

  TProjectData* FProject = nullptr;
  TZBPrjData* FData = nullptr;
  std::vector<std::unique_ptr<TKeyIndex>> FIndexes;
};

class TPrjTableList {
public:
  TPrjTableList() = default;
  TPrjTableList(const TPrjTableList&) = delete;
  TPrjTableList& operator=(const TPrjTableList&) = delete;

  // Appends a new table and returns it.
  TPrjTable* AddTable(std::string TableName, TCustomObjectClass ClassType, std::string ListPropName);
  // The first table of that name (case-blind), or none.
  TPrjTable* GetPrjTable(std::string_view Name) const;
  TCustomObjList* GetPrjObjList(const TProjectData* Project, std::string_view Name) const;
  TCustomObjList* GetZbPrjObjList(const TZBPrjData* Data, std::string_view Name) const;

  int32_t Count() const { return int32_t(FItems.size()); }
  TPrjTable* Rows(int32_t Index) const;
  void SetRows(int32_t Index, TPrjTable* Table);  // takes ownership, frees the former entry
  // Descending by list property name (case-blind): every table with a list comes before the
  // detail tables; tables of equal names keep their order.
  void SortByMasterDetail();
  // Registers the 76 tables of a unit project (SHARERT_PROJECT_TABLES) in their order, then
  // sorts them.
  void RegisterProjectTables();

private:
  std::vector<std::unique_ptr<TPrjTable>> FItems;
};

// The process-wide registry (built at library start).
TPrjTableList& Prj_Tables();
// The version text of the project files this build writes; cleared at library stop.
extern std::string Project_Version_Cur;

// ---------------------------------------------------------------------------------------------
// Services that other parts of the library provide

// The information-price files a project uses, as the information-price unit keeps them.
class IXXJFileSet {
public:
  virtual ~IXXJFileSet() = default;
  virtual void Clear() = 0;
  virtual int32_t Count() const = 0;
  // Appends an item for FileName (opening the file when it can).
  virtual void AddFile(const std::string& FileName) = 0;
  virtual std::string FileName(int32_t Index) const = 0;
  // Whether the item has a file name (its terms can be set).
  virtual bool HasFile(int32_t Index) const = 0;
  virtual std::string GetTermInfos(int32_t Index) const = 0;
  virtual void SetTermInfos(int32_t Index, const std::string& Text) = 0;
};

// What a project asks of the library manager, the loader and the information-price unit.
// Those units install an implementation; until one is installed every request raises
// EZELKError naming the missing service, never a made-up answer.
class TProjectServices {
public:
  virtual ~TProjectServices() = default;
  // Library manager: a library by id (GetSysDekEx refuses bill libraries), the system
  // library project, the template file of a library ("" when it has none).
  virtual TBaseDekPrj* GetSysDek(int32_t DekId);
  virtual TBaseDekPrj* GetSysDekEx(int32_t DekId);
  virtual TSysProject* GetSysProject();
  virtual std::string GetTemplateFileName(int32_t DekId);
  // Information prices: a new empty set of information-price files.
  virtual std::unique_ptr<IXXJFileSet> NewXXJFileSet();
  // System library: the budget-rule rows of library DekId whose owner is RuleKey. False
  // (Rows untouched) when no library of that id is registered; the default has none.
  struct TBgtRuleRow {
    std::string VarCode;
    std::string CalcExpr;
    int32_t CalOrder = 0;
    int32_t CalType = 0;
  };
  virtual bool GetBgtRuleRows(int32_t DekId, int32_t RuleKey, std::vector<TBgtRuleRow>& Rows);
  // Quota library: fills the prices of a template item (and its subtree) from library DekId.
  virtual void InitParamXMJJPriceInfo(TParamXMJJ& Item, int32_t DekId);

protected:
  [[noreturn]] static void Missing(const char* Service);
};

// The installed services, or null; SetProjectServices returns the former ones (not owned).
TProjectServices* ProjectServices();
TProjectServices* SetProjectServices(TProjectServices* Services);

// ---------------------------------------------------------------------------------------------
// The project

// Object kinds of the undo interface: 44 kinds, three of them single objects (0 view state,
// 1 project information, 13 indicator data) and six without a list (21, 30, 31).
inline constexpr int32_t kPrjObjKinds = 44;

class TProjectData : public TUndoProject {
  SHARERT_UNDO_CLASS(TProjectData, TUndoProject)
public:
  TProjectData();
  ~TProjectData() override;
  static void DeclareProperties(TPropDeclarer<TProjectData>& d);

  // ---- tables ----
  // The table lists (XMJJList(), GLJHZList(), ...) come from SHARERT_PROJECT_TABLES below;
  // the two single records and the lists no table names are these.
  TPrjInfo* PrjInfo() const { return FPrjInfo.get(); }
  TVersion* Version() const { return FVersion.get(); }
  TZBPrjData* ZBPrjData() const { return FZBPrjData.get(); }
  TXMJJ_PrcAnalList* XMJJ_PrcAnalList() const { return FXMJJ_PrcAnalList.get(); }
  TBorrowDEZMAdjustList* BorrowDEZMAdjustList() const { return FBorrowDEZMAdjustList.get(); }

  // ---- unpublished members ----
  TUIState* UIState() const { return FUIState.get(); }
  TJXDEList* JXDEList() const { return FJXDEList.get(); }
  TSystemVarList* SystemVarList() const { return FSystemVarList.get(); }
  TPriceMapList* PriceMapList() const { return FPriceMapList.get(); }
  TSpeciaFeeList* SpeciaFeeList() const { return FSpeciaFeeList.get(); }
  TStringList& MarketPriceDekList() { return FMarketPriceDekList; }
  const TStringList& MarketPriceDekList() const { return FMarketPriceDekList; }
  IXXJFileSet* XXJFiles() const { return FXXJFiles.get(); }
  // Objects that hosts attach to the project; freed with it.
  TCustomObjList& ObjectList() { return FObjectList; }

  int32_t EditDekID() const { return FEditDekID; }
  void SetEditDekID(int32_t Value) { FEditDekID = Value; }
  // The Id of the construction project's tree row that holds this unit project; 0 for a
  // project of its own.
  int32_t PMPrjID() const { return FPMPrjID; }
  void SetPMPrjID(int32_t Value) { FPMPrjID = Value; }
  const std::string& PrjFile() const { return FPrjFile; }
  // Changes the path only when it differs without regard to case.
  void SetPrjFile(const std::string& Value);
  const std::string& WorkingCopy() const { return FWorkingCopy; }
  // True too while the latest background save has failed (until its failure is reported).
  bool Modified() const { return FModified || FBackgroundSaves->Failed(); }
  // Also marks the calculation stale (option "optPrjDataCalculated" false) when Value is true.
  void SetModified(bool Value);
  bool IsTemplate() const { return FIsTemplate; }
  void SetIsTemplate(bool Value) { FIsTemplate = Value; }
  TProjectData* TemplatePrjData() const { return FTemplatePrj.get(); }
  void FreeTemplatePrjData() { FTemplatePrj.reset(); }

  // Review companions: the copy of the other role, and two earlier copies.
  TProjectData* SndPrjData() const { return FSndPrj.get(); }
  void SetSndPrjData(TProjectData* Value) { FSndPrj.reset(Value); }
  TProjectData* OldPrjData1() const { return FOldPrj1.get(); }
  void SetOldPrjData1(TProjectData* Value) { FOldPrj1.reset(Value); }
  TProjectData* OldPrjData2() const { return FOldPrj2.get(); }
  void SetOldPrjData2(TProjectData* Value) { FOldPrj2.reset(Value); }
  // Frees the three companions.
  void FreeCompanions();

  // Called by ChangeBudgetMethod.
  std::function<void(TProjectData&)> OnBudgetMethodChanged;

  // ---- undo interface ----
  // Kinds 0 to kPrjObjKinds - 1: single records and lists, served by the operations below.
  SHARERT_CHILD_KINDS(TProjectData, SHARERT_NO_CHILD_LISTS, kPrjObjKinds, nullptr, "Error ListIndex", "no such listname",
                      "DeleteListObject ")
  int32_t ObjectCount(int32_t Kind) const override;
  TBaseUndoObject* GetObject(int32_t Kind, int32_t Index) const override;
  void AddListObject(int32_t Kind, int32_t Index, TBaseUndoObject* Child) override;
  void DeleteListObject(int32_t Kind, int32_t Index, int32_t ObjectId) override;
  void ExchangeListObject(int32_t Kind, int32_t ObjectId, int32_t NewIndex) override;
  // The list of an object kind (none for the single objects and the kinds without a list)
  // and the kind's name in messages.
  TCustomObjList* KindList(int32_t Kind) const;
  static std::string KindName(int32_t Kind);
  // Hands every object of every kind except the budget items (2) and the indicator data (13)
  // to the undo manager's objects of a partial prepare.
  void AddPartPrepareObjects();

  // ---- tables ----
  // A new record of ClassType for the loader: the rows that resolve resources are made with
  // this project's summary list. Raises Exception "TProjectData.NewObject Error: unknow class
  // type" for a class that is no undoable record.
  TBaseUndoObject* NewObject(TCustomObjectClass ClassType);
  // The rows of a table: its list (Temporary false), or a new non-owning list gathered from
  // the master records (Temporary true; the caller frees it); an unknown name gives an empty
  // temporary list.
  TCustomObjList* ListByTable(const std::string& TableName, bool& Temporary);
  // Empties every table; raises Exception "project list is nil" for a registered list the
  // project lacks.
  void ClearProjectData();
  // Removes the review state: the audit links, the items' audit marks and opinions, the
  // audit status of items, resources and the project.
  void ClearAuditData();
  // Guarantees the default section "分部工程" (ZMLX 1, FBID 1).
  void CheckFB();
  // The budget-item sort mode kept in option "optSortMode".
  TSortMode GetSortMode() const;
  void UpdateSortMode(const TSortMode& Mode);
  // The audit opinion of a budget item, kept between braces in its note's ReformComment.
  std::string GetSPYJ(int32_t ItemId) const;
  std::string WriteSPYJ(int32_t ItemId, const std::string& Text);
  void ClearSPYJ(int32_t ItemId);
  // "审核" for the reviewer's copy, else "编制".
  std::string GetRolName() const;

  // ---- files ----
  // The loads below raise for a file that is no project container. Within a container, a
  // table that is absent leaves its list as it was; what is there but cannot be read (a
  // damaged block, bytes outside every block, a damaged embedded copy) does not stop the
  // load: it is listed in LoadDamage() afterwards, and that list is empty only when the load
  // read everything the file holds. Check it after every load before trusting the project.
  //
  // Loads a project file (only table TableName when given; the blob contents too with
  // LoadDynamic), takes Path as the project file and makes the working copy.
  void LoadFromFile(const std::string& Path, TProgressEvent Progress = {}, bool LoadDynamic = false,
                    const std::string& TableName = {}, bool ClearFirst = true);
  // Clears, then loads only the tables named in Tables ("A;B") and returns the row count the
  // block of every registered table in the file states, without making the other records
  // (TProjectLoader::LoadSummary); for summaries of large files. No working copy.
  std::vector<TStoredTable> LoadSummaryFromFile(const std::string& Path, const std::string& Tables);
  // Clears, then loads a project image (with its blob contents); no working copy.
  void LoadFromMemory(TMemoryStream& Stream);
  // Loads the second copy kept in Path under the table suffix "_Zky".
  void LoadSndPrjFromFile(const std::string& Path);
  // What the last load could not read (see above); cleared by the next load.
  const TLoadDamageList& LoadDamage() const { return FLoadDamage; }
  // Saves over the project file. The file is replaced only by a complete new one; a failure
  // raises and leaves the file, the working copy and Modified as they were.
  void Save(TProgressEvent Progress = {});
  // Writes the project to Path (stamping "修改日期"); the project file stays what it was.
  void SaveTo(const std::string& Path, TProgressEvent Progress = {});
  // Writes the project to Path and takes Path as the project file.
  void SaveAs(const std::string& Path, TProgressEvent Progress = {});
  // Saves a snapshot on a background thread and clears Modified. A background save that
  // fails keeps the project modified; it reaches the caller through OnDone (on the saving
  // thread), BackgroundSaveError(), and the next SaveByThread, which raises it (once) instead
  // of starting another save.
  void SaveByThread(TSaveDone OnDone = {});
  // "file: why" of the latest background save when it failed; empty otherwise.
  std::string BackgroundSaveError() const { return FBackgroundSaves->Error(); }
  const std::shared_ptr<TBackgroundSaves>& BackgroundSaves() const { return FBackgroundSaves; }
  // The container of the project, in memory only (the caller owns it).
  std::unique_ptr<TFileDB> SaveToFileDB();
  // An advisory lock on the project file while the host edits it: other programs (and
  // CheckPrjFileLocked) see the file as in use.
  void LockPrjFile();
  void UnLockPrjFile();
  bool PrjFileLocked() const { return FLockFd >= 0; }
  static bool CheckPrjFileLocked(const std::string& Path);
  // Whether the project file changed on disk since the working copy was taken.
  bool CheckPrjFileModified() const;
  // Stamps today's date into the additional information "修改日期" (every save does).
  void StampModifyDate();
  // The template project of the project's library, loaded with its contents.
  void LoadTemplatePrjData();
  void SaveTemplatePrjData();

  // ---- libraries (through the installed services) ----
  TBaseDekPrj* GetDekPrj() const;
  TBaseDekPrj* GetQdkPrj() const;
  TBaseDekPrj* GetEditDekPrj() const;
  static TSysProject* GetSysProject();
  // The template file of the bill library for bill pricing, else of the quota library.
  std::string GetTemplateFile() const;
  // Refills the budget rules of every fee file from the system library; raises the
  // missing-service error while no library service is installed.
  void ReloadBgtRule();

  // ---- fees ----
  // The price expression of the default fee file's (else the project's) rule and library;
  // failing that the first whose name holds "2013年12月", else the first; none without any.
  TPriceExpr* GetDefFeePrcExpr() const;
  int32_t GetDefFeePrcExprID() const;  // -1 without one

  // ---- contents and documents ----
  // The blob with that Id; with Load, its content is read from the working copy when it is
  // not in memory yet. None when there is no such blob.
  TBlobMng* BlobMng(int32_t Id, bool Load);
  // Frees every loaded content.
  void FreeDynamicData();
  void LoadUnloadedData() {}
  // Deletes the document's content blob, then the document.
  void RemoveDocMng(TDocMng* Doc);
  void ClearDocMngList();
  // Copies Doc of Source into this project with ID Id (a new ID when 0) and a copy of its
  // content under a new blob; returns the copy.
  TDocMng* CloneDocMng(TProjectData& Source, const TDocMng& Doc, int32_t Id);

  // ---- market prices ----
  void RefreshMarketPriceDekList();
  void LoadXXJFile();
  bool NeedReloadXXJFile() const;

  // ---- variable-structure detail tables ----
  void InitDetailTableInfo();
  static std::string DetailTableStructon(std::string_view TableName);

  // ---- copies and roles ----
  TBaseUndoObject* DoClone() const override;
  // DoClone plus the review companions, the blobs, the table descriptions, the documents and
  // the indicator pictures.
  TProjectData* CloneEx() const;
  // Leaves review: frees the companions, clears the audit data, file type "Zky4".
  void SwitchToVARN();

  // ---- review copies ----
  // Makes Project the reviewer's copy: its companion becomes a copy of it (the submitted
  // state), every item, resource and fee row is linked to itself, the "P" marks go, the file
  // type becomes "Zel4" and the companion's items are numbered unless option
  // "optOrderCodeMode" is "1". With Restart, Project is first brought back to role 0 and its
  // review state dropped.
  static void SaveAsAuditPrj(std::unique_ptr<TProjectData>& Project, bool Restart);
  // Finishes a review and saves the project for the final review: the finished review becomes
  // the state the final review starts from (the new companion, every row linked to itself),
  // the submission and the finished review are kept as the two earlier copies, the items'
  // and resources' AuditStatus and AuditRemark start afresh, PrjInfo.AuditStatus becomes 2.
  // Saved to Path (the project file when Path is empty). Raises for a project that is not a
  // reviewer's copy with its companion.
  static void SaveAsAuditPrjFin(std::unique_ptr<TProjectData>& Project, const std::string& Path);
  // Brings the copy of role Role into Project's place (Project keeps the other one as its
  // companion); nothing without a companion or when Project already has that role.
  static void LoadByAuditRole(std::unique_ptr<TProjectData>& Project, int32_t Role);
  // Reconciles a reviewer's project with its companion: links the items of the two copies,
  // puts back (zeroed, marked) the submitted items the review lacks, cross-references the
  // pairs and points every resource row at this project's summary.
  void LoadXMJJAudit();
  void ChangeBudgetMethod();

protected:
  TProjectData(const TProjectData&) = delete;

private:
  void BindKinds();
  // Points the detail rows of Master (a record of list kind Kind) that resolve resources at
  // this project's summary.
  void RelinkDetails(TBaseUndoObject& Master, int32_t Kind);
  // Region 1001 keeps the day of each save in "编制日期".
  void StampBudgetDate();
  // A new copy of the project file in the temporary folder (keeping its modification time)
  // replaces the former working copy.
  void MakeWorkingCopy();
  void CopyTablesFrom(const TProjectData& Source);

  std::unique_ptr<TPrjInfo> FPrjInfo = std::make_unique<TPrjInfo>();
  std::unique_ptr<TVersion> FVersion = std::make_unique<TVersion>();
  SHARERT_TABLE_LISTS(Prj)
  std::unique_ptr<TXMJJ_PrcAnalList> FXMJJ_PrcAnalList = std::make_unique<TXMJJ_PrcAnalList>();
  std::unique_ptr<TBorrowDEZMAdjustList> FBorrowDEZMAdjustList = std::make_unique<TBorrowDEZMAdjustList>();
  std::unique_ptr<TZBPrjData> FZBPrjData;

  std::unique_ptr<TUIState> FUIState;
  std::unique_ptr<TJXDEList> FJXDEList;
  std::unique_ptr<TSystemVarList> FSystemVarList;
  std::unique_ptr<TPriceMapList> FPriceMapList;
  std::unique_ptr<TSpeciaFeeList> FSpeciaFeeList;
  int32_t FEditDekID = -1;
  int32_t FPMPrjID = 0;
  std::string FPrjFile;
  std::string FWorkingCopy;
  int FLockFd = -1;
  bool FModified = false;
  bool FIsTemplate = false;
  std::unique_ptr<TProjectData> FTemplatePrj;
  TStringList FMarketPriceDekList;
  std::unique_ptr<IXXJFileSet> FXXJFiles;
  TCustomObjList FObjectList{true};
  std::unique_ptr<TProjectData> FSndPrj;
  std::unique_ptr<TProjectData> FOldPrj1;
  std::unique_ptr<TProjectData> FOldPrj2;
  TLoadDamageList FLoadDamage;
  std::shared_ptr<TBackgroundSaves> FBackgroundSaves = std::make_shared<TBackgroundSaves>();
  std::array<TCustomObjList*, kPrjObjKinds> FKinds{};
};

// Writes and reads the sort-mode tags ("[ZJSX]"/"[LRSX]", "[C]", "[Z]", "[J]", "[1]").
std::string SortModeToStr(const TSortMode& Mode);
TSortMode StrToSortMode(std::string_view Value);

namespace uprojectdata_unit {
void Init();
void Fin();
}  // namespace uprojectdata_unit

}  // namespace sharert
