// The vocabulary of the generated samples: resources, mixtures, sections with their bill and
// quota names, fees, and the codes and library ids under which the sample projects and the
// sample libraries know them, so that a generated project finds its items in generated
// libraries. A record that both sides have (a resource, a quota item, a bill item) is made by one
// function here from the seed and its code, so that a project's record looked up by code in its
// library is the same record.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sharert {

// A small deterministic random source (splitmix64): the same seed gives the same numbers on
// every platform and compiler.
class TSampleRandom {
public:
  explicit TSampleRandom(uint64_t Seed) : FState(Seed) {}
  uint64_t Next();
  // Uniform in [Lo, Hi] (inclusive); Lo when Hi < Lo.
  int32_t Range(int32_t Lo, int32_t Hi);
  // Uniform in [Lo, Hi), rounded to Digits decimals.
  double Real(double Lo, double Hi, int Digits = 2);
  bool Chance(int32_t Percent) { return Range(1, 100) <= Percent; }

private:
  uint64_t FState;
};

}  // namespace sharert

namespace sharert::sample {

struct TResourceDef {
  const char* Name;
  const char* Size;
  const char* Unit;
  double Price;
};

inline constexpr TResourceDef kLabour[] = {
    {"综合工日", "", "工日", 120}, {"普工", "", "工日", 100}, {"技工", "", "工日", 160}, {"高级技工", "", "工日", 210}};

inline constexpr TResourceDef kMaterials[] = {
    {"水泥", "P.O 42.5", "t", 480},        {"中砂", "", "m3", 135},            {"碎石", "5-40", "m3", 120},
    {"圆钢", "Φ10以内", "t", 4200},        {"螺纹钢筋", "HRB400 Φ20", "t", 4100}, {"标准砖", "240×115×53", "千块", 520},
    {"水", "", "m3", 4.5},                 {"电", "", "kW·h", 0.9},            {"木模板", "", "m2", 45},
    {"镀锌铁丝", "22#", "kg", 6.8},        {"防水卷材", "SBS 4mm", "m2", 38},  {"石油沥青", "30#", "kg", 5.2},
    {"圆钉", "", "kg", 7.5},               {"电焊条", "J422", "kg", 8.6},      {"硬聚氯乙烯管", "DN100", "m", 28},
    {"焊接钢管", "DN50", "m", 32},         {"陶瓷地砖", "600×600", "m2", 65},  {"乳胶漆", "", "kg", 18},
    {"平板玻璃", "5mm", "m2", 36},         {"铝合金型材", "", "kg", 26},        {"加气混凝土砌块", "600×240×200", "m3", 260},
    {"膨胀螺栓", "M10", "套", 1.2},        {"石膏板", "9.5mm", "m2", 16},      {"岩棉板", "50mm", "m3", 620}};

inline constexpr TResourceDef kMachines[] = {
    {"履带式单斗挖掘机", "1m3", "台班", 1350}, {"自卸汽车", "8t", "台班", 780},     {"混凝土搅拌机", "500L", "台班", 260},
    {"塔式起重机", "800kN·m", "台班", 980},    {"钢筋切断机", "Φ40", "台班", 52},   {"交流弧焊机", "32kV·A", "台班", 110},
    {"灰浆搅拌机", "200L", "台班", 150},       {"载重汽车", "6t", "台班", 520},     {"电动夯实机", "250N·m", "台班", 28},
    {"木工圆锯机", "Φ500", "台班", 30}};

// Mixtures and their components (indexes into kMaterials) per cubic metre.
struct TMixDef {
  const char* Name;
  const char* Size;
  double Price;
  struct Part {
    int Material;
    double Qty;
  } Parts[4];
};

inline constexpr TMixDef kMixtures[] = {
    {"现浇混凝土", "C20", 360, {{0, 0.32}, {1, 0.46}, {2, 0.88}, {6, 0.18}}},
    {"现浇混凝土", "C25", 385, {{0, 0.37}, {1, 0.43}, {2, 0.87}, {6, 0.18}}},
    {"现浇混凝土", "C30", 410, {{0, 0.42}, {1, 0.41}, {2, 0.86}, {6, 0.18}}},
    {"水泥砂浆", "M5", 240, {{0, 0.22}, {1, 1.02}, {6, 0.22}, {6, 0.0}}},
    {"水泥砂浆", "M7.5", 255, {{0, 0.26}, {1, 1.02}, {6, 0.22}, {6, 0.0}}},
    {"混合砂浆", "M5", 230, {{0, 0.2}, {1, 1.02}, {6, 0.4}, {6, 0.0}}}};

struct TBillDef {
  const char* Name;
  const char* Unit;
  const char* Feature;
};

struct TQuotaDef {
  const char* Name;
  const char* Unit;
};

struct TSectionDef {
  const char* Name;
  const char* Code;  // the first digits of its bill codes
  std::vector<TBillDef> Bills;
  std::vector<TQuotaDef> Quotas;
};

struct TFeeDef {
  const char* Code;
  const char* Name;
  const char* Expr;
  double Tariff;
};

inline constexpr TFeeDef kFees[] = {
    {"A", "分部分项工程费", "VZ_HJ", 100},          {"A1", "其中：人工费", "VZ_RGF", 100},
    {"A2", "其中：机械费", "VZ_JXF", 100},          {"B", "措施项目费", "CS_HJ", 100},
    {"B1", "安全文明施工费", "A1+A2", 13.5},        {"C", "其他项目费", "QT_HJ", 100},
    {"D", "规费", "D1+D2", 100},                    {"D1", "社会保险费", "A1", 25.6},
    {"D2", "住房公积金", "A1", 8.5},                {"E", "税前工程造价", "A+B+C+D", 100},
    {"F", "增值税", "E", 9},                        {"G", "工程造价", "E+F", 100}};

inline constexpr const char* kFeeFileNames[] = {"建筑工程", "装饰装修工程", "安装工程"};

// The sections of the samples, in order; section s of a project is SectionDefs()[s % size].
const std::vector<TSectionDef>& SectionDefs();

// Library ids and region of the samples: quota library, bill library, the project's region.
inline constexpr int32_t kQuotaLibraryId = 10010101;
inline constexpr int32_t kBillLibraryId = 10010001;
inline constexpr int32_t kRegionId = 1001;
// Resources come in up to this many sizes (materials) or half as many (machines).
inline constexpr int32_t kMaxVariants = 40;

// Codes, numbered from 0: quota item QuotaNo (from 1) of section Section ("A1-1"), labour,
// material, machine and mixture resources.
std::string QuotaCode(int32_t Section, int32_t QuotaNo);
std::string LabourCode(int32_t N);
std::string MaterialCode(int32_t N);
std::string MachineCode(int32_t N);
std::string MixtureCode(int32_t N);
// The nine-digit bill code of a section ("010101001"): the section's code, Group (1 to 9) and
// Item (1 to 12); a project's bill item adds three digits of its own.
std::string BillCode(const char* SectionCode, int32_t Group, int32_t Item);

// ---- the shared records ----

// The sections of a sample of Items budget items (at least 3): Sections sections of Budget(s)
// budget items each (its bill and quota items; the last section takes what the others leave).
// Section s has at most Budget(s) quota items, numbered from 1.
struct TSampleLayout {
  int32_t Items = 0, Sections = 0, PerSection = 0;
  int32_t Budget(int32_t Section) const {
    return Section == Sections - 1 ? Items - Sections - (Sections - 1) * PerSection : PerSection;
  }
};
TSampleLayout SampleLayout(int32_t Items);

enum class TResourceKind { Labour, Material, Machine, Mixture };

// The resources a sample of Items budget items draws from, per kind: the first so many of each
// (the quota library holds kMaxVariants sizes of every material, half as many of the machines).
struct TSamplePool {
  int32_t Labour = 0, Materials = 0, Machines = 0, Mixtures = 0;
};
TSamplePool SamplePool(int32_t Items);

// A resource as the quota library lists it and a project's summary takes it.
struct TSampleResource {
  std::string Code, Name, Size, Unit;
  int32_t Lx = 0;    // 1 labour, 2 material, 3 machine, 5 main material
  double Price = 0;  // the default price (region 1)
};
// Resource N (from 0) of a kind. Materials past the base list are further sizes of it ("规格2",
// ...); a mixture's components are kMixtures[N].Parts.
TSampleResource SampleResource(uint64_t Seed, TResourceKind Kind, int32_t N);
// The price of a default price in Region: the sample region's is 5 % more, to the cent.
double RegionPrice(double Price, int32_t Region);

// The sample information prices: monthly prices for kSampleYears years from kSampleFirstYear
// (the information-price library holds yearly tables up to 2020).
inline constexpr int32_t kSampleFirstYear = 2018;
inline constexpr int32_t kSampleYears = 3;
// The published price of a resource (code Code, base price Base) in month Month (1 to 12) of
// Year, to the cent: about 3 % a year above Base, give or take 5 %. 0 is no price: a resource
// of every eighth or so has none at all, and about one month in ten goes without one.
double SampleMonthlyPrice(uint64_t Seed, std::string_view Code, double Base, int32_t Year, int32_t Month);
// Whether a resource has any information price (SampleMonthlyPrice not always 0).
bool SampleHasInfoPrices(uint64_t Seed, std::string_view Code);

// A quota item's prices in a region: labour, material and machine costs of its lines at the
// region's resource prices, management fee (18 %) and profit (12 %) of labour and machines, and
// their sum, each to the cent.
struct TSampleQuotaPrice {
  double Rgf = 0, Clf = 0, Jxf = 0, Glf = 0, Lr = 0, DJ = 0;
};

// Quota item QuotaNo (from 1) of section Section in the samples of Items budget items.
struct TSampleQuota {
  struct TLine {
    TResourceKind Kind;
    int32_t N;  // the resource's number within its kind
    TSampleResource Resource;
    double Qty;
  };
  int32_t Id = 0;  // the library item's ID, kept by a project's item as CKZMID
  std::string Code, Name, Unit;
  // One labour line, maybe a mixture, materials and up to three machines: 5 to 15 lines, each
  // resource once, all from the pool of the sample's size.
  std::vector<TLine> Lines;
  TSampleQuotaPrice Price(int32_t Region) const;
};
TSampleQuota SampleQuota(uint64_t Seed, int32_t Items, int32_t Section, int32_t QuotaNo);

// The bill item Group (1 to 9), Item (1 to 12) of a section (code BillCode(Sec.Code, Group,
// Item)): its name, unit and feature.
const TBillDef& SampleBill(const TSectionDef& Sec, int32_t Group, int32_t Item);

}  // namespace sharert::sample
