/*
 * Registers the supplementary library's 26 record classes with the class registry once per
 * process, so that other code can find each class by its name. The work runs in the initializer of
 * a function-local static. C++ runs that initializer only once, even when several threads call at
 * the same time.
 */
#include "Share/libraries/BckObjects.h"

namespace sharert {

void RegisterBckObjects() {
  // The lambda's bool exists only to trigger the one-time initialization. Later calls skip
  // straight past it, including the call made by every TBckProject constructor.
  static const bool done = [] {
    RegisterClasses({TBck_TCompQtyExprOption::StaticClass(),
                     TBck_TDEZM::StaticClass(),
                     TBck_TDEZM_GLJGC::StaticClass(),
                     TBck_TDEZM_GLJPHB::StaticClass(),
                     TBck_TGCTZOption::StaticClass(),
                     TBck_TGLJFL::StaticClass(),
                     TBck_TGLJXXJ::StaticClass(),
                     TBck_TGLJZM::StaticClass(),
                     TBck_TGLZMGC::StaticClass(),
                     TBck_TSys_GLJGC::StaticClass(),
                     TBck_TSys_GLJHZ::StaticClass(),
                     TBck_TSys_GLJPHB::StaticClass(),
                     TBck_TSys_ReformInfo::StaticClass(),
                     TBck_TSys_XMJJ::StaticClass(),
                     TBck_TSys_XMJJ_SM::StaticClass(),
                     TBck_TSys_XMTZ::StaticClass(),
                     TBck_TSys_ZNHSDetail::StaticClass(),
                     TBck_TVersion::StaticClass(),
                     TBck_TXMTZOption::StaticClass(),
                     TBck_TXXJ::StaticClass(),
                     TBck_TZCOption::StaticClass(),
                     TBck_TZJMC::StaticClass(),
                     TBck_TZMMCOption::StaticClass(),
                     TBck_gb_TQDZM::StaticClass(),
                     TBck_gb_TQDZM_XMTZ::StaticClass(),
                     TBck_gb_TZJMC::StaticClass()});
    return true;
  }();
  (void)done;
}

}  // namespace sharert
