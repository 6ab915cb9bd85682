#include "Share/undo/uObjectProp.h"

#include "Share/platform/Library.h"
#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"

namespace sharert {

namespace {
[[noreturn]] void RaiseIndex(int32_t Index) {
  throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
}
}  // namespace

TObjectProp* TClsPropInfo::GetItem(int32_t Index) const {
  if (Index < 0 || Index >= Count()) RaiseIndex(Index);
  return items_[size_t(Index)].get();
}

void TClsPropInfo::SetItem(int32_t Index, TObjectProp* Item) {
  std::unique_ptr<TObjectProp> p(Item);
  GetItem(Index);
  items_[size_t(Index)] = std::move(p);
}

TObjectProp* TClsPropInfo::AddProp(const std::string& Name, TObjectDataType DataType) {
  auto* p = new TObjectProp;
  p->Name = Name;
  p->DataType = DataType;
  items_.emplace_back(p);
  return p;
}

TObjectProp* TClsPropInfo::FindProp(std::string_view Name) const {
  int32_t i = IndexOfProp(Name);
  return i < 0 ? nullptr : items_[size_t(i)].get();
}

int32_t TClsPropInfo::IndexOfProp(std::string_view Name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i] && SameText(items_[i]->Name, Name)) return int32_t(i);
  return -1;
}

TClsPropInfo* TClsPropManager::GetClsPropList(TCustomObjectClass Class) {
  return FindOrAdd(Class, [Class] {
    auto info = std::make_unique<TClsPropInfo>(Class);
    if (Class && Class->InheritsFrom(TBaseUndoObject::StaticClass())) {
      TUndoPropList* l = PropMng().GetClsPropList(Class);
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
TClsPropManager* g_ClsPropMng = nullptr;
}

TClsPropManager& ClsPropMng() {
  if (!g_ClsPropMng) InitializeLibrary();
  if (!g_ClsPropMng) g_ClsPropMng = new TClsPropManager;  // used while the library is starting
  return *g_ClsPropMng;
}

namespace uobjectprop_unit {

void Init() {
  if (!g_ClsPropMng) g_ClsPropMng = new TClsPropManager;
}

void Fin() {
  MsgOut("uObjectProp finalization" + ModuleHandleText());
  delete g_ClsPropMng;
  g_ClsPropMng = nullptr;
  MsgOut("uObjectProp finalization...end");
}

}  // namespace uobjectprop_unit

}  // namespace sharert
