/*
 * Pins the constants of uZELKConst: each code object compares equal to a plain int and carries a
 * Code and a Label. The code sets answer Contains for values inside and outside their ranges. The
 * label arrays, month names and global switches hold fixed values.
 */
#include <gtest/gtest.h>

#include "Share/core/uZELKConst.h"

using namespace sharert;

TEST(uZELKConst, CodesCompareAsIntegersAndCarryLabels) {
  int zmlx = 8;
  // The int is on the left, so this compiles only if the constant converts to int or has an
  // operator== taking one.
  EXPECT_TRUE(zmlx == ZMLX_QD);
  EXPECT_STREQ(ZMLX_QD.Label, "清");
  EXPECT_EQ(ZMLX_SB.Code, 7);  // there is no kind 6
  EXPECT_EQ(ZMLX_Sort.Code, 19);
  EXPECT_STREQ(ZMLX_CLGZF.Label, "购置费");
  EXPECT_EQ(GYF_J.Code, 1);
  EXPECT_STREQ(GYF_Y.Label, "乙方");
  EXPECT_EQ(JSFF_SJZ.Code, 1);
  EXPECT_EQ(JSFF_SSWR.Code, 4);
  EXPECT_STREQ(KZBZ_HasZDE.Label, "包含子定额");
  EXPECT_STREQ(ZTB_CB.Label, "成本");
}

TEST(uZELKConst, CodeSets) {
  // Each case lists members and the neighbours just outside them, so an off-by-one at a range edge
  // fails; e.g. BaseGLLXs holds 42, 43 and 45 but not 44.
  struct { const TByteSet* set; std::vector<int> in, out; } cases[] = {
      {&QD_JJFFs, {2, 9}, {0, 1, 3, 8, 10}},
      {&BaseGLLXs, {1, 5, 9, 22, 27, 42, 43, 45}, {0, 10, 21, 28, 44, 46}},
      {&JxdeGLLXs, {14, 16, 18, 20, 21, 59, 70, 101, 103, 110, 113, 120}, {17, 19, 58, 71, 104, 114, 119}},
      {&QtGLLXs, {11, 12, 13, 28, 51, 58}, {14, 50, 59}},
      {&JxsyfGLLXs, {37, 41}, {36, 42}},
      {&StandardGLLXs, {1, 6}, {0, 7}},
      {&HNTCJGLLXs, {119, 120}, {118, 121}},
  };
  for (const auto& c : cases) {
    for (int v : c.in) EXPECT_TRUE(c.set->Contains(v)) << v;
    for (int v : c.out) EXPECT_FALSE(c.set->Contains(v)) << v;
    EXPECT_FALSE(c.set->Contains(-1));
    // 258 truncated to a byte is 2, a member of QD_JJFFs, so this catches a set that wraps.
    EXPECT_FALSE(c.set->Contains(256 + 2));  // never wraps like a byte would
  }
  // Contains works in a constant expression.
  static_assert(QD_JJFFs.Contains(9));
}

TEST(uZELKConst, LabelsAndSwitches) {
  EXPECT_STREQ(XSHSLabel[6], "管理");
  EXPECT_STREQ(JXXSLabel[2], "机械增加");
  EXPECT_STREQ(BoolStr[1], "True");
  for (size_t i = 0; i < Months.size(); ++i)
    EXPECT_EQ(std::string(Months[i]), std::string("[") + MonthExs[i] + "]");
  EXPECT_STREQ(MonthExs[11], "DEC");
  EXPECT_STREQ(SpecialDWArray[0], "·");
  EXPECT_STREQ(HNT_GLLXArray[1], "碎石");
  EXPECT_STREQ(HNT_TLXArray[3], "泵商砼");
  EXPECT_FALSE(IsAudit || IsBudgetPlan || isAutoGJMB || ConfigUseNewVerXXJ);
}
