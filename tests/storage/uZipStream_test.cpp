/*
 * Exercises three zlib-based storage formats and their progress reporting, using in-memory
 * streams. ZipStream and UnzipStream use a whole-stream wrapper: a four-byte magic, a
 * little-endian 32-bit uncompressed length at offset 4, then a zlib stream at offset 8. Input
 * without the wrapper is copied through unchanged. Short records start with a 0xFF marker, a
 * name-length byte that counts a trailing zero, a GBK name, a 32-bit length and zlib data, and
 * they are read one after another from the current position. Long records carry a 30-byte header
 * with method, DOS date, sizes and name length, followed by the name and then stored or deflated
 * data.
 */
#include "Share/storage/uZipStream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>

#include "tests/storage/FuzzSeeds.h"

using namespace sharert;

namespace {

// Builds n bytes of compressible text from tokens picked by a seeded generator, so a given seed
// gives the same bytes on every run. The final resize may split a multibyte UTF-8 token, which
// does no harm because the bytes are only compared, never decoded.
std::string Sample(size_t n, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::string s;
  const char* words[] = {"土石方", "GCL", "12.50", "m3", "混凝土", "C30", " "};
  while (s.size() < n) s += words[rng() % 7];
  s.resize(n);
  return s;
}

// Seeded random bytes that deflate gains little on, used to check that compressed records still
// round-trip.
std::string Incompressible(size_t n) {
  std::mt19937 rng(7);
  std::string s(n, '\0');
  for (auto& c : s) c = char(rng());
  return s;
}

// Decodes a raw zlib stream without going through the code under test. If the data inflates to
// more than n bytes, uncompress reports a buffer error and the expectation fails; if fewer bytes
// come out, len shrinks the result.
std::string ZlibInflate(std::string_view z, size_t n) {
  std::string out(n, '\0');
  uLongf len = n;
  EXPECT_EQ(uncompress((Bytef*)out.data(), &len, (const Bytef*)z.data(), z.size()), Z_OK);
  out.resize(len);
  return out;
}

// Reads a little-endian value by folding the bytes from the highest address down, so bytes 10 27
// 00 00 give 0x2710 = 10000.
uint32_t U32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(s[at + i]);
  return v;
}
uint16_t U16(const std::string& s, size_t at) { return uint16_t(uint8_t(s[at]) | (uint8_t(s[at + 1]) << 8)); }

}  // namespace

TEST(ZipStream, WrapperLayoutAndRoundTrip) {
  for (size_t n : {size_t(1), size_t(1000), size_t(300000)}) {
    std::string data = Sample(n);
    TMemoryStream src(data), packed, back;
    // Bytes already in the destination prove that ZipStream replaces its contents rather than
    // appending, so the magic must sit at offset 0.
    packed.WriteBytes("stale bytes that must go");
    ZipStream(src, packed);
    const std::string& p = packed.Data();
    ASSERT_GE(p.size(), 10u);
    EXPECT_EQ(p.substr(0, 4), std::string("\x50\x4B\x04\x04", 4));
    EXPECT_EQ(U32(p, 4), n);
    EXPECT_EQ(uint8_t(p[8]), 0x78);  // RFC 1950 header; level 1 is flagged as "fastest"
    EXPECT_EQ(uint8_t(p[9]) >> 6, 0);
    // Plain zlib inflates the bytes from offset 8 onwards, which shows the payload has no framing
    // beyond the 8-byte prefix.
    EXPECT_EQ(ZlibInflate(std::string_view(p).substr(8), n), data);
    UnzipStream(packed, back);
    EXPECT_EQ(back.Data(), data);
  }
}

TEST(ZipStream, EmptyAndUnwrappedSources) {
  TMemoryStream empty, out;
  out.WriteBytes("x");
  // An empty source leaves an empty destination in both directions, and the stale byte is cleared
  // each time.
  ZipStream(empty, out);
  EXPECT_EQ(out.GetSize(), 0);
  out.WriteBytes("x");
  UnzipStream(empty, out);
  EXPECT_EQ(out.GetSize(), 0);
  // Data stored before compression was introduced reads back unchanged.
  for (std::string plain : {std::string("PK"), std::string("plain old bytes"), std::string("\x50\x4B\x03\x04zzzzzz", 10)}) {
    // These cover input too short for the wrapper, plain text, and a four-byte prefix that differs
    // from the magic only in its last two bytes.
    TMemoryStream src(plain), dst;
    UnzipStream(src, dst);
    EXPECT_EQ(dst.Data(), plain);
  }
}

TEST(ZipStream, DamagedWrapperGivesEmptyResult) {
  std::string data = Sample(5000);
  TMemoryStream src(data), packed;
  ZipStream(src, packed);
  std::string good = packed.Data();
  // Rewrites the length field at offset 4 in little-endian order, so setLen(5001) stores 89 13 00
  // 00.
  auto setLen = [&](uint32_t v) {
    std::string s = good;
    for (int i = 0; i < 4; ++i) s[4 + i] = char(v >> (8 * i));
    return s;
  };
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x55;
  // By index, the cases are: cut tail, header only, header cut inside the length field, a flipped
  // byte in the compressed data, lengths one short, one long, zero and two huge values, and
  // finally valid data with trailing text. Only index 9 decodes; every other case must clear the
  // old output.
  const std::string cases[] = {good.substr(0, good.size() - 3), good.substr(0, 8), good.substr(0, 6), flipped,
                               setLen(4999), setLen(5001), setLen(0), setLen(0x80000000u), setLen(0x7FFFFFFF),
                               good + "trailing"};
  int i = 0;
  for (const auto& c : cases) {
    TMemoryStream in(c), out;
    out.WriteBytes("old");
    UnzipStream(in, out);
    if (i == 9) {
      EXPECT_EQ(out.Data(), data) << "bytes after the zlib stream are not part of it";
    } else {
      EXPECT_EQ(out.GetSize(), 0) << "case " << i;
    }
    ++i;
  }
}

TEST(CompStrm, ShortFormLayoutAndSequentialReading) {
  std::string a = Sample(70000, 2), b = Sample(10, 3);
  TMemoryStream sa(a), sb(b), empty, arc;
  // The name is given in UTF-8 but written in GBK, and reading it returns the UTF-8 form.
  ASSERT_TRUE(AddCompStrm(arc, sa, "定额"));
  ASSERT_TRUE(AddCompStrm(arc, sb, "B"));
  ASSERT_TRUE(AddCompStrm(arc, empty, ""));
  const std::string& s = arc.Data();
  EXPECT_EQ(uint8_t(s[0]), 0xFF);
  EXPECT_EQ(uint8_t(s[1]), 5);  // four GBK bytes + the zero
  EXPECT_EQ(s.substr(2, 5), std::string("\xB6\xA8\xB6\xEE\0", 5));
  // The 32-bit length at offset 7 is the uncompressed size, so the zlib data begins at offset 11.
  EXPECT_EQ(U32(s, 7), a.size());
  EXPECT_EQ(uint16_t((uint8_t(s[11]) << 8) | uint8_t(s[12])) % 31, 0);  // zlib header check bits

  arc.SetPosition(0);
  std::string name;
  int32_t len = -1;
  // GetCurStrmInfo only peeks at the header and leaves the position at the record start, so
  // GetDecompStrm then reads the same record.
  ASSERT_TRUE(GetCurStrmInfo(name, len, arc));
  EXPECT_EQ(name, "定额");
  EXPECT_EQ(len, int32_t(a.size()));
  EXPECT_EQ(arc.Position(), 0);
  TMemoryStream out;
  // Decoding moves past the record, so the next info call sees the second record.
  ASSERT_TRUE(GetDecompStrm(out, arc));
  EXPECT_EQ(out.Data(), a);
  ASSERT_TRUE(GetCurStrmInfo(name, len, arc));
  EXPECT_EQ(name, "B");
  // NextCmpStrm moves past record B without writing its data anywhere.
  ASSERT_TRUE(NextCmpStrm(arc));
  TMemoryStream last;
  ASSERT_TRUE(GetCurStrmInfo(name, len, arc));
  EXPECT_EQ(name, "");
  EXPECT_EQ(len, 0);
  // An empty record with an empty name still decodes, after which the stream sits at its end.
  ASSERT_TRUE(GetDecompStrm(last, arc));
  EXPECT_EQ(last.GetSize(), 0);
  EXPECT_EQ(arc.Position(), arc.GetSize());
}

TEST(CompStrm, ShortFormNameLimitsAndMissingMarker) {
  TMemoryStream src(std::string("x")), arc;
  // A 254-byte name plus its zero makes 255, the most the length byte can hold. One more byte is
  // refused with a message naming the limit, and nothing is written.
  ASSERT_TRUE(AddCompStrm(arc, src, std::string(254, 'n')));
  EXPECT_EQ(uint8_t(arc.Data()[1]), 255);
  TMemoryStream arc2;
  ZipStatus st = AddCompStrm(arc2, src, std::string(255, 'n'));
  EXPECT_FALSE(st);
  EXPECT_NE(st.message.find("254"), std::string::npos);
  EXPECT_EQ(arc2.GetSize(), 0);
  EXPECT_FALSE(AddCompStrm(arc2, src, "\xF0\x9F\x98\x80"));  // no GBK form

  // When the current byte is not the 0xFF marker, all three readers return true and produce
  // nothing. They leave the position at 1 and reset the name and length.
  TMemoryStream other(std::string("\x01\x02\x03", 3)), out;
  other.SetPosition(1);
  std::string name = "junk";
  int32_t len = 9;
  EXPECT_TRUE(GetDecompStrm(out, other));
  EXPECT_TRUE(NextCmpStrm(other));
  EXPECT_TRUE(GetCurStrmInfo(name, len, other));
  EXPECT_EQ(out.GetSize(), 0);
  EXPECT_EQ(other.Position(), 1);
  EXPECT_EQ(name, "");
  EXPECT_EQ(len, 0);
}

TEST(CompStrm, DamagedShortRecordsFailWithoutRaising) {
  std::string data = Sample(4000);
  TMemoryStream src(data), arc;
  ASSERT_TRUE(AddCompStrm(arc, src, "t"));
  std::string good = arc.Data();
  std::string flipped = good;
  flipped[good.size() - 10] ^= 0x21;
  // With the one-character name the length byte is 2, so the 32-bit length occupies offsets 4 to
  // 7.
  std::string longer = good;
  longer[4] = char(0xA1);  // stated length 4000 -> 4001
  longer[5] = char(0x0F);
  std::string huge = good;
  // Setting the top length byte makes the stated size at least 0x7F000000.
  huge[7] = 0x7F;
  // Every damaged record must fail NextCmpStrm as well as decoding, including the flipped and
  // wrong-length cases, so skipping a record checks it too.
  for (const auto& c : {good.substr(0, 3), good.substr(0, good.size() - 1), flipped, longer, huge}) {
    TMemoryStream in(c), out;
    EXPECT_FALSE(GetDecompStrm(out, in));
    in.SetPosition(0);
    EXPECT_FALSE(NextCmpStrm(in));
  }
}

TEST(CompStrm, LongFormLayout) {
  std::string data = Sample(20000);
  TMemoryStream src(data), arc;
  // Four leading bytes put the first record at offset 4, so each offset below is a header offset
  // plus 4.
  arc.WriteBytes("lead");
  // The record's date is the day it was written: the day before or after, across midnight.
  auto today = [] {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return DosDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  };
  const uint16_t before = today();
  ASSERT_TRUE(AddCompStrmEx(arc, src, "材料价", {}, false));
  ASSERT_TRUE(AddCompStrmEx(arc, src, "zipped", {}, true));
  const uint16_t after = today();
  const std::string& s = arc.Data();
  // Stored record.
  EXPECT_EQ(s.substr(4, 4), std::string("\x4B\x56\x03\x04", 4));
  // Relative to the record: signature at 0, zero field at 4, method at 8 (0 stored, 8 deflated),
  // time at 10, date at 12, compressed size at 18, uncompressed size at 22, name length at 26,
  // making a 30-byte header.
  EXPECT_EQ(U32(s, 8), 0u);
  EXPECT_EQ(U16(s, 12), 0);
  EXPECT_EQ(U16(s, 14), 0);  // time of day
  EXPECT_TRUE(U16(s, 16) == before || U16(s, 16) == after) << U16(s, 16) << " " << before;
  EXPECT_EQ(U32(s, 22), data.size());
  EXPECT_EQ(U32(s, 26), data.size());
  EXPECT_EQ(U32(s, 30), 6u);
  // The three-character name takes six GBK bytes, and the raw data follows it directly.
  EXPECT_EQ(s.substr(34, 6), "\xB2\xC4\xC1\xCF\xBC\xDB");
  EXPECT_EQ(s.substr(40, data.size()), data);
  arc.SetPosition(4);
  // NextStrmPos returns 4 + 30 + 6 + 20000 = 20040 and moves the stream there, which is why the
  // info call below reads the second record.
  EXPECT_EQ(NextStrmPos(arc), 4 + 30 + 6 + int64_t(data.size()));
  // Compressed record.
  size_t r2 = 40 + data.size();
  EXPECT_EQ(U16(s, r2 + 8), 8);
  uint32_t csize = U32(s, r2 + 18);
  EXPECT_EQ(U32(s, r2 + 22), data.size());
  EXPECT_EQ(r2 + 30 + 6 + csize, s.size());
  EXPECT_EQ(ZlibInflate(std::string_view(s).substr(r2 + 36), data.size()), data);
  std::string name;
  int32_t len = 0;
  ASSERT_TRUE(GetCurStrmInfoEx(name, len, arc));
  EXPECT_EQ(name, "zipped");
  EXPECT_EQ(len, int32_t(data.size()));
  EXPECT_EQ(arc.Position(), int64_t(r2));
  // From the last record, NextStrmPos yields the archive size, the position just past its end.
  EXPECT_EQ(NextStrmPos(arc), arc.GetSize());
  EXPECT_THROW(NextStrmPos(arc), Exception);  // nothing left to read
  EXPECT_TRUE(DecodeCompStrmExHead((const unsigned char*)s.data() + 4).signature == kCompStrmExSignature);
}

TEST(CompStrm, LongFormReading) {
  std::string a = Incompressible(100000), b = Sample(3000);
  TMemoryStream sa(a), sb(b), arc;
  ASSERT_TRUE(AddCompStrmEx(arc, sa, "a", {}, true));
  ASSERT_TRUE(AddCompStrmEx(arc, sb, "b", {}, false));
  arc.SetPosition(0);
  TMemoryStream oa, ob;
  // Each call consumes one record, so two calls read both records and finish at the end of the
  // stream.
  ASSERT_TRUE(GetDecompStrmEx(oa, arc));
  ASSERT_TRUE(GetDecompStrmEx(ob, arc));
  EXPECT_EQ(oa.Data(), a);
  EXPECT_EQ(ob.Data(), b);
  EXPECT_EQ(arc.Position(), arc.GetSize());

  // A header without the signature is skipped silently; NextStrmPos answers -1.
  TMemoryStream junk(std::string(40, 'j')), out;
  std::string name = "x";
  int32_t len = 5;
  EXPECT_TRUE(GetDecompStrmEx(out, junk));
  EXPECT_EQ(out.GetSize(), 0);
  junk.SetPosition(0);
  EXPECT_TRUE(GetCurStrmInfoEx(name, len, junk));
  EXPECT_EQ(name, "");
  EXPECT_EQ(len, 0);
  EXPECT_EQ(NextStrmPos(junk), -1);
}

TEST(CompStrm, DamagedLongRecords) {
  std::string data = Sample(6000);
  TMemoryStream src(data), z, st;
  ASSERT_TRUE(AddCompStrmEx(z, src, "n", {}, true));
  ASSERT_TRUE(AddCompStrmEx(st, src, "n", {}, false));
  // Overwrites a little-endian 32-bit header field in a copy of the record.
  auto patch32 = [](std::string s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
    return s;
  };
  std::string gz = z.Data(), gs = st.Data();
  std::string flipped = gz;
  // Offset 40 lies inside the deflated data, which starts at 31, after the 30-byte header and the
  // one-byte name.
  flipped[40] ^= 0x40;
  const std::string cases[] = {
      gz.substr(0, 20),                           // head cut short
      gz.substr(0, gz.size() - 1),                // data cut short
      patch32(gz, 18, 0xFFFFFFF0u),               // compressed size beyond the end
      patch32(gz, 22, 6001),                      // stated length too long
      patch32(gz, 22, 0xFFFFFFFFu),               // absurd length
      patch32(gz, 26, 0xFFFF),                    // name beyond the end
      patch32(gs, 22, 6001),                      // stored shorter than stated
      flipped,
  };
  int i = 0;
  for (const auto& c : cases) {
    TMemoryStream in(c), out;
    EXPECT_FALSE(GetDecompStrmEx(out, in)) << "case " << i;
    ++i;
  }
  // A compressed size that points past the end makes NextStrmPos throw instead of returning a
  // position.
  TMemoryStream beyond(patch32(gz, 18, 0x7FFFFFFF));
  EXPECT_THROW(NextStrmPos(beyond), Exception);
  std::string name;
  int32_t len;
  TMemoryStream badName(patch32(gz, 26, 0xFFFF));
  // A bad name length fails the info call and leaves the position unchanged.
  EXPECT_FALSE(GetCurStrmInfoEx(name, len, badName));
  EXPECT_EQ(badName.Position(), 0);
}

TEST(CompStrm, ProgressRoundsHalvesToEvenAndReportsChangesOnly) {
  struct Case {
    int64_t pos, total;
    int pct;
  } cases[] = {{1, 200, 0}, {3, 200, 2}, {5, 200, 2}, {7, 200, 4}, {1, 3, 33}, {2, 3, 67},
               {199, 200, 100}, {0, 10, 0}, {10, 10, 100}, {0, 0, 100}, {int64_t(1) << 40, int64_t(1) << 41, 50}};
  // Percent rounds halves to even: 0.5 gives 0, 1.5 and 2.5 give 2, and 99.5 gives 100. A zero
  // total counts as complete, and 2^40 over 2^41 must still give 50 with such large values.
  for (const auto& c : cases) EXPECT_EQ(TCmpDecmp::Percent(c.pos, c.total), c.pct) << c.pos << "/" << c.total;

  std::vector<int> heard;
  TProgressEvent ev = [&](int p) { heard.push_back(p); };
  std::string data = Sample(1 << 20);
  TMemoryStream src(data), arc;
  ASSERT_TRUE(AddCompStrmEx(arc, src, "big", ev, true));
  ASSERT_GE(heard.size(), 3u);
  EXPECT_EQ(heard.back(), 100);
  // Reports must rise strictly, so no percentage is sent twice.
  for (size_t i = 1; i < heard.size(); ++i) EXPECT_LT(heard[i - 1], heard[i]);

  heard.clear();
  arc.SetPosition(0);
  TMemoryStream out;
  ASSERT_TRUE(GetDecompStrmEx(out, arc, ev));
  EXPECT_EQ(out.Data(), data);
  ASSERT_GE(heard.size(), 3u);
  EXPECT_EQ(heard.back(), 100);

  heard.clear();
  TMemoryStream empty, arc2;
  // An empty source sends a single report of 100.
  ASSERT_TRUE(AddCompStrm(arc2, empty, "e", ev));
  EXPECT_EQ(heard, std::vector<int>{100});
}

// The fuzz corpus seeds of fuzz_unzip_stream are these bytes. SHARERT_WRITE_FUZZ_SEEDS=1
// rewrites them; otherwise the committed ones must still read back.
TEST(CompStrm, FuzzSeeds) {
  std::map<std::string, std::string> seeds;
  std::string data = Sample(600, 9);
  {
    TMemoryStream src(data), out;
    ZipStream(src, out);
    seeds["wrapper"] = out.Data();
  }
  {
    TMemoryStream a(data), b(std::string("tiny")), out;
    AddCompStrm(out, a, "表一");
    AddCompStrm(out, b, "t2");
    seeds["short_records"] = out.Data();
  }
  {
    TMemoryStream a(data), b(std::string("stored bytes")), out;
    AddCompStrmEx(out, a, "TXXJ", {}, true);
    AddCompStrmEx(out, b, "readme.txt", {}, false);
    seeds["long_records"] = out.Data();
  }
  // The callback chooses a reader by seed name, and any name other than the first two is read as
  // long records.
  storagetest::WriteOrCheckFuzzSeeds("fuzz_unzip_stream", seeds, [&](const std::string& name, const std::string& bytes) {
    TMemoryStream s(bytes), out;
    if (name == "wrapper") {
      UnzipStream(s, out);
      EXPECT_EQ(out.Data(), data);
    } else if (name == "short_records") {
      // GetDecompStrm decodes only the first record, so the second, tiny record does not affect
      // the comparison.
      EXPECT_TRUE(GetDecompStrm(out, s));
      EXPECT_EQ(out.Data(), data);
    } else {
      EXPECT_TRUE(GetDecompStrmEx(out, s));
      EXPECT_EQ(out.Data(), data);
    }
  });
}
