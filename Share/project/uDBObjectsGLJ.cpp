/*
 * Implements the resource-summary records and their lists: copying of published properties between
 * records, dataset fields and other objects, lookups by code, GYF or ID, sorting, new numbers and
 * binary-search insertion by Sequence. Mix-ratio rows, resource-quantity rows, fee-file summary
 * rows and machine sub-items each hold a pointer to a TGLJHZList, and their Get_GLJHZ finds their
 * summary row through it, returning none while it is empty. SetGLJHZList and RelinkMixRatios set
 * that pointer on every row of a list at once. Records with child lists are cloned in two steps:
 * CopyOf copies the published values, then CloneChildren fills the children.
 */
#include "Share/project/uDBObjectsGLJ.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "Share/core/uCommon.h"
#include "Share/core/uZELKConst.h"
#include "Share/platform/TextCodec.h"
#include "interfaces/uDataSet.h"

namespace sharert {

namespace {

// A new record of the same class as Source carrying all of Source's published values (for
// records whose members cannot simply be copied).
template <class T> T* CopyOf(const T* Source) {
  // The default constructor runs first, so child lists it creates (such as a summary row's
  // mix-ratio list) are new and empty until CloneChildren fills them.
  auto* c = new T();
  c->CopyProps(Source);
  return c;
}

// Every row's summary list pointer.
template <class Row> void RelinkRows(const TCustomObjList& List, TGLJHZList* Value) {
  // Empty slots are skipped; every other entry is cast to Row, so the list must hold only rows of
  // that class.
  for (TCustomObject* o : List)
    if (o) static_cast<Row*>(o)->SetGLJHZList(Value);
}

// Orders by HJ, largest first, then by code without regard to case. For example, rows with HJ 5
// and 3 give -1, so the row with 5 sorts first.
int CompareHJDesc(TCustomObject* A, TCustomObject* B) {
  if (A == B) return 0;
  auto* a = static_cast<TGLJHZ*>(A);
  auto* b = static_cast<TGLJHZ*>(B);
  if (a->HJ > b->HJ) return -1;
  if (a->HJ < b->HJ) return 1;
  return CompareText(a->GLJBH, b->GLJBH);
}

// Orders by GYF, ascending, then by code without regard to case.
int CompareGyfCode(TCustomObject* A, TCustomObject* B) {
  if (A == B) return 0;
  auto* a = static_cast<TGLJHZ*>(A);
  auto* b = static_cast<TGLJHZ*>(B);
  if (a->GYF != b->GYF) return a->GYF < b->GYF ? -1 : 1;
  return CompareText(a->GLJBH, b->GLJBH);
}

// Orders by code without regard to case, then by GYF. Rows equal on both give 0, so their relative
// order after sorting is not fixed.
int ComparePHB(TCustomObject* A, TCustomObject* B) {
  if (A == B) return 0;
  auto* a = static_cast<TGLJPHB*>(A);
  auto* b = static_cast<TGLJPHB*>(B);
  if (int c = CompareText(a->PHBCL_BH, b->PHBCL_BH)) return c;
  if (a->PHBCL_GYF != b->PHBCL_GYF) return a->PHBCL_GYF < b->PHBCL_GYF ? -1 : 1;
  return 0;
}

}  // namespace

// Count is clamped to the property count. Each simple property is read from the column
// ColumnOfProp names for it. A column that is missing or null leaves the property's current value
// unchanged.
void LoadRecordFromDataSet(TBaseUndoObject* Obj, TDataSet* DataSet, int32_t Count) {
  if (!Obj || !DataSet) return;
  const TUndoPropList* l = Obj->PropList();
  Count = std::min(Count, l->Count());
  for (int32_t i = 0; i < Count; ++i) {
    if (!(*l)[i]->IsSimpleProp()) continue;
    TField* f = DataSet->FindField(Obj->ColumnOfProp(i));
    if (!f || f->IsNull()) continue;
    TUndoPropStorage s(i);
    s.Value = f->GetValue();
    Obj->SetPropertyValue(s);
  }
}

// Appends one record, sets each field that exists from its property, then posts. A property whose
// value GetPropertyValue cannot supply leaves its field as Append left it.
void WriteRecordToDataSet(const TBaseUndoObject* Obj, TDataSet* DataSet, int32_t Count) {
  if (!Obj || !DataSet) return;
  const TUndoPropList* l = Obj->PropList();
  Count = std::min(Count, l->Count());
  DataSet->Append();
  for (int32_t i = 0; i < Count; ++i) {
    if (!(*l)[i]->IsSimpleProp()) continue;
    TField* f = DataSet->FindField(Obj->ColumnOfProp(i));
    if (!f) continue;
    TUndoPropStorage s(i);
    if (Obj->GetPropertyValue(s)) f->SetValue(s.Value);
  }
  DataSet->Post();
}

// Matches properties by name rather than by index, so Dest may be of another class. Stream
// properties and names Dest does not have are skipped.
void CopyRecordByName(const TBaseUndoObject* Source, TCustomObject* Dest, int32_t Count) {
  if (!Source || !Dest) return;
  const TUndoPropList* l = Source->PropList();
  Count = std::min(Count, l->Count());
  for (int32_t i = 0; i < Count; ++i) {
    const TUndoProp* p = (*l)[i];
    if (!p->IsSimpleProp() || p->DataType == udtStream) continue;
    int32_t d = Dest->IndexOfProp(p->Name);
    if (d < 0) continue;
    TUndoPropStorage s(i);
    if (Source->GetPropertyValue(s)) Dest->Set_PropValue(d, s.Value);
  }
}

// ---------------------------------------------------------------------------------------------
// TGLJPHB, TPHBList

TBaseUndoObject* TGLJPHB::DoClone() const { return new TGLJPHB(*this); }

// Looks up the summary row by the mix ratio's material code and GYF.
TGLJHZ* TGLJPHB::Get_GLJHZ() const { return FGLJHZList ? FGLJHZList->Get_GLJHZ(PHBCL_BH, PHBCL_GYF) : nullptr; }

// The code comparison here is exact (case-sensitive), unlike the lookups of TGLJHZList.
TGLJPHB* TPHBList::Get_PHB(std::string_view Code, int32_t Gyf) const {
  for (TCustomObject* o : *this) {
    auto* r = static_cast<TGLJPHB*>(o);
    if (r && r->PHBCL_GYF == Gyf && r->PHBCL_BH == Code) return r;
  }
  return nullptr;
}

TGLJPHB* TPHBList::Get_PHB(int32_t Id) const {
  for (TCustomObject* o : *this) {
    auto* r = static_cast<TGLJPHB*>(o);
    if (r && r->ID == Id) return r;
  }
  return nullptr;
}

// Removes only the first row with that ID and returns false when there is none.
bool TPHBList::DeleteItem(int32_t Id) {
  for (int32_t i = 0; i < Count(); ++i) {
    auto* r = static_cast<TGLJPHB*>(At(i));
    if (r && r->ID == Id) {
      Delete(i);
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// TGLJHZ

TGLJHZ::TGLJHZ() : FPHBList(new TPHBList(true)) {}
TGLJHZ::~TGLJHZ() = default;

TBaseUndoObject* TGLJHZ::DoClone() const {
  auto* c = CopyOf(this);
  c->CloneChildren(*this);
  return c;
}

// Unit prices must match within 0.0001, and text matches without regard to case. The mix-ratio
// lists must have equal counts and no empty slots. Both lists are then sorted in place with
// ComparePHB, a side effect on both records, and compared row by row. For example, an XXDJ of
// 1.00004 against 1.0 still counts as equal.
bool TGLJHZ::EqualTo(TGLJHZ* Other) {
  if (!Other) return false;
  if (std::fabs(XXDJ - Other->XXDJ) >= 0.0001 || std::fabs(DEDJ - Other->DEDJ) >= 0.0001) return false;
  if (!SameText(GG, Other->GG) || !SameText(GLJMC, Other->GLJMC) || !SameText(DW, Other->DW)) return false;
  TPHBList& a = *FPHBList;
  TPHBList& b = *Other->FPHBList;
  if (a.Count() != b.Count()) return false;
  for (const TPHBList* l : {&a, &b})
    if (std::find(l->begin(), l->end(), nullptr) != l->end()) return false;
  a.Sort(&ComparePHB);
  b.Sort(&ComparePHB);
  for (int32_t i = 0; i < a.Count(); ++i) {
    TGLJPHB* x = a.GetRows(i);
    TGLJPHB* y = b.GetRows(i);
    if (x->PHBCL_GYF != y->PHBCL_GYF || !SameText(x->PHBCL_BH, y->PHBCL_BH) || std::fabs(x->GCL - y->GCL) >= 0.0001)
      return false;
  }
  return true;
}

void TGLJHZ::LoadFromGLJHZ(TDataSet* DataSet) { LoadRecordFromDataSet(this, DataSet, PropList()->PublishedCount); }

void TGLJHZ::WriteToGLJHZ(TDataSet* DataSet) { WriteRecordToDataSet(this, DataSet, PropList()->PublishedCount); }

void TGLJHZ::WriteToSysGLJHZ(TCustomObject* Record) const {
  CopyRecordByName(this, Record, PropList()->PublishedCount);
}

// ---------------------------------------------------------------------------------------------
// TGLJHZList

TGLJHZ* TGLJHZList::Get_GLJHZ(std::string_view Code, int32_t Gyf) const {
  for (TCustomObject* o : *this) {
    auto* r = static_cast<TGLJHZ*>(o);
    // The length check rejects a row before SameText is called.
    if (r && r->GYF == Gyf && r->GLJBH.size() == Code.size() && SameText(r->GLJBH, Code)) return r;
  }
  return nullptr;
}

TGLJHZ* TGLJHZList::Get_GLJHZ(std::string_view Code) const {
  // Tries the GYF_Y code first and falls back to GYF_J.
  if (TGLJHZ* r = Get_GLJHZ(Code, GYF_Y.Code)) return r;
  return Get_GLJHZ(Code, GYF_J.Code);
}

TGLJHZ* TGLJHZList::Get_GLJHZ(std::string_view Name, std::string_view Size, std::string_view Unit) const {
  for (TCustomObject* o : *this) {
    auto* r = static_cast<TGLJHZ*>(o);
    if (r && SameText(r->GLJMC, Name) && SameText(r->GG, Size) && SameText(r->DW, Unit)) return r;
  }
  return nullptr;
}

// Only the first '_' is considered, and the text after it is dropped only when it is an integer.
// So "A01_3" gives the base "A01", and the candidates "A01_1", "A01_2"… are tried in turn. "A_1_2"
// keeps its whole text as the base, because "1_2" is not an integer. A candidate counts as free
// only when no row of either GYF uses it.
std::string TGLJHZList::GetNewBH(const std::string& Code) const {
  std::string base = Code;
  size_t us = base.find('_');
  if (us != std::string::npos && StrIsInt(std::string_view(base).substr(us + 1))) base.erase(us);
  // Each record blocks at most one candidate, so one of the first Count() + 1 is free.
  for (int64_t n = 1;; ++n) {
    std::string candidate = base + "_" + std::to_string(n);
    if (!Get_GLJHZ(candidate)) return candidate;
  }
}

void TGLJHZList::FullSort() { Sort(&CompareGyfCode); }

void TGLJHZList::SortByHJDesc() { Sort(&CompareHJDesc); }

// Points every mix-ratio row of every summary row at this list.
void TGLJHZList::RelinkMixRatios() {
  for (TCustomObject* o : *this)
    if (o) RelinkRows<TGLJPHB>(*static_cast<TGLJHZ*>(o)->PHBList(), this);
}

// ---------------------------------------------------------------------------------------------
// TGLJGC, TGLJGCList

TBaseUndoObject* TGLJGC::DoClone() const {
  auto* c = new TGLJGC(*this);
  c->FAuditGLJGC = nullptr;  // a run-time link of this row only
  return c;
}

TGLJHZ* TGLJGC::Get_GLJHZ() const { return FGLJHZList ? FGLJHZList->Get_GLJHZ(GLJBH, GYF) : nullptr; }

TGLJGC* TGLJGCList::Get_GLJGC(int32_t Id) const {
  for (TCustomObject* o : *this) {
    auto* r = static_cast<TGLJGC*>(o);
    if (r && r->ID == Id) return r;
  }
  return nullptr;
}

// Matches the code without regard to case, for any GYF.
TGLJGC* TGLJGCList::Get_GLJGC(std::string_view Code) const {
  for (TCustomObject* o : *this) {
    auto* r = static_cast<TGLJGC*>(o);
    if (r && SameText(r->GLJBH, Code)) return r;
  }
  return nullptr;
}

// Both the code (exact comparison) and the GYF must match.
TGLJGC* TGLJGCList::Get_GLJGC(std::string_view Code, int32_t Gyf) const {
  for (TCustomObject* o : *this) {
    auto* r = static_cast<TGLJGC*>(o);
    if (r && r->GYF == Gyf && r->GLJBH == Code) return r;
  }
  return nullptr;
}

bool TGLJGCList::DeleteItem(int32_t Id) {
  for (int32_t i = 0; i < Count(); ++i) {
    auto* r = static_cast<TGLJGC*>(At(i));
    if (r && r->ID == Id) {
      Delete(i);
      return true;
    }
  }
  return false;
}

// 1 + the largest ID, or 1 when the list is empty.
int32_t TGLJGCList::NewID() const { return NextNumber([](const TGLJGC& r) { return r.ID; }); }

int32_t TGLJGCList::GetMaxSequence() const { return NextNumber([](const TGLJGC& r) { return r.Sequence; }); }

// Binary search for the first row whose Sequence is greater than the new row's. The list must
// already be ordered by Sequence. Rows with an equal Sequence stay before the new row: with
// sequences 1, 2, 2, 5, a new row with 2 is inserted at index 3, before the 5. An empty slot
// counts as not greater, so the search moves past it.
void TGLJGCList::InsGLJGC(TGLJGC* Row) {
  if (!Row) return;
  int32_t lo = 0, hi = Count();
  while (lo < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    auto* r = static_cast<TGLJGC*>(At(mid));
    if (r && r->Sequence > Row->Sequence) hi = mid;
    else lo = mid + 1;
  }
  Insert(lo, Row);
}

// Each row is linked to Other's row with the same code and GYF, or failing that to the first row
// with that code ignoring case. A null Other clears every link.
void TGLJGCList::LinkToAudit(TGLJGCList* Other) {
  for (TCustomObject* o : *this) {
    auto* r = static_cast<TGLJGC*>(o);
    if (!r) continue;
    TGLJGC* a = nullptr;
    if (Other) {
      a = Other->Get_GLJGC(r->GLJBH, r->GYF);
      if (!a) a = Other->Get_GLJGC(std::string_view(r->GLJBH));
    }
    r->SetAuditGLJGC(a);
  }
}

void TGLJGCList::SetGLJHZList(TGLJHZList* Value) { RelinkRows<TGLJGC>(*this, Value); }

// ---------------------------------------------------------------------------------------------
// TFeeFileGljhz

TBaseUndoObject* TFeeFileGljhz::DoClone() const { return new TFeeFileGljhz(*this); }

TGLJHZ* TFeeFileGljhz::Get_GLJHZ() const { return FGLJHZList ? FGLJHZList->Get_GLJHZ(GLJBH, GYF) : nullptr; }

TFeeFileGljhz* TFeeFileGljhzList::GetFeeFileGljhz(std::string_view Code, int32_t Gyf) const {
  for (TCustomObject* o : *this) {
    auto* r = static_cast<TFeeFileGljhz*>(o);
    if (r && r->GYF == Gyf && r->GLJBH == Code) return r;
  }
  return nullptr;
}

void TFeeFileGljhzList::SetGLJHZList(TGLJHZList* Value) { RelinkRows<TFeeFileGljhz>(*this, Value); }

// ---------------------------------------------------------------------------------------------
// Machine sub-items

TBaseUndoObject* TJXZMGC::DoClone() const { return new TJXZMGC(*this); }

// Machine sub-items are always looked up under the GYF_Y code.
TGLJHZ* TJXZMGC::Get_GLJHZ() const { return FGLJHZList ? FGLJHZList->Get_GLJHZ(GLJBH, GYF_Y.Code) : nullptr; }

void TJXZMGCList::SetGLJHZList(TGLJHZList* Value) { RelinkRows<TJXZMGC>(*this, Value); }

TJXZM::TJXZM() : FJXZMGCList(new TJXZMGCList(true)) {}
TJXZM::~TJXZM() = default;

TBaseUndoObject* TJXZM::DoClone() const {
  auto* c = CopyOf(this);
  c->CloneChildren(*this);
  return c;
}

TJXZM* TJXZMList::FindJXZM(int32_t Id) const {
  for (TCustomObject* o : *this) {
    auto* r = static_cast<TJXZM*>(o);
    if (r && r->ID == Id) return r;
  }
  return nullptr;
}

// Code, library ID and isCSDE must all match. Tag is compared with XMJJ_PID only when IsCsde is
// true and is ignored otherwise.
TJXZM* TJXZMList::FindJXZM(std::string_view Code, int32_t LibraryZmId, bool IsCsde, int32_t Tag) const {
  for (TCustomObject* o : *this) {
    auto* r = static_cast<TJXZM*>(o);
    if (!r || r->ZMBH != Code || r->CKZMID != LibraryZmId || r->isCSDE != IsCsde) continue;
    if (IsCsde && r->XMJJ_PID != Tag) continue;
    return r;
  }
  return nullptr;
}

int32_t TJXZMList::NewID() const { return NextNumber([](const TJXZM& r) { return r.ID; }); }

TBaseUndoObject* TJXZM_GLDE::DoClone() const { return new TJXZM_GLDE(*this); }

// A new link row starts enabled.
TJXZM_GLDE* TJXZM_GLDEList::AddRow(int32_t XmjjId, int32_t JxzmId) {
  auto* r = new TJXZM_GLDE;
  r->XMJJ_ID = XmjjId;
  r->JXZM_ID = JxzmId;
  r->Enabled = true;
  Add(r);
  return r;
}

TJXZM_GLDE* TJXZM_GLDEList::GetJXZM_GLDE(int32_t XmjjId, int32_t JxzmId) const {
  for (TCustomObject* o : *this) {
    auto* r = static_cast<TJXZM_GLDE*>(o);
    if (r && r->XMJJ_ID == XmjjId && r->JXZM_ID == JxzmId) return r;
  }
  return nullptr;
}

// List is cleared and then filled with the same row pointers this list holds, not copies;
// CheckOwnsObjects with false is applied to List before it is cleared.
void TJXZM_GLDEList::LoadXMJJ_JXZM(int32_t JxzmId, TCustomObjList* List) const {
  if (!List) return;
  CheckOwnsObjects(List, false);
  List->Clear();
  for (TCustomObject* o : *this)
    if (o && static_cast<TJXZM_GLDE*>(o)->JXZM_ID == JxzmId) List->Add(o);
}

void TJXZM_GLDEList::LoadJXZM_XMJJ(int32_t XmjjId, TCustomObjList* List) const {
  if (!List) return;
  CheckOwnsObjects(List, false);
  List->Clear();
  for (TCustomObject* o : *this)
    if (o && static_cast<TJXZM_GLDE*>(o)->XMJJ_ID == XmjjId) List->Add(o);
}

// Sets State to 3 on every row.
void TJXZM_GLDEList::InitState() {
  for (TCustomObject* o : *this)
    if (o) static_cast<TJXZM_GLDE*>(o)->State = 3;
}

void TJXZM_GLDEList::DeleteItem(TJXZM_GLDE* Row) { Remove(Row); }

// ---------------------------------------------------------------------------------------------
// TGLJHZ_CalExpr

TBaseUndoObject* TGLJHZ_CalExpr::DoClone() const { return new TGLJHZ_CalExpr(*this); }

// ---------------------------------------------------------------------------------------------
// Market prices

TBaseUndoObject* TMarketPrice::DoClone() const { return new TMarketPrice(*this); }

// The trimmed text is parsed as a number; text that is not numeric, or that parses to infinity or
// NaN, gives 0.
double TMktPrcFile::GetRate() const {
  double d = 0;
  return StrIsFloat(Trim(Value), d) && std::isfinite(d) ? d : 0.0;
}

// The rate is stored as text, the form GetRate parses back.
void TMktPrcFile::SetRate(double Rate) { Value = Variant(Rate).AsString(); }

TBaseUndoObject* TMktPrcFile::DoClone() const { return new TMktPrcFile(*this); }

// Gives the first day of the month, for example 2020 and 2 give 1 February 2020. A year outside
// 1..9999 or a month outside 1..12 gives 0.
double TMktPrcRange::MonthToDate(int16_t Year, int16_t Month) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12) return 0;
  return EncodeDateTime(Year, Month, 1);
}

void TMktPrcRange::DateToMonth(double Date, int16_t& Year, int16_t& Month) {
  // Dates outside the calendar's years 1..9999 have no month: they clear the date.
  if (!std::isfinite(Date) || Date < -693593.0 || Date >= 2958466.0) {
    Year = Month = 0;
    return;
  }
  int y, m, dd, h, mi, s, ms;
  // The day and time of day are decoded but dropped; only the year and month are kept.
  DecodeDateTime(Date, y, m, dd, h, mi, s, ms);
  Year = int16_t(y);
  Month = int16_t(m);
}

TBaseUndoObject* TMktPrcRange::DoClone() const { return new TMktPrcRange(*this); }

// ---------------------------------------------------------------------------------------------
// User resource classes

TBaseUndoObject* TUserGLJFL::DoClone() const { return new TUserGLJFL(*this); }

TBaseUndoObject* TUserGLJFLDetail::DoClone() const { return new TUserGLJFLDetail(*this); }

}  // namespace sharert
