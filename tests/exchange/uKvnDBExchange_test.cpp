/*
 * Tests conversions between the key-value container and table databases. TMDBToKvnDB loads an
 * Access or SQLite file and writes its tables into a container. TKvnDBToMDB loads a container and
 * writes it out through a SQLite template. Each test builds its inputs with TFileDB, TMatrix or
 * TASQLite3DB in its own temporary folder, runs a converter and reads the result back. Several
 * tests take a snapshot of a target's bytes first, so a refused or failed save can be shown to
 * leave the file as it was.
 */
#include "Share/exchange/uKvnDBExchange.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "ExchangeTestSupport.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/storage/KvnDatabase.h"
#include "interfaces/uASQLite3.h"
#include "interfaces/uAccessDB.h"
#include "interfaces/uMatrix.h"

namespace sharert {
namespace {

// Each test gets a folder with a fresh GUID in its name, so tests do not share files; TearDown
// deletes the folder whatever the test left in it.
class Exchange : public ::testing::Test {
protected:
  std::string dir = platform::TempFolder() + "xchg-" + platform::NewGuidString() + "/";
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

// Opens the container file and returns the named table. The result is null when the container
// lacks that table, which the tests use to show a table was not written.
std::unique_ptr<TMatrix> Table(const std::string& container, const std::string& name) {
  TFileDB db(container);
  return db.Get(name);
}

TEST_F(Exchange, NwindIntoNewAndExistingContainer) {
  SHARERT_NEED_ACCESS_SAMPLES(samples);
  std::string kvn = dir + "nwind.kvn";
  {
    // A container that already holds a table the Access file lacks, and one it replaces.
    TFileDB db;
    // The same one-row table is stored twice. "Kept" must survive the conversion untouched, while
    // "Shippers" has the name of an Access table and must be replaced by it.
    TMatrix m;
    m.AddColumn(TMColumnClass::Integer, "X");
    m.Append();
    m.GetColumn("X")->SetAsInteger(5);
    db.Put("Kept", m);
    db.Put("Shippers", m);
    // A non-empty ident, so the later check can show the converter reset it to empty.
    db.SetIdent("old");
    db.SaveToFile(kvn);
  }
  // Block names are GBK in the container: "Umsätze" cannot be one, and the whole conversion
  // is refused, naming it, with the container left as it was.
  std::string before = ReadFileBytes(kvn);
  // No Tables list is set, so this converter takes every table of the Access file, including the
  // one whose name cannot be stored.
  TMDBToKvnDB all;
  all.LoadMDB(samples + "/nwind.mdb", "");
  try {
    all.SaveAs(kvn);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("Umsätze"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadFileBytes(kvn), before);

  TMDBToKvnDB conv;
  std::vector<int> reports;
  conv.OnProgress = [&](int p) { reports.push_back(p); };
  // Limiting the list to these eight tables leaves out the name that failed above; the progress
  // steps checked at the end are spread over this count.
  conv.Tables = {"Order Details", "Orders", "Products", "Shippers", "Categories", "Customers", "Employees", "Suppliers"};
  ASSERT_TRUE(conv.LoadMDB(samples + "/nwind.mdb", ""));
  conv.SaveAs(kvn);
  TFileDB db(kvn);
  EXPECT_EQ(db.GetIdent(), "");
  EXPECT_EQ(db.GetVersion(), 1);
  // Nine blocks: the eight converted tables plus "Kept". "Shippers" replaced the old block instead
  // of adding a second one.
  EXPECT_EQ(db.GetCount(), 9);
  ASSERT_NE(db.IndexOf("Kept"), -1);
  const std::pair<const char*, int> counts[] = {{"Order Details", 2155}, {"Orders", 830},  {"Products", 77},
                                                {"Shippers", 3},         {"Categories", 8}, {"Customers", 91},
                                                {"Employees", 9},        {"Suppliers", 29}};
  for (auto [name, rows] : counts) {
    auto m = db.Get(name);
    ASSERT_TRUE(m) << name;
    EXPECT_EQ(m->GetCount(), rows) << name;
  }
  auto ship = db.Get("Shippers");
  // The old Shippers table held only column X, so finding CompanyName shows the Access data
  // replaced it.
  EXPECT_NE(ship->GetColumn("CompanyName"), nullptr);
  // 0, 12.5 (ties to even: 12), 25, ... for the eight tables, then 100.
  const std::vector<int> expected{0, 12, 25, 38, 50, 62, 75, 88, 100};
  EXPECT_EQ(reports, expected);
}

// The SQLite form: a template with the suite's kind of columns; the container's rows go in by
// column name, texts are cut to the field size, REFORMLABEL loses its doubled commas.
TEST_F(Exchange, ContainerIntoSQLiteFormAndBack) {
  // The template has VARCHAR limits of 4 and 6, a column with a DEFAULT, a table the container
  // lacks and a row of its own; each of these is checked after the round trip.
  std::string tpl = dir + "template.db", kvn = dir + "p.kvn", out = dir + "out.mdb";
  {
    TASQLite3DB t;
    t.SetDatabase(tpl);
    t.Open();
    t.ExecSQL("CREATE TABLE TXMJJ (ID INTEGER, ZMMC VARCHAR(4), REFORMLABEL VARCHAR(6), DJ DOUBLE, "
              "Kind INTEGER DEFAULT 7, Made DATETIME, Pic BLOB);"
              "CREATE TABLE TUntouched (A INTEGER); INSERT INTO TUntouched VALUES (42);"
              "INSERT INTO TXMJJ (ID) VALUES (999)");
  }
  {
    TFileDB db;
    TMatrix m;
    m.AddColumn(TMColumnClass::Integer, "ID");
    m.AddColumn(TMColumnClass::String, "ZMMC");
    // Spelled differently from the template's REFORMLABEL; reading it back under the template's
    // spelling shows that columns are matched without regard to case.
    m.AddColumn(TMColumnClass::String, "ReformLabel");
    m.AddColumn(TMColumnClass::Float, "DJ");
    m.AddColumn(TMColumnClass::DateTime, "Made");
    m.AddColumn(TMColumnClass::Blob, "Pic");
    m.AddColumn(TMColumnClass::String, "OnlyInContainer");
    struct Row {
      int id;
      const char* name;
      const char* label;
    } rows[] = {{1, "水泥砂浆抹灰", "a,,,,b"}, {2, "ab", ",,"}, {3, "𠀋x", "long,,label"}};
    for (auto& r : rows) {
      m.Append();
      m.GetColumn("ID")->SetAsInteger(r.id);
      m.GetColumn("ZMMC")->SetAsString(r.name);
      m.GetColumn("ReformLabel")->SetAsString(r.label);
      m.GetColumn("OnlyInContainer")->SetAsString("x");
    }
    // Only the first row gets DJ, Made and Pic, so the second row shows that unset values arrive
    // as NULL.
    m.SetRecNo(0);
    m.GetColumn("DJ")->SetAsFloat(12.5);
    m.GetColumn("Made")->SetValue(Variant(EncodeDateTime(2024, 3, 1, 8, 30)));
    m.GetColumn("Pic")->SetAsString(std::string("\0\1\2", 3));
    db.Put("TXMJJ", m);
    // This table has no match in the template; the last check shows it is not created in the
    // output.
    db.Put("TNotInTemplate", m);
    db.SaveToFile(kvn);
  }
  TKvnDBToMDB conv;
  ASSERT_TRUE(conv.LoadKvnDB(kvn));
  // The output is built from the SQLite template, so it comes out in the SQLite form even though
  // its name ends in .mdb.
  conv.SaveAs(out, tpl, "");
  EXPECT_EQ(DetectDatabaseKind(out), TDatabaseKind::SQLite);

  // Back through the reader: the SQLite form reads as the Access file would.
  std::string back = dir + "back.kvn";
  // The reader opens the SQLite output the same way it opens an Access file, which lets the test
  // inspect the result as a container.
  TMDBToKvnDB reader;
  reader.LoadMDB(out, "");
  reader.SaveAs(back);
  auto t = Table(back, "TXMJJ");
  ASSERT_TRUE(t);
  ASSERT_EQ(t->GetCount(), 3);  // the template's row is gone
  EXPECT_EQ(t->GetColumn("OnlyInContainer"), nullptr);
  t->First();
  EXPECT_EQ(t->GetColumn("ZMMC")->GetAsString(), "水泥砂浆");
  EXPECT_EQ(t->GetColumn("REFORMLABEL")->GetAsString(), "a,b");
  EXPECT_EQ(t->GetColumn("DJ")->GetAsFloat(), 12.5);
  EXPECT_EQ(t->GetColumn("Kind")->GetAsInteger(), 7);  // no column: the default
  EXPECT_EQ(t->GetColumn("Made")->GetAsFloat(), EncodeDateTime(2024, 3, 1, 8, 30));
  EXPECT_EQ(t->GetColumn("Pic")->GetAsString(), std::string("\0\1\2", 3));
  t->Next();
  EXPECT_EQ(t->GetColumn("REFORMLABEL")->GetAsString(), ",");
  EXPECT_TRUE(t->GetColumn("DJ")->IsNull());
  t->Next();
  EXPECT_EQ(t->GetColumn("ZMMC")->GetAsString(), "𠀋x");  // two UTF-16 units + one: fits in 4
  EXPECT_EQ(t->GetColumn("REFORMLABEL")->GetAsString(), "long,l");
  auto u = Table(back, "TUntouched");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->GetCount(), 1);
  EXPECT_EQ(Table(back, "TNotInTemplate"), nullptr);
}

TEST_F(Exchange, AccessTargetsAndTemplatesAreRefused) {
  SHARERT_NEED_ACCESS_SAMPLES(samples);
  std::string kvn = dir + "p.kvn";
  // An empty container is enough for both refused saves.
  TFileDB().SaveToFile(kvn);
  TKvnDBToMDB conv;
  conv.LoadKvnDB(kvn);
  std::string copy = dir + "copy.mdb";
  // A copy of the Access sample is the target, so the byte comparison afterwards shows the refused
  // save wrote nothing.
  std::filesystem::copy_file(samples + "/nwind.mdb", copy);
  std::string before = ReadFileBytes(copy);
  try {
    conv.SaveAs(copy, "", "");
    FAIL();
  } catch (const EReadOnlyDatabase& e) {
    EXPECT_NE(std::string(e.what()).find("SQLite form"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadFileBytes(copy), before);
  try {
    // A new target with the Access file as its template is refused too, and the target is not
    // created.
    conv.SaveAs(dir + "new.mdb", samples + "/nwind.mdb", "");
    FAIL();
  } catch (const EReadOnlyDatabase& e) {
    EXPECT_NE(std::string(e.what()).find("SQLite form"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "new.mdb"));
}

// A failure half-way leaves the target as it was.
TEST_F(Exchange, FailedWriteKeepsTheOldFile) {
  std::string tpl = dir + "t.db", kvn = dir + "p.kvn", out = dir + "out.db";
  {
    TASQLite3DB t;
    t.SetDatabase(tpl);
    t.Open();
    t.ExecSQL("CREATE TABLE T (ID INTEGER NOT NULL)");
  }
  {
    TFileDB db;
    TMatrix m;
    m.AddColumn(TMColumnClass::String, "ID");
    // The appended row leaves ID unset. Inserting it breaks the template's NOT NULL constraint, so
    // the save throws part-way.
    m.Append();  // NULL into NOT NULL
    db.Put("T", m);
    db.SaveToFile(kvn);
  }
  // Known content for the existing target; it must still read "old" after the failed save.
  WriteFileAtomic(out, "old");
  TKvnDBToMDB conv;
  conv.LoadKvnDB(kvn);
  EXPECT_THROW(conv.SaveAs(out, tpl, ""), Exception);
  EXPECT_EQ(ReadFileBytes(out), "old");
}

}  // namespace
}  // namespace sharert
