/*
 * Tests the remaining project records: their property tables, the ID and lookup helpers of their
 * lists, audit link lists, blob contents, and the price-analysis rows in binary, text and
 * compressed form. It also tests template item trees and the reviewer/preparer copies of a whole
 * project built by NewSampleProject. AddItemRow derives every field of a row from its ID, so round
 * trips can compare rows field by field. The review tests chain SaveAsAuditPrj, LoadByAuditRole
 * and LoadXMJJAudit on a project held by unique_ptr, because role changes can swap which object
 * the pointer holds.
 */
#include "Share/project/uDBObjectsOther.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"
#include "Share/project/uProjectData.h"
#include "Share/project/uSampleProject.h"

using namespace sharert;

namespace {

// Reads the property table registered for the class through PropMng, so no instance is needed.
std::vector<std::string> PropNames(TCustomObjectClass Class) {
  std::vector<std::string> names;
  TUndoPropList* l = PropMng().GetClsPropList(Class);
  for (int32_t i = 0; i < l->Count(); ++i) names.push_back(l->GetItem(i)->Name);
  return names;
}

// PID is 1 for IDs above 1 and otherwise 0, and Visible is set for odd IDs. Tariff is id*1.25, Fee
// id*100.5 and Sequence 10*id; for id 3 that gives 3.75, 301.5 and 30, which the 2006-format
// checks rely on.
TXMJJ_PrcAnal* AddItemRow(TXMJJ_PrcAnalList& l, int32_t id, const std::string& code, const std::string& gljbh) {
  auto* r = new TXMJJ_PrcAnal();
  r->ID = id;
  r->PID = id > 1 ? 1 : 0;
  r->OrderCode = std::to_string(id);
  r->GLJBH = gljbh;
  r->FeeName = "人工费" + std::to_string(id);
  r->UnitStr = "元";
  r->Comment = "说明";
  r->Visible = id % 2 == 1;
  r->SetVarCode(code);
  r->SetCalExpr("RGF*" + std::to_string(id));
  r->SetTariff(id * 1.25);
  r->SetFee(id * 100.5);
  r->SetTariffExpr("T" + std::to_string(id));
  r->Sequence = 10 * id;
  l.Add(r);
  return r;
}

// Returns the stream's whole contents, whatever its current position.
std::string Bytes(TMemoryStream& s) { return s.Data(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Records and their property tables

TEST(OtherRecords, PropertyTables) {
  std::vector<std::string> info = PropNames(TPrjInfo::StaticClass());
  ASSERT_EQ(info.size(), 36u);
  EXPECT_EQ(info.front(), "PrjCode");
  EXPECT_EQ(info[6], "BudgetMethod");
  EXPECT_EQ(info[22], "WageAdjustPlan");
  EXPECT_EQ(info.back(), "GuidInfo");

  // The price-analysis rows take the fee base's properties first.
  std::vector<std::string> item = PropNames(TXMJJ_PrcAnal::StaticClass());
  // The first seven names come from the fee base; the class has 16 properties in all.
  std::vector<std::string> head(item.begin(), item.begin() + 7);
  EXPECT_EQ(head, (std::vector<std::string>{"VarCode", "CalExpr", "Tariff", "TariffExpr", "Fee", "CalBase", "XMJJ_ID"}));
  EXPECT_EQ(item.size(), 16u);
  EXPECT_EQ(TPriceAnal().FeeType(), ftPrcAnl);

  TPrjPhase phase;
  EXPECT_EQ(phase.PropTypeKind(phase.IndexOfProp("StartDate")), ptkFloat);
  EXPECT_EQ(phase.PropTypeKind(phase.IndexOfProp("isCurr")), ptkBoolean);

  // The blob's content is a stream: simple, but no table column of its own.
  TBlobMng blob;
  EXPECT_EQ(blob.FindProp("Content")->DataType, udtStream);
  // FindProp ignores case: "id" finds the property named "Id".
  EXPECT_EQ(blob.FindProp("id")->Name, "Id");

  TPrjInfo a;
  a.PrjName = "办公楼";
  a.BuildArea = 1200.5;
  a.ZB_isDTGS = true;
  // The clone compares equal, and changing GuidInfo breaks equality, so GuidInfo takes part in
  // SameTo.
  std::unique_ptr<TPrjInfo> b(static_cast<TPrjInfo*>(a.DoClone()));
  EXPECT_TRUE(b->SameTo(&a, false));
  b->GuidInfo = "{X}";
  EXPECT_FALSE(b->SameTo(&a, false));
}

TEST(OtherRecords, ListLookups) {
  TReformInfoList reform;
  EXPECT_EQ(reform.NewId(5), 1);
  for (auto [id, item] : {std::pair{3, 7}, {8, 7}, {2, 9}}) {
    auto* r = new TReformInfo();
    r->ID = id;
    r->XMJJ_ID = item;
    reform.Add(r);
  }
  // NewId is one more than the highest ID among the rows of that item: item 7 has IDs 3 and 8,
  // giving 9; item 9 has ID 2, giving 3; item 5 has no rows and gets 1.
  EXPECT_EQ(reform.NewId(7), 9);
  EXPECT_EQ(reform.NewId(9), 3);
  EXPECT_EQ(reform.NewId(5), 1);  // an item without rows, though others have some

  TXMJJ_JXDEList jx;
  jx.AddRow(1, 10);
  TXMJJ_JXDE* keep = jx.AddRow(2, 10);
  jx.AddRow(1, 11);
  EXPECT_TRUE(keep->Enabled);
  EXPECT_EQ(jx.GetXMJJ_JXDE(2, 10), keep);
  jx.InitState();
  EXPECT_EQ(keep->State, 3);
  // Every row whose first key is 1 goes, here (1, 10) and (1, 11), leaving only keep.
  jx.DeleteXMJJ(1);
  ASSERT_EQ(jx.Count(), 1);
  EXPECT_EQ(jx.Rows(0), keep);

  TPrjPhaseGLJHZList phaseGlj;
  auto* pg = new TPrjPhaseGLJHZ();
  pg->PhaseId = 1;
  pg->GLJBH = "R01";
  pg->GYF = 1;
  phaseGlj.Add(pg);
  EXPECT_EQ(phaseGlj.GetPhaseGLJHZ(1, "R01", 1), pg);
  EXPECT_EQ(phaseGlj.GetPhaseGLJHZ(1, "r01", 1), nullptr);  // exact code
  EXPECT_EQ(phaseGlj.GetPhaseGLJHZ(1, "R01", 0), nullptr);

  TDocMngList docs;
  EXPECT_EQ(docs.NewId(), 1);
  EXPECT_EQ(docs.NewContentID(), 1);
  // The next ID is 3 + 1 = 4 and the next content ID is 9 + 1 = 10. The sort orders by file type,
  // then by ID, which puts the two same-type rows next to each other.
  for (auto [id, type, content] : {std::tuple{2, "图纸", 5}, {1, "合同", 9}, {3, "合同", 0}}) {
    auto* d = new TDocMng();
    d->ID = id;
    d->FileType = type;
    d->ContentID = content;
    docs.Add(d);
  }
  EXPECT_EQ(docs.NewId(), 4);
  EXPECT_EQ(docs.NewContentID(), 10);
  EXPECT_EQ(docs.FindDocMng(3)->ContentID, 0);
  docs.SortByFileTypeId();
  EXPECT_EQ(docs.Rows(0)->FileType, docs.Rows(1)->FileType);
  EXPECT_LT(docs.Rows(0)->ID, docs.Rows(1)->ID);

  TPrcAnalMngList sets;
  EXPECT_EQ(sets.NewID(), 1);
  for (auto [id, dek, sys] : {std::tuple{4, 100, 1}, {2, 100, 2}, {4, 200, 3}}) {
    auto* m = new TPrcAnalMng();
    m->PriceAnalysisID = id;
    m->DEKID = dek;
    m->SysPriceAnalysisID = sys;
    sets.Add(m);
  }
  // The lookup takes DEKID and the system set ID, so (100, 2) finds the set whose PriceAnalysisID
  // is 2. DeletePrcAnal removes both rows carrying ID 4.
  EXPECT_EQ(sets.Get_PrcAnalMng(100, 2)->PriceAnalysisID, 2);
  EXPECT_EQ(sets.NewID(), 5);
  EXPECT_EQ(sets.MaxSequence(), 1);
  sets.DeletePrcAnal(4);
  ASSERT_EQ(sets.Count(), 1);
  EXPECT_EQ(sets.Get_PrcAnalMng(2), sets.Rows(0));
}

// The list checks the type of each record it is given; the stack object is refused with an
// exception, so the count stays at 1.
TEST(OtherRecords, ExaminationListTakesItsOwnRecordsOnly) {
  TExamZGJCLList l;
  l.Add(new TExamZGJCL());
  TExamGLJ foreign;
  try {
    l.Add(&foreign);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "加入非TExamZGJCL对象");
  }
  EXPECT_EQ(l.Count(), 1);
}

// GetLevel counts steps up to a row whose parent is not in the list (level 0). It writes the level
// into each ancestor but not into the row it was asked about, and null gives -2147483647.
TEST(OtherRecords, SummaryTreeLevels) {
  TSCHZList l;
  auto add = [&](int32_t id, int32_t pid) {
    auto* r = new TSCHZ();
    r->ID = id;
    r->PID = pid;
    r->Level = -1;
    l.Add(r);
    return r;
  };
  TSCHZ* root = add(1, 0);
  TSCHZ* child = add(2, 1);
  TSCHZ* grand = add(3, 2);
  TSCHZ* orphan = add(4, 99);
  TSCHZ* self = add(5, 5);
  EXPECT_EQ(l.GetLevel(nullptr), -2147483647);
  EXPECT_EQ(l.GetLevel(grand), 2);
  EXPECT_EQ(child->Level, 1);
  EXPECT_EQ(root->Level, 0);
  EXPECT_EQ(grand->Level, -1);  // the row itself is not written
  EXPECT_EQ(l.GetLevel(orphan), 0);
  EXPECT_EQ(l.GetLevel(self), 0);
  // A level already set on an ancestor is used as the base: 7 + 1 gives 8 for grand.
  child->Level = 7;  // a known level is taken as it stands
  grand->Level = -1;
  EXPECT_EQ(l.GetLevel(grand), 8);

  // Parents in a circle end where the circle closes instead of recursing forever.
  TSCHZ* a = add(10, 12);
  TSCHZ* b = add(11, 10);
  TSCHZ* c = add(12, 11);
  TSCHZ* d = add(13, 10);
  EXPECT_EQ(l.GetLevel(b), 0);  // the circle closes at the row itself
  EXPECT_EQ(l.GetLevel(d), 1);  // ... or at its parent, which then counts as a root
  EXPECT_EQ(a->Level, 0);
  EXPECT_EQ(b->Level, -1);
  EXPECT_EQ(c->Level, -1);
  EXPECT_EQ(l.FindSCHZ(11), b);
}

TEST(OtherRecords, RelatedMachineQuotas) {
  // Only the identity of the items matters here.
  auto* i1 = reinterpret_cast<TXMJJ*>(0x1000);
  auto* i2 = reinterpret_cast<TXMJJ*>(0x2000);
  auto* i3 = reinterpret_cast<TXMJJ*>(0x3000);
  TJXDEList l;
  // Add returns one entry per item. AddRelated refuses an item already present by returning false,
  // and keeps the related list sorted by pointer value, so i1 sorts before i3.
  TJXDE* e1 = l.Add(i1);
  TJXDE* e2 = l.Add(i2);
  l.Add(i3);
  e2->AddRelated(i3);
  e2->AddRelated(i1);
  EXPECT_FALSE(e2->AddRelated(i1));
  e1->AddRelated(i3);
  ASSERT_EQ(e2->Related().front(), i1);  // sorted: i1 stands first
  EXPECT_EQ(l.FindJXDE(i2), e2);

  TJXDE copy;
  copy.Copy(*e2);
  EXPECT_EQ(copy.Related().size(), 2u);

  // Deleting an item removes its own entry and removes it from the related lists of the remaining
  // entries.
  l.DeleteXMJJ(i1);  // also from the first place of a related list
  EXPECT_EQ(l.Count(), 2);
  EXPECT_EQ(l.FindJXDE(i1), nullptr);
  EXPECT_FALSE(e2->HasRelated(i1));
  EXPECT_TRUE(e2->HasRelated(i3));
  l.DeleteXMJJ(i3);
  EXPECT_TRUE(e2->Related().empty());
}

TEST(OtherRecords, AuditLinks) {
  TAuditXMJJList l;
  // A nonzero ID takes part in one link only: (5, 7) replaces (5, 3), and (6, 7) then replaces (5,
  // 7).
  l.AddAuditXMJJ(5, 3);
  l.AddAuditXMJJ(5, 7);
  ASSERT_EQ(l.Count(), 1);
  EXPECT_EQ(l.Rows(0)->AudID, 5);
  EXPECT_EQ(l.Rows(0)->SndID, 7);
  l.AddAuditXMJJ(6, 7);  // the submitted item 7 moves to the new link
  ASSERT_EQ(l.Count(), 1);
  EXPECT_EQ(l.Rows(0)->AudID, 6);
  l.AddAuditXMJJ(0, 8);
  l.AddAuditXMJJ(0, 9);  // 0 takes part in any number of links
  EXPECT_EQ(l.Count(), 3);
  // SearchIndex takes the audited ID first; swapping the pair finds nothing.
  EXPECT_EQ(l.SearchIndex(0, 9), 2);
  EXPECT_EQ(l.SearchIndex(9, 0), -1);
  EXPECT_EQ(l.SearchItem(6, 7), l.Rows(0));
  EXPECT_EQ(l.FindBySndID(8), l.Rows(1));
  EXPECT_EQ(l.FindByAuditID(6), l.Rows(0));
  std::vector<int32_t> ids = {42};
  // LoadSendIDs and LoadAuditIDs replace the vector's contents, so the 42 that was already in it
  // is gone.
  l.LoadSendIDs(0, ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{8, 9}));
  l.LoadAuditIDs(7, ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{6}));
  l.DelAuditXMJJ(0, 8);
  EXPECT_EQ(l.Count(), 2);

  TAuditGLJHZList g;
  // Arguments run source code, source party, audit code, audit party.
  g.AddAuditGLJHZ("R01", 0, "R01", 1);
  EXPECT_EQ(g.Rows(0)->AuditGYF, 1);
  TAuditFeeList f;
  f.AddAuditFee(1, 2, 3, 4);
  EXPECT_EQ(f.Rows(0)->AuditId, 4);
}

TEST(OtherRecords, BlobContent) {
  TBlobMng blob;
  EXPECT_FALSE(blob.ContentLoaded());
  TMemoryStream source(std::string("\x00\x01\xFFpdf", 6));
  source.Seek(3, SeekOrigin::Begin);
  // The whole stream is copied from its start even though its position is 3, and the position is
  // put back afterwards; clearing the source leaves the blob's 6 bytes intact.
  blob.LoadContentFromStream(&source);
  EXPECT_EQ(blob.Content->Data(), std::string("\x00\x01\xFFpdf", 6));
  EXPECT_EQ(source.Position(), 3);  // the source keeps its place
  source.Clear();
  EXPECT_EQ(blob.Content->GetSize(), 6);  // a copy, not the source

  std::unique_ptr<TBlobMng> c(static_cast<TBlobMng*>(blob.DoClone()));
  EXPECT_NE(c->Content.get(), blob.Content.get());
  EXPECT_TRUE(c->SameTo(&blob, false));

  // A null stream still counts as loaded, with empty content; a missing file raises an Exception.
  blob.LoadContentFromStream(nullptr);
  ASSERT_TRUE(blob.ContentLoaded());
  EXPECT_EQ(blob.Content->GetSize(), 0);

  std::string path = platform::NewTempFileName();
  WriteFileAtomic(path, "文档内容");
  blob.LoadContentFromFile(path);
  EXPECT_EQ(blob.Content->Data(), "文档内容");
  std::filesystem::remove(path);
  EXPECT_THROW(blob.LoadContentFromFile(path), Exception);

  TBlobMngList blobs;
  EXPECT_EQ(blobs.NewId(), 1);
  blobs.Add(c.release());
  blobs.Rows(0)->BlobID = 6;
  // NewId is one more than the highest BlobID: 6 gives 7.
  EXPECT_EQ(blobs.NewId(), 7);
  EXPECT_EQ(blobs.FindBlobMng(6), blobs.Rows(0));
}

// ---------------------------------------------------------------------------------------------
// Price-analysis stream

TEST(PrcAnalStream, ItemRowsRoundTripInBothVersions) {
  TXMJJ_PrcAnalList l;
  AddItemRow(l, 1, "RGF", "R0001");
  AddItemRow(l, 2, "CLF", "-1");
  AddItemRow(l, 3, "JXF", "3");

  // Saving replaces the stream's old bytes, and loading replaces the old row already in back.
  // Sequence is renumbered 1, 2, 3 in list order, so it is copied over before the field-by-field
  // comparison.
  TMemoryStream s("old bytes");
  l.SaveToStream(s);
  TXMJJ_PrcAnalList back;
  AddItemRow(back, 9, "OLD", "");
  back.LoadFromStream(s);
  ASSERT_EQ(back.Count(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    TXMJJ_PrcAnal* a = l.Rows(i);
    TXMJJ_PrcAnal* b = back.Rows(i);
    EXPECT_EQ(b->Sequence, i + 1);  // renumbered in list order
    b->Sequence = a->Sequence;
    EXPECT_TRUE(b->SameTo(a, true)) << b->ToString(kXMJJPrcAnalStructon) << " vs " << a->ToString(kXMJJPrcAnalStructon);
  }

  // Version 1 (format 2006) keeps everything but ID, PID and TariffExpr.
  l.SaveToStream(s, 2006);
  // The 2006 format is chosen by the version argument and only shows in the header.
  EXPECT_EQ(Bytes(s).substr(0, 4), std::string("\xA3\xEF\x01\x00", 4));
  back.LoadFromStream(s);
  ASSERT_EQ(back.Count(), 3);
  TXMJJ_PrcAnal* b = back.Rows(2);
  EXPECT_EQ(b->ID, 0);
  EXPECT_EQ(b->PID, 0);
  EXPECT_EQ(b->TariffExpr(), "");
  EXPECT_EQ(b->FeeName, "人工费3");
  EXPECT_EQ(b->GLJBH, "3");
  EXPECT_EQ(b->Fee(), 301.5);
  EXPECT_EQ(b->CalExpr(), "RGF*3");
  EXPECT_TRUE(b->Visible);
  // The code match ignores case. A row whose GLJBH is "-1" matches any ID, while a row with a
  // numeric code such as "3" matches only that ID.
  EXPECT_EQ(back.FindPriceAnal("clf", 7)->GLJBH, "-1");  // the "-1" row stands in
  EXPECT_EQ(back.FindPriceAnal("jxf", 3), b);
  EXPECT_EQ(back.FindPriceAnal("RGF", 1), nullptr);  // neither "1" nor "-1"
}

// Each text field is written as one length byte followed by its GBK bytes, with the numbers after
// them in fixed width; the expected string spells this out field by field.
TEST(PrcAnalStream, ExactBytes) {
  TXMJJ_PrcAnalList l;
  auto* r = new TXMJJ_PrcAnal();
  r->OrderCode = "1";
  r->GLJBH = "R";
  r->FeeName = "费";
  r->Visible = true;
  r->SetVarCode("A");
  r->SetTariff(1.0);
  r->SetFee(-2.0);
  r->ID = 258;
  r->PID = -1;
  r->SetTariffExpr("T");
  l.Add(r);
  TMemoryStream s;
  l.SaveToStream(s);
  const std::string expected = std::string("\xA3\xEF\x02\x00", 4) +   // magic, version 2
                               std::string("\x01" "1" "\x01" "R" "\x02" "\xB7\xD1", 7) +  // OrderCode, GLJBH, FeeName (GBK)
                               std::string("\x00\x00\x01", 3) +       // UnitStr, Comment, Visible
                               std::string("\x01" "A" "\x00", 3) +    // VarCode, CalExpr
                               std::string("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8) +  // 1.0
                               std::string("\x00\x00\x00\x00\x00\x00\x00\xC0", 8) +  // -2.0
                               std::string("\x02\x01\x00\x00\xFF\xFF\xFF\xFF", 8) +  // 258, -1
                               std::string("\x01" "T", 2);
  EXPECT_EQ(Bytes(s), expected);

  // The same row in a set: an empty resource code, always version 2.
  TPriceAnalList set;
  auto* p = new TPriceAnal();
  p->OrderCode = "1";
  p->FeeName = "费";
  p->Visible = true;
  p->SetVarCode("A");
  p->SetTariff(1.0);
  p->SetFee(-2.0);
  p->ID = 258;
  p->PID = -1;
  p->SetTariffExpr("T");
  set.Add(p);
  TMemoryStream s2;
  set.SaveToStream(s2);
  // A set row writes an empty GLJBH, so the two bytes at offset 6 (the length 1 and "R") become a
  // single zero length byte.
  std::string expected2 = expected;
  expected2.replace(6, 2, std::string("\x00", 1));
  EXPECT_EQ(Bytes(s2), expected2);
}

TEST(PrcAnalStream, EmptyCutAndOrderedSets) {
  TXMJJ_PrcAnalList empty;
  TMemoryStream s("stale");
  // An empty list writes nothing and truncates the stale bytes; loading that empty stream clears
  // the list.
  empty.SaveToStream(s);
  EXPECT_EQ(s.GetSize(), 0);
  TXMJJ_PrcAnalList l;
  AddItemRow(l, 1, "A", "");
  l.LoadFromStream(s);
  EXPECT_EQ(l.Count(), 0);

  // Texts longer than 255 GBK bytes keep their first 255 bytes, never half a character.
  AddItemRow(l, 1, "A", "");
  l.Rows(0)->Comment = std::string(300, 'c');
  l.Rows(0)->FeeName = std::string(150, 'x') + std::string("人工") + std::string(200, 'y');
  std::string chinese;
  for (int i = 0; i < 150; ++i) chinese += "费";  // 300 GBK bytes
  l.Rows(0)->OrderCode = chinese;
  l.SaveToStream(s);
  l.LoadFromStream(s);
  EXPECT_EQ(l.Rows(0)->Comment, std::string(255, 'c'));
  EXPECT_EQ(GbkLength(l.Rows(0)->OrderCode), 254u);
  EXPECT_EQ(GbkLength(l.Rows(0)->FeeName), 255u);

  // A set is written in Sequence order.
  TPriceAnalList set;
  for (int32_t seq : {3, 1, 2}) {
    auto* p = new TPriceAnal();
    p->Sequence = seq;
    p->SetVarCode("V" + std::to_string(seq));
    set.Add(p);
  }
  // Saving also reorders the set itself by Sequence: V1 is now first.
  set.SaveToStream(s);
  EXPECT_EQ(set.Rows(0)->VarCode(), "V1");
  TPriceAnalList back;
  back.LoadFromStream(s);
  ASSERT_EQ(back.Count(), 3);
  EXPECT_EQ(back.Rows(2)->VarCode(), "V3");
  EXPECT_EQ(back.Rows(2)->Sequence, 0);  // the stream carries no sequence
  EXPECT_EQ(back.FindPriceAnal("v2"), back.Rows(1));

  // Assign copies each row, as distinct objects, and stamps the given set ID, 17, on every copy.
  back.Assign(set, 17);
  ASSERT_EQ(back.Count(), 3);
  EXPECT_NE(back.Rows(0), set.Rows(0));
  EXPECT_EQ(back.Rows(0)->PriceAnalysisID, 17);
  EXPECT_EQ(back.Get_PriceAnal(0), back.Rows(0));
}

// Every prefix of a valid two-row stream is loaded. One to three bytes is a cut header and throws;
// an empty stream or a whole header gives as many complete rows as the prefix holds. firstRowEnd
// records the first length at which one row loads.
TEST(PrcAnalStream, DamagedBytes) {
  TXMJJ_PrcAnalList l;
  AddItemRow(l, 1, "A", "R1");
  AddItemRow(l, 2, "B", "R2");
  TMemoryStream s;
  l.SaveToStream(s);
  const std::string good = Bytes(s);

  // Every shorter stream: no crash, never more rows than whole rows present, and what is read
  // is a prefix of the rows.
  size_t firstRowEnd = 0;
  for (size_t n = 0; n <= good.size(); ++n) {
    TMemoryStream cut(good.substr(0, n));
    TXMJJ_PrcAnalList back;
    if (n == 1 || n == 2 || n == 3) {
      EXPECT_THROW(back.LoadFromStream(cut), Exception) << n;
      continue;
    }
    back.LoadFromStream(cut);
    if (back.Count() == 1 && !firstRowEnd) firstRowEnd = n;
    EXPECT_EQ(back.Count(), n == good.size() ? 2 : n >= firstRowEnd && firstRowEnd ? 1 : 0) << n;
    if (back.Count() > 0) {
      EXPECT_EQ(back.Rows(0)->GLJBH, "R1");
    }
  }
  EXPECT_GT(firstRowEnd, 4u);

  // Another magic: an empty list, no error.
  TMemoryStream other(std::string("\x50\x4B\x04\x04xxxx", 8));
  l.LoadFromStream(other);
  EXPECT_EQ(l.Count(), 0);

  // An unknown version is an error, and the list keeps its rows.
  AddItemRow(l, 1, "A", "R1");
  std::string v3 = good;
  // The version byte is set to 3: the error text names the version, and the list keeps the row it
  // had before the load.
  v3[2] = 3;
  TMemoryStream bad(v3);
  try {
    l.LoadFromStream(bad);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("无法识别的版本 3"), std::string::npos);
  }
  EXPECT_EQ(l.Count(), 1);

  // Length bytes that claim more than there is: the row is dropped, nothing read beyond.
  std::string lying = good.substr(0, 4) + std::string("\xFF", 1) + std::string(10, 'a');
  TMemoryStream lie(lying);
  l.LoadFromStream(lie);
  EXPECT_EQ(l.Count(), 0);
}

// Text that GBK cannot encode makes the save throw before anything is written, so the stream still
// holds "keep".
TEST(PrcAnalStream, TextGbkCannotHoldIsRefused) {
  TXMJJ_PrcAnalList l;
  AddItemRow(l, 1, "A", "R1");
  l.Rows(0)->Comment = "emoji \xF0\x9F\x98\x80";
  TMemoryStream s("keep");
  EXPECT_THROW(l.SaveToStream(s), Exception);
  EXPECT_EQ(Bytes(s), "keep");
}

// Each row is written in braces with fields separated by "||". With the clear flag set, loading
// replaces the rows; with it unset, rows are appended (2 + 2 = 4), and line breaks between rows
// are skipped.
TEST(PrcAnalText, StringFormRoundTrip) {
  TXMJJ_PrcAnalList l;
  AddItemRow(l, 1, "RGF", "R0001");
  AddItemRow(l, 2, "CLF", "-1");
  std::string text = l.ToString(kXMJJPrcAnalStructon);
  EXPECT_EQ(text.rfind("{1||0||1||R0001||人工费1||元||说明||1||RGF||RGF*1||1.25||100.5||T1||10}", 0), 0u) << text;
  TXMJJ_PrcAnalList back;
  back.LoadFromString(text, kXMJJPrcAnalStructon, true);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_TRUE(back.Rows(1)->SameTo(l.Rows(1), true));
  // Line breaks between rows make no rows; without clearing, rows are appended.
  std::string broken = l.Rows(0)->ToString(kXMJJPrcAnalStructon) + "\r\n" + l.Rows(1)->ToString(kXMJJPrcAnalStructon) + "\r\n";
  back.LoadFromString(broken, kXMJJPrcAnalStructon, false);
  ASSERT_EQ(back.Count(), 4);
  EXPECT_EQ(back.Rows(3)->VarCode(), "CLF");
  // Sequences 10, 20, 10, 20 sort so that a 10 comes first.
  back.SortbySequence();
  EXPECT_EQ(back.Rows(0)->Sequence, 10);
}

// With 20 similar rows the compressed form is smaller than the plain one. LoadFromZipStream also
// accepts the plain stream. An empty list compresses to zero bytes and loads back as empty, while
// half a compressed stream throws and the 20 rows already loaded stay.
TEST(PrcAnalStream, CompressedForm) {
  TXMJJ_PrcAnalList l;
  for (int32_t i = 1; i <= 20; ++i) AddItemRow(l, i, "V" + std::to_string(i), "R" + std::to_string(i));
  TMemoryStream plain, zipped("stale");
  l.SaveToStream(plain);
  l.SaveToZipStream(zipped);
  EXPECT_EQ(Bytes(zipped).substr(0, 4), std::string("PK\x04\x04", 4));
  EXPECT_LT(zipped.GetSize(), plain.GetSize());
  TXMJJ_PrcAnalList back;
  back.LoadFromZipStream(zipped);
  ASSERT_EQ(back.Count(), 20);
  EXPECT_EQ(back.Rows(19)->GLJBH, "R20");
  // An uncompressed stream is read as it is.
  back.LoadFromZipStream(plain);
  EXPECT_EQ(back.Count(), 20);

  TXMJJ_PrcAnalList empty;
  empty.SaveToZipStream(zipped);
  EXPECT_EQ(zipped.GetSize(), 0);
  back.LoadFromZipStream(zipped);
  EXPECT_EQ(back.Count(), 0);

  // Damaged compressed data is an error, not an empty list.
  l.SaveToZipStream(zipped);
  std::string damaged = Bytes(zipped);
  damaged.resize(damaged.size() / 2);
  TMemoryStream bad(damaged);
  back.LoadFromStream(plain);
  EXPECT_THROW(back.LoadFromZipStream(bad), Exception);
  EXPECT_EQ(back.Count(), 20);
}

// ---------------------------------------------------------------------------------------------
// Template items

TEST(ParamXMJJ, TreeNumberingAndCopies) {
  // The additions stand between TXMJJ's published properties and its amounts.
  std::vector<std::string> props = PropNames(TParamXMJJ::StaticClass());
  std::vector<std::string> base = PropNames(TXMJJ::StaticClass());
  int32_t published = PropMng().GetClsPropList(TXMJJ::StaticClass())->PublishedCount;
  ASSERT_EQ(props.size(), base.size() + 4);
  EXPECT_EQ(props[size_t(published)], "BudgetRule");
  EXPECT_EQ(props[size_t(published) + 3], "XSSX");
  EXPECT_EQ(props[size_t(published) + 4], "DJ");

  TParamXMJJ root;
  root.SetID(10);
  auto child = [](TParamXMJJ& parent, const std::string& name) {
    auto* c = new TParamXMJJ();
    c->ZMMC = name;
    parent.SubXMJJ()->Add(c);
    return c;
  };
  TParamXMJJ* a = child(root, "a");
  TParamXMJJ* a1 = child(*a, "a1");
  TParamXMJJ* b = child(root, "b");
  // The template has five child lists, and list 4 holds the sub-items: it holds 2 direct children,
  // while GetSubZMCount counts the whole subtree, 3.
  EXPECT_EQ(root.ObjListCount(), 5);
  EXPECT_EQ(root.ObjectCount(4), 2);
  EXPECT_EQ(root.GetSubZMCount(), 3);

  int32_t seq = 5, lrsx = 100;
  // Both counters advance in preorder, root, a, a1, b, with Sequence starting at the given 5; the
  // arguments end at the last values used, 8 and 103.
  root.AdjustOrders(seq, lrsx);
  EXPECT_EQ(root.Sequence, 5);
  EXPECT_EQ(a->Sequence, 6);
  EXPECT_EQ(a1->Sequence, 7);
  EXPECT_EQ(b->Sequence, 8);
  EXPECT_EQ(b->LRSX, 103);
  EXPECT_EQ(seq, 8);
  EXPECT_EQ(lrsx, 103);
  root.AdjustFBID(3);
  EXPECT_EQ(a1->FBID, 3);
  // IDs are handed out in preorder from the root's ID plus one, and each PID is set to its
  // parent's new ID.
  root.AdjustID_PID();
  EXPECT_EQ(a->ID(), 11);
  EXPECT_EQ(a->PID(), 10);
  EXPECT_EQ(a1->ID(), 12);
  EXPECT_EQ(a1->PID(), 11);
  EXPECT_EQ(b->ID(), 13);
  EXPECT_EQ(b->PID(), 10);

  root.DJ[1] = 4.5;
  root.GCLJSGZ = "按设计图示尺寸计算";
  root.XMTZList()->Add(new TXMTZ());
  // Array element DJ[1] is exposed as the property "DJ1". The clone carries both the subtree and
  // the one added list row.
  EXPECT_EQ(root.GetPropValue("DJ1").AsFloat(), 4.5);
  std::unique_ptr<TParamXMJJ> c(static_cast<TParamXMJJ*>(root.DoClone()));
  EXPECT_TRUE(c->SameTo(&root, false));
  EXPECT_EQ(c->GetSubZMCount(), 3);
  EXPECT_EQ(c->ObjectCount(1), 1);
  EXPECT_EQ(static_cast<TParamXMJJ*>(c->SubXMJJ()->Rows(0)->SubXMJJ()->Rows(0))->ZMMC, "a1");

  TParamXMJJ copy;
  child(copy, "old");
  // Copying discards the target's own child "old" and takes root's subtree.
  copy.CopyFromParamXMJJ(root);
  EXPECT_TRUE(copy.SameTo(&root, false));
  EXPECT_EQ(copy.GetSubZMCount(), 3);
  EXPECT_EQ(copy.SubXMJJ()->Rows(0)->ZMMC, "a");
  EXPECT_EQ(copy.ObjectCount(1), 1);

  // From a budget item and from a library record, by property name.
  TXMJJ item;
  item.SetID(77);
  item.ZMMC = "挖土方";
  item.HJ[3] = 9;
  TParamXMJJ fromItem;
  // The copy goes by property name and includes the ID, 77.
  fromItem.LoadFromXMJJ(item);
  EXPECT_EQ(fromItem.ZMMC, "挖土方");
  EXPECT_EQ(fromItem.HJ[3], 9);
  EXPECT_EQ(fromItem.ID(), 77);
  TParamXMJJ fromRecord;
  fromRecord.LoadFromSysDB(&root);
  EXPECT_EQ(fromRecord.GCLJSGZ, root.GCLJSGZ);
  EXPECT_EQ(fromRecord.DJ[1], 4.5);

  // The subtree is the fifth child list of the undo interface.
  c->SubXMJJ()->Rows(1)->SetId(501);
  // Sub-item 501 (b) is moved to position 0, then deleted by ID from list 4; list 5 does not exist
  // and throws.
  c->ExchangeListObject(4, 501, 0);
  EXPECT_EQ(c->SubXMJJ()->Rows(0)->ZMMC, "b");
  c->DeleteListObject(4, 0, 501);
  EXPECT_EQ(c->GetSubZMCount(), 2);
  EXPECT_THROW(c->GetObject(5, 0), TUndoException);
}

// ---------------------------------------------------------------------------------------------
// Review copies: the audit links in use (the operations are the project's)

namespace {

// Counts the rows of every fee file in the project.
int32_t FeeRowCount(const TProjectData& p) {
  int32_t n = 0;
  for (TCustomObject* o : *p.FeeMngList()) n += static_cast<TFeeMng*>(o)->FeeList()->Count();
  return n;
}

}  // namespace

TEST(ReviewCopies, SaveAsAuditPrjLinksEverythingToItself) {
  std::unique_ptr<TProjectData> p = NewSampleProject(7, 40);
  ASSERT_GT(FeeRowCount(*p), 0);
  TXMJJ* first = p->XMJJList()->Rows(0);
  first->ReformLabel = "BPBP";
  p->Version()->FileType = "Zky4";
  const int32_t items = p->XMJJList()->Count();

  // The project pointer now holds the reviewer's copy (role 1). Its SndPrjData holds the
  // preparer's copy (role 0), which has no copy of its own. Items, resources and fee rows are each
  // linked to themselves, and only the reviewer's ReformLabel loses its first "P".
  TProjectData::SaveAsAuditPrj(p, false);
  ASSERT_NE(p->SndPrjData(), nullptr);
  TProjectData& snd = *p->SndPrjData();
  EXPECT_EQ(p->PrjInfo()->AuditRole, 1);
  EXPECT_EQ(p->GetRolName(), "审核");
  EXPECT_EQ(snd.PrjInfo()->AuditRole, 0);
  EXPECT_EQ(snd.GetRolName(), "编制");
  EXPECT_EQ(snd.SndPrjData(), nullptr);
  EXPECT_EQ(p->Version()->FileType, "Zel4");
  EXPECT_EQ(first->ReformLabel, "BBP");  // only the first "P" goes
  EXPECT_EQ(snd.XMJJList()->Get_XMJJ(first->ID())->ReformLabel, "BPBP");

  ASSERT_EQ(p->AuditXMJJList()->Count(), items);
  for (int32_t i = 0; i < items; ++i) {
    TAuditXMJJ* link = p->AuditXMJJList()->Rows(i);
    EXPECT_EQ(link->SndID, link->AudID);
    EXPECT_EQ(link->SndID, snd.XMJJList()->Rows(i)->ID());
  }
  EXPECT_EQ(p->AuditGLJHZList()->Count(), p->GLJHZList()->Count());
  TAuditGLJHZ* g = p->AuditGLJHZList()->Rows(0);
  EXPECT_EQ(g->SrcBH, g->AuditBH);
  EXPECT_EQ(g->SrcGYF, g->AuditGYF);
  ASSERT_EQ(p->AuditFeeList()->Count(), FeeRowCount(*p));
  TAuditFee* f = p->AuditFeeList()->Rows(0);
  EXPECT_EQ(f->SrcFeeFileID, f->AuditFeeFileId);
  EXPECT_EQ(f->SrcId, f->AuditId);

  // The submitted copy's items of divisions 1, 5 and 6 are numbered 1, 2, 3 ... per parent,
  // in Sequence order.
  std::map<int32_t, int32_t> last;
  std::vector<TXMJJ*> ordered;
  for (TCustomObject* o : *snd.XMJJList()) ordered.push_back(static_cast<TXMJJ*>(o));
  std::stable_sort(ordered.begin(), ordered.end(), [](TXMJJ* a, TXMJJ* b) { return a->Sequence < b->Sequence; });
  int32_t numbered = 0;
  for (TXMJJ* x : ordered) {
    if (x->FBID != 1 && x->FBID != 5 && x->FBID != 6) continue;
    EXPECT_EQ(x->OrdCode, std::to_string(++last[x->PID()])) << x->ZMMC;
    ++numbered;
  }
  EXPECT_GT(numbered, 0);
}

TEST(ReviewCopies, OrderCodesStayWithTheOption) {
  std::unique_ptr<TProjectData> p = NewSampleProject(8, 20);
  // With this option set to "1", the submitted copy keeps the order codes it had.
  p->PrjOptionList()->MakePrjOption("optOrderCodeMode")->SetValue("1");
  for (TCustomObject* o : *p->XMJJList()) static_cast<TXMJJ*>(o)->OrdCode = "x";
  TProjectData::SaveAsAuditPrj(p, false);
  for (TCustomObject* o : *p->SndPrjData()->XMJJList()) EXPECT_EQ(static_cast<TXMJJ*>(o)->OrdCode, "x");
}

TEST(ReviewCopies, RolesChangePlacesAndLinksTurnAround) {
  std::unique_ptr<TProjectData> p = NewSampleProject(9, 20);
  TProjectData::SaveAsAuditPrj(p, false);
  TProjectData* reviewer = p.get();
  // A link that differs on the two sides shows the exchange.
  p->AuditXMJJList()->AddAuditXMJJ(900, p->XMJJList()->Rows(1)->ID());
  p->AuditFeeList()->AddAuditFee(1, 2, 3, 4);

  // Asking for the role the project already has leaves the pointer unchanged.
  TProjectData::LoadByAuditRole(p, 1);  // already the reviewer's: nothing happens
  EXPECT_EQ(p.get(), reviewer);

  // Switching to role 0 makes the pointer hold the preparer's copy, with the reviewer as its
  // SndPrjData. The item link is turned around, and the fee link (1, 2, 3, 4) is read back with
  // its source and audit sides exchanged.
  TProjectData::LoadByAuditRole(p, 0);
  ASSERT_NE(p.get(), reviewer);
  EXPECT_EQ(p->PrjInfo()->AuditRole, 0);
  EXPECT_EQ(p->SndPrjData(), reviewer);
  EXPECT_NE(p->AuditXMJJList()->FindByAuditID(p->XMJJList()->Rows(1)->ID()), nullptr);
  EXPECT_EQ(p->AuditXMJJList()->FindBySndID(900)->AudID, p->XMJJList()->Rows(1)->ID());
  TAuditFee* turned = p->AuditFeeList()->Rows(p->AuditFeeList()->Count() - 1);
  EXPECT_EQ(turned->SrcFeeFileID, 3);
  EXPECT_EQ(turned->AuditId, 2);

  TProjectData::LoadByAuditRole(p, 1);
  EXPECT_EQ(p.get(), reviewer);
  EXPECT_EQ(p->AuditXMJJList()->FindByAuditID(900)->SndID, p->XMJJList()->Rows(1)->ID());

  // Restart: back to the preparer's copy, review state dropped, then a fresh review.
  TProjectData::SaveAsAuditPrj(p, true);
  EXPECT_EQ(p->PrjInfo()->AuditRole, 1);
  EXPECT_EQ(p->AuditXMJJList()->FindByAuditID(900), nullptr);
  EXPECT_EQ(p->AuditXMJJList()->Count(), p->XMJJList()->Count());
  EXPECT_EQ(p->SndPrjData()->SndPrjData(), nullptr);
}

TEST(ReviewCopies, LoadXMJJAuditPutsBackWhatTheReviewLacks) {
  std::unique_ptr<TProjectData> p = NewSampleProject(11, 30);
  TProjectData::SaveAsAuditPrj(p, false);
  TProjectData& snd = *p->SndPrjData();

  // The reviewer removed a quota item, and a resource only it used, and its link.
  TXMJJ* quota = nullptr;
  // Takes the last type-10 item that has composition rows; that item's resource is then deleted
  // from the review as well.
  for (TCustomObject* o : *p->XMJJList())
    if (static_cast<TXMJJ*>(o)->ZMLX == 10 && static_cast<TXMJJ*>(o)->GLJGCList()->Count() > 0) quota = static_cast<TXMJJ*>(o);
  ASSERT_NE(quota, nullptr);
  const int32_t quotaId = quota->ID();
  TGLJGC* part = quota->GLJGCList()->Rows(0);
  const std::string code = part->GLJBH;
  const int32_t gyf = part->GYF;
  p->XMJJList()->DeleteXMJJ(quota);
  p->GLJHZList()->Delete(p->GLJHZList()->IndexOf(p->GLJHZList()->Get_GLJHZ(code, gyf)));
  p->AuditXMJJList()->Delete(p->AuditXMJJList()->IndexOf(p->AuditXMJJList()->FindBySndID(quotaId)));
  // An item of the same ID that is plainly another item stays unlinked.
  TXMJJ* other = p->XMJJList()->Rows(0);
  TXMJJ* otherSnd = snd.XMJJList()->Get_XMJJ(other->ID());
  other->ZMMC = "完全不同的名称";
  other->CKZMBH = "ZZZ";
  p->AuditXMJJList()->Delete(p->AuditXMJJList()->IndexOf(p->AuditXMJJList()->FindBySndID(other->ID())));

  // The quota item comes back with zero quantities and totals, marked with AuditStatus 1 on both
  // sides and linked both ways. Its composition rows and resource are copied into the review's own
  // summary. The renamed item with a different CKZMBH gets no link back.
  p->LoadXMJJAudit();
  TXMJJ* back = p->XMJJList()->Get_XMJJ(quotaId);
  ASSERT_NE(back, nullptr);
  TXMJJ* submitted = snd.XMJJList()->Get_XMJJ(quotaId);
  EXPECT_EQ(back->GCL, 0);
  EXPECT_EQ(back->DWGCL, 0);
  EXPECT_EQ(back->HJ[0], 0);
  EXPECT_EQ(back->AuditStatus, 1);
  EXPECT_EQ(submitted->AuditStatus, 1);
  EXPECT_EQ(back->AuditXMJJ(), submitted);
  EXPECT_EQ(submitted->AuditXMJJ(), back);
  EXPECT_EQ(back->GLJGCList()->Count(), submitted->GLJGCList()->Count());
  EXPECT_EQ(back->GLJGCList()->Rows(0)->GLJHZList(), p->GLJHZList());
  ASSERT_NE(p->GLJHZList()->Get_GLJHZ(code, gyf), nullptr);  // the resource came over too
  EXPECT_NE(p->GLJHZList()->Get_GLJHZ(code, gyf), snd.GLJHZList()->Get_GLJHZ(code, gyf));
  TAuditXMJJ* link = p->AuditXMJJList()->FindBySndID(quotaId);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->AudID, quotaId);

  EXPECT_EQ(p->AuditXMJJList()->FindBySndID(other->ID()), nullptr);
  EXPECT_EQ(otherSnd->AuditXMJJ(), nullptr);
  // Every composition row of the review points at the review's own summary.
  for (TCustomObject* o : *p->XMJJList())
    for (TCustomObject* g : *static_cast<TXMJJ*>(o)->GLJGCList())
      ASSERT_EQ(static_cast<TGLJGC*>(g)->GLJHZList(), p->GLJHZList());
}
