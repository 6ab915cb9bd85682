/*
 * Gives the information-price library its table layout and lookups. TableDefs pairs each table
 * with its record class in TTable order, and LoadList reads a table lazily using a class found by
 * name. The getters search the loaded lists, and the year tables are indexed by their offset from
 * xtTXXJ2001.
 */
#include "Share/libraries/XXJKProject.h"

#include "Share/core/uCommon.h"

namespace sharert {

namespace {
template <class T> T* As(TCustomObject* o) { return static_cast<T*>(o); }
}  // namespace

TXXJKProject::TXXJKProject() {
  RegisterXXJKObjects();
  InitLists();
}

// With FLoading set, LoadList returns without reading, so lists touched during teardown are not
// loaded.
TXXJKProject::~TXXJKProject() { FLoading = true; }

const std::vector<TDekTableDef>& TXXJKProject::TableDefs() const {
  // The order must match TTable: the year entries expand from the same SHARERT_XXJK_YEARS list as
  // the enum, between ZD_UseMethodDetail and ZD_MaxID.
  static const std::vector<TDekTableDef> defs = {
      {"TGLJZM", "TXXJK_TGLJZM"},
      {"TGLJFL", "TXXJK_TGLJFL"},
      {"TGLJZM_RelateZMBH", "TGLJZM_RelateZMBH"},
      {"TZD", "TXXJK_TZD"},
      {"TVersion", "TXXJK_TVersion"},
      {"ZD_UseMethod", "TZD_UseMethod"},
      {"ZD_UseMethodDetail", "TZD_UseMethodDetail"},
#define SHARERT_XXJK_YEAR_DEF_(Year) {"TXXJ" #Year, "TXXJK_TXXJ"},
      SHARERT_XXJK_YEARS(SHARERT_XXJK_YEAR_DEF_)
#undef SHARERT_XXJK_YEAR_DEF_
      {"ZD_MaxID", "TZD_MaxID"},
  };
  return defs;
}

void TXXJKProject::LoadList(const std::string& PropertyName, const std::string& ClassName) {
  int32_t i = IndexOfList(PropertyName);
  if (i < 0) throw Exception("未定义列表属性:" + PropertyName);
  // Nothing is read while loading is suppressed or once the list is already loaded, so repeated
  // calls are cheap.
  if (FLoading || LoadedList(i)) return;
  // For example, table TGLJZM with an empty ClassName looks up the class TXXJK_TGLJZM.
  std::string name = ClassName.empty() ? "TXXJK_" + std::string(TableDef(i).Table) : ClassName;
  TCustomObjectClass cls = FindClass(name);
  if (!cls) throw Exception("类未注册:" + name);
  LoadListAt(i, cls);
}

void TXXJKProject::DefaultSort(TDekObjList& List, int32_t TableIndex) {
  if (TableIndex == xtTZD || TableIndex == xtTGLJZM || TableIndex == xtTGLJFL) List.SortByProp("ID", true);
}

bool TXXJKProject::DoSaveToFile(const std::string& FileName) {
  WriteTables(FileName, "Dek", true);
  return true;
}

TXXJK_TGLJZM* TXXJKProject::Get_GLJZM(const std::string& ZMBH) {
  for (TCustomObject* o : *GetTGLJZMs())
    if (SameText(As<TXXJK_TGLJZM>(o)->ZMBH, ZMBH)) return As<TXXJK_TGLJZM>(o);
  return nullptr;
}
TXXJK_TGLJZM* TXXJKProject::Get_GLJZM(int32_t ID) { return As<TXXJK_TGLJZM>(GetTGLJZMs()->QuickFind("ID", Variant(ID))); }
TXXJK_TGLJFL* TXXJKProject::Get_GLJFL(int32_t Id) { return As<TXXJK_TGLJFL>(GetTGLJFLs()->QuickFind("ID", Variant(Id))); }

TXXJK_TZD* TXXJKProject::GetFirstDict(int32_t LX) {
  for (TCustomObject* o : *GetTZDs())
    if (As<TXXJK_TZD>(o)->LX == LX) return As<TXXJK_TZD>(o);
  return nullptr;
}

void TXXJKProject::GetDictList(std::vector<std::pair<std::string, int32_t>>& Items, int32_t LX) {
  Items.clear();
  TDekObjList* d = GetTZDs();
  // Sorts the shared dictionary list in place, so every later user sees this order.
  d->SortByProp({"lx", "Sequence", "DM"});
  for (TCustomObject* o : *d)
    if (As<TXXJK_TZD>(o)->LX == LX) Items.emplace_back(As<TXXJK_TZD>(o)->ZWMC, As<TXXJK_TZD>(o)->DM);
}

TDekObjList* TXXJKProject::GetXXJTable(int32_t Year) {
  if (Year < 2001 || Year > 2020) return nullptr;
  // Offset into the year block: 2005 gives xtTXXJ2001 + 4, which is xtTXXJ2005.
  return List(xtTXXJ2001 + (Year - 2001));
}

TXXJK_TXXJ* TXXJKProject::Get_XXJ(int32_t Year, int32_t ID, int32_t RegionId) {
  TDekObjList* l = GetXXJTable(Year);
  if (!l) return nullptr;
  // Rows sharing an ID are told apart by RegionId; the first row with the requested region wins.
  for (TCustomObject* o : *l->QuickFilter("ID", Variant(ID)))
    if (As<TXXJK_TXXJ>(o)->RegionId == RegionId) return As<TXXJK_TXXJ>(o);
  return nullptr;
}

}  // namespace sharert
