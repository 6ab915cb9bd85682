// Hands arbitrary bytes to the calculation plug-in loader as a plug-in file: it must refuse
// them (EInvalidCalculator) before any entry point is called, never crash or load them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Share/platform/Platform.h"
#include "Share/pricing/uCalculate.h"
#include "fuzz/FuzzSupport.h"

using namespace sharert;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string name = platform::NewTempFileName(".so");
  const fuzz::TInputFile in(name, data, size);
  if (!in.Ok()) return 0;
  const std::string& path = in.Path();
  try {
    TCalculator calc(path);
    __builtin_trap();  // no byte string of these seeds is a plug-in of this contract
  } catch (const EInvalidCalculator&) {
  }
  return 0;
}
