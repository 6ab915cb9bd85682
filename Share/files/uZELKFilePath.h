// Where every file and folder that lives outside a project is found: backups, plug-ins,
// system data, region folders of the libraries, templates, settings files. Paths are full
// native paths under the program folder; folders end with '/'.
#pragma once
#include <functional>
#include <string>

namespace sharert {

// What the path rules need to know from the library registry. The registry installs its own
// answers when it starts; a member left empty answers from the built-in region table.
struct TFilePathResolver {
  std::function<std::string(int dqId)> DQPath;     // region folder, full path, trailing '/'
  std::function<std::string(int dqId)> DQDirName;  // last folder name of the region's folder
  std::function<int()> FirstDQId;                  // first registered region, 0 when none
  std::function<std::string(int dekId)> DekFile;   // file of a registered quota library, "" unknown
  std::function<bool()> IsOEMEdition;              // the OEM edition switch of the project utilities
};
// Returns the previous resolver. Passing a default-constructed one restores the built-in answers.
TFilePathResolver SetFilePathResolver(TFilePathResolver resolver);

// What the project-specific folders need from a unit project.
struct TPrjPathInfo {
  int DEKID = 0;            // quota library id of the project
  std::string DEKName;      // the library's name as the project stores it
  int BudgetMethod = 0;     // 0 定额计价, 1 综合计价, 2 地方清单计价, 9 清单计价
};

class TOrvanFiles {
public:
  TOrvanFiles() = delete;

  static std::string AutoBakPath();
  static std::string UserBakPath();
  static std::string UserStylePath();
  static std::string CalPulginPath();
  static std::string HelpFilePath();
  static std::string SysFuncHelpFile();
  static std::string JJKFilePath();
  static std::string ReportDocPath();
  static std::string TempPath();
  static void ClearTempPath();
  // Creates a new empty file in TempPath named Prefix + a unique part + "." + Extension
  // ("tmp" when Extension is empty) and returns its name.
  static std::string GetTempFile(const std::string& prefix, const std::string& extension = "");

  static std::string SysDataPath(int dqId);
  static std::string DekPath(int dqId);
  static std::string FunPluginPath(int dqId);
  static std::string BSCorpDLL();
  static std::string XXJFilePath(int dqId);
  static std::string FBFYFilePath(int dqId);
  static std::string TemplateFilePath(int dqId);
  static std::string JSXMTemplateFilePath(int dqId);
  static std::string JSXMTemplateFileDefault();  // "" when no template exists
  static std::string CommonDQPath();

  static std::string GetDir_ByDek(const TPrjPathInfo& prj);
  static std::string FeeFilePath(const TPrjPathInfo& prj);
  static std::string CSFYFilePath(const TPrjPathInfo& prj);
  static std::string DJFXFilePath(const TPrjPathInfo& prj);
  static std::string QFYFilePath(const TPrjPathInfo& prj);

  static std::string UserDataPath(int dqId);
  static std::string GetBCKFile();
  static std::string CompactZkyTemplate();
  static std::string PrcAnalTemplate();
  static std::string SysProjectFile();
  static std::string DTCatalogFile();
  static std::string GljOnlineRecFile();
  static std::string EmptyPrjFile2010();
  static std::string EmptyPrjSQLiteReport();
  static std::string SysConfigFile();
  static std::string OperatorConfigFile();
  static std::string DekSetupXml();
  static std::string SQLiteDLL();
  static std::string GetUpdatecfgFile();
  static std::string CloudLoginersFile();
  static int GetDefaultDQId();

  // The folder name of a budget method; empty for a method without one.
  static std::string BudgetMethodDir(int budgetMethod);
};

}  // namespace sharert
