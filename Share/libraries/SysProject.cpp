/*
 * Answers unit-conversion, pipe-diameter and user queries from the shared system library's tables,
 * and keeps one process-wide instance of that library. Unit texts are first normalised by
 * replacing the private unit characters. RuleFactor then tries a numeric multiplier on a common
 * base unit and, failing that, the TDWHS conversion rows. The three public factor methods differ
 * only in whether they normalise and in what they return when nothing applies. GetGlobalSysProject
 * creates and loads the instance under a mutex on first call, and sysproject_unit::Fin deletes it
 * under the same mutex.
 */
#include "Share/libraries/SysProject.h"

#include <cmath>
#include <mutex>

#include "Share/core/uCommon.h"
#include "Share/files/uZELKFilePath.h"
#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"

namespace sharert {

namespace {

// An unchecked downcast, correct only when the list being walked holds objects of class T.
template <class T> T* As(TCustomObject* o) { return static_cast<T*>(o); }

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  // Searching resumes after the inserted text, so a replacement that contains From is not replaced
  // again and the loop ends.
  for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
  return s;
}

// The unit's numeric multiplier (100 for "100m3", 1 when it has none) and its base unit.
int64_t SplitMultiplier(const std::string& DW, std::string& Base) {
  double v = GetNumberValueFromString(DW);
  // NaN, infinities and magnitudes beyond the int64 range fall back to 1, since converting them to
  // an integer is undefined; fractions are truncated toward zero.
  int64_t m = std::isfinite(v) && std::fabs(v) < 9e18 ? int64_t(v) : 1;
  Base = DW;
  // Only a multiplier of 2 or more is stripped. For "100m3", m is 100, the first "100" is erased
  // and Base becomes "m3". Below 2, the whole text stays as the base.
  if (m >= 2) {
    size_t p = Base.find(std::to_string(m));
    if (p != std::string::npos) Base.erase(p, std::to_string(m).size());
  } else {
    m = 1;
  }
  return m;
}

}  // namespace

std::string ConvertSpecialDWToStdDW(const std::string& DW) {
  // The private characters have no letters, so replacing them ignores case by itself.
  static const std::pair<unsigned, const char*> kChars[] = {
      {0xAAA1, "m2"}, {0xAADF, "m2"}, {0xAAA2, "m3"}, {0xAADE, "m3"}, {0xAAE0, "mm2"}, {0xAAE1, "cm2"}};
  std::string r = DW;
  // Each code is encoded with GbkUserCharToUtf8 and every occurrence is replaced in turn; two
  // codes map to each of m2 and m3, so either code compares equal after conversion.
  for (const auto& [code, text] : kChars) r = ReplaceAll(r, GbkUserCharToUtf8(code), text);
  return r;
}

bool EqualDW(const std::string& A, const std::string& B) {
  return EqualStr(ConvertSpecialDWToStdDW(A), ConvertSpecialDWToStdDW(B));
}

TSysProject::TSysProject() {
  RegisterSysObjects();
  InitLists();
}

TSysProject::~TSysProject() { FLoading = true; }

const std::vector<TDekTableDef>& TSysProject::TableDefs() const {
  // Built from the same SHARERT_SYS_TABLES list as the TTable enum, so entry stXxx pairs table Xxx
  // with class TSys_Xxx, and adding a table keeps both in step.
  static const std::vector<TDekTableDef> defs = {
#define SHARERT_SYS_TABLE_DEF_(Name) {#Name, "TSys_" #Name},
      SHARERT_SYS_TABLES(SHARERT_SYS_TABLE_DEF_)
#undef SHARERT_SYS_TABLE_DEF_
  };
  return defs;
}

void TSysProject::DefaultSort(TDekObjList& List, int32_t TableIndex) {
  // Only these two tables are sorted, by ID; the other tables keep their order.
  if (TableIndex == stTClDwConvert || TableIndex == stTDWHS) List.SortByProp("ID", true);
}

bool TSysProject::DoSaveToFile(const std::string& FileName) {
  WriteTables(FileName, "Sys", false);
  return true;
}

bool TSysProject::RuleFactor(const std::string& From, const std::string& To, double& Factor) {
  std::string baseFrom, baseTo;
  int64_t mFrom = SplitMultiplier(From, baseFrom), mTo = SplitMultiplier(To, baseTo);
  // With the same base unit, the factor is the ratio of the multipliers: "100m3" to "m3" gives 100
  // / 1 = 100, and "m3" to "100m3" gives 0.01.
  if (EqualStr(baseFrom, baseTo)) {
    Factor = double(mFrom) / double(mTo);
    return true;
  }
  TSys_TDWHS *a = nullptr, *b = nullptr;
  // Rows are matched on the full unit texts, multipliers included, and the first row for each text
  // wins.
  for (TCustomObject* o : *GetTDWHSs()) {
    auto* r = As<TSys_TDWHS>(o);
    if (!a && EqualStr(r->ZWMC, From)) a = r;
    if (!b && EqualStr(r->ZWMC, To)) b = r;
  }
  // A zero HSXS on the target row would divide by zero, so it counts as no rule.
  if (!a || !b || b->HSXS == 0) return false;
  // The two rows must be related: they share an XGBH, or either row's XGBH is the other's ID.
  if (a->XGBH != b->XGBH && a->XGBH != b->ID && b->XGBH != a->ID) return false;
  // For example, HSXS 1000 on From's row and 1 on To's row gives a factor of 1000.
  Factor = a->HSXS / b->HSXS;
  return true;
}

double TSysProject::Get_DwhsXS(const std::string& From, const std::string& To) {
  // Unlike Check_DwhsXS, this converts the private characters first; equal texts return before any
  // table lookup.
  std::string a = ConvertSpecialDWToStdDW(From), b = ConvertSpecialDWToStdDW(To);
  if (EqualStr(a, b)) return 1;
  double f;
  // With no rule the quantity is left unchanged, so 1 is returned; callers that must tell this
  // apart from a real factor of 1 use Check_DwhsXS or HaveDWHS.
  return RuleFactor(a, b, f) ? f : 1;
}

double TSysProject::Check_DwhsXS(const std::string& From, const std::string& To) {
  double f;
  return RuleFactor(From, To, f) ? f : -1;
}

bool TSysProject::HaveDWHS(const std::string& From, const std::string& To) {
  double f;
  return RuleFactor(ConvertSpecialDWToStdDW(From), ConvertSpecialDWToStdDW(To), f);
}

double TSysProject::GetTubeOutSideDiameter(double Nominal) {
  // Diameters are compared with a 0.0001 tolerance because stored floating values may not equal
  // the argument exactly; the first row within it wins.
  for (TCustomObject* o : *GetTDictTubeDiameters())
    if (std::fabs(As<TSys_TDictTubeDiameter>(o)->NoMinalDiameter - Nominal) < 0.0001)
      return As<TSys_TDictTubeDiameter>(o)->OutSideDiameter;
  // With no matching row, the nominal diameter is returned as the outside one.
  return Nominal;
}

TSys_TUser* TSysProject::Get_User(int32_t UserID) {
  for (TCustomObject* o : *GetTUsers())
    if (As<TSys_TUser>(o)->UserID == UserID) return As<TSys_TUser>(o);
  return nullptr;
}

TSys_TUser* TSysProject::Get_User(const std::string& UserName) {
  for (TCustomObject* o : *GetTUsers())
    if (EqualStr(As<TSys_TUser>(o)->UserName, UserName)) return As<TSys_TUser>(o);
  return nullptr;
}

namespace {
std::mutex g_sysMutex;
TSysProject* g_sys = nullptr;
}  // namespace

TSysProject* GetGlobalSysProject() {
  // The lock is held for the whole creation and load, so concurrent first callers wait and all see
  // a single instance.
  std::lock_guard<std::mutex> g(g_sysMutex);
  if (!g_sys) {
    auto p = std::make_unique<TSysProject>();
    // If loading throws, p frees the half-built project and g_sys stays null, so the next call
    // tries again.
    p->LoadFromKvnDB(TOrvanFiles::SysProjectFile());
    g_sys = p.release();
  }
  return g_sys;
}

namespace sysproject_unit {
void Fin() {
  std::lock_guard<std::mutex> g(g_sysMutex);
  MsgOut("SysProject Free..." + ModuleHandleText());
  // Runs under the creation mutex; a later GetGlobalSysProject call creates and loads a fresh
  // instance.
  delete g_sys;
  g_sys = nullptr;
  MsgOut("SysProject Free...end");
}
}  // namespace sysproject_unit

}  // namespace sharert
