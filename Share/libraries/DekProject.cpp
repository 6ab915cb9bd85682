/*
 * Provides lookups, edits and export over the tables that TDekProject loads through its base
 * class. Many parent records carry their child rows as packed text in a single field. Readers
 * unpack that text with LoadDetail, optionally filtered by a Key(DQID) prefix, and detach the rows
 * they return with TakeOut, so the caller owns those rows. Writers repack the whole set with
 * PackDetail after replacing or appending a row. Pointers into the table lists themselves stay
 * owned by the project. MakeDEZM and MakeGLJZM combine price rows and composition lines into
 * computing objects, and SaveToSQLite copies chosen tables into an SQLite database inside one
 * transaction.
 */
#include "Share/libraries/DekProject.h"

#include <set>

#include "Share/core/uCommon.h"
#include "Share/core/uZELKConst.h"
#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"
#include "interfaces/uASQLite3.h"

namespace sharert {

namespace {

// The built-in column lists of the child tables, in this order.
const TDekTableDef kDetailTables[] = {
    {"TDEZM_DJ",
     "{DQID||DJ||Rgf||Clf||Jxf||Glf||Zcf||lr||Sbf||DJ8||DJ9||DJ10||DJ11||DJ12||DJ_SH||Rgf_SH||Clf_SH||Jxf_SH||Glf_SH||"
     "Lr_SH||Zcf_SH||Sbf_SH}"},
    {"TZMGC", "{ZMBH||GCL||LX||DQID||TZGCL}"},
    {"TGLJZM_DJ", "{DQID||DEDJ||YSJ||DEDJ_SH}"},
    {"TGLZMGC", "{ZMBH||GCL||LX||DQID||GCL_SH}"},
    {"TZNHSMS", "{HSLX||HSQBH||HSHBH||HSQGCL||HSHGCL||HSCZLX||HSXGMC||HSTHMCNR||RefGLJBH}"},
    {"TFeeFileTariff", "{VarCode||Tariff}"},
    {"TFeeFrameTariff", "{Name||Tariff||Comment}"},
};

// Builds the prefix that LoadDetail receives as its filter argument. For example, Key(7) yields
// "{7||".
std::string Key(int32_t Id) { return "{" + std::to_string(Id) + "||"; }

// Unchecked downcast: the caller must know which record class the list holds.
template <class T> T* As(TCustomObject* o) { return static_cast<T*>(o); }

// Takes the record out of List without freeing it.
template <class T> T* TakeOut(TDekObjList& List, int32_t Index) {
  // Ownership is switched off only for the Delete and then restored, so the list forgets the
  // pointer without freeing it. The caller then owns the returned object.
  TCustomObject* o = List.GetItem(Index);
  bool owns = List.OwnsObjects();
  List.SetOwnsObjects(false);
  List.Delete(Index);
  List.SetOwnsObjects(owns);
  return static_cast<T*>(o);
}

// Ids of a comma-separated text, in order.
std::vector<int32_t> IdsOf(const std::string& Text) {
  // Entries that do not parse as integers are dropped and parsed values are narrowed to int32_t.
  // For example, "4, x,9" yields {4, 9}.
  std::vector<int32_t> ids;
  std::vector<std::string> parts;
  DivStrToList(Text, ",", parts, false);
  for (const std::string& p : parts) {
    int64_t v;
    if (TryStrToInt64(Trim(p), v)) ids.push_back(int32_t(v));
  }
  return ids;
}

}  // namespace

TDekProject::TDekProject() {
  // Registration runs before InitLists, so the lists are set up after the record classes are
  // registered.
  RegisterDekObjects();
  InitLists();
}

TDekProject::~TDekProject() { FLoading = true; }

const std::vector<TDekTableDef>& TDekProject::TableDefs() const {
  // Built once from the SHARERT_DEK_TABLES X-macro, which pairs each table name with its TDek_
  // class name, and shared by every instance.
  static const std::vector<TDekTableDef> defs = {
#define SHARERT_DEK_TABLE_DEF_(Name) {#Name, "TDek_" #Name},
      SHARERT_DEK_TABLES(SHARERT_DEK_TABLE_DEF_)
#undef SHARERT_DEK_TABLE_DEF_
  };
  return defs;
}

bool TDekProject::BuiltInTable(int32_t Index, TDekObjList& List) {
  // Only the detail-table-info table has built-in content. It gets one row per kDetailTables
  // entry, in that array's order, and every other index reports false.
  if (Index != dtTDetailTableInfo) return false;
  for (const TDekTableDef& d : kDetailTables) {
    auto* r = new TDek_TDetailTableInfo;
    r->TableName = d.Table;
    r->Structon = d.ClassName;
    List.Add(r);
  }
  return true;
}

void TDekProject::DefaultSort(TDekObjList& List, int32_t TableIndex) {
  // The sort keys chosen here are the same properties that the QuickFind lookups below search on,
  // such as ID, FeeFrameID, FeeFileID, DEZM_ID and DM.
  const char* key = nullptr;
  switch (TableIndex) {
    case dtTDEZM: case dtTGLJZM: case dtTGLJFL: case dtTZD_DELX: case dtTZNHS:
    case dtTpriceAnalysisMng: case dtTXXJ: case dtTZJMC: key = "ID"; break;
    case dtTFeeFrameMng: key = "FeeFrameID"; break;
    case dtTFeeFile: key = "FeeFileID"; break;
    case dtTZHDEXX: key = "DEZM_ID"; break;
    case dtTBudgetRule: key = "BudgetRule"; break;
    case dttzd_lx_table_field: key = "DM"; break;
    case dtTGLJZM_CalExpr: key = "Sequence"; break;
    // TDEZM_JX is the only table sorted by ZMBH, and the only one that passes false to SortByProp.
    case dtTDEZM_JX: List.SortByProp("ZMBH", false); return;
    // Tables not listed keep their loaded order.
    default: return;
  }
  List.SortByProp(key, true);
}

void TDekProject::DoAfterLoad() {
  // Only fills in a missing project id. The DEKID of the first version row is used, and an id that
  // is already set is left unchanged.
  if (FProjectID == 0 && GetTVersions()->Count() > 0) FProjectID = As<TDek_TVersion>(GetTVersions()->Items(0))->DEKID;
}

bool TDekProject::DoSaveToFile(const std::string& FileName) {
  // The result does not depend on WriteTables, so this returns true whenever that call returns.
  WriteTables(FileName, "Dek", true);
  return true;
}

// ---- packed child rows ----

std::string TDekProject::DetailTableStructon(const std::string& TableName) {
  // Matching trims both names and ignores case. The first info row found wins, and names with no
  // row fall through to the base class.
  std::string name = Trim(TableName);
  for (TCustomObject* o : *GetTDetailTableInfos())
    if (SameText(Trim(As<TDek_TDetailTableInfo>(o)->TableName), name)) return As<TDek_TDetailTableInfo>(o)->Structon;
  return TBaseDekPrj::DetailTableStructon(TableName);
}

template <class Row> Row* TDekProject::RegionRow(const std::string& Text, const char* ChildTable, int32_t DQID) {
  TDekObjList rows;
  // Tries the exact DQID first. When nothing matches, it retries with DQID 1, unless DQID already
  // is 1. For example, DQID 7 with only a DQID 1 row returns that DQID 1 row, and DQID 1 with no
  // rows returns nullptr after a single load.
  LoadDetail(Text, ChildTable, rows, true, Key(DQID));
  if (rows.Count() == 0 && DQID != 1) LoadDetail(Text, ChildTable, rows, true, Key(1));
  // Only the first matching row is detached for the caller. The other rows stay in the local list.
  return rows.Count() == 0 ? nullptr : TakeOut<Row>(rows, 0);
}

// ---- code indexes ----

TDekObjList* TDekProject::GetTDEZMs_BH() { return CodeIndex(dtTDEZM, FDEZMs_BH); }
// Both indexes are ordered by ZMBH, which lets the code lookups use QuickFind and
// QuickFindBoundary on ZMBH.
TDekObjList* TDekProject::GetTGLJZMs_BH() { return CodeIndex(dtTGLJZM, FGLJZMs_BH); }

// ---- quota items ----

TDek_TDEZM* TDekProject::Get_DEZM(int32_t ID) { return As<TDek_TDEZM>(GetTDEZMs()->QuickFind("ID", Variant(ID))); }

TDek_TDEZM* TDekProject::Get_DEZM(const std::string& ZMBH) {
  TBaseDek* r;
  // When FindUnread reports a match, its record is returned directly and the ZMBH index is not
  // consulted.
  if (FindUnread(dtTDEZM, "ZMBH", ZMBH, r)) return As<TDek_TDEZM>(r);
  return As<TDek_TDEZM>(GetTDEZMs_BH()->QuickFind("ZMBH", Variant(ZMBH)));
}

TDek_TDEZM* TDekProject::Get_DEZM(const std::string& ZMBH, int32_t SpecialtyTypeChild) {
  TDekObjList* index = GetTDEZMs_BH();
  int32_t first, last;
  // first and last bound the run of index entries sharing this ZMBH. first is negative when there
  // is none.
  index->QuickFindBoundary("ZMBH", Variant(ZMBH), first, last);
  if (first < 0) return nullptr;
  // A single match is returned even if its SpecialtyTypeChild differs. SpecialtyTypeChild only
  // chooses among duplicates, and if none of them matches, the result is nullptr.
  if (first == last) return As<TDek_TDEZM>(index->Items(first));
  for (int32_t i = first; i <= last; ++i)
    if (As<TDek_TDEZM>(index->Items(i))->SpecialtyTypeChild == SpecialtyTypeChild) return As<TDek_TDEZM>(index->Items(i));
  return nullptr;
}

void TDekProject::GetDEBySmartBH(const std::string& BH1, const std::string& BH2, const std::string& BH3,
                                 const std::string& BH4, const std::string& BH5, TDekObjList& List) {
  // List is made non-owning because it receives records still owned by the project.
  CheckOwnsObjects(&List, false);
  // Seeding seen with List's current items keeps both existing and repeated records from being
  // added twice.
  std::set<TCustomObject*> seen(List.begin(), List.end());
  TDekObjList* index = GetTDEZMs_BH();
  for (const std::string* bh : {&BH1, &BH2, &BH3, &BH4, &BH5}) {
    // BH1 to BH4 are always searched, even when empty. Only an empty BH5 is skipped, and since it
    // is the last code, break ends the loop.
    if (bh == &BH5 && BH5.empty()) break;
    int32_t first, last;
    index->QuickFindBoundary("ZMBH", Variant(*bh), first, last);
    // Matches are appended in code order, then in index order within each code.
    for (int32_t i = first; first >= 0 && i <= last; ++i)
      if (seen.insert(index->Items(i)).second) List.Add(index->Items(i));
  }
}

TDek_TDEZM_JX* TDekProject::Get_DEZM_JX(const std::string& ZMBH) {
  return As<TDek_TDEZM_JX>(GetTDEZM_JXs()->QuickFind("ZMBH", Variant(ZMBH)));
}

// Same rule as Get_DEZM with SpecialtyTypeChild, applied to the TDEZM_JX list, which DefaultSort
// orders by ZMBH.
TDek_TDEZM_JX* TDekProject::Get_DEZM_JX(const std::string& ZMBH, int32_t SpecialtyTypeChild) {
  TDekObjList* l = GetTDEZM_JXs();
  int32_t first, last;
  l->QuickFindBoundary("ZMBH", Variant(ZMBH), first, last);
  if (first < 0) return nullptr;
  if (first == last) return As<TDek_TDEZM_JX>(l->Items(first));
  for (int32_t i = first; i <= last; ++i)
    if (As<TDek_TDEZM_JX>(l->Items(i))->SpecialtyTypeChild == SpecialtyTypeChild) return As<TDek_TDEZM_JX>(l->Items(i));
  return nullptr;
}

std::string TDekProject::GetSeedZMBH_DE(int32_t SpecialtyTypeChild) {
  TDekObjList* l = GetTDEZMs();
  // Returns the first record in list order with this SpecialtyTypeChild. Otherwise it returns the
  // first record's ZMBH, or an empty string when the list is empty.
  for (TCustomObject* o : *l)
    if (As<TDek_TDEZM>(o)->SpecialtyTypeChild == SpecialtyTypeChild) return As<TDek_TDEZM>(o)->ZMBH;
  return l->Count() ? As<TDek_TDEZM>(l->Items(0))->ZMBH : std::string();
}

bool TDekProject::isDENeedZNHS(const std::string& ZMBH, int32_t SpecialtyTypeChild) {
  // Uses the SpecialtyTypeChild overload, so a lone ZMBH match counts even if its type differs.
  TDek_TDEZM* d = Get_DEZM(ZMBH, SpecialtyTypeChild);
  return d && !IsBlankText(d->ZnhsIDS);
}

TDek_TDEZM_GLDE* TDekProject::GetAvailbleGLDEMB(int32_t DEZM_ID) {
  for (TCustomObject* o : *GetTDEZM_GLDEs()) {
    auto* g = As<TDek_TDEZM_GLDE>(o);
    // Returns the first row in list order that either names this DEZM_ID exactly or is general
    // (DEZM_ID 0) with the id in JSGZ. An earlier general row therefore wins over a later exact
    // one.
    if (g->DEZM_ID == DEZM_ID || (g->DEZM_ID == 0 && TBaseDek::IDsHasID(g->JSGZ, DEZM_ID))) return g;
  }
  return nullptr;
}

bool TDekProject::HasGLDE(int32_t DEZM_ID) {
  for (TCustomObject* o : *GetTDEZM_GLDEs())
    if (As<TDek_TDEZM_GLDE>(o)->DEZM_ID == DEZM_ID) return true;
  // The exact scan is repeated inside GetAvailbleGLDEMB, so the result is true exactly when that
  // lookup finds a row.
  return GetAvailbleGLDEMB(DEZM_ID) != nullptr;
}

TDek_TZHDEXX* TDekProject::Get_ZHDEXX(TDek_TDEZM* DEZM) {
  return DEZM ? As<TDek_TZHDEXX>(GetTZHDEXXs()->QuickFind("DEZM_ID", Variant(DEZM->ID))) : nullptr;
}

TDek_TZNHS* TDekProject::Get_ZNHS(int32_t ID) { return As<TDek_TZNHS>(GetTZNHSs()->QuickFind("ID", Variant(ID))); }

// ---- item prices ----

void GetDEZM_DJ(TDekProject& Prj, TDek_TDEZM* DEZM, TDekObjList& List, const TDQIDs& DQIDs, bool OwnsObjects) {
  // List is always cleared and given the requested ownership, even when DEZM is null.
  List.Clear();
  List.SetOwnsObjects(OwnsObjects);
  if (!DEZM) return;
  // No DQIDs means every price row is loaded, with no filter.
  if (DQIDs.empty()) return Prj.LoadDetail(DEZM->TDEZM_DJ, "TDEZM_DJ", List);
  std::set<int32_t> seen;
  // Each distinct id is loaded once, in the order given. For example, {3,1,3} loads the DQID 3
  // rows, then the DQID 1 rows. Unlike RegionRow, there is no fallback to DQID 1.
  for (int32_t id : DQIDs)
    if (seen.insert(id).second) Prj.LoadDetail(DEZM->TDEZM_DJ, "TDEZM_DJ", List, false, Key(id));
}

TDek_TDEZM_DJ* TDekProject::Get_DEZM_DJ(TDek_TDEZM* DEZM, int32_t DQID) {
  return DEZM ? RegionRow<TDek_TDEZM_DJ>(DEZM->TDEZM_DJ, "TDEZM_DJ", DQID) : nullptr;
}
TDek_TDEZM_DJ* TDekProject::Get_DEZM_DJ(const std::string& ZMBH, int32_t DQID) { return Get_DEZM_DJ(Get_DEZM(ZMBH), DQID); }
TDek_TDEZM_DJ* TDekProject::Get_DEZM_DJ(int32_t ID, int32_t DQID) { return Get_DEZM_DJ(Get_DEZM(ID), DQID); }

double TDekProject::Get_DEZM_DJ_DJ(TDek_TDEZM* DEZM, int32_t DQID) {
  // The detached row is freed here. A missing row, including one for a null DEZM, yields 0.
  std::unique_ptr<TDek_TDEZM_DJ> r(Get_DEZM_DJ(DEZM, DQID));
  return r ? r->DJ : 0;
}

TDek_TDEZM_DJ* TDekProject::Get_DEZM_DJ_First(TDek_TDEZM* DEZM) {
  if (!DEZM) return nullptr;
  TDekObjList rows;
  // The row returned is the one for DQID 1, not the first stored row.
  LoadDetail(DEZM->TDEZM_DJ, "TDEZM_DJ", rows, true, Key(1));
  return rows.Count() ? TakeOut<TDek_TDEZM_DJ>(rows, 0) : nullptr;
}

bool TDekProject::Have_DEZM_DJ(TDek_TDEZM* DEZM, int32_t DQID) {
  if (!DEZM) return false;
  TDekObjList rows;
  // Exact DQID only: no fallback to DQID 1.
  LoadDetail(DEZM->TDEZM_DJ, "TDEZM_DJ", rows, true, Key(DQID));
  return rows.Count() > 0;
}

void TDekProject::Filter_DEZM_DJ(TDek_TDEZM* DEZM, int32_t DQID) {
  // DEZM must not be null. The packed text is rewritten to hold only the rows for DQID, and
  // becomes the packing of an empty list when there are none.
  TDekObjList rows;
  LoadDetail(DEZM->TDEZM_DJ, "TDEZM_DJ", rows, true, Key(DQID));
  DEZM->TDEZM_DJ = PackDetail("TDEZM_DJ", rows);
}

namespace {

// Replaces the properties of the row whose key columns equal Row's (codes case-blind), or
// appends a copy.
void ReplaceOrAppend(TDekObjList& Rows, const TBaseDek& Row, std::initializer_list<const char*> KeyProps) {
  for (TCustomObject* o : Rows) {
    auto* r = static_cast<TBaseDek*>(o);
    bool same = true;
    // A row matches only when every key property compares equal.
    for (const char* k : KeyProps) same = same && Variant::Compare(r->GetPropValue(k), Row.GetPropValue(k), false) == 0;
    // Only the first matching row is updated, and Row's properties overwrite all of its columns.
    if (same) return Row.CopyPropTo(r);
  }
  Rows.Add(Row.Clone());
}

}  // namespace

void TDekProject::WriteDEZM_DJ(const TDek_TDEZM_DJ& Row, TDek_TDEZM* DEZM) {
  TDekObjList rows;
  LoadDetail(DEZM->TDEZM_DJ, "TDEZM_DJ", rows);
  // Keyed on DQID alone, so each DQID keeps at most one price row.
  ReplaceOrAppend(rows, Row, {"DQID"});
  DEZM->TDEZM_DJ = PackDetail("TDEZM_DJ", rows);
}

// Replaces the whole packed text with List, discarding any rows it does not contain.
void TDekProject::WriteDEZM_DJ(const TDekObjList& List, TDek_TDEZM* DEZM) { DEZM->TDEZM_DJ = PackDetail("TDEZM_DJ", List); }

// ---- item compositions ----

void GetDEZM_ZMGC(TDekProject& Prj, TDek_TDEZM* DEZM, TDekObjList& List, bool OwnsObjects) {
  List.Clear();
  List.SetOwnsObjects(OwnsObjects);
  // Loads every line, whatever its DQID.
  if (DEZM) Prj.LoadDetail(DEZM->TZMGC, "TZMGC", List);
}

void TDekProject::GetDEZM_ZMGC(TDek_TDEZM* DEZM, int32_t DQID, bool Clear, TDekObjList& List) {
  // With Clear false, the filtered lines are appended after what List already holds.
  if (Clear) List.Clear();
  if (!DEZM) return;
  TDekObjList lines;
  LoadDetail(DEZM->TZMGC, "TZMGC", lines);
  std::vector<char> keep;
  bool any = false;
  for (TCustomObject* o : lines) {
    int32_t q = As<TDek_TZMGC>(o)->DQID;
    // A line is kept when it matches the requested DQID or is marked -1.
    keep.push_back(q == DQID || q == -1);
    any = any || keep.back();
  }
  for (int32_t i = lines.Count() - 1; i >= 0; --i)
    if (any && !keep[size_t(i)]) lines.Delete(i);
  while (lines.Count()) List.Add(TakeOut<TDek_TZMGC>(lines, 0));
}

TDek_TZMGC* TDekProject::Get_ZMGC(TDek_TDEZM* DEZM, const std::string& ZMBH, int32_t DQID) {
  TDekObjList lines;
  GetDEZM_ZMGC(DEZM, DQID, true, lines);
  for (int32_t i = 0; i < lines.Count(); ++i)
    if (SameText(As<TDek_TZMGC>(lines.Items(i))->ZMBH, ZMBH)) return TakeOut<TDek_TZMGC>(lines, i);
  return nullptr;
}

TDek_TZMGC* TDekProject::Get_ZMGC(const std::string& DEZMBH, const std::string& GLJBH) {
  TDekObjList* index = GetTDEZMs_BH();
  int32_t first, last;
  index->QuickFindBoundary("ZMBH", Variant(DEZMBH), first, last);
  // Searches every record sharing DEZMBH and lines of every DQID. The first case-blind match wins.
  for (int32_t k = first; first >= 0 && k <= last; ++k) {
    TDekObjList lines;
    LoadDetail(As<TDek_TDEZM>(index->Items(k))->TZMGC, "TZMGC", lines);
    for (int32_t i = 0; i < lines.Count(); ++i)
      if (SameText(As<TDek_TZMGC>(lines.Items(i))->ZMBH, GLJBH)) return TakeOut<TDek_TZMGC>(lines, i);
  }
  return nullptr;
}

void TDekProject::WriteDEZM_ZMGC(const TDek_TZMGC& Line, TDek_TDEZM* DEZM) {
  TDekObjList lines;
  LoadDetail(DEZM->TZMGC, "TZMGC", lines);
  // Keyed on ZMBH and DQID together, so the same component can hold separate lines for different
  // DQIDs.
  ReplaceOrAppend(lines, Line, {"ZMBH", "DQID"});
  DEZM->TZMGC = PackDetail("TZMGC", lines);
}

void TDekProject::WriteDEZM_ZMGC(const TDek_TZMGC& Line, const std::string& ZMBH, TDek_TDEZM* DEZM) {
  TDekObjList lines;
  LoadDetail(DEZM->TZMGC, "TZMGC", lines);
  bool done = false;
  // Matches on the given ZMBH only, ignoring DQID. Because Line's properties, including its own
  // ZMBH, are copied onto the first line found, this overload can also re-code an existing line.
  for (TCustomObject* o : lines)
    if (!done && SameText(As<TDek_TZMGC>(o)->ZMBH, ZMBH)) {
      Line.CopyPropTo(As<TDek_TZMGC>(o));
      done = true;
    }
  if (!done) lines.Add(Line.Clone());
  DEZM->TZMGC = PackDetail("TZMGC", lines);
}

void TDekProject::WriteDEZM_ZMGC(const TDekObjList& List, TDek_TDEZM* DEZM) { DEZM->TZMGC = PackDetail("TZMGC", List); }

void TDekProject::GetSubDEZM(TDek_TDEZM* DEZM, TDekObjList& List) {
  ::sharert::GetDEZM_ZMGC(*this, DEZM, List, true);
  // Lines are kept only when their LX is ZMLX_DE. The list owns them, so the deletions free the
  // other lines.
  for (int32_t i = List.Count() - 1; i >= 0; --i)
    if (As<TDek_TZMGC>(List.Items(i))->LX != ZMLX_DE) List.Delete(i);
}

// ---- resources ----

TDek_TGLJZM* TDekProject::Get_GLJZM(const std::string& ZMBH) {
  TBaseDek* r;
  // Same lookup order as Get_DEZM by code: FindUnread first, then the ZMBH index.
  if (FindUnread(dtTGLJZM, "ZMBH", ZMBH, r)) return As<TDek_TGLJZM>(r);
  return As<TDek_TGLJZM>(GetTGLJZMs_BH()->QuickFind("ZMBH", Variant(ZMBH)));
}
TDek_TGLJZM* TDekProject::Get_GLJZM(int32_t ID) { return As<TDek_TGLJZM>(GetTGLJZMs()->QuickFind("ID", Variant(ID))); }
TDek_TGLJZM* TDekProject::Get_GLJZM(const TDek_TZMGC& Line) { return Get_GLJZM(Line.ZMBH); }

void GetGLJZM_DJ(TDekProject& Prj, TDek_TGLJZM* GLJZM, TDekObjList& List, const TDQIDs& DQIDs, bool OwnsObjects) {
  List.Clear();
  List.SetOwnsObjects(OwnsObjects);
  if (!GLJZM) return;
  if (DQIDs.empty()) return Prj.LoadDetail(GLJZM->TGLJZM_DJ, "TGLJZM_DJ", List);
  std::set<int32_t> seen;
  // Same rules as GetDEZM_DJ: no DQIDs loads everything, and distinct ids are loaded once each, in
  // the order given.
  for (int32_t id : DQIDs)
    if (seen.insert(id).second) Prj.LoadDetail(GLJZM->TGLJZM_DJ, "TGLJZM_DJ", List, false, Key(id));
}

bool GetGLJZM_DEDJ(TDekProject& Prj, TDek_TGLJZM* GLJZM, int32_t DQID, double& DEDJ) {
  DEDJ = 0;
  bool found = false;
  TDekObjList rows;
  // Loads the DQID rows first and then the DQID 1 rows. When DQID is 1, the duplicate id is
  // skipped.
  GetGLJZM_DJ(Prj, GLJZM, rows, {DQID, 1});
  for (TCustomObject* o : rows) {
    auto* r = static_cast<TDek_TGLJZM_DJ*>(o);
    // Every DQID or DQID 1 row overwrites DEDJ, but the first DQID row ends the scan. So the exact
    // DQID wins, and the last DQID 1 row applies otherwise. For example, DQID 4 with rows {4:
    // 12.5} and {1: 10} gives 12.5, and with only {1: 10} gives 10.
    if (r->DQId == DQID || r->DQId == 1) {
      DEDJ = r->DEDJ;
      found = true;
    }
    if (r->DQId == DQID) break;
  }
  // False means no row was found, and DEDJ stays 0.
  return found;
}

TDek_TGLJZM_DJ* TDekProject::Get_GLJZM_DJ(TDek_TGLJZM* GLJZM, int32_t DQID) {
  return GLJZM ? RegionRow<TDek_TGLJZM_DJ>(GLJZM->TGLJZM_DJ, "TGLJZM_DJ", DQID) : nullptr;
}
TDek_TGLJZM_DJ* TDekProject::Get_GLJZM_DJ(const std::string& ZMBH, int32_t DQID) {
  return Get_GLJZM_DJ(Get_GLJZM(ZMBH), DQID);
}

double TDekProject::Get_GLJZM_DEDJ(TDek_TGLJZM* GLJZM, int32_t DQID) {
  double d;
  // d is always written, because GetGLJZM_DEDJ resets it to 0 first. A null GLJZM therefore yields
  // 0.
  GetGLJZM_DEDJ(*this, GLJZM, DQID, d);
  return d;
}

TDek_TGLJZM_DJ* TDekProject::Get_GLJZM_DJ_First(TDek_TGLJZM* GLJZM) {
  if (!GLJZM) return nullptr;
  TDekObjList rows;
  // As with Get_DEZM_DJ_First, this returns the DQID 1 row.
  LoadDetail(GLJZM->TGLJZM_DJ, "TGLJZM_DJ", rows, true, Key(1));
  return rows.Count() ? TakeOut<TDek_TGLJZM_DJ>(rows, 0) : nullptr;
}

bool TDekProject::Have_GLJZM_DJ(TDek_TGLJZM* GLJZM, int32_t DQID) {
  if (!GLJZM) return false;
  TDekObjList rows;
  LoadDetail(GLJZM->TGLJZM_DJ, "TGLJZM_DJ", rows, true, Key(DQID));
  return rows.Count() > 0;
}

void TDekProject::Filter_GLJZM_DJ(TDek_TGLJZM* GLJZM, int32_t DQID) {
  TDekObjList rows;
  LoadDetail(GLJZM->TGLJZM_DJ, "TGLJZM_DJ", rows, true, Key(DQID));
  GLJZM->TGLJZM_DJ = PackDetail("TGLJZM_DJ", rows);
}

void TDekProject::WriteGLJZM_DJ(const TDek_TGLJZM_DJ& Row, TDek_TGLJZM* GLJZM) {
  TDekObjList rows;
  LoadDetail(GLJZM->TGLJZM_DJ, "TGLJZM_DJ", rows);
  // Keyed on the DQId property, which is spelled differently from DQID in TDEZM_DJ.
  ReplaceOrAppend(rows, Row, {"DQId"});
  GLJZM->TGLJZM_DJ = PackDetail("TGLJZM_DJ", rows);
}

void TDekProject::WriteGLJZM_DJ(const TDekObjList& List, TDek_TGLJZM* GLJZM) {
  GLJZM->TGLJZM_DJ = PackDetail("TGLJZM_DJ", List);
}

void TDekProject::WriteGLJZM_DJ(int32_t DQID, double DEDJ, TDek_TGLJZM* GLJZM) {
  TDek_TGLJZM_DJ row;
  row.DQId = DQID;
  row.DEDJ = DEDJ;
  TDekObjList rows;
  LoadDetail(GLJZM->TGLJZM_DJ, "TGLJZM_DJ", rows, true, Key(DQID));
  // Only YSJ is carried over from an existing row for this DQID. Every other column comes from the
  // freshly built row.
  if (rows.Count()) row.YSJ = As<TDek_TGLJZM_DJ>(rows.Items(0))->YSJ;
  WriteGLJZM_DJ(row, GLJZM);
}

void GetGLJZMGC(TDekProject& Prj, TDek_TGLJZM* GLJZM, TDekObjList& List, bool OwnsObjects) {
  List.Clear();
  List.SetOwnsObjects(OwnsObjects);
  if (GLJZM) Prj.LoadDetail(GLJZM->TGLZMGC, "TGLZMGC", List);
}

void TDekProject::GetGLJZMGC(TDek_TGLJZM* GLJZM, int32_t DQID, bool Clear, TDekObjList& List) {
  if (Clear) List.Clear();
  if (!GLJZM) return;
  TDekObjList lines;
  LoadDetail(GLJZM->TGLZMGC, "TGLZMGC", lines);
  bool any = false;
  // Same rule as GetDEZM_ZMGC: lines for DQID or -1 are kept, but only if at least one line
  // qualifies.
  for (TCustomObject* o : lines) any = any || As<TDek_TGLZMGC>(o)->DQID == DQID || As<TDek_TGLZMGC>(o)->DQID == -1;
  for (int32_t i = lines.Count() - 1; i >= 0; --i) {
    int32_t q = As<TDek_TGLZMGC>(lines.Items(i))->DQID;
    if (any && q != DQID && q != -1) lines.Delete(i);
  }
  while (lines.Count()) List.Add(TakeOut<TDek_TGLZMGC>(lines, 0));
}

TDek_TGLZMGC* TDekProject::Get_GLZMGC(const std::string& GLJBH, const std::string& ComponentBH) {
  TDekObjList lines;
  ::sharert::GetGLJZMGC(*this, Get_GLJZM(GLJBH), lines);
  for (int32_t i = 0; i < lines.Count(); ++i)
    if (SameText(As<TDek_TGLZMGC>(lines.Items(i))->ZMBH, ComponentBH)) return TakeOut<TDek_TGLZMGC>(lines, i);
  return nullptr;
}

void TDekProject::WriteGLZMGC(const TDek_TGLZMGC& Line, TDek_TGLJZM* GLJZM) {
  TDekObjList lines;
  LoadDetail(GLJZM->TGLZMGC, "TGLZMGC", lines);
  // Keyed on ZMBH and DQID, as for the TDEZM composition lines.
  ReplaceOrAppend(lines, Line, {"ZMBH", "DQID"});
  GLJZM->TGLZMGC = PackDetail("TGLZMGC", lines);
}

void TDekProject::WriteGLZMGC(const TDek_TGLZMGC& Line, const std::string& ZMBH, TDek_TGLJZM* GLJZM) {
  TDekObjList lines;
  LoadDetail(GLJZM->TGLZMGC, "TGLZMGC", lines);
  bool done = false;
  // Only the first line with this ZMBH is updated, whatever its DQID. Line's properties, including
  // its code, replace that line's.
  for (TCustomObject* o : lines)
    if (!done && SameText(As<TDek_TGLZMGC>(o)->ZMBH, ZMBH)) {
      Line.CopyPropTo(As<TDek_TGLZMGC>(o));
      done = true;
    }
  if (!done) lines.Add(Line.Clone());
  GLJZM->TGLZMGC = PackDetail("TGLZMGC", lines);
}

void TDekProject::WriteGLZMGC(const TDekObjList& List, TDek_TGLJZM* GLJZM) { GLJZM->TGLZMGC = PackDetail("TGLZMGC", List); }

// ---- computing objects ----

TDezm* TDekProject::MakeDEZM(int32_t DQID, TDek_TDEZM* DEZM) {
  // A missing price row, after the DQID 1 fallback, means no object is built. A null DEZM ends
  // here too.
  std::unique_ptr<TDek_TDEZM_DJ> row(Get_DEZM_DJ(DEZM, DQID));
  if (!row) return nullptr;
  auto d = std::make_unique<TDezm>();
  d->ID = DEZM->ID;
  d->zmbh = DEZM->ZMBH;
  d->FYFL = DEZM->FYFL;
  d->BudgetRule = DEZM->BudgetRule;
  d->ZJH = DEZM->ZJH;
  d->DQID = DQID;
  // The price columns are passed in a fixed order: DJ, Rgf, Clf, Jxf, Glf, Zcf, lr, Sbf.
  d->DJs = {row->DJ, row->Rgf, row->Clf, row->Jxf, row->Glf, row->Zcf, row->lr, row->Sbf};
  TDekObjList lines;
  GetDEZM_ZMGC(DEZM, DQID, true, lines);
  for (TCustomObject* o : lines) {
    auto* line = As<TDek_TZMGC>(o);
    double price;
    TDek_TGLJZM* res = Get_GLJZM(line->ZMBH);
    // A line whose resource is unknown or has no price for DQID or DQID 1 is left out of the
    // object.
    if (!res || !GetGLJZM_DEDJ(*this, res, DQID, price)) continue;
    auto* g = new TDezmgc;
    g->GCBH = line->ZMBH;
    g->GCL = line->GCL;
    g->GCLX = line->LX;
    g->GCDJ = price;
    d->AddZmgc(g);
  }
  // Ownership of the built object passes to the caller.
  return d.release();
}

TGljzm* TDekProject::MakeGLJZM(int32_t DQID, TDek_TGLJZM* GLJZM, bool NeedPrice, bool NeedComponentPrices) {
  if (!GLJZM) return nullptr;
  double price;
  // When not priced, price is 0, and CalDJ keeps that 0 if NeedPrice is false.
  bool priced = GetGLJZM_DEDJ(*this, GLJZM, DQID, price);
  if (NeedPrice && !priced) return nullptr;
  TDekObjList comps;
  GetGLJZMGC(GLJZM, DQID, true, comps);
  // A resource with no qualifying components yields nullptr, even if it has a price.
  if (comps.Count() == 0) return nullptr;
  auto g = std::make_unique<TGljzm>();
  g->ID = GLJZM->ID;
  g->Gljbh = GLJZM->ZMBH;
  g->Gljmc = GLJZM->ZMMC;
  g->GG = GLJZM->GG;
  g->DW = GLJZM->DW;
  g->LX = GLJZM->LX;
  g->CalDJ = price;
  for (TCustomObject* o : comps) {
    auto* c = As<TDek_TGLZMGC>(o);
    TDek_TGLJZM* res = Get_GLJZM(c->ZMBH);
    if (!res) continue;
    double cp = 0;
    // With NeedComponentPrices false, a component is added with GCDJ 0. With it true, an unpriced
    // component is skipped.
    if (NeedComponentPrices && !GetGLJZM_DEDJ(*this, res, DQID, cp)) continue;
    auto* z = new TBaseZmgc;
    z->GCBH = c->ZMBH;
    z->GCL = c->GCL;
    z->GCLX = c->LX;
    z->GCDJ = cp;
    g->ZmgcList()->Add(z);
  }
  return g.release();
}

// ---- fees and price analysis ----

TDek_TFeeFile* TDekProject::Get_FeeFile(int32_t FeeFileID) {
  return As<TDek_TFeeFile>(GetTFeeFiles()->QuickFind("FeeFileID", Variant(FeeFileID)));
}

TDek_TFeeFrameFile* TDekProject::Get_FeeFrameFile(int32_t FeeFrameID, const std::string& VarCode) {
  for (TCustomObject* o : *GetTFeeFrameFiles()) {
    auto* f = As<TDek_TFeeFrameFile>(o);
    // VarCode compares case-blind. The first file line of the frame wins.
    if (f->FeeFrameID == FeeFrameID && SameText(f->VarCode, VarCode)) return f;
  }
  return nullptr;
}

TDek_TFeeFrameFile* TDekProject::Get_FeeFrameFile(int32_t FeeFrameID, int32_t ID) {
  for (TCustomObject* o : *GetTFeeFrameFiles()) {
    auto* f = As<TDek_TFeeFrameFile>(o);
    if (f->FeeFrameID == FeeFrameID && f->ID == ID) return f;
  }
  return nullptr;
}

TDek_TFeeFrameFile* TDekProject::Get_FeeFrameFileEx(int32_t FeeFrameID, const std::string& VarCode) {
  std::set<int32_t> seen;
  // Climbs from the frame to its parents through PID until the variable is found. The seen set
  // stops the walk if the PID chain loops. For example, frame 5 with PID 2, whose PID is 0, checks
  // 5, then 2, then stops.
  for (int32_t id = FeeFrameID; seen.insert(id).second;) {
    if (TDek_TFeeFrameFile* f = Get_FeeFrameFile(id, VarCode)) return f;
    TDek_TFeeFrameMng* m = Get_FeeFrameMng(id);
    // A missing manager or PID 0 ends the climb.
    if (!m || m->PID == 0) break;
    id = m->PID;
  }
  return nullptr;
}

TDek_TFeeFrameMng* TDekProject::Get_FeeFrameMng(int32_t FeeFrameID) {
  return As<TDek_TFeeFrameMng>(GetTFeeFrameMngs()->QuickFind("FeeFrameID", Variant(FeeFrameID)));
}

TDek_TpriceAnalysisMng* TDekProject::Get_PriceAnalysisMng(int32_t ID) {
  return As<TDek_TpriceAnalysisMng>(GetTpriceAnalysisMngs()->QuickFind("ID", Variant(ID)));
}

TDek_TBudgetRule* TDekProject::Get_BudgetRule(int32_t BudgetRule) {
  return As<TDek_TBudgetRule>(GetTBudgetRules()->QuickFind("BudgetRule", Variant(BudgetRule)));
}

void TDekProject::GetFeeFileFrameList(int32_t FeeFrameID, TDekObjList& List) {
  List.Clear();
  // Non-owning: the entries remain owned by the project's table.
  List.SetOwnsObjects(false);
  for (TCustomObject* o : *GetTFeeFrameFiles())
    if (As<TDek_TFeeFrameFile>(o)->FeeFrameID == FeeFrameID) List.Add(o);
  // Sorting is skipped for zero or one entry.
  if (List.Count() > 1) List.SortByProp("Sequence", true);
}

void TDekProject::GetFeeFileTariff(TDek_TFeeFile* FeeFile, TDekObjList& List) {
  List.Clear();
  if (FeeFile) LoadDetail(FeeFile->TFeeFileTariff, "TFeeFileTariff", List);
}
void TDekProject::GetFeeFrameTariff(TDek_TFeeFrameFile* Line, TDekObjList& List) {
  List.Clear();
  if (Line) LoadDetail(Line->TFeeFrameTariff, "TFeeFrameTariff", List);
}
void TDekProject::GetPriceAnalysisTariff(TDek_TPriceAnalysis* Line, TDekObjList& List) {
  List.Clear();
  // Price analysis lines store their tariffs in a field named TFeeFrameTariff, packed under the
  // same child-table layout as frame tariffs.
  if (Line) LoadDetail(Line->TFeeFrameTariff, "TFeeFrameTariff", List);
}

void TDekProject::GetFrameFileDEZM(TDek_TFeeFrameFile* Line, TDekObjList& List) {
  CheckOwnsObjects(&List, false);
  if (!Line) return;
  // Ids follow DEZM_IDS order. Unparsable ids and ids with no record are skipped.
  for (int32_t id : IdsOf(Line->DEZM_IDS))
    if (TDek_TDEZM* d = Get_DEZM(id)) List.Add(d);
}

void TDekProject::GetGLDE_DEZM(int32_t DEZM_ID, TDekObjList& List) {
  CheckOwnsObjects(&List, false);
  for (TCustomObject* o : *GetTDEZM_GLDEs())
    if (As<TDek_TDEZM_GLDE>(o)->DEZM_ID == DEZM_ID)
      if (TDek_TDEZM* d = Get_DEZM(As<TDek_TDEZM_GLDE>(o)->GLDE_ID)) List.Add(d);
}

void TDekProject::GetDEZM_ZNHS(TDek_TDEZM* DEZM, TDekObjList& List) {
  CheckOwnsObjects(&List, false);
  if (!DEZM) return;
  // Ids follow ZnhsIDS order. Unknown ids are skipped.
  for (int32_t id : IdsOf(DEZM->ZnhsIDS))
    if (TDek_TZNHS* z = Get_ZNHS(id)) List.Add(z);
}

void TDekProject::GetZNHSMS(TDek_TZNHS* ZNHS, TDekObjList& List) {
  List.Clear();
  if (ZNHS) LoadDetail(ZNHS->TZNHSMS, "TZNHSMS", List);
}

void TDekProject::WriteFeeFileTariff(const TDekObjList& List, TDek_TFeeFile* FeeFile) {
  FeeFile->TFeeFileTariff = PackDetail("TFeeFileTariff", List);
}
void TDekProject::WriteFeeFrameTariff(const TDekObjList& List, TDek_TFeeFrameFile* Line) {
  Line->TFeeFrameTariff = PackDetail("TFeeFrameTariff", List);
}
void TDekProject::WritePriceAnalysisTariff(const TDekObjList& List, TDek_TPriceAnalysis* Line) {
  Line->TFeeFrameTariff = PackDetail("TFeeFrameTariff", List);
}
void TDekProject::WriteZNHSMS(const TDekObjList& List, TDek_TZNHS* ZNHS) { ZNHS->TZNHSMS = PackDetail("TZNHSMS", List); }

// ---- dictionaries and settings ----

TDek_TZD* TDekProject::Get_ZD(int32_t LX, int32_t DM) {
  // Linear scan on the LX and DM pair. The first match wins.
  for (TCustomObject* o : *GetTZDs())
    if (As<TDek_TZD>(o)->LX == LX && As<TDek_TZD>(o)->DM == DM) return As<TDek_TZD>(o);
  return nullptr;
}

std::string TDekProject::GetDictItemName(int32_t LX, int32_t DM) {
  TDek_TZD* z = Get_ZD(LX, DM);
  // An unknown LX and DM pair yields an empty name.
  return z ? z->ZWMC : std::string();
}

void TDekProject::GetDictItems(std::vector<std::pair<std::string, int32_t>>& Items, int32_t LX) {
  Items.clear();
  for (TCustomObject* o : *GetTZDs())
    if (As<TDek_TZD>(o)->LX == LX) Items.emplace_back(As<TDek_TZD>(o)->ZWMC, As<TDek_TZD>(o)->DM);
}

int32_t TDekProject::GetDictItemDM(int32_t LX, const std::string& Name) {
  for (TCustomObject* o : *GetTZDs())
    if (As<TDek_TZD>(o)->LX == LX && As<TDek_TZD>(o)->ZWMC == Name) return As<TDek_TZD>(o)->DM;
  return -1;
}

TDek_TZD* TDekProject::GetFirstDict(int32_t LX) {
  for (TCustomObject* o : *GetTZDs())
    if (As<TDek_TZD>(o)->LX == LX) return As<TDek_TZD>(o);
  return nullptr;
}

void TDekProject::DictList(int32_t LX, TDekObjList& List) {
  CheckOwnsObjects(&List, false);
  for (TCustomObject* o : *GetTZDs())
    if (As<TDek_TZD>(o)->LX == LX) List.Add(o);
}

void TDekProject::GetGLLXItems(TStringList& Items) {
  Items.Clear();
  for (TCustomObject* o : *GetTGLJFLs()) Items.Add(As<TDek_TGLJFL>(o)->LXMC);
}

TDek_tzd_lx_table_field* TDekProject::Get_zd_Lx_Table_Field(int32_t DM) {
  return As<TDek_tzd_lx_table_field>(Gettzd_lx_table_fields()->QuickFind("DM", Variant(DM)));
}

TDek_TZJMC* TDekProject::Get_ZJMC(int32_t ID) { return As<TDek_TZJMC>(GetTZJMCs()->QuickFind("ID", Variant(ID))); }

TDek_TZJMC* TDekProject::GetZJMC(const std::string& Code) {
  for (TCustomObject* o : *GetTZJMCs())
    if (As<TDek_TZJMC>(o)->JDQXZ == Code) return As<TDek_TZJMC>(o);
  return nullptr;
}

TDek_TGLJFL* TDekProject::Get_GLJFL(int32_t ID) { return As<TDek_TGLJFL>(GetTGLJFLs()->QuickFind("ID", Variant(ID))); }

TDek_TXXJ* TDekProject::Get_XXJ(int32_t ID, int32_t Year) {
  TDekObjList* l = GetTXXJs();
  int32_t first, last;
  // Narrows to the run of rows sharing ID, then picks the one whose YEAR matches.
  l->QuickFindBoundary("ID", Variant(ID), first, last);
  for (int32_t i = first; first >= 0 && i <= last; ++i)
    if (As<TDek_TXXJ>(l->Items(i))->YEAR == Year) return As<TDek_TXXJ>(l->Items(i));
  return nullptr;
}

std::string TDekProject::GetJXSZ_ZMBH(int32_t LX, int32_t ID) {
  for (TCustomObject* o : *GetTJXSZs())
    if (As<TDek_TJXSZ>(o)->LX == LX && As<TDek_TJXSZ>(o)->ID == ID) return As<TDek_TJXSZ>(o)->ZMBH;
  return {};
}

int32_t TDekProject::GetZYFYDM(int32_t LX, const std::string& Name) { return GetDictItemDM(LX, Name); }

void TDekProject::GetXSHSFields(int32_t TableID, TStringList& Fields) {
  Fields.Clear();
  for (TCustomObject* o : *GetTPageSetupFields()) {
    auto* f = As<TDek_TPageSetupField>(o);
    if (f->TableID == TableID && !IsBlankText(f->CalExpr)) Fields.Add(f->FieldName);
  }
}

TDek_TPageSetupField* TDekProject::GetFieldFormat(int32_t TableID, const std::string& FieldName) {
  for (TCustomObject* o : *GetTPageSetupFields()) {
    auto* f = As<TDek_TPageSetupField>(o);
    if (f->TableID == TableID && SameText(f->FieldName, FieldName)) return f;
  }
  return nullptr;
}

void TDekProject::ReLoadFieldFormat() {
  // Discards the held page-setup field and record lists.
  FLists[dtTPageSetupField].reset();
  FLists[dtTPageSetupRec].reset();
}

std::string OptionValue(TDekObjList& Options, const std::string& VarCode) {
  for (TCustomObject* o : Options) {
    auto* r = static_cast<TBaseDek*>(o);
    // VarCode compares case-blind and the first option wins. A missing option yields an empty
    // string.
    if (SameText(r->GetPropValue("VarCode").AsString(), VarCode)) return r->GetPropValue("Value").AsString();
  }
  return {};
}

std::string TDekProject::DekOptionAsString(const std::string& VarCode) { return OptionValue(*GetTDekOptions(), VarCode); }

// Only "True" in any letter case counts as true. Any other value, or a missing option, is false.
bool TDekProject::DekOptionAsBoolean(const std::string& VarCode) { return SameText(DekOptionAsString(VarCode), "True"); }

std::array<int32_t, 3> TDekProject::ChapterInfo() {
  // An empty version table gives an empty text, which yields all -1.
  return ChapterInfoOf(GetTVersions()->Count() ? As<TDek_TVersion>(GetTVersions()->Items(0))->ZJJG : std::string());
}

std::array<int32_t, 3> ChapterInfoOf(const std::string& ZJJG) {
  // Each slot holds the position among numeric pieces of the last piece starting with '1', '2' or
  // '3'. -1 means none.
  std::array<int32_t, 3> r{-1, -1, -1};
  std::vector<std::string> pieces;
  DivStrToList(ZJJG, ",", pieces, true);
  int32_t n = 0;
  for (const std::string& raw : pieces) {
    std::string p = Trim(raw);
    int64_t v;
    // Non-numeric pieces are skipped and not counted. Pieces that do parse are never empty, so
    // p[0] can be read.
    if (!TryStrToInt64(p, v)) continue;
    // For example, "1,3, x,2" gives {0,2,1}: "1" is piece 0, "3" is piece 1, "x" is skipped, and
    // "2" is piece 2. "12" would also set slot 0, because only the first character is tested.
    if (p[0] >= '1' && p[0] <= '3') r[size_t(p[0] - '1')] = n;
    ++n;
  }
  return r;
}

double TDekProject::GetWagePlanRGDJ(int32_t PlanID, const std::string& GLJBH, double Default, double& TZZ) {
  TZZ = 0;
  // PlanID 0 means no plan, so Default is returned with TZZ 0.
  if (PlanID == 0) return Default;
  for (TCustomObject* o : *GetTwageAdjustPlanDetails()) {
    auto* d = As<TDek_TwageAdjustPlanDetail>(o);
    // GLJBH compares exactly. The first detail row of the plan wins, and TZZ is set only on a
    // match.
    if (d->PlanID == PlanID && d->GLJBH == GLJBH) {
      TZZ = d->TZZ;
      return d->DEDJ;
    }
  }
  return Default;
}

// ---- export ----

void TDekProject::SaveToSQLite(const std::string& FileName, const std::vector<std::string>& TableNames) {
  TASQLite3DB db;
  db.SetDatabase(FileName);
  db.Open();
  SaveToSQLite(db, TableNames);
}

void TDekProject::SaveToSQLite(TASQLite3DB& DB, const std::vector<std::string>& TableNames) {
  // Every written record receives the same setting, read once before any table is written.
  int convert = ConvertCustomDWSetting() ? 1 : 0;
  // One transaction: a failure leaves the target as it was, and rows are not synced one by one.
  bool own = !DB.InTransaction();
  // A transaction that the caller already opened is left for the caller to commit or roll back.
  if (own) DB.StartTransaction();
  try {
    for (const std::string& name : TableNames) {
      TDekObjList* list = ListByTable(name);
      if (!list) {
        // An unknown table name is reported through MsgOut and skipped, and the remaining tables
        // are still written.
        MsgOut("找不到此列表:" + name);
        continue;
      }
      // The target table is emptied before the records are written, so it ends up holding only
      // this project's rows.
      DB.ExecSQL("delete from [" + name + "]");
      TASQLite3Table t(&DB);
      t.SetTableName(name);
      t.Open();
      for (TCustomObject* o : *list) static_cast<TBaseDek*>(o)->WriteToSQLite(t, convert);
    }
    if (own) DB.Commit();
  } catch (...) {
    // Any exception rolls back a transaction opened here and is then rethrown.
    if (own) DB.Rollback();
    throw;
  }
}

}  // namespace sharert
