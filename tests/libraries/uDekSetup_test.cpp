#include "Share/libraries/uDekSetup.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>

#include "Share/platform/Exception.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/platform/TextCodec.h"

using namespace sharert;
namespace fs = std::filesystem;

namespace {

class DekSetupTest : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = fs::path(platform::TempFolder()) / ("deksetup-" + platform::NewGuidString());
    fs::create_directories(Dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  std::string Path(const std::string& Name) const { return (Dir / Name).string(); }
  static std::unique_ptr<TDek> Dek(int32_t Id, const std::string& Name, const std::string& Group = {}) {
    auto d = std::make_unique<TDek>();
    d->DekId = Id;
    d->DekName = Name;
    d->DQID = Id / 10000;
    d->GroupName = Group;
    d->Source = "..\\广东\\定额库\\" + Name + ".dek";
    return d;
  }
  static std::vector<int32_t> Ids(const std::vector<TDekListItem>& L) {
    std::vector<int32_t> out;
    for (const auto& i : L) out.push_back(i.Id);
    return out;
  }
  fs::path Dir;
};

}  // namespace

TEST_F(DekSetupTest, RegionsComeFromTheBuiltInTable) {
  TDekSetup s;
  ASSERT_TRUE(s.AddDek(Dek(14030101, "建筑")));
  TDek* d = s.GetDek(14030101);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->DQID, 1403);
  EXPECT_EQ(s.DQMC(1403), "江苏");  // the first of the two rows with that id
  EXPECT_EQ(s.DekCount(), 1);
  // A region the table lacks cannot be registered.
  EXPECT_FALSE(s.AddDek(Dek(77770101, "无地区")));
  EXPECT_EQ(s.DekCount(), 1);
  EXPECT_EQ(s.DefaultDQInfo(7777).Id, 0);
}

TEST_F(DekSetupTest, LibraryOrderAndRegionFamilies) {
  TDekSetup s;
  s.AddDek(Dek(1060101, "广东2010 建筑"));
  s.AddDek(Dek(1040201, "广东2006 安装"));
  s.AddDek(Dek(1040101, "广东2006 建筑"));
  s.AddDek(Dek(1010301, "传统 装饰", "传统定额"));
  s.AddDek(Dek(1010201, "一般 安装", "一般定额"));
  s.AddDek(Dek(1010101, "一般 建筑", "一般定额"));
  // Region 101 first, then 104, then 106; within 101 the "传统" group after the other, though
  // by its name alone (descending) it would come first.
  EXPECT_EQ(Ids(s.LoadDekList(101)),
            (std::vector<int32_t>{1010101, 1010201, 1010301, 1040101, 1040201, 1060101}));
  // All regions at once: one sort, the higher region first.
  EXPECT_EQ(Ids(s.LoadDekList()), (std::vector<int32_t>{1060101, 1040101, 1040201, 1010101, 1010201, 1010301}));
  // The region list shows the family's root once.
  EXPECT_EQ(Ids(s.LoadDQList()), (std::vector<int32_t>{101}));
  EXPECT_EQ(TDekSetup::GetRootDQID(1903), 1901);
  EXPECT_EQ(TDekSetup::GetRootDQID(1403), 1403);
  EXPECT_EQ(TDekSetup::GetSubDQIDs(1901), (std::vector<int32_t>{1901, 1902, 1903}));
}

TEST_F(DekSetupTest, SaveDropsEmptyGroupsAndRegionsAndReadsBack) {
  TDekSetup s;
  s.AddDek(Dek(1010101, "建筑 & <定额>", "新定额"));
  s.AddDek(Dek(1010201, "安装"));
  s.AddDek(Dek(14030101, "江苏建筑", "空组"));
  s.RemoveDek(14030101);  // leaves group "空组" empty and region 1403 with nothing in it
  s.SaveAs(Path("DekSetup.xml"));
  TDekSetup back;
  back.LoadFromFile(Path("DekSetup.xml"));
  ASSERT_EQ(back.DQs.size(), 1u);
  EXPECT_EQ(back.GetDekDQ(1403), nullptr);
  const TDekDQ& dq = *back.DQs[0];
  EXPECT_EQ(dq.DQID, 101);
  EXPECT_EQ(dq.DQMC, "广东");
  ASSERT_EQ(dq.Items.size(), 2u);
  ASSERT_TRUE(dq.Items[0].Group);
  EXPECT_EQ(dq.Items[0].Group->GroupName, "新定额");
  TDek* d = back.GetDek(1010101);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->DekName, "建筑 & <定额>");
  EXPECT_EQ(d->GroupName, "新定额");
  EXPECT_EQ(d->DQID, 101);
  EXPECT_EQ(back.GetDek(1010201)->GroupName, "");
  const std::string xml = ReadFileBytes(Path("DekSetup.xml"));
  EXPECT_NE(xml.find("encoding=\"UTF-8\""), std::string::npos);
  EXPECT_LT(xml.find("DekId="), xml.find("DekName="));
  EXPECT_LT(xml.find("SetupDate="), xml.find("Source="));
}

TEST_F(DekSetupTest, ReadingIsLenientAboutNamesAndNumbers) {
  WriteFileAtomic(Path("r.xml"),
                  "<Data><Region DQID=\"1001\" DQMC=\"河北\" Dir=\"D:\\libs\\\">"
                  "<dek DekId=\"10010101\" DekName=\"a\" VersionNumber=\"x3\"/>"
                  "<Other DekId=\"1\"/>"
                  "<DEKGROUP GroupName=\"g\"><Dek DekId=\"10010201\"/><Note/></DEKGROUP>"
                  "</Region></Data>");
  TDekSetup s;
  s.LoadFromFile(Path("r.xml"));
  ASSERT_EQ(s.DQs.size(), 1u);
  EXPECT_EQ(s.DekCount(), 2);
  EXPECT_EQ(s.GetDek(10010101)->VersionNumber, 0);
  EXPECT_EQ(s.GetDek(10010201)->GroupName, "g");
  EXPECT_EQ(s.DQPath(1001), "D:\\libs\\");  // a drive path is taken as it stands
  // A relative folder is under the program folder.
  EXPECT_EQ(s.DQPath(1403), (fs::path(platform::ProgramFolder()) / ".." / "江苏").lexically_normal().string() + "/");
}

TEST_F(DekSetupTest, MissingRegistryIsEmptyDamagedOneIsAnError) {
  TDekSetup s;
  s.AddDek(Dek(1010101, "x"));
  s.LoadFromFile(Path("absent.xml"));
  EXPECT_EQ(s.DekCount(), 0);
  for (const char* bad : {"", "<Data><DekDQ DQID=\"101\">", "not xml at all <"}) {
    WriteFileAtomic(Path("bad.xml"), bad);
    EXPECT_THROW(s.LoadFromFile(Path("bad.xml")), Exception) << bad;
  }
}

TEST_F(DekSetupTest, PlumoEditionMovesTheGuangdongRegions) {
  WriteFileAtomic(Path("p.xml"),
                  "<Data><DekDQ DQID=\"104\" DQMC=\"广东\" Dir=\"..\\广东\\\">"
                  "<Dek DekId=\"1040101\" Source=\"..\\广东\\定额库\\a.dek\"/></DekDQ>"
                  "<DekDQ DQID=\"1001\" DQMC=\"河北\" Dir=\"..\\河北\\\">"
                  "<Dek DekId=\"10010101\" Source=\"..\\广东\\定额库\\b.dek\"/></DekDQ></Data>");
  TDekSetup s;
  s.PlumoDir = "..\\佛山三水\\";
  s.ProductVariant = 2;
  s.LoadFromFile(Path("p.xml"));
  EXPECT_EQ(s.GetDekDQ(104)->Dir, "..\\佛山三水\\");
  EXPECT_EQ(s.GetDek(1040101)->Source, "..\\佛山三水\\定额库\\a.dek");
  EXPECT_EQ(s.GetDek(10010101)->Source, "..\\广东\\定额库\\b.dek");
  EXPECT_STREQ(s.DefaultDQInfo(106).Path, "..\\佛山三水\\");
  EXPECT_STREQ(s.DefaultDQInfo(1001).Path, "..\\河北\\");
}

// Registries written on Windows are often GBK: declared as GB2312 or GBK, or GBK bytes with no
// declared encoding, with CR LF line ends. Their names read right; after an add and a remove
// every other name reads back the same, and the file is well-formed XML that reads back in
// the encoding it declares (GBK kept as GBK; an undeclared file becomes UTF-8 throughout).
TEST_F(DekSetupTest, GbkRegistriesKeepTheirText) {
  const std::string body =
      "<Data>\r\n"
      "  <DekDQ DQID=\"1001\" DQMC=\"河北\" Dir=\"..\\河北\\\">\r\n"
      "    <DekGroup GroupName=\"传统定额\">\r\n"
      "      <Dek DekId=\"10010101\" DekName=\"河北建筑\" VersionNumber=\"1\" SetupDate=\"2008-01-01\" "
      "Source=\"..\\河北\\定额库\\建筑.dek\"/>\r\n"
      "    </DekGroup>\r\n"
      "    <Dek DekId=\"10010001\" DekName=\"河北清单规范\" VersionNumber=\"2\" SetupDate=\"\" "
      "Source=\"..\\河北\\定额库\\清单.qdk\"/>\r\n"
      "  </DekDQ>\r\n"
      "</Data>\r\n";
  struct Case {
    const char* what;
    std::string declaration, keeps;  // keeps: the encoding written back ("" for UTF-8)
  } cases[] = {
      {"GB2312", "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n", "GB2312"},
      {"GBK", "<?xml version='1.0' encoding='gbk' standalone='yes'?>\r\n", "gbk"},
      {"undeclared", "", ""},
      {"a declaration without encoding", "<?xml version=\"1.0\"?>\r\n", ""},
  };
  auto names = [](const TDekSetup& s) {
    std::vector<std::string> n;
    for (const auto& dq : s.DQs) {
      n.push_back(dq->DQMC + "|" + dq->Dir);
      for (TDek* d : dq->AllDeks()) n.push_back(d->DekName + "|" + d->GroupName + "|" + d->Source);
    }
    return n;
  };
  for (const Case& c : cases) {
    const std::string file = Path(std::string("reg-") + c.what + ".xml");
    WriteFileAtomic(file, Utf8ToGbk(c.declaration + body));
    TDekSetup s;
    s.LoadFromFile(file);
    EXPECT_EQ(names(s), (std::vector<std::string>{"河北|..\\河北\\", "河北建筑|传统定额|..\\河北\\定额库\\建筑.dek",
                                                  "河北清单规范||..\\河北\\定额库\\清单.qdk"}))
        << c.what;
    ASSERT_TRUE(s.AddDek(Dek(10010301, "河北装饰")));
    s.Save();
    ASSERT_TRUE(s.RemoveDek(10010101));
    s.Save();

    const std::string bytes = ReadFileBytes(file);
    std::string text = bytes;
    if (!c.keeps.empty()) {
      EXPECT_FALSE(IsValidUtf8(bytes)) << c.what;  // still GBK
      text = GbkToUtf8(bytes);
    } else {
      EXPECT_TRUE(IsValidUtf8(bytes)) << c.what;
    }
    size_t bare = 0;  // line ends without their CR
    for (size_t i = 0; i < bytes.size(); ++i) bare += bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r');
    EXPECT_EQ(bare, 0u) << c.what;
    EXPECT_NE(bytes.find("\r\n"), std::string::npos) << c.what;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration,
                                pugi::encoding_utf8))
        << c.what;
    EXPECT_EQ(std::string(doc.first_child().attribute("encoding").value()), c.keeps.empty() ? "UTF-8" : c.keeps)
        << c.what;
    TDekSetup back;
    back.LoadFromFile(file);
    EXPECT_EQ(names(back), (std::vector<std::string>{"河北|..\\河北\\", "河北清单规范||..\\河北\\定额库\\清单.qdk",
                                                     "河北装饰||..\\广东\\定额库\\河北装饰.dek"}))
        << c.what;
  }

  // A name GBK cannot hold: the whole file becomes UTF-8, never a mix.
  const std::string file = Path("reg-mixed.xml");
  WriteFileAtomic(file, Utf8ToGbk(cases[0].declaration + body));
  TDekSetup s;
  s.LoadFromFile(file);
  EXPECT_EQ(s.Encoding(), "GB2312");
  ASSERT_TRUE(s.AddDek(Dek(10010301, "装饰😀")));
  s.Save();
  const std::string bytes = ReadFileBytes(file);
  EXPECT_TRUE(IsValidUtf8(bytes));
  EXPECT_NE(bytes.find("encoding=\"UTF-8\""), std::string::npos);
  TDekSetup back;
  back.LoadFromFile(file);
  ASSERT_NE(back.GetDek(10010301), nullptr);
  EXPECT_EQ(back.GetDek(10010301)->DekName, "装饰😀");
  EXPECT_EQ(back.GetDek(10010001)->DekName, "河北清单规范");
  EXPECT_EQ(back.Encoding(), "");
}
