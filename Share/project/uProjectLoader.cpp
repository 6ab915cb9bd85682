#include "Share/project/uProjectLoader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <future>
#include <optional>
#include <unordered_map>

#include "Share/core/uCommon.h"
#include "Share/core/uZELKConst.h"
#include "Share/platform/Exception.h"
#include "Share/platform/IniFile.h"
#include "Share/platform/TextCodec.h"
#include "Share/project/uProjectData.h"
#include "Share/project/uProjectSaver.h"
#include "Share/project/uProjectUtils.h"
#include "Share/storage/KvnDatabase.h"
#include "interfaces/uMatrix.h"

namespace sharert {

namespace {

// Review companions nest one file block inside another; a damaged file could nest them until
// the stack runs out, so loading refuses more levels than the review roles ever make.
constexpr int kMaxSubProjectDepth = 8;
thread_local int g_subProjectDepth = 0;

// Raised through every level of nested copies, so that the whole file is refused.
class ENestedTooDeep : public Exception {
public:
  using Exception::Exception;
};

struct TIdentType {
  const char* Ident;
  const char* FileType;
};
constexpr TIdentType kIdentTypes[] = {{"varn", "Zky2"}, {"2013Zky", "Zky3"}, {"2016Zky", "Zky4"},
                                      {"Zel2", "Zel2"}, {"2013Zel", "Zel3"}, {"2016Zel", "Zel4"}};

bool IsZelIdent(const std::string& Ident) { return Ident == "Zel2" || Ident == "2013Zel" || Ident == "2016Zel"; }

// The file blocks that hold embedded copies of the project, by the container's ident.
std::vector<const char*> EmbeddedCopies(const std::string& Ident) {
  std::vector<const char*> names;
  if (IsZelIdent(Ident)) names = {"SndPrj", "OldSndPrj"};
  names.push_back("OldAudPrj");
  return names;
}

// What is wrong with an embedded copy at a glance, as the outer file is checked without being
// read: its head, every block's frame and stated row count, bytes outside its blocks, and so
// on for the copies it embeds. Empty when nothing is.
std::string EmbeddedFrameProblem(TMemoryStream& Bytes, int Depth) {
  std::unique_ptr<TFileDB> db;
  try {
    Bytes.SetPosition(0);
    db = std::make_unique<TFileDB>(Bytes);
  } catch (const std::exception& e) {
    return std::string("the embedded project is no readable container: ") + e.what();
  }
  for (int i = 0; i < db->GetCount(); ++i) {
    std::string why;
    TFileDBBlockKind kind = db->BlockKind(i, &why, false);
    if (kind == TFileDBBlockKind::Table && db->StoredRowCount(i, &why) < 0) kind = TFileDBBlockKind::Damaged;
    if (kind == TFileDBBlockKind::Damaged)
      return "in the embedded project, block " + std::to_string(i) + " \"" + db->GetTableName(i) + "\": " + why;
  }
  const std::vector<TFileDBSpan> stray = db->StrayBytes();
  if (!stray.empty())
    return "in the embedded project, " + std::to_string(stray[0].Size) + " bytes at offset " +
           std::to_string(stray[0].Offset) + " belong to no block";
  for (const char* name : EmbeddedCopies(db->GetIdent())) {
    if (db->IndexOf(name) < 0) continue;
    if (Depth >= kMaxSubProjectDepth) return std::string("工程文件中的审核工程嵌套过深: ") + name;
    std::unique_ptr<TMemoryStream> inner;
    try {
      inner = db->GetFile(name);
    } catch (const std::exception& e) {
      return std::string("in the embedded project, ") + e.what();
    }
    if (inner->GetSize() == 0) continue;
    std::string why = EmbeddedFrameProblem(*inner, Depth + 1);
    if (!why.empty()) return std::string("in the embedded project's ") + name + ", " + why;
  }
  return {};
}

struct TPriceMapDefault {
  const char* Code;
  const char* Name;
};
constexpr TPriceMapDefault kDefaultPriceMap[] = {{"ZJF", "综合费"}, {"RGF", "人工费"}, {"CLF", "材料费"},
                                                 {"JXF", "机械费"}, {"GLF", "管理费"}, {"ZCF", "主材费"},
                                                 {"LR", "利润"},    {"SBF", "设备费"}};

// The timing line of a table that took a millisecond or more to load.
void LoadTimeLine(const std::string& Table, std::chrono::steady_clock::duration Took) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Took).count();
  if (ms > 0) MsgOut("LoadTime " + Table + "  " + std::to_string(ms));
}

}  // namespace

std::string LoadDamageText(const TLoadDamage& Damage) {
  std::string s;
  if (Damage.Block >= 0) s = "block " + std::to_string(Damage.Block) + " \"" + Damage.BlockName + "\"";
  if (!Damage.Table.empty()) s += (s.empty() ? "" : " ") + std::string("(table ") + Damage.Table + ")";
  return s + (s.empty() ? "" : ": ") + Damage.Reason;
}

std::string FileTypeOfIdent(const std::string& Ident) {
  for (const TIdentType& t : kIdentTypes)
    if (Ident == t.Ident) return t.FileType;
  return {};
}

TProjectLoader::TProjectLoader(TProjectData* Project, const std::string& FileName) : FProject(Project) {
  // A missing file would open as a new, empty container: the caller would get an empty
  // project instead of an error. The container refuses what is not a regular file.
  if (platform::GetPathKind(FileName) == platform::PathKind::None)
    throw EStreamError("Cannot open file \"" + FileName + "\". No such file or directory");
  FFileDB = std::make_unique<TFileDB>(FileName);
}

TProjectLoader::TProjectLoader(TProjectData* Project, TMemoryStream& Stream)
    : FProject(Project), FFileDB(std::make_unique<TFileDB>(Stream)) {}

TProjectLoader::~TProjectLoader() = default;

void TProjectLoader::LoadData() {
  FTableFilter.clear();
  DoLoadData();
  LoadPriceMap();
}

void TProjectLoader::LoadData(const std::string& Tables) {
  std::string f = Tables;
  if (f.empty() || f.front() != ';') f.insert(f.begin(), ';');
  if (f.back() != ';') f.push_back(';');
  FTableFilter = f;
  DoLoadData();
}

std::vector<TStoredTable> TProjectLoader::LoadSummary(const std::string& Tables) {
  LoadData(Tables);
  std::vector<TStoredTable> out;
  std::vector<bool> seen(size_t(FFileDB->GetCount()), false);
  TPrjTableList& registry = Prj_Tables();
  for (int32_t i = 0; i < registry.Count(); ++i) {
    const std::string& name = registry.Rows(i)->TableName;
    int index = FFileDB->IndexOf(name + TableSuffix);
    if (index < 0) continue;
    seen[size_t(index)] = true;
    std::string why;
    int64_t rows = FFileDB->StoredRowCount(index, &why);
    if (rows < 0)
      AddDamage(index, why);
    else
      out.push_back({name, rows});
  }
  for (int i = 0; i < FFileDB->GetCount(); ++i) {
    if (seen[size_t(i)]) continue;
    std::string why;
    if (FFileDB->BlockKind(i, &why, false) == TFileDBBlockKind::Damaged) AddDamage(i, why);
  }
  // The embedded copies are not loaded here, but a copy that is no container or is cut short
  // shows in its head and frames, as cheap to check as the outer file's.
  for (const char* name : EmbeddedCopies(FFileDB->GetIdent())) {
    const int index = FFileDB->IndexOf(name);
    if (index < 0) continue;
    std::unique_ptr<TMemoryStream> s;
    try {
      s = FFileDB->GetFile(name);
    } catch (const std::exception& e) {
      AddDamage(index, e.what());
      continue;
    }
    if (s->GetSize() == 0) continue;
    std::string why = EmbeddedFrameProblem(*s, 1);
    if (!why.empty()) AddDamage(index, why);
  }
  AddStrayBytes();
  return out;
}

void TProjectLoader::AddStrayBytes() {
  for (const TFileDBSpan& s : FFileDB->StrayBytes())
    FDamage.push_back({-1, {}, {},
                       std::to_string(s.Size) + " bytes at offset " + std::to_string(s.Offset) +
                           " belong to no block"});
}

void TProjectLoader::DoLoadData() {
  FLoadedCount = 0;
  FDamage.clear();
  FRows = std::make_unique<TTableRows>(*FProject);
  struct Drop {  // for this load only: the lists may change after it
    std::unique_ptr<TTableRows>& r;
    ~Drop() { r.reset(); }
  } drop{FRows};

  // The tables to read, in registry order.
  std::vector<const TPrjTable*> tables;
  const std::string filter = UpperCase(FTableFilter);
  TPrjTableList& registry = Prj_Tables();
  for (int32_t i = 0; i < registry.Count(); ++i) {
    const TPrjTable* t = registry.Rows(i);
    if (!filter.empty() && filter.find(";" + UpperCase(t->TableName) + ";") == std::string::npos) continue;
    if (FFileDB->IndexOf(t->TableName + TableSuffix) < 0) continue;
    tables.push_back(t);
  }
  // Each table block is expanded and made into records on either core, largest first; this
  // thread hands the made tables to the project in registry order as soon as they are ready.
  struct TMade {
    bool Found = false;  // an unreadable block leaves the project's list alone, and is listed
    TRows Rows;
    std::chrono::steady_clock::duration Took{};
    std::string Damage;  // why a block that is there gave no table
    std::exception_ptr Error;
    std::atomic<bool> Ready{false};
  };
  std::vector<TMade> made(tables.size());
  std::vector<size_t> order(tables.size());
  std::vector<int64_t> sizes(tables.size());
  for (size_t i = 0; i < tables.size(); ++i) {
    order[i] = i;
    sizes[i] = FFileDB->BlockDataSize(FFileDB->IndexOf(tables[i]->TableName + TableSuffix));
  }
  std::stable_sort(order.begin(), order.end(), [&sizes](size_t a, size_t b) { return sizes[a] > sizes[b]; });
  std::atomic<size_t> next{0};
  auto makeOne = [&]() -> bool {
    size_t k = next.fetch_add(1);
    if (k >= order.size()) return false;
    TMade& m = made[order[k]];
    const TPrjTable& t = *tables[order[k]];
    try {
      if (std::unique_ptr<TMatrix> matrix = FFileDB->Get(t.TableName + TableSuffix)) {
        auto start = std::chrono::steady_clock::now();
        m.Found = true;
        MakeRecords(t, *matrix, m.Rows);
        m.Took = std::chrono::steady_clock::now() - start;
      } else {
        m.Damage = WhyNoTable(FFileDB->IndexOf(t.TableName + TableSuffix));
      }
    } catch (...) {
      m.Error = std::current_exception();
    }
    m.Ready.store(true, std::memory_order_release);
    m.Ready.notify_one();
    return true;
  };
  std::future<void> helper;
  if (tables.size() > 1) helper = std::async(std::launch::async, [&makeOne] { while (makeOne()) {} });
  struct StopHelper {  // on an error, the helper takes no further table; its future waits for it
    std::atomic<size_t>& next;
    size_t end;
    ~StopHelper() { next.store(end); }
  } stop{next, order.size()};
  size_t attached = 0;
  auto attach = [&](bool Wait) {
    for (; attached < made.size(); ++attached) {
      TMade& m = made[attached];
      if (!m.Ready.load(std::memory_order_acquire)) {
        if (!Wait) return;
        m.Ready.wait(false, std::memory_order_acquire);
      }
      if (m.Error) std::rethrow_exception(m.Error);
      if (!m.Found) {
        AddDamage(FFileDB->IndexOf(tables[attached]->TableName + TableSuffix), m.Damage);
        continue;
      }
      auto start = std::chrono::steady_clock::now();
      AttachRecords(*tables[attached], m.Rows);
      LoadTimeLine(tables[attached]->TableName, m.Took + (std::chrono::steady_clock::now() - start));
    }
  };
  while (makeOne()) attach(false);
  attach(true);
  if (helper.valid()) helper.get();

  if (filter.empty()) {
    // The other blocks: stored files (the embedded copies), tables of other suffixes or of
    // no registered name. Those the container cannot take for either form are damage, such
    // as a table block whose name length was changed; so are bytes outside every block, such
    // as blocks lost from a damaged block count.
    std::vector<bool> read(size_t(FFileDB->GetCount()), false);
    for (const TPrjTable* t : tables) read[size_t(FFileDB->IndexOf(t->TableName + TableSuffix))] = true;
    for (int i = 0; i < FFileDB->GetCount(); ++i) {
      std::string why;
      if (!read[size_t(i)] && FFileDB->BlockKind(i, &why) == TFileDBBlockKind::Damaged) AddDamage(i, why);
    }
    AddStrayBytes();
  }

  for (TCustomObject* o : *FProject->FeeMngList()) LoadBgtRuleList(*static_cast<TFeeMng*>(o));

  FProject->GLJHZList()->FullSort();
  FProject->XMJJ_SMList()->SortByProp("Id", true);
  TZBPrjData* zb = FProject->ZBPrjData();
  zb->FBGCList()->SortBySequence();
  zb->GLJFLList()->SortBySequence();
  zb->ZBGLList()->SortBySequence();

  // Main materials and equipment are kept as resources now; older files listed them as items.
  TXMJJList* items = FProject->XMJJList();
  for (int32_t kind : {int32_t(ZMLX_ZC), int32_t(ZMLX_SB)}) {
    bool any = false;
    for (TCustomObject* o : *items) any = any || static_cast<TXMJJ*>(o)->ZMLX == kind;
    if (!any) continue;
    items->BeginUpdate();
    for (int32_t i = items->Count() - 1; i >= 0; --i)
      if (items->Rows(i)->ZMLX == kind) items->Delete(i);
    items->EndUpdate();
  }

  std::unordered_map<int32_t, const TXMJJ_SM*> notes;
  notes.reserve(size_t(FProject->XMJJ_SMList()->Count()));
  for (TCustomObject* o : *FProject->XMJJ_SMList()) notes.emplace(static_cast<TXMJJ_SM*>(o)->ID, static_cast<TXMJJ_SM*>(o));
  for (TCustomObject* o : *items) {
    auto* x = static_cast<TXMJJ*>(o);
    auto it = notes.find(x->ID());
    ApplyXMJJ_SM(*x, it == notes.end() ? nullptr : it->second);
  }

  if (FTableFilter.empty()) LoadSubProjects();
  FixOldVersionData();
  std::string type = FileTypeOfIdent(FFileDB->GetIdent());
  if (!type.empty()) FProject->Version()->FileType = type;
}

std::string TProjectLoader::WhyNoTable(int Index) {
  std::string why;
  switch (FFileDB->BlockKind(Index, &why)) {
    case TFileDBBlockKind::Damaged: return why;
    case TFileDBBlockKind::File: return "a stored file where a table belongs";
    case TFileDBBlockKind::Table: break;
  }
  std::string bytes;
  if (!FFileDB->GetTableStream(Index, bytes)) return "the table block cannot be expanded";
  try {
    TMatrix m;
    TReadOnlyMemoryStream s(bytes);
    m.LoadFromStream(s);
  } catch (const std::exception& e) {
    return std::string("the table stream cannot be read: ") + e.what();
  }
  return "the table cannot be read";
}

std::string TProjectLoader::TableOfBlock(const std::string& BlockName) const {
  if (BlockName.size() < TableSuffix.size() ||
      !SameText(BlockName.substr(BlockName.size() - TableSuffix.size()), TableSuffix))
    return {};
  const TPrjTable* t = Prj_Tables().GetPrjTable(BlockName.substr(0, BlockName.size() - TableSuffix.size()));
  return t ? t->TableName : std::string();
}

void TProjectLoader::AddDamage(int Index, std::string Reason) {
  for (const TLoadDamage& d : FDamage)
    if (d.Block == Index && Index >= 0) return;  // a block is listed once, with its first fault
  std::string name = FFileDB->GetTableName(Index);
  FDamage.push_back({Index, name, TableOfBlock(name), std::move(Reason)});
}

void TProjectLoader::LoadSubProjects() {
  auto load = [this](const char* Name) -> TProjectData* {
    int index = FFileDB->IndexOf(Name);
    if (index < 0) return nullptr;
    std::unique_ptr<TMemoryStream> s;
    try {
      s = FFileDB->GetFile(Name);
    } catch (const std::exception& e) {
      AddDamage(index, e.what());
      return nullptr;
    }
    if (!s || s->GetSize() == 0) return nullptr;
    if (g_subProjectDepth >= kMaxSubProjectDepth)
      throw ENestedTooDeep(std::string("工程文件中的审核工程嵌套过深: ") + Name);
    ++g_subProjectDepth;
    struct Depth {
      ~Depth() { --g_subProjectDepth; }
    } depth;
    auto sub = std::make_unique<TProjectData>();
    s->SetPosition(0);
    try {
      sub->LoadFromMemory(*s);
    } catch (const ENestedTooDeep&) {
      throw;
    } catch (const std::exception& e) {
      AddDamage(index, std::string("the embedded project cannot be read: ") + e.what());
      return nullptr;
    }
    // The copy keeps what could be read; what it lacks is listed under its block.
    for (const TLoadDamage& d : sub->LoadDamage())
      FDamage.push_back({index, Name, {}, "in the embedded project, " + LoadDamageText(d)});
    return sub.release();
  };
  if (IsZelIdent(FFileDB->GetIdent())) {
    if (TProjectData* p = load("SndPrj")) FProject->SetSndPrjData(p);
    if (TProjectData* p = load("OldSndPrj")) FProject->SetOldPrjData1(p);
  }
  if (TProjectData* p = load("OldAudPrj")) FProject->SetOldPrjData2(p);
}

void TProjectLoader::DoLoadMatrix(const TPrjTable& Table, TMatrix& Matrix) {
  auto start = std::chrono::steady_clock::now();
  TRows rows;
  MakeRecords(Table, Matrix, rows);
  AttachRecords(Table, rows);
  LoadTimeLine(Table.TableName, std::chrono::steady_clock::now() - start);
}

void TProjectLoader::MakeRecords(const TPrjTable& Table, TMatrix& Matrix, TRows& Rows) {
  if (!Table.ClassType || !Table.ClassType->InheritsFrom(TBaseUndoObject::StaticClass()))
    throw Exception("TProjectLoader.LoadData: unknow class type");
  TColumnMap map;
  struct Cleanup {
    TColumnMap& map;
    ~Cleanup() {
      for (auto it = map.rbegin(); it != map.rend(); ++it)
        if (dynamic_cast<TTmpCol*>(*it)) delete *it;  // the placeholders, last to first
    }
  } cleanup{map};
  if (STRUCTURAL_TABLE) {
    std::unique_ptr<TBaseUndoObject> probe(Table.NewRecord(FProject->GLJHZList()));
    probe->GetMatrixMapList(&Matrix, map);
  }
  Rows.reserve(Rows.size() + size_t(Matrix.GetCount()));
  if (STRUCTURAL_TABLE) {
    for (Matrix.First(); !Matrix.Eof(); Matrix.Next()) {
      std::unique_ptr<TBaseUndoObject> r(Table.NewRecord(FProject->GLJHZList()));
      r->SetColumnMap(&map);
      LoadUndoObjFromMatrix(r.get(), &Matrix);
      r->SetColumnMap(nullptr);
      Rows.push_back(std::move(r));
    }
    return;
  }
  // The records are made in batches and filled column by column.
  constexpr size_t kBatch = 4096;
  std::vector<TBaseUndoObject*> batch;
  const size_t count = size_t(Matrix.GetCount());
  for (size_t first = 0; first < count; first += kBatch) {
    const size_t n = std::min(kBatch, count - first);
    batch.clear();
    for (size_t i = 0; i < n; ++i) {
      Rows.emplace_back(Table.NewRecord(FProject->GLJHZList()));
      batch.push_back(Rows.back().get());
    }
    TBaseUndoObject::LoadRecordsFromMatrix(batch.data(), n, Matrix, first);
  }
}

void TProjectLoader::AttachRecords(const TPrjTable& Table, TRows& Rows) {
  const bool items = Table.ClassType == TXMJJ::StaticClass();
  if (items) FProject->XMJJList()->BeginUpdate();
  struct EndUpdate {
    TProjectData* p;
    bool items;
    ~EndUpdate() {
      if (items) p->XMJJList()->EndUpdate();
    }
  } end{FProject, items};
  TCustomObjList* list = Table.ObjList(FProject);
  if (list) {
    list->Clear();
    list->SetCapacity(int32_t(Rows.size()));
  }
  std::optional<TTableRows> local;
  if (!list && !FRows) local.emplace(*FProject);
  TTableRows& rows = FRows ? *FRows : *local;
  for (std::unique_ptr<TBaseUndoObject>& r : Rows) {
    if (list)
      list->Add(r.release());
    else
      rows.Attach(Table, r);
    r.reset();  // a detail row without its master goes now
    ++FLoadedCount;
    ShowProgress();  // counted first, so that the last row reports 100
  }
  Rows.clear();
}

void TProjectLoader::LoadUndoObjFromMatrix(TBaseUndoObject* Object, TMatrix* Matrix) { Object->LoadFromMatrix(Matrix); }

void TProjectLoader::AddDetailObjectToPrj(TBaseUndoObject* Object, const std::string& TableName) {
  std::unique_ptr<TBaseUndoObject> row(Object);
  const TPrjTable* t = Prj_Tables().GetPrjTable(TableName);
  if (!t) throw Exception("unknow detail table: " + TableName);
  TTableRows local(*FProject);
  (FRows ? *FRows : local).Attach(*t, row);
}

void TProjectLoader::ShowProgress() {
  if (!OnProgress) return;
  int32_t total = FFileDB->GetRecordCount();
  if (total == 0) return;
  int p = int(std::nearbyint(double(FLoadedCount) / total * 100));
  int q = int(std::nearbyint(double(FLoadedCount - 1) / total * 100));
  if (p != q) OnProgress(p);
}

void TProjectLoader::LoadPriceMap() {
  TPriceMapList& map = *FProject->PriceMapList();
  map.Clear();
  std::string section = std::to_string(FProject->PrjInfo()->DEKID / 10000);
  TIniPairs keys = ReadIniSection(platform::ProgramFolder() + "PriceExpr.ini", section);
  if (keys.empty()) {
    int32_t column = 0;
    for (const TPriceMapDefault& d : kDefaultPriceMap) map.AddEntry(d.Code, d.Name, column++);
    return;
  }
  for (const auto& [key, value] : keys) {
    if (key.size() < 2 || !SameText(key.substr(0, 2), "DJ")) continue;
    size_t colon = value.find(':');
    if (colon == std::string::npos) continue;
    map.AddEntry(value.substr(0, colon), value.substr(colon + 1), GetIntFromStr(key.substr(2)));
  }
}

void TProjectLoader::LoadDynamicData() {
  for (TCustomObject* o : *FProject->BlobMngList()) {
    auto* b = static_cast<TBlobMng*>(o);
    if (b->Content) continue;
    auto s = std::make_unique<TMemoryStream>();
    LoadBlobStream(b->BlobID, *s);
    b->Content = std::move(s);
  }
}

void TProjectLoader::LoadBlobStream(int32_t Id, TStream& Stream) {
  // The blob table is expanded once per loader however many blobs are read from it.
  if (!FBlobTable) {
    FBlobTable = std::make_unique<std::string>();
    FFileDB->GetTableStream(kBlobTable, *FBlobTable);
  }
  if (FBlobTable->empty()) return;
  TMatrix m;
  try {
    TReadOnlyMemoryStream s(*FBlobTable);
    m.LoadFromStream(s);
  } catch (const std::exception& e) {
    MsgOut(std::string("TProjectLoader.LoadBlobStream: ") + e.what());
    return;
  }
  TMColumn* ids = m.GetColumn("ID");
  TMColumn* content = m.GetColumn("Content");
  if (!ids || !content) return;
  for (m.First(); !m.Eof(); m.Next()) {
    if (ids->GetValue().AsInteger() != Id) continue;
    std::string bytes = content->GetValue().AsString();
    int64_t start = Stream.Position();
    if (!bytes.empty()) Stream.WriteBuffer(bytes.data(), bytes.size());
    Stream.SetPosition(start);
    return;
  }
}

void TProjectLoader::FixOldVersionData() {
  TPrjInfo& info = *FProject->PrjInfo();
  if (info.DQID == 0) info.DQID = GetDqId(info.DEKID);
  TPrjAddInfoList& add = *FProject->PrjAddInfoList();
  for (const char* name : {"创建人", "创建日期", "修改日期"}) {
    bool found = false;
    for (TCustomObject* o : add) {
      auto* r = static_cast<TPrjAddInfo*>(o);
      if (r->PID == 0 && r->Name == name) {
        found = true;
        break;
      }
    }
    if (found) continue;
    auto* r = new TPrjAddInfo();
    r->ID = add.NewId("ID");
    r->PID = 0;
    r->Name = name;
    r->Value.clear();
    r->Visible = false;
    add.Add(r);
  }
}

void LoadBgtRuleList(TFeeMng& FeeMng) {
  TProjectServices* services = ProjectServices();
  if (!services) return;
  std::vector<TProjectServices::TBgtRuleRow> rows;
  if (!services->GetBgtRuleRows(FeeMng.DEKID, FeeMng.BudgetRule, rows)) return;
  TBudgetRuleDetailList& list = *FeeMng.BgtRuleList();
  list.Clear();
  for (const auto& row : rows) {
    auto* d = new TBudgetRuleDetail();
    d->SetVarCode(row.VarCode);
    d->SetCalExpr(row.CalcExpr);
    d->CalOrder = row.CalOrder;
    d->CalType = row.CalType;
    list.Add(d);
  }
}

}  // namespace sharert
