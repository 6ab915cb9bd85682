/*
 * Holds a unit project's indicator tables and the lists gathered from them, and serves them to the
 * undo engine by kind number. Construction binds the twelve kind numbers to published lists, and
 * the copy constructor builds on that binding before it fills the lists. ClearPrjData, SaveAs and
 * LoadFromFile share one test for which registered tables are indicator tables. SaveAs writes each
 * non-empty one as a matrix into a file database, and LoadFromFile reads them back into records.
 * The look-ups read project info through the owner and turn a zero area or total into 1.
 */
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
#include "Share/project/uTablePublishing.h"

namespace sharert {

namespace {

// The object kinds of the undo interface: the published lists they address, in kind order.
// All twelve take part in undo, so that an edit of any of them is undone with the command.
constexpr std::array<const char*, TZBPrjData::kKinds> kZBKinds{"ZBGLList",   "GCTZList",   "FBGCList",     "Zb_TxmjjList",
                                              "GLJFLList",  "ZYXMList",   "ZYGLJList",    "FYList",
                                              "TZMainList", "TZDetailList", "ZBZDList", "ColorSetList"};

}  // namespace

// BindKinds throws when a published list is missing, so a container is never left with an unbound
// kind.
TZBPrjData::TZBPrjData(TProjectData* AOwner) : FOwner(AOwner) { BindKinds(); }

// The lists no table names, and every indicator table but those copied only by a full copy.
TZBPrjData::TZBPrjData(const TZBPrjData& Other) : TZBPrjData(nullptr) {
  // Delegating to the owner-less constructor binds the kinds first; the copy has no owner.
  FMoneyTotal = Other.FMoneyTotal;
  const TPrjTableList& tables = Prj_Tables();
  for (int32_t i = 0; i < tables.Count(); ++i) {
    const TPrjTable& t = *tables.Rows(i);
    // CopyRows takes the source's list and then this container's list of the same table.
    if (t.Indicator && !t.FullCopyOnly) t.CopyRows(*t.ZbObjList(&Other), *t.ZbObjList(this));
  }
  // These lists have no table, so the table loop above does not reach them.
  CloneListInto(*Other.FZBMSList, *FZBMSList);
  CloneListInto(*Other.FColorSetList, *FColorSetList);
  CloneListInto(*Other.FZb_TGljhzList, *FZb_TGljhzList);
}

TZBPrjData::~TZBPrjData() = default;

namespace {
// The published properties in their published order.
constexpr std::string_view kZBPublished[] = {"FBGCList",     "FYList",       "GCTZList",   "GLJFLList",    "ZBGLList",
                                             "ZBMSList",     "ZYGLJList",    "ZYXMList",   "Zb_TxmjjList", "GCTPList",
                                             "TZMainList",   "TZDetailList", "ZBZDList",   "ZBOptionList", "ZYTreeList",
                                             "RefPrjList",   "ColorSetList"};
}  // namespace

void TZBPrjData::DeclareProperties(TPropDeclarer<TZBPrjData>& d) {
  using Self = TZBPrjData;
  static constexpr std::string_view kRows[] = {SHARERT_TABLE_LIST_NAMES(Zb)};
  // The callback receives each name; the two lists without a table are declared by hand and table
  // lists by the macro.
  PublishInOrder(kZBPublished, kRows, [&d](std::string_view Name) {
    if (Name == "ZBMSList") d.Prop("ZBMSList", &Self::FZBMSList);
    if (Name == "ColorSetList") d.Prop("ColorSetList", &Self::FColorSetList);
    SHARERT_DECLARE_TABLE_LIST(Zb, Name)
  });
}

void TZBPrjData::BindKinds() {
  for (size_t k = 0; k < kZBKinds.size(); ++k) {
    // Kind k is the published list named kZBKinds[k]; for example, kind 0 is "ZBGLList" and kind
    // 11 is "ColorSetList".
    FKinds[k] = GetPublishedList(this, kZBKinds[k]);
    if (!FKinds[k]) throw Exception(std::string("TZBPrjData: no list ") + kZBKinds[k]);
  }
}

// Uses the protected copy constructor; the caller owns the returned object.
TBaseUndoObject* TZBPrjData::DoClone() const { return new TZBPrjData(*this); }

// ---------------------------------------------------------------------------------------------
// Undo interface

TCustomObjList* TZBPrjData::KindList(int32_t Kind) const {
  // For example, kind -1 or 12 gives nullptr, which the undo methods below report through
  // RaiseUndoError.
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
    // Child is deleted before the error is raised, so that a bad kind does not leak it; otherwise
    // InsertChild receives it.
    delete Child;
    RaiseUndoError("no such listname");
  }
  InsertChild(*l, Index, Child);
}

void TZBPrjData::DeleteListObject(int32_t ListIndex, int32_t Index, int32_t ObjectId) {
  TCustomObjList* l = KindList(ListIndex);
  if (!l) RaiseUndoError("no such listname");
  // The message names the kind, for example "TZBPrjData.DeleteListObject ZBGLList" for kind 0.
  DeleteChildById(*l, Index, ObjectId, "TZBPrjData.DeleteListObject " + KindName(ListIndex));
}

void TZBPrjData::ExchangeListObject(int32_t ListIndex, int32_t ObjectId, int32_t NewIndex) {
  TCustomObjList* l = KindList(ListIndex);
  if (!l) RaiseUndoError("no such listname");
  MoveChildById(*l, ObjectId, NewIndex, KindName(ListIndex));
}

// ---------------------------------------------------------------------------------------------
// Tables

void TZBPrjData::ClearPrjData() {
  TPrjTableList& tables = Prj_Tables();
  for (int32_t i = 0; i < tables.Count(); ++i) {
    TPrjTable* t = tables.Rows(i);
    // This is the same indicator test as IsIndicatorFileTable; tables with no list property have
    // nothing to clear.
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
  // TTableRows needs a non-const container, although reading the rows does not change it.
  return TTableRows(const_cast<TZBPrjData&>(*this)).RowsOf(TableName, Temporary);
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
  // One matrix is refilled for each table, and db stores it under the table's name; empty tables
  // are not written, so the file lacks them.
  TFileDB db;
  TMatrix m;
  TPrjTableList& tables = Prj_Tables();
  for (int32_t i = 0; i < tables.Count(); ++i) {
    const TPrjTable& t = *tables.Rows(i);
    if (!IsIndicatorFileTable(t)) continue;
    bool temp = false;
    std::unique_ptr<TCustomObjList> hold;
    TCustomObjList* rows = ListByTable(t.TableName, temp);
    // hold frees a temporary list when the iteration ends, including on the continue just below.
    if (temp) hold.reset(rows);
    if (rows->Count() == 0) continue;
    RecordsToMatrix(*rows, m);
    db.Put(t.TableName, m);
  }
  // The file is written only after every table has been gathered.
  db.SaveToFile(Path);
}

void TZBPrjData::LoadFromFile(const std::string& Path, bool ClearFirst) {
  // Clearing comes before the existence check, so a missing file with ClearFirst still leaves the
  // data emptied.
  if (ClearFirst) ClearPrjData();
  if (platform::GetPathKind(Path) == platform::PathKind::None) throw EStreamError("Cannot open file \"" + Path + "\". No such file or directory");
  TFileDB db(Path);
  TTableRows rows(*this);
  TPrjTableList& tables = Prj_Tables();
  for (int32_t i = 0; i < tables.Count(); ++i) {
    const TPrjTable& t = *tables.Rows(i);
    if (!IsIndicatorFileTable(t)) continue;
    std::unique_ptr<TMatrix> m = db.Get(t.TableName);
    // A table the file lacks keeps its list untouched.
    if (!m) continue;
    TCustomObjList* list = t.ZbObjList(this);
    // A table found in the file replaces its list even when ClearFirst is false.
    if (list) list->Clear();
    for (m->First(); !m->Eof(); m->Next()) {
      // The unique_ptr frees the record if LoadFromMatrix throws.
      std::unique_ptr<TBaseUndoObject> r(t.NewRecord(nullptr));
      r->LoadFromMatrix(m.get());
      if (list)
        list->Add(r.release());
      else
        rows.Attach(t, r);  // a row without its master goes
    }
    if (list && list->Count() > 0) {
      auto* first = static_cast<TBaseUndoObject*>(list->GetItem(0));
      // The first record decides the order: XSSX if it has that property, otherwise SEQUENCE,
      // otherwise the file's order.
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
  // This is a linear scan that returns the first match and skips null entries.
  for (TCustomObject* o : *FZBGLList)
    if (o && static_cast<TZBGL*>(o)->ZBID == ZBID) return static_cast<TZBGL*>(o);
  return nullptr;
}

namespace {
Variant PrjInfoValue(const TProjectData* Owner, std::string_view Name) {
  // With no owner or no project info, the result is an empty Variant.
  if (!Owner || !Owner->PrjInfo()) return Variant();
  return Owner->PrjInfo()->GetPropValue(Name);
}
}  // namespace

double TZBPrjData::GetBuildArea() const {
  double a = PrjInfoValue(FOwner, "BuildArea").AsFloat();
  // For example, 0 gives 1 and 250.5 gives 250.5.
  return a == 0 ? 1 : a;
}

// GetMoneyTotal reads only this cached copy, so a later change to the project's total is seen only
// after this is called again.
void TZBPrjData::GetBaseInfos() { FMoneyTotal = PrjInfoValue(FOwner, "MoneyTotal").AsFloat(); }

double TZBPrjData::GetMoneyTotal() const { return FMoneyTotal == 0 ? 1 : FMoneyTotal; }

int32_t TZBPrjData::GetDQID() const { return PrjInfoValue(FOwner, "DQID").AsInteger(); }

std::string TZBPrjData::GetZBCalType() const {
  // QD_JJFFs holds the budget-method codes that use bill-of-quantities pricing.
  if (!QD_JJFFs.Contains(PrjInfoValue(FOwner, "BudgetMethod").AsInteger())) return "DE";
  return FZBOptionList->GetStrValue("CalType");
}

bool TZBPrjData::GetZBValueByBDS(int32_t Tag, const std::string& Expression, double& Value) const {
  Value = 0;
  // Tags 1, 2 and 5 search the divisions, and tags 3, 4 and 6 search the resource classes; the
  // first case-blind BDS match wins.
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
      // For example, Tag 4 on a matching resource class gives its DFYL.
      Value = Tag == 3 ? g->DFZJ : Tag == 4 ? g->DFYL : g->HJ;
      return true;
    }
  }
  // Value stays 0 as set above.
  return false;
}

}  // namespace sharert
