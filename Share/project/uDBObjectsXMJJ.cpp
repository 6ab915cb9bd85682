/*
 * Keeps budget items in a flat list that is also a tree, linked by each item's ID and parent ID
 * (PID). TTreeItem tells its owning TTreeList before and after an ID or PID change. TTreeList, in
 * tree mode, keeps parent and child pointers and a root list for the items it owns, and updates
 * them on add, extract and key change. TXMJJList adds an ID index and a PID index, sorted by key,
 * for bisection look-ups, updated from the same notifications. Between BeginUpdate and EndUpdate
 * the indexes and tree mode are suspended and look-ups scan; EndUpdate sorts the list by Sequence,
 * rebuilds the indexes and then relinks. TXMJJ adds lazily created detail lists, "[KEY]value"
 * extension text and data-set loading and writing.
 */
#include "Share/project/uDBObjectsXMJJ.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "Share/core/uZELKConst.h"
#include "Share/platform/TextCodec.h"
#include "Share/project/uDBObjects.h"
#include "interfaces/uDataSet.h"

namespace sharert {

namespace {

// Three-way comparison of 32-bit keys; a subtraction would overflow for keys more than 2^31
// apart and order them the wrong way round.
inline int CompareInt(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// The comparer of TXMJJList orders by Sequence, with null slots after every item; the same
// pointer, two nulls included, compares equal. Every non-null entry is taken to be a TXMJJ.
int CompareSequence(TCustomObject* A, TCustomObject* B) {
  if (A == B) return 0;
  if (!A || !B) return A ? -1 : 1;  // empty slots last
  return CompareInt(static_cast<TXMJJ*>(A)->Sequence, static_cast<TXMJJ*>(B)->Sequence);
}

// A strict less-than for stable_sort, so children with equal Sequence keep the order they were
// collected in.
bool BySequence(const TXMJJ* a, const TXMJJ* b) { return a->Sequence < b->Sequence; }

// The division groups of GetMaxLRSX/GetMaxXSSX: an item counts for FBID when it has that
// FBID or both belong to {3, 4} or both to {1, 5, 6}.
bool SameDivisionGroup(int32_t a, int32_t b) {
  if (a == b) return true;
  auto g1 = [](int32_t x) { return x == 3 || x == 4; };
  auto g2 = [](int32_t x) { return x == 1 || x == 5 || x == 6; };
  // For example, 5 and 1 match, 3 and 4 match, but 3 and 5 do not, and 2 matches only 2.
  return (g1(a) && g1(b)) || (g2(a) && g2(b));
}

// Result lists receive items owned elsewhere, so they go through CheckOwnsObjects with false
// before they are filled; a null list is passed over.
void CheckResultList(TCustomObjList* List) {
  if (List) CheckOwnsObjects(List, false);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TTreeItem

TTreeItem::~TTreeItem() {
  // Children still pointing here are cut loose so they hold no pointer to a freed item.
  for (TTreeItem* c : FChilds)
    if (c && c->FParent == this) c->FParent = nullptr;
  if (FParent) {
    auto& s = FParent->FChilds;
    // The reverse search erases one occurrence; std::next(it).base() turns the reverse iterator
    // into the forward one at the same element.
    auto it = std::find(s.rbegin(), s.rend(), this);
    if (it != s.rend()) s.erase(std::next(it).base());
  } else if (FOwner) {
    FOwner->RemoveRoot(this);
  }
}

void TTreeItem::SetID(int32_t Value) {
  // An unchanged value returns early, so the owner sees no change.
  if (Value == FID) return;
  // The old keys are kept so ItemKeyChanged can tell which of the two moved. ItemKeyChanging runs
  // while the old ID still holds, so an index can find the entry under its old key.
  int32_t oldID = FID, oldPID = FPID;
  TTreeList* owner = FOwner;
  if (owner) owner->ItemKeyChanging(this);
  FID = Value;
  if (owner) owner->ItemKeyChanged(this, oldID, oldPID);
}

void TTreeItem::SetPID(int32_t Value) {
  // Same protocol as SetID.
  if (Value == FPID) return;
  int32_t oldID = FID, oldPID = FPID;
  TTreeList* owner = FOwner;
  if (owner) owner->ItemKeyChanging(this);
  FPID = Value;
  if (owner) owner->ItemKeyChanged(this, oldID, oldPID);
}

// The protected copy constructor takes ID and PID only, so the clone starts unlinked and without
// an owner.
TBaseUndoObject* TTreeItem::DoClone() const { return new TTreeItem(*this); }

// ---------------------------------------------------------------------------------------------
// TTreeList

TTreeList::~TTreeList() { TTreeList::Clear(); }

void TTreeList::Clear() {
  // Once the root list is empty, a root freed afterwards finds nothing in RemoveRoot.
  FRoots.clear();
  TCustomObjList::Clear();
}

// A linear scan that returns the first match; TXMJJList overrides it with an index look-up.
TTreeItem* TTreeList::QuickFindItem(int32_t Id) {
  for (TCustomObject* o : *this)
    if (o && static_cast<TTreeItem*>(o)->FID == Id) return static_cast<TTreeItem*>(o);
  return nullptr;
}

void TTreeList::GetChildList(int32_t Id, TCustomObjList* List) {
  if (!List) return;
  CheckResultList(List);
  List->Clear();
  // In tree mode the found item's child pointers are copied, in their link order; an absent Id
  // leaves List empty.
  if (LinksItems()) {
    if (TTreeItem* p = QuickFindItem(Id))
      for (TTreeItem* c : p->FChilds) List->Add(c);
    return;
  }
  // Otherwise a scan by PID, in list order. An item whose PID is its own ID is listed as its own
  // child here.
  for (TCustomObject* o : *this)
    if (o && static_cast<TTreeItem*>(o)->FPID == Id) List->Add(o);
}

// Appends without clearing Out. An item whose PID equals its own ID is included; the callers skip
// it.
void TTreeList::CollectByPID(int32_t Id, std::vector<TTreeItem*>& Out) {
  for (TCustomObject* o : *this)
    if (o && static_cast<TTreeItem*>(o)->FPID == Id) Out.push_back(static_cast<TTreeItem*>(o));
}

void TTreeList::RemoveRoot(TTreeItem* Item) {
  auto it = std::find(FRoots.rbegin(), FRoots.rend(), Item);
  if (it != FRoots.rend()) FRoots.erase(std::next(it).base());
}

void TTreeList::Detach(TTreeItem* Item) {
  if (TTreeItem* p = Item->FParent) {
    auto& s = p->FChilds;
    auto it = std::find(s.rbegin(), s.rend(), Item);
    if (it != s.rend()) s.erase(std::next(it).base());
    Item->FParent = nullptr;
  } else {
    RemoveRoot(Item);
  }
}

void TTreeList::AttachTo(TTreeItem* Item, TTreeItem* Parent) {
  // A null parent, or the item itself, makes it a root. The item is not detached first, so callers
  // detach before calling this.
  if (Parent && Parent != Item) {
    Item->FParent = Parent;
    Parent->FChilds.push_back(Item);
  } else {
    Item->FParent = nullptr;
    FRoots.push_back(Item);
  }
}

void TTreeList::LinkNewItem(TTreeItem* Item) {
  // Links from an earlier tree are dropped first.
  Item->FParent = nullptr;
  Item->FChilds.clear();
  // A PID of 0 or the item's own ID means no parent. A parent that is not in the list yet also
  // leaves the item among the roots.
  TTreeItem* parent = Item->FPID != 0 && Item->FPID != Item->FID ? QuickFindItem(Item->FPID) : nullptr;
  AttachTo(Item, parent == Item ? nullptr : parent);
  // A root (PID 0) is nobody's child, so an item with ID 0 adopts nothing.
  if (Item->FID == 0) return;
  // Adopts items that were added before this one. For example, item 7 with PID 3 arrives first and
  // becomes a root; when item 3 arrives, 7 is detached from the roots and linked under 3.
  std::vector<TTreeItem*> kids;
  CollectByPID(Item->FID, kids);
  for (TTreeItem* k : kids) {
    // Skips the item itself and items already linked here.
    if (k == Item || k->FParent == Item) continue;
    Detach(k);
    k->FParent = Item;
    Item->FChilds.push_back(k);
  }
}

void TTreeList::SetUseTree(bool Value) {
  // The flag is always stored. Turning tree mode off, or any change on a list that does not own
  // its items, leaves the existing pointers untouched.
  FUseTree = Value;
  if (!Value || !OwnsObjects()) return;
  FRoots.clear();
  // First pass: every link is cleared and the owner set, so the second pass attaches to clean
  // child lists.
  for (TCustomObject* o : *this) {
    if (!o) continue;
    auto* t = static_cast<TTreeItem*>(o);
    t->FParent = nullptr;
    t->FChilds.clear();
    t->FOwner = this;
  }
  for (TCustomObject* o : *this) {
    if (!o) continue;
    auto* t = static_cast<TTreeItem*>(o);
    // PID 0 makes a root. An item whose PID is its own ID, or whose parent is missing, stays
    // unlinked and is not a root.
    if (t->FPID == 0) {
      FRoots.push_back(t);
    } else if (t->FPID != t->FID) {
      TTreeItem* p = QuickFindItem(t->FPID);
      if (p && p != t) AttachTo(t, p);
    }
  }
}

void TTreeList::Notify(TCustomObject* Ptr, TListNotification Action) {
  // Only an owning list touches the item, because result lists hold items that belong to another
  // list.
  if (Ptr && OwnsObjects()) {
    auto* t = static_cast<TTreeItem*>(Ptr);
    switch (Action) {
      case TListNotification::lnAdded:
        t->FOwner = this;
        if (FUseTree) LinkNewItem(t);
        break;
      // The item keeps living outside this list. Clearing its owner stops its later SetID/SetPID
      // from calling back into this list.
      case TListNotification::lnExtracted:
        // The item leaves this tree whole: out of its place, its children released.
        Detach(t);
        for (TTreeItem* c : t->FChilds)
          if (c->FParent == t) c->FParent = nullptr;
        t->FChilds.clear();
        t->FOwner = nullptr;
        break;
      case TListNotification::lnDeleted:
        break;  // the item's destructor unlinks it
    }
  }
  // The base list is notified after the links change, for every action and for null.
  TCustomObjList::Notify(Ptr, Action);
}

void TTreeList::ItemKeyChanged(TTreeItem* Item, int32_t OldID, int32_t OldPID) {
  // Nothing to relink unless the list owns its items in tree mode.
  if (!LinksItems()) return;
  if (Item->FID != OldID) {
    // The old children named the old ID, so they are released. Their pointers are cleared, and
    // they are neither roots nor children afterwards.
    for (TTreeItem* c : Item->FChilds)
      if (c->FParent == Item) c->FParent = nullptr;
    Item->FChilds.clear();
    // ID 0 adopts nothing, matching LinkNewItem. Items whose PID is the new ID are taken from
    // wherever they are linked.
    if (Item->FID != 0) {
      std::vector<TTreeItem*> kids;
      CollectByPID(Item->FID, kids);
      for (TTreeItem* k : kids) {
        if (k == Item) continue;
        Detach(k);
        k->FParent = Item;
        Item->FChilds.push_back(k);
      }
    }
  }
  // A new PID moves the item under the item with that ID, or into the roots when there is no such
  // item.
  if (Item->FPID != OldPID) {
    Detach(Item);
    TTreeItem* parent = Item->FPID != 0 && Item->FPID != Item->FID ? QuickFindItem(Item->FPID) : nullptr;
    AttachTo(Item, parent == Item ? nullptr : parent);
  }
}

TXMJJ* TFlatXMJJList::GetRows(int32_t Index) const { return static_cast<TXMJJ*>(GetItem(Index)); }

// ---------------------------------------------------------------------------------------------
// TXMJJ

TXMJJ::TXMJJ() { Initialize(); }

// The member types give the copy empty detail holders, zeroed working amounts, a null audit link
// and FAssigning false.
TXMJJ::TXMJJ(const TXMJJ& Other) = default;

TXMJJ::~TXMJJ() = default;

TGLJGCList* TXMJJ::GLJGCList() const { return FGLJGCList.Get(); }
TXMTZList* TXMJJ::XMTZList() const { return FXMTZList.Get(); }
TZNHSDetailList* TXMJJ::ZNHSDetailList() const { return FZNHSDetailList.Get(); }
TXMJJ_PrcAnalList* TXMJJ::XMJJ_PrcAnalList() const { return FXMJJ_PrcAnalList.Get(); }

void TXMJJ::Initialize() {
  // The fields are set here rather than only by their column defaults, so Initialize also resets a
  // reused item.
  LockPrice = false;
  DelFlag = false;
  Show = true;
  Visible = true;
  DLF = 0;
  Calculated = false;
  CalTotal = true;
  TariffExpr.clear();
  LimitPrice = 0;
  DELX = 0;
  XMTZ = kNullText;
  GZNR = kNullText;
  ZSCG = 0;
  Tariff = 100;
  CSGD_ZYLB = 0;
  HZSL = false;
  isNonCompetitive = false;
  OldGCL = 0;
  BuildArea = 0;
  DJ.fill(0);
  HJ.fill(0);
  // All factors are 1 except XS[3], which is 100, and the last three, which are 0.
  XS = {1.0, 1.0, 1.0, 100.0, 1.0, 0.0, 0.0, 0.0};
  WorkHJ().fill(0);
  // The hook runs last, so a descendant sees these defaults and may override them.
  DoInitialize();
}

void TXMJJ::SetTXMJJ_PrcAnal(const std::string& Text) {
  if (!Text.empty() || FAssigning.Value || (Manager() && Manager()->Working)) {
    FTXMJJ_PrcAnal = Text;
    return;
  }
  // Peek, so clearing never creates a price-analysis list that was never used.
  if (TXMJJ_PrcAnalList* l = FXMJJ_PrcAnalList.Peek()) l->Clear();
}

void TXMJJ::CopyAmounts(const TXMJJ& Source) {
  // Plain member copies that bypass the setter, so an empty text is copied as it is.
  DJ = Source.DJ;
  HJ = Source.HJ;
  XS = Source.XS;
  FTXMJJ_PrcAnal = Source.FTXMJJ_PrcAnal;
}

void TXMJJ::Assign(const TCustomObject* Source) {
  if (auto* s = dynamic_cast<const TXMJJ*>(Source)) {
    if (s == this) return;
    // Copying values must not clear this item's own price-analysis rows on the way.
    FAssigning.Value = true;
    try {
      CopyProps(s);
    } catch (...) {
      FAssigning.Value = false;
      throw;
    }
    FAssigning.Value = false;
    CopyAmounts(*s);
    return;
  }
  TTreeItem::Assign(Source);
}

TBaseUndoObject* TXMJJ::DoClone() const {
  auto* c = new TXMJJ(*this);
  // The copy starts with empty detail holders, and CloneChildren fills them from this item.
  c->CloneChildren(*this);
  return c;
}

void TXMJJ::UpdateChildsRelation() {
  // Call this after an ID change so detail rows follow their item. Peek leaves unused lists
  // uncreated.
  const int32_t id = ID();
  if (TGLJGCList* l = FGLJGCList.Peek())
    for (TCustomObject* o : *l)
      if (o) static_cast<TGLJGC*>(o)->XMJJ_ID = id;
  if (TXMTZList* l = FXMTZList.Peek())
    for (TCustomObject* o : *l)
      if (o) static_cast<TXMTZ*>(o)->XMJJ_ID = id;
  if (TZNHSDetailList* l = FZNHSDetailList.Peek())
    for (TCustomObject* o : *l)
      if (o) static_cast<TZNHSDetail*>(o)->XMJJ_ID = id;
  if (TXMJJ_PrcAnalList* l = FXMJJ_PrcAnalList.Peek())
    for (TCustomObject* o : *l)
      if (o) static_cast<TXMJJ_PrcAnal*>(o)->XMJJ_ID = id;
}

std::string TXMJJ::GetExtendInfo(std::string_view Key) const {
  // Keys are compared upper-cased inside brackets, as SetExtendInfo stores them. For example, with
  // "[A]1|[B]x" and key "b", the head is "[B]" and the result is "x".
  const std::string head = "[" + UpperCase(Key) + "]";
  size_t start = 0;
  const std::string& s = ExtendInfos;
  // Using <= also visits the empty segment after a trailing '|'; start then becomes size()+1 and
  // the loop ends.
  while (start <= s.size()) {
    size_t end = s.find('|', start);
    if (end == std::string::npos) end = s.size();
    std::string_view entry(s.data() + start, end - start);
    // The first matching entry wins. A missing key and an empty value both give an empty string.
    if (!entry.empty() && entry.substr(0, head.size()) == head) return std::string(entry.substr(head.size()));
    start = end + 1;
  }
  return std::string();
}

void TXMJJ::SetExtendInfo(std::string_view Key, std::string_view Value) {
  // The store has no escapes: these characters would split or merge entries.
  if (Key.find_first_of("[]|") != std::string_view::npos)
    throw Exception("TXMJJ.SetExtendInfo: the key may not contain '[', ']' or '|': " + std::string(Key));
  if (Value.find('|') != std::string_view::npos)
    throw Exception("TXMJJ.SetExtendInfo: the value may not contain '|': " + std::string(Value));
  const std::string head = "[" + UpperCase(Key) + "]";
  std::vector<std::string> entries;
  size_t start = 0;
  // Splits into entries and drops empty segments, so "||" or a leading '|' disappears on rewrite.
  while (start <= ExtendInfos.size()) {
    size_t end = ExtendInfos.find('|', start);
    if (end == std::string::npos) end = ExtendInfos.size();
    if (end > start) entries.push_back(ExtendInfos.substr(start, end - start));
    start = end + 1;
  }
  bool replaced = false;
  for (std::string& e : entries) {
    // Replaces the first match in place, keeping the order of entries. For example, "[A]1||[B]2"
    // with ("a", "9") becomes "[A]9|[B]2".
    if (e.compare(0, head.size(), head) == 0) {
      e = head + std::string(Value);
      replaced = true;
      break;
    }
  }
  // A new key is appended; on an empty store the result is just "[A]9".
  if (!replaced) entries.push_back(head + std::string(Value));
  std::string joined;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i) joined += '|';
    joined += entries[i];
  }
  ExtendInfos = std::move(joined);
}

void TXMJJ::LoadFromXMJJ(TDataSet* DataSet) {
  if (!DataSet) return;
  // A null data set is ignored. The property count limits loading to this class's published
  // properties.
  LoadRecordFromDataSet(this, DataSet, GetPropertyCount());
  // For the three item kinds compared here, DJ[0] as loaded overrides Tariff.
  if (ZMLX == ZMLX_FY.Code || ZMLX == ZMLX_CLGZF.Code || ZMLX == ZMLX_LXXMF.Code) Tariff = DJ[0];
}

void TXMJJ::WriteToXMJJ(TDataSet* DataSet) {
  if (!DataSet) return;
  WriteRecordToDataSet(this, DataSet, GetPropertyCount());
}

void TXMJJ::WriteToSysXMJJ(TCustomObject* Record) const { CopyRecordByName(this, Record, GetPropertyCount()); }

TCustomObjList& TXMJJ::DetailList(int32_t ListIndex) const {
  // Kinds outside 0..3 raise an error before DeclaredList is asked.
  if (ListIndex < 0 || ListIndex >= kDetailKinds) RaiseUndoError("TXMJJ no such list");
  return DeclaredList(ListIndex, "TXMJJ no such list");
}

TCustomObjList* TXMJJ::PeekDetail(int32_t ListIndex) const {
  // The order of these cases matches SHARERT_CHILDREN_TXMJJ: 0 resource components, 1 features, 2
  // replacement details, 3 price analysis.
  switch (ListIndex) {
    case 0: return FGLJGCList.Peek();
    case 1: return FXMTZList.Peek();
    case 2: return FZNHSDetailList.Peek();
    case 3: return FXMJJ_PrcAnalList.Peek();
    default: return nullptr;
  }
}

// Walks of the whole tree ask every item for its lists; a list never used stays uncreated and
// counts as empty.
TCustomObjList* TXMJJ::PeekChild(const TBaseUndoObject* Item, int32_t Kind) {
  auto* x = static_cast<const TXMJJ*>(Item);
  // Kinds from kDetailKinds on belong to descendant classes and are read from their declared child
  // lists.
  return Kind < kDetailKinds ? x->PeekDetail(Kind) : x->ChildLists().Lists[Kind].Get(Item);
}

// ---------------------------------------------------------------------------------------------
// TXMJJList

TXMJJList::TXMJJList() : TFlatXMJJList(true) {
  // The list owns its items and orders them with CompareSequence; tree mode follows
  // STRUCTURAL_TABLE.
  SetDefaultClass(TXMJJ::StaticClass());
  SetComparer(&CompareSequence);
  SetUseTree(STRUCTURAL_TABLE);
}

TXMJJList::~TXMJJList() { TXMJJList::Clear(); }

int32_t TXMJJList::Add(TCustomObject* Item) {
  // A null item is rejected with -1 and is not added.
  if (!Item) return -1;
  if (Updating()) {
    // During a bulk change the item is appended and its new last index returned; EndUpdate's sort
    // puts it in place.
    Insert(Count(), Item);
    return Count() - 1;
  }
  return TFlatXMJJList::Add(Item);
}

void TXMJJList::Clear() {
  // Swapping with empty vectors also frees their storage.
  TIndex().swap(FIDIndex);
  TIndex().swap(FPIDIndex);
  // FBulkDelete makes Notify skip a per-item index search for each freed item, as the indexes are
  // already empty. The flag is reset on both paths.
  FBulkDelete = true;
  try {
    TFlatXMJJList::Clear();
  } catch (...) {
    FBulkDelete = false;
    throw;
  }
  FBulkDelete = false;
}

namespace {

using TIndex = TXMJJList::TIndex;
using TIndexEntry = TXMJJList::TIndexEntry;

// The first position whose key is not below k. UpperBound gives the first position above k; with
// keys [1,3,3,5] and k=3 they give 1 and 3.
size_t LowerBound(const TIndex& v, int32_t k) {
  return size_t(std::lower_bound(v.begin(), v.end(), k, [](const TIndexEntry& e, int32_t x) { return e.Key < x; }) -
                v.begin());
}
size_t UpperBound(const TIndex& v, int32_t k) {
  return size_t(std::upper_bound(v.begin(), v.end(), k, [](int32_t x, const TIndexEntry& e) { return x < e.Key; }) -
                v.begin());
}

void IndexAdd(TIndex& Index, int32_t Key, TXMJJ* Item) {
  // Inserting at the upper bound puts a new entry after the entries with an equal key, keeping
  // them in indexing order.
  Index.insert(Index.begin() + std::ptrdiff_t(UpperBound(Index, Key)), TIndexEntry{Key, Item});
}

void IndexDrop(TIndex& Index, int32_t Key, const TXMJJ* Item) {
  // Looks among the entries under the current key first, then erases the one that holds this
  // pointer.
  for (size_t i = LowerBound(Index, Key); i < Index.size() && Index[i].Key == Key; ++i)
    if (Index[i].Item == Item) {
      Index.erase(Index.begin() + std::ptrdiff_t(i));
      return;
    }
  // Not under the key it has now (it changed behind the list's back): find it anyway.
  auto it = std::find_if(Index.begin(), Index.end(), [Item](const TIndexEntry& e) { return e.Item == Item; });
  if (it != Index.end()) Index.erase(it);
}

void SortIndex(TIndex& Index) {
  // A stable sort, so equal keys keep list order.
  std::stable_sort(Index.begin(), Index.end(), [](const TIndexEntry& a, const TIndexEntry& b) { return a.Key < b.Key; });
}

}  // namespace

void TXMJJList::IndexInsert(TXMJJ* Item) {
  IndexAdd(FIDIndex, Item->ID(), Item);
  IndexAdd(FPIDIndex, Item->PID(), Item);
}

void TXMJJList::IndexRemove(TXMJJ* Item) {
  IndexDrop(FIDIndex, Item->ID(), Item);
  IndexDrop(FPIDIndex, Item->PID(), Item);
}

void TXMJJList::RebuildIndexes() {
  FIDIndex.clear();
  FPIDIndex.clear();
  // Null slots are skipped, so the indexes can then be shorter than Count(); NewID checks for
  // this.
  FIDIndex.reserve(size_t(Count()));
  FPIDIndex.reserve(size_t(Count()));
  for (TCustomObject* o : *this) {
    if (!o) continue;
    auto* x = static_cast<TXMJJ*>(o);
    FIDIndex.push_back({x->ID(), x});
    FPIDIndex.push_back({x->PID(), x});
  }
  SortIndex(FIDIndex);
  SortIndex(FPIDIndex);
}

void TXMJJList::Notify(TCustomObject* Ptr, TListNotification Action) {
  // While updating, the indexes are empty and are rebuilt at EndUpdate, so they are left alone.
  if (Ptr && !Updating()) {
    auto* x = static_cast<TXMJJ*>(Ptr);
    // The index is updated before the base Notify, so tree linking, which collects children
    // through the PID index, already sees the new item. LinkNewItem skips the item itself.
    if (Action == TListNotification::lnAdded) IndexInsert(x);
    else if (Action == TListNotification::lnExtracted || !FBulkDelete) IndexRemove(x);
  }
  TFlatXMJJList::Notify(Ptr, Action);
}

void TXMJJList::ItemKeyChanging(TTreeItem* Item) {
  // Entries are removed under the old keys while these still hold.
  if (!Updating()) IndexRemove(static_cast<TXMJJ*>(Item));
}

void TXMJJList::ItemKeyChanged(TTreeItem* Item, int32_t OldID, int32_t OldPID) {
  // Re-indexed under the new keys before the base relinks, because the base's CollectByPID reads
  // the PID index.
  if (!Updating()) IndexInsert(static_cast<TXMJJ*>(Item));
  TFlatXMJJList::ItemKeyChanged(Item, OldID, OldPID);
}

std::pair<size_t, size_t> TXMJJList::PIDRange(int32_t Pid) const {
  return {LowerBound(FPIDIndex, Pid), UpperBound(FPIDIndex, Pid)};
}

void TXMJJList::CollectByPID(int32_t Id, std::vector<TTreeItem*>& Out) {
  // During a bulk change the PID index is empty, so this falls back to the base scan.
  if (Updating()) return TFlatXMJJList::CollectByPID(Id, Out);
  auto [b, e] = PIDRange(Id);
  // Entries come in indexing order.
  for (size_t i = b; i < e; ++i) Out.push_back(FPIDIndex[i].Item);
}

TXMJJ* TXMJJList::Get_XMJJ(int32_t Id) const {
  if (Updating()) {
    for (TCustomObject* o : *this)
      if (o && static_cast<TXMJJ*>(o)->ID() == Id) return static_cast<TXMJJ*>(o);
    return nullptr;
  }
  // With duplicate IDs the lower bound returns the entry indexed first.
  size_t i = LowerBound(FIDIndex, Id);
  return i < FIDIndex.size() && FIDIndex[i].Key == Id ? FIDIndex[i].Item : nullptr;
}

TXMJJ* TXMJJList::Get_PXMJJ(const TXMJJ* Item) const {
  if (!Item) return nullptr;
  // In tree mode the parent pointer is returned, which is null for roots and unlinked items.
  if (LinksItems()) return static_cast<TXMJJ*>(Item->Parent());
  if (Item->PID() == 0) return nullptr;
  return Get_XMJJ(Item->PID());
}

int32_t TXMJJList::NewID() const {
  int64_t m = 0;
  // The ID index's last key is used only when the index is live and holds one entry per slot.
  // Otherwise a scan runs, which also covers null slots and bulk changes.
  if (!Updating() && FIDIndex.size() == size_t(Count())) {
    // Because m starts at 0, negative IDs count as 0. The 64-bit value is handed to NextIdAfter.
    if (!FIDIndex.empty()) m = FIDIndex.back().Key;
  } else {
    for (TCustomObject* o : *this)
      if (o) m = std::max<int64_t>(m, static_cast<TXMJJ*>(o)->ID());
  }
  return NextIdAfter(m);
}

int32_t TXMJJList::MaxInGroup(int32_t FBID, bool Lrsx) const {
  int64_t m = 0;
  // A scan of the whole list. Starting from 0 makes the result at least 1; for example, group {1,
  // 5, 6} with LRSX 4 and 9 gives 10.
  for (TCustomObject* o : *this) {
    auto* x = static_cast<TXMJJ*>(o);
    if (x && SameDivisionGroup(x->FBID, FBID)) m = std::max<int64_t>(m, Lrsx ? x->LRSX : x->Sequence);
  }
  // The clamp keeps the +1 inside int32_t.
  if (m >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return int32_t(m + 1);
}

int32_t TXMJJList::GetMaxLRSX(int32_t FBID) const { return MaxInGroup(FBID, true); }
int32_t TXMJJList::GetMaxXSSX(int32_t FBID) const { return MaxInGroup(FBID, false); }

void TXMJJList::CollectChildren(int32_t Id, std::vector<TXMJJ*>& Out) const {
  // Only an item that is both deleted and hidden is dropped.
  auto keep = [](const TXMJJ* x) { return !(x->DelFlag && !x->Show); };
  if (Updating()) {
    for (TCustomObject* o : *this) {
      auto* x = static_cast<TXMJJ*>(o);
      if (x && x->PID() == Id && keep(x)) Out.push_back(x);
    }
  } else {
    auto [b, e] = PIDRange(Id);
    for (size_t i = b; i < e; ++i)
      if (keep(FPIDIndex[i].Item)) Out.push_back(FPIDIndex[i].Item);
  }
  // Sorts all of Out by Sequence after collecting.
  std::stable_sort(Out.begin(), Out.end(), BySequence);
}

void TXMJJList::LoadChildren(int32_t Id, TCustomObjList* List) const {
  if (!List) return;
  CheckResultList(List);
  // In tree mode the result is unfiltered and keeps the child link order.
  if (LinksItems()) {
    List->Clear();
    if (TXMJJ* p = Get_XMJJ(Id))
      for (TTreeItem* c : p->Childs()) List->Add(c);
    return;
  }
  // Without tree mode, Id 0 returns before clearing, so List keeps what it held.
  if (Id == 0) return;
  List->Clear();
  std::vector<TXMJJ*> kids;
  CollectChildren(Id, kids);
  List->SetCapacity(int32_t(kids.size()));
  for (TXMJJ* k : kids) List->Add(k);
}

void TXMJJList::LoadChildren(const TXMJJ* Item, TCustomObjList* List) const {
  if (Item) LoadChildren(Item->ID(), List);
}

void TXMJJList::LoadChildrenID(int32_t Id, std::vector<int32_t>& Ids) const {
  TCustomObjList tmp(false);
  LoadChildren(Id, &tmp);
  // Mirrors LoadChildren: Ids is left as it was for Id 0 without tree mode, and is otherwise
  // replaced.
  if (Id == 0 && !LinksItems()) return;
  Ids.clear();
  for (TCustomObject* o : tmp) Ids.push_back(static_cast<TXMJJ*>(o)->ID());
}

void TXMJJList::LoadChildrenID(const TXMJJ* Item, std::vector<int32_t>& Ids) const {
  if (Item) LoadChildrenID(Item->ID(), Ids);
}

void TXMJJList::LoadAllChildren(int32_t Id, TCustomObjList* List, bool All) const {
  if (!List) return;
  CheckResultList(List);
  // Seeded with List's current items, so none is appended twice.
  std::unordered_set<const TCustomObject*> listed(List->begin(), List->end());
  std::unordered_set<const TCustomObject*> visited;
  // Each frame holds the children of one item and the next one to descend into. A child the
  // list already holds is not appended again but still descended into; a child met before in
  // this walk is not, so a damaged, cyclic tree ends.
  struct Frame {
    std::vector<TXMJJ*> kids;
    size_t next = 0;
    bool all;
  };
  TCustomObjList scratch(false);
  auto enter = [&](int32_t id, bool all, std::vector<Frame>& stack) {
    LoadChildren(id, &scratch);
    Frame f;
    f.all = all;
    // LoadChildren leaves the scratch list untouched for Id 0, so the previous frame's children
    // are cleared here.
    if (id == 0 && !LinksItems()) scratch.Clear();
    for (TCustomObject* o : scratch) {
      if (!visited.insert(o).second) continue;
      if (listed.insert(o).second) List->Add(o);
      f.kids.push_back(static_cast<TXMJJ*>(o));
    }
    stack.push_back(std::move(f));
  };
  std::vector<Frame> stack;
  // Only the top frame uses All; every deeper frame uses true, so only Id's direct children whose
  // ZMLX is ZMLX_FB.Code are listed without descending.
  enter(Id, All, stack);
  while (!stack.empty()) {
    // f is not used after enter, which may reallocate the stack.
    Frame& f = stack.back();
    if (f.next >= f.kids.size()) {
      stack.pop_back();
      continue;
    }
    TXMJJ* c = f.kids[f.next++];
    if (!f.all && c->ZMLX == ZMLX_FB.Code) continue;
    enter(c->ID(), true, stack);
  }
}

void TXMJJList::LoadAllChildren(const TXMJJ* Item, TCustomObjList* List, bool All) const {
  if (Item) LoadAllChildren(Item->ID(), List, All);
}

void TXMJJList::LoadAllChildrenID(int32_t Id, std::vector<int32_t>& Ids) const {
  std::unordered_set<const TXMJJ*> seen;
  TCustomObjList scratch(false);
  struct Frame {
    std::vector<TXMJJ*> kids;
    size_t next = 0;
  };
  // Id 0 without tree mode yields no children, rather than the scratch list's stale contents.
  auto children = [&](int32_t id) {
    Frame f;
    if (id == 0 && !LinksItems()) return f;
    LoadChildren(id, &scratch);
    for (TCustomObject* o : scratch)
      if (seen.insert(static_cast<TXMJJ*>(o)).second) f.kids.push_back(static_cast<TXMJJ*>(o));
    return f;
  };
  std::vector<Frame> stack;
  stack.push_back(children(Id));
  // A pre-order walk that appends to Ids without clearing. For example, if 1 has children 2 and 3
  // in that Sequence order and 2 has child 4, the result is 2, 4, 3.
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next >= f.kids.size()) {
      stack.pop_back();
      continue;
    }
    TXMJJ* c = f.kids[f.next++];
    Ids.push_back(c->ID());
    stack.push_back(children(c->ID()));
  }
}

void TXMJJList::LoadAllChildrenID(const TXMJJ* Item, std::vector<int32_t>& Ids) const {
  if (Item) LoadAllChildrenID(Item->ID(), Ids);
}

bool TXMJJList::HasChild(const TXMJJ* Item) const {
  if (!Item) return false;
  // In tree mode, any linked child counts.
  if (LinksItems()) return !Item->Childs().empty();
  if (Updating()) {
    for (TCustomObject* o : *this) {
      auto* x = static_cast<TXMJJ*>(o);
      // An item naming itself as parent is not its own child.
      if (x && x->PID() == Item->ID() && x->ID() != Item->ID()) return true;
    }
    return false;
  }
  auto [b, e] = PIDRange(Item->ID());
  for (size_t i = b; i < e; ++i)
    if (FPIDIndex[i].Item->ID() != Item->ID()) return true;
  return false;
}

bool TXMJJList::HasChildEx(const TXMJJ* Item) const {
  if (!Item) return false;
  // Only children that are not deleted and are totalled count.
  auto counts = [](const TXMJJ* x) { return !x->DelFlag && x->CalTotal; };
  if (LinksItems()) {
    for (TTreeItem* c : Item->Childs())
      if (counts(static_cast<TXMJJ*>(c))) return true;
    return false;
  }
  if (Updating()) {
    for (TCustomObject* o : *this) {
      auto* x = static_cast<TXMJJ*>(o);
      if (x && x->PID() == Item->ID() && x->ID() != Item->ID() && counts(x)) return true;
    }
    return false;
  }
  auto [b, e] = PIDRange(Item->ID());
  for (size_t i = b; i < e; ++i) {
    const TXMJJ* x = FPIDIndex[i].Item;
    if (x->ID() != Item->ID() && counts(x)) return true;
  }
  return false;
}

void TXMJJList::AllDescendants(const TXMJJ* Item, std::vector<TXMJJ*>& Out) const {
  // Seeding the set with Out and Item keeps both from being appended again; Item itself is never
  // appended.
  std::unordered_set<const TXMJJ*> seen(Out.begin(), Out.end());
  seen.insert(Item);
  std::vector<const TXMJJ*> todo{Item};
  while (!todo.empty()) {
    const TXMJJ* x = todo.back();
    todo.pop_back();
    auto take = [&](TCustomObject* o) {
      auto* c = static_cast<TXMJJ*>(o);
      if (c && seen.insert(c).second) {
        Out.push_back(c);
        todo.push_back(c);
      }
    };
    if (LinksItems()) {
      // The order is last-in first-out, not by Sequence, and nothing is filtered.
      for (TTreeItem* c : x->Childs()) take(c);
    } else if (Updating()) {
      for (TCustomObject* o : *this)
        if (o && static_cast<TXMJJ*>(o)->PID() == x->ID()) take(o);
    } else {
      auto [b, e] = PIDRange(x->ID());
      for (size_t i = b; i < e; ++i) take(FPIDIndex[i].Item);
    }
  }
}

void TXMJJList::DeleteXMJJ(TXMJJ* Item) {
  if (!Item) return;
  std::vector<TXMJJ*> doomed{Item};
  AllDescendants(Item, doomed);
  std::unordered_set<const TCustomObject*> set(doomed.begin(), doomed.end());
  // One flag per slot position, for RemoveFlagged.
  std::vector<char> flags(size_t(Count()), 0);
  bool any = false;
  for (int32_t i = 0; i < Count(); ++i)
    if (set.count(At(i))) flags[size_t(i)] = 1, any = true;
  // Returns when none of the items is held by this list.
  if (!any) return;
  // Drop the doomed items from the indexes in one pass while they still exist, then remove
  // them from the list without per-item index searches.
  if (!Updating())
    for (TIndex* index : {&FIDIndex, &FPIDIndex})
      index->erase(std::remove_if(index->begin(), index->end(),
                                  [&set](const TIndexEntry& e) { return set.count(e.Item) != 0; }),
                   index->end());
  // Stops Notify from searching the indexes again for each freed item; the flag is reset on both
  // paths.
  FBulkDelete = true;
  try {
    RemoveFlagged(flags);
  } catch (...) {
    FBulkDelete = false;
    throw;
  }
  FBulkDelete = false;
}

int32_t TXMJJList::GetXmjjLevel(TXMJJ* Item) {
  // A null item gives -2147483647.
  if (!Item) return -2147483647;
  std::vector<TXMJJ*> chain{Item};
  std::unordered_set<const TXMJJ*> seen{Item};
  for (TXMJJ* cur = Item;;) {
    if (cur->PID() == 0 || cur->PID() == cur->ID()) break;
    TXMJJ* p = Get_PXMJJ(cur);
    if (!p || !seen.insert(p).second) break;  // missing parent, or a cycle: a root here
    chain.push_back(p);
    cur = p;
  }
  const int32_t depth = int32_t(chain.size()) - 1;
  // Only ancestors get Level; the item itself does not. For example, with chain Item, P, R the
  // depth is 2, P gets Level 1 and R gets Level 0.
  for (size_t i = 1; i < chain.size(); ++i) chain[i]->Level = depth - int32_t(i);
  return depth;
}

TXMJJ* TXMJJList::XMJJByUndoId(int32_t UndoId) const {
  // Id() is the undo identifier, not the record's ID().
  for (TCustomObject* o : *this)
    if (o && static_cast<TXMJJ*>(o)->Id() == UndoId) return static_cast<TXMJJ*>(o);
  return nullptr;
}

void TXMJJList::BeginUpdate() {
  // Only the outermost call does the work. Scans take over for look-ups while Updating().
  if (FUpdateCount++ > 0) return;
  SetUseTree(false);
  FIDIndex.clear();
  FPIDIndex.clear();
}

void TXMJJList::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored.
  if (FUpdateCount == 0 || --FUpdateCount > 0) return;
  SortBySequence();
  // The indexes are rebuilt before tree mode comes back, because SetUseTree finds parents through
  // Get_XMJJ.
  RebuildIndexes();
  SetUseTree(STRUCTURAL_TABLE);
}

void TXMJJList::SortBySequence() {
  const int32_t n = Count();
  std::vector<int32_t> perm(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) perm[size_t(i)] = i;
  // The sort is stable, so equal Sequence keeps the current order, and null slots move to the end.
  std::stable_sort(perm.begin(), perm.end(), [this](int32_t a, int32_t b) { return CompareSequence(At(a), At(b)) < 0; });
  // Position i receives the entry now at perm[i]; each cycle of the permutation is walked
  // with exchanges, so the list is reordered in place without notifications.
  std::vector<char> done(size_t(n), 0);
  // For example, perm [2,0,1]: Exchange(0,2) and then Exchange(2,1) leave the old slots 2, 0 and 1
  // at positions 0, 1 and 2.
  for (int32_t i = 0; i < n; ++i) {
    if (done[size_t(i)]) continue;
    done[size_t(i)] = 1;
    int32_t cur = i;
    while (!done[size_t(perm[size_t(cur)])]) {
      int32_t next = perm[size_t(cur)];
      Exchange(cur, next);
      done[size_t(next)] = 1;
      cur = next;
    }
  }
}

void TXMJJList::FullSort() {
  SortBySequence();
  // During a bulk change the indexes stay empty until EndUpdate.
  if (!Updating()) RebuildIndexes();
}

void TXMJJList::ResetIDPIDList() { RebuildIndexes(); }

void TXMJJList::CloneItemsFrom(const TXMJJList& Source) {
  // Tree mode and the indexes are suspended while cloning, so each insert skips linking and index
  // work. Both are restored on the throwing path as well.
  const bool tree = UseTree();
  SetUseTree(false);
  ++FUpdateCount;
  try {
    SetCapacity(Count() + Source.Count());
    for (TCustomObject* o : Source) Insert(Count(), o ? static_cast<TXMJJ*>(o)->Clone() : nullptr);
  } catch (...) {
    --FUpdateCount;
    RebuildIndexes();
    SetUseTree(tree);
    throw;
  }
  --FUpdateCount;
  // Inside an outer bulk change the rebuild is left to its EndUpdate.
  if (!Updating()) RebuildIndexes();
  SetUseTree(tree);
}

// GLJGCList() creates the list for any item that had none, so afterwards every item has one.
void TXMJJList::SetGLJHZList(TGLJHZList* Value) {
  for (TCustomObject* o : *this)
    if (o) static_cast<TXMJJ*>(o)->GLJGCList()->SetGLJHZList(Value);
}

}  // namespace sharert
