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
#include "Share/project/uProjectLoader.h"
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

// Every storable simple property of R set from Seed by its kind.
inline void FillRecord(sharert::TBaseUndoObject& R, int32_t Seed) {
  using namespace sharert;
  const TUndoPropList* l = R.PropList();
  for (int32_t i = 0; i < l->Count(); ++i) {
    const TUndoProp* p = (*l)[i];
    if (!p->Storable || !p->IsSimpleProp()) continue;
    switch (p->DataType) {
      case udtInteger: R.SetPropValue(p->Name, Variant(int32_t(Seed))); break;
      case udtFloat: R.SetPropValue(p->Name, Variant(Seed + 0.25)); break;
      case udtBoolean: R.SetPropValue(p->Name, Variant(true)); break;
      case udtString: R.SetPropValue(p->Name, Variant(std::string("值") + std::to_string(Seed))); break;
      default: break;
    }
  }
}

// One record in every table: masters keyed 1, details naming master 1.
inline void FillEveryTable(sharert::TProjectData& P) {
  using namespace sharert;
  TPrjTableList& t = Prj_Tables();
  TFileDB empty;
  TProjectLoader attach(&P, empty.Stream());
  for (int32_t i = 0; i < t.Count(); ++i) {
    const TPrjTable& tab = *t.Rows(i);
    std::unique_ptr<TBaseUndoObject> r(P.NewObject(tab.ClassType));
    FillRecord(*r, 1);
    if (auto* x = dynamic_cast<TXMJJ*>(r.get())) {
      x->SetPID(0);
      x->ZMLX = 1;
    }
    if (auto* b = dynamic_cast<TBlobMng*>(r.get())) b->Content = std::make_unique<TMemoryStream>(std::string("图纸 bytes\x01\x02"));
    if (auto* v = dynamic_cast<TVersion*>(r.get())) v->FileType = "Zky4";
    if (TCustomObjList* l = tab.ObjList(&P))
      l->Add(r.release());
    else
      attach.AddDetailObjectToPrj(r.release(), tab.TableName);
  }
  for (const char* name : {"创建人", "创建日期", "修改日期"}) {
    auto* a = new TPrjAddInfo();
    a->ID = P.PrjAddInfoList()->NewId("ID");
    a->Name = name;
    P.PrjAddInfoList()->Add(a);
  }
}

}  // namespace testrec
