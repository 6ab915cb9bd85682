#include "Share/project/uZBPrjData.h"

#include <unistd.h>

#include "Share/core/uCommon.h"
#include "Share/platform/Exception.h"
#include "Share/platform/Platform.h"
#include "Share/project/uProjectSaver.h"
#include "Share/storage/KvnDatabase.h"
#include "interfaces/uMatrix.h"
#include "Share/core/uZELKConst.h"
#include "Share/platform/TextCodec.h"
#include "Share/project/uProjectData.h"

namespace sharert {

namespace {

// The object kinds of the undo interface: the published lists they address, in kind order.
// All twelve take part in undo, so that an edit of any of them is undone with the command.
constexpr std::array<const char*, 12> kZBKinds{"ZBGLList",   "GCTZList",   "FBGCList",     "Zb_TxmjjList",
                                              "GLJFLList",  "ZYXMList",   "ZYGLJList",    "FYList",
                                              "TZMainList", "TZDetailList", "ZBZDList", "ColorSetList"};

void CloneRows(const TCustomObjList& Source, TCustomObjList& Dest) {
  Dest.SetCapacity(Dest.Count() + Source.Count());
  for (TCustomObject* o : Source)
    if (o) Dest.Insert(Dest.Count(), static_cast<const TBaseUndoObject*>(o)->Clone());
}

}  // namespace

TZBPrjData::TZBPrjData(TProjectData* AOwner)
    : FOwner(AOwner),
      FFBGCList(new TFBGCList),
      FFYList(new TFYList),
      FGCTZList(new TGCTZList),
      FGLJFLList(new TGLJFLList),
      FZBGLList(new TZBGLList),
      FZBMSList(new TZBMSList),
      FZYGLJList(new TZYGLJList),
      FZYXMList(new TZYXMList),
      FZb_TxmjjList(new TZb_TxmjjList),
      FGCTPList(new TGCTPList),
      FTZMainList(new TTZMainList),
      FTZDetailList(new TTZDetailList),
      FZBZDList(new TZBZDList),
      FZBOptionList(new TPrjOptionList),
      FZYTreeList(new TZb_ZYTreeList),
      FRefPrjList(new TReferencePrjList),
      FColorSetList(new TColorSetList),
      FZb_TGljhzList(new TZb_TGljhzList) {
  BindKinds();
}

TZBPrjData::TZBPrjData(const TZBPrjData& Other) : TZBPrjData(nullptr) {
  FMoneyTotal = Other.FMoneyTotal;
  CloneRows(*Other.FFBGCList, *FFBGCList);
  CloneRows(*Other.FFYList, *FFYList);
  CloneRows(*Other.FGCTZList, *FGCTZList);
  CloneRows(*Other.FGLJFLList, *FGLJFLList);
  CloneRows(*Other.FZBGLList, *FZBGLList);
  CloneRows(*Other.FZBMSList, *FZBMSList);
  CloneRows(*Other.FZYGLJList, *FZYGLJList);
  CloneRows(*Other.FZYXMList, *FZYXMList);
  CloneRows(*Other.FZb_TxmjjList, *FZb_TxmjjList);
  CloneRows(*Other.FTZMainList, *FTZMainList);
  CloneRows(*Other.FTZDetailList, *FTZDetailList);
  CloneRows(*Other.FZBZDList, *FZBZDList);
  CloneRows(*Other.FZBOptionList, *FZBOptionList);
  CloneRows(*Other.FZYTreeList, *FZYTreeList);
  CloneRows(*Other.FRefPrjList, *FRefPrjList);
  CloneRows(*Other.FColorSetList, *FColorSetList);
  CloneRows(*Other.FZb_TGljhzList, *FZb_TGljhzList);
}

TZBPrjData::~TZBPrjData() = default;

void TZBPrjData::DeclareProperties(TPropDeclarer<TZBPrjData>& d) {
  d.Prop("FBGCList", &TZBPrjData::FFBGCList);
  d.Prop("FYList", &TZBPrjData::FFYList);
  d.Prop("GCTZList", &TZBPrjData::FGCTZList);
  d.Prop("GLJFLList", &TZBPrjData::FGLJFLList);
  d.Prop("ZBGLList", &TZBPrjData::FZBGLList);
  d.Prop("ZBMSList", &TZBPrjData::FZBMSList);
  d.Prop("ZYGLJList", &TZBPrjData::FZYGLJList);
  d.Prop("ZYXMList", &TZBPrjData::FZYXMList);
  d.Prop("Zb_TxmjjList", &TZBPrjData::FZb_TxmjjList);
  d.Prop("GCTPList", &TZBPrjData::FGCTPList);
  d.Prop("TZMainList", &TZBPrjData::FTZMainList);
  d.Prop("TZDetailList", &TZBPrjData::FTZDetailList);
  d.Prop("ZBZDList", &TZBPrjData::FZBZDList);
  d.Prop("ZBOptionList", &TZBPrjData::FZBOptionList);
  d.Prop("ZYTreeList", &TZBPrjData::FZYTreeList);
  d.Prop("RefPrjList", &TZBPrjData::FRefPrjList);
  d.Prop("ColorSetList", &TZBPrjData::FColorSetList);
}

void TZBPrjData::BindKinds() {
  for (size_t k = 0; k < kZBKinds.size(); ++k) {
    FKinds[k] = GetPublishedList(this, kZBKinds[k]);
    if (!FKinds[k]) throw Exception(std::string("TZBPrjData: no list ") + kZBKinds[k]);
  }
}

TBaseUndoObject* TZBPrjData::DoClone() const { return new TZBPrjData(*this); }

// ---------------------------------------------------------------------------------------------
// Undo interface

int32_t TZBPrjData::ObjListCount() const { return int32_t(kZBKinds.size()); }

TCustomObjList* TZBPrjData::KindList(int32_t Kind) const {
  return Kind >= 0 && Kind < int32_t(FKinds.size()) ? FKinds[size_t(Kind)] : nullptr;
}

std::string TZBPrjData::KindName(int32_t Kind) {
  return Kind >= 0 && Kind < int32_t(kZBKinds.size()) ? kZBKinds[size_t(Kind)] : "";
}

int32_t TZBPrjData::ObjectCount(int32_t ListIndex) const {
  TCustomObjList* l = KindList(ListIndex);
  if (!l) RaiseUndoError("Error ListIndex");
  return l->Count();
}

TBaseUndoObject* TZBPrjData::GetObject(int32_t ListIndex, int32_t Index) const {
  TCustomObjList* l = KindList(ListIndex);
  if (!l) RaiseUndoError("Error ListIndex");
  return static_cast<TBaseUndoObject*>(l->GetItem(Index));
}

void TZBPrjData::AddListObject(int32_t ListIndex, int32_t Index, TBaseUndoObject* Child) {
  TCustomObjList* l = KindList(ListIndex);
  if (!l) {
    delete Child;
    RaiseUndoError("no such listname");
  }
  AddListObjectAt(*l, Index, Child);
}

void TZBPrjData::DeleteListObject(int32_t ListIndex, int32_t Index, int32_t ObjectId) {
  TCustomObjList* l = KindList(ListIndex);
  if (!l) RaiseUndoError("no such listname");
  DeleteListObjectById(*l, Index, ObjectId, "TZBPrjData.DeleteListObject ", KindName(ListIndex));
}

void TZBPrjData::ExchangeListObject(int32_t ListIndex, int32_t ObjectId, int32_t NewIndex) {
  TCustomObjList* l = KindList(ListIndex);
  if (!l) RaiseUndoError("no such listname");
  ExchangeListObjectById(*l, ObjectId, NewIndex, KindName(ListIndex));
}

// ---------------------------------------------------------------------------------------------
// Tables

void TZBPrjData::ClearPrjData() {
  TPrjTableList& tables = Prj_Tables();
  for (int32_t i = 0; i < tables.Count(); ++i) {
    TPrjTable* t = tables.Rows(i);
    bool indicator = t->ClassType && t->ClassType->InheritsFrom(TKeyIDBaseUndoObj::StaticClass());
    if (!(indicator || SameText(t->TableName, "ZB_PrjOption")) || t->ListPropName.empty()) continue;
    if (TCustomObjList* l = t->ZbObjList(this)) l->Clear();
  }
  // Lists that no table names but that are made from the tables above.
  FZBMSList->Clear();
  FColorSetList->Clear();
  FZb_TGljhzList->Clear();
}

TCustomObjList* TZBPrjData::ListByTable(const std::string& TableName, bool& Temporary) const {
  if (TPrjTable* t = Prj_Tables().GetPrjTable(TableName))
    if (TCustomObjList* l = t->ZbObjList(this)) {
      Temporary = false;
      return l;
    }
  Temporary = true;
  auto* r = new TCustomObjList(false);
  auto gather = [r](const TCustomObjList& Source) {
    for (TCustomObject* o : Source) r->Add(o);
  };
  if (SameText(TableName, "ZB_FBGC_GLZM")) {
    for (TCustomObject* o : *FFBGCList) gather(*static_cast<TFBGC*>(o)->GLZMList());
  } else if (SameText(TableName, "ZB_XMJJ")) {
    for (TCustomObject* o : *FFBGCList) gather(*static_cast<TFBGC*>(o)->XMJJList());
  } else if (SameText(TableName, "Zb_FBGCZX")) {
    for (TCustomObject* o : *FFBGCList)
      if (TFBGCZX* zx = static_cast<TFBGC*>(o)->FBGCZX()) r->Add(zx);
  } else if (SameText(TableName, "ZB_GLJFL_GLZM")) {
    for (TCustomObject* o : *FGLJFLList) gather(*static_cast<TGLJFL*>(o)->GLZMList());
  } else if (SameText(TableName, "Zb_ZBMS")) {
    for (TCustomObject* o : *FZBGLList) gather(*static_cast<TZBGL*>(o)->ZBMSList());
  }
  return r;
}

bool TZBPrjData::AttachDetail(TBaseUndoObject* Row, const std::string& TableName) {
  const std::string& n = TableName;
  std::unique_ptr<TBaseUndoObject> owned;
  auto take = [&owned, Row](TCustomObjList* List) {
    owned.reset(Row);
    if (List) List->Add(owned.release());
  };
  if (SameText(n, "ZB_FBGC_GLZM")) {
    TFBGC* m = FFBGCList->GetItemByID(static_cast<TFBGC_GLZM*>(Row)->FBBH);
    take(m ? m->GLZMList() : nullptr);
  } else if (SameText(n, "ZB_XMJJ")) {
    TFBGC* m = FFBGCList->GetItemByID(static_cast<TZB_XMJJ*>(Row)->FBBH);
    take(m ? m->XMJJList() : nullptr);
  } else if (SameText(n, "ZB_GLJFL_GLZM")) {
    TGLJFL* m = FGLJFLList->GetItemByID(static_cast<TGLJFL_GLZM*>(Row)->SCBH);
    take(m ? m->GLZMList() : nullptr);
  } else if (SameText(n, "Zb_ZBMS")) {
    TZBGL* m = FZBGLList->GetItemByID(static_cast<TZBMS*>(Row)->ZBID);
    take(m ? m->ZBMSList() : nullptr);
  } else if (SameText(n, "Zb_FBGCZX")) {
    owned.reset(Row);
    auto* zx = static_cast<TFBGCZX*>(Row);
    if (TFBGC* m = FFBGCList->GetItemByID(zx->FBBH)) {
      if (TFBGCZX* have = m->FBGCZX())
        have->Assign(zx);
      else
        m->SetFBGCZX(static_cast<TFBGCZX*>(owned.release()));
    }
  } else {
    return false;
  }
  return true;
}

namespace {

// The tables of the indicator file: every registered table of indicator records, and the
// indicator options.
bool IsIndicatorFileTable(const TPrjTable& t) {
  return (t.ClassType && t.ClassType->InheritsFrom(TKeyIDBaseUndoObj::StaticClass())) ||
         SameText(t.TableName, "ZB_PrjOption");
}

}  // namespace

void TZBPrjData::SaveAs(const std::string& Path) const {
  // A file the user may not write stays as it is, as a file that could not be deleted did.
  if (platform::GetPathKind(Path) == platform::PathKind::File && ::access(Path.c_str(), W_OK) != 0)
    throw Exception("文件“" + Path + "”无法覆盖");
  TFileDB db;
  TMatrix m;
  TPrjTableList& tables = Prj_Tables();
  for (int32_t i = 0; i < tables.Count(); ++i) {
    const TPrjTable& t = *tables.Rows(i);
    if (!IsIndicatorFileTable(t)) continue;
    bool temp = false;
    std::unique_ptr<TCustomObjList> hold;
    TCustomObjList* rows = ListByTable(t.TableName, temp);
    if (temp) hold.reset(rows);
    if (rows->Count() == 0) continue;
    RecordsToMatrix(*rows, m);
    db.Put(t.TableName, m);
  }
  db.SaveToFile(Path);
}

void TZBPrjData::LoadFromFile(const std::string& Path, bool ClearFirst) {
  if (ClearFirst) ClearPrjData();
  if (platform::GetPathKind(Path) == platform::PathKind::None) throw EStreamError("Cannot open file \"" + Path + "\". No such file or directory");
  TFileDB db(Path);
  TPrjTableList& tables = Prj_Tables();
  for (int32_t i = 0; i < tables.Count(); ++i) {
    const TPrjTable& t = *tables.Rows(i);
    if (!IsIndicatorFileTable(t)) continue;
    std::unique_ptr<TMatrix> m = db.Get(t.TableName);
    if (!m) continue;
    TCustomObjList* list = t.ZbObjList(this);
    if (list) list->Clear();
    for (m->First(); !m->Eof(); m->Next()) {
      std::unique_ptr<TBaseUndoObject> r(static_cast<TBaseUndoObject*>(t.ClassType->Create()));
      r->LoadFromMatrix(m.get());
      if (list) {
        list->Add(r.release());
      } else if (AttachDetail(r.get(), t.TableName)) {
        r.release();
      } else {
        throw Exception("unknow detail table: " + t.TableName);
      }
    }
    if (list && list->Count() > 0) {
      auto* first = static_cast<TBaseUndoObject*>(list->GetItem(0));
      if (first->IndexOfProp("XSSX") >= 0)
        list->SortByProp("XSSX");
      else if (first->IndexOfProp("SEQUENCE") >= 0)
        list->SortByProp("SEQUENCE");
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Look-ups

TZBGL* TZBPrjData::Get_ZBGL(int32_t ZBID) const {
  for (TCustomObject* o : *FZBGLList)
    if (o && static_cast<TZBGL*>(o)->ZBID == ZBID) return static_cast<TZBGL*>(o);
  return nullptr;
}

namespace {
Variant PrjInfoValue(const TProjectData* Owner, std::string_view Name) {
  if (!Owner || !Owner->PrjInfo()) return Variant();
  return Owner->PrjInfo()->GetPropValue(Name);
}
}  // namespace

double TZBPrjData::GetBuildArea() const {
  double a = PrjInfoValue(FOwner, "BuildArea").AsFloat();
  return a == 0 ? 1 : a;
}

void TZBPrjData::GetBaseInfos() { FMoneyTotal = PrjInfoValue(FOwner, "MoneyTotal").AsFloat(); }

double TZBPrjData::GetMoneyTotal() const { return FMoneyTotal == 0 ? 1 : FMoneyTotal; }

int32_t TZBPrjData::GetDQID() const { return PrjInfoValue(FOwner, "DQID").AsInteger(); }

std::string TZBPrjData::GetZBCalType() const {
  if (!QD_JJFFs.Contains(PrjInfoValue(FOwner, "BudgetMethod").AsInteger())) return "DE";
  return FZBOptionList->GetStrValue("CalType");
}

bool TZBPrjData::GetZBValueByBDS(int32_t Tag, const std::string& Expression, double& Value) const {
  Value = 0;
  if (Tag == 1 || Tag == 2 || Tag == 5) {
    for (TCustomObject* o : *FFBGCList) {
      auto* f = static_cast<TFBGC*>(o);
      if (!f || !SameText(f->BDS, Expression)) continue;
      if (Tag == 1)
        Value = f->FBGCZX() ? f->FBGCZX()->DFZJ : f->DFZJ;
      else if (Tag == 2)
        Value = f->DFYL;
      else
        Value = f->FBGCZX() ? f->FBGCZX()->HJ : f->HJ[0];
      return true;
    }
  } else if (Tag == 3 || Tag == 4 || Tag == 6) {
    for (TCustomObject* o : *FGLJFLList) {
      auto* g = static_cast<TGLJFL*>(o);
      if (!g || !SameText(g->BDS, Expression)) continue;
      Value = Tag == 3 ? g->DFZJ : Tag == 4 ? g->DFYL : g->HJ;
      return true;
    }
  }
  return false;
}

}  // namespace sharert
