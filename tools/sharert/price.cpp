// `sharert price ...`: information-price files (make one from CSV, show one), pricing a unit
// project from periods or files through its calculation plug-in, and the plug-ins found.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <tuple>
#include <cstdio>
#include <map>
#include <ostream>

#include "Cli.h"
#include "Csv.h"
#include "PriceDemo.h"
#include "Pricing.h"
#include "ProjectFiles.h"
#include "Share/files/uZELKFilePath.h"
#include "Share/libraries/BckProject.h"
#include "Share/libraries/uSampleLibraries.h"
#include "Share/libraries/uDekSetup.h"
#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"
#include "Share/platform/Variant.h"
#include "Share/pricing/uCalcMarketPrice.h"
#include "Share/pricing/uCalculate.h"
#include "Share/pricing/uXXJFiles.h"
#include "Share/project/uDBObjectsGLJ.h"
#include "Share/project/uDBObjectsOther.h"
#include "Share/project/uProjectData.h"
#include "Share/storage/uKvnFile.h"
#include "interfaces/uDataSet.h"

namespace sharert::cli {
namespace {

// Implements the `price` command group: building an information-price file from CSV, printing one,
// re-pricing a unit project through the calculation plug-in of its quota library, and listing
// which plug-ins load. CLI parsing in Define fills the shared option struct `o`, and each handler
// reads only the fields its subcommand registers. The project is priced in three steps:
// ReadPriceChoice validates the user's periods, files or none; SetChoice writes that choice into
// the project's lists; PriceProject runs the plug-in inside one undo step and returns before/after
// prices. DemoPricing reuses the same pricing calls to check that undo and redo restore the
// totals.
struct {
  std::string out, csv, file, start, end, encoding = "utf-8", periods, files, xml, dir;
  int64_t dek = -1, region = -1;  // -1: not given
  bool force = false, json = false, none = false, dryRun = false;
} o;

const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Rejects any parsed value with a fractional part, so the option must be a whole day without a
// time of day. Whitespace around the text is trimmed first.
double DateOption(const std::string& text, const char* option) {
  double d = 0;
  if (!TryTextToDateTime(Trim(text), d) || d != std::floor(d))
    throw UsageError(std::string(option) + ": not a date (yyyy-mm-dd): " + text);
  return d;
}

// Errors from CheckXXJWeight are rethrown as UsageError, prefixed with the offending option text,
// so a bad weight reads as a command-line mistake rather than a runtime failure.
double Weight(const std::string& text, const std::string& what) {
  double w = 0;
  if (!TryStrToFloat(Trim(text), w)) throw UsageError(what + ": the weight is not a number: " + text);
  try {
    CheckXXJWeight(w);
  } catch (const Exception& e) {
    throw UsageError(what + ": " + e.what());
  }
  return w;
}

// Keeps empty pieces: "a,,b" gives {"a", "", "b"}, "a," gives {"a", ""}, and an empty string gives
// one empty piece. Callers must handle those empty entries themselves.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    size_t at = s.find(sep, from);
    out.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return out;
    from = at + 1;
  }
}

// ---- price file new ----

int FileNew(std::ostream& out) {
  const double start = DateOption(o.start, "--start"), end = DateOption(o.end, "--end");
  if (end < start) throw UsageError("--end is before --start");
  // Exactly one of the two ids must be given; both -1 or both set are refused alike.
  if ((o.dek < 0) == (o.region < 0)) throw UsageError("one of --dek or --region is needed");
  const bool region = o.region >= 0;
  const int32_t id = int32_t(region ? o.region : o.dek);
  TInputFile in(o.csv);
  // The target is created before the CSV is read, so an existing file without --force fails before
  // any parsing work.
  TOutputFile target(o.out, o.force);
  int fd = ::open(in.Path().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Exception("cannot open " + in.Name());
  // Closes the descriptor on every exit from this function, including the exceptions thrown while
  // parsing rows.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  CsvReader csv(fd);
  const bool gbk = o.encoding == "gbk";
  // Converts each cell from GBK when asked, then requires valid UTF-8 either way, so a GBK file
  // read as UTF-8 fails here with the current line number.
  auto text = [&](std::string_view t) {
    std::string s = gbk ? GbkToUtf8(t) : std::string(t);
    if (!IsValidUtf8(s)) throw Exception(in.Name() + " line " + std::to_string(csv.Line()) +
                                         ": not UTF-8 text (--encoding gbk reads a GBK file)");
    return s;
  };
  std::vector<CsvField> row;
  if (!csv.Next(row)) throw Exception(in.Name() + ": no header");
  std::map<std::string, size_t> col;
  // Header names are trimmed and upper-cased, so "gljbh " matches GLJBH. If a name repeats, the
  // later column wins.
  for (size_t c = 0; c < row.size(); ++c) col[UpperCase(Trim(text(row[c].text)))] = c;
  // The one-period layout wins when its two columns are present, even if ZMBH is also in the
  // header; otherwise the monthly layout needs ZMBH and reads the JAN..DEC columns.
  const bool single = col.count("GLJBH") && col.count("XXDJ");
  if (!single && !col.count("ZMBH"))
    throw Exception(in.Name() + ": the header names neither GLJBH and XXDJ (one period) nor ZMBH (monthly)");
  std::vector<std::string> strings = single ? std::vector<std::string>{"GLJBH", "GLJMC", "GG", "DW"}
                                            : std::vector<std::string>{"ZMBH", "ZMMC", "DW"};
  std::vector<std::string> numbers = single ? std::vector<std::string>{"XXDJ"}
                                            : std::vector<std::string>(std::begin(kMonths), std::end(kMonths));
  TMemDataSet table;
  for (auto& n : strings) table.AddField(n, TFieldType::ftString);
  for (auto& n : numbers) table.AddField(n, TFieldType::ftFloat);
  table.Open();
  int64_t rows = 0;
  while (csv.Next(row)) {
    // A line with nothing on it parses as one empty field and is skipped rather than stored as an
    // empty row.
    if (row.size() == 1 && row[0].text.empty()) continue;  // a blank line
    auto cell = [&](const std::string& name) -> std::string {
      auto it = col.find(name);
      // A column missing from the header, or a row shorter than the header, yields an empty string
      // instead of an error.
      return it == col.end() || it->second >= row.size() ? std::string() : Trim(text(row[it->second].text));
    };
    table.Append();
    for (auto& n : strings) table.FieldByName(n)->SetAsString(cell(n));
    for (auto& n : numbers) {
      std::string v = cell(n);
      double d = 0;
      // An empty number cell is stored as 0; a non-empty one must parse and be finite, so "inf" or
      // "nan" are refused.
      if (!v.empty() && (!TryStrToFloat(v, d) || !std::isfinite(d)))
        throw Exception(in.Name() + " line " + std::to_string(csv.Line()) + ": " + n + " is not a number: " + v);
      table.FieldByName(n)->SetAsFloat(d);
    }
    table.Post();
    ++rows;
  }
  WriteXXJFile(target.Path(), table, start, end, id, region);
  // Finish is called before the summary is printed; when the target is standard output no summary
  // is written, so the file bytes stay the only output there.
  target.Finish(out);
  if (!target.IsStdout()) {
    if (o.json)
      out << "{\"file\": " << JsonString(target.Name()) << ", \"layout\": " << (single ? "\"single\"" : "\"monthly\"")
          << ", \"rows\": " << rows << "}\n";
    else
      out << "wrote " << target.Name() << ": " << rows << " rows, " << (single ? "one period" : "monthly") << "\n";
  }
  return 0;
}

// ---- price file show ----

int FileShow(std::ostream& out) {
  TInputFile in(o.file);
  TXxjFile head(in.Path(), TKvnFile::fmOpenRead | TKvnFile::fmShareDenyWrite);
  // A non-negative region id marks a region file; otherwise the head's library id is reported.
  const bool region = head.GetDQId() >= 0;
  const int32_t id = region ? head.GetDQId() : head.GetDekId();
  TXXJFileItem item;
  item.SetXXJFile(in.Path());
  // The head alone can open without a price table, so a file that lacks one is refused here before
  // anything is printed.
  if (!item.Loaded()) throw Exception(in.Name() + ": no price table \"TXXJ\"");
  if (o.json) {
    out << "{\"kind\": " << head.Head().FileKind() << ", \"id\": " << id << ", \"idIsRegion\": " << (region ? "true" : "false")
        << ", \"start\": " << JsonString(DateTimeToText(head.GetStartDate()))
        << ", \"end\": " << JsonString(DateTimeToText(head.GetEndDate())) << ", \"terms\": [";
    for (int32_t i = 0; i < item.Terms().Count(); ++i) out << (i ? ", " : "") << item.Terms().Items(i)->Term;
    out << "], \"prices\": [";
    bool first = true;
    // Prices are flattened across all terms, each tagged with its term number, so one array holds
    // the whole file.
    for (const auto& t : item.Terms())
      for (const auto& p : t->Prices()) {
        out << (first ? "" : ", ") << "{\"term\": " << t->Term << ", \"code\": " << JsonString(p->GLJBH)
            << ", \"name\": " << JsonString(p->GLJName) << ", \"spec\": " << JsonString(p->GG)
            << ", \"unit\": " << JsonString(p->DW) << ", \"price\": " << JsonNumber(p->Price) << "}";
        first = false;
      }
    out << "]}\n";
    return 0;
  }
  out << "kind:   " << head.Head().FileKind() << " (information prices)\n"
      << (region ? "region: " : "library: ") << id << "\n"
      << "start:  " << DateTimeToText(head.GetStartDate()) << "\n"
      << "end:    " << DateTimeToText(head.GetEndDate()) << "\n";
  for (const auto& t : item.Terms()) {
    out << t->GetTermHint() << " (" << t->Prices().Count() << " prices)\n";
    for (const auto& p : t->Prices())
      out << "  " << p->GLJBH << "\t" << p->GLJName << "\t" << p->GG << "\t" << p->DW << "\t" << JsonNumber(p->Price) << "\n";
  }
  return 0;
}

}  // namespace

// ---- pricing one unit project (price calc, pm price) ----

std::vector<TResourcePrice> ResourcePrices(TProjectData& prj) {
  std::vector<TResourcePrice> r;
  for (TCustomObject* x : *prj.GLJHZList()) {
    auto* g = static_cast<TGLJHZ*>(x);
    r.push_back({g->GLJBH, g->GLJMC, g->XXDJ});
  }
  return r;
}

// Pairs entries by index up to the shorter list, so it is only meaningful when both snapshots come
// from the same resource list in the same order.
int TPricing::Changed() const {
  int n = 0;
  for (size_t i = 0; i < After.size() && i < Before.size(); ++i) n += After[i].Price != Before[i].Price;
  return n;
}

// Checks that exactly one source was chosen: none, periods or files. For files, it also reads each
// file to build its term string. For periods, it loads the registry so the dates can be resolved.
TPriceChoice ReadPriceChoice(const std::string& Periods, const std::string& Files, bool None, const std::string& Xml) {
  if (int(None) + int(!Periods.empty()) + int(!Files.empty()) != 1)
    throw UsageError("one of --periods, --files or --none is needed");
  TPriceChoice c;
  c.None = None;
  if (!Periods.empty())
    for (const std::string& part : Split(Periods, ',')) {
      // The last colon splits off the weight: "2008年01期-2008年06期:2" gives the range
      // "2008年01期-2008年06期" with weight 2, and a part with no colon gets weight 1.
      size_t colon = part.rfind(':');
      std::string range = colon == std::string::npos ? part : part.substr(0, colon);
      double w = colon == std::string::npos ? 1 : Weight(part.substr(colon + 1), "--periods " + part);
      std::vector<std::string> ends = Split(range, '-');
      TMktPrcDate a, b;
      // A single period with no dash is accepted as a one-period range, because ends[0] and
      // ends.back() are then the same piece; more than one dash is refused.
      if (ends.size() > 2 || !TryStrToMktPrcDate(ends[0], a) || !TryStrToMktPrcDate(ends.back(), b))
        throw UsageError("--periods: not a period range (2008年01期-2008年06期:1): " + part);
      if (CompareMktPrcDate(b, a) < 0) throw UsageError("--periods: the range ends before it starts: " + part);
      c.Ranges.emplace_back(a, b, w);
    }
  if (!Files.empty())
    for (const std::string& part : Split(Files, ',')) {
      size_t colon = part.rfind(':');
      std::string name = colon == std::string::npos ? part : part.substr(0, colon);
      double w = colon == std::string::npos ? 1 : Weight(part.substr(colon + 1), "--files " + part);
      // A file name that is empty or only spaces (for example from "a.xxj,,b.xxj") is refused; the
      // name itself is kept untrimmed.
      if (Trim(name).empty()) throw UsageError("--files: a file name is missing: " + Files);
      c.Files.push_back({name, w, ""});
    }
  // Every term of a file with the file's weight.
  for (TPriceChoice::TFile& f : c.Files) {
    if (platform::GetPathKind(f.Name) != platform::PathKind::File) throw Exception("no information-price file " + f.Name);
    TXXJFileItem item;
    item.SetXXJFile(f.Name);
    if (!item.Loaded()) throw Exception(f.Name + ": not an information-price file");
    // Builds "term=weight" pairs joined by ';', one per term in the file, all with the file's
    // single weight: a file with terms 4, 5 and 6 at weight 3 gives three pairs each carrying
    // weight 3.
    for (const auto& t : item.Terms()) f.Terms += (f.Terms.empty() ? "" : ";") + std::to_string(t->Term) + "=" + JsonNumber(f.Weight);
  }
  // The registry is loaded only for period ranges; with --files or --none the --xml option is
  // ignored.
  if (!c.Ranges.empty()) {
    const std::string xml = Xml.empty() ? TOrvanFiles::DekSetupXml() : Xml;
    if (platform::GetPathKind(xml) != platform::PathKind::File) throw Exception("no registry \"" + xml + "\"");
    DekSetup().LoadFromFile(xml);
  }
  return c;
}

// Binds the shared choice options to a command; ReadPriceChoice later enforces that exactly one of
// them was used.
void AddPriceChoice(CLI::App* Command, std::string& Periods, std::string& Files, bool& None, std::string& Xml) {
  Command->add_option("--periods", Periods, "period ranges with weights: 2008年01期-2008年06期:1,2008年07期-2008年12期:2");
  Command->add_option("--files", Files, "information-price files with weights: a.xxj:1,b.xxj:3");
  Command->add_flag("--none", None, "no information prices: the library's base prices");
  Command->add_option("--xml", Xml, "the registry file (default: DekSetup.xml beside the program)");
}

namespace {

// The choice into the project's lists: periods, files or none.
void SetChoice(TProjectData& prj, const TPriceChoice& choice) {
  TPrjInfo& info = *prj.PrjInfo();
  // For none, only the type and text are reset; the range and file lists in the project are left
  // as they were.
  if (choice.None) {
    info.MktPrcType = 0;
    info.MarketPrice.clear();
    return;
  }
  // Ranges take precedence over files. ReadPriceChoice guarantees only one kind is filled, so this
  // order only matters for choices built elsewhere.
  if (!choice.Ranges.empty()) {
    prj.MktPrcRanges()->Clear();
    for (auto& [a, b, w] : choice.Ranges) {
      // Each range is heap-allocated and handed to the project's list; the stored text is then
      // rebuilt from that list so the text and the list agree.
      auto* r = new TMktPrcRange;
      r->SetStartDate(MktPrcDateToDate(a));
      r->SetEndDate(MktPrcDateToDate(b));
      r->Rate = w;
      prj.MktPrcRanges()->Add(r);
    }
    info.MktPrcType = 1;
    info.MarketPrice = MktPrcRangesToStr(*prj.MktPrcRanges());
    return;
  }
  prj.MktPrcFiles()->Clear();
  for (const TPriceChoice::TFile& file : choice.Files) {
    auto* f = new TMktPrcFile;
    f->FileName = file.Name;
    f->Value = file.Terms;
    prj.MktPrcFiles()->Add(f);
  }
  // Type 2 is files; the stored text is rebuilt from the file list just filled, the same way
  // ranges are handled above.
  info.MktPrcType = 2;
  info.MarketPrice = MktPrcFilesToText(*prj.MktPrcFiles());
}

}  // namespace

TPricing PriceProject(TProjectData& Prj, const TPriceChoice& Choice, const TMktPrcProgress& OnProgress) {
  const int32_t dekId = Prj.PrjInfo()->DEKID;
  // Fails before any change to the project if no plug-in serves its library, naming the folder
  // that was searched.
  if (!CalculatorMng().FindCalculator(dekId))
    throw Exception("no calculation plug-in serves library " + std::to_string(dekId) + " (" + platform::ProgramFolder() +
                    kCalcPlugInFolder + ")");
  TPricing p;
  p.Before = ResourcePrices(Prj);
  p.TotalBefore = Prj.PrjInfo()->MoneyTotal;
  TUndoManager& undo = *Prj.UndoManager();
  undo.PrepareUndo(&Prj, "信息价");
  // The choice and the re-pricing form one undo step. On any exception the step is closed and then
  // undone, so the project returns to its prices before the call, and the error is passed on.
  try {
    SetChoice(Prj, Choice);
    UpdatePrjMarketPrice(Prj, OnProgress);
    if (Choice.None) CalPrjGLJHZXXDJ(Prj);  // without information prices the plug-in re-prices from the base prices
    undo.EndPrepareUndo();
  } catch (...) {
    undo.EndPrepareUndo();
    undo.Undo();
    throw;
  }
  p.After = ResourcePrices(Prj);
  p.TotalAfter = Prj.PrjInfo()->MoneyTotal;
  // The project is marked modified only after success; a failure leaves the flag untouched.
  Prj.SetModified(true);
  return p;
}

namespace {

// ---- price calc ----

int Calc(std::ostream& out) {
  const TPriceChoice choice = ReadPriceChoice(o.periods, o.files, o.none, o.xml);
  // The in-place check is skipped for a dry run, because nothing will be written back.
  if (!o.dryRun) CheckInPlace(o.file);
  TInputFile in(o.file);
  auto prj = OpenProjectFile(in.Path(), true, nullptr, false, in.Name());
  TPricing p;
  {
    TProgressLine progress("pricing");
    p = PriceProject(*prj, choice, [&](int32_t pos, int32_t max) {
      // Guards against a zero maximum, which would otherwise divide by zero.
      if (max > 0) progress.Percent(int(100.0 * pos / max));
    });
  }
  if (!o.dryRun) prj->Save(TerminalProgress("saving"));
  if (o.json) {
    out << "{\"file\": " << JsonString(in.Name()) << ", \"changed\": [";
    bool first = true;
    for (size_t i = 0; i < p.After.size() && i < p.Before.size(); ++i)
      if (p.After[i].Price != p.Before[i].Price) {
        out << (first ? "" : ", ") << "{\"code\": " << JsonString(p.After[i].Code) << ", \"name\": " << JsonString(p.After[i].Name)
            << ", \"old\": " << JsonNumber(p.Before[i].Price) << ", \"new\": " << JsonNumber(p.After[i].Price) << "}";
        first = false;
      }
    out << "], \"totalBefore\": " << MoneyText(p.TotalBefore) << ", \"totalAfter\": " << MoneyText(p.TotalAfter)
        << ", \"saved\": " << (o.dryRun ? "false" : "true") << "}\n";
    return 0;
  }
  // Only resources whose price changed are listed, paired by index as in TPricing::Changed.
  for (size_t i = 0; i < p.After.size() && i < p.Before.size(); ++i)
    if (p.After[i].Price != p.Before[i].Price)
      out << p.After[i].Code << "\t" << p.After[i].Name << "\t" << JsonNumber(p.Before[i].Price) << " -> " << JsonNumber(p.After[i].Price) << "\n";
  out << p.Changed() << " resources changed; total " << MoneyText(p.TotalBefore) << " -> " << MoneyText(p.TotalAfter)
      << (o.dryRun ? " (dry run: not saved)" : "") << "\n";
  return 0;
}

// ---- price plugins ----

int Plugins(std::ostream& out) {
  // Without DIR, looks in the plug-in folder beside the program, the same place PriceProject names
  // in its error.
  const std::string dir = o.dir.empty() ? platform::ProgramFolder() + kCalcPlugInFolder : o.dir;
  if (platform::GetPathKind(dir) != platform::PathKind::Directory) throw Exception("no plug-in folder \"" + dir + "\"");
  TCalculatorList list;
  list.LoadPlugIns(dir);
  if (o.json) out << "[";
  bool first = true;
  // Each report is one candidate file: loaded ones give contract version and type, refused ones
  // give the reason.
  for (const auto& r : list.LastReports()) {
    if (o.json) {
      out << (first ? "" : ", ") << "{\"file\": " << JsonString(r.FileName) << ", \"loaded\": " << (r.Loaded ? "true" : "false");
      if (r.Loaded)
        out << ", \"contractVersion\": " << r.ContractVersion << ", \"type\": " << r.CalculatorType;
      else
        out << ", \"error\": " << JsonString(r.Error);
      out << "}";
    } else if (r.Loaded) {
      out << r.FileName << "\tcontract " << r.ContractVersion << "\ttype " << r.CalculatorType << "\n";
    } else {
      out << r.FileName << "\trefused: " << r.Error << "\n";
    }
    first = false;
  }
  if (o.json) out << "]\n";
  return 0;
}

}  // namespace

// ---- the demo's pricing ----

bool DemoPricing(std::ostream& out, TProjectData& Prj, const TSampleLibraries& Libs, int Step, std::string& PriceFiles) {
  const int32_t dekId = Prj.PrjInfo()->DEKID;
  if (!CalculatorMng().FindCalculator(dekId)) {
    out << Step << ". pricing skipped: no calculation plug-in for library " << dekId << " in "
        << platform::ProgramFolder() << kCalcPlugInFolder << "\n";
    return true;
  }
  TUndoManager& undo = *Prj.UndoManager();
  bool ok = true;
  // Prices once under an undo step, then undoes and redoes it. The result is good only if undo
  // gives back the total from before and redo the total from after, and, when mustChange is set,
  // at least one resource changed. The totals are compared exactly.
  auto run = [&](const char* what, bool mustChange, const std::function<void()>& choose) {
    const double before = Prj.PrjInfo()->MoneyTotal;
    const std::vector<TResourcePrice> old = ResourcePrices(Prj);
    undo.PrepareUndo(&Prj, what);
    try {
      choose();
      UpdatePrjMarketPrice(Prj);
      undo.EndPrepareUndo();
    } catch (...) {
      undo.EndPrepareUndo();
      undo.Undo();
      throw;
    }
    const double after = Prj.PrjInfo()->MoneyTotal;
    const int changed = TPricing{old, ResourcePrices(Prj)}.Changed();
    // Undo and redo run only to check their totals; the redo leaves the project priced with the
    // choice just applied.
    undo.Undo();
    const double undone = Prj.PrjInfo()->MoneyTotal;
    undo.Redo();
    const double redone = Prj.PrjInfo()->MoneyTotal;
    out << "   " << what << ": " << Prj.BaseMarketPriceList()->Count() << " market prices, " << changed
        << " resources re-priced; total " << MoneyText(before) << " -> " << MoneyText(after) << "; undo " << MoneyText(undone)
        << ", redo " << MoneyText(redone) << "\n";
    ok = ok && undone == before && redone == after && (changed > 0 || !mustChange);
  };
  out << Step << ". pricing through the plug-in of library " << dekId << " ("
      << CalculatorMng().FindCalculator(dekId)->ProjectCalculator()->GetName() << ")\n";
  // The supplementary library's monthly prices join the quota library's.
  TBckProject bck;
  bck.LoadFromKvnDB(Libs.Supplementary);
  // The global points at a local object, so the guard below resets it on every exit, including
  // exceptions from run, before bck is destroyed.
  GlobalBckProject = &bck;
  struct Unset {
    ~Unset() { GlobalBckProject = nullptr; }
  } unset;
  run("periods 2020年01期-2020年06期 x1, 2020年07期-2020年12期 x2", true, [&] {
    Prj.MktPrcRanges()->Clear();
    for (auto [from, to, w] : {std::tuple{1, 6, 1.0}, std::tuple{7, 12, 2.0}}) {
      auto* r = new TMktPrcRange;
      r->SetStartDate(MktPrcDateToDate({2020, uint16_t(from)}));
      r->SetEndDate(MktPrcDateToDate({2020, uint16_t(to)}));
      r->Rate = w;
      Prj.MktPrcRanges()->Add(r);
    }
    Prj.PrjInfo()->MktPrcType = 1;
    Prj.PrjInfo()->MarketPrice = MktPrcRangesToStr(*Prj.MktPrcRanges());
  });
  // The sample's files: March (one period) x1, and April to June (monthly) x1, x1, x3.
  const std::vector<std::string>& files = Libs.InfoPriceFiles;
  // Reports the file choice to the caller in --files syntax; at() throws if the sample provides
  // fewer than two files.
  PriceFiles = files.at(0) + ":1," + files.at(1) + ":3";
  run("files xxj202003.xxj 第03期x1, xxj2020q2.xxj 第04期x1 第05期x1 第06期x3", true, [&] {
    Prj.MktPrcFiles()->Clear();
    // Term strings are written out by hand: term 3 of the first file at weight 1; terms 4, 5 and 6
    // of the second at 1, 1 and 3.
    for (auto [file, terms] : {std::pair{files.at(0), "3=1.00"}, std::pair{files.at(1), "4=1.00;5=1.00;6=3.00"}}) {
      auto* f = new TMktPrcFile;
      f->FileName = file;
      f->Value = terms;
      Prj.MktPrcFiles()->Add(f);
    }
    Prj.PrjInfo()->MktPrcType = 2;
    Prj.PrjInfo()->MarketPrice = MktPrcFilesToText(*Prj.MktPrcFiles());
  });
  return ok;
}

namespace {

void Define(CLI::App& g) {
  CLI::App* file = g.add_subcommand("file", "information-price files");
  // `price file` alone is refused; exactly one of new or show must follow.
  file->require_subcommand(1);
  CLI::App* c = AddCommand(*file, "new", "make an information-price file from CSV", FileNew);
  AddFile(c, "OUT", o.out, "the information-price file to write ('-': standard output)");
  AddFile(c, "CSV", o.csv, "the prices: header GLJBH,GLJMC,GG,DW,XXDJ or ZMBH,ZMMC,DW,JAN..DEC ('-': standard input)");
  c->add_option("--start", o.start, "the first day (yyyy-mm-dd)")->required();
  c->add_option("--end", o.end, "the last day (yyyy-mm-dd)")->required();
  // Both ids default to -1 (not given), and their allowed ranges are enforced by AddInt; FileNew
  // then demands exactly one of them.
  AddInt(c, "--dek", o.dek, int64_t(0), int64_t(99999999), "the quota library the prices are for");
  AddInt(c, "--region", o.region, int64_t(0), int64_t((1 << 30) - 1), "the region the prices are for");
  c->add_option("--encoding", o.encoding, "utf-8 (the default; a byte-order mark is skipped) or gbk")
      ->check(CLI::IsMember({"utf-8", "gbk"}));
  AddForce(c, o.force);
  AddJson(c, o.json);

  c = AddCommand(*file, "show", "head fields, terms and prices of an information-price file", FileShow);
  AddFile(c, "FILE", o.file, "the information-price file ('-': standard input)");
  AddJson(c, o.json);

  c = AddCommand(g, "calc", "compute the project's base market prices and re-price it through its plug-in", Calc);
  // The same `o.file` field serves show and calc; only one subcommand runs per invocation.
  AddFile(c, "PROJECT", o.file, "the unit-project file (changed in place unless --dry-run)");
  AddPriceChoice(c, o.periods, o.files, o.none, o.xml);
  c->add_flag("--dry-run", o.dryRun, "compute and print, do not save");
  AddJson(c, o.json);

  c = AddCommand(g, "plugins", "the calculation plug-ins found, or why each was refused", Plugins);
  c->add_option("DIR", o.dir, "the plug-in folder (default: CalPlugIns/ beside the program)");
  AddJson(c, o.json);
}

// Initialising this namespace-scope constant registers the group during static initialisation,
// before main parses arguments.
const bool registered =
    RegisterGroup({"price", "information-price files, pricing a project through its plug-in, the plug-ins", Define});

}  // namespace
}  // namespace sharert::cli
