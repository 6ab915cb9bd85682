// `sharert price`: information-price files from CSV, showing them, pricing a sample project
// from files through the reference plug-in beside the tool, and the plug-ins found.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/platform/TextCodec.h"
#include "tests/core/ToolTest.h"

using namespace sharert;
namespace fs = std::filesystem;

namespace {

using sharert::testing::ShellQuote;
using sharert::testing::TToolResult;

class PriceCli : public sharert::testing::ToolTest {};

}  // namespace

TEST_F(PriceCli, FileNewAndShowBothLayouts) {
  // GBK text, CRLF and a byte-order-free header, as spreadsheets on Windows write them.
  std::string csv = Utf8ToGbk("GLJBH,GLJMC,GG,DW,XXDJ\r\n00010,水泥,P.O42.5,t,320.5\r\nC2,砂,中砂,m3,0\r\n");
  TToolResult r = Run({"price", "file", "new", "s.xxj", "--start", "2016-03-01", "--end", "2016-03-31", "--dek", "010010101",
                  Write("s.csv", csv), "--encoding", "gbk"});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Run({"price", "file", "show", "s.xxj", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"kind\": 600, \"id\": 10010101, \"idIsRegion\": false, \"start\": \"2016-03-01\", \"end\": \"2016-03-31\", "
            "\"terms\": [3], \"prices\": [{\"term\": 3, \"code\": \"00010\", \"name\": \"水泥\", \"spec\": \"P.O42.5\", "
            "\"unit\": \"t\", \"price\": 320.5}]}\n");
  Write("m.csv", "ZMBH,ZMMC,DW,JAN,FEB,MAR\nR1,人工,工日,80,,82\n");
  r = Run({"price", "file", "new", "m.xxj", "--start", "2016-01-01", "--end", "2016-03-31", "--region", "1001", "m.csv"});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Run({"price", "file", "show", "m.xxj", "--json"});
  EXPECT_NE(r.out.find("\"idIsRegion\": true, \"start\": \"2016-01-01\", \"end\": \"2016-03-31\", \"terms\": [1, 3]"),
            std::string::npos)
      << r.out;
  // An existing file is kept without --force.
  r = Run({"price", "file", "new", "m.xxj", "--start", "2016-01-01", "--end", "2016-03-31", "--region", "1", "m.csv"});
  EXPECT_EQ(r.code, 1);
}

TEST_F(PriceCli, BadArgumentsAndFiles) {
  Write("s.csv", "GLJBH,XXDJ\nC1,abc\n");
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{"price", "file", "new", "x.xxj", "--start", "2016-13-01", "--end", "2016-03-31", "--dek", "1", "s.csv"}, 2, "--start"},
      {{"price", "file", "new", "x.xxj", "--start", "2016-03-01", "--end", "2016-02-01", "--dek", "1", "s.csv"}, 2, "before"},
      {{"price", "file", "new", "x.xxj", "--start", "2016-03-01", "--end", "2016-03-31", "s.csv"}, 2, "--dek or --region"},
      {{"price", "file", "new", "x.xxj", "--start", "2016-03-01", "--end", "2016-03-31", "--dek", "0x10", "s.csv"}, 2, "whole number"},
      {{"price", "file", "new", "x.xxj", "--start", "2016-03-01", "--end", "2016-03-31", "--dek", "1", "s.csv"}, 1, "XXDJ is not a number"},
      {{"price", "file", "show", "s.csv"}, 1, "格式无效"},
      {{"price", "file", "show", "none.xxj"}, 1, "none.xxj"},
      {{"price", "calc", "none.Zky4", "--none"}, 1, "none.Zky4"},
      {{"price", "calc", "p.Zky4"}, 2, "one of --periods"},
      {{"price", "calc", "p.Zky4", "--periods", "2008年1期-2008年06期:1"}, 2, "not a period range"},
      {{"price", "calc", "p.Zky4", "--periods", "2008年01期-2008年06期:100"}, 2, "权值必须是0.01到99的有效数值！"},
      {{"price", "calc", "p.Zky4", "--files", "a.xxj:0.001"}, 2, "权值必须是0.01到99的有效数值！"},
      {{"price", "plugins", "nowhere"}, 1, "nowhere"},
  };
  for (const Case& c : cases) {
    TToolResult r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << c.args[2] << " " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir + "x.xxj"));
  }
}

TEST_F(PriceCli, CalcFromFilesSavesOnlyWhenAsked) {
  ASSERT_EQ(Run({"project", "new", "p.Zky4", "--items", "60", "--seed", "3"}).code, 0);
  // Prices for the project's resources: every labour and material code of the sample at 5.5.
  TToolResult res = Run({"db", "export", "p.Zky4", "TGLJHZ"});
  ASSERT_EQ(res.code, 0) << res.err;
  std::string csv = "GLJBH,GLJMC,DW,XXDJ\n";
  size_t lines = 0;
  for (size_t at = res.out.find('\n') + 1; at < res.out.size() && lines < 5; ++lines) {
    size_t end = res.out.find('\n', at);
    std::string code = res.out.substr(at, res.out.find(',', at) - at);
    csv += code + ",x,t,5.5\n";
    at = end + 1;
  }
  Write("p.csv", csv);
  ASSERT_EQ(Run({"price", "file", "new", "a.xxj", "--start", "2020-03-01", "--end", "2020-03-31", "--dek", "10010101", "p.csv"}).code, 0);
  const std::string before = ReadFileBytes(dir + "p.Zky4");
  TToolResult r = Run({"price", "calc", "p.Zky4", "--files", "a.xxj:2", "--dry-run", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"new\": 5.5"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"saved\": false"), std::string::npos) << r.out;
  EXPECT_EQ(ReadFileBytes(dir + "p.Zky4"), before);
  r = Run({"price", "calc", "p.Zky4", "--files", "a.xxj:2", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(ReadFileBytes(dir + "p.Zky4"), before);
  // A damaged price file: an error, the project untouched.
  const std::string priced = ReadFileBytes(dir + "p.Zky4");
  std::string bytes = ReadFileBytes(dir + "a.xxj");
  Write("a.xxj", bytes.substr(0, bytes.size() - 5));
  r = Run({"price", "calc", "p.Zky4", "--files", "a.xxj:2"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(ReadFileBytes(dir + "p.Zky4"), priced);

  r = Run({"price", "plugins", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"loaded\": true, \"contractVersion\": 2, \"type\": 1001"), std::string::npos) << r.out;
}

// Pricing by periods of the sample quota library's monthly prices, found through the registry:
// the library's March and the sample file of March give the same prices; a dry run leaves the
// file as it was; what cannot be priced is an error and the file stays whole.
TEST_F(PriceCli, CalcByPeriodsThroughTheRegistry) {
  ASSERT_EQ(Run({"lib", "new-sample", "libs", "--items", "60"}).code, 0);
  ASSERT_EQ(Run({"lib", "registry", "add", dir + "libs/10010101.dek", "--xml", dir + "DekSetup.xml"}).code, 0);
  ASSERT_EQ(Run({"project", "new", "p.Zky4", "--items", "60", "--seed", "3"}).code, 0);
  const std::string original = ReadFileBytes(dir + "p.Zky4");

  TToolResult byPeriod = Run({"price", "calc", "p.Zky4", "--periods", "2020年03期-2020年03期:2", "--xml", "DekSetup.xml",
                              "--dry-run", "--json"});
  ASSERT_EQ(byPeriod.code, 0) << byPeriod.err;
  EXPECT_NE(byPeriod.out.find("\"changed\": [{\"code\": "), std::string::npos) << byPeriod.out;
  EXPECT_NE(byPeriod.out.find("\"saved\": false"), std::string::npos);
  TToolResult byFile = Run({"price", "calc", "p.Zky4", "--files", "libs/xxj202003.xxj:2", "--dry-run", "--json"});
  ASSERT_EQ(byFile.code, 0) << byFile.err;
  EXPECT_EQ(byFile.out, byPeriod.out);
  EXPECT_EQ(ReadFileBytes(dir + "p.Zky4"), original);

  // Two ranges of different weights, saved; then back to the library's prices.
  TToolResult r = Run({"price", "calc", "p.Zky4", "--periods", "2019年01期-2019年12期:1,2020年01期-2020年06期:2.5", "--xml",
                       "DekSetup.xml"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(" resources changed; total "), std::string::npos) << r.out;
  const std::string priced = ReadFileBytes(dir + "p.Zky4");
  EXPECT_NE(priced, original);
  r = Run({"price", "calc", "p.Zky4", "--none", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"changed\": [{"), std::string::npos) << r.out;
  EXPECT_NE(Run({"price", "calc", "p.Zky4", "--none", "--json"}).out.find("\"changed\": []"), std::string::npos);
  // Periods without any price: the library's own prices, nothing to change.
  r = Run({"price", "calc", "p.Zky4", "--periods", "2001年01期-2001年03期:1", "--xml", "DekSetup.xml", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"changed\": []"), std::string::npos) << r.out;

  // The registry missing, or without the project's library; the project locked by another
  // process: errors, the file untouched.
  const std::string before = ReadFileBytes(dir + "p.Zky4");
  ASSERT_EQ(Run({"lib", "registry", "add", dir + "libs/10010001.qdk", "--xml", dir + "bills.xml"}).code, 0);
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--xml", "nowhere.xml"}, "nowhere.xml"},
      {{"--xml", "bills.xml"}, "10010101"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"price", "calc", "p.Zky4", "--periods", "2020年01期-2020年02期:1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    r = Run(args);
    EXPECT_EQ(r.code, 1) << c.message << " " << r.out;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  int fd = ::open((dir + "p.Zky4").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_SH | LOCK_NB), 0);
  r = Run({"price", "calc", "p.Zky4", "--periods", "2020年01期-2020年02期:1", "--xml", "DekSetup.xml"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("is locked by process"), std::string::npos) << r.err;
  ::close(fd);
  EXPECT_EQ(ReadFileBytes(dir + "p.Zky4"), before);
}

// A plug-in folder with a file that only looks like a plug-in: refused with the reason, never
// loaded; the reference plug-in beside it loads.
TEST_F(PriceCli, PluginsRefusedWithTheirReason) {
  fs::create_directories(dir + "plugins");
  Write("plugins/junk.so", std::string("\x7f" "ELF") + std::string(200, '\x01'));
  Write("plugins/notes.txt", "not a plug-in");
  fs::copy_file(SHARERT_REFERENCE_PLUGIN, dir + "plugins/reference.so");
  TToolResult r = Run({"price", "plugins", "plugins", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("junk.so\", \"loaded\": false, \"error\": \""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("不是有效的计算插件"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("reference.so\", \"loaded\": true, \"contractVersion\": 2, \"type\": 1001"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("notes.txt"), std::string::npos) << r.out;
}
