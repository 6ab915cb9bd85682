/*
 * Checks that project files written by the saver are read back by the loader with every stored
 * value intact, whether they come from a file or from an in-memory container. Further tests cover
 * how the container ident sets the file type, how older files are completed, how the price map
 * comes from a settings file or from defaults, and how load progress is reported. They also cover
 * how short, foreign or endlessly nested files raise without touching the project, while files
 * with damaged blocks load and list that damage per block. Most tests save into the ProjectFiles
 * fixture's Path, reload into a fresh TProjectData and compare with SameStoredProject, which names
 * where the first difference lies.
 */
#include "Share/project/uProjectLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

#include "../storage/FuzzSeeds.h"
#include "ProjectFileFixture.h"
#include "Share/core/uZELKConst.h"
#include "Share/platform/Exception.h"
#include "Share/project/uProjectSaver.h"
#include "Share/project/uProjectUtils.h"
#include "Share/project/uSampleProject.h"
#include "interfaces/uMatrix.h"

using namespace sharert;
using testrec::FillEveryTable;
using testrec::ProjectFiles;

namespace {

// Each reload starts from a new project, so no state from an earlier load can hide a loader gap;
// the caller owns the result.
std::unique_ptr<TProjectData> Reload(const std::string& File) {
  auto p = std::make_unique<TProjectData>();
  p->LoadFromFile(File);
  return p;
}

// A container holding only the given tables, written to File with Ident.
void WriteContainer(const std::string& File, const std::string& Ident,
                    const std::vector<std::pair<std::string, TCustomObjList*>>& Tables) {
  // The container is built directly rather than by the saver, so tests can store shapes the saver
  // would not write, such as an old ident, a lone TVERSION or items of removed kinds; the one
  // matrix is refilled from each list before it is put.
  TFileDB db;
  db.SetIdent(Ident);
  TMatrix m;
  for (auto& [name, list] : Tables) {
    RecordsToMatrix(*list, m);
    db.Put(name, m);
  }
  db.SaveToFile(File);
}

}  // namespace

TEST_F(ProjectFiles, EveryTableRoundTrips) {
  TProjectData src;
  FillEveryTable(src);
  for (int32_t i = 0; i < Prj_Tables().Count(); ++i) {
    const TPrjTable& t = *Prj_Tables().Rows(i);
    bool temp = false;
    // ListByTable may build a list just for this call and then sets temp, in which case the caller
    // must delete it; otherwise the list belongs to the project.
    TCustomObjList* l = src.ListByTable(t.TableName, temp);
    // FillEveryTable gives a single-row table one row, TPrjAddInfo five and every other table two;
    // checking this first makes sure the round trip below really exercises every table with data.
    EXPECT_EQ(l->Count(), t.IsSingle() ? 1 : t.TableName == "TPrjAddInfo" ? 5 : 2) << t.TableName;
    if (temp) delete l;
  }
  src.SaveAs(Path("all.zky"));
  auto back = Reload(Path("all.zky"));
  std::string where;
  EXPECT_TRUE(SameStoredProject(src, *back, &where)) << where;
}

// The comparison the round trips rely on sees a change of any one stored value of any table
// (a detail row's link columns are its master's key, set when the rows are gathered).
TEST_F(ProjectFiles, StoredComparisonSeesEveryColumn) {
  TProjectData src, same;
  FillEveryTable(src);
  FillEveryTable(same);
  // The two identically filled projects must compare equal before any change, or a difference
  // found later could not be pinned on the one changed value.
  ASSERT_TRUE(SameStoredProject(src, same));
  for (int32_t i = 0; i < Prj_Tables().Count(); ++i) {
    const TPrjTable& t = *Prj_Tables().Rows(i);
    bool temp = false;
    std::unique_ptr<TCustomObjList> hold;
    TCustomObjList* rows = src.ListByTable(t.TableName, temp);
    if (temp) hold.reset(rows);
    // Only the last row of each table is altered, one column at a time, and restored afterwards.
    auto* r = static_cast<TBaseUndoObject*>(rows->GetItem(rows->Count() - 1));
    const TUndoPropList* props = r->PropList();
    for (int32_t c = 0; c < props->Count(); ++c) {
      const TUndoProp* p = (*props)[c];
      // Only storable, simple, non-stream properties are altered; link columns are skipped
      // because, as the comment above says, they are set from the master's key when rows are
      // gathered, so a change there would not be stored.
      if (!p->Storable || !p->IsSimpleProp() || p->DataType == udtStream) continue;
      if (std::find(t.LinkColumns.begin(), t.LinkColumns.end(), p->Name) != t.LinkColumns.end()) continue;
      if (t.TableName == "TBlobMng" && p->Name != "Id") continue;  // blobs are told apart by their Id
      Variant was = r->GetPropValue(p->Name);
      // The new value differs from the old one for each type: a fixed text for strings, the
      // negation for booleans and the old value plus 100 for numbers and dates, which per the
      // comment also changes dates kept as months.
      Variant other = p->DataType == udtString    ? Variant(std::string("另一个"))
                      : p->DataType == udtBoolean ? Variant(!was.AsBoolean())
                                                  : Variant(was.AsFloat() + 100);  // dates kept as months too
      r->SetPropValue(p->Name, other);
      std::string where;
      EXPECT_FALSE(SameStoredProject(src, same, &where)) << t.TableName << "." << p->Name;
      // The reported location must name the changed table, not just any difference.
      EXPECT_NE(where.find(t.TableName), std::string::npos) << where;
      // Restoring the value leaves the projects equal again, so the next column is tested on its
      // own.
      r->SetPropValue(p->Name, was);
    }
  }
}

TEST_F(ProjectFiles, SampleProjectRoundTripsThroughFileAndMemory) {
  auto src = NewSampleProject(7, 300);
  src->SaveAs(Path("s.zky"));
  auto viaFile = Reload(Path("s.zky"));
  std::string where;
  EXPECT_TRUE(SameStoredProject(*src, *viaFile, &where)) << where;
  // A file saved by the saver is read as type Zky4, and the project remembers the path it was
  // loaded from.
  EXPECT_EQ(viaFile->Version()->FileType, "Zky4");
  EXPECT_EQ(viaFile->PrjFile(), Path("s.zky"));
  EXPECT_FALSE(viaFile->PrjInfo()->GuidInfo.empty());

  // The container image made in memory must load to the same project as the file, so both entry
  // points are tested against the same data.
  std::unique_ptr<TFileDB> image = viaFile->SaveToFileDB();
  TProjectData viaMemory;
  viaMemory.LoadFromMemory(image->Stream());
  EXPECT_TRUE(SameStoredProject(*viaFile, viaMemory, &where)) << where;
  // A project loaded from memory has no working copy, unlike one loaded from a file.
  EXPECT_TRUE(viaMemory.WorkingCopy().empty());
}

// Tables are made on two threads, largest first: detail tables far larger than their masters
// are made before them, and must still be attached to them, in row order.
TEST_F(ProjectFiles, DetailTablesLargerThanTheirMastersStillFindThem) {
  TProjectData src;
  // Three items with IDs 1 to 3; only the middle one gets detail rows, so its 400 process rows and
  // 400 features far outnumber the three masters.
  for (int32_t id : {1, 2, 3}) {
    auto* x = new TXMJJ();
    x->SetID(id);
    x->ZMBH = "01-" + std::to_string(id);
    src.XMJJList()->Add(x);
  }
  TXMJJ* busy = src.XMJJList()->Rows(1);
  for (int32_t i = 0; i < 400; ++i) {
    auto* g = new TGLJGC(src.GLJHZList());
    g->ID = i + 1;
    g->XMJJ_ID = busy->ID();
    g->GLJBH = "R" + std::to_string(i);
    g->Sequence = i;
    busy->GLJGCList()->Add(g);
    auto* t = new TXMTZ();
    t->XMJJ_ID = busy->ID();
    t->XMTZ = "特征" + std::to_string(i);
    busy->XMTZList()->Add(t);
  }
  // A second master/detail pair of the same shape: one summary row with 300 mix rows under it.
  auto* r = new TGLJHZ();
  r->GLJBH = "P1";
  src.GLJHZList()->Add(r);
  for (int32_t i = 0; i < 300; ++i) {
    auto* m = new TGLJPHB(src.GLJHZList());
    m->GLJBH = "P1";
    m->PHBCL_BH = "C" + std::to_string(i);
    r->PHBList()->Add(m);
  }
  src.SaveAs(Path("d.zky"));
  auto back = Reload(Path("d.zky"));
  TXMJJ* item = back->XMJJList()->Rows(1);
  ASSERT_EQ(item->GLJGCList()->Count(), 400);
  // Checking every name in turn proves that rows made on another thread are still attached in
  // their stored order.
  for (int32_t i = 0; i < 400; ++i) ASSERT_EQ(item->GLJGCList()->Rows(i)->GLJBH, "R" + std::to_string(i));
  EXPECT_EQ(item->XMTZList()->Count(), 400);
  EXPECT_EQ(back->GLJHZList()->Rows(0)->PHBList()->Count(), 300);
  // The first item must get no rows, which shows that rows were matched to their master by ID and
  // not by position.
  EXPECT_EQ(back->XMJJList()->Rows(0)->GLJGCList()->Count(), 0);
}

TEST_F(ProjectFiles, FilteredLoadTakesOnlyTheNamedTables) {
  auto src = NewSampleProject(3, 60);
  src->SaveAs(Path("f.zky"));
  TProjectData p;
  // The filter is written in lower case and still selects TXMJJ, so table names in a filter match
  // without regard to case.
  p.LoadFromFile(Path("f.zky"), {}, false, "txmjj");
  EXPECT_EQ(p.XMJJList()->Count(), src->XMJJList()->Count());
  EXPECT_EQ(p.GLJHZList()->Count(), 0);
  EXPECT_EQ(p.PriceMapList()->Count(), 0);  // no price map for a filtered load
  // Even a filtered load sets the version from the container.
  EXPECT_EQ(p.Version()->FileType, "Zky4");
}

// A summary makes only the named tables' records and counts the rest as their blocks state,
// which is what the saver wrote; damage to a block's frame or to a table's head is listed.
TEST_F(ProjectFiles, SummaryCountsStoredRowsAndChecksEveryFrame) {
  TProjectData src;
  FillEveryTable(src);
  src.SaveAs(Path("all.zky"));
  TProjectData p;
  // The names are separated by semicolons; only these two tables become records, while the
  // returned list holds one entry per project table, in Prj_Tables order, with the row count its
  // block states.
  std::vector<TStoredTable> stored = p.LoadSummaryFromFile(Path("all.zky"), "TPrjInfo;TPrjAddInfo");
  // A file just written by the saver must show no damage.
  EXPECT_TRUE(p.LoadDamage().empty());
  EXPECT_EQ(p.PrjInfo()->PrjName, src.PrjInfo()->PrjName);
  EXPECT_EQ(p.PrjAddInfoList()->Count(), src.PrjAddInfoList()->Count());
  EXPECT_EQ(p.XMJJList()->Count(), 0);
  ASSERT_EQ(stored.size(), size_t(Prj_Tables().Count()));
  for (int32_t i = 0; i < Prj_Tables().Count(); ++i) {
    const TPrjTable& t = *Prj_Tables().Rows(i);
    bool temp = false;
    TCustomObjList* l = src.ListByTable(t.TableName, temp);
    EXPECT_EQ(stored[size_t(i)].Table, t.TableName);
    EXPECT_EQ(stored[size_t(i)].Rows, l->Count()) << t.TableName;
    if (temp) delete l;
  }

  // Every damage case below starts from a copy of these good bytes; the TXMJJ block's start is
  // read from the container head.
  const std::string good = ReadFileBytes(Path("all.zky"));
  TFileDB db(Path("all.zky"));
  const int items = db.IndexOf("TXMJJ");
  const size_t at = size_t(db.Head().Entries[size_t(items)].Offset);
  // For example, the compressed stream of TXMJJ starts after the block head plus the 5 bytes of
  // its name.
  const size_t stream = at + kFileDBTableBlockHead + 5;  // after the name "TXMJJ"
  const struct {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* reason;
  } cases[] = {
      {"block magic", [&](std::string& b) { b[at] ^= 1; }, "magic"},
      {"zlib header", [&](std::string& b) { b[stream] ^= 0x40; }, "zlib"},
      {"table head", [&](std::string& b) { b[stream + 3] ^= 0x5A; }, "TXMJJ"},
      {"bytes after the last block", [&](std::string& b) { b += "tail"; }, "4 bytes at offset"},
  };
  // Each case flips bits in one part of the frame, or appends four bytes, and expects the damage
  // text to contain the listed word.
  for (const auto& c : cases) {
    std::string bytes = good;
    c.damage(bytes);
    WriteFileAtomic(Path("bad.zky"), bytes);
    TProjectData q;
    // The summary asks only for TPrjInfo, yet damage in the TXMJJ block is still listed, because
    // every block's frame is checked.
    std::vector<TStoredTable> rows = q.LoadSummaryFromFile(Path("bad.zky"), "TPrjInfo");
    std::string all;
    for (const TLoadDamage& x : q.LoadDamage()) all += LoadDamageText(x) + "\n";
    EXPECT_NE(all.find(c.reason), std::string::npos) << c.what << "\n" << all;
  }
}

TEST_F(ProjectFiles, IdentDecidesTheFileType) {
  // Only exact idents are known: "2016zky" differs from "2016Zky" only in case and still gives no
  // type, so idents match case-sensitively.
  const std::pair<const char*, const char*> rows[] = {{"varn", "Zky2"}, {"2013Zky", "Zky3"}, {"2016Zky", "Zky4"},
                                                      {"Zel2", "Zel2"}, {"2013Zel", "Zel3"}, {"2016Zel", "Zel4"},
                                                      {"2016zky", ""},  {"other", ""}};
  for (auto [ident, type] : rows) EXPECT_EQ(FileTypeOfIdent(ident), type) << ident;

  TCustomObjList versions(true);  // a stored TVERSION that says otherwise
  auto* v = new TVersion();
  v->FileType = "Zel3";
  versions.Add(v);
  // A known ident decides the type even when a stored TVERSION says Zel3; with an unknown ident
  // the stored value is kept.
  WriteContainer(Path("v.zky"), "2016Zky", {{"TVERSION", &versions}});
  EXPECT_EQ(Reload(Path("v.zky"))->Version()->FileType, "Zky4");
  WriteContainer(Path("o.zky"), "other", {{"TVERSION", &versions}});
  EXPECT_EQ(Reload(Path("o.zky"))->Version()->FileType, "Zel3");
}

TEST_F(ProjectFiles, OlderFilesAreCompleted) {
  TXMJJList items;
  auto add = [&items](int32_t id, int32_t zmlx) {
    auto* x = new TXMJJ();
    x->SetID(id);
    x->ZMLX = zmlx;
    x->Sequence = id;
    items.Add(x);
  };
  // Items 2 and 4 are of kinds ZMLX_ZC and ZMLX_SB, which an older "varn" file may still hold; the
  // loader drops them and keeps items 1 and 3 in their order.
  add(1, 1);
  add(2, ZMLX_ZC);
  add(3, 3);
  add(4, ZMLX_SB);
  TCustomObjList info(true);
  auto* i = new TPrjInfo();
  // From DEKID 10010101 the loader fills the missing DQID, which the test expects as 1001.
  i->DEKID = 10010101;
  info.Add(i);
  WriteContainer(Path("old.zky"), "varn", {{"TXMJJ", &items}, {"TPrjInfo", &info}});
  auto p = Reload(Path("old.zky"));
  ASSERT_EQ(p->XMJJList()->Count(), 2);  // main materials and equipment are no items any more
  EXPECT_EQ(p->XMJJList()->Rows(0)->ID(), 1);
  EXPECT_EQ(p->XMJJList()->Rows(1)->ID(), 3);
  EXPECT_EQ(p->PrjInfo()->DQID, 1001);
  std::vector<std::string> names;
  // The completed file gains three add-info rows at the top level (PID 0), all hidden, in the
  // order checked below.
  for (TCustomObject* o : *p->PrjAddInfoList()) {
    auto* a = static_cast<TPrjAddInfo*>(o);
    EXPECT_EQ(a->PID, 0);
    EXPECT_FALSE(a->Visible);
    names.push_back(a->Name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"创建人", "创建日期", "修改日期"}));
  EXPECT_EQ(p->Version()->FileType, "Zky2");
}

TEST_F(ProjectFiles, PriceMapFromSettingsOrDefaults) {
  auto src = NewSampleProject(1, 20);
  src->PrjInfo()->DEKID = 10010101;
  src->SaveAs(Path("p.zky"));
  auto p = Reload(Path("p.zky"));
  // Without PriceExpr.ini the eight default entries are used, and each entry's Index is its
  // position, so the last has Index 7.
  ASSERT_EQ(p->PriceMapList()->Count(), 8);
  EXPECT_EQ(p->PriceMapList()->Items(0).Code, "ZJF");
  EXPECT_EQ(p->PriceMapList()->Items(7).Name, "设备费");
  EXPECT_EQ(p->PriceMapList()->Items(7).Index, 7);

  // Only section [1001], the one matching the project's DEKID, is read, and only DJ keys with
  // "code:name" values count. XX1 is not a DJ key and DJ3 has no colon, so two entries remain,
  // each indexed by the number after DJ. DJ12's code of 11 characters (22 bytes in GBK) is cut to
  // 10 bytes, or five characters, and its 9-character name to 16 bytes, or eight.
  std::ofstream(Path("PriceExpr.ini")) << "[1001]\nDJ9=ABC:名称\nXX1=DEF:不要\nDJ3=没有冒号\nDJ12=一二三四五六七八九十甲:" 
                                          "一二三四五六七八九\n[1002]\nDJ1=Q:R\n";
  p = Reload(Path("p.zky"));
  ASSERT_EQ(p->PriceMapList()->Count(), 2);
  EXPECT_EQ(p->PriceMapList()->Items(0).Index, 9);
  EXPECT_EQ(p->PriceMapList()->Items(0).Code, "ABC");
  EXPECT_EQ(p->PriceMapList()->Items(0).Name, "名称");
  EXPECT_EQ(p->PriceMapList()->Items(1).Code, "一二三四五");  // 10 bytes in GBK
  EXPECT_EQ(p->PriceMapList()->Items(1).Name, "一二三四五六七八");  // 16 bytes
}

TEST_F(ProjectFiles, ProgressOncePerWholePercent) {
  TXMJJList items;
  // With 50 rows each row is 2 percent of the load, so progress must be reported at 2, 4, ... 100,
  // each value once.
  for (int32_t i = 1; i <= 50; ++i) {
    auto* x = new TXMJJ();
    x->SetID(i);
    x->Sequence = i;
    items.Add(x);
  }
  WriteContainer(Path("50.zky"), "2016Zky", {{"TXMJJ", &items}});
  std::vector<int> seen;
  TProjectData p;
  p.LoadFromFile(Path("50.zky"), [&seen](int v) { seen.push_back(v); });
  std::vector<int> want;
  for (int v = 2; v <= 100; v += 2) want.push_back(v);
  EXPECT_EQ(seen, want);
}

TEST_F(ProjectFiles, DetailRowsFindTheirMasters) {
  TProjectData p;
  TFileDB empty;
  // The loader is built over an empty container's stream so that AddDetailObjectToPrj and
  // DoLoadMatrix can be called on their own.
  TProjectLoader loader(&p, empty.Stream());
  auto* x = new TXMJJ();
  x->SetID(5);
  p.XMJJList()->Add(x);
  auto* gc = new TGLJGC(p.GLJHZList());
  gc->XMJJ_ID = 5;
  // The table name "tGLJgc" is matched without regard to case, and the row joins the item whose ID
  // equals its XMJJ_ID.
  loader.AddDetailObjectToPrj(gc, "tGLJgc");
  EXPECT_EQ(x->GLJGCList()->Count(), 1);
  auto* orphan = new TGLJGC(p.GLJHZList());
  orphan->XMJJ_ID = 6;
  loader.AddDetailObjectToPrj(orphan, "TGLJGC");  // no master: dropped (and freed)
  EXPECT_EQ(x->GLJGCList()->Count(), 1);
  auto* info = new TPrjInfo();
  info->PrjName = "办公楼";
  // For a single-row table the passed record's values become the project's own.
  loader.AddDetailObjectToPrj(info, "TPrjInfo");
  EXPECT_EQ(p.PrjInfo()->PrjName, "办公楼");
  try {
    loader.AddDetailObjectToPrj(new TPrjInfo(), "TNoSuchDetail");
    FAIL();
  } catch (const Exception& e) {
    // The expected message is compared byte for byte, so it must stay exactly as the loader writes
    // it.
    EXPECT_STREQ(e.what(), "unknow detail table: TNoSuchDetail");
  }
  // A table whose class the loader has no case for makes DoLoadMatrix raise.
  TPrjTable bad{"TBad", TInnerCompareObj::StaticClass(), ""};
  TMatrix m;
  try {
    loader.DoLoadMatrix(bad, m);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "TProjectLoader.LoadData: unknow class type");
  }
}

TEST_F(ProjectFiles, BadFilesRaiseAndLeaveTheProjectAlone) {
  auto src = NewSampleProject(2, 40);
  src->SaveAs(Path("good.zky"));
  const int32_t items = src->XMJJList()->Count();
  std::string bytes = ReadFileBytes(Path("good.zky"));
  // Three files that cannot be read: the first 1000 bytes of a good file, plain text, and a path
  // with no file.
  WriteFileAtomic(Path("short.zky"), bytes.substr(0, 1000));
  WriteFileAtomic(Path("text.zky"), "this is no project");
  for (const char* f : {"short.zky", "text.zky", "missing.zky"}) {
    EXPECT_THROW(src->LoadFromFile(Path(f)), Exception) << f;
    // After the exception the project still holds its earlier items, so a failing load does not
    // clear the project before the file is read.
    EXPECT_EQ(src->XMJJList()->Count(), items) << f;
  }
  // A damaged table block leaves that list as it was, the others load, and the damage is listed.
  TFileDB db(Path("good.zky"));
  int i = db.IndexOf("TGLJHZ");
  ASSERT_GE(i, 0);
  // One byte 40 bytes into the TGLJHZ block is flipped.
  bytes[size_t(db.Head().Entries[size_t(i)].Offset) + 40] ^= 0x5A;
  WriteFileAtomic(Path("damaged.zky"), bytes);
  TProjectData p;
  auto* keep = new TGLJHZ();
  keep->GLJBH = "KEEP";
  // The row added beforehand shows that the damaged table's list is left as it was rather than
  // cleared.
  p.GLJHZList()->Add(keep);
  p.LoadFromFile(Path("damaged.zky"), {}, false, "", false);
  EXPECT_EQ(p.XMJJList()->Count(), items);
  ASSERT_EQ(p.GLJHZList()->Count(), 1);
  EXPECT_EQ(p.GLJHZList()->Rows(0)->GLJBH, "KEEP");
  ASSERT_EQ(p.LoadDamage().size(), 1u);
  EXPECT_EQ(p.LoadDamage()[0].Block, i);
  EXPECT_EQ(p.LoadDamage()[0].Table, "TGLJHZ");
  // A filtered load lists the damage of the tables it reads, and only those.
  p.LoadFromFile(Path("damaged.zky"), {}, false, "TXMJJ");
  // Each load replaces the damage list, and a filter on TXMJJ does not read the damaged block.
  EXPECT_TRUE(p.LoadDamage().empty());
  p.LoadFromFile(Path("damaged.zky"), {}, false, "TGLJHZ");
  EXPECT_EQ(p.LoadDamage().size(), 1u);
}

// One damaged byte (or a few) anywhere in a project file is listed after the load, naming the
// block; it never reads as a table that is merely empty. A table that is absent is no damage.
TEST_F(ProjectFiles, DamageIsListedNotReadAsEmpty) {
  std::unique_ptr<TProjectData> src = NewSampleProject(3, 40);
  // SaveAsAuditPrj makes this a review project, whose file also carries the submitted copy in an
  // SndPrj block.
  TProjectData::SaveAsAuditPrj(src, false);
  src->SaveAs(Path("good.zel"));
  const std::string good = ReadFileBytes(Path("good.zel"));
  TFileDB db(Path("good.zel"));
  // Returns the index of a named block and its byte offset in the file, both read from the
  // container head.
  auto block = [&](const char* Name) {
    int i = db.IndexOf(Name);
    EXPECT_GE(i, 0) << Name;
    return std::pair<int, size_t>(i, size_t(db.Head().Entries[size_t(i)].Offset));
  };
  const auto [summary, summaryAt] = block("TGLJHZ");
  const auto [items, itemsAt] = block("TXMJJ");
  const auto [snd, sndAt] = block("SndPrj");

  // The embedded submitted copy with a damaged table of its own.
  std::string embedded = good;
  {
    // The SndPrj block's payload after its file block head is itself a container, so an offset
    // inside it plus sndAt and that head gives the byte in the outer file; the byte halfway into
    // the copy's TGLJHZ block is flipped.
    TMemoryStream inner(good.substr(sndAt + kFileDBFileBlockHead, size_t(db.Head().Entries[size_t(snd)].Size) - kFileDBFileBlockHead));
    TFileDB copy(inner);
    const TFileDBEntry& e = copy.Head().Entries[size_t(copy.IndexOf("TGLJHZ"))];
    embedded[sndAt + kFileDBFileBlockHead + size_t(e.Offset) + size_t(e.Size) / 2] ^= 0x5A;
  }
  // The embedded copy replaced by bytes that are no container.
  std::string foreign;
  {
    TMemoryStream s(good);
    TFileDB f(s);
    TMemoryStream junk(std::string(3000, 'x'));
    // The copy is replaced by 3000 bytes of 'x', which no container reader can parse.
    f.PutFile("SndPrj", junk);
    foreign = f.Stream().Data();
  }
  std::string fewer = good;  // the head counts one block less: the last one is lost
  // Lowering the head's block count by one leaves the last block's bytes outside every block.
  fewer[72] = char(fewer[72] - 1);

  const struct {
    const char* what;
    std::function<void(std::string&)> damage;
    // Block -2 means the damage is matched by the block name SndPrj instead of by index.
    int block;          // -1: bytes outside every block
    std::string table;  // the table named, "" when the block's name cannot say
    const char* reason;
  } cases[] = {
      {"compressed data", [&](std::string& b) { b[summaryAt + 60] ^= 0x5A; }, summary, "TGLJHZ", ""},
      {"name length", [&](std::string& b) { b[summaryAt + 8] = char(b[summaryAt + 8] + 1); }, summary, "", "neither"},
      {"name length shorter", [&](std::string& b) { b[summaryAt + 8] = char(b[summaryAt + 8] - 1); }, summary, "", "neither"},
      {"block magic", [&](std::string& b) { b[itemsAt] ^= 1; }, items, "TXMJJ", "magic"},
      {"data size", [&](std::string& b) { b[itemsAt + 4] ^= 1; }, items, "TXMJJ", ""},
      {"block count", [&](std::string& b) { b = fewer; }, -1, "", "belong to no block"},
      {"bytes after the last block", [&](std::string& b) { b += "tail"; }, -1, "", "4 bytes at offset"},
      {"embedded copy's table", [&](std::string& b) { b = embedded; }, snd, "", "TGLJHZ"},
      {"embedded copy no container", [&](std::string& b) { b = foreign; }, -2, "", "embedded project cannot be read"},
  };
  for (const auto& c : cases) {
    std::string bytes = good;
    c.damage(bytes);
    WriteFileAtomic(Path("bad.zel"), bytes);
    TProjectData p;
    p.LoadFromFile(Path("bad.zel"));
    const TLoadDamageList& d = p.LoadDamage();
    ASSERT_FALSE(d.empty()) << c.what;
    std::string all;
    for (const TLoadDamage& x : d) all += LoadDamageText(x) + "\n";
    bool named = false;
    for (const TLoadDamage& x : d)
      named = named || ((c.block == -2 ? x.BlockName == "SndPrj" : x.Block == c.block) && x.Table == c.table &&
                        LoadDamageText(x).find(c.reason) != std::string::npos);
    EXPECT_TRUE(named) << c.what << "\n" << all;
    TMemoryStream s(bytes);
    TProjectData m;
    m.LoadFromMemory(s);
    // Loading the same bytes from memory must list as many damages, so both load paths check files
    // alike.
    EXPECT_EQ(m.LoadDamage().size(), d.size()) << c.what;
  }

  // The sound file, and one whose summary table is simply not there, load without damage.
  TProjectData p;
  p.LoadFromFile(Path("good.zel"));
  EXPECT_TRUE(p.LoadDamage().empty());
  {
    TMemoryStream s(good);
    TFileDB f(s);
    ASSERT_TRUE(f.Delete("TGLJHZ"));
    f.SaveToFile(Path("absent.zel"));
  }
  // A file with no TGLJHZ block at all loads with that table empty and no damage listed: absence
  // is not damage.
  p.LoadFromFile(Path("absent.zel"));
  EXPECT_TRUE(p.LoadDamage().empty());
  EXPECT_EQ(p.GLJHZList()->Count(), 0);
}

TEST_F(ProjectFiles, ReviewCompanionsTravelInTheFile) {
  std::unique_ptr<TProjectData> p = NewSampleProject(5, 80);
  TProjectData::SaveAsAuditPrj(p, false);
  ASSERT_NE(p->SndPrjData(), nullptr);
  // A second companion, set as OldPrjData2, must also travel in the file alongside the submitted
  // copy.
  p->SetOldPrjData2(NewSampleProject(6, 30).release());
  p->SaveAs(Path("review.zel"));
  // A review file is stored under the audit ident and reads back as type Zel4.
  EXPECT_EQ(TFileDB(Path("review.zel")).GetIdent(), kPrjIdentAudit);
  auto back = Reload(Path("review.zel"));
  std::string where;
  EXPECT_TRUE(SameStoredProject(*p, *back, &where)) << where;
  EXPECT_EQ(back->Version()->FileType, "Zel4");

  // A file whose companions nest without end is refused, not followed down the stack.
  std::string image;
  {
    TFileDB leaf;
    leaf.SetIdent("2016Zel");
    image = leaf.Stream().Data();
  }
  // Each pass wraps the previous image as the SndPrj block of a new container, giving thirteen
  // containers in all; the loader must raise rather than descend through every level.
  for (int depth = 0; depth < 12; ++depth) {
    TFileDB outer;
    outer.SetIdent("2016Zel");
    TMemoryStream s(image);
    outer.PutFile("SndPrj", s);
    image = outer.Stream().Data();
  }
  WriteFileAtomic(Path("nested.zel"), image);
  TProjectData n;
  EXPECT_THROW(n.LoadFromFile(Path("nested.zel")), Exception);
}

TEST_F(ProjectFiles, FinishedReviewStartsTheFinalReview) {
  std::unique_ptr<TProjectData> p = NewSampleProject(12, 60);
  std::unique_ptr<TProjectData> notReview = NewSampleProject(12, 10);
  // Finishing a review is refused for a project that never became a review.
  EXPECT_THROW(TProjectData::SaveAsAuditPrjFin(notReview, Path("x.zel")), Exception);

  TProjectData::SaveAsAuditPrj(p, false);
  TXMJJ* item = p->XMJJList()->Rows(5);
  const double submittedGcl = item->GCL;
  item->GCL = submittedGcl + 10;  // the review changes a quantity
  item->AuditStatus = 2;
  item->AuditRemark = "工程量有误";
  // Finishing rotates the copies: the submitted copy takes the reviewed values, OldPrjData1 keeps
  // the submission and OldPrjData2 the finished review with its remarks.
  TProjectData::SaveAsAuditPrjFin(p, Path("fin.zel"));
  ASSERT_NE(p->SndPrjData(), nullptr);
  EXPECT_EQ(p->SndPrjData()->XMJJList()->Rows(5)->GCL, submittedGcl + 10);  // starts from the review
  ASSERT_NE(p->OldPrjData1(), nullptr);
  EXPECT_EQ(p->OldPrjData1()->XMJJList()->Rows(5)->GCL, submittedGcl);  // the submission
  ASSERT_NE(p->OldPrjData2(), nullptr);
  EXPECT_EQ(p->OldPrjData2()->XMJJList()->Rows(5)->AuditRemark, "工程量有误");  // the finished review
  // The project's own rows start the final review with audit status and remark cleared, while
  // PrjInfo keeps status 2.
  EXPECT_EQ(p->XMJJList()->Rows(5)->AuditStatus, 0);
  EXPECT_EQ(p->XMJJList()->Rows(5)->AuditRemark, "");
  EXPECT_EQ(p->PrjInfo()->AuditStatus, 2);
  EXPECT_EQ(p->PrjFile(), Path("fin.zel"));
  auto back = Reload(Path("fin.zel"));
  std::string where;
  // The finished project, saved to fin.zel, must reload with every stored value unchanged.
  EXPECT_TRUE(SameStoredProject(*p, *back, &where)) << where;
}

TEST_F(ProjectFiles, FuzzSeedsStillLoad) {
  std::map<std::string, std::string> seeds;
  {
    auto p = NewSampleProject(31, 12);
    // Three images (a plain sample, its review form and one with every table filled) are handed to
    // WriteOrCheckFuzzSeeds under the name fuzz_project_load.
    seeds["sample"] = p->SaveToFileDB()->Stream().Data();
    TProjectData::SaveAsAuditPrj(p, false);
    seeds["review"] = p->SaveToFileDB()->Stream().Data();
    TProjectData all;
    FillEveryTable(all);
    seeds["every_table"] = all.SaveToFileDB()->Stream().Data();
  }
  storagetest::WriteOrCheckFuzzSeeds("fuzz_project_load", seeds, [](const std::string& name, const std::string& bytes) {
    TMemoryStream s(bytes);
    TProjectData p;
    p.LoadFromMemory(s);
    // The check applied to each image: it must load from memory and yield at least one add-info
    // row.
    EXPECT_GT(p.PrjAddInfoList()->Count(), 0) << name;
  });
}
