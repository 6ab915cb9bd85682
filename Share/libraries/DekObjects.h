// The record classes of a quota library (".dek" file): one class per table, named "TDek_" +
// the table, its columns in table order. The seven child classes whose rows live packed in a
// parent column (TDEZM_DJ, TZMGC, TGLJZM_DJ, TGLZMGC, TZNHSMS, TFeeFileTariff,
// TFeeFrameTariff) are record classes like the others.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Share/libraries/BaseDekClasses.h"

namespace sharert {

// Each X entry gives the column's C++ type, its name, the default a new record starts with and its
// kind: int32_t with ckInteger, std::string with ckString, double with ckFloat or ckDateTime, bool
// with ckBoolean, and a TMemoryStream held by unique_ptr with ckObject. The entries are in table
// column order, so they must not be rearranged.
#define SHARERT_COLUMNS_TDEK_TAQWMSGQFBZ(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, XMMC1, {}, ckString) \
  X(col, std::string, XMMC2, {}, ckString) \
  X(col, std::string, XMMC3, {}, ckString) \
  X(col, std::string, CalCondition, {}, ckString) \
  X(col, std::string, CalStandard, {}, ckString) \
  X(col, std::string, CalExpr_ZELK, {}, ckString) \
  X(col, std::string, CalExpr_DEJJ, {}, ckString) \
  X(col, double, Tariff, 0, ckFloat) \
  X(col, int32_t, Sequence, 0, ckInteger)
// SHARERT_PUBLISHED_CLASS takes the class and its base TBaseDek, SHARERT_COLUMNS the class and the
// column list defined just above; every record class here follows this pattern and is registered
// by RegisterDekObjects through its StaticClass().
class TDek_TAQWMSGQFBZ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TAQWMSGQFBZ, TBaseDek)
  SHARERT_COLUMNS(TDek_TAQWMSGQFBZ, SHARERT_COLUMNS_TDEK_TAQWMSGQFBZ)
};

// BudgetRule is the integer column that TDek_TBudgetRuleDetail rows also carry; this table adds a
// name, a comment and BudgetMethod.
#define SHARERT_COLUMNS_TDEK_TBUDGETRULE(X) \
  X(col, int32_t, BudgetRule, 0, ckInteger) \
  X(col, std::string, Name, {}, ckString) \
  X(col, std::string, Comment, {}, ckString) \
  X(col, int32_t, BudgetMethod, 0, ckInteger)
class TDek_TBudgetRule : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TBudgetRule, TBaseDek)
  SHARERT_COLUMNS(TDek_TBudgetRule, SHARERT_COLUMNS_TDEK_TBUDGETRULE)
};

// GetBgtRuleRows keeps the rows whose BudgetRule equals the rule asked for and copies VarCode,
// CalExpr, CalOrder and CalType into a TBgtRuleRow in that order; Sequence and Comment are not
// copied, so changing those four columns affects that reader.
#define SHARERT_COLUMNS_TDEK_TBUDGETRULEDETAIL(X) \
  X(col, int32_t, BudgetRule, 0, ckInteger) \
  X(col, std::string, VarCode, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, std::string, CalExpr, {}, ckString) \
  X(col, int32_t, CalOrder, 0, ckInteger) \
  X(col, int32_t, CalType, 0, ckInteger) \
  X(col, std::string, Comment, {}, ckString)
// GetBgtRuleRows casts each object of GetTBudgetRuleDetails() to this class with static_cast, so
// that list must hold only these records.
class TDek_TBudgetRuleDetail : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TBudgetRuleDetail, TBaseDek)
  SHARERT_COLUMNS(TDek_TBudgetRuleDetail, SHARERT_COLUMNS_TDEK_TBUDGETRULEDETAIL)
};

// Twenty-two columns. ZMBH is the string Get_DEZM looks up when template items are priced. TZMGC
// and TDEZM_DJ are string columns carrying the packed rows of the child classes of those names,
// not object columns.
#define SHARERT_COLUMNS_TDEK_TDEZM(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, ZMBH, {}, ckString) \
  X(col, std::string, ZMMC, {}, ckString) \
  X(col, std::string, DW, {}, ckString) \
  X(col, int32_t, FYFL, 0, ckInteger) \
  X(col, int32_t, BudgetRule, 0, ckInteger) \
  X(col, int32_t, SpecialtyTypeChild, 0, ckInteger) \
  X(col, std::string, ZJQXZ, {}, ckString) \
  X(col, int32_t, XSSX, 0, ckInteger) \
  X(col, int32_t, KZBZ, 0, ckInteger) \
  X(col, int32_t, ZJH, 0, ckInteger) \
  X(col, int32_t, LXBZ, 0, ckInteger) \
  X(col, std::string, gznr, {}, ckString) \
  X(col, std::string, JLGZ, {}, ckString) \
  X(col, int32_t, DELX, 0, ckInteger) \
  X(col, std::string, TZMGC, {}, ckString) \
  X(col, std::string, TDEZM_DJ, {}, ckString) \
  X(col, std::string, ZnhsIDS, {}, ckString) \
  X(col, std::string, ZCSBMC, {}, ckString) \
  X(col, bool, ZFBS, false, ckBoolean) \
  X(col, bool, isCSDE, false, ckBoolean) \
  X(col, std::string, ExtendInfos, {}, ckString)
class TDek_TDEZM : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TDEZM, TBaseDek)
  SHARERT_COLUMNS(TDek_TDEZM, SHARERT_COLUMNS_TDEK_TDEZM)
};

// Per-region price row, stored packed in TDEZM's TDEZM_DJ column, so no column names its parent.
// InitPrices asks for the row with DQID = DekId / 10000 and copies DJ, Rgf, Clf and Jxf into the
// item's JJ, DERGF, DECLF and DEJXF; Glf, Zcf, lr, Sbf and DJ8 to DJ12 are not copied there.
#define SHARERT_COLUMNS_TDEK_TDEZM_DJ(X) \
  X(col, int32_t, DQID, 0, ckInteger) \
  X(col, double, DJ, 0, ckFloat) \
  X(col, double, Rgf, 0, ckFloat) \
  X(col, double, Clf, 0, ckFloat) \
  X(col, double, Jxf, 0, ckFloat) \
  X(col, double, Glf, 0, ckFloat) \
  X(col, double, Zcf, 0, ckFloat) \
  X(col, double, lr, 0, ckFloat) \
  X(col, double, Sbf, 0, ckFloat) \
  X(col, double, DJ8, 0, ckFloat) \
  X(col, double, DJ9, 0, ckFloat) \
  X(col, double, DJ10, 0, ckFloat) \
  X(col, double, DJ11, 0, ckFloat) \
  X(col, double, DJ12, 0, ckFloat)
// InitPrices holds the row returned by Get_DEZM_DJ in a std::unique_ptr and destroys it after
// copying four prices.
class TDek_TDEZM_DJ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TDEZM_DJ, TBaseDek)
  SHARERT_COLUMNS(TDek_TDEZM_DJ, SHARERT_COLUMNS_TDEK_TDEZM_DJ)
};

// DEZM_IDs is a single string column rather than one row per id; the six DXXS_ columns are doubles
// starting at 0.
#define SHARERT_COLUMNS_TDEK_TDEZM_DXXS(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, XMMC, {}, ckString) \
  X(col, std::string, DEZM_IDs, {}, ckString) \
  X(col, double, DXXS_QL, 0, ckFloat) \
  X(col, double, DXXS_SD, 0, ckFloat) \
  X(col, double, DXXS_GS, 0, ckFloat) \
  X(col, double, DXXS_JL, 0, ckFloat) \
  X(col, double, DXXS_NZ, 0, ckFloat) \
  X(col, double, DXXS_HW, 0, ckFloat) \
  X(col, std::string, Remark, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger)
class TDek_TDEZM_DXXS : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TDEZM_DXXS, TBaseDek)
  SHARERT_COLUMNS(TDek_TDEZM_DXXS, SHARERT_COLUMNS_TDEK_TDEZM_DXXS)
};

// Fourteen columns with three id-like integers spelled differently: DEZM_ID, GLDE_ID and
// lower-case id. Each entry names a table column, so the spellings are kept as written.
#define SHARERT_COLUMNS_TDEK_TDEZM_GLDE(X) \
  X(col, int32_t, DEZM_ID, 0, ckInteger) \
  X(col, int32_t, GLDE_ID, 0, ckInteger) \
  X(col, double, HSXS, 0, ckFloat) \
  X(col, std::string, Remark, {}, ckString) \
  X(col, int32_t, id, 0, ckInteger) \
  X(col, bool, Merge, false, ckBoolean) \
  X(col, double, CKXS, 0, ckFloat) \
  X(col, int32_t, DekID, 0, ckInteger) \
  X(col, int32_t, BaseLX, 0, ckInteger) \
  X(col, int32_t, LX, 0, ckInteger) \
  X(col, std::string, XSMC, {}, ckString) \
  X(col, std::string, JSGZ, {}, ckString) \
  X(col, std::string, RelateGLJBH, {}, ckString) \
  X(col, int32_t, JSFS, 0, ckInteger)
class TDek_TDEZM_GLDE : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TDEZM_GLDE, TBaseDek)
  SHARERT_COLUMNS(TDek_TDEZM_GLDE, SHARERT_COLUMNS_TDEK_TDEZM_GLDE)
};

// Keyed by the string ZMBH rather than an integer id; FYFLS, CSFYKeyStr and CSFBKeyStr are plain
// strings.
#define SHARERT_COLUMNS_TDEK_TDEZM_JX(X) \
  X(col, std::string, ZMBH, {}, ckString) \
  X(col, int32_t, SpecialtyTypeChild, 0, ckInteger) \
  X(col, int32_t, DELX, 0, ckInteger) \
  X(col, std::string, FYFLS, {}, ckString) \
  X(col, bool, isCSDE, false, ckBoolean) \
  X(col, std::string, CSFYKeyStr, {}, ckString) \
  X(col, std::string, CSFBKeyStr, {}, ckString) \
  X(col, int32_t, GroupNo, 0, ckInteger)
class TDek_TDEZM_JX : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TDEZM_JX, TBaseDek)
  SHARERT_COLUMNS(TDek_TDEZM_JX, SHARERT_COLUMNS_TDEK_TDEZM_JX)
};

// Five columns; Value is the only double.
#define SHARERT_COLUMNS_TDEK_TDEZM_NCFJSB(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, ZMBH, {}, ckString) \
  X(col, double, Value, 0, ckFloat) \
  X(col, int32_t, GroupNo, 0, ckInteger) \
  X(col, std::string, TSXX, {}, ckString)
class TDek_TDEZM_NCFJSB : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TDEZM_NCFJSB, TBaseDek)
  SHARERT_COLUMNS(TDek_TDEZM_NCFJSB, SHARERT_COLUMNS_TDEK_TDEZM_NCFJSB)
};

// All five columns are strings, Value and DefaultValue included, so a numeric option is held as
// text.
#define SHARERT_COLUMNS_TDEK_TDEKOPTION(X) \
  X(col, std::string, VarCode, {}, ckString) \
  X(col, std::string, Name, {}, ckString) \
  X(col, std::string, Value, {}, ckString) \
  X(col, std::string, DefaultValue, {}, ckString) \
  X(col, std::string, Comment, {}, ckString)
class TDek_TDekOption : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TDekOption, TBaseDek)
  SHARERT_COLUMNS(TDek_TDekOption, SHARERT_COLUMNS_TDEK_TDEKOPTION)
};

// Two string columns only; Structon is spelled as the table spells it.
#define SHARERT_COLUMNS_TDEK_TDETAILTABLEINFO(X) \
  X(col, std::string, TableName, {}, ckString) \
  X(col, std::string, Structon, {}, ckString)
class TDek_TDetailTableInfo : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TDetailTableInfo, TBaseDek)
  SHARERT_COLUMNS(TDek_TDetailTableInfo, SHARERT_COLUMNS_TDEK_TDETAILTABLEINFO)
};

// Eighteen columns. TFeeFileTariff is a string column holding the packed rows of
// TDek_TFeeFileTariff; FJFY, AllowUseMutiFeeFile and NeedShowQTXM are booleans starting false.
#define SHARERT_COLUMNS_TDEK_TFEEFILE(X) \
  X(col, int32_t, FeeFileID, 0, ckInteger) \
  X(col, std::string, FeeFileName, {}, ckString) \
  X(col, int32_t, FeeFrameID, 0, ckInteger) \
  X(col, int32_t, BudgetRule, 0, ckInteger) \
  X(col, int32_t, BudgetMethod, 0, ckInteger) \
  X(col, int32_t, SpecialtyType, 0, ckInteger) \
  X(col, int32_t, PrjType, 0, ckInteger) \
  X(col, int32_t, RegionId, 0, ckInteger) \
  X(col, std::string, TFeeFileTariff, {}, ckString) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, int32_t, FeeFileType, 0, ckInteger) \
  X(col, bool, FJFY, false, ckBoolean) \
  X(col, bool, AllowUseMutiFeeFile, false, ckBoolean) \
  X(col, std::string, GroupName, {}, ckString) \
  X(col, bool, NeedShowQTXM, false, ckBoolean) \
  X(col, std::string, QDGF, {}, ckString) \
  X(col, std::string, DEZMZYLXs, {}, ckString)
class TDek_TFeeFile : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TFeeFile, TBaseDek)
  SHARERT_COLUMNS(TDek_TFeeFile, SHARERT_COLUMNS_TDEK_TFEEFILE)
};

// Packed child of TFeeFile's TFeeFileTariff column: only VarCode and Tariff, with no column naming
// its parent row.
#define SHARERT_COLUMNS_TDEK_TFEEFILETARIFF(X) \
  X(col, std::string, VarCode, {}, ckString) \
  X(col, double, Tariff, 0, ckFloat)
class TDek_TFeeFileTariff : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TFeeFileTariff, TBaseDek)
  SHARERT_COLUMNS(TDek_TFeeFileTariff, SHARERT_COLUMNS_TDEK_TFEEFILETARIFF)
};

// Twenty-two columns. TFeeFrameTariff holds the packed rows of TDek_TFeeFrameTariff;
// TPrcAnalTariff is another string column with no class of that name in this file. Unit_ keeps its
// trailing underscore.
#define SHARERT_COLUMNS_TDEK_TFEEFRAMEFILE(X) \
  X(col, int32_t, FeeFrameID, 0, ckInteger) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, FeeTableName, {}, ckString) \
  X(col, std::string, OrderCode, {}, ckString) \
  X(col, std::string, FeeName, {}, ckString) \
  X(col, std::string, VarCode, {}, ckString) \
  X(col, std::string, FeeExpr, {}, ckString) \
  X(col, double, Tariff, 0, ckFloat) \
  X(col, double, Fee, 0, ckFloat) \
  X(col, std::string, Unit_, {}, ckString) \
  X(col, std::string, comment, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, int32_t, FeeType, 0, ckInteger) \
  X(col, bool, Visible, false, ckBoolean) \
  X(col, bool, CaltoTal, false, ckBoolean) \
  X(col, std::string, TariffExpr, {}, ckString) \
  X(col, bool, FixedTariff, false, ckBoolean) \
  X(col, int32_t, FeeKind, 0, ckInteger) \
  X(col, std::string, DEZM_IDS, {}, ckString) \
  X(col, std::string, TFeeFrameTariff, {}, ckString) \
  X(col, std::string, TPrcAnalTariff, {}, ckString)
class TDek_TFeeFrameFile : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TFeeFrameFile, TBaseDek)
  SHARERT_COLUMNS(TDek_TFeeFrameFile, SHARERT_COLUMNS_TDEK_TFEEFRAMEFILE)
};

// StartDate is a double of kind ckDateTime, the way every date column in this file is held;
// AvailablePriceAnalysisIDs is one string, not a list of rows.
#define SHARERT_COLUMNS_TDEK_TFEEFRAMEMNG(X) \
  X(col, int32_t, FeeFrameID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, FeeFrameName, {}, ckString) \
  X(col, std::string, Comment, {}, ckString) \
  X(col, double, StartDate, 0, ckDateTime) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, int32_t, DefaultPriceAnalysisID, 0, ckInteger) \
  X(col, std::string, AvailablePriceAnalysisIDs, {}, ckString)
class TDek_TFeeFrameMng : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TFeeFrameMng, TBaseDek)
  SHARERT_COLUMNS(TDek_TFeeFrameMng, SHARERT_COLUMNS_TDEK_TFEEFRAMEMNG)
};

// Packed child reached from both TFeeFrameFile and TPriceAnalysis through their TFeeFrameTariff
// columns; four columns and no parent key.
#define SHARERT_COLUMNS_TDEK_TFEEFRAMETARIFF(X) \
  X(col, std::string, Name, {}, ckString) \
  X(col, double, Tariff, 0, ckFloat) \
  X(col, std::string, Comment, {}, ckString) \
  X(col, bool, Flag, false, ckBoolean)
class TDek_TFeeFrameTariff : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TFeeFrameTariff, TBaseDek)
  SHARERT_COLUMNS(TDek_TFeeFrameTariff, SHARERT_COLUMNS_TDEK_TFEEFRAMETARIFF)
};

// Eleven columns: ID and PID as integers, four string columns, then five integer columns.
#define SHARERT_COLUMNS_TDEK_TGLJFL(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, LXMC, {}, ckString) \
  X(col, std::string, lx, {}, ckString) \
  X(col, std::string, LXSM, {}, ckString) \
  X(col, std::string, JDQXZ, {}, ckString) \
  X(col, int32_t, SFZK, 0, ckInteger) \
  X(col, int32_t, SFYZ, 0, ckInteger) \
  X(col, int32_t, XSSX, 0, ckInteger) \
  X(col, int32_t, ZJH, 0, ckInteger) \
  X(col, int32_t, LXBZ, 0, ckInteger)
class TDek_TGLJFL : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TGLJFL, TBaseDek)
  SHARERT_COLUMNS(TDek_TGLJFL, SHARERT_COLUMNS_TDEK_TGLJFL)
};

// QJID comes first; DEDJ, XXDJ and SQXXDJ are doubles and IsChanged a boolean starting false.
#define SHARERT_COLUMNS_TDEK_TGLJXXJ(X) \
  X(col, int32_t, QJID, 0, ckInteger) \
  X(col, std::string, ZMBH, {}, ckString) \
  X(col, std::string, ZMMC, {}, ckString) \
  X(col, std::string, GG, {}, ckString) \
  X(col, std::string, DW, {}, ckString) \
  X(col, int32_t, LX, 0, ckInteger) \
  X(col, double, DEDJ, 0, ckFloat) \
  X(col, double, XXDJ, 0, ckFloat) \
  X(col, double, SQXXDJ, 0, ckFloat) \
  X(col, bool, IsChanged, false, ckBoolean) \
  X(col, std::string, ZJQXZ, {}, ckString) \
  X(col, std::string, GLJFL, {}, ckString)
class TDek_TGLJXXJ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TGLJXXJ, TBaseDek)
  SHARERT_COLUMNS(TDek_TGLJXXJ, SHARERT_COLUMNS_TDEK_TGLJXXJ)
};

// STARTDATE and ENDDATE are ckDateTime columns held as double; DQID is an integer with the same
// name as the region column of TDek_TDEZM_DJ.
#define SHARERT_COLUMNS_TDEK_TGLJXXJGL(X) \
  X(col, int32_t, QJID, 0, ckInteger) \
  X(col, std::string, XXJMC, {}, ckString) \
  X(col, double, STARTDATE, 0, ckDateTime) \
  X(col, double, ENDDATE, 0, ckDateTime) \
  X(col, int32_t, DQID, 0, ckInteger)
class TDek_TGLJXXJGL : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TGLJXXJGL, TBaseDek)
  SHARERT_COLUMNS(TDek_TGLJXXJGL, SHARERT_COLUMNS_TDEK_TGLJXXJGL)
};

// Twenty-eight columns. TGLZMGC and TGLJZM_DJ are string columns carrying the packed rows of those
// child classes; JLRQ is a ckDateTime held as double. GLJFL is an integer here, while TDek_TGLJXXJ
// has a string column of the same name.
#define SHARERT_COLUMNS_TDEK_TGLJZM(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, ZMBH, {}, ckString) \
  X(col, std::string, ZMMC, {}, ckString) \
  X(col, std::string, ZMMC_SX, {}, ckString) \
  X(col, std::string, GG, {}, ckString) \
  X(col, int32_t, LX, 0, ckInteger) \
  X(col, int32_t, ZJH, 0, ckInteger) \
  X(col, std::string, DW, {}, ckString) \
  X(col, int32_t, SCBH, 0, ckInteger) \
  X(col, double, SCXS, 0, ckFloat) \
  X(col, bool, SFTC, false, ckBoolean) \
  X(col, int32_t, XSSX, 0, ckInteger) \
  X(col, double, JLRQ, 0, ckDateTime) \
  X(col, int32_t, FYFL, 0, ckInteger) \
  X(col, int32_t, KZBZ, 0, ckInteger) \
  X(col, int32_t, LXBZ, 0, ckInteger) \
  X(col, std::string, ZJQXZ, {}, ckString) \
  X(col, double, WasteRate, 0, ckFloat) \
  X(col, int32_t, GLJFL, 0, ckInteger) \
  X(col, int32_t, Prj_From, 0, ckInteger) \
  X(col, std::string, TGLZMGC, {}, ckString) \
  X(col, std::string, TGLJZM_DJ, {}, ckString) \
  X(col, std::string, ExtendInfos, {}, ckString) \
  X(col, double, MZ, 0, ckFloat) \
  X(col, double, CBFL, 0, ckFloat) \
  X(col, double, ZXSH, 0, ckFloat) \
  X(col, double, TZXS, 0, ckFloat) \
  X(col, int32_t, TZGLJFL, 0, ckInteger)
class TDek_TGLJZM : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TGLJZM, TBaseDek)
  SHARERT_COLUMNS(TDek_TGLJZM, SHARERT_COLUMNS_TDEK_TGLJZM)
};

// Eight columns; GLJBH and RelateGLJBH are strings, ID and PID integers.
#define SHARERT_COLUMNS_TDEK_TGLJZM_CALEXPR(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, GLJBH, {}, ckString) \
  X(col, std::string, VarCode, {}, ckString) \
  X(col, std::string, Name, {}, ckString) \
  X(col, std::string, CalExpr, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, std::string, RelateGLJBH, {}, ckString)
class TDek_TGLJZM_CalExpr : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TGLJZM_CalExpr, TBaseDek)
  SHARERT_COLUMNS(TDek_TGLJZM_CalExpr, SHARERT_COLUMNS_TDEK_TGLJZM_CALEXPR)
};

// Packed child of TGLJZM's TGLJZM_DJ column. Its region column is spelled DQId, unlike DQID in
// TDek_TDEZM_DJ; the spelling is part of the column name and is kept.
#define SHARERT_COLUMNS_TDEK_TGLJZM_DJ(X) \
  X(col, int32_t, DQId, 0, ckInteger) \
  X(col, double, DEDJ, 0, ckFloat) \
  X(col, double, YSJ, 0, ckFloat)
class TDek_TGLJZM_DJ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TGLJZM_DJ, TBaseDek)
  SHARERT_COLUMNS(TDek_TGLJZM_DJ, SHARERT_COLUMNS_TDEK_TGLJZM_DJ)
};

// Ten columns; DEZMIDs is one string, RecType and Sequence integers.
#define SHARERT_COLUMNS_TDEK_TGLXS_DETAIL(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, GroupID, 0, ckInteger) \
  X(col, std::string, VarCode, {}, ckString) \
  X(col, std::string, Name, {}, ckString) \
  X(col, std::string, CalExpr, {}, ckString) \
  X(col, std::string, Remark, {}, ckString) \
  X(col, std::string, DEZMIDs, {}, ckString) \
  X(col, std::string, ZJMC, {}, ckString) \
  X(col, int32_t, RecType, 0, ckInteger) \
  X(col, int32_t, Sequence, 0, ckInteger)
class TDek_TGLXS_Detail : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TGLXS_Detail, TBaseDek)
  SHARERT_COLUMNS(TDek_TGLXS_Detail, SHARERT_COLUMNS_TDEK_TGLXS_DETAIL)
};

// DEZJIds is a single string column; ID is the only integer.
#define SHARERT_COLUMNS_TDEK_TGLXS_GROUP(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, Name, {}, ckString) \
  X(col, std::string, DEZJIds, {}, ckString) \
  X(col, std::string, Remark, {}, ckString)
class TDek_TGLXS_Group : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TGLXS_Group, TBaseDek)
  SHARERT_COLUMNS(TDek_TGLXS_Group, SHARERT_COLUMNS_TDEK_TGLXS_GROUP)
};

// Four columns used by two classes: TDek_TGLZMGC here and TDek_TZMGC further down both take this
// list, so changing it changes both.
#define SHARERT_COLUMNS_TDEK_TGLZMGC(X) \
  X(col, std::string, ZMBH, {}, ckString) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, int32_t, LX, 0, ckInteger) \
  X(col, int32_t, DQID, 0, ckInteger)
// Packed child of TGLJZM's TGLZMGC column.
class TDek_TGLZMGC : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TGLZMGC, TBaseDek)
  SHARERT_COLUMNS(TDek_TGLZMGC, SHARERT_COLUMNS_TDEK_TGLZMGC)
};

// The same ZMBH and GCL columns as TGLZMGC, but with ID first and CZLX last.
#define SHARERT_COLUMNS_TDEK_TGLZMKC(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, ZMBH, {}, ckString) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, int32_t, CZLX, 0, ckInteger)
class TDek_TGLZMKC : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TGLZMKC, TBaseDek)
  SHARERT_COLUMNS(TDek_TGLZMKC, SHARERT_COLUMNS_TDEK_TGLZMKC)
};

// Four columns: two integers, then MC and ZMBH as strings.
#define SHARERT_COLUMNS_TDEK_TJXSZ(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, LX, 0, ckInteger) \
  X(col, std::string, MC, {}, ckString) \
  X(col, std::string, ZMBH, {}, ckString)
class TDek_TJXSZ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TJXSZ, TBaseDek)
  SHARERT_COLUMNS(TDek_TJXSZ, SHARERT_COLUMNS_TDEK_TJXSZ)
};

// Eighteen columns. BackColor and FontColor are int32_t; ReadOnly, Visible, Fixed, Default and
// DisplaySingleRow are booleans starting false.
#define SHARERT_COLUMNS_TDEK_TPAGESETUPFIELD(X) \
  X(col, int32_t, TableID, 0, ckInteger) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, FieldName, {}, ckString) \
  X(col, std::string, FieldType, {}, ckString) \
  X(col, std::string, FieldDescription, {}, ckString) \
  X(col, std::string, DisplayName, {}, ckString) \
  X(col, int32_t, DisplayWidth, 0, ckInteger) \
  X(col, bool, ReadOnly, false, ckBoolean) \
  X(col, bool, Visible, false, ckBoolean) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, bool, Fixed, false, ckBoolean) \
  X(col, bool, Default, false, ckBoolean) \
  X(col, int32_t, BudgetMethod, 0, ckInteger) \
  X(col, int32_t, Flag, 0, ckInteger) \
  X(col, std::string, CalExpr, {}, ckString) \
  X(col, int32_t, BackColor, 0, ckInteger) \
  X(col, int32_t, FontColor, 0, ckInteger) \
  X(col, bool, DisplaySingleRow, false, ckBoolean)
class TDek_TPageSetupField : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TPageSetupField, TBaseDek)
  SHARERT_COLUMNS(TDek_TPageSetupField, SHARERT_COLUMNS_TDEK_TPAGESETUPFIELD)
};

// Twelve columns; FontStype keeps its spelling, and FontSize and the two colour columns are
// integers.
#define SHARERT_COLUMNS_TDEK_TPAGESETUPREC(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, int32_t, TableID, 0, ckInteger) \
  X(col, int32_t, RecType, 0, ckInteger) \
  X(col, std::string, FontName, {}, ckString) \
  X(col, std::string, FontStype, {}, ckString) \
  X(col, int32_t, FontSize, 0, ckInteger) \
  X(col, int32_t, FontColor, 0, ckInteger) \
  X(col, int32_t, BackGroundColor, 0, ckInteger) \
  X(col, std::string, Comment, {}, ckString) \
  X(col, bool, Default, false, ckBoolean) \
  X(col, int32_t, BudgetMethod, 0, ckInteger)
class TDek_TPageSetupRec : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TPageSetupRec, TBaseDek)
  SHARERT_COLUMNS(TDek_TPageSetupRec, SHARERT_COLUMNS_TDEK_TPAGESETUPREC)
};

// Seventeen columns sharing several names with TDek_TFeeFrameFile (OrderCode, FeeName, VarCode,
// FeeExpr, Tariff, Fee, Unit_); pid is lower-case here. TFeeFrameTariff holds packed
// TDek_TFeeFrameTariff rows.
#define SHARERT_COLUMNS_TDEK_TPRICEANALYSIS(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, FeeFrameID, 0, ckInteger) \
  X(col, std::string, OrderCode, {}, ckString) \
  X(col, std::string, FeeName, {}, ckString) \
  X(col, std::string, VarCode, {}, ckString) \
  X(col, std::string, FeeExpr, {}, ckString) \
  X(col, double, Tariff, 0, ckFloat) \
  X(col, double, Fee, 0, ckFloat) \
  X(col, std::string, Unit_, {}, ckString) \
  X(col, std::string, Comment, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, bool, Visible, false, ckBoolean) \
  X(col, int32_t, pid, 0, ckInteger) \
  X(col, std::string, TariffExpr, {}, ckString) \
  X(col, int32_t, PriceAnalysisID, 0, ckInteger) \
  X(col, bool, FixedTariff, false, ckBoolean) \
  X(col, std::string, TFeeFrameTariff, {}, ckString)
class TDek_TPriceAnalysis : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TPriceAnalysis, TBaseDek)
  SHARERT_COLUMNS(TDek_TPriceAnalysis, SHARERT_COLUMNS_TDEK_TPRICEANALYSIS)
};

// Three columns: two integer ids and the string QDBH.
#define SHARERT_COLUMNS_TDEK_TQDZY(X) \
  X(col, int32_t, ZMID, 0, ckInteger) \
  X(col, int32_t, QDKID, 0, ckInteger) \
  X(col, std::string, QDBH, {}, ckString)
class TDek_TQdzy : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TQdzy, TBaseDek)
  SHARERT_COLUMNS(TDek_TQdzy, SHARERT_COLUMNS_TDEK_TQDZY)
};

// DataSource is a ckObject column: a TMemoryStream held by std::unique_ptr and created empty by
// its default, so a new record starts with a stream, not null.
#define SHARERT_COLUMNS_TDEK_TRPTDATASOURCE(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, NAME, {}, ckString) \
  X(col, std::unique_ptr<TMemoryStream>, DataSource, std::make_unique<TMemoryStream>(), ckObject) \
  X(col, std::string, Comment, {}, ckString)
class TDek_TRptDataSource : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TRptDataSource, TBaseDek)
  SHARERT_COLUMNS(TDek_TRptDataSource, SHARERT_COLUMNS_TDEK_TRPTDATASOURCE)
};

// Three ckObject columns, Left, Center and Right, each starting as its own empty TMemoryStream; ID
// is the only scalar.
#define SHARERT_COLUMNS_TDEK_TRPTHEADNOTE(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::unique_ptr<TMemoryStream>, Left, std::make_unique<TMemoryStream>(), ckObject) \
  X(col, std::unique_ptr<TMemoryStream>, Center, std::make_unique<TMemoryStream>(), ckObject) \
  X(col, std::unique_ptr<TMemoryStream>, Right, std::make_unique<TMemoryStream>(), ckObject)
class TDek_TRptHeadnote : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TRptHeadnote, TBaseDek)
  SHARERT_COLUMNS(TDek_TRptHeadnote, SHARERT_COLUMNS_TDEK_TRPTHEADNOTE)
};

// Three columns; VarCode and Comment are strings.
#define SHARERT_COLUMNS_TDEK_TRPTSYSTEMVAR(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, VarCode, {}, ckString) \
  X(col, std::string, Comment, {}, ckString)
class TDek_TRptSystemVar : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TRptSystemVar, TBaseDek)
  SHARERT_COLUMNS(TDek_TRptSystemVar, SHARERT_COLUMNS_TDEK_TRPTSYSTEMVAR)
};

// Thirteen columns. VersionRow reads the first row of the "TVersion" table; GetDekFileInfo reads
// DEKMC, GroupName and VersionNumber from it and GetDekSpecialtyFlag reads SpecialtyFlag, all by
// name through GetPropValue, so renaming these columns breaks those reads. CreateTime and
// UpdateTime are ckDateTime held as double.
#define SHARERT_COLUMNS_TDEK_TVERSION(X) \
  X(col, int32_t, VersionNumber, 0, ckInteger) \
  X(col, int32_t, DEKID, 0, ckInteger) \
  X(col, std::string, DEKMC, {}, ckString) \
  X(col, double, CreateTime, 0, ckDateTime) \
  X(col, double, UpdateTime, 0, ckDateTime) \
  X(col, std::string, FileType, {}, ckString) \
  X(col, std::string, ZJJG, {}, ckString) \
  X(col, int32_t, SpecialtyType, 0, ckInteger) \
  X(col, std::string, SpecialtyFlag, {}, ckString) \
  X(col, std::string, GroupName, {}, ckString) \
  X(col, std::string, AvailableQDK, {}, ckString) \
  X(col, std::string, GLJKFile, {}, ckString) \
  X(col, int32_t, GLJKID, 0, ckInteger)
class TDek_TVersion : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TVersion, TBaseDek)
  SHARERT_COLUMNS(TDek_TVersion, SHARERT_COLUMNS_TDEK_TVERSION)
};

// YEAR, then twelve monthly doubles JAN to DEC in calendar order, then YAVG: fifteen columns in
// all.
#define SHARERT_COLUMNS_TDEK_TXXJ(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, YEAR, 0, ckInteger) \
  X(col, double, JAN, 0, ckFloat) \
  X(col, double, FEB, 0, ckFloat) \
  X(col, double, MAR, 0, ckFloat) \
  X(col, double, APR, 0, ckFloat) \
  X(col, double, MAY, 0, ckFloat) \
  X(col, double, JUN, 0, ckFloat) \
  X(col, double, JUL, 0, ckFloat) \
  X(col, double, AUG, 0, ckFloat) \
  X(col, double, SEP, 0, ckFloat) \
  X(col, double, OCT, 0, ckFloat) \
  X(col, double, NOV, 0, ckFloat) \
  X(col, double, DEC, 0, ckFloat) \
  X(col, double, YAVG, 0, ckFloat)
class TDek_TXXJ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TXXJ, TBaseDek)
  SHARERT_COLUMNS(TDek_TXXJ, SHARERT_COLUMNS_TDEK_TXXJ)
};

// Eight columns: four integers, three strings, then Sequence.
#define SHARERT_COLUMNS_TDEK_TZD(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, int32_t, LX, 0, ckInteger) \
  X(col, int32_t, DM, 0, ckInteger) \
  X(col, std::string, ZWMC, {}, ckString) \
  X(col, std::string, YWMC, {}, ckString) \
  X(col, std::string, XSMC, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger)
class TDek_TZD : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TZD, TBaseDek)
  SHARERT_COLUMNS(TDek_TZD, SHARERT_COLUMNS_TDEK_TZD)
};

// Twelve columns. DekID is an integer column here; ZJQXZs and DEZMIDs are single strings; RGXS,
// CLXS and JXXS are doubles.
#define SHARERT_COLUMNS_TDEK_TZD_BORROWDEZMADJUST(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, ZMMC, {}, ckString) \
  X(col, int32_t, DekID, 0, ckInteger) \
  X(col, std::string, ZJQXZs, {}, ckString) \
  X(col, std::string, DEZMIDs, {}, ckString) \
  X(col, double, RGXS, 0, ckFloat) \
  X(col, double, CLXS, 0, ckFloat) \
  X(col, double, JXXS, 0, ckFloat) \
  X(col, int32_t, GroupNo, 0, ckInteger) \
  X(col, int32_t, XSSX, 0, ckInteger) \
  X(col, std::string, Condition, {}, ckString)
class TDek_TZD_BorrowDEZMAdjust : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TZD_BorrowDEZMAdjust, TBaseDek)
  SHARERT_COLUMNS(TDek_TZD_BorrowDEZMAdjust, SHARERT_COLUMNS_TDEK_TZD_BORROWDEZMADJUST)
};

// The id column is spelled Id; FY1 to FY3 and Total are doubles.
#define SHARERT_COLUMNS_TDEK_TZD_DELX(X) \
  X(col, int32_t, Id, 0, ckInteger) \
  X(col, std::string, Name, {}, ckString) \
  X(col, double, FY1, 0, ckFloat) \
  X(col, double, FY2, 0, ckFloat) \
  X(col, double, FY3, 0, ckFloat) \
  X(col, double, Total, 0, ckFloat)
class TDek_TZD_DELX : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TZD_DELX, TBaseDek)
  SHARERT_COLUMNS(TDek_TZD_DELX, SHARERT_COLUMNS_TDEK_TZD_DELX)
};

// Nine columns led by DEZM_ID; NotMerge is a boolean starting false.
#define SHARERT_COLUMNS_TDEK_TZHDEXX(X) \
  X(col, int32_t, DEZM_ID, 0, ckInteger) \
  X(col, double, JCZ, 0, ckFloat) \
  X(col, double, QSYXZ, 0, ckFloat) \
  X(col, double, JZYXZ, 0, ckFloat) \
  X(col, double, ZJDW, 0, ckFloat) \
  X(col, int32_t, JSFF, 0, ckInteger) \
  X(col, std::string, TSXX, {}, ckString) \
  X(col, bool, NotMerge, false, ckBoolean) \
  X(col, int32_t, ZHMethod, 0, ckInteger)
class TDek_TZHDEXX : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TZHDEXX, TBaseDek)
  SHARERT_COLUMNS(TDek_TZHDEXX, SHARERT_COLUMNS_TDEK_TZHDEXX)
};

// ZJSM is a ckObject column held as a TMemoryStream, created empty by default; the other ten
// columns are scalars.
#define SHARERT_COLUMNS_TDEK_TZJMC(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, ZJMC, {}, ckString) \
  X(col, std::string, ZJLX, {}, ckString) \
  X(col, std::unique_ptr<TMemoryStream>, ZJSM, std::make_unique<TMemoryStream>(), ckObject) \
  X(col, std::string, JDQXZ, {}, ckString) \
  X(col, int32_t, SFZK, 0, ckInteger) \
  X(col, int32_t, SFYZ, 0, ckInteger) \
  X(col, int32_t, XSSX, 0, ckInteger) \
  X(col, int32_t, LXBZ, 0, ckInteger) \
  X(col, int32_t, SpecialtyTypeChild, 0, ckInteger)
class TDek_TZJMC : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TZJMC, TBaseDek)
  SHARERT_COLUMNS(TDek_TZJMC, SHARERT_COLUMNS_TDEK_TZJMC)
};

// No column list of its own: it reuses SHARERT_COLUMNS_TDEK_TGLZMGC, so it has exactly the four
// TGLZMGC columns. It is the packed child of TDEZM's TZMGC column.
class TDek_TZMGC : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TZMGC, TBaseDek)
  SHARERT_COLUMNS(TDek_TZMGC, SHARERT_COLUMNS_TDEK_TGLZMGC)
};

// TZNHSMS is a string column carrying the packed rows of TDek_TZNHSMS; NotAutoShow is a boolean
// starting false.
#define SHARERT_COLUMNS_TDEK_TZNHS(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, TSXX, {}, ckString) \
  X(col, std::string, HSSM, {}, ckString) \
  X(col, std::string, TZNHSMS, {}, ckString) \
  X(col, int32_t, GroupNo, 0, ckInteger) \
  X(col, std::string, GroupName, {}, ckString) \
  X(col, bool, NotAutoShow, false, ckBoolean) \
  X(col, int32_t, Sequence, 0, ckInteger)
class TDek_TZNHS : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TZNHS, TBaseDek)
  SHARERT_COLUMNS(TDek_TZNHS, SHARERT_COLUMNS_TDEK_TZNHS)
};

// Packed child of TZNHS: nine columns, none naming the parent row.
#define SHARERT_COLUMNS_TDEK_TZNHSMS(X) \
  X(col, int32_t, HSLX, 0, ckInteger) \
  X(col, std::string, HSQBH, {}, ckString) \
  X(col, std::string, HSHBH, {}, ckString) \
  X(col, double, HSQGCL, 0, ckFloat) \
  X(col, double, HSHGCL, 0, ckFloat) \
  X(col, int32_t, HSCZLX, 0, ckInteger) \
  X(col, std::string, HSXGMC, {}, ckString) \
  X(col, std::string, HSTHMCNR, {}, ckString) \
  X(col, std::string, RefGLJBH, {}, ckString)
class TDek_TZNHSMS : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TZNHSMS, TBaseDek)
  SHARERT_COLUMNS(TDek_TZNHSMS, SHARERT_COLUMNS_TDEK_TZNHSMS)
};

// Eight columns; CalMethod is an integer and DEIDs a single string.
#define SHARERT_COLUMNS_TDEK_TCOMPCALMETHOD(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, ZMBH, {}, ckString) \
  X(col, std::string, ZMMC, {}, ckString) \
  X(col, std::string, GCLBDS, {}, ckString) \
  X(col, int32_t, CalMethod, 0, ckInteger) \
  X(col, std::string, DEIDs, {}, ckString) \
  X(col, std::string, Remark, {}, ckString)
class TDek_TcompCalMethod : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TcompCalMethod, TBaseDek)
  SHARERT_COLUMNS(TDek_TcompCalMethod, SHARERT_COLUMNS_TDEK_TCOMPCALMETHOD)
};

// DefValue is the only double; CalMethod is an integer column with the same name as in
// TDek_TcompCalMethod.
#define SHARERT_COLUMNS_TDEK_TCOMPCALPARAMS(X) \
  X(col, std::string, VarCode, {}, ckString) \
  X(col, std::string, VarName, {}, ckString) \
  X(col, double, DefValue, 0, ckFloat) \
  X(col, int32_t, CalMethod, 0, ckInteger) \
  X(col, int32_t, Sequence, 0, ckInteger)
class TDek_TcompCalParams : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TcompCalParams, TBaseDek)
  SHARERT_COLUMNS(TDek_TcompCalParams, SHARERT_COLUMNS_TDEK_TCOMPCALPARAMS)
};

// Seven columns; lx is an integer here and zylb a string.
#define SHARERT_COLUMNS_TDEK_TPRICEANALYSISMNG(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, Name, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, int32_t, lx, 0, ckInteger) \
  X(col, std::string, Comment, {}, ckString) \
  X(col, std::string, zylb, {}, ckString)
class TDek_TpriceAnalysisMng : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TpriceAnalysisMng, TBaseDek)
  SHARERT_COLUMNS(TDek_TpriceAnalysisMng, SHARERT_COLUMNS_TDEK_TPRICEANALYSISMNG)
};

// Three integer columns only.
#define SHARERT_COLUMNS_TDEK_TPRICEANALYSISRELATE(X) \
  X(col, int32_t, PriceAnalysisID, 0, ckInteger) \
  X(col, int32_t, RelatePriceAnalysisID, 0, ckInteger) \
  X(col, int32_t, RelateDEKID, 0, ckInteger)
class TDek_TpriceAnalysisRelate : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TpriceAnalysisRelate, TBaseDek)
  SHARERT_COLUMNS(TDek_TpriceAnalysisRelate, SHARERT_COLUMNS_TDEK_TPRICEANALYSISRELATE)
};

// FeeFileID, VarCode and Tariff: an integer, a string and a double.
#define SHARERT_COLUMNS_TDEK_TPRICEANALYSISTARIFF(X) \
  X(col, int32_t, FeeFileID, 0, ckInteger) \
  X(col, std::string, VarCode, {}, ckString) \
  X(col, double, Tariff, 0, ckFloat)
class TDek_TpriceAnalysisTariff : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TpriceAnalysisTariff, TBaseDek)
  SHARERT_COLUMNS(TDek_TpriceAnalysisTariff, SHARERT_COLUMNS_TDEK_TPRICEANALYSISTARIFF)
};

// DEZJQXZ is the only string column.
#define SHARERT_COLUMNS_TDEK_TPRICEANALYSIS_DEZM(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, FeeFrameID, 0, ckInteger) \
  X(col, int32_t, PriceAnalysisID, 0, ckInteger) \
  X(col, std::string, DEZJQXZ, {}, ckString)
class TDek_TpriceAnalysis_DEZM : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TpriceAnalysis_DEZM, TBaseDek)
  SHARERT_COLUMNS(TDek_TpriceAnalysis_DEZM, SHARERT_COLUMNS_TDEK_TPRICEANALYSIS_DEZM)
};

// id is lower-case; IssueDate is a ckDateTime held as double.
#define SHARERT_COLUMNS_TDEK_TWAGEADJUSTPLAN(X) \
  X(col, int32_t, id, 0, ckInteger) \
  X(col, std::string, PlanName, {}, ckString) \
  X(col, std::string, Remark, {}, ckString) \
  X(col, double, IssueDate, 0, ckDateTime) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, std::string, GroupValue, {}, ckString)
class TDek_TwageAdjustPlan : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TwageAdjustPlan, TBaseDek)
  SHARERT_COLUMNS(TDek_TwageAdjustPlan, SHARERT_COLUMNS_TDEK_TWAGEADJUSTPLAN)
};

// PlanID, two strings and two doubles.
#define SHARERT_COLUMNS_TDEK_TWAGEADJUSTPLANDETAIL(X) \
  X(col, int32_t, PlanID, 0, ckInteger) \
  X(col, std::string, GLJBH, {}, ckString) \
  X(col, std::string, GLJMC, {}, ckString) \
  X(col, double, DEDJ, 0, ckFloat) \
  X(col, double, TZZ, 0, ckFloat)
class TDek_TwageAdjustPlanDetail : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_TwageAdjustPlanDetail, TBaseDek)
  SHARERT_COLUMNS(TDek_TwageAdjustPlanDetail, SHARERT_COLUMNS_TDEK_TWAGEADJUSTPLANDETAIL)
};

// Six columns, all integers except FYBLDH.
#define SHARERT_COLUMNS_TDEK_TFYMB_FLFLTJ(X) \
  X(col, int32_t, id, 0, ckInteger) \
  X(col, int32_t, MBID, 0, ckInteger) \
  X(col, std::string, FYBLDH, {}, ckString) \
  X(col, int32_t, FLZDDM, 0, ckInteger) \
  X(col, int32_t, lx, 0, ckInteger) \
  X(col, int32_t, Sequence, 0, ckInteger)
class TDek_tfymb_flfltj : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_tfymb_flfltj, TBaseDek)
  SHARERT_COLUMNS(TDek_tfymb_flfltj, SHARERT_COLUMNS_TDEK_TFYMB_FLFLTJ)
};

// Thirty-six columns: id, MBID, FYBLDH and FL, then FLZD1 to FLZD30 as integers in numeric order,
// then bz and lx. The numbered columns are entries like any other and must stay in this order.
#define SHARERT_COLUMNS_TDEK_TFYMB_FLMS(X) \
  X(col, int32_t, id, 0, ckInteger) \
  X(col, int32_t, MBID, 0, ckInteger) \
  X(col, std::string, FYBLDH, {}, ckString) \
  X(col, double, FL, 0, ckFloat) \
  X(col, int32_t, FLZD1, 0, ckInteger) \
  X(col, int32_t, FLZD2, 0, ckInteger) \
  X(col, int32_t, FLZD3, 0, ckInteger) \
  X(col, int32_t, FLZD4, 0, ckInteger) \
  X(col, int32_t, FLZD5, 0, ckInteger) \
  X(col, int32_t, FLZD6, 0, ckInteger) \
  X(col, int32_t, FLZD7, 0, ckInteger) \
  X(col, int32_t, FLZD8, 0, ckInteger) \
  X(col, int32_t, FLZD9, 0, ckInteger) \
  X(col, int32_t, FLZD10, 0, ckInteger) \
  X(col, int32_t, FLZD11, 0, ckInteger) \
  X(col, int32_t, FLZD12, 0, ckInteger) \
  X(col, int32_t, FLZD13, 0, ckInteger) \
  X(col, int32_t, FLZD14, 0, ckInteger) \
  X(col, int32_t, FLZD15, 0, ckInteger) \
  X(col, int32_t, FLZD16, 0, ckInteger) \
  X(col, int32_t, FLZD17, 0, ckInteger) \
  X(col, int32_t, FLZD18, 0, ckInteger) \
  X(col, int32_t, FLZD19, 0, ckInteger) \
  X(col, int32_t, FLZD20, 0, ckInteger) \
  X(col, int32_t, FLZD21, 0, ckInteger) \
  X(col, int32_t, FLZD22, 0, ckInteger) \
  X(col, int32_t, FLZD23, 0, ckInteger) \
  X(col, int32_t, FLZD24, 0, ckInteger) \
  X(col, int32_t, FLZD25, 0, ckInteger) \
  X(col, int32_t, FLZD26, 0, ckInteger) \
  X(col, int32_t, FLZD27, 0, ckInteger) \
  X(col, int32_t, FLZD28, 0, ckInteger) \
  X(col, int32_t, FLZD29, 0, ckInteger) \
  X(col, int32_t, FLZD30, 0, ckInteger) \
  X(col, std::string, bz, {}, ckString) \
  X(col, int32_t, lx, 0, ckInteger)
class TDek_tfymb_flms : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_tfymb_flms, TBaseDek)
  SHARERT_COLUMNS(TDek_tfymb_flms, SHARERT_COLUMNS_TDEK_TFYMB_FLMS)
};

// Three columns: the integer DM and two strings.
#define SHARERT_COLUMNS_TDEK_TZD_LX_TABLE_FIELD(X) \
  X(col, int32_t, DM, 0, ckInteger) \
  X(col, std::string, TableName, {}, ckString) \
  X(col, std::string, FieldName, {}, ckString)
class TDek_tzd_lx_table_field : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TDek_tzd_lx_table_field, TBaseDek)
  SHARERT_COLUMNS(TDek_tzd_lx_table_field, SHARERT_COLUMNS_TDEK_TZD_LX_TABLE_FIELD)
};

// Registers every record class of the unit by name (the project finds them there).
void RegisterDekObjects();

}  // namespace sharert
