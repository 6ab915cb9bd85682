// Hands arbitrary bytes to the calculation plug-in loader as a plug-in file: it must refuse
// them (EInvalidCalculator) before any entry point is called, never crash or load them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Share/platform/Platform.h"
#include "Share/pricing/uCalculate.h"

using namespace sharert;

namespace {
const std::string& TempPath() {
  static const std::string path = platform::NewTempFileName(".so");
  return path;
}
struct Cleanup {
  ~Cleanup() { std::remove(TempPath().c_str()); }
} cleanup;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = TempPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  try {
    TCalculator calc(path);
    __builtin_trap();  // no byte string of these seeds is a plug-in of this contract
  } catch (const EInvalidCalculator&) {
  }
  return 0;
}
