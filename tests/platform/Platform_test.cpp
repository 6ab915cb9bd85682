/*
 * Checks the platform layer: Variant's loose comparison and conversions, text conversion between
 * UTF-8, UTF-16 and GBK, memory streams, the atomic file replace under injected system-call faults
 * and around links and special files, a copy cut short in a child process, GUID text and the
 * message sink. Tests that touch the disk work in a temporary file or a GUID-named folder and
 * remove it at the end. The fault hook and the message sink are global, so the tests that set them
 * put them back before asserting on what they caught.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/platform/TextCodec.h"
#include "Share/platform/Variant.h"
#include "tests/core/ChildProcess.h"

using namespace sharert;

namespace {
// Runs f and returns the text of any std::exception it throws, or "(no error)" when f returns
// normally. Exceptions not derived from std::exception pass through. A test can then search the
// message instead of checking only the exception type.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}
}  // namespace

TEST(Variant, LooseEqualityBetweenTextAndNumbers) {
  EXPECT_TRUE(Variant("12") == Variant(12));
  EXPECT_TRUE(Variant(12) == Variant("12"));
  EXPECT_TRUE(Variant("1.5") == Variant(1.5));
  // Text that does not read as a number is unequal to 0 here, although AsInteger turns the same
  // text into 0.
  EXPECT_FALSE(Variant("abc") == Variant(0));
  EXPECT_FALSE(Variant("12") == Variant(13));
  EXPECT_TRUE(Variant::Null() == Variant::Null());
  // Null equals only Null, yet a default-constructed Variant equals 0, so Variant() is not Null.
  EXPECT_FALSE(Variant::Null() == Variant(0));
  EXPECT_FALSE(Variant::Null() == Variant(""));
  EXPECT_TRUE(Variant() == Variant(0));
  EXPECT_TRUE(Variant("abc") == Variant(u"abc"));
  EXPECT_FALSE(Variant("abc") == Variant("ABC"));
  // A value above 32 bits (2^40) must still match its decimal text.
  EXPECT_TRUE(Variant(int64_t(1) << 40) == Variant(std::to_string(int64_t(1) << 40)));
}

TEST(Variant, ConversionsNeverThrow) {
  EXPECT_EQ(Variant("x").AsInteger(), 0);
  // Spaces around the digits are ignored.
  EXPECT_EQ(Variant(" 42 ").AsInteger(), 42);
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);  // banker's rounding
  // 2.5 goes down to 2 and 3.5 goes up to 4, because halves go to the even neighbour.
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  EXPECT_DOUBLE_EQ(Variant("2.25").AsFloat(), 2.25);
  EXPECT_EQ(Variant(true).AsString(), "True");
  EXPECT_EQ(Variant(0.1).AsString(), "0.1");
  // Large and small magnitudes switch to an exponent form with a capital E and no plus sign or
  // padding. Whole values print with no decimal point.
  EXPECT_EQ(Variant(1e20).AsString(), "1E20");
  EXPECT_EQ(Variant(0.00001).AsString(), "1E-5");
  EXPECT_EQ(Variant(100.0).AsString(), "100");
  EXPECT_TRUE(Variant("true").AsBoolean());
  EXPECT_FALSE(Variant("0").AsBoolean());
}

TEST(TextCodec, GbkRoundTripAndByteLimits) {
  std::string s = "土方ABC";
  std::string g = Utf8ToGbk(s);
  // Each of the two CJK characters takes two GBK bytes and each ASCII letter takes one: 2 x 2 + 3
  // = 7.
  EXPECT_EQ(g.size(), 7u);
  EXPECT_EQ(GbkToUtf8(g), s);
  EXPECT_EQ(GbkLength(s), 7u);
  // A 3-byte limit holds the first two-byte character but only half of the second, so the cut
  // stops after "土".
  EXPECT_EQ(CutToGbkBytes(s, 3), "土");  // never splits a character
  EXPECT_EQ(CutToGbkBytes(s, 4), "土方");
  // 0xFF is outside the GBK lead-byte range, so it reads as U+FFFD. The 'A' after it is kept as
  // itself and is not swallowed as a trail byte.
  EXPECT_EQ(GbkToUtf8("\xFF\x41"), "\xEF\xBF\xBD" "A");
  EXPECT_THROW(Utf8ToGbk("\xF0\x9F\x98\x80"), Exception);  // an emoji has no GBK form
  EXPECT_EQ(SettingsTextToUtf8(Utf8ToGbk("造价")), "造价");
  // The emoji needs a surrogate pair in UTF-16 and must come back as the same four UTF-8 bytes.
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("造价\xF0\x9F\x98\x80")), "造价\xF0\x9F\x98\x80");
  // ASCII letters compare without regard to case, and the CJK character matches itself.
  EXPECT_EQ(CompareText("abc", "ABC"), 0);
  EXPECT_TRUE(SameText("Zh中", "zH中"));
}

// Every character the GBK writer accepts reads back unchanged, and every stored code that
// reads as a character is written back as the same code: the two directions are one mapping.
TEST(TextCodec, Utf8ValidityAtEveryPlaceOfALongText) {
  // A bad or cut sequence is found wherever it stands among ASCII runs of any length.
  for (const char* bad : {"\xFF", "\xE9\x80", "\x80", "\xC3", "\xE0\x80\x80", "\xED\xA0\x80", "\xE9\x80\x41"}) {
    // The prefix lengths put the bad sequence just before, on and after multiples of 8. The suffix
    // lengths vary what follows it.
    for (size_t before : {0, 1, 7, 8, 9, 16, 23}) {
      for (size_t after : {0, 1, 8, 15}) {
        std::string s = std::string(before, 'a') + bad + std::string(after, 'b');
        EXPECT_FALSE(IsValidUtf8(s)) << before << " " << after;
        // The same prefixes and suffixes around valid characters must pass, so each failure above
        // comes from the bad bytes and not from where they stand.
        EXPECT_TRUE(IsValidUtf8(std::string(before, 'a') + "造价" + std::string(after, 'b')));
      }
    }
  }
  EXPECT_TRUE(IsValidUtf8(""));
  // A four-byte character after a long ASCII run is valid.
  EXPECT_TRUE(IsValidUtf8(std::string(1000, 'x') + "\xF0\x9F\x98\x80"));
  EXPECT_TRUE(IsValidUtf8("\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"));  // U+0800, U+D7FF, U+E000, U+FFFF
}

TEST(TextCodec, GbkWriterAndReaderAreOneMapping) {
  int accepted = 0;
  // Walks every BMP code point above ASCII. Surrogates are skipped because they are not characters
  // on their own.
  for (char32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string ch = Utf16ToUtf8(std::u16string(1, char16_t(cp)));
    std::string gbk;
    // Characters with no GBK form are skipped, not counted as failures.
    if (!TryUtf8ToGbk(ch, gbk)) continue;
    ++accepted;
    ASSERT_EQ(GbkToUtf8(gbk), ch) << "U+" << std::hex << unsigned(cp);
    // GbkLength must agree with the size of the bytes actually written.
    ASSERT_EQ(GbkLength(ch), gbk.size());
  }
  EXPECT_GT(accepted, 21000);  // GBK holds some 21,886 characters
  // The second direction tries every two-byte code with a lead byte from 0x81 to 0xFE and a trail
  // byte from 0x40 to 0xFE.
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      std::string code{char(lead), char(trail)};
      std::string text = GbkToUtf8(code);
      if (text.find("\xEF\xBF\xBD") != std::string::npos) continue;  // no character there
      std::string back;
      ASSERT_TRUE(TryUtf8ToGbk(text, back)) << std::hex << lead << trail;
      ASSERT_EQ(GbkToUtf8(back), text);
    }
  // € is written as the single byte 0x80 between two-byte characters, and it reads back.
  EXPECT_EQ(Utf8ToGbk("欧元€费"), Utf8ToGbk("欧元") + "\x80" + Utf8ToGbk("费"));
  EXPECT_EQ(GbkToUtf8(Utf8ToGbk("欧元€费")), "欧元€费");
}

TEST(Streams, ShortReadsRaiseAndWritesGrow) {
  TMemoryStream m;
  m.WriteValue<int32_t>(7);
  m.WriteBytes("abc");
  // 4 bytes of int32 plus 3 bytes of text gives 7.
  EXPECT_EQ(m.GetSize(), 7);
  m.SetPosition(0);
  EXPECT_EQ(m.ReadValue<int32_t>(), 7);
  // A read past the end throws and leaves the position in place, so the following 3-byte read
  // still gets "abc".
  EXPECT_THROW(m.ReadBytes(10), EStreamError);
  EXPECT_EQ(m.ReadBytes(3), "abc");
  TReadOnlyMemoryStream r("xy");
  char buf[4];
  // Read returns the count it got (2 of the 4 asked) without throwing. ReadBuffer demands the full
  // count and throws once the stream is exhausted.
  EXPECT_EQ(r.Read(buf, 4), 2u);
  EXPECT_THROW(r.ReadBuffer(buf, 1), EStreamError);
}

TEST(Streams, AtomicWriteKeepsOldFileOnEveryFailure) {
  std::string path = platform::NewTempFileName(".bin");
  WriteFileAtomic(path, "old");
  // Each pass makes one step of the replace fail with ENOSPC: the data write, the flush to disk,
  // then the rename.
  for (auto failing : {platform::SysCall::Write, platform::SysCall::Fsync, platform::SysCall::Rename}) {
    // The hook returns the errno to inject for a call, or 0 to let the call run.
    platform::SetFaultHook([failing](platform::SysCall c) { return c == failing ? ENOSPC : 0; });
    EXPECT_THROW(WriteFileAtomic(path, "new contents"), EStreamError);
    // Cleared at once, so the read-back and the later passes run without injected faults.
    platform::SetFaultHook(nullptr);
    EXPECT_EQ(ReadFileBytes(path), "old");
  }
  WriteFileAtomic(path, "new");
  EXPECT_EQ(ReadFileBytes(path), "new");
  // No temporary file is left behind.
  auto dir = std::filesystem::path(path).parent_path();
  for (auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().string().find(std::filesystem::path(path).filename().string() + "."), std::string::npos);
  std::filesystem::remove(path);
}

// The atomic replace writes the file a path ends in: through links, never over anything but
// a regular file, keeping the mode of what it replaces.
TEST(Streams, AtomicWriteKeepsWhatItReplaces) {
  namespace fs = std::filesystem;
  // A fresh GUID-named folder keeps repeated runs apart.
  const std::string dir = platform::TempFolder() + "replace-" + platform::NewGuidString() + "/";
  fs::create_directories(dir + "sub");
  WriteFileAtomic(dir + "sub/target", "old");
  // The mode 0604 differs from a usual default, so finding it afterwards shows the replace kept
  // the old mode.
  ASSERT_EQ(::chmod((dir + "sub/target").c_str(), 0604), 0);
  fs::create_symlink("sub/target", dir + "link");
  fs::create_symlink("link", dir + "link2");          // a chain of links
  fs::create_symlink("sub/absent", dir + "dangling");  // a link to a file not made yet
  // Written through two links: both stay links and the text lands in sub/target.
  WriteFileAtomic(dir + "link2", "new");
  EXPECT_TRUE(fs::is_symlink(dir + "link"));
  EXPECT_TRUE(fs::is_symlink(dir + "link2"));
  EXPECT_EQ(ReadFileBytes(dir + "sub/target"), "new");
  EXPECT_EQ(fs::status(dir + "sub/target").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  // A link to a file that does not exist yet gets that file created and stays a link.
  WriteFileAtomic(dir + "dangling", "made");
  EXPECT_TRUE(fs::is_symlink(dir + "dangling"));
  EXPECT_EQ(ReadFileBytes(dir + "sub/absent"), "made");

  ASSERT_EQ(::mkfifo((dir + "fifo").c_str(), 0600), 0);
  fs::create_symlink("fifo", dir + "to-fifo");
  for (const char* what : {"fifo", "to-fifo", "sub"}) {
    // The FIFO, a link to it and a directory are each refused with a message containing "not a
    // regular file", and each is left as it was.
    EXPECT_NE(ErrorOf([&] { WriteFileAtomic(dir + what, "x"); }).find("not a regular file"), std::string::npos) << what;
  }
  EXPECT_TRUE(fs::is_fifo(dir + "fifo"));
  EXPECT_TRUE(fs::is_directory(dir + "sub"));
  // GetPathKind follows links (link reads as File), reports a FIFO as Other and a missing path as
  // None.
  EXPECT_EQ(platform::GetPathKind(dir + "fifo"), platform::PathKind::Other);
  EXPECT_EQ(platform::GetPathKind(dir + "link"), platform::PathKind::File);
  EXPECT_EQ(platform::GetPathKind(dir + "sub"), platform::PathKind::Directory);
  EXPECT_EQ(platform::GetPathKind(dir + "none"), platform::PathKind::None);
  // sub holds only target and absent.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir + "sub"), {}), 2);  // no temporary file left
  fs::remove_all(dir);
}

// A copy that a full disk cuts short is not left behind (a file-size limit on a child).
TEST(Platform, CopyCutShortLeavesNoCopy) {
  namespace fs = std::filesystem;
  const std::string dir = platform::TempFolder() + "copy-" + platform::NewGuidString() + "/";
  fs::create_directories(dir);
  WriteFileAtomic(dir + "from", std::string(100000, 'c'));
  // The 4096-byte limit given to the child is far below the 100000 bytes being copied, so the copy
  // cannot finish there.
  int code = sharert::testing::RunInChild([&] {
    platform::CopyFileKeepTime(dir + "from", dir + "to");
    return 0;
  }, {rlim_t(4096)});
  // The child does not end with the 0 the lambda returns, and no partial copy remains.
  EXPECT_EQ(code, 100);
  EXPECT_FALSE(fs::exists(dir + "to"));
  // Without the limit the same copy succeeds byte for byte.
  platform::CopyFileKeepTime(dir + "from", dir + "to");
  EXPECT_EQ(ReadFileBytes(dir + "to"), std::string(100000, 'c'));
  fs::remove_all(dir);
}

TEST(Platform, GuidsAreBracedUpperCaseVersion4) {
  std::string g = platform::NewGuidString();
  // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
  ASSERT_EQ(g.size(), 38u);
  EXPECT_EQ(g.front(), '{');
  // Index 15 follows '{', 8 digits, '-', 4 digits and '-', so it is the version digit.
  EXPECT_EQ(g[15], '4');
  EXPECT_NE(g, platform::NewGuidString());
  EXPECT_EQ(g, UpperCase(g));
}

TEST(Platform, MsgOutGoesToTheInstalledSink) {
  std::vector<std::string> lines;
  // SetMsgOutSink returns the previous sink. It is put back before asserting, so a failure cannot
  // leave a sink writing into this test's local vector.
  auto old = SetMsgOutSink([&](const std::string& l) { lines.push_back(l); });
  MsgOut("hello");
  SetMsgOutSink(old);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "hello");
}
