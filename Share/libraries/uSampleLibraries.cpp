/*
 * Builds a full set of sample library files in one folder: a quota library, a bill library, a
 * supplementary library, a system database, an information-price library and two information-price
 * files. MakeSampleLibraries takes the target paths from SampleLibraryFiles and drives one
 * TLibraryGenerator through them in a fixed order. Names, codes, prices and quantities come from
 * the sample vocabulary keyed by Seed. Quota must run before InfoPriceFiles, because MakeResources
 * fills Priced, the quota library's resources with their regional prices, which MakeDictionaries
 * and InfoPriceFiles read. Every library goes through WriteLibrary: saved to a temporary file,
 * then committed over the target path.
 */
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
#include "Share/pricing/uXXJFiles.h"
#include "Share/project/uSampleProject.h"
#include "Share/project/uSampleVocabulary.h"
#include "interfaces/uDataSet.h"

namespace sharert {

namespace {

using namespace sample;

constexpr double kCreated = 45292;  // 2024-01-01
constexpr const char* kQuotaName = "建筑工程消耗量定额";
constexpr const char* kBillName = "建设工程工程量清单计价规范";

// Two decimals, so 12.5 gives "12.50"; used in rate labels and in the text month fields of the
// information-price library.
std::string Num(double V) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", V);
  return b;
}

// A resource's monthly prices of one year (SampleMonthlyPrice), then their mean over the
// months priced; false when the year has none.
using TYearPrices = std::array<double, 13>;
// Out[0] to Out[11] are January to December; a month whose price is 0 counts as unpriced and is
// left out of the mean. Example: 10 and 11 in two months and zero elsewhere gives n = 2 and
// Out[12] = round(10.5 * 100) / 100 = 10.5.
bool YearPrices(uint64_t Seed, const std::string& Code, double Base, int32_t Year, TYearPrices& Out) {
  double sum = 0;
  int n = 0;
  for (int32_t k = 0; k < 12; ++k)
    if ((Out[size_t(k)] = SampleMonthlyPrice(Seed, Code, Base, Year, k + 1)) != 0) sum += Out[size_t(k)], ++n;
  Out[12] = n ? std::round(sum / n * 100) / 100 : 0;
  return n > 0;
}

// The prices into a monthly row through Set(field, price): the twelve months, then YAVG.
template <class Row, class F> void SetMonths(Row& X, const TYearPrices& P, F Set) {
  // Member pointers in the order of P's indices, so P[12], the mean, lands in YAVG; all thirteen
  // fields must have the type of JAN. Set chooses the conversion, which lets rows with numeric and
  // with text month fields share this.
  decltype(&X.JAN) fields[] = {&X.JAN, &X.FEB, &X.MAR, &X.APR, &X.MAY, &X.JUN, &X.JUL, &X.AUG, &X.SEP, &X.OCT, &X.NOV, &X.DEC, &X.YAVG};
  for (size_t k = 0; k < 13; ++k) Set(*fields[k], P[k]);
}

// Records are made by the library's own list so that the list owns them at once.
template <class T> T* Add(TDekObjList& List) {
  // The record is returned already in the list, so the caller fills it in place.
  auto* r = new T();
  List.Add(r);
  return r;
}

// Writes Project to Path through a temporary file beside it.
template <class P> void WriteLibrary(P& Project, const std::string& Path) {
  platform::TFileReplacement out(Path);
  Project.SaveAs(out.TempPath());
  // The project lets go of the file it just saved before Commit puts the temporary file in place
  // of Path.
  Project.UnLockPrjFile();
  out.Commit();
}

class TLibraryGenerator {
public:
  TLibraryGenerator(uint64_t ASeed, int32_t AItems, int32_t Resources)
      : Seed(ASeed), Rnd(ASeed), Items(std::max(AItems, 3)), MinResources(Resources) {}
  void Quota(const std::string& Path, TSampleLibraries& Out);
  void Bill(const std::string& Path, TSampleLibraries& Out);
  void Supplementary(const std::string& Path);
  void System(const std::string& Path);
  void InfoPrice(const std::string& Path);
  // After Quota: the information-price files of the quota library's resources.
  void InfoPriceFiles(const std::vector<std::string>& Paths);

private:
  // Fills Priced; must run before MakeDictionaries and InfoPriceFiles.
  void MakeResources(TDekProject& P);
  void MakeItems(TDekProject& P, TSampleLibraries& Out);
  void MakeFees(TDekProject& P);
  void MakeDictionaries(TDekProject& P);

  const uint64_t Seed;
  TSampleRandom Rnd;
  int32_t Items, MinResources;
  // Every resource of the quota library with its ID and its price in the sample region.
  struct TPriced {
    std::string Code, Name, Size, Unit;
    int32_t Id;
    double Price;
  };
  // One entry per quota resource in id order, with its kRegionId price, not its region-1 price.
  std::vector<TPriced> Priced;
};

// ---- quota library ----

// Every resource of the samples of any size (the sizes of kMaxVariants materials and half as
// many machines), then further sizes of the materials up to MinResources, for large libraries.
void TLibraryGenerator::MakeResources(TDekProject& P) {
  TDekObjList& list = *P.GetTGLJZMs();
  // Ids start at 1 and rise in creation order: labour, materials, machines, mixtures, then the
  // extra materials.
  int32_t id = 1;
  auto add = [&](TResourceKind Kind, int32_t N) {
    const TSampleResource r = SampleResource(Seed, Kind, N);
    auto* g = Add<TDek_TGLJZM>(list);
    g->ID = id++;
    g->ZMBH = r.Code;
    g->ZMMC = r.Name;
    g->GG = r.Size;
    g->LX = r.Lx;
    g->DW = r.Unit;
    g->XSSX = g->ID;
    g->JLRQ = kCreated;
    g->GLJFL = r.Lx;
    TDekObjList prices;
    // Two price rows per resource, region 1 and kRegionId, each with DEDJ and YSJ equal.
    for (int32_t region : {1, kRegionId}) {
      auto* d = Add<TDek_TGLJZM_DJ>(prices);
      d->DQId = region;
      d->DEDJ = RegionPrice(r.Price, region);
      d->YSJ = d->DEDJ;
    }
    P.WriteGLJZM_DJ(prices, g);
    Priced.push_back({r.Code, r.Name, r.Size, r.Unit, g->ID, RegionPrice(r.Price, kRegionId)});
    return g;
  };
  // kMaxVariants sizes of every material; machines get half as many sizes, by integer division.
  const int32_t materials = kMaxVariants * int32_t(std::size(kMaterials));
  for (int32_t n = 0; n < int32_t(std::size(kLabour)); ++n) add(TResourceKind::Labour, n);
  for (int32_t n = 0; n < materials; ++n) add(TResourceKind::Material, n);
  for (int32_t n = 0; n < kMaxVariants / 2 * int32_t(std::size(kMachines)); ++n) add(TResourceKind::Machine, n);
  for (int32_t n = 0; n < int32_t(std::size(kMixtures)); ++n) {
    TDek_TGLJZM* g = add(TResourceKind::Mixture, n);
    TDekObjList parts;
    for (const auto& part : kMixtures[size_t(n)].Parts) {
      // Parts without a positive quantity are dropped, so a mixture may be written with fewer
      // parts than its definition lists.
      if (part.Qty <= 0) continue;
      auto* c = Add<TDek_TGLZMGC>(parts);
      c->ZMBH = MaterialCode(part.Material);
      c->GCL = part.Qty;
      c->LX = 2;
      c->DQID = -1;
    }
    P.WriteGLZMGC(parts, g);
  }
  // id is the next id to give, so this adds materials with variant numbers continuing past the
  // regular ones until MinResources resources exist. Example: 200 made and MinResources 250 adds
  // 50, ids 201 to 250; nothing is added when MinResources is already reached.
  for (int32_t n = materials; id <= MinResources; ++n) add(TResourceKind::Material, n);
}

// The quota items of every section of a sample project of Items budget items, as many as the
// section's budget, each as SampleQuota makes it.
void TLibraryGenerator::MakeItems(TDekProject& P, TSampleLibraries& Out) {
  const auto& defs = SectionDefs();
  const TSampleLayout layout = SampleLayout(Items);
  TDekObjList& chapters = *P.GetTZJMCs();
  TDekObjList& items = *P.GetTDEZMs();
  for (int32_t s = 0; s < layout.Sections; ++s) {
    // Sections cycle through the definitions; a repeat gets a numbered suffix. With 10
    // definitions, section 12 uses defs[2] and is named with （2）, as 12 / 10 + 1 = 2.
    const TSectionDef& sec = defs[size_t(s) % defs.size()];
    auto* z = Add<TDek_TZJMC>(chapters);
    z->ID = s + 1;
    z->ZJMC = std::string(sec.Name) + (s >= int32_t(defs.size()) ? "（" + std::to_string(s / int32_t(defs.size()) + 1) + "）" : "");
    // Only section code 0117 gets chapter type "1".
    z->ZJLX = std::string(sec.Code) == "0117" ? "1" : "0";
    // Code plus section number, e.g. "0101.1", so repeated definitions still get distinct keys;
    // each item copies it into ZJQXZ.
    z->JDQXZ = std::string(sec.Code) + "." + std::to_string(s + 1);
    z->XSSX = s + 1;
    // q runs 1 to the section's budget, so a section with budget 0 gets a chapter but no items.
    for (int32_t q = 1, count = layout.Budget(s); q <= count; ++q) {
      const TSampleQuota def = SampleQuota(Seed, Items, s, q);
      auto* x = Add<TDek_TDEZM>(items);
      x->ID = def.Id;
      x->ZMBH = def.Code;
      x->ZMMC = def.Name;
      x->DW = def.Unit;
      x->FYFL = 1;
      x->BudgetRule = 1;
      x->ZJQXZ = z->JDQXZ;
      x->XSSX = q;
      x->ZJH = z->ID;
      x->gznr = "1.准备工作 2.施工 3.清理";
      TDekObjList lines;
      for (const TSampleQuota::TLine& l : def.Lines) {
        auto* c = Add<TDek_TZMGC>(lines);
        c->ZMBH = l.Resource.Code;
        c->GCL = l.Qty;
        c->LX = l.Resource.Lx;
        c->DQID = -1;
      }
      // Each item is written with its resource lines, then its two regional prices; Out.QuotaItems
      // counts every item of every section.
      P.WriteDEZM_ZMGC(lines, x);
      TDekObjList prices;
      for (int32_t region : {1, kRegionId}) {
        const TSampleQuotaPrice price = def.Price(region);
        auto* d = Add<TDek_TDEZM_DJ>(prices);
        d->DQID = region;
        d->Rgf = price.Rgf;
        d->Clf = price.Clf;
        d->Jxf = price.Jxf;
        d->Glf = price.Glf;
        d->lr = price.Lr;
        d->DJ = price.DJ;
      }
      P.WriteDEZM_DJ(prices, x);
      ++Out.QuotaItems;
    }
  }
}

void TLibraryGenerator::MakeFees(TDekProject& P) {
  // One budget rule (1) and one fee frame (1); every fee row, fee file and analysis below refers
  // to these ids.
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
    // A fee whose code is longer than one character takes as parent the id of an earlier fee whose
    // code is its first character, e.g. "A1" under "A". Only fees already listed are searched, so
    // a parent placed later leaves PID unset.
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
    // Each such fee gets three rates at 90, 100 and 110 percent of its own: 18 gives 16.20, 18.00
    // and 19.80, each named with its rate.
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
  // Fee file k + 1 scales every rate not equal to 100 by 1 + 0.05k: the first keeps 18, the second
  // gets round(18 * 1.05 * 100) / 100 = 18.9.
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
  // One counter for both kinds of row, so Sequence and CalOrder run 1 to 7 across them, the
  // fee-file row last.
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
  // ID and Sequence both follow seq, 1 to 6, all in analysis 1 of fee frame 1.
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
  // One id count across every kind of entry, so ids are unique in the whole dictionary table.
  int32_t id = 1;
  auto entry = [&](int32_t Lx, int32_t Dm, const char* Name, const char* English) {
    auto* z = Add<TDek_TZD>(zd);
    z->ID = id++;
    z->LX = Lx;
    z->DM = Dm;
    z->ZWMC = Name;
    z->YWMC = English;
    z->XSMC = Name;
    // Sequence is the code, so the summary rows get Sequence 0 to 3 although they are added in the
    // order 0, 3, 1, 2.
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
  // Monthly information prices of most resources, for the sample's years.
  TYearPrices prices;
  // Years outer, resources inner; a row is added only for a resource priced in at least one month
  // of that year, its ID the resource's id in TGLJZM, its base the kRegionId price.
  for (int32_t year = kSampleFirstYear; year < kSampleFirstYear + kSampleYears; ++year)
    for (const TPriced& r : Priced) {
      if (!YearPrices(Seed, r.Code, r.Price, year, prices)) continue;
      auto* row = Add<TDek_TXXJ>(*P.GetTXXJs());
      SetMonths(*row, prices, [](double& Field, double V) { Field = V; });
      row->ID = r.Id;
      row->YEAR = year;
    }
}

void TLibraryGenerator::Quota(const std::string& Path, TSampleLibraries& Out) {
  // Order matters: MakeResources fills Priced before MakeDictionaries reads it; MakeItems and
  // MakeFees do not use it.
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
  // The quota library names the bill library as the one it may be used with.
  v->AvailableQDK = std::to_string(kBillLibraryId);
  MakeResources(p);
  MakeItems(p, Out);
  MakeFees(p);
  MakeDictionaries(p);
  // Counts every resource, the extra materials up to MinResources included.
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
  // Unlike the quota library, each section definition appears exactly once here, with chapter id k
  // + 1.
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
      // The feature name is the text before the full-width colon, or the whole feature when it has
      // none, as substr up to npos takes all.
      std::string feature = b.Feature, name = feature.substr(0, feature.find("："));
      auto* d = Add<TQdk_gb_dict_XMTZ>(*p.Getgb_dict_XMTZs());
      d->dict_XMTZ_ID = dictId++;
      d->XMTZ = name;
      std::string ids;
      // The first description is the text after the colon, the +3 skipping the three bytes that
      // colon takes in UTF-8; without a colon it is the whole feature. The second is a fixed text,
      // and ids collects both, e.g. "5,6".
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
    // Two quota items per section, ZMID 1000 * (k + 1) + q: section 0 gives 1001 and 1002, coded
    // by QuotaCode.
    for (int32_t q = 1; q <= 2; ++q) {
      auto* r = Add<TQdk_gb_TQDZMGC>(related);
      r->ZMID = 1000 * (int32_t(k) + 1) + q;
      r->ZMBH = QuotaCode(int32_t(k), q);
      r->DEKID = kQuotaLibraryId;
    }
    // Nine groups of twelve, so every section gets 108 bills, each counted in Out.BillItems.
    for (int32_t g = 1; g <= 9; ++g)
      for (int32_t i = 1; i <= 12; ++i) {
        const TBillDef& b = SampleBill(sec, g, i);
        // The index of the chosen definition in sec.Bills, used to find its dictionary entry; it
        // holds only when SampleBill returns an element of sec.Bills.
        const size_t which = size_t(&b - sec.Bills.data());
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
        // The bill and its work item are both linked to the same two related quota items.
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
        // The feature row shares the bill's ID and points at the dictionary entry of the bill's
        // definition.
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
  // Five materials B1001 to B1005, each with one quota item 补1 to 补5 that uses it.
  for (int32_t k = 1; k <= 5; ++k) {
    auto* g = Add<TBck_TGLJZM>(*p.GetTGLJZMs());
    g->ID = k;
    g->ZMBH = "B" + std::to_string(1000 + k);
    g->ZMMC = std::string("补充材料") + std::to_string(k);
    g->LX = 2;
    g->DW = "m2";
    // Rnd is drawn in order, price then labour cost per k, so reordering these lines changes the
    // values made.
    g->DEDJ = Rnd.Real(20, 200);
    g->DEKID = kQuotaLibraryId;
    g->PrjName = "样例工程";
    g->CreateDate = kCreated;
    for (int32_t year = kSampleFirstYear; year < kSampleFirstYear + kSampleYears; ++year) {
      TYearPrices prices;
      // Monthly prices per year come from the material's own price, rows with ID k matching the
      // material.
      if (!YearPrices(Seed, g->ZMBH, g->DEDJ, year, prices)) continue;
      auto* row = Add<TBck_TXXJ>(*p.GetTXXJs());
      SetMonths(*row, prices, [](double& Field, double V) { Field = V; });
      row->ID = k;
      row->YEAR = year;
      row->DEKID = kQuotaLibraryId;
    }
    auto* d = Add<TBck_TDEZM>(*p.GetTDEZMs());
    d->ID = k;
    d->ZMBH = "补" + std::to_string(k);
    d->ZMMC = std::string("补充定额") + std::to_string(k);
    d->DW = "m2";
    d->FYFL = 1;
    d->RGF = Rnd.Real(5, 50);
    d->CLF = g->DEDJ;
    // The item's price is labour plus its material's price, e.g. 12.34 and 56.78 give 69.12.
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
  // XGBH is the id of the group's base unit (1 m3, 4 m2, 6 t, 8 m) and HSXS the factor to it, so
  // kg is 0.001 t and km 1000 m.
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
  // Pairs of nominal and outside diameter, ids 1 to 9 in table order.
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
    // Value and DefaultValue start equal, so every option is at its default.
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
  // Three classes, ids 1 to 3, matching the cls values the resources get below.
  const char* classes[] = {"人工", "材料", "机械"};
  for (int32_t k = 0; k < 3; ++k) {
    auto* c = Add<TXXJK_TGLJFL>(*p.GetTGLJFLs());
    c->ID = k + 1;
    c->ZJMC = classes[k];
    c->XSSX = k + 1;
  }
  int32_t id = 1;
  auto resource = [&](const TSampleResource& R, int32_t Class) {
    auto* g = Add<TXXJK_TGLJZM>(*p.GetTGLJZMs());
    g->ID = id++;
    g->ZMBH = R.Code;
    g->ZMMC = R.Name;
    g->GG = R.Size;
    g->LX = R.Lx;
    g->DW = R.Unit;
    g->XSSX = g->ID;
    g->GLJFLs = std::to_string(Class);
    g->DEDJ = R.Price;
    g->TZXS = 1;
    g->DEKIDS = std::to_string(kQuotaLibraryId);
    // Rows for each year and for both regions, each region's monthly prices built from its
    // RegionPrice base and stored in the table of that year.
    for (int32_t year = kSampleFirstYear; year < kSampleFirstYear + kSampleYears; ++year)
      for (int32_t region : {1, kRegionId}) {
        TYearPrices prices;
        if (!YearPrices(Seed, R.Code, RegionPrice(R.Price, region), year, prices)) continue;
        auto* row = Add<TXXJK_TXXJ>(*p.GetXXJTable(year));
        // Months are text here: unpriced months stay empty, others get two decimals.
        SetMonths(*row, prices, [](std::string& Field, double V) { Field = V != 0 ? Num(V) : std::string(); });
        row->ID = g->ID;
        row->YEAR = year;
        row->RegionId = region;
      }
  };
  // The base resources (the first size of each) by class.
  for (auto [kind, count, cls] : {std::tuple{TResourceKind::Labour, std::size(kLabour), 1},
                                  std::tuple{TResourceKind::Material, std::size(kMaterials), 2},
                                  std::tuple{TResourceKind::Machine, std::size(kMachines), 3}})
    for (int32_t n = 0; n < int32_t(count); ++n) resource(SampleResource(Seed, kind, n), cls);
  WriteLibrary(p, Path);
}

// The sample's last year: March alone (the single-period layout), and April to June (monthly).
void TLibraryGenerator::InfoPriceFiles(const std::vector<std::string>& Paths) {
  const int32_t year = kSampleFirstYear + kSampleYears - 1;
  for (size_t f = 0; f < Paths.size(); ++f) {
    // Only the first path gets the single-period layout (March in one XXDJ column); every later
    // path gets the monthly layout, April to June.
    const bool single = f == 0;
    const int32_t first = single ? 3 : 4, last = single ? 3 : 6;
    TMemDataSet t;
    for (const char* name : single ? std::vector<const char*>{"GLJBH", "GLJMC", "GG", "DW"}
                                   : std::vector<const char*>{"ZMBH", "ZMMC", "DW"})
      t.AddField(name, TFieldType::ftString);
    const std::vector<std::string> months =
        single ? std::vector<std::string>{"XXDJ"}
               : std::vector<std::string>{"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // The monthly layout has all twelve month columns, but only first to last are filled.
    for (const std::string& m : months) t.AddField(m, TFieldType::ftFloat);
    t.Open();
    for (const TPriced& r : Priced) {
      // Only resources for which SampleHasInfoPrices holds get a row, so the files may list fewer
      // resources than Priced.
      if (!SampleHasInfoPrices(Seed, r.Code)) continue;
      t.Append();
      t.FieldByName(single ? "GLJBH" : "ZMBH")->SetAsString(r.Code);
      t.FieldByName(single ? "GLJMC" : "ZMMC")->SetAsString(r.Name);
      if (single) t.FieldByName("GG")->SetAsString(r.Size);
      t.FieldByName("DW")->SetAsString(r.Unit);
      for (int32_t m = first; m <= last; ++m)
        t.FieldByName(months[single ? 0 : size_t(m - 1)])->SetAsFloat(SampleMonthlyPrice(Seed, r.Code, r.Price, year, m));
      t.Post();
    }
    // The period runs from the first of month first to the first of the month after last less one
    // day, so April to June ends on June 30.
    WriteXXJFile(Paths[f], t, EncodeDateTime(year, first, 1), EncodeDateTime(year, last + 1, 1) - 1, kQuotaLibraryId, false);
  }
}

}  // namespace

// Only builds the paths; nothing is created or checked on disk.
TSampleLibraries SampleLibraryFiles(const std::string& Dir) {
  std::filesystem::path d(Dir);
  TSampleLibraries f;
  f.Quota = (d / (std::to_string(kQuotaLibraryId) + ".dek")).string();
  f.Bill = (d / (std::to_string(kBillLibraryId) + ".qdk")).string();
  f.Supplementary = (d / "userdata.bck").string();
  f.System = (d / "SysData.sdb").string();
  f.InfoPrice = (d / "xxjk.xjk").string();
  const std::string year = std::to_string(kSampleFirstYear + kSampleYears - 1);
  // In the order InfoPriceFiles reads them: the March file first (single layout), then the
  // second-quarter file (monthly layout).
  f.InfoPriceFiles = {(d / ("xxj" + year + "03.xxj")).string(), (d / ("xxj" + year + "q2.xxj")).string()};
  return f;
}

// The paths and the counts filled by Quota and Bill come back together; Quota runs before
// InfoPriceFiles, which needs the resources it collects.
TSampleLibraries MakeSampleLibraries(const std::string& Dir, uint64_t Seed, int32_t Items, int32_t Resources) {
  TSampleLibraries out = SampleLibraryFiles(Dir);
  TLibraryGenerator g(Seed, Items, Resources);
  g.Quota(out.Quota, out);
  g.Bill(out.Bill, out);
  g.Supplementary(out.Supplementary);
  g.System(out.System);
  g.InfoPrice(out.InfoPrice);
  g.InfoPriceFiles(out.InfoPriceFiles);
  return out;
}

}  // namespace sharert
