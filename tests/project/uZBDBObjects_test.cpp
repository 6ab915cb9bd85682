/*
 * Tests the indicator-database records. A division rolls up its linked items into quantity,
 * amounts and one cost record, and a resource class does the same over its links. Key, parent and
 * sequence accessors map onto named properties when a record has them. The list classes find,
 * sort, remove and copy rows. The tests also cover the undo property layout, child lists and
 * cloning of these records.
 */
#include "Share/project/uZBDBObjects.h"

#include <gtest/gtest.h>

#include "Share/undo/UndoClasses.h"

namespace sharert {
namespace {

// Appends a link carrying the division's FBBH. HJ[5] is set to half of HJ[0], so the tests can see
// that each amount column is summed separately.
TZB_XMJJ* Link(TFBGC& F, int32_t ZmId, double Qty, double Hj, double FbHsxs, double JgHsxs) {
  TZB_XMJJ* x = F.XMJJList()->Added();
  x->FBBH = F.FBBH;
  x->ZMID = ZmId;
  x->GCL = Qty;
  x->HJ[0] = Hj;
  x->HJ[5] = Hj / 2;
  x->FBHSXS = FbHsxs;
  x->JGHSXS = JgHsxs;
  return x;
}

TEST(ZBDivision, CalByZMWeightsTheLinkedItems) {
  TFBGC f;
  f.FBBH = 7;
  Link(f, 1, 10, 1000, 1, 1);
  Link(f, 2, 4, 200, 2, 0.5);   // twice its quantity, half its amount
  Link(f, 3, 3, 300, -1, 1);    // a negative coefficient adds the quantity unscaled
  f.AddFBGCZX(5);
  // Traced: GCL = 10×1 + 4×2 + 3 = 21, with the -1 coefficient adding 3 unscaled. HJ[0] = 1000×1 +
  // 200×0.5 + 300×1 = 1400, and HJ[5] is half of that, 700. DFYL = 21/100 and DFZJ = 1400/100 =
  // 14. ZJBFB = 1400×100/5000 = 28 and DWZJ = 1400/21.
  f.CalByZM(100, 5000);
  EXPECT_DOUBLE_EQ(f.GCL, 10 + 8 + 3);
  EXPECT_DOUBLE_EQ(f.HJ[0], 1000 + 100 + 300);
  EXPECT_DOUBLE_EQ(f.HJ[5], 500 + 50 + 150);
  EXPECT_DOUBLE_EQ(f.DFYL, 21.0 / 100);
  ASSERT_NE(f.FBGCZX(), nullptr);
  EXPECT_EQ(f.FBGCZX()->FBBH, 7);
  EXPECT_EQ(f.FBGCZX()->ZBID, 5);
  EXPECT_DOUBLE_EQ(f.FBGCZX()->HJ, 1400);
  EXPECT_DOUBLE_EQ(f.FBGCZX()->DFZJ, 14);
  EXPECT_DOUBLE_EQ(f.FBGCZX()->ZJBFB, 1400 * 100 / 5000.0);
  EXPECT_DOUBLE_EQ(f.FBGCZX()->DFYL, f.DFYL);
  EXPECT_DOUBLE_EQ(f.FBGCZX()->DWZJ, 1400 / 21.0);
}

TEST(ZBDivision, EnteredByHandKeepsItsAmounts) {
  TFBGC f;
  // With CalType 3, GCL, HJ and the cost record's HJ and DFZJ are kept as entered. Only DWZJ is
  // recomputed, as 2500/50 = 50. With GCL at 0 it becomes 0 rather than dividing by zero.
  f.CalType = 3;
  f.GCL = 50;
  f.HJ[0] = 7;
  Link(f, 1, 10, 1000, 1, 1);
  TFBGCZX* zx = f.AddFBGCZX(1);
  zx->HJ = 2500;
  zx->DFZJ = 9;
  f.CalByZM(100, 5000);
  EXPECT_DOUBLE_EQ(f.GCL, 50);
  EXPECT_DOUBLE_EQ(f.HJ[0], 7);
  EXPECT_DOUBLE_EQ(zx->DFZJ, 9);
  EXPECT_DOUBLE_EQ(zx->DWZJ, 50.0);  // only the cost per unit is recomputed
  f.GCL = 0;
  f.CalByZM(100, 5000);
  EXPECT_DOUBLE_EQ(zx->DWZJ, 0);
}

TEST(ZBResourceClass, CalByZM) {
  TGLJFL g;
  for (double q : {2.0, 3.0}) {
    TGLJFL_GLZM* r = g.GLZMList()->Added();
    r->GCL = q;
    r->HJ = q * 100;
    r->HSXS = 0.5;
  }
  // HJ sums the links unscaled: 200 + 300 = 500. GCL applies HSXS: (2 + 3)×0.5 = 2.5. DFYL =
  // 2.5/10 = 0.25 and ZJBFB = 500×100/1000 = 50.
  g.CalByZM(0, 10, 1000);
  EXPECT_DOUBLE_EQ(g.HJ, 500);
  EXPECT_DOUBLE_EQ(g.GCL, 2.5);
  EXPECT_DOUBLE_EQ(g.DFYL, 0.25);
  EXPECT_DOUBLE_EQ(g.ZJBFB, 50);
}

TEST(ZBKeys, KeyParentAndSequenceFollowTheNamedProperties) {
  TFBGC f;
  // The setters write the named properties FBBH, PID and XSSX, so a direct write to XSSX is seen
  // by GetSequence.
  f.SetKeyID(12);
  f.SetParentID(3);
  f.SetSequence(9);
  EXPECT_EQ(f.FBBH, 12);
  EXPECT_EQ(f.PID, 3);
  EXPECT_EQ(f.XSSX, 9);
  f.XSSX = 4;  // written through the property: the sequence follows
  EXPECT_EQ(f.GetSequence(), 4);
  EXPECT_EQ(f.SeqPropName(), "XSSX");

  // A record without such properties keeps the values itself; the parent still reaches "PID".
  TFBGC_GLZM z;
  // TFBGC_GLZM has no sequence property, so it holds key and sequence itself and its SeqPropName
  // is empty. TGCTZ still routes the parent to its PID, while TTZDetail keeps the parent itself.
  z.SetKeyID(5);
  z.SetSequence(6);
  EXPECT_EQ(z.GetKeyID(), 5);
  EXPECT_EQ(z.GetSequence(), 6);
  EXPECT_EQ(z.SeqPropName(), "");
  TGCTZ t;
  t.SetParentID(8);
  EXPECT_EQ(t.PID, 8);
  TTZDetail d;  // no PID property
  d.SetParentID(8);
  EXPECT_EQ(d.GetParentID(), 8);
}

TEST(ZBLists, KeyListOperations) {
  TZBGLList l;
  EXPECT_EQ(l.GetItemClass(), TZBGL::StaticClass());
  int32_t key = -1, seq = -1;
  // An empty list overwrites both outputs with 0.
  l.GetMaxKeyIDAndSeq(key, seq);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(seq, 0);
  for (int32_t i : {3, 1, 2}) {
    TZBGL* g = l.Added();
    g->ZBID = i * 10;
    g->XSSX = i;
  }
  // Maxima are taken over all rows, whatever the insertion order (3, 1, 2).
  l.GetMaxKeyIDAndSeq(key, seq);
  EXPECT_EQ(key, 30);
  EXPECT_EQ(seq, 3);
  EXPECT_EQ(l.GetItemByID(20)->XSSX, 2);
  EXPECT_EQ(l.GetItemByID(99), nullptr);
  l.SortBySequence();
  EXPECT_EQ(l.Rows(0)->ZBID, 10);
  EXPECT_EQ(l.Rows(2)->ZBID, 30);
  // NewList returns an empty list of the same class.
  std::unique_ptr<TCustomObjList> empty(l.NewList());
  EXPECT_NE(dynamic_cast<TZBGLList*>(empty.get()), nullptr);
}

TEST(ZBLists, LookupsAndRemovals) {
  TFBGC_GLZMList gl;
  for (const char* c : {"A1-1", "a1-2", "A1-1"}) gl.Added()->ZMBH = c;
  // Code lookup ignores case and returns the first match. RemoveByZMBH drops both "A1-1" rows and
  // leaves "a1-2".
  EXPECT_EQ(gl.GetByZMBH("a1-1"), gl.Rows(0));
  gl.RemoveByZMBH("A1-1");
  ASSERT_EQ(gl.Count(), 1);
  EXPECT_EQ(gl.Rows(0)->ZMBH, "a1-2");

  TGLJFL_GLZMList rl;
  for (int dek : {1, 2}) {
    TGLJFL_GLZM* r = rl.Added();
    r->DEKID = dek;
    r->GLJBH = "R01";
  }
  // Lookup matches DEKID and the code without regard to case. Removal with DEKID 1 keeps the DEKID
  // 2 row.
  EXPECT_EQ(rl.GetByDeAndBH(2, "r01"), rl.Rows(1));
  rl.RemoveByBH(1, "R01");
  EXPECT_EQ(rl.Count(), 1);
  EXPECT_EQ(rl.GetByDeAndBH(1, "R01"), nullptr);

  TZb_ZYTreeList tl;
  tl.Added()->ID = 4;
  tl.Added()->ID = 5;
  EXPECT_EQ(tl.GetByID(5), tl.Rows(1));
  tl.RemoveByID(4);
  EXPECT_EQ(tl.Count(), 1);

  TGCTZList fl;
  fl.Added();
  fl.Added()->IsFM = true;
  EXPECT_EQ(fl.GetFMTZ(), fl.Rows(1));

  TZBZDList zd;
  for (int i = 0; i < 4; ++i) {
    TZBZD* z = zd.Added();
    z->LX = i % 2;
    z->ZWMC = "名称" + std::to_string(i);
    z->DM = "D" + std::to_string(i);
  }
  TStringList names;
  names.Add("old");
  std::vector<std::string> codes{"old"};
  // The name list and code vector are replaced, not appended to. Only rows with LX 1 (i = 1 and 3)
  // are returned, giving 名称1 and 名称3 with D1 and D3.
  zd.GetDictItems(names, 1, &codes);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names[1], "名称3");
  EXPECT_EQ(codes, (std::vector<std::string>{"D1", "D3"}));
}

TEST(ZBLists, SpecialtyItemsByCodeAndOrder) {
  TZb_TxmjjList l;
  auto add = [&](int32_t lx, int32_t zmlx, const char* code, const char* ref, double hj) {
    TZb_Txmjj* x = l.Added();
    x->Lx = lx;
    x->ZMLX = zmlx;
    x->ZMBH = code;
    x->CKZMBH = ref;
    x->HJ[0] = hj;
    return x;
  };
  // Lookup is by exact code within one Lx. The bill item c answers through its reference code
  // CKZMBH, and "a1-1" does not match.
  TZb_Txmjj* a = add(1, 10, "A1-1", "", 5);
  add(2, 10, "A1-1", "", 9);
  TZb_Txmjj* c = add(1, 8, "010101001001", "A1-1", 7);  // a bill item answers by its reference code
  add(1, 10, "a1-1", "", 1);                             // compared exactly
  EXPECT_EQ(l.GetByZMBH("A1-1", 1), a);
  TCustomObjList found(false);
  found.Add(a);
  // The found list is cleared first and then filled with every match (a and c), while the first
  // match is returned. With no match it is left empty and nullptr is returned.
  EXPECT_EQ(l.GetByZMBH("A1-1", 1, &found), a);
  ASSERT_EQ(found.Count(), 2);
  EXPECT_EQ(found[1], c);
  EXPECT_EQ(l.GetByZMBH("none", 1, &found), nullptr);
  EXPECT_EQ(found.Count(), 0);
  // Sorting is by HJ[0] descending. The code sort puts "010101001001" before the "A1-1" and "a1-1"
  // codes.
  l.SortByHJDesc();
  EXPECT_DOUBLE_EQ(l.Rows(0)->HJ[0], 9);
  EXPECT_DOUBLE_EQ(l.Rows(3)->HJ[0], 1);
  l.SortByZMBH();
  EXPECT_EQ(l.Rows(0)->ZMBH, "010101001001");

  TZYGLJList z;
  for (double v : {1.0, 3.0, 2.0}) z.Added()->DFZJ = v;
  z.SortByDfzjDesc();
  EXPECT_DOUBLE_EQ(z.Rows(0)->DFZJ, 3);
  EXPECT_DOUBLE_EQ(z.Rows(2)->DFZJ, 1);
}

TEST(ZBLists, DivisionsClearedByIndicatorAndColumnsCopied) {
  TFBGCList l;
  for (int32_t zb : {1, 2, 1}) {
    TFBGC* f = l.Added();
    f->AddFBGCZX(zb);
    Link(*f, 1, 1, 1, 1, 1);
  }
  l.Added();  // no cost record: stays
  // Divisions whose cost record has ZBID 1 are removed, while one without a cost record stays: of
  // four rows, two remain.
  l.ClearByZBID(1);
  ASSERT_EQ(l.Count(), 2);
  EXPECT_EQ(l.Rows(0)->FBGCZX()->ZBID, 2);

  TZBMSList src, dst;
  dst.Added();
  for (int i = 0; i < 2; ++i) {
    TZBMS* m = src.Added();
    m->ZBID = 3;
    m->ZWMC = "列" + std::to_string(i);
  }
  // CopyTo replaces dst's earlier row with copies of src stamped with ZBID 9, leaving src
  // unchanged. A ZBID of 0 keeps the source's 3.
  src.CopyTo(dst, 9);
  ASSERT_EQ(dst.Count(), 2);
  EXPECT_EQ(dst.Rows(1)->ZWMC, "列1");
  EXPECT_EQ(dst.Rows(1)->ZBID, 9);
  EXPECT_EQ(src.Rows(1)->ZBID, 3);
  src.CopyTo(dst, 0);
  EXPECT_EQ(dst.Rows(0)->ZBID, 3);
}

TEST(ZBRecords, AmountBlocksAreUndoablePropertiesAndCloned) {
  TZb_Txmjj x;
  EXPECT_DOUBLE_EQ(x.XS[3], 100);
  EXPECT_DOUBLE_EQ(x.XS[0], 1);
  const TUndoPropList* l = x.PropList();
  // The amount-block properties follow the published ones: 34 extra properties, ending with XS8,
  // and HJ3 is a float. Setting "HJ3" writes HJ[3].
  int32_t hj3 = l->IndexOfProp("HJ3");
  ASSERT_GE(hj3, l->PublishedCount);
  EXPECT_EQ(l->IndexOfProp("XS8"), l->Count() - 1);
  EXPECT_EQ(l->Count() - l->PublishedCount, 34);
  EXPECT_EQ(x.PropTypeKind(hj3), ptkFloat);
  x.SetPropValue("HJ3", 12.5);
  EXPECT_DOUBLE_EQ(x.HJ[3], 12.5);
  EXPECT_DOUBLE_EQ(x.GetPropValue("DJ").AsFloat(), 0);
  TUndoPropStorage past(l->Count());
  // A storage built from the property count is refused with TUndoException.
  EXPECT_THROW(x.GetPropertyValue(past), TUndoException);
  std::unique_ptr<TBaseUndoObject> c(x.DoClone());
  EXPECT_TRUE(c->SameTo(&x, false));

  // The item mirrors of division links are undoable but never stored.
  TZB_XMJJ z;
  const TUndoPropList* zl = z.PropList();
  EXPECT_FALSE(zl->FindProp("HJ12")->Storable);
  EXPECT_FALSE(zl->FindProp("GCL")->Storable);
  // The link's own coefficient is stored, unlike its mirrored amounts.
  EXPECT_TRUE(zl->FindProp("FBHSXS")->Storable);
  // The division's own amounts are stored.
  TFBGC f;
  EXPECT_TRUE(f.PropList()->FindProp("HJ12")->Storable);
  EXPECT_EQ(f.PropList()->IndexOfProp("ZXYXZ"), 0);  // the base's properties come first
}

TEST(ZBRecords, DivisionChildListsForUndo) {
  TFBGC f;
  f.FBBH = 2;
  Link(f, 1, 1, 1, 1, 1);
  f.GLZMList()->Added()->ZMBH = "A";
  // List 2 holds the division's single cost record, so its count is 0 or 1. List 3 does not exist
  // and throws.
  EXPECT_EQ(f.ObjectCount(2), 0);
  f.AddFBGCZX(4);
  EXPECT_EQ(f.ObjectCount(2), 1);
  // The clone gets its own link and cost record objects, not shared pointers.
  std::unique_ptr<TFBGC> c(static_cast<TFBGC*>(f.DoClone()));
  EXPECT_EQ(c->XMJJList()->Count(), 1);
  EXPECT_NE(c->XMJJList()->Rows(0), f.XMJJList()->Rows(0));
  ASSERT_NE(c->FBGCZX(), nullptr);
  EXPECT_NE(c->FBGCZX(), f.FBGCZX());
  EXPECT_EQ(c->FBGCZX()->ZBID, 4);
  EXPECT_THROW(f.ObjectCount(3), TUndoException);
  f.FBGCZX()->SetId(77);
  // Deleting checks the object's id: 78 does not match 77 and throws, while 77 removes the cost
  // record.
  EXPECT_THROW(f.DeleteListObject(2, 0, 78), TUndoException);
  f.DeleteListObject(2, 0, 77);
  EXPECT_EQ(f.FBGCZX(), nullptr);
  f.AddListObject(2, 0, new TFBGCZX());
  EXPECT_NE(f.FBGCZX(), nullptr);
}

TEST(ZBRecords, DivisionFiguresForReports) {
  TFBGC f;
  f.FBBH = 6;
  f.GCL = 12;
  f.ZY = 3;
  TFBGCZX* zx = f.AddFBGCZX(1);
  zx->HJ = 600;
  zx->DFZJ = 6;
  zx->ZJBFB = 20;
  // The report row takes FBID and its key from FBBH, FBZJ from the cost record's HJ, ZJBL from its
  // ZJBFB, and ZY from the division.
  std::unique_ptr<TPrj_FBGC_ZB> r(TPrj_FBGC_ZB::CreateByFBGC(&f));
  EXPECT_EQ(r->FBID, 6);
  EXPECT_EQ(r->GetKeyID(), 6);
  EXPECT_DOUBLE_EQ(r->FBZJ, 600);
  EXPECT_DOUBLE_EQ(r->ZJBL, 20);
  EXPECT_EQ(r->ZY, 3);
}

}  // namespace
}  // namespace sharert
