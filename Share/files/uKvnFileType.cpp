/*
 * Classifies container ident strings into file kinds and format tags. It also builds the paths of
 * the two standard template databases in the program folder.
 */
#include "Share/files/uKvnFileType.h"

#include "Share/platform/Platform.h"

namespace sharert {

TKvnFileKind KvnFileKindOfIdent(std::string_view ident) {
  // Each check is an exact equality against the known idents; any ident not listed is Unknown.
  if (ident == IDENT_ZKY2016 || ident == IDENT_ZKY2013 || ident == IDENT_VARN) return TKvnFileKind::UnitProject;
  if (ident == IDENT_ZEL2016 || ident == IDENT_ZEL2013 || ident == IDENT_ZEL2)
    return TKvnFileKind::UnitProjectWithCopies;
  if (ident == IDENT_ZKG2016 || ident == IDENT_ZKG2013 || ident == IDENT_PM)
    return TKvnFileKind::ConstructionProject;
  if (ident == IDENT_DEK || ident == IDENT_QDK || ident == IDENT_BCK || ident == IDENT_SYS) return TKvnFileKind::Library;
  return TKvnFileKind::Unknown;
}

std::string FileTypeTagOfIdent(std::string_view ident) {
  // Only the unit-project idents, with or without copies, have tags; construction-project and
  // library idents give an empty string.
  static const struct { const char* ident; const char* tag; } kTags[] = {
      {IDENT_VARN, "Zky2"}, {IDENT_ZKY2013, "Zky3"}, {IDENT_ZKY2016, "Zky4"},
      {IDENT_ZEL2, "Zel2"}, {IDENT_ZEL2013, "Zel3"}, {IDENT_ZEL2016, "Zel4"},
  };
  for (const auto& t : kTags)
    if (ident == t.ident) return t.tag;
  return {};
}

namespace {
const std::string& KeptProgramFolder() {
  // The program folder is looked up once, on first use, and kept for later calls; C++ makes this
  // static initialisation thread-safe.
  static const std::string folder = platform::ProgramFolder();
  return folder;
}
}  // namespace

// No separator is added here, so the path relies on the kept folder ending in one.
std::string StdPrjMB() { return KeptProgramFolder() + "GCMB.mdb"; }
std::string StdSpgMB() { return KeptProgramFolder() + "JSMB.mdb"; }

}  // namespace sharert
