// The record classes of the supplementary library (the user's own items, resources, bill
// items, monthly prices, saved options and composition templates): one class per table,
// named "TBck_" + the table, its columns in table order. Lists identical to a quota-library
// table's share its column list.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Share/libraries/BaseDekClasses.h"
#include "Share/libraries/DekObjects.h"

namespace sharert {

// Each X entry is (col, C++ field type, column name, default, column kind). Integers and doubles
// default to 0, strings to {} (empty) and bools to false. Date-times are doubles of kind
// ckDateTime that start at 0. Entries follow the table's column order, so a new column goes at its
// place in the table, not simply at the end. Qty (double) and QtyExpr (string) are separate
// columns: setting one leaves the other as it was.
#define SHARERT_COLUMNS_TBCK_TCOMPQTYEXPROPTION(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, CKZMBH, {}, ckString) \
  X(col, int32_t, XMJJ_ID, 0, ckInteger) \
  X(col, std::string, CompCode, {}, ckString) \
  X(col, std::string, QtyExpr, {}, ckString) \
  X(col, double, Qty, 0, ckFloat) \
  X(col, std::string, VarCode, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, std::string, Remark, {}, ckString) \
  X(col, bool, AddSum, false, ckBoolean) \
  X(col, bool, isSumRow, false, ckBoolean) \
  X(col, std::string, PrjName, {}, ckString) \
  X(col, double, CreateDate, 0, ckDateTime)
// Every record class here derives from TBaseDek and declares no methods of its own, so any
// behaviour comes from TBaseDek and the two macros.
class TBck_TCompQtyExprOption : public TBaseDek {
  // A new record class needs an entry in both RegisterBckObjects and SHARERT_BCK_TABLES
  // (BckProject.h). The first registers the class by name, and the second pairs it with its table
  // name and its enum index.
  SHARERT_PUBLISHED_CLASS(TBck_TCompQtyExprOption, TBaseDek)
  SHARERT_COLUMNS(TBck_TCompQtyExprOption, SHARERT_COLUMNS_TBCK_TCOMPQTYEXPROPTION)
};

// ZJH is a string here but an int32_t in TBck_TGLJZM and TBck_gb_TZJMC, so copying it between
// those records needs a conversion. This list has five XS columns, against eight in
// TBck_TSys_XMJJ. Like several user-item lists here, it ends with PrjName and CreateDate.
#define SHARERT_COLUMNS_TBCK_TDEZM(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, ZMBH, {}, ckString) \
  X(col, std::string, ZMMC, {}, ckString) \
  X(col, std::string, DW, {}, ckString) \
  X(col, int32_t, FYFL, 0, ckInteger) \
  X(col, int32_t, SpecialtyTypeChild, 0, ckInteger) \
  X(col, std::string, ZJQXZ, {}, ckString) \
  X(col, std::string, ZJH, {}, ckString) \
  X(col, std::string, GCNR, {}, ckString) \
  X(col, double, DJ, 0, ckFloat) \
  X(col, double, RGF, 0, ckFloat) \
  X(col, double, CLF, 0, ckFloat) \
  X(col, double, JXF, 0, ckFloat) \
  X(col, double, ZCF, 0, ckFloat) \
  X(col, double, SBF, 0, ckFloat) \
  X(col, double, GLF, 0, ckFloat) \
  X(col, double, LR, 0, ckFloat) \
  X(col, double, XS1, 0, ckFloat) \
  X(col, double, XS2, 0, ckFloat) \
  X(col, double, XS3, 0, ckFloat) \
  X(col, double, XS4, 0, ckFloat) \
  X(col, double, XS5, 0, ckFloat) \
  X(col, double, JJ, 0, ckFloat) \
  X(col, std::string, CKZMBH, {}, ckString) \
  X(col, int32_t, DEKID, 0, ckInteger) \
  X(col, std::string, PrjName, {}, ckString) \
  X(col, double, CreateDate, 0, ckDateTime)
// TBckProject::DefaultSort sorts this table by ID; it is one of the four tables that method sorts.
// Get_DEZM(int32_t) searches it with QuickFind on ID, and Get_DEZM(const std::string&) searches a
// separate ZMBH code index instead.
class TBck_TDEZM : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_TDEZM, TBaseDek)
  SHARERT_COLUMNS(TBck_TDEZM, SHARERT_COLUMNS_TBCK_TDEZM)
};

// This list has the same columns as TBck_TGLZMGC with DEZM_ID inserted second, and
// TBck_TDEZM_GLJPHB inserts DEZM_GLJGC_ID after that. Because the three lists differ, each keeps
// its own macro instead of sharing one.
#define SHARERT_COLUMNS_TBCK_TDEZM_GLJGC(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, DEZM_ID, 0, ckInteger) \
  X(col, std::string, ZMBH, {}, ckString) \
  X(col, std::string, ZMMC, {}, ckString) \
  X(col, std::string, DW, {}, ckString) \
  X(col, std::string, GG, {}, ckString) \
  X(col, double, DJ, 0, ckFloat) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, int32_t, LX, 0, ckInteger) \
  X(col, int32_t, Sequence, 0, ckInteger)
class TBck_TDEZM_GLJGC : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_TDEZM_GLJGC, TBaseDek)
  SHARERT_COLUMNS(TBck_TDEZM_GLJGC, SHARERT_COLUMNS_TBCK_TDEZM_GLJGC)
};

#define SHARERT_COLUMNS_TBCK_TDEZM_GLJPHB(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, DEZM_ID, 0, ckInteger) \
  X(col, int32_t, DEZM_GLJGC_ID, 0, ckInteger) \
  X(col, std::string, ZMBH, {}, ckString) \
  X(col, std::string, ZMMC, {}, ckString) \
  X(col, std::string, DW, {}, ckString) \
  X(col, std::string, GG, {}, ckString) \
  X(col, double, DJ, 0, ckFloat) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, int32_t, LX, 0, ckInteger) \
  X(col, int32_t, Sequence, 0, ckInteger)
class TBck_TDEZM_GLJPHB : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_TDEZM_GLJPHB, TBaseDek)
  SHARERT_COLUMNS(TBck_TDEZM_GLJPHB, SHARERT_COLUMNS_TBCK_TDEZM_GLJPHB)
};

// This list has only three columns and no DEKID, PrjName or CreateDate. TBck_TXMTZOption has the
// same TZMC and TZMS columns plus ID-type, Sequence and stamp columns.
#define SHARERT_COLUMNS_TBCK_TGCTZOPTION(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, TZMC, {}, ckString) \
  X(col, std::string, TZMS, {}, ckString)
class TBck_TGCTZOption : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_TGCTZOption, TBaseDek)
  SHARERT_COLUMNS(TBck_TGCTZOption, SHARERT_COLUMNS_TBCK_TGCTZOPTION)
};

// This class has no column list of its own: it reuses the quota library's
// SHARERT_COLUMNS_TDEK_TGLJFL from DekObjects.h. Editing that list therefore changes this class
// too.
class TBck_TGLJFL : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_TGLJFL, TBaseDek)
  SHARERT_COLUMNS(TBck_TGLJFL, SHARERT_COLUMNS_TDEK_TGLJFL)
};

// XXDJ is the only price column. TBckProject keeps no code index for this table, so finding a row
// by ZMBH means scanning GetTGLJXXJs().
#define SHARERT_COLUMNS_TBCK_TGLJXXJ(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, ZMBH, {}, ckString) \
  X(col, std::string, ZMMC, {}, ckString) \
  X(col, std::string, DW, {}, ckString) \
  X(col, std::string, GG, {}, ckString) \
  X(col, double, XXDJ, 0, ckFloat) \
  X(col, int32_t, DEKID, 0, ckInteger) \
  X(col, std::string, PrjName, {}, ckString) \
  X(col, double, CreateDate, 0, ckDateTime)
class TBck_TGLJXXJ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_TGLJXXJ, TBaseDek)
  SHARERT_COLUMNS(TBck_TGLJXXJ, SHARERT_COLUMNS_TBCK_TGLJXXJ)
};

// ZJH is int32_t here, unlike the string ZJH of TBck_TDEZM. JLRQ and CreateDate are both
// date-times held as doubles. SFTC is the only bool and reads false until it is set.
#define SHARERT_COLUMNS_TBCK_TGLJZM(X) \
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
  X(col, double, DEDJ, 0, ckFloat) \
  X(col, int32_t, DEKID, 0, ckInteger) \
  X(col, std::string, PrjName, {}, ckString) \
  X(col, double, CreateDate, 0, ckDateTime)
// Get_GLJZM finds rows of this class by ID, with QuickFind on the table that DefaultSort orders by
// ID, and by ZMBH through the FGLJZMs_BH code index.
class TBck_TGLJZM : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_TGLJZM, TBaseDek)
  SHARERT_COLUMNS(TBck_TGLJZM, SHARERT_COLUMNS_TBCK_TGLJZM)
};

#define SHARERT_COLUMNS_TBCK_TGLZMGC(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, ZMBH, {}, ckString) \
  X(col, std::string, ZMMC, {}, ckString) \
  X(col, std::string, DW, {}, ckString) \
  X(col, std::string, GG, {}, ckString) \
  X(col, double, DJ, 0, ckFloat) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, int32_t, LX, 0, ckInteger) \
  X(col, int32_t, Sequence, 0, ckInteger)
class TBck_TGLZMGC : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_TGLZMGC, TBaseDek)
  SHARERT_COLUMNS(TBck_TGLZMGC, SHARERT_COLUMNS_TBCK_TGLZMGC)
};

// The GLJBH and GYF pair appears here as it does in TBck_TSys_GLJHZ, whose rows Get_GLJHZ finds by
// that same pair. Visible starts as false in a new row.
#define SHARERT_COLUMNS_TBCK_TSYS_GLJGC(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, XMJJ_ID, 0, ckInteger) \
  X(col, std::string, GLJBH, {}, ckString) \
  X(col, int32_t, GYF, 0, ckInteger) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, int32_t, GLLX, 0, ckInteger) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, bool, Visible, false, ckBoolean) \
  X(col, std::string, FXBH, {}, ckString)
class TBck_TSys_GLJGC : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_TSys_GLJGC, TBaseDek)
  SHARERT_COLUMNS(TBck_TSys_GLJGC, SHARERT_COLUMNS_TBCK_TSYS_GLJGC)
};

// This table has no ID column. TBckProject::Get_GLJHZ finds a row by GLJBH, compared through
// SameText, together with an exact match on GYF. CSXM_GCL, STXM_GCL and QTXM_GCL are stored
// columns beside GCL, each set on its own.
#define SHARERT_COLUMNS_TBCK_TSYS_GLJHZ(X) \
  X(col, std::string, GLJBH, {}, ckString) \
  X(col, int32_t, GYF, 0, ckInteger) \
  X(col, std::string, GLJMC, {}, ckString) \
  X(col, std::string, GLJMC_SX, {}, ckString) \
  X(col, std::string, GG, {}, ckString) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, int32_t, GLLX, 0, ckInteger) \
  X(col, std::string, DW, {}, ckString) \
  X(col, double, DEDJ, 0, ckFloat) \
  X(col, double, XXDJ, 0, ckFloat) \
  X(col, double, GYJ, 0, ckFloat) \
  X(col, double, YSJ, 0, ckFloat) \
  X(col, double, JSJ, 0, ckFloat) \
  X(col, double, GSJ, 0, ckFloat) \
  X(col, double, JC, 0, ckFloat) \
  X(col, double, HJ, 0, ckFloat) \
  X(col, int32_t, SCBH, 0, ckInteger) \
  X(col, double, SCXS, 0, ckFloat) \
  X(col, bool, SFTC, false, ckBoolean) \
  X(col, bool, SFFJ, false, ckBoolean) \
  X(col, bool, ZDTJ, false, ckBoolean) \
  X(col, bool, ZYCL, false, ckBoolean) \
  X(col, std::string, SCD, {}, ckString) \
  X(col, std::string, SCCJ, {}, ckString) \
  X(col, double, CSXM_GCL, 0, ckFloat) \
  X(col, double, STXM_GCL, 0, ckFloat) \
  X(col, double, QTXM_GCL, 0, ckFloat) \
  X(col, int32_t, CKDEKID, 0, ckInteger) \
  X(col, std::string, CKGLJBH, {}, ckString) \
  X(col, double, CBFL, 0, ckFloat) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, bool, Visible, false, ckBoolean) \
  X(col, bool, DelFlag, false, ckBoolean) \
  X(col, double, WasteRate, 0, ckFloat)
class TBck_TSys_GLJHZ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_TSys_GLJHZ, TBaseDek)
  SHARERT_COLUMNS(TBck_TSys_GLJHZ, SHARERT_COLUMNS_TBCK_TSYS_GLJHZ)
};

// GLJBH and GYF come before ID here. A second pair of the same string/int32_t shape, PHBCL_BH and
// PHBCL_GYF, follows. Keep the listed order, since it is the table's column order.
#define SHARERT_COLUMNS_TBCK_TSYS_GLJPHB(X) \
  X(col, std::string, GLJBH, {}, ckString) \
  X(col, int32_t, GYF, 0, ckInteger) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, PHBCL_BH, {}, ckString) \
  X(col, int32_t, PHBCL_GYF, 0, ckInteger) \
  X(col, double, GCL, 0, ckFloat)
class TBck_TSys_GLJPHB : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_TSys_GLJPHB, TBaseDek)
  SHARERT_COLUMNS(TBck_TSys_GLJPHB, SHARERT_COLUMNS_TBCK_TSYS_GLJPHB)
};

// This list shares ReformType and the Old/New Code, Name and Qty columns with
// TBck_TSys_ZNHSDetail, but adds ID, XMJJ_ID position, Sequence and Comment. Code that copies
// between the two must handle those extra columns.
#define SHARERT_COLUMNS_TBCK_TSYS_REFORMINFO(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, XMJJ_ID, 0, ckInteger) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, std::string, OldCode, {}, ckString) \
  X(col, std::string, OldName, {}, ckString) \
  X(col, double, OldQty, 0, ckFloat) \
  X(col, std::string, NewCode, {}, ckString) \
  X(col, std::string, NewName, {}, ckString) \
  X(col, double, NewQty, 0, ckFloat) \
  X(col, int32_t, ReformType, 0, ckInteger) \
  X(col, std::string, Comment, {}, ckString)
// Its table is named TReformInfo, not TSys_ReformInfo: SHARERT_BCK_TABLES pairs that name with
// this class. The enum value is therefore btTReformInfo and the getter is GetTReformInfos().
class TBck_TSys_ReformInfo : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_TSys_ReformInfo, TBaseDek)
  SHARERT_COLUMNS(TBck_TSys_ReformInfo, SHARERT_COLUMNS_TBCK_TSYS_REFORMINFO)
};

// This is the largest list here: DJ1 to DJ12, HJ1 to HJ12, HJWC and XS1 to XS8 are each a separate
// double column, not an array. Code that works through them by number has to name each one. Like
// TBck_gb_TQDZM, it has both ID and PID.
#define SHARERT_COLUMNS_TBCK_TSYS_XMJJ(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, ZMBH, {}, ckString) \
  X(col, std::string, ZMMC, {}, ckString) \
  X(col, std::string, GCLBDS, {}, ckString) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, double, DWGCL, 0, ckFloat) \
  X(col, std::string, DW, {}, ckString) \
  X(col, double, DJ, 0, ckFloat) \
  X(col, double, JJ, 0, ckFloat) \
  X(col, double, HJ, 0, ckFloat) \
  X(col, double, DJ1, 0, ckFloat) \
  X(col, double, DJ2, 0, ckFloat) \
  X(col, double, DJ3, 0, ckFloat) \
  X(col, double, DJ4, 0, ckFloat) \
  X(col, double, DJ5, 0, ckFloat) \
  X(col, double, DJ6, 0, ckFloat) \
  X(col, double, DJ7, 0, ckFloat) \
  X(col, double, DJ8, 0, ckFloat) \
  X(col, double, DJ9, 0, ckFloat) \
  X(col, double, DJ10, 0, ckFloat) \
  X(col, double, DJ11, 0, ckFloat) \
  X(col, double, DJ12, 0, ckFloat) \
  X(col, double, HJ1, 0, ckFloat) \
  X(col, double, HJ2, 0, ckFloat) \
  X(col, double, HJ3, 0, ckFloat) \
  X(col, double, HJ4, 0, ckFloat) \
  X(col, double, HJ5, 0, ckFloat) \
  X(col, double, HJ6, 0, ckFloat) \
  X(col, double, HJ7, 0, ckFloat) \
  X(col, double, HJ8, 0, ckFloat) \
  X(col, double, HJ9, 0, ckFloat) \
  X(col, double, HJ10, 0, ckFloat) \
  X(col, double, HJ11, 0, ckFloat) \
  X(col, double, HJ12, 0, ckFloat) \
  X(col, double, HJWC, 0, ckFloat) \
  X(col, double, XS1, 0, ckFloat) \
  X(col, double, XS2, 0, ckFloat) \
  X(col, double, XS3, 0, ckFloat) \
  X(col, double, XS4, 0, ckFloat) \
  X(col, double, XS5, 0, ckFloat) \
  X(col, double, XS6, 0, ckFloat) \
  X(col, double, XS7, 0, ckFloat) \
  X(col, double, XS8, 0, ckFloat) \
  X(col, int32_t, FBID, 0, ckInteger) \
  X(col, int32_t, ZMLX, 0, ckInteger) \
  X(col, int32_t, FYFL, 0, ckInteger) \
  X(col, std::string, ZJQXZ, {}, ckString) \
  X(col, std::string, JDQXZ, {}, ckString) \
  X(col, int32_t, CalPriceExprID, 0, ckInteger) \
  X(col, int32_t, FeeFileID, 0, ckInteger) \
  X(col, int32_t, PriceAnalysisID, 0, ckInteger) \
  X(col, int32_t, CKDEKID, 0, ckInteger) \
  X(col, std::string, CKZMBH, {}, ckString) \
  X(col, int32_t, SpecialtyTypeChild, 0, ckInteger) \
  X(col, int32_t, LRSX, 0, ckInteger) \
  X(col, int32_t, ZJSX, 0, ckInteger) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, bool, DelFlag, false, ckBoolean) \
  X(col, int32_t, TenderType, 0, ckInteger) \
  X(col, std::string, ReformLabel, {}, ckString) \
  X(col, bool, Visible, false, ckBoolean) \
  X(col, int32_t, CostIndexID, 0, ckInteger) \
  X(col, int32_t, Level, 0, ckInteger) \
  X(col, bool, LockPrice, false, ckBoolean) \
  X(col, int32_t, CKZMID, 0, ckInteger) \
  X(col, std::string, Remark, {}, ckString) \
  X(col, bool, CaltoTal, false, ckBoolean) \
  X(col, bool, Show, false, ckBoolean) \
  X(col, std::string, XMTZ, {}, ckString)
// Seven other lists have an XMJJ_ID column: TBck_TCompQtyExprOption, TBck_TSys_GLJGC,
// TBck_TSys_ReformInfo, TBck_TSys_XMTZ, TBck_TSys_ZNHSDetail, TBck_TXMTZOption and TBck_TZCOption.
// TBckProject has no lookup that follows those columns.
class TBck_TSys_XMJJ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_TSys_XMJJ, TBaseDek)
  SHARERT_COLUMNS(TBck_TSys_XMJJ, SHARERT_COLUMNS_TBCK_TSYS_XMJJ)
};

// Every column but ID is a string. An XMTZ string column also exists in TBck_TSys_XMJJ and
// TBck_TSys_XMTZ, and each of those is a separate stored value.
#define SHARERT_COLUMNS_TBCK_TSYS_XMJJ_SM(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, QtyCalRule, {}, ckString) \
  X(col, std::string, JobCont, {}, ckString) \
  X(col, std::string, ReformComment, {}, ckString) \
  X(col, std::string, XMTZ, {}, ckString) \
  X(col, std::string, GZNR, {}, ckString)
class TBck_TSys_XMJJ_SM : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_TSys_XMJJ_SM, TBaseDek)
  SHARERT_COLUMNS(TBck_TSys_XMJJ_SM, SHARERT_COLUMNS_TBCK_TSYS_XMJJ_SM)
};

#define SHARERT_COLUMNS_TBCK_TSYS_XMTZ(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, XMJJ_ID, 0, ckInteger) \
  X(col, std::string, XMTZ, {}, ckString) \
  X(col, std::string, TZMS, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, bool, Visible, false, ckBoolean)
class TBck_TSys_XMTZ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_TSys_XMTZ, TBaseDek)
  SHARERT_COLUMNS(TBck_TSys_XMTZ, SHARERT_COLUMNS_TBCK_TSYS_XMTZ)
};

// This list has no ID or Sequence column, so the rows have no single-column key. Its table is
// named TZNHSDetail, so its enum value is btTZNHSDetail.
#define SHARERT_COLUMNS_TBCK_TSYS_ZNHSDETAIL(X) \
  X(col, int32_t, XMJJ_ID, 0, ckInteger) \
  X(col, int32_t, ZNHS_ID, 0, ckInteger) \
  X(col, int32_t, ReformType, 0, ckInteger) \
  X(col, std::string, OldCode, {}, ckString) \
  X(col, std::string, OldName, {}, ckString) \
  X(col, double, OldQty, 0, ckFloat) \
  X(col, std::string, NewCode, {}, ckString) \
  X(col, std::string, NewName, {}, ckString) \
  X(col, double, NewQty, 0, ckFloat)
class TBck_TSys_ZNHSDetail : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_TSys_ZNHSDetail, TBaseDek)
  SHARERT_COLUMNS(TBck_TSys_ZNHSDetail, SHARERT_COLUMNS_TBCK_TSYS_ZNHSDETAIL)
};

// This table has no ID column, and VersionNumber comes first. CreateTime and UpdateTime are
// date-times held as doubles and stay 0 until set.
#define SHARERT_COLUMNS_TBCK_TVERSION(X) \
  X(col, int32_t, VersionNumber, 0, ckInteger) \
  X(col, int32_t, DEKID, 0, ckInteger) \
  X(col, std::string, DEKMC, {}, ckString) \
  X(col, double, CreateTime, 0, ckDateTime) \
  X(col, double, UpdateTime, 0, ckDateTime) \
  X(col, std::string, FileType, {}, ckString) \
  X(col, std::string, ZJJG, {}, ckString) \
  X(col, int32_t, SpecialtyType, 0, ckInteger) \
  X(col, std::string, SpecialtyFlag, {}, ckString)
class TBck_TVersion : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_TVersion, TBaseDek)
  SHARERT_COLUMNS(TBck_TVersion, SHARERT_COLUMNS_TBCK_TVERSION)
};

#define SHARERT_COLUMNS_TBCK_TXMTZOPTION(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, CKZMBH, {}, ckString) \
  X(col, int32_t, XMJJ_ID, 0, ckInteger) \
  X(col, std::string, TZMC, {}, ckString) \
  X(col, std::string, TZMS, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, std::string, PrjName, {}, ckString) \
  X(col, double, CreateDate, 0, ckDateTime)
class TBck_TXMTZOption : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_TXMTZOption, TBaseDek)
  SHARERT_COLUMNS(TBck_TXMTZOption, SHARERT_COLUMNS_TBCK_TXMTZOPTION)
};

// Get_XXJ matches ID and YEAR together, so one ID can have a separate row for each year. JAN to
// DEC and YAVG are separate doubles, so a loop over the months has to name each column.
#define SHARERT_COLUMNS_TBCK_TXXJ(X) \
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
  X(col, double, YAVG, 0, ckFloat) \
  X(col, int32_t, DEKID, 0, ckInteger) \
  X(col, std::string, PrjName, {}, ckString) \
  X(col, double, CreateDate, 0, ckDateTime)
class TBck_TXXJ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_TXXJ, TBaseDek)
  SHARERT_COLUMNS(TBck_TXXJ, SHARERT_COLUMNS_TBCK_TXXJ)
};

#define SHARERT_COLUMNS_TBCK_TZCOPTION(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, GLJBH, {}, ckString) \
  X(col, std::string, GLJMC, {}, ckString) \
  X(col, int32_t, GLLX, 0, ckInteger) \
  X(col, std::string, DW, {}, ckString) \
  X(col, std::string, GG, {}, ckString) \
  X(col, double, DJ, 0, ckFloat) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, int32_t, DEKID, 0, ckInteger) \
  X(col, int32_t, XMJJ_ID, 0, ckInteger) \
  X(col, std::string, DECKZMBH, {}, ckString) \
  X(col, std::string, DEZMBH, {}, ckString) \
  X(col, std::string, DEZMMC, {}, ckString) \
  X(col, std::string, PrjName, {}, ckString) \
  X(col, double, CreateDate, 0, ckDateTime)
class TBck_TZCOption : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_TZCOption, TBaseDek)
  SHARERT_COLUMNS(TBck_TZCOption, SHARERT_COLUMNS_TBCK_TZCOPTION)
};

// Like TBck_TGLJFL, this class reuses the quota library's SHARERT_COLUMNS_TDEK_TZJMC. DefaultSort
// orders it by ID and Get_ZJMC searches it by ID. Unlike the other three sorted tables, it has no
// code index.
class TBck_TZJMC : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_TZJMC, TBaseDek)
  SHARERT_COLUMNS(TBck_TZJMC, SHARERT_COLUMNS_TDEK_TZJMC)
};

#define SHARERT_COLUMNS_TBCK_TZMMCOPTION(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, ZMBH, {}, ckString) \
  X(col, std::string, ZMMC, {}, ckString) \
  X(col, int32_t, DEKID, 0, ckInteger)
class TBck_TZMMCOption : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_TZMMCOption, TBaseDek)
  SHARERT_COLUMNS(TBck_TZMMCOption, SHARERT_COLUMNS_TBCK_TZMMCOPTION)
};

// This list has ID and PID, like TBck_TSys_XMJJ. TBckProject sorts it by ID and keeps a ZMBH code
// index for it, giving the same two lookups as TBck_TDEZM and TBck_TGLJZM.
#define SHARERT_COLUMNS_TBCK_GB_TQDZM(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, ZMBH, {}, ckString) \
  X(col, std::string, ZMMC, {}, ckString) \
  X(col, std::string, GZNR, {}, ckString) \
  X(col, std::string, DW, {}, ckString) \
  X(col, std::string, GCLJSGZ, {}, ckString) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, std::string, JDQXZ, {}, ckString) \
  X(col, std::string, ZJQXZ, {}, ckString) \
  X(col, int32_t, ZJID, 0, ckInteger) \
  X(col, int32_t, XSSX, 0, ckInteger) \
  X(col, int32_t, FYFL, 0, ckInteger) \
  X(col, int32_t, LXBZ, 0, ckInteger) \
  X(col, std::string, PrjName, {}, ckString) \
  X(col, double, CreateDate, 0, ckDateTime)
class TBck_gb_TQDZM : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_gb_TQDZM, TBaseDek)
  SHARERT_COLUMNS(TBck_gb_TQDZM, SHARERT_COLUMNS_TBCK_GB_TQDZM)
};

// This list has no ID of its own. Its first column, gb_TQDZM_ZMID, is int32_t, and TZMC, TZMS and
// Sequence follow in the same order as in TBck_TXMTZOption.
#define SHARERT_COLUMNS_TBCK_GB_TQDZM_XMTZ(X) \
  X(col, int32_t, gb_TQDZM_ZMID, 0, ckInteger) \
  X(col, std::string, TZMC, {}, ckString) \
  X(col, std::string, TZMS, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger)
class TBck_gb_TQDZM_XMTZ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_gb_TQDZM_XMTZ, TBaseDek)
  SHARERT_COLUMNS(TBck_gb_TQDZM_XMTZ, SHARERT_COLUMNS_TBCK_GB_TQDZM_XMTZ)
};

// ZJSM is the only object column. Each record owns its TMemoryStream through unique_ptr and gets a
// default-constructed one at creation, so the field starts non-null and the stream is freed with
// the record. ZJH is int32_t here, as in TBck_TGLJZM.
#define SHARERT_COLUMNS_TBCK_GB_TZJMC(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, ZJMC, {}, ckString) \
  X(col, std::string, ZJLX, {}, ckString) \
  X(col, std::unique_ptr<TMemoryStream>, ZJSM, std::make_unique<TMemoryStream>(), ckObject) \
  X(col, std::string, JDQXZ, {}, ckString) \
  X(col, int32_t, SFZK, 0, ckInteger) \
  X(col, int32_t, SFYZ, 0, ckInteger) \
  X(col, int32_t, XSSX, 0, ckInteger) \
  X(col, int32_t, ZJH, 0, ckInteger)
class TBck_gb_TZJMC : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TBck_gb_TZJMC, TBaseDek)
  SHARERT_COLUMNS(TBck_gb_TZJMC, SHARERT_COLUMNS_TBCK_GB_TZJMC)
};

// Registers every record class of the unit by name (the project finds them there).
void RegisterBckObjects();

}  // namespace sharert
