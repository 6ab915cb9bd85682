// Opens a construction project from arbitrary container bytes: its tables, its tree, every
// embedded unit project, the sums; then saves it to memory and opens that again.
//
// An input either raises, or opens; a unit project that cannot be read is named in the damage
// list, never skipped silently, and the saved image keeps every row of the tree.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Share/construction/PMProject.h"
#include "Share/platform/Exception.h"

using namespace sharert;

namespace {

[[noreturn]] void Fail(const char* What) {
  std::fprintf(stderr, "fuzz_pm_open: %s\n", What);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    TPMProject p;
    p.LoadFromMemory(bytes);
    p.LoadAll();
    p.CheckTree();
    int32_t failed = p.LoadAllUnitProject();
    if (failed > 0 && p.LoadDamage().empty()) Fail("a unit project failed to open without a damage entry");
    try {
      p.CalcAllProjects(0);
    } catch (const Exception&) {
    }
    const int32_t rows = p.GetTPrjMngs()->Count();
    std::string image = p.DoSaveAsMemory();
    TPMProject again;
    again.LoadFromMemory(image);
    if (again.GetTPrjMngs()->Count() != rows) Fail("the saved image lost rows of the tree");
  } catch (const Exception&) {
  }
  return 0;
}
