// The record classes of a bill library: one class per table, named "TQdk_" + the table, its
// columns in table order; TQdk_gb_TQDZMGC is the child row packed in the gb_TQDZMGC column
// of bill items and work items.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Share/libraries/BaseDekClasses.h"

namespace sharert {

// Each X entry gives a field's C++ type, its name, the initializer a new record starts with and
// its column kind. Options are keyed by VarCode; TQdkProject::DekOptionAsString passes this whole
// list and a VarCode to OptionValue.
#define SHARERT_COLUMNS_TQDK_TDEKOPTION(X) \
  X(col, std::string, VarCode, {}, ckString) \
  X(col, std::string, Name, {}, ckString) \
  X(col, std::string, Value, {}, ckString) \
  X(col, std::string, DefaultValue, {}, ckString) \
  X(col, std::string, Comment, {}, ckString)
class TQdk_TDekOption : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TQdk_TDekOption, TBaseDek)
  SHARERT_COLUMNS(TQdk_TDekOption, SHARERT_COLUMNS_TQDK_TDEKOPTION)
};

// One row per packed child column: TableName names the column and Structon gives its layout.
// TQdkProject::BuiltInTable adds the row for gb_TQDZMGC, "{ZMID||ZMBH||DEKID}".
// DetailTableStructon matches TableName after trimming both names and ignoring case.
#define SHARERT_COLUMNS_TQDK_TDETAILTABLEINFO(X) \
  X(col, std::string, TableName, {}, ckString) \
  X(col, std::string, Structon, {}, ckString)
class TQdk_TDetailTableInfo : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TQdk_TDetailTableInfo, TBaseDek)
  SHARERT_COLUMNS(TQdk_TDetailTableInfo, SHARERT_COLUMNS_TQDK_TDETAILTABLEINFO)
};

// TQdkProject::DefaultSort gives no sort key to this table, nor to TPageSetupRec or
// TPageSetupTable. Each of the three carries an int32 TableID column.
#define SHARERT_COLUMNS_TQDK_TPAGESETUPFIELD(X) \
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
  X(col, int32_t, Flag, 0, ckInteger)
class TQdk_TPageSetupField : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TQdk_TPageSetupField, TBaseDek)
  SHARERT_COLUMNS(TQdk_TPageSetupField, SHARERT_COLUMNS_TQDK_TPAGESETUPFIELD)
};

#define SHARERT_COLUMNS_TQDK_TPAGESETUPREC(X) \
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
class TQdk_TPageSetupRec : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TQdk_TPageSetupRec, TBaseDek)
  SHARERT_COLUMNS(TQdk_TPageSetupRec, SHARERT_COLUMNS_TQDK_TPAGESETUPREC)
};

#define SHARERT_COLUMNS_TQDK_TPAGESETUPTABLE(X) \
  X(col, int32_t, TableID, 0, ckInteger) \
  X(col, std::string, TableName, {}, ckString) \
  X(col, std::string, Comment, {}, ckString)
class TQdk_TPageSetupTable : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TQdk_TPageSetupTable, TBaseDek)
  SHARERT_COLUMNS(TQdk_TPageSetupTable, SHARERT_COLUMNS_TQDK_TPAGESETUPTABLE)
};

// TQdkProject::ChapterInfo reads only the first row, passing its ZJJG to ChapterInfoOf, or an
// empty string when the table has no rows. CreateTime and UpdateTime are ckDateTime columns held
// as double.
#define SHARERT_COLUMNS_TQDK_TVERSION(X) \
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
  X(col, std::string, AvailableQDK, {}, ckString)
class TQdk_TVersion : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TQdk_TVersion, TBaseDek)
  SHARERT_COLUMNS(TQdk_TVersion, SHARERT_COLUMNS_TQDK_TVERSION)
};

// Pairs a bill item's ZMID with a ZJID. No index is kept on the pair, so TQdkProject::Get_QDZJ
// scans the whole list and returns the first row that matches both.
#define SHARERT_COLUMNS_TQDK_GB_TQDZJ(X) \
  X(col, int32_t, ZMID, 0, ckInteger) \
  X(col, int32_t, ZJID, 0, ckInteger)
class TQdk_gb_TQDZJ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TQdk_gb_TQDZJ, TBaseDek)
  SHARERT_COLUMNS(TQdk_gb_TQDZJ, SHARERT_COLUMNS_TQDK_GB_TQDZJ)
};

// A bill item. Get_QDZM finds it by ID in the main list or by ZMBH in the separate code index.
// Work items point at it through gb_TQDZM_ZMID, and CheckIsCSQD matches its ZJQXZ against chapter
// JDQXZ. DefaultSort orders the table by XSSX.
#define SHARERT_COLUMNS_TQDK_GB_TQDZM(X) \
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
  X(col, int32_t, XSSX, 0, ckInteger) \
  X(col, int32_t, LXBZ, 0, ckInteger) \
  X(col, int32_t, zjid, 0, ckInteger) \
  X(col, std::string, gb_TQDZMGC, {}, ckString)
class TQdk_gb_TQDZM : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TQdk_gb_TQDZM, TBaseDek)
  SHARERT_COLUMNS(TQdk_gb_TQDZM, SHARERT_COLUMNS_TQDK_GB_TQDZM)
};

// Has no table of its own. DetailClass forms "TQdk_" plus the trimmed child-table name, here
// "TQdk_gb_TQDZMGC", and looks it up among registered classes; its three fields carry the names in
// the "{ZMID||ZMBH||DEKID}" layout. WriteZYGC matches lines on DEKID together with ZMID, or with
// ZMBH ignoring case.
#define SHARERT_COLUMNS_TQDK_GB_TQDZMGC(X) \
  X(col, int32_t, ZMID, 0, ckInteger) \
  X(col, std::string, ZMBH, {}, ckString) \
  X(col, int32_t, DEKID, 0, ckInteger)
class TQdk_gb_TQDZMGC : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TQdk_gb_TQDZMGC, TBaseDek)
  SHARERT_COLUMNS(TQdk_gb_TQDZMGC, SHARERT_COLUMNS_TQDK_GB_TQDZMGC)
};

// A work item: gb_TQDZM_ZMID holds the owning bill item's ID, and gb_TQDZMGC is the packed
// quota-item text. DefaultSort and Get_QDZY both use ZYID.
#define SHARERT_COLUMNS_TQDK_GB_TQDZY(X) \
  X(col, int32_t, ZYID, 0, ckInteger) \
  X(col, std::string, XH, {}, ckString) \
  X(col, std::string, GCNR, {}, ckString) \
  X(col, int32_t, XSSX, 0, ckInteger) \
  X(col, int32_t, gb_TQDZM_ZMID, 0, ckInteger) \
  X(col, int32_t, DEKID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, JDQXZ, {}, ckString) \
  X(col, std::string, gb_TQDZMGC, {}, ckString)
// ZMGCList and gb_TQDZMGC have to agree. AnyLine reads the parsed list whenever it is set, so the
// list-form WriteZYGC repacks the text and resets the list, and LoadQDZMGC parses it again on its
// next call.
class TQdk_gb_TQDZY : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TQdk_gb_TQDZY, TBaseDek)
  SHARERT_COLUMNS(TQdk_gb_TQDZY, SHARERT_COLUMNS_TQDK_GB_TQDZY)
public:
  // The quota items of gb_TQDZMGC once parsed (TQdkProject::LoadQDZMGC); null until then.
  // Not a column: never stored, never copied.
  std::unique_ptr<TDekObjList> ZMGCList;
};

// A chapter. ZJSM is a ckObject column whose initializer creates an owned TMemoryStream, so a new
// record does not start with a null stream. GetZJMC and CheckIsCSQD both pick chapters by exact,
// case-sensitive JDQXZ, and DefaultSort orders by ID.
#define SHARERT_COLUMNS_TQDK_GB_TZJMC(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, PID, 0, ckInteger) \
  X(col, std::string, ZJMC, {}, ckString) \
  X(col, std::string, ZJLX, {}, ckString) \
  X(col, std::unique_ptr<TMemoryStream>, ZJSM, std::make_unique<TMemoryStream>(), ckObject) \
  X(col, std::string, JDQXZ, {}, ckString) \
  X(col, int32_t, SFZK, 0, ckInteger) \
  X(col, int32_t, SFYZ, 0, ckInteger) \
  X(col, int32_t, XSSX, 0, ckInteger) \
  X(col, std::string, ZJBH1, {}, ckString) \
  X(col, std::string, ZJBH2, {}, ckString) \
  X(col, std::string, DW, {}, ckString) \
  X(col, std::string, DH, {}, ckString)
class TQdk_gb_TZJMC : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TQdk_gb_TZJMC, TBaseDek)
  SHARERT_COLUMNS(TQdk_gb_TZJMC, SHARERT_COLUMNS_TQDK_GB_TZJMC)
};

// Feature rows: ID holds the bill item's ID, since GetZMXMTZList and GetTZMSList compare it with
// ZMID, and DefaultSort by ID groups a bill item's rows together. dict_XMTZ_ID points into
// gb_dict_XMTZ. TZMS holds the row's own "|"-separated descriptions; when it is empty, GetTZMSList
// goes to the dictionary.
#define SHARERT_COLUMNS_TQDK_GB_XMTZ(X) \
  X(col, int32_t, ID, 0, ckInteger) \
  X(col, int32_t, XH, 0, ckInteger) \
  X(col, int32_t, dict_XMTZ_ID, 0, ckInteger) \
  X(col, bool, SFGM, false, ckBoolean) \
  X(col, int32_t, LXBZ, 0, ckInteger) \
  X(col, std::string, TZMS, {}, ckString)
class TQdk_gb_XMTZ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TQdk_gb_XMTZ, TBaseDek)
  SHARERT_COLUMNS(TQdk_gb_XMTZ, SHARERT_COLUMNS_TQDK_GB_XMTZ)
};

// Looked up by dict_TZMS_ID through QuickFind. GetTZMSList also builds records of this class from
// a feature row's own text, setting only TZMS and leaving dict_TZMS_ID and LXBZ at 0.
#define SHARERT_COLUMNS_TQDK_GB_DICT_TZMS(X) \
  X(col, int32_t, dict_TZMS_ID, 0, ckInteger) \
  X(col, std::string, TZMS, {}, ckString) \
  X(col, int32_t, LXBZ, 0, ckInteger)
class TQdk_gb_dict_TZMS : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TQdk_gb_dict_TZMS, TBaseDek)
  SHARERT_COLUMNS(TQdk_gb_dict_TZMS, SHARERT_COLUMNS_TQDK_GB_DICT_TZMS)
};

// dict_TZMS_IDS is a comma-separated list of dict_TZMS_ID values. GetTZMSList trims each piece and
// skips non-integers and ids with no dictionary row, so "3, 7,x" yields the rows for 3 and 7 when
// they exist.
#define SHARERT_COLUMNS_TQDK_GB_DICT_XMTZ(X) \
  X(col, int32_t, dict_XMTZ_ID, 0, ckInteger) \
  X(col, std::string, XMTZ, {}, ckString) \
  X(col, int32_t, LXBZ, 0, ckInteger) \
  X(col, std::string, dict_TZMS_IDS, {}, ckString)
class TQdk_gb_dict_XMTZ : public TBaseDek {
  SHARERT_PUBLISHED_CLASS(TQdk_gb_dict_XMTZ, TBaseDek)
  SHARERT_COLUMNS(TQdk_gb_dict_XMTZ, SHARERT_COLUMNS_TQDK_GB_DICT_XMTZ)
};

// Registers every record class of the unit by name (the project finds them there).
void RegisterQdkObjects();

}  // namespace sharert
