/*
 * Freezes the numeric values of the uZELKDefine enumerations. It also covers the fee-file type
 * table, with its bounds-checked Items lookup and its caption search both ways, and the conversion
 * between supplying-party text and its 0/1 code.
 */
#include <gtest/gtest.h>

#include "Share/core/uZELKDefine.h"
#include "Share/core/uZELKError.h"

using namespace sharert;

TEST(uZELKDefine, EnumerationOrdinalsAreStable) {
  // TLoadDataType is stored in one byte.
  static_assert(sizeof(TLoadDataType) == 1);
  EXPECT_EQ(int(fptCLRepos), 9);
  EXPECT_EQ(int(otReplace), 2);
  EXPECT_EQ(int(xdJSGZ), 10);
  EXPECT_EQ(int(qtCSZM), 6);
  EXPECT_EQ(int(calTariff), 5);
  EXPECT_EQ(int(StDelete), 3);
  EXPECT_EQ(int(xtDJCS), 7);
  EXPECT_EQ(int(xtFile), 2);
  EXPECT_EQ(int(ldtPriceAnalysis), 11);
  EXPECT_EQ(int(ftaFYDJGS), 4);
}

TEST(uZELKDefine, FeeFileTypeTable) {
  ASSERT_EQ(TFeeFileTypeList::Count(), 6);
  int idx[] = {0, 1, 2, 8, 15, 16};
  // Index is not the position: the six entries carry 0, 1, 2, 8, 15 and 16, so they differ from
  // the fourth entry on.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(TFeeFileTypeList::Items(i).Index, idx[i]);
  EXPECT_STREQ(TFeeFileTypeList::Items(4).Caption, "材料购置费");
  try {
    TFeeFileTypeList::Items(6);
    FAIL();
  } catch (const EZELKError& e) {
    EXPECT_EQ(e.Message(), "Index 越界");
    // Items reports its bounds failure with the CRLF-separated class and procedure location of
    // EZELKError.
    EXPECT_EQ(e.Location(), "Class: TFeeFileTypeList;\r\nProc/Func: GetItems");
  }
  EXPECT_THROW(TFeeFileTypeList::Items(-1), EZELKError);

  EXPECT_EQ(TFeeFileTypeList::GetFeeCaptionOfIndex(8), "清单");
  // An Index with no entry, such as 3, gives an empty caption instead of throwing.
  EXPECT_EQ(TFeeFileTypeList::GetFeeCaptionOfIndex(3), "");
  EXPECT_EQ(TFeeFileTypeList::GetFeeIndexOfCaption("计日工"), 16);
  // Two different captions map to 16, so the search is many-to-one, and text with no match falls
  // back to 0.
  EXPECT_EQ(TFeeFileTypeList::GetFeeIndexOfCaption("零星项目费"), 16);
  EXPECT_EQ(TFeeFileTypeList::GetFeeIndexOfCaption("技术措施"), 2);
  EXPECT_EQ(TFeeFileTypeList::GetFeeIndexOfCaption("无此项"), 0);
  EXPECT_EQ(TFeeFileTypeList::GetFeeIndexOfCaption("费用"), 0);
}

TEST(uZELKDefine, SupplyingParty) {
  EXPECT_EQ(GetGYFInt("甲方"), 1);
  EXPECT_EQ(GetGYFInt("乙方"), 0);
  // Matching is exact, so a leading space or empty text gives 0; any number other than 1 maps back
  // to the 0 label.
  EXPECT_EQ(GetGYFInt(" 甲方"), 0);
  EXPECT_EQ(GetGYFInt(""), 0);
  EXPECT_EQ(GetGYFStr(1), "甲方");
  EXPECT_EQ(GetGYFStr(0), "乙方");
  EXPECT_EQ(GetGYFStr(2), "乙方");
  EXPECT_EQ(GetGYFStr(-1), "乙方");
}
