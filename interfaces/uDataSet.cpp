/*
 * Provides typed field values, date handling and a row cursor over storage that subclasses supply.
 * Dates are doubles counting days from 1899-12-30, with the time of day as the fraction. TField
 * reads through its owner's FieldValue, which returns the edit buffer while editing or inserting
 * and the stored cell otherwise. Writes go through SetFieldValue, which converts the value to the
 * field's type and marks it assigned; Post then hands the buffer to the DoInsertRow or DoUpdateRow
 * hooks. TMemDataSet keeps rows as vectors of Variants and streams them by way of TMatrix. Fields
 * can only be added or cleared while the dataset is closed.
 */
#include "interfaces/uDataSet.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "Share/platform/TextCodec.h"
#include "interfaces/uMatrix.h"

namespace sharert {

namespace {

// The message quotes the offending value and the field name. Being noreturn lets the converters
// call it without a return after it.
[[noreturn]] void ConvertError(const Variant& v, const char* what, std::string_view field) {
  throw EDataSetError("'" + v.AsString() + "' is not a valid " + what + " value for field '" +
                      std::string(field) + "'");
}

// Days from 1970-01-01 to a civil date, and back (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Moves January and February to the end of the previous year, so a leap day falls last in the
  // year. Trace for 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080, and
  // 4*146097+135080-719468 = 0.
  y -= m <= 2;
  // Subtracting 399 makes the division round toward minus infinity for negative years, so each era
  // holds exactly 400 years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

// Inverse of DaysFromCivil. Trace for z=0: z=719468, era=4, doe=135080, yoe=369, doy=306, mp=10,
// so d=1, m=1 and y=1969+1=1970.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(yy + (m <= 2));
}

// With this shift, 0.0 is 1899-12-30 00:00 and 25569.0 is 1970-01-01.
constexpr int64_t kDelphiEpochShift = 25569;  // 1899-12-30 .. 1970-01-01
constexpr double kMaxDateTime = 2958466.0;    // 9999-12-31 + 1

// m must be 1..12 because it indexes k directly. 1900 is not a leap year and 2000 is.
int DaysInMonth(int y, int m) {
  static const int k[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : k[m - 1];
}

}  // namespace

// Values outside the enumeration fall through to "?".
const char* FieldTypeName(TFieldType t) {
  switch (t) {
    case TFieldType::ftUnknown: return "Unknown";
    case TFieldType::ftInteger: return "Integer";
    case TFieldType::ftLargeint: return "Largeint";
    case TFieldType::ftFloat: return "Float";
    case TFieldType::ftBoolean: return "Boolean";
    case TFieldType::ftString: return "String";
    case TFieldType::ftBlob: return "Blob";
    case TFieldType::ftDateTime: return "DateTime";
  }
  return "?";
}

// ================================================================== dates

double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
  // Example: 1970-01-01 12:00 gives 25569 + 0.5 = 25569.5.
  double days = double(DaysFromCivil(year, unsigned(month), unsigned(day)) + kDelphiEpochShift);
  double time = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / 86400000.0;
  // Before 1899-12-30 the time of day still counts forward from midnight: -1.25 is
  // 1899-12-29 06:00, as the platform's TDateTime has it.
  return days < 0 ? days - time : days + time;
}

void DecodeDateTime(double dt, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& msec) {
  // Non-finite or absurdly large values decode as 0 (1899-12-30 00:00). This keeps the integer
  // conversions below in range.
  if (!std::isfinite(dt) || std::fabs(dt) >= kMaxDateTime + 700000) dt = 0;
  // The whole part is truncated toward zero and the fraction is taken by magnitude. So -1.25 gives
  // day -1 (1899-12-29) and 21600000 ms (06:00), matching EncodeDateTime.
  double whole = std::trunc(dt);
  int64_t ms = int64_t(std::llround(std::fabs(dt - whole) * 86400000.0));
  // Rounding up to a full day would give hour 24. Clamping to 23:59:59.999 keeps the result on the
  // same date.
  if (ms >= 86400000) ms = 86399999;
  CivilFromDays(int64_t(whole) - kDelphiEpochShift, year, month, day);
  hour = int(ms / 3600000);
  minute = int(ms / 60000 % 60);
  second = int(ms / 1000 % 60);
  msec = int(ms % 1000);
}

// Out-of-range values print as plain numbers. Otherwise it prints the shortest form: date only at
// midnight, and seconds without milliseconds when ms is 0. Example: 25569.5 gives "1970-01-01
// 12:00:00".
std::string DateTimeToText(double dt) {
  if (!std::isfinite(dt) || std::fabs(dt) >= kMaxDateTime) return FloatToStr(dt);
  int y, mo, d, h, mi, s, ms;
  DecodeDateTime(dt, y, mo, d, h, mi, s, ms);
  char buf[48];
  if (h == 0 && mi == 0 && s == 0 && ms == 0) std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, mo, d);
  else if (ms == 0) std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
  else std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d, h, mi, s, ms);
  return buf;
}

// Accepts Y-M-D with '-' or '/', then optional H:MM[:SS[.fff]] after spaces and/or 'T'. On failure
// it returns false and leaves out untouched.
bool TryTextToDateTime(std::string_view text, double& out) {
  std::string t = Trim(text);
  size_t p = 0;
  // Reads up to maxDigits digits and advances p. It succeeds only if at least minDigits were read.
  auto number = [&](int minDigits, int maxDigits, int& v) {
    int n = 0;
    v = 0;
    while (p < t.size() && n < maxDigits && t[p] >= '0' && t[p] <= '9') {
      v = v * 10 + (t[p++] - '0');
      ++n;
    }
    return n >= minDigits;
  };
  int y, mo, d, h = 0, mi = 0, s = 0, ms = 0;
  // The year must be exactly four digits followed by the separator, so "20240-1-1" fails.
  if (!number(4, 4, y) || p >= t.size() || (t[p] != '-' && t[p] != '/')) return false;
  char sep = t[p++];
  // The second separator must match the first, so "2024-01/02" is rejected.
  if (!number(1, 2, mo) || p >= t.size() || t[p++] != sep || !number(1, 2, d)) return false;
  if (p < t.size()) {
    if (t[p] != ' ' && t[p] != 'T') return false;
    while (p < t.size() && t[p] == ' ') ++p;
    // Also accepts a space followed by 'T', as in "2024-01-02 T10:00".
    if (p < t.size() && t[p] == 'T') ++p;
    if (!number(1, 2, h) || p >= t.size() || t[p++] != ':' || !number(2, 2, mi)) return false;
    if (p < t.size() && t[p] == ':') {
      ++p;
      if (!number(2, 2, s)) return false;
      if (p < t.size() && t[p] == '.') {
        ++p;
        size_t from = p;
        int frac;
        if (!number(1, 3, frac)) return false;
        int digits = int(p - from);
        // Scales the fraction to milliseconds: ".5" gives 500, ".05" gives 50, ".123" gives 123.
        // Further digits are skipped, so the value is truncated, not rounded.
        ms = digits == 1 ? frac * 100 : digits == 2 ? frac * 10 : frac;
        while (p < t.size() && t[p] >= '0' && t[p] <= '9') ++p;  // finer than milliseconds
      }
    }
    // Any trailing text, such as a zone suffix "Z", rejects the whole string.
    if (p != t.size()) return false;
  }
  // Years are 1..9999 because of the four digits. Impossible dates such as 2023-02-29 are
  // rejected.
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || s > 59)
    return false;
  out = EncodeDateTime(y, mo, d, h, mi, s, ms);
  return true;
}

// ================================================================== TField

Variant ConvertFieldValue(const Variant& v, TFieldType type, std::string_view fieldName) {
  // Empty or null input becomes Null for every field type, before any conversion.
  if (v.IsEmptyOrNull()) return Variant::Null();
  switch (type) {
    // Unknown-typed fields store the value unconverted.
    case TFieldType::ftUnknown: return v;
    case TFieldType::ftString: case TFieldType::ftBlob: return Variant(v.AsString());
    case TFieldType::ftInteger: case TFieldType::ftLargeint: {
      if (v.Type() == VarType::Boolean) return Variant(v.AsBoolean() ? 1 : 0);
      // Blank text reads as Null rather than raising an error.
      if (v.IsText() && IsBlankText(v.AsString())) return Variant::Null();
      int64_t x;
      if (!v.TryInt64(x)) ConvertError(v, "integer", fieldName);
      return IntVariant(x);
    }
    case TFieldType::ftFloat: {
      if (v.Type() == VarType::Boolean) return Variant(v.AsBoolean() ? 1.0 : 0.0);
      if (v.IsText() && IsBlankText(v.AsString())) return Variant::Null();
      double d;
      if (!v.TryFloat(d)) ConvertError(v, "floating point", fieldName);
      return Variant(d);
    }
    case TFieldType::ftBoolean: {
      // Text "true" and "false" match case-blind. Any other text must parse as a number, where
      // nonzero is true: "0" gives false, "2.5" gives true, and "yes" raises an error.
      if (!v.IsText()) return Variant(v.AsBoolean());
      std::string t = Trim(v.AsString());
      if (t.empty()) return Variant::Null();
      if (SameText(t, "true")) return Variant(true);
      if (SameText(t, "false")) return Variant(false);
      double d;
      if (!TryStrToFloat(t, d)) ConvertError(v, "boolean", fieldName);
      return Variant(d != 0);
    }
    case TFieldType::ftDateTime: {
      // Non-text values are taken as day counts. Text is tried first as a date such as
      // "2024-01-02", then as a number such as "45000.5".
      if (!v.IsText()) return Variant(v.AsFloat());
      std::string t = v.AsString();
      if (IsBlankText(t)) return Variant::Null();
      double d;
      if (!TryTextToDateTime(t, d) && !TryStrToFloat(t, d)) ConvertError(v, "date and time", fieldName);
      return Variant(d);
    }
  }
  return v;
}

bool TField::IsNull() const { return GetValue().IsEmptyOrNull(); }
Variant TField::GetValue() const { return owner_->FieldValue(index_); }
// Booleans read as 1 / 0 in numbers, as the boolean columns of TMatrix do.
int32_t TField::GetAsInteger() const { return int32_t(uint32_t(uint64_t(GetAsLargeInt()))); }
int64_t TField::GetAsLargeInt() const {
  Variant v = GetValue();
  return v.Type() == VarType::Boolean ? (v.AsBoolean() ? 1 : 0) : v.AsInt64();
}
double TField::GetAsFloat() const {
  // Date fields go through GetAsDateTime so that text stored in them still yields a day number.
  if (type_ == TFieldType::ftDateTime) return GetAsDateTime();
  Variant v = GetValue();
  return v.Type() == VarType::Boolean ? (v.AsBoolean() ? 1 : 0) : v.AsFloat();
}
bool TField::GetAsBoolean() const { return GetValue().AsBoolean(); }

std::string TField::GetAsString() const {
  Variant v = GetValue();
  // Only numeric date values are formatted; text held by a date field is returned as stored.
  if (type_ == TFieldType::ftDateTime && v.IsNumeric()) return DateTimeToText(v.AsFloat());
  return v.AsString();
}

double TField::GetAsDateTime() const {
  Variant v = GetValue();
  double d;
  // Text that is not a date falls through to AsFloat.
  if (v.IsText() && TryTextToDateTime(v.AsString(), d)) return d;
  return v.AsFloat();
}

void TField::SetValue(const Variant& v) { owner_->SetFieldValue(index_, v); }

void TField::SetAsDateTime(double v) {
  // String fields receive the text form, so 25569.5 is stored as "1970-01-01 12:00:00".
  if (type_ == TFieldType::ftString) SetValue(Variant(DateTimeToText(v)));
  else SetValue(Variant(v));
}

void TField::LoadFromStream(TStream& s) {
  // Reads the whole stream from its start. Like every setter, this needs edit or insert mode, or
  // SetFieldValue throws.
  s.SetPosition(0);
  SetValue(Variant(s.ReadBytes(size_t(s.GetSize()))));
}

void TField::SaveToStream(TStream& s) const {
  // Writes the string form at the current position, with no length prefix.
  std::string b = GetAsString();
  s.WriteBuffer(b.data(), b.size());
}

// ================================================================== TDataSet

TDataSet::TDataSet() = default;
TDataSet::~TDataSet() = default;

void TDataSet::CheckInactive(const char* what) const {
  if (Active()) throw EDataSetError(std::string("Cannot perform this operation on an open dataset (") + what + ")");
}

void TDataSet::CheckActive(const char* what) const {
  if (!Active()) throw EDataSetError(std::string("Cannot perform this operation on a closed dataset (") + what + ")");
}

// Allowed only while closed. Names clash case-blind, so "Code" and "CODE" cannot coexist. The hash
// is kept at the same index as the field, and that index is the field's position.
TField* TDataSet::AddField(std::string name, TFieldType type, int size) {
  CheckInactive("AddField");
  if (FindField(name)) throw EDataSetError("Duplicate field name '" + name + "'");
  int index = int(fields_.size());
  nameHashes_.push_back(CaseBlindHash(name));
  fields_.push_back(std::unique_ptr<TField>(new TField(this, std::move(name), type, size, index)));
  return fields_.back().get();
}

// Both vectors are cleared together so that hashes stay aligned with fields.
void TDataSet::ClearFields() {
  CheckInactive("ClearFields");
  fields_.clear();
  nameHashes_.clear();
}

TField* TDataSet::Fields(int index) const {
  if (index < 0 || size_t(index) >= fields_.size())
    throw EDataSetError("Field index " + std::to_string(index) + " out of range");
  return fields_[size_t(index)].get();
}

// A linear scan: the hash screens out most fields and SameText confirms, so a hash collision
// cannot give a false match.
TField* TDataSet::FindField(std::string_view name) const {
  uint64_t h = CaseBlindHash(name);
  for (size_t i = 0; i < fields_.size(); ++i)
    if (nameHashes_[i] == h && SameText(fields_[i]->FieldName(), name)) return fields_[i].get();
  return nullptr;
}

TField* TDataSet::FieldByName(std::string_view name) const {
  TField* f = FindField(name);
  if (!f) throw EDataSetError("Field '" + std::string(name) + "' not found");
  return f;
}

std::vector<std::string> TDataSet::FieldNames() const {
  std::vector<std::string> r;
  for (auto& f : fields_) r.push_back(f->FieldName());
  return r;
}

// DoOpen runs before the state changes, so if it throws the dataset stays closed. First then lands
// on row 0, or on -1 when there are no rows.
void TDataSet::Open() {
  if (Active()) return;
  DoOpen();
  state_ = TDataSetState::dsBrowse;
  buffer_.clear();
  assigned_.clear();
  First();
}

// Pending edits are discarded, not posted.
void TDataSet::Close() {
  if (!Active()) return;
  state_ = TDataSetState::dsInactive;
  buffer_.clear();
  assigned_.clear();
  recNo_ = -1;
  eof_ = bof_ = true;
  DoClose();
}

// Every cursor move goes through here, so moving commits an edit or insert in progress.
void TDataSet::CheckBrowseMode() {
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) Post();
}

int TDataSet::RecordCount() {
  CheckActive("RecordCount");
  return DoRecordCount();
}

// Clamps the row into range: with 5 rows, 7 becomes 4 and -2 becomes 0. It clears both flags when
// rows exist; callers set them afterwards.
void TDataSet::SetPosition(int row) {
  int n = DoRecordCount();
  if (n == 0) {
    recNo_ = -1;
    eof_ = bof_ = true;
  } else {
    recNo_ = row < 0 ? 0 : (row >= n ? n - 1 : row);
    eof_ = bof_ = false;
  }
}

void TDataSet::First() {
  CheckActive("First");
  CheckBrowseMode();
  SetPosition(0);
  bof_ = true;
}

void TDataSet::Next() {
  CheckActive("Next");
  CheckBrowseMode();
  int n = DoRecordCount();
  // At the last row, Next sets eof without moving.
  if (recNo_ + 1 < n) {
    ++recNo_;
    eof_ = bof_ = false;
  } else {
    eof_ = true;
  }
}

void TDataSet::Prior() {
  CheckActive("Prior");
  CheckBrowseMode();
  if (recNo_ > 0) {
    --recNo_;
    eof_ = bof_ = false;
  } else {
    bof_ = true;
  }
}

void TDataSet::Last() {
  CheckActive("Last");
  CheckBrowseMode();
  SetPosition(DoRecordCount() - 1);
  if (recNo_ < 0) eof_ = bof_ = true;
}

void TDataSet::SetRecNo(int row) {
  CheckActive("RecNo");
  CheckBrowseMode();
  // Unlike SetPosition, an out-of-range zero-based row throws rather than clamping.
  if (row < 0 || row >= DoRecordCount()) throw EDataSetError("Record " + std::to_string(row) + " out of range");
  SetPosition(row);
}

// Scans from row 0 through DoGetCell. Null matches only null, case-blind comparison applies only
// when both sides are text, and otherwise Variant equality decides. On a miss the position is
// unchanged.
bool TDataSet::Locate(std::string_view fieldName, const Variant& value, bool caseInsensitive) {
  CheckActive("Locate");
  CheckBrowseMode();
  TField* f = FieldByName(fieldName);
  int n = DoRecordCount();
  const bool wantNull = value.IsEmptyOrNull();
  for (int r = 0; r < n; ++r) {
    Variant cell = DoGetCell(r, f->Index());
    bool hit;
    if (wantNull || cell.IsEmptyOrNull()) hit = wantNull && cell.IsEmptyOrNull();
    else if (caseInsensitive && cell.IsText() && value.IsText()) hit = SameText(cell.AsString(), value.AsString());
    else hit = cell == value;
    if (hit) {
      SetPosition(r);
      return true;
    }
  }
  return false;
}

void TDataSet::Append() {
  CheckActive("Append");
  // The modify check comes before CheckBrowseMode, so a read-only dataset posts nothing.
  if (!CanModify()) throw EDataSetError("Cannot modify a read-only dataset");
  CheckBrowseMode();
  // The new row exists only in the buffer, with every field Null and unassigned, until Post.
  buffer_.assign(fields_.size(), Variant::Null());
  assigned_.assign(fields_.size(), false);
  state_ = TDataSetState::dsInsert;
}

void TDataSet::Edit() {
  CheckActive("Edit");
  if (!CanModify()) throw EDataSetError("Cannot modify a read-only dataset");
  // Calling Edit while already editing or inserting keeps the current buffer.
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
  if (recNo_ < 0) throw EDataSetError("Cannot perform this operation on an empty dataset");
  buffer_.resize(fields_.size());
  // Copies the current row so that fields not yet set read their stored values.
  for (size_t i = 0; i < fields_.size(); ++i) buffer_[i] = DoGetCell(recNo_, int(i));
  assigned_.assign(fields_.size(), false);
  state_ = TDataSetState::dsEdit;
}

void TDataSet::Post() {
  CheckActive("Post");
  if (state_ == TDataSetState::dsInsert) {
    // The cursor moves to the row index the hook returns.
    int row = DoInsertRow(buffer_, assigned_);
    state_ = TDataSetState::dsBrowse;
    buffer_.clear();
    SetPosition(row);
  } else if (state_ == TDataSetState::dsEdit) {
    // An Edit followed by Post with nothing assigned never calls DoUpdateRow.
    if (std::find(assigned_.begin(), assigned_.end(), true) != assigned_.end())
      DoUpdateRow(recNo_, buffer_, assigned_);
    state_ = TDataSetState::dsBrowse;
    buffer_.clear();
  }
}

void TDataSet::Cancel() {
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
    state_ = TDataSetState::dsBrowse;
    buffer_.clear();
    assigned_.clear();
  }
}

// In insert mode only the unposted row is dropped. Otherwise any edit is discarded and the current
// row removed.
void TDataSet::Delete() {
  CheckActive("Delete");
  if (!CanModify()) throw EDataSetError("Cannot modify a read-only dataset");
  if (state_ == TDataSetState::dsInsert) {
    Cancel();
    return;
  }
  Cancel();
  if (recNo_ < 0) throw EDataSetError("Cannot perform this operation on an empty dataset");
  DoDeleteRow(recNo_);
  // The cursor keeps its index, which now holds the following row. Example: 3 rows, delete row 2,
  // so n=2, recNo=1 and eof is set.
  int n = DoRecordCount();
  if (n == 0) {
    recNo_ = -1;
    eof_ = bof_ = true;
  } else if (recNo_ >= n) {
    recNo_ = n - 1;
    eof_ = true;
  } else {
    eof_ = false;
  }
}

Variant TDataSet::FieldValue(int field) const {
  // In these states the buffer is authoritative, even for fields not yet assigned.
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return buffer_[size_t(field)];
  if (state_ == TDataSetState::dsInactive || recNo_ < 0) return Variant::Null();
  return const_cast<TDataSet*>(this)->DoGetCell(recNo_, field);
}

void TDataSet::SetFieldValue(int field, Variant v) {
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
    throw EDataSetError("Dataset not in edit or insert mode");
  const TField& f = *fields_[size_t(field)];
  // Conversion happens before storing, so a rejected value leaves the buffer and the assigned
  // flags unchanged.
  buffer_[size_t(field)] = ConvertFieldValue(v, f.DataType(), f.FieldName());
  assigned_[size_t(field)] = true;
}

// The base hooks refuse every write. A subclass must override them to accept changes.
int TDataSet::DoInsertRow(const std::vector<Variant>&, const std::vector<bool>&) {
  throw EDataSetError("Cannot modify a read-only dataset");
}
void TDataSet::DoUpdateRow(int, const std::vector<Variant>&, const std::vector<bool>&) {
  throw EDataSetError("Cannot modify a read-only dataset");
}
void TDataSet::DoDeleteRow(int) { throw EDataSetError("Cannot modify a read-only dataset"); }

// ================================================================ TMemDataSet

TMemDataSet::TMemDataSet() = default;
TMemDataSet::~TMemDataSet() = default;

// Keeps the fields and drops any pending edit before clearing the rows.
void TMemDataSet::EmptyDataSet() {
  Cancel();
  rows_.clear();
  if (Active()) First();
}

void TMemDataSet::ClearFieldDefs() {
  // Closing comes first because ClearFields refuses an open dataset.
  Close();
  ClearFields();
  rows_.clear();
}

Variant TMemDataSet::DoGetCell(int row, int field) {
  const auto& r = rows_[size_t(row)];
  // Rows shorter than the field list read Null for the missing cells.
  return size_t(field) < r.size() ? r[size_t(field)] : Variant::Null();
}

int TMemDataSet::DoInsertRow(const std::vector<Variant>& values, const std::vector<bool>&) {
  // The limit keeps every row index representable as an int.
  if (rows_.size() >= size_t(INT32_MAX)) throw EDataSetError("Too many records");
  rows_.push_back(values);
  return int(rows_.size() - 1);
}

void TMemDataSet::DoUpdateRow(int row, const std::vector<Variant>& values, const std::vector<bool>& assigned) {
  auto& r = rows_[size_t(row)];
  // A short row is widened, and only cells assigned during the edit are overwritten.
  if (r.size() < values.size()) r.resize(values.size(), Variant::Null());
  for (size_t i = 0; i < values.size(); ++i)
    if (assigned[i]) r[i] = values[i];
}

void TMemDataSet::DoDeleteRow(int row) { rows_.erase(rows_.begin() + row); }

namespace {
TFieldType FieldTypeForColumn(TMColumnClass c) {
  switch (c) {
    case TMColumnClass::Integer: return TFieldType::ftInteger;
    case TMColumnClass::Float: return TFieldType::ftFloat;
    case TMColumnClass::DateTime: return TFieldType::ftDateTime;
    case TMColumnClass::Boolean: return TFieldType::ftBoolean;
    case TMColumnClass::String: return TFieldType::ftString;
    case TMColumnClass::Blob: return TFieldType::ftBlob;
    // Variant columns map to ftUnknown, whose values are stored without conversion.
    case TMColumnClass::Variant: break;
  }
  return TFieldType::ftUnknown;
}
}  // namespace

void TMemDataSet::LoadFromMatrix(TMatrix& m) {
  // Values are gathered before the dataset is cleared, so a failure reading the matrix leaves the
  // dataset as it was. Cells are stored as read, without ConvertFieldValue.
  std::vector<std::vector<Variant>> rows(size_t(m.GetCount()));
  for (int r = 0; r < m.GetCount(); ++r) {
    auto& row = rows[size_t(r)];
    row.reserve(size_t(m.GetColumnCount()));
    for (int c = 0; c < m.GetColumnCount(); ++c) row.push_back(m.GetColumns(c)->ValueAt(r));
  }
  ClearFieldDefs();
  for (int c = 0; c < m.GetColumnCount(); ++c)
    AddField(m.GetColumns(c)->Name(), FieldTypeForColumn(m.GetColumns(c)->ColumnClass()));
  rows_ = std::move(rows);
  Open();
}

void TMemDataSet::SaveToMatrix(TMatrix& m) {
  // Reads rows_ directly, so an unposted edit is not included. Null cells are left unset in the
  // appended matrix row.
  m.LoadColumns(*this);
  const size_t n = size_t(FieldCount());
  for (const auto& row : rows_) {
    m.Append();
    for (size_t c = 0; c < n && c < row.size(); ++c)
      if (!row[c].IsEmptyOrNull()) m.GetColumns(int(c))->SetValue(row[c]);
  }
  m.First();
}

void TMemDataSet::SaveToStream(TStream& s) {
  // Stream form is whatever TMatrix writes; LoadFromStream reads it back through LoadFromMatrix.
  TMatrix m;
  SaveToMatrix(m);
  m.SaveToStream(s);
}

void TMemDataSet::LoadFromStream(TStream& s) {
  TMatrix m;
  m.LoadFromStream(s);
  LoadFromMatrix(m);
}

}  // namespace sharert
