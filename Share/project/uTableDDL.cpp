#include "Share/project/uTableDDL.h"

#include <pugixml.hpp>

#include <filesystem>
#include <limits>
#include <system_error>

#include "Share/files/uZELKFilePath.h"
#include "Share/platform/Library.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/platform/TextCodec.h"
#include "Share/platform/Variant.h"
#include "Share/undo/RTTIManager.h"
#include "interfaces/uASQLite3.h"

namespace sharert {
namespace fs = std::filesystem;

namespace {

TTableDDLMng* g_DDLMng = nullptr;

bool EndsWithText(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

// "an integer in text"; anything else, including a number beyond 32 bits, reads as 0.
int32_t TypeFromText(const char* text) {
  int64_t v = 0;
  if (!TryStrToInt64(text, v)) return 0;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return 0;
  return int32_t(v);
}

// Installations written on Chinese Windows declare GB2312 or GBK, which the XML parser does not
// decode; those bytes, and undeclared bytes that are not UTF-8, are converted here. Files with
// a byte-order mark or in UTF-16/32 are left to the parser.
pugi::xml_encoding PrepareDocumentBytes(std::string& bytes) {
  const auto at = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100u; };
  if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return pugi::encoding_auto;
  if ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF)) return pugi::encoding_auto;
  if (at(0) == 0 || at(1) == 0) return pugi::encoding_auto;  // UTF-16/32 without a mark

  std::string declared;
  if (bytes.compare(0, 5, "<?xml") == 0) {
    const size_t end = bytes.find("?>");
    if (end != std::string::npos && end < 1024) {
      const std::string decl = LowerCase(std::string_view(bytes).substr(0, end));
      size_t p = decl.find("encoding");
      if (p != std::string::npos) {
        p = decl.find_first_of("\"'", p);
        if (p != std::string::npos) {
          const size_t q = decl.find(decl[p], p + 1);
          if (q != std::string::npos) declared = decl.substr(p + 1, q - p - 1);
        }
      }
    }
  }
  static const char* const kGbkNames[] = {"gb2312", "gbk", "gb18030", "cp936", "x-gbk", "windows-936"};
  for (const char* n : kGbkNames) {
    if (declared == n) {
      bytes = GbkToUtf8(bytes);
      return pugi::encoding_utf8;
    }
  }
  if (!declared.empty() && declared != "utf-8" && declared != "utf8") return pugi::encoding_auto;
  if (!IsValidUtf8(bytes)) bytes = GbkToUtf8(bytes);
  return pugi::encoding_utf8;
}

// One UTF-8 character starting at s[i]: its code point and length, or false for a damaged,
// overlong or surrogate sequence.
bool DecodeUtf8(std::string_view s, size_t i, char32_t& cp, size_t& len) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  char32_t min;
  if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; min = 0x80; }
  else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; min = 0x800; }
  else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; min = 0x10000; }
  else return false;
  if (i + len > s.size()) return false;
  for (size_t k = 1; k < len; ++k) {
    const unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (t & 0x3F);
  }
  return cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// Non-ASCII characters that separate or hide text rather than name something.
bool IsSpaceOrFormat(char32_t cp) {
  return cp <= 0xA0 || cp == 0xAD || cp == 0x1680 || cp == 0x180E || (cp >= 0x2000 && cp <= 0x200F) ||
         (cp >= 0x2028 && cp <= 0x202F) || (cp >= 0x205F && cp <= 0x206F) || cp == 0x3000 || cp == 0xFEFF ||
         (cp >= 0xFFF9 && cp <= 0xFFFB) || cp == 0xFFFE || cp == 0xFFFF;
}

// The name as it may appear in a message: controls shown as \xNN so that one log line stays one.
std::string Printable(std::string_view s) {
  std::string out;
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string MissingLine(std::string_view name, int32_t type) {
  return std::string(name) + " 未定义DDL; 类型" + std::to_string(type);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TTableDDLMng::TTableDDLMng() : TTableDDLMng(DefinitionFileName()) {}

TTableDDLMng::TTableDDLMng(const std::string& FileName) : FFileName(FileName) { LoadFromFile(FileName); }

TTableDDLMng::~TTableDDLMng() = default;

std::string TTableDDLMng::DefinitionFileName() { return TOrvanFiles::SysDataPath(-1) + "ReportTable.xml"; }

void TTableDDLMng::LoadFromFile(const std::string& FileName) {
  std::error_code ec;
  if (!fs::exists(FileName, ec)) return;  // an installation without report tables
  const auto fail = [&](const std::string& why) {
    MsgOut("表定义文件无法读取, 未加载任何表定义: " + FileName + ": " + why);
  };
  const auto size = fs::file_size(FileName, ec);
  if (ec) return fail(ec.message());
  if (size > kMaxDefinitionFileSize)
    return fail("文件过大 (" + std::to_string(size) + " 字节, 上限 " + std::to_string(kMaxDefinitionFileSize) + ")");
  std::string bytes;
  try {
    bytes = ReadFileBytes(FileName);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  if (bytes.size() > kMaxDefinitionFileSize) return fail("文件过大");  // grew while we looked

  const pugi::xml_encoding enc = PrepareDocumentBytes(bytes);
  pugi::xml_document doc;
  const pugi::xml_parse_result r = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, enc);
  if (!r) return fail(std::string("XML 格式错误: ") + r.description() + ", 位置 " + std::to_string(r.offset));

  // Built aside so that a failure part-way cannot leave half a file loaded.
  std::vector<std::unique_ptr<TTableDDL>> list;
  for (const pugi::xml_node& n : doc.document_element().children()) {
    if (n.type() != pugi::node_element) continue;
    list.push_back(std::make_unique<TTableDDL>(TypeFromText(n.attribute("Type").value()),
                                               n.attribute("TableName").value(), n.attribute("Script").value()));
  }
  FList = std::move(list);
}

TTableDDL* TTableDDLMng::Items(int32_t Index) const {
  if (Index < 0 || Index >= Count())
    throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
  return FList[size_t(Index)].get();
}

TTableDDL* TTableDDLMng::AddDDL(int32_t Type, const std::string& TableName, const std::string& Script) {
  FList.push_back(std::make_unique<TTableDDL>(Type, TableName, Script));
  return FList.back().get();
}

TTableDDL* TTableDDLMng::FindDDL(std::string_view TableName, int32_t Type) const {
  for (const auto& d : FList)
    if (SameText(d->TableName(), TableName) && (Type == 0 || d->Type() == Type)) return d.get();
  return nullptr;
}

std::string TTableDDLMng::GetDDLStr(std::string_view TableName, int32_t Type) const {
  const TTableDDL* d = FindDDL(TableName, Type);
  return d ? d->Script() : std::string();
}

void TTableDDLMng::RequireDefinitions(const std::vector<std::string>& TableNames) const {
  if (FList.empty() && !TableNames.empty())
    throw ETableDDLError("没有可用的表定义, 不能建表: 表定义文件 \"" + FFileName + "\" 不存在、无法读取或为空");
}

void TTableDDLMng::RunDDL(ISQLConnection& AdoConnection, const std::vector<std::string>& TableNames,
                          int32_t Type) {
  RequireDefinitions(TableNames);
  for (const std::string& name : TableNames) {
    const std::string script = GetDDLStr(name, Type);
    if (script.empty()) {
      MsgOut(MissingLine(name, Type));
      continue;
    }
    AdoConnection.ExecSQL(script);
  }
}

void TTableDDLMng::RunDDL(TASQLite3DB& SqliteDB, const std::vector<std::string>& TableNames, int32_t Type) {
  RequireDefinitions(TableNames);
  // The listed name is written into the script, so every one is checked before any runs.
  for (const std::string& name : TableNames)
    if (!IsPlainIdentifier(name))
      throw ETableDDLError("表名不是合法的标识符, 不能用于建表语句: \"" + Printable(name) + "\"");

  TASQLite3Query query(&SqliteDB);
  for (const std::string& name : TableNames) {
    const std::string lookup = LookupName(name);
    std::string script = GetDDLStr(lookup, Type);
    if (script.empty()) {
      MsgOut("创建表错误。" + MissingLine(name, Type));
      continue;
    }
    // Case folding is ASCII-only, so positions in the folded text are positions in the script.
    if (!lookup.empty()) {
      const size_t at = LowerCase(script).find(LowerCase(lookup));
      if (at != std::string::npos) script.replace(at, lookup.size(), name);
    }
    query.SetSQL(std::move(script));
    query.ExecSQL();
  }
}

std::string TTableDDLMng::LookupName(std::string_view TableName) {
  std::string_view s = TableName;
  if (EndsWithText(s, "_zky") || EndsWithText(s, "_snd")) s.remove_suffix(4);
  if (EndsWithText(s, "_pmsnd")) s.remove_suffix(6);
  return std::string(s);
}

bool TTableDDLMng::IsPlainIdentifier(std::string_view Name) {
  if (Name.empty()) return false;
  for (size_t i = 0; i < Name.size();) {
    const unsigned char c = static_cast<unsigned char>(Name[i]);
    if (c < 0x80) {
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
      ++i;
      continue;
    }
    char32_t cp;
    size_t len;
    if (!DecodeUtf8(Name, i, cp, len) || IsSpaceOrFormat(cp)) return false;
    i += len;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------

// The manager is made on first use rather than at library start: reading the definition file
// resolves the system data folder, which creates that folder, and a program that never writes
// a report database should not leave one beside itself.
TTableDDLMng& DDLMng() {
  InitializeLibrary();
  if (!g_DDLMng) {
    try {
      g_DDLMng = new TTableDDLMng;
    } catch (const std::exception& e) {
      // The folder rules of the program folder failed; reports go on without tables.
      MsgOut(std::string("表定义文件无法读取, 未加载任何表定义: ") + e.what());
      g_DDLMng = new TTableDDLMng(std::string());
    }
  }
  return *g_DDLMng;
}

namespace utableddl_unit {

void Fin() {
  MsgOut("uTableDDL finalization" + ModuleHandleText());
  delete g_DDLMng;
  g_DDLMng = nullptr;
  MsgOut("uTableDDL finalization...end");
}

}  // namespace utableddl_unit

}  // namespace sharert
