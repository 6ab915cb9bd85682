/*
 * Defines the TPM_TPrjMng members that need TProjectData complete, and registers every record
 * class in SHARERT_PM_TABLES once.
 */
#include "Share/construction/PMObjects.h"

#include "Share/project/uProjectData.h"

namespace sharert {

TPM_TPrjMng::TPM_TPrjMng() = default;
TPM_TPrjMng::~TPM_TPrjMng() = default;

void TPM_TPrjMng::SetPrjData(std::unique_ptr<TProjectData> Data) { FPrjData = std::move(Data); }

std::unique_ptr<TProjectData> TPM_TPrjMng::TakePrjData() { return std::move(FPrjData); }

void RegisterPMObjects() {
  // The static local runs the lambda once; concurrent first calls wait for it, and if it throws
  // the next call retries.
  static const bool done = [] {
#define SHARERT_PM_CLASS_(Table) TPM_##Table::StaticClass(),
    RegisterClasses({SHARERT_PM_TABLES(SHARERT_PM_CLASS_)});
#undef SHARERT_PM_CLASS_
    return true;
  }();
  (void)done;
}

}  // namespace sharert
