// Fees of a unit project: fee files (TFeeMng) with their fee rows, budget-rule rows, predefined
// system variables and resource summary; price expressions; the variable table the calculator
// plug-ins evaluate expressions against. Every fee-like row shares TCustomFee: a variable code,
// an expression, a rate and a computed amount.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Share/core/uObjList.h"
#include "Share/core/uZELKDefine.h"
#include "Share/undo/UndoClasses.h"

namespace sharert {

class TDataSet;
class TFeeFileGljhzList;
class TSystemVarList;

// Type information of the 16-bit integer properties (kept in 32-bit members).
inline TTypeInfo SmallintType() { return TTypeInfo{TTypeKind::tkInteger, "Smallint"}; }
// Type information of date-time properties (days since 1899-12-30).
inline TTypeInfo DateTimeType() { return TTypeInfo{TTypeKind::tkFloat, "TDateTime"}; }

// 1 + MaxValue for a new identifier; raises when MaxValue leaves no identifier in 32 bits.
int32_t NextIdAfter(int64_t MaxValue);

// A record list typed to its record class R: GetRows/SetRows/Rows, NewItem of class R and
// NewList of the list's own kind. Owning unless created otherwise.
template <class Self, class R, class Base = TCustomObjList>
class TDBRecordList : public Base {
public:
  using RowType = R;
  explicit TDBRecordList(bool AOwnsObjects = true) : Base(AOwnsObjects) { this->SetDefaultClass(R::StaticClass()); }
  TCustomObjList* NewList() const override { return new Self(); }
  R* GetRows(int32_t Index) const { return static_cast<R*>(this->GetItem(Index)); }
  void SetRows(int32_t Index, R* Item) { this->SetItem(Index, Item); }
  R* Rows(int32_t Index) const { return GetRows(Index); }
  // The first row (in list order) for which Pred holds, or none; empty slots are passed over.
  template <class Pred> R* FirstThat(Pred&& P) const {
    for (TCustomObject* o : this->List())
      if (o && P(*static_cast<R*>(o))) return static_cast<R*>(o);
    return nullptr;
  }
  // 1 + the largest value Key gives over the rows (values below 1 count as 0); 1 when empty.
  template <class Key> int32_t NextNumber(Key&& K) const {
    int64_t m = 0;
    for (TCustomObject* o : this->List())
      if (o) m = std::max<int64_t>(m, int64_t(K(*static_cast<const R*>(o))));
    return NextIdAfter(m);
  }
};

// ---------------------------------------------------------------------------------------------
// Fee rows

// Base of every fee-like row. The setters of VarCode, CalExpr, Tariff, Fee, FeeType and
// Calculated store the value and raise the row's modified flag only when the value differs
// (doubles compared exactly). CalExpr is stored in the column "FEEEXPR", UnitStr (of the
// descendants that have one) in "UNIT".
#define SHARERT_COLUMNS_TCUSTOMFEE(X)           \
  X(field, std::string, VarCode, {}, ckString)  \
  X(field, std::string, CalExpr, {}, Renamed(ckString, "FEEEXPR")) \
  X(field, double, Tariff, 0, ckFloat)          \
  X(field, std::string, TariffExpr, {}, ckString) \
  X(field, double, Fee, 0, ckFloat)             \
  X(field, double, CalBase, 0, ckFloat)
class TCustomFee : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TCustomFee, TBaseUndoObject)
  SHARERT_COLUMNS(TCustomFee, SHARERT_COLUMNS_TCUSTOMFEE)
public:
  TCustomFee() = default;
  TBaseUndoObject* DoClone() const override { return new TCustomFee(*this); }

  const std::string& VarCode() const { return FVarCode; }
  void SetVarCode(const std::string& Value);
  const std::string& CalExpr() const { return FCalExpr; }
  void SetCalExpr(const std::string& Value);
  double Tariff() const { return FTariff; }
  void SetTariff(double Value);
  const std::string& TariffExpr() const { return FTariffExpr; }
  void SetTariffExpr(const std::string& Value) { FTariffExpr = Value; }
  double Fee() const { return FFee; }
  void SetFee(double Value);
  double CalBase() const { return FCalBase; }
  void SetCalBase(double Value) { FCalBase = Value; }
  TFeeType FeeType() const { return FFeeType; }
  void SetFeeType(TFeeType Value);
  bool Calculated() const { return FCalculated; }
  void SetCalculated(bool Value);
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }

protected:
  TCustomFee(const TCustomFee&) = default;
  explicit TCustomFee(TFeeType AFeeType) : FFeeType(AFeeType) {}

  TFeeType FFeeType = ftFeeFile;
  bool FModified = false;
  bool FCalculated = false;
};

// A row of a fee file (table "TFeeFile"); a row whose PID is another row's ID is its sub-fee.
#define SHARERT_COLUMNS_TFEE(X)                                    \
  X(col, int32_t, FeeFileID, 0, ckInteger)                          \
  X(col, int32_t, ID, 0, ckInteger)                                 \
  X(col, int32_t, PID, 0, ckInteger)                                \
  X(col, std::string, FeeTableName, {}, ckString)                   \
  X(col, std::string, OrderCode, {}, ckString)                      \
  X(col, std::string, FeeName, {}, ckString)                        \
  X(col, std::string, UnitStr, {}, Renamed(ckString, "UNIT"))       \
  X(col, std::string, Comment, {}, ckString)                        \
  X(col, int32_t, Sequence, 0, ckSmallint)                          \
  X(col, int32_t, TenderType, 0, ckInteger)                         \
  X(col, bool, Visible, false, ckBoolean)                           \
  X(col, int32_t, FeeKind, 0, ckSmallint)                           \
  X(col, bool, CalTotal, false, ckBoolean)                          \
  X(col, bool, FixedTariff, false, ckBoolean)                       \
  X(col, double, FeeExprValue, 0, ckFloat)                          \
  X(col, std::string, CommentRpt, {}, ckString)                     \
  X(inherited, TFeeType, FeeType, ftFeeFile, ckEnum)                \
  X(col, double, JZGCF, 0, ckFloat)                                 \
  X(col, double, ZSGCF, 0, ckFloat)                                 \
  X(col, double, DQGCF, 0, ckFloat)                                 \
  X(col, double, GPSGCF, 0, ckFloat)
class TFee : public TCustomFee {
  SHARERT_UNDO_CLASS(TFee, TCustomFee)
  // The fee kind is published from FeeType on: fee-file tables store it.
  SHARERT_COLUMNS(TFee, SHARERT_COLUMNS_TFEE)
public:
  TFee() : TCustomFee(ftFeeFile) {}
  TBaseUndoObject* DoClone() const override { return new TFee(*this); }
  // Reads the columns of a fee-file table that the record has (absent and null columns are
  // left alone): "ID", "PID", "FeeTableName", "OrderCode", "FeeName", "Unit", "VarCode",
  // "FeeExpr", "Tariff", "TariffExpr", "Fee", "FeeType", "Comment", "Sequence", "TenderType",
  // "Visible", "CalTotal", "FixedTariff".
  void LoadFromFeeFile(TDataSet* Reader);

protected:
  TFee(const TFee&) = default;
};

// A row of the budget rule of a fee file.
#define SHARERT_COLUMNS_TBUDGETRULEDETAIL(X) \
  X(col, int32_t, CalOrder, 0, ckSmallint)   \
  X(col, int32_t, CalType, 0, ckSmallint)
class TBudgetRuleDetail : public TCustomFee {
  SHARERT_UNDO_CLASS(TBudgetRuleDetail, TCustomFee)
  SHARERT_COLUMNS(TBudgetRuleDetail, SHARERT_COLUMNS_TBUDGETRULEDETAIL)
public:
  TBudgetRuleDetail() : TCustomFee(ftRule) {}
  TBaseUndoObject* DoClone() const override { return new TBudgetRuleDetail(*this); }

protected:
  TBudgetRuleDetail(const TBudgetRuleDetail&) = default;
};

// A predefined system variable: the sum of one amount (IndexHJ) over one class of budget
// items (XMType).
#define SHARERT_COLUMNS_TSYSTEMVAR(X)        \
  X(col, int32_t, ID, 0, ckInteger)          \
  X(col, int32_t, PID, 0, ckInteger)         \
  X(col, int32_t, IndexHJ, 0, ckInteger)     \
  X(col, TXmType, XMType, xtST, ckEnum)      \
  X(col, std::string, Caption, {}, ckString)
class TSystemVar : public TCustomFee {
  SHARERT_UNDO_CLASS(TSystemVar, TCustomFee)
  SHARERT_COLUMNS(TSystemVar, SHARERT_COLUMNS_TSYSTEMVAR)
public:
  TSystemVar() : TCustomFee(ftSysVar) {}
  TBaseUndoObject* DoClone() const override { return new TSystemVar(*this); }

protected:
  TSystemVar(const TSystemVar&) = default;
};

// ---------------------------------------------------------------------------------------------
// The variable table

// A list of fee-like rows used as the variable table while expressions are evaluated; also
// the base of the price-analysis lists. An entry the table did not create (a system variable
// added by LoadSystemVars) is never freed by it, and an entry it created itself (LoadFee) is
// always freed by it, whether the table owns its other entries or not.
class TFeeTable : public TCustomObjList {
public:
  explicit TFeeTable(bool AOwnsObjects = true) : TCustomObjList(AOwnsObjects) {}
  ~TFeeTable() override;
  TCustomObjList* NewList() const override { return new TFeeTable(OwnsObjects()); }

  TCustomFee* GetFee(int32_t Index) const { return static_cast<TCustomFee*>(GetItem(Index)); }
  // First entry whose VarCode equals Code without regard to case (and of that kind).
  TCustomFee* FindFee(std::string_view Code) const;
  TCustomFee* FindFee(std::string_view Code, TFeeType FeeType) const;
  // Finds the entry, or appends a new plain TCustomFee with the trimmed code; then sets its
  // Fee to Value and marks it calculated. Returns the entry.
  TCustomFee* LoadFee(const std::string& Code, double Value);
  // Appends every system variable whose code the table does not hold yet, marked calculated.
  void LoadSystemVars(const TSystemVarList& Vars);
  void Clear() override;

protected:
  void Notify(TCustomObject* Ptr, TListNotification Action) override;

private:
  std::unordered_set<const TCustomObject*> FBorrowed;  // entries that belong to someone else
  std::unordered_set<const TCustomObject*> FCreated;   // entries LoadFee made
};

// ---------------------------------------------------------------------------------------------
// Lists of fee rows

class TFeeList : public TDBRecordList<TFeeList, TFee> {
public:
  using TDBRecordList::TDBRecordList;
  TFee* Get_Fee(int32_t Id) const;
  TFee* Get_Fee(std::string_view Code) const;  // VarCode, without regard to case
  TFee* Get_Fee(const char* Code) const { return Get_Fee(std::string_view(Code)); }
  // First row whose FeeName begins with Text (exactly).
  TFee* Get_FeeForFeeName(std::string_view Text) const;
  // First row whose PID is Id and whose ID is not Id.
  TFee* Get_SubFee(int32_t Id) const;
  // Appends one row per record of Reader, from its first record on.
  void LoadFromFeeFile(TDataSet* Reader);
};

class TBudgetRuleDetailList : public TDBRecordList<TBudgetRuleDetailList, TBudgetRuleDetail> {
public:
  using TDBRecordList::TDBRecordList;
  TBudgetRuleDetail* Get_BudgetRuleDetail(std::string_view Code) const;
};

// One predefined system variable as data: its code, caption, the code of its total (empty
// for none), the item class it covers and which amount of an item it sums.
struct TSystemVarDef {
  const char* VarCode;
  const char* Caption;
  const char* ParentCode;
  TXmType XMType;
  int32_t IndexHJ;
};
inline constexpr size_t kSystemVarCount = 53;
// The predefined system variables, in their fixed order.
const std::array<TSystemVarDef, kSystemVarCount>& SystemVarDefs();

// The system variables of a fee file (or of a project). A new list holds the 53 predefined
// variables with ID 1 to 53, unless it is created empty.
class TSystemVarList : public TDBRecordList<TSystemVarList, TSystemVar> {
public:
  explicit TSystemVarList(bool ACreateVars = true, bool AOwnsObjects = true);
  TCustomObjList* NewList() const override { return new TSystemVarList(false); }
  // A new variable, not yet added: ID = GetMaxID, Fee 0, Calculated true.
  TSystemVar* CreateSysVar(const std::string& Code, const std::string& Caption, int32_t Pid, TXmType XMType,
                           int32_t IndexHJ) const;
  // Appends the 53 predefined variables; the rows under a total take that total's ID as PID.
  void CreateSysVars();
  TSystemVar* Get_SysVar(std::string_view Code) const;  // without regard to case
  TSystemVar* VarOfCode(std::string_view Code) const;   // exact comparison
  TSystemVar* Vars(int32_t Index) const { return GetRows(Index); }
  // 1 + the largest ID, at least 1.
  int32_t GetMaxID() const;
};

// ---------------------------------------------------------------------------------------------
// Fee files

// A fee file. Its four child lists are the child kinds of its undo interface:
// 0 "FeeList", 1 "BgtRuleList", 2 "SystemVarList", 3 "FeeFileGLJHZList".
#define SHARERT_COLUMNS_TFEEMNG(X)                      \
  X(col, int32_t, FeeFileID, 0, ckInteger)              \
  X(col, std::string, FeeFileName, {}, ckString)        \
  X(col, int32_t, SysFeeFileID, 0, ckInteger)           \
  X(col, int32_t, DEKID, 0, ckInteger)                  \
  X(col, int32_t, BudgetRule, 0, ckInteger)             \
  X(col, bool, Default, false, ckBoolean)               \
  X(col, int32_t, Sequence, 0, ckInteger)               \
  X(col, int32_t, DefaultPriceAnalysisID, 0, ckInteger) \
  X(col, int32_t, LX, 0, ckInteger)                     \
  X(col, bool, FJFY, false, ckBoolean)
#define SHARERT_CHILDREN_TFEEMNG(L) L(FeeList) L(BgtRuleList) L(SystemVarList) L(FeeFileGLJHZList)
class TFeeMng : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TFeeMng, TBaseUndoObject)
  SHARERT_COLUMNS(TFeeMng, SHARERT_COLUMNS_TFEEMNG)
  SHARERT_CHILD_LISTS(TFeeMng, SHARERT_CHILDREN_TFEEMNG, "Error ListIndex", "TFeeMng no such list")
public:
  TFeeMng();
  ~TFeeMng() override;
  TBaseUndoObject* DoClone() const override;

  TFeeList* FeeList() const { return FFeeList.get(); }
  TBudgetRuleDetailList* BgtRuleList() const { return FBgtRuleList.get(); }
  TSystemVarList* SystemVarList() const { return FSystemVarList.get(); }
  TFeeFileGljhzList* FeeFileGLJHZList() const { return FFeeFileGLJHZList.get(); }

  // Sets FeeFileID of every fee row and every summary row to this fee file's own.
  void UpdateChildRelation();

private:
  struct NoVars {};
  explicit TFeeMng(NoVars);

  std::unique_ptr<TFeeList> FFeeList;
  std::unique_ptr<TBudgetRuleDetailList> FBgtRuleList;
  std::unique_ptr<TSystemVarList> FSystemVarList;
  std::unique_ptr<TFeeFileGljhzList> FFeeFileGLJHZList;
};

class TFeeMngList : public TDBRecordList<TFeeMngList, TFeeMng> {
public:
  using TDBRecordList::TDBRecordList;
  TFeeMng* Get_FeeMng(int32_t FeeFileId) const;
  // First fee file with that DEKID and SysFeeFileID.
  TFeeMng* Get_FeeMng(int32_t DekId, int32_t SysFeeFileId) const;
  // Default true on the fee file with that FeeFileID, false on all others.
  void SetDefaultFeeFile(int32_t Id);
  TFeeMng* GetDefaultFeeFile() const;
  // Its FeeFileID, or 1 when there is no default fee file.
  int32_t GetDefaultFeeFileID() const;
  int32_t NewFeeFileID() const;
  // The largest Sequence, at least 1.
  int32_t MaxSequence() const;
  bool FeeFileNameExists(std::string_view Name) const;
  // 1 + the largest fee ID over the fee rows of all fee files (1 when there are none).
  int32_t NewFeeId() const;
  // The fee row with that ID, searching the fee files in order.
  TFee* FindFee(int32_t Id) const;
};

// ---------------------------------------------------------------------------------------------
// Price expressions

// One part of a price expression.
#define SHARERT_COLUMNS_TPRICEEXPRDETAIL(X)  \
  X(col, int32_t, ID, 0, ckInteger)          \
  X(col, std::string, VarCode, {}, ckString) \
  X(col, std::string, FeeName, {}, ckString) \
  X(col, std::string, FeeExpr, {}, ckString) \
  X(col, double, Tariff, 0, ckFloat)         \
  X(col, int32_t, Sequence, 0, ckInteger)
class TPriceExprDetail : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TPriceExprDetail, TBaseUndoObject)
  SHARERT_COLUMNS(TPriceExprDetail, SHARERT_COLUMNS_TPRICEEXPRDETAIL)
public:
  TPriceExprDetail() = default;
  TBaseUndoObject* DoClone() const override { return new TPriceExprDetail(*this); }
  // Copies all values into Target.
  void CopyTo(TPriceExprDetail* Target) const;

protected:
  TPriceExprDetail(const TPriceExprDetail&) = default;
};

// The details of a price expression; ordered by Sequence through FullSort.
class TPriceExprDetailList : public TDBRecordList<TPriceExprDetailList, TPriceExprDetail> {
public:
  using TDBRecordList::TDBRecordList;
  TPriceExprDetail* Get_PriceExprDetail(std::string_view Code) const;
  void FullSort();
};

// How a budget item's unit price is built from its parts; its one child list (kind 0,
// "PriceExprDetailList") holds the parts.
#define SHARERT_COLUMNS_TPRICEEXPR(X)          \
  X(col, std::string, Name, {}, ckString)      \
  X(col, int32_t, ID, 0, ckSmallint)           \
  X(col, std::string, Comment, {}, ckString)   \
  X(col, int32_t, BudgetRule, 0, ckSmallint)   \
  X(col, int32_t, BudgetMethod, 0, ckSmallint) \
  X(col, int32_t, DEKID, 0, ckInteger)
#define SHARERT_CHILDREN_TPRICEEXPR(L) L(PriceExprDetailList)
class TPriceExpr : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TPriceExpr, TBaseUndoObject)
  SHARERT_COLUMNS(TPriceExpr, SHARERT_COLUMNS_TPRICEEXPR)
  SHARERT_CHILD_LISTS(TPriceExpr, SHARERT_CHILDREN_TPRICEEXPR, "Error ListIndex", "TPriceExpr no such list")
public:
  TPriceExpr();
  ~TPriceExpr() override;
  TBaseUndoObject* DoClone() const override;
  TPriceExprDetailList* PriceExprDetailList() const { return FDetails.get(); }
  // Sets each detail's ID to the expression's ID.
  void UpdateChildRelation();

private:
  std::unique_ptr<TPriceExprDetailList> FDetails;
};

class TPriceExprList : public TDBRecordList<TPriceExprList, TPriceExpr> {
public:
  using TDBRecordList::TDBRecordList;
  TPriceExpr* Get_PriceExpr(int32_t Id) const;
  // First expression with that BudgetRule and DEKID.
  TPriceExpr* Get_PriceExpr(int32_t BudgetRule, int32_t DekId) const;
  int32_t NewID() const;
  bool SysPrcExprExist(int32_t DekId) const;
};

// The default price expression of a project: the one of the default fee file's BudgetRule and
// DEKID (or, without a default fee file, of the project's own ones); failing that the first
// expression whose Name contains "2013年12月", else the first expression; none when there are
// no expressions.
TPriceExpr* GetDefFeePrcExpr(const TFeeMngList& FeeMngs, const TPriceExprList& PriceExprs, int32_t PrjBudgetRule,
                             int32_t PrjDEKID);
// Its ID, or -1 when there is none.
int32_t GetDefFeePrcExprID(const TFeeMngList& FeeMngs, const TPriceExprList& PriceExprs, int32_t PrjBudgetRule,
                           int32_t PrjDEKID);

// ---------------------------------------------------------------------------------------------
// Fee variables of budget items

// Attaches a fee variable to a budget item.
#define SHARERT_COLUMNS_TXMJJ_FEE(X)         \
  X(col, std::string, VarCode, {}, ckString) \
  X(col, int32_t, XMJJ_ID, 0, ckInteger)
class TXMJJ_Fee : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TXMJJ_Fee, TBaseUndoObject)
  SHARERT_COLUMNS(TXMJJ_Fee, SHARERT_COLUMNS_TXMJJ_FEE)
public:
  TXMJJ_Fee() = default;
  TBaseUndoObject* DoClone() const override { return new TXMJJ_Fee(*this); }

protected:
  TXMJJ_Fee(const TXMJJ_Fee&) = default;
};

class TXMJJ_FeeList : public TDBRecordList<TXMJJ_FeeList, TXMJJ_Fee> {
public:
  using TDBRecordList::TDBRecordList;
  // Appends a new row and returns it.
  TXMJJ_Fee* AddXMJJ_Fee(int32_t XmjjId, const std::string& Code);
  // The row of that item whose VarCode equals Code without regard to case.
  TXMJJ_Fee* GetXMJJ_Fee(int32_t XmjjId, std::string_view Code) const;
};

// Four further amounts of a fee class within a bill section, kept as unpublished storable
// doubles "HJ0" to "HJ3" after the published properties.
#define SHARERT_COLUMNS_TFYFL_HJ(X)                     \
  X(col, int32_t, FBFX_ID, 0, ckInteger)                \
  X(col, int32_t, FYFL, 0, ckInteger)                   \
  X(col, TFloatBlock<4>, HJ, {}, AddedFrom(ckFloat, 0))
class TFYFL_HJ : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TFYFL_HJ, TBaseUndoObject)
  SHARERT_COLUMNS(TFYFL_HJ, SHARERT_COLUMNS_TFYFL_HJ)
public:
  static constexpr int32_t kHJCount = 4;
  TFYFL_HJ() = default;
  TBaseUndoObject* DoClone() const override { return new TFYFL_HJ(*this); }

protected:
  TFYFL_HJ(const TFYFL_HJ&) = default;
};

class TFYFL_HJList : public TDBRecordList<TFYFL_HJList, TFYFL_HJ> {
public:
  using TDBRecordList::TDBRecordList;
  TFYFL_HJ* GetFYFL_HJ(int32_t FbfxId, int32_t Fyfl) const;
};

// ---------------------------------------------------------------------------------------------
// Calculation aids

// One entry of the price map.
struct TPriceMapRec {
  std::string Name;  // at most 27 bytes in GBK (16 for an entry of the settings file)
  int32_t Index = 0;  // the column of an entry of the settings file
  double Value = 0;
  std::string Code;  // at most 10 bytes in GBK; entries of the settings file only
};

// A plain list of named values the calculators keep beside the variable table.
class TPriceMapList {
public:
  static constexpr size_t kNameBytes = 27;
  int32_t Count() const { return int32_t(FItems.size()); }
  TPriceMapRec& Items(int32_t Index);
  const TPriceMapRec& Items(int32_t Index) const;
  // Appends an entry; the name is cut to 27 bytes in GBK (never inside a character).
  TPriceMapRec& Add(const std::string& Name, int32_t Index, double Value = 0);
  // An entry of the price map of "PriceExpr.ini": code cut to 10 bytes, name to 16, value 0.
  TPriceMapRec& AddEntry(const std::string& Code, const std::string& Name, int32_t Column);
  // The Index of the first entry whose name equals Name without regard to case, or -1.
  int32_t GetIndex(std::string_view Name) const;
  void InitValue();
  void Clear() { FItems.clear(); }

private:
  std::vector<TPriceMapRec> FItems;
};

// One special fee of a budget item.
struct TSpeciaFee {
  int32_t XMJJ_ID = 0;
  std::string VarCode;
  double Fee = 0;
};

// A plain list of special fees looked up by budget item ID.
class TSpeciaFeeList {
public:
  int32_t Count() const { return int32_t(FItems.size()); }
  TSpeciaFee& Items(int32_t Index);
  TSpeciaFee& Add(int32_t XmjjId, const std::string& VarCode = std::string(), double Fee = 0);
  // The first entry of that budget item, or none.
  TSpeciaFee* GetSpeciaFee(int32_t XmjjId);
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TSpeciaFee>> FItems;
};

}  // namespace sharert
