// Realistic sample unit projects for tests, benchmarks and the demonstration: sections, bill
// items and quota items (5 to 15 compositions each) with Chinese names and units, a resource
// summary with mix ratios, fee files with their fee rows, options, additional information,
// indicator divisions and the view state. The same seed and size always give the same project.
// Its quota items, bill items and resources are those of the sample libraries of the same seed
// and size (Share/libraries/uSampleLibraries.h): the same names, units, specifications, quota
// lines and, as starting values, the library's prices of the project's region.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Share/project/uSampleVocabulary.h"  // TSampleRandom

namespace sharert {

class TProjectData;
class TBaseUndoObject;

struct TSampleCounts {
  int32_t Sections = 0;
  int32_t BillItems = 0;
  int32_t QuotaItems = 0;
  int32_t Compositions = 0;
  int32_t Resources = 0;
  int32_t MixRatios = 0;
  int32_t FeeFiles = 0;
  int32_t Fees = 0;
  // Every record of the project and its child lists.
  int64_t Records = 0;
};

// Fills an empty project: ItemCount budget items in all (sections, bill items, quota items;
// at least 3), generated from Seed. Returns what was made.
TSampleCounts MakeSampleProject(TProjectData& Project, uint64_t Seed, int32_t ItemCount);
// A new project filled by MakeSampleProject.
std::unique_ptr<TProjectData> NewSampleProject(uint64_t Seed, int32_t ItemCount);

// Every record reachable from Obj through the child lists of the undo interface, Obj included.
int64_t CountUndoRecords(const TBaseUndoObject& Obj);

// Compares two trees as the undo engine sees them: the same classes, equal property values
// (stored or not) and the same children in the same order, all the way down. On a difference
// Where (when given) tells the path and the property.
bool SameUndoTree(const TBaseUndoObject& A, const TBaseUndoObject& B, std::string* Where = nullptr);

}  // namespace sharert
