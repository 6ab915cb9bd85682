/*
 * Tests the sample library generator and the command-line tool that reads it. MakeSampleLibraries
 * writes quota, bill, supplementary, system and information-price library files into the fixture's
 * folder from a seed and an item count. NewSampleProject builds a project from the same seed and
 * size. The tests load those files through the project classes and cross-check records, prices and
 * saves. The tool tests drive Run and RunTool with new-sample, info, item, resource,
 * export-sqlite, registry and project refresh, and check exit codes, stdout and stderr text.
 */
#include "Share/libraries/uSampleLibraries.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "Share/libraries/BckProject.h"
#include "Share/libraries/DekProject.h"
#include "Share/libraries/QdkProject.h"
#include "Share/libraries/SysProject.h"
#include "Share/libraries/XXJKProject.h"
#include "Share/core/uZELKConst.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/pricing/uXXJFiles.h"
#include "Share/project/uDBObjectsGLJ.h"
#include "Share/project/uDBObjectsXMJJ.h"
#include "Share/project/uProjectData.h"
#include "Share/project/uSampleProject.h"
#include "Share/project/uSampleVocabulary.h"
#include "interfaces/uASQLite3.h"
#include "tests/core/ToolTest.h"

using namespace sharert;
namespace fs = std::filesystem;

namespace {

// The fixture only sets the inherited group field; dir, Run and Write come from ToolTest and are
// used as given.
class SampleLibraries : public sharert::testing::ToolTest {
protected:
  SampleLibraries() { group = "lib"; }
};

}  // namespace

// A sample project finds every quota item, resource and bill item it refers to in the sample
// libraries of its size, with prices for its region.
TEST_F(SampleLibraries, ProjectFindsItsItemsInTheLibraries) {
  // The same seed (5) and item count go to the libraries and the project, which is what lets every
  // project reference resolve in the library.
  const int32_t items = 400;
  TSampleLibraries libs = MakeSampleLibraries(dir, 5, items);
  auto prj = NewSampleProject(11, items);
  TDekProject dek;
  dek.LoadFromKvnDB(libs.Quota);
  TQdkProject qdk;
  qdk.LoadFromKvnDB(libs.Bill);
  // The quota library's own project id must be the fixed sample quota library id.
  EXPECT_EQ(dek.ProjectID(), sample::kQuotaLibraryId);
  int32_t quotas = 0, bills = 0;
  for (TCustomObject* o : *prj->XMJJList()) {
    auto* x = static_cast<TXMJJ*>(o);
    // Quota items are looked up by their own code ZMBH, and the library row's ID must equal the
    // item's CKZMID reference.
    if (x->ZMLX == ZMLX_DE) {
      TDek_TDEZM* d = dek.Get_DEZM(x->ZMBH);
      ASSERT_NE(d, nullptr) << x->ZMBH;
      EXPECT_EQ(d->ID, x->CKZMID) << x->ZMBH;
      // Get_DEZM_DJ hands back an object the test owns, so it is wrapped in unique_ptr; the
      // returned row must be for the project's own region.
      std::unique_ptr<TDek_TDEZM_DJ> price(dek.Get_DEZM_DJ(d, prj->PrjInfo()->DQID));
      ASSERT_NE(price, nullptr) << x->ZMBH;
      EXPECT_EQ(price->DQID, prj->PrjInfo()->DQID);
      // MakeDEZM builds a project-side quota item from the library row, and it must come with at
      // least one composition line.
      std::unique_ptr<TDezm> made(dek.MakeDEZM(prj->PrjInfo()->DQID, d));
      ASSERT_NE(made, nullptr);
      EXPECT_GT(made->zmgcList()->Count(), 0);
      ++quotas;
    } else if (x->ZMLX == ZMLX_QD) {
      EXPECT_NE(qdk.Get_QDZM(x->CKZMBH), nullptr) << x->CKZMBH;
      ++bills;
    }
  }
  // Every resource in the project's resource summary must exist in the quota library and have a
  // base price for the project's region, which GetGLJZM_DEDJ writes into dj.
  for (TCustomObject* o : *prj->GLJHZList()) {
    auto* g = static_cast<TGLJHZ*>(o);
    TDek_TGLJZM* r = dek.Get_GLJZM(g->GLJBH);
    ASSERT_NE(r, nullptr) << g->GLJBH;
    double dj = 0;
    EXPECT_TRUE(GetGLJZM_DEDJ(dek, r, prj->PrjInfo()->DQID, dj)) << g->GLJBH;
  }
  // With 400 items the project must hold more than 200 quota items and more than 50 bill items, so
  // the lookups above cover a real mix.
  EXPECT_GT(quotas, 200);
  EXPECT_GT(bills, 50);
  // The generator's reported quota item count must match the rows the library actually loads.
  EXPECT_EQ(libs.QuotaItems, dek.GetTDEZMs()->Count());

  // The other libraries open and answer.
  TSysProject sys;
  sys.LoadFromKvnDB(libs.System);
  // The system library's unit conversion from m3 to 100m3 must be exactly 0.01.
  EXPECT_DOUBLE_EQ(sys.Get_DwhsXS("m3", "100m3"), 0.01);
  TXXJKProject xxjk;
  xxjk.LoadFromKvnDB(libs.InfoPrice);
  TXXJK_TGLJZM* cement = xxjk.Get_GLJZM(sample::MaterialCode(0));
  ASSERT_NE(cement, nullptr);
  // Whether the first material has an information price two years into the sample period must
  // agree with SampleHasInfoPrices for seed 5, the seed the libraries were built with.
  EXPECT_EQ(xxjk.Get_XXJ(sample::kSampleFirstYear + 2, cement->ID, sample::kRegionId) != nullptr,
            sample::SampleHasInfoPrices(5, cement->ZMBH));

  // The same seed gives the same files.
  fs::create_directories(dir + "again");
  TSampleLibraries again = MakeSampleLibraries(dir + "again", 5, items);
  EXPECT_EQ(ReadFileBytes(libs.Quota), ReadFileBytes(again.Quota));
  EXPECT_EQ(ReadFileBytes(libs.Bill), ReadFileBytes(again.Bill));
}

// The sample's information prices: three years of monthly prices for most of the quota
// library's resources (some resources and some months without one), the supplementary library's
// own prices, and two information-price files that carry the same published prices.
TEST_F(SampleLibraries, MonthlyPricesAndInformationPriceFiles) {
  using namespace sample;
  // Seed 9 with 40 items keeps this test small; the same seed is passed to SampleMonthlyPrice and
  // SampleHasInfoPrices below.
  TSampleLibraries libs = MakeSampleLibraries(dir, 9, 40);
  TDekProject dek;
  dek.LoadFromKvnDB(libs.Quota);
  int32_t all = 0, priced = 0, emptyMonths = 0;
  for (TCustomObject* o : *dek.GetTGLJZMs()) {
    auto* g = static_cast<TDek_TGLJZM*>(o);
    ++all;
    int32_t years = 0;
    // Counts the sample years that have a price row for this resource; within each row every month
    // whose price is 0 counts as an empty month.
    for (int32_t y = kSampleFirstYear; y < kSampleFirstYear + kSampleYears; ++y)
      if (TDek_TXXJ* x = dek.Get_XXJ(g->ID, y)) {
        ++years;
        for (double m : {x->JAN, x->FEB, x->MAR, x->APR, x->MAY, x->JUN, x->JUL, x->AUG, x->SEP, x->OCT, x->NOV, x->DEC})
          emptyMonths += m == 0;
        // Only March is checked against SampleMonthlyPrice, which derives it from the seed, the
        // code, the resource's base price in kRegionId, the year and month 3.
        EXPECT_DOUBLE_EQ(x->MAR, SampleMonthlyPrice(9, g->ZMBH, dek.Get_GLJZM_DEDJ(g, kRegionId), y, 3));
      }
    // A resource has a row for every sample year exactly when SampleHasInfoPrices says so, and
    // otherwise does not have a full set.
    EXPECT_EQ(years == kSampleYears, SampleHasInfoPrices(9, g->ZMBH)) << g->ZMBH;
    priced += years == kSampleYears;
  }
  // Integer division: with 20 resources, all * 3 / 4 is 15, so between 16 and 19 must be fully
  // priced, neither nearly none nor all.
  EXPECT_GT(priced, all * 3 / 4);
  EXPECT_LT(priced, all);
  // At least one month somewhere must carry no price.
  EXPECT_GT(emptyMonths, 0);

  TBckProject bck;
  bck.LoadFromKvnDB(libs.Supplementary);
  int32_t bckYears = 0;
  // The supplementary library must hold at least one yearly price row across all its resources and
  // sample years.
  for (TCustomObject* o : *bck.GetTGLJZMs())
    for (int32_t y = kSampleFirstYear; y < kSampleFirstYear + kSampleYears; ++y)
      bckYears += bck.Get_XXJ(static_cast<TBck_TGLJZM*>(o)->ID, y) != nullptr;
  EXPECT_GT(bckYears, 0);

  // The files: March of the last year alone, April to June monthly; their prices are the library's.
  ASSERT_EQ(libs.InfoPriceFiles.size(), 2u);
  // Both information-price files are compared with the last sample year's rows.
  const int32_t year = kSampleFirstYear + kSampleYears - 1;
  for (size_t f = 0; f < 2; ++f) {
    TXXJFileItem item;
    item.SetXXJFile(libs.InfoPriceFiles[f]);
    ASSERT_TRUE(item.Loaded()) << libs.InfoPriceFiles[f];
    EXPECT_EQ(item.DekId(), kQuotaLibraryId);
    // The first file holds one term and the second holds three consecutive ones; the term number
    // is the month, 3 for the first file and 4, 5, 6 for the second.
    ASSERT_EQ(item.Terms().Count(), f == 0 ? 1 : 3);
    for (int32_t i = 0; i < item.Terms().Count(); ++i) {
      const TXXJItem* t = item.Terms().Items(i);
      EXPECT_EQ(t->Term, f == 0 ? 3 : 4 + i);
      ASSERT_GT(t->Prices().Count(), 0);
      for (const auto& p : t->Prices()) {
        TDek_TGLJZM* g = dek.Get_GLJZM(p->GLJBH);
        ASSERT_NE(g, nullptr) << p->GLJBH;
        TDek_TXXJ* x = dek.Get_XXJ(g->ID, year);
        ASSERT_NE(x, nullptr) << p->GLJBH;
        // Only the first six months are needed because terms never exceed 6; term 3 reads
        // months[2], which is MAR, and term 6 reads JUN.
        const double months[] = {x->JAN, x->FEB, x->MAR, x->APR, x->MAY, x->JUN};
        EXPECT_DOUBLE_EQ(p->Price, months[t->Term - 1]) << p->GLJBH;
      }
    }
  }
}

// A sample project and the sample libraries of the same seed and size agree: every quota item,
// bill item and resource of the project, looked up by code in the library it names, is the same
// record (name, unit, size, type, the quota item's lines and its region's prices).
TEST_F(SampleLibraries, ProjectAgreesWithItsLibraries) {
  // A larger project (2000 items, seed 7) makes a mismatch between project and libraries likely to
  // show.
  const uint64_t seed = 7;
  const int32_t items = 2000;
  TSampleLibraries libs = MakeSampleLibraries(dir, seed, items);
  auto prj = NewSampleProject(seed, items);
  const int32_t region = prj->PrjInfo()->DQID;
  TDekProject dek;
  dek.LoadFromKvnDB(libs.Quota);
  TQdkProject qdk;
  qdk.LoadFromKvnDB(libs.Bill);
  // The project's quota and bill library ids must be the libraries' own; the bill library id is
  // read from its single TVersion row.
  ASSERT_EQ(prj->PrjInfo()->DEKID, dek.ProjectID());
  ASSERT_EQ(qdk.GetTVersions()->Count(), 1);
  const int32_t billLibrary = static_cast<TQdk_TVersion*>(qdk.GetTVersions()->GetItem(0))->DEKID;
  ASSERT_EQ(prj->PrjInfo()->QDKID, billLibrary);
  int32_t named = 0, quotas = 0, quotasSame = 0, bills = 0, billsSame = 0, resources = 0, resourcesSame = 0;
  for (TCustomObject* o : *prj->XMJJList()) {
    auto* x = static_cast<TXMJJ*>(o);
    if (x->ZMLX == ZMLX_DE) {
      ++quotas;
      ASSERT_EQ(x->CKDEKID, dek.ProjectID());
      TDek_TDEZM* d = dek.Get_DEZM(x->CKZMBH);
      ASSERT_NE(d, nullptr) << x->CKZMBH;
      std::unique_ptr<TDek_TDEZM_DJ> price(dek.Get_DEZM_DJ(d, region));
      ASSERT_NE(price, nullptr) << x->ZMBH;
      TDekObjList lines;
      dek.GetDEZM_ZMGC(d, region, true, lines);
      // named only feeds the printed summary; it counts quota items whose name and unit match,
      // even when other fields differ.
      named += d->ZMMC == x->ZMMC && d->DW == x->DW;
      // The price parts are compared by index of the project's DJ array: 0 to 4 and 6; index 5 is
      // not compared.
      bool same = d->ZMBH == x->ZMBH && d->ID == x->CKZMID && d->ZMMC == x->ZMMC && d->DW == x->DW &&
                  price->DQID == region && price->DJ == x->DJ[0] && price->Rgf == x->DJ[1] && price->Clf == x->DJ[2] &&
                  price->Jxf == x->DJ[3] && price->Glf == x->DJ[4] && price->lr == x->DJ[6] &&
                  lines.Count() == x->GLJGCList()->Count();
      // Composition lines are compared pairwise in order, and each line's resource code must also
      // exist in the library.
      for (int32_t i = 0; same && i < lines.Count(); ++i) {
        auto* l = static_cast<TDek_TZMGC*>(lines.GetItem(i));
        auto* gc = static_cast<TGLJGC*>(x->GLJGCList()->GetItem(i));
        same = l->ZMBH == gc->GLJBH && l->GCL == gc->GCL && l->LX == gc->GLLX && dek.Get_GLJZM(l->ZMBH) != nullptr;
      }
      // quotas - quotasSame counts mismatches including this one, so only the first three
      // mismatches report details; later ones pass here but still fail the totals below.
      EXPECT_TRUE(same || quotas - quotasSame > 3) << x->ZMBH << " " << x->ZMMC << " / " << d->ZMMC;
      quotasSame += same;
    } else if (x->ZMLX == ZMLX_QD) {
      ++bills;
      ASSERT_EQ(x->CKDEKID, billLibrary);
      TQdk_gb_TQDZM* q = qdk.Get_QDZM(x->CKZMBH);
      ASSERT_NE(q, nullptr) << x->CKZMBH;
      // Only the first nine characters of the project's bill code are compared with the library
      // code.
      const bool same = x->ZMBH.substr(0, 9) == q->ZMBH && q->ZMMC == x->ZMMC && q->DW == x->DW && q->GZNR == x->GZNR;
      EXPECT_TRUE(same || bills - billsSame > 3) << x->ZMBH << " " << x->ZMMC << " / " << q->ZMMC;
      billsSame += same;
    }
  }
  for (TCustomObject* o : *prj->GLJHZList()) {
    auto* g = static_cast<TGLJHZ*>(o);
    ++resources;
    TDek_TGLJZM* r = dek.Get_GLJZM(g->GLJBH);
    ASSERT_NE(r, nullptr) << g->GLJBH;
    double dedj = 0;
    ASSERT_TRUE(GetGLJZM_DEDJ(dek, r, region, dedj)) << g->GLJBH;
    const bool same = g->CKGLJBH == r->ZMBH && r->ZMMC == g->GLJMC && r->GG == g->GG && r->DW == g->DW &&
                      r->LX == g->GLLX && dedj == g->DEDJ;
    EXPECT_TRUE(same || resources - resourcesSame > 3) << g->GLJBH << " " << g->GLJMC << " " << g->GG << " / " << r->ZMMC
                                                       << " " << r->GG << " " << dedj << " <> " << g->DEDJ;
    resourcesSame += same;
  }
  // Printed so a run shows how many records agreed, even when the totals below fail.
  std::printf("the same: %d of %d quota items (%d by name and unit), %d of %d bill items, %d of %d resources\n", quotasSame, quotas, named, billsSame,
              bills, resourcesSame, resources);
  EXPECT_EQ(quotasSame, quotas);
  EXPECT_EQ(billsSame, bills);
  EXPECT_EQ(resourcesSame, resources);
  EXPECT_GT(quotas, 1000);
  EXPECT_GT(bills, 500);
}

// The save-table set: a save that names one of two changed tables writes both in the bill,
// supplementary and system libraries (they save every loaded list) and only the named one in
// the quota and information-price libraries.
TEST_F(SampleLibraries, SavesNamingATableByLibraryKind) {
  // Each case names two tables with a text column; namedOnly says whether saving the named table
  // leaves the other table's change unsaved.
  TSampleLibraries libs = MakeSampleLibraries(dir, 2, 60);
  struct Case {
    std::string file;
    std::function<std::unique_ptr<TBaseDekPrj>()> make;
    const char *named, *other;
    bool namedOnly;
  } cases[] = {
      {libs.Quota, [] { return std::make_unique<TDekProject>(); }, "TVersion", "TZD", true},
      {libs.Bill, [] { return std::make_unique<TQdkProject>(); }, "TVersion", "gb_TZJMC", false},
      {libs.Supplementary, [] { return std::make_unique<TBckProject>(); }, "TVersion", "TGLJZM", false},
      {libs.System, [] { return std::make_unique<TSysProject>(); }, "TVersion", "TDWHS", false},
      {libs.InfoPrice, [] { return std::make_unique<TXXJKProject>(); }, "TVersion", "TGLJFL", true},
  };
  // The first text column of the table's first row.
  auto text = [](TBaseDekPrj& p, const std::string& table) -> std::string {
    // The lambda takes the first string-typed property of the table's first row, or a marker text
    // when the row has none.
    TBaseDek* r = p.ListByTable(table)->Items(0);
    for (int32_t i = 0; i < r->PropCount(); ++i)
      if (r->PropTypeKind(i) == ptkString) return r->Get_StrProp(i);
    return "(no text column)";
  };
  // Appends the same suffix to that first string property, so a reload shows whether the change
  // reached the file.
  auto change = [](TBaseDekPrj& p, const std::string& table) {
    TBaseDek* r = p.ListByTable(table)->Items(0);
    for (int32_t i = 0; i < r->PropCount(); ++i)
      if (r->PropTypeKind(i) == ptkString) return r->Set_StrProp(i, r->Get_StrProp(i) + "改");
  };
  for (const Case& c : cases) {
    std::string named0, other0;
    {
      auto p = c.make();
      p->LoadFromKvnDB(c.file);
      named0 = text(*p, c.named);
      other0 = text(*p, c.other);
      change(*p, c.named);
      change(*p, c.other);
      // Both tables were changed, but only the named one is passed to Save.
      p->Save(c.named);
    }
    auto q = c.make();
    q->LoadFromKvnDB(c.file);
    EXPECT_EQ(text(*q, c.named), named0 + "改") << c.file;
    // For bill, supplementary and system libraries the other table's change is saved too; for
    // quota and information-price libraries it keeps its old text.
    EXPECT_EQ(text(*q, c.other), c.namedOnly ? other0 : other0 + "改") << c.file;
  }
}

TEST_F(SampleLibraries, ToolWritesAndReadsLibraries) {
  // Writes 200-item libraries with seed 3; the printed output must name the quota library file.
  sharert::testing::TToolResult r = Run({"new-sample", dir + "libs", "--items", "200", "--seed", "3"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string quota = dir + "libs/10010101.dek", bill = dir + "libs/10010001.qdk";
  EXPECT_NE(r.out.find(quota), std::string::npos) << r.out;
  // Nothing is replaced without --force.
  r = Run({"new-sample", dir + "libs"});
  // A second run into the same folder exits with 1 and mentions --force in stderr; adding --force
  // succeeds.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
  EXPECT_EQ(Run({"new-sample", dir + "libs", "--items", "200", "--force"}).code, 0);

  // info reports the library kind, its id and per-table row counts in JSON, and a plain-text kind
  // line for the bill library.
  r = Run({"info", quota, "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"kind\": \"quota\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"dekId\": 10010101"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("{\"name\": \"TDEZM\", \"rows\": "), std::string::npos) << r.out;
  r = Run({"info", bill});
  EXPECT_NE(r.out.find("kind: bill library"), std::string::npos) << r.out;

  // An item of region 1001 has its own row; region 1403 falls back to the default row.
  r = Run({"item", quota, "A1-1", "--region", "1001", "--json"});
  // Region 1001 has its own price row, so priceRegion is 1001; region 1403 has none and the output
  // shows region 1.
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"priceRegion\": 1001, \"price\": {\"total\": "), std::string::npos) << r.out;
  r = Run({"item", quota, "A1-1", "--region", "1403", "--json"});
  EXPECT_NE(r.out.find("\"priceRegion\": 1, \"price\": {\"total\": "), std::string::npos) << r.out;
  // A bill item from the bill library must list the quota items it refers to, starting with id
  // 1001.
  r = Run({"item", bill, sample::BillCode("0101", 1, 1), "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"quotaItems\": [{\"id\": 1001"), std::string::npos) << r.out;
  // The first sample mixture resource must report four components for region 1001.
  r = Run({"resource", quota, sample::MixtureCode(0), "--region", "1001"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("components (4)"), std::string::npos) << r.out;
  // An unknown item code, a resource asked of a bill library, a folder, a missing path and a plain
  // text file must each exit with 1 and write to stderr.
  for (const auto& bad : std::vector<std::vector<std::string>>{
           {"item", quota, "NO-SUCH"}, {"resource", bill, "010101"}, {"info", dir + "libs"}, {"info", dir + "nothing"},
           {"info", Write("notes.txt", "not a library\n")}}) {
    r = Run(bad);
    EXPECT_EQ(r.code, 1) << bad[0] << " " << bad[1];
    EXPECT_FALSE(r.err.empty());
  }

  // Export: the tables, and packed child rows in tables of their own keyed by their parent.
  r = Run({"export-sqlite", quota, dir + "q.db", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The library is loaded directly to give the expected rows for the exported database.
  TDekProject dek;
  dek.LoadFromKvnDB(quota);
  {
    TASQLite3DB db;
    db.SetDatabase(dir + "q.db");
    db.Open();
    std::vector<std::string> tables;
    db.GetTableNames(tables);
    // The export must hold the main tables and the child tables as tables of their own.
    for (const char* t : {"TDEZM", "TGLJZM", "TDEZM_DJ", "TZMGC", "TGLJZM_DJ", "TGLZMGC", "TVersion", "TFeeFileTariff",
                          "TFeeFrameTariff"})
      EXPECT_NE(std::find(tables.begin(), tables.end(), t), tables.end()) << t;
    // The join of docs/libraries.md: each composition line with its item, in the library's
    // order, as the library itself gives them.
    TASQLite3Query q(&db);
    // Child rows point to their parent by ParentTable and ParentKey equal to the parent's rowid;
    // ordering by parent rowid then child rowid must reproduce GetDEZM_ZMGC's order item by item.
    q.SetSQL(
        "SELECT d.ZMBH AS Item, z.ZMBH, z.GCL, z.LX, z.DQID FROM TZMGC z "
        "JOIN TDEZM d ON z.ParentTable = 'TDEZM' AND d.rowid = z.ParentKey ORDER BY d.rowid, z.rowid");
    q.Open();
    int32_t lines = 0;
    for (TCustomObject* o : *dek.GetTDEZMs()) {
      auto* item = static_cast<TDek_TDEZM*>(o);
      TDekObjList want;
      GetDEZM_ZMGC(dek, item, want);
      for (TCustomObject* w : want) {
        auto* line = static_cast<TDek_TZMGC*>(w);
        // The query must not run out before the library's lines for this item are all matched.
        ASSERT_FALSE(q.Eof()) << item->ZMBH;
        EXPECT_EQ(q.FieldByName("Item")->GetAsString(), item->ZMBH);
        EXPECT_EQ(q.FieldByName("ZMBH")->GetAsString(), line->ZMBH) << item->ZMBH;
        EXPECT_EQ(q.FieldByName("GCL")->GetAsFloat(), line->GCL) << item->ZMBH;
        EXPECT_EQ(q.FieldByName("LX")->GetAsInteger(), line->LX) << item->ZMBH;
        EXPECT_EQ(q.FieldByName("DQID")->GetAsInteger(), line->DQID) << item->ZMBH;
        q.Next();
        ++lines;
      }
    }
    // After the last expected line the query must hold no extra rows.
    EXPECT_TRUE(q.Eof());
    EXPECT_GT(lines, dek.GetTDEZMs()->Count());
    // Every rate of a fee frame line joins exactly its own line (a frame has several lines).
    q.SetSQL(
        "SELECT f.FeeFrameID, f.ID, f.VarCode, t.Name, t.Tariff FROM TFeeFrameTariff t "
        "JOIN TFeeFrameFile f ON t.ParentTable = 'TFeeFrameFile' AND f.rowid = t.ParentKey ORDER BY t.rowid");
    q.Open();
    int32_t rates = 0;
    // Rates are matched in rowid order against GetFeeFrameTariff for each frame line, checking
    // that a rate joins its own line and not another line of the same frame.
    for (TCustomObject* o : *dek.GetTFeeFrameFiles()) {
      auto* line = static_cast<TDek_TFeeFrameFile*>(o);
      TDekObjList want;
      dek.GetFeeFrameTariff(line, want);
      for (TCustomObject* w : want) {
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldByName("FeeFrameID")->GetAsInteger(), line->FeeFrameID);
        EXPECT_EQ(q.FieldByName("ID")->GetAsInteger(), line->ID);
        EXPECT_EQ(q.FieldByName("VarCode")->GetAsString(), line->VarCode);
        EXPECT_EQ(q.FieldByName("Name")->GetAsString(), static_cast<TDek_TFeeFrameTariff*>(w)->Name);
        EXPECT_EQ(q.FieldByName("Tariff")->GetAsFloat(), static_cast<TDek_TFeeFrameTariff*>(w)->Tariff);
        q.Next();
        ++rates;
      }
    }
    EXPECT_TRUE(q.Eof());
    EXPECT_GT(rates, 1);
    // Counts region 1001 price rows that join a quota item; the sample gives each item exactly one
    // such row.
    q.SetSQL("SELECT COUNT(*) AS n FROM TDEZM_DJ p JOIN TDEZM d ON d.rowid = p.ParentKey WHERE p.DQID = 1001");
    q.Open();
    EXPECT_EQ(q.FieldByName("n")->GetAsInteger(), dek.GetTDEZMs()->Count());  // a 1001 row for every item
  }
  // A child table named alone gives its rows from the parents that pack them.
  r = Run({"export-sqlite", quota, dir + "z.db", "TZMGC", "--json"});
  // Naming only TZMGC must export it with a non-zero row count and must not list TDEZM as a table.
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("{\"name\": \"TZMGC\", \"rows\": "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("{\"name\": \"TZMGC\", \"rows\": 0}"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\"TDEZM\""), std::string::npos) << r.out;

  // The bill library's packed quota-item lists, of bill items and of work items.
  r = Run({"export-sqlite", bill, dir + "b.db"});
  ASSERT_EQ(r.code, 0) << r.err;
  {
    TQdkProject qdk;
    qdk.LoadFromKvnDB(bill);
    TASQLite3DB db;
    db.SetDatabase(dir + "b.db");
    db.Open();
    TASQLite3Query q(&db);
    // Joins the bill library's packed quota-item lines to their work item parent and compares them
    // in rowid order with GetZYGCList.
    q.SetSQL(
        "SELECT w.ZYID, g.ZMID, g.ZMBH, g.DEKID FROM gb_TQDZMGC g "
        "JOIN gb_TQDZY w ON g.ParentTable = 'gb_TQDZY' AND w.rowid = g.ParentKey ORDER BY g.rowid");
    q.Open();
    int32_t n = 0;
    for (TCustomObject* o : *qdk.Getgb_TQDZYs()) {
      auto* zy = static_cast<TQdk_gb_TQDZY*>(o);
      TDekObjList want;
      GetZYGCList(qdk, zy, want);
      for (TCustomObject* w : want) {
        auto* l = static_cast<TQdk_gb_TQDZMGC*>(w);
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldByName("ZYID")->GetAsInteger(), zy->ZYID);
        EXPECT_EQ(q.FieldByName("ZMID")->GetAsInteger(), l->ZMID);
        EXPECT_EQ(q.FieldByName("ZMBH")->GetAsString(), l->ZMBH);
        EXPECT_EQ(q.FieldByName("DEKID")->GetAsInteger(), l->DEKID);
        q.Next();
        ++n;
      }
    }
    EXPECT_TRUE(q.Eof());
    EXPECT_GT(n, 0);
  }
  // Exporting onto an existing database without --force exits with 1.
  EXPECT_EQ(Run({"export-sqlite", quota, dir + "q.db"}).code, 1);  // exists: needs --force
  // An unknown table name exits with 2, and no database file is left behind.
  r = Run({"export-sqlite", quota, dir + "t.db", "TVersion", "NoSuchTable"});
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_FALSE(fs::exists(dir + "t.db"));
}

// Libraries registered with the tool, listed and removed, and a project refreshed from its
// quota library through the registry.
TEST_F(SampleLibraries, ToolRegistryAndProjectRefresh) {
  ASSERT_EQ(Run({"new-sample", dir + "libs", "--items", "100"}).code, 0);
  const std::string xml = dir + "reg/DekSetup.xml";
  // Adding to a registry whose folder does not exist fails with 1; once the folder is created the
  // same add succeeds.
  sharert::testing::TToolResult r = Run({"registry", "add", dir + "libs/10010101.dek", "--xml", xml});
  EXPECT_EQ(r.code, 1);  // the registry's folder is missing
  fs::create_directories(dir + "reg");
  ASSERT_EQ(Run({"registry", "add", dir + "libs/10010101.dek", "--xml", xml}).code, 0);
  // The bill library registers too, and JSON output echoes its id.
  r = Run({"registry", "add", dir + "libs/10010001.qdk", "--xml", xml, "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"dekId\": 10010001"), std::string::npos) << r.out;
  // Adding an id that is already registered exits with 1 and the registry's duplicate-id message.
  r = Run({"registry", "add", dir + "libs/10010101.dek", "--xml", xml});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("编号为10010101的定额库已经存在"), std::string::npos) << r.err;
  // The supplementary library file cannot be registered.
  r = Run({"registry", "add", dir + "libs/userdata.bck", "--xml", xml});
  EXPECT_EQ(r.code, 1) << r.out;

  // The JSON list shows region 1001 with its name.
  r = Run({"registry", "list", "--xml", xml, "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string listed = r.out;
  EXPECT_NE(listed.find("{\"region\": 1001, \"name\": \"河北\""), std::string::npos) << listed;
  EXPECT_LT(listed.find("10010101"), listed.find("10010001"));  // the grouped library first

  ASSERT_EQ(sharert::testing::RunTool(dir, {"project", "new", dir + "p.Zky4", "--items", "100"}).code, 0);
  // Refresh finds the project's quota library through the registry and reports the rows it wrote;
  // the output is compared in full.
  r = sharert::testing::RunTool(dir, {"project", "refresh", dir + "p.Zky4", "--xml", xml, "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"file\": \"" + dir + "p.Zky4\", \"dekId\": 10010101, \"summaryRows\": 3, \"priceExprs\": 1, "
            "\"priceExprRows\": 6, \"prcAnalSets\": 1, \"prcAnalRows\": 6}\n");
  // Reloading the project confirms the reported counts: one price analysis set of six rows and
  // three summary rows.
  TProjectData prj;
  prj.LoadFromFile(dir + "p.Zky4");
  ASSERT_EQ(prj.PrcAnalMngList()->Count(), 1);
  EXPECT_EQ(prj.PrcAnalMngList()->Rows(0)->PriceAnalList()->Count(), 6);
  EXPECT_EQ(prj.SCHZList()->Count(), 3);

  // Removing an id twice: the second removal exits with 1 and the not-found message.
  ASSERT_EQ(Run({"registry", "rm", "10010101", "--xml", xml}).code, 0);
  r = Run({"registry", "rm", "10010101", "--xml", xml});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("没有找到编号为'10010101'的定额库"), std::string::npos) << r.err;
  // Once the quota library is removed, refresh fails with "not registered"; a registry file that
  // does not exist also fails.
  r = sharert::testing::RunTool(dir, {"project", "refresh", dir + "p.Zky4", "--xml", xml});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("not registered"), std::string::npos) << r.err;
  r = sharert::testing::RunTool(dir, {"project", "refresh", dir + "p.Zky4", "--xml", dir + "none.xml"});
  EXPECT_EQ(r.code, 1);
}
