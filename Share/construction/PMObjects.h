// The record classes of a construction project ("2016Zkg" container): one class per table,
// named "TPM_" + the table, its columns in table order. The project tree row TPM_TPrjMng also
// owns the unit project it has opened.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Share/libraries/BaseDekClasses.h"

namespace sharert {

// Only a forward declaration: the header holds TProjectData through std::unique_ptr without its
// definition. Any code that destroys or resets that pointer needs the full type, which is why the
// constructor, destructor and setters of TPM_TPrjMng are defined in the cpp after it includes
// uProjectData.h.
class TProjectData;

// Each X entry passes the tag col, the C++ field type, the column name, an initializer and a kind
// tag, in table order. The same list goes to SHARERT_COLUMNS in the class below, so moving an
// entry moves the column. Across this file int32_t always pairs with ckInteger, std::string with
// ckString, bool with ckBoolean, double with ckFloat or ckDateTime, and owned streams with
// ckObject; a new entry should keep that pairing.
#define SHARERT_COLUMNS_TPM_TBZSM(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, BZSM_ZBS, {}, ckString) \
  X(col, std::string, BZSM_TBS, {}, ckString)
// The record class for table TBZSM. Like every class below, it derives from TBaseDek and gets its
// fields only from its column list. It adds no members of its own.
class TPM_TBZSM : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TBZSM, TBaseDek)
  SHARERT_COLUMNS(TPM_TBZSM, SHARERT_COLUMNS_TPM_TBZSM)
};

// Content is the only column here held through a pointer. Each record builds its own TMemoryStream
// with make_unique, so a fresh record holds a stream object rather than null. std::unique_ptr
// cannot be copied, so copying this column means making a new stream and moving its bytes.
#define SHARERT_COLUMNS_TPM_TDOCMNG(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, FileType, {}, ckString) \
  X(col, std::string, FileName, {}, ckString) \
  X(col, std::unique_ptr<TMemoryStream>, Content, std::make_unique<TMemoryStream>(), ckObject) \
  X(col, int32_t, PrintOrder, 0, ckInteger) \
  X(col, int32_t, FileTypeEX, 0, ckInteger) \
  X(col, int32_t, Sequence, 0, ckInteger)
// Record class for TDocMng. Because Content is a unique_ptr, a record owns its stream and frees it
// when the record is destroyed.
class TPM_TDocMng : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TDocMng, TBaseDek)
  SHARERT_COLUMNS(TPM_TDocMng, SHARERT_COLUMNS_TPM_TDOCMNG)
};

// ID and PID are both integer columns, a pattern shared by many tables below. DataType and ZY are
// integers here, but DataType is text in TPrjAddInfo and Zb_Props, and ZY is text in ZB_FBGC,
// ZB_FY and Zb_TGljhz. Code reading a column by name must use the type of the table it reads. All
// five flags start false.
#define SHARERT_COLUMNS_TPM_TGCTZ(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, Name, {}, ckString) \
  X(col, std::string, Value, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, std::string, Comment, {}, ckString) \
  X(col, bool, AddFlag, false, ckBoolean) \
  X(col, bool, Visible, false, ckBoolean) \
  X(col, int32_t, DataType, 0, ckInteger) \
  X(col, bool, IsFM, false, ckBoolean) \
  X(col, bool, CanFM, false, ckBoolean) \
  X(col, int32_t, ZDID, 0, ckInteger) \
  X(col, int32_t, ZY, 0, ckInteger) \
  X(col, bool, IsRequired, false, ckBoolean) \
  X(col, std::string, Code, {}, ckString) \
  X(col, std::string, DW, {}, ckString)
// Record class for TGCTZ; its sixteen columns come in the order of the list above.
class TPM_TGCTZ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TGCTZ, TBaseDek)
  SHARERT_COLUMNS(TPM_TGCTZ, SHARERT_COLUMNS_TPM_TGCTZ)
};

// PrjId comes first here. TGLJHZ_ and TXMGLJHZ carry many of the same names, but in another order
// and partly in another case: ExamMaterialCode and ZGJCLCode here, EXAMMATERIALCODE and ZGJCLCODE
// there. Column order follows each list, so the three lists cannot be merged without changing the
// tables. LockPrice, PrjGLJHZID and ExamJGCLCode appear only in this one of the three.
#define SHARERT_COLUMNS_TPM_TGLJHZ(X) \
  X(col, int32_t, PrjId, 0, ckInteger) \
  X(col, int32_t, GYF, 0, ckInteger) \
  X(col, std::string, GLJBH, {}, ckString) \
  X(col, std::string, DW, {}, ckString) \
  X(col, std::string, GLJMC, {}, ckString) \
  X(col, std::string, GLJMC_SX, {}, ckString) \
  X(col, std::string, GG, {}, ckString) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, int32_t, GLLX, 0, ckInteger) \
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
  X(col, bool, ZGJCL, false, ckBoolean) \
  X(col, std::string, SCD, {}, ckString) \
  X(col, std::string, SCCJ, {}, ckString) \
  X(col, double, CSXM_GCL, 0, ckFloat) \
  X(col, double, STXM_GCL, 0, ckFloat) \
  X(col, double, QTXM_GCL, 0, ckFloat) \
  X(col, double, PB_GCL, 0, ckFloat) \
  X(col, int32_t, CKDEKID, 0, ckInteger) \
  X(col, std::string, CKGLJBH, {}, ckString) \
  X(col, double, CBFL, 0, ckFloat) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, bool, Visible, false, ckBoolean) \
  X(col, bool, DelFlag, false, ckBoolean) \
  X(col, bool, LockPrice, false, ckBoolean) \
  X(col, int32_t, PrjGLJHZID, 0, ckInteger) \
  X(col, std::string, ZGJCLCode, {}, ckString) \
  X(col, std::string, ExamMaterialCode, {}, ckString) \
  X(col, std::string, ExamJGCLCode, {}, ckString) \
  X(col, bool, SFBC, false, ckBoolean)
// Record class for TGLJHZ; the class name and the list entry T(TGLJHZ) must match exactly for the
// token paste in the cpp to find it.
class TPM_TGLJHZ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TGLJHZ, TBaseDek)
  SHARERT_COLUMNS(TPM_TGLJHZ, SHARERT_COLUMNS_TPM_TGLJHZ)
};

// The trailing underscore is part of the table name. T(TGLJHZ_) pastes to TPM_TGLJHZ_, so renaming
// either side breaks registration at compile time. The list starts with GLJBH and puts PRJID near
// the end. WasteRate and GLJFL appear here and in TXMGLJHZ but not in TGLJHZ.
#define SHARERT_COLUMNS_TPM_TGLJHZ_(X) \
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
  X(col, bool, ZGJCL, false, ckBoolean) \
  X(col, std::string, SCD, {}, ckString) \
  X(col, std::string, SCCJ, {}, ckString) \
  X(col, double, CSXM_GCL, 0, ckFloat) \
  X(col, double, STXM_GCL, 0, ckFloat) \
  X(col, double, QTXM_GCL, 0, ckFloat) \
  X(col, double, PB_GCL, 0, ckFloat) \
  X(col, int32_t, CKDEKID, 0, ckInteger) \
  X(col, std::string, CKGLJBH, {}, ckString) \
  X(col, double, CBFL, 0, ckFloat) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, bool, Visible, false, ckBoolean) \
  X(col, bool, DelFlag, false, ckBoolean) \
  X(col, double, WasteRate, 0, ckFloat) \
  X(col, int32_t, GLJFL, 0, ckInteger) \
  X(col, std::string, EXAMMATERIALCODE, {}, ckString) \
  X(col, std::string, ZGJCLCODE, {}, ckString) \
  X(col, int32_t, PRJID, 0, ckInteger) \
  X(col, bool, SFBC, false, ckBoolean)
// Record class for TGLJHZ_, kept apart from TPM_TGLJHZ because its columns differ in set and
// order.
class TPM_TGLJHZ_ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TGLJHZ_, TBaseDek)
  SHARERT_COLUMNS(TPM_TGLJHZ_, SHARERT_COLUMNS_TPM_TGLJHZ_)
};

// Has the same seven columns, with the same types and order, as TXMGLJPHB. They are two separate
// lists, so an edit to one does not reach the other. PHBCL_BH is text, while GYF and PHBCL_GYF are
// integers.
#define SHARERT_COLUMNS_TPM_TGLJPHB_(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, GLJBH, {}, ckString) \
  X(col, int32_t, GYF, 0, ckInteger) \
  X(col, std::string, PHBCL_BH, {}, ckString) \
  X(col, int32_t, PHBCL_GYF, 0, ckInteger) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, int32_t, PRJID, 0, ckInteger)
// Record class for TGLJPHB_; the underscore is kept in both the class and the table entry.
class TPM_TGLJPHB_ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TGLJPHB_, TBaseDek)
  SHARERT_COLUMNS(TPM_TGLJPHB_, SHARERT_COLUMNS_TPM_TGLJPHB_)
};

// Express, fmExpress and gclfmExpress are stored as plain text; this class does not evaluate them.
// GCL and HJ are floats beside them. TGSGK repeats this list entry for entry.
#define SHARERT_COLUMNS_TPM_TGSZB(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, std::string, Code, {}, ckString) \
  X(col, std::string, DictCaption, {}, ckString) \
  X(col, std::string, DW, {}, ckString) \
  X(col, std::string, Name, {}, ckString) \
  X(col, std::string, Express, {}, ckString) \
  X(col, std::string, fmExpress, {}, ckString) \
  X(col, std::string, gclfmExpress, {}, ckString) \
  X(col, int32_t, gszbItemtype, 0, ckInteger) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, double, HJ, 0, ckFloat) \
  X(col, std::string, Code_Z, {}, ckString) \
  X(col, std::string, Code_J, {}, ckString)
// Record class for TGSZB; it adds no members beyond the columns.
class TPM_TGSZB : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TGSZB, TBaseDek)
  SHARERT_COLUMNS(TPM_TGSZB, SHARERT_COLUMNS_TPM_TGSZB)
};

// Identical to the TGSZB list: same names, types, initializers and order. It is still its own
// class, registered under its own name, so each table's records stay distinct types.
#define SHARERT_COLUMNS_TPM_TGSGK(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, std::string, Code, {}, ckString) \
  X(col, std::string, DictCaption, {}, ckString) \
  X(col, std::string, DW, {}, ckString) \
  X(col, std::string, Name, {}, ckString) \
  X(col, std::string, Express, {}, ckString) \
  X(col, std::string, fmExpress, {}, ckString) \
  X(col, std::string, gclfmExpress, {}, ckString) \
  X(col, int32_t, gszbItemtype, 0, ckInteger) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, double, HJ, 0, ckFloat) \
  X(col, std::string, Code_Z, {}, ckString) \
  X(col, std::string, Code_J, {}, ckString)
// Record class for TGSGK; it shares no code with TPM_TGSZB even though their columns match.
class TPM_TGSGK : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TGSGK, TBaseDek)
  SHARERT_COLUMNS(TPM_TGSGK, SHARERT_COLUMNS_TPM_TGSGK)
};

// Has no ID column of its own. Its five columns are three integers ending in ID, an integer
// CalcType and a float HSXS, all starting at zero.
#define SHARERT_COLUMNS_TPM_TGSZB_GLZM(X) \
  X(col, int32_t, ZBID, 0, ckInteger) \
  X(col, int32_t, PrjID, 0, ckInteger) \
  X(col, int32_t, XMJJID, 0, ckInteger) \
  X(col, int32_t, CalcType, 0, ckInteger) \
  X(col, double, HSXS, 0, ckFloat)
// Record class for TGSZB_GLZM; the underscore in the class name matches the entry T(TGSZB_GLZM).
class TPM_TGSZB_GLZM : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TGSZB_GLZM, TBaseDek)
  SHARERT_COLUMNS(TPM_TGSZB_GLZM, SHARERT_COLUMNS_TPM_TGSZB_GLZM)
};

// GLJBH is text and DEKID is an integer; XXDJ is the only float. This table has no ID column.
#define SHARERT_COLUMNS_TPM_TMARKETPRICE(X) \
  X(col, std::string, GLJBH, {}, ckString) \
  X(col, int32_t, DEKID, 0, ckInteger) \
  X(col, std::string, GLJMC, {}, ckString) \
  X(col, std::string, GG, {}, ckString) \
  X(col, double, XXDJ, 0, ckFloat) \
  X(col, std::string, DW, {}, ckString)
// Record class for TMarketPrice, with six columns.
class TPM_TMarketPrice : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TMarketPrice, TBaseDek)
  SHARERT_COLUMNS(TPM_TMarketPrice, SHARERT_COLUMNS_TPM_TMARKETPRICE)
};

// StartDate and EndDate are plain doubles; only the ckDateTime kind tag marks them as dates, while
// Value with the same C++ type is tagged ckFloat. Both dates start at 0, the same initial value as
// any float column.
#define SHARERT_COLUMNS_TPM_TMARKETPRICEDATE(X) \
  X(col, double, StartDate, 0, ckDateTime) \
  X(col, double, EndDate, 0, ckDateTime) \
  X(col, double, Value, 0, ckFloat)
// Record class for TMarketPriceDate; it holds no date type of its own beyond the double columns.
class TPM_TMarketPriceDate : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TMarketPriceDate, TBaseDek)
  SHARERT_COLUMNS(TPM_TMarketPriceDate, SHARERT_COLUMNS_TPM_TMARKETPRICEDATE)
};

// Both columns are text. Value is a string here but a float in TMarketPriceDate, so the same
// column name does not imply the same type across tables.
#define SHARERT_COLUMNS_TPM_TMARKETPRICEFILE(X) \
  X(col, std::string, FileName, {}, ckString) \
  X(col, std::string, Value, {}, ckString)
class TPM_TMarketPriceFile : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TMarketPriceFile, TBaseDek)
  SHARERT_COLUMNS(TPM_TMarketPriceFile, SHARERT_COLUMNS_TPM_TMARKETPRICEFILE)
};

// The id and pid columns are spelled in lower case here, unlike ID and PID elsewhere. C++ member
// names are case-sensitive, so accessors follow this spelling.
#define SHARERT_COLUMNS_TPM_TOTHERFEEPROPS(X) \
  X(col, int32_t, id, 0, ckInteger) \
  X(col, int32_t, pid, 0, ckInteger) \
  X(col, std::string, FeeName, {}, ckString)
class TPM_TOtherfeeprops : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TOtherfeeprops, TBaseDek)
  SHARERT_COLUMNS(TPM_TOtherfeeprops, SHARERT_COLUMNS_TPM_TOTHERFEEPROPS)
};

// All five columns are strings, including Value and DefaultValue. A numeric option is therefore
// stored as text and has to be converted by whoever reads it.
#define SHARERT_COLUMNS_TPM_TPMOPTION(X) \
  X(col, std::string, VarCode, {}, ckString) \
  X(col, std::string, Name, {}, ckString) \
  X(col, std::string, Value, {}, ckString) \
  X(col, std::string, DefaultValue, {}, ckString) \
  X(col, std::string, Comment, {}, ckString)
// Record class for TPMOption.
class TPM_TPMOption : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TPMOption, TBaseDek)
  SHARERT_COLUMNS(TPM_TPMOption, SHARERT_COLUMNS_TPM_TPMOPTION)
};

// DisplayWidth and Sequence are integers starting at 0. Visible and Fixed start false, so a fresh
// field record is neither visible nor fixed until set.
#define SHARERT_COLUMNS_TPM_TPAGESETUPFIELD(X) \
  X(col, std::string, FieldName, {}, ckString) \
  X(col, std::string, FieldDescription, {}, ckString) \
  X(col, std::string, DisplayName, {}, ckString) \
  X(col, int32_t, DisplayWidth, 0, ckInteger) \
  X(col, bool, Visible, false, ckBoolean) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, bool, Fixed, false, ckBoolean)
// Record class for TPageSetupField.
class TPM_TPageSetupField : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TPageSetupField, TBaseDek)
  SHARERT_COLUMNS(TPM_TPageSetupField, SHARERT_COLUMNS_TPM_TPAGESETUPFIELD)
};

// Close to the TGCTZ list in its first columns, but DataType here is a std::string with an empty
// initializer rather than an integer. VarCode sits between Value and Sequence.
#define SHARERT_COLUMNS_TPM_TPRJADDINFO(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, Name, {}, ckString) \
  X(col, std::string, Value, {}, ckString) \
  X(col, std::string, VarCode, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, std::string, Comment, {}, ckString) \
  X(col, bool, AddFlag, false, ckBoolean) \
  X(col, bool, Visible, false, ckBoolean) \
  X(col, std::string, DataType, {}, ckString)
// Record class for TPrjAddInfo.
class TPM_TPrjAddInfo : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TPrjAddInfo, TBaseDek)
  SHARERT_COLUMNS(TPM_TPrjAddInfo, SHARERT_COLUMNS_TPM_TPRJADDINFO)
};

// Id and PId use a different case from the Id and Pid of TPrjMng. FeeExpr is kept as text next to
// the floats Tariff and Fee, and the seven float columns from RGF to GPSGCF follow PrjID and Sfhz.
#define SHARERT_COLUMNS_TPM_TPRJFEE(X) \
  X(col, int32_t, Id, 0, ckInteger) \
  X(col, int32_t, PId, 0, ckInteger) \
  X(col, int32_t, XH, 0, ckInteger) \
  X(col, std::string, VarCode, {}, ckString) \
  X(col, std::string, FeeName, {}, ckString) \
  X(col, std::string, FeeExpr, {}, ckString) \
  X(col, double, Tariff, 0, ckFloat) \
  X(col, double, Fee, 0, ckFloat) \
  X(col, std::string, Comment, {}, ckString) \
  X(col, int32_t, XSSX, 0, ckInteger) \
  X(col, bool, Visible, false, ckBoolean) \
  X(col, int32_t, PrjID, 0, ckInteger) \
  X(col, bool, Sfhz, false, ckBoolean) \
  X(col, double, RGF, 0, ckFloat) \
  X(col, double, CLF, 0, ckFloat) \
  X(col, double, JXF, 0, ckFloat) \
  X(col, double, JZGCF, 0, ckFloat) \
  X(col, double, ZSGCF, 0, ckFloat) \
  X(col, double, DQGCF, 0, ckFloat) \
  X(col, double, GPSGCF, 0, ckFloat)
// Record class for TPrjFee.
class TPM_TPrjFee : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TPrjFee, TBaseDek)
  SHARERT_COLUMNS(TPM_TPrjFee, SHARERT_COLUMNS_TPM_TPRJFEE)
};

// ID comes first, unlike TGLJHZ where PrjId leads. isManualedZYCL, PrintOut, Modified and LockDeHL
// are flags found only in this list, and every flag starts false.
#define SHARERT_COLUMNS_TPM_TPRJGLJHZ(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, GLJBH, {}, ckString) \
  X(col, int32_t, GYF, 0, ckInteger) \
  X(col, std::string, DW, {}, ckString) \
  X(col, std::string, GLJMC, {}, ckString) \
  X(col, std::string, GG, {}, ckString) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, int32_t, GLLX, 0, ckInteger) \
  X(col, double, DEDJ, 0, ckFloat) \
  X(col, double, XXDJ, 0, ckFloat) \
  X(col, double, HJ, 0, ckFloat) \
  X(col, bool, ZYCL, false, ckBoolean) \
  X(col, bool, ZGJCL, false, ckBoolean) \
  X(col, int32_t, CKDEKID, 0, ckInteger) \
  X(col, std::string, CKGLJBH, {}, ckString) \
  X(col, bool, ZDTJ, false, ckBoolean) \
  X(col, bool, LockPrice, false, ckBoolean) \
  X(col, bool, isManualedZYCL, false, ckBoolean) \
  X(col, bool, PrintOut, false, ckBoolean) \
  X(col, bool, Modified, false, ckBoolean) \
  X(col, std::string, ZGJCLCode, {}, ckString) \
  X(col, std::string, ExamMaterialCode, {}, ckString) \
  X(col, std::string, ExamJGCLCode, {}, ckString) \
  X(col, bool, SFBC, false, ckBoolean) \
  X(col, double, QTXM_GCL, 0, ckFloat) \
  X(col, double, PB_GCL, 0, ckFloat) \
  X(col, bool, LockDeHL, false, ckBoolean)
// Record class for TPrjGLJHZ.
class TPM_TPrjGLJHZ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TPrjGLJHZ, TBaseDek)
  SHARERT_COLUMNS(TPM_TPrjGLJHZ, SHARERT_COLUMNS_TPM_TPRJGLJHZ)
};

// Has no ID column. DATASRC is the only integer; Extend1 to Extend5 are five text columns that
// start empty.
#define SHARERT_COLUMNS_TPM_TPRJINFO(X) \
  X(col, int32_t, DATASRC, 0, ckInteger) \
  X(col, std::string, Extend1, {}, ckString) \
  X(col, std::string, Extend2, {}, ckString) \
  X(col, std::string, Extend3, {}, ckString) \
  X(col, std::string, Extend4, {}, ckString) \
  X(col, std::string, Extend5, {}, ckString)
// Record class for TPrjInfo.
class TPM_TPrjInfo : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TPrjInfo, TBaseDek)
  SHARERT_COLUMNS(TPM_TPrjInfo, SHARERT_COLUMNS_TPM_TPRJINFO)
};

// The column Type_ keeps its trailing underscore as part of its name. PhaseID is an integer here,
// while Sequence follows Remark.
#define SHARERT_COLUMNS_TPM_TPRJJDJJB(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, int32_t, Type_, 0, ckInteger) \
  X(col, std::string, OrdCode, {}, ckString) \
  X(col, std::string, FYMC, {}, ckString) \
  X(col, double, YSHJ, 0, ckFloat) \
  X(col, std::string, DW, {}, ckString) \
  X(col, double, HJ, 0, ckFloat) \
  X(col, double, Rate, 0, ckFloat) \
  X(col, std::string, Remark, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, int32_t, PhaseID, 0, ckInteger)
// Record class for TPrjJDJJB.
class TPM_TPrjJDJJB : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TPrjJDJJB, TBaseDek)
  SHARERT_COLUMNS(TPM_TPrjJDJJB, SHARERT_COLUMNS_TPM_TPRJJDJJB)
};

// The longest list in the file. Many totals appear twice, once plain and once with a suffix
// spelled either _snd or _Snd; both spellings are used, and because member names are
// case-sensitive, code must match each one exactly. PrjLastModify is a double tagged ckDateTime.
// HavePrjData is a stored column: SetPrjData and TakePrjData never update it, so it can disagree
// with whether PrjData() is null.
#define SHARERT_COLUMNS_TPM_TPRJMNG(X) \
  X(col, int32_t, Id, 0, ckInteger) \
  X(col, int32_t, Pid, 0, ckInteger) \
  X(col, std::string, PrjCode, {}, ckString) \
  X(col, std::string, PrjName, {}, ckString) \
  X(col, int32_t, PrjType, 0, ckInteger) \
  X(col, double, PrjSumPrice, 0, ckFloat) \
  X(col, double, PrjFeeSum, 0, ckFloat) \
  X(col, double, PrjSonSum, 0, ckFloat) \
  X(col, double, PrjLastModify, 0, ckDateTime) \
  X(col, double, PrjSumPrice_Audit, 0, ckFloat) \
  X(col, int32_t, XSSX, 0, ckInteger) \
  X(col, bool, AllowModify, false, ckBoolean) \
  X(col, double, BuildArea, 0, ckFloat) \
  X(col, double, SumRate, 0, ckFloat) \
  X(col, bool, CalTotal, false, ckBoolean) \
  X(col, int32_t, DQId, 0, ckInteger) \
  X(col, double, FBFXHJ, 0, ckFloat) \
  X(col, double, CSXMHJ, 0, ckFloat) \
  X(col, double, QTXMHJ, 0, ckFloat) \
  X(col, double, ZGJ, 0, ckFloat) \
  X(col, double, ZGJHJ, 0, ckFloat) \
  X(col, double, AQWMSGF, 0, ckFloat) \
  X(col, double, GF, 0, ckFloat) \
  X(col, double, SJ, 0, ckFloat) \
  X(col, double, RGFHJ, 0, ckFloat) \
  X(col, double, OtherFee, 0, ckFloat) \
  X(col, double, OtherSBGZF, 0, ckFloat) \
  X(col, bool, HavePrjData, false, ckBoolean) \
  X(col, std::string, Specialty, {}, ckString) \
  X(col, double, TZXS, 0, ckFloat) \
  X(col, double, CLFHJ, 0, ckFloat) \
  X(col, double, JXFHJ, 0, ckFloat) \
  X(col, double, GLFHJ, 0, ckFloat) \
  X(col, double, LRHJ, 0, ckFloat) \
  X(col, double, ZCHJ, 0, ckFloat) \
  X(col, double, SBHJ, 0, ckFloat) \
  X(col, double, YGSBHJ, 0, ckFloat) \
  X(col, double, YLBXHJ, 0, ckFloat) \
  X(col, double, GSBXHJ, 0, ckFloat) \
  X(col, double, ZLJE, 0, ckFloat) \
  X(col, double, TBJ, 0, ckFloat) \
  X(col, double, FBRGYCLF, 0, ckFloat) \
  X(col, double, JRG_RGF, 0, ckFloat) \
  X(col, double, JRG_CLF, 0, ckFloat) \
  X(col, double, JRG_JXF, 0, ckFloat) \
  X(col, double, FBFX_RGF, 0, ckFloat) \
  X(col, double, FBFX_CLF, 0, ckFloat) \
  X(col, double, FBFX_JXF, 0, ckFloat) \
  X(col, double, FBFX_GLF, 0, ckFloat) \
  X(col, double, FBFX_LR, 0, ckFloat) \
  X(col, double, FBFX_ZCF, 0, ckFloat) \
  X(col, double, FBFX_SBF, 0, ckFloat) \
  X(col, std::string, OrderCode, {}, ckString) \
  X(col, double, JZGCF, 0, ckFloat) \
  X(col, double, SBGZF, 0, ckFloat) \
  X(col, double, AZGCF, 0, ckFloat) \
  X(col, double, QTFY, 0, ckFloat) \
  X(col, double, QZWH, 0, ckFloat) \
  X(col, double, QZWH_RMB, 0, ckFloat) \
  X(col, double, DJ, 0, ckFloat) \
  X(col, std::string, Remark, {}, ckString) \
  X(col, std::string, VarCode, {}, ckString) \
  X(col, std::string, FeeExpr, {}, ckString) \
  X(col, double, FeeExprValue, 0, ckFloat) \
  X(col, double, Tariff, 0, ckFloat) \
  X(col, int32_t, RootID, 0, ckInteger) \
  X(col, std::string, DW, {}, ckString) \
  X(col, std::string, JLZB, {}, ckString) \
  X(col, double, SL, 0, ckFloat) \
  X(col, int32_t, DekID, 0, ckInteger) \
  X(col, int32_t, QdkID, 0, ckInteger) \
  X(col, int32_t, BudgetMethod, 0, ckInteger) \
  X(col, int32_t, FeeFileID, 0, ckInteger) \
  X(col, std::string, XMTZ, {}, ckString) \
  X(col, bool, Visible, false, ckBoolean) \
  X(col, double, JZGCF_snd, 0, ckFloat) \
  X(col, double, SBGZF_snd, 0, ckFloat) \
  X(col, double, AZGCF_snd, 0, ckFloat) \
  X(col, double, QTFY_snd, 0, ckFloat) \
  X(col, double, QZWH_snd, 0, ckFloat) \
  X(col, double, DJ_snd, 0, ckFloat) \
  X(col, double, BuildArea_snd, 0, ckFloat) \
  X(col, double, PrjSumPrice_Snd, 0, ckFloat) \
  X(col, double, FBFXHJ_Snd, 0, ckFloat) \
  X(col, double, CSXMHJ_Snd, 0, ckFloat) \
  X(col, double, QTXMHJ_Snd, 0, ckFloat) \
  X(col, double, ZGJ_Snd, 0, ckFloat) \
  X(col, double, ZGJHJ_Snd, 0, ckFloat) \
  X(col, double, AQWMSGF_Snd, 0, ckFloat) \
  X(col, double, GF_Snd, 0, ckFloat) \
  X(col, double, SJ_Snd, 0, ckFloat) \
  X(col, double, RGFHJ_Snd, 0, ckFloat) \
  X(col, double, OtherFee_Snd, 0, ckFloat) \
  X(col, double, OtherSBGZF_Snd, 0, ckFloat) \
  X(col, double, CLFHJ_Snd, 0, ckFloat) \
  X(col, double, JXFHJ_Snd, 0, ckFloat) \
  X(col, double, GLFHJ_Snd, 0, ckFloat) \
  X(col, double, LRHJ_Snd, 0, ckFloat) \
  X(col, double, ZCHJ_Snd, 0, ckFloat) \
  X(col, double, SBHJ_Snd, 0, ckFloat) \
  X(col, double, YGSBHJ_Snd, 0, ckFloat) \
  X(col, double, YLBXHJ_Snd, 0, ckFloat) \
  X(col, double, GSBXHJ_Snd, 0, ckFloat) \
  X(col, int32_t, BuildingPart, 0, ckInteger) \
  X(col, int32_t, ZYLB, 0, ckInteger) \
  X(col, int32_t, ZBFL, 0, ckInteger) \
  X(col, std::string, OutsideFile, {}, ckString)
// The only record class here with members beyond its columns: it also owns at most one
// TProjectData through FPrjData.
class TPM_TPrjMng : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TPrjMng, TBaseDek)
  SHARERT_COLUMNS(TPM_TPrjMng, SHARERT_COLUMNS_TPM_TPRJMNG)
public:
  // Declared here but defaulted in the cpp. The implicit destructor of a std::unique_ptr member
  // needs TProjectData complete, and this header only forward-declares it.
  TPM_TPrjMng();
  // Defaulted in the cpp for the same reason. Destroying the row also destroys any TProjectData it
  // still owns.
  ~TPM_TPrjMng() override;
  // The loaded unit project of the row (null until opened); owned by the row, freed with it.
  // Not a column: clones and tables never see it.
  TProjectData* PrjData() const { return FPrjData.get(); }
  // Move-assigns into FPrjData, so any TProjectData the row already held is destroyed at this
  // call. Passing an empty pointer just clears the row's data.
  void SetPrjData(std::unique_ptr<TProjectData> Data);
  // Moves the data out to the caller. Afterwards FPrjData is null, so PrjData() returns null until
  // the next SetPrjData, and the row no longer frees that object.
  std::unique_ptr<TProjectData> TakePrjData();

private:
  // Changed only by SetPrjData and TakePrjData, and destroyed with the row. It is not in the
  // column list.
  std::unique_ptr<TProjectData> FPrjData;
};

// Has only two integer columns, SndID and AudiD, both starting at 0, and no ID of its own.
#define SHARERT_COLUMNS_TPM_TPRJMNGAUDIT(X) \
  X(col, int32_t, SndID, 0, ckInteger) \
  X(col, int32_t, AudiD, 0, ckInteger)
// Record class for TPrjMngAudit.
class TPM_TPrjMngAudit : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TPrjMngAudit, TBaseDek)
  SHARERT_COLUMNS(TPM_TPrjMngAudit, SHARERT_COLUMNS_TPM_TPRJMNGAUDIT)
};

// OrdCode is the first column, ahead of ID. The table keeps both HJ and HJ_snd, stores FeeExpr as
// text next to its float FeeExprValue, and has a Calculated flag that starts false.
#define SHARERT_COLUMNS_TPM_TPRJOTHERFEE(X) \
  X(col, std::string, OrdCode, {}, ckString) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, int32_t, PrjID, 0, ckInteger) \
  X(col, std::string, XMMC, {}, ckString) \
  X(col, std::string, GZNR, {}, ckString) \
  X(col, std::string, DW, {}, ckString) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, double, DJ, 0, ckFloat) \
  X(col, double, HJ, 0, ckFloat) \
  X(col, double, ZGJ, 0, ckFloat) \
  X(col, int32_t, DataType, 0, ckInteger) \
  X(col, std::string, Remark, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, double, HJ_snd, 0, ckFloat) \
  X(col, std::string, FeeExpr, {}, ckString) \
  X(col, double, Tariff, 0, ckFloat) \
  X(col, std::string, VarCode, {}, ckString) \
  X(col, bool, Visible, false, ckBoolean) \
  X(col, double, FeeExprValue, 0, ckFloat) \
  X(col, bool, Calculated, false, ckBoolean)
// Record class for TPrjOtherFee.
class TPM_TPrjOtherFee : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TPrjOtherFee, TBaseDek)
  SHARERT_COLUMNS(TPM_TPrjOtherFee, SHARERT_COLUMNS_TPM_TPRJOTHERFEE)
};

// Nine columns: three integers (ID, PID, PrjType), Sequence, and five strings including FeeExpr
// and VarCode. There are no float columns.
#define SHARERT_COLUMNS_TPM_TPRJOTHERFEEBASE(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, FeeName, {}, ckString) \
  X(col, std::string, DW, {}, ckString) \
  X(col, int32_t, PrjType, 0, ckInteger) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, std::string, Remark, {}, ckString) \
  X(col, std::string, FeeExpr, {}, ckString) \
  X(col, std::string, VarCode, {}, ckString)
// Record class for TPrjOtherFeeBase.
class TPM_TPrjOtherFeeBase : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TPrjOtherFeeBase, TBaseDek)
  SHARERT_COLUMNS(TPM_TPrjOtherFeeBase, SHARERT_COLUMNS_TPM_TPRJOTHERFEEBASE)
};

// Besides DJ, the columns DJ1 to DJ11 are eleven numbered floats whose meaning comes only from
// their position and number. HJ_snd sits last, after them.
#define SHARERT_COLUMNS_TPM_TPRJOTHERSBGZF(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, int32_t, PrjID, 0, ckInteger) \
  X(col, std::string, SBMC, {}, ckString) \
  X(col, std::string, GG, {}, ckString) \
  X(col, std::string, DW, {}, ckString) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, double, DJ, 0, ckFloat) \
  X(col, double, HJ, 0, ckFloat) \
  X(col, double, ZGJ, 0, ckFloat) \
  X(col, int32_t, DataType, 0, ckInteger) \
  X(col, std::string, Remark, {}, ckString) \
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
  X(col, double, HJ_snd, 0, ckFloat)
// Record class for TPrjOtherSBGZF.
class TPM_TPrjOtherSBGZF : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TPrjOtherSBGZF, TBaseDek)
  SHARERT_COLUMNS(TPM_TPrjOtherSBGZF, SHARERT_COLUMNS_TPM_TPRJOTHERSBGZF)
};

// iscurr is a bool starting false, so a newly created phase record is not marked current until the
// flag is set.
#define SHARERT_COLUMNS_TPM_TPRJPHASE(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, PhaseName, {}, ckString) \
  X(col, bool, iscurr, false, ckBoolean)
// Record class for TPrjPhase.
class TPM_TPrjPhase : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TPrjPhase, TBaseDek)
  SHARERT_COLUMNS(TPM_TPrjPhase, SHARERT_COLUMNS_TPM_TPRJPHASE)
};

// PropValue is text whatever PropType says, so typed values are stored as strings. isnecessary and
// NotShow both start false.
#define SHARERT_COLUMNS_TPM_TPRJPROPS(X) \
  X(col, int32_t, Id, 0, ckInteger) \
  X(col, int32_t, XH, 0, ckInteger) \
  X(col, std::string, PropName, {}, ckString) \
  X(col, int32_t, PropType, 0, ckInteger) \
  X(col, std::string, PropValue, {}, ckString) \
  X(col, int32_t, TenderType, 0, ckInteger) \
  X(col, bool, isnecessary, false, ckBoolean) \
  X(col, std::string, remark, {}, ckString) \
  X(col, bool, NotShow, false, ckBoolean)
// Record class for TPrjProps.
class TPM_TPrjProps : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TPrjProps, TBaseDek)
  SHARERT_COLUMNS(TPM_TPrjProps, SHARERT_COLUMNS_TPM_TPRJPROPS)
};

// PropValue and PropDW are text and PropType is an integer. PID here is spelled in upper case,
// unlike Id.
#define SHARERT_COLUMNS_TPM_TPRJSCBAINFO(X) \
  X(col, int32_t, Id, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, PropName, {}, ckString) \
  X(col, int32_t, PropType, 0, ckInteger) \
  X(col, std::string, PropValue, {}, ckString) \
  X(col, std::string, PropDW, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger)
// Record class for TPrjSCBAInfo.
class TPM_TPrjSCBAInfo : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TPrjSCBAInfo, TBaseDek)
  SHARERT_COLUMNS(TPM_TPrjSCBAInfo, SHARERT_COLUMNS_TPM_TPRJSCBAINFO)
};

// defaultvalue is text while DataType is an integer, so any conversion of the default is left to
// the reader. Names such as isnecessary and remark stay in lower case as in TPrjProps.
#define SHARERT_COLUMNS_TPM_TPROPSBASE(X) \
  X(col, int32_t, XH, 0, ckInteger) \
  X(col, int32_t, PrjType, 0, ckInteger) \
  X(col, std::string, PropName, {}, ckString) \
  X(col, int32_t, TenderType, 0, ckInteger) \
  X(col, bool, isnecessary, false, ckBoolean) \
  X(col, std::string, remark, {}, ckString) \
  X(col, std::string, defaultvalue, {}, ckString) \
  X(col, int32_t, DataType, 0, ckInteger)
// Record class for TPropsBase.
class TPM_TPropsBase : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TPropsBase, TBaseDek)
  SHARERT_COLUMNS(TPM_TPropsBase, SHARERT_COLUMNS_TPM_TPROPSBASE)
};

// DataSource is an owned TMemoryStream made at construction, like Content in TDocMng. NAME is
// spelled in upper case here.
#define SHARERT_COLUMNS_TPM_TRPTDATASOURCE(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, NAME, {}, ckString) \
  X(col, std::unique_ptr<TMemoryStream>, DataSource, std::make_unique<TMemoryStream>(), ckObject) \
  X(col, std::string, Comment, {}, ckString)
// Record class for TRptDataSource.
class TPM_TRptDataSource : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TRptDataSource, TBaseDek)
  SHARERT_COLUMNS(TPM_TRptDataSource, SHARERT_COLUMNS_TPM_TRPTDATASOURCE)
};

// Each record builds three separate streams, Left, Center and Right, when it is created, and frees
// all three with the record. None of them is shared between records.
#define SHARERT_COLUMNS_TPM_TRPTHEADNOTE(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::unique_ptr<TMemoryStream>, Left, std::make_unique<TMemoryStream>(), ckObject) \
  X(col, std::unique_ptr<TMemoryStream>, Center, std::make_unique<TMemoryStream>(), ckObject) \
  X(col, std::unique_ptr<TMemoryStream>, Right, std::make_unique<TMemoryStream>(), ckObject)
// Record class for TRptHeadnote.
class TPM_TRptHeadnote : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TRptHeadnote, TBaseDek)
  SHARERT_COLUMNS(TPM_TRptHeadnote, SHARERT_COLUMNS_TPM_TRPTHEADNOTE)
};

// Three columns: an integer ID and the text columns VarCode and Comment.
#define SHARERT_COLUMNS_TPM_TRPTSYSTEMVAR(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, VarCode, {}, ckString) \
  X(col, std::string, Comment, {}, ckString)
class TPM_TRptSystemVar : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TRptSystemVar, TBaseDek)
  SHARERT_COLUMNS(TPM_TRptSystemVar, SHARERT_COLUMNS_TPM_TRPTSYSTEMVAR)
};

// PrjId leads here. GCL_snd appears only in this one of the TSCHZ, TSCHZ_ and TXMSCHZ lists, and
// SCMC follows PID rather than SCBH.
#define SHARERT_COLUMNS_TPM_TSCHZ(X) \
  X(col, int32_t, PrjId, 0, ckInteger) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, SCBH, 0, ckInteger) \
  X(col, std::string, DW, {}, ckString) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, SCMC, {}, ckString) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, double, JG_GCL, 0, ckFloat) \
  X(col, double, YG_GCL, 0, ckFloat) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, bool, Visible, false, ckBoolean) \
  X(col, double, DJ, 0, ckFloat) \
  X(col, double, HJ, 0, ckFloat) \
  X(col, bool, ADDFlag, false, ckBoolean) \
  X(col, double, GCL_snd, 0, ckFloat)
// Record class for TSCHZ.
class TPM_TSCHZ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TSCHZ, TBaseDek)
  SHARERT_COLUMNS(TPM_TSCHZ, SHARERT_COLUMNS_TPM_TSCHZ)
};

// Has the same kind of columns as TSCHZ but in another order, with ID first and PRJID last, and
// with the upper-case spellings SEQUENCE, VISIBLE and ADDFLAG. It has no GCL_snd.
#define SHARERT_COLUMNS_TPM_TSCHZ_(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, int32_t, SCBH, 0, ckInteger) \
  X(col, std::string, SCMC, {}, ckString) \
  X(col, std::string, DW, {}, ckString) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, double, JG_GCL, 0, ckFloat) \
  X(col, double, YG_GCL, 0, ckFloat) \
  X(col, int32_t, SEQUENCE, 0, ckInteger) \
  X(col, bool, VISIBLE, false, ckBoolean) \
  X(col, double, DJ, 0, ckFloat) \
  X(col, double, HJ, 0, ckFloat) \
  X(col, bool, ADDFLAG, false, ckBoolean) \
  X(col, int32_t, PRJID, 0, ckInteger)
// Record class for TSCHZ_; the trailing underscore belongs to the table name.
class TPM_TSCHZ_ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TSCHZ_, TBaseDek)
  SHARERT_COLUMNS(TPM_TSCHZ_, SHARERT_COLUMNS_TPM_TSCHZ_)
};

// Sequence is a std::string here, not an integer as in other tables. If values are compared as
// stored, text order applies: "10" sorts before "9".
#define SHARERT_COLUMNS_TPM_TSELECTEDREPORT(X) \
  X(col, int32_t, PrjID, 0, ckInteger) \
  X(col, std::string, ReportSource, {}, ckString) \
  X(col, bool, isRpt, false, ckBoolean) \
  X(col, std::string, ParentName, {}, ckString) \
  X(col, std::string, Sequence, {}, ckString)
// Record class for TSelectedReport.
class TPM_TSelectedReport : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TSelectedReport, TBaseDek)
  SHARERT_COLUMNS(TPM_TSelectedReport, SHARERT_COLUMNS_TPM_TSELECTEDREPORT)
};

// isAudit is an int32_t tagged ckInteger, not a bool, so it can hold values other than 0 and 1.
// Outerfile is the only bool.
#define SHARERT_COLUMNS_TPM_TVERSION(X) \
  X(col, int32_t, VersionNumber, 0, ckInteger) \
  X(col, std::string, FileType, {}, ckString) \
  X(col, int32_t, TenderType, 0, ckInteger) \
  X(col, std::string, Template, {}, ckString) \
  X(col, int32_t, MkPrcType, 0, ckInteger) \
  X(col, std::string, IntfIds, {}, ckString) \
  X(col, int32_t, GCLX, 0, ckInteger) \
  X(col, int32_t, isAudit, 0, ckInteger) \
  X(col, bool, Outerfile, false, ckBoolean)
// The class name is all upper case after TPM_, matching the entry T(TVERSION) exactly, as the
// token paste requires.
class TPM_TVERSION : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TVERSION, TBaseDek)
  SHARERT_COLUMNS(TPM_TVERSION, SHARERT_COLUMNS_TPM_TVERSION)
};

// Close to TGLJHZ_ but not the same. PB_GCL comes after GLJFL, PRJIDS is a string where TGLJHZ_
// has the integer PRJID, and ID comes last rather than first.
#define SHARERT_COLUMNS_TPM_TXMGLJHZ(X) \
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
  X(col, bool, ZGJCL, false, ckBoolean) \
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
  X(col, double, WasteRate, 0, ckFloat) \
  X(col, int32_t, GLJFL, 0, ckInteger) \
  X(col, double, PB_GCL, 0, ckFloat) \
  X(col, std::string, EXAMMATERIALCODE, {}, ckString) \
  X(col, std::string, ZGJCLCODE, {}, ckString) \
  X(col, std::string, PRJIDS, {}, ckString) \
  X(col, int32_t, ID, 0, ckInteger)
// Record class for TXMGLJHZ.
class TPM_TXMGLJHZ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TXMGLJHZ, TBaseDek)
  SHARERT_COLUMNS(TPM_TXMGLJHZ, SHARERT_COLUMNS_TPM_TXMGLJHZ)
};

// Same seven columns, types and order as TGLJPHB_. It is kept as a separate list, so each can
// change on its own.
#define SHARERT_COLUMNS_TPM_TXMGLJPHB(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, GLJBH, {}, ckString) \
  X(col, int32_t, GYF, 0, ckInteger) \
  X(col, std::string, PHBCL_BH, {}, ckString) \
  X(col, int32_t, PHBCL_GYF, 0, ckInteger) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, int32_t, PRJID, 0, ckInteger)
// Record class for TXMGLJPHB.
class TPM_TXMGLJPHB : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TXMGLJPHB, TBaseDek)
  SHARERT_COLUMNS(TPM_TXMGLJPHB, SHARERT_COLUMNS_TPM_TXMGLJPHB)
};

// Holds three numbered groups of floats: DJ1 to DJ12, HJ1 to HJ12 followed by HJWC, and XS1 to
// XS8. Their meaning is given only by position. The list closes with several integer and flag
// columns, ending in CKZMID.
#define SHARERT_COLUMNS_TPM_TXMJJ(X) \
  X(col, int32_t, PrjId, 0, ckInteger) \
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
  X(col, int32_t, CKZMID, 0, ckInteger)
// Record class for TXMJJ.
class TPM_TXMJJ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TXMJJ, TBaseDek)
  SHARERT_COLUMNS(TPM_TXMJJ, SHARERT_COLUMNS_TPM_TXMJJ)
};

// Its columns follow the TSCHZ layout, but PRJID is spelled in upper case, AddFlag in mixed case
// and there is no GCL_snd.
#define SHARERT_COLUMNS_TPM_TXMSCHZ(X) \
  X(col, int32_t, PRJID, 0, ckInteger) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, SCBH, 0, ckInteger) \
  X(col, std::string, DW, {}, ckString) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, SCMC, {}, ckString) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, double, JG_GCL, 0, ckFloat) \
  X(col, double, YG_GCL, 0, ckFloat) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, bool, Visible, false, ckBoolean) \
  X(col, double, DJ, 0, ckFloat) \
  X(col, double, HJ, 0, ckFloat) \
  X(col, bool, AddFlag, false, ckBoolean)
// Record class for TXMSCHZ.
class TPM_TXMSCHZ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TXMSCHZ, TBaseDek)
  SHARERT_COLUMNS(TPM_TXMSCHZ, SHARERT_COLUMNS_TPM_TXMSCHZ)
};

// Has no ID column. All fourteen columns are floats: ZZJ, HJ and the numbered HJ1 to HJ12.
#define SHARERT_COLUMNS_TPM_TZBHZ(X) \
  X(col, double, ZZJ, 0, ckFloat) \
  X(col, double, HJ, 0, ckFloat) \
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
  X(col, double, HJ12, 0, ckFloat)
// Record class for TZBHZ.
class TPM_TZBHZ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TZBHZ, TBaseDek)
  SHARERT_COLUMNS(TPM_TZBHZ, SHARERT_COLUMNS_TPM_TZBHZ)
};

// ZY is an integer here, as in TGCTZ and ZB_GLJFL. SM is the only text column.
#define SHARERT_COLUMNS_TPM_TZB_ZYNOTE(X) \
  X(col, int32_t, ZY, 0, ckInteger) \
  X(col, int32_t, SMID, 0, ckInteger) \
  X(col, std::string, SM, {}, ckString)
// Record class for TZB_ZYNote; the entry T(TZB_ZYNote) must keep this mixed case.
class TPM_TZB_ZYNote : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TZB_ZYNote, TBaseDek)
  SHARERT_COLUMNS(TPM_TZB_ZYNote, SHARERT_COLUMNS_TPM_TZB_ZYNOTE)
};

// Id, Pid, Lx and Dm are four integers. Zwmc, Ywmc and Xsmc are text, as is KeyCode, which
// Zb_Props also has.
#define SHARERT_COLUMNS_TPM_TZD(X) \
  X(col, int32_t, Id, 0, ckInteger) \
  X(col, int32_t, Pid, 0, ckInteger) \
  X(col, int32_t, Lx, 0, ckInteger) \
  X(col, int32_t, Dm, 0, ckInteger) \
  X(col, std::string, Zwmc, {}, ckString) \
  X(col, std::string, Ywmc, {}, ckString) \
  X(col, std::string, Xsmc, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, std::string, KeyCode, {}, ckString)
// Record class for TZD.
class TPM_TZD : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TZD, TBaseDek)
  SHARERT_COLUMNS(TPM_TZD, SHARERT_COLUMNS_TPM_TZD)
};

// OrderCode, DekID, QdkID, BudgetMethod and FeeFileID repeat column names found in TPrjMng with
// the same integer or string types. GCLX also appears in TVERSION.
#define SHARERT_COLUMNS_TPM_TZD_DXGCXMB(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, OrderCode, {}, ckString) \
  X(col, std::string, ZMMC, {}, ckString) \
  X(col, std::string, DW, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, std::string, Remark, {}, ckString) \
  X(col, int32_t, GCLX, 0, ckInteger) \
  X(col, int32_t, DekID, 0, ckInteger) \
  X(col, int32_t, QdkID, 0, ckInteger) \
  X(col, int32_t, BudgetMethod, 0, ckInteger) \
  X(col, int32_t, FeeFileID, 0, ckInteger)
// Record class for TZD_DXGCXMB.
class TPM_TZD_DXGCXMB : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_TZD_DXGCXMB, TBaseDek)
  SHARERT_COLUMNS(TPM_TZD_DXGCXMB, SHARERT_COLUMNS_TPM_TZD_DXGCXMB)
};

// This table name has no leading T, so the class is TPM_ZB_FBGC. ZY is text here. ZXYXZ comes
// before ZDYXZ, the reverse of ZB_FY, which matters because order follows the list.
#define SHARERT_COLUMNS_TPM_ZB_FBGC(X) \
  X(col, int32_t, PrjID, 0, ckInteger) \
  X(col, std::string, ZY, {}, ckString) \
  X(col, int32_t, ZBID, 0, ckInteger) \
  X(col, int32_t, FBBH, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, FBMC, {}, ckString) \
  X(col, std::string, DW, {}, ckString) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, double, DFYL, 0, ckFloat) \
  X(col, double, HJ, 0, ckFloat) \
  X(col, std::string, BDS, {}, ckString) \
  X(col, double, DFZJ, 0, ckFloat) \
  X(col, std::string, BZ, {}, ckString) \
  X(col, int32_t, SCLB, 0, ckInteger) \
  X(col, int32_t, XSSX, 0, ckInteger) \
  X(col, int32_t, CalType, 0, ckInteger) \
  X(col, double, ZXYXZ, 0, ckFloat) \
  X(col, double, ZDYXZ, 0, ckFloat)
// Record class for ZB_FBGC.
class TPM_ZB_FBGC : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_ZB_FBGC, TBaseDek)
  SHARERT_COLUMNS(TPM_ZB_FBGC, SHARERT_COLUMNS_TPM_ZB_FBGC)
};

// FZSJ and FMSJ are floats, each with two text companions: FZSJY with FZSJYDisName, and FMSJY with
// FMSJYDisName. ZDYXZ precedes ZXYXZ here. ZY is text.
#define SHARERT_COLUMNS_TPM_ZB_FY(X) \
  X(col, int32_t, PrjID, 0, ckInteger) \
  X(col, std::string, ZY, {}, ckString) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, FYMC, {}, ckString) \
  X(col, std::string, DW, {}, ckString) \
  X(col, std::string, BZ, {}, ckString) \
  X(col, double, DFZJ, 0, ckFloat) \
  X(col, double, ZJBFB, 0, ckFloat) \
  X(col, int32_t, XSSX, 0, ckInteger) \
  X(col, double, FZSJ, 0, ckFloat) \
  X(col, std::string, FZSJY, {}, ckString) \
  X(col, int32_t, SCLB, 0, ckInteger) \
  X(col, std::string, FZSJYDisName, {}, ckString) \
  X(col, int32_t, ZBID, 0, ckInteger) \
  X(col, int32_t, FYBH, 0, ckInteger) \
  X(col, double, ZDYXZ, 0, ckFloat) \
  X(col, double, ZXYXZ, 0, ckFloat) \
  X(col, int32_t, XTBS, 0, ckInteger) \
  X(col, double, FMSJ, 0, ckFloat) \
  X(col, std::string, FMSJY, {}, ckString) \
  X(col, std::string, FMSJYDisName, {}, ckString) \
  X(col, std::string, ZB_SpecName, {}, ckString) \
  X(col, std::string, ParentSpecname, {}, ckString)
// Record class for ZB_FY.
class TPM_ZB_FY : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_ZB_FY, TBaseDek)
  SHARERT_COLUMNS(TPM_ZB_FY, SHARERT_COLUMNS_TPM_ZB_FY)
};

// DFYL and DFZJ come in three variants, the second and third with suffixes 2 and 3 and interleaved
// after BDS. ZY is an integer here, unlike ZB_FBGC and ZB_FY.
#define SHARERT_COLUMNS_TPM_ZB_GLJFL(X) \
  X(col, int32_t, PrjID, 0, ckInteger) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, int32_t, ZY, 0, ckInteger) \
  X(col, std::string, MC, {}, ckString) \
  X(col, std::string, DW, {}, ckString) \
  X(col, std::string, GG, {}, ckString) \
  X(col, std::string, BH, {}, ckString) \
  X(col, double, GCL, 0, ckFloat) \
  X(col, double, DFYL, 0, ckFloat) \
  X(col, double, HJ, 0, ckFloat) \
  X(col, std::string, BDS, {}, ckString) \
  X(col, double, ZJBFB, 0, ckFloat) \
  X(col, int32_t, XSSX, 0, ckInteger) \
  X(col, int32_t, SCLB, 0, ckInteger) \
  X(col, double, DFZJ, 0, ckFloat) \
  X(col, double, DFYL2, 0, ckFloat) \
  X(col, double, DFZJ2, 0, ckFloat) \
  X(col, double, DFYL3, 0, ckFloat) \
  X(col, double, DFZJ3, 0, ckFloat) \
  X(col, int32_t, ZBLX, 0, ckInteger)
// Record class for ZB_GLJFL.
class TPM_ZB_GLJFL : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_ZB_GLJFL, TBaseDek)
  SHARERT_COLUMNS(TPM_ZB_GLJFL, SHARERT_COLUMNS_TPM_ZB_GLJFL)
};

// propValue starts with a lower-case p, unlike PropValue in TPrjProps, and DataType is text. The
// macro name is upper case while the class keeps the mixed-case Zb_Props.
#define SHARERT_COLUMNS_TPM_ZB_PROPS(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, PropName, {}, ckString) \
  X(col, std::string, propValue, {}, ckString) \
  X(col, std::string, selectContent, {}, ckString) \
  X(col, bool, AddMark, false, ckBoolean) \
  X(col, int32_t, xssx, 0, ckInteger) \
  X(col, std::string, DataType, {}, ckString) \
  X(col, bool, isNeed, false, ckBoolean) \
  X(col, int32_t, Proptype, 0, ckInteger) \
  X(col, std::string, KeyCode, {}, ckString)
// The class and the entry T(Zb_Props) use the mixed case Zb_, so TPM_Zb_Props is the name the
// paste produces.
class TPM_Zb_Props : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_Zb_Props, TBaseDek)
  SHARERT_COLUMNS(TPM_Zb_Props, SHARERT_COLUMNS_TPM_ZB_PROPS)
};

// Columns are spelled in mixed case, such as Gljbh, Gcl, Hj and Ckdekid, where other tables use
// upper case. ZY is text, and the DFZJ and DFYL pairs repeat with suffixes 2 and 3.
#define SHARERT_COLUMNS_TPM_ZB_TGLJHZ(X) \
  X(col, int32_t, PrjID, 0, ckInteger) \
  X(col, std::string, ZY, {}, ckString) \
  X(col, std::string, Gljbh, {}, ckString) \
  X(col, double, Gcl, 0, ckFloat) \
  X(col, double, Hj, 0, ckFloat) \
  X(col, double, Jc, 0, ckFloat) \
  X(col, std::string, Gljmc, {}, ckString) \
  X(col, std::string, GG, {}, ckString) \
  X(col, int32_t, Gllx, 0, ckInteger) \
  X(col, std::string, Dw, {}, ckString) \
  X(col, double, Dedj, 0, ckFloat) \
  X(col, double, Xxdj, 0, ckFloat) \
  X(col, int32_t, Scbh, 0, ckInteger) \
  X(col, double, Scxs, 0, ckFloat) \
  X(col, std::string, Scd, {}, ckString) \
  X(col, int32_t, Ckdekid, 0, ckInteger) \
  X(col, double, DFZJ, 0, ckFloat) \
  X(col, double, ZJBFB, 0, ckFloat) \
  X(col, double, DFYL, 0, ckFloat) \
  X(col, double, DFZJ2, 0, ckFloat) \
  X(col, double, DFYL2, 0, ckFloat) \
  X(col, double, DFZJ3, 0, ckFloat) \
  X(col, double, DFYL3, 0, ckFloat)
// Record class for Zb_TGljhz.
class TPM_Zb_TGljhz : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_Zb_TGljhz, TBaseDek)
  SHARERT_COLUMNS(TPM_Zb_TGljhz, SHARERT_COLUMNS_TPM_ZB_TGLJHZ)
};

// ZYID and PID are both std::string here, while PID is an integer in every other table that has
// it. ZZY is an integer and Used starts false.
#define SHARERT_COLUMNS_TPM_ZB_ZYINFO(X) \
  X(col, std::string, ZYID, {}, ckString) \
  X(col, std::string, ZYName, {}, ckString) \
  X(col, std::string, PID, {}, ckString) \
  X(col, int32_t, ZZY, 0, ckInteger) \
  X(col, bool, Used, false, ckBoolean)
// Record class for Zb_ZYInfo, the last entry of SHARERT_PM_TABLES and so the last to be
// registered.
class TPM_Zb_ZYInfo : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TPM_Zb_ZYInfo, TBaseDek)
  SHARERT_COLUMNS(TPM_Zb_ZYInfo, SHARERT_COLUMNS_TPM_ZB_ZYINFO)
};

// Every table of the construction project, in table order: T(table), record class "TPM_" +
// table, published list table + "s".
#define SHARERT_PM_TABLES(T) \
  T(TBZSM) \
  T(TDocMng) \
  T(TGCTZ) \
  T(TGLJHZ) \
  T(TGLJHZ_) \
  T(TGLJPHB_) \
  T(TGSZB) \
  T(TGSGK) \
  T(TGSZB_GLZM) \
  T(TMarketPrice) \
  T(TMarketPriceDate) \
  T(TMarketPriceFile) \
  T(TOtherfeeprops) \
  T(TPMOption) \
  T(TPageSetupField) \
  T(TPrjAddInfo) \
  T(TPrjFee) \
  T(TPrjGLJHZ) \
  T(TPrjInfo) \
  T(TPrjJDJJB) \
  T(TPrjMng) \
  T(TPrjMngAudit) \
  T(TPrjOtherFee) \
  T(TPrjOtherFeeBase) \
  T(TPrjOtherSBGZF) \
  T(TPrjPhase) \
  T(TPrjProps) \
  T(TPrjSCBAInfo) \
  T(TPropsBase) \
  T(TRptDataSource) \
  T(TRptHeadnote) \
  T(TRptSystemVar) \
  T(TSCHZ) \
  T(TSCHZ_) \
  T(TSelectedReport) \
  T(TVERSION) \
  T(TXMGLJHZ) \
  T(TXMGLJPHB) \
  T(TXMJJ) \
  T(TXMSCHZ) \
  T(TZBHZ) \
  T(TZB_ZYNote) \
  T(TZD) \
  T(TZD_DXGCXMB) \
  T(ZB_FBGC) \
  T(ZB_FY) \
  T(ZB_GLJFL) \
  T(Zb_Props) \
  T(Zb_TGljhz) \
  T(Zb_ZYInfo)

// Registers every class above under its name, so that the construction project finds
// "TPM_" + table name. Idempotent.
void RegisterPMObjects();

}  // namespace sharert
