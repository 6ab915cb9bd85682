// The system library: data every project shares (unit conversions and the private unit
// characters, material unit conversions, pipe diameters, quantity-expression templates,
// system options, user accounts, the operation log). GetGlobalSysProject opens the shared
// instance from TOrvanFiles::SysProjectFile on first use.
#pragma once
#include <cstdint>
#include <string>

#include "Share/libraries/BaseDekClasses.h"
#include "Share/libraries/SysObjects.h"

namespace sharert {

#define SHARERT_SYS_TABLES(T) \
  T(TClConvertDetail) T(TClDwConvert) T(TDWHS) T(TDictTubeDiameter) T(TQtyExpr) T(TSysOption) T(TUser) T(TVersion) T(TXTRZ)

class TSysProject : public TBaseDekPrj {
public:
  TSysProject();
  ~TSysProject() override;

  enum TTable : int32_t {
#define SHARERT_SYS_TABLE_ENUM_(Name) st##Name,
    SHARERT_SYS_TABLES(SHARERT_SYS_TABLE_ENUM_)
#undef SHARERT_SYS_TABLE_ENUM_
  };
#define SHARERT_SYS_TABLE_GETTER_(Name) \
  TDekObjList* Get##Name##s() { return List(st##Name); }
  SHARERT_SYS_TABLES(SHARERT_SYS_TABLE_GETTER_)
#undef SHARERT_SYS_TABLE_GETTER_

  void DefaultSort(TDekObjList& List, int32_t TableIndex) override;

  // The factor by which a quantity in unit From is multiplied to be expressed in unit To
  // (1 when no rule applies).
  double Get_DwhsXS(const std::string& From, const std::string& To);
  // The same without converting the private unit characters; -1 when no rule applies.
  double Check_DwhsXS(const std::string& From, const std::string& To);
  // Whether a multiplier or a conversion-table rule relates the two units.
  bool HaveDWHS(const std::string& From, const std::string& To);
  double GetTubeOutSideDiameter(double Nominal);
  TSys_TUser* Get_User(int32_t UserID);
  TSys_TUser* Get_User(const std::string& UserName);

protected:
  const std::vector<TDekTableDef>& TableDefs() const override;
  bool DoSaveToFile(const std::string& FileName) override;

private:
  // Steps 2 to 4 of the factor: true with Factor when a rule applies.
  bool RuleFactor(const std::string& From, const std::string& To, double& Factor);
};

// The private unit characters (GBK AA A1 / AA DF, AA A2 / AA DE, AA E0, AA E1) replaced by
// "m2", "m3", "mm2" and "cm2", everywhere.
std::string ConvertSpecialDWToStdDW(const std::string& DW);
// The converted texts are equal (EqualStr).
bool EqualDW(const std::string& A, const std::string& B);

// The shared system library, opened on first call.
TSysProject* GetGlobalSysProject();

namespace sysproject_unit {
void Fin();
}  // namespace sysproject_unit

}  // namespace sharert
