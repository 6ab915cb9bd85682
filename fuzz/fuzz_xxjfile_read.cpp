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

using namespace sharert;

namespace {
const std::string& TempPath() {
  static const std::string path = platform::NewTempFileName(".xxj");
  return path;
}
struct Cleanup {
  ~Cleanup() { std::remove(TempPath().c_str()); }
} cleanup;
struct Quiet : INotifier {
  void Notify(Kind, const std::string&) override {}
} quiet;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetNotifier(&quiet);
  const std::string& path = TempPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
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
