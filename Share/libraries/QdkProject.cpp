/*
 * Extends TBaseDekPrj for bill libraries: it names the tables, their record classes and sort keys,
 * supplies the built-in detail-table row, and adds look-ups across bill items, work items,
 * chapters and features. A work item's quota items are packed text in gb_TQDZMGC. Readers parse
 * that text either into the cached ZMGCList (LoadQDZMGC) or into a throwaway list per call.
 * Writers repack a whole list and drop the cache, so no reader keeps stale lines. The free
 * functions fill caller lists, either with new records the list owns or with project records it
 * only points at.
 */
#include "Share/libraries/QdkProject.h"

#include "Share/core/uCommon.h"
#include "Share/libraries/DekProject.h"

namespace sharert {

namespace {

// The packed quota-item column name. BuiltInTable reports it together with its layout, and every
// LoadDetail and PackDetail call below passes it.
const char* const kQDZMGC = "gb_TQDZMGC";
const char* const kQDZMGCColumns = "{ZMID||ZMBH||DEKID}";

// Unchecked downcast: the caller must know the list holds only T, since a record of another class
// would be read as the wrong type.
template <class T> T* As(TCustomObject* o) { return static_cast<T*>(o); }

}  // namespace

TQdkProject::TQdkProject() {
  // RegisterQdkObjects guards itself with a function-local static, so constructing several
  // projects registers the classes once.
  RegisterQdkObjects();
  InitLists();
}

TQdkProject::~TQdkProject() { FLoading = true; }

const std::vector<TDekTableDef>& TQdkProject::TableDefs() const {
  // Built once from SHARERT_QDK_TABLES, the same macro that builds the TTable enum, so entry qtX
  // is table X. For example, index qtgb_TQDZY holds {"gb_TQDZY", "TQdk_gb_TQDZY"}.
  static const std::vector<TDekTableDef> defs = {
#define SHARERT_QDK_TABLE_DEF_(Name) {#Name, "TQdk_" #Name},
      SHARERT_QDK_TABLES(SHARERT_QDK_TABLE_DEF_)
#undef SHARERT_QDK_TABLE_DEF_
  };
  return defs;
}

bool TQdkProject::BuiltInTable(int32_t Index, TDekObjList& List) {
  // Only the detail-table list gets a built-in row; every other index gets false.
  if (Index != qtTDetailTableInfo) return false;
  auto* r = new TQdk_TDetailTableInfo;
  r->TableName = kQDZMGC;
  r->Structon = kQDZMGCColumns;
  List.Add(r);
  return true;
}

std::string TQdkProject::DetailTableStructon(const std::string& TableName) {
  // Both names are trimmed and compared ignoring case. The first matching row wins, and names with
  // no row fall back to the base class.
  std::string name = Trim(TableName);
  for (TCustomObject* o : *GetTDetailTableInfos())
    if (SameText(Trim(As<TQdk_TDetailTableInfo>(o)->TableName), name)) return As<TQdk_TDetailTableInfo>(o)->Structon;
  return TBaseDekPrj::DetailTableStructon(TableName);
}

TCustomObjectClass TQdkProject::DetailClass(const std::string& ChildTable) {
  std::string name = "TQdk_" + Trim(ChildTable);
  TCustomObjectClass c = FindClass(name);
  // An unregistered child table raises an error rather than returning a null class; the Exception
  // message names the class searched for.
  if (!c) throw Exception("类未注册:" + name);
  return c;
}

void TQdkProject::DefaultSort(TDekObjList& List, int32_t TableIndex) {
  const char* key = nullptr;
  // Tables with no case here get no sort: gb_TQDZJ and the option, detail-table, page-setup and
  // version tables. gb_TZJMC and gb_XMTZ share the ID key.
  switch (TableIndex) {
    case qtgb_TZJMC: case qtgb_XMTZ: key = "ID"; break;
    case qtgb_TQDZM: key = "XSSX"; break;
    case qtgb_dict_TZMS: key = "dict_TZMS_ID"; break;
    case qtgb_dict_XMTZ: key = "dict_XMTZ_ID"; break;
    case qtgb_TQDZY: key = "ZYID"; break;
    default: return;
  }
  List.SortByProp(key, true);
}

bool TQdkProject::DoSaveToFile(const std::string& FileName) {
  // The result is true whatever WriteTables does.
  WriteTables(FileName, "Qdk", false);
  return true;
}

// ---- look-ups ----

TQdk_gb_TQDZM* TQdkProject::Get_QDZM(int32_t ID) { return As<TQdk_gb_TQDZM>(Getgb_TQDZMs()->QuickFind("ID", Variant(ID))); }
TQdk_gb_TQDZM* TQdkProject::Get_QDZM(const std::string& ZMBH) {
  // Codes are searched in the separate index from Getgb_TQDZMs_BH, not in the main bill-item list.
  return As<TQdk_gb_TQDZM>(Getgb_TQDZMs_BH()->QuickFind("ZMBH", Variant(ZMBH)));
}
TQdk_gb_TQDZY* TQdkProject::Get_QDZY(int32_t ZYID) {
  return As<TQdk_gb_TQDZY>(Getgb_TQDZYs()->QuickFind("ZYID", Variant(ZYID)));
}

TQdk_gb_TQDZJ* TQdkProject::Get_QDZJ(int32_t ZMID, int32_t ZJID) {
  // A linear scan; returns the first row matching both ids, or null.
  for (TCustomObject* o : *Getgb_TQDZJs())
    if (As<TQdk_gb_TQDZJ>(o)->ZMID == ZMID && As<TQdk_gb_TQDZJ>(o)->ZJID == ZJID) return As<TQdk_gb_TQDZJ>(o);
  return nullptr;
}

TQdk_gb_dict_XMTZ* TQdkProject::Get_dict_XMTZ(int32_t dict_XMTZ_ID) {
  return As<TQdk_gb_dict_XMTZ>(Getgb_dict_XMTZs()->QuickFind("dict_XMTZ_ID", Variant(dict_XMTZ_ID)));
}

TQdk_gb_TZJMC* TQdkProject::GetZJMC(const std::string& Code) {
  // Exact, case-sensitive compare on JDQXZ; returns the first match or null.
  for (TCustomObject* o : *Getgb_TZJMCs())
    if (As<TQdk_gb_TZJMC>(o)->JDQXZ == Code) return As<TQdk_gb_TZJMC>(o);
  return nullptr;
}

std::array<int32_t, 3> TQdkProject::ChapterInfo() {
  // Only the first version row counts; an empty table gives ChapterInfoOf an empty string.
  return ChapterInfoOf(GetTVersions()->Count() ? As<TQdk_TVersion>(GetTVersions()->Items(0))->ZJJG : std::string());
}

std::string TQdkProject::DekOptionAsString(const std::string& VarCode) { return OptionValue(*GetTDekOptions(), VarCode); }
// The compare ignores case, so "true" and "TRUE" count as well; any other text is false.
bool TQdkProject::DekOptionAsBoolean(const std::string& VarCode) { return SameText(DekOptionAsString(VarCode), "True"); }

bool TQdkProject::CheckIsCSQD(TQdk_gb_TQDZM* QDZM) {
  if (!QDZM) return false;
  // Only the first chapter with a matching JDQXZ decides. rfind("1", 0) == 0 is a prefix test, so
  // ZJLX "12" marks a measure chapter and "21" does not.
  for (TCustomObject* o : *Getgb_TZJMCs())
    if (As<TQdk_gb_TZJMC>(o)->JDQXZ == QDZM->ZJQXZ) return As<TQdk_gb_TZJMC>(o)->ZJLX.rfind("1", 0) == 0;
  return false;
}

template <class Has> TQdk_gb_TQDZM* TQdkProject::FitQDZM(Has&& HasItem, bool PreferMeasure) {
  // Work items are tried in list order. Without PreferMeasure, the first holder's bill item is
  // returned at once, and it is null when gb_TQDZM_ZMID names no bill item. With PreferMeasure,
  // the first non-null bill item is kept as the fallback while the scan looks for a measure one.
  TQdk_gb_TQDZM* first = nullptr;
  for (TCustomObject* o : *Getgb_TQDZYs()) {
    auto* zy = As<TQdk_gb_TQDZY>(o);
    if (!HasItem(zy)) continue;
    TQdk_gb_TQDZM* qd = Get_QDZM(zy->gb_TQDZM_ZMID);
    if (!PreferMeasure) return qd;
    if (!first) first = qd;
    if (CheckIsCSQD(qd)) return qd;
  }
  return first;
}

TQdk_gb_TQDZM* TQdkProject::GetFit_QDZM(const std::string& ZMBH, int32_t DekId, bool PreferMeasure) {
  return FitQDZM([&](TQdk_gb_TQDZY* zy) { return QDZYHaveZMGC(*this, zy, ZMBH, DekId); }, PreferMeasure);
}

TQdk_gb_TQDZM* TQdkProject::GetFit_QDZM(int32_t ZMID, int32_t DekId, bool PreferMeasure) {
  return FitQDZM([&](TQdk_gb_TQDZY* zy) { return QDZYHaveZMGC(*this, zy, ZMID, DekId); }, PreferMeasure);
}

// True if any work item that holds the code, in any library, belongs to a measure bill item.
bool TQdkProject::CheckIsCSQDZYGC(const std::string& ZMBH) {
  for (TCustomObject* o : *Getgb_TQDZYs()) {
    auto* zy = As<TQdk_gb_TQDZY>(o);
    if (QDZYHaveZMGC(*this, zy, ZMBH) && CheckIsCSQD(Get_QDZM(zy->gb_TQDZM_ZMID))) return true;
  }
  return false;
}

bool TQdkProject::CheckIsCSQDZYGC(int32_t ZMID, int32_t DekId) {
  for (TCustomObject* o : *Getgb_TQDZYs()) {
    auto* zy = As<TQdk_gb_TQDZY>(o);
    if (QDZYHaveZMGC(*this, zy, ZMID, DekId) && CheckIsCSQD(Get_QDZM(zy->gb_TQDZM_ZMID))) return true;
  }
  return false;
}

void TQdkProject::LoadQDZMGC() {
  const TDetailInfo& info = DetailInfo(kQDZMGC);  // the column map, prepared once for all
  for (TCustomObject* o : *Getgb_TQDZYs()) {
    auto* zy = As<TQdk_gb_TQDZY>(o);
    // Work items already parsed are skipped, so a repeat call parses only those added since the
    // last call or reset by WriteZYGC.
    if (zy->ZMGCList) continue;
    auto l = std::make_unique<TDekObjList>();
    l->LoadFromString(zy->gb_TQDZMGC, info.Class, info.Map, false);
    zy->ZMGCList = std::move(l);
  }
}

void TQdkProject::WriteZYGC(TQdk_gb_TQDZY* QDZY, const TDekObjList& List) {
  QDZY->gb_TQDZMGC = PackDetail(kQDZMGC, List);
  // Dropping the parsed list makes AnyLine and the next LoadQDZMGC read the new text instead of
  // stale lines.
  QDZY->ZMGCList.reset();
}

// Bill items keep no parsed list, so repacking is all that is needed.
void TQdkProject::WriteZYGC(TQdk_gb_TQDZM* QDZM, const TDekObjList& List) { QDZM->gb_TQDZMGC = PackDetail(kQDZMGC, List); }

void TQdkProject::WriteZYGC(TQdk_gb_TQDZY* QDZY, const TQdk_gb_TQDZMGC& Line, bool ByCode) {
  TDekObjList lines;
  // Works on a fresh parse of the text, not on ZMGCList; the cache stays untouched until the
  // repack below resets it.
  LoadDetail(QDZY->gb_TQDZMGC, kQDZMGC, lines);
  bool done = false;
  for (TCustomObject* o : lines) {
    auto* l = As<TQdk_gb_TQDZMGC>(o);
    // Only the first matching line is overwritten, and later duplicates stay. E.g. with lines
    // (ZMID 5, DEKID 1) and (5, 2) and Line (5, 2), ByCode false, the second line is replaced;
    // with Line (5, 3), a clone is appended instead.
    if (!done && l->DEKID == Line.DEKID && (ByCode ? SameText(l->ZMBH, Line.ZMBH) : l->ZMID == Line.ZMID)) {
      Line.CopyPropTo(l);
      done = true;
    }
  }
  if (!done) lines.Add(Line.Clone());
  WriteZYGC(QDZY, lines);
}

// ---- free functions ----

void GetQDZMGCList(TQdkProject& Prj, TQdk_gb_TQDZM* QDZM, TDekObjList& List, bool OwnsObjects) {
  // The list is cleared and its ownership set even when QDZM is null, which leaves it empty.
  List.Clear();
  List.SetOwnsObjects(OwnsObjects);
  if (QDZM) Prj.LoadDetail(QDZM->gb_TQDZMGC, kQDZMGC, List);
}

void GetZYGCList(TQdkProject& Prj, TQdk_gb_TQDZY* QDZY, TDekObjList& List, bool OwnsObjects, const std::string& ZMBH,
                 int32_t DekId) {
  List.Clear();
  List.SetOwnsObjects(OwnsObjects);
  if (!QDZY) return;
  Prj.LoadDetail(QDZY->gb_TQDZMGC, kQDZMGC, List);
  // Walks backwards so that Delete(i) never shifts a line not yet visited. Empty ZMBH and DekId 0
  // each mean no filter: with ZMBH "A" and DekId 0, every line whose ZMBH is not "A" (ignoring
  // case) is deleted, whatever its library.
  for (int32_t i = List.Count() - 1; i >= 0; --i) {
    auto* l = As<TQdk_gb_TQDZMGC>(List.Items(i));
    if ((!ZMBH.empty() && !SameText(l->ZMBH, ZMBH)) || (DekId != 0 && l->DEKID != DekId)) List.Delete(i);
  }
}

void GetZYList(TQdkProject& Prj, TQdk_gb_TQDZM* QDZM, TDekObjList& List) {
  CheckOwnsObjects(&List, false);
  if (!QDZM) return;
  // Scans every work item; the list receives pointers to the project's own records.
  for (TCustomObject* o : *Prj.Getgb_TQDZYs())
    if (As<TQdk_gb_TQDZY>(o)->gb_TQDZM_ZMID == QDZM->ID) List.Add(o);
}

void GetZYListDirectorToQDZM(TQdkProject& Prj, TQdk_gb_TQDZM* QDZM, TDekObjList& List) {
  CheckOwnsObjects(&List, false);
  if (!QDZM) return;
  for (TCustomObject* o : *Prj.Getgb_TQDZYs())
    if (As<TQdk_gb_TQDZY>(o)->gb_TQDZM_ZMID == QDZM->ID && As<TQdk_gb_TQDZY>(o)->PID == 0) List.Add(o);
}

namespace {

// Calls Visit for each quota-item line of the work item (its parsed list when there is one)
// until Visit returns true.
template <class Visit> bool AnyLine(TQdkProject& Prj, TQdk_gb_TQDZY* QDZY, Visit&& V) {
  if (!QDZY) return false;
  TDekObjList own;
  // The cached list is used when present. Otherwise the text is parsed into a local list on every
  // call, and that list is discarded on return.
  TDekObjList* lines = QDZY->ZMGCList.get();
  if (!lines) {
    Prj.LoadDetail(QDZY->gb_TQDZMGC, kQDZMGC, own);
    lines = &own;
  }
  for (TCustomObject* o : *lines)
    if (V(*As<TQdk_gb_TQDZMGC>(o))) return true;
  return false;
}

}  // namespace

bool QDZYHaveZMGC(TQdkProject& Prj, TQdk_gb_TQDZY* QDZY, const std::string& ZMBH) {
  return AnyLine(Prj, QDZY, [&](const TQdk_gb_TQDZMGC& l) { return SameText(l.ZMBH, ZMBH); });
}

bool QDZYHaveZMGC(TQdkProject& Prj, TQdk_gb_TQDZY* QDZY, int32_t ZMID, int32_t DekId) {
  // Before any parsing, the packed text is searched for the decimal form of ZMID, and no parse
  // happens when it is absent. A hit can be spurious, e.g. 12 inside 112; the exact compare below
  // rejects it.
  if (!QDZY || QDZY->gb_TQDZMGC.find(std::to_string(ZMID)) == std::string::npos) return false;
  return AnyLine(Prj, QDZY, [&](const TQdk_gb_TQDZMGC& l) { return l.ZMID == ZMID && l.DEKID == DekId; });
}

bool QDZYHaveZMGC(TQdkProject& Prj, TQdk_gb_TQDZY* QDZY, const std::string& ZMBH, int32_t DekId) {
  return AnyLine(Prj, QDZY, [&](const TQdk_gb_TQDZMGC& l) { return SameText(l.ZMBH, ZMBH) && l.DEKID == DekId; });
}

void GetTZMSList(TQdkProject& Prj, TQdk_gb_dict_XMTZ* dict_XMTZ, TDekObjList& List, bool Clear) {
  if (Clear) List.Clear();
  // The list only points at dictionary rows, so ownership is switched off whether or not the list
  // was cleared.
  List.SetOwnsObjects(false);
  if (!dict_XMTZ) return;
  TDekObjList* dict = Prj.Getgb_dict_TZMSs();
  std::vector<std::string> ids;
  DivStrToList(dict_XMTZ->dict_TZMS_IDS, ",", ids, false);
  for (const std::string& id : ids) {
    int64_t v;
    // Each piece is trimmed, parsed as 64-bit and then narrowed to int32 for the lookup.
    // Non-numbers and ids with no dictionary row are skipped.
    if (!TryStrToInt64(Trim(id), v)) continue;
    if (TCustomObject* o = dict->QuickFind("dict_TZMS_ID", Variant(int32_t(v)))) List.Add(o);
  }
}

void GetTZMSList(TQdkProject& Prj, const std::string& ZMBH, int32_t ZMID, int32_t dict_XMTZ_ID, TDekObjList& List) {
  // ZMID 0 means the bill item is looked up by code. An unknown code leaves ZMID at 0, which then
  // matches feature rows whose ID is 0.
  if (ZMID == 0) {
    TQdk_gb_TQDZM* qd = Prj.Get_QDZM(ZMBH);
    ZMID = qd ? qd->ID : 0;
  }
  for (TCustomObject* o : *Prj.Getgb_XMTZs()) {
    auto* x = As<TQdk_gb_XMTZ>(o);
    // Rows with empty TZMS are passed over, so the dictionary is used unless some matching row has
    // text.
    if (x->ID != ZMID || x->dict_XMTZ_ID != dict_XMTZ_ID || x->TZMS.empty()) continue;
    // The first matching row with text wins. The list is cleared and made owning because each
    // piece becomes a new record with only TZMS set; e.g. "a|b" gives two records.
    List.Clear();
    List.SetOwnsObjects(true);
    std::vector<std::string> pieces;
    DivStrToList(x->TZMS, "|", pieces, true);
    for (const std::string& p : pieces) {
      auto* d = new TQdk_gb_dict_TZMS;
      d->TZMS = p;
      List.Add(d);
    }
    return;
  }
  // When no row has text, the dictionary entry is used. An unknown dict_XMTZ_ID gives null, which
  // leaves the list cleared and empty.
  GetTZMSList(Prj, Prj.Get_dict_XMTZ(dict_XMTZ_ID), List, true);
}

void GetZMXMTZList(TQdkProject& Prj, int32_t ZMID, TDekObjList& List) {
  CheckOwnsObjects(&List, false);
  // Matches on the feature row's ID column, which holds the bill item's ID.
  for (TCustomObject* o : *Prj.Getgb_XMTZs())
    if (As<TQdk_gb_XMTZ>(o)->ID == ZMID) List.Add(o);
}

}  // namespace sharert
