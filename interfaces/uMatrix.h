// The in-memory table through which every table travels: between records and containers,
// between data sets and containers, and inside archives. Storage is columnar (one vector per
// column) so that serialising a table is a handful of bulk copies per column.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Share/platform/Exception.h"
#include "Share/platform/Streams.h"
#include "Share/platform/Variant.h"

namespace sharert {

class TDataSet;
class TMatrix;

// An allocator whose value-less resize leaves plain elements unset, for column storage that
// is about to be overwritten in full (a column read from a stream): no zero-fill first.
template <class T> struct TNoFillAllocator : std::allocator<T> {
  using value_type = T;
  template <class U> struct rebind { using other = TNoFillAllocator<U>; };
  TNoFillAllocator() noexcept = default;
  template <class U> TNoFillAllocator(const TNoFillAllocator<U>&) noexcept {}
  template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A> void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};
template <class T> using TCellVector = std::vector<T, TNoFillAllocator<T>>;

// Raised for misuse of a table and for damaged table streams.
class EMatrixError : public Exception {
public:
  using Exception::Exception;
};

// The kind of a column; the numeric value is the class code written in the table stream.
enum class TMColumnClass : uint8_t {
  Variant = 0,   // TMColumn itself: any variant value per cell
  Integer = 1,   // TMIntColumn: 64-bit integers
  Float = 2,     // TMFloatColumn: doubles
  Boolean = 3,   // TMBoolColumn
  String = 4,    // TMStringColumn: UTF-8 text
  Blob = 5,      // TMBlobColumn: bytes
  DateTime = 6,  // TMDateTimeColumn: days since 1899-12-30 as a double
};
const char* ColumnClassName(TMColumnClass cls);

// One named column. The base class is a usable column of its own (a variant per cell), so
// that placeholder columns can derive from it without overriding anything. A column that
// belongs to no table behaves as a one-cell column: setters fill that cell, getters read it.
//
// Reading an absent cell (empty table, stand-alone column never set) or a NULL cell gives
// 0 / 0.0 / false / "" and GetValue() gives Variant::Null().
class TMColumn {
public:
  explicit TMColumn(std::string name = std::string());
  virtual ~TMColumn();
  TMColumn(const TMColumn&) = delete;
  TMColumn& operator=(const TMColumn&) = delete;

  const std::string& Name() const { return name_; }
  virtual TMColumnClass ColumnClass() const { return TMColumnClass::Variant; }
  TMatrix* Matrix() const { return matrix_; }
  int Index() const { return index_; }  // position in its table, -1 when stand-alone

  // The current row's cell.
  bool IsNull() const;
  virtual bool GetAsBoolean() const;
  virtual double GetAsFloat() const;
  virtual int32_t GetAsInteger() const;
  virtual int64_t GetAsInt64() const;
  virtual std::string GetAsString() const;
  virtual Variant GetValue() const;

  // Write the current row's cell through the DoSet... slots. A text that the column's type
  // cannot hold ("abc" into an integer column) raises EMatrixError; an empty text, Null and
  // an empty variant make the cell NULL in every column but string and blob columns.
  void SetValue(const Variant& v);
  void SetAsString(std::string_view s);
  void SetAsInteger(int64_t v);
  void SetAsFloat(double v);
  void SetAsBoolean(bool v);
  void SetNull();

  // The current cell as bytes: LoadFromStream takes the whole stream from its start,
  // SaveToStream writes the cell's bytes at the stream's position. Non-blob columns go
  // through their text form.
  virtual void LoadFromStream(TStream& s);
  virtual void SaveToStream(TStream& s) const;

  // Any row of the owning table (0-based) without moving the current row; a row out of
  // range raises EMatrixError.
  bool IsNullAt(int row) const;
  Variant ValueAt(int row) const;
  int64_t Int64At(int row) const;
  double FloatAt(int row) const;
  bool BooleanAt(int row) const;
  std::string StringAt(int row) const;
  void SetValueAt(int row, const Variant& v);

protected:
  // Cell primitives; r is always a valid row of the storage.
  virtual bool CellIsNull(size_t r) const;
  virtual Variant CellValue(size_t r) const;
  virtual int64_t CellInt64(size_t r) const;
  virtual double CellFloat(size_t r) const;
  virtual bool CellBoolean(size_t r) const;
  virtual std::string CellString(size_t r) const;

  virtual void DoSetValue(size_t r, const Variant& v);
  virtual void DoSetAsString(size_t r, std::string_view s);
  virtual void DoSetAsInteger(size_t r, int64_t v);
  virtual void DoSetAsFloat(size_t r, double v);
  virtual void DoSetAsBoolean(size_t r, bool v);
  virtual void DoSetNull(size_t r);

  // Storage, driven by the owning table.
  virtual size_t StorageCount() const;
  virtual void AppendNullRows(size_t n);
  virtual void EraseRow(size_t r);
  virtual void ClearStorage();
  virtual void ReserveRows(size_t n);
  // Cell data of the table stream (documented in docs/formats.md); ReadCells must not read
  // beyond `limit` bytes and raises EMatrixError on anything inconsistent.
  virtual void WriteCells(TStream& s) const;
  virtual void ReadCells(TStream& s, size_t rows, uint64_t limit);
  // Exactly the bytes WriteCells writes: the size of a column's block goes out before it,
  // and a memory stream is sized once.
  virtual uint64_t CellBytes() const;

  // The rows of the column's table (its storage may hold spare rows past them, see
  // TMatrix::Append); a stand-alone column's own cells.
  size_t Rows() const;
  // The row a current-cell access works on, or false when there is none. Inline (below
  // TMatrix): every cell access goes through them.
  bool CurrentRow(size_t& r) const;
  // The row a current-cell write works on; grows a stand-alone column to one cell and
  // raises EMatrixError when a table has no current row.
  size_t WriteRow();
  size_t CheckedRow(int row) const;
  // The cases of CurrentRow and WriteRow other than a table's current row.
  bool StandAloneRow(size_t& r) const;
  size_t WriteRowSlow();
  [[noreturn]] void ConversionError(std::string_view text, const char* what) const;

private:
  friend class TMatrix;
  std::string name_;
  TMatrix* matrix_ = nullptr;
  int index_ = -1;
  std::vector<Variant> cells_;
};

// Shared base of the fixed-width typed columns: a NULL flag per row.
class TMTypedColumn : public TMColumn {
public:
  using TMColumn::TMColumn;

protected:
  bool CellIsNull(size_t r) const override { return nulls_[r] != 0; }
  void DoSetNull(size_t r) override;
  void WriteNulls(TStream& s) const;
  uint64_t NullBytes() const;  // what WriteNulls writes
  // Reads the null flag and bitmap after checking that the block still holds minCellBytes
  // for the cells, so that nothing is sized from a row count the bytes cannot back.
  void ReadNulls(TStream& s, size_t rows, uint64_t minCellBytes, uint64_t& limit);
  TCellVector<uint8_t> nulls_;  // 1 = NULL; same length as the values
};

// Shared base of the typed columns that keep one fixed-width value per row beside the null
// flags: their row storage is the same whatever the value type.
template <class T> class TMValueColumn : public TMTypedColumn {
public:
  using TMTypedColumn::TMTypedColumn;

  // The current cell without virtual calls, for callers that know the exact column class:
  // the stored value, T() for NULL or no current row (what the typed getters give), and a
  // write that stores the value as it is (what the matching typed setter does).
  T CurrentValue() const {
    size_t r;
    return CurrentRow(r) && !nulls_[r] ? values_[r] : T();
  }
  void SetCurrentValue(T v) {
    size_t r = WriteRow();
    values_[r] = v;
    nulls_[r] = 0;
  }
  // The same for row r of the table (r < its row count), for writers that fill a column for
  // many rows at once.
  T ValueAt(size_t r) const { return nulls_[r] ? T() : values_[r]; }
  void SetValueAt(size_t r, T v) {
    values_[r] = v;
    nulls_[r] = 0;
  }

protected:
  size_t StorageCount() const override { return values_.size(); }
  void AppendNullRows(size_t n) override {
    if (n == 1) {  // Append, row by row: cheaper than a one-element fill
      values_.push_back(T());
      nulls_.push_back(1);
      return;
    }
    values_.resize(values_.size() + n, T());
    nulls_.resize(nulls_.size() + n, 1);
  }
  void EraseRow(size_t r) override {
    values_.erase(values_.begin() + ptrdiff_t(r));
    nulls_.erase(nulls_.begin() + ptrdiff_t(r));
  }
  void ClearStorage() override {
    TCellVector<T>().swap(values_);
    TCellVector<uint8_t>().swap(nulls_);
  }
  void ReserveRows(size_t n) override {
    values_.reserve(n);
    nulls_.reserve(n);
  }
  TCellVector<T> values_;
};

class TMIntColumn : public TMValueColumn<int64_t> {
public:
  using TMValueColumn::TMValueColumn;
  TMColumnClass ColumnClass() const override { return TMColumnClass::Integer; }

protected:
  Variant CellValue(size_t r) const override;
  int64_t CellInt64(size_t r) const override;
  double CellFloat(size_t r) const override;
  bool CellBoolean(size_t r) const override;
  std::string CellString(size_t r) const override;
  void DoSetValue(size_t r, const Variant& v) override;
  void DoSetAsString(size_t r, std::string_view s) override;
  void DoSetAsInteger(size_t r, int64_t v) override;
  void DoSetAsFloat(size_t r, double v) override;
  void DoSetAsBoolean(size_t r, bool v) override;
  void WriteCells(TStream& s) const override;
  void ReadCells(TStream& s, size_t rows, uint64_t limit) override;
  uint64_t CellBytes() const override;
  bool FitsIn32() const;  // every row's value: the cells go out as 32-bit integers
};

class TMFloatColumn : public TMValueColumn<double> {
public:
  using TMValueColumn::TMValueColumn;
  TMColumnClass ColumnClass() const override { return TMColumnClass::Float; }

protected:
  Variant CellValue(size_t r) const override;
  int64_t CellInt64(size_t r) const override;
  double CellFloat(size_t r) const override;
  bool CellBoolean(size_t r) const override;
  std::string CellString(size_t r) const override;
  void DoSetValue(size_t r, const Variant& v) override;
  void DoSetAsString(size_t r, std::string_view s) override;
  void DoSetAsInteger(size_t r, int64_t v) override;
  void DoSetAsFloat(size_t r, double v) override;
  void DoSetAsBoolean(size_t r, bool v) override;
  void WriteCells(TStream& s) const override;
  void ReadCells(TStream& s, size_t rows, uint64_t limit) override;
  uint64_t CellBytes() const override;
};

// A float column whose text form is a date ("yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss") and
// which accepts such text; its values are days since 1899-12-30.
class TMDateTimeColumn : public TMFloatColumn {
public:
  using TMFloatColumn::TMFloatColumn;
  TMColumnClass ColumnClass() const override { return TMColumnClass::DateTime; }

protected:
  std::string CellString(size_t r) const override;
  void DoSetValue(size_t r, const Variant& v) override;
  void DoSetAsString(size_t r, std::string_view s) override;
};

class TMBoolColumn : public TMValueColumn<uint8_t> {
public:
  using TMValueColumn::TMValueColumn;
  TMColumnClass ColumnClass() const override { return TMColumnClass::Boolean; }

protected:
  // Integers read as 1 / 0, text as "True" / "False".
  Variant CellValue(size_t r) const override;
  int64_t CellInt64(size_t r) const override;
  double CellFloat(size_t r) const override;
  bool CellBoolean(size_t r) const override;
  std::string CellString(size_t r) const override;
  void DoSetValue(size_t r, const Variant& v) override;
  void DoSetAsString(size_t r, std::string_view s) override;
  void DoSetAsInteger(size_t r, int64_t v) override;
  void DoSetAsFloat(size_t r, double v) override;
  void DoSetAsBoolean(size_t r, bool v) override;
  void WriteCells(TStream& s) const override;
  void ReadCells(TStream& s, size_t rows, uint64_t limit) override;
  uint64_t CellBytes() const override;
};

// Byte cells kept back to back in one pool (offset + length per row); a rewritten cell that
// no longer fits moves to the end of the pool and the pool is compacted when more than half
// of it is dead. Shared base of the string and blob columns.
class TMBytesColumn : public TMTypedColumn {
public:
  using TMTypedColumn::TMTypedColumn;
  // The current cell's bytes without a copy; valid until the column is next changed.
  std::string_view GetAsStringView() const;
  std::string_view StringViewAt(int row) const;
  // Row r's bytes (r < the table's row count), as SetAsString writes them on that row.
  void SetStringAt(size_t r, std::string_view s) { Store(r, s); }

protected:
  Variant CellValue(size_t r) const override;
  int64_t CellInt64(size_t r) const override;
  double CellFloat(size_t r) const override;
  bool CellBoolean(size_t r) const override;
  std::string CellString(size_t r) const override;
  void DoSetValue(size_t r, const Variant& v) override;
  void DoSetAsString(size_t r, std::string_view s) override;
  void DoSetAsInteger(size_t r, int64_t v) override;
  void DoSetAsFloat(size_t r, double v) override;
  void DoSetAsBoolean(size_t r, bool v) override;
  void DoSetNull(size_t r) override;
  size_t StorageCount() const override { return len_.size(); }
  void AppendNullRows(size_t n) override;
  void EraseRow(size_t r) override;
  void ClearStorage() override;
  void ReserveRows(size_t n) override;
  void WriteCells(TStream& s) const override;
  void ReadCells(TStream& s, size_t rows, uint64_t limit) override;
  uint64_t CellBytes() const override;

  friend class TMatrix;
  std::string_view Cell(size_t r) const { return std::string_view(pool_.data() + off_[r], len_[r]); }
  void Store(size_t r, std::string_view s);
  void Compact();

private:
  TCellVector<char> pool_;
  TCellVector<uint64_t> off_;
  TCellVector<uint32_t> len_;
  uint64_t dead_ = 0;  // bytes of the pool no cell refers to
};

class TMStringColumn : public TMBytesColumn {
public:
  using TMBytesColumn::TMBytesColumn;
  TMColumnClass ColumnClass() const override { return TMColumnClass::String; }
};

class TMBlobColumn : public TMBytesColumn {
public:
  using TMBytesColumn::TMBytesColumn;
  TMColumnClass ColumnClass() const override { return TMColumnClass::Blob; }
};

// Hash of a name with ASCII letters folded, for case-blind name look-ups.
uint64_t CaseBlindHash(std::string_view name);

// A new column of the given class, not yet in a table.
std::unique_ptr<TMColumn> CreateColumn(TMColumnClass cls, std::string name);

// Ordered columns, ordered rows and one current row. Reading loop: First(); while (!Eof())
// { read cells through the columns; Next(); }. Writing: AddColumn for every column, then per
// record Append() and set its cells.
class TMatrix {
public:
  TMatrix();
  ~TMatrix();
  TMatrix(const TMatrix&) = delete;
  TMatrix& operator=(const TMatrix&) = delete;

  // Appends a column (NULL in every existing row). Names are unique without regard to
  // ASCII case; a duplicate raises EMatrixError.
  TMColumn* AddColumn(TMColumnClass cls, const std::string& name);
  TMColumn* AddColumn(std::unique_ptr<TMColumn> column);
  template <class C> C* AddColumn(const std::string& name) {
    return static_cast<C*>(AddColumn(std::unique_ptr<TMColumn>(new C(name))));
  }
  void ClearColumns();  // drops every column and every row
  // ClearColumns, then one column per field of the data set (see LoadFromDataSet).
  void LoadColumns(TDataSet& ds);

  int GetColumnCount() const { return int(columns_.size()); }
  TMColumn* GetColumns(int index) const;  // 0-based; out of range raises EMatrixError
  TMColumn* GetColumn(std::string_view name) const;  // ASCII case-blind; nullptr when absent
  int IndexOfColumn(std::string_view name) const;    // -1 when absent
  // Changes whenever the set of columns changes and is never the same for two tables of the
  // process, so that a look-up remembered under it can't be mistaken for another layout.
  uint64_t LayoutId() const { return layout_; }

  int GetCount() const { return int(count_); }
  void Append();  // an all-NULL row at the end, made current; needs at least one column
  // Rows all-NULL rows at the end at once, the last made current (Append Rows times).
  void AppendRows(size_t Rows);
  // Room for Rows rows in all (a writer that knows how many it will append): the columns
  // then grow once instead of step by step, copying what they hold at every step. Text and
  // blob columns make room for the new rows' bytes at the length of their cells so far.
  void ReserveRows(size_t Rows);
  void Delete();  // removes the current row (see RecNo below)
  void Clear();   // removes every row, keeps the columns

  // Moving the current row. Next on the last row sets Eof and stays there; Prior on the
  // first row sets Bof. After Delete the row that followed becomes current; deleting the
  // last row makes the new last row current and sets Eof, so that "if (...) Delete(); else
  // Next();" loops visit every row once.
  void First();
  void Next();
  void Prior();
  void Last();
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  int RecNo() const { return recNo_; }  // 0-based; -1 when there are no rows
  void SetRecNo(int row);              // out of range raises EMatrixError

  // Makes current the first row whose cell in the column equals value (variant equality:
  // text "12" equals 12, NULL equals only NULL; texts exactly, or ASCII case-blind when
  // caseInsensitive). False, and the current row unchanged, when no row matches or the
  // column is absent.
  bool Locate(std::string_view columnName, const Variant& value, bool caseInsensitive = false);

  // Replaces columns and rows with those of an open data set, keeping field names and row
  // order. Field types map to columns: integer and 64-bit integer -> TMIntColumn, float ->
  // TMFloatColumn, date-time -> TMDateTimeColumn, boolean -> TMBoolColumn, string ->
  // TMStringColumn, blob -> TMBlobColumn, anything else -> TMColumn. The data set is left
  // at its end; the table at its first row.
  void LoadFromDataSet(TDataSet& ds);
  // Appends every row to an open data set: each field takes the value of the column of the
  // same name (ASCII case-blind); fields without a column are left unassigned.
  void SaveToDataSet(TDataSet& ds) const;

  // The complete table in the stream format of docs/formats.md ("In-memory table stream"),
  // written at the stream's position. LoadFromStream reads from the stream's position and
  // replaces the table only when the whole stream is sound: damaged or truncated bytes
  // raise EMatrixError and leave the table as it was. The loaded table stands on its first row.
  void SaveToStream(TStream& s) const;
  void LoadFromStream(TStream& s);
  // SaveToStream for a writer that no longer needs the rows: each column's rows are dropped
  // once written (the table ends with its columns and no rows), so that a table and its
  // stream are never both whole in memory. On an exception the table is left part-emptied.
  void SaveToStreamAndClear(TStream& s);

  static constexpr uint32_t kStreamMagic = 0x58544D53;  // "SMTX"
  static constexpr uint16_t kStreamVersion = 1;

private:
  friend class TMColumn;
  void Adopt(TMColumn* c, int index);
  void AfterRowsReplaced();
  void LayoutChanged();
  // The stream of SaveToStream; `written` (if any) is told of each column once it is out.
  void WriteStream(TStream& s, const std::function<void(size_t)>& written) const;

  std::vector<std::unique_ptr<TMColumn>> columns_;
  std::vector<uint64_t> nameHashes_;  // case-folded name hashes, parallel to columns_
  uint64_t layout_ = 0;
  size_t count_ = 0;
  // All-NULL rows kept in every column's storage past count_, so that Append only has to
  // touch the columns once per batch of rows (they are never seen: cells are reached by
  // row numbers below count_, and streams write count_ rows).
  size_t spare_ = 0;
  size_t reserved_ = 0;  // rows the columns have room for (ReserveRows)
  int recNo_ = -1;
  bool eof_ = true;
  bool bof_ = true;
};

inline bool TMColumn::CurrentRow(size_t& r) const {
  if (!matrix_) return StandAloneRow(r);
  if (matrix_->recNo_ < 0) return false;
  r = size_t(matrix_->recNo_);
  return true;
}

inline size_t TMColumn::WriteRow() {
  if (matrix_ && matrix_->recNo_ >= 0) return size_t(matrix_->recNo_);
  return WriteRowSlow();
}

// The self-inverse, length-preserving scrambling step that containers apply to the names in
// their heads. Containers of format version 1 keep names as they are (identity); version 2
// XORs every byte with the key and its position (docs/formats.md, "Name scrambling").
// Use_Xor (off at start) decides which version a new container gets; Xor_Key is the key.
extern bool Use_Xor;
extern std::string Xor_Key;
std::string XorEncrypt(std::string_view text, std::string_view key, uint32_t formatVersion);
// The step for a new container: version 2 when Use_Xor is on, else 1.
std::string XorEncrypt(std::string_view text, std::string_view key);

}  // namespace sharert
