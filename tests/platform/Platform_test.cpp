#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/platform/TextCodec.h"
#include "Share/platform/Variant.h"

using namespace sharert;

TEST(Variant, LooseEqualityBetweenTextAndNumbers) {
  EXPECT_TRUE(Variant("12") == Variant(12));
  EXPECT_TRUE(Variant(12) == Variant("12"));
  EXPECT_TRUE(Variant("1.5") == Variant(1.5));
  EXPECT_FALSE(Variant("abc") == Variant(0));
  EXPECT_FALSE(Variant("12") == Variant(13));
  EXPECT_TRUE(Variant::Null() == Variant::Null());
  EXPECT_FALSE(Variant::Null() == Variant(0));
  EXPECT_FALSE(Variant::Null() == Variant(""));
  EXPECT_TRUE(Variant() == Variant(0));
  EXPECT_TRUE(Variant("abc") == Variant(u"abc"));
  EXPECT_FALSE(Variant("abc") == Variant("ABC"));
  EXPECT_TRUE(Variant(int64_t(1) << 40) == Variant(std::to_string(int64_t(1) << 40)));
}

TEST(Variant, ConversionsNeverThrow) {
  EXPECT_EQ(Variant("x").AsInteger(), 0);
  EXPECT_EQ(Variant(" 42 ").AsInteger(), 42);
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);  // banker's rounding
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  EXPECT_DOUBLE_EQ(Variant("2.25").AsFloat(), 2.25);
  EXPECT_EQ(Variant(true).AsString(), "True");
  EXPECT_EQ(Variant(0.1).AsString(), "0.1");
  EXPECT_EQ(Variant(1e20).AsString(), "1E20");
  EXPECT_EQ(Variant(0.00001).AsString(), "1E-5");
  EXPECT_EQ(Variant(100.0).AsString(), "100");
  EXPECT_TRUE(Variant("true").AsBoolean());
  EXPECT_FALSE(Variant("0").AsBoolean());
}

TEST(TextCodec, GbkRoundTripAndByteLimits) {
  std::string s = "土方ABC";
  std::string g = Utf8ToGbk(s);
  EXPECT_EQ(g.size(), 7u);
  EXPECT_EQ(GbkToUtf8(g), s);
  EXPECT_EQ(GbkLength(s), 7u);
  EXPECT_EQ(CutToGbkBytes(s, 3), "土");  // never splits a character
  EXPECT_EQ(CutToGbkBytes(s, 4), "土方");
  EXPECT_EQ(GbkToUtf8("\xFF\x41"), "\xEF\xBF\xBD" "A");
  EXPECT_THROW(Utf8ToGbk("\xF0\x9F\x98\x80"), Exception);  // an emoji has no GBK form
  EXPECT_EQ(SettingsTextToUtf8(Utf8ToGbk("造价")), "造价");
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("造价\xF0\x9F\x98\x80")), "造价\xF0\x9F\x98\x80");
  EXPECT_EQ(CompareText("abc", "ABC"), 0);
  EXPECT_TRUE(SameText("Zh中", "zH中"));
}

TEST(Streams, ShortReadsRaiseAndWritesGrow) {
  TMemoryStream m;
  m.WriteValue<int32_t>(7);
  m.WriteBytes("abc");
  EXPECT_EQ(m.GetSize(), 7);
  m.SetPosition(0);
  EXPECT_EQ(m.ReadValue<int32_t>(), 7);
  EXPECT_THROW(m.ReadBytes(10), EStreamError);
  EXPECT_EQ(m.ReadBytes(3), "abc");
  TReadOnlyMemoryStream r("xy");
  char buf[4];
  EXPECT_EQ(r.Read(buf, 4), 2u);
  EXPECT_THROW(r.ReadBuffer(buf, 1), EStreamError);
}

TEST(Streams, AtomicWriteKeepsOldFileOnEveryFailure) {
  std::string path = platform::NewTempFileName(".bin");
  WriteFileAtomic(path, "old");
  for (auto failing : {platform::SysCall::Write, platform::SysCall::Fsync, platform::SysCall::Rename}) {
    platform::SetFaultHook([failing](platform::SysCall c) { return c == failing ? ENOSPC : 0; });
    EXPECT_THROW(WriteFileAtomic(path, "new contents"), EStreamError);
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

TEST(Platform, GuidsAreBracedUpperCaseVersion4) {
  std::string g = platform::NewGuidString();
  ASSERT_EQ(g.size(), 38u);
  EXPECT_EQ(g.front(), '{');
  EXPECT_EQ(g[15], '4');
  EXPECT_NE(g, platform::NewGuidString());
  EXPECT_EQ(g, UpperCase(g));
}

TEST(Platform, MsgOutGoesToTheInstalledSink) {
  std::vector<std::string> lines;
  auto old = SetMsgOutSink([&](const std::string& l) { lines.push_back(l); });
  MsgOut("hello");
  SetMsgOutSink(old);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "hello");
}
