/*
 * Tests of the project saver: it writes no block for an empty table, writes only template tables
 * when TemplateFlag is set, and records the project's row count in the container head. They also
 * check that progress rises in one or two stages, that lists of unknown objects are refused and
 * that blob contents not yet read survive a save. The last tests write tables into a SQLite report
 * database in one transaction, with rows that match the record-buffer writer for every declared
 * column type.
 */
#include "Share/project/uProjectSaver.h"

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "ProjectFileFixture.h"
#include "Share/platform/Exception.h"
#include "Share/project/uProjectUtils.h"
#include "Share/project/uSampleProject.h"
#include "interfaces/uASQLite3.h"
#include "interfaces/uMatrix.h"

using namespace sharert;
using testrec::FillEveryTable;
using testrec::ProjectFiles;

namespace {

// Block names in the order the container head lists them.
std::vector<std::string> BlockNames(const std::string& File) {
  TFileDB db(File);
  std::vector<std::string> names;
  for (int i = 0; i < db.GetCount(); ++i) names.push_back(db.GetTableName(i));
  return names;
}

// Sums the rows of every project table, deleting any list that ListByTable built just for this
// call.
int64_t RowCount(TProjectData& P) {
  int64_t n = 0;
  for (int32_t i = 0; i < Prj_Tables().Count(); ++i) {
    bool temp = false;
    TCustomObjList* l = P.ListByTable(Prj_Tables().Rows(i)->TableName, temp);
    n += l->Count();
    if (temp) delete l;
  }
  return n;
}

}  // namespace

TEST_F(ProjectFiles, EmptyTablesGetNoBlock) {
  auto p = NewSampleProject(4, 30);
  p->XMJJList()->Clear();
  TProjectSaver(p.get()).SaveToFile(Path("e.zky"));
  std::vector<std::string> names = BlockNames(Path("e.zky"));
  // Clearing the items leaves no TXMJJ block, while the summary table, which has rows, gets
  // exactly one.
  EXPECT_EQ(std::count(names.begin(), names.end(), "TXMJJ"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "TGLJHZ"), 1);
  TProjectData back;
  back.LoadFromFile(Path("e.zky"));
  EXPECT_EQ(back.XMJJList()->Count(), 0);
}

TEST_F(ProjectFiles, TemplateSaveWritesOnlyTheTemplateTables) {
  TProjectData p;
  FillEveryTable(p);
  TProjectSaver s(&p);
  s.TemplateFlag = true;
  s.SaveToFile(Path("t.zky"));
  std::vector<std::string> names = BlockNames(Path("t.zky"));
  // Sorted because only the set of blocks matters here, not their order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"TBlobMng", "TDetailTableInfo", "TDocMng", "TPrjAddInfo", "TPrjInfo",
                                             "TPrjOption", "TXMJJ"}));
}

TEST_F(ProjectFiles, RecordCountIsTheProjectsRowCount) {
  auto big = NewSampleProject(8, 200);
  big->SaveAs(Path("x.zky"));
  auto small = NewSampleProject(9, 40);
  // The smaller project is saved over the larger file, and the head's record count must be the
  // small project's total, with nothing left from the earlier save.
  TProjectSaver(small.get()).SaveToFile(Path("x.zky"));  // over the bigger file
  EXPECT_EQ(TFileDB(Path("x.zky")).GetRecordCount(), RowCount(*small));
}

TEST_F(ProjectFiles, ProgressOfOneAndTwoStages) {
  auto p = NewSampleProject(10, 100);
  std::vector<int> seen;
  TProjectSaver one(p.get());
  one.OnProgress = [&seen](int v) { seen.push_back(v); };
  one.SaveToFile(Path("a.zky"));
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // Sorted and with no two neighbours equal means each value is reported once, never going back.
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());  // each value once
  EXPECT_EQ(seen.back(), 100);

  seen.clear();
  TProjectSaver two(p.get());
  two.OnProgress = [&seen](int v) { seen.push_back(v); };
  // With two stages the first stage's progress is scaled into 0 to 50.
  two.StageCount = 2;
  TFileDB db;
  two.DoSave(db);
  ASSERT_FALSE(seen.empty());
  EXPECT_LE(*std::max_element(seen.begin(), seen.end()), 50);
  two.Stage = 1;
  // In stage 1 a raw 40 maps to 50 + 40 / 2 = 70, and 100 maps to 100.
  two.OnSaveZkyProgress(40);
  two.OnSaveZkyProgress(100);
  EXPECT_EQ(seen.back(), 100);
  EXPECT_EQ(seen[seen.size() - 2], 70);
}

TEST_F(ProjectFiles, ListsOfOtherObjectsAreRefused) {
  // Converting a list needs no project; a list holding a TInnerCompareObj raises with this exact
  // message.
  TProjectSaver s(nullptr);
  TCustomObjList l(true);
  l.Add(new TInnerCompareObj());
  TMatrix m;
  try {
    s.ListToMatrix(l, m);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "ListToMatrix: unknow object type");
  }
}

TEST_F(ProjectFiles, ContentsNotReadYetAreKeptBySaving) {
  TProjectData p;
  auto* b = new TBlobMng();
  b->BlobID = 3;
  b->Content = std::make_unique<TMemoryStream>(std::string("PDF bytes"));
  p.BlobMngList()->Add(b);
  p.SaveAs(Path("b.zky"));

  TProjectData q;
  // The blob row is read without its bytes, so the following save must take them from the loaded
  // file.
  q.LoadFromFile(Path("b.zky"));  // contents stay in the file until asked for
  EXPECT_FALSE(q.BlobMngList()->Rows(0)->ContentLoaded());
  q.SaveAs(Path("c.zky"));
  TProjectData r;
  // The third argument loads blob contents together with the rows.
  r.LoadFromFile(Path("c.zky"), {}, true);
  ASSERT_TRUE(r.BlobMngList()->Rows(0)->ContentLoaded());
  EXPECT_EQ(r.BlobMngList()->Rows(0)->Content->Data(), "PDF bytes");
  TProjectData s;
  s.LoadFromFile(Path("c.zky"));
  // Without that argument, BlobMng(3, true) fetches the bytes when asked.
  EXPECT_EQ(s.BlobMng(3, true)->Content->Data(), "PDF bytes");  // on demand from the working copy
}

TEST_F(ProjectFiles, ReportDatabaseTablesAreReplacedInOneTransaction) {
  auto p = NewSampleProject(11, 50);
  TASQLite3DB db;
  db.SetDatabase(Path("r.db"));
  db.Open();
  // The pre-existing table has a column with no matching property and a row with ID -1, which must
  // not survive the save.
  db.ExecSQL("create table TXMJJ (ID integer, PID integer, ZMBH text, ZMMC text, NotAProperty text)");
  db.ExecSQL("create table \"TGLJHZ_snd\" (GLJBH text, GLJMC text, GYF integer)");
  db.ExecSQL("insert into TXMJJ (ID) values (-1)");
  TProjectSaver s(p.get());
  // "txmjj" matches TXMJJ without regard to case; TFeeFileMng has no table in the database, so it
  // is skipped and none is created.
  s.SaveTablesToSQLite(db, {"txmjj", "TGLJHZ_snd", "TFeeFileMng"});  // the last is not in the db
  TASQLite3Query q(&db);
  q.SetSQL("select count(*), min(ID) from TXMJJ");
  q.Open();
  EXPECT_EQ(q.Fields(0)->GetValue().AsInteger(), p->XMJJList()->Count());
  EXPECT_GE(q.Fields(1)->GetValue().AsInteger(), 0);  // the old row is gone
  q.Close();
  q.SetSQL("select count(*) from \"TGLJHZ_snd\"");
  q.Open();
  EXPECT_EQ(q.Fields(0)->GetValue().AsInteger(), p->GLJHZList()->Count());
  q.Close();
  EXPECT_FALSE(db.TableExists("TFeeFileMng"));
  EXPECT_FALSE(db.InTransaction());

  // A database that is not there is an error, and none is made.
  EXPECT_THROW(s.SaveTablesToSQLite(Path("missing.db"), {"TXMJJ"}), EStreamError);
  EXPECT_FALSE(std::filesystem::exists(Path("missing.db")));

  // A failure half-way leaves the database as it was.
  db.ExecSQL("create table TFeeFileMng (FeeFileID integer check (FeeFileID < 0))");
  EXPECT_THROW(s.SaveTablesToSQLite(db, {"TXMJJ", "TFeeFileMng"}), Exception);
  EXPECT_FALSE(db.InTransaction());
  q.SetSQL("select count(*) from TXMJJ");
  q.Open();
  // TXMJJ still holds what the earlier call wrote, so the failed call's changes were rolled back
  // together.
  EXPECT_EQ(q.Fields(0)->GetValue().AsInteger(), p->XMJJList()->Count());
}

// The report writer maps fields once per table and binds typed values; whatever the declared
// column types, the rows must hold exactly what the record buffer's row-by-row writing stores.
TEST_F(ProjectFiles, ReportRowsMatchTheRecordBufferWriterForEveryColumnType) {
  auto p = NewSampleProject(5, 60);
  p->PrjInfo()->PrjName.clear();  // an empty text is a value, not NULL
  // For each property type, the declared column types cycled through; starting k at the table
  // index varies which declared type each property meets from table to table.
  const std::map<TUndoDataType, std::vector<std::string>> types = {
      {udtInteger, {"", "INTEGER", "REAL", "TEXT", "BOOLEAN", "BIGINT", "BLOB"}},
      {udtFloat, {"", "REAL", "TEXT", "NUMERIC", "BLOB"}},
      {udtString, {"", "TEXT", "VARCHAR(20)", "BLOB"}},
      {udtBoolean, {"", "BOOLEAN", "INTEGER", "TEXT", "REAL"}},
      {udtStream, {"", "BLOB", "TEXT"}}};
  TASQLite3DB a, b;
  a.SetDatabase(Path("a.db"));
  b.SetDatabase(Path("b.db"));
  a.Open();
  b.Open();
  TProjectSaver s(p.get());
  std::vector<std::pair<std::string, std::string>> written;  // table, its typeof() of every column
  for (int32_t t = 0; t < Prj_Tables().Count(); ++t) {
    const TPrjTable& table = *Prj_Tables().Rows(t);
    bool temporary = false;
    TCustomObjList* list = p->ListByTable(table.TableName, temporary);
    std::unique_ptr<TCustomObjList> owned(temporary ? list : nullptr);
    if (!list || list->Count() == 0) continue;
    const TUndoPropList* l = PropMng().GetClsPropList(table.ClassType);
    // Extra has a default of 7 and no matching property, so either writer must leave it at 7.
    std::string ddl = "create table " + QuoteIdentifier(table.TableName) + " (Extra integer default 7";
    std::string typed = "typeof(Extra)";
    size_t k = size_t(t);
    for (int32_t i = 0; i < l->Count(); ++i) {
      const TUndoProp* prop = (*l)[i];
      if (!prop->Storable || !prop->IsSimpleProp() || !types.count(prop->DataType)) continue;
      const auto& choice = types.at(prop->DataType);
      const std::string col = QuoteIdentifier(l->Columns()[size_t(i)]);
      // A column already in the statement is not declared twice.
      if (ddl.find(col) != std::string::npos) continue;
      ddl += ", " + col + " " + choice[k++ % choice.size()];
      typed += ", typeof(" + col + ")";
    }
    for (TASQLite3DB* db : {&a, &b}) db->ExecSQL(ddl + ")");
    TASQLite3Table ta(&a), tb(&b);
    ta.SetTableName(table.TableName);
    tb.SetTableName(table.TableName);
    ta.Open();
    tb.Open();
    // The same rows go into database a through the table-typed writer and into b through the
    // TDataSet one, the record buffer's row-by-row path.
    s.ListToSQLite(*list, ta);
    s.ListToSQLite(*list, static_cast<TDataSet&>(tb));
    written.emplace_back(table.TableName, typed);
  }
  // At least ten tables must have had rows, or the comparison would prove little.
  ASSERT_GE(written.size(), 10u);
  a.ExecSQL("attach '" + Path("b.db") + "' as b");
  for (const auto& [n, typed] : written) {
    const std::string q = QuoteIdentifier(n);
    const std::string all = "select *, " + typed + " from ";
    TASQLite3Query c(&a);
    c.SetSQL("select (select count(*) from main." + q + "), (select count(*) from b." + q +
             "), (select count(*) from (" + all + "main." + q + " except " + all + "b." + q + "))");
    c.Open();
    EXPECT_EQ(c.Fields(0)->GetValue().AsInteger(), c.Fields(1)->GetValue().AsInteger()) << n;
    EXPECT_EQ(c.Fields(2)->GetValue().AsInteger(), 0) << n;
    c.Close();
    c.SetSQL("select count(*) from main." + q + " where Extra is not 7");
    c.Open();
    EXPECT_EQ(c.Fields(0)->GetValue().AsInteger(), 0) << n;  // unmapped columns keep their default
  }
}
