// `sharert db ...`: container files from the shell, in the manner of mdbtools: make one,
// look inside, move tables in and out as typed CSV or JSON, store and fetch raw files.
// Commands that change a file write the whole new image to a temporary file and rename it.
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "Cli.h"
#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"
#include "Share/storage/KvnDatabase.h"
#include "interfaces/uMatrix.h"

namespace sharert::cli {
namespace {

const char* kUsage =
    "usage: sharert db COMMAND ...\n"
    "  new FILE [--pm] [--ident TEXT]        make an empty container file\n"
    "  info FILE [--pm] [--json]             head fields and the block directory\n"
    "  tables FILE [-1] [--json]             block names (-1: one per line)\n"
    "  schema FILE [TABLE]                   column names and types of tables\n"
    "  import FILE TABLE CSV [--pm]          store a typed CSV file as a table (CSV '-' = stdin)\n"
    "  export FILE TABLE [--format csv|json] write a table to stdout\n"
    "  put-file FILE NAME SRC                store a file unchanged as a block\n"
    "  get-file FILE NAME DEST               write a stored file out (DEST '-' = stdout)\n"
    "  rm FILE NAME                          delete a block and close the gap\n"
    "--pm opens or makes a construction-project container (8,080-byte head, 1,000 blocks);\n"
    "without it, a file whose head carries the marker 2014 is opened as one anyway.\n"
    "CSV headers name each column with its type: NAME:i integer, :f float, :b boolean,\n"
    ":s text, :m blob (base64), :d date-time. An unquoted empty field is NULL, \"\" is empty text.\n";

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

std::unique_ptr<TFileDB> Open(const std::string& file, const Args& args, bool mustExist = true) {
  platform::PathKind kind = platform::GetPathKind(file);
  if (mustExist && kind == platform::PathKind::None) throw Exception("no such file: " + file);
  if (args.Has("--pm") || (kind == platform::PathKind::File && LooksLikePM(file)))
    return std::make_unique<TFileDB_PM>(file);
  return std::make_unique<TFileDB>(file);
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

// ---- CSV (RFC 4180 quoting; records end in LF or CRLF) ----

struct CsvField {
  std::string text;
  bool quoted = false;
};

// Splits CSV text into records. Raises Exception for an unterminated quoted field.
std::vector<std::vector<CsvField>> ParseCsv(std::string_view t) {
  std::vector<std::vector<CsvField>> rows;
  std::vector<CsvField> row;
  CsvField f;
  size_t i = 0, line = 1;
  bool fieldStarted = false;
  auto endField = [&] {
    row.push_back(std::move(f));
    f = CsvField();
    fieldStarted = false;
  };
  auto endRow = [&] {
    endField();
    rows.push_back(std::move(row));
    row.clear();
  };
  while (i < t.size()) {
    char c = t[i];
    if (!fieldStarted && c == '"') {
      f.quoted = true;
      fieldStarted = true;
      size_t start = line;
      ++i;
      for (;;) {
        if (i >= t.size()) throw Exception("CSV line " + std::to_string(start) + ": quoted field is not closed");
        if (t[i] == '"') {
          if (i + 1 < t.size() && t[i + 1] == '"') {
            f.text += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (t[i] == '\n') ++line;
        f.text += t[i++];
      }
      if (i < t.size() && t[i] != ',' && t[i] != '\n' && t[i] != '\r')
        throw Exception("CSV line " + std::to_string(line) + ": text after a closing quote");
      continue;
    }
    if (c == ',') {
      endField();
      fieldStarted = false;
      ++i;
      continue;
    }
    if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
    if (c == '\n' || c == '\r') {
      endRow();
      ++line;
      ++i;
      continue;
    }
    fieldStarted = true;
    f.text += c;
    ++i;
  }
  if (fieldStarted || !row.empty()) endRow();
  return rows;
}

std::string CsvQuote(std::string_view s, bool null) {
  if (null) return {};
  // Blanks at either end are quoted too: many readers strip them from unquoted fields.
  bool q = s.empty() || s.find_first_of(",\"\r\n") != std::string_view::npos || s.front() == ' ' ||
           s.front() == '\t' || s.back() == ' ' || s.back() == '\t';
  if (!q) return std::string(s);
  std::string r = "\"";
  for (char c : s) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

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
  std::string l = LowerCase(s);
  if (l == "true" || l == "1" || l == "yes") return v = true, true;
  if (l == "false" || l == "0" || l == "no") return v = false, true;
  return false;
}

void SetCell(TMColumn* col, const CsvField& f, size_t line) {
  auto fail = [&](const char* what) {
    throw Exception("CSV line " + std::to_string(line) + ", column " + col->Name() + ": not " + what + ": " + f.text);
  };
  if (!f.quoted && f.text.empty()) {
    col->SetNull();
    return;
  }
  const std::string& s = f.text;
  switch (col->ColumnClass()) {
    case TMColumnClass::Integer: {
      int64_t v = 0;
      auto r = std::from_chars(s.data(), s.data() + s.size(), v);
      if (r.ec != std::errc() || r.ptr != s.data() + s.size()) fail("an integer");
      col->SetAsInteger(v);
      break;
    }
    case TMColumnClass::Float: {
      double v = 0;
      auto r = std::from_chars(s.data(), s.data() + s.size(), v);
      if (r.ec != std::errc() || r.ptr != s.data() + s.size()) fail("a number");
      col->SetAsFloat(v);
      break;
    }
    case TMColumnClass::Boolean: {
      bool v = false;
      if (!ParseBool(s, v)) fail("a boolean (true/false)");
      col->SetAsBoolean(v);
      break;
    }
    case TMColumnClass::Blob: {
      std::string bytes;
      if (!Unbase64(s, bytes)) fail("base64");
      col->SetAsString(bytes);
      break;
    }
    default:
      col->SetAsString(s);
  }
}

std::unique_ptr<TMatrix> MatrixFromCsv(std::string_view text) {
  auto rows = ParseCsv(text);
  if (rows.empty()) throw Exception("CSV has no header line");
  auto m = std::make_unique<TMatrix>();
  for (const auto& h : rows[0]) {
    size_t colon = h.text.rfind(':');
    if (colon == std::string::npos || colon + 2 != h.text.size())
      throw Exception("CSV header \"" + h.text + "\" needs a type: NAME:i, :f, :b, :s, :m or :d");
    char code = h.text[colon + 1];
    const TypeCode* t = nullptr;
    for (const auto& k : kTypes)
      if (k.code == code) t = &k;
    if (!t) throw Exception("CSV header \"" + h.text + "\": unknown type :" + std::string(1, code));
    std::string name = h.text.substr(0, colon);
    if (name.empty()) throw Exception("CSV header has a column without a name");
    if (m->GetColumn(name)) throw Exception("CSV header names column \"" + name + "\" twice");
    m->AddColumn(t->cls, name);
  }
  size_t cols = rows[0].size();
  for (size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    if (row.size() == 1 && !row[0].quoted && row[0].text.empty() && cols != 1) continue;  // blank line
    if (row.size() != cols)
      throw Exception("CSV record " + std::to_string(r + 1) + " has " + std::to_string(row.size()) +
                      " fields, the header " + std::to_string(cols));
    m->Append();
    for (size_t c = 0; c < cols; ++c) SetCell(m->GetColumns(int(c)), row[c], r + 1);
  }
  return m;
}

std::string CellText(TMColumn* col, int r) {
  switch (col->ColumnClass()) {
    case TMColumnClass::Integer: return std::to_string(col->Int64At(r));
    case TMColumnClass::Float: return FormatFloat(col->FloatAt(r));
    case TMColumnClass::Boolean: return col->BooleanAt(r) ? "true" : "false";
    case TMColumnClass::Blob: return Base64(col->StringAt(r));
    default: return col->StringAt(r);
  }
}

void WriteCsv(TMatrix& m, std::ostream& out) {
  for (int c = 0; c < m.GetColumnCount(); ++c) {
    TMColumn* col = m.GetColumns(c);
    out << (c ? "," : "") << CsvQuote(col->Name() + ":" + TypeOf(col->ColumnClass()).code, false);
  }
  out << "\n";
  for (int r = 0; r < m.GetCount(); ++r) {
    for (int c = 0; c < m.GetColumnCount(); ++c) {
      TMColumn* col = m.GetColumns(c);
      bool null = col->IsNullAt(r);
      out << (c ? "," : "") << CsvQuote(null ? std::string() : CellText(col, r), null);
    }
    out << "\n";
  }
}

void WriteJsonRows(TMatrix& m, std::ostream& out) {
  out << "[";
  for (int r = 0; r < m.GetCount(); ++r) {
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

std::string ReadInput(const std::string& path) {
  if (path != "-") return ReadFileBytes(path);
  std::ostringstream ss;
  ss << std::cin.rdbuf();
  return ss.str();
}

std::unique_ptr<TMatrix> GetTable(TFileDB& db, const std::string& name) {
  int i = db.IndexOf(name);
  if (i < 0) throw Exception("no block named \"" + name + "\"");
  std::string why;
  TFileDBBlockKind kind = db.BlockKind(i, &why);
  if (kind == TFileDBBlockKind::File) throw Exception("block \"" + name + "\" is a stored file, not a table (use get-file)");
  if (kind == TFileDBBlockKind::Damaged) throw Exception("block \"" + name + "\" is damaged: " + why);
  auto m = db.Get(name);
  if (!m) throw Exception("block \"" + name + "\" is not a readable table");
  return m;
}

const char* KindName(TFileDBBlockKind k) {
  return k == TFileDBBlockKind::Table ? "table" : k == TFileDBBlockKind::File ? "file" : "damaged";
}

// ---- commands ----

int CmdNew(const Args& a, std::ostream& out) {
  a.Expect(2, 2);
  a.Allow({"--pm", "--ident"});
  const std::string& file = a.At(1);
  // Anything else that is there (a folder, a FIFO, a device) the save refuses.
  if (platform::GetPathKind(file) == platform::PathKind::File) throw Exception("file exists, not overwritten: " + file);
  std::unique_ptr<TFileDB> db = a.Has("--pm") ? std::make_unique<TFileDB_PM>() : std::make_unique<TFileDB>();
  if (a.Has("--ident")) db->SetIdent(a.Value("--ident"));
  db->SaveToFile(file);
  return 0;
}

int CmdInfo(const Args& a, std::ostream& out) {
  a.Expect(2, 2);
  a.Allow({"--pm", "--json"});
  auto db = Open(a.At(1), a);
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
      throw Exception("\"" + a.At(1) + "\" has " + std::to_string(damaged.size()) + " damaged block" +
                      (damaged.size() > 1 ? "s" : ""));
    return 0;
  };
  if (a.Has("--json")) {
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

int CmdTables(const Args& a, std::ostream& out) {
  std::vector<std::string> words = a.Positional();
  bool onePerLine = false;
  std::erase_if(words, [&](const std::string& w) { return w == "-1" && (onePerLine = true); });
  if (words.size() != 2) a.Expect(words.size() < 2 ? 99 : 0, 0);  // reports missing / too many
  a.Allow({"--pm", "--json"});
  auto db = Open(words[1], a);
  if (a.Has("--json")) {
    out << "[";
    for (int i = 0; i < db->GetCount(); ++i) out << (i ? ", " : "") << JsonString(db->GetTableName(i));
    out << "]\n";
    return 0;
  }
  for (int i = 0; i < db->GetCount(); ++i) out << (i && !onePerLine ? " " : "") << db->GetTableName(i) << (onePerLine ? "\n" : "");
  if (!onePerLine && db->GetCount()) out << "\n";
  return 0;
}

int CmdSchema(const Args& a, std::ostream& out) {
  a.Expect(2, 3);
  a.Allow({"--pm"});
  auto db = Open(a.At(1), a);
  std::vector<std::string> names;
  if (a.Count() == 3) {
    if (db->IndexOf(a.At(2)) < 0) throw Exception("no block named \"" + a.At(2) + "\"");
    names.push_back(db->GetTableName(db->IndexOf(a.At(2))));
  } else {
    for (int i = 0; i < db->GetCount(); ++i) names.push_back(db->GetTableName(i));
  }
  auto quote = [](const std::string& s) {
    std::string r = "\"";
    for (char c : s) r += c == '"' ? std::string("\"\"") : std::string(1, c);
    return r + "\"";
  };
  for (const auto& n : names) {
    auto m = db->Get(n);
    if (!m) {
      out << "-- " << n << ": not a table (a stored file, or unreadable)\n\n";
      if (a.Count() == 3) return 1;
      continue;
    }
    out << "CREATE TABLE " << quote(n) << " (\n";
    for (int c = 0; c < m->GetColumnCount(); ++c)
      out << "  " << quote(m->GetColumns(c)->Name()) << " " << TypeOf(m->GetColumns(c)->ColumnClass()).sqlName
          << (c + 1 < m->GetColumnCount() ? ",\n" : "\n");
    out << ");\n-- " << m->GetCount() << " rows\n\n";
  }
  return 0;
}

int CmdImport(const Args& a, std::ostream& out) {
  a.Expect(4, 4);
  a.Allow({"--pm"});
  auto m = MatrixFromCsv(ReadInput(a.At(3)));
  auto db = Open(a.At(1), a, false);
  db->Put(a.At(2), *m);
  db->SaveToFile(a.At(1));
  return 0;
}

int CmdExport(const Args& a, std::ostream& out) {
  a.Expect(3, 3);
  a.Allow({"--pm", "--format"});
  std::string format = a.Value("--format", "csv");
  if (format != "csv" && format != "json") throw UsageError("--format takes csv or json");
  auto db = Open(a.At(1), a);
  auto m = GetTable(*db, a.At(2));
  if (format == "csv") WriteCsv(*m, out); else WriteJsonRows(*m, out);
  return 0;
}

int CmdPutFile(const Args& a, std::ostream& out) {
  a.Expect(4, 4);
  a.Allow({"--pm"});
  TMemoryStream data(ReadInput(a.At(3)));
  auto db = Open(a.At(1), a);
  db->PutFile(a.At(2), data);
  db->SaveToFile(a.At(1));
  return 0;
}

int CmdGetFile(const Args& a, std::ostream& out) {
  a.Expect(4, 4);
  a.Allow({"--pm"});
  auto db = Open(a.At(1), a);
  if (db->IndexOf(a.At(2)) < 0) throw Exception("no block named \"" + a.At(2) + "\"");
  auto data = db->GetFile(a.At(2));  // refuses a table or a damaged block
  if (a.At(3) == "-") out.write(data->Data().data(), std::streamsize(data->Data().size()));
  else WriteFileAtomic(a.At(3), data->Data());
  return 0;
}

int CmdRm(const Args& a, std::ostream& out) {
  a.Expect(3, 3);
  a.Allow({"--pm"});
  auto db = Open(a.At(1), a);
  if (!db->Delete(a.At(2))) throw Exception("no block named \"" + a.At(2) + "\"");
  db->SaveToFile(a.At(1));
  return 0;
}

int RunDb(const std::vector<std::string>& words, std::ostream& out) {
  Args a(words, {"--ident", "--format"});
  if (a.Count() == 0) throw UsageError("missing command");
  const std::string& cmd = a.At(0);
  if (cmd == "new") return CmdNew(a, out);
  if (cmd == "info") return CmdInfo(a, out);
  if (cmd == "tables") return CmdTables(a, out);
  if (cmd == "schema") return CmdSchema(a, out);
  if (cmd == "import") return CmdImport(a, out);
  if (cmd == "export") return CmdExport(a, out);
  if (cmd == "put-file") return CmdPutFile(a, out);
  if (cmd == "get-file") return CmdGetFile(a, out);
  if (cmd == "rm") return CmdRm(a, out);
  throw UsageError("unknown command '" + cmd + "'");
}

const bool registered = RegisterGroup({"db", "container database files: make, inspect, import, export", kUsage, RunDb});

}  // namespace
}  // namespace sharert::cli
