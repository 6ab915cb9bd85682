/*
 * Keeps a registry of the project's tables and implements the project object built on it.
 * AddProjectTables fills one global TPrjTableList from SHARERT_PROJECT_TABLES, recording for each
 * table how to make rows, copy list rows and relink rows to the project's summary list; Prj_Tables
 * builds that registry on first use. TTableRows reads list tables directly and reaches detail
 * tables through their master rows, with TKeyIndex matching detail rows to masters by key columns.
 * TProjectData binds undo kinds to its published lists, clones itself, and builds review copies
 * that swap roles with its FSndPrj companion. It loads and saves through TProjectLoader and
 * TProjectSaver, holding a shared flock on the project file and a temporary working copy, and asks
 * the host for libraries through a replaceable global TProjectServices whose default methods
 * raise.
 */
#include "Share/project/uProjectData.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Share/project/uProjectLoader.h"
#include "Share/project/uProjectSaver.h"
#include "Share/project/uSaveThread.h"
#include "Share/project/uTablePublishing.h"
#include "Share/storage/KvnDatabase.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <unordered_map>

#include "Share/core/uCommon.h"
#include "Share/core/uZELKConst.h"
#include "Share/core/uZELKError.h"
#include "Share/platform/Library.h"
#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"

namespace sharert {

// Cleared by uprojectdata_unit::Fin; nothing in this file assigns it.
std::string Project_Version_Cur;

// ---------------------------------------------------------------------------------------------
// The table registry

namespace {

// Rows that resolve resources are made with the summary list and have SetGLJHZList.
template <class R>
concept ResolvesResources = requires(R& r, TGLJHZList* s) { r.SetGLJHZList(s); };
// List classes that have RelinkMixRatios get it as their Relink hook through ListRelink.
template <class L>
concept HasMixRatios = requires(L& l) { l.RelinkMixRatios(); };

// Make hook of every registered table. Rows that resolve resources receive the summary list given
// to NewRecord; other rows ignore it, and the comma expression only marks the parameter as used.
template <class R> TBaseUndoObject* MakeRow(TGLJHZList* Summary) {
  if constexpr (ResolvesResources<R>)
    return new R(Summary);
  else
    return (void)Summary, new R();
}

// Appends copies of the rows of From (a list of class L) to To, keeping their identifiers; a
// list with CloneItemsFrom copies in one batch.
template <class L> void CopyListRows(const TCustomObjList& From, TCustomObjList& To) {
  // Checked at compile time for each list class; CloneListInto is the fallback that works on any
  // TCustomObjList.
  if constexpr (requires(L& l, const L& f) { l.CloneItemsFrom(f); })
    static_cast<L&>(To).CloneItemsFrom(static_cast<const L&>(From));
  else
    TBaseUndoObject::CloneListInto(From, To);
}

// Points each non-null row of a detail list at Summary; null entries are skipped.
template <class R> void RelinkRows(TCustomObjList& Rows, TGLJHZList* Summary) {
  for (TCustomObject* o : Rows)
    if (o) static_cast<R*>(o)->SetGLJHZList(Summary);
}
// Has the shape of the Relink hook; the summary argument goes unused because the list relinks its
// own mix ratios.
template <class L> void RelinkMixRatios(TCustomObjList& Rows, TGLJHZList*) { static_cast<L&>(Rows).RelinkMixRatios(); }

// Relink hook for detail tables. It exists only when the record class resolves resources; other
// tables keep a null hook, which every caller tests before calling.
template <class R> constexpr auto DetailRelink() -> void (*)(TCustomObjList&, TGLJHZList*) {
  if constexpr (ResolvesResources<R>)
    return &RelinkRows<R>;
  else
    return nullptr;
}
// Relink hook for list tables, chosen by the list class rather than by the record class.
template <class L> constexpr auto ListRelink() -> void (*)(TCustomObjList&, TGLJHZList*) {
  if constexpr (HasMixRatios<L>)
    return &RelinkMixRatios<L>;
  else
    return nullptr;
}

// Splits "A,B" into its names.
std::vector<std::string> ColumnNames(const char* Text) {
  // Empty pieces in the middle are kept, so "A,,B" gives three names. A trailing comma adds
  // nothing: "A," gives only "A", because the loop stops once the rest is empty. An empty text
  // gives no names.
  std::vector<std::string> r;
  for (std::string_view v(Text); !v.empty();) {
    size_t k = v.find(',');
    r.emplace_back(v.substr(0, k));
    // npos means the last piece was just taken, so the view is emptied to end the loop.
    v = k == v.npos ? std::string_view() : v.substr(k + 1);
  }
  return r;
}

// Expands SHARERT_PROJECT_TABLES once with three row macros, so each entry of that macro becomes
// one TPrjTable, in declaration order, as a list, detail or single-record table.
void AddProjectTables(TPrjTableList& Tables) {
// List tables. FullCopyOnly is set when the Copy token is spelled Full, and Indicator when Owner
// is spelled Zb; both tests compare the macro's token text. CopyTablesFrom skips both kinds, and
// CloneEx copies the FullCopyOnly ones.
#define SHARERT_REGISTER_LIST_(Table, Record, Owner, List, ListClass, KindNo, Copy) \
  {                                                                                \
    TPrjTable* t = Tables.AddTable(Table, Record::StaticClass(), #List);           \
    t->Kind = KindNo;                                                              \
    t->FullCopyOnly = std::string_view(#Copy) == "Full";                           \
    t->Indicator = std::string_view(#Owner) == "Zb";                               \
    t->Make = &MakeRow<Record>;                                                    \
    t->Relink = ListRelink<ListClass>();                                           \
    t->CopyRows = &CopyListRows<ListClass>;                                        \
  }
// Detail tables get no list property of their own. Their rows sit in the MasterKind child list of
// each master row, matched by the detail's Link columns against the master's Key columns.
#define SHARERT_REGISTER_DETAIL_(Table, Record, Master, Link, Key, Kind) \
  {                                                                      \
    TPrjTable* t = Tables.AddTable(Table, Record::StaticClass(), "");    \
    t->MasterTable = Master;                                             \
    t->LinkColumns = ColumnNames(Link);                                  \
    t->KeyColumns = ColumnNames(Key);                                    \
    t->MasterKind = Kind;                                                \
    t->Make = &MakeRow<Record>;                                          \
    t->Relink = DetailRelink<Record>();                                  \
  }
// Single-record tables name a published record (SingleProp) instead of a list; Attach and Gather
// reach that record through it.
#define SHARERT_REGISTER_SINGLE_(Table, Record, Member)                \
  {                                                                    \
    TPrjTable* t = Tables.AddTable(Table, Record::StaticClass(), "");  \
    t->SingleProp = #Member;                                           \
    t->Make = &MakeRow<Record>;                                        \
  }
  SHARERT_PROJECT_TABLES(SHARERT_REGISTER_LIST_, SHARERT_REGISTER_DETAIL_, SHARERT_REGISTER_SINGLE_)
#undef SHARERT_REGISTER_LIST_
#undef SHARERT_REGISTER_DETAIL_
#undef SHARERT_REGISTER_SINGLE_
}

// Built by uprojectdata_unit::Init and reset by Fin; Prj_Tables rebuilds it when it is missing.
std::unique_ptr<TPrjTableList> g_PrjTables;

}  // namespace

// Looks on the project first and then on its TZBPrjData, so tables owned by either are reached
// through the project. An empty ListPropName, as detail and single tables have, gives null.
TCustomObjList* TPrjTable::ObjList(const TProjectData* Project) const {
  if (ListPropName.empty() || !Project) return nullptr;
  if (TCustomObjList* l = GetPublishedList(Project, ListPropName)) return l;
  return ZbObjList(Project->ZBPrjData());
}

// Searches only the TZBPrjData's published lists; used when rows are read for a TZBPrjData on its
// own.
TCustomObjList* TPrjTable::ZbObjList(const TZBPrjData* Data) const {
  if (ListPropName.empty() || !Data) return nullptr;
  return GetPublishedList(Data, ListPropName);
}

// Prefers the registered Make hook, and otherwise uses the class factory when the class is an undo
// object. NewObject reaches the factory branch through a table built on the spot; a class that
// fits neither case raises.
TBaseUndoObject* TPrjTable::NewRecord(TGLJHZList* Summary) const {
  if (Make) return Make(Summary);
  if (ClassType && ClassType->InheritsFrom(TBaseUndoObject::StaticClass()) && ClassType->Factory)
    return static_cast<TBaseUndoObject*>(ClassType->Create());
  throw Exception("TProjectData.NewObject Error: unknow class type");
}

// The list owns each table. The returned pointer stays valid while the vector grows, because each
// table sits behind its own unique_ptr, and it lasts until SetRows replaces the table or the list
// is destroyed.
TPrjTable* TPrjTableList::AddTable(std::string TableName, TCustomObjectClass ClassType, std::string ListPropName) {
  auto t = std::make_unique<TPrjTable>();
  t->TableName = std::move(TableName);
  t->ClassType = ClassType;
  t->ListPropName = std::move(ListPropName);
  FItems.push_back(std::move(t));
  return FItems.back().get();
}

// Linear, case-blind search; if names repeat, the first registered table wins.
TPrjTable* TPrjTableList::GetPrjTable(std::string_view Name) const {
  for (const auto& t : FItems)
    if (SameText(t->TableName, Name)) return t.get();
  return nullptr;
}

TCustomObjList* TPrjTableList::GetPrjObjList(const TProjectData* Project, std::string_view Name) const {
  TPrjTable* t = GetPrjTable(Name);
  return t ? t->ObjList(Project) : nullptr;
}

TCustomObjList* TPrjTableList::GetZbPrjObjList(const TZBPrjData* Data, std::string_view Name) const {
  TPrjTable* t = GetPrjTable(Name);
  return t ? t->ZbObjList(Data) : nullptr;
}

TPrjTable* TPrjTableList::Rows(int32_t Index) const {
  // Signed index, so negatives are rejected as well as indexes past the end.
  if (Index < 0 || Index >= Count()) throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[size_t(Index)].get();
}

// Takes ownership of Table even when the index is bad: Table is deleted before the exception, so
// the caller never frees it. The table previously at Index is deleted by reset.
void TPrjTableList::SetRows(int32_t Index, TPrjTable* Table) {
  if (Index < 0 || Index >= Count()) {
    delete Table;
    throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
  }
  FItems[size_t(Index)].reset(Table);
}

// Orders the tables by list property name, descending and case-blind. Tables with an empty name,
// such as detail and single tables, compare lowest and so move after every list table. stable_sort
// keeps registration order among tables with equal names.
void TPrjTableList::SortByMasterDetail() {
  std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) {
    return CompareText(a->ListPropName, b->ListPropName) > 0;
  });
}

// Called by Init on each freshly made registry, so kinds and lookups see the sorted order.
void TPrjTableList::RegisterProjectTables() {
  AddProjectTables(*this);
  SortByMasterDetail();
}

// InitializeLibrary is expected to build the registry. If it is still missing, for example after
// Fin ran, Init builds it directly, so the returned reference is always to a live list.
TPrjTableList& Prj_Tables() {
  if (!g_PrjTables) InitializeLibrary();
  // Asked for after the library stopped: built again for the caller.
  if (!g_PrjTables) uprojectdata_unit::Init();
  return *g_PrjTables;
}

// ---------------------------------------------------------------------------------------------
// Rows of detail and single-record tables

namespace {

// Columns of a record class read as one key: a single integer column as a number, anything
// else as text (texts upper-cased, so that they compare case-blind).
class TKeyColumns {
public:
  // Column indexes and kinds are read from one sample row and reused for every row passed later,
  // so those rows must be of Sample's class. A column the class lacks raises with the table's
  // name.
  TKeyColumns(const TBaseUndoObject& Sample, const std::vector<std::string>& Names, const std::string& Table) {
    for (const std::string& n : Names) {
      int32_t i = Sample.IndexOfProp(n);
      if (i < 0) throw Exception("table " + Table + ": " + Sample.ClassName() + " has no column " + n);
      FProps.push_back({i, Sample.PropTypeKind(i)});
    }
    // Numeric only for exactly one integer or int64 column. A single ptkInteger "ID" is numeric;
    // "A,B" or a single string column falls back to text.
    FNumeric = FProps.size() == 1 && (FProps[0].Kind == ptkInteger || FProps[0].Kind == ptkInt64);
  }
  bool Numeric() const { return FNumeric; }
  // Meaningful only when Numeric() holds; the first column is read as int64 or as an ordinal.
  int64_t Number(const TBaseUndoObject& R) const {
    return FProps[0].Kind == ptkInt64 ? R.Get_Int64Prop(FProps[0].Index) : R.Get_OrdProp(FProps[0].Index);
  }
  // Appends each column's value followed by a \x01 separator. The separator keeps ("AB","C") and
  // ("A","BC") apart: they give "AB\x01C\x01" and "A\x01BC\x01".
  std::string Text(const TBaseUndoObject& R) const {
    std::string k;
    for (const TProp& p : FProps) {
      Variant v = R.Get_PropValue(p.Index, p.Kind);
      k += p.Kind == ptkString || p.Kind == ptkWString ? UpperCase(v.AsString()) : v.AsString();
      k += '\x01';
    }
    return k;
  }
  // Copies the values of From's columns (Source) into these columns of To, where they differ.
  void CopyFrom(const TKeyColumns& Source, const TBaseUndoObject& From, TBaseUndoObject& To) const {
    // Columns are paired by position, and pairing stops at the shorter list. A value is written
    // only where it differs, so rows whose links already match get no setter calls.
    for (size_t i = 0; i < FProps.size() && i < Source.FProps.size(); ++i) {
      const TProp& d = FProps[i];
      const TProp& s = Source.FProps[i];
      // The integer-to-integer case copies without building Variants.
      if (d.Kind == ptkInteger && s.Kind == ptkInteger) {
        int32_t v = From.Get_OrdProp(s.Index);
        if (To.Get_OrdProp(d.Index) != v) To.Set_OrdProp(d.Index, v);
        continue;
      }
      Variant v = From.Get_PropValue(s.Index, s.Kind);
      if (!(To.Get_PropValue(d.Index, d.Kind) == v)) To.Set_PropValue(d.Index, v, d.Kind);
    }
  }

private:
  struct TProp {
    int32_t Index;
    TPropTypeKind Kind;
  };
  std::vector<TProp> FProps;
  bool FNumeric = false;
};

}  // namespace

// The masters of one master table by their key columns (the first master of each key), as a
// number or as text as the links that look them up need; and the link readers of the detail
// tables that use them.
struct TTableRows::TKeyIndex {
  // The master table; with KeyColumns it identifies this index for reuse by IndexOf.
  const TPrjTable* Master = nullptr;
  std::vector<std::string> KeyColumns;
  TCustomObjList* Masters = nullptr;
  // Made from the first non-null master, and null until the first lookup.
  std::unique_ptr<TKeyColumns> Key;
  std::unordered_map<int64_t, TBaseUndoObject*> ByNumber;
  std::unordered_map<std::string, TBaseUndoObject*> ByText;
  bool NumbersBuilt = false, TextsBuilt = false;
  // One link reader per detail table, each made from the first row of that detail that is looked
  // up.
  std::vector<std::pair<const TPrjTable*, std::unique_ptr<TKeyColumns>>> Links;

  // Numeric lookup is used only when the master key and the detail link are both single integer
  // columns. Otherwise both sides are compared as text, so an integer link matched against a
  // string key compares their text forms, upper-cased where a side is a string.
  TBaseUndoObject* Find(const TPrjTable& Detail, const TBaseUndoObject& Row) {
    // The link reader is made before the masters are checked, so a detail row missing a link
    // column raises even when the master list is empty.
    const TKeyColumns& link = LinkOf(Detail, Row);
    if (!Key && !MakeKey()) return nullptr;  // no masters
    if (Key->Numeric() && link.Numeric()) {
      // Each map is built once, on first need, and never refreshed, so masters added afterwards
      // are not found through this index.
      if (!NumbersBuilt) Build(true);
      auto it = ByNumber.find(link.Number(Row));
      return it == ByNumber.end() ? nullptr : it->second;
    }
    if (!TextsBuilt) Build(false);
    auto it = ByText.find(link.Text(Row));
    return it == ByText.end() ? nullptr : it->second;
  }

private:
  const TKeyColumns& LinkOf(const TPrjTable& Detail, const TBaseUndoObject& Row) {
    for (auto& [t, l] : Links)
      if (t == &Detail) return *l;
    Links.emplace_back(&Detail, std::make_unique<TKeyColumns>(Row, Detail.LinkColumns, Detail.TableName));
    return *Links.back().second;
  }
  bool MakeKey() {
    for (TCustomObject* o : *Masters)
      if (o) {
        Key = std::make_unique<TKeyColumns>(*static_cast<TBaseUndoObject*>(o), KeyColumns, Master->TableName);
        return true;
      }
    return false;
  }
  // emplace keeps the first master of a duplicate key; later masters with the same key are never
  // returned.
  void Build(bool Numbers) {
    (Numbers ? NumbersBuilt : TextsBuilt) = true;
    if (Numbers) ByNumber.reserve(size_t(Masters->Count()));
    for (TCustomObject* o : *Masters) {
      if (!o) continue;
      auto* m = static_cast<TBaseUndoObject*>(o);
      if (Numbers)
        ByNumber.emplace(Key->Number(*m), m);
      else
        ByText.emplace(Key->Text(*m), m);
    }
  }
};

// A TTableRows reads either a whole project or a TZBPrjData alone; exactly one of FProject and
// FData is set.
TTableRows::TTableRows(TProjectData& Project) : FProject(&Project) {}
TTableRows::TTableRows(TZBPrjData& Data) : FData(&Data) {}
TTableRows::~TTableRows() = default;

TCustomObjList* TTableRows::ListOf(const TPrjTable& Table) const {
  // With a project, ObjList also searches its TZBPrjData; with a TZBPrjData alone, only that
  // object's lists are searched.
  return FProject ? Table.ObjList(FProject) : Table.ZbObjList(FData);
}

// Indexes are shared by detail tables that use the same master and the same key columns, so one
// map serves them all. A master with no list raises.
TTableRows::TKeyIndex& TTableRows::IndexOf(const TPrjTable& Detail, const TPrjTable& Master) {
  for (auto& ix : FIndexes)
    if (ix->Master == &Master && ix->KeyColumns == Detail.KeyColumns) return *ix;
  auto ix = std::make_unique<TKeyIndex>();
  ix->Master = &Master;
  ix->KeyColumns = Detail.KeyColumns;
  ix->Masters = ListOf(Master);
  if (!ix->Masters) throw Exception("table " + Detail.TableName + ": no list of its master table " + Master.TableName);
  FIndexes.push_back(std::move(ix));
  return *FIndexes.back();
}

namespace {
// The master must have rows of its own: a detail named as master raises, so details do not nest.
const TPrjTable& MasterOf(const TPrjTable& Detail) {
  const TPrjTable* m = Prj_Tables().GetPrjTable(Detail.MasterTable);
  if (!m || m->IsDetail()) throw Exception("table " + Detail.TableName + ": no master table " + Detail.MasterTable);
  return *m;
}
}  // namespace

// Places a freshly loaded row. For a single-record table, Row is copied into the project's record
// and stays with the caller. A detail row is moved to the end (Index max) of its master's
// MasterKind child list. When no master matches, Row stays in the caller's unique_ptr and is freed
// there.
void TTableRows::Attach(const TPrjTable& Table, std::unique_ptr<TBaseUndoObject>& Row) {
  if (Table.IsSingle()) {
    // Single records live only on a project, so a TTableRows over a TZBPrjData raises here.
    TCustomObject* single = FProject ? GetPublishedRecord(FProject, Table.SingleProp) : nullptr;
    if (!single) throw Exception("unknow detail table: " + Table.TableName);
    single->Assign(Row.get());
    return;
  }
  if (!Table.IsDetail() || Table.MasterTable.empty()) throw Exception("unknow detail table: " + Table.TableName);
  if (TBaseUndoObject* m = IndexOf(Table, MasterOf(Table)).Find(Table, *Row))
    m->AddListObject(Table.MasterKind, std::numeric_limits<int32_t>::max(), Row.release());
}

// Calls Fn once for a table that has its own list, or once for each master's child list for a
// detail table. Masters without such a child list are skipped, and a detail whose master has no
// list gets no calls.
void TTableRows::ForEachRowList(const TPrjTable& Table, const std::function<void(TCustomObjList&)>& Fn) {
  if (TCustomObjList* l = ListOf(Table)) return Fn(*l);
  if (!Table.IsDetail() || Table.MasterTable.empty()) return;
  TCustomObjList* masters = ListOf(MasterOf(Table));
  if (!masters) return;
  for (TCustomObject* o : *masters)
    if (TCustomObjList* rows = o ? static_cast<TBaseUndoObject*>(o)->ChildList(Table.MasterKind) : nullptr) Fn(*rows);
}

// Returns the table's own list with Temporary false. Otherwise Temporary is true and the list is
// made here for the caller to delete. For a detail table it holds the rows gathered from every
// master, with their link columns set; for an unknown table it is empty.
TCustomObjList* TTableRows::RowsOf(const std::string& TableName, bool& Temporary) {
  const TPrjTable* t = Prj_Tables().GetPrjTable(TableName);
  if (TCustomObjList* l = t ? ListOf(*t) : nullptr) {
    Temporary = false;
    return l;
  }
  Temporary = true;
  auto r = std::make_unique<TCustomObjList>(false);
  if (t && t->IsDetail()) Gather(*t, *r, true);
  return r.release();
}

// Single tables add the project's record itself; other tables go through GatherDetails as a batch
// of one job.
void TTableRows::Gather(const TPrjTable& Table, TCustomObjList& Into, bool SetLinks) {
  if (Table.IsSingle()) {
    if (TCustomObject* single = FProject ? GetPublishedRecord(FProject, Table.SingleProp) : nullptr) Into.Add(single);
    return;
  }
  GatherDetails({{&Table, &Into}}, SetLinks);
}

// Jobs are grouped by master table name, compared case-blind, with the first unhandled job as the
// group's lead. Within a group, the rows of each part are appended in master order. With SetLinks,
// each appended row's link columns take its master's key values.
void TTableRows::GatherDetails(const std::vector<TGatherJob>& Jobs, bool SetLinks) {
  // The detail tables of one master table are gathered in one pass over its records, each
  // master visited once for all of them.
  std::vector<bool> done(Jobs.size(), false);
  for (size_t g = 0; g < Jobs.size(); ++g) {
    if (done[g]) continue;
    const TPrjTable& lead = *Jobs[g].Table;
    struct TPart {
      const TPrjTable* Table;
      TCustomObjList* Into;
      std::unique_ptr<TKeyColumns> Key, Link;
    };
    std::vector<TPart> parts;
    // Only jobs at or after g are scanned, because every earlier job is already done.
    for (size_t j = g; j < Jobs.size(); ++j)
      if (!done[j] && SameText(Jobs[j].Table->MasterTable, lead.MasterTable)) {
        done[j] = true;
        // Group members that are not detail tables are marked done but gather nothing.
        if (Jobs[j].Table->IsDetail() && !Jobs[j].Table->IsSingle()) parts.push_back({Jobs[j].Table, Jobs[j].Into, {}, {}});
      }
    // A group with no detail part, or a lead with no master table name, gathers nothing.
    if (parts.empty() || lead.MasterTable.empty()) continue;
    const TPrjTable& master = MasterOf(lead);
    TCustomObjList* masters = ListOf(master);
    if (!masters) continue;
    for (TCustomObject* o : *masters) {
      if (!o) continue;
      auto* m = static_cast<TBaseUndoObject*>(o);
      for (TPart& part : parts) {
        const TPrjTable& Table = *part.Table;
        TCustomObjList& Into = *part.Into;
        const size_t first = size_t(Into.Count());
        // Uses the child list when the master exposes one; otherwise the children are read one by
        // one through the undo interface.
        if (TCustomObjList* rows = m->ChildList(Table.MasterKind)) {
          Into.SetCapacity(Into.Count() + rows->Count());
          for (TCustomObject* r : *rows)
            if (r) Into.Add(r);
        } else {
          for (int32_t i = 0, n = m->ObjectCount(Table.MasterKind); i < n; ++i)
            if (TBaseUndoObject* r = m->GetObject(Table.MasterKind, i)) Into.Add(r);
        }
        if (!SetLinks) continue;
        // Only rows appended for this master are touched, starting at first, so rows gathered
        // earlier keep their own master's values.
        for (size_t i = first; i < size_t(Into.Count()); ++i) {
          auto* r = static_cast<TBaseUndoObject*>(Into.List()[i]);
          // The key and link readers are made once per part, from the first master and row seen,
          // then reused for every master.
          if (!part.Key) part.Key = std::make_unique<TKeyColumns>(*m, Table.KeyColumns, master.TableName);
          if (!part.Link) part.Link = std::make_unique<TKeyColumns>(*r, Table.LinkColumns, Table.TableName);
          part.Link->CopyFrom(*part.Key, *m, *r);
        }
      }
    }
  }
}

namespace uprojectdata_unit {

// Builds into a local first, so g_PrjTables is set only once registration has succeeded; an
// exception leaves it null.
void Init() {
  if (g_PrjTables) return;
  auto t = std::make_unique<TPrjTableList>();
  t->RegisterProjectTables();
  g_PrjTables = std::move(t);
}

// After this the registry is gone; a later Prj_Tables call builds it again.
void Fin() {
  MsgOut("uProjectData finalization");
  g_PrjTables.reset();
  Project_Version_Cur.clear();
  MsgOut("uProjectData finalization...end");
}

}  // namespace uprojectdata_unit

// ---------------------------------------------------------------------------------------------
// Services

namespace {
// Not owned here. SetProjectServices returns the previous pointer, so a caller can put it back.
TProjectServices* g_Services = nullptr;
}

TProjectServices* ProjectServices() { return g_Services; }

TProjectServices* SetProjectServices(TProjectServices* Services) {
  TProjectServices* old = g_Services;
  g_Services = Services;
  return old;
}

// Every default service that needs the host throws from here, with the service's name in the
// error.
void TProjectServices::Missing(const char* Service) {
  throw EZELKError::OfClass("TProjectServices", Service, std::string("未提供服务: ") + Service);
}

// Missing always throws, so these defaults do not return.
TBaseDekPrj* TProjectServices::GetSysDek(int32_t) { Missing("GetSysDek"); }
TBaseDekPrj* TProjectServices::GetSysDekEx(int32_t) { Missing("GetSysDekEx"); }
TSysProject* TProjectServices::GetSysProject() { Missing("GetSysProject"); }
std::string TProjectServices::GetTemplateFileName(int32_t) { Missing("GetTemplateFileName"); }
std::unique_ptr<IXXJFileSet> TProjectServices::NewXXJFileSet() { Missing("NewXXJFileSet"); }
void TProjectServices::InitParamXMJJPriceInfo(TParamXMJJ&, int32_t) { Missing("InitParamXMJJPriceInfo"); }
// The only default that does not raise; with no host it reports no rows.
bool TProjectServices::GetBgtRuleRows(int32_t, int32_t, std::vector<TBgtRuleRow>&) { return false; }

namespace {
// With no services installed this returns a static default whose methods raise the missing-service
// error, so callers need no null check.
TProjectServices& Services(const char* Service) {
  if (!g_Services) {
    static TProjectServices none;
    return none;  // every request of the default raises the missing-service error
  }
  (void)Service;
  return *g_Services;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Object kinds

namespace {

// The names of the object kinds in messages: the single objects, then every table list with a
// kind, called by its list (the base market prices by their class).
const std::array<const char*, kPrjObjKinds>& KindNames() {
  // Built once, on first call. Kinds with no table stay empty; 0, 1 and 13 are the single objects,
  // and 27 is written after the table names, replacing any name a table gave it.
  static const std::array<const char*, kPrjObjKinds> names = [] {
    std::array<const char*, kPrjObjKinds> n;
    n.fill("");
    n[0] = "UIState";
    n[1] = "PrjInfo";
    n[13] = "ZBPrjData";
#define SHARERT_KIND_NAME_(Table, Record, Owner, List, ListClass, Kind, Copy) \
  if (Kind >= 0) n[size_t(Kind)] = #List;
    SHARERT_PROJECT_TABLES(SHARERT_KIND_NAME_, SHARERT_TABLE_SKIP_, SHARERT_TABLE_SKIP_)
#undef SHARERT_KIND_NAME_
    n[27] = "MarketPriceList";
    return n;
  }();
  return names;
}

// The single-object kinds, plus the item list kind that AddPartPrepareObjects leaves out.
constexpr int32_t kKindUIState = 0, kKindPrjInfo = 1, kKindXMJJ = 2, kKindZBPrjData = 13;

bool SingleKind(int32_t Kind) { return Kind == kKindUIState || Kind == kKindPrjInfo || Kind == kKindZBPrjData; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TProjectData

TProjectData::TProjectData()
    : FZBPrjData(new TZBPrjData(this)),
      FUIState(new TUIState()),
      FJXDEList(new TJXDEList()),
      FSystemVarList(new TSystemVarList()),
      FPriceMapList(new TPriceMapList()),
      FSpeciaFeeList(new TSpeciaFeeList()) {
  // BindKinds needs every published list to exist, so it runs after all the members are created;
  // it also forces the table registry to be built.
  BindKinds();
}

// The lock is dropped first. The working copy is a temporary file and is deleted here.
TProjectData::~TProjectData() {
  UnLockPrjFile();
  FXXJFiles.reset();
  FObjectList.Clear();
  if (!FWorkingCopy.empty()) std::remove(FWorkingCopy.c_str());
}

namespace {
// The project's published properties in their published order.
constexpr std::string_view kPrjPublished[] = {"PrjInfo", "XMJJList", "GLJHZList", "FeeMngList", "PrcAnalMngList", "PriceExprList", "PrjOptionList", "SCHZList", "JXZMList", "JXZM_GLDEList", "XMJJ_JXDEList", "UserGLJFLList", "UserGLJFLDetailList", "PrjAddInfoList", "PrjPhaseList", "PrjPhaseFeeFileList", "PrjPhaseGLJHZList", "PrjPhaseXMJJList", "XMJJ_SMList", "CompQtyExprList", "GLDECompQtyExprList", "Version", "DocMngList", "ExamGLJList", "ExamZGJCLList", "ExamJGCLList", "ExamYGCLList", "ReformInfoList", "UsingMarketPriceList", "XMJJ_DELXList", "XMJJ_PrcAnalList", "XMJJKJList", "MktPrcFiles", "MktPrcRanges", "XMJJ_GLFLList", "ZBPrjData", "DetailTableInfoList", "XMJJ_FeeList", "PrjPhaseMarketPriceDateList", "PrjPhaseMarketPriceFileList", "BlobMngList", "GLJHZ_CalExprList", "AuditGLJHZList", "AuditXMJJList", "AuditFeeList", "BorrowDEZMAdjustList", "BaseMarketPriceList", "TCGLJList", "TCGLJ_QFList"};
}  // namespace

// PublishInOrder is given the order of kPrjPublished and the names in kRows. The lambda declares
// whichever property matches Name: five members by hand, and the table lists through
// SHARERT_DECLARE_TABLE_LIST.
void TProjectData::DeclareProperties(TPropDeclarer<TProjectData>& d) {
  using Self = TProjectData;
  static constexpr std::string_view kRows[] = {SHARERT_TABLE_LIST_NAMES(Prj)};
  PublishInOrder(kPrjPublished, kRows, [&d](std::string_view Name) {
    if (Name == "PrjInfo") d.Prop("PrjInfo", &Self::FPrjInfo);
    if (Name == "Version") d.Prop("Version", &Self::FVersion);
    if (Name == "XMJJ_PrcAnalList") d.Prop("XMJJ_PrcAnalList", &Self::FXMJJ_PrcAnalList);
    if (Name == "BorrowDEZMAdjustList") d.Prop("BorrowDEZMAdjustList", &Self::FBorrowDEZMAdjustList);
    if (Name == "ZBPrjData") d.Prop("ZBPrjData", &Self::FZBPrjData);
    SHARERT_DECLARE_TABLE_LIST(Prj, Name)
  });
}

// Caches, for each undo kind, the list published under the table's list name; tables with a kind
// out of range are skipped. CopyTablesFrom calls this again after replacing FZBPrjData.
void TProjectData::BindKinds() {
  const TPrjTableList& tables = Prj_Tables();
  for (int32_t i = 0; i < tables.Count(); ++i) {
    const TPrjTable& t = *tables.Rows(i);
    if (t.Kind < 0 || t.Kind >= kPrjObjKinds) continue;
    FKinds[size_t(t.Kind)] = GetPublishedList(this, t.ListPropName);
    // A registered kind with no published list raises, so the registry and the published
    // properties must agree.
    if (!FKinds[size_t(t.Kind)]) throw Exception("TProjectData: no list " + t.ListPropName);
  }
}

void TProjectData::SetPrjFile(const std::string& Value) {
  // Paths are compared exactly: on this file system "A.zky" and "a.zky" are two files, and
  // keeping the old spelling would send the next save to the other one.
  FPrjFile = Value;
}

// Marking the project modified also sets optPrjDataCalculated false; clearing the flag leaves that
// option alone.
void TProjectData::SetModified(bool Value) {
  FModified = Value;
  if (Value) FPrjOptionList->MakePrjOption("optPrjDataCalculated")->SetBoolValue(false);
}

void TProjectData::FreeCompanions() {
  FSndPrj.reset();
  FOldPrj1.reset();
  FOldPrj2.reset();
}

// ---- undo interface ----

TCustomObjList* TProjectData::KindList(int32_t Kind) const {
  // Out-of-range kinds, and kinds no table bound, give null.
  return Kind >= 0 && Kind < kPrjObjKinds ? FKinds[size_t(Kind)] : nullptr;
}

std::string TProjectData::KindName(int32_t Kind) {
  return Kind >= 0 && Kind < kPrjObjKinds ? KindNames()[size_t(Kind)] : "";
}

// Out-of-range kinds raise, single kinds count 1, and a kind with no bound list counts 0.
int32_t TProjectData::ObjectCount(int32_t Kind) const {
  if (Kind < 0 || Kind >= kPrjObjKinds) RaiseUndoError("Error ListIndex..");
  if (SingleKind(Kind)) return 1;
  TCustomObjList* l = FKinds[size_t(Kind)];
  return l ? l->Count() : 0;
}

// Single kinds ignore Index. For list kinds, a kind with no bound list raises.
TBaseUndoObject* TProjectData::GetObject(int32_t Kind, int32_t Index) const {
  switch (Kind) {
    case kKindUIState: return FUIState.get();
    case kKindPrjInfo: return FPrjInfo.get();
    case kKindZBPrjData: return FZBPrjData.get();
  }
  TCustomObjList* l = KindList(Kind);
  if (!l) RaiseUndoError("Error ListIndex");
  return static_cast<TBaseUndoObject*>(l->GetItem(Index));
}

// Takes ownership of Child. It is freed before the error when the kind has no list, and keep holds
// it while RelinkDetails runs, so it is also freed if relinking throws.
void TProjectData::AddListObject(int32_t Kind, int32_t Index, TBaseUndoObject* Child) {
  TCustomObjList* l = KindList(Kind);
  if (!l) {
    delete Child;
    RaiseUndoError("no such listname");
  }
  // A record put back by undo may come from a copy whose rows resolve resources elsewhere.
  std::unique_ptr<TBaseUndoObject> keep(Child);
  RelinkDetails(*Child, Kind);
  Child = keep.release();
  InsertChild(*l, Index, Child);
}

void TProjectData::DeleteListObject(int32_t Kind, int32_t Index, int32_t ObjectId) {
  TCustomObjList* l = KindList(Kind);
  if (!l) RaiseUndoError("no such listname");
  DeleteChildById(*l, Index, ObjectId, "DeleteListObject " + KindName(Kind));
}

void TProjectData::ExchangeListObject(int32_t Kind, int32_t ObjectId, int32_t NewIndex) {
  TCustomObjList* l = KindList(Kind);
  if (!l) RaiseUndoError("no such listname");
  MoveChildById(*l, ObjectId, NewIndex, KindName(Kind));
}

// Registers every object of every kind except the item list and the TZBPrjData as prepared with
// the undo manager.
void TProjectData::AddPartPrepareObjects() {
  TUndoManager* m = UndoManager();
  for (int32_t k = 0; k < kPrjObjKinds; ++k) {
    if (k == kKindXMJJ || k == kKindZBPrjData) continue;
    for (int32_t i = 0, n = ObjectCount(k); i < n; ++i)
      if (TBaseUndoObject* o = GetObject(k, i)) m->PreparedObjects.Add(o);
  }
}

// ---- tables ----

TBaseUndoObject* TProjectData::NewObject(TCustomObjectClass ClassType) {
  // Uses the first table registered with this class, which gives resource-resolving rows this
  // project's summary list. An unregistered class goes through a temporary table to its class
  // factory, or raises.
  const TPrjTableList& tables = Prj_Tables();
  for (int32_t i = 0; i < tables.Count(); ++i)
    if (tables.Rows(i)->ClassType == ClassType) return tables.Rows(i)->NewRecord(GLJHZList());
  TPrjTable none;
  none.ClassType = ClassType;
  return none.NewRecord(nullptr);
}

TCustomObjList* TProjectData::ListByTable(const std::string& TableName, bool& Temporary) {
  // Temporary has the meaning given by TTableRows::RowsOf; the TTableRows and its indexes are
  // dropped on return.
  return TTableRows(*this).RowsOf(TableName, Temporary);
}

// Finds the list table of Kind, then relinks Master's child lists to this project's summary list
// for each detail table of that master that has a relink hook. A kind with no table does nothing.
void TProjectData::RelinkDetails(TBaseUndoObject& Master, int32_t Kind) {
  const TPrjTableList& tables = Prj_Tables();
  const TPrjTable* master = nullptr;
  for (int32_t i = 0; i < tables.Count() && !master; ++i)
    if (tables.Rows(i)->Kind == Kind) master = tables.Rows(i);
  if (!master) return;
  for (int32_t i = 0; i < tables.Count(); ++i) {
    const TPrjTable& d = *tables.Rows(i);
    if (!d.Relink || !SameText(d.MasterTable, master->TableName)) continue;
    if (TCustomObjList* rows = Master.ChildList(d.MasterKind)) d.Relink(*rows, GLJHZList());
  }
}

// Clears every list table, whether it lives on the project or on its TZBPrjData, then the single
// records. A table whose list cannot be found raises, and the lists after it are left as they
// were.
void TProjectData::ClearProjectData() {
  TPrjTableList& tables = Prj_Tables();
  for (int32_t i = 0; i < tables.Count(); ++i) {
    TPrjTable* t = tables.Rows(i);
    if (t->ListPropName.empty()) continue;
    TCustomObjList* l = t->ObjList(this);
    if (!l) throw Exception("project list is nil");
    l->Clear();
  }
  FPrjInfo->ClearPropValue();
  FVersion->ClearPropValue();
  FZBPrjData->ClearPrjData();
}

// Empties the three link lists and resets the audit states. Each item loses every B and b from
// ReformLabel, so "PBxb" becomes "Px", and its braced comment text through ClearSPYJ.
void TProjectData::ClearAuditData() {
  FAuditGLJHZList->Clear();
  FAuditXMJJList->Clear();
  FAuditFeeList->Clear();
  for (TCustomObject* o : *FXMJJList) {
    auto* x = static_cast<TXMJJ*>(o);
    x->AuditStatus = 0;
    std::string label;
    label.reserve(x->ReformLabel.size());
    for (char c : x->ReformLabel)
      if (c != 'B' && c != 'b') label += c;
    x->ReformLabel = label;
    ClearSPYJ(x->ID());
  }
  for (TCustomObject* o : *FGLJHZList) static_cast<TGLJHZ*>(o)->AuditStatus = 0;
  FPrjInfo->AuditStatus = 0;
}

// Ensures an item with ZMLX_FB and FBID 1 exists. When there is none, a root item (PID 0) with a
// fresh ID is appended.
void TProjectData::CheckFB() {
  for (TCustomObject* o : *FXMJJList) {
    auto* x = static_cast<TXMJJ*>(o);
    if (x->ZMLX == int32_t(ZMLX_FB) && x->FBID == 1) return;
  }
  auto* x = new TXMJJ();
  x->SetID(FXMJJList->NewID());
  x->SetPID(0);
  x->ZMMC = "分部工程";
  x->ZMLX = ZMLX_FB;
  x->FBID = 1;
  x->Sequence = 1;
  x->LRSX = 1;
  x->Show = true;
  x->Visible = true;
  FXMJJList->Add(x);
}

// Mode 1 gives [ZJSX] and any other value gives [LRSX]. For example, Mode 1 with C and J set and
// Flag 0 gives "[ZJSX][C][J]".
std::string SortModeToStr(const TSortMode& Mode) {
  std::string s = Mode.Mode == 1 ? "[ZJSX]" : "[LRSX]";
  if (Mode.C) s += "[C]";
  if (Mode.Z) s += "[Z]";
  if (Mode.J) s += "[J]";
  if (Mode.Flag == 1) s += "[1]";
  return s;
}

// Reads the tags back by substring search on the upper-cased text, so tag order and case don't
// matter: "[c][zjsx]" reads as Mode 1 with C set. Unknown text gives all defaults.
TSortMode StrToSortMode(std::string_view Value) {
  TSortMode m;
  std::string v = UpperCase(Value);
  auto has = [&v](const char* Tag) { return v.find(Tag) != std::string::npos; };
  m.Mode = has("[ZJSX]") ? 1 : 0;
  m.C = has("[C]");
  m.Z = has("[Z]");
  m.J = has("[J]");
  m.Flag = has("[1]") ? 1 : 0;
  return m;
}

TSortMode TProjectData::GetSortMode() const { return StrToSortMode(FPrjOptionList->GetStrValue("optSortMode")); }

void TProjectData::UpdateSortMode(const TSortMode& Mode) {
  FPrjOptionList->MakePrjOption("optSortMode")->SetValue(SortModeToStr(Mode));
}

// Returns the text between the first { and the next }, so "note\r\n{ok}" gives "ok". With no { the
// result is empty; a { with no } gives everything after it.
std::string TProjectData::GetSPYJ(int32_t ItemId) const {
  TXMJJ_SM* sm = FXMJJ_SMList->GetXMJJ_SM(ItemId);
  if (!sm) return "";
  const std::string& c = sm->ReformComment;
  size_t open = c.find('{');
  if (open == std::string::npos) return "";
  size_t close = c.find('}', open + 1);
  return c.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// Keeps the part before the first {, adds a line break when that part is non-empty, then appends
// the new text in braces. For example, "note" with "ok" gives "note\r\n{ok}". The item's record is
// created when it is missing.
std::string TProjectData::WriteSPYJ(int32_t ItemId, const std::string& Text) {
  TXMJJ_SM* sm = FXMJJ_SMList->GetXMJJ_SM(ItemId);
  if (!sm) {
    sm = new TXMJJ_SM();
    sm->ID = ItemId;
    FXMJJ_SMList->Add(sm);
  }
  std::string c = sm->ReformComment.substr(0, sm->ReformComment.find('{'));
  if (!c.empty()) c += "\r\n";
  if (!Text.empty()) c += "{" + Text + "}";
  sm->ReformComment = c;
  return c;
}

// Erases from the first { to the end; the text before it, including any line break, stays.
void TProjectData::ClearSPYJ(int32_t ItemId) {
  if (TXMJJ_SM* sm = FXMJJ_SMList->GetXMJJ_SM(ItemId)) {
    size_t open = sm->ReformComment.find('{');
    if (open != std::string::npos) sm->ReformComment.erase(open);
  }
}

// Any non-zero AuditRole gives the first label, and zero gives the second.
std::string TProjectData::GetRolName() const { return FPrjInfo->AuditRole != 0 ? "审核" : "编制"; }

// ---- libraries ----

TBaseDekPrj* TProjectData::GetDekPrj() const { return Services("GetSysDekEx").GetSysDekEx(FPrjInfo->DEKID); }

// Library lookups go to the installed services; with none installed they raise.
TBaseDekPrj* TProjectData::GetQdkPrj() const { return Services("GetSysDek").GetSysDek(FPrjInfo->QDKID); }

TBaseDekPrj* TProjectData::GetEditDekPrj() const { return Services("GetSysDek").GetSysDek(FEditDekID); }

TSysProject* TProjectData::GetSysProject() { return Services("GetSysProject").GetSysProject(); }

std::string TProjectData::GetTemplateFile() const {
  // QDKID is used when the budget method is in QD_JJFFs, and DEKID otherwise.
  int32_t lib = QD_JJFFs.Contains(FPrjInfo->BudgetMethod) ? FPrjInfo->QDKID : FPrjInfo->DEKID;
  return Services("GetTemplateFileName").GetTemplateFileName(lib);
}

// Services are checked up front because the default GetBgtRuleRows returns false without raising;
// then the rule list of each fee-management row is reloaded.
void TProjectData::ReloadBgtRule() {
  if (!ProjectServices())
    throw EZELKError::OfClass("TProjectServices", "GetBgtRuleRows", "未提供服务: GetBgtRuleRows");
  for (TCustomObject* o : *FFeeMngList) LoadBgtRuleList(*static_cast<TFeeMng*>(o));
}

// ---- fees ----

TPriceExpr* TProjectData::GetDefFeePrcExpr() const {
  return sharert::GetDefFeePrcExpr(*FFeeMngList, *FPriceExprList, FPrjInfo->BudgetRule, FPrjInfo->DEKID);
}

int32_t TProjectData::GetDefFeePrcExprID() const {
  TPriceExpr* e = GetDefFeePrcExpr();
  // -1 when there is no default expression.
  return e ? e->ID : -1;
}

// ---- contents and documents ----

TBlobMng* TProjectData::BlobMng(int32_t Id, bool Load) {
  // Content is loaded on demand from the working copy, once per blob. With no working copy the
  // content is an empty stream, which still counts as loaded. An unknown Id gives null.
  TBlobMng* b = FBlobMngList->FindBlobMng(Id);
  if (b && Load && !b->Content) {
    auto content = std::make_unique<TMemoryStream>();
    if (!FWorkingCopy.empty()) TProjectLoader(this, FWorkingCopy).LoadBlobStream(Id, *content);
    content->SetPosition(0);
    b->Content = std::move(content);
  }
  return b;
}

void TProjectData::FreeDynamicData() {
  // Only blob contents are dropped; BlobMng reloads them from the working copy when asked.
  for (TCustomObject* o : *FBlobMngList) static_cast<TBlobMng*>(o)->Content.reset();
}

void TProjectData::RemoveDocMng(TDocMng* Doc) {
  if (!Doc) return;
  // Deletes the last blob whose BlobID matches the document's ContentID, then removes the document
  // itself.
  for (int32_t i = FBlobMngList->Count() - 1; i >= 0; --i)
    if (FBlobMngList->Rows(i)->BlobID == Doc->ContentID) {
      FBlobMngList->Delete(i);
      break;
    }
  FDocMngList->Remove(Doc);
}

void TProjectData::ClearDocMngList() {
  while (FDocMngList->Count() > 0) RemoveDocMng(FDocMngList->Rows(FDocMngList->Count() - 1));
}

TDocMng* TProjectData::CloneDocMng(TProjectData& Source, const TDocMng& Doc, int32_t Id) {
  // The copy gets the given Id, or a fresh one when Id is 0. Source's content, loaded there if
  // needed, goes into a new blob of this project with its own id, so the two projects never share
  // a blob id.
  auto* copy = static_cast<TDocMng*>(Doc.DoClone());
  copy->ID = Id != 0 ? Id : FDocMngList->NewId();
  copy->ContentID = 0;
  TBlobMng* content = Doc.ContentID != 0 ? Source.BlobMng(Doc.ContentID, true) : nullptr;
  if (content && content->Content) {
    auto* blob = new TBlobMng();
    blob->BlobID = FBlobMngList->NewId();
    blob->LoadContentFromStream(content->Content.get());
    FBlobMngList->Add(blob);
    copy->ContentID = blob->BlobID;
  }
  FDocMngList->Add(copy);
  return copy;
}

// ---- market prices ----

void TProjectData::RefreshMarketPriceDekList() {
  // Collects the distinct trimmed library ids listed comma-separated in the base and in-use market
  // price rows, in first-seen order. Rows " 12, 7" and "7" give 12, then 7.
  FMarketPriceDekList.Clear();
  for (const TMarketPriceList* list : {FBaseMarketPriceList.get(), FUsingMarketPriceList.get()})
    for (TCustomObject* o : *list) {
      std::vector<std::string> pieces;
      DivStrToList(static_cast<TMarketPrice*>(o)->DEKID, ",", pieces, false);
      for (std::string& p : pieces) {
        p = Trim(p);
        if (!p.empty() && FMarketPriceDekList.IndexOf(p) < 0) FMarketPriceDekList.Add(p);
      }
    }
}

void TProjectData::LoadXXJFile() {
  // Reuses the current file set when there is one, or asks services for a new one. The set is
  // detached while it is rebuilt and put back only at the end, so an exception leaves FXXJFiles
  // empty and NeedReloadXXJFile true.
  std::unique_ptr<IXXJFileSet> set = FXXJFiles ? std::move(FXXJFiles) : Services("NewXXJFileSet").NewXXJFileSet();
  set->Clear();
  for (TCustomObject* o : *FMktPrcFiles) {
    auto* f = static_cast<TMktPrcFile*>(o);
    set->AddFile(f->FileName);
    int32_t i = set->Count() - 1;
    // Term infos are set only for files the set reports as present.
    if (set->HasFile(i)) set->SetTermInfos(i, f->Value);
  }
  FXXJFiles = std::move(set);
}

bool TProjectData::NeedReloadXXJFile() const {
  // True when there is no set, the counts differ, or any file name or term info differs at the
  // same position.
  if (!FXXJFiles || FXXJFiles->Count() != FMktPrcFiles->Count()) return true;
  for (int32_t i = 0; i < FMktPrcFiles->Count(); ++i) {
    auto* f = static_cast<TMktPrcFile*>(FMktPrcFiles->GetItem(i));
    if (FXXJFiles->FileName(i) != f->FileName || FXXJFiles->GetTermInfos(i) != f->Value) return true;
  }
  return false;
}

// ---- variable-structure detail tables ----

namespace {
// The only structure described here; InitDetailTableInfo stores this text and DetailTableStructon
// returns it.
constexpr const char* kPrcAnalStructon =
    "{ID||PID||OrderCode||GLJBH||FeeName||Unit||Comment||Visible||VarCode||FeeExpr||Tariff||Fee||TariffExpr||"
    "Sequence}";
}

void TProjectData::InitDetailTableInfo() {
  // The list is cleared first, so calling this again leaves one entry.
  FDetailTableInfoList->Clear();
  auto* info = new TDetailTableInfo();
  info->TableName = "TXMJJ_PrcAnal";
  info->Structon = kPrcAnalStructon;
  FDetailTableInfoList->Add(info);
}

std::string TProjectData::DetailTableStructon(std::string_view TableName) {
  // Compares the table name case-blind; any other table has no structure.
  return SameText(TableName, "TXMJJ_PrcAnal") ? kPrcAnalStructon : "";
}

// ---- copies and roles ----

// Copies every table of Source but the blobs, the table descriptions and the documents. The
// rows that resolve resources are pointed at this project's summary, except in an undo
// snapshot: its copies must keep resolving against the live project, which outlives them.
void TProjectData::CopyTablesFrom(const TProjectData& Source) {
  // Source's manager is working while an undo snapshot is being taken, which is the case the
  // relinking below skips.
  const bool snapshot = Source.Manager() && Source.Manager()->Working;
  FUIState.reset(static_cast<TUIState*>(Source.FUIState->Clone()));
  FPrjInfo.reset(static_cast<TPrjInfo*>(Source.FPrjInfo->Clone()));
  FVersion.reset(static_cast<TVersion*>(Source.FVersion->Clone()));
  // The cloned TZBPrjData is given this project as owner before it replaces the old one.
  std::unique_ptr<TZBPrjData> zb(static_cast<TZBPrjData*>(Source.FZBPrjData->Clone()));
  zb->SetOwner(this);
  FZBPrjData = std::move(zb);

  const TPrjTableList& tables = Prj_Tables();
  for (int32_t i = 0; i < tables.Count(); ++i) {
    const TPrjTable& t = *tables.Rows(i);
    if (t.IsDetail() || t.FullCopyOnly || t.Indicator) continue;  // the indicator data copied itself
    // Detail rows travel inside their masters' rows. FullCopyOnly tables are left to CloneEx.
    t.CopyRows(*t.ObjList(&Source), *t.ObjList(this));
  }
  // These two lists are declared by hand in DeclareProperties, so they are copied here explicitly.
  CloneListInto(*Source.FXMJJ_PrcAnalList, *FXMJJ_PrcAnalList);
  CloneListInto(*Source.FBorrowDEZMAdjustList, *FBorrowDEZMAdjustList);
  if (!snapshot) {
    TTableRows rows(*this);
    for (int32_t i = 0; i < tables.Count(); ++i) {
      const TPrjTable& t = *tables.Rows(i);
      // Each relinkable list, or each master's child list for detail tables, is pointed at this
      // project's summary.
      if (t.Relink) rows.ForEachRowList(t, [&](TCustomObjList& l) { t.Relink(l, GLJHZList()); });
    }
  }
  FEditDekID = Source.FEditDekID;
  FPMPrjID = Source.FPMPrjID;
  FMarketPriceDekList.Assign(Source.FMarketPriceDekList);
  // Kinds are bound again because FZBPrjData was replaced above.
  BindKinds();
}

TBaseUndoObject* TProjectData::DoClone() const {
  // The new project's constructor already bound its kinds; CopyTablesFrom rebinds them after
  // replacing its TZBPrjData.
  auto copy = std::make_unique<TProjectData>();
  copy->CopyTablesFrom(*this);
  return copy.release();
}

TProjectData* TProjectData::CloneEx() const {
  // A deep copy that also clones each companion recursively with CloneEx, and copies the
  // FullCopyOnly tables that Clone leaves out.
  std::unique_ptr<TProjectData> copy(static_cast<TProjectData*>(Clone()));
  if (FSndPrj) copy->FSndPrj.reset(FSndPrj->CloneEx());
  if (FOldPrj1) copy->FOldPrj1.reset(FOldPrj1->CloneEx());
  if (FOldPrj2) copy->FOldPrj2.reset(FOldPrj2->CloneEx());
  const TPrjTableList& tables = Prj_Tables();
  for (int32_t i = 0; i < tables.Count(); ++i) {
    const TPrjTable& t = *tables.Rows(i);
    if (t.FullCopyOnly) t.CopyRows(*t.ObjList(this), *t.ObjList(copy.get()));
  }
  return copy.release();
}

void TProjectData::SwitchToVARN() {
  // Leaves a plain project: companions dropped, audit data cleared and file type Zky4.
  FreeCompanions();
  ClearAuditData();
  FVersion->FileType = "Zky4";
}

// ---- review copies ----

void TProjectData::SaveAsAuditPrjFin(std::unique_ptr<TProjectData>& Project, const std::string& Path) {
  // Requires a review project that has a submitted companion. The submitted copy and a clone of
  // the current review end up as FOldPrj1 and FOldPrj2. The project itself has its audit marks
  // cleared and status set to 2, is made a fresh review by SaveAsAuditPrj, and is saved to its
  // file or to Path.
  if (!Project || Project->FPrjInfo->AuditRole == 0 || !Project->FSndPrj)
    throw Exception("SaveAsAuditPrjFin: 只有审核工程才能转成终审");
  TProjectData& prj = *Project;
  // FSndPrj is moved out before CloneEx runs, so the review clone carries no submitted companion.
  std::unique_ptr<TProjectData> submitted = std::move(prj.FSndPrj);
  submitted->FreeCompanions();
  std::unique_ptr<TProjectData> reviewed(prj.CloneEx());
  reviewed->FreeCompanions();
  for (TCustomObject* o : *prj.FXMJJList) {
    auto* x = static_cast<TXMJJ*>(o);
    x->AuditStatus = 0;
    x->AuditRemark.clear();
  }
  for (TCustomObject* o : *prj.FGLJHZList) {
    auto* r = static_cast<TGLJHZ*>(o);
    r->AuditStatus = 0;
    r->AuditRemark.clear();
  }
  prj.FPrjInfo->AuditStatus = 2;
  prj.FOldPrj1.reset();
  prj.FOldPrj2.reset();
  // Without Restart, FSndPrj becomes a clone of the cleared project. The old companions were reset
  // first, so that clone holds none.
  SaveAsAuditPrj(Project, false);
  Project->FOldPrj1 = std::move(submitted);
  Project->FOldPrj2 = std::move(reviewed);
  // The copies are plain projects now (their files carry no companion of their own).
  for (TProjectData* c : {Project->FSndPrj.get(), Project->FOldPrj1.get(), Project->FOldPrj2.get()})
    c->FVersion->FileType = "Zky4";
  if (Path.empty())
    Project->Save();
  else
    Project->SaveAs(Path);
}

// Makes Project a review of itself. FSndPrj becomes a clone, AuditRole becomes 1, and every item,
// resource and fee of the clone gets a link mapping it to itself. With Restart, the project is
// first switched back to role 0 and stripped of audit data and companions.
void TProjectData::SaveAsAuditPrj(std::unique_ptr<TProjectData>& Project, bool Restart) {
  if (!Project) return;
  if (Restart) {
    LoadByAuditRole(Project, 0);
    Project->ClearAuditData();
    Project->FreeCompanions();
  }
  TProjectData& prj = *Project;
  prj.FSndPrj.reset(prj.CloneEx());
  TProjectData& snd = *prj.FSndPrj;
  prj.FPrjInfo->AuditRole = 1;

  // Every item, resource and fee row starts linked to itself. The lists were emptied, so the
  // links are appended directly: each item is in exactly one of them.
  prj.FAuditXMJJList->Clear();
  prj.FAuditGLJHZList->Clear();
  prj.FAuditFeeList->Clear();
  int32_t seq = 1;
  for (TCustomObject* o : *snd.FXMJJList) {
    auto* link = new TAuditXMJJ();
    link->SndID = link->AudID = static_cast<TXMJJ*>(o)->ID();
    link->Sequence = seq++;
    prj.FAuditXMJJList->Add(link);
  }
  for (TCustomObject* o : *snd.FGLJHZList) {
    auto* r = static_cast<TGLJHZ*>(o);
    auto* link = new TAuditGLJHZ();
    link->SrcBH = link->AuditBH = r->GLJBH;
    link->SrcGYF = link->AuditGYF = r->GYF;
    prj.FAuditGLJHZList->Add(link);
  }
  for (TCustomObject* o : *snd.FFeeMngList)
    for (TCustomObject* f : *static_cast<TFeeMng*>(o)->FeeList()) {
      auto* fee = static_cast<TFee*>(f);
      auto* link = new TAuditFee();
      link->SrcFeeFileID = link->AuditFeeFileId = fee->FeeFileID;
      link->SrcId = link->AuditId = fee->ID;
      prj.FAuditFeeList->Add(link);
    }
  for (TCustomObject* o : *prj.FXMJJList) {
    std::string& label = static_cast<TXMJJ*>(o)->ReformLabel;
    // Only the first P of each label is removed.
    size_t p = label.find('P');
    if (p != std::string::npos) label.erase(p, 1);
  }
  prj.FVersion->FileType = "Zel4";

  // Unless optOrderCodeMode is "1", the clone's items with FBID 1, 5 or 6 get OrdCode numbered 1,
  // 2, and so on per parent in Sequence order. Three such items under PID 4 with Sequence 9, 2 and
  // 5 get 3, 1 and 2.
  if (prj.FPrjOptionList->GetStrValue("optOrderCodeMode") != "1") {
    std::vector<TXMJJ*> items;
    for (TCustomObject* o : *snd.FXMJJList) {
      auto* x = static_cast<TXMJJ*>(o);
      if (x->FBID == 1 || x->FBID == 5 || x->FBID == 6) items.push_back(x);
    }
    std::stable_sort(items.begin(), items.end(), [](TXMJJ* a, TXMJJ* b) { return a->Sequence < b->Sequence; });
    std::map<int32_t, int32_t> counter;  // per parent
    for (TXMJJ* x : items) x->OrdCode = std::to_string(++counter[x->PID()]);
  }
  // The clone keeps no companions of its own.
  snd.FreeCompanions();
}

void TProjectData::LoadByAuditRole(std::unique_ptr<TProjectData>& Project, int32_t Role) {
  // Nothing happens without a companion, or when the role already equals Role.
  if (!Project || !Project->FSndPrj || Project->FPrjInfo->AuditRole == Role) return;
  TProjectData& prj = *Project;
  TProjectData& snd = *prj.FSndPrj;
  // Before the swap, the companion's item and fee links are rebuilt as mirrors of the top
  // project's links with the two sides exchanged; a link with SndID 5 and AudID 9 becomes SndID 9,
  // AudID 5.
  snd.FAuditXMJJList->Clear();
  for (TCustomObject* o : *prj.FAuditXMJJList) {
    auto* l = static_cast<TAuditXMJJ*>(o);
    auto* c = new TAuditXMJJ();
    c->SndID = l->AudID;
    c->AudID = l->SndID;
    c->Sequence = l->Sequence;
    snd.FAuditXMJJList->Add(c);
  }
  snd.FAuditFeeList->Clear();
  for (TCustomObject* o : *prj.FAuditFeeList) {
    auto* l = static_cast<TAuditFee*>(o);
    auto* c = new TAuditFee();
    c->SrcFeeFileID = l->AuditFeeFileId;
    c->SrcId = l->AuditId;
    c->AuditFeeFileId = l->SrcFeeFileID;
    c->AuditId = l->SrcId;
    snd.FAuditFeeList->Add(c);
  }
  // The companion becomes Project and holds the old project as its FSndPrj. Resource links are not
  // mirrored.
  std::unique_ptr<TProjectData> other(prj.FSndPrj.release());
  other->FSndPrj = std::move(Project);
  // The companion inherits the file path when it has none, so Save writes to the same file.
  if (other->FPrjFile.empty()) other->FPrjFile = other->FSndPrj->FPrjFile;
  Project = std::move(other);
}

// Pairs every item of the submitted copy with an item of this review. Items missing from the
// review are cloned with quantities and prices zeroed and AuditStatus 1 on both sides, and their
// resources, with those of their mix ratios, are copied into this summary when missing.
void TProjectData::LoadXMJJAudit() {
  if (!FSndPrj) return;
  TProjectData& snd = *FSndPrj;
  TGLJHZList* summary = FGLJHZList.get();
  // A summary record the review lacks comes over from the submitted copy.
  auto takeResource = [&](const std::string& Code, int32_t Gyf) -> TGLJHZ* {
    if (TGLJHZ* r = summary->Get_GLJHZ(Code, Gyf)) return r;
    TGLJHZ* src = snd.FGLJHZList->Get_GLJHZ(Code, Gyf);
    if (!src) return nullptr;
    auto* copy = static_cast<TGLJHZ*>(src->DoClone());
    summary->Add(copy);
    return copy;
  };
  for (TCustomObject* o : *snd.FXMJJList) {
    auto* c = static_cast<TXMJJ*>(o);
    TAuditXMJJ* link = FAuditXMJJList->FindBySndID(c->ID());
    // An unlinked item is linked to its own ID in both link lists, except when the review has that
    // ID for a different item.
    if (!link || link->AudID == 0) {
      TXMJJ* same = FXMJJList->Get_XMJJ(c->ID());
      // Skipped only when both code and name differ; a match on either keeps the pairing.
      if (same && !SameText(same->CKZMBH, c->CKZMBH) && !SameText(same->ZMMC, c->ZMMC)) continue;
      if (!link) {
        link = new TAuditXMJJ();
        FAuditXMJJList->Add(link);
      }
      link->SndID = link->AudID = c->ID();
      TAuditXMJJ* mirror = snd.FAuditXMJJList->FindBySndID(c->ID());
      if (!mirror) {
        mirror = new TAuditXMJJ();
        snd.FAuditXMJJList->Add(mirror);
      }
      mirror->SndID = mirror->AudID = c->ID();
    }
    TXMJJ* a = FXMJJList->Get_XMJJ(link->AudID);
    if (!a) {
      a = static_cast<TXMJJ*>(c->DoClone());
      a->DWGCL = 0;
      a->GCL = 0;
      a->DJ.fill(0);
      a->HJ.fill(0);
      a->AuditStatus = 1;
      c->AuditStatus = 1;
      for (TCustomObject* g : *a->GLJGCList()) {
        auto* gc = static_cast<TGLJGC*>(g);
        gc->SetGLJHZList(summary);
        if (TGLJHZ* r = takeResource(gc->GLJBH, gc->GYF))
          for (TCustomObject* p : *r->PHBList())
            takeResource(static_cast<TGLJPHB*>(p)->PHBCL_BH, static_cast<TGLJPHB*>(p)->PHBCL_GYF);
      }
      FXMJJList->Add(a);
    }
    // Each pair points at the other, so either side can reach its counterpart.
    a->SetAuditXMJJ(c);
    c->SetAuditXMJJ(a);
  }
  // Finally the whole item list and the mix ratios are pointed at this summary, which covers
  // cloned items and copied resources.
  FXMJJList->SetGLJHZList(summary);
  summary->RelinkMixRatios();
}

void TProjectData::ChangeBudgetMethod() {
  if (OnBudgetMethodChanged) OnBudgetMethodChanged(*this);
}

}  // namespace sharert

// ---------------------------------------------------------------------------------------------
// Files

namespace sharert {

namespace {

// Releases the project file's lock for the duration of a save and takes it again after.
class TLockPause {
public:
  // Always unlocks. The destructor relocks only if the file was locked, and logs a relock failure
  // rather than throwing, since a destructor must not throw.
  explicit TLockPause(TProjectData& P) : FP(P), FWasLocked(P.PrjFileLocked()) { FP.UnLockPrjFile(); }
  ~TLockPause() {
    if (!FWasLocked) return;
    try {
      FP.LockPrjFile();
    } catch (const std::exception& e) {
      MsgOut(std::string("LockPrjFile: ") + e.what());
    }
  }

private:
  TProjectData& FP;
  bool FWasLocked;
};

// Updates only an existing top-level row (PID 0) with that name; a missing row is not created.
void SetAddInfo(TPrjAddInfoList& List, const char* Name, const std::string& Value) {
  for (TCustomObject* o : List) {
    auto* r = static_cast<TPrjAddInfo*>(o);
    if (r->PID == 0 && r->Name == Name) {
      r->Value = Value;
      return;
    }
  }
}

void CheckGuid(TPrjInfo& Info) {
  // Whitespace alone counts as empty and gets a new GUID.
  Info.GuidInfo = Trim(Info.GuidInfo);
  if (Info.GuidInfo.empty()) Info.GuidInfo = platform::NewGuidString();
}

void RemoveFile(std::string& Path) {
  // Path is cleared even when the removal fails.
  if (!Path.empty()) std::remove(Path.c_str());
  Path.clear();
}

}  // namespace

void TProjectData::StampModifyDate() { SetAddInfo(*FPrjAddInfoList, "修改日期", TodayText("%Y-%m-%d")); }

void TProjectData::StampBudgetDate() {
  // Stamps the budget date only for libraries that isDEDQ accepts with 1001.
  if (isDEDQ(FPrjInfo->DEKID, 1001)) SetAddInfo(*FPrjAddInfoList, "编制日期", TodayText("%Y年%m月%d日"));
}

// Copies the project file to a new temporary name, keeping its time, and only then drops the old
// working copy. A failed copy therefore leaves the old one in place. CheckPrjFileModified compares
// against this copy, and BlobMng reads blobs from it.
void TProjectData::MakeWorkingCopy() {
  std::string copy = platform::TempFolder() + platform::NewGuidString();
  platform::CopyFileKeepTime(FPrjFile, copy);
  RemoveFile(FWorkingCopy);
  FWorkingCopy = copy;
}

void TProjectData::LoadFromFile(const std::string& Path, TProgressEvent Progress, bool LoadDynamic,
                                const std::string& TableName, bool ClearFirst) {
  // The container is opened and checked before anything is cleared: a file that is no
  // project leaves the project as it was.
  TProjectLoader loader(this, Path);
  // With ClearFirst false, the loaded data joins what is already there. A non-empty TableName
  // loads that table only, and LoadDynamic loads blob contents as well.
  loader.OnProgress = std::move(Progress);
  FLoadDamage.clear();
  if (ClearFirst) ClearProjectData();
  if (TableName.empty())
    loader.LoadData();
  else
    loader.LoadData(TableName);
  // The loader's damage report is kept even though loading went on.
  FLoadDamage = loader.Damage();
  if (LoadDynamic) loader.LoadDynamicData();
  CheckGuid(*FPrjInfo);
  SetPrjFile(Path);
  MakeWorkingCopy();
}

// Loads only the summaries of the named tables and returns what the loader reports. The working
// copy is not renewed.
std::vector<TStoredTable> TProjectData::LoadSummaryFromFile(const std::string& Path, const std::string& Tables) {
  TProjectLoader loader(this, Path);
  FLoadDamage.clear();
  ClearProjectData();
  std::vector<TStoredTable> rows = loader.LoadSummary(Tables);
  FLoadDamage = loader.Damage();
  CheckGuid(*FPrjInfo);
  SetPrjFile(Path);
  return rows;
}

// The project's path and working copy are left unchanged.
void TProjectData::LoadFromMemory(TMemoryStream& Stream) {
  TProjectLoader loader(this, Stream);
  FLoadDamage.clear();
  ClearProjectData();
  loader.LoadData();
  FLoadDamage = loader.Damage();
  loader.LoadDynamicData();
  CheckGuid(*FPrjInfo);
}

// Reads the tables whose stored names carry the _Zky suffix into this project; the path and
// working copy are left unchanged.
void TProjectData::LoadSndPrjFromFile(const std::string& Path) {
  TProjectLoader loader(this, Path);
  loader.TableSuffix = "_Zky";
  FLoadDamage.clear();
  ClearProjectData();
  loader.LoadData();
  FLoadDamage = loader.Damage();
  CheckGuid(*FPrjInfo);
}

// Stamps the modify date and writes to Path with the lock paused. FPrjFile, the working copy and
// Modified are not touched; Save and SaveAs add those steps.
void TProjectData::SaveTo(const std::string& Path, TProgressEvent Progress) {
  StampModifyDate();
  TLockPause pause(*this);
  TProjectSaver saver(this);
  saver.OnProgress = std::move(Progress);
  saver.TemplateFlag = FIsTemplate;
  saver.SaveToFile(Path);
}

void TProjectData::Save(TProgressEvent Progress) {
  if (FPrjFile.empty()) throw Exception("TProjectData.Save: 工程没有文件名");
  // This outer pause keeps the file unlocked through MakeWorkingCopy as well; SaveTo's inner pause
  // finds it unlocked and so does not relock.
  TLockPause pause(*this);
  StampBudgetDate();
  // The new file replaces the project file only once it is complete; a failure raises and
  // leaves the file, the working copy and Modified as they were.
  SaveTo(FPrjFile, std::move(Progress));
  // Runs only after SaveTo has succeeded, so the working copy matches the saved file.
  MakeWorkingCopy();
  FModified = false;
  // Superseded is called on the background save tracker only after the foreground save has
  // succeeded.
  FBackgroundSaves->Superseded();
}

void TProjectData::SaveAs(const std::string& Path, TProgressEvent Progress) {
  TLockPause pause(*this);
  SaveTo(Path, std::move(Progress));
  // The path changes only after the save has succeeded, so a failed SaveAs keeps the old file
  // name.
  SetPrjFile(Path);
  MakeWorkingCopy();
  FModified = false;
  FBackgroundSaves->Superseded();
}

// An error left by an earlier background save is raised first. Otherwise the save is handed to the
// thread and the project counts as saved at once; a later failure shows up on the next call.
void TProjectData::SaveByThread(TSaveDone OnDone) {
  std::string failed = FBackgroundSaves->TakeError();
  if (!failed.empty()) {
    FModified = true;  // what the failed save held is still unsaved
    throw Exception("后台保存失败 (background save failed): " + failed);
  }
  StampBudgetDate();
  DoSaveProjectInThread(*this, std::move(OnDone));
  FModified = false;
}

// Saves into memory. The file, the working copy and Modified are not touched.
std::unique_ptr<TFileDB> TProjectData::SaveToFileDB() {
  StampModifyDate();
  TLockPause pause(*this);
  TProjectSaver saver(this);
  saver.TemplateFlag = FIsTemplate;
  return saver.SaveAsMemory();
}

void TProjectData::LockPrjFile() {
  // Does nothing when the file is already locked or there is no file. The descriptor stays open in
  // FLockFd because the lock lasts only as long as it; O_CLOEXEC keeps it out of child processes.
  if (FLockFd >= 0 || FPrjFile.empty()) return;
  int fd = ::open(FPrjFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EStreamError("Cannot open file \"" + FPrjFile + "\". " + std::strerror(errno));
  // A shared advisory lock: any number of readers, and CheckPrjFileLocked elsewhere sees it.
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    // errno is saved before close, which may change it.
    int e = errno;
    ::close(fd);
    throw EStreamError("Cannot lock file \"" + FPrjFile + "\". " + std::strerror(e));
  }
  FLockFd = fd;
}

void TProjectData::UnLockPrjFile() {
  if (FLockFd < 0) return;
  ::close(FLockFd);  // closing drops the lock
  FLockFd = -1;
}

// Tries an exclusive non-blocking lock, which fails while anyone holds a shared lock; the probe is
// dropped at once by close. flock locks belong to each open file, so this process's own lock
// counts too. A file that cannot be opened counts as locked.
bool TProjectData::CheckPrjFileLocked(const std::string& Path) {
  int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return locked;
}

// Compares modification times to the nanosecond. MakeWorkingCopy keeps the file's time, so any
// difference means the project file changed since the copy was made. If either file is missing,
// the result is modified.
bool TProjectData::CheckPrjFileModified() const {
  struct stat a {}, b {};
  if (::stat(FPrjFile.c_str(), &a) != 0 || ::stat(FWorkingCopy.c_str(), &b) != 0) return true;
  return a.st_mtim.tv_sec != b.st_mtim.tv_sec || a.st_mtim.tv_nsec != b.st_mtim.tv_nsec;
}

void TProjectData::LoadTemplatePrjData() {
  // The old template is dropped first, so FTemplatePrj stays empty if loading fails.
  FTemplatePrj.reset();
  std::string file = GetTemplateFile();
  auto t = std::make_unique<TProjectData>();
  t->SetIsTemplate(true);
  t->LoadFromFile(file, {}, true);
  FTemplatePrj = std::move(t);
}

void TProjectData::SaveTemplatePrjData() {
  // Without a loaded template this does nothing.
  if (FTemplatePrj) FTemplatePrj->Save();
}

}  // namespace sharert

namespace sharert {

// Handed to the host services; raises when none are installed.
void TParamXMJJ::InitPriceInfo(int32_t DekId) { Services("InitParamXMJJPriceInfo").InitParamXMJJPriceInfo(*this, DekId); }

}  // namespace sharert
