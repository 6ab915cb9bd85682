// Arbitrary bytes as the library registry "DekSetup.xml": every input loads a registry or
// raises the registry's exception, never a crash or a hang; a loaded registry answers its
// look-ups and lists and saves, and what it saves reads back as the same libraries.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Share/libraries/uDekSetup.h"
#include "fuzz/FuzzSupport.h"
#include "Share/platform/Exception.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sharert;
  static const std::string base = platform::TempFolder() + "fuzz_deksetup_" + std::to_string(getpid());
  const fuzz::TInputFiles files{base + ".xml", base + ".out.xml"};
  WriteFileAtomic(base + ".xml", std::string(reinterpret_cast<const char*>(data), size));
  TDekSetup s;
  try {
    s.LoadFromFile(base + ".xml");
  } catch (const Exception&) {
    return 0;
  }
  for (const auto& dq : s.DQs) {
    s.LoadDekList(dq->DQID);
    s.DQPath(dq->DQID);
    s.DQDirName(dq->DQID);
    for (TDek* d : dq->AllDeks()) s.GetDek(d->DekId);
  }
  s.LoadDekList();
  s.LoadDQList();
  s.SaveAs(base + ".out.xml");
  TDekSetup back;
  back.LoadFromFile(base + ".out.xml");
  if (back.DekCount() != s.DekCount()) std::abort();
  return 0;
}
