// Loads a unit project from arbitrary container bytes (tables, detail rows, embedded review
// copies, document contents), then saves it to memory and loads that again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Share/platform/Exception.h"
#include "Share/project/uProjectData.h"
#include "Share/storage/KvnDatabase.h"

using namespace sharert;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream s(std::string(reinterpret_cast<const char*>(data), size));
  try {
    TProjectData p;
    p.LoadFromMemory(s);
    std::unique_ptr<TFileDB> image = p.SaveToFileDB();
    TProjectData again;
    again.LoadFromMemory(image->Stream());
  } catch (const Exception&) {
  }
  return 0;
}
