// Helpers over a unit project that the loader, the calculators and the hosts share: the
// characteristic and work-content texts of budget items, kept in the items' note records.
#pragma once
#include <cstdint>
#include <string>

namespace sharert {

class TBaseUndoObject;
class TProjectData;
class TXMJJ;
class TXMJJ_SM;

// The texts of the note record of budget item Id ("" when it has none).
std::string GetXMJJ_XMTZ(const TProjectData& Project, int32_t Id);
std::string GetXMJJ_GZNR(const TProjectData& Project, int32_t Id);
void GetXMJJ_XMTZGZNR(const TProjectData& Project, int32_t Id, std::string& XMTZ, std::string& GZNR);
// Copies the texts of the item's note record into the item: the work content (GZNR of a bill
// item, JobCont of any other) and the characteristics; the null marker becomes empty.
void GetXMJJ_XMTZGZNREx(const TProjectData& Project, TXMJJ& Item);
// The same with the note record already found (none leaves the item alone).
void ApplyXMJJ_SM(TXMJJ& Item, const TXMJJ_SM* Note);

// The first stored property in which two records of the same class differ, with both values
// ("" when none).
std::string FirstStoredDifference(const TBaseUndoObject& A, const TBaseUndoObject& B);

// Whether two projects hold the same stored data: every registry table with the same rows in
// the same order and equal stored properties, the same document contents, and the same review
// companions. On a difference Where (when given) names the table, the row and the property.
bool SameStoredProject(TProjectData& A, TProjectData& B, std::string* Where = nullptr);

}  // namespace sharert
