// `sharert demo`: runs what the library can do on data it makes itself in a temporary folder
// and prints what it did: records and queries, an undoable edit, the in-memory table, the
// container database, the stream archive, an SQLite report and a generated unit project that
// is edited with undo, saved to a project file, reloaded, compared and exported to a report.
#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>

#include "Cli.h"
#include "PMFiles.h"
#include "Share/exchange/uZkyKvnDBExchange.h"
#include "Share/libraries/DekManager.h"
#include "Share/libraries/DekProject.h"
#include "Share/libraries/QdkProject.h"
#include "Share/libraries/uSampleLibraries.h"
#include "PriceDemo.h"
#include "ProjectFiles.h"
#include "Share/core/uObjList.h"
#include "Share/core/uZELKConst.h"
#include "Share/project/uProjectData.h"
#include "Share/project/uProjectUtils.h"
#include "Share/project/uSampleProject.h"
#include "Share/storage/KvnDatabase.h"
#include "Share/storage/uKvnFile.h"
#include "Share/undo/UndoClasses.h"
#include "Share/platform/Platform.h"
#include "interfaces/uASQLite3.h"
#include "interfaces/uMatrix.h"

namespace sharert::cli {
namespace {

// A budget line of the demo: code, name, unit, quantity, unit price and amount.
#define DEMO_COLUMNS_TDEMOITEM(X)         \
  X(col, int32_t, ID, 0, ckInteger)       \
  X(col, std::string, ZMBH, {}, ckString) \
  X(col, std::string, ZMMC, {}, ckString) \
  X(col, std::string, DW, {}, ckString)   \
  X(col, double, GCL, 0, ckFloat)         \
  X(col, double, DJ, 0, ckFloat)          \
  X(col, double, HJ, 0, ckFloat)
class TDemoItem : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TDemoItem, TBaseUndoObject)
  SHARERT_COLUMNS(TDemoItem, DEMO_COLUMNS_TDEMOITEM)
public:
  TBaseUndoObject* DoClone() const override { return new TDemoItem(*this); }
};

#define DEMO_COLUMNS_TDEMOPROJECT(X)        \
  X(col, std::string, Title, {}, ckString) \
  X(col, std::unique_ptr<TBaseUndoObjectList>, Items, std::make_unique<TBaseUndoObjectList>(), ckObject)
#define DEMO_CHILDREN_TDEMOPROJECT(L) L(ItemList)
class TDemoProject : public TUndoProject {
  SHARERT_UNDO_CLASS(TDemoProject, TUndoProject)
  SHARERT_COLUMNS(TDemoProject, DEMO_COLUMNS_TDEMOPROJECT)
  SHARERT_CHILD_LISTS(TDemoProject, DEMO_CHILDREN_TDEMOPROJECT, "Error ListIndex", "TDemoProject no such list")
public:
  TDemoProject() = default;
  TDemoProject(const TDemoProject& o) : TUndoProject(o), Title(o.Title) { CloneChildren(o); }
  TBaseUndoObjectList* ItemList() const { return Items.get(); }
  TBaseUndoObject* DoClone() const override { return new TDemoProject(*this); }
  TDemoItem* Item(int32_t i) const { return static_cast<TDemoItem*>(Items->GetItem(i)); }
};

void MakeItems(TDemoProject& p, int n) {
  static const char* names[] = {"挖一般土方", "回填土", "C30混凝土基础", "砖基础", "钢筋制作安装", "模板", "外墙抹灰"};
  static const char* units[] = {"m3", "m3", "m3", "m3", "t", "m2", "m2"};
  std::mt19937 rng(2026);
  for (int i = 0; i < n; ++i) {
    auto* it = new TDemoItem;
    it->ID = i + 1;
    int k = int(rng() % 7);
    char code[16];
    std::snprintf(code, sizeof code, "01%02d%03d", k + 1, i + 1);
    it->ZMBH = code;
    it->ZMMC = names[k];
    it->DW = units[k];
    it->GCL = double(rng() % 100000) / 100;
    it->DJ = double(rng() % 50000) / 100;
    it->HJ = it->GCL * it->DJ;
    p.Items->Add(it);
  }
}

std::unique_ptr<TMatrix> ItemsToMatrix(TCustomObjList& items) {
  auto m = std::make_unique<TMatrix>();
  if (items.Count() == 0) return m;
  items.GetItem(0)->WriteMatrixColumns(m.get());
  for (int i = 0; i < items.Count(); ++i) {
    m->Append();
    items.GetItem(i)->WriteToMatrix(m.get());
  }
  return m;
}

struct {
  int items = 2000;
  bool keep = false, json = false;
} o;

int Demo(std::ostream& out) {
  const int n = o.items;
  std::string dir = platform::TempFolder() + "sharert-demo-" + platform::NewGuidString() + "/";
  std::filesystem::create_directories(dir);
  out << "demo folder: " << dir << "\n";

  // 1. Records and queries.
  TDemoProject prj;
  prj.Title = "示例单位工程";
  MakeItems(prj, n);
  prj.UpdateManager();
  TCustomObjList& items = *prj.Items;
  out << "1. made " << items.Count() << " budget lines\n";
  int m3 = items.Filter({"DW"}, {"m3"}, 0, false)->Count();
  out << "   filter DW = m3: " << m3 << " lines; total amount " << FloatToStr(items.Sum("HJ")) << "\n";
  items.SortByProp({"ZMMC", "ZMBH"}, true);
  TCustomObject* found = items.QuickFind("ZMMC", "模板");
  out << "   sorted by name and code; first 模板 line: " << (found ? found->Prop_Value("ZMBH").AsString() : "-")
      << "\n";

  // 2. An undoable command: change a quantity and add a line, then undo and redo it.
  TUndoManager& um = *prj.UndoManager();
  TDemoItem* first = prj.Item(0);
  double before = first->GCL;
  um.PrepareUndo(&prj, "修改工程量");
  first->GCL = before + 10;
  auto* added = new TDemoItem;
  added->ID = items.NewId("ID");
  added->ZMBH = "补001";
  added->ZMMC = "零星项目";
  added->DW = "项";
  items.Add(added);
  um.EndPrepareUndo();
  out << "2. command \"修改工程量\": quantity " << FloatToStr(before) << " -> " << FloatToStr(first->GCL)
      << ", lines " << items.Count() << "\n";
  um.Undo();
  out << "   undo: quantity " << FloatToStr(prj.Item(0)->GCL) << ", lines " << items.Count() << "\n";
  um.Redo();
  out << "   redo: quantity " << FloatToStr(prj.Item(0)->GCL) << ", lines " << items.Count() << "\n";

  // 3. The lines as an in-memory table, stored in a container database with a note file.
  auto table = ItemsToMatrix(items);
  std::string dbFile = dir + "demo.kvd";
  {
    TFileDB db;
    db.SetIdent("ShareRT demo");
    db.Put("XMJJ", *table);
    TMemoryStream note(std::string("单位工程：") + prj.Title + "\n");
    db.PutFile("说明.txt", note);
    db.SaveToFile(dbFile);
  }
  TFileDB reopened(dbFile);
  auto back = reopened.Get("XMJJ");
  out << "3. container " << dbFile << ": " << std::filesystem::file_size(dbFile) << " bytes, "
      << reopened.GetCount() << " blocks; table XMJJ read back with " << back->GetCount() << " rows and "
      << back->GetColumnCount() << " columns\n";
  TBaseUndoObjectList check;
  for (back->First(); !back->Eof(); back->Next()) {
    auto* r = new TDemoItem;
    r->LoadFromMatrix(back.get());
    check.Add(r);
  }
  bool same = check.Count() == items.Count();
  std::string priceFiles;  // made by the pricing step
  for (int i = 0; same && i < items.Count(); ++i)
    same = static_cast<TBaseUndoObject*>(check.GetItem(i))->SameTo(static_cast<TBaseUndoObject*>(items.GetItem(i)), true);
  out << "   records loaded from the table equal the originals: " << (same ? "yes" : "NO") << "\n";

  // 4. A stream archive with the table stream and the container file.
  std::string arcFile = dir + "demo.kvn";
  {
    TKvnFile arc(arcFile, TKvnFile::fmCreate);
    TMemoryStream ts;
    table->SaveToStream(ts);
    ts.SetPosition(0);
    arc.AddStream(ts, "XMJJ.tbl", true);
    arc.AddFile(dbFile, true);
    out << "4. archive " << arcFile << ": " << arc.GetRecords().size() << " records, " << std::filesystem::file_size(arcFile)
        << " bytes\n";
  }

  // 5. An SQLite report database of the lines, written in one transaction.
  std::string sqlFile = dir + "report.db";
  {
    TASQLite3DB db;
    db.SetDatabase(sqlFile);
    db.Open();
    db.ExecSQL("create table XMJJ (ID INTEGER, ZMBH TEXT, ZMMC TEXT, DW TEXT, GCL REAL, DJ REAL, HJ REAL)");
    db.StartTransaction();
    TASQLite3Table t(&db);
    t.SetTableName("XMJJ");
    t.Open();
    for (int i = 0; i < items.Count(); ++i) static_cast<TBaseUndoObject*>(items.GetItem(i))->WriteToSQLite(&t);
    t.Close();
    db.Commit();
    TASQLite3Query q(&db);
    q.SetSQL("select count(*) as N, round(sum(HJ), 2) as S from XMJJ");
    q.Open();
    out << "5. SQLite report " << sqlFile << ": " << q.FieldByName("N")->GetAsInteger() << " rows, amount "
        << q.FieldByName("S")->GetAsString() << "\n";
  }

  // 6. A generated unit project written as a project file and opened from it, as a user opens
  // one; then a subtree deletion undone and redone.
  {
    std::string prjFile = dir + "unit.Zky4";
    {
      TProjectData gen;
      TSampleCounts c = MakeSampleProject(gen, 2026, std::max(n / 4, 3));
      gen.SaveAs(prjFile);
      out << "6. unit project \"" << gen.PrjInfo()->PrjName << "\": " << c.Sections << " sections, " << c.BillItems
          << " bill items, " << c.QuotaItems << " quota items, " << c.Compositions << " compositions, " << c.Resources
          << " resources, " << c.Fees << " fees (" << c.Records << " records in " << Prj_Tables().Count()
          << " registered tables)\n";
    }
    std::unique_ptr<TProjectData> opened = OpenProjectFile(prjFile, true);
    TProjectData& unit = *opened;
    out << "   saved as " << prjFile << " (" << std::filesystem::file_size(prjFile) << " bytes) and opened: "
        << unit.XMJJList()->Count() << " items, file type " << unit.Version()->FileType << "\n";
    std::unique_ptr<TBaseUndoObject> start(unit.Clone());
    TUndoManager& m = *unit.UndoManager();
    TXMJJList& xmjj = *unit.XMJJList();
    int32_t before = xmjj.Count();
    // A section with everything under it; a bill item with its quota items when the project has
    // a single section, so that something is left to save and report.
    TXMJJ* victim = nullptr;
    int32_t sections = 0;
    for (int32_t i = 0; i < xmjj.Count(); ++i) {
      auto* x = static_cast<TXMJJ*>(xmjj.GetItem(i));
      if (x->PID() == 0 && ++sections == 1) victim = x;
    }
    const char* caption = "删除分部";
    if (sections < 2)
      for (int32_t i = 0; i < xmjj.Count() && victim && victim->PID() == 0; ++i)
        if (static_cast<TXMJJ*>(xmjj.GetItem(i))->ZMLX == 8) {
          victim = static_cast<TXMJJ*>(xmjj.GetItem(i));
          caption = "删除清单";
        }
    m.PrepareUndo(&unit, caption);
    xmjj.DeleteXMJJ(victim);
    m.EndPrepareUndo();
    int32_t after = xmjj.Count();
    m.Undo();
    bool restored = SameUndoTree(unit, *start);
    m.Redo();
    out << "   command \"" << caption << "\": items " << before << " -> " << after << "; undo restores the whole project: "
        << (restored ? "yes" : "NO") << "; redo: items " << xmjj.Count() << "\n";
    same = same && restored && xmjj.Count() == after;

    // 7. The edited project saved over its file and loaded back into a second project.
    unit.SetModified(true);
    unit.Save();
    std::unique_ptr<TProjectData> reloaded = OpenProjectFile(prjFile, true);
    std::string diff = DiffProjects(unit, *reloaded);
    out << "7. saved over " << prjFile << ": " << std::filesystem::file_size(prjFile) << " bytes; reloaded "
        << CountUndoRecords(*reloaded) << " records, " << reloaded->XMJJList()->Count()
        << " items; equal to the edited project: " << (diff.empty() ? "yes" : "NO (" + diff + ")") << "\n";
    same = same && diff.empty() && !unit.Modified();

    // 8. A report database of every table with rows, written from the reloaded project.
    std::string report = dir + "unit-report.db";
    TReportResult written = WriteReportDB(*reloaded, report, {});
    int64_t rows = 0;
    for (const auto& t : written.Tables) rows += t.Rows;
    TASQLite3DB db;
    db.SetDatabase(report);
    db.Open();
    // Tables without rows are not in the report: they count as empty here.
    auto select = [&](const char* table, const std::string& sql, std::string* second = nullptr) -> int64_t {
      if (!db.TableExists(table)) return 0;
      TASQLite3Query q(&db);
      q.SetSQL(sql);
      q.Open();
      if (second) *second = q.Fields(1)->GetAsString();
      return q.Fields(0)->GetAsLargeInt();
    };
    std::string billTotal = "0";
    int64_t bills = select("TXMJJ", "select count(*), round(sum(\"HJ\"), 2) from \"TXMJJ\" where \"ZMLX\" = 8", &billTotal);
    int64_t comps = select("TGLJGC", "select count(*) from \"TGLJGC\"");
    if (billTotal.empty()) billTotal = "0";  // the sum of no rows is NULL
    out << "8. report database " << report << ": " << written.Tables.size() << " tables, " << rows << " rows; "
        << bills << " bill items totalling " << billTotal << ", " << comps << " composition rows\n";
    int64_t expectBills = 0, expectComps = 0;
    for (int32_t i = 0; i < reloaded->XMJJList()->Count(); ++i) {
      auto* x = static_cast<TXMJJ*>(reloaded->XMJJList()->GetItem(i));
      expectBills += x->ZMLX == 8;
      expectComps += x->GLJGCList()->Count();
    }
    same = same && bills == expectBills && comps == expectComps;

    // 9. The sample libraries the project was priced from, and its items looked up in them.
    std::string libDir = dir + "libs/";
    std::filesystem::create_directories(libDir);
    TSampleLibraries libs = MakeSampleLibraries(libDir, 2026, std::max(n / 4, 3));  // the project's size
    TDekProject dek;
    dek.LoadFromKvnDB(libs.Quota);
    TQdkProject qdk;
    qdk.LoadFromKvnDB(libs.Bill);
    const int32_t region = reloaded->PrjInfo()->DQID;
    int32_t found = 0, priced = 0, quotas = 0, billsFound = 0, billCount = 0;
    double libraryTotal = 0;
    for (int32_t i = 0; i < reloaded->XMJJList()->Count(); ++i) {
      auto* x = static_cast<TXMJJ*>(reloaded->XMJJList()->GetItem(i));
      if (x->ZMLX == ZMLX_QD) {
        ++billCount;
        billsFound += qdk.Get_QDZM(x->CKZMBH) != nullptr;
      }
      if (x->ZMLX != ZMLX_DE) continue;
      ++quotas;
      TDek_TDEZM* d = dek.Get_DEZM(x->ZMBH);
      if (!d) continue;
      ++found;
      std::unique_ptr<TDek_TDEZM_DJ> price(dek.Get_DEZM_DJ(d, region));
      if (!price) continue;
      ++priced;
      libraryTotal += price->DJ * x->GCL;
    }
    out << "9. sample libraries in " << libDir << ": quota library " << libs.QuotaItems << " items and " << libs.Resources
        << " resources, bill library " << libs.BillItems << " bill items; the project's quota items found "
        << found << "/" << quotas << " (priced for region " << region << ": " << priced << ", library total "
        << FloatToStr(std::round(libraryTotal * 100) / 100) << "), bill items found " << billsFound << "/" << billCount
        << "\n";
    same = same && found == quotas && priced == quotas && billsFound == billCount;

    // 10. The libraries registered, and the project refreshed from its quota library as the
    // library manager opens it.
    const std::string registry = dir + "DekSetup.xml";
    DekSetup().LoadFromFile(registry);
    int32_t registered = 0;
    for (const std::string& file : {libs.Quota, libs.Bill}) {
      TDek* dek = nullptr;
      registered += Dek_Mng().AddDek(file, dek) == 0;
    }
    DekSetup().Save();
    TLibraryCopyCounts copied;
    const bool refreshed = CopyLibraryData(*reloaded, copied);
    const std::string refreshedFile = dir + "refreshed.Zky4";
    reloaded->SaveAs(refreshedFile);
    TProjectData again;
    again.LoadFromFile(refreshedFile);
    TPrcAnalMng* analysis = again.PrcAnalMngList()->Count() ? again.PrcAnalMngList()->Rows(0) : nullptr;
    out << "10. registry " << registry << ": " << registered << " libraries in " << DekSetup().DQs.size()
        << " region(s); the project refreshed from library " << reloaded->PrjInfo()->DEKID << " (" 
        << Dek_Mng().GetDekName(reloaded->PrjInfo()->DEKID) << "): " << copied.SummaryRows << " summary rows, "
        << copied.PriceExprs << " price expressions with " << copied.PriceExprRows << " rows, " << copied.PrcAnalSets
        << " price-analysis sets with " << copied.PrcAnalRows << " rows; saved and reloaded with "
        << again.PriceExprList()->Count() << " price expressions and "
        << (analysis ? analysis->PriceAnalList()->Count() : 0) << " analysis rows\n";
    same = same && registered == 2 && refreshed && copied.PriceExprRows > 0 && copied.PrcAnalRows > 0 &&
           analysis && analysis->PriceAnalList()->Count() == copied.PrcAnalRows;

    // 11. The project written in the Access form (its SQLite stand-in) and upgraded back.
    const std::string accessFile = dir + "unit-access.mdb";
    SaveKvnAsZky(prjFile, accessFile, 2006);
    const std::string upgraded = UpgradeZkyToVarn(accessFile, {});
    std::unique_ptr<TProjectData> original = OpenProjectFile(prjFile, true);
    std::unique_ptr<TProjectData> back = OpenProjectFile(upgraded, true);
    // An upgrade always stores the price-analysis structure row; projects of the estimating
    // program have it from the start, this one only gets it here.
    if (original->DetailTableInfoList()->Count() == 0) original->InitDetailTableInfo();
    std::string roundTrip = DiffProjects(*original, *back);
    out << "11. Access form " << accessFile << " (SQLite stand-in, " << std::filesystem::file_size(accessFile)
        << " bytes) upgraded back to " << upgraded << ": equal to the project: "
        << (roundTrip.empty() ? "yes" : "NO (" + roundTrip + ")") << "\n";
    same = same && roundTrip.empty();

    // 12. The project priced from the sample libraries' monthly prices and from the sample information-price files.
    same = DemoPricing(out, *reloaded, libs, 12, priceFiles) && same;
  }

  // 13. A construction project of sample unit projects: its tree with totals, one unit changed,
  // the whole programme re-priced from the information-price files of step 12.
  same = DemoConstructionProject(out, dir, 13, priceFiles) && same;

  if (!o.keep) std::filesystem::remove_all(dir);
  out << "demo finished" << (o.keep ? " (files kept)" : "") << "\n";
  return same ? 0 : 1;
}

// With --json the demo's lines go out as {"steps": [...], "ok": true|false}.
int Run(std::ostream& out) {
  if (!o.json) return Demo(out);
  std::ostringstream text;
  int code = Demo(text);
  std::istringstream lines(text.str());
  out << "{\"steps\": [";
  bool first = true;
  for (std::string line; std::getline(lines, line); first = false) out << (first ? "\n  " : ",\n  ") << JsonString(line);
  out << "\n], \"ok\": " << (code == 0 ? "true" : "false") << "}\n";
  return code;
}

// The demo is a group without commands of its own: `sharert demo [--items N] [--keep]`.
void Define(CLI::App& g) {
  g.require_subcommand(0, 1);
  g.footer("Makes sample records, queries and edits them with undo, stores them in a container\n"
           "database, an archive and an SQLite report in a temporary folder; then a generated unit\n"
           "project is edited with undo and redo, saved as a project file, reloaded and compared, and\n"
           "exported to a report database.");
  AddInt(&g, "--items", o.items, 1, 1000000, "budget lines (1 to 1000000)");
  g.add_flag("--keep", o.keep, "keep the temporary folder");
  AddJson(&g, o.json);
  SetBody(g, Run);
}

const bool registered = RegisterGroup({"demo", "run the library's main job on sample data it makes itself", Define});

}  // namespace
}  // namespace sharert::cli
