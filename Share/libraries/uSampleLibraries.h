// Realistic sample libraries for tests, benchmarks and the demonstration, deterministic from a
// seed: a quota library (chapters, items with compositions and prices for the default region
// and the sample region, resources with mixes, fee files, price analyses, dictionaries,
// monthly information prices), a bill library (bill items with work items and features), a
// supplementary library, a system library, an information-price library and two
// information-price files; the quota and supplementary libraries, the information-price library
// and the files carry the monthly prices of uSampleVocabulary.h (SampleMonthlyPrice).
// Codes and library ids are those of the sample projects (Share/project/uSampleVocabulary.h):
// every quota item, resource and bill item of a sample project of Items budget items (any
// seed) is found in the libraries made with the same Items, with the same name, unit and
// size (GG); with the same seed too, the same quota lines and the prices the project starts
// from (the records are made by the functions of uSampleVocabulary.h, which both sides call).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sharert {

struct TSampleLibraries {
  std::string Quota;          // "<id>.dek"
  std::string Bill;           // "<id>.qdk"
  std::string Supplementary;  // "userdata.bck"
  std::string System;         // "SysData.sdb"
  std::string InfoPrice;      // "xxjk.xjk"
  // Information-price files of the quota library for the sample's last year (2020): March in
  // the single-period layout ("xxj202003.xxj"), April to June monthly ("xxj2020q2.xxj").
  std::vector<std::string> InfoPriceFiles;
  int32_t QuotaItems = 0, Resources = 0, BillItems = 0;
  std::vector<std::string> Files() const {
    std::vector<std::string> all = {Quota, Bill, Supplementary, System, InfoPrice};
    all.insert(all.end(), InfoPriceFiles.begin(), InfoPriceFiles.end());
    return all;
  }
};

// The file names MakeSampleLibraries writes, in Dir (which must exist).
TSampleLibraries SampleLibraryFiles(const std::string& Dir);

// Writes the five libraries and the information-price files into Dir, each through a temporary file; an existing file of the
// same name is replaced. Items: the budget items of the sample projects they serve (at least
// 3); the quota library has that many items less its chapters.
// Resources: at least that many resources in the quota library (further sizes of the
// materials, beyond those the projects use; for benchmarks of large libraries).
TSampleLibraries MakeSampleLibraries(const std::string& Dir, uint64_t Seed, int32_t Items, int32_t Resources = 0);

}  // namespace sharert
