/*
 * Implements a project's fee records: single fees with change tracking, tables that look fees up
 * by variable code, the fixed list of system variables with their parent totals, fee files
 * (TFeeMng) with their lists, price expressions, and small row lists keyed by item ids. Code
 * lookups compare case-insensitively, except VarOfCode and Get_FeeForFeeName. TFeeTable mixes rows
 * it created, rows borrowed from a system-variable list and ordinary rows, and decides on deletion
 * which of them to free. New ids come from NextNumber or NextIdAfter.
 */
#include "Share/project/uDBObjectsFee.h"

#include <algorithm>
#include <climits>

#include "Share/platform/TextCodec.h"
#include "Share/project/uDBObjectsGLJ.h"
#include "interfaces/uDataSet.h"

namespace sharert {

// Gives the id after MaxValue and treats a negative maximum as 0: 41 gives 42, while -5 or 0 gives
// 1. A maximum at or above INT32_MAX raises instead.
int32_t NextIdAfter(int64_t MaxValue) {
  // An identifier past the 32-bit range would wrap to a negative one and collide.
  if (MaxValue >= INT32_MAX) throw Exception("NewId: no identifier left after " + std::to_string(MaxValue));
  return int32_t(std::max<int64_t>(MaxValue, 0) + 1);
}

// ---------------------------------------------------------------------------------------------
// Child lists




// ---------------------------------------------------------------------------------------------
// TCustomFee

void TCustomFee::SetVarCode(const std::string& Value) {
  // Each setter marks the fee modified only when the value really changes; doubles compare
  // exactly, so setting 0.1 twice marks it once.
  if (FVarCode == Value) return;
  FVarCode = Value;
  FModified = true;
}

void TCustomFee::SetCalExpr(const std::string& Value) {
  if (FCalExpr == Value) return;
  FCalExpr = Value;
  FModified = true;
}

void TCustomFee::SetTariff(double Value) {
  if (FTariff == Value) return;
  FTariff = Value;
  FModified = true;
}

void TCustomFee::SetFee(double Value) {
  if (FFee == Value) return;
  FFee = Value;
  FModified = true;
}

void TCustomFee::SetFeeType(TFeeType Value) {
  if (FFeeType == Value) return;
  FFeeType = Value;
  FModified = true;
}

void TCustomFee::SetCalculated(bool Value) {
  if (FCalculated == Value) return;
  FCalculated = Value;
  FModified = true;
}

// ---------------------------------------------------------------------------------------------
// TFee, TBudgetRuleDetail, TSystemVar

void TFee::LoadFromFeeFile(TDataSet* Reader) {
  static const char* const kColumns[] = {"ID",      "PID",        "FeeTableName", "OrderCode", "FeeName",
                                         "Unit",    "VarCode",    "FeeExpr",      "Tariff",    "TariffExpr",
                                         "Fee",     "FeeType",    "Comment",      "Sequence",  "TenderType",
                                         "Visible", "CalTotal",   "FixedTariff"};
  // A null reader leaves the fee as it is. Each listed column that exists and is not null is
  // copied by name, and the other fields keep their current values.
  if (!Reader) return;
  for (const char* column : kColumns) {
    TField* f = Reader->FindField(column);
    if (f && !f->IsNull()) SetDBFieldValue(column, f->GetValue());
  }
}

// ---------------------------------------------------------------------------------------------
// TFeeTable

TFeeTable::~TFeeTable() { Clear(); }

void TFeeTable::Clear() {
  // The borrowed and created sets are emptied after the base Clear, so any deletion notices it
  // sends can still decide ownership from them.
  TCustomObjList::Clear();
  FBorrowed.clear();
  FCreated.clear();
}

void TFeeTable::Notify(TCustomObject* Ptr, TListNotification Action) {
  // On deletion the owner is decided per row: borrowed rows are never freed, rows made by LoadFee
  // always are, and the rest follow OwnsObjects. The base list is told lnExtracted so it only
  // updates its bookkeeping, and the row is deleted here afterwards.
  if (Action == TListNotification::lnDeleted) {
    bool own = OwnsObjects();
    if (FBorrowed.erase(Ptr)) own = false;
    else if (FCreated.erase(Ptr)) own = true;
    TCustomObjList::Notify(Ptr, TListNotification::lnExtracted);  // the bookkeeping, no freeing
    if (own) delete Ptr;
    return;
  }
  if (Action == TListNotification::lnExtracted) {
    // An extracted row leaves both sets, so that if it is inserted again it is not judged by its
    // old origin.
    FBorrowed.erase(Ptr);
    FCreated.erase(Ptr);
  }
  TCustomObjList::Notify(Ptr, Action);
}

TCustomFee* TFeeTable::FindFee(std::string_view Code) const {
  // Returns the first row whose code matches case-insensitively, whatever its fee type; null
  // entries are skipped.
  for (TCustomObject* o : List())
    if (o && SameText(static_cast<TCustomFee*>(o)->VarCode(), Code)) return static_cast<TCustomFee*>(o);
  return nullptr;
}

TCustomFee* TFeeTable::FindFee(std::string_view Code, TFeeType FeeType) const {
  for (TCustomObject* o : List()) {
    auto* f = static_cast<TCustomFee*>(o);
    if (f && f->FeeType() == FeeType && SameText(f->VarCode(), Code)) return f;
  }
  return nullptr;
}

TCustomFee* TFeeTable::LoadFee(const std::string& Code, double Value) {
  // Trims the code and reuses a fee of that code of any type. Otherwise it appends a new fee
  // recorded in FCreated, so Notify frees it even when the list does not own its objects. Either
  // way the value is stored and marked calculated.
  std::string code = Trim(Code);
  TCustomFee* f = FindFee(code);
  if (!f) {
    auto created = std::make_unique<TCustomFee>();
    created->SetVarCode(code);
    f = created.get();
    FCreated.insert(f);
    Insert(Count(), created.release());
  }
  f->SetFee(Value);
  f->SetCalculated(true);
  return f;
}

void TFeeTable::LoadSystemVars(const TSystemVarList& Vars) {
  // Appends each variable whose code is not yet in the table, marked calculated and recorded as
  // borrowed so the table never frees it. A later variable whose code is already present,
  // including a duplicate within Vars, is skipped.
  for (TCustomObject* o : Vars.List()) {
    auto* v = static_cast<TSystemVar*>(o);
    if (!v || FindFee(v->VarCode())) continue;
    v->SetCalculated(true);
    FBorrowed.insert(v);
    Insert(Count(), v);
  }
}

// ---------------------------------------------------------------------------------------------
// Fee lists

TFee* TFeeList::Get_Fee(int32_t Id) const {
  return FirstThat([&](const TFee& f) { return f.ID == Id; });
}

TFee* TFeeList::Get_Fee(std::string_view Code) const {
  return FirstThat([&](const TFee& f) { return SameText(f.VarCode(), Code); });
}

TFee* TFeeList::Get_FeeForFeeName(std::string_view Text) const {
  // A case-sensitive prefix match: Text "ab" matches FeeName "abc" but not "a", and an empty Text
  // matches the first fee.
  return FirstThat([&](const TFee& f) { return std::string_view(f.FeeName).substr(0, Text.size()) == Text; });
}

TFee* TFeeList::Get_SubFee(int32_t Id) const {
  // Returns the first fee whose parent is Id, excluding the fee Id itself.
  return FirstThat([&](const TFee& f) { return f.PID == Id && f.ID != Id; });
}

void TFeeList::LoadFromFeeFile(TDataSet* Reader) {
  if (!Reader) return;
  // Rewinds the reader and appends one fee per row; fees already in the list stay.
  Reader->First();
  while (!Reader->Eof()) {
    auto f = std::make_unique<TFee>();
    f->LoadFromFeeFile(Reader);
    Add(f.release());
    Reader->Next();
  }
}

TBudgetRuleDetail* TBudgetRuleDetailList::Get_BudgetRuleDetail(std::string_view Code) const {
  return FirstThat([&](const TBudgetRuleDetail& r) { return SameText(r.VarCode(), Code); });
}

// ---------------------------------------------------------------------------------------------
// System variables

static const std::array<TSystemVarDef, kSystemVarCount> kSystemVars = {{
    {"VZ_HJ", "分部分项合计", "", xtST, 0},
    {"VZ_RGF", "分部分项人工费", "VZ_HJ", xtST, 1},
    {"VZ_CLF", "分部分项材料费", "VZ_HJ", xtST, 2},
    {"VZ_JXF", "分部分项机械费", "VZ_HJ", xtST, 3},
    {"VZ_ZCF", "分部分项主材费", "VZ_HJ", xtST, 5},
    {"VZ_SBF", "分部分项设备费", "VZ_HJ", xtST, 7},
    {"VZ_GLF", "分部分项管理费", "VZ_HJ", xtST, 4},
    {"VZ_LR", "分部分项利润", "VZ_HJ", xtST, 6},
    {"VZ_DLF", "分部分项独立费(不含人材机)", "VZ_HJ", xtST, -1},
    {"FB_DLF", "分部分项独立费(类型=独立费)", "VZ_HJ", xtST, -1},
    {"VZ_QT", "分部分项估价项目合计", "VZ_HJ", xtST, -1},
    {"VZ_CLZGJ", "材料暂估价", "", xtAll, -1},
    {"VZ_DERGF", "分部分项定额人工费", "VZ_HJ", xtST, 21},
    {"VZ_DECLF", "分部分项定额材料费", "VZ_HJ", xtST, 22},
    {"VZ_DEJXF", "分部分项定额机械费", "VZ_HJ", xtST, 23},
    {"VZ_SCRGF", "分部分项市场价人工费", "VZ_HJ", xtST, 31},
    {"VZ_SCCLF", "分部分项市场价材料费", "VZ_HJ", xtST, 32},
    {"VZ_SCJXF", "分部分项市场价机械费", "VZ_HJ", xtST, 33},
    {"CS_HJ", "措施项目合计", "", xtCS, 0},
    {"CS_RGF", "措施项目人工费", "CS_HJ", xtCS, 1},
    {"CS_CLF", "措施项目材料费", "CS_HJ", xtCS, 2},
    {"CS_JXF", "措施项目机械费", "CS_HJ", xtCS, 3},
    {"CS_ZCF", "措施项目主材费", "CS_HJ", xtCS, 5},
    {"CS_SBF", "措施项目设备费", "CS_HJ", xtCS, 7},
    {"CS_GLF", "措施项目管理费", "CS_HJ", xtCS, 4},
    {"CS_LR", "措施项目利润", "CS_HJ", xtCS, 6},
    {"CS_DERGF", "措施项目定额人工费", "CS_HJ", xtCS, 21},
    {"CS_DECLF", "措施项目定额材料费", "CS_HJ", xtCS, 22},
    {"CS_DEJXF", "措施项目定额机械费", "CS_HJ", xtCS, 23},
    {"CS_SCRGF", "措施项目市场价人工费", "CS_HJ", xtCS, 31},
    {"CS_SCCLF", "措施项目市场价材料费", "CS_HJ", xtCS, 32},
    {"CS_SCJXF", "措施项目市场价机械费", "CS_HJ", xtCS, 33},
    {"DJCS_HJ", "单价措施项目合计", "", xtDJCS, 0},
    {"DJCS_RGF", "单价措施项目人工费", "DJCS_HJ", xtDJCS, 1},
    {"DJCS_CLF", "单价措施项目材料费", "DJCS_HJ", xtDJCS, 2},
    {"DJCS_JXF", "单价措施项目机械费", "DJCS_HJ", xtDJCS, 3},
    {"DJCS_ZCF", "单价措施项目主材费", "DJCS_HJ", xtDJCS, 5},
    {"DJCS_SBF", "单价措施项目设备费", "DJCS_HJ", xtDJCS, 7},
    {"DJCS_GLF", "单价措施项目管理费", "DJCS_HJ", xtDJCS, 4},
    {"DJCS_LR", "单价措施项目利润", "DJCS_HJ", xtDJCS, 6},
    {"DJCS_DERGF", "单价措施项目定额人工费", "DJCS_HJ", xtDJCS, 21},
    {"DJCS_DECLF", "单价措施项目定额材料费", "DJCS_HJ", xtDJCS, 22},
    {"DJCS_DEJXF", "单价措施项目定额机械费", "DJCS_HJ", xtDJCS, 23},
    {"DJCS_SCRGF", "单价措施项目市场价人工费", "DJCS_HJ", xtDJCS, 31},
    {"DJCS_SCCLF", "单价措施项目市场价材料费", "DJCS_HJ", xtDJCS, 32},
    {"DJCS_SCJXF", "单价措施项目市场价机械费", "DJCS_HJ", xtDJCS, 33},
    {"QT_HJ", "其它项目合计", "", xtQT, 0},
    {"QT_RGF", "其它项目人工费", "QT_HJ", xtQT, 1},
    {"QT_CLF", "其它项目材料费", "QT_HJ", xtQT, 2},
    {"QT_JXF", "其它项目机械费", "QT_HJ", xtQT, 3},
    {"SQ_HJ", "税前项目合计", "", xtSQ, 0},
    {"SH_HJ", "税后项目合计", "", xtSH, 0},
    {"DLXM", "单列项目", "", xtST, -1},
}};

// Each table row gives a code, caption, parent code, project part and IndexHJ. A row with an empty
// parent code is a total, and each total comes before the rows that name it.
const std::array<TSystemVarDef, kSystemVarCount>& SystemVarDefs() { return kSystemVars; }

TSystemVarList::TSystemVarList(bool ACreateVars, bool AOwnsObjects) : TDBRecordList(AOwnsObjects) {
  // The table's variables are made here only when ACreateVars is set.
  if (ACreateVars) CreateSysVars();
}

TSystemVar* TSystemVarList::CreateSysVar(const std::string& Code, const std::string& Caption, int32_t Pid,
                                         TXmType XMType, int32_t IndexHJ) const {
  // ID is GetMaxID over the variables already in the list, so the caller must insert each variable
  // before making the next one. Every system variable starts with fee 0 and is marked calculated.
  auto* v = new TSystemVar();
  v->ID = GetMaxID();
  v->PID = Pid;
  v->SetVarCode(Code);
  v->Caption = Caption;
  v->XMType = XMType;
  v->IndexHJ = IndexHJ;
  v->SetFee(0);
  v->SetCalculated(true);
  return v;
}

void TSystemVarList::CreateSysVars() {
  // The totals of this call, by code: a list that already holds variables must not lend a
  // parent of its own to the new rows.
  std::vector<std::pair<std::string_view, int32_t>> totals;
  for (const TSystemVarDef& def : kSystemVars) {
    // pid stays 0 for a total, or for a parent not made in this call; otherwise it is the ID that
    // total got earlier in the loop, so VZ_RGF gets VZ_HJ's ID.
    int32_t pid = 0;
    std::string_view parent(def.ParentCode);
    for (const auto& [code, id] : totals)
      if (code == parent) pid = id;
    std::unique_ptr<TSystemVar> v(CreateSysVar(def.VarCode, def.Caption, pid, def.XMType, def.IndexHJ));
    // Only totals are remembered as parents.
    if (parent.empty()) totals.emplace_back(def.VarCode, v->ID);
    // Inserted before the next CreateSysVar, so its ID counts when the next variable is numbered.
    Insert(Count(), v.release());
  }
}

TSystemVar* TSystemVarList::Get_SysVar(std::string_view Code) const {
  // Case-insensitive, unlike VarOfCode, which needs an exact match.
  return FirstThat([&](const TSystemVar& v) { return SameText(v.VarCode(), Code); });
}

TSystemVar* TSystemVarList::VarOfCode(std::string_view Code) const {
  return FirstThat([&](const TSystemVar& v) { return v.VarCode() == Code; });
}

int32_t TSystemVarList::GetMaxID() const {
  return NextNumber([](const TSystemVar& v) { return v.ID; });
}

// ---------------------------------------------------------------------------------------------
// TFeeMng

static const char* const kFeeMngListNames[4] = {"FeeList", "BgtRuleList", "SystemVarList", "FeeFileGLJHZList"};

// A fee file made this way starts with its system variables; the NoVars form leaves that list
// empty.
TFeeMng::TFeeMng()
    : FFeeList(new TFeeList()),
      FBgtRuleList(new TBudgetRuleDetailList()),
      FSystemVarList(new TSystemVarList(true)),
      FFeeFileGLJHZList(new TFeeFileGljhzList()) {}

TFeeMng::TFeeMng(NoVars)
    : FFeeList(new TFeeList()),
      FBgtRuleList(new TBudgetRuleDetailList()),
      FSystemVarList(new TSystemVarList(false)),
      FFeeFileGLJHZList(new TFeeFileGljhzList()) {}

TFeeMng::~TFeeMng() = default;

TBaseUndoObject* TFeeMng::DoClone() const {
  // Built with NoVars, so CloneChildren starts from an empty system-variable list rather than one
  // the constructor filled. The unique_ptr frees the clone if copying raises.
  std::unique_ptr<TFeeMng> c(new TFeeMng(NoVars{}));
  c->CopyProps(this);
  c->CloneChildren(*this);
  return c.release();
}

void TFeeMng::UpdateChildRelation() {
  // Pushes this file's FeeFileID down to its fees and summary rows; the rule and system-variable
  // lists are left alone.
  for (TCustomObject* o : FFeeList->List())
    if (o) static_cast<TFee*>(o)->FeeFileID = FeeFileID;
  for (TCustomObject* o : FFeeFileGLJHZList->List())
    if (o) static_cast<TFeeFileGljhz*>(o)->FeeFileID = FeeFileID;
}

// ---------------------------------------------------------------------------------------------
// TFeeMngList

TFeeMng* TFeeMngList::Get_FeeMng(int32_t FeeFileId) const {
  return FirstThat([&](const TFeeMng& m) { return m.FeeFileID == FeeFileId; });
}

TFeeMng* TFeeMngList::Get_FeeMng(int32_t DekId, int32_t SysFeeFileId) const {
  return FirstThat([&](const TFeeMng& m) { return m.DEKID == DekId && m.SysFeeFileID == SysFeeFileId; });
}

void TFeeMngList::SetDefaultFeeFile(int32_t Id) {
  // Files whose FeeFileID is Id become default and all others lose the flag; an unknown Id leaves
  // no default.
  for (TCustomObject* o : List())
    if (o) static_cast<TFeeMng*>(o)->Default = static_cast<TFeeMng*>(o)->FeeFileID == Id;
}

TFeeMng* TFeeMngList::GetDefaultFeeFile() const {
  return FirstThat([](const TFeeMng& m) { return m.Default; });
}

int32_t TFeeMngList::GetDefaultFeeFileID() const {
  TFeeMng* m = GetDefaultFeeFile();
  // Returns 1 when no file is marked default.
  return m ? m->FeeFileID : 1;
}

int32_t TFeeMngList::NewFeeFileID() const {
  return NextNumber([](const TFeeMng& m) { return m.FeeFileID; });
}

int32_t TFeeMngList::MaxSequence() const {
  // Starts at 1, so an empty list, or one with only lower sequences, gives 1.
  int32_t m = 1;
  for (TCustomObject* o : List())
    if (o) m = std::max(m, static_cast<TFeeMng*>(o)->Sequence);
  return m;
}

bool TFeeMngList::FeeFileNameExists(std::string_view Name) const {
  return FirstThat([&](const TFeeMng& m) { return SameText(m.FeeFileName, Name); }) != nullptr;
}

int32_t TFeeMngList::NewFeeId() const {
  // Takes the largest fee id across every fee file: fees 3 and 7 in two files give 8, and no fees
  // at all give 1.
  int64_t m = 0;
  for (TCustomObject* o : List()) {
    if (!o) continue;
    for (TCustomObject* f : static_cast<TFeeMng*>(o)->FeeList()->List())
      if (f) m = std::max<int64_t>(m, static_cast<TFee*>(f)->ID);
  }
  return NextIdAfter(m);
}

TFee* TFeeMngList::FindFee(int32_t Id) const {
  // Searches the files in list order and returns the first fee with that id.
  for (TCustomObject* o : List()) {
    if (!o) continue;
    if (TFee* f = static_cast<TFeeMng*>(o)->FeeList()->Get_Fee(Id)) return f;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Price expressions

void TPriceExprDetail::CopyTo(TPriceExprDetail* Target) const {
  // A null target, or copying onto itself, does nothing.
  if (Target && Target != this) Target->CopyProps(this);
}

TPriceExprDetail* TPriceExprDetailList::Get_PriceExprDetail(std::string_view Code) const {
  return FirstThat([&](const TPriceExprDetail& r) { return SameText(r.VarCode, Code); });
}

void TPriceExprDetailList::FullSort() {
  // Sorting is skipped for zero or one row.
  if (Count() > 1) SortByProp("Sequence");
}

TPriceExpr::TPriceExpr() : FDetails(new TPriceExprDetailList()) {}
TPriceExpr::~TPriceExpr() = default;

TBaseUndoObject* TPriceExpr::DoClone() const {
  std::unique_ptr<TPriceExpr> c(new TPriceExpr());
  c->CopyProps(this);
  c->CloneChildren(*this);
  return c.release();
}

void TPriceExpr::UpdateChildRelation() {
  // Each detail's ID is set to this expression's ID, which ties the details to it.
  for (TCustomObject* o : FDetails->List())
    if (o) static_cast<TPriceExprDetail*>(o)->ID = ID;
}

TPriceExpr* TPriceExprList::Get_PriceExpr(int32_t Id) const {
  return FirstThat([&](const TPriceExpr& e) { return e.ID == Id; });
}

TPriceExpr* TPriceExprList::Get_PriceExpr(int32_t BudgetRule, int32_t DekId) const {
  return FirstThat([&](const TPriceExpr& e) { return e.BudgetRule == BudgetRule && e.DEKID == DekId; });
}

int32_t TPriceExprList::NewID() const {
  return NextNumber([](const TPriceExpr& e) { return e.ID; });
}

bool TPriceExprList::SysPrcExprExist(int32_t DekId) const {
  return FirstThat([&](const TPriceExpr& e) { return e.DEKID == DekId; }) != nullptr;
}

TPriceExpr* GetDefFeePrcExpr(const TFeeMngList& FeeMngs, const TPriceExprList& PriceExprs, int32_t PrjBudgetRule,
                             int32_t PrjDEKID) {
  // When a fee file is marked default, its rule and library replace the project's. The fallbacks
  // run in order: an exact rule-and-library match, then the first expression whose Name contains
  // the fixed text searched for, then the first expression of all.
  int32_t budgetRule = PrjBudgetRule, dekId = PrjDEKID;
  if (TFeeMng* def = FeeMngs.GetDefaultFeeFile()) {
    budgetRule = def->BudgetRule;
    dekId = def->DEKID;
  }
  if (TPriceExpr* e = PriceExprs.Get_PriceExpr(budgetRule, dekId)) return e;
  if (TPriceExpr* e = PriceExprs.FirstThat(
          [](const TPriceExpr& x) { return x.Name.find("2013年12月") != std::string::npos; }))
    return e;
  return PriceExprs.FirstThat([](const TPriceExpr&) { return true; });
}

int32_t GetDefFeePrcExprID(const TFeeMngList& FeeMngs, const TPriceExprList& PriceExprs, int32_t PrjBudgetRule,
                           int32_t PrjDEKID) {
  TPriceExpr* e = GetDefFeePrcExpr(FeeMngs, PriceExprs, PrjBudgetRule, PrjDEKID);
  // Returns -1 when no expression was found.
  return e ? e->ID : -1;
}

// ---------------------------------------------------------------------------------------------
// TXMJJ_Fee, TFYFL_HJ

TXMJJ_Fee* TXMJJ_FeeList::AddXMJJ_Fee(int32_t XmjjId, const std::string& Code) {
  // Appends without checking for an existing row of that item and code; GetXMJJ_Fee returns the
  // first such row.
  auto row = std::make_unique<TXMJJ_Fee>();
  row->XMJJ_ID = XmjjId;
  row->VarCode = Code;
  TXMJJ_Fee* r = row.get();
  Insert(Count(), row.release());
  return r;
}

TXMJJ_Fee* TXMJJ_FeeList::GetXMJJ_Fee(int32_t XmjjId, std::string_view Code) const {
  return FirstThat([&](const TXMJJ_Fee& r) { return r.XMJJ_ID == XmjjId && SameText(r.VarCode, Code); });
}

TFYFL_HJ* TFYFL_HJList::GetFYFL_HJ(int32_t FbfxId, int32_t Fyfl) const {
  return FirstThat([&](const TFYFL_HJ& r) { return r.FBFX_ID == FbfxId && r.FYFL == Fyfl; });
}

// ---------------------------------------------------------------------------------------------
// TPriceMapList, TSpeciaFeeList

TPriceMapRec& TPriceMapList::Items(int32_t Index) {
  // Raises with the index for anything outside 0 to Count-1; the const overload routes here for
  // the same check.
  if (Index < 0 || Index >= Count()) throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[size_t(Index)];
}

const TPriceMapRec& TPriceMapList::Items(int32_t Index) const {
  return const_cast<TPriceMapList*>(this)->Items(Index);
}

TPriceMapRec& TPriceMapList::Add(const std::string& Name, int32_t Index, double Value) {
  // Name goes through CutToGbkBytes with kNameBytes, and the code part stays empty.
  FItems.push_back(TPriceMapRec{CutToGbkBytes(Name, kNameBytes), Index, Value, {}});
  return FItems.back();
}

TPriceMapRec& TPriceMapList::AddEntry(const std::string& Code, const std::string& Name, int32_t Column) {
  // Name is limited to 16 and Code to 10 through CutToGbkBytes; Column is stored as the index, and
  // Value starts at 0.
  FItems.push_back(TPriceMapRec{CutToGbkBytes(Name, 16), Column, 0, CutToGbkBytes(Code, 10)});
  return FItems.back();
}

int32_t TPriceMapList::GetIndex(std::string_view Name) const {
  // The first case-insensitive name match gives its index; -1 when there is none.
  for (const TPriceMapRec& r : FItems)
    if (SameText(r.Name, Name)) return r.Index;
  return -1;
}

void TPriceMapList::InitValue() {
  // Only the values are reset; names and indexes stay.
  for (TPriceMapRec& r : FItems) r.Value = 0;
}

TSpeciaFee& TSpeciaFeeList::Items(int32_t Index) {
  if (Index < 0 || Index >= Count()) throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
  return *FItems[size_t(Index)];
}

TSpeciaFee& TSpeciaFeeList::Add(int32_t XmjjId, const std::string& VarCode, double Fee) {
  // Rows are held by unique_ptr, so references returned by Add and Items stay valid when the
  // vector grows.
  FItems.push_back(std::make_unique<TSpeciaFee>(TSpeciaFee{XmjjId, VarCode, Fee}));
  return *FItems.back();
}

TSpeciaFee* TSpeciaFeeList::GetSpeciaFee(int32_t XmjjId) {
  // Returns the first row of that item, or null when there is none.
  for (auto& f : FItems)
    if (f->XMJJ_ID == XmjjId) return f.get();
  return nullptr;
}

}  // namespace sharert
