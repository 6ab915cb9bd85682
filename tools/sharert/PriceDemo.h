// The pricing steps of `sharert demo` (tools/sharert/price.cpp).
#pragma once
#include <ostream>
#include <string>

namespace sharert {
class TProjectData;
}

namespace sharert::cli {

// Prices Prj (a sample project whose libraries are registered) from the quota library's
// monthly prices and then from two information-price files made in Dir, printing the total
// before and after, undo and redo. False when a step does not give what it should.
// PriceFiles: the information-price files it made, as --files takes them ("" when it had no
// plug-in to price with).
bool DemoPricing(std::ostream& out, TProjectData& Prj, const std::string& Dir, int Step, std::string& PriceFiles);

}  // namespace sharert::cli
