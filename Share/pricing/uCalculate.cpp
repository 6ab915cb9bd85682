/*
 * Loads calculation plug-ins as shared libraries and keeps the process-wide list of them. Each
 * file's header is checked against this platform before dlopen, then four entry points are looked
 * up, the contract version is compared, and the plug-in's type and two C tables are obtained and
 * wrapped in IProjectCalculator and IDekCalculator. If any step fails, the library is closed and
 * the error surfaces as EInvalidCalculator. TCalculatorList scans a folder, loads each file, and
 * keeps a report per file. Lookup matches the library id first, then the region id. The list is
 * created lazily under a mutex, filled by Init and deleted by Fin.
 */
#include "Share/pricing/uCalculate.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "Share/core/uZELKError.h"
#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"
#include "Share/undo/RTTIManager.h"

namespace sharert {

namespace fs = std::filesystem;

namespace {
// dlerror() is called first to clear any earlier error. A missing symbol raises EInvalidCalculator
// naming the entry point, and the constructor's catch then closes the handle.
template <class T>
T Symbol(void* handle, const char* name, const std::string& fileName) {
  dlerror();
  void* p = ::dlsym(handle, name);
  if (!p) throw EInvalidCalculator(fileName, std::string("no entry point ") + name);
  return reinterpret_cast<T>(p);
}

// The loader reads only shared objects of this platform: anything else is refused before
// the system's loader sees it.
std::string ElfProblem(const std::string& fileName) {
  // The header is zero-filled and read whole, so a file shorter than one ELF header is refused
  // before any field is compared.
  ElfW(Ehdr) h{};
  std::ifstream in(fileName, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return "too short for a shared library";
  if (std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0) return "not a shared library";
#if __SIZEOF_POINTER__ == 8
  const unsigned char wantClass = ELFCLASS64;
#else
  const unsigned char wantClass = ELFCLASS32;
#endif
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const unsigned char wantData = ELFDATA2LSB;
#else
  const unsigned char wantData = ELFDATA2MSB;
#endif
#if defined(__x86_64__)
  const int wantMachine = EM_X86_64;
#elif defined(__aarch64__)
  const int wantMachine = EM_AARCH64;
#elif defined(__i386__)
  const int wantMachine = EM_386;
#else
  const int wantMachine = -1;
#endif
  // When wantMachine is -1 (an architecture not listed above), only the word size and byte order
  // are compared.
  if (h.e_ident[EI_CLASS] != wantClass || h.e_ident[EI_DATA] != wantData ||
      (wantMachine >= 0 && h.e_machine != wantMachine))
    return "a shared library of another platform";
  // Only ET_DYN passes, so an executable or a relocatable object of the right platform is still
  // refused.
  if (h.e_type != ET_DYN) return "not a shared library";
  return {};
}

// Takes the extension from the last dot of the file name only, dot included: "x.tar.so" gives
// ".so", and "a.b/c" or a name without a dot gives "".
std::string PathExt(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}
}  // namespace

TCalculator::TCalculator(const std::string& FileName) {
  // This check sits outside the try, so a missing file raises EZELKError and is not rewrapped as
  // EInvalidCalculator.
  if (platform::GetPathKind(FileName) != platform::PathKind::File)
    throw EZELKError::OfClass("TCalculator", "Create(const AFileName: string)", "计算插件文件不存在。");
  FFileName = FileName;
  try {
    if (std::string problem = ElfProblem(FileName); !problem.empty()) throw EInvalidCalculator(FileName, problem);
    // RTLD_NOW makes unresolved symbols fail here rather than at the first call, and RTLD_LOCAL
    // keeps one plug-in's symbols from resolving another's.
    FHandle = ::dlopen(FileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle) {
      const char* why = ::dlerror();
      throw EInvalidCalculator(FileName, why ? why : "cannot be loaded");
    }
    fs::path p(FileName);
    FShortName = p.filename().string();
    FFileExt = PathExt(FileName);
    FPlugInPath = p.parent_path().string() + "/";
    // Everything is looked up and the contract version checked before anything is called.
    auto* contract = Symbol<const uint32_t*>(FHandle, "SharertCalcContract", FileName);
    auto getType = Symbol<SrtGetCalculatorTypeFn>(FHandle, "GetCalculatorType", FileName);
    auto getPrj = Symbol<SrtGetIProjectCalculatorFn>(FHandle, "GetIProjectCalculator", FileName);
    auto getDek = Symbol<SrtGetIDekCalculatorFn>(FHandle, "GetIDekCalculator", FileName);
    // The contract value is read and compared before any plug-in function runs, so a mismatched
    // build never has code executed.
    FContract = *contract;
    if (FContract != SRT_CALC_CONTRACT_VERSION)
      throw EInvalidCalculator(FileName, "built for contract version " + std::to_string(FContract) + ", not " +
                                             std::to_string(SRT_CALC_CONTRACT_VERSION));
    // These entry points take no error record, so an empty one is passed and a failing status is
    // reported by its hex code.
    SrtError none{};
    CheckCalcStatus(getType(&FCalculatorType), none, "GetCalculatorType");
    const SrtProjectCalculator* prj = nullptr;
    CheckCalcStatus(getPrj(&prj), none, "GetIProjectCalculator");
    const SrtDekCalculator* dek = nullptr;
    CheckCalcStatus(getDek(&dek), none, "GetIDekCalculator");
    if (!prj || !dek) throw EInvalidCalculator(FileName, "an entry point gave no interface");
    FProjectCalculator = std::make_unique<IProjectCalculator>(prj);
    FDekCalculator = std::make_unique<IDekCalculator>(dek);
  } catch (const EInvalidCalculator&) {
    if (FHandle) ::dlclose(FHandle);
    FHandle = nullptr;
    throw;
  } catch (const std::exception& e) {
    if (FHandle) ::dlclose(FHandle);
    FHandle = nullptr;
    throw EInvalidCalculator(FileName, e.what());
  }
}

TCalculator::~TCalculator() {
  // The wrappers are released before dlclose because the tables they point at were handed out by
  // the library.
  FProjectCalculator.reset();
  FDekCalculator.reset();
  if (FHandle) ::dlclose(FHandle);
}

// An iteration error ends the scan quietly with what was found so far. Matches are sorted and then
// appended after any entries already in List, so plug-ins load in path order.
void TCalculatorList::SearchFileExt(const std::string& Folder, const std::string& Ext, std::vector<std::string>& List) {
  std::vector<std::string> found;
  std::error_code ec;
  for (fs::directory_iterator it(Folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code dec;
    if (it->is_directory(dec)) continue;
    if (SameText(PathExt(name), Ext)) found.push_back((fs::path(Folder) / name).string());
  }
  std::sort(found.begin(), found.end());
  List.insert(List.end(), found.begin(), found.end());
}

void TCalculatorList::LoadPlugIns(const std::string& Folder) {
  // This returns before clearing, so a missing folder leaves the previously loaded plug-ins and
  // reports in place.
  if (platform::GetPathKind(Folder) != platform::PathKind::Directory) return;
  ClearAndFreeItems();
  FReports.clear();
  std::vector<std::string> files;
  SearchFileExt(Folder, kCalcPlugInExt, files);
  // Every file found gets a report, whether it loaded or not. A failure is logged through MsgOut
  // and the file is skipped.
  for (const std::string& f : files) {
    TPlugInReport r;
    r.FileName = f;
    try {
      auto c = std::make_unique<TCalculator>(f);
      r.Loaded = true;
      r.ContractVersion = c->ContractVersion();
      r.CalculatorType = c->CalculatorType();
      Add(std::move(c));
    } catch (const EInvalidCalculator& e) {
      r.Error = std::string(e.what()) + " (" + e.Reason() + ")";
      MsgOut("TCalculatorList: " + r.Error);
    } catch (const std::exception& e) {
      r.Error = e.what();
      MsgOut("TCalculatorList: " + r.Error);
    }
    FReports.push_back(std::move(r));
  }
}

// Two passes: an exact match on any plug-in wins over a region match. For DekId 350101, a plug-in
// of type 350101 is chosen; without one, a plug-in of type 35 (350101 / 10000). Among equal types,
// the first in load order is returned.
TCalculator* TCalculatorList::FindCalculator(int32_t DekId) const {
  for (const auto& c : FItems)
    if (c->CalculatorType() == DekId) return c.get();
  for (const auto& c : FItems)
    if (c->CalculatorType() == DekId / 10000) return c.get();
  return nullptr;
}

// Unlike Get_PrjCalculator, a missing plug-in here just gives null and the user is not told.
IDekCalculator* TCalculatorList::Get_DekCalculator(int32_t DekId) const {
  TCalculator* c = FindCalculator(DekId);
  return c ? c->DekCalculator() : nullptr;
}

IProjectCalculator* TCalculatorList::Get_PrjCalculator(int32_t DekId) const {
  TCalculator* c = FindCalculator(DekId);
  if (!c) {
    ShowError("需要的计算插件不存在，请确认您使用的是否正确的应用程序！");
    return nullptr;
  }
  return c->ProjectCalculator();
}

namespace {
std::mutex g_calcMutex;
TCalculatorList* g_calculators = nullptr;
}  // namespace

// The mutex guards only the creation and deletion of the list; the returned reference is then used
// without it.
TCalculatorList& CalculatorMng() {
  std::lock_guard<std::mutex> g(g_calcMutex);
  if (!g_calculators) g_calculators = new TCalculatorList();
  return *g_calculators;
}

namespace ucalculate_unit {

// Called at library start; the folder is resolved relative to the program folder.
void Init() { CalculatorMng().LoadPlugIns(platform::ProgramFolder() + kCalcPlugInFolder); }

void Fin() {
  MsgOut("uCalculate finalization" + ModuleHandleText());
  {
    std::lock_guard<std::mutex> g(g_calcMutex);
    delete g_calculators;
    g_calculators = nullptr;
  }
  MsgOut("uCalculate finalization...end");
}

}  // namespace ucalculate_unit

}  // namespace sharert
