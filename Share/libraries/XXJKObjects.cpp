/*
 * Registers the nine information-price record classes by name. The function-local static makes the
 * RegisterClasses call happen only on the first call, even when several threads call at once.
 */
#include "Share/libraries/XXJKObjects.h"

namespace sharert {

void RegisterXXJKObjects() {
  static const bool done = [] {
    RegisterClasses({TXXJK_TGLJFL::StaticClass(),
                     TXXJK_TGLJZM::StaticClass(),
                     TGLJZM_RelateZMBH::StaticClass(),
                     TXXJK_TZD::StaticClass(),
                     TXXJK_TVersion::StaticClass(),
                     TZD_UseMethod::StaticClass(),
                     TZD_UseMethodDetail::StaticClass(),
                     TZD_MaxID::StaticClass(),
                     TXXJK_TXXJ::StaticClass()});
    return true;
  }();
  (void)done;
}

}  // namespace sharert
