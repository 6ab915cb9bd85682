// The table of user messages that several places of the library and the host show.
#pragma once

namespace sharert {

// Expressions.
inline constexpr const char* SExprInvalid = "无效的计算表达式！";
inline constexpr const char* SExprCircularRef = "变量循环引用，请确认！";

// Market-price calculation from information prices.
inline constexpr const char* SCalcXXJRunning = "正在计算工程信息价，请稍候......";
inline constexpr const char* SXXJWeightInvalid = "权值必须是0.01到99的有效数值！";
inline constexpr const char* SXXJTooManyFiles = "信息价文件最多只能选择%d个！";      // %d: the limit
inline constexpr const char* SXXJTooManyRanges = "信息价区间最多只能选择%d个！";     // %d: the limit
// %s: library name, %s: the required share of priced items.
inline constexpr const char* SXXJMissing =
    "  【%s】信息价不存在或者设置了信息价的子目数量占总条目的比例不足%s,\r\n请先导入信息价或重新选择信息价区间！";

}  // namespace sharert
