#include "Share/libraries/uSampleLibraries.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "Share/libraries/BckProject.h"
#include "Share/libraries/DekProject.h"
#include "Share/libraries/QdkProject.h"
#include "Share/libraries/SysProject.h"
#include "Share/libraries/XXJKProject.h"
#include "Share/platform/Platform.h"
#include "Share/project/uSampleProject.h"
#include "Share/project/uSampleVocabulary.h"

namespace sharert {

namespace {

using namespace sample;

constexpr double kCreated = 45292;  // 2024-01-01
constexpr const char* kQuotaName = "建筑工程消耗量定额";
constexpr const char* kBillName = "建设工程工程量清单计价规范";

std::string Num(double V) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", V);
  return b;
}

// Records are made by the library's own list so that the list owns them at once.
template <class T> T* Add(TDekObjList& List) {
  auto* r = new T();
  List.Add(r);
  return r;
}

// Writes Project to Path through a temporary file beside it.
template <class P> void WriteLibrary(P& Project, const std::string& Path) {
  platform::TFileReplacement out(Path);
  Project.SaveAs(out.TempPath());
  Project.UnLockPrjFile();
  out.Commit();
}

// A resource as the quota library prices it.
struct TResource {
  std::string Code;
  const TResourceDef* Def;
  std::string Size;
  int32_t Lx;
  double Price;
  int32_t Id;
};

class TLibraryGenerator {
public:
  TLibraryGenerator(uint64_t Seed, int32_t Items, int32_t Resources)
      : Rnd(Seed), Items(std::max(Items, 3)), MinResources(Resources) {}
  void Quota(const std::string& Path, TSampleLibraries& Out);
  void Bill(const std::string& Path, TSampleLibraries& Out);
  void Supplementary(const std::string& Path);
  void System(const std::string& Path);
  void InfoPrice(const std::string& Path);

private:
  void MakeResources(TDekProject& P);
  void MakeItems(TDekProject& P, TSampleLibraries& Out);
  void MakeFees(TDekProject& P);
  void MakeDictionaries(TDekProject& P);

  TSampleRandom Rnd;
  int32_t Items, MinResources;
  std::vector<TResource> Labour, Materials, Machines, Mixtures;
  std::array<TResourceDef, std::size(kMixtures)> MixDefs{};  // the mixtures as resources
};

// ---- quota library ----

void TLibraryGenerator::MakeResources(TDekProject& P) {
  TDekObjList& list = *P.GetTGLJZMs();
  int32_t id = 1;
  auto add = [&](TResource R, std::vector<TResource>& Into) {
    R.Id = id++;
    auto* g = Add<TDek_TGLJZM>(list);
    g->ID = R.Id;
    g->ZMBH = R.Code;
    g->ZMMC = R.Def->Name;
    g->GG = R.Size;
    g->LX = R.Lx;
    g->DW = R.Def->Unit;
    g->XSSX = R.Id;
    g->JLRQ = kCreated;
    g->GLJFL = R.Lx;
    TDekObjList prices;
    for (int32_t region : {1, kRegionId}) {
      auto* d = Add<TDek_TGLJZM_DJ>(prices);
      d->DQId = region;
      d->DEDJ = region == 1 ? R.Price : std::round(R.Price * 105) / 100;
      d->YSJ = d->DEDJ;
    }
    P.WriteGLJZM_DJ(prices, g);
    Into.push_back(R);
    return g;
  };
  int32_t n = 0;
  for (const TResourceDef& d : kLabour) add({LabourCode(n++), &d, d.Size, 1, d.Price, 0}, Labour);
  n = 0;
  for (int32_t v = 0; v < kMaxVariants; ++v)
    for (const TResourceDef& d : kMaterials) {
      std::string size = v == 0 ? d.Size : std::string(d.Size) + (d.Size[0] ? " " : "") + "规格" + std::to_string(v + 1);
      const std::string code = MaterialCode(n++);
      add({code, &d, size, n % 7 == 0 ? 5 : 2, Rnd.Real(d.Price * 0.9, d.Price * 1.1), 0}, Materials);
    }
  n = 0;
  for (int32_t v = 0; v < kMaxVariants / 2; ++v)
    for (const TResourceDef& d : kMachines) add({MachineCode(n++), &d, d.Size, 3, Rnd.Real(d.Price * 0.9, d.Price * 1.1), 0}, Machines);
  n = 0;
  for (size_t k = 0; k < std::size(kMixtures); ++k) {
    const TMixDef& m = kMixtures[k];
    MixDefs[k] = {m.Name, m.Size, "m3", m.Price};
    TDek_TGLJZM* g = add({MixtureCode(n++), &MixDefs[k], m.Size, 2, m.Price, 0}, Mixtures);
    TDekObjList parts;
    for (const auto& part : m.Parts) {
      if (part.Qty <= 0) continue;
      auto* c = Add<TDek_TGLZMGC>(parts);
      c->ZMBH = Materials[size_t(part.Material)].Code;
      c->GCL = part.Qty;
      c->LX = 2;
      c->DQID = -1;
    }
    P.WriteGLZMGC(parts, g);
  }
  // Further sizes of the materials, for large libraries; they come after everything the
  // projects use, which stays as it is.
  n = int32_t(Materials.size());
  std::vector<TResource> more;
  for (int32_t v = kMaxVariants; id <= MinResources; ++v)
    for (const TResourceDef& d : kMaterials) {
      if (id > MinResources) break;
      add({MaterialCode(n++), &d, std::string(d.Size) + " 规格" + std::to_string(v + 1), 2,
           Rnd.Real(d.Price * 0.9, d.Price * 1.1), 0},
          more);
    }
}

void TLibraryGenerator::MakeItems(TDekProject& P, TSampleLibraries& Out) {
  const auto& defs = SectionDefs();
  // Sections and their item numbers as a sample project of Items items has them (see
  // MakeSampleProject): the last section takes what the others leave.
  const int32_t sections = std::clamp(Items / 40, 1, std::min<int32_t>(int32_t(defs.size()) * 20, Items / 3));
  const int32_t per = (Items - sections) / sections;
  TDekObjList& chapters = *P.GetTZJMCs();
  TDekObjList& items = *P.GetTDEZMs();
  for (int32_t s = 0; s < sections; ++s) {
    const TSectionDef& sec = defs[size_t(s) % defs.size()];
    auto* z = Add<TDek_TZJMC>(chapters);
    z->ID = s + 1;
    z->ZJMC = std::string(sec.Name) + (s >= int32_t(defs.size()) ? "（" + std::to_string(s / int32_t(defs.size()) + 1) + "）" : "");
    z->ZJLX = std::string(sec.Code) == "0117" ? "1" : "0";
    z->JDQXZ = std::string(sec.Code) + "." + std::to_string(s + 1);
    z->XSSX = s + 1;
    const int32_t count = s == sections - 1 ? Items - sections - (sections - 1) * per : per;
    for (int32_t q = 1; q <= count; ++q) {
      auto* x = Add<TDek_TDEZM>(items);
      x->ID = 1000 * (s + 1) + q;  // what a sample project's quota item keeps as CKZMID
      x->ZMBH = QuotaCode(s, q);
      x->ZMMC = sec.Quotas[size_t(q - 1) % sec.Quotas.size()];
      x->DW = sec.Bills[size_t(q - 1) % sec.Bills.size()].Unit;
      x->FYFL = 1;
      x->BudgetRule = 1;
      x->ZJQXZ = z->JDQXZ;
      x->XSSX = q;
      x->ZJH = z->ID;
      x->gznr = "1.准备工作 2.施工 3.清理";
      // Compositions: one labour line, materials (maybe a mixture), some machines.
      TDekObjList lines;
      double rgf = 0, clf = 0, jxf = 0;
      auto line = [&](const TResource& R, double Qty) {
        auto* c = Add<TDek_TZMGC>(lines);
        c->ZMBH = R.Code;
        c->GCL = Qty;
        c->LX = R.Lx;
        c->DQID = -1;
        (R.Lx == 1 ? rgf : R.Lx == 3 ? jxf : clf) += Qty * R.Price;
      };
      line(Labour[size_t(Rnd.Range(0, int32_t(Labour.size()) - 1))], Rnd.Real(0.05, 3, 4));
      if (Rnd.Chance(35)) line(Mixtures[size_t(Rnd.Range(0, int32_t(Mixtures.size()) - 1))], Rnd.Real(0.5, 1.1, 4));
      std::vector<int32_t> used;
      for (int32_t i = 0, n = Rnd.Range(2, 8); i < n; ++i) {
        int32_t k = Rnd.Range(0, int32_t(Materials.size()) - 1);
        if (std::find(used.begin(), used.end(), k) != used.end()) continue;
        used.push_back(k);
        line(Materials[size_t(k)], Rnd.Real(0.001, 2, 4));
      }
      for (int32_t i = 0, n = Rnd.Range(0, 2); i < n; ++i)
        line(Machines[size_t(Rnd.Range(0, int32_t(Machines.size()) - 1))], Rnd.Real(0.001, 0.2, 4));
      P.WriteDEZM_ZMGC(lines, x);
      TDekObjList prices;
      for (int32_t region : {1, kRegionId}) {
        const double f = region == 1 ? 1.0 : 1.05;
        auto* d = Add<TDek_TDEZM_DJ>(prices);
        d->DQID = region;
        d->Rgf = std::round(rgf * f * 100) / 100;
        d->Clf = std::round(clf * f * 100) / 100;
        d->Jxf = std::round(jxf * f * 100) / 100;
        d->Glf = std::round((d->Rgf + d->Jxf) * 18) / 100;
        d->lr = std::round((d->Rgf + d->Jxf) * 12) / 100;
        d->DJ = std::round((d->Rgf + d->Clf + d->Jxf + d->Glf + d->lr) * 100) / 100;
      }
      P.WriteDEZM_DJ(prices, x);
      ++Out.QuotaItems;
    }
  }
}

void TLibraryGenerator::MakeFees(TDekProject& P) {
  auto* rule = Add<TDek_TBudgetRule>(*P.GetTBudgetRules());
  rule->BudgetRule = 1;
  rule->Name = "清单计价";
  rule->BudgetMethod = 2;
  auto* frame = Add<TDek_TFeeFrameMng>(*P.GetTFeeFrameMngs());
  frame->FeeFrameID = 1;
  frame->FeeFrameName = "一般计税法";
  frame->StartDate = kCreated;
  frame->Sequence = 1;
  frame->DefaultPriceAnalysisID = 1;
  frame->AvailablePriceAnalysisIDs = "1";
  int32_t id = 1;
  std::vector<std::pair<std::string, int32_t>> idOf;
  for (const TFeeDef& d : kFees) {
    auto* f = Add<TDek_TFeeFrameFile>(*P.GetTFeeFrameFiles());
    f->FeeFrameID = 1;
    f->ID = id++;
    const std::string code = d.Code;
    for (auto& [c, i] : idOf)
      if (code.size() > 1 && c == code.substr(0, 1)) f->PID = i;
    idOf.emplace_back(code, f->ID);
    f->OrderCode = code;
    f->FeeName = d.Name;
    f->VarCode = code;
    f->FeeExpr = d.Expr;
    f->Tariff = d.Tariff;
    f->Unit_ = "元";
    f->Sequence = f->ID;
    f->Visible = true;
    f->CaltoTal = true;
    if (d.Tariff != 100) {  // the rates a user may pick from
      TDekObjList rates;
      for (double k : {0.9, 1.0, 1.1}) {
        auto* t = Add<TDek_TFeeFrameTariff>(rates);
        t->Name = std::string(d.Name) + "（" + Num(d.Tariff * k) + "%）";
        t->Tariff = std::round(d.Tariff * k * 100) / 100;
      }
      P.WriteFeeFrameTariff(rates, f);
    }
  }
  for (int32_t k = 0; k < int32_t(std::size(kFeeFileNames)); ++k) {
    auto* f = Add<TDek_TFeeFile>(*P.GetTFeeFiles());
    f->FeeFileID = k + 1;
    f->FeeFileName = kFeeFileNames[k];
    f->FeeFrameID = 1;
    f->BudgetRule = 1;
    f->BudgetMethod = 2;
    f->SpecialtyType = 1;
    f->RegionId = kRegionId;
    f->Sequence = k + 1;
    TDekObjList rates;
    for (const TFeeDef& d : kFees)
      if (d.Tariff != 100) {
        auto* t = Add<TDek_TFeeFileTariff>(rates);
        t->VarCode = d.Code;
        t->Tariff = std::round(d.Tariff * (1 + 0.05 * k) * 100) / 100;
      }
    P.WriteFeeFileTariff(rates, f);
  }
  // The unit-price build-up of the rule (CalType 1: copied into projects as price
  // expressions) and one fee-file row (CalType 2).
  const struct {
    const char *Code, *Name, *Expr;
    int32_t Type;
  } ruleRows[] = {{"A", "人工费", "RGF", 1},         {"B", "材料费", "CLF", 1},         {"C", "机械费", "JXF", 1},
                  {"D", "管理费", "(A+C)*0.18", 1},  {"E", "利润", "(A+C)*0.12", 1},    {"F", "综合单价", "A+B+C+D+E", 1},
                  {"VZ_HJ", "分部分项合计", "HJ", 2}};
  int32_t order = 1;
  for (const auto& r : ruleRows) {
    auto* d = Add<TDek_TBudgetRuleDetail>(*P.GetTBudgetRuleDetails());
    d->BudgetRule = 1;
    d->VarCode = r.Code;
    d->Sequence = order;
    d->CalExpr = r.Expr;
    d->CalOrder = order++;
    d->CalType = r.Type;
    d->Comment = r.Name;
  }
  auto* mng = Add<TDek_TpriceAnalysisMng>(*P.GetTpriceAnalysisMngs());
  mng->ID = 1;
  mng->Name = "综合单价分析";
  mng->Sequence = 1;
  mng->zylb = "1";
  // Rates of the analysis per fee file where they differ from the analysis' own.
  for (auto [file, code, rate] : {std::tuple{1, "D", 18.5}, std::tuple{2, "D", 19.0}, std::tuple{1, "E", 12.5}}) {
    auto* t = Add<TDek_TpriceAnalysisTariff>(*P.GetTpriceAnalysisTariffs());
    t->FeeFileID = file;
    t->VarCode = code;
    t->Tariff = rate;
  }
  const struct {
    const char *Code, *Name, *Expr;
    double Tariff;
  } steps[] = {{"A", "人工费", "RGF", 100},      {"B", "材料费", "CLF", 100},  {"C", "机械费", "JXF", 100},
               {"D", "管理费", "A+C", 18},       {"E", "利润", "A+C", 12},     {"F", "综合单价", "A+B+C+D+E", 100}};
  int32_t seq = 1;
  for (const auto& st : steps) {
    auto* a = Add<TDek_TPriceAnalysis>(*P.GetTPriceAnalysiss());
    a->ID = seq;
    a->FeeFrameID = 1;
    a->OrderCode = st.Code;
    a->FeeName = st.Name;
    a->VarCode = st.Code;
    a->FeeExpr = st.Expr;
    a->Tariff = st.Tariff;
    a->Unit_ = "元";
    a->Sequence = seq++;
    a->Visible = true;
    a->PriceAnalysisID = 1;
  }
}

void TLibraryGenerator::MakeDictionaries(TDekProject& P) {
  TDekObjList& zd = *P.GetTZDs();
  int32_t id = 1;
  auto entry = [&](int32_t Lx, int32_t Dm, const char* Name, const char* English) {
    auto* z = Add<TDek_TZD>(zd);
    z->ID = id++;
    z->LX = Lx;
    z->DM = Dm;
    z->ZWMC = Name;
    z->YWMC = English;
    z->XSMC = Name;
    z->Sequence = Dm;
  };
  entry(1, 1, "人工", "Labour");
  entry(1, 2, "材料", "Material");
  entry(1, 3, "机械", "Machine");
  entry(1, 5, "主材", "Main material");
  entry(2, 1, "建筑工程", "Building");
  entry(2, 2, "装饰工程", "Decoration");
  entry(3, 1, "一般计税", "General tax");
  entry(3, 2, "简易计税", "Simple tax");
  // The summary rows of a project (kind 24; 0 is the heading) and the specialties of price
  // analyses (kind 10005).
  entry(24, 0, "汇总", "Summary");
  entry(24, 3, "机械汇总", "Machines");
  entry(24, 1, "人工汇总", "Labour");
  entry(24, 2, "材料汇总", "Materials");
  entry(10005, 1, "建筑工程", "JZGC");
  for (auto [code, name, value] : {std::tuple{"UseRegionPrice", "按地区取价", "True"},
                                   std::tuple{"PricePrecision", "单价小数位数", "2"},
                                   std::tuple{"QtyPrecision", "工程量小数位数", "3"}}) {
    auto* o = Add<TDek_TDekOption>(*P.GetTDekOptions());
    o->VarCode = code;
    o->Name = name;
    o->Value = value;
    o->DefaultValue = value;
  }
  // Monthly information prices of the base materials for two years.
  for (int32_t year = kSampleFirstYear; year < kSampleFirstYear + 2; ++year)
    for (size_t k = 0; k < std::size(kMaterials); ++k) {
      const TResource& r = Materials[k];
      auto* x = Add<TDek_TXXJ>(*P.GetTXXJs());
      x->ID = r.Id;
      x->YEAR = year;
      double* months[] = {&x->JAN, &x->FEB, &x->MAR, &x->APR, &x->MAY, &x->JUN,
                          &x->JUL, &x->AUG, &x->SEP, &x->OCT, &x->NOV, &x->DEC};
      double sum = 0;
      for (double* m : months) sum += (*m = Rnd.Real(r.Price * 0.95, r.Price * 1.15));
      x->YAVG = std::round(sum / 12 * 100) / 100;
    }
}

void TLibraryGenerator::Quota(const std::string& Path, TSampleLibraries& Out) {
  TDekProject p;
  auto* v = Add<TDek_TVersion>(*p.GetTVersions());
  v->VersionNumber = 1;
  v->DEKID = kQuotaLibraryId;
  v->DEKMC = kQuotaName;
  v->CreateTime = v->UpdateTime = kCreated;
  v->FileType = "Dek";
  v->ZJJG = "1,2,3";
  v->SpecialtyType = 1;
  v->SpecialtyFlag = "J";
  v->GroupName = "2024定额";
  v->AvailableQDK = std::to_string(kBillLibraryId);
  MakeResources(p);
  MakeItems(p, Out);
  MakeFees(p);
  MakeDictionaries(p);
  Out.Resources = p.GetTGLJZMs()->Count();
  WriteLibrary(p, Path);
}

// ---- bill library ----

void TLibraryGenerator::Bill(const std::string& Path, TSampleLibraries& Out) {
  TQdkProject p;
  auto* v = Add<TQdk_TVersion>(*p.GetTVersions());
  v->VersionNumber = 1;
  v->DEKID = kBillLibraryId;
  v->DEKMC = kBillName;
  v->CreateTime = v->UpdateTime = kCreated;
  v->FileType = "Qdk";
  v->ZJJG = "1,2,3";
  v->SpecialtyType = 0;
  const auto& defs = SectionDefs();
  int32_t billId = 1, workId = 1, dictId = 1, descId = 1;
  for (size_t k = 0; k < defs.size(); ++k) {
    const TSectionDef& sec = defs[k];
    auto* z = Add<TQdk_gb_TZJMC>(*p.Getgb_TZJMCs());
    z->ID = int32_t(k) + 1;
    z->ZJMC = sec.Name;
    z->ZJLX = std::string(sec.Code) == "0117" ? "1" : "0";
    z->JDQXZ = sec.Code;
    z->XSSX = z->ID;
    z->ZJBH1 = sec.Code;
    // One feature dictionary entry per bill of the section, with its descriptions.
    std::vector<int32_t> dictOf;
    for (const TBillDef& b : sec.Bills) {
      std::string feature = b.Feature, name = feature.substr(0, feature.find("："));
      auto* d = Add<TQdk_gb_dict_XMTZ>(*p.Getgb_dict_XMTZs());
      d->dict_XMTZ_ID = dictId++;
      d->XMTZ = name;
      std::string ids;
      for (const std::string& text : {feature.substr(feature.find("：") == std::string::npos ? 0 : feature.find("：") + 3),
                                      std::string("详见设计图纸")}) {
        auto* t = Add<TQdk_gb_dict_TZMS>(*p.Getgb_dict_TZMSs());
        t->dict_TZMS_ID = descId++;
        t->TZMS = text;
        ids += (ids.empty() ? "" : ",") + std::to_string(t->dict_TZMS_ID);
      }
      d->dict_TZMS_IDS = ids;
      dictOf.push_back(d->dict_XMTZ_ID);
    }
    // The quota items that usually price the section's bill items: those of the first
    // section of a sample project built from this section.
    TDekObjList related;
    for (int32_t q = 1; q <= 2; ++q) {
      auto* r = Add<TQdk_gb_TQDZMGC>(related);
      r->ZMID = 1000 * (int32_t(k) + 1) + q;
      r->ZMBH = QuotaCode(int32_t(k), q);
      r->DEKID = kQuotaLibraryId;
    }
    for (int32_t g = 1; g <= 9; ++g)
      for (int32_t i = 1; i <= 12; ++i) {
        const size_t which = size_t(g * 12 + i) % sec.Bills.size();
        const TBillDef& b = sec.Bills[which];
        auto* x = Add<TQdk_gb_TQDZM>(*p.Getgb_TQDZMs());
        x->ID = billId++;
        x->ZMBH = BillCode(sec.Code, g, i);
        x->ZMMC = b.Name;
        x->GZNR = "1.详见设计图纸 2.按规范施工";
        x->DW = b.Unit;
        x->GCLJSGZ = "按设计图示尺寸以" + std::string(std::string(b.Unit) == "m2" ? "面积" : "数量") + "计算";
        x->JDQXZ = sec.Code;
        x->ZJQXZ = sec.Code;
        x->XSSX = x->ID;
        x->zjid = z->ID;
        p.WriteZYGC(x, related);
        auto* link = Add<TQdk_gb_TQDZJ>(*p.Getgb_TQDZJs());
        link->ZMID = x->ID;
        link->ZJID = z->ID;
        auto* w = Add<TQdk_gb_TQDZY>(*p.Getgb_TQDZYs());
        w->ZYID = workId++;
        w->XH = "1";
        w->GCNR = std::string(b.Name) + "施工";
        w->XSSX = 1;
        w->gb_TQDZM_ZMID = x->ID;
        w->DEKID = kQuotaLibraryId;
        w->JDQXZ = sec.Code;
        p.WriteZYGC(w, related);
        auto* f = Add<TQdk_gb_XMTZ>(*p.Getgb_XMTZs());
        f->ID = x->ID;
        f->XH = 1;
        f->dict_XMTZ_ID = dictOf[which];
        f->SFGM = true;
        f->TZMS = std::string(b.Feature) + "|详见设计图纸";
        ++Out.BillItems;
      }
  }
  WriteLibrary(p, Path);
}

// ---- supplementary, system and information-price libraries ----

void TLibraryGenerator::Supplementary(const std::string& Path) {
  TBckProject p;
  auto* v = Add<TBck_TVersion>(*p.GetTVersions());
  v->VersionNumber = 1;
  v->DEKMC = "补充库";
  v->CreateTime = v->UpdateTime = kCreated;
  v->FileType = "Bck";
  for (int32_t k = 1; k <= 5; ++k) {
    auto* g = Add<TBck_TGLJZM>(*p.GetTGLJZMs());
    g->ID = k;
    g->ZMBH = "B" + std::to_string(1000 + k);
    g->ZMMC = std::string("补充材料") + std::to_string(k);
    g->LX = 2;
    g->DW = "m2";
    g->DEDJ = Rnd.Real(20, 200);
    g->DEKID = kQuotaLibraryId;
    g->PrjName = "样例工程";
    g->CreateDate = kCreated;
    for (int32_t year = kSampleFirstYear; year < kSampleFirstYear + 2; ++year) {
      auto* x = Add<TBck_TXXJ>(*p.GetTXXJs());
      x->ID = k;
      x->YEAR = year;
      double* months[] = {&x->JAN, &x->FEB, &x->MAR, &x->APR, &x->MAY, &x->JUN,
                          &x->JUL, &x->AUG, &x->SEP, &x->OCT, &x->NOV, &x->DEC};
      double sum = 0;
      for (double* m : months) sum += (*m = Rnd.Real(g->DEDJ * 0.9, g->DEDJ * 1.2));
      x->YAVG = std::round(sum / 12 * 100) / 100;
      x->DEKID = kQuotaLibraryId;
    }
    auto* d = Add<TBck_TDEZM>(*p.GetTDEZMs());
    d->ID = k;
    d->ZMBH = "补" + std::to_string(k);
    d->ZMMC = std::string("补充定额") + std::to_string(k);
    d->DW = "m2";
    d->FYFL = 1;
    d->RGF = Rnd.Real(5, 50);
    d->CLF = g->DEDJ;
    d->DJ = d->RGF + d->CLF;
    d->DEKID = kQuotaLibraryId;
    d->PrjName = "样例工程";
    d->CreateDate = kCreated;
  }
  WriteLibrary(p, Path);
}

void TLibraryGenerator::System(const std::string& Path) {
  TSysProject p;
  auto* v = Add<TSys_TVersion>(*p.GetTVersions());
  v->VersionNumber = 1;
  v->FileType = "Sys";
  v->CreateTime = v->UpdateTime = kCreated;
  const struct {
    int32_t Id;
    const char *Kind, *Chinese, *English;
    int32_t Group;
    double Factor;
  } units[] = {{1, "体积", "m3", "m3", 1, 1},       {2, "体积", "10m3", "10m3", 1, 10},  {3, "体积", "100m3", "100m3", 1, 100},
               {4, "面积", "m2", "m2", 4, 1},       {5, "面积", "100m2", "100m2", 4, 100}, {6, "质量", "t", "t", 6, 1},
               {7, "质量", "kg", "kg", 6, 0.001},   {8, "长度", "m", "m", 8, 1},         {9, "长度", "100m", "100m", 8, 100},
               {10, "长度", "km", "km", 8, 1000}};
  for (const auto& u : units) {
    auto* d = Add<TSys_TDWHS>(*p.GetTDWHSs());
    d->ID = u.Id;
    d->LX = u.Kind;
    d->ZWMC = u.Chinese;
    d->YWMC = u.English;
    d->XGBH = u.Group;
    d->HSXS = u.Factor;
  }
  const double tubes[][2] = {{15, 21.3}, {20, 26.9}, {25, 33.7}, {32, 42.4}, {40, 48.3},
                             {50, 60.3}, {65, 76.1}, {80, 88.9}, {100, 114.3}};
  int32_t id = 1;
  for (const auto& t : tubes) {
    auto* d = Add<TSys_TDictTubeDiameter>(*p.GetTDictTubeDiameters());
    d->ID = id++;
    d->GroupName = "焊接钢管";
    d->NoMinalDiameter = t[0];
    d->OutSideDiameter = t[1];
  }
  int32_t seq = 1;
  for (auto [code, name, value] : {std::tuple{"AutoSave", "自动保存", "True"}, std::tuple{"AutoSaveMinutes", "自动保存间隔（分钟）", "10"},
                                   std::tuple{"BackupCount", "备份份数", "3"}}) {
    auto* o = Add<TSys_TSysOption>(*p.GetTSysOptions());
    o->VarCode = code;
    o->Name = name;
    o->Value = o->DefaultValue = value;
    o->Sequence = seq++;
    o->Visible = true;
  }
  // Accounts without a stored password: a sample must not ship one.
  for (auto [uid, name] : {std::pair{1, "admin"}, std::pair{2, "预算员"}}) {
    auto* u = Add<TSys_TUser>(*p.GetTUsers());
    u->UserID = uid;
    u->UserName = name;
    u->CreateDate = kCreated;
    u->Enable = true;
  }
  WriteLibrary(p, Path);
}

void TLibraryGenerator::InfoPrice(const std::string& Path) {
  TXXJKProject p;
  auto* v = Add<TXXJK_TVersion>(*p.GetTVersions());
  v->VersionNumber = 1;
  v->Remark = "样例信息价库";
  const char* classes[] = {"人工", "材料", "机械"};
  for (int32_t k = 0; k < 3; ++k) {
    auto* c = Add<TXXJK_TGLJFL>(*p.GetTGLJFLs());
    c->ID = k + 1;
    c->ZJMC = classes[k];
    c->XSSX = k + 1;
  }
  int32_t id = 1;
  auto resource = [&](const std::string& Code, const TResourceDef& D, int32_t Lx, int32_t Class) {
    auto* g = Add<TXXJK_TGLJZM>(*p.GetTGLJZMs());
    g->ID = id++;
    g->ZMBH = Code;
    g->ZMMC = D.Name;
    g->GG = D.Size;
    g->LX = Lx;
    g->DW = D.Unit;
    g->XSSX = g->ID;
    g->GLJFLs = std::to_string(Class);
    g->DEDJ = D.Price;
    g->TZXS = 1;
    g->DEKIDS = std::to_string(kQuotaLibraryId);
    for (int32_t year = kSampleFirstYear; year < kSampleFirstYear + 2; ++year)
      for (int32_t region : {1, kRegionId}) {
        auto* x = Add<TXXJK_TXXJ>(*p.GetXXJTable(year));
        x->ID = g->ID;
        x->YEAR = year;
        x->RegionId = region;
        std::string* months[] = {&x->JAN, &x->FEB, &x->MAR, &x->APR, &x->MAY, &x->JUN,
                                 &x->JUL, &x->AUG, &x->SEP, &x->OCT, &x->NOV, &x->DEC};
        double sum = 0;
        for (std::string* m : months) {
          double price = Rnd.Real(D.Price * 0.95, D.Price * 1.2);
          sum += price;
          *m = Num(price);
        }
        x->YAVG = Num(sum / 12);
      }
  };
  int32_t n = 0;
  for (const TResourceDef& d : kLabour) resource(LabourCode(n++), d, 1, 1);
  n = 0;
  for (const TResourceDef& d : kMaterials) resource(MaterialCode(n++), d, 2, 2);
  n = 0;
  for (const TResourceDef& d : kMachines) resource(MachineCode(n++), d, 3, 3);
  WriteLibrary(p, Path);
}

}  // namespace

TSampleLibraries SampleLibraryFiles(const std::string& Dir) {
  std::filesystem::path d(Dir);
  TSampleLibraries f;
  f.Quota = (d / (std::to_string(kQuotaLibraryId) + ".dek")).string();
  f.Bill = (d / (std::to_string(kBillLibraryId) + ".qdk")).string();
  f.Supplementary = (d / "userdata.bck").string();
  f.System = (d / "SysData.sdb").string();
  f.InfoPrice = (d / "xxjk.xjk").string();
  return f;
}

TSampleLibraries MakeSampleLibraries(const std::string& Dir, uint64_t Seed, int32_t Items, int32_t Resources) {
  TSampleLibraries out = SampleLibraryFiles(Dir);
  TLibraryGenerator g(Seed, Items, Resources);
  g.Quota(out.Quota, out);
  g.Bill(out.Bill, out);
  g.Supplementary(out.Supplementary);
  g.System(out.System);
  g.InfoPrice(out.InfoPrice);
  return out;
}

}  // namespace sharert
