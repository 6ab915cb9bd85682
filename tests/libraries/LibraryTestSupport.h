// Shared by the library tests: a temporary folder that is also the program folder (so the
// system data folder and "report.ini" live in it), a captured diagnostic log and notifier,
// and small record classes covering every column kind.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Share/files/uZELKFilePath.h"
#include "Share/libraries/BaseDekClasses.h"
#include "Share/libraries/SysProject.h"
#include "Share/platform/Platform.h"

namespace testlib {

// Every column kind a library record has: i, f, s, b, t, m.
#define SHARERT_COLUMNS_TTESTDEK(X)                               \
  X(col, int32_t, ID, 0, ckInteger)                               \
  X(col, std::string, ZMBH, {}, ckString)                         \
  X(col, double, DJ, 0, ckFloat)                                  \
  X(col, bool, Flag, false, ckBoolean)                            \
  X(col, double, CreateTime, 0, ckDateTime)                       \
  X(col, std::string, DW, {}, ckString)                           \
  X(col, std::unique_ptr<sharert::TMemoryStream>, Note, std::make_unique<sharert::TMemoryStream>(), ckObject)
class TTestDek : public sharert::TBaseDek {
  SHARERT_PUBLISHED_CLASS(TTestDek, sharert::TBaseDek)
  SHARERT_COLUMNS(TTestDek, SHARERT_COLUMNS_TTESTDEK)
};

class TempFolder : public ::testing::Test {
protected:
  void SetUp() override {
    // The process's system library is opened from the program folder of the test that first
    // asks for it: each test starts without one, whatever ran before.
    sharert::sysproject_unit::Fin();
    dir_ = sharert::platform::TempFolder() + sharert::platform::NewGuidString() + "/";
    // The program folder one level down, so that the system data folder ("../SysData/")
    // is inside the test folder too.
    std::filesystem::create_directories(dir_ + "bin/");
    sharert::platform::SetProgramFolder(dir_ + "bin/");
    prevSink_ = sharert::SetMsgOutSink([this](const std::string& l) { log_.push_back(l); });
    prevNotifier_ = sharert::SetNotifier(&notes_);
  }
  void TearDown() override {
    sharert::sysproject_unit::Fin();
    sharert::SetNotifier(prevNotifier_);
    sharert::SetMsgOutSink(prevSink_);
    sharert::platform::SetProgramFolder("");
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return dir_ + name; }
  bool LogHas(const std::string& text) const {
    for (auto& l : log_)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  struct Notes : sharert::INotifier {
    std::vector<std::string> texts;
    void Notify(Kind, const std::string& text) override { texts.push_back(text); }
  };
  std::string dir_;
  std::vector<std::string> log_;
  Notes notes_;
  sharert::MsgSink prevSink_;
  sharert::INotifier* prevNotifier_ = nullptr;
};

}  // namespace testlib
