// The supplementary library: the user's own quota items, resources, bill items, monthly
// prices, saved options and composition templates, beside the published libraries. One
// instance (GlobalBckProject) serves the whole process; the host creates and loads it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Share/libraries/BaseDekClasses.h"
#include "Share/libraries/BckObjects.h"

namespace sharert {

// The tables of the supplementary library, in property order. The templates' reform and
// conversion tables are stored as TReformInfo and TZNHSDetail (classes TBck_TSys_...).
#define SHARERT_BCK_TABLES(T)                                                                          \
  T(TCompQtyExprOption, TBck_TCompQtyExprOption) T(TDEZM, TBck_TDEZM) T(TDEZM_GLJGC, TBck_TDEZM_GLJGC) \
  T(TDEZM_GLJPHB, TBck_TDEZM_GLJPHB) T(TGCTZOption, TBck_TGCTZOption) T(TGLJFL, TBck_TGLJFL)           \
  T(TGLJXXJ, TBck_TGLJXXJ) T(TGLJZM, TBck_TGLJZM) T(TGLZMGC, TBck_TGLZMGC) T(TSys_GLJGC, TBck_TSys_GLJGC) \
  T(TSys_GLJHZ, TBck_TSys_GLJHZ) T(TSys_GLJPHB, TBck_TSys_GLJPHB) T(TReformInfo, TBck_TSys_ReformInfo)  \
  T(TSys_XMJJ, TBck_TSys_XMJJ) T(TSys_XMJJ_SM, TBck_TSys_XMJJ_SM) T(TSys_XMTZ, TBck_TSys_XMTZ)           \
  T(TZNHSDetail, TBck_TSys_ZNHSDetail) T(TVersion, TBck_TVersion) T(TXMTZOption, TBck_TXMTZOption)       \
  T(TXXJ, TBck_TXXJ) T(TZCOption, TBck_TZCOption) T(TZJMC, TBck_TZJMC) T(TZMMCOption, TBck_TZMMCOption)  \
  T(gb_TQDZM, TBck_gb_TQDZM) T(gb_TQDZM_XMTZ, TBck_gb_TQDZM_XMTZ) T(gb_TZJMC, TBck_gb_TZJMC)

class TBckProject : public TBaseDekPrj {
public:
  TBckProject();
  ~TBckProject() override;

  enum TTable : int32_t {
#define SHARERT_BCK_TABLE_ENUM_(Name, Class) bt##Name,
    SHARERT_BCK_TABLES(SHARERT_BCK_TABLE_ENUM_)
#undef SHARERT_BCK_TABLE_ENUM_
  };
#define SHARERT_BCK_TABLE_GETTER_(Name, Class) \
  TDekObjList* Get##Name##s() { return List(bt##Name); }
  SHARERT_BCK_TABLES(SHARERT_BCK_TABLE_GETTER_)
#undef SHARERT_BCK_TABLE_GETTER_

  void DefaultSort(TDekObjList& List, int32_t TableIndex) override;
  TDekObjList* GetTDEZMs_BH() { return CodeIndex(btTDEZM, FDEZMs_BH); }
  TDekObjList* GetTGLJZMs_BH() { return CodeIndex(btTGLJZM, FGLJZMs_BH); }
  TDekObjList* Getgb_TQDZMs_BH() { return CodeIndex(btgb_TQDZM, FQDZMs_BH); }

  TBck_TDEZM* Get_DEZM(int32_t ID);
  TBck_TDEZM* Get_DEZM(const std::string& ZMBH);
  TBck_TGLJZM* Get_GLJZM(int32_t ID);
  TBck_TGLJZM* Get_GLJZM(const std::string& ZMBH);
  TBck_gb_TQDZM* Get_QDZM(int32_t ID);
  TBck_gb_TQDZM* Get_QDZM(const std::string& ZMBH);
  TBck_TZJMC* Get_ZJMC(int32_t ID);
  TBck_TSys_GLJHZ* Get_GLJHZ(const std::string& GLJBH, int32_t GYF);
  // The monthly price row of a user resource for a year.
  TBck_TXXJ* Get_XXJ(int32_t ID, int32_t Year);

protected:
  const std::vector<TDekTableDef>& TableDefs() const override;
  bool DoSaveToFile(const std::string& FileName) override;

private:
  std::unique_ptr<TDekObjList> FDEZMs_BH, FGLJZMs_BH, FQDZMs_BH;
};

// The process's supplementary library, set by the host (null until then); freed when the
// library stops.
extern TBckProject* GlobalBckProject;

namespace bckproject_unit {
void Fin();
}  // namespace bckproject_unit

}  // namespace sharert
