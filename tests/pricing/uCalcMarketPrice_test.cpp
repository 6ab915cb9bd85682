/*
 * Tests pricing a project's resources from information prices. The WorkedExample fixture builds a
 * small project by hand: three resources, market prices for two of them, one chain of section,
 * bill and quota item, and a chain of fees. SetUp loads only the reference plug-in into the global
 * calculator manager, and TearDown frees it again. The tests trace the calculated figures and
 * their undo, then price from single-period files, from a file set weighted by month, and from the
 * sample library by periods. Each failure case must throw or return false and leave the price
 * lists and totals as they were.
 */
#include "Share/pricing/uCalcMarketPrice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "Share/core/uZELKConst.h"
#include "Share/libraries/BckProject.h"
#include "Share/libraries/DekObjects.h"
#include "Share/libraries/DekProject.h"
#include "Share/libraries/uSampleLibraries.h"
#include "Share/platform/Library.h"
#include "Share/pricing/uCalculate.h"
#include "Share/pricing/uXXJFiles.h"
#include "Share/project/uDBObjectsFee.h"
#include "Share/project/uDBObjectsGLJ.h"
#include "Share/project/uDBObjectsOther.h"
#include "Share/project/uDBObjectsXMJJ.h"
#include "tests/libraries/LibraryTestSupport.h"
#include "tests/pricing/PricingTestSupport.h"

using namespace sharert;
using namespace pricingtest;
namespace fs = std::filesystem;

namespace {

// The worked example of docs/pricing.md.
class WorkedExample : public testlib::TempFolder {
protected:
  void SetUp() override {
    TempFolder::SetUp();
    InitializeLibrary();
    std::string dir = Path("CalPlugIns/");
    fs::create_directories(dir);
    fs::copy_file(SHARERT_REFERENCE_PLUGIN, dir + "reference.so");
    // The folder holds only the copied reference plug-in, so it is the only calculator available.
    CalculatorMng().LoadPlugIns(dir);
    Build();
  }
  void TearDown() override {
    // The manager is global, so it is emptied after every test. One test empties it early and this
    // clear then finds nothing to free.
    CalculatorMng().ClearAndFreeItems();
    TempFolder::TearDown();
  }

  // The library price is set as both the base DEDJ and the current XXDJ, so each resource starts
  // at its base before pricing.
  TGLJHZ* Resource(const char* code, const char* name, int kind, double base) {
    auto* r = new TGLJHZ;
    r->GLJBH = code;
    r->GLJMC = name;
    r->GLLX = kind;
    r->DEDJ = base;
    r->XXDJ = base;
    prj.GLJHZList()->Add(r);
    return r;
  }
  TXMJJ* Item(int id, int pid, int zmlx, const char* code, double qty) {
    auto* x = new TXMJJ;
    x->SetID(id);
    x->SetPID(pid);
    x->ZMLX = zmlx;
    x->ZMBH = code;
    x->GCL = qty;
    prj.XMJJList()->Add(x);
    return x;
  }
  void Build() {
    prj.PrjInfo()->DEKID = 10010101;
    prj.PrjInfo()->RegionId = 1001;
    Resource("R1", "人工", 1, 100);
    Resource("C1", "水泥", 2, 300);
    Resource("J1", "机械", 3, 50);
    // Only C1 and J1 get information prices, so R1 keeps its base of 100.
    for (auto [code, price] : {std::pair{"C1", 320.5}, std::pair{"J1", 55.0}}) {
      auto* m = new TMarketPrice;
      m->GLJBH = code;
      m->DEKID = "10010101";
      m->XXDJ = price;
      prj.BaseMarketPriceList()->Add(m);
    }
    // One section holds one bill of quantity 10, which holds one quota item of quantity 12.5. The
    // quota's ID 3 is the XMJJ_ID of its contents below.
    section = Item(1, 0, ZMLX_FB, "S1", 1);
    bill = Item(2, 1, ZMLX_QD, "Q1", 10);
    quota = Item(3, 2, ZMLX_DE, "D1", 12.5);
    int id = 1;
    // Resource content per unit of the quota item.
    for (auto [code, content] : {std::pair{"R1", 0.85}, std::pair{"C1", 0.312}, std::pair{"J1", 0.04}}) {
      auto* gc = new TGLJGC(prj.GLJHZList());
      gc->ID = id++;
      gc->GLJBH = code;
      gc->GCL = content;
      gc->XMJJ_ID = 3;
      quota->GLJGCList()->Add(gc);
    }
    auto* mng = new TFeeMng;
    mng->FeeFileID = 1;
    mng->Default = true;
    id = 1;
    // Each fee is its expression times its rate in percent. Later fees refer to earlier ones by
    // code, e.g. E = A + B1 + D.
    for (auto [code, expr, rate] : {std::tuple{"A", "VZ_HJ", 100.0}, std::tuple{"A1", "VZ_RGF", 100.0},
                                    std::tuple{"B1", "A1", 13.5}, std::tuple{"D", "D1", 100.0},
                                    std::tuple{"D1", "A1", 25.6}, std::tuple{"E", "A+B1+D", 100.0},
                                    std::tuple{"F", "E", 9.0}, std::tuple{"G", "E+F", 100.0}}) {
      auto* f = new TFee;
      f->FeeFileID = 1;
      f->ID = id++;
      f->SetVarCode(code);
      f->SetCalExpr(expr);
      f->SetTariff(rate);
      mng->FeeList()->Add(f);
    }
    prj.FeeMngList()->Add(mng);
  }
  // Returns -1 when no fee has the code, so a misspelt code fails any check of a real amount.
  double Fee(const char* code) {
    // Only the first fee table is searched, which is the one Build adds.
    auto* mng = static_cast<TFeeMng*>(prj.FeeMngList()->GetItem(0));
    for (TCustomObject* o : *mng->FeeList())
      if (static_cast<TFee*>(o)->VarCode() == code) return static_cast<TFee*>(o)->Fee();
    return -1;
  }

  TProjectData prj;
  TXMJJ *section = nullptr, *bill = nullptr, *quota = nullptr;
};

}  // namespace

TEST_F(WorkedExample, EveryFigureToTheCent) {
  ASSERT_TRUE(CalPrjGLJHZXXDJ(prj));
  auto* r = prj.GLJHZList();
  EXPECT_DOUBLE_EQ(static_cast<TGLJHZ*>(r->GetItem(0))->XXDJ, 100);
  EXPECT_DOUBLE_EQ(static_cast<TGLJHZ*>(r->GetItem(1))->XXDJ, 320.5);
  EXPECT_DOUBLE_EQ(static_cast<TGLJHZ*>(r->GetItem(2))->XXDJ, 55);
  // 0.85 x 100 + 0.312 x 320.5 + 0.04 x 55 = 85 + 99.996 + 2.2 = 187.196, shown to the cent as
  // 187.20. Then 187.20 x 12.5 = 2340.00, and the bill's unit price is 2340 / 10 = 234.00.
  EXPECT_DOUBLE_EQ(quota->DJ[0], 187.20);
  EXPECT_DOUBLE_EQ(quota->HJ[0], 2340.00);
  EXPECT_DOUBLE_EQ(bill->DJ[0], 234.00);
  EXPECT_DOUBLE_EQ(bill->HJ[0], 2340.00);
  EXPECT_DOUBLE_EQ(section->HJ[0], 2340.00);
  // A1 is labour, 0.85 x 100 x 12.5 = 1062.50. B1 = 13.5% of that = 143.44, and D1 = 25.6% =
  // 272.00. E = 2340 + 143.44 + 272 = 2755.44. F = 9% of E = 247.99, and G = E + F = 3003.43.
  const std::pair<const char*, double> fees[] = {{"A", 2340.00}, {"A1", 1062.50}, {"B1", 143.44}, {"D", 272.00},
                                                 {"D1", 272.00},  {"E", 2755.44},  {"F", 247.99},  {"G", 3003.43}};
  for (auto [code, amount] : fees) EXPECT_DOUBLE_EQ(Fee(code), amount) << code;
  EXPECT_DOUBLE_EQ(prj.PrjInfo()->MoneyTotal, 3003.43);
}

TEST_F(WorkedExample, OneUndoableCommandAndFailuresChangeNothing) {
  // PrepareUndo and EndPrepareUndo bracket the calculation so that one Undo reverses all of it.
  ASSERT_TRUE(prj.UndoManager()->PrepareUndo(&prj, "信息价"));
  ASSERT_TRUE(CalPrjGLJHZXXDJ(prj));
  prj.UndoManager()->EndPrepareUndo();
  EXPECT_DOUBLE_EQ(prj.PrjInfo()->MoneyTotal, 3003.43);
  prj.UndoManager()->Undo();
  // The fixture was never calculated before, so undo brings every total back to 0 and C1 back to
  // its base of 300.
  EXPECT_DOUBLE_EQ(prj.PrjInfo()->MoneyTotal, 0);
  EXPECT_DOUBLE_EQ(quota->HJ[0], 0);
  EXPECT_DOUBLE_EQ(static_cast<TGLJHZ*>(prj.GLJHZList()->GetItem(1))->XXDJ, 300);
  EXPECT_DOUBLE_EQ(Fee("G"), 0);
  prj.UndoManager()->Redo();
  EXPECT_DOUBLE_EQ(prj.PrjInfo()->MoneyTotal, 3003.43);
  EXPECT_DOUBLE_EQ(Fee("G"), 3003.43);

  // A fee that names nothing known: an error, and the project as it was.
  auto* mng = static_cast<TFeeMng*>(prj.FeeMngList()->GetItem(0));
  // NOPE names no known variable, so the calculation throws. The market price raised to 400 must
  // not reach C1.
  static_cast<TFee*>(mng->FeeList()->GetItem(0))->SetCalExpr("NOPE*2");
  static_cast<TMarketPrice*>(prj.BaseMarketPriceList()->GetItem(0))->XXDJ = 400;
  EXPECT_THROW(CalPrjGLJHZXXDJ(prj), ECalculatorError);
  EXPECT_DOUBLE_EQ(static_cast<TGLJHZ*>(prj.GLJHZList()->GetItem(1))->XXDJ, 320.5);
  EXPECT_DOUBLE_EQ(prj.PrjInfo()->MoneyTotal, 3003.43);
  // No plug-in for the library: the user is told, nothing changes.
  prj.PrjInfo()->DEKID = 20010101;
  EXPECT_FALSE(CalPrjGLJHZXXDJ(prj));
  EXPECT_EQ(notes_.texts.back(), "需要的计算插件不存在，请确认您使用的是否正确的应用程序！");
}

TEST(MarketPriceDates, TextForms) {
  TMktPrcDate d = StrToMktPrcDate("2008年03期");
  EXPECT_EQ(d.Year, 2008);
  EXPECT_EQ(d.Period, 3);
  EXPECT_EQ(MktPrcDateToStr(d), "2008年03期");
  // The period after December is January of the next year.
  EXPECT_EQ(MktPrcDateToStr(IncMktPrcDate({2008, 12})), "2009年01期");
  EXPECT_LT(CompareMktPrcDate({2008, 12}, {2009, 1}), 0);
  // The lenient parser leaves 0 in a field it cannot read. The Try form rejects anything but a
  // four-digit year and a two-digit period from 01 to 12 with both markers, though it trims
  // surrounding spaces.
  EXPECT_EQ(StrToMktPrcDate("x年03期").Year, 0);
  EXPECT_EQ(StrToMktPrcDate("2008年x期").Period, 0);
  TMktPrcDate out;
  for (const char* bad : {"2008年13期", "2008-03", "08年03期", "2008年3期", "2008年03", ""})
    EXPECT_FALSE(TryStrToMktPrcDate(bad, out)) << bad;
  EXPECT_TRUE(TryStrToMktPrcDate(" 2008年03期 ", out));
  EXPECT_EQ(DateToMktPrcDate(MktPrcDateToDate({2016, 5})).Period, 5);
  // A number outside the known types maps to xtNone.
  EXPECT_EQ(IntToXXJType(7), xtNone);
  EXPECT_EQ(XXJTypeToInt(IntToXXJType(2)), 2);
  TMktPrcRangeList ranges;
  auto* r = new TMktPrcRange;
  r->SetStartDate(MktPrcDateToDate({2008, 1}));
  r->SetEndDate(MktPrcDateToDate({2008, 6}));
  r->Rate = 1.5;
  ranges.Add(r);
  // Each range is written as start, 至, end, the rate, and a trailing "; ".
  EXPECT_EQ(MktPrcRangesToStr(ranges), "2008年01期至2008年06期 1.5; ");
  TMktPrcFileList files;
  for (const char* n : {"/a/b/ 一月.xxj", "C:\\价格\\二月.xxj"}) {
    auto* f = new TMktPrcFile;
    f->FileName = n;
    files.Add(f);
  }
  // Only the bare name is kept, with no folder (either slash style), extension or leading space,
  // and the names are joined by ';'.
  EXPECT_EQ(MktPrcFilesToText(files), "一月;二月");
}

TEST_F(WorkedExample, ByFilesAveragesAndRefusesMissingFiles) {
  TMemDataSet a, b;
  SinglePeriodTable(a, {{"C1", "水泥", "t", 8}, {"X9", "other", "t", 5}});
  SinglePeriodTable(b, {{"C1", "水泥", "t", 12}});
  // a serves library 10010101 and b serves 10020101, with weights 1 and 3.
  WriteXXJFile(Path("a.xxj"), a, EncodeDateTime(2016, 3, 1), EncodeDateTime(2016, 3, 31), 10010101, false);
  WriteXXJFile(Path("b.xxj"), b, EncodeDateTime(2016, 4, 1), EncodeDateTime(2016, 4, 30), 10020101, false);
  TMktPrcFileList files;
  for (auto [name, w] : {std::pair{"a.xxj", "1"}, std::pair{"b.xxj", "3"}}) {
    auto* f = new TMktPrcFile;
    f->FileName = Path(name);
    f->Value = w;
    files.Add(f);
  }
  CalcMarketPriceFile(prj, nullptr, files);
  // Each library's prices apart: the project's own library first.
  ASSERT_EQ(prj.BaseMarketPriceList()->Count(), 3);
  auto* first = static_cast<TMarketPrice*>(prj.BaseMarketPriceList()->GetItem(0));
  EXPECT_EQ(first->GLJBH, "C1");
  EXPECT_EQ(first->DEKID, "10010101");
  EXPECT_DOUBLE_EQ(first->XXDJ, 8);
  EXPECT_EQ(static_cast<TMarketPrice*>(prj.BaseMarketPriceList()->GetItem(2))->DEKID, "10020101");
  // Both files for one library: (8 x 1 + 12 x 3) / 4 = 11.
  WriteXXJFile(Path("b.xxj"), b, EncodeDateTime(2016, 4, 1), EncodeDateTime(2016, 4, 30), 10010101, false);
  CalcMarketPriceFile(prj, nullptr, files);
  EXPECT_DOUBLE_EQ(static_cast<TMarketPrice*>(prj.BaseMarketPriceList()->GetItem(0))->XXDJ, 11);
  // A weight outside 0.01 to 99, a missing or damaged file: an error, the lists as they were.
  static_cast<TMktPrcFile*>(files.GetItem(1))->Value = "99.5";
  EXPECT_THROW(CalcMarketPriceFile(prj, nullptr, files), Exception);
  // The count stays at the 2 left by the previous run, C1 averaged plus X9.
  EXPECT_EQ(prj.BaseMarketPriceList()->Count(), 2);
  static_cast<TMktPrcFile*>(files.GetItem(1))->FileName = Path("gone.xxj");
  EXPECT_THROW(CalcMarketPriceFile(prj, nullptr, files), Exception);
  EXPECT_EQ(prj.BaseMarketPriceList()->Count(), 2);
  std::string bytes = ReadFileBytes(Path("a.xxj"));
  // The last 9 bytes are cut from a valid file.
  WriteFileAtomic(Path("cut.xxj"), bytes.substr(0, bytes.size() - 9));
  static_cast<TMktPrcFile*>(files.GetItem(1))->FileName = Path("cut.xxj");
  EXPECT_THROW(CalcMarketPriceFile(prj, nullptr, files), Exception);
  EXPECT_EQ(prj.BaseMarketPriceList()->Count(), 2);
}

TEST_F(WorkedExample, ByFileSetWithTermsAndThroughTheProject) {
  TMemDataSet m;
  MonthlyTable(m, {{"C1", "水泥", "t", {10, 13}}, {"J1", "机械", "台班", {60, 0}}});
  WriteXXJFile(Path("m.xxj"), m, EncodeDateTime(2016, 1, 1), EncodeDateTime(2016, 2, 29), 10010101, false);
  auto* f = new TMktPrcFile;
  f->FileName = Path("m.xxj");
  // Term number to weight: January weighs 1 and February weighs 2.
  f->Value = "1=1;2=2";
  prj.MktPrcFiles()->Add(f);
  prj.PrjInfo()->MktPrcType = 2;
  prj.PrjInfo()->MarketPrice = "m";
  ASSERT_TRUE(prj.UndoManager()->PrepareUndo(&prj, "信息价"));
  UpdatePrjMarketPrice(prj);
  prj.UndoManager()->EndPrepareUndo();
  // C1: (10 x 1 + 13 x 2) / 3 = 12; J1: February has no price, so 60.
  ASSERT_EQ(prj.BaseMarketPriceList()->Count(), 2);
  EXPECT_DOUBLE_EQ(static_cast<TMarketPrice*>(prj.BaseMarketPriceList()->GetItem(0))->XXDJ, 12);
  EXPECT_DOUBLE_EQ(static_cast<TMarketPrice*>(prj.BaseMarketPriceList()->GetItem(1))->XXDJ, 60);
  // The weights are written back with two decimals.
  EXPECT_EQ(static_cast<TMktPrcFile*>(prj.MktPrcFiles()->GetItem(0))->Value, "1=1.00;2=2.00");
  EXPECT_DOUBLE_EQ(static_cast<TGLJHZ*>(prj.GLJHZList()->GetItem(1))->XXDJ, 12);
  EXPECT_DOUBLE_EQ(quota->DJ[0], 91.14);  // 85 + 0.312 x 12 + 0.04 x 60 = 91.144
  EXPECT_EQ(prj.MarketPriceDekList().IndexOf("10010101"), 0);
  // The whole calculation is one command: undo gives back the lists, the choice and every price.
  const double total = prj.PrjInfo()->MoneyTotal;
  prj.UndoManager()->Undo();
  ASSERT_EQ(prj.BaseMarketPriceList()->Count(), 2);
  EXPECT_DOUBLE_EQ(static_cast<TMarketPrice*>(prj.BaseMarketPriceList()->GetItem(0))->XXDJ, 320.5);  // the fixture's
  EXPECT_EQ(static_cast<TMktPrcFile*>(prj.MktPrcFiles()->GetItem(0))->Value, "1=1;2=2");
  EXPECT_DOUBLE_EQ(static_cast<TGLJHZ*>(prj.GLJHZList()->GetItem(1))->XXDJ, 300);
  // The quota's unit price was never calculated before this command, so undo brings it back to 0.
  EXPECT_DOUBLE_EQ(quota->DJ[0], 0);
  EXPECT_DOUBLE_EQ(prj.PrjInfo()->MoneyTotal, 0);
  prj.UndoManager()->Redo();
  EXPECT_DOUBLE_EQ(static_cast<TGLJHZ*>(prj.GLJHZList()->GetItem(1))->XXDJ, 12);
  EXPECT_DOUBLE_EQ(prj.PrjInfo()->MoneyTotal, total);
}

TEST_F(WorkedExample, ByPeriodsFromTheSampleLibrary) {
  TSampleLibraries libs = MakeSampleLibraries(dir_, 7, 20);
  TDekProject dek;
  dek.LoadFromKvnDB(libs.Quota);
  // November 2019 to February 2020: two years of weights, progress over years + 4 steps.
  TMktPrcRangeList ranges;
  auto* r = new TMktPrcRange;
  r->SetStartDate(MktPrcDateToDate({2019, 11}));
  r->SetEndDate(MktPrcDateToDate({2020, 2}));
  r->Rate = 1;
  ranges.Add(r);
  std::vector<std::pair<int32_t, int32_t>> steps;
  CalcMarketPriceDate(prj, dek, ranges, true, [&](int32_t pos, int32_t max) { steps.emplace_back(pos, max); });
  // The largest value is the two years plus the existing comment's four further steps, 6 in all.
  // Position 4 is never reported.
  EXPECT_EQ(steps, (std::vector<std::pair<int32_t, int32_t>>{{1, 6}, {2, 6}, {3, 6}, {5, 6}, {6, 6}}));
  ASSERT_GT(prj.BaseMarketPriceList()->Count(), 0);
  for (TCustomObject* o : *prj.BaseMarketPriceList()) {
    auto* m = static_cast<TMarketPrice*>(o);
    EXPECT_EQ(m->DEKID, "10010101");
    TDek_TGLJZM* g = dek.Get_GLJZM(m->GLJBH);
    ASSERT_NE(g, nullptr) << m->GLJBH;
    double base = 0;
    ASSERT_TRUE(GetGLJZM_DEDJ(dek, g, 1001, base));
    EXPECT_GT(std::fabs(m->XXDJ - base), 0.0001) << m->GLJBH;  // a price equal to the base is not written
    // The weighted mean of the four months' non-zero prices.
    double sum = 0, weight = 0;
    for (auto [year, months] : {std::pair{2019, std::vector<int>{11, 12}}, std::pair{2020, std::vector<int>{1, 2}}})
      if (TDek_TXXJ* x = dek.Get_XXJ(g->ID, year))
        for (int mth : months) {
          // Only months 1, 2, 11 and 12 occur, so the chain of choices covers each case.
          double p = mth == 1 ? x->JAN : mth == 2 ? x->FEB : mth == 11 ? x->NOV : x->DEC;
          if (p != 0) sum += p, weight += 1;
        }
    ASSERT_GT(weight, 0) << m->GLJBH;
    EXPECT_NEAR(m->XXDJ, sum / weight, 0.005 + 1e-9) << m->GLJBH;  // rounded to the cent: at most half a cent off
  }
  EXPECT_EQ(prj.MarketPriceDekList().IndexOf("10010101"), 0);
  // Periods without any price: the one placeholder of the library; other libraries' rows stay.
  auto* other = new TMarketPrice;
  other->GLJBH = "X";
  other->DEKID = "20010101";
  prj.BaseMarketPriceList()->Add(other);
  r->SetStartDate(MktPrcDateToDate({2001, 1}));
  r->SetEndDate(MktPrcDateToDate({2001, 3}));
  CalcMarketPriceDate(prj, dek, ranges, false);
  // The other library's row comes first, then this library's placeholder.
  ASSERT_EQ(prj.BaseMarketPriceList()->Count(), 2);
  auto* placeholder = static_cast<TMarketPrice*>(prj.BaseMarketPriceList()->GetItem(1));
  EXPECT_EQ(placeholder->GLJBH, "CalBc_10010101");
  EXPECT_EQ(placeholder->GLJMC, "计算补充（本定额无信息价）");
  EXPECT_EQ(placeholder->XXDJ, 0);
  // A weight outside 0.01 to 99: the message, and the lists as they were.
  for (double bad : {100.0, 0.001, -1.0}) {
    r->Rate = bad;
    try {
      CalcMarketPriceDate(prj, dek, ranges, true);
      ADD_FAILURE() << bad;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), kXXJWeightMessage);
    }
    // The count stays at 2 after each refusal.
    EXPECT_EQ(prj.BaseMarketPriceList()->Count(), 2);
  }
}

// The reference plug-in's library calculator gives every quota item of the sample library the
// prices the library holds for it, in both regions; a library no plug-in serves is an error.
TEST_F(WorkedExample, LibraryCalculatorPricesTheSampleQuotaLibrary) {
  TSampleLibraries libs = MakeSampleLibraries(dir_, 7, 60);
  TDekProject dek;
  dek.LoadFromKvnDB(libs.Quota);
  int32_t checked = 0;
  for (TCustomObject* o : *dek.GetTDEZMs())
    for (int32_t region : {1, 1001}) {
      auto* d = static_cast<TDek_TDEZM*>(o);
      // The test owns and frees what Get_DEZM_DJ returns.
      std::unique_ptr<TDek_TDEZM_DJ> want(dek.Get_DEZM_DJ(d, region));
      ASSERT_NE(want, nullptr) << d->ZMBH;
      const TDekItemPrice got = CalcDekItemPrice(dek, *d, region);
      EXPECT_DOUBLE_EQ(got.Rgf, want->Rgf) << d->ZMBH;
      EXPECT_DOUBLE_EQ(got.Clf, want->Clf) << d->ZMBH;
      EXPECT_DOUBLE_EQ(got.Jxf, want->Jxf) << d->ZMBH;
      EXPECT_DOUBLE_EQ(got.Glf, want->Glf) << d->ZMBH;
      EXPECT_DOUBLE_EQ(got.Lr, want->lr) << d->ZMBH;
      EXPECT_DOUBLE_EQ(got.DJ, want->DJ) << d->ZMBH;
      ++checked;
    }
  // More than 40 checks, so an empty library cannot pass.
  EXPECT_GT(checked, 40);
  // With no calculator loaded, the same call must throw ECalculatorError.
  CalculatorMng().ClearAndFreeItems();
  auto* d = static_cast<TDek_TDEZM*>(dek.GetTDEZMs()->GetItem(0));
  EXPECT_THROW(CalcDekItemPrice(dek, *d, 1001), ECalculatorError);
}

// The sample's March file and the library's March give the same prices; the supplementary
// library's own monthly prices join those of the quota library.
TEST_F(WorkedExample, SampleFilesAgreeWithTheLibraryAndTheSupplementaryLibraryCounts) {
  TSampleLibraries libs = MakeSampleLibraries(dir_, 7, 20);
  TDekProject dek;
  dek.LoadFromKvnDB(libs.Quota);
  // The global supplementary library is set only for this calculation and reset to null
  // afterwards, so later tests do not see it.
  GlobalBckProject = new TBckProject;
  GlobalBckProject->LoadFromKvnDB(libs.Supplementary);
  TMktPrcRangeList ranges;
  auto* r = new TMktPrcRange;
  r->SetStartDate(MktPrcDateToDate({2020, 3}));
  r->SetEndDate(MktPrcDateToDate({2020, 3}));
  r->Rate = 1;
  ranges.Add(r);
  CalcMarketPriceDate(prj, dek, ranges, true);
  std::map<std::string, double> byPeriod;
  int32_t supplementary = 0;
  for (TCustomObject* o : *prj.BaseMarketPriceList()) {
    auto* m = static_cast<TMarketPrice*>(o);
    byPeriod[m->GLJBH] = m->XXDJ;
    if (TBck_TGLJZM* b = GlobalBckProject->Get_GLJZM(m->GLJBH)) {
      ++supplementary;
      // A supplementary resource takes its own library's March price.
      EXPECT_DOUBLE_EQ(m->XXDJ, GlobalBckProject->Get_XXJ(b->ID, 2020)->MAR);
    }
  }
  delete GlobalBckProject;
  GlobalBckProject = nullptr;
  EXPECT_GT(supplementary, 0);
  TMktPrcFileList files;
  auto* f = new TMktPrcFile;
  f->FileName = libs.InfoPriceFiles[0];
  f->Value = "1";
  files.Add(f);
  // This time the dek is passed in, unlike the file tests above.
  CalcMarketPriceFile(prj, &dek, files);
  int32_t same = 0;
  for (TCustomObject* o : *prj.BaseMarketPriceList()) {
    auto* m = static_cast<TMarketPrice*>(o);
    auto it = byPeriod.find(m->GLJBH);
    if (it == byPeriod.end()) continue;  // equal to the base price: not kept by periods
    EXPECT_DOUBLE_EQ(m->XXDJ, it->second) << m->GLJBH;
    ++same;
  }
  // The sum requires every code priced by period either to come back from the file run or to be a
  // supplementary one, with no code counted in both.
  EXPECT_EQ(same + supplementary, int32_t(byPeriod.size()));
}
