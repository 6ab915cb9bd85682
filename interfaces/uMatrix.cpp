/*
 * Implements an in-memory column-store table. Each column keeps its cells in typed storage with a
 * NULL state per row, and TMatrix ties the columns to a shared row count, a current row and
 * Bof/Eof flags. Typed setters convert text, numbers and booleans into the column's storage kind.
 * Getters return 0, empty text or Null for NULL cells and for a missing current row. Rows are
 * appended in batches of spare NULL rows, and every column's stored cell count must stay equal to
 * count_ + spare_. TMatrix also copies rows to and from a TDataSet, and writes or reads a binary
 * stream made of a header, a column directory and one sized block per column.
 */
#include "interfaces/uMatrix.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

#include "Share/platform/TextCodec.h"
#include "interfaces/uDataSet.h"

namespace sharert {

// The stream code copies integers, doubles and lengths straight from memory, so the host byte
// order is the stream byte order; this assertion keeps that order fixed as little-endian.
static_assert(std::endian::native == std::endian::little,
              "the table stream is written with the host's little-endian layout");

namespace {

// Row indices are exposed as int, so the row count is capped at INT32_MAX; the cap also fits the
// 32-bit row count of the stream header.
constexpr size_t kMaxRows = size_t(INT32_MAX);

// Quotes a name or value for error messages, keeping at most 64 bytes and marking a cut with
// "...": a 70-byte text gives its first 64 bytes followed by "...".
std::string Quoted(std::string_view s) {
  std::string r = "\"";
  r.append(s.substr(0, 64));
  if (s.size() > 64) r += "...";
  return r + "\"";
}

// Banker's rounding of a double into int64, as the variant does; false out of range.
bool RoundToInt64(double d, int64_t& out) {
  // The 9.2e18 bound stays below 2^63 (about 9.22e18), so the cast cannot overflow; NaN and
  // infinities are refused. nearbyint uses the current rounding mode, which by default rounds
  // halves to even: 2.5 gives 2 and 3.5 gives 4.
  if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return false;
  out = int64_t(std::nearbyint(d));
  return true;
}

// Parses a boolean text: true/false words (ASCII case-blind) or a number (non-zero = true).
bool TextToBoolean(std::string_view s, bool& out) {
  // Whitespace is trimmed first, so " TRUE " is true; "0.0" is false and "2" is true. Any other
  // text returns false and leaves the decision to the caller.
  std::string t = Trim(s);
  if (SameText(t, "true")) { out = true; return true; }
  if (SameText(t, "false")) { out = false; return true; }
  double d;
  if (TryStrToFloat(t, d)) { out = d != 0; return true; }
  return false;
}

// Every stream-reading failure goes through here, so all such errors carry the same prefix and are
// thrown as EMatrixError.
[[noreturn]] void StreamError(const std::string& what) {
  throw EMatrixError("TMatrix.LoadFromStream: " + what);
}

// Checks that n more bytes are available within a column block.
void Need(uint64_t& limit, uint64_t n, const TMColumn& c) {
  // limit holds the bytes left in the current column block; it is lowered on success, so
  // consecutive calls consume the block in order.
  if (n > limit) StreamError("column " + Quoted(c.Name()) + ": the cell data is truncated");
  limit -= n;
}

// Packs one flag byte per row into bits, least significant first: row i goes to bit i&7 of byte
// i>>3, so 10 rows give 2 bytes. Any non-zero flag counts as set.
void WriteBitmap(TStream& s, const uint8_t* flags, size_t rows) {
  std::vector<uint8_t> bits((rows + 7) / 8, 0);
  for (size_t i = 0; i < rows; ++i)
    if (flags[i]) bits[i >> 3] |= uint8_t(1u << (i & 7));
  s.WriteBuffer(bits.data(), bits.size());
}

// Inverse of WriteBitmap: expands the bits back into one 0/1 byte per row. Padding bits in the
// last byte are ignored.
void ReadBitmap(TStream& s, TCellVector<uint8_t>& flags, size_t rows) {
  std::vector<uint8_t> bits((rows + 7) / 8);
  s.ReadBuffer(bits.data(), bits.size());
  flags.resize(rows);
  for (size_t i = 0; i < rows; ++i) flags[i] = (bits[i >> 3] >> (i & 7)) & 1;
}

}  // namespace

// Folds ASCII A-Z to lower case before each xor-and-multiply step, so names that differ only in
// ASCII case share a hash. The hash only filters candidates; callers still confirm a match with
// SameText.
uint64_t CaseBlindHash(std::string_view name) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : name) {
    if (c >= 'A' && c <= 'Z') c += 32;
    h = (h ^ c) * 1099511628211ull;
  }
  return h;
}

// Maps a column class to its class name, with "?" for values outside the enum.
const char* ColumnClassName(TMColumnClass cls) {
  switch (cls) {
    case TMColumnClass::Variant: return "TMColumn";
    case TMColumnClass::Integer: return "TMIntColumn";
    case TMColumnClass::Float: return "TMFloatColumn";
    case TMColumnClass::Boolean: return "TMBoolColumn";
    case TMColumnClass::String: return "TMStringColumn";
    case TMColumnClass::Blob: return "TMBlobColumn";
    case TMColumnClass::DateTime: return "TMDateTimeColumn";
  }
  return "?";
}

// Factory used by AddColumn and LoadFromStream. A class value outside the switch, such as a bad
// cast from a stream byte could give, throws instead of returning null.
std::unique_ptr<TMColumn> CreateColumn(TMColumnClass cls, std::string name) {
  switch (cls) {
    case TMColumnClass::Variant: return std::make_unique<TMColumn>(std::move(name));
    case TMColumnClass::Integer: return std::make_unique<TMIntColumn>(std::move(name));
    case TMColumnClass::Float: return std::make_unique<TMFloatColumn>(std::move(name));
    case TMColumnClass::Boolean: return std::make_unique<TMBoolColumn>(std::move(name));
    case TMColumnClass::String: return std::make_unique<TMStringColumn>(std::move(name));
    case TMColumnClass::Blob: return std::make_unique<TMBlobColumn>(std::move(name));
    case TMColumnClass::DateTime: return std::make_unique<TMDateTimeColumn>(std::move(name));
  }
  throw EMatrixError("unknown column class " + std::to_string(int(cls)));
}

// ===================================================================== TMColumn

TMColumn::TMColumn(std::string name) : name_(std::move(name)) {}
TMColumn::~TMColumn() = default;

// Inside a table the row count is the table's count_, which excludes the spare rows the column
// already stores; a stand-alone column counts its own cells.
size_t TMColumn::Rows() const { return matrix_ ? matrix_->count_ : StorageCount(); }

// For a column outside a table, the first cell acts as the current row; with no cells there is
// none, and reads return their NULL defaults.
bool TMColumn::StandAloneRow(size_t& r) const {
  if (StorageCount() == 0) return false;
  r = 0;
  return true;
}

// Reached when a setter finds no current row. Inside a table that is an error, because no row was
// appended or positioned. A stand-alone column creates its single row on the first write, so the
// write goes to row 0.
size_t TMColumn::WriteRowSlow() {
  if (matrix_) throw EMatrixError("TMatrix: no current row to write column " + Quoted(name_));
  if (StorageCount() == 0) AppendNullRows(1);
  return 0;
}

// Checks the int row against the visible row count, never against spare storage, so rows past
// count_ cannot be reached: with 5 rows, both 5 and -1 throw.
size_t TMColumn::CheckedRow(int row) const {
  size_t n = matrix_ ? matrix_->count_ : StorageCount();
  if (row < 0 || size_t(row) >= n)
    throw EMatrixError("TMatrix: row " + std::to_string(row) + " out of range (" + std::to_string(n) +
                       " rows) in column " + Quoted(name_));
  return size_t(row);
}

void TMColumn::ConversionError(std::string_view text, const char* what) const {
  throw EMatrixError(Quoted(text) + " is not a valid " + what + " value for column " + Quoted(name_));
}

// Cursor reads resolve the current row first and treat "no row" the same as a NULL cell.
bool TMColumn::IsNull() const {
  size_t r;
  return !CurrentRow(r) || CellIsNull(r);
}

bool TMColumn::GetAsBoolean() const {
  size_t r;
  return CurrentRow(r) && !CellIsNull(r) && CellBoolean(r);
}

double TMColumn::GetAsFloat() const {
  size_t r;
  return CurrentRow(r) && !CellIsNull(r) ? CellFloat(r) : 0.0;
}

// Keeps the low 32 bits of the 64-bit value and reinterprets them as signed: 2^32+5 gives 5 and
// 2^31 gives INT32_MIN. The unsigned casts keep the narrowing well defined.
int32_t TMColumn::GetAsInteger() const {
  size_t r;
  if (!CurrentRow(r) || CellIsNull(r)) return 0;
  return int32_t(uint32_t(uint64_t(CellInt64(r))));
}

int64_t TMColumn::GetAsInt64() const {
  size_t r;
  return CurrentRow(r) && !CellIsNull(r) ? CellInt64(r) : 0;
}

std::string TMColumn::GetAsString() const {
  size_t r;
  return CurrentRow(r) && !CellIsNull(r) ? CellString(r) : std::string();
}

Variant TMColumn::GetValue() const {
  size_t r;
  return CurrentRow(r) && !CellIsNull(r) ? CellValue(r) : Variant::Null();
}

// Every cursor setter writes to WriteRow's result, which is the current row or whatever
// WriteRowSlow decides when there is none.
void TMColumn::SetValue(const Variant& v) { DoSetValue(WriteRow(), v); }
void TMColumn::SetAsString(std::string_view s) { DoSetAsString(WriteRow(), s); }
void TMColumn::SetAsInteger(int64_t v) { DoSetAsInteger(WriteRow(), v); }
void TMColumn::SetAsFloat(double v) { DoSetAsFloat(WriteRow(), v); }
void TMColumn::SetAsBoolean(bool v) { DoSetAsBoolean(WriteRow(), v); }
void TMColumn::SetNull() { DoSetNull(WriteRow()); }

// Replaces the cell with the whole stream from position 0, whatever the stream's current position.
// The bytes go through the string setter, so typed columns parse them as text.
void TMColumn::LoadFromStream(TStream& s) {
  size_t r = WriteRow();
  s.SetPosition(0);
  std::string bytes = s.ReadBytes(size_t(s.GetSize()));
  DoSetAsString(r, bytes);
}

// Writes the cell's text form with no length or terminator; a NULL cell or a missing row writes
// nothing.
void TMColumn::SaveToStream(TStream& s) const {
  std::string bytes = GetAsString();
  s.WriteBuffer(bytes.data(), bytes.size());
}

// Row-indexed reads mirror the cursor reads but throw on a bad row instead of returning a default.
bool TMColumn::IsNullAt(int row) const { return CellIsNull(CheckedRow(row)); }

Variant TMColumn::ValueAt(int row) const {
  size_t r = CheckedRow(row);
  return CellIsNull(r) ? Variant::Null() : CellValue(r);
}

int64_t TMColumn::Int64At(int row) const {
  size_t r = CheckedRow(row);
  return CellIsNull(r) ? 0 : CellInt64(r);
}

double TMColumn::FloatAt(int row) const {
  size_t r = CheckedRow(row);
  return CellIsNull(r) ? 0.0 : CellFloat(r);
}

bool TMColumn::BooleanAt(int row) const {
  size_t r = CheckedRow(row);
  return !CellIsNull(r) && CellBoolean(r);
}

std::string TMColumn::StringAt(int row) const {
  size_t r = CheckedRow(row);
  return CellIsNull(r) ? std::string() : CellString(r);
}

void TMColumn::SetValueAt(int row, const Variant& v) { DoSetValue(CheckedRow(row), v); }

// The base column keeps a variant per cell; NULL is Variant::Null().
bool TMColumn::CellIsNull(size_t r) const { return cells_[r].IsEmptyOrNull(); }
Variant TMColumn::CellValue(size_t r) const { return cells_[r]; }
int64_t TMColumn::CellInt64(size_t r) const { return cells_[r].AsInt64(); }
double TMColumn::CellFloat(size_t r) const { return cells_[r].AsFloat(); }
bool TMColumn::CellBoolean(size_t r) const { return cells_[r].AsBoolean(); }
std::string TMColumn::CellString(size_t r) const { return cells_[r].AsString(); }

// Empty and Null are both stored as Null, so CellIsNull and WriteCells see a single NULL form.
void TMColumn::DoSetValue(size_t r, const Variant& v) {
  cells_[r] = v.IsEmptyOrNull() ? Variant::Null() : v;
}
void TMColumn::DoSetAsString(size_t r, std::string_view s) { cells_[r] = Variant(s); }
void TMColumn::DoSetAsInteger(size_t r, int64_t v) { cells_[r] = IntVariant(v); }
void TMColumn::DoSetAsFloat(size_t r, double v) { cells_[r] = Variant(v); }
void TMColumn::DoSetAsBoolean(size_t r, bool v) { cells_[r] = Variant(v); }
void TMColumn::DoSetNull(size_t r) { cells_[r] = Variant::Null(); }

size_t TMColumn::StorageCount() const { return cells_.size(); }
// New cells start as Null, the state every spare row is in until it is written.
void TMColumn::AppendNullRows(size_t n) { cells_.resize(cells_.size() + n, Variant::Null()); }
void TMColumn::EraseRow(size_t r) { cells_.erase(cells_.begin() + ptrdiff_t(r)); }
// shrink_to_fit returns the memory as well, not just the count, which matters when
// SaveToStreamAndClear frees each column after writing it.
void TMColumn::ClearStorage() { cells_.clear(); cells_.shrink_to_fit(); }
void TMColumn::ReserveRows(size_t n) { cells_.reserve(n); }

namespace {
// Cell tags of the variant column: the VarType values.
void PutU32(std::string& b, uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
}  // namespace

// Variant block layout: one zero byte in place of a null section, then per row a VarType tag byte
// and its payload. The payload is 1 byte for Boolean, 4 for Integer, 8 for Int64 and Double, and a
// 32-bit length plus the bytes for String and WString. An Empty cell is written with the Null tag.
// CellBytes must give exactly this size, because WriteStream checks it.
void TMColumn::WriteCells(TStream& s) const {
  std::string b;
  const size_t rows = Rows();
  b.reserve(1 + rows * 9);
  b.push_back(0);  // no null bitmap: NULL is a tag of its own
  for (size_t r = 0; r < rows; ++r) {
    const Variant& v = cells_[r];
    VarType t = v.IsEmpty() ? VarType::Null : v.Type();
    b.push_back(char(t));
    switch (t) {
      case VarType::Empty: case VarType::Null: break;
      case VarType::Boolean: b.push_back(v.AsBoolean() ? 1 : 0); break;
      case VarType::Integer: { int32_t x = v.AsInteger(); b.append(reinterpret_cast<const char*>(&x), 4); break; }
      case VarType::Int64: { int64_t x = v.AsInt64(); b.append(reinterpret_cast<const char*>(&x), 8); break; }
      case VarType::Double: { double x = v.AsFloat(); b.append(reinterpret_cast<const char*>(&x), 8); break; }
      // Both string kinds are written as the variant's AsString text under their own tag; on
      // reading, WString text is passed back through Utf8ToUtf16.
      case VarType::String: case VarType::WString: {
        std::string text = v.AsString();
        if (text.size() > UINT32_MAX) throw EMatrixError("TMatrix: cell too large in column " + Quoted(name_));
        PutU32(b, uint32_t(text.size()));
        b += text;
        break;
      }
    }
  }
  s.WriteBuffer(b.data(), b.size());
}

// Reads the whole block into memory, bounded by limit, which LoadFromStream has already checked
// against the bytes left in the stream. A cursor p then parses it, and need refuses any read past
// the block. Cells are built in a local vector and replace cells_ only after the whole block
// parses, so a failed load leaves the column as it was.
void TMColumn::ReadCells(TStream& s, size_t rows, uint64_t limit) {
  // Every cell takes at least its tag byte, so the row count is bounded by the block.
  if (uint64_t(rows) + 1 > limit) StreamError("column " + Quoted(name_) + ": the cell data is truncated");
  std::string b = s.ReadBytes(size_t(limit));
  size_t p = 0;
  auto need = [&](size_t n) {
    if (n > b.size() - p) StreamError("column " + Quoted(name_) + ": the cell data is truncated");
  };
  // The leading byte must be the zero that WriteCells writes.
  if (b[p++] != 0) StreamError("column " + Quoted(name_) + ": bad null flag");
  std::vector<Variant> cells;
  cells.reserve(rows);
  for (size_t i = 0; i < rows; ++i) {
    need(1);
    uint8_t tag = uint8_t(b[p++]);
    switch (VarType(tag)) {
      case VarType::Empty: case VarType::Null: cells.push_back(Variant::Null()); break;
      case VarType::Boolean: need(1); cells.emplace_back(b[p++] != 0); break;
      // Payloads sit unaligned in the byte buffer, so they are copied out with memcpy rather than
      // read through a cast pointer.
      case VarType::Integer: { need(4); int32_t x; std::memcpy(&x, b.data() + p, 4); p += 4; cells.emplace_back(int(x)); break; }
      case VarType::Int64: { need(8); int64_t x; std::memcpy(&x, b.data() + p, 8); p += 8; cells.emplace_back((long long)x); break; }
      case VarType::Double: { need(8); double x; std::memcpy(&x, b.data() + p, 8); p += 8; cells.emplace_back(x); break; }
      case VarType::String: case VarType::WString: {
        need(4);
        uint32_t n;
        std::memcpy(&n, b.data() + p, 4);
        p += 4;
        need(n);
        std::string_view text(b.data() + p, n);
        p += n;
        if (VarType(tag) == VarType::String) cells.emplace_back(text);
        else cells.emplace_back(Utf8ToUtf16(text));
        break;
      }
      // Any tag outside the switch stops the load.
      default: StreamError("column " + Quoted(name_) + ": unknown cell tag " + std::to_string(tag));
    }
  }
  // Trailing bytes after the last cell also fail, so the block size must match the cells exactly.
  if (p != b.size()) StreamError("column " + Quoted(name_) + ": the block size does not match its cells");
  cells_ = std::move(cells);
}

// Must agree byte for byte with WriteCells: 1 leading byte, then 1 tag byte plus payload per row.
// For rows Null, Int64 and the string "ab" that is 1 + 1 + 9 + 7 = 18.
uint64_t TMColumn::CellBytes() const {
  uint64_t n = 1;
  const size_t rows = Rows();
  for (size_t r = 0; r < rows; ++r) {
    const Variant& v = cells_[r];
    n += 1;
    switch (v.IsEmpty() ? VarType::Null : v.Type()) {
      case VarType::Empty: case VarType::Null: break;
      case VarType::Boolean: n += 1; break;
      case VarType::Integer: n += 4; break;
      case VarType::Int64: case VarType::Double: n += 8; break;
      case VarType::String: case VarType::WString: n += 4 + v.AsString().size(); break;
    }
  }
  return n;
}

// ================================================================ TMTypedColumn

void TMTypedColumn::DoSetNull(size_t r) { nulls_[r] = 1; }

// The typed null section is one flag byte: 0 when no row is NULL, and 1 when a bitmap of
// (rows+7)/8 bytes follows. memchr finds a set flag in one scan; only the value 1 counts as NULL
// here.
void TMTypedColumn::WriteNulls(TStream& s) const {
  const size_t rows = Rows();
  bool any = rows > 0 && std::memchr(nulls_.data(), 1, rows) != nullptr;
  uint8_t flag = any ? 1 : 0;
  s.WriteValue(flag);
  if (any) WriteBitmap(s, nulls_.data(), rows);
}

// Makes the same decision as WriteNulls so the sizes agree: 20 rows with one NULL take 1 + 3 = 4
// bytes, and with none, 1 byte.
uint64_t TMTypedColumn::NullBytes() const {
  const size_t rows = Rows();
  bool any = rows > 0 && std::memchr(nulls_.data(), 1, rows) != nullptr;
  return 1 + (any ? (uint64_t(rows) + 7) / 8 : 0);
}

// minCellBytes is the least the cells after the null section can take. Checking it together with
// the bitmap before ReadBitmap resizes anything makes a stream that claims many rows in a small
// block fail before large allocations. On success, limit is left covering only the cells.
void TMTypedColumn::ReadNulls(TStream& s, size_t rows, uint64_t minCellBytes, uint64_t& limit) {
  Need(limit, 1, *this);
  uint8_t flag = s.ReadValue<uint8_t>();
  if (flag > 1) StreamError("column " + Quoted(Name()) + ": bad null flag " + std::to_string(flag));
  uint64_t bitmap = flag ? (uint64_t(rows) + 7) / 8 : 0;
  // The cells that follow must be there before anything is sized by the row count.
  if (bitmap + minCellBytes > limit) StreamError("column " + Quoted(Name()) + ": the cell data is truncated");
  limit -= bitmap;
  if (flag) ReadBitmap(s, nulls_, rows);
  else nulls_.assign(rows, 0);
}

// ================================================================== TMIntColumn

Variant TMIntColumn::CellValue(size_t r) const { return IntVariant(values_[r]); }
int64_t TMIntColumn::CellInt64(size_t r) const { return values_[r]; }
double TMIntColumn::CellFloat(size_t r) const { return double(values_[r]); }
bool TMIntColumn::CellBoolean(size_t r) const { return values_[r] != 0; }
std::string TMIntColumn::CellString(size_t r) const { return std::to_string(values_[r]); }

// Empty and Null become NULL, booleans become 0 or 1, and text goes through the text parser. Any
// other kind must convert with TryInt64, or the set throws.
void TMIntColumn::DoSetValue(size_t r, const Variant& v) {
  switch (v.Type()) {
    case VarType::Empty: case VarType::Null: DoSetNull(r); return;
    case VarType::Boolean: DoSetAsInteger(r, v.AsBoolean() ? 1 : 0); return;
    case VarType::String: case VarType::WString: DoSetAsString(r, v.AsString()); return;
    default: break;
  }
  int64_t x;
  if (!v.TryInt64(x)) ConversionError(v.AsString(), "integer");
  DoSetAsInteger(r, x);
}

// Blank text sets NULL. Integer syntax is tried first, then a float rounded half to even, so "7"
// gives 7 and "2.5" gives 2. Text that is neither, or a float beyond the int64 range, throws.
void TMIntColumn::DoSetAsString(size_t r, std::string_view s) {
  if (IsBlankText(s)) { DoSetNull(r); return; }
  int64_t x;
  double d;
  if (TryStrToInt64(s, x)) DoSetAsInteger(r, x);
  else if (TryStrToFloat(s, d) && RoundToInt64(d, x)) DoSetAsInteger(r, x);
  else ConversionError(s, "integer");
}

// Writing a value always clears the row's null flag; every typed setter ends here or in DoSetNull.
void TMIntColumn::DoSetAsInteger(size_t r, int64_t v) { values_[r] = v; nulls_[r] = 0; }

void TMIntColumn::DoSetAsFloat(size_t r, double v) {
  int64_t x;
  if (!RoundToInt64(v, x)) ConversionError(FloatToStr(v), "integer");
  DoSetAsInteger(r, x);
}

void TMIntColumn::DoSetAsBoolean(size_t r, bool v) { DoSetAsInteger(r, v ? 1 : 0); }

bool TMIntColumn::FitsIn32() const {
  // A value fits when adding 2^31 leaves it below 2^32 (as unsigned; below INT32_MIN it wraps
  // round to the top): one add and one or per value, which the compiler vectorises.
  uint64_t high = 0;
  const int64_t* v = values_.data();
  // Worked values: -1 becomes 2^31-1 after the add, leaving the high bits clear. 2^31 becomes 2^32
  // and sets bit 32. INT32_MIN-1 wraps to 2^64-1.
  for (size_t i = 0, n = Rows(); i < n; ++i) high |= uint64_t(v[i]) + 0x80000000u;
  return (high >> 32) == 0;
}

// Block layout: the null section, a width byte, then every value at 4 bytes when all of them fit
// in int32 and at 8 bytes otherwise. Values in NULL rows are written as well, since their slots
// are part of values_ and FitsIn32 scans them.
void TMIntColumn::WriteCells(TStream& s) const {
  WriteNulls(s);
  const size_t rows = Rows();
  bool narrow = FitsIn32();
  uint8_t width = narrow ? 4 : 8;
  s.WriteValue(width);
  if (!narrow) {
    s.WriteBuffer(values_.data(), rows * 8);
    return;
  }
  // Narrowing goes through a stack buffer of 4096 values (16 KB), so a large column needs no
  // second full-size copy.
  int32_t chunk[4096];
  for (size_t at = 0; at < rows; at += 4096) {
    size_t n = std::min<size_t>(4096, rows - at);
    for (size_t i = 0; i < n; ++i) chunk[i] = int32_t(values_[at + i]);
    s.WriteBuffer(chunk, n * 4);
  }
}

// Must match WriteCells: 1000 small values with no NULL take 1 + 1 + 4000 bytes.
uint64_t TMIntColumn::CellBytes() const { return NullBytes() + 1 + uint64_t(Rows()) * (FitsIn32() ? 4 : 8); }

void TMIntColumn::ReadCells(TStream& s, size_t rows, uint64_t limit) {
  // The minimum passed in is the width byte plus the narrow size, the least any valid block holds;
  // the real width is checked after it is read.
  ReadNulls(s, rows, 1 + uint64_t(rows) * 4, limit);
  Need(limit, 1, *this);
  uint8_t width = s.ReadValue<uint8_t>();
  if (width != 4 && width != 8)
    StreamError("column " + Quoted(Name()) + ": bad integer width " + std::to_string(width));
  Need(limit, uint64_t(rows) * width, *this);
  values_.resize(rows);
  if (width == 8) {
    s.ReadBuffer(values_.data(), rows * 8);
    return;
  }
  int32_t chunk[4096];
  for (size_t at = 0; at < rows; at += 4096) {
    size_t n = std::min<size_t>(4096, rows - at);
    s.ReadBuffer(chunk, n * 4);
    // Each int32 is sign-extended back to int64.
    for (size_t i = 0; i < n; ++i) values_[at + i] = chunk[i];
  }
}

// ================================================================ TMFloatColumn

Variant TMFloatColumn::CellValue(size_t r) const { return Variant(values_[r]); }
// NaN, infinities and magnitudes at or past 9.2e18 read as 0; all other values round half to even.
int64_t TMFloatColumn::CellInt64(size_t r) const {
  int64_t x;
  return RoundToInt64(values_[r], x) ? x : 0;
}
double TMFloatColumn::CellFloat(size_t r) const { return values_[r]; }
bool TMFloatColumn::CellBoolean(size_t r) const { return values_[r] != 0; }
std::string TMFloatColumn::CellString(size_t r) const { return FloatToStr(values_[r]); }

// Booleans become 1.0 or 0.0, text is parsed, and every other kind goes through AsFloat.
void TMFloatColumn::DoSetValue(size_t r, const Variant& v) {
  switch (v.Type()) {
    case VarType::Empty: case VarType::Null: DoSetNull(r); return;
    case VarType::Boolean: DoSetAsFloat(r, v.AsBoolean() ? 1 : 0); return;
    case VarType::String: case VarType::WString: DoSetAsString(r, v.AsString()); return;
    default: DoSetAsFloat(r, v.AsFloat()); return;
  }
}

void TMFloatColumn::DoSetAsString(size_t r, std::string_view s) {
  if (IsBlankText(s)) { DoSetNull(r); return; }
  double d;
  // ConversionError always throws, so DoSetAsFloat only runs on text that parsed.
  if (!TryStrToFloat(s, d)) ConversionError(s, "floating point");
  DoSetAsFloat(r, d);
}

void TMFloatColumn::DoSetAsInteger(size_t r, int64_t v) { DoSetAsFloat(r, double(v)); }
void TMFloatColumn::DoSetAsFloat(size_t r, double v) { values_[r] = v; nulls_[r] = 0; }
void TMFloatColumn::DoSetAsBoolean(size_t r, bool v) { DoSetAsFloat(r, v ? 1 : 0); }

// Block layout: the null section, then 8 raw bytes per row, which CellBytes mirrors.
void TMFloatColumn::WriteCells(TStream& s) const {
  WriteNulls(s);
  s.WriteBuffer(values_.data(), Rows() * 8);
}

uint64_t TMFloatColumn::CellBytes() const { return NullBytes() + uint64_t(Rows()) * 8; }

void TMFloatColumn::ReadCells(TStream& s, size_t rows, uint64_t limit) {
  ReadNulls(s, rows, uint64_t(rows) * 8, limit);
  Need(limit, uint64_t(rows) * 8, *this);
  values_.resize(rows);
  s.ReadBuffer(values_.data(), rows * 8);
}

// ============================================================= TMDateTimeColumn

std::string TMDateTimeColumn::CellString(size_t r) const { return DateTimeToText(values_[r]); }

// Variants that IsText reports as text are parsed as date and time; all others are stored as in
// the float column.
void TMDateTimeColumn::DoSetValue(size_t r, const Variant& v) {
  if (v.IsText()) DoSetAsString(r, v.AsString());
  else TMFloatColumn::DoSetValue(r, v);
}

void TMDateTimeColumn::DoSetAsString(size_t r, std::string_view s) {
  if (IsBlankText(s)) { DoSetNull(r); return; }
  double d;
  // Date-time syntax is tried first, then a plain number, so numeric text that TryTextToDateTime
  // rejects is still stored as the raw value.
  if (TryTextToDateTime(s, d) || TryStrToFloat(s, d)) DoSetAsFloat(r, d);
  else ConversionError(s, "date and time");
}

// ================================================================= TMBoolColumn

Variant TMBoolColumn::CellValue(size_t r) const { return Variant(values_[r] != 0); }
int64_t TMBoolColumn::CellInt64(size_t r) const { return values_[r] ? 1 : 0; }
double TMBoolColumn::CellFloat(size_t r) const { return values_[r] ? 1.0 : 0.0; }
bool TMBoolColumn::CellBoolean(size_t r) const { return values_[r] != 0; }
// The "True"/"False" spelling matches what TMBytesColumn stores for booleans, and TextToBoolean
// reads both back.
std::string TMBoolColumn::CellString(size_t r) const { return values_[r] ? "True" : "False"; }

// Numbers go through AsBoolean, while text goes through TextToBoolean, so "0" is false and "yes"
// throws.
void TMBoolColumn::DoSetValue(size_t r, const Variant& v) {
  switch (v.Type()) {
    case VarType::Empty: case VarType::Null: DoSetNull(r); return;
    case VarType::String: case VarType::WString: DoSetAsString(r, v.AsString()); return;
    default: DoSetAsBoolean(r, v.AsBoolean()); return;
  }
}

void TMBoolColumn::DoSetAsString(size_t r, std::string_view s) {
  if (IsBlankText(s)) { DoSetNull(r); return; }
  bool b;
  if (!TextToBoolean(s, b)) ConversionError(s, "boolean");
  DoSetAsBoolean(r, b);
}

void TMBoolColumn::DoSetAsInteger(size_t r, int64_t v) { DoSetAsBoolean(r, v != 0); }
void TMBoolColumn::DoSetAsFloat(size_t r, double v) { DoSetAsBoolean(r, v != 0); }
void TMBoolColumn::DoSetAsBoolean(size_t r, bool v) { values_[r] = v ? 1 : 0; nulls_[r] = 0; }

// Block layout: the null section, then one bit per row; 20 rows with no NULL take 1 + 3 bytes.
void TMBoolColumn::WriteCells(TStream& s) const {
  WriteNulls(s);
  WriteBitmap(s, values_.data(), Rows());
}

uint64_t TMBoolColumn::CellBytes() const { return NullBytes() + (uint64_t(Rows()) + 7) / 8; }

void TMBoolColumn::ReadCells(TStream& s, size_t rows, uint64_t limit) {
  // The values bitmap is the least the cells need, checked before ReadBitmap resizes nulls_ and
  // values_.
  ReadNulls(s, rows, (uint64_t(rows) + 7) / 8, limit);
  Need(limit, (uint64_t(rows) + 7) / 8, *this);
  ReadBitmap(s, values_, rows);
}

// ================================================================ TMBytesColumn

std::string_view TMBytesColumn::GetAsStringView() const {
  // The view points into the pool. Any later store or compaction in this column can move or
  // overwrite those bytes, so the view stays valid only until then.
  size_t r;
  return CurrentRow(r) && !CellIsNull(r) ? Cell(r) : std::string_view();
}

std::string_view TMBytesColumn::StringViewAt(int row) const {
  size_t r = CheckedRow(row);
  return CellIsNull(r) ? std::string_view() : Cell(r);
}

Variant TMBytesColumn::CellValue(size_t r) const { return Variant(Cell(r)); }
// Numeric reads convert through a temporary variant that holds the cell text.
int64_t TMBytesColumn::CellInt64(size_t r) const { return Variant(Cell(r)).AsInt64(); }
double TMBytesColumn::CellFloat(size_t r) const { return Variant(Cell(r)).AsFloat(); }
// Text that TextToBoolean rejects reads as false rather than throwing.
bool TMBytesColumn::CellBoolean(size_t r) const {
  bool b;
  return TextToBoolean(Cell(r), b) && b;
}
std::string TMBytesColumn::CellString(size_t r) const { return std::string(Cell(r)); }

// Any variant that is neither empty nor Null is stored as its AsString text.
void TMBytesColumn::DoSetValue(size_t r, const Variant& v) {
  if (v.IsEmptyOrNull()) DoSetNull(r);
  else Store(r, v.AsString());
}
void TMBytesColumn::DoSetAsString(size_t r, std::string_view s) { Store(r, s); }
void TMBytesColumn::DoSetAsInteger(size_t r, int64_t v) { Store(r, std::to_string(v)); }
void TMBytesColumn::DoSetAsFloat(size_t r, double v) { Store(r, FloatToStr(v)); }
void TMBytesColumn::DoSetAsBoolean(size_t r, bool v) { Store(r, v ? "True" : "False"); }

// The old cell's bytes become dead space in the pool; a later Store decides whether to compact.
void TMBytesColumn::DoSetNull(size_t r) {
  dead_ += len_[r];
  len_[r] = 0;
  nulls_[r] = 1;
}

// All cells share one pool: off_ and len_ locate each row's bytes, and dead_ counts pool bytes
// that no row uses. A value no longer than the current cell is written in place, and the shrink is
// counted as dead. A longer value goes to the end of the pool, and the whole old cell becomes
// dead.
void TMBytesColumn::Store(size_t r, std::string_view s) {
  if (s.size() > UINT32_MAX) throw EMatrixError("TMatrix: cell too large in column " + Quoted(Name()));
  if (s.size() <= len_[r]) {
    // memmove: s may be this very cell.
    if (!s.empty()) std::memmove(pool_.data() + off_[r], s.data(), s.size());
    dead_ += len_[r] - s.size();
  } else {
    dead_ += len_[r];
    size_t at = pool_.size();
    // s may point into the pool, which the growth below can move.
    const char* base = pool_.data();
    // std::less and std::greater_equal give a total order on pointers, so testing a pointer from
    // outside the pool is well defined; from keeps s as an offset that survives the resize.
    bool inside = std::greater_equal<const char*>()(s.data(), base) && std::less<const char*>()(s.data(), base + at);
    size_t from = inside ? size_t(s.data() - base) : 0;
    pool_.resize(at + s.size());
    std::memcpy(pool_.data() + at, inside ? pool_.data() + from : s.data(), s.size());
    off_[r] = at;
  }
  len_[r] = uint32_t(s.size());
  nulls_[r] = 0;
  // Compaction runs once more than 1 MiB is dead and dead bytes exceed half the pool: 1.6 MiB dead
  // in a 3 MiB pool compacts, while 1.6 MiB dead in 4 MiB does not.
  if (dead_ > (1u << 20) && dead_ * 2 > pool_.size()) Compact();
}

// Copies every row's bytes, in row order, into a new pool sized to the live total. That leaves the
// contiguous layout that WriteCells sends in a single write.
void TMBytesColumn::Compact() {
  size_t total = 0;
  for (uint32_t n : len_) total += n;
  TCellVector<char> pool;
  pool.resize(total);
  size_t at = 0;
  for (size_t r = 0; r < len_.size(); ++r) {
    std::memcpy(pool.data() + at, pool_.data() + off_[r], len_[r]);
    off_[r] = at;
    at += len_[r];
  }
  pool_ = std::move(pool);
  dead_ = 0;
}

void TMBytesColumn::AppendNullRows(size_t n) {
  if (n == 1) {  // Append, row by row: cheaper than a one-element fill
    off_.push_back(pool_.size());
    len_.push_back(0);
    nulls_.push_back(1);
    return;
  }
  // New rows point at the end of the pool with length 0, so they never break the contiguous
  // layout.
  off_.resize(off_.size() + n, pool_.size());
  len_.resize(len_.size() + n, 0);
  nulls_.resize(nulls_.size() + n, 1);
}

// Later rows keep valid offsets because the pool is not moved; the erased bytes are only counted
// as dead. When the last row goes, all storage is released.
void TMBytesColumn::EraseRow(size_t r) {
  dead_ += len_[r];
  off_.erase(off_.begin() + ptrdiff_t(r));
  len_.erase(len_.begin() + ptrdiff_t(r));
  nulls_.erase(nulls_.begin() + ptrdiff_t(r));
  if (len_.empty()) ClearStorage();
}

void TMBytesColumn::ClearStorage() {
  TCellVector<char>().swap(pool_);
  TCellVector<uint64_t>().swap(off_);
  TCellVector<uint32_t>().swap(len_);
  TCellVector<uint8_t>().swap(nulls_);
  dead_ = 0;
}

void TMBytesColumn::ReserveRows(size_t n) {
  off_.reserve(n);
  len_.reserve(n);
  nulls_.reserve(n);
  // The pool too, at the length of the cells so far: a column filled row by row then
  // stops copying its bytes at every doubling.
  const size_t rows = Rows();
  // Example: 10 rows with 500 live bytes and n = 1000 add room for 50 bytes for each of the 990
  // new rows.
  if (rows && n > rows) pool_.reserve(pool_.size() + (pool_.size() - dead_) / rows * (n - rows));
}

// Block layout: the null section, a 32-bit length per row, then the cell bytes in row order. Empty
// cells are skipped in the contiguity test because they add no bytes. If every non-empty cell
// starts where the previous one ended, the bytes go out in one write.
void TMBytesColumn::WriteCells(TStream& s) const {
  WriteNulls(s);
  const size_t rows = Rows();
  s.WriteBuffer(len_.data(), rows * 4);
  // Cells written in row order by Append and by LoadFromStream lie back to back in the
  // pool; then the pool goes out in one piece.
  size_t r0 = 0;
  while (r0 < rows && !len_[r0]) ++r0;
  const uint64_t first = r0 < rows ? off_[r0] : 0;
  uint64_t expect = first;
  bool scattered = false;
  for (size_t r = r0; r < rows; ++r) {
    scattered |= (len_[r] != 0) & (off_[r] != expect);
    expect += len_[r];
  }
  if (!scattered) {
    s.WriteBuffer(pool_.data() + first, size_t(expect - first));
    return;
  }
  // Otherwise cells are gathered in a 64 KiB buffer, which is flushed before it would overflow; a
  // cell larger than the buffer is written directly. The byte order in the stream is the same
  // either way.
  std::string buf;
  buf.reserve(1 << 16);
  for (size_t r = 0; r < rows; ++r) {
    if (buf.size() + len_[r] > (1u << 16) && !buf.empty()) {
      s.WriteBuffer(buf.data(), buf.size());
      buf.clear();
    }
    if (len_[r] > (1u << 16)) s.WriteBuffer(pool_.data() + off_[r], len_[r]);
    else buf.append(pool_.data() + off_[r], len_[r]);
  }
  s.WriteBuffer(buf.data(), buf.size());
}

// Example: 3 rows of lengths 2, 0 and 5, where the 0 is NULL, take (1 + 1) + 12 + 7 = 21 bytes.
uint64_t TMBytesColumn::CellBytes() const {
  const size_t rows = Rows();
  uint64_t total = 0;
  for (size_t r = 0; r < rows; ++r) total += len_[r];
  return NullBytes() + 4 * uint64_t(rows) + total;
}

// Offsets are rebuilt as running sums, so a loaded column is contiguous with no dead bytes. The
// total length is checked against what is left of the block before the pool is sized, so huge
// lengths in a short block fail first.
void TMBytesColumn::ReadCells(TStream& s, size_t rows, uint64_t limit) {
  ReadNulls(s, rows, uint64_t(rows) * 4, limit);
  Need(limit, uint64_t(rows) * 4, *this);
  len_.resize(rows);
  s.ReadBuffer(len_.data(), rows * 4);
  off_.resize(rows);
  uint64_t total = 0;
  for (size_t r = 0; r < rows; ++r) {
    off_[r] = total;
    total += len_[r];
  }
  Need(limit, total, *this);
  pool_.clear();
  pool_.resize(size_t(total));
  s.ReadBuffer(pool_.data(), size_t(total));
  dead_ = 0;
}

// ====================================================================== TMatrix

namespace {
// A source of layout stamps shared by all tables. fetch_add hands each caller a distinct value
// even with relaxed ordering, so a stamp identifies one table's column set at one moment.
std::atomic<uint64_t> g_nextLayout{1};
}

TMatrix::TMatrix() { LayoutChanged(); }
TMatrix::~TMatrix() = default;

void TMatrix::LayoutChanged() { layout_ = g_nextLayout.fetch_add(1, std::memory_order_relaxed); }

// A column joining a table drops its own cells and receives count_ + spare_ NULL cells, matching
// every other column. The reserve keeps it in step with any earlier ReserveRows.
void TMatrix::Adopt(TMColumn* c, int index) {
  c->matrix_ = this;
  c->index_ = index;
  c->ClearStorage();
  c->ReserveRows(std::max(reserved_, count_ + spare_));
  c->AppendNullRows(count_ + spare_);
}

TMColumn* TMatrix::AddColumn(TMColumnClass cls, const std::string& name) {
  return AddColumn(CreateColumn(cls, name));
}

// Ownership passes to the table. All checks run before Adopt, so a refused column is left
// unchanged. Names are compared case-blind through IndexOfColumn, and nameHashes_ is kept parallel
// to columns_.
TMColumn* TMatrix::AddColumn(std::unique_ptr<TMColumn> column) {
  if (!column) throw EMatrixError("TMatrix.AddColumn: no column");
  if (column->matrix_) throw EMatrixError("TMatrix.AddColumn: the column belongs to a table");
  if (IndexOfColumn(column->Name()) >= 0)
    throw EMatrixError("TMatrix.AddColumn: duplicate column name " + Quoted(column->Name()));
  TMColumn* c = column.get();
  Adopt(c, int(columns_.size()));
  nameHashes_.push_back(CaseBlindHash(c->Name()));
  columns_.push_back(std::move(column));
  LayoutChanged();
  return c;
}

// Removing the columns also removes every row; AfterRowsReplaced then leaves no current row.
void TMatrix::ClearColumns() {
  columns_.clear();
  nameHashes_.clear();
  LayoutChanged();
  count_ = 0;
  spare_ = 0;
  reserved_ = 0;
  AfterRowsReplaced();
}

TMColumn* TMatrix::GetColumns(int index) const {
  if (index < 0 || size_t(index) >= columns_.size())
    throw EMatrixError("TMatrix: column index " + std::to_string(index) + " out of range");
  return columns_[size_t(index)].get();
}

// A linear scan that compares hashes before names; -1 means no column matches.
int TMatrix::IndexOfColumn(std::string_view name) const {
  uint64_t h = CaseBlindHash(name);
  for (size_t i = 0; i < nameHashes_.size(); ++i)
    if (nameHashes_[i] == h && SameText(columns_[i]->Name(), name)) return int(i);
  return -1;
}

TMColumn* TMatrix::GetColumn(std::string_view name) const {
  int i = IndexOfColumn(name);
  return i < 0 ? nullptr : columns_[size_t(i)].get();
}

void TMatrix::Append() {
  // A row without cells could not be told from the next one; refusing it also keeps a
  // stream from claiming rows that no bytes back.
  if (columns_.empty()) throw EMatrixError("TMatrix.Append: the table has no columns");
  if (count_ >= kMaxRows) throw EMatrixError("TMatrix.Append: too many rows");
  if (spare_ == 0) {
    // A batch of about an eighth of the rows so far: the columns are touched once per batch
    // instead of once per row, and the spare storage stays small beside the table. Within
    // reserved room the batch never passes its end (the columns would grow again).
    size_t n = std::min(std::max<size_t>(count_ / 8, 16), size_t(kMaxRows) - count_);
    // Examples: with 800 rows the batch is 100, and with 40 rows it is the minimum of 16. With 810
    // rows reserved and 800 present, the batch shrinks to 10.
    if (reserved_ > count_) n = std::min(n, reserved_ - count_);
    for (auto& c : columns_) c->AppendNullRows(n);
    spare_ = n;
  }
  // The new row becomes current and holds NULL in every column.
  --spare_;
  ++count_;
  recNo_ = int(count_ - 1);
  eof_ = bof_ = false;
}

// Spare storage grows only by the shortfall, so the columns get no extra slack; the last appended
// row becomes current.
void TMatrix::AppendRows(size_t Rows) {
  if (Rows == 0) return;
  if (columns_.empty()) throw EMatrixError("TMatrix.Append: the table has no columns");
  if (Rows > size_t(kMaxRows) - count_) throw EMatrixError("TMatrix.Append: too many rows");
  if (Rows > spare_) {
    const size_t more = Rows - spare_;
    for (auto& c : columns_) c->AppendNullRows(more);
    spare_ += more;
  }
  spare_ -= Rows;
  count_ += Rows;
  recNo_ = int(count_ - 1);
  eof_ = bof_ = false;
}

void TMatrix::ReserveRows(size_t Rows) {
  // The reservation never drops below the cells already stored and is capped at kMaxRows; Append
  // uses reserved_ to keep its batches inside it.
  Rows = std::min(std::max(Rows, count_ + spare_), size_t(kMaxRows));
  for (auto& c : columns_) c->ReserveRows(Rows);
  reserved_ = Rows;
}

// Erases the current row from every column; spare rows stay at the end, so the storage invariant
// holds. The following row then becomes current. Deleting the last row moves to the new last row
// and sets Eof, and deleting the only row leaves no current row.
void TMatrix::Delete() {
  if (recNo_ < 0) throw EMatrixError("TMatrix.Delete: the table has no rows");
  for (auto& c : columns_) c->EraseRow(size_t(recNo_));
  --count_;
  if (count_ == 0) {
    recNo_ = -1;
    eof_ = bof_ = true;
  } else if (size_t(recNo_) >= count_) {
    recNo_ = int(count_ - 1);
    eof_ = true;
  } else {
    eof_ = false;
  }
}

// Empties every column and drops the spare and reserved room, but keeps the columns themselves.
void TMatrix::Clear() {
  for (auto& c : columns_) c->ClearStorage();
  count_ = 0;
  spare_ = 0;
  reserved_ = 0;
  AfterRowsReplaced();
}

void TMatrix::AfterRowsReplaced() { First(); }

// With rows, row 0 becomes current with Bof set and Eof clear; with none, recNo_ is -1 and both
// flags are set.
void TMatrix::First() {
  if (count_ == 0) {
    recNo_ = -1;
    eof_ = bof_ = true;
    return;
  }
  recNo_ = 0;
  eof_ = false;
  bof_ = true;
}

// Moving past the last row keeps recNo_ and only sets Eof; Prior at row 0 likewise only sets Bof.
void TMatrix::Next() {
  if (count_ == 0) { eof_ = true; return; }
  if (size_t(recNo_) + 1 < count_) {
    ++recNo_;
    eof_ = bof_ = false;
  } else {
    eof_ = true;
  }
}

void TMatrix::Prior() {
  if (count_ == 0) { bof_ = true; return; }
  if (recNo_ > 0) {
    --recNo_;
    eof_ = bof_ = false;
  } else {
    bof_ = true;
  }
}

void TMatrix::Last() {
  if (count_ == 0) {
    First();
    return;
  }
  recNo_ = int(count_ - 1);
  eof_ = bof_ = false;
}

// Unlike Next and Prior, this throws when out of range and clears both flags.
void TMatrix::SetRecNo(int row) {
  if (row < 0 || size_t(row) >= count_)
    throw EMatrixError("TMatrix: row " + std::to_string(row) + " out of range");
  recNo_ = row;
  eof_ = bof_ = false;
}

// Scans rows in order and moves the cursor to the first match; an unknown column returns false
// without moving. NULL matches only NULL. Text compared with a bytes column uses the pool bytes
// directly, with no variant built. Other cells compare as variants with operator==, case-blind
// only when both sides are text.
bool TMatrix::Locate(std::string_view columnName, const Variant& value, bool caseInsensitive) {
  TMColumn* c = GetColumn(columnName);
  if (!c) return false;
  const bool wantNull = value.IsEmptyOrNull();
  auto* bytes = dynamic_cast<TMBytesColumn*>(c);
  std::string text;
  if (value.IsText()) text = value.AsString();
  for (size_t r = 0; r < count_; ++r) {
    bool isNull = c->CellIsNull(r);
    bool hit;
    if (wantNull || isNull) {
      hit = wantNull && isNull;
    } else if (bytes && value.IsText()) {
      std::string_view cell = bytes->Cell(r);
      hit = caseInsensitive ? SameText(cell, text) : cell == text;
    } else {
      Variant cell = c->CellValue(r);
      if (caseInsensitive && cell.IsText() && value.IsText()) hit = SameText(cell.AsString(), text);
      else hit = cell == value;
    }
    if (hit) {
      SetRecNo(int(r));
      return true;
    }
  }
  return false;
}

namespace {
// Integer types map to the integer column; ftUnknown and any type outside the switch map to the
// variant column.
TMColumnClass ColumnClassForField(TFieldType t) {
  switch (t) {
    case TFieldType::ftInteger: case TFieldType::ftLargeint: return TMColumnClass::Integer;
    case TFieldType::ftFloat: return TMColumnClass::Float;
    case TFieldType::ftDateTime: return TMColumnClass::DateTime;
    case TFieldType::ftBoolean: return TMColumnClass::Boolean;
    case TFieldType::ftString: return TMColumnClass::String;
    case TFieldType::ftBlob: return TMColumnClass::Blob;
    case TFieldType::ftUnknown: break;
  }
  return TMColumnClass::Variant;
}
}  // namespace

// Replaces all columns with one per data-set field, in field order; AddColumn throws on field
// names that collide case-blind.
void TMatrix::LoadColumns(TDataSet& ds) {
  ClearColumns();
  for (int i = 0; i < ds.FieldCount(); ++i) {
    TField* f = ds.Fields(i);
    AddColumn(ColumnClassForField(f->DataType()), f->FieldName());
  }
}

// Builds into a temporary table and moves its columns in only after every record is read. A
// failure in the data set or in a conversion therefore leaves this table unchanged. NULL field
// values are skipped because appended rows are already NULL. With no fields, no rows are read.
void TMatrix::LoadFromDataSet(TDataSet& ds) {
  if (!ds.Active()) throw EMatrixError("TMatrix.LoadFromDataSet: the data set is not open");
  TMatrix tmp;
  tmp.LoadColumns(ds);
  const int n = tmp.GetColumnCount();
  ds.First();
  while (n > 0 && !ds.Eof()) {
    tmp.Append();
    size_t r = size_t(tmp.recNo_);
    for (int i = 0; i < n; ++i) {
      Variant v = ds.Fields(i)->GetValue();
      // DoSetValue with the row index writes the cell directly, without going through the cursor.
      if (!v.IsEmptyOrNull()) tmp.columns_[size_t(i)]->DoSetValue(r, v);
    }
    ds.Next();
  }
  columns_ = std::move(tmp.columns_);
  nameHashes_ = std::move(tmp.nameHashes_);
  LayoutChanged();
  count_ = tmp.count_;
  spare_ = tmp.spare_;
  reserved_ = 0;
  // The moved columns still point at tmp; repointing them makes Rows and the cursor setters use
  // this table.
  for (auto& c : columns_) c->matrix_ = this;
  tmp.count_ = 0;
  AfterRowsReplaced();
}

// Appends and posts one data-set record per row, writing NULL cells as Null. Fields whose names
// match no column are not set, and this table's cursor is left untouched.
void TMatrix::SaveToDataSet(TDataSet& ds) const {
  if (!ds.Active()) throw EMatrixError("TMatrix.SaveToDataSet: the data set is not open");
  std::vector<TMColumn*> map(size_t(ds.FieldCount()));
  for (int i = 0; i < ds.FieldCount(); ++i) map[size_t(i)] = GetColumn(ds.Fields(i)->FieldName());
  for (size_t r = 0; r < count_; ++r) {
    ds.Append();
    for (size_t i = 0; i < map.size(); ++i) {
      TMColumn* c = map[i];
      if (!c) continue;
      ds.Fields(int(i))->SetValue(c->CellIsNull(r) ? Variant::Null() : c->CellValue(r));
    }
    ds.Post();
  }
}

// Stream layout (docs/formats.md, "In-memory table stream"):
//   header 16 bytes, a directory entry per column, then a sized data block per column.
void TMatrix::SaveToStream(TStream& s) const { WriteStream(s, nullptr); }

// Each column's storage is released right after its block is written, so memory is freed during
// the write rather than after it; Clear then resets the counts.
void TMatrix::SaveToStreamAndClear(TStream& s) {
  WriteStream(s, [this](size_t i) { columns_[i]->ClearStorage(); });
  Clear();
}

// The header is 16 bytes: magic (4), version (2), flags (2, always 0), column count (4) and row
// count (4). Each directory entry is a class byte, a 32-bit name length and the name bytes. Each
// column then gets an 8-byte block size from CellBytes followed by its WriteCells output, and a
// mismatch throws. Spare rows are never written, since columns write Rows(), which is count_.
void TMatrix::WriteStream(TStream& s, const std::function<void(size_t)>& written) const {
  for (auto& c : columns_)
    if (c->StorageCount() != count_ + spare_) throw EMatrixError("TMatrix.SaveToStream: inconsistent column " + Quoted(c->Name()));
  std::string head;
  auto put = [&head](const void* p, size_t n) { head.append(static_cast<const char*>(p), n); };
  uint32_t magic = kStreamMagic, cols = uint32_t(columns_.size()), rows = uint32_t(count_);
  uint16_t version = kStreamVersion, flags = 0;
  put(&magic, 4);
  put(&version, 2);
  put(&flags, 2);
  put(&cols, 4);
  put(&rows, 4);
  for (auto& c : columns_) {
    uint8_t cls = uint8_t(c->ColumnClass());
    uint32_t n = uint32_t(c->Name().size());
    put(&cls, 1);
    put(&n, 4);
    head += c->Name();
  }
  // Each column's block size goes out before its cells, so that the stream is written
  // strictly forward (a compressing stream takes it as it comes).
  std::vector<uint64_t> sizes;
  sizes.reserve(columns_.size());
  uint64_t total = uint64_t(s.Position()) + head.size();
  for (auto& c : columns_) {
    sizes.push_back(c->CellBytes());
    total += 8 + sizes.back();
  }
  // A memory stream is grown once to the total size, which is known before writing starts.
  if (auto* ms = dynamic_cast<TMemoryStream*>(&s)) ms->Reserve(size_t(total));
  s.WriteBuffer(head.data(), head.size());
  for (size_t i = 0; i < columns_.size(); ++i) {
    s.WriteValue(sizes[i]);
    int64_t at = s.Position();
    columns_[i]->WriteCells(s);
    if (uint64_t(s.Position() - at) != sizes[i])
      throw EMatrixError("TMatrix.SaveToStream: column " + Quoted(columns_[i]->Name()) + " wrote other than its size");
    if (written) written(i);
  }
}

// left tracks the bytes from the start position to the end of the stream, and every count or
// length read is checked against it before anything is sized from it. New columns are built aside
// and replace the table's only after every block loads, so a failed load leaves the table
// unchanged.
void TMatrix::LoadFromStream(TStream& s) {
  int64_t start = s.Position();
  int64_t size = s.GetSize();
  uint64_t left = size > start ? uint64_t(size - start) : 0;
  if (left < 16) StreamError("the stream is too short for a table header (" + std::to_string(left) + " bytes)");
  uint32_t magic = s.ReadValue<uint32_t>();
  uint16_t version = s.ReadValue<uint16_t>();
  uint16_t flags = s.ReadValue<uint16_t>();
  uint32_t cols = s.ReadValue<uint32_t>();
  uint32_t rows = s.ReadValue<uint32_t>();
  left -= 16;
  if (magic != kStreamMagic) StreamError("not an in-memory table stream (bad magic)");
  if (version != kStreamVersion) StreamError("unsupported table stream version " + std::to_string(version));
  if (flags != 0) StreamError("unsupported table stream flags " + std::to_string(flags));
  if (rows > kMaxRows) StreamError("bad row count " + std::to_string(rows));
  if (rows > 0 && cols == 0) StreamError("rows without columns");
  // A directory entry takes at least 5 bytes and a data block at least 9.
  if (uint64_t(cols) * 14 > left) StreamError("the column count " + std::to_string(cols) + " exceeds the data");

  std::vector<std::unique_ptr<TMColumn>> newCols;
  std::vector<uint64_t> hashes;
  newCols.reserve(cols);
  for (uint32_t i = 0; i < cols; ++i) {
    if (left < 5) StreamError("the column directory is truncated");
    uint8_t cls = s.ReadValue<uint8_t>();
    uint32_t n = s.ReadValue<uint32_t>();
    left -= 5;
    // Class bytes above DateTime are refused before the value is cast to the enum.
    if (cls > uint8_t(TMColumnClass::DateTime)) StreamError("unknown column class " + std::to_string(cls));
    if (n > left) StreamError("the column directory is truncated");
    std::string name = s.ReadBytes(n);
    left -= n;
    uint64_t h = CaseBlindHash(name);
    // Duplicate names are refused case-blind, just as AddColumn refuses them.
    for (size_t j = 0; j < newCols.size(); ++j)
      if (hashes[j] == h && SameText(newCols[j]->Name(), name)) StreamError("duplicate column name " + Quoted(name));
    hashes.push_back(h);
    newCols.push_back(CreateColumn(TMColumnClass(cls), std::move(name)));
  }
  for (auto& c : newCols) {
    if (left < 8) StreamError("the data of column " + Quoted(c->Name()) + " is missing");
    uint64_t blockSize = s.ReadValue<uint64_t>();
    left -= 8;
    if (blockSize > left) StreamError("the data of column " + Quoted(c->Name()) + " is truncated");
    int64_t at = s.Position();
    c->ReadCells(s, rows, blockSize);
    // Catches a column that reads fewer or more bytes than its block declares.
    if (uint64_t(s.Position() - at) != blockSize)
      StreamError("column " + Quoted(c->Name()) + ": the block size does not match its cells");
    left -= blockSize;
  }

  columns_ = std::move(newCols);
  nameHashes_ = std::move(hashes);
  LayoutChanged();
  count_ = rows;
  spare_ = 0;
  reserved_ = 0;
  // Columns receive their table and index only here, once every block has loaded.
  for (size_t i = 0; i < columns_.size(); ++i) {
    columns_[i]->matrix_ = this;
    columns_[i]->index_ = int(i);
  }
  AfterRowsReplaced();
}

// ================================================================ Name scrambling

bool Use_Xor = false;
// Use_Xor decides whether the two-argument XorEncrypt scrambles text or returns it unchanged.
std::string Xor_Key = "KorvaneDB";

// Below format version 2 the text is returned as it is. Otherwise byte i is xored with the key
// byte at i mod the key length and with the low byte of i*29+0x5A; at i = 1 that second term is
// 0x77. Running it again with the same key and version restores the text, because xor undoes
// itself.
std::string XorEncrypt(std::string_view text, std::string_view key, uint32_t formatVersion) {
  std::string r(text);
  if (formatVersion < 2) return r;
  for (size_t i = 0; i < r.size(); ++i) {
    uint8_t k = key.empty() ? 0 : uint8_t(key[i % key.size()]);
    r[i] = char(uint8_t(r[i]) ^ k ^ uint8_t(i * 29 + 0x5A));
  }
  return r;
}

std::string XorEncrypt(std::string_view text, std::string_view key) {
  // Passes version 2, which scrambles, when Use_Xor is set, and version 1, which leaves the text
  // unchanged, otherwise.
  return XorEncrypt(text, key, Use_Xor ? 2 : 1);
}

}  // namespace sharert
