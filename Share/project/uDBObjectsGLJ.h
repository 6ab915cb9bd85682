// The labour, material and machine resources of a unit project: the resource summary
// (TGLJHZ, one record per resource key = code + supplying party) with its mix ratios, the
// composition rows of budget items, the fee-file summaries, machine sub-items, calculation
// expressions of resources, market prices and the user's resource classes. Records refer to
// summary records by key, never by pointer in stored data.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Share/project/uDBObjectsFee.h"
#include "Share/undo/UndoClasses.h"

namespace sharert {

class TDataSet;
class TGLJHZ;
class TGLJHZList;

// Table helpers of the legacy readers and writers: the first Count properties of Obj (in
// index order) by their column names. Loading skips absent and null fields; writing appends a
// row, sets the fields the data set has and posts it; copying sets every property of Dest
// that has the same name.
void LoadRecordFromDataSet(TBaseUndoObject* Obj, TDataSet* DataSet, int32_t Count);
void WriteRecordToDataSet(const TBaseUndoObject* Obj, TDataSet* DataSet, int32_t Count);
void CopyRecordByName(const TBaseUndoObject* Source, TCustomObject* Dest, int32_t Count);

// ---------------------------------------------------------------------------------------------
// Mix ratios

// One component of a mixture (concrete, mortar...): the mixture's key, the component's key
// and the component's quantity per unit of mixture.
#define SHARERT_COLUMNS_TGLJPHB(X)            \
  X(col, int32_t, ID, 0, ckInteger)           \
  X(col, std::string, GLJBH, {}, ckString)    \
  X(col, int32_t, GYF, 0, ckInteger)          \
  X(col, std::string, PHBCL_BH, {}, ckString) \
  X(col, int32_t, PHBCL_GYF, 0, ckInteger)    \
  X(col, double, GCL, 0, ckFloat)
class TGLJPHB : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TGLJPHB, TBaseUndoObject)
  SHARERT_COLUMNS(TGLJPHB, SHARERT_COLUMNS_TGLJPHB)
public:
  TGLJPHB() = default;
  explicit TGLJPHB(TGLJHZList* AGLJHZList) : FGLJHZList(AGLJHZList) {}

  TBaseUndoObject* DoClone() const override;
  // The summary record of the component (PHBCL_BH, PHBCL_GYF); none without a summary list.
  TGLJHZ* Get_GLJHZ() const;
  TGLJHZList* GLJHZList() const { return FGLJHZList; }
  void SetGLJHZList(TGLJHZList* Value) { FGLJHZList = Value; }

private:
  TGLJHZList* FGLJHZList = nullptr;
};

class TPHBList : public TDBRecordList<TPHBList, TGLJPHB> {
public:
  using TDBRecordList::TDBRecordList;
  // The first row of that component: code compared exactly.
  TGLJPHB* Get_PHB(std::string_view Code, int32_t Gyf) const;
  TGLJPHB* Get_PHB(int32_t Id) const;
  // Deletes the first row with that ID; false when there is none.
  bool DeleteItem(int32_t Id);
};

// ---------------------------------------------------------------------------------------------
// The resource summary

// One resource of the project: its key, names, quantities and prices, and the mix-ratio rows
// of a mixture (the record's only child list for undo, kind 0 "PHBList").
#define SHARERT_COLUMNS_TGLJHZ(X)                     \
  X(col, std::string, GLJBH, {}, ckString)            \
  X(col, int32_t, GYF, 0, ckInteger)                  \
  X(col, std::string, GLJMC, {}, ckString)            \
  X(col, std::string, GLJMC_SX, {}, ckString)         \
  X(col, std::string, GG, {}, ckString)               \
  X(col, double, GCL, 0, ckFloat)                     \
  X(col, int32_t, GLLX, 0, ckSmallint)                \
  X(col, std::string, DW, {}, ckString)               \
  X(col, double, DEDJ, 0, ckFloat)                    \
  X(col, double, XXDJ, 0, ckFloat)                    \
  X(col, double, GYJ, 0, ckFloat)                     \
  X(col, double, YSJ, 0, ckFloat)                     \
  X(col, double, JSJ, 0, ckFloat)                     \
  X(col, double, GSJ, 0, ckFloat)                     \
  X(col, double, JC, 0, ckFloat)                      \
  X(col, double, HJ, 0, ckFloat)                      \
  X(col, int32_t, SCBH, 0, ckInteger)                 \
  X(col, double, SCXS, 0, ckFloat)                    \
  X(col, bool, SFTC, false, ckBoolean)                \
  X(col, bool, SFFJ, false, ckBoolean)                \
  X(col, bool, ZDTJ, true, ckBoolean)                 \
  X(col, bool, ZYCL, false, ckBoolean)                \
  X(col, std::string, SCD, {}, ckString)              \
  X(col, std::string, SCCJ, {}, ckString)             \
  X(col, double, CSXM_GCL, 0, ckFloat)                \
  X(col, double, STXM_GCL, 0, ckFloat)                \
  X(col, double, QTXM_GCL, 0, ckFloat)                \
  X(col, int32_t, CKDEKID, 0, ckInteger)              \
  X(col, std::string, CKGLJBH, {}, ckString)          \
  X(col, double, CBFL, 0, ckFloat)                    \
  X(col, int32_t, Sequence, 0, ckInteger)             \
  X(col, bool, Visible, false, ckBoolean)             \
  X(col, double, WasteRate, 0, ckFloat)               \
  X(col, double, PB_GCL, 0, ckFloat)                  \
  X(col, bool, DelFlag, false, ckBoolean)             \
  X(col, bool, ZGJCL, false, ckBoolean)               \
  X(col, std::string, ZGJCLCode, {}, ckString)        \
  X(col, std::string, ExamMaterialCode, {}, ckString) \
  X(col, std::string, ExamJGCLCode, {}, ckString)     \
  X(col, std::string, ExamYGCLCode, {}, ckString)     \
  X(col, double, Tender_GCL, 0, ckFloat)              \
  X(col, bool, isManualedZYCL, false, ckBoolean)      \
  X(col, int32_t, GLJFL, 0, ckInteger)                \
  X(col, double, YSJL, 5.0, ckFloat)                  \
  X(col, bool, LockPrice, false, ckBoolean)           \
  X(col, int32_t, FYFL, 0, ckInteger)                 \
  X(col, bool, LockDeHL, false, ckBoolean)            \
  X(col, bool, NotCalYH, false, ckBoolean)            \
  X(col, bool, SFBC, false, ckBoolean)                \
  X(col, int32_t, AuditStatus, 0, ckInteger)          \
  X(col, std::string, AuditRemark, {}, ckString)      \
  X(col, double, AdjustXS, 1.0, ckFloat)              \
  X(col, bool, JDYG, false, ckBoolean)                \
  X(col, bool, HaveOnlineQry, false, ckBoolean)
#define SHARERT_CHILDREN_TGLJHZ(L) L(PHBList)
class TGLJHZ : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TGLJHZ, TBaseUndoObject)
  SHARERT_COLUMNS(TGLJHZ, SHARERT_COLUMNS_TGLJHZ)
  SHARERT_CHILD_LISTS(TGLJHZ, SHARERT_CHILDREN_TGLJHZ, "TGLJHZ no such list", "TGLJHZ no such list")
public:
  TGLJHZ();
  ~TGLJHZ() override;

  TPHBList* PHBList() const { return FPHBList.get(); }

  TBaseUndoObject* DoClone() const override;
  // Same prices (within 0.0001), names, sizes (GG), units and mix ratios. Sorts both
  // mix-ratio lists by component key, and leaves them so.
  bool EqualTo(TGLJHZ* Other);
  // Every published column the data set has, by name (the legacy summary table).
  void LoadFromGLJHZ(TDataSet* DataSet);
  // Appends a row with the values of the published properties and posts it.
  void WriteToGLJHZ(TDataSet* DataSet);
  // Copies the published properties into a library record that has them (by name).
  void WriteToSysGLJHZ(TCustomObject* Record) const;

private:
  std::unique_ptr<TPHBList> FPHBList;
};

class TGLJHZList : public TDBRecordList<TGLJHZList, TGLJHZ> {
public:
  using TDBRecordList::TDBRecordList;

  // The first record of that party whose code equals Code without regard to case.
  TGLJHZ* Get_GLJHZ(std::string_view Code, int32_t Gyf) const;
  // The contractor's record of that code, else the client's.
  TGLJHZ* Get_GLJHZ(std::string_view Code) const;
  // The first record whose name, size (GG) and unit all equal these (case-blind).
  TGLJHZ* Get_GLJHZ(std::string_view Name, std::string_view Size, std::string_view Unit) const;
  // A code not used under either party: Code without a numbered "_n" suffix, then "_1", "_2"...
  std::string GetNewBH(const std::string& Code) const;
  // By party, then code (case-blind).
  void FullSort();
  // By total descending, equal totals by code (case-blind).
  void SortByHJDesc();
  // Points every mix-ratio row of every record at this list (after records were copied from
  // another project).
  void RelinkMixRatios();
};

// ---------------------------------------------------------------------------------------------
// Composition rows of budget items

// One resource consumed by a budget item: the resource key and its quantity per unit of the
// item. The audit counterpart is a run-time link only (set by TGLJGCList::LinkToAudit).
#define SHARERT_COLUMNS_TGLJGC(X)          \
  X(col, int32_t, ID, 0, ckInteger)        \
  X(col, std::string, GLJBH, {}, ckString) \
  X(col, int32_t, GYF, 0, ckInteger)       \
  X(col, double, GCL, 0, ckFloat)          \
  X(col, int32_t, GLLX, 0, ckSmallint)     \
  X(col, double, DJ, 0, NotStored(ckFloat)) \
  X(col, int32_t, FXBH, 0, ckInteger)      \
  X(col, int32_t, Sequence, 0, ckInteger)  \
  X(col, bool, Visible, false, ckBoolean)  \
  X(col, bool, LockGCL, false, ckBoolean)  \
  X(col, int32_t, XMJJ_ID, 0, ckInteger)   \
  X(col, int32_t, HSLX, 0, ckInteger)      \
  X(col, double, BaseGCL, 0, ckFloat)      \
  X(col, bool, CalTotal, true, ckBoolean)
class TGLJGC : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TGLJGC, TBaseUndoObject)
  SHARERT_COLUMNS(TGLJGC, SHARERT_COLUMNS_TGLJGC)
public:
  TGLJGC() = default;
  explicit TGLJGC(TGLJHZList* AGLJHZList) : FGLJHZList(AGLJHZList) {}

  TBaseUndoObject* DoClone() const override;
  TGLJHZ* Get_GLJHZ() const;
  TGLJHZList* GLJHZList() const { return FGLJHZList; }
  void SetGLJHZList(TGLJHZList* Value) { FGLJHZList = Value; }
  TGLJGC* AuditGLJGC() const { return FAuditGLJGC; }
  void SetAuditGLJGC(TGLJGC* Value) { FAuditGLJGC = Value; }

private:
  TGLJHZList* FGLJHZList = nullptr;
  TGLJGC* FAuditGLJGC = nullptr;
};

class TGLJGCList : public TDBRecordList<TGLJGCList, TGLJGC> {
public:
  using TDBRecordList::TDBRecordList;

  TGLJGC* Get_GLJGC(int32_t Id) const;
  // The first row of that code, compared without regard to case, either party.
  TGLJGC* Get_GLJGC(std::string_view Code) const;
  // The first row of exactly that code and party.
  TGLJGC* Get_GLJGC(std::string_view Code, int32_t Gyf) const;
  bool DeleteItem(int32_t Id);
  int32_t NewID() const;
  int32_t GetMaxSequence() const;
  // Inserts Row at its place by Sequence (before the first row with a greater Sequence,
  // found by bisection); the list's own ordering rule is left as it was.
  void InsGLJGC(TGLJGC* Row);
  // Each row's audit counterpart: the row of Other with the same code and party, else the
  // first with the same code (case-blind), else none.
  void LinkToAudit(TGLJGCList* Other);
  void SetGLJHZList(TGLJHZList* Value);
};

// ---------------------------------------------------------------------------------------------
// Fee-file summaries

// A resource's quantities within one fee file (child of a fee file manager).
#define SHARERT_COLUMNS_TFEEFILEGLJHZ(X)   \
  X(col, int32_t, FeeFileID, 0, ckInteger) \
  X(col, std::string, GLJBH, {}, ckString) \
  X(col, int32_t, GYF, 0, ckInteger)       \
  X(col, double, GCL, 0, ckFloat)          \
  X(col, double, CSXM_GCL, 0, ckFloat)     \
  X(col, double, STXM_GCL, 0, ckFloat)     \
  X(col, double, QTXM_GCL, 0, ckFloat)     \
  X(col, double, PB_GCL, 0, ckFloat)
class TFeeFileGljhz : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TFeeFileGljhz, TBaseUndoObject)
  SHARERT_COLUMNS(TFeeFileGljhz, SHARERT_COLUMNS_TFEEFILEGLJHZ)
public:
  TFeeFileGljhz() = default;
  explicit TFeeFileGljhz(TGLJHZList* AGLJHZList) : FGLJHZList(AGLJHZList) {}

  TBaseUndoObject* DoClone() const override;
  TGLJHZ* Get_GLJHZ() const;
  TGLJHZList* GLJHZList() const { return FGLJHZList; }
  void SetGLJHZList(TGLJHZList* Value) { FGLJHZList = Value; }

private:
  TGLJHZList* FGLJHZList = nullptr;
};

class TFeeFileGljhzList : public TDBRecordList<TFeeFileGljhzList, TFeeFileGljhz> {
public:
  using TDBRecordList::TDBRecordList;
  // The first row of exactly that code and party.
  TFeeFileGljhz* GetFeeFileGljhz(std::string_view Code, int32_t Gyf) const;
  void SetGLJHZList(TGLJHZList* Value);
};

// ---------------------------------------------------------------------------------------------
// Machine sub-items

// One resource of a machine sub-item; always the contractor's resource.
#define SHARERT_COLUMNS_TJXZMGC(X)         \
  X(col, int32_t, ID, 0, ckInteger)        \
  X(col, std::string, GLJBH, {}, ckString) \
  X(col, double, GCL, 0, ckFloat)          \
  X(col, int32_t, GLLX, 0, ckSmallint)     \
  X(col, int32_t, DELX, 0, ckInteger)      \
  X(col, std::string, GLJMC, {}, ckString) \
  X(col, std::string, DW, {}, ckString)
class TJXZMGC : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TJXZMGC, TBaseUndoObject)
  SHARERT_COLUMNS(TJXZMGC, SHARERT_COLUMNS_TJXZMGC)
public:
  TJXZMGC() = default;
  explicit TJXZMGC(TGLJHZList* AGLJHZList) : FGLJHZList(AGLJHZList) {}

  TBaseUndoObject* DoClone() const override;
  // The summary record of (GLJBH, contractor).
  TGLJHZ* Get_GLJHZ() const;
  TGLJHZList* GLJHZList() const { return FGLJHZList; }
  void SetGLJHZList(TGLJHZList* Value) { FGLJHZList = Value; }

private:
  TGLJHZList* FGLJHZList = nullptr;
};

class TJXZMGCList : public TDBRecordList<TJXZMGCList, TJXZMGC> {
public:
  using TDBRecordList::TDBRecordList;
  void SetGLJHZList(TGLJHZList* Value);
};

// A machine sub-item (the machine part of a quota item priced on its own) with its resource
// rows (child kind 0, "JXZMGCList").
#define SHARERT_COLUMNS_TJXZM(X)                    \
  X(col, int32_t, ID, 0, ckInteger)                 \
  X(col, std::string, ZMBH, {}, ckString)           \
  X(col, std::string, ZMMC, {}, ckString)           \
  X(col, std::string, DW, {}, ckString)             \
  X(col, int32_t, DELX, 0, ckInteger)               \
  X(col, int32_t, CKDEKID, 0, ckInteger)            \
  X(col, int32_t, CKZMID, 0, ckInteger)             \
  X(col, bool, isCSDE, false, ckBoolean)            \
  X(col, std::string, CSFYKeyStr, {}, ckString)     \
  X(col, std::string, CSFBKeyStr, {}, ckString)     \
  X(col, int32_t, XMJJ_ID, 0, ckInteger)            \
  X(col, int32_t, XMJJ_PID, 0, ckInteger)           \
  X(col, int32_t, SpecialtyTypeChild, 0, ckInteger)
#define SHARERT_CHILDREN_TJXZM(L) L(JXZMGCList)
class TJXZM : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TJXZM, TBaseUndoObject)
  SHARERT_COLUMNS(TJXZM, SHARERT_COLUMNS_TJXZM)
  SHARERT_CHILD_LISTS(TJXZM, SHARERT_CHILDREN_TJXZM, "TJXZM no such list", "TJXZM no such list")
public:
  TJXZM();
  ~TJXZM() override;

  TJXZMGCList* JXZMGCList() const { return FJXZMGCList.get(); }
  TBaseUndoObject* DoClone() const override;

private:
  std::unique_ptr<TJXZMGCList> FJXZMGCList;
};

class TJXZMList : public TDBRecordList<TJXZMList, TJXZM> {
public:
  using TDBRecordList::TDBRecordList;
  TJXZM* FindJXZM(int32_t Id) const;
  // The first sub-item with exactly that code, library item and measure flag, and, for a
  // measure sub-item, that budget-item parent (Tag).
  TJXZM* FindJXZM(std::string_view Code, int32_t LibraryZmId, bool IsCsde, int32_t Tag) const;
  int32_t NewID() const;
};

// Links a budget item to a machine sub-item. State is a run-time mark of the editing views.
#define SHARERT_COLUMNS_TJXZM_GLDE(X)    \
  X(col, int32_t, XMJJ_ID, 0, ckInteger) \
  X(col, int32_t, JXZM_ID, 0, ckInteger) \
  X(col, bool, Enabled, true, ckBoolean)
class TJXZM_GLDE : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TJXZM_GLDE, TBaseUndoObject)
  SHARERT_COLUMNS(TJXZM_GLDE, SHARERT_COLUMNS_TJXZM_GLDE)
public:
  uint8_t State = 0;
  TBaseUndoObject* DoClone() const override;
};

class TJXZM_GLDEList : public TDBRecordList<TJXZM_GLDEList, TJXZM_GLDE> {
public:
  using TDBRecordList::TDBRecordList;
  // A new enabled link, appended.
  TJXZM_GLDE* AddRow(int32_t XmjjId, int32_t JxzmId);
  TJXZM_GLDE* GetJXZM_GLDE(int32_t XmjjId, int32_t JxzmId) const;
  // Clears List, then adds the links of the sub-item / of the budget item.
  void LoadXMJJ_JXZM(int32_t JxzmId, TCustomObjList* List) const;
  void LoadJXZM_XMJJ(int32_t XmjjId, TCustomObjList* List) const;
  void InitState();
  void DeleteItem(TJXZM_GLDE* Row);
};

// ---------------------------------------------------------------------------------------------
// Calculation expressions of resources

#define SHARERT_COLUMNS_TGLJHZ_CALEXPR(X)        \
  X(col, int32_t, ID, 0, ckInteger)              \
  X(col, int32_t, PID, 0, ckInteger)             \
  X(col, std::string, GLJBH, {}, ckString)       \
  X(col, std::string, VarCode, {}, ckString)     \
  X(col, std::string, Name, {}, ckString)        \
  X(col, std::string, CalExpr, {}, ckString)     \
  X(col, double, Value, 0, ckFloat)              \
  X(col, int32_t, Sequence, 0, ckInteger)        \
  X(col, std::string, RelateGLJBH, {}, ckString) \
  X(col, bool, ZDTJ, false, ckBoolean)           \
  X(col, double, Tariff, 0, ckFloat)             \
  X(col, std::string, Remark, {}, ckString)
class TGLJHZ_CalExpr : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TGLJHZ_CalExpr, TBaseUndoObject)
  SHARERT_COLUMNS(TGLJHZ_CalExpr, SHARERT_COLUMNS_TGLJHZ_CALEXPR)
public:
  TBaseUndoObject* DoClone() const override;
};

class TGLJHZ_CalExprList : public TDBRecordList<TGLJHZ_CalExprList, TGLJHZ_CalExpr> {
public:
  using TDBRecordList::TDBRecordList;
};

// ---------------------------------------------------------------------------------------------
// Market prices

// A market (information) price of a resource; DEKID lists the libraries it is valid for,
// separated by ",".
#define SHARERT_COLUMNS_TMARKETPRICE(X)    \
  X(col, std::string, GLJBH, {}, ckString) \
  X(col, std::string, DEKID, {}, ckString) \
  X(col, std::string, GLJMC, {}, ckString) \
  X(col, std::string, GG, {}, ckString)    \
  X(col, double, XXDJ, 0, ckFloat)         \
  X(col, std::string, DW, {}, ckString)
class TMarketPrice : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TMarketPrice, TBaseUndoObject)
  SHARERT_COLUMNS(TMarketPrice, SHARERT_COLUMNS_TMARKETPRICE)
public:
  TBaseUndoObject* DoClone() const override;
};

class TMarketPriceList : public TDBRecordList<TMarketPriceList, TMarketPrice> {
public:
  using TDBRecordList::TDBRecordList;
};

// An information-price file chosen for the project. Value holds the file's weight (or its
// term text) as text.
#define SHARERT_COLUMNS_TMKTPRCFILE(X)        \
  X(col, std::string, FileName, {}, ckString) \
  X(col, std::string, Value, {}, ckString)    \
  X(col, std::string, Catalog, {}, ckString)
class TMktPrcFile : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TMktPrcFile, TBaseUndoObject)
  SHARERT_COLUMNS(TMktPrcFile, SHARERT_COLUMNS_TMKTPRCFILE)
public:
  // The weight: Value read as a number, 0 when it is none.
  double GetRate() const;
  // Value := the shortest decimal text of the weight.
  void SetRate(double Rate);
  TBaseUndoObject* DoClone() const override;
};

class TMktPrcFileList : public TDBRecordList<TMktPrcFileList, TMktPrcFile> {
public:
  using TDBRecordList::TDBRecordList;
};

// A period of information prices with its weight. Dates keep only year and month and read
// back as the first day of that month; the weight is stored in the column "Value".
#define SHARERT_COLUMNS_TMKTPRCRANGE(X)      \
  X(prop, double, StartDate, 0, ckFloat)     \
  X(prop, double, EndDate, 0, ckFloat)       \
  X(col, double, Rate, 0, Renamed(ckFloat, "Value")) \
  X(col, std::string, Catalog, {}, ckString)
class TMktPrcRange : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TMktPrcRange, TBaseUndoObject)
  SHARERT_COLUMNS(TMktPrcRange, SHARERT_COLUMNS_TMKTPRCRANGE)
public:

  // 0 (no date) while year or month is not set.
  double GetStartDate() const { return MonthToDate(StartYear, StartMonth); }
  void SetStartDate(double Value) { DateToMonth(Value, StartYear, StartMonth); }
  double GetEndDate() const { return MonthToDate(EndYear, EndMonth); }
  void SetEndDate(double Value) { DateToMonth(Value, EndYear, EndMonth); }

  int16_t StartYear = 0, StartMonth = 0;
  int16_t EndYear = 0, EndMonth = 0;
  TBaseUndoObject* DoClone() const override;

private:
  static double MonthToDate(int16_t Year, int16_t Month);
  static void DateToMonth(double Date, int16_t& Year, int16_t& Month);
};

class TMktPrcRangeList : public TDBRecordList<TMktPrcRangeList, TMktPrcRange> {
public:
  using TDBRecordList::TDBRecordList;
};

// ---------------------------------------------------------------------------------------------
// User resource classes

// A resource class the user defines (label, kind, variable code, condition); its members are
// the TUserGLJFLDetail rows with the same ID. Lable and FLType are stored as "Label"/"Type".
#define SHARERT_COLUMNS_TUSERGLJFL(X)          \
  X(col, int32_t, ID, 0, ckInteger)            \
  X(col, std::string, Lable, {}, Renamed(ckString, "Label")) \
  X(col, int32_t, FLType, 0, Renamed(ckInteger, "Type")) \
  X(col, std::string, VarCode, {}, ckString)   \
  X(col, std::string, Condition, {}, ckString)
class TUserGLJFL : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TUserGLJFL, TBaseUndoObject)
  SHARERT_COLUMNS(TUserGLJFL, SHARERT_COLUMNS_TUSERGLJFL)
public:
  TBaseUndoObject* DoClone() const override;
};

class TUserGLJFLList : public TDBRecordList<TUserGLJFLList, TUserGLJFL> {
public:
  using TDBRecordList::TDBRecordList;
};

// One resource that belongs to the user resource class ID.
#define SHARERT_COLUMNS_TUSERGLJFLDETAIL(X) \
  X(col, int32_t, ID, 0, ckInteger)         \
  X(col, std::string, GLJBH, {}, ckString)  \
  X(col, int32_t, GYF, 0, ckInteger)
class TUserGLJFLDetail : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TUserGLJFLDetail, TBaseUndoObject)
  SHARERT_COLUMNS(TUserGLJFLDetail, SHARERT_COLUMNS_TUSERGLJFLDETAIL)
public:
  TBaseUndoObject* DoClone() const override;
};

class TUserGLJFLDetailList : public TDBRecordList<TUserGLJFLDetailList, TUserGLJFLDetail> {
public:
  using TDBRecordList::TDBRecordList;
};

}  // namespace sharert
