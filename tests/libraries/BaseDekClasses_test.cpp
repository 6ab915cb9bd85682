#include "Share/libraries/BaseDekClasses.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Share/core/uCommon.h"
#include "Share/libraries/uDekClasses.h"
#include "Share/platform/TextCodec.h"
#include "interfaces/uASQLite3.h"
#include "interfaces/uMatrix.h"
#include "tests/core/ChildProcess.h"
#include "tests/libraries/LibraryTestSupport.h"

using namespace sharert;
using testlib::TTestDek;

namespace {

const std::string kCols = "{ID||ZMBH||DJ||Flag||CreateTime||DW}";

TTestDek* Make(int32_t id, const std::string& code, double dj, bool flag) {
  auto* r = new TTestDek;
  r->ID = id;
  r->ZMBH = code;
  r->DJ = dj;
  r->Flag = flag;
  r->CreateTime = 45000.5;
  r->DW = "m3";
  return r;
}

// A library of two tables of test records, written with the common table writer.
class TTestPrj : public TBaseDekPrj {
public:
  TTestPrj() {
    RegisterClasses({TTestDek::StaticClass()});
    InitLists();
  }
  std::vector<std::string> savedTo;
  bool failSave = false;
  bool writeNothing = false;  // DoSaveToFile reports that it wrote nothing

protected:
  const std::vector<TDekTableDef>& TableDefs() const override {
    static const std::vector<TDekTableDef> defs = {{"TA", "TTestDek"}, {"TB", "TTestDek"}};
    return defs;
  }
  bool DoSaveToFile(const std::string& FileName) override {
    savedTo.push_back(FileName);
    if (failSave) throw Exception("disk full");
    if (writeNothing) return false;
    WriteTables(FileName, "Tst", true);
    return true;
  }
};

// A file with tables TA (rows) and TB (one row).
void WriteLibrary(const std::string& file, int rows) {
  TFileDB db;
  db.SetIdent("Tst");
  TDekObjList a, b;
  for (int i = 0; i < rows; ++i) a.Add(Make(i + 1, "A" + std::to_string(i), i * 1.5, i % 2));
  b.Add(Make(7, "B", 2, true));
  TMatrix ma, mb;
  a.WriteToMatrix(ma);
  b.WriteToMatrix(mb);
  db.Put("TA", ma);
  db.Put("TB", mb);
  db.SaveToFile(file);
}

}  // namespace

TEST(PackedText, RoundTripOfEveryKind) {
  std::unique_ptr<TTestDek> r(Make(12, "01-0001", 12.25, true));
  std::string text = r->ToString(kCols);
  EXPECT_EQ(text, "{12||01-0001||12.25||1||45000.5||m3}");
  TTestDek back;
  back.LoadFromString(kCols, text);
  EXPECT_EQ(back.ID, 12);
  EXPECT_EQ(back.ZMBH, "01-0001");
  EXPECT_DOUBLE_EQ(back.DJ, 12.25);
  EXPECT_TRUE(back.Flag);
  EXPECT_DOUBLE_EQ(back.CreateTime, 45000.5);

  r->Flag = false;
  back.LoadFromString(kCols, r->ToString(kCols));
  EXPECT_FALSE(back.Flag);
  for (const char* t : {"True", "2", "", "01"}) {
    back.Flag = true;
    back.LoadFromString("{Flag}", std::string("{") + t + "}");
    EXPECT_FALSE(back.Flag) << t;
  }
  // Bad numbers read as 0.
  back.LoadFromString("{ID||DJ}", "{x||1,5}");
  EXPECT_EQ(back.ID, 0);
  EXPECT_EQ(back.DJ, 0);
}

// A float reads back as the same double, in a plain decimal text that any reader of numbers
// takes as that value too.
TEST(PackedText, FloatsReadBackBitForBit) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{0.1 + 0.2, "0.30000000000000004"},
               {1.0 / 3, "0.3333333333333333"},
               {1e-300, "1E-300"},
               {DBL_MAX, "1.7976931348623157E308"},
               {-0.0, "-0"},
               {0.1, "0.1"},
               {100, "100"},
               {-2.5e-7, "-2.5E-7"},
               {4.9e-324, "5E-324"}};
  TDekObjList list;
  std::string packed;
  for (const Case& c : cases) {
    TTestDek r;
    r.DJ = c.value;
    const std::string text = r.ToString("{DJ}");
    EXPECT_EQ(text, std::string("{") + c.text + "}");
    TTestDek back;
    back.LoadFromString("{DJ}", text);
    EXPECT_EQ(std::memcmp(&back.DJ, &c.value, sizeof(double)), 0) << c.text;
    EXPECT_EQ(std::strtod(c.text, nullptr), c.value) << c.text;  // a plain decimal for a peer
    list.Add(r.Clone());
  }
  // The list form, read by the column map of the lists.
  TDekObjList back;
  back.LoadFromString(list.ToString("{ID||DJ}"), "{ID||DJ}", TTestDek::StaticClass());
  ASSERT_EQ(back.Count(), int32_t(std::size(cases)));
  for (int32_t i = 0; i < back.Count(); ++i) {
    const double v = static_cast<TTestDek*>(back.Items(i))->DJ;
    EXPECT_EQ(std::memcmp(&v, &cases[i].value, sizeof(double)), 0) << cases[i].text;
  }
}

TEST(PackedText, UnknownColumnsAndValueCounts) {
  std::unique_ptr<TTestDek> r(Make(3, "C", 1, false));
  EXPECT_EQ(r->ToString("{ID||Nope||ZMBH}"), "{3||||C}");
  TTestDek back;
  back.LoadFromString("{ID||Nope||ZMBH}", "{4||zzz||D}");
  EXPECT_EQ(back.ID, 4);
  EXPECT_EQ(back.ZMBH, "D");
  // The slow form wants one value per column, the last empty one included.
  try {
    back.LoadFromString("{ID||ZMBH||DJ}", "{5||E}");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "字符串字段不匹配");
  }
  EXPECT_NO_THROW(back.LoadFromString("{ID||ZMBH}", "{5||}"));
  EXPECT_EQ(back.ZMBH, "");

  // The list form fills missing trailing values with empty ones.
  TDekObjList l;
  l.LoadFromString("{9||F}{10}", kCols, TTestDek::StaticClass());
  ASSERT_EQ(l.Count(), 2);
  auto* a = static_cast<TTestDek*>(l.Items(0));
  auto* b = static_cast<TTestDek*>(l.Items(1));
  EXPECT_EQ(a->ZMBH, "F");
  EXPECT_EQ(a->DJ, 0);
  EXPECT_EQ(b->ID, 10);
  EXPECT_EQ(b->ZMBH, "");
}

TEST(PackedText, StartKeyPicksOneRecord) {
  const std::string text = "{1||A||1||0||0||}{101||B||2||0||0||}{1011||C||3||0||0||}";
  TDekObjList l;
  l.LoadFromString(text, kCols, TTestDek::StaticClass(), true, "{101||");
  ASSERT_EQ(l.Count(), 1);
  EXPECT_EQ(static_cast<TTestDek*>(l.Items(0))->ZMBH, "B");
  // Absent key: nothing loaded, the list as Clear left it.
  l.LoadFromString(text, kCols, TTestDek::StaticClass(), false, "{7||");
  EXPECT_EQ(l.Count(), 1);
  l.LoadFromString(text, kCols, TTestDek::StaticClass(), true, "{7||");
  EXPECT_EQ(l.Count(), 0);
  l.LoadFromString(text, kCols, TTestDek::StaticClass());
  EXPECT_EQ(l.Count(), 3);
  EXPECT_EQ(l.ToString(kCols), "{1||A||1||0||0||}{101||B||2||0||0||}{1011||C||3||0||0||}");
}

TEST(PackedText, ValuesThatWouldBreakTheTextAreRefused) {
  struct Case {
    const char* value;
    bool refused;
  } cases[] = {{"a||b", true}, {"a}", true}, {"a|", true}, {"}", true},
               {"a|b", false}, {"{a", false}, {"|a", false}, {"", false}};
  for (const Case& c : cases) {
    std::unique_ptr<TTestDek> r(Make(1, c.value, 0, false));
    if (c.refused) {
      EXPECT_THROW(r->ToString(kCols), EPackedTextError) << c.value;
    } else {
      TTestDek back;
      back.LoadFromString(kCols, r->ToString(kCols));
      EXPECT_EQ(back.ZMBH, c.value);
    }
  }
  // A list with one bad record writes nothing at all.
  TDekObjList l;
  l.Add(Make(1, "ok", 0, false));
  l.Add(Make(2, "bad}", 0, false));
  EXPECT_THROW(l.ToString(kCols), EPackedTextError);
}

TEST(BaseDek, IDsHasID) {
  EXPECT_FALSE(TBaseDek::IDsHasID("1,22,3", 2));
  EXPECT_TRUE(TBaseDek::IDsHasID("1,22,3", 22));
  EXPECT_TRUE(TBaseDek::IDsHasID("  1,22,3 ", 1));
  EXPECT_TRUE(TBaseDek::IDsHasID("  1,22,3 ", 3));
  EXPECT_FALSE(TBaseDek::IDsHasID("", 0));
}

TEST(BaseDek, PropertiesCloneAndColumns) {
  std::unique_ptr<TTestDek> r(Make(5, "X", 2.5, true));
  SetStreamBytes(*r->Note, std::string("blob\0data", 9));
  EXPECT_EQ(r->IndexOfProp("zmbh"), 1);
  EXPECT_EQ(r->IndexOfProp("nope"), -1);
  EXPECT_EQ(r->PropTypeKind(3), ptkBoolean);
  EXPECT_EQ(r->PropTypeKind(6), ptkClass);
  EXPECT_EQ(r->Get_OrdProp(3), 1);
  r->Set_StrProp(1, "Y");
  EXPECT_EQ(r->GetPropValue("ZMBH").AsString(), "Y");
  EXPECT_TRUE(r->GetPropValue("nope").IsNull());
  std::unique_ptr<TBaseDek> c(r->Clone());
  auto* cc = dynamic_cast<TTestDek*>(c.get());
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ(cc->ZMBH, "Y");
  EXPECT_EQ(cc->DJ, 2.5);
  EXPECT_NE(cc->Note.get(), r->Note.get());
  EXPECT_EQ(StreamBytes(*cc->Note), std::string("blob\0data", 9));
  TStringList cols;
  r->GetColumns(cols);
  EXPECT_EQ(cols.CommaText(), "ID,ZMBH,DJ,Flag,CreateTime,DW,Note");
}

TEST(BaseDek, MatrixRoundTripWithBlob) {
  TDekObjList l;
  l.Add(Make(1, "A", 1.5, true));
  l.Add(Make(2, "B", 0, false));
  SetStreamBytes(*static_cast<TTestDek*>(l.Items(1))->Note, "note");
  TMatrix m;
  l.WriteToMatrix(m);
  ASSERT_EQ(m.GetCount(), 2);
  EXPECT_EQ(m.GetColumn("Note")->ColumnClass(), TMColumnClass::Blob);
  EXPECT_EQ(m.GetColumn("Flag")->ColumnClass(), TMColumnClass::Boolean);
  m.SetRecNo(1);
  TTestDek back;
  back.LoadFromMatrix(&m);
  EXPECT_EQ(back.ZMBH, "B");
  EXPECT_EQ(StreamBytes(*back.Note), "note");
  EXPECT_EQ(back.Note->Position(), 0);

  TMatrix other;
  other.AddColumn(TMColumnClass::Integer, "Missing");
  other.Append();
  try {
    back.WriteToMatrix(&other);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "TTestDek 未定义属性Missing");
  }
}

class BaseDekFiles : public testlib::TempFolder {
protected:
  // The names in a folder of the test, sorted.
  std::vector<std::string> Names(const std::string& Folder = "") const {
    std::vector<std::string> n;
    for (const auto& e : std::filesystem::directory_iterator(Path(Folder))) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }
};

TEST_F(BaseDekFiles, SQLiteRowsAndTheUnitRule) {
  const std::string m2 = GbkUserCharToUtf8(0xAADF), m3 = GbkUserCharToUtf8(0xAADE);
  EXPECT_EQ(m2, "\xEE\x80\xBE");  // U+E03E
  EXPECT_EQ(ConvertCustomDWToCommonDW(m2 + "/" + m2 + m3), "m2/" + m2 + "m3");

  TASQLite3DB db;
  db.SetDatabase(Path("x.db"));
  db.Open();
  db.ExecSQL("create table T (ID INT, ZMBH TEXT, Flag INT, DW TEXT, Note BLOB)");
  TASQLite3Table t(&db);
  t.SetTableName("T");
  t.Open();
  std::unique_ptr<TTestDek> r(Make(1, "A", 1, true));
  r->DW = "10" + m3;
  r->WriteToSQLite(t);  // no report.ini: unchanged
  std::filesystem::create_directories(TOrvanFiles::SysDataPath(-1));
  std::ofstream(TOrvanFiles::SysDataPath(-1) + "report.ini") << "[PrintSetForExcel]\nConvertCustomDWToCommonDW=1\n";
  r->WriteToSQLite(t);
  EXPECT_TRUE(LogHas("数据库中未定义字段TTestDek.DJ"));
  TASQLite3Query q(&db);
  q.SetSQL("select DW, Flag from T order by rowid");
  q.Open();
  EXPECT_EQ(q.FieldByName("DW")->GetAsString(), "10" + m3);
  EXPECT_EQ(q.FieldByName("Flag")->GetAsInteger(), 1);
  q.Next();
  EXPECT_EQ(q.FieldByName("DW")->GetAsString(), "10m3");
}

TEST_F(BaseDekFiles, TablesLoadOnFirstAccess) {
  WriteLibrary(Path("lib.dek"), 3);
  TTestPrj p;
  try {
    p.LoadFromKvnDB(Path("none.dek"));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "找不到数据文件:" + Path("none.dek"));
  }
  p.LoadFromKvnDB(Path("lib.dek"));
  EXPECT_TRUE(p.TableExisted("ta"));
  EXPECT_EQ(p.LoadedList(0), nullptr);
  EXPECT_EQ(p.ListByTable("TA")->Count(), 3);
  EXPECT_NE(p.LoadedList(0), nullptr);
  EXPECT_EQ(p.LoadedList(1), nullptr);
  EXPECT_EQ(p.ListByTable("Nope"), nullptr);
  EXPECT_THROW(p.LoadList("Nopes"), Exception);
}

TEST_F(BaseDekFiles, MissingTableIsEmptyDamagedTableRaises) {
  WriteLibrary(Path("lib.dek"), 50);
  {
    TFileDB db(Path("lib.dek"));
    db.Delete("TB");
    db.SaveToFile(Path("lib.dek"));
  }
  // Damage the data of table TA: its block stays listed but cannot be expanded.
  std::string bytes = ReadFileBytes(Path("lib.dek"));
  TFileDB probe(Path("lib.dek"));
  int32_t off = probe.Head().Entries[size_t(probe.IndexOf("TA"))].Offset;
  for (size_t i = size_t(off) + 20; i < size_t(off) + 60; ++i) bytes[i] = char(0x5A);
  WriteFileAtomic(Path("lib.dek"), bytes);

  TTestPrj p;
  p.LoadFromKvnDB(Path("lib.dek"));
  EXPECT_EQ(p.ListByTable("TB")->Count(), 0);
  EXPECT_TRUE(LogHas("找不到表：TB"));
  EXPECT_THROW(p.ListByTable("TA"), Exception);
  EXPECT_EQ(p.LoadedList(0), nullptr);  // not loaded empty: asking again raises again
  EXPECT_THROW(p.ListByTable("TA"), Exception);
  EXPECT_FALSE(p.Loading());
}

// A table never read is copied as stored when the library is written anew; when its block
// cannot be read the save fails instead of leaving the table out of the new file.
TEST_F(BaseDekFiles, AnUnreadableTableFailsTheSaveInsteadOfBeingDropped) {
  WriteLibrary(Path("lib.dek"), 50);
  std::string bytes = ReadFileBytes(Path("lib.dek"));
  {
    TFileDB probe(Path("lib.dek"));
    int32_t off = probe.Head().Entries[size_t(probe.IndexOf("TA"))].Offset;
    for (size_t i = size_t(off) + 20; i < size_t(off) + 60; ++i) bytes[i] = char(0x5A);
  }
  WriteFileAtomic(Path("lib.dek"), bytes);
  TTestPrj p;
  p.LoadFromKvnDB(Path("lib.dek"));
  p.ListByTable("TB")->Clear();
  EXPECT_THROW(p.SaveAs(Path("copy.dek")), Exception);
  EXPECT_FALSE(std::filesystem::exists(Path("copy.dek")));
  EXPECT_FALSE(std::filesystem::exists(Path("copy.dek.saving")));
  p.Save("");
  ASSERT_EQ(notes_.texts.size(), 1u);
  EXPECT_NE(notes_.texts[0].find("保存失败！"), std::string::npos);
  EXPECT_NE(notes_.texts[0].find("TA"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(Path("lib.dek")), bytes);
  EXPECT_EQ(p.PrjFile(), Path("lib.dek"));
}

TEST_F(BaseDekFiles, SaveWritesNamedTablesThroughTheTemporaryFile) {
  WriteLibrary(Path("lib.dek"), 3);
  std::ofstream(Path("lib.tmp")) << "old temporary";
  TTestPrj p;
  p.LoadFromKvnDB(Path("lib.dek"));
  p.ListByTable("TA")->Clear();
  p.ListByTable("TB")->Clear();
  p.ListByTable("TB")->Add(Make(8, "new", 1, false));
  p.SetModified(true);
  p.Save("TB");
  ASSERT_EQ(p.savedTo.size(), 1u);
  // Written beside the library under a name of its own, which then took the library's place;
  // a file that happens to be called lib.tmp is left alone.
  EXPECT_EQ(std::filesystem::path(p.savedTo[0]).parent_path(), std::filesystem::path(Path("lib.dek")).parent_path());
  EXPECT_NE(p.savedTo[0], Path("lib.tmp"));
  EXPECT_FALSE(p.Modified());
  EXPECT_TRUE(notes_.texts.empty());
  EXPECT_EQ(Names(), (std::vector<std::string>{"bin", "lib.dek", "lib.tmp"}));
  EXPECT_EQ(ReadFileBytes(Path("lib.tmp")), "old temporary");

  TTestPrj q;
  q.LoadFromKvnDB(Path("lib.dek"));
  EXPECT_EQ(q.ListByTable("TA")->Count(), 3);  // not named: kept as it was
  ASSERT_EQ(q.ListByTable("TB")->Count(), 1);
  EXPECT_EQ(static_cast<TTestDek*>(q.ListByTable("TB")->Items(0))->ZMBH, "new");
}

TEST_F(BaseDekFiles, SaveFailuresKeepTheOldFile) {
  WriteLibrary(Path("lib.dek"), 3);
  std::string before = ReadFileBytes(Path("lib.dek"));
  TTestPrj p;
  p.LoadFromKvnDB(Path("lib.dek"));
  p.LockPrjFile();
  p.ListByTable("TA")->Clear();
  p.SetModified(true);

  p.failSave = true;
  p.Save("");
  ASSERT_EQ(notes_.texts.size(), 1u);
  EXPECT_NE(notes_.texts[0].find("保存失败！ \r\ndisk full"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(Path("lib.dek")), before);
  EXPECT_TRUE(p.Modified());
  EXPECT_TRUE(p.Locked());

  p.failSave = false;
  // The first rename completes the temporary file, the second would replace the project file.
  int renames = 0;
  platform::SetFaultHook([&renames](platform::SysCall c) {
    return c == platform::SysCall::Rename && ++renames == 2 ? EACCES : 0;
  });
  p.Save("");
  platform::SetFaultHook(nullptr);
  ASSERT_EQ(notes_.texts.size(), 2u);
  EXPECT_EQ(notes_.texts[1], "错误: 原始文件 " + Path("lib.dek") + " 无法被覆盖\r\n保存副本为：" + Path("lib.tmp"));
  EXPECT_EQ(ReadFileBytes(Path("lib.dek")), before);
  EXPECT_TRUE(std::filesystem::exists(Path("lib.tmp")));
  EXPECT_TRUE(p.Locked());

  // A read-only library, as a user without the right to write it (CI runs as root, who has).
  std::filesystem::remove(Path("lib.tmp"));
  chmod(Path("lib.dek").c_str(), 0444);
  int code = sharert::testing::RunInChild(
      [&] {
        try {
          p.Save("");
          return 1;
        } catch (const EAbort&) {
        }
        if (notes_.texts.back().find("只读或被占用，无法保存！") == std::string::npos) return 2;
        if (notes_.texts.back().rfind("提示: 文件 【", 0) != 0) return 3;
        return p.Locked() ? 0 : 4;
      },
      {.Unprivileged = true});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFileBytes(Path("lib.dek")), before);
}

// A library behind a symbolic link is saved through the link: the link stays, its target
// gets the new content and keeps its permission bits and owner. Only regular files are
// replaced.
TEST_F(BaseDekFiles, SavesKeepLinksModesAndOwners) {
  namespace fs = std::filesystem;
  fs::create_directories(Path("real"));
  WriteLibrary(Path("real/lib.dek"), 3);
  WriteLibrary(Path("real/copy.dek"), 1);
  ASSERT_EQ(chmod(Path("real/lib.dek").c_str(), 0640), 0);
  ASSERT_EQ(chmod(Path("real/copy.dek").c_str(), 0600), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(Path("real/lib.dek").c_str(), 65534, 65534), 0);
  }
  fs::create_symlink("real/lib.dek", Path("lib.dek"));
  fs::create_symlink("real/copy.dek", Path("copy.dek"));
  auto check = [&](const std::string& link, const std::string& real, mode_t mode) {
    EXPECT_TRUE(fs::is_symlink(Path(link))) << link;
    struct stat st {};
    ASSERT_EQ(stat(Path(real).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << real;
    if (root && real == "real/lib.dek") {
      EXPECT_EQ(st.st_uid, 65534u);
    }
    TTestPrj q;
    q.LoadFromKvnDB(Path(real));
    EXPECT_FALSE(q.TableExisted("TA")) << real;  // read and emptied: deleted
    EXPECT_EQ(q.ListByTable("TB")->Count(), 1) << real;
  };

  TTestPrj p;
  p.LoadFromKvnDB(Path("lib.dek"));
  p.ListByTable("TA")->Clear();
  p.Save("TA");
  EXPECT_TRUE(notes_.texts.empty()) << notes_.texts.front();
  check("lib.dek", "real/lib.dek", 0640);
  p.SaveAs(Path("copy.dek"));
  check("copy.dek", "real/copy.dek", 0600);
  EXPECT_EQ(p.PrjFile(), Path("copy.dek"));
  EXPECT_EQ(Names("real"), (std::vector<std::string>{"copy.dek", "lib.dek"}));

  // A folder or a FIFO in the library's place is refused; nothing is written.
  ASSERT_EQ(mkfifo(Path("fifo.dek").c_str(), 0644), 0);
  EXPECT_THROW(p.SaveAs(Path("fifo.dek")), Exception);
  EXPECT_THROW(p.SaveAs(Path("real")), Exception);
  EXPECT_EQ(fs::status(Path("fifo.dek")).type(), fs::file_type::fifo);
  EXPECT_EQ(Names("real"), (std::vector<std::string>{"copy.dek", "lib.dek"}));
}

// A disk that fills up during a save (a file-size limit in a child process), at the copy of
// the old file or at writing the new one: the library stays as it was and no temporary file
// is left behind.
TEST_F(BaseDekFiles, AFullDiskLeavesTheLibraryAndNoTemporaryFile) {
  WriteLibrary(Path("lib.dek"), 3000);
  const std::string before = ReadFileBytes(Path("lib.dek"));
  for (rlim_t limit : {rlim_t(before.size() / 2), rlim_t(before.size())}) {
    TTestPrj p;
    p.LoadFromKvnDB(Path("lib.dek"));
    for (int i = 0; i < 500; ++i) p.ListByTable("TB")->Add(Make(100 + i, "B" + std::to_string(i), i, true));
    p.SetModified(true);
    int code = sharert::testing::RunInChild(
        [&] {
          p.Save("TB");  // named: the old file is copied first
          if (notes_.texts.size() != 1 || notes_.texts[0].find("保存失败！") == std::string::npos) return 1;
          return p.Modified() ? 0 : 2;
        },
        {.FileSize = limit});
    EXPECT_EQ(code, 0) << limit;
    EXPECT_EQ(ReadFileBytes(Path("lib.dek")), before) << limit;
    EXPECT_EQ(Names(), (std::vector<std::string>{"bin", "lib.dek"})) << limit;
  }
  // Without the limit the same save goes through.
  TTestPrj p;
  p.LoadFromKvnDB(Path("lib.dek"));
  for (int i = 0; i < 500; ++i) p.ListByTable("TB")->Add(Make(100 + i, "B" + std::to_string(i), i, true));
  p.Save("TB");
  EXPECT_TRUE(notes_.texts.empty());
  TTestPrj q;
  q.LoadFromKvnDB(Path("lib.dek"));
  EXPECT_EQ(q.ListByTable("TB")->Count(), 501);
}

// A library in a folder the user may not write to: the save fails with the message, the
// library stays, nothing is left (as an unprivileged child, so that it runs as root too).
TEST_F(BaseDekFiles, AReadOnlyFolderFailsTheSave) {
  std::filesystem::create_directories(Path("ro"));
  WriteLibrary(Path("ro/lib.dek"), 3);
  const std::string before = ReadFileBytes(Path("ro/lib.dek"));
  ASSERT_EQ(chmod(Path("ro/lib.dek").c_str(), 0666), 0);
  ASSERT_EQ(chmod(Path("ro").c_str(), 0555), 0);
  TTestPrj p;
  p.LoadFromKvnDB(Path("ro/lib.dek"));
  p.ListByTable("TA")->Clear();
  int code = sharert::testing::RunInChild(
      [&] {
        p.Save("");
        if (notes_.texts.size() != 1 || notes_.texts[0].find("保存失败！") == std::string::npos) return 1;
        try {
          p.SaveAs(Path("ro/other.dek"));
          return 2;
        } catch (const std::exception&) {
        }
        return 0;
      },
      {.Unprivileged = true});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFileBytes(Path("ro/lib.dek")), before);
  EXPECT_EQ(Names("ro"), (std::vector<std::string>{"lib.dek"}));
  chmod(Path("ro").c_str(), 0755);
}

TEST_F(BaseDekFiles, SaveAsWritesEveryTableAndMovesTheProject) {
  WriteLibrary(Path("lib.dek"), 4);
  std::ofstream(Path("copy.dek")) << "old content";
  TTestPrj p;
  p.LoadFromKvnDB(Path("lib.dek"));
  p.ListByTable("TB")->Clear();
  // A save that writes nothing fails: the target stays, the project keeps its file.
  p.writeNothing = true;
  EXPECT_THROW(p.SaveAs(Path("copy.dek")), Exception);
  EXPECT_EQ(ReadFileBytes(Path("copy.dek")), "old content");
  EXPECT_EQ(p.PrjFile(), Path("lib.dek"));
  p.Save("");
  ASSERT_EQ(notes_.texts.size(), 1u);
  EXPECT_NE(notes_.texts[0].find("保存失败！"), std::string::npos);
  p.writeNothing = false;
  p.SaveAs(Path("copy.dek"));
  EXPECT_EQ(p.PrjFile(), Path("copy.dek"));
  EXPECT_EQ(p.SaveTables(), "");
  TTestPrj q;
  q.LoadFromKvnDB(Path("copy.dek"));
  EXPECT_EQ(q.ListByTable("TA")->Count(), 4);  // never read: copied from the open file
  EXPECT_FALSE(q.TableExisted("TB"));          // read and empty: deleted
  EXPECT_EQ(q.FileDB()->GetIdent(), "Tst");
}

namespace {
class TTestPrjPM : public TBaseDekPrj_PM {
public:
  TTestPrjPM() {
    RegisterClasses({TTestDek::StaticClass()});
    InitLists();
  }

protected:
  const std::vector<TDekTableDef>& TableDefs() const override {
    static const std::vector<TDekTableDef> defs = {{"TA", "TTestDek"}};
    return defs;
  }
  bool DoSaveToFile(const std::string& FileName) override {
    WriteTables(FileName, "PM", true);
    return true;
  }
};
}  // namespace

TEST_F(BaseDekFiles, PMSaveLogsItsSteps) {
  {
    TFileDB_PM db;
    db.SaveToFile(Path("prj.zkg"));
  }
  TTestPrjPM p;
  p.LoadFromKvnDB(Path("prj.zkg"), false);
  p.List(0)->Add(Make(1, "A", 1, true));
  log_.clear();
  p.Save(true);
  EXPECT_EQ(p.SaveTables(), ";;");
  std::vector<std::string> want = {"enter TBaseDekPrj_PM.Save(TableNames: string)",
                                   "begin Self.UnLockPrjFile",
                                   "end Self.UnLockPrjFile",
                                   "begin if FileExists(FPrjFile) and not CheckFileCanWrite(FPrjFile)",
                                   "end if FileExists(FPrjFile) and not CheckFileCanWrite(FPrjFile)",
                                   "begin tmpFile := GetTmpFile",
                                   "end tmpFile := GetTmpFile",
                                   "exit TBaseDekPrj_PM.Save(TableNames: string)"};
  EXPECT_EQ(log_, want);
  TTestPrjPM q;
  q.LoadFromKvnDB(Path("prj.zkg"), false);
  EXPECT_EQ(q.List(0)->Count(), 1);
  EXPECT_EQ(q.FileDB()->HeadSize(), kFileDBHeadSizePM);
}

TEST(DekClasses, LineListsOwnOrNot) {
  auto* kept = new TDezmgc;
  {
    TDeZmgcList l(true);
    l.Add(new TDezmgc);
    l.Add(kept);
    l.Add(new TDezmgc);
    EXPECT_EQ(l.Remove(kept), 1);
    l.Delete(0);
    EXPECT_EQ(l.Count(), 1);
    EXPECT_THROW(l.Zmgcs(3), Exception);
  }
  {
    TBaseZmgcList borrowed(false);
    borrowed.Add(kept);
  }
  EXPECT_EQ(kept->GCLX, -1);
  delete kept;
  TDezm d;
  d.AddZmgc(new TDezmgc);
  EXPECT_EQ(d.zmgcList()->Count(), 1);
  TGljzm g;
  EXPECT_EQ(g.ID, -1);
  EXPECT_EQ(g.PrecisionDJ, 2);
}
