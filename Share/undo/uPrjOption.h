// The settings of a unit project: named options, each an undoable record holding a text value,
// a default, a caption and the allowed values, so that changing one is undone like any edit
// and the list is stored as an ordinary table (one row per option).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Share/core/uObjList.h"
#include "Share/platform/StringList.h"
#include "Share/undo/UndoClasses.h"

namespace sharert {

extern const char* const _Msg_ErrorNullIdent;    // "Cant use a null string as identifier!"
extern const char* const _Msg_ErrorDestroyAttr;  // "Inner object! You can't destroy it!"

#define SHARERT_COLUMNS_TPRJOPTION(X)               \
  X(field, std::string, VarCode, {}, ckString)      \
  X(field, std::string, Name, {}, ckString)         \
  X(field, std::string, Value, {}, ckString)        \
  X(field, std::string, DefaultValue, {}, ckString) \
  X(field, std::string, VirtualValue, {}, ckString) \
  X(field, std::string, Comment, {}, ckString)      \
  X(field, int32_t, Sequence, 0, ckInteger)         \
  X(field, bool, Visible, false, ckBoolean)
class TPrjOption : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TPrjOption, TBaseUndoObject)
  SHARERT_COLUMNS(TPrjOption, SHARERT_COLUMNS_TPRJOPTION)
public:
  TPrjOption() = default;

  const std::string& VarCode() const { return FVarCode; }
  const std::string& Name() const { return FName; }
  const std::string& Value() const { return FValue; }
  const std::string& DefaultValue() const { return FDefaultValue; }
  const std::string& VirtualValue() const { return FVirtualValue; }
  const std::string& Comment() const { return FComment; }
  int32_t Sequence() const { return FSequence; }
  bool Visible() const { return FVisible; }
  void SetVarCode(const std::string& V) { FVarCode = V; }
  void SetName(const std::string& V) { FName = V; }
  void SetValue(const std::string& V) { FValue = V; }
  void SetDefaultValue(const std::string& V) { FDefaultValue = V; }
  void SetVirtualValue(const std::string& V) { FVirtualValue = V; }
  void SetComment(const std::string& V) { FComment = V; }
  void SetSequence(int32_t V) { FSequence = V; }
  void SetVisible(bool V) { FVisible = V; }

  // VirtualValue as a list: the owned string list, refilled from the "/"-delimited text.
  TStringList* VVStrings();
  // Stores List's "/"-delimited text (items with blanks, controls, quotes or "/" quoted).
  void SetVVStrings(TStringList& List);
  // Value becomes "True" or "False".
  void SetBoolValue(bool B) { FValue = B ? "True" : "False"; }

  TBaseUndoObject* DoClone() const override;

private:
  std::unique_ptr<TStringList> FVVStrings = std::make_unique<TStringList>();
};

// The options of a project, in list order. Lookups compare codes case-blind; the first match
// wins.
class TPrjOptionList : public TCustomObjList {
public:
  TPrjOptionList();
  TCustomObjList* NewList() const override { return new TPrjOptionList; }

  TPrjOption* Rows(int32_t Index) const { return static_cast<TPrjOption*>(GetItem(Index)); }
  TPrjOption* GetPrjOption(std::string_view Code) const;
  // The option, or a new one with only its code set, appended.
  TPrjOption* MakePrjOption(const std::string& Code);
  // Value, or "" without adding an option.
  std::string GetStrValue(std::string_view Code) const;
  // False without such an option; else true unless the lower-cased value is exactly "false".
  bool BoolValue(std::string_view Code) const;
  // MakePrjOption(Code)'s value equals V case-blind (so a missing option is added).
  bool AttrValueEqual(const std::string& Code, std::string_view V);
};

}  // namespace sharert
