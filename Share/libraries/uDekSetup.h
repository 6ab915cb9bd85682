// The library registry: which quota and bill libraries are installed, by region and group,
// kept in "DekSetup.xml" beside the program. A library id has eight digits: region (1-4),
// specialty code (5-6) and a sequence (7-8); specialty 0 and 10 are bill libraries.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Share/core/uKvnConst.h"

namespace sharert {

// One registered library. DQID and GroupName are filled from where it stands in the registry.
class TDek {
public:
  int32_t DekId = 0;
  std::string DekName;
  int32_t VersionNumber = 0;
  std::string SetupDate;  // as stored
  std::string Source;     // library file, relative to the program folder (stored '\' form) or absolute
  int32_t DQID = 0;
  std::string GroupName;
  // The library file as a full native path.
  std::string AbsoluteSource() const;
};

class TDekGroup {
public:
  std::string GroupName;
  std::vector<std::unique_ptr<TDek>> Deks;
  TDek* GetDek(int32_t DekId) const;
  bool RemoveDek(int32_t DekId);
};

// A region of the registry: its libraries, directly or in groups, in file order.
class TDekDQ {
public:
  struct TItem {
    std::unique_ptr<TDekGroup> Group;  // exactly one of the two is set
    std::unique_ptr<TDek> Dek;
  };
  int32_t DQID = 0;
  std::string DQMC;
  std::string Dir;  // library folder, relative to the program folder (stored '\' form) or absolute
  std::vector<TItem> Items;

  // Direct libraries first in item order, descending into each group where it stands.
  TDek* GetDek(int32_t DekId) const;
  bool RemoveDek(int32_t DekId);
  int32_t DekCount() const;
  // Every library of the region, direct ones and those of every group, in item order.
  std::vector<TDek*> AllDeks() const;
};

// A line of a library or region list: the name shown and the id it stands for.
struct TDekListItem {
  std::string Name;
  int32_t Id = 0;
};

class TDekSetup {
public:
  // Reads the Plumo folder name from "Korvane.ini" beside the program (section AppConfig, key
  // Plumo_MC, default "三水").
  TDekSetup();

  // A missing file leaves the registry empty; a file that is not XML, or whose root is not
  // an element, raises an Exception naming the file. A file written on Windows is often GBK:
  // the encodings GB2312, GBK, GB18030 and CP936 named in its declaration are read as GBK, and
  // so is a file without a declared encoding whose bytes are not valid UTF-8.
  void LoadFromFile(const std::string& FileName);
  void Save();
  // Drops empty groups and regions, then writes the registry through a temporary file: in the
  // encoding its declaration named when it was read (GBK kept as GBK, with its declaration and
  // line ends) when every text has a form there, else wholly in UTF-8 with a UTF-8 declaration.
  void SaveAs(const std::string& FileName);
  const std::string& FileName() const { return FFileName; }

  // Registers Dek (taking it) under its region and group, creating either from the built-in
  // region table; false (Dek freed) when the region is in neither the registry nor the table.
  bool AddDek(std::unique_ptr<TDek> Dek);
  TDekDQ* AddDQ(int32_t DQID);  // none for a region the built-in table lacks
  TDekGroup* AddGroup(int32_t DQID, const std::string& GroupName);
  bool RemoveDek(int32_t DekId);
  void ClearNoDekGroupDQ();

  TDek* GetDek(int32_t DekId) const;
  TDekDQ* GetDekDQ(int32_t DQID) const;
  TDekGroup* GetDekGroup(int32_t DQID, const std::string& GroupName) const;
  int32_t DekCount() const;
  // The first row of the built-in table with that id (Id 0 when none); regions 101, 104 and
  // 106 get the Plumo folder in the Plumo edition.
  TDQInfo DefaultDQInfo(int32_t DQID) const;
  std::string DQMC(int32_t DQID) const;
  // The region's folder as a full native path ending in '/'.
  std::string DQPath(int32_t DQID) const;
  std::string DQPath(const TDekDQ& DQ) const;
  std::string DQDirName(int32_t DQID) const;
  static int32_t GetRootDQID(int32_t DQID);
  // The region itself first, then the members of its family.
  static std::vector<int32_t> GetSubDQIDs(int32_t DQID);

  std::vector<TDekListItem> LoadDQList() const;
  std::vector<TDekListItem> LoadDekList(int32_t DQID) const;
  std::vector<TDekListItem> LoadDekList() const;
  // The library order of the lists: negative when A goes first.
  static int CompareDek(const TDek& A, const TDek& B);
  static void SortDeks(std::vector<TDek*>& Deks);  // in the library order, stable

  static std::vector<std::string> GetStrListByDelimiter(const std::string& Text, char Delimiter,
                                                        bool SkipEmpty = false);

  std::vector<std::unique_ptr<TDekDQ>> DQs;
  // Set by the host; 2 is the Plumo edition, whose regions 101, 104 and 106 use PlumoDir.
  uint8_t ProductVariant = 0;
  std::string PlumoDir;  // stored form: "..\佛山<name>\"

  // The text form the registry was read in, kept for writing it back: the encoding named in
  // its declaration ("GB2312", "GBK", ...; empty for UTF-8 and for a file without one), and
  // whether its lines end in CR LF.
  const std::string& Encoding() const { return FEncoding; }

private:
  void ApplyPlumoRule();
  std::string FFileName;
  std::string FEncoding;
  bool FCrLf = false;
};

// The registry of the process (empty until loaded).
TDekSetup& DekSetup();

// Messages of the registry and its callers.
inline constexpr const char* kDekRegisterFailed = "注册编号为'%s'的定额库失败";
inline constexpr const char* kDekListBounds = "访问TDekList下标或上标越界！";
inline constexpr const char* kDekNotFound = "没有找到编号为'%s'的定额库";

}  // namespace sharert
