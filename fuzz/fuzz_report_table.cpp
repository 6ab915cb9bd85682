// Arbitrary bytes as the installation's report table definitions: every input loads some
// definitions or none (with one log line), never a crash, a hang or an outsized allocation.
// The look-ups then run on names taken from the input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "Share/platform/Platform.h"
#include "Share/project/uTableDDL.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string file =
      sharert::platform::TempFolder() + "fuzz_report_table_" + std::to_string(getpid()) + ".xml";
  const sharert::fuzz::TInputFiles files{file};
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  sharert::TTableDDLMng m(file);
  for (int32_t i = 0; i < m.Count() && i < 64; ++i) {
    const std::string& name = m.Items(i)->TableName();
    m.FindDDL(sharert::TTableDDLMng::LookupName(name), m.Items(i)->Type());
    sharert::TTableDDLMng::IsPlainIdentifier(name);
  }
  sharert::TTableDDLMng::IsPlainIdentifier(bytes);
  return 0;
}
