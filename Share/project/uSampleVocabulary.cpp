#include "Share/project/uSampleVocabulary.h"

#include <cstdio>

namespace sharert::sample {

const std::vector<TSectionDef>& SectionDefs() {
  static const std::vector<TSectionDef> defs = {
      {"土石方工程",
       "0101",
       {{"平整场地", "m2", "土壤类别：三类土"},
        {"挖沟槽土方", "m3", "挖土深度：2m以内"},
        {"挖基坑土方", "m3", "挖土深度：4m以内"},
        {"回填方", "m3", "密实度要求：0.94"},
        {"余方弃置", "m3", "运距：5km"}},
       {"人工平整场地", "人工挖沟槽 三类土 深度2m以内", "挖掘机挖土 装车", "自卸汽车运土 运距1km以内", "回填土 夯填",
        "机械碾压 填土"}},
      {"砌筑工程",
       "0104",
       {{"砖基础", "m3", "砖品种：标准砖"}, {"实心砖墙", "m3", "墙体厚度：240mm"}, {"砌块墙", "m3", "砌块品种：加气混凝土砌块"}},
       {"砖基础 M5水泥砂浆", "混水砖墙 1砖", "加气混凝土砌块墙", "砌体加固筋"}},
      {"混凝土及钢筋混凝土工程",
       "0105",
       {{"垫层", "m3", "混凝土强度等级：C15"},
        {"矩形柱", "m3", "混凝土强度等级：C30"},
        {"矩形梁", "m3", "混凝土强度等级：C30"},
        {"有梁板", "m3", "混凝土强度等级：C30"},
        {"现浇构件钢筋", "t", "钢筋种类：HRB400"},
        {"直形楼梯", "m2", "混凝土强度等级：C25"}},
       {"现浇混凝土 垫层", "现浇混凝土 矩形柱", "现浇混凝土 矩形梁", "现浇混凝土 有梁板", "现浇构件 螺纹钢筋 Φ20以内",
        "现浇构件 圆钢 Φ10以内", "混凝土模板 复合模板"}},
      {"门窗工程",
       "0108",
       {{"木质门", "樘", "门代号：M1021"}, {"金属窗", "樘", "窗代号：C1515"}, {"防火门", "樘", "防火等级：乙级"}},
       {"成品木门安装", "铝合金推拉窗安装", "钢质防火门安装"}},
      {"屋面及防水工程",
       "0109",
       {{"屋面卷材防水", "m2", "卷材品种：SBS改性沥青防水卷材"}, {"屋面排水管", "m", "排水管品种：UPVC DN100"}},
       {"改性沥青卷材 热熔法 一层", "塑料排水管 DN100", "找平层 水泥砂浆 20mm"}},
      {"保温隔热工程", "0110", {{"保温隔热屋面", "m2", "保温材料：岩棉板50mm"}}, {"屋面保温 岩棉板", "墙面保温 岩棉板"}},
      {"楼地面装饰工程",
       "0111",
       {{"块料楼地面", "m2", "面层材料：600×600陶瓷地砖"}, {"水泥砂浆楼地面", "m2", "面层厚度：20mm"}},
       {"陶瓷地砖 楼地面 周长2400以内", "水泥砂浆 楼地面 20mm", "细石混凝土找平层 40mm"}},
      {"墙柱面装饰工程",
       "0112",
       {{"墙面一般抹灰", "m2", "底层厚度：15mm"}, {"块料墙面", "m2", "面层材料：釉面砖"}},
       {"内墙面 抹混合砂浆", "外墙面 抹水泥砂浆", "墙面 镶贴釉面砖"}},
      {"天棚工程", "0113", {{"天棚抹灰", "m2", "基层类型：混凝土"}, {"吊顶天棚", "m2", "龙骨材料：轻钢龙骨"}},
       {"天棚 抹混合砂浆", "轻钢龙骨 石膏板吊顶"}},
      {"油漆、涂料、裱糊工程", "0114", {{"墙面喷刷涂料", "m2", "涂料品种：乳胶漆"}}, {"内墙 乳胶漆 两遍", "天棚 乳胶漆 两遍"}},
      {"措施项目",
       "0117",
       {{"综合脚手架", "m2", "建筑结构形式：框架"}, {"垂直运输", "m2", "檐口高度：30m以内"}, {"大型机械设备进出场及安拆", "台次", "机械：塔式起重机"}},
       {"综合脚手架 框架结构", "垂直运输 檐高30m以内", "塔式起重机 场外运输", "塔式起重机 安拆"}},
  };
  return defs;
}

namespace {
std::string Format(const char* Pattern, int32_t N) {
  char code[32];
  std::snprintf(code, sizeof code, Pattern, N);
  return code;
}
}  // namespace

std::string QuotaCode(int32_t Section, int32_t QuotaNo) {
  return std::string(1, char('A' + Section % 26)) + std::to_string(Section / 26 + 1) + "-" + std::to_string(QuotaNo);
}
std::string LabourCode(int32_t N) { return Format("0001%02d", 1 + N); }
std::string MaterialCode(int32_t N) { return Format("01%04d", 1001 + N); }
std::string MachineCode(int32_t N) { return Format("99%04d", 1001 + N); }
std::string MixtureCode(int32_t N) { return Format("80%04d", 101 + N); }
std::string BillCode(const char* SectionCode, int32_t Group, int32_t Item) {
  char code[32];
  std::snprintf(code, sizeof code, "%s%02d%03d", SectionCode, Group, Item);
  return code;
}

}  // namespace sharert::sample
