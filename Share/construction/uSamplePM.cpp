/*
 * Builds a sample construction project in memory and can write it to disk. NewSamplePM makes a top
 * construction row, one individual row per group of three unit projects, and unit rows that each
 * carry a TProjectData from NewSampleProject plus property rows. It then adds four other fees, one
 * equipment row and two options. Next it sums the tree with CalcAllProjects and prices the fees as
 * percentages of the top row's total. MakeSamplePM saves that project under a fixed name in Dir,
 * optionally in out-file mode.
 */
#include "Share/construction/uSamplePM.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Share/construction/PMProject.h"
#include "Share/platform/Platform.h"
#include "Share/project/uDBObjectsOther.h"
#include "Share/project/uProjectData.h"
#include "Share/project/uSampleProject.h"
#include "Share/project/uSampleVocabulary.h"

namespace sharert {

namespace {

// The row is already in List when it is returned, so callers fill its fields afterwards.
template <class T> T* AddRow(TDekObjList* List) {
  auto* r = new T;
  List->Add(r);
  return r;
}

struct TUnitKind {
  const char* Name;
  const char* Specialty;
  int32_t SpecialtyType;
};
// Indexed by u % 3, so units cycle building, decoration, installation within each individual
// project.
const TUnitKind kUnitKinds[] = {{"建筑工程", "建筑", 1}, {"装饰工程", "装饰", 2}, {"安装工程", "安装", 3}};

}  // namespace

std::unique_ptr<TPMProject> NewSamplePM(uint64_t Seed, int32_t Units, int32_t ItemsPerUnit) {
  TSampleRandom rnd(Seed);
  auto pm = std::make_unique<TPMProject>();
  TDekObjList* tree = pm->GetTPrjMngs();
  // Ids follow creation order. With Units = 4: top 1, first building 2, its units 3–5, second
  // building 6, its unit 7.
  int32_t nextId = 1;
  auto* top = AddRow<TPM_TPrjMng>(tree);
  top->Id = nextId++;
  top->Pid = 0;
  top->PrjType = kPMPrjTypeConstruction;
  top->PrjCode = "JS" + std::to_string(2024000 + rnd.Range(1, 999));
  static const char* const kPlaces[] = {"滨江", "城南", "高新区", "开发区", "新城", "东湖"};
  top->PrjName = std::string(kPlaces[rnd.Range(0, 5)]) + "片区综合开发项目";
  top->DQId = sample::kRegionId;
  top->CalTotal = true;
  top->Visible = true;
  top->XSSX = 1;

  // Three unit projects of the three kinds under each building (the last may have fewer).
  TPM_TPrjMng* building = nullptr;
  int32_t buildings = 0;
  for (int32_t u = 0; u < Units; ++u) {
    if (u % 3 == 0) {
      building = AddRow<TPM_TPrjMng>(tree);
      building->Id = nextId++;
      building->Pid = top->Id;
      building->PrjType = kPMPrjTypeIndividual;
      building->PrjCode = top->PrjCode + "-" + std::to_string(++buildings);
      building->PrjName = std::to_string(buildings) + "#楼";
      building->CalTotal = true;
      building->Visible = true;
      building->XSSX = buildings;
    }
    const TUnitKind& kind = kUnitKinds[u % 3];
    // Each unit gets its own seed (Seed*1000 + u + 1), and at least 3 items even when ItemsPerUnit
    // is smaller.
    auto prj = NewSampleProject(Seed * 1000 + uint64_t(u) + 1, std::max(3, ItemsPerUnit));
    TPrjInfo& info = *prj->PrjInfo();
    info.PrjName = building->PrjName + kind.Name;
    info.SpecialtyType = kind.SpecialtyType;
    auto* unit = AddRow<TPM_TPrjMng>(tree);
    unit->Id = nextId++;
    unit->Pid = building->Id;
    unit->PrjType = kPMPrjTypeUnit;
    unit->PrjCode = info.PrjCode;
    unit->PrjName = info.PrjName;
    unit->HavePrjData = true;
    unit->CalTotal = true;
    unit->Visible = true;
    unit->Specialty = kind.Specialty;
    unit->DekID = info.DEKID;
    unit->QdkID = info.QDKID;
    unit->BudgetMethod = info.BudgetMethod;
    unit->FeeFileID = info.FeeFileID;
    unit->BuildArea = info.BuildArea;
    unit->DW = "m2";
    // Order within its building: 1 to 3, following the kind.
    unit->XSSX = u % 3 + 1;
    unit->PrjLastModify = 45292;  // 2024-01-01
    // The unit's properties: its code and its additional information.
    int32_t xh = 1;
    auto* code = AddRow<TPM_TPrjProps>(pm->GetTPrjPropss());
    code->Id = unit->Id;
    code->XH = xh++;
    code->PropName = "工程编号";
    code->isnecessary = true;
    for (TCustomObject* o : *prj->PrjAddInfoList()) {
      auto* a = static_cast<TPrjAddInfo*>(o);
      // Skips add-info rows that have PID 0 and an empty value.
      if (a->PID == 0 && a->Value.empty()) continue;
      auto* p = AddRow<TPM_TPrjProps>(pm->GetTPrjPropss());
      p->Id = unit->Id;
      p->XH = xh++;
      p->PropName = a->Name;
      p->PropValue = a->Value;
    }
    // Moved in last, because info still refers into prj above.
    unit->SetPrjData(std::move(prj));
  }

  // Other fees of the whole undertaking, as rates of the unit projects' sum (set below).
  struct TFee {
    const char* Name;
    const char* Code;
    double Rate;
  };
  static const TFee kFees[] = {{"建设单位管理费", "JSDWGLF", 1.2},
                               {"勘察设计费", "KCSJF", 2.5},
                               {"工程监理费", "GCJLF", 1.8},
                               {"基本预备费", "JBYBF", 5}};
  // ID, OrdCode and Sequence share one running number starting at 1.
  int32_t feeId = 1;
  for (const TFee& f : kFees) {
    auto* r = AddRow<TPM_TPrjOtherFee>(pm->GetTPrjOtherFees());
    r->OrdCode = std::to_string(feeId);
    r->ID = feeId;
    r->PID = 0;
    r->PrjID = top->Id;
    r->XMMC = f.Name;
    r->VarCode = f.Code;
    r->DW = "元";
    r->GCL = 1;
    r->Tariff = f.Rate;
    r->FeeExpr = "GCF";
    r->Sequence = feeId++;
    r->Visible = true;
  }
  auto* eq = AddRow<TPM_TPrjOtherSBGZF>(pm->GetTPrjOtherSBGZFs());
  eq->ID = 1;
  eq->PrjID = top->Id;
  eq->SBMC = "变配电设备";
  eq->GG = "SCB11-" + std::to_string(rnd.Range(4, 16) * 100);
  eq->DW = "台";
  eq->GCL = rnd.Range(1, 4);
  eq->DJ = rnd.Real(80000, 200000, 0);
  eq->HJ = eq->GCL * eq->DJ;

  struct TOpt {
    const char* Code;
    const char* Name;
    const char* Value;
  };
  static const TOpt kOptions[] = {{"optAutoCalcPM", "自动汇总", "True"}, {"optPMDecimal", "金额小数位数", "2"}};
  for (const TOpt& o : kOptions) {
    auto* r = AddRow<TPM_TPMOption>(pm->GetTPMOptions());
    r->VarCode = o.Code;
    r->Name = o.Name;
    r->Value = o.Value;
    r->DefaultValue = o.Value;
  }
  pm->FillVersionInfo();
  // Must come before the fee loop, which takes its base from top->PrjSumPrice.
  pm->CalcAllProjects(0);
  double works = top->PrjSumPrice;
  double others = 0;
  for (TCustomObject* o : *pm->GetTPrjOtherFees()) {
    auto* r = static_cast<TPM_TPrjOtherFee*>(o);
    r->FeeExprValue = works;
    // Tariff is a percent. For works = 1,000,000 and 1.2: round(1,200,000) / 100 = 12,000.
    // Rounding before the division keeps two decimals.
    r->HJ = std::round(works * r->Tariff) / 100;
    r->DJ = r->HJ;
    r->Calculated = true;
    others += r->HJ;
  }
  // Set after CalcAllProjects, so these totals are stored on the top row as they stand.
  top->OtherFee = others;
  top->OtherSBGZF = eq->HJ;
  return pm;
}

std::string MakeSamplePM(const std::string& Dir, uint64_t Seed, int32_t Units, int32_t ItemsPerUnit, bool OutFile) {
  platform::ForceDirectories(Dir);
  std::string file = (std::filesystem::path(Dir) / "样例建设项目.Zkg4").string();
  std::unique_ptr<TPMProject> pm = NewSamplePM(Seed, Units, ItemsPerUnit);
  if (OutFile) {
    // Flags the first version row, which FillVersionInfo created in NewSamplePM. MoveUnitsBeside
    // then gives every unit its own file in the folder named after file.
    static_cast<TPM_TVERSION*>(pm->GetTVERSIONs()->GetItem(0))->Outerfile = true;
    pm->MoveUnitsBeside(file);
  }
  // False means the target could not be replaced and the new file stays under its temporary name;
  // here that becomes an Exception.
  if (!pm->SaveToFileName(file)) throw Exception("cannot write " + file);
  return file;
}

}  // namespace sharert
