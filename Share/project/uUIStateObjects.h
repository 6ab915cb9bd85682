// Where the user is in each editing view of a unit project (focused row and column, selected
// and expanded rows, top row, chosen tab or tree node). It takes part in undo, so undoing an
// edit also brings the views back to where the edit was made; it is never written to a file.
#pragma once
#include <cstdint>
#include <string>

#include "Share/undo/UndoClasses.h"

namespace sharert {

// The published properties of the view state in declaration order: type, name, initial value.
#define SHARERT_UISTATE_PROPS(X) \
  X(int32_t, XMJJFocusRow, -1) \
  X(int32_t, XMJJFocusCol, -1) \
  X(std::string, XMJJSelectRows, ) \
  X(std::string, XMJJExpandRows, ) \
  X(int32_t, XMJJTopIndex, -1) \
  X(int32_t, QTXMCataLogIndex, 0) \
  X(int32_t, FeeTreeSelecteIndex, -1) \
  X(int32_t, FeeFocusRow, -1) \
  X(int32_t, FeeFocusCol, -1) \
  X(std::string, FeeSelectRows, ) \
  X(std::string, FeeExpandRows, ) \
  X(int32_t, FeeTopIndex, -1) \
  X(int32_t, PrjInfoTreeIndex, 0) \
  X(int32_t, PrjInfoFocusRow, -1) \
  X(int32_t, PrjInfoFocusCol, -1) \
  X(std::string, PrjInfoSelectRows, ) \
  X(std::string, PrjInfoExpandRows, ) \
  X(int32_t, PrjInfoTopIndex, -1) \
  X(int32_t, PageTabIndex, 0) \
  X(int32_t, DetailPageIndex, 0) \
  X(bool, DetailNeedSave, false) \
  X(int32_t, DetailFocusRow, -1) \
  X(int32_t, DetailFocusCol, -1) \
  X(std::string, DetailSelectRows, ) \
  X(std::string, DetailExpandRows, ) \
  X(int32_t, DetailTopIndex, -1) \
  X(int32_t, GLJHZTabIndex, 0) \
  X(int32_t, GLJHZTreeSelectLX, 0) \
  X(int32_t, GLJHZTreeSelectPLX, 0) \
  X(int32_t, GLJHZFocusRow, -1) \
  X(int32_t, GLJHZFocusCol, -1) \
  X(std::string, GLJHZSelectRows, ) \
  X(std::string, GLJHZExpandRows, ) \
  X(int32_t, GLJHZTopIndex, -1) \
  X(int32_t, Zb_FocusRow, -1) \
  X(int32_t, Zb_FocusCol, -1) \
  X(std::string, Zb_SelectRows, ) \
  X(std::string, Zb_ExpandRows, ) \
  X(int32_t, Zb_TopIndex, -1) \
  X(int32_t, ZBID, 0) \
  X(int32_t, TariffParamFocusRow, -1) \
  X(int32_t, TariffParamFocusCol, -1) \
  X(std::string, TariffParamSelectRows, ) \
  X(std::string, TariffParamExpandRows, ) \
  X(int32_t, TariffParamTopIndex, -1) \
  X(int32_t, TariffFocusRow, -1) \
  X(int32_t, TariffFocusCol, -1) \
  X(std::string, TariffSelectRows, ) \
  X(std::string, TariffExpandRows, ) \
  X(int32_t, TariffTopIndex, -1) \
  X(int32_t, TariffDJFXFocusRow, -1) \
  X(int32_t, TariffDJFXFocusCol, -1) \
  X(std::string, TariffDJFXSelectRows, ) \
  X(std::string, TariffDJFXExpandRows, ) \
  X(int32_t, TariffDJFXTopIndex, -1) \
  X(int32_t, TariffFocusDXTL, 0)

class TUIState : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TUIState, TBaseUndoObject)
public:
  TUIState() = default;

#define SHARERT_UISTATE_FIELD(Type, Name, Initial) Type Name{Initial};
  SHARERT_UISTATE_PROPS(SHARERT_UISTATE_FIELD)
#undef SHARERT_UISTATE_FIELD

  // Always part of a partial prepare.
  bool GetNeedPrepare() const override { return true; }
  TBaseUndoObject* DoClone() const override;
  // Every property is recorded with every command, changed or not.
  bool IsPropSaveAnyway(int32_t) const override { return true; }
  // The published list with Storable cleared everywhere: nothing goes to tables.
  static void InitClassProp(TCustomObjectClass Class, TUndoPropList& List);
  static void DeclareProperties(TPropDeclarer<TUIState>& d);
};

}  // namespace sharert
