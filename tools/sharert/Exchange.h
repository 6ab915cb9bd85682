// The exchange commands that live in other groups: `db import-mdb` (exchange.cpp) is added to
// the db group by db.cpp's Define, `project export-access` to the project group; `upgrade` is
// a group of its own.
#pragma once
#include <CLI/CLI.hpp>

namespace sharert::cli {

void DefineImportMdb(CLI::App& db);
// `project export-access`, added to the project group by project.cpp's Define.
void DefineExportAccess(CLI::App& project);

// The Access password: SHARERT_MDB_PASSWORD, or the first line of passwordFile when given.
// Never printed or logged.
std::string AccessPassword(const std::string& passwordFile);

}  // namespace sharert::cli
