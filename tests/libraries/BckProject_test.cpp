/*
 * Tests the backup library project. One test fills its price, reform, summary and item tables,
 * saves them to a file, reads them back and checks the look-ups by code. Another test checks that
 * stopping the library frees the process-wide backup project and logs it.
 */
#include "Share/libraries/BckProject.h"

#include <gtest/gtest.h>

#include "Share/platform/Library.h"
#include "tests/libraries/LibraryTestSupport.h"

using namespace sharert;

class BckFiles : public testlib::TempFolder {};

TEST_F(BckFiles, UserPricesTemplatesAndRenamedTables) {
  {
    TBckProject p;
    // Both rows share ID 5 and differ only by year, so Get_XXJ must pick by year; JAN is year
    // minus 2000, so 2019 gives 19 and 2020 gives 20.
    for (int year : {2019, 2020}) {
      auto* x = new TBck_TXXJ;
      x->ID = 5;
      x->YEAR = year;
      x->JAN = year - 2000;
      p.GetTXXJs()->Add(x);
    }
    auto* r = new TBck_TSys_ReformInfo;
    r->OldCode = "A";
    p.GetTReformInfos()->Add(r);
    auto* h = new TBck_TSys_GLJHZ;
    h->GLJBH = "R1";
    h->GYF = 2;
    p.GetTSys_GLJHZs()->Add(h);
    auto* d = new TBck_TDEZM;
    d->ID = 9;
    d->ZMBH = "补1";
    p.GetTDEZMs()->Add(d);
    p.SaveAs(Path("userdata.bck"));
  }
  TBckProject p;
  p.LoadFromKvnDB(Path("userdata.bck"));
  EXPECT_EQ(p.FileDB()->GetIdent(), "Bck");
  // The reform rows are stored under the table name TReformInfo, while their class keeps the TSys_
  // name.
  EXPECT_TRUE(p.TableExisted("TReformInfo"));
  EXPECT_FALSE(p.TableExisted("TSys_ReformInfo"));
  ASSERT_EQ(p.GetTReformInfos()->Count(), 1);
  EXPECT_EQ(std::string(p.GetTReformInfos()->Items(0)->ClassName()), "TBck_TSys_ReformInfo");
  EXPECT_EQ(p.Get_XXJ(5, 2020)->JAN, 20);
  EXPECT_EQ(p.Get_XXJ(5, 2019)->JAN, 19);
  EXPECT_EQ(p.Get_XXJ(5, 2018), nullptr);
  EXPECT_NE(p.Get_GLJHZ("R1", 2), nullptr);
  EXPECT_EQ(p.Get_GLJHZ("R1", 1), nullptr);
  EXPECT_EQ(p.Get_DEZM("补1")->ID, 9);
  EXPECT_EQ(p.Get_DEZM(9)->ZMBH, "补1");
}

TEST_F(BckFiles, TheSharedInstanceIsFreedWhenTheLibraryStops) {
  InitializeLibrary();
  GlobalBckProject = new TBckProject;
  FinalizeLibrary();
  EXPECT_EQ(GlobalBckProject, nullptr);
  EXPECT_TRUE(LogHas("BckProject Free..."));
  EXPECT_TRUE(LogHas("BckProject Free...end"));
}
