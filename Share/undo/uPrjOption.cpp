/*
 * Holds the project options and their list. An option's VirtualValue is a "/"-delimited text that
 * VVStrings turns into a list and SetVVStrings turns back into text. Lookups scan the list in
 * order, compare codes without regard to case and return the first match. MakePrjOption is the
 * only lookup that adds a missing option.
 */
#include "Share/undo/uPrjOption.h"

#include "Share/platform/TextCodec.h"

namespace sharert {

const char* const _Msg_ErrorNullIdent = "Cant use a null string as identifier!";
const char* const _Msg_ErrorDestroyAttr = "Inner object! You can't destroy it!";

// Each call clears and refills the one owned list, so a pointer returned earlier shows the new
// contents. Edits made through that pointer reach VirtualValue only when they are passed to
// SetVVStrings.
TStringList* TPrjOption::VVStrings() {
  FVVStrings->Clear();
  FVVStrings->Delimiter = '/';
  FVVStrings->SetDelimitedText(FVirtualValue);
  return FVVStrings.get();
}

void TPrjOption::SetVVStrings(TStringList& List) {
  List.Delimiter = '/';
  FVirtualValue = List.DelimitedText();
}

TBaseUndoObject* TPrjOption::DoClone() const {
  auto* r = new TPrjOption;
  // The clone gets the current text of the owned list as well as the copied column fields, whether
  // or not VVStrings was called since VirtualValue last changed.
  r->FVVStrings->SetText(FVVStrings->Text());
  r->CopyProps(this);
  return r;
}

TPrjOptionList::TPrjOptionList() : TCustomObjList(true) { SetDefaultClass(TPrjOption::StaticClass()); }

TPrjOption* TPrjOptionList::GetPrjOption(std::string_view Code) const {
  for (TCustomObject* o : *this) {
    auto* p = static_cast<TPrjOption*>(o);
    // Null entries are skipped, so a list holding nulls still returns the first named match.
    if (p && SameText(p->VarCode(), Code)) return p;
  }
  return nullptr;
}

TPrjOption* TPrjOptionList::MakePrjOption(const std::string& Code) {
  // Reusing an existing option keeps a code from appearing twice, since lookups would never reach
  // a second entry with the same code.
  if (TPrjOption* p = GetPrjOption(Code)) return p;
  auto* p = new TPrjOption;
  p->SetVarCode(Code);
  Add(p);
  return p;
}

std::string TPrjOptionList::GetStrValue(std::string_view Code) const {
  TPrjOption* p = GetPrjOption(Code);
  return p ? p->Value() : std::string();
}

bool TPrjOptionList::BoolValue(std::string_view Code) const {
  TPrjOption* p = GetPrjOption(Code);
  // "FALSE" and "False" give false, while "0", "no" and "" give true.
  return p && LowerCase(p->Value()) != "false";
}

bool TPrjOptionList::AttrValueEqual(const std::string& Code, std::string_view V) {
  return SameText(MakePrjOption(Code)->Value(), V);
}

}  // namespace sharert
