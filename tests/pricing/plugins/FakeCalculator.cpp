// Plug-ins that the tests build in several forms (compile definitions): a type of their own,
// another contract version, a missing entry point, entry points or operations that fail.
#include <cstdio>
#include <stdexcept>

#include "interfaces/uCalcPlugin.h"

#ifndef FAKE_TYPE
#define FAKE_TYPE 1403
#endif
#ifndef FAKE_CONTRACT
#define FAKE_CONTRACT SRT_CALC_CONTRACT_VERSION
#endif

namespace {
int32_t GetName(void*, char* buffer, int32_t size, SrtError* error) {
  return SrtGuard(error, [&] {
    std::snprintf(buffer, size_t(size), "fake %d", FAKE_TYPE);
    return SRT_S_OK;
  });
}
int32_t Calc(void*, SrtProject* p, SrtError* error) {
  return SrtGuard(error, [&]() -> int32_t {
#ifdef FAKE_OP_THROWS
    throw std::runtime_error("计算失败: 费率表缺少");
#endif
#ifdef FAKE_OP_STATUS
    return SRT_E_INVALIDARG;
#endif
    p->Total = FAKE_TYPE;
    return SRT_S_OK;
  });
}
int32_t ItemPrice(void*, const double*, const double*, int32_t, double* unitPrice, SrtError*) {
  *unitPrice = FAKE_TYPE;
  return SRT_S_OK;
}
const SrtProjectCalculator kProject = {nullptr, GetName, Calc, Calc, Calc, Calc};
const SrtDekCalculator kDek = {nullptr, GetName, ItemPrice, nullptr};  // no CalcDekItem: refused when asked
}  // namespace

extern "C" {
SRT_CALC_EXPORT extern const uint32_t SharertCalcContract;
const uint32_t SharertCalcContract = FAKE_CONTRACT;
SRT_CALC_EXPORT int32_t GetCalculatorType(int32_t* type) {
#ifdef FAKE_TYPE_FAILS
  return SRT_E_FAIL;
#endif
  *type = FAKE_TYPE;
  return SRT_S_OK;
}
SRT_CALC_EXPORT int32_t GetIProjectCalculator(const SrtProjectCalculator** calc) {
  *calc = &kProject;
  return SRT_S_OK;
}
#ifndef FAKE_NO_DEK
SRT_CALC_EXPORT int32_t GetIDekCalculator(const SrtDekCalculator** calc) {
  *calc = &kDek;
  return SRT_S_OK;
}
#endif
}
