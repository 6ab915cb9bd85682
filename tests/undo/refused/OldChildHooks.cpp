// A record class written for the earlier child-list interface, which overrode ObjListCount and
// ChildList: it must not compile, with a message that points at SHARERT_CHILD_LISTS (see the
// ctest undo.old_child_hooks_refused). With SHARERT_DECLARED the same class declares its list.
#include <memory>

#include "Share/undo/UndoClasses.h"

namespace sharert {

class TOldWay : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TOldWay, TBaseUndoObject)
#ifdef SHARERT_DECLARED
#define OLD_WAY_CHILDREN(L) L(RowList)
  SHARERT_CHILD_LISTS(TOldWay, OLD_WAY_CHILDREN, "Error ListIndex", "TOldWay no such list")
#endif
public:
  std::unique_ptr<TBaseUndoObjectList> Rows = std::make_unique<TBaseUndoObjectList>();
  TBaseUndoObjectList* RowList() const { return Rows.get(); }
#ifndef SHARERT_DECLARED
  int32_t ObjListCount() const { return 1; }
  TCustomObjList* ChildList(int32_t) const { return Rows.get(); }
#endif
  TBaseUndoObject* DoClone() const override { return new TOldWay(); }
};

}  // namespace sharert

int main() { return sharert::TOldWay::StaticClass() ? 0 : 1; }
