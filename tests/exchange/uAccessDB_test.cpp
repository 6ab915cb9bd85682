/*
 * Checks the Access reader against mdbtools, comparing table names, row counts and every cell with
 * mdb-export output. It reads typed values from the nwind sample and expects errors for unknown
 * tables and for missing, damaged and hanging files. It also checks that TDatabase picks Access or
 * SQLite from file content and keeps Access read-only. Tests that need the samples, mdbtools or
 * libmdb skip when these are absent.
 */
#include "interfaces/uAccessDB.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ExchangeTestSupport.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "interfaces/uASQLite3.h"
#include "interfaces/uDataSet.h"
#include "interfaces/uDatabase.h"
#include "interfaces/uMatrix.h"

namespace sharert {
namespace {

using testing::ParseCsv;
using testing::RunCapture;
using testing::ShellQuote;

// Uppercase hex, two digits per byte; e.g. bytes 0x0A 0xFF give "0AFF".
std::string Hex(std::string_view b) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : b) {
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

// Only a to f are raised, which is enough to bring a lowercase hex dump to the form Hex writes.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'f') c = char(c - 32);
  return s;
}

std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> v;
  size_t p = 0;
  while (p < s.size()) {
    size_t e = s.find('\n', p);
    if (e == std::string::npos) e = s.size();
    // Empty lines are dropped, so "a\n\nb" gives two entries and a trailing newline adds none.
    if (e > p) v.push_back(s.substr(p, e - p));
    p = e + 1;
  }
  return v;
}

// Every table of the file against mdb-tables, mdb-count and mdb-export, cell by cell.
void CompareWithMdbTools(const std::string& file) {
  // -1 prints one name per line; our list must equal it in the same order.
  std::vector<std::string> expected = Lines(RunCapture("mdb-tables -1 " + ShellQuote(file)));
  ASSERT_FALSE(expected.empty());
  TAccessDB db(file);
  std::vector<std::string> names = db.GetTableNames();
  EXPECT_EQ(names, expected);
  // mdb-count is optional; without it the row count is checked only against the CSV length.
  bool haveCount = testing::HaveProgram("mdb-count");
  size_t seen = 0;
  db.ReadTables(names, [&](const std::string& name, TMatrix& m) {
    SCOPED_TRACE(name);
    ++seen;
    if (haveCount) {
      std::string n = RunCapture("mdb-count " + ShellQuote(file) + " " + ShellQuote(name));
      EXPECT_EQ(std::to_string(m.GetCount()), Lines(n).at(0));
    }
    // Dates and times are formatted so that TryTextToDateTime reads them and blobs are printed as
    // hex, so each cell can be compared by its column class.
    auto csv = ParseCsv(RunCapture("mdb-export -D '%Y-%m-%d %H:%M:%S' -T '%Y-%m-%d %H:%M:%S' -b hex " +
                                   ShellQuote(file) + " " + ShellQuote(name)));
    // One header row plus one row per record.
    ASSERT_EQ(csv.size(), size_t(m.GetCount()) + 1);
    ASSERT_EQ(csv[0].size(), size_t(m.GetColumnCount()));
    for (int c = 0; c < m.GetColumnCount(); ++c) EXPECT_EQ(m.GetColumns(c)->Name(), csv[0][size_t(c)].text);
    int mismatches = 0;
    // Checking stops after five bad cells, but only at a row's end, so the row that reaches five
    // can add more.
    for (int r = 0; r < m.GetCount() && mismatches < 5; ++r) {
      m.SetRecNo(r);
      for (int c = 0; c < m.GetColumnCount(); ++c) {
        TMColumn* col = m.GetColumns(c);
        const auto& cell = csv[size_t(r) + 1][size_t(c)];
        bool same;
        // NULL is an unquoted empty field; a quoted empty string is text and must not match a null
        // column.
        if (cell.null()) {
          same = col->IsNull();
        } else if (col->IsNull()) {
          same = false;
        } else {
          switch (col->ColumnClass()) {
            case TMColumnClass::Integer:
            // Integers and booleans compare as the decimal text of their 64-bit value.
            case TMColumnClass::Boolean: same = std::to_string(col->GetAsInt64()) == cell.text; break;
            // Floats must match exactly after strtod, with no tolerance.
            case TMColumnClass::Float: same = std::strtod(cell.text.c_str(), nullptr) == col->GetAsFloat(); break;
            case TMColumnClass::DateTime: {
              double d = 0;
              same = TryTextToDateTime(cell.text, d) && d == col->GetAsFloat();
              break;
            }
            // Both sides end as uppercase hex, so the case of mdb-export's digits does not matter.
            case TMColumnClass::Blob: same = Hex(col->GetAsString()) == Upper(cell.text); break;
            default: same = col->GetAsString() == cell.text;
          }
        }
        if (!same) {
          ++mismatches;
          ADD_FAILURE() << "row " << r << " column " << col->Name() << ": ours \"" << col->GetAsString().substr(0, 60)
                        << "\", mdb-export \"" << cell.text.substr(0, 60) << "\"";
        }
      }
    }
  });
  // The callback must run once for each listed table.
  EXPECT_EQ(seen, names.size());
}

TEST(AccessDB, NwindEqualsMdbTools) {
  SHARERT_NEED_ACCESS_SAMPLES(dir);
  if (!testing::HaveProgram("mdb-export")) GTEST_SKIP() << "mdbtools (mdb-export) is not installed";
  CompareWithMdbTools(dir + "/nwind.mdb");
}

TEST(AccessDB, AccdbEqualsMdbTools) {
  SHARERT_NEED_ACCESS_SAMPLES(dir);
  if (!testing::HaveProgram("mdb-export")) GTEST_SKIP() << "mdbtools (mdb-export) is not installed";
  CompareWithMdbTools(dir + "/ASampleDatabase.accdb");
}

// The kinds of value the suite's files hold, read back typed: dates, currency, memo, OLE and
// text beyond ASCII (a table name too).
TEST(AccessDB, TypedValuesOfNwind) {
  SHARERT_NEED_ACCESS_SAMPLES(dir);
  TAccessDB db(dir + "/nwind.mdb");
  TMatrix orders;
  db.ReadTable("orders", orders);  // Access names are case-blind
  ASSERT_EQ(orders.GetCount(), 830);
  ASSERT_TRUE(orders.Locate("OrderID", Variant(int64_t(10330))));
  EXPECT_EQ(orders.GetColumn("OrderDate")->ColumnClass(), TMColumnClass::DateTime);
  // The value equals the date alone, so the time part is zero.
  EXPECT_EQ(orders.GetColumn("OrderDate")->GetAsFloat(), EncodeDateTime(1994, 11, 16));
  EXPECT_EQ(orders.GetColumn("Freight")->ColumnClass(), TMColumnClass::Float);
  EXPECT_DOUBLE_EQ(orders.GetColumn("Freight")->GetAsFloat(), 12.75);
  EXPECT_EQ(orders.GetColumn("ShipAddress")->GetAsString(), "Carrera 52 con Ave. Bolívar #65-98 Llano Largo");
  ASSERT_TRUE(orders.Locate("OrderID", Variant(int64_t(10331))));
  EXPECT_TRUE(orders.GetColumn("ShipRegion")->IsNull());

  TMatrix emp;
  db.ReadTable("Employees", emp);
  EXPECT_EQ(emp.GetColumn("Photo")->ColumnClass(), TMColumnClass::Blob);
  EXPECT_EQ(emp.GetColumn("Notes")->ColumnClass(), TMColumnClass::String);
  emp.First();
  // A Photo of over 10000 bytes shows that OLE data is read whole.
  EXPECT_GT(emp.GetColumn("Photo")->GetAsString().size(), 10000u);
  // The memo keeps its embedded line break.
  EXPECT_NE(emp.GetColumn("Address")->GetAsString().find('\n'), std::string::npos);

  TMatrix products;
  db.ReadTable("Products", products);
  EXPECT_EQ(products.GetColumn("Discontinued")->ColumnClass(), TMColumnClass::Boolean);

  TMatrix umsaetze;
  // A table whose name goes beyond ASCII is found by its UTF-8 name.
  db.ReadTable("Umsätze", umsaetze);
  EXPECT_EQ(umsaetze.GetCount(), 830);
}

TEST(AccessDB, UnknownTableAndMissingFile) {
  SHARERT_NEED_ACCESS_SAMPLES(dir);
  TAccessDB db(dir + "/nwind.mdb");
  TMatrix m;
  try {
    db.ReadTable("NoSuchTable", m);
    FAIL();
  } catch (const EAccessError& e) {
    EXPECT_NE(std::string(e.what()).find("no table \"NoSuchTable\""), std::string::npos) << e.what();
  }
  TAccessDB none(platform::TempFolder() + "no-such-file.mdb");
  // Constructing the reader does not touch the file; the missing file fails on the first read.
  EXPECT_THROW(none.GetTableNames(), EAccessError);
}

std::string Bytes(const std::string& file) { return ReadFileBytes(file); }

void Write(const std::string& file, const std::string& bytes) {
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

// Damaged copies of nwind.mdb: every read ends in an EAccessError or in tables, never in a
// crash or hang of the caller. Cut files and a wiped catalogue must be errors.
TEST(AccessDB, DamagedFilesGiveErrors) {
  SHARERT_NEED_ACCESS_SAMPLES(dir);
  std::string good = Bytes(dir + "/nwind.mdb");
  std::string tmp = platform::NewTempFileName(".mdb");
  // Removes the temporary file when the test ends, even after a failed assertion.
  struct Cleanup {
    std::string f;
    ~Cleanup() { std::remove(f.c_str()); }
  } cleanup{tmp};

  auto readAll = [&](bool mustFail) {
    TAccessDB db(tmp);
    // A 10 s limit keeps a reader stuck on a damaged file from hanging the test.
    db.SetTimeoutMs(10000);
    try {
      auto names = db.GetTableNames();
      db.ReadTables(names, [](const std::string&, TMatrix&) {});
      // For cut files, returning tables without an error is itself a failure.
      if (mustFail) ADD_FAILURE() << "read without an error";
    } catch (const EAccessError& e) {
      // Every error must name the file it came from.
      EXPECT_NE(std::string(e.what()).find(tmp), std::string::npos) << e.what();
    }
  };
  Write(tmp, good.substr(0, 2048));  // the head page only
  readAll(true);
  Write(tmp, good.substr(0, 100));  // not even a head page
  readAll(true);
  // Pages overwritten with a pattern at several places.
  for (size_t at : {size_t(2048), size_t(4096 * 2), size_t(4096 * 10), good.size() / 2}) {
    std::string bad = good;
    // The pattern changes byte by byte; e.g. at 2048, 2048*7 = 14336 = 0x3800, whose low byte 0x00
    // leaves 0xA5.
    for (size_t i = at; i < std::min(bad.size(), at + 4096); ++i) bad[i] = char(0xA5 ^ (i * 7));
    Write(tmp, bad);
    // Overwritten pages may still read, so success or EAccessError both pass; only a crash or hang
    // fails.
    readAll(false);
  }
}

// A reader that hangs (here: a FIFO nobody writes, so the child waits in open) is stopped at
// the time limit and named.
TEST(AccessDB, HangingReaderIsStopped) {
  std::string fifo = platform::NewTempFileName(".mdb");
  // Opening a FIFO for reading blocks until a writer appears, and none does here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Cleanup {
    std::string f;
    ~Cleanup() { std::remove(f.c_str()); }
  } cleanup{fifo};
  TAccessDB db(fifo);
  db.SetTimeoutMs(300);
  // Without libmdb there is no reader to stop, so the test skips; Cleanup still removes the FIFO.
  if (!AccessReaderAvailable()) GTEST_SKIP() << "built without libmdb";
  try {
    db.GetTableNames();
    FAIL();
  } catch (const EAccessError& e) {
    // The error says the reader sent nothing before the limit ran out.
    EXPECT_NE(std::string(e.what()).find("sent nothing"), std::string::npos) << e.what();
  }
}

TEST(Database, KindComesFromContentNotName) {
  SHARERT_NEED_ACCESS_SAMPLES(dir);
  EXPECT_EQ(DetectDatabaseKind(dir + "/nwind.mdb"), TDatabaseKind::Access);
  EXPECT_EQ(DetectDatabaseKind(dir + "/ASampleDatabase.accdb"), TDatabaseKind::Access);
  std::string sq = platform::NewTempFileName(".mdb");  // an SQLite file named like Access
  std::string junk = platform::NewTempFileName(".sqlite");
  struct Cleanup {
    std::vector<std::string> f;
    ~Cleanup() {
      for (auto& x : f) std::remove(x.c_str());
    }
  } cleanup{{sq, junk}};
  {
    auto w = TDatabase::OpenForWrite(sq);
    // The inner block ends w's lifetime before the file is detected and reopened.
    w->ExecSQL("CREATE TABLE T (ID INTEGER, Name TEXT); INSERT INTO T VALUES (1, '工程')");
  }
  EXPECT_EQ(DetectDatabaseKind(sq), TDatabaseKind::SQLite);
  auto r = TDatabase::Open(sq);
  EXPECT_EQ(r->Kind(), TDatabaseKind::SQLite);
  // Table lookup ignores case for SQLite too.
  EXPECT_TRUE(r->TableExists("t"));
  TMatrix m;
  r->ReadTable("T", m);
  ASSERT_EQ(m.GetCount(), 1);
  EXPECT_EQ(m.GetColumn("Name")->GetAsString(), "工程");

  // The signature text is present but not at byte 4, so detection does not take the file for
  // Access.
  Write(junk, "Standard Jet DB but not at byte 4");
  EXPECT_EQ(DetectDatabaseKind(junk), TDatabaseKind::Unknown);
  EXPECT_THROW(TDatabase::Open(junk), Exception);
  // A path that does not exist is Missing, not Unknown.
  EXPECT_EQ(DetectDatabaseKind(junk + ".none"), TDatabaseKind::Missing);
}

TEST(Database, AccessIsReadOnlyAndNamesTheSQLiteForm) {
  SHARERT_NEED_ACCESS_SAMPLES(dir);
  std::string file = dir + "/nwind.mdb";
  try {
    TDatabase::OpenForWrite(file);
    FAIL();
  } catch (const EReadOnlyDatabase& e) {
    // Refusing to write, the error points to the SQLite form.
    EXPECT_NE(std::string(e.what()).find("SQLite form"), std::string::npos) << e.what();
  }
  auto db = TDatabase::Open(file);
  EXPECT_THROW(db->ExecSQL("delete from Orders"), EReadOnlyDatabase);
  auto ds = db->OpenTable("Shippers");
  EXPECT_EQ(ds->RecordCount(), 3);
  // A data set opened from an Access file rejects Append with EDataSetError.
  EXPECT_THROW(ds->Append(), EDataSetError);
}

}  // namespace
}  // namespace sharert
