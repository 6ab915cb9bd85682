/*
 * Tests for information-price files. `TXxjFile` reads and writes the archive head (kind, region or
 * library id, date range). `TXXJFileItem` loads one file into terms, which are periods holding
 * prices. `TXXJFile` holds a set of files, each with weighted terms, and computes weighted mean
 * prices into `TGLJPrices`. Files are written in a single-period or a monthly layout, and damaged
 * or foreign files must leave an item as it was.
 */
#include "Share/pricing/uXXJFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Share/platform/Library.h"
#include "Share/platform/Streams.h"
#include "Share/project/uDBObjectsGLJ.h"
#include "Share/storage/uKvnFile.h"
#include "tests/libraries/LibraryTestSupport.h"
#include "tests/storage/FuzzSeeds.h"
#include "tests/pricing/PricingTestSupport.h"

using namespace sharert;
using namespace pricingtest;

namespace {

class XXJFiles : public testlib::TempFolder {
protected:
  // A single-period file of library 14030101 for March 2016.
  std::string Single(const std::string& name, const std::vector<std::tuple<std::string, std::string, std::string, double>>& rows,
                     int month = 3) {
    TMemDataSet t;
    SinglePeriodTable(t, rows);
    std::string path = Path(name);
    // The final false goes with a single-period table; the tests that write a monthly table pass
    // true.
    WriteXXJFile(path, t, EncodeDateTime(2016, month, 1), EncodeDateTime(2016, month, 28), 14030101, false);
    return path;
  }
};

}  // namespace

TEST_F(XXJFiles, HeadFields) {
  std::string path = Path("h.xxj");
  {
    TXxjFile f(path, TKvnFile::fmCreate);
    f.SetDQId(1403);
    f.SetStartDate(EncodeDateTime(2016, 3, 1, 18, 30));
    f.SetEndDate(EncodeDateTime(2016, 5, 31));
  }
  std::string bytes = ReadFileBytes(path);
  // A file holding only its head is exactly 512 bytes.
  ASSERT_EQ(bytes.size(), 512u);
  // Bytes 2 and 3, read little-endian, hold the archive kind 600.
  EXPECT_EQ(uint8_t(bytes[2]) | uint8_t(bytes[3]) << 8, 600);
  EXPECT_EQ(uint8_t(bytes[7]), 0x40);  // bit 30 of the id field
  {
    TXxjFile f(path, TKvnFile::fmOpenRead);
    EXPECT_EQ(f.GetDQId(), 1403);
    EXPECT_EQ(f.GetDekId(), -1);
    // The time of day written with the start date is dropped on reading.
    EXPECT_EQ(f.GetStartDate(), EncodeDateTime(2016, 3, 1));  // the whole day only
    EXPECT_EQ(f.GetEndDate(), EncodeDateTime(2016, 5, 31));
  }
  EXPECT_EQ(TXxjFile::ValidXxjFile(path, 1403), 1);  // a region, not that library
  std::string lib = Single("l.xxj", {{"C1", "水泥", "t", 300}});
  {
    TXxjFile f(lib, TKvnFile::fmOpenRead);
    EXPECT_EQ(f.GetDekId(), 14030101);
    EXPECT_EQ(f.GetDQId(), -1);
  }
  // `ValidXxjFile` gives 0 here, 1 for another library and for a region file, and -1 for a missing
  // file or one that is not an information-price archive.
  EXPECT_EQ(TXxjFile::ValidXxjFile(lib, 14030101), 0);
  EXPECT_EQ(TXxjFile::ValidXxjFile(lib, 14030102), 1);
  EXPECT_EQ(TXxjFile::ValidXxjFile(Path("none.xxj"), 14030101), -1);
  // A plain archive (kind 0) and bytes of no archive at all are not information-price files.
  { TKvnFile plain(Path("plain.kvn"), TKvnFile::fmCreate); }
  EXPECT_EQ(TXxjFile::ValidXxjFile(Path("plain.kvn"), 0), -1);
  WriteFileAtomic(Path("text.xxj"), "GLJBH,XXDJ\r\nC1,3\r\n");
  EXPECT_EQ(TXxjFile::ValidXxjFile(Path("text.xxj"), 0), -1);
}

TEST_F(XXJFiles, BothLayoutsGiveTheirTerms) {
  TXXJFileItem single;
  single.SetXXJFile(Single("s.xxj", {{"C1", "水泥", "t", 300}, {"C2", "砂", "m3", 0}}));
  ASSERT_TRUE(single.Loaded());
  // A single-period file yields one term, numbered by its month.
  ASSERT_EQ(single.Terms().Count(), 1);
  EXPECT_EQ(single.Terms().Items(0)->Term, 3);
  // The hint writes the term with two digits.
  EXPECT_EQ(single.Terms().Items(0)->GetTermHint(), "第03期");
  // Only the non-zero price becomes an entry.
  ASSERT_EQ(single.Terms().Items(0)->Prices().Count(), 1);  // the 0 price adds nothing
  EXPECT_EQ(single.Terms().Items(0)->Prices().Items(0)->DekId, 14030101);

  TMemDataSet t;
  MonthlyTable(t, {{"R1", "人工", "工日", {0, 0, 80, 0, 82, 9}}, {"R2", "钢筋", "t", {0, 0, 4000, 4100, 4200}}});
  std::string path = Path("m.xxj");
  WriteXXJFile(path, t, EncodeDateTime(2016, 3, 1), EncodeDateTime(2016, 5, 31), 1403, true);
  TXXJFileItem monthly;
  monthly.SetXXJFile(path);
  ASSERT_EQ(monthly.Terms().Count(), 3);
  std::vector<int> counts;
  for (const auto& term : monthly.Terms()) counts.push_back(term->Term * 10 + term->Prices().Count());
  // Each value is term × 10 + price count. March has two prices, April one because R1 is 0 there,
  // May two, and June lies after the file's end date.
  EXPECT_EQ(counts, (std::vector<int>{32, 41, 52}));  // April: R1's cell is 0; June is outside
  // A file keyed to a region has no library id, so `DekId()` is -1.
  EXPECT_EQ(monthly.DekId(), -1);
}

TEST_F(XXJFiles, WeightedMeanOverFilesAndTerms) {
  TXXJFile set;
  set.AddFile(Single("a.xxj", {{"C1", "水泥", "t", 10}, {"C9", "x", "t", 5}}));
  set.AddFile(Single("b.xxj", {{"C1", "水泥", "t", 20}, {"C9", "x", "t", 7}}, 4));
  // File 0 uses term 3 with weight 1 and file 1 uses term 4 with weight 3.
  set.SetTermInfos(0, "3=1");
  set.SetTermInfos(1, "4=3");
  set.CacultePrice();
  TGLJPriceItem* c1 = set.Prices().GetItemByBH("C1", 14030101);
  ASSERT_NE(c1, nullptr);
  // Price holds the sum of price × weight and Power the sum of weights: (10 × 1 + 20 × 3) / 4 =
  // 17.5.
  EXPECT_DOUBLE_EQ(c1->Price / c1->Power, 17.5);
  EXPECT_EQ(set.Prices().GetItemByBH("c1", 14030101), nullptr);  // codes match exactly
  EXPECT_EQ(set.Prices().GetItemByBH("C1", 14030102), nullptr);
  // (5 + 21) / 4 = 6.5; a term of weight 0 takes no part even when selected.
  EXPECT_DOUBLE_EQ(set.Prices().GetItemByBH("C9", 14030101)->GetAvePrice(), 6.5);
  set.SetTermInfos(1, "4=0");
  set.CacultePrice();
  // With term 4 at weight 0, only file 0's price of 10 is left.
  EXPECT_DOUBLE_EQ(set.Prices().GetItemByBH("C1", 14030101)->GetAvePrice(), 10);
  // Weights are written back with two decimals.
  EXPECT_EQ(set.GetTermInfos(1), "4=0.00");

  TGLJPrices p;
  p.AddItem("X", "", 1, 3, 1, "", "");
  p.AddItem("X", "", 1, 0, 9, "", "");  // nothing for weight 0 or price 0
  p.AddItem("X", "", 1, 9, 0, "", "");
  // The fourth argument is the weight and the fifth the price; an entry with either at 0 is not
  // added, so Power stays 3.
  EXPECT_EQ(p.GetItemByBH("X", 1)->Power, 3);
  p.AddItem("Y", "", 1, 3, 1, "", "");
  p.GetItemByBH("Y", 1)->Price = 1;  // 1/3
  EXPECT_DOUBLE_EQ(p.GetItemByBH("Y", 1)->GetAvePrice(), 0.33);
  SetXXJPricePrecision(4);
  // `GetAvePrice` rounds to the global precision, which is set back to 2 right after so later
  // tests see the usual rounding.
  EXPECT_DOUBLE_EQ(p.GetItemByBH("Y", 1)->GetAvePrice(), 0.3333);
  SetXXJPricePrecision(2);
  TGLJPriceItem none;
  // An item with no weight gives 0 rather than dividing by zero.
  EXPECT_EQ(none.GetAvePrice(), 0);
}

TEST_F(XXJFiles, TermTextBothWaysAndWeights) {
  TXXJFileItem item;
  TMemDataSet t;
  MonthlyTable(t, {{"R1", "人工", "工日", {1, 2, 3, 4, 5, 6}}});
  std::string path = Path("m.xxj");
  WriteXXJFile(path, t, EncodeDateTime(2016, 1, 1), EncodeDateTime(2016, 6, 30), 14030101, false);
  item.SetXXJFile(path);
  // Entries are split on semicolons and line breaks. "x=2" and the bare "5" are skipped, and term
  // 9 is dropped because the file has no such term.
  item.SetTermInfos("3=1;4=2.5\r\n9=1;x=2;5");  // term 9 does not exist; junk is ignored
  // The result lists only the accepted terms, in term order, with two-decimal weights.
  EXPECT_EQ(item.GetTermInfos(), "3=1.00;4=2.50");
  EXPECT_EQ(item.Terms().GetTermInfo(), "第03期,第04期");
  EXPECT_EQ(item.Terms().GetXXJInfo(), "第03期x1 + 第04期x2.5");
  // A weight outside 0.01 to 99 is refused and nothing changes.
  for (const char* bad : {"3=100", "3=0.001", "3=-1", "3=1;4=99.5"}) {
    try {
      item.SetTermInfos(bad);
      FAIL() << bad;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "权值必须是0.01到99的有效数值！");
    }
    // Validation happens before any change, so one bad weight, even after a good one, leaves the
    // earlier text in place.
    EXPECT_EQ(item.GetTermInfos(), "3=1.00;4=2.50");
  }
  EXPECT_THROW(item.Terms().Items(0)->SetPower(120), Exception);
  item.SetTermInfos("6=99;1=0.01");
  // The output is sorted by term and not kept in the order the entries were given.
  EXPECT_EQ(item.GetTermInfos(), "1=0.01;6=99.00");

  // A file that is not there keeps its term text as it was given.
  TXXJFileItem gone;
  gone.SetXXJFile(Path("gone.xxj"));
  EXPECT_FALSE(gone.Loaded());
  gone.SetTermInfos("5=1.00;7=2.00");
  EXPECT_EQ(gone.GetTermInfos(), "5=1.00;7=2.00");
  // Without a file there is nothing to check the terms against, so the given text is kept whole.
  EXPECT_EQ(gone.Terms().GetTermInfo(), "第05期,第07期");
}

TEST_F(XXJFiles, Descriptions) {
  TXXJFile set;
  set.AddFile(Single("a.xxj", {{"C1", "水泥", "t", 10}}));
  set.AddFile(Single("b.price.xxj", {{"C1", "水泥", "t", 20}}, 5));
  set.AddFile(Single("c.xxj", {{"C1", "水泥", "t", 20}}, 6));
  set.SetTermInfos(0, "3=1");
  set.SetTermInfos(1, "5=2");
  // File c has no selected terms and is left out. Only the ".xxj" extension is removed from a
  // name, so "b.price" keeps its inner dot.
  EXPECT_EQ(set.GetFileInfo(), "a(第03期);b.price(第05期)");
  EXPECT_EQ(set.GetXXJFileInfo(), "信息价=(a的(第03期x1) + b.price的(第05期x2))/(1+2)");
  TXXJFile empty;
  EXPECT_EQ(empty.GetXXJFileInfo(), "");

  TXXJFile same, other;
  for (TXXJFile* s : {&same, &other}) {
    s->AddFile(Path("a.xxj"));
    s->AddFile(Path("b.price.xxj"));
    s->SetTermInfos(0, "3=1");
    s->SetTermInfos(1, "5=2");
  }
  // `ComperXXJFiles` compares file names and term texts. A third file makes two sets differ, and
  // so does a changed weight.
  EXPECT_TRUE(ComperXXJFiles(set, set));
  EXPECT_FALSE(ComperXXJFiles(set, same));  // set has a third file
  EXPECT_TRUE(ComperXXJFiles(same, other));
  other.SetTermInfos(1, "5=3");
  EXPECT_FALSE(ComperXXJFiles(same, other));

  set.CacultePrice();
  set.Prices().AddItem("O'1", "", 1, 1, 1, "", "");
  set.Prices().Sort();
  set.Prices().SaveToFile(Path("codes.sql"));
  // Each code becomes one insert line, with a single quote doubled inside the literal.
  EXPECT_EQ(ReadFileBytes(Path("codes.sql")), "Insert Into tmp Values('C1')\nInsert Into tmp Values('O''1')\n");
  // After `Sort` the code lookup still finds the new entry.
  EXPECT_NE(set.Prices().GetItemByBH("O'1", 1), nullptr);  // the index follows the sort
}

TEST_F(XXJFiles, ForeignDamagedAndIncompleteFiles) {
  std::string good = Single("good.xxj", {{"C1", "水泥", "t", 10}});
  TXXJFileItem item;
  item.SetXXJFile(good);
  // Not an information-price archive: the file-open error, the item as it was.
  WriteFileAtomic(Path("text.xxj"), "GLJBH,XXDJ\r\nC1,3\r\n");
  try {
    item.SetXXJFile(Path("text.xxj"));
    FAIL();
  } catch (const EFOpenError& e) {
    // A file that is not an archive throws `EFOpenError` naming the file, and the item keeps its
    // former file.
    EXPECT_EQ(std::string(e.what()), "文件:\"" + Path("text.xxj") + "\"格式无效！");
  }
  EXPECT_EQ(item.FileName(), good);
  // An archive of kind 600 without "TXXJ": the box, the former file kept.
  { TXxjFile empty(Path("empty.xxj"), TKvnFile::fmCreate); }
  item.SetXXJFile(Path("empty.xxj"));
  ASSERT_EQ(notes_.texts.size(), 1u);
  // An archive of the right kind but with no price record gives a note rather than an exception.
  EXPECT_EQ(notes_.texts[0], "您选择的文件【" + Path("empty.xxj") + "】不是正确的信息价文件或者已经被破坏，请确认！");
  EXPECT_EQ(item.FileName(), good);
  // Damaged price data: an error, never a file with no prices.
  std::string bytes = ReadFileBytes(good);
  for (size_t cut : {bytes.size() - 7, size_t(560)}) {
    WriteFileAtomic(Path("cut.xxj"), bytes.substr(0, cut));
    // Truncating the file, whether near its end or just past the head, makes loading throw while
    // the item keeps its former file and terms.
    EXPECT_THROW(item.SetXXJFile(Path("cut.xxj")), Exception) << cut;
    EXPECT_EQ(item.FileName(), good);
    EXPECT_EQ(item.Terms().Count(), 1);
  }
  std::string flipped = bytes;
  flipped[bytes.size() - 20] ^= 0x55;
  WriteFileAtomic(Path("flip.xxj"), flipped);
  // One flipped byte near the end must also be detected as damage.
  EXPECT_THROW(item.SetXXJFile(Path("flip.xxj")), Exception);
  // A container price file is only remembered.
  item.SetXXJFile(Path("prices.JJK"));
  EXPECT_EQ(item.FileName(), Path("prices.JJK"));
  EXPECT_FALSE(item.Loaded());
  // The ".JJK" file is not opened at all: it is recorded by name, with no terms and `Loaded()`
  // false.
  EXPECT_EQ(item.Terms().Count(), 0);
}

TEST_F(XXJFiles, ProjectLoadsItsFileSet) {
  InitializeLibrary();
  std::string a = Single("a.xxj", {{"C1", "水泥", "t", 10}});
  TProjectData prj;
  auto* f = new TMktPrcFile;
  f->FileName = a;
  f->Value = "3=2.00";
  prj.MktPrcFiles()->Add(f);
  auto* g = new TMktPrcFile;
  g->FileName = Path("gone.xxj");
  g->Value = "1=1.00";
  prj.MktPrcFiles()->Add(g);
  EXPECT_TRUE(prj.NeedReloadXXJFile());
  prj.LoadXXJFile();
  ASSERT_NE(prj.XXJFiles(), nullptr);
  // The missing file still takes a place in the set, keeping its term text.
  EXPECT_EQ(prj.XXJFiles()->Count(), 2);
  EXPECT_EQ(prj.XXJFiles()->GetTermInfos(0), "3=2.00");
  EXPECT_FALSE(prj.NeedReloadXXJFile());
  f->Value = "3=1.00";
  // Changing a row's term text makes the loaded set stale again.
  EXPECT_TRUE(prj.NeedReloadXXJFile());
  auto* set = dynamic_cast<TXXJFile*>(prj.XXJFiles());
  ASSERT_NE(set, nullptr);
  set->CacultePrice();
  // One file with term 3 at weight 2 gives a mean equal to its own price, 10.
  EXPECT_DOUBLE_EQ(set->Prices().GetItemByBH("C1", 14030101)->GetAvePrice(), 10);
}

// The seeds of fuzz/corpus/fuzz_xxjfile_read: both layouts, a region-keyed file and one
// without its record; each still reads as it did when it was written.
TEST_F(XXJFiles, FuzzSeedsRead) {
  TMemDataSet s, m;
  SinglePeriodTable(s, {{"C1", "水泥", "t", 300}, {"C2", "砂", "m3", 45.5}});
  MonthlyTable(m, {{"R1", "人工", "工日", {80, 81, 82, 0, 84}}});
  WriteXXJFile(Path("single"), s, EncodeDateTime(2016, 3, 1), EncodeDateTime(2016, 3, 31), 10010101, false);
  WriteXXJFile(Path("monthly"), m, EncodeDateTime(2016, 1, 1), EncodeDateTime(2016, 5, 31), 1001, true);
  { TXxjFile empty(Path("norecord"), TKvnFile::fmCreate); }
  std::map<std::string, std::string> seeds;
  for (const char* n : {"single", "monthly", "norecord"}) seeds[n] = ReadFileBytes(Path(n));
  storagetest::WriteOrCheckFuzzSeeds("fuzz_xxjfile_read", seeds, [&](const std::string& name, const std::string& bytes) {
    WriteFileAtomic(Path("seed.xxj"), bytes);
    TXXJFileItem item;
    item.SetXXJFile(Path("seed.xxj"));
    // The single file gives one term. The monthly file gives 4, because in April its only cell is
    // 0 and a term with no prices is not listed. The file with no record gives none.
    EXPECT_EQ(item.Terms().Count(), name == "single" ? 1 : name == "monthly" ? 4 : 0) << name;
  });
}
