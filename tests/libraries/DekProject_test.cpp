/*
 * Tests the quota library project: its tables and columns, and the packed text of child rows such
 * as prices, compositions and components, with their region fallbacks. It also covers look-ups by
 * code and sub-specialty, computing objects built from items, options and dictionaries, on-demand
 * loading from a saved file, saving chosen tables and export to SQLite. FillSample builds a small
 * in-memory library that most tests share, and DekFiles saves it to lib.dek and reopens it so that
 * reads go through the file. A last test checks that code look-ups in the quota, bill, backup and
 * price libraries ignore case.
 */
#include "Share/libraries/DekProject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Share/libraries/BckProject.h"
#include "Share/libraries/QdkProject.h"
#include "Share/libraries/XXJKProject.h"

#include "Share/platform/Streams.h"
#include "interfaces/uASQLite3.h"
#include "tests/libraries/LibraryTestSupport.h"

using namespace sharert;

namespace {

// The list takes ownership of the new record; the caller gets it back only to fill its fields.
template <class T> T* Row(TDekObjList* l) {
  auto* r = new T;
  l->Add(r);
  return r;
}

// Prices and lines are given as packed text: each brace group is one child row, with its fields
// separated by ||.
TDek_TDEZM* Item(TDekProject& p, int32_t id, const std::string& code, int32_t stc, const std::string& prices,
                 const std::string& lines) {
  auto* d = Row<TDek_TDEZM>(p.GetTDEZMs());
  d->ID = id;
  d->ZMBH = code;
  d->SpecialtyTypeChild = stc;
  d->FYFL = 3;
  d->TDEZM_DJ = prices;
  d->TZMGC = lines;
  return d;
}

TDek_TGLJZM* Resource(TDekProject& p, int32_t id, const std::string& code, const std::string& prices,
                      const std::string& parts = {}) {
  auto* g = Row<TDek_TGLJZM>(p.GetTGLJZMs());
  g->ID = id;
  g->ZMBH = code;
  g->ZMMC = code + "名称";
  g->DW = "m3";
  g->TGLJZM_DJ = prices;
  g->TGLZMGC = parts;
  return g;
}

// A small quota library: items 01-001 (prices for regions 1 and 101), 01-002 twice (two
// sub-specialties); resources R1 (region 1 price only), M1 (1 and 101), M2 (no price) and the
// mix MIX of R1 and M2.
void FillSample(TDekProject& p) {
  // Prices: region 1 has DJ 100, and region 101 has DJ 120 followed by the components 12, 24, 36,
  // 6, 7, 4, 8 that MakeDEZM reads back. Lines hold code, GCL, LX and region, where -1 applies to
  // every region.
  Item(p, 1, "01-001", 1, "{1||100||10||20||30||5||0||3||0||0||0||0||0||0}{101||120||12||24||36||6||7||4||8||0||0||0||0||0}",
       "{R1||2||1||-1}{M1||3||2||101}{M2||4||2||-1}");
  Item(p, 3, "01-002", 3, "{1||7}", "{M1||1||2||1}");
  // ID 2 shares its code with ID 3 but has another sub-specialty and no prices or lines, which the
  // null results below rely on.
  Item(p, 2, "01-002", 2, "", "");
  Resource(p, 10, "R1", "{1||50||0}");
  Resource(p, 11, "M1", "{101||30||0}{1||25||0}");
  Resource(p, 12, "M2", "");
  Resource(p, 13, "MIX", "{1||80||0}", "{R1||1.5||1||-1}{M2||1||2||-1}");
  auto* v = Row<TDek_TVersion>(p.GetTVersions());
  // DEKID 77 is what ProjectID reports after reopening, and ZJJG feeds ChapterInfo.
  v->DEKID = 77;
  v->DEKMC = "样例定额库";
  v->ZJJG = "1,2,3";
  auto* o = Row<TDek_TDekOption>(p.GetTDekOptions());
  o->VarCode = "optUseX";
  o->Value = "true";
  auto* w = Row<TDek_TwageAdjustPlanDetail>(p.GetTwageAdjustPlanDetails());
  w->PlanID = 5;
  w->GLJBH = "R1";
  w->DEDJ = 60;
  w->TZZ = 10;
  auto* z = Row<TDek_TZD>(p.GetTZDs());
  z->LX = 4;
  z->DM = 2;
  z->ZWMC = "土建";
}

class DekFiles : public testlib::TempFolder {
protected:
  // The sample written to lib.dek and opened again.
  std::unique_ptr<TDekProject> OpenSample() {
    TDekProject p;
    FillSample(p);
    p.SaveAs(Path("lib.dek"));
    // The second project reads the saved file, so its tables load lazily from disk rather than
    // from memory.
    auto q = std::make_unique<TDekProject>();
    q->LoadFromKvnDB(Path("lib.dek"));
    return q;
  }
};

}  // namespace

TEST(DekObjects, TablesAndColumnsAsTheLibraryStoresThem) {
  TDekProject p;
  // Every one of the 55 tables maps back to a class named TDek_ followed by the table name.
  ASSERT_EQ(p.TableCount(), 55);
  for (int32_t i = 0; i < p.TableCount(); ++i) {
    std::string table = p.TableDef(i).Table;
    TCustomObjectClass c = p.ClassByTable(table);
    ASSERT_NE(c, nullptr) << table;
    EXPECT_EQ(std::string(c->Name), "TDek_" + table);
  }
  struct Case {
    TBaseDek* rec;
    const char* columns;
  } cases[] = {
      {new TDek_TDEZM,
       "ID,ZMBH,ZMMC,DW,FYFL,BudgetRule,SpecialtyTypeChild,ZJQXZ,XSSX,KZBZ,ZJH,LXBZ,gznr,JLGZ,DELX,TZMGC,TDEZM_DJ,"
       "ZnhsIDS,ZCSBMC,ZFBS,isCSDE,ExtendInfos"},
      {new TDek_TGLJZM_DJ, "DQId,DEDJ,YSJ"},
      {new TDek_TRptHeadnote, "ID,Left,Center,Right"},
      {new TDek_TZMGC, "ZMBH,GCL,LX,DQID"},
  };
  // GetColumns lists the persisted columns in declaration order, compared here as comma text.
  for (const Case& c : cases) {
    std::unique_ptr<TBaseDek> r(c.rec);
    TStringList cols;
    r->GetColumns(cols);
    EXPECT_EQ(cols.CommaText(), c.columns);
  }
  TDek_tfymb_flms flms;
  // The 36 properties run FLZD1 at index 4 through FLZD30 at 33, followed by bz.
  EXPECT_EQ(flms.PropCount(), 36);
  EXPECT_EQ(flms.PropName(4), "FLZD1");
  EXPECT_EQ(flms.PropName(33), "FLZD30");
  EXPECT_EQ(flms.PropName(34), "bz");
  TDek_TDEZM d;
  EXPECT_EQ(d.PropTypeKind(d.IndexOfProp("ZFBS")), ptkBoolean);
  TDek_TZJMC z;
  EXPECT_EQ(z.PropTypeKind(z.IndexOfProp("ZJSM")), ptkClass);
  // A class-typed property is created together with the record, so ZJSM is never null here.
  EXPECT_NE(z.ZJSM, nullptr);
}

TEST(DekProject, DetailTablesAreBuiltIn) {
  TDekProject p;
  ASSERT_EQ(p.GetTDetailTableInfos()->Count(), 7);
  // The table name is trimmed and matched regardless of case; an unknown name throws rather than
  // returning empty text.
  EXPECT_EQ(p.DetailTableStructon(" tzmgc "), "{ZMBH||GCL||LX||DQID||TZGCL}");
  try {
    p.DetailTableStructon("TNope");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "未找到detailtable Structon:TNope");
  }
  // Audit columns the class lacks travel in the text and are ignored when read.
  TDek_TDEZM item;
  // The text carries 22 fields. Reading keeps the 14 the class has, and writing back keeps the
  // field count but leaves the last eight empty.
  item.TDEZM_DJ = "{1||5||1||1||1||1||1||1||1||0||0||0||0||0||9||9||9||9||9||9||9||9}";
  std::unique_ptr<TDek_TDEZM_DJ> row(p.Get_DEZM_DJ(&item, 1));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->DJ, 5);
  p.WriteDEZM_DJ(*row, &item);
  EXPECT_EQ(item.TDEZM_DJ, "{1||5||1||1||1||1||1||1||1||0||0||0||0||0||||||||||||||||}");
}

TEST(DekProject, RegionPricesFallBackToRegionOne) {
  TDekProject p;
  FillSample(p);
  TDek_TDEZM* d = p.Get_DEZM("01-001");
  ASSERT_NE(d, nullptr);
  struct Case {
    int32_t region;
    double dj;
  } cases[] = {{101, 120}, {1, 100}, {1403, 100}};
  for (const Case& c : cases) {
    std::unique_ptr<TDek_TDEZM_DJ> r(p.Get_DEZM_DJ(d, c.region));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->DJ, c.dj) << c.region;
    EXPECT_EQ(p.Get_DEZM_DJ_DJ(d, c.region), c.dj);
  }
  EXPECT_EQ(p.Get_DEZM_DJ(p.Get_DEZM(2), 101), nullptr);  // no rows at all
  EXPECT_TRUE(p.Have_DEZM_DJ(d, 101));
  // Have_DEZM_DJ asks for the region's own row only, so the fallback region 1403 answers false.
  EXPECT_FALSE(p.Have_DEZM_DJ(d, 1403));

  TDekObjList rows;
  // A region repeated in the list yields one row, so 101, 101 and 1 give two rows with 101 first.
  // Without a list, all rows come back, and the list is refilled rather than appended to.
  GetDEZM_DJ(p, d, rows, {101, 101, 1});
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_EQ(static_cast<TDek_TDEZM_DJ*>(rows.Items(0))->DQID, 101);
  GetDEZM_DJ(p, d, rows);
  EXPECT_EQ(rows.Count(), 2);

  // Resources: own row, region-1 row, none.
  double dedj = -1;
  EXPECT_TRUE(GetGLJZM_DEDJ(p, p.Get_GLJZM("M1"), 101, dedj));
  EXPECT_EQ(dedj, 30);
  EXPECT_TRUE(GetGLJZM_DEDJ(p, p.Get_GLJZM("M1"), 1403, dedj));
  EXPECT_EQ(dedj, 25);
  EXPECT_TRUE(GetGLJZM_DEDJ(p, p.Get_GLJZM("R1"), 7, dedj));
  EXPECT_EQ(dedj, 50);
  // When no price exists, even in region 1, the call returns false and sets dedj to 0.
  EXPECT_FALSE(GetGLJZM_DEDJ(p, p.Get_GLJZM("M2"), 1, dedj));
  EXPECT_EQ(dedj, 0);

  // Only the given region's row is left in the packed text; the region 1 row is gone.
  p.Filter_DEZM_DJ(d, 101);
  EXPECT_EQ(d->TDEZM_DJ.rfind("{101||", 0), 0u);
  EXPECT_EQ(d->TDEZM_DJ.find("{1||"), std::string::npos);
}

TEST(DekProject, ItemsByCodeAndSubSpecialty) {
  TDekProject p;
  FillSample(p);
  EXPECT_EQ(p.Get_DEZM("01-002", 2)->ID, 2);
  EXPECT_EQ(p.Get_DEZM("01-002", 3)->ID, 3);
  EXPECT_EQ(p.Get_DEZM("01-002", 9), nullptr);
  EXPECT_EQ(p.Get_DEZM("01-001", 9)->ID, 1);  // the only one of its code
  EXPECT_EQ(p.Get_DEZM("09-999"), nullptr);
  EXPECT_EQ(p.Get_DEZM(3)->ZMBH, "01-002");
  // The seed code is the code of the item with that ID; the unknown ID 42 still yields a code,
  // here 01-001.
  EXPECT_EQ(p.GetSeedZMBH_DE(3), "01-002");
  EXPECT_EQ(p.GetSeedZMBH_DE(42), "01-001");

  // The list owns nothing, since the found items stay owned by the item table.
  TDekObjList found(false);
  // Three items match: a code repeated among the arguments adds its items only once, and x and the
  // empty code add none.
  p.GetDEBySmartBH("01-002", "01-001", "01-002", "x", "", found);
  EXPECT_EQ(found.Count(), 3);

  // The code index follows the item list.
  Item(p, 4, "00-001", 1, "", "");
  EXPECT_EQ(p.Get_DEZM("00-001")->ID, 4);
  EXPECT_EQ(p.GetTDEZMs_BH()->Count(), 4);
}

TEST(DekProject, CompositionsAndComputingObjects) {
  TDekProject p;
  FillSample(p);
  TDek_TDEZM* d = p.Get_DEZM("01-001");
  TDekObjList lines;
  p.GetDEZM_ZMGC(d, 101, true, lines);
  EXPECT_EQ(lines.Count(), 3);  // R1 and M2 for every region, M1 for 101
  p.GetDEZM_ZMGC(d, 1, true, lines);
  EXPECT_EQ(lines.Count(), 2);
  // Item 3's only line is for region 1.
  p.GetDEZM_ZMGC(p.Get_DEZM(3), 55, true, lines);
  EXPECT_EQ(lines.Count(), 1);  // none of region 55: all lines
  std::unique_ptr<TDek_TZMGC> line(p.Get_ZMGC("01-001", "M1"));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GCL, 3);

  d->BudgetRule = 4;
  d->ZJH = 9;
  // MakeDEZM copies ID, code, FYFL and the just-set BudgetRule and ZJH, and takes DJs from the
  // region 101 price row.
  std::unique_ptr<TDezm> dezm(p.MakeDEZM(101, d));
  ASSERT_NE(dezm, nullptr);
  // The region row's eight components in their order: DJ, Rgf, Clf, Jxf, Glf, Zcf, lr, Sbf.
  EXPECT_EQ(std::vector<double>(dezm->DJs.begin(), dezm->DJs.end()),
            (std::vector<double>{120, 12, 24, 36, 6, 7, 4, 8}));
  EXPECT_EQ(dezm->ID, 1);
  EXPECT_EQ(dezm->zmbh, "01-001");
  EXPECT_EQ(dezm->FYFL, 3);
  EXPECT_EQ(dezm->BudgetRule, 4);
  EXPECT_EQ(dezm->ZJH, 9);
  EXPECT_EQ(dezm->DQID, 101);
  ASSERT_EQ(dezm->zmgcList()->Count(), 2);  // M2 has no price and is left out
  EXPECT_EQ(dezm->zmgcList()->Zmgcs(1)->GCBH, "M1");
  // M1's component price 30 is its own region 101 price.
  EXPECT_EQ(dezm->zmgcList()->Zmgcs(1)->GCDJ, 30);
  EXPECT_EQ(p.MakeDEZM(101, p.Get_DEZM(2)), nullptr);

  // CalDJ is the mixture's own region-1 price, 80. With the last argument true, unpriced
  // components are dropped; with false, both stay. R1's component price is its region-1 price, 50.
  std::unique_ptr<TGljzm> mix(p.MakeGLJZM(1, p.Get_GLJZM("MIX"), true, true));
  ASSERT_NE(mix, nullptr);
  EXPECT_EQ(mix->CalDJ, 80);
  ASSERT_EQ(mix->ZmgcList()->Count(), 1);  // M2 lacks the price that is needed
  EXPECT_EQ(mix->ZmgcList()->Zmgcs(0)->GCDJ, 50);
  mix.reset(p.MakeGLJZM(1, p.Get_GLJZM("MIX"), true, false));
  EXPECT_EQ(mix->ZmgcList()->Count(), 2);
  EXPECT_EQ(p.MakeGLJZM(1, p.Get_GLJZM("R1"), false, false), nullptr);  // no components

  // Writing a line back that the packed form cannot hold leaves the item as it was.
  std::string before = d->TZMGC;
  TDek_TZMGC bad;
  bad.ZMBH = "X}";
  // A brace in a code cannot be packed, so the write throws before TZMGC is touched.
  EXPECT_THROW(p.WriteDEZM_ZMGC(bad, d), EPackedTextError);
  EXPECT_EQ(d->TZMGC, before);
  TDek_TZMGC good;
  good.ZMBH = "M1";
  good.DQID = 101;
  good.GCL = 9;
  // The M1 line of region 101 is replaced in place. LX is written as 0, the new record's value,
  // and every line gains a trailing empty field.
  p.WriteDEZM_ZMGC(good, d);
  line.reset(p.Get_ZMGC("01-001", "M1"));
  EXPECT_EQ(line->GCL, 9);
  p.GetDEZM_ZMGC(d, 101, true, lines);
  EXPECT_EQ(lines.Count(), 3);
  // The same resource for another region is a line of its own.
  good.DQID = 1;
  good.GCL = 5;
  p.WriteDEZM_ZMGC(good, d);
  // The region-1 line of M1 is appended at the end, so region 1 now sees R1, M2 and this M1.
  EXPECT_EQ(d->TZMGC, "{R1||2||1||-1||}{M1||9||0||101||}{M2||4||2||-1||}{M1||5||0||1||}");
  p.GetDEZM_ZMGC(d, 1, true, lines);
  EXPECT_EQ(lines.Count(), 3);
}

TEST(DekProject, OptionsChaptersWagesDictionaries) {
  TDekProject p;
  FillSample(p);
  // Option names compare case-blind, so OPTUSEX finds optUseX; a missing option reads as empty
  // text.
  EXPECT_TRUE(p.DekOptionAsBoolean("OPTUSEX"));
  EXPECT_EQ(p.DekOptionAsString("none"), "");
  struct Case {
    const char* zjjg;
    std::array<int32_t, 3> want;
  } cases[] = {{"1,2,3", {0, 1, 2}}, {"3, 1", {1, -1, 0}}, {"x,2", {-1, 0, -1}}, {"", {-1, -1, -1}}};
  for (const Case& c : cases) {
    static_cast<TDek_TVersion*>(p.GetTVersions()->Items(0))->ZJJG = c.zjjg;
    EXPECT_EQ(p.ChapterInfo(), c.want) << c.zjjg;
  }
  double tzz = -1;
  // Plan 5 holds R1 at 60 with an adjustment of 10. An unknown plan, or the code in another case,
  // misses: the result is 1 and tzz becomes 0.
  EXPECT_EQ(p.GetWagePlanRGDJ(5, "R1", 1, tzz), 60);
  EXPECT_EQ(tzz, 10);
  EXPECT_EQ(p.GetWagePlanRGDJ(0, "R1", 1, tzz), 1);
  EXPECT_EQ(tzz, 0);
  EXPECT_EQ(p.GetWagePlanRGDJ(5, "r1", 1, tzz), 1);
  EXPECT_EQ(p.GetDictItemName(4, 2), "土建");
  EXPECT_EQ(p.GetDictItemDM(4, "土建"), 2);
  // A name the dictionary type lacks gives -1.
  EXPECT_EQ(p.GetDictItemDM(4, "安装"), -1);
}

TEST_F(DekFiles, LoadOnDemandAndLibraryId) {
  auto p = OpenSample();
  EXPECT_EQ(p->ProjectID(), 77);
  // Opening loads the version table, which ProjectID needs; the item table stays unread until
  // asked for.
  EXPECT_NE(p->LoadedList(TDekProject::dtTVersion), nullptr);
  EXPECT_EQ(p->LoadedList(TDekProject::dtTDEZM), nullptr);
  EXPECT_EQ(p->Get_DEZM("01-001")->ID, 1);
  EXPECT_EQ(p->LoadedList(TDekProject::dtTGLJZM), nullptr);  // only what the look-up needs
  EXPECT_EQ(p->FileDB()->GetIdent(), "Dek");
  // Sorted by ID after loading.
  EXPECT_EQ(static_cast<TDek_TDEZM*>(p->GetTDEZMs()->Items(1))->ID, 2);
  p->LoadAll();
  // A table the file lacks is logged rather than failing LoadAll.
  EXPECT_TRUE(LogHas("找不到表：TAQWMSGQFBZ"));
}

// The first look-up by code reads the stored items but makes only the one it returns; reading
// the table later takes that very record over (changes kept, not made twice) from the rows
// already read: the block is not expanded again.
TEST_F(DekFiles, FirstLookUpByCodeMakesOnlyItsRecordWhichTheListTakesOver) {
  auto p = OpenSample();
  TDek_TDEZM* early = p->Get_DEZM("01-001");
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(p->LoadedList(TDekProject::dtTDEZM), nullptr);
  EXPECT_EQ(early->ID, 1);
  EXPECT_EQ(early->FYFL, 3);
  EXPECT_EQ(early->TZMGC, "{R1||2||1||-1}{M1||3||2||101}{M2||4||2||-1}");
  std::unique_ptr<TDek_TDEZM_DJ> price(p->Get_DEZM_DJ(early, 101));
  ASSERT_NE(price, nullptr);
  EXPECT_EQ(price->DJ, 120);
  early->ZMMC = "改过";

  TFileDB& db = *p->FileDB();
  const TFileDBEntry& e = db.Head().Entries[size_t(db.IndexOf("TDEZM"))];
  // The damage is made in the open file's memory after the first look-up, so a second parse of the
  // block would fail.
  db.Stream().Memory()[e.Offset + e.Size - 1] ^= 0x55;  // its checksum no longer holds
  TDekObjList* items = p->GetTDEZMs();
  ASSERT_EQ(items->Count(), 3);
  EXPECT_EQ(items->Items(0), early);  // in ID order, once
  EXPECT_EQ(std::count(items->begin(), items->end(), early), 1);
  EXPECT_EQ(early->ZMMC, "改过");
  EXPECT_EQ(p->Get_DEZM("01-001"), early);
}

// Only the first look-up is answered from the stored rows, found or not (codes case-blind, as
// in the code index); the next one, and any look-up that needs the whole table, reads it.
TEST_F(DekFiles, LookUpsAfterTheFirstReadTheWholeTable) {
  auto p = OpenSample();
  // The lower-case code finds MIX from the stored rows without loading the table; the next
  // look-up, even a miss, loads all four resources, and MIX is then the same record.
  TDek_TGLJZM* mix = p->Get_GLJZM("mix");
  ASSERT_NE(mix, nullptr);
  EXPECT_EQ(mix->ID, 13);
  EXPECT_EQ(p->LoadedList(TDekProject::dtTGLJZM), nullptr);
  EXPECT_EQ(p->Get_GLJZM("nope"), nullptr);
  EXPECT_NE(p->LoadedList(TDekProject::dtTGLJZM), nullptr);
  EXPECT_EQ(p->GetTGLJZMs()->Count(), 4);
  EXPECT_EQ(p->Get_GLJZM("MIX"), mix);

  // A first look-up that finds nothing still leaves the table unread; the following one reads the
  // whole table.
  EXPECT_EQ(p->Get_DEZM("09-999"), nullptr);
  EXPECT_EQ(p->LoadedList(TDekProject::dtTDEZM), nullptr);
  ASSERT_NE(p->Get_DEZM("01-002", 3), nullptr);
  EXPECT_EQ(p->Get_DEZM("01-002", 3)->ID, 3);
  EXPECT_EQ(p->GetTDEZMs()->Count(), 3);
}

// Damage anywhere in the item block (here only its checksum) fails the first look-up as it
// fails a full read, every time it is asked: it never reads as "no such item".
TEST_F(DekFiles, ADamagedItemTableFailsTheFirstLookUp) {
  OpenSample();
  std::string bytes = ReadFileBytes(Path("lib.dek"));
  {
    TFileDB db(Path("lib.dek"));
    const TFileDBEntry& e = db.Head().Entries[size_t(db.IndexOf("TDEZM"))];
    // Only the last byte of the TDEZM block is flipped in the copy, so only that table's checksum
    // fails.
    bytes[size_t(e.Offset + e.Size - 1)] ^= 0x55;
  }
  WriteFileAtomic(Path("lib.dek"), bytes);
  TDekProject p;
  p.LoadFromKvnDB(Path("lib.dek"));
  // A present code and an absent code both throw, the table stays unread, and other tables still
  // load.
  EXPECT_THROW(p.Get_DEZM("01-001"), Exception);
  EXPECT_THROW(p.Get_DEZM("09-999"), Exception);
  EXPECT_EQ(p.LoadedList(TDekProject::dtTDEZM), nullptr);
  EXPECT_EQ(p.Get_GLJZM("R1")->ID, 10);
}

TEST_F(DekFiles, SavingNamedTablesKeepsTheOthersByteForByte) {
  auto p = OpenSample();
  p->GetTGLJZMs();  // read but not named: must not be written
  // R1 is edited in memory, but only TDEZM is named in Save, so the reopened file shows R1's old
  // name and an identical TGLJZM block.
  p->Get_GLJZM("R1")->ZMMC = "changed";
  p->Get_DEZM("01-001")->ZMMC = "新名称";
  std::string oldStream;
  ASSERT_TRUE(p->FileDB()->GetTableStream(p->FileDB()->IndexOf("TGLJZM"), oldStream));
  p->Save("TDEZM");
  // Save left no notes.
  EXPECT_TRUE(notes_.texts.empty());
  TDekProject q;
  q.LoadFromKvnDB(Path("lib.dek"));
  EXPECT_EQ(q.Get_DEZM("01-001")->ZMMC, "新名称");
  EXPECT_EQ(q.Get_GLJZM("R1")->ZMMC, "R1名称");
  std::string newStream;
  ASSERT_TRUE(q.FileDB()->GetTableStream(q.FileDB()->IndexOf("TGLJZM"), newStream));
  EXPECT_EQ(newStream, oldStream);
}

TEST_F(DekFiles, SQLiteExport) {
  auto p = OpenSample();
  TASQLite3DB db;
  db.SetDatabase(Path("out.db"));
  db.Open();
  // The table already holds ID 99; after export it has 4 rows with lowest ID 10, so none of the
  // old rows remain. The unknown table name is only logged.
  db.ExecSQL("create table TGLJZM (ID INT, ZMBH TEXT, DW TEXT, SFTC INT); insert into TGLJZM values (99,'old','',0)");
  p->SaveToSQLite(db, {"TGLJZM", "TNope"});
  EXPECT_TRUE(LogHas("找不到此列表:TNope"));
  TASQLite3Query q(&db);
  q.SetSQL("select count(*) as n, min(ID) as lo from TGLJZM");
  q.Open();
  EXPECT_EQ(q.FieldByName("n")->GetAsInteger(), 4);
  EXPECT_EQ(q.FieldByName("lo")->GetAsInteger(), 10);
}

// Codes compare case-blind in every look-up by code, in every library kind.
TEST(LibraryLookUps, CodesCompareCaseBlind) {
  TDekProject dek;
  FillSample(dek);
  TQdkProject qdk;
  auto* zy = Row<TQdk_gb_TQDZY>(qdk.Getgb_TQDZYs());
  zy->ZYID = 1;
  // The line holds the code Ab-01 and 77, the library id that the two-argument QDZYHaveZMGC case
  // is asked with.
  zy->gb_TQDZMGC = "{5||Ab-01||77}";
  TBckProject bck;
  auto* hz = Row<TBck_TSys_GLJHZ>(bck.GetTSys_GLJHZs());
  hz->GLJBH = "Zc-01";
  hz->GYF = 2;
  TXXJKProject xxjk;
  Row<TXXJK_TGLJZM>(xxjk.GetTGLJZMs())->ZMBH = "Cl-01";

  // own deletes the returned record and reports whether one was found, so the look-ups that hand
  // back new records do not leak.
  auto own = [](TBaseDek* r) {
    std::unique_ptr<TBaseDek> kill(r);
    return r != nullptr;
  };
  auto lines = [&](const std::string& code) {
    TDekObjList l;
    // The code filter counts as a match only when exactly one line comes back.
    GetZYGCList(qdk, zy, l, true, code);
    return l.Count() == 1;
  };
  struct Case {
    const char* what;
    std::function<bool(bool upper)> found;
  } cases[] = {
      {"Get_ZMGC(item, code, region)",
       [&](bool u) { return own(dek.Get_ZMGC(dek.Get_DEZM("01-001"), u ? "M1" : "m1", 101)); }},
      {"Get_ZMGC(item code, resource code)", [&](bool u) { return own(dek.Get_ZMGC("01-001", u ? "M1" : "m1")); }},
      {"Get_GLZMGC", [&](bool u) { return own(dek.Get_GLZMGC(u ? "MIX" : "mix", u ? "R1" : "r1")); }},
      {"Get_GLJZM(code)", [&](bool u) { return dek.Get_GLJZM(u ? "MIX" : "Mix") != nullptr; }},
      {"GetZYGCList(code)", [&](bool u) { return lines(u ? "AB-01" : "ab-01"); }},
      {"QDZYHaveZMGC(code)", [&](bool u) { return QDZYHaveZMGC(qdk, zy, u ? "AB-01" : "ab-01"); }},
      {"QDZYHaveZMGC(code, library)", [&](bool u) { return QDZYHaveZMGC(qdk, zy, u ? "AB-01" : "ab-01", 77); }},
      {"Get_GLJHZ", [&](bool u) { return bck.Get_GLJHZ(u ? "ZC-01" : "zc-01", 2) != nullptr; }},
      {"XXJK Get_GLJZM(code)", [&](bool u) { return xxjk.Get_GLJZM(u ? "CL-01" : "cl-01") != nullptr; }},
  };
  // Each look-up must find its record with both upper-case and lower-case codes.
  for (const Case& c : cases) {
    EXPECT_TRUE(c.found(true)) << c.what;
    EXPECT_TRUE(c.found(false)) << c.what;
  }
  // A code that differs in more than case is not found.
  EXPECT_FALSE(own(dek.Get_ZMGC("01-001", "M")));
  EXPECT_FALSE(QDZYHaveZMGC(qdk, zy, "ab-0", 77));
  EXPECT_EQ(bck.Get_GLJHZ("zc-01", 1), nullptr);
}

// The writes of keyed child rows, and the region filter of a mixture's components: each
// case starts from the same resource and gives its packed columns.
TEST(DekProject, KeyedChildWrites) {
  struct Case {
    const char* what;
    std::function<void(TDekProject&, TDek_TGLJZM*)> op;
    std::string prices, parts;
  };
  // prices0 is region 1 with DEDJ 80 and YSJ 5. parts0 has R1 and M2 for every region and M1 for
  // region 101, all in the written form with a trailing empty field.
  const std::string prices0 = "{1||80||5||}", parts0 = "{R1||1.5||1||-1||}{M2||1||2||-1||}{M1||2||2||101||}";
  auto price = [](int32_t region, double dedj, double ysj) {
    auto r = std::make_unique<TDek_TGLJZM_DJ>();
    r->DQId = region;
    r->DEDJ = dedj;
    r->YSJ = ysj;
    return r;
  };
  auto part = [](const char* code, double gcl, int32_t lx, int32_t region) {
    auto l = std::make_unique<TDek_TGLZMGC>();
    l->ZMBH = code;
    l->GCL = gcl;
    l->LX = lx;
    l->DQID = region;
    return l;
  };
  auto filtered = [](int32_t region) {
    return [region](TDekProject& p, TDek_TGLJZM* g) {
      TDekObjList l;
      p.GetGLJZMGC(g, region, true, l);
      p.WriteGLZMGC(l, g);
    };
  };
  const Case cases[] = {
      {"price row of a new region", [&](auto& p, auto* g) { p.WriteGLJZM_DJ(*price(101, 90, 3), g); },
       "{1||80||5||}{101||90||3||}", parts0},
      {"price row of a region present", [&](auto& p, auto* g) { p.WriteGLJZM_DJ(*price(1, 85, 2), g); }, "{1||85||2||}",
       parts0},
      {"price of a region present keeps YSJ", [&](auto& p, auto* g) { p.WriteGLJZM_DJ(1, 70, g); }, "{1||70||5||}", parts0},
      {"price of a new region", [&](auto& p, auto* g) { p.WriteGLJZM_DJ(1001, 60, g); }, "{1||80||5||}{1001||60||0||}",
       parts0},
      {"component of the same code and region", [&](auto& p, auto* g) { p.WriteGLZMGC(*part("R1", 2, 1, -1), g); }, prices0,
       "{R1||2||1||-1||}{M2||1||2||-1||}{M1||2||2||101||}"},
      {"component code in another case", [&](auto& p, auto* g) { p.WriteGLZMGC(*part("r1", 2, 1, -1), g); }, prices0,
       "{r1||2||1||-1||}{M2||1||2||-1||}{M1||2||2||101||}"},
      {"component of the same code, another region", [&](auto& p, auto* g) { p.WriteGLZMGC(*part("M1", 3, 2, 1), g); },
       prices0, "{R1||1.5||1||-1||}{M2||1||2||-1||}{M1||2||2||101||}{M1||3||2||1||}"},
      {"component replacing the line of a code", [&](auto& p, auto* g) { p.WriteGLZMGC(*part("M3", 4, 2, -1), "m2", g); },
       prices0, "{R1||1.5||1||-1||}{M3||4||2||-1||}{M1||2||2||101||}"},
      {"component by a code the mixture lacks", [&](auto& p, auto* g) { p.WriteGLZMGC(*part("M3", 4, 2, -1), "M9", g); },
       prices0, "{R1||1.5||1||-1||}{M2||1||2||-1||}{M1||2||2||101||}{M3||4||2||-1||}"},
      {"components of region 101", filtered(101), prices0, parts0},
      {"components of region 1", filtered(1), prices0, "{R1||1.5||1||-1||}{M2||1||2||-1||}"},
  };
  for (const Case& c : cases) {
    TDekProject p;
    TDek_TGLJZM* g = Resource(p, 20, "KEY", prices0, parts0);
    c.op(p, g);
    EXPECT_EQ(g->TGLJZM_DJ, c.prices) << c.what;
    EXPECT_EQ(g->TGLZMGC, c.parts) << c.what;
  }
  // Components of one region only, asked for another: all of them.
  TDekProject p;
  TDek_TGLJZM* g = Resource(p, 21, "ONLY", "", "{A||1||1||101}{B||1||1||102}");
  // No component belongs to region 55, so all are kept, as with item lines.
  filtered(55)(p, g);
  EXPECT_EQ(g->TGLZMGC, "{A||1||1||101||}{B||1||1||102||}");

  // Union: an owning list takes copies, a list that owns nothing the records themselves.
  TDekObjList from;
  from.Add(part("X", 1, 1, 1).release());
  TDekObjList copies, refs(false);
  // The owning list gets a copy with the same code, while the non-owning list holds the very
  // record from the source.
  copies.Union(from);
  refs.Union(from);
  ASSERT_EQ(copies.Count(), 1);
  ASSERT_EQ(refs.Count(), 1);
  EXPECT_NE(copies.Items(0), from.Items(0));
  EXPECT_EQ(static_cast<TDek_TGLZMGC*>(copies.Items(0))->ZMBH, "X");
  EXPECT_EQ(refs.Items(0), from.Items(0));
}
