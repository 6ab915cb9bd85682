// Opens a quota library from arbitrary container bytes, looks an item up by code, reads every
// table and runs the look-ups that unpack child rows (prices, compositions, components) for
// every item and resource. A table that cannot be read raises (it is never loaded empty): so
// every table that loads must be absent from the file or readable by the container.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Share/libraries/DekProject.h"
#include "interfaces/uMatrix.h"

using namespace sharert;

namespace {

[[noreturn]] void Fail(const char* What) {
  std::fprintf(stderr, "fuzz_library_load: %s\n", What);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream s(std::string(reinterpret_cast<const char*>(data), size));
  std::unique_ptr<TFileDB> db;
  try {
    db = std::make_unique<TFileDB>(s);
  } catch (const Exception&) {
    return 0;
  }
  TFileDB* view = db.get();
  TDekProject p;
  p.LoadFromFileDB(db.release());
  // A first look-up by the first item's code makes that record from the stored rows; reading
  // the table below takes it over.
  try {
    std::unique_ptr<TMatrix> items = view->Get("TDEZM");
    TMColumn* code = items && items->GetCount() > 0 ? items->GetColumn("ZMBH") : nullptr;
    if (code) items->First();
    p.Get_DEZM(code ? code->GetAsString() : std::string("1"));
  } catch (const Exception&) {
  }
  for (int32_t i = 0; i < p.TableCount(); ++i) {
    const std::string table = p.TableDef(i).Table;
    try {
      p.List(i);
    } catch (const Exception&) {
      continue;
    }
    if (view->IndexOf(table) >= 0 && !view->Get(table)) Fail("an unreadable table loaded");
  }
  try {
    if (p.LoadedList(TDekProject::dtTDEZM) && p.LoadedList(TDekProject::dtTGLJZM)) {
      for (TCustomObject* o : *p.GetTDEZMs()) {
        auto* d = static_cast<TDek_TDEZM*>(o);
        std::unique_ptr<TDezm> z(p.MakeDEZM(101, d));
        std::unique_ptr<TDek_TDEZM_DJ> first(p.Get_DEZM_DJ_First(d));
        p.Get_DEZM(d->ZMBH, d->SpecialtyTypeChild);
      }
      for (TCustomObject* o : *p.GetTGLJZMs()) {
        std::unique_ptr<TGljzm> g(p.MakeGLJZM(1, static_cast<TDek_TGLJZM*>(o), true, true));
      }
    }
    p.ChapterInfo();
  } catch (const Exception&) {
  }
  return 0;
}
