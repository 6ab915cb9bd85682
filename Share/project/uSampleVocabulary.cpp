/*
 * Builds the sample vocabulary's records from a seed: a splitmix64 random source, code formats for
 * quotas, resources and bills, and functions that turn a seed and a record's code into a resource,
 * a quota item with its lines and prices, or an information price. Each record draws from its own
 * random stream, seeded by mixing the seed with a hash of its code. A project generator and a
 * library generator that call these functions with the same seed and size therefore get identical
 * records, in whatever order they ask for them.
 */
#include "Share/project/uSampleVocabulary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sharert {

// One splitmix64 step: the state advances by a fixed increment and the result is mixed by shifts
// and multiplies, so the sequence depends only on the starting seed.
uint64_t TSampleRandom::Next() {
  uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int32_t TSampleRandom::Range(int32_t Lo, int32_t Hi) {
  if (Hi <= Lo) return Lo;
  // The span is computed in 64 bits, so even Lo = INT32_MIN, Hi = INT32_MAX (span 2^32) does not
  // overflow.
  uint64_t span = uint64_t(int64_t(Hi) - int64_t(Lo)) + 1;
  return int32_t(int64_t(Lo) + int64_t(Next() % span));
}

double TSampleRandom::Real(double Lo, double Hi, int Digits) {
  // The top 53 bits of Next() scaled by 1/2^53 give u in [0, 1) with full double precision.
  double u = double(Next() >> 11) * (1.0 / 9007199254740992.0);
  double scale = std::pow(10.0, Digits);
  // Rounding happens after scaling, e.g. Lo 0, Hi 1, u 0.123456, Digits 2 gives 0.12.
  return std::round((Lo + (Hi - Lo) * u) * scale) / scale;
}

}  // namespace sharert

namespace sharert::sample {

const std::vector<TSectionDef>& SectionDefs() {
  // Built once on first call and shared by every later caller; callers wrap section numbers past
  // the end with a modulo on its size.
  static const std::vector<TSectionDef> defs = {
      {"土石方工程",
       "0101",
       {{"平整场地", "m2", "土壤类别：三类土"},
        {"挖沟槽土方", "m3", "挖土深度：2m以内"},
        {"挖基坑土方", "m3", "挖土深度：4m以内"},
        {"回填方", "m3", "密实度要求：0.94"},
        {"余方弃置", "m3", "运距：5km"}},
       {{"人工平整场地", "m2"},
        {"人工挖沟槽 三类土 深度2m以内", "m3"},
        {"挖掘机挖土 装车", "m3"},
        {"自卸汽车运土 运距1km以内", "m3"},
        {"回填土 夯填", "m3"},
        {"机械碾压 填土", "m3"}}},
      {"砌筑工程",
       "0104",
       {{"砖基础", "m3", "砖品种：标准砖"}, {"实心砖墙", "m3", "墙体厚度：240mm"}, {"砌块墙", "m3", "砌块品种：加气混凝土砌块"}},
       {{"砖基础 M5水泥砂浆", "m3"}, {"混水砖墙 1砖", "m3"}, {"加气混凝土砌块墙", "m3"}, {"砌体加固筋", "t"}}},
      {"混凝土及钢筋混凝土工程",
       "0105",
       {{"垫层", "m3", "混凝土强度等级：C15"},
        {"矩形柱", "m3", "混凝土强度等级：C30"},
        {"矩形梁", "m3", "混凝土强度等级：C30"},
        {"有梁板", "m3", "混凝土强度等级：C30"},
        {"现浇构件钢筋", "t", "钢筋种类：HRB400"},
        {"直形楼梯", "m2", "混凝土强度等级：C25"}},
       {{"现浇混凝土 垫层", "m3"},
        {"现浇混凝土 矩形柱", "m3"},
        {"现浇混凝土 矩形梁", "m3"},
        {"现浇混凝土 有梁板", "m3"},
        {"现浇构件 螺纹钢筋 Φ20以内", "t"},
        {"现浇构件 圆钢 Φ10以内", "t"},
        {"混凝土模板 复合模板", "m2"}}},
      {"门窗工程",
       "0108",
       {{"木质门", "樘", "门代号：M1021"}, {"金属窗", "樘", "窗代号：C1515"}, {"防火门", "樘", "防火等级：乙级"}},
       {{"成品木门安装", "樘"}, {"铝合金推拉窗安装", "m2"}, {"钢质防火门安装", "m2"}}},
      {"屋面及防水工程",
       "0109",
       {{"屋面卷材防水", "m2", "卷材品种：SBS改性沥青防水卷材"}, {"屋面排水管", "m", "排水管品种：UPVC DN100"}},
       {{"改性沥青卷材 热熔法 一层", "m2"}, {"塑料排水管 DN100", "m"}, {"找平层 水泥砂浆 20mm", "m2"}}},
      {"保温隔热工程", "0110", {{"保温隔热屋面", "m2", "保温材料：岩棉板50mm"}},
       {{"屋面保温 岩棉板", "m2"}, {"墙面保温 岩棉板", "m2"}}},
      {"楼地面装饰工程",
       "0111",
       {{"块料楼地面", "m2", "面层材料：600×600陶瓷地砖"}, {"水泥砂浆楼地面", "m2", "面层厚度：20mm"}},
       {{"陶瓷地砖 楼地面 周长2400以内", "m2"}, {"水泥砂浆 楼地面 20mm", "m2"}, {"细石混凝土找平层 40mm", "m2"}}},
      {"墙柱面装饰工程",
       "0112",
       {{"墙面一般抹灰", "m2", "底层厚度：15mm"}, {"块料墙面", "m2", "面层材料：釉面砖"}},
       {{"内墙面 抹混合砂浆", "m2"}, {"外墙面 抹水泥砂浆", "m2"}, {"墙面 镶贴釉面砖", "m2"}}},
      {"天棚工程", "0113", {{"天棚抹灰", "m2", "基层类型：混凝土"}, {"吊顶天棚", "m2", "龙骨材料：轻钢龙骨"}},
       {{"天棚 抹混合砂浆", "m2"}, {"轻钢龙骨 石膏板吊顶", "m2"}}},
      {"油漆、涂料、裱糊工程", "0114", {{"墙面喷刷涂料", "m2", "涂料品种：乳胶漆"}},
       {{"内墙 乳胶漆 两遍", "m2"}, {"天棚 乳胶漆 两遍", "m2"}}},
      {"措施项目",
       "0117",
       {{"综合脚手架", "m2", "建筑结构形式：框架"}, {"垂直运输", "m2", "檐口高度：30m以内"}, {"大型机械设备进出场及安拆", "台次", "机械：塔式起重机"}},
       {{"综合脚手架 框架结构", "m2"}, {"垂直运输 檐高30m以内", "m2"}, {"塔式起重机 场外运输", "台次"}, {"塔式起重机 安拆", "台次"}}},
  };
  return defs;
}

namespace {
// Pattern must format a single int and fit the 32-byte buffer; snprintf truncates anything longer.
std::string Format(const char* Pattern, int32_t N) {
  char code[32];
  std::snprintf(code, sizeof code, Pattern, N);
  return code;
}
}  // namespace

std::string QuotaCode(int32_t Section, int32_t QuotaNo) {
  // The letter repeats every 26 sections and the digit counts the rounds, e.g. section 0, quota 3
  // gives "A1-3" and section 27, quota 1 gives "B2-1".
  return std::string(1, char('A' + Section % 26)) + std::to_string(Section / 26 + 1) + "-" + std::to_string(QuotaNo);
}
// Codes start at 1 for N = 0, e.g. LabourCode(0) is "000101" and MaterialCode(0) is "011001".
std::string LabourCode(int32_t N) { return Format("0001%02d", 1 + N); }
std::string MaterialCode(int32_t N) { return Format("01%04d", 1001 + N); }
std::string MachineCode(int32_t N) { return Format("99%04d", 1001 + N); }
std::string MixtureCode(int32_t N) { return Format("80%04d", 101 + N); }
std::string BillCode(const char* SectionCode, int32_t Group, int32_t Item) {
  char code[32];
  std::snprintf(code, sizeof code, "%s%02d%03d", SectionCode, Group, Item);
  return code;
}

// ---- the shared records ----

namespace {

// The random source of one record: the seed and the record's code, so that a record does not
// depend on what was made before it.
TSampleRandom RecordRandom(uint64_t Seed, std::string_view Code) {
  // Seed ^ hash gives each code its own stream, so adding or reordering records leaves the others
  // unchanged.
  uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
  for (unsigned char c : Code) h = (h ^ c) * 0x100000001B3ull;
  return TSampleRandom(Seed ^ h);
}

double Cents(double V) { return std::round(V * 100) / 100; }

}  // namespace

TSampleLayout SampleLayout(int32_t Items) {
  TSampleLayout l;
  l.Items = std::max(Items, 3);
  const int32_t defs = int32_t(SectionDefs().size());
  // Roughly one section per 40 items, kept between 1 and both 20 per section definition and a
  // third of the items; Items >= 3 keeps the upper bound at 1 or more. For 100 items: 100/40 = 2
  // sections, PerSection (100-2)/2 = 49.
  l.Sections = std::clamp(l.Items / 40, 1, std::min(defs * 20, l.Items / 3));
  l.PerSection = (l.Items - l.Sections) / l.Sections;
  return l;
}

TSamplePool SamplePool(int32_t Items) {
  // Every 400 items add another size of each material, up to kMaxVariants. For 1000 items,
  // variants is 2, giving 48 materials and 10 machines.
  const int32_t variants = std::clamp(std::max(Items, 3) / 400, 1, kMaxVariants);
  TSamplePool p;
  p.Labour = int32_t(std::size(kLabour));
  p.Materials = variants * int32_t(std::size(kMaterials));
  p.Machines = std::max(1, variants / 2) * int32_t(std::size(kMachines));
  p.Mixtures = int32_t(std::size(kMixtures));
  return p;
}

TSampleResource SampleResource(uint64_t Seed, TResourceKind Kind, int32_t N) {
  TSampleResource r;
  auto take = [&r](const TResourceDef& D, std::string Code) {
    r.Code = std::move(Code);
    r.Name = D.Name;
    r.Size = D.Size;
    r.Unit = D.Unit;
    r.Price = D.Price;
  };
  switch (Kind) {
    case TResourceKind::Labour:
      take(kLabour[size_t(N) % std::size(kLabour)], LabourCode(N));
      r.Lx = 1;
      return r;
    case TResourceKind::Material: {
      const TResourceDef& d = kMaterials[size_t(N) % std::size(kMaterials)];
      take(d, MaterialCode(N));
      const int32_t v = N / int32_t(std::size(kMaterials));
      // Further rounds of the base list get a size suffix, e.g. N = 30 takes 水 (index 6) with
      // empty Size and becomes "规格2" without a leading space.
      if (v > 0) r.Size += std::string(d.Size[0] ? " " : "") + "规格" + std::to_string(v + 1);
      // Every seventh material number is a main material (Lx 5), the rest ordinary materials.
      r.Lx = (N + 1) % 7 == 0 ? 5 : 2;
      // Materials and machines vary by up to 10 % around the definition's price, fixed per code;
      // labour and mixtures keep the listed price.
      r.Price = RecordRandom(Seed, r.Code).Real(d.Price * 0.9, d.Price * 1.1);
      return r;
    }
    case TResourceKind::Machine: {
      const TResourceDef& d = kMachines[size_t(N) % std::size(kMachines)];
      take(d, MachineCode(N));
      r.Lx = 3;
      r.Price = RecordRandom(Seed, r.Code).Real(d.Price * 0.9, d.Price * 1.1);
      return r;
    }
    case TResourceKind::Mixture: {
      const TMixDef& m = kMixtures[size_t(N) % std::size(kMixtures)];
      take({m.Name, m.Size, "m3", m.Price}, MixtureCode(N));
      r.Lx = 2;
      return r;
    }
  }
  return r;
}

// Only the sample region changes the price, e.g. 480 becomes 504.00 there and stays 480 elsewhere.
double RegionPrice(double Price, int32_t Region) { return Region == kRegionId ? Cents(Price * 1.05) : Price; }

TSampleQuota SampleQuota(uint64_t Seed, int32_t Items, int32_t Section, int32_t QuotaNo) {
  const auto& defs = SectionDefs();
  const TSectionDef& sec = defs[size_t(Section) % defs.size()];
  const TQuotaDef& def = sec.Quotas[size_t(QuotaNo - 1) % sec.Quotas.size()];
  TSampleQuota q;
  // For example, section 0, quota 3 gets Id 1003.
  q.Id = 1000 * (Section + 1) + QuotaNo;
  q.Code = QuotaCode(Section, QuotaNo);
  q.Name = def.Name;
  q.Unit = def.Unit;
  // All draws below come from this one stream in a fixed order, so changing the order of the draws
  // changes every generated quota item.
  TSampleRandom rnd = RecordRandom(Seed, q.Code);
  const TSamplePool pool = SamplePool(Items);
  auto line = [&](TResourceKind Kind, int32_t N, double Qty) {
    q.Lines.push_back({Kind, N, SampleResource(Seed, Kind, N), Qty});
  };
  // Distinct resources of a kind: Count of the first Pool numbers.
  auto some = [&](TResourceKind Kind, int32_t Count, int32_t Pool, double Lo, double Hi) {
    std::vector<int32_t> used;
    for (int32_t i = 0; i < std::min(Count, Pool); ++i) {
      int32_t k;
      // Redraws until a number not yet used comes up; this ends because Count is capped at Pool.
      do k = rnd.Range(0, Pool - 1);
      while (std::find(used.begin(), used.end(), k) != used.end());
      used.push_back(k);
      line(Kind, k, rnd.Real(Lo, Hi, 4));
    }
  };
  const int32_t parts = rnd.Range(5, 15);
  line(TResourceKind::Labour, rnd.Range(0, pool.Labour - 1), rnd.Real(0.05, 3, 4));
  // parts is at least 5, so at most three machines and at least one material line remain.
  const int32_t machines = std::min(parts - 1, rnd.Range(0, 3));
  int32_t materials = parts - 1 - machines;
  if (rnd.Chance(35) && materials > 0) {
    line(TResourceKind::Mixture, rnd.Range(0, pool.Mixtures - 1), rnd.Real(0.5, 1.1, 4));
    --materials;
  }
  some(TResourceKind::Material, materials, pool.Materials, 0.001, 2);
  some(TResourceKind::Machine, machines, pool.Machines, 0.001, 0.2);
  return q;
}

TSampleQuotaPrice TSampleQuota::Price(int32_t Region) const {
  double rgf = 0, clf = 0, jxf = 0;
  for (const TLine& l : Lines)
    (l.Resource.Lx == 1 ? rgf : l.Resource.Lx == 3 ? jxf : clf) += l.Qty * RegionPrice(l.Resource.Price, Region);
  TSampleQuotaPrice p;
  p.Rgf = Cents(rgf);
  p.Clf = Cents(clf);
  p.Jxf = Cents(jxf);
  // Computed from the rounded costs, e.g. Rgf 100 and Jxf 50 give Glf 27 and Lr 18.
  p.Glf = Cents((p.Rgf + p.Jxf) * 0.18);
  p.Lr = Cents((p.Rgf + p.Jxf) * 0.12);
  p.DJ = Cents(p.Rgf + p.Clf + p.Jxf + p.Glf + p.Lr);
  return p;
}

bool SampleHasInfoPrices(uint64_t Seed, std::string_view Code) {
  // The fixed value mixed into the seed keeps this draw separate from the record's price stream; 7
  // of the 8 outcomes mean the resource has prices.
  return RecordRandom(Seed ^ 0x5851F42D4C957F2Dull, Code).Range(1, 8) != 8;
}

double SampleMonthlyPrice(uint64_t Seed, std::string_view Code, double Base, int32_t Year, int32_t Month) {
  if (!SampleHasInfoPrices(Seed, Code)) return 0;
  // Each year and month gets its own stream, so a month's price does not depend on which other
  // months were asked for.
  TSampleRandom rnd = RecordRandom(Seed ^ (uint64_t(Year) << 32 | uint64_t(Month) << 8), Code);
  if (rnd.Chance(10)) return 0;
  // For example, July 2019 gives 1 + 0.03 × (1 + 0.5) = 1.045.
  const double trend = 1 + 0.03 * ((Year - kSampleFirstYear) + (Month - 1) / 12.0);
  // The lower bound keeps a drawn price from rounding to 0, which callers read as no price.
  return std::max(0.01, rnd.Real(Base * trend * 0.95, Base * trend * 1.05));
}

const TBillDef& SampleBill(const TSectionDef& Sec, int32_t Group, int32_t Item) {
  // Group and Item wrap around the section's bills, e.g. Group 1, Item 1 with five bills picks
  // index 13 % 5 = 3.
  return Sec.Bills[size_t(Group * 12 + Item) % Sec.Bills.size()];
}

}  // namespace sharert::sample
