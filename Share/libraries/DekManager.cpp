/*
 * Keeps the quota and bill library projects that are open, keyed by library id, and registers,
 * repoints and removes libraries in the registry TDekSetup. GetSysDek returns an open project from
 * FDeks after moving it to the front, or opens the registered file with OpenDekFile and inserts it
 * first, so FDeks runs from most to least recently used. Methods that read or change FDeks, other
 * than the destructor, lock the recursive FMutex; the private Find and Close expect it to be held
 * already. Dek_Mng builds one process-wide manager on first call, and TLibraryServices, installed
 * by udeksetup_unit::Init, answers unit projects' library requests through it until Fin deletes
 * it.
 */
#include "Share/libraries/DekManager.h"

#include <cstdio>
#include <filesystem>

#include "Share/core/uCommon.h"
#include "Share/core/uZELKConst.h"
#include "Share/files/uZELKFilePath.h"
#include "Share/libraries/DekProject.h"
#include "Share/libraries/QdkProject.h"
#include "Share/libraries/SysProject.h"
#include "Share/platform/Exception.h"
#include "Share/platform/Platform.h"
#include "Share/pricing/uXXJFiles.h"
#include "Share/project/uDBObjectsOther.h"
#include "Share/project/uProjectData.h"
#include "Share/project/uProjectUtils.h"
#include "Share/undo/RTTIManager.h"

namespace sharert {
namespace fs = std::filesystem;

namespace {

// Compares only the last extension, case-insensitively: "a.DEK" matches ".dek", while "a.dek.bak"
// and a name with no extension do not.
bool HasExtension(const std::string& FileName, std::string_view Ext) {
  return SameText(fs::path(FileName).extension().string(), Ext);
}

// Takes the two digits above the lowest two: DekId 12345678 gives 123456 % 100 = 56. A negative id
// gives -1, which IsQdk never treats as a bill library.
int32_t SpecialtyCode(int32_t DekId) { return DekId < 0 ? -1 : (DekId / 100) % 100; }

// The first row of the library's version table, or null.
TBaseDek* VersionRow(TBaseDekPrj& P) {
  // Null when the project has no "TVersion" table, and an empty table also yields null, so callers
  // need only one check.
  TDekObjList* v = P.ListByTable("TVersion");
  return v && v->Count() > 0 ? v->Items(0) : nullptr;
}

}  // namespace

// Formats with at least eight digits, zero-padded: 1234 becomes "00001234" and -5 becomes
// "-00000005"; 24 bytes hold any int32_t with its sign.
std::string DekIdText(int32_t DekId) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%.8d", DekId);
  return buf;
}

// Only the first mark is replaced, and "%s" is tried before "%.8d": for kDekExists with id 1234
// its "%.8d" becomes "00001234". A format with neither mark comes back unchanged.
std::string DekMessage(std::string_view Format, int32_t DekId) {
  std::string msg(Format);
  for (std::string_view mark : {"%s", "%.8d"})
    if (size_t at = msg.find(mark); at != std::string::npos) return msg.replace(at, mark.size(), DekIdText(DekId));
  return msg;
}

// The kind rests on the extension alone: any name that is not ".dek" in some case, including one
// with no extension, gets a TQdkProject.
std::unique_ptr<TBaseDekPrj> OpenDekFile(const std::string& FileName) {
  std::unique_ptr<TBaseDekPrj> p;
  if (HasExtension(FileName, ".dek"))
    p = std::make_unique<TDekProject>();
  else
    p = std::make_unique<TQdkProject>();
  // If LoadFromKvnDB throws, the project is destroyed with p and the exception reaches the caller;
  // on a normal return p is never null.
  p->LoadFromKvnDB(FileName);
  return p;
}

// Counts leading path elements shared by the absolute file path and the program folder. With
// program /opt/app, /opt/app/lib/x.dek shares 3 ("/", "opt", "app") and becomes "lib\x.dek";
// /opt/other/x.dek shares 2 and becomes "..\other\x.dek"; a path sharing at most one element is
// returned absolute.
std::string RelativeToProgram(const std::string& FileName) {
  fs::path file = fs::absolute(fs::path(FileName)).lexically_normal();
  fs::path program = fs::path(platform::ProgramFolder()).lexically_normal();
  // A file on no common folder with the program (only the root shared) keeps its full path,
  // as one on another drive did.
  auto f = file.begin(), p = program.begin();
  int32_t common = 0;
  for (; f != file.end() && p != program.end() && *f == *p; ++f, ++p) ++common;
  if (common <= 1) return file.string();
  std::string rel = file.lexically_relative(program).string();
  // Separators become backslashes only in the relative form; the absolute return above keeps the
  // platform's own separators.
  for (char& c : rel)
    if (c == '/') c = '\\';
  return rel;
}

// ---- TDekManager ----

TDekManager::TDekManager(TDekSetup& Setup) : FSetup(Setup) {}

// Clearing FDeks between the two messages destroys every open project inside the logged span,
// instead of later during member destruction.
TDekManager::~TDekManager() {
  MsgOut("TDekManager.Destroy...");
  FDeks.clear();
  MsgOut("TDekManager.Destroy...end");
}

int32_t TDekManager::OpenCount() const {
  std::lock_guard<std::recursive_mutex> g(FMutex);
  return int32_t(FDeks.size());
}

// An index outside 0..OpenCount()-1 gives null. The pointer stays owned by FDeks and is valid only
// until that project is closed or removed.
TBaseDekPrj* TDekManager::Open(int32_t Index) const {
  std::lock_guard<std::recursive_mutex> g(FMutex);
  return Index >= 0 && size_t(Index) < FDeks.size() ? FDeks[size_t(Index)].get() : nullptr;
}

// Caller must hold FMutex. Linear search by ProjectID; the first match wins.
TBaseDekPrj* TDekManager::Find(int32_t DekId, bool MoveToFront) {
  for (size_t i = 0; i < FDeks.size(); ++i)
    if (FDeks[i]->ProjectID() == DekId) {
      // Rotating [A, B, C] with i = 2 gives [C, A, B]: the found project moves to the front and
      // the others keep their order, which keeps FDeks in most-recently-used order.
      if (MoveToFront && i > 0) std::rotate(FDeks.begin(), FDeks.begin() + ptrdiff_t(i), FDeks.begin() + ptrdiff_t(i) + 1);
      return MoveToFront ? FDeks.front().get() : FDeks[i].get();
    }
  return nullptr;
}

// Caller must hold FMutex. Erasing destroys the project, so pointers handed out for it dangle
// afterwards; an id that is not open is ignored.
void TDekManager::Close(int32_t DekId) {
  for (auto it = FDeks.begin(); it != FDeks.end(); ++it)
    if ((*it)->ProjectID() == DekId) {
      FDeks.erase(it);
      return;
    }
}

// A hit on an open project returns it after moving it first; otherwise the registry decides, and
// an unregistered id yields null without touching FDeks.
TBaseDekPrj* TDekManager::GetSysDek(int32_t DekId) {
  std::lock_guard<std::recursive_mutex> g(FMutex);
  if (TBaseDekPrj* p = Find(DekId, true)) return p;
  TDek* dek = FSetup.GetDek(DekId);
  if (!dek) return nullptr;
  // If opening throws, nothing is added to FDeks and the exception reaches the caller.
  std::unique_ptr<TBaseDekPrj> p = OpenDekFile(dek->AbsoluteSource());
  // The project is keyed by the registry's id, not by anything read from the file, so Find later
  // matches it by this DekId.
  p->SetProjectID(DekId);
  FDeks.insert(FDeks.begin(), std::move(p));
  return FDeks.front().get();
}

// Id 0 returns null before the bill-library test, since SpecialtyCode(0) is 0 and would otherwise
// count as a bill library and throw.
TBaseDekPrj* TDekManager::GetSysDekEx(int32_t DekId) {
  if (DekId == 0) return nullptr;
  if (IsQdk(DekId)) throw Exception(kDekIsBillLibrary);
  return GetSysDek(DekId);
}

// Examples: 12341000 gives code 10 and 12340000 gives code 0, both bill libraries; 12345678 gives
// 56, a quota library.
bool TDekManager::IsQdk(int32_t DekId) {
  int32_t code = SpecialtyCode(DekId);
  return code == 0 || code == 10;
}

// An unregistered id falls back to its eight-digit text, so some name is always returned.
std::string TDekManager::GetDekName(int32_t DekId) const {
  TDek* d = FSetup.GetDek(DekId);
  return d ? d->DekName : DekIdText(DekId);
}

// Three cases fall back to the id's specialty code: an unregistered library (GetSysDek null), a
// project without a version row, and any std::exception while opening. Opening goes through
// GetSysDek, not GetSysDekEx, so bill-library ids are opened too.
std::string TDekManager::GetDekSpecialtyFlag(int32_t DekId) {
  try {
    if (TBaseDekPrj* p = GetSysDek(DekId))
      if (TBaseDek* v = VersionRow(*p)) return v->GetPropValue("SpecialtyFlag").AsString();
  } catch (const std::exception&) {
    // a library that cannot be opened answers from its id
  }
  return GetSpecCodeAsString(SpecialtyCode(DekId));
}

std::string TDekManager::GetTemplateFileName(int32_t DekId) const {
  TDek* d = FSetup.GetDek(DekId);
  if (!d) return {};
  fs::path file(d->AbsoluteSource());
  // First choice is the library file with ".spt" in place of its extension, used only when it
  // exists as a regular file: /libs/a.dek gives /libs/a.spt.
  fs::path spt = fs::path(file).replace_extension(".spt");
  if (platform::GetPathKind(spt.string()) == platform::PathKind::File) return spt.string();
  // The region name comes from the registry file: it names a file in the library's folder,
  // never a path elsewhere.
  std::string region = FSetup.DQMC(d->DQID);
  // Separators in the region name become underscores, so "a/b" yields "a_b.spt" in the library's
  // folder. This second path is returned without checking that it exists.
  for (char& c : region)
    if (c == '/' || c == '\\') c = '_';
  return (file.parent_path() / (region + ".spt")).string();
}

// Exceptions from opening the file propagate. Dek is assigned only on success; on false it is left
// as it was.
bool TDekManager::GetDekFileInfo(const std::string& FileName, std::unique_ptr<TDek>& Dek) const {
  std::unique_ptr<TBaseDekPrj> p = OpenDekFile(FileName);
  TBaseDek* v = VersionRow(*p);
  if (!v) return false;
  auto d = std::make_unique<TDek>();
  d->DekId = v->GetPropValue("DekID").AsInteger();
  if (d->DekId <= 0) return false;  // no library id: not a quota or bill library
  d->DekName = v->GetPropValue("DEKMC").AsString();
  d->GroupName = v->GetPropValue("GroupName").AsString();
  d->VersionNumber = v->GetPropValue("VersionNumber").AsInteger();
  d->Source = RelativeToProgram(FileName);
  // The region id is the id's digits above the lowest four: 12345678 / 10000 = 1234, the same
  // division TLibraryServices uses for region prices.
  d->DQID = d->DekId / 10000;
  Dek = std::move(d);
  return true;
}

// Dek is set to null first so every early return leaves it null. A missing or non-library file
// shows a message and returns -1; an exception while reading the file, a duplicate id or a refused
// registration raises instead.
int32_t TDekManager::AddDek(const std::string& FileName, TDek*& Dek) {
  Dek = nullptr;
  if (platform::GetPathKind(FileName) != platform::PathKind::File) {
    ShowMessage(kDekFileMissing);
    return -1;
  }
  std::unique_ptr<TDek> d;
  if (!GetDekFileInfo(FileName, d)) {
    ShowMessage(kDekNotLibraryFile);
    return -1;
  }
  // The lock is taken only after the file is read, so the slow open runs unlocked, while the
  // duplicate check and the add happen under one lock.
  std::lock_guard<std::recursive_mutex> g(FMutex);
  if (FSetup.GetDek(d->DekId)) throw Exception(DekMessage(kDekExists, d->DekId));
  // The id is saved before d is moved into the registry, since d is empty afterwards.
  const int32_t id = d->DekId;
  if (!FSetup.AddDek(std::move(d))) throw Exception(DekMessage(kDekRegisterFailed, id));
  Dek = FSetup.GetDek(id);
  return 0;
}

// Checks in order: the same file as registered (absolute, normalised paths compared
// case-insensitively), a missing file, a file that is not a library or cannot be read, a library
// with another id. Only when all pass is Source replaced and the open project closed, so the next
// GetSysDek opens the new file.
int32_t TDekManager::ChangeDek(int32_t DekId, const std::string& FileName, TDek& Dek) {
  const std::string full = fs::absolute(fs::path(FileName)).lexically_normal().string();
  if (SameText(full, Dek.AbsoluteSource())) return cdSameFile;
  if (platform::GetPathKind(FileName) != platform::PathKind::File) return cdMissingFile;
  std::unique_ptr<TDek> info;
  try {
    if (!GetDekFileInfo(FileName, info)) return cdNotLibrary;
  } catch (const std::exception&) {
    return cdNotLibrary;
  }
  if (info->DekId != Dek.DekId) return cdOtherLibrary;
  std::lock_guard<std::recursive_mutex> g(FMutex);
  Dek.Source = info->Source;
  // The open project is destroyed here; pointers obtained earlier for it dangle.
  Close(DekId);
  return cdOk;
}

// The open project is closed before the registry entry goes, both under one lock, so no GetSysDek
// can reopen it in between.
void TDekManager::DelDek(int32_t DekId) {
  std::lock_guard<std::recursive_mutex> g(FMutex);
  Close(DekId);
  FSetup.RemoveDek(DekId);
}

// Matches by pointer, not by id; a pointer not in FDeks is ignored. The project is destroyed, so
// Prj must not be used afterwards.
void TDekManager::RemoveDek(TBaseDekPrj* Prj) {
  std::lock_guard<std::recursive_mutex> g(FMutex);
  for (auto it = FDeks.begin(); it != FDeks.end(); ++it)
    if (it->get() == Prj) {
      FDeks.erase(it);
      return;
    }
}

void TDekManager::FreeInvalidSysDek() {
  std::lock_guard<std::recursive_mutex> g(FMutex);
  // Walks backwards so erasing index i does not shift elements still to be visited; every project
  // whose id is no longer registered is closed.
  for (size_t i = FDeks.size(); i-- > 0;)
    if (!FSetup.GetDek(FDeks[i]->ProjectID())) FDeks.erase(FDeks.begin() + ptrdiff_t(i));
}

void TDekManager::RefreshDekMng() {
  std::lock_guard<std::recursive_mutex> g(FMutex);
  // A registry never loaded from a file is read from TOrvanFiles::DekSetupXml(); otherwise its own
  // file is reread. Open projects are then checked against the new contents.
  FSetup.LoadFromFile(FSetup.FileName().empty() ? TOrvanFiles::DekSetupXml() : FSetup.FileName());
  FreeInvalidSysDek();
}

// ---- the manager of the process and the project services ----

namespace {

// Guards only the creation and deletion of g_mng; calls on the manager itself rely on its own
// FMutex.
std::mutex g_mngMutex;
// Created by Dek_Mng and deleted by udeksetup_unit::Fin.
TDekManager* g_mng = nullptr;

// The answers of the registered libraries to a unit project's library requests.
class TLibraryServices : public TProjectServices {
public:
  // Each request goes through Dek_Mng(), so the first library request creates the manager if it
  // does not exist yet.
  TBaseDekPrj* GetSysDek(int32_t DekId) override { return Dek_Mng().GetSysDek(DekId); }
  TBaseDekPrj* GetSysDekEx(int32_t DekId) override { return Dek_Mng().GetSysDekEx(DekId); }
  TSysProject* GetSysProject() override { return GetGlobalSysProject(); }
  std::string GetTemplateFileName(int32_t DekId) override { return Dek_Mng().GetTemplateFileName(DekId); }
  std::unique_ptr<IXXJFileSet> NewXXJFileSet() override { return ::sharert::NewXXJFileSet(); }

  // Asked for while a project loads: a registered library that cannot be read leaves the
  // project's own rules in place (logged) instead of failing the project's load.
  bool GetBgtRuleRows(int32_t DekId, int32_t RuleKey, std::vector<TBgtRuleRow>& Rows) override {
    try {
      // The cast gives null for a bill library project, and GetSysDek gives null for an
      // unregistered id; both return false with Rows untouched.
      auto* dek = dynamic_cast<TDekProject*>(Dek_Mng().GetSysDek(DekId));
      if (!dek) return false;
      // Rows are collected locally and moved into Rows only after the whole list is read, so an
      // exception part way leaves the caller's Rows as they were.
      std::vector<TBgtRuleRow> rows;
      for (TCustomObject* o : *dek->GetTBudgetRuleDetails()) {
        // The list from GetTBudgetRuleDetails is taken to hold only TDek_TBudgetRuleDetail
        // records.
        auto* r = static_cast<TDek_TBudgetRuleDetail*>(o);
        // Only rows of the requested rule are kept, in list order; Sequence and Comment are not
        // copied.
        if (r->BudgetRule == RuleKey) rows.push_back({r->VarCode, r->CalExpr, r->CalOrder, r->CalType});
      }
      Rows = std::move(rows);
      return true;
    } catch (const std::exception& e) {
      MsgOut("budget rules of library " + DekIdText(DekId) + " not read: " + e.what());
      return false;
    }
  }

  // The quota items of the template tree take their library prices for the library's region
  // (the region-1 prices when the region has none).
  void InitParamXMJJPriceInfo(TParamXMJJ& Item, int32_t DekId) override {
    // A bill-library id makes GetSysDekEx throw, and nothing here catches it; id 0 or an
    // unregistered id gives null and leaves Item unchanged.
    auto* dek = dynamic_cast<TDekProject*>(Dek_Mng().GetSysDekEx(DekId));
    // The region is DekId / 10000: 12345678 gives 1234.
    if (dek) InitPrices(*dek, Item, DekId / 10000);
  }

private:
  // Only items of kind ZMLX_DE with a non-empty ZMBH are priced; one whose ZMBH is not found or
  // has no price row keeps its values.
  static void InitPrices(TDekProject& Dek, TParamXMJJ& Item, int32_t DQID) {
    if (Item.ZMLX == ZMLX_DE && !Item.ZMBH.empty())
      if (TDek_TDEZM* z = Dek.Get_DEZM(Item.ZMBH)) {
        // The price row from Get_DEZM_DJ is owned here and destroyed at the end of the block.
        std::unique_ptr<TDek_TDEZM_DJ> price(Dek.Get_DEZM_DJ(z, DQID));
        if (price) {
          Item.JJ = price->DJ;
          Item.DERGF = price->Rgf;
          Item.DECLF = price->Clf;
          Item.DEJXF = price->Jxf;
        }
      }
    // Recurses into every sub-item whether or not this item was priced, so the whole tree below
    // Item is visited.
    for (TCustomObject* o : *Item.SubXMJJ()) InitPrices(Dek, *static_cast<TParamXMJJ*>(o), DQID);
  }
};

// One instance with static lifetime; Init installs its address and Fin compares against it.
TLibraryServices g_services;

}  // namespace

// The first call creates the manager over DekSetup() and, when the registry has no file name yet,
// loads it with RefreshDekMng. Later calls return the same object; after Fin the next call makes a
// new one.
TDekManager& Dek_Mng() {
  std::lock_guard<std::mutex> g(g_mngMutex);
  if (!g_mng) {
    g_mng = new TDekManager();
    // Runs while g_mngMutex is held; RefreshDekMng takes only the manager's own lock.
    if (DekSetup().FileName().empty()) g_mng->RefreshDekMng();
  }
  return *g_mng;
}

namespace udeksetup_unit {

// The registry answers the path rules and the project's library requests.
void Init() {
  // Services already set by the host stay in place; g_services is installed only when none are.
  if (!ProjectServices()) SetProjectServices(&g_services);
  TFilePathResolver r;
  // Each resolver calls DekSetup() when asked, so it answers from the registry as last loaded.
  r.DQPath = [](int DQID) { return DekSetup().DQPath(DQID); };
  r.DQDirName = [](int DQID) { return DekSetup().DQDirName(DQID); };
  // 0 when no region is registered, else the first region's DQID.
  r.FirstDQId = [] { return DekSetup().DQs.empty() ? 0 : DekSetup().DQs.front()->DQID; };
  r.DekFile = [](int DekId) {
    TDek* d = DekSetup().GetDek(DekId);
    // An unregistered id gives an empty path.
    return d ? d->AbsoluteSource() : std::string();
  };
  r.IsOEMEdition = [] { return IsPlumoOEM() || IsTessaOEM() || IsMirandelOEM(); };
  SetFilePathResolver(std::move(r));
}

void Fin() {
  {
    // Deleting the manager under g_mngMutex closes every open project; resetting g_mng lets a
    // later Dek_Mng create a fresh one.
    std::lock_guard<std::mutex> g(g_mngMutex);
    delete g_mng;
    g_mng = nullptr;
  }
  // Services are cleared only while they are still this file's instance, so a host's own services
  // are left alone.
  if (ProjectServices() == &g_services) SetProjectServices(nullptr);
  SetFilePathResolver({});
  MsgOut("uDekSetup finalization" + ModuleHandleText());
  // The region list is cleared after the manager and the resolver are gone, since both read the
  // registry.
  DekSetup().DQs.clear();
  MsgOut("uDekSetup finalization...end");
}

}  // namespace udeksetup_unit

}  // namespace sharert
