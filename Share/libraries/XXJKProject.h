// The information-price library: priced resources, their classes, links to quota-library
// resources, a dictionary, and one table of monthly prices per region for each year 2001 to
// 2020, each read from the container when first asked for.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Share/libraries/BaseDekClasses.h"
#include "Share/libraries/XXJKObjects.h"

namespace sharert {

#define SHARERT_XXJK_YEARS(Y) \
  Y(2001) Y(2002) Y(2003) Y(2004) Y(2005) Y(2006) Y(2007) Y(2008) Y(2009) Y(2010) \
  Y(2011) Y(2012) Y(2013) Y(2014) Y(2015) Y(2016) Y(2017) Y(2018) Y(2019) Y(2020)

class TXXJKProject : public TBaseDekPrj {
public:
  TXXJKProject();
  ~TXXJKProject() override;

  enum TTable : int32_t {
    xtTGLJZM, xtTGLJFL, xtTGLJZM_RelateZMBH, xtTZD, xtTVersion, xtZD_UseMethod, xtZD_UseMethodDetail,
#define SHARERT_XXJK_YEAR_ENUM_(Year) xtTXXJ##Year,
    SHARERT_XXJK_YEARS(SHARERT_XXJK_YEAR_ENUM_)
#undef SHARERT_XXJK_YEAR_ENUM_
    xtZD_MaxID
  };
  TDekObjList* GetTGLJZMs() { return List(xtTGLJZM); }
  TDekObjList* GetTGLJFLs() { return List(xtTGLJFL); }
  TDekObjList* GetTGLJZM_RelateZMBHs() { return List(xtTGLJZM_RelateZMBH); }
  TDekObjList* GetTZDs() { return List(xtTZD); }
  TDekObjList* GetTVersions() { return List(xtTVersion); }
  TDekObjList* GetZD_UseMethods() { return List(xtZD_UseMethod); }
  TDekObjList* GetZD_UseMethodDetails() { return List(xtZD_UseMethodDetail); }
  TDekObjList* GetZD_MaxIDs() { return List(xtZD_MaxID); }
#define SHARERT_XXJK_YEAR_GETTER_(Year) \
  TDekObjList* GetTXXJ##Year##s() { return List(xtTXXJ##Year); }
  SHARERT_XXJK_YEARS(SHARERT_XXJK_YEAR_GETTER_)
#undef SHARERT_XXJK_YEAR_GETTER_

  // Loads the list published as PropertyName with the class ClassName (empty: "TXXJK_" +
  // table): "类未注册:TXXJK_" + table, or "类未注册:" + ClassName, for an unknown class.
  void LoadList(const std::string& PropertyName, const std::string& ClassName);
  using TBaseDekPrj::LoadList;
  void DefaultSort(TDekObjList& List, int32_t TableIndex) override;

  TXXJK_TGLJZM* Get_GLJZM(const std::string& ZMBH);
  TXXJK_TGLJZM* Get_GLJZM(int32_t ID);
  TXXJK_TGLJFL* Get_GLJFL(int32_t Id);
  TXXJK_TZD* GetFirstDict(int32_t LX);
  // ZWMC and DM of the dictionary entries of a kind, ordered by lx, Sequence, DM.
  void GetDictList(std::vector<std::pair<std::string, int32_t>>& Items, int32_t LX);
  // The price list of a year 2001..2020; null for any other year.
  TDekObjList* GetXXJTable(int32_t Year);
  TXXJK_TXXJ* Get_XXJ(int32_t Year, int32_t ID, int32_t RegionId);

protected:
  const std::vector<TDekTableDef>& TableDefs() const override;
  bool DoSaveToFile(const std::string& FileName) override;
};

}  // namespace sharert
