// Plain holders of the standard exchange interface: a construction project with its
// individual projects, their unit projects and the budget items of each. Each of the first
// three owns its children; nothing in this library fills them, the exchange hosts do.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sharert {

// One budget item as the standard interface carries it.
class TXMJJItem_St {
public:
  int32_t ID = 0;
  int32_t PID = 0;
  int32_t ZMLX = 0;
  std::string ZMBH;
  std::string ZMMC;
  std::string DW;
  double GCL = 0;
  double DJ = 0;
  double HJ = 0;
};

// A unit project: its identity, totals and budget items.
class TUnitProject_St {
public:
  std::string Name;
  std::string Code;
  int32_t DEKID = 0;
  int32_t QDKID = 0;
  double BuildArea = 0;
  double MoneyTotal = 0;
  std::vector<std::unique_ptr<TXMJJItem_St>> Items;
  TXMJJItem_St* AddItem() { return Items.emplace_back(std::make_unique<TXMJJItem_St>()).get(); }
};

// An individual project (单项工程) and its unit projects.
class TIndividualProject_St {
public:
  std::string Name;
  std::string Code;
  double MoneyTotal = 0;
  std::vector<std::unique_ptr<TUnitProject_St>> UnitProjects;
  TUnitProject_St* AddUnitProject() {
    return UnitProjects.emplace_back(std::make_unique<TUnitProject_St>()).get();
  }
};

// A construction project (建设项目) and its individual projects.
class TPrjData_St {
public:
  std::string Name;
  std::string Code;
  std::string Builder;
  double MoneyTotal = 0;
  std::vector<std::unique_ptr<TIndividualProject_St>> IndividualProjects;
  TIndividualProject_St* AddIndividualProject() {
    return IndividualProjects.emplace_back(std::make_unique<TIndividualProject_St>()).get();
  }
};

}  // namespace sharert
