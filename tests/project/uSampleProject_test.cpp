/*
 * Tests the seeded random source and the sample project builder. Equal seeds give equal number
 * sequences. NewSampleProject and MakeSampleProject build a project whose item tree, resources,
 * mix ratios and fee files agree with the returned counts and with the project's own lists.
 * SameUndoTree compares two undo trees and, when given a string, writes where they first differ.
 */
#include "Share/project/uSampleProject.h"

#include <gtest/gtest.h>

#include <set>

#include "Share/core/uZELKConst.h"
#include "Share/platform/TextCodec.h"
#include "Share/project/uProjectData.h"

namespace sharert {
namespace {

TEST(SampleRandom, SameSeedSameNumbers) {
  // a and b share seed 42, so each of the 100 draws must match; c uses 43 and must differ at least
  // once.
  TSampleRandom a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    uint64_t x = a.Next();
    EXPECT_EQ(x, b.Next());
    differs |= x != c.Next();
  }
  EXPECT_TRUE(differs);
  TSampleRandom r(7);
  for (int i = 0; i < 1000; ++i) {
    int32_t v = r.Range(-3, 3);
    ASSERT_GE(v, -3);
    ASSERT_LE(v, 3);
    double d = r.Real(1, 2, 2);
    ASSERT_GE(d, 1);
    ASSERT_LE(d, 2);
  }
  // With the bounds inverted, Range(5, 2) is expected to return its first bound, 5.
  EXPECT_EQ(r.Range(5, 2), 5);
}

TEST(SampleProject, DeterministicFromSeedAndSize) {
  auto a = NewSampleProject(99, 300);
  auto b = NewSampleProject(99, 300);
  auto c = NewSampleProject(100, 300);
  std::string where;
  EXPECT_TRUE(SameUndoTree(*a, *b, &where)) << where;
  // Same size but a different seed must give a different tree.
  EXPECT_FALSE(SameUndoTree(*a, *c));
}

TEST(SampleProject, ShapeOfTheProject) {
  TProjectData prj;
  TSampleCounts n = MakeSampleProject(prj, 5, 500);
  EXPECT_EQ(prj.XMJJList()->Count(), 500);
  // The 500 requested rows are shared among sections, bill items and quota items with none left
  // over.
  EXPECT_EQ(n.Sections + n.BillItems + n.QuotaItems, 500);
  EXPECT_GT(n.BillItems, 0);
  EXPECT_GT(n.QuotaItems, n.BillItems / 2);
  EXPECT_EQ(prj.GLJHZList()->Count(), n.Resources);
  EXPECT_GT(n.MixRatios, 0);
  EXPECT_EQ(prj.FeeMngList()->Count(), n.FeeFiles);
  EXPECT_GE(n.FeeFiles, 1);
  // The returned record count must equal what CountUndoRecords finds in the built project.
  EXPECT_EQ(n.Records, CountUndoRecords(prj));
  EXPECT_GT(prj.PrjOptionList()->Count(), 0);
  EXPECT_GT(prj.PrjAddInfoList()->Count(), 0);
  EXPECT_NE(prj.PrjInfo()->PrjName.find("工程"), std::string::npos);
  EXPECT_GT(prj.PrjInfo()->MoneyTotal, 0);

  std::set<int32_t> ids;
  for (TCustomObject* o : *prj.XMJJList()) {
    auto* x = static_cast<TXMJJ*>(o);
    ASSERT_TRUE(ids.insert(x->ID()).second) << "duplicate ID " << x->ID();
    EXPECT_TRUE(IsValidUtf8(x->ZMMC));
    // Tree levels: ZMLX_FB rows are roots with PID 0, ZMLX_QD rows sit under an FB row, and
    // ZMLX_DE rows sit under a QD row.
    if (x->ZMLX == ZMLX_FB) {
      EXPECT_EQ(x->PID(), 0);
      continue;
    }
    TXMJJ* parent = prj.XMJJList()->Get_XMJJ(x->PID());
    ASSERT_NE(parent, nullptr);
    if (x->ZMLX == ZMLX_QD) EXPECT_EQ(parent->ZMLX, ZMLX_FB);
    if (x->ZMLX == ZMLX_DE) {
      EXPECT_EQ(parent->ZMLX, ZMLX_QD);
      // Each quota item holds 5 to 15 resource parts, each resolving to a summary resource, with
      // no resource code repeated.
      int32_t parts = x->GLJGCList()->Count();
      EXPECT_GE(parts, 5);
      EXPECT_LE(parts, 15);
      std::set<std::string> keys;
      for (TCustomObject* g : *x->GLJGCList()) {
        auto* gc = static_cast<TGLJGC*>(g);
        EXPECT_NE(gc->Get_GLJHZ(), nullptr) << gc->GLJBH;
        EXPECT_TRUE(keys.insert(gc->GLJBH).second) << "resource twice in one quota item";
      }
    }
  }
  // Items are in Sequence order, each parent before its children.
  for (int32_t i = 1; i < prj.XMJJList()->Count(); ++i)
    EXPECT_LT(static_cast<TXMJJ*>(prj.XMJJList()->GetItem(i - 1))->Sequence,
              static_cast<TXMJJ*>(prj.XMJJList()->GetItem(i))->Sequence);
  // Every mix-ratio entry of every resource must resolve to a summary resource too.
  for (TCustomObject* o : *prj.GLJHZList())
    for (TCustomObject* p : *static_cast<TGLJHZ*>(o)->PHBList())
      EXPECT_NE(static_cast<TGLJPHB*>(p)->Get_GLJHZ(), nullptr);
  EXPECT_EQ(prj.ZBPrjData()->FBGCList()->Count(), n.Sections);
}

TEST(SampleProject, TinySizesStillMakeAProject) {
  for (int32_t size : {0, 3, 7}) {
    auto p = NewSampleProject(1, size);
    // Sizes below 3 are raised to 3: size 0 gives 3 rows, 3 gives 3, and 7 gives 7.
    EXPECT_EQ(p->XMJJList()->Count(), std::max(size, 3)) << size;
  }
}

TEST(SampleProject, SameUndoTreeNamesTheDifference) {
  auto a = NewSampleProject(3, 50);
  std::unique_ptr<TBaseUndoObject> b(a->Clone());
  // Changing only GCL of row 4 after the clone must make the trees differ, and the report must
  // name both the property and the class TXMJJ.
  static_cast<TXMJJ*>(a->XMJJList()->GetItem(4))->GCL += 1;
  std::string where;
  EXPECT_FALSE(SameUndoTree(*a, *b, &where));
  EXPECT_NE(where.find("GCL"), std::string::npos) << where;
  EXPECT_NE(where.find("TXMJJ"), std::string::npos) << where;
}

}  // namespace
}  // namespace sharert
