/*
 * Reads, edits and writes the quota-library registry, an XML file of regions (DekDQ), each holding
 * libraries (Dek) either directly or inside named groups (DekGroup). LoadFromFile parses the file
 * into DQs and remembers its declared encoding and line-break style, so SaveAs can write it back
 * the same way. The Add, Remove and Get methods work on that tree, and ClearNoDekGroupDQ prunes
 * empty groups and regions before every save. Stored paths resolve against the program folder, a
 * fixed table groups sub-regions under root regions for the list methods, and product variant 2
 * redirects three regions to another folder.
 */
#include "Share/libraries/uDekSetup.h"

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "Share/core/uCommon.h"
#include "Share/files/uZELKFilePath.h"
#include "Share/platform/Exception.h"
#include "Share/platform/IniFile.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/platform/TextCodec.h"

namespace sharert {
namespace fs = std::filesystem;

namespace {

// A stored folder or file text as a full native path: "X:..." is taken as it stands (a
// Windows absolute path), so is a native absolute path; anything else is relative to the
// program folder, with '\' separators.
std::string ResolveStored(const std::string& Stored) {
  // A colon in the second position marks a Windows absolute path, which is returned untouched on
  // any platform; for example, "D:\Lib" stays as it is.
  if (Stored.size() >= 2 && Stored[1] == ':') return Stored;
  std::string native = platform::NativePath(Stored);
  // A native absolute path is only normalised; for example, "/a/b/../c" becomes "/a/c".
  if (!native.empty() && native.front() == '/') return fs::path(native).lexically_normal().string();
  // Other texts are taken relative to the program folder, and lexically_normal folds the ".."
  // steps that stored paths use.
  return (fs::path(platform::ProgramFolder()) / native).lexically_normal().string();
}

std::string WithSlash(std::string S) {
  if (S.empty() || (S.back() != '/' && S.back() != '\\')) S += '/';
  return S;
}

// The region families: a root and its sub-regions, in list order.
struct TFamily {
  int32_t Root;
  std::vector<int32_t> Members;
};
const std::vector<TFamily>& Families() {
  // GetRootDQID maps a member back to its root, and GetSubDQIDs lists a root followed by its
  // members.
  static const std::vector<TFamily> f = {{101, {104, 106}}, {801, {802}}, {1601, {1602}}, {1901, {1902, 1903}}};
  return f;
}

// The value of the encoding pseudo-attribute of the XML declaration at the start of Bytes
// (after a UTF-8 byte-order mark); empty when there is none.
std::string DeclaredEncoding(std::string_view Bytes) {
  // The byte-order mark is skipped so that a file starting with one still shows its declaration.
  if (Bytes.substr(0, 3) == "\xEF\xBB\xBF") Bytes.remove_prefix(3);
  if (Bytes.substr(0, 5) != "<?xml") return {};
  // Only the declaration is searched: everything from "?>" on is dropped, so an encoding word
  // later in the document is ignored.
  Bytes = Bytes.substr(0, Bytes.find("?>"));
  size_t p = Bytes.find("encoding");
  if (p == std::string_view::npos) return {};
  // The value may use either quote, and the closing quote must match the opening one; for example,
  // encoding='GBK' gives GBK.
  p = Bytes.find_first_of("\"'", p);
  if (p == std::string_view::npos) return {};
  size_t e = Bytes.find(Bytes[p], p + 1);
  return e == std::string_view::npos ? std::string() : std::string(Bytes.substr(p + 1, e - p - 1));
}

// The encodings read as GBK (code page 936 and the standards it extends or stands for).
bool IsGbkName(const std::string& Name) {
  // Names are compared ignoring case, so "gbk" and "Gb2312" also count.
  for (const char* n : {"GB2312", "GBK", "GB18030", "CP936", "MS936", "WINDOWS-936", "X-GBK", "EUC-CN"})
    if (SameText(Name, n)) return true;
  return false;
}

bool IsPlumoRegion(int32_t DQID) { return DQID == 101 || DQID == 104 || DQID == 106; }

}  // namespace

// ---- TDek, TDekGroup, TDekDQ ----

std::string TDek::AbsoluteSource() const { return ResolveStored(Source); }

TDek* TDekGroup::GetDek(int32_t DekId) const {
  for (const auto& d : Deks)
    if (d->DekId == DekId) return d.get();
  return nullptr;
}

bool TDekGroup::RemoveDek(int32_t DekId) {
  for (auto it = Deks.begin(); it != Deks.end(); ++it)
    if ((*it)->DekId == DekId) {
      Deks.erase(it);
      return true;
    }
  return false;
}

TDek* TDekDQ::GetDek(int32_t DekId) const {
  for (const TItem& i : Items) {
    // Direct entries and grouped ones are searched in item order, and the first match in either
    // wins.
    if (i.Dek && i.Dek->DekId == DekId) return i.Dek.get();
    if (i.Group)
      if (TDek* d = i.Group->GetDek(DekId)) return d;
  }
  return nullptr;
}

bool TDekDQ::RemoveDek(int32_t DekId) {
  for (auto it = Items.begin(); it != Items.end(); ++it) {
    if (it->Dek && it->Dek->DekId == DekId) {
      Items.erase(it);
      return true;
    }
    // A group emptied this way stays in place until ClearNoDekGroupDQ runs on save.
    if (it->Group && it->Group->RemoveDek(DekId)) return true;
  }
  return false;
}

int32_t TDekDQ::DekCount() const {
  int32_t n = 0;
  for (const TItem& i : Items) n += i.Dek ? 1 : int32_t(i.Group->Deks.size());
  return n;
}

// Libraries come out in item order, with a group's members in place of the group.
std::vector<TDek*> TDekDQ::AllDeks() const {
  std::vector<TDek*> out;
  for (const TItem& i : Items) {
    if (i.Dek) out.push_back(i.Dek.get());
    if (i.Group)
      for (const auto& d : i.Group->Deks) out.push_back(d.get());
  }
  return out;
}

// ---- TDekSetup ----

TDekSetup::TDekSetup() {
  // The folder name comes from the AppConfig/Plumo_MC setting, with a built-in default name when
  // the setting is empty.
  std::string name = ReadIniValue(TOrvanFiles::SysConfigFile(), "AppConfig", "Plumo_MC");
  if (name.empty()) name = "三水";
  // The result is relative and ends in a separator like stored region Dir texts, so ResolveStored
  // and WithSlash treat it like any of them.
  PlumoDir = "..\\佛山" + name + "\\";
}

TDekSetup& DekSetup() {
  // Never destroyed: the library's finalisation still empties it after static objects go.
  static TDekSetup* setup = new TDekSetup;
  return *setup;
}

void TDekSetup::LoadFromFile(const std::string& FileName) {
  // State is cleared first, so a missing file leaves an empty registry named FileName that a later
  // Save writes to.
  DQs.clear();
  FFileName = FileName;
  FEncoding.clear();
  FCrLf = false;
  // A missing file is not an error, but any other path that is not a file is.
  if (platform::GetPathKind(FileName) == platform::PathKind::None) return;
  if (platform::GetPathKind(FileName) != platform::PathKind::File)
    throw Exception("\"" + FileName + "\" is not a file");
  std::string bytes = ReadFileBytes(FileName);
  // GBK text (declared, or undeclared bytes that are no UTF-8) is read as UTF-8 text.
  FEncoding = DeclaredEncoding(bytes);
  // A single CRLF anywhere marks the whole file as CRLF, which SaveAs then uses for every line
  // break.
  FCrLf = bytes.find("\r\n") != std::string::npos;
  pugi::xml_encoding encoding = pugi::encoding_auto;
  // Bytes are converted to UTF-8 when GBK is declared, or when nothing is declared and the bytes
  // are not valid UTF-8; in the second case FEncoding stays empty, so SaveAs writes UTF-8.
  if (IsGbkName(FEncoding) || (FEncoding.empty() && !IsValidUtf8(bytes))) {
    bytes = GbkToUtf8(bytes);
    encoding = pugi::encoding_utf8;
  } else if (SameText(FEncoding, "UTF-8")) {
    // A UTF-8 declaration is dropped because SaveAs writes UTF-8 for an empty FEncoding anyway;
    // other declared encodings are left to pugixml's detection.
    FEncoding.clear();
  }
  pugi::xml_document doc;
  pugi::xml_parse_result r = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, encoding);
  if (!r) throw Exception("\"" + FileName + "\" is not a readable registry: " + r.description());
  pugi::xml_node root = doc.document_element();
  if (!root) throw Exception("\"" + FileName + "\" is not a readable registry: no root element");
  // Reads the five stored attributes; DQID and GroupName are filled in afterwards from the
  // enclosing elements.
  auto readDek = [](pugi::xml_node n) {
    auto d = std::make_unique<TDek>();
    d->DekId = GetIntFromStr(n.attribute("DekId").value());
    d->DekName = n.attribute("DekName").value();
    d->VersionNumber = GetIntFromStr(n.attribute("VersionNumber").value());
    d->SetupDate = n.attribute("SetupDate").value();
    d->Source = n.attribute("Source").value();
    return d;
  };
  // Every element child of the root is taken as a region, whatever its name; inside a region only
  // Dek and DekGroup elements, in any case, are kept.
  for (pugi::xml_node r : root.children()) {
    if (r.type() != pugi::node_element) continue;
    auto dq = std::make_unique<TDekDQ>();
    dq->DQID = GetIntFromStr(r.attribute("DQID").value());
    dq->DQMC = r.attribute("DQMC").value();
    dq->Dir = r.attribute("Dir").value();
    for (pugi::xml_node c : r.children()) {
      if (c.type() != pugi::node_element) continue;
      TDekDQ::TItem item;
      if (SameText(c.name(), "DekGroup")) {
        item.Group = std::make_unique<TDekGroup>();
        item.Group->GroupName = c.attribute("GroupName").value();
        for (pugi::xml_node d : c.children())
          if (d.type() == pugi::node_element && SameText(d.name(), "Dek")) item.Group->Deks.push_back(readDek(d));
      } else if (SameText(c.name(), "Dek")) {
        item.Dek = readDek(c);
      } else {
        continue;
      }
      dq->Items.push_back(std::move(item));
    }
    // Each library takes its region's DQID and its group's name (empty outside a group), so these
    // fields match the tree after every load.
    for (TDekDQ::TItem& i : dq->Items) {
      if (i.Dek) {
        i.Dek->DQID = dq->DQID;
        i.Dek->GroupName.clear();
      }
      if (i.Group)
        for (auto& d : i.Group->Deks) {
          d->DQID = dq->DQID;
          d->GroupName = i.Group->GroupName;
        }
    }
    DQs.push_back(std::move(dq));
  }
  // Applied on every load; a later save writes out the redirected Dir and Source texts.
  ApplyPlumoRule();
}

void TDekSetup::ApplyPlumoRule() {
  // Only product variant 2 redirects, and the three regions get PlumoDir as their folder.
  if (ProductVariant != 2) return;
  const std::string from = ALL_QDs[0].Path;  // "..\广东\"
  for (int32_t id : {101, 104, 106}) {
    TDekDQ* dq = GetDekDQ(id);
    if (!dq) continue;
    dq->Dir = PlumoDir;
    for (TDek* d : dq->AllDeks()) {
      size_t at = d->Source.find(from);
      // Only the first occurrence of the first table path in each Source is replaced, so the rest
      // of the path, such as the file name, is kept.
      if (at != std::string::npos) d->Source.replace(at, from.size(), PlumoDir);
    }
  }
}

void TDekSetup::Save() { SaveAs(FFileName); }

void TDekSetup::SaveAs(const std::string& FileName) {
  // Empty groups and regions are removed from the tree itself, not just from the output.
  ClearNoDekGroupDQ();
  pugi::xml_document doc;
  // Back in the encoding the file declared when every text has a form there; otherwise (and
  // for a file that declared none) wholly UTF-8. Never a mix of the two.
  const bool gbk = IsGbkName(FEncoding);
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  pugi::xml_attribute declEncoding = decl.append_attribute("encoding");
  // A GBK-family name is written back as the file spelled it; every other case is declared UTF-8.
  declEncoding = gbk ? FEncoding.c_str() : "UTF-8";
  pugi::xml_node root = doc.append_child("Data");
  auto writeDek = [](pugi::xml_node parent, const TDek& d) {
    pugi::xml_node n = parent.append_child("Dek");
    n.append_attribute("DekId") = d.DekId;
    n.append_attribute("DekName") = d.DekName.c_str();
    n.append_attribute("VersionNumber") = d.VersionNumber;
    n.append_attribute("SetupDate") = d.SetupDate.c_str();
    n.append_attribute("Source") = d.Source.c_str();
  };
  for (const auto& dq : DQs) {
    pugi::xml_node r = root.append_child("DekDQ");
    r.append_attribute("DQID") = dq->DQID;
    r.append_attribute("DQMC") = dq->DQMC.c_str();
    r.append_attribute("Dir") = dq->Dir.c_str();
    for (const TDekDQ::TItem& i : dq->Items) {
      if (i.Dek) writeDek(r, *i.Dek);
      if (i.Group) {
        pugi::xml_node g = r.append_child("DekGroup");
        g.append_attribute("GroupName") = i.Group->GroupName.c_str();
        for (const auto& d : i.Group->Deks) writeDek(g, *d);
      }
    }
  }
  auto render = [&] {
    std::ostringstream text;
    // The document is always rendered as UTF-8 first, because the tree holds UTF-8 texts; GBK
    // conversion works on the finished bytes.
    doc.save(text, "  ", pugi::format_default, pugi::encoding_utf8);
    std::string t = text.str();
    if (!FCrLf) return t;
    std::string crlf;  // line breaks inside values are written as character references
    for (char c : t) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
  };
  std::string bytes = render();
  if (gbk) {
    std::string converted;
    // If any character has no GBK form, the declaration switches to UTF-8 and the document is
    // rendered again, so the bytes always match their declaration.
    if (TryUtf8ToGbk(bytes, converted)) {
      bytes = std::move(converted);
    } else {
      declEncoding = "UTF-8";
      bytes = render();
    }
  }
  WriteFileAtomic(FileName, bytes);
  FFileName = FileName;
  // After a fallback to UTF-8, FEncoding is emptied so later saves declare UTF-8 from the start.
  if (gbk && !SameText(declEncoding.value(), FEncoding)) FEncoding.clear();
}

TDekDQ* TDekSetup::AddDQ(int32_t DQID) {
  // An existing region is returned as it is. A new one takes its name and folder from the built-in
  // table, and an unknown DQID (Id 0) adds nothing and returns null.
  if (TDekDQ* dq = GetDekDQ(DQID)) return dq;
  TDQInfo info = DefaultDQInfo(DQID);
  if (info.Id == 0) return nullptr;
  auto dq = std::make_unique<TDekDQ>();
  dq->DQID = DQID;
  dq->DQMC = info.Name;
  dq->Dir = info.Path;
  DQs.push_back(std::move(dq));
  return DQs.back().get();
}

TDekGroup* TDekSetup::AddGroup(int32_t DQID, const std::string& GroupName) {
  TDekDQ* dq = AddDQ(DQID);
  if (!dq) return nullptr;
  if (TDekGroup* g = GetDekGroup(DQID, GroupName)) return g;
  TDekDQ::TItem item;
  item.Group = std::make_unique<TDekGroup>();
  item.Group->GroupName = GroupName;
  dq->Items.push_back(std::move(item));
  return dq->Items.back().Group.get();
}

bool TDekSetup::AddDek(std::unique_ptr<TDek> Dek) {
  if (!Dek) return false;
  TDekDQ* dq = AddDQ(Dek->DQID);
  if (!dq) return false;
  // A library with a GroupName joins that group, created on demand and matched ignoring case;
  // AddDQ has already succeeded, so AddGroup cannot return null here.
  if (!Dek->GroupName.empty()) {
    TDekGroup* g = AddGroup(Dek->DQID, Dek->GroupName);
    g->Deks.push_back(std::move(Dek));
  } else {
    TDekDQ::TItem item;
    item.Dek = std::move(Dek);
    dq->Items.push_back(std::move(item));
  }
  return true;
}

bool TDekSetup::RemoveDek(int32_t DekId) {
  for (const auto& dq : DQs)
    if (dq->RemoveDek(DekId)) return true;
  return false;
}

void TDekSetup::ClearNoDekGroupDQ() {
  for (auto& dq : DQs)
    for (size_t i = dq->Items.size(); i-- > 0;)
      if (dq->Items[i].Group && dq->Items[i].Group->Deks.empty()) dq->Items.erase(dq->Items.begin() + ptrdiff_t(i));
  for (size_t i = DQs.size(); i-- > 0;)
    if (DQs[i]->Items.empty()) DQs.erase(DQs.begin() + ptrdiff_t(i));
}

TDek* TDekSetup::GetDek(int32_t DekId) const {
  for (const auto& dq : DQs)
    if (TDek* d = dq->GetDek(DekId)) return d;
  return nullptr;
}

TDekDQ* TDekSetup::GetDekDQ(int32_t DQID) const {
  for (const auto& dq : DQs)
    if (dq->DQID == DQID) return dq.get();
  return nullptr;
}

TDekGroup* TDekSetup::GetDekGroup(int32_t DQID, const std::string& GroupName) const {
  TDekDQ* dq = GetDekDQ(DQID);
  if (!dq) return nullptr;
  for (const TDekDQ::TItem& i : dq->Items)
    if (i.Group && SameText(i.Group->GroupName, GroupName)) return i.Group.get();
  return nullptr;
}

int32_t TDekSetup::DekCount() const {
  int32_t n = 0;
  for (const auto& dq : DQs) n += dq->DekCount();
  return n;
}

TDQInfo TDekSetup::DefaultDQInfo(int32_t DQID) const {
  // Unknown regions give Id 0 with empty texts, which AddDQ treats as failure.
  const TDQInfo* q = FindDQInfo(DQID);
  if (!q) return TDQInfo{0, "", ""};
  TDQInfo info = *q;
  if (ProductVariant == 2 && IsPlumoRegion(DQID)) info.Path = PlumoDir.c_str();
  return info;
}

std::string TDekSetup::DQMC(int32_t DQID) const {
  if (TDekDQ* dq = GetDekDQ(DQID)) return dq->DQMC;
  return DefaultDQInfo(DQID).Name;
}

std::string TDekSetup::DQPath(const TDekDQ& DQ) const { return WithSlash(ResolveStored(DQ.Dir)); }

std::string TDekSetup::DQPath(int32_t DQID) const {
  if (TDekDQ* dq = GetDekDQ(DQID)) return DQPath(*dq);
  TDQInfo info = DefaultDQInfo(DQID);
  return WithSlash(ResolveStored(info.Path));
}

std::string TDekSetup::DQDirName(int32_t DQID) const {
  // Trailing '/' characters are stripped before the last component is taken, so "/p/Lib/" gives
  // "Lib"; a path with no '/' is returned whole.
  std::string path = DQPath(DQID);
  while (!path.empty() && path.back() == '/') path.pop_back();
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int32_t TDekSetup::GetRootDQID(int32_t DQID) {
  // For example, 104 gives 101 and 1902 gives 1901; a root, or a region in no family, is its own
  // root.
  for (const TFamily& f : Families())
    if (std::find(f.Members.begin(), f.Members.end(), DQID) != f.Members.end()) return f.Root;
  return DQID;
}

std::vector<int32_t> TDekSetup::GetSubDQIDs(int32_t DQID) {
  // The region comes first, then its members if it is a root: 101 gives 101, 104, 106, while a
  // member gives only itself.
  std::vector<int32_t> out{DQID};
  for (const TFamily& f : Families())
    if (f.Root == DQID) out.insert(out.end(), f.Members.begin(), f.Members.end());
  return out;
}

int TDekSetup::CompareDek(const TDek& A, const TDek& B) {
  if (&A == &B) return 0;
  // Higher DQIDs sort first; for example, region 801 comes before 101.
  if (A.DQID != B.DQID) return B.DQID > A.DQID ? 1 : -1;
  const bool ta = A.GroupName.find("传统") != std::string::npos;
  const bool tb = B.GroupName.find("传统") != std::string::npos;
  // Groups whose name contains the marker text sort after all other groups of the region.
  if (ta != tb) return ta ? 1 : -1;
  // Otherwise group names go in reverse CompareText order, then by GetSpecCode and DekId, both
  // ascending.
  if (int c = CompareText(A.GroupName, B.GroupName)) return -c;
  const int32_t sa = GetSpecCode(A.DekId), sb = GetSpecCode(B.DekId);
  if (sa != sb) return sa < sb ? -1 : 1;
  if (A.DekId != B.DekId) return A.DekId < B.DekId ? -1 : 1;
  return 0;
}

void TDekSetup::SortDeks(std::vector<TDek*>& Deks) {
  // stable_sort keeps the input order of libraries with equal region, group name and DekId.
  std::stable_sort(Deks.begin(), Deks.end(), [](const TDek* a, const TDek* b) { return CompareDek(*a, *b) < 0; });
}

std::vector<TDekListItem> TDekSetup::LoadDekList(int32_t DQID) const {
  std::vector<TDekListItem> out;
  // Each region of the family is listed in turn and sorted on its own, so all of the root's
  // libraries come before a member's.
  for (int32_t id : GetSubDQIDs(DQID)) {
    TDekDQ* dq = GetDekDQ(id);
    if (!dq) continue;
    std::vector<TDek*> deks = dq->AllDeks();
    SortDeks(deks);
    for (TDek* d : deks) out.push_back({d->DekName, d->DekId});
  }
  return out;
}

// All regions' libraries are sorted together, so CompareDek's region order decides the overall
// order.
std::vector<TDekListItem> TDekSetup::LoadDekList() const {
  std::vector<TDek*> deks;
  for (const auto& dq : DQs) {
    std::vector<TDek*> part = dq->AllDeks();
    deks.insert(deks.end(), part.begin(), part.end());
  }
  SortDeks(deks);
  std::vector<TDekListItem> out;
  for (TDek* d : deks) out.push_back({d->DekName, d->DekId});
  return out;
}

std::vector<TDekListItem> TDekSetup::LoadDQList() const {
  std::vector<TDekListItem> out;
  for (const auto& dq : DQs) {
    const TDekDQ* shown = dq.get();
    // A member region present alongside its root is shown as that root, and each shown region
    // appears once, in first-seen order; a member whose root is absent is shown as itself.
    int32_t root = GetRootDQID(dq->DQID);
    if (root != dq->DQID)
      if (TDekDQ* r = GetDekDQ(root)) shown = r;
    bool present = false;
    for (const TDekListItem& i : out) present = present || i.Id == shown->DQID;
    if (!present) out.push_back({shown->DQMC, shown->DQID});
  }
  return out;
}

std::vector<std::string> TDekSetup::GetStrListByDelimiter(const std::string& Text, char Delimiter, bool SkipEmpty) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t at = Text.find(Delimiter, start);
    std::string piece = Text.substr(start, at == std::string::npos ? std::string::npos : at - start);
    // Empty pieces are kept unless SkipEmpty is set: "a,,b" gives "a", "", "b", and an empty Text
    // gives one empty piece, or none with SkipEmpty.
    if (!(SkipEmpty && piece.empty())) out.push_back(piece);
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return out;
}

}  // namespace sharert
