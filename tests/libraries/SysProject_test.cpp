/*
 * Tests for the system project. They cover unit conversion factors taken from a table of named
 * units with groups and factors, including numeric prefixes such as "100m3" and non-standard unit
 * characters. They also cover tube diameter and user lookups, and check that a user's password
 * stays out of error texts, log lines and notices. The last test saves a system file into the
 * system data folder under the fixture's program folder. It then checks that the global instance
 * opens that file once and logs its release.
 */
#include "Share/libraries/SysProject.h"

#include <gtest/gtest.h>

#include "Share/files/uZELKFilePath.h"
#include "Share/platform/Library.h"
#include "Share/platform/TextCodec.h"
#include "interfaces/uASQLite3.h"
#include "tests/libraries/LibraryTestSupport.h"

using namespace sharert;

namespace {

// Adds a unit row: display name ZWMC, group XGBH and factor HSXS.
void Unit(TSysProject& p, int32_t id, const std::string& name, int32_t group, double factor) {
  auto* r = new TSys_TDWHS;
  r->ID = id;
  r->ZWMC = name;
  r->XGBH = group;
  r->HSXS = factor;
  p.GetTDWHSs()->Add(r);
}

}  // namespace

TEST(SysProject, UnitConversion) {
  TSysProject p;
  Unit(p, 1, "t", 0, 1000);
  Unit(p, 2, "kg", 1, 1);
  Unit(p, 3, "个", 9, 1);
  const std::string m2 = GbkUserCharToUtf8(0xAADF), m2b = GbkUserCharToUtf8(0xAAA1);
  struct Case {
    std::string from, to;
    double factor, check;
  } cases[] = {
      {"m3", "100m3", 0.01, 0.01}, {"100m3", "m3", 100, 100}, {"10" + m2, "m2", 10, -1},
      {m2, "m2", 1, -1},           {"t", "kg", 1000, 1000},   {"kg", "t", 0.001, 0.001},
      {"kg", "个", 1, -1},          {"米", "个", 1, -1},         {"m3", "m3", 1, 1},
  };
  // Get_DwhsXS returns 1 when it finds no conversion, while Check_DwhsXS returns -1. For "t" to
  // "kg" both give 1000 / 1 = 1000, and the reverse gives 0.001. A numeric prefix scales the
  // result: "m3" to "100m3" is 0.01. The special-character cases differ: Get gives 10 or 1, but
  // Check gives -1.
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(p.Get_DwhsXS(c.from, c.to), c.factor) << c.from << " -> " << c.to;
    EXPECT_DOUBLE_EQ(p.Check_DwhsXS(c.from, c.to), c.check) << c.from << " -> " << c.to;
  }
  // HaveDWHS accepts the prefixed special-character unit even though Check_DwhsXS returned -1 for
  // it.
  EXPECT_TRUE(p.HaveDWHS("10" + m2, "m2"));
  EXPECT_FALSE(p.HaveDWHS("kg", "个"));
  EXPECT_EQ(ConvertSpecialDWToStdDW(m2 + "/" + m2b + GbkUserCharToUtf8(0xAAE1)), "m2/m2cm2");
  // A leading space and letter case are ignored when comparing units.
  EXPECT_TRUE(EqualDW(" " + m2, "M2"));
}

TEST(SysProject, TubesAndUsers) {
  TSysProject p;
  auto* t = new TSys_TDictTubeDiameter;
  t->NoMinalDiameter = 50;
  t->OutSideDiameter = 60.3;
  p.GetTDictTubeDiameters()->Add(t);
  // A nominal diameter within a tiny tolerance of 50 still matches. A diameter with no row (65) is
  // returned unchanged.
  EXPECT_DOUBLE_EQ(p.GetTubeOutSideDiameter(50.00001), 60.3);
  EXPECT_DOUBLE_EQ(p.GetTubeOutSideDiameter(65), 65);
  auto* u = new TSys_TUser;
  u->UserID = 3;
  u->UserName = "admin";
  u->Password = "s3cret}";
  p.GetTUsers()->Add(u);
  // Lookup by name ignores case. An unknown id gives nullptr.
  EXPECT_EQ(p.Get_User("ADMIN"), u);
  EXPECT_EQ(p.Get_User(3), u);
  EXPECT_EQ(p.Get_User(4), nullptr);
}

class SysFiles : public testlib::TempFolder {};

// A password reaches no log line and no error text, whatever happens to the user row.
TEST_F(SysFiles, PasswordsAreNeverLoggedOrShown) {
  // The "}" in the password cannot be packed. The error names the field but must not quote its
  // value.
  TSysProject p;
  auto* u = new TSys_TUser;
  u->UserName = "admin";
  u->Password = "s3cret}";
  p.GetTUsers()->Add(u);
  try {
    u->ToString("{UserName||Password}");
    FAIL();
  } catch (const EPackedTextError& e) {
    EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("TSys_TUser.Password"), std::string::npos);
  }
  TASQLite3DB db;
  db.SetDatabase(Path("x.db"));
  db.Open();
  // The table has a UserName column only, so writing the row and saving the project both run with
  // fields that have no column. Both the log and the notices are then checked.
  db.ExecSQL("create table TUser (UserName TEXT)");
  TASQLite3Table t(&db);
  t.SetTableName("TUser");
  t.Open();
  u->WriteToSQLite(t);
  p.SaveAs(Path("SysData.sdb"));
  for (const std::string& l : log_) EXPECT_EQ(l.find("s3cret"), std::string::npos) << l;
  for (const std::string& n : notes_.texts) EXPECT_EQ(n.find("s3cret"), std::string::npos) << n;
}

TEST_F(SysFiles, GlobalInstanceOpensTheSystemFile) {
  {
    TSysProject p;
    Unit(p, 1, "t", 0, 1000);
    // SysDataPath(-1) and SysProjectFile are resolved from the program folder that the fixture
    // set, so the file lands inside the test folder.
    std::filesystem::create_directories(TOrvanFiles::SysDataPath(-1));
    p.SaveAs(TOrvanFiles::SysProjectFile());
  }
  InitializeLibrary();
  TSysProject* g = GetGlobalSysProject();
  // The global instance is created on first use and the same pointer is returned afterwards.
  EXPECT_EQ(GetGlobalSysProject(), g);
  EXPECT_EQ(g->FileDB()->GetIdent(), "Sys");
  EXPECT_EQ(g->GetTDWHSs()->Count(), 1);
  // Finalizing frees the global instance and writes the checked line to the captured log.
  FinalizeLibrary();
  EXPECT_TRUE(LogHas("SysProject Free...end"));
}
