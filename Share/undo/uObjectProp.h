// A uniform (name, data type) property list for any class: taken from the undoable property
// list (PropMng) for undoable records and from the published properties (RTTIMng) for every
// other class. ClsPropMng keeps one list per class, built on first use.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Share/core/uObjList.h"
#include "Share/undo/UndoClasses.h"

namespace sharert {

// Same values, in the same order, as TUndoDataType.
enum TObjectDataType : uint8_t {
  odtUnknow = 0,
  odtInteger = 1,
  odtFloat = 2,
  odtBoolean = 3,
  odtString = 4,
  odtStream = 5,
  odtObject = 6,
};
inline TObjectDataType ToObjectDataType(TUndoDataType T) { return TObjectDataType(uint8_t(T)); }
inline TUndoDataType ToUndoDataType(TObjectDataType T) { return TUndoDataType(uint8_t(T)); }

class TObjectProp {
public:
  std::string Name;
  TObjectDataType DataType = odtUnknow;
};

class TClsPropInfo : public TNamedItemList<TObjectProp> {
public:
  explicit TClsPropInfo(TCustomObjectClass AOwnerClass = nullptr) : OwnerClass(AOwnerClass) {}
  TCustomObjectClass OwnerClass;

  TObjectProp* AddProp(const std::string& Name, TObjectDataType DataType);
};

class TClsPropManager : public TClassRegistry<TClsPropInfo> {
public:
  TClsPropInfo* FindPropList(TCustomObjectClass Class) const { return Find(Class); }
  TClsPropInfo* GetClsPropList(TCustomObjectClass Class);
};

// The process-wide registry; starts the library when it is not running yet.
TClsPropManager& ClsPropMng();

namespace uobjectprop_unit {
void Init();
void Fin();
}  // namespace uobjectprop_unit

}  // namespace sharert
