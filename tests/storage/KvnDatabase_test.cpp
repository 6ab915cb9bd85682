/*
 * Tests the container format kept by TFileDB and TFileDB_PM. A fixed head, 2048 bytes or 8080 for
 * the PM kind, holds a title, magic, versions, ident, password and a directory of block offsets
 * and sizes. Blocks after the head each hold either a zlib table stream or a stored file. The
 * tests build images in memory, read head fields through little-endian helpers, and change chosen
 * bytes. Reopening the image then shows whether damage is refused at open or makes a single block
 * read as none. Global switches such as name scrambling, the codec choice and the password key are
 * set through scope guards or reset by the test, which restores them.
 */
#include "Share/storage/KvnDatabase.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <map>
#include <random>

#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"
#include "interfaces/uMatrix.h"
#include "tests/storage/FuzzSeeds.h"

using namespace sharert;

namespace {

// Reads four bytes from position at as a little-endian value, the order the head uses. The bytes
// 01 02 00 00 give 0x0201.
uint32_t U32(std::string_view s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(s[at + i]);
  return v;
}
// Writes v at position at in the same little-endian order, the inverse of U32. The string must
// already have four bytes there.
void Set32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
}

// Builds n bytes of repetitive text from a seeded generator, so a given seed always yields the
// same payload and the text compresses well. The last piece is cut so the size is exactly n.
std::string Payload(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) s += "ZMBH" + std::to_string(rng() % 1000) + ",土方;";
  s.resize(n);
  return s;
}

// Returns the table stream stored under name and records a test failure when it cannot be read.
std::string ReadTable(TFileDB& db, const std::string& name) {
  std::string out;
  EXPECT_TRUE(db.GetTableStream(name, out)) << name;
  return out;
}

// A stream that claims a size it cannot deliver, to reach the 2 GiB limit without memory.
class HugeStream : public TStream {
public:
  size_t Read(void*, size_t) override { return 0; }
  size_t Write(const void*, size_t) override { return 0; }
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }
  // 3 GiB, past the 2 GiB limit. Reads return nothing, so only a size check can react to it.
  int64_t GetSize() override { return int64_t(3) << 30; }
  void SetSize(int64_t) override {}
};

// A uniquely named scratch folder, deleted with its contents when the object goes out of scope.
struct TempDir {
  std::string path = platform::TempFolder() + "kvndb-" + platform::NewGuidString() + "/";
  TempDir() { std::filesystem::create_directories(path); }
  ~TempDir() { std::filesystem::remove_all(path); }
};

// Sets the global Use_Xor for the scope and restores the old value, since the flag changes the
// head written and scrambles names.
struct XorOn {
  bool old = Use_Xor;
  XorOn() { Use_Xor = true; }
  ~XorOn() { Use_Xor = old; }
};

}  // namespace

// A fresh head holds a title-length byte, the title, zero padding to 32, the magic at 32, format 1
// at 36, user version 0 at 40, and zeros after that.
TEST(FileDB, NewHeadsAreByteExact) {
  TFileDB db;
  const std::string& s = db.Stream().Data();
  ASSERT_EQ(s.size(), 2048u);
  EXPECT_EQ(uint8_t(s[0]), 21);
  EXPECT_EQ(s.substr(1, 21), "Korvane Database V1.0");
  EXPECT_EQ(s.substr(22, 10), std::string(10, '\0'));
  EXPECT_EQ(U32(s, 32), 0x07FCE7A4u);
  EXPECT_EQ(U32(s, 36), 1u);
  EXPECT_EQ(U32(s, 40), 0u);
  EXPECT_EQ(s.substr(44), std::string(2048 - 44, '\0'));

  // The PM head is longer, shares the first 40 bytes and starts at user version 2014.
  TFileDB_PM pm;
  const std::string& p = pm.Stream().Data();
  ASSERT_EQ(p.size(), 8080u);
  EXPECT_EQ(p.substr(0, 40), s.substr(0, 40));
  EXPECT_EQ(U32(p, 40), 2014u);
  EXPECT_EQ(pm.GetVersion(), 2014);
  EXPECT_EQ(p.substr(44), std::string(8080 - 44, '\0'));

  XorOn on;
  TFileDB v2;
  EXPECT_EQ(v2.Stream().Data().substr(1, 21), "Korvane Database V2.0");
  EXPECT_EQ(U32(v2.Stream().Data(), 36), 2u);
}

// Chooses the fast codec or plain zlib globally for the scope and restores the previous choice.
struct Codec {
  bool old = FileDBFastCodec();
  explicit Codec(bool fast) { SetFileDBFastCodec(fast); }
  ~Codec() { SetFileDBFastCodec(old); }
};

TEST(FileDB, TableBlockLayoutAndReplacement) {
  Codec zlibOnly(false);  // byte for byte what zlib's level 1 writes
  TFileDB db;
  std::string a = Payload(50000, 1), b = Payload(300, 2);
  db.PutTableStream("TXMJJ", a, 7);
  db.PutTableStream("TGLJHZ", b, 5);
  const std::string& s = db.Stream().Data();
  // The directory starts at 72 with the entry count, then holds each entry's offset and size in
  // turn: 76 and 80, then 84 and 88. The first block sits right after the head.
  EXPECT_EQ(U32(s, 72), 2u);
  uint32_t off = U32(s, 76), size = U32(s, 80);
  EXPECT_EQ(off, 2048u);
  // A block begins with its magic, the uncompressed size, a name-length byte and the name. The
  // compressed data of TXMJJ therefore starts at 9 + 5 = 14.
  EXPECT_EQ(U32(s, off), 0x77FCE7ADu);
  EXPECT_EQ(U32(s, off + 4), a.size());
  EXPECT_EQ(uint8_t(s[off + 8]), 5);
  EXPECT_EQ(s.substr(off + 9, 5), "TXMJJ");  // version 1 keeps names as they are
  EXPECT_EQ(uint8_t(s[off + 14]), 0x78);     // zlib header of level 1
  EXPECT_EQ(uint8_t(s[off + 15]), 0x01);
  // Plain zlib expands the last size - 14 bytes of the block back to the payload.
  std::string plain(a.size(), '\0');
  uLongf n = plain.size();
  ASSERT_EQ(uncompress((Bytef*)plain.data(), &n, (const Bytef*)s.data() + off + 14, size - 14), Z_OK);
  EXPECT_EQ(plain, a);
  // The second block follows the first with no gap. The record counter at 2044 sums the counts
  // passed: 7 + 5 = 12.
  EXPECT_EQ(U32(s, 84), off + size);
  EXPECT_EQ(U32(s, 2044), 12u);
  EXPECT_EQ(db.GetRecordCount(), 12);

  // Replacing keeps the count and moves the block to the end.
  std::string a2 = Payload(1000, 3);
  // A name that differs only in case replaces TXMJJ. The old block goes, the new one is appended
  // with the new spelling, and TGLJHZ moves to index 0.
  db.PutTableStream("txmjj", a2, 1);
  EXPECT_EQ(db.GetCount(), 2);
  EXPECT_EQ(db.GetTableName(0), "TGLJHZ");
  EXPECT_EQ(db.GetTableName(1), "txmjj");
  EXPECT_EQ(db.Head().Entries[1].Offset + db.Head().Entries[1].Size, db.Stream().GetSize());
  EXPECT_EQ(ReadTable(db, "TXMJJ"), a2);
  EXPECT_EQ(ReadTable(db, "tgljhz"), b);
  EXPECT_EQ(db.GetRecordCount(), 13);  // a running total: replaced rows are not taken off
  // An index above or below the range gives an empty name.
  EXPECT_EQ(db.GetTableName(2), "");
  EXPECT_EQ(db.GetTableName(-1), "");
}

// Whichever codec writes a block, plain zlib reads it; and the container reads any standard
// zlib stream, whatever wrote it and at whatever level.
TEST(FileDB, BlocksAreStandardZlibStreams) {
  // 300000 bytes pass through many compressor calls. Each writer's output must expand with plain
  // uncompress after the head and the 10-byte prefix for the name T.
  std::string data = Payload(300000, 21);
  for (bool fast : {true, false}) {
    Codec c(fast);
    TFileDB db;
    db.PutTableStream("T", data, 1);
    const std::string& s = db.Stream().Data();
    std::string plain(data.size(), '\0');
    uLongf n = plain.size();
    ASSERT_EQ(uncompress((Bytef*)plain.data(), &n, (const Bytef*)s.data() + 2048 + 10, s.size() - 2058), Z_OK);
    EXPECT_EQ(plain, data);
  }
  // In the other direction, a one-byte table block supplies a valid head and block prefix. The
  // prefix is kept, the data is replaced by compress2 output at each level, and the uncompressed
  // size and the directory size are patched before both expanders read the image.
  for (int level : {0, 1, 6, 9}) {
    Codec c(false);
    TFileDB db;
    db.PutTableStream("T", "x", 1);
    std::string image = db.Stream().Data().substr(0, 2048 + 10);
    std::string z(compressBound(uLong(data.size())), '\0');
    uLongf zn = z.size();
    ASSERT_EQ(compress2((Bytef*)z.data(), &zn, (const Bytef*)data.data(), uLong(data.size()), level), Z_OK);
    image += z.substr(0, zn);
    Set32(image, 2048 + 4, uint32_t(data.size()));
    Set32(image, 80, uint32_t(10 + zn));
    for (bool fast : {true, false}) {
      Codec r(fast);
      TMemoryStream ms(image);
      TFileDB back(ms);
      EXPECT_EQ(ReadTable(back, "T"), data) << "level " << level << (fast ? " fast" : " zlib");
    }
  }
}

TEST(FileDB, FileBlocksAndDelete) {
  TFileDB db;
  std::string pic = Payload(5000, 4);
  db.PutTableStream("T1", Payload(20000, 5), 3);
  TMemoryStream src(pic);
  src.SetPosition(100);  // the whole stream is stored, whatever its position
  EXPECT_TRUE(db.PutFile("图片", src));
  db.PutTableStream("T3", Payload(7000, 6), 3);
  const std::string& s = db.Stream().Data();
  // A file block is a 264-byte prefix followed by the raw contents. The prefix holds the magic,
  // the size, a name-length byte, the name's 4 encoded bytes, and zero padding up to 264.
  const TFileDBEntry e0 = db.Head().Entries[0], e1 = db.Head().Entries[1], e2 = db.Head().Entries[2];
  EXPECT_EQ(e1.Size, int32_t(264 + pic.size()));
  EXPECT_EQ(U32(s, e1.Offset + 4), pic.size());
  EXPECT_EQ(uint8_t(s[e1.Offset + 8]), 4);
  EXPECT_EQ(s.substr(e1.Offset + 9, 4), "\xCD\xBC\xC6\xAC");
  EXPECT_EQ(s.substr(e1.Offset + 13, 251), std::string(251, '\0'));
  EXPECT_EQ(s.substr(e1.Offset + 264, pic.size()), pic);
  // The two tables add 3 + 3 records; the stored file adds none.
  EXPECT_EQ(db.GetRecordCount(), 6);
  EXPECT_EQ(db.GetFile("图片")->Data(), pic);
  // A missing file gives an empty stream rather than null. A missing table clears the out string
  // and returns false.
  EXPECT_EQ(db.GetFile("absent")->GetSize(), 0);
  EXPECT_FALSE(db.Delete("absent"));
  std::string out = "x";
  EXPECT_FALSE(db.GetTableStream("absent", out));
  EXPECT_EQ(out, "");

  // Deleting the first block shrinks the image by its size and moves later blocks down by the same
  // amount; the freed last directory slot is zeroed.
  int64_t before = db.Stream().GetSize();
  EXPECT_TRUE(db.Delete("t1"));
  EXPECT_EQ(db.Stream().GetSize(), before - e0.Size);
  EXPECT_EQ(db.GetCount(), 2);
  EXPECT_EQ(db.Head().Entries[0].Offset, e1.Offset - e0.Size);
  EXPECT_EQ(db.Head().Entries[1].Offset, e2.Offset - e0.Size);
  EXPECT_EQ(db.Head().Entries[2].Offset, 0);
  EXPECT_EQ(db.GetFile("图片")->Data(), pic);
  EXPECT_EQ(ReadTable(db, "T3"), Payload(7000, 6));
  // Deleting does not lower the record count either.
  EXPECT_EQ(db.GetRecordCount(), 6);
  // The memory image is the file: reopening it sees the same.
  TMemoryStream copy(db.Stream().Data());
  TFileDB again(copy);
  EXPECT_EQ(again.GetCount(), 2);
  EXPECT_EQ(again.IndexOf("T3"), 1);
}

TEST(FileDB, EmptyTableBlockIsListedButUnreadable) {
  TFileDB db;
  // An empty table block is just the 9-byte prefix and the 5-byte name, with no zlib data. It is
  // listed and found whatever the case, but reads as absent, and deleting it brings the image back
  // to the bare head.
  db.PutTableStream("Empty", "", 0);
  EXPECT_EQ(db.Head().Entries[0].Size, 9 + 5);
  EXPECT_EQ(db.IndexOf("EMPTY"), 0);
  std::string out;
  EXPECT_FALSE(db.GetTableStream("Empty", out));
  EXPECT_EQ(db.Get("Empty"), nullptr);
  EXPECT_TRUE(db.Delete("Empty"));
  EXPECT_EQ(db.Stream().GetSize(), 2048);
}

TEST(FileDB, TableLimits) {
  TFileDB db;
  // The small head holds 246 entries. Replacing a table reuses its slot, while a new table or file
  // past the limit throws and leaves the count unchanged.
  for (int i = 0; i < 246; ++i) db.PutTableStream("T" + std::to_string(i), "", 0);
  db.PutTableStream("T0", "x", 1);  // a replacement still fits
  try {
    db.PutTableStream("T246", "", 0);
    FAIL() << "247th table accepted";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "存储表已经达到最大个数！");
  }
  TMemoryStream data(std::string("abc"));
  EXPECT_THROW(db.PutFile("F", data), Exception);
  EXPECT_EQ(db.GetCount(), 246);

  // The PM head has room for 1000 entries, and a reopened image keeps all of them in order.
  TFileDB_PM pm;
  for (int i = 0; i < 1000; ++i) pm.PutTableStream("T" + std::to_string(i), "", 0);
  EXPECT_THROW(pm.PutTableStream("T1000", "", 0), Exception);
  TMemoryStream reopened(pm.Stream().Data());
  TFileDB_PM back(reopened);
  EXPECT_EQ(back.GetCount(), 1000);
  EXPECT_EQ(back.GetTableName(999), "T999");
}

TEST(FileDB, NamesAreCutTrimmedAndCaseBlind) {
  TFileDB db;
  std::string longName = std::string(254, 'a') + " " + std::string(45, 'b');  // 300 bytes
  // Names are cut to 255 bytes, then stripped of surrounding whitespace. 254 a's, a space and 45
  // b's lose the b's at the cut and the space in the trim. Lookups ignore case.
  db.PutTableStream(longName, "1", 0);
  EXPECT_EQ(db.GetTableName(0), std::string(254, 'a'));  // cut at 255, then trimmed
  EXPECT_EQ(db.IndexOf(std::string(254, 'A')), 0);
  db.PutTableStream("\t Padded  ", "p", 0);
  EXPECT_EQ(db.GetTableName(1), "Padded");
  EXPECT_TRUE(db.Delete("PADDED"));
  // 200 Chinese characters take 400 bytes in GBK: the cut keeps 127 whole characters.
  std::string chinese;
  for (int i = 0; i < 200; ++i) chinese += "价";
  db.PutTableStream(chinese, "2", 0);
  // In GBK, 127 characters × 2 = 254 bytes, which is also the stored length byte; the half
  // character that would reach byte 255 is dropped.
  EXPECT_EQ(GbkLength(db.GetTableName(1)), 254u);
  EXPECT_EQ(uint8_t(db.Stream().Data()[db.Head().Entries[1].Offset + 8]), 254);
  // The source text is UTF-8, where each of these characters takes 3 bytes, so the 127 kept
  // characters are the first 381 bytes.
  EXPECT_EQ(ReadTable(db, chinese.substr(0, 127 * 3)), "2");
  EXPECT_THROW(db.PutTableStream("\xF0\x9F\x98\x80", "x", 0), Exception);  // no GBK form
  EXPECT_EQ(db.GetCount(), 2);

  // With Use_Xor, names appear scrambled in the image, but reopening recovers both the table name
  // and the file name.
  XorOn on;
  TFileDB v2;
  v2.PutTableStream("Scrambled", "data", 1);
  TMemoryStream file("x");
  v2.PutFile("Picture", file);
  const std::string& s = v2.Stream().Data();
  EXPECT_NE(s.substr(2048 + 9, 9), "Scrambled");
  TMemoryStream copy(s);
  TFileDB back(copy);
  EXPECT_EQ(back.GetTableName(0), "Scrambled");
  EXPECT_EQ(back.GetTableName(1), "Picture");
  EXPECT_EQ(ReadTable(back, "scrambled"), "data");
}

TEST(FileDB, IdentPasswordVersion) {
  TFileDB db;
  db.SetIdent("2016ZkyABCDEFGH");
  // The ident keeps at most 11 bytes, with its length byte at 44. The password keeps at most 15,
  // with its length byte at 56.
  EXPECT_EQ(db.GetIdent(), "2016ZkyABCD");
  EXPECT_EQ(uint8_t(db.Stream().Data()[44]), 11);
  db.SetPassword("abcdefghijklmnopqrst");
  EXPECT_EQ(db.GetPassword(), "abcdefghijklmno");
  const std::string& s = db.Stream().Data();
  EXPECT_EQ(uint8_t(s[56]), 15);
  const std::string key = "#k&72^~@!wqd%*$!^m$@&#pt";
  // Byte i of the stored password is plain byte i XORed with key byte i.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(uint8_t(s[57 + i]), uint8_t(('a' + i) ^ key[size_t(i)]));
  db.SetPassword("密码");
  EXPECT_EQ(db.GetPassword(), "密码");
  // The user version is a signed 32-bit field, so -7 reads back as its two's-complement bit
  // pattern.
  db.SetVersion(-7);
  EXPECT_EQ(U32(db.Stream().Data(), 40), uint32_t(-7));

  // The key is a setting.
  SetFileDBPasswordKey("other key");
  db.SetPassword("pw");
  EXPECT_EQ(uint8_t(db.Stream().Data()[57]), uint8_t('p' ^ 'o'));
  EXPECT_EQ(db.GetPassword(), "pw");
  SetFileDBPasswordKey("");
  EXPECT_EQ(FileDBPasswordKey(), key);

  // The PM kind refuses version 1 but accepts 2020.
  TFileDB_PM pm;
  EXPECT_THROW(pm.SetVersion(1), Exception);
  pm.SetVersion(2020);
  EXPECT_EQ(pm.GetVersion(), 2020);
}

TEST(FileDB, FilesOnDisk) {
  TempDir dir;
  std::string f = dir.path + "p.kvn";
  {
    TFileDB db(f);
    EXPECT_FALSE(platform::GetPathKind(f) == platform::PathKind::File);  // nothing is written until the caller saves
    db.SetIdent(" 2016Zky ");
    db.PutTableStream("T", "rows", 2);
    db.SaveToFile(f);
  }
  // IsFileDBValid accepts the saved file, and with an ident it matches whatever the case and
  // surrounding spaces. A wrong ident, a missing path, a folder, a 100-byte file and a changed
  // title all fail.
  EXPECT_TRUE(TFileDB::IsFileDBValid(f));
  EXPECT_TRUE(TFileDB::IsFileDBValid(f, "2016zky"));
  EXPECT_FALSE(TFileDB::IsFileDBValid(f, "2016Zel"));
  EXPECT_FALSE(TFileDB::IsFileDBValid(dir.path + "missing"));
  EXPECT_FALSE(TFileDB::IsFileDBValid(dir.path));
  WriteFileAtomic(dir.path + "short", ReadFileBytes(f).substr(0, 100));
  EXPECT_FALSE(TFileDB::IsFileDBValid(dir.path + "short"));
  std::string bytes = ReadFileBytes(f);
  bytes[5] = 'X';  // "KorvXne"
  WriteFileAtomic(dir.path + "bad", bytes);
  EXPECT_FALSE(TFileDB::IsFileDBValid(dir.path + "bad"));
  bytes = ReadFileBytes(f);
  for (char& c : bytes) c = c >= 'a' && c <= 'z' ? char(c - 32) : c;  // the title test ignores case
  // Upper-casing may also have changed bytes of the magic, so the magic is written back. Just the
  // 2048-byte head is kept, and it still passes.
  Set32(bytes, 32, 0x07FCE7A4);
  WriteFileAtomic(dir.path + "upper", bytes.substr(0, 2048));
  EXPECT_TRUE(TFileDB::IsFileDBValid(dir.path + "upper"));

  // Opening the saved file reads its table and keeps the ident with its spaces.
  TFileDB db(f);
  EXPECT_EQ(ReadTable(db, "T"), "rows");
  EXPECT_EQ(db.GetIdent(), " 2016Zky ");
}

TEST(FileDB, PMUpgradesSmallHead) {
  TFileDB small;
  small.SetIdent("2014PM");
  small.SetPassword("pw");
  small.PutTableStream("A", Payload(3000, 7), 4);
  TMemoryStream pic(Payload(900, 8));
  small.PutFile("B", pic);
  small.PutTableStream("C", Payload(100, 9), 1);
  std::string image = small.Stream().Data();

  TMemoryStream s(image);
  // Opening a small-head image as PM grows the stream in place by 8080 - 2048 = 6032 bytes. It
  // keeps the ident, password, version 2014, count and block bytes, and writes the record count
  // into the last four head bytes at 8076.
  TFileDB_PM pm(s);
  EXPECT_EQ(s.GetSize(), int64_t(image.size()) + 6032);
  EXPECT_EQ(pm.GetVersion(), 2014);
  EXPECT_EQ(pm.GetCount(), 3);
  EXPECT_EQ(pm.GetIdent(), "2014PM");
  EXPECT_EQ(pm.GetPassword(), "pw");
  EXPECT_EQ(pm.GetRecordCount(), 5);
  EXPECT_EQ(ReadTable(pm, "A"), Payload(3000, 7));
  EXPECT_EQ(pm.GetFile("b")->Data(), Payload(900, 8));
  EXPECT_EQ(ReadTable(pm, "C"), Payload(100, 9));
  EXPECT_EQ(s.Data().substr(8080), image.substr(2048));
  EXPECT_EQ(U32(s.Data(), 40), 2014u);
  EXPECT_EQ(U32(s.Data(), 8076), 5u);

  // Something that is not a container is refused and left as it was.
  std::string junk = Payload(9000, 10);
  TMemoryStream j(junk);
  // Input that is not a container throws, and the stream is left byte for byte as it was.
  EXPECT_THROW(TFileDB_PM bad(j), Exception);
  EXPECT_EQ(j.Data(), junk);
}

TEST(FileDB, DamagedContainersAreRefusedOrReadAsNone) {
  TFileDB db;
  db.PutTableStream("A", Payload(4000, 11), 1);
  db.PutTableStream("B", Payload(4000, 12), 1);
  const std::string good = db.Stream().Data();
  const uint32_t offB = U32(good, 84);
  auto with = [&](size_t at, uint32_t v) {
    std::string s = good;
    Set32(s, at, v);
    return s;
  };
  // B's size becomes 100 while its name-length byte claims 255, more than the block can hold.
  std::string longName = with(88, 100);
  longName[offB + 8] = char(255);
  // B's offset points 10 bytes into A.
  std::string overlap = with(84, U32(good, 76) + 10);
  // Each refused image raises the same format error at open: a short head, 247 or -1 entries, an
  // offset inside the head, sizes too big, too small or negative, overlapping blocks, an oversized
  // name, a truncated file or a changed head magic.
  const std::string refused[] = {good.substr(0, 2047), with(72, 247), with(72, uint32_t(-1)), with(76, 100),
                                 with(80, 0x7FFFFFF0), with(80, 3), with(80, uint32_t(-5)), overlap, longName,
                                 good.substr(0, good.size() - 1), with(32, 0x07FCE7A5)};
  int i = 0;
  for (const auto& c : refused) {
    TMemoryStream s(c);
    try {
      TFileDB bad(s);
      ADD_FAILURE() << "case " << i << " opened";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "无效的Korvane数据库文件格式") << "case " << i;
    }
    ++i;
  }
  std::string flipped = good;
  flipped[offB + 40] ^= 0x10;
  std::string noMagic = with(offB, 0x12345678);
  std::string zeroSize = with(offB + 4, 0);
  std::string hugeSize = with(offB + 4, 0x7FFFFFFF);
  std::string longer = with(offB + 4, 4001);
  // Damage inside block B only: a flipped data bit, a wrong block magic, a size of 0, a huge size,
  // or a size one byte too big. Opening succeeds, B reads as none with either expander, and A
  // still reads in full.
  for (const auto& c : {flipped, noMagic, zeroSize, hugeSize, longer})
    for (bool fast : {true, false}) {
    Codec codec(fast);
    TMemoryStream s(c);
    TFileDB opened(s);
    std::string out;
    EXPECT_FALSE(opened.GetTableStream("B", out));
    EXPECT_EQ(opened.Get("B"), nullptr);
    EXPECT_EQ(ReadTable(opened, "A"), Payload(4000, 11));
    }
}

TEST(FileDB, RefusesToGrowPast2GiB) {
  TFileDB db;
  HugeStream huge;
  try {
    // A refusal leaves no entry and the image at the bare head.
    db.PutFile("big", huge);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("2"), std::string::npos);
  }
  EXPECT_EQ(db.GetCount(), 0);
  EXPECT_EQ(db.Stream().GetSize(), 2048);
}

namespace {
// Four columns of integer, string, float and blob. Odd rows get a blob holding a zero byte and a
// 0xFF byte, so binary data is included.
std::unique_ptr<TMatrix> SmallTable(int rows) {
  auto m = std::make_unique<TMatrix>();
  m->AddColumn(TMColumnClass::Integer, "ID");
  m->AddColumn(TMColumnClass::String, "ZMMC");
  m->AddColumn(TMColumnClass::Float, "DJ");
  m->AddColumn(TMColumnClass::Blob, "Pic");
  for (int r = 0; r < rows; ++r) {
    m->Append();
    m->GetColumns(0)->SetAsInteger(r + 1);
    m->GetColumns(1)->SetAsString("挖土方" + std::to_string(r));
    m->GetColumns(2)->SetAsFloat(r * 1.25);
    if (r % 2) m->GetColumns(3)->SetAsString(std::string("\0\x01\xFF", 3));
  }
  return m;
}
}  // namespace

TEST(FileDB, PutAndGetTables) {
  TFileDB db;
  auto t = SmallTable(50);
  // Put returns the matrix it was given and adds its row count to the record counter. The block's
  // data size equals what SaveToStream writes.
  EXPECT_EQ(&db.Put("TXMJJ", *t), t.get());
  EXPECT_EQ(db.GetRecordCount(), 50);
  TMemoryStream expected;
  t->SaveToStream(expected);
  EXPECT_EQ(db.BlockDataSize(0), expected.GetSize());
  auto back = db.Get("txmjj");
  ASSERT_NE(back, nullptr);
  TMemoryStream got;
  back->SaveToStream(got);
  EXPECT_EQ(got.Data(), expected.Data());
  EXPECT_EQ(back->GetColumn("ZMMC")->StringAt(49), "挖土方49");
  EXPECT_EQ(db.Get("absent"), nullptr);

  // A block that expands fine but is no table stream reads as none.
  db.PutTableStream("NotATable", "just some bytes", 0);
  EXPECT_EQ(db.Get("NotATable"), nullptr);
  TMemoryStream file(std::string("file bytes"));
  // A stored file is not read as a table, and GetFile on a table block throws.
  db.PutFile("AFile", file);
  EXPECT_EQ(db.Get("AFile"), nullptr);
  EXPECT_THROW(db.GetFile("TXMJJ"), Exception);  // a table is no stored file
}

// Returns the message of any std::exception f throws, or "(no error)" when none is thrown.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

// Seeded random bytes, which do not compress, so the compressed size comes out larger than the
// input.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = char(rng());
  return s;
}

// Table and file blocks begin alike and can have the same size: the kind is decided by every
// check of both forms, and a block that fits neither, or both, is damage.
TEST(FileDB, BlockKindTakesEveryCheckOfBothForms) {
  for (bool fast : {true, false}) {
    SCOPED_TRACE(fast);
    Codec codec(fast);
    // Data that does not compress, under the name length that makes the table block exactly
    // 264 + DataSize bytes long, as a file block of that DataSize would be.
    const std::string blob = RandomBytes(1000, 7);
    // A table block is 9 + name + compressed bytes. Choosing name = 255 + DataSize - compressed
    // makes it 264 + DataSize, exactly the size of a file block with that DataSize.
    const size_t nameLength = 255 + blob.size() - TFileDB::PrepareTable(blob).Size;
    ASSERT_LT(nameLength, 255u);
    const std::string name(nameLength, 'N');
    TFileDB db;
    db.PutTableStream(name, blob, 1);
    TMemoryStream pic(std::string("picture"));
    db.PutFile("pic", pic);
    db.PutTableStream("T", Payload(3000, 1), 1);
    ASSERT_EQ(db.Head().Entries[0].Size, int32_t(264 + blob.size()));
    // Although block 0 has a file block's size, its kind still comes out as Table.
    EXPECT_EQ(db.BlockKind(0), TFileDBBlockKind::Table);
    EXPECT_EQ(db.BlockKind(1), TFileDBBlockKind::File);
    EXPECT_EQ(db.BlockKind(2), TFileDBBlockKind::Table);
    EXPECT_EQ(ErrorOf([&] { db.GetFile(name); }), "block \"" + name + "\" is a table, not a stored file");
    EXPECT_EQ(ReadTable(db, name), blob);
    EXPECT_TRUE(db.DamagedBlocks().empty());

    // Damage that leaves a block fitting neither form.
    const std::string good = db.Stream().Data();
    const int32_t filePos = db.Head().Entries[1].Offset, tablePos = db.Head().Entries[2].Offset;
    struct Case {
      const char* what;
      size_t at;
      int index;
      const char* reason;
    } cases[] = {
        {"a file's padding", size_t(filePos) + 9 + 3 + 10, 1,
         "neither a table (no zlib stream after the name) nor a file (bytes after the name are not zero)"},
        {"a table's data", size_t(tablePos) + 9 + 1 + 40, 2,
         "neither a table (the data does not expand to DataSize bytes) nor a file (its size is not 264 + DataSize)"},
        {"a block's magic", size_t(filePos), 1, "no block magic"},
    };
    // Each case flips one byte in a copy of the image. Exactly that block must be listed as
    // damaged, with its reason, and GetFile and Get must refuse it.
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      TMemoryStream image(good);
      image.Memory()[c.at] ^= 0x21;
      TFileDB damaged(image);
      auto list = damaged.DamagedBlocks();
      ASSERT_EQ(list.size(), 1u);
      EXPECT_EQ(list[0].Index, c.index);
      EXPECT_EQ(list[0].Name, c.index == 1 ? "pic" : "T");
      EXPECT_EQ(list[0].Reason, c.reason);
      EXPECT_EQ(ErrorOf([&] { damaged.GetFile(list[0].Name); }),
                "block \"" + list[0].Name + "\" is damaged: " + c.reason);
      EXPECT_EQ(damaged.Get(list[0].Name), nullptr);
    }
  }
}

// Only a 255-byte name leaves no zero bytes between the forms: a block whose data is a zlib
// stream exactly as long as what it expands to then fits both. Neither writer makes one, and
// readers take one for damage.
TEST(FileDB, BlocksThatFitBothFormsAreNeitherWrittenNorRead) {
  std::string data;
  TFileDB::TPreparedTable z;
  // Leading zeros are added until the compressed size equals the data size; under a 255-byte name
  // that stream would fit both forms.
  for (size_t zeros = 0; zeros < 4000; ++zeros) {
    data = std::string(zeros, '\0') + RandomBytes(1000, 3);
    z = TFileDB::PrepareTable(data);
    if (z.Size == data.size()) break;
  }
  ASSERT_EQ(z.Size, data.size());
  const std::string zlibStream(z.Bytes.get(), z.Size);
  const std::string name(255, 'L');
  TFileDB db;
  // Both writers refuse to make such a block, so the container stays empty.
  EXPECT_THROW(db.PutTableStream(name, data, 1), Exception);
  TMemoryStream asFile(zlibStream);
  EXPECT_THROW(db.PutFile(name, asFile), Exception);
  EXPECT_EQ(db.GetCount(), 0);

  // A file of the same length is accepted, and its contents are then overwritten in memory with
  // the zlib stream to build the ambiguous block by hand.
  TMemoryStream other(std::string(zlibStream.size(), 'o'));
  db.PutFile(name, other);
  EXPECT_EQ(db.BlockKind(0), TFileDBBlockKind::File);
  std::memcpy(db.Stream().Memory() + db.Head().Entries[0].Offset + 264, zlibStream.data(), zlibStream.size());
  std::string why;
  EXPECT_EQ(db.BlockKind(0, &why), TFileDBBlockKind::Damaged);
  EXPECT_EQ(why, "it fits both the table and the file form");
  EXPECT_THROW(db.GetFile(name), Exception);
  EXPECT_EQ(db.Get(name), nullptr);
  std::string out;
  EXPECT_FALSE(db.GetTableStream(name, out));
}

// Put serialises through either codec; Get and GetStreamed read the same table back and
// agree on every damaged block: none, never a short or wrong table.
TEST(FileDB, GetAndGetStreamedAgreeOnSoundAndDamagedBlocks) {
  auto t = SmallTable(3000);
  TMemoryStream expected;
  t->SaveToStream(expected);
  for (bool fast : {true, false}) {
    Codec codec(fast);
    TFileDB db;
    db.Put("T", *t);
    const std::string good = db.Stream().Data();
    const uint32_t off = U32(good, 76), size = U32(good, 80);
    // Each case copies the image and changes block T once: a flip near the start or end of the
    // data, the last byte, the stored size one too big or too small, or a directory size 100 bytes
    // short.
    auto damaged = [&](auto change) {
      std::string s = good;
      change(s);
      return s;
    };
    struct Case {
      const char* what;
      std::string image;
    } cases[] = {
        {"sound", good},
        {"flipped early", damaged([&](std::string& s) { s[off + 30] ^= 0x04; })},
        {"flipped late", damaged([&](std::string& s) { s[off + size - 40] ^= 0x04; })},
        {"checksum", damaged([&](std::string& s) { s[off + size - 1] ^= 0x01; })},
        {"claims a byte more", damaged([&](std::string& s) { Set32(s, off + 4, U32(good, off + 4) + 1); })},
        {"claims a byte less", damaged([&](std::string& s) { Set32(s, off + 4, U32(good, off + 4) - 1); })},
        {"cut short", damaged([&](std::string& s) { Set32(s, 80, size - 100); })},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (fast ? " (fast codec)" : " (zlib)"));
      // Every image is read with both expanders, whichever codec wrote it.
      for (bool readFast : {true, false}) {
        Codec reading(readFast);
        TMemoryStream s(c.image);
        TFileDB opened(s);
        auto a = opened.Get("T"), b = opened.GetStreamed("T");
        // Get and GetStreamed must both succeed or both fail. Damage gives null from both, and the
        // sound image gives back exactly the bytes SaveToStream wrote.
        ASSERT_EQ(a == nullptr, b == nullptr);
        if (std::string(c.what) != "sound") {
          EXPECT_EQ(a, nullptr);
          continue;
        }
        ASSERT_NE(a, nullptr);
        TMemoryStream x, y;
        a->SaveToStream(x);
        b->SaveToStream(y);
        EXPECT_EQ(x.Data(), expected.Data());
        EXPECT_EQ(y.Data(), expected.Data());
      }
    }
  }
}

// A table read straight from a container file is what opening the file and GetStreamed give:
// the same table (one whose compressed block spans several reads of the file too), none for a
// damaged or absent block or a stored file, and the same refusal of a damaged head or
// directory. Both container kinds, a small head read as the construction-project kind, and
// both expanders.
TEST(FileDB, GetStreamedFromFileAgreesWithOpeningTheFile) {
  TempDir dir;
  auto big = std::make_unique<TMatrix>();  // about 3 MB that do not compress
  big->AddColumn(TMColumnClass::String, "Noise");
  std::mt19937 rnd(7);
  // 30000 rows of 100 random printable characters make Big large enough to span several reads of
  // the file.
  for (int r = 0; r < 30000; ++r) {
    std::string v(100, ' ');
    for (char& ch : v) ch = char('!' + rnd() % 90);
    big->Append();
    big->GetColumns(0)->SetAsString(v);
  }
  std::map<std::string, std::string> images;
  {
    TFileDB db;
    db.Put("T", *SmallTable(3000));
    db.Put("Big", *big);
    TMemoryStream f(std::string("pic"));
    db.PutFile("F", f);
    images["small"] = db.Stream().Data();
  }
  {
    TFileDB_PM db;
    db.Put("T", *SmallTable(50));
    db.Put("Big", *big);
    images["pm"] = db.Stream().Data();
  }
  // The damaged variants come from the small image: a flipped data bit, a size one too big, a
  // truncated file, a truncated head and an impossible table count.
  const std::string good = images["small"];
  const uint32_t off = U32(good, 76), size = U32(good, 80);
  auto damaged = [&](auto change) {
    std::string s = good;
    change(s);
    return s;
  };
  images["flipped"] = damaged([&](std::string& s) { s[off + size - 40] ^= 0x04; });
  images["claims more"] = damaged([&](std::string& s) { Set32(s, off + 4, U32(good, off + 4) + 1); });
  images["file cut"] = good.substr(0, good.size() - 10);
  images["head cut"] = good.substr(0, 100);
  images["table count"] = damaged([&](std::string& s) { Set32(s, 72, 9999); });

  auto table = [](const std::unique_ptr<TMatrix>& m) {
    if (!m) return std::string("none");
    TMemoryStream s;
    m->SaveToStream(s);
    return s.Data();
  };
  // For each image, both container kinds and four names, the result is a serialised table, "none"
  // or the exception text. Opening the file and calling GetStreamed must give the same result as
  // GetStreamedFromFile with either expander.
  for (const auto& [what, image] : images) {
    const std::string path = dir.path + what + ".zky";
    TMemoryStream(image).SaveToFile(path);
    for (bool pm : {false, true}) {
      for (const char* name : {"T", "Big", "F", "absent"}) {
        SCOPED_TRACE(what + (pm ? " as pm, " : ", ") + name);
        std::string opened, direct;
        try {
          std::unique_ptr<TFileDB> db = pm ? std::make_unique<TFileDB_PM>(path) : std::make_unique<TFileDB>(path);
          opened = table(db->GetStreamed(name));
        } catch (const std::exception& e) {
          opened = std::string("raised: ") + e.what();
        }
        for (bool fast : {true, false}) {
          Codec reading(fast);  // ISA-L or zlib expanding
          try {
            direct = table(TFileDB::GetStreamedFromFile(path, name, pm));
          } catch (const std::exception& e) {
            direct = std::string("raised: ") + e.what();
          }
          EXPECT_EQ(direct, opened) << (fast ? "fast codec" : "zlib");
          // For the sound small image, Big must also equal the source table.
          if (what == "small" && std::string(name) == "Big") EXPECT_EQ(direct, table(big));
        }
      }
    }
  }
}

// fuzz_filedb_open starts from these containers. SHARERT_WRITE_FUZZ_SEEDS=1 rewrites them;
// otherwise the committed ones must still open and read.
TEST(FileDB, FuzzSeeds) {
  // Three seeds: a small head with an ident, a table, a file and an empty table; a PM head with
  // one table; and an image with scrambled names.
  std::map<std::string, std::string> seeds;
  {
    TFileDB db;
    db.SetIdent("2016Zky");
    db.Put("T", *SmallTable(3));
    TMemoryStream f(std::string("pic"));
    db.PutFile("图", f);
    db.PutTableStream("E", "", 0);
    seeds["small"] = db.Stream().Data();
  }
  {
    TFileDB_PM db;
    db.Put("T", *SmallTable(2));
    seeds["pm"] = db.Stream().Data();
  }
  {
    XorOn on;
    TFileDB db;
    db.Put("Scrambled", *SmallTable(1));
    seeds["xor"] = db.Stream().Data();
  }
  // Each committed seed is opened as the kind its name implies, and its first table must read.
  storagetest::WriteOrCheckFuzzSeeds("fuzz_filedb_open", seeds, [](const std::string& name, const std::string& bytes) {
    TMemoryStream s(bytes);
    std::unique_ptr<TFileDB> db;
    if (name == "pm") db = std::make_unique<TFileDB_PM>(s); else db = std::make_unique<TFileDB>(s);
    EXPECT_NE(db->Get(db->GetTableName(0)), nullptr) << name;
  });
}
