// Helpers of the fuzz targets.
#pragma once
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

}  // namespace sharert::fuzz
