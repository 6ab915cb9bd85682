// The regions whose quota libraries the suite knows, with the folder (relative to the program
// folder) where each region's libraries live, and the names and letters of the construction
// specialties that make up the middle digits of a library identifier.
#pragma once
#include <cstdint>
#include <string>

namespace sharert {

struct TDQInfo {
  int32_t Id;
  const char* Name;
  const char* Path;  // stored form: "..\" + folder + "\"; read it through platform::NativePath
};

constexpr int ALL_QDs_Count = 52;
extern const TDQInfo ALL_QDs[ALL_QDs_Count];

// The first row with that region id (Id 1403 occurs twice: the second row is never found);
// nullptr when the region is not in the table.
const TDQInfo* FindDQInfo(int32_t id);

// Specialties of quota libraries, codes 1 to 7 (index 0 of the arrays is unused and empty).
constexpr int SpecialtyTypeMin = 1;
constexpr int SpecialtyTypeMax = 7;
extern const char* const SpecialtyTypeName[SpecialtyTypeMax + 1];
extern const char* const SpecialtyTypeFlags[SpecialtyTypeMax + 1];

}  // namespace sharert
