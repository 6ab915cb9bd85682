// `sharert pm`: construction projects from the shell: make a sample one, show its tree and what
// it holds, add, extract and remove unit projects, recompute its sums, and export its tables
// into an SQLite database.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <sstream>
#include <thread>

#include "Cli.h"
#include "PMFiles.h"
#include "Pricing.h"
#include "ProjectFiles.h"
#include "Share/construction/PMProject.h"
#include "Share/construction/uSamplePM.h"
#include "Share/core/uCommon.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/platform/TextCodec.h"
#include "Share/project/uDBObjectsOther.h"
#include "Share/project/uProjectData.h"
#include "Share/storage/KvnDatabase.h"
#include "interfaces/uASQLite3.h"

namespace sharert::cli {

namespace {

// Holds the values of every pm command's options and arguments in one place, bound by Define and
// read by the command bodies. Each field keeps its default until the parser sets it. jobs starts
// at the processor count; std::max keeps it at 1 when hardware_concurrency reports 0.
struct {
  std::string file, out, unit, periods, files, xml;
  int64_t units = 6, seed = 1, id = 0, parent = 0, jobs = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::string> tables;
  bool json = false, force = false, final = false, none = false, dryRun = false, outFile = false;
} o;

// Wraps a name in double quotes for messages; quotes inside the name are not escaped.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }
// Maps a row's PrjType to the word used in tree text and in the JSON "kind" field; any other value
// prints as "unknown".
const char* KindName(int32_t PrjType) {
  switch (PrjType) {
    case kPMPrjTypeConstruction: return "construction";
    case kPMPrjTypeIndividual: return "individual";
    case kPMPrjTypeUnit: return "unit";
    default: return "unknown";
  }
}

// Opens a construction-project file; a file of another kind, a damaged one, a folder or a
// missing one raise an Exception naming it.
std::unique_ptr<TPMProject> OpenPM(const std::string& Path, const std::string& Name) {
  // The path is classified before anything is loaded, so a missing file, a folder or a special
  // file gets its own message instead of a load error.
  switch (platform::GetPathKind(Path)) {
    case platform::PathKind::None: throw Exception("no such file: " + Name);
    case platform::PathKind::Directory: throw Exception(Quoted(Name) + " is a folder");
    case platform::PathKind::Other: throw Exception(Quoted(Name) + " is not a regular file");
    case platform::PathKind::File: break;
  }
  auto pm = std::make_unique<TPMProject>();
  try {
    // The second argument is false here and at every other load in this file.
    pm->LoadFromKvnDB(Path, false);
  } catch (const std::exception& e) {
    // A container of another kind is named as such.
    std::unique_ptr<TFileDB_PM> db;
    // Tries to open the path as a bare construction-project container. If even that fails, its
    // exception is swallowed, and the original load error is the one reported.
    try {
      db = std::make_unique<TFileDB_PM>(Path);
    } catch (const std::exception&) {
    }
    // Runs only when the container opened. CheckFileKind gets the chance to report a container of
    // another kind; if it returns, the load error below is thrown.
    if (db) CheckFileKind(*db, Name, TKvnFileKind::ConstructionProject);
    throw Exception("cannot open " + Quoted(Name) + ": " + e.what());
  }
  return pm;
}

// Raises naming every fault of the tree.
void CheckTreeOf(TPMProject& Pm, const std::string& Name) {
  // CheckTree returns one message per fault, and an empty list means the tree passed. With two
  // faults, the exception text has both on indented lines after the colon.
  std::vector<std::string> errors = Pm.CheckTree();
  if (errors.empty()) return;
  std::string list;
  for (const std::string& e : errors) list += "\n  " + e;
  throw Exception(Quoted(Name) + ": the project tree is not sound:" + list);
}

// Opens every unit project (Jobs at once); raises naming each one that cannot be read.
void OpenAllUnits(TPMProject& Pm, const std::string& Name, int32_t Jobs = 1) {
  // With no callback, ForEachUnitProject only opens the unit projects, Jobs at a time, and returns
  // the rows that failed with their reasons.
  auto failed = Pm.ForEachUnitProject(Jobs);
  std::string list;
  // Damage found while loading the container is reported first. The per-unit failures are listed
  // only when there is none, and `list` is still empty when it is reused for them.
  for (const TLoadDamage& d : Pm.LoadDamage()) list += "\n  " + d.Reason;
  if (!list.empty()) throw Exception(Quoted(Name) + " is damaged:" + list);
  for (const auto& [m, why] : failed) list += "\n  " + why;
  if (!list.empty()) throw Exception(Quoted(Name) + ": unit projects cannot be opened:" + list);
}

// Saves a construction project changed in place. The unit projects only read are closed
// first, so that they are copied as stored instead of written anew.
void SaveInPlace(TPMProject& Pm, const std::string& Name) {
  // Marks active only the unit projects whose data was modified; the context pointer is not used
  // by the predicate. This must come before DoFreeProjectDatasUnActive, which frees the data of
  // every unit project left inactive.
  Pm.SetIsActive([](TProjectData& p, void*) { return p.Modified(); }, nullptr);
  Pm.DoFreeProjectDatasUnActive();
  // Writes back to PrjFile(), the path the project was loaded from. A false return becomes an
  // exception, so the command exits 1.
  if (!Pm.SaveToFileName(Pm.PrjFile())) throw Exception("cannot replace " + Quoted(Name));
}

// Counts the rows of one kind by adding each comparison as 0 or 1; a tree with two individual and
// six unit projects gives 6 for kPMPrjTypeUnit.
int32_t CountKind(TPMProject& Pm, int32_t Kind) {
  int32_t n = 0;
  for (TCustomObject* r : *Pm.GetTPrjMngs()) n += static_cast<TPM_TPrjMng*>(r)->PrjType == Kind;
  return n;
}

// ---- commands ----

int New(std::ostream& out) {
  // The container's 1,000 blocks: the unit projects embedded and the tables.
  if (!o.outFile && o.units > kPMMaxEmbeddedUnits)
    throw UsageError("--units: at most " + std::to_string(kPMMaxEmbeddedUnits) +
                     " unit projects fit in the file; --out-file puts them beside it");
  // With --out-file the unit projects become files in a folder beside FILE, which needs a real
  // path rather than standard output.
  if (o.outFile && o.file == "-") throw UsageError("--out-file: FILE cannot be '-'");
  // The target is set up before the sample is generated, so any refusal it raises comes before
  // that work.
  TOutputFile target(o.file, o.force);
  std::unique_ptr<TPMProject> pm;
  {
    // The progress line lives only for this block and ends when generation does.
    TProgressLine progress("generating");
    // --units is limited to 1..10000 by its option, so the narrowing to int32_t keeps the value.
    pm = NewSamplePM(uint64_t(o.seed), int32_t(o.units));
  }
  if (o.outFile) {
    // Flags the first version row, so the saved file records that its unit projects live in their
    // own files.
    static_cast<TPM_TVERSION*>(pm->GetTVERSIONs()->GetItem(0))->Outerfile = true;
    // The paths MoveUnitsBeside returns are checked before anything is saved, so an existing unit
    // file stops the command unless --force is given.
    for (const std::string& f : pm->MoveUnitsBeside(target.Path()))
      if (platform::GetPathKind(f) != platform::PathKind::None && !o.force)
        throw Exception(Quoted(f) + " exists (--force replaces it)");
  }
  {
    TProgressLine progress("saving");
    if (!pm->SaveToFileName(target.Path())) throw Exception("cannot write " + Quoted(o.file));
  }
  // When the file goes to standard output, the bytes are all that is printed; the summary would
  // corrupt them.
  if (target.IsStdout()) {
    target.Finish(out);
    return 0;
  }
  // The size is read from the file just written, not computed from the project.
  const auto size = std::filesystem::file_size(target.Path());
  TPM_TPrjMng* top = pm->Get_TopPrjMng();
  if (o.json) {
    out << "{\"file\": " << JsonString(o.file) << ", \"size\": " << size << ", \"name\": " << JsonString(top->PrjName)
        << ", \"individualProjects\": " << CountKind(*pm, kPMPrjTypeIndividual)
        << ", \"unitProjects\": " << CountKind(*pm, kPMPrjTypeUnit) << ", \"total\": " << JsonNumber(top->PrjSumPrice) << "}\n";
    return 0;
  }
  out << "wrote " << o.file << ": " << size << " bytes\n"
      << "construction project: " << top->PrjName << "\n"
      << "individual projects: " << CountKind(*pm, kPMPrjTypeIndividual)
      << ", unit projects: " << CountKind(*pm, kPMPrjTypeUnit) << ", total " << MoneyText(top->PrjSumPrice) << "\n";
  return 0;
}

// Writes one node and, recursively, its children, indented two spaces per depth level. Children
// sit on their own lines, separated by ",\n". A childless node closes as "[]}" on its own line,
// and a parent's closing bracket returns to the parent's indent.
void TreeJson(TPMProject& Pm, TPM_TPrjMng& M, std::ostream& out, int depth) {
  std::string pad(size_t(depth) * 2, ' ');
  out << pad << "{\"id\": " << M.Id << ", \"kind\": " << JsonString(KindName(M.PrjType)) << ", \"code\": "
      << JsonString(M.PrjCode) << ", \"name\": " << JsonString(M.PrjName) << ", \"total\": " << JsonNumber(M.PrjSumPrice)
      << ", \"children\": [";
  // ChildrenOf is looked up by Id, so the walk follows the Pid links checked by CheckTree.
  std::vector<TPM_TPrjMng*> kids = Pm.ChildrenOf(M.Id);
  for (size_t i = 0; i < kids.size(); ++i) {
    out << (i ? ",\n" : "\n");
    TreeJson(Pm, *kids[i], out, depth + 1);
  }
  out << (kids.empty() ? "" : "\n" + pad) << "]}";
}

// Prints one line per node, indented two spaces per level, e.g. "  [4] unit CODE Name  total". A
// node whose CalTotal is off is marked "(not counted)", except the construction project at the
// root.
void TreeText(TPMProject& Pm, TPM_TPrjMng& M, std::ostream& out, int depth) {
  out << std::string(size_t(depth) * 2, ' ') << "[" << M.Id << "] " << KindName(M.PrjType) << " "
      << (M.PrjCode.empty() ? "" : M.PrjCode + " ") << M.PrjName << "  " << MoneyText(M.PrjSumPrice)
      << (M.CalTotal || M.PrjType == kPMPrjTypeConstruction ? "" : " (not counted)") << "\n";
  for (TPM_TPrjMng* k : Pm.ChildrenOf(M.Id)) TreeText(Pm, *k, out, depth + 1);
}

// The tree is checked before it is walked, so the recursive printers only run on a tree that
// CheckTree accepted.
int Tree(std::ostream& out) {
  TInputFile in(o.file);
  auto pm = OpenPM(in.Path(), in.Name());
  CheckTreeOf(*pm, in.Name());
  TPM_TPrjMng* top = pm->Get_TopPrjMng();
  // A file can load yet have no top row; that is reported as an error rather than printing
  // nothing.
  if (!top) throw Exception(Quoted(in.Name()) + " has an empty project tree");
  if (o.json) {
    TreeJson(*pm, *top, out, 0);
    out << "\n";
  } else {
    TreeText(*pm, *top, out, 0);
  }
  return 0;
}

int Info(std::ostream& out) {
  TInputFile in(o.file);
  auto pm = OpenPM(in.Path(), in.Name());
  // The container is read directly, so Info can report damage per block without loading any
  // table's rows.
  TFileDB& db = *pm->FileDB();
  // What the file holds, from its blocks: the tables' stored row counts and the frames of the
  // embedded unit projects, nothing loaded that is not printed.
  std::vector<std::pair<std::string, int64_t>> tables;
  std::vector<std::string> damaged;
  // Walks every block. A damaged block is listed and skipped. Only blocks whose name maps to a
  // record class count as tables; the embedded unit projects' blocks are checked in the next loop.
  for (int k = 0; k < db.GetCount(); ++k) {
    std::string name = db.GetTableName(k), why;
    TFileDBBlockKind kind = db.BlockKind(k, &why, false);
    if (kind == TFileDBBlockKind::Damaged) {
      damaged.push_back("block " + std::to_string(k) + " " + Quoted(name) + ": " + why);
      continue;
    }
    if (pm->ClassByTable(name)) {
      // A negative count means the stored count could not be read; `why` then holds the reason,
      // and the block is listed as damaged.
      int64_t rows = db.StoredRowCount(k, &why);
      if (rows < 0) damaged.push_back("block " + std::to_string(k) + " " + Quoted(name) + ": " + why);
      else tables.emplace_back(name, rows);
    }
  }
  // The embedded unit projects: each a container whose head and block frames are sound.
  for (TCustomObject* r : *pm->GetTPrjMngs()) {
    auto* m = static_cast<TPM_TPrjMng*>(r);
    // Skips rows that are not unit projects, rows without data, and unit projects kept in their
    // own files when the file is in that mode; only blocks inside this container are checked.
    if (m->PrjType != kPMPrjTypeUnit || !m->HavePrjData || (pm->isOutFile() && !m->OutsideFile.empty())) continue;
    const std::string id = std::to_string(m->Id);
    if (db.IndexOf(id) < 0) continue;  // CheckTree names it
    std::string why;
    try {
      // The unit project's block is read into memory and parsed as a container of its own, and
      // each of its blocks is then classified.
      std::unique_ptr<TMemoryStream> bytes = db.GetFile(id);
      TFileDB unit(*bytes);
      for (int k = 0; k < unit.GetCount(); ++k)
        if (unit.BlockKind(k, &why, false) == TFileDBBlockKind::Damaged)
          throw Exception("block " + std::to_string(k) + " " + Quoted(unit.GetTableName(k)) + ": " + why);
      // Reached only when every block of the unit project is sound, so nothing is recorded for it.
      continue;
    } catch (const std::exception& e) {
      // Any failure lands here with its reason, both an unreadable container and the damaged block
      // thrown just above.
      why = e.what();
    }
    damaged.push_back("unit project " + id + " (" + m->PrjName + "), block " + Quoted(id) + ": " + why);
  }
  std::vector<std::string> tree = pm->CheckTree();
  TPM_TPrjMng* top = pm->Get_TopPrjMng();
  // The first version row supplies the file type and version; with no version rows, empty values
  // and 0 are printed.
  auto* v = pm->GetTVERSIONs()->Count() ? static_cast<TPM_TVERSION*>(pm->GetTVERSIONs()->GetItem(0)) : nullptr;
  const auto size = std::filesystem::file_size(in.Path());
  if (o.json) {
    out << "{\"file\": " << JsonString(in.Name()) << ", \"size\": " << size << ", \"ident\": " << JsonString(db.GetIdent())
        << ", \"fileType\": " << JsonString(v ? v->FileType : "") << ", \"versionNumber\": " << (v ? v->VersionNumber : 0)
        << ", \"name\": " << JsonString(top ? top->PrjName : "") << ", \"code\": " << JsonString(top ? top->PrjCode : "")
        << ", \"region\": " << pm->GetDQId() << ", \"audit\": " << (pm->GetIsAudit() ? "true" : "false")
        << ", \"outFile\": " << (pm->isOutFile() ? "true" : "false")
        << ", \"individualProjects\": " << CountKind(*pm, kPMPrjTypeIndividual)
        << ", \"unitProjects\": " << CountKind(*pm, kPMPrjTypeUnit) << ", \"total\": " << JsonNumber(top ? top->PrjSumPrice : 0)
        << ", \"tables\": [";
    for (size_t i = 0; i < tables.size(); ++i)
      out << (i ? ", " : "") << "{\"table\": " << JsonString(tables[i].first) << ", \"rows\": " << tables[i].second << "}";
    out << "], \"problems\": [";
    // One counter runs across both lists, so the separators stay right when the problems come from
    // damaged blocks, from the tree check, or from both.
    size_t n = 0;
    for (const auto* list : {&damaged, &tree})
      for (const std::string& p : *list) out << (n++ ? ", " : "") << JsonString(p);
    out << "]}\n";
  } else {
    out << "file: " << in.Name() << " (" << size << " bytes, ident " << db.GetIdent() << ")\n"
        << "file type: " << (v ? v->FileType : "") << " " << (v ? v->VersionNumber : 0) << "\n"
        << "construction project: " << (top ? top->PrjCode + " " + top->PrjName : "(none)") << "\n"
        << "region: " << pm->GetDQId() << (pm->GetIsAudit() ? ", audit project" : "")
        << (pm->isOutFile() ? ", unit projects in their own files" : "") << "\n"
        << "individual projects: " << CountKind(*pm, kPMPrjTypeIndividual)
        << ", unit projects: " << CountKind(*pm, kPMPrjTypeUnit) << ", total " << MoneyText(top ? top->PrjSumPrice : 0)
        << "\n";
    for (const auto& [t, rows] : tables) out << "  " << t << ": " << rows << "\n";
  }
  // Problems go to stderr in both output modes, so the JSON on stdout stays one parseable object.
  for (const auto* list : {&damaged, &tree})
    for (const std::string& p : *list) std::fprintf(stderr, "sharert pm info: %s: %s\n", in.Name().c_str(), p.c_str());
  // The description is printed even for a damaged file, but any problem makes the exit code 1.
  return damaged.empty() && tree.empty() ? 0 : 1;
}

int AddUnit(std::ostream& out) {
  CheckInPlace(o.file);
  TInputFile unitFile(o.unit);
  // The file is changed in place, so its argument is used both as the path and as the name in
  // messages.
  auto pm = OpenPM(o.file, o.file);
  CheckTreeOf(*pm, o.file);
  TPM_TPrjMng* parent = pm->Get_PrjMng(int32_t(o.parent));
  if (!parent) throw UsageError("no node " + std::to_string(o.parent) + " in " + Quoted(o.file));
  // Only the construction project or an individual project can hold a unit project; naming a unit
  // project as the parent is a usage error, exit 2.
  if (parent->PrjType == kPMPrjTypeUnit)
    throw UsageError("node " + std::to_string(o.parent) + " is a unit project; a unit project goes under the "
                     "construction project or an individual project");
  // The unit-project file is opened before the new row is built, so an unreadable file leaves the
  // construction project untouched.
  std::unique_ptr<TProjectData> prj = OpenProjectFile(unitFile.Path(), true, nullptr, false, unitFile.Name());
  int32_t id = 0;
  // The new Id is one above the largest in use: with Ids 1 to 7 the new row gets 8, and with no
  // rows it would get 1.
  for (TCustomObject* r : *pm->GetTPrjMngs()) id = std::max(id, static_cast<TPM_TPrjMng*>(r)->Id);
  ++id;
  auto* m = new TPM_TPrjMng;
  m->Id = id;
  m->Pid = parent->Id;
  m->PrjType = kPMPrjTypeUnit;
  m->HavePrjData = true;
  m->CalTotal = true;
  m->Visible = true;
  // The row takes its code, name, total, area and catalogue identifiers from the unit project's
  // own information.
  const TPrjInfo& info = *prj->PrjInfo();
  m->PrjCode = info.PrjCode;
  m->PrjName = info.PrjName;
  m->PrjSumPrice = info.MoneyTotal;
  m->BuildArea = info.BuildArea;
  m->DekID = info.DEKID;
  m->QdkID = info.QDKID;
  m->BudgetMethod = info.BudgetMethod;
  m->FeeFileID = info.FeeFileID;
  // Places the new row after its existing siblings: with three children under the parent, XSSX
  // becomes 4. This is computed before the row is added, so it does not count itself.
  m->XSSX = int32_t(pm->ChildrenOf(parent->Id).size()) + 1;
  // Marked modified, so that SaveInPlace keeps this unit project active and writes it rather than
  // freeing it.
  prj->SetModified(true);
  m->SetPrjData(std::move(prj));
  pm->GetTPrjMngs()->Add(m);
  // Embedded in either mode (a row without OutsideFile keeps its embedded file).
  pm->CalcAllProjects(0);
  SaveInPlace(*pm, o.file);
  if (o.json)
    out << "{\"file\": " << JsonString(o.file) << ", \"id\": " << id << ", \"parent\": " << parent->Id
        << ", \"name\": " << JsonString(m->PrjName) << ", \"total\": " << JsonNumber(m->PrjSumPrice) << "}\n";
  else
    out << "added unit project " << id << " (" << m->PrjName << ", " << MoneyText(m->PrjSumPrice) << ") under node "
        << parent->Id << " of " << o.file << "\n";
  return 0;
}

// Looks up the unit-project row for ID. A wrong Id or a node of another kind is a UsageError,
// which main reports with exit 2. A unit-project row without data is an Exception, reported with
// exit 1.
TPM_TPrjMng& UnitRow(TPMProject& Pm, int64_t Id, const std::string& Name) {
  TPM_TPrjMng* m = Pm.Get_PrjMng(int32_t(Id));
  if (!m) throw UsageError("no node " + std::to_string(Id) + " in " + Quoted(Name));
  if (m->PrjType != kPMPrjTypeUnit) throw UsageError("node " + std::to_string(Id) + " is not a unit project (" + kPMNotUnitProject + ")");
  if (!m->HavePrjData) throw Exception("unit project " + std::to_string(Id) + " of " + Quoted(Name) + " has no data");
  return *m;
}

int ExtractUnit(std::ostream& out) {
  TInputFile in(o.file);
  auto pm = OpenPM(in.Path(), in.Name());
  TPM_TPrjMng& m = UnitRow(*pm, o.id, in.Name());
  TOutputFile target(o.out, o.force);
  RefuseOwnInput(o.out, in.Path(), in.Name());
  // Opened first, so that a damaged unit project is refused naming what is damaged; the file
  // written is the unit project as stored.
  TProjectData* prj = pm->Get_ProjectData(&m, true);
  if (!pm->LoadDamage().empty()) {
    std::string list;
    for (const TLoadDamage& d : pm->LoadDamage()) list += "\n  " + d.Reason;
    throw Exception(Quoted(in.Name()) + " is damaged:" + list);
  }
  // A unit project kept in its own file is saved from its loaded data. An embedded one has its
  // block bytes copied unchanged by WriteFileAtomic.
  if (pm->isOutFile() && !m.OutsideFile.empty()) {
    prj->SaveTo(target.Path());
  } else {
    WriteFileAtomic(target.Path(), pm->FileDB()->GetFile(std::to_string(m.Id))->Data());
  }
  if (target.IsStdout()) {
    target.Finish(out);
    return 0;
  }
  if (o.json)
    out << "{\"file\": " << JsonString(o.out) << ", \"id\": " << m.Id << ", \"name\": " << JsonString(m.PrjName)
        << ", \"size\": " << std::filesystem::file_size(target.Path()) << "}\n";
  else
    out << "wrote unit project " << m.Id << " (" << m.PrjName << ") to " << o.out << "\n";
  return 0;
}

int Rm(std::ostream& out) {
  CheckInPlace(o.file);
  auto pm = OpenPM(o.file, o.file);
  TPM_TPrjMng* m = pm->Get_PrjMng(int32_t(o.id));
  if (!m) throw UsageError("no node " + std::to_string(o.id) + " in " + Quoted(o.file));
  // The root is refused before the tree check, so this usage error comes first even for a file
  // whose tree is unsound.
  if (m->PrjType == kPMPrjTypeConstruction) throw UsageError("the construction project itself cannot be removed");
  // The tree is checked before the descendants are collected, so the walk below runs on a tree
  // CheckTree accepted.
  CheckTreeOf(*pm, o.file);
  // The node and everything under it, with the properties of the rows that go.
  std::vector<int32_t> gone{m->Id};
  // A breadth-first walk over a growing vector. Indices are used because push_back may reallocate.
  // Removing node 2, whose children are 5 and 6, with 9 under 6, gives {2, 5, 6, 9}.
  for (size_t i = 0; i < gone.size(); ++i)
    for (TPM_TPrjMng* k : pm->ChildrenOf(gone[i])) gone.push_back(k->Id);
  auto removed = [&](int32_t id) { return std::find(gone.begin(), gone.end(), id) != gone.end(); };
  int32_t units = 0;
  TDekObjList* rows = pm->GetTPrjMngs();
  // Deletes from the end, so each Delete shifts only rows already visited.
  for (int32_t i = rows->Count() - 1; i >= 0; --i) {
    auto* r = static_cast<TPM_TPrjMng*>(rows->GetItem(i));
    if (!removed(r->Id)) continue;
    // Counts the unit projects among the deleted rows for the summary.
    units += r->PrjType == kPMPrjTypeUnit;
    rows->Delete(i);
  }
  // Property rows share their node's Id, so those of every removed node go as well.
  TDekObjList* props = pm->GetTPrjPropss();
  for (int32_t i = props->Count() - 1; i >= 0; --i)
    if (removed(static_cast<TPM_TPrjProps*>(props->GetItem(i))->Id)) props->Delete(i);
  // The remaining unit projects are opened, so one that cannot be read stops the command before
  // the file is replaced.
  OpenAllUnits(*pm, o.file);
  pm->CalcAllProjects(0);
  SaveInPlace(*pm, o.file);
  if (o.json)
    out << "{\"file\": " << JsonString(o.file) << ", \"id\": " << o.id << ", \"rows\": " << gone.size()
        << ", \"unitProjects\": " << units << "}\n";
  else
    out << "removed node " << o.id << " from " << o.file << ": " << gone.size() << " row(s), " << units
        << " unit project(s)\n";
  return 0;
}

int Calc(std::ostream& out) {
  CheckInPlace(o.file);
  auto pm = OpenPM(o.file, o.file);
  CheckTreeOf(*pm, o.file);
  {
    // Opens the unit projects one at a time, since no job count is passed.
    TProgressLine progress("opening unit projects");
    OpenAllUnits(*pm, o.file);
  }
  // The total as stored in the file, before anything is refreshed.
  double before = pm->Get_TopPrjMng() ? pm->Get_TopPrjMng()->PrjSumPrice : 0;
  // Refreshes the rows from their unit projects before the sums are recomputed from those rows.
  pm->UpdateProjectInfo();
  pm->CalcAllProjects(0);
  // The unit rows are gathered before the save; SaveInPlace frees the inactive unit projects' data
  // but keeps the rows printed below.
  std::vector<TPM_TPrjMng*> units;
  for (TCustomObject* r : *pm->GetTPrjMngs())
    if (static_cast<TPM_TPrjMng*>(r)->PrjType == kPMPrjTypeUnit) units.push_back(static_cast<TPM_TPrjMng*>(r));
  {
    TProgressLine progress("saving");
    SaveInPlace(*pm, o.file);
  }
  // Read after the save, so it is the total that was written.
  double after = pm->Get_TopPrjMng() ? pm->Get_TopPrjMng()->PrjSumPrice : 0;
  if (o.json) {
    out << "{\"file\": " << JsonString(o.file) << ", \"totalBefore\": " << JsonNumber(before) << ", \"total\": " << JsonNumber(after)
        << ", \"units\": [";
    for (size_t i = 0; i < units.size(); ++i)
      out << (i ? ", " : "") << "{\"id\": " << units[i]->Id << ", \"name\": " << JsonString(units[i]->PrjName)
          << ", \"total\": " << JsonNumber(units[i]->PrjSumPrice) << "}";
    out << "]}\n";
  } else {
    for (TPM_TPrjMng* u : units) out << "  [" << u->Id << "] " << u->PrjName << "  " << MoneyText(u->PrjSumPrice) << "\n";
    out << "recomputed " << o.file << ": total " << MoneyText(before) << " -> " << MoneyText(after) << "\n";
  }
  return 0;
}

// The rows' unit projects as a list of "id (name): reason" lines.
std::string UnitList(const std::vector<std::pair<TPM_TPrjMng*, std::string>>& Rows) {
  // Each failed row becomes an indented line such as "4 (Hall): reason", appended to an exception
  // message.
  std::string list;
  for (const auto& [m, why] : Rows) list += "\n  " + std::to_string(m->Id) + " (" + m->PrjName + "): " + why;
  return list;
}

// Prices every unit project of Pm (all open) with Choice on Jobs threads and recomputes the
// sums; the pricing of each row, or an Exception naming every unit project that could not be
// priced (then nothing of Pm is to be saved).
std::map<TPM_TPrjMng*, TPricing> PriceUnits(TPMProject& Pm, const std::string& Name, const TPriceChoice& Choice,
                                            int32_t Jobs) {
  // The callback runs on up to Jobs threads. The mutex guards both the result map, keyed by row
  // pointer, and the progress counter.
  std::map<TPM_TPrjMng*, TPricing> done;
  std::mutex lock;
  size_t count = 0, units = 0;
  // Only unit rows with data are counted, so the percentage can reach 100; this count is its
  // denominator.
  for (TCustomObject* r : *Pm.GetTPrjMngs())
    units += static_cast<TPM_TPrjMng*>(r)->PrjType == kPMPrjTypeUnit && static_cast<TPM_TPrjMng*>(r)->HavePrjData;
  TProgressLine progress("pricing unit projects");
  auto failed = Pm.ForEachUnitProject(Jobs, [&](TPM_TPrjMng& m, TProjectData& prj) {
    TPricing p = PriceProject(prj, Choice);
    std::lock_guard<std::mutex> g(lock);
    done[&m] = std::move(p);
    // The counter is raised under the lock: after 3 of 8 unit projects it shows 37 percent.
    // std::max keeps a count of zero from dividing by zero.
    progress.Percent(int(100 * ++count / std::max<size_t>(units, 1)));
  });
  // Throws before CalcAllProjects, so a failure leaves the sums unrecomputed and the caller saves
  // nothing.
  if (!failed.empty()) throw Exception(Quoted(Name) + ": unit projects not priced, nothing saved:" + UnitList(failed));
  Pm.CalcAllProjects(0);
  return done;
}

int Price(std::ostream& out) {
  // The pricing options are read first, so a bad choice fails before the file is opened.
  const TPriceChoice choice = ReadPriceChoice(o.periods, o.files, o.none, o.xml);
  // Only a run that saves needs the file changeable in place; --dry-run reads FILE like any other
  // input.
  if (!o.dryRun) CheckInPlace(o.file);
  TInputFile in(o.file);
  auto pm = OpenPM(in.Path(), in.Name());
  CheckTreeOf(*pm, in.Name());
  // The sums before, from the unit projects as they are (the stored ones may be stale).
  {
    TProgressLine progress("opening unit projects");
    OpenAllUnits(*pm, in.Name(), int32_t(o.jobs));
  }
  // Recomputed from the opened unit projects, so the "before" total matches what pricing starts
  // from, not a stale stored total.
  pm->CalcAllProjects(0);
  TPM_TPrjMng* top = pm->Get_TopPrjMng();
  const double before = top ? top->PrjSumPrice : 0;
  std::map<TPM_TPrjMng*, TPricing> priced = PriceUnits(*pm, in.Name(), choice, int32_t(o.jobs));
  // The same top row, read after PriceUnits recomputed the sums.
  const double after = top ? top->PrjSumPrice : 0;
  if (!o.dryRun) {
    TProgressLine progress("saving");
    // Sets how many jobs the save may use, from --jobs.
    pm->SetSaveJobs(int32_t(o.jobs));
    SaveInPlace(*pm, in.Name());
  }
  // The priced rows are listed in row order rather than in the map's pointer order.
  std::vector<TPM_TPrjMng*> units;
  for (TCustomObject* r : *pm->GetTPrjMngs())
    if (priced.count(static_cast<TPM_TPrjMng*>(r))) units.push_back(static_cast<TPM_TPrjMng*>(r));
  if (o.json) {
    out << "{\"file\": " << JsonString(in.Name()) << ", \"units\": [";
    for (size_t i = 0; i < units.size(); ++i) {
      const TPricing& p = priced[units[i]];
      out << (i ? ", " : "") << "{\"id\": " << units[i]->Id << ", \"name\": " << JsonString(units[i]->PrjName)
          << ", \"changed\": " << p.Changed() << ", \"totalBefore\": " << MoneyText(p.TotalBefore)
          << ", \"totalAfter\": " << MoneyText(p.TotalAfter) << "}";
    }
    out << "], \"totalBefore\": " << MoneyText(before) << ", \"totalAfter\": " << MoneyText(after)
        << ", \"saved\": " << (o.dryRun ? "false" : "true") << "}\n";
    return 0;
  }
  for (TPM_TPrjMng* u : units) {
    const TPricing& p = priced[u];
    out << "  [" << u->Id << "] " << u->PrjName << "  " << MoneyText(p.TotalBefore) << " -> " << MoneyText(p.TotalAfter)
        << " (" << p.Changed() << " resources re-priced)\n";
  }
  out << "priced " << units.size() << " unit projects of " << in.Name() << ": total " << MoneyText(before) << " -> "
      << MoneyText(after) << (o.dryRun ? " (dry run: not saved)" : "") << "\n";
  return 0;
}

// The audit-stage copy: OUT with its unit projects in the folder named like OUT without
// extension; FILE and its unit projects stay as they are.
int Audit(std::ostream& out) {
  TInputFile in(o.file);
  auto pm = OpenPM(in.Path(), in.Name());
  // The audit copy writes a folder of unit projects beside OUT, which standard output cannot hold.
  if (o.out == "-") throw UsageError("OUT cannot be '-': the audit copy is a file with a folder of unit projects");
  TOutputFile target(o.out, o.force);
  RefuseOwnInput(o.out, in.Path(), in.Name());
  // --final needs a file that is already an audit project; without --final the file must not be
  // one. A final copy is refused if a submitted project is already present.
  if (o.final && !pm->GetIsAudit())
    throw UsageError(Quoted(in.Name()) + " is not an audit project; make one first without --final");
  if (!o.final && pm->GetIsAudit()) throw UsageError(Quoted(in.Name()) + " is an audit project already; use --final");
  if (o.final && pm->SndPrj()) throw UsageError(Quoted(in.Name()) + " has its submitted project already");
  CheckTreeOf(*pm, in.Name());
  {
    TProgressLine progress("opening unit projects");
    OpenAllUnits(*pm, in.Name());
  }
  // Unit files are moved beside OUT before the save, and any that exist stop the command unless
  // --force is given.
  std::vector<std::string> files = pm->MoveUnitsBeside(target.Path());
  for (const std::string& f : files)
    if (platform::GetPathKind(f) != platform::PathKind::None && !o.force)
      throw Exception(Quoted(f) + " exists (--force replaces it)");
  // TerminalProgress may return an empty function, so every call goes through the check in step.
  auto progress = TerminalProgress(o.final ? "final audit" : "audit");
  // Adapts the audit's progress callback to the terminal progress; the second argument is not
  // used.
  auto step = [&](int32_t percent, int32_t) {
    if (progress) progress(percent);
  };
  if (o.final) {
    // Success is judged by whether a submitted project exists afterwards; if not, ConvertError
    // supplies the reason.
    pm->SavesToFinalAuditPMPrj(step, true);
    if (!pm->SndPrj()) throw Exception(std::string(kPMFinalAuditFailed) + " (" + in.Name() + "): " + pm->ConvertError());
  } else {
    pm->SavesToAuditPMPrj(step, true);
  }
  if (progress) progress(100);
  TPM_TPrjMng* top = pm->Get_TopPrjMng();
  if (o.json) {
    out << "{\"file\": " << JsonString(o.out) << ", \"stage\": " << JsonString(o.final ? "final" : "audit")
        << ", \"unitFiles\": [";
    for (size_t i = 0; i < files.size(); ++i) out << (i ? ", " : "") << JsonString(files[i]);
    out << "], \"total\": " << JsonNumber(top ? top->PrjSumPrice : 0) << ", \"totalSubmitted\": "
        << JsonNumber(top ? top->PrjSumPrice_Snd : 0) << "}\n";
  } else {
    // The folder is OUT's stem: for OUT "x/audit.db" the unit files go in "audit/".
    out << "wrote the " << (o.final ? "final-audit" : "audit") << " copy " << o.out << " with " << files.size()
        << " unit project file(s) in " << std::filesystem::path(target.Path()).stem().string() << "/\n";
  }
  return 0;
}

// The statement that makes a table for the rows of a record class: one column per property.
std::string TableDDL(const std::string& Table, TCustomObjectClass Class) {
  // A record is created only to read its property list, and unique_ptr disposes of it when the
  // statement is built.
  std::unique_ptr<TBaseDek> rec(static_cast<TBaseDek*>(Class->Create()));
  std::string sql = "CREATE TABLE \"" + Table + "\" (";
  // Integers, 64-bit integers and booleans become INTEGER, floats DOUBLE, class properties BLOB,
  // and everything else TEXT. Properties Id (integer) and Name (string) give CREATE TABLE "T"
  // ("Id" INTEGER, "Name" TEXT).
  for (int32_t i = 0; i < rec->PropCount(); ++i) {
    const char* type = "TEXT";
    switch (rec->PropTypeKind(i)) {
      case ptkInteger: case ptkInt64: case ptkBoolean: type = "INTEGER"; break;
      case ptkFloat: type = "DOUBLE"; break;
      case ptkClass: type = "BLOB"; break;
      default: break;
    }
    sql += (i ? ", \"" : "\"") + rec->PropName(i) + "\" " + type;
  }
  return sql + ")";
}

// The table a name given to export-sqlite stands for ("_pmsnd": the submitted project's).
std::string BaseTable(const std::string& Name) {
  // The search ignores case and removes only the first "_pmsnd", six characters: "Rows_PMSnd"
  // becomes "Rows", and a name without it is returned unchanged.
  size_t s = LowerCase(Name).find("_pmsnd");
  return s == std::string::npos ? Name : Name.substr(0, s) + Name.substr(s + 6);
}

int ExportSqlite(std::ostream& out) {
  TInputFile in(o.file);
  auto pm = OpenPM(in.Path(), in.Name());
  std::vector<std::string> names;
  // Each name is validated against its base table but kept as given, so a "_pmsnd" name stays
  // distinct in the database.
  for (const std::string& t : o.tables) {
    if (!pm->ClassByTable(BaseTable(t))) throw UsageError("unknown table: " + t);
    names.push_back(t);
  }
  // Without TABLE arguments, every table of the main project that has rows is exported;
  // submitted-project tables are exported only when named.
  if (names.empty())
    for (int32_t i = 0; i < pm->TableCount(); ++i)
      if (pm->List(i)->Count() > 0) names.push_back(pm->TableDef(i).Table);
  TOutputFile target(o.out, o.force);
  RefuseOwnInput(o.out, in.Path(), in.Name());
  std::vector<std::pair<std::string, int64_t>> counts;
  {
    TProgressLine progress("exporting");
    // The database is made whole in the temporary folder, then written over the target.
    const std::string tmp = platform::NewTempFileName(".db");
    try {
      {
        // The database object is scoped, so it is closed before the temporary file is read back
        // for the atomic write.
        TASQLite3DB db;
        db.SetDatabase(tmp);
        db.Open();
        for (const std::string& t : names) db.ExecSQL(TableDDL(t, pm->ClassByTable(BaseTable(t))));
        pm->SaveToSQLite(db, names);
      }
      WriteFileAtomic(target.Path(), ReadFileBytes(tmp));
    } catch (...) {
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      throw;
    }
    std::filesystem::remove(tmp);
    for (const std::string& t : names) {
      // Counts come from the main project's list, or, for a "_pmsnd" name, from the submitted
      // project's list; if there is no submitted project, the count is 0.
      TDekObjList* l = BaseTable(t) == t ? pm->ListByTable(t) : pm->SndPrj() ? pm->SndPrj()->ListByTable(BaseTable(t)) : nullptr;
      counts.emplace_back(t, l ? l->Count() : 0);
    }
  }
  if (target.IsStdout()) {
    target.Finish(out);
    return 0;
  }
  int64_t sum = 0;
  for (const auto& c : counts) sum += c.second;
  if (o.json) {
    out << "{\"database\": " << JsonString(o.out) << ", \"rows\": " << sum << ", \"tables\": [";
    for (size_t i = 0; i < counts.size(); ++i)
      out << (i ? ", " : "") << "{\"table\": " << JsonString(counts[i].first) << ", \"rows\": " << counts[i].second << "}";
    out << "]}\n";
  } else {
    for (const auto& [t, n] : counts) out << "  " << t << ": " << n << "\n";
    out << "wrote " << o.out << ": " << counts.size() << " tables, " << sum << " rows\n";
  }
  return 0;
}

// Builds the pm commands. All of them bind into the shared `o`, which holds no conflict because a
// run executes one command.
void Define(CLI::App& g) {
  g.footer("FILE is a construction-project file (container ident \"2016Zkg\"); '-' reads standard input\n"
           "where the file is only read, and OUT '-' is standard output.");
  CLI::App* c = AddCommand(g, "new", "write a generated sample construction project to FILE", New);
  AddFile(c, "FILE", o.file, "the construction-project file to write ('-': standard output)");
  // The option allows up to 10000; New also enforces the embedded limit when --out-file is absent.
  AddInt(c, "--units", o.units, int64_t(1), int64_t(10000),
         "unit projects (1 to " + std::to_string(kPMMaxEmbeddedUnits) + ", to 10000 with --out-file)");
  AddInt(c, "--seed", o.seed, int64_t(0), int64_t(INT64_MAX), "seed of the sample");
  c->add_flag("--out-file", o.outFile, "the unit projects as files in the folder named like FILE without extension");
  AddForce(c, o.force);
  AddJson(c, o.json);

  c = AddCommand(g, "tree", "the project tree: kind, code, name and total of every node", Tree);
  AddFile(c, "FILE", o.file, "the construction-project file");
  AddJson(c, o.json);

  c = AddCommand(g, "info", "what the file holds: the project, its version, the rows of every table", Info);
  AddFile(c, "FILE", o.file, "the construction-project file");
  AddJson(c, o.json);

  c = AddCommand(g, "add-unit", "embed a unit-project file under a node and recompute the sums", AddUnit);
  AddFile(c, "FILE", o.file, "the construction-project file (changed in place)");
  // Bounded by INT32_MAX because node Ids are int32_t; the same holds for ID below.
  AddInt(c, "PARENT-ID", o.parent, int64_t(0), int64_t(INT32_MAX), "the node the unit project goes under")->required();
  AddFile(c, "PROJECT-FILE", o.unit, "the unit-project file ('-': standard input)");
  AddJson(c, o.json);

  c = AddCommand(g, "extract-unit", "write an embedded unit project to a unit-project file", ExtractUnit);
  AddFile(c, "FILE", o.file, "the construction-project file");
  AddInt(c, "ID", o.id, int64_t(0), int64_t(INT32_MAX), "the unit project's node")->required();
  AddFile(c, "OUT", o.out, "the unit-project file to write ('-': standard output)");
  AddForce(c, o.force);
  AddJson(c, o.json);

  c = AddCommand(g, "rm", "remove a node with everything under it and recompute the sums", Rm);
  AddFile(c, "FILE", o.file, "the construction-project file (changed in place)");
  AddInt(c, "ID", o.id, int64_t(0), int64_t(INT32_MAX), "the node to remove")->required();
  AddJson(c, o.json);

  c = AddCommand(g, "calc", "refresh the rows from their unit projects, recompute the sums and save", Calc);
  AddFile(c, "FILE", o.file, "the construction-project file (changed in place)");
  AddJson(c, o.json);

  c = AddCommand(g, "price",
                 "price every unit project from information prices through its calculation plug-in, as `price calc` "
                 "does, recompute the sums and save",
                 Price);
  AddFile(c, "FILE", o.file, "the construction-project file (changed in place unless --dry-run)");
  AddPriceChoice(c, o.periods, o.files, o.none, o.xml);
  c->add_flag("--dry-run", o.dryRun, "compute and print, do not save");
  // Defaults to the processor count, set where `o` is declared.
  AddInt(c, "--jobs", o.jobs, int64_t(1), int64_t(256), "unit projects priced at once (default: the processors)");
  AddJson(c, o.json);

  c = AddCommand(g, "audit",
                 "write the audit copy of FILE (with --final: the final-audit copy of an audit project) to OUT, "
                 "its unit projects as review copies in the folder named like OUT",
                 Audit);
  AddFile(c, "FILE", o.file, "the construction-project file");
  AddFile(c, "OUT", o.out, "the audit copy to write");
  c->add_flag("--final", o.final, "the final audit of an audit project");
  AddForce(c, o.force);
  AddJson(c, o.json);

  c = AddCommand(g, "export-sqlite",
                 "write tables (default: every table with rows) into a new SQLite database; a name ending in "
                 "\"_pmsnd\" takes the submitted project's table",
                 ExportSqlite);
  AddFile(c, "FILE", o.file, "the construction-project file");
  AddFile(c, "OUT", o.out, "the database to write ('-': standard output)");
  c->add_option("TABLE", o.tables, "the tables to export");
  AddForce(c, o.force);
  AddJson(c, o.json);
}

// Runs during static initialisation, adding the pm group to the list main walks. main calls Define
// only when "pm" is one of the command-line words.
const bool registered = RegisterGroup(
    {"pm", "construction projects: new, tree, info, add-unit, extract-unit, rm, calc, price, audit, export-sqlite",
     Define});

}  // namespace

// ---- shared with the demo ----

bool DemoConstructionProject(std::ostream& out, const std::string& Dir, int Step, const std::string& PriceFiles) {
  const std::string file = MakeSamplePM(Dir + "pm/", 2024, 6, 40);
  TPMProject pm;
  // Loaded afresh from the generated file, so the demo works from what was saved.
  pm.LoadFromKvnDB(file, false);
  TPM_TPrjMng* top = pm.Get_TopPrjMng();
  double stored = top ? top->PrjSumPrice : 0;
  out << Step << ". construction project " << file << ": " << CountKind(pm, kPMPrjTypeIndividual)
      << " individual and " << CountKind(pm, kPMPrjTypeUnit) << " unit projects\n";
  // Without a top row the demo cannot go on and reports failure.
  if (!top) return false;
  std::ostringstream tree;
  // Depth 2 indents the tree under the step's own line.
  TreeText(pm, *top, tree, 2);
  out << tree.str();
  // One unit project changed and the sums recomputed: only that one is written anew.
  TProjectData* unit = pm.Get_ProjectData(pm.Get_FirstDWGC(), true);
  unit->PrjInfo()->MoneyTotal += 1000;
  // Marked modified, so SaveInPlace writes this unit project anew and copies the rest as stored.
  unit->SetModified(true);
  pm.CalcAllProjects(0);
  SaveInPlace(pm, file);
  // Reloaded from disk, so the check covers what was written, not the in-memory project.
  TPMProject again;
  again.LoadFromKvnDB(file, false);
  double total = again.Get_TopPrjMng()->PrjSumPrice;
  out << "   one unit project's total raised by 1000.00 and saved: total " << MoneyText(stored) << " -> " << MoneyText(total)
      << "\n";
  // The 0.005 tolerance absorbs floating-point rounding; the reloaded tree must also pass
  // CheckTree.
  bool ok = std::fabs(total - stored - 1000) < 0.005 && again.CheckTree().empty();
  if (PriceFiles.empty()) {
    out << "   pricing the programme skipped: no information-price files\n";
    return ok;
  }
  // Every unit project priced from the information-price files on two threads, the sums
  // recomputed and saved: the programme's total is the sum of its priced unit projects.
  OpenAllUnits(again, file, 2);
  // Recomputed before pricing, so `before` reflects the unit projects as opened.
  again.CalcAllProjects(0);
  const double before = again.Get_TopPrjMng()->PrjSumPrice;
  std::map<TPM_TPrjMng*, TPricing> priced = PriceUnits(again, file, ReadPriceChoice("", PriceFiles, false, ""), 2);
  int changed = 0;
  double units = 0;
  // A unit project counts as changed when at least one of its resources got a new price.
  for (const auto& [m, p] : priced) {
    changed += p.Changed() > 0;
    units += p.TotalAfter;  // every node of the sample counts in its parent
  }
  again.SetSaveJobs(2);
  SaveInPlace(again, file);
  TPMProject last;
  last.LoadFromKvnDB(file, false);
  // Read from a fresh load, so it is the total actually saved.
  const double after = last.Get_TopPrjMng()->PrjSumPrice;
  out << "   " << priced.size() << " unit projects priced from the information-price files on two threads (" << changed
      << " with new prices) and saved: total " << MoneyText(before) << " -> " << MoneyText(after) << "\n";
  // The saved total must equal the in-memory total exactly and match the sum of the priced unit
  // projects within 0.005, and at least one unit project must have changed.
  return ok && changed > 0 && after == again.Get_TopPrjMng()->PrjSumPrice && std::fabs(after - units) < 0.005;
}

}  // namespace sharert::cli
