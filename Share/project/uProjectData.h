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

// One storage table of a project file: its name (compared case-blind, stored exactly), the
// record class of its rows and the published list property that holds them (empty for a
// detail table whose rows hang under master records).
class TPrjTable {
public:
  std::string TableName;
  TCustomObjectClass ClassType = nullptr;
  std::string ListPropName;

  bool IsDetail() const { return ListPropName.empty(); }
  // The list holding the rows in Project: the published list of that name on the project, or
  // else on its indicator data; none for a detail table or when neither publishes one.
  TCustomObjList* ObjList(const TProjectData* Project) const;
  // The same on indicator data alone.
  TCustomObjList* ZbObjList(const TZBPrjData* Data) const;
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
  // Registers the 76 tables of a unit project in their order, then sorts them.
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

  // ---- tables (published, in declaration order) ----
  TPrjInfo* PrjInfo() const { return FPrjInfo.get(); }
  TXMJJList* XMJJList() const { return FXMJJList.get(); }
  TGLJHZList* GLJHZList() const { return FGLJHZList.get(); }
  TFeeMngList* FeeMngList() const { return FFeeMngList.get(); }
  TPrcAnalMngList* PrcAnalMngList() const { return FPrcAnalMngList.get(); }
  TPriceExprList* PriceExprList() const { return FPriceExprList.get(); }
  TPrjOptionList* PrjOptionList() const { return FPrjOptionList.get(); }
  TSCHZList* SCHZList() const { return FSCHZList.get(); }
  TJXZMList* JXZMList() const { return FJXZMList.get(); }
  TJXZM_GLDEList* JXZM_GLDEList() const { return FJXZM_GLDEList.get(); }
  TXMJJ_JXDEList* XMJJ_JXDEList() const { return FXMJJ_JXDEList.get(); }
  TUserGLJFLList* UserGLJFLList() const { return FUserGLJFLList.get(); }
  TUserGLJFLDetailList* UserGLJFLDetailList() const { return FUserGLJFLDetailList.get(); }
  TPrjAddInfoList* PrjAddInfoList() const { return FPrjAddInfoList.get(); }
  TPrjPhaseList* PrjPhaseList() const { return FPrjPhaseList.get(); }
  TPrjPhaseFeeFileList* PrjPhaseFeeFileList() const { return FPrjPhaseFeeFileList.get(); }
  TPrjPhaseGLJHZList* PrjPhaseGLJHZList() const { return FPrjPhaseGLJHZList.get(); }
  TPrjPhaseXMJJList* PrjPhaseXMJJList() const { return FPrjPhaseXMJJList.get(); }
  TXMJJ_SMList* XMJJ_SMList() const { return FXMJJ_SMList.get(); }
  TCompQtyExprList* CompQtyExprList() const { return FCompQtyExprList.get(); }
  TCompQtyExprList* GLDECompQtyExprList() const { return FGLDECompQtyExprList.get(); }
  TVersion* Version() const { return FVersion.get(); }
  TDocMngList* DocMngList() const { return FDocMngList.get(); }
  TExamGLJList* ExamGLJList() const { return FExamGLJList.get(); }
  TExamZGJCLList* ExamZGJCLList() const { return FExamZGJCLList.get(); }
  TExamJGCLList* ExamJGCLList() const { return FExamJGCLList.get(); }
  TExamYGCLList* ExamYGCLList() const { return FExamYGCLList.get(); }
  TReformInfoList* ReformInfoList() const { return FReformInfoList.get(); }
  TMarketPriceList* UsingMarketPriceList() const { return FUsingMarketPriceList.get(); }
  TXMJJ_DELXList* XMJJ_DELXList() const { return FXMJJ_DELXList.get(); }
  TXMJJ_PrcAnalList* XMJJ_PrcAnalList() const { return FXMJJ_PrcAnalList.get(); }
  TXMJJKJList* XMJJKJList() const { return FXMJJKJList.get(); }
  TMktPrcFileList* MktPrcFiles() const { return FMktPrcFiles.get(); }
  TMktPrcRangeList* MktPrcRanges() const { return FMktPrcRanges.get(); }
  TXMJJ_GLFLList* XMJJ_GLFLList() const { return FXMJJ_GLFLList.get(); }
  TZBPrjData* ZBPrjData() const { return FZBPrjData.get(); }
  TDetailTableInfoList* DetailTableInfoList() const { return FDetailTableInfoList.get(); }
  TXMJJ_FeeList* XMJJ_FeeList() const { return FXMJJ_FeeList.get(); }
  TPrjPhaseMarketPriceDateList* PrjPhaseMarketPriceDateList() const { return FPrjPhaseMarketPriceDateList.get(); }
  TPrjPhaseMarketPriceFileList* PrjPhaseMarketPriceFileList() const { return FPrjPhaseMarketPriceFileList.get(); }
  TBlobMngList* BlobMngList() const { return FBlobMngList.get(); }
  TGLJHZ_CalExprList* GLJHZ_CalExprList() const { return FGLJHZ_CalExprList.get(); }
  TAuditGLJHZList* AuditGLJHZList() const { return FAuditGLJHZList.get(); }
  TAuditXMJJList* AuditXMJJList() const { return FAuditXMJJList.get(); }
  TAuditFeeList* AuditFeeList() const { return FAuditFeeList.get(); }
  TBorrowDEZMAdjustList* BorrowDEZMAdjustList() const { return FBorrowDEZMAdjustList.get(); }
  TMarketPriceList* BaseMarketPriceList() const { return FBaseMarketPriceList.get(); }
  TGLJHZList* TCGLJList() const { return FTCGLJList.get(); }
  TGLJHZ_CalExprList* TCGLJ_QFList() const { return FTCGLJ_QFList.get(); }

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
  const std::string& PrjFile() const { return FPrjFile; }
  // Changes the path only when it differs without regard to case.
  void SetPrjFile(const std::string& Value);
  const std::string& WorkingCopy() const { return FWorkingCopy; }
  bool Modified() const { return FModified; }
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
  int32_t ObjListCount() const override { return kPrjObjKinds; }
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
  // Loads a project file (only table TableName when given; the blob contents too with
  // LoadDynamic), takes Path as the project file and makes the working copy.
  void LoadFromFile(const std::string& Path, TProgressEvent Progress = {}, bool LoadDynamic = false,
                    const std::string& TableName = {}, bool ClearFirst = true);
  // Clears, then loads a project image (with its blob contents); no working copy.
  void LoadFromMemory(TMemoryStream& Stream);
  // Loads the second copy kept in Path under the table suffix "_Zky".
  void LoadSndPrjFromFile(const std::string& Path);
  // Saves over the project file. The file is replaced only by a complete new one; a failure
  // raises and leaves the file, the working copy and Modified as they were.
  void Save(TProgressEvent Progress = {});
  // Writes the project to Path (stamping "修改日期"); the project file stays what it was.
  void SaveTo(const std::string& Path, TProgressEvent Progress = {});
  // Writes the project to Path and takes Path as the project file.
  void SaveAs(const std::string& Path, TProgressEvent Progress = {});
  // Saves a snapshot on a background thread and clears Modified.
  void SaveByThread();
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
  // Region 1001 keeps the day of each save in "编制日期".
  void StampBudgetDate();
  // A new copy of the project file in the temporary folder (keeping its modification time)
  // replaces the former working copy.
  void MakeWorkingCopy();
  void CopyTablesFrom(const TProjectData& Source);

  std::unique_ptr<TPrjInfo> FPrjInfo;
  std::unique_ptr<TXMJJList> FXMJJList;
  std::unique_ptr<TGLJHZList> FGLJHZList;
  std::unique_ptr<TFeeMngList> FFeeMngList;
  std::unique_ptr<TPrcAnalMngList> FPrcAnalMngList;
  std::unique_ptr<TPriceExprList> FPriceExprList;
  std::unique_ptr<TPrjOptionList> FPrjOptionList;
  std::unique_ptr<TSCHZList> FSCHZList;
  std::unique_ptr<TJXZMList> FJXZMList;
  std::unique_ptr<TJXZM_GLDEList> FJXZM_GLDEList;
  std::unique_ptr<TXMJJ_JXDEList> FXMJJ_JXDEList;
  std::unique_ptr<TUserGLJFLList> FUserGLJFLList;
  std::unique_ptr<TUserGLJFLDetailList> FUserGLJFLDetailList;
  std::unique_ptr<TPrjAddInfoList> FPrjAddInfoList;
  std::unique_ptr<TPrjPhaseList> FPrjPhaseList;
  std::unique_ptr<TPrjPhaseFeeFileList> FPrjPhaseFeeFileList;
  std::unique_ptr<TPrjPhaseGLJHZList> FPrjPhaseGLJHZList;
  std::unique_ptr<TPrjPhaseXMJJList> FPrjPhaseXMJJList;
  std::unique_ptr<TXMJJ_SMList> FXMJJ_SMList;
  std::unique_ptr<TCompQtyExprList> FCompQtyExprList;
  std::unique_ptr<TCompQtyExprList> FGLDECompQtyExprList;
  std::unique_ptr<TVersion> FVersion;
  std::unique_ptr<TDocMngList> FDocMngList;
  std::unique_ptr<TExamGLJList> FExamGLJList;
  std::unique_ptr<TExamZGJCLList> FExamZGJCLList;
  std::unique_ptr<TExamJGCLList> FExamJGCLList;
  std::unique_ptr<TExamYGCLList> FExamYGCLList;
  std::unique_ptr<TReformInfoList> FReformInfoList;
  std::unique_ptr<TMarketPriceList> FUsingMarketPriceList;
  std::unique_ptr<TXMJJ_DELXList> FXMJJ_DELXList;
  std::unique_ptr<TXMJJ_PrcAnalList> FXMJJ_PrcAnalList;
  std::unique_ptr<TXMJJKJList> FXMJJKJList;
  std::unique_ptr<TMktPrcFileList> FMktPrcFiles;
  std::unique_ptr<TMktPrcRangeList> FMktPrcRanges;
  std::unique_ptr<TXMJJ_GLFLList> FXMJJ_GLFLList;
  std::unique_ptr<TZBPrjData> FZBPrjData;
  std::unique_ptr<TDetailTableInfoList> FDetailTableInfoList;
  std::unique_ptr<TXMJJ_FeeList> FXMJJ_FeeList;
  std::unique_ptr<TPrjPhaseMarketPriceDateList> FPrjPhaseMarketPriceDateList;
  std::unique_ptr<TPrjPhaseMarketPriceFileList> FPrjPhaseMarketPriceFileList;
  std::unique_ptr<TBlobMngList> FBlobMngList;
  std::unique_ptr<TGLJHZ_CalExprList> FGLJHZ_CalExprList;
  std::unique_ptr<TAuditGLJHZList> FAuditGLJHZList;
  std::unique_ptr<TAuditXMJJList> FAuditXMJJList;
  std::unique_ptr<TAuditFeeList> FAuditFeeList;
  std::unique_ptr<TBorrowDEZMAdjustList> FBorrowDEZMAdjustList;
  std::unique_ptr<TMarketPriceList> FBaseMarketPriceList;
  std::unique_ptr<TGLJHZList> FTCGLJList;
  std::unique_ptr<TGLJHZ_CalExprList> FTCGLJ_QFList;

  std::unique_ptr<TUIState> FUIState;
  std::unique_ptr<TJXDEList> FJXDEList;
  std::unique_ptr<TSystemVarList> FSystemVarList;
  std::unique_ptr<TPriceMapList> FPriceMapList;
  std::unique_ptr<TSpeciaFeeList> FSpeciaFeeList;
  int32_t FEditDekID = -1;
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
