// Stands in for libFuzzer in the ordinary build: feeds every file of the folders (or the files)
// named on the command line to the target's entry point once, so that the seed corpus runs
// under gcc and the sanitizers with the rest of the tests. A folder without seeds is an error:
// every target has some. The seeds run with a temporary folder (TMPDIR) of their own, which
// every seed must leave empty: a file left there is an error that names the seed.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER_OR_FILE...\n", argv[0]);
    return 2;
  }
  std::vector<fs::path> seeds;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    if (!fs::is_directory(argv[i], ec)) {
      seeds.emplace_back(argv[i]);
      continue;
    }
    size_t before = seeds.size();
    for (const auto& e : fs::directory_iterator(argv[i]))
      if (e.is_regular_file()) seeds.push_back(e.path());
    if (seeds.size() == before) {
      std::fprintf(stderr, "no seeds in %s\n", argv[i]);
      return 1;
    }
  }
  std::sort(seeds.begin(), seeds.end());
  const char* parent = std::getenv("TMPDIR");
  std::string temp = std::string(parent && *parent ? parent : "/tmp") + "/sharert-replay-XXXXXX";
  if (!mkdtemp(temp.data())) {
    std::perror("cannot make a temporary folder");
    return 1;
  }
  setenv("TMPDIR", temp.c_str(), 1);
  size_t left = 0;
  for (const auto& p : seeds) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", p.c_str());
      return 1;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "%s (%zu bytes)\n", p.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    for (const auto& e : fs::directory_iterator(temp)) {
      std::fprintf(stderr, "%s left %s in the temporary folder\n", p.c_str(), e.path().filename().c_str());
      fs::remove_all(e.path());
      ++left;
    }
  }
  fs::remove(temp);
  if (left > 0) {
    std::fprintf(stderr, "replayed %zu seeds; %zu files left in the temporary folder\n", seeds.size(), left);
    return 1;
  }
  std::fprintf(stderr, "replayed %zu seeds\n", seeds.size());
  return 0;
}
