/*
 * Gathers project helpers: edition switches read from the system configuration, the accepted file
 * kinds and open-dialog filter, moving a budget item's price-analysis rows to and from streams,
 * reading item notes, recognising regional material kinds by name and unit, copying quota-library
 * data into the project, and comparing two projects. CopyLibraryData drives the copying: it calls
 * CopyDictSCHZ, then CopySysPrcExpr, then CopySysPrcAnal once per library set, and finally links
 * each set to the project's default fee file. SameStoredProject walks the table registry through
 * ListByTable, compares document contents afterwards, and then recurses into the review
 * companions.
 */
#include "Share/project/uProjectUtils.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "Share/core/uCommon.h"
#include "Share/core/uZELKConst.h"
#include "Share/files/uZELKFilePath.h"
#include "Share/libraries/DekManager.h"
#include "Share/libraries/DekProject.h"
#include "Share/platform/Exception.h"
#include "Share/platform/IniFile.h"
#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"
#include "Share/platform/Variant.h"
#include "Share/project/uProjectData.h"

namespace sharert {

namespace {
// Only the exact TXMJJ::kNullText marker becomes empty; any other text, including empty, is
// returned unchanged.
std::string NotNull(const std::string& Text) { return Text == TXMJJ::kNullText ? std::string() : Text; }

// A switch of section AppConfig: an integer other than 0 is on; anything else is off.
bool AppSwitch(std::string_view Key) {
  // The value is trimmed, so " 2 " is on, while "yes" or "0" are off; the configuration file is
  // read again on every call.
  std::string v = Trim(ReadIniValue(TOrvanFiles::SysConfigFile(), "AppConfig", Key));
  int64_t n = 0;
  return !v.empty() && TryStrToInt64(v, n) && n != 0;
}

// A plain byte search, case-sensitive, so multi-byte name fragments match only as exact byte
// sequences.
bool Contains(const std::string& Text, std::string_view Part) { return Text.find(Part) != std::string::npos; }
}  // namespace

// ---- files and editions ----

bool IsPlumoOEM() { return AppSwitch("IsPlumo"); }
bool IsTessaOEM() { return AppSwitch("IsTessa"); }
bool IsMirandelOEM() { return AppSwitch("IsMirandel"); }

// Tessa is tested before Mirandel, so with both switches on the result is "Tessa"; the Plumo
// switch has no effect here.
std::string CompanyShort() {
  if (IsTessaOEM()) return "Tessa";
  if (IsMirandelOEM()) return "Mirandel";
  return "Orvan";
}

// Only paths that GetPathKind reports as files qualify; the dot is dropped and the rest compared
// case-blind, so "a.ZKY4" passes and a name without extension fails.
bool IsSupportFile(const std::string& FileName) {
  if (platform::GetPathKind(FileName) != platform::PathKind::File) return false;
  std::string ext = std::filesystem::path(FileName).extension().string();
  if (ext.empty()) return false;
  ext.erase(0, 1);
  for (const char* k : {"Zky4", "Zky3", "Zky2", "Zky", "Zkg4", "Zkg3", "Zkg2", "Zkg", "Zel4", "Zel3", "Zel2", "Zel", "jkgc"})
    if (SameText(ext, k)) return true;
  return false;
}

std::string DWGCOpenDialogFilter(bool AllFiles, bool Audit, bool FourKinds) {
  // The Tessa edition never gets the plain .Zky pattern, even when FourKinds is set; every section
  // is a "label|patterns" pair joined by "|".
  std::string f = !IsTessaOEM() && FourKinds
                      ? "预算书(*.Zky4;*.Zky3;*.Zky2;*.Zky)|*.Zky4;*.Zky3;*.Zky2;*.Zky"
                      : "预算书(*.Zky4,*.Zky3,*.Zky2)|*.Zky4;*.Zky3;*.Zky2";
  if (Audit) f += "|审计审核(*.Zel4,*.Zel3,*.Zel2)|*.Zel4;*.Zel3;*.Zel2";
  if (AllFiles) f += "|所有文件(*.*)|*.*";
  return f;
}

// Integer division keeps the leading digits of the library id, e.g. DEKID 10010003 gives 1001.
std::string GetDQPath(const TProjectData& Project) { return DekSetup().DQPath(Project.PrjInfo()->DEKID / 10000); }

int32_t GetDefaultDQId() { return TOrvanFiles::GetDefaultDQId(); }

// ---- a budget item's price analysis ----

void LoadPrcAnalFromXMJJ(TXMJJ_PrcAnalList& List, const TProjectData&, const TXMJJ& Item) {
  // List receives clones, so editing it leaves the item's own rows untouched until
  // SavePrcAnalToXMJJ writes them back.
  List.Clear();
  for (TCustomObject* o : *Item.XMJJ_PrcAnalList()) List.Add(static_cast<TBaseUndoObject*>(o)->Clone());
}

void SavePrcAnalToXMJJ(const TXMJJ_PrcAnalList& List, TProjectData&, TXMJJ& Item) {
  // The item's rows are replaced by clones, so List keeps its own rows and stays with the caller.
  TXMJJ_PrcAnalList& rows = *Item.XMJJ_PrcAnalList();
  rows.Clear();
  for (TCustomObject* o : List) rows.Add(static_cast<TBaseUndoObject*>(o)->Clone());
}

void LoadPrcAnalFromXMJJ_Old(TXMJJ_PrcAnalList& List, const TProjectData&, const TXMJJ& Item) {
  List.LoadFromString(Item.GetTXMJJ_PrcAnal(), TProjectData::DetailTableStructon("TXMJJ_PrcAnal"), true);
}

void SavePrcAnal(TProjectData& Project, TXMJJ& Item, TStream& Stream) {
  // The stream is read into a temporary list, whose rows are then cloned into the item.
  TXMJJ_PrcAnalList list;
  list.LoadFromStream(Stream);
  SavePrcAnalToXMJJ(list, Project, Item);
}

void SavePrcAnal(TProjectData& Project, int32_t Id, TStream& Stream) {
  TXMJJ* item = Project.XMJJList()->Get_XMJJ(Id);
  if (!item) throw Exception("Assertion failed: no budget item " + std::to_string(Id));
  SavePrcAnal(Project, *item, Stream);
}

void LoadPrcAnal(TProjectData& Project, int32_t Id, TStream& Stream) {
  TXMJJ_PrcAnalList list;
  // An unknown Id writes an empty list instead of raising as SavePrcAnal does, so readers always
  // get a valid list.
  if (TXMJJ* item = Project.XMJJList()->Get_XMJJ(Id)) LoadPrcAnalFromXMJJ(list, Project, *item);
  list.SaveToStream(Stream);
}

std::string GetXMJJ_XMTZ(const TProjectData& Project, int32_t Id) {
  const TXMJJ_SM* r = Project.XMJJ_SMList()->GetXMJJ_SM(Id);
  return r ? r->XMTZ : std::string();
}

std::string GetXMJJ_GZNR(const TProjectData& Project, int32_t Id) {
  const TXMJJ_SM* r = Project.XMJJ_SMList()->GetXMJJ_SM(Id);
  return r ? r->GZNR : std::string();
}

void GetXMJJ_XMTZGZNR(const TProjectData& Project, int32_t Id, std::string& XMTZ, std::string& GZNR) {
  const TXMJJ_SM* r = Project.XMJJ_SMList()->GetXMJJ_SM(Id);
  // Both outputs are assigned on every path and cleared when the item has no note.
  XMTZ = r ? r->XMTZ : std::string();
  GZNR = r ? r->GZNR : std::string();
}

void ApplyXMJJ_SM(TXMJJ& Item, const TXMJJ_SM* Note) {
  if (!Note) return;
  // A list item (ZMLX_QD) takes GZNR and any other kind takes JobCont; the null marker becomes
  // empty, and a missing note leaves the item unchanged.
  Item.GZNR = NotNull(Item.ZMLX == ZMLX_QD ? Note->GZNR : Note->JobCont);
  Item.XMTZ = NotNull(Note->XMTZ);
}

void GetXMJJ_XMTZGZNREx(const TProjectData& Project, TXMJJ& Item) {
  ApplyXMJJ_SM(Item, Project.XMJJ_SMList()->GetXMJJ_SM(Item.ID()));
}

// ---- regional material tests ----

namespace {
// The summary record of Code when it is no mixture, else none.
const TGLJHZ* PlainSummary(const TProjectData& Project, const std::string& Code) {
  // A summary record that has mixture rows is rejected, as is an unknown code.
  const TGLJHZ* r = Project.GLJHZList()->Get_GLJHZ(Code);
  return r && r->PHBList()->Count() == 0 ? r : nullptr;
}
// Only GLLX values 2 and 4 pass.
bool IsMaterial(const TGLJHZ& R) { return R.GLLX == 2 || R.GLLX == 4; }
bool CubicMetres(const TGLJHZ& R) {
  // The unit is lowered first, so "M3" matches too.
  std::string dw = LowerCase(R.DW);
  return Contains(dw, "m3") || Contains(dw, "立米");
}
}  // namespace

bool CheckIsSZDQ_CZLQHNTGLJGC(const TProjectData& Project, const std::string& Code) {
  const TGLJHZ* r = PlainSummary(Project, Code);
  // The unit test accepts any unit containing the letter t after lowering, e.g. "t" or "Ton".
  return r && IsMaterial(*r) && Contains(r->GLJMC, "厂煮") && Contains(r->GLJMC, "沥青") && Contains(LowerCase(r->DW), "t");
}

bool CheckIsSZDQ_HNTGLJGC(const TProjectData& Project, const std::string& Code) {
  const TGLJHZ* r = PlainSummary(Project, Code);
  if (!r || !IsMaterial(*r)) return false;
  const std::string& n = r->GLJMC;
  // Needs one fragment from each of the two name groups and a cubic-metre unit.
  return (Contains(n, "预拌") || Contains(n, "商品")) && (Contains(n, "混凝土") || Contains(n, "砼")) && CubicMetres(*r);
}

bool CheckIsSZDQ_LQHNTGLJGC(const TProjectData& Project, const std::string& Code) {
  const TGLJHZ* r = PlainSummary(Project, Code);
  if (!r) return false;
  const std::string& n = r->GLJMC;
  bool name = IsMaterial(*r) && Contains(n, "沥青") &&
              (Contains(n, "混凝土") || Contains(n, "玛蹄脂") || Contains(n, "玛碲脂"));
  if (!name) name = (Contains(n, "碎石") && Contains(n, "黑色")) || Contains(n, "抗滑层");
  return name && CubicMetres(*r);
}

// ---- copying library data into the project ----

namespace {

// A library that is missing or is not a TDekProject gives null, and the copy functions then do
// nothing.
TDekProject* QuotaLibrary(int32_t DekId) { return dynamic_cast<TDekProject*>(Dek_Mng().GetSysDekEx(DekId)); }

// A null list is skipped; rows are cast without a check, so Row must match the list's records.
template <class Row> void EachRow(TDekObjList* List, auto&& Fn) {
  if (List)
    for (TCustomObject* o : *List) Fn(*static_cast<Row*>(o));
}

// Every operand that is not a number becomes 2, so that two texts can be compared by value.
std::string Numeric(const std::string& Expr) {
  // Operators are + - * / ( ) and space, and everything else joins the operand; e.g. "(JJ+3)*0.5"
  // becomes "(2+3)*0.5".
  std::string out, operand;
  auto flush = [&] {
    if (!operand.empty()) out += StrIsFloat(operand) ? operand : std::string("2");
    operand.clear();
  };
  for (char c : Expr) {
    if (c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '/' || c == ' ') {
      flush();
      out += c;
    } else {
      operand += c;
    }
  }
  flush();
  return out;
}

// Both texts are evaluated with every name replaced by 2 and compared within 0.0001; a failed
// evaluation means not equal.
bool SameValue(const std::string& Expr, const std::string& X, const std::string& Rate) {
  double a = 0, b = 0;
  if (!CalExpression(Numeric(Expr), a, 4, false)) return false;
  if (!CalExpression(Numeric("(" + X + ") * " + Rate + " / 100"), b, 4, false)) return false;
  return FloatEqual(a, b, 0.0001);
}

}  // namespace

// Example: "JJ*0.9" gives t 0.9 and x "JJ", and both sides evaluate to 1.8, so X is "JJ" and Rate
// "90". For "A+B*0.5" the whole is 3 but "(A+B)*50/100" is 2, so the expression stays whole with
// Rate "100".
void SplitBudgetRuleExpr(const std::string& Expr, std::string& X, std::string& Rate) {
  X = Expr;
  Rate = "100";
  size_t star = Expr.rfind('*');
  if (star == std::string::npos) return;
  double t = 0;
  if (!StrIsFloat(Trim(std::string_view(Expr).substr(star + 1)), t)) return;
  std::string x = Trim(std::string_view(Expr).substr(0, star));
  char buf[64];
  // %g gives the short form, e.g. 0.9*100 prints "90", with at most six significant digits.
  std::snprintf(buf, sizeof buf, "%g", t * 100);
  if (SameValue(Expr, x, buf)) {
    X = x;
    Rate = buf;
  }
}

// The project's rows are cleared only once the library is found, then rebuilt from library
// dictionary 24 in Sequence order; entries with DM 0 are skipped.
void CopyDictSCHZ(TProjectData& Project, int32_t DekId) {
  TDekProject* dek = QuotaLibrary(DekId);
  if (!dek) return;
  TSCHZList& rows = *Project.SCHZList();
  rows.Clear();
  TDekObjList dict(false);
  dek->DictList(24, dict);
  dict.SortByProp("Sequence");
  for (TCustomObject* o : dict) {
    auto* z = static_cast<TDek_TZD*>(o);
    if (z->DM == 0) continue;
    auto* r = new TSCHZ();
    r->ID = z->ID;
    r->PID = z->PID;
    r->SCBH = z->DM;
    r->SCMC = z->ZWMC;
    r->DW = z->XSMC;
    r->Sequence = z->Sequence;
    r->ADDFlag = false;
    rows.Add(r);
  }
}

void CopySysPrcExpr(TProjectData& Project, int32_t DekId, int32_t Offset, int32_t BudgetRule) {
  TDekProject* dek = QuotaLibrary(DekId);
  if (!dek) return;
  TPriceExprList& exprs = *Project.PriceExprList();
  // Walking backwards keeps the indices that are not yet visited valid while rows are deleted.
  for (int32_t i = exprs.Count() - 1; i >= 0; --i)
    if (exprs.Rows(i)->ID > Offset) exprs.Delete(i);
  // Every expression gets ID BudgetRule + Offset; a BudgetRule below 1 copies every rule.
  EachRow<TDek_TBudgetRule>(dek->GetTBudgetRules(), [&](TDek_TBudgetRule& r) {
    if (BudgetRule >= 1 && r.BudgetRule != BudgetRule) return;
    auto* e = new TPriceExpr();
    e->ID = r.BudgetRule + Offset;
    e->Name = r.Name;
    e->Comment = r.Comment;
    e->BudgetRule = r.BudgetRule;
    e->BudgetMethod = r.BudgetMethod;
    e->DEKID = DekId;
    exprs.Add(e);
  });
  EachRow<TDek_TBudgetRuleDetail>(dek->GetTBudgetRuleDetails(), [&](TDek_TBudgetRuleDetail& r) {
    // Only CalType 1 details are kept; a detail whose expression was not added is dropped.
    if (r.CalType != 1 || (BudgetRule >= 1 && r.BudgetRule != BudgetRule)) return;
    TPriceExpr* e = exprs.Get_PriceExpr(r.BudgetRule + Offset);
    if (!e) return;
    std::string x, rate;
    SplitBudgetRuleExpr(r.CalExpr, x, rate);
    auto* d = new TPriceExprDetail();
    d->ID = r.BudgetRule + Offset;
    d->VarCode = r.VarCode;
    d->FeeName = r.Comment;
    d->FeeExpr = x;
    // Rate is always numeric here, e.g. 90 for "JJ*0.9", else 100.
    StrIsFloat(rate, d->Tariff);
    d->Sequence = r.Sequence;
    e->PriceExprDetailList()->Add(d);
  });
}

void CopySysPrcAnal(TProjectData& Project, int32_t DekId, int32_t SysPrcAnalId, int32_t NewId, int32_t ZYLB,
                    int32_t FeeFileID, const std::string& Name) {
  TDekProject* dek = QuotaLibrary(DekId);
  if (!dek) return;
  // The set name comes from library dictionary 10005 for ZYLB and falls back to Name when that
  // entry is empty.
  std::string name = dek->GetDictItemName(10005, ZYLB);
  if (name.empty()) name = Name;
  TDek_TpriceAnalysisMng* m = dek->Get_PriceAnalysisMng(SysPrcAnalId);
  if (!m) return;
  TPrcAnalMngList& sets = *Project.PrcAnalMngList();
  // Deleting NewId first makes a repeated copy replace the set instead of duplicating it.
  sets.DeletePrcAnal(NewId);
  auto* set = new TPrcAnalMng();
  set->PriceAnalysisID = NewId;
  set->Sequence = m->Sequence;
  set->PriceAnalysisName = name;
  set->DEKID = DekId;
  set->ZYLB = ZYLB;
  // FeeFileID only chooses the rates: the set is linked to a fee file by whoever copies the
  // fee files (CopyLibraryData here), so the set and its rows keep the set's own FeeFileID.
  set->SysPriceAnalysisID = m->ID;
  // ZYLB 99 and 98 get fixed codes; any other value takes the dictionary entry's YWMC, or empty
  // when there is none.
  if (ZYLB == 99) {
    set->ZYFYDM = "BJFX";
  } else if (ZYLB == 98) {
    set->ZYFYDM = "ZJSJX";
  } else {
    TDek_TZD* z = dek->Get_ZD(10005, ZYLB);
    set->ZYFYDM = z ? z->YWMC : std::string();
  }
  sets.Add(set);
  TDekObjList& tariffs = *dek->GetTpriceAnalysisTariffs();
  EachRow<TDek_TPriceAnalysis>(dek->GetTPriceAnalysiss(), [&](TDek_TPriceAnalysis& a) {
    if (a.PriceAnalysisID != SysPrcAnalId) return;
    auto* row = new TPriceAnal();
    row->ID = a.ID;
    row->PID = a.pid;
    row->OrderCode = a.OrderCode;
    row->FeeName = a.FeeName;
    row->UnitStr = a.Unit_;
    row->Comment = a.Comment;
    row->Sequence = a.Sequence;
    row->Visible = a.Visible;
    row->FixedTariff = a.FixedTariff;
    row->SetVarCode(a.VarCode);
    row->SetCalExpr(a.FeeExpr);
    row->SetTariff(a.Tariff);
    row->SetTariffExpr(a.TariffExpr);
    row->SetFee(a.Fee);
    // The first tariff row with the same FeeFileID and VarCode replaces the library default;
    // without one the row keeps a.Tariff.
    for (TCustomObject* o : tariffs) {
      auto* t = static_cast<TDek_TpriceAnalysisTariff*>(o);
      if (t->FeeFileID == FeeFileID && EqualStr(t->VarCode, a.VarCode)) {
        row->SetTariff(t->Tariff);
        break;
      }
    }
    row->PriceAnalysisID = NewId;
    row->FeeFileID = set->FeeFileID;
    set->PriceAnalList()->Add(row);
  });
}

// Upsert by Id: each field is overwritten unless its argument is the null marker, which keeps the
// old value, or the default for a new note.
void AppendXMJJ_SM(TProjectData& Project, int32_t Id, const std::string& QtyCalRule, const std::string& JobCont,
                   const std::string& ReformComment, const std::string& XMTZ, const std::string& GZNR) {
  TXMJJ_SMList& notes = *Project.XMJJ_SMList();
  TXMJJ_SM* r = notes.GetXMJJ_SM(Id);
  if (!r) {
    r = new TXMJJ_SM();
    notes.Add(r);
  }
  r->ID = Id;
  auto set = [](std::string& Field, const std::string& Text) {
    if (!SameText(Text, kNullStringMarker)) Field = Text;
  };
  set(r->QtyCalRule, QtyCalRule);
  set(r->JobCont, JobCont);
  set(r->ReformComment, ReformComment);
  set(r->XMTZ, isDEDQ(Project.PrjInfo()->DEKID, 1001) && !SameText(XMTZ, kNullStringMarker) ? Trim(XMTZ) : XMTZ);
  set(r->GZNR, GZNR);
}

// Raises for an unknown item; otherwise the row with the same ID in the item's list is overwritten
// or added, and Visible is returned.
bool AppendXMTZ(TProjectData& Project, int32_t XMJJ_ID, int32_t Id, const std::string& XMTZ, const std::string& TZMS,
                int32_t Sequence, bool Visible) {
  TXMJJ* item = Project.XMJJList()->Get_XMJJ(XMJJ_ID);
  if (!item) throw Exception("Assertion failed: no budget item " + std::to_string(XMJJ_ID));
  TXMTZList& rows = *item->XMTZList();
  TXMTZ* r = rows.FirstThat([Id](const TXMTZ& t) { return t.ID == Id; });
  if (!r) {
    r = new TXMTZ();
    rows.Add(r);
  }
  r->ID = Id;
  r->XMJJ_ID = XMJJ_ID;
  r->XMTZ = XMTZ;
  r->TZMS = TZMS;
  r->Sequence = Sequence;
  r->Visible = Visible;
  return Visible;
}

bool CopyLibraryData(TProjectData& Project, TLibraryCopyCounts& Counts) {
  const int32_t dekId = Project.PrjInfo()->DEKID;
  TDekProject* dek = QuotaLibrary(dekId);
  // Without a library nothing changes and false is returned.
  if (!dek) return false;
  CopyDictSCHZ(Project, dekId);
  CopySysPrcExpr(Project, dekId, 0, 0);
  TPrcAnalMngList& sets = *Project.PrcAnalMngList();
  const int32_t feeFile = Project.FeeMngList()->GetDefaultFeeFileID();
  EachRow<TDek_TpriceAnalysisMng>(dek->GetTpriceAnalysisMngs(), [&](TDek_TpriceAnalysisMng& m) {
    TPrcAnalMng* before = sets.Get_PrcAnalMng(dekId, m.ID);
    // A set already copied from the same library set keeps its id, so rerunning the copy updates
    // it instead of adding one.
    const int32_t id = before ? before->PriceAnalysisID : sets.NewID();
    CopySysPrcAnal(Project, dekId, m.ID, id, GetIntFromStr(m.zylb), feeFile, m.Name);
    TPrcAnalMng* set = sets.Get_PrcAnalMng(id);
    // The set took the default fee file's rates: link it, and its rows, to that fee file.
    if (set) {
      set->FeeFileID = feeFile;
      for (TCustomObject* r : *set->PriceAnalList()) static_cast<TPriceAnal*>(r)->FeeFileID = feeFile;
    }
    // Counts are added to, not reset; only SummaryRows is assigned outright. Every library set is
    // counted, even one whose copy produced nothing.
    ++Counts.PrcAnalSets;
    Counts.PrcAnalRows += set ? set->PriceAnalList()->Count() : 0;
  });
  Counts.SummaryRows = Project.SCHZList()->Count();
  // Only expressions of this library are counted, so expressions from other libraries stay out of
  // the totals.
  for (TCustomObject* o : *Project.PriceExprList()) {
    auto* e = static_cast<TPriceExpr*>(o);
    if (e->DEKID != dekId) continue;
    ++Counts.PriceExprs;
    Counts.PriceExprRows += e->PriceExprDetailList()->Count();
  }
  return true;
}

// Returns the first differing storable simple property in A's order as "Name (a / b)", or empty
// when all are equal; B is read by A's property names.
std::string FirstStoredDifference(const TBaseUndoObject& A, const TBaseUndoObject& B) {
  const TUndoPropList* l = A.PropList();
  for (int32_t i = 0, n = l->Count(); i < n; ++i) {
    const TUndoProp* p = (*l)[i];
    if (!p->Storable || !p->IsSimpleProp()) continue;
    Variant a = A.GetPropValue(p->Name), b = B.GetPropValue(p->Name);
    if (!(a == b)) return p->Name + " (" + a.AsString() + " / " + b.AsString() + ")";
  }
  return {};
}

bool SameStoredProject(TProjectData& A, TProjectData& B, std::string* Where) {
  auto fail = [Where](const std::string& What) {
    if (Where) *Where = What;
    return false;
  };
  TPrjTableList& tables = Prj_Tables();
  for (int32_t i = 0; i < tables.Count(); ++i) {
    const std::string& name = tables.Rows(i)->TableName;
    bool ta = false, tb = false;
    std::unique_ptr<TCustomObjList> ha, hb;
    // When the flag is set, the list was built for this call; the unique_ptr frees it on every
    // return path.
    TCustomObjList* la = A.ListByTable(name, ta);
    if (ta) ha.reset(la);
    TCustomObjList* lb = B.ListByTable(name, tb);
    if (tb) hb.reset(lb);
    // Rows are compared by position, so the same rows in a different order count as a difference.
    if (la->Count() != lb->Count())
      return fail(name + ": " + std::to_string(la->Count()) + " rows / " + std::to_string(lb->Count()) + " rows");
    // Document contents are compared below, once both are read.
    const bool blobs = SameText(name, "TBlobMng");
    for (int32_t r = 0; r < la->Count(); ++r) {
      auto* ra = dynamic_cast<TBaseUndoObject*>(la->GetItem(r));
      auto* rb = dynamic_cast<TBaseUndoObject*>(lb->GetItem(r));
      if (!ra || !rb || ra->ClassType() != rb->ClassType()) return fail(name + " row " + std::to_string(r) + ": class");
      std::string d = blobs ? (static_cast<TBlobMng*>(ra)->BlobID == static_cast<TBlobMng*>(rb)->BlobID ? "" : "Id")
                            : FirstStoredDifference(*ra, *rb);
      if (!d.empty()) return fail(name + " row " + std::to_string(r) + ": " + d);
    }
  }
  // Only A's documents are walked (the counts already match); BlobMng with true reads content not
  // yet in memory, and a document missing from B compares as empty content.
  for (TCustomObject* o : *A.BlobMngList()) {
    TBlobMng* a = A.BlobMng(static_cast<TBlobMng*>(o)->BlobID, true);  // read when not in memory
    TBlobMng* b = B.BlobMng(a->BlobID, true);
    std::string ca = a->Content ? a->Content->Data() : std::string();
    std::string cb = b && b->Content ? b->Content->Data() : std::string();
    if (ca != cb) return fail("TBlobMng " + std::to_string(a->BlobID) + ": content");
  }
  std::pair<TProjectData*, TProjectData*> companions[] = {{A.SndPrjData(), B.SndPrjData()},
                                                         {A.OldPrjData1(), B.OldPrjData1()},
                                                         {A.OldPrjData2(), B.OldPrjData2()}};
  const char* names[] = {"SndPrj", "OldSndPrj", "OldAudPrj"};
  // Two absent companions are equal, one absent fails, and otherwise the comparison recurses,
  // prefixing the inner message, e.g. "SndPrj: TXMJJ row 3: ...".
  for (int k = 0; k < 3; ++k) {
    auto [a, b] = companions[k];
    if (!a && !b) continue;
    if (!a || !b) return fail(std::string(names[k]) + ": present in one project only");
    std::string inner;
    if (!SameStoredProject(*a, *b, &inner)) return fail(std::string(names[k]) + ": " + inner);
  }
  return true;
}

}  // namespace sharert
