/*
 * Builds a complete sample unit project from a seed and an item count, filling the project info,
 * options, resource summary with mix ratios, fee files, price expression, the section–bill–quota
 * tree, the indicator data and the view state. A private TGenerator runs these steps in a fixed
 * order, because later steps read what earlier ones stored: quotas index the resource pool,
 * sections spread over the fee files, and indicators read the recorded sections, bills and money
 * total. MakeSampleProject then sorts the resource and note lists. CountUndoRecords counts the
 * records of an object tree, and SameUndoTree compares two trees and names the first place where
 * they differ.
 */
#include "Share/project/uSampleProject.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "Share/core/uZELKConst.h"
#include "Share/project/uProjectData.h"
#include "Share/project/uSampleVocabulary.h"

namespace sharert {

namespace {

using namespace sample;

class TGenerator {
public:
  // Rnd and the SampleResource and SampleQuota calls get the same Seed.
  TGenerator(TProjectData& P, uint64_t ASeed) : Prj(P), Seed(ASeed), Rnd(ASeed) {}

  TSampleCounts Run(int32_t ItemCount);

private:
  void MakeInfo(int32_t ItemCount);
  void MakeResources(int32_t ItemCount);
  TGLJHZ* AddResource(const TSampleResource& R);
  void MakeFeeFiles();
  void MakeItems(int32_t ItemCount);
  TXMJJ* NewItem(int32_t Pid, int32_t Zmlx, int32_t Level);
  void MakeQuota(TXMJJ* Bill, int32_t SectionNo, int32_t QuotaNo, int32_t ItemCount);
  void MakeIndicators();
  void MakeViewState();

  TProjectData& Prj;
  const uint64_t Seed;
  // Every random choice of all steps comes from this one source, so inserting a draw shifts all
  // later values.
  TSampleRandom Rnd;
  TSampleCounts Counts;
  // Index kind, then resource number N; quota lines and mixture parts refer to resources by this
  // pair.
  std::vector<TGLJHZ*> Resources[4];  // by TResourceKind, resource N at N
  // NextId and NextSeq are shared by sections, bills and quotas, so ids and order numbers run on
  // across the whole tree in creation order.
  int32_t NextId = 1;
  int32_t NextSeq = 1;
  std::vector<TXMJJ*> Sections;
  // Filled by MakeItems and read by MakeIndicators to link each section's bills.
  std::map<TXMJJ*, std::vector<TXMJJ*>> BillsOf;
};

TSampleCounts TGenerator::Run(int32_t ItemCount) {
  // Fewer than 3 items is raised to 3.
  ItemCount = std::max(ItemCount, 3);
  MakeInfo(ItemCount);
  MakeResources(ItemCount);
  MakeFeeFiles();
  MakeItems(ItemCount);
  MakeIndicators();
  MakeViewState();
  Prj.RefreshMarketPriceDekList();
  // Counted after every step, including the project root itself.
  Counts.Records = CountUndoRecords(Prj);
  return Counts;
}

void TGenerator::MakeInfo(int32_t ItemCount) {
  static const char* const kPlaces[] = {"滨江", "城南", "高新区", "开发区", "新城", "东湖"};
  static const char* const kKinds[] = {"办公楼", "综合楼", "住宅楼", "教学楼", "厂房", "商业中心"};
  TPrjInfo& info = *Prj.PrjInfo();
  int32_t n = Rnd.Range(1, 30);
  // For example a draw of 42 gives code "GC20240042".
  info.PrjCode = "GC" + std::to_string(20240000 + Rnd.Range(1, 9999));
  info.PrjName = std::string(kPlaces[Rnd.Range(0, 5)]) + std::to_string(n) + "号" + kKinds[Rnd.Range(0, 5)] + "土建工程";
  info.DEKID = kQuotaLibraryId;
  info.DEKName = "建筑工程消耗量定额";
  info.QDKID = kBillLibraryId;
  info.QDKMC = "建设工程工程量清单计价规范";
  info.BudgetMethod = 2;
  info.SpecialtyType = 1;
  info.RegionId = kRegionId;
  info.DQID = kRegionId;
  info.FeeFileID = 1;
  info.FeeFileName = kFeeFileNames[0];
  info.BudgetRule = 1;
  info.BuildArea = Rnd.Real(2000, 40000, 1);
  info.DW = "m2";
  info.GuidInfo = "{6F1C2B9A-0D4E-4B7A-9C21-" + std::to_string(100000000000LL + Rnd.Range(0, 899999999)) + "}";
  // Matches the default project extension ".Zky4".
  Prj.Version()->VersionNumber = 4;
  Prj.Version()->FileType = "Zky4";

  struct Opt {
    const char* Code;
    const char* Name;
    const char* Value;
  };
  static const Opt kOptions[] = {{"optSortMode", "清单排序方式", "[LRSX]"},
                                 {"optPrjDataCalculated", "已计算", "True"},
                                 {"optOrderCodeMode", "序号编排方式", "0"},
                                 {"optDecimalDJ", "单价小数位数", "2"},
                                 {"optDecimalGCL", "工程量小数位数", "3"},
                                 {"optAutoCalc", "自动计算", "True"}};
  // Options get sequence numbers 1 to 6 in table order, and each value is also stored as its
  // default.
  int32_t seq = 1;
  for (const Opt& o : kOptions) {
    TPrjOption* opt = Prj.PrjOptionList()->MakePrjOption(o.Code);
    opt->SetName(o.Name);
    opt->SetValue(o.Value);
    opt->SetDefaultValue(o.Value);
    opt->SetSequence(seq++);
    opt->SetVisible(true);
  }

  struct Add {
    int32_t Pid;
    const char* Name;
    std::string Value;
  };
  // One date text is drawn once and reused by the three date rows.
  const std::string date = "2024年" + std::to_string(Rnd.Range(1, 12)) + "月" + std::to_string(Rnd.Range(1, 28)) + "日";
  // Rows get ids 1, 2, … in table order, so a PID of 1 hangs a row under the first, PID 0 row.
  const Add kAdd[] = {{0, "工程概况", ""},
                      {1, "建设单位", std::string(kPlaces[Rnd.Range(0, 5)]) + "城市建设投资有限公司"},
                      {1, "施工单位", "中建" + std::to_string(Rnd.Range(1, 8)) + "局第二建设有限公司"},
                      {1, "结构类型", Rnd.Chance(70) ? "框架结构" : "剪力墙结构"},
                      {1, "建筑面积", std::to_string(int64_t(info.BuildArea))},
                      {1, "地上层数", std::to_string(Rnd.Range(3, 32))},
                      {0, "创建人", "张工"},
                      {0, "创建日期", date},
                      {0, "编制日期", date},
                      {0, "修改日期", date},
                      {0, "编制人", "张工"},
                      {0, "审核人", "李工"}};
  int32_t id = 1;
  for (const Add& a : kAdd) {
    auto* r = new TPrjAddInfo();
    r->ID = id;
    r->PID = a.Pid;
    r->Name = a.Name;
    r->Value = a.Value;
    r->Sequence = id++;
    r->Visible = true;
    Prj.PrjAddInfoList()->Add(r);
  }
  (void)ItemCount;
}

// Appends one summary row for a pool resource; its quantity starts at the default and is
// accumulated later by MakeQuota.
TGLJHZ* TGenerator::AddResource(const TSampleResource& R) {
  auto* r = new TGLJHZ();
  r->GLJBH = R.Code;
  r->GYF = GYF_Y;
  r->GLJMC = R.Name;
  r->GG = R.Size;
  r->DW = R.Unit;
  r->GLLX = R.Lx;
  r->DEDJ = RegionPrice(R.Price, Prj.PrjInfo()->DQID);
  // The market price is drawn between 90% and 125% of the quota price: a quota price of 100 gives
  // 90 to 125, so the difference JC lies between -10 and 25.
  r->XXDJ = Rnd.Real(r->DEDJ * 0.9, r->DEDJ * 1.25);
  r->JC = r->XXDJ - r->DEDJ;
  // Rows are numbered by insertion, 1 for the first resource added.
  r->Sequence = Prj.GLJHZList()->Count() + 1;
  r->Visible = true;
  r->CKDEKID = Prj.PrjInfo()->DEKID;
  r->CKGLJBH = R.Code;
  Prj.GLJHZList()->Add(r);
  ++Counts.Resources;
  return r;
}

// The pool of resources of the project's size (it grows with the project, each base material
// and machine taken in several sizes, so that large projects also have a large summary), as
// the quota library of that size lists them.
void TGenerator::MakeResources(int32_t ItemCount) {
  const TSamplePool pool = SamplePool(ItemCount);
  const std::pair<TResourceKind, int32_t> kinds[] = {{TResourceKind::Labour, pool.Labour},
                                                     {TResourceKind::Material, pool.Materials},
                                                     {TResourceKind::Machine, pool.Machines},
                                                     {TResourceKind::Mixture, pool.Mixtures}};
  for (auto [kind, count] : kinds)
    for (int32_t n = 0; n < count; ++n) Resources[size_t(kind)].push_back(AddResource(SampleResource(Seed, kind, n)));
  // n follows the mixture's position, so mixture n takes its parts from kMixtures[n].
  int32_t n = 0;
  for (TGLJHZ* mix : Resources[size_t(TResourceKind::Mixture)]) {
    int32_t rowId = 1;
    for (const auto& part : kMixtures[size_t(n++)].Parts) {
      // Parts with no positive quantity are skipped, and rowId counts only the kept parts.
      if (part.Qty <= 0) continue;
      auto* row = new TGLJPHB(Prj.GLJHZList());
      row->ID = rowId++;
      row->GLJBH = mix->GLJBH;
      row->GYF = mix->GYF;
      // Relies on the pool holding at least part.Material + 1 materials.
      row->PHBCL_BH = Resources[size_t(TResourceKind::Material)][size_t(part.Material)]->GLJBH;
      row->PHBCL_GYF = GYF_Y;
      row->GCL = part.Qty;
      mix->PHBList()->Add(row);
      ++Counts.MixRatios;
    }
  }
}

void TGenerator::MakeFeeFiles() {
  // Later steps need at least one fee file, since sections spread over the count of this list.
  const int32_t files = Rnd.Range(1, 3);
  // Fee ids run on across all fee files, while sequence numbers restart at 1 in each file.
  int32_t feeId = 1;
  for (int32_t f = 0; f < files; ++f) {
    auto* mng = new TFeeMng();
    mng->FeeFileID = f + 1;
    mng->FeeFileName = kFeeFileNames[f];
    mng->SysFeeFileID = 100 + f;
    mng->DEKID = Prj.PrjInfo()->DEKID;
    mng->BudgetRule = 1;
    mng->Default = f == 0;
    mng->Sequence = f + 1;
    int32_t seq = 1;
    std::map<std::string, int32_t> idOf;
    for (const TFeeDef& d : kFees) {
      auto* fee = new TFee();
      fee->FeeFileID = mng->FeeFileID;
      fee->ID = feeId++;
      std::string code = d.Code;
      // A code longer than one character is parented to the fee of the same file whose code is its
      // first character, if that one came earlier: "A" with id 1 makes "A1" get PID 1; otherwise
      // PID is 0.
      fee->PID = code.size() > 1 && idOf.count(code.substr(0, 1)) ? idOf[code.substr(0, 1)] : 0;
      idOf[code] = fee->ID;
      fee->OrderCode = code;
      fee->FeeName = d.Name;
      fee->SetVarCode(code);
      fee->SetCalExpr(d.Expr);
      // A tariff of 100 is kept exactly; any other is drawn within ±10% of the table value.
      fee->SetTariff(d.Tariff == 100 ? 100 : Rnd.Real(d.Tariff * 0.9, d.Tariff * 1.1));
      fee->UnitStr = "元";
      fee->Sequence = seq++;
      fee->Visible = true;
      fee->CalTotal = true;
      mng->FeeList()->Add(fee);
      ++Counts.Fees;
    }
    Prj.FeeMngList()->Add(mng);
    ++Counts.FeeFiles;
  }
  auto* expr = new TPriceExpr();
  // Id 1 is the expression that NewItem gives every item as CalPriceExprID.
  expr->ID = 1;
  expr->Name = "综合单价(2013年12月)";
  expr->BudgetRule = 1;
  expr->BudgetMethod = 2;
  expr->DEKID = Prj.PrjInfo()->DEKID;
  Prj.PriceExprList()->Add(expr);
}

// Creates an item with the next id and sequence but does not add it to any list; the caller adds
// it.
TXMJJ* TGenerator::NewItem(int32_t Pid, int32_t Zmlx, int32_t Level) {
  auto* x = new TXMJJ();
  x->SetID(NextId++);
  x->SetPID(Pid);
  x->ZMLX = Zmlx;
  x->FBID = 1;
  x->Level = Level;
  x->Sequence = NextSeq;
  x->LRSX = NextSeq++;
  x->FeeFileID = 1;
  x->CalPriceExprID = 1;
  return x;
}

// Adds quota QuotaNo of section SectionNo under Bill, charges its resources to the summary and
// adds its totals to the bill's.
void TGenerator::MakeQuota(TXMJJ* Bill, int32_t SectionNo, int32_t QuotaNo, int32_t ItemCount) {
  const TSampleQuota def = SampleQuota(Seed, ItemCount, SectionNo, QuotaNo);
  TXMJJ* q = NewItem(Bill->ID(), ZMLX_DE, 2);
  q->FBID = Bill->FBID;
  q->FeeFileID = Bill->FeeFileID;
  q->ZMBH = def.Code;
  q->ZMMC = def.Name;
  q->DW = def.Unit;
  q->CKDEKID = Prj.PrjInfo()->DEKID;
  q->CKZMBH = q->ZMBH;
  q->CKZMID = def.Id;
  // Most quotas take one unit per bill unit; the others get a random factor.
  q->DWGCL = Rnd.Chance(80) ? 1 : Rnd.Real(0.5, 2, 3);
  // The bill quantity times the factor, rounded to 3 decimals: 12.5 × 0.75 = 9.375.
  q->GCL = std::round(Bill->GCL * q->DWGCL * 1000) / 1000;
  q->GCLBDS = "Q";
  for (const TSampleQuota::TLine& line : def.Lines) {
    TGLJHZ* r = Resources[size_t(line.Kind)][size_t(line.N)];
    auto* gc = new TGLJGC(Prj.GLJHZList());
    gc->ID = q->GLJGCList()->Count() + 1;
    gc->GLJBH = r->GLJBH;
    gc->GYF = r->GYF;
    gc->GLLX = r->GLLX;
    gc->GCL = line.Qty;
    gc->BaseGCL = line.Qty;
    gc->DJ = r->DEDJ;
    gc->Sequence = gc->ID;
    gc->Visible = true;
    gc->XMJJ_ID = q->ID();
    q->GLJGCList()->Add(gc);
    // The summary quantity grows by the line's amount times the quota quantity: 0.2 on 9.375 adds
    // 1.875.
    r->GCL += line.Qty * q->GCL;
    ++Counts.Compositions;
  }
  const TSampleQuotaPrice p = def.Price(Prj.PrjInfo()->DQID);
  q->DJ[0] = p.DJ;
  q->DJ[1] = p.Rgf;
  q->DJ[2] = p.Clf;
  q->DJ[3] = p.Jxf;
  // Price slot 5 is not set here.
  q->DJ[4] = p.Glf;
  q->DJ[6] = p.Lr;
  // Each total is price times quantity rounded to cents, and the loop runs over HJ's size, so DJ
  // must have at least as many slots.
  for (size_t k = 0; k < q->HJ.size(); ++k) q->HJ[k] = std::round(q->DJ[k] * q->GCL * 100) / 100;
  q->DERGF = q->SCRGF = q->DJ[1];
  q->DECLF = q->SCCLF = q->DJ[2];
  q->DEJXF = q->SCJXF = q->DJ[3];
  Prj.XMJJList()->Add(q);
  ++Counts.QuotaItems;
  for (size_t k = 0; k < Bill->HJ.size(); ++k) Bill->HJ[k] += q->HJ[k];
}

// Builds sections, bills and their quotas, then settles the resource totals and the project total.
void TGenerator::MakeItems(int32_t ItemCount) {
  const auto& defs = SectionDefs();
  const TSampleLayout layout = SampleLayout(ItemCount);
  const int32_t sectionCount = layout.Sections;
  TXMJJList& items = *Prj.XMJJList();
  items.BeginUpdate();
  for (int32_t s = 0; s < sectionCount; ++s) {
    // Sections cycle through the definitions; with 5 definitions, section 7 reuses the third and
    // gets the suffix "（2）".
    const TSectionDef& sec = defs[size_t(s) % defs.size()];
    TXMJJ* section = NewItem(0, ZMLX_FB, 0);
    section->ZMMC = sec.Name;
    if (s >= int32_t(defs.size())) section->ZMMC += "（" + std::to_string(s / int32_t(defs.size()) + 1) + "）";
    const bool measures = std::string(sec.Name) == "措施项目";
    section->FBID = measures ? 7 : 1;
    // Sections take the fee files in turn: with two files, sections alternate 1, 2, 1, ….
    section->FeeFileID = 1 + s % Prj.FeeMngList()->Count();
    items.Add(section);
    Sections.push_back(section);
    ++Counts.Sections;
    // The budget counts bills and quotas together; each bill takes one unit plus its quotas.
    const int32_t budget = layout.Budget(s);
    int32_t used = 0, billNo = 1, quotaNo = 1;
    while (used < budget) {
      const int32_t group = Rnd.Range(1, 9), item = Rnd.Range(1, 12);
      const TBillDef& b = SampleBill(sec, group, item);
      TXMJJ* bill = NewItem(section->ID(), ZMLX_QD, 1);
      bill->FBID = section->FBID;
      bill->FeeFileID = section->FeeFileID;
      char own[8];
      // The bill's own three-digit number wraps at 1000, so bill 7 gets "007" and bill 1007 also
      // gets "007".
      std::snprintf(own, sizeof own, "%03d", billNo % 1000);
      bill->CKZMBH = BillCode(sec.Code, group, item);
      bill->ZMBH = bill->CKZMBH + own;
      bill->ZMMC = b.Name;
      bill->DW = b.Unit;
      bill->GCL = std::string(b.Unit) == "t" ? Rnd.Real(0.5, 80, 3) : Rnd.Real(5, 3000, 2);
      bill->GCLBDS = std::to_string(bill->GCL);
      bill->OrdCode = std::to_string(billNo);
      bill->XMTZ = b.Feature;
      bill->GZNR = "1.详见设计图纸 2.按规范施工";
      bill->CKDEKID = Prj.PrjInfo()->QDKID;
      bill->DWGCL = 1;
      items.Add(bill);
      BillsOf[section].push_back(bill);
      ++Counts.BillItems;
      ++used;
      ++billNo;
      auto* tz = new TXMTZ();
      tz->ID = 1;
      tz->XMJJ_ID = bill->ID();
      tz->XMTZ = b.Feature;
      tz->TZMS = b.Feature;
      tz->Sequence = 1;
      tz->Visible = true;
      bill->XMTZList()->Add(tz);
      // Limited to the remaining budget, so a bill that uses the last unit gets no quotas.
      const int32_t quotas = std::min(Rnd.Range(1, 4), budget - used);
      for (int32_t k = 0; k < quotas; ++k) MakeQuota(bill, s, quotaNo++, ItemCount);
      used += quotas;
      for (size_t k = 0; k < bill->DJ.size(); ++k)
        bill->DJ[k] = bill->GCL > 0 ? std::round(bill->HJ[k] / bill->GCL * 100) / 100 : 0;
      for (size_t k = 0; k < section->HJ.size(); ++k) section->HJ[k] += bill->HJ[k];
    }
  }
  items.EndUpdate();
  // Runs after all quotas have been charged, so each resource total covers every use.
  for (TCustomObject* o : *Prj.GLJHZList()) {
    auto* r = static_cast<TGLJHZ*>(o);
    r->GCL = std::round(r->GCL * 10000) / 10000;
    r->HJ = std::round(r->GCL * r->XXDJ * 100) / 100;
  }
  double total = 0;
  for (TXMJJ* s : Sections) total += s->HJ[0];
  // The sum of the sections' first totals, rounded to cents.
  Prj.PrjInfo()->MoneyTotal = std::round(total * 100) / 100;
}

// Adds one indicator section per project section, linked to its bills, then fixed features and one
// indicator group.
void TGenerator::MakeIndicators() {
  TZBPrjData& zb = *Prj.ZBPrjData();
  int32_t key = 1;
  for (TXMJJ* s : Sections) {
    TFBGC* f = zb.FBGCList()->Added();
    f->FBBH = key;
    f->XSSX = key++;
    f->FBMC = s->ZMMC;
    f->DW = "m2";
    f->BDS = "FB" + std::to_string(f->FBBH);
    f->CalType = 1;
    for (TXMJJ* b : BillsOf[s]) {
      TZB_XMJJ* link = f->XMJJList()->Added();
      link->FBBH = f->FBBH;
      link->ZMID = b->ID();
      link->FBHSXS = 1;
      link->JGHSXS = 1;
      link->GCL = b->GCL;
      for (size_t k = 0; k < link->HJ.size(); ++k) link->HJ[k] = b->HJ[k];
    }
    f->AddFBGCZX(1);
    // A zero project total is passed on as 1.
    f->CalByZM(zb.GetBuildArea(), Prj.PrjInfo()->MoneyTotal == 0 ? 1 : Prj.PrjInfo()->MoneyTotal);
  }
  static const char* const kFeatures[][2] = {
      {"结构类型", "框架结构"}, {"基础类型", "独立基础"}, {"抗震设防烈度", "7度"}, {"外墙装饰", "真石漆"}};
  int32_t id = 1;
  for (const auto& f : kFeatures) {
    TGCTZ* t = zb.GCTZList()->Added();
    t->ID = id;
    t->Name = f[0];
    t->Value = f[1];
    t->Sequence = id++;
    t->Visible = true;
    // id has already been incremented here, so only the first feature, whose id was 1, is marked.
    t->IsFM = id == 2;
  }
  TZBGL* g = zb.ZBGLList()->Added();
  g->ZBID = 1;
  g->ZBMC = "单方造价指标";
  g->XSSX = 1;
  for (int32_t c = 0; c < 3; ++c) {
    static const char* const kCols[] = {"分部名称", "造价", "单方造价"};
    auto* ms = new TZBMS();
    ms->ZBID = 1;
    ms->ZDMC = "COL" + std::to_string(c + 1);
    ms->ZWMC = kCols[c];
    ms->XSSX = c + 1;
    // The three columns get widths 80, 100 and 120.
    ms->WIDTH = 80 + 20 * c;
    g->ZBMSList()->Add(ms);
  }
  zb.ZBOptionList()->MakePrjOption("CalType")->SetValue("QD");
}

void TGenerator::MakeViewState() {
  TUIState& ui = *Prj.UIState();
  ui.SetPropValue("XMJJFocusRow", Rnd.Range(0, 20));
  ui.SetPropValue("XMJJFocusCol", Rnd.Range(0, 6));
  ui.SetPropValue("XMJJTopIndex", 0);
  ui.SetPropValue("PageTabIndex", 1);
  ui.SetPropValue("XMJJExpandRows", "1,2,3");
}

}  // namespace

// The sort runs after counting, and only reorders rows, so the returned counts still hold.
TSampleCounts MakeSampleProject(TProjectData& Project, uint64_t Seed, int32_t ItemCount) {
  TGenerator g(Project, Seed);
  TSampleCounts n = g.Run(ItemCount);
  // In the order a project read from a file has, so that a saved sample reads back equal.
  Project.GLJHZList()->FullSort();
  Project.XMJJ_SMList()->SortByProp("ID");
  return n;
}

std::unique_ptr<TProjectData> NewSampleProject(uint64_t Seed, int32_t ItemCount) {
  auto p = std::make_unique<TProjectData>();
  MakeSampleProject(*p, Seed, ItemCount);
  return p;
}

// Counts the object and each non-null record under it through all its lists: a root with one list
// of two childless records gives 3.
int64_t CountUndoRecords(const TBaseUndoObject& Obj) {
  int64_t n = 1;
  for (int32_t k = 0, lists = Obj.ObjListCount(); k < lists; ++k)
    for (int32_t i = 0, c = Obj.ObjectCount(k); i < c; ++i)
      if (TBaseUndoObject* o = Obj.GetObject(k, i)) n += CountUndoRecords(*o);
  return n;
}

namespace {

// Compares class, then the simple properties in order, then the lists entry by entry, and stops at
// the first difference.
bool SameTree(const TBaseUndoObject& A, const TBaseUndoObject& B, const std::string& Path, std::string* Where) {
  auto fail = [&](const std::string& What) {
    if (Where) *Where = Path + ": " + What;
    return false;
  };
  if (A.ClassType() != B.ClassType()) return fail("class " + A.ClassName() + " <> " + B.ClassName());
  const TUndoPropList* props = A.PropList();
  for (int32_t i = 0; i < props->Count(); ++i) {
    if (!(*props)[i]->IsSimpleProp()) continue;
    // One storage holds both sides: A's value goes to Value, and with UseOld set, B's goes to
    // OldValue.
    TUndoPropStorage s(i);
    bool a = A.GetPropertyValue(s);
    s.UseOld = true;
    bool b = B.GetPropertyValue(s);
    // Also fails on equal-comparing values of different types, or when only one side could be
    // read.
    if (a != b || !(s.Value == s.OldValue) || s.Value.Type() != s.OldValue.Type())
      return fail((*props)[i]->Name + " " + s.Value.AsString() + " <> " + s.OldValue.AsString());
  }
  if (A.ObjListCount() != B.ObjListCount()) return fail("list count");
  for (int32_t k = 0; k < A.ObjListCount(); ++k) {
    int32_t n = A.ObjectCount(k);
    if (n != B.ObjectCount(k))
      return fail("list " + std::to_string(k) + " count " + std::to_string(n) + " <> " + std::to_string(B.ObjectCount(k)));
    for (int32_t i = 0; i < n; ++i) {
      TBaseUndoObject* x = A.GetObject(k, i);
      TBaseUndoObject* y = B.GetObject(k, i);
      if (!x || !y) {
        // A null entry matches only a null entry.
        if (x != y) return fail("list " + std::to_string(k) + " entry " + std::to_string(i) + " missing");
        continue;
      }
      // The path grows as "parent/list[index]Class", naming where in the tree the difference lies.
      if (!SameTree(*x, *y, Path + "/" + std::to_string(k) + "[" + std::to_string(i) + "]" + x->ClassName(), Where))
        return false;
    }
  }
  return true;
}

}  // namespace

bool SameUndoTree(const TBaseUndoObject& A, const TBaseUndoObject& B, std::string* Where) {
  // The path starts with A's class name.
  return SameTree(A, B, A.ClassName(), Where);
}

}  // namespace sharert
