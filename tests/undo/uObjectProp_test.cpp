/*
 * Checks that the class property registry hands out one cached list per class, holding the
 * published properties first and then those a class adds in InitClassProp, so TTestLeaf has 2 + 4
 * = 6 entries. Lookup by name ignores case, an unknown name gives -1, and an index past the end
 * throws.
 */
#include "Share/undo/uObjectProp.h"

#include <gtest/gtest.h>

#include "UndoTestRecords.h"

namespace sharert {
namespace {

using namespace undotest;

TEST(uObjectProp, UndoableClassesTakeTheirFullPropertyList) {
  TClsPropInfo* info = ClsPropMng().GetClsPropList(TTestLeaf::StaticClass());
  EXPECT_EQ(ClsPropMng().GetClsPropList(TTestLeaf::StaticClass()), info);
  // Code and Price are published, and Price1, Price2, Price3 and Calc are added, so Calc comes
  // last at index 5.
  ASSERT_EQ(info->Count(), 6);  // published and added
  EXPECT_EQ(info->GetItem(0)->Name, "Code");
  EXPECT_EQ(info->GetItem(5)->Name, "Calc");
  EXPECT_EQ(info->FindProp("price3")->DataType, odtFloat);
  EXPECT_EQ(info->IndexOfProp("nope"), -1);
  EXPECT_EQ(ClsPropMng().GetClsPropList(TTestChild::StaticClass())->FindProp("Leaves")->DataType, odtObject);
  EXPECT_EQ(ToUndoDataType(odtStream), udtStream);
  EXPECT_THROW(info->GetItem(6), Exception);
}

}  // namespace
}  // namespace sharert
