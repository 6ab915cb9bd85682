// Reads arbitrary bytes as a stream archive: open, list every record, look a name up, extract
// every record and check the archive. Damage must end in an exception, never a crash, hang or huge allocation.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/storage/uKvnFile.h"
#include "fuzz/FuzzSupport.h"

using namespace sharert;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string name = platform::NewTempFileName(".kvnfuzz");
  const fuzz::TInputFile in(name, data, size);
  if (!in.Ok()) return 0;
  const std::string& path = in.Path();
  try {
    TKvnFile archive(path, TKvnFile::fmOpenRead);
    try {
      archive.GetIndexByName("TXXJ");
    } catch (const Exception&) {
    }
    std::vector<TKvnRecordInfo> records;
    try {
      records = archive.GetRecords();
    } catch (const Exception&) {
    }
    for (const auto& r : records) {
      TMemoryStream out;
      try {
        archive.ExtractToStream(r.Index, out);
      } catch (const Exception&) {
      }
    }
    // Whatever the walk read, the check reads too, and it never counts more whole records.
    TKvnCheckResult check = archive.Check();
    if (check.WholeCount > int(check.Records.size()) || (check.Sound() && check.WholeEnd != check.FileSize))
      __builtin_trap();
    // Walk by hand as well: it must stop on any damage.
    archive.SetPosition(TKvnFile::kHeadSize);
    TKvnRecordInfo info;
    while (!archive.GetEOF() && archive.GetCurStreamInfo(info) && archive.NextStream()) {
    }
  } catch (const Exception&) {
  }
  return 0;
}
