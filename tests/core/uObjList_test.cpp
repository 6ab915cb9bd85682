/*
 * Exercises TCustomObjList, which reads and writes record properties by name or index through
 * variants, and the helpers TObjListFinder, TStrsList and TStringList. Records come from TRec. The
 * ObjListTest fixture checks TRec's static Alive counter after each test, so a record that is
 * leaked or freed twice shows up. Queries such as Filter and SortToList answer with a shared
 * result list that does not own its items, while the removing queries free what they drop from an
 * owning list. Sorted lookups depend on SortPropIndex, which an Add resets to -1 so that QuickFind
 * falls back to a linear search.
 */
#include "Share/core/uObjList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>

#include "tests/core/TestRecords.h"

using namespace sharert;
using testrec::TNoId;
using testrec::TOther;
using testrec::TRec;

namespace {

// Runs f and returns the message of the exception it raises ("" when none).
template <class F>
std::string ErrorOf(F&& f) {
  // Only std::exception is caught, and the list's errors are read through what().
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

std::vector<int32_t> Ids(const TCustomObjList* l) {
  std::vector<int32_t> r;
  // A null slot shows as -1, so nil entries stay visible in the compared id sequence.
  for (TCustomObject* o : *l) r.push_back(o ? static_cast<TRec*>(o)->ID : -1);
  return r;
}

TRec* R(TCustomObject* o) { return static_cast<TRec*>(o); }

// A list of records: ids 1..n with the given names and prices.
struct Fixture {
  TCustomObjList list;
  // Ids are given from 1 in row order, so position i holds id i + 1 until a test reorders the
  // list.
  explicit Fixture(std::vector<std::pair<std::string, double>> rows) {
    int id = 1;
    for (auto& [name, price] : rows) list.Add(new TRec(id++, name, price));
  }
};

class ObjListTest : public ::testing::Test {
protected:
  // Runs after every list of the test is destroyed, so owning lists must have freed exactly the
  // records they held.
  void TearDown() override { EXPECT_EQ(TRec::Alive, 0) << "records leaked or freed twice"; }
};

}  // namespace

// ---------------------------------------------------------------------------------------------

TEST(PropKinds, TypeInfoMapping) {
  // Enumerations map to ptkInteger except for the four boolean type names, which are matched with
  // exact case.
  struct Case { TTypeKind kind; const char* name; TPropTypeKind want; } cases[] = {
      {TTypeKind::tkInteger, "Integer", ptkInteger},     {TTypeKind::tkChar, "Char", ptkInteger},
      {TTypeKind::tkEnumeration, "TZMLX", ptkInteger},   {TTypeKind::tkSet, "TSet", ptkInteger},
      {TTypeKind::tkWChar, "WideChar", ptkInteger},      {TTypeKind::tkFloat, "Double", ptkFloat},
      {TTypeKind::tkString, "ShortString", ptkString},   {TTypeKind::tkLString, "string", ptkString},
      {TTypeKind::tkClass, "TXMJJList", ptkClass},       {TTypeKind::tkWString, "WideString", ptkWString},
      {TTypeKind::tkInt64, "Int64", ptkInt64},           {TTypeKind::tkVariant, "Variant", ptkUnknown},
      {TTypeKind::tkMethod, "TNotifyEvent", ptkUnknown}, {TTypeKind::tkUnknown, "", ptkUnknown},
      {TTypeKind::tkEnumeration, "Boolean", ptkBoolean}, {TTypeKind::tkEnumeration, "ByteBool", ptkBoolean},
      {TTypeKind::tkEnumeration, "WordBool", ptkBoolean}, {TTypeKind::tkEnumeration, "LongBool", ptkBoolean},
      {TTypeKind::tkEnumeration, "boolean", ptkInteger},  // the names compare exactly
      {TTypeKind::tkInteger, "Boolean", ptkInteger},       // only an enumeration can be boolean
  };
  for (const auto& c : cases) EXPECT_EQ(TypeInfoToPropTypeKind(c.kind, c.name), c.want) << c.name;
  // The pointer overload reads the kind and name from the TTypeInfo, and gives ptkUnknown for
  // null.
  TTypeInfo ti{TTypeKind::tkEnumeration, "Boolean"};
  EXPECT_EQ(TypeInfoToPropTypeKind(&ti), ptkBoolean);
  EXPECT_EQ(TypeInfoToPropTypeKind(nullptr), ptkUnknown);
  EXPECT_EQ(int(ptkBoolean), 7);
  EXPECT_EQ(sizeof(TPropTypeKind), 1u);
}

TEST_F(ObjListTest, ClassReferences) {
  TRec r;
  EXPECT_EQ(r.ClassName(), "TRec");
  EXPECT_TRUE(r.InheritsFrom(TCustomObject::StaticClass()));
  EXPECT_FALSE(r.InheritsFrom(TOther::StaticClass()));
  // NewInstance creates an object of the dynamic class, here TRec. The abstract base class refuses
  // Create with an exception.
  std::unique_ptr<TCustomObject> copy(r.NewInstance());
  EXPECT_EQ(copy->ClassType(), TRec::StaticClass());
  EXPECT_EQ(ErrorOf([] { delete TCustomObject::StaticClass()->Create(); }),
            "Cannot create an instance of abstract class TCustomObject");
  TOther o;
  // Assign refuses a source of another class and names both classes in the message, or "nil" for
  // null.
  EXPECT_EQ(ErrorOf([&] { o.Assign(&r); }), "Cannot assign a TRec to a TOther");
  EXPECT_EQ(ErrorOf([&] { o.Assign(nullptr); }), "Cannot assign a nil to a TOther");
  EXPECT_FALSE(STRUCTURAL_TABLE);
}

TEST_F(ObjListTest, PropValuesByKind) {
  TRec r(7, "abc", 2.5);
  r.WName = u"宽";
  r.Big = int64_t(1) << 40;
  r.Flag = true;
  // Get_PropValue chooses the variant type from each property's kind.
  EXPECT_EQ(r.Get_PropValue(TRec::pID).Type(), VarType::Integer);
  EXPECT_EQ(r.Get_PropValue(TRec::pFlag).Type(), VarType::Boolean);
  EXPECT_EQ(r.Get_PropValue(TRec::pBig).Type(), VarType::Int64);
  EXPECT_EQ(r.Get_PropValue(TRec::pWName).Type(), VarType::WString);
  EXPECT_EQ(r.Get_PropValue(TRec::pPrice).AsFloat(), 2.5);
  EXPECT_EQ(r.Get_PropValue(TRec::pBlob).AsInteger(), 13);  // the unknown kind's value
  // Prop_Value and Prop_Exists match names without regard to case, so "name" and "BIG" are found.
  EXPECT_EQ(r.Prop_Value("name").AsString(), "abc");
  EXPECT_EQ(ErrorOf([&] { r.Prop_Value("Nope"); }), "no such prop:Nope");
  EXPECT_TRUE(r.Prop_Exists("BIG"));
  EXPECT_FALSE(r.Prop_Exists("Nope"));

  // Set_PropValue converts to the property's kind. Padded integer text parses, a float becomes its
  // text, narrow text becomes a wide string, and long decimal text fills the Int64.
  r.Set_PropValue(TRec::pID, Variant(" 42 "));
  EXPECT_EQ(r.ID, 42);
  r.Set_PropValue(TRec::pName, Variant(3.5));
  EXPECT_EQ(r.Name, "3.5");
  r.Set_PropValue(TRec::pWName, Variant("中文"));
  EXPECT_EQ(r.WName, u"中文");
  r.Set_PropValue(TRec::pBig, Variant("1099511627776"));
  EXPECT_EQ(r.Big, int64_t(1) << 40);
  r.Set_PropValue(TRec::pBlob, Variant(5));  // unknown: nothing happens
  // Booleans take the truncated real value.
  struct { Variant v; bool want; } flags[] = {{0.7, false}, {1.9, true}, {-0.5, false}, {"abc", false},
                                              {true, true},  {false, false}, {1e12, true}, {"2", true}};
  // For example, 1.9 truncates to 1 and gives true, while 0.7 and -0.5 truncate to 0. Text that is
  // no number gives false, and "2" gives true.
  for (const auto& f : flags) {
    r.Set_PropValue(TRec::pFlag, f.v);
    EXPECT_EQ(r.Flag, f.want) << f.v.AsString();
  }
}

// ---------------------------------------------------------------------------------------------

TEST_F(ObjListTest, OwnershipAndNotify) {
  {
    TCustomObjList l;
    // A new list owns its items, has no sort key (-1) and is unchanged. Adding null is refused
    // with -1 and leaves Changed false.
    EXPECT_TRUE(l.OwnsObjects());
    EXPECT_EQ(l.SortPropIndex(), -1);
    EXPECT_EQ(l.Add(nullptr), -1);
    EXPECT_FALSE(l.Changed());
    TRec* a = new TRec(1, "a");
    l.Add(a);
    l.Add(new TRec(2, "b"));
    EXPECT_TRUE(l.Changed());
    l.SetSortPropIndex(0);
    l.SetChanged(false);
    // Extract removes a without freeing it, marks the list changed again and forgets the sort key
    // set just above.
    EXPECT_EQ(l.Extract(a), a);  // out, not freed
    EXPECT_TRUE(l.Changed());
    EXPECT_EQ(l.SortPropIndex(), -1);
    EXPECT_EQ(TRec::Alive, 2);
    delete a;
    // Alive drops from 2 to 1: a was deleted by hand, and SetItem frees b, which leaves c.
    l.SetItem(0, new TRec(3, "c"));  // the replaced record is freed
    EXPECT_EQ(TRec::Alive, 1);
    EXPECT_EQ(ErrorOf([&] { l.GetItem(5); }), "List index out of bounds (5)");
  }
  TRec a(1, "a");
  {
    // A list built with false does not own its items, so Delete only drops the pointer and the
    // stack record a stays valid.
    TCustomObjList view(false);
    view.Add(&a);
    view.Delete(0);  // not owning: a stays
  }
  EXPECT_EQ(a.Name, "a");
  TCustomObjList own;
  // The same message comes later from FilterToList, SortToList and DistinctObject when they are
  // handed a list with the wrong ownership.
  CheckOwnsObjects(&own, true);
  EXPECT_EQ(ErrorOf([&] { CheckOwnsObjects(&own, false); }), "This List must set 'OwnsObjects = False'");
  TCustomObjList view(false);
  EXPECT_EQ(ErrorOf([&] { CheckOwnsObjects(&view, true); }), "This List must set 'OwnsObjects = True'");
}

namespace {
// Comparers answer like a three-way compare. ById subtracts the ids, and ByName uses
// std::string::compare, which is case-sensitive byte order.
int ById(TCustomObject* a, TCustomObject* b) { return R(a)->ID - R(b)->ID; }
int ByName(TCustomObject* a, TCustomObject* b) { return R(a)->Name.compare(R(b)->Name); }
}  // namespace

TEST_F(ObjListTest, ComparerKeepsOrder) {
  TCustomObjList l;
  for (int id : {5, 1, 4}) l.Add(new TRec(id, "x" + std::to_string(id)));
  // Setting a comparer sorts the present items at once; after that, Add inserts each new item at
  // its sorted position.
  l.SetComparer(ById);  // sorts what is there
  EXPECT_EQ(Ids(&l), (std::vector<int32_t>{1, 4, 5}));
  TRec* dup = new TRec(4, "dup");
  EXPECT_EQ(l.Add(dup), 1);  // before the equal item
  l.Add(new TRec(9, "n"));
  l.Add(new TRec(0, "z"));
  EXPECT_EQ(Ids(&l), (std::vector<int32_t>{0, 1, 4, 4, 5, 9}));
  TRec probe(5, "");
  // FindByCompare searches with the comparer. It gives null for no match, for a null probe, or
  // when no comparer is set.
  EXPECT_EQ(R(l.FindByCompare(&probe))->ID, 5);
  probe.ID = 6;
  EXPECT_EQ(l.FindByCompare(&probe), nullptr);
  EXPECT_EQ(l.FindByCompare(nullptr), nullptr);
  l.SetComparer(ByName);
  // Switching to ByName sorts again, and "dup" comes before "n", the "x" names and "z".
  EXPECT_EQ(R(l.First())->Name, "dup");
  l.SetComparer(nullptr);
  EXPECT_EQ(l.FindByCompare(&probe), nullptr);
}

TEST_F(ObjListTest, ItemsByName) {
  Fixture f({{"a", 1}, {"b", 2}});
  auto& l = f.list;
  EXPECT_EQ(l.GetValue(1, "Name").AsString(), "b");
  // SetValue matches "price" without regard to case and converts the text to the float.
  l.SetValue(0, "price", Variant("7.5"));
  EXPECT_EQ(R(l[0])->Price, 7.5);
  EXPECT_EQ(ErrorOf([&] { l.GetValue(0, "Nope"); }), "unknow property name:Nope");
  EXPECT_EQ(ErrorOf([&] { l.SetValue(0, "Nope", 1); }), "unknow property name:Nope");

  TCustomObjList empty;
  // NewId is one more than the largest value, with negatives counted as 0. With ids -5 and 41 it
  // gives 42; with -5 and -3 it gives 1.
  EXPECT_EQ(empty.NewId("ID"), 1);
  R(l[0])->ID = -5;
  R(l[1])->ID = 41;
  EXPECT_EQ(l.NewId("ID"), 42);
  R(l[1])->ID = -3;
  EXPECT_EQ(l.NewId("ID"), 1);  // negative identifiers count as 0
  R(l[1])->ID = INT32_MAX;
  // At INT32_MAX there is no next id, and NewId throws.
  EXPECT_NE(ErrorOf([&] { l.NewId("ID"); }), "");

  // NewItem needs a default class. It creates an instance, adds it and numbers its ID, so
  // successive items get 1 and then 2.
  EXPECT_EQ(ErrorOf([&] { empty.NewItem(); }), "No set default class!");
  empty.SetDefaultClass(TRec::StaticClass());
  EXPECT_EQ(R(empty.NewItem())->ID, 1);
  EXPECT_EQ(R(empty.NewItem())->ID, 2);
  TCustomObjList noId;
  // A class without an ID property still has its new item added to the list.
  noId.SetDefaultClass(TNoId::StaticClass());
  TCustomObject* o = noId.NewItem();
  EXPECT_EQ(noId.Count(), 1);
  EXPECT_EQ(o->ClassName(), "TNoId");

  TCustomObjList seq;
  for (int s : {1, 2, 3, 5}) seq.Add(new TRec(s, "", 0, s));
  // Every Seq value at or above 3 is raised by one, so 1, 2, 3, 5 become 1, 2, 4, 6.
  seq.IncSequenceFrom(3, "Seq");
  std::vector<int32_t> got;
  for (TCustomObject* x : seq) got.push_back(R(x)->Seq);
  EXPECT_EQ(got, (std::vector<int32_t>{1, 2, 4, 6}));
}

// ---------------------------------------------------------------------------------------------

TEST_F(ObjListTest, FilterConditions) {
  // Ids 1 and 2 differ only in the case of their names, and ids 3 and 4 share price 6.
  Fixture f({{"abc", 5}, {"ABC", 5}, {"xyz", 6}, {"abc", 6}});
  auto& l = f.list;
  // Text against text ignores case unless cs is set. A number against text compares numerically,
  // so "5", "3", 3.0 and "03" match. Text that is no number and Null match nothing, and an empty
  // condition matches every item.
  struct Case {
    TPropNames names;
    TPropValues values;
    bool cs;
    std::vector<int32_t> want;
  } cases[] = {
      {{"Name"}, {"abc"}, false, {1, 2, 4}},
      {{"Name"}, {"abc"}, true, {1, 4}},
      {{"Name"}, {u"ABC"}, true, {2}},
      {{"Name", "Price"}, {"abc", 6}, true, {4}},
      {{"Price"}, {"5"}, false, {1, 2}},  // text against a number
      {{"ID"}, {"3"}, false, {3}},
      {{"ID"}, {3.0}, false, {3}},
      {{"ID"}, {"03"}, false, {3}},  // numerically equal text
      {{"ID"}, {"x"}, false, {}},
      {{"ID"}, {Variant::Null()}, false, {}},
      {{}, {}, false, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    // FindIndex must give the zero-based index of the first hit, which is id - 1 here, or -1.
    EXPECT_EQ(Ids(l.Filter(c.names, c.values, 0, c.cs)), c.want) << c.names.size();
    EXPECT_EQ(l.FindIndex(c.names, c.values, c.cs), c.want.empty() ? -1 : c.want[0] - 1);
  }
  // The third argument caps the number of hits, so only ids 1 and 2 come back.
  EXPECT_EQ(Ids(l.Filter({"Name"}, {"abc"}, 2)), (std::vector<int32_t>{1, 2}));
  // _Filter searches only the index range, here 1..3, so id 1 is skipped. Out-of-range bounds are
  // clamped to the list.
  EXPECT_EQ(Ids(l._Filter({"Name"}, {"abc"}, 0, 1, 3, false)), (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(Ids(l._Filter({"Name"}, {"abc"}, 0, -5, 99, false)), (std::vector<int32_t>{1, 2, 4}));
  // Find gives the first match. Its range form 3..3 looks only at index 3, which holds id 4.
  EXPECT_EQ(R(l.Find({"Price"}, {6}))->ID, 3);
  EXPECT_EQ(R(l.Find({"Price"}, {6}, 3, 3))->ID, 4);
  EXPECT_EQ(l.Find({"Price"}, {7}), nullptr);
  // FilterNot keeps the items that fail the condition. With cs set, ids 2 and 3 differ from "abc".
  EXPECT_EQ(Ids(l.FilterNot({"Name"}, {"abc"}, true)), (std::vector<int32_t>{2, 3}));
  double six = 6;
  // An item counts as a hit only when the callback sets res to 0.
  auto* byCallback = l.Filter([](TCustomObject* o, void* d, int32_t& res) {
    if (R(o)->Price == *static_cast<double*>(d)) res = 0;
  }, &six);
  EXPECT_EQ(Ids(byCallback), (std::vector<int32_t>{3, 4}));
  // Filtering never changes the source list.
  EXPECT_EQ(l.Count(), 4);
}

TEST_F(ObjListTest, FilterErrors) {
  TCustomObjList empty;
  // An empty list answers without looking at the names.
  EXPECT_EQ(empty.Filter({"Nope"}, {1})->Count(), 0);
  EXPECT_EQ(empty.Find({"Nope"}, {1}), nullptr);
  EXPECT_EQ(empty.FindIndex({"Nope"}, {1}), -1);
  EXPECT_EQ(empty.QuickFind("Nope", 1), nullptr);
  EXPECT_EQ(empty.Sum("Nope"), 0);
  EXPECT_EQ(empty.GetInteger({"Nope"}, {1}, "Nope"), 0);

  Fixture f({{"a", 1}, {"b", 2}, {"c", 3}});
  auto& l = f.list;
  // On a filled list an unknown name throws, with the name at the end of the message.
  EXPECT_EQ(ErrorOf([&] { l.Filter({"Nope"}, {1}); }), "找不到属性: Nope");
  EXPECT_EQ(ErrorOf([&] { l.QuickFind("Nope", 1); }), "找不到属性: Nope");
  EXPECT_NE(ErrorOf([&] { l.Filter({"ID", "Name"}, {1}); }), "");  // arrays of different length
  // A null entry is the freed-object case.
  TCustomObjList view(false);
  TRec a(1, "a"), c(3, "c");
  view.Add(&a);
  view.Insert(1, nullptr);
  view.Add(&c);
  // The null slot is reported by its index 1, and FilterSelf fails before it removes anything.
  EXPECT_EQ(ErrorOf([&] { view.Filter({"ID"}, {3}); }), "该对象已被释放: 1");
  EXPECT_EQ(ErrorOf([&] { view.FilterSelf({"ID"}, {3}); }), "该对象已被释放: 1");
  EXPECT_EQ(view.Count(), 3);  // nothing removed before the failure
  // DeleteNil removes one null slot and returns the count, so c moves to index 1.
  EXPECT_EQ(view.DeleteNil(), 1);
  EXPECT_EQ(view.FindIndex({"ID"}, {3}), 1);
}

TEST_F(ObjListTest, MixedClassesUseTheFirstItemsIndexes) {
  TCustomObjList l;
  l.Add(new TRec(1, "a"));
  auto* o = new TOther;
  o->ID = 1;
  o->Name = "a";
  l.Add(o);
  // "Name" is index 1 on TRec; on TOther index 1 is its ID property read as text "<1>".
  EXPECT_EQ(l.Filter({"Name"}, {"a"})->Count(), 1);
  EXPECT_EQ(l.Filter({"Name"}, {"<1>"})->Count(), 1);
  EXPECT_EQ(l.Filter({"Name"}, {"<1>"})->First(), o);
}

TEST_F(ObjListTest, RemovingQueries) {
  auto make = [] {
    auto l = std::make_unique<TCustomObjList>();
    int id = 1;
    // The names a, b, a, c, A get ids 1-5, and each case gets a fresh list.
    for (const char* n : {"a", "b", "a", "c", "A"}) l->Add(new TRec(id++, n));
    return l;
  };
  // Each case lists the ids left over. FilterSelf keeps the matches and DeleteNot drops the
  // non-matches; both ignore case unless cs is set. Delete with an id string removes ids 2 and 5,
  // ignoring the blank entry and the absent 9, and returns 2. RemoveSingle drops values that occur
  // only once.
  struct Case {
    const char* name;
    std::function<void(TCustomObjList&)> op;
    std::vector<int32_t> left;
  } cases[] = {
      {"FilterSelf", [](TCustomObjList& l) { l.FilterSelf({"Name"}, {"a"}); }, {1, 3, 5}},
      {"FilterSelf cs", [](TCustomObjList& l) { l.FilterSelf({"Name"}, {"a"}, true); }, {1, 3}},
      {"FilterSelfNot", [](TCustomObjList& l) { l.FilterSelfNot({"Name"}, {"a"}); }, {2, 4}},
      {"Delete", [](TCustomObjList& l) { l.Delete({"Name"}, {"a"}, true); }, {2, 4, 5}},
      {"DeleteNot", [](TCustomObjList& l) { l.DeleteNot({"Name"}, {"b"}); }, {2}},
      {"FilterSelfIn", [](TCustomObjList& l) { l.FilterSelfIn("Name", {"b", "c"}); }, {2, 4}},
      {"Delete ids", [](TCustomObjList& l) { EXPECT_EQ(l.Delete(std::string(" 2,5,,9 "), "ID"), 2); }, {1, 3, 4}},
      {"RemoveSingle cs", [](TCustomObjList& l) { l.RemoveSingle("Name", true); }, {1, 3}},
  };
  for (const auto& c : cases) {
    auto l = make();
    c.op(*l);
    std::vector<int32_t> got = Ids(l.get());
    // Only the set of ids is checked for RemoveSingle, so its result is compared sorted.
    if (std::string(c.name) == "RemoveSingle cs") std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.left) << c.name;
    // An owning list frees every record it removes, so the live count must equal what is left.
    EXPECT_EQ(TRec::Alive, l->Count()) << c.name << ": removed records must be freed";
  }
  auto l = make();
  // Ignoring case, "A" pairs with the two "a" rows, so only "b" and "c" are removed.
  l->RemoveSingle("Name", false);  // "a", "a", "A" stay
  EXPECT_EQ(l->Count(), 3);
}

TEST_F(ObjListTest, InListsAndIds) {
  Fixture f({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}});
  auto& l = f.list;
  // FilterIn matches any listed value and ignores case by default. "B" finds b and "zz" finds
  // nothing; with cs set, only "d" matches. Prices compare numerically against text.
  EXPECT_EQ(Ids(l.FilterIn("Name", {"B", "d", "zz"})), (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(Ids(l.FilterIn("Name", {"B", "d"}, true)), (std::vector<int32_t>{4}));
  EXPECT_EQ(Ids(l.FilterIn("Price", {3, "1"})), (std::vector<int32_t>{1, 3}));
  // Decimal text between commas: " 3" and "04" are no ids.
  EXPECT_EQ(Ids(l.FilterInIds(" 1, 3,04,2 ", "ID")), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(l.FilterInIds("", "ID")->Count(), 0);
  // Negative, non-numeric and too-large entries match no id, and neither does an empty string.
  EXPECT_EQ(l.FilterInIds("-1,x,99999999999", "ID")->Count(), 0);
}

TEST_F(ObjListTest, ValuesOfTheFirstMatch) {
  // The third price is 0.1 + 0.2, which is not exactly 0.3.
  Fixture f({{"a", 2.5}, {"12", 3.0}, {"b", 0.1 + 0.2}});
  auto& l = f.list;
  R(l[0])->Flag = true;
  EXPECT_EQ(l.GetInteger({"Name"}, {"a"}, "ID"), 1);
  EXPECT_EQ(l.GetInteger({"Name"}, {"a"}, "Price"), 0);   // "2.5" is no integer text
  EXPECT_EQ(l.GetInteger({"ID"}, {2}, "Price"), 3);
  // The found property is read as text and converted, so price 3.0 gives 3 and the name "12" gives
  // 12. No match gives 0.
  EXPECT_EQ(l.GetInteger({"ID"}, {2}, "Name"), 12);
  EXPECT_EQ(l.GetInteger({"ID"}, {1}, "Flag"), -1);       // the variant's integer of true
  EXPECT_EQ(l.GetInteger({"ID"}, {9}, "ID"), 0);
  // GetString gives empty text when no record matches. GetFloat converts text where it can and
  // gives 0 for "a".
  EXPECT_EQ(l.GetString({"ID"}, {1}, "Price"), "2.5");
  EXPECT_EQ(l.GetString({"ID"}, {9}, "Price"), "");
  EXPECT_EQ(l.GetFloat({"ID"}, {3}, "Price"), 0.1 + 0.2);  // not cut to 15 digits
  EXPECT_EQ(l.GetFloat({"ID"}, {2}, "Name"), 12.0);
  EXPECT_EQ(l.GetFloat({"ID"}, {1}, "Name"), 0.0);
  // An unknown result name throws, even though a record matches.
  EXPECT_EQ(ErrorOf([&] { l.GetInteger({"ID"}, {1}, "Nope"); }), "no such prop:Nope");
}

TEST_F(ObjListTest, UpdateAndSum) {
  Fixture f({{"a", 1.5}, {"b", 2}, {"a", 4}});
  auto& l = f.list;
  // Sum adds a property over all items, or only over the matches: 1.5 + 4 = 5.5 for name "a".
  EXPECT_DOUBLE_EQ(l.Sum("Price"), 7.5);
  EXPECT_DOUBLE_EQ(l.Sum("Price", {"Name"}, {"a"}), 5.5);
  EXPECT_DOUBLE_EQ(l.Sum("ID"), 6);
  // Update converts and sets each named property on every match. With no condition, as for Seq
  // below, it sets every item.
  l.Update({"Name"}, {"a"}, {"Price", "Flag"}, {"10", 1});
  EXPECT_EQ(R(l[0])->Price, 10);
  EXPECT_TRUE(R(l[0])->Flag);
  EXPECT_EQ(R(l[1])->Price, 2);
  EXPECT_DOUBLE_EQ(l.Sum("Flag"), -2);  // variant addition: true counts -1
  l.Update({"Seq"}, {"7"});
  for (TCustomObject* o : l) EXPECT_EQ(R(o)->Seq, 7);
  R(l[1])->Name = "x";
  EXPECT_NE(ErrorOf([&] { l.Sum("Name"); }), "");  // text that is no number
  R(l[0])->Name = "1";
  R(l[1])->Name = "2.5";
  R(l[2])->Name = "-1";
  // Numeric text sums: 1 + 2.5 - 1 = 2.5.
  EXPECT_DOUBLE_EQ(l.Sum("Name"), 2.5);
}

TEST_F(ObjListTest, FilterToListAndTempList) {
  Fixture f({{"a", 1}, {"b", 2}, {"a", 3}});
  auto& l = f.list;
  TCustomObjList own;
  // FilterToList appends the matches to Dest, which must not own them.
  EXPECT_EQ(ErrorOf([&] { l.FilterToList({"Name"}, {"a"}, &own); }), "This List must set 'OwnsObjects = False'");
  TCustomObjList dest(false);
  dest.SetComparer([](TCustomObject* a, TCustomObject* b) { return R(b)->ID - R(a)->ID; });
  l.FilterToList({"Name"}, {"a"}, &dest);
  l.FilterToList({"Name"}, {"b"}, &dest);
  EXPECT_EQ(Ids(&dest), (std::vector<int32_t>{3, 2, 1}));  // Dest's own Add keeps its order

  // Filter answers with the list's own temporary result, which the next query reuses, so r ends up
  // holding only id 2.
  TCustomObjList* r = l.Filter({"Name"}, {"a"});
  EXPECT_FALSE(r->OwnsObjects());
  EXPECT_EQ(r, l.Filter({"Name"}, {"b"}));  // one shared result list
  EXPECT_EQ(Ids(r), (std::vector<int32_t>{2}));
  r->SortToList("ID");  // the result list's own result list, freed on the next query
  EXPECT_EQ(l.TempList()->Count(), 0);
}

// The compiled conditions must answer exactly like the variant comparison.
TEST_F(ObjListTest, CompiledConditionsAgreeWithVariantEquality) {
  // The probes cover empty and null variants, booleans, integers, floats including -0.0, padded
  // and mixed-case text, wide strings, odd byte strings and numeric text.
  std::vector<Variant> probes = {
      Variant(), Variant::Null(), true, false, 0, 5, -1, 12, int64_t(1) << 40, 2.5, 5.0, 0.1, -0.0,
      "", "5", "05", " 5 ", "abc", "ABC", "aBc", "2.5", "1e1", "x", u"abc", u"ABC", u"5", "中文", u"中文",
      "\xff", "\xEF\xBF\xBD", "True", "False", "-1", "1099511627776", "0.1", "1E20", "nan"};
  TRec r;
  auto check = [&](int prop) {
    TCustomObjList l(false);
    l.Add(&r);
    const char* names[] = {"ID", "Name", "Price", "WName", "Big", "Flag", "Seq", "Blob"};
    for (bool cs : {false, true})
      for (const auto& v : probes) {
        // ObjectValueRight is the variant comparison for one object and property. Filter must give
        // the same yes or no for every probe in both case modes.
        bool want = TCustomObjList::ObjectValueRight(&r, prop, r.PropTypeKind(prop), v, cs);
        bool got = l.Filter({names[prop]}, {v}, 0, cs)->Count() == 1;
        EXPECT_EQ(got, want) << names[prop] << " value " << v.AsString() << " cs " << cs;
      }
  };
  // Each property is checked with several stored values, including INT32_MAX, 1e20 and an unpaired
  // surrogate.
  for (int32_t id : {0, 5, -1, 12, INT32_MAX}) { r.ID = id; check(TRec::pID); }
  for (double p : {0.0, 5.0, 2.5, -1.0, 0.1, 1e20}) { r.Price = p; check(TRec::pPrice); }
  for (const char* s : {"", "5", "abc", "ABC", "05", " 5", "2.5", "1e1", "中文", "True", "\xff", "x\xEF\xBF\xBD"}) {
    r.Name = s;
    check(TRec::pName);
  }
  for (std::u16string w : {std::u16string(u""), std::u16string(u"5"), std::u16string(u"abc"), std::u16string(u"ABC"),
                           std::u16string(u"中文"), std::u16string(1, char16_t(0xD800)), std::u16string(u"\uFFFD")}) {
    r.WName = w;
    check(TRec::pWName);
  }
  for (int64_t b : {int64_t(0), int64_t(5), int64_t(-1), int64_t(1) << 40}) { r.Big = b; check(TRec::pBig); }
  for (bool b : {false, true}) { r.Flag = b; check(TRec::pFlag); }
  // Blob, with its unknown kind, is checked only once.
  check(TRec::pBlob);
}

// ---------------------------------------------------------------------------------------------

TEST_F(ObjListTest, MultiKeySort) {
  std::mt19937 rng(7);
  TCustomObjList l;
  for (int i = 0; i < 500; ++i) {
    // 500 records get prices 0-4, names of a, b or c plus X or x, and Seq -2..1; the fixed seed 7
    // keeps the run repeatable.
    auto* r = new TRec(i, std::string(1, char('a' + rng() % 3)) + (rng() % 2 ? "X" : "x"), double(rng() % 5));
    r->Seq = int32_t(rng() % 4) - 2;
    l.Add(r);
  }
  // Each further key breaks ties of the one before. The first key is recorded as SortPropIndex,
  // together with the case mode.
  l.SortByProp({"Price", "Name", "Seq"}, true);
  EXPECT_EQ(l.SortPropIndex(), TRec::pPrice);
  EXPECT_TRUE(l.SortCaseSensitive());
  for (int i = 1; i < l.Count(); ++i) {
    auto key = [](TCustomObject* o) { return std::make_tuple(R(o)->Price, R(o)->Name, R(o)->Seq); };
    // Tuple comparison is case-sensitive byte order, so "X" sorts before "x".
    EXPECT_LE(key(l[i - 1]), key(l[i]));
  }
  // ID is unique and comes last, so every key tuple is strictly greater than the one before.
  l.SortByProp({"Seq", "Price", "ID"});  // numeric keys only
  EXPECT_EQ(l.SortPropIndex(), TRec::pSeq);
  for (int i = 1; i < l.Count(); ++i) {
    auto key = [](TCustomObject* o) { return std::make_tuple(R(o)->Seq, R(o)->Price, R(o)->ID); };
    EXPECT_LT(key(l[i - 1]), key(l[i]));
  }
  R(l[3])->Price = std::nan("");  // no order for NaN, but no harm either
  l.SortByProp({"Price"});
  EXPECT_EQ(l.Count(), 500);
  l.SortByProp("Name", false);  // case-blind: "aX" and "ax" are neighbours
  // CompareText ignores case, which matches the case-blind sort.
  for (int i = 1; i < l.Count(); ++i) EXPECT_LE(CompareText(R(l[i - 1])->Name, R(l[i])->Name), 0);
  EXPECT_FALSE(l.SortCaseSensitive());

  TCustomObjList w;
  for (auto s : {u"b", u"B", u"a", u"_"}) {
    auto* r = new TRec;
    r->WName = s;
    w.Add(r);
  }
  w.SortByProp("WName", false);
  EXPECT_EQ(R(w[0])->WName, u"a");  // upper-case folding puts '_' after the letters
  EXPECT_EQ(R(w[3])->WName, u"_");
  w.SortByProp("WName", true);
  // With case respected, "B" sorts before the lower-case names.
  EXPECT_EQ(R(w[0])->WName, u"B");

  TCustomObjList bad;
  bad.Add(new TRec(1, "a"));
  bad.SortByProp("Blob");  // one item: nothing is compared
  bad.Add(new TRec(2, "b"));
  // A property of unknown kind cannot be compared, so sorting two items throws and leaves their
  // order as it was.
  EXPECT_EQ(ErrorOf([&] { bad.SortByProp("Blob"); }), "can't quick sort");
  EXPECT_EQ(Ids(&bad), (std::vector<int32_t>{1, 2}));
  bad.SortByProp({"ID", "Blob"});  // the ids differ, so the second key is never reached
  TCustomObjList empty;
  // An empty list sorts without looking up the name.
  empty.SortByProp("Nope");
}

TEST_F(ObjListTest, SortToListAndQuickSort) {
  Fixture f({{"c", 3}, {"a", 1}, {"b", 2}});
  auto& l = f.list;
  // SortToList answers with a sorted temporary list, by one key or several, and leaves the source
  // order alone.
  EXPECT_EQ(Ids(l.SortToList("Name")), (std::vector<int32_t>{2, 3, 1}));
  EXPECT_EQ(Ids(l.SortToList({"Price", "Name"})), (std::vector<int32_t>{2, 3, 1}));
  EXPECT_EQ(Ids(&l), (std::vector<int32_t>{1, 2, 3}));  // the list itself is untouched
  EXPECT_EQ(Ids(l.SortToList([](TCustomObject* a, TCustomObject* b) { return R(b)->ID - R(a)->ID; })),
            (std::vector<int32_t>{3, 2, 1}));
  TCustomObjList dest(false);
  // Dest holds a record before the call and exactly the three sorted records after it, so it is
  // cleared first.
  dest.Add(&*l[0]);
  l.SortToList("Price", &dest);
  EXPECT_EQ(Ids(&dest), (std::vector<int32_t>{2, 3, 1}));
  TCustomObjList owning;
  EXPECT_EQ(ErrorOf([&] { l.SortToList("Price", &owning); }), "This List must set 'OwnsObjects = False'");
  l.SortToList("Price", &l);  // into itself: just sorts
  EXPECT_EQ(Ids(&l), (std::vector<int32_t>{2, 3, 1}));

  // An inconsistent compare function gets some order, never a crash or a hang.
  TCustomObjList big;
  for (int i = 0; i < 300; ++i) big.Add(new TRec(i, ""));
  std::mt19937 rng(1);
  // Random, always-less and always-greater comparers put the partitioning under strain; the list
  // must still hold each id exactly once.
  big.QuickSort(0, big.Count() - 1, [&](TCustomObject*, TCustomObject*) { return int(rng() % 3) - 1; });
  big.QuickSort(0, big.Count() - 1, [](TCustomObject*, TCustomObject*) { return -1; });
  big.QuickSort(0, big.Count() - 1, [](TCustomObject*, TCustomObject*) { return 1; });
  EXPECT_EQ(big.Count(), 300);
  std::vector<int32_t> ids = Ids(&big);
  std::sort(ids.begin(), ids.end());
  for (int i = 0; i < 300; ++i) EXPECT_EQ(ids[size_t(i)], i);
  // Only the inclusive index range 10..20 is sorted.
  big.QuickSort(10, 20, ById);
  for (int i = 11; i <= 20; ++i) EXPECT_LE(R(big[i - 1])->ID, R(big[i])->ID);
}

TEST_F(ObjListTest, QuickFindUsesTheKnownOrder) {
  TCustomObjList l;
  // The ids are even, 0..198, with names n0..n99 and prices i * 0.5.
  for (int i = 0; i < 100; ++i) l.Add(new TRec(i * 2, "n" + std::to_string(i), i * 0.5));
  l.SortByProp("ID");
  EXPECT_EQ(R(l.QuickFind("ID", 40))->ID, 40);
  EXPECT_EQ(R(l.QuickFind("ID", "40"))->ID, 40);
  EXPECT_EQ(l.QuickFind("ID", 41), nullptr);
  // The range form gives an index. Id 40 is at index 20, so the range 10..20 finds it. It gives -1
  // when the value lies outside the range or when first is greater than last.
  EXPECT_EQ(l.QuickFind("ID", 40, 30, 99), -1);  // outside the range
  EXPECT_EQ(l.QuickFind("ID", 40, 10, 20), 20);
  EXPECT_EQ(l.QuickFind("ID", 40, 20, 10), -1);

  // After an Add the order is no longer known: a linear search still finds the new record.
  l.Add(new TRec(41, "late"));
  EXPECT_EQ(l.SortPropIndex(), -1);
  EXPECT_EQ(R(l.QuickFind("ID", 41))->Name, "late");
  l.SortByProp("Name", false);
  // After a case-blind sort on Name, "N17" finds n17 (id 34); after a case-sensitive sort it does
  // not.
  EXPECT_EQ(R(l.QuickFind("Name", "N17"))->ID, 34);
  l.SortByProp("Name", true);
  EXPECT_EQ(l.QuickFind("Name", "N17"), nullptr);
  EXPECT_EQ(R(l.QuickFind("Price", 8.5))->ID, 34);  // not the sort key: linear
  l.Delete(0);
  l.Reverse();
  // After Delete and Reverse the sort key is -1.
  EXPECT_EQ(l.SortPropIndex(), -1);

  // Booleans: true is found among records reading 1.
  TCustomObjList b;
  for (int i = 0; i < 6; ++i) {
    auto* r = new TRec(i, "");
    r->Flag = i >= 4;
    b.Add(r);
  }
  b.SortByProp("Flag");
  // Records 4 and 5 hold true, so true must find one of them and false a false record.
  ASSERT_NE(b.QuickFind("Flag", true), nullptr);
  EXPECT_TRUE(R(b.QuickFind("Flag", true))->Flag);
  EXPECT_FALSE(R(b.QuickFind("Flag", false))->Flag);
}

TEST_F(ObjListTest, QuickFindBoundaryAndFilter) {
  TCustomObjList l;
  int id = 1;
  for (const char* n : {"b", "a", "c", "b", "a", "b"}) l.Add(new TRec(id++, n));
  int32_t first = 0, last = 0;
  // The list is sorted by the property first. Then the first and last index of the equal run come
  // back: after a, a the b's sit at 2..4.
  l.QuickFindBoundary("Name", "b", first, last);  // sorts first
  EXPECT_EQ(l.SortPropIndex(), TRec::pName);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 4);
  l.QuickFindBoundary("Name", "zz", first, last);
  // No match gives first -1 and last -2, so last - first + 1 counts 0 hits.
  EXPECT_EQ(first, -1);
  EXPECT_EQ(last, -2);
  EXPECT_EQ(l.QuickFilter("Name", "zz")->Count(), 0);
  // QuickFilter answers with that equal run as a result list.
  auto* r = l.QuickFilter("Name", "a");
  ASSERT_EQ(r->Count(), 2);
  EXPECT_EQ(R(r->First())->Name, "a");
  EXPECT_EQ(R(r->Last())->Name, "a");
  EXPECT_EQ(l.QuickFilter("Name", "c")->Count(), 1);
  TCustomObjList empty;
  empty.QuickFindBoundary("Name", "a", first, last);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(last, -2);
}

TEST_F(ObjListTest, DistinctAndDuplicates) {
  TCustomObjList l;
  int id = 1;
  for (const char* n : {"b", "a", "B", "a", "b", "a"}) l.Add(new TRec(id++, n));
  // HaveDuplicate works on a copy, so the list keeps its order and size.
  EXPECT_TRUE(l.HaveDuplicate("Name", true));
  EXPECT_EQ(l.Count(), 6);  // on a copy
  auto* d = l.DistinctTo("Name");
  std::vector<std::string> names;
  for (TCustomObject* o : *d) names.push_back(R(o)->Name);
  // DistinctTo keeps one record per name with case respected, in sorted order, so "B" comes before
  // "a" and "b".
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b"}));
  EXPECT_EQ(l.Count(), 6);
  // Distinct does the same in place and frees the dropped records, which leaves 3 alive.
  l.Distinct("Name");
  EXPECT_EQ(l.Count(), 3);
  EXPECT_EQ(TRec::Alive, 3);
  EXPECT_FALSE(l.HaveDuplicate("Name", true));
  EXPECT_TRUE(l.HaveDuplicate("Name", false));  // "B" and "b"

  TCustomObjList view(false);
  view.Add(l[0]);
  view.Add(l[1]);
  view.Add(l[0]);
  view.Add(l[2]);
  view.Add(l[1]);
  // DistinctObject removes repeated pointers and keeps the first occurrences in order. It needs a
  // non-owning list.
  view.DistinctObject();
  EXPECT_EQ(view.Count(), 3);
  EXPECT_EQ(view[2], l[2]);
  EXPECT_EQ(ErrorOf([&] { l.DistinctObject(); }), "This List must set 'OwnsObjects = False'");
}

// ---------------------------------------------------------------------------------------------

TEST_F(ObjListTest, FinderWalksTheHits) {
  TCustomObjList l;
  int id = 1;
  for (const char* n : {"Road works", "bridge", "ROAD sign", "x"}) {
    auto* r = new TRec(id, n, id * 1.5);
    r->Big = int64_t(id) << 33;
    l.Add(r);
    ++id;
  }
  TObjListFinder f(&l);
  f.SetFindField("Name");
  // SetFindValue trims the blanks. Find searches without regard to case and gives each hit's index
  // in turn, then -2 once the hits are used up, and -1 when nothing matches.
  f.SetFindValue("  road ");
  EXPECT_EQ(f.FindValue(), "road");
  EXPECT_EQ(f.Find(), 0);
  EXPECT_EQ(f.Find(), 2);
  EXPECT_EQ(f.Find(), -2);
  EXPECT_EQ(f.Find(), -2);
  // ResetStart starts the walk again from the top.
  f.ResetStart();
  EXPECT_EQ(f.Find(), 0);
  f.SetFindValue("ROAD");  // the same text, case-blind: the walk goes on
  EXPECT_EQ(f.Find(), 2);
  f.SetFindValue("bridge");  // a new text starts over
  EXPECT_EQ(f.Find(), 1);
  f.SetFindValue("nothing");
  EXPECT_EQ(f.Find(), -1);
  f.SetFindValue("");
  EXPECT_EQ(f.Find(), -1);  // an empty text is found nowhere

  f.SetFindField("Price");
  f.SetFindValue("4.5");
  // Non-text properties are searched through their text, so price 4.5 is found at index 2.
  EXPECT_EQ(f.Find(), 2);
  f.SetFindField("ID");
  f.SetFindValue("2");
  EXPECT_EQ(f.Find(), 1);
  f.SetFindField("Big");
  f.SetFindValue(std::to_string(int64_t(4) << 33));
  EXPECT_EQ(f.Find(), 3);
  EXPECT_EQ(f.Find(), -2);
  f.SetFindField("Nope");
  // An unknown field throws on a filled list. The empty list below answers -1 without looking it
  // up.
  EXPECT_EQ(ErrorOf([&] { f.Find(); }), "未发现查找属性:Nope");
  TCustomObjList empty;
  TObjListFinder e(&empty);
  e.SetFindField("Nope");
  EXPECT_EQ(e.Find(), -1);
}

TEST(StrsList, OwnsItsStringLists) {
  TStrsList l;
  // Add with no argument creates and stores a new list, while Add with a list stores it and
  // returns its index. The owner frees the lists it replaces or deletes.
  TStringList* a = l.Add();
  a->Add("x");
  auto* b = new TStringList;
  EXPECT_EQ(l.Add(b), 1);
  l.SetItems(0, new TStringList);  // the old list is freed
  EXPECT_EQ(l[0]->Count(), 0);
  EXPECT_EQ(l.Items(1), b);
  l.Delete(0);
  EXPECT_EQ(l.Count(), 1);
  EXPECT_NE(ErrorOf([&] { l.Items(3); }), "");
}

TEST(StringList, TextAndDelimitedText) {
  TStringList s;
  // SetText splits at CRLF, LF or a lone CR, and Text ends every line with CRLF. A trailing break
  // adds no empty item, but an empty line between others is kept.
  s.SetText("a\r\nb\nc\rd\r\n");
  EXPECT_EQ(s.Count(), 4);
  EXPECT_EQ(s.Text(), "a\r\nb\r\nc\r\nd\r\n");
  s.SetText("a\r\n\r\nb");
  EXPECT_EQ(s.Count(), 3);
  EXPECT_EQ(s[1], "");

  s.Clear();
  for (const char* x : {"plain", "with space", "com,ma", "q\"uote", ""}) s.Add(x);
  // CommaText quotes items that hold a blank, comma or quote, and doubles the inner quotes. An
  // empty item stays bare unless it is the only one.
  EXPECT_EQ(s.CommaText(), "plain,\"with space\",\"com,ma\",\"q\"\"uote\",");
  TStringList t;
  t.SetCommaText(s.CommaText());
  EXPECT_EQ(t.Items(), s.Items());
  t.SetCommaText("a b, c");  // blanks separate unless strict
  EXPECT_EQ(t.Items(), (std::vector<std::string>{"a", "b", "c"}));
  t.StrictDelimiter = true;
  t.Delimiter = ';';
  t.SetDelimitedText("a b;;c");
  EXPECT_EQ(t.Items(), (std::vector<std::string>{"a b", "", "c"}));
  EXPECT_EQ(t.DelimitedText(), "a b;;c");
  TStringList one;
  one.Add("");
  EXPECT_EQ(one.CommaText(), "\"\"");
  // An unterminated quote takes the rest of the text.
  t.SetCommaText("\"unterminated");
  EXPECT_EQ(t.Items(), (std::vector<std::string>{"unterminated"}));

  TStringList kv;
  // SetValues matches keys without regard to case and replaces the whole line in place, key
  // included. An empty value deletes the line.
  kv.SetValues("Key", "1");
  kv.SetValues("other", "2");
  kv.SetValues("KEY", "3");
  EXPECT_EQ(kv.Text(), "KEY=3\r\nother=2\r\n");
  EXPECT_EQ(kv.Values("key"), "3");
  // IndexOf compares whole lines without regard to case.
  EXPECT_EQ(kv.IndexOf("OTHER=2"), 1);
  kv.SetValues("key", "");
  EXPECT_EQ(kv.Count(), 1);
}
