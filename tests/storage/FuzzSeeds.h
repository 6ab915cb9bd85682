// The fuzz corpus seeds of the storage readers are made by their tests, so that they follow
// the formats. SHARERT_WRITE_FUZZ_SEEDS=1 rewrites fuzz/corpus/<target>/; otherwise every
// committed seed is handed to check, which asserts that it still reads.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "Share/platform/Streams.h"

namespace storagetest {

inline void WriteOrCheckFuzzSeeds(const std::string& target, const std::map<std::string, std::string>& seeds,
                                  const std::function<void(const std::string& name, const std::string& bytes)>& check) {
  std::string dir = std::string(SHARERT_SOURCE_DIR) + "/fuzz/corpus/" + target + "/";
  const char* write = std::getenv("SHARERT_WRITE_FUZZ_SEEDS");
  for (const auto& [name, bytes] : seeds) {
    if (write && *write == '1') {
      std::filesystem::create_directories(dir);
      sharert::WriteFileAtomic(dir + name, bytes);
    } else if (std::filesystem::exists(dir + name)) {
      check(name, sharert::ReadFileBytes(dir + name));
    }
  }
}

}  // namespace storagetest
