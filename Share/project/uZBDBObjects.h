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

// ---------------------------------------------------------------------------------------------
// Removal and move of a child by its undo identifier, shared by the list-backed undo interfaces
// of the project and its indicator data. Prefix and Name only shape the messages.

// Removes (and frees) the entry carrying ObjectId: the one at Index when it carries it, else
// the one found searching outwards from Index. Raises Prefix + Name + " index error" when
// Index is not below the count, Prefix + Name + " error" when no entry carries the identifier.
void DeleteListObjectById(TCustomObjList& List, int32_t Index, int32_t ObjectId, const std::string& Prefix,
                          const std::string& Name);
// Moves the entry carrying ObjectId to NewIndex (clamped to the list); raises
// Name + " exchange obj error" when no entry carries it.
void ExchangeListObjectById(TCustomObjList& List, int32_t ObjectId, int32_t NewIndex, const std::string& Name);
// Inserts Child at Index (clamped to the list); the list takes ownership.
void AddListObjectAt(TCustomObjList& List, int32_t Index, TBaseUndoObject* Child);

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
class TZBBaseUndoObj : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TZBBaseUndoObj, TKeyIDBaseUndoObj)
public:
  TZBBaseUndoObj() = default;
  static void DeclareProperties(TPropDeclarer<TZBBaseUndoObj>& d);
  double ZXYXZ = 0;
  double ZDYXZ = 0;
  double ZBCKZ = 0;
  int32_t ZY = 0;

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
class TFBGCZX : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TFBGCZX, TKeyIDBaseUndoObj)
public:
  TFBGCZX() = default;
  static void DeclareProperties(TPropDeclarer<TFBGCZX>& d);
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TFBGCZX(*this); }

  int32_t ZBID = 0;
  int32_t FBBH = 0;
  double HJ = 0;
  double ZJZB = 0;
  double RGHJ = 0;
  double DFZJ = 0;
  double DFYL = 0;
  std::string DFZBDW;
  double DFZJ2 = 0;
  double DFYL2 = 0;
  std::string DFZBDW2;
  double ZJBFB = 0;
  double DWZJ = 0;
  double FMSJ = 0;

protected:
  TFBGCZX(const TFBGCZX&) = default;
};

// A quota item linked to a division ("ZB_FBGC_GLZM").
class TFBGC_GLZM : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TFBGC_GLZM, TKeyIDBaseUndoObj)
public:
  TFBGC_GLZM() = default;
  static void DeclareProperties(TPropDeclarer<TFBGC_GLZM>& d);
  TBaseUndoObject* DoClone() const override { return new TFBGC_GLZM(*this); }

  int32_t FBBH = 0;
  int32_t ZMLX = 0;
  std::string ZMBH;
  int32_t DEKID = 0;
  double HSXS = 0;
  int32_t SubZY = 0;

protected:
  TFBGC_GLZM(const TFBGC_GLZM&) = default;
};

// A budget item linked to a division ("ZB_XMJJ"), with the item's quantity and its 13 amount
// parts as the host filled them. Those 14 values are undoable but not stored: they mirror the
// budget item and are filled again before every calculation.
class TZB_XMJJ : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TZB_XMJJ, TKeyIDBaseUndoObj)
public:
  TZB_XMJJ() = default;
  static void DeclareProperties(TPropDeclarer<TZB_XMJJ>& d);
  static void InitClassProp(TCustomObjectClass Class, TUndoPropList& List);
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TZB_XMJJ(*this); }
  bool GetPropertyValue(TUndoPropStorage& Storage) const override;
  bool SetPropertyValue(TUndoPropStorage& Storage) override;

  int32_t FBBH = 0;
  int32_t ZMID = 0;
  double FBHSXS = 0;
  double JGHSXS = 0;
  bool IsMmanual = false;
  // Unpublished: the item's quantity (property "GCL") and amount parts ("HJ", "HJ1" … "HJ12").
  double GCL = 0;
  std::array<double, 13> HJ{};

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
class TFBGC : public TZBBaseUndoObj {
  SHARERT_UNDO_CLASS(TFBGC, TZBBaseUndoObj)
public:
  TFBGC() = default;
  static void DeclareProperties(TPropDeclarer<TFBGC>& d);
  static void InitClassProp(TCustomObjectClass Class, TUndoPropList& List);
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TFBGC(*this); }
  bool GetPropertyValue(TUndoPropStorage& Storage) const override;
  bool SetPropertyValue(TUndoPropStorage& Storage) override;
  int32_t ObjListCount() const override { return 3; }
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

  int32_t FBBH = 0;
  int32_t PID = 0;
  double DT_Z = 0;
  double DT_J = 0;
  std::string FBMC;
  std::string DW;
  double GCL = 0;
  double DFYL = 0;
  double DFZJ = 0;
  std::string BDS;
  std::string BZ;
  int32_t SCLB = 0;
  int32_t XSSX = 0;
  double ZJXS = 0;
  int32_t CalType = 0;
  std::string XH;
  int32_t Level = 0;
  std::string DT_Code;
  std::string DT_fmExpress;
  int32_t DT_gszbitemtype = 0;
  std::string DT_gclfmExpress;
  std::string DT_fmExpress2;
  std::string DT_gclfmExpress2;
  // Unpublished amount parts "HJ", "HJ1" … "HJ12".
  std::array<double, 13> HJ{};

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
class TPrj_FBGC_ZB : public TZBBaseUndoObj {
  SHARERT_UNDO_CLASS(TPrj_FBGC_ZB, TZBBaseUndoObj)
public:
  TPrj_FBGC_ZB() = default;
  static void DeclareProperties(TPropDeclarer<TPrj_FBGC_ZB>& d);
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TPrj_FBGC_ZB(*this); }
  // A new record from a division: its key, quantity, cost (from the cost record when it has
  // one), cost per unit area and share of the total.
  static TPrj_FBGC_ZB* CreateByFBGC(const TFBGC* FBGC);

  int32_t FBID = 0;
  double GCL = 0;
  double FBZJ = 0;
  double DFZJ = 0;
  double ZJBL = 0;
  int32_t SCLB = 0;

protected:
  TPrj_FBGC_ZB(const TPrj_FBGC_ZB&) = default;
};

class TPrj_FBGC_ZBList : public TKeyIDListOf<TPrj_FBGC_ZB, TPrj_FBGC_ZBList> {};

// ---------------------------------------------------------------------------------------------
// Resource-class indicators

// A resource linked to a resource class ("ZB_GLJFL_GLZM"), with its quantity ("GCL") and
// amount ("HJ") as the host filled them: undoable, not stored.
class TGLJFL_GLZM : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TGLJFL_GLZM, TKeyIDBaseUndoObj)
public:
  TGLJFL_GLZM() = default;
  static void DeclareProperties(TPropDeclarer<TGLJFL_GLZM>& d);
  static void InitClassProp(TCustomObjectClass Class, TUndoPropList& List);
  TBaseUndoObject* DoClone() const override { return new TGLJFL_GLZM(*this); }
  bool GetPropertyValue(TUndoPropStorage& Storage) const override;
  bool SetPropertyValue(TUndoPropStorage& Storage) override;

  int32_t SCBH = 0;
  std::string GLJBH;
  int32_t DEKID = 0;
  double HSXS = 0;
  std::string ZMMC;
  std::string DW;
  // Unpublished.
  double GCL = 0;
  double HJ = 0;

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
class TGLJFL : public TZBBaseUndoObj {
  SHARERT_UNDO_CLASS(TGLJFL, TZBBaseUndoObj)
public:
  TGLJFL() = default;
  static void DeclareProperties(TPropDeclarer<TGLJFL>& d);
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TGLJFL(*this); }
  int32_t ObjListCount() const override { return 1; }
  int32_t ObjectCount(int32_t ListIndex) const override;
  TBaseUndoObject* GetObject(int32_t ListIndex, int32_t Index) const override;
  void AddListObject(int32_t ListIndex, int32_t Index, TBaseUndoObject* Child) override;
  void DeleteListObject(int32_t ListIndex, int32_t Index, int32_t ObjectId) override;
  void ExchangeListObject(int32_t ListIndex, int32_t ObjectId, int32_t NewIndex) override;

  TGLJFL_GLZMList* GLZMList() const { return FGLZMList.get(); }
  // Amount and quantity from the linked resources; Kind is accepted for the callers' sake.
  void CalByZM(int32_t Kind, double Area, double Total);

  int32_t SCBH = 0;
  int32_t PID = 0;
  std::string MC;
  std::string DW;
  std::string GG;
  double GCL = 0;
  double HJ = 0;
  std::string BDS;
  double ZJBFB = 0;
  std::string BZ;
  int32_t XSSX = 0;
  int32_t SCLB = 0;
  double DFYL = 0;
  double DFZJ = 0;
  double DFYL2 = 0;
  double DFZJ2 = 0;
  double DFYL3 = 0;
  double DFZJ3 = 0;
  bool UserAdded = false;

protected:
  TGLJFL(const TGLJFL&) = default;

private:
  TOwnedChildList<TGLJFL_GLZMList> FGLZMList;
};

class TGLJFLList : public TKeyIDListOf<TGLJFL, TGLJFLList> {};

// ---------------------------------------------------------------------------------------------
// Fees, features and report layout

// A fee indicator ("Zb_FY", key ID, parent PID, sequence XSSX).
class TFY : public TZBBaseUndoObj {
  SHARERT_UNDO_CLASS(TFY, TZBBaseUndoObj)
public:
  TFY() = default;
  static void DeclareProperties(TPropDeclarer<TFY>& d);
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TFY(*this); }

  int32_t ID = 0;
  int32_t PID = 0;
  std::string FYMC;
  std::string DW;
  std::string BZ;
  double DFZJ = 0;
  double ZJBFB = 0;
  int32_t XSSX = 0;
  std::string FZSJ;
  std::string FZSJY;
  int32_t SCLB = 0;
  std::string FZSJYDisName;
  int32_t ZBID = 0;
  std::string FYBH;
  int32_t XTBS = 0;
  std::string FMSJ;
  std::string FMSJY;
  std::string FMSJYDisName;
  std::string ZB_SpecName;
  std::string ParentSpecname;

protected:
  TFY(const TFY&) = default;
};

class TFYList : public TKeyIDListOf<TFY, TFYList> {};

// A project feature ("ZB_GCTZ", key ID, parent PID, sequence Sequence).
class TGCTZ : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TGCTZ, TKeyIDBaseUndoObj)
public:
  TGCTZ() = default;
  static void DeclareProperties(TPropDeclarer<TGCTZ>& d);
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TGCTZ(*this); }

  int32_t ID = 0;
  int32_t PID = 0;
  std::string Name;
  std::string Value;
  int32_t Sequence = 0;
  std::string Comment;
  bool AddFlag = false;
  bool Visible = true;
  int32_t DataType = 0;
  bool IsFM = false;
  bool CanFM = false;
  int32_t ZDID = 0;
  int32_t ZY = 0;
  bool IsRequired = false;
  std::string Code;
  std::string DW;

protected:
  TGCTZ(const TGCTZ&) = default;
};

class TGCTZList : public TKeyIDListOf<TGCTZ, TGCTZList> {
public:
  // The first feature with IsFM set, or none.
  TGCTZ* GetFMTZ() const;
};

// A report column of an indicator ("Zb_ZBMS", sequence XSSX).
class TZBMS : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TZBMS, TKeyIDBaseUndoObj)
public:
  TZBMS() = default;
  static void DeclareProperties(TPropDeclarer<TZBMS>& d);
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TZBMS(*this); }

  int32_t ZBID = 0;
  std::string ZDMC;
  int32_t XTBS = 0;
  std::string ZWMC;
  std::string XSMC;
  int32_t ZDLX = 0;
  std::string SJY;
  std::string SJYDisName;
  int32_t XSSX = 0;
  int32_t SCLB = 0;
  std::string SM;
  int32_t ALIGN = 0;
  int32_t WIDTH = 0;
  bool WORDWRAP = false;
  std::string FORMAT;
  std::string FONTNAME;
  int32_t FONTCOLOR = 0;
  int32_t FONTSIZE = 0;
  int32_t FONTSTYLE = 0;
  int32_t FONTCHARSET = 0;
  std::string TitleFONTNAME;
  int32_t TitleFONTCOLOR = 0;
  int32_t TitleFONTSIZE = 0;
  int32_t TitleFONTSTYLE = 0;
  int32_t TitleFONTCHARSET = 0;
  bool SFDY = false;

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
class TZBGL : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TZBGL, TKeyIDBaseUndoObj)
public:
  TZBGL() = default;
  static void DeclareProperties(TPropDeclarer<TZBGL>& d);
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TZBGL(*this); }
  int32_t ObjListCount() const override { return 1; }
  int32_t ObjectCount(int32_t ListIndex) const override;
  TBaseUndoObject* GetObject(int32_t ListIndex, int32_t Index) const override;
  void AddListObject(int32_t ListIndex, int32_t Index, TBaseUndoObject* Child) override;
  void DeleteListObject(int32_t ListIndex, int32_t Index, int32_t ObjectId) override;
  void ExchangeListObject(int32_t ListIndex, int32_t ObjectId, int32_t NewIndex) override;

  TZBMSList* ZBMSList() const { return FZBMSList.get(); }

  int32_t ZBID = 0;
  int32_t ZBLX = 0;
  int32_t PID = 0;
  std::string ZBMC;
  int32_t XTBS = 0;
  int32_t ImageIndex = 0;
  int32_t XSSX = 0;
  bool ActOnGcl = false;
  int32_t FilterMethod = 0;
  double FilterBL = 0;
  double FilterValue = 0;
  int32_t REP_BT_Id = 0;
  int32_t PAPer_LX = 0;
  int32_t PAPer_FX = 0;
  double Paper_heigth = 0;
  double Paper_width = 0;
  double PAPer_LEFT = 0;
  double PAPer_RIGHT = 0;
  double PAPer_TOP = 0;
  double PAPer_BOTTOM = 0;
  int32_t BM_1_Id = 0;
  int32_t BM_2_Id = 0;
  int32_t BM_3_Id = 0;
  int32_t YJ_1_Id = 0;
  int32_t YJ_2_Id = 0;
  int32_t YJ_3_Id = 0;
  int32_t YWBZ_Id = 0;
  bool CustomDesigned = false;
  bool AddXHL = false;
  int32_t ZYID = 0;
  std::string OPClass;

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
class TZYGLJ : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TZYGLJ, TKeyIDBaseUndoObj)
public:
  TZYGLJ() = default;
  static void DeclareProperties(TPropDeclarer<TZYGLJ>& d);
  TBaseUndoObject* DoClone() const override { return new TZYGLJ(*this); }
  // The first row of List whose Gljbh equals this GLJBH (case-blind), or none.
  TZb_TGljhz* GetZb_TGljhzByBH(const TZb_TGljhzList& List) const;

  std::string GLJBH;
  std::string GLJMC;
  std::string DW;
  double DFZJ = 0;
  double ZJBFB = 0;
  double DFYL = 0;
  double HJ = 0;
  double GCL = 0;
  double XXDJ = 0;
  std::string GG;
  double DFYL2 = 0;
  double DFZJ2 = 0;
  double DFYL3 = 0;
  double DFZJ3 = 0;

protected:
  TZYGLJ(const TZYGLJ&) = default;
};

class TZYGLJList : public TKeyIDListOf<TZYGLJ, TZYGLJList> {
public:
  // DFZJ descending.
  void SortByDfzjDesc();
};

// A budget item of a specialty ("Zb_ZYXM", key ZMID).
class TZYXM : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TZYXM, TKeyIDBaseUndoObj)
public:
  TZYXM() = default;
  static void DeclareProperties(TPropDeclarer<TZYXM>& d);
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TZYXM(*this); }

  int32_t ZMID = 0;
  double DFZJ = 0;
  double ZJBFB = 0;
  double DFYL = 0;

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
class TZb_Txmjj : public TKeyIDBaseUndoObj, public TXMJJColumns {
  SHARERT_UNDO_CLASS(TZb_Txmjj, TKeyIDBaseUndoObj)
public:
  TZb_Txmjj();
  static void DeclareProperties(TPropDeclarer<TZb_Txmjj>& d);
  static void InitClassProp(TCustomObjectClass Class, TUndoPropList& List);
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TZb_Txmjj(*this); }
  bool GetPropertyValue(TUndoPropStorage& Storage) const override;
  bool SetPropertyValue(TUndoPropStorage& Storage) override;

  int32_t Lx = 0;
  int32_t ID = 0;
  int32_t PID = 0;
  // Unpublished amount blocks.
  std::array<double, 13> DJ{};
  std::array<double, 13> HJ{};
  std::array<double, 8> XS{};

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
class TZb_ZYTree : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TZb_ZYTree, TKeyIDBaseUndoObj)
public:
  TZb_ZYTree() = default;
  static void DeclareProperties(TPropDeclarer<TZb_ZYTree>& d);
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TZb_ZYTree(*this); }

  int32_t ID = 0;
  int32_t PID = 0;
  int32_t Sequence = 0;
  std::string ZYName;
  int32_t ZZY = 0;
  bool Used = false;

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
class TGCTP : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TGCTP, TKeyIDBaseUndoObj)
public:
  TGCTP() = default;
  static void DeclareProperties(TPropDeclarer<TGCTP>& d);
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TGCTP(*this); }

  int32_t Id_ = 0;  // published as "Id"
  std::string TPMC;
  std::string FileType;
  int32_t TPNRId = 0;
  std::string GCGK;
  bool IsPrint = false;
  int32_t Sequence = 0;

protected:
  TGCTP(const TGCTP&) = default;
};

class TGCTPList : public TKeyIDListOf<TGCTP, TGCTPList> {};

// A reference project ("Zb_PrefPrj", key Id).
class TReferencePrj : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TReferencePrj, TKeyIDBaseUndoObj)
public:
  TReferencePrj() = default;
  static void DeclareProperties(TPropDeclarer<TReferencePrj>& d);
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TReferencePrj(*this); }

  int32_t Id_ = 0;  // published as "Id"
  std::string PrjName;
  std::string TypeName;
  int32_t PrjType = 0;
  double BuildArea = 0;
  double TotalMoney = 0;
  bool IsRef = false;

protected:
  TReferencePrj(const TReferencePrj&) = default;
};

class TReferencePrjList : public TKeyIDListOf<TReferencePrj, TReferencePrjList> {};

// A feature group of the feature template ("Zb_TZMain", key ID, parent PID, sequence Sequence).
class TTZMain : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TTZMain, TKeyIDBaseUndoObj)
public:
  TTZMain() = default;
  static void DeclareProperties(TPropDeclarer<TTZMain>& d);
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TTZMain(*this); }

  int32_t ID = 0;
  int32_t PID = 0;
  std::string TZName;
  int32_t Sequence = 0;
  int32_t TZtype = 0;

protected:
  TTZMain(const TTZMain&) = default;
};

class TTZMainList : public TKeyIDListOf<TTZMain, TTZMainList> {};

// A feature of a feature group ("Zb_TZDetail", key ID, sequence Sequence).
class TTZDetail : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TTZDetail, TKeyIDBaseUndoObj)
public:
  TTZDetail() = default;
  static void DeclareProperties(TPropDeclarer<TTZDetail>& d);
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TTZDetail(*this); }

  int32_t ID = 0;
  int32_t TZID = 0;
  std::string ProName;
  std::string ProValue;
  int32_t DataType = 0;
  int32_t Sequence = 0;
  bool Required = false;
  int32_t DictID = 0;

protected:
  TTZDetail(const TTZDetail&) = default;
};

class TTZDetailList : public TKeyIDListOf<TTZDetail, TTZDetailList> {};

// A dictionary entry of the feature values ("Zb_ZD", key ID, sequence Sequence).
class TZBZD : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TZBZD, TKeyIDBaseUndoObj)
public:
  TZBZD() = default;
  static void DeclareProperties(TPropDeclarer<TZBZD>& d);
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TZBZD(*this); }

  int32_t ID = 0;
  int32_t TZID = 0;
  int32_t LX = 0;
  std::string DM;
  std::string ZWMC;
  std::string YWMC;
  std::string SXMC;
  int32_t Sequence = 0;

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
class TColorSet : public TZBBaseUndoObj {
  SHARERT_UNDO_CLASS(TColorSet, TZBBaseUndoObj)
public:
  TColorSet() = default;
  static void DeclareProperties(TPropDeclarer<TColorSet>& d);
  const TKeyIDLayout& Layout() const override;
  TBaseUndoObject* DoClone() const override { return new TColorSet(*this); }

  int32_t ID = 0;
  double Limit = 0;
  int32_t LmColor = 0;

protected:
  TColorSet(const TColorSet&) = default;
};

class TColorSetList : public TKeyIDListOf<TColorSet, TColorSetList> {};

// A resource summary row gathered for the indicators (not stored).
class TZb_TGljhz : public TKeyIDBaseUndoObj {
  SHARERT_UNDO_CLASS(TZb_TGljhz, TKeyIDBaseUndoObj)
public:
  TZb_TGljhz() = default;
  static void DeclareProperties(TPropDeclarer<TZb_TGljhz>& d);
  TBaseUndoObject* DoClone() const override { return new TZb_TGljhz(*this); }

  std::string Gljbh;
  double Gcl = 0;
  double Hj = 0;
  double Jc = 0;
  std::string Gljmc;
  std::string GG;
  int32_t Gllx = 0;
  std::string Dw;
  double Dedj = 0;
  double Xxdj = 0;
  int32_t Scbh = 0;
  double Scxs = 0;
  std::string Scd;
  int32_t Ckdekid = 0;
  std::string CKGLJBH;

protected:
  TZb_TGljhz(const TZb_TGljhz&) = default;
};

class TZb_TGljhzList : public TKeyIDListOf<TZb_TGljhz, TZb_TGljhzList> {};

}  // namespace sharert
