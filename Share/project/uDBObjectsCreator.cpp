/*
 * Holds the one factory instance behind DBObjectsCreator. Init makes it and Fin logs and drops it.
 * The accessor first starts the library and, if the instance is still missing, makes it directly,
 * so callers always get one.
 */
#include "Share/project/uDBObjectsCreator.h"

#include <memory>

#include "Share/platform/Library.h"
#include "Share/platform/Platform.h"
#include "Share/project/uDBObjects.h"

namespace sharert {

namespace {
std::unique_ptr<TDBObjectsCreator> g_Creator;
}

TGLJHZ* TDBObjectsCreator::MakeGljhz() const { return new TGLJHZ(); }

TDBObjectsCreator& DBObjectsCreator() {
  if (!g_Creator) InitializeLibrary();
  // Asked for after the library stopped: made again for the caller.
  if (!g_Creator) udbobjectscreator_unit::Init();
  return *g_Creator;
}

namespace udbobjectscreator_unit {
void Init() {
  if (!g_Creator) g_Creator = std::make_unique<TDBObjectsCreator>();
}
void Fin() {
  MsgOut("uDBObjectsCreator finalization");
  g_Creator.reset();
  MsgOut("uDBObjectsCreator finalization...end");
}
}  // namespace udbobjectscreator_unit

}  // namespace sharert
