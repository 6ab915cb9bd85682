// A small data-set interface standing in for the platform's data sets (ADO/Jet recordsets,
// saved recordsets): typed fields by name and position, a current record, First/Next/Eof,
// Append/Edit/Post/Delete. TDataSet holds navigation, field access and the edit buffer;
// implementations supply the rows: TMemDataSet in memory, the SQLite classes of uASQLite3.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Share/platform/Exception.h"
#include "Share/platform/Streams.h"
#include "Share/platform/Variant.h"

namespace sharert {

class TDataSet;
class TMatrix;

// A database connection that runs SQL text as given, in the manner of an ADO connection's
// Execute: what scripts of the installation (report-table definitions) need from a database,
// whatever its kind. Failures raise the connection's own exception.
class ISQLConnection {
public:
  virtual ~ISQLConnection() = default;
  virtual void ExecSQL(std::string_view sql) = 0;
};

// Raised for misuse of a data set (wrong state, unknown field, unconvertible value).
class EDataSetError : public Exception {
public:
  using Exception::Exception;
};

enum class TFieldType : uint8_t {
  ftUnknown,   // any variant
  ftInteger,   // values kept as 64-bit integers; AsInteger gives the low 32 bits
  ftLargeint,
  ftFloat,
  ftBoolean,
  ftString,    // UTF-8 text
  ftBlob,      // bytes (a Variant string holding the bytes)
  ftDateTime,  // days since 1899-12-30 as a double
};
const char* FieldTypeName(TFieldType t);

enum class TDataSetState : uint8_t { dsInactive, dsBrowse, dsEdit, dsInsert };

// One column of a data set. Reads give the current record's value (or the pending value
// while editing); writes need the data set in edit or insert state.
class TField {
public:
  const std::string& FieldName() const { return name_; }
  TFieldType DataType() const { return type_; }
  int Size() const { return size_; }  // declared text length, 0 when unlimited
  int Index() const { return index_; }
  TDataSet* DataSet() const { return owner_; }
  bool IsBlob() const { return type_ == TFieldType::ftBlob; }

  bool IsNull() const;
  Variant GetValue() const;  // Variant::Null() for NULL
  // Reading never raises: NULL and unconvertible text give 0 / false / ""; booleans read
  // as 1 / 0 in numbers.
  int32_t GetAsInteger() const;
  int64_t GetAsLargeInt() const;
  double GetAsFloat() const;
  bool GetAsBoolean() const;
  std::string GetAsString() const;  // date-times as "yyyy-mm-dd[ hh:nn:ss]"
  double GetAsDateTime() const;

  // The value is converted to the field's type; a text that the type cannot hold raises
  // EDataSetError; Null, an empty variant and (for non-text fields) an empty text store NULL.
  void SetValue(const Variant& v);
  void SetAsInteger(int64_t v) { SetValue(Variant(v)); }
  void SetAsFloat(double v) { SetValue(Variant(v)); }
  void SetAsBoolean(bool v) { SetValue(Variant(v)); }
  void SetAsString(std::string_view s) { SetValue(Variant(s)); }
  void SetAsDateTime(double v);
  void Clear() { SetValue(Variant::Null()); }

  // Blob access: LoadFromStream takes the whole stream from its start; SaveToStream writes
  // the bytes at the stream's position. Other fields go through their text.
  void LoadFromStream(TStream& s);
  void SaveToStream(TStream& s) const;

private:
  friend class TDataSet;
  TField(TDataSet* owner, std::string name, TFieldType type, int size, int index)
      : owner_(owner), name_(std::move(name)), type_(type), size_(size), index_(index) {}
  TDataSet* owner_;
  std::string name_;
  TFieldType type_;
  int size_;
  int index_;
};

// Converts a value to what a field of the given type holds (integers as Int64 or Integer,
// booleans as Boolean, date-times as Double, texts and bytes as String). Raises
// EDataSetError naming the field when a text cannot be converted.
Variant ConvertFieldValue(const Variant& v, TFieldType type, std::string_view fieldName);

class TDataSet {
public:
  TDataSet();
  virtual ~TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  void Open();
  void Close();  // a pending edit or insert is discarded
  bool Active() const { return state_ != TDataSetState::dsInactive; }
  void SetActive(bool v) { v ? Open() : Close(); }
  TDataSetState State() const { return state_; }

  int FieldCount() const { return int(fields_.size()); }
  TField* Fields(int index) const;                // out of range raises EDataSetError
  TField* FindField(std::string_view name) const;  // ASCII case-blind; nullptr when absent
  TField* FieldByName(std::string_view name) const;  // raises "Field 'X' not found"
  std::vector<std::string> FieldNames() const;

  // Navigation posts a pending edit first, as the platform's data sets do.
  void First();
  void Next();
  void Prior();
  void Last();
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty() { return RecordCount() == 0; }
  int RecordCount();
  int RecNo() const { return recNo_; }  // 0-based; -1 when there is no current record
  void SetRecNo(int row);
  bool Locate(std::string_view fieldName, const Variant& value, bool caseInsensitive = false);

  void Append();  // a new all-NULL record, written at the end by Post
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  virtual bool CanModify() const { return true; }

protected:
  // What an implementation supplies. DoOpen defines the fields (ClearFields/AddField) unless
  // they are kept from before; rows are 0-based.
  virtual void DoOpen() = 0;
  virtual void DoClose() = 0;
  virtual int DoRecordCount() = 0;
  virtual Variant DoGetCell(int row, int field) = 0;
  // Writes a new record and returns its row (normally the last). `assigned` tells which
  // fields were set; the others keep their database default.
  virtual int DoInsertRow(const std::vector<Variant>& values, const std::vector<bool>& assigned);
  virtual void DoUpdateRow(int row, const std::vector<Variant>& values, const std::vector<bool>& assigned);
  virtual void DoDeleteRow(int row);

  TField* AddField(std::string name, TFieldType type, int size = 0);
  void ClearFields();
  void CheckInactive(const char* what) const;
  void CheckActive(const char* what) const;

private:
  friend class TField;
  Variant FieldValue(int field) const;
  void SetFieldValue(int field, Variant v);
  void CheckBrowseMode();
  void SetPosition(int row);

  std::vector<std::unique_ptr<TField>> fields_;
  std::vector<uint64_t> nameHashes_;  // case-folded name hashes, parallel to fields_
  TDataSetState state_ = TDataSetState::dsInactive;
  int recNo_ = -1;
  bool eof_ = true;
  bool bof_ = true;
  std::vector<Variant> buffer_;  // pending values while editing or inserting
  std::vector<bool> assigned_;
};

// A data set held in memory: define fields with AddField, then Open (or CreateDataSet).
// Archives carry it in the in-memory table stream (SaveToStream/LoadFromStream).
class TMemDataSet : public TDataSet {
public:
  TMemDataSet();
  ~TMemDataSet() override;
  using TDataSet::AddField;  // only while closed
  void CreateDataSet() { Open(); }
  void EmptyDataSet();       // removes every record, keeps the fields
  void ClearFieldDefs();     // closes and drops every field

  // Replaces fields and records with the columns and rows of a table and opens the set.
  void LoadFromMatrix(TMatrix& m);
  void SaveToMatrix(TMatrix& m);  // columns and rows of this set (its position is kept)
  void SaveToStream(TStream& s);
  void LoadFromStream(TStream& s);  // damaged bytes raise EMatrixError; the set is unchanged

protected:
  void DoOpen() override {}
  void DoClose() override {}
  int DoRecordCount() override { return int(rows_.size()); }
  Variant DoGetCell(int row, int field) override;
  int DoInsertRow(const std::vector<Variant>& values, const std::vector<bool>& assigned) override;
  void DoUpdateRow(int row, const std::vector<Variant>& values, const std::vector<bool>& assigned) override;
  void DoDeleteRow(int row) override;

private:
  std::vector<std::vector<Variant>> rows_;
};

// TDateTime helpers: days since 1899-12-30, the fraction being the time of day.
double EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                      int msec = 0);
void DecodeDateTime(double dt, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& msec);
// "yyyy-mm-dd" when there is no time of day, else "yyyy-mm-dd hh:nn:ss" (plus ".zzz" when
// there are milliseconds).
std::string DateTimeToText(double dt);
// Reads "yyyy-mm-dd", "yyyy/mm/dd" with an optional " hh:nn[:ss[.zzz]]" (or 'T' before the
// time); false for anything else or an impossible date.
bool TryTextToDateTime(std::string_view text, double& out);

}  // namespace sharert
