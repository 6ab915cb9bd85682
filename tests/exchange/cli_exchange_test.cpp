// The exchange commands of the tool, run as a user runs them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>

#include "ExchangeTestSupport.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/storage/KvnDatabase.h"
#include "interfaces/uMatrix.h"
#include "tests/core/ToolTest.h"

namespace sharert {
namespace {

// Run and dir come from ToolTest; each result carries the exit code and the captured standard
// output and error.
class ExchangeTool : public testing::ToolTest {};

TEST_F(ExchangeTool, ImportMdb) {
  SHARERT_NEED_ACCESS_SAMPLES(samples);
  std::string mdb = samples + "/nwind.mdb", kvn = dir + "n.kvn";
  testing::TToolResult r = Run({"db", "import-mdb", kvn, mdb});
  // Without --create the import will not make a new container, exits 1 and names the flag.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("--create"), std::string::npos) << r.err;

  // A table whose name GBK cannot hold cannot be a block: refused before anything is read.
  r = Run({"db", "import-mdb", kvn, mdb, "--create"});
  EXPECT_EQ(r.code, 1);
  // With no --tables every table is taken, and one name needs characters GBK lacks, so the whole
  // run fails and no file is created.
  EXPECT_NE(r.err.find("\"Umsätze\""), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(kvn));

  // The last argument passes the Access password through the environment; stderr must never echo
  // it.
  r = Run({"db", "import-mdb", kvn, mdb, "--create", "--tables", "Shippers,orders", "--json"},
          "", "SHARERT_MDB_PASSWORD=geheim");
  ASSERT_EQ(r.code, 0) << r.err;
  // Table names match regardless of case ("orders" is reported as "Orders"), and --json lists the
  // tables in the order given.
  EXPECT_EQ(r.out, "[{\"table\": \"Shippers\", \"rows\": 3}, {\"table\": \"Orders\", \"rows\": 830}]\n");
  EXPECT_EQ(r.err.find("geheim"), std::string::npos);
  {
    TFileDB db(kvn);
    EXPECT_EQ(db.GetCount(), 2);
    EXPECT_EQ(db.Get("Orders")->GetCount(), 830);
  }
  // Blocks already there: refused without --force, before anything is read.
  const std::string most = "Order Details,Orders,Products,Shippers,Categories,Customers,Employees,Suppliers";
  // The list leaves out the name GBK cannot hold but includes two tables already imported, so
  // without --force the run stops on the clash.
  r = Run({"db", "import-mdb", kvn, mdb, "--tables", most});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("\"Orders\" is already in"), std::string::npos) << r.err;
  r = Run({"db", "import-mdb", kvn, mdb, "--force", "--tables", most});
  ASSERT_EQ(r.code, 0) << r.err;
  // Without --json each table prints as name, tab and row count.
  EXPECT_NE(r.out.find("Order Details\t2155\n"), std::string::npos) << r.out;
  // --force replaces the two existing blocks instead of adding copies, so there are eight.
  EXPECT_EQ(TFileDB(kvn).GetCount(), 8);

  // An unknown table is an error even with --force.
  r = Run({"db", "import-mdb", kvn, mdb, "--tables", "Nope", "--force"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no table \"Nope\""), std::string::npos) << r.err;

  // The password from a file; a usage error for "-" as the container.
  WriteFileAtomic(dir + "pw", "secret\r\n");
  // The password file ends in CRLF and the import still succeeds.
  r = Run({"db", "import-mdb", kvn, samples + "/ASampleDatabase.accdb", "--password-file", dir + "pw", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "[{\"table\": \"Asset Items\", \"rows\": 65}]\n");
  // A container of "-" is a usage error with exit code 2, distinct from 1 for a failed import.
  EXPECT_EQ(Run({"db", "import-mdb", "-", mdb}).code, 2);
}

TEST_F(ExchangeTool, ImportMdbOfDamagedAndWrongFiles) {
  std::string kvn = dir + "n.kvn";
  ASSERT_EQ(Run({"db", "new", kvn}).code, 0);
  std::string before = ReadFileBytes(kvn);
  std::string bad = dir + "bad.mdb";
  std::string bytes(8192, '\0');
  // A 20-byte Jet signature on 8 KiB of zeros passes detection as Access, but reading its pages
  // fails.
  bytes.replace(0, 20, std::string("\0\1\0\0Standard Jet DB\0", 20));
  WriteFileAtomic(bad, bytes);
  testing::TToolResult r = Run({"db", "import-mdb", kvn, bad});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
  WriteFileAtomic(dir + "text.mdb", "just some text");
  r = Run({"db", "import-mdb", kvn, dir + "text.mdb"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("neither an Access nor an SQLite database"), std::string::npos) << r.err;
  // Every failed import leaves the container byte-for-byte unchanged.
  EXPECT_EQ(ReadFileBytes(kvn), before);
}

}  // namespace
}  // namespace sharert
