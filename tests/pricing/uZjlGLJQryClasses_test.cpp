/*
 * Tests `TCurrency`, an exact fixed-point number with four decimal places stored as a scaled
 * integer (12.5 is raw 125000), and `TQryCljgs`, whose setters count only real changes.
 */
#include "Share/pricing/uZjlGLJQryClasses.h"

#include <gtest/gtest.h>

#include "Share/platform/Exception.h"

using namespace sharert;

TEST(QryCljgs, CurrencyIsExactFixedPoint) {
  // 0.1 + 0.2 is exactly 0.3 here, unlike in binary floating point.
  EXPECT_EQ(TCurrency::FromText("0.1") + TCurrency::FromText("0.2"), TCurrency::FromText("0.3"));
  struct {
    const char* text;
    int64_t raw;
    const char* back;
  } cases[] = {{"12.5", 125000, "12.5"},      {" -0.0001 ", -1, "-0.0001"}, {"3", 30000, "3"},
               {"1.23455", 12346, "1.2346"},  {".5", 5000, "0.5"},          {"+7.", 70000, "7"},
               {"922337203685476.5807", 9223372036854765807, "922337203685476.5807"}};
  for (auto& c : cases) {
    TCurrency v = TCurrency::FromText(c.text);
    EXPECT_EQ(v.Raw(), c.raw) << c.text;
    EXPECT_EQ(v.ToText(), c.back) << c.text;
  }
  TCurrency out;
  // Empty text, a sign alone, exponents, two points, trailing letters and anything past the 64-bit
  // range are all refused.
  for (const char* bad : {"", "-", "1e3", "1.2.3", "12a", "9999999999999999999", "922337203685477.5808"})
    EXPECT_FALSE(TCurrency::TryFromText(bad, out)) << bad;
  EXPECT_THROW(TCurrency::FromText("x"), Exception);
  EXPECT_EQ(TCurrency::FromDouble(1.23456).Raw(), 12346);
  EXPECT_EQ(TCurrency::FromDouble(-2.5).Raw(), -25000);
  EXPECT_THROW(TCurrency::FromDouble(1e300), Exception);
  EXPECT_LT(TCurrency::FromText("-1"), TCurrency::FromText("0.0001"));
}

TEST(QryCljgs, SettersStoreOnlyChanges) {
  TQryCljgs list;
  TQryCljgItem* item = list.Add();
  item->SetBh("C001");
  item->SetPrice(TCurrency::FromText("12.30"));
  int64_t changes = list.ChangeCount();
  item->SetPrice(TCurrency::FromText("12.3000"));  // the same value
  item->SetBh("C001");
  // Setting an equal value, such as 12.3000 for 12.30, does not count as a change.
  EXPECT_EQ(list.ChangeCount(), changes);
  item->SetReferePrice(TCurrency::FromText("12.3"));
  item->SetIsFoced(true);
  item->SetGyf(2);
  EXPECT_EQ(list.ChangeCount(), changes + 3);
  TQryCljgItem copy;
  copy.SetBh("C002");
  copy.SetIsOutput(true);
  list.Add();
  // The copy's values are put into the item at position 1; `Count()` stays 2.
  list.SetQryCljgItem(1, copy);
  EXPECT_EQ(list.QryCljgItem(1)->Bh(), "C002");
  EXPECT_TRUE(list.QryCljgItem(1)->IsOutput());
  EXPECT_EQ(list.Count(), 2);
  // Index 2 is past the end and throws.
  EXPECT_THROW(list.QryCljgItem(2), Exception);
}
