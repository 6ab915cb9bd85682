// The record classes of the information-price library: priced resources, their classes,
// links to quota-library resources, the dictionary (the quota library's dictionary columns),
// the ways of using prices, id counters and the yearly price tables (one class for every
// year's table; monthly prices are kept as texts as the library stores them).
#pragma once
#include <cstdint>
#include <string>

#include "Share/libraries/BaseDekClasses.h"
#include "Share/libraries/DekObjects.h"

namespace sharert {

// Each X row gives, in order, a tag, the field's C++ type, its name, its default and its column
// kind; SHARERT_COLUMNS takes the whole list to declare the class's columns.
#define SHARERT_COLUMNS_TXXJK_TGLJFL(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, ZJMC, {}, ckString) \
  X(col, std::string, ZJSM, {}, ckString) \
  X(col, int32_t, XSSX, 0, ckInteger) \
  X(col, std::string, CalExprRemark, {}, ckString)
// Rows of the resource-class table: TXXJKProject::Get_GLJFL finds one by ID, and the default sort
// keeps the table ordered by ID.
class TXXJK_TGLJFL : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TXXJK_TGLJFL, TBaseDek)
  SHARERT_COLUMNS(TXXJK_TGLJFL, SHARERT_COLUMNS_TXXJK_TGLJFL)
};

// Column kinds follow the C++ type throughout: int32_t with ckInteger, double with ckFloat, bool
// with ckBoolean and text with ckString.
#define SHARERT_COLUMNS_TXXJK_TGLJZM(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, ZMBH, {}, ckString) \
  X(col, std::string, ZMMC, {}, ckString) \
  X(col, std::string, GG, {}, ckString) \
  X(col, int32_t, LX, 0, ckInteger) \
  X(col, int32_t, ZJH, 0, ckInteger) \
  X(col, std::string, DW, {}, ckString) \
  X(col, int32_t, XSSX, 0, ckInteger) \
  X(col, std::string, GLJFLs, {}, ckString) \
  X(col, double, DEDJ, 0, ckFloat) \
  X(col, double, TZXS, 0, ckFloat) \
  X(col, std::string, DEKIDS, {}, ckString) \
  X(col, bool, ISJGKZM, false, ckBoolean) \
  X(col, bool, ISDEKZM, false, ckBoolean) \
  X(col, std::string, LatestXXJPhase, {}, ckString)
// Priced resource rows: Get_GLJZM finds one by ZMBH ignoring case, or by ID, and the table is
// sorted by ID by default.
class TXXJK_TGLJZM : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TXXJK_TGLJZM, TBaseDek)
  SHARERT_COLUMNS(TXXJK_TGLJZM, SHARERT_COLUMNS_TXXJK_TGLJZM)
};

#define SHARERT_COLUMNS_TGLJZM_RELATEZMBH(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, DekID, 0, ckInteger) \
  X(col, std::string, RelateZMBH, {}, ckString) \
  X(col, std::string, RelateZMMC, {}, ckString) \
  X(col, std::string, RelateDW, {}, ckString) \
  X(col, std::string, RelateGG, {}, ckString) \
  X(col, double, RelateDEDJ, 0, ckFloat) \
  X(col, double, RelateDWXS, 0, ckFloat) \
  X(col, std::string, DW, {}, ckString)
// Registered and listed under its own name without the TXXJK_ prefix, because TableDefs gives the
// same text for both the table and the class.
class TGLJZM_RelateZMBH : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TGLJZM_RelateZMBH, TBaseDek)
  SHARERT_COLUMNS(TGLJZM_RelateZMBH, SHARERT_COLUMNS_TGLJZM_RELATEZMBH)
};

// Reuses the column list SHARERT_COLUMNS_TDEK_TZD, so editing that list changes this class too;
// GetFirstDict and GetDictList filter its rows by LX.
class TXXJK_TZD : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TXXJK_TZD, TBaseDek)
  SHARERT_COLUMNS(TXXJK_TZD, SHARERT_COLUMNS_TDEK_TZD)
};

// The only list here with no ID column; TXXJKProject offers nothing on it beyond GetTVersions.
#define SHARERT_COLUMNS_TXXJK_TVERSION(X) \
  X(col, int32_t, VersionNumber, 0, ckInteger) \
  X(col, std::string, Remark, {}, ckString)
class TXXJK_TVersion : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TXXJK_TVersion, TBaseDek)
  SHARERT_COLUMNS(TXXJK_TVersion, SHARERT_COLUMNS_TXXJK_TVERSION)
};

// The ID lists and type lists are each stored in a single text column rather than as child rows.
#define SHARERT_COLUMNS_TZD_USEMETHOD(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, MethodMC, {}, ckString) \
  X(col, std::string, DekIDs, {}, ckString) \
  X(col, std::string, ExcludeDekIDs, {}, ckString) \
  X(col, std::string, GLJLXs, {}, ckString) \
  X(col, std::string, ExcludeGLJLXs, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, std::string, Remark, {}, ckString)
class TZD_UseMethod : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TZD_UseMethod, TBaseDek)
  SHARERT_COLUMNS(TZD_UseMethod, SHARERT_COLUMNS_TZD_USEMETHOD)
};

#define SHARERT_COLUMNS_TZD_USEMETHODDETAIL(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, MethodID, 0, ckInteger) \
  X(col, int32_t, PhaseID, 0, ckInteger) \
  X(col, std::string, PhaseName, {}, ckString) \
  X(col, int32_t, FromMonth, 0, ckInteger) \
  X(col, int32_t, ToMonth, 0, ckInteger) \
  X(col, int32_t, Sequence, 0, ckInteger)
class TZD_UseMethodDetail : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TZD_UseMethodDetail, TBaseDek)
  SHARERT_COLUMNS(TZD_UseMethodDetail, SHARERT_COLUMNS_TZD_USEMETHODDETAIL)
};

// One counter row per IDType text, with CurrID holding the current value for that kind.
#define SHARERT_COLUMNS_TZD_MAXID(X) \
  X(col, std::string, IDType, {}, ckString) \
  X(col, int32_t, CurrID, 0, ckInteger)
class TZD_MaxID : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TZD_MaxID, TBaseDek)
  SHARERT_COLUMNS(TZD_MaxID, SHARERT_COLUMNS_TZD_MAXID)
};

// One column list serves every year's table: TableDefs maps each of TXXJ2001 to TXXJ2020 to
// TXXJK_TXXJ, and YEAR is also stored in each row.
#define SHARERT_COLUMNS_TXXJK_TXXJ(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, YEAR, 0, ckInteger) \
  X(col, std::string, JAN, {}, ckString) \
  X(col, std::string, FEB, {}, ckString) \
  X(col, std::string, MAR, {}, ckString) \
  X(col, std::string, APR, {}, ckString) \
  X(col, std::string, MAY, {}, ckString) \
  X(col, std::string, JUN, {}, ckString) \
  X(col, std::string, JUL, {}, ckString) \
  X(col, std::string, AUG, {}, ckString) \
  X(col, std::string, SEP, {}, ckString) \
  X(col, std::string, OCT, {}, ckString) \
  X(col, std::string, NOV, {}, ckString) \
  X(col, std::string, DEC, {}, ckString) \
  X(col, std::string, YAVG, {}, ckString) \
  X(col, std::string, JAN_SH, {}, ckString) \
  X(col, std::string, FEB_SH, {}, ckString) \
  X(col, std::string, MAR_SH, {}, ckString) \
  X(col, std::string, APR_SH, {}, ckString) \
  X(col, std::string, MAY_SH, {}, ckString) \
  X(col, std::string, JUN_SH, {}, ckString) \
  X(col, std::string, JUL_SH, {}, ckString) \
  X(col, std::string, AUG_SH, {}, ckString) \
  X(col, std::string, SEP_SH, {}, ckString) \
  X(col, std::string, OCT_SH, {}, ckString) \
  X(col, std::string, NOV_SH, {}, ckString) \
  X(col, std::string, DEC_SH, {}, ckString) \
  X(col, std::string, JANRemark, {}, ckString) \
  X(col, std::string, FEBRemark, {}, ckString) \
  X(col, std::string, MARRemark, {}, ckString) \
  X(col, std::string, APRRemark, {}, ckString) \
  X(col, std::string, MAYRemark, {}, ckString) \
  X(col, std::string, JUNRemark, {}, ckString) \
  X(col, std::string, JULRemark, {}, ckString) \
  X(col, std::string, AUGRemark, {}, ckString) \
  X(col, std::string, SEPRemark, {}, ckString) \
  X(col, std::string, OCTRemark, {}, ckString) \
  X(col, std::string, NOVRemark, {}, ckString) \
  X(col, std::string, DECRemark, {}, ckString) \
  X(col, int32_t, RegionId, 0, ckInteger)
// Get_XXJ picks a row by ID and RegionId together, so one ID can have a row for each region; the
// _SH and Remark texts sit beside each month's price.
class TXXJK_TXXJ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TXXJK_TXXJ, TBaseDek)
  SHARERT_COLUMNS(TXXJK_TXXJ, SHARERT_COLUMNS_TXXJK_TXXJ)
};

// Registers every record class of the unit by name (the project finds them there).
void RegisterXXJKObjects();

}  // namespace sharert
