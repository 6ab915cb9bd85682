/*
 * Exercises the undo framework from two sides. Record classes built on TBaseUndoObject are tested
 * for published and added properties, text form, matrix, dataset and SQLite tables, copying and
 * comparison. TUndoManager is tested as it snapshots a record tree at PrepareUndo, compares it
 * with the live tree at EndPrepareUndo, and keeps the differences as History entries that Undo,
 * Redo and GotoIndex replay. Manager tests cover property edits, inserts, deletes, moves between
 * parents, trimming, invisible commands, partial prepares limited to marked subtrees, and
 * diagnostics. Capture redirects the message sink and notifier for one scope so logged lines and
 * user messages can be asserted. RandomRun applies seeded random commands and deep-clones the tree
 * after each recorded one. It then checks after every step, undo and redo that the live tree
 * equals the clone that UndoIndex selects.
 */
#include "Share/undo/UndoClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>

#include "Share/platform/Platform.h"
#include "UndoTestRecords.h"
#include "interfaces/uASQLite3.h"
#include "interfaces/uDataSet.h"

namespace sharert {
namespace {

using namespace undotest;

// Captures diagnostic lines and user messages for the life of a test.
struct Capture : INotifier {
  // lines collects text sent to the message sink; messages collects the texts passed to Notify.
  std::vector<std::string> lines, messages;
  MsgSink oldSink;
  INotifier* oldNotifier;
  // Installs both hooks and remembers the previous ones. The destructor puts them back, so a
  // Capture must end before any hook it replaced is expected to work again.
  Capture() {
    oldSink = SetMsgOutSink([this](const std::string& l) { lines.push_back(l); });
    oldNotifier = SetNotifier(this);
  }
  ~Capture() override {
    SetMsgOutSink(oldSink);
    SetNotifier(oldNotifier);
  }
  void Notify(Kind, const std::string& text) override { messages.push_back(text); }
  bool Has(const std::string& l) const { return std::find(lines.begin(), lines.end(), l) != lines.end(); }
  bool HasPrefix(const std::string& p) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(p, 0) == 0; });
  }
};

// A record with a stream field and columns whose names differ from the properties.
class TBlobRec : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TBlobRec, TBaseUndoObject)
public:
  std::string Code;
  bool Done = false;
  // The record owns its stream. The copy constructor copies the bytes into a new stream because
  // unique_ptr cannot be copied, and DoClone depends on that copy.
  std::unique_ptr<TMemoryStream> Data = std::make_unique<TMemoryStream>();
  TBlobRec() = default;
  TBlobRec(const TBlobRec& o) : TBaseUndoObject(o), Code(o.Code), Done(o.Done) {
    Data = std::make_unique<TMemoryStream>(o.Data->Data());
  }
  static void DeclareProperties(TPropDeclarer<TBlobRec>& d) {
    d.Prop("Code", &TBlobRec::Code);
    d.Prop("Done", &TBlobRec::Done);
    d.Prop("Data", &TBlobRec::Data);
  }
  // Maps property Code to column "BH" and every other property to a column of its own name.
  // PropByColumn therefore resolves "bh" to Code and no longer resolves "Code".
  static std::string ColumnByProp(TCustomObjectClass, const std::string& Name) {
    return Name == "Code" ? "BH" : Name;
  }
  TBaseUndoObject* DoClone() const override { return new TBlobRec(*this); }
};

// Claims a child list but implements none of the list operations.
class TNoLists : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TNoLists, TBaseUndoObject)
public:
  // Declares one child list but passes no list implementations. ObjectCount, GetObject,
  // DeleteListObject, ExchangeListObject and AddListObject therefore each throw TUndoException.
  SHARERT_CHILD_KINDS(TNoLists, SHARERT_NO_CHILD_LISTS, 1, nullptr, "Error ListIndex", "Error ListIndex",
                      "DeleteListObject ")
  TBaseUndoObject* DoClone() const override { return new TNoLists(*this); }
};

// Any property read fails: SameTo must not read when the classes differ.
class TExploding : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TExploding, TBaseUndoObject)
public:
  int32_t X = 0;
  static void DeclareProperties(TPropDeclarer<TExploding>& d) { d.Prop("X", &TExploding::X); }
  // Every read throws, so a SameTo that returned false for a different class without throwing
  // proves no property was read.
  bool GetPropertyValue(TUndoPropStorage&) const override { throw Exception("read"); }
  TBaseUndoObject* DoClone() const override { return new TExploding(*this); }
};

// Builds a root holding `children` children, each with `leaves` leaves, plus one leaf in Others.
// With the defaults that is 1 + 3 + 6 + 1 = 11 records, which is the LastId expected after the
// first prepare. Children are named c0, c1 and so on, and leaves are named c0.0, c0.1 and so on.
std::unique_ptr<TTestRoot> MakeRoot(int children = 3, int leaves = 2) {
  auto r = std::make_unique<TTestRoot>();
  r->Title = "root";
  for (int i = 0; i < children; ++i) {
    auto* c = new TTestChild;
    c->Name = "c" + std::to_string(i);
    c->Count = i;
    for (int j = 0; j < leaves; ++j) {
      auto* l = new TTestLeaf;
      l->Code = c->Name + "." + std::to_string(j);
      c->Leaves->Add(l);
    }
    r->Items->Add(c);
  }
  auto* o = new TTestLeaf;
  o->Code = "other";
  r->Others->Add(o);
  return r;
}

// Lists the root's child names in list order so whole orderings can be compared at once.
std::vector<std::string> Names(const TTestRoot& r) {
  std::vector<std::string> v;
  for (int i = 0; i < r.Items->Count(); ++i) v.push_back(r.Child(i)->Name);
  return v;
}

// ---------------------------------------------------------------------------------------------
// Records: indexed access, copies, text form

TEST(UndoRecord, IndexedAccessCoversPublishedAndAddedProperties) {
  TTestLeaf l;
  const TUndoPropList* pl = l.PropList();
  // TTestLeaf has 2 published properties (Code, Price), then the added Price1 to Price3 at 2 to 4
  // backed by Prices[0..2], then Calc at 5.
  ASSERT_EQ(pl->Count(), 6);
  EXPECT_EQ(pl->PublishedCount, 2);
  EXPECT_EQ(l.IndexOfProp("price2"), 3);
  EXPECT_EQ(l.PropTypeKind(1), ptkFloat);  // published Double
  EXPECT_EQ(l.PropTypeKind(3), ptkFloat);  // added, data type float
  l.Set_StrProp(0, "A1");
  l.Set_FloatProp(3, 2.5);
  l.Set_OrdProp(1, 7);
  EXPECT_EQ(l.Code, "A1");
  EXPECT_EQ(l.Prices[1], 2.5);
  EXPECT_EQ(l.Price, 7.0);
  EXPECT_EQ(l.Get_FloatProp(3), 2.5);
  // The published double Price read as text gives "7" for 7.0.
  EXPECT_EQ(l.Get_StrProp(1), "7");
  EXPECT_TRUE(l.GetPropValue("nope").IsNull());
  l.SetPropValue("nope", 1);  // ignored
  EXPECT_EQ(l.GetPropertyName(5), "Calc");
  // Index 6 is one past the last property, so GetPropertyName throws with this exact message.
  EXPECT_THROW(
      {
        try {
          l.GetPropertyName(6);
        } catch (const TUndoException& e) {
          EXPECT_STREQ(e.what(), "error property index");
          throw;
        }
      },
      TUndoException);

  TTestChild c;
  EXPECT_EQ(c.PropTypeKind(c.IndexOfProp("Flag")), ptkBoolean);
  EXPECT_EQ(c.PropTypeKind(c.IndexOfProp("Big")), ptkInt64);
  EXPECT_EQ(c.PropTypeKind(c.IndexOfProp("Leaves")), ptkClass);
  // Index 3 of TTestChild is Flag. Any nonzero ordinal sets it true, and it reads back as 1.
  c.Set_OrdProp(3, 5);
  EXPECT_TRUE(c.Flag);
  EXPECT_EQ(c.Get_OrdProp(3), 1);
  c.Set_Int64Prop(4, int64_t(1) << 40);
  EXPECT_EQ(c.Big, int64_t(1) << 40);
  // Surrounding spaces are trimmed and empty text gives 0, but non-numeric text throws instead of
  // defaulting.
  c.SetPropValue("Count", " 12 ");
  EXPECT_EQ(c.Count, 12);
  c.SetPropValue("Count", "");
  EXPECT_EQ(c.Count, 0);
  EXPECT_THROW(c.SetPropValue("Count", "twelve"), Exception);
}

TEST(UndoRecord, AddedStreamPropertyHasNoKind) {
  class TStreamAdd : public TBaseUndoObject {
    SHARERT_UNDO_CLASS(TStreamAdd, TBaseUndoObject)
  public:
    // Adds a stream property after the inherited ones. An added stream has no property type kind
    // and reports ptkUnknown.
    static void InitClassProp(TCustomObjectClass C, TUndoPropList& L) {
      TBaseUndoObject::InitClassProp(C, L);
      L.Add("Blob", udtStream);
    }
    TBaseUndoObject* DoClone() const override { return new TStreamAdd(*this); }
  };
  TStreamAdd s;
  EXPECT_EQ(s.PropTypeKind(0), ptkUnknown);
}

TEST(UndoRecord, TextFormRoundTrip) {
  TTestChild c;
  c.Count = 5;
  c.Flag = true;
  // The template names properties between braces, separated by "||", and each name is replaced by
  // its value. A true boolean is written as 1.
  EXPECT_EQ(c.ToString("{Count||Flag}"), "{5||1}");
  TTestChild d;
  d.Name = "x";
  d.LoadFromString("{5||1}", "{Count||Flag}");
  EXPECT_EQ(d.Count, 5);
  EXPECT_TRUE(d.Flag);
  // A trailing empty value survives; missing values are empty; unknown columns are skipped.
  d.LoadFromString("{7||}", "{Count||Name||Qty||Nope}");
  EXPECT_EQ(d.Count, 7);
  EXPECT_EQ(d.Name, "");
  EXPECT_EQ(d.Qty, 0);
  // Unlike SetPropValue, LoadFromString does not throw on "abc" for the integer Count; it gives 0
  // instead.
  d.LoadFromString("{abc||2.5||yes}", "{Count||Qty||Flag}");
  EXPECT_EQ(d.Count, 0);
  EXPECT_EQ(d.Qty, 2.5);
  EXPECT_FALSE(d.Flag);  // only "1" is true
  d.LoadFromString("{9}", "");  // nothing without columns
  EXPECT_EQ(d.Count, 0);
  EXPECT_THROW(c.ToString("{Count||Nope}"), TUndoException);
  EXPECT_THROW(c.LoadFromString("{1}", "{Leaves}"), TUndoException);  // not a simple type
}

TEST(UndoRecord, CopyCompareAndClear) {
  TTestChild a, b;
  a.Name = "n";
  a.Qty = 1.5;
  a.Flag = true;
  // CopyProps copies published properties through their setters, which is why SetNameCalls counts
  // one call.
  b.CopyProps(&a);
  EXPECT_EQ(b.Name, "n");
  EXPECT_EQ(b.SetNameCalls, 1);  // through the setter
  EXPECT_TRUE(a.SameTo(&b, true));
  b.Qty = 2;
  EXPECT_FALSE(a.SameTo(&b, true));

  TTestLeaf l1, l2;
  l1.Code = "c";
  l1.Prices[0] = 9;
  l1.Calc = 3;
  // Added properties such as Prices are not copied by CopyProps, but ClearPropValue does reset
  // them.
  l2.CopyProps(&l1);
  EXPECT_EQ(l2.Code, "c");
  EXPECT_EQ(l2.Prices[0], 0);  // additions are the class's own business
  l2.Prices[0] = 9;
  l2.Calc = 4;
  // With true, the non-storable Calc is left out of the comparison; with false it is compared, so
  // 3 and 4 differ.
  EXPECT_TRUE(l1.SameTo(&l2, true));   // Calc is not storable
  EXPECT_FALSE(l1.SameTo(&l2, false));

  TBlobRec shorter;
  try {
    // CopyProps needs both records to be of the same class and throws this message otherwise.
    a.CopyProps(&shorter);
    FAIL();
  } catch (const TUndoException& e) {
    EXPECT_STREQ(e.what(), "CopyProps 出错，两个不同的类");
  }
  TExploding x;
  EXPECT_FALSE(a.SameTo(&x, false));  // different classes: no property is read

  TBlobRec r;
  r.Code = "z";
  // CopyRTTIProp matches properties by name across classes, so only Code is copied from the leaf.
  r.CopyRTTIProp(&l1);  // Code only; Price has no counterpart
  EXPECT_EQ(r.Code, "c");

  a.ClearPropValue();
  EXPECT_EQ(a.Name, "");
  EXPECT_EQ(a.Qty, 0);
  EXPECT_FALSE(a.Flag);
  l1.ClearPropValue();
  EXPECT_EQ(l1.Prices[0], 0);
}

TEST(UndoRecord, ColumnsByNameAndMissingListOperations) {
  TBlobRec r;
  r.Code = "B1";
  EXPECT_EQ(r.PropByColumn("bh"), "Code");
  EXPECT_EQ(r.PropByColumn("Code"), "");
  // Values are looked up by column name through ColumnByProp. An unknown column yields a value
  // that reads as 0.
  EXPECT_EQ(r.GetDBFieldValue("BH").AsString(), "B1");
  EXPECT_EQ(r.GetDBFieldValue("nope").AsInteger(), 0);
  r.SetDBFieldValue("bh", "B2");
  EXPECT_EQ(r.Code, "B2");

  TNoLists n;
  try {
    n.ObjectCount(0);
    FAIL();
  } catch (const TUndoException& e) {
    EXPECT_STREQ(e.what(), "TNoLists havn't overide function ObjectCount");
  }
  EXPECT_THROW(n.GetObject(0, 0), TUndoException);
  EXPECT_THROW(n.DeleteListObject(0, 0, 1), TUndoException);
  EXPECT_THROW(n.ExchangeListObject(0, 1, 0), TUndoException);
  EXPECT_THROW(n.AddListObject(0, 0, new TTestLeaf), TUndoException);  // no leak: freed
  // TUndoDeputy has no DoClone of its own, so Clone raises TUndoException.
  TUndoDeputy dep;
  try {
    dep.Clone();
    FAIL();
  } catch (const TUndoException& e) {
    EXPECT_STREQ(e.what(), "TUndoDeputy.DoClone");
  }
}

TEST(UndoRecord, LimitString) {
  // Text that is blank after trimming becomes a fixed placeholder. Longer text keeps Limit - 2
  // UTF-16 units followed by "...". For example, "abcdef" with 5 keeps "abc", and with 1 keeps
  // nothing.
  EXPECT_EQ(LimitString(u"  ", 10), "空白");
  EXPECT_EQ(LimitString(u" abc ", 3), "abc");
  EXPECT_EQ(LimitString(u"abcdef", 5), "abc...");
  EXPECT_EQ(LimitString(u"工程项目名称", 4), "工程...");
  EXPECT_EQ(LimitString(u"ab\U0001F600cd", 4), "ab...");
  // Keeping 2 units would split the surrogate pair after "a", so only "a" is kept.
  EXPECT_EQ(LimitString(u"a\U0001F600cd", 4), "a...");  // the pair is not split
  EXPECT_EQ(LimitString(u"abcdef", 1), "...");
}

// ---------------------------------------------------------------------------------------------
// Records: tables

TEST(UndoRecordTable, MatrixColumnsRowsAndMaps) {
  TTestLeaf l;
  l.Code = "L1";
  l.Price = 2.5;
  l.Prices[2] = 7;
  l.Calc = 1;
  TMatrix m;
  // Adds one column per storable property: Code, Price and Price1 to Price3, in property order.
  l.WriteMatrixColumns(&m);
  ASSERT_EQ(m.GetColumnCount(), 5);  // Calc is not storable
  EXPECT_EQ(m.GetColumns(4)->Name(), "Price3");
  EXPECT_EQ(m.GetColumns(1)->ColumnClass(), TMColumnClass::Float);
  m.Append();
  // WriteToMatrix fills the current row and LoadFromMatrix reads the current row, so a row must
  // exist before writing and the cursor must be placed before loading.
  l.WriteToMatrix(&m);
  TTestLeaf back;
  m.First();
  back.LoadFromMatrix(&m);
  EXPECT_TRUE(back.SameTo(&l, true));
  EXPECT_EQ(back.Calc, 0);

  // A column the table lacks is logged and skipped.
  Capture cap;
  TMatrix partial;
  partial.AddColumn(TMColumnClass::String, "Code");
  partial.Append();
  l.WriteToMatrix(&partial);
  // The logged line names the class and the first missing column.
  EXPECT_TRUE(cap.Has("工程模板中未定义 类名TTestLeaf 字段Price3"));

  // Column maps: used only with STRUCTURAL_TABLE on; TTmpCol marks a missing column.
  TColumnMap map;
  // The map has one slot per property, Calc included. A property with no column gets a TTmpCol
  // named "NULL", and the caller must delete those placeholders.
  l.GetMatrixMapList(&partial, map);
  ASSERT_EQ(map.size(), 6u);
  EXPECT_EQ(map[0], partial.GetColumn("Code"));
  EXPECT_NE(dynamic_cast<TTmpCol*>(map[1]), nullptr);
  EXPECT_EQ(map[1]->Name(), "NULL");
  TMatrix other;
  other.AddColumn(TMColumnClass::String, "Code");
  other.Append();
  TTestLeaf viaMap;
  viaMap.SetColumnMap(&map);
  viaMap.Code = "mapped";
  viaMap.WriteToMatrix(&other);  // switch off: by name, into `other`
  EXPECT_EQ(other.GetColumn("Code")->GetAsString(), "mapped");
  EXPECT_EQ(partial.GetColumn("Code")->GetAsString(), "L1");
  // STRUCTURAL_TABLE is a global switch, so it is turned off again straight away to keep later
  // tests on the by-name path.
  STRUCTURAL_TABLE = true;
  viaMap.WriteToMatrix(&other);  // switch on: through the map, into `partial`
  STRUCTURAL_TABLE = false;
  EXPECT_EQ(partial.GetColumn("Code")->GetAsString(), "mapped");
  for (TMColumn* c : map)
    if (dynamic_cast<TTmpCol*>(c)) delete c;
}

// The added prices reached where they are kept instead of through the variant.
class TTestFastLeaf : public TTestLeaf {
  SHARERT_UNDO_CLASS(TTestFastLeaf, TTestLeaf)
public:
  // Returns the storage of an added float property: the published count is subtracted so that k 0
  // to 2 select Prices. Every call is counted so tests can see when the matrix code asks for it.
  double* AddedFloatProp(int32_t Index) override {
    int32_t k = Index - PropList()->PublishedCount;
    ++Calls;
    return k >= 0 && k < 3 ? &Prices[k] : nullptr;
  }
  TBaseUndoObject* DoClone() const override { return new TTestFastLeaf(*this); }
  int Calls = 0;
};

TEST(UndoRecordTable, AddedFloatsThroughTheirStorageGiveTheVariantResults) {
  TTestFastLeaf fast;
  fast.Code = "F";
  fast.Prices[0] = 1.25;
  fast.Prices[2] = -3;
  TMatrix m;
  fast.WriteMatrixColumns(&m);
  m.AddColumn(TMColumnClass::DateTime, "Unused");
  m.Append();
  fast.WriteToMatrix(&m);
  // Each of the three added prices is fetched once through the hook while writing one row.
  EXPECT_EQ(fast.Calls, 3);
  // The second row stays all NULL.
  m.Append();  // NULL prices read as 0
  TTestFastLeaf back;
  back.Prices[1] = 9;
  m.First();
  back.LoadFromMatrix(&m);
  EXPECT_TRUE(back.SameTo(&fast, true));
  EXPECT_EQ(back.Prices[0], 1.25);
  EXPECT_EQ(back.Prices[1], 0);
  EXPECT_EQ(back.Prices[2], -3);
  m.Next();
  back.LoadFromMatrix(&m);
  EXPECT_EQ(back.Prices[0], 0);

  // A column of another class converts through the variant: the hook is not asked.
  TMatrix t;
  t.AddColumn(TMColumnClass::String, "Price1");
  t.AddColumn(TMColumnClass::Integer, "Price3");
  t.Append();
  fast.Calls = 0;
  fast.WriteToMatrix(&t);  // Price2 has no column: logged
  EXPECT_EQ(t.GetColumn("Price1")->GetAsString(), "1.25");
  EXPECT_EQ(t.GetColumn("Price3")->GetAsInt64(), -3);
  t.GetColumn("Price1")->SetAsString("2.5");
  back.LoadFromMatrix(&t);
  EXPECT_EQ(back.Prices[0], 2.5);
  EXPECT_EQ(back.Prices[2], -3);
  EXPECT_EQ(fast.Calls, 0);
  // The hook is asked three times for each of the two rows loaded from the float table m, and
  // never for t, whose price columns are string and integer.
  EXPECT_EQ(back.Calls, 6);  // the three prices of the two rows of the float table only
}

// Cells of the property's own kind go straight between record and table; other pairings
// convert as through a variant, NULL cells give the defaults, setters still run, and the
// columns found for one layout are never used for another layout of the same table.
TEST(UndoRecordTable, CellsOfEveryClassPairingAndChangedLayouts) {
  TTestChild c;
  c.Name = "n1";
  c.Qty = 2;
  c.Count = -5;
  c.Flag = true;
  c.Big = int64_t(1) << 40;
  TMatrix m;
  m.AddColumn(TMColumnClass::Integer, "Qty");    // float property, integer column
  m.AddColumn(TMColumnClass::String, "Count");   // integer property, text column
  m.AddColumn(TMColumnClass::String, "Flag");    // boolean property, text column
  m.AddColumn(TMColumnClass::Float, "Big");      // int64 property, float column
  m.AddColumn(TMColumnClass::String, "Name");    // matching
  m.Append();
  c.WriteToMatrix(&m);
  // Each cell is converted to its column's class: 2.0 becomes 2, -5 becomes "-5", true becomes
  // "True", and 2^40 becomes a float.
  EXPECT_EQ(m.GetColumn("Qty")->GetAsInt64(), 2);
  EXPECT_EQ(m.GetColumn("Count")->GetAsString(), "-5");
  EXPECT_EQ(m.GetColumn("Flag")->GetAsString(), "True");
  EXPECT_EQ(m.GetColumn("Big")->GetAsFloat(), double(int64_t(1) << 40));
  EXPECT_EQ(m.GetColumn("Name")->GetAsString(), "n1");
  m.Append();  // all NULL
  m.Append();
  m.GetColumn("Qty")->SetAsInteger(7);
  m.GetColumn("Count")->SetAsString(" 12 ");
  m.GetColumn("Flag")->SetAsString("false");
  m.GetColumn("Big")->SetAsFloat(3);
  m.GetColumn("Name")->SetAsString("三");

  TTestChild a;
  m.First();
  a.LoadFromMatrix(&m);
  EXPECT_TRUE(a.SameTo(&c, true));
  // Loading assigns Name through its setter, one call per row loaded.
  EXPECT_EQ(a.SetNameCalls, 1);
  m.Next();
  a.LoadFromMatrix(&m);
  EXPECT_EQ(a.Name, "");
  EXPECT_EQ(a.Qty, 0);
  EXPECT_EQ(a.Count, 0);
  EXPECT_FALSE(a.Flag);
  EXPECT_EQ(a.Big, 0);
  EXPECT_EQ(a.SetNameCalls, 2);
  m.Next();
  a.LoadFromMatrix(&m);
  EXPECT_EQ(a.Qty, 7);
  EXPECT_EQ(a.Count, 12);
  EXPECT_FALSE(a.Flag);
  EXPECT_EQ(a.Big, 3);
  EXPECT_EQ(a.Name, "三");

  // The same table object with other columns: nothing of the former layout is reused.
  m.ClearColumns();
  m.AddColumn(TMColumnClass::Float, "Qty");
  m.AddColumn(TMColumnClass::Integer, "Count");
  m.Append();
  m.GetColumn("Qty")->SetAsFloat(1.5);
  m.GetColumn("Count")->SetAsInteger(int64_t(1) << 33 | 9);  // cut to 32 bits as a variant would be
  TTestChild b;
  b.Name = "kept";
  b.LoadFromMatrix(&m);
  EXPECT_EQ(b.Qty, 1.5);
  EXPECT_EQ(b.Count, 9);
  // A Name column added later is found on the next load, so columns are resolved again for each
  // layout.
  EXPECT_EQ(b.Name, "kept");  // no such column any more
  m.AddColumn(TMColumnClass::String, "Name");
  m.GetColumn("Name")->SetAsString("late");
  b.LoadFromMatrix(&m);
  EXPECT_EQ(b.Name, "late");
}

TEST(UndoRecordTable, StreamPropertyGoesToBlobFieldsButNotToMatrixColumns) {
  TBlobRec r;
  r.Code = "S";
  r.Done = true;
  r.Data->WriteBytes(std::string("\x00\x01\x02zz", 5));
  TMatrix m;
  try {
    r.WriteMatrixColumns(&m);
    FAIL();
  } catch (const TUndoException& e) {
    // A stream property has no matrix column class, so WriteMatrixColumns throws and names the
    // property.
    EXPECT_STREQ(e.what(), "TBlobRec: unknow UndoObject property type: Data");
  }

  std::string file = platform::NewTempFileName(".db");
  {
    TASQLite3DB db;
    db.SetDatabase(file);
    db.Open();
    db.ExecSQL("create table T (BH TEXT, Done INT, Data BLOB)");
    TASQLite3Table t(&db);
    t.SetTableName("T");
    t.Open();
    // Writes one row by column name, mapping Code to BH. GetQueryMapList then builds one field per
    // property for WriteToSQLite_New, which writes a second row; the query finds both S and S2.
    r.WriteToSQLite(&t);
    TFieldMap fm;
    r.GetQueryMapList(&t, fm);
    ASSERT_EQ(fm.size(), 3u);
    EXPECT_NE(fm[0], nullptr);
    r.SetFieldMap(&fm);
    r.Code = "S2";
    r.WriteToSQLite_New(&t);
    t.Close();
    TASQLite3Query q(&db);
    q.SetSQL("select BH, Done, Data from T order by BH");
    q.Open();
    EXPECT_EQ(q.FieldByName("BH")->GetAsString(), "S");
    // The boolean Done is stored as an integer.
    EXPECT_TRUE(q.FieldByName("Done")->GetValue().Type() == VarType::Integer ||
                q.FieldByName("Done")->GetValue().Type() == VarType::Int64);
    EXPECT_EQ(q.FieldByName("Done")->GetAsInteger(), 1);
    // The blob keeps all five bytes, including the leading zero byte.
    EXPECT_EQ(q.FieldByName("Data")->GetAsString(), std::string("\x00\x01\x02zz", 5));
    q.Next();
    EXPECT_EQ(q.FieldByName("BH")->GetAsString(), "S2");

    TBlobRec back;
    q.First();
    back.LoadFromDataSet(&q);
    EXPECT_EQ(back.Code, "S");
    EXPECT_TRUE(back.Done);
    EXPECT_EQ(back.Data->Data(), r.Data->Data());
  }
  std::filesystem::remove(file);
}

TEST(UndoRecordTable, DataSetRowsSkipMissingFieldsAndNulls) {
  TMemDataSet ds;
  ds.AddField("Name", TFieldType::ftString);
  ds.AddField("Flag", TFieldType::ftInteger);
  ds.AddField("Qty", TFieldType::ftFloat);
  ds.Open();
  TTestChild c;
  c.Name = "n";
  c.Flag = true;
  c.Qty = 3.25;
  // Each of these two calls adds one record, which gives the count of 2.
  c.WriteToDataSet(&ds);
  c.WriteToRecordset(&ds);
  EXPECT_EQ(ds.RecordCount(), 2);
  ds.Append();
  ds.FieldByName("Name")->SetValue(Variant::Null());
  ds.FieldByName("Qty")->SetValue(1.0);
  ds.Post();
  ds.First();
  EXPECT_EQ(ds.FieldByName("Flag")->GetAsInteger(), 1);
  TTestChild back;
  back.LoadFromAdoReader(&ds);
  EXPECT_TRUE(back.SameTo(&c, true));
  ds.Last();
  back.LoadFromDataSet(&ds);  // null Name and Flag leave the values as they were
  EXPECT_EQ(back.Name, "n");
  EXPECT_TRUE(back.Flag);
  EXPECT_EQ(back.Qty, 1.0);
}

// ---------------------------------------------------------------------------------------------
// Undo manager

TEST(UndoManager, CommandThatChangesNothingIsDropped) {
  auto r = MakeRoot();
  TUndoManager* m = r->M();
  // PrepareUndo returns true when it starts a prepare.
  ASSERT_TRUE(m->PrepareUndo(r.get(), "nothing"));
  r->Child(0)->Name = r->Child(0)->Name;
  m->EndPrepareUndo();
  EXPECT_TRUE(m->History.empty());
  EXPECT_FALSE(m->CanUndo());
  EXPECT_FALSE(m->Prepared);
  // Identifiers are dense and the snapshot numbered the whole tree.
  EXPECT_EQ(m->LastId, 1 + 3 + 6 + 1);
  EXPECT_EQ(m->FindSourceObj(r->Id()), r.get());
  EXPECT_EQ(m->FindSourceObj(r->Child(1)->Id()), r->Child(1));
  // Identifier 0 and identifiers never handed out both find nothing.
  EXPECT_EQ(m->FindSourceObj(0), nullptr);
  EXPECT_EQ(m->FindSourceObj(999), nullptr);
}

TEST(UndoManager, PropertyChangesUndoAndRedo) {
  auto r = MakeRoot();
  TUndoManager* m = r->M();
  m->PrepareUndo(r.get(), "edit");
  r->Child(1)->Name = "renamed";
  r->Child(1)->Leaf(0)->Prices[1] = 4.5;  // an added (unpublished) property
  r->Title = "T2";
  m->EndPrepareUndo();
  ASSERT_EQ(m->History.size(), 1u);
  // One operation for each changed record: the leaf, the child and the root.
  EXPECT_EQ(m->History[0]->ObjectOperations.size(), 3u);
  // Children come before their parents.
  EXPECT_EQ(m->History[0]->ObjectOperations.back()->ObjectId, r->Id());
  m->Undo();
  EXPECT_EQ(r->Child(1)->Name, "c1");
  EXPECT_EQ(r->Child(1)->Leaf(0)->Prices[1], 0);
  EXPECT_EQ(r->Title, "root");
  EXPECT_FALSE(m->CanUndo());
  EXPECT_TRUE(m->CanRedo());
  m->Redo();
  EXPECT_EQ(r->Child(1)->Name, "renamed");
  EXPECT_EQ(r->Child(1)->Leaf(0)->Prices[1], 4.5);
  EXPECT_EQ(r->Title, "T2");
}

// Each kind of data member, alone or with others, is found changed and recorded in property
// order; undo restores every one.
TEST(UndoManager, ChangedMembersOfEveryKindAreRecordedInPropertyOrder) {
  const struct {
    const char* what;
    std::function<void(TTestChild&)> change;
    std::vector<std::string> props;
  } cases[] = {
      {"text", [](TTestChild& c) { c.Name = "c1 "; }, {"Name"}},
      {"double", [](TTestChild& c) { c.Qty = -0.5; }, {"Qty"}},
      {"int32", [](TTestChild& c) { c.Count = -7; }, {"Count"}},
      {"bool", [](TTestChild& c) { c.Flag = true; }, {"Flag"}},
      {"int64", [](TTestChild& c) { c.Big = int64_t(1) << 40; }, {"Big"}},
      {"three kinds", [](TTestChild& c) { c.Big = 1, c.Name = "x", c.Flag = true; }, {"Name", "Flag", "Big"}},
  };
  for (const auto& k : cases) {
    auto r = MakeRoot();
    TUndoManager* m = r->M();
    // Clones the child before the change so the undo can be checked against it property by
    // property.
    std::unique_ptr<TBaseUndoObject> before(r->Child(1)->DoClone());
    ASSERT_TRUE(m->PrepareUndo(r.get(), k.what));
    k.change(*r->Child(1));
    m->EndPrepareUndo();
    ASSERT_EQ(m->History.size(), 1u) << k.what;
    ASSERT_EQ(m->History[0]->ObjectOperations.size(), 1u) << k.what;
    const auto& op = *m->History[0]->ObjectOperations[0];
    EXPECT_EQ(op.ObjectId, r->Child(1)->Id());
    std::vector<std::string> recorded;
    // Maps each stored property index back to its name to check the recording order.
    for (const TUndoPropStorage& s : op.PropStorages) recorded.push_back(r->Child(1)->PropList()->GetItem(s.PropIndex)->Name);
    EXPECT_EQ(recorded, k.props) << k.what;
    m->Undo();
    EXPECT_TRUE(r->Child(1)->SameTo(before.get(), true)) << k.what;
  }
}

TEST(UndoManager, AddTwoDeleteOneRestoresBothOrders) {
  auto r = MakeRoot(4, 0);
  TUndoManager* m = r->M();
  m->PrepareUndo(r.get(), "mix");
  auto* a = new TTestChild;
  a->Name = "A";
  auto* b = new TTestChild;
  b->Name = "B";
  r->Items->Insert(1, a);
  // After A is inserted at 1 the list is c0, A, c1, c2, c3, so index 3 is c2. Inserting B at 0
  // then gives B, c0, A, c1, c3.
  r->Items->Delete(3);  // c2
  r->Items->Insert(0, b);
  m->EndPrepareUndo();
  const std::vector<std::string> after{"B", "c0", "A", "c1", "c3"};
  ASSERT_EQ(Names(*r), after);
  m->Undo();
  EXPECT_EQ(Names(*r), (std::vector<std::string>{"c0", "c1", "c2", "c3"}));
  m->Redo();
  EXPECT_EQ(Names(*r), after);
  m->Undo();
  m->Redo();
  EXPECT_EQ(Names(*r), after);
}

TEST(UndoManager, MoveIsRecordedWithoutACopy) {
  auto r = MakeRoot(5, 1);
  TUndoManager* m = r->M();
  m->PrepareUndo(r.get(), "move");
  r->Items->Move(0, 4);
  m->EndPrepareUndo();
  ASSERT_EQ(m->History.size(), 1u);
  auto& ops = m->History[0]->ObjectOperations;
  ASSERT_EQ(ops.size(), 1u);
  ASSERT_EQ(ops[0]->StorageLists.size(), 1u);
  auto& items = ops[0]->StorageLists[0]->Items;
  // Move(0, 4) shifts the four other children, but only the moved one is recorded, with no copy of
  // the object.
  ASSERT_EQ(items.size(), 1u);  // one child moved, not the four that shifted
  EXPECT_EQ(items[0]->ActionType, atMove);
  EXPECT_EQ(items[0]->Obj, nullptr);
  EXPECT_EQ(items[0]->OldIndex, 0);
  EXPECT_EQ(items[0]->NewIndex, 4);
  m->Undo();
  EXPECT_EQ(Names(*r), (std::vector<std::string>{"c0", "c1", "c2", "c3", "c4"}));
  m->Redo();
  EXPECT_EQ(Names(*r), (std::vector<std::string>{"c1", "c2", "c3", "c4", "c0"}));
}

TEST(UndoManager, ReversedListReplaysExactly) {
  auto r = MakeRoot(6, 0);
  TUndoManager* m = r->M();
  m->PrepareUndo(r.get(), "reverse");
  r->Items->Reverse();
  m->EndPrepareUndo();
  m->Undo();
  EXPECT_EQ(Names(*r), (std::vector<std::string>{"c0", "c1", "c2", "c3", "c4", "c5"}));
  m->Redo();
  EXPECT_EQ(Names(*r), (std::vector<std::string>{"c5", "c4", "c3", "c2", "c1", "c0"}));
}

TEST(UndoManager, UndoOfDeletionRestoresCopyWithSameIdentifier) {
  auto r = MakeRoot();
  TUndoManager* m = r->M();
  m->PrepareUndo(r.get(), "del");
  TTestChild* victim = r->Child(1);
  const int32_t id = victim->Id();
  const int32_t leafId = victim->Leaf(1)->Id();
  // Delete frees the child. Undo rebuilds it from a copy that has the same identifier.
  r->Items->Delete(1);
  m->EndPrepareUndo();
  m->Undo();
  TTestChild* back = r->Child(1);
  EXPECT_EQ(back->Name, "c1");
  EXPECT_EQ(back->Id(), id);
  EXPECT_EQ(m->FindSourceObj(id), back);
  EXPECT_EQ(m->FindSourceObj(leafId), back->Leaf(1));  // the subtree is re-pointed too
  m->Redo();
  EXPECT_EQ(Names(*r), (std::vector<std::string>{"c0", "c2"}));
  m->Undo();
  EXPECT_EQ(Names(*r), (std::vector<std::string>{"c0", "c1", "c2"}));
}

TEST(UndoManager, RecordMovedToAnotherParent) {
  auto r = MakeRoot(2, 2);
  TUndoManager* m = r->M();
  m->PrepareUndo(r.get(), "cross");
  TTestLeaf* leaf = r->Child(0)->Leaf(0);
  // Extract takes the leaf out without freeing it, so the same object can be inserted under
  // another parent and edited.
  r->Child(0)->Leaves->Extract(leaf);
  r->Child(1)->Leaves->Insert(1, leaf);
  leaf->Price = 8;
  m->EndPrepareUndo();
  ASSERT_EQ(m->History.size(), 1u);
  m->Undo();
  EXPECT_EQ(r->Child(0)->Leaves->Count(), 2);
  EXPECT_EQ(r->Child(0)->Leaf(0)->Code, "c0.0");
  EXPECT_EQ(r->Child(0)->Leaf(0)->Price, 0);
  EXPECT_EQ(r->Child(1)->Leaves->Count(), 2);
  m->Redo();
  EXPECT_EQ(r->Child(1)->Leaf(1)->Code, "c0.0");
  EXPECT_EQ(r->Child(1)->Leaf(1)->Price, 8);
  EXPECT_EQ(r->Child(0)->Leaves->Count(), 1);
}

TEST(UndoManager, HistoryIsTrimmedAtMaxUndoCount) {
  auto r = MakeRoot(1, 0);
  TUndoManager* m = r->M();
  // Thirty-one commands under a limit of 30 visible steps push out the oldest, so history starts
  // at v2 and undoing everything stops at Version 1.
  for (int i = 1; i <= 31; ++i) {
    m->PrepareUndo(r.get(), "v" + std::to_string(i));
    r->Version = i;
    m->EndPrepareUndo();
    EXPECT_LE(m->VisibleUndoCount(), 30);
  }
  EXPECT_EQ(m->History.size(), 30u);
  EXPECT_EQ(m->History[0]->Caption, "v2");
  while (m->CanUndo()) m->Undo();
  EXPECT_EQ(r->Version, 1);  // the first command can no longer be undone
}

TEST(UndoManager, NewCommandDiscardsRedoBranch) {
  auto r = MakeRoot(1, 0);
  TUndoManager* m = r->M();
  for (int i = 1; i <= 3; ++i) {
    m->PrepareUndo(r.get(), "v");
    r->Version = i;
    m->EndPrepareUndo();
  }
  m->Undo();
  m->Undo();
  EXPECT_EQ(r->Version, 1);
  // A new command after two undos drops the two redo entries: history becomes v1 plus the branch,
  // and redo is impossible.
  m->PrepareUndo(r.get(), "branch");
  r->Title = "new";
  m->EndPrepareUndo();
  EXPECT_EQ(m->History.size(), 2u);
  EXPECT_FALSE(m->CanRedo());
  m->Undo();
  m->Undo();
  EXPECT_EQ(r->Version, 0);
}

TEST(UndoManager, InvisibleCommandGoesWithTheNeighbouringVisibleOnes) {
  auto r = MakeRoot(1, 0);
  TUndoManager* m = r->M();
  m->PrepareUndo(r.get(), "v1");
  r->Version = 1;
  m->EndPrepareUndo();
  // The third argument asks for a partial prepare and the fourth makes the command visible. This
  // invisible command waits in PendingOps and joins History when the next visible command ends.
  m->PrepareUndo(r.get(), "hidden", false, false);
  r->Title = "hidden";
  m->EndPrepareUndo();
  EXPECT_EQ(m->PendingOps.size(), 1u);
  EXPECT_EQ(m->History.size(), 1u);
  m->PrepareUndo(r.get(), "v2");
  r->Version = 2;
  m->EndPrepareUndo();
  ASSERT_EQ(m->History.size(), 3u);
  EXPECT_FALSE(m->History[1]->Visible);
  EXPECT_EQ(m->VisibleUndoCount(), 2);
  m->Undo();  // v2 only
  EXPECT_EQ(r->Version, 1);
  EXPECT_EQ(r->Title, "hidden");
  m->Undo();  // the hidden one and v1
  EXPECT_EQ(r->Version, 0);
  EXPECT_EQ(r->Title, "root");
  m->Redo();
  EXPECT_EQ(r->Version, 1);
  EXPECT_EQ(r->Title, "root");
  m->Redo();  // the hidden one with v2
  EXPECT_EQ(r->Title, "hidden");
  EXPECT_EQ(r->Version, 2);

  // Invisible work after the last visible command is undone and dropped by the next undo.
  m->PrepareUndo(r.get(), "hidden2", false, false);
  r->Title = "later";
  m->EndPrepareUndo();
  m->Undo();
  EXPECT_TRUE(m->PendingOps.empty());
  EXPECT_EQ(r->Title, "hidden");
  EXPECT_EQ(r->Version, 1);
}

TEST(UndoManager, PartialPrepareComparesOnlyMarkedSubtrees) {
  auto r = MakeRoot(3, 1);
  TUndoManager* m = r->M();
  // PreparedObjects marks the subtrees a partial prepare compares. Child 2's rename is outside
  // them, so it is not recorded and undo leaves it in place.
  m->PreparedObjects.Add(r->Child(1));
  ASSERT_TRUE(m->PrepareUndo(r.get(), "part", true));
  EXPECT_TRUE(m->PartPrepare);
  r->Child(1)->Leaf(0)->Price = 5;
  r->Child(2)->Name = "unseen";
  auto* added = new TTestChild;
  added->Name = "added";
  r->Items->Add(added);  // the root is always compared
  m->EndPrepareUndo();
  // EndPrepareUndo empties PreparedObjects and ends partial mode.
  EXPECT_EQ(m->PreparedObjects.Count(), 0);
  EXPECT_FALSE(m->PartPrepare);
  m->Undo();
  EXPECT_EQ(r->Child(1)->Leaf(0)->Price, 0);
  EXPECT_EQ(r->Child(2)->Name, "unseen");
  EXPECT_EQ(r->Items->Count(), 3);

  // With the global Allow_Partprepare off, a request for a partial prepare gives a full one. The
  // flag is restored so later tests are unaffected.
  Allow_Partprepare = false;
  m->PreparedObjects.Add(r->Child(1));
  m->PrepareUndo(r.get(), "full", true);
  EXPECT_FALSE(m->PartPrepare);
  m->ClearPrepare();
  Allow_Partprepare = true;
}

// A record moved into the compared part from a part a partial comparison skips: undo puts it
// back where it was, redo moves it again.
TEST(UndoManager, PartialPrepareKeepsARecordMovedInFromOutside) {
  auto r = MakeRoot(3, 2);
  TUndoManager* m = r->M();
  m->PreparedObjects.Add(r->Child(1));
  ASSERT_TRUE(m->PrepareUndo(r.get(), "move in", true));
  TTestLeaf* moved = r->Child(2)->Leaf(0);
  r->Child(2)->Leaves->Extract(moved);
  r->Child(1)->Leaves->Add(moved);
  m->EndPrepareUndo();
  ASSERT_EQ(r->Child(1)->Leaves->Count(), 3);
  m->Undo();
  ASSERT_EQ(r->Child(1)->Leaves->Count(), 2);
  ASSERT_EQ(r->Child(2)->Leaves->Count(), 2);
  EXPECT_EQ(r->Child(2)->Leaf(0)->Code, "c2.0");
  m->Redo();
  ASSERT_EQ(r->Child(2)->Leaves->Count(), 1);
  ASSERT_EQ(r->Child(1)->Leaves->Count(), 3);
  EXPECT_EQ(r->Child(1)->Leaf(2)->Code, "c2.0");
}

// Every record of the tree is the one its identifier names.
bool IdsResolve(const TUndoManager* m, const TBaseUndoObject* o) {
  // Walks every child list k and every item recursively, failing on the first record whose
  // identifier does not resolve back to it.
  if (m->FindSourceObj(o->Id()) != o) return false;
  for (int32_t k = 0; k < o->ObjListCount(); ++k)
    for (int32_t i = 0; i < o->ObjectCount(k); ++i)
      if (!IdsResolve(m, o->GetObject(k, i))) return false;
  return true;
}

// Extract keeps the object alive, so the same record changes lists without being freed or copied.
void MoveItem(TBaseUndoObjectList& From, int32_t Index, TBaseUndoObjectList& To, int32_t At) {
  TCustomObject* o = From.GetItem(Index);
  From.Extract(o);
  To.Insert(At, o);
}

// The snapshot of a partial prepare copies the prepared child and the project record only,
// yet every record is numbered, so that one moved in later is not taken for a new one.
TEST(UndoManager, PartialPrepareCopiesOnlyThePreparedPart) {
  auto r = MakeRoot(4, 3);
  TUndoManager* m = r->M();
  m->PreparedObjects.Add(r->Child(1));
  ASSERT_TRUE(m->PrepareUndo(r.get(), "part", true));
  // Unprepared records appear in the snapshot as objects of another class, yet they keep their
  // identifiers. LastId is 1 root + 4 × (1 child + 3 leaves) + 1 other leaf = 18.
  const TBaseUndoObject* snap = m->Snapshot.get();
  ASSERT_EQ(snap->ObjectCount(0), 4);
  ASSERT_EQ(snap->ObjectCount(1), 1);
  EXPECT_EQ(snap->GetObject(0, 1)->ClassType(), TTestChild::StaticClass());
  EXPECT_EQ(snap->GetObject(0, 1)->ObjectCount(0), 3);
  EXPECT_NE(snap->GetObject(0, 0)->ClassType(), TTestChild::StaticClass());
  EXPECT_NE(snap->GetObject(1, 0)->ClassType(), TTestLeaf::StaticClass());
  EXPECT_EQ(snap->GetObject(0, 3)->Id(), r->Child(3)->Id());
  EXPECT_EQ(m->LastId, 1 + 4 * (1 + 3) + 1);
  EXPECT_TRUE(IdsResolve(m, r.get()));
  m->ClearPrepare();
}

// Commands under a partial prepare of child 1, on a tree that no prepare has numbered before:
// undo gives back exactly the tree before the command and redo the tree after it, twice, and
// every identifier keeps naming its record.
TEST(UndoManager, PartialPrepareUndoesAndRedoesExactly) {
  auto leaf = [](const char* code) {
    auto* l = new TTestLeaf;
    l->Code = code;
    return l;
  };
  const struct {
    const char* name;
    std::function<void(TTestRoot&)> command;
    bool leafOfChild2 = false;  // also prepared: the first leaf of child 2, below an unprepared record
  } cases[] = {
      {"edit inside", [](TTestRoot& r) { r.Child(1)->SetName("x"); r.Child(1)->Leaf(2)->Prices[1] = 4; r.Title = "t"; }},
      {"add and delete inside",
       [&](TTestRoot& r) {
         r.Child(1)->Leaves->Insert(0, leaf("new"));
         r.Child(1)->Leaves->Delete(2);
         r.Child(1)->Leaves->Add(leaf("new2"));
       }},
      {"moved in from an unprepared child", [](TTestRoot& r) { MoveItem(*r.Child(2)->Leaves, 1, *r.Child(1)->Leaves, 1); }},
      {"moved out to an unprepared child", [](TTestRoot& r) { MoveItem(*r.Child(1)->Leaves, 0, *r.Child(3)->Leaves, 2); }},
      {"moved in and out, and edited",
       [](TTestRoot& r) {
         MoveItem(*r.Child(2)->Leaves, 0, *r.Child(1)->Leaves, 3);
         MoveItem(*r.Child(1)->Leaves, 1, *r.Child(2)->Leaves, 0);
         MoveItem(*r.Child(0)->Leaves, 2, *r.Child(1)->Leaves, 0);
         r.Child(1)->Leaf(1)->Price = 9;  // one that was there before
       }},
      {"moved in from the project's own list", [](TTestRoot& r) { MoveItem(*r.Others, 0, *r.Child(1)->Leaves, 0); }},
      {"moved out to the project's own list", [](TTestRoot& r) { MoveItem(*r.Child(1)->Leaves, 2, *r.Others, 0); }},
      {"unprepared child moved to another list of the project", [](TTestRoot& r) { MoveItem(*r.Items, 3, *r.Others, 1); }},
      {"unprepared child moved into the prepared one", [](TTestRoot& r) { MoveItem(*r.Items, 0, *r.Child(1)->Leaves, 1); }},
      {"unprepared child moved below another one", [](TTestRoot& r) { MoveItem(*r.Items, 3, *r.Child(2)->Leaves, 1); }},
      {"children of the project reordered, one added",
       [](TTestRoot& r) {
         r.Items->Move(3, 0);
         r.Items->Insert(2, new TTestChild);
       }},
      {"prepared child deleted", [](TTestRoot& r) { r.Items->Delete(1); }},
      {"prepared record below an unprepared one moved in",
       [](TTestRoot& r) { MoveItem(*r.Child(2)->Leaves, 0, *r.Child(1)->Leaves, 2); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = MakeRoot(4, 3);
    TUndoManager* m = r->M();
    // Deep clones from before and after the command are the reference states for each undo and
    // redo round.
    std::unique_ptr<TBaseUndoObject> before(r->Clone());
    m->PreparedObjects.Add(r->Child(1));
    if (c.leafOfChild2) m->PreparedObjects.Add(r->Child(2)->Leaf(0));
    ASSERT_TRUE(m->PrepareUndo(r.get(), c.name, true));
    c.command(*r);
    m->EndPrepareUndo();
    std::unique_ptr<TBaseUndoObject> after(r->Clone());
    ASSERT_EQ(m->History.size(), 1u);
    std::string where;
    for (int round = 0; round < 2; ++round) {
      m->Undo();
      EXPECT_TRUE(TreeSame(r.get(), before.get(), &where)) << "undo: " << where;
      EXPECT_TRUE(IdsResolve(m, r.get()));
      m->Redo();
      EXPECT_TRUE(TreeSame(r.get(), after.get(), &where)) << "redo: " << where;
      EXPECT_TRUE(IdsResolve(m, r.get()));
    }
  }
}

// A partial command that cannot be undone exactly is not recorded and empties the history,
// so that no undo replays over a tree it does not describe; the tree stays as it is.
TEST(UndoManager, PartialPrepareThatCannotBeUndoneClearsTheHistory) {
  const struct {
    const char* name;
    std::function<void(TTestRoot&)> command;
  } cases[] = {
      // The snapshot holds no copy of an unprepared child.
      {"unprepared child deleted", [](TTestRoot& r) { r.Items->Delete(0); }},
      // Child 2 is put back from what it is now, but the leaf also comes back from child 1.
      {"moved out of a child that moved too",
       [](TTestRoot& r) {
         MoveItem(*r.Child(2)->Leaves, 0, *r.Child(1)->Leaves, 0);
         MoveItem(*r.Items, 2, *r.Others, 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = MakeRoot(3, 2);
    TUndoManager* m = r->M();
    // A full command first, so there is history that the failed partial command must clear.
    m->PrepareUndo(r.get(), "full");
    r->Title = "t";
    m->EndPrepareUndo();
    ASSERT_TRUE(m->CanUndo());
    m->PreparedObjects.Add(r->Child(1));
    m->PrepareUndo(r.get(), "part", true);
    c.command(*r);
    std::unique_ptr<TBaseUndoObject> after(r->Clone());
    // Captures only around EndPrepareUndo, which is where the "partial prepare:" line is logged.
    Capture cap;
    m->EndPrepareUndo();
    EXPECT_TRUE(m->History.empty());
    EXPECT_EQ(m->UndoIndex, -1);
    EXPECT_FALSE(m->CanUndo());
    EXPECT_TRUE(cap.HasPrefix("partial prepare:"));
    EXPECT_TRUE(TreeSame(r.get(), after.get()));
    // With the history empty, Undo leaves the tree as it is.
    m->Undo();
    EXPECT_TRUE(TreeSame(r.get(), after.get()));
    // The next command is recorded as usual.
    m->PrepareUndo(r.get(), "again");
    r->Title = "u";
    m->EndPrepareUndo();
    m->Undo();
    EXPECT_EQ(r->Title, "t");
  }
}

TEST(UndoManager, PrepareProtocolAndDiagnostics) {
  auto r = MakeRoot(1, 0);
  TUndoManager* m = r->M();
  Capture cap;
  // Ending with no prepare started only logs a message.
  m->EndPrepareUndo();
  EXPECT_TRUE(cap.Has("未执行prepareundo"));
  ASSERT_TRUE(m->PrepareUndo(r.get(), "one", false, true, 7));
  EXPECT_EQ(m->Tag, 7);
  // A second PrepareUndo while one is open is refused, logged, and leaves the first caption in
  // place.
  EXPECT_FALSE(m->PrepareUndo(r.get(), "two"));
  EXPECT_TRUE(cap.Has("重复prepare"));
  EXPECT_EQ(m->Caption, "one");
  r->Child(0)->Name = "x";
  m->EndPrepareUndo();
  EXPECT_EQ(m->History[0]->Tag, 7);
  EXPECT_TRUE(cap.Has("PrepareUndo"));
  EXPECT_TRUE(cap.HasPrefix("PrepareUndo 耗时："));
  EXPECT_TRUE(cap.Has("EndPrepareUndo"));
  EXPECT_TRUE(cap.HasPrefix("endpreare 耗时："));
  // The change log names the record's identifier and class, how many properties changed, and each
  // property.
  EXPECT_TRUE(cap.Has("SourceId: " + std::to_string(r->Child(0)->Id()) + "  TTestChild"));
  EXPECT_TRUE(cap.Has("  PropsCount: 1"));
  EXPECT_TRUE(cap.Has("  Prop: Name"));
  cap.lines.clear();
  // DisplayTest prints one line per history entry with its index and visibility.
  m->DisplayTest();
  EXPECT_EQ(cap.lines, (std::vector<std::string>{"UndoIndex 0: visible"}));

  // ClearPrepare drops a started prepare.
  m->PrepareUndo(r.get(), "dropped", false, true, 3);
  m->ClearPrepare();
  EXPECT_FALSE(m->Prepared);
  EXPECT_EQ(m->Snapshot, nullptr);
  EXPECT_EQ(m->Caption, "");
  EXPECT_EQ(m->Tag, 0);
  EXPECT_TRUE(m->PrepareUndo(r.get(), "again"));
  m->ClearPrepare();
}

TEST(UndoManager, HintSearchOrder) {
  auto r = MakeRoot(7, 0);
  // Identifier 9 is at positions 0 and 5. The search starts at the hint and alternates one below,
  // one above, so the 5 is reached before the 0.
  const int ids[] = {9, 1, 2, 3, 4, 9, 6};
  for (int i = 0; i < 7; ++i) r->Child(i)->SetId(ids[i]);
  int32_t at = -1;
  EXPECT_EQ(TUndoManager::FindListObjIn(r.get(), 0, 9, 3, &at), r->Child(5));  // 3, 2, 4, 1, 5
  EXPECT_EQ(at, 5);
  EXPECT_EQ(TUndoManager::GetListObjIndex(r.get(), 0, 9, 2), 0);  // 2, 1, 3, 0
  // A hint past the end searches from the last item downward, reaching index 5 before index 0.
  EXPECT_EQ(TUndoManager::GetListObjIndex(r.get(), 0, 9, 50), 5);  // from the last down
  EXPECT_EQ(TUndoManager::GetListObjIndex(r.get(), 0, 77, 3), -1);
}

TEST(UndoManager, ConsistencyCheckReportsChangesOutsideAPrepare) {
  // With the global Need_UndoTest on, the manager keeps a TestCopy after each command. The next
  // PrepareUndo compares the tree with it and reports an unprepared change with a log line and a
  // single notification. The flag is cleared at the end.
  Need_UndoTest = true;
  {
    auto r = MakeRoot(2, 1);
    TUndoManager* m = r->M();
    Capture cap;
    m->PrepareUndo(r.get(), "a");
    r->Title = "a";
    m->EndPrepareUndo();
    ASSERT_NE(m->TestCopy, nullptr);
    EXPECT_FALSE(cap.Has("PrepareUndo"));  // timings are silent in this mode
    m->PrepareUndo(r.get(), "b");
    r->Version = 2;
    m->EndPrepareUndo();
    m->Undo();
    EXPECT_TRUE(cap.messages.empty());
    r->Child(1)->Name = "sneaky";  // no prepare
    m->PrepareUndo(r.get(), "c");
    EXPECT_TRUE(cap.Has("Checked Project Modified:"));
    ASSERT_EQ(cap.messages.size(), 1u);
    EXPECT_EQ(cap.messages[0], "工程在上一步操作中未进行prepareundo...endprepareundo操作！");
    m->ClearPrepare();
  }
  Need_UndoTest = false;
}

TEST(UndoManager, UnknownObjectInReplayRaises) {
  auto r = MakeRoot(1, 0);
  TUndoManager* m = r->M();
  m->PrepareUndo(r.get(), "x");
  r->Version = 5;
  m->EndPrepareUndo();
  // An identifier no record has makes Undo throw, and Working is cleared even so.
  m->History[0]->ObjectOperations[0]->ObjectId = 4242;
  EXPECT_THROW(m->Undo(), TUndoException);
  EXPECT_FALSE(m->Working);
}

// ---------------------------------------------------------------------------------------------
// Randomised commands against deep copies

class RandomRun {
public:
  // The very large MaxUndoCount stops trimming, so hs_ stays aligned entry for entry with History.
  explicit RandomRun(uint32_t seed) : rng_(seed), root_(MakeRoot(4, 2)) {
    m_ = root_->M();
    m_->MaxUndoCount = 1 << 30;
    initial_.reset(root_->Clone());
  }

  // Uniform in 0 to n - 1; gives 0 when n is zero or negative, so callers can pass empty counts.
  int R(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  void Run(int commands, std::string& failure) {
    for (int c = 0; c < commands && failure.empty(); ++c) {
      // One step in eight, once history exists, jumps by undo, redo or GotoIndex to anywhere from
      // -1 to the last entry. The model drops its pending states on every jump.
      if (R(8) == 0 && !hs_.empty()) {
        int what = R(3);
        if (what == 0) m_->Undo();
        else if (what == 1) m_->Redo();
        else m_->GotoIndex(R(int(m_->History.size()) + 1) - 1);
        pending_.clear();
        Check("after jump in command " + std::to_string(c), failure);
        continue;
      }
      // The final command is forced visible so nothing is left pending when the walk back begins.
      Command(c == commands - 1, failure);
      Check("after command " + std::to_string(c), failure);
    }
    if (!failure.empty()) return;
    // Undo step by step to the start, then redo to the end, checking every step.
    int steps = 0;
    while (m_->CanUndo() && failure.empty()) {
      m_->Undo();
      pending_.clear();
      Check("after undo " + std::to_string(++steps), failure);
    }
    while (m_->CanRedo() && failure.empty()) {
      m_->Redo();
      Check("after redo " + std::to_string(--steps), failure);
    }
  }

private:
  void Check(const std::string& when, std::string& failure) {
    if (hs_.size() != m_->History.size()) {
      failure = when + ": history holds " + std::to_string(m_->History.size()) + ", expected " +
                std::to_string(hs_.size());
      return;
    }
    // The expected tree is the newest pending invisible state if there is one, otherwise the state
    // after History[UndoIndex], or the initial tree when UndoIndex is -1.
    const TBaseUndoObject* expect = pending_.empty()
                                        ? (m_->UndoIndex >= 0 ? hs_[size_t(m_->UndoIndex)].get() : initial_.get())
                                        : pending_.back().get();
    std::string where;
    if (!TreeSame(root_.get(), expect, &where)) failure = when + ": tree differs (" + where + ")";
  }

  TTestLeaf* NewLeaf() {
    auto* l = new TTestLeaf;
    l->Code = "n" + std::to_string(next_++);
    l->Price = R(100);
    l->Prices[R(3)] = R(50) / 4.0;
    return l;
  }
  TTestChild* NewChild() {
    auto* c = new TTestChild;
    c->Name = "n" + std::to_string(next_++);
    c->Qty = R(1000) / 8.0;
    c->Count = R(10);
    c->Flag = R(2);
    for (int i = R(4); i > 0; --i) c->Leaves->Add(NewLeaf());
    return c;
  }
  TBaseUndoObjectList* AnyLeafList() {
    int n = root_->Items->Count();
    int k = R(n + 1);
    // Picking k == n selects Others, so every child's leaves and Others are equally likely.
    return k == n ? root_->Others.get() : root_->Child(k)->Leaves.get();
  }
  // Extracts every item and adds them back in shuffled order, so the list sees its own records
  // removed and re-added within one command.
  void Shuffle(TCustomObjList& l) {
    std::vector<TCustomObject*> v(l.begin(), l.end());
    for (auto* o : v) l.Extract(o);
    std::shuffle(v.begin(), v.end(), rng_);
    for (auto* o : v) l.Add(o);
  }
  void Edit(TTestChild* c) {
    switch (R(5)) {
      case 0: c->SetName("e" + std::to_string(next_++)); break;
      case 1: c->Qty = R(100) / 3.0; break;
      case 2: c->Count = R(100); break;
      case 3: c->Flag = !c->Flag; break;
      // Shifting by 33 puts the value above 32 bits, which tests that the 64-bit member is stored
      // in full.
      default: c->Big = int64_t(R(1000)) << 33; break;
    }
  }
  void Edit(TTestLeaf* l) {
    switch (R(4)) {
      case 0: l->Code = "e" + std::to_string(next_++); break;
      case 1: l->Price = R(1000) / 7.0; break;
      case 2: l->Prices[R(3)] = R(100); break;
      default: l->Calc = R(10); break;
    }
  }
  // One action on the leaves of one list.
  void LeafAction(TBaseUndoObjectList& l) {
    int n = l.Count();
    switch (R(6)) {
      case 0: l.Insert(R(n + 1), NewLeaf()); break;
      case 1: if (n) l.Delete(R(n)); break;
      case 2: if (n) l.Move(R(n), R(n)); break;
      case 3: Shuffle(l); break;
      case 4: if (n) Edit(static_cast<TTestLeaf*>(l.GetItem(R(n)))); break;
      default: {
        TBaseUndoObjectList* to = AnyLeafList();
        if (n && to != &l) {
          TCustomObject* o = l.GetItem(R(n));
          l.Extract(o);
          to->Insert(R(to->Count() + 1), o);
        }
      }
    }
  }
  void Action() {
    auto& items = *root_->Items;
    int n = items.Count();
    switch (R(9)) {
      case 0: root_->Title = "t" + std::to_string(next_++); break;
      case 1: items.Insert(R(n + 1), NewChild()); break;
      case 2: if (n) items.Delete(R(n)); break;
      case 3: if (n) items.Move(R(n), R(n)); break;
      case 4: if (n > 1 && R(3) == 0) Shuffle(items); break;
      case 5: if (n) Edit(root_->Child(R(n))); break;
      case 6: {  // a new child, edited and given leaves in the same command
        TTestChild* c = NewChild();
        items.Insert(R(n + 1), c);
        Edit(c);
        LeafAction(*c->Leaves);
        break;
      }
      default: LeafAction(*AnyLeafList()); break;
    }
  }

  void Command(bool last, std::string& failure) {
    // One non-final command in six is invisible.
    const bool visible = last || R(6) != 0;
    const int histBefore = int(m_->History.size());
    const int undoBefore = m_->UndoIndex;
    const size_t pendingBefore = m_->PendingOps.size();
    const int n = root_->Items->Count();
    // One non-final command in five, when children exist, is a partial prepare of one random child
    // that edits only inside it.
    const bool partial = !last && n > 0 && R(5) == 0;
    if (partial) {
      TTestChild* c = root_->Child(R(n));
      m_->PreparedObjects.Add(c);
      if (!m_->PrepareUndo(root_.get(), "partial", true, visible)) failure = "prepare refused";
      for (int i = 1 + R(3); i > 0; --i) {
        if (R(2)) Edit(c);
        else {
          auto& l = *c->Leaves;
          int k = l.Count();
          switch (R(4)) {
            case 0: l.Insert(R(k + 1), NewLeaf()); break;
            case 1: if (k) l.Delete(R(k)); break;
            case 2: Shuffle(l); break;
            default: if (k) Edit(static_cast<TTestLeaf*>(l.GetItem(R(k))));
          }
        }
      }
      // At most one leaf crosses the border of the prepared child, last, and only one that was
      // there at the prepare: a record that moves between unprepared records or is made in one
      // (moved in and out again, or made here and moved out) is not recorded.
      TBaseUndoObjectList* other = AnyLeafList();
      if (R(3) == 0 && other != c->Leaves.get()) {
        if (R(2) && other->Count()) {
          TCustomObject* o = other->GetItem(R(other->Count()));
          other->Extract(o);
          c->Leaves->Insert(R(c->Leaves->Count() + 1), o);
        } else if (c->Leaves->Count()) {
          auto* o = static_cast<TTestLeaf*>(c->Leaves->GetItem(R(c->Leaves->Count())));
          // Only a leaf with a nonzero Id, one that was numbered at the prepare, is moved out.
          // Leaves made during this command are left where they are.
          if (o->Id()) {
            c->Leaves->Extract(o);
            other->Insert(R(other->Count() + 1), o);
          }
        }
      }
    } else {
      if (!m_->PrepareUndo(root_.get(), "cmd", false, visible)) failure = "prepare refused";
      for (int i = 1 + R(3); i > 0; --i) Action();
    }
    // The last command always changes Title so that it records something.
    if (last) root_->Title = "last" + std::to_string(next_++);
    m_->EndPrepareUndo();
    std::unique_ptr<TBaseUndoObject> state(root_->Clone());
    // If PendingOps grew, the state is pending. If history or UndoIndex changed, the model cuts
    // hs_ after the old undo position (the dropped redo branch), folds the pending states in, then
    // adds this state. If neither changed, nothing was recorded and no state is kept.
    if (m_->PendingOps.size() > pendingBefore) {
      pending_.push_back(std::move(state));
    } else if (int(m_->History.size()) != histBefore || m_->UndoIndex != undoBefore) {
      hs_.resize(size_t(undoBefore + 1));
      for (auto& p : pending_) hs_.push_back(std::move(p));
      pending_.clear();
      hs_.push_back(std::move(state));
    }
  }

  std::mt19937 rng_;
  std::unique_ptr<TTestRoot> root_;
  TUndoManager* m_;
  std::unique_ptr<TBaseUndoObject> initial_;
  std::vector<std::unique_ptr<TBaseUndoObject>> hs_;       // state after each History entry
  std::vector<std::unique_ptr<TBaseUndoObject>> pending_;  // states after pending invisible commands
  int next_ = 0;
};

TEST(UndoManagerRandom, CommandsUndoAndRedoToTheirCopies) {
  // Fixed seeds, unless SHARERT_UNDO_SEED names a single seed to rerun.
  std::vector<uint32_t> seeds{1, 2, 3, 4, 5, 6, 7, 8, 20260101, 987654321};
  if (const char* s = std::getenv("SHARERT_UNDO_SEED")) seeds = {uint32_t(std::strtoul(s, nullptr, 10))};
  for (uint32_t seed : seeds) {
    for (bool test : {false, true}) {
      if (test && seed % 3) continue;  // the consistency check on some seeds
      Need_UndoTest = test;
      Capture cap;
      std::string failure;
      {
        // The run is scoped so the tree and its manager are destroyed before Need_UndoTest is
        // cleared and Capture ends.
        RandomRun run(seed);
        run.Run(300, failure);
      }
      Need_UndoTest = false;
      EXPECT_EQ(failure, "") << "seed " << seed << (test ? " with Need_UndoTest" : "")
                             << " (rerun: SHARERT_UNDO_SEED=" << seed << ")";
      // Any notification means the consistency check found a change that was made outside a
      // prepare.
      EXPECT_TRUE(cap.messages.empty()) << "seed " << seed << ": " << cap.messages.size() << " consistency alarms";
    }
  }
}

}  // namespace
}  // namespace sharert
