// Arbitrary packed record text (and, after the first NUL, an arbitrary column list) through
// the list reader, the one-record reader and the writer. Every input loads or is refused with
// an exception, never a crash or a hang; whatever the writer accepts reads back to the same
// text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Share/libraries/DekObjects.h"

using namespace sharert;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RegisterDekObjects();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t nul = text.find('\0');
  const std::string values = text.substr(0, nul);
  const std::string columns = nul == std::string::npos
                                  ? std::string("{HSLX||HSQBH||HSHBH||HSQGCL||HSHGCL||HSCZLX||HSXGMC||HSTHMCNR||RefGLJBH}")
                                  : text.substr(nul + 1);
  TCustomObjectClass cls = TDek_TZNHSMS::StaticClass();
  try {
    TDekObjList list;
    list.LoadFromString(values, columns, cls);
    std::string packed;
    try {
      packed = list.ToString(columns);
    } catch (const EPackedTextError&) {
      return 0;  // a value the form cannot hold: refused, nothing written
    }
    TDekObjList again;
    again.LoadFromString(packed, columns, cls);
    if (again.Count() != list.Count() || again.ToString(columns) != packed) {
      std::fprintf(stderr, "fuzz_packed_text: the written text does not read back\n");
      std::abort();
    }
    if (!values.empty()) list.LoadFromString(values, columns, cls, true, values.substr(0, values.size() / 2));
    TDek_TZNHSMS one;
    one.LoadFromString(columns, values);
  } catch (const Exception&) {
  }
  return 0;
}
