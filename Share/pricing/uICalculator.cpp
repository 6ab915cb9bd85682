#include "Share/pricing/uICalculator.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "Share/platform/TextCodec.h"

namespace sharert {

namespace {
// The plug-in's text, cut at its terminator and made valid UTF-8.
std::string ErrorText(const SrtError& Error) {
  size_t n = ::strnlen(Error.Text, sizeof Error.Text);
  std::string text(Error.Text, n);
  return IsValidUtf8(text) ? text : GbkToUtf8(text);
}

// One call at a time into one plug-in: the contract does not ask a plug-in to be reentrant
// (the programs it is written for call it from one thread), and unit projects are priced on
// several threads.
template <class Table, class Op, class... Args>
void Call(std::mutex& lock, const Table* table, Op op, const char* what, Args&&... args) {
  if (!table || !(table->*op)) throw ECalculatorError(std::string("计算插件未提供操作 ") + what);
  SrtError error{};
  int32_t status;
  {
    std::lock_guard<std::mutex> g(lock);
    status = (table->*op)(table->Self, args..., &error);
  }
  CheckCalcStatus(status, error, what);
}
}  // namespace

void CheckCalcStatus(int32_t Status, const SrtError& Error, const std::string& What) {
  if (Status >= 0) return;
  std::string text = ErrorText(Error);
  char code[16];
  std::snprintf(code, sizeof code, "%08X", uint32_t(Status));
  throw ECalculatorError(What + ": " + (text.empty() ? std::string("0x") + code : text));
}

std::string IProjectCalculator::GetName() const {
  char buf[256] = {};
  Call(FMutex, FTable, &SrtProjectCalculator::GetName, "GetName", buf, int32_t(sizeof buf - 1));
  return std::string(buf, ::strnlen(buf, sizeof buf));
}
void IProjectCalculator::CalcProject(SrtProject& P) const { Call(FMutex, FTable, &SrtProjectCalculator::CalcProject, "CalcProject", &P); }
void IProjectCalculator::CalcItems(SrtProject& P) const { Call(FMutex, FTable, &SrtProjectCalculator::CalcItems, "CalcItems", &P); }
void IProjectCalculator::CalcGLJHZXXDJ(SrtProject& P) const {
  Call(FMutex, FTable, &SrtProjectCalculator::CalcGLJHZXXDJ, "CalcGLJHZXXDJ", &P);
}
void IProjectCalculator::CalcFees(SrtProject& P) const { Call(FMutex, FTable, &SrtProjectCalculator::CalcFees, "CalcFees", &P); }

std::string IDekCalculator::GetName() const {
  char buf[256] = {};
  Call(FMutex, FTable, &SrtDekCalculator::GetName, "GetName", buf, int32_t(sizeof buf - 1));
  return std::string(buf, ::strnlen(buf, sizeof buf));
}

double IDekCalculator::CalcItemPrice(const double* Contents, const double* Prices, int32_t Count) const {
  double price = 0;
  Call(FMutex, FTable, &SrtDekCalculator::CalcItemPrice, "CalcItemPrice", Contents, Prices, Count, &price);
  return price;
}

void IDekCalculator::CalcDekItem(SrtDekItem& Item) const { Call(FMutex, FTable, &SrtDekCalculator::CalcDekItem, "CalcDekItem", &Item); }

}  // namespace sharert
