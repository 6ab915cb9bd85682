// Arbitrary text through the record text form and the delimited allowed-values list of an
// option: every input loads or is refused with the undo exception, never a crash or a hang.
// The input is split at the first NUL into the values and the column list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Share/undo/uPrjOption.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t nul = text.find('\0');
  std::string values = text.substr(0, nul);
  std::string columns = nul == std::string::npos ? std::string("{VarCode||Value||Sequence||Visible}") : text.substr(nul + 1);
  sharert::TPrjOption o;
  try {
    o.LoadFromString(values, columns);
    std::string back = o.ToString(columns);
    sharert::TPrjOption again;
    again.LoadFromString(back, columns);
  } catch (const sharert::TUndoException&) {
  }
  o.SetVirtualValue(values);
  o.SetVVStrings(*o.VVStrings());
  return 0;
}
