// An open bill library: bill items, their work items and the quota items that price them
// (packed in gb_TQDZMGC), chapters, item features and their dictionaries. Tables are read on
// demand into lists of TQdk_ records.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Share/libraries/BaseDekClasses.h"
#include "Share/libraries/QdkObjects.h"

namespace sharert {

// The tables of a bill library, in property order.
#define SHARERT_QDK_TABLES(T)                                                                       \
  T(gb_TQDZM) T(gb_TQDZY) T(gb_TZJMC) T(gb_TQDZJ) T(gb_XMTZ) T(gb_dict_XMTZ) T(gb_dict_TZMS)       \
  T(TDekOption) T(TDetailTableInfo) T(TPageSetupField) T(TPageSetupRec) T(TPageSetupTable) T(TVersion)

class TQdkProject : public TBaseDekPrj {
public:
  TQdkProject();
  ~TQdkProject() override;

  enum TTable : int32_t {
#define SHARERT_QDK_TABLE_ENUM_(Name) qt##Name,
    SHARERT_QDK_TABLES(SHARERT_QDK_TABLE_ENUM_)
#undef SHARERT_QDK_TABLE_ENUM_
  };
#define SHARERT_QDK_TABLE_GETTER_(Name) \
  TDekObjList* Get##Name##s() { return List(qt##Name); }
  SHARERT_QDK_TABLES(SHARERT_QDK_TABLE_GETTER_)
#undef SHARERT_QDK_TABLE_GETTER_

  void DefaultSort(TDekObjList& List, int32_t TableIndex) override;
  std::string DetailTableStructon(const std::string& TableName) override;
  TDekObjList* Getgb_TQDZMs_BH() { return CodeIndex(qtgb_TQDZM, FQDZMs_BH); }

  TQdk_gb_TQDZM* Get_QDZM(int32_t ID);
  TQdk_gb_TQDZM* Get_QDZM(const std::string& ZMBH);
  TQdk_gb_TQDZY* Get_QDZY(int32_t ZYID);
  TQdk_gb_TQDZJ* Get_QDZJ(int32_t ZMID, int32_t ZJID);
  TQdk_gb_dict_XMTZ* Get_dict_XMTZ(int32_t dict_XMTZ_ID);
  TQdk_gb_TZJMC* GetZJMC(const std::string& Code);  // by JDQXZ
  std::array<int32_t, 3> ChapterInfo();
  std::string DekOptionAsString(const std::string& VarCode);
  bool DekOptionAsBoolean(const std::string& VarCode);

  // A measure item: the first chapter whose JDQXZ is the item's ZJQXZ has a ZJLX beginning
  // with "1"; false when no chapter matches.
  bool CheckIsCSQD(TQdk_gb_TQDZM* QDZM);
  // The bill item of the first work item holding the quota item (by code or by id, with its
  // library); with PreferMeasure, the first such bill item that is a measure item wins.
  TQdk_gb_TQDZM* GetFit_QDZM(const std::string& ZMBH, int32_t DekId, bool PreferMeasure);
  TQdk_gb_TQDZM* GetFit_QDZM(int32_t ZMID, int32_t DekId, bool PreferMeasure);
  bool CheckIsCSQDZYGC(const std::string& ZMBH);
  bool CheckIsCSQDZYGC(int32_t ZMID, int32_t DekId);

  // Parses every work item's quota items once into its ZMGCList.
  void LoadQDZMGC();
  // Writing quota-item lines back into gb_TQDZMGC (refuses values the packed form cannot hold).
  void WriteZYGC(TQdk_gb_TQDZY* QDZY, const TDekObjList& List);
  void WriteZYGC(TQdk_gb_TQDZM* QDZM, const TDekObjList& List);
  // Replaces the line with the same quota item (ZMID, or ZMBH when ByCode) and library, or
  // appends a copy.
  void WriteZYGC(TQdk_gb_TQDZY* QDZY, const TQdk_gb_TQDZMGC& Line, bool ByCode);

protected:
  const std::vector<TDekTableDef>& TableDefs() const override;
  bool DoSaveToFile(const std::string& FileName) override;
  bool BuiltInTable(int32_t Index, TDekObjList& List) override;
  TCustomObjectClass DetailClass(const std::string& ChildTable) override;

private:
  template <class Has> TQdk_gb_TQDZM* FitQDZM(Has&& HasItem, bool PreferMeasure);
  std::unique_ptr<TDekObjList> FQDZMs_BH;
};

void GetQDZMGCList(TQdkProject& Prj, TQdk_gb_TQDZM* QDZM, TDekObjList& List, bool OwnsObjects = true);
// The work item's quota items, optionally only those of a code and / or a library (0: any).
void GetZYGCList(TQdkProject& Prj, TQdk_gb_TQDZY* QDZY, TDekObjList& List, bool OwnsObjects = true,
                 const std::string& ZMBH = std::string(), int32_t DekId = 0);
// The work items of a bill item (the list does not own them); Director: only those directly
// under it (PID 0).
void GetZYList(TQdkProject& Prj, TQdk_gb_TQDZM* QDZM, TDekObjList& List);
void GetZYListDirectorToQDZM(TQdkProject& Prj, TQdk_gb_TQDZM* QDZM, TDekObjList& List);
bool QDZYHaveZMGC(TQdkProject& Prj, TQdk_gb_TQDZY* QDZY, const std::string& ZMBH);
bool QDZYHaveZMGC(TQdkProject& Prj, TQdk_gb_TQDZY* QDZY, int32_t ZMID, int32_t DekId);
bool QDZYHaveZMGC(TQdkProject& Prj, TQdk_gb_TQDZY* QDZY, const std::string& ZMBH, int32_t DekId);
// Descriptions of a feature of a bill item (by ZMID, or by code when ZMID is 0): the pieces
// of the feature row's own text ("|"-separated, new records the list owns), else those of
// the feature dictionary.
void GetTZMSList(TQdkProject& Prj, const std::string& ZMBH, int32_t ZMID, int32_t dict_XMTZ_ID, TDekObjList& List);
// The dictionary descriptions listed in dict_TZMS_IDS (the list does not own them).
void GetTZMSList(TQdkProject& Prj, TQdk_gb_dict_XMTZ* dict_XMTZ, TDekObjList& List, bool Clear = true);
// The feature rows of a bill item (the list does not own them).
void GetZMXMTZList(TQdkProject& Prj, int32_t ZMID, TDekObjList& List);

}  // namespace sharert
