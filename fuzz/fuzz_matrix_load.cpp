// Feeds arbitrary bytes to TMatrix::LoadFromStream: damaged input must end in a
// sharert::Exception, never in a crash, an out-of-bounds read or a huge allocation.
#include <cstddef>
#include <cstdint>

#include "interfaces/uMatrix.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sharert::TReadOnlyMemoryStream s(data, size);
  sharert::TMatrix m;
  try {
    m.LoadFromStream(s);
  } catch (const sharert::Exception&) {
    return 0;
  }
  // A table that loaded must be readable and must save again.
  for (m.First(); !m.Eof(); m.Next())
    for (int c = 0; c < m.GetColumnCount(); ++c) {
      sharert::TMColumn* col = m.GetColumns(c);
      (void)col->GetValue();
      (void)col->GetAsString();
      (void)col->GetAsFloat();
    }
  sharert::TMemoryStream out;
  m.SaveToStream(out);
  return 0;
}
