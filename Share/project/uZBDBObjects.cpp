/*
 * Implements the indicator records, their typed lists and the indicator calculations. Every record
 * reads and writes its key, sequence and parent through its class's static TKeyIDLayout. The
 * layout's property indexes are resolved on first use and cached per class, so a value lives
 * either in a published property or in the record's own field, never in both. The lists look rows
 * up by linear scan and remove them in one RemoveFlagged pass. TFBGC adds a third undo child kind
 * that holds its single optional cost record. Its CalByZM, like TGLJFL's, recomputes a parent's
 * totals from rows the host has already filled.
 */
#include "Share/project/uZBDBObjects.h"

#include <algorithm>

#include "Share/platform/TextCodec.h"

namespace sharert {

namespace {

// Scans the published properties of Obj's runtime class and returns the first whose name matches
// case-blind; a null Obj yields null without a lookup.
const TPropInfo* FindPublished(const TCustomObject* Obj, std::string_view PropName) {
  if (!Obj) return nullptr;
  for (const TPropInfo* p : GetPublishedProps(Obj->ClassType()))
    if (SameText(p->Name, PropName)) return p;
  return nullptr;
}

}  // namespace

// Both accessors delegate to the property's own accessor, so a missing property or a null Obj
// yields null here.
TCustomObjList* GetPublishedList(const TCustomObject* Obj, std::string_view PropName) {
  const TPropInfo* p = FindPublished(Obj, PropName);
  return p ? p->Access->GetList(Obj) : nullptr;
}

TCustomObject* GetPublishedRecord(const TCustomObject* Obj, std::string_view PropName) {
  const TPropInfo* p = FindPublished(Obj, PropName);
  return p ? p->Access->GetRecord(Obj) : nullptr;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Unpublished double blocks

int CompareInt(int32_t a, int32_t b) { return (a > b) - (a < b); }
// Three-way result (-1, 0, 1) built from two comparisons; if either value is NaN both tests are
// false and the result is 0.
int CompareFloat(double a, double b) { return (a > b) - (a < b); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TKeyIDBaseUndoObj

const TKeyIDLayout& TKeyIDBaseUndoObj::Layout() const {
  // With no names, key and sequence resolve to -1 and stay in the record's fields, but the parent
  // still tries the "PID" fallback.
  static const TKeyIDLayout l(nullptr, nullptr, nullptr);
  return l;
}

// The cache value -2 means not yet resolved. The first call stores whatever IndexOfProp returns,
// or -1 when there is no name. The layout is static per class, so every record of the class shares
// one cache. Relaxed order is enough: racing first calls compute and store the same index.
int32_t TKeyIDBaseUndoObj::Resolve(std::atomic<int32_t>& Cache, const char* Name) const {
  int32_t i = Cache.load(std::memory_order_relaxed);
  if (i == -2) {
    i = Name ? PropList()->IndexOfProp(Name) : -1;
    Cache.store(i, std::memory_order_relaxed);
  }
  return i;
}

// Resolved index 0 or above means the key is read from that ordinal property (for TFBGC, FBBH);
// otherwise FKeyID is used.
int32_t TKeyIDBaseUndoObj::GetKeyID() const {
  const TKeyIDLayout& l = Layout();
  int32_t i = Resolve(l.KeyIndex, l.KeyProp);
  return i >= 0 ? Get_OrdProp(i) : FKeyID;
}

// Writes only where GetKeyID reads, so the property and the field never both hold the key.
void TKeyIDBaseUndoObj::SetKeyID(int32_t Value) {
  const TKeyIDLayout& l = Layout();
  int32_t i = Resolve(l.KeyIndex, l.KeyProp);
  if (i >= 0)
    Set_OrdProp(i, Value);
  else
    FKeyID = Value;
}

int32_t TKeyIDBaseUndoObj::GetSequence() const {
  const TKeyIDLayout& l = Layout();
  int32_t i = Resolve(l.SeqIndex, l.SeqProp);
  return i >= 0 ? Get_OrdProp(i) : FSequence;
}

void TKeyIDBaseUndoObj::SetSequence(int32_t Value) {
  const TKeyIDLayout& l = Layout();
  int32_t i = Resolve(l.SeqIndex, l.SeqProp);
  if (i >= 0) {
    // Skips the property write when the value is unchanged.
    if (Get_OrdProp(i) != Value) Set_OrdProp(i, Value);
  } else {
    FSequence = Value;
  }
}

int32_t TKeyIDBaseUndoObj::GetParentID() const {
  const TKeyIDLayout& l = Layout();
  // A class with no parent name still looks for a property called "PID", and the result is cached
  // like any other.
  int32_t i = Resolve(l.ParentIndex, l.ParentProp ? l.ParentProp : "PID");
  return i >= 0 ? Get_OrdProp(i) : FParentID;
}

void TKeyIDBaseUndoObj::SetParentID(int32_t Value) {
  const TKeyIDLayout& l = Layout();
  // The field is written even when a property exists, but GetParentID reads the field only when
  // the class has no resolved parent property.
  FParentID = Value;
  int32_t i = Resolve(l.ParentIndex, l.ParentProp ? l.ParentProp : "PID");
  if (i >= 0) Set_OrdProp(i, Value);
}

// ---------------------------------------------------------------------------------------------
// TKeyIDList

TKeyIDBaseUndoObj* TKeyIDList::Added() {
  // Creates a record of the list's item class. A class not derived from TKeyIDBaseUndoObj is
  // deleted before the throw, so it does not leak; a matching record becomes owned by this owning
  // list.
  TCustomObject* o = GetItemClass()->Create();
  auto* r = dynamic_cast<TKeyIDBaseUndoObj*>(o);
  if (!r) {
    delete o;
    throw Exception("TKeyIDList.Added: " + std::string(GetItemClass()->Name) + " is no indicator record");
  }
  Add(r);
  return r;
}

// First match in list order; null rows are skipped and every other row is assumed to be a key
// record.
TKeyIDBaseUndoObj* TKeyIDList::GetItemByID(int32_t Key) const {
  for (TCustomObject* o : *this)
    if (o && static_cast<TKeyIDBaseUndoObj*>(o)->GetKeyID() == Key) return static_cast<TKeyIDBaseUndoObj*>(o);
  return nullptr;
}

void TKeyIDList::GetMaxKeyIDAndSeq(int32_t& MaxKey, int32_t& MaxSeq) const {
  MaxKey = 0;
  MaxSeq = 0;
  // The first non-null row seeds both maxima, so an all-negative list reports its true largest
  // (keys -5 and -3 give -3), while an empty or all-null list keeps 0 and 0.
  bool first = true;
  for (TCustomObject* o : *this) {
    if (!o) continue;
    auto* r = static_cast<TKeyIDBaseUndoObj*>(o);
    int32_t k = r->GetKeyID(), s = r->GetSequence();
    if (first || k > MaxKey) MaxKey = k;
    if (first || s > MaxSeq) MaxSeq = s;
    first = false;
  }
}

namespace {
// Dereferences both rows without a null check; callers remove nulls first.
int CompareSequence(TCustomObject* a, TCustomObject* b) {
  return CompareInt(static_cast<TKeyIDBaseUndoObj*>(a)->GetSequence(),
                    static_cast<TKeyIDBaseUndoObj*>(b)->GetSequence());
}
}  // namespace

void TKeyIDList::SortBySequence() {
  // Must run before the sort, because CompareSequence cannot take null rows.
  DeleteNil();
  Sort(&CompareSequence);
}

// ---------------------------------------------------------------------------------------------
// Division records

const TKeyIDLayout& TFBGCZX::Layout() const {
  static const TKeyIDLayout l("ZBID", nullptr, nullptr);
  return l;
}

const TKeyIDLayout& TZB_XMJJ::Layout() const {
  static const TKeyIDLayout l("ZMID", nullptr, nullptr);
  return l;
}

TFBGC_GLZM* TFBGC_GLZMList::GetByZMBH(const std::string& Code) const {
  for (TCustomObject* o : *this)
    if (o && SameText(static_cast<TFBGC_GLZM*>(o)->ZMBH, Code)) return static_cast<TFBGC_GLZM*>(o);
  return nullptr;
}

void TFBGC_GLZMList::RemoveByZMBH(const std::string& Code) {
  // Matches are flagged in a parallel vector and removed in one pass, so indexes do not shift
  // during the scan; null rows are never flagged.
  std::vector<char> flags(size_t(Count()), 0);
  for (int32_t i = 0; i < Count(); ++i)
    flags[size_t(i)] = At(i) && SameText(static_cast<TFBGC_GLZM*>(At(i))->ZMBH, Code);
  RemoveFlagged(flags);
}

TZB_XMJJ* TZB_XMJJList::GetByZMID(int32_t Id) const {
  for (TCustomObject* o : *this)
    if (o && static_cast<TZB_XMJJ*>(o)->ZMID == Id) return static_cast<TZB_XMJJ*>(o);
  return nullptr;
}

void TZB_XMJJList::RemoveByZMID(int32_t Id) {
  std::vector<char> flags(size_t(Count()), 0);
  for (int32_t i = 0; i < Count(); ++i) flags[size_t(i)] = At(i) && static_cast<TZB_XMJJ*>(At(i))->ZMID == Id;
  RemoveFlagged(flags);
}

const TKeyIDLayout& TFBGC::Layout() const {
  static const TKeyIDLayout l("FBBH", "PID", "XSSX");
  return l;
}

// Kind 2 is the record's single division row; the two lists are served as declared.
int32_t TFBGC::ObjectCount(int32_t ListIndex) const {
  // Kind 2 reports 1 while a cost record is attached and 0 otherwise; every other kind goes to the
  // declared child lists.
  if (ListIndex == 2) return FFBGCZX ? 1 : 0;
  return TZBBaseUndoObj::ObjectCount(ListIndex);
}

TBaseUndoObject* TFBGC::GetObject(int32_t ListIndex, int32_t Index) const {
  if (ListIndex != 2) return TZBBaseUndoObj::GetObject(ListIndex, Index);
  // Only index 0 of an attached cost record is valid for kind 2.
  if (Index != 0 || !FFBGCZX) RaiseUndoError("TFBGC FBGCZX index error");
  return FFBGCZX.get();
}

// Takes ownership of Child. A wrong type is deleted before the error; a TFBGCZX replaces and frees
// any former cost record, and Index is ignored for kind 2.
void TFBGC::AddListObject(int32_t ListIndex, int32_t Index, TBaseUndoObject* Child) {
  if (ListIndex != 2) return TZBBaseUndoObj::AddListObject(ListIndex, Index, Child);
  auto* r = dynamic_cast<TFBGCZX*>(Child);
  if (!r) {
    delete Child;
    RaiseUndoError("TFBGC FBGCZX error");
  }
  FFBGCZX.reset(r);
}

void TFBGC::DeleteListObject(int32_t ListIndex, int32_t Index, int32_t ObjectId) {
  if (ListIndex != 2) return TZBBaseUndoObj::DeleteListObject(ListIndex, Index, ObjectId);
  // The id check ensures that undo removes the record it recorded, not one attached later.
  if (!FFBGCZX || FFBGCZX->Id() != ObjectId) RaiseUndoError("TFBGC.DeleteListObject FBGCZX error");
  FFBGCZX.reset();
}

void TFBGC::ExchangeListObject(int32_t ListIndex, int32_t ObjectId, int32_t NewIndex) {
  if (ListIndex != 2) return TZBBaseUndoObj::ExchangeListObject(ListIndex, ObjectId, NewIndex);
  // A single record has nowhere to move, so this only validates the id.
  if (!FFBGCZX || FFBGCZX->Id() != ObjectId) RaiseUndoError("FBGCZX exchange obj error");
}

void TFBGC::SetFBGCZX(TFBGCZX* Record) { FFBGCZX.reset(Record); }

TFBGCZX* TFBGC::AddFBGCZX(int32_t ZBID) {
  auto* r = new TFBGCZX();
  // Copying FBBH links the cost record to this division; reset frees any former record.
  r->FBBH = FBBH;
  r->ZBID = ZBID;
  FFBGCZX.reset(r);
  return r;
}

// Division indicators: unless the division is entered by hand (CalType 3) its amounts and
// quantity are the linked items' amounts and quantities weighted by the two coefficients; its
// cost record then carries the cost, the cost per unit area and the share of the total, and the
// cost per unit of the division's quantity.
void TFBGC::CalByZM(double Area, double Total) {
  // CalType 3 keeps the hand-entered HJ, GCL, DFYL and cost-record figures; only DWZJ below is
  // recomputed from them.
  if (CalType != 3) {
    HJ.fill(0);
    GCL = 0;
    for (TCustomObject* o : *FXMJJList) {
      if (!o) continue;
      auto* x = static_cast<TZB_XMJJ*>(o);
      // Each of the 13 amount parts is weighted by the item's JGHSXS.
      for (size_t k = 0; k < HJ.size(); ++k) HJ[k] += x->HJ[k] * x->JGHSXS;
      // A negative FBHSXS adds the quantity unweighted, while zero drops it. Example: GCL 10 with
      // FBHSXS 2 plus GCL 5 with FBHSXS -1 gives 25.
      GCL += x->FBHSXS < 0 ? x->GCL : x->GCL * x->FBHSXS;
    }
    DFYL = GCL / Area;
  }
  if (FFBGCZX) {
    if (CalType != 3) {
      FFBGCZX->HJ = HJ[0];
      FFBGCZX->DFZJ = FFBGCZX->HJ / Area;
      // Share as a percentage: HJ 2000 against a Total of 10000 gives 20.
      FFBGCZX->ZJBFB = FFBGCZX->HJ * 100 / Total;
      FFBGCZX->DFYL = DFYL;
    }
    // A quantity of zero or below gives 0 instead of dividing. Example: HJ 2000 over GCL 25 gives
    // 80.
    FFBGCZX->DWZJ = GCL > 0 ? FFBGCZX->HJ / GCL : 0;
  }
}

void TFBGCList::ClearByZBID(int32_t ZBID) {
  std::vector<char> flags(size_t(Count()), 0);
  for (int32_t i = 0; i < Count(); ++i) {
    auto* f = static_cast<TFBGC*>(At(i));
    // Only divisions with a cost record can match. Their linked lists are emptied before the
    // division is flagged for removal.
    if (f && f->FBGCZX() && f->FBGCZX()->ZBID == ZBID) {
      f->GLZMList()->Clear();
      f->XMJJList()->Clear();
      flags[size_t(i)] = 1;
    }
  }
  RemoveFlagged(flags);
}

const TKeyIDLayout& TPrj_FBGC_ZB::Layout() const {
  static const TKeyIDLayout l("FBID", nullptr, nullptr);
  return l;
}

TPrj_FBGC_ZB* TPrj_FBGC_ZB::CreateByFBGC(const TFBGC* FBGC) {
  auto* r = new TPrj_FBGC_ZB();
  // A null division yields a record with default values; the caller owns the result either way.
  if (!FBGC) return r;
  r->ZXYXZ = FBGC->ZXYXZ;
  r->ZDYXZ = FBGC->ZDYXZ;
  r->ZBCKZ = FBGC->ZBCKZ;
  r->ZY = FBGC->ZY;
  r->FBID = FBGC->FBBH;
  r->GCL = FBGC->GCL;
  r->SCLB = FBGC->SCLB;
  if (const TFBGCZX* zx = FBGC->FBGCZX()) {
    r->FBZJ = zx->HJ;
    r->DFZJ = zx->DFZJ;
    r->ZJBL = zx->ZJBFB;
  } else {
    // Without a cost record the cost comes from the first amount part, and ZJBL stays at its
    // default.
    r->FBZJ = FBGC->HJ[0];
    r->DFZJ = FBGC->DFZJ;
  }
  return r;
}

// ---------------------------------------------------------------------------------------------
// Resource-class records

TGLJFL_GLZM* TGLJFL_GLZMList::GetByDeAndBH(int32_t DekId, const std::string& Code) const {
  for (TCustomObject* o : *this) {
    // Rows are cast before the null test but are dereferenced only after it.
    auto* r = static_cast<TGLJFL_GLZM*>(o);
    if (r && r->DEKID == DekId && SameText(r->GLJBH, Code)) return r;
  }
  return nullptr;
}

void TGLJFL_GLZMList::RemoveByBH(int32_t DekId, const std::string& Code) {
  std::vector<char> flags(size_t(Count()), 0);
  for (int32_t i = 0; i < Count(); ++i) {
    auto* r = static_cast<TGLJFL_GLZM*>(At(i));
    flags[size_t(i)] = r && r->DEKID == DekId && SameText(r->GLJBH, Code);
  }
  RemoveFlagged(flags);
}

const TKeyIDLayout& TGLJFL::Layout() const {
  static const TKeyIDLayout l("SCBH", "PID", "XSSX");
  return l;
}

void TGLJFL::CalByZM(int32_t Kind, double Area, double Total) {
  // Kind is not read. Amounts add unweighted and quantities are weighted by HSXS: GCL 4 with HSXS
  // 2.5 adds 10.
  HJ = 0;
  GCL = 0;
  for (TCustomObject* o : *FGLZMList) {
    if (!o) continue;
    auto* r = static_cast<TGLJFL_GLZM*>(o);
    HJ += r->HJ;
    GCL += r->GCL * r->HSXS;
  }
  DFYL = GCL / Area;
  ZJBFB = HJ * 100 / Total;
}

// ---------------------------------------------------------------------------------------------
// Fees, features, report layout

const TKeyIDLayout& TFY::Layout() const {
  static const TKeyIDLayout l("ID", "PID", "XSSX");
  return l;
}

const TKeyIDLayout& TGCTZ::Layout() const {
  static const TKeyIDLayout l("ID", "PID", "Sequence");
  return l;
}

TGCTZ* TGCTZList::GetFMTZ() const {
  // First feature in list order with IsFM set.
  for (TCustomObject* o : *this)
    if (o && static_cast<TGCTZ*>(o)->IsFM) return static_cast<TGCTZ*>(o);
  return nullptr;
}

const TKeyIDLayout& TZBMS::Layout() const {
  static const TKeyIDLayout l(nullptr, nullptr, "XSSX");
  return l;
}

void TZBMSList::CopyTo(TZBMSList& Target, int32_t ZBID) const {
  // Copying onto itself must not clear the target, since that would destroy the source rows; it
  // only restamps ZBID when it is non-zero.
  if (&Target == this) {
    if (ZBID != 0)
      for (TCustomObject* o : *this)
        if (o) static_cast<TZBMS*>(o)->ZBID = ZBID;
    return;
  }
  // Null source rows are dropped, so the target can have fewer rows than the source.
  Target.Clear();
  Target.SetCapacity(Count());
  for (TCustomObject* o : *this) {
    if (!o) continue;
    // Each copy is a new object owned by Target; ZBID 0 keeps each source row's own value.
    auto* c = static_cast<TZBMS*>(static_cast<TZBMS*>(o)->DoClone());
    if (ZBID != 0) c->ZBID = ZBID;
    Target.Add(c);
  }
}

const TKeyIDLayout& TZBGL::Layout() const {
  static const TKeyIDLayout l("ZBID", "PID", "XSSX");
  return l;
}

// ---------------------------------------------------------------------------------------------
// Specialty resources and items

TZb_TGljhz* TZYGLJ::GetZb_TGljhzByBH(const TZb_TGljhzList& List) const {
  // Matches this record's GLJBH against each row's Gljbh, case-blind; first hit wins.
  for (TCustomObject* o : List)
    if (o && SameText(static_cast<TZb_TGljhz*>(o)->Gljbh, GLJBH)) return static_cast<TZb_TGljhz*>(o);
  return nullptr;
}

namespace {
int CompareZYGLJDfzjDesc(TCustomObject* a, TCustomObject* b) {
  // Arguments are swapped to sort in descending order.
  return CompareFloat(static_cast<TZYGLJ*>(b)->DFZJ, static_cast<TZYGLJ*>(a)->DFZJ);
}
int CompareZYXMDfzjDesc(TCustomObject* a, TCustomObject* b) {
  return CompareFloat(static_cast<TZYXM*>(b)->DFZJ, static_cast<TZYXM*>(a)->DFZJ);
}
int CompareTxmjjHJDesc(TCustomObject* a, TCustomObject* b) {
  // Orders by the first of the 13 amount parts only.
  return CompareFloat(static_cast<TZb_Txmjj*>(b)->HJ[0], static_cast<TZb_Txmjj*>(a)->HJ[0]);
}
int CompareTxmjjZMBH(TCustomObject* a, TCustomObject* b) {
  return CompareText(static_cast<TZb_Txmjj*>(a)->ZMBH, static_cast<TZb_Txmjj*>(b)->ZMBH);
}
}  // namespace

void TZYGLJList::SortByDfzjDesc() {
  DeleteNil();
  Sort(&CompareZYGLJDfzjDesc);
}

const TKeyIDLayout& TZYXM::Layout() const {
  static const TKeyIDLayout l("ZMID", nullptr, nullptr);
  return l;
}

void TZYXMList::SortByDfzjDesc() {
  DeleteNil();
  Sort(&CompareZYXMDfzjDesc);
}

TZb_Txmjj::TZb_Txmjj() {
  // Factors 0, 1, 2 and 4 start at 1.0 and factor 3 at 100.0; the rest keep the block's default.
  XS[0] = XS[1] = XS[2] = XS[4] = 1.0;
  XS[3] = 100.0;
}

const TKeyIDLayout& TZb_Txmjj::Layout() const {
  static const TKeyIDLayout l("ID", "PID", "Sequence");
  return l;
}

TZb_Txmjj* TZb_TxmjjList::GetByZMBH(const std::string& Code, int32_t Lx, TCustomObjList* List) const {
  if (List) {
    // The collected rows stay owned by this list, so List must not own its objects, or clearing it
    // would free rows still held here.
    CheckOwnsObjects(List, false);
    List->Clear();
  }
  TZb_Txmjj* first = nullptr;
  for (TCustomObject* o : *this) {
    auto* r = static_cast<TZb_Txmjj*>(o);
    if (!r || r->Lx != Lx) continue;
    // Unlike the other lookups here, this comparison is case-sensitive, and bill rows (ZMLX 8) are
    // matched by CKZMBH.
    const std::string& code = r->ZMLX == 8 ? r->CKZMBH : r->ZMBH;
    if (code != Code) continue;
    if (!first) first = r;
    // Without a List the scan stops at the first match.
    if (!List) break;
    List->Add(r);
  }
  return first;
}

void TZb_TxmjjList::SortByHJDesc() {
  DeleteNil();
  Sort(&CompareTxmjjHJDesc);
}

void TZb_TxmjjList::SortByZMBH() {
  DeleteNil();
  Sort(&CompareTxmjjZMBH);
}

const TKeyIDLayout& TZb_ZYTree::Layout() const {
  static const TKeyIDLayout l("ID", "PID", "Sequence");
  return l;
}

TZb_ZYTree* TZb_ZYTreeList::GetByID(int32_t Id) const {
  for (TCustomObject* o : *this)
    if (o && static_cast<TZb_ZYTree*>(o)->ID == Id) return static_cast<TZb_ZYTree*>(o);
  return nullptr;
}

void TZb_ZYTreeList::RemoveByID(int32_t Id) {
  std::vector<char> flags(size_t(Count()), 0);
  // Flags every row with this ID, so duplicates are all removed.
  for (int32_t i = 0; i < Count(); ++i) flags[size_t(i)] = At(i) && static_cast<TZb_ZYTree*>(At(i))->ID == Id;
  RemoveFlagged(flags);
}

// ---------------------------------------------------------------------------------------------
// Pictures, reference projects, feature templates and dictionaries

const TKeyIDLayout& TGCTP::Layout() const {
  static const TKeyIDLayout l("Id", nullptr, "Sequence");
  return l;
}

const TKeyIDLayout& TReferencePrj::Layout() const {
  static const TKeyIDLayout l("Id", nullptr, nullptr);
  return l;
}

const TKeyIDLayout& TTZMain::Layout() const {
  static const TKeyIDLayout l("ID", "PID", "Sequence");
  return l;
}

const TKeyIDLayout& TTZDetail::Layout() const {
  static const TKeyIDLayout l("ID", nullptr, "Sequence");
  return l;
}

const TKeyIDLayout& TZBZD::Layout() const {
  static const TKeyIDLayout l("ID", nullptr, "Sequence");
  return l;
}

void TZBZDList::GetDictItems(TStringList& Names, int32_t Lx, std::vector<std::string>* Codes) const {
  Names.Clear();
  if (Codes) Codes->clear();
  for (TCustomObject* o : *this) {
    auto* r = static_cast<TZBZD*>(o);
    // Null rows and rows of another LX are skipped, so Names and Codes stay aligned position by
    // position.
    if (!r || r->LX != Lx) continue;
    Names.Add(r->ZWMC);
    if (Codes) Codes->push_back(r->DM);
  }
}

const TKeyIDLayout& TColorSet::Layout() const {
  static const TKeyIDLayout l("ID", nullptr, nullptr);
  return l;
}

}  // namespace sharert
