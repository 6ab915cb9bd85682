#include "Share/project/uProjectSaver.h"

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

std::vector<std::string> BlockNames(const std::string& File) {
  TFileDB db(File);
  std::vector<std::string> names;
  for (int i = 0; i < db.GetCount(); ++i) names.push_back(db.GetTableName(i));
  return names;
}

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
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"TBlobMng", "TDetailTableInfo", "TDocMng", "TPrjAddInfo", "TPrjInfo",
                                             "TPrjOption", "TXMJJ"}));
}

TEST_F(ProjectFiles, RecordCountIsTheProjectsRowCount) {
  auto big = NewSampleProject(8, 200);
  big->SaveAs(Path("x.zky"));
  auto small = NewSampleProject(9, 40);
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
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());  // each value once
  EXPECT_EQ(seen.back(), 100);

  seen.clear();
  TProjectSaver two(p.get());
  two.OnProgress = [&seen](int v) { seen.push_back(v); };
  two.StageCount = 2;
  TFileDB db;
  two.DoSave(db);
  ASSERT_FALSE(seen.empty());
  EXPECT_LE(*std::max_element(seen.begin(), seen.end()), 50);
  two.Stage = 1;
  two.OnSaveZkyProgress(40);
  two.OnSaveZkyProgress(100);
  EXPECT_EQ(seen.back(), 100);
  EXPECT_EQ(seen[seen.size() - 2], 70);
}

TEST_F(ProjectFiles, ListsOfOtherObjectsAreRefused) {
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
  q.LoadFromFile(Path("b.zky"));  // contents stay in the file until asked for
  EXPECT_FALSE(q.BlobMngList()->Rows(0)->ContentLoaded());
  q.SaveAs(Path("c.zky"));
  TProjectData r;
  r.LoadFromFile(Path("c.zky"), {}, true);
  ASSERT_TRUE(r.BlobMngList()->Rows(0)->ContentLoaded());
  EXPECT_EQ(r.BlobMngList()->Rows(0)->Content->Data(), "PDF bytes");
  TProjectData s;
  s.LoadFromFile(Path("c.zky"));
  EXPECT_EQ(s.BlobMng(3, true)->Content->Data(), "PDF bytes");  // on demand from the working copy
}

TEST_F(ProjectFiles, ReportDatabaseTablesAreReplacedInOneTransaction) {
  auto p = NewSampleProject(11, 50);
  TASQLite3DB db;
  db.SetDatabase(Path("r.db"));
  db.Open();
  db.ExecSQL("create table TXMJJ (ID integer, PID integer, ZMBH text, ZMMC text, NotAProperty text)");
  db.ExecSQL("create table \"TGLJHZ_snd\" (GLJBH text, GLJMC text, GYF integer)");
  db.ExecSQL("insert into TXMJJ (ID) values (-1)");
  TProjectSaver s(p.get());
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

  // A failure half-way leaves the database as it was.
  db.ExecSQL("create table TFeeFileMng (FeeFileID integer check (FeeFileID < 0))");
  EXPECT_THROW(s.SaveTablesToSQLite(db, {"TXMJJ", "TFeeFileMng"}), Exception);
  EXPECT_FALSE(db.InTransaction());
  q.SetSQL("select count(*) from TXMJJ");
  q.Open();
  EXPECT_EQ(q.Fields(0)->GetValue().AsInteger(), p->XMJJList()->Count());
}
