/*
 * Specialises the two converters for unit projects. TZkyToVarn keeps the blob table out of the
 * loop and takes the version from TVERSION. It adds PriceAnalysisID to old price-analysis tables,
 * refuses sources holding blob price analyses, and stamps the container before it is saved.
 * TVarnToZky builds its template from the project table registry and tags TVERSION. The free
 * functions drive both converters for upgrades and exports.
 */
#include "Share/exchange/uZkyKvnDBExchange.h"

#include <filesystem>

#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"
#include "Share/project/uProjectData.h"
#include "Share/project/uProjectSaver.h"
#include "Share/storage/KvnDatabase.h"
#include "interfaces/uASQLite3.h"
#include "interfaces/uMatrix.h"

namespace sharert {

namespace {

constexpr const char* kBlobPrcAnal = "TBlobPrcAnal";

}  // namespace

// ---- TZkyToVarn ----

bool TZkyToVarn::WantTable(const std::string& tableName) {
  // The price-analysis blobs are not a table of the container (checked after the loop).
  return !SameText(tableName, kBlobPrcAnal);
}

void TZkyToVarn::DoQueryData(const std::string& tableName, TDatabase& source, TMatrix& table, TFileDB& db) {
  if (SameText(tableName, "TVERSION")) {
    // Only the first row is read; an empty table or a missing column leaves FVersion at 0.
    if (TMColumn* v = table.GetColumn("VersionNumber"); v && table.GetCount() > 0) {
      table.First();
      FVersion = v->GetAsInteger();
    }
  } else if (SameText(tableName, "TPriceAnalysis") && !table.GetColumn("PriceAnalysisID")) {
    // Older files keep the price analysis under its fee file.
    TMColumn* id = table.AddColumn(TMColumnClass::Integer, "PriceAnalysisID");
    TMColumn* fee = table.GetColumn("FeeFileID");
    // Each row's new PriceAnalysisID copies its FeeFileID, and rows with a null FeeFileID are not
    // set. Without a FeeFileID column, the loop does not run at all.
    for (table.First(); fee && !table.Eof(); table.Next())
      if (!fee->IsNull()) id->SetAsInteger(fee->GetAsInt64());
  }
  // The base call stores the table and may clear it, so every change to the table must come before
  // it.
  TMDBToKvnDB::DoQueryData(tableName, source, table, db);
}

void TZkyToVarn::DoAfterLoadMdbData(TFileDB& db, TDatabase& source) {
  // Price analyses kept as blobs by the oldest releases: their stream is not converted here,
  // and dropping them would lose them, so such a file is refused.
  if (source.TableExists(kBlobPrcAnal)) {
    TMatrix blobs;
    // Read separately because WantTable kept this table out of the loop; an empty blob table is
    // accepted.
    source.ReadTable(kBlobPrcAnal, blobs);
    if (blobs.GetCount() > 0)
      throw Exception("\"" + source.FileName() + "\": the " + std::to_string(blobs.GetCount()) +
                      " price analyses stored in table \"TBlobPrcAnal\" cannot be converted; nothing was written");
  }
}

void TZkyToVarn::DoBeforeSave(TFileDB& db) {
  TMatrix info;
  info.AddColumn(TMColumnClass::String, "TableName");
  info.AddColumn(TMColumnClass::String, "Structon");
  info.Append();
  info.GetColumn("TableName")->SetAsString("TXMJJ_PrcAnal");
  info.GetColumn("Structon")->SetAsString(TProjectData::DetailTableStructon("TXMJJ_PrcAnal"));
  db.Put("TDetailTableInfo", info);
  // Replaces the empty ident and version 1 set by Save, so the container carries the source's
  // version (0 when none was read).
  db.SetIdent(kPrjIdentPlain);
  db.SetVersion(FVersion);
}

// ---- TVarnToZky ----

void TVarnToZky::MakeTemplate(TDatabase& target) {
  TPrjTableList& tables = Prj_Tables();
  for (int32_t i = 0; i < tables.Count(); ++i) {
    const TPrjTable* t = tables.Rows(i);
    // Tables that already exist are skipped, so the CREATE statements never collide with them.
    if (target.TableExists(t->TableName)) continue;
    target.ExecSQL(RecordTableDDL(t->TableName, t->ClassType));
  }
  target.ExecSQL("CREATE TABLE " + QuoteIdentifier(kBlobPrcAnal) +
                 " (\"ID\" INTEGER, \"XMJJ_ID\" INTEGER, \"PrcAnal\" BLOB)");
}

void TVarnToZky::DoQueryData(const std::string& tableName, TDatabase& target, TMatrix& table) {
  TKvnDBToMDB::DoQueryData(tableName, target, table);
  // Runs after the rows are written, so every TVERSION row gets FileType 'Zky'.
  if (SameText(tableName, "TVERSION")) target.ExecSQL("UPDATE \"TVERSION\" SET \"FileType\" = 'Zky'");
}

// ---- the upgrades ----

std::string UpgradedFileName(const std::string& oldFile, const std::string& ext) {
  std::filesystem::path p(oldFile);
  std::string stem = (p.parent_path() / p.stem()).string();
  std::string name = stem + "." + ext;
  // Tries stem.ext, then stem(2).ext, stem(3).ext and so on until the path does not exist. For
  // example, when "dir/a.Zky4" is taken, "dir/a.Zky" gives "dir/a(2).Zky4".
  for (int n = 2; platform::GetPathKind(name) != platform::PathKind::None; ++n)
    name = stem + "(" + std::to_string(n) + ")." + ext;
  return name;
}

std::string UpgradeZkyToVarn(const std::string& oldFile, const TProgressEvent& progress) {
  std::string name = UpgradedFileName(oldFile, "Zky4");
  UpgradeZkyToVarn(oldFile, name, progress);
  return name;
}

void UpgradeZkyToVarn(const std::string& oldFile, const std::string& newFile, const TProgressEvent& progress) {
  TZkyToVarn conv;
  conv.OnProgress = progress;
  // The old file is opened with an empty password.
  conv.LoadMDB(oldFile, "");
  // SaveAsNew is used, so an existing newFile is replaced whole rather than merged.
  conv.SaveAsNew(newFile);
}

void SaveKvnAsZky(const std::string& kvnFile, const std::string& outFile, int32_t kind, const TProgressEvent& progress) {
  TVarnToZky conv;
  conv.Kind = kind;
  conv.OnProgress = progress;
  conv.LoadKvnDB(kvnFile);
  // An empty template makes MakeTemplate create the tables, and the password is not used.
  conv.SaveAs(outFile, "", "");
}

}  // namespace sharert
