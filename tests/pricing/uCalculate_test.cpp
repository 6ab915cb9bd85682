/*
 * Tests for loading pricing calculator plug-ins. `TCalculatorList` scans one folder for files by
 * extension and tries each as a `TCalculator`. It keeps the ones that load and records a report
 * for every file. For a library id it answers with the plug-in of exactly that type, or else the
 * one of its region, as 14030102 is answered by type 1403. The `Calculators` fixture builds
 * throw-away plug-in folders from copies of the fake plug-ins, so each test controls which
 * calculators are present.
 */
#include "Share/pricing/uCalculate.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Share/core/uZELKError.h"
#include "Share/platform/Streams.h"
#include "tests/libraries/LibraryTestSupport.h"

using namespace sharert;
namespace fs = std::filesystem;

namespace {

// The temporary folder and its `Path` helper come from `testlib::TempFolder`, as does the `notes_`
// collector of messages shown to the user.
class Calculators : public testlib::TempFolder {
protected:
  // A folder holding copies of the named test plug-ins ("type1403" -> type1403.so).
  std::string Folder(const std::string& name, std::initializer_list<const char*> plugins) {
    std::string dir = Path(name) + "/";
    fs::create_directories(dir);
    for (const char* p : plugins)
      fs::copy_file(std::string(SHARERT_FAKE_PLUGINS) + p + ".so", dir + p + ".so", fs::copy_options::overwrite_existing);
    return dir;
  }
  // Points at the fake plug-in where it was built, without copying, for tests that load one file
  // directly.
  std::string Fake(const char* name) { return std::string(SHARERT_FAKE_PLUGINS) + name + ".so"; }
};

}  // namespace

TEST_F(Calculators, SearchesOneFolderByExtension) {
  std::string dir = Path("plugins/");
  fs::create_directories(dir + "d.so");
  // The set covers the extension in another case, a directory named like a plug-in, a hidden file,
  // a wrong extension and a bare name equal to the extension.
  for (const char* f : {"a.so", "b.SO", "c.txt", ".hidden.so", "so"}) WriteFileAtomic(dir + f, "x");
  std::vector<std::string> found;
  TCalculatorList::SearchFileExt(dir, ".so", found);
  // Only regular, non-hidden files whose extension matches regardless of case are found, in name
  // order, so "b.SO" is kept and "d.so" is not.
  EXPECT_EQ(found, (std::vector<std::string>{dir + "a.so", dir + "b.SO"}));
}

TEST_F(Calculators, ChoiceByLibraryThenRegion) {
  TCalculatorList list;
  // Whatever the load order, the library's own plug-in wins over its region's.
  list.LoadPlugIns(Folder("both", {"type14030101", "type1403"}));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.FindCalculator(14030101)->CalculatorType(), 14030101);
  EXPECT_EQ(list.FindCalculator(14030102)->CalculatorType(), 1403);
  // The fake library plug-in returns its own type as the item price, which shows that the
  // exact-type calculator is the one that answered.
  EXPECT_DOUBLE_EQ(list.Get_DekCalculator(14030101)->CalcItemPrice(nullptr, nullptr, 0), 14030101);
  // Loading a second folder replaces the list rather than adding to it, so the count drops to the
  // region plug-in alone.
  list.LoadPlugIns(Folder("region", {"type1403"}));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.FindCalculator(14030101)->CalculatorType(), 1403);
  EXPECT_EQ(list.Items(0)->ShortName(), "type1403.so");
  EXPECT_EQ(list.Items(0)->FileExt(), ".so");
  // No plug-in: the library calculator is none, silently; the project calculator tells.
  EXPECT_EQ(list.Get_DekCalculator(10010101), nullptr);
  EXPECT_TRUE(notes_.texts.empty());
  EXPECT_EQ(list.Get_PrjCalculator(10010101), nullptr);
  // Only the project lookup reports the missing plug-in, with one note and no exception.
  ASSERT_EQ(notes_.texts.size(), 1u);
  EXPECT_EQ(notes_.texts[0], "需要的计算插件不存在，请确认您使用的是否正确的应用程序！");
  // A folder that is not there changes nothing.
  list.LoadPlugIns(Path("nowhere/"));
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(Calculators, RefusedPlugInsAreNeverCalled) {
  // A file long enough to pass the size check but not loadable here, so it is refused with the
  // other-platform reason below.
  WriteFileAtomic(Path("random.so"), std::string("\x7f" "ELF\x02\x01\x01", 7) + std::string(200, '\x5a'));
  WriteFileAtomic(Path("text.so"), "not a library");
  struct Case {
    std::string file, reason;
  } cases[] = {
      {Fake("badversion"), "built for contract version 99, not " + std::to_string(SRT_CALC_CONTRACT_VERSION)},
      {Fake("nodek"), "no entry point GetIDekCalculator"},
      {Fake("typefails"), "GetCalculatorType: 0x80004005"},
      {Path("random.so"), "a shared library of another platform"},
      {Path("text.so"), "too short for a shared library"},
  };
  for (const Case& c : cases) {
    try {
      TCalculator calc(c.file);
      FAIL() << c.file;
    } catch (const EInvalidCalculator& e) {
      // Every refusal throws `EInvalidCalculator`, whose message is the file name plus a fixed
      // suffix, while `Reason()` carries the specific cause.
      EXPECT_EQ(std::string(e.what()), c.file + " 不是有效的计算插件。");
      EXPECT_EQ(e.Reason(), c.reason) << c.file;
    }
  }
  try {
    // A file that does not exist is a different failure: a plain `EZELKError` whose location names
    // the constructor.
    TCalculator calc(Path("missing.so"));
    FAIL();
  } catch (const EZELKError& e) {
    EXPECT_STREQ(e.what(), "计算插件文件不存在。");
    EXPECT_NE(e.Location().find("Create(const AFileName: string)"), std::string::npos);
  }
  // A folder of good and bad plug-ins loads the good ones and says why the others were not.
  std::string dir = Folder("mixed", {"badversion", "nodek", "type1403", "typefails"});
  fs::copy_file(Path("text.so"), dir + "text.so");
  TCalculatorList list;
  list.LoadPlugIns(dir);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0)->CalculatorType(), 1403);
  // One report per file in the folder, five here, whether loaded or refused, so a bad plug-in
  // never stops the good ones from loading.
  ASSERT_EQ(list.LastReports().size(), 5u);
  int refused = 0;
  for (const auto& r : list.LastReports()) {
    if (!r.Loaded) {
      ++refused;
      EXPECT_NE(r.Error.find("不是有效的计算插件。"), std::string::npos) << r.FileName;
    }
  }
  EXPECT_EQ(refused, 4);
}

TEST_F(Calculators, FailuresOfOperationsBecomeExceptions) {
  TCalculator throws(Fake("opthrows"));
  SrtProject p{};
  // The snapshot carries its own size, which the plug-in is given along with the data.
  p.Size = sizeof p;
  try {
    throws.ProjectCalculator()->CalcGLJHZXXDJ(p);
    FAIL();
  } catch (const ECalculatorError& e) {
    // An exception thrown inside the plug-in comes back as `ECalculatorError`, prefixed with the
    // name of the operation.
    EXPECT_STREQ(e.what(), "CalcGLJHZXXDJ: 计算失败: 费率表缺少");
  }
  TCalculator status(Fake("opstatus"));
  try {
    status.ProjectCalculator()->CalcProject(p);
    FAIL();
  } catch (const ECalculatorError& e) {
    // A failing status code returned by the plug-in is shown in hexadecimal after the operation
    // name.
    EXPECT_STREQ(e.what(), "CalcProject: 0x80070057");
  }
  TCalculator fine(Fake("type1403"));
  fine.ProjectCalculator()->CalcProject(p);
  EXPECT_EQ(p.Total, 1403);
  EXPECT_EQ(fine.ProjectCalculator()->GetName(), "fake 1403");
}

TEST_F(Calculators, ReferencePlugInLoadsFromTheBuildTree) {
  TCalculator ref(SHARERT_REFERENCE_PLUGIN);
  EXPECT_EQ(ref.CalculatorType(), 1001);
  EXPECT_EQ(ref.ContractVersion(), SRT_CALC_CONTRACT_VERSION);
  EXPECT_EQ(ref.ProjectCalculator()->GetName(), "ShareRT reference calculator");
  double contents[] = {2, 0.5}, prices[] = {10, 3};
  // The item price is the sum of content times price: 2 × 10 + 0.5 × 3 = 21.5.
  EXPECT_DOUBLE_EQ(ref.DekCalculator()->CalcItemPrice(contents, prices, 2), 21.5);
  // A snapshot it cannot trust is refused with a message, not read out of bounds.
  SrtResource r{};
  SrtItem item{};
  SrtComposition c{0, 5, 1, 0};
  SrtProject p{};
  p.Size = sizeof p;
  p.Resources = &r;
  p.ResourceCount = 1;
  p.Items = &item;
  p.ItemCount = 1;
  item.Parent = -1;
  p.Compositions = &c;
  p.CompositionCount = 1;
  // With one resource, one top-level item and one composition row, the reference plug-in must
  // refuse the call by throwing.
  EXPECT_THROW(ref.ProjectCalculator()->CalcProject(p), ECalculatorError);
}
