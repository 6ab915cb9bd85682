// The market-price (information-price) calculation of a unit project: from the periods of
// the quota library's monthly prices, or from information-price files, each with a weight,
// the project's base market price list is computed; the project's calculation plug-in then
// re-prices the resource summary and, through it, the project.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Share/project/uProjectData.h"

namespace sharert {

class TDekProject;
class TDek_TDEZM;
class TXXJFile;
class TMktPrcRangeList;
class TMktPrcFileList;

// An information-price period: a year and a month. Text "2008年03期".
struct TMktPrcDate {
  uint16_t Year = 0;
  uint16_t Period = 0;
};
int CompareMktPrcDate(const TMktPrcDate& A, const TMktPrcDate& B);
TMktPrcDate IncMktPrcDate(const TMktPrcDate& D);
// Digits before "年" are the year, the text after it without its last character the period;
// a part that is not a whole number gives 0.
TMktPrcDate StrToMktPrcDate(const std::string& Text);
// False unless Text is exactly "yyyy年mm期" with a month from 1 to 12 (the tool's check).
bool TryStrToMktPrcDate(const std::string& Text, TMktPrcDate& Out);
std::string MktPrcDateToStr(const TMktPrcDate& D);
double MktPrcDateToDate(const TMktPrcDate& D);  // the first day of the month
TMktPrcDate DateToMktPrcDate(double Date);

// TXXJType (xtNone, xtDate, xtFile) is declared with the shared enumerations.
int32_t XXJTypeToInt(TXXJType T);
TXXJType IntToXXJType(int32_t V);

// "2008年01期至2008年06期 1; " per range.
std::string MktPrcRangesToStr(const TMktPrcRangeList& Ranges);
// The files' names without folder and extension, trimmed, joined with ";".
std::string MktPrcFilesToText(const TMktPrcFileList& Files);

// Progress: (step, steps).
using TMktPrcProgress = std::function<void(int32_t Position, int32_t Max)>;

// The periods of Dek's (and the supplementary library's) monthly prices. Projects of several
// threads may call it at once; the reading of the shared libraries is done one at a time.
void CalcMarketPriceDate(TProjectData& Prj, TDekProject& Dek, const TMktPrcRangeList& Ranges, bool Replace,
                         const TMktPrcProgress& OnProgress = {});
// The chosen information-price files, each with its weight (a missing or damaged file raises;
// the project's lists are then unchanged).
void CalcMarketPriceFile(TProjectData& Prj, TDekProject* Dek, const TMktPrcFileList& Files,
                         const TMktPrcProgress& OnProgress = {});
// The project's set of information-price files, with the terms chosen in each.
void CalcMarketPriceFile(TProjectData& Prj, int32_t DekId, TXXJFile& XXJFile, const TMktPrcProgress& OnProgress = {});
// Price files in the container format (".jjk").
void CalcJJKPriceFile(TProjectData& Prj, TDekProject* Dek, const TMktPrcFileList& Files,
                      const TMktPrcProgress& OnProgress = {});

// Copies a choice into the project's lists.
void WriteMarketPriceDate(TProjectData& Prj, const TMktPrcRangeList& Ranges);
void WriteMarketPriceFile(TProjectData& Prj, TXXJFile& XXJFile);

// Re-prices the project through its calculation plug-in (the fourth operation). False when
// there is no plug-in for the project's library (the user is told); a failing plug-in raises
// ECalculatorError and the project keeps every value it had.
bool CalPrjGLJHZXXDJ(TProjectData& Prj);

// A library quota item's unit price and its parts in Region, by the library's calculation
// plug-in from the item's lines at the region's base prices. Raises ECalculatorError when no
// plug-in serves the library or it fails, Exception when a line names a resource the library
// lacks.
struct TDekItemPrice {
  double Rgf = 0, Clf = 0, Jxf = 0, Glf = 0, Lr = 0, DJ = 0;
};
TDekItemPrice CalcDekItemPrice(TDekProject& Dek, TDek_TDEZM& Item, int32_t Region);

// Recomputes after the user changed the choice (PrjInfo.MktPrcType and the range or file
// list), then applies the prices through the plug-in.
void UpdatePrjMarketPrice(TProjectData& Prj, const TMktPrcProgress& OnProgress = {});

// The money rounding of the whole calculation: to the fen, half away from zero.
double RoundMoney(double Value);

}  // namespace sharert
