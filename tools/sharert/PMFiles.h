// The construction-project piece of `sharert pm` that `sharert demo` runs too.
#pragma once
#include <ostream>
#include <string>

namespace sharert::cli {

// Builds a sample construction project in Dir + "pm/", prints its tree with totals as step
// Step, changes one unit project, recomputes and saves, then prices every unit project from
// the information-price files PriceFiles (as --files takes them; "" skips that) and saves;
// false when the sums disagree.
bool DemoConstructionProject(std::ostream& out, const std::string& Dir, int Step, const std::string& PriceFiles);

}  // namespace sharert::cli
