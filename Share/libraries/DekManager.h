// The library manager: adds, changes and removes registered libraries and keeps the library
// projects that are open, most recently used first. Every other part reaches a quota or bill
// library through it (Dek_Mng()); it also answers the library requests of unit projects.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Share/libraries/BaseDekClasses.h"
#include "Share/libraries/uDekSetup.h"

namespace sharert {

// Results of TDekManager::ChangeDek.
enum TChangeDekResult : int32_t {
  cdOk = 0,
  cdSameFile = 1,     // "文件相同"
  cdNotLibrary = 2,   // "无效的定额库"
  cdMissingFile = 3,  // "文件不存在！"
  cdOtherLibrary = 4  // "不是相同定额库类型，不能改变定额库文件！"
};

class TDekManager {
public:
  explicit TDekManager(TDekSetup& Setup = DekSetup());
  ~TDekManager();
  TDekManager(const TDekManager&) = delete;
  TDekManager& operator=(const TDekManager&) = delete;

  TDekSetup& Setup() const { return FSetup; }

  // Registers the library file FileName; 0 on success with Dek the registered library, -1
  // when the file is missing ("文件不存在！") or no library ("指定的文件不是定额库文件！").
  // An id already registered raises "编号为%.8d的定额库已经存在". The registry is not saved.
  int32_t AddDek(const std::string& FileName, TDek*& Dek);
  // Points the registered library Dek (id DekId) at another file of the same library.
  int32_t ChangeDek(int32_t DekId, const std::string& FileName, TDek& Dek);
  // Closes the library's open project and removes it from the registry.
  void DelDek(int32_t DekId);

  // The open project of the library, or opens it (".dek": quota library, else bill library)
  // and puts it first; none when the library is not registered. A file that cannot be opened
  // raises.
  TBaseDekPrj* GetSysDek(int32_t DekId);
  // None for id 0; raises "这是清单库" for a bill library id; else GetSysDek.
  TBaseDekPrj* GetSysDekEx(int32_t DekId);

  TDek* GetDekInfo(int32_t DekId) const { return FSetup.GetDek(DekId); }
  // The registered name, else the id as eight digits.
  std::string GetDekName(int32_t DekId) const;
  std::vector<TDekListItem> GetDekList() const { return FSetup.LoadDekList(); }
  int32_t GetCount() const { return FSetup.DekCount(); }
  // SpecialtyFlag of the library's version row; when it cannot be opened, the letter of the
  // id's specialty code.
  std::string GetDekSpecialtyFlag(int32_t DekId);
  // The library file with the extension ".spt" when it exists, else the library's folder +
  // its region's name + ".spt"; "" for a library that is not registered.
  std::string GetTemplateFileName(int32_t DekId) const;
  // Bill library ids: specialty code 0 or 10.
  static bool IsQdk(int32_t DekId);
  // Reads the identity of a library file (version row: DekID, DEKMC, GroupName,
  // VersionNumber); Source becomes the path relative to the program folder. False when the
  // file has no version row with a library id; opening failures raise.
  bool GetDekFileInfo(const std::string& FileName, std::unique_ptr<TDek>& Dek) const;

  // Reloads the registry from its file ("DekSetup.xml" beside the program when it was never
  // loaded) and closes the open projects of libraries no longer registered.
  void RefreshDekMng();
  void RemoveDek(TBaseDekPrj* Prj);
  void FreeInvalidSysDek();

  // The open projects, most recently used first.
  int32_t OpenCount() const;
  TBaseDekPrj* Open(int32_t Index) const;

private:
  TBaseDekPrj* Find(int32_t DekId, bool MoveToFront);
  void Close(int32_t DekId);
  TDekSetup& FSetup;
  mutable std::recursive_mutex FMutex;
  std::vector<std::unique_ptr<TBaseDekPrj>> FDeks;
};

// The manager of the process, made on first use; its first use reads the registry file
// unless the host loaded one.
TDekManager& Dek_Mng();

// A library project of the file's kind: a quota library for ".dek" (any case), else a bill
// library; opened, not yet read.
std::unique_ptr<TBaseDekPrj> OpenDekFile(const std::string& FileName);

// A library file's path relative to the program folder, '\'-separated as the registry stores
// it; a file that shares no folder with the program keeps its full path.
std::string RelativeToProgram(const std::string& FileName);

// A library id as eight digits ("%.8d"), and a message with it in place of the message's
// "%s" or "%.8d".
std::string DekIdText(int32_t DekId);
std::string DekMessage(std::string_view Format, int32_t DekId);

// Messages of the manager.
inline constexpr const char* kDekFileMissing = "文件不存在！";
inline constexpr const char* kDekNotLibraryFile = "指定的文件不是定额库文件！";
inline constexpr const char* kDekExists = "编号为%.8d的定额库已经存在";
inline constexpr const char* kDekIsBillLibrary = "这是清单库";
inline constexpr const char* kDekInvalid = "无效的定额库";
inline constexpr const char* kDekSameFile = "文件相同";
inline constexpr const char* kDekOtherLibrary = "不是相同定额库类型，不能改变定额库文件！";

}  // namespace sharert
