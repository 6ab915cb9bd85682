// An open quota library (".dek"): its tables read on demand into lists of TDek_ records, the
// code indexes of items and resources, and the look-ups the pricing code uses (items, region
// prices with the region-1 fall-back, compositions, resources, options, dictionaries). Child
// rows (prices, composition lines, components, conversion steps, tariffs) live packed in a
// string column of their parent; look-ups that return one hand it to the caller.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Share/libraries/BaseDekClasses.h"
#include "Share/libraries/DekObjects.h"
#include "Share/libraries/uDekClasses.h"

namespace sharert {

class TASQLite3DB;

// The tables of a quota library, in property order.
#define SHARERT_DEK_TABLES(T)                                                                        \
  T(TAQWMSGQFBZ) T(TBudgetRule) T(TBudgetRuleDetail) T(TDEZM) T(TDEZM_DJ) T(TDEZM_DXXS) T(TDEZM_GLDE) \
  T(TDEZM_JX) T(TDEZM_NCFJSB) T(TDekOption) T(TDetailTableInfo) T(TFeeFile) T(TFeeFileTariff)        \
  T(TFeeFrameFile) T(TFeeFrameMng) T(TFeeFrameTariff) T(TGLJFL) T(TGLJXXJ) T(TGLJXXJGL) T(TGLJZM)     \
  T(TGLJZM_CalExpr) T(TGLJZM_DJ) T(TGLXS_Detail) T(TGLXS_Group) T(TGLZMGC) T(TGLZMKC) T(TJXSZ)       \
  T(TPageSetupField) T(TPageSetupRec) T(TPriceAnalysis) T(TQdzy) T(TRptDataSource) T(TRptHeadnote)   \
  T(TRptSystemVar) T(TVersion) T(TXXJ) T(TZD) T(TZD_BorrowDEZMAdjust) T(TZD_DELX) T(TZHDEXX) T(TZJMC) \
  T(TZMGC) T(TZNHS) T(TZNHSMS) T(TcompCalMethod) T(TcompCalParams) T(TpriceAnalysisMng)               \
  T(TpriceAnalysisRelate) T(TpriceAnalysisTariff) T(TpriceAnalysis_DEZM) T(TwageAdjustPlan)          \
  T(TwageAdjustPlanDetail) T(tfymb_flfltj) T(tfymb_flms) T(tzd_lx_table_field)

// A list of region ids (duplicates are looked up once).
using TDQIDs = std::vector<int32_t>;

class TDekProject : public TBaseDekPrj {
public:
  TDekProject();
  ~TDekProject() override;

  enum TTable : int32_t {
#define SHARERT_DEK_TABLE_ENUM_(Name) dt##Name,
    SHARERT_DEK_TABLES(SHARERT_DEK_TABLE_ENUM_)
#undef SHARERT_DEK_TABLE_ENUM_
  };
  // GetTDEZMs(), GetTGLJZMs(), ...: the table's list, read on first call.
#define SHARERT_DEK_TABLE_GETTER_(Name) \
  TDekObjList* Get##Name##s() { return List(dt##Name); }
  SHARERT_DEK_TABLES(SHARERT_DEK_TABLE_GETTER_)
#undef SHARERT_DEK_TABLE_GETTER_

  void DefaultSort(TDekObjList& List, int32_t TableIndex) override;

  std::string DetailTableStructon(const std::string& TableName) override;

  // ---- code indexes (non-owning, sorted by ZMBH, rebuilt after the list changes) ----
  TDekObjList* GetTDEZMs_BH();
  TDekObjList* GetTGLJZMs_BH();

  // ---- quota items ----
  TDek_TDEZM* Get_DEZM(int32_t ID);
  // By code (case-blind). The first such look-up before the table is read makes only the
  // record it returns (FindUnread); later ones use the code index.
  TDek_TDEZM* Get_DEZM(const std::string& ZMBH);
  TDek_TDEZM* Get_DEZM(const std::string& ZMBH, int32_t SpecialtyTypeChild);
  // Items of the four (five when the last is not empty) codes, in that order, each once.
  void GetDEBySmartBH(const std::string& BH1, const std::string& BH2, const std::string& BH3,
                      const std::string& BH4, const std::string& BH5, TDekObjList& List);
  TDek_TDEZM_JX* Get_DEZM_JX(const std::string& ZMBH);
  TDek_TDEZM_JX* Get_DEZM_JX(const std::string& ZMBH, int32_t SpecialtyTypeChild);
  std::string GetSeedZMBH_DE(int32_t SpecialtyTypeChild);
  bool isDENeedZNHS(const std::string& ZMBH, int32_t SpecialtyTypeChild);
  bool HasGLDE(int32_t DEZM_ID);
  // The related-item templates usable for the item: TDEZM_GLDE rows with that DEZM_ID, and
  // the TDEZM_GLDE rows whose DEZM_ID is 0 and whose JSGZ lists the item's id; the first.
  TDek_TDEZM_GLDE* GetAvailbleGLDEMB(int32_t DEZM_ID);
  TDek_TZHDEXX* Get_ZHDEXX(TDek_TDEZM* DEZM);
  TDek_TZNHS* Get_ZNHS(int32_t ID);

  // ---- item prices per region (rows handed to the caller) ----
  TDek_TDEZM_DJ* Get_DEZM_DJ(TDek_TDEZM* DEZM, int32_t DQID);
  TDek_TDEZM_DJ* Get_DEZM_DJ(const std::string& ZMBH, int32_t DQID);
  TDek_TDEZM_DJ* Get_DEZM_DJ(int32_t ID, int32_t DQID);
  double Get_DEZM_DJ_DJ(TDek_TDEZM* DEZM, int32_t DQID);
  TDek_TDEZM_DJ* Get_DEZM_DJ_First(TDek_TDEZM* DEZM);
  bool Have_DEZM_DJ(TDek_TDEZM* DEZM, int32_t DQID);
  void Filter_DEZM_DJ(TDek_TDEZM* DEZM, int32_t DQID);
  void WriteDEZM_DJ(const TDek_TDEZM_DJ& Row, TDek_TDEZM* DEZM);
  void WriteDEZM_DJ(const TDekObjList& List, TDek_TDEZM* DEZM);

  // ---- item compositions ----
  // Lines of the region or of every region (-1); all lines when none is left.
  void GetDEZM_ZMGC(TDek_TDEZM* DEZM, int32_t DQID, bool Clear, TDekObjList& List);
  TDek_TZMGC* Get_ZMGC(TDek_TDEZM* DEZM, const std::string& ZMBH, int32_t DQID);
  TDek_TZMGC* Get_ZMGC(const std::string& DEZMBH, const std::string& GLJBH);
  void WriteDEZM_ZMGC(const TDek_TZMGC& Line, TDek_TDEZM* DEZM);
  void WriteDEZM_ZMGC(const TDek_TZMGC& Line, const std::string& ZMBH, TDek_TDEZM* DEZM);
  void WriteDEZM_ZMGC(const TDekObjList& List, TDek_TDEZM* DEZM);
  // The lines whose LX marks a quota item (ZMLX_DE) used inside the item.
  void GetSubDEZM(TDek_TDEZM* DEZM, TDekObjList& List);

  // ---- resources ----
  // By code, as Get_DEZM(ZMBH).
  TDek_TGLJZM* Get_GLJZM(const std::string& ZMBH);
  TDek_TGLJZM* Get_GLJZM(int32_t ID);
  TDek_TGLJZM* Get_GLJZM(const TDek_TZMGC& Line);
  TDek_TGLJZM_DJ* Get_GLJZM_DJ(TDek_TGLJZM* GLJZM, int32_t DQID);
  TDek_TGLJZM_DJ* Get_GLJZM_DJ(const std::string& ZMBH, int32_t DQID);
  double Get_GLJZM_DEDJ(TDek_TGLJZM* GLJZM, int32_t DQID);
  TDek_TGLJZM_DJ* Get_GLJZM_DJ_First(TDek_TGLJZM* GLJZM);
  bool Have_GLJZM_DJ(TDek_TGLJZM* GLJZM, int32_t DQID);
  void Filter_GLJZM_DJ(TDek_TGLJZM* GLJZM, int32_t DQID);
  void WriteGLJZM_DJ(const TDek_TGLJZM_DJ& Row, TDek_TGLJZM* GLJZM);
  void WriteGLJZM_DJ(const TDekObjList& List, TDek_TGLJZM* GLJZM);
  void WriteGLJZM_DJ(int32_t DQID, double DEDJ, TDek_TGLJZM* GLJZM);
  // Components of a mixed resource of the region (or every region, -1); all when none left.
  void GetGLJZMGC(TDek_TGLJZM* GLJZM, int32_t DQID, bool Clear, TDekObjList& List);
  TDek_TGLZMGC* Get_GLZMGC(const std::string& GLJBH, const std::string& ComponentBH);
  void WriteGLZMGC(const TDek_TGLZMGC& Line, TDek_TGLJZM* GLJZM);
  void WriteGLZMGC(const TDek_TGLZMGC& Line, const std::string& ZMBH, TDek_TGLJZM* GLJZM);
  void WriteGLZMGC(const TDekObjList& List, TDek_TGLJZM* GLJZM);

  // ---- computing objects (the caller owns them) ----
  TDezm* MakeDEZM(int32_t DQID, TDek_TDEZM* DEZM);
  TGljzm* MakeGLJZM(int32_t DQID, TDek_TGLJZM* GLJZM, bool NeedPrice, bool NeedComponentPrices);

  // ---- fees and price analysis ----
  TDek_TFeeFile* Get_FeeFile(int32_t FeeFileID);
  TDek_TFeeFrameFile* Get_FeeFrameFile(int32_t FeeFrameID, const std::string& VarCode);
  TDek_TFeeFrameFile* Get_FeeFrameFile(int32_t FeeFrameID, int32_t ID);
  // The fee line of the frame with the variable code, else of the frame's parent frames.
  TDek_TFeeFrameFile* Get_FeeFrameFileEx(int32_t FeeFrameID, const std::string& VarCode);
  TDek_TFeeFrameMng* Get_FeeFrameMng(int32_t FeeFrameID);
  TDek_TpriceAnalysisMng* Get_PriceAnalysisMng(int32_t ID);
  TDek_TBudgetRule* Get_BudgetRule(int32_t BudgetRule);
  // Lines of the fee frame in Sequence order (the list does not own them).
  void GetFeeFileFrameList(int32_t FeeFrameID, TDekObjList& List);
  void GetFeeFileTariff(TDek_TFeeFile* FeeFile, TDekObjList& List);
  void GetFeeFrameTariff(TDek_TFeeFrameFile* Line, TDekObjList& List);
  void GetPriceAnalysisTariff(TDek_TPriceAnalysis* Line, TDekObjList& List);
  // The items listed (comma-separated ids) in a fee line's DEZM_IDS.
  void GetFrameFileDEZM(TDek_TFeeFrameFile* Line, TDekObjList& List);
  // The related items of an item (TDEZM_GLDE rows by DEZM_ID, their GLDE_ID items).
  void GetGLDE_DEZM(int32_t DEZM_ID, TDekObjList& List);
  // The conversion rules listed in an item's ZnhsIDS.
  void GetDEZM_ZNHS(TDek_TDEZM* DEZM, TDekObjList& List);
  void GetZNHSMS(TDek_TZNHS* ZNHS, TDekObjList& List);
  void WriteFeeFileTariff(const TDekObjList& List, TDek_TFeeFile* FeeFile);
  void WriteFeeFrameTariff(const TDekObjList& List, TDek_TFeeFrameFile* Line);
  void WritePriceAnalysisTariff(const TDekObjList& List, TDek_TPriceAnalysis* Line);
  void WriteZNHSMS(const TDekObjList& List, TDek_TZNHS* ZNHS);

  // ---- dictionaries and settings ----
  std::string GetDictItemName(int32_t LX, int32_t DM);
  // ZWMC of every entry of the dictionary, with its DM, in list order.
  void GetDictItems(std::vector<std::pair<std::string, int32_t>>& Items, int32_t LX);
  int32_t GetDictItemDM(int32_t LX, const std::string& Name);  // -1 when absent
  TDek_TZD* GetFirstDict(int32_t LX);
  // The dictionary entries of a kind (the list does not own them).
  void DictList(int32_t LX, TDekObjList& List);
  // LXMC of the resource classes, in list order.
  void GetGLLXItems(TStringList& Items);
  TDek_TZD* Get_ZD(int32_t LX, int32_t DM);
  TDek_tzd_lx_table_field* Get_zd_Lx_Table_Field(int32_t DM);
  TDek_TZJMC* Get_ZJMC(int32_t ID);
  TDek_TZJMC* GetZJMC(const std::string& Code);  // by JDQXZ
  TDek_TGLJFL* Get_GLJFL(int32_t ID);
  TDek_TXXJ* Get_XXJ(int32_t ID, int32_t Year);
  std::string GetJXSZ_ZMBH(int32_t LX, int32_t ID);
  // DM of the fee-category dictionary (LX) entry whose ZWMC is Name; -1 when absent.
  int32_t GetZYFYDM(int32_t LX, const std::string& Name);
  // Field names of a page-setup table that carry a calculation (CalExpr not blank).
  void GetXSHSFields(int32_t TableID, TStringList& Fields);
  TDek_TPageSetupField* GetFieldFormat(int32_t TableID, const std::string& FieldName);
  // Forgets the page-setup lists so that they are read again from the file.
  void ReLoadFieldFormat();
  std::string DekOptionAsString(const std::string& VarCode);
  bool DekOptionAsBoolean(const std::string& VarCode);
  // Positions of the chapter levels "1", "2", "3" in the version row's ZJJG; -1 when absent.
  std::array<int32_t, 3> ChapterInfo();
  double GetWagePlanRGDJ(int32_t PlanID, const std::string& GLJBH, double Default, double& TZZ);

  // ---- export ----
  // Rows of the named tables into the SQLite tables of the same names (emptied first).
  void SaveToSQLite(const std::string& FileName, const std::vector<std::string>& TableNames);
  void SaveToSQLite(TASQLite3DB& DB, const std::vector<std::string>& TableNames);

protected:
  const std::vector<TDekTableDef>& TableDefs() const override;
  bool DoSaveToFile(const std::string& FileName) override;
  void DoAfterLoad() override;
  bool BuiltInTable(int32_t Index, TDekObjList& List) override;

private:
  template <class Row> Row* RegionRow(const std::string& Text, const char* ChildTable, int32_t DQID);

  std::unique_ptr<TDekObjList> FDEZMs_BH;
  std::unique_ptr<TDekObjList> FGLJZMs_BH;
};

// Positions of the chapter levels "1", "2", "3" among the integer pieces of a ZJJG text.
std::array<int32_t, 3> ChapterInfoOf(const std::string& ZJJG);
// Value of the first option row (VarCode, Value) whose code matches case-blind; "" if none.
std::string OptionValue(TDekObjList& Options, const std::string& VarCode);

// Fills List (owns-objects switch OwnsObjects) with the item's price rows: all of them, or the
// one row of each region id given (each id once).
void GetDEZM_DJ(TDekProject& Prj, TDek_TDEZM* DEZM, TDekObjList& List, const TDQIDs& DQIDs = {},
                bool OwnsObjects = true);
void GetDEZM_ZMGC(TDekProject& Prj, TDek_TDEZM* DEZM, TDekObjList& List, bool OwnsObjects = true);
void GetGLJZM_DJ(TDekProject& Prj, TDek_TGLJZM* GLJZM, TDekObjList& List, const TDQIDs& DQIDs = {},
                 bool OwnsObjects = true);
// The resource's default price for the region: its own row wins over the region-1 row.
bool GetGLJZM_DEDJ(TDekProject& Prj, TDek_TGLJZM* GLJZM, int32_t DQID, double& DEDJ);
void GetGLJZMGC(TDekProject& Prj, TDek_TGLJZM* GLJZM, TDekObjList& List, bool OwnsObjects = true);

}  // namespace sharert
