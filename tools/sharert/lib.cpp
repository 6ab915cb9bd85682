// `sharert lib`: sample libraries, what a library file holds, quota and bill items, resources,
// and a library as an SQLite database.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>

#include "Cli.h"
#include "Share/core/uCommon.h"
#include "Share/files/uZELKFilePath.h"
#include "Share/libraries/BckProject.h"
#include "Share/libraries/DekManager.h"
#include "Share/libraries/DekProject.h"
#include "Share/libraries/QdkProject.h"
#include "Share/libraries/SysProject.h"
#include "Share/libraries/XXJKProject.h"
#include "Share/libraries/uSampleLibraries.h"
#include "Share/platform/Exception.h"
#include "Share/platform/Platform.h"
#include "Share/storage/KvnDatabase.h"
#include "interfaces/uASQLite3.h"

namespace sharert::cli {
namespace {

// Options shared by every lib command. The Define functions at the end fill them, and the command
// bodies read them.
struct {
  std::string file, dir, code, out, xml;
  int32_t dekId = 0;
  std::vector<std::string> tables;
  uint64_t seed = 1;
  int32_t items = 2000;
  int32_t region = 1;
  bool json = false, force = false;
} o;

// Wraps the text in double quotes for messages, with no escaping of quotes inside it.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// ---- opening a library ----

enum class TLibKind { Quota, Bill, Supplementary, System, InfoPrice };

// These names are also the "kind" values in JSON output. The empty string after the switch is
// reached only for a value outside the enum.
const char* KindName(TLibKind K) {
  switch (K) {
    case TLibKind::Quota: return "quota";
    case TLibKind::Bill: return "bill";
    case TLibKind::Supplementary: return "supplementary";
    case TLibKind::System: return "system";
    case TLibKind::InfoPrice: return "infoPrice";
  }
  return "";
}

// The kind of library a container holds, from its ident (an information-price library shares
// the quota library's and is told by its yearly price tables: FileKindText). A container of
// another kind is refused, saying what it is.
TLibKind KindOf(TFileDB& Db, const std::string& Name) {
  // A container that is not a library is refused by CheckFileKind before its ident is looked at.
  CheckFileKind(Db, Name, TKvnFileKind::Library);
  const std::string ident = Db.GetIdent();
  if (ident == IDENT_QDK) return TLibKind::Bill;
  if (ident == IDENT_BCK) return TLibKind::Supplementary;
  if (ident == IDENT_SYS) return TLibKind::System;
  // Quota and information-price libraries share one ident, so they are told apart by the text
  // FileKindText gives.
  if (ident == IDENT_DEK) return FileKindText(Db) == "a quota library" ? TLibKind::Quota : TLibKind::InfoPrice;
  throw Exception(Quoted(Name) + " is not a library file (container ident " + Quoted(ident) + ")");
}

// Tables lists only table blocks, in block order, each with the row count its header states. File
// blocks are left out.
struct TOpened {
  TLibKind Kind;
  std::unique_ptr<TBaseDekPrj> Project;
  std::vector<std::pair<std::string, int64_t>> Tables;  // every table block's stated rows
};

// Opens a library file; a file that is no container or no library raises naming the file. So
// does damage that shows without reading the tables, as for project files: a block whose frame
// or stated row count is wrong, bytes outside every block (each damaged block is named).
TOpened OpenLibrary(const TInputFile& In) {
  std::unique_ptr<TFileDB> db;
  try {
    // Any failure to open the container is rethrown naming the user's file, with the original
    // message after it.
    db = std::make_unique<TFileDB>(In.Path());
  } catch (const std::exception& e) {
    throw Exception(Quoted(In.Name()) + " is not a readable library file: " + e.what());
  }
  const TLibKind kind = KindOf(*db, In.Name());
  std::vector<std::pair<std::string, int64_t>> tables;
  std::string damage;
  for (int i = 0; i < db->GetCount(); ++i) {
    std::string why;
    // The final false is passed through to BlockKind unchanged; its effect is not visible here.
    const TFileDBBlockKind k = db->BlockKind(i, &why, false);
    // File blocks are neither listed nor checked for a row count.
    if (k == TFileDBBlockKind::File) continue;
    // A block that is neither a table nor a file gets -1, so it is always reported as damage with
    // the reason BlockKind gave. A table whose stated count cannot be read comes back negative
    // too.
    const int64_t rows = k == TFileDBBlockKind::Table ? db->StoredRowCount(i, &why) : -1;
    if (rows < 0)
      damage += "\n  block " + std::to_string(i) + " " + Quoted(db->GetTableName(i)) + ": " + why;
    else
      tables.emplace_back(db->GetTableName(i), rows);
  }
  // Each byte span outside every block is added to the same report.
  for (const TFileDBSpan& s : db->StrayBytes())
    damage += "\n  " + std::to_string(s.Size) + " bytes at offset " + std::to_string(s.Offset) + " belong to no block";
  // All damage is collected first, so one message names every damaged block and stray span.
  if (!damage.empty()) throw Exception(Quoted(In.Name()) + " is damaged:" + damage);
  // The container is closed before the project class reads the same path again.
  db.reset();
  TOpened r{kind, nullptr, {}};
  // The project class follows the kind, and Item and Resource rely on this when they cast Project
  // to TDekProject or TQdkProject.
  switch (kind) {
    case TLibKind::Quota: r.Project = std::make_unique<TDekProject>(); break;
    case TLibKind::Bill: r.Project = std::make_unique<TQdkProject>(); break;
    case TLibKind::Supplementary: r.Project = std::make_unique<TBckProject>(); break;
    case TLibKind::System: r.Project = std::make_unique<TSysProject>(); break;
    case TLibKind::InfoPrice: r.Project = std::make_unique<TXXJKProject>(); break;
  }
  r.Project->LoadFromKvnDB(In.Path());
  r.Tables = std::move(tables);
  return r;
}

// A table's rows, with the file named in the error when the table cannot be read.
TDekObjList& Rows(TBaseDekPrj& P, int32_t Index, const std::string& File) {
  // List may throw while reading a table. The error is rethrown with the file's name and the
  // table's name in front.
  try {
    return *P.List(Index);
  } catch (const std::exception& e) {
    throw Exception(Quoted(File) + ": table " + P.TableDef(Index).Table + " cannot be read: " + e.what());
  }
}

// ---- new-sample ----

int NewSample(std::ostream& out) {
  namespace fs = std::filesystem;
  // A missing folder is made along with any missing parents. An existing folder is used as it is.
  // Any other kind of path, such as a file, is refused.
  switch (platform::GetPathKind(o.dir)) {
    case platform::PathKind::None: {
      std::error_code ec;
      fs::create_directories(o.dir, ec);
      if (ec) throw Exception("cannot make the folder " + Quoted(o.dir) + ": " + ec.message());
      break;
    }
    case platform::PathKind::Directory: break;
    default: throw Exception(Quoted(o.dir) + " is not a folder");
  }
  // Each library file gets the checks of every file written whole before any is written: no
  // replacing without --force, nor a folder, a special file, a file another process holds
  // locked or one in a folder closed to us.
  for (const std::string& f : SampleLibraryFiles(o.dir).Files()) TOutputFile check(f, o.force);
  // The progress line ends when its scope closes, before any file names are printed.
  TSampleLibraries made;
  {
    TProgressLine progress("generating sample libraries");
    made = MakeSampleLibraries(o.dir, o.seed, o.items);
  }
  if (!o.json) {
    for (const std::string& f : made.Files()) out << f << "\n";
    return 0;
  }
  // The pointers refer to fields of made, which outlives this output.
  const std::pair<const char*, const std::string*> files[] = {
      {"quota", &made.Quota},     {"bill", &made.Bill},           {"supplementary", &made.Supplementary},
      {"system", &made.System},   {"infoPrice", &made.InfoPrice}};
  out << "{\"folder\": " << JsonString(o.dir) << ", \"libraries\": [";
  for (size_t i = 0; i < std::size(files); ++i)
    out << (i ? ", " : "") << "{\"kind\": \"" << files[i].first << "\", \"file\": " << JsonString(*files[i].second) << "}";
  out << "], \"infoPriceFiles\": [";
  for (size_t i = 0; i < made.InfoPriceFiles.size(); ++i) out << (i ? ", " : "") << JsonString(made.InfoPriceFiles[i]);
  out << "], \"quotaItems\": " << made.QuotaItems << ", \"resources\": " << made.Resources
      << ", \"billItems\": " << made.BillItems << "}\n";
  return 0;
}

// ---- info ----

int Info(std::ostream& out) {
  // OpenLibrary has already refused damaged or non-library files, so from here only the version
  // row can fail.
  TInputFile in(o.file);
  TOpened lib = OpenLibrary(in);
  const auto& tables = lib.Tables;
  // Every library holds its identity in its version row: without one (a lost or renamed
  // block) there is no library id to show, and none is made up.
  const int32_t versionTable = lib.Project->IndexOfList("TVersions");
  // v stays null when the list is absent. Rows throws when the list exists but cannot be read.
  TDekObjList* v = versionTable < 0 ? nullptr : &Rows(*lib.Project, versionTable, in.Name());
  if (!v || v->Count() == 0)
    throw Exception(Quoted(in.Name()) + " has no version row (table TVersion is missing or empty): no library id");
  // Only the first version row is used, even when there are more.
  TBaseDek& row = *v->Items(0);
  // AsInteger(0) is passed 0, so a missing or null value is shown as 0.
  const int32_t dekId = row.GetPropValue("DEKID").AsInteger(0);
  const int32_t version = row.GetPropValue("VersionNumber").AsInteger(0);
  Variant n = row.GetPropValue("DEKMC");
  // When DEKMC is null, the name falls back to Remark.
  const std::string name = n.IsNull() ? row.GetPropValue("Remark").AsString() : n.AsString();
  if (o.json) {
    out << "{\n  \"file\": " << JsonString(in.Name()) << ",\n  \"kind\": " << JsonString(KindName(lib.Kind))
        << ",\n  \"dekId\": " << dekId << ",\n  \"name\": " << JsonString(name) << ",\n  \"version\": " << version
        << ",\n  \"tables\": [";
    for (size_t i = 0; i < tables.size(); ++i)
      out << (i ? "," : "") << "\n    {\"name\": " << JsonString(tables[i].first) << ", \"rows\": " << tables[i].second << "}";
    // An empty table list closes its bracket on the same line; otherwise the bracket goes on a
    // line of its own.
    out << (tables.empty() ? "]\n}\n" : "\n  ]\n}\n");
    return 0;
  }
  char id[16];
  // "%.8d" pads to at least eight digits; for example, 1234 prints as 00001234. The 16-byte buffer
  // holds any int32 with its sign.
  std::snprintf(id, sizeof id, "%.8d", dekId);
  out << "file: " << in.Name() << "\nkind: " << KindName(lib.Kind) << " library\nlibrary id: " << id << "\nname: " << name
      << "\nversion: " << version << "\ntables:\n";
  for (const auto& [t, n] : tables) {
    out << "  " << t;
    // Table names are padded to 28 columns. A longer name gets no padding, so its count follows
    // right after it.
    for (size_t k = t.size(); k < 28; ++k) out << ' ';
    out << n << "\n";
  }
  return 0;
}

// ---- item and resource ----

struct TJson {
  std::ostream& out;
  bool first = true;
  // Writes ", " before every key except the first, then the quoted key and a colon.
  void Key(const char* k) {
    out << (first ? "" : ", ") << "\"" << k << "\": ";
    first = false;
  }
};

void QuotaItem(TDekProject& P, const std::string& File, std::ostream& out) {
  // A null result means the code is not in the library. That is reported naming both the code and
  // the file.
  TDek_TDEZM* x = P.Get_DEZM(o.code);
  if (!x) throw Exception("no quota item " + Quoted(o.code) + " in " + Quoted(File));
  // The price row is owned here and freed at scope end. A null row leads to "null" in JSON and "no
  // price" in text.
  std::unique_ptr<TDek_TDEZM_DJ> price(P.Get_DEZM_DJ(x, o.region));
  TDekObjList lines;
  P.GetDEZM_ZMGC(x, o.region, true, lines);
  struct TLine {
    TDek_TZMGC* Line;
    TDek_TGLJZM* Res;
    bool Priced;
    double Price;
  };
  std::vector<TLine> rows;
  for (int32_t i = 0; i < lines.Count(); ++i) {
    auto* l = static_cast<TDek_TZMGC*>(lines.Items(i));
    // A composition whose resource is not in the library keeps a null Res. Its name and unit are
    // then printed empty or as "(not in the library)".
    TDek_TGLJZM* r = P.Get_GLJZM(l->ZMBH);
    double dj = 0;
    // The price lookup runs only when the resource was found. Otherwise dj stays 0 and the line is
    // marked unpriced.
    bool priced = r && GetGLJZM_DEDJ(P, r, o.region, dj);
    rows.push_back({l, r, priced, dj});
  }
  if (o.json) {
    // priceRegion is the region of the row actually found. It can differ from the requested region
    // when the library's default row is used.
    out << "{\"kind\": \"quota\", \"id\": " << x->ID << ", \"code\": " << JsonString(x->ZMBH)
        << ", \"name\": " << JsonString(x->ZMMC) << ", \"unit\": " << JsonString(x->DW) << ", \"chapter\": " << x->ZJH
        << ", \"region\": " << o.region << ", \"priceRegion\": " << (price ? std::to_string(price->DQID) : "null")
        << ", \"price\": ";
    if (price)
      out << "{\"total\": " << JsonNumber(price->DJ) << ", \"labour\": " << JsonNumber(price->Rgf)
          << ", \"materials\": " << JsonNumber(price->Clf) << ", \"machines\": " << JsonNumber(price->Jxf)
          << ", \"management\": " << JsonNumber(price->Glf) << ", \"mainMaterials\": " << JsonNumber(price->Zcf)
          << ", \"profit\": " << JsonNumber(price->lr) << ", \"equipment\": " << JsonNumber(price->Sbf) << "}";
    else
      out << "null";
    out << ", \"compositions\": [";
    for (size_t i = 0; i < rows.size(); ++i) {
      const TLine& r = rows[i];
      out << (i ? ", " : "") << "{\"code\": " << JsonString(r.Line->ZMBH) << ", \"name\": "
          << JsonString(r.Res ? r.Res->ZMMC : std::string()) << ", \"unit\": " << JsonString(r.Res ? r.Res->DW : std::string())
          << ", \"type\": " << r.Line->LX << ", \"quantity\": " << JsonNumber(r.Line->GCL)
          << ", \"price\": " << (r.Priced ? JsonNumber(r.Price) : "null") << "}";
    }
    out << "]}\n";
    return;
  }
  out << "quota item " << x->ZMBH << " " << x->ZMMC << " (unit " << x->DW << ", id " << x->ID << ", chapter " << x->ZJH
      << ")\n";
  // The text line adds up labour, materials, machines, management and profit. Main materials and
  // equipment appear only in the JSON output.
  if (price)
    out << "price for region " << o.region << (price->DQID != o.region ? " (the library's default row)" : "") << ": "
        << JsonNumber(price->DJ) << " = labour " << JsonNumber(price->Rgf) << " + materials " << JsonNumber(price->Clf)
        << " + machines " << JsonNumber(price->Jxf) << " + management " << JsonNumber(price->Glf) << " + profit "
        << JsonNumber(price->lr) << "\n";
  else
    out << "no price for region " << o.region << "\n";
  out << "compositions (" << rows.size() << "):\n";
  for (const TLine& r : rows)
    out << "  " << r.Line->ZMBH << "  " << (r.Res ? r.Res->ZMMC : "(not in the library)") << "  "
        << JsonNumber(r.Line->GCL) << " " << (r.Res ? r.Res->DW : "") << "  × "
        << (r.Priced ? JsonNumber(r.Price) : std::string("no price")) << "\n";
}

void BillItem(TQdkProject& P, const std::string& File, std::ostream& out) {
  TQdk_gb_TQDZM* x = P.Get_QDZM(o.code);
  if (!x) throw Exception("no bill item " + Quoted(o.code) + " in " + Quoted(File));
  TDekObjList work(false), features(false);  // rows the library owns
  GetZYList(P, x, work);
  GetZMXMTZList(P, x->ID, features);
  // Each quota row is cloned so that it outlives the list l, which is destroyed when the lambda
  // returns. The caller must delete every clone it gets back.
  auto quotas = [&](TQdk_gb_TQDZY* w) {
    TDekObjList l;
    GetZYGCList(P, w, l);
    std::vector<TQdk_gb_TQDZMGC*> v;
    for (int32_t i = 0; i < l.Count(); ++i) v.push_back(static_cast<TQdk_gb_TQDZMGC*>(l.Items(i)->Clone()));
    return v;
  };
  if (o.json) {
    out << "{\"kind\": \"bill\", \"id\": " << x->ID << ", \"code\": " << JsonString(x->ZMBH) << ", \"name\": "
        << JsonString(x->ZMMC) << ", \"unit\": " << JsonString(x->DW) << ", \"workContent\": " << JsonString(x->GZNR)
        << ", \"quantityRule\": " << JsonString(x->GCLJSGZ) << ", \"workItems\": [";
    for (int32_t i = 0; i < work.Count(); ++i) {
      auto* w = static_cast<TQdk_gb_TQDZY*>(work.Items(i));
      out << (i ? ", " : "") << "{\"id\": " << w->ZYID << ", \"number\": " << JsonString(w->XH)
          << ", \"content\": " << JsonString(w->GCNR) << ", \"quotaItems\": [";
      auto q = quotas(w);
      for (size_t k = 0; k < q.size(); ++k) {
        out << (k ? ", " : "") << "{\"id\": " << q[k]->ZMID << ", \"code\": " << JsonString(q[k]->ZMBH)
            << ", \"dekId\": " << q[k]->DEKID << "}";
        // Each clone is freed right after it is printed.
        delete q[k];
      }
      out << "]}";
    }
    out << "], \"features\": [";
    for (int32_t i = 0; i < features.Count(); ++i) {
      auto* f = static_cast<TQdk_gb_XMTZ*>(features.Items(i));
      out << (i ? ", " : "") << JsonString(f->TZMS);
    }
    out << "]}\n";
    return;
  }
  out << "bill item " << x->ZMBH << " " << x->ZMMC << " (unit " << x->DW << ", id " << x->ID << ")\n"
      << "work content: " << x->GZNR << "\nquantity rule: " << x->GCLJSGZ << "\nwork items (" << work.Count() << "):\n";
  for (int32_t i = 0; i < work.Count(); ++i) {
    auto* w = static_cast<TQdk_gb_TQDZY*>(work.Items(i));
    out << "  " << w->XH << ". " << w->GCNR << "\n";
    // The vector holds the clones returned by quotas, and each one is deleted after its line is
    // printed.
    for (TQdk_gb_TQDZMGC* q : quotas(w)) {
      out << "     quota item " << q->ZMBH << " (library " << q->DEKID << ")\n";
      delete q;
    }
  }
  out << "features (" << features.Count() << "):\n";
  for (int32_t i = 0; i < features.Count(); ++i) out << "  " << static_cast<TQdk_gb_XMTZ*>(features.Items(i))->TZMS << "\n";
}

int Item(std::ostream& out) {
  TInputFile in(o.file);
  TOpened lib = OpenLibrary(in);
  // The casts are valid because OpenLibrary builds a TDekProject for quota libraries and a
  // TQdkProject for bill libraries.
  if (lib.Kind == TLibKind::Quota)
    QuotaItem(static_cast<TDekProject&>(*lib.Project), in.Name(), out);
  else if (lib.Kind == TLibKind::Bill)
    BillItem(static_cast<TQdkProject&>(*lib.Project), in.Name(), out);
  else
    throw Exception(Quoted(in.Name()) + " is a " + KindName(lib.Kind) + " library: items are in quota and bill libraries");
  return 0;
}

int Resource(std::ostream& out) {
  TInputFile in(o.file);
  TOpened lib = OpenLibrary(in);
  // Only quota libraries hold resources, so every other kind is refused, naming its kind.
  if (lib.Kind != TLibKind::Quota)
    throw Exception(Quoted(in.Name()) + " is a " + KindName(lib.Kind) + " library: resources are in quota libraries");
  auto& p = static_cast<TDekProject&>(*lib.Project);
  TDek_TGLJZM* r = p.Get_GLJZM(o.code);
  if (!r) throw Exception("no resource " + Quoted(o.code) + " in " + Quoted(in.Name()));
  // The region's price row, else the library's default row (region 1), as for quota items.
  std::unique_ptr<TDek_TGLJZM_DJ> price(p.Get_GLJZM_DJ(r, o.region));
  TDekObjList parts;
  // Each component line is matched below with its own resource and price, the same way quota
  // compositions are.
  p.GetGLJZMGC(r, o.region, true, parts);
  struct TPart {
    TDek_TGLZMGC* Line;
    TDek_TGLJZM* Res;
    bool Priced;
    double Price;
  };
  std::vector<TPart> rows;
  for (int32_t i = 0; i < parts.Count(); ++i) {
    auto* l = static_cast<TDek_TGLZMGC*>(parts.Items(i));
    TDek_TGLJZM* c = p.Get_GLJZM(l->ZMBH);
    double cp = 0;
    // The component's price is looked up only when its resource exists. Otherwise ok is false and
    // cp stays 0.
    bool ok = c && GetGLJZM_DEDJ(p, c, o.region, cp);
    rows.push_back({l, c, ok, cp});
  }
  if (o.json) {
    out << "{\"id\": " << r->ID << ", \"code\": " << JsonString(r->ZMBH) << ", \"name\": " << JsonString(r->ZMMC)
        << ", \"size\": " << JsonString(r->GG) << ", \"unit\": " << JsonString(r->DW) << ", \"type\": " << r->LX
        << ", \"region\": " << o.region << ", \"priceRegion\": " << (price ? std::to_string(price->DQId) : "null")
        << ", \"price\": " << (price ? JsonNumber(price->DEDJ) : "null") << ", \"components\": [";
    for (size_t i = 0; i < rows.size(); ++i)
      out << (i ? ", " : "") << "{\"code\": " << JsonString(rows[i].Line->ZMBH) << ", \"name\": "
          << JsonString(rows[i].Res ? rows[i].Res->ZMMC : std::string()) << ", \"quantity\": " << JsonNumber(rows[i].Line->GCL)
          << ", \"price\": " << (rows[i].Priced ? JsonNumber(rows[i].Price) : "null") << "}";
    out << "]}\n";
    return 0;
  }
  // The size GG is printed only when it is not empty. With no price row the text shows "none".
  out << "resource " << r->ZMBH << " " << r->ZMMC << (r->GG.empty() ? "" : " " + r->GG) << " (unit " << r->DW
      << ", type " << r->LX << ", id " << r->ID << ")\n"
      << "price for region " << o.region << (price && price->DQId != o.region ? " (the library's default row)" : "")
      << ": " << (price ? JsonNumber(price->DEDJ) : std::string("none")) << "\n";
  // The components heading is printed only when there is at least one component.
  if (!rows.empty()) out << "components (" << rows.size() << "):\n";
  for (const TPart& c : rows)
    out << "  " << c.Line->ZMBH << "  " << (c.Res ? c.Res->ZMMC : "(not in the library)") << "  " << JsonNumber(c.Line->GCL)
        << "  × " << (c.Priced ? JsonNumber(c.Price) : std::string("no price")) << "\n";
  return 0;
}

// ---- export-sqlite ----

std::string SqlType(TPropTypeKind K) {
  // Integer, int64 and boolean properties map to INTEGER, floats to REAL, and stream-valued
  // properties to BLOB. Every other kind maps to TEXT.
  switch (K) {
    case ptkInteger: case ptkInt64: case ptkBoolean: return "INTEGER";
    case ptkFloat: return "REAL";
    case ptkClass: return "BLOB";
    default: return "TEXT";
  }
}

// Writes the records of List into a new table Name: the parent's key columns first (for
// unpacked child rows), then one column per property of the class.
int64_t WriteTable(TASQLite3DB& Db, const std::string& Name, const TBaseDek& Proto, const TDekObjList& List,
                   const std::vector<std::pair<std::string, Variant>>& Parent, bool Create) {
  // Parent columns come first, then every property of Proto, so a row's bind positions match the
  // column order of the CREATE TABLE.
  const int32_t props = Proto.PropCount();
  if (Create) {
    std::string sql = "CREATE TABLE " + QuoteIdentifier(Name) + " (";
    bool first = true;
    for (const auto& [col, value] : Parent) {
      // The column type follows the value given: text gives TEXT and anything else gives INTEGER.
      // ParentTable and ParentKey therefore become TEXT and INTEGER.
      sql += (first ? "" : ", ") + QuoteIdentifier(col) + (value.IsText() ? " TEXT" : " INTEGER");
      first = false;
    }
    for (int32_t i = 0; i < props; ++i) {
      sql += (first ? "" : ", ") + QuoteIdentifier(Proto.PropName(i)) + " " + SqlType(Proto.PropTypeKind(i));
      first = false;
    }
    Db.ExecSQL(sql + ")");
  }
  // With an empty list the table is still created when Create is set, and 0 is returned.
  if (List.Count() == 0) return 0;
  TASQLite3Table t(&Db);
  t.SetTableName(Name);
  t.Open();
  std::vector<int> fields;
  // Every column is inserted in table order. For example, 2 parent columns and 5 properties give
  // fields 0 to 6.
  for (size_t i = 0; i < Parent.size() + size_t(props); ++i) fields.push_back(int(i));
  t.PrepareInsert(fields);
  for (int32_t r = 0; r < List.Count(); ++r) {
    const TBaseDek& rec = *List.Items(r);
    // Binding positions start at 1. Parent values fill the first positions, and properties
    // continue from there.
    int pos = 1;
    for (const auto& [col, value] : Parent) t.BindValue(pos++, value);
    for (int32_t i = 0; i < props; ++i, ++pos) {
      // A stream-valued property is bound as the bytes of its stream, or as NULL when the record
      // has no stream.
      if (rec.PropTypeKind(i) == ptkClass) {
        TMemoryStream* s = rec.StreamProp(i);
        if (s)
          t.BindText(pos, std::string_view(reinterpret_cast<const char*>(s->Memory()), size_t(s->GetSize())));
        else
          t.BindNull(pos);
      } else {
        t.BindValue(pos, rec.GetPropValue(rec.PropName(i)));
      }
    }
    t.InsertPrepared();
  }
  t.Close();
  // The row count returned is the list's count, which callers add up per table.
  return List.Count();
}

int ExportSqlite(std::ostream& out) {
  TInputFile in(o.file);
  // The output is checked before the library is read, and writing onto the input file itself is
  // refused.
  TOutputFile target(o.out, o.force);
  RefuseOwnInput(o.out, in.Path(), in.Name());
  TOpened lib = OpenLibrary(in);
  TBaseDekPrj& p = *lib.Project;
  // Each packed entry pairs a table index with the column whose text holds that table's child
  // rows.
  const std::vector<TBaseDekPrj::TPackedColumn> packed = p.PackedColumns();
  // What to write: stored tables, and packed child lists (parent table, column) to unpack.
  std::vector<int32_t> chosen;
  std::vector<size_t> unpack;  // indexes into packed
  // A value is added only if it is not already there, so the first-named order is kept and
  // repeated names count once.
  auto choose = [](auto& v, auto x) {
    if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
  };
  auto unpackAll = [&](auto&& which) {
    for (size_t k = 0; k < packed.size(); ++k)
      if (which(packed[k])) choose(unpack, k);
  };
  for (const std::string& t : o.tables) {
    // The name is first tried as a list name with "s" added, so "TVersion" finds "TVersions".
    // Failing that, table names are compared case-insensitively, and the last match wins.
    int32_t i = p.IndexOfList(t + "s");
    if (i < 0)
      for (int32_t k = 0; k < p.TableCount(); ++k)
        if (SameText(p.TableDef(k).Table, t)) i = k;
    // A child table named gives its rows from every parent that packs them.
    bool child = false;
    // A name counts as a child when any packed column has that name, compared case-insensitively.
    for (const auto& c : packed) child = child || SameText(c.Column, t);
    if (i < 0 && !child)
      throw UsageError("no table " + Quoted(t) + " in a " + std::string(KindName(lib.Kind)) + " library");
    // A name that is both a table and a child column exports the table only when the file holds it
    // as a stored table.
    if (i >= 0 && (!child || p.TableExisted(p.TableDef(i).Table))) choose(chosen, i);
    if (child) unpackAll([&t](const TBaseDekPrj::TPackedColumn& c) { return SameText(c.Column, t); });
  }
  // With no TABLE arguments, every table the file holds is chosen, in table order.
  if (o.tables.empty())
    for (int32_t k = 0; k < p.TableCount(); ++k)
      if (p.TableExisted(p.TableDef(k).Table)) chosen.push_back(k);
  // A table written gives its packed child lists too.
  for (int32_t k : chosen) unpackAll([k](const TBaseDekPrj::TPackedColumn& c) { return c.Table == k; });

  // The database is built in a temporary file that replaces the target only when complete.
  platform::TFileReplacement replacement(target.Path());
  // Every written table with its row count, in writing order, for the summary.
  std::vector<std::pair<std::string, int64_t>> written;
  {
    TASQLite3DB db;
    db.SetDatabase(replacement.TempPath());
    db.Open();
    // All tables are written inside one transaction and committed at the end.
    db.StartTransaction();
    TProgressLine progress("exporting");
    // The percentage is computed only inside the loops, where steps is at least 1. For example, 3
    // tables and 1 child list give 0, 25, 50, then 75.
    const size_t steps = chosen.size() + unpack.size();
    for (size_t c = 0; c < chosen.size(); ++c) {
      const int32_t k = chosen[c];
      progress.Percent(int(c * 100 / steps));
      const std::string table = p.TableDef(k).Table;
      TDekObjList& rows = Rows(p, k, in.Name());
      TCustomObjectClass cls = p.ClassByTable(table);
      // A table with no record class is skipped and does not appear in the summary.
      if (!cls) continue;
      std::unique_ptr<TBaseDek> proto(static_cast<TBaseDek*>(cls->Create()));
      written.emplace_back(table, WriteTable(db, table, *proto, rows, {}, true));
    }
    // Child rows go to a table named after the child (beside a stored table of that name,
    // "<child>_unpacked"), each with its parent table and the parent's position in it (1 for
    // the first row: the parent's rowid in its exported table), so that a join finds exactly
    // one parent.
    for (size_t u = 0; u < unpack.size(); ++u) {
      progress.Percent(int((chosen.size() + u) * 100 / steps));
      const auto& [k, col] = packed[unpack[u]];
      const std::string table = p.TableDef(k).Table;
      TDekObjList& rows = Rows(p, k, in.Name());
      std::unique_ptr<TBaseDek> child(static_cast<TBaseDek*>(p.DetailInfo(col).Class->Create()));
      const std::string into = p.TableExisted(col) ? col + "_unpacked" : col;
      // Several parents may pack the same child, and they all share one table. The first creates
      // it empty, and later ones only add rows. The slot is looked up again on each pass because
      // emplace_back may move the vector's elements.
      auto slot = std::find_if(written.begin(), written.end(), [&](const auto& w) { return SameText(w.first, into); });
      if (slot == written.end()) {
        // These parent values serve only to pick the column types; no row is written.
        WriteTable(db, into, *child, TDekObjList(), {{"ParentTable", Variant(table)}, {"ParentKey", Variant(int32_t(0))}},
                   true);
        written.emplace_back(into, 0);
        slot = written.end() - 1;
      }
      int64_t n = 0;
      TDekObjList kids;
      for (int32_t r = 0; r < rows.Count(); ++r) {
        p.LoadDetail(rows.Items(r)->GetPropValue(col).AsString(), col, kids);
        // ParentKey is the parent's 1-based position in its table. The first parent row gives 1,
        // which matches its rowid in the exported table.
        n += WriteTable(db, into, *child, kids, {{"ParentTable", Variant(table)}, {"ParentKey", Variant(r + 1)}}, false);
      }
      slot->second += n;
    }
    // The database is committed and then closed at scope end, before the temporary file replaces
    // the target.
    db.Commit();
  }
  replacement.Commit();
  // When the output is standard output, the database is copied there and no summary is printed.
  if (target.IsStdout()) {  // the database is the output
    target.Finish(out);
    return 0;
  }
  if (o.json) {
    out << "{\"file\": " << JsonString(target.Name()) << ", \"tables\": [";
    for (size_t i = 0; i < written.size(); ++i)
      out << (i ? ", " : "") << "{\"name\": " << JsonString(written[i].first) << ", \"rows\": " << written[i].second << "}";
    out << "]}\n";
  } else {
    for (const auto& [t, n] : written) out << t << ": " << n << " rows\n";
  }
  return 0;
}

// ---- the registry ----

// The registry named by --xml, or "DekSetup.xml" beside the program (SHARERT_HOME), loaded
// into the process's registry, which the library manager works on. Only the default registry
// may be missing (read as empty), and `add` may make a new one. A registry that is only read
// may be standard input or a pipe; one written back is a file changed in place.
enum class TRegistryUse { Read, Add, Remove };

// Setup refers to the process-wide registry. Copy keeps the input file alive for as long as the
// TRegistry exists.
struct TRegistry {
  TDekSetup& Setup;
  std::string Name;  // for messages and output
  std::unique_ptr<TInputFile> Copy;
};

TRegistry LoadRegistry(TRegistryUse Use) {
  // Without --xml the default registry path is used.
  TRegistry r{DekSetup(), o.xml.empty() ? TOrvanFiles::DekSetupXml() : o.xml, nullptr};
  std::string path = r.Name;
  // Existence is checked on the given name, before any copy of standard input is made.
  const bool exists = platform::GetPathKind(r.Name) != platform::PathKind::None;
  if (Use == TRegistryUse::Read) {
    if (!o.xml.empty() || exists) {
      r.Copy = std::make_unique<TInputFile>(r.Name);  // a missing file, a folder; "-" and pipes are read
      r.Name = r.Copy->Name();
      path = r.Copy->Path();
    }
  } else if (r.Name == "-") {
    throw UsageError("the registry is written back: '-' cannot stand for it");
  } else if (exists) {
    CheckInPlace(r.Name);
  } else if (Use == TRegistryUse::Add) {
    TOutputFile check(r.Name, false);  // a new registry: its folder must be there and open to us
  } else if (!o.xml.empty()) {
    throw Exception("no such file: " + r.Name);
  }
  try {
    r.Setup.LoadFromFile(path);
  } catch (const std::exception& e) {
    // The registry's own messages name the file read, which may be a copy of standard input.
    std::string m = e.what();
    // Every occurrence of the read path is replaced by the user's name, but only when the two
    // differ.
    for (size_t at; path != r.Name && (at = m.find(path)) != std::string::npos;) m.replace(at, path.size(), r.Name);
    throw Exception(m);
  }
  return r;
}

int RegistryList(std::ostream& out) {
  TRegistry reg = LoadRegistry(TRegistryUse::Read);
  TDekSetup& setup = reg.Setup;
  if (o.json) out << "{\"file\": " << JsonString(reg.Name) << ", \"regions\": [";
  for (size_t r = 0; r < setup.DQs.size(); ++r) {
    const TDekDQ& dq = *setup.DQs[r];
    std::vector<TDek*> deks = dq.AllDeks();
    // Each region's libraries are sorted into the library order before printing.
    TDekSetup::SortDeks(deks);
    if (o.json) {
      out << (r ? ", " : "") << "{\"region\": " << dq.DQID << ", \"name\": " << JsonString(dq.DQMC)
          << ", \"folder\": " << JsonString(dq.Dir) << ", \"libraries\": [";
      for (size_t i = 0; i < deks.size(); ++i)
        out << (i ? ", " : "") << "{\"dekId\": " << deks[i]->DekId << ", \"name\": " << JsonString(deks[i]->DekName)
            << ", \"group\": " << JsonString(deks[i]->GroupName) << ", \"source\": " << JsonString(deks[i]->Source) << "}";
      out << "]}";
      // In JSON mode the text lines below are skipped.
      continue;
    }
    out << dq.DQID << " " << dq.DQMC << " (" << dq.Dir << ")\n";
    for (const TDek* d : deks)
      out << "  " << DekIdText(d->DekId) << "  " << d->DekName << (d->GroupName.empty() ? "" : "  [" + d->GroupName + "]")
          << "  " << d->Source << "\n";
  }
  if (o.json) out << "]}\n";
  return 0;
}

int RegistryAdd(std::ostream& out) {
  // The file must be an existing regular file. A missing path, a folder or a special file is
  // refused, each with its own message.
  switch (platform::GetPathKind(o.file)) {
    case platform::PathKind::None: throw Exception("no such file: " + o.file);
    case platform::PathKind::Directory: throw Exception(Quoted(o.file) + " is a folder");
    case platform::PathKind::Other: throw Exception(Quoted(o.file) + " is not a regular file");
    case platform::PathKind::File: break;
  }
  {
    // A container of another kind is named as what it is; the manager tells the rest.
    std::unique_ptr<TFileDB> db;
    try {
      db = std::make_unique<TFileDB>(o.file);
    } catch (const std::exception& e) {
      throw Exception(Quoted(o.file) + " is not a readable library file: " + e.what());
    }
    // The container kind is checked before the registry is loaded, so a wrong file never touches
    // the registry.
    CheckFileKind(*db, o.file, TKvnFileKind::Library);
  }
  TRegistry reg = LoadRegistry(TRegistryUse::Add);
  TDekSetup& setup = reg.Setup;
  TDek* dek = nullptr;
  {
    // The manager's messages are collected while AddDek runs, and used only when it returns a
    // nonzero code.
    TCollectedMessages said;  // the manager's own texts follow the file's name
    int32_t rc;
    try {
      // On success AddDek sets dek, which the output below reads.
      rc = Dek_Mng().AddDek(o.file, dek);
    } catch (const std::exception& e) {
      throw Exception(Quoted(o.file) + ": " + e.what());
    }
    // A nonzero return code is reported with the collected texts after the file name.
    if (rc != 0) throw Exception(Quoted(o.file) + ": " + said.Text());
  }
  // The registry is saved only after the library was added.
  setup.Save();
  if (o.json)
    out << "{\"file\": " << JsonString(reg.Name) << ", \"dekId\": " << dek->DekId << ", \"name\": "
        << JsonString(dek->DekName) << ", \"region\": " << dek->DQID << ", \"group\": " << JsonString(dek->GroupName)
        << ", \"source\": " << JsonString(dek->Source) << "}\n";
  else
    out << "registered " << DekIdText(dek->DekId) << " " << dek->DekName << " under " << dek->DQID << " "
        << setup.DQMC(dek->DQID) << " in " << reg.Name << "\n";
  return 0;
}

int RegistryRm(std::ostream& out) {
  TRegistry reg = LoadRegistry(TRegistryUse::Remove);
  TDekSetup& setup = reg.Setup;
  // A missing id is reported naming the registry before DelDek is called.
  if (!setup.GetDek(o.dekId)) throw Exception(Quoted(reg.Name) + ": " + DekMessage(kDekNotFound, o.dekId));
  Dek_Mng().DelDek(o.dekId);
  setup.Save();
  if (o.json)
    out << "{\"file\": " << JsonString(reg.Name) << ", \"dekId\": " << o.dekId << "}\n";
  else
    out << "removed " << DekIdText(o.dekId) << " from " << reg.Name << "\n";
  return 0;
}

void DefineRegistry(CLI::App& g) {
  CLI::App* r = g.add_subcommand("registry", "the library registry (DekSetup.xml): list, add, remove");
  // The registry group needs exactly one of list, add or rm.
  r->require_subcommand(1);
  const std::string xmlHelp = "the registry file (default: DekSetup.xml beside the program)";
  CLI::App* c = AddCommand(*r, "list", "regions, groups and libraries in the library order", RegistryList);
  c->add_option("--xml", o.xml, xmlHelp + "; '-': standard input");
  AddJson(c, o.json);
  c = AddCommand(*r, "add", "register a quota or bill library file (saved through a temporary file)", RegistryAdd);
  AddFile(c, "FILE", o.file, "the library file (.dek: quota library; else bill library)");
  c->add_option("--xml", o.xml, xmlHelp);
  AddJson(c, o.json);
  c = AddCommand(*r, "rm", "remove a registered library (saved through a temporary file)", RegistryRm);
  // The id must be a positive int32 and must be given.
  AddInt(c, "DEKID", o.dekId, 1, INT32_MAX, "the library id (eight digits, leading zeros allowed)")->required();
  c->add_option("--xml", o.xml, xmlHelp);
  AddJson(c, o.json);
}

void Define(CLI::App& g) {
  DefineRegistry(g);
  CLI::App* c = AddCommand(g, "new-sample", "write the sample libraries into a folder (file names, one a line)", NewSample);
  AddFile(c, "DIR", o.dir, "the folder (made when missing)");
  // Any 64-bit seed is accepted.
  AddInt(c, "--seed", o.seed, uint64_t(0), UINT64_MAX, "random seed (default 1)");
  // The item count must lie in 3 to 1000000.
  AddInt(c, "--items", o.items, 3, 1000000, "budget items of the sample projects served (default 2000, as `project new`)");
  AddForce(c, o.force);
  AddJson(c, o.json);

  c = AddCommand(g, "info", "kind, library id, name, version and every table's rows", Info);
  AddFile(c, "FILE", o.file, "the library file ('-': standard input)");
  AddJson(c, o.json);

  c = AddCommand(g, "item", "a quota item with its price and compositions, or a bill item with its work items", Item);
  AddFile(c, "FILE", o.file, "the library file ('-': standard input)");
  AddFile(c, "CODE", o.code, "the item code");
  // Region 0 is accepted, and any region up to INT32_MAX.
  AddInt(c, "--region", o.region, 0, INT32_MAX, "region of the prices (default 1; the library's default row when it lacks one)");
  AddJson(c, o.json);

  c = AddCommand(g, "resource", "a resource of a quota library with its price and components", Resource);
  AddFile(c, "FILE", o.file, "the library file ('-': standard input)");
  AddFile(c, "CODE", o.code, "the resource code");
  AddInt(c, "--region", o.region, 0, INT32_MAX, "region of the prices (default 1; the library's default row when it lacks one)");
  AddJson(c, o.json);

  c = AddCommand(g, "export-sqlite", "the tables as an SQLite database, packed child rows in tables of their own",
                 ExportSqlite);
  AddFile(c, "FILE", o.file, "the library file ('-': standard input)");
  AddFile(c, "OUT", o.out, "the database to write ('-': standard output)");
  // A positional list of any length, each name resolved in ExportSqlite.
  c->add_option("TABLE", o.tables, "tables to export (default: every table the file holds)");
  AddForce(c, o.force);
  AddJson(c, o.json);
}

// Registration runs during static initialization; the constant only forces the call.
const bool registered = RegisterGroup({"lib", "library files: sample libraries, info, items, resources, export", Define});

}  // namespace
}  // namespace sharert::cli
