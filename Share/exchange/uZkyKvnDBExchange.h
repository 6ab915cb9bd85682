// Older releases kept unit projects (".Zky") as Access databases. TZkyToVarn upgrades such a
// file (or its SQLite form) into a unit-project container; TVarnToZky writes a container
// project back into the Access form, which is written here as its SQLite form (the same tables
// and columns; uKvnDBExchange). The empty Access-form template comes from the project's table
// registry. Construction projects (TZkgToPM) follow with the construction-project unit.
#pragma once
#include <cstdint>
#include <string>

#include "Share/exchange/uKvnDBExchange.h"

namespace sharert {

class TZkyToVarn : public TMDBToKvnDB {
public:
  // "VersionNumber" of the source's "TVERSION" table (0 before it is read).
  int32_t VersionNumber() const { return FVersion; }

protected:
  bool WantTable(const std::string& tableName) override;
  void DoQueryData(const std::string& tableName, TDatabase& source, TMatrix& table, TFileDB& db) override;
  void DoAfterLoadMdbData(TFileDB& db, TDatabase& source) override;
  void DoBeforeSave(TFileDB& db) override;

private:
  int32_t FVersion = 0;
};

class TVarnToZky : public TKvnDBToMDB {
public:
  // The target format year (2006 selects version 1 of the price-analysis streams).
  int32_t Kind = 2006;

protected:
  // Every table of the project registry, plus the Access form's own "TBlobPrcAnal".
  void MakeTemplate(TDatabase& target) override;
  void DoQueryData(const std::string& tableName, TDatabase& target, TMatrix& table) override;
};

// The name an upgrade writes when none is given: the old name with the extension ext
// ("Zky4", "Zkg4"); while that file exists, "name(n).ext" with n = 2, 3, ...
std::string UpgradedFileName(const std::string& oldFile, const std::string& ext);

// Upgrades an old unit project (Access or its SQLite form) into a container; the first form
// picks the new name and returns it.
std::string UpgradeZkyToVarn(const std::string& oldFile, const TProgressEvent& progress);
void UpgradeZkyToVarn(const std::string& oldFile, const std::string& newFile, const TProgressEvent& progress);

// Writes the unit project container kvnFile as the Access form (its SQLite form) outFile.
void SaveKvnAsZky(const std::string& kvnFile, const std::string& outFile, int32_t kind,
                  const TProgressEvent& progress = {});

}  // namespace sharert
