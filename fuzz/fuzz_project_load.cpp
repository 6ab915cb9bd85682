// Loads a unit project from arbitrary container bytes (tables, detail rows, embedded review
// copies, document contents), then saves it to memory and loads that again.
//
// Damage is never read as "no data": an input either raises, or loads with a non-empty damage
// list, or is whole: every block the container holds is a table or a stored file, no bytes lie
// outside the blocks, and every registered table block there gives a table. The saved image
// always loads without damage.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Share/platform/Exception.h"
#include "Share/project/uProjectData.h"
#include "Share/storage/KvnDatabase.h"
#include "interfaces/uMatrix.h"

using namespace sharert;

namespace {

[[noreturn]] void Fail(const char* What) {
  std::fprintf(stderr, "fuzz_project_load: %s\n", What);
  std::abort();
}

// Whether the container of these bytes holds nothing the loader could have missed.
bool Whole(const std::string& Bytes) {
  TMemoryStream s(Bytes);
  TFileDB db(s);
  if (!db.DamagedBlocks().empty() || !db.StrayBytes().empty()) return false;
  for (int i = 0; i < db.GetCount(); ++i)
    if (Prj_Tables().GetPrjTable(db.GetTableName(i)) && !db.Get(db.GetTableName(i))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TMemoryStream s(bytes);
  try {
    TProjectData p;
    p.LoadFromMemory(s);
    if (p.LoadDamage().empty() && !Whole(bytes)) Fail("a damaged input loaded without a damage list");
    std::unique_ptr<TFileDB> image = p.SaveToFileDB();
    TProjectData again;
    again.LoadFromMemory(image->Stream());
    if (!again.LoadDamage().empty()) Fail("the saved image of a loaded project reads as damaged");
  } catch (const Exception&) {
  }
  return 0;
}
