// Helpers of the fuzz targets.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace sharert::fuzz {

// The files a target writes for one input, removed when the input is done, on every way out:
// a target leaves nothing behind (the replay driver checks the temporary folder after each seed).
class TInputFiles {
public:
  TInputFiles(std::initializer_list<std::string> Paths) : FPaths(Paths) {}
  ~TInputFiles() {
    for (const std::string& p : FPaths) std::remove(p.c_str());
  }
  TInputFiles(const TInputFiles&) = delete;
  TInputFiles& operator=(const TInputFiles&) = delete;

private:
  std::vector<std::string> FPaths;
};

// One input written to a file of its own in the temporary folder (the same name for every
// input of a run), removed when the input is done. Ok() is false when it could not be written.
class TInputFile {
public:
  TInputFile(const std::string& Path, const uint8_t* Data, size_t Size) : FPath(Path), FFiles{Path} {
    if (FILE* f = std::fopen(Path.c_str(), "wb")) {
      FOk = (Size == 0 || std::fwrite(Data, 1, Size, f) == Size);
      FOk = std::fclose(f) == 0 && FOk;
    }
  }
  const std::string& Path() const { return FPath; }
  bool Ok() const { return FOk; }

private:
  std::string FPath;
  TInputFiles FFiles;
  bool FOk = false;
};

}  // namespace sharert::fuzz
