/*
 * Builds, for any class, a list of property names with their data types, and keeps one such list
 * per class in the process-wide g_ClsPropMng. GetClsPropList gives FindOrAdd a builder lambda,
 * which fills the list that FindOrAdd keeps for that class. Undoable classes copy their names and
 * types from the undoable property list in PropMng. Every other class reads its published
 * properties from RTTIMng. A null class gets an empty list.
 */
#include "Share/undo/uObjectProp.h"

#include "Share/platform/Library.h"
#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"

namespace sharert {

// Appends a new entry every time, so a repeated Name is stored twice.
TObjectProp* TClsPropInfo::AddProp(const std::string& Name, TObjectDataType DataType) {
  auto* p = new TObjectProp;
  p->Name = Name;
  p->DataType = DataType;
  items_.emplace_back(p);
  return p;
}

TClsPropInfo* TClsPropManager::GetClsPropList(TCustomObjectClass Class) {
  return FindOrAdd(Class, [Class] {
    auto info = std::make_unique<TClsPropInfo>(Class);
    // The undoable check runs first because undoable classes also have published properties; those
    // must not be the source.
    if (Class && Class->InheritsFrom(TBaseUndoObject::StaticClass())) {
      TUndoPropList* l = PropMng().GetClsPropList(Class);
      // ToObjectDataType is a plain numeric cast, so the result is only correct while both enums
      // keep the same values in the same order.
      for (int32_t i = 0; i < l->Count(); ++i) info->AddProp((*l)[i]->Name, ToObjectDataType((*l)[i]->DataType));
    } else if (Class) {
      TClsInfo* ci = RTTIMng().GetClsInfo(Class);
      for (int32_t i = 0; i < ci->Count(); ++i)
        info->AddProp(ci->GetItem(i)->Name, ToObjectDataType(TypeKindToUndoDataType(ci->GetItem(i)->PropInfo)));
    }
    return info;
  });
}

namespace {
TUnitInstance<TClsPropManager> g_ClsPropMng;
}

TClsPropManager& ClsPropMng() { return g_ClsPropMng.Get(); }

namespace uobjectprop_unit {

void Init() { g_ClsPropMng.Init(); }
void Fin() { g_ClsPropMng.Fin("uObjectProp"); }

}  // namespace uobjectprop_unit

}  // namespace sharert
