// `sharert archive`: make, list, fill, extract from and delete in stream archives (the
// files that carry information prices and exported lists).
#include <cstdio>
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

const char* const kUsage =
    "usage: sharert archive COMMAND ...\n"
    "  new FILE [--force]                       create an empty archive (an existing FILE only with --force)\n"
    "  ls FILE [--json]                         list the records, deleted ones included\n"
    "  add FILE SRC [--name NAME] [--store]     add the file SRC as a record (compressed unless --store);\n"
    "                                           a record of the same name is marked deleted\n"
    "  extract FILE NAME DEST                   write the record NAME to DEST ('-' for standard output)\n"
    "  extract FILE --index N DEST              the same by index, deleted records included\n"
    "  rm FILE NAME                             mark the record NAME deleted\n"
    "  check FILE                               exit 0 when every record is whole, else 1 with what is wrong\n"
    "  repair FILE                              keep the whole records, cut what follows the first broken one\n"
    "Record names are matched without regard to ASCII case.\n";

constexpr uint16_t kReadMode = TKvnFile::fmOpenRead | TKvnFile::fmShareDenyWrite;
constexpr uint16_t kWriteMode = TKvnFile::fmOpenReadWrite | TKvnFile::fmShareDenyWrite;

int New(const Args& a, std::ostream& out) {
  a.Expect(2, 2);
  a.Allow({"--force"});
  const std::string& file = a.At(1);
  // Only a regular file is replaced (with --force); the archive refuses anything else.
  if (platform::GetPathKind(file) == platform::PathKind::File && !a.Has("--force"))
    throw Exception("\"" + file + "\" already exists (use --force to replace it)");
  TKvnFile f(file, TKvnFile::fmCreate);
  return 0;
}

int List(const Args& a, std::ostream& out) {
  a.Expect(2, 2);
  a.Allow({"--json"});
  TKvnFile f(a.At(1), kReadMode);
  auto records = f.GetRecords();
  if (a.Has("--json")) {
    out << "[";
    for (size_t i = 0; i < records.size(); ++i) {
      const auto& r = records[i];
      out << (i ? ",\n " : "\n ") << "{\"index\": " << r.Index << ", \"name\": " << JsonString(r.Name)
          << ", \"method\": " << r.Method << ", \"compressedSize\": " << r.CompressedSize
          << ", \"size\": " << r.UncompressedSize << ", \"deleted\": " << (r.Deleted ? "true" : "false") << "}";
    }
    out << (records.empty() ? "]\n" : "\n]\n");
    return 0;
  }
  out << std::setw(6) << "index" << "  " << std::setw(6) << std::left << "method" << std::right << std::setw(12)
      << "compressed" << std::setw(12) << "size" << "  " << std::setw(7) << std::left << "deleted" << "  name\n"
      << std::right;
  for (const auto& r : records) {
    std::string method = r.Method == 8 ? "zlib" : r.Method == 0 ? "stored" : std::to_string(r.Method);
    out << std::setw(6) << r.Index << "  " << std::setw(6) << std::left << method << std::right << std::setw(12)
        << r.CompressedSize << std::setw(12) << r.UncompressedSize << "  " << std::setw(7) << std::left
        << (r.Deleted ? "yes" : "") << std::right << "  " << r.Name << "\n";
  }
  return 0;
}

int Add(const Args& a, std::ostream& out) {
  a.Expect(3, 3);
  a.Allow({"--name", "--store"});
  TKvnFile f;
  f.SetFileName(a.At(1));
  if (a.Has("--name")) {
    TFileStream src(a.At(2), FileMode::OpenRead);
    f.AddStream(src, a.Value("--name"), !a.Has("--store"));
  } else {
    f.AddFile(a.At(2), !a.Has("--store"));
  }
  return 0;
}

int Extract(const Args& a, std::ostream& out) {
  a.Allow({"--index"});
  bool byIndex = a.Has("--index");
  a.Expect(byIndex ? 3 : 4, byIndex ? 3 : 4);
  const std::string& file = a.At(1);
  const std::string& dest = a.At(byIndex ? 2 : 3);
  TKvnFile f(file, kReadMode);
  int index;
  std::string what;
  if (byIndex) {
    long long n = a.IntValue("--index", 0);
    if (n > INT32_MAX) n = INT32_MAX;
    if (n < INT32_MIN) n = INT32_MIN;
    index = int(n);
    what = "record " + std::to_string(n);
  } else {
    what = "record \"" + a.At(2) + "\"";
    index = f.GetIndexByName(a.At(2));
    if (index < 0) throw Exception("no " + what + " in \"" + file + "\"");
  }
  bool done;
  if (dest == "-") {
    TMemoryStream m;
    done = f.ExtractToStream(index, m);
    if (done) out.write(m.Data().data(), std::streamsize(m.Data().size()));
  } else {
    done = f.ExtractToFile(index, dest);
  }
  if (!done) throw Exception("no " + what + " in \"" + file + "\"");
  return 0;
}

int Remove(const Args& a, std::ostream& out) {
  a.Expect(3, 3);
  a.Allow({});
  TKvnFile f(a.At(1), kWriteMode);
  int index = f.GetIndexByName(a.At(2));
  if (index < 0) throw Exception("no record \"" + a.At(2) + "\" in \"" + a.At(1) + "\"");
  f.DelStream(index);
  return 0;
}

void PrintProblems(const TKvnCheckResult& r, std::ostream& err) {
  for (const auto& p : r.Problems) err << p << "\n";
}

int Check(const Args& a, std::ostream& out) {
  a.Expect(2, 2);
  a.Allow({});
  TKvnFile f(a.At(1), kReadMode);
  TKvnCheckResult r = f.Check();
  if (!r.Sound()) {
    PrintProblems(r, std::cerr);
    throw Exception("\"" + a.At(1) + "\" is damaged (sharert archive repair keeps its " +
                    std::to_string(r.WholeCount) + " whole records)");
  }
  out << a.At(1) << ": sound, " << r.Records.size() << " records, " << r.FileSize << " bytes\n";
  return 0;
}

int Repair(const Args& a, std::ostream& out) {
  a.Expect(2, 2);
  a.Allow({});
  TKvnFile f(a.At(1), kWriteMode);
  TKvnCheckResult r = f.Repair();
  if (r.Sound()) {
    out << a.At(1) << ": sound, nothing to repair\n";
    return 0;
  }
  PrintProblems(r, std::cerr);
  out << a.At(1) << ": kept " << r.WholeCount << " records, cut " << r.FileSize - r.WholeEnd
      << " bytes from offset " << r.WholeEnd << "\n";
  return 0;
}

int RunArchive(const std::vector<std::string>& words, std::ostream& out) {
  Args a(words, {"--name", "--index"});
  if (a.Count() == 0) throw UsageError("missing command");
  const std::string& cmd = a.At(0);
  if (cmd == "new") return New(a, out);
  if (cmd == "ls") return List(a, out);
  if (cmd == "add") return Add(a, out);
  if (cmd == "extract") return Extract(a, out);
  if (cmd == "rm") return Remove(a, out);
  if (cmd == "check") return Check(a, out);
  if (cmd == "repair") return Repair(a, out);
  throw UsageError("unknown command '" + cmd + "'");
}

const bool registered =
    RegisterGroup({"archive", "stream archives: create, list, add, extract, delete, check and repair records", kUsage, RunArchive});

}  // namespace
}  // namespace sharert::cli
