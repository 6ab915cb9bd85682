// The record classes of the system library (unit conversions, pipe diameters, quantity
// expressions, system options, users, the operation log): one class per table, named
// "TSys_" + the table, its columns in table order.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Share/libraries/BaseDekClasses.h"

namespace sharert {

// Each X entry gives a field's C++ type, its name, the initializer a new record starts with and
// its column kind. Here DwXs is a ckFloat held as double, and Sequence is a ckInteger starting at
// 0.
#define SHARERT_COLUMNS_TSYS_TCLCONVERTDETAIL(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, ZMBH, {}, ckString) \
  X(col, double, DwXs, 0, ckFloat) \
  X(col, int32_t, Sequence, 0, ckInteger)
class TSys_TClConvertDetail : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TSys_TClConvertDetail, TBaseDek)
  SHARERT_COLUMNS(TSys_TClConvertDetail, SHARERT_COLUMNS_TSYS_TCLCONVERTDETAIL)
};

#define SHARERT_COLUMNS_TSYS_TCLDWCONVERT(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, MC, {}, ckString) \
  X(col, std::string, GG, {}, ckString) \
  X(col, std::string, DWConvert1, {}, ckString) \
  X(col, double, ConvertXs, 0, ckFloat) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, std::string, DWConvert2, {}, ckString)
class TSys_TClDwConvert : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TSys_TClDwConvert, TBaseDek)
  SHARERT_COLUMNS(TSys_TClDwConvert, SHARERT_COLUMNS_TSYS_TCLDWCONVERT)
};

#define SHARERT_COLUMNS_TSYS_TDWHS(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, LX, {}, ckString) \
  X(col, std::string, ZWMC, {}, ckString) \
  X(col, std::string, YWMC, {}, ckString) \
  X(col, int32_t, XGBH, 0, ckInteger) \
  X(col, double, HSXS, 0, ckFloat)
class TSys_TDWHS : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TSys_TDWHS, TBaseDek)
  SHARERT_COLUMNS(TSys_TDWHS, SHARERT_COLUMNS_TSYS_TDWHS)
};

// NoMinalDiameter and OutSideDiameter are ckFloat columns held as double; GroupName is the only
// text column.
#define SHARERT_COLUMNS_TSYS_TDICTTUBEDIAMETER(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, GroupName, {}, ckString) \
  X(col, double, NoMinalDiameter, 0, ckFloat) \
  X(col, double, OutSideDiameter, 0, ckFloat)
class TSys_TDictTubeDiameter : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TSys_TDictTubeDiameter, TBaseDek)
  SHARERT_COLUMNS(TSys_TDictTubeDiameter, SHARERT_COLUMNS_TSYS_TDICTTUBEDIAMETER)
};

// Image is a ckObject column backed by an owned TMemoryStream that the initializer creates, so a
// new record starts with a stream object rather than null.
#define SHARERT_COLUMNS_TSYS_TQTYEXPR(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, Expr, {}, ckString) \
  X(col, int32_t, ExprType, 0, ckInteger) \
  X(col, std::unique_ptr<TMemoryStream>, Image, std::make_unique<TMemoryStream>(), ckObject) \
  X(col, std::string, Comment, {}, ckString) \
  X(col, std::string, Parameters, {}, ckString) \
  X(col, std::string, RealExpr, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger)
class TSys_TQtyExpr : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TSys_TQtyExpr, TBaseDek)
  SHARERT_COLUMNS(TSys_TQtyExpr, SHARERT_COLUMNS_TSYS_TQTYEXPR)
};

// Shares its first four columns (VarCode, Name, Value, DefaultValue) with TQdk_TDekOption and adds
// VirtualValue, Sequence and Visible. Visible starts false, as every ckBoolean column in these
// records does.
#define SHARERT_COLUMNS_TSYS_TSYSOPTION(X) \
  X(col, std::string, VarCode, {}, ckString) \
  X(col, std::string, Name, {}, ckString) \
  X(col, std::string, Value, {}, ckString) \
  X(col, std::string, DefaultValue, {}, ckString) \
  X(col, std::string, VirtualValue, {}, ckString) \
  X(col, std::string, Comment, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger) \
  X(col, bool, Visible, false, ckBoolean)
class TSys_TSysOption : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TSys_TSysOption, TBaseDek)
  SHARERT_COLUMNS(TSys_TSysOption, SHARERT_COLUMNS_TSYS_TSYSOPTION)
};

// CreateDate is a ckDateTime column held as a double and starting at 0; Enable starts false until
// set.
#define SHARERT_COLUMNS_TSYS_TUSER(X) \
  X(col, int32_t, UserID, 0, ckInteger) \
  X(col, std::string, UserName, {}, ckString) \
  X(col, std::string, Password, {}, ckString) \
  X(col, double, CreateDate, 0, ckDateTime) \
  X(col, bool, Enable, false, ckBoolean)
class TSys_TUser : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TSys_TUser, TBaseDek)
  SHARERT_COLUMNS(TSys_TUser, SHARERT_COLUMNS_TSYS_TUSER)
};

// Carries four of TQdk_TVersion's columns. CreateTime and UpdateTime are ckDateTime values held as
// double and starting at 0.
#define SHARERT_COLUMNS_TSYS_TVERSION(X) \
  X(col, int32_t, VersionNumber, 0, ckInteger) \
  X(col, std::string, FileType, {}, ckString) \
  X(col, double, CreateTime, 0, ckDateTime) \
  X(col, double, UpdateTime, 0, ckDateTime)
class TSys_TVersion : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TSys_TVersion, TBaseDek)
  SHARERT_COLUMNS(TSys_TVersion, SHARERT_COLUMNS_TSYS_TVERSION)
};

// FSSJ is a ckDateTime column held as a double; apart from ID, the other columns are text.
#define SHARERT_COLUMNS_TSYS_TXTRZ(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, std::string, LXMC, {}, ckString) \
  X(col, std::string, SJNR, {}, ckString) \
  X(col, double, FSSJ, 0, ckDateTime) \
  X(col, std::string, ZJMC, {}, ckString)
class TSys_TXTRZ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TSys_TXTRZ, TBaseDek)
  SHARERT_COLUMNS(TSys_TXTRZ, SHARERT_COLUMNS_TSYS_TXTRZ)
};

// Registers every record class of the unit by name (the project finds them there).
void RegisterSysObjects();

}  // namespace sharert
