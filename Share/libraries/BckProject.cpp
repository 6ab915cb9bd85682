/*
 * Implements the supplementary library project. The constructor registers the record classes
 * before the table lists are set up, and the table definitions are generated from
 * SHARERT_BCK_TABLES. The typed lookups find rows by ID with QuickFind, by code through code-index
 * lists, or by scanning for two-column keys. Fin frees the process-wide instance.
 */
#include "Share/libraries/BckProject.h"

#include "Share/core/uCommon.h"
#include "Share/platform/Platform.h"

namespace sharert {

TBckProject* GlobalBckProject = nullptr;

namespace {
// This is an unchecked downcast; a null input yields null.
template <class T> T* As(TCustomObject* o) { return static_cast<T*>(o); }
}  // namespace

TBckProject::TBckProject() {
  // Registration runs before InitLists, so the classes named in TableDefs are already registered
  // when the lists are set up.
  RegisterBckObjects();
  InitLists();
}

TBckProject::~TBckProject() { FLoading = true; }

const std::vector<TDekTableDef>& TBckProject::TableDefs() const {
  // The list is built on the first call. Each entry pairs the stringized table name with the class
  // name, for example {"TReformInfo", "TBck_TSys_ReformInfo"}, in the same order as the enum
  // values.
  static const std::vector<TDekTableDef> defs = {
#define SHARERT_BCK_TABLE_DEF_(Name, Class) {#Name, #Class},
      SHARERT_BCK_TABLES(SHARERT_BCK_TABLE_DEF_)
#undef SHARERT_BCK_TABLE_DEF_
  };
  return defs;
}

void TBckProject::DefaultSort(TDekObjList& List, int32_t TableIndex) {
  if (TableIndex == btTDEZM || TableIndex == btTGLJZM || TableIndex == btTZJMC || TableIndex == btgb_TQDZM)
    List.SortByProp("ID", true);
}

bool TBckProject::DoSaveToFile(const std::string& FileName) {
  WriteTables(FileName, "Bck", false);
  return true;
}

TBck_TDEZM* TBckProject::Get_DEZM(int32_t ID) { return As<TBck_TDEZM>(GetTDEZMs()->QuickFind("ID", Variant(ID))); }
TBck_TDEZM* TBckProject::Get_DEZM(const std::string& ZMBH) {
  return As<TBck_TDEZM>(GetTDEZMs_BH()->QuickFind("ZMBH", Variant(ZMBH)));
}
TBck_TGLJZM* TBckProject::Get_GLJZM(int32_t ID) { return As<TBck_TGLJZM>(GetTGLJZMs()->QuickFind("ID", Variant(ID))); }
TBck_TGLJZM* TBckProject::Get_GLJZM(const std::string& ZMBH) {
  return As<TBck_TGLJZM>(GetTGLJZMs_BH()->QuickFind("ZMBH", Variant(ZMBH)));
}
TBck_gb_TQDZM* TBckProject::Get_QDZM(int32_t ID) { return As<TBck_gb_TQDZM>(Getgb_TQDZMs()->QuickFind("ID", Variant(ID))); }
TBck_gb_TQDZM* TBckProject::Get_QDZM(const std::string& ZMBH) {
  return As<TBck_gb_TQDZM>(Getgb_TQDZMs_BH()->QuickFind("ZMBH", Variant(ZMBH)));
}
TBck_TZJMC* TBckProject::Get_ZJMC(int32_t ID) { return As<TBck_TZJMC>(GetTZJMCs()->QuickFind("ID", Variant(ID))); }

// This scans the whole table in order. The first row whose GLJBH matches under SameText and whose
// GYF is equal is returned, or nullptr if no row matches.
TBck_TSys_GLJHZ* TBckProject::Get_GLJHZ(const std::string& GLJBH, int32_t GYF) {
  for (TCustomObject* o : *GetTSys_GLJHZs())
    if (SameText(As<TBck_TSys_GLJHZ>(o)->GLJBH, GLJBH) && As<TBck_TSys_GLJHZ>(o)->GYF == GYF) return As<TBck_TSys_GLJHZ>(o);
  return nullptr;
}

TBck_TXXJ* TBckProject::Get_XXJ(int32_t ID, int32_t Year) {
  for (TCustomObject* o : *GetTXXJs())
    if (As<TBck_TXXJ>(o)->ID == ID && As<TBck_TXXJ>(o)->YEAR == Year) return As<TBck_TXXJ>(o);
  return nullptr;
}

namespace bckproject_unit {
void Fin() {
  MsgOut("BckProject Free..." + ModuleHandleText());
  // Deleting a null pointer does nothing, so Fin also runs when the host never created the
  // project.
  delete GlobalBckProject;
  GlobalBckProject = nullptr;
  MsgOut("BckProject Free...end");
}
}  // namespace bckproject_unit

}  // namespace sharert
