// Where the user is in each editing view of a unit project (focused row and column, selected
// and expanded rows, top row, chosen tab or tree node). It takes part in undo, so undoing an
// edit also brings the views back to where the edit was made; it is never written to a file.
#pragma once
#include <cstdint>
#include <string>

#include "Share/undo/UndoClasses.h"

namespace sharert {

// The view state: nothing of it goes to tables.
#define SHARERT_COLUMNS_TUISTATE(X)                                   \
  X(col, int32_t, XMJJFocusRow, -1, NotStored(ckInteger))             \
  X(col, int32_t, XMJJFocusCol, -1, NotStored(ckInteger))             \
  X(col, std::string, XMJJSelectRows, {}, NotStored(ckString))        \
  X(col, std::string, XMJJExpandRows, {}, NotStored(ckString))        \
  X(col, int32_t, XMJJTopIndex, -1, NotStored(ckInteger))             \
  X(col, int32_t, QTXMCataLogIndex, 0, NotStored(ckInteger))          \
  X(col, int32_t, FeeTreeSelecteIndex, -1, NotStored(ckInteger))      \
  X(col, int32_t, FeeFocusRow, -1, NotStored(ckInteger))              \
  X(col, int32_t, FeeFocusCol, -1, NotStored(ckInteger))              \
  X(col, std::string, FeeSelectRows, {}, NotStored(ckString))         \
  X(col, std::string, FeeExpandRows, {}, NotStored(ckString))         \
  X(col, int32_t, FeeTopIndex, -1, NotStored(ckInteger))              \
  X(col, int32_t, PrjInfoTreeIndex, 0, NotStored(ckInteger))          \
  X(col, int32_t, PrjInfoFocusRow, -1, NotStored(ckInteger))          \
  X(col, int32_t, PrjInfoFocusCol, -1, NotStored(ckInteger))          \
  X(col, std::string, PrjInfoSelectRows, {}, NotStored(ckString))     \
  X(col, std::string, PrjInfoExpandRows, {}, NotStored(ckString))     \
  X(col, int32_t, PrjInfoTopIndex, -1, NotStored(ckInteger))          \
  X(col, int32_t, PageTabIndex, 0, NotStored(ckInteger))              \
  X(col, int32_t, DetailPageIndex, 0, NotStored(ckInteger))           \
  X(col, bool, DetailNeedSave, false, NotStored(ckBoolean))           \
  X(col, int32_t, DetailFocusRow, -1, NotStored(ckInteger))           \
  X(col, int32_t, DetailFocusCol, -1, NotStored(ckInteger))           \
  X(col, std::string, DetailSelectRows, {}, NotStored(ckString))      \
  X(col, std::string, DetailExpandRows, {}, NotStored(ckString))      \
  X(col, int32_t, DetailTopIndex, -1, NotStored(ckInteger))           \
  X(col, int32_t, GLJHZTabIndex, 0, NotStored(ckInteger))             \
  X(col, int32_t, GLJHZTreeSelectLX, 0, NotStored(ckInteger))         \
  X(col, int32_t, GLJHZTreeSelectPLX, 0, NotStored(ckInteger))        \
  X(col, int32_t, GLJHZFocusRow, -1, NotStored(ckInteger))            \
  X(col, int32_t, GLJHZFocusCol, -1, NotStored(ckInteger))            \
  X(col, std::string, GLJHZSelectRows, {}, NotStored(ckString))       \
  X(col, std::string, GLJHZExpandRows, {}, NotStored(ckString))       \
  X(col, int32_t, GLJHZTopIndex, -1, NotStored(ckInteger))            \
  X(col, int32_t, Zb_FocusRow, -1, NotStored(ckInteger))              \
  X(col, int32_t, Zb_FocusCol, -1, NotStored(ckInteger))              \
  X(col, std::string, Zb_SelectRows, {}, NotStored(ckString))         \
  X(col, std::string, Zb_ExpandRows, {}, NotStored(ckString))         \
  X(col, int32_t, Zb_TopIndex, -1, NotStored(ckInteger))              \
  X(col, int32_t, ZBID, 0, NotStored(ckInteger))                      \
  X(col, int32_t, TariffParamFocusRow, -1, NotStored(ckInteger))      \
  X(col, int32_t, TariffParamFocusCol, -1, NotStored(ckInteger))      \
  X(col, std::string, TariffParamSelectRows, {}, NotStored(ckString)) \
  X(col, std::string, TariffParamExpandRows, {}, NotStored(ckString)) \
  X(col, int32_t, TariffParamTopIndex, -1, NotStored(ckInteger))      \
  X(col, int32_t, TariffFocusRow, -1, NotStored(ckInteger))           \
  X(col, int32_t, TariffFocusCol, -1, NotStored(ckInteger))           \
  X(col, std::string, TariffSelectRows, {}, NotStored(ckString))      \
  X(col, std::string, TariffExpandRows, {}, NotStored(ckString))      \
  X(col, int32_t, TariffTopIndex, -1, NotStored(ckInteger))           \
  X(col, int32_t, TariffDJFXFocusRow, -1, NotStored(ckInteger))       \
  X(col, int32_t, TariffDJFXFocusCol, -1, NotStored(ckInteger))       \
  X(col, std::string, TariffDJFXSelectRows, {}, NotStored(ckString))  \
  X(col, std::string, TariffDJFXExpandRows, {}, NotStored(ckString))  \
  X(col, int32_t, TariffDJFXTopIndex, -1, NotStored(ckInteger))       \
  X(col, int32_t, TariffFocusDXTL, 0, NotStored(ckInteger))
// Each editing view keeps the same five fields under its own prefix (XMJJ, Fee, PrjInfo, Detail,
// GLJHZ, Zb_, TariffParam, Tariff, TariffDJFX): focus row, focus column, top row index, and the
// selected and expanded rows, each held as one string, so a view has to turn its set of rows into
// text and read it back itself. Alongside these sit the tab, page and tree choices, ZBID and
// DetailNeedSave.
class TUIState : public TBaseUndoObject {
  // The undo-class macro is given this class and its base, and the columns macro expands
  // SHARERT_COLUMNS_TUISTATE into the fields. A new view setting is therefore added as one line in
  // that list, declared NotStored like the others so that it stays out of tables.
  SHARERT_UNDO_CLASS(TUIState, TBaseUndoObject)
  SHARERT_COLUMNS(TUIState, SHARERT_COLUMNS_TUISTATE)
public:
  // Start values come from the column list: focus rows, focus columns and top indices start at -1
  // (as FeeTreeSelecteIndex does), the other tab, page and tree indices at 0, the row strings
  // empty and DetailNeedSave false.
  TUIState() = default;

  // Always part of a partial prepare.
  bool GetNeedPrepare() const override { return true; }
  // Returns a new TUIState that carries this one's properties, and the caller takes ownership of
  // the raw pointer. Because it overrides the base, a copy made through a TBaseUndoObject pointer
  // also reaches it.
  TBaseUndoObject* DoClone() const override;
  // Every property is recorded with every command, changed or not.
  bool IsPropSaveAnyway(int32_t) const override { return true; }
  // This is the class-wide counterpart of IsPropSaveAnyway above, which ignores its index and so
  // gives the same yes for every property. Together they mean an undo step brings back the whole
  // view position, even when the edit moved no cursor.
  bool SavesPropsAnyway() const override { return true; }
};

}  // namespace sharert
