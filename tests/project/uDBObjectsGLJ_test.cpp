/*
 * Tests the resource-summary records and their lists, the mix-ratio rows stored under each summary
 * record, composition rows, fee-file rows, machine sub-items and their links, market-price ranges
 * and user classifications. The helpers Res and Mix build records straight into a list and return
 * the raw pointer, which stays usable while that list lives. TGLJProject is a small undo scope
 * that holds one summary list. It lets the last test bracket edits between PrepareUndo and
 * EndPrepareUndo, then compare the tree after Undo and Redo against clones taken before and after
 * the edits.
 */
#include "Share/project/uDBObjectsGLJ.h"

#include <gtest/gtest.h>

#include "Share/core/uZELKConst.h"
#include "interfaces/uDataSet.h"
#include "tests/undo/UndoTestRecords.h"

namespace sharert {
namespace {

using undotest::TreeSame;

// An undo scope holding a resource summary only.
class TGLJProject : public TUndoProject {
  SHARERT_UNDO_CLASS(TGLJProject, TUndoProject)
public:
  // Owns the summary list; Resources and every record handed out by AddResource point into it, so
  // they must not outlive the scope.
  std::unique_ptr<TGLJHZList> GLJHZList = std::make_unique<TGLJHZList>();
#define TEST_CHILDREN_TGLJPROJECT(L) L(Resources)
  SHARERT_CHILD_LISTS(TGLJProject, TEST_CHILDREN_TGLJPROJECT, "Error ListIndex", "TGLJProject no such list")
  TGLJHZList* Resources() const { return GLJHZList.get(); }
  // Used as a before/after snapshot in the undo test; the relink step runs only after
  // CloneListInto has filled the copy's list, so it sees every copied record.
  TBaseUndoObject* DoClone() const override {
    auto* c = new TGLJProject;
    CloneListInto(*GLJHZList, *c->GLJHZList);
    c->GLJHZList->RelinkMixRatios();
    return c;
  }
  // Gives the test access to the undo manager that PrepareUndo, Undo and Redo go through.
  TUndoManager* M() const { return UndoManager(); }
  // Appends the new record to the scope's list, which receives the pointer; the return value lets
  // the caller attach mix-ratio rows or edit prices inside an undo bracket.
  TGLJHZ* AddResource(const std::string& Code, int32_t Gyf, double Price) {
    auto* r = new TGLJHZ;
    r->GLJBH = Code;
    r->GYF = Gyf;
    r->XXDJ = Price;
    GLJHZList->Add(r);
    return r;
  }
};

// Collects names by property index, so a comparison checks both the set of names and their
// declared order.
std::vector<std::string> PropNames(const TBaseUndoObject& o) {
  std::vector<std::string> r;
  for (int32_t i = 0; i < o.GetPropertyCount(); ++i) r.push_back(o.GetPropertyName(i));
  return r;
}

// HJ defaults to 0; only the sort test passes distinct values to order by.
TGLJHZ* Res(TGLJHZList& L, const std::string& code, int32_t gyf, double hj = 0) {
  auto* r = new TGLJHZ;
  r->GLJBH = code;
  r->GYF = gyf;
  r->HJ = hj;
  L.Add(r);
  return r;
}

// The ID is the current row count plus one, so rows added to a fresh list get 1, 2, 3; GLJBH and
// GYF copy the owner's key so each row names its owner, while the PHBCL_ fields name the
// component.
TGLJPHB* Mix(TGLJHZ* owner, const std::string& code, int32_t gyf, double qty) {
  auto* p = new TGLJPHB;
  p->ID = owner->PHBList()->Count() + 1;
  p->GLJBH = owner->GLJBH;
  p->GYF = owner->GYF;
  p->PHBCL_BH = code;
  p->PHBCL_GYF = gyf;
  p->GCL = qty;
  owner->PHBList()->Add(p);
  return p;
}

// PublishedCount equals the full list length, so every property here is published; the defaults
// checked are ZDTJ true, YSJL 5, SFBC false, AdjustXS 1, and the record has exactly one child
// list.
TEST(GLJHZ, PropertiesInDeclaredOrderWithDefaults) {
  TGLJHZ r;
  const std::vector<std::string> expected = {
      "GLJBH", "GYF", "GLJMC", "GLJMC_SX", "GG", "GCL", "GLLX", "DW", "DEDJ", "XXDJ", "GYJ", "YSJ", "JSJ", "GSJ",
      "JC", "HJ", "SCBH", "SCXS", "SFTC", "SFFJ", "ZDTJ", "ZYCL", "SCD", "SCCJ", "CSXM_GCL", "STXM_GCL",
      "QTXM_GCL", "CKDEKID", "CKGLJBH", "CBFL", "Sequence", "Visible", "WasteRate", "PB_GCL", "DelFlag", "ZGJCL",
      "ZGJCLCode", "ExamMaterialCode", "ExamJGCLCode", "ExamYGCLCode", "Tender_GCL", "isManualedZYCL", "GLJFL",
      "YSJL", "LockPrice", "FYFL", "LockDeHL", "NotCalYH", "SFBC", "AuditStatus", "AuditRemark", "AdjustXS",
      "JDYG", "HaveOnlineQry"};
  EXPECT_EQ(PropNames(r), expected);
  EXPECT_EQ(r.PropList()->PublishedCount, int32_t(expected.size()));
  EXPECT_EQ(r.PropTypeKind(r.IndexOfProp("GYF")), ptkInteger);
  EXPECT_EQ(r.PropTypeKind(r.IndexOfProp("ZDTJ")), ptkBoolean);
  EXPECT_EQ(r.PropTypeKind(r.IndexOfProp("HJ")), ptkFloat);
  EXPECT_EQ(r.GetPropValue("ZDTJ"), Variant(true));
  EXPECT_EQ(r.GetPropValue("YSJL"), Variant(5.0));
  EXPECT_EQ(r.GetPropValue("SFBC"), Variant(false));
  EXPECT_EQ(r.GetPropValue("AdjustXS"), Variant(1.0));
  EXPECT_EQ(r.ObjListCount(), 1);
}

// Code "C001" has one record per party; without a party argument the GYF_Y record wins, and a
// party argument picks exactly. Matching ignores case but is not a prefix match, so "C00" finds
// nothing. The name/spec/unit overload also ignores case in GG and DW.
TEST(GLJHZList, KeyLookupsPreferContractorAndIgnoreCase) {
  TGLJHZList L;
  TGLJHZ* client = Res(L, "C001", GYF_J.Code);
  TGLJHZ* contractor = Res(L, "C001", GYF_Y.Code);
  TGLJHZ* onlyClient = Res(L, "M9", GYF_J.Code);
  EXPECT_EQ(L.Get_GLJHZ("c001"), contractor);
  EXPECT_EQ(L.Get_GLJHZ("c001", GYF_J.Code), client);
  EXPECT_EQ(L.Get_GLJHZ("m9"), onlyClient);
  EXPECT_EQ(L.Get_GLJHZ("m9", GYF_Y.Code), nullptr);
  EXPECT_EQ(L.Get_GLJHZ("C00"), nullptr);

  contractor->GLJMC = "水泥";
  contractor->GG = "P.O 42.5";
  contractor->DW = "t";
  EXPECT_EQ(L.Get_GLJHZ("水泥", "p.o 42.5", "T"), contractor);
  EXPECT_EQ(L.Get_GLJHZ("水泥", "P.O 32.5", "t"), nullptr);
}

// The code loses a numeric suffix after its first underscore, then gets the smallest free "_n"
// starting at 1. Example: existing ABC_1 and ABC_2 with input "ABC_2" give base "ABC"; _1 and _2
// are taken, so the result is "ABC_3".
TEST(GLJHZList, GetNewBHStripsNumberedSuffixAndFindsFreeCode) {
  struct Case {
    std::vector<std::string> existing;
    std::string code;
    std::string expected;
  };
  const Case cases[] = {
      {{}, "ABC_2", "ABC_1"},
      {{"ABC_1", "ABC_2"}, "ABC_2", "ABC_3"},
      {{"abc_1"}, "ABC", "ABC_2"},           // taken without regard to case
      {{}, "A_B", "A_B_1"},                  // text after the first "_" is no number
      {{}, "X_1_2", "X_1_2_1"},              // "1_2" is no number either
      {{"K_1"}, "K", "K_2"},
  };
  for (const Case& c : cases) {
    TGLJHZList L;
    // Existing codes alternate between the two parties, so the cases show that a code counts as
    // taken whichever party holds it.
    for (size_t i = 0; i < c.existing.size(); ++i) Res(L, c.existing[i], i % 2 ? GYF_J.Code : GYF_Y.Code);
    EXPECT_EQ(L.GetNewBH(c.code), c.expected) << c.code;
  }
  TGLJHZList L;
  Res(L, "Q_1", GYF_J.Code);  // a client's record blocks the code too
  EXPECT_EQ(L.GetNewBH("Q"), "Q_2");
}

// SortByHJDesc puts B2 (HJ 10) first and orders the three HJ-2 ties a, b, C, which is case-blind
// code order rather than insertion order. FullSort then places the GYF_J record b after the three
// GYF_Y records, which stay in case-blind code order.
TEST(GLJHZList, Sorts) {
  TGLJHZList L;
  Res(L, "b", GYF_J.Code, 2);
  Res(L, "B2", GYF_Y.Code, 10);
  Res(L, "a", GYF_Y.Code, 2);
  Res(L, "C", GYF_Y.Code, 2);
  L.SortByHJDesc();
  std::vector<std::string> codes;
  for (int32_t i = 0; i < L.Count(); ++i) codes.push_back(L.GetRows(i)->GLJBH);
  EXPECT_EQ(codes, (std::vector<std::string>{"B2", "a", "b", "C"}));
  L.FullSort();
  codes.clear();
  for (int32_t i = 0; i < L.Count(); ++i) codes.push_back(L.GetRows(i)->GLJBH);
  EXPECT_EQ(codes, (std::vector<std::string>{"a", "B2", "C", "b"}));
}

TEST(GLJHZ, EqualToComparesPricesTextsAndMixRatios) {
  TGLJHZList L;
  TGLJHZ* a = Res(L, "P1", 0);
  TGLJHZ* b = Res(L, "P1", 1);
  for (TGLJHZ* r : {a, b}) {
    r->XXDJ = 10;
    r->DEDJ = 8;
    r->GLJMC = "砂浆";
    r->DW = "m3";
  }
  b->XXDJ = 10.00005;
  b->DW = "M3";
  Mix(a, "S1", 0, 1.5);
  Mix(a, "c2", 1, 0.3);
  Mix(b, "C2", 1, 0.30001);
  Mix(b, "s1", 0, 1.5);
  EXPECT_TRUE(a->EqualTo(b));
  // Both mix-ratio lists stay sorted by component key.
  EXPECT_EQ(a->PHBList()->GetRows(0)->PHBCL_BH, "c2");
  EXPECT_EQ(b->PHBList()->GetRows(0)->PHBCL_BH, "C2");

  b->PHBList()->GetRows(1)->GCL = 1.6;
  EXPECT_FALSE(a->EqualTo(b));
  b->PHBList()->GetRows(1)->GCL = 1.5;
  b->PHBList()->GetRows(1)->PHBCL_GYF = 1;
  EXPECT_FALSE(a->EqualTo(b));
  b->PHBList()->GetRows(1)->PHBCL_GYF = 0;
  Mix(b, "X", 0, 1);
  EXPECT_FALSE(a->EqualTo(b));
  // The extra row is removed by the ID that Get_PHB finds, which brings b back to its equal state.
  b->PHBList()->DeleteItem(b->PHBList()->Get_PHB("X", 0)->ID);
  EXPECT_TRUE(a->EqualTo(b));
  b->DEDJ = 8.001;
  EXPECT_FALSE(a->EqualTo(b));
  EXPECT_FALSE(a->EqualTo(nullptr));
}

// Get_PHB by code needs the exact case plus the component party; the int overload looks rows up by
// ID. DeleteItem reports false once the ID is gone.
TEST(PHBList, LookupsAndDelete) {
  TGLJHZList L;
  TGLJHZ* m = Res(L, "M", 0);
  TGLJHZ* sand = Res(L, "S1", 0);
  Mix(m, "S1", 0, 1);
  Mix(m, "S1", 1, 2);
  // Each row is given the summary list, because Get_GLJHZ resolves the component through it; S1
  // with party 1 has no summary record, so it yields null.
  for (int32_t i = 0; i < m->PHBList()->Count(); ++i) m->PHBList()->GetRows(i)->SetGLJHZList(&L);
  EXPECT_EQ(m->PHBList()->Get_PHB("S1", 1)->GCL, 2);
  EXPECT_EQ(m->PHBList()->Get_PHB("s1", 0), nullptr);  // exact code
  EXPECT_EQ(m->PHBList()->Get_PHB(2)->PHBCL_GYF, 1);
  EXPECT_EQ(m->PHBList()->Get_PHB("S1", 0)->Get_GLJHZ(), sand);
  EXPECT_EQ(m->PHBList()->Get_PHB("S1", 1)->Get_GLJHZ(), nullptr);
  EXPECT_TRUE(m->PHBList()->DeleteItem(1));
  EXPECT_FALSE(m->PHBList()->DeleteItem(1));
  EXPECT_EQ(m->PHBList()->Count(), 1);
}

// The clone's row is a distinct object, and editing its GCL leaves the source at 1.25. List index
// 1 throws because the record has only list 0.
TEST(GLJHZ, CloneCopiesMixRatiosDeeply) {
  TGLJHZList L;
  TGLJHZ* m = Res(L, "M", 0, 3);
  m->GLJMC = "混凝土";
  Mix(m, "S1", 0, 1.25);
  std::unique_ptr<TBaseUndoObject> c(m->Clone());
  auto* copy = static_cast<TGLJHZ*>(c.get());
  EXPECT_TRUE(TreeSame(m, copy));
  ASSERT_EQ(copy->PHBList()->Count(), 1);
  EXPECT_NE(copy->PHBList()->GetRows(0), m->PHBList()->GetRows(0));
  copy->PHBList()->GetRows(0)->GCL = 9;
  EXPECT_EQ(m->PHBList()->GetRows(0)->GCL, 1.25);
  EXPECT_THROW(m->GetObject(1, 0), TUndoException);
}

// The dataset gets one column per published property, typed by property kind. It also gets one
// unrelated column and lacks SCCJ, so loading skips the missing column and leaves SCCJ as it was
// ("kept"). SCCJ is cleared before SameTo because r never set it.
TEST(GLJHZ, LegacyTableRoundTripAndLibraryCopy) {
  TGLJHZ r;
  r.GLJBH = "R001";
  r.GYF = 1;
  r.GLJMC = "综合工日";
  r.GLLX = 1;
  r.XXDJ = 88.5;
  r.ZYCL = true;
  r.AuditRemark = "ok";
  TMemDataSet ds;
  for (int32_t i = 0; i < r.PropList()->PublishedCount; ++i) {
    TFieldType t = TFieldType::ftString;
    switch (r.PropTypeKind(i)) {
      case ptkInteger: t = TFieldType::ftInteger; break;
      case ptkFloat: t = TFieldType::ftFloat; break;
      case ptkBoolean: t = TFieldType::ftBoolean; break;
      default: break;
    }
    if (r.GetPropertyName(i) != "SCCJ") ds.AddField(r.GetPropertyName(i), t);  // one column missing
  }
  ds.AddField("Unrelated", TFieldType::ftString);
  ds.Open();
  r.WriteToGLJHZ(&ds);
  EXPECT_EQ(ds.RecordCount(), 1);
  ds.First();
  TGLJHZ back;
  back.SCCJ = "kept";
  back.LoadFromGLJHZ(&ds);
  EXPECT_EQ(back.SCCJ, "kept");
  back.SCCJ.clear();
  EXPECT_TRUE(back.SameTo(&r, false));

  // A library record with a subset of the properties, under the same names.
  TGLJPHB lib;
  lib.GLJBH = "x";
  // The copy into a library record goes by property name: the name GLJBH exists on both sides, so
  // "x" is overwritten with r's code.
  r.WriteToSysGLJHZ(&lib);
  EXPECT_EQ(lib.GLJBH, "R001");
  EXPECT_EQ(lib.GYF, 1);
  EXPECT_EQ(lib.GCL, 0);
}

// DJ is a property that is not storable, so WriteMatrixColumns leaves it out; CalTotal starts out
// true.
TEST(GLJGC, PropertiesAndDJNotStored) {
  TGLJGC g;
  EXPECT_EQ(PropNames(g), (std::vector<std::string>{"ID", "GLJBH", "GYF", "GCL", "GLLX", "DJ", "FXBH", "Sequence",
                                                     "Visible", "LockGCL", "XMJJ_ID", "HSLX", "BaseGCL",
                                                     "CalTotal"}));
  EXPECT_FALSE(g.FindProp("DJ")->Storable);
  EXPECT_TRUE(g.FindProp("GCL")->Storable);
  EXPECT_TRUE(g.CalTotal);
  TMatrix m;
  g.WriteMatrixColumns(&m);
  EXPECT_EQ(m.GetColumn("DJ"), nullptr);
  EXPECT_NE(m.GetColumn("GCL"), nullptr);
}

// NewID and GetMaxSequence both return the maximum plus one, and 1 on an empty list: IDs 4, 2, 7
// give 8 and sequences 1, 3, 5 give 6. The string_view lookup ignores case and returns the first
// row in list order. The code-and-party overload needs the exact code.
TEST(GLJGCList, LookupsNumbersInsertionAndAuditLinks) {
  TGLJHZList summary;
  TGLJHZ* cement = Res(summary, "C1", 1);
  TGLJGCList L;
  auto row = [&](int32_t id, const std::string& code, int32_t gyf, int32_t seq) {
    auto* g = new TGLJGC(&summary);
    g->ID = id;
    g->GLJBH = code;
    g->GYF = gyf;
    g->Sequence = seq;
    return g;
  };
  EXPECT_EQ(L.NewID(), 1);
  EXPECT_EQ(L.GetMaxSequence(), 1);
  L.Add(row(4, "c1", 0, 1));
  L.Add(row(2, "C1", 1, 3));
  L.Add(row(7, "R2", 0, 5));
  EXPECT_EQ(L.NewID(), 8);
  EXPECT_EQ(L.GetMaxSequence(), 6);
  EXPECT_EQ(L.Get_GLJGC(2)->GLJBH, "C1");
  EXPECT_EQ(L.Get_GLJGC(std::string_view("C1"))->ID, 4);  // case-blind, first
  EXPECT_EQ(L.Get_GLJGC("C1", 1)->ID, 2);
  EXPECT_EQ(L.Get_GLJGC("c1", 1), nullptr);  // exact code with the party
  EXPECT_EQ(L.Get_GLJGC(2)->Get_GLJHZ(), cement);

  // InsGLJGC places each row by Sequence, and a row goes after existing rows of equal Sequence.
  // Starting from 4(1), 2(3), 7(5): 9(4) goes before 7, 10(0) goes to the front, and 11(3) goes
  // after 2, which gives 10, 4, 2, 11, 9, 7.
  L.InsGLJGC(row(9, "M", 0, 4));
  L.InsGLJGC(row(10, "N", 0, 0));
  L.InsGLJGC(row(11, "E", 0, 3));
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < L.Count(); ++i) ids.push_back(L.GetRows(i)->ID);
  EXPECT_EQ(ids, (std::vector<int32_t>{10, 4, 2, 11, 9, 7}));
  EXPECT_TRUE(L.DeleteItem(11));
  EXPECT_FALSE(L.DeleteItem(11));

  // Both C1 rows link to the first audit row, whatever their case or party; R2 has no audit row
  // with its code and stays unlinked.
  TGLJGCList audit;
  audit.Add(row(1, "C1", 0, 1));
  audit.Add(row(2, "c1", 1, 2));
  L.LinkToAudit(&audit);
  EXPECT_EQ(L.Get_GLJGC(4)->AuditGLJGC(), audit.GetRows(0));  // same code and party
  EXPECT_EQ(L.Get_GLJGC(2)->AuditGLJGC(), audit.GetRows(0));  // "C1"/1 only by code
  EXPECT_EQ(L.Get_GLJGC(7)->AuditGLJGC(), nullptr);
}

// The lookup needs the exact code and party; the clone keeps the summary list given to the
// constructor, so it resolves the same record.
TEST(FeeFileGljhz, ExactLookupAndSummary) {
  TGLJHZList summary;
  TGLJHZ* r = Res(summary, "A", 0);
  TFeeFileGljhzList L;
  auto* f = new TFeeFileGljhz(&summary);
  f->GLJBH = "A";
  L.Add(f);
  EXPECT_EQ(f->GCL, 0);
  EXPECT_EQ(L.GetFeeFileGljhz("A", 0), f);
  EXPECT_EQ(L.GetFeeFileGljhz("a", 0), nullptr);
  EXPECT_EQ(L.GetFeeFileGljhz("A", 1), nullptr);
  EXPECT_EQ(f->Get_GLJHZ(), r);
  std::unique_ptr<TBaseUndoObject> c(f->Clone());
  EXPECT_EQ(static_cast<TFeeFileGljhz*>(c.get())->Get_GLJHZ(), r);
}

// NewID is the highest ID plus one (6 gives 7). FindJXZM matches code, CKZMID and the measure
// flag. XMJJ_PID is compared only when the flag is set: pid 99 still finds a, while pid 8 picks c
// over b.
TEST(JXZM, SubItemsLinksAndComponents) {
  TGLJHZList summary;
  TGLJHZ* contractor = Res(summary, "J1", 0);
  Res(summary, "J2", 1);
  TJXZMList L;
  auto sub = [&](int32_t id, const std::string& code, int32_t zm, bool csde, int32_t pid) {
    auto* j = new TJXZM;
    j->ID = id;
    j->ZMBH = code;
    j->CKZMID = zm;
    j->isCSDE = csde;
    j->XMJJ_PID = pid;
    L.Add(j);
    return j;
  };
  EXPECT_EQ(L.NewID(), 1);
  TJXZM* a = sub(3, "990101", 11, false, 5);
  TJXZM* b = sub(4, "990101", 11, true, 7);
  TJXZM* c = sub(6, "990101", 11, true, 8);
  EXPECT_EQ(L.NewID(), 7);
  EXPECT_EQ(L.FindJXZM(4), b);
  EXPECT_EQ(L.FindJXZM("990101", 11, false, 99), a);  // the tag counts for measure items only
  EXPECT_EQ(L.FindJXZM("990101", 11, true, 8), c);
  EXPECT_EQ(L.FindJXZM("990101", 12, false, 0), nullptr);

  auto* gc = new TJXZMGC(&summary);
  gc->GLJBH = "J1";
  a->JXZMGCList()->Add(gc);
  auto* gc2 = new TJXZMGC(&summary);
  // J1 is stored with party 0 and J2 with party 1; only the party-0 record resolves here.
  gc2->GLJBH = "J2";  // only a client's record: not the contractor's
  a->JXZMGCList()->Add(gc2);
  EXPECT_EQ(gc->Get_GLJHZ(), contractor);
  EXPECT_EQ(gc2->Get_GLJHZ(), nullptr);
  std::unique_ptr<TBaseUndoObject> copy(a->Clone());
  EXPECT_TRUE(TreeSame(a, copy.get()));
  // The sub-item has one child list, so asking for the count of list 1 throws.
  EXPECT_EQ(a->ObjListCount(), 1);
  EXPECT_THROW(a->ObjectCount(1), TUndoException);

  // AddRow takes the item ID, then the sub-item ID. Each Load call refills the output list instead
  // of appending: both calls leave 2 rows. InitState sets State to 3, and loading into an owning
  // list raises an Exception.
  TJXZM_GLDEList links;
  TJXZM_GLDE* l1 = links.AddRow(100, 3);
  links.AddRow(100, 4);
  links.AddRow(101, 3);
  EXPECT_TRUE(l1->Enabled);
  EXPECT_EQ(links.GetJXZM_GLDE(100, 4), links.GetRows(1));
  EXPECT_EQ(links.GetJXZM_GLDE(101, 4), nullptr);
  TCustomObjList out(false);
  links.LoadXMJJ_JXZM(3, &out);
  EXPECT_EQ(out.Count(), 2);
  links.LoadJXZM_XMJJ(100, &out);
  EXPECT_EQ(out.Count(), 2);
  links.InitState();
  EXPECT_EQ(l1->State, 3);
  links.DeleteItem(l1);
  EXPECT_EQ(links.Count(), 2);
  TCustomObjList owning(true);
  EXPECT_THROW(links.LoadJXZM_XMJJ(100, &owning), Exception);
}

// Both dates are cut back to the first day of their month, and StartYear and StartMonth follow the
// start date. Rate is stored under the column "Value", and the column lookup ignores case. A
// number too large for any calendar month sets the date to 0.
TEST(MarketPrices, RangesKeepMonthsAndStoreRateAsValue) {
  TMktPrcRange r;
  EXPECT_EQ(r.GetPropValue("StartDate"), Variant(0.0));
  r.SetStartDate(EncodeDateTime(2013, 12, 25, 14, 30));
  r.SetEndDate(EncodeDateTime(2014, 3, 31));
  EXPECT_EQ(r.GetStartDate(), EncodeDateTime(2013, 12, 1));
  EXPECT_EQ(r.GetEndDate(), EncodeDateTime(2014, 3, 1));
  EXPECT_EQ(r.StartYear, 2013);
  EXPECT_EQ(r.StartMonth, 12);
  r.SetPropValue("Rate", 0.6);
  EXPECT_EQ(r.ColumnOfProp(r.IndexOfProp("Rate")), "Value");
  EXPECT_EQ(r.GetDBFieldValue("Value"), Variant(0.6));
  EXPECT_EQ(r.PropByColumn("value"), "Rate");
  r.SetStartDate(1e300);  // no calendar month: no date
  EXPECT_EQ(r.GetStartDate(), 0.0);

  TMktPrcFile f;
  // GetRate reads Value after trimming spaces; text that is not a number yields 0. SetRate writes
  // the shortest form, "0.1" and "2" rather than padded decimals.
  f.Value = " 0.25 ";
  EXPECT_EQ(f.GetRate(), 0.25);
  f.Value = "2013年第3期";
  EXPECT_EQ(f.GetRate(), 0.0);
  f.SetRate(0.1);
  EXPECT_EQ(f.Value, "0.1");
  f.SetRate(2);
  EXPECT_EQ(f.Value, "2");

  TMarketPrice p;
  EXPECT_EQ(PropNames(p), (std::vector<std::string>{"GLJBH", "DEKID", "GLJMC", "GG", "XXDJ", "DW"}));
  EXPECT_EQ(p.PropTypeKind(p.IndexOfProp("DEKID")), ptkString);
}

// The properties Lable and FLType are stored under the columns Label and Type; the matrix gets
// only the stored column names.
TEST(UserGLJFL, StoredColumnNames) {
  TUserGLJFL c;
  c.Lable = "主要材料";
  c.FLType = 2;
  EXPECT_EQ(PropNames(c), (std::vector<std::string>{"ID", "Lable", "FLType", "VarCode", "Condition"}));
  EXPECT_EQ(c.GetDBFieldValue("Label"), Variant("主要材料"));
  EXPECT_EQ(c.GetDBFieldValue("Type"), Variant(2));
  TMatrix m;
  c.WriteMatrixColumns(&m);
  EXPECT_NE(m.GetColumn("Label"), nullptr);
  EXPECT_EQ(m.GetColumn("Lable"), nullptr);
  TUserGLJFLDetail d;
  EXPECT_EQ(PropNames(d), (std::vector<std::string>{"ID", "GLJBH", "GYF"}));
}

// Snapshots are taken before PrepareUndo and after EndPrepareUndo. The bracket covers a row edit,
// a row delete, a new row, a price change and a new resource, so Undo and Redo must restore each
// of them; where receives the spot of any mismatch.
TEST(GLJHZUndo, MixRatioEditsUndoAndRedo) {
  TGLJProject p;
  TGLJHZ* m = p.AddResource("M1", 0, 300);
  Mix(m, "S1", 0, 1.1);
  Mix(m, "W", 0, 0.3);
  std::unique_ptr<TBaseUndoObject> before(p.DoClone());

  ASSERT_TRUE(p.M()->PrepareUndo(&p, "mix"));
  m->PHBList()->GetRows(0)->GCL = 1.2;
  m->PHBList()->DeleteItem(2);
  Mix(m, "C", 1, 0.5);
  m->XXDJ = 310;
  p.AddResource("N", 1, 1);
  p.M()->EndPrepareUndo();
  std::unique_ptr<TBaseUndoObject> after(p.DoClone());
  ASSERT_TRUE(p.M()->CanUndo());

  std::string where;
  p.M()->Undo();
  EXPECT_TRUE(TreeSame(&p, before.get(), &where)) << where;
  p.M()->Redo();
  EXPECT_TRUE(TreeSame(&p, after.get(), &where)) << where;
}

}  // namespace
}  // namespace sharert
