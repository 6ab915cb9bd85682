// The indicator records of a unit project (指标): costs and quantities per division of the
// works, per resource class and per specialty, the project's features, reference projects,
// pictures and the layout of indicator reports, with the lists that hold them and the
// calculations of division and resource-class indicators from their linked items.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Share/core/uObjList.h"
#include "Share/platform/StringList.h"
#include "Share/project/uXMJJColumns.h"
#include "Share/undo/UndoClasses.h"

namespace sharert {

// The object behind a published class-kind property of Obj (name case-blind): a list, a
// record; none when Obj publishes no such property or it holds something else.
TCustomObjList* GetPublishedList(const TCustomObject* Obj, std::string_view PropName);
TCustomObject* GetPublishedRecord(const TCustomObject* Obj, std::string_view PropName);

// An owned child list of a record. Copying the record copies the list with Clone of every row,
// so that a record's DoClone can be its copy constructor and children keep their identifiers.
template <class L>
class TOwnedChildList {
public:
  TOwnedChildList() : FList(new L()) {}
  TOwnedChildList(const TOwnedChildList& Other) : FList(new L()) {
    FList->SetCapacity(Other->Count());
    for (TCustomObject* o : *Other.FList)
      FList->Insert(FList->Count(), o ? static_cast<const TBaseUndoObject*>(o)->Clone() : nullptr);
  }
  TOwnedChildList& operator=(const TOwnedChildList&) = delete;
  L* get() const { return FList.get(); }
  L* operator->() const { return FList.get(); }
  L& operator*() const { return *FList; }

private:
  std::unique_ptr<L> FList;
};

// An owned optional child record, copied with Clone.
template <class T>
class TOwnedChild {
public:
  TOwnedChild() = default;
  TOwnedChild(const TOwnedChild& Other)
      : FObj(Other.FObj ? static_cast<T*>(Other.FObj->Clone()) : nullptr) {}
  TOwnedChild& operator=(const TOwnedChild&) = delete;
  T* get() const { return FObj.get(); }
  T* operator->() const { return FObj.get(); }
  void reset(T* Obj = nullptr) { FObj.reset(Obj); }
  explicit operator bool() const { return bool(FObj); }

private:
  std::unique_ptr<T> FObj;
};

// ---------------------------------------------------------------------------------------------
// Bases

// Which published properties of a record class hold its key, its parent and its sequence
// (null: the record keeps that value itself). One instance per class, built once.
class TKeyIDLayout {
public:
  constexpr TKeyIDLayout(const char* AKey, const char* AParent, const char* ASeq)
      : KeyProp(AKey), ParentProp(AParent), SeqProp(ASeq) {}
  const char* KeyProp;
  const char* ParentProp;
  const char* SeqProp;
  // Property indexes, resolved on the first record that asks (-1: none).
  mutable std::atomic<int32_t> KeyIndex{-2}, ParentIndex{-2}, SeqIndex{-2};
};

// Base of every indicator record: besides its published properties it keeps a key, a sequence
// and a parent. Where a class names published properties for them (its Layout), the values
// live in those properties and the two can never disagree; otherwise the record holds them.
class TKeyIDBaseUndoObj : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TKeyIDBaseUndoObj, TBaseUndoObject)
public:
  TKeyIDBaseUndoObj() = default;

  int32_t GetKeyID() const;
  void SetKeyID(int32_t Value);
  int32_t GetSequence() const;
  // Also sets the sequence property (by name) when the value changes.
  void SetSequence(int32_t Value);
  int32_t GetParentID() const;
  // Also sets the property "PID" (when the class has one).
  void SetParentID(int32_t Value);
  // Name of the property that holds the sequence (empty when the record keeps it itself).
  std::string SeqPropName() const { return Layout().SeqProp ? Layout().SeqProp : ""; }

  // The class's key layout; the default keeps all three values in the record.
  virtual const TKeyIDLayout& Layout() const;

protected:
  TKeyIDBaseUndoObj(const TKeyIDBaseUndoObj&) = default;
  int32_t FKeyID = 0;
  int32_t FSequence = 0;
  int32_t FParentID = 0;

private:
  int32_t Resolve(std::atomic<int32_t>& Cache, const char* Name) const;
};

// Indicator record with the reference values shared by several indicator kinds.
#define SHARERT_COLUMNS_TZBBASEUNDOOBJ(X) \
  X(col, double, ZXYXZ, 0, ckFloat)       \
  X(col, double, ZDYXZ, 0, ckFloat)       \
  X(col, double, ZBCKZ, 0, ckFloat)       \
  X(col, int32_t, ZY, 0, ckInteger)
class TZBBaseUndoObj : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TZBBaseUndoObj, TKeyIDBaseUndoObj)
  SHARERT_COLUMNS(TZBBaseUndoObj, SHARERT_COLUMNS_TZBBASEUNDOOBJ)
public:
  TZBBaseUndoObj() = default;

protected:
  TZBBaseUndoObj(const TZBBaseUndoObj&) = default;
};

// Owning list of indicator records of one class.
class TKeyIDList : public TCustomObjList {
public:
  TKeyIDList() : TCustomObjList(true) {}
  // The record class of the list's rows.
  virtual TCustomObjectClass GetItemClass() const = 0;
  // A new record of the item class, appended.
  TKeyIDBaseUndoObj* Added();
  // The first record with this key, or none.
  TKeyIDBaseUndoObj* GetItemByID(int32_t Key) const;
  // The largest key and sequence (0 and 0 for an empty list).
  void GetMaxKeyIDAndSeq(int32_t& MaxKey, int32_t& MaxSeq) const;
  // Ascending by the sequence value.
  void SortBySequence();
  TKeyIDBaseUndoObj* KeyRows(int32_t Index) const { return static_cast<TKeyIDBaseUndoObj*>(GetItem(Index)); }
};

// Typed access for a list of Item records; Self is the concrete list class.
template <class Item, class Self>
class TKeyIDListOf : public TKeyIDList {
public:
  TCustomObjectClass GetItemClass() const override { return Item::StaticClass(); }
  TCustomObjList* NewList() const override { return new Self(); }
  Item* Rows(int32_t Index) const { return static_cast<Item*>(GetItem(Index)); }
  Item* Added() { return static_cast<Item*>(TKeyIDList::Added()); }
  Item* GetItemByID(int32_t Key) const { return static_cast<Item*>(TKeyIDList::GetItemByID(Key)); }
};

// ---------------------------------------------------------------------------------------------
// Division indicators

class TFBGC_GLZMList;
class TZB_XMJJList;
class TFBGCZX;

// The cost record of a division ("Zb_FBGCZX").
#define SHARERT_COLUMNS_TFBGCZX(X)           \
  X(col, int32_t, ZBID, 0, ckInteger)        \
  X(col, int32_t, FBBH, 0, ckInteger)        \
  X(col, double, HJ, 0, ckFloat)             \
  X(col, double, ZJZB, 0, ckFloat)           \
  X(col, double, RGHJ, 0, ckFloat)           \
  X(col, double, DFZJ, 0, ckFloat)           \
  X(col, double, DFYL, 0, ckFloat)           \
  X(col, std::string, DFZBDW, {}, ckString)  \
  X(col, double, DFZJ2, 0, ckFloat)          \
  X(col, double, DFYL2, 0, ckFloat)          \
  X(col, std::string, DFZBDW2, {}, ckString) \
  X(col, double, ZJBFB, 0, ckFloat)          \
  X(col, double, DWZJ, 0, ckFloat)           \
  X(col, double, FMSJ, 0, ckFloat)
class TFBGCZX : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TFBGCZX, TKeyIDBaseUndoObj)
  SHARERT_COLUMNS(TFBGCZX, SHARERT_COLUMNS_TFBGCZX)
public:
  TFBGCZX() = default;
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TFBGCZX(*this); }

protected:
  TFBGCZX(const TFBGCZX&) = default;
};

// A quota item linked to a division ("ZB_FBGC_GLZM").
#define SHARERT_COLUMNS_TFBGC_GLZM(X)     \
  X(col, int32_t, FBBH, 0, ckInteger)     \
  X(col, int32_t, ZMLX, 0, ckInteger)     \
  X(col, std::string, ZMBH, {}, ckString) \
  X(col, int32_t, DEKID, 0, ckInteger)    \
  X(col, double, HSXS, 0, ckFloat)        \
  X(col, int32_t, SubZY, 0, ckInteger)
class TFBGC_GLZM : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TFBGC_GLZM, TKeyIDBaseUndoObj)
  SHARERT_COLUMNS(TFBGC_GLZM, SHARERT_COLUMNS_TFBGC_GLZM)
public:
  TFBGC_GLZM() = default;
  TBaseUndoObject* DoClone() const override { return new TFBGC_GLZM(*this); }

protected:
  TFBGC_GLZM(const TFBGC_GLZM&) = default;
};

// A budget item linked to a division ("ZB_XMJJ"), with the item's quantity and its 13 amount
// parts as the host filled them. Those 14 values are undoable but not stored: they mirror the
// budget item and are filled again before every calculation.
#define SHARERT_COLUMNS_TZB_XMJJ(X)                          \
  X(col, int32_t, FBBH, 0, ckInteger)                        \
  X(col, int32_t, ZMID, 0, ckInteger)                        \
  X(col, double, FBHSXS, 0, ckFloat)                         \
  X(col, double, JGHSXS, 0, ckFloat)                         \
  X(col, bool, IsMmanual, false, ckBoolean)                  \
  X(col, double, GCL, 0, NotStored(Added(ckFloat)))          \
  X(col, TFloatBlock<13>, HJ, {}, NotStored(Added(ckFloat)))
class TZB_XMJJ : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TZB_XMJJ, TKeyIDBaseUndoObj)
  SHARERT_COLUMNS(TZB_XMJJ, SHARERT_COLUMNS_TZB_XMJJ)
public:
  TZB_XMJJ() = default;
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TZB_XMJJ(*this); }

protected:
  TZB_XMJJ(const TZB_XMJJ&) = default;
};

class TFBGC_GLZMList : public TKeyIDListOf<TFBGC_GLZM, TFBGC_GLZMList> {
public:
  // The first row whose ZMBH equals Code (case-blind), or none.
  TFBGC_GLZM* GetByZMBH(const std::string& Code) const;
  // Removes every such row.
  void RemoveByZMBH(const std::string& Code);
};

class TZB_XMJJList : public TKeyIDListOf<TZB_XMJJ, TZB_XMJJList> {
public:
  TZB_XMJJ* GetByZMID(int32_t Id) const;
  void RemoveByZMID(int32_t Id);
};

// A division of the works ("Zb_FBGC", key FBBH, parent PID, sequence XSSX). It owns its linked
// quota items, its linked budget items and at most one cost record; those are its child lists
// for undo (0 linked quota items, 1 linked budget items, 2 the cost record as a list of 0 or 1).
// Its 13 amount parts "HJ" … "HJ12" are undoable unpublished properties.
#define SHARERT_COLUMNS_TFBGC(X)                      \
  X(col, int32_t, FBBH, 0, ckInteger)                 \
  X(col, int32_t, PID, 0, ckInteger)                  \
  X(col, double, DT_Z, 0, ckFloat)                    \
  X(col, double, DT_J, 0, ckFloat)                    \
  X(col, std::string, FBMC, {}, ckString)             \
  X(col, std::string, DW, {}, ckString)               \
  X(col, double, GCL, 0, ckFloat)                     \
  X(col, double, DFYL, 0, ckFloat)                    \
  X(col, double, DFZJ, 0, ckFloat)                    \
  X(col, std::string, BDS, {}, ckString)              \
  X(col, std::string, BZ, {}, ckString)               \
  X(col, int32_t, SCLB, 0, ckInteger)                 \
  X(col, int32_t, XSSX, 0, ckInteger)                 \
  X(col, double, ZJXS, 0, ckFloat)                    \
  X(col, int32_t, CalType, 0, ckInteger)              \
  X(col, std::string, XH, {}, ckString)               \
  X(col, int32_t, Level, 0, ckInteger)                \
  X(col, std::string, DT_Code, {}, ckString)          \
  X(col, std::string, DT_fmExpress, {}, ckString)     \
  X(col, int32_t, DT_gszbitemtype, 0, ckInteger)      \
  X(col, std::string, DT_gclfmExpress, {}, ckString)  \
  X(col, std::string, DT_fmExpress2, {}, ckString)    \
  X(col, std::string, DT_gclfmExpress2, {}, ckString) \
  X(col, TFloatBlock<13>, HJ, {}, Added(ckFloat))
#define SHARERT_CHILDREN_TFBGC(L) L(GLZMList) L(XMJJList)
class TFBGC : public TZBBaseUndoObj {
  SHARERT_UNDO_CLASS(TFBGC, TZBBaseUndoObj)
  SHARERT_COLUMNS(TFBGC, SHARERT_COLUMNS_TFBGC)
  // Kinds 0 and 1 are the declared lists, kind 2 the division row.
  SHARERT_CHILD_KINDS(TFBGC, SHARERT_CHILDREN_TFBGC, 1, nullptr, "TFBGC no such list", "TFBGC no such list",
                      "TFBGC.DeleteListObject ")
public:
  TFBGC() = default;
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TFBGC(*this); }
  int32_t ObjectCount(int32_t ListIndex) const override;
  TBaseUndoObject* GetObject(int32_t ListIndex, int32_t Index) const override;
  void AddListObject(int32_t ListIndex, int32_t Index, TBaseUndoObject* Child) override;
  void DeleteListObject(int32_t ListIndex, int32_t Index, int32_t ObjectId) override;
  void ExchangeListObject(int32_t ListIndex, int32_t ObjectId, int32_t NewIndex) override;

  TFBGC_GLZMList* GLZMList() const { return FGLZMList.get(); }
  TZB_XMJJList* XMJJList() const { return FXMJJList.get(); }
  TFBGCZX* FBGCZX() const { return FFBGCZX.get(); }
  // Takes Record as the cost record (freeing any former one); null removes it.
  void SetFBGCZX(TFBGCZX* Record);
  // Replaces the cost record by a new one with this division's FBBH and the given ZBID.
  TFBGCZX* AddFBGCZX(int32_t ZBID);
  // Amounts and quantity from the linked budget items (see the indicator notes in the cpp).
  void CalByZM(double Area, double Total);

protected:
  TFBGC(const TFBGC&) = default;

private:
  TOwnedChildList<TFBGC_GLZMList> FGLZMList;
  TOwnedChildList<TZB_XMJJList> FXMJJList;
  TOwnedChild<TFBGCZX> FFBGCZX;
};

class TFBGCList : public TKeyIDListOf<TFBGC, TFBGCList> {
public:
  // Removes every division whose cost record has this ZBID, after emptying its linked lists.
  void ClearByZBID(int32_t ZBID);
};

// A division's figures as a report sees them (not stored).
#define SHARERT_COLUMNS_TPRJ_FBGC_ZB(X) \
  X(col, int32_t, FBID, 0, ckInteger)   \
  X(col, double, GCL, 0, ckFloat)       \
  X(col, double, FBZJ, 0, ckFloat)      \
  X(col, double, DFZJ, 0, ckFloat)      \
  X(col, double, ZJBL, 0, ckFloat)      \
  X(col, int32_t, SCLB, 0, ckInteger)
class TPrj_FBGC_ZB : public TZBBaseUndoObj {
  SHARERT_UNDO_CLASS(TPrj_FBGC_ZB, TZBBaseUndoObj)
  SHARERT_COLUMNS(TPrj_FBGC_ZB, SHARERT_COLUMNS_TPRJ_FBGC_ZB)
public:
  TPrj_FBGC_ZB() = default;
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TPrj_FBGC_ZB(*this); }
  // A new record from a division: its key, quantity, cost (from the cost record when it has
  // one), cost per unit area and share of the total.
  static TPrj_FBGC_ZB* CreateByFBGC(const TFBGC* FBGC);

protected:
  TPrj_FBGC_ZB(const TPrj_FBGC_ZB&) = default;
};

class TPrj_FBGC_ZBList : public TKeyIDListOf<TPrj_FBGC_ZB, TPrj_FBGC_ZBList> {};

// ---------------------------------------------------------------------------------------------
// Resource-class indicators

// A resource linked to a resource class ("ZB_GLJFL_GLZM"), with its quantity ("GCL") and
// amount ("HJ") as the host filled them: undoable, not stored.
#define SHARERT_COLUMNS_TGLJFL_GLZM(X)              \
  X(col, int32_t, SCBH, 0, ckInteger)               \
  X(col, std::string, GLJBH, {}, ckString)          \
  X(col, int32_t, DEKID, 0, ckInteger)              \
  X(col, double, HSXS, 0, ckFloat)                  \
  X(col, std::string, ZMMC, {}, ckString)           \
  X(col, std::string, DW, {}, ckString)             \
  X(col, double, GCL, 0, NotStored(Added(ckFloat))) \
  X(col, double, HJ, 0, NotStored(Added(ckFloat)))
class TGLJFL_GLZM : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TGLJFL_GLZM, TKeyIDBaseUndoObj)
  SHARERT_COLUMNS(TGLJFL_GLZM, SHARERT_COLUMNS_TGLJFL_GLZM)
public:
  TGLJFL_GLZM() = default;
  TBaseUndoObject* DoClone() const override { return new TGLJFL_GLZM(*this); }

protected:
  TGLJFL_GLZM(const TGLJFL_GLZM&) = default;
};

class TGLJFL_GLZMList : public TKeyIDListOf<TGLJFL_GLZM, TGLJFL_GLZMList> {
public:
  // The first row of that library and code (code case-blind), or none.
  TGLJFL_GLZM* GetByDeAndBH(int32_t DekId, const std::string& Code) const;
  void RemoveByBH(int32_t DekId, const std::string& Code);
};

// A resource class ("Zb_GLJFL", key SCBH, parent PID, sequence XSSX); its linked resources
// are its child list 0 for undo.
#define SHARERT_COLUMNS_TGLJFL(X)           \
  X(col, int32_t, SCBH, 0, ckInteger)       \
  X(col, int32_t, PID, 0, ckInteger)        \
  X(col, std::string, MC, {}, ckString)     \
  X(col, std::string, DW, {}, ckString)     \
  X(col, std::string, GG, {}, ckString)     \
  X(col, double, GCL, 0, ckFloat)           \
  X(col, double, HJ, 0, ckFloat)            \
  X(col, std::string, BDS, {}, ckString)    \
  X(col, double, ZJBFB, 0, ckFloat)         \
  X(col, std::string, BZ, {}, ckString)     \
  X(col, int32_t, XSSX, 0, ckInteger)       \
  X(col, int32_t, SCLB, 0, ckInteger)       \
  X(col, double, DFYL, 0, ckFloat)          \
  X(col, double, DFZJ, 0, ckFloat)          \
  X(col, double, DFYL2, 0, ckFloat)         \
  X(col, double, DFZJ2, 0, ckFloat)         \
  X(col, double, DFYL3, 0, ckFloat)         \
  X(col, double, DFZJ3, 0, ckFloat)         \
  X(col, bool, UserAdded, false, ckBoolean)
#define SHARERT_CHILDREN_TGLJFL(L) L(GLZMList)
class TGLJFL : public TZBBaseUndoObj {
  SHARERT_UNDO_CLASS(TGLJFL, TZBBaseUndoObj)
  SHARERT_COLUMNS(TGLJFL, SHARERT_COLUMNS_TGLJFL)
  SHARERT_CHILD_LISTS_EX(TGLJFL, SHARERT_CHILDREN_TGLJFL, "TGLJFL no such list", "TGLJFL no such list", "TGLJFL.DeleteListObject ")
public:
  TGLJFL() = default;
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TGLJFL(*this); }

  TGLJFL_GLZMList* GLZMList() const { return FGLZMList.get(); }
  // Amount and quantity from the linked resources; Kind is accepted for the callers' sake.
  void CalByZM(int32_t Kind, double Area, double Total);

protected:
  TGLJFL(const TGLJFL&) = default;

private:
  TOwnedChildList<TGLJFL_GLZMList> FGLZMList;
};

class TGLJFLList : public TKeyIDListOf<TGLJFL, TGLJFLList> {};

// ---------------------------------------------------------------------------------------------
// Fees, features and report layout

// A fee indicator ("Zb_FY", key ID, parent PID, sequence XSSX).
#define SHARERT_COLUMNS_TFY(X)                      \
  X(col, int32_t, ID, 0, ckInteger)                 \
  X(col, int32_t, PID, 0, ckInteger)                \
  X(col, std::string, FYMC, {}, ckString)           \
  X(col, std::string, DW, {}, ckString)             \
  X(col, std::string, BZ, {}, ckString)             \
  X(col, double, DFZJ, 0, ckFloat)                  \
  X(col, double, ZJBFB, 0, ckFloat)                 \
  X(col, int32_t, XSSX, 0, ckInteger)               \
  X(col, std::string, FZSJ, {}, ckString)           \
  X(col, std::string, FZSJY, {}, ckString)          \
  X(col, int32_t, SCLB, 0, ckInteger)               \
  X(col, std::string, FZSJYDisName, {}, ckString)   \
  X(col, int32_t, ZBID, 0, ckInteger)               \
  X(col, std::string, FYBH, {}, ckString)           \
  X(col, int32_t, XTBS, 0, ckInteger)               \
  X(col, std::string, FMSJ, {}, ckString)           \
  X(col, std::string, FMSJY, {}, ckString)          \
  X(col, std::string, FMSJYDisName, {}, ckString)   \
  X(col, std::string, ZB_SpecName, {}, ckString)    \
  X(col, std::string, ParentSpecname, {}, ckString)
class TFY : public TZBBaseUndoObj {
  SHARERT_UNDO_CLASS(TFY, TZBBaseUndoObj)
  SHARERT_COLUMNS(TFY, SHARERT_COLUMNS_TFY)
public:
  TFY() = default;
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TFY(*this); }

protected:
  TFY(const TFY&) = default;
};

class TFYList : public TKeyIDListOf<TFY, TFYList> {};

// A project feature ("ZB_GCTZ", key ID, parent PID, sequence Sequence).
#define SHARERT_COLUMNS_TGCTZ(X)             \
  X(col, int32_t, ID, 0, ckInteger)          \
  X(col, int32_t, PID, 0, ckInteger)         \
  X(col, std::string, Name, {}, ckString)    \
  X(col, std::string, Value, {}, ckString)   \
  X(col, int32_t, Sequence, 0, ckInteger)    \
  X(col, std::string, Comment, {}, ckString) \
  X(col, bool, AddFlag, false, ckBoolean)    \
  X(col, bool, Visible, true, ckBoolean)     \
  X(col, int32_t, DataType, 0, ckInteger)    \
  X(col, bool, IsFM, false, ckBoolean)       \
  X(col, bool, CanFM, false, ckBoolean)      \
  X(col, int32_t, ZDID, 0, ckInteger)        \
  X(col, int32_t, ZY, 0, ckInteger)          \
  X(col, bool, IsRequired, false, ckBoolean) \
  X(col, std::string, Code, {}, ckString)    \
  X(col, std::string, DW, {}, ckString)
class TGCTZ : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TGCTZ, TKeyIDBaseUndoObj)
  SHARERT_COLUMNS(TGCTZ, SHARERT_COLUMNS_TGCTZ)
public:
  TGCTZ() = default;
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TGCTZ(*this); }

protected:
  TGCTZ(const TGCTZ&) = default;
};

class TGCTZList : public TKeyIDListOf<TGCTZ, TGCTZList> {
public:
  // The first feature with IsFM set, or none.
  TGCTZ* GetFMTZ() const;
};

// A report column of an indicator ("Zb_ZBMS", sequence XSSX).
#define SHARERT_COLUMNS_TZBMS(X)                   \
  X(col, int32_t, ZBID, 0, ckInteger)              \
  X(col, std::string, ZDMC, {}, ckString)          \
  X(col, int32_t, XTBS, 0, ckInteger)              \
  X(col, std::string, ZWMC, {}, ckString)          \
  X(col, std::string, XSMC, {}, ckString)          \
  X(col, int32_t, ZDLX, 0, ckInteger)              \
  X(col, std::string, SJY, {}, ckString)           \
  X(col, std::string, SJYDisName, {}, ckString)    \
  X(col, int32_t, XSSX, 0, ckInteger)              \
  X(col, int32_t, SCLB, 0, ckInteger)              \
  X(col, std::string, SM, {}, ckString)            \
  X(col, int32_t, ALIGN, 0, ckInteger)             \
  X(col, int32_t, WIDTH, 0, ckInteger)             \
  X(col, bool, WORDWRAP, false, ckBoolean)         \
  X(col, std::string, FORMAT, {}, ckString)        \
  X(col, std::string, FONTNAME, {}, ckString)      \
  X(col, int32_t, FONTCOLOR, 0, ckInteger)         \
  X(col, int32_t, FONTSIZE, 0, ckInteger)          \
  X(col, int32_t, FONTSTYLE, 0, ckInteger)         \
  X(col, int32_t, FONTCHARSET, 0, ckInteger)       \
  X(col, std::string, TitleFONTNAME, {}, ckString) \
  X(col, int32_t, TitleFONTCOLOR, 0, ckInteger)    \
  X(col, int32_t, TitleFONTSIZE, 0, ckInteger)     \
  X(col, int32_t, TitleFONTSTYLE, 0, ckInteger)    \
  X(col, int32_t, TitleFONTCHARSET, 0, ckInteger)  \
  X(col, bool, SFDY, false, ckBoolean)
class TZBMS : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TZBMS, TKeyIDBaseUndoObj)
  SHARERT_COLUMNS(TZBMS, SHARERT_COLUMNS_TZBMS)
public:
  TZBMS() = default;
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TZBMS(*this); }

protected:
  TZBMS(const TZBMS&) = default;
};

class TZBMSList : public TKeyIDListOf<TZBMS, TZBMSList> {
public:
  // Replaces Target's rows by copies of these rows, stamping ZBID when it is not 0.
  void CopyTo(TZBMSList& Target, int32_t ZBID) const;
};

// An indicator ("Zb_ZBGL", key ZBID, parent PID, sequence XSSX) with its report columns as
// child list 0 for undo.
#define SHARERT_COLUMNS_TZBGL(X)                 \
  X(col, int32_t, ZBID, 0, ckInteger)            \
  X(col, int32_t, ZBLX, 0, ckInteger)            \
  X(col, int32_t, PID, 0, ckInteger)             \
  X(col, std::string, ZBMC, {}, ckString)        \
  X(col, int32_t, XTBS, 0, ckInteger)            \
  X(col, int32_t, ImageIndex, 0, ckInteger)      \
  X(col, int32_t, XSSX, 0, ckInteger)            \
  X(col, bool, ActOnGcl, false, ckBoolean)       \
  X(col, int32_t, FilterMethod, 0, ckInteger)    \
  X(col, double, FilterBL, 0, ckFloat)           \
  X(col, double, FilterValue, 0, ckFloat)        \
  X(col, int32_t, REP_BT_Id, 0, ckInteger)       \
  X(col, int32_t, PAPer_LX, 0, ckInteger)        \
  X(col, int32_t, PAPer_FX, 0, ckInteger)        \
  X(col, double, Paper_heigth, 0, ckFloat)       \
  X(col, double, Paper_width, 0, ckFloat)        \
  X(col, double, PAPer_LEFT, 0, ckFloat)         \
  X(col, double, PAPer_RIGHT, 0, ckFloat)        \
  X(col, double, PAPer_TOP, 0, ckFloat)          \
  X(col, double, PAPer_BOTTOM, 0, ckFloat)       \
  X(col, int32_t, BM_1_Id, 0, ckInteger)         \
  X(col, int32_t, BM_2_Id, 0, ckInteger)         \
  X(col, int32_t, BM_3_Id, 0, ckInteger)         \
  X(col, int32_t, YJ_1_Id, 0, ckInteger)         \
  X(col, int32_t, YJ_2_Id, 0, ckInteger)         \
  X(col, int32_t, YJ_3_Id, 0, ckInteger)         \
  X(col, int32_t, YWBZ_Id, 0, ckInteger)         \
  X(col, bool, CustomDesigned, false, ckBoolean) \
  X(col, bool, AddXHL, false, ckBoolean)         \
  X(col, int32_t, ZYID, 0, ckInteger)            \
  X(col, std::string, OPClass, {}, ckString)
#define SHARERT_CHILDREN_TZBGL(L) L(ZBMSList)
class TZBGL : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TZBGL, TKeyIDBaseUndoObj)
  SHARERT_COLUMNS(TZBGL, SHARERT_COLUMNS_TZBGL)
  SHARERT_CHILD_LISTS_EX(TZBGL, SHARERT_CHILDREN_TZBGL, "TZBGL no such list", "TZBGL no such list", "TZBGL.DeleteListObject ")
public:
  TZBGL() = default;
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TZBGL(*this); }

  TZBMSList* ZBMSList() const { return FZBMSList.get(); }

protected:
  TZBGL(const TZBGL&) = default;

private:
  TOwnedChildList<TZBMSList> FZBMSList;
};

class TZBGLList : public TKeyIDListOf<TZBGL, TZBGLList> {};

// ---------------------------------------------------------------------------------------------
// Specialty resources and items

class TZb_TGljhzList;
class TZb_TGljhz;

// A resource of a specialty ("Zb_ZYGLJ").
#define SHARERT_COLUMNS_TZYGLJ(X)          \
  X(col, std::string, GLJBH, {}, ckString) \
  X(col, std::string, GLJMC, {}, ckString) \
  X(col, std::string, DW, {}, ckString)    \
  X(col, double, DFZJ, 0, ckFloat)         \
  X(col, double, ZJBFB, 0, ckFloat)        \
  X(col, double, DFYL, 0, ckFloat)         \
  X(col, double, HJ, 0, ckFloat)           \
  X(col, double, GCL, 0, ckFloat)          \
  X(col, double, XXDJ, 0, ckFloat)         \
  X(col, std::string, GG, {}, ckString)    \
  X(col, double, DFYL2, 0, ckFloat)        \
  X(col, double, DFZJ2, 0, ckFloat)        \
  X(col, double, DFYL3, 0, ckFloat)        \
  X(col, double, DFZJ3, 0, ckFloat)
class TZYGLJ : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TZYGLJ, TKeyIDBaseUndoObj)
  SHARERT_COLUMNS(TZYGLJ, SHARERT_COLUMNS_TZYGLJ)
public:
  TZYGLJ() = default;
  TBaseUndoObject* DoClone() const override { return new TZYGLJ(*this); }
  // The first row of List whose Gljbh equals this GLJBH (case-blind), or none.
  TZb_TGljhz* GetZb_TGljhzByBH(const TZb_TGljhzList& List) const;

protected:
  TZYGLJ(const TZYGLJ&) = default;
};

class TZYGLJList : public TKeyIDListOf<TZYGLJ, TZYGLJList> {
public:
  // DFZJ descending.
  void SortByDfzjDesc();
};

// A budget item of a specialty ("Zb_ZYXM", key ZMID).
#define SHARERT_COLUMNS_TZYXM(X)      \
  X(col, int32_t, ZMID, 0, ckInteger) \
  X(col, double, DFZJ, 0, ckFloat)    \
  X(col, double, ZJBFB, 0, ckFloat)   \
  X(col, double, DFYL, 0, ckFloat)
class TZYXM : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TZYXM, TKeyIDBaseUndoObj)
  SHARERT_COLUMNS(TZYXM, SHARERT_COLUMNS_TZYXM)
public:
  TZYXM() = default;
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TZYXM(*this); }

protected:
  TZYXM(const TZYXM&) = default;
};

class TZYXMList : public TKeyIDListOf<TZYXM, TZYXMList> {
public:
  void SortByDfzjDesc();
};

// A copy of a budget item kept with the indicators ("Zb_Txmjj", key ID, parent PID, sequence
// Sequence): the kind Lx and the item's fields from ID to ZSCG, with the item's three undoable
// amount blocks ("DJ" … "DJ12", "HJ" … "HJ12", "XS1" … "XS8"), stored like the item's.
#define SHARERT_COLUMNS_TZB_TXMJJ(X)                   \
  X(col, int32_t, Lx, 0, ckInteger)                    \
  X(col, int32_t, ID, 0, ckInteger)                    \
  X(col, int32_t, PID, 0, ckInteger)                   \
  SHARERT_COLUMNS_XMJJ_SHARED(X, ckInteger, Stored)    \
  X(col, TFloatBlock<13>, DJ, {}, Added(ckFloat))      \
  X(col, TFloatBlock<13>, HJ, {}, Added(ckFloat))      \
  X(col, TFloatBlock<8>, XS, {}, AddedFrom(ckFloat, 1))
class TZb_Txmjj : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TZb_Txmjj, TKeyIDBaseUndoObj)
  SHARERT_COLUMNS(TZb_Txmjj, SHARERT_COLUMNS_TZB_TXMJJ)
public:
  TZb_Txmjj();
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TZb_Txmjj(*this); }

protected:
  TZb_Txmjj(const TZb_Txmjj&) = default;
};

class TZb_TxmjjList : public TKeyIDListOf<TZb_Txmjj, TZb_TxmjjList> {
public:
  // The rows of kind Lx whose ZMBH (for bill items, ZMLX 8: CKZMBH) equals Code exactly. With a
  // List: all of them into it (cleared first; it must not own its objects) and the first is
  // returned; without: the first only. None when there is none.
  TZb_Txmjj* GetByZMBH(const std::string& Code, int32_t Lx, TCustomObjList* List = nullptr) const;
  // HJ descending.
  void SortByHJDesc();
  // ZMBH ascending, case-blind.
  void SortByZMBH();
};

// A specialty in the specialty tree ("Zb_ZYTree", key ID, parent PID, sequence Sequence).
#define SHARERT_COLUMNS_TZB_ZYTREE(X)       \
  X(col, int32_t, ID, 0, ckInteger)         \
  X(col, int32_t, PID, 0, ckInteger)        \
  X(col, int32_t, Sequence, 0, ckInteger)   \
  X(col, std::string, ZYName, {}, ckString) \
  X(col, int32_t, ZZY, 0, ckInteger)        \
  X(col, bool, Used, false, ckBoolean)
class TZb_ZYTree : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TZb_ZYTree, TKeyIDBaseUndoObj)
  SHARERT_COLUMNS(TZb_ZYTree, SHARERT_COLUMNS_TZB_ZYTREE)
public:
  TZb_ZYTree() = default;
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TZb_ZYTree(*this); }

protected:
  TZb_ZYTree(const TZb_ZYTree&) = default;
};

class TZb_ZYTreeList : public TKeyIDListOf<TZb_ZYTree, TZb_ZYTreeList> {
public:
  TZb_ZYTree* GetByID(int32_t Id) const;
  void RemoveByID(int32_t Id);
};

// ---------------------------------------------------------------------------------------------
// Pictures, reference projects, feature templates and dictionaries

// A picture of the project ("Zb_GCTP", key Id, sequence Sequence); its bytes are a blob of the
// project.
#define SHARERT_COLUMNS_TGCTP(X)              \
  X(col, int32_t, Id_, 0, As(ckInteger, "Id")) \
  X(col, std::string, TPMC, {}, ckString)     \
  X(col, std::string, FileType, {}, ckString) \
  X(col, int32_t, TPNRId, 0, ckInteger)       \
  X(col, std::string, GCGK, {}, ckString)     \
  X(col, bool, IsPrint, false, ckBoolean)     \
  X(col, int32_t, Sequence, 0, ckInteger)
class TGCTP : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TGCTP, TKeyIDBaseUndoObj)
  SHARERT_COLUMNS(TGCTP, SHARERT_COLUMNS_TGCTP)
public:
  TGCTP() = default;
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TGCTP(*this); }

protected:
  TGCTP(const TGCTP&) = default;
};

class TGCTPList : public TKeyIDListOf<TGCTP, TGCTPList> {};

// A reference project ("Zb_PrefPrj", key Id).
#define SHARERT_COLUMNS_TREFERENCEPRJ(X)      \
  X(col, int32_t, Id_, 0, As(ckInteger, "Id")) \
  X(col, std::string, PrjName, {}, ckString)  \
  X(col, std::string, TypeName, {}, ckString) \
  X(col, int32_t, PrjType, 0, ckInteger)      \
  X(col, double, BuildArea, 0, ckFloat)       \
  X(col, double, TotalMoney, 0, ckFloat)      \
  X(col, bool, IsRef, false, ckBoolean)
class TReferencePrj : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TReferencePrj, TKeyIDBaseUndoObj)
  SHARERT_COLUMNS(TReferencePrj, SHARERT_COLUMNS_TREFERENCEPRJ)
public:
  TReferencePrj() = default;
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TReferencePrj(*this); }

protected:
  TReferencePrj(const TReferencePrj&) = default;
};

class TReferencePrjList : public TKeyIDListOf<TReferencePrj, TReferencePrjList> {};

// A feature group of the feature template ("Zb_TZMain", key ID, parent PID, sequence Sequence).
#define SHARERT_COLUMNS_TTZMAIN(X)          \
  X(col, int32_t, ID, 0, ckInteger)         \
  X(col, int32_t, PID, 0, ckInteger)        \
  X(col, std::string, TZName, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger)   \
  X(col, int32_t, TZtype, 0, ckInteger)
class TTZMain : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TTZMain, TKeyIDBaseUndoObj)
  SHARERT_COLUMNS(TTZMain, SHARERT_COLUMNS_TTZMAIN)
public:
  TTZMain() = default;
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TTZMain(*this); }

protected:
  TTZMain(const TTZMain&) = default;
};

class TTZMainList : public TKeyIDListOf<TTZMain, TTZMainList> {};

// A feature of a feature group ("Zb_TZDetail", key ID, sequence Sequence).
#define SHARERT_COLUMNS_TTZDETAIL(X)          \
  X(col, int32_t, ID, 0, ckInteger)           \
  X(col, int32_t, TZID, 0, ckInteger)         \
  X(col, std::string, ProName, {}, ckString)  \
  X(col, std::string, ProValue, {}, ckString) \
  X(col, int32_t, DataType, 0, ckInteger)     \
  X(col, int32_t, Sequence, 0, ckInteger)     \
  X(col, bool, Required, false, ckBoolean)    \
  X(col, int32_t, DictID, 0, ckInteger)
class TTZDetail : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TTZDetail, TKeyIDBaseUndoObj)
  SHARERT_COLUMNS(TTZDetail, SHARERT_COLUMNS_TTZDETAIL)
public:
  TTZDetail() = default;
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TTZDetail(*this); }

protected:
  TTZDetail(const TTZDetail&) = default;
};

class TTZDetailList : public TKeyIDListOf<TTZDetail, TTZDetailList> {};

// A dictionary entry of the feature values ("Zb_ZD", key ID, sequence Sequence).
#define SHARERT_COLUMNS_TZBZD(X)          \
  X(col, int32_t, ID, 0, ckInteger)       \
  X(col, int32_t, TZID, 0, ckInteger)     \
  X(col, int32_t, LX, 0, ckInteger)       \
  X(col, std::string, DM, {}, ckString)   \
  X(col, std::string, ZWMC, {}, ckString) \
  X(col, std::string, YWMC, {}, ckString) \
  X(col, std::string, SXMC, {}, ckString) \
  X(col, int32_t, Sequence, 0, ckInteger)
class TZBZD : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TZBZD, TKeyIDBaseUndoObj)
  SHARERT_COLUMNS(TZBZD, SHARERT_COLUMNS_TZBZD)
public:
  TZBZD() = default;
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TZBZD(*this); }

protected:
  TZBZD(const TZBZD&) = default;
};

class TZBZDList : public TKeyIDListOf<TZBZD, TZBZDList> {
public:
  // Names receives ZWMC of every entry whose LX equals Lx, in list order; Codes (when given)
  // receives each one's DM at the same position. Both are cleared first.
  void GetDictItems(TStringList& Names, int32_t Lx, std::vector<std::string>* Codes = nullptr) const;
};

// A colour band of the indicator charts (not stored; key ID).
#define SHARERT_COLUMNS_TCOLORSET(X)     \
  X(col, int32_t, ID, 0, ckInteger)      \
  X(col, double, Limit, 0, ckFloat)      \
  X(col, int32_t, LmColor, 0, ckInteger)
class TColorSet : public TZBBaseUndoObj {
  SHARERT_UNDO_CLASS(TColorSet, TZBBaseUndoObj)
  SHARERT_COLUMNS(TColorSet, SHARERT_COLUMNS_TCOLORSET)
public:
  TColorSet() = default;
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TColorSet(*this); }

protected:
  TColorSet(const TColorSet&) = default;
};

class TColorSetList : public TKeyIDListOf<TColorSet, TColorSetList> {};

// A resource summary row gathered for the indicators (not stored).
#define SHARERT_COLUMNS_TZB_TGLJHZ(X)        \
  X(col, std::string, Gljbh, {}, ckString)   \
  X(col, double, Gcl, 0, ckFloat)            \
  X(col, double, Hj, 0, ckFloat)             \
  X(col, double, Jc, 0, ckFloat)             \
  X(col, std::string, Gljmc, {}, ckString)   \
  X(col, std::string, GG, {}, ckString)      \
  X(col, int32_t, Gllx, 0, ckInteger)        \
  X(col, std::string, Dw, {}, ckString)      \
  X(col, double, Dedj, 0, ckFloat)           \
  X(col, double, Xxdj, 0, ckFloat)           \
  X(col, int32_t, Scbh, 0, ckInteger)        \
  X(col, double, Scxs, 0, ckFloat)           \
  X(col, std::string, Scd, {}, ckString)     \
  X(col, int32_t, Ckdekid, 0, ckInteger)     \
  X(col, std::string, CKGLJBH, {}, ckString)
class TZb_TGljhz : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TZb_TGljhz, TKeyIDBaseUndoObj)
  SHARERT_COLUMNS(TZb_TGljhz, SHARERT_COLUMNS_TZB_TGLJHZ)
public:
  TZb_TGljhz() = default;
  TBaseUndoObject* DoClone() const override { return new TZb_TGljhz(*this); }

protected:
  TZb_TGljhz(const TZb_TGljhz&) = default;
};

class TZb_TGljhzList : public TKeyIDListOf<TZb_TGljhz, TZb_TGljhzList> {};

}  // namespace sharert
