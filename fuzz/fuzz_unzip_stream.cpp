// Feeds arbitrary bytes to the whole-stream wrapper reader and to both record readers,
// walking the records one after another as the stream archive does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Share/storage/uZipStream.h"

using namespace sharert;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    TMemoryStream src(bytes), dst;
    // The whole input goes through the wrapper reader in one call, into a stream of its own.
    UnzipStream(src, dst);
  }
  {
    TMemoryStream src(bytes);
    // At most 64 records are read; the walk also stops when a record cannot be decompressed or
    // leaves the position where it was, so a reader that never advances cannot spin.
    for (int i = 0; i < 64 && src.Position() < src.GetSize(); ++i) {
      std::string name;
      int32_t len = 0;
      int64_t before = src.Position();
      GetCurStrmInfo(name, len, src);
      TMemoryStream out;
      if (!GetDecompStrm(out, src) || src.Position() == before) break;
    }
  }
  {
    TMemoryStream src(bytes);
    std::string name;
    int32_t len = 0;
    GetCurStrmInfo(name, len, src);
    // Reads one record head, then only skips to the next record.
    NextCmpStrm(src);
  }
  {
    TMemoryStream src(bytes);
    for (int i = 0; i < 64 && src.Position() < src.GetSize(); ++i) {
      std::string name;
      int32_t len = 0;
      int64_t before = src.Position();
      GetCurStrmInfoEx(name, len, src);
      TMemoryStream out;
      if (!GetDecompStrmEx(out, src) || src.Position() == before) break;
    }
  }
  {
    TMemoryStream src(bytes);
    // This is the only walk inside a try. An Exception or a negative position ends it.
    try {
      for (int i = 0; i < 64; ++i)
        if (NextStrmPos(src) < 0) break;
    } catch (const Exception&) {
    }
  }
  return 0;
}
