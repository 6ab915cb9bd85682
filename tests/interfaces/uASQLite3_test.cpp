/*
 * Exercises the SQLite wrapper: a connection (TASQLite3DB), queries that run scripts or return
 * rows, and tables that open by name and write rows back. It also checks the helpers that quote
 * identifiers and map declared column types. The fixture gives each test a fresh temporary
 * database file, opened in SetUp and closed and deleted in TearDown, so no test sees another's
 * tables. Queries and tables take the connection pointer at construction and can only open while
 * that connection is open. Rows are read through the same field interface as the in-memory data
 * set, and one test feeds a table into TMatrix and back.
 */
#include "interfaces/uASQLite3.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Share/platform/Platform.h"
#include "interfaces/uMatrix.h"

using namespace sharert;

namespace {

class SQLiteTest : public ::testing::Test {
protected:
  // SetConnected(true) is what opens the file for the fixture; no test body calls Open on db_.
  void SetUp() override {
    path_ = platform::NewTempFileName(".db");
    db_.SetDriverDLL("/nowhere/sqlite3.dll");  // kept, not used
    db_.SetDatabase(path_);
    db_.SetConnected(true);
  }
  // Close comes before remove, so the connection lets go of the file before it is deleted.
  void TearDown() override {
    db_.Close();
    std::filesystem::remove(path_);
  }
  // Runs a statement or a script that returns no rows through a short-lived query; errors come out
  // as exceptions, which some tests catch.
  void Exec(const std::string& sql) {
    TASQLite3Query q(&db_);
    q.SetSQL(sql);
    q.ExecSQL();
  }
  std::string path_;
  TASQLite3DB db_;
};

// Covers each declared type the mapper knows, plus a column with no type and a default, to check
// defaults and stored forms.
const char* kCreate =
    "CREATE TABLE XMJJ (ID INTEGER, ZMBH VARCHAR(20), ZMMC TEXT, GCL DOUBLE, DJ NUMERIC(18,4), "
    "Visible BOOLEAN, Data BLOB, RQ DATETIME, Note DEFAULT 'none')";

}  // namespace

TEST(SQLiteHelpers, QuoteIdentifierAndDeclaredTypes) {
  EXPECT_EQ(QuoteIdentifier("XMJJ"), "\"XMJJ\"");
  // Embedded double quotes are doubled inside the surrounding quotes, so the brackets and
  // semicolon at 59 stay part of the name.
  EXPECT_EQ(QuoteIdentifier("a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(QuoteIdentifier("[x]; drop"), "\"[x]; drop\"");
  // The string is built with an explicit length so the NUL byte is kept; a name containing NUL is
  // refused with ESQLiteError.
  EXPECT_THROW(QuoteIdentifier(std::string("a\0b", 3)), ESQLiteError);
  struct Case {
    const char* decl;
    TFieldType type;
  } cases[] = {
      {"INTEGER", TFieldType::ftInteger}, {"bigint", TFieldType::ftLargeint},
      {"VARCHAR(20)", TFieldType::ftString}, {"NVARCHAR", TFieldType::ftString},
      {"TEXT", TFieldType::ftString}, {"DOUBLE", TFieldType::ftFloat},
      {"NUMERIC(18,4)", TFieldType::ftFloat}, {"BOOLEAN", TFieldType::ftBoolean},
      {"BIT", TFieldType::ftBoolean}, {"BLOB", TFieldType::ftBlob},
      {"DATETIME", TFieldType::ftDateTime}, {"", TFieldType::ftUnknown},
  };
  // Lower case, size suffixes and synonyms all map by what the declaration contains, and an empty
  // declaration gives ftUnknown.
  for (auto& k : cases) EXPECT_EQ(FieldTypeFromDecl(k.decl), k.type) << k.decl;
}

TEST_F(SQLiteTest, TableNamesAndTransactions) {
  Exec(kCreate);
  Exec("CREATE TABLE B (x); CREATE TABLE A (y);");  // several statements in one script
  // Prefilled with a stale entry to show GetTableNames replaces the contents; the list comes back
  // alphabetical, though the tables were created as XMJJ, B, A.
  std::vector<std::string> names{"stale"};
  db_.GetTableNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "XMJJ"}));
  // Lookup ignores case, so "xmjj" finds XMJJ.
  EXPECT_TRUE(db_.TableExists("xmjj"));
  EXPECT_FALSE(db_.TableExists("C"));

  db_.StartTransaction();
  EXPECT_TRUE(db_.InTransaction());
  // A second StartTransaction while one is open is refused rather than nested.
  EXPECT_THROW(db_.StartTransaction(), ESQLiteError);
  Exec("INSERT INTO A VALUES (1)");
  db_.Rollback();
  // Outside a transaction each statement stands alone. Value 1 is rolled back, 2 stays and 3 is
  // committed, giving {2, 3} at 99.
  Exec("INSERT INTO A VALUES (2)");
  db_.StartTransaction();
  Exec("INSERT INTO A VALUES (3)");
  db_.Commit();
  // Commit with no open transaction throws.
  EXPECT_THROW(db_.Commit(), ESQLiteError);
  TASQLite3Query q(&db_);
  q.SetSQL("SELECT y FROM A ORDER BY y");
  q.Open();
  std::vector<int> ys;
  for (q.First(); !q.Eof(); q.Next()) ys.push_back(q.Fields(0)->GetAsInteger());
  EXPECT_EQ(ys, (std::vector<int>{2, 3}));
}

TEST_F(SQLiteTest, AppendRowsThroughTheTableAndReadThemBack) {
  Exec(kCreate);
  db_.StartTransaction();
  // The table is opened inside a transaction, so the four inserts commit together at 126.
  TASQLite3Table t(&db_);
  // Given in lower case, while the table was created as XMJJ.
  t.SetTableName("xmjj");
  t.Open();
  // Nine columns as declared; the Size of 20 at 110 comes from the VARCHAR(20) declaration.
  ASSERT_EQ(t.FieldCount(), 9);
  EXPECT_EQ(t.FieldByName("ZMBH")->DataType(), TFieldType::ftString);
  EXPECT_EQ(t.FieldByName("ZMBH")->Size(), 20);
  std::string blob;
  for (int i = 0; i < 256; ++i) blob.push_back(char(i));
  for (int i = 0; i < 3; ++i) {
    t.Append();
    t.FieldByName("ID")->SetAsInteger(i + 1);
    t.FieldByName("ZMMC")->SetAsString("土方开挖" + std::to_string(i));
    t.FieldByName("GCL")->SetAsFloat(0.1 * i);
    t.FieldByName("Visible")->SetAsBoolean(i % 2 == 0);
    // Blob sizes grow by 100 per row, giving 0, 100 and 200 bytes.
    TMemoryStream bs(blob.substr(0, size_t(i) * 100));
    t.FieldByName("Data")->LoadFromStream(bs);
    // Only the second row gets a date; the others leave RQ NULL.
    if (i == 1) t.FieldByName("RQ")->SetAsDateTime(EncodeDateTime(2024, 1, 2, 3, 4, 5));
    t.Post();
  }
  // In this fourth row every column is NULL except Note, which takes its declared default.
  t.Append();  // nothing assigned: column defaults apply
  t.Post();
  db_.Commit();
  EXPECT_EQ(t.RecordCount(), 4);

  // Stored forms: booleans as 1/0, date-times as text, blobs as blobs.
  TASQLite3Query q(&db_);
  q.SetSQL("SELECT typeof(Visible), Visible, RQ, typeof(Data), length(Data), Note FROM XMJJ ORDER BY rowid");
  q.Open();
  EXPECT_EQ(q.Fields(0)->GetAsString(), "integer");
  // Row 0 has i = 0, so Visible was true and is stored as the integer 1.
  EXPECT_EQ(q.Fields(1)->GetAsInteger(), 1);
  q.Next();
  EXPECT_EQ(q.Fields(2)->GetAsString(), "2024-01-02 03:04:05");
  EXPECT_EQ(q.Fields(3)->GetAsString(), "blob");
  // Row 1 carries the 100-byte blob and the only date.
  EXPECT_EQ(q.Fields(4)->GetAsInteger(), 100);
  q.Last();
  EXPECT_EQ(q.Fields(5)->GetAsString(), "none");
  // The last row is the empty append: Note shows "none" and Visible is NULL.
  EXPECT_TRUE(q.Fields(1)->IsNull());

  // The table reads back with typed values.
  TASQLite3Table r(&db_);
  r.SetTableName("XMJJ");
  r.Open();
  // RecNo counts from 0, so record 2 is the third row, with ID 3 and a 200-byte blob.
  r.SetRecNo(2);
  EXPECT_EQ(r.FieldByName("ID")->GetAsInteger(), 3);
  EXPECT_EQ(r.FieldByName("ZMMC")->GetAsString(), "土方开挖2");
  // The BOOLEAN column is stored as an integer but reads back as a Boolean variant.
  EXPECT_EQ(r.FieldByName("Visible")->GetValue().Type(), VarType::Boolean);
  EXPECT_EQ(r.FieldByName("Data")->GetAsString(), blob.substr(0, 200));
  r.SetRecNo(1);
  EXPECT_DOUBLE_EQ(r.FieldByName("RQ")->GetAsDateTime(), EncodeDateTime(2024, 1, 2, 3, 4, 5));

  // Edit and Delete work by row id.
  r.Edit();
  // Edit and Post change the row with ID 2; Delete then removes the first row, ID 1, leaving
  // three.
  r.FieldByName("ZMMC")->SetAsString("改");
  r.Post();
  r.First();
  r.Delete();
  EXPECT_EQ(r.RecordCount(), 3);
  q.Close();
  q.SetSQL("SELECT group_concat(ZMMC, '|') FROM XMJJ");
  q.Open();
  // group_concat skips the empty row's NULL name, leaving the edited row and the third row in
  // rowid order.
  EXPECT_EQ(q.Fields(0)->GetAsString(), "改|土方开挖2");
}

TEST_F(SQLiteTest, MatrixLoadsFromTheSQLiteDataSet) {
  Exec(kCreate);
  Exec("INSERT INTO XMJJ (ID, ZMMC, GCL, Visible, Data, RQ) VALUES "
       "(1, '混凝土', 2.5, 1, x'00FF', '2020-03-04'), (2, NULL, NULL, 0, NULL, NULL)");
  TASQLite3Table t(&db_);
  t.SetTableName("XMJJ");
  t.Open();
  TMatrix m;
  // Columns follow the table's declared order and take their class from the declared type, so all
  // nine appear, Note last.
  m.LoadFromDataSet(t);
  ASSERT_EQ(m.GetCount(), 2);
  ASSERT_EQ(m.GetColumnCount(), 9);
  EXPECT_EQ(m.GetColumns(0)->Name(), "ID");
  EXPECT_EQ(m.GetColumns(8)->Name(), "Note");
  EXPECT_EQ(m.GetColumn("Visible")->ColumnClass(), TMColumnClass::Boolean);
  EXPECT_EQ(m.GetColumn("RQ")->ColumnClass(), TMColumnClass::DateTime);
  EXPECT_EQ(m.GetColumn("ZMMC")->GetAsString(), "混凝土");
  // x'00FF' is two bytes, the first zero, so the expected string needs an explicit length.
  EXPECT_EQ(m.GetColumn("Data")->GetAsString(), std::string("\x00\xFF", 2));
  EXPECT_EQ(m.GetColumn("RQ")->GetAsString(), "2020-03-04");
  m.Next();
  EXPECT_TRUE(m.GetColumn("ZMMC")->IsNull());
  EXPECT_FALSE(m.GetColumn("Visible")->GetAsBoolean());
  // Visible was inserted as 0: it reads as false and is not NULL.
  EXPECT_FALSE(m.GetColumn("Visible")->IsNull());

  // And out again into an emptied table.
  Exec("DELETE FROM " + QuoteIdentifier("XMJJ"));
  TASQLite3Table out(&db_);
  out.SetTableName("XMJJ");
  out.Open();
  // Writes both matrix rows into the emptied table. The count is 2, sum(GCL) is 2.5 because SQL
  // sum skips row 2's NULL, and max(ZMMC) ignores NULL as well.
  m.SaveToDataSet(out);
  TASQLite3Query q(&db_);
  q.SetSQL("SELECT count(*), sum(GCL), max(ZMMC) FROM XMJJ");
  q.Open();
  EXPECT_EQ(q.Fields(0)->GetAsInteger(), 2);
  EXPECT_DOUBLE_EQ(q.Fields(1)->GetAsFloat(), 2.5);
  EXPECT_EQ(q.Fields(2)->GetAsString(), "混凝土");
}

TEST_F(SQLiteTest, HostileTableNamesStayNames) {
  Exec("CREATE TABLE Keep (x)");
  // Each name mixes quotes, brackets and semicolons that would end a statement or add one if
  // pasted into SQL unquoted.
  const std::string names[] = {
      "a\"; DROP TABLE Keep; --",
      "[XMJJ]; DELETE FROM Keep",
      "表 'quoted' ]) ;",
  };
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    Exec("CREATE TABLE " + QuoteIdentifier(name) + " (v TEXT)");
    TASQLite3Table t(&db_);
    // SetTableName takes the raw name, so the table quotes it itself for Open, Post and the
    // reopen.
    t.SetTableName(name);
    t.Open();
    t.Append();
    t.Fields(0)->SetAsString(name);
    t.Post();
    t.Close();
    t.Open();
    ASSERT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.Fields(0)->GetAsString(), name);
    Exec("DELETE FROM " + QuoteIdentifier(name));
  }
  std::vector<std::string> tables;
  db_.GetTableNames(tables);
  // Four tables: Keep plus the three hostile ones. Keep still existing at 230 shows no injected
  // DROP ran.
  EXPECT_EQ(tables.size(), 4u);
  EXPECT_TRUE(db_.TableExists("Keep"));
}

TEST_F(SQLiteTest, QueryParameters) {
  Exec("CREATE TABLE P (id INTEGER, name TEXT, data BLOB, f REAL)");
  TASQLite3Query ins(&db_);
  ins.SetSQL("INSERT INTO P VALUES (?, ?, ?, ?)");
  // Positional parameters count from 1.
  ins.SetParam(1, Variant(1));
  // Bound as a value, the quote and comment in the text are stored verbatim, as 250 checks.
  ins.SetParam(2, Variant("名'; DROP TABLE P; --"));
  // An explicit length keeps the leading NUL; SetParamBlob stores the bytes as a blob, so typeof
  // gives "blob" at 251.
  ins.SetParamBlob(3, std::string("\x00\x01", 2));
  ins.SetParam(4, Variant::Null());
  ins.ExecSQL();
  EXPECT_EQ(ins.RowsAffected(), 1);

  TASQLite3Query q(&db_);
  q.SetSQL("SELECT name, typeof(data), data, f, :k + 1 AS k1 FROM P WHERE id = :id");
  // Named parameters work with or without the leading colon, and the text "1" still selects the
  // row whose integer id is 1.
  q.SetParam(":id", Variant("1"));
  q.SetParam("k", Variant(41));
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.Fields(0)->GetAsString(), "名'; DROP TABLE P; --");
  EXPECT_EQ(q.Fields(1)->GetAsString(), "blob");
  EXPECT_EQ(q.Fields(2)->GetAsString(), std::string("\x00\x01", 2));
  EXPECT_TRUE(q.Fields(3)->IsNull());
  // :k is bound to 41, so k1 is 41 + 1 = 42, typed ftLargeint.
  EXPECT_EQ(q.FieldByName("k1")->GetAsInteger(), 42);
  EXPECT_EQ(q.FieldByName("k1")->DataType(), TFieldType::ftLargeint);
  // A select's result is read-only, so Append throws EDataSetError.
  EXPECT_THROW(q.Append(), EDataSetError);  // a select is read-only

  TASQLite3Query missing(&db_);
  missing.SetSQL("SELECT * FROM P WHERE id = :nope");
  // An unbound named parameter makes Open throw instead of running.
  EXPECT_THROW(missing.Open(), ESQLiteError);
  TASQLite3Query dup(&db_);
  dup.SetSQL("SELECT 1 AS a, 2 AS a");
  dup.Open();
  // Duplicate result names get a numbered suffix, so the second "a" becomes "a_1".
  EXPECT_EQ(dup.FieldNames(), (std::vector<std::string>{"a", "a_1"}));
}

TEST_F(SQLiteTest, ErrorsCarrySQLiteMessages) {
  TASQLite3Table t(&db_);
  t.SetTableName("NoSuchTable");
  try {
    t.Open();
    FAIL() << "opened a missing table";
  } catch (const ESQLiteError& e) {
    // The exception message carries SQLite's own error text, table name included.
    EXPECT_NE(std::string(e.what()).find("no such table: NoSuchTable"), std::string::npos) << e.what();
  }
  // A failed Open leaves the table inactive.
  EXPECT_FALSE(t.Active());
  try {
    Exec("SELEC 1");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("syntax error"), std::string::npos) << e.what();
  }
  Exec("CREATE TABLE U (k INTEGER PRIMARY KEY, v TEXT NOT NULL)");
  TASQLite3Table u(&db_);
  u.SetTableName("U");
  u.Open();
  u.Append();
  u.FieldByName("k")->SetAsInteger(1);
  // Setting only k breaks NOT NULL on v. The insert stays pending, so setting v and posting again
  // succeeds.
  EXPECT_THROW(u.Post(), ESQLiteError);  // NOT NULL
  EXPECT_EQ(u.State(), TDataSetState::dsInsert);  // the row can still be completed
  u.FieldByName("v")->SetAsString("x");
  u.Post();
  u.Append();
  u.FieldByName("k")->SetAsInteger(1);
  u.FieldByName("v")->SetAsString("y");
  // Key 1 is already taken; Cancel drops the pending insert and the count stays 1.
  EXPECT_THROW(u.Post(), ESQLiteError);  // duplicate key
  u.Cancel();
  EXPECT_EQ(u.RecordCount(), 1);
  // Updating the INTEGER PRIMARY KEY moves the row id; the row stays readable.
  u.Edit();
  u.FieldByName("k")->SetAsInteger(7);
  u.Post();
  EXPECT_EQ(u.FieldByName("k")->GetAsInteger(), 7);
  EXPECT_EQ(u.FieldByName("v")->GetAsString(), "x");
}

TEST(SQLiteConnection, LifetimeAndMisuse) {
  std::string path = platform::NewTempFileName(".db");
  {
    TASQLite3DB db;
    db.SetPassword("secret");
    db.SetDatabase(path);
    // With a password set, Open refuses rather than create the file without protection.
    EXPECT_THROW(db.Open(), ESQLiteError);  // no silent unprotected file
    db.SetPassword("");
    TASQLite3Query q(&db);
    q.SetSQL("SELECT 1");
    // A query on a connection that is not open throws.
    EXPECT_THROW(q.Open(), ESQLiteError);  // not connected
    db.Open();
    // The database path cannot change while connected.
    EXPECT_THROW(db.SetDatabase(path + "x"), ESQLiteError);
    db.ExecSQL("CREATE TABLE T (a)");
    db.StartTransaction();
    db.ExecSQL("INSERT INTO T VALUES (1)");
    // Heap-allocated so it can be reopened after the connection's Close, then deleted at 343 while
    // db still exists.
    auto* t = new TASQLite3Table(&db);
    t->SetTableName("T");
    t->Open();
    EXPECT_EQ(t->RecordCount(), 1);
    // The insert was never committed, so after Close and a reopen the table holds 0 rows.
    db.Close();  // closes the linked table and rolls back
    EXPECT_FALSE(t->Active());
    db.Open();
    t->Open();
    EXPECT_EQ(t->RecordCount(), 0);
    // The connection may go first; the table then has none.
    auto* early = new TASQLite3DB;
    early->SetDatabase(path);
    early->Open();
    TASQLite3Table orphan(early);
    orphan.SetTableName("T");
    orphan.Open();
    // Destroying the connection first closes the table and clears its connection pointer, so the
    // next Open throws.
    delete early;
    EXPECT_FALSE(orphan.Active());
    EXPECT_EQ(orphan.Connection(), nullptr);
    EXPECT_THROW(orphan.Open(), ESQLiteError);
    delete t;
  }
  std::filesystem::remove(path);
}
