/*
 * Tests TMemDataSet, an in-memory record set with defined fields, a cursor and browse, edit and
 * insert states. It also covers conversion to and from TMatrix and the date-time helpers used for
 * date fields. Fields are added before Open and are fixed while the set is open. Append or Edit
 * starts a pending record: Post stores it, Cancel drops it and moving the cursor posts it.
 * DefineSample and AddSampleRows build the shared shape of seven fields and three rows: one full
 * row, one all NULL, and one with an integer given as text.
 */
#include "interfaces/uDataSet.h"

#include <gtest/gtest.h>

#include "interfaces/uMatrix.h"

using namespace sharert;

namespace {

void DefineSample(TMemDataSet& ds) {
  ds.AddField("ID", TFieldType::ftInteger);
  ds.AddField("Big", TFieldType::ftLargeint);
  ds.AddField("DJ", TFieldType::ftFloat);
  ds.AddField("Flag", TFieldType::ftBoolean);
  ds.AddField("MC", TFieldType::ftString, 50);
  // Blob fields take no size; MC's 50 is reported back by Size at 404.
  ds.AddField("Data", TFieldType::ftBlob);
  ds.AddField("RQ", TFieldType::ftDateTime);
}

void AddSampleRows(TMemDataSet& ds) {
  ds.Append();
  // Lower-case "id" finds "ID", since field lookup ignores case.
  ds.FieldByName("id")->SetAsInteger(1);
  // 2^40 does not fit in 32 bits, so Big is an ftLargeint field.
  ds.FieldByName("Big")->SetAsInteger(int64_t(1) << 40);
  ds.FieldByName("DJ")->SetAsFloat(12.5);
  ds.FieldByName("Flag")->SetAsBoolean(true);
  ds.FieldByName("MC")->SetAsString("钢筋 Φ12");
  // The explicit length keeps the leading NUL among the three bytes.
  ds.FieldByName("Data")->SetAsString(std::string("\0\x01\xFF", 3));
  ds.FieldByName("RQ")->SetAsString("2023-05-06");
  ds.Post();
  // The second row is appended and posted with nothing set, so every field is NULL.
  ds.Append();  // all NULL
  ds.Post();
  ds.Append();
  // The text "3" is converted to the integer field's type, which 411 checks.
  ds.FieldByName("ID")->SetValue(Variant("3"));
  // An empty string is a value, not NULL.
  ds.FieldByName("MC")->SetAsString("");
  ds.Post();
}

}  // namespace

TEST(TMemDataSet, AppendPostAndRead) {
  TMemDataSet ds;
  DefineSample(ds);
  // Navigating a closed set throws.
  EXPECT_THROW(ds.First(), EDataSetError);  // closed
  ds.Open();
  EXPECT_TRUE(ds.Eof());
  EXPECT_TRUE(ds.IsEmpty());
  AddSampleRows(ds);
  EXPECT_EQ(ds.RecordCount(), 3);
  // Records count from 0, so the third posted row is RecNo 2.
  EXPECT_EQ(ds.RecNo(), 2);  // the posted row is current

  ds.First();
  EXPECT_EQ(ds.FieldByName("ID")->GetAsInteger(), 1);
  EXPECT_EQ(ds.FieldByName("Big")->GetAsLargeInt(), int64_t(1) << 40);
  EXPECT_TRUE(ds.FieldByName("Flag")->GetAsBoolean());
  EXPECT_EQ(ds.FieldByName("MC")->GetAsString(), "钢筋 Φ12");
  EXPECT_EQ(ds.FieldByName("MC")->Size(), 50);
  EXPECT_EQ(ds.FieldByName("Data")->GetAsString(), std::string("\0\x01\xFF", 3));
  // The text date converts on write and reads back in the same text form.
  EXPECT_DOUBLE_EQ(ds.FieldByName("RQ")->GetAsDateTime(), EncodeDateTime(2023, 5, 6));
  EXPECT_EQ(ds.FieldByName("RQ")->GetAsString(), "2023-05-06");
  ds.Next();
  for (int i = 0; i < ds.FieldCount(); ++i) EXPECT_TRUE(ds.Fields(i)->IsNull());
  ds.Next();
  EXPECT_EQ(ds.FieldByName("ID")->GetValue().Type(), VarType::Integer);
  EXPECT_FALSE(ds.FieldByName("MC")->IsNull());
  ds.Next();
  EXPECT_TRUE(ds.Eof());
  // FindField returns nullptr for an unknown name, while FieldByName throws.
  EXPECT_EQ(ds.FindField("nothing"), nullptr);
  EXPECT_THROW(ds.FieldByName("nothing"), EDataSetError);
}

TEST(TMemDataSet, EditCancelDeleteAndStates) {
  TMemDataSet ds;
  DefineSample(ds);
  ds.Open();
  AddSampleRows(ds);
  ds.First();
  // Writing a field in browse state throws; Edit must come first.
  EXPECT_THROW(ds.FieldByName("ID")->SetAsInteger(5), EDataSetError);  // browse state
  ds.Edit();
  EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
  ds.FieldByName("ID")->SetAsInteger(5);
  EXPECT_EQ(ds.FieldByName("ID")->GetAsInteger(), 5);  // pending value
  ds.Cancel();
  // Cancel brings back the stored record.
  EXPECT_EQ(ds.FieldByName("ID")->GetAsInteger(), 1);
  ds.Edit();
  ds.FieldByName("ID")->SetAsInteger(5);
  // Moving off a record in edit state posts it, and 437 shows that fields never written keep their
  // stored values.
  ds.Next();  // navigation posts
  ds.First();
  EXPECT_EQ(ds.FieldByName("ID")->GetAsInteger(), 5);
  EXPECT_EQ(ds.FieldByName("MC")->GetAsString(), "钢筋 Φ12");  // untouched fields kept

  // A failed conversion leaves the pending value as it was.
  ds.Edit();
  // Non-numeric text, an unknown boolean word and month 13 each throw without changing the pending
  // value.
  EXPECT_THROW(ds.FieldByName("ID")->SetAsString("五"), EDataSetError);
  EXPECT_THROW(ds.FieldByName("Flag")->SetAsString("maybe"), EDataSetError);
  EXPECT_THROW(ds.FieldByName("RQ")->SetAsString("2023-13-01"), EDataSetError);
  ds.FieldByName("Flag")->SetAsString("false");
  // Blank text sets a numeric field to NULL.
  ds.FieldByName("DJ")->SetAsString(" ");
  ds.Post();
  EXPECT_FALSE(ds.FieldByName("Flag")->GetAsBoolean());
  EXPECT_FALSE(ds.FieldByName("Flag")->IsNull());
  EXPECT_TRUE(ds.FieldByName("DJ")->IsNull());
  EXPECT_EQ(ds.FieldByName("ID")->GetAsInteger(), 5);

  // Delete: the following record becomes current; deleting the last sets Eof.
  ds.First();
  // Deleting record 0 makes the old record 1, the all-NULL row, current.
  ds.Delete();
  EXPECT_EQ(ds.RecordCount(), 2);
  EXPECT_TRUE(ds.FieldByName("ID")->IsNull());
  ds.Last();
  // Deleting the last record leaves no record after it, so Eof is set.
  ds.Delete();
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.RecordCount(), 1);
  ds.Append();
  // Delete on an unposted Append cancels it, so the count stays 1; the next Delete removes the
  // last stored record.
  ds.Delete();  // deleting a pending insert cancels it
  EXPECT_EQ(ds.RecordCount(), 1);
  ds.Delete();
  // Delete with no records throws.
  EXPECT_THROW(ds.Delete(), EDataSetError);
  ds.Append();
  ds.Close();  // a pending insert is dropped
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 0);
}

TEST(TMemDataSet, LocateAndFieldsAreFixedWhileOpen) {
  TMemDataSet ds;
  DefineSample(ds);
  ds.Open();
  // AddField on an open set throws.
  EXPECT_THROW(ds.AddField("More", TFieldType::ftString), EDataSetError);
  AddSampleRows(ds);
  EXPECT_TRUE(ds.Locate("id", Variant("3")));
  EXPECT_EQ(ds.RecNo(), 2);
  // A Null value matches the all-NULL row 1.
  EXPECT_TRUE(ds.Locate("MC", Variant::Null()));
  EXPECT_EQ(ds.RecNo(), 1);
  // The whole value must match, so a prefix of "钢筋 Φ12" is not found; a failed Locate leaves RecNo
  // where it was.
  EXPECT_FALSE(ds.Locate("MC", Variant("钢筋")));
  EXPECT_EQ(ds.RecNo(), 1);
}

TEST(TMemDataSet, StreamRoundTripKeepsFieldsAndRecords) {
  TMemDataSet ds;
  DefineSample(ds);
  ds.Open();
  AddSampleRows(ds);
  ds.SetRecNo(1);
  TMemoryStream s;
  ds.SaveToStream(s);
  // SaveToStream does not move the cursor.
  EXPECT_EQ(ds.RecNo(), 1);  // saving keeps the position

  TMemDataSet back;
  // LoadFromStream reads from the current position, so the stream is rewound first.
  s.SetPosition(0);
  back.LoadFromStream(s);
  ASSERT_EQ(back.FieldCount(), ds.FieldCount());
  ASSERT_EQ(back.RecordCount(), 3);
  for (int i = 0; i < ds.FieldCount(); ++i) EXPECT_EQ(back.Fields(i)->FieldName(), ds.Fields(i)->FieldName());
  EXPECT_EQ(back.FieldByName("RQ")->DataType(), TFieldType::ftDateTime);
  EXPECT_EQ(back.FieldByName("Data")->DataType(), TFieldType::ftBlob);
  // Both sets move in step, and GetAsString compares values of every type, NULL included.
  for (ds.First(), back.First(); !ds.Eof(); ds.Next(), back.Next())
    for (int i = 0; i < ds.FieldCount(); ++i) {
      EXPECT_EQ(back.Fields(i)->IsNull(), ds.Fields(i)->IsNull());
      EXPECT_EQ(back.Fields(i)->GetAsString(), ds.Fields(i)->GetAsString());
    }

  // Damaged bytes leave the set as it was.
  std::string bad = s.Data().substr(0, s.Data().size() - 1);
  TReadOnlyMemoryStream in(bad);
  EXPECT_THROW(back.LoadFromStream(in), EMatrixError);
  EXPECT_EQ(back.RecordCount(), 3);
}

TEST(TMemDataSet, BlobFieldsThroughStreams) {
  TMemDataSet ds;
  ds.AddField("Data", TFieldType::ftBlob);
  ds.Open();
  ds.Append();
  TMemoryStream src(std::string("\x00\x01\x02\x03", 4));
  // The position is ignored: LoadFromStream takes all four bytes, as 528 shows.
  src.SetPosition(2);
  ds.Fields(0)->LoadFromStream(src);
  ds.Post();
  TMemoryStream out;
  ds.Fields(0)->SaveToStream(out);
  EXPECT_EQ(out.Data(), std::string("\x00\x01\x02\x03", 4));
}

TEST(TMatrix, LoadFromDataSetKeepsNamesOrderAndTypes) {
  TMemDataSet ds;
  DefineSample(ds);
  ds.Open();
  AddSampleRows(ds);
  TMatrix m;
  // A column that exists before loading is replaced, so the result has exactly the data set's
  // seven columns.
  m.AddColumn(TMColumnClass::String, "Old");
  m.LoadFromDataSet(ds);
  ASSERT_EQ(m.GetColumnCount(), 7);
  // Both integer field types map to the Integer class.
  const TMColumnClass want[] = {TMColumnClass::Integer, TMColumnClass::Integer, TMColumnClass::Float,
                                TMColumnClass::Boolean, TMColumnClass::String,  TMColumnClass::Blob,
                                TMColumnClass::DateTime};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(m.GetColumns(i)->Name(), ds.Fields(i)->FieldName());
    EXPECT_EQ(m.GetColumns(i)->ColumnClass(), want[i]);
  }
  ASSERT_EQ(m.GetCount(), 3);
  // After loading, the cursor is on row 0.
  EXPECT_EQ(m.RecNo(), 0);
  EXPECT_EQ(m.GetColumn("MC")->GetAsString(), "钢筋 Φ12");
  EXPECT_EQ(m.GetColumn("RQ")->GetAsString(), "2023-05-06");
  // Row 1 is the all-NULL row; row 2's ID came from the text "3".
  EXPECT_TRUE(m.GetColumn("ID")->IsNullAt(1));
  EXPECT_EQ(m.GetColumn("ID")->Int64At(2), 3);

  // And back into a data set with the same fields in another order.
  TMemDataSet target;
  // Fields are matched by name, not by position; Extra has no matrix column and stays NULL.
  target.AddField("MC", TFieldType::ftString);
  target.AddField("ID", TFieldType::ftInteger);
  target.AddField("Extra", TFieldType::ftString);
  target.Open();
  m.SaveToDataSet(target);
  ASSERT_EQ(target.RecordCount(), 3);
  target.First();
  EXPECT_EQ(target.FieldByName("MC")->GetAsString(), "钢筋 Φ12");
  EXPECT_EQ(target.FieldByName("ID")->GetAsInteger(), 1);
  EXPECT_TRUE(target.FieldByName("Extra")->IsNull());

  TMemDataSet closed;
  // Loading from a data set that is not open throws.
  EXPECT_THROW(m.LoadFromDataSet(closed), EMatrixError);
}

TEST(DateTime, EncodeDecodeAndText) {
  // Dates are day counts from 1899-12-30, so 1900-01-01 is day 2 and 2000-01-01 is day 36526.
  EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 30), 0);
  EXPECT_DOUBLE_EQ(EncodeDateTime(1900, 1, 1), 2);
  EXPECT_DOUBLE_EQ(EncodeDateTime(2000, 1, 1), 36526);
  // Before day zero the time part counts away from zero: day -1 plus 6 hours, a quarter day, gives
  // -1.25, and decoding it gives 06:00 back.
  EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6), -1.25);
  int y, mo, d, h, mi, s, ms;
  DecodeDateTime(-1.25, y, mo, d, h, mi, s, ms);
  EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s, ms}), (std::vector<int>{1899, 12, 29, 6, 0, 0, 0}));

  struct Case {
    const char* text;
    const char* back;  // nullptr: refused
  } cases[] = {
      {"2024-02-29", "2024-02-29"},
      {"2024/2/9 8:05", "2024-02-09 08:05:00"},
      {" 2024-02-29T23:59:59.5 ", "2024-02-29 23:59:59.500"},
      {"2023-02-29", nullptr},
      {"2024-02-29 24:00", nullptr},
      {"2024-02", nullptr},
      {"2024-02-01x", nullptr},
      {"2024-02/01", nullptr},
      {"", nullptr},
  };
  // Accepted forms include slashes, a T separator, surrounding spaces and fractional seconds.
  // Refused are February 29 in a common year, hour 24, a missing day, trailing text, mixed
  // separators and empty text.
  for (auto& k : cases) {
    SCOPED_TRACE(k.text);
    double v = -7;
    bool ok = TryTextToDateTime(k.text, v);
    EXPECT_EQ(ok, k.back != nullptr);
    // Output is normalised: seconds appear whenever there is a time, and milliseconds only when
    // nonzero.
    if (ok) EXPECT_EQ(DateTimeToText(v), k.back);
  }
}
