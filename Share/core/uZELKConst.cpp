/*
 * Gives storage to the four host switches the header declares extern.
 */
#include "Share/core/uZELKConst.h"

namespace sharert {

bool IsAudit = false;
bool IsBudgetPlan = false;
bool isAutoGJMB = false;
bool ConfigUseNewVerXXJ = false;

}  // namespace sharert
