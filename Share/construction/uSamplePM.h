// Sample construction projects for tests, benchmarks and the demonstration: buildings as
// individual projects, each with unit projects of the kinds building, decoration and
// installation (generated sample unit projects), properties of every unit, other fees and
// other equipment fees, options and the sums. The same seed and sizes always give the same
// project.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace sharert {

class TPMProject;

// A new construction project in memory with Units unit projects of ItemsPerUnit budget items
// each (at least 3), its sums computed. Not yet saved.
std::unique_ptr<TPMProject> NewSamplePM(uint64_t Seed, int32_t Units, int32_t ItemsPerUnit = 60);
// NewSamplePM written to Dir + "样例建设项目.Zkg4" (Dir is created); returns the file's path.
// OutFile: in out-file mode, the unit projects as files in the folder "样例建设项目" beside it;
// the container's 1,000 blocks hold at most about 950 embedded unit projects besides the tables.
std::string MakeSamplePM(const std::string& Dir, uint64_t Seed, int32_t Units, int32_t ItemsPerUnit = 60,
                         bool OutFile = false);

}  // namespace sharert
