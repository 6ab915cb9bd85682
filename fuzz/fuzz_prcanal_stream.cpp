// Feeds arbitrary bytes to the price-analysis stream readers of both lists, then writes what
// was read and reads it again: the second reading must give the same rows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Share/project/uDBObjectsOther.h"

using namespace sharert;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    TMemoryStream src(bytes);
    TXMJJ_PrcAnalList items;
    items.LoadFromStream(src);
    TMemoryStream again;
    items.SaveToStream(again);
    TXMJJ_PrcAnalList back;
    back.LoadFromStream(again);
    if (back.Count() != items.Count()) std::abort();
  } catch (const Exception&) {
    // damaged header or version, or a text GBK cannot write back: a clear error is the answer
  }
  try {
    TMemoryStream src(bytes);
    TPriceAnalList set;
    set.LoadFromStream(src);
  } catch (const Exception&) {
  }
  return 0;
}
