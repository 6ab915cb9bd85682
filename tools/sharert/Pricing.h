// Pricing one unit project from the command line's choice of information prices, as
// `sharert price calc` does; `sharert pm price` prices every unit project of a construction
// project with the same pieces (tools/sharert/price.cpp).
#pragma once
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Cli.h"
#include "Share/pricing/uCalcMarketPrice.h"

namespace sharert::cli {

// The information prices chosen: --periods (ranges of the quota library's monthly prices),
// --files (information-price files, each with the terms it holds) or --none.
struct TPriceChoice {
  bool None = false;
  std::vector<std::tuple<TMktPrcDate, TMktPrcDate, double>> Ranges;
  struct TFile {
    std::string Name;
    double Weight = 1;
    std::string Terms;  // "term=weight;..." of every term of the file
  };
  std::vector<TFile> Files;
};

// Reads the options, exactly one of which is given (a usage error otherwise, or for a range,
// weight or name that is not one). The files are read here, once: a missing one or one that is
// no information-price file raises. For periods the registry Xml (default: DekSetup.xml
// beside the program) is loaded, since the quota libraries are found through it.
TPriceChoice ReadPriceChoice(const std::string& Periods, const std::string& Files, bool None, const std::string& Xml);
// The options of that choice on a command: --periods, --files, --none and --xml.
void AddPriceChoice(CLI::App* Command, std::string& Periods, std::string& Files, bool& None, std::string& Xml);

struct TResourcePrice {
  std::string Code, Name;
  double Price = 0;
};
std::vector<TResourcePrice> ResourcePrices(TProjectData& Prj);

struct TPricing {
  std::vector<TResourcePrice> Before, After;  // the resource summary, in its order
  double TotalBefore = 0, TotalAfter = 0;
  int Changed() const;  // resources whose price changed
};

// Prices Prj: the choice into its lists, the base market prices computed and applied through
// the project's calculation plug-in, as one undoable step ("信息价"). No plug-in for the
// project's library, or any failure, raises and leaves the project as it was. Projects of
// several threads may be priced at once.
TPricing PriceProject(TProjectData& Prj, const TPriceChoice& Choice, const TMktPrcProgress& OnProgress = {});

}  // namespace sharert::cli
