/*
 * Registers the nine TSys_ record classes by name in one RegisterClasses call. The function-local
 * static runs that call on the first call only, and C++ initializes such a static once even with
 * concurrent callers.
 */
#include "Share/libraries/SysObjects.h"

namespace sharert {

void RegisterSysObjects() {
  static const bool done = [] {
    RegisterClasses({TSys_TClConvertDetail::StaticClass(),
                     TSys_TClDwConvert::StaticClass(),
                     TSys_TDWHS::StaticClass(),
                     TSys_TDictTubeDiameter::StaticClass(),
                     TSys_TQtyExpr::StaticClass(),
                     TSys_TSysOption::StaticClass(),
                     TSys_TUser::StaticClass(),
                     TSys_TVersion::StaticClass(),
                     TSys_TXTRZ::StaticClass()});
    return true;
  }();
  (void)done;
}

}  // namespace sharert
