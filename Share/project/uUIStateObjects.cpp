/*
 * Cloning of the undoable view-state object, copying every declared property.
 */
#include "Share/project/uUIStateObjects.h"

namespace sharert {

TBaseUndoObject* TUIState::DoClone() const {
  auto* r = new TUIState;
  r->CopyProps(this);
  return r;
}

}  // namespace sharert
