/*
 * Tests the TXMJJ record and the TXMJJList container. The list keeps records in Sequence order,
 * indexes them by ID and PID, and links them into a parent/child tree when STRUCTURAL_TABLE is on
 * while the list is built. The first tests check one record's property table, defaults, cloning,
 * extension text and dataset round trips. The list tests build a small hierarchy with
 * TItemsProject and BuildSample, then check lookups, child loading, deletion, levels and bulk
 * updates against ExpectIndexesConsistent. The undo tests keep a DoClone deep copy after each
 * recorded command and require Undo, Redo and GotoIndex to reproduce every copy under TreeSame.
 */
#include "Share/project/uDBObjectsXMJJ.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "Share/core/uZELKConst.h"
#include "interfaces/uDataSet.h"
#include "tests/project/ItemsTestProject.h"

namespace sharert {
namespace {

using itemstest::ExpectIndexesConsistent;
using itemstest::TItemsProject;
using itemstest::TreeSame;

// Every entry is cast to TXMJJ without a check, so only lists that hold items may be passed in.
std::vector<int32_t> Ids(const TCustomObjList& L) {
  std::vector<int32_t> r;
  for (TCustomObject* o : L) r.push_back(static_cast<TXMJJ*>(o)->ID());
  return r;
}

// Turns the structural-table switch on for one test (tree mode of new item lists).
struct StructuralTable {
  // The member initializer runs before the constructor body, so the previous global value is
  // captured before it is overwritten. The destructor puts it back, so later tests see the
  // original mode.
  bool saved = STRUCTURAL_TABLE;
  StructuralTable() { STRUCTURAL_TABLE = true; }
  ~StructuralTable() { STRUCTURAL_TABLE = saved; }
};

// A section 1 with bill item 2 (children 3 and 4) and section 5 (child 6), and a root 7.
//   1 (section)         seq 1
//     2 (bill)          seq 2
//       4 (quota)       seq 3
//       3 (quota)       seq 4
//     5 (section)       seq 5
//       6 (quota)       seq 6
//   7 (section)         seq 7
void BuildSample(TItemsProject& p) {
  p.AddItem(1, 0, 1, ZMLX_FB.Code);
  p.AddItem(2, 1, 2, ZMLX_QD.Code);
  // Item 3 is added before item 4 but gets the larger sequence. Any listing ordered by Sequence
  // therefore yields 4 before 3, as the child tests expect.
  p.AddItem(3, 2, 4);
  p.AddItem(4, 2, 3);
  p.AddItem(5, 1, 5, ZMLX_FB.Code);
  p.AddItem(6, 5, 6);
  p.AddItem(7, 0, 7, ZMLX_FB.Code);
}

// Published properties come first in a fixed order, ending with ExtendInfos. The unpublished float
// amounts follow.
TEST(XMJJ, PropertyListPublishedThenAmounts) {
  TXMJJ x;
  const TUndoPropList* l = x.PropList();
  const std::vector<std::string> head = {"ID", "PID", "ZMBH", "ZMMC", "GCLBDS", "DWGCL", "GCL", "DW", "LockPrice",
                                         "JJ", "FBID", "ZMLX", "FYFL", "ZJQXZ", "JDQXZ", "CalPriceExprID"};
  for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(x.GetPropertyName(int32_t(i)), head[i]);
  EXPECT_EQ(x.GetPropertyName(l->PublishedCount - 1), "ExtendInfos");
  // These pin neighbours in the published order: BSGD directly follows TXMJJ_PrcAnal, and CZYSGD
  // directly follows SCJXF.
  EXPECT_EQ(x.GetPropertyName(x.IndexOfProp("TXMJJ_PrcAnal") + 1), "BSGD");
  EXPECT_EQ(x.GetPropertyName(x.IndexOfProp("SCJXF") + 1), "CZYSGD");
  const int32_t n = l->PublishedCount;
  EXPECT_EQ(n, 74);
  ASSERT_EQ(l->Count(), n + TXMJJ::kAmountProps);
  // The amount slots start at n. DJ and DJ1..DJ12 take 13 slots (n..n+12) and HJ..HJ12 the next 13
  // (n+13..n+25). XS1..XS8 then start at n+26, so XS8 lands at n+33.
  EXPECT_EQ(x.GetPropertyName(n), "DJ");
  EXPECT_EQ(x.GetPropertyName(n + 1), "DJ1");
  EXPECT_EQ(x.GetPropertyName(n + 12), "DJ12");
  EXPECT_EQ(x.GetPropertyName(n + 13), "HJ");
  EXPECT_EQ(x.GetPropertyName(n + 25), "HJ12");
  EXPECT_EQ(x.GetPropertyName(n + 26), "XS1");
  EXPECT_EQ(x.GetPropertyName(n + 33), "XS8");
  // Every slot after the published block must be unpublished, storable and float, whatever
  // kAmountProps holds.
  for (int32_t i = n; i < l->Count(); ++i) {
    EXPECT_FALSE((*l)[i]->Published);
    EXPECT_TRUE((*l)[i]->Storable);
    EXPECT_EQ(x.PropTypeKind(i), ptkFloat);
  }
  // These four are published but not stored, unlike an ordinary field such as ZMBH.
  for (const char* n : {"Calculated", "JXLX", "XMTZ", "GZNR"}) EXPECT_FALSE(x.FindProp(n)->Storable) << n;
  EXPECT_TRUE(x.FindProp("ZMBH")->Storable);
  EXPECT_EQ(x.PropTypeKind(x.IndexOfProp("ZMLX")), ptkInteger);
  EXPECT_EQ(x.PropTypeKind(x.IndexOfProp("Show")), ptkBoolean);
}

TEST(XMJJ, DefaultsAndAmountAccess) {
  TXMJJ x;
  EXPECT_TRUE(x.Show);
  EXPECT_TRUE(x.Visible);
  EXPECT_TRUE(x.CalTotal);
  EXPECT_FALSE(x.DelFlag);
  EXPECT_EQ(x.Tariff, 100);
  EXPECT_EQ(x.XMTZ, "This is a null String!!");
  EXPECT_EQ(x.GZNR, "This is a null String!!");
  // The factors have mixed defaults: XS1 and XS5 start at 1, XS4 at 100 and XS6 at 0.
  EXPECT_EQ(x.GetPropValue("XS1"), Variant(1.0));
  EXPECT_EQ(x.GetPropValue("XS4"), Variant(100.0));
  EXPECT_EQ(x.GetPropValue("XS5"), Variant(1.0));
  EXPECT_EQ(x.GetPropValue("XS6"), Variant(0.0));
  EXPECT_EQ(x.GetPropValue("HJ12"), Variant(0.0));

  // Amount names map to array slots. A bare "DJ" is DJ[0] and "HJ3" is HJ[3]. XS counts from 1, so
  // "XS8" is XS[7]. The string "7.25" is converted to a float on the way in.
  x.SetPropValue("HJ3", 12.5);
  x.SetPropValue("DJ", "7.25");
  EXPECT_EQ(x.HJ[3], 12.5);
  EXPECT_EQ(x.DJ[0], 7.25);
  EXPECT_EQ(x.Get_FloatProp(x.IndexOfProp("HJ3")), 12.5);
  x.Set_FloatProp(x.IndexOfProp("XS8"), 3);
  EXPECT_EQ(x.XS[7], 3);

  // A storage sized to the full property count is rejected on both read and write. The two
  // messages differ only by the trailing "s" on the setter's text.
  TUndoPropStorage s(x.GetPropertyCount());
  try {
    x.GetPropertyValue(s);
    FAIL();
  } catch (const TUndoException& e) {
    EXPECT_STREQ(e.what(), "TXMJJ 属性过界");
  }
  try {
    x.SetPropertyValue(s);
    FAIL();
  } catch (const TUndoException& e) {
    EXPECT_STREQ(e.what(), "TXMJJ 属性过界s");
  }
}

// Cloning must copy values and all four detail lists into new row objects.
TEST(XMJJ, CloneAssignAndDetailLists) {
  TGLJHZList summary;
  TXMJJ x;
  x.SetID(5);
  x.ZMMC = "挖土方";
  x.HJ[2] = 4;
  x.XS[0] = 0.9;
  x.WorkHJ()[1] = 77;
  x.SetTXMJJ_PrcAnal("{...}");
  // The composition row is built against summary. The clone's row must still report &summary, so
  // the clone shares the summary list instead of copying it.
  auto* g = new TGLJGC(&summary);
  g->GLJBH = "R1";
  x.GLJGCList()->Add(g);
  auto* tz = new TXMTZ;
  tz->XMTZ = "土壤类别";
  x.XMTZList()->Add(tz);
  auto* pa = new TXMJJ_PrcAnal;
  pa->FeeName = "人工费";
  x.XMJJ_PrcAnalList()->Add(pa);
  x.ZNHSDetailList()->Add(new TZNHSDetail);
  std::unique_ptr<TBaseUndoObject> c(x.Clone());
  auto* copy = static_cast<TXMJJ*>(c.get());
  EXPECT_TRUE(TreeSame(&x, copy));
  EXPECT_EQ(copy->HJ[2], 4);
  EXPECT_EQ(copy->WorkHJ()[1], 0);  // working amounts are not copied
  EXPECT_EQ(copy->GetTXMJJ_PrcAnal(), "{...}");
  ASSERT_EQ(copy->GLJGCList()->Count(), 1);
  EXPECT_NE(copy->GLJGCList()->GetRows(0), g);
  EXPECT_EQ(copy->GLJGCList()->GetRows(0)->GLJHZList(), &summary);

  TXMJJ y;
  y.XMJJ_PrcAnalList()->Add(new TXMJJ_PrcAnal);
  // y starts with one price-analysis row of its own. The next checks show Assign leaves detail
  // lists untouched.
  y.Assign(&x);
  EXPECT_TRUE(y.SameTo(&x, false));
  EXPECT_EQ(y.GLJGCList()->Count(), 0);  // assigning copies values, not details
  TXMJJ blank;
  y.Assign(&blank);  // an empty price-analysis text is copied, the rows stay
  EXPECT_EQ(y.GetTXMJJ_PrcAnal(), "");
  EXPECT_EQ(y.XMJJ_PrcAnalList()->Count(), 1);

  x.SetID(9);
  // After SetID(9), this call writes 9 into XMJJ_ID on every row of the four detail lists.
  x.UpdateChildsRelation();
  EXPECT_EQ(g->XMJJ_ID, 9);
  EXPECT_EQ(tz->XMJJ_ID, 9);
  EXPECT_EQ(pa->XMJJ_ID, 9);
  EXPECT_EQ(x.ZNHSDetailList()->GetRows(0)->XMJJ_ID, 9);

  // The detail lists are reachable by index 0..3; index 1 is the XMTZ list and 3 the
  // price-analysis list. Indexes 4 and -1 throw, while a fresh record answers 0 and nullptr
  // instead of throwing.
  EXPECT_EQ(x.ObjListCount(), 4);
  for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(x.ObjectCount(k), 1);
  EXPECT_EQ(x.GetObject(1, 0), tz);
  EXPECT_EQ(x.GetObject(3, 0), pa);
  TXMJJ fresh;  // lists that were never used count as empty
  for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(fresh.ObjectCount(k), 0);
  EXPECT_EQ(fresh.GetObject(2, 0), nullptr);
  try {
    x.ObjectCount(4);
    FAIL();
  } catch (const TUndoException& e) {
    EXPECT_STREQ(e.what(), "TXMJJ no such list");
  }
  EXPECT_THROW(x.GetObject(-1, 0), TUndoException);
}

TEST(XMJJ, PriceAnalysisTextSetter) {
  TXMJJ x;
  // The text is stored exactly as given, separators included.
  x.SetTXMJJ_PrcAnal("{a||b}");
  EXPECT_EQ(x.GetTXMJJ_PrcAnal(), "{a||b}");
  x.XMJJ_PrcAnalList()->Add(new TXMJJ_PrcAnal);
  x.SetPropValue("TXMJJ_PrcAnal", "");  // clears the list, keeps the text
  EXPECT_EQ(x.XMJJ_PrcAnalList()->Count(), 0);
  EXPECT_EQ(x.GetTXMJJ_PrcAnal(), "{a||b}");
  // Reading the property returns the stored text, not something rebuilt from the now empty row
  // list.
  EXPECT_EQ(x.GetPropValue("TXMJJ_PrcAnal"), Variant("{a||b}"));
}

// Entries are written as "[KEY]value" and joined by "|". Keys are upper-cased on write and matched
// case-insensitively on read. A key that is only a prefix, such as "AB" for "ABC", finds nothing.
TEST(XMJJ, ExtensionValues) {
  TXMJJ x;
  x.SetExtendInfo("abc", "1");
  EXPECT_EQ(x.ExtendInfos, "[ABC]1");
  x.SetExtendInfo("Key2", "两");
  EXPECT_EQ(x.ExtendInfos, "[ABC]1|[KEY2]两");
  EXPECT_EQ(x.GetExtendInfo("ABC"), "1");
  EXPECT_EQ(x.GetExtendInfo("key2"), "两");
  EXPECT_EQ(x.GetExtendInfo("AB"), "");
  // An empty value keeps the key with nothing after "]". Writing the key again replaces its value
  // in place, keeping its position before KEY2. A new key is appended at the end.
  x.SetExtendInfo("ABC", "");
  EXPECT_EQ(x.ExtendInfos, "[ABC]|[KEY2]两");
  x.SetExtendInfo("abc", "3");
  EXPECT_EQ(x.ExtendInfos, "[ABC]3|[KEY2]两");
  x.ExtendInfos = "||[K]v|";  // empty entries are dropped on the next write
  x.SetExtendInfo("n", "1");
  EXPECT_EQ(x.ExtendInfos, "[K]v|[N]1");
  // A "|" or "]" in the key, or a "|" in the value, raises Exception. The stored text is left
  // unchanged, as the last check confirms.
  EXPECT_THROW(x.SetExtendInfo("a|b", "1"), Exception);
  EXPECT_THROW(x.SetExtendInfo("a]", "1"), Exception);
  EXPECT_THROW(x.SetExtendInfo("a", "1|[B]2"), Exception);
  EXPECT_EQ(x.ExtendInfos, "[K]v|[N]1");
}

TEST(XMJJ, LegacyTableRoundTrip) {
  // make adds one dataset field per property, named after it. Integer, float and boolean kinds get
  // matching field types; every other kind becomes a string field.
  auto make = [](TXMJJ& x, TMemDataSet& ds) {
    for (int32_t i = 0; i < x.GetPropertyCount(); ++i) {
      TFieldType t = TFieldType::ftString;
      switch (x.PropTypeKind(i)) {
        case ptkInteger: t = TFieldType::ftInteger; break;
        case ptkFloat: t = TFieldType::ftFloat; break;
        case ptkBoolean: t = TFieldType::ftBoolean; break;
        default: break;
      }
      ds.AddField(x.GetPropertyName(i), t);
    }
    ds.Open();
  };
  TXMJJ x;
  x.SetID(3);
  x.SetPID(1);
  x.ZMBH = "1-1";
  x.ZMMC = "人工挖土方";
  x.ZMLX = ZMLX_DE.Code;
  x.GCL = 12.5;
  // The 13 values fill DJ[0]..DJ[12]. DJ[0] is 1, which is the Tariff later read back for the fee
  // kinds.
  x.DJ = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  x.HJ[12] = 99;
  x.XS[3] = 95;
  x.XMTZ = "特征";
  x.Calculated = true;
  x.Tariff = 50;
  x.SetTXMJJ_PrcAnal("{t}");
  TMemDataSet ds;
  make(x, ds);
  x.WriteToXMJJ(&ds);
  ds.First();
  TXMJJ back;
  back.LoadFromXMJJ(&ds);
  EXPECT_TRUE(back.SameTo(&x, false));
  EXPECT_EQ(back.Tariff, 50);  // a quota item keeps its own rate

  // Fees, purchase costs and sundry costs take the rate from DJ.
  for (int32_t kind : {ZMLX_FY.Code, ZMLX_CLGZF.Code, ZMLX_LXXMF.Code}) {
    x.ZMLX = kind;
    TMemDataSet d2;
    make(x, d2);
    x.WriteToXMJJ(&d2);
    d2.First();
    TXMJJ y;
    y.LoadFromXMJJ(&d2);
    EXPECT_EQ(y.Tariff, 1) << kind;
  }

  // A supplementary-library record receives the properties it has.
  TGLJGC lib;
  // The library record receives values by property name. Its scalar DJ gets DJ[0], which is 1.
  x.WriteToSysXMJJ(&lib);
  EXPECT_EQ(lib.ID, 3);
  EXPECT_EQ(lib.GCL, 12.5);
  EXPECT_EQ(lib.DJ, 1);  // "DJ" is one of the amounts
}

TEST(XMJJList, NewIDAndLookups) {
  TItemsProject p;
  TXMJJList& L = *p.XMJJList;
  // An empty list gives 1 and a missing ID looks up as nullptr.
  EXPECT_EQ(L.NewID(), 1);
  EXPECT_EQ(L.Get_XMJJ(1), nullptr);
  p.AddItem(10, 0, 2);
  p.AddItem(3, 0, 1);
  // The result is the largest ID plus one: 10 + 1 = 11. Insertion order does not matter for
  // Sequence order: 10 came first with seq 2 and 3 with seq 1, giving {3, 10}.
  EXPECT_EQ(L.NewID(), 11);
  EXPECT_EQ(L.Get_XMJJ(3)->Sequence, 1);
  EXPECT_EQ(L.QuickFindItem(10), L.Get_XMJJ(10));
  EXPECT_EQ(Ids(L), (std::vector<int32_t>{3, 10}));  // kept in Sequence order
  p.AddItem(-4, 0, 3);
  // Adding the negative ID -4 leaves the maximum at 10, so NewID is still 11.
  EXPECT_EQ(L.NewID(), 11);

  TItemsProject q;
  q.AddItem(-5, 0, 1);
  EXPECT_EQ(q.XMJJList->NewID(), 1);  // identifiers below 1 count as 0
  q.AddItem(2147483647, 0, 2);
  // At INT32_MAX the next ID would overflow, so NewID throws instead of wrapping.
  EXPECT_THROW(q.XMJJList->NewID(), Exception);
}

TEST(XMJJList, IndexesFollowKeyChangesDeletionAndExtraction) {
  TItemsProject p;
  BuildSample(p);
  TXMJJList& L = *p.XMJJList;
  ExpectIndexesConsistent(L);
  TXMJJ* three = L.Get_XMJJ(3);
  // SetID and SetPID move the item in the ID and PID indexes at once. The old key 3 stops
  // resolving and 7 lists the item as a child.
  three->SetID(30);
  EXPECT_EQ(L.Get_XMJJ(3), nullptr);
  EXPECT_EQ(L.Get_XMJJ(30), three);
  three->SetPID(7);
  TCustomObjList kids(false);
  L.LoadChildren(7, &kids);
  EXPECT_EQ(Ids(kids), (std::vector<int32_t>{30}));
  ExpectIndexesConsistent(L);

  TXMJJ* six = L.Get_XMJJ(6);
  // Extract returns the item without destroying it, so the caller must delete it.
  ASSERT_EQ(L.Extract(six), six);
  EXPECT_EQ(L.Get_XMJJ(6), nullptr);  // an extracted item leaves the indexes
  ExpectIndexesConsistent(L);
  delete six;
  // kids still held {30} from the last load and now reports none. A non-zero id therefore replaces
  // the target's contents instead of appending.
  L.LoadChildren(5, &kids);
  EXPECT_TRUE(kids.Count() == 0);

  L.Delete(L.IndexOf(L.Get_XMJJ(4)));
  ExpectIndexesConsistent(L);
  EXPECT_EQ(L.Get_XMJJ(4), nullptr);
  TCustomObjList owning(true);
  // A target list that owns its objects is refused with Exception.
  EXPECT_THROW(L.LoadChildren(1, &owning), Exception);
}

TEST(XMJJList, ChildrenFilterOrderAndZeroId) {
  TItemsProject p;
  BuildSample(p);
  TXMJJList& L = *p.XMJJList;
  TCustomObjList kids(false);
  L.LoadChildren(2, &kids);
  EXPECT_EQ(Ids(kids), (std::vector<int32_t>{4, 3}));  // by Sequence
  // Only a child that is both DelFlag and hidden is skipped; DelFlag alone with Show still set
  // keeps it listed.
  L.Get_XMJJ(4)->DelFlag = true;
  L.Get_XMJJ(4)->Show = false;
  L.LoadChildren(2, &kids);
  EXPECT_EQ(Ids(kids), (std::vector<int32_t>{3}));
  L.Get_XMJJ(4)->Show = true;  // deleted but shown: still a child
  L.LoadChildren(L.Get_XMJJ(2), &kids);
  EXPECT_EQ(Ids(kids), (std::vector<int32_t>{4, 3}));
  L.LoadChildren(0, &kids);  // id 0 leaves the list as it was
  EXPECT_EQ(Ids(kids), (std::vector<int32_t>{4, 3}));
  // The 99 already in the vector is dropped, since the call replaces the vector with the direct
  // children of 1 in Sequence order.
  std::vector<int32_t> ids{99};
  L.LoadChildrenID(1, ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{2, 5}));
  TCustomObjList via(false);
  L.GetChildList(5, &via);
  EXPECT_EQ(Ids(via), (std::vector<int32_t>{6}));
}

TEST(XMJJList, DescendantsStopAtSectionsWhenAsked) {
  TItemsProject p;
  BuildSample(p);
  TXMJJList& L = *p.XMJJList;
  TCustomObjList all(false);
  // The walk lists all children of one parent before going down: first 1's children 2 and 5, then
  // 2's children 4 and 3, then 5's child 6. With false, section items are listed but their
  // children are not.
  L.LoadAllChildren(1, &all, true);
  EXPECT_EQ(Ids(all), (std::vector<int32_t>{2, 5, 4, 3, 6}));
  TCustomObjList some(false);
  L.LoadAllChildren(1, &some, false);
  EXPECT_EQ(Ids(some), (std::vector<int32_t>{2, 5, 4, 3}));  // section 5 listed, not entered
  // An item already in the target is not added again, but its subtree is still walked.
  TCustomObjList pre(false);
  pre.Add(L.Get_XMJJ(4));
  L.LoadAllChildren(L.Get_XMJJ(2), &pre, true);
  EXPECT_EQ(Ids(pre), (std::vector<int32_t>{4, 3}));  // no duplicates
  TCustomObjList holding(false);
  holding.Add(L.Get_XMJJ(5));
  L.LoadAllChildren(1, &holding, true);
  EXPECT_EQ(Ids(holding), (std::vector<int32_t>{5, 2, 4, 3, 6}));  // a listed child's subtree still comes
  std::vector<int32_t> ids;
  L.LoadAllChildrenID(1, ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{2, 4, 3, 5, 6}));  // depth first

  // A damaged, cyclic tree ends.
  L.Get_XMJJ(1)->SetPID(6);
  all.Clear();
  L.LoadAllChildren(1, &all, true);
  EXPECT_EQ(all.Count(), 6);
  ids.clear();
  L.LoadAllChildrenID(1, ids);
  EXPECT_EQ(ids.size(), 6u);
}

TEST(XMJJList, HasChildIgnoresSelfParentAndCountsTotalledChildren) {
  TItemsProject p;
  TXMJJList& L = *p.XMJJList;
  TXMJJ* a = p.AddItem(1, 0, 1);
  TXMJJ* self = p.AddItem(2, 2, 2);
  // HasChild counts any child. HasChildEx ignores children with CalTotal off or DelFlag set, as
  // the following toggles show.
  EXPECT_FALSE(L.HasChild(a));
  EXPECT_FALSE(L.HasChild(self));  // naming itself as parent makes no child
  TXMJJ* c = p.AddItem(3, 1, 3);
  EXPECT_TRUE(L.HasChild(a));
  EXPECT_TRUE(L.HasChildEx(a));
  c->CalTotal = false;
  EXPECT_TRUE(L.HasChild(a));
  EXPECT_FALSE(L.HasChildEx(a));
  c->CalTotal = true;
  c->DelFlag = true;
  EXPECT_FALSE(L.HasChildEx(a));
  EXPECT_FALSE(L.HasChild(nullptr));
}

TEST(XMJJList, DeleteXMJJRemovesWholeSubtree) {
  TItemsProject p;
  BuildSample(p);
  TXMJJList& L = *p.XMJJList;
  // A deleted, hidden grandchild goes with its parent too.
  L.Get_XMJJ(6)->DelFlag = true;
  L.Get_XMJJ(6)->Show = false;
  L.DeleteXMJJ(L.Get_XMJJ(5));
  EXPECT_EQ(Ids(L), (std::vector<int32_t>{1, 2, 4, 3, 7}));
  ExpectIndexesConsistent(L);
  L.DeleteXMJJ(L.Get_XMJJ(1));
  EXPECT_EQ(Ids(L), (std::vector<int32_t>{7}));
  ExpectIndexesConsistent(L);
  L.DeleteXMJJ(nullptr);
  EXPECT_EQ(L.Count(), 1);
}

TEST(XMJJList, LevelsAndParents) {
  TItemsProject p;
  BuildSample(p);
  TXMJJList& L = *p.XMJJList;
  // A null item gives -2147483647; a root gives 0.
  EXPECT_EQ(L.GetXmjjLevel(nullptr), -2147483647);
  EXPECT_EQ(L.GetXmjjLevel(L.Get_XMJJ(1)), 0);
  // The stale Level of -1 on 2 is recomputed by walking up from 3. The walk also stores fresh
  // levels on the ancestors it passes: 1 for item 2 and 0 for item 1.
  L.Get_XMJJ(2)->Level = -1;
  EXPECT_EQ(L.GetXmjjLevel(L.Get_XMJJ(3)), 2);
  EXPECT_EQ(L.Get_XMJJ(2)->Level, 1);
  EXPECT_EQ(L.Get_XMJJ(1)->Level, 0);
  EXPECT_EQ(L.Get_PXMJJ(L.Get_XMJJ(3)), L.Get_XMJJ(2));
  EXPECT_EQ(L.Get_PXMJJ(L.Get_XMJJ(1)), nullptr);
  // An item whose parent is missing, or whose parent is itself, counts as level 0. A cycle still
  // ends with a non-negative level.
  TXMJJ* orphan = p.AddItem(20, 99, 20);
  EXPECT_EQ(L.GetXmjjLevel(orphan), 0);
  TXMJJ* self = p.AddItem(21, 21, 21);
  EXPECT_EQ(L.GetXmjjLevel(self), 0);
  L.Get_XMJJ(1)->SetPID(3);  // a cycle 1 -> 3 -> 2 -> 1 ends
  EXPECT_GE(L.GetXmjjLevel(L.Get_XMJJ(3)), 0);
}

TEST(XMJJList, DivisionGroupsOfEntryOrder) {
  TItemsProject p;
  TXMJJList& L = *p.XMJJList;
  // With no items the counter starts at 1.
  EXPECT_EQ(L.GetMaxLRSX(3), 1);
  auto add = [&](int32_t id, int32_t fb, int32_t lrsx, int32_t seq) {
    TXMJJ* x = p.AddItem(id, 0, seq);
    x->FBID = fb;
    x->LRSX = lrsx;
  };
  // Item 1 has LRSX 8 in division 4, item 2 LRSX 5 in division 2 and item 3 LRSX 9 in division 6.
  // Each result is the largest LRSX in the queried group plus one, e.g. 8 + 1 = 9 for group 3 and
  // 4.
  add(1, 4, 8, 30);
  add(2, 2, 5, 40);
  add(3, 6, 9, 10);
  EXPECT_EQ(L.GetMaxLRSX(3), 9);   // division 4 counts for 3
  EXPECT_EQ(L.GetMaxLRSX(2), 6);   // only division 2
  EXPECT_EQ(L.GetMaxLRSX(1), 10);  // 1, 5 and 6 share one counter
  EXPECT_EQ(L.GetMaxXSSX(5), 11);
  EXPECT_EQ(L.GetMaxXSSX(7), 1);
}

TEST(XMJJList, BulkUpdateAppendsThenSortsAndIndexes) {
  TItemsProject p;
  TXMJJList& L = *p.XMJJList;
  // Updates nest, so two BeginUpdate calls need two EndUpdate calls before the list sorts again.
  L.BeginUpdate();
  L.BeginUpdate();
  // ID is 100 - i. Every fifth item is a root; the others take as parent the nearest earlier
  // multiple-of-five item, i.e. ID 100 - (i - i % 5). Sequence falls by 7 each step. So i = 1..4
  // gives IDs 99..96 under 100 with seqs 993, 986, 979, 972, and after sorting 100's children come
  // out 96, 97, 98, 99.
  for (int32_t i = 0; i < 50; ++i) p.AddItem(100 - i, i % 5 == 0 ? 0 : 100 - (i - i % 5), 1000 - i * 7);
  EXPECT_EQ(L.GetRows(0)->ID(), 100);  // appended
  EXPECT_EQ(L.Get_XMJJ(60)->ID(), 60);  // found while updating too
  L.EndUpdate();
  EXPECT_TRUE(L.Updating());
  // Only this final matching EndUpdate sorts by Sequence and rebuilds the indexes.
  L.EndUpdate();
  EXPECT_FALSE(L.Updating());
  for (int32_t i = 1; i < L.Count(); ++i) EXPECT_LT(L.GetRows(i - 1)->Sequence, L.GetRows(i)->Sequence);
  ExpectIndexesConsistent(L);
  TCustomObjList kids(false);
  L.LoadChildren(100, &kids);
  EXPECT_EQ(Ids(kids), (std::vector<int32_t>{96, 97, 98, 99}));
  L.EndUpdate();  // unmatched: nothing happens
  EXPECT_FALSE(L.Updating());

  // Out-of-order sequences are put right by FullSort, equal ones keep their order.
  L.GetRows(0)->Sequence = 5000;
  // Row 0 goes to the end. Rows 1 and 2 now share a Sequence and must keep their relative order,
  // becoming the first two rows.
  L.GetRows(1)->Sequence = L.GetRows(2)->Sequence;
  TXMJJ* was1 = L.GetRows(1);
  TXMJJ* was2 = L.GetRows(2);
  L.FullSort();
  EXPECT_EQ(L.GetRows(L.Count() - 1)->Sequence, 5000);
  EXPECT_EQ(L.GetRows(0), was1);
  EXPECT_EQ(L.GetRows(1), was2);
  // Rows were moved and Sequence edited directly, so the indexes are rebuilt explicitly before
  // being checked.
  L.ResetIDPIDList();
  ExpectIndexesConsistent(L);
  EXPECT_EQ(L.XMJJByUndoId(0), L.GetRows(0));
  EXPECT_EQ(L.XMJJByUndoId(12345), nullptr);
}

TEST(XMJJList, CloneKeepsOrderAndIndexes) {
  TItemsProject p;
  BuildSample(p);
  TXMJJList& L = *p.XMJJList;
  // CloneItemsFrom must copy the list's actual order as it stands, without re-sorting by Sequence.
  L.Move(0, 3);  // an order that is not the Sequence order
  TXMJJList copy;
  copy.CloneItemsFrom(L);
  EXPECT_EQ(Ids(copy), Ids(L));
  ExpectIndexesConsistent(copy);
  for (int32_t i = 0; i < L.Count(); ++i) EXPECT_TRUE(copy.GetRows(i)->SameTo(L.GetRows(i), false));
}

TEST(XMJJList, TreeModeLinksParentsAndChildren) {
  StructuralTable on;
  TItemsProject p;
  TXMJJList& L = *p.XMJJList;
  ASSERT_TRUE(L.UseTree());
  // Children may arrive before their parent: the parent adopts them.
  p.AddItem(3, 2, 3);
  p.AddItem(2, 1, 2);
  p.AddItem(1, 0, 1);
  p.AddItem(4, 1, 4);
  p.AddItem(9, 77, 9);  // missing parent: a root
  TXMJJ* one = L.Get_XMJJ(1);
  ASSERT_EQ(L.Roots().size(), 2u);
  EXPECT_EQ(L.Roots()[0], one);
  EXPECT_EQ(L.Roots()[1], L.Get_XMJJ(9));
  EXPECT_EQ(L.Get_PXMJJ(L.Get_XMJJ(3)), L.Get_XMJJ(2));
  TCustomObjList kids(false);
  L.LoadChildren(1, &kids);
  EXPECT_EQ(Ids(kids), (std::vector<int32_t>{2, 4}));
  EXPECT_TRUE(L.HasChild(one));

  L.Get_XMJJ(3)->SetPID(4);  // moves under 4
  L.LoadChildren(2, &kids);
  EXPECT_EQ(kids.Count(), 0);
  L.LoadChildren(4, &kids);
  EXPECT_EQ(Ids(kids), (std::vector<int32_t>{3}));
  // Item 3 still has PID 4, which no longer matches, so it loses its parent. It is linked again
  // once its PID is set to 40. Making 40 a root brings Roots to three: 1, 9 and 40.
  L.Get_XMJJ(4)->SetID(40);  // its old child is released; children of 40 are adopted
  EXPECT_EQ(L.Get_XMJJ(3)->Parent(), nullptr);
  L.Get_XMJJ(3)->SetPID(40);
  EXPECT_EQ(L.Get_XMJJ(3)->Parent(), L.Get_XMJJ(40));
  L.Get_XMJJ(40)->SetPID(0);
  EXPECT_EQ(L.Roots().size(), 3u);

  // Deleting a parent leaves no dangling pointer behind (checked by the sanitizers).
  L.DeleteXMJJ(L.Get_XMJJ(40));
  EXPECT_EQ(L.Get_XMJJ(3), nullptr);
  EXPECT_EQ(L.Roots().size(), 2u);
  // A plain Delete removes only item 1. Its child 2 loses its parent link but is not added to
  // Roots, which keeps one entry, while GetXmjjLevel still reports 0 for 2.
  L.Delete(L.IndexOf(one));
  EXPECT_EQ(L.Get_XMJJ(2)->Parent(), nullptr);
  EXPECT_EQ(L.Roots().size(), 1u);
  EXPECT_EQ(L.GetXmjjLevel(L.Get_XMJJ(2)), 0);

  // Leaving tree mode for a bulk change and coming back relinks everything.
  L.BeginUpdate();
  p.AddItem(5, 2, 5);
  L.EndUpdate();
  EXPECT_TRUE(L.UseTree());
  EXPECT_EQ(L.Get_XMJJ(5)->Parent(), L.Get_XMJJ(2));
  L.Clear();
  EXPECT_TRUE(L.Roots().empty());
}

TEST(XMJJUndo, CommandsOnItemsUndoAndRedoExactly) {
  TItemsProject p;
  p.AddResource("R1", 0, "综合工日", 90);
  p.AddResource("C1", 0, "水泥", 400);
  BuildSample(p);
  p.AddComposition(p.XMJJList->Get_XMJJ(3), "R1", 0, 1.5);
  p.AddComposition(p.XMJJList->Get_XMJJ(3), "C1", 0, 0.2);
  p.AddComposition(p.XMJJList->Get_XMJJ(6), "R1", 0, 2);
  TUndoManager* m = p.M();
  TXMJJList& L = *p.XMJJList;

  std::vector<std::unique_ptr<TBaseUndoObject>> states;
  // states[i] is the deep copy taken after command i, with states[0] the starting project. Undoing
  // command i must restore states[i - 1] exactly.
  states.emplace_back(p.DoClone());
  auto command = [&](const char* caption, const std::function<void()>& f) {
    ASSERT_TRUE(m->PrepareUndo(&p, caption));
    f();
    m->EndPrepareUndo();
    states.emplace_back(p.DoClone());
  };
  command("add items", [&] {
    TXMJJ* x = p.AddItem(L.NewID(), 2, 5);
    x->ZMMC = "新增定额";
    p.AddComposition(x, "C1", 0, 3);
    // GetMaxXSSX(1) supplies the new section's sequence.
    p.AddItem(L.NewID(), 0, L.GetMaxXSSX(1), ZMLX_FB.Code);
  });
  command("delete subtree", [&] { L.DeleteXMJJ(L.Get_XMJJ(2)); });
  command("move item", [&] {
    TXMJJ* six = L.Get_XMJJ(6);
    six->SetPID(7);
    six->Sequence = 100;
    L.Move(L.IndexOf(six), L.Count() - 1);
  });
  command("amounts and details", [&] {
    TXMJJ* six = L.Get_XMJJ(6);
    six->HJ[0] = 123.45;
    six->XS[2] = 0.8;
    six->SetExtendInfo("k", "v");
    // This changes a composition row already present on item 6, not one added in this command.
    six->GLJGCList()->GetRows(0)->GCL = 2.5;
    p.AddComposition(six, "C1", 0, 0.1);
    auto* tz = new TXMTZ;
    tz->XMJJ_ID = 6;
    tz->XMTZ = "混凝土强度等级：C30";
    six->XMTZList()->Add(tz);
    auto* pa = new TXMJJ_PrcAnal;
    pa->XMJJ_ID = 6;
    pa->FeeName = "材料费";
    six->XMJJ_PrcAnalList()->Add(pa);
  });
  // Setting empty text through the method, unlike the property path, also empties the row list, as
  // the next check shows.
  command("clear price analysis", [&] { L.Get_XMJJ(6)->SetTXMJJ_PrcAnal(""); });
  ASSERT_EQ(states.size(), 6u);
  EXPECT_EQ(L.Get_XMJJ(6)->XMJJ_PrcAnalList()->Count(), 0);

  std::string where;
  // The walk goes from the last state back to state 1, undoing one command per step. where
  // receives TreeSame's description of the first difference.
  for (size_t i = states.size() - 1; i > 0; --i) {
    m->Undo();
    EXPECT_TRUE(TreeSame(&p, states[i - 1].get(), &where)) << "undo to state " << i - 1 << ": " << where;
    ExpectIndexesConsistent(L);
  }
  EXPECT_FALSE(m->CanUndo());
  TCustomObjList kids(false);
  L.LoadChildren(2, &kids);
  EXPECT_EQ(Ids(kids), (std::vector<int32_t>{4, 3}));
  for (size_t i = 1; i < states.size(); ++i) {
    m->Redo();
    EXPECT_TRUE(TreeSame(&p, states[i].get(), &where)) << "redo to state " << i << ": " << where;
    ExpectIndexesConsistent(L);
  }
  L.LoadChildren(7, &kids);
  EXPECT_EQ(Ids(kids), (std::vector<int32_t>{6}));
  // After redo, item 6's first composition row resolves to the very summary object the project
  // holds for R1, not to a copy.
  EXPECT_EQ(L.Get_XMJJ(6)->GLJGCList()->GetRows(0)->Get_GLJHZ(), p.GLJHZList->Get_GLJHZ("R1", 0));
}

TEST(XMJJUndo, PriceAnalysisTextIsRestoredAsItWas) {
  TItemsProject p;
  TXMJJ* x = p.AddItem(1, 0, 1);
  ASSERT_TRUE(p.M()->PrepareUndo(&p, "text"));
  x->SetTXMJJ_PrcAnal("{1||2}");
  p.M()->EndPrepareUndo();
  p.M()->Undo();
  // Undo restores the earlier empty text exactly, and redo brings back the new text unchanged.
  EXPECT_EQ(p.XMJJList->Get_XMJJ(1)->GetTXMJJ_PrcAnal(), "");
  p.M()->Redo();
  EXPECT_EQ(p.XMJJList->Get_XMJJ(1)->GetTXMJJ_PrcAnal(), "{1||2}");
}

}  // namespace
}  // namespace sharert

namespace sharert {
namespace {

using itemstest::ExpectIndexesConsistent;
using itemstest::TItemsProject;
using itemstest::TreeSame;

// In tree mode every link agrees with the keys: a parent has the child's PID as its ID, each
// linked child sits in its parent's child list and every root belongs to the list.
void ExpectLinksConsistent(const TXMJJList& L) {
  for (TCustomObject* o : L) {
    auto* x = static_cast<TXMJJ*>(o);
    if (TTreeItem* p = x->Parent()) {
      EXPECT_EQ(p->ID(), x->PID());
      EXPECT_GE(L.IndexOf(p), 0);
      EXPECT_NE(std::find(p->Childs().begin(), p->Childs().end(), x), p->Childs().end());
    }
    for (TTreeItem* c : x->Childs()) {
      EXPECT_EQ(c->Parent(), x);
      EXPECT_EQ(c->PID(), x->ID());
    }
  }
  // Every root must also be in the list and carry no parent link.
  for (TTreeItem* r : L.Roots()) {
    EXPECT_GE(L.IndexOf(r), 0);
    EXPECT_EQ(r->Parent(), nullptr);
  }
}

// Random commands on items and their compositions; every state is kept as a deep copy and
// undo, redo and jumps must reproduce each exactly, with the indexes (and links) in step.
void RunRandomCommands(uint32_t Seed, bool Tree) {
  // The mode is switched before the project is built, because the list reads it on creation. It is
  // restored at the end.
  bool saved = STRUCTURAL_TABLE;
  STRUCTURAL_TABLE = Tree;
  std::mt19937 rng(Seed);
  // pick(n) returns 0..n-1 and needs n > 0. Callers only pass L.Count() when an item was found.
  auto pick = [&](int32_t n) { return int32_t(rng() % uint32_t(n)); };
  TItemsProject p;
  TXMJJList& L = *p.XMJJList;
  for (int i = 0; i < 6; ++i) p.AddResource("R" + std::to_string(i), i % 2, "资源", 10 + i);
  // IDs 1..30 with sequences 10..300. The first three are roots. Item i > 3 takes a parent between
  // 1 and i - 1, so the starting tree has no cycles.
  for (int32_t i = 1; i <= 30; ++i) p.AddItem(i, i <= 3 ? 0 : 1 + pick(i - 1), i * 10, i <= 3 ? 1 : 10);
  auto randomItem = [&]() -> TXMJJ* { return L.Count() ? L.GetRows(pick(L.Count())) : nullptr; };

  std::vector<std::unique_ptr<TBaseUndoObject>> states;
  states.emplace_back(p.DoClone());
  for (int cmd = 0; cmd < 25; ++cmd) {
    ASSERT_TRUE(p.M()->PrepareUndo(&p, "random"));
    for (int step = 0, n = 1 + pick(3); step < n; ++step) {
      TXMJJ* x = randomItem();
      switch (pick(9)) {
        case 0: {
          TXMJJ* parent = randomItem();
          // In three cases out of four the new item goes under a random existing item, otherwise
          // it becomes a root. Random sequences may repeat.
          TXMJJ* y = p.AddItem(L.NewID(), parent && pick(4) ? parent->ID() : 0, pick(400));
          if (pick(2)) p.AddComposition(y, "R" + std::to_string(pick(6)), pick(2), 0.5 * pick(9));
          break;
        }
        case 1:
          // Deletion stops once the list is down to eight items, so later picks still find items.
          if (x && L.Count() > 8) L.DeleteXMJJ(x);
          break;
        case 2:
          // y may be x itself or one of its descendants, so self-parents and cycles can arise and
          // must survive undo.
          if (TXMJJ* y = randomItem(); x && y) x->SetPID(pick(5) ? y->ID() : 0);
          break;
        case 3:
          if (x) x->SetID(L.NewID());
          break;
        case 4:
          // The comma operator keeps both writes under the null check. HJ slots are 0..12 and XS
          // slots 0..7.
          if (x) x->HJ[size_t(pick(13))] = pick(1000) / 8.0, x->XS[size_t(pick(8))] = pick(10);
          break;
        case 5:
          if (x) {
            // Sequence and list position change independently, so the list can be left out of
            // Sequence order.
            x->Sequence = pick(400);
            L.Move(L.IndexOf(x), pick(L.Count()));
          }
          break;
        case 6:
          if (x) p.AddComposition(x, "R" + std::to_string(pick(6)), pick(2), pick(20) / 4.0);
          break;
        case 7:
          if (x && x->GLJGCList()->Count() > 0) {
            TGLJGCList& g = *x->GLJGCList();
            if (pick(2)) g.Delete(pick(g.Count()));
            else g.Exchange(pick(g.Count()), pick(g.Count()));
          }
          break;
        case 8:
          if (x) x->SetExtendInfo("K" + std::to_string(pick(3)), std::to_string(pick(100)));
          break;
      }
    }
    p.M()->EndPrepareUndo();
    states.emplace_back(p.DoClone());
  }

  std::string where;
  auto check = [&](size_t state, const char* how) {
    EXPECT_TRUE(TreeSame(&p, states[state].get(), &where)) << how << " to state " << state << ": " << where;
    ExpectIndexesConsistent(L);
    if (Tree) ExpectLinksConsistent(L);
  };
  // Only commands that changed something are in the history.
  std::vector<size_t> recorded;
  // recorded keeps the state number of each command that changed the project. Its size must equal
  // the manager's visible history.
  for (size_t i = 1; i < states.size(); ++i)
    if (!TreeSame(states[i - 1].get(), states[i].get())) recorded.push_back(i);
  ASSERT_EQ(int32_t(recorded.size()), p.M()->VisibleUndoCount());
  // Undoing the k-th recorded command restores the state of the previous recorded one, or state 0
  // for the first. E.g. recorded {1, 3}: the first undo gives state 1, the next state 0.
  for (size_t k = recorded.size(); k-- > 0;) {
    p.M()->Undo();
    check(k ? recorded[k - 1] : 0, "undo");
  }
  for (size_t k = 0; k < recorded.size(); ++k) {
    p.M()->Redo();
    check(recorded[k], "redo");
  }
  for (int jump = 0; jump < 10; ++jump) {
    // target runs from -1 to recorded.size() - 1. -1 means before every command, which is state 0.
    int32_t target = pick(int32_t(recorded.size()) + 1) - 1;
    p.M()->GotoIndex(target);
    check(target < 0 ? 0 : recorded[size_t(target)], "jump");
  }
  STRUCTURAL_TABLE = saved;
}

TEST(XMJJUndo, RandomCommandsFlat) {
  for (uint32_t seed : {1u, 2u, 3u}) RunRandomCommands(seed, false);
}

TEST(XMJJUndo, RandomCommandsTreeMode) {
  for (uint32_t seed : {4u, 5u, 6u}) RunRandomCommands(seed, true);
}

}  // namespace
}  // namespace sharert
