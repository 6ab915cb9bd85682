/*
 * Starts and stops the units that hold process-wide state, using one ordered table.
 * InitializeLibrary walks kUnits forward and calls each init. FinalizeLibrary walks back from the
 * count reached and calls each fin. That count is the shared state. It sits behind a recursive
 * mutex, so an init or fin that re-enters these functions on the same thread does not deadlock.
 * The first initialisation also registers finalisation at process exit.
 */
#include "Share/platform/Library.h"

#include <cstdlib>
#include <mutex>

#include "Share/platform/Platform.h"

namespace sharert {

// Units with process-wide state (defined in their own files).
namespace rttimanager_unit { void Init(); void Fin(); }
namespace undoclasses_unit { void Init(); void Fin(); }
namespace udbobjectscreator_unit { void Init(); void Fin(); }
namespace uprojectdata_unit { void Init(); void Fin(); }
namespace uobjectprop_unit { void Init(); void Fin(); }
namespace utableddl_unit { void Fin(); }
namespace sysproject_unit { void Fin(); }
namespace bckproject_unit { void Fin(); }
namespace udeksetup_unit { void Init(); void Fin(); }
namespace ucalculate_unit { void Init(); void Fin(); }

namespace {

struct UnitEntry {
  const char* name;
  void (*init)();
  void (*fin)();
};

// Units in the order they start; they stop in the reverse order. A unit without process-wide
// state has no entry.
const UnitEntry kUnits[] = {
    {"KvnDatabase", nullptr, nullptr},
    {"RTTIManager", rttimanager_unit::Init, rttimanager_unit::Fin},
    {"uKvnConst", nullptr, nullptr},
    {"uKvnDefine", nullptr, nullptr},
    {"uZELKConst", nullptr, nullptr},
    {"uCommon", nullptr, nullptr},
    {"uObjList", nullptr, nullptr},
    {"uZELKError", nullptr, nullptr},
    {"uZELKDefine", nullptr, nullptr},
    {"UndoClasses", undoclasses_unit::Init, undoclasses_unit::Fin},
    {"uPrjOption", nullptr, nullptr},
    // ... the data units ...
    {"uDBObjectsCreator", udbobjectscreator_unit::Init, udbobjectscreator_unit::Fin},
    {"uObjectProp", uobjectprop_unit::Init, uobjectprop_unit::Fin},
    // ... loader, exchange, saver, project data ...
    {"uProjectData", uprojectdata_unit::Init, uprojectdata_unit::Fin},
    // ... the libraries ...
    {"SysProject", nullptr, sysproject_unit::Fin},
    {"BckProject", nullptr, bckproject_unit::Fin},
    {"uDekSetup", udeksetup_unit::Init, udeksetup_unit::Fin},
    {"uCalculate", ucalculate_unit::Init, ucalculate_unit::Fin},
    {"uTableDDL", nullptr, utableddl_unit::Fin},
};

std::recursive_mutex g_mutex;
// Counts the entries passed, including those without an init, so finalisation starts from exactly
// the entry reached; 0 means stopped.
int g_initialized = 0;  // number of units initialised
bool g_atexit = false;

void FinalizeAtExit() { FinalizeLibrary(); }

}  // namespace

void InitializeLibrary() {
  std::lock_guard<std::recursive_mutex> g(g_mutex);
  if (g_initialized) return;
  // The exit hook is registered only once per process, even across repeated initialise/finalise
  // cycles, so it is never stacked.
  if (!g_atexit) {
    std::atexit(FinalizeAtExit);
    g_atexit = true;
  }
  for (const auto& u : kUnits) {
    if (u.init) u.init();
    // The count rises only after an init returns, so a unit whose init threw gets no fin.
    ++g_initialized;
  }
}

void FinalizeLibrary() {
  std::lock_guard<std::recursive_mutex> g(g_mutex);
  while (g_initialized > 0) {
    // Decrements before indexing: with all 19 entries started, the first fin called is kUnits[18]
    // (uTableDDL), and the last is RTTIManager.
    const auto& u = kUnits[--g_initialized];
    if (u.fin) u.fin();
  }
}

bool LibraryInitialized() {
  std::lock_guard<std::recursive_mutex> g(g_mutex);
  // True also while a finalisation is only partly done, since the count is then above 0.
  return g_initialized != 0;
}

const char* LibraryVersion() { return SHARERT_VERSION; }

}  // namespace sharert
