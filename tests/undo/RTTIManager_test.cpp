/*
 * Checks that the properties a class declares in DeclareProperties are collected with the
 * ancestors' properties first, and that a class declaring none reuses its parent's list. It also
 * checks the two views built on that list: the TClsInfo from RTTIMng and the TClsPropInfo from
 * ClsPropMng. A second test maps each member type to a property kind and an undo data type, then
 * reads and writes values through the published accessors, including conversions that throw. The
 * last test finalizes the library while the message sink is captured, checks that four units log
 * their finalization lines in order, then reinitializes the library and expects an empty property
 * registry.
 */
#include "Share/undo/RTTIManager.h"

#include <gtest/gtest.h>

#include "Share/platform/Library.h"
#include "Share/platform/Platform.h"
#include "Share/undo/UndoClasses.h"
#include "Share/undo/uObjectProp.h"
#include "tests/core/TestRecords.h"

namespace sharert {
namespace {

// A plain (not undoable) class hierarchy with published properties.
class TPlainBase : public testrec::TNoIndexedProps {
  // Publishes A and B, so every list derived from this class begins with these two names.
  SHARERT_PUBLISHED_CLASS(TPlainBase, TCustomObject)
public:
  int32_t A = 0;
  std::string B;
  static void DeclareProperties(TPropDeclarer<TPlainBase>& d) {
    d.Prop("A", &TPlainBase::A);
    d.Prop("B", &TPlainBase::B);
  }
};

enum class TColour { Red, Green };

class TPlainDerived : public TPlainBase {
  SHARERT_PUBLISHED_CLASS(TPlainDerived, TPlainBase)
public:
  bool Flag = false;
  int64_t Big = 0;
  double X = 0;
  std::u16string W;
  TColour Colour = TColour::Red;
  int32_t Total() const { return A * 2; }
  TMemoryStream* Stream = nullptr;
  TCustomObjList* List = nullptr;
  static void DeclareProperties(TPropDeclarer<TPlainDerived>& d) {
    d.Prop("Flag", &TPlainDerived::Flag);
    d.Prop("Big", &TPlainDerived::Big);
    d.Prop("X", &TPlainDerived::X);
    d.Prop("W", &TPlainDerived::W);
    d.Prop("Colour", &TPlainDerived::Colour);
    d.Prop("Total", &TPlainDerived::Total);
    d.Prop("Stream", &TPlainDerived::Stream);
    d.Prop("List", &TPlainDerived::List);
    // Both "Flag" and "flag" are kept as separate entries. A lookup that ignores case returns the
    // first one, which is index 2.
    d.Prop("flag", &TPlainDerived::A);  // same name as Flag but for case
    // PropAs gives member A an explicit char type, so "Ch" is treated as a simple char property
    // even though the member is int32_t. Its undo data type later comes out as udtString.
    d.PropAs(TTypeInfo{TTypeKind::tkChar, "Char"}, "Ch", &TPlainDerived::A);
  }
};

// Declares nothing of its own: it shares its parent's published list.
class TPlainQuiet : public TPlainDerived {
  // Uses SHARERT_CLASS instead of the published form, so GetPublishedProps returns the very same
  // list object as for TPlainDerived.
  SHARERT_CLASS(TPlainQuiet, TPlainDerived)
};

// The declaration may be private.
class TPrivateDecl : public TPlainBase {
  SHARERT_PUBLISHED_CLASS(TPrivateDecl, TPlainBase)
private:
  double Z = 0;
  static void DeclareProperties(TPropDeclarer<TPrivateDecl>& d) { d.Prop("Z", &TPrivateDecl::Z); }
};

TEST(RTTIManager, PublishedPropertiesAncestorsFirst) {
  // Two inherited properties plus Z give 3, which shows that a private DeclareProperties is still
  // picked up.
  EXPECT_EQ(GetPublishedProps(TPrivateDecl::StaticClass()).size(), 3u);
  const auto& props = GetPublishedProps(TPlainDerived::StaticClass());
  std::vector<std::string> names;
  for (auto* p : props) names.push_back(p->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "Flag", "Big", "X", "W", "Colour", "Total", "Stream", "List",
                                             "flag", "Ch"}));
  EXPECT_EQ(&GetPublishedProps(TPlainQuiet::StaticClass()), &props);
  EXPECT_TRUE(GetPublishedProps(TCustomObject::StaticClass()).empty());

  TClsInfo* info = RTTIMng().GetClsInfo(TPlainDerived::StaticClass());
  EXPECT_EQ(RTTIMng().GetClsInfo(TPlainDerived::StaticClass()), info);
  // No TClsInfo exists yet for TPlainBase, so FindClassInfo does not create one. GetClsInfo
  // creates it later and returns the same pointer on repeated calls.
  EXPECT_EQ(RTTIMng().FindClassInfo(TPlainBase::StaticClass()), nullptr);
  ASSERT_EQ(info->Count(), 12);
  EXPECT_EQ(info->IndexOfProp("FLAG"), 2);  // the first of two names that differ in case
  EXPECT_EQ(info->FindProp("nope"), nullptr);
  EXPECT_TRUE(info->FindProp("X")->IsSimple());
  EXPECT_TRUE(info->FindProp("Ch")->IsSimple());
  EXPECT_TRUE(info->FindProp("Stream")->IsObject());
  EXPECT_FALSE(info->FindProp("List")->IsSimple());
  EXPECT_EQ(RTTIMng().GetClsInfo(TPlainBase::StaticClass())->Count(), 2);
}

TEST(RTTIManager, KindsAndDataTypes) {
  const auto& props = GetPublishedProps(TPlainDerived::StaticClass());
  // Indexes follow the declared order: 2 Flag, 3 Big, 4 X, 5 W, 6 Colour, 7 Total, 8 Stream, 9
  // List, 11 Ch.
  auto kind = [&](int i) { return TypeInfoToPropTypeKind(&props[size_t(i)]->PropType); };
  auto udt = [&](int i) { return TypeKindToUndoDataType(props[size_t(i)]); };
  EXPECT_EQ(kind(2), ptkBoolean);
  EXPECT_EQ(udt(2), udtBoolean);
  EXPECT_EQ(udt(3), udtInteger);  // 64-bit
  EXPECT_EQ(kind(3), ptkInt64);
  EXPECT_EQ(udt(4), udtFloat);
  EXPECT_EQ(udt(5), udtString);  // wide string
  EXPECT_EQ(kind(5), ptkWString);
  EXPECT_EQ(udt(6), udtInteger);  // enumeration
  EXPECT_EQ(udt(8), udtStream);
  EXPECT_TRUE(TUndoProp("s", udt(8)).IsSimpleProp());
  EXPECT_EQ(udt(9), udtObject);
  EXPECT_FALSE(TUndoProp("o", udt(9)).IsSimpleProp());
  EXPECT_EQ(udt(11), udtString);  // char
  EXPECT_EQ(props[9]->ObjectKind, TPropObjectKind::pokList);
  EXPECT_EQ(props[9]->PropType.Name, "TCustomObjList");

  TPlainDerived o;
  o.A = 4;
  // Total is a const method returning A * 2, so A = 4 reads as 8. Because there is no setter, the
  // property is read-only.
  EXPECT_EQ(props[7]->GetValue(&o).AsInteger(), 8);
  props[7]->SetValue(&o, 1);  // read-only: ignored
  EXPECT_TRUE(props[7]->Access->ReadOnly());
  // Boolean properties accept the text "True". Text that is not a boolean, such as "maybe", throws
  // Exception.
  props[2]->SetValue(&o, "True");
  EXPECT_TRUE(o.Flag);
  // An enumeration is set by its ordinal, so 1 selects TColour::Green.
  props[6]->SetValue(&o, 1);
  EXPECT_EQ(o.Colour, TColour::Green);
  TMemoryStream ms("abc");
  o.Stream = &ms;
  // The stream property reads as the stream's contents, and setting it replaces those contents in
  // the stream the member points to.
  EXPECT_EQ(props[8]->GetValue(&o).AsString(), "abc");
  props[8]->SetValue(&o, "xy");
  EXPECT_EQ(ms.Data(), "xy");
  // Text with a comma as the decimal separator does not convert to the double X and raises
  // Exception.
  EXPECT_THROW(props[4]->SetValue(&o, "1,5"), Exception);
  EXPECT_THROW(props[2]->SetValue(&o, "maybe"), Exception);
}

TEST(RTTIManager, UniformListsAndFinalization) {
  TClsPropInfo* plain = ClsPropMng().GetClsPropList(TPlainDerived::StaticClass());
  EXPECT_EQ(plain->Count(), 12);
  EXPECT_EQ(plain->FindProp("stream")->DataType, odtStream);
  EXPECT_EQ(plain->FindProp("List")->DataType, odtObject);

  std::vector<std::string> lines;
  // The previous sink is kept so it can be restored before InitializeLibrary runs again.
  MsgSink old = SetMsgOutSink([&](const std::string& l) { lines.push_back(l); });
  FinalizeLibrary();
  SetMsgOutSink(old);
  InitializeLibrary();
  // Each unit's first finalization line ends with this module handle text.
  const std::string h = ModuleHandleText();
  std::vector<std::string> ours;
  // The lines of these units, in order (other units log their own lines in between).
  for (auto& l : lines)
    if (l.find("finalization") != std::string::npos &&
        (l.rfind("uTableDDL", 0) == 0 || l.rfind("uObjectProp", 0) == 0 || l.rfind("UndoClasses", 0) == 0 ||
         l.rfind("RTTIManager", 0) == 0))
      ours.push_back(l);
  EXPECT_EQ(ours, (std::vector<std::string>{"uTableDDL finalization" + h, "uTableDDL finalization...end",
                                            "uObjectProp finalization" + h, "uObjectProp finalization...end",
                                            "UndoClasses finalization" + h, "UndoClasses finalization...end",
                                            "RTTIManager finalization" + h, "RTTIManager finalization...end"}));
  // After finalization and reinitialization the earlier property lists are gone until they are
  // requested again.
  EXPECT_EQ(ClsPropMng().FindPropList(TPlainDerived::StaticClass()), nullptr);  // a fresh registry
}

}  // namespace
}  // namespace sharert
