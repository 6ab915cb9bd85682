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
class TPrjInfo : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TPrjInfo, TBaseUndoObject)
public:
  TPrjInfo() = default;
  static void DeclareProperties(TPropDeclarer<TPrjInfo>& d);
  TBaseUndoObject* DoClone() const override { return new TPrjInfo(*this); }
  // Reads the columns of the legacy project-information table by name.
  void LoadFromPrjInfo(TDataSet* DataSet) { LoadFromDataSet(DataSet); }

  std::string PrjCode;
  std::string PrjName;
  int32_t DEKID = 0;
  std::string DEKName;
  int32_t QDKID = 0;
  std::string QDKMC;
  int32_t BudgetMethod = 0;   // Smallint; 2 and 9 are bill pricing
  int32_t SpecialtyType = 0;  // Smallint
  int32_t PrjType = 0;        // Smallint
  int32_t RegionId = 0;
  int32_t BudgetType = 0;
  int32_t FeeFileID = 0;  // Smallint
  std::string FeeFileName;
  int32_t BudgetRule = 0;  // Smallint
  std::string MarketPrice;
  double BuildArea = 0;
  double MoneyTotal = 0;
  std::string Capitalization;
  std::string PassWord;
  std::string ReadOnlyPassWord;
  int32_t TenderType = 0;
  int32_t MktPrcType = 0;  // Smallint
  int32_t WageAdjustPlan = 0;
  int32_t DQID = 0;
  int32_t BZSMContentID = 0;
  std::string AQWMSGBZ;
  std::string AQWMSGBZComment;
  std::string LastQryArea;
  std::string JFDQ;
  int32_t AuditStatus = 0;
  std::string DW;
  int32_t ZB_ZYLX = 0;
  bool ZB_isDTGS = false;
  int32_t AuditRole = 0;
  bool UseNewVerXXJ = false;
  std::string GuidInfo;

protected:
  TPrjInfo(const TPrjInfo&) = default;
};

// The single version record; FileType is "Zel4" for unit projects.
class TVersion : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TVersion, TBaseUndoObject)
public:
  TVersion() = default;
  static void DeclareProperties(TPropDeclarer<TVersion>& d);
  TBaseUndoObject* DoClone() const override { return new TVersion(*this); }

  int32_t VersionNumber = 0;
  std::string FileType;

protected:
  TVersion(const TVersion&) = default;
};

// Additional project information: a tree of name/value rows.
class TPrjAddInfo : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TPrjAddInfo, TBaseUndoObject)
public:
  TPrjAddInfo() = default;
  static void DeclareProperties(TPropDeclarer<TPrjAddInfo>& d);
  TBaseUndoObject* DoClone() const override { return new TPrjAddInfo(*this); }

  int32_t ID = 0;
  int32_t PID = 0;
  std::string Name;
  std::string Value;
  std::string VarCode;
  int32_t Sequence = 0;
  std::string Comment;
  bool AddFlag = false;
  bool Visible = false;
  int32_t DataType = 0;
  bool IsNecessary = false;

protected:
  TPrjAddInfo(const TPrjAddInfo&) = default;
};

class TPrjAddInfoList : public TDBRecordList<TPrjAddInfoList, TPrjAddInfo> {
public:
  using TDBRecordList::TDBRecordList;
};

// The structure string of a variable-structure detail table.
class TDetailTableInfo : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TDetailTableInfo, TBaseUndoObject)
public:
  TDetailTableInfo() = default;
  static void DeclareProperties(TPropDeclarer<TDetailTableInfo>& d);
  TBaseUndoObject* DoClone() const override { return new TDetailTableInfo(*this); }

  std::string TableName;
  std::string Structon;

protected:
  TDetailTableInfo(const TDetailTableInfo&) = default;
};

class TDetailTableInfoList : public TDBRecordList<TDetailTableInfoList, TDetailTableInfo> {
public:
  using TDBRecordList::TDBRecordList;
};

// ---------------------------------------------------------------------------------------------
// Phases of a staged project

class TPrjPhase : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TPrjPhase, TBaseUndoObject)
public:
  TPrjPhase() = default;
  static void DeclareProperties(TPropDeclarer<TPrjPhase>& d);
  TBaseUndoObject* DoClone() const override { return new TPrjPhase(*this); }

  int32_t ID = 0;
  std::string Name;
  int32_t MktPrcType = 0;  // Smallint
  std::string MarketPrice;
  std::string MktPrcData;
  bool isCurr = false;
  double MoneyTotal = 0;
  std::string Capitalization;
  std::string Remark;
  double StartDate = 0;  // TDateTime
  double EndDate = 0;    // TDateTime
  int32_t Locked = 0;
  int32_t PID = 0;
  double TotalFinishRate = 0;
  bool Visible = false;
  int32_t Sequence = 0;
  bool isInitialized = false;
  bool ShowPhaseHJ = false;
  bool ShowTotalFinishRate = false;

protected:
  TPrjPhase(const TPrjPhase&) = default;
};

class TPrjPhaseList : public TDBRecordList<TPrjPhaseList, TPrjPhase> {
public:
  using TDBRecordList::TDBRecordList;
  TPrjPhase* Get_PrjPhase(int32_t Id) const;
};

// A budget item's quantity and amounts in one phase.
class TPrjPhaseXMJJ : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TPrjPhaseXMJJ, TBaseUndoObject)
public:
  TPrjPhaseXMJJ() = default;
  static void DeclareProperties(TPropDeclarer<TPrjPhaseXMJJ>& d);
  TBaseUndoObject* DoClone() const override { return new TPrjPhaseXMJJ(*this); }

  int32_t PhaseID = 0;
  int32_t XMJJ_ID = 0;
  std::string GCLBDS;
  double DWGCL = 0;
  double GCL = 0;
  double DJ = 0;
  double HJ = 0;

protected:
  TPrjPhaseXMJJ(const TPrjPhaseXMJJ&) = default;
};

class TPrjPhaseXMJJList : public TDBRecordList<TPrjPhaseXMJJList, TPrjPhaseXMJJ> {
public:
  using TDBRecordList::TDBRecordList;
  TPrjPhaseXMJJ* GetPhaseXMJJ(int32_t PhaseId, int32_t XmjjId) const;
};

// A resource's prices and quantity in one phase.
class TPrjPhaseGLJHZ : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TPrjPhaseGLJHZ, TBaseUndoObject)
public:
  TPrjPhaseGLJHZ() = default;
  static void DeclareProperties(TPropDeclarer<TPrjPhaseGLJHZ>& d);
  TBaseUndoObject* DoClone() const override { return new TPrjPhaseGLJHZ(*this); }

  int32_t PhaseId = 0;
  std::string GLJBH;
  int32_t GYF = 0;
  double XXDJ = 0;
  double DEDJ = 0;
  double GCL = 0;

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
class TPrjPhaseFeeFile : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TPrjPhaseFeeFile, TBaseUndoObject)
public:
  TPrjPhaseFeeFile() = default;
  static void DeclareProperties(TPropDeclarer<TPrjPhaseFeeFile>& d);
  TBaseUndoObject* DoClone() const override { return new TPrjPhaseFeeFile(*this); }

  int32_t PhaseID = 0;
  int32_t FeeFileID = 0;
  int32_t ID = 0;
  double Fee = 0;

protected:
  TPrjPhaseFeeFile(const TPrjPhaseFeeFile&) = default;
};

class TPrjPhaseFeeFileList : public TDBRecordList<TPrjPhaseFeeFileList, TPrjPhaseFeeFile> {
public:
  using TDBRecordList::TDBRecordList;
  TPrjPhaseFeeFile* GetPhaseFeeFile(int32_t PhaseId, int32_t FeeFileId, int32_t Id) const;
};

class TPrjPhaseMarketPriceDate : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TPrjPhaseMarketPriceDate, TBaseUndoObject)
public:
  TPrjPhaseMarketPriceDate() = default;
  static void DeclareProperties(TPropDeclarer<TPrjPhaseMarketPriceDate>& d);
  TBaseUndoObject* DoClone() const override { return new TPrjPhaseMarketPriceDate(*this); }

  double StartDate = 0;  // TDateTime
  double EndDate = 0;    // TDateTime
  double Value = 0;
  int32_t PhaseID = 0;

protected:
  TPrjPhaseMarketPriceDate(const TPrjPhaseMarketPriceDate&) = default;
};

class TPrjPhaseMarketPriceDateList : public TDBRecordList<TPrjPhaseMarketPriceDateList, TPrjPhaseMarketPriceDate> {
public:
  using TDBRecordList::TDBRecordList;
};

class TPrjPhaseMarketPriceFile : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TPrjPhaseMarketPriceFile, TBaseUndoObject)
public:
  TPrjPhaseMarketPriceFile() = default;
  static void DeclareProperties(TPropDeclarer<TPrjPhaseMarketPriceFile>& d);
  TBaseUndoObject* DoClone() const override { return new TPrjPhaseMarketPriceFile(*this); }

  std::string FileName;
  std::string Value;
  int32_t PhaseID = 0;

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
class TPriceAnal : public TCustomFee {
  SHARERT_UNDO_CLASS(TPriceAnal, TCustomFee)
public:
  TPriceAnal() : TCustomFee(ftPrcAnl) {}
  static void DeclareProperties(TPropDeclarer<TPriceAnal>& d);
  TBaseUndoObject* DoClone() const override { return new TPriceAnal(*this); }

  int32_t ID = 0;
  int32_t PID = 0;
  std::string OrderCode;
  std::string FeeName;
  std::string UnitStr;
  std::string Comment;
  int32_t Sequence = 0;
  bool Visible = false;
  bool FixedTariff = false;
  int32_t PriceAnalysisID = 0;
  int32_t FeeFileID = 0;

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
class TPrcAnalMng : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TPrcAnalMng, TBaseUndoObject)
public:
  TPrcAnalMng();
  ~TPrcAnalMng() override;
  static void DeclareProperties(TPropDeclarer<TPrcAnalMng>& d);
  TBaseUndoObject* DoClone() const override;
  TPriceAnalList* PriceAnalList() const { return FRows.get(); }
  // Sets PriceAnalysisID of every row to the set's own.
  void UpdateChildRelation();

  TCustomObjList* ChildList(int32_t ListIndex) const override { return ListIndex == 0 ? FRows.get() : nullptr; }
  TBaseUndoObject* GetObject(int32_t ListIndex, int32_t Index) const override;
  int32_t ObjectCount(int32_t ListIndex) const override;
  int32_t ObjListCount() const override { return 1; }
  void AddListObject(int32_t ListIndex, int32_t Index, TBaseUndoObject* Child) override;
  void DeleteListObject(int32_t ListIndex, int32_t Index, int32_t ObjectId) override;
  void ExchangeListObject(int32_t ListIndex, int32_t ObjectId, int32_t NewIndex) override;

  int32_t PriceAnalysisID = 0;
  std::string PriceAnalysisName;
  int32_t SysPriceAnalysisID = 0;
  int32_t DEKID = 0;
  int32_t Sequence = 0;
  int32_t ZYLB = 0;
  int32_t FeeFileID = 0;
  std::string ZYFYDM;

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
class TXMJJ_PrcAnal : public TCustomFee {
  SHARERT_UNDO_CLASS(TXMJJ_PrcAnal, TCustomFee)
public:
  TXMJJ_PrcAnal() : TCustomFee(ftPrcAnl) {}
  static void DeclareProperties(TPropDeclarer<TXMJJ_PrcAnal>& d);
  TBaseUndoObject* DoClone() const override { return new TXMJJ_PrcAnal(*this); }

  int32_t XMJJ_ID = 0;
  int32_t ID = 0;
  int32_t PID = 0;
  std::string OrderCode;
  std::string GLJBH;
  std::string FeeName;
  std::string UnitStr;
  std::string Comment;
  bool Visible = false;
  int32_t Sequence = 0;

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
class TXMJJ_SM : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TXMJJ_SM, TBaseUndoObject)
public:
  TXMJJ_SM() = default;
  static void DeclareProperties(TPropDeclarer<TXMJJ_SM>& d);
  TBaseUndoObject* DoClone() const override { return new TXMJJ_SM(*this); }

  int32_t ID = 0;
  std::string QtyCalRule;
  std::string JobCont;
  std::string ReformComment;
  std::string XMTZ;
  std::string GZNR;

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
class TXMTZ : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TXMTZ, TBaseUndoObject)
public:
  TXMTZ() = default;
  static void DeclareProperties(TPropDeclarer<TXMTZ>& d);
  TBaseUndoObject* DoClone() const override { return new TXMTZ(*this); }

  int32_t ID = 0;
  int32_t XMJJ_ID = 0;
  std::string XMTZ;
  std::string TZMS;
  int32_t Sequence = 0;
  bool Visible = false;
  bool UpdateQDMC = false;
  int32_t SysXMTZId = 0;
  int32_t ShowIndex = 0;

protected:
  TXMTZ(const TXMTZ&) = default;
};

class TXMTZList : public TDBRecordList<TXMTZList, TXMTZ> {
public:
  using TDBRecordList::TDBRecordList;
  void SortBySequence();
};

// One replacement detail of a budget item (kind 2 of TXMJJ).
class TZNHSDetail : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TZNHSDetail, TBaseUndoObject)
public:
  TZNHSDetail() = default;
  static void DeclareProperties(TPropDeclarer<TZNHSDetail>& d);
  TBaseUndoObject* DoClone() const override { return new TZNHSDetail(*this); }

  int32_t XMJJ_ID = 0;
  int32_t ZNHS_ID = 0;
  int32_t ReformType = 0;
  std::string OldCode;
  std::string OldName;
  double OldQty = 0;
  std::string NewCode;
  std::string NewName;
  double NewQty = 0;

protected:
  TZNHSDetail(const TZNHSDetail&) = default;
};

class TZNHSDetailList : public TDBRecordList<TZNHSDetailList, TZNHSDetail> {
public:
  using TDBRecordList::TDBRecordList;
};

// The replacement history of the project.
class TReformInfo : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TReformInfo, TBaseUndoObject)
public:
  TReformInfo() = default;
  static void DeclareProperties(TPropDeclarer<TReformInfo>& d);
  TBaseUndoObject* DoClone() const override { return new TReformInfo(*this); }

  int32_t ID = 0;
  int32_t XMJJ_ID = 0;
  int32_t Sequence = 0;
  std::string OldCode;
  std::string OldName;
  double OldQty = 0;
  std::string NewCode;
  std::string NewName;
  double NewQty = 0;
  int32_t ReformType = 0;
  std::string Comment;
  int32_t ZNHS_ID = 0;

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
class TCompQtyExpr : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TCompQtyExpr, TBaseUndoObject)
public:
  TCompQtyExpr() = default;
  static void DeclareProperties(TPropDeclarer<TCompQtyExpr>& d);
  TBaseUndoObject* DoClone() const override { return new TCompQtyExpr(*this); }

  int32_t ID = 0;
  int32_t XMJJ_ID = 0;
  std::string CompCode;
  std::string QtyExpr;
  double Qty = 0;
  std::string VarCode;
  int32_t Sequence = 0;
  std::string Remark;
  bool AddSum = false;
  bool isSumRow = false;

protected:
  TCompQtyExpr(const TCompQtyExpr&) = default;
};

class TCompQtyExprList : public TDBRecordList<TCompQtyExprList, TCompQtyExpr> {
public:
  using TDBRecordList::TDBRecordList;
  // Orders by XMJJ_ID, then Sequence.
  void SortByXMJJIDSeq();
};

class TXMJJ_DELX : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TXMJJ_DELX, TBaseUndoObject)
public:
  TXMJJ_DELX() = default;
  static void DeclareProperties(TPropDeclarer<TXMJJ_DELX>& d);
  TBaseUndoObject* DoClone() const override { return new TXMJJ_DELX(*this); }

  int32_t XMJJ_ID = 0;
  int32_t DELX_ID = 0;
  double TSGCL = 0;

protected:
  TXMJJ_DELX(const TXMJJ_DELX&) = default;
};

class TXMJJ_DELXList : public TDBRecordList<TXMJJ_DELXList, TXMJJ_DELX> {
public:
  using TDBRecordList::TDBRecordList;
};

// Links a budget item to a machine quota; State is a working mark, not stored.
class TXMJJ_JXDE : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TXMJJ_JXDE, TBaseUndoObject)
public:
  TXMJJ_JXDE() = default;
  static void DeclareProperties(TPropDeclarer<TXMJJ_JXDE>& d);
  TBaseUndoObject* DoClone() const override { return new TXMJJ_JXDE(*this); }

  int32_t XMJJ_ID = 0;
  int32_t JXDE_ID = 0;
  bool Enabled = false;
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

class TXMJJKJ : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TXMJJKJ, TBaseUndoObject)
public:
  TXMJJKJ() = default;
  static void DeclareProperties(TPropDeclarer<TXMJJKJ>& d);
  TBaseUndoObject* DoClone() const override { return new TXMJJKJ(*this); }

  int32_t ID = 0;
  int32_t PID = 0;
  std::string ZMBH;
  std::string ZMMC;
  double GCL = 0;
  int32_t KJID = 0;
  int32_t FYFL = 0;
  std::string BZ;

protected:
  TXMJJKJ(const TXMJJKJ&) = default;
};

class TXMJJKJList : public TDBRecordList<TXMJJKJList, TXMJJKJ> {
public:
  using TDBRecordList::TDBRecordList;
};

// Management-fee rates by fee class.
class TXMJJ_GLFL : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TXMJJ_GLFL, TBaseUndoObject)
public:
  TXMJJ_GLFL() = default;
  static void DeclareProperties(TPropDeclarer<TXMJJ_GLFL>& d);
  TBaseUndoObject* DoClone() const override { return new TXMJJ_GLFL(*this); }

  int32_t FYFL = 0;
  std::string ZJMC;
  double GLFFL1 = 0;
  double GLFFL2 = 0;
  double GLFFL3 = 0;

protected:
  TXMJJ_GLFL(const TXMJJ_GLFL&) = default;
};

class TXMJJ_GLFLList : public TDBRecordList<TXMJJ_GLFLList, TXMJJ_GLFL> {
public:
  using TDBRecordList::TDBRecordList;
};

// A row of a tree of summary rows.
class TSCHZ : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TSCHZ, TBaseUndoObject)
public:
  TSCHZ() = default;
  static void DeclareProperties(TPropDeclarer<TSCHZ>& d);
  TBaseUndoObject* DoClone() const override { return new TSCHZ(*this); }

  int32_t ID = 0;
  int32_t PID = 0;
  int32_t SCBH = 0;
  std::string SCMC;
  std::string DW;
  double GCL = 0;
  double JG_GCL = 0;
  double YG_GCL = 0;
  int32_t Sequence = 0;
  bool Visible = false;
  double DJ = 0;
  double HJ = 0;
  bool ADDFlag = false;
  int32_t Level = 0;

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

class TBorrowDEZMAdjust : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TBorrowDEZMAdjust, TBaseUndoObject)
public:
  TBorrowDEZMAdjust() = default;
  static void DeclareProperties(TPropDeclarer<TBorrowDEZMAdjust>& d);
  TBaseUndoObject* DoClone() const override { return new TBorrowDEZMAdjust(*this); }

  int32_t ID = 0;
  bool Selected = false;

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
class TParamXMJJ : public TXMJJ {
  SHARERT_UNDO_CLASS(TParamXMJJ, TXMJJ)
public:
  TParamXMJJ();
  ~TParamXMJJ() override;
  static void DeclareProperties(TPropDeclarer<TParamXMJJ>& d);
  // All values, the detail rows and the whole subtree.
  TBaseUndoObject* DoClone() const override;

  int32_t BudgetRule = 0;
  int32_t LXBZ = 0;
  std::string GCLJSGZ;
  int32_t XSSX = 0;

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

  TCustomObjList* ChildList(int32_t ListIndex) const override;
  TBaseUndoObject* GetObject(int32_t ListIndex, int32_t Index) const override;
  int32_t ObjectCount(int32_t ListIndex) const override;
  int32_t ObjListCount() const override { return 5; }
  void AddListObject(int32_t ListIndex, int32_t Index, TBaseUndoObject* Child) override;
  void DeleteListObject(int32_t ListIndex, int32_t Index, int32_t ObjectId) override;
  void ExchangeListObject(int32_t ListIndex, int32_t ObjectId, int32_t NewIndex) override;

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

class TExamGLJ : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TExamGLJ, TBaseUndoObject)
public:
  TExamGLJ() = default;
  static void DeclareProperties(TPropDeclarer<TExamGLJ>& d);
  TBaseUndoObject* DoClone() const override { return new TExamGLJ(*this); }

  std::string OrdCode;
  std::string GLJBH;
  std::string GLJMC;
  std::string GG;
  std::string DW;
  double GCL = 0;
  double XXDJ = 0;
  int32_t GLLX = 0;
  std::string Remark;
  int32_t Sequence = 0;

protected:
  TExamGLJ(const TExamGLJ&) = default;
};

class TExamGLJList : public TDBRecordList<TExamGLJList, TExamGLJ> {
public:
  using TDBRecordList::TDBRecordList;
};

class TExamZGJCL : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TExamZGJCL, TBaseUndoObject)
public:
  TExamZGJCL() = default;
  static void DeclareProperties(TPropDeclarer<TExamZGJCL>& d);
  TBaseUndoObject* DoClone() const override { return new TExamZGJCL(*this); }

  std::string OrdCode;
  std::string GLJBH;
  std::string GLJMC;
  std::string GG;
  std::string DW;
  double XXDJ = 0;
  int32_t GLLX = 0;
  std::string Remark;
  int32_t Sequence = 0;
  double GCL = 0;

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

class TExamJGCL : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TExamJGCL, TBaseUndoObject)
public:
  TExamJGCL() = default;
  static void DeclareProperties(TPropDeclarer<TExamJGCL>& d);
  TBaseUndoObject* DoClone() const override { return new TExamJGCL(*this); }

  int32_t ID = 0;
  std::string OrdCode;
  std::string GLJBH;
  std::string GLJMC;
  std::string GG;
  std::string DW;
  double GCL = 0;
  double XXDJ = 0;
  int32_t GLLX = 0;
  std::string Remark;
  std::string JHFS;
  std::string ToAddr;
  int32_t Sequence = 0;

protected:
  TExamJGCL(const TExamJGCL&) = default;
};

class TExamJGCLList : public TDBRecordList<TExamJGCLList, TExamJGCL> {
public:
  using TDBRecordList::TDBRecordList;
};

class TExamYGCL : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TExamYGCL, TBaseUndoObject)
public:
  TExamYGCL() = default;
  static void DeclareProperties(TPropDeclarer<TExamYGCL>& d);
  TBaseUndoObject* DoClone() const override { return new TExamYGCL(*this); }

  int32_t ID = 0;
  std::string OrdCode;
  std::string GLJBH;
  std::string GLJMC;
  std::string GG;
  std::string DW;
  double GCL = 0;
  double RiskRate = 0;
  double BaseDJ = 0;
  double TBDJ = 0;
  double ConfirmDJ = 0;
  double CostRate = 0;
  double BaseZS = 0;
  std::string BaseZSDW;
  double CurrZS = 0;
  std::string CurrZSDW;
  int32_t GLLX = 0;
  std::string Remark;
  int32_t Sequence = 0;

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
class TAuditXMJJ : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TAuditXMJJ, TBaseUndoObject)
public:
  TAuditXMJJ() = default;
  static void DeclareProperties(TPropDeclarer<TAuditXMJJ>& d);
  TBaseUndoObject* DoClone() const override { return new TAuditXMJJ(*this); }

  int32_t SndID = 0;
  int32_t AudID = 0;
  int32_t Sequence = 0;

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
class TAuditGLJHZ : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TAuditGLJHZ, TBaseUndoObject)
public:
  TAuditGLJHZ() = default;
  static void DeclareProperties(TPropDeclarer<TAuditGLJHZ>& d);
  TBaseUndoObject* DoClone() const override { return new TAuditGLJHZ(*this); }

  std::string SrcBH;
  int32_t SrcGYF = 0;
  std::string AuditBH;
  int32_t AuditGYF = 0;

protected:
  TAuditGLJHZ(const TAuditGLJHZ&) = default;
};

class TAuditGLJHZList : public TDBRecordList<TAuditGLJHZList, TAuditGLJHZ> {
public:
  using TDBRecordList::TDBRecordList;
  TAuditGLJHZ* AddAuditGLJHZ(const std::string& SrcBH, int32_t SrcGYF, const std::string& AuditBH, int32_t AuditGYF);
};

// A fee row of the submitted copy and its counterpart.
class TAuditFee : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TAuditFee, TBaseUndoObject)
public:
  TAuditFee() = default;
  static void DeclareProperties(TPropDeclarer<TAuditFee>& d);
  TBaseUndoObject* DoClone() const override { return new TAuditFee(*this); }

  int32_t SrcFeeFileID = 0;
  int32_t SrcId = 0;
  int32_t AuditFeeFileId = 0;
  int32_t AuditId = 0;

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
class TDocMng : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TDocMng, TBaseUndoObject)
public:
  TDocMng() = default;
  static void DeclareProperties(TPropDeclarer<TDocMng>& d);
  TBaseUndoObject* DoClone() const override { return new TDocMng(*this); }

  int32_t ID = 0;
  std::string FileType;
  std::string FileName;
  int32_t PrintOrder = 0;
  int32_t FileTypeEx = 0;
  int32_t ContentID = 0;
  int32_t Sequence = 0;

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
class TBlobMng : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TBlobMng, TBaseUndoObject)
public:
  TBlobMng() = default;
  static void DeclareProperties(TPropDeclarer<TBlobMng>& d);
  TBaseUndoObject* DoClone() const override;

  // The content becomes a copy of all of Stream (its position is kept); empty without one.
  void LoadContentFromStream(TStream* Stream);
  // The same from a file, opened for reading.
  void LoadContentFromFile(const std::string& Path);
  bool ContentLoaded() const { return Content != nullptr; }

  int32_t BlobID = 0;  // the published "Id"
  std::unique_ptr<TMemoryStream> Content;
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
