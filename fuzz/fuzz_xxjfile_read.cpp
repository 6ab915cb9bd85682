// Reads arbitrary bytes as an information-price file: the head fields, the terms and prices of
// either layout, the term text and the averages. Damage must end in an exception, never a
// crash, hang or huge allocation.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Share/platform/Platform.h"
#include "Share/pricing/uXXJFiles.h"
#include "Share/storage/uKvnFile.h"
#include "fuzz/FuzzSupport.h"

using namespace sharert;

namespace {
struct Quiet : INotifier {
  void Notify(Kind, const std::string&) override {}
} quiet;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetNotifier(&quiet);
  static const std::string name = platform::NewTempFileName(".xxj");
  const fuzz::TInputFile in(name, data, size);
  if (!in.Ok()) return 0;
  const std::string& path = in.Path();
  (void)TXxjFile::ValidXxjFile(path, 10010101);
  try {
    TXXJFile set;
    set.AddFile(path);
    TXXJFileItem& item = *set.Items(0);
    std::string all;
    for (const auto& t : item.Terms()) all += std::to_string(t->Term) + "=1;";
    item.SetTermInfos(all);
    set.CacultePrice();
    for (const auto& p : set.Prices()) (void)p->GetAvePrice();
    (void)set.GetXXJFileInfo();
  } catch (const Exception&) {
  }
  SetNotifier(nullptr);
  return 0;
}
