// The pricing steps of `sharert demo` (tools/sharert/price.cpp).
#pragma once
#include <ostream>
#include <string>

namespace sharert {
class TProjectData;
struct TSampleLibraries;
}

namespace sharert::cli {

// Prices Prj (a sample project whose libraries are registered) from the monthly prices of the
// quota and supplementary libraries and then from the sample information-price files, printing
// the total before and after, undo and redo. False when a step does not give what it should.
// PriceFiles: the information-price files it used, as --files takes them ("" when it had no
// plug-in to price with).
bool DemoPricing(std::ostream& out, TProjectData& Prj, const TSampleLibraries& Libs, int Step, std::string& PriceFiles);

}  // namespace sharert::cli
