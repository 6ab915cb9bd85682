// The construction project.
//
// Unit projects. A tree row of PrjType 3 with HavePrjData holds one unit project: normally the
// embedded file named by the row's decimal Id (a whole unit-project container), in out-file
// mode (version row Outerfile) the file OutsideFile names, relative to the construction
// project's folder unless absolute; a row without OutsideFile falls back to its embedded
// file. A unit project is opened when asked for and kept on its row until freed. A unit
// project that was never opened is saved by copying its embedded file byte for byte.
//
// Damage. What cannot be read is listed in LoadDamage() (the list unit-project files use,
// BlockName the unit's id): a damaged embedded unit project is named there and in the
// exception that Get_ProjectData raises for it; the other units still open. A unit project
// that was read with damage is never written back from memory (its stored bytes are copied
// instead), so a save loses nothing of it; changing it and saving is refused.
#include "Share/construction/PMProject.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <filesystem>
#include <thread>

#include "Share/core/uCommon.h"
#include "Share/files/uZELKFilePath.h"
#include "Share/platform/IniFile.h"
#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"
#include "Share/project/uProjectData.h"
#include "interfaces/uASQLite3.h"

namespace sharert {

namespace fs = std::filesystem;

namespace {

// Unchecked downcast. It is correct only when the object really is a T, which every caller here
// takes from the list kept for that row class.
template <class T> T* As(TCustomObject* o) { return static_cast<T*>(o); }

// Selects the rows that carry a unit project. Every unit loop in this file (loading, checking,
// saving, moving, converting) walks the tree through this test.
bool IsUnitWithData(const TPM_TPrjMng& m) { return m.PrjType == kPMPrjTypeUnit && m.HavePrjData; }

// A block name that is a non-zero decimal integer (an embedded unit project's name).
bool IsUnitBlockName(const std::string& Name) {
  // Digits only and non-zero. "", "0" and "12a" are rejected, "12" passes, and "007" passes
  // because it parses to 7. A leading sign fails the digit check before TryStrToInt64 is reached.
  int64_t v = 0;
  return !Name.empty() && std::all_of(Name.begin(), Name.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
         TryStrToInt64(Name, v) && v != 0;
}

// Folds only A–Z. Bytes of multibyte characters are left unchanged, so names with other scripts
// still compare by exact bytes.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// The first file of Dir (in name order) whose extension is Ext without regard to case; "".
std::string FirstFileWithExt(const std::string& Dir, const std::string& Ext) {
  // A directory error ends the walk quietly, so a missing Dir gives "" instead of an exception.
  std::error_code ec;
  std::vector<std::string> found;
  for (fs::directory_iterator it(Dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && SameText(it->path().extension().string(), Ext)) found.push_back(it->path().string());
  // Sorting the full paths of one folder orders them by file name. The pick therefore does not
  // depend on the order the directory lists its entries.
  std::sort(found.begin(), found.end());
  return found.empty() ? std::string() : found.front();
}

// Work(0) .. Work(Count - 1) on Jobs threads (this one among them); the first exception is
// raised once all have stopped, and no further item is started after it.
void InParallel(int32_t Jobs, size_t Count, const std::function<void(size_t)>& Work) {
  // next hands each index to exactly one thread, because fetch-and-increment is atomic.
  std::atomic<size_t> next{0};
  std::exception_ptr error;
  std::mutex lock;
  auto work = [&] {
    // Once next has reached Count, whether by normal progress or forced by a failure, every thread
    // leaves this loop. Later increments past Count still fail the test.
    for (size_t i; (i = next++) < Count;) {
      try {
        Work(i);
      } catch (...) {
        std::lock_guard<std::mutex> g(lock);
        if (!error) error = std::current_exception();
        // Forcing next to Count stops new items from starting. Items already running on other
        // threads still finish before the join.
        next = Count;
      }
    }
  };
  std::vector<std::thread> helpers;
  // Starts min(max(Jobs, 1), Count) - 1 helpers, with the calling thread as the last worker. Jobs
  // 4 with Count 2 gives one helper. Jobs 0 gives none. Count 0 gives none, and work() returns at
  // once.
  for (size_t k = 1; k < std::min(size_t(std::max(Jobs, 1)), Count); ++k) helpers.emplace_back(work);
  work();
  for (std::thread& t : helpers) t.join();
  // Only the first captured exception is rethrown; any later ones are dropped.
  if (error) std::rethrow_exception(error);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TPMProject::TPMProject() {
  RegisterPMObjects();
  InitLists();
  // Only a trimmed value that parses to exactly 1 turns the display on. A missing file or key, an
  // empty value or any other number leaves it off.
  std::string v = Trim(ReadIniValue(platform::ProgramFolder() + "korvane.ini", "AppConfig", "DisplayJSXMOtherFee"));
  int64_t n = 0;
  FDisplayJSXMOtherFee = TryStrToInt64(v, n) && n == 1;
}

// Delegates to the default constructor, so the classes and lists are set up before the activity
// callback is stored.
TPMProject::TPMProject(TIsActive IsActive, void* Flag) : TPMProject() { SetIsActive(std::move(IsActive), Flag); }

TPMProject::~TPMProject() {
  // The unit projects go with their rows; the submitted project with its member.
  FLoading = true;
}

// Built once from the SHARERT_PM_TABLES list. Each entry pairs a table name with the row class
// "TPM_" + name, and the function-local static is initialised once even with several threads.
const std::vector<TDekTableDef>& TPMProject::TableDefs() const {
  static const std::vector<TDekTableDef> defs = {
#define SHARERT_PM_DEF_(Table) {#Table, "TPM_" #Table},
      SHARERT_PM_TABLES(SHARERT_PM_DEF_)
#undef SHARERT_PM_DEF_
  };
  return defs;
}

// An unknown property name or an unregistered row class is both logged and thrown, so a list is
// never loaded without a class to build its rows.
void TPMProject::LoadList(const std::string& PropName) {
  int32_t i = IndexOfList(PropName);
  if (i < 0) {
    MsgOut("未定义列表属性:" + PropName);
    throw Exception("未定义列表属性:" + PropName);
  }
  if (!FindClass(TableDef(i).ClassName)) {
    std::string text = "类未注册:TPM_" + std::string(TableDef(i).Table);
    MsgOut(text);
    throw Exception(text);
  }
  LoadListAt(i);
}

// ---------------------------------------------------------------------------------------------
// The tree

TPM_TPrjMng* TPMProject::Get_PrjMng(int32_t Id) {
  // Linear search that returns the first match. With duplicate Ids, which CheckTree reports, later
  // rows with the same Id are never found here.
  for (TCustomObject* o : *GetTPrjMngs())
    if (As<TPM_TPrjMng>(o)->Id == Id) return As<TPM_TPrjMng>(o);
  return nullptr;
}

// The first construction-type row. CheckTree requires exactly one.
TPM_TPrjMng* TPMProject::Get_TopPrjMng() {
  for (TCustomObject* o : *GetTPrjMngs())
    if (As<TPM_TPrjMng>(o)->PrjType == kPMPrjTypeConstruction) return As<TPM_TPrjMng>(o);
  return nullptr;
}

// Ids is comma text. "3, 7,x,99" gives the rows for 3 and 7 if they exist, skipping "x" and an
// unknown 99. Order and repeats of the input are kept.
std::vector<TPM_TPrjMng*> TPMProject::Get_PrjMngList(const std::string& Ids) {
  std::vector<TPM_TPrjMng*> rows;
  TStringList parts;
  parts.SetCommaText(Ids);
  for (const std::string& p : parts) {
    int32_t id = 0;
    if (StrIsInt(Trim(p), id))
      if (TPM_TPrjMng* m = Get_PrjMng(id)) rows.push_back(m);
  }
  return rows;
}

// The first unit row with data in list order; Get_FirstProjectData opens it.
TPM_TPrjMng* TPMProject::Get_FirstDWGC() {
  for (TCustomObject* o : *GetTPrjMngs())
    if (IsUnitWithData(*As<TPM_TPrjMng>(o))) return As<TPM_TPrjMng>(o);
  return nullptr;
}

// Joins names from the construction row down to Mng with backslashes: unit "A" under "B" under top
// "P" gives "P\B\A". The walk stops at the top, at a missing parent or at a repeated Id. In those
// cases the name starts at the highest row reached.
std::string TPMProject::GetFullDWGCName(TPM_TPrjMng* Mng) {
  std::string name;
  std::vector<int32_t> seen;
  for (TPM_TPrjMng* m = Mng; m && std::find(seen.begin(), seen.end(), m->Id) == seen.end(); m = Get_PrjMng(m->Pid)) {
    seen.push_back(m->Id);
    name = name.empty() ? m->PrjName : m->PrjName + "\\" + name;
    if (m->PrjType == kPMPrjTypeConstruction) break;
  }
  return name;
}

// Returns 0 when there is no construction row.
int32_t TPMProject::GetDQId() {
  TPM_TPrjMng* top = Get_TopPrjMng();
  return top ? top->DQId : 0;
}

std::string TPMProject::Get_PMName() {
  TPM_TPrjMng* top = Get_TopPrjMng();
  return top ? top->PrjName : std::string();
}

// Direct children only. A row naming itself as parent, and the construction row, are left out, so
// CalcNode never recurses straight into the same row or the top.
std::vector<TPM_TPrjMng*> TPMProject::ChildrenOf(int32_t Id) {
  std::vector<TPM_TPrjMng*> rows;
  for (TCustomObject* o : *GetTPrjMngs()) {
    auto* m = As<TPM_TPrjMng>(o);
    if (m->Pid == Id && m->Id != Id && m->PrjType != kPMPrjTypeConstruction) rows.push_back(m);
  }
  return rows;
}

// Three passes: Ids unique and exactly one top; every other row has an existing parent and no
// cycle above it; every unopened unit's stored data exists. All problems are collected instead of
// stopping at the first.
std::vector<std::string> TPMProject::CheckTree() {
  std::vector<std::string> errors;
  TDekObjList* rows = GetTPrjMngs();
  std::map<int32_t, TPM_TPrjMng*> byId;
  int32_t tops = 0;
  for (TCustomObject* o : *rows) {
    auto* m = As<TPM_TPrjMng>(o);
    // byId keeps the first row of a duplicated Id; later passes resolve parents against that row.
    if (!byId.emplace(m->Id, m).second) errors.push_back("节点 " + std::to_string(m->Id) + " 的编号重复");
    if (m->PrjType == kPMPrjTypeConstruction) ++tops;
  }
  // An empty tree is not an error here; the top-row check applies only when rows exist.
  if (rows->Count() > 0 && tops != 1)
    errors.push_back(tops == 0 ? "没有建设项目节点 (PrjType 1)" : "建设项目节点 (PrjType 1) 不止一个");
  for (TCustomObject* o : *rows) {
    auto* m = As<TPM_TPrjMng>(o);
    if (m->PrjType == kPMPrjTypeConstruction) continue;
    if (!byId.count(m->Pid)) {
      errors.push_back("节点 " + std::to_string(m->Id) + " (" + m->PrjName + ") 的上级节点 " + std::to_string(m->Pid) +
                       " 不存在");
      continue;
    }
    // Walk up; a walk that meets a row twice before the top is a cycle.
    std::vector<int32_t> seen{m->Id};
    // seen holds every Id visited from m upward, so a loop higher up that does not pass through m
    // is caught too. A parent Id missing from byId ends the walk as p becomes null.
    for (TPM_TPrjMng* p = byId[m->Pid]; p && p->PrjType != kPMPrjTypeConstruction;) {
      if (std::find(seen.begin(), seen.end(), p->Id) != seen.end()) {
        errors.push_back("节点 " + std::to_string(m->Id) + " (" + m->PrjName + ") 的上级节点形成循环");
        break;
      }
      seen.push_back(p->Id);
      auto up = byId.find(p->Pid);
      p = up == byId.end() ? nullptr : up->second;
    }
  }
  for (TCustomObject* o : *rows) {
    auto* m = As<TPM_TPrjMng>(o);
    // Units already in memory are skipped; their stored source is not needed until they are freed.
    if (!IsUnitWithData(*m) || m->PrjData()) continue;
    // Out-file rows with OutsideFile are checked on disk. All other unit rows need an embedded
    // block named by their decimal Id.
    if (isOutFile() && !m->OutsideFile.empty()) {
      if (platform::GetPathKind(UnitFileName(*m)) != platform::PathKind::File)
        errors.push_back("单位工程 " + std::to_string(m->Id) + " (" + m->PrjName + ") 的文件不存在: " + UnitFileName(*m));
    } else if (!FFileDB || FFileDB->IndexOf(std::to_string(m->Id)) < 0) {
      errors.push_back("单位工程 " + std::to_string(m->Id) + " (" + m->PrjName + ") 的数据文件不存在");
    }
  }
  return errors;
}

// The exception carries only the first message, the count of the rest, and the file name (or an
// in-memory marker when there is no file yet).
void TPMProject::RaiseTreeErrors() {
  std::vector<std::string> errors = CheckTree();
  if (errors.empty()) return;
  std::string text = "建设项目结构错误 (" + (FPrjFile.empty() ? std::string("内存") : FPrjFile) + "): " + errors.front();
  if (errors.size() > 1) text += " (另有 " + std::to_string(errors.size() - 1) + " 处)";
  throw ETreeError(text);
}

// ---------------------------------------------------------------------------------------------
// Unit projects

std::string TPMProject::UnitFileName(const TPM_TPrjMng& Mng) const {
  // An empty name comes back empty, so callers test OutsideFile first. Only a name starting with
  // '/' counts as absolute. Anything else is joined to the folder of FPrjFile, and that folder is
  // empty while the project has no file.
  std::string name = platform::NativePath(Mng.OutsideFile);
  if (name.empty() || name.front() == '/') return name;
  fs::path folder = fs::path(FPrjFile).parent_path();
  return (folder / name).string();
}

// Block is -1 when there is no container or no block of that name. The mutex is needed because
// ForEachUnitProject reports from several threads. An identical entry is not added twice, so
// opening a damaged unit repeatedly leaves one record.
void TPMProject::NoteDamage(const TPM_TPrjMng& Mng, const std::string& Table, const std::string& Reason) {
  TLoadDamage d;
  d.BlockName = std::to_string(Mng.Id);
  d.Block = FFileDB ? FFileDB->IndexOf(d.BlockName) : -1;
  d.Table = Table;
  d.Reason = "单位工程 " + d.BlockName + " (" + Mng.PrjName + "): " + Reason;
  std::lock_guard<std::mutex> g(FDamageMutex);
  for (const TLoadDamage& e : FDamage)
    if (e.BlockName == d.BlockName && e.Table == d.Table && e.Reason == d.Reason) return;
  FDamage.push_back(std::move(d));
}

// Reads one unit into Prj from its outside file or its embedded block. Any read failure is
// recorded in the damage list and rethrown with the unit's Id, name and source. Damage that Prj
// itself survived is copied afterwards under this unit's Id.
void TPMProject::LoadUnit(TPM_TPrjMng& Mng, TProjectData& Prj) {
  std::string id = std::to_string(Mng.Id);
  std::string where = "单位工程 " + id + " (" + Mng.PrjName + ")";
  if (isOutFile() && !Mng.OutsideFile.empty()) {
    std::string file = UnitFileName(Mng);
    try {
      // A missing file becomes an exception so it goes through the same record-and-rethrow path as
      // a read error.
      if (platform::GetPathKind(file) != platform::PathKind::File) throw Exception("文件不存在");
      Prj.LoadFromFile(file);
    } catch (const std::exception& e) {
      NoteDamage(Mng, "", file + ": " + e.what());
      throw Exception(where + " 无法读取 (" + file + "): " + e.what());
    }
  } else {
    int k = FFileDB ? FFileDB->IndexOf(id) : -1;
    if (k < 0) {
      NoteDamage(Mng, "", "数据文件不存在");
      throw Exception(where + " 的数据文件不存在 (" + FPrjFile + ")");
    }
    std::unique_ptr<TMemoryStream> s;
    try {
      s = FFileDB->GetFile(id);
      // An empty block is treated as damage rather than loaded as an empty project.
      if (s->GetSize() == 0) throw Exception("数据文件为空");
      // Rewinds the stream so LoadFromMemory reads from the first byte.
      s->Seek(0, SeekOrigin::Begin);
      Prj.LoadFromMemory(*s);
    } catch (const std::exception& e) {
      NoteDamage(Mng, "", e.what());
      throw Exception(where + " 已损坏，无法读取 (" + FPrjFile + "): " + e.what());
    }
  }
  for (const TLoadDamage& d : Prj.LoadDamage()) NoteDamage(Mng, d.Table, LoadDamageText(d));
}

// Null row gives null; a non-unit row throws; a unit without data gives null. A loaded project
// whose XMJJList is empty is treated as broken: the error box is shown, it is freed and reloaded
// whatever Create says. An unloaded project with Create false gives null.
TProjectData* TPMProject::Get_ProjectData(TPM_TPrjMng* Mng, bool Create) {
  if (!Mng) return nullptr;
  if (Mng->PrjType != kPMPrjTypeUnit) throw Exception(kPMNotUnitProject);
  if (!Mng->HavePrjData) return nullptr;
  if (TProjectData* loaded = Mng->PrjData()) {
    // The Id is set again on each call, so a project kept on the row always reports its current
    // row Id.
    loaded->SetPMPrjID(Mng->Id);
    if (loaded->XMJJList()->Count() > 0) return loaded;
    MsgBox(kPMInternalError, "错误", MB_OK | MB_ICONERROR);
    Mng->SetPrjData(nullptr);
  } else if (!Create) {
    return nullptr;
  }
  auto prj = std::make_unique<TProjectData>();
  prj->SetPMPrjID(Mng->Id);
  // Loads before the row takes ownership. If LoadUnit throws, prj is freed and the row is left
  // without data, ready to retry.
  LoadUnit(*Mng, *prj);
  Mng->SetPrjData(std::move(prj));
  return Mng->PrjData();
}

TProjectData* TPMProject::Get_ProjectData(int32_t Id, bool Create) { return Get_ProjectData(Get_PrjMng(Id), Create); }

TProjectData* TPMProject::Get_FirstProjectData() { return Get_ProjectData(Get_FirstDWGC(), true); }

// Runs single-threaded with no extra work. Each failure message is logged and the count of failed
// units is returned.
int32_t TPMProject::LoadAllUnitProject() {
  auto failed = ForEachUnitProject(1);
  for (const auto& f : failed) MsgOut(f.second);
  return int32_t(failed.size());
}

// Collects the unit rows with data, then opens each one and applies Work on up to Jobs threads.
// std exceptions are caught per row into errors[i], so one bad unit does not stop the others. The
// result lists only failures, in tree order.
std::vector<std::pair<TPM_TPrjMng*, std::string>> TPMProject::ForEachUnitProject(int32_t Jobs, const TUnitWork& Work) {
  std::vector<TPM_TPrjMng*> rows;
  for (TCustomObject* o : *GetTPrjMngs())
    if (IsUnitWithData(*As<TPM_TPrjMng>(o))) rows.push_back(As<TPM_TPrjMng>(o));
  // What the workers read of the construction project is loaded before they start.
  isOutFile();
  std::vector<std::string> errors(rows.size());
  InParallel(Jobs, rows.size(), [&](size_t i) {
    TPM_TPrjMng& m = *rows[i];
    try {
      // Each row holds its own project: the threads share no row.
      TProjectData* prj = Get_ProjectData(&m, true);
      if (Work) Work(m, *prj);
    } catch (const std::exception& e) {
      // An empty what() is replaced because an empty slot in errors means success.
      errors[i] = *e.what() ? e.what() : "failed";
    }
  });
  std::vector<std::pair<TPM_TPrjMng*, std::string>> failed;
  for (size_t i = 0; i < rows.size(); ++i)
    if (!errors[i].empty()) failed.emplace_back(rows[i], errors[i]);
  return failed;
}

// The next Get_ProjectData with Create reads the unit again from its stored source.
void TPMProject::FreePrjData(TPM_TPrjMng* Mng) {
  if (Mng) Mng->SetPrjData(nullptr);
}

void TPMProject::SetIsActive(TIsActive IsActive, void* Flag) {
  FIsActive = std::move(IsActive);
  FFlag = Flag;
}

// Does nothing without a callback or while the tree list is not loaded, so calling it never forces
// the tree to load. Each loaded unit that the callback reports inactive, given FFlag, is freed.
void TPMProject::DoFreeProjectDatasUnActive() {
  if (!FIsActive || !LoadedList(ptTPrjMng)) return;
  for (TCustomObject* o : *GetTPrjMngs()) {
    auto* m = As<TPM_TPrjMng>(o);
    if (m->PrjData() && !FIsActive(*m->PrjData(), FFlag)) m->SetPrjData(nullptr);
  }
}

// Opens every unit row. Rows without data return null and are skipped. Property rows are updated
// only where a row with that Id and name already exists; none are created here.
void TPMProject::UpdateProjectInfo() {
  for (TCustomObject* o : *GetTPrjMngs()) {
    auto* m = As<TPM_TPrjMng>(o);
    if (m->PrjType != kPMPrjTypeUnit) continue;
    TProjectData* prj = Get_ProjectData(m, true);
    if (!prj) continue;
    m->PrjName = prj->PrjInfo()->PrjName;
    m->PrjSumPrice = prj->PrjInfo()->MoneyTotal;
    m->BuildArea = prj->PrjInfo()->BuildArea;
    for (TCustomObject* a : *prj->PrjAddInfoList()) {
      auto* info = static_cast<TPrjAddInfo*>(a);
      if (TPM_TPrjProps* p = Get_PrjProp(m->Id, info->Name)) p->PropValue = info->Value;
    }
    if (TPM_TPrjProps* p = Get_PrjProp(m->Id, "工程编号")) p->PropValue = prj->PrjInfo()->PrjCode;
  }
  FModified = true;
}

// Depth-first sum. Unit rows take the total of their data; other rows are reset and then add the
// totals of children with CalTotal set. Children without CalTotal are still computed. For example,
// children at 100 (counted) and 40 (not counted) give the parent 100.
double TPMProject::CalcNode(TPM_TPrjMng& Mng, bool Snd, std::vector<int32_t>& Path) {
  if (std::find(Path.begin(), Path.end(), Mng.Id) != Path.end())
    throw ETreeError("建设项目结构错误: 节点 " + std::to_string(Mng.Id) + " (" + Mng.PrjName + ") 的上级节点形成循环");
  Path.push_back(Mng.Id);
  if (Mng.PrjType == kPMPrjTypeUnit) {
    if (TProjectData* prj = Get_ProjectData(&Mng, true)) {
      Mng.PrjSumPrice = prj->PrjInfo()->MoneyTotal;
      // With no second data the audit total falls back to the current total, so both sums match
      // for that unit.
      if (Snd) Mng.PrjSumPrice_Snd = prj->SndPrjData() ? prj->SndPrjData()->PrjInfo()->MoneyTotal : Mng.PrjSumPrice;
    }
  } else {
    Mng.PrjSumPrice = 0;
    if (Snd) Mng.PrjSumPrice_Snd = 0;
    // In audit mode the row with the same Id in the submitted project also receives its children's
    // audit sums.
    TPM_TPrjMng* twin = Snd && FSndPrj ? FSndPrj->Get_PrjMng(Mng.Id) : nullptr;
    if (twin) twin->PrjSumPrice = 0;
    for (TPM_TPrjMng* child : ChildrenOf(Mng.Id)) {
      CalcNode(*child, Snd, Path);
      if (!child->CalTotal) continue;
      Mng.PrjSumPrice += child->PrjSumPrice;
      if (Snd) Mng.PrjSumPrice_Snd += child->PrjSumPrice_Snd;
      if (twin) twin->PrjSumPrice += child->PrjSumPrice_Snd;
    }
  }
  // Path is only the current chain of ancestors. Popping here lets siblings and rows reached again
  // by other branches pass the cycle test.
  Path.pop_back();
  return Mng.PrjSumPrice;
}

// A non-zero ID starts at that row and does nothing if it is missing. Otherwise audit mode without
// a submitted project starts at row 1, and everything else starts at the top. A missing row 1
// falls back to the top.
void TPMProject::CalcAllProjects(int32_t ID) {
  bool snd = GetIsAudit();
  TPM_TPrjMng* start = ID ? Get_PrjMng(ID) : (snd && !FSndPrj ? Get_PrjMng(1) : Get_TopPrjMng());
  if (!start && !ID) start = Get_TopPrjMng();
  if (!start) return;
  std::vector<int32_t> path;
  CalcNode(*start, snd, path);
  FModified = true;
}

// Updates each unit whose name matches exactly; parent sums are not recomputed. FModified is set
// on any name match, even when no data could be opened.
void TPMProject::CalcUnitProject(const std::string& Name) {
  for (TCustomObject* o : *GetTPrjMngs()) {
    auto* m = As<TPM_TPrjMng>(o);
    if (m->PrjType == kPMPrjTypeUnit && m->PrjName == Name) {
      if (TProjectData* prj = Get_ProjectData(m, true)) m->PrjSumPrice = prj->PrjInfo()->MoneyTotal;
      FModified = true;
    }
  }
}

void TPMProject::CopySumsToSnd(bool ToSnd) {
  // The twins of the tree row, found once: every property X with a property X_Snd (any case).
  static const std::vector<std::pair<int32_t, int32_t>> twins = [] {
    std::vector<std::pair<int32_t, int32_t>> t;
    TPM_TPrjMng probe;
    for (int32_t i = 0; i < probe.PropCount(); ++i) {
      const std::string& name = probe.PropName(i);
      if (name.size() > 4 && SameText(name.substr(name.size() - 4), "_snd")) continue;
      int32_t k = probe.IndexOfProp(name + "_Snd");
      if (k >= 0) t.emplace_back(i, k);
    }
    return t;
  }();
  for (TCustomObject* o : *GetTPrjMngs()) {
    auto* m = As<TPM_TPrjMng>(o);
    for (auto [cur, twin] : twins) {
      // Every pair is copied through the float accessors; each direction overwrites the other side
      // completely.
      if (ToSnd) m->Set_FloatProp(twin, m->Get_FloatProp(cur));
      else m->Set_FloatProp(cur, m->Get_FloatProp(twin));
    }
  }
  for (TCustomObject* o : *GetTPrjOtherFees()) {
    auto* f = As<TPM_TPrjOtherFee>(o);
    if (ToSnd) f->HJ_snd = f->HJ;
    else f->HJ = f->HJ_snd;
  }
  for (TCustomObject* o : *GetTPrjOtherSBGZFs()) {
    auto* f = As<TPM_TPrjOtherSBGZF>(o);
    if (ToSnd) f->HJ_snd = f->HJ;
    else f->HJ = f->HJ_snd;
  }
  // FillVersionInfo guarantees row 0 exists before GetItem(0). The audit flag is set whichever
  // direction was copied.
  FillVersionInfo();
  As<TPM_TVERSION>(GetTVERSIONs()->GetItem(0))->isAudit = 1;
  FModified = true;
}

// ---------------------------------------------------------------------------------------------
// Look-ups

TPM_TPrjProps* TPMProject::Get_PrjProp(int32_t Id, const std::string& Name) {
  // First row with this Id whose name matches without regard to case.
  for (TCustomObject* o : *GetTPrjPropss())
    if (As<TPM_TPrjProps>(o)->Id == Id && SameText(As<TPM_TPrjProps>(o)->PropName, Name)) return As<TPM_TPrjProps>(o);
  return nullptr;
}

TPM_TPrjProps* TPMProject::Get_PrjProp(int32_t Id, int32_t XH) {
  for (TCustomObject* o : *GetTPrjPropss())
    if (As<TPM_TPrjProps>(o)->Id == Id && As<TPM_TPrjProps>(o)->XH == XH) return As<TPM_TPrjProps>(o);
  return nullptr;
}

TPM_TXMGLJHZ* TPMProject::Get_XMGLJHZ(int32_t Id) {
  for (TCustomObject* o : *GetTXMGLJHZs())
    if (As<TPM_TXMGLJHZ>(o)->ID == Id) return As<TPM_TXMGLJHZ>(o);
  return nullptr;
}

TPM_TXMGLJHZ* TPMProject::Get_XMGLJHZ(const std::string& GLJBH) {
  for (TCustomObject* o : *GetTXMGLJHZs())
    if (SameText(As<TPM_TXMGLJHZ>(o)->GLJBH, GLJBH)) return As<TPM_TXMGLJHZ>(o);
  return nullptr;
}

// All three keys must match, with GLJBH compared without regard to case.
TPM_TGLJHZ_* TPMProject::Get_GLJHZ_(const std::string& GLJBH, int32_t GYF, int32_t PrjId) {
  for (TCustomObject* o : *GetTGLJHZ_s()) {
    auto* r = As<TPM_TGLJHZ_>(o);
    if (r->GYF == GYF && r->PRJID == PrjId && SameText(r->GLJBH, GLJBH)) return r;
  }
  return nullptr;
}

TPM_TPrjGLJHZ* TPMProject::Get_PrjGLJHZ(int32_t Id) {
  for (TCustomObject* o : *GetTPrjGLJHZs())
    if (As<TPM_TPrjGLJHZ>(o)->ID == Id) return As<TPM_TPrjGLJHZ>(o);
  return nullptr;
}

// Another row, by address not by Id, with the same code (case-insensitive) and the same name, spec
// and unit exactly.
TPM_TPrjGLJHZ* TPMProject::Get_SamePrjGLJHZ(const TPM_TPrjGLJHZ& Row) {
  for (TCustomObject* o : *GetTPrjGLJHZs()) {
    auto* r = As<TPM_TPrjGLJHZ>(o);
    if (r != &Row && SameText(r->GLJBH, Row.GLJBH) && r->GLJMC == Row.GLJMC && r->GG == Row.GG && r->DW == Row.DW)
      return r;
  }
  return nullptr;
}

TPM_TPrjOtherFee* TPMProject::Get_PrjOtherFee(int32_t Id) {
  for (TCustomObject* o : *GetTPrjOtherFees())
    if (As<TPM_TPrjOtherFee>(o)->ID == Id) return As<TPM_TPrjOtherFee>(o);
  return nullptr;
}

TPM_TPrjOtherSBGZF* TPMProject::Get_PrjOtherSBGZF(int32_t Id) {
  for (TCustomObject* o : *GetTPrjOtherSBGZFs())
    if (As<TPM_TPrjOtherSBGZF>(o)->ID == Id) return As<TPM_TPrjOtherSBGZF>(o);
  return nullptr;
}

TPM_TPrjJDJJB* TPMProject::Get_PrjJDJJB(int32_t PhaseID, int32_t ID) {
  for (TCustomObject* o : *GetTPrjJDJJBs())
    if (As<TPM_TPrjJDJJB>(o)->PhaseID == PhaseID && As<TPM_TPrjJDJJB>(o)->ID == ID) return As<TPM_TPrjJDJJB>(o);
  return nullptr;
}

TPM_TDocMng* TPMProject::Get_DocMng(int32_t Id) {
  for (TCustomObject* o : *GetTDocMngs())
    if (As<TPM_TDocMng>(o)->ID == Id) return As<TPM_TDocMng>(o);
  return nullptr;
}

TPM_TDocMng* TPMProject::Get_DocMng(const std::string& FileType, const std::string& FileName) {
  for (TCustomObject* o : *GetTDocMngs()) {
    auto* d = As<TPM_TDocMng>(o);
    if (SameText(d->FileType, FileType) && SameText(d->FileName, FileName)) return d;
  }
  return nullptr;
}

TPM_TPageSetupField* TPMProject::GetPageSetupField(const std::string& Name) {
  for (TCustomObject* o : *GetTPageSetupFields())
    if (SameText(As<TPM_TPageSetupField>(o)->FieldName, Name)) return As<TPM_TPageSetupField>(o);
  return nullptr;
}

// True only for a selected row of that unit with isRpt set and a matching source.
bool TPMProject::CheckIsDWGCReportSelected(int32_t PrjID, const std::string& ReportSource) {
  for (TCustomObject* o : *GetTSelectedReports()) {
    auto* r = As<TPM_TSelectedReport>(o);
    if (r->PrjID == PrjID && r->isRpt && SameText(r->ReportSource, ReportSource)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Options

namespace {
// First option whose code matches without regard to case.
TPM_TPMOption* FindOption(TDekObjList& Options, const std::string& VarCode) {
  for (TCustomObject* o : Options)
    if (SameText(As<TPM_TPMOption>(o)->VarCode, VarCode)) return As<TPM_TPMOption>(o);
  return nullptr;
}
}  // namespace

std::string TPMProject::PMOptionAsString(const std::string& VarCode) {
  TPM_TPMOption* o = FindOption(*GetTPMOptions(), VarCode);
  return o ? o->Value : std::string();
}

// Only "True" in any case counts. A missing option reads as "" and gives false.
bool TPMProject::PMOptionAsBoolean(const std::string& VarCode) { return SameText(PMOptionAsString(VarCode), "True"); }

// A missing option is created, so setting a value never fails for lack of a row.
void TPMProject::SetPMOptionValue(const std::string& VarCode, const std::string& Value) {
  TPM_TPMOption* o = FindOption(*GetTPMOptions(), VarCode);
  if (!o) {
    o = new TPM_TPMOption;
    o->VarCode = VarCode;
    GetTPMOptions()->Add(o);
  }
  o->Value = Value;
  FModified = true;
}

namespace {
// Null on an empty list; each getter below then returns its default.
TPM_TVERSION* FirstVersion(TDekObjList& Rows) { return Rows.Count() ? As<TPM_TVERSION>(Rows.GetItem(0)) : nullptr; }
}  // namespace

int32_t TPMProject::GetTenderType() {
  TPM_TVERSION* v = FirstVersion(*GetTVERSIONs());
  return v ? v->TenderType : 0;
}

// FillVersionInfo first, so FirstVersion is not null here.
void TPMProject::SetTenderType(int32_t Value) {
  FillVersionInfo();
  FirstVersion(*GetTVERSIONs())->TenderType = Value;
  FModified = true;
}

std::string TPMProject::GetIntfIds() {
  TPM_TVERSION* v = FirstVersion(*GetTVERSIONs());
  return v ? v->IntfIds : std::string();
}

void TPMProject::SetIntfIds(const std::string& Value) {
  FillVersionInfo();
  FirstVersion(*GetTVERSIONs())->IntfIds = Value;
  FModified = true;
}

bool TPMProject::SupportStandardIntf(int32_t Id) { return TBaseDek::IDsHasID(GetIntfIds(), Id); }

bool TPMProject::GetIsAudit() {
  TPM_TVERSION* v = FirstVersion(*GetTVERSIONs());
  return v && v->isAudit != 0;
}

bool TPMProject::isOutFile() {
  TPM_TVERSION* v = FirstVersion(*GetTVERSIONs());
  return v && v->Outerfile;
}

// Creates the version row with TenderType 2 only when none exists. The version number and file
// type are restamped on every call, so saving an older file marks it with the current values.
void TPMProject::FillVersionInfo() {
  TDekObjList* rows = GetTVERSIONs();
  if (rows->Count() == 0) {
    auto* v = new TPM_TVERSION;
    v->TenderType = 2;
    rows->Add(v);
  }
  TPM_TVERSION* v = FirstVersion(*rows);
  v->VersionNumber = kPMVersionNumber;
  v->FileType = kPMFileType;
}

// Search order: the named template in the region folder, then in the common folder, then the
// default file in the region folder. After that come the first .zkg2 file by name in the region
// folder, then in the common folder. With an empty Template only the last three steps apply; if
// all fail an information box is shown and "" is returned.
std::string TPMProject::Get_Template() {
  std::string region = TOrvanFiles::JSXMTemplateFilePath(GetDQId());
  std::string common = TOrvanFiles::JSXMTemplateFilePath(-1);
  TPM_TVERSION* v = FirstVersion(*GetTVERSIONs());
  std::string name = v ? Trim(v->Template) : std::string();
  std::vector<std::string> tries;
  if (!name.empty()) {
    tries.push_back(region + name);
    tries.push_back(common + name);
  }
  tries.push_back(region + "通用建设项目.zkg2");
  for (const std::string& t : tries)
    if (platform::GetPathKind(t) == platform::PathKind::File) return t;
  std::string f = FirstFileWithExt(region, ".zkg2");
  if (f.empty()) f = FirstFileWithExt(common, ".zkg2");
  if (f.empty()) MsgBox(kPMNoTemplate, "提示", MB_OK | MB_ICONINFORMATION);
  return f;
}

// ---------------------------------------------------------------------------------------------
// Files

void TPMProject::LoadFromKvnDB(const std::string& FileName, bool Flag) {
  // A missing file or a wrong identity throws before FPrjFile or the damage list changes.
  if (platform::GetPathKind(FileName) != platform::PathKind::File) throw Exception("找不到数据文件:" + FileName);
  auto db = std::make_unique<TFileDB_PM>(FileName);
  if (db->GetIdent() != kPMIdent)
    throw Exception(FileName + ": 指定的文件不是建设项目文件 (标识 \"" + db->GetIdent() + "\", 应为 \"" + kPMIdent + "\")");
  FPrjFile = FileName;
  FDamage.clear();
  // LoadFromFileDB is handed the raw pointer; the unique_ptr gives up its hold on it.
  LoadFromFileDB(db.release());
  DoAfterLoad();
}

// Every block is copied into a container that does not depend on image, which is destroyed on
// return. Unlike unit damage, any unreadable block fails this whole load.
void TPMProject::LoadFromMemory(const std::string& Bytes) {
  auto image = std::make_unique<TMemoryStream>(Bytes);
  auto db = std::make_unique<TFileDB_PM>(*image);
  if (db->GetIdent() != kPMIdent) throw Exception("指定的数据不是建设项目 (标识 \"" + db->GetIdent() + "\")");
  // The container reads from the stream it was given: keep both in one container of our own.
  auto own = std::make_unique<TFileDB_PM>();
  for (int i = 0; i < db->GetCount(); ++i) {
    std::string name = db->GetTableName(i);
    std::string why;
    switch (db->BlockKind(i, &why, false)) {
      case TFileDBBlockKind::File: {
        auto f = db->GetFile(name);
        own->PutFile(name, *f);
        break;
      }
      case TFileDBBlockKind::Table: {
        std::string bytes;
        if (!db->GetTableStream(i, bytes)) throw Exception("表 " + name + " 已损坏，无法读取: " + why);
        // A negative stored row count is clamped to 0.
        own->PutTableStream(name, bytes, std::max<int64_t>(0, db->StoredRowCount(i)));
        break;
      }
      case TFileDBBlockKind::Damaged: throw Exception("块 " + name + " 已损坏: " + why);
    }
  }
  own->SetIdent(kPMIdent);
  FDamage.clear();
  LoadFromFileDB(own.release());
  DoAfterLoad();
}

// The submitted project is read only in out-file mode.
void TPMProject::DoAfterLoad() {
  if (isOutFile()) LoadAuditPMPrj();
}

// A missing or empty block leaves FSndPrj as it was. FSndPrj is replaced only after the copy has
// loaded completely.
void TPMProject::LoadAuditPMPrj() {
  if (!FFileDB || FFileDB->IndexOf(kPMSndPrjFile) < 0) return;
  std::unique_ptr<TMemoryStream> s = FFileDB->GetFile(kPMSndPrjFile);
  if (s->GetSize() == 0) return;
  auto snd = std::make_unique<TPMProject>();
  snd->LoadFromMemory(s->Data());
  FSndPrj = std::move(snd);
}

// A loaded submitted project is serialized again. Otherwise the stored block is copied byte for
// byte, and with neither nothing is written.
void TPMProject::SaveAuditPMPrj(TFileDB& DB) {
  if (FSndPrj) {
    TMemoryStream s(FSndPrj->DoSaveAsMemory());
    DB.PutFile(kPMSndPrjFile, s);
  } else if (FFileDB && FFileDB->IndexOf(kPMSndPrjFile) >= 0) {
    // Not loaded (normal mode): kept as it is.
    DB.PutFile(kPMSndPrjFile, *FFileDB->GetFile(kPMSndPrjFile));
  }
}

// Writes each unit row's project into DB, or to its own file in out-file mode. Refusals come
// first, then parallel serialization of the embedded units, then block writes in tree order.
void TPMProject::SaveDWGCToFileDB(TFileDB& DB) {
  bool out = isOutFile();
  std::vector<TPM_TPrjMng*> rows;
  for (TCustomObject* o : *GetTPrjMngs())
    if (IsUnitWithData(*As<TPM_TPrjMng>(o))) rows.push_back(As<TPM_TPrjMng>(o));
  // Checked before anything is written, so a refused save leaves DB without unit blocks from this
  // call.
  for (TPM_TPrjMng* m : rows)
    if (m->PrjData() && !m->PrjData()->LoadDamage().empty() && m->PrjData()->Modified())
      throw Exception("单位工程 " + std::to_string(m->Id) + " (" + m->PrjName + ") 读取时已损坏，不能保存对它的修改");
  // The loaded unit projects that are embedded are written first, FSaveJobs at once.
  std::vector<std::unique_ptr<TFileDB>> written(rows.size());
  InParallel(FSaveJobs, rows.size(), [&](size_t i) {
    TProjectData* prj = rows[i]->PrjData();
    // Each task writes only its own slot of written. Unloaded, damaged and outside-file units
    // leave their slot empty.
    if (prj && prj->LoadDamage().empty() && (!out || rows[i]->OutsideFile.empty())) written[i] = prj->SaveToFileDB();
  });
  for (size_t i = 0; i < rows.size(); ++i) {
    TPM_TPrjMng* m = rows[i];
    std::string id = std::to_string(m->Id);
    TProjectData* prj = m->PrjData();
    bool embedded = !out || m->OutsideFile.empty();
    if (embedded) {
      if (written[i]) {
        // Blocks go into DB on this thread in tree order; reset frees each buffer as soon as it is
        // copied.
        DB.PutFile(id, written[i]->Stream());
        written[i].reset();
      } else if (FFileDB && FFileDB->IndexOf(id) >= 0) {
        std::unique_ptr<TMemoryStream> bytes;
        try {
          bytes = FFileDB->GetFile(id);
        } catch (const std::exception& e) {
          throw Exception("单位工程 " + id + " (" + m->PrjName + ") 已损坏，无法复制 (" + FPrjFile + "): " + e.what());
        }
        DB.PutFile(id, *bytes);
      }
      continue;
    }
    // Outside-file units are written only when loaded, undamaged, and not part of an in-memory
    // copy.
    if (!prj || !prj->LoadDamage().empty() || FInMemory) continue;
    // For this one Project_Version_Cur value, a unit whose file differs from the construction file
    // is saved beside it. With FPrjFile "/d/P.ext" and unit name "U", the unit goes to
    // "/d/P/U.Zky4" and OutsideFile becomes "P\U.Zky4".
    if (Project_Version_Cur == "地铁概算" && prj->PrjFile() != FPrjFile) {
      fs::path pm(FPrjFile);
      m->OutsideFile = pm.stem().string() + "\\" + prj->PrjInfo()->PrjName + ".Zky4";
      fs::path folder = pm.parent_path() / pm.stem();
      platform::ForceDirectories(folder.string());
      prj->SaveAs((folder / (prj->PrjInfo()->PrjName + ".Zky4")).string());
    } else if (!prj->PrjFile().empty() && prj->Modified()) {
      platform::ForceDirectories(fs::path(prj->PrjFile()).parent_path().string());
      prj->Save();
    }
  }
}

// Lists never loaded are copied from the container as stored. Loaded lists with rows are written
// from memory. A loaded list that is empty writes no block.
void TPMProject::WriteTablesTo(TFileDB& DB) {
  for (int32_t i = 0; i < TableCount(); ++i) {
    std::string table = TableDef(i).Table;
    TDekObjList* list = LoadedList(i);
    if (!list) {
      int k = FFileDB ? FFileDB->IndexOf(table) : -1;
      if (k < 0) continue;
      // Copied as stored; a block that cannot be read fails the save instead of dropping it.
      std::string bytes, why;
      if (!FFileDB->GetTableStream(k, bytes)) {
        FFileDB->BlockKind(k, &why);
        throw Exception("表 " + table + " 已损坏，无法复制 (" + FPrjFile + "): " + why);
      }
      DB.PutTableStream(table, bytes, std::max<int64_t>(0, FFileDB->StoredRowCount(k)));
    } else if (list->Count() > 0) {
      TMatrix m;
      list->WriteToMatrix(m);
      DB.Put(table, m);
    }
  }
}

// Builds the whole container in this order: version stamp, save-as handling, units, the submitted
// project, blocks this code does not know, then the tables. The unknown-block pass relies on the
// earlier writes through db->IndexOf.
std::unique_ptr<TFileDB> TPMProject::BuildContainer(const std::string& Target) {
  FillVersionInfo();
  auto db = std::make_unique<TFileDB_PM>();
  db->SetIdent(kPMIdent);
  // A save under a new stem in out-file mode moves FPrjFile first, so relative OutsideFile names
  // resolve against the new folder. It also opens every unit and marks it modified, so
  // SaveDWGCToFileDB writes each one again.
  if (isOutFile() && !Target.empty() && fs::path(Target).stem() != fs::path(FPrjFile).stem()) {
    FPrjFile = Target;
    fs::path t(Target);
    platform::ForceDirectories((t.parent_path() / t.stem()).string());
    for (TCustomObject* o : *GetTPrjMngs()) {
      auto* m = As<TPM_TPrjMng>(o);
      if (!IsUnitWithData(*m)) continue;
      if (TProjectData* prj = Get_ProjectData(m, true)) prj->SetModified(true);
    }
  }
  SaveDWGCToFileDB(*db);
  SaveAuditPMPrj(*db);
  // Blocks this version does not know (other embedded files, tables of later versions) go
  // along unchanged; embedded unit projects of rows that no longer have data do not.
  if (FFileDB)
    for (int k = 0; k < FFileDB->GetCount(); ++k) {
      std::string name = FFileDB->GetTableName(k);
      // Skips list tables (a block whose name plus "s" is a list property), the submitted project,
      // and anything already written.
      if (IndexOfList(name + "s") >= 0 || SameText(name, kPMSndPrjFile) || db->IndexOf(name) >= 0) continue;
      // In normal mode, numeric blocks still missing from db belong to rows that no longer have
      // data and are dropped. In out-file mode they are kept.
      if (IsUnitBlockName(name) && !isOutFile()) continue;
      std::string why;
      switch (FFileDB->BlockKind(k, &why, false)) {
        case TFileDBBlockKind::File: db->PutFile(name, *FFileDB->GetFile(name)); break;
        case TFileDBBlockKind::Table: {
          std::string bytes;
          if (!FFileDB->GetTableStream(k, bytes)) throw Exception("块 " + name + " 已损坏，无法复制 (" + FPrjFile + ")");
          db->PutTableStream(name, bytes, std::max<int64_t>(0, FFileDB->StoredRowCount(k)));
          break;
        }
        case TFileDBBlockKind::Damaged:
          throw Exception("块 " + name + " 已损坏，无法复制 (" + FPrjFile + "): " + why);
      }
    }
  WriteTablesTo(*db);
  return db;
}

// The guard clears FInMemory even when BuildContainer throws. The empty target also skips save-as
// handling.
std::string TPMProject::DoSaveAsMemory() {
  // A copy in memory writes no unit-project files of out-file mode.
  struct TFlag {
    bool& f;
    ~TFlag() { f = false; }
  } reset{FInMemory};
  FInMemory = true;
  std::unique_ptr<TFileDB> db = BuildContainer(std::string());
  return db->Stream().Data();
}

// Appends the local time (year, month, day, hour, minute and second, each zero-padded and followed
// by its unit character) and the file type to Target. Two saves within one second get the same
// name.
std::string TPMProject::SaveTempName(const std::string& Target, std::time_t Time) {
  std::tm tm{};
  localtime_r(&Time, &tm);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d年%02d月%02d日%02d时%02d分%02d秒", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return Target + stamp + "." + kPMFileType;
}

bool TPMProject::DoSaveToFile(const std::string& FileName) {
  // The target is checked (a link is followed, only a regular file is replaced) before any
  // work; the new file goes to the time-stamped temporary name beside it and takes the
  // target's place, with its permission bits, in one rename once it is complete.
  platform::TFileReplacement replacement(FileName);
  std::string tmp = SaveTempName(replacement.Target(), std::time(nullptr));
  uint32_t tick = platform::TickCount();
  // The real name is passed so BuildContainer can detect a save under a new stem.
  std::unique_ptr<TFileDB> db = BuildContainer(FileName);
  // The complete container is written under the temporary name first, so a failure here leaves the
  // target untouched.
  db->SaveToFile(tmp);
  bool replaced = true;
  if (platform::SysRename(tmp.c_str(), replacement.TempPath().c_str()) != 0) {
    replaced = false;
  } else {
    try {
      replacement.Commit();
    } catch (const std::exception& e) {
      // The complete new file stays under the temporary name, as the message says.
      MsgOut(e.what());
      // Moves the file back from the replacement's temporary path, so the name in the message
      // below is where it really is.
      platform::SysRename(replacement.TempPath().c_str(), tmp.c_str());
      replaced = false;
    }
  }
  if (!replaced) MsgBox(kPMCannotReplace + tmp, "提示", MB_OK | MB_ICONINFORMATION);
  // Runs after every attempt, whether or not the file was replaced.
  DoFreeProjectDatasUnActive();
  MsgOut("PMPrj Save tick:" + std::to_string(platform::TickCount() - tick));
  return replaced;
}

// The lock on the file is released for the replacement and restored on both the normal and the
// exception path.
void TPMProject::Save(bool Flag) {
  MsgOut("enter TPMProject.Save");
  FSaveFlag = Flag;
  FSaveTables = ";;";
  bool locked = Locked();
  UnLockPrjFile();
  try {
    // Save needs a file name. Writing elsewhere goes through DoSaveToFile directly.
    if (FPrjFile.empty()) throw Exception("the construction project has no file yet");
    // Only an existing file is tested; a file not yet created passes. After the message, Abort
    // ends the save through the catch below.
    if (platform::GetPathKind(FPrjFile) != platform::PathKind::None && !CheckFileCanWrite(FPrjFile)) {
      MsgBox("文件 【" + FPrjFile + "】 \n\r只读或被占用，无法保存！", "提示", MB_OK | MB_ICONINFORMATION);
      Abort();
    }
    if (DoSaveToFile(FPrjFile)) {
      // Units never opened are copied from the open container the next time: the new file.
      LoadFromFileDB(new TFileDB_PM(FPrjFile));
      FModified = false;
    }
  } catch (...) {
    if (locked) LockPrjFile();
    throw;
  }
  if (locked) LockPrjFile();
  MsgOut("exit TPMProject.Save");
}

// ---------------------------------------------------------------------------------------------
// Export

void TPMProject::SaveToSQLite(const std::string& FileName, const std::vector<std::string>& TableNames) {
  // Opens the database file, then writes through the overload below.
  TASQLite3DB db;
  db.SetDatabase(FileName);
  db.Open();
  SaveToSQLite(db, TableNames);
}

// Opens a transaction only if none is running, and rolls back only its own. Each named table is
// emptied before its list is looked up, so a name with no list leaves an empty table.
void TPMProject::SaveToSQLite(TASQLite3DB& DB, const std::vector<std::string>& TableNames) {
  int convert = ConvertCustomDWSetting() ? 1 : 0;
  bool own = !DB.InTransaction();
  if (own) DB.StartTransaction();
  try {
    for (const std::string& name : TableNames) {
      std::string lower = LowerAscii(name);
      // A name containing "_pmsnd" in any case reads from the submitted project with those six
      // characters removed: "TPrjMng_PMSnd" reads "TPrjMng" there. Without a submitted project
      // that table is only emptied.
      size_t snd = lower.find("_pmsnd");
      TDekObjList* list = nullptr;
      if (snd != std::string::npos) {
        std::string base = name.substr(0, snd) + name.substr(snd + 6);
        list = FSndPrj ? FSndPrj->ListByTable(base) : nullptr;
      } else {
        list = ListByTable(name);
      }
      DB.ExecSQL("delete from [" + name + "]");
      if (!list) {
        MsgOut("找不到此列表:" + name);
        continue;
      }
      TASQLite3Table t(&DB);
      t.SetTableName(name);
      t.Open();
      for (TCustomObject* o : *list) static_cast<TBaseDek*>(o)->WriteToSQLite(t, convert);
    }
    if (own) DB.Commit();
  } catch (...) {
    if (own) DB.Rollback();
    throw;
  }
}

// ---------------------------------------------------------------------------------------------
// Audit stages

std::vector<std::string> TPMProject::MoveUnitsBeside(const std::string& NewFile) {
  // Gives each unit row a file in a folder named after NewFile's stem and points FPrjFile at
  // NewFile. Returns the absolute unit paths.
  fs::path target(NewFile);
  std::string stem = target.stem().string();
  platform::ForceDirectories((target.parent_path() / stem).string());
  std::vector<std::string> files, used;
  for (TCustomObject* o : *GetTPrjMngs()) {
    auto* m = As<TPM_TPrjMng>(o);
    if (!IsUnitWithData(*m)) continue;
    // Path separators and ':' become '_', and "." or ".." get a leading '_'. Names equal ignoring
    // ASCII case get "_Id": "Road" then "road" with Id 5 gives "Road" and "road_5".
    std::string name = m->PrjName.empty() ? "单位工程" + std::to_string(m->Id) : m->PrjName;
    for (char& c : name)
      if (c == '/' || c == '\\' || c == ':') c = '_';
    if (name == "." || name == "..") name = "_" + name;
    if (std::find(used.begin(), used.end(), LowerAscii(name)) != used.end()) name += "_" + std::to_string(m->Id);
    used.push_back(LowerAscii(name));
    TProjectData* prj = Get_ProjectData(m, true);
    // OutsideFile is stored relative with a backslash, while the project's own file name is
    // absolute. Marking it modified makes the next save write it there.
    m->OutsideFile = stem + "\\" + name + ".Zky4";
    std::string file = (target.parent_path() / stem / (name + ".Zky4")).string();
    prj->SetPrjFile(file);
    prj->SetModified(true);
    files.push_back(file);
  }
  FPrjFile = NewFile;
  FModified = true;
  return files;
}

// Does nothing if the project is already in audit mode. With Convert, each unit gets a default
// outside name if it has none and is converted in memory. Then sums are copied to the audit side,
// page fields are taken from the system template, out-file mode is set and the project is saved.
void TPMProject::SavesToAuditPMPrj(TPMProgress OnProgress, bool Convert) {
  if (GetIsAudit()) return;
  if (Convert) {
    std::vector<TPM_TPrjMng*> units;
    for (TCustomObject* o : *GetTPrjMngs())
      if (IsUnitWithData(*As<TPM_TPrjMng>(o))) units.push_back(As<TPM_TPrjMng>(o));
    fs::path folder = fs::path(FPrjFile).parent_path();
    for (size_t i = 0; i < units.size(); ++i) {
      TPM_TPrjMng* m = units[i];
      if (m->OutsideFile.empty()) m->OutsideFile = m->PrjName + ".Zky4";
      Get_ProjectData(m, true);
      std::unique_ptr<TProjectData> prj = m->TakePrjData();
      prj->SetPrjFile((folder / platform::NativePath(m->OutsideFile)).string());
      TProjectData::SaveAsAuditPrj(prj, false);
      prj->SetModified(true);
      m->SetPrjData(std::move(prj));
      // Percent of units done: with three units it reports 33, 66, 100.
      if (OnProgress) OnProgress(int32_t((i + 1) * 100 / units.size()), 0);
    }
  }
  CopySumsToSnd(true);
  std::string page = TOrvanFiles::SysDataPath(-1) + "page.Zkg2";
  if (platform::GetPathKind(page) == platform::PathKind::File) {
    TPMProject tmpl;
    tmpl.LoadFromKvnDB(page, false);
    TDekObjList* fields = GetTPageSetupFields();
    fields->Clear();
    // Clones are added because tmpl and its rows go away at the end of this block.
    for (TCustomObject* o : *tmpl.GetTPageSetupFields()) fields->Add(static_cast<TBaseDek*>(o)->Clone());
  }
  FillVersionInfo();
  FirstVersion(*GetTVERSIONs())->Outerfile = true;
  FModified = true;
  Save(false);
}

// Runs only in audit mode without a submitted project. The copy in snd is taken before any
// conversion, so it keeps the state before this call.
void TPMProject::SavesToFinalAuditPMPrj(TPMProgress OnProgress, bool Convert) {
  FConvertError.clear();
  if (!GetIsAudit() || FSndPrj) return;
  auto snd = std::make_unique<TPMProject>();
  snd->LoadFromMemory(DoSaveAsMemory());
  bool ok = true;
  if (Convert) {
    std::vector<TPM_TPrjMng*> units;
    for (TCustomObject* o : *GetTPrjMngs())
      if (IsUnitWithData(*As<TPM_TPrjMng>(o))) units.push_back(As<TPM_TPrjMng>(o));
    // Stops at the first unit that fails; its message is kept in FConvertError.
    for (size_t i = 0; i < units.size() && ok; ++i) {
      std::unique_ptr<TProjectData> prj;
      try {
        Get_ProjectData(units[i], true);
        prj = units[i]->TakePrjData();
        TProjectData::SaveAsAuditPrjFin(prj, std::string());
      } catch (const std::exception& e) {
        FConvertError = "单位工程 " + std::to_string(units[i]->Id) + " (" + units[i]->PrjName + "): " + e.what();
        MsgOut(FConvertError);
        ok = false;
      }
      // A taken project is put back even after a failed conversion. If opening it failed, the row
      // stays without data.
      if (prj) units[i]->SetPrjData(std::move(prj));
      if (OnProgress) OnProgress(int32_t((i + 1) * 100 / units.size()), 0);
    }
  }
  // On failure the snapshot is discarded and nothing is saved.
  if (!ok) {
    MsgBox(kPMFinalAuditFailed, "提示", MB_OK | MB_ICONINFORMATION);
    return;
  }
  CopySumsToSnd(true);
  // The copy takes its current values from its audit fields. Its rows lose their data flag, so it
  // holds only construction-project tables.
  snd->CopySumsToSnd(false);
  for (TCustomObject* o : *snd->GetTPrjMngs()) As<TPM_TPrjMng>(o)->HavePrjData = false;
  FSndPrj = std::move(snd);
  // GetIsAudit was true above, so the version row exists.
  FirstVersion(*GetTVERSIONs())->Outerfile = true;
  FModified = true;
  Save(false);
}

// FromFinal copies the submitted project. Otherwise this project is copied and the copy's current
// values are replaced from its audit fields. Any failure is logged and reported in a box, and null
// is returned.
std::unique_ptr<TPMProject> TPMProject::PreviewCopy(bool FromFinal) {
  try {
    auto copy = std::make_unique<TPMProject>();
    if (FromFinal) {
      if (!FSndPrj) throw Exception("没有送审建设项目");
      copy->LoadFromMemory(FSndPrj->DoSaveAsMemory());
    } else {
      copy->LoadFromMemory(DoSaveAsMemory());
      copy->CopySumsToSnd(false);
    }
    return copy;
  } catch (const std::exception& e) {
    MsgOut(e.what());
    MsgBox(FromFinal ? kPMPrmPreviewFailed : kPMSndPreviewFailed, "提示", MB_OK | MB_ICONINFORMATION);
    return nullptr;
  }
}

// Preview copy of the submitted project.
std::unique_ptr<TPMProject> TPMProject::SaveFnlyToPrm() { return PreviewCopy(true); }

// Preview copy of this project with its audit values as current values.
std::unique_ptr<TPMProject> TPMProject::SavePrmToOrg() { return PreviewCopy(false); }

}  // namespace sharert
