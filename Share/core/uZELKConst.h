// Named codes and labels of the cost-estimating domain (item kinds, bid kinds, supplying
// parties, rounding methods, quota item kinds), sets of resource-kind codes, label arrays and
// the global switches that the host application sets at start.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>

namespace sharert {

// A code with its display label. It converts to its code, so `zmlx == ZMLX_QD` reads naturally.
struct TCodeLabel {
  int32_t Code;
  const char* Label;
  constexpr operator int32_t() const { return Code; }
};

// Item kinds (ZMLX) of budget items and library chapters. There is no kind 6.
inline constexpr TCodeLabel ZMLX_BZ{0, "注"};
inline constexpr TCodeLabel ZMLX_FB{1, "部"};
inline constexpr TCodeLabel ZMLX_C{2, "册"};
inline constexpr TCodeLabel ZMLX_Z{3, "章"};
inline constexpr TCodeLabel ZMLX_J{4, "节"};
inline constexpr TCodeLabel ZMLX_ZC{5, "主"};
inline constexpr TCodeLabel ZMLX_SB{7, "设"};
inline constexpr TCodeLabel ZMLX_QD{8, "清"};
inline constexpr TCodeLabel ZMLX_GZNR{9, "内"};
inline constexpr TCodeLabel ZMLX_DE{10, "定"};
inline constexpr TCodeLabel ZMLX_FY{11, "费"};
inline constexpr TCodeLabel ZMLX_DLF{12, "独"};
inline constexpr TCodeLabel ZMLX_GLJ{13, "工"};
inline constexpr TCodeLabel ZMLX_QTXM{14, "其他"};
inline constexpr TCodeLabel ZMLX_CLGZF{15, "购置费"};
inline constexpr TCodeLabel ZMLX_LXXMF{16, "零星费"};
inline constexpr TCodeLabel ZMLX_BCDE{17, "补"};
inline constexpr TCodeLabel ZMLX_FXDE{18, "附"};
inline constexpr TCodeLabel ZMLX_Sort{19, "类"};

// Bid kinds.
inline constexpr TCodeLabel ZTB_BD{0, "标底"};
inline constexpr TCodeLabel ZTB_ZB{1, "招标"};
inline constexpr TCodeLabel ZTB_TB{2, "投标"};
inline constexpr TCodeLabel ZTB_CB{3, "成本"};

// Supplying party: the contractor (乙方) or the client (甲方).
inline constexpr TCodeLabel GYF_Y{0, "乙方"};
inline constexpr TCodeLabel GYF_J{1, "甲方"};

// Rounding methods for quantities.
inline constexpr TCodeLabel JSFF_SJZ{1, "取实际值"};
inline constexpr TCodeLabel JSFF_GAUSSMIN{2, "高斯取整取小值"};
inline constexpr TCodeLabel JSFF_GAUSSMAX{3, "高斯取整取大值"};
inline constexpr TCodeLabel JSFF_SSWR{4, "四舍五入取整"};

// Quota item kinds.
inline constexpr TCodeLabel KZBZ_BZDE{0, "标准定额"};
inline constexpr TCodeLabel KZBZ_FXDE{1, "附项定额"};
inline constexpr TCodeLabel KZBZ_ZHDE{2, "组合定额"};
inline constexpr TCodeLabel KZBZ_JXDE{3, "降效定额"};
inline constexpr TCodeLabel KZBZ_ZDE{4, "子定额"};
inline constexpr TCodeLabel KZBZ_HasZDE{5, "包含子定额"};

// A set of byte values (0..255). Values outside that range are never members.
class TByteSet {
public:
  struct Range { int lo, hi; constexpr Range(int v) : lo(v), hi(v) {} constexpr Range(int l, int h) : lo(l), hi(h) {} };
  constexpr TByteSet(std::initializer_list<Range> members) {
    for (const Range& r : members)
      for (int v = r.lo; v <= r.hi; ++v)
        if (v >= 0 && v <= 255) bits_[v >> 6] |= uint64_t(1) << (v & 63);
  }
  constexpr bool Contains(int64_t v) const {
    return v >= 0 && v <= 255 && (bits_[v >> 6] >> (v & 63) & 1) != 0;
  }

private:
  uint64_t bits_[4] = {0, 0, 0, 0};
};

// Budget methods that price by bill of quantities.
inline constexpr TByteSet QD_JJFFs{2, 9};
// Resource kinds (GLLX, named by GetGllxName) grouped by use.
inline constexpr TByteSet BaseGLLXs{{1, 9}, {22, 27}, 42, 43, 45};
inline constexpr TByteSet JxdeGLLXs{14, 15, 16, 18, 20, 21, {59, 70}, 101, 102, 103, {110, 113}, 120};
inline constexpr TByteSet QtGLLXs{11, 12, 13, 28, {51, 58}};
inline constexpr TByteSet JxsyfGLLXs{{37, 41}};
inline constexpr TByteSet StandardGLLXs{{1, 6}};
inline constexpr TByteSet HNTCJGLLXs{119, 120};

inline constexpr std::array<const char*, 7> XSHSLabel{"综合基价", "基价系数", "人工", "材料",
                                                      "机械",     "主材",     "管理"};
inline constexpr std::array<const char*, 3> JXXSLabel{"人工增加", "材料增加", "机械增加"};
inline constexpr std::array<const char*, 2> BoolStr{"False", "True"};
inline constexpr std::array<const char*, 12> Months{"[JAN]", "[FEB]", "[MAR]", "[APR]", "[MAY]", "[JUN]",
                                                    "[JUL]", "[AUG]", "[SEP]", "[OCT]", "[NOV]", "[DEC]"};
inline constexpr std::array<const char*, 12> MonthExs{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Characters that make a unit of measure special.
inline constexpr std::array<const char*, 3> SpecialDWArray{"·", "*", "/"};
inline constexpr std::array<const char*, 2> HNT_GLLXArray{"砾石", "碎石"};
inline constexpr std::array<const char*, 4> HNT_TLXArray{"普通砼", "泵送砼", "商品砼", "泵商砼"};

// Switches of the host application; all false until the host sets them.
extern bool IsAudit;
extern bool IsBudgetPlan;
extern bool isAutoGJMB;
extern bool ConfigUseNewVerXXJ;

}  // namespace sharert
