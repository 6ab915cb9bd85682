// A construction project (建设项目): one "2016Zkg" container holding the tree of individual and
// unit projects of one undertaking, what belongs to the whole (properties, other fees,
// summaries across unit projects, report settings) and each unit project as an embedded
// unit-project file, opened as a TProjectData only when asked for. In out-file mode the unit
// projects are separate files beside the construction-project file.
#pragma once
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Share/construction/PMObjects.h"
#include "Share/libraries/BaseDekClasses.h"
#include "Share/project/uProjectLoader.h"
#include "Share/storage/KvnDatabase.h"

namespace sharert {

class TProjectData;
class TASQLite3DB;

// PrjType of a tree row.
inline constexpr int32_t kPMPrjTypeConstruction = 1;
inline constexpr int32_t kPMPrjTypeIndividual = 2;
inline constexpr int32_t kPMPrjTypeUnit = 3;

// Messages of the construction project.
inline constexpr const char* kPMNotUnitProject = "非单位工程";
inline constexpr const char* kPMInternalError =
    "当前处理的工程文件数据出现内部未知错误，强烈建议您马上关闭项目文件重新处理！";
inline constexpr const char* kPMCannotReplace = "原文件无法覆盖，保存副本为:\r\n";
inline constexpr const char* kPMNoTemplate = "无法定位建设项目模板。";
inline constexpr const char* kPMFinalAuditFailed = "转成终审出现错误。";
inline constexpr const char* kPMPrmPreviewFailed = "转成初审预览出现错误。";
inline constexpr const char* kPMSndPreviewFailed = "转成送预览出现错误。";
inline constexpr const char* kPMIdent = "2016Zkg";
inline constexpr const char* kPMFileType = "Zkg4";
inline constexpr int32_t kPMVersionNumber = 9501;
inline constexpr const char* kPMSndPrjFile = "SndPrj";
// The unit projects that can be embedded for certain: the container's 1,000 blocks less one per
// table and the submitted project. More go beside the file (out-file mode).
#define SHARERT_PM_COUNT_(Table) +1
inline constexpr int32_t kPMMaxEmbeddedUnits = kFileDBMaxTablesPM - (0 SHARERT_PM_TABLES(SHARERT_PM_COUNT_)) - 1;
#undef SHARERT_PM_COUNT_

class TPMProject : public TBaseDekPrj_PM {
public:
  // Answers whether a loaded unit project is still in use (the host's open windows); Flag is
  // the data given with the callback.
  using TIsActive = std::function<bool(TProjectData& Project, void* Flag)>;
  // Progress of the audit-stage conversions: whole percent and a tag.
  using TPMProgress = std::function<void(int32_t Percent, int32_t Tag)>;

  TPMProject();
  TPMProject(TIsActive IsActive, void* Flag);
  ~TPMProject() override;

  enum TTable : int32_t {
#define SHARERT_PM_ENUM_(Table) pt##Table,
    SHARERT_PM_TABLES(SHARERT_PM_ENUM_)
#undef SHARERT_PM_ENUM_
  };
#define SHARERT_PM_GETTER_(Table) \
  TDekObjList* Get##Table##s() { return List(pt##Table); }
  SHARERT_PM_TABLES(SHARERT_PM_GETTER_)
#undef SHARERT_PM_GETTER_

  // Loads the list published as PropName: "未定义列表属性:" + name for an unknown list,
  // "类未注册:TPM_" + table for a class that is not registered; both logged too.
  void LoadList(const std::string& PropName);
  // Tables keep file order.
  void DefaultSort(TDekObjList& List, int32_t TableIndex) override {}

  // ---- the tree ----
  TPM_TPrjMng* Get_PrjMng(int32_t Id);
  TPM_TPrjMng* Get_TopPrjMng();
  // The rows of a comma-separated id list, in the list's order (unknown ids skipped).
  std::vector<TPM_TPrjMng*> Get_PrjMngList(const std::string& Ids);
  TPM_TPrjMng* Get_FirstDWGC();
  // The names from the top node down to Mng, joined by "\".
  std::string GetFullDWGCName(TPM_TPrjMng* Mng);
  int32_t GetDQId();
  std::string Get_PMName();
  // The children of a row in file order.
  std::vector<TPM_TPrjMng*> ChildrenOf(int32_t Id);
  // What is wrong with the tree: a row whose parent does not exist, rows on a cycle of
  // parents, ids used twice, no or several top nodes, a unit-project row with data whose
  // embedded file is missing. One line each; empty for a sound tree.
  std::vector<std::string> CheckTree();
  // CheckTree, raising the first problems as one Exception.
  void RaiseTreeErrors();

  // ---- unit projects ----
  // The unit project of a tree row (see the header of PMProject.cpp for the rules).
  TProjectData* Get_ProjectData(TPM_TPrjMng* Mng, bool Create);
  TProjectData* Get_ProjectData(int32_t Id, bool Create);
  TProjectData* Get_FirstProjectData();
  // Opens every unit project with data. One that cannot be opened is recorded in
  // LoadDamage() and the others still open; returns the number that failed.
  int32_t LoadAllUnitProject();
  // Opens every unit project with data that is not open yet and runs Work (when given) on each,
  // on Jobs threads at once, each thread one unit project at a time. Work runs on those
  // threads: it may change the project it is given and its row, and call into the library
  // (registries, library manager, plug-ins and undo are safe to share), but nothing else of
  // this construction project. Returns the rows that failed, in tree order, with the reason;
  // the others are open on their rows (opening failures are in LoadDamage() too).
  using TUnitWork = std::function<void(TPM_TPrjMng& Row, TProjectData& Project)>;
  std::vector<std::pair<TPM_TPrjMng*, std::string>> ForEachUnitProject(int32_t Jobs, const TUnitWork& Work = {});
  void FreePrjData(TPM_TPrjMng* Mng);
  void DoFreeProjectDatasUnActive();
  void SetIsActive(TIsActive IsActive, void* Flag);
  // The rows of the tree from their unit projects: name, total, building area, properties.
  void UpdateProjectInfo();
  // The sums of the subtree of row ID (the top node for 0; see PMProject.cpp).
  void CalcAllProjects(int32_t ID = 0);
  // Takes the total of the unit project named Name into its row.
  void CalcUnitProject(const std::string& Name);
  // Copies the sums to their submitted twins (ToSnd) or back; isAudit becomes true.
  void CopySumsToSnd(bool ToSnd);
  // What could not be read: blocks of the container and of embedded unit projects (BlockName
  // the unit's id, Table what inside it was damaged). Empty only when everything read so far
  // was read whole.
  const TLoadDamageList& LoadDamage() const { return FDamage; }

  // ---- look-ups ----
  TPM_TPrjProps* Get_PrjProp(int32_t Id, const std::string& Name);
  TPM_TPrjProps* Get_PrjProp(int32_t Id, int32_t XH);
  TPM_TXMGLJHZ* Get_XMGLJHZ(int32_t Id);
  TPM_TXMGLJHZ* Get_XMGLJHZ(const std::string& GLJBH);
  TPM_TGLJHZ_* Get_GLJHZ_(const std::string& GLJBH, int32_t GYF, int32_t PrjId);
  TPM_TPrjGLJHZ* Get_PrjGLJHZ(int32_t Id);
  // Another summary row of the same resource (code, name, size GG and unit).
  TPM_TPrjGLJHZ* Get_SamePrjGLJHZ(const TPM_TPrjGLJHZ& Row);
  TPM_TPrjOtherFee* Get_PrjOtherFee(int32_t Id);
  TPM_TPrjOtherSBGZF* Get_PrjOtherSBGZF(int32_t Id);
  TPM_TPrjJDJJB* Get_PrjJDJJB(int32_t PhaseID, int32_t ID);
  TPM_TDocMng* Get_DocMng(int32_t Id);
  TPM_TDocMng* Get_DocMng(const std::string& FileType, const std::string& FileName);
  TPM_TPageSetupField* GetPageSetupField(const std::string& Name);
  // Whether the report ReportSource is selected for unit project PrjID.
  bool CheckIsDWGCReportSelected(int32_t PrjID, const std::string& ReportSource);

  // ---- options ----
  std::string PMOptionAsString(const std::string& VarCode);
  bool PMOptionAsBoolean(const std::string& VarCode);
  void SetPMOptionValue(const std::string& VarCode, const std::string& Value);
  int32_t GetTenderType();
  void SetTenderType(int32_t Value);
  std::string GetIntfIds();
  void SetIntfIds(const std::string& Value);
  bool SupportStandardIntf(int32_t Id);
  bool GetIsAudit();
  bool isOutFile();
  bool DisplayJSXMOtherFee() const { return FDisplayJSXMOtherFee; }

  // ---- files ----
  void LoadFromKvnDB(const std::string& FileName, bool Flag) override;
  // Opens a construction project held in memory (the submitted project of an audit).
  void LoadFromMemory(const std::string& Bytes);
  // Saves over the project file: every step of DoSaveToFile; a read-only file stops with a
  // message. Failures are shown and leave the file as it was.
  void Save(bool Flag) override;
  // Unit projects a save writes at once, on as many threads (1 by default).
  void SetSaveJobs(int32_t Jobs) { FSaveJobs = std::max(Jobs, 1); }
  // Saves to FileName (see PMProject.cpp); false when the target could not be replaced (the
  // new file then stays under the temporary name).
  bool SaveToFileName(const std::string& FileName) { return DoSaveToFile(FileName); }
  // The whole container as a save would write it, in memory.
  std::string DoSaveAsMemory();
  void SaveDWGCToFileDB(TFileDB& DB);
  void SaveAuditPMPrj(TFileDB& DB);
  void LoadAuditPMPrj();
  void FillVersionInfo();
  // The template file for a new construction project; "" (and the message) when none.
  std::string Get_Template();
  // Rows of the named tables into existing tables of an SQLite database, in one transaction.
  void SaveToSQLite(const std::string& FileName, const std::vector<std::string>& TableNames);
  void SaveToSQLite(TASQLite3DB& DB, const std::vector<std::string>& TableNames);
  TPMProject* SndPrj() const { return FSndPrj.get(); }
  // The temporary name of a save started at Time: Target + "YYYY年MM月DD日HH时NN分SS秒.Zkg4".
  static std::string SaveTempName(const std::string& Target, std::time_t Time);

  // ---- audit stages ----
  // Takes NewFile as the project file and every unit project with data as its own file in the
  // folder named like NewFile without extension ("<name>.Zky4"; characters that would leave
  // the folder become "_", a name used twice gets "_" + the row's Id): all are opened, get
  // that file (OutsideFile relative to NewFile's folder) and are marked modified, so that the
  // next save writes the project and its unit projects there. Returns the unit files.
  std::vector<std::string> MoveUnitsBeside(const std::string& NewFile);
  void SavesToAuditPMPrj(TPMProgress OnProgress, bool Convert);
  void SavesToFinalAuditPMPrj(TPMProgress OnProgress, bool Convert);
  // The final audit as a preliminary-audit preview, the preliminary audit as a submitted
  // preview: a new construction project (the caller owns it), or null after the message.
  std::unique_ptr<TPMProject> SaveFnlyToPrm();
  std::unique_ptr<TPMProject> SavePrmToOrg();
  // Why the last conversion of SavesToFinalAuditPMPrj failed ("" when it did not).
  const std::string& ConvertError() const { return FConvertError; }

  // Raised with the texts of CheckTree.
  class ETreeError : public Exception {
  public:
    using Exception::Exception;
  };

protected:
  const std::vector<TDekTableDef>& TableDefs() const override;
  bool DoSaveToFile(const std::string& FileName) override;
  void DoAfterLoad() override;

private:
  std::string UnitFileName(const TPM_TPrjMng& Mng) const;
  void LoadUnit(TPM_TPrjMng& Mng, TProjectData& Prj);
  std::unique_ptr<TFileDB> BuildContainer(const std::string& Target);
  void WriteTablesTo(TFileDB& DB);
  double CalcNode(TPM_TPrjMng& Mng, bool Snd, std::vector<int32_t>& Path);
  std::unique_ptr<TPMProject> PreviewCopy(bool FromFinal);
  void NoteDamage(const TPM_TPrjMng& Mng, const std::string& Table, const std::string& Reason);

  TIsActive FIsActive;
  void* FFlag = nullptr;
  std::unique_ptr<TPMProject> FSndPrj;
  TStringList FStrings;
  bool FDisplayJSXMOtherFee = false;
  bool FInMemory = false;
  std::string FConvertError;  // building DoSaveAsMemory's copy
  TLoadDamageList FDamage;
  std::mutex FDamageMutex;  // units are opened on several threads (ForEachUnitProject)
  int32_t FSaveJobs = 1;
};

}  // namespace sharert
