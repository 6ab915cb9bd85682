// `sharert db ...`: container files from the shell, in the manner of mdbtools: make one,
// look inside, move tables in and out as typed CSV or JSON, store and fetch raw files.
// Commands that change a file write the whole new image to a temporary file and rename it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "Cli.h"
#include "Exchange.h"
#include "Csv.h"
#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"
#include "Share/storage/KvnDatabase.h"
#include "interfaces/uDataSet.h"
#include "interfaces/uMatrix.h"

namespace sharert::cli {
namespace {

// ---- opening ----

bool LooksLikePM(const std::string& file) {
  try {
    TFileStream f(file, FileMode::OpenRead);
    unsigned char b[44];
    if (f.Read(b, sizeof b) != sizeof b) return false;
    int32_t v = int32_t(uint32_t(b[40]) | (uint32_t(b[41]) << 8) | (uint32_t(b[42]) << 16) | (uint32_t(b[43]) << 24));
    return v == kFileDBPMVersion && f.GetSize() >= int64_t(kFileDBHeadSizePM);
  } catch (const std::exception&) {
    return false;
  }
}

// The options of the db commands; one command runs per process, so they share the fields.
struct {
  std::string file, name, src, dest, ident, format = "csv", encoding = "utf-8", types;
  bool pm = false, json = false, force = false, create = false, onePerLine = false;
} o;

// The container at path (the file itself, or the copy of standard input); --pm or the head's
// marker makes it a construction-project container.
std::unique_ptr<TFileDB> Open(const std::string& path) {
  if (o.pm || (platform::GetPathKind(path) == platform::PathKind::File && LooksLikePM(path)))
    return std::make_unique<TFileDB_PM>(path);
  return std::make_unique<TFileDB>(path);
}

// ---- base64 for blob cells ----

const char* kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(std::string_view in) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
    for (int k = 3; k >= 0; --k) out += kB64[(v >> (6 * k)) & 63];
  }
  if (i < in.size()) {
    uint32_t v = uint8_t(in[i]) << 16;
    if (i + 1 < in.size()) v |= uint8_t(in[i + 1]) << 8;
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += i + 1 < in.size() ? kB64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

bool Unbase64(std::string_view in, std::string& out) {
  out.clear();
  if (in.size() % 4) return false;
  uint32_t v = 0;
  int bits = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '=') {
      if (i + 2 < in.size() || (i + 1 < in.size() && in[i + 1] != '=')) return false;
      break;
    }
    const char* p = std::strchr(kB64, c);
    if (!p || !c) return false;
    v = (v << 6) | uint32_t(p - kB64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((v >> bits) & 0xFF);
    }
  }
  return true;
}

// ---- CSV: tools/sharert/Csv.h ----

struct TypeCode {
  char code;
  TMColumnClass cls;
  const char* sqlName;
};
const TypeCode kTypes[] = {
    {'i', TMColumnClass::Integer, "INTEGER"}, {'f', TMColumnClass::Float, "DOUBLE"},
    {'b', TMColumnClass::Boolean, "BOOLEAN"}, {'s', TMColumnClass::String, "TEXT"},
    {'m', TMColumnClass::Blob, "BLOB"},       {'d', TMColumnClass::DateTime, "DATETIME"},
    {'v', TMColumnClass::Variant, "VARIANT"},
};

const TypeCode& TypeOf(TMColumnClass cls) {
  for (const auto& t : kTypes)
    if (t.cls == cls) return t;
  return kTypes[6];
}

std::string FormatFloat(double d) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

bool ParseBool(std::string_view s, bool& v) {
  if (s == "false" || s == "true") return v = s[0] == 't', true;  // as the export writes them
  for (const char* w : {"true", "1", "yes"})
    if (SameText(s, w)) return v = true, true;
  for (const char* w : {"false", "0", "no"})
    if (SameText(s, w)) return v = false, true;
  return false;
}

// A date-time cell's text: the date form when it reads back as the same value, else the
// value's shortest number text (days since 1899-12-30), which always does.
std::string DateText(double d) {
  std::string text = DateTimeToText(d);
  double back = 0;
  if (std::isfinite(d) && TryTextToDateTime(text, back) && back == d && std::signbit(back) == std::signbit(d))
    return text;
  return FormatFloat(d);
}

// Number texts of the plain forms most cells have, read without the general parser; false
// sends the text to std::from_chars, which gives these exactly the same value.
// An integer of at most 18 digits cannot overflow.
bool PlainInteger(const char* b, const char* e, int64_t& v) {
  bool minus = b < e && *b == '-';
  const char* p = b + minus;
  if (p == e || e - p > 18) return false;
  uint64_t x = 0;
  for (; p < e; ++p) {
    unsigned d = unsigned(uint8_t(*p)) - '0';
    if (d > 9) return false;
    x = x * 10 + d;
  }
  v = minus ? -int64_t(x) : int64_t(x);
  return true;
}

// A decimal "-ddd.ddd" of at most 15 digits: its digits as an integer are below 2^53 and
// the power of ten is exact, so one division gives the correctly rounded value.
bool PlainDecimal(const char* b, const char* e, double& v) {
  static constexpr double kPow10[] = {1,   1e1, 1e2, 1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  bool minus = b < e && *b == '-';
  const char* p = b + minus;
  uint64_t x = 0;
  int digits = 0, scale = -1;  // scale: digits after the point, -1 before it
  for (; p < e; ++p) {
    unsigned d = unsigned(uint8_t(*p)) - '0';
    if (d <= 9) {
      x = x * 10 + d;
      ++digits;
      scale += scale >= 0;
    } else if (*p == '.' && scale < 0 && digits > 0) {
      scale = 0;
    } else {
      return false;
    }
  }
  if (digits == 0 || digits > 15 || scale == 0) return false;
  double d = double(x) / kPow10[scale < 0 ? 0 : scale];
  v = minus ? -d : d;
  return true;
}

// Sets a cell of row r (a new row, all NULL) from a CSV field; `scratch` is reused for decoded
// blobs. Text of a GBK file (gbk) is turned into UTF-8; text of a UTF-8 file must be valid
// UTF-8. An empty field that is not quoted leaves the cell NULL.
void SetCell(TMColumn* col, TMColumnClass cls, size_t r, const CsvField& f, size_t record, std::string& scratch,
             bool gbk) {
  auto fail = [&](const char* what) {
    throw Exception("CSV line " + std::to_string(record) + ", column " + col->Name() + ": not " + what + ": " +
                    std::string(f.text));
  };
  if (!f.quoted && f.text.empty()) return;
  const char* b = f.text.data();
  const char* e = b + f.text.size();
  switch (cls) {
    case TMColumnClass::Integer: {
      int64_t v = 0;
      if (!PlainInteger(b, e, v)) {
        auto got = std::from_chars(b, e, v);
        if (got.ec != std::errc() || got.ptr != e) fail("an integer");
      }
      static_cast<TMIntColumn*>(col)->SetValueAt(r, v);
      break;
    }
    case TMColumnClass::Float: {
      double v = 0;
      if (!PlainDecimal(b, e, v)) {
        auto got = std::from_chars(b, e, v);
        if (got.ec != std::errc() || got.ptr != e) fail("a number");
      }
      static_cast<TMFloatColumn*>(col)->SetValueAt(r, v);
      break;
    }
    case TMColumnClass::Boolean: {
      bool v = false;
      if (!ParseBool(f.text, v)) fail("a boolean (true/false)");
      static_cast<TMBoolColumn*>(col)->SetValueAt(r, v ? 1 : 0);
      break;
    }
    case TMColumnClass::Blob:
      if (!Unbase64(f.text, scratch)) fail("base64");
      static_cast<TMBytesColumn*>(col)->SetStringAt(r, scratch);
      break;
    case TMColumnClass::DateTime: {
      double v = 0;
      if (!TryTextToDateTime(f.text, v)) {
        auto got = std::from_chars(b, e, v);
        if (got.ec != std::errc() || got.ptr != e) fail("a date-time (yyyy-mm-dd[ hh:nn[:ss[.zzz]]] or days since 1899-12-30)");
      }
      static_cast<TMFloatColumn*>(col)->SetValueAt(r, v);
      break;
    }
    default: {  // text, in a text or a variant column
      std::string_view text = f.text;
      std::string utf8;
      if (gbk) text = utf8 = GbkToUtf8(f.text);
      else if (!IsValidUtf8(text)) fail("UTF-8 text (--encoding gbk reads a GBK file)");
      if (cls == TMColumnClass::String) static_cast<TMBytesColumn*>(col)->SetStringAt(r, text);
      else col->SetAsString(text);
    }
  }
}

// The type code of a header "NAME:c"; none when the header has no known type suffix.
const TypeCode* HeaderType(std::string_view text) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon + 2 != text.size()) return nullptr;
  for (const auto& k : kTypes)
    if (k.code == text[colon + 1]) return &k;
  return nullptr;
}

// The column types --types gives ("i,s,f"), one per column.
std::vector<const TypeCode*> TypeList(const std::string& list) {
  std::vector<const TypeCode*> r;
  std::stringstream ss(list);
  for (std::string code; std::getline(ss, code, ',');) {
    code = Trim(code);
    const TypeCode* t = nullptr;
    for (const auto& k : kTypes)
      if (code.size() == 1 && k.code == code[0]) t = &k;
    if (!t) throw UsageError("--types takes a list of i, f, b, s, m, d, v: not \"" + code + "\"");
    r.push_back(t);
  }
  return r;
}

// The table of a CSV, record by record. The header gives each column's type ("NAME:i"), or
// `types` does (the header then names the columns as they stand), or no header has a type and
// every column is text. inputBytes (0 when unknown) sizes the columns once from the first
// records' length.
std::unique_ptr<TMatrix> MatrixFromCsv(CsvReader& csv, uint64_t inputBytes, const std::string& types, bool gbk,
                                       TProgressLine& progress) {
  std::vector<CsvField> row;
  if (!csv.Next(row)) throw Exception("CSV has no header line");
  auto m = std::make_unique<TMatrix>();
  std::vector<const TypeCode*> given = types.empty() ? std::vector<const TypeCode*>() : TypeList(types);
  if (!types.empty() && given.size() != row.size())
    throw Exception("--types lists " + std::to_string(given.size()) + " types, the header has " +
                    std::to_string(row.size()) + " columns");
  bool anyTyped = false;
  for (const auto& h : row) anyTyped = anyTyped || HeaderType(h.text);
  for (size_t c = 0; c < row.size(); ++c) {
    std::string text = gbk ? GbkToUtf8(row[c].text) : std::string(row[c].text);
    if (!IsValidUtf8(text)) throw Exception("CSV header is not UTF-8 text (--encoding gbk reads a GBK file)");
    const TypeCode* t = types.empty() ? HeaderType(text) : given[c];
    std::string name = text;
    if (types.empty() && !anyTyped) {
      t = &kTypes[3];  // no types anywhere: every column is text
    } else if (types.empty()) {
      if (!t) throw Exception("CSV header \"" + text + "\" needs a type: NAME:i, :f, :b, :s, :m, :d or :v");
      name = text.substr(0, text.size() - 2);
    }
    if (name.empty()) throw Exception("CSV header has a column without a name");
    if (m->GetColumn(name)) throw Exception("CSV header names column \"" + name + "\" twice");
    m->AddColumn(t->cls, name);
  }
  const size_t cols = row.size();
  std::vector<TMColumn*> columns;
  std::vector<TMColumnClass> classes;
  for (size_t c = 0; c < cols; ++c) {
    columns.push_back(m->GetColumns(int(c)));
    classes.push_back(columns.back()->ColumnClass());
  }
  std::string scratch;
  constexpr size_t kSample = 1000;
  size_t sampleBytes = 0;
  for (size_t record = 2; csv.Next(row); ++record) {
    if (row.size() == 1 && !row[0].quoted && row[0].text.empty() && cols != 1) continue;  // blank line
    if (row.size() != cols)
      throw Exception("CSV record " + std::to_string(record) + " has " + std::to_string(row.size()) +
                      " fields, the header " + std::to_string(cols));
    m->Append();
    const size_t r = size_t(m->GetCount()) - 1;
    for (size_t c = 0; c < cols; ++c) SetCell(columns[c], classes[c], r, row[c], record, scratch, gbk);
    if (inputBytes && record % 4096 == 0) progress.Percent(int(csv.Consumed() * 100 / inputBytes));
    if (inputBytes && size_t(m->GetCount()) <= kSample) {
      for (const auto& f : row) sampleBytes += f.text.size() + 1;
      if (size_t(m->GetCount()) == kSample)  // room for the rest at this length, and a little more
        m->ReserveRows(size_t(double(inputBytes) / double(sampleBytes) * kSample * 1.1) + kSample);
    }
  }
  return m;
}

std::string CellText(TMColumn* col, int r) {
  switch (col->ColumnClass()) {
    case TMColumnClass::Integer: return std::to_string(col->Int64At(r));
    case TMColumnClass::Float: return FormatFloat(col->FloatAt(r));
    case TMColumnClass::Boolean: return col->BooleanAt(r) ? "true" : "false";
    case TMColumnClass::Blob: return Base64(col->StringAt(r));
    case TMColumnClass::DateTime: return DateText(col->FloatAt(r));
    default: return col->StringAt(r);
  }
}

// Appends a field, quoted (quotes doubled) when it is empty, holds a comma, a quote or a line
// break, or has blanks at either end (many readers strip those from unquoted fields).
void AppendCsvField(std::string& b, std::string_view s) {
  bool q = s.empty() || s.front() == ' ' || s.front() == '\t' || s.back() == ' ' || s.back() == '\t';
  for (size_t i = 0; i < s.size() && !q; ++i) q = s[i] == ',' || s[i] == '"' || s[i] == '\r' || s[i] == '\n';
  if (!q) {
    b.append(s);
    return;
  }
  b += '"';
  for (char c : s) {
    if (c == '"') b += '"';
    b += c;
  }
  b += '"';
}

// Appends what FormatFloat gives. Amounts and prices mostly have a few decimals and a short
// integer part; those are written directly, which is several times faster than the general
// shortest-form search and gives the same text: when m / 10^k is the double itself for the
// smallest such k, m·10^-k is its shortest form, and between 0.001 and 10,000 the plain form is
// never longer than the exponent form.
void AppendFloat(std::string& b, double d) {
  static constexpr double kPow[] = {1, 10, 100, 1000, 10000};
  double a = std::fabs(d);
  if (a >= 0.001 && a < 10000) {
    for (int k = 0; k <= 4; ++k) {
      double m = std::nearbyint(a * kPow[k]);
      if (m / kPow[k] != a) continue;
      uint64_t n = uint64_t(m);
      if (k > 0 && n % 10 == 0) break;  // not the smallest k after all: leave it to to_chars
      char t[32], *e = t + sizeof t, *p = e;
      for (int i = 0; i < k; ++i, n /= 10) *--p = char('0' + n % 10);
      if (k) *--p = '.';
      do *--p = char('0' + n % 10); while (n /= 10);
      if (std::signbit(d)) *--p = '-';
      b.append(p, e);
      return;
    }
  }
  char t[64];
  b.append(t, std::to_chars(t, t + sizeof t, d).ptr);
}

// The table as CSV, the text handed to `out` about a megabyte at a time. encoding: "utf-8",
// "utf-8-bom" (a byte-order mark first) or "gbk" (texts in GBK; a character GBK lacks is an
// error naming its row and column).
void WriteCsv(TMatrix& m, std::ostream& out, const std::string& encoding, TProgressLine& progress) {
  constexpr size_t kFlush = size_t(1) << 20;
  const bool gbk = encoding == "gbk";
  std::string b, converted;
  b.reserve(kFlush + 65536);
  if (encoding == "utf-8-bom") b += "\xEF\xBB\xBF";
  auto text = [&](std::string_view s, int r, const std::string& column) -> std::string_view {
    if (!gbk) return s;
    if (!TryUtf8ToGbk(s, converted))
      throw Exception((r < 0 ? std::string("the header") : "row " + std::to_string(r + 1)) + ", column " + column +
                      ": the text has characters GBK lacks");
    return converted;
  };
  const int cols = m.GetColumnCount();
  std::vector<TMColumn*> columns;
  for (int c = 0; c < cols; ++c) {
    columns.push_back(m.GetColumns(c));
    if (c) b += ',';
    std::string head = columns.back()->Name() + ":" + TypeOf(columns.back()->ColumnClass()).code;
    AppendCsvField(b, text(head, -1, head));
  }
  b += '\n';
  char num[64];
  for (int r = 0; r < m.GetCount(); ++r) {
    for (int c = 0; c < cols; ++c) {
      TMColumn* col = columns[size_t(c)];
      if (c) b += ',';
      if (col->IsNullAt(r)) continue;
      switch (col->ColumnClass()) {
        case TMColumnClass::Integer: b.append(num, std::to_chars(num, num + sizeof num, col->Int64At(r)).ptr); break;
        case TMColumnClass::Float: AppendFloat(b, col->FloatAt(r)); break;
        case TMColumnClass::Boolean: b += col->BooleanAt(r) ? "true" : "false"; break;
        case TMColumnClass::String: AppendCsvField(b, text(static_cast<TMBytesColumn*>(col)->StringViewAt(r), r, col->Name())); break;
        default: AppendCsvField(b, text(CellText(col, r), r, col->Name()));
      }
    }
    b += '\n';
    if (b.size() >= kFlush) {
      out.write(b.data(), std::streamsize(b.size()));
      b.clear();
      progress.Percent(int(int64_t(r) * 100 / m.GetCount()));
    }
  }
  out.write(b.data(), std::streamsize(b.size()));
}

void WriteJsonRows(TMatrix& m, std::ostream& out, TProgressLine& progress) {
  out << "[";
  for (int r = 0; r < m.GetCount(); ++r) {
    if (r % 4096 == 0) progress.Percent(int(int64_t(r) * 100 / m.GetCount()));
    out << (r ? ",\n " : "\n ") << "{";
    for (int c = 0; c < m.GetColumnCount(); ++c) {
      TMColumn* col = m.GetColumns(c);
      out << (c ? ", " : "") << JsonString(col->Name()) << ": ";
      if (col->IsNullAt(r)) {
        out << "null";
        continue;
      }
      switch (col->ColumnClass()) {
        case TMColumnClass::Integer: out << col->Int64At(r); break;
        case TMColumnClass::Float: {
          double d = col->FloatAt(r);
          if (std::isfinite(d)) out << FormatFloat(d); else out << "null";
          break;
        }
        case TMColumnClass::Boolean: out << (col->BooleanAt(r) ? "true" : "false"); break;
        default: out << JsonString(CellText(col, r));
      }
    }
    out << "}";
  }
  out << (m.GetCount() ? "\n]\n" : "]\n");
}

// The table of a block; read straight from its codec (the expanded block is never whole in
// memory beside the table).
std::unique_ptr<TMatrix> GetTable(TFileDB& db, const std::string& name) {
  int i = db.IndexOf(name);
  if (i < 0) throw Exception("no block named \"" + name + "\"");
  if (auto m = db.GetStreamed(name)) return m;  // only a sound table block reads
  std::string why;
  TFileDBBlockKind kind = db.BlockKind(i, &why);
  if (kind == TFileDBBlockKind::File) throw Exception("block \"" + name + "\" is a stored file, not a table (use get-file)");
  if (kind == TFileDBBlockKind::Damaged) throw Exception("block \"" + name + "\" is damaged: " + why);
  throw Exception("block \"" + name + "\" is not a readable table");
}

const char* KindName(TFileDBBlockKind k) {
  return k == TFileDBBlockKind::Table ? "table" : k == TFileDBBlockKind::File ? "file" : "damaged";
}

// ---- commands ----

std::string InFile(const std::string& name, const std::string& file) {
  return "\"" + name + "\" in \"" + file + "\"";
}

int CmdNew(std::ostream& out) {
  TOutputFile target(o.file, o.force);
  std::unique_ptr<TFileDB> db = o.pm ? std::make_unique<TFileDB_PM>() : std::make_unique<TFileDB>();
  if (!o.ident.empty()) db->SetIdent(o.ident);
  db->SaveToFile(target.Path());
  target.Finish(out);
  return 0;
}

int CmdInfo(std::ostream& out) {
  TInputFile in(o.file);
  auto db = Open(in.Path());
  const TFileDBHead& h = db->Head();
  std::vector<TFileDBBlockKind> kinds;
  std::vector<TFileDBDamage> damaged;
  for (int i = 0; i < db->GetCount(); ++i) {
    std::string why;
    kinds.push_back(db->BlockKind(i, &why));
    if (kinds.back() == TFileDBBlockKind::Damaged) damaged.push_back({i, db->GetTableName(i), why});
  }
  // The whole picture is printed first; damage then makes the command fail.
  auto verdict = [&] {
    if (!damaged.empty())
      throw Exception("\"" + in.Name() + "\" has " + std::to_string(damaged.size()) + " damaged block" +
                      (damaged.size() > 1 ? "s" : ""));
    return 0;
  };
  if (o.json) {
    out << "{\"title\": " << JsonString(GbkToUtf8(h.Title)) << ", \"magic\": " << h.Magic
        << ", \"formatVersion\": " << h.FormatVersion << ", \"version\": " << h.Version
        << ", \"ident\": " << JsonString(db->GetIdent()) << ", \"headSize\": " << db->HeadSize()
        << ", \"tableCount\": " << h.TableCount << ", \"recordCount\": " << h.RecordCount << ", \"blocks\": [";
    for (int i = 0; i < db->GetCount(); ++i)
      out << (i ? ", " : "") << "{\"name\": " << JsonString(db->GetTableName(i))
          << ", \"offset\": " << h.Entries[size_t(i)].Offset << ", \"size\": " << h.Entries[size_t(i)].Size
          << ", \"dataSize\": " << db->BlockDataSize(i) << ", \"kind\": \"" << KindName(kinds[size_t(i)]) << "\"}";
    out << "], \"damaged\": [";
    for (size_t k = 0; k < damaged.size(); ++k)
      out << (k ? ", " : "") << "{\"index\": " << damaged[k].Index << ", \"name\": " << JsonString(damaged[k].Name)
          << ", \"reason\": " << JsonString(damaged[k].Reason) << "}";
    out << "]}\n";
    return verdict();
  }
  char magic[16];
  std::snprintf(magic, sizeof magic, "0x%08X", h.Magic);
  out << "title:        " << GbkToUtf8(h.Title) << "\n"
      << "magic:        " << magic << "\n"
      << "format:       " << h.FormatVersion << "\n"
      << "version:      " << h.Version << "\n"
      << "ident:        " << db->GetIdent() << "\n"
      << "head size:    " << db->HeadSize() << " (room for " << db->MaxTables() << " blocks)\n"
      << "blocks:       " << h.TableCount << "\n"
      << "record count: " << h.RecordCount << "\n"
      << "file size:    " << db->Stream().GetSize() << "\n";
  if (db->GetCount()) out << "\n  #  offset      size        data size   kind     name\n";
  for (int i = 0; i < db->GetCount(); ++i) {
    char line[112];
    std::snprintf(line, sizeof line, "%3d  %-10d  %-10d  %-10lld  %-7s  ", i, h.Entries[size_t(i)].Offset,
                  h.Entries[size_t(i)].Size, (long long)db->BlockDataSize(i), KindName(kinds[size_t(i)]));
    out << line << db->GetTableName(i) << "\n";
  }
  if (!damaged.empty()) out << "\ndamaged blocks:\n";
  for (const auto& d : damaged) out << std::setw(3) << d.Index << "  " << d.Name << ": " << d.Reason << "\n";
  return verdict();
}

// A name as the listing shows it: in double quotes (doubled inside) when it has blanks or quotes.
std::string ListedName(const std::string& s) {
  if (!s.empty() && s.find_first_of(" \t\"") == std::string::npos) return s;
  std::string r = "\"";
  for (char c : s) r += c == '"' ? std::string("\"\"") : std::string(1, c);
  return r + "\"";
}

int CmdTables(std::ostream& out) {
  TInputFile in(o.file);
  auto db = Open(in.Path());
  if (o.json) {
    out << "[";
    for (int i = 0; i < db->GetCount(); ++i) out << (i ? ", " : "") << JsonString(db->GetTableName(i));
    out << "]\n";
    return 0;
  }
  for (int i = 0; i < db->GetCount(); ++i) {
    if (o.onePerLine) out << db->GetTableName(i) << "\n";
    else out << (i ? " " : "") << ListedName(db->GetTableName(i));
  }
  if (!o.onePerLine && db->GetCount()) out << "\n";
  return 0;
}

int CmdSchema(std::ostream& out) {
  TInputFile in(o.file);
  auto db = Open(in.Path());
  std::vector<std::string> names;
  if (!o.name.empty()) {
    if (db->IndexOf(o.name) < 0) throw Exception("no block named " + InFile(o.name, in.Name()));
    names.push_back(db->GetTableName(db->IndexOf(o.name)));
  } else {
    for (int i = 0; i < db->GetCount(); ++i) names.push_back(db->GetTableName(i));
  }
  auto quote = [](const std::string& s) {
    std::string r = "\"";
    for (char c : s) r += c == '"' ? std::string("\"\"") : std::string(1, c);
    return r + "\"";
  };
  std::vector<std::string> unreadable;
  if (o.json) out << "[";
  for (size_t k = 0; k < names.size(); ++k) {
    const std::string& n = names[k];
    std::unique_ptr<TMatrix> m;
    std::string why = "a stored file, not a table";
    try {
      m = GetTable(*db, n);
    } catch (const std::exception& e) {
      why = e.what();
      m.reset();
    }
    if (o.json) {
      out << (k ? ",\n " : "\n ") << "{\"name\": " << JsonString(n);
      if (m) {
        out << ", \"rows\": " << m->GetCount() << ", \"columns\": [";
        for (int c = 0; c < m->GetColumnCount(); ++c)
          out << (c ? ", " : "") << "{\"name\": " << JsonString(m->GetColumns(c)->Name()) << ", \"type\": \""
              << TypeOf(m->GetColumns(c)->ColumnClass()).sqlName << "\"}";
        out << "]}";
      } else {
        out << ", \"error\": " << JsonString(why) << "}";
      }
    }
    if (!m) {
      // A stored file is what it is; a table that cannot be read is a fault.
      if (db->BlockKind(db->IndexOf(n)) != TFileDBBlockKind::File || !o.name.empty()) unreadable.push_back(n);
      if (!o.json) out << "-- " << n << ": not a table (" << why << ")\n\n";
      continue;
    }
    if (o.json) continue;
    out << "CREATE TABLE " << quote(n) << " (\n";
    for (int c = 0; c < m->GetColumnCount(); ++c)
      out << "  " << quote(m->GetColumns(c)->Name()) << " " << TypeOf(m->GetColumns(c)->ColumnClass()).sqlName
          << (c + 1 < m->GetColumnCount() ? ",\n" : "\n");
    out << ");\n-- " << m->GetCount() << " rows\n\n";
  }
  if (o.json) out << (names.empty() ? "]\n" : "\n]\n");
  if (!unreadable.empty()) {
    out.flush();
    std::string list;
    for (const auto& n : unreadable) list += (list.empty() ? "" : ", ") + n;
    throw Exception("\"" + in.Name() + "\": cannot read the table" + (unreadable.size() > 1 ? "s " : " ") + list);
  }
  return 0;
}

// The container a command changes in place; with --create a new one when there is none.
std::unique_ptr<TFileDB> OpenInPlace() {
  if (o.create && o.file != "-" && platform::GetPathKind(o.file) == platform::PathKind::None) {
    TOutputFile target(o.file, false);  // its folder must be there
    return o.pm ? std::make_unique<TFileDB_PM>() : std::make_unique<TFileDB>();
  }
  CheckInPlace(o.file);
  return Open(o.file);
}

// Refuses to replace a block of the name without --force.
void CheckReplace(TFileDB& db, const std::string& name) {
  int i = db.IndexOf(name);
  if (i >= 0 && !o.force)
    throw Exception("a block named " + InFile(db.GetTableName(i), o.file) + " is already there (use --force to replace it)");
}

int CmdImport(std::ostream& out) {
  CheckName(o.name, "the table name");
  if (!o.create && o.file != "-" && platform::GetPathKind(o.file) == platform::PathKind::None)
    throw Exception("no such file: " + o.file + " (--create makes a new container)");
  TInputFile in(o.src);
  auto db = OpenInPlace();
  CheckReplace(*db, o.name);
  int fd = ::open(in.Path().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Exception("cannot open " + in.Name() + ": " + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  uint64_t bytes = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
  CsvReader csv(fd);
  std::unique_ptr<TMatrix> m;
  try {
    TProgressLine progress("reading " + in.Name());
    m = MatrixFromCsv(csv, bytes, o.types, o.encoding == "gbk", progress);
  } catch (const UsageError&) {
    throw;
  } catch (const std::exception& e) {
    throw Exception(in.Name() + ": " + e.what());
  }
  // Each column goes as soon as it is compressed: the table, its compressed block and the
  // container image are never whole in memory together.
  TProgressLine progress("writing " + o.file);
  int64_t rows = m->GetCount();
  TFileDB::TPreparedTable block = TFileDB::PrepareTableAndClear(*m);
  m.reset();
  db->PutPreparedTable(o.name, block, rows);
  db->SaveToFile(o.file);
  return 0;
}

int CmdExport(std::ostream& out) {
  if (o.json) o.format = "json";
  if (o.format == "json" && o.encoding != "utf-8") throw UsageError("JSON is always UTF-8: --encoding goes with CSV");
  TInputFile in(o.file);
  std::unique_ptr<TMatrix> m;
  {
    // The table straight from the file: the container's image is never in memory beside it.
    TProgressLine reading("reading " + o.name);
    m = TFileDB::GetStreamedFromFile(in.Path(), o.name, o.pm || LooksLikePM(in.Path()));
  }
  if (!m) {
    // No sound table of that name: the whole container says why.
    auto db = Open(in.Path());
    if (db->IndexOf(o.name) < 0) throw Exception("no block named " + InFile(o.name, in.Name()));
    m = GetTable(*db, o.name);
  }
  TProgressLine progress("writing " + o.name);
  if (o.format == "csv") WriteCsv(*m, out, o.encoding, progress);
  else WriteJsonRows(*m, out, progress);
  return 0;
}

int CmdPutFile(std::ostream& out) {
  CheckName(o.name, "the block name");
  TInputFile in(o.src);
  TMemoryStream data(ReadFileBytes(in.Path()));
  auto db = OpenInPlace();
  CheckReplace(*db, o.name);
  db->PutFile(o.name, data);
  db->SaveToFile(o.file);
  return 0;
}

int CmdGetFile(std::ostream& out) {
  TInputFile in(o.file);
  auto db = Open(in.Path());
  if (db->IndexOf(o.name) < 0) throw Exception("no block named " + InFile(o.name, in.Name()));
  auto data = db->GetFile(o.name);  // refuses a table or a damaged block
  if (o.dest == "-") {
    out.write(data->Data().data(), std::streamsize(data->Data().size()));
    return 0;
  }
  TOutputFile target(o.dest, o.force);
  WriteFileAtomic(target.Path(), data->Data());
  return 0;
}

int CmdRm(std::ostream& out) {
  auto db = OpenInPlace();
  if (!db->Delete(o.name)) throw Exception("no block named " + InFile(o.name, o.file));
  db->SaveToFile(o.file);
  return 0;
}

void Define(CLI::App& g) {
  g.footer("--pm opens or makes a construction-project container (8,080-byte head, 1,000 blocks);\n"
           "without it, a file whose head carries the marker 2014 is opened as one anyway.\n"
           "CSV headers name each column with its type: NAME:i integer, :f float, :b boolean,\n"
           ":s text, :m blob (base64), :d date-time, :v variant. An unquoted empty field is NULL,\n"
           "\"\" is empty text. FILE, CSV and SRC may be '-' for standard input where the file is\n"
           "only read; DEST '-' is standard output.");
  auto file = [](CLI::App* c) { AddFile(c, "FILE", o.file, "the container file"); };
  auto pm = [](CLI::App* c) { c->add_flag("--pm", o.pm, "a construction-project container"); };

  CLI::App* c = AddCommand(g, "new", "make an empty container file", CmdNew);
  file(c);
  pm(c);
  c->add_option("--ident", o.ident, "the ident text of the head");
  AddForce(c, o.force);

  c = AddCommand(g, "info", "head fields and the block directory", CmdInfo);
  file(c);
  pm(c);
  AddJson(c, o.json);

  c = AddCommand(g, "tables", "block names", CmdTables);
  file(c);
  pm(c);
  c->add_flag("-1", o.onePerLine, "one name per line, unquoted (for scripts)");
  AddJson(c, o.json);

  c = AddCommand(g, "schema", "column names and types of the tables", CmdSchema);
  file(c);
  c->add_option("TABLE", o.name, "only this table");
  pm(c);
  AddJson(c, o.json);

  c = AddCommand(g, "import", "store a typed CSV file as a table", CmdImport);
  file(c);
  AddFile(c, "TABLE", o.name, "the table's block name");
  AddFile(c, "CSV", o.src, "the CSV file ('-': standard input)");
  pm(c);
  c->add_flag("--create", o.create, "make the container when it is not there");
  c->add_option("--encoding", o.encoding, "utf-8 (the default; a byte-order mark is skipped) or gbk")
      ->check(CLI::IsMember({"utf-8", "gbk"}));
  c->add_option("--types", o.types, "column types when the header has none: i,s,f,... (one per column)");
  AddForce(c, o.force);

  c = AddCommand(g, "export", "write a table to standard output", CmdExport);
  file(c);
  AddFile(c, "TABLE", o.name, "the table's block name");
  pm(c);
  c->add_option("--format", o.format, "csv or json")->check(CLI::IsMember({"csv", "json"}));
  AddJson(c, o.json)->description("the same as --format json");
  c->add_option("--encoding", o.encoding, "CSV text: utf-8, utf-8-bom or gbk")
      ->check(CLI::IsMember({"utf-8", "utf-8-bom", "gbk"}));

  c = AddCommand(g, "put-file", "store a file unchanged as a block", CmdPutFile);
  file(c);
  AddFile(c, "NAME", o.name, "the block name");
  AddFile(c, "SRC", o.src, "the file to store ('-': standard input)");
  pm(c);
  AddForce(c, o.force);

  c = AddCommand(g, "get-file", "write a stored file out", CmdGetFile);
  file(c);
  AddFile(c, "NAME", o.name, "the block name (any ASCII case)");
  AddFile(c, "DEST", o.dest, "where to write it ('-': standard output)");
  pm(c);
  AddForce(c, o.force);

  c = AddCommand(g, "rm", "delete a block and close the gap", CmdRm);
  file(c);
  AddFile(c, "NAME", o.name, "the block name");
  pm(c);

  DefineImportMdb(g);
}

const bool registered = RegisterGroup({"db", "container database files: make, inspect, import, export", Define});

}  // namespace
}  // namespace sharert::cli
