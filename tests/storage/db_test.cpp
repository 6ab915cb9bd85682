// `sharert db ...` run as a user runs it: the built tool, files in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <filesystem>
#include <random>

#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/platform/TextCodec.h"
#include "Share/storage/KvnDatabase.h"
#include "interfaces/uMatrix.h"
#include "tests/core/ToolTest.h"

using namespace sharert;

namespace {

using sharert::testing::ShellQuote;
using sharert::testing::TToolResult;

class DbTool : public sharert::testing::ToolTest {
protected:
  DbTool() { group = "db"; }
};

const std::string kCsv =
    "ID:i,ZMBH:s,ZMMC:s,DW:s,DJ:f,Checked:b,Pic:m,When:d\n"
    "1,010101001,\"水泥, 42.5级\",t,420.5,true,AAH/,2024-03-01\n"
    "2,010101002,\"中砂 \"\"细\"\"\",m3,0.1,false,,\n"
    "3,,\"\",kg,-1e-07,,\"\",2024-03-01 08:30:00\n"
    "-4,\"two\nlines\",x,\" \",1e+300,true,QQ==,\n";

TEST_F(DbTool, ImportExportRoundTripAndListings) {
  std::string db = dir + "p.kvn", csv = Write("in.csv", kCsv);
  ASSERT_EQ(Run({"new", db, "--ident", "2016Zky"}).code, 0);
  TToolResult r = Run({"import", db, "TXMJJ", csv});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Run({"export", db, "txmjj"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, kCsv);

  r = Run({"export", db, "TXMJJ", "--format", "json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"ZMMC\": \"水泥, 42.5级\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"ID\": -4"), std::string::npos);
  EXPECT_NE(r.out.find("\"Checked\": null"), std::string::npos);

  ASSERT_EQ(Run({"put-file", db, "logo.png", csv}).code, 0);
  EXPECT_EQ(Run({"tables", db}).out, "TXMJJ logo.png\n");
  EXPECT_EQ(Run({"tables", db, "-1"}).out, "TXMJJ\nlogo.png\n");
  EXPECT_EQ(Run({"tables", db, "--json"}).out, "[\"TXMJJ\", \"logo.png\"]\n");

  r = Run({"schema", db});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("CREATE TABLE \"TXMJJ\" (\n  \"ID\" INTEGER,\n  \"ZMBH\" TEXT,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"When\" DATETIME\n);\n-- 4 rows"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("-- logo.png: not a table"), std::string::npos);

  r = Run({"info", db, "--json"});
  ASSERT_EQ(r.code, 0);
  TFileDB opened(db);
  std::string expect = "{\"title\": \"Korvane Database V1.0\", \"magic\": 134014884, \"formatVersion\": 1, "
                       "\"version\": 0, \"ident\": \"2016Zky\", \"headSize\": 2048, \"tableCount\": 2, "
                       "\"recordCount\": 4, \"blocks\": [{\"name\": \"TXMJJ\", \"offset\": 2048, \"size\": " +
                       std::to_string(opened.Head().Entries[0].Size) + ", \"dataSize\": " +
                       std::to_string(opened.BlockDataSize(0)) + ", \"kind\": \"table\"}, {\"name\": \"logo.png\", \"offset\": " +
                       std::to_string(opened.Head().Entries[1].Offset) + ", \"size\": " +
                       std::to_string(264 + kCsv.size()) + ", \"dataSize\": " + std::to_string(kCsv.size()) +
                       ", \"kind\": \"file\"}], \"damaged\": []}\n";
  EXPECT_EQ(r.out, expect);
  r = Run({"info", db});
  EXPECT_NE(r.out.find("magic:        0x07FCE7A4"), std::string::npos) << r.out;

  ASSERT_EQ(Run({"get-file", db, "LOGO.PNG", dir + "out"}).code, 0);
  EXPECT_EQ(ReadFileBytes(dir + "out"), kCsv);
  ASSERT_EQ(Run({"rm", db, "logo.png"}).code, 0);
  EXPECT_EQ(Run({"tables", db, "-1"}).out, "TXMJJ\n");
  EXPECT_EQ(Run({"rm", db, "logo.png"}).code, 1);
}

// A CSV of several megabytes passes the reader's buffer many times over: records, quoted
// fields with doubled quotes and line breaks cut at every place, and every byte a field
// ends at lying at every place of the reader's blocks, and records longer than the buffer;
// floats of every kind come back in the shortest form the standard library writes.
TEST_F(DbTool, LargeCsvRoundTripsExactly) {
  std::mt19937_64 rng(7);
  std::string csv = "I:i,F:f,S:s,T:s\n", expect = csv;  // expect: quoted only where needed
  const double scales[] = {1, 10, 100, 1000, 1e4, 1e5, 1e7};
  for (int r = 0; r < 60000; ++r) {
    double f;
    switch (r % 4) {
      case 0: f = double(int64_t(rng() % 100000000)) / scales[rng() % 7]; break;       // a few decimals
      case 1: f = std::ldexp(double(rng() % (1ull << 52)), int(rng() % 80) - 60); break;  // any bits
      case 2: f = double(int64_t(rng() % 2000000) - 1000000) / 1000; break;
      default: f = double(rng() % 100) * std::pow(10.0, int(rng() % 30) - 15);
    }
    if (rng() % 2) f = -f;
    char num[64];
    std::string head = std::to_string(int64_t(rng()) >> 20) + "," + std::string(num, std::to_chars(num, num + 64, f).ptr) + ",";
    // Two records longer than the reader's buffer: a quoted field and an unquoted one.
    std::string text(r == 20000 ? size_t(5) << 19 : rng() % 40, 'x'), quoted = "\"";
    for (auto& c : text) c = ",\"\nab y"[rng() % 7];
    for (char c : text) quoted += c == '"' ? "\"\"" : std::string(1, c);
    quoted += "\"";
    bool needs = text.empty() || text.front() == ' ' || text.back() == ' ' || text.find_first_of(",\"\n") != std::string::npos;
    // Records end in LF, CRLF or CR; a quote inside an unquoted field is text (and goes out
    // quoted).
    bool quote = rng() % 8 == 0;
    std::string tail = std::to_string(r) + (r == 40000 ? std::string(size_t(3) << 19, 'p') : "");
    std::string plain = (quote ? "pl\"ain" : "plain") + tail;
    csv += head + quoted + "," + plain + std::array<const char*, 3>{"\n", "\r\n", "\r"}[rng() % 3];
    expect += head + (needs ? quoted : text) + "," + (quote ? "\"pl\"\"ain" + tail + "\"" : plain) + "\n";
  }
  ASSERT_GT(csv.size(), 3u << 20);
  std::string db = dir + "big.kvn";
  TToolResult r = Run({"import", db, "T", Write("big.csv", csv), "--create"});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Run({"export", db, "T"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.size(), expect.size());
  EXPECT_TRUE(r.out == expect);
}

// Number cells read exactly as std::from_chars reads them, whichever way the tool takes for
// a text: the borders of the plain forms read without it (digit counts, signs, points) and
// the forms only it reads.
TEST_F(DbTool, NumbersReadAsTheStandardParserReadsThem) {
  const std::vector<std::string> integers = {
      "0", "-0", "7", "007", "-123", "999999999999999999", "-999999999999999999", "1000000000000000000",
      "9223372036854775807", "-9223372036854775808", "9223372036854775808", "-9223372036854775809",
      "99999999999999999999", "+1", "1.0", "-", "1a", " 1", "1 ", "0x10", "١"};
  const std::vector<std::string> floats = {
      "0", "-0", "0.1", "-0.0", "1.", ".5", "-.5", "123456789012345", "1234567890123456", "9007199254740993",
      "0.000000000000001", "0.0000000000000001", "99999999999999.9", "999999999999999.9", "12345.678901234",
      "-4.35", "2.675", "1e5", "1E-5", "inf", "-nan", "+1", "1.2.3", "1..2", "-.", ".", "1e", "0x1p3",
      "4.9e-324", "1.7976931348623157e308", "1e309", "00.50"};
  struct Column {
    const char* head;
    const std::vector<std::string>* texts;
    const char* error;
  } columns[] = {{"I:i", &integers, "not an integer"}, {"F:f", &floats, "not a number"}};
  for (const auto& col : columns) {
    std::string good = std::string(col.head) + "\n", expect = good;
    for (const auto& t : *col.texts) {
      const char* e = t.data() + t.size();
      bool ok;
      char out[64];
      char* end;
      if (col.texts == &integers) {
        int64_t v;
        auto r = std::from_chars(t.data(), e, v);
        ok = r.ec == std::errc() && r.ptr == e;
        end = std::to_chars(out, out + 64, v).ptr;
      } else {
        double v;
        auto r = std::from_chars(t.data(), e, v);
        ok = r.ec == std::errc() && r.ptr == e;
        end = std::to_chars(out, out + 64, v).ptr;
      }
      std::string name = "bad" + std::to_string(&t - col.texts->data());
      if (ok) {
        good += t + "\n";
        expect += std::string(out, end) + "\n";
        continue;
      }
      TToolResult r = Run({"import", dir + "p.kvn", name, Write(name + ".csv", std::string(col.head) + "\n" + t + "\n"), "--create"});
      EXPECT_EQ(r.code, 1) << t;
      EXPECT_NE(r.err.find(col.error), std::string::npos) << t << ": " << r.err;
    }
    ASSERT_EQ(Run({"import", dir + "p.kvn", "T", Write("good.csv", good), "--create", "--force"}).code, 0) << good;
    EXPECT_EQ(Run({"export", dir + "p.kvn", "T"}).out, expect);
  }
}

TEST_F(DbTool, ConstructionProjectContainers) {
  std::string pm = dir + "pm.kvn", small = dir + "s.kvn", csv = Write("t.csv", "A:i\n1\n2\n");
  ASSERT_EQ(Run({"new", pm, "--pm"}).code, 0);
  EXPECT_EQ(std::filesystem::file_size(pm), 8080u);
  ASSERT_EQ(Run({"import", pm, "T", csv}).code, 0);  // recognised without --pm
  EXPECT_NE(Run({"info", pm, "--json"}).out.find("\"headSize\": 8080"), std::string::npos);
  TFileDB_PM check(pm);
  EXPECT_NE(check.Get("T"), nullptr);

  ASSERT_EQ(Run({"new", small}).code, 0);
  ASSERT_EQ(Run({"import", small, "T", csv}).code, 0);
  auto before = std::filesystem::file_size(small);
  ASSERT_EQ(Run({"import", small, "U", csv, "--pm"}).code, 0);  // upgrades the head on the way
  EXPECT_GT(std::filesystem::file_size(small), before + 6032);
  EXPECT_EQ(Run({"export", small, "T"}).out, "A:i\n1\n2\n");
}

TEST_F(DbTool, ErrorsLeaveFilesAlone) {
  std::string db = dir + "p.kvn";
  ASSERT_EQ(Run({"new", db}).code, 0);
  ASSERT_EQ(Run({"import", db, "T0", Write("ok.csv", "A:i\n1\n")}).code, 0);
  std::string image = ReadFileBytes(db);
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* err;
  } cases[] = {
      {{"new", db}, 1, "already exists (use --force to replace it)"},
      {{"info", dir + "missing.kvn"}, 1, "no such file"},
      {{"import", db, "T", Write("a.csv", "A:i\nx\n")}, 1, "not an integer"},
      {{"import", db, "T", Write("b.csv", "A:i,B\n1,2\n")}, 1, "needs a type"},
      {{"import", db, "T", Write("c.csv", "A:i,B:s\n1\n")}, 1, "has 1 fields"},
      {{"import", db, "T", Write("d.csv", "A:s\n\"open\n")}, 1, "not closed"},
      {{"import", db, "T", Write("e.csv", "A:m\n@@@@\n")}, 1, "not base64"},
      {{"export", db, "absent"}, 1, "no block named"},
      {{"get-file", db, "T0", dir + "x"}, 1, "is a table"},
      {{"export", db, "T", "--format", "xml"}, 2, "--format"},
      {{"info"}, 2, "FILE is required"},
      {{"frobnicate"}, 2, "unknown command"},
      {{"info", db, "--bogus"}, 2, "--bogus"},
      {{"info", Write("junk.kvn", std::string(3000, 'j'))}, 1, "无效的Korvane数据库文件格式"},
  };
  for (const auto& c : cases) {
    TToolResult r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << c.args[0] << " " << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  EXPECT_EQ(ReadFileBytes(db), image);
  // No temporary files left: .tmp (empty) and the files made above.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 9);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp), {}), 0);
}

// A table whose block is as long as a file block of its DataSize is still a table; a block
// that fits neither form is named with its reason, and the listing then fails.
TEST_F(DbTool, DamagedBlocksAndTheKindOfABlock) {
  std::mt19937 rng(5);
  std::string blob(1000, '\0');
  for (auto& c : blob) c = char(rng());
  std::string name(255 + blob.size() - TFileDB::PrepareTable(blob).Size, 'N');  // 244 with zlib
  std::string db = dir + "p.kvn";
  {
    TFileDB f;
    f.PutTableStream(name, blob, 1);
    TMemoryStream pic(std::string("picture"));
    f.PutFile("bad", pic);
    ASSERT_EQ(f.Head().Entries[0].Size, int32_t(264 + blob.size()));
    f.SaveToFile(db);
  }
  TToolResult r = Run({"get-file", db, name, dir + "out"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("is a table, not a stored file"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir + "out"));
  r = Run({"export", db, "bad"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("is a stored file, not a table"), std::string::npos) << r.err;
  ASSERT_EQ(Run({"info", db}).code, 0);

  std::string image = ReadFileBytes(db);
  TFileDB probe(db);
  image[size_t(probe.Head().Entries[1].Offset) + 9 + 3 + 5] = 'x';  // a file block's padding
  WriteFileAtomic(db, image);
  const std::string reason = "neither a table (no zlib stream after the name) nor a file (bytes after the name are not zero)";
  r = Run({"info", db});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("damaged blocks:\n  1  bad: " + reason + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("has 1 damaged block"), std::string::npos) << r.err;
  r = Run({"info", db, "--json"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("\"damaged\": [{\"index\": 1, \"name\": \"bad\", \"reason\": \"" + reason + "\"}]"),
            std::string::npos) << r.out;
  r = Run({"get-file", db, "bad", "-"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("is damaged: " + reason), std::string::npos) << r.err;
}

// A write replaces only a regular file; a link is followed and stays a link; the replaced
// file keeps its permission bits (and, where the process may set them, owner and group).
TEST_F(DbTool, WritesKeepWhatTheyReplace) {
  std::string csv = Write("t.csv", "A:i\n1\n");
  std::string fifo = dir + "fifo", folder = dir + "folder/";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::filesystem::create_directories(folder);
  std::vector<std::string> specials{fifo, folder};
  if (::geteuid() == 0) {  // a device node of our own: the null device's numbers
    std::string dev = dir + "null";
    if (::mknod(dev.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) specials.push_back(dev);
  }
  for (const auto& target : specials) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"new", target},
                                                 std::vector<std::string>{"import", target, "T", csv}}) {
      TToolResult r = Run(args);
      EXPECT_EQ(r.code, 1) << args[0] << " " << target;
      EXPECT_NE(r.err.find(target == folder ? "is a folder" : "not a regular file"), std::string::npos) << r.err;
    }
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode)) << target;
  }

  std::string db = dir + "p.kvn";
  ASSERT_EQ(Run({"new", db}).code, 0);
  ASSERT_EQ(::chmod(db.c_str(), 0640), 0);
  bool root = ::geteuid() == 0;
  if (root) ASSERT_EQ(::chown(db.c_str(), 1234, 2345), 0);
  std::string link = dir + "link.kvn";
  std::filesystem::create_symlink("p.kvn", link);
  ASSERT_EQ(Run({"import", link, "T", csv}).code, 0);
  ASSERT_EQ(Run({"put-file", db, "F", csv}).code, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Run({"tables", link}).out, "T F\n");
  struct stat st;
  ASSERT_EQ(::stat(db.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 2345u);
  }
}

// Every value export writes imports back as the same value: floats to the bit (-0, NaN,
// infinities, subnormals), dates before 1899-12-30 and with milliseconds, dates that have no
// date text (years at or below 0, past 9999, not finite), texts that need quoting, blobs and
// NULL in every column. A second export gives the first one's text.
TEST_F(DbTool, EveryExportedValueImportsBack) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> floats = {0.0, -0.0, 0.1, -1e-7, 1e300, 4.9e-324, 2.2250738585072014e-308,
                                      1.7976931348623157e308, 123456.789, inf, -inf, nan};
  const std::vector<double> dates = {0, 0.5, -1.25, -0.25, 45000.123456789, 45000 + 1.0 / 86400000, 2958465.5,
                                     -693594, -693595.5, 3e6, -3e6, inf, nan, 1e-9};
  const std::vector<std::string> texts = {"", " lead", "trail\t", "a,b", "say \"hi\"", "two\r\nlines", "多行\n文本",
                                          "plain", std::string("nul\0byte", 8)};
  TMatrix m;
  m.AddColumn(TMColumnClass::Integer, "I");
  m.AddColumn(TMColumnClass::Float, "F");
  m.AddColumn(TMColumnClass::Boolean, "B");
  m.AddColumn(TMColumnClass::String, "S");
  m.AddColumn(TMColumnClass::Blob, "M");
  m.AddColumn(TMColumnClass::DateTime, "D");
  const size_t rows = std::max({floats.size(), dates.size(), texts.size()}) + 1;  // the last row all NULL
  for (size_t r = 0; r < rows; ++r) {
    m.Append();
    if (r + 1 == rows) break;
    static_cast<TMIntColumn*>(m.GetColumns(0))->SetCurrentValue(r % 3 == 0 ? INT64_MIN : r % 3 == 1 ? INT64_MAX : -int64_t(r));
    if (r < floats.size()) static_cast<TMFloatColumn*>(m.GetColumns(1))->SetCurrentValue(floats[r]);
    if (r % 4 != 3) m.GetColumns(2)->SetAsBoolean(r % 2 == 0);
    if (r < texts.size()) m.GetColumns(3)->SetAsString(texts[r]);
    m.GetColumns(4)->SetAsString(std::string(r, char(0xF0 + r)));
    if (r < dates.size()) static_cast<TMFloatColumn*>(m.GetColumns(5))->SetCurrentValue(dates[r]);
  }
  std::string db = dir + "p.kvn";
  {
    TFileDB f;
    f.Put("T", m);
    f.SaveToFile(db);
  }
  TToolResult first = Run({"export", db, "T"});
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_NE(first.out.find(",1899-12-29 06:00:00\n"), std::string::npos) << first.out;  // -1.25
  EXPECT_NE(first.out.find(",-0.25\n"), std::string::npos) << first.out;  // 1899-12-30 06:00 would read as +0.25
  TToolResult r = Run({"import", db, "U", Write("u.csv", first.out)});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Run({"export", db, "U"}).out, first.out);

  TFileDB back(db);
  auto u = back.Get("U");
  ASSERT_TRUE(u);
  ASSERT_EQ(u->GetCount(), m.GetCount());
  ASSERT_EQ(u->GetColumnCount(), m.GetColumnCount());
  for (int c = 0; c < m.GetColumnCount(); ++c) {
    TMColumn* a = m.GetColumns(c);
    TMColumn* b = u->GetColumns(c);
    EXPECT_EQ(b->ColumnClass(), a->ColumnClass()) << a->Name();
    for (int row = 0; row < m.GetCount(); ++row) {
      SCOPED_TRACE(a->Name() + " row " + std::to_string(row));
      ASSERT_EQ(b->IsNullAt(row), a->IsNullAt(row));
      if (a->IsNullAt(row)) continue;
      switch (a->ColumnClass()) {
        case TMColumnClass::Float:
        case TMColumnClass::DateTime: {
          double x = a->FloatAt(row), y = b->FloatAt(row);
          if (std::isnan(x)) EXPECT_TRUE(std::isnan(y));
          else EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << x << " came back as " << y;
          break;
        }
        case TMColumnClass::Integer: EXPECT_EQ(b->Int64At(row), a->Int64At(row)); break;
        case TMColumnClass::Boolean: EXPECT_EQ(b->BooleanAt(row), a->BooleanAt(row)); break;
        default: EXPECT_EQ(b->StringAt(row), a->StringAt(row));
      }
    }
  }
}

// What people in this market hand over: spreadsheets' byte-order marks, GBK files, headers
// without types; and what goes back to them.
TEST_F(DbTool, CsvEncodingsAndTypes) {
  std::string db = dir + "p.kvn";
  const std::string gbkName = Utf8ToGbk("水泥");
  struct Case {
    std::vector<std::string> args;
    std::string csv;
    int code;
    std::string expect;  // the table exported again, or a part of the message
  } cases[] = {
      {{}, "\xEF\xBB\xBF" "A:i,B:s\n1,x\n", 0, "A:i,B:s\n1,x\n"},
      {{"--types", "i,f"}, "A,B\n1,2.5\n", 0, "A:i,B:f\n1,2.5\n"},
      {{}, "名称,单价\n水泥,12\n", 0, "名称:s,单价:s\n水泥,12\n"},  // no types: all text
      {{"--encoding", "gbk"}, "N:s\n" + gbkName + "\n", 0, "N:s\n水泥\n"},
      {{}, "N:s\nok\n" + gbkName + "\n", 1, "CSV line 3, column N: not UTF-8 text"},
      {{"--types", "i"}, "A,B\n1,2\n", 1, "--types lists 1 types, the header has 2 columns"},
      {{"--types", "i,q"}, "A,B\n1,2\n", 2, "--types takes a list"},
      {{}, "A:i,B\n1,2\n", 1, "CSV header \"B\" needs a type"},
      {{}, "D:d\n2024-03-01 08:30:00.250\n45000.5\n", 0, "D:d\n2024-03-01 08:30:00.250\n2023-03-15 12:00:00\n"},
      {{}, "F:f\nnan\n-inf\n-0\n", 0, "F:f\nnan\n-inf\n-0\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::string table = "T" + std::to_string(n++);
    std::vector<std::string> args = {"import", db, table, Write(table + ".csv", c.csv), "--create"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    TToolResult r = Run(args);
    EXPECT_EQ(r.code, c.code) << c.csv << r.err;
    if (c.code == 0) EXPECT_EQ(Run({"export", db, table}).out, c.expect) << c.csv;
    else EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
  }
  // Out: GBK or UTF-8 with a byte-order mark for spreadsheets; JSON stays UTF-8.
  EXPECT_EQ(Run({"export", db, "T2", "--encoding", "gbk"}).out, Utf8ToGbk("名称:s,单价:s\n水泥,12\n"));
  EXPECT_EQ(Run({"export", db, "T2", "--encoding", "utf-8-bom"}).out, "\xEF\xBB\xBF名称:s,单价:s\n水泥,12\n");
  EXPECT_EQ(Run({"export", db, "T2", "--json", "--encoding", "gbk"}).code, 2);
  EXPECT_EQ(Run({"import", db, "E", Write("e.csv", "N:s\n\xF0\x9F\x98\x80\n")}).code, 0);  // an emoji: no GBK form
  TToolResult r = Run({"export", db, "E", "--encoding", "gbk"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("row 1, column N"), std::string::npos) << r.err;

  // Stored text that is not UTF-8 goes out as it is in CSV, as U+FFFD in JSON.
  {
    TFileDB f(db);
    TMatrix m;
    m.AddColumn(TMColumnClass::String, "N");
    m.Append();
    m.GetColumns(0)->SetAsString(gbkName + "\xFF");
    f.Put("Raw", m);
    f.SaveToFile(db);
  }
  EXPECT_EQ(Run({"export", db, "Raw"}).out, "N:s\n" + gbkName + "\xFF\n");
  r = Run({"export", db, "Raw", "--json"});
  EXPECT_TRUE(IsValidUtf8(r.out)) << r.out;
  EXPECT_NE(r.out.find("\xEF\xBF\xBD"), std::string::npos) << r.out;
}

}  // namespace
