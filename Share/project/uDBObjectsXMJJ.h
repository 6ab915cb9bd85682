// The budget items of a unit project: one flat list of TXMJJ records (sections, bill items,
// quota items, fees...) linked into a tree by ID and PID. TXMJJList keeps an ID index and a
// PID index beside itself for bisection look-ups and can also keep parent and child pointers
// (tree mode). Each item owns four detail lists: resource components, item features,
// replacement details and price-analysis rows.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Share/project/uDBObjectsGLJ.h"
#include "Share/project/uXMJJColumns.h"
#include "Share/undo/UndoClasses.h"

namespace sharert {

class TDataSet;
class TTreeList;
class TXMJJ;
class TXMJJList;
class TXMTZList;
class TZNHSDetailList;
class TXMJJ_PrcAnalList;

// ---------------------------------------------------------------------------------------------
// Tree items and tree lists

// A record with an identifier and its parent's identifier (0 for a root). While it belongs to
// a tree list in tree mode it also holds its parent and child pointers.
#define SHARERT_COLUMNS_TTREEITEM(X)   \
  X(field, int32_t, ID, 0, ckInteger)  \
  X(field, int32_t, PID, 0, ckInteger)
class TTreeItem : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TTreeItem, TBaseUndoObject)
  SHARERT_COLUMNS(TTreeItem, SHARERT_COLUMNS_TTREEITEM)
public:
  TTreeItem() = default;
  // Children lose their parent pointer; the item leaves its parent's child list and the
  // owner's root list.
  ~TTreeItem() override;

  int32_t ID() const { return FID; }
  // Keeps the owner's indexes and, in tree mode, its links in step with the new value.
  void SetID(int32_t Value);
  int32_t PID() const { return FPID; }
  void SetPID(int32_t Value);

  TTreeItem* Parent() const { return FParent; }
  TTreeList* Owner() const { return FOwner; }
  const std::vector<TTreeItem*>& Childs() const { return FChilds; }

  TBaseUndoObject* DoClone() const override;

protected:
  // A copy takes ID and PID, never the links.
  TTreeItem(const TTreeItem& Other) : TBaseUndoObject(Other), FID(Other.FID), FPID(Other.FPID) {}

private:
  friend class TTreeList;
  TTreeItem* FParent = nullptr;
  TTreeList* FOwner = nullptr;
  std::vector<TTreeItem*> FChilds;
};

// A list of tree items. In tree mode (UseTree) every item it owns is linked under its parent
// or into the root list; lists that do not own their items (indexes, results) never link, as
// an item can sit in one tree only.
class TTreeList : public TCustomObjList {
public:
  explicit TTreeList(bool AOwnsObjects = true) : TCustomObjList(AOwnsObjects) {}
  ~TTreeList() override;
  TCustomObjList* NewList() const override { return new TTreeList(true); }

  void Clear() override;
  // The first item whose ID equals Id; none when absent.
  virtual TTreeItem* QuickFindItem(int32_t Id);
  // The items whose PID equals Id (tree mode: the child list of the item with that ID).
  virtual void GetChildList(int32_t Id, TCustomObjList* List);

  bool UseTree() const { return FUseTree; }
  // On: every item's links are rebuilt from ID and PID (an item whose parent is missing stays
  // unlinked). Off: only the flag changes.
  void SetUseTree(bool Value);
  const std::vector<TTreeItem*>& Roots() const { return FRoots; }
  TTreeItem* GetTreeItem(int32_t Index) const { return static_cast<TTreeItem*>(GetItem(Index)); }

protected:
  void Notify(TCustomObject* Ptr, TListNotification Action) override;
  // Called by TTreeItem::SetID/SetPID of an item this list owns, before and after the change.
  virtual void ItemKeyChanging(TTreeItem* Item) {}
  virtual void ItemKeyChanged(TTreeItem* Item, int32_t OldID, int32_t OldPID);
  // The items whose PID equals Id, in list order (by a scan; indexed lists do better).
  virtual void CollectByPID(int32_t Id, std::vector<TTreeItem*>& Out);
  // Tree-mode linking of an item that has just entered the list.
  void LinkNewItem(TTreeItem* Item);
  void Detach(TTreeItem* Item);  // out of its parent's child list or the root list
  void AttachTo(TTreeItem* Item, TTreeItem* Parent);  // under Parent, or into the roots
  bool LinksItems() const { return FUseTree && OwnsObjects(); }

private:
  friend class TTreeItem;
  void RemoveRoot(TTreeItem* Item);
  bool FUseTree = false;
  std::vector<TTreeItem*> FRoots;
};

// A tree list of budget items that does not own them: a result or working list.
class TFlatXMJJList : public TTreeList {
public:
  explicit TFlatXMJJList(bool AOwnsObjects = false) : TTreeList(AOwnsObjects) {}
  TCustomObjList* NewList() const override { return new TFlatXMJJList(false); }
  TXMJJ* GetRows(int32_t Index) const;
  TXMJJ* Rows(int32_t Index) const { return GetRows(Index); }
};

// ---------------------------------------------------------------------------------------------
// TXMJJ

// A detail list of a budget item, created on first use: most items have no features,
// replacement details or price analysis, and copies of an item start without rows (the
// record's DoClone clones them). Get and the destructor need the list class complete, so the
// accessors that call Get live in the implementation file.
template <class L> class TDetailListHolder {
public:
  TDetailListHolder() = default;
  TDetailListHolder(const TDetailListHolder&) {}
  TDetailListHolder& operator=(const TDetailListHolder&) = delete;
  L* Get() const {
    if (!FList) FList.reset(new L());
    return FList.get();
  }
  L* Peek() const { return FList.get(); }  // none while never used

private:
  mutable std::unique_ptr<L> FList;
};

// A member that copies of its record do not take: a copy starts from T{}.
template <class T> struct TNotCopied {
  T Value{};
  TNotCopied() = default;
  TNotCopied(const TNotCopied&) {}
  TNotCopied& operator=(const TNotCopied&) { return *this; }
};

// One budget item. Beside its published properties it carries three blocks of amounts that
// are undoable, storable properties of their own ("DJ", "DJ1".."DJ12", "HJ", "HJ1".."HJ12",
// "XS1".."XS8") and a block of working amounts that is neither stored nor copied.
#define SHARERT_COLUMNS_TXMJJ(X)                                  \
  SHARERT_COLUMNS_XMJJ_SHARED(X, ckSmallint, NotStored)           \
  X(field, std::string, TXMJJ_PrcAnal, {}, ckString)              \
  X(col, int32_t, BSGD, 0, ckInteger)                             \
  X(col, bool, ZCSD, false, ckBoolean)                            \
  X(col, bool, ZFBS, false, ckBoolean)                            \
  X(col, int32_t, FeeKind, 0, ckInteger)                          \
  X(col, double, Tariff, 100, ckFloat)                            \
  X(col, double, BaseGCL, 0, ckFloat)                             \
  X(col, std::string, BaseDW, {}, ckString)                       \
  X(col, double, DERGF, 0, ckFloat)                               \
  X(col, double, DECLF, 0, ckFloat)                               \
  X(col, double, DEJXF, 0, ckFloat)                               \
  X(col, double, SCRGF, 0, ckFloat)                               \
  X(col, double, SCCLF, 0, ckFloat)                               \
  X(col, double, SCJXF, 0, ckFloat)                               \
  X(col, int32_t, CZYSGD, 0, ckInteger)                           \
  X(col, std::string, CommentRpt, {}, ckString)                   \
  X(col, std::string, TPrcAnalTariff, {}, ckString)               \
  X(col, double, ZGJCLF, 0, ckFloat)                              \
  X(col, int32_t, CSGD_ZYLB, 0, ckInteger)                        \
  X(col, int32_t, AuditStatus, 0, ckInteger)                      \
  X(col, std::string, AuditRemark, {}, ckString)                  \
  X(col, bool, AddToJSXM, false, ckBoolean)                       \
  X(col, bool, HZSL, false, ckBoolean)                            \
  X(col, bool, isNonCompetitive, false, ckBoolean)                \
  X(col, double, OldGCL, 0, ckFloat)                              \
  X(col, double, BuildArea, 0, ckFloat)                           \
  X(col, std::string, ExtendInfos, {}, ckString)                  \
  X(col, TFloatBlock<13>, DJ, {}, Added(ckFloat))                 \
  X(col, TFloatBlock<13>, HJ, {}, Added(ckFloat))                 \
  X(col, TFloatBlock<8>, XS, {}, AddedFrom(ckFloat, 1))
// The detail lists, undo kinds 0 to 3.
#define SHARERT_CHILDREN_TXMJJ(L) L(GLJGCList) L(XMTZList) L(ZNHSDetailList) L(XMJJ_PrcAnalList)
class TXMJJ : public TTreeItem {
  SHARERT_UNDO_CLASS(TXMJJ, TTreeItem)
  // Published after ID and PID: the shared columns (XMTZ and GZNR start as kNullText), the
  // price-analysis text (see SetTXMJJ_PrcAnal) and the item's own columns. The amount blocks
  // follow the published properties: DJ[0] is "DJ", DJ[i] "DJi"; HJ likewise; XS[i] is
  // "XS(i+1)".
  SHARERT_COLUMNS(TXMJJ, SHARERT_COLUMNS_TXMJJ)
  // The detail lists are made on first use; walks of the whole tree see them through PeekChild.
  SHARERT_CHILD_KINDS(TXMJJ, SHARERT_CHILDREN_TXMJJ, 0, &TXMJJ::PeekChild, "TXMJJ no such list", "TXMJJ no such list",
                      "DeleteListObject ")
public:
  static constexpr int32_t kDetailKinds = 4;
  static constexpr int32_t kPriceParts = 13;  // DJ, DJ1..DJ12 and HJ, HJ1..HJ12
  static constexpr int32_t kFactors = 8;      // XS1..XS8
  static constexpr int32_t kAmountProps = 2 * kPriceParts + kFactors;
  static constexpr const char* kNullText = "This is a null String!!";

  TXMJJ();
  ~TXMJJ() override;

  // Working amounts of the calculators: not stored, not copied, not undone.
  std::array<double, kPriceParts>& WorkHJ() { return FWorkHJ.Value; }
  const std::array<double, kPriceParts>& WorkHJ() const { return FWorkHJ.Value; }

  const std::string& GetTXMJJ_PrcAnal() const { return FTXMJJ_PrcAnal; }
  // A non-empty text is stored; an empty one clears the price-analysis list instead and the
  // stored text stays. While the undo manager replays, and while Assign copies, the text is
  // stored as it comes.
  void SetTXMJJ_PrcAnal(const std::string& Text);

  // Defaults of a new item, then the DoInitialize hook.
  void Initialize();
  virtual void DoInitialize() {}

  // The four detail lists (created on first use).
  TGLJGCList* GLJGCList() const;
  TXMTZList* XMTZList() const;
  TZNHSDetailList* ZNHSDetailList() const;
  TXMJJ_PrcAnalList* XMJJ_PrcAnalList() const;
  // The run-time link to the counterpart in the other copy of a review (not copied).
  TXMJJ* AuditXMJJ() const { return FAuditXMJJ.Value; }
  void SetAuditXMJJ(TXMJJ* Value) { FAuditXMJJ.Value = Value; }

  // Every published property and the amount blocks (not the detail lists).
  void Assign(const TCustomObject* Source) override;
  TBaseUndoObject* DoClone() const override;
  // Sets XMJJ_ID of every row of the four detail lists to the item's ID.
  void UpdateChildsRelation();

  // Extension values: "[KEY]value" entries joined by "|", keys upper-cased. A key holding "[",
  // "]" or "|", or a value holding "|", cannot be stored and raises an exception.
  std::string GetExtendInfo(std::string_view Key) const;
  void SetExtendInfo(std::string_view Key, std::string_view Value);

  // The legacy item table: every published column present and the amount columns; fees,
  // purchase costs and sundry costs then take Tariff from DJ.
  void LoadFromXMJJ(TDataSet* DataSet);
  // Appends a row with the same columns (those the data set has) and posts it.
  void WriteToXMJJ(TDataSet* DataSet);
  // Copies the published properties into a supplementary-library item that has them (by name).
  void WriteToSysXMJJ(TCustomObject* Record) const;

  // The detail list of a child kind; raises "TXMJJ no such list" for another kind.
  TCustomObjList& DetailList(int32_t ListIndex) const;
  // The same without creating it: none for a list never used (or another kind). Readers that
  // walk every item (savers, gatherers) use this to leave unused lists uncreated.
  TCustomObjList* PeekDetail(int32_t ListIndex) const;

protected:
  // The list of a kind as it is, for ChildList: the detail lists never made by a reader, then
  // the kinds a descendant adds.
  static TCustomObjList* PeekChild(const TBaseUndoObject* Item, int32_t Kind);
  // Every value (published properties, amounts, the price-analysis text); no detail rows, no
  // working amounts, no audit link. DoClone adds clones of the detail rows.
  TXMJJ(const TXMJJ& Other);
  // Copies the amounts (and the price-analysis text as it is) from Source.
  void CopyAmounts(const TXMJJ& Source);

private:
  TDetailListHolder<TGLJGCList> FGLJGCList;
  TDetailListHolder<TXMTZList> FXMTZList;
  TDetailListHolder<TZNHSDetailList> FZNHSDetailList;
  TDetailListHolder<TXMJJ_PrcAnalList> FXMJJ_PrcAnalList;
  TNotCopied<std::array<double, kPriceParts>> FWorkHJ;
  TNotCopied<TXMJJ*> FAuditXMJJ;
  TNotCopied<bool> FAssigning;
};

// ---------------------------------------------------------------------------------------------
// TXMJJList

// The project's budget items, ordered by Sequence, with an ID index and a PID index kept in
// step on every insertion, deletion and change of ID or PID (outside a bulk change).
class TXMJJList : public TFlatXMJJList {
public:
  TXMJJList();
  ~TXMJJList() override;
  TCustomObjList* NewList() const override { return new TXMJJList(); }

  // While a bulk change is under way an added item is appended.
  int32_t Add(TCustomObject* Item) override;
  // Empties both indexes, then the list (freeing the items).
  void Clear() override;

  // By bisection in the ID index (a scan during a bulk change); none when absent.
  TXMJJ* Get_XMJJ(int32_t Id) const;
  TTreeItem* QuickFindItem(int32_t Id) override { return Get_XMJJ(Id); }
  // Tree mode: the parent pointer; else the item of its PID. None for a root.
  TXMJJ* Get_PXMJJ(const TXMJJ* Item) const;
  // 1 + the largest ID (IDs below 1 count as 0).
  int32_t NewID() const;
  // 1 + the largest LRSX / Sequence in the item's division group; 1 when there is none.
  int32_t GetMaxLRSX(int32_t FBID) const;
  int32_t GetMaxXSSX(int32_t FBID) const;

  // Clears List and fills it with the children of Id ordered by Sequence; a deleted, hidden
  // child (DelFlag and not Show) is left out. Id 0 leaves List untouched. Tree mode: the
  // child list of the item with that ID, unfiltered.
  void LoadChildren(int32_t Id, TCustomObjList* List) const;
  void LoadChildren(const TXMJJ* Item, TCustomObjList* List) const;
  void LoadChildrenID(int32_t Id, std::vector<int32_t>& Ids) const;
  void LoadChildrenID(const TXMJJ* Item, std::vector<int32_t>& Ids) const;
  // Appends the descendants of Id that List does not hold yet: the children, then each
  // child's descendants; with All false a section child is listed but not descended into.
  void LoadAllChildren(int32_t Id, TCustomObjList* List, bool All) const;
  void LoadAllChildren(const TXMJJ* Item, TCustomObjList* List, bool All) const;
  // Appends the IDs of all descendants, depth first (each child followed by its subtree).
  void LoadAllChildrenID(int32_t Id, std::vector<int32_t>& Ids) const;
  void LoadAllChildrenID(const TXMJJ* Item, std::vector<int32_t>& Ids) const;
  void GetChildList(int32_t Id, TCustomObjList* List) override { LoadChildren(Id, List); }

  // Whether another item names this one as parent; HasChildEx counts only children that are
  // not deleted and are totalled.
  bool HasChild(const TXMJJ* Item) const;
  bool HasChildEx(const TXMJJ* Item) const;
  // Removes Item and its whole subtree (children marked deleted and hidden included).
  void DeleteXMJJ(TXMJJ* Item);
  // Depth of the item (0 for a root, an item that is its own parent or whose parent is
  // missing); sets each ancestor's Level on the way. -2147483647 for none.
  int32_t GetXmjjLevel(TXMJJ* Item);
  // The first item whose undo identifier is UndoId (a scan).
  TXMJJ* XMJJByUndoId(int32_t UndoId) const;

  // Bulk changes: between BeginUpdate and EndUpdate additions append and the indexes and tree
  // mode rest; EndUpdate sorts the list by Sequence and rebuilds the indexes. Brackets nest.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return FUpdateCount > 0; }
  // Sorts the list by Sequence (stable) and both indexes by their keys.
  void FullSort();
  // Rebuilds both indexes from the list.
  void ResetIDPIDList();
  // Appends clones of Source's items in Source's order (no re-sort), then rebuilds the
  // indexes: the copy an undo snapshot needs, equal to the source entry by entry.
  void CloneItemsFrom(const TXMJJList& Source);
  // Points every composition row of every item at this summary list.
  void SetGLJHZList(TGLJHZList* Value);

  // The indexes: entries sorted by their key (the item's ID, or PID), equal keys in the order
  // they were indexed. The key sits beside the item so that a bisection stays in the index.
  struct TIndexEntry {
    int32_t Key;
    TXMJJ* Item;
  };
  using TIndex = std::vector<TIndexEntry>;
  const TIndex& IDIndex() const { return FIDIndex; }
  const TIndex& PIDIndex() const { return FPIDIndex; }

protected:
  void Notify(TCustomObject* Ptr, TListNotification Action) override;
  void ItemKeyChanging(TTreeItem* Item) override;
  void ItemKeyChanged(TTreeItem* Item, int32_t OldID, int32_t OldPID) override;
  void CollectByPID(int32_t Id, std::vector<TTreeItem*>& Out) override;

private:
  void IndexInsert(TXMJJ* Item);
  void IndexRemove(TXMJJ* Item);
  void RebuildIndexes();
  void SortBySequence();
  // [First, Last) of the PID index entries with that PID.
  std::pair<size_t, size_t> PIDRange(int32_t Pid) const;
  void CollectChildren(int32_t Id, std::vector<TXMJJ*>& Out) const;
  // Every descendant, hidden and deleted ones included, appended to Out (a cycle ends).
  void AllDescendants(const TXMJJ* Item, std::vector<TXMJJ*>& Out) const;
  int32_t MaxInGroup(int32_t FBID, bool Lrsx) const;

  TIndex FIDIndex;
  TIndex FPIDIndex;
  int32_t FUpdateCount = 0;
  bool FBulkDelete = false;
};

}  // namespace sharert
