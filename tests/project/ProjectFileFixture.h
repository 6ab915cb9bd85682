// Shared by the project-file tests: a temporary folder for files, and a project with one
// record in every table of the registry (detail rows attached to their masters), so that a
// round trip touches every table and every column kind.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Share/platform/Platform.h"
#include "Share/project/uProjectData.h"
#include "Share/storage/KvnDatabase.h"

namespace testrec {

class ProjectFiles : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = sharert::platform::TempFolder() + sharert::platform::NewGuidString() + "/";
    std::filesystem::create_directories(dir_);
    sharert::platform::SetProgramFolder(dir_);
  }
  void TearDown() override {
    sharert::platform::SetFaultHook(nullptr);
    sharert::platform::SetProgramFolder("");
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return dir_ + name; }
  // Files in the test folder (temporary files of a failed save would show here).
  size_t FileCount() const {
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(dir_)) n += e.is_regular_file();
    return n;
  }
  std::string dir_;
};

// Every storable simple property of R its own value, made from Seed and the property's index:
// no two columns of a record and no two records of different seeds hold the same value, so a
// swapped or misnamed column shows in a round trip.
inline void FillRecord(sharert::TBaseUndoObject& R, int32_t Seed) {
  using namespace sharert;
  const TUndoPropList* l = R.PropList();
  for (int32_t i = 0; i < l->Count(); ++i) {
    const TUndoProp* p = (*l)[i];
    if (!p->Storable || !p->IsSimpleProp()) continue;
    const int32_t v = Seed * 100 + i + 1;
    switch (p->DataType) {
      case udtInteger: R.SetPropValue(p->Name, Variant(v)); break;
      case udtFloat: R.SetPropValue(p->Name, Variant(v + 0.25)); break;
      case udtBoolean: R.SetPropValue(p->Name, Variant(v % 2 == 1)); break;
      case udtString: R.SetPropValue(p->Name, Variant(std::string("值") + std::to_string(v))); break;
      default: break;
    }
  }
}

// Rows records in every table (one in the single-record tables), seeded FirstSeed, FirstSeed
// + 1, ...: the k-th row of a detail table hangs under the k-th row of its master table.
inline void FillEveryTable(sharert::TProjectData& P, int32_t Rows = 2, int32_t FirstSeed = 1) {
  using namespace sharert;
  TPrjTableList& t = Prj_Tables();
  TTableRows rows(P);
  for (int32_t i = 0; i < t.Count(); ++i) {
    const TPrjTable& tab = *t.Rows(i);
    for (int32_t k = 0; k < (tab.IsSingle() ? 1 : Rows); ++k) {
      std::unique_ptr<TBaseUndoObject> r(tab.NewRecord(P.GLJHZList()));
      FillRecord(*r, FirstSeed + k);
      if (auto* x = dynamic_cast<TXMJJ*>(r.get())) {
        x->SetPID(0);
        x->ZMLX = 1;
      }
      if (auto* b = dynamic_cast<TBlobMng*>(r.get()))
        b->Content = std::make_unique<TMemoryStream>(std::string("图纸 bytes\x01\x02") + std::to_string(k));
      if (auto* v = dynamic_cast<TVersion*>(r.get())) v->FileType = "Zky4";
      if (TCustomObjList* l = rows.ListOf(tab)) {
        l->Add(r.release());
        continue;
      }
      if (!tab.IsSingle()) {  // link the row to the k-th master
        auto* m = static_cast<TBaseUndoObject*>(rows.ListOf(*t.GetPrjTable(tab.MasterTable))->GetItem(k));
        for (size_t c = 0; c < tab.LinkColumns.size(); ++c)
          r->SetPropValue(tab.LinkColumns[c], m->GetPropValue(tab.KeyColumns[c]));
      }
      rows.Attach(tab, r);
    }
  }
  for (const char* name : {"创建人", "创建日期", "修改日期"}) {
    auto* a = new TPrjAddInfo();
    a->ID = P.PrjAddInfoList()->NewId("ID");
    a->Name = name;
    P.PrjAddInfoList()->Add(a);
  }
}

}  // namespace testrec
