// Helpers over a unit project that the loader, the calculators and the hosts share: the
// characteristic and work-content texts of budget items, kept in the items' note records.
#pragma once
#include <cstdint>
#include <string>

namespace sharert {

class TBaseUndoObject;
class TProjectData;
class TStream;
class TXMJJ;
class TXMJJ_SM;
class TXMJJ_PrcAnalList;

// ---- files and editions ----

// The edition switches of section "AppConfig" of the system settings file (default off).
bool IsPlumoOEM();
bool IsTessaOEM();
bool IsMirandelOEM();
// "Tessa", "Mirandel" or "Orvan" after the switches.
std::string CompanyShort();
// An existing file whose extension is one of the project kinds (Zky4..Zky, Zkg4..Zkg,
// Zel4..Zel, jkgc; any case).
bool IsSupportFile(const std::string& FileName);
// The filter text of the open dialog for projects.
std::string DWGCOpenDialogFilter(bool AllFiles, bool Audit, bool FourKinds);
inline const char* DWGCOpenDialogDefaultExt() { return ".Zky4"; }
// The region folder of the project's quota library, and the user's default region.
std::string GetDQPath(const TProjectData& Project);
int32_t GetDefaultDQId();

// ---- a budget item's price analysis ----

// Replaces the item's price analysis with the list in Stream; the item must exist.
void SavePrcAnal(TProjectData& Project, TXMJJ& Item, TStream& Stream);
void SavePrcAnal(TProjectData& Project, int32_t Id, TStream& Stream);
// Writes the item's price analysis to Stream (nothing is written for a missing item's rows).
void LoadPrcAnal(TProjectData& Project, int32_t Id, TStream& Stream);
// Copies (clear, then deep copy) between a list and the item's price analysis.
void LoadPrcAnalFromXMJJ(TXMJJ_PrcAnalList& List, const TProjectData& Project, const TXMJJ& Item);
void SavePrcAnalToXMJJ(const TXMJJ_PrcAnalList& List, TProjectData& Project, TXMJJ& Item);
// The list from the item's older text form.
void LoadPrcAnalFromXMJJ_Old(TXMJJ_PrcAnalList& List, const TProjectData& Project, const TXMJJ& Item);

// The texts of the note record of budget item Id ("" when it has none).
std::string GetXMJJ_XMTZ(const TProjectData& Project, int32_t Id);
std::string GetXMJJ_GZNR(const TProjectData& Project, int32_t Id);
void GetXMJJ_XMTZGZNR(const TProjectData& Project, int32_t Id, std::string& XMTZ, std::string& GZNR);
// Copies the texts of the item's note record into the item: the work content (GZNR of a bill
// item, JobCont of any other) and the characteristics; the null marker becomes empty.
void GetXMJJ_XMTZGZNREx(const TProjectData& Project, TXMJJ& Item);
// The same with the note record already found (none leaves the item alone).
void ApplyXMJJ_SM(TXMJJ& Item, const TXMJJ_SM* Note);

// ---- regional material tests on the project's resource summary ----

// A plant-mixed asphalt priced by the ton.
bool CheckIsSZDQ_CZLQHNTGLJGC(const TProjectData& Project, const std::string& Code);
// A ready-mixed concrete priced by the cubic metre.
bool CheckIsSZDQ_HNTGLJGC(const TProjectData& Project, const std::string& Code);
// An asphalt concrete priced by the cubic metre.
bool CheckIsSZDQ_LQHNTGLJGC(const TProjectData& Project, const std::string& Code);

// ---- copying library data into the project (nothing happens when no quota library of that
// id can be had from the library manager) ----
// These change the project's lists directly; run them inside an undo bracket to make each one
// command.

// The marker of a text argument that leaves its field unchanged.
inline constexpr const char* kNullStringMarker = "This is a null String!!";

// Rebuilds the summary rows from the library dictionary (kind 24, by Sequence, DM 0 skipped).
void CopyDictSCHZ(TProjectData& Project, int32_t DekId);
// Copies the library's budget rules (all when BudgetRule < 1) as price expressions with ids
// shifted by Offset, after removing the expressions above Offset.
void CopySysPrcExpr(TProjectData& Project, int32_t DekId, int32_t Offset, int32_t BudgetRule);
// Splits a budget-rule expression "X*r" into X and the rate r*100 when both mean the same;
// else the whole text with the rate "100".
void SplitBudgetRuleExpr(const std::string& Expr, std::string& X, std::string& Rate);
// Copies library price-analysis set SysPrcAnalId as the project's set NewId, with the rates the
// library gives fee file FeeFileID. The new set and its rows have FeeFileID 0 (no fee file):
// linking the set to a fee file is the caller's (CopyLibraryData links it to FeeFileID).
void CopySysPrcAnal(TProjectData& Project, int32_t DekId, int32_t SysPrcAnalId, int32_t NewId, int32_t ZYLB,
                    int32_t FeeFileID, const std::string& Name);
// Creates or updates the texts record of budget item Id; the marker leaves a text as it is.
void AppendXMJJ_SM(TProjectData& Project, int32_t Id, const std::string& QtyCalRule, const std::string& JobCont,
                   const std::string& ReformComment, const std::string& XMTZ, const std::string& GZNR);
// Creates or updates feature row Id of budget item XMJJ_ID (which must exist); returns Visible.
bool AppendXMTZ(TProjectData& Project, int32_t XMJJ_ID, int32_t Id, const std::string& XMTZ, const std::string& TZMS,
                int32_t Sequence, bool Visible);

// What CopyLibraryData copied.
struct TLibraryCopyCounts {
  int32_t SummaryRows = 0;
  int32_t PriceExprs = 0;
  int32_t PriceExprRows = 0;
  int32_t PrcAnalSets = 0;
  int32_t PrcAnalRows = 0;
};
// Refreshes the project from its quota library: the summary rows, every budget rule as a price
// expression (ids = rule numbers), and every price-analysis set of the library (a set copied
// before keeps its id; the default fee file's rates). False, nothing changed, when the
// library cannot be had.
bool CopyLibraryData(TProjectData& Project, TLibraryCopyCounts& Counts);

// The first stored property in which two records of the same class differ, with both values
// ("" when none).
std::string FirstStoredDifference(const TBaseUndoObject& A, const TBaseUndoObject& B);

// Whether two projects hold the same stored data: every registry table with the same rows in
// the same order and equal stored properties, the same document contents, and the same review
// companions. On a difference Where (when given) names the table, the row and the property.
bool SameStoredProject(TProjectData& A, TProjectData& B, std::string* Where = nullptr);

}  // namespace sharert
