// The ground every library rests on: the library record TBaseDek (its data in published
// properties, declared with the column lists of RTTIManager), its owning list TDekObjList, the
// packed record text that keeps child rows inside one string column, and the library project
// TBaseDekPrj (named tables of a container file, each loaded on first use) with its twin
// TBaseDekPrj_PM over the construction-project container.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Share/core/uObjList.h"
#include "Share/platform/StringList.h"
#include "Share/storage/KvnDatabase.h"
#include "Share/undo/RTTIManager.h"

namespace sharert {

class TDataSet;
class TASQLite3Table;
class TDekObjList;

// ---------------------------------------------------------------------------------------------
// Class registry by name (the library projects find "TDek_" + table name here)

// Registers classes under their names (case-blind); registering a name twice keeps the first.
void RegisterClasses(std::initializer_list<TCustomObjectClass> Classes);
// The class registered under Name, or null.
TCustomObjectClass FindClass(std::string_view Name);

// ---------------------------------------------------------------------------------------------
// TBaseDek

// Column map of a packed column list, prepared once for many records: per column the
// property index (-1 when the class has none) and that property's kind.
struct TPackedColumnMap {
  std::vector<int32_t> PropIndexes;
  std::vector<TPropTypeKind> Kinds;
};

// A library record: not undoable, its data only in published properties (one column list per
// class), which are at the same time the columns of its table. Blob columns are owned
// TMemoryStream properties.
class TBaseDek : public TCustomObject {
  SHARERT_PUBLISHED_CLASS(TBaseDek, TCustomObject)
public:
  TBaseDek() = default;
  ~TBaseDek() override = default;

  int32_t Get_OrdProp(int32_t Index) const override;
  int64_t Get_Int64Prop(int32_t Index) const override;
  double Get_FloatProp(int32_t Index) const override;
  std::string Get_StrProp(int32_t Index) const override;
  std::u16string Get_WideStrProp(int32_t Index) const override;
  void Set_OrdProp(int32_t Index, int32_t Value) override;
  void Set_Int64Prop(int32_t Index, int64_t Value) override;
  void Set_FloatProp(int32_t Index, double Value) override;
  void Set_StrProp(int32_t Index, const std::string& Value) override;
  void Set_WideStrProp(int32_t Index, const std::u16string& Value) override;
  TPropTypeKind PropTypeKind(int32_t Index) const override;
  int32_t IndexOfProp(std::string_view Name) const override;

  // The virtual constructor: a new, empty record of the same class.
  TBaseDek* Create() const { return static_cast<TBaseDek*>(NewInstance()); }
  // A new record of the same class with every property copied (CopyPropTo).
  TBaseDek* Clone() const;
  // Copies every simple property by index; a stream property's bytes when both hold one.
  void CopyPropTo(TBaseDek* Dest) const;

  TClsInfo* GetClsInfo() const;
  int32_t PropCount() const;
  const std::string& PropName(int32_t Index) const;
  // Null when the class has no such property.
  Variant GetPropValue(std::string_view Name) const;
  void SetPropValue(std::string_view Name, const Variant& Value);
  // The stream of a blob property (null for other kinds).
  TMemoryStream* StreamProp(int32_t Index) const;

  // Table columns and property names are the same here; a class may map them.
  virtual std::string PropNameByColumn(const std::string& Column) const { return Column; }
  virtual std::string ColumnByPropName(const std::string& PropName) const { return PropName; }

  // Sep + ID + Sep occurs in Sep + Trim(IDs) + Sep.
  static bool IDsHasID(const std::string& IDs, int32_t ID, const std::string& Sep = ",");

  // The packed record text "{v1||v2||...}" for the column list "{c1||c2||...}". A text value
  // that the form cannot hold ("||" or "}" inside it, or a "|" at its end) raises
  // EPackedTextError, so that a parent column is never written with a broken child row.
  std::string ToString(const std::string& Columns) const;
  // The slow form: as many values as columns, or "字符串字段不匹配".
  void LoadFromString(const std::string& Columns, const std::string& Values);
  // The fast form of the lists: Values already split, missing trailing values empty.
  void LoadFromString(const std::vector<std::string_view>& Values, const TPackedColumnMap& Map);

  // Clears List and adds every published property's column name in property order.
  void GetColumns(TStringList& List) const;

  void WriteMatrixColumns(TMatrix* Matrix) override;
  void WriteToMatrix(TMatrix* Matrix) override;
  void LoadFromMatrix(TMatrix* Matrix) override;
  // LoadFromMatrix with the matrix's columns mapped once (MatrixColumnMap) for many rows.
  void LoadFromMatrix(TMatrix& Matrix, const std::vector<int32_t>& Map);
  std::vector<int32_t> MatrixColumnMap(const TMatrix& Matrix) const;

  // One appended, posted row; fields missing from the data set are logged and skipped.
  void WriteToDataSet(TDataSet& DataSet);
  void LoadFromDataSet(TDataSet& DataSet);
  // As WriteToDataSet, booleans as 1 / 0, the "DW" field with the unit rule of "report.ini"
  // (ConvertDW -1: read the setting now; 0 / 1: the setting as the caller read it).
  void WriteToSQLite(TASQLite3Table& Table, int ConvertDW = -1);

private:
  struct TClassProps;
  const TClassProps& Props() const;
  mutable const TClassProps* FProps = nullptr;
};

using TBaseDekClass = TCustomObjectClass;

// Raised for a value the packed record text cannot hold.
class EPackedTextError : public Exception {
public:
  using Exception::Exception;
};

// Splits the inside of a packed text (braces already taken off) at "||"; every value counts,
// an empty last one included.
void SplitPacked(std::string_view Body, std::vector<std::string_view>& Values);
// The text without its first and last character (the braces); empty when shorter than two.
std::string_view StripBraces(std::string_view Text);
// Prepares the column map of a packed column list for records of class ItemClass.
TPackedColumnMap PreparePackedColumns(const std::string& Columns, TCustomObjectClass ItemClass);

// The "report.ini" setting ConvertCustomDWToCommonDW (section PrintSetForExcel) is 1.
bool ConvertCustomDWSetting();
// The unit text with the first of each private unit character (GBK AA DF, AA DE, AA E0,
// AA E1) replaced by "m2", "m3", "mm2", "cm2".
std::string ConvertCustomDWToCommonDW(const std::string& DW);

// ---------------------------------------------------------------------------------------------
// TDekObjList

// Owning list of library records. Take a record out without freeing it by turning the
// owns-objects switch off for the moment (look-ups hand child rows over that way).
class TDekObjList : public TCustomObjList {
public:
  explicit TDekObjList(bool AOwnsObjects = true) : TCustomObjList(AOwnsObjects) {}
  TCustomObjList* NewList() const override { return new TDekObjList(true); }
  TBaseDek* Items(int32_t Index) const { return static_cast<TBaseDek*>(GetItem(Index)); }

  std::string ToString(const std::string& Columns) const;
  // Loads the records of Text (packed, one after the other). A StartKey picks the one record
  // that starts there ("{" + key + "||"); when it does not occur nothing is loaded.
  void LoadFromString(const std::string& Text, const std::string& Columns, TCustomObjectClass ItemClass,
                      bool Clear = true, const std::string& StartKey = std::string());
  void LoadFromString(std::string_view Text, TCustomObjectClass ItemClass, const TPackedColumnMap& Map,
                      bool Clear = true);
  // Clones of Other's records when this list owns its records, else the records themselves.
  void Union(const TDekObjList& Other);
  // Columns of the first record when the matrix has none yet, then one row per record.
  void WriteToMatrix(TMatrix& Matrix) const;
};

// ---------------------------------------------------------------------------------------------
// Library projects

// One table of a library project: its name in the file and the name of its record class.
// The project publishes it as the list "<Table>s".
struct TDekTableDef {
  const char* Table;
  const char* ClassName;
};

// The part shared by TBaseDekPrj and TBaseDekPrj_PM: a container file whose tables are read
// on first access into the lists of the concrete project.
class TCustomDekPrj {
public:
  TCustomDekPrj();
  virtual ~TCustomDekPrj();
  TCustomDekPrj(const TCustomDekPrj&) = delete;
  TCustomDekPrj& operator=(const TCustomDekPrj&) = delete;

  bool Modified() const { return FModified; }
  void SetModified(bool V) { FModified = V; }
  const std::string& PrjFile() const { return FPrjFile; }
  int32_t ProjectID() const { return FProjectID; }
  void SetProjectID(int32_t V) { FProjectID = V; }
  bool Loading() const { return FLoading; }
  const std::string& SaveTables() const { return FSaveTables; }
  TFileDB* FileDB() const { return FFileDB.get(); }
  bool Locked() const { return FLockStream != nullptr; }

  // Takes ownership of DB; lists its tables and fixes old data. No table is read yet.
  void LoadFromFileDB(TFileDB* DB);
  // Reads the table into List; a table the file lacks is logged ("找不到表：") and leaves List
  // as it was; a table that is present but cannot be read raises (never loads as empty).
  void LoadTableToListObj(const std::string& TableName, TCustomObjectClass ItemClass, TDekObjList& List);
  void GetTableNames(TStringList& List) const { List.Assign(FTableNames); }
  bool TableExisted(const std::string& Name) const;

  bool SaveToFile(const std::string& FileName) { return DoSaveToFile(FileName); }
  void SaveAs(const std::string& FileName);
  void LockPrjFile();
  void UnLockPrjFile();
  static bool CheckFileCanWrite(const std::string& FileName);

  // ---- the tables of the concrete project ----
  int32_t TableCount() const { return int32_t(TableDefs().size()); }
  const TDekTableDef& TableDef(int32_t Index) const { return TableDefs()[size_t(Index)]; }
  // "<Table>s" of table Index.
  std::string ListName(int32_t Index) const { return std::string(TableDef(Index).Table) + "s"; }
  // The list of table Index, read on first access (null only while the project is loading).
  TDekObjList* List(int32_t Index);
  // The list as it is, null when never read.
  TDekObjList* LoadedList(int32_t Index) const { return FLists[size_t(Index)].get(); }
  // Loads the list published as PropName ("TDEZMs"); "未定义列表属性:" for an unknown name.
  void LoadList(const std::string& PropName);
  void LoadAll();
  // The list published as TableName + "s" (read on first access), or null.
  TDekObjList* ListByTable(const std::string& TableName);
  // The registered record class of a table, or null.
  TCustomObjectClass ClassByTable(const std::string& TableName) const;
  int32_t IndexOfList(std::string_view PropName) const;
  // ---- child rows packed in a string column of a parent row ----
  // The column list of a child table; "未找到detailtable Structon:" + name when unknown.
  virtual std::string DetailTableStructon(const std::string& TableName);
  // Loads the rows packed in Text (only the one starting with StartKey, when given).
  void LoadDetail(const std::string& Text, const std::string& ChildTable, TDekObjList& List, bool Clear = true,
                  const std::string& StartKey = std::string());
  // The packed text of List for the child table (refuses values the form cannot hold).
  std::string PackDetail(const std::string& ChildTable, const TDekObjList& List);
  // A child table's column list, class and column map, found once per name.
  struct TDetailInfo {
    std::string Columns;
    TCustomObjectClass Class = nullptr;
    TPackedColumnMap Map;
  };
  const TDetailInfo& DetailInfo(const std::string& ChildTable);
  // A string column of table Table that holds packed child rows; the column is named after
  // the child table.
  struct TPackedColumn {
    int32_t Table;
    std::string Column;
  };
  // Every packed column of the project's tables, in table and property order.
  std::vector<TPackedColumn> PackedColumns();

  // Puts List in the table's default order (file order unless the project says otherwise).
  virtual void DefaultSort(TDekObjList& List, int32_t TableIndex) {}

protected:
  virtual const std::vector<TDekTableDef>& TableDefs() const = 0;
  virtual bool DoSaveToFile(const std::string& FileName) { return false; }
  virtual void DoAfterLoad() {}
  virtual void FixOldVersionData() {}
  // A table the project fills itself instead of reading it from the file (true when it did).
  virtual bool BuiltInTable(int32_t Index, TDekObjList& List) { return false; }
  // Loads table Index with its class (or Class): the rows, the default order; the loading
  // flag set meanwhile. A record FindUnread made is taken over, not made anew.
  void LoadListAt(int32_t Index, TCustomObjectClass Class = nullptr);
  // A look-up by a string property on table Index before the table is read. The first one
  // reads the stored table (with every check of a full read) and makes only the record of the
  // first row whose column equals Value (case-blind); that record belongs to the project and
  // becomes the list's own when the table is read, from the rows already in memory. True when
  // it answered (Found null when no row matches); false when the table is read or being read,
  // is absent, lacks such a column, or has answered a look-up before: the caller then reads
  // the whole table, so that later look-ups use the index instead of scanning again.
  bool FindUnread(int32_t Index, std::string_view PropName, std::string_view Value, TBaseDek*& Found);
  // Writes every table to FileName with identity Ident (see the library units): a list never
  // read stays as FileName has it when FileName existed before, else is copied from the open
  // file; an empty read list deletes the table; the others are written whole. When
  // UseSaveTables and the save-table set names tables, only those are written, over a copy
  // of the current file.
  void WriteTables(const std::string& FileName, const std::string& Ident, bool UseSaveTables);
  // Opens the container file of the project (the PM form opens its own kind).
  virtual TFileDB* OpenFileDB(const std::string& FileName) const { return new TFileDB(FileName); }
  // A free name for a kept copy of a save: lib.tmp, lib1.tmp, lib2.tmp ... beside File.
  static std::string GetTmpFile(const std::string& File);
  // Steps 2 to 8 of a save (see Save); Log writes the PM form's progress lines.
  void DoSave(bool Log);

  bool FModified = false;
  std::unique_ptr<TFileStream> FLockStream;
  bool FLoading = false;
  std::string FPrjFile;
  int32_t FProjectID = 0;
  TStringList FTableNames;
  std::string FSaveTables;
  std::unique_ptr<TFileDB> FFileDB;
  bool FCreated = true;
  std::vector<std::unique_ptr<TDekObjList>> FLists;

  // The record class of a child table (by default the class of the table of that name).
  virtual TCustomObjectClass DetailClass(const std::string& ChildTable);
  // A non-owning index of the table sorted by ZMBH (case-blind), rebuilt when the table's
  // list reports a change.
  TDekObjList* CodeIndex(int32_t Table, std::unique_ptr<TDekObjList>& Index);
  std::map<std::string, TDetailInfo, std::less<>> FDetailInfos;

  // Sizes FLists to the table definitions; the concrete constructor calls it.
  void InitLists() { FLists.resize(TableDefs().size()); }

private:
  // The stored rows of a table FindUnread has looked into, with the records made from them
  // (by row), until the table is read.
  using TMadeRecords = std::map<int32_t, std::unique_ptr<TBaseDek>>;
  struct TReadRows {
    std::unique_ptr<TMatrix> Rows;
    TCustomObjectClass Class = nullptr;
    TMadeRecords Made;
  };
  std::map<int32_t, TReadRows> FReadRows;  // by table index

  // The stored table, null when the file lacks it; raises when the file lists it but it cannot
  // be read.
  std::unique_ptr<TMatrix> ReadStoredTable(const std::string& TableName);
  // Adds a record of ItemClass per row of Rows to List; a row in Made gets that record.
  static void AddRecords(TMatrix& Rows, TCustomObjectClass ItemClass, TDekObjList& List, const TMadeRecords* Made);
};

// A library project over the single-file container (quota, bill, supplementary, system and
// information-price libraries).
class TBaseDekPrj : public TCustomDekPrj {
public:
  // Opens FileName ("找不到数据文件:" when it does not exist); tables are read on first use.
  virtual void LoadFromKvnDB(const std::string& FileName);
  // Writes the tables named in TableNames (";"-separated; empty: all) through a temporary
  // file that then replaces the project file. Failures are shown, never raised; a read-only
  // project file stops with a message and the silent abort.
  void Save(const std::string& TableNames);
};

// The same over the construction-project container (TFileDB_PM).
class TBaseDekPrj_PM : public TCustomDekPrj {
public:
  virtual void LoadFromKvnDB(const std::string& FileName, bool Flag);
  // Always writes every table (save-table set ";;"), with progress lines in the log.
  virtual void Save(bool Flag);
  bool SaveFlag() const { return FSaveFlag; }

protected:
  TFileDB* OpenFileDB(const std::string& FileName) const override { return new TFileDB_PM(FileName); }
  bool FSaveFlag = false;
};

}  // namespace sharert
