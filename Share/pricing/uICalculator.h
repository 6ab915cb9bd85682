// The two interfaces through which the library talks to a calculation plug-in, over the C
// tables of interfaces/uCalcPlugin.h: a failure status of the plug-in becomes an exception
// (ECalculatorError) carrying the plug-in's text, here on the caller's side.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "Share/platform/Exception.h"
#include "interfaces/uCalcPlugin.h"

namespace sharert {

class ECalculatorError : public Exception {
public:
  using Exception::Exception;
};

// Raises ECalculatorError for a failure status: "<what>: <the plug-in's text>".
void CheckCalcStatus(int32_t Status, const SrtError& Error, const std::string& What);

// Safe to call from several threads: the calls into the plug-in are made one at a time.
class IProjectCalculator {
public:
  explicit IProjectCalculator(const SrtProjectCalculator* Table) : FTable(Table) {}
  std::string GetName() const;
  void CalcProject(SrtProject& Project) const;
  void CalcItems(SrtProject& Project) const;
  // The fourth operation: the resource summary's information prices, and through them the
  // project.
  void CalcGLJHZXXDJ(SrtProject& Project) const;
  void CalcFees(SrtProject& Project) const;

private:
  const SrtProjectCalculator* FTable;
  mutable std::mutex FMutex;
};

class IDekCalculator {
public:
  explicit IDekCalculator(const SrtDekCalculator* Table) : FTable(Table) {}
  std::string GetName() const;
  double CalcItemPrice(const double* Contents, const double* Prices, int32_t Count) const;
  void CalcDekItem(SrtDekItem& Item) const;

private:
  const SrtDekCalculator* FTable;
  mutable std::mutex FMutex;
};

}  // namespace sharert
