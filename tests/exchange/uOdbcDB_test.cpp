/*
 * Tests the ODBC layer against SQLite files reached through the SQLite ODBC driver. It covers
 * reading a table into a TMatrix, appending rows in a transaction, quoting file names into
 * connection strings, and the project saver's ODBC export. The fixture skips a test when ODBC
 * support or the driver is missing. MakeDb builds a two-row table with TASQLite3DB, which the ODBC
 * calls then read or extend, and results are checked by reopening the file directly. The last test
 * covers the dataset helpers over a database opened for writing, without ODBC.
 */
#include "interfaces/uOdbcDB.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ExchangeTestSupport.h"
#include "Share/exchange/uKvnDBExchange.h"
#include "Share/project/uDBObjectsXMJJ.h"
#include "Share/project/uProjectData.h"
#include "Share/project/uProjectSaver.h"
#include "Share/project/uSampleProject.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "interfaces/uASQLite3.h"
#include "interfaces/uMatrix.h"

namespace sharert {
namespace {

class Odbc : public ::testing::Test {
protected:
  std::string dir = platform::TempFolder() + "odbc-" + platform::NewGuidString() + "/";
  // Connecting to a probe file in the test folder checks that the driver is installed; the reason
  // TestConnect reports goes into the skip message.
  void SetUp() override {
    std::filesystem::create_directories(dir);
    std::string why;
    if (!OdbcAvailable()) GTEST_SKIP() << "built without unixODBC";
    std::string probe = dir + "probe.db";
    if (!TestConnect(SQLiteOdbcConnectionString(probe), &why))
      GTEST_SKIP() << "the SQLite ODBC driver is not installed (libsqliteodbc): " << why;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string MakeDb(const std::string& name) {
    std::string f = dir + name;
    TASQLite3DB db;
    db.SetDatabase(f);
    db.Open();
    // GLJMC holds at most six characters. The second row is NULL in every column but ID and
    // Checked, for the null checks on read.
    db.ExecSQL("CREATE TABLE TGLJHZ (ID INTEGER, GLJMC VARCHAR(6), DJ DOUBLE, Checked BOOLEAN, Pic BLOB, Made DATETIME);"
               "INSERT INTO TGLJHZ VALUES (1, '水泥', 420.5, 1, x'000102', '2024-03-01 08:30:00');"
               "INSERT INTO TGLJHZ VALUES (2, NULL, NULL, 0, NULL, NULL)");
    return f;
  }
};

TEST_F(Odbc, ReadsSQLiteThroughTheDriver) {
  std::string f = MakeDb("a.db");
  auto db = TOdbcDatabase::Connect(SQLiteOdbcConnectionString(f), f);
  EXPECT_EQ(db->GetTableNames(), std::vector<std::string>{"TGLJHZ"});
  TMatrix m;
  db->ReadTable("TGLJHZ", m);
  ASSERT_EQ(m.GetCount(), 2);
  m.First();
  EXPECT_EQ(m.GetColumn("ID")->GetAsInteger(), 1);
  EXPECT_EQ(m.GetColumn("GLJMC")->GetAsString(), "水泥");
  EXPECT_EQ(m.GetColumn("DJ")->GetAsFloat(), 420.5);
  EXPECT_EQ(m.GetColumn("Pic")->GetAsString(), std::string("\0\1\2", 3));
  // The DATETIME text comes back as the number EncodeDateTime gives for the same moment.
  EXPECT_EQ(m.GetColumn("Made")->GetAsFloat(), EncodeDateTime(2024, 3, 1, 8, 30));
  m.Next();
  EXPECT_TRUE(m.GetColumn("GLJMC")->IsNull());
  EXPECT_TRUE(m.GetColumn("DJ")->IsNull());
}

// The exports' path: rows appended through ODBC in one transaction, texts cut to the field.
TEST_F(Odbc, WritesThroughTheDriverInATransaction) {
  std::string f = MakeDb("w.db");
  TMatrix m;
  m.AddColumn(TMColumnClass::Integer, "ID");
  m.AddColumn(TMColumnClass::String, "GLJMC");
  m.AddColumn(TMColumnClass::Float, "DJ");
  m.AddColumn(TMColumnClass::Blob, "Pic");
  m.Append();
  m.GetColumn("ID")->SetAsInteger(3);
  // Seven characters go into the six-character GLJMC, so the stored value loses the last one.
  m.GetColumn("GLJMC")->SetAsString("中砂（细）粒径");
  m.GetColumn("DJ")->SetAsFloat(0.1);
  // A blob with a zero byte inside, built with an explicit length so the NUL is kept.
  m.GetColumn("Pic")->SetAsString(std::string("a\0b", 3));
  {
    auto db = TOdbcDatabase::Connect(SQLiteOdbcConnectionString(f), f);
    db->StartTransaction();
    auto ds = db->OpenTable("TGLJHZ");
    // The two rows MakeDb inserted are visible before the append.
    EXPECT_EQ(ds->RecordCount(), 2);
    TKvnDBToMDB::SaveMatrixToDataSet(m, *ds);
    // The commit makes the appended row permanent. The DELETE in the next transaction is rolled
    // back, so all three rows are there when the file is reopened.
    db->Commit();
    db->StartTransaction();
    db->ExecSQL("DELETE FROM TGLJHZ");
    db->Rollback();
  }
  TASQLite3DB check;
  check.SetDatabase(f);
  check.Open();
  TASQLite3Query q(&check);
  q.SetSQL("SELECT ID, GLJMC, DJ, Pic FROM TGLJHZ ORDER BY ID");
  q.Open();
  EXPECT_EQ(q.RecordCount(), 3);
  q.Last();
  EXPECT_EQ(q.Fields(0)->GetAsInteger(), 3);
  EXPECT_EQ(q.Fields(1)->GetAsString(), "中砂（细）粒");
  EXPECT_EQ(q.Fields(2)->GetAsFloat(), 0.1);
  EXPECT_EQ(q.Fields(3)->GetAsString(), std::string("a\0b", 3));
}

// A file name is data: one that could add attributes (another driver, another database) is
// refused, and other characters reach the driver as they are.
TEST_F(Odbc, FileNameCannotChangeTheConnection) {
  // A name carrying ';' and further attributes is refused with EOdbcError rather than quoted.
  EXPECT_THROW(SQLiteOdbcConnectionString(dir + "x;Driver={MDBTools};Database=y.db"), EOdbcError);
  // Braced values double each closing brace, so "a}b" becomes "{a}}b}".
  EXPECT_EQ(OdbcBraced("a}b"), "{a}}b}");
  // Braces, a space and '=' in the file name still give a working connection.
  std::string f = MakeDb("x}{ =y.db");
  auto db = TOdbcDatabase::Connect(SQLiteOdbcConnectionString(f), f);
  EXPECT_EQ(db->GetTableNames(), std::vector<std::string>{"TGLJHZ"});
  std::string why;
  // A missing driver makes TestConnect return false and fill why with the reason.
  EXPECT_FALSE(TestConnect("Driver={NoSuchDriver};Database={x}", &why));
  EXPECT_FALSE(why.empty());
}

// A project's tables through ODBC into a report database made from the records' columns.
TEST_F(Odbc, SaverWritesTablesThroughODBC) {
  std::unique_ptr<TProjectData> prj = NewSampleProject(3, 30);
  std::string f = dir + "r.db";
  {
    TASQLite3DB db;
    db.SetDatabase(f);
    db.Open();
    // TXMJJ is built from the record class's columns. TGLJHZ_zky is an extra table that the export
    // is not asked for.
    db.ExecSQL(RecordTableDDL("TXMJJ", Prj_Tables().GetPrjTable("TXMJJ")->ClassType));
    db.ExecSQL("CREATE TABLE TGLJHZ_zky (X INTEGER)");
  }
  TProjectSaver saver(prj.get());
  // "txmjj" matches TXMJJ despite the case difference, and "TNotThere", which the database lacks,
  // does not make the call throw.
  saver.SaveTablesToSQLiteODBC(f, {"txmjj", "TNotThere"});
  TASQLite3DB db;
  db.SetDatabase(f);
  db.Open();
  TASQLite3Query q(&db);
  q.SetSQL("SELECT count(*), sum(ID) FROM TXMJJ");
  q.Open();
  // A matching row count and ID sum show the export wrote the project's records.
  EXPECT_EQ(q.Fields(0)->GetAsInteger(), prj->XMJJList()->Count());
  int64_t ids = 0;
  for (int32_t i = 0; i < prj->XMJJList()->Count(); ++i) ids += prj->XMJJList()->Rows(i)->ID();
  EXPECT_EQ(q.Fields(1)->GetAsLargeInt(), ids);
}

TEST(DatabaseHelpers, LocateCopyReloadCompactCopy) {
  std::string dir = platform::TempFolder() + "dbh-" + platform::NewGuidString() + "/";
  std::filesystem::create_directories(dir);
  // Removes the folder when the test leaves scope, since this test has no fixture.
  struct Cleanup {
    std::string d;
    ~Cleanup() { std::filesystem::remove_all(d); }
  } cleanup{dir};
  std::string f = dir + "h.db";
  auto db = TDatabase::OpenForWrite(f);
  db->ExecSQL("CREATE TABLE A (GLJBH TEXT, GYF INTEGER, DJ REAL); CREATE TABLE B (GLJBH TEXT, GYF INTEGER, Extra TEXT);"
              "INSERT INTO A VALUES ('01001', 1, 2.5), ('01001', 2, 3.5), ('01002', 1, 4)");
  // Table lookup ignores case, so "a" finds A.
  EXPECT_TRUE(CheckTableExist(*db, "a"));
  EXPECT_FALSE(CheckTableExist(*db, "C"));
  auto a = db->OpenTable("A");
  // Fields are separated by ';' and matched without regard to case; the values pair with the
  // fields in order. The match is A's second row, whose DJ is 3.5.
  EXPECT_TRUE(LocateEx(*a, "gljbh;GYF", {Variant("01001"), Variant(2)}));
  EXPECT_EQ(a->FieldByName("DJ")->GetAsFloat(), 3.5);
  EXPECT_FALSE(LocateEx(*a, "GLJBH;GYF", {Variant("01002"), Variant(2)}));
  // A failed locate leaves the cursor on the row the previous locate found.
  EXPECT_EQ(a->RecNo(), 1);  // unchanged
  EXPECT_FALSE(LocateEx(*a, "GLJBH;Nope", {Variant("01001"), Variant(1)}));
  auto b = db->OpenTable("B");
  // Returns the number of rows copied: all three of A's rows, into B, whose columns only partly
  // overlap A's.
  EXPECT_EQ(CopyDataSet(*a, *b), 3);
  db->ExecSQL("INSERT INTO B (GLJBH) VALUES ('x')");
  b->SetRecNo(2);
  // After the direct INSERT, the dataset is read again; it sees four rows and keeps its record
  // position.
  ReloadDataSet(*b);
  EXPECT_EQ(b->RecordCount(), 4);
  EXPECT_EQ(b->RecNo(), 2);
  // The datasets are released before the database that opened them, and all of them before the
  // file is compacted.
  b.reset();
  a.reset();
  db.reset();
  CompactAccessDB(f);
  CopyAccessDB(f, dir + "copy.db");
  EXPECT_EQ(DetectDatabaseKind(dir + "copy.db"), TDatabaseKind::SQLite);
  std::string samples = testing::AccessSamples();
  // Runs only when the Access samples are present: compacting a real Access file is refused with
  // EReadOnlyDatabase.
  if (!samples.empty()) EXPECT_THROW(CompactAccessDB(samples + "/nwind.mdb"), EReadOnlyDatabase);
}

}  // namespace
}  // namespace sharert
