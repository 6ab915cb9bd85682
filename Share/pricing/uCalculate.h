// The calculation plug-ins: shared libraries in "CalPlugIns/" beside the program, loaded at
// library start. Each serves under a calculator type, a library id or a region id; a library
// gets the plug-in of its own id, else the one of its region.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Share/pricing/uICalculator.h"

namespace sharert {

// A file that is no plug-in of this contract: "%s 不是有效的计算插件。", with the reason.
class EInvalidCalculator : public ECalculatorError {
public:
  EInvalidCalculator(const std::string& FileName, std::string Reason)
      : ECalculatorError(FileName + " 不是有效的计算插件。"), FReason(std::move(Reason)) {}
  const std::string& Reason() const { return FReason; }

private:
  std::string FReason;
};

// One loaded plug-in.
class TCalculator {
public:
  // Loads the plug-in. A missing file raises EZELKError "计算插件文件不存在。"; a file that
  // cannot be loaded, lacks an entry point, was built for another contract version, or whose
  // entry points fail raises EInvalidCalculator, and nothing of it is called after that.
  explicit TCalculator(const std::string& FileName);
  ~TCalculator();
  TCalculator(const TCalculator&) = delete;
  TCalculator& operator=(const TCalculator&) = delete;

  const std::string& FileName() const { return FFileName; }
  const std::string& ShortName() const { return FShortName; }
  const std::string& FileExt() const { return FFileExt; }
  const std::string& PlugInPath() const { return FPlugInPath; }
  int32_t CalculatorType() const { return FCalculatorType; }
  uint32_t ContractVersion() const { return FContract; }
  IProjectCalculator* ProjectCalculator() { return FProjectCalculator.get(); }
  IDekCalculator* DekCalculator() { return FDekCalculator.get(); }

private:
  std::string FFileName, FShortName, FFileExt, FPlugInPath;
  void* FHandle = nullptr;
  int32_t FCalculatorType = 0;
  uint32_t FContract = 0;
  std::unique_ptr<IProjectCalculator> FProjectCalculator;
  std::unique_ptr<IDekCalculator> FDekCalculator;
};

// What loading one file gave: the plug-in's contract version and type, or why it was refused.
struct TPlugInReport {
  std::string FileName;
  bool Loaded = false;
  uint32_t ContractVersion = 0;
  int32_t CalculatorType = 0;
  std::string Error;
};

class TCalculatorList {
public:
  ~TCalculatorList() { ClearAndFreeItems(); }
  // Nothing when the folder does not exist; else the plug-ins of the folder (".so") replace
  // those loaded. A file that fails to load is skipped (LastReports says why).
  void LoadPlugIns(const std::string& Folder);
  // Files of Folder (not below it) whose extension is Ext, ASCII case ignored; names starting
  // with "." and folders are skipped. Appended in name order.
  static void SearchFileExt(const std::string& Folder, const std::string& Ext, std::vector<std::string>& List);
  void Add(std::unique_ptr<TCalculator> Calculator) { FItems.push_back(std::move(Calculator)); }
  int32_t Count() const { return int32_t(FItems.size()); }
  TCalculator* Items(int32_t Index) const { return FItems.at(size_t(Index)).get(); }
  void ClearAndFreeItems() { FItems.clear(); }
  const std::vector<TPlugInReport>& LastReports() const { return FReports; }

  // The plug-in of library DekId (its own id first, then its region); none when there is none.
  TCalculator* FindCalculator(int32_t DekId) const;
  IDekCalculator* Get_DekCalculator(int32_t DekId) const;
  // Without a plug-in the user is told "需要的计算插件不存在，请确认您使用的是否正确的应用程序！".
  IProjectCalculator* Get_PrjCalculator(int32_t DekId) const;

private:
  std::vector<std::unique_ptr<TCalculator>> FItems;
  std::vector<TPlugInReport> FReports;
};

// The process-wide list, loaded from <program folder>/CalPlugIns/ at library start.
TCalculatorList& CalculatorMng();
// The platform's extension of a plug-in file.
inline constexpr const char* kCalcPlugInExt = ".so";
inline constexpr const char* kCalcPlugInFolder = "CalPlugIns/";

}  // namespace sharert
