/*
 * Tests the project option record and its list: the published column order, text-based boolean
 * values, lookups that ignore case, and which lookups create options. They also cover the
 * slash-delimited VirtualValue list with its quoting rules, and copying through Clone and through
 * a matrix row.
 */
#include "Share/undo/uPrjOption.h"

#include <gtest/gtest.h>

namespace sharert {
namespace {

TEST(uPrjOption, PublishedColumnsInOrder) {
  TPrjOption o;
  const TUndoPropList* l = o.PropList();
  std::vector<std::string> names;
  for (int32_t i = 0; i < l->Count(); ++i) names.push_back((*l)[i]->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"VarCode", "Name", "Value", "DefaultValue", "VirtualValue", "Comment",
                                             "Sequence", "Visible"}));
  // The indices follow the column order above, so 7 is Visible and 6 is Sequence.
  EXPECT_EQ(o.PropTypeKind(7), ptkBoolean);
  EXPECT_EQ(o.PropTypeKind(6), ptkInteger);
  o.SetBoolValue(true);
  EXPECT_EQ(o.Value(), "True");
  o.SetBoolValue(false);
  EXPECT_EQ(o.Value(), "False");
}

TEST(uPrjOption, LookupsAndBooleanValues) {
  TPrjOptionList list;
  list.MakePrjOption("Round")->SetValue("FALSE");
  list.MakePrjOption("Blank")->SetValue("false ");
  list.MakePrjOption("Zero")->SetValue("0");
  list.MakePrjOption("Empty");
  EXPECT_EQ(list.MakePrjOption("round"), list.Rows(0));  // case-blind, no second option
  // Only the exact text "false", in any case, counts as false: "false " with a trailing space, "0"
  // and an empty value all read as true, and a missing name reads as false.
  EXPECT_FALSE(list.BoolValue("ROUND"));
  EXPECT_TRUE(list.BoolValue("Blank"));
  EXPECT_TRUE(list.BoolValue("Zero"));
  EXPECT_TRUE(list.BoolValue("Empty"));
  EXPECT_FALSE(list.BoolValue("Missing"));

  EXPECT_EQ(list.GetStrValue("Missing"), "");
  // BoolValue("Missing") above did not add an option either, since the count is still the four
  // made with MakePrjOption.
  EXPECT_EQ(list.Count(), 4);  // GetStrValue adds nothing
  // AttrValueEqual creates a missing option, whose empty value then matches "" but not "x".
  EXPECT_TRUE(list.AttrValueEqual("New1", ""));
  EXPECT_FALSE(list.AttrValueEqual("New2", "x"));
  EXPECT_EQ(list.Count(), 6);  // both added
  // The comparison ignores case, yet the stored text keeps its case, as GetStrValue shows.
  EXPECT_TRUE(list.AttrValueEqual("round", "false"));
  EXPECT_EQ(list.GetStrValue("round"), "FALSE");
}

TEST(uPrjOption, VirtualValueAsDelimitedList) {
  TPrjOption o;
  o.SetVirtualValue("a/b c/d");
  TStringList* l = o.VVStrings();
  EXPECT_EQ(l->Items(), (std::vector<std::string>{"a", "b", "c", "d"}));
  // A double-quoted item may hold a space, which otherwise splits items just as "/" does.
  o.SetVirtualValue("a/\"b c\"/d");
  EXPECT_EQ(o.VVStrings()->Items(), (std::vector<std::string>{"a", "b c", "d"}));
  TStringList three;
  three.Add("a");
  three.Add("b c");
  three.Add("d");
  o.SetVirtualValue("");
  o.SetVVStrings(three);
  EXPECT_EQ(o.VirtualValue(), "a/\"b c\"/d");
  TStringList odd;
  odd.Add("x/y");
  odd.Add("say \"hi\"");
  o.SetVVStrings(odd);
  // An item holding "/" or a quote is quoted, and its inner quotes are doubled; parsing it back
  // gives the same two items.
  EXPECT_EQ(o.VirtualValue(), "\"x/y\"/\"say \"\"hi\"\"\"");
  EXPECT_EQ(o.VVStrings()->Items(), odd.Items());
}

TEST(uPrjOption, CloneAndTableRow) {
  TPrjOption o;
  o.SetVarCode("K");
  o.SetValue("1");
  o.SetVisible(true);
  o.SetVirtualValue("1/2");
  o.VVStrings();
  std::unique_ptr<TBaseUndoObject> c(o.Clone());
  auto* copy = static_cast<TPrjOption*>(c.get());
  EXPECT_TRUE(copy->SameTo(&o, false));
  EXPECT_EQ(copy->VVStrings()->Count(), 2);

  TMatrix m;
  // One column is written per published property, and Append adds the row that WriteToMatrix fills
  // and LoadFromMatrix reads back.
  o.WriteMatrixColumns(&m);
  EXPECT_EQ(m.GetColumnCount(), 8);
  m.Append();
  o.WriteToMatrix(&m);
  TPrjOption back;
  back.LoadFromMatrix(&m);
  EXPECT_TRUE(back.SameTo(&o, true));
  EXPECT_EQ(std::string(_Msg_ErrorNullIdent), "Cant use a null string as identifier!");
  EXPECT_EQ(std::string(_Msg_ErrorDestroyAttr), "Inner object! You can't destroy it!");
}

}  // namespace
}  // namespace sharert
