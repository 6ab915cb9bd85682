/*
 * Builds the full native paths of the folders and files that live outside a project, all placed
 * under the program folder. Fixed folders are the program folder joined with a stored
 * backslash-style relative text, then normalised and created on every call. Region-dependent
 * folders are answered by a process-wide resolver that a registry may install; any member left
 * empty falls back to the built-in region table. Project-specific folders hang below the quota
 * library's folder, the library name and the budget method. The default region is read from
 * Operator.ini, and the resolver's first region is used when none is set.
 */
#include "Share/files/uZELKFilePath.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "Share/core/uKvnConst.h"
#include "Share/platform/Exception.h"
#include "Share/platform/IniFile.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/platform/TextCodec.h"

namespace sharert {
namespace fs = std::filesystem;

namespace {

// Guards g_resolver; readers copy it under the lock, so a concurrent SetFilePathResolver cannot
// swap out the functions while one of them runs.
std::mutex g_resolverMutex;
TFilePathResolver g_resolver;

// The copy is returned so that the callbacks run outside the lock; a callback that itself calls
// SetFilePathResolver therefore cannot deadlock.
TFilePathResolver Resolver() {
  std::lock_guard<std::mutex> g(g_resolverMutex);
  return g_resolver;
}

// Every folder this file returns ends in '/', so callers can append a name directly; an empty text
// becomes "/".
std::string WithSlash(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

// A full, lexically normalised path; ".." steps are taken textually, as the stored
// relative texts mean them, without following links.
std::string Expand(const std::string& path) {
  // A relative path is made absolute against the current folder. If that fails, the path stays
  // relative and is only normalised, e.g. "a/b/../c" becomes "a/c".
  fs::path p(path);
  std::error_code ec;
  if (p.is_relative()) {
    fs::path abs = fs::absolute(p, ec);
    if (!ec) p = abs;
  }
  std::string s = p.lexically_normal().string();
  return s;
}

std::string ExpandDir(const std::string& path) { return WithSlash(Expand(path)); }

std::string AppPath() { return platform::ProgramFolder(); }

// Application folder + a stored relative text ("..\SysData\"), expanded and created.
std::string Relative(std::string_view stored) {
  // Because the folder is forced into existence on each call, callers can write into the result at
  // once.
  std::string dir = ExpandDir(AppPath() + platform::NativePath(stored));
  platform::ForceDirectories(dir);
  return dir;
}

std::string Created(std::string dir) {
  platform::ForceDirectories(dir);
  return dir;
}

// The stored relative folder of a region in the built-in table ("..\广东\"); "" when the
// table has no such region.
std::string BuiltInRegionFolder(int dqId) {
  // A region missing from the table yields "", so BuiltInDQPath then falls back to the program
  // folder itself.
  const TDQInfo* info = FindDQInfo(dqId);
  return info ? std::string(info->Path) : std::string();
}

std::string BuiltInDQPath(int dqId) {
  return ExpandDir(AppPath() + platform::NativePath(BuiltInRegionFolder(dqId)));
}

// Example: "..\广东\" becomes "../广东/", loses its trailing slash to give "../广东", and the part after
// the last '/' is "广东". A stored "..\" leaves "..", which is returned as "".
std::string BuiltInDQDirName(int dqId) {
  std::string folder = platform::NativePath(BuiltInRegionFolder(dqId));
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  size_t slash = folder.rfind('/');
  std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
  return name == ".." || name == "." ? std::string() : name;
}

// WithSlash is also applied to a resolver answer, so the trailing '/' holds whichever source
// answers.
std::string RegionFolder(int dqId) {
  auto r = Resolver();
  return WithSlash(r.DQPath ? r.DQPath(dqId) : BuiltInDQPath(dqId));
}

std::string RegionDirName(int dqId) {
  auto r = Resolver();
  return r.DQDirName ? r.DQDirName(dqId) : BuiltInDQDirName(dqId);
}

// 0 when no resolver answers. GetDefaultDQId turns to this only when Operator.ini gives no usable
// DQId.
int FirstRegion() {
  auto r = Resolver();
  return r.FirstDQId ? r.FirstDQId() : 0;
}

bool IsOEM() {
  auto r = Resolver();
  return r.IsOEMEdition ? r.IsOEMEdition() : false;
}

// Returns 0 for a missing, empty, malformed or out-of-range value, so a stored 0 cannot be told
// apart from a missing key. For example, "$1F" reads as 31 and "12x" reads as 0.
int ReadIniInt(const std::string& file, std::string_view section, std::string_view key) {
  std::string v = ReadIniValue(file, section, key);
  if (v.empty()) return 0;
  // Decimal, or "$" + hex as the platform's integer parse takes it.
  bool hex = v[0] == '$';
  const char* start = v.c_str() + (hex ? 1 : 0);
  // errno is cleared first so that only an ERANGE raised by this strtoll call is seen.
  errno = 0;
  char* end = nullptr;
  long long n = std::strtoll(start, &end, hex ? 16 : 10);
  if (errno != 0 || end == start || *end != '\0' || n < INT32_MIN || n > INT32_MAX) return 0;
  return int(n);
}

// A file or folder name part taken from a caller: no separators, so it cannot leave its folder.
std::string SafeNamePart(std::string s) {
  for (auto& c : s)
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  if (s == "." || s == "..") s = "_";
  return s;
}

// The first plain file with the extension (case-blind) in a folder, by name order.
std::string FirstFileWithExt(const std::string& dir, std::string_view ext) {
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code tec;
    if (!it->is_regular_file(tec)) continue;
    std::string name = it->path().filename().string();
    if (name.size() > ext.size() && SameText(std::string_view(name).substr(name.size() - ext.size()), ext))
      names.push_back(name);
  }
  if (names.empty()) return {};
  std::sort(names.begin(), names.end());
  return WithSlash(dir) + names.front();
}

}  // namespace

// Swaps under the lock and hands back the old resolver, so passing that value back later restores
// the earlier answers.
TFilePathResolver SetFilePathResolver(TFilePathResolver resolver) {
  std::lock_guard<std::mutex> g(g_resolverMutex);
  std::swap(g_resolver, resolver);
  return resolver;
}

std::string TOrvanFiles::AutoBakPath() { return Relative("..\\AutoBak\\"); }
std::string TOrvanFiles::UserBakPath() { return Relative("..\\UserBak\\"); }
std::string TOrvanFiles::UserStylePath() { return Relative("..\\UserBak\\"); }
std::string TOrvanFiles::CalPulginPath() { return Relative("CalPlugIns\\"); }
std::string TOrvanFiles::HelpFilePath() { return Relative("..\\Help\\"); }
std::string TOrvanFiles::SysFuncHelpFile() { return HelpFilePath() + "功能说明.hlp"; }
std::string TOrvanFiles::JJKFilePath() { return Relative("..\\基价库\\"); }
std::string TOrvanFiles::ReportDocPath() { return Relative("..\\SysData\\Document\\"); }
std::string TOrvanFiles::TempPath() { return Relative("$OrvanTmp$\\"); }

// The path is built without Relative so that the folder about to be removed is not created first.
void TOrvanFiles::ClearTempPath() {
  std::string dir = ExpandDir(AppPath() + "$OrvanTmp$/");
  if (platform::GetPathKind(dir) != platform::PathKind::Directory) return;
  // The folder may hold the current folder; step out of it first so that nothing later in
  // this process resolves relative names against a removed folder.
  std::error_code ec;
  // Both paths end in '/', so the prefix test does not match a sibling folder such as
  // "$OrvanTmp$x".
  std::string cwd = WithSlash(fs::current_path(ec).lexically_normal().string());
  if (!ec && cwd.compare(0, dir.size(), dir) == 0) fs::current_path(AppPath(), ec);
  // Errors are ignored: anything that cannot be removed simply stays.
  fs::remove_all(dir, ec);
}

// mkstemps replaces the six X with a unique part and creates the file exclusively; the suffix
// length keeps the extension in place. Example: prefix "rep" with an empty extension gives
// "<TempPath>repXXXXXX.tmp", with the X replaced.
std::string TOrvanFiles::GetTempFile(const std::string& prefix, const std::string& extension) {
  std::string dir = TempPath();
  std::string ext = "." + SafeNamePart(extension.empty() ? std::string("tmp") : extension);
  std::string pattern = dir + SafeNamePart(prefix) + "XXXXXX" + ext;
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  int fd = ::mkstemps(buf.data(), int(ext.size()));
  if (fd < 0) throw EStreamError("无法创建文件 " + pattern + "！" + std::strerror(errno));
  ::close(fd);
  return std::string(buf.data());
}

// Only -1 selects the common SysData folder; every other id, 0 included, is looked up as a region.
std::string TOrvanFiles::SysDataPath(int dqId) {
  if (dqId == -1) return Relative("..\\SysData\\");
  return RegionFolder(dqId) + "sysdata/";
}

// -1 selects the common library folder and 0 selects the default region's folder.
std::string TOrvanFiles::DekPath(int dqId) {
  if (dqId == -1) return Relative("..\\SysData\\") + "定额库/";
  if (dqId == 0) return RegionFolder(GetDefaultDQId()) + "定额库/";
  return RegionFolder(dqId) + "定额库/";
}

std::string TOrvanFiles::FunPluginPath(int dqId) {
  if (dqId == -1) return Relative("FunPlugins\\");
  if (dqId == 0) dqId = GetDefaultDQId();
  return RegionFolder(dqId) + "FunPlugins/";
}

std::string TOrvanFiles::BSCorpDLL() { return FunPluginPath(-1) + "PrjQYK.dll"; }

// Any negative id selects the common folder. Region folders are created on demand.
std::string TOrvanFiles::XXJFilePath(int dqId) {
  if (dqId < 0) return Relative("..\\信息价文件\\");
  return Created(RegionFolder(dqId) + "信息价文件/");
}

std::string TOrvanFiles::FBFYFilePath(int dqId) {
  if (dqId < 0) return Relative("..\\分部费用文件\\");
  return Created(RegionFolder(dqId) + "分部费用文件/");
}

// Only -1 selects the common template folder; any other id is passed to the region lookup.
std::string TOrvanFiles::TemplateFilePath(int dqId) {
  if (dqId == -1) return CommonDQPath() + "单位工程模板/";
  return RegionFolder(dqId) + "单位工程模板/";
}

std::string TOrvanFiles::JSXMTemplateFilePath(int dqId) {
  if (dqId < 0) return CommonDQPath() + "建设项目模板/";
  return RegionFolder(dqId) + "建设项目模板/";
}

// The default region's templates are searched first, then the common ones; the result is "" when
// neither folder holds a .Zkg2 file.
std::string TOrvanFiles::JSXMTemplateFileDefault() {
  std::string f = FirstFileWithExt(JSXMTemplateFilePath(GetDefaultDQId()), ".Zkg2");
  if (f.empty()) f = FirstFileWithExt(JSXMTemplateFilePath(-1), ".Zkg2");
  return f;
}

std::string TOrvanFiles::CommonDQPath() { return ExpandDir(AppPath() + "../通用模板/"); }

// The numbers match the BudgetMethod values of TPrjPathInfo.
std::string TOrvanFiles::BudgetMethodDir(int budgetMethod) {
  switch (budgetMethod) {
    case 0: return "定额计价";
    case 1: return "综合计价";
    case 2: return "地方清单计价";
    case 9: return "清单计价";
    default: return {};
  }
}

// Example: DEKID 440001 with no registry file gives DekPath(44) + name + "/" + method folder +
// "/", because DEKID / 10000 is the region id.
std::string TOrvanFiles::GetDir_ByDek(const TPrjPathInfo& prj) {
  auto r = Resolver();
  std::string file = r.DekFile ? r.DekFile(prj.DEKID) : std::string();
  std::string dir;
  if (file.empty()) {
    // No registry answer: the library sits in its region's library folder.
    dir = DekPath(prj.DEKID / 10000);
  } else {
    file = platform::NativePath(file);
    // A relative registry answer is resolved against the program folder, and the folder holding
    // the library file becomes the base.
    dir = WithSlash(fs::path(Expand(file.front() == '/' ? file : AppPath() + file)).parent_path().string());
  }
  // DEKName goes through SafeNamePart, so a name containing separators still makes exactly one
  // folder level.
  return dir + SafeNamePart(prj.DEKName) + "/" + BudgetMethodDir(prj.BudgetMethod) + "/";
}

std::string TOrvanFiles::FeeFilePath(const TPrjPathInfo& prj) { return Created(GetDir_ByDek(prj) + "取费文件/"); }
std::string TOrvanFiles::CSFYFilePath(const TPrjPathInfo& prj) { return Created(GetDir_ByDek(prj) + "措施费用/"); }
std::string TOrvanFiles::DJFXFilePath(const TPrjPathInfo& prj) { return Created(GetDir_ByDek(prj) + "单价分析/"); }
std::string TOrvanFiles::QFYFilePath(const TPrjPathInfo& prj) {
  // Depends only on the region's library folder, not on the library name or the budget method.
  return Created(DekPath(prj.DEKID / 10000) + "深圳全费用模板/");
}

// The OEM edition uses a fixed folder. Otherwise Operator.ini's UserDataPath is used when it names
// an existing directory, which is not created here; failing that, "..\UserData\" is used and
// created.
std::string TOrvanFiles::UserDataPath(int dqId) {
  std::string base;
  if (IsOEM()) {
    base = Relative("..\\我的工程\\");
  } else {
    std::string stored = ReadIniValue(OperatorConfigFile(), "Default", "UserDataPath");
    if (!stored.empty()) {
      stored = platform::NativePath(stored);
      stored = ExpandDir(stored.front() == '/' ? stored : AppPath() + stored);
    }
    base = !stored.empty() && platform::GetPathKind(stored) == platform::PathKind::Directory ? stored : Relative("..\\UserData\\");
  }
  // -1 returns the base folder without a region subfolder.
  if (dqId == -1) return base;
  if (dqId == 0) dqId = GetDefaultDQId();
  std::string name = RegionDirName(dqId);
  // A region without a folder name leaves the base folder unchanged.
  if (!name.empty()) base = Created(base + SafeNamePart(name) + "/");
  if (IsOEM()) {
    platform::ForceDirectories(base + "招标书/");
    platform::ForceDirectories(base + "投标书/");
  }
  return base;
}

// Tried in order: region .bck, region .tpl, common .bck, common .tpl. When none exists, the common
// .bck path is returned anyway.
std::string TOrvanFiles::GetBCKFile() {
  std::string region = SysDataPath(GetDefaultDQId());
  std::string common = SysDataPath(-1);
  for (const std::string& f : {region + "userdata.bck", region + "userdata.tpl", common + "userdata.bck",
                               common + "userdata.tpl"})
    if (platform::GetPathKind(f) == platform::PathKind::File) return f;
  return common + "userdata.bck";
}

std::string TOrvanFiles::CompactZkyTemplate() { return SysDataPath(-1) + "CompactDB.tpl"; }
std::string TOrvanFiles::PrcAnalTemplate() { return SysDataPath(-1) + "PrcAnalTemplate.mdb"; }
std::string TOrvanFiles::SysProjectFile() { return SysDataPath(-1) + "SysData.sdb"; }
std::string TOrvanFiles::DTCatalogFile() { return SysDataPath(-1) + "DTCatalogFile.tpl"; }
std::string TOrvanFiles::GljOnlineRecFile() { return SysDataPath(-1) + "OnlineRec.goq"; }
std::string TOrvanFiles::EmptyPrjFile2010() { return Relative("..\\SysData\\EmptyTemplate\\") + "Prj_2010.zky"; }
std::string TOrvanFiles::EmptyPrjSQLiteReport() {
  return Relative("..\\SysData\\EmptyTemplate\\") + "prj_report.db3";
}
std::string TOrvanFiles::SysConfigFile() { return AppPath() + "Korvane.ini"; }
std::string TOrvanFiles::OperatorConfigFile() { return AppPath() + "Operator.ini"; }
std::string TOrvanFiles::DekSetupXml() { return AppPath() + "DekSetup.xml"; }
std::string TOrvanFiles::SQLiteDLL() { return AppPath() + "sqlite3.dll"; }
std::string TOrvanFiles::GetUpdatecfgFile() { return AppPath() + "updatecfg.ini"; }
std::string TOrvanFiles::CloudLoginersFile() { return AppPath() + "loginers.xml"; }

// A 0 here may mean no setting or an unreadable value; both cases fall through to the first
// region.
int TOrvanFiles::GetDefaultDQId() {
  int id = ReadIniInt(OperatorConfigFile(), "Default", "DQId");
  if (id == 0) id = FirstRegion();
  return id;
}

}  // namespace sharert
