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

TClsPropInfo* TClsPropManager::GetItem(int32_t Index) const {
  if (Index < 0 || Index >= Count()) RaiseIndex(Index);
  return items_[size_t(Index)].get();
}

void TClsPropManager::SetItem(int32_t Index, TClsPropInfo* Item) {
  std::unique_ptr<TClsPropInfo> p(Item);
  std::lock_guard<std::mutex> g(mutex_);
  TClsPropInfo* old = GetItem(Index);
  if (old) {
    auto it = byClass_.find(old->OwnerClass);
    if (it != byClass_.end() && it->second == old) byClass_.erase(it);
  }
  items_[size_t(Index)] = std::move(p);
  if (Item) byClass_.emplace(Item->OwnerClass, Item);
}

TClsPropInfo* TClsPropManager::FindPropList(TCustomObjectClass Class) const {
  std::lock_guard<std::mutex> g(mutex_);
  auto it = byClass_.find(Class);
  return it == byClass_.end() ? nullptr : it->second;
}

TClsPropInfo* TClsPropManager::GetClsPropList(TCustomObjectClass Class) {
  if (TClsPropInfo* f = FindPropList(Class)) return f;
  auto info = std::make_unique<TClsPropInfo>(Class);
  if (Class && Class->InheritsFrom(TBaseUndoObject::StaticClass())) {
    TUndoPropList* l = PropMng().GetClsPropList(Class);
    for (int32_t i = 0; i < l->Count(); ++i) info->AddProp((*l)[i]->Name, ToObjectDataType((*l)[i]->DataType));
  } else if (Class) {
    TClsInfo* ci = RTTIMng().GetClsInfo(Class);
    for (int32_t i = 0; i < ci->Count(); ++i)
      info->AddProp(ci->GetItem(i)->Name, ToObjectDataType(TypeKindToUndoDataType(ci->GetItem(i)->PropInfo)));
  }
  std::lock_guard<std::mutex> g(mutex_);
  auto it = byClass_.find(Class);
  if (it != byClass_.end()) return it->second;
  TClsPropInfo* r = info.get();
  items_.push_back(std::move(info));
  byClass_.emplace(Class, r);
  return r;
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
