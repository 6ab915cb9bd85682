/*
 * Tests TMatrix, a column-oriented table. Its typed columns (TMColumn and per-class subclasses)
 * hold one cell per row, and its cursor (First, Next, SetRecNo, Locate) picks the row that GetAs
 * and SetAs calls use. Cells can also be read by row index through ValueAt, StringAt and the like,
 * which throw outside the row range. SaveToStream writes a binary form that LoadFromStream reads
 * back to identical bytes. The damaged-stream tests require any malformed input to throw
 * EMatrixError and leave the target table as it was. The file ends with the XorEncrypt name
 * scrambling and its global Use_Xor switch.
 */
#include "interfaces/uMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "interfaces/uDataSet.h"

using namespace sharert;

namespace {

// Holds each byte value 0 to 255 once, so blob cells are checked for every byte, NUL included.
std::string AllBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s.push_back(char(i));
  return s;
}

// A table with one column of every class, rows covering ordinary values, extremes, Chinese
// text, binary bytes and NULL cells.
void FillSample(TMatrix& m) {
  m.AddColumn(TMColumnClass::Integer, "ID");
  m.AddColumn(TMColumnClass::Float, "GCL");
  m.AddColumn(TMColumnClass::Boolean, "Visible");
  m.AddColumn(TMColumnClass::String, "ZMMC");
  m.AddColumn(TMColumnClass::Blob, "Data");
  m.AddColumn(TMColumnClass::DateTime, "RQ");
  m.AddColumn(TMColumnClass::Variant, "Any");

  m.Append();
  m.GetColumn("ID")->SetAsInteger(1);
  m.GetColumn("GCL")->SetAsFloat(0.1);
  m.GetColumn("Visible")->SetAsBoolean(true);
  m.GetColumn("ZMMC")->SetAsString("土方开挖 一类土");
  m.GetColumn("Data")->SetAsString(AllBytes());
  m.GetColumn("RQ")->SetAsString("2024-02-29 13:45:10");
  // A u"" literal makes a wide-string Variant, whose type 711 checks survives the round trip.
  m.GetColumn("Any")->SetValue(Variant(u"宽字符"));

  m.Append();  // every cell NULL

  m.Append();
  // INT64_MIN forces this column to be stored at full width.
  m.GetColumn("ID")->SetAsInteger(INT64_MIN);
  m.GetColumn("GCL")->SetAsFloat(-1e300);
  m.GetColumn("Visible")->SetAsBoolean(false);
  m.GetColumn("ZMMC")->SetAsString("");  // empty, not NULL
  m.GetColumn("Data")->SetAsString(std::string("\0\0x", 3));
  // A DateTime cell set from its serial number: -1.25 is 1899-12-29 06:00.
  m.GetColumn("RQ")->SetAsFloat(-1.25);
  // Later rows give the Variant column an int64, a double, a boolean and text, so it must keep a
  // type per cell.
  m.GetColumn("Any")->SetValue(Variant((long long)1 << 40));

  m.Append();
  m.GetColumn("ID")->SetAsInteger(INT64_MAX);
  m.GetColumn("GCL")->SetAsFloat(std::nextafter(1.0, 2.0));
  m.GetColumn("Any")->SetValue(Variant(2.5));
  m.Append();
  m.GetColumn("Any")->SetValue(Variant(true));
  m.Append();
  m.GetColumn("Any")->SetValue(Variant("12"));
}

std::string Save(const TMatrix& m) {
  TMemoryStream s;
  m.SaveToStream(s);
  // TakeData moves the bytes out of the stream.
  return s.TakeData();
}

void ExpectSameTable(TMatrix& a, TMatrix& b) {
  ASSERT_EQ(a.GetColumnCount(), b.GetColumnCount());
  ASSERT_EQ(a.GetCount(), b.GetCount());
  for (int c = 0; c < a.GetColumnCount(); ++c) {
    TMColumn* x = a.GetColumns(c);
    TMColumn* y = b.GetColumns(c);
    EXPECT_EQ(x->Name(), y->Name());
    EXPECT_EQ(x->ColumnClass(), y->ColumnClass());
    for (int r = 0; r < a.GetCount(); ++r) {
      SCOPED_TRACE(x->Name() + " row " + std::to_string(r));
      Variant vx = x->ValueAt(r), vy = y->ValueAt(r);
      EXPECT_EQ(vx.Type(), vy.Type());
      EXPECT_EQ(x->IsNullAt(r), y->IsNullAt(r));
      EXPECT_EQ(x->StringAt(r), y->StringAt(r));
      if (vx.Type() == VarType::Double) {
        double dx = vx.AsFloat(), dy = vy.AsFloat();
        // Doubles are compared bit for bit, so a value that prints the same but differs in its
        // last bits fails.
        EXPECT_EQ(std::memcmp(&dx, &dy, 8), 0);
      }
    }
  }
}

}  // namespace

TEST(TMatrix, StreamRoundTripKeepsColumnsRowsTypesAndNulls) {
  TMatrix m;
  FillSample(m);
  std::string bytes = Save(m);
  TMatrix back;
  TReadOnlyMemoryStream in(bytes);
  back.LoadFromStream(in);
  ExpectSameTable(m, back);
  // The load consumes exactly the saved bytes.
  EXPECT_EQ(in.Position(), int64_t(bytes.size()));

  back.First();
  EXPECT_EQ(back.RecNo(), 0);
  // Column names are matched ignoring case.
  EXPECT_EQ(back.GetColumn("zmmc")->GetAsString(), "土方开挖 一类土");
  EXPECT_EQ(back.GetColumn("DATA")->GetAsString(), AllBytes());
  EXPECT_EQ(back.GetColumn("RQ")->GetAsString(), "2024-02-29 13:45:10");
  EXPECT_EQ(back.GetColumn("Any")->GetValue().Type(), VarType::WString);
  back.Next();
  for (int c = 0; c < back.GetColumnCount(); ++c) {
    EXPECT_TRUE(back.GetColumns(c)->IsNull());
    EXPECT_TRUE(back.GetColumns(c)->GetValue().IsNull());
  }
  back.Next();
  EXPECT_EQ(back.GetColumn("ID")->GetAsInt64(), INT64_MIN);
  EXPECT_FALSE(back.GetColumn("ZMMC")->IsNull());
  EXPECT_EQ(back.GetColumn("Data")->GetAsString(), std::string("\0\0x", 3));
  EXPECT_EQ(back.GetColumn("RQ")->GetAsFloat(), -1.25);

  // Saving the loaded table gives the same bytes.
  EXPECT_EQ(Save(back), bytes);
}

// A writer that no longer needs the rows gets the same stream and a table with its columns
// and no rows.
TEST(TMatrix, SaveToStreamAndClearWritesTheSameBytes) {
  TMatrix m;
  FillSample(m);
  std::string bytes = Save(m);
  TMemoryStream s;
  // The bytes match a plain save; the rows go but the seven columns stay, so Append still works.
  m.SaveToStreamAndClear(s);
  EXPECT_EQ(s.Data(), bytes);
  EXPECT_EQ(m.GetColumnCount(), 7);
  EXPECT_EQ(m.GetCount(), 0);
  EXPECT_TRUE(m.Eof());
  m.Append();
  m.GetColumn("ID")->SetAsInteger(3);
  // Int64At reads by row index without moving the cursor.
  EXPECT_EQ(m.GetColumn("ID")->Int64At(0), 3);
}

// Rows are appended in batches behind the scenes; what a table shows and writes is only
// its own rows, whatever is done between appends.
TEST(TMatrix, ManyAppendsWithDeletesAndLateColumnsStayExact) {
  TMatrix m;
  m.AddColumn(TMColumnClass::Integer, "ID");
  m.AddColumn(TMColumnClass::String, "Text");
  m.AddColumn(TMColumnClass::Boolean, "Odd");
  m.AddColumn(TMColumnClass::Variant, "Any");
  auto add = [&m](int i) {
    m.Append();
    m.GetColumn("ID")->SetAsInteger(i);
    m.GetColumn("Text")->SetAsString("行" + std::to_string(i));
    m.GetColumn("Odd")->SetAsBoolean(i % 2);
    // GetColumn returns nullptr until Late exists, so only rows appended after 760 set it.
    if (TMColumn* late = m.GetColumn("Late")) late->SetAsFloat(i / 2.0);
  };
  for (int i = 0; i < 700; ++i) add(i);
  m.AddColumn(TMColumnClass::Float, "Late");  // NULL in the 700 rows so far
  for (int i = 700; i < 1500; ++i) add(i);
  m.SetRecNo(10);
  // Deleting row 10 (ID 10) shifts later rows up, so row 10 now holds ID 11.
  m.Delete();
  m.Last();
  // Removes ID 1499, leaving 1498 rows; add(5000) then brings the count to 1499.
  m.Delete();
  add(5000);
  ASSERT_EQ(m.GetCount(), 1499);
  EXPECT_EQ(m.GetColumn("ID")->Int64At(10), 11);
  // Index 698 is the old row 699, the last one without Late; index 699 is the old row 700, whose
  // Late is 700 / 2 = 350.
  EXPECT_TRUE(m.GetColumn("Late")->IsNullAt(698));
  EXPECT_EQ(m.GetColumn("Late")->FloatAt(698 + 1), 350);  // row 700 moved up by one
  EXPECT_EQ(m.GetColumn("ID")->Int64At(1497), 1498);
  EXPECT_EQ(m.GetColumn("Text")->StringAt(1498), "行5000");
  // add never sets Any, so it is NULL in every row.
  EXPECT_TRUE(m.GetColumn("Any")->IsNullAt(1498));
  // 1499 is one past the last index.
  EXPECT_THROW(m.GetColumn("ID")->Int64At(1499), EMatrixError);
  m.Last();
  m.Next();
  EXPECT_TRUE(m.Eof());

  std::string bytes = Save(m);
  TMatrix back;
  TReadOnlyMemoryStream in(bytes);
  back.LoadFromStream(in);
  ExpectSameTable(m, back);
  EXPECT_EQ(Save(back), bytes);
  // The loaded table accepts appends, reaching 1500 rows.
  back.Append();  // a loaded table grows the same way
  back.GetColumn("ID")->SetAsInteger(1);
  EXPECT_EQ(back.GetCount(), 1500);
  // Clear drops the rows but keeps the columns, so the next Append gives NULL cells.
  m.Clear();
  EXPECT_EQ(m.GetCount(), 0);
  m.Append();
  EXPECT_EQ(m.GetCount(), 1);
  EXPECT_TRUE(m.GetColumn("ID")->IsNull());
  // Reserved room: the same rows, however many are appended past it.
  TMatrix r;
  r.AddColumn(TMColumnClass::Integer, "ID");
  r.ReserveRows(100);
  for (int i = 0; i < 150; ++i) {
    r.Append();
    r.GetColumn("ID")->SetAsInteger(i);
  }
  r.AddColumn(TMColumnClass::String, "Late");
  // A reservation below the current count drops nothing.
  r.ReserveRows(10);  // less than it has: nothing is dropped
  ASSERT_EQ(r.GetCount(), 150);
  EXPECT_EQ(r.GetColumn("ID")->Int64At(149), 149);
  EXPECT_TRUE(r.GetColumn("Late")->IsNullAt(0));
  std::string rBytes = Save(r);
  TMatrix rBack;
  TReadOnlyMemoryStream rIn(rBytes);
  rBack.LoadFromStream(rIn);
  ExpectSameTable(r, rBack);

  TMatrix one;
  // Saves m, which after Clear and one Append holds a single row.
  std::string oneBytes = Save(m);
  TReadOnlyMemoryStream oneIn(oneBytes);
  one.LoadFromStream(oneIn);
  EXPECT_EQ(one.GetCount(), 1);
}

TEST(TMatrix, StreamRoundTripOfEmptyShapes) {
  TMatrix none;
  TMatrix back;
  std::string b = Save(none);
  // The 16 bytes are the header alone: magic, version, flags and the column and row counts, as
  // laid out at 1216.
  EXPECT_EQ(b.size(), 16u);
  TReadOnlyMemoryStream s0(b);
  back.LoadFromStream(s0);
  EXPECT_EQ(back.GetColumnCount(), 0);
  EXPECT_TRUE(back.Eof());

  // Append on a table with no columns throws.
  EXPECT_THROW(none.Append(), EMatrixError);
  std::string rowsOnly = b;
  // Byte 12 starts the row count; a row count with no columns is refused.
  rowsOnly[12] = 1;  // one row, no columns
  TReadOnlyMemoryStream s2(rowsOnly);
  EXPECT_THROW(back.LoadFromStream(s2), EMatrixError);

  TMatrix cols;
  cols.AddColumn(TMColumnClass::String, "A");
  cols.AddColumn(TMColumnClass::Integer, "B");
  std::string b2 = Save(cols);
  TReadOnlyMemoryStream s1(b2);
  back.LoadFromStream(s1);
  EXPECT_EQ(back.GetColumnCount(), 2);
  EXPECT_EQ(back.GetCount(), 0);
  // Column classes survive with zero rows.
  EXPECT_EQ(back.GetColumns(1)->ColumnClass(), TMColumnClass::Integer);
}

TEST(TMatrix, StreamStartsAtThePositionAndLeavesTrailingBytes) {
  TMatrix m;
  FillSample(m);
  TMemoryStream s;
  s.WriteBytes("prefix");
  m.SaveToStream(s);
  s.WriteBytes("tail");
  // Position 6 is just past "prefix". The load starts there and stops at the end of the table's
  // bytes, leaving "tail" to be read.
  s.SetPosition(6);
  TMatrix back;
  back.LoadFromStream(s);
  ExpectSameTable(m, back);
  EXPECT_EQ(s.ReadBytes(4), "tail");
}

TEST(TMatrix, IntegersThatFitIn32BitsTakeFourBytes) {
  TMatrix small, big;
  small.AddColumn(TMColumnClass::Integer, "N");
  big.AddColumn(TMColumnClass::Integer, "N");
  for (int i = 0; i < 100; ++i) {
    small.Append();
    small.GetColumns(0)->SetAsInteger(i);
    big.Append();
    big.GetColumns(0)->SetAsInteger(int64_t(i) << 33);
  }
  // Values 0 to 99 fit in 32 bits and take 4 bytes a cell, while i << 33 needs 8, so the 100 cells
  // differ by 100 × 4 = 400 bytes.
  EXPECT_EQ(Save(big).size() - Save(small).size(), 400u);
  TMatrix back;
  std::string b = Save(big);
  TReadOnlyMemoryStream s(b);
  back.LoadFromStream(s);
  back.Last();
  EXPECT_EQ(back.GetColumns(0)->GetAsInt64(), int64_t(99) << 33);
  // 99 << 33 has its low 32 bits all zero, so the 32-bit getter gives 0.
  EXPECT_EQ(back.GetColumns(0)->GetAsInteger(), 0);  // low 32 bits
}


TEST(TMatrix, IntegerWidthAtThe32BitBorders) {
  // Each value among 99 zeros: 4 bytes a cell only when every value fits, and it reads back.
  const struct {
    int64_t value;
    bool narrow;
  } cases[] = {{INT32_MAX, true}, {INT32_MIN, true}, {int64_t(INT32_MAX) + 1, false},
               {int64_t(INT32_MIN) - 1, false}, {INT64_MAX, false}, {INT64_MIN, false},
               {-1, true}, {int64_t(1) << 32, false}};
  // Builds 100 zero rows with the chosen value at row 57 and returns the saved bytes.
  auto column = [](int64_t At57) {
    TMatrix m;
    m.AddColumn(TMColumnClass::Integer, "N");
    for (int i = 0; i < 100; ++i) {
      m.Append();
      m.GetColumns(0)->SetAsInteger(i == 57 ? At57 : 0);
    }
    return Save(m);
  };
  const size_t narrowSize = column(0).size();
  for (const auto& c : cases) {
    std::string b = column(c.value);
    // One wide value makes the whole column 8 bytes a cell, adding 400 bytes; INT32_MIN and -1
    // still fit in 4.
    EXPECT_EQ(b.size(), narrowSize + (c.narrow ? 0 : 400)) << c.value;
    TMatrix back;
    TReadOnlyMemoryStream s(b);
    back.LoadFromStream(s);
    back.SetRecNo(57);
    EXPECT_EQ(back.GetColumns(0)->GetAsInt64(), c.value);
  }
}

TEST(TMatrix, RewrittenStringCellsSurviveCompactionAndRoundTrip) {
  TMatrix m;
  // The typed AddColumn returns the TMStringColumn itself.
  auto* c = m.AddColumn<TMStringColumn>("S");
  for (int i = 0; i < 200; ++i) m.Append();
  for (int round = 0; round < 40; ++round)
    for (int r = 0; r < 200; ++r) {
      m.SetRecNo(r);
      // Forty rounds rewrite every cell with a longer value: 1000 + round × 10 + r % 7 letters
      // plus 行, which is three bytes in UTF-8.
      c->SetAsString(std::string(size_t(1000 + round * 10 + r % 7), char('a' + r % 26)) + "行");
    }
  m.SetRecNo(5);
  // The source view points into the very cell being overwritten; row 5's letter is 'f', so the
  // result is "fff".
  c->SetAsString(c->GetAsStringView().substr(0, 3));  // a value taken from the cell itself
  m.SetRecNo(7);
  c->SetNull();
  m.SetRecNo(0);
  // In the last round row 6 is six characters longer than row 0.
  c->SetAsString(c->StringViewAt(6));  // longer: goes to the pool's end, which may move
  std::string b = Save(m);
  TMatrix back;
  TReadOnlyMemoryStream s(b);
  back.LoadFromStream(s);
  ExpectSameTable(m, back);
  EXPECT_EQ(back.GetColumn("S")->StringAt(5), "fff");
  EXPECT_TRUE(back.GetColumn("S")->IsNullAt(7));
  EXPECT_EQ(back.GetColumn("S")->StringAt(0), back.GetColumn("S")->StringAt(6));
  // Row 199 in round 39 has 1000 + 390 + 199 % 7 = 1393 letters plus the 3 bytes of 行, 1396 in
  // all.
  EXPECT_EQ(back.GetColumn("S")->StringAt(199).size(), 1000u + 390 + 199 % 7 + 3);
}

TEST(TMatrix, ConversionsBetweenCellTypes) {
  TMatrix m;
  auto* i = m.AddColumn(TMColumnClass::Integer, "I");
  auto* f = m.AddColumn(TMColumnClass::Float, "F");
  auto* b = m.AddColumn(TMColumnClass::Boolean, "B");
  auto* s = m.AddColumn(TMColumnClass::String, "S");
  auto* d = m.AddColumn(TMColumnClass::DateTime, "D");
  m.Append();

  // Text converts on write, and the cell stays Integer.
  i->SetValue(Variant("12"));
  EXPECT_EQ(i->GetAsInteger(), 12);
  EXPECT_EQ(i->GetValue().Type(), VarType::Integer);
  EXPECT_EQ(i->GetAsString(), "12");
  EXPECT_DOUBLE_EQ(i->GetAsFloat(), 12);
  EXPECT_TRUE(i->GetAsBoolean());
  i->SetAsFloat(2.5);  // banker's rounding, as the variant
  EXPECT_EQ(i->GetAsInteger(), 2);
  i->SetValue(Variant(true));
  EXPECT_EQ(i->GetAsInteger(), 1);
  // Blank text sets NULL; non-numeric text and 1e30, outside the integer range, throw.
  i->SetAsString("  ");
  EXPECT_TRUE(i->IsNull());
  EXPECT_THROW(i->SetAsString("abc"), EMatrixError);
  EXPECT_THROW(i->SetValue(Variant(1e30)), EMatrixError);

  f->SetAsString("0.1");
  // The float reads back as "0.1", and as an integer it gives 0.
  EXPECT_EQ(f->GetAsString(), "0.1");
  EXPECT_EQ(f->GetAsInteger(), 0);
  f->SetAsInteger(7);
  EXPECT_EQ(f->GetValue().Type(), VarType::Double);
  // A comma as decimal separator is refused.
  EXPECT_THROW(f->SetAsString("1,5"), EMatrixError);

  b->SetAsString("TRUE");
  EXPECT_TRUE(b->GetAsBoolean());
  EXPECT_EQ(b->GetAsInteger(), 1);
  // A boolean's text form is "True".
  EXPECT_EQ(b->GetAsString(), "True");
  b->SetAsString("0");
  EXPECT_FALSE(b->GetAsBoolean());
  EXPECT_FALSE(b->IsNull());
  EXPECT_THROW(b->SetAsString("yes please"), EMatrixError);

  s->SetAsInteger(-5);
  EXPECT_EQ(s->GetAsString(), "-5");
  EXPECT_EQ(s->GetAsInteger(), -5);
  s->SetValue(Variant(0.5));
  EXPECT_DOUBLE_EQ(s->GetAsFloat(), 0.5);
  s->SetAsString("工程");
  EXPECT_EQ(s->GetAsInteger(), 0);  // reading never raises
  s->SetValue(Variant(u"宽"));
  // Wide text reads back in its UTF-8 form.
  EXPECT_EQ(s->GetAsString(), "宽");
  s->SetValue(Variant());
  EXPECT_TRUE(s->IsNull());

  d->SetAsString("2000-01-01");
  // 2000-01-01 is day 36526, and the .5 at 991 is noon.
  EXPECT_DOUBLE_EQ(d->GetAsFloat(), 36526);
  EXPECT_EQ(d->GetAsString(), "2000-01-01");
  d->SetValue(Variant(36526.5));
  EXPECT_EQ(d->GetAsString(), "2000-01-01 12:00:00");
  // February 30 is refused.
  EXPECT_THROW(d->SetAsString("2000-02-30"), EMatrixError);

  // A failed write leaves the cell as it was.
  i->SetAsInteger(9);
  EXPECT_THROW(i->SetAsString("x"), EMatrixError);
  EXPECT_EQ(i->GetAsInteger(), 9);
}

TEST(TMatrix, NullCellsReadAsDefaults) {
  TMatrix m;
  m.AddColumn(TMColumnClass::Integer, "I");
  m.AddColumn(TMColumnClass::String, "S");
  m.AddColumn(TMColumnClass::Variant, "V");
  // No rows: reads give defaults, writes raise.
  EXPECT_EQ(m.GetColumn("I")->GetAsInteger(), 0);
  EXPECT_TRUE(m.GetColumn("V")->GetValue().IsNull());
  EXPECT_THROW(m.GetColumn("I")->SetAsInteger(1), EMatrixError);
  m.Append();
  for (int c = 0; c < 3; ++c) {
    TMColumn* col = m.GetColumns(c);
    EXPECT_TRUE(col->IsNull());
    EXPECT_EQ(col->GetAsInteger(), 0);
    EXPECT_EQ(col->GetAsFloat(), 0);
    EXPECT_FALSE(col->GetAsBoolean());
    EXPECT_EQ(col->GetAsString(), "");
    EXPECT_TRUE(col->GetValue().IsNull());
  }
  // With one row, both row 1 and row -1 are out of range.
  EXPECT_THROW(m.GetColumn("I")->ValueAt(1), EMatrixError);
  EXPECT_THROW(m.GetColumn("I")->ValueAt(-1), EMatrixError);
}

TEST(TMatrix, NavigationAndEof) {
  TMatrix m;
  auto* c = m.AddColumn(TMColumnClass::Integer, "N");
  m.First();
  EXPECT_TRUE(m.Eof());
  EXPECT_TRUE(m.Bof());
  // With no rows RecNo is -1 and both Eof and Bof are set, and Next, Prior and Last do not throw.
  EXPECT_EQ(m.RecNo(), -1);
  m.Next();
  m.Prior();
  m.Last();
  EXPECT_TRUE(m.Eof());
  for (int i = 0; i < 3; ++i) {
    m.Append();
    c->SetAsInteger(i);
  }
  std::vector<int> seen;
  for (m.First(); !m.Eof(); m.Next()) seen.push_back(c->GetAsInteger());
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(m.RecNo(), 2);  // Next past the end stays on the last row
  m.Last();
  EXPECT_FALSE(m.Eof());
  seen.clear();
  // Prior from row 0 sets Bof and ends the loop.
  for (m.Last(); !m.Bof(); m.Prior()) seen.push_back(c->GetAsInteger());
  EXPECT_EQ(seen, (std::vector<int>{2, 1, 0}));
  // SetRecNo past the last row throws.
  EXPECT_THROW(m.SetRecNo(3), EMatrixError);
}

TEST(TMatrix, DeleteInAScanVisitsEveryRowOnce) {
  TMatrix m;
  auto* c = m.AddColumn(TMColumnClass::Integer, "N");
  auto* s = m.AddColumn(TMColumnClass::String, "S");
  for (int i = 0; i < 10; ++i) {
    m.Append();
    c->SetAsInteger(i);
    s->SetAsString("行" + std::to_string(i));
  }
  int visited = 0;
  m.First();
  while (!m.Eof()) {
    ++visited;
    // Delete brings the next row under the cursor, so Next is skipped after it. Each of the ten
    // rows is visited once, and deleting row 9, the last, sets Eof.
    if (c->GetAsInteger() % 2 == 0 || c->GetAsInteger() == 9) m.Delete();
    else m.Next();
  }
  EXPECT_EQ(visited, 10);
  ASSERT_EQ(m.GetCount(), 4);
  std::vector<std::string> left;
  for (m.First(); !m.Eof(); m.Next()) left.push_back(s->GetAsString());
  EXPECT_EQ(left, (std::vector<std::string>{"行1", "行3", "行5", "行7"}));
  while (m.GetCount()) m.Delete();
  EXPECT_TRUE(m.Eof());
  // Delete on an empty table throws.
  EXPECT_THROW(m.Delete(), EMatrixError);
}

TEST(TMatrix, LocateFindsByVariantValue) {
  TMatrix m;
  auto* code = m.AddColumn(TMColumnClass::String, "Code");
  auto* n = m.AddColumn(TMColumnClass::Integer, "N");
  const char* codes[] = {"A01", "b02", "12", "C03"};
  for (int i = 0; i < 4; ++i) {
    m.Append();
    code->SetAsString(codes[i]);
    // Row 1 leaves N NULL, which the Null case finds.
    if (i != 1) n->SetAsInteger(i * 10);
  }
  struct Case {
    const char* column;
    Variant value;
    bool caseBlind;
    int row;  // -1: not found
  } cases[] = {
      {"code", Variant("C03"), false, 3},
      {"CODE", Variant("B02"), false, -1},
      {"Code", Variant("B02"), true, 1},
      {"Code", Variant(12), false, 2},  // text "12" equals 12
      {"N", Variant("20"), false, 2},
      {"N", Variant::Null(), false, 1},
      {"N", Variant(25), false, -1},
      {"Missing", Variant(1), false, -1},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(std::string(k.column) + " " + k.value.AsString());
    m.SetRecNo(0);
    // Column names match ignoring case in every case; caseBlind applies only to the value, so
    // "B02" finds "b02" only with it. The number 12 matches the text "12", and the text "20"
    // matches the integer 20.
    EXPECT_EQ(m.Locate(k.column, k.value, k.caseBlind), k.row >= 0);
    // A failed Locate leaves the cursor on row 0, where the loop put it.
    EXPECT_EQ(m.RecNo(), k.row >= 0 ? k.row : 0);
  }
}

TEST(TMatrix, ColumnsByNameAndPosition) {
  TMatrix m;
  TMColumn* a = m.AddColumn(TMColumnClass::String, "ZMBH");
  m.AddColumn(TMColumnClass::Float, "DJ");
  EXPECT_EQ(m.GetColumn("zmbh"), a);
  // Apart from case the name must match exactly, so a trailing space finds nothing.
  EXPECT_EQ(m.GetColumn("ZMBH "), nullptr);
  EXPECT_EQ(m.GetColumn("Nothing"), nullptr);
  EXPECT_EQ(m.GetColumns(1)->Name(), "DJ");
  EXPECT_EQ(m.GetColumns(1)->Index(), 1);
  EXPECT_THROW(m.GetColumns(2), EMatrixError);
  // A name differing only in case counts as a duplicate and is refused.
  EXPECT_THROW(m.AddColumn(TMColumnClass::Integer, "zmbh"), EMatrixError);
  // Adding a column to a table with rows gives NULL cells; a found column stays valid.
  m.Append();
  a->SetAsString("x");
  // A column added after rows exist is NULL in them, and the later Append and Delete leave pointer
  // a valid.
  TMColumn* late = m.AddColumn(TMColumnClass::Integer, "Late");
  EXPECT_TRUE(late->IsNull());
  m.Append();
  m.Delete();
  EXPECT_EQ(a->GetAsString(), "x");
  // ClearColumns removes the rows too.
  m.ClearColumns();
  EXPECT_EQ(m.GetColumnCount(), 0);
  EXPECT_EQ(m.GetCount(), 0);
}

namespace {
// A placeholder column of the kind the record layer derives: no overrides at all.
class TPlaceholderCol : public TMColumn {
public:
  TPlaceholderCol() : TMColumn("NULL") {}
};
}  // namespace

TEST(TMColumn, StandAloneColumnHoldsOneCell) {
  TPlaceholderCol c;
  EXPECT_EQ(c.Name(), "NULL");
  // Outside a table the column has Index -1 and holds one cell of its own.
  EXPECT_EQ(c.Index(), -1);
  EXPECT_TRUE(c.GetValue().IsNull());
  EXPECT_EQ(c.GetAsString(), "");
  c.SetAsInteger(42);
  EXPECT_EQ(c.GetAsString(), "42");
  c.SetValue(Variant("abc"));
  // Reading the text "abc" as an integer gives 0 without throwing, while the value keeps the text.
  EXPECT_EQ(c.GetAsInteger(), 0);
  EXPECT_EQ(c.GetValue().AsString(), "abc");

  // A typed column outside a table still converts text on write.
  TMIntColumn typed("N");
  typed.SetAsString("7");
  EXPECT_EQ(typed.GetAsInteger(), 7);

  // A derived column can also live in a table.
  TMatrix m;
  // AddColumn with a unique_ptr takes ownership and returns the column's pointer.
  TMColumn* p = m.AddColumn(std::make_unique<TPlaceholderCol>());
  m.Append();
  p->SetAsFloat(1.5);
  EXPECT_EQ(m.GetColumns(0)->GetAsString(), "1.5");
}

TEST(TMColumn, BlobCellsThroughStreams) {
  TMatrix m;
  auto* blob = m.AddColumn(TMColumnClass::Blob, "Data");
  auto* text = m.AddColumn(TMColumnClass::Integer, "N");
  m.Append();
  TMemoryStream src(AllBytes());
  src.SetPosition(100);  // the whole stream is taken, not the rest of it
  blob->LoadFromStream(src);
  TMemoryStream out;
  out.WriteBytes("<");
  // SaveToStream writes at the stream's position, after "<", rather than replacing the contents.
  blob->SaveToStream(out);
  EXPECT_EQ(out.Data(), "<" + AllBytes());
  TMemoryStream num(std::string("123"));
  // A non-blob column parses the stream contents as text, so "123" gives 123.
  text->LoadFromStream(num);
  EXPECT_EQ(text->GetAsInteger(), 123);
}

// ---------------------------------------------------------------- damaged streams

namespace {
std::string SampleBytes() {
  TMatrix m;
  FillSample(m);
  return Save(m);
}

// Loads the bytes into a table holding one known row and checks that the load throws and the
// column name and value are left intact.
void ExpectRefused(const std::string& bytes, const char* what) {
  SCOPED_TRACE(what);
  TMatrix m;
  m.AddColumn(TMColumnClass::String, "Keep");
  m.Append();
  m.GetColumns(0)->SetAsString("still here");
  TReadOnlyMemoryStream s(bytes);
  EXPECT_THROW(m.LoadFromStream(s), EMatrixError);
  ASSERT_EQ(m.GetColumnCount(), 1);
  EXPECT_EQ(m.GetColumns(0)->Name(), "Keep");
  m.First();
  EXPECT_EQ(m.GetColumns(0)->GetAsString(), "still here");
}

// memcpy writes the value in the machine's byte order; Put64 does the same with eight bytes.
void Put32(std::string& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void Put64(std::string& b, size_t at, uint64_t v) { std::memcpy(b.data() + at, &v, 8); }
}  // namespace

TEST(TMatrixStream, EveryTruncationIsRefused) {
  std::string b = SampleBytes();
  // Every proper prefix, the empty one included, must be refused.
  for (size_t cut = 0; cut < b.size(); ++cut) ExpectRefused(b.substr(0, cut), ("cut at " + std::to_string(cut)).c_str());
}

TEST(TMatrixStream, DamagedStructureIsRefused) {
  // Layout of a one-column table "N" (integer, 2 rows, no NULLs):
  //   0 magic, 4 version, 6 flags, 8 columns, 12 rows, 16 class, 17 name length, 21 name,
  //   22 block size, 30 null flag, 31 width, 32 cells.
  TMatrix m;
  auto* c = m.AddColumn(TMColumnClass::Integer, "N");
  m.Append();
  c->SetAsInteger(5);
  m.Append();
  c->SetAsInteger(6);
  const std::string good = Save(m);
  // 32 bytes come before the cells, then 2 rows × 4-byte cells.
  ASSERT_EQ(good.size(), 32u + 8);
  struct Case {
    const char* what;
    size_t at;
    int width;  // 1, 4 or 8 bytes
    uint64_t value;
  } cases[] = {
      {"magic", 0, 4, 0x12345678},
      {"version", 4, 1, 2},
      {"flags", 6, 1, 1},
      {"column count too large", 8, 4, 0xFFFFFFFF},
      {"column count one more", 8, 4, 2},
      {"row count huge", 12, 4, 0x7FFFFFFF},
      {"row count negative", 12, 4, 0x80000000},
      {"row count one more", 12, 4, 3},
      {"row count one less", 12, 4, 1},
      {"column class", 16, 1, 7},
      {"name length huge", 17, 4, 0xFFFFFFF0},
      {"name length past the block", 17, 4, 9},
      {"block size huge", 22, 8, ~uint64_t(0)},
      {"block size one less", 22, 8, 9},
      {"block size one more", 22, 8, 11},
      {"null flag", 30, 1, 2},
      {"integer width", 31, 1, 3},
  };
  // The cells block is null flag + width + two 4-byte cells = 10 bytes, so 9 and 11 are the
  // off-by-one block sizes. Each case writes its value at its offset with its width.
  for (auto& k : cases) {
    std::string b = good;
    if (k.width == 1) b[k.at] = char(k.value);
    else if (k.width == 4) Put32(b, k.at, uint32_t(k.value));
    else Put64(b, k.at, k.value);
    ExpectRefused(b, k.what);
  }
  // Two columns whose names differ only in case.
  TMatrix two;
  two.AddColumn(TMColumnClass::Integer, "A");
  two.AddColumn(TMColumnClass::Integer, "b");
  std::string b = Save(two);
  // Column descriptors come before any data: class at 16, name length at 17 and name at 21, then
  // the second column's class at 22, length at 23 and name at 27, where "b" is rewritten as "a".
  b[16 + 5 + 1 + 5] = 'a';
  ExpectRefused(b, "duplicate name");
}

TEST(TMatrixStream, HugeClaimsInVariantAndStringCellsAreRefused) {
  TMatrix m;
  m.AddColumn(TMColumnClass::Variant, "V");
  m.AddColumn(TMColumnClass::String, "S");
  m.Append();
  m.GetColumns(0)->SetValue(Variant("abc"));
  m.GetColumns(1)->SetAsString("xyz");
  std::string good = Save(m);
  // Variant block: size(8) flag(1) tag(1) len(4) "abc"; string block: size, flag, len, "xyz".
  size_t vblock = 16 + 2 * 6;
  std::string b = good;
  // The text length sits after the block size, the null flag and the tag.
  Put32(b, vblock + 8 + 2, 0xFFFFFFFF);
  ExpectRefused(b, "variant text length");
  b = good;
  b[vblock + 8 + 1] = 42;
  ExpectRefused(b, "variant tag");
  // The variant block holds flag, tag, length and "abc", 1 + 1 + 4 + 3 = 9 bytes after its size.
  size_t sblock = vblock + 8 + 9;
  b = good;
  Put32(b, sblock + 8 + 1, 0x7FFFFFFF);
  ExpectRefused(b, "string length");
}

TEST(TMatrixStream, EveryFlippedByteIsRefusedOrLoads) {
  std::string good = SampleBytes();
  int refused = 0;
  for (size_t i = 0; i < good.size(); ++i) {
    // Flips the lowest bit, the highest bit and then all bits of each byte in turn.
    for (uint8_t mask : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
      std::string b = good;
      b[i] = char(uint8_t(b[i]) ^ mask);
      TMatrix m;
      TReadOnlyMemoryStream s(b);
      try {
        m.LoadFromStream(s);
        // Whatever loaded must be a consistent table.
        for (m.First(); !m.Eof(); m.Next())
          for (int c = 0; c < m.GetColumnCount(); ++c) (void)m.GetColumns(c)->GetAsString();
      } catch (const Exception&) {
        // Any Exception counts as a refusal; a load that succeeds must still read every cell
        // without throwing.
        ++refused;
      }
    }
  }
  // Not every flip has to be refused, but at least one must be.
  EXPECT_GT(refused, 0);
}

// Writes the seed corpus of the fuzz target when SHARERT_WRITE_CORPUS names a folder.
TEST(TMatrixStream, SeedCorpus) {
  const char* dir = std::getenv("SHARERT_WRITE_CORPUS");
  // Skipped unless the variable is set.
  if (!dir) GTEST_SKIP() << "set SHARERT_WRITE_CORPUS to write the seed corpus";
  std::filesystem::create_directories(dir);
  auto write = [&](const char* name, const std::string& bytes) {
    // Binary mode keeps the bytes exact.
    std::ofstream(std::filesystem::path(dir) / name, std::ios::binary) << bytes;
  };
  write("empty", Save(TMatrix()));
  TMatrix small;
  small.AddColumn(TMColumnClass::Integer, "ID");
  small.AddColumn(TMColumnClass::String, "MC");
  small.Append();
  small.GetColumns(0)->SetAsInteger(1);
  small.GetColumns(1)->SetAsString("名称");
  small.Append();
  write("int_string", Save(small));
  TMatrix sample;
  FillSample(sample);
  write("all_classes", Save(sample));
}

// ---------------------------------------------------------------- name scrambling

TEST(XorEncrypt, IdentityForVersionOneSelfInverseForVersionTwo) {
  // Use_Xor starts off.
  EXPECT_FALSE(Use_Xor);
  const std::string name = "XMJJ_清单\x01\xFF";
  EXPECT_EQ(XorEncrypt(name, Xor_Key, 1), name);
  // With no explicit version, the version follows Use_Xor, which gives 1 while it is off.
  EXPECT_EQ(XorEncrypt(name, Xor_Key), name);  // Use_Xor off: version 1
  std::string x = XorEncrypt(name, Xor_Key, 2);
  EXPECT_EQ(x.size(), name.size());
  EXPECT_NE(x, name);
  // Version 2 keeps the length, and applying it twice gives back the input, even with the empty
  // key at 1344.
  EXPECT_EQ(XorEncrypt(x, Xor_Key, 2), name);
  EXPECT_EQ(XorEncrypt(XorEncrypt(name, "", 2), "", 2), name);
  EXPECT_EQ(XorEncrypt("", Xor_Key, 2), "");
  // Documented bytes: out[i] = in[i] ^ key[i mod len] ^ (29 * i + 0x5A).
  const std::string expected{char('K' ^ 0x5A), char('K' ^ 0x77)};
  // On zero bytes the output is key ^ mask; at i = 1 the mask is 29 + 0x5A = 0x77.
  EXPECT_EQ(XorEncrypt(std::string("\0\0", 2), "K", 2), expected);
  Use_Xor = true;
  EXPECT_EQ(XorEncrypt(name, Xor_Key), x);
  // Use_Xor is a global, so it is turned off again for later tests.
  Use_Xor = false;
}
