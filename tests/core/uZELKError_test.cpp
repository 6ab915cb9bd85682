/*
 * Checks how EZELKError builds its location text from an object, a unit name or nothing. For an
 * object it uses the object's ClassName() or else its dynamic type. The message comes from text or
 * from a wrapped std::exception, and the error can be caught as the platform Exception. ErrorLog
 * writes entries to ErrorLog.txt in the temporary program folder with the newest entry first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "Share/core/uZELKError.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "tests/core/TempProgramFolder.h"

using namespace sharert;

namespace {

// This type has a ClassName() member and no virtual table, and the location takes that member's
// text rather than the C++ type name.
struct TNamed {
  const char* ClassName() const { return "TNamedRecord"; }
};
// The base is polymorphic, so the error can find the most-derived class through a base pointer.
struct TPlain {
  virtual ~TPlain() = default;
};
struct TDerived : TPlain {};

class ErrorLogFolder : public testrec::TempProgramFolder {
protected:
  // Reads the whole log as it stands after the ErrorLog calls so far.
  std::string LogText() { return ReadFileBytes(dir_ + "ErrorLog.txt"); }
};

}  // namespace

TEST(uZELKError, LocationForms) {
  TNamed named;
  EZELKError a(&named, "Load", "bad");
  EXPECT_EQ(a.Message(), "bad");
  EXPECT_EQ(a.Location(), "Class: TNamedRecord;\r\nProc/Func: Load");

  TDerived d;
  const TPlain* p = &d;
  EZELKError b(p, "Run", std::string("x"));
  EXPECT_EQ(b.Location(), "Class: TDerived;\r\nProc/Func: Run");  // the dynamic class

  EZELKError c("uCommon", "CalExpression", "m");
  EXPECT_EQ(c.Location(), "Unit: uCommon;\r\nProc/Func: CalExpression");
  EXPECT_EQ(c.Message(), "m");

  std::runtime_error inner("inner text");
  EZELKError e1("uX", "P", &inner);
  EXPECT_EQ(e1.Message(), "inner text");
  // A null exception pointer gives an empty message without throwing, in both the object form and
  // the unit form.
  EZELKError e2(&named, "P", static_cast<const std::exception*>(nullptr));
  EXPECT_EQ(e2.Message(), "");
  EZELKError e3("uX", "P", static_cast<const std::exception*>(nullptr));
  EXPECT_EQ(e3.Message(), "");
  EXPECT_EQ(e3.Location(), "Unit: uX;\r\nProc/Func: P");

  EZELKError plain("only");
  // The message-only constructor leaves the location empty.
  EXPECT_EQ(plain.Location(), "");
  // Caught as the platform's general exception too.
  try {
    throw EZELKError("uX", "P", "boom");
  } catch (const Exception& ex) {
    EXPECT_STREQ(ex.what(), "boom");
  }
  EXPECT_EQ(ClassNameOf(typeid(EZELKError)), "EZELKError");
}

TEST_F(ErrorLogFolder, ErrorLogWritesLocationAndMessage) {
  TNamed named;
  EZELKError(&named, "Save", "disk full").ErrorLog();
  std::string t = LogText();
  // rfind at position 0 tests that the log starts with this entry; the log joins lines with plain
  // \n, not the CRLF of Location().
  EXPECT_EQ(t.rfind("[Error]\nClass: TNamedRecord;\nProc/Func: Save\nMessage:disk full\n[Time]\n", 0), 0u) << t;

  // A blank message logs only the location; it goes on top of the previous entry.
  EZELKError(&named, "Close", static_cast<const std::exception*>(nullptr)).ErrorLog();
  // Whitespace-only text counts as blank, like a null exception, so no Message line is written.
  EZELKError("uX", "P", "   ").ErrorLog();
  t = LogText();
  EXPECT_EQ(t.rfind("[Error]\nUnit: uX;\nProc/Func: P\n[Time]\n", 0), 0u) << t;
  EXPECT_NE(t.find("[Error]\nClass: TNamedRecord;\nProc/Func: Close\n[Time]\n"), std::string::npos) << t;
  // The newer Close entry sits above the older Save entry.
  EXPECT_LT(t.find("Close"), t.find("Save"));
}
