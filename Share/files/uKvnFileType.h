// The kinds of container files the suite reads and writes, told apart by the container's
// Ident, and the two template databases that sit beside the program.
#pragma once
#include <string>
#include <string_view>

namespace sharert {

// Container Idents. The saver writes the two 2016 kinds; the rest are read by the loaders.
inline constexpr const char* IDENT_ZKY2016 = "2016Zky";  // unit project
inline constexpr const char* IDENT_ZEL2016 = "2016Zel";  // unit project with embedded submitted copies
inline constexpr const char* IDENT_ZKY2013 = "2013Zky";
inline constexpr const char* IDENT_ZEL2 = "Zel2";
inline constexpr const char* IDENT_ZEL2013 = "2013Zel";
inline constexpr const char* IDENT_ZKG2013 = "2013Zkg";
inline constexpr const char* IDENT_ZKG2016 = "2016Zkg";  // construction project
inline constexpr const char* IDENT_PM = "PM";
inline constexpr const char* IDENT_VARN = "varn";        // the sibling product's unit project
// Library files: quota (and information-price), bill, supplementary and system libraries.
inline constexpr const char* IDENT_DEK = "Dek";
inline constexpr const char* IDENT_QDK = "Qdk";
inline constexpr const char* IDENT_BCK = "Bck";
inline constexpr const char* IDENT_SYS = "Sys";

enum class TKvnFileKind {
  Unknown,
  UnitProject,          // "2016Zky", "2013Zky", "varn"
  UnitProjectWithCopies,  // "2016Zel", "2013Zel", "Zel2": audit projects carrying submitted copies
  ConstructionProject,  // "2016Zkg", "2013Zkg", "PM"
  Library,              // "Dek", "Qdk", "Bck", "Sys"
};

// Idents compare exactly: the loaders tell kinds apart by case too.
TKvnFileKind KvnFileKindOfIdent(std::string_view ident);
// The file-type tag a unit project gets after loading a container of this Ident
// ("2016Zky" -> "Zky4"...); empty for an Ident that leaves the stored tag alone.
std::string FileTypeTagOfIdent(std::string_view ident);

// Template databases in the program's folder; the folder is taken on first use and kept.
std::string StdPrjMB();  // "GCMB.mdb"
std::string StdSpgMB();  // "JSMB.mdb"

}  // namespace sharert
