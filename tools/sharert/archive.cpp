// `sharert archive`: make, list, fill, extract from and delete in stream archives (the
// files that carry information prices and exported lists).
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <ostream>
#include <sstream>

#include "Cli.h"
#include "Share/platform/Exception.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/storage/uKvnFile.h"

namespace sharert::cli {
namespace {

// The options of the archive commands; one command runs per process, so they share the fields.
struct {
  std::string file, src, name, dest;
  int index = -1;
  bool force = false, json = false, store = false, byIndex = false, create = false;
} o;

constexpr uint16_t kReadMode = TKvnFile::fmOpenRead | TKvnFile::fmShareDenyWrite;
constexpr uint16_t kWriteMode = TKvnFile::fmOpenReadWrite | TKvnFile::fmShareDenyWrite;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The inner braces create the empty archive and close it again before target.Finish runs; --force
// is handled by TOutputFile, not here.
int New(std::ostream& out) {
  TOutputFile target(o.file, o.force);
  { TKvnFile f(target.Path(), TKvnFile::fmCreate); }
  target.Finish(out);
  return 0;
}

int List(std::ostream& out) {
  TInputFile in(o.file);
  TKvnFile f(in.Path(), kReadMode);
  auto records = f.GetRecords();
  // Both forms list deleted records too, in the order GetRecords returns them, with the same
  // fields.
  if (o.json) {
    out << "[";
    for (size_t i = 0; i < records.size(); ++i) {
      const auto& r = records[i];
      out << (i ? ",\n " : "\n ") << "{\"index\": " << r.Index << ", \"name\": " << JsonString(r.Name)
          << ", \"method\": " << r.Method << ", \"compressedSize\": " << r.CompressedSize
          << ", \"size\": " << r.UncompressedSize << ", \"deleted\": " << (r.Deleted ? "true" : "false") << "}";
    }
    // An archive with no records prints "[]" on one line; otherwise the closing bracket gets a
    // line of its own.
    out << (records.empty() ? "]\n" : "\n]\n");
    return 0;
  }
  out << std::setw(6) << "index" << "  " << std::setw(6) << std::left << "method" << std::right << std::setw(12)
      << "compressed" << std::setw(12) << "size" << "  " << std::setw(7) << std::left << "deleted" << "  name\n"
      << std::right;
  for (const auto& r : records) {
    // Method 8 is printed as "zlib" and method 0 as "stored"; any other method is printed as its
    // number.
    std::string method = r.Method == 8 ? "zlib" : r.Method == 0 ? "stored" : std::to_string(r.Method);
    out << std::setw(6) << r.Index << "  " << std::setw(6) << std::left << method << std::right << std::setw(12)
        << r.CompressedSize << std::setw(12) << r.UncompressedSize << "  " << std::setw(7) << std::left
        << (r.Deleted ? "yes" : "") << std::right << "  " << r.Name << "\n";
  }
  return 0;
}

int Add(std::ostream& out) {
  // Standard input has no file name from which a record name could be taken, so --name is required
  // then.
  if (o.name.empty() && o.src == "-") throw UsageError("--name is needed when SRC is standard input");
  // An archive given as "-" is never treated as missing, so --create has no effect on it.
  const bool missing = o.file != "-" && platform::GetPathKind(o.file) == platform::PathKind::None;
  if (missing && !o.create) throw Exception("no such file: " + o.file + " (--create makes a new archive)");
  if (missing) TOutputFile check(o.file, false);  // its folder must be there
  else CheckInPlace(o.file);
  // Without --name the record takes the last path component of SRC; for example "data/prices.bin"
  // becomes "prices.bin".
  std::string name = o.name.empty() ? std::filesystem::path(o.src).filename().string() : o.name;
  CheckName(name, "the record name");
  TInputFile in(o.src);
  // The duplicate check is skipped with --force, or when the archive is new and so has no records.
  // The probe is opened read-only, and its scope ends before the archive is opened to write.
  if (!o.force && !missing) {
    bool there;
    {
      TKvnFile probe(o.file, kReadMode);  // closed again before the archive is opened to write
      there = probe.GetIndexByName(name) >= 0;
    }
    if (there)
      throw Exception("a record " + Quoted(name) + " is already in " + Quoted(o.file) + " (use --force to replace it)");
  }
  TKvnFile f;
  f.SetFileName(o.file);
  TFileStream src(in.Path(), FileMode::OpenRead);
  // The record is compressed unless --store is given.
  f.AddStream(src, name, !o.store);
  return 0;
}

int Extract(std::ostream& out) {
  if (o.byIndex ? !o.dest.empty() : o.dest.empty())
    throw UsageError(o.byIndex ? "with --index, give FILE and DEST only" : "give FILE, NAME and DEST (or --index N DEST)");
  if (o.byIndex) o.dest = o.name;
  TInputFile in(o.file);
  TKvnFile f(in.Path(), kReadMode);
  int index = o.index;
  std::string what = "record " + std::to_string(o.index);
  if (!o.byIndex) {
    what = "record " + Quoted(o.name);
    index = f.GetIndexByName(o.name);
  }
  // By index there is no lookup before extracting, so an index past the end is reported only when
  // ExtractToFile returns false.
  if (!o.byIndex && index < 0) throw Exception("no " + what + " in " + Quoted(in.Name()));
  // The record is looked up by name before the output target is opened.
  TOutputFile target(o.dest, o.force);
  if (!f.ExtractToFile(index, target.Path())) throw Exception("no " + what + " in " + Quoted(in.Name()));
  target.Finish(out);
  return 0;
}

int Remove(std::ostream& out) {
  CheckInPlace(o.file);
  // The archive is opened read-write, with writes by others denied. DelStream marks the record
  // deleted, and ls still shows it afterwards.
  TKvnFile f(o.file, kWriteMode);
  int index = f.GetIndexByName(o.name);
  if (index < 0) throw Exception("no record " + Quoted(o.name) + " in " + Quoted(o.file));
  f.DelStream(index);
  return 0;
}

void PrintProblems(const TKvnCheckResult& r, std::ostream& err) {
  for (const auto& p : r.Problems) err << p << "\n";
}

void PrintResult(const std::string& file, const TKvnCheckResult& r, bool repaired, std::ostream& out) {
  out << "{\"file\": " << JsonString(file) << ", \"sound\": " << (r.Sound() ? "true" : "false")
      << ", \"records\": " << r.Records.size() << ", \"wholeRecords\": " << r.WholeCount
      << ", \"size\": " << r.FileSize << ", \"wholeEnd\": " << r.WholeEnd;
  // cutBytes appears only for repair. It is 0 for a sound file, otherwise the bytes after the last
  // whole record: a size of 1000 with wholeEnd 800 gives 200.
  if (repaired) out << ", \"cutBytes\": " << (r.Sound() ? 0 : r.FileSize - r.WholeEnd);
  out << ", \"problems\": [";
  for (size_t i = 0; i < r.Problems.size(); ++i) out << (i ? ", " : "") << JsonString(r.Problems[i]);
  out << "]}\n";
}

int Check(std::ostream& out) {
  TInputFile in(o.file);
  TKvnFile f(in.Path(), kReadMode);
  TKvnCheckResult r = f.Check();
  // In JSON mode the full result is written before a damaged file raises, so a caller still gets
  // the whole report. Problems go to stderr only in text mode.
  if (o.json) PrintResult(in.Name(), r, false, out);
  if (!r.Sound()) {
    if (!o.json) PrintProblems(r, std::cerr);
    // The message names how many whole records a repair would keep, using WholeCount from this
    // same check.
    throw Exception(Quoted(in.Name()) + " is damaged (sharert archive repair keeps its " +
                    std::to_string(r.WholeCount) + " whole records)");
  }
  if (!o.json) out << in.Name() << ": sound, " << r.Records.size() << " records, " << r.FileSize << " bytes\n";
  return 0;
}

int Repair(std::ostream& out) {
  CheckInPlace(o.file);
  TKvnFile f(o.file, kWriteMode);
  TKvnCheckResult r = f.Repair();
  if (o.json) {
    PrintResult(o.file, r, true, out);
    return 0;
  }
  if (r.Sound()) {
    out << o.file << ": sound, nothing to repair\n";
    return 0;
  }
  PrintProblems(r, std::cerr);
  out << o.file << ": kept " << r.WholeCount << " records, cut " << r.FileSize - r.WholeEnd
      << " bytes from offset " << r.WholeEnd << "\n";
  return 0;
}

void Define(CLI::App& g) {
  g.footer("Record names are matched without regard to ASCII case. FILE may be '-' for standard\n"
           "input where the archive is only read; DEST '-' is standard output.");
  // Every command takes FILE as its first positional argument, so this helper adds that argument
  // to each one.
  auto file = [](CLI::App* c) { AddFile(c, "FILE", o.file, "the archive file"); };

  CLI::App* c = AddCommand(g, "new", "create an empty archive", New);
  file(c);
  AddForce(c, o.force);

  c = AddCommand(g, "ls", "list the records, deleted ones included", List);
  file(c);
  AddJson(c, o.json);

  c = AddCommand(g, "add", "add a file as a record (compressed unless --store)", Add);
  file(c);
  AddFile(c, "SRC", o.src, "the file to add ('-': standard input, with --name)");
  c->add_option("--name", o.name, "the record name (default: the file name of SRC)");
  c->add_flag("--store", o.store, "store without compression");
  c->add_flag("--create", o.create, "make the archive when it is not there");
  AddForce(c, o.force)->description("replace a record of the same name (it stays as a deleted record)");

  c = AddCommand(g, "extract", "write a record out: FILE NAME DEST, or FILE --index N DEST", Extract);
  file(c);
  AddFile(c, "NAME", o.name, "the record name (with --index: DEST)");
  c->add_option("DEST", o.dest, "where to write it ('-': standard output)");
  // The each callback runs only when --index is actually given, so byIndex tells an explicit index
  // apart from the default of -1.
  AddInt(c, "--index", o.index, 0, INT32_MAX, "the record by index, deleted records included")->each([](const std::string&) {
    o.byIndex = true;
  });
  AddForce(c, o.force);

  c = AddCommand(g, "rm", "mark a record deleted", Remove);
  file(c);
  AddFile(c, "NAME", o.name, "the record name");

  c = AddCommand(g, "check", "exit 0 when every record is whole, else 1 with what is wrong", Check);
  file(c);
  AddJson(c, o.json);

  c = AddCommand(g, "repair", "keep the whole records, cut what follows the first broken one", Repair);
  file(c);
  AddJson(c, o.json);
}

// The group is registered during static initialisation; the constant exists only to force that
// call.
const bool registered =
    RegisterGroup({"archive", "stream archives: create, list, add, extract, delete, check and repair records", Define});

}  // namespace
}  // namespace sharert::cli
