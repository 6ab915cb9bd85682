// The smaller tables of a unit project: project information, phases of a staged project, price
// analyses (with their stored byte stream), item notes and features, quantity rows, replacement
// records, examination lists, audit links between a submitted project and its reviewed copy,
// attached documents and stored byte contents.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Share/platform/Streams.h"
#include "Share/project/uDBObjectsFee.h"
#include "Share/project/uDBObjectsXMJJ.h"

namespace sharert {

class TParamXMJJList;

// ---------------------------------------------------------------------------------------------
// Project information and options

// The single project record; DEKID/QDKID select the quota and bill libraries, AuditRole
// non-zero marks the reviewer's copy, GuidInfo is the project's GUID text.
#define SHARERT_COLUMNS_TPRJINFO(X)                   \
  X(col, std::string, PrjCode, {}, ckString)          \
  X(col, std::string, PrjName, {}, ckString)          \
  X(col, int32_t, DEKID, 0, ckInteger)                \
  X(col, std::string, DEKName, {}, ckString)          \
  X(col, int32_t, QDKID, 0, ckInteger)                \
  X(col, std::string, QDKMC, {}, ckString)            \
  X(col, int32_t, BudgetMethod, 0, ckSmallint)        \
  X(col, int32_t, SpecialtyType, 0, ckSmallint)       \
  X(col, int32_t, PrjType, 0, ckSmallint)             \
  X(col, int32_t, RegionId, 0, ckInteger)             \
  X(col, int32_t, BudgetType, 0, ckInteger)           \
  X(col, int32_t, FeeFileID, 0, ckSmallint)           \
  X(col, std::string, FeeFileName, {}, ckString)      \
  X(col, int32_t, BudgetRule, 0, ckSmallint)          \
  X(col, std::string, MarketPrice, {}, ckString)      \
  X(col, double, BuildArea, 0, ckFloat)               \
  X(col, double, MoneyTotal, 0, ckFloat)              \
  X(col, std::string, Capitalization, {}, ckString)   \
  X(col, std::string, PassWord, {}, ckString)         \
  X(col, std::string, ReadOnlyPassWord, {}, ckString) \
  X(col, int32_t, TenderType, 0, ckInteger)           \
  X(col, int32_t, MktPrcType, 0, ckSmallint)          \
  X(col, int32_t, WageAdjustPlan, 0, ckInteger)       \
  X(col, int32_t, DQID, 0, ckInteger)                 \
  X(col, int32_t, BZSMContentID, 0, ckInteger)        \
  X(col, std::string, AQWMSGBZ, {}, ckString)         \
  X(col, std::string, AQWMSGBZComment, {}, ckString)  \
  X(col, std::string, LastQryArea, {}, ckString)      \
  X(col, std::string, JFDQ, {}, ckString)             \
  X(col, int32_t, AuditStatus, 0, ckInteger)          \
  X(col, std::string, DW, {}, ckString)               \
  X(col, int32_t, ZB_ZYLX, 0, ckInteger)              \
  X(col, bool, ZB_isDTGS, false, ckBoolean)           \
  X(col, int32_t, AuditRole, 0, ckInteger)            \
  X(col, bool, UseNewVerXXJ, false, ckBoolean)        \
  X(col, std::string, GuidInfo, {}, ckString)
class TPrjInfo : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TPrjInfo, TBaseUndoObject)
  SHARERT_COLUMNS(TPrjInfo, SHARERT_COLUMNS_TPRJINFO)
public:
  TPrjInfo() = default;
  TBaseUndoObject* DoClone() const override { return new TPrjInfo(*this); }
  // Reads the columns of the legacy project-information table by name.
  void LoadFromPrjInfo(TDataSet* DataSet) { LoadFromDataSet(DataSet); }

protected:
  TPrjInfo(const TPrjInfo&) = default;
};

// The single version record; FileType is "Zel4" for unit projects.
#define SHARERT_COLUMNS_TVERSION(X)            \
  X(col, int32_t, VersionNumber, 0, ckInteger) \
  X(col, std::string, FileType, {}, ckString)
class TVersion : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TVersion, TBaseUndoObject)
  SHARERT_COLUMNS(TVersion, SHARERT_COLUMNS_TVERSION)
public:
  TVersion() = default;
  TBaseUndoObject* DoClone() const override { return new TVersion(*this); }

protected:
  TVersion(const TVersion&) = default;
};

// Additional project information: a tree of name/value rows.
#define SHARERT_COLUMNS_TPRJADDINFO(X)        \
  X(col, int32_t, ID, 0, ckInteger)           \
  X(col, int32_t, PID, 0, ckInteger)          \
  X(col, std::string, Name, {}, ckString)     \
  X(col, std::string, Value, {}, ckString)    \
  X(col, std::string, VarCode, {}, ckString)  \
  X(col, int32_t, Sequence, 0, ckInteger)     \
  X(col, std::string, Comment, {}, ckString)  \
  X(col, bool, AddFlag, false, ckBoolean)     \
  X(col, bool, Visible, false, ckBoolean)     \
  X(col, int32_t, DataType, 0, ckInteger)     \
  X(col, bool, IsNecessary, false, ckBoolean)
class TPrjAddInfo : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TPrjAddInfo, TBaseUndoObject)
  SHARERT_COLUMNS(TPrjAddInfo, SHARERT_COLUMNS_TPRJADDINFO)
public:
  TPrjAddInfo() = default;
  TBaseUndoObject* DoClone() const override { return new TPrjAddInfo(*this); }

protected:
  TPrjAddInfo(const TPrjAddInfo&) = default;
};

class TPrjAddInfoList : public TDBRecordList<TPrjAddInfoList, TPrjAddInfo> {
public:
  using TDBRecordList::TDBRecordList;
};

// The structure string of a variable-structure detail table.
#define SHARERT_COLUMNS_TDETAILTABLEINFO(X)    \
  X(col, std::string, TableName, {}, ckString) \
  X(col, std::string, Structon, {}, ckString)
class TDetailTableInfo : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TDetailTableInfo, TBaseUndoObject)
  SHARERT_COLUMNS(TDetailTableInfo, SHARERT_COLUMNS_TDETAILTABLEINFO)
public:
  TDetailTableInfo() = default;
  TBaseUndoObject* DoClone() const override { return new TDetailTableInfo(*this); }

protected:
  TDetailTableInfo(const TDetailTableInfo&) = default;
};

class TDetailTableInfoList : public TDBRecordList<TDetailTableInfoList, TDetailTableInfo> {
public:
  using TDBRecordList::TDBRecordList;
};

// ---------------------------------------------------------------------------------------------
// Phases of a staged project

#define SHARERT_COLUMNS_TPRJPHASE(X)                  \
  X(col, int32_t, ID, 0, ckInteger)                   \
  X(col, std::string, Name, {}, ckString)             \
  X(col, int32_t, MktPrcType, 0, ckSmallint)          \
  X(col, std::string, MarketPrice, {}, ckString)      \
  X(col, std::string, MktPrcData, {}, ckString)       \
  X(col, bool, isCurr, false, ckBoolean)              \
  X(col, double, MoneyTotal, 0, ckFloat)              \
  X(col, std::string, Capitalization, {}, ckString)   \
  X(col, std::string, Remark, {}, ckString)           \
  X(col, double, StartDate, 0, ckDateTime)            \
  X(col, double, EndDate, 0, ckDateTime)              \
  X(col, int32_t, Locked, 0, ckInteger)               \
  X(col, int32_t, PID, 0, ckInteger)                  \
  X(col, double, TotalFinishRate, 0, ckFloat)         \
  X(col, bool, Visible, false, ckBoolean)             \
  X(col, int32_t, Sequence, 0, ckInteger)             \
  X(col, bool, isInitialized, false, ckBoolean)       \
  X(col, bool, ShowPhaseHJ, false, ckBoolean)         \
  X(col, bool, ShowTotalFinishRate, false, ckBoolean)
class TPrjPhase : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TPrjPhase, TBaseUndoObject)
  SHARERT_COLUMNS(TPrjPhase, SHARERT_COLUMNS_TPRJPHASE)
public:
  TPrjPhase() = default;
  TBaseUndoObject* DoClone() const override { return new TPrjPhase(*this); }

protected:
  TPrjPhase(const TPrjPhase&) = default;
};

class TPrjPhaseList : public TDBRecordList<TPrjPhaseList, TPrjPhase> {
public:
  using TDBRecordList::TDBRecordList;
  TPrjPhase* Get_PrjPhase(int32_t Id) const;
};

// A budget item's quantity and amounts in one phase.
#define SHARERT_COLUMNS_TPRJPHASEXMJJ(X)    \
  X(col, int32_t, PhaseID, 0, ckInteger)    \
  X(col, int32_t, XMJJ_ID, 0, ckInteger)    \
  X(col, std::string, GCLBDS, {}, ckString) \
  X(col, double, DWGCL, 0, ckFloat)         \
  X(col, double, GCL, 0, ckFloat)           \
  X(col, double, DJ, 0, ckFloat)            \
  X(col, double, HJ, 0, ckFloat)
class TPrjPhaseXMJJ : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TPrjPhaseXMJJ, TBaseUndoObject)
  SHARERT_COLUMNS(TPrjPhaseXMJJ, SHARERT_COLUMNS_TPRJPHASEXMJJ)
public:
  TPrjPhaseXMJJ() = default;
  TBaseUndoObject* DoClone() const override { return new TPrjPhaseXMJJ(*this); }

protected:
  TPrjPhaseXMJJ(const TPrjPhaseXMJJ&) = default;
};

class TPrjPhaseXMJJList : public TDBRecordList<TPrjPhaseXMJJList, TPrjPhaseXMJJ> {
public:
  using TDBRecordList::TDBRecordList;
  TPrjPhaseXMJJ* GetPhaseXMJJ(int32_t PhaseId, int32_t XmjjId) const;
};

// A resource's prices and quantity in one phase.
#define SHARERT_COLUMNS_TPRJPHASEGLJHZ(X)  \
  X(col, int32_t, PhaseId, 0, ckInteger)   \
  X(col, std::string, GLJBH, {}, ckString) \
  X(col, int32_t, GYF, 0, ckInteger)       \
  X(col, double, XXDJ, 0, ckFloat)         \
  X(col, double, DEDJ, 0, ckFloat)         \
  X(col, double, GCL, 0, ckFloat)
class TPrjPhaseGLJHZ : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TPrjPhaseGLJHZ, TBaseUndoObject)
  SHARERT_COLUMNS(TPrjPhaseGLJHZ, SHARERT_COLUMNS_TPRJPHASEGLJHZ)
public:
  TPrjPhaseGLJHZ() = default;
  TBaseUndoObject* DoClone() const override { return new TPrjPhaseGLJHZ(*this); }

protected:
  TPrjPhaseGLJHZ(const TPrjPhaseGLJHZ&) = default;
};

class TPrjPhaseGLJHZList : public TDBRecordList<TPrjPhaseGLJHZList, TPrjPhaseGLJHZ> {
public:
  using TDBRecordList::TDBRecordList;
  // The code is compared exactly.
  TPrjPhaseGLJHZ* GetPhaseGLJHZ(int32_t PhaseId, std::string_view Code, int32_t Gyf) const;
};

// A fee row's amount in one phase.
#define SHARERT_COLUMNS_TPRJPHASEFEEFILE(X) \
  X(col, int32_t, PhaseID, 0, ckInteger)    \
  X(col, int32_t, FeeFileID, 0, ckInteger)  \
  X(col, int32_t, ID, 0, ckInteger)         \
  X(col, double, Fee, 0, ckFloat)
class TPrjPhaseFeeFile : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TPrjPhaseFeeFile, TBaseUndoObject)
  SHARERT_COLUMNS(TPrjPhaseFeeFile, SHARERT_COLUMNS_TPRJPHASEFEEFILE)
public:
  TPrjPhaseFeeFile() = default;
  TBaseUndoObject* DoClone() const override { return new TPrjPhaseFeeFile(*this); }

protected:
  TPrjPhaseFeeFile(const TPrjPhaseFeeFile&) = default;
};

class TPrjPhaseFeeFileList : public TDBRecordList<TPrjPhaseFeeFileList, TPrjPhaseFeeFile> {
public:
  using TDBRecordList::TDBRecordList;
  TPrjPhaseFeeFile* GetPhaseFeeFile(int32_t PhaseId, int32_t FeeFileId, int32_t Id) const;
};

#define SHARERT_COLUMNS_TPRJPHASEMARKETPRICEDATE(X) \
  X(col, double, StartDate, 0, ckDateTime)          \
  X(col, double, EndDate, 0, ckDateTime)            \
  X(col, double, Value, 0, ckFloat)                 \
  X(col, int32_t, PhaseID, 0, ckInteger)
class TPrjPhaseMarketPriceDate : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TPrjPhaseMarketPriceDate, TBaseUndoObject)
  SHARERT_COLUMNS(TPrjPhaseMarketPriceDate, SHARERT_COLUMNS_TPRJPHASEMARKETPRICEDATE)
public:
  TPrjPhaseMarketPriceDate() = default;
  TBaseUndoObject* DoClone() const override { return new TPrjPhaseMarketPriceDate(*this); }

protected:
  TPrjPhaseMarketPriceDate(const TPrjPhaseMarketPriceDate&) = default;
};

class TPrjPhaseMarketPriceDateList : public TDBRecordList<TPrjPhaseMarketPriceDateList, TPrjPhaseMarketPriceDate> {
public:
  using TDBRecordList::TDBRecordList;
};

#define SHARERT_COLUMNS_TPRJPHASEMARKETPRICEFILE(X) \
  X(col, std::string, FileName, {}, ckString)       \
  X(col, std::string, Value, {}, ckString)          \
  X(col, int32_t, PhaseID, 0, ckInteger)
class TPrjPhaseMarketPriceFile : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TPrjPhaseMarketPriceFile, TBaseUndoObject)
  SHARERT_COLUMNS(TPrjPhaseMarketPriceFile, SHARERT_COLUMNS_TPRJPHASEMARKETPRICEFILE)
public:
  TPrjPhaseMarketPriceFile() = default;
  TBaseUndoObject* DoClone() const override { return new TPrjPhaseMarketPriceFile(*this); }

protected:
  TPrjPhaseMarketPriceFile(const TPrjPhaseMarketPriceFile&) = default;
};

class TPrjPhaseMarketPriceFileList : public TDBRecordList<TPrjPhaseMarketPriceFileList, TPrjPhaseMarketPriceFile> {
public:
  using TDBRecordList::TDBRecordList;
};

// ---------------------------------------------------------------------------------------------
// Price analysis

// A row of a price-analysis set.
#define SHARERT_COLUMNS_TPRICEANAL(X)            \
  X(col, int32_t, ID, 0, ckInteger)              \
  X(col, int32_t, PID, 0, ckInteger)             \
  X(col, std::string, OrderCode, {}, ckString)   \
  X(col, std::string, FeeName, {}, ckString)     \
  X(col, std::string, UnitStr, {}, Renamed(ckString, "UNIT"))     \
  X(col, std::string, Comment, {}, ckString)     \
  X(col, int32_t, Sequence, 0, ckInteger)        \
  X(col, bool, Visible, false, ckBoolean)        \
  X(col, bool, FixedTariff, false, ckBoolean)    \
  X(col, int32_t, PriceAnalysisID, 0, ckInteger) \
  X(col, int32_t, FeeFileID, 0, ckInteger)
class TPriceAnal : public TCustomFee {
  SHARERT_UNDO_CLASS(TPriceAnal, TCustomFee)
  SHARERT_COLUMNS(TPriceAnal, SHARERT_COLUMNS_TPRICEANAL)
public:
  TPriceAnal() : TCustomFee(ftPrcAnl) {}
  TBaseUndoObject* DoClone() const override { return new TPriceAnal(*this); }

protected:
  TPriceAnal(const TPriceAnal&) = default;
};

// The rows of a price-analysis set; a variable table of its own.
class TPriceAnalList : public TDBRecordList<TPriceAnalList, TPriceAnal, TFeeTable> {
public:
  using TDBRecordList::TDBRecordList;
  TPriceAnal* Get_PriceAnal(int32_t Id) const;
  // First row whose VarCode equals Code without regard to case.
  TPriceAnal* FindPriceAnal(std::string_view Code) const;
  void SortbySequence();
  // Replaces the rows by copies of Other's rows; a PriceAnalysisID >= 0 is given to each copy.
  void Assign(const TPriceAnalList& Other, int32_t PriceAnalysisID = -1);
  // The price-analysis stream, version 2, rows in Sequence order (the list is sorted first).
  void SaveToStream(TStream& Stream);
  void LoadFromStream(TStream& Stream);
};

// A price-analysis set; its child list (kind 0, "PriceAnalList") holds the rows.
#define SHARERT_COLUMNS_TPRCANALMNG(X)                 \
  X(col, int32_t, PriceAnalysisID, 0, ckInteger)       \
  X(col, std::string, PriceAnalysisName, {}, ckString) \
  X(col, int32_t, SysPriceAnalysisID, 0, ckInteger)    \
  X(col, int32_t, DEKID, 0, ckInteger)                 \
  X(col, int32_t, Sequence, 0, ckInteger)              \
  X(col, int32_t, ZYLB, 0, ckInteger)                  \
  X(col, int32_t, FeeFileID, 0, ckInteger)             \
  X(col, std::string, ZYFYDM, {}, ckString)
#define SHARERT_CHILDREN_TPRCANALMNG(L) L(PriceAnalList)
class TPrcAnalMng : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TPrcAnalMng, TBaseUndoObject)
  SHARERT_COLUMNS(TPrcAnalMng, SHARERT_COLUMNS_TPRCANALMNG)
  SHARERT_CHILD_LISTS(TPrcAnalMng, SHARERT_CHILDREN_TPRCANALMNG, "Error ListIndex", "TPrcAnalMng no such list")
public:
  TPrcAnalMng();
  ~TPrcAnalMng() override;
  TBaseUndoObject* DoClone() const override;
  TPriceAnalList* PriceAnalList() const { return FRows.get(); }
  // Sets PriceAnalysisID of every row to the set's own.
  void UpdateChildRelation();

private:
  std::unique_ptr<TPriceAnalList> FRows;
};

class TPrcAnalMngList : public TDBRecordList<TPrcAnalMngList, TPrcAnalMng> {
public:
  using TDBRecordList::TDBRecordList;
  TPrcAnalMng* Get_PrcAnalMng(int32_t Id) const;
  // First set with that DEKID and SysPriceAnalysisID.
  TPrcAnalMng* Get_PrcAnalMng(int32_t DekId, int32_t SysId) const;
  int32_t NewID() const;
  // The largest Sequence, at least 1.
  int32_t MaxSequence() const;
  // Removes (and frees) the sets with that PriceAnalysisID.
  void DeletePrcAnal(int32_t Id);
};

// A budget item's own price-analysis row (kind 3 of TXMJJ).
#define SHARERT_COLUMNS_TXMJJ_PRCANAL(X)       \
  X(col, int32_t, XMJJ_ID, 0, ckInteger)       \
  X(col, int32_t, ID, 0, ckInteger)            \
  X(col, int32_t, PID, 0, ckInteger)           \
  X(col, std::string, OrderCode, {}, ckString) \
  X(col, std::string, GLJBH, {}, ckString)     \
  X(col, std::string, FeeName, {}, ckString)   \
  X(col, std::string, UnitStr, {}, Renamed(ckString, "UNIT"))   \
  X(col, std::string, Comment, {}, ckString)   \
  X(col, bool, Visible, false, ckBoolean)      \
  X(col, int32_t, Sequence, 0, ckInteger)
class TXMJJ_PrcAnal : public TCustomFee {
  SHARERT_UNDO_CLASS(TXMJJ_PrcAnal, TCustomFee)
  SHARERT_COLUMNS(TXMJJ_PrcAnal, SHARERT_COLUMNS_TXMJJ_PRCANAL)
public:
  TXMJJ_PrcAnal() : TCustomFee(ftPrcAnl) {}
  TBaseUndoObject* DoClone() const override { return new TXMJJ_PrcAnal(*this); }

protected:
  TXMJJ_PrcAnal(const TXMJJ_PrcAnal&) = default;
};

// The structure string of an item's price-analysis rows in text form.
inline constexpr const char* kXMJJPrcAnalStructon =
    "{ID||PID||OrderCode||GLJBH||FeeName||Unit||Comment||Visible||VarCode||FeeExpr||Tariff||Fee||TariffExpr||Sequence}";

// The price-analysis rows of a budget item.
class TXMJJ_PrcAnalList : public TDBRecordList<TXMJJ_PrcAnalList, TXMJJ_PrcAnal, TFeeTable> {
public:
  using TDBRecordList::TDBRecordList;
  // The row whose VarCode is VarCode and whose GLJBH is Number as text, else the row with that
  // VarCode and GLJBH "-1"; none when neither exists.
  TXMJJ_PrcAnal* FindPriceAnal(std::string_view VarCode, int32_t Number) const;
  // The text forms of all rows, one after another.
  std::string ToString(const std::string& Structure) const;
  void SortbySequence();
  // The price-analysis stream: version 1 when Format is 2006, else version 2.
  void SaveToStream(TStream& Stream, int32_t Format = 0);
  // Rows read are numbered 1, 2, 3 ... in Sequence.
  void LoadFromStream(TStream& Stream);
  // The same inside the whole-stream compression wrapper (nothing at all for no rows). A
  // wrapper whose data cannot be expanded raises an Exception and leaves the rows as they are.
  void SaveToZipStream(TStream& Stream, int32_t Format = 0);
  void LoadFromZipStream(TStream& Stream);
  // Loads every "{...}" piece of Text as one new row through the record text form.
  void LoadFromString(const std::string& Text, const std::string& Structure, bool ClearFirst);
};

// ---------------------------------------------------------------------------------------------
// Item notes, features, replacements and quantity rows

// Texts of a budget item (ID is the item's ID); the audit opinion lives in braces inside
// ReformComment.
#define SHARERT_COLUMNS_TXMJJ_SM(X)                \
  X(col, int32_t, ID, 0, ckInteger)                \
  X(col, std::string, QtyCalRule, {}, ckString)    \
  X(col, std::string, JobCont, {}, ckString)       \
  X(col, std::string, ReformComment, {}, ckString) \
  X(col, std::string, XMTZ, {}, ckString)          \
  X(col, std::string, GZNR, {}, ckString)
class TXMJJ_SM : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TXMJJ_SM, TBaseUndoObject)
  SHARERT_COLUMNS(TXMJJ_SM, SHARERT_COLUMNS_TXMJJ_SM)
public:
  TXMJJ_SM() = default;
  TBaseUndoObject* DoClone() const override { return new TXMJJ_SM(*this); }

protected:
  TXMJJ_SM(const TXMJJ_SM&) = default;
};

class TXMJJ_SMList : public TDBRecordList<TXMJJ_SMList, TXMJJ_SM> {
public:
  using TDBRecordList::TDBRecordList;
  TXMJJ_SM* GetXMJJ_SM(int32_t Id) const;
  int32_t NewId() const;
};

// One feature line of a bill item (kind 1 of TXMJJ).
#define SHARERT_COLUMNS_TXMTZ(X)             \
  X(col, int32_t, ID, 0, ckInteger)          \
  X(col, int32_t, XMJJ_ID, 0, ckInteger)     \
  X(col, std::string, XMTZ, {}, ckString)    \
  X(col, std::string, TZMS, {}, ckString)    \
  X(col, int32_t, Sequence, 0, ckInteger)    \
  X(col, bool, Visible, false, ckBoolean)    \
  X(col, bool, UpdateQDMC, false, ckBoolean) \
  X(col, int32_t, SysXMTZId, 0, ckInteger)   \
  X(col, int32_t, ShowIndex, 0, ckInteger)
class TXMTZ : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TXMTZ, TBaseUndoObject)
  SHARERT_COLUMNS(TXMTZ, SHARERT_COLUMNS_TXMTZ)
public:
  TXMTZ() = default;
  TBaseUndoObject* DoClone() const override { return new TXMTZ(*this); }

protected:
  TXMTZ(const TXMTZ&) = default;
};

class TXMTZList : public TDBRecordList<TXMTZList, TXMTZ> {
public:
  using TDBRecordList::TDBRecordList;
  void SortBySequence();
};

// One replacement detail of a budget item (kind 2 of TXMJJ).
#define SHARERT_COLUMNS_TZNHSDETAIL(X)       \
  X(col, int32_t, XMJJ_ID, 0, ckInteger)     \
  X(col, int32_t, ZNHS_ID, 0, ckInteger)     \
  X(col, int32_t, ReformType, 0, ckInteger)  \
  X(col, std::string, OldCode, {}, ckString) \
  X(col, std::string, OldName, {}, ckString) \
  X(col, double, OldQty, 0, ckFloat)         \
  X(col, std::string, NewCode, {}, ckString) \
  X(col, std::string, NewName, {}, ckString) \
  X(col, double, NewQty, 0, ckFloat)
class TZNHSDetail : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TZNHSDetail, TBaseUndoObject)
  SHARERT_COLUMNS(TZNHSDetail, SHARERT_COLUMNS_TZNHSDETAIL)
public:
  TZNHSDetail() = default;
  TBaseUndoObject* DoClone() const override { return new TZNHSDetail(*this); }

protected:
  TZNHSDetail(const TZNHSDetail&) = default;
};

class TZNHSDetailList : public TDBRecordList<TZNHSDetailList, TZNHSDetail> {
public:
  using TDBRecordList::TDBRecordList;
};

// The replacement history of the project.
#define SHARERT_COLUMNS_TREFORMINFO(X)       \
  X(col, int32_t, ID, 0, ckInteger)          \
  X(col, int32_t, XMJJ_ID, 0, ckInteger)     \
  X(col, int32_t, Sequence, 0, ckInteger)    \
  X(col, std::string, OldCode, {}, ckString) \
  X(col, std::string, OldName, {}, ckString) \
  X(col, double, OldQty, 0, ckFloat)         \
  X(col, std::string, NewCode, {}, ckString) \
  X(col, std::string, NewName, {}, ckString) \
  X(col, double, NewQty, 0, ckFloat)         \
  X(col, int32_t, ReformType, 0, ckInteger)  \
  X(col, std::string, Comment, {}, ckString) \
  X(col, int32_t, ZNHS_ID, 0, ckInteger)
class TReformInfo : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TReformInfo, TBaseUndoObject)
  SHARERT_COLUMNS(TReformInfo, SHARERT_COLUMNS_TREFORMINFO)
public:
  TReformInfo() = default;
  TBaseUndoObject* DoClone() const override { return new TReformInfo(*this); }

protected:
  TReformInfo(const TReformInfo&) = default;
};

class TReformInfoList : public TDBRecordList<TReformInfoList, TReformInfo> {
public:
  using TDBRecordList::TDBRecordList;
  // 1 + the largest ID among the rows of that item (1 when it has none).
  int32_t NewId(int32_t XmjjId) const;
};

// A quantity calculation row of a budget item.
#define SHARERT_COLUMNS_TCOMPQTYEXPR(X)       \
  X(col, int32_t, ID, 0, ckInteger)           \
  X(col, int32_t, XMJJ_ID, 0, ckInteger)      \
  X(col, std::string, CompCode, {}, ckString) \
  X(col, std::string, QtyExpr, {}, ckString)  \
  X(col, double, Qty, 0, ckFloat)             \
  X(col, std::string, VarCode, {}, ckString)  \
  X(col, int32_t, Sequence, 0, ckInteger)     \
  X(col, std::string, Remark, {}, ckString)   \
  X(col, bool, AddSum, false, ckBoolean)      \
  X(col, bool, isSumRow, false, ckBoolean)
class TCompQtyExpr : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TCompQtyExpr, TBaseUndoObject)
  SHARERT_COLUMNS(TCompQtyExpr, SHARERT_COLUMNS_TCOMPQTYEXPR)
public:
  TCompQtyExpr() = default;
  TBaseUndoObject* DoClone() const override { return new TCompQtyExpr(*this); }

protected:
  TCompQtyExpr(const TCompQtyExpr&) = default;
};

class TCompQtyExprList : public TDBRecordList<TCompQtyExprList, TCompQtyExpr> {
public:
  using TDBRecordList::TDBRecordList;
  // Orders by XMJJ_ID, then Sequence.
  void SortByXMJJIDSeq();
};

#define SHARERT_COLUMNS_TXMJJ_DELX(X)    \
  X(col, int32_t, XMJJ_ID, 0, ckInteger) \
  X(col, int32_t, DELX_ID, 0, ckInteger) \
  X(col, double, TSGCL, 0, ckFloat)
class TXMJJ_DELX : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TXMJJ_DELX, TBaseUndoObject)
  SHARERT_COLUMNS(TXMJJ_DELX, SHARERT_COLUMNS_TXMJJ_DELX)
public:
  TXMJJ_DELX() = default;
  TBaseUndoObject* DoClone() const override { return new TXMJJ_DELX(*this); }

protected:
  TXMJJ_DELX(const TXMJJ_DELX&) = default;
};

class TXMJJ_DELXList : public TDBRecordList<TXMJJ_DELXList, TXMJJ_DELX> {
public:
  using TDBRecordList::TDBRecordList;
};

// Links a budget item to a machine quota; State is a working mark, not stored.
#define SHARERT_COLUMNS_TXMJJ_JXDE(X)     \
  X(col, int32_t, XMJJ_ID, 0, ckInteger)  \
  X(col, int32_t, JXDE_ID, 0, ckInteger)  \
  X(col, bool, Enabled, false, ckBoolean)
class TXMJJ_JXDE : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TXMJJ_JXDE, TBaseUndoObject)
  SHARERT_COLUMNS(TXMJJ_JXDE, SHARERT_COLUMNS_TXMJJ_JXDE)
public:
  TXMJJ_JXDE() = default;
  TBaseUndoObject* DoClone() const override { return new TXMJJ_JXDE(*this); }

  uint8_t State = 0;

protected:
  TXMJJ_JXDE(const TXMJJ_JXDE&) = default;
};

class TXMJJ_JXDEList : public TDBRecordList<TXMJJ_JXDEList, TXMJJ_JXDE> {
public:
  using TDBRecordList::TDBRecordList;
  // Appends a new link, Enabled, and returns it.
  TXMJJ_JXDE* AddRow(int32_t XmjjId, int32_t JxdeId);
  TXMJJ_JXDE* GetXMJJ_JXDE(int32_t XmjjId, int32_t JxdeId) const;
  // State 3 on every row.
  void InitState();
  // Removes every row of that budget item.
  void DeleteXMJJ(int32_t XmjjId);
};

#define SHARERT_COLUMNS_TXMJJKJ(X)        \
  X(col, int32_t, ID, 0, ckInteger)       \
  X(col, int32_t, PID, 0, ckInteger)      \
  X(col, std::string, ZMBH, {}, ckString) \
  X(col, std::string, ZMMC, {}, ckString) \
  X(col, double, GCL, 0, ckFloat)         \
  X(col, int32_t, KJID, 0, ckInteger)     \
  X(col, int32_t, FYFL, 0, ckInteger)     \
  X(col, std::string, BZ, {}, ckString)
class TXMJJKJ : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TXMJJKJ, TBaseUndoObject)
  SHARERT_COLUMNS(TXMJJKJ, SHARERT_COLUMNS_TXMJJKJ)
public:
  TXMJJKJ() = default;
  TBaseUndoObject* DoClone() const override { return new TXMJJKJ(*this); }

protected:
  TXMJJKJ(const TXMJJKJ&) = default;
};

class TXMJJKJList : public TDBRecordList<TXMJJKJList, TXMJJKJ> {
public:
  using TDBRecordList::TDBRecordList;
};

// Management-fee rates by fee class.
#define SHARERT_COLUMNS_TXMJJ_GLFL(X)     \
  X(col, int32_t, FYFL, 0, ckInteger)     \
  X(col, std::string, ZJMC, {}, ckString) \
  X(col, double, GLFFL1, 0, ckFloat)      \
  X(col, double, GLFFL2, 0, ckFloat)      \
  X(col, double, GLFFL3, 0, ckFloat)
class TXMJJ_GLFL : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TXMJJ_GLFL, TBaseUndoObject)
  SHARERT_COLUMNS(TXMJJ_GLFL, SHARERT_COLUMNS_TXMJJ_GLFL)
public:
  TXMJJ_GLFL() = default;
  TBaseUndoObject* DoClone() const override { return new TXMJJ_GLFL(*this); }

protected:
  TXMJJ_GLFL(const TXMJJ_GLFL&) = default;
};

class TXMJJ_GLFLList : public TDBRecordList<TXMJJ_GLFLList, TXMJJ_GLFL> {
public:
  using TDBRecordList::TDBRecordList;
};

// A row of a tree of summary rows.
#define SHARERT_COLUMNS_TSCHZ(X)          \
  X(col, int32_t, ID, 0, ckInteger)       \
  X(col, int32_t, PID, 0, ckInteger)      \
  X(col, int32_t, SCBH, 0, ckInteger)     \
  X(col, std::string, SCMC, {}, ckString) \
  X(col, std::string, DW, {}, ckString)   \
  X(col, double, GCL, 0, ckFloat)         \
  X(col, double, JG_GCL, 0, ckFloat)      \
  X(col, double, YG_GCL, 0, ckFloat)      \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, bool, Visible, false, ckBoolean) \
  X(col, double, DJ, 0, ckFloat)          \
  X(col, double, HJ, 0, ckFloat)          \
  X(col, bool, ADDFlag, false, ckBoolean) \
  X(col, int32_t, Level, 0, ckInteger)
class TSCHZ : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TSCHZ, TBaseUndoObject)
  SHARERT_COLUMNS(TSCHZ, SHARERT_COLUMNS_TSCHZ)
public:
  TSCHZ() = default;
  TBaseUndoObject* DoClone() const override { return new TSCHZ(*this); }

protected:
  TSCHZ(const TSCHZ&) = default;
};

class TSCHZList : public TDBRecordList<TSCHZList, TSCHZ> {
public:
  using TDBRecordList::TDBRecordList;
  TSCHZ* FindSCHZ(int32_t Id) const { return Get_SCHZ(Id); }
  TSCHZ* Get_SCHZ(int32_t Id) const;
  void SortBySequence();
  // The row's depth: -2147483647 for no row; a non-negative Level as it stands; else 0 for a
  // root (PID 0, PID naming the row itself, or a missing parent), else the parent's depth + 1.
  // Every ancestor's Level is set to its depth on the way. A chain of parents that runs in a
  // circle ends at the row where it closes, which counts as a root.
  int32_t GetLevel(TSCHZ* Row);
};

#define SHARERT_COLUMNS_TBORROWDEZMADJUST(X) \
  X(col, int32_t, ID, 0, ckInteger)          \
  X(col, bool, Selected, false, ckBoolean)
class TBorrowDEZMAdjust : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TBorrowDEZMAdjust, TBaseUndoObject)
  SHARERT_COLUMNS(TBorrowDEZMAdjust, SHARERT_COLUMNS_TBORROWDEZMADJUST)
public:
  TBorrowDEZMAdjust() = default;
  TBaseUndoObject* DoClone() const override { return new TBorrowDEZMAdjust(*this); }

protected:
  TBorrowDEZMAdjust(const TBorrowDEZMAdjust&) = default;
};

class TBorrowDEZMAdjustList : public TDBRecordList<TBorrowDEZMAdjustList, TBorrowDEZMAdjust> {
public:
  using TDBRecordList::TDBRecordList;
};

// ---------------------------------------------------------------------------------------------
// Template items

// A budget item taken from the system library as a template, with its library settings and a
// tree of further template items below it: the fifth child list "SubXMJJ" (child kind 4). The
// work content is TXMJJ's own GZNR.
#define SHARERT_COLUMNS_TPARAMXMJJ(X)        \
  X(col, int32_t, BudgetRule, 0, ckInteger)  \
  X(col, int32_t, LXBZ, 0, ckInteger)        \
  X(col, std::string, GCLJSGZ, {}, ckString) \
  X(col, int32_t, XSSX, 0, ckInteger)
#define SHARERT_CHILDREN_TPARAMXMJJ(L) SHARERT_CHILDREN_TXMJJ(L) L(SubXMJJ)
class TParamXMJJ : public TXMJJ {
  SHARERT_UNDO_CLASS(TParamXMJJ, TXMJJ)
  SHARERT_COLUMNS(TParamXMJJ, SHARERT_COLUMNS_TPARAMXMJJ)
  SHARERT_CHILD_KINDS(TParamXMJJ, SHARERT_CHILDREN_TPARAMXMJJ, 0, &TXMJJ::PeekChild, "TXMJJ no such list",
                      "TXMJJ no such list", "DeleteListObject ")
public:
  TParamXMJJ();
  ~TParamXMJJ() override;
  // All values, the detail rows and the whole subtree.
  TBaseUndoObject* DoClone() const override;

  TParamXMJJList* SubXMJJ() const { return FSubXMJJ.get(); }

  // Numbers the tree depth first: the item takes Sequence and Lrsx, every descendant in
  // pre-order the next values; both end at the values the last item took.
  void AdjustOrders(int32_t& Sequence, int32_t& Lrsx);
  // FBID of the item and every descendant.
  void AdjustFBID(int32_t Fbid);
  // The descendants' IDs become ID + 1, ID + 2 ... in pre-order; each child takes its
  // parent's ID as PID.
  void AdjustID_PID();
  // The number of all descendants.
  int32_t GetSubZMCount() const;
  // Every value, the detail rows and copies of the subtree of Source.
  void CopyFromParamXMJJ(const TParamXMJJ& Source);
  // The published properties and amounts of a budget item (by name).
  using TXMJJ::LoadFromXMJJ;
  void LoadFromXMJJ(const TXMJJ& Source);
  // From a system-library table (columns by name) or a supplementary-library record (every
  // property the record has under the same name, amounts included).
  void LoadFromSysDB(TDataSet* DataSet) { TXMJJ::LoadFromXMJJ(DataSet); }
  void LoadFromSysDB(const TCustomObject* Record);
  // The prices of the item and its subtree from quota library DekId (through the library
  // services of the project unit).
  void InitPriceInfo(int32_t DekId);

protected:
  TParamXMJJ(const TParamXMJJ& Other);

private:
  void RenumberBelow(int32_t& Next);
  std::unique_ptr<TParamXMJJList> FSubXMJJ;
};

class TParamXMJJList : public TDBRecordList<TParamXMJJList, TParamXMJJ> {
public:
  using TDBRecordList::TDBRecordList;
};

// ---------------------------------------------------------------------------------------------
// Related machine quotas

// A budget item and the budget items related to it (kept sorted, for bisection).
class TJXDE {
public:
  explicit TJXDE(TXMJJ* AXMJJ = nullptr) : XMJJ(AXMJJ) {}
  TXMJJ* XMJJ;
  const std::vector<TXMJJ*>& Related() const { return FRelated; }
  // Adds Item once; false when it is there already.
  bool AddRelated(TXMJJ* Item);
  bool RemoveRelated(TXMJJ* Item);
  bool HasRelated(const TXMJJ* Item) const;
  // Takes Other's item and related items.
  void Copy(const TJXDE& Other);

private:
  std::vector<TXMJJ*> FRelated;
};

// Owning list of TJXDE entries.
class TJXDEList {
public:
  int32_t Count() const { return int32_t(FItems.size()); }
  TJXDE* Items(int32_t Index) const;
  TJXDE* Add(TXMJJ* Item);
  TJXDE* FindJXDE(const TXMJJ* Item) const;
  // Removes the entries of Item and removes Item from every other entry's related items.
  void DeleteXMJJ(const TXMJJ* Item);
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TJXDE>> FItems;
};

// ---------------------------------------------------------------------------------------------
// Examination lists

#define SHARERT_COLUMNS_TEXAMGLJ(X)          \
  X(col, std::string, OrdCode, {}, ckString) \
  X(col, std::string, GLJBH, {}, ckString)   \
  X(col, std::string, GLJMC, {}, ckString)   \
  X(col, std::string, GG, {}, ckString)      \
  X(col, std::string, DW, {}, ckString)      \
  X(col, double, GCL, 0, ckFloat)            \
  X(col, double, XXDJ, 0, ckFloat)           \
  X(col, int32_t, GLLX, 0, ckInteger)        \
  X(col, std::string, Remark, {}, ckString)  \
  X(col, int32_t, Sequence, 0, ckInteger)
class TExamGLJ : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TExamGLJ, TBaseUndoObject)
  SHARERT_COLUMNS(TExamGLJ, SHARERT_COLUMNS_TEXAMGLJ)
public:
  TExamGLJ() = default;
  TBaseUndoObject* DoClone() const override { return new TExamGLJ(*this); }

protected:
  TExamGLJ(const TExamGLJ&) = default;
};

class TExamGLJList : public TDBRecordList<TExamGLJList, TExamGLJ> {
public:
  using TDBRecordList::TDBRecordList;
};

#define SHARERT_COLUMNS_TEXAMZGJCL(X)        \
  X(col, std::string, OrdCode, {}, ckString) \
  X(col, std::string, GLJBH, {}, ckString)   \
  X(col, std::string, GLJMC, {}, ckString)   \
  X(col, std::string, GG, {}, ckString)      \
  X(col, std::string, DW, {}, ckString)      \
  X(col, double, XXDJ, 0, ckFloat)           \
  X(col, int32_t, GLLX, 0, ckInteger)        \
  X(col, std::string, Remark, {}, ckString)  \
  X(col, int32_t, Sequence, 0, ckInteger)    \
  X(col, double, GCL, 0, ckFloat)
class TExamZGJCL : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TExamZGJCL, TBaseUndoObject)
  SHARERT_COLUMNS(TExamZGJCL, SHARERT_COLUMNS_TEXAMZGJCL)
public:
  TExamZGJCL() = default;
  TBaseUndoObject* DoClone() const override { return new TExamZGJCL(*this); }

protected:
  TExamZGJCL(const TExamZGJCL&) = default;
};

// Accepts TExamZGJCL objects only.
class TExamZGJCLList : public TDBRecordList<TExamZGJCLList, TExamZGJCL> {
public:
  using TDBRecordList::TDBRecordList;
  // Raises "加入非TExamZGJCL对象" for anything but a TExamZGJCL (the object stays the caller's).
  int32_t Add(TCustomObject* Item) override;
};

#define SHARERT_COLUMNS_TEXAMJGCL(X)         \
  X(col, int32_t, ID, 0, ckInteger)          \
  X(col, std::string, OrdCode, {}, ckString) \
  X(col, std::string, GLJBH, {}, ckString)   \
  X(col, std::string, GLJMC, {}, ckString)   \
  X(col, std::string, GG, {}, ckString)      \
  X(col, std::string, DW, {}, ckString)      \
  X(col, double, GCL, 0, ckFloat)            \
  X(col, double, XXDJ, 0, ckFloat)           \
  X(col, int32_t, GLLX, 0, ckInteger)        \
  X(col, std::string, Remark, {}, ckString)  \
  X(col, std::string, JHFS, {}, ckString)    \
  X(col, std::string, ToAddr, {}, ckString)  \
  X(col, int32_t, Sequence, 0, ckInteger)
class TExamJGCL : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TExamJGCL, TBaseUndoObject)
  SHARERT_COLUMNS(TExamJGCL, SHARERT_COLUMNS_TEXAMJGCL)
public:
  TExamJGCL() = default;
  TBaseUndoObject* DoClone() const override { return new TExamJGCL(*this); }

protected:
  TExamJGCL(const TExamJGCL&) = default;
};

class TExamJGCLList : public TDBRecordList<TExamJGCLList, TExamJGCL> {
public:
  using TDBRecordList::TDBRecordList;
};

#define SHARERT_COLUMNS_TEXAMYGCL(X)          \
  X(col, int32_t, ID, 0, ckInteger)           \
  X(col, std::string, OrdCode, {}, ckString)  \
  X(col, std::string, GLJBH, {}, ckString)    \
  X(col, std::string, GLJMC, {}, ckString)    \
  X(col, std::string, GG, {}, ckString)       \
  X(col, std::string, DW, {}, ckString)       \
  X(col, double, GCL, 0, ckFloat)             \
  X(col, double, RiskRate, 0, ckFloat)        \
  X(col, double, BaseDJ, 0, ckFloat)          \
  X(col, double, TBDJ, 0, ckFloat)            \
  X(col, double, ConfirmDJ, 0, ckFloat)       \
  X(col, double, CostRate, 0, ckFloat)        \
  X(col, double, BaseZS, 0, ckFloat)          \
  X(col, std::string, BaseZSDW, {}, ckString) \
  X(col, double, CurrZS, 0, ckFloat)          \
  X(col, std::string, CurrZSDW, {}, ckString) \
  X(col, int32_t, GLLX, 0, ckInteger)         \
  X(col, std::string, Remark, {}, ckString)   \
  X(col, int32_t, Sequence, 0, ckInteger)
class TExamYGCL : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TExamYGCL, TBaseUndoObject)
  SHARERT_COLUMNS(TExamYGCL, SHARERT_COLUMNS_TEXAMYGCL)
public:
  TExamYGCL() = default;
  TBaseUndoObject* DoClone() const override { return new TExamYGCL(*this); }

protected:
  TExamYGCL(const TExamYGCL&) = default;
};

class TExamYGCLList : public TDBRecordList<TExamYGCLList, TExamYGCL> {
public:
  using TDBRecordList::TDBRecordList;
};

// ---------------------------------------------------------------------------------------------
// Audit links between the submitted project and the reviewed copy

// A budget item of the submitted copy (SndID) and its counterpart in the reviewed copy (AudID).
#define SHARERT_COLUMNS_TAUDITXMJJ(X)     \
  X(col, int32_t, SndID, 0, ckInteger)    \
  X(col, int32_t, AudID, 0, ckInteger)    \
  X(col, int32_t, Sequence, 0, ckInteger)
class TAuditXMJJ : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TAuditXMJJ, TBaseUndoObject)
  SHARERT_COLUMNS(TAuditXMJJ, SHARERT_COLUMNS_TAUDITXMJJ)
public:
  TAuditXMJJ() = default;
  TBaseUndoObject* DoClone() const override { return new TAuditXMJJ(*this); }

protected:
  TAuditXMJJ(const TAuditXMJJ&) = default;
};

class TAuditXMJJList : public TDBRecordList<TAuditXMJJList, TAuditXMJJ> {
public:
  using TDBRecordList::TDBRecordList;
  // Deletes every link of AudID (when > 0) and every link of SndID (when > 0), then appends
  // the new link: each item takes part in at most one link.
  TAuditXMJJ* AddAuditXMJJ(int32_t AudId, int32_t SndId);
  // Deletes the links with exactly that pair.
  void DelAuditXMJJ(int32_t AudId, int32_t SndId);
  // Index of the first link with that pair, or -1.
  int32_t SearchIndex(int32_t AudId, int32_t SndId) const;
  TAuditXMJJ* SearchItem(int32_t AudId, int32_t SndId) const;
  TAuditXMJJ* FindByAuditID(int32_t Id) const;
  TAuditXMJJ* FindBySndID(int32_t Id) const;
  // Clears List, then collects the AudIDs linked to SndId (or the SndIDs linked to AudId).
  void LoadAuditIDs(int32_t SndId, std::vector<int32_t>& List) const;
  void LoadSendIDs(int32_t AudId, std::vector<int32_t>& List) const;
};

// A resource key of the submitted copy and its counterpart.
#define SHARERT_COLUMNS_TAUDITGLJHZ(X)       \
  X(col, std::string, SrcBH, {}, ckString)   \
  X(col, int32_t, SrcGYF, 0, ckInteger)      \
  X(col, std::string, AuditBH, {}, ckString) \
  X(col, int32_t, AuditGYF, 0, ckInteger)
class TAuditGLJHZ : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TAuditGLJHZ, TBaseUndoObject)
  SHARERT_COLUMNS(TAuditGLJHZ, SHARERT_COLUMNS_TAUDITGLJHZ)
public:
  TAuditGLJHZ() = default;
  TBaseUndoObject* DoClone() const override { return new TAuditGLJHZ(*this); }

protected:
  TAuditGLJHZ(const TAuditGLJHZ&) = default;
};

class TAuditGLJHZList : public TDBRecordList<TAuditGLJHZList, TAuditGLJHZ> {
public:
  using TDBRecordList::TDBRecordList;
  TAuditGLJHZ* AddAuditGLJHZ(const std::string& SrcBH, int32_t SrcGYF, const std::string& AuditBH, int32_t AuditGYF);
};

// A fee row of the submitted copy and its counterpart.
#define SHARERT_COLUMNS_TAUDITFEE(X)            \
  X(col, int32_t, SrcFeeFileID, 0, ckInteger)   \
  X(col, int32_t, SrcId, 0, ckInteger)          \
  X(col, int32_t, AuditFeeFileId, 0, ckInteger) \
  X(col, int32_t, AuditId, 0, ckInteger)
class TAuditFee : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TAuditFee, TBaseUndoObject)
  SHARERT_COLUMNS(TAuditFee, SHARERT_COLUMNS_TAUDITFEE)
public:
  TAuditFee() = default;
  TBaseUndoObject* DoClone() const override { return new TAuditFee(*this); }

protected:
  TAuditFee(const TAuditFee&) = default;
};

class TAuditFeeList : public TDBRecordList<TAuditFeeList, TAuditFee> {
public:
  using TDBRecordList::TDBRecordList;
  TAuditFee* AddAuditFee(int32_t SrcFeeFileID, int32_t SrcId, int32_t AuditFeeFileId, int32_t AuditId);
};

// ---------------------------------------------------------------------------------------------
// Documents and stored contents

// An attached document; its bytes are the TBlobMng whose Id is ContentID.
#define SHARERT_COLUMNS_TDOCMNG(X)            \
  X(col, int32_t, ID, 0, ckInteger)           \
  X(col, std::string, FileType, {}, ckString) \
  X(col, std::string, FileName, {}, ckString) \
  X(col, int32_t, PrintOrder, 0, ckInteger)   \
  X(col, int32_t, FileTypeEx, 0, ckInteger)   \
  X(col, int32_t, ContentID, 0, ckInteger)    \
  X(col, int32_t, Sequence, 0, ckInteger)
class TDocMng : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TDocMng, TBaseUndoObject)
  SHARERT_COLUMNS(TDocMng, SHARERT_COLUMNS_TDOCMNG)
public:
  TDocMng() = default;
  TBaseUndoObject* DoClone() const override { return new TDocMng(*this); }

protected:
  TDocMng(const TDocMng&) = default;
};

class TDocMngList : public TDBRecordList<TDocMngList, TDocMng> {
public:
  using TDBRecordList::TDBRecordList;
  TDocMng* FindDocMng(int32_t Id) const;
  int32_t NewId() const;
  int32_t NewContentID() const;
  // Orders by FileType, then ID.
  void SortByFileTypeId();
};

// A byte content of the project (published "Id" and "Content"). The content is loaded on
// demand: none until then.
#define SHARERT_COLUMNS_TBLOBMNG(X)                           \
  X(col, int32_t, BlobID, 0, As(ckInteger, "Id"))             \
  X(col, std::unique_ptr<TMemoryStream>, Content, {}, ckObject)
class TBlobMng : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TBlobMng, TBaseUndoObject)
  SHARERT_COLUMNS(TBlobMng, SHARERT_COLUMNS_TBLOBMNG)
public:
  TBlobMng() = default;
  TBaseUndoObject* DoClone() const override;

  // The content becomes a copy of all of Stream (its position is kept); empty without one.
  void LoadContentFromStream(TStream* Stream);
  // The same from a file, opened for reading.
  void LoadContentFromFile(const std::string& Path);
  bool ContentLoaded() const { return Content != nullptr; }

};

class TBlobMngList : public TDBRecordList<TBlobMngList, TBlobMng> {
public:
  using TDBRecordList::TDBRecordList;
  TBlobMng* FindBlobMng(int32_t Id) const;
  int32_t NewId() const;
};

// ---------------------------------------------------------------------------------------------
// Price-analysis stream

// The stored form of price-analysis rows (documented in docs/formats.md, "Price-analysis
// stream"). A row as the stream carries it.
struct TPrcAnalStreamRow {
  std::string OrderCode;
  std::string ResourceCode;
  std::string FeeName;
  std::string UnitStr;
  std::string Comment;
  bool Visible = false;
  std::string VarCode;
  std::string CalExpr;
  double Tariff = 0;
  double Fee = 0;
  int32_t ID = 0;
  int32_t PID = 0;
  std::string TariffExpr;
};

inline constexpr uint16_t kPrcAnalStreamMagic = 0xEFA3;

// The bytes of the rows in the given version (1 or 2); empty for no rows. Texts are written
// in GBK, cut to 255 bytes; a text GBK cannot represent raises an Exception.
std::string EncodePrcAnalStream(const std::vector<TPrcAnalStreamRow>& Rows, uint16_t Version);
// The rows of Bytes: none for empty bytes or another magic; a row cut short at the end is
// dropped. Raises an Exception for a version other than 1 and 2 and for bytes shorter than
// the header (clear errors for damaged bytes; nothing is read past the end).
std::vector<TPrcAnalStreamRow> DecodePrcAnalStream(std::string_view Bytes);

}  // namespace sharert
