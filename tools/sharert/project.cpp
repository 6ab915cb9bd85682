// `sharert project`: unit projects from the shell: the table registry, generated sample
// projects and an undo round trip on one; and project files: make one, show what it holds
// and its budget-item tree, export tables into an SQLite report database, and check that a
// save and reload gives back the same project.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>

#include "Cli.h"
#include "Exchange.h"
#include "ProjectFiles.h"
#include "Share/core/uZELKConst.h"
#include "Share/files/uKvnFileType.h"
#include "Share/files/uZELKFilePath.h"
#include "Share/libraries/DekManager.h"
#include "Share/libraries/uDekSetup.h"
#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"
#include "Share/project/uProjectData.h"
#include "Share/project/uProjectUtils.h"
#include "Share/project/uProjectSaver.h"
#include "Share/project/uSampleProject.h"
#include "Share/project/uTableDDL.h"
#include "Share/storage/KvnDatabase.h"
#include "interfaces/uASQLite3.h"

namespace sharert::cli {

// ---------------------------------------------------------------------------------------------
// Shared with the demo

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Rows of a registered table in Project, as the saver counts them.
int64_t TableRows(TProjectData& Project, const std::string& Name) {
  // ListByTable may build a list just for this call and then sets temporary; only such a list is
  // owned and freed here. A registered list stays with the project. A null list counts as 0 rows.
  bool temporary = false;
  TCustomObjList* l = Project.ListByTable(Name, temporary);
  std::unique_ptr<TCustomObjList> owned(temporary ? l : nullptr);
  return l ? l->Count() : 0;
}

// A value for a message: texts cut short, streams by their size.
std::string ShowValue(const TUndoProp& P, const Variant& V) {
  // An empty or null value reads "(none)" whatever its type, so the type branches below only see
  // values that are set.
  if (V.IsEmptyOrNull()) return "(none)";
  // A stream is shown by the byte count of its string form, never by its contents.
  if (P.DataType == udtStream) return std::to_string(V.AsString().size()) + " bytes";
  std::string s = V.AsString();
  if (P.DataType == udtString) {
    // Texts longer than 60 GBK bytes are cut with CutToGbkBytes to at most 57 bytes, and three
    // dots are added. An 80-byte name becomes its cut first part plus "...". Only then is it
    // quoted.
    if (GbkLength(s) > 60) s = CutToGbkBytes(s, 57) + "...";
    return Quoted(s);
  }
  return s;
}

// The first storable property whose values differ in A and B.
std::string PropDiff(const TBaseUndoObject& A, const TBaseUndoObject& B) {
  // Two records of different classes have different property lists, so the class names are
  // reported instead of walking properties by index.
  if (A.ClassName() != B.ClassName()) return "class " + A.ClassName() + " against " + B.ClassName();
  const TUndoPropList* l = A.PropList();
  for (int32_t i = 0; i < l->Count(); ++i) {
    const TUndoProp* p = (*l)[i];
    // Only simple, storable properties are compared. A difference found by SameTo in any other
    // property ends in the general message at the end.
    if (!p->Storable || !p->IsSimpleProp()) continue;
    TUndoPropStorage a(i), b(i);
    // A property that cannot be read on either side is passed over rather than reported.
    if (!A.GetPropertyValue(a) || !B.GetPropertyValue(b)) continue;
    // Both the variant type and the value must match, so a change of type alone is reported even
    // when the values print the same.
    if (a.Value.Type() != b.Value.Type() || !(a.Value == b.Value))
      return "property " + p->Name + ": " + ShowValue(*p, a.Value) + " against " + ShowValue(*p, b.Value);
  }
  // Reached when SameTo saw a difference that no simple storable property shows.
  return "the records differ";
}

// Rows are numbered from 1 for people: index 0 reads "row 1". The ID is added only when the
// record's class has an ID property.
std::string RecordName(const TBaseUndoObject& R, int32_t Index) {
  std::string s = "row " + std::to_string(Index + 1);
  if (R.FindProp("ID")) s += " (ID " + R.GetPropValue("ID").AsString() + ")";
  return s;
}

}  // namespace

// Looks the name up in the table registry. Callers treat a null result as an unknown table.
const TPrjTable* FindRegisteredTable(const std::string& Name) { return Prj_Tables().GetPrjTable(Name); }

// Checks the path and the container head before anything is loaded. It then loads either the whole
// project or, with Summary, only the tables named in SummaryTables. It then refuses load damage
// unless Salvage is set. Head is filled only once every check has passed, so a failed open leaves
// the caller's head untouched.
std::unique_ptr<TProjectData> OpenProjectFile(const std::string& Path, bool Dynamic, TProjectFileHead* Head,
                                              bool Salvage, const std::string& Name,
                                              std::vector<TStoredTable>* Summary, const std::string& SummaryTables) {
  // Messages name the file by Name when one is given, and by Path otherwise.
  const std::string& File = Name.empty() ? Path : Name;  // for messages
  switch (platform::GetPathKind(Path)) {
    case platform::PathKind::None: throw Exception("no such file: " + File);
    case platform::PathKind::Directory: throw Exception(Quoted(File) + " is a folder");
    case platform::PathKind::Other: throw Exception(Quoted(File) + " is not a regular file");
    case platform::PathKind::File: break;
  }
  // The head is read through a TFileDB that lives only in the block below, so that container is
  // closed before the project loader opens the file again.
  TProjectFileHead head;
  {
    // The head, and whether this is a unit project at all, before anything is loaded.
    std::unique_ptr<TFileDB> db;
    // A file the container reader rejects is reported as not a readable project file, with the
    // reader's reason appended.
    try {
      db = std::make_unique<TFileDB>(Path);
    } catch (const std::exception& e) {
      throw Exception(Quoted(File) + " is not a readable project file: " + e.what());
    }
    head.Ident = db->GetIdent();
    head.Version = db->GetVersion();
    head.Blocks = db->GetCount();
    head.RecordCount = db->GetRecordCount();
    head.Size = db->Stream().GetSize();
    // The container's ident must mark a unit project. Other kinds are refused here, before the
    // registry check below.
    CheckFileKind(*db, File, TKvnFileKind::UnitProject);
    int tables = 0;
    // Counts the container's blocks whose names are registered tables. A file of the right kind
    // with none of them is refused rather than loaded as an empty project.
    for (int i = 0; i < db->GetCount(); ++i) tables += FindRegisteredTable(db->GetTableName(i)) != nullptr;
    if (tables == 0)
      throw Exception(Quoted(File) + " holds no unit-project tables (container ident " + Quoted(head.Ident) + ")");
  }
  auto prj = std::make_unique<TProjectData>();
  try {
    // The summary load returns the stored tables with their row counts. The full load reports
    // progress on the terminal and passes Dynamic to the loader.
    if (Summary)
      *Summary = prj->LoadSummaryFromFile(Path, SummaryTables);
    else
      prj->LoadFromFile(Path, TerminalProgress("loading"), Dynamic);
  } catch (const std::exception& e) {
    throw Exception("cannot load " + Quoted(File) + ": " + e.what());
  }
  // What the loader could not read: no command works on a project with rows silently
  // missing, unless told to go on with what could be read.
  const TLoadDamageList& damage = prj->LoadDamage();
  // Damage is collected by the loader rather than thrown, so every damaged part is listed at once.
  // Each entry goes on its own indented line.
  if (!damage.empty()) {
    std::string list;
    for (const TLoadDamage& d : damage) list += "\n  " + LoadDamageText(d);
    if (!Salvage)
      throw Exception(Quoted(File) + " is damaged (--salvage goes on with what can be read):" + list);
    // With --salvage the same list goes to stderr, flushed at once, before the command prints its
    // own output.
    std::fprintf(stderr, "%s is damaged; going on with what could be read:%s\n", Quoted(File).c_str(), list.c_str());
    std::fflush(stderr);
  }
  if (Head) *Head = head;
  return prj;
}

// Builds a table's statement from the registry entry's table name and record class.
std::string RecordTableDDL(const TPrjTable& Table) { return sharert::RecordTableDDL(Table.TableName, Table.ClassType); }

// Checks the target, then chooses the tables and filters them by the definition file when one is
// given. It builds the database beside the target, writes the rows, and then counts them back from
// the database itself. Any throw before Commit leaves the target as it was.
TReportResult WriteReportDB(TProjectData& Project, const std::string& OutFile, const TReportOptions& Options) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // An existing folder at the target, or a missing parent folder, is refused before any work. An
  // empty parent means the current folder.
  if (fs::is_directory(OutFile, ec)) throw Exception(Quoted(OutFile) + " is a folder");
  fs::path parent = fs::path(OutFile).parent_path();
  if (!parent.empty() && !fs::is_directory(parent, ec)) throw Exception("no such folder: " + parent.string());
  // The report may not overwrite the project file or its working copy.
  for (const std::string& own : {Project.PrjFile(), Project.WorkingCopy()}) RefuseOwnInput(OutFile, own, own);

  TReportResult result;
  std::vector<std::string> tables;
  // Named tables are stored under the registry's own TableName, and a name that resolves to a
  // table already listed is dropped. For example, "A B A" exports two tables.
  for (const std::string& name : Options.Tables) {
    const TPrjTable* t = FindRegisteredTable(name);
    if (!t) throw Exception("unknown table: " + name);
    bool dup = false;
    for (const auto& s : tables) dup = dup || s == t->TableName;
    if (!dup) tables.push_back(t->TableName);
  }
  const bool named = !tables.empty();
  // With no names given, every registered table with at least one row is exported, in registry
  // order.
  if (!named)
    for (int32_t i = 0; i < Prj_Tables().Count(); ++i)
      if (TableRows(Project, Prj_Tables().Rows(i)->TableName) > 0) tables.push_back(Prj_Tables().Rows(i)->TableName);

  std::unique_ptr<TTableDDLMng> ddl;
  if (!Options.DDLFile.empty()) {
    if (!fs::is_regular_file(Options.DDLFile, ec)) throw Exception("no such definition file: " + Options.DDLFile);
    ddl = std::make_unique<TTableDDLMng>(Options.DDLFile);
    // A definition file that yields no definitions is refused outright, even if it exists.
    if (ddl->Count() == 0)
      throw Exception("no table definitions could be read from " + Quoted(Options.DDLFile));
    std::vector<std::string> defined;
    for (const auto& t : tables) {
      // A named table without a definition is an error. An unnamed table without one is only
      // skipped and reported in result.Skipped.
      if (ddl->FindDDL(TTableDDLMng::LookupName(t), Options.DDLType)) {
        defined.push_back(t);
      } else if (named) {
        throw Exception(Quoted(Options.DDLFile) + " has no definition of table " + t +
                        (Options.DDLType ? " of type " + std::to_string(Options.DDLType) : std::string()));
      } else {
        result.Skipped.push_back(t);
      }
    }
    tables = std::move(defined);
    // The export fails only when every table with rows lacked a definition. A project with no rows
    // at all still gets an empty database.
    if (tables.empty() && !result.Skipped.empty())
      throw Exception(Quoted(Options.DDLFile) + " has no definition of any table with rows" +
                      (Options.DDLType ? " of type " + std::to_string(Options.DDLType) : std::string()));
  }

  // The database grows in a file of its own beside the target and takes its place only when
  // complete; whatever fails before leaves neither a half-written database nor a damaged one.
  platform::TFileReplacement replacement(OutFile);
  // tmp refers to the replacement's own path string. cleanup is declared after replacement, so it
  // is destroyed first and the reference is still valid when it runs.
  const std::string& tmp = replacement.TempPath();
  struct TCleanup {
    const std::string& Path;
    // Removes any SQLite journal, WAL or shared-memory file left beside the temporary database,
    // whether the scope ends by return or by throw.
    ~TCleanup() {
      std::error_code e;
      for (const char* ext : {"-journal", "-wal", "-shm"}) fs::remove(Path + ext, e);
    }
  } cleanup{tmp};
  {
    // The database lives in this block so it is closed before Commit moves the file into place.
    TASQLite3DB db;
    db.SetDatabase(tmp);
    db.Open();
    if (ddl) {
      // With a definition file, its statements create the tables. Otherwise each table's statement
      // is built from its record class.
      ddl->RunDDL(db, tables, Options.DDLType);
    } else {
      for (const auto& t : tables) db.ExecSQL(RecordTableDDL(*FindRegisteredTable(t)));
    }
    // Guards against a definition that runs without error but creates a table of another name. The
    // later inserts would otherwise fail less clearly.
    for (const auto& t : tables)
      if (!db.TableExists(t))
        throw Exception("the definition of " + t + " in " + Quoted(Options.DDLFile) + " does not create table " + t);
    TProjectSaver saver(&Project);
    TProgressLine progress("writing the report database");
    // The saver writes the chosen tables' rows into the open database, with a progress line shown
    // while it runs.
    saver.SaveTablesToSQLite(db, tables);
    // The reported counts come from SELECT count(*) on the written tables, not from the project,
    // so they show what really reached the database.
    for (const auto& t : tables) {
      TASQLite3Query q(&db);
      q.SetSQL("SELECT count(*) AS N FROM " + QuoteIdentifier(t));
      q.Open();
      result.Tables.push_back({t, q.FieldByName("N")->GetAsLargeInt()});
    }
    db.Close();
  }
  // Reached only when every step above succeeded. Only then does the new database take the
  // target's place.
  replacement.Commit();
  return result;
}

// Returns an empty string when A and B match, and otherwise the first difference found. Checks run
// in this order: row counts and records of each registered table in registry order, then the
// submitted copies, then the undo object trees. The messages call B "the reload", as Check uses
// it.
std::string DiffProjects(TProjectData& A, TProjectData& B) {
  TPrjTableList& reg = Prj_Tables();
  for (int32_t i = 0; i < reg.Count(); ++i) {
    const std::string& name = reg.Rows(i)->TableName;
    bool ta = false, tb = false;
    // Each side may get a list built just for this call; only those lists are owned and freed
    // here.
    TCustomObjList* la = A.ListByTable(name, ta);
    std::unique_ptr<TCustomObjList> fa(ta ? la : nullptr);
    TCustomObjList* lb = B.ListByTable(name, tb);
    std::unique_ptr<TCustomObjList> fb(tb ? lb : nullptr);
    // A table with no list on either side counts as 0 rows, so a missing list and an empty one
    // compare equal.
    const int32_t na = la ? la->Count() : 0, nb = lb ? lb->Count() : 0;
    if (na != nb)
      return "table " + name + ": " + std::to_string(na) + " rows, " + std::to_string(nb) + " after the reload";
    for (int32_t r = 0; r < na; ++r) {
      auto* ra = dynamic_cast<TBaseUndoObject*>(la->GetItem(r));
      auto* rb = dynamic_cast<TBaseUndoObject*>(lb->GetItem(r));
      // Items that are not undo objects are skipped when both sides lack one. A row that is an
      // undo object on one side only is a difference.
      if (!ra || !rb) {
        if (ra != rb) return "table " + name + ", row " + std::to_string(r + 1) + ": a record on one side only";
        continue;
      }
      // SameTo decides equality; PropDiff then names the first differing property for the message.
      if (!ra->SameTo(rb, true)) return "table " + name + ", " + RecordName(*ra, r) + ": " + PropDiff(*ra, *rb);
    }
  }
  // The submitted copy is compared by the same function recursively, and its messages are prefixed
  // "submitted copy: ".
  if (A.SndPrjData() || B.SndPrjData()) {
    if (!A.SndPrjData() || !B.SndPrjData()) return "the submitted copy is there on one side only";
    std::string d = DiffProjects(*A.SndPrjData(), *B.SndPrjData());
    if (!d.empty()) return "submitted copy: " + d;
  }
  std::string where;
  // The tables can match while the object trees differ. SameUndoTree may name the place in where;
  // otherwise a general message is used.
  if (!SameUndoTree(A, B, &where)) return where.empty() ? "the object trees differ" : where;
  return {};
}

namespace {

// The options of the project commands; one command runs per process, so they share the fields.
struct {
  // file is the input, or the output of new. out is the report database. ddl and xml are the
  // definition and registry files.
  std::string file, out, ddl, xml;
  std::vector<std::string> tables;
  // items is the sample size. ddlType 0 accepts a definition of any type.
  int32_t items = 2000, ddlType = 0;
  uint64_t seed = 1;
  // depth 0 shows every level. The --depth option accepts only 1 and up, so 0 is reached only when
  // the option is absent.
  int64_t depth = 0;
  bool json = false, salvage = false, force = false;
} o;

// Lists the registry in its own order. JSON gives every table's list property. Text prints
// "(detail)" in its place for detail tables.
int Tables(std::ostream& out) {
  TPrjTableList& t = Prj_Tables();
  const bool json = o.json;
  if (json) out << "[";
  for (int32_t i = 0; i < t.Count(); ++i) {
    TPrjTable* tab = t.Rows(i);
    // A table without a record class shows an empty class name.
    std::string cls = tab->ClassType ? tab->ClassType->Name : "";
    if (json)
      out << (i ? "," : "") << "\n  {\"table\": " << JsonString(tab->TableName) << ", \"class\": " << JsonString(cls)
          << ", \"list\": " << JsonString(tab->ListPropName) << "}";
    else
      out << tab->TableName << "\t" << cls << "\t" << (tab->IsDetail() ? "(detail)" : tab->ListPropName) << "\n";
  }
  if (json) out << "\n]\n";
  return 0;
}

// The progress line stays up for the whole generation. The sample depends on --seed and --items.
TSampleCounts Generate(TProjectData& prj) {
  TProgressLine progress("generating the sample project");
  return MakeSampleProject(prj, o.seed, o.items);
}

// Generates the sample in memory only and prints its counts in a fixed order, nothing being saved.
int Sample(std::ostream& out) {
  TProjectData prj;
  TSampleCounts n = Generate(prj);
  // The names double as JSON keys and as text labels.
  const std::pair<const char*, int64_t> rows[] = {
      {"sections", n.Sections},         {"billItems", n.BillItems}, {"quotaItems", n.QuotaItems},
      {"compositions", n.Compositions}, {"resources", n.Resources}, {"mixRatios", n.MixRatios},
      {"feeFiles", n.FeeFiles},         {"fees", n.Fees},           {"records", n.Records}};
  if (o.json) {
    out << "{\"name\": " << JsonString(prj.PrjInfo()->PrjName);
    for (const auto& [k, v] : rows) out << ", \"" << k << "\": " << v;
    out << "}\n";
  } else {
    out << "project: " << prj.PrjInfo()->PrjName << "\n";
    for (const auto& [k, v] : rows) out << k << ": " << v << "\n";
  }
  return 0;
}


// Clones the generated project, runs three commands, each recorded as one undo step, and clones it
// again. It then undoes every step and compares the project with the first clone, and redoes every
// step and compares it with the second. It exits 1 unless both comparisons match.
int Undo(std::ostream& out) {
  TProjectData prj;
  Generate(prj);
  TUndoManager& m = *prj.UndoManager();
  std::unique_ptr<TBaseUndoObject> start(prj.Clone());
  std::string json;
  // Each command is wrapped in PrepareUndo and EndPrepareUndo so its changes form one undo step.
  // The time measured includes that wrapping and the progress line.
  auto run = [&](const char* caption, const std::function<void()>& body) {
    auto t0 = std::chrono::steady_clock::now();
    TProgressLine progress(std::string("command ") + caption);
    m.PrepareUndo(&prj, caption);
    body();
    m.EndPrepareUndo();
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (o.json)
      json += std::string(json.empty() ? "" : ", ") + "{\"caption\": " + JsonString(caption) + ", \"ms\": " + JsonNumber(ms) + "}";
    else
      out << "command \"" << caption << "\": " << ms << " ms\n";
  };
  TXMJJList& items = *prj.XMJJList();
  // Raises the quantity of the middle item by 10: with 2000 items, that is the item at index 1000.
  run("改工程量", [&] { static_cast<TXMJJ*>(items.GetItem(items.Count() / 2))->GCL += 10; });
  // Deletes the first item through the list, so its removal is recorded in the undo step.
  run("删除分部", [&] { items.DeleteXMJJ(static_cast<TXMJJ*>(items.GetItem(0))); });
  run("调整费率", [&] {
    // Raises by 1 the tariff of the fifth fee in the first fee file's fee list.
    auto* fee = static_cast<TFee*>(static_cast<TFeeMng*>(prj.FeeMngList()->GetItem(0))->FeeList()->GetItem(4));
    fee->SetTariff(fee->Tariff() + 1);
  });
  // The end state is cloned before undoing, so redo can be checked against it.
  std::unique_ptr<TBaseUndoObject> end(prj.Clone());
  bool undone, redone;
  {
    TProgressLine progress("undoing and redoing");
    while (m.CanUndo()) m.Undo();
    undone = SameUndoTree(prj, *start);
    while (m.CanRedo()) m.Redo();
    redone = SameUndoTree(prj, *end);
  }
  if (o.json) {
    out << "{\"commands\": [" << json << "], \"undoRestoresStart\": " << (undone ? "true" : "false")
        << ", \"redoRestoresEnd\": " << (redone ? "true" : "false") << "}\n";
  } else {
    out << "undo restores the start: " << (undone ? "yes" : "NO") << "\n";
    out << "redo restores the end: " << (redone ? "yes" : "NO") << "\n";
  }
  return undone && redone ? 0 : 1;
}


// ---- project files ----

std::string LibraryId(int32_t Id) {
  // Pads the id with zeros to at least 8 digits: 123 gives "00000123". Sixteen bytes fit any int32
  // in this form, sign included.
  char b[16];
  std::snprintf(b, sizeof b, "%.8d", Id);
  return b;
}

// Any ident kind not listed reads "unknown".
const char* KindText(TKvnFileKind Kind) {
  switch (Kind) {
    case TKvnFileKind::UnitProject: return "unit project";
    case TKvnFileKind::UnitProjectWithCopies: return "unit project with review copies";
    case TKvnFileKind::ConstructionProject: return "construction project";
    default: return "unknown";
  }
}

// Generates a sample and saves it to the target. When the target is standard output, the file
// itself is the output and no summary is printed.
int New(std::ostream& out) {
  TOutputFile target(o.file, o.force);
  TProjectData prj;
  TSampleCounts n = Generate(prj);
  prj.SaveAs(target.Path(), TerminalProgress("saving"));
  // The size is taken from the saved file on disk, after SaveAs returns.
  const auto size = std::filesystem::file_size(target.Path());
  if (target.IsStdout()) {  // the file is the output
    target.Finish(out);
    return 0;
  }
  if (o.json) {
    out << "{\"file\": " << JsonString(o.file) << ", \"size\": " << size << ", \"name\": " << JsonString(prj.PrjInfo()->PrjName)
        << ", \"sections\": " << n.Sections << ", \"billItems\": " << n.BillItems << ", \"quotaItems\": " << n.QuotaItems
        << ", \"resources\": " << n.Resources << ", \"feeFiles\": " << n.FeeFiles << ", \"records\": " << n.Records << "}\n";
    return 0;
  }
  out << "wrote " << o.file << ": " << size << " bytes\n"
      << "project: " << prj.PrjInfo()->PrjName << "\n"
      << "budget items: " << n.Sections + n.BillItems + n.QuotaItems << " (sections " << n.Sections
      << ", bill items " << n.BillItems << ", quota items " << n.QuotaItems << ")\n"
      << "resources: " << n.Resources << ", fee files: " << n.FeeFiles << ", records: " << n.Records << "\n";
  return 0;
}

int Info(std::ostream& out) {
  TProjectFileHead head;
  TInputFile in(o.file);
  // Only the information tables are made into records; the other tables' rows are the counts
  // their blocks state.
  std::vector<TStoredTable> stored;
  // The "TPrjInfo;TVERSION;TPrjAddInfo" list names the tables loaded as records. The head is
  // needed for the container lines printed below.
  auto prj = OpenProjectFile(in.Path(), false, &head, o.salvage, in.Name(), &stored, "TPrjInfo;TVERSION;TPrjAddInfo");
  const TPrjInfo& pi = *prj->PrjInfo();
  // The pricing is "bill of quantities" when the budget method is in QD_JJFFs, and "quota"
  // otherwise.
  const bool bill = QD_JJFFs.Contains(pi.BudgetMethod);
  const std::string method = std::to_string(pi.BudgetMethod) + (bill ? " (bill of quantities)" : " (quota)");
  const std::string kind = KindText(KvnFileKindOfIdent(head.Ident));
  std::vector<std::pair<std::string, int64_t>> rows;
  // Every registered table gets a row, in registry order. A table absent from the stored list
  // counts 0.
  for (int32_t i = 0; i < Prj_Tables().Count(); ++i) {
    const std::string& name = Prj_Tables().Rows(i)->TableName;
    int64_t n = 0;
    // Should a table appear more than once in the stored list, the last entry's count is used.
    for (const TStoredTable& t : stored)
      if (t.Table == name) n = t.Rows;
    rows.emplace_back(name, n);
  }
  TPrjAddInfoList& add = *prj->PrjAddInfoList();
  if (o.json) {
    out << "{\n  \"file\": " << JsonString(in.Name()) << ",\n  \"size\": " << head.Size
        << ",\n  \"ident\": " << JsonString(head.Ident) << ",\n  \"kind\": " << JsonString(kind)
        << ",\n  \"containerVersion\": " << head.Version << ",\n  \"blocks\": " << head.Blocks
        << ",\n  \"fileType\": " << JsonString(prj->Version()->FileType)
        << ",\n  \"versionNumber\": " << prj->Version()->VersionNumber
        << ",\n  \"name\": " << JsonString(pi.PrjName) << ",\n  \"code\": " << JsonString(pi.PrjCode)
        << ",\n  \"quotaLibrary\": {\"id\": " << pi.DEKID << ", \"name\": " << JsonString(pi.DEKName) << "}"
        << ",\n  \"billLibrary\": {\"id\": " << pi.QDKID << ", \"name\": " << JsonString(pi.QDKMC) << "}"
        << ",\n  \"budgetMethod\": " << pi.BudgetMethod << ",\n  \"billPricing\": " << (bill ? "true" : "false")
        << ",\n  \"region\": " << pi.DQID << ",\n  \"guid\": " << JsonString(pi.GuidInfo)
        << ",\n  \"buildingArea\": " << JsonNumber(pi.BuildArea) << ",\n  \"total\": " << JsonNumber(pi.MoneyTotal)
        << ",\n  \"role\": " << JsonString(prj->GetRolName()) << ",\n  \"additionalInfo\": [";
    for (int32_t i = 0; i < add.Count(); ++i) {
      auto* r = static_cast<TPrjAddInfo*>(add.GetItem(i));
      out << (i ? "," : "") << "\n    {\"id\": " << r->ID << ", \"pid\": " << r->PID << ", \"name\": " << JsonString(r->Name)
          << ", \"value\": " << JsonString(r->Value) << "}";
    }
    out << "\n  ],\n  \"tables\": [";
    for (size_t i = 0; i < rows.size(); ++i)
      out << (i ? "," : "") << "\n    {\"table\": " << JsonString(rows[i].first) << ", \"rows\": " << rows[i].second << "}";
    out << "\n  ]\n}\n";
    return 0;
  }
  out << "file: " << in.Name() << " (" << head.Size << " bytes, " << head.Blocks << " blocks)\n"
      << "container: ident " << head.Ident << " (" << kind << "), version " << head.Version << "\n"
      << "file type: " << prj->Version()->FileType << "\n"
      << "name: " << pi.PrjName << "\n"
      << "code: " << pi.PrjCode << "\n"
      << "quota library: " << LibraryId(pi.DEKID) << (pi.DEKName.empty() ? "" : " " + pi.DEKName) << "\n"
      << "bill library: " << LibraryId(pi.QDKID) << (pi.QDKMC.empty() ? "" : " " + pi.QDKMC) << "\n"
      << "budget method: " << method << "\n"
      << "region: " << pi.DQID << "\n"
      << "GUID: " << pi.GuidInfo << "\n"
      << "building area: " << FloatToStr(pi.BuildArea) << "\n"
      << "total: " << FloatToStr(pi.MoneyTotal) << "\n"
      << "role: " << prj->GetRolName() << "\n";
  if (add.Count()) out << "additional information:\n";
  for (int32_t i = 0; i < add.Count(); ++i) {
    auto* r = static_cast<TPrjAddInfo*>(add.GetItem(i));
    // Entries with a nonzero PID get two more spaces, so child entries sit under their parents.
    out << "  " << (r->PID ? "  " : "") << r->Name << ": " << r->Value << "\n";
  }
  out << "tables with rows:\n";
  std::string empty;
  int emptyCount = 0;
  for (const auto& [name, n] : rows) {
    if (n > 0) {
      out << "  " << name;
      // Pads names to 28 columns. Longer names get no padding and run into the count.
      for (size_t k = name.size(); k < 28; ++k) out << ' ';
      out << n << "\n";
    } else {
      // Empty tables are gathered on one line after the tables with rows.
      empty += " " + name;
      ++emptyCount;
    }
  }
  out << "empty tables (" << emptyCount << "):" << empty << "\n";
  return 0;
}

// Loads only the item table and walks it from its roots in list order. It then adds as extra roots
// the items no root reaches. It prints each item at its level, cut at --depth.
int Tree(std::ostream& out) {
  const int64_t depth = o.depth;
  TInputFile in(o.file);
  std::vector<TStoredTable> stored;  // only the items are made into records
  auto prj = OpenProjectFile(in.Path(), false, nullptr, o.salvage, in.Name(), &stored, "TXMJJ");
  TXMJJList& items = *prj->XMJJList();

  // The walk keeps its own stack and a visited set: a damaged file may chain items deeper
  // than the call stack holds, or loop (an item its own ancestor).
  struct TRow {
    TXMJJ* Item;
    int32_t Level;
  };
  std::vector<TRow> order;
  std::set<const TXMJJ*> seen;
  // An item is hidden only when it is marked deleted and not marked to show. Hidden items are
  // never used as roots.
  auto hidden = [](const TXMJJ* x) { return x->DelFlag && !x->Show; };
  auto walk = [&](TXMJJ* root) {
    std::vector<TRow> stack{{root, 0}};
    TFlatXMJJList kids;
    while (!stack.empty()) {
      TRow r = stack.back();
      stack.pop_back();
      // An item is marked on being taken off the stack. An item reachable along two paths is shown
      // once, at the first level it is reached.
      if (!seen.insert(r.Item).second) continue;
      order.push_back(r);
      items.LoadChildren(r.Item, &kids);
      // Children are pushed last first, so they come off the stack, and are shown, in the order
      // LoadChildren gives them.
      for (int32_t i = kids.Count() - 1; i >= 0; --i) {
        auto* k = static_cast<TXMJJ*>(kids.GetItem(i));
        if (!seen.count(k)) stack.push_back({k, r.Level + 1});
      }
    }
  };
  double total = 0;
  for (int32_t i = 0; i < items.Count(); ++i) {
    auto* x = static_cast<TXMJJ*>(items.GetItem(i));
    // Roots are items with no parent item. Only the roots' HJ[0] are added to the total, since a
    // parent's total already holds its children's.
    if (hidden(x) || items.Get_PXMJJ(x)) continue;
    total += x->HJ[0];
    walk(x);
  }
  // Items whose parents never lead to a root are shown as roots of their own.
  size_t orphans = 0;
  // A second pass over the items, after every root's walk, finds the rest. An item in a parent
  // loop is shown as a root, and its loop stops when it comes back to it.
  for (int32_t i = 0; i < items.Count(); ++i) {
    auto* x = static_cast<TXMJJ*>(items.GetItem(i));
    if (hidden(x) || seen.count(x)) continue;
    ++orphans;
    walk(x);
  }

  const bool json = o.json;
  size_t shown = 0;
  if (json) out << "[";
  for (const TRow& r : order) {
    // Depth counts levels from 1: --depth 2 shows levels 0 and 1. Items cut here are still counted
    // as seen.
    if (depth && r.Level >= depth) continue;
    const TXMJJ& x = *r.Item;
    if (json) {
      out << (shown ? "," : "") << "\n  {\"level\": " << r.Level << ", \"id\": " << x.ID() << ", \"pid\": " << x.PID()
          << ", \"kind\": " << x.ZMLX << ", \"code\": " << JsonString(x.ZMBH) << ", \"name\": " << JsonString(x.ZMMC)
          << ", \"unit\": " << JsonString(x.DW) << ", \"quantity\": " << JsonNumber(x.GCL)
          << ", \"total\": " << JsonNumber(x.HJ[0]) << "}";
    } else {
      out << std::string(size_t(r.Level) * 2, ' ') << x.ZMBH << (x.ZMBH.empty() ? "" : " ") << x.ZMMC;
      // The quantity is printed when there is a unit or the quantity is not zero; the unit follows
      // it when present.
      if (!x.DW.empty() || x.GCL != 0) out << "  " << FloatToStr(x.GCL) << (x.DW.empty() ? "" : " " + x.DW);
      char b[64];
      std::snprintf(b, sizeof b, "%.2f", x.HJ[0]);
      out << "  " << b << "\n";
    }
    ++shown;
  }
  if (json) {
    out << (shown ? "\n" : "") << "]\n";
  } else {
    char b[64];
    std::snprintf(b, sizeof b, "%.2f", total);
    // The count of all items includes hidden items and those cut by depth, so "shown" can be
    // smaller.
    out << shown << " of " << items.Count() << " items shown; total of the top level " << b << "\n";
    if (orphans) out << orphans << " item(s) whose parents do not lead to the top level are shown as top-level items\n";
  }
  return 0;
}

// Checks table names before any file is opened, so a wrong name is a usage error. It then opens
// the input, the optional definition file and the target, loads the project and writes the report.
int ExportSqlite(std::ostream& out) {
  TReportOptions options;
  options.DDLFile = o.ddl;
  options.DDLType = o.ddlType;
  for (const auto& t : o.tables) {
    if (!FindRegisteredTable(t)) throw UsageError("unknown table: " + t + " (see 'sharert project tables')");
    options.Tables.push_back(t);
  }
  TInputFile in(o.file);
  std::unique_ptr<TInputFile> ddl;
  if (!o.ddl.empty()) {
    // The definition file goes through TInputFile like the project, and the report uses the path
    // it resolves.
    ddl = std::make_unique<TInputFile>(o.ddl);
    options.DDLFile = ddl->Path();
  }
  TOutputFile target(o.out, o.force);
  // The output may not be the project file being read.
  RefuseOwnInput(o.out, in.Path(), in.Name());
  auto prj = OpenProjectFile(in.Path(), true, nullptr, o.salvage, in.Name());
  TReportResult r = WriteReportDB(*prj, target.Path(), options);
  // When the database goes to standard output, no summary is printed.
  if (target.IsStdout()) {  // the database is the output
    target.Finish(out);
    return 0;
  }
  int64_t sum = 0;
  // The total is the sum of the rows counted back from the written database.
  for (const auto& t : r.Tables) sum += t.Rows;
  if (o.json) {
    out << "{\"database\": " << JsonString(o.out) << ", \"rows\": " << sum << ", \"tables\": [";
    for (size_t i = 0; i < r.Tables.size(); ++i)
      out << (i ? ", " : "") << "{\"table\": " << JsonString(r.Tables[i].Name) << ", \"rows\": " << r.Tables[i].Rows << "}";
    out << "], \"skipped\": [";
    for (size_t i = 0; i < r.Skipped.size(); ++i) out << (i ? ", " : "") << JsonString(r.Skipped[i]);
    out << "]}\n";
    return 0;
  }
  for (const auto& t : r.Tables) {
    out << t.Name;
    for (size_t k = t.Name.size(); k < 28; ++k) out << ' ';
    out << t.Rows << "\n";
  }
  out << "wrote " << o.out << ": " << r.Tables.size() << " tables, " << sum << " rows\n";
  if (!r.Skipped.empty()) {
    // Skipped tables arise only with a definition file, so o.ddl is set whenever this line prints.
    out << "no definition in " << o.ddl << ", not exported (" << r.Skipped.size() << "):";
    for (const auto& s : r.Skipped) out << " " << s;
    out << "\n";
  }
  return 0;
}

// Loads the file, saves it to a container in memory and reloads that into a fresh project. It then
// compares the two with DiffProjects and exits 1 on any difference. With --salvage, the original
// is the part that could be read.
int Check(std::ostream& out) {
  TInputFile in(o.file);
  auto a = OpenProjectFile(in.Path(), true, nullptr, o.salvage, in.Name());
  const int64_t loaded = CountUndoRecords(*a);
  if (!o.json) out << "loaded " << in.Name() << ": " << loaded << " records\n";
  std::unique_ptr<TFileDB> image;
  {
    TProgressLine progress("saving to memory");
    image = a->SaveToFileDB();
  }
  // The copy's bytes and the block count are taken before the image is released.
  TMemoryStream copy(image->Stream().Data());
  const int blocks = image->GetCount();
  image.reset();
  if (!o.json) out << "saved to memory: " << copy.GetSize() << " bytes, " << blocks << " blocks\n";
  TProjectData b;
  {
    TProgressLine progress("reloading");
    // The reload goes through LoadFromMemory, which has no damage check of its own, so only the
    // comparison judges it.
    b.LoadFromMemory(copy);
  }
  const int64_t reloaded = CountUndoRecords(b);
  if (!o.json) out << "reloaded: " << reloaded << " records\n";
  std::string diff;
  {
    TProgressLine progress("comparing");
    diff = DiffProjects(*a, b);
  }
  // In JSON only this object is printed. The counts that text mode prints along the way are folded
  // into it.
  if (o.json)
    out << "{\"file\": " << JsonString(in.Name()) << ", \"records\": " << loaded << ", \"savedBytes\": " << copy.GetSize()
        << ", \"blocks\": " << blocks << ", \"reloadedRecords\": " << reloaded << ", \"identical\": "
        << (diff.empty() ? "true" : "false") << ", \"difference\": " << (diff.empty() ? "null" : JsonString(diff)) << "}\n";
  else
    out << (diff.empty() ? "identical" : "DIFFERENT: " + diff) << "\n";
  return diff.empty() ? 0 : 1;
}

// Copies the summary rows, price expressions and price analyses of the project's quota
// library (found through the registry) into the project, then saves it in place.
int Refresh(std::ostream& out) {
  // The file is changed in place and never opened with --salvage, so a damaged project is refused
  // rather than saved back with rows missing.
  CheckInPlace(o.file);
  auto prj = OpenProjectFile(o.file, true, nullptr, false, o.file);
  // Without --xml, the registry is the DekSetup.xml found through TOrvanFiles.
  const std::string xml = o.xml.empty() ? TOrvanFiles::DekSetupXml() : o.xml;
  if (platform::GetPathKind(xml) != platform::PathKind::File) throw Exception("no registry " + Quoted(xml));
  DekSetup().LoadFromFile(xml);
  const int32_t dekId = prj->PrjInfo()->DEKID;
  // The library is looked up by the DEKID stored in the project's information.
  const TDek* dek = DekSetup().GetDek(dekId);
  if (!dek)
    throw Exception("the quota library " + DekIdText(dekId) + " of " + Quoted(o.file) + " is not registered in " +
                    Quoted(xml));
  // The library is read here, so that a fault names its file.
  const std::string library = dek->AbsoluteSource();
  const std::string cannot = "cannot read the quota library " + DekIdText(dekId) + " " + Quoted(library) + ": ";
  switch (platform::GetPathKind(library)) {
    case platform::PathKind::None: throw Exception(cannot + "no such file");
    case platform::PathKind::Directory: throw Exception(cannot + "it is a folder");
    case platform::PathKind::Other: throw Exception(cannot + "not a regular file");
    case platform::PathKind::File: break;
  }
  // The library is opened and its kind checked before copying. Every failure from here on is
  // prefixed with the library's id and path. The TFileDB is closed when the block ends.
  try {
    TFileDB db(library);
    CheckFileKind(db, library, TKvnFileKind::Library);
  } catch (const std::exception& e) {
    throw Exception(cannot + e.what());
  }
  TLibraryCopyCounts n;
  bool copied = false;
  try {
    copied = CopyLibraryData(*prj, n);
  } catch (const std::exception& e) {
    throw Exception(cannot + e.what());
  }
  // A false result from CopyLibraryData means the source held no quota-library data, and the
  // project is not saved.
  if (!copied) throw Exception(cannot + "it is no quota library");
  // The save runs only after the copy succeeded.
  prj->Save(TerminalProgress("saving"));
  if (o.json)
    out << "{\"file\": " << JsonString(o.file) << ", \"dekId\": " << dekId << ", \"summaryRows\": " << n.SummaryRows
        << ", \"priceExprs\": " << n.PriceExprs << ", \"priceExprRows\": " << n.PriceExprRows
        << ", \"prcAnalSets\": " << n.PrcAnalSets << ", \"prcAnalRows\": " << n.PrcAnalRows << "}\n";
  else
    out << "refreshed " << o.file << " from library " << dekId << ": " << n.SummaryRows << " summary rows, "
        << n.PriceExprs << " price expressions (" << n.PriceExprRows << " rows), " << n.PrcAnalSets
        << " price-analysis sets (" << n.PrcAnalRows << " rows)\n";
  return 0;
}

void Define(CLI::App& g) {
  // A command's help tells only of its own options: the note on damage goes to the commands
  // that read a project file with --salvage, and to the group's help.
  const std::string damage =
      "A damaged file (a block that cannot be read, bytes outside every block) is refused, naming\n"
      "each damaged block; with --salvage the command lists the damage on stderr first and goes on\n"
      "with what could be read. FILE may be '-' for standard input.";
  // The group footer starts empty and is set after every command is defined.
  g.footer("");
  auto file = [](CLI::App* c) { AddFile(c, "FILE", o.file, "the unit-project file"); };
  // Each command taking --salvage also gets the damage note as its own footer.
  auto salvage = [damage](CLI::App* c) {
    c->add_flag("--salvage", o.salvage, "go on with what can be read from a damaged file");
    c->footer(damage);
  };
  auto sample = [](CLI::App* c) {
    // --items must be between 3 and 1000000, and --seed may be any uint64.
    AddInt(c, "--items", o.items, 3, 1000000, "budget items of the sample (3 to 1000000)");
    // Both sample options write the shared o fields, so sample, undo and new read the same values.
    AddInt(c, "--seed", o.seed, uint64_t(0), UINT64_MAX, "seed of the sample");
  };

  CLI::App* c = AddCommand(g, "tables", "the storage tables: name, record class, list", Tables);
  AddJson(c, o.json);

  c = AddCommand(g, "sample", "generate a sample project and count what it holds", Sample);
  sample(c);
  AddJson(c, o.json);

  c = AddCommand(g, "undo", "three undoable commands on a sample, undone and redone", Undo);
  sample(c);
  AddJson(c, o.json);

  c = AddCommand(g, "new", "write a generated sample project to FILE", New);
  file(c);
  sample(c);
  AddForce(c, o.force);
  AddJson(c, o.json);

  c = AddCommand(g, "info", "project information, file type, rows of every table", Info);
  file(c);
  AddJson(c, o.json);
  salvage(c);

  c = AddCommand(g, "tree", "the budget-item tree: code, name, quantity, unit, total", Tree);
  file(c);
  // --depth must be 1 or more. Leaving it out keeps 0, which shows every level.
  AddInt(c, "--depth", o.depth, int64_t(1), int64_t(1000000), "levels to show (1 or more)");
  AddJson(c, o.json);
  salvage(c);

  c = AddCommand(g, "export-sqlite",
                 "write tables (default: every table with rows) into a new SQLite report database; tables are "
                 "made from the definition file, else from the records",
                 ExportSqlite);
  file(c);
  AddFile(c, "OUT", o.out, "the report database ('-': standard output)");
  c->add_option("TABLE", o.tables, "the tables to export");
  CLI::Option* ddl = c->add_option("--ddl", o.ddl, "the definition file (ReportTable.xml)");
  // --type is accepted only together with --ddl.
  AddInt(c, "--type", o.ddlType, 0, INT32_MAX, "the definitions' DDLType (0: any)")->needs(ddl);
  AddForce(c, o.force);
  AddJson(c, o.json);
  salvage(c);

  c = AddCommand(g, "refresh",
                 "copy the summary rows, price expressions and price analyses of the project's quota library "
                 "into the project and save it",
                 Refresh);
  AddFile(c, "PROJECT", o.file, "the project file (changed in place)");
  c->add_option("--xml", o.xml, "the registry file (default: DekSetup.xml beside the program)");
  AddJson(c, o.json);

  c = AddCommand(g, "check", "save to memory, reload, compare; exit 1 on a difference", Check);
  file(c);
  AddJson(c, o.json);
  salvage(c);
  // The group's help gets the damage note and the meaning of an OUT of '-'.
  g.footer(damage + " OUT '-' is standard output.");

  // Further export commands are added to this group by DefineExportAccess.
  DefineExportAccess(g);
}

// The group is registered while the program's static objects are set up. The flag only holds
// RegisterGroup's result.
const bool registered = RegisterGroup(
    {"project", "unit projects: table registry, samples, undo; project files: new, info, tree, export, check",
     Define});

}  // namespace
}  // namespace sharert::cli
