// The indicator data of a unit project: one container, owned by the project (its published
// record "ZBPrjData"), holding the indicator tables and answering the undo engine about them
// by kind number. Its stored tables are the registry entries named "Zb_…"/"ZB_…".
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Share/project/uProjectTables.h"
#include "Share/project/uZBDBObjects.h"
#include "Share/undo/UndoClasses.h"
#include "Share/undo/uPrjOption.h"

namespace sharert {

class TProjectData;

class TZBPrjData : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TZBPrjData, TBaseUndoObject)
public:
  explicit TZBPrjData(TProjectData* AOwner = nullptr);
  ~TZBPrjData() override;
  static void DeclareProperties(TPropDeclarer<TZBPrjData>& d);

  TProjectData* Owner() const { return FOwner; }
  void SetOwner(TProjectData* AOwner) { FOwner = AOwner; }

  // A copy of every list except the pictures (GCTPList, copied by the project's CloneEx); the
  // copy has no owner until a project takes it.
  TBaseUndoObject* DoClone() const override;

  // Undo interface, object kinds 0 to 11 (see kZBKinds in the cpp).
  static constexpr int32_t kKinds = 12;
  SHARERT_CHILD_KINDS(TZBPrjData, SHARERT_NO_CHILD_LISTS, kKinds, nullptr, "Error ListIndex", "no such listname",
                      "TZBPrjData.DeleteListObject ")
  int32_t ObjectCount(int32_t ListIndex) const override;
  TBaseUndoObject* GetObject(int32_t ListIndex, int32_t Index) const override;
  void AddListObject(int32_t ListIndex, int32_t Index, TBaseUndoObject* Child) override;
  void DeleteListObject(int32_t ListIndex, int32_t Index, int32_t ObjectId) override;
  void ExchangeListObject(int32_t ListIndex, int32_t ObjectId, int32_t NewIndex) override;
  // The list of an object kind and its name in messages; none / "" outside 0 to 11.
  TCustomObjList* KindList(int32_t Kind) const;
  static std::string KindName(int32_t Kind);

  // Empties every indicator table and the lists that are gathered from them.
  void ClearPrjData();
  // The rows of an indicator table: its list (Temporary false), or a new non-owning list
  // gathered from the master records (Temporary true; the caller frees it). An unknown name
  // gives an empty temporary list.
  TCustomObjList* ListByTable(const std::string& TableName, bool& Temporary) const;

  // Writes the indicator tables into a container file of their own (replaced only by a
  // complete new file); raises "文件“<path>”无法覆盖" when an existing file cannot be replaced.
  void SaveAs(const std::string& Path) const;
  // Reads them back; a table the file lacks leaves its list empty (when cleared first) or
  // as it was.
  void LoadFromFile(const std::string& Path, bool ClearFirst = true);

  TZBGL* Get_ZBGL(int32_t ZBID) const;
  // The project's building area, or 1 when it is 0 (or there is no project).
  double GetBuildArea() const;
  // Takes the project's total into the container.
  void GetBaseInfos();
  // The total taken by GetBaseInfos, or 1 when it is 0.
  double GetMoneyTotal() const;
  int32_t GetDQID() const;
  // "DE" unless the project prices by bill of quantities; then the value of option "CalType".
  std::string GetZBCalType() const;
  // The value of the division or resource-class indicator whose BDS equals Expression
  // (case-blind), chosen by Tag: 1 division DFZJ, 2 division DFYL, 3 resource class DFZJ,
  // 4 resource class DFYL, 5 division HJ, 6 resource class HJ. A division's cost and cost per
  // unit area come from its cost record when it has one.
  // False, Value 0, when nothing matches or Tag is none of these.
  bool GetZBValueByBDS(int32_t Tag, const std::string& Expression, double& Value) const;

  // The table lists (FBGCList(), GLJFLList(), ...) come from SHARERT_PROJECT_TABLES below;
  // the lists no table names are these.
  TZBMSList* ZBMSList() const { return FZBMSList.get(); }
  TColorSetList* ColorSetList() const { return FColorSetList.get(); }
  TZb_TGljhzList* Zb_TGljhzList() const { return FZb_TGljhzList.get(); }

protected:
  TZBPrjData(const TZBPrjData& Other);

private:
  void BindKinds();

  TProjectData* FOwner = nullptr;
  double FMoneyTotal = 0;
  SHARERT_TABLE_LISTS(Zb)
  std::unique_ptr<TZBMSList> FZBMSList = std::make_unique<TZBMSList>();
  std::unique_ptr<TColorSetList> FColorSetList = std::make_unique<TColorSetList>();
  std::unique_ptr<TZb_TGljhzList> FZb_TGljhzList = std::make_unique<TZb_TGljhzList>();
  std::array<TCustomObjList*, 12> FKinds{};
};

}  // namespace sharert
