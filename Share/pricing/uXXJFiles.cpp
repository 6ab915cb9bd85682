/*
 * Reads information-price files, lets the user weight chosen terms (months) in each, and averages
 * the weighted resource prices. A TXXJFile holds one TXXJFileItem per file. SetXXJFile reads the
 * file's table into TXXJItem terms, each holding that month's TGLJItem prices, and SetTermInfos
 * marks the chosen terms and their weights. TXXJFile::CacultePrice rebuilds its TGLJPrices by
 * adding price × weight of every selected term, keyed by resource code and library id. GetAvePrice
 * then divides the sum by the summed weight at the shared precision. The text helpers describe the
 * choice, and WriteXXJFile writes a table into a new file.
 */
#include "Share/pricing/uXXJFiles.h"

#include <cstdio>

#include "Share/core/uCommon.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/platform/TextCodec.h"
#include "Share/platform/Variant.h"
#include "Share/storage/uKvnFile.h"
#include "interfaces/uDataSet.h"

namespace sharert {

const char* const kXXJWeightMessage = "权值必须是0.01到99的有效数值！";

void CheckXXJWeight(double Weight) {
  // The 1e-9 margin lets 0.01 and 99 pass despite float error. NaN fails because every comparison
  // with it is false.
  if (!(Weight >= 0.01 - 1e-9 && Weight <= 99 + 1e-9)) throw Exception(kXXJWeightMessage);
}

namespace {
int g_pricePrecision = 2;
const char* const kMonthNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Only the month is kept; the year of a file's start and end dates plays no part in its terms.
int MonthOf(double date) {
  int y, m, d, h, n, s, z;
  DecodeDateTime(date, y, m, d, h, n, s, z);
  return m;
}

// "3=1.5" -> (3, 1.5); false for anything else.
bool ParseTermEntry(const std::string& entry, int32_t& term, double& weight) {
  // The term must be a whole number from 1 to 12, but the weight may be any float, zero included.
  // "13=1", "x=1" and "3" all give false.
  size_t eq = entry.find('=');
  if (eq == std::string::npos) return false;
  int64_t t = 0;
  if (!TryStrToInt64(entry.substr(0, eq), t) || t < 1 || t > 12) return false;
  if (!TryStrToFloat(entry.substr(eq + 1), weight)) return false;
  term = int32_t(t);
  return true;
}

// Splits on ";", CR or LF, trims, and drops empty pieces: " 3=1 ;;\n5=2" gives "3=1" and "5=2".
std::vector<std::string> TermEntries(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == ';' || c == '\n' || c == '\r') {
      if (!Trim(cur).empty()) out.push_back(Trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!Trim(cur).empty()) out.push_back(Trim(cur));
  return out;
}

std::string Join(const std::vector<std::string>& parts, const char* sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

// The extension with its dot; folders of either separator are skipped.
std::string FileExt(const std::string& name) {
  // A dot before the last separator belongs to a folder, so "dir.v/file" has no extension.
  size_t slash = name.find_last_of("/\\");
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return name.substr(dot);
}

// The NUL separator keeps keys apart where plain concatenation would not: code "A1" with id 2 and
// code "A" with id 12.
std::string PriceKey(const std::string& code, int32_t dekId) { return code + '\0' + std::to_string(dekId); }
}  // namespace

int GetXXJPricePrecision() { return g_pricePrecision; }
void SetXXJPricePrecision(int Decimals) { g_pricePrecision = std::clamp(Decimals, 0, 9); }

// ---- averaging ----

double TGLJPriceItem::GetAvePrice() const {
  // A weight sum of zero gives 0 instead of a division.
  if (Power == 0) return 0;
  return GetRound(Price / Power, g_pricePrecision);
}

void TGLJPrices::AddItem(const std::string& Code, const std::string& Name, int32_t DekId, double Weight,
                         double Price, const std::string& Type, const std::string& Unit, const std::string& Size) {
  // Entries with zero weight or zero price add to neither the sum nor the weight. For example, 10
  // at weight 1 plus 13 at weight 2 gives Price 36 and Power 3, so the average is 12.
  if (Weight == 0 || Price == 0) return;
  auto [it, added] = FIndex.try_emplace(PriceKey(Code, DekId), FItems.size());
  // A repeated key only accumulates; the name, type, unit and size of the first entry are kept.
  if (!added) {
    TGLJPriceItem& item = *FItems[it->second];
    item.Price += Price * Weight;
    item.Power += Weight;
    return;
  }
  // The index holds positions in FItems, so it stays valid only while the order changes through
  // Sort alone.
  TGLJPriceItem* item = TSortCollection<TGLJPriceItem>::Add();
  item->GLJBH = Code;
  item->GLJName = Name;
  item->GLJType = Type;
  item->DW = Unit;
  item->GG = Size;
  item->Price = Price * Weight;
  item->Power = Weight;
  item->DekId = DekId;
}

TGLJPriceItem* TGLJPrices::GetItemByBH(const std::string& Code, int32_t DekId) const {
  auto it = FIndex.find(PriceKey(Code, DekId));
  return it == FIndex.end() ? nullptr : FItems[it->second].get();
}

int TGLJPrices::CompareItem(const TGLJPriceItem& A, const TGLJPriceItem& B) const {
  int c = A.GLJBH.compare(B.GLJBH);
  if (c) return c;
  return A.DekId < B.DekId ? -1 : A.DekId > B.DekId ? 1 : 0;
}

void TGLJPrices::Sort() {
  TSortCollection<TGLJPriceItem>::Sort();
  // Sorting moves items, so every key is mapped again to its new position.
  for (size_t i = 0; i < FItems.size(); ++i) FIndex[PriceKey(FItems[i]->GLJBH, FItems[i]->DekId)] = i;
}

void TGLJPrices::Clear() {
  TSortCollection<TGLJPriceItem>::Clear();
  FIndex.clear();
}

void TGLJPrices::SaveToFile(const std::string& FileName) const {
  std::string text;
  for (const auto& item : FItems) {
    std::string code;
    // Single quotes are doubled for the SQL literal. Only the codes are written, one statement per
    // line.
    for (char c : item->GLJBH) code += c == '\'' ? std::string("''") : std::string(1, c);
    text += "Insert Into tmp Values('" + code + "')\n";
  }
  WriteFileAtomic(FileName, text);
}

// ---- terms ----

std::string TXXJItem::TermHint(int32_t Term) {
  char buf[16];
  // "%.2d" pads to two digits, so 3 gives "第03期".
  std::snprintf(buf, sizeof buf, "%.2d", Term);
  return std::string("第") + buf + "期";
}

std::string TXXJItem::GetTermHint() const { return TermHint(Term); }

void TXXJItem::CacultePrice(TGLJPrices& Prices) const {
  for (const auto& p : FPrices)
    if (p->Price != 0) Prices.AddItem(p->GLJBH, p->GLJName, p->DekId, Power, p->Price, p->GLJType, p->DW, p->GG);
}

void TXXJItem::SetPower(double Value) {
  // Zero is stored unchecked; CacultePrice skips such a term.
  if (Value != 0) CheckXXJWeight(Value);
  Power = Value;
}

TXXJItem* TXXJCollection::FindTerm(int32_t Term) const {
  for (const auto& t : FItems)
    if (t->Term == Term) return t.get();
  return nullptr;
}

std::string TXXJCollection::GetTermInfo() const {
  std::vector<std::string> hints;
  // For an item that is not loaded, the hints come from its stored term text, and every entry that
  // parses is listed.
  if (FOwner && !FOwner->Loaded()) {
    for (const std::string& e : TermEntries(FOwner->TermText())) {
      int32_t term = 0;
      double weight = 0;
      if (ParseTermEntry(e, term, weight)) hints.push_back(TXXJItem::TermHint(term));
    }
  } else {
    for (const auto& t : FItems)
      if (t->Selected) hints.push_back(t->GetTermHint());
  }
  return Join(hints, ",");
}

std::string TXXJCollection::GetXXJInfo() const {
  std::vector<std::string> parts;
  for (const auto& t : FItems)
    if (t->Selected && t->Power > 0) parts.push_back(t->GetTermHint() + "x" + FloatToStr(t->Power));
  return Join(parts, " + ");
}

// ---- one file ----

std::string TXXJFileItem::ShortName() const { return ExtractFileNameNoExt(FFileName); }

void TXXJFileItem::AddGLJInfo(const std::string& Name, const std::string& Code, const std::string& Unit, double Price,
                              int32_t DekId, int32_t Term, const std::string& Size) {
  // A term is created at its first price, and codes repeated within a term are all kept.
  TXXJItem* t = FTerms.FindTerm(Term);
  if (!t) {
    t = FTerms.Add();
    t->Term = Term;
  }
  TGLJItem* g = t->Prices().Add();
  g->GLJName = Name;
  g->GLJBH = Code;
  g->DW = Unit;
  g->GG = Size;
  g->Price = Price;
  g->DekId = DekId;
}

void TXXJFileItem::SetXXJFile(const std::string& FileName) {
  // Setting the same name again returns at once, so the file is not re-read and the selection is
  // kept.
  if (FileName == FFileName) return;
  // ".jjk" files are not read here: the name is kept and the item is left unloaded with no terms,
  // so its term text stays as text.
  if (SameText(FileExt(FileName), ".jjk")) {
    FFileName = FileName;
    FLoaded = false;
    FTerms.Clear();
    return;
  }
  if (platform::GetPathKind(FileName) == platform::PathKind::None) {
    FFileName = FileName;
    FLoaded = false;
    FTerms.Clear();
    return;
  }
  TXxjFile file(FileName, TKvnFile::fmOpenRead | TKvnFile::fmShareDenyWrite);
  TMemDataSet data;
  // On a file that is not valid, only the message is shown: the name, terms and loaded state stay
  // as they were.
  if (!file.ExtractToDataSet("TXXJ", data)) {
    ShowError("您选择的文件【" + FileName + "】不是正确的信息价文件或者已经被破坏，请确认！");
    return;
  }
  // Read into a fresh item, so that a failure leaves this one as it was.
  TXXJFileItem fresh;
  fresh.FDekId = Convert04To05Dek(file.GetDekId());
  fresh.FStartMonth = MonthOf(file.GetStartDate());
  fresh.FEndMonth = MonthOf(file.GetEndDate());
  fresh.LoadFromDataSet(data);
  // The swap hands the old terms to fresh, which destroys them when it goes out of scope.
  FTerms.Swap(fresh.FTerms);
  FFileName = FileName;
  FLoaded = true;
  FDekId = fresh.FDekId;
  FStartMonth = fresh.FStartMonth;
  FEndMonth = fresh.FEndMonth;
}

void TXXJFileItem::LoadFromDataSet(TDataSet& DataSet) {
  FTerms.Clear();
  // There are two layouts. With an "XXDJ" column, every row is a price of the start month's term.
  // Otherwise, the month columns from the start month to the end month, clamped to 1..12, each
  // feed their own term: start 3 and end 5 read MAR, APR and MAY into terms 3, 4 and 5. A start
  // after the end reads nothing.
  if (DataSet.FindField("XXDJ") && DataSet.FindField("GLJBH")) {
    TField* code = DataSet.FieldByName("GLJBH");
    TField* name = DataSet.FieldByName("GLJMC");
    TField* unit = DataSet.FieldByName("DW");
    TField* price = DataSet.FieldByName("XXDJ");
    TField* size = DataSet.FindField("GG");
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
      double p = price->GetAsFloat();
      if (p != 0)
        AddGLJInfo(name->GetAsString(), code->GetAsString(), unit->GetAsString(), p, FDekId, FStartMonth,
                   size ? size->GetAsString() : std::string());
    }
  } else {
    TField* code = DataSet.FieldByName("ZMBH");
    TField* name = DataSet.FieldByName("ZMMC");
    TField* unit = DataSet.FieldByName("DW");
    std::vector<std::pair<int32_t, TField*>> months;
    for (int32_t m = std::max(FStartMonth, 1); m <= std::min(FEndMonth, 12); ++m)
      months.emplace_back(m, DataSet.FieldByName(kMonthNames[m - 1]));
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next())
      for (auto& [m, field] : months) {
        double p = field->GetAsFloat();
        if (p != 0) AddGLJInfo(name->GetAsString(), code->GetAsString(), unit->GetAsString(), p, FDekId, m);
      }
  }
  FTerms.SortByTerm();
}

std::string TXXJFileItem::GetTermInfos() const {
  // An item that is not loaded returns its stored text unchanged, so the choice survives until the
  // file can be read.
  if (!FLoaded) return FTermText;
  std::vector<std::string> parts;
  for (const auto& t : FTerms)
    if (t->Selected) {
      char buf[64];
      // Weights are written with two decimals: term 3 at 1.5 gives "3=1.50".
      std::snprintf(buf, sizeof buf, "%d=%.2f", t->Term, t->Power);
      parts.push_back(buf);
    }
  return Join(parts, ";");
}

void TXXJFileItem::SetTermInfos(const std::string& Text) {
  if (!FLoaded) {
    FTermText = Text;
    return;
  }
  // Choices are gathered before any flag is cleared, so a weight out of range throws and leaves
  // the previous selection. Unparsable entries and terms the file lacks are skipped. For a
  // repeated term, the later weight wins.
  std::vector<std::pair<TXXJItem*, double>> chosen;
  for (const std::string& e : TermEntries(Text)) {
    int32_t term = 0;
    double weight = 0;
    if (!ParseTermEntry(e, term, weight)) continue;
    if (weight != 0) CheckXXJWeight(weight);
    if (TXXJItem* t = FTerms.FindTerm(term)) chosen.emplace_back(t, weight);
  }
  for (const auto& t : FTerms) t->Selected = false;
  for (auto& [t, weight] : chosen) {
    t->Power = weight;
    t->Selected = true;
  }
}

void TXXJFileItem::CacultePrice(TGLJPrices& Prices) const {
  // A term must be selected and carry a nonzero weight to contribute.
  for (const auto& t : FTerms)
    if (t->Selected && t->Power != 0) t->CacultePrice(Prices);
}

// ---- the set of files ----

void TXXJFile::LoadFromDataSet(TDataSet& DataSet) {
  TField* name = DataSet.FieldByName("FileName");
  TField* value = DataSet.FieldByName("Value");
  // Rows are appended after the files already held.
  for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
    auto item = std::make_unique<TXXJFileItem>();
    item->SetXXJFile(name->GetAsString());
    // Terms are applied only when a name was recorded; a file rejected as invalid is still added,
    // with no name and no terms.
    if (!item->FileName().empty()) item->SetTermInfos(value->GetAsString());
    FItems.push_back(std::move(item));
  }
}

void TXXJFile::AddFile(const std::string& FileName) {
  auto item = std::make_unique<TXXJFileItem>();
  item->SetXXJFile(FileName);
  FItems.push_back(std::move(item));
}

void TXXJFile::CacultePrice() {
  // Cleared first, so the prices reflect only the current choice.
  FPrices.Clear();
  for (const auto& f : FItems) f->CacultePrice(FPrices);
}

std::string TXXJFile::GetFileInfo() const {
  std::vector<std::string> parts;
  for (const auto& f : FItems) {
    std::string terms = f->Terms().GetTermInfo();
    if (!terms.empty()) parts.push_back(f->ShortName() + "(" + terms + ")");
  }
  return Join(parts, ";");
}

std::string TXXJFile::GetXXJFileInfo() const {
  std::vector<std::string> parts, weights;
  for (const auto& f : FItems) {
    std::string info = f->Terms().GetXXJInfo();
    if (!info.empty()) parts.push_back(f->ShortName() + "的(" + info + ")");
    for (const auto& t : f->Terms())
      if (t->Selected) weights.push_back(FloatToStr(t->Power));
  }
  if (parts.empty()) return {};
  // For example: "信息价=(a的(第03期x1 + 第05期x2))/(1+2)". The divisor lists the weights of all selected
  // terms.
  return "信息价=(" + Join(parts, " + ") + ")/(" + Join(weights, "+") + ")";
}

bool ComperXXJFiles(const TXXJFile& A, const TXXJFile& B) {
  // Order matters: the same files in another order compare unequal.
  if (A.Count() != B.Count()) return false;
  for (int32_t i = 0; i < A.Count(); ++i)
    if (A.FileName(i) != B.FileName(i) || A.GetTermInfos(i) != B.GetTermInfos(i)) return false;
  return true;
}

void WriteXXJFile(const std::string& FileName, TDataSet& Table, double StartDate, double EndDate, int32_t Id,
                  bool IsRegion) {
  // The new file is written under a temporary path and put in place only by Commit, so a failed
  // write leaves the existing file as it was.
  platform::TFileReplacement replacement(FileName);
  // A file that another process holds open is not replaced under it.
  if (platform::GetPathKind(replacement.Target()) == platform::PathKind::File &&
      !HasFileExclusiveRight(replacement.Target()))
    throw EFCreateError("无法创建文件 " + FileName + "！");
  {
    // The inner scope closes the container before Commit replaces the target.
    TXxjFile file(replacement.TempPath(), TKvnFile::fmCreate);
    // The id is stored either as a region id or as a library id.
    if (IsRegion)
      file.SetDQId(Id);
    else
      file.SetDekId(Id);
    file.SetStartDate(StartDate);
    file.SetEndDate(EndDate);
    file.AddDataSet(Table, "TXXJ");
  }
  replacement.Commit();
}

std::unique_ptr<IXXJFileSet> NewXXJFileSet() { return std::make_unique<TXXJFile>(); }

}  // namespace sharert
