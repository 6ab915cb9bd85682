// Test fixture for code that writes beside the program (logs, relative paths): the program
// folder is a fresh temporary folder for each test and is removed afterwards.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Share/platform/Platform.h"

namespace testrec {

class TempProgramFolder : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = sharert::platform::TempFolder() + sharert::platform::NewGuidString() + "/";
    std::filesystem::create_directories(dir_);
    sharert::platform::SetProgramFolder(dir_);
  }
  void TearDown() override {
    sharert::platform::SetProgramFolder("");
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
};

}  // namespace testrec
