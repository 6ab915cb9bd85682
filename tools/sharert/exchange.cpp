// The exchange commands: `sharert db import-mdb` (the tables of an Access database or its SQLite
// form into a container, one table block each), `sharert upgrade` (an old unit project into a
// project container) and `sharert project export-access` (a project into the Access form,
// written as its SQLite form).
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "Cli.h"
#include "Exchange.h"
#include "ProjectFiles.h"
#include "Share/exchange/uKvnDBExchange.h"
#include "Share/exchange/uZkyKvnDBExchange.h"
#include "Share/project/uProjectData.h"
#include "interfaces/uASQLite3.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/platform/TextCodec.h"
#include "Share/storage/KvnDatabase.h"
#include "interfaces/uMatrix.h"

namespace sharert::cli {

// Without a password file the password comes from SHARERT_MDB_PASSWORD, and is empty when that
// variable is unset. With a file, only its first line is kept, cut at the first CR or LF. For
// example, "secret\r\nrest" gives "secret". A file with no line break is returned whole.
std::string AccessPassword(const std::string& passwordFile) {
  if (passwordFile.empty()) {
    const char* env = std::getenv("SHARERT_MDB_PASSWORD");
    return env ? env : "";
  }
  TInputFile in(passwordFile);
  std::string s = ReadFileBytes(in.Path());
  size_t end = s.find_first_of("\r\n");
  if (end != std::string::npos) s.resize(end);
  return s;
}

namespace {

// Options shared by the three commands of this file. The CLI definitions below fill them and the
// Cmd functions read them. The year default of 2006 is what --year promises in its help.
struct {
  std::string file, access, passwordFile, out;
  std::vector<std::string> tables;
  bool create = false, force = false, json = false;
  int year = 2006;
} o;

// The user's name for a file in messages, not the path of a copy of standard input.
[[noreturn]] void RethrowNamed(const TInputFile& in, const std::exception& e) {
  // Every occurrence of the path that was read is replaced by the name the user gave. This happens
  // only when the two differ, as for standard input. The result is always thrown as a plain
  // Exception.
  std::string msg = e.what();
  if (in.Path() != in.Name())
    for (size_t p; (p = msg.find(in.Path())) != std::string::npos;) msg.replace(p, in.Path().size(), in.Name());
  throw Exception(msg);
}

// Writes a JSON array of {"table", "rows"} objects in the list's order; an empty list gives "[]".
void PrintTables(std::ostream& out, const std::vector<std::pair<std::string, int64_t>>& tables) {
  out << "[";
  for (size_t i = 0; i < tables.size(); ++i)
    out << (i ? ", " : "") << "{\"table\": " << JsonString(tables[i].first) << ", \"rows\": " << tables[i].second << "}";
  out << "]";
}

// The import loop with the rows of each table counted and each name checked before it is
// replaced.
class TImport : public TMDBToKvnDB {
public:
  // One entry per table passed to DoQueryData, in the order the base class loads them, each with
  // the matrix's row count at that moment.
  std::vector<std::pair<std::string, int64_t>> done;

protected:
  // The rows are counted before the base class stores the table.
  void DoQueryData(const std::string& name, TDatabase& source, TMatrix& table, TFileDB& db) override {
    done.emplace_back(name, table.GetCount());
    TMDBToKvnDB::DoQueryData(name, source, table, db);
  }
};

int CmdImportMdb(std::ostream& out) {
  // Checked here only for "-", so that this error comes before the password or the Access file is
  // read.
  if (o.file == "-") CheckInPlace(o.file);  // a usage error
  std::string password = AccessPassword(o.passwordFile);
  TInputFile in(o.access);
  // A new container is made only with --create and nothing at the path. With --create and an
  // existing file, that file is added to, as without --create.
  bool fresh = o.create && platform::GetPathKind(o.file) == platform::PathKind::None;
  if (!fresh) {
    if (!o.create && platform::GetPathKind(o.file) == platform::PathKind::None)
      throw Exception("no such file: " + o.file + " (--create makes a new container)");
    CheckInPlace(o.file);
  } else {
    // The TOutputFile is built only for its checks and dropped at once. Nothing is replaced, since
    // force is false.
    TOutputFile target(o.file, false);  // its folder must be there
  }
  // A new container starts empty in memory and reaches the disk only through SaveToFile below.
  std::unique_ptr<TFileDB> db = fresh ? std::make_unique<TFileDB>() : std::make_unique<TFileDB>(o.file);

  TImport imp;
  imp.Tables = o.tables;
  // Blocks that would be replaced: refused before anything is read, unless --force.
  std::vector<std::string> names = o.tables;
  // Without --tables, the Access database is opened once just to list its tables. The opened
  // database is a temporary and is closed at the end of this statement.
  if (names.empty()) names = TDatabase::Open(in.Path(), password)->GetTableNames();
  for (const auto& n : names) {
    std::string gbk;
    // Every name is converted to GBK before anything is imported, so a name that cannot be stored
    // stops the command with nothing written.
    if (!TryUtf8ToGbk(n, gbk))
      throw Exception("table \"" + n + "\" cannot be a block: block names are GBK text, which cannot hold it "
                      "(--tables leaves it out)");
  }
  // With --force these checks are skipped, and existing blocks of the same names are replaced by
  // the import. The message uses the block's name as stored in the container.
  if (!o.force)
    for (const auto& n : names)
      if (int i = db->IndexOf(n); i >= 0)
        throw Exception("a block named \"" + db->GetTableName(i) + "\" is already in \"" + o.file +
                        "\" (use --force to replace it)");
  imp.OnProgress = TerminalProgress("importing " + in.Name());
  try {
    // The structure is loaded first, then the data into the container. Any error naming the read
    // path is rewritten to the user's name.
    imp.LoadMDB(in.Path(), password);
    imp.LoadMdbData(*db, in.Path(), password);
  } catch (const std::exception& e) {
    RethrowNamed(in, e);
  }
  {
    // The progress line is scoped so that it ends before the table list is printed.
    TProgressLine saving("writing " + o.file);
    db->SaveToFile(o.file);
  }
  // Each imported table is printed with the row count taken in DoQueryData, as JSON or as
  // tab-separated lines.
  if (o.json) {
    PrintTables(out, imp.done);
    out << "\n";
  } else {
    for (const auto& [name, rows] : imp.done) out << name << "\t" << rows << "\n";
  }
  return 0;
}

// The upgrade loop with the rows of each table counted.
class TUpgrade : public TZkyToVarn {
public:
  // Tables in the order the base class converts them, each with its row count.
  std::vector<std::pair<std::string, int64_t>> done;

protected:
  void DoQueryData(const std::string& name, TDatabase& source, TMatrix& table, TFileDB& db) override {
    done.emplace_back(name, table.GetCount());
    TZkyToVarn::DoQueryData(name, source, table, db);
  }
};

int CmdUpgrade(std::ostream& out) {
  // Without NEW the output name is derived from OLD, and standard input has no name to derive it
  // from.
  if (o.out.empty() && o.file == "-") throw UsageError("NEW is needed when OLD is standard input");
  TInputFile in(o.file);
  // The kind comes from the file's content, not its extension.
  TDatabaseKind kind = DetectDatabaseKind(in.Path());
  if (kind == TDatabaseKind::Container) throw Exception("\"" + in.Name() + "\" is already a container file");
  if (kind != TDatabaseKind::Access && kind != TDatabaseKind::SQLite)
    throw Exception("\"" + in.Name() + "\" is neither an Access nor an SQLite database");
  // Without NEW, the name is built from OLD with the Zky4 extension, as the footer describes.
  std::string newName = o.out.empty() ? UpgradedFileName(o.file, "Zky4") : o.out;
  // The target is checked, and refused without --force when it exists, before any conversion
  // starts.
  TOutputFile target(newName, o.force);
  TUpgrade conv;
  try {
    // The source is opened with an empty password only to look for TPrjMng. It is released before
    // LoadMDB opens the file again.
    std::unique_ptr<TDatabase> source = TDatabase::Open(in.Path(), "");
    if (source->TableExists("TPrjMng"))
      throw Exception("\"" + in.Path() + "\" is a construction project: its upgrade is not available yet");
    source.reset();
    conv.OnProgress = TerminalProgress("upgrading " + in.Name());
    conv.LoadMDB(in.Path(), "");
    conv.SaveAsNew(target.Path());
    // The result must open as a unit project.
    OpenProjectFile(target.Path(), false, nullptr, false, newName);
  } catch (const std::exception& e) {
    // On any failure the partly written target is deleted before the error is rethrown.
    std::remove(target.Path().c_str());
    RethrowNamed(in, e);
  }
  // When the target is standard output, the file is copied to out and no summary follows, so the
  // stream holds only the project.
  if (target.IsStdout()) {
    target.Finish(out);
    return 0;
  }
  // The total is the sum of per-table counts; for example, tables of 3 and 5 rows give 8.
  int64_t rows = 0;
  for (const auto& t : conv.done) rows += t.second;
  if (o.json) {
    out << "{\"file\": " << JsonString(newName) << ", \"versionNumber\": " << conv.VersionNumber() << ", \"rows\": " << rows
        << ", \"tables\": ";
    PrintTables(out, conv.done);
    out << "}\n";
  } else {
    out << "upgraded " << o.file << " to " << newName << ": " << conv.done.size() << " tables, " << rows << " rows\n";
  }
  return 0;
}

int CmdExportAccess(std::ostream& out) {
  TInputFile in(o.file);
  // The project must open as a unit project before anything is written. Its error is thrown as it
  // stands.
  OpenProjectFile(in.Path(), false, nullptr, false, in.Name());  // a sound unit project, or the error
  TOutputFile target(o.out, o.force);
  SaveKvnAsZky(in.Path(), target.Path(), o.year, TerminalProgress("writing " + o.out));
  if (target.IsStdout()) {
    target.Finish(out);
    return 0;
  }
  // The written SQLite file is reopened to count each table's rows. Only tables with at least one
  // row are listed.
  std::vector<std::pair<std::string, int64_t>> tables;
  {
    TASQLite3DB db;
    db.SetDatabase(target.Path());
    db.Open();
    std::vector<std::string> names;
    db.GetTableNames(names);
    for (const auto& n : names) {
      TASQLite3Query q(&db);
      // The table name comes from the file, so it is quoted as an identifier.
      q.SetSQL("SELECT count(*) FROM " + QuoteIdentifier(n));
      q.Open();
      if (int64_t r = q.Fields(0)->GetAsLargeInt(); r > 0) tables.emplace_back(n, r);
    }
  }
  if (o.json) {
    out << "{\"file\": " << JsonString(o.out) << ", \"year\": " << o.year << ", \"tables\": ";
    PrintTables(out, tables);
    out << "}\n";
  } else {
    for (const auto& [n, r] : tables) out << n << "\t" << r << "\n";
  }
  return 0;
}

void DefineUpgrade(CLI::App& g) {
  // No subcommand is needed, and at most one is accepted; the group's own body runs the upgrade.
  g.require_subcommand(0, 1);
  g.footer("OLD is an old unit project: an Access database or its SQLite form (told apart by content).\n"
           "Without NEW the result is OLD with the extension Zky4, or name(2).Zky4, name(3).Zky4, ...\n"
           "when that is taken. The result is checked by opening it as a unit project.");
  AddFile(&g, "OLD", o.file, "the old unit project ('-': standard input)");
  g.add_option("NEW", o.out, "the project file to write ('-': standard output)");
  AddForce(&g, o.force);
  AddJson(&g, o.json);
  SetBody(g, CmdUpgrade);
}

// Registration runs during static initialization; the constant only forces the call.
const bool registered = RegisterGroup({"upgrade", "an old unit project (Access form) into a project file", DefineUpgrade});

}  // namespace

void DefineExportAccess(CLI::App& g) {
  CLI::App* c = AddCommand(g, "export-access",
                           "write the project in the Access form of older releases, as its SQLite form", CmdExportAccess);
  AddFile(c, "PROJECT", o.file, "the project file ('-': standard input)");
  AddFile(c, "OUT", o.out, "the database to write ('-': standard output)");
  // A plain integer option for now; the tool's shared decimal option takes its place later.
  AddInt(c, "--year", o.year, 1, 9999, "the format year of the older release (default 2006)");
  AddForce(c, o.force);
  AddJson(c, o.json);
}

void DefineImportMdb(CLI::App& g) {
  CLI::App* c = AddCommand(g, "import-mdb", "store the tables of an Access database as table blocks", CmdImportMdb);
  AddFile(c, "FILE", o.file, "the container file (changed in place)");
  AddFile(c, "ACCESS-FILE", o.access, "the Access database (.mdb, .accdb) or its SQLite form ('-': standard input)");
  // A comma splits the value, so "--tables A,B" names two tables, which are imported in that
  // order.
  c->add_option("--tables", o.tables, "only these tables, in this order (T,...)")->delimiter(',');
  c->add_option("--password-file", o.passwordFile, "a file whose first line is the database password "
                                                   "(else SHARERT_MDB_PASSWORD)");
  c->add_flag("--create", o.create, "make the container when it is not there");
  AddForce(c, o.force);
  AddJson(c, o.json);
  c->footer("The kind of ACCESS-FILE comes from its content. Access files are read by libmdb in a child\n"
            "process; a damaged file gives an error, and SHARERT_MDB_TIMEOUT (seconds, default 30) limits\n"
            "how long the reader may send nothing. Prints each table with its rows.");
}

}  // namespace sharert::cli
