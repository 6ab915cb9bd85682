/*
 * Registers the fourteen TQdk_ record classes by name in one RegisterClasses call. The call sits
 * in a function-local static initializer, so it runs on the first call only. Later calls, such as
 * the one in every TQdkProject constructor, return at once.
 */
#include "Share/libraries/QdkObjects.h"

namespace sharert {

void RegisterQdkObjects() {
  static const bool done = [] {
    RegisterClasses({TQdk_TDekOption::StaticClass(),
                     TQdk_TDetailTableInfo::StaticClass(),
                     TQdk_TPageSetupField::StaticClass(),
                     TQdk_TPageSetupRec::StaticClass(),
                     TQdk_TPageSetupTable::StaticClass(),
                     TQdk_TVersion::StaticClass(),
                     TQdk_gb_TQDZJ::StaticClass(),
                     TQdk_gb_TQDZM::StaticClass(),
                     TQdk_gb_TQDZMGC::StaticClass(),
                     TQdk_gb_TQDZY::StaticClass(),
                     TQdk_gb_TZJMC::StaticClass(),
                     TQdk_gb_XMTZ::StaticClass(),
                     TQdk_gb_dict_TZMS::StaticClass(),
                     TQdk_gb_dict_XMTZ::StaticClass()});
    return true;
  }();
  (void)done;
}

}  // namespace sharert
