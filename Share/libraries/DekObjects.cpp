/*
 * Registers every quota-library record class with RegisterClasses, once per process, so a library
 * project can find each class by name when it reads its tables. RegisterDekObjects may be called
 * any number of times; only the first call does the work.
 */
#include "Share/libraries/DekObjects.h"

namespace sharert {

// Safe to call repeatedly and from several threads: the static local is initialised once, and a
// concurrent first caller waits until that initialisation ends.
void RegisterDekObjects() {
  // The list holds all 55 record classes declared in DekObjects.h, the packed child classes
  // included; a class added there needs an entry here too, or it is not registered.
  static const bool done = [] {
    RegisterClasses({TDek_TAQWMSGQFBZ::StaticClass(),
                     TDek_TBudgetRule::StaticClass(),
                     TDek_TBudgetRuleDetail::StaticClass(),
                     TDek_TDEZM::StaticClass(),
                     TDek_TDEZM_DJ::StaticClass(),
                     TDek_TDEZM_DXXS::StaticClass(),
                     TDek_TDEZM_GLDE::StaticClass(),
                     TDek_TDEZM_JX::StaticClass(),
                     TDek_TDEZM_NCFJSB::StaticClass(),
                     TDek_TDekOption::StaticClass(),
                     TDek_TDetailTableInfo::StaticClass(),
                     TDek_TFeeFile::StaticClass(),
                     TDek_TFeeFileTariff::StaticClass(),
                     TDek_TFeeFrameFile::StaticClass(),
                     TDek_TFeeFrameMng::StaticClass(),
                     TDek_TFeeFrameTariff::StaticClass(),
                     TDek_TGLJFL::StaticClass(),
                     TDek_TGLJXXJ::StaticClass(),
                     TDek_TGLJXXJGL::StaticClass(),
                     TDek_TGLJZM::StaticClass(),
                     TDek_TGLJZM_CalExpr::StaticClass(),
                     TDek_TGLJZM_DJ::StaticClass(),
                     TDek_TGLXS_Detail::StaticClass(),
                     TDek_TGLXS_Group::StaticClass(),
                     TDek_TGLZMGC::StaticClass(),
                     TDek_TGLZMKC::StaticClass(),
                     TDek_TJXSZ::StaticClass(),
                     TDek_TPageSetupField::StaticClass(),
                     TDek_TPageSetupRec::StaticClass(),
                     TDek_TPriceAnalysis::StaticClass(),
                     TDek_TQdzy::StaticClass(),
                     TDek_TRptDataSource::StaticClass(),
                     TDek_TRptHeadnote::StaticClass(),
                     TDek_TRptSystemVar::StaticClass(),
                     TDek_TVersion::StaticClass(),
                     TDek_TXXJ::StaticClass(),
                     TDek_TZD::StaticClass(),
                     TDek_TZD_BorrowDEZMAdjust::StaticClass(),
                     TDek_TZD_DELX::StaticClass(),
                     TDek_TZHDEXX::StaticClass(),
                     TDek_TZJMC::StaticClass(),
                     TDek_TZMGC::StaticClass(),
                     TDek_TZNHS::StaticClass(),
                     TDek_TZNHSMS::StaticClass(),
                     TDek_TcompCalMethod::StaticClass(),
                     TDek_TcompCalParams::StaticClass(),
                     TDek_TpriceAnalysisMng::StaticClass(),
                     TDek_TpriceAnalysisRelate::StaticClass(),
                     TDek_TpriceAnalysisTariff::StaticClass(),
                     TDek_TpriceAnalysis_DEZM::StaticClass(),
                     TDek_TwageAdjustPlan::StaticClass(),
                     TDek_TwageAdjustPlanDetail::StaticClass(),
                     TDek_tfymb_flfltj::StaticClass(),
                     TDek_tfymb_flms::StaticClass(),
                     TDek_tzd_lx_table_field::StaticClass()});
    // The value only marks that the lambda ran; the (void)done below keeps the unused variable
    // from drawing a warning.
    return true;
  }();
  (void)done;
}

}  // namespace sharert
