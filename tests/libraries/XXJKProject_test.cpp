/*
 * Tests for the price-information library project. The project holds 28 tables, including one
 * price table per year. GetXXJTable maps a year to its table, and Get_XXJ looks up a price by
 * year, id and region. LoadList needs a registered row class, and when no class is given it
 * derives the name from the list. The file test shows that a table loads once, a cleared table is
 * not written, and tables never read are copied into the new file.
 */
#include "Share/libraries/XXJKProject.h"

#include <gtest/gtest.h>

#include "tests/libraries/LibraryTestSupport.h"

using namespace sharert;

namespace {

// Both price rows share id 8 in the 2016 table and differ only by region. The first two dictionary
// rows are of type 2, added with Sequence 2 before Sequence 1.
void FillSample(TXXJKProject& p) {
  for (int region : {1, 2}) {
    auto* x = new TXXJK_TXXJ;
    x->ID = 8;
    x->YEAR = 2016;
    x->RegionId = region;
    x->JAN = region == 1 ? "12.5" : "13";
    p.GetTXXJ2016s()->Add(x);
  }
  for (auto [lx, seq, dm, name] : {std::tuple{2, 2, 1, "乙"}, std::tuple{2, 1, 5, "甲"}, std::tuple{3, 0, 0, "丙"}}) {
    auto* z = new TXXJK_TZD;
    z->LX = lx;
    z->Sequence = seq;
    z->DM = dm;
    z->ZWMC = name;
    p.GetTZDs()->Add(z);
  }
  auto* g = new TXXJK_TGLJZM;
  g->ID = 8;
  g->ZMBH = "C001";
  p.GetTGLJZMs()->Add(g);
}

}  // namespace

TEST(XXJKProject, YearlyTablesAndLookups) {
  TXXJKProject p;
  EXPECT_EQ(p.TableCount(), 28);
  EXPECT_EQ(p.ListName(TXXJKProject::xtTXXJ2016), "TXXJ2016s");
  FillSample(p);
  EXPECT_EQ(p.GetXXJTable(2016), p.GetTXXJ2016s());
  // Years without a yearly table, both before and after the ones present, give nullptr.
  EXPECT_EQ(p.GetXXJTable(2000), nullptr);
  EXPECT_EQ(p.GetXXJTable(2021), nullptr);
  EXPECT_EQ(p.Get_XXJ(2016, 8, 2)->JAN, "13");
  EXPECT_EQ(p.Get_XXJ(2016, 8, 3), nullptr);
  EXPECT_EQ(p.Get_XXJ(2030, 8, 1), nullptr);
  EXPECT_EQ(p.Get_GLJZM("C001")->ID, 8);
  std::vector<std::pair<std::string, int32_t>> items;
  // The rows come back sorted by Sequence, so "甲" (DM 5) comes first even though it was added
  // second. A type with no rows empties the list.
  p.GetDictList(items, 2);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].first, "甲");
  EXPECT_EQ(items[0].second, 5);
  p.GetDictList(items, 9);
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(p.GetFirstDict(3)->ZWMC, "丙");
  try {
    p.LoadList("TXXJ2017s", "TNoSuchClass");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "类未注册:TNoSuchClass");
  }
  try {
    // With no class name, one is derived from the list name, and that name is not registered.
    p.LoadList("ZD_MaxIDs", "");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "类未注册:TXXJK_ZD_MaxID");
  }
  p.LoadList("ZD_MaxIDs", "TZD_MaxID");
  EXPECT_NE(p.LoadedList(TXXJKProject::xtZD_MaxID), nullptr);
}

class XXJKFiles : public testlib::TempFolder {};

TEST_F(XXJKFiles, SavingWithOnlyTheDictionaryReadCopiesTheRest) {
  {
    TXXJKProject p;
    FillSample(p);
    p.SaveAs(Path("xxj.lib"));
  }
  TXXJKProject p;
  p.LoadFromKvnDB(Path("xxj.lib"));
  TDekObjList* first = p.GetTXXJ2016s();
  // The getter returns the same list each time, so the table is read only once.
  EXPECT_EQ(p.GetTXXJ2016s(), first);  // read once
  // The cleared dictionary is not written at all, while the price and material tables reach the
  // copy.
  p.GetTZDs()->Clear();
  p.SaveAs(Path("copy.lib"));
  TXXJKProject q;
  q.LoadFromKvnDB(Path("copy.lib"));
  EXPECT_EQ(q.FileDB()->GetIdent(), "Dek");
  EXPECT_EQ(q.GetTXXJ2016s()->Count(), 2);
  EXPECT_EQ(q.GetTGLJZMs()->Count(), 1);
  EXPECT_FALSE(q.TableExisted("TZD"));
}
