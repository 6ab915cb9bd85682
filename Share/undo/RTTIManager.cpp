/*
 * Implements the variant conversions, the stream byte helpers, the per-class type information
 * registry and RTTIMng. RegisterTypeInfo files one descriptor per class reference under a mutex.
 * GetPublishedProps and GetAddedProps climb the Parent chain to the first registered class, whose
 * lists are built once: its ancestor's lists are copied first and its own declared properties are
 * appended after them. RTTIMng wraps each published property of a class in a TClsProp entry when
 * that class is first asked for. The manager instance is made by rttimanager_unit::Init and freed
 * by rttimanager_unit::Fin.
 */
#include "Share/undo/RTTIManager.h"

#include <dlfcn.h>

#include "Share/platform/Library.h"
#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"

namespace sharert {

// ---------------------------------------------------------------------------------------------
// Conversions

namespace {

// The exception text carries the target type, the property name and the variant's text.
[[noreturn]] void CastError(const Variant& V, const char* Type, std::string_view PropName) {
  throw Exception("Could not convert variant of type (String) into type (" + std::string(Type) + "): " +
                  std::string(PropName) + "='" + V.AsString() + "'");
}

// Text that stands for "no value": the empty text after trimming.
bool IsBlankText(const Variant& V) { return V.IsText() && Trim(V.AsString()).empty(); }

}  // namespace

int64_t PropVarToInt64(const Variant& V, std::string_view PropName) {
  // Null, empty or whitespace-only text gives 0 before any parsing is tried, so a blank cell never
  // raises.
  if (V.IsEmptyOrNull() || IsBlankText(V)) return 0;
  int64_t r;
  if (!V.TryInt64(r)) CastError(V, "Int64", PropName);
  return r;
}

int32_t PropVarToInt(const Variant& V, std::string_view PropName) {
  if (V.IsEmptyOrNull() || IsBlankText(V)) return 0;
  int64_t r;
  if (!V.TryInt64(r)) CastError(V, "Integer", PropName);
  // Only the low 32 bits of the 64-bit parse are kept, so it wraps instead of raising: 4294967297
  // gives 1, and 2147483648 gives -2147483648.
  return int32_t(uint32_t(uint64_t(r)));
}

double PropVarToFloat(const Variant& V, std::string_view PropName) {
  if (V.IsEmptyOrNull() || IsBlankText(V)) return 0;
  double r;
  if (!V.TryFloat(r)) CastError(V, "Double", PropName);
  return r;
}

// Cases are tried in order: a boolean as it is, then "True" or "False" matched case-blind after
// trimming, then an integer, then a float. Any nonzero number counts as true.
bool PropVarToBool(const Variant& V, std::string_view PropName) {
  if (V.IsEmptyOrNull() || IsBlankText(V)) return false;
  if (V.Type() == VarType::Boolean) return V.AsBoolean();
  if (V.IsText()) {
    std::string t = Trim(V.AsString());
    if (SameText(t, "True")) return true;
    if (SameText(t, "False")) return false;
  }
  int64_t r;
  if (V.TryInt64(r)) return r != 0;
  double d;
  if (V.TryFloat(d)) return d != 0;
  CastError(V, "Boolean", PropName);
}

std::string StreamBytes(TStream& S) {
  // A memory stream hands back its data without touching its position. Any other stream is read
  // whole from offset 0, and its position is then put back.
  if (auto* m = dynamic_cast<TMemoryStream*>(&S)) return m->Data();
  int64_t pos = S.Position();
  S.SetPosition(0);
  std::string r = S.ReadBytes(size_t(S.GetSize()));
  S.SetPosition(pos);
  return r;
}

void SetStreamBytes(TStream& S, std::string_view Bytes) {
  // Truncating first means shorter bytes leave no tail of the old content. The final rewind lets
  // readers start from the beginning.
  S.SetSize(0);
  S.SetPosition(0);
  S.WriteBuffer(Bytes.data(), Bytes.size());
  S.SetPosition(0);
}

// ---------------------------------------------------------------------------------------------
// Type information registry

namespace {

struct TypeInfoRegistry {
  std::mutex mutex;
  std::unordered_map<TCustomObjectClass, std::unique_ptr<TClassTypeInfo>> byClass;
};

TypeInfoRegistry& Registry() {
  // Never destroyed: class references and their descriptors outlive every static object.
  static TypeInfoRegistry* r = new TypeInfoRegistry;
  return *r;
}

const std::vector<const TPropInfo*>& NoProps() {
  static const std::vector<const TPropInfo*> none;
  return none;
}

}  // namespace

bool RegisterTypeInfo(TCustomObjectClass Class, void (*Declare)(std::vector<std::unique_ptr<TPropInfo>>&),
                      const void* ClassMethods) {
  auto info = std::make_unique<TClassTypeInfo>();
  info->Class = Class;
  info->Declare = Declare;
  info->ClassMethods = ClassMethods;
  auto& r = Registry();
  std::lock_guard<std::mutex> g(r.mutex);
  // emplace keeps the first registration for a class. A repeated call for the same class is
  // ignored but still returns true.
  r.byClass.emplace(Class, std::move(info));
  return true;
}

const TClassTypeInfo* FindTypeInfo(TCustomObjectClass Class) {
  auto& r = Registry();
  std::lock_guard<std::mutex> g(r.mutex);
  auto it = r.byClass.find(Class);
  return it == r.byClass.end() ? nullptr : it->second.get();
}

void TClassTypeInfo::Build() const {
  // call_once makes concurrent first callers build only once. The parent's lists are copied in
  // first, so ancestors come before this class. Each own property then goes to added_ when it has
  // AddedSlots, and to all_ otherwise.
  std::call_once(built_, [this] {
    if (Class && Class->Parent) {
      all_ = GetPublishedProps(Class->Parent);
      added_ = GetAddedProps(Class->Parent);
    }
    if (Declare) Declare(own_);
    for (auto& p : own_) (p->AddedSlots > 0 ? added_ : all_).push_back(p.get());
  });
}

const std::vector<const TPropInfo*>& TClassTypeInfo::PublishedProps() const {
  Build();
  return all_;
}

const std::vector<const TPropInfo*>& TClassTypeInfo::AddedProps() const {
  Build();
  return added_;
}

const std::vector<const TPropInfo*>& GetPublishedProps(TCustomObjectClass Class) {
  // The nearest registered class wins; its list already holds its own ancestors' properties.
  for (TCustomObjectClass c = Class; c; c = c->Parent)
    if (const TClassTypeInfo* ti = FindTypeInfo(c)) return ti->PublishedProps();
  return NoProps();
}

const std::vector<const TPropInfo*>& GetAddedProps(TCustomObjectClass Class) {
  for (TCustomObjectClass c = Class; c; c = c->Parent)
    if (const TClassTypeInfo* ti = FindTypeInfo(c)) return ti->AddedProps();
  return NoProps();
}

const void* FindClassMethods(TCustomObjectClass Class) {
  for (TCustomObjectClass c = Class; c; c = c->Parent)
    if (const TClassTypeInfo* ti = FindTypeInfo(c); ti && ti->ClassMethods) return ti->ClassMethods;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// RTTIMng

bool TClsProp::IsObject() const { return PropInfo && PropInfo->PropType.Kind == TTypeKind::tkClass; }

bool TClsProp::IsSimple() const {
  if (!PropInfo) return false;
  switch (PropInfo->PropType.Kind) {
    case TTypeKind::tkInteger: case TTypeKind::tkChar: case TTypeKind::tkEnumeration: case TTypeKind::tkFloat:
    case TTypeKind::tkString: case TTypeKind::tkSet: case TTypeKind::tkWChar: case TTypeKind::tkLString:
    case TTypeKind::tkWString: case TTypeKind::tkVariant: case TTypeKind::tkInt64:
      return true;
    default:
      return false;
  }
}

TClsInfo* TClassInfoManager::GetClsInfo(TCustomObjectClass Class) {
  // FindOrAdd runs this builder outside its lock, so InitClassProp may itself ask for other
  // classes' entries.
  return FindOrAdd(Class, [Class] {
    auto info = std::make_unique<TClsInfo>(Class);
    InitClassProp(Class, *info);
    return info;
  });
}

void TClassInfoManager::InitClassProp(TCustomObjectClass Class, TClsInfo& Info) {
  for (const TPropInfo* p : GetPublishedProps(Class)) {
    // The wrapper is owned by the TClsInfo, while the TPropInfo it points at is the shared
    // descriptor that lives for the whole process.
    auto* cp = new TClsProp;
    cp->Name = p->Name;
    cp->PropInfo = p;
    Info.Add(cp);
  }
}

namespace {
TUnitInstance<TClassInfoManager> g_RTTIMng;
}

TClassInfoManager& RTTIMng() { return g_RTTIMng.Get(); }

std::string ModuleHandleText() {
  Dl_info info{};
  // dladdr on a function of this library gives the base address of the loaded object that contains
  // it. When the lookup fails, the text is "0".
  if (dladdr(reinterpret_cast<void*>(&ModuleHandleText), &info) && info.dli_fbase)
    return std::to_string(reinterpret_cast<uintptr_t>(info.dli_fbase));
  return "0";
}

namespace rttimanager_unit {

void Init() { g_RTTIMng.Init(); }
// Fin frees the manager between the finalization lines. A later RTTIMng() call goes through Get,
// which creates it again.
void Fin() { g_RTTIMng.Fin("RTTIManager"); }

}  // namespace rttimanager_unit

}  // namespace sharert
