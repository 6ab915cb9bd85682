#include "Share/project/uZBDBObjects.h"

#include <algorithm>

#include "Share/platform/TextCodec.h"

namespace sharert {

// ---------------------------------------------------------------------------------------------
// Child removal and moves by undo identifier

namespace {

// Index of the entry carrying ObjectId, searched outwards from Hint; -1 when none does.
// Identifiers are unique within a tree, so the search order only decides the cost: the
// replayed index is nearly always right or close.
int32_t FindById(const TCustomObjList& List, int32_t ObjectId, int32_t Hint) {
  const auto& items = List.List();
  const int32_t n = int32_t(items.size());
  if (n == 0) return -1;
  auto carries = [&](int32_t i) {
    auto* o = static_cast<TBaseUndoObject*>(items[size_t(i)]);
    return o && o->Id() == ObjectId;
  };
  Hint = std::clamp(Hint, 0, n - 1);
  if (carries(Hint)) return Hint;
  for (int32_t d = 1; Hint - d >= 0 || Hint + d < n; ++d) {
    if (Hint - d >= 0 && carries(Hint - d)) return Hint - d;
    if (Hint + d < n && carries(Hint + d)) return Hint + d;
  }
  return -1;
}

}  // namespace

void DeleteListObjectById(TCustomObjList& List, int32_t Index, int32_t ObjectId, const std::string& Prefix,
                          const std::string& Name) {
  if (Index < 0 || Index >= List.Count()) RaiseUndoError(Prefix + Name + " index error");
  int32_t i = FindById(List, ObjectId, Index);
  if (i < 0) RaiseUndoError(Prefix + Name + " error");
  List.Delete(i);
}

void ExchangeListObjectById(TCustomObjList& List, int32_t ObjectId, int32_t NewIndex, const std::string& Name) {
  int32_t i = FindById(List, ObjectId, NewIndex);
  if (i < 0) RaiseUndoError(Name + " exchange obj error");
  int32_t target = std::clamp(NewIndex, 0, List.Count() - 1);
  if (i != target) List.Move(i, target);
}

void AddListObjectAt(TCustomObjList& List, int32_t Index, TBaseUndoObject* Child) {
  List.Insert(std::clamp(Index, 0, List.Count()), Child);
}

namespace {

const TPropInfo* FindPublished(const TCustomObject* Obj, std::string_view PropName) {
  if (!Obj) return nullptr;
  for (const TPropInfo* p : GetPublishedProps(Obj->ClassType()))
    if (SameText(p->Name, PropName)) return p;
  return nullptr;
}

}  // namespace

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

// Appends the storable double properties Base, Base1 … Base<Count-1> (FirstBare) or
// Base1 … Base<Count> (not FirstBare).
void AppendBlock(TUndoPropList& List, const char* Base, int Count, bool FirstBare, bool Storable = true) {
  for (int i = 0; i < Count; ++i) {
    std::string name = Base;
    if (!(FirstBare && i == 0)) name += std::to_string(FirstBare ? i : i + 1);
    TUndoProp* p = List.Add(name, udtFloat);
    p->Storable = Storable;
  }
}

// The slot of unpublished double Index across consecutive blocks (first slot, length);
// null past them.
double* SlotOf(int32_t Index, std::initializer_list<std::pair<double*, int32_t>> Blocks) {
  if (Index < 0) return nullptr;
  for (const auto& b : Blocks) {
    if (Index < b.second) return b.first + Index;
    Index -= b.second;
  }
  return nullptr;
}

// Reads or writes one unpublished double; a slot past the class's additions is an error.
bool ServeSlot(TUndoPropStorage& Storage, double* Slot, bool Write, const char* ClassName) {
  if (!Slot) RaiseUndoError(std::string(ClassName) + (Write ? " 属性过界s" : " 属性过界"));
  if (Write)
    *Slot = Storage.Current().AsFloat();
  else
    Storage.Current() = Variant(*Slot);
  return true;
}

int CompareInt(int32_t a, int32_t b) { return (a > b) - (a < b); }
int CompareFloat(double a, double b) { return (a > b) - (a < b); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TKeyIDBaseUndoObj

const TKeyIDLayout& TKeyIDBaseUndoObj::Layout() const {
  static const TKeyIDLayout l(nullptr, nullptr, nullptr);
  return l;
}

int32_t TKeyIDBaseUndoObj::Resolve(std::atomic<int32_t>& Cache, const char* Name) const {
  int32_t i = Cache.load(std::memory_order_relaxed);
  if (i == -2) {
    i = Name ? PropList()->IndexOfProp(Name) : -1;
    Cache.store(i, std::memory_order_relaxed);
  }
  return i;
}

int32_t TKeyIDBaseUndoObj::GetKeyID() const {
  const TKeyIDLayout& l = Layout();
  int32_t i = Resolve(l.KeyIndex, l.KeyProp);
  return i >= 0 ? Get_OrdProp(i) : FKeyID;
}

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
    if (Get_OrdProp(i) != Value) Set_OrdProp(i, Value);
  } else {
    FSequence = Value;
  }
}

int32_t TKeyIDBaseUndoObj::GetParentID() const {
  const TKeyIDLayout& l = Layout();
  int32_t i = Resolve(l.ParentIndex, l.ParentProp ? l.ParentProp : "PID");
  return i >= 0 ? Get_OrdProp(i) : FParentID;
}

void TKeyIDBaseUndoObj::SetParentID(int32_t Value) {
  const TKeyIDLayout& l = Layout();
  FParentID = Value;
  int32_t i = Resolve(l.ParentIndex, l.ParentProp ? l.ParentProp : "PID");
  if (i >= 0) Set_OrdProp(i, Value);
}

void TZBBaseUndoObj::DeclareProperties(TPropDeclarer<TZBBaseUndoObj>& d) {
  d.Prop("ZXYXZ", &TZBBaseUndoObj::ZXYXZ);
  d.Prop("ZDYXZ", &TZBBaseUndoObj::ZDYXZ);
  d.Prop("ZBCKZ", &TZBBaseUndoObj::ZBCKZ);
  d.Prop("ZY", &TZBBaseUndoObj::ZY);
}

// ---------------------------------------------------------------------------------------------
// TKeyIDList

TKeyIDBaseUndoObj* TKeyIDList::Added() {
  TCustomObject* o = GetItemClass()->Create();
  auto* r = dynamic_cast<TKeyIDBaseUndoObj*>(o);
  if (!r) {
    delete o;
    throw Exception("TKeyIDList.Added: " + std::string(GetItemClass()->Name) + " is no indicator record");
  }
  Add(r);
  return r;
}

TKeyIDBaseUndoObj* TKeyIDList::GetItemByID(int32_t Key) const {
  for (TCustomObject* o : *this)
    if (o && static_cast<TKeyIDBaseUndoObj*>(o)->GetKeyID() == Key) return static_cast<TKeyIDBaseUndoObj*>(o);
  return nullptr;
}

void TKeyIDList::GetMaxKeyIDAndSeq(int32_t& MaxKey, int32_t& MaxSeq) const {
  MaxKey = 0;
  MaxSeq = 0;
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
int CompareSequence(TCustomObject* a, TCustomObject* b) {
  return CompareInt(static_cast<TKeyIDBaseUndoObj*>(a)->GetSequence(),
                    static_cast<TKeyIDBaseUndoObj*>(b)->GetSequence());
}
}  // namespace

void TKeyIDList::SortBySequence() {
  DeleteNil();
  Sort(&CompareSequence);
}

// ---------------------------------------------------------------------------------------------
// Division records

const TKeyIDLayout& TFBGCZX::Layout() const {
  static const TKeyIDLayout l("ZBID", nullptr, nullptr);
  return l;
}

void TFBGCZX::DeclareProperties(TPropDeclarer<TFBGCZX>& d) {
  d.Prop("ZBID", &TFBGCZX::ZBID);
  d.Prop("FBBH", &TFBGCZX::FBBH);
  d.Prop("HJ", &TFBGCZX::HJ);
  d.Prop("ZJZB", &TFBGCZX::ZJZB);
  d.Prop("RGHJ", &TFBGCZX::RGHJ);
  d.Prop("DFZJ", &TFBGCZX::DFZJ);
  d.Prop("DFYL", &TFBGCZX::DFYL);
  d.Prop("DFZBDW", &TFBGCZX::DFZBDW);
  d.Prop("DFZJ2", &TFBGCZX::DFZJ2);
  d.Prop("DFYL2", &TFBGCZX::DFYL2);
  d.Prop("DFZBDW2", &TFBGCZX::DFZBDW2);
  d.Prop("ZJBFB", &TFBGCZX::ZJBFB);
  d.Prop("DWZJ", &TFBGCZX::DWZJ);
  d.Prop("FMSJ", &TFBGCZX::FMSJ);
}

void TFBGC_GLZM::DeclareProperties(TPropDeclarer<TFBGC_GLZM>& d) {
  d.Prop("FBBH", &TFBGC_GLZM::FBBH);
  d.Prop("ZMLX", &TFBGC_GLZM::ZMLX);
  d.Prop("ZMBH", &TFBGC_GLZM::ZMBH);
  d.Prop("DEKID", &TFBGC_GLZM::DEKID);
  d.Prop("HSXS", &TFBGC_GLZM::HSXS);
  d.Prop("SubZY", &TFBGC_GLZM::SubZY);
}

const TKeyIDLayout& TZB_XMJJ::Layout() const {
  static const TKeyIDLayout l("ZMID", nullptr, nullptr);
  return l;
}

void TZB_XMJJ::DeclareProperties(TPropDeclarer<TZB_XMJJ>& d) {
  d.Prop("FBBH", &TZB_XMJJ::FBBH);
  d.Prop("ZMID", &TZB_XMJJ::ZMID);
  d.Prop("FBHSXS", &TZB_XMJJ::FBHSXS);
  d.Prop("JGHSXS", &TZB_XMJJ::JGHSXS);
  d.Prop("IsMmanual", &TZB_XMJJ::IsMmanual);
}

void TZB_XMJJ::InitClassProp(TCustomObjectClass Class, TUndoPropList& List) {
  TKeyIDBaseUndoObj::InitClassProp(Class, List);
  AppendBlock(List, "GCL", 1, true, false);
  AppendBlock(List, "HJ", 13, true, false);
}

bool TZB_XMJJ::GetPropertyValue(TUndoPropStorage& Storage) const {
  int32_t i = Storage.PropIndex - PropList()->PublishedCount;
  if (i < 0) return TKeyIDBaseUndoObj::GetPropertyValue(Storage);
  auto* self = const_cast<TZB_XMJJ*>(this);
  return ServeSlot(Storage, SlotOf(i, {{&self->GCL, 1}, {self->HJ.data(), 13}}), false, "TZB_XMJJ");
}

bool TZB_XMJJ::SetPropertyValue(TUndoPropStorage& Storage) {
  int32_t i = Storage.PropIndex - PropList()->PublishedCount;
  if (i < 0) return TKeyIDBaseUndoObj::SetPropertyValue(Storage);
  return ServeSlot(Storage, SlotOf(i, {{&GCL, 1}, {HJ.data(), 13}}), true, "TZB_XMJJ");
}

TFBGC_GLZM* TFBGC_GLZMList::GetByZMBH(const std::string& Code) const {
  for (TCustomObject* o : *this)
    if (o && SameText(static_cast<TFBGC_GLZM*>(o)->ZMBH, Code)) return static_cast<TFBGC_GLZM*>(o);
  return nullptr;
}

void TFBGC_GLZMList::RemoveByZMBH(const std::string& Code) {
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

void TFBGC::DeclareProperties(TPropDeclarer<TFBGC>& d) {
  d.Prop("FBBH", &TFBGC::FBBH);
  d.Prop("PID", &TFBGC::PID);
  d.Prop("DT_Z", &TFBGC::DT_Z);
  d.Prop("DT_J", &TFBGC::DT_J);
  d.Prop("FBMC", &TFBGC::FBMC);
  d.Prop("DW", &TFBGC::DW);
  d.Prop("GCL", &TFBGC::GCL);
  d.Prop("DFYL", &TFBGC::DFYL);
  d.Prop("DFZJ", &TFBGC::DFZJ);
  d.Prop("BDS", &TFBGC::BDS);
  d.Prop("BZ", &TFBGC::BZ);
  d.Prop("SCLB", &TFBGC::SCLB);
  d.Prop("XSSX", &TFBGC::XSSX);
  d.Prop("ZJXS", &TFBGC::ZJXS);
  d.Prop("CalType", &TFBGC::CalType);
  d.Prop("XH", &TFBGC::XH);
  d.Prop("Level", &TFBGC::Level);
  d.Prop("DT_Code", &TFBGC::DT_Code);
  d.Prop("DT_fmExpress", &TFBGC::DT_fmExpress);
  d.Prop("DT_gszbitemtype", &TFBGC::DT_gszbitemtype);
  d.Prop("DT_gclfmExpress", &TFBGC::DT_gclfmExpress);
  d.Prop("DT_fmExpress2", &TFBGC::DT_fmExpress2);
  d.Prop("DT_gclfmExpress2", &TFBGC::DT_gclfmExpress2);
}

void TFBGC::InitClassProp(TCustomObjectClass Class, TUndoPropList& List) {
  TZBBaseUndoObj::InitClassProp(Class, List);
  AppendBlock(List, "HJ", 13, true);
}

bool TFBGC::GetPropertyValue(TUndoPropStorage& Storage) const {
  int32_t i = Storage.PropIndex - PropList()->PublishedCount;
  if (i < 0) return TZBBaseUndoObj::GetPropertyValue(Storage);
  return ServeSlot(Storage, SlotOf(i, {{const_cast<double*>(HJ.data()), 13}}), false, "TFBGC");
}

bool TFBGC::SetPropertyValue(TUndoPropStorage& Storage) {
  int32_t i = Storage.PropIndex - PropList()->PublishedCount;
  if (i < 0) return TZBBaseUndoObj::SetPropertyValue(Storage);
  return ServeSlot(Storage, SlotOf(i, {{HJ.data(), 13}}), true, "TFBGC");
}

int32_t TFBGC::ObjectCount(int32_t ListIndex) const {
  switch (ListIndex) {
    case 0: return FGLZMList->Count();
    case 1: return FXMJJList->Count();
    case 2: return FFBGCZX ? 1 : 0;
  }
  RaiseUndoError("TFBGC no such list");
}

TBaseUndoObject* TFBGC::GetObject(int32_t ListIndex, int32_t Index) const {
  switch (ListIndex) {
    case 0: return static_cast<TBaseUndoObject*>(FGLZMList->GetItem(Index));
    case 1: return static_cast<TBaseUndoObject*>(FXMJJList->GetItem(Index));
    case 2:
      if (Index != 0 || !FFBGCZX) RaiseUndoError("TFBGC FBGCZX index error");
      return FFBGCZX.get();
  }
  RaiseUndoError("TFBGC no such list");
}

void TFBGC::AddListObject(int32_t ListIndex, int32_t Index, TBaseUndoObject* Child) {
  switch (ListIndex) {
    case 0: AddListObjectAt(*FGLZMList, Index, Child); return;
    case 1: AddListObjectAt(*FXMJJList, Index, Child); return;
    case 2: {
      auto* r = dynamic_cast<TFBGCZX*>(Child);
      if (!r) {
        delete Child;
        RaiseUndoError("TFBGC FBGCZX error");
      }
      FFBGCZX.reset(r);
      return;
    }
  }
  delete Child;
  RaiseUndoError("TFBGC no such list");
}

void TFBGC::DeleteListObject(int32_t ListIndex, int32_t Index, int32_t ObjectId) {
  switch (ListIndex) {
    case 0: DeleteListObjectById(*FGLZMList, Index, ObjectId, "TFBGC.DeleteListObject ", "GLZMList"); return;
    case 1: DeleteListObjectById(*FXMJJList, Index, ObjectId, "TFBGC.DeleteListObject ", "XMJJList"); return;
    case 2:
      if (!FFBGCZX || FFBGCZX->Id() != ObjectId) RaiseUndoError("TFBGC.DeleteListObject FBGCZX error");
      FFBGCZX.reset();
      return;
  }
  RaiseUndoError("TFBGC no such list");
}

void TFBGC::ExchangeListObject(int32_t ListIndex, int32_t ObjectId, int32_t NewIndex) {
  switch (ListIndex) {
    case 0: ExchangeListObjectById(*FGLZMList, ObjectId, NewIndex, "GLZMList"); return;
    case 1: ExchangeListObjectById(*FXMJJList, ObjectId, NewIndex, "XMJJList"); return;
    case 2:
      if (!FFBGCZX || FFBGCZX->Id() != ObjectId) RaiseUndoError("FBGCZX exchange obj error");
      return;
  }
  RaiseUndoError("TFBGC no such list");
}

void TFBGC::SetFBGCZX(TFBGCZX* Record) { FFBGCZX.reset(Record); }

TFBGCZX* TFBGC::AddFBGCZX(int32_t ZBID) {
  auto* r = new TFBGCZX();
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
  if (CalType != 3) {
    HJ.fill(0);
    GCL = 0;
    for (TCustomObject* o : *FXMJJList) {
      if (!o) continue;
      auto* x = static_cast<TZB_XMJJ*>(o);
      for (size_t k = 0; k < HJ.size(); ++k) HJ[k] += x->HJ[k] * x->JGHSXS;
      GCL += x->FBHSXS < 0 ? x->GCL : x->GCL * x->FBHSXS;
    }
    DFYL = GCL / Area;
  }
  if (FFBGCZX) {
    if (CalType != 3) {
      FFBGCZX->HJ = HJ[0];
      FFBGCZX->DFZJ = FFBGCZX->HJ / Area;
      FFBGCZX->ZJBFB = FFBGCZX->HJ * 100 / Total;
      FFBGCZX->DFYL = DFYL;
    }
    FFBGCZX->DWZJ = GCL > 0 ? FFBGCZX->HJ / GCL : 0;
  }
}

void TFBGCList::ClearByZBID(int32_t ZBID) {
  std::vector<char> flags(size_t(Count()), 0);
  for (int32_t i = 0; i < Count(); ++i) {
    auto* f = static_cast<TFBGC*>(At(i));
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

void TPrj_FBGC_ZB::DeclareProperties(TPropDeclarer<TPrj_FBGC_ZB>& d) {
  d.Prop("FBID", &TPrj_FBGC_ZB::FBID);
  d.Prop("GCL", &TPrj_FBGC_ZB::GCL);
  d.Prop("FBZJ", &TPrj_FBGC_ZB::FBZJ);
  d.Prop("DFZJ", &TPrj_FBGC_ZB::DFZJ);
  d.Prop("ZJBL", &TPrj_FBGC_ZB::ZJBL);
  d.Prop("SCLB", &TPrj_FBGC_ZB::SCLB);
}

TPrj_FBGC_ZB* TPrj_FBGC_ZB::CreateByFBGC(const TFBGC* FBGC) {
  auto* r = new TPrj_FBGC_ZB();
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
    r->FBZJ = FBGC->HJ[0];
    r->DFZJ = FBGC->DFZJ;
  }
  return r;
}

// ---------------------------------------------------------------------------------------------
// Resource-class records

void TGLJFL_GLZM::DeclareProperties(TPropDeclarer<TGLJFL_GLZM>& d) {
  d.Prop("SCBH", &TGLJFL_GLZM::SCBH);
  d.Prop("GLJBH", &TGLJFL_GLZM::GLJBH);
  d.Prop("DEKID", &TGLJFL_GLZM::DEKID);
  d.Prop("HSXS", &TGLJFL_GLZM::HSXS);
  d.Prop("ZMMC", &TGLJFL_GLZM::ZMMC);
  d.Prop("DW", &TGLJFL_GLZM::DW);
}

void TGLJFL_GLZM::InitClassProp(TCustomObjectClass Class, TUndoPropList& List) {
  TKeyIDBaseUndoObj::InitClassProp(Class, List);
  AppendBlock(List, "GCL", 1, true, false);
  AppendBlock(List, "HJ", 1, true, false);
}

bool TGLJFL_GLZM::GetPropertyValue(TUndoPropStorage& Storage) const {
  int32_t i = Storage.PropIndex - PropList()->PublishedCount;
  if (i < 0) return TKeyIDBaseUndoObj::GetPropertyValue(Storage);
  auto* self = const_cast<TGLJFL_GLZM*>(this);
  return ServeSlot(Storage, SlotOf(i, {{&self->GCL, 1}, {&self->HJ, 1}}), false, "TGLJFL_GLZM");
}

bool TGLJFL_GLZM::SetPropertyValue(TUndoPropStorage& Storage) {
  int32_t i = Storage.PropIndex - PropList()->PublishedCount;
  if (i < 0) return TKeyIDBaseUndoObj::SetPropertyValue(Storage);
  return ServeSlot(Storage, SlotOf(i, {{&GCL, 1}, {&HJ, 1}}), true, "TGLJFL_GLZM");
}

TGLJFL_GLZM* TGLJFL_GLZMList::GetByDeAndBH(int32_t DekId, const std::string& Code) const {
  for (TCustomObject* o : *this) {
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

void TGLJFL::DeclareProperties(TPropDeclarer<TGLJFL>& d) {
  d.Prop("SCBH", &TGLJFL::SCBH);
  d.Prop("PID", &TGLJFL::PID);
  d.Prop("MC", &TGLJFL::MC);
  d.Prop("DW", &TGLJFL::DW);
  d.Prop("GG", &TGLJFL::GG);
  d.Prop("GCL", &TGLJFL::GCL);
  d.Prop("HJ", &TGLJFL::HJ);
  d.Prop("BDS", &TGLJFL::BDS);
  d.Prop("ZJBFB", &TGLJFL::ZJBFB);
  d.Prop("BZ", &TGLJFL::BZ);
  d.Prop("XSSX", &TGLJFL::XSSX);
  d.Prop("SCLB", &TGLJFL::SCLB);
  d.Prop("DFYL", &TGLJFL::DFYL);
  d.Prop("DFZJ", &TGLJFL::DFZJ);
  d.Prop("DFYL2", &TGLJFL::DFYL2);
  d.Prop("DFZJ2", &TGLJFL::DFZJ2);
  d.Prop("DFYL3", &TGLJFL::DFYL3);
  d.Prop("DFZJ3", &TGLJFL::DFZJ3);
  d.Prop("UserAdded", &TGLJFL::UserAdded);
}

int32_t TGLJFL::ObjectCount(int32_t ListIndex) const {
  if (ListIndex == 0) return FGLZMList->Count();
  RaiseUndoError("TGLJFL no such list");
}

TBaseUndoObject* TGLJFL::GetObject(int32_t ListIndex, int32_t Index) const {
  if (ListIndex == 0) return static_cast<TBaseUndoObject*>(FGLZMList->GetItem(Index));
  RaiseUndoError("TGLJFL no such list");
}

void TGLJFL::AddListObject(int32_t ListIndex, int32_t Index, TBaseUndoObject* Child) {
  if (ListIndex != 0) {
    delete Child;
    RaiseUndoError("TGLJFL no such list");
  }
  AddListObjectAt(*FGLZMList, Index, Child);
}

void TGLJFL::DeleteListObject(int32_t ListIndex, int32_t Index, int32_t ObjectId) {
  if (ListIndex != 0) RaiseUndoError("TGLJFL no such list");
  DeleteListObjectById(*FGLZMList, Index, ObjectId, "TGLJFL.DeleteListObject ", "GLZMList");
}

void TGLJFL::ExchangeListObject(int32_t ListIndex, int32_t ObjectId, int32_t NewIndex) {
  if (ListIndex != 0) RaiseUndoError("TGLJFL no such list");
  ExchangeListObjectById(*FGLZMList, ObjectId, NewIndex, "GLZMList");
}

void TGLJFL::CalByZM(int32_t Kind, double Area, double Total) {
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

void TFY::DeclareProperties(TPropDeclarer<TFY>& d) {
  d.Prop("ID", &TFY::ID);
  d.Prop("PID", &TFY::PID);
  d.Prop("FYMC", &TFY::FYMC);
  d.Prop("DW", &TFY::DW);
  d.Prop("BZ", &TFY::BZ);
  d.Prop("DFZJ", &TFY::DFZJ);
  d.Prop("ZJBFB", &TFY::ZJBFB);
  d.Prop("XSSX", &TFY::XSSX);
  d.Prop("FZSJ", &TFY::FZSJ);
  d.Prop("FZSJY", &TFY::FZSJY);
  d.Prop("SCLB", &TFY::SCLB);
  d.Prop("FZSJYDisName", &TFY::FZSJYDisName);
  d.Prop("ZBID", &TFY::ZBID);
  d.Prop("FYBH", &TFY::FYBH);
  d.Prop("XTBS", &TFY::XTBS);
  d.Prop("FMSJ", &TFY::FMSJ);
  d.Prop("FMSJY", &TFY::FMSJY);
  d.Prop("FMSJYDisName", &TFY::FMSJYDisName);
  d.Prop("ZB_SpecName", &TFY::ZB_SpecName);
  d.Prop("ParentSpecname", &TFY::ParentSpecname);
}

const TKeyIDLayout& TGCTZ::Layout() const {
  static const TKeyIDLayout l("ID", "PID", "Sequence");
  return l;
}

void TGCTZ::DeclareProperties(TPropDeclarer<TGCTZ>& d) {
  d.Prop("ID", &TGCTZ::ID);
  d.Prop("PID", &TGCTZ::PID);
  d.Prop("Name", &TGCTZ::Name);
  d.Prop("Value", &TGCTZ::Value);
  d.Prop("Sequence", &TGCTZ::Sequence);
  d.Prop("Comment", &TGCTZ::Comment);
  d.Prop("AddFlag", &TGCTZ::AddFlag);
  d.Prop("Visible", &TGCTZ::Visible);
  d.Prop("DataType", &TGCTZ::DataType);
  d.Prop("IsFM", &TGCTZ::IsFM);
  d.Prop("CanFM", &TGCTZ::CanFM);
  d.Prop("ZDID", &TGCTZ::ZDID);
  d.Prop("ZY", &TGCTZ::ZY);
  d.Prop("IsRequired", &TGCTZ::IsRequired);
  d.Prop("Code", &TGCTZ::Code);
  d.Prop("DW", &TGCTZ::DW);
}

TGCTZ* TGCTZList::GetFMTZ() const {
  for (TCustomObject* o : *this)
    if (o && static_cast<TGCTZ*>(o)->IsFM) return static_cast<TGCTZ*>(o);
  return nullptr;
}

const TKeyIDLayout& TZBMS::Layout() const {
  static const TKeyIDLayout l(nullptr, nullptr, "XSSX");
  return l;
}

void TZBMS::DeclareProperties(TPropDeclarer<TZBMS>& d) {
  d.Prop("ZBID", &TZBMS::ZBID);
  d.Prop("ZDMC", &TZBMS::ZDMC);
  d.Prop("XTBS", &TZBMS::XTBS);
  d.Prop("ZWMC", &TZBMS::ZWMC);
  d.Prop("XSMC", &TZBMS::XSMC);
  d.Prop("ZDLX", &TZBMS::ZDLX);
  d.Prop("SJY", &TZBMS::SJY);
  d.Prop("SJYDisName", &TZBMS::SJYDisName);
  d.Prop("XSSX", &TZBMS::XSSX);
  d.Prop("SCLB", &TZBMS::SCLB);
  d.Prop("SM", &TZBMS::SM);
  d.Prop("ALIGN", &TZBMS::ALIGN);
  d.Prop("WIDTH", &TZBMS::WIDTH);
  d.Prop("WORDWRAP", &TZBMS::WORDWRAP);
  d.Prop("FORMAT", &TZBMS::FORMAT);
  d.Prop("FONTNAME", &TZBMS::FONTNAME);
  d.Prop("FONTCOLOR", &TZBMS::FONTCOLOR);
  d.Prop("FONTSIZE", &TZBMS::FONTSIZE);
  d.Prop("FONTSTYLE", &TZBMS::FONTSTYLE);
  d.Prop("FONTCHARSET", &TZBMS::FONTCHARSET);
  d.Prop("TitleFONTNAME", &TZBMS::TitleFONTNAME);
  d.Prop("TitleFONTCOLOR", &TZBMS::TitleFONTCOLOR);
  d.Prop("TitleFONTSIZE", &TZBMS::TitleFONTSIZE);
  d.Prop("TitleFONTSTYLE", &TZBMS::TitleFONTSTYLE);
  d.Prop("TitleFONTCHARSET", &TZBMS::TitleFONTCHARSET);
  d.Prop("SFDY", &TZBMS::SFDY);
}

void TZBMSList::CopyTo(TZBMSList& Target, int32_t ZBID) const {
  if (&Target == this) {
    if (ZBID != 0)
      for (TCustomObject* o : *this)
        if (o) static_cast<TZBMS*>(o)->ZBID = ZBID;
    return;
  }
  Target.Clear();
  Target.SetCapacity(Count());
  for (TCustomObject* o : *this) {
    if (!o) continue;
    auto* c = static_cast<TZBMS*>(static_cast<TZBMS*>(o)->DoClone());
    if (ZBID != 0) c->ZBID = ZBID;
    Target.Add(c);
  }
}

const TKeyIDLayout& TZBGL::Layout() const {
  static const TKeyIDLayout l("ZBID", "PID", "XSSX");
  return l;
}

void TZBGL::DeclareProperties(TPropDeclarer<TZBGL>& d) {
  d.Prop("ZBID", &TZBGL::ZBID);
  d.Prop("ZBLX", &TZBGL::ZBLX);
  d.Prop("PID", &TZBGL::PID);
  d.Prop("ZBMC", &TZBGL::ZBMC);
  d.Prop("XTBS", &TZBGL::XTBS);
  d.Prop("ImageIndex", &TZBGL::ImageIndex);
  d.Prop("XSSX", &TZBGL::XSSX);
  d.Prop("ActOnGcl", &TZBGL::ActOnGcl);
  d.Prop("FilterMethod", &TZBGL::FilterMethod);
  d.Prop("FilterBL", &TZBGL::FilterBL);
  d.Prop("FilterValue", &TZBGL::FilterValue);
  d.Prop("REP_BT_Id", &TZBGL::REP_BT_Id);
  d.Prop("PAPer_LX", &TZBGL::PAPer_LX);
  d.Prop("PAPer_FX", &TZBGL::PAPer_FX);
  d.Prop("Paper_heigth", &TZBGL::Paper_heigth);
  d.Prop("Paper_width", &TZBGL::Paper_width);
  d.Prop("PAPer_LEFT", &TZBGL::PAPer_LEFT);
  d.Prop("PAPer_RIGHT", &TZBGL::PAPer_RIGHT);
  d.Prop("PAPer_TOP", &TZBGL::PAPer_TOP);
  d.Prop("PAPer_BOTTOM", &TZBGL::PAPer_BOTTOM);
  d.Prop("BM_1_Id", &TZBGL::BM_1_Id);
  d.Prop("BM_2_Id", &TZBGL::BM_2_Id);
  d.Prop("BM_3_Id", &TZBGL::BM_3_Id);
  d.Prop("YJ_1_Id", &TZBGL::YJ_1_Id);
  d.Prop("YJ_2_Id", &TZBGL::YJ_2_Id);
  d.Prop("YJ_3_Id", &TZBGL::YJ_3_Id);
  d.Prop("YWBZ_Id", &TZBGL::YWBZ_Id);
  d.Prop("CustomDesigned", &TZBGL::CustomDesigned);
  d.Prop("AddXHL", &TZBGL::AddXHL);
  d.Prop("ZYID", &TZBGL::ZYID);
  d.Prop("OPClass", &TZBGL::OPClass);
}

int32_t TZBGL::ObjectCount(int32_t ListIndex) const {
  if (ListIndex == 0) return FZBMSList->Count();
  RaiseUndoError("TZBGL no such list");
}

TBaseUndoObject* TZBGL::GetObject(int32_t ListIndex, int32_t Index) const {
  if (ListIndex == 0) return static_cast<TBaseUndoObject*>(FZBMSList->GetItem(Index));
  RaiseUndoError("TZBGL no such list");
}

void TZBGL::AddListObject(int32_t ListIndex, int32_t Index, TBaseUndoObject* Child) {
  if (ListIndex != 0) {
    delete Child;
    RaiseUndoError("TZBGL no such list");
  }
  AddListObjectAt(*FZBMSList, Index, Child);
}

void TZBGL::DeleteListObject(int32_t ListIndex, int32_t Index, int32_t ObjectId) {
  if (ListIndex != 0) RaiseUndoError("TZBGL no such list");
  DeleteListObjectById(*FZBMSList, Index, ObjectId, "TZBGL.DeleteListObject ", "ZBMSList");
}

void TZBGL::ExchangeListObject(int32_t ListIndex, int32_t ObjectId, int32_t NewIndex) {
  if (ListIndex != 0) RaiseUndoError("TZBGL no such list");
  ExchangeListObjectById(*FZBMSList, ObjectId, NewIndex, "ZBMSList");
}

// ---------------------------------------------------------------------------------------------
// Specialty resources and items

void TZYGLJ::DeclareProperties(TPropDeclarer<TZYGLJ>& d) {
  d.Prop("GLJBH", &TZYGLJ::GLJBH);
  d.Prop("GLJMC", &TZYGLJ::GLJMC);
  d.Prop("DW", &TZYGLJ::DW);
  d.Prop("DFZJ", &TZYGLJ::DFZJ);
  d.Prop("ZJBFB", &TZYGLJ::ZJBFB);
  d.Prop("DFYL", &TZYGLJ::DFYL);
  d.Prop("HJ", &TZYGLJ::HJ);
  d.Prop("GCL", &TZYGLJ::GCL);
  d.Prop("XXDJ", &TZYGLJ::XXDJ);
  d.Prop("GG", &TZYGLJ::GG);
  d.Prop("DFYL2", &TZYGLJ::DFYL2);
  d.Prop("DFZJ2", &TZYGLJ::DFZJ2);
  d.Prop("DFYL3", &TZYGLJ::DFYL3);
  d.Prop("DFZJ3", &TZYGLJ::DFZJ3);
}

TZb_TGljhz* TZYGLJ::GetZb_TGljhzByBH(const TZb_TGljhzList& List) const {
  for (TCustomObject* o : List)
    if (o && SameText(static_cast<TZb_TGljhz*>(o)->Gljbh, GLJBH)) return static_cast<TZb_TGljhz*>(o);
  return nullptr;
}

namespace {
int CompareZYGLJDfzjDesc(TCustomObject* a, TCustomObject* b) {
  return CompareFloat(static_cast<TZYGLJ*>(b)->DFZJ, static_cast<TZYGLJ*>(a)->DFZJ);
}
int CompareZYXMDfzjDesc(TCustomObject* a, TCustomObject* b) {
  return CompareFloat(static_cast<TZYXM*>(b)->DFZJ, static_cast<TZYXM*>(a)->DFZJ);
}
int CompareTxmjjHJDesc(TCustomObject* a, TCustomObject* b) {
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

void TZYXM::DeclareProperties(TPropDeclarer<TZYXM>& d) {
  d.Prop("ZMID", &TZYXM::ZMID);
  d.Prop("DFZJ", &TZYXM::DFZJ);
  d.Prop("ZJBFB", &TZYXM::ZJBFB);
  d.Prop("DFYL", &TZYXM::DFYL);
}

void TZYXMList::SortByDfzjDesc() {
  DeleteNil();
  Sort(&CompareZYXMDfzjDesc);
}

TZb_Txmjj::TZb_Txmjj() {
  XS[0] = XS[1] = XS[2] = XS[4] = 1.0;
  XS[3] = 100.0;
}

const TKeyIDLayout& TZb_Txmjj::Layout() const {
  static const TKeyIDLayout l("ID", "PID", "Sequence");
  return l;
}

void TZb_Txmjj::DeclareProperties(TPropDeclarer<TZb_Txmjj>& d) {
  using C = TZb_Txmjj;
  d.Prop("Lx", &C::Lx);
  d.Prop("ID", &C::ID);
  d.Prop("PID", &C::PID);
  DeclareXMJJColumns(d, false);
}

void TZb_Txmjj::InitClassProp(TCustomObjectClass Class, TUndoPropList& List) {
  TKeyIDBaseUndoObj::InitClassProp(Class, List);
  AppendBlock(List, "DJ", 13, true);
  AppendBlock(List, "HJ", 13, true);
  AppendBlock(List, "XS", 8, false);
}

bool TZb_Txmjj::GetPropertyValue(TUndoPropStorage& Storage) const {
  int32_t i = Storage.PropIndex - PropList()->PublishedCount;
  if (i < 0) return TKeyIDBaseUndoObj::GetPropertyValue(Storage);
  auto* self = const_cast<TZb_Txmjj*>(this);
  return ServeSlot(Storage, SlotOf(i, {{self->DJ.data(), 13}, {self->HJ.data(), 13}, {self->XS.data(), 8}}), false,
                   "TZb_Txmjj");
}

bool TZb_Txmjj::SetPropertyValue(TUndoPropStorage& Storage) {
  int32_t i = Storage.PropIndex - PropList()->PublishedCount;
  if (i < 0) return TKeyIDBaseUndoObj::SetPropertyValue(Storage);
  return ServeSlot(Storage, SlotOf(i, {{DJ.data(), 13}, {HJ.data(), 13}, {XS.data(), 8}}), true, "TZb_Txmjj");
}

TZb_Txmjj* TZb_TxmjjList::GetByZMBH(const std::string& Code, int32_t Lx, TCustomObjList* List) const {
  if (List) {
    CheckOwnsObjects(List, false);
    List->Clear();
  }
  TZb_Txmjj* first = nullptr;
  for (TCustomObject* o : *this) {
    auto* r = static_cast<TZb_Txmjj*>(o);
    if (!r || r->Lx != Lx) continue;
    const std::string& code = r->ZMLX == 8 ? r->CKZMBH : r->ZMBH;
    if (code != Code) continue;
    if (!first) first = r;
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

void TZb_ZYTree::DeclareProperties(TPropDeclarer<TZb_ZYTree>& d) {
  d.Prop("ID", &TZb_ZYTree::ID);
  d.Prop("PID", &TZb_ZYTree::PID);
  d.Prop("Sequence", &TZb_ZYTree::Sequence);
  d.Prop("ZYName", &TZb_ZYTree::ZYName);
  d.Prop("ZZY", &TZb_ZYTree::ZZY);
  d.Prop("Used", &TZb_ZYTree::Used);
}

TZb_ZYTree* TZb_ZYTreeList::GetByID(int32_t Id) const {
  for (TCustomObject* o : *this)
    if (o && static_cast<TZb_ZYTree*>(o)->ID == Id) return static_cast<TZb_ZYTree*>(o);
  return nullptr;
}

void TZb_ZYTreeList::RemoveByID(int32_t Id) {
  std::vector<char> flags(size_t(Count()), 0);
  for (int32_t i = 0; i < Count(); ++i) flags[size_t(i)] = At(i) && static_cast<TZb_ZYTree*>(At(i))->ID == Id;
  RemoveFlagged(flags);
}

// ---------------------------------------------------------------------------------------------
// Pictures, reference projects, feature templates and dictionaries

const TKeyIDLayout& TGCTP::Layout() const {
  static const TKeyIDLayout l("Id", nullptr, "Sequence");
  return l;
}

void TGCTP::DeclareProperties(TPropDeclarer<TGCTP>& d) {
  d.Prop("Id", &TGCTP::Id_);
  d.Prop("TPMC", &TGCTP::TPMC);
  d.Prop("FileType", &TGCTP::FileType);
  d.Prop("TPNRId", &TGCTP::TPNRId);
  d.Prop("GCGK", &TGCTP::GCGK);
  d.Prop("IsPrint", &TGCTP::IsPrint);
  d.Prop("Sequence", &TGCTP::Sequence);
}

const TKeyIDLayout& TReferencePrj::Layout() const {
  static const TKeyIDLayout l("Id", nullptr, nullptr);
  return l;
}

void TReferencePrj::DeclareProperties(TPropDeclarer<TReferencePrj>& d) {
  d.Prop("Id", &TReferencePrj::Id_);
  d.Prop("PrjName", &TReferencePrj::PrjName);
  d.Prop("TypeName", &TReferencePrj::TypeName);
  d.Prop("PrjType", &TReferencePrj::PrjType);
  d.Prop("BuildArea", &TReferencePrj::BuildArea);
  d.Prop("TotalMoney", &TReferencePrj::TotalMoney);
  d.Prop("IsRef", &TReferencePrj::IsRef);
}

const TKeyIDLayout& TTZMain::Layout() const {
  static const TKeyIDLayout l("ID", "PID", "Sequence");
  return l;
}

void TTZMain::DeclareProperties(TPropDeclarer<TTZMain>& d) {
  d.Prop("ID", &TTZMain::ID);
  d.Prop("PID", &TTZMain::PID);
  d.Prop("TZName", &TTZMain::TZName);
  d.Prop("Sequence", &TTZMain::Sequence);
  d.Prop("TZtype", &TTZMain::TZtype);
}

const TKeyIDLayout& TTZDetail::Layout() const {
  static const TKeyIDLayout l("ID", nullptr, "Sequence");
  return l;
}

void TTZDetail::DeclareProperties(TPropDeclarer<TTZDetail>& d) {
  d.Prop("ID", &TTZDetail::ID);
  d.Prop("TZID", &TTZDetail::TZID);
  d.Prop("ProName", &TTZDetail::ProName);
  d.Prop("ProValue", &TTZDetail::ProValue);
  d.Prop("DataType", &TTZDetail::DataType);
  d.Prop("Sequence", &TTZDetail::Sequence);
  d.Prop("Required", &TTZDetail::Required);
  d.Prop("DictID", &TTZDetail::DictID);
}

const TKeyIDLayout& TZBZD::Layout() const {
  static const TKeyIDLayout l("ID", nullptr, "Sequence");
  return l;
}

void TZBZD::DeclareProperties(TPropDeclarer<TZBZD>& d) {
  d.Prop("ID", &TZBZD::ID);
  d.Prop("TZID", &TZBZD::TZID);
  d.Prop("LX", &TZBZD::LX);
  d.Prop("DM", &TZBZD::DM);
  d.Prop("ZWMC", &TZBZD::ZWMC);
  d.Prop("YWMC", &TZBZD::YWMC);
  d.Prop("SXMC", &TZBZD::SXMC);
  d.Prop("Sequence", &TZBZD::Sequence);
}

void TZBZDList::GetDictItems(TStringList& Names, int32_t Lx, std::vector<std::string>* Codes) const {
  Names.Clear();
  if (Codes) Codes->clear();
  for (TCustomObject* o : *this) {
    auto* r = static_cast<TZBZD*>(o);
    if (!r || r->LX != Lx) continue;
    Names.Add(r->ZWMC);
    if (Codes) Codes->push_back(r->DM);
  }
}

const TKeyIDLayout& TColorSet::Layout() const {
  static const TKeyIDLayout l("ID", nullptr, nullptr);
  return l;
}

void TColorSet::DeclareProperties(TPropDeclarer<TColorSet>& d) {
  d.Prop("ID", &TColorSet::ID);
  d.Prop("Limit", &TColorSet::Limit);
  d.Prop("LmColor", &TColorSet::LmColor);
}

void TZb_TGljhz::DeclareProperties(TPropDeclarer<TZb_TGljhz>& d) {
  d.Prop("Gljbh", &TZb_TGljhz::Gljbh);
  d.Prop("Gcl", &TZb_TGljhz::Gcl);
  d.Prop("Hj", &TZb_TGljhz::Hj);
  d.Prop("Jc", &TZb_TGljhz::Jc);
  d.Prop("Gljmc", &TZb_TGljhz::Gljmc);
  d.Prop("GG", &TZb_TGljhz::GG);
  d.Prop("Gllx", &TZb_TGljhz::Gllx);
  d.Prop("Dw", &TZb_TGljhz::Dw);
  d.Prop("Dedj", &TZb_TGljhz::Dedj);
  d.Prop("Xxdj", &TZb_TGljhz::Xxdj);
  d.Prop("Scbh", &TZb_TGljhz::Scbh);
  d.Prop("Scxs", &TZb_TGljhz::Scxs);
  d.Prop("Scd", &TZb_TGljhz::Scd);
  d.Prop("Ckdekid", &TZb_TGljhz::Ckdekid);
  d.Prop("CKGLJBH", &TZb_TGljhz::CKGLJBH);
}

}  // namespace sharert
