/*
 * Tests the archive reader and writer, which keeps a 512-byte head followed by a chain of records,
 * each a 30-byte header, a GBK name and stored or zlib data. Each test builds a small archive in
 * its own temporary folder, usually through MakeThree, and then reads, changes, damages or checks
 * it, comparing the file's bytes before and after. Offsets used to damage files are worked out
 * from that layout: a record's name starts 30 bytes after its offset, and its data follows the
 * name. A fault hook and child processes with a file-size limit simulate failed writes, and the
 * command-line tool is run through RunTool.
 */
#include "Share/storage/uKvnFile.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "Share/platform/Platform.h"
#include "tests/core/ChildProcess.h"
#include "tests/core/ToolTest.h"
#include "Share/platform/Streams.h"
#include "Share/platform/TextCodec.h"
#include "Share/storage/uZipStream.h"
#include "interfaces/uDataSet.h"

using namespace sharert;
namespace fs = std::filesystem;

namespace {

class KvnFile : public ::testing::Test {
protected:
  // Each test gets a folder named with a fresh GUID, so parallel runs and leftovers from earlier
  // runs cannot collide.
  void SetUp() override {
    dir_ = platform::TempFolder() + "sharert-kvnfile-" + platform::NewGuidString() + "/";
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Clears any fault hook a failing test left installed, so that later tests in the same process
    // write normally.
    platform::SetFaultHook({});
    fs::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return dir_ + name; }
  static std::string Bytes(const std::string& path) { return ReadFileBytes(path); }
  static void Put(const std::string& path, const std::string& bytes) {
    // Truncates and writes in binary mode, so that damaged bytes reach the disk exactly as built.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string Extract(TKvnFile& f, int index) {
    TMemoryStream m;
    // Wraps extraction so that a false result fails the test and the caller still gets the bytes
    // read so far.
    EXPECT_TRUE(f.ExtractToStream(index, m));
    return m.Data();
  }
  // An archive with records "TXXJ" (compressed), "说明" (stored) and "c" (compressed).
  std::string MakeThree() {
    std::string p = Path("three.kvn");
    // The three names cover a compressed record with data, a stored record whose name is
    // non-ASCII, and a compressed record that is empty.
    TKvnFile f(p, TKvnFile::fmCreate);
    TMemoryStream a(std::string(5000, 'a')), b("plain text"), c("");
    f.AddStream(a, "TXXJ", true);
    f.AddStream(b, "说明", false);
    f.AddStream(c, "c", true);
    return p;
  }
  // Returns the message of whatever exception f throws, or "(no error)" when none is thrown, so
  // tests can compare exact error texts with EXPECT_EQ.
  template <class F> static std::string ErrorOf(F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(no error)";
  }

  std::string dir_;
};

// Counts the whole days from 1899-12-30 to today's local date. For example, 1900-01-01 gives 2.
int32_t TodayDays() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  std::tm epoch{};
  // tm_year counts from 1900, so -1 is 1899. tm_mon counts from 0, so 11 is December.
  epoch.tm_year = -1;  // 1899
  epoch.tm_mon = 11;
  epoch.tm_mday = 30;
  // Both times are set to noon and both go through timegm, so no zone or daylight shift applies.
  // The difference is then a whole number of days before lround.
  epoch.tm_hour = 12;
  tm.tm_hour = 12;
  tm.tm_min = tm.tm_sec = 0;
  tm.tm_isdst = epoch.tm_isdst = -1;
  return int32_t(std::lround(std::difftime(timegm(&tm), timegm(&epoch)) / 86400));
}

TEST_F(KvnFile, NewArchiveIsExactlyTheHead) {
  std::string p = Path("new.kvn");
  // The date is read on both sides of the create, because the head's stamp may fall on either day
  // if midnight passes in between.
  const int32_t before = TodayDays();
  { TKvnFile f(p, TKvnFile::fmCreate); }
  const int32_t after = TodayDays();
  std::string b = Bytes(p);
  ASSERT_EQ(b.size(), 512u);
  // Bytes 0 and 1 hold the format number, low byte first. Bytes 2 and 3 hold the file kind, which
  // is 0 here.
  EXPECT_EQ(uint8_t(b[0]) | (uint8_t(b[1]) << 8), 1798);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[3], 0);
  int32_t date;
  // Bytes 8 to 11 hold the creation day as a little-endian int32, counted the same way as
  // TodayDays.
  std::memcpy(&date, b.data() + 8, 4);
  EXPECT_TRUE(date == before || date == after) << date << " " << before;  // across midnight: either day
  // Everything after the date, up to byte 511, must be zero.
  EXPECT_EQ(b.find_first_not_of('\0', 12), std::string::npos);

  TKvnFile f(p, TKvnFile::fmOpenRead);
  EXPECT_EQ(f.Head().FormatNo(), 1798);
  EXPECT_EQ(f.Head().FileKind(), 0);
  EXPECT_TRUE(f.GetRecords().empty());
  EXPECT_EQ(f.GetIndexByName("x"), -1);
}

TEST_F(KvnFile, RecordsRoundTripWithTheirLayout) {
  std::string p = MakeThree();
  TKvnFile f(p, TKvnFile::fmOpenRead);
  auto recs = f.GetRecords();
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0].Name, "TXXJ");
  // The Method values checked here are 8 for a compressed record and 0 for a stored one.
  EXPECT_EQ(recs[0].Method, 8);
  EXPECT_EQ(recs[0].UncompressedSize, 5000u);
  EXPECT_LT(recs[0].CompressedSize, 100u);
  // The first record starts right after the 512-byte head.
  EXPECT_EQ(recs[0].Offset, 512);
  EXPECT_EQ(recs[1].Name, "说明");
  EXPECT_EQ(recs[1].Method, 0);
  EXPECT_EQ(recs[1].CompressedSize, 10u);
  EXPECT_EQ(recs[1].NameLength, 4);  // GBK on disk
  // Records lie end to end with no gaps, and the last one ends exactly at the file's size.
  EXPECT_EQ(recs[1].Offset, recs[0].End());
  EXPECT_EQ(recs[2].End(), f.GetSize());

  std::string b = Bytes(p);
  EXPECT_EQ(b.substr(512, 4), "\x4B\x56\x03\x04");
  // The name starts at Offset + 30. "说明" takes 4 bytes in GBK, so the stored data starts at Offset
  // + 34.
  EXPECT_EQ(b.substr(recs[1].Offset + 30, 4), Utf8ToGbk("说明"));
  EXPECT_EQ(b.substr(recs[1].Offset + 34, 10), "plain text");

  EXPECT_EQ(Extract(f, 0), std::string(5000, 'a'));
  EXPECT_EQ(Extract(f, 1), "plain text");
  EXPECT_EQ(Extract(f, 2), "");
  TMemoryStream m;
  EXPECT_TRUE(f.ExtractToStream("说明", m));
  EXPECT_EQ(m.Data(), "plain text");
}

TEST_F(KvnFile, LookupIgnoresAsciiCaseOnly) {
  std::string p = MakeThree();
  TKvnFile f(p, TKvnFile::fmOpenRead);
  // Only ASCII letters fold: "TxXj" and "C" match, while a prefix or an empty name gives -1.
  EXPECT_EQ(f.GetIndexByName("txxj"), 0);
  EXPECT_EQ(f.GetIndexByName("TxXj"), 0);
  EXPECT_EQ(f.GetIndexByName("说明"), 1);
  EXPECT_EQ(f.GetIndexByName("C"), 2);
  EXPECT_EQ(f.GetIndexByName("TXX"), -1);
  EXPECT_EQ(f.GetIndexByName(""), -1);
}

TEST_F(KvnFile, DeletingMarksInPlaceAndKeepsIndexes) {
  std::string p = MakeThree();
  auto sizeBefore = fs::file_size(p);
  {
    TKvnFile f(p, TKvnFile::fmOpenReadWrite);
    // Deleting sets a flag in the record's own header and does not move any bytes, so the indexes
    // of later records stay the same.
    f.DelStream(0);
    EXPECT_EQ(f.GetIndexByName("TXXJ"), -1);
    EXPECT_EQ(f.GetIndexByName("说明"), 1);
    auto recs = f.GetRecords();
    EXPECT_TRUE(recs[0].Deleted);
    EXPECT_FALSE(recs[1].Deleted);
    // Lookup by name skips a deleted record, but extraction by index still reads its data.
    EXPECT_EQ(Extract(f, 0), std::string(5000, 'a'));  // still there by index
    f.DeleteItem("说明");
    EXPECT_EQ(f.GetIndexByName("说明"), -1);
    f.DeleteItem("absent");  // nothing to do
    EXPECT_EQ(f.GetIndexByName("c"), 2);
  }
  EXPECT_EQ(fs::file_size(p), sizeBefore);
  std::string b = Bytes(p);
  // The delete mark shows on disk as 0x80 at byte 7 of the record header, with byte 4 at zero.
  EXPECT_EQ(uint8_t(b[512 + 7]), 0x80);
  EXPECT_EQ(b[512 + 4], 0);
}

TEST_F(KvnFile, AddingANamePresentReplacesIt) {
  std::string p = MakeThree();
  TKvnFile f(p, TKvnFile::fmOpenReadWrite);
  TMemoryStream v2("second version");
  // Adding under a name that already exists, in any ASCII case, appends a new record and marks the
  // old one deleted. The new name is kept exactly as given.
  f.AddStream(v2, "txxj", true);
  auto recs = f.GetRecords();
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_TRUE(recs[0].Deleted);
  EXPECT_EQ(recs[3].Name, "txxj");
  EXPECT_EQ(f.GetIndexByName("TXXJ"), 3);
  TMemoryStream m;
  EXPECT_TRUE(f.ExtractToStream("TXXJ", m));
  EXPECT_EQ(m.Data(), "second version");
}

TEST_F(KvnFile, IndexesAndNamesThatAreNotThere) {
  std::string p = MakeThree();
  TKvnFile f(p, TKvnFile::fmOpenReadWrite);
  TMemoryStream m;
  // A name that is not found gives the same negative-index error as -1, because the lookup's -1 is
  // passed on as the index.
  EXPECT_EQ(ErrorOf([&] { f.ExtractToStream(-1, m); }), "index 必须>=0");
  EXPECT_EQ(ErrorOf([&] { f.ExtractToStream("absent", m); }), "index 必须>=0");
  EXPECT_EQ(ErrorOf([&] { f.DelStream(-2); }), "index 必须>=0");
  // An index past the last record is not an error: the call returns false and writes nothing to
  // the stream.
  EXPECT_FALSE(f.ExtractToStream(3, m));
  EXPECT_EQ(m.GetSize(), 0);
  // Deleting past the end, unlike extracting, throws the format error.
  EXPECT_EQ(ErrorOf([&] { f.DelStream(3); }), "文件格式错误");
  EXPECT_FALSE(f.ExtractToFile(7, Path("out")));
  EXPECT_FALSE(fs::exists(Path("out")));
}

TEST_F(KvnFile, FilesInAndOut) {
  std::string src = Path("价格.txt");
  Put(src, "1,2,3\n");
  std::string p = Path("files.kvn");
  TKvnFile f(p, TKvnFile::fmCreate);
  f.AddFile(src, true);
  // AddFile stores the file under its base name; the lookup here ignores the case of the ASCII
  // extension.
  EXPECT_EQ(f.GetIndexByName("价格.TXT"), 0);
  Put(Path("out.txt"), "previous content");
  EXPECT_TRUE(f.ExtractToFile("价格.txt", Path("out.txt")));
  EXPECT_EQ(Bytes(Path("out.txt")), "1,2,3\n");
  EXPECT_THROW(f.AddFile(Path("missing.txt"), true), EStreamError);
  // Extraction that fails leaves the target as it was and no temporary file behind.
  std::string b = Bytes(p);
  // The name "价格.txt" is 8 bytes in GBK, so the data starts at 512 + 30 + 8. This flips byte 5 of
  // the zlib stream.
  b[512 + 30 + 8 + 5] ^= 0x55;  // inside the zlib data
  Put(Path("bad.kvn"), b);
  TKvnFile bad(Path("bad.kvn"), TKvnFile::fmOpenRead);
  EXPECT_THROW(bad.ExtractToFile(0, Path("out.txt")), Exception);
  EXPECT_EQ(Bytes(Path("out.txt")), "1,2,3\n");
  size_t count = 0;
  // Counts entries whose names begin with a dot. A failed extraction must leave no such file next
  // to the target.
  for (auto& e : fs::directory_iterator(dir_)) count += e.path().filename().string().front() == '.';
  EXPECT_EQ(count, 0u);
}

TEST_F(KvnFile, DataSetsTravelThroughAUniqueTemporaryFile) {
  // Temporary files go to a folder of this test's own, so that leftovers can be seen.
  const std::string tmp = Path("tmp/");
  fs::create_directories(tmp);
  std::string oldTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  // TMPDIR is pointed at a folder used only by this test, so any temporary file the data-set path
  // leaves behind shows up in the fs::is_empty check.
  setenv("TMPDIR", tmp.c_str(), 1);

  TMemDataSet prices;
  prices.AddField("GLJBH", TFieldType::ftString, 20);
  prices.AddField("GLJMC", TFieldType::ftString);
  prices.AddField("XXDJ", TFieldType::ftFloat);
  prices.CreateDataSet();
  const struct { const char* code; const char* name; double price; } rows[] = {
      {"0001", "水泥 P.O42.5", 512.5}, {"0002", "中砂", 98.0}, {"0003", "钢筋 Φ12", 4321.75}};
  for (const auto& r : rows) {
    prices.Append();
    prices.FieldByName("GLJBH")->SetAsString(r.code);
    prices.FieldByName("GLJMC")->SetAsString(r.name);
    prices.FieldByName("XXDJ")->SetAsFloat(r.price);
    prices.Post();
  }
  TKvnFile f(Path("xxj.kvn"), TKvnFile::fmCreate);
  TMemoryStream other("other");
  f.AddStream(other, "readme", true);
  f.AddDataSet(prices, "TXXJ");

  TMemDataSet back;
  // The "stale" field checks that extraction replaces the set's fields with the stored ones rather
  // than merging them.
  back.AddField("stale", TFieldType::ftInteger);
  EXPECT_TRUE(f.ExtractToDataSet("txxj", back));
  EXPECT_EQ(back.FieldNames(), (std::vector<std::string>{"GLJBH", "GLJMC", "XXDJ"}));
  ASSERT_EQ(back.RecordCount(), 3);
  back.First();
  for (const auto& r : rows) {
    EXPECT_EQ(back.FieldByName("GLJMC")->GetAsString(), r.name);
    EXPECT_DOUBLE_EQ(back.FieldByName("XXDJ")->GetAsFloat(), r.price);
    back.Next();
  }
  // An unknown name or an index past the end returns false and leaves the set's three records in
  // place.
  EXPECT_FALSE(f.ExtractToDataSet("absent", back));
  EXPECT_EQ(back.RecordCount(), 3);
  EXPECT_FALSE(f.ExtractToDataSet(5, back));
  EXPECT_EQ(ErrorOf([&] { f.ExtractToDataSet(-1, back); }), "index 必须>=0");
  // A record that is not a table stream is refused and the set keeps what it had.
  EXPECT_THROW(f.ExtractToDataSet("readme", back), Exception);
  EXPECT_EQ(back.RecordCount(), 3);

  // Every temporary file used by AddDataSet and ExtractToDataSet has been removed by now.
  EXPECT_TRUE(fs::is_empty(tmp));
  if (oldTmp.empty())
    unsetenv("TMPDIR");
  else
    setenv("TMPDIR", oldTmp.c_str(), 1);
}

TEST_F(KvnFile, OpeningRefusesWhatIsNotAnArchive) {
  std::string p = MakeThree();
  std::string b = Bytes(p);
  // 1797 is one below the accepted format number 1798, so opening is refused with a message that
  // names the file.
  b[0] = char(1797 & 0xFF);
  b[1] = char(1797 >> 8);
  Put(Path("old.kvn"), b);
  EXPECT_EQ(ErrorOf([&] { TKvnFile f(Path("old.kvn"), TKvnFile::fmOpenRead); }),
            "文件:\"" + Path("old.kvn") + "\"格式无效！");
  b[0] = char(0xFF);
  b[1] = char(0xFF);  // later format numbers are accepted
  Put(Path("new.kvn"), b);
  EXPECT_NO_THROW(TKvnFile(Path("new.kvn"), TKvnFile::fmOpenRead));
  // 100 bytes is shorter than the 512-byte head.
  Put(Path("short.kvn"), b.substr(0, 100));
  EXPECT_THROW(TKvnFile(Path("short.kvn"), TKvnFile::fmOpenRead), EFOpenError);

  EXPECT_EQ(ErrorOf([&] { TKvnFile f(Path("none.kvn"), TKvnFile::fmOpenRead); }),
            "打开文件 " + Path("none.kvn") + " 失败！");
  // The fixture's folder itself is passed as the archive path.
  EXPECT_THROW(TKvnFile(dir_, TKvnFile::fmOpenRead), EFOpenError);  // a folder
  EXPECT_EQ(ErrorOf([&] { TKvnFile f(Path("no/such/dir.kvn"), TKvnFile::fmCreate); }),
            "无法创建文件 " + Path("no/such/dir.kvn") + "！");
}

TEST_F(KvnFile, SetFileNameNeverDestroysAForeignFile) {
  // The first two bytes give the format number 5, which is below 1798, so the file is refused and
  // must not be rewritten.
  const std::string foreign = std::string("\x05\x00", 2) + std::string(2000, 'n');
  std::string other = Path("other.bin");
  Put(other, foreign);
  TKvnFile f;
  EXPECT_THROW(f.SetFileName(other), EFOpenError);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(Bytes(other), foreign);
  // Text passes the format-number test ("nn" is 28270) but never gets a record or a new head.
  std::string text = Path("notes.txt");
  Put(text, std::string(2000, 'n'));
  f.SetFileName(text);
  TMemoryStream x("x");
  EXPECT_THROW(f.AddStream(x, "a", true), Exception);
  EXPECT_EQ(Bytes(text), std::string(2000, 'n'));

  std::string empty = Path("empty.kvn");
  Put(empty, "");
  // An empty existing file is given a fresh 512-byte head.
  f.SetFileName(empty);
  EXPECT_EQ(fs::file_size(empty), 512u);

  std::string missing = Path("missing.kvn");
  // A missing file is taken as a new archive; the same f then adds to it.
  f.SetFileName(missing);
  EXPECT_EQ(f.FileName(), missing);
  TMemoryStream s("data");
  f.AddStream(s, "a", true);

  std::string three = MakeThree();
  f.SetFileName(three);
  EXPECT_EQ(f.GetRecords().size(), 3u);
  // Switching back to an archive already written reopens it with its record "a".
  f.SetFileName(missing);
  EXPECT_EQ(f.GetIndexByName("A"), 0);
}

TEST_F(KvnFile, ShareModesLockTheFile) {
  std::string p = MakeThree();
  {
    // fmShareDenyWrite on an open writer refuses another opener that also denies writes, but lets
    // one through that denies nothing.
    TKvnFile writer(p, TKvnFile::fmOpenReadWrite | TKvnFile::fmShareDenyWrite);
    EXPECT_THROW(TKvnFile(p, TKvnFile::fmOpenRead | TKvnFile::fmShareDenyWrite), EFOpenError);
    EXPECT_NO_THROW(TKvnFile(p, TKvnFile::fmOpenRead | TKvnFile::fmShareDenyNone));
  }
  TKvnFile r1(p, TKvnFile::fmOpenRead | TKvnFile::fmShareDenyWrite);
  // Two readers that deny writes can share the file, but no writer can join them, and fmCreate is
  // refused with EFCreateError.
  EXPECT_NO_THROW(TKvnFile(p, TKvnFile::fmOpenRead | TKvnFile::fmShareDenyWrite));
  EXPECT_THROW(TKvnFile(p, TKvnFile::fmOpenReadWrite | TKvnFile::fmShareDenyWrite), EFOpenError);
  EXPECT_THROW(TKvnFile(p, TKvnFile::fmCreate), EFCreateError);
  EXPECT_EQ(r1.GetRecords().size(), 3u);  // the refused create did not empty it
}

TEST_F(KvnFile, FailedAddLeavesTheArchiveAsItWas) {
  std::string p = MakeThree();
  std::string before = Bytes(p);
  TKvnFile f(p, TKvnFile::fmOpenReadWrite);
  TMemoryStream big(std::string(300000, 'z'));
  int writes = 0;
  // Makes the third write system call fail with ENOSPC, partway through adding 300000 bytes under
  // an existing name.
  platform::SetFaultHook([&](platform::SysCall c) { return c == platform::SysCall::Write && ++writes == 3 ? ENOSPC : 0; });
  EXPECT_THROW(f.AddStream(big, "TXXJ", false), Exception);
  platform::SetFaultHook({});
  // Neither the new record nor the delete mark on the old "TXXJ" reaches the disk, so lookup still
  // finds index 0.
  EXPECT_EQ(Bytes(p), before);
  EXPECT_EQ(f.GetIndexByName("TXXJ"), 0);
}

TEST_F(KvnFile, NamesThatCannotBeStored) {
  TKvnFile f(Path("n.kvn"), TKvnFile::fmCreate);
  TMemoryStream s("x");
  // A name may take at most 260 bytes in GBK. 259 'a' plus "价" is 259 + 2 = 261 bytes, one too
  // many.
  EXPECT_THROW(f.AddStream(s, std::string(261, 'a'), true), Exception);
  EXPECT_THROW(f.AddStream(s, std::string(259, 'a') + "价", true), Exception);  // 261 bytes in GBK
  EXPECT_THROW(f.AddStream(s, "\xF0\x9F\x98\x80", true), Exception);  // no GBK form
  // 258 + 2 = 260 bytes fits, as do 260 ASCII bytes.
  f.AddStream(s, std::string(258, 'a') + "价", true);
  f.AddStream(s, std::string(260, 'b'), true);
  EXPECT_EQ(fs::file_size(Path("n.kvn")) > 512, true);
  EXPECT_EQ(f.GetRecords().size(), 2u);
}

TEST_F(KvnFile, WalkingByHand) {
  std::string p = MakeThree();
  TKvnFile f(p, TKvnFile::fmOpenRead);
  // Walks the chain by hand from the first record. GetCurStreamInfo reads the header at the
  // current position without moving it, and NextStream moves past the record.
  f.SetPosition(512);
  std::vector<std::string> names;
  TKvnRecordInfo info;
  while (!f.GetEOF() && f.GetCurStreamInfo(info)) {
    EXPECT_EQ(f.Position(), info.Offset);
    names.push_back(info.Name);
    ASSERT_TRUE(f.NextStream());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"TXXJ", "说明", "c"}));
  EXPECT_FALSE(f.NextStream());
  // Position 3 lies inside the head, so no record can be read there. The failed read leaves the
  // position unchanged.
  f.SetPosition(3);
  EXPECT_FALSE(f.GetCurStreamInfo(info));
  EXPECT_EQ(f.Position(), 3);
}

// Every damage a reader may meet; each must end in the documented error, never a crash.
TEST_F(KvnFile, DamagedArchives) {
  std::string good = Bytes(MakeThree());
  TKvnFile probe(Path("three.kvn"), TKvnFile::fmOpenRead);
  auto recs = probe.GetRecords();
  const int64_t r1 = recs[1].Offset;
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    bool listFails;
  };
  // In listFails cases the chain walk itself breaks, so listing, lookup and adding all throw. In
  // the other cases the chain walks, but extracting at least one record throws.
  const Case cases[] = {
      {"cut inside a header", [&](std::string& b) { b.resize(r1 + 10); }, true},
      {"cut inside the data", [&](std::string& b) { b.resize(r1 + 36); }, true},
      {"no signature", [&](std::string& b) { b[r1] = 'X'; }, true},
      {"compressed size past the end", [&](std::string& b) { b[r1 + 21] = char(0x7F); }, true},
      {"name length past the end", [&](std::string& b) { b[r1 + 27] = char(0xFF); }, true},
      {"trailing garbage", [&](std::string& b) { b += "garbage"; }, true},
      {"stated size wrong", [&](std::string& b) { b[512 + 22] = char(b[512 + 22] + 1); }, false},
      {"zlib data damaged", [&](std::string& b) { b[512 + 30 + 4 + 3] ^= 0x5A; }, false},
      {"stored size beyond its data", [&](std::string& b) { b[r1 + 22] = 50; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string b = good;
    c.damage(b);
    Put(Path("bad.kvn"), b);
    TKvnFile f(Path("bad.kvn"), TKvnFile::fmOpenReadWrite);
    if (c.listFails) {
      EXPECT_EQ(ErrorOf([&] { f.GetRecords(); }), "文件格式错误");
      EXPECT_EQ(ErrorOf([&] { f.GetIndexByName("absent"); }), "文件格式错误");
      TMemoryStream s("x");
      EXPECT_THROW(f.AddStream(s, "new", true), Exception);
    } else {
      TMemoryStream m;
      bool failed = false;
      for (const auto& r : f.GetRecords()) {
        try {
          f.ExtractToStream(r.Index, m);
        } catch (const Exception&) {
          failed = true;
        }
      }
      EXPECT_TRUE(failed);
    }
  }
}

// An archive of three records and the ways a chain can break: tails an interrupted add
// leaves, and a break in the middle. keep is how many whole records stay in front.
struct Broken {
  const char* what;
  std::string bytes;
  int keep;
};

// keep is 3 when only bytes after the three whole records are broken. It is 1 when the second
// record's signature is gone, since then only record 0 comes before the break.
std::vector<Broken> BrokenChains(const std::string& good, int64_t secondRecord, const std::string& fourth) {
  std::string unfinished = fourth;
  // Zeroes header bytes 18 to 21, where the compressed size goes.
  std::memset(&unfinished[18], 0, 4);  // the compressed size, written only after the data
  std::string noSignature = good;
  noSignature[secondRecord] = 'X';
  return {{"header cut short", good + fourth.substr(0, 10), 3},
          {"data cut short", good + fourth.substr(0, fourth.size() - 5), 3},
          {"compressed size never written", good + unfinished, 3},
          {"trailing garbage", good + "garbage", 3},
          {"no signature in the middle", noSignature, 1}};
}

class BrokenKvnFile : public KvnFile {
protected:
  void SetUp() override {
    KvnFile::SetUp();
    // Makes the three-record archive, adds a fourth record "D" to learn the exact bytes an add
    // appends, then puts the file back to the three records. fourth_ holds those appended bytes.
    good_ = Bytes(MakeThree());
    TKvnFile f(Path("three.kvn"), TKvnFile::fmOpenReadWrite);
    second_ = f.GetRecords()[1].Offset;
    std::string more;
    for (int i = 0; i < 400; ++i) more += std::to_string(i * 7919) + ",";
    TMemoryStream d(more);
    f.AddStream(d, "D", true);
    fourth_ = Bytes(Path("three.kvn")).substr(good_.size());
    Put(Path("three.kvn"), good_);
  }
  std::string good_, fourth_;
  int64_t second_ = 0;
};

TEST_F(BrokenKvnFile, WritesAreRefusedAndLeaveTheFileAsItWas) {
  for (const auto& c : BrokenChains(good_, second_, fourth_)) {
    SCOPED_TRACE(c.what);
    const std::string p = Path("broken.kvn");
    Put(p, c.bytes);
    {
      TKvnFile f(p, TKvnFile::fmOpenReadWrite);
      TMemoryStream s("new data");
      // Even a name found before the break is refused, and so is a delete. Every write needs the
      // whole chain to be sound.
      EXPECT_EQ(ErrorOf([&] { f.AddStream(s, "TXXJ", true); }), "文件格式错误");  // a name before the break
      EXPECT_EQ(ErrorOf([&] { f.AddStream(s, "absent", true); }), "文件格式错误");
      EXPECT_EQ(ErrorOf([&] { f.DelStream(0); }), "文件格式错误");
      EXPECT_EQ(ErrorOf([&] { f.DeleteItem("TXXJ"); }), "文件格式错误");
    }
    EXPECT_EQ(Bytes(p), c.bytes);
  }
}

TEST_F(BrokenKvnFile, CheckReportsAndRepairKeepsTheWholeRecords) {
  {
    TKvnFile f(Path("three.kvn"), TKvnFile::fmOpenReadWrite);
    TKvnCheckResult r = f.Check();
    EXPECT_TRUE(r.Sound());
    EXPECT_EQ(r.WholeCount, 3);
    // Repair on a sound archive is expected to keep its bytes unchanged, which the check below
    // confirms.
    EXPECT_TRUE(f.Repair().Sound());
  }
  EXPECT_EQ(Bytes(Path("three.kvn")), good_);

  for (const auto& c : BrokenChains(good_, second_, fourth_)) {
    SCOPED_TRACE(c.what);
    const std::string p = Path("broken.kvn");
    Put(p, c.bytes);
    // Sets unusual permission bits so the test can check that Repair keeps them when it rewrites
    // the file.
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    TKvnFile f(p, TKvnFile::fmOpenReadWrite);
    TKvnCheckResult r = f.Check();
    EXPECT_FALSE(r.Sound());
    EXPECT_EQ(r.WholeCount, c.keep);
    EXPECT_EQ(Bytes(p), c.bytes);  // checking changes nothing
    f.Repair();
    // Repair cuts the file back to the end of the last whole record. That is the original size
    // when three records are kept, or the start of record 1 when only one is kept.
    int64_t end = c.keep == 3 ? int64_t(good_.size()) : second_;
    EXPECT_EQ(Bytes(p), good_.substr(0, size_t(end)));
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(f.Check().Sound());
    TMemoryStream s("after the repair");
    // After the repair the archive is still open for writing and accepts a new record.
    f.AddStream(s, "new", false);  // the repaired archive is open and takes records again
    EXPECT_EQ(Extract(f, f.GetIndexByName("new")), "after the repair");
  }
  // Only three.kvn and broken.kvn remain in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 2);  // no temporary files left

  // Damage inside a record's data is reported, and what the repair keeps stops before it.
  std::string b = good_;
  // Flips byte 3 of record 0's zlib data, which starts at 512 + 30 + 4.
  b[512 + 30 + 4 + 3] ^= 0x5A;
  Put(Path("data.kvn"), b);
  TKvnFile f(Path("data.kvn"), TKvnFile::fmOpenReadWrite);
  TKvnCheckResult r = f.Check();
  ASSERT_EQ(r.Problems.size(), 1u);
  EXPECT_NE(r.Problems[0].find("record 0 at offset 512 \"TXXJ\": data damaged"), std::string::npos) << r.Problems[0];
  EXPECT_EQ(r.Records.size(), 3u);
  // The chain still lists all three records, but none counts as whole, because the first one is
  // damaged.
  EXPECT_EQ(r.WholeCount, 0);
}

// A stored record's two sizes must agree; so must its method be one the format knows.
TEST_F(BrokenKvnFile, StoredRecordWhoseSizesDisagreeIsAFormatError) {
  const struct {
    const char* what;
    size_t offset;
    char value;
  } cases[] = {{"stated size shorter", size_t(second_) + 22, 5},
               {"stated size longer", size_t(second_) + 22, 11},
               {"unknown method", size_t(second_) + 8, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string b = good_;
    b[c.offset] = c.value;
    Put(Path("bad.kvn"), b);
    TKvnFile f(Path("bad.kvn"), TKvnFile::fmOpenRead);
    TMemoryStream m;
    EXPECT_EQ(ErrorOf([&] { f.ExtractToStream(1, m); }), "文件格式错误");
    // The failed extraction writes nothing to the stream.
    EXPECT_EQ(m.GetSize(), 0);
    EXPECT_FALSE(f.Check().Sound());
  }
}

// A full disk, made by a file-size limit on a child process: every write either completes
// or leaves the archive byte for byte as it was.
TEST_F(BrokenKvnFile, FullDiskChangesAllOrNothing) {
  using sharert::testing::RunInChild;
  const std::string p = Path("three.kvn");
  // The child runs under a file-size limit in bytes. The limits sit around byte second_ + 7, where
  // the delete mark for record 1 goes, so the write falls just outside or just inside them.
  for (rlim_t limit : {rlim_t(0), rlim_t(second_), rlim_t(second_ + 7), rlim_t(second_ + 8), rlim_t(second_ + 20)}) {
    SCOPED_TRACE(limit);
    Put(p, good_);
    int code = RunInChild([&] {
      TKvnFile f(p, TKvnFile::fmOpenReadWrite);
      f.DelStream(1);
      return 0;
    }, {limit});
    std::string marked = good_;
    marked[size_t(second_) + 7] |= char(0x80);
    // Code 0 means the delete went through and only the 0x80 mark changed. Code 100 is the outcome
    // the test accepts for a refused write, and then the file must be unchanged.
    EXPECT_TRUE(code == 0 || code == 100) << code;
    EXPECT_EQ(Bytes(p), code == 0 ? marked : good_);
  }

  Put(p, good_);
  EXPECT_EQ(RunInChild([&] {
    TKvnFile f(p, TKvnFile::fmOpenReadWrite);
    TMemoryStream big(std::string(100000, 'z'));
    f.AddStream(big, "TXXJ", false);
    // good_.size() + 1000 leaves far less room than the 100000 stored bytes need.
    return 0;
  }, {rlim_t(good_.size() + 1000)}), 100);
  EXPECT_EQ(Bytes(p), good_);

  // A new archive over an old one is written whole before it replaces it.
  EXPECT_EQ(RunInChild([&] {
    TKvnFile f(p, TKvnFile::fmCreate);
    // A limit of 100 is below the 512-byte head, so the new archive can never be written whole,
    // and the old file must survive.
    return 0;
  }, {rlim_t(100)}), 100);
  EXPECT_EQ(Bytes(p), good_);
  // A missing archive that cannot get its head is not left behind half made.
  EXPECT_EQ(RunInChild([&] {
    TKvnFile f;
    f.SetFileName(Path("new.kvn"));
    return 0;
  }, {rlim_t(100)}), 100);
  EXPECT_FALSE(fs::exists(Path("new.kvn")));
  // Only three.kvn is left: no half-made new.kvn and no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 1);
}

using sharert::testing::RunTool;
using sharert::testing::TToolResult;

TEST_F(KvnFile, ArchiveCommands) {
  const std::string a = Path("cli.kvn"), src = Path("价格表.csv");
  Put(src, "GLJBH,XXDJ\n001,12.5\n");
  // Exit codes: 0 for success, 1 for a failure on a file, and 2 for a usage error.
  EXPECT_EQ(RunTool(dir_, {"archive", "new", a}).code, 0);
  EXPECT_EQ(fs::file_size(a), 512u);
  TToolResult r = RunTool(dir_, {"archive", "new", a});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("already exists"), std::string::npos);

  EXPECT_EQ(RunTool(dir_, {"archive", "add", a, src}).code, 0);
  EXPECT_EQ(RunTool(dir_, {"archive", "add", a, src, "--name", "TXXJ", "--store"}).code, 0);
  // The name matches the stored "TXXJ" in any ASCII case, so replacing it needs --force.
  r = RunTool(dir_, {"archive", "add", a, src, "--name", "txxj"});  // a record of that name is there
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("use --force to replace it"), std::string::npos) << r.err;
  // With --force, the add appends record 2 and marks record 1 deleted, as the listing below shows.
  EXPECT_EQ(RunTool(dir_, {"archive", "add", a, src, "--name", "txxj", "--force"}).code, 0);  // replaces TXXJ

  r = RunTool(dir_, {"archive", "ls", a, "--json"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out,
            "[\n {\"index\": 0, \"name\": \"价格表.csv\", \"method\": 8, \"compressedSize\": 28, \"size\": 20, "
            "\"deleted\": false},\n"
            " {\"index\": 1, \"name\": \"TXXJ\", \"method\": 0, \"compressedSize\": 20, \"size\": 20, "
            "\"deleted\": true},\n"
            " {\"index\": 2, \"name\": \"txxj\", \"method\": 8, \"compressedSize\": 28, \"size\": 20, "
            "\"deleted\": false}\n]\n");
  r = RunTool(dir_, {"archive", "ls", a});
  EXPECT_NE(r.out.find("     1  stored          20          20  yes      TXXJ\n"), std::string::npos) << r.out;

  // "-" as the target sends the extracted bytes to standard output.
  r = RunTool(dir_, {"archive", "extract", a, "TXXJ", "-"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "GLJBH,XXDJ\n001,12.5\n");
  EXPECT_EQ(RunTool(dir_, {"archive", "extract", a, "--index", "1", Path("one.csv")}).code, 0);
  EXPECT_EQ(Bytes(Path("one.csv")), "GLJBH,XXDJ\n001,12.5\n");

  EXPECT_EQ(RunTool(dir_, {"archive", "rm", a, "价格表.CSV"}).code, 0);
  r = RunTool(dir_, {"archive", "rm", a, "价格表.csv"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no record"), std::string::npos);
  r = RunTool(dir_, {"archive", "extract", a, "--index", "9", "-"});
  EXPECT_EQ(r.code, 1);
  // --index is checked as a number in the range 0 to 2147483647 before the archive is read, so -1
  // gives exit code 2 rather than 1.
  r = RunTool(dir_, {"archive", "extract", a, "--index", "-1", "-"});  // a usage error now, as every number is
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("--index: out of range 0 to 2147483647: -1"), std::string::npos) << r.err;
  EXPECT_EQ(RunTool(dir_, {"archive", "ls"}).code, 2);
  EXPECT_EQ(RunTool(dir_, {"archive", "extract", a, "x"}).code, 2);
  EXPECT_EQ(RunTool(dir_, {"archive", "frob", a}).code, 2);
  r = RunTool(dir_, {"archive", "ls", src});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("格式无效"), std::string::npos);

  // A torn last record: writes refuse and change nothing, check says what is wrong, repair
  // cuts it.
  r = RunTool(dir_, {"archive", "check", a});
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string whole = Bytes(a);
  // Appends a copy of the first 40 bytes of record 0, which is less than a whole record, so the
  // chain ends in a torn fourth record.
  Put(a, whole + whole.substr(512, 40));
  const std::string torn = Bytes(a);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"archive", "add", a, src, "--name", "TXXJ", "--force"},
                                               std::vector<std::string>{"archive", "rm", a, "txxj"}}) {
    r = RunTool(dir_, args);
    EXPECT_EQ(r.code, 1) << args[1];
    EXPECT_NE(r.err.find("文件格式错误"), std::string::npos) << r.err;
    EXPECT_EQ(Bytes(a), torn);
  }
  r = RunTool(dir_, {"archive", "check", a});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("record 3 at offset " + std::to_string(whole.size()) + ": record runs past the end"),
            std::string::npos) << r.err;
  r = RunTool(dir_, {"archive", "repair", a});
  EXPECT_EQ(r.code, 0) << r.err;
  // Repair keeps the three whole records and removes exactly the 40 appended bytes.
  EXPECT_NE(r.out.find("kept 3 records, cut 40 bytes"), std::string::npos) << r.out;
  EXPECT_EQ(Bytes(a), whole);
  EXPECT_EQ(RunTool(dir_, {"archive", "check", a}).code, 0);
}

// The fuzz seeds are small archives made here: SHARERT_UPDATE_SEEDS=1 writes them anew into
// fuzz/corpus/fuzz_kvnfile_read; every run checks that the committed ones still read whole.
TEST_F(KvnFile, FuzzSeeds) {
  const std::string corpus = std::string(SHARERT_SOURCE_DIR) + "/fuzz/corpus/fuzz_kvnfile_read/";
  // Seeds are rewritten only when SHARERT_UPDATE_SEEDS is exactly "1"; otherwise the committed
  // files are only read.
  if (const char* u = std::getenv("SHARERT_UPDATE_SEEDS"); u && std::string(u) == "1") {
    fs::create_directories(corpus);
    { TKvnFile f(corpus + "empty.kvn", TKvnFile::fmCreate); }
    {
      TKvnFile f(corpus + "three.kvn", TKvnFile::fmCreate);
      TMemoryStream a(std::string(300, 'a') + "GLJBH,XXDJ"), b("stored"), c("");
      f.AddStream(a, "TXXJ", true);
      f.AddStream(b, "说明", false);
      f.AddStream(c, "c", true);
      // This seed holds a deleted record and a replaced name, so the fuzzer starts from archives
      // with deleted records in the chain.
      f.DeleteItem("c");
      TMemoryStream d("replaced");
      f.AddStream(d, "txxj", true);
    }
    {
      TKvnFile f(corpus + "stored.kvn", TKvnFile::fmCreate);
      TMemoryStream a("0123456789");
      f.AddStream(a, "数据", false);
    }
  }
  size_t seeds = 0;
  for (const auto& e : fs::directory_iterator(corpus)) {
    // Each seed must open, list its records and extract every one of them.
    TKvnFile f(e.path().string(), TKvnFile::fmOpenRead);
    for (const auto& r : f.GetRecords()) {
      TMemoryStream m;
      EXPECT_TRUE(f.ExtractToStream(r.Index, m)) << e.path();
    }
    ++seeds;
  }
  EXPECT_GE(seeds, 3u);
}

TEST(KvnFHead, FieldsByOffset) {
  TKvnFHead h;
  // File kind goes in bytes 2 and 3, low byte first, so Data()[2] holds 600 & 0xFF.
  h.SetFileKind(600);
  h.SetU32At(462, 45000);
  EXPECT_EQ(h.Data()[2], 600 & 0xFF);
  EXPECT_EQ(h.U32At(462), 45000u);
  // A 4-byte read at 510 would end at byte 514, past the 512-byte head, so it throws.
  EXPECT_THROW(h.U32At(510), Exception);
}

}  // namespace
