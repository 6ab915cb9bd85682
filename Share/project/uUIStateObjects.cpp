#include "Share/project/uUIStateObjects.h"

namespace sharert {

void TUIState::DeclareProperties(TPropDeclarer<TUIState>& d) {
#define SHARERT_UISTATE_DECLARE(Type, Name, Initial) d.Prop(#Name, &TUIState::Name);
  SHARERT_UISTATE_PROPS(SHARERT_UISTATE_DECLARE)
#undef SHARERT_UISTATE_DECLARE
}

void TUIState::InitClassProp(TCustomObjectClass Class, TUndoPropList& List) {
  TBaseUndoObject::InitClassProp(Class, List);
  for (int32_t i = 0; i < List.Count(); ++i) List.GetItem(i)->Storable = false;
}

TBaseUndoObject* TUIState::DoClone() const {
  auto* r = new TUIState;
  r->CopyProps(this);
  return r;
}

}  // namespace sharert
