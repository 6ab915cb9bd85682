// Arbitrary text through the expression evaluator and the unit-of-measure factor: every input
// gives a value or a refusal, never a crash or a hang. The text is split at the first NUL
// into an expression and the definition of one variable "V" (which may refer to itself).
#include <cstddef>
#include <cstdint>
#include <string>

#include "Share/core/uCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t nul = text.find('\0');
  std::string expr = text.substr(0, nul);
  std::string def = nul == std::string::npos ? std::string("1") : text.substr(nul + 1);
  sharert::TExprVariables vars{{"V", def}, {"W", "V*2"}};
  double v = 0;
  sharert::CalExpression(expr, v, 4, false, vars);
  sharert::CheckExpressLoopRefed(vars);
  sharert::GetNumberValueFromString(expr);
  sharert::UpCaseMoney(v);
  return 0;
}
