#include "Share/project/uProjectData.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Share/project/uProjectLoader.h"
#include "Share/project/uProjectSaver.h"
#include "Share/project/uSaveThread.h"
#include "Share/storage/KvnDatabase.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "Share/core/uCommon.h"
#include "Share/core/uZELKConst.h"
#include "Share/core/uZELKError.h"
#include "Share/platform/Library.h"
#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"

namespace sharert {

std::string Project_Version_Cur;

// ---------------------------------------------------------------------------------------------
// The table registry

namespace {

struct TTableDef {
  const char* TableName;
  TCustomObjectClass (*ClassType)();
  const char* ListPropName;  // "" for a detail table
};

// The storage tables of a unit project, in their registration order. The names are the
// stored forms, mixed case included.
const TTableDef kProjectTables[] = {
    {"TBlobMng", &TBlobMng::StaticClass, "BlobMngList"},
    {"TCalPriceExpr", &TPriceExpr::StaticClass, "PriceExprList"},
    {"TCalPriceExprDetail", &TPriceExprDetail::StaticClass, ""},
    {"TCompQtyExpr", &TCompQtyExpr::StaticClass, "CompQtyExprList"},
    {"TGLDECompQtyExpr", &TCompQtyExpr::StaticClass, "GLDECompQtyExprList"},
    {"TDetailTableInfo", &TDetailTableInfo::StaticClass, "DetailTableInfoList"},
    {"TDocMng", &TDocMng::StaticClass, "DocMngList"},
    {"TExamGLJ", &TExamGLJ::StaticClass, "ExamGLJList"},
    {"TExamZGJCL", &TExamZGJCL::StaticClass, "ExamZGJCLList"},
    {"TExamJGCL", &TExamJGCL::StaticClass, "ExamJGCLList"},
    {"TExamYGCL", &TExamYGCL::StaticClass, "ExamYGCLList"},
    {"TFeeFile", &TFee::StaticClass, ""},
    {"TFeeFileGLJHZ", &TFeeFileGljhz::StaticClass, ""},
    {"TFeeFileMng", &TFeeMng::StaticClass, "FeeMngList"},
    {"TGLJGC", &TGLJGC::StaticClass, ""},
    {"TPriceAnalysisDetail", &TXMJJ_PrcAnal::StaticClass, ""},
    {"TGLJHZ", &TGLJHZ::StaticClass, "GLJHZList"},
    {"TGLJPHB", &TGLJPHB::StaticClass, ""},
    {"TJXZM", &TJXZM::StaticClass, "JXZMList"},
    {"TJXZM_GLDE", &TJXZM_GLDE::StaticClass, "JXZM_GLDEList"},
    {"TJXZMGC", &TJXZMGC::StaticClass, ""},
    {"TMarketPrice", &TMarketPrice::StaticClass, "BaseMarketPriceList"},
    {"TUsingMarketPrice", &TMarketPrice::StaticClass, "UsingMarketPriceList"},
    {"TMarketPriceDate", &TMktPrcRange::StaticClass, "MktPrcRanges"},
    {"TMarketPriceFile", &TMktPrcFile::StaticClass, "MktPrcFiles"},
    {"TPriceAnalysis", &TPriceAnal::StaticClass, ""},
    {"TpriceAnalysisMng", &TPrcAnalMng::StaticClass, "PrcAnalMngList"},
    {"TPrjAddInfo", &TPrjAddInfo::StaticClass, "PrjAddInfoList"},
    {"TPrjInfo", &TPrjInfo::StaticClass, ""},
    {"TPrjOption", &TPrjOption::StaticClass, "PrjOptionList"},
    {"TPrjPhase", &TPrjPhase::StaticClass, "PrjPhaseList"},
    {"TPrjPhaseFeeFile", &TPrjPhaseFeeFile::StaticClass, "PrjPhaseFeeFileList"},
    {"TPrjPhaseGLJHZ", &TPrjPhaseGLJHZ::StaticClass, "PrjPhaseGLJHZList"},
    {"TPrjPhaseMarketPriceDate", &TPrjPhaseMarketPriceDate::StaticClass, "PrjPhaseMarketPriceDateList"},
    {"TPrjPhaseMarketPriceFile", &TPrjPhaseMarketPriceFile::StaticClass, "PrjPhaseMarketPriceFileList"},
    {"TPrjPhaseXMJJ", &TPrjPhaseXMJJ::StaticClass, "PrjPhaseXMJJList"},
    {"TReformInfo", &TReformInfo::StaticClass, "ReformInfoList"},
    {"TSCHZ", &TSCHZ::StaticClass, "SCHZList"},
    {"TUserGLJFL", &TUserGLJFL::StaticClass, "UserGLJFLList"},
    {"TUserGLJFLDetail", &TUserGLJFLDetail::StaticClass, "UserGLJFLDetailList"},
    {"TVERSION", &TVersion::StaticClass, ""},
    {"TXMJJ", &TXMJJ::StaticClass, "XMJJList"},
    {"TXMJJ_DELX", &TXMJJ_DELX::StaticClass, "XMJJ_DELXList"},
    {"TXMJJ_Fee", &TXMJJ_Fee::StaticClass, "XMJJ_FeeList"},
    {"TXMJJ_GLFL", &TXMJJ_GLFL::StaticClass, "XMJJ_GLFLList"},
    {"TXMJJ_JXDE", &TXMJJ_JXDE::StaticClass, "XMJJ_JXDEList"},
    {"TXMJJ_SM", &TXMJJ_SM::StaticClass, "XMJJ_SMList"},
    {"TXMJJKJ", &TXMJJKJ::StaticClass, "XMJJKJList"},
    {"TXMTZ", &TXMTZ::StaticClass, ""},
    {"TZNHSDetail", &TZNHSDetail::StaticClass, ""},
    {"TTCGLJ", &TGLJHZ::StaticClass, "TCGLJList"},
    {"TTCGLJ_QF", &TGLJHZ_CalExpr::StaticClass, "TCGLJ_QFList"},
    {"Zb_FBGC", &TFBGC::StaticClass, "FBGCList"},
    {"ZB_FBGC_GLZM", &TFBGC_GLZM::StaticClass, ""},
    {"Zb_FBGCZX", &TFBGCZX::StaticClass, ""},
    {"Zb_FY", &TFY::StaticClass, "FYList"},
    {"Zb_GCTP", &TGCTP::StaticClass, "GCTPList"},
    {"ZB_GCTZ", &TGCTZ::StaticClass, "GCTZList"},
    {"Zb_GLJFL", &TGLJFL::StaticClass, "GLJFLList"},
    {"ZB_GLJFL_GLZM", &TGLJFL_GLZM::StaticClass, ""},
    {"ZB_XMJJ", &TZB_XMJJ::StaticClass, ""},
    {"Zb_ZBGL", &TZBGL::StaticClass, "ZBGLList"},
    {"Zb_ZBMS", &TZBMS::StaticClass, ""},
    {"Zb_ZYGLJ", &TZYGLJ::StaticClass, "ZYGLJList"},
    {"Zb_ZYXM", &TZYXM::StaticClass, "ZYXMList"},
    {"Zb_Txmjj", &TZb_Txmjj::StaticClass, "Zb_TxmjjList"},
    {"Zb_ZYTree", &TZb_ZYTree::StaticClass, "ZYTreeList"},
    {"Zb_PrefPrj", &TReferencePrj::StaticClass, "RefPrjList"},
    {"TGLJHZ_CalExpr", &TGLJHZ_CalExpr::StaticClass, "GLJHZ_CalExprList"},
    {"TAuditGLJHZ", &TAuditGLJHZ::StaticClass, "AuditGLJHZList"},
    {"TAuditXMJJ", &TAuditXMJJ::StaticClass, "AuditXMJJList"},
    {"TAuditFee", &TAuditFee::StaticClass, "AuditFeeList"},
    {"Zb_TZMain", &TTZMain::StaticClass, "TZMainList"},
    {"Zb_TZDetail", &TTZDetail::StaticClass, "TZDetailList"},
    {"Zb_ZD", &TZBZD::StaticClass, "ZBZDList"},
    {"ZB_PrjOption", &TPrjOption::StaticClass, "ZBOptionList"},
};
static_assert(std::size(kProjectTables) == 76, "a unit project has 76 tables");

std::unique_ptr<TPrjTableList> g_PrjTables;

}  // namespace

TCustomObjList* TPrjTable::ObjList(const TProjectData* Project) const {
  if (ListPropName.empty() || !Project) return nullptr;
  if (TCustomObjList* l = GetPublishedList(Project, ListPropName)) return l;
  return ZbObjList(Project->ZBPrjData());
}

TCustomObjList* TPrjTable::ZbObjList(const TZBPrjData* Data) const {
  if (ListPropName.empty() || !Data) return nullptr;
  return GetPublishedList(Data, ListPropName);
}

TPrjTable* TPrjTableList::AddTable(std::string TableName, TCustomObjectClass ClassType, std::string ListPropName) {
  auto t = std::make_unique<TPrjTable>();
  t->TableName = std::move(TableName);
  t->ClassType = ClassType;
  t->ListPropName = std::move(ListPropName);
  FItems.push_back(std::move(t));
  return FItems.back().get();
}

TPrjTable* TPrjTableList::GetPrjTable(std::string_view Name) const {
  for (const auto& t : FItems)
    if (SameText(t->TableName, Name)) return t.get();
  return nullptr;
}

TCustomObjList* TPrjTableList::GetPrjObjList(const TProjectData* Project, std::string_view Name) const {
  TPrjTable* t = GetPrjTable(Name);
  return t ? t->ObjList(Project) : nullptr;
}

TCustomObjList* TPrjTableList::GetZbPrjObjList(const TZBPrjData* Data, std::string_view Name) const {
  TPrjTable* t = GetPrjTable(Name);
  return t ? t->ZbObjList(Data) : nullptr;
}

TPrjTable* TPrjTableList::Rows(int32_t Index) const {
  if (Index < 0 || Index >= Count()) throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[size_t(Index)].get();
}

void TPrjTableList::SetRows(int32_t Index, TPrjTable* Table) {
  if (Index < 0 || Index >= Count()) {
    delete Table;
    throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
  }
  FItems[size_t(Index)].reset(Table);
}

void TPrjTableList::SortByMasterDetail() {
  std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) {
    return CompareText(a->ListPropName, b->ListPropName) > 0;
  });
}

void TPrjTableList::RegisterProjectTables() {
  for (const TTableDef& d : kProjectTables) AddTable(d.TableName, d.ClassType(), d.ListPropName);
  SortByMasterDetail();
}

TPrjTableList& Prj_Tables() {
  if (!g_PrjTables) InitializeLibrary();
  // Asked for after the library stopped: built again for the caller.
  if (!g_PrjTables) uprojectdata_unit::Init();
  return *g_PrjTables;
}

namespace uprojectdata_unit {

void Init() {
  if (g_PrjTables) return;
  auto t = std::make_unique<TPrjTableList>();
  t->RegisterProjectTables();
  g_PrjTables = std::move(t);
}

void Fin() {
  MsgOut("uProjectData finalization");
  g_PrjTables.reset();
  Project_Version_Cur.clear();
  MsgOut("uProjectData finalization...end");
}

}  // namespace uprojectdata_unit

// ---------------------------------------------------------------------------------------------
// Services

namespace {
TProjectServices* g_Services = nullptr;
}

TProjectServices* ProjectServices() { return g_Services; }

TProjectServices* SetProjectServices(TProjectServices* Services) {
  TProjectServices* old = g_Services;
  g_Services = Services;
  return old;
}

void TProjectServices::Missing(const char* Service) {
  throw EZELKError::OfClass("TProjectServices", Service, std::string("未提供服务: ") + Service);
}

TBaseDekPrj* TProjectServices::GetSysDek(int32_t) { Missing("GetSysDek"); }
TBaseDekPrj* TProjectServices::GetSysDekEx(int32_t) { Missing("GetSysDekEx"); }
TSysProject* TProjectServices::GetSysProject() { Missing("GetSysProject"); }
std::string TProjectServices::GetTemplateFileName(int32_t) { Missing("GetTemplateFileName"); }
std::unique_ptr<IXXJFileSet> TProjectServices::NewXXJFileSet() { Missing("NewXXJFileSet"); }
void TProjectServices::InitParamXMJJPriceInfo(TParamXMJJ&, int32_t) { Missing("InitParamXMJJPriceInfo"); }
bool TProjectServices::GetBgtRuleRows(int32_t, int32_t, std::vector<TBgtRuleRow>&) { return false; }

namespace {
TProjectServices& Services(const char* Service) {
  if (!g_Services) {
    static TProjectServices none;
    return none;  // every request of the default raises the missing-service error
  }
  (void)Service;
  return *g_Services;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Object kinds

namespace {

struct TKindDef {
  const char* PropName;  // the published property; null for a kind without a list
  const char* Name;      // its name in messages
};

constexpr std::array<TKindDef, kPrjObjKinds> kPrjKinds{{
    {nullptr, "UIState"},
    {nullptr, "PrjInfo"},
    {"XMJJList", "XMJJList"},
    {"GLJHZList", "GLJHZList"},
    {"FeeMngList", "FeeMngList"},
    {"PrjAddInfoList", "PrjAddInfoList"},
    {"XMJJ_SMList", "XMJJ_SMList"},
    {"ReformInfoList", "ReformInfoList"},
    {"CompQtyExprList", "CompQtyExprList"},
    {"UserGLJFLList", "UserGLJFLList"},
    {"SCHZList", "SCHZList"},
    {"ExamGLJList", "ExamGLJList"},
    {"PrjOptionList", "PrjOptionList"},
    {nullptr, "ZBPrjData"},
    {"PrjPhaseList", "PrjPhaseList"},
    {"PrjPhaseFeeFileList", "PrjPhaseFeeFileList"},
    {"PrjPhaseGLJHZList", "PrjPhaseGLJHZList"},
    {"PrjPhaseXMJJList", "PrjPhaseXMJJList"},
    {"PrcAnalMngList", "PrcAnalMngList"},
    {"PriceExprList", "PriceExprList"},
    {"XMJJ_DELXList", "XMJJ_DELXList"},
    {nullptr, ""},
    {"JXZMList", "JXZMList"},
    {"JXZM_GLDEList", "JXZM_GLDEList"},
    {"XMJJ_JXDEList", "XMJJ_JXDEList"},
    {"UserGLJFLDetailList", "UserGLJFLDetailList"},
    {"ExamZGJCLList", "ExamZGJCLList"},
    {"BaseMarketPriceList", "MarketPriceList"},
    {"MktPrcFiles", "MktPrcFiles"},
    {"MktPrcRanges", "MktPrcRanges"},
    {nullptr, ""},
    {nullptr, ""},
    {"XMJJKJList", "XMJJKJList"},
    {"XMJJ_GLFLList", "XMJJ_GLFLList"},
    {"XMJJ_FeeList", "XMJJ_FeeList"},
    {"GLJHZ_CalExprList", "GLJHZ_CalExprList"},
    {"AuditGLJHZList", "AuditGLJHZList"},
    {"AuditXMJJList", "AuditXMJJList"},
    {"AuditFeeList", "AuditFeeList"},
    {"ExamJGCLList", "ExamJGCLList"},
    {"UsingMarketPriceList", "UsingMarketPriceList"},
    {"TCGLJList", "TCGLJList"},
    {"TCGLJ_QFList", "TCGLJ_QFList"},
    {"ExamYGCLList", "ExamYGCLList"},
}};

constexpr int32_t kKindUIState = 0, kKindPrjInfo = 1, kKindXMJJ = 2, kKindGLJHZ = 3, kKindFeeMng = 4,
                  kKindZBPrjData = 13, kKindJXZM = 22;

bool SingleKind(int32_t Kind) { return Kind == kKindUIState || Kind == kKindPrjInfo || Kind == kKindZBPrjData; }

void CloneRows(const TCustomObjList& Source, TCustomObjList& Dest) {
  Dest.SetCapacity(Dest.Count() + Source.Count());
  for (TCustomObject* o : Source)
    if (o) Dest.Insert(Dest.Count(), static_cast<const TBaseUndoObject*>(o)->Clone());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TProjectData

TProjectData::TProjectData()
    : FPrjInfo(new TPrjInfo()),
      FXMJJList(new TXMJJList()),
      FGLJHZList(new TGLJHZList()),
      FFeeMngList(new TFeeMngList()),
      FPrcAnalMngList(new TPrcAnalMngList()),
      FPriceExprList(new TPriceExprList()),
      FPrjOptionList(new TPrjOptionList()),
      FSCHZList(new TSCHZList()),
      FJXZMList(new TJXZMList()),
      FJXZM_GLDEList(new TJXZM_GLDEList()),
      FXMJJ_JXDEList(new TXMJJ_JXDEList()),
      FUserGLJFLList(new TUserGLJFLList()),
      FUserGLJFLDetailList(new TUserGLJFLDetailList()),
      FPrjAddInfoList(new TPrjAddInfoList()),
      FPrjPhaseList(new TPrjPhaseList()),
      FPrjPhaseFeeFileList(new TPrjPhaseFeeFileList()),
      FPrjPhaseGLJHZList(new TPrjPhaseGLJHZList()),
      FPrjPhaseXMJJList(new TPrjPhaseXMJJList()),
      FXMJJ_SMList(new TXMJJ_SMList()),
      FCompQtyExprList(new TCompQtyExprList()),
      FGLDECompQtyExprList(new TCompQtyExprList()),
      FVersion(new TVersion()),
      FDocMngList(new TDocMngList()),
      FExamGLJList(new TExamGLJList()),
      FExamZGJCLList(new TExamZGJCLList()),
      FExamJGCLList(new TExamJGCLList()),
      FExamYGCLList(new TExamYGCLList()),
      FReformInfoList(new TReformInfoList()),
      FUsingMarketPriceList(new TMarketPriceList()),
      FXMJJ_DELXList(new TXMJJ_DELXList()),
      FXMJJ_PrcAnalList(new TXMJJ_PrcAnalList()),
      FXMJJKJList(new TXMJJKJList()),
      FMktPrcFiles(new TMktPrcFileList()),
      FMktPrcRanges(new TMktPrcRangeList()),
      FXMJJ_GLFLList(new TXMJJ_GLFLList()),
      FZBPrjData(new TZBPrjData(this)),
      FDetailTableInfoList(new TDetailTableInfoList()),
      FXMJJ_FeeList(new TXMJJ_FeeList()),
      FPrjPhaseMarketPriceDateList(new TPrjPhaseMarketPriceDateList()),
      FPrjPhaseMarketPriceFileList(new TPrjPhaseMarketPriceFileList()),
      FBlobMngList(new TBlobMngList()),
      FGLJHZ_CalExprList(new TGLJHZ_CalExprList()),
      FAuditGLJHZList(new TAuditGLJHZList()),
      FAuditXMJJList(new TAuditXMJJList()),
      FAuditFeeList(new TAuditFeeList()),
      FBorrowDEZMAdjustList(new TBorrowDEZMAdjustList()),
      FBaseMarketPriceList(new TMarketPriceList()),
      FTCGLJList(new TGLJHZList()),
      FTCGLJ_QFList(new TGLJHZ_CalExprList()),
      FUIState(new TUIState()),
      FJXDEList(new TJXDEList()),
      FSystemVarList(new TSystemVarList()),
      FPriceMapList(new TPriceMapList()),
      FSpeciaFeeList(new TSpeciaFeeList()) {
  BindKinds();
}

TProjectData::~TProjectData() {
  UnLockPrjFile();
  FXXJFiles.reset();
  FObjectList.Clear();
  if (!FWorkingCopy.empty()) std::remove(FWorkingCopy.c_str());
}

void TProjectData::DeclareProperties(TPropDeclarer<TProjectData>& d) {
  d.Prop("PrjInfo", &TProjectData::FPrjInfo);
  d.Prop("XMJJList", &TProjectData::FXMJJList);
  d.Prop("GLJHZList", &TProjectData::FGLJHZList);
  d.Prop("FeeMngList", &TProjectData::FFeeMngList);
  d.Prop("PrcAnalMngList", &TProjectData::FPrcAnalMngList);
  d.Prop("PriceExprList", &TProjectData::FPriceExprList);
  d.Prop("PrjOptionList", &TProjectData::FPrjOptionList);
  d.Prop("SCHZList", &TProjectData::FSCHZList);
  d.Prop("JXZMList", &TProjectData::FJXZMList);
  d.Prop("JXZM_GLDEList", &TProjectData::FJXZM_GLDEList);
  d.Prop("XMJJ_JXDEList", &TProjectData::FXMJJ_JXDEList);
  d.Prop("UserGLJFLList", &TProjectData::FUserGLJFLList);
  d.Prop("UserGLJFLDetailList", &TProjectData::FUserGLJFLDetailList);
  d.Prop("PrjAddInfoList", &TProjectData::FPrjAddInfoList);
  d.Prop("PrjPhaseList", &TProjectData::FPrjPhaseList);
  d.Prop("PrjPhaseFeeFileList", &TProjectData::FPrjPhaseFeeFileList);
  d.Prop("PrjPhaseGLJHZList", &TProjectData::FPrjPhaseGLJHZList);
  d.Prop("PrjPhaseXMJJList", &TProjectData::FPrjPhaseXMJJList);
  d.Prop("XMJJ_SMList", &TProjectData::FXMJJ_SMList);
  d.Prop("CompQtyExprList", &TProjectData::FCompQtyExprList);
  d.Prop("GLDECompQtyExprList", &TProjectData::FGLDECompQtyExprList);
  d.Prop("Version", &TProjectData::FVersion);
  d.Prop("DocMngList", &TProjectData::FDocMngList);
  d.Prop("ExamGLJList", &TProjectData::FExamGLJList);
  d.Prop("ExamZGJCLList", &TProjectData::FExamZGJCLList);
  d.Prop("ExamJGCLList", &TProjectData::FExamJGCLList);
  d.Prop("ExamYGCLList", &TProjectData::FExamYGCLList);
  d.Prop("ReformInfoList", &TProjectData::FReformInfoList);
  d.Prop("UsingMarketPriceList", &TProjectData::FUsingMarketPriceList);
  d.Prop("XMJJ_DELXList", &TProjectData::FXMJJ_DELXList);
  d.Prop("XMJJ_PrcAnalList", &TProjectData::FXMJJ_PrcAnalList);
  d.Prop("XMJJKJList", &TProjectData::FXMJJKJList);
  d.Prop("MktPrcFiles", &TProjectData::FMktPrcFiles);
  d.Prop("MktPrcRanges", &TProjectData::FMktPrcRanges);
  d.Prop("XMJJ_GLFLList", &TProjectData::FXMJJ_GLFLList);
  d.Prop("ZBPrjData", &TProjectData::FZBPrjData);
  d.Prop("DetailTableInfoList", &TProjectData::FDetailTableInfoList);
  d.Prop("XMJJ_FeeList", &TProjectData::FXMJJ_FeeList);
  d.Prop("PrjPhaseMarketPriceDateList", &TProjectData::FPrjPhaseMarketPriceDateList);
  d.Prop("PrjPhaseMarketPriceFileList", &TProjectData::FPrjPhaseMarketPriceFileList);
  d.Prop("BlobMngList", &TProjectData::FBlobMngList);
  d.Prop("GLJHZ_CalExprList", &TProjectData::FGLJHZ_CalExprList);
  d.Prop("AuditGLJHZList", &TProjectData::FAuditGLJHZList);
  d.Prop("AuditXMJJList", &TProjectData::FAuditXMJJList);
  d.Prop("AuditFeeList", &TProjectData::FAuditFeeList);
  d.Prop("BorrowDEZMAdjustList", &TProjectData::FBorrowDEZMAdjustList);
  d.Prop("BaseMarketPriceList", &TProjectData::FBaseMarketPriceList);
  d.Prop("TCGLJList", &TProjectData::FTCGLJList);
  d.Prop("TCGLJ_QFList", &TProjectData::FTCGLJ_QFList);
}

void TProjectData::BindKinds() {
  for (size_t k = 0; k < kPrjKinds.size(); ++k) {
    if (!kPrjKinds[k].PropName) continue;
    FKinds[k] = GetPublishedList(this, kPrjKinds[k].PropName);
    if (!FKinds[k]) throw Exception(std::string("TProjectData: no list ") + kPrjKinds[k].PropName);
  }
}

void TProjectData::SetPrjFile(const std::string& Value) {
  // Paths are compared exactly: on this file system "A.zky" and "a.zky" are two files, and
  // keeping the old spelling would send the next save to the other one.
  FPrjFile = Value;
}

void TProjectData::SetModified(bool Value) {
  FModified = Value;
  if (Value) FPrjOptionList->MakePrjOption("optPrjDataCalculated")->SetBoolValue(false);
}

void TProjectData::FreeCompanions() {
  FSndPrj.reset();
  FOldPrj1.reset();
  FOldPrj2.reset();
}

// ---- undo interface ----

TCustomObjList* TProjectData::KindList(int32_t Kind) const {
  return Kind >= 0 && Kind < kPrjObjKinds ? FKinds[size_t(Kind)] : nullptr;
}

std::string TProjectData::KindName(int32_t Kind) {
  return Kind >= 0 && Kind < kPrjObjKinds ? kPrjKinds[size_t(Kind)].Name : "";
}

int32_t TProjectData::ObjectCount(int32_t Kind) const {
  if (Kind < 0 || Kind >= kPrjObjKinds) RaiseUndoError("Error ListIndex..");
  if (SingleKind(Kind)) return 1;
  TCustomObjList* l = FKinds[size_t(Kind)];
  return l ? l->Count() : 0;
}

TBaseUndoObject* TProjectData::GetObject(int32_t Kind, int32_t Index) const {
  switch (Kind) {
    case kKindUIState: return FUIState.get();
    case kKindPrjInfo: return FPrjInfo.get();
    case kKindZBPrjData: return FZBPrjData.get();
  }
  TCustomObjList* l = KindList(Kind);
  if (!l) RaiseUndoError("Error ListIndex");
  return static_cast<TBaseUndoObject*>(l->GetItem(Index));
}

void TProjectData::AddListObject(int32_t Kind, int32_t Index, TBaseUndoObject* Child) {
  TCustomObjList* l = KindList(Kind);
  if (!l) {
    delete Child;
    RaiseUndoError("no such listname");
  }
  // A record put back by undo may come from a copy whose rows resolve resources elsewhere.
  switch (Kind) {
    case kKindXMJJ:
      if (auto* x = dynamic_cast<TXMJJ*>(Child)) x->GLJGCList()->SetGLJHZList(FGLJHZList.get());
      break;
    case kKindGLJHZ:
      if (auto* g = dynamic_cast<TGLJHZ*>(Child))
        for (TCustomObject* o : *g->PHBList()) static_cast<TGLJPHB*>(o)->SetGLJHZList(FGLJHZList.get());
      break;
    case kKindFeeMng:
      if (auto* f = dynamic_cast<TFeeMng*>(Child)) f->FeeFileGLJHZList()->SetGLJHZList(FGLJHZList.get());
      break;
    case kKindJXZM:
      if (auto* j = dynamic_cast<TJXZM*>(Child)) j->JXZMGCList()->SetGLJHZList(FGLJHZList.get());
      break;
  }
  AddListObjectAt(*l, Index, Child);
}

void TProjectData::DeleteListObject(int32_t Kind, int32_t Index, int32_t ObjectId) {
  TCustomObjList* l = KindList(Kind);
  if (!l) RaiseUndoError("no such listname");
  DeleteListObjectById(*l, Index, ObjectId, "DeleteListObject ", KindName(Kind));
}

void TProjectData::ExchangeListObject(int32_t Kind, int32_t ObjectId, int32_t NewIndex) {
  TCustomObjList* l = KindList(Kind);
  if (!l) RaiseUndoError("no such listname");
  ExchangeListObjectById(*l, ObjectId, NewIndex, KindName(Kind));
}

void TProjectData::AddPartPrepareObjects() {
  TUndoManager* m = UndoManager();
  for (int32_t k = 0; k < kPrjObjKinds; ++k) {
    if (k == kKindXMJJ || k == kKindZBPrjData) continue;
    for (int32_t i = 0, n = ObjectCount(k); i < n; ++i)
      if (TBaseUndoObject* o = GetObject(k, i)) m->PreparedObjects.Add(o);
  }
}

// ---- tables ----

TBaseUndoObject* TProjectData::NewObject(TCustomObjectClass ClassType) {
  TGLJHZList* summary = FGLJHZList.get();
  if (ClassType == TGLJGC::StaticClass()) return new TGLJGC(summary);
  if (ClassType == TGLJPHB::StaticClass()) return new TGLJPHB(summary);
  if (ClassType == TFeeFileGljhz::StaticClass()) return new TFeeFileGljhz(summary);
  if (ClassType == TJXZMGC::StaticClass()) return new TJXZMGC(summary);
  if (ClassType && ClassType->InheritsFrom(TBaseUndoObject::StaticClass()) && ClassType->Factory)
    return static_cast<TBaseUndoObject*>(ClassType->Create());
  throw Exception("TProjectData.NewObject Error: unknow class type");
}

TCustomObjList* TProjectData::ListByTable(const std::string& TableName, bool& Temporary) {
  if (TCustomObjList* l = Prj_Tables().GetPrjObjList(this, TableName)) {
    Temporary = false;
    return l;
  }
  Temporary = true;
  auto r = std::make_unique<TCustomObjList>(false);
  auto gather = [&r](const TCustomObjList* Source) {
    if (Source)
      for (TCustomObject* o : *Source) r->Add(o);
  };
  // The item detail lists are made on first use; gathering must not make them all.
  auto details = [this, &gather](int32_t Kind) {
    for (TCustomObject* o : *FXMJJList) gather(static_cast<TXMJJ*>(o)->PeekDetail(Kind));
  };
  const std::string& n = TableName;
  if (SameText(n, "TPrjInfo")) {
    r->Add(FPrjInfo.get());
  } else if (SameText(n, "TVERSION")) {
    r->Add(FVersion.get());
  } else if (SameText(n, "TCalPriceExprDetail")) {
    for (TCustomObject* o : *FPriceExprList) gather(static_cast<TPriceExpr*>(o)->PriceExprDetailList());
  } else if (SameText(n, "TFeeFile")) {
    for (TCustomObject* o : *FFeeMngList) gather(static_cast<TFeeMng*>(o)->FeeList());
  } else if (SameText(n, "TFeeFileGLJHZ")) {
    for (TCustomObject* o : *FFeeMngList) gather(static_cast<TFeeMng*>(o)->FeeFileGLJHZList());
  } else if (SameText(n, "TGLJGC")) {
    details(0);
  } else if (SameText(n, "TXMTZ")) {
    details(1);
  } else if (SameText(n, "TZNHSDetail")) {
    details(2);
  } else if (SameText(n, "TGLJPHB")) {
    for (TCustomObject* o : *FGLJHZList) gather(static_cast<TGLJHZ*>(o)->PHBList());
  } else if (SameText(n, "TJXZMGC")) {
    for (TCustomObject* o : *FJXZMList) gather(static_cast<TJXZM*>(o)->JXZMGCList());
  } else if (SameText(n, "TPriceAnalysis")) {
    for (TCustomObject* o : *FPrcAnalMngList) gather(static_cast<TPrcAnalMng*>(o)->PriceAnalList());
  } else if (SameText(n, "TPriceAnalysisDetail")) {
    for (TCustomObject* o : *FXMJJList) {
      auto* x = static_cast<TXMJJ*>(o);
      TCustomObjList* rows = x->PeekDetail(3);
      if (!rows) continue;
      for (TCustomObject* row : *rows) static_cast<TXMJJ_PrcAnal*>(row)->XMJJ_ID = x->ID();
      gather(rows);
    }
  } else if (SameText(n, "ZB_FBGC_GLZM") || SameText(n, "ZB_XMJJ") || SameText(n, "Zb_FBGCZX") ||
             SameText(n, "ZB_GLJFL_GLZM") || SameText(n, "Zb_ZBMS")) {
    bool temp = true;
    TCustomObjList* zb = FZBPrjData->ListByTable(n, temp);
    gather(zb);
    if (temp) delete zb;
  }
  return r.release();
}

void TProjectData::ClearProjectData() {
  TPrjTableList& tables = Prj_Tables();
  for (int32_t i = 0; i < tables.Count(); ++i) {
    TPrjTable* t = tables.Rows(i);
    if (t->ListPropName.empty()) continue;
    TCustomObjList* l = t->ObjList(this);
    if (!l) throw Exception("project list is nil");
    l->Clear();
  }
  FPrjInfo->ClearPropValue();
  FVersion->ClearPropValue();
  FZBPrjData->ClearPrjData();
}

void TProjectData::ClearAuditData() {
  FAuditGLJHZList->Clear();
  FAuditXMJJList->Clear();
  FAuditFeeList->Clear();
  for (TCustomObject* o : *FXMJJList) {
    auto* x = static_cast<TXMJJ*>(o);
    x->AuditStatus = 0;
    std::string label;
    label.reserve(x->ReformLabel.size());
    for (char c : x->ReformLabel)
      if (c != 'B' && c != 'b') label += c;
    x->ReformLabel = label;
    ClearSPYJ(x->ID());
  }
  for (TCustomObject* o : *FGLJHZList) static_cast<TGLJHZ*>(o)->AuditStatus = 0;
  FPrjInfo->AuditStatus = 0;
}

void TProjectData::CheckFB() {
  for (TCustomObject* o : *FXMJJList) {
    auto* x = static_cast<TXMJJ*>(o);
    if (x->ZMLX == int32_t(ZMLX_FB) && x->FBID == 1) return;
  }
  auto* x = new TXMJJ();
  x->SetID(FXMJJList->NewID());
  x->SetPID(0);
  x->ZMMC = "分部工程";
  x->ZMLX = ZMLX_FB;
  x->FBID = 1;
  x->Sequence = 1;
  x->LRSX = 1;
  x->Show = true;
  x->Visible = true;
  FXMJJList->Add(x);
}

std::string SortModeToStr(const TSortMode& Mode) {
  std::string s = Mode.Mode == 1 ? "[ZJSX]" : "[LRSX]";
  if (Mode.C) s += "[C]";
  if (Mode.Z) s += "[Z]";
  if (Mode.J) s += "[J]";
  if (Mode.Flag == 1) s += "[1]";
  return s;
}

TSortMode StrToSortMode(std::string_view Value) {
  TSortMode m;
  std::string v = UpperCase(Value);
  auto has = [&v](const char* Tag) { return v.find(Tag) != std::string::npos; };
  m.Mode = has("[ZJSX]") ? 1 : 0;
  m.C = has("[C]");
  m.Z = has("[Z]");
  m.J = has("[J]");
  m.Flag = has("[1]") ? 1 : 0;
  return m;
}

TSortMode TProjectData::GetSortMode() const { return StrToSortMode(FPrjOptionList->GetStrValue("optSortMode")); }

void TProjectData::UpdateSortMode(const TSortMode& Mode) {
  FPrjOptionList->MakePrjOption("optSortMode")->SetValue(SortModeToStr(Mode));
}

std::string TProjectData::GetSPYJ(int32_t ItemId) const {
  TXMJJ_SM* sm = FXMJJ_SMList->GetXMJJ_SM(ItemId);
  if (!sm) return "";
  const std::string& c = sm->ReformComment;
  size_t open = c.find('{');
  if (open == std::string::npos) return "";
  size_t close = c.find('}', open + 1);
  return c.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

std::string TProjectData::WriteSPYJ(int32_t ItemId, const std::string& Text) {
  TXMJJ_SM* sm = FXMJJ_SMList->GetXMJJ_SM(ItemId);
  if (!sm) {
    sm = new TXMJJ_SM();
    sm->ID = ItemId;
    FXMJJ_SMList->Add(sm);
  }
  std::string c = sm->ReformComment.substr(0, sm->ReformComment.find('{'));
  if (!c.empty()) c += "\r\n";
  if (!Text.empty()) c += "{" + Text + "}";
  sm->ReformComment = c;
  return c;
}

void TProjectData::ClearSPYJ(int32_t ItemId) {
  if (TXMJJ_SM* sm = FXMJJ_SMList->GetXMJJ_SM(ItemId)) {
    size_t open = sm->ReformComment.find('{');
    if (open != std::string::npos) sm->ReformComment.erase(open);
  }
}

std::string TProjectData::GetRolName() const { return FPrjInfo->AuditRole != 0 ? "审核" : "编制"; }

// ---- libraries ----

TBaseDekPrj* TProjectData::GetDekPrj() const { return Services("GetSysDekEx").GetSysDekEx(FPrjInfo->DEKID); }

TBaseDekPrj* TProjectData::GetQdkPrj() const { return Services("GetSysDek").GetSysDek(FPrjInfo->QDKID); }

TBaseDekPrj* TProjectData::GetEditDekPrj() const { return Services("GetSysDek").GetSysDek(FEditDekID); }

TSysProject* TProjectData::GetSysProject() { return Services("GetSysProject").GetSysProject(); }

std::string TProjectData::GetTemplateFile() const {
  int32_t lib = QD_JJFFs.Contains(FPrjInfo->BudgetMethod) ? FPrjInfo->QDKID : FPrjInfo->DEKID;
  return Services("GetTemplateFileName").GetTemplateFileName(lib);
}

void TProjectData::ReloadBgtRule() {
  for (TCustomObject* o : *FFeeMngList) LoadBgtRuleList(*static_cast<TFeeMng*>(o));
}

// ---- fees ----

TPriceExpr* TProjectData::GetDefFeePrcExpr() const {
  return sharert::GetDefFeePrcExpr(*FFeeMngList, *FPriceExprList, FPrjInfo->BudgetRule, FPrjInfo->DEKID);
}

int32_t TProjectData::GetDefFeePrcExprID() const {
  TPriceExpr* e = GetDefFeePrcExpr();
  return e ? e->ID : -1;
}

// ---- contents and documents ----

TBlobMng* TProjectData::BlobMng(int32_t Id, bool Load) {
  TBlobMng* b = FBlobMngList->FindBlobMng(Id);
  if (b && Load && !b->Content) {
    auto content = std::make_unique<TMemoryStream>();
    if (!FWorkingCopy.empty()) TProjectLoader(this, FWorkingCopy).LoadBlobStream(Id, *content);
    content->SetPosition(0);
    b->Content = std::move(content);
  }
  return b;
}

void TProjectData::FreeDynamicData() {
  for (TCustomObject* o : *FBlobMngList) static_cast<TBlobMng*>(o)->Content.reset();
}

void TProjectData::RemoveDocMng(TDocMng* Doc) {
  if (!Doc) return;
  for (int32_t i = FBlobMngList->Count() - 1; i >= 0; --i)
    if (FBlobMngList->Rows(i)->BlobID == Doc->ContentID) {
      FBlobMngList->Delete(i);
      break;
    }
  FDocMngList->Remove(Doc);
}

void TProjectData::ClearDocMngList() {
  while (FDocMngList->Count() > 0) RemoveDocMng(FDocMngList->Rows(FDocMngList->Count() - 1));
}

TDocMng* TProjectData::CloneDocMng(TProjectData& Source, const TDocMng& Doc, int32_t Id) {
  auto* copy = static_cast<TDocMng*>(Doc.DoClone());
  copy->ID = Id != 0 ? Id : FDocMngList->NewId();
  copy->ContentID = 0;
  TBlobMng* content = Doc.ContentID != 0 ? Source.BlobMng(Doc.ContentID, true) : nullptr;
  if (content && content->Content) {
    auto* blob = new TBlobMng();
    blob->BlobID = FBlobMngList->NewId();
    blob->LoadContentFromStream(content->Content.get());
    FBlobMngList->Add(blob);
    copy->ContentID = blob->BlobID;
  }
  FDocMngList->Add(copy);
  return copy;
}

// ---- market prices ----

void TProjectData::RefreshMarketPriceDekList() {
  FMarketPriceDekList.Clear();
  for (const TMarketPriceList* list : {FBaseMarketPriceList.get(), FUsingMarketPriceList.get()})
    for (TCustomObject* o : *list) {
      std::vector<std::string> pieces;
      DivStrToList(static_cast<TMarketPrice*>(o)->DEKID, ",", pieces, false);
      for (std::string& p : pieces) {
        p = Trim(p);
        if (!p.empty() && FMarketPriceDekList.IndexOf(p) < 0) FMarketPriceDekList.Add(p);
      }
    }
}

void TProjectData::LoadXXJFile() {
  std::unique_ptr<IXXJFileSet> set = FXXJFiles ? std::move(FXXJFiles) : Services("NewXXJFileSet").NewXXJFileSet();
  set->Clear();
  for (TCustomObject* o : *FMktPrcFiles) {
    auto* f = static_cast<TMktPrcFile*>(o);
    set->AddFile(f->FileName);
    int32_t i = set->Count() - 1;
    if (set->HasFile(i)) set->SetTermInfos(i, f->Value);
  }
  FXXJFiles = std::move(set);
}

bool TProjectData::NeedReloadXXJFile() const {
  if (!FXXJFiles || FXXJFiles->Count() != FMktPrcFiles->Count()) return true;
  for (int32_t i = 0; i < FMktPrcFiles->Count(); ++i) {
    auto* f = static_cast<TMktPrcFile*>(FMktPrcFiles->GetItem(i));
    if (FXXJFiles->FileName(i) != f->FileName || FXXJFiles->GetTermInfos(i) != f->Value) return true;
  }
  return false;
}

// ---- variable-structure detail tables ----

namespace {
constexpr const char* kPrcAnalStructon =
    "{ID||PID||OrderCode||GLJBH||FeeName||Unit||Comment||Visible||VarCode||FeeExpr||Tariff||Fee||TariffExpr||"
    "Sequence}";
}

void TProjectData::InitDetailTableInfo() {
  FDetailTableInfoList->Clear();
  auto* info = new TDetailTableInfo();
  info->TableName = "TXMJJ_PrcAnal";
  info->Structon = kPrcAnalStructon;
  FDetailTableInfoList->Add(info);
}

std::string TProjectData::DetailTableStructon(std::string_view TableName) {
  return SameText(TableName, "TXMJJ_PrcAnal") ? kPrcAnalStructon : "";
}

// ---- copies and roles ----

// Copies every table of Source but the blobs, the table descriptions and the documents. The
// rows that resolve resources are pointed at this project's summary, except in an undo
// snapshot: its copies must keep resolving against the live project, which outlives them.
void TProjectData::CopyTablesFrom(const TProjectData& Source) {
  const bool snapshot = Source.Manager() && Source.Manager()->Working;
  FUIState.reset(static_cast<TUIState*>(Source.FUIState->Clone()));
  FPrjInfo.reset(static_cast<TPrjInfo*>(Source.FPrjInfo->Clone()));
  FVersion.reset(static_cast<TVersion*>(Source.FVersion->Clone()));
  std::unique_ptr<TZBPrjData> zb(static_cast<TZBPrjData*>(Source.FZBPrjData->Clone()));
  zb->SetOwner(this);
  FZBPrjData = std::move(zb);

  FXMJJList->CloneItemsFrom(*Source.FXMJJList);
  for (const TPropInfo* p : GetPublishedProps(StaticClass())) {
    if (p->ObjectKind != TPropObjectKind::pokList) continue;
    if (SameText(p->Name, "XMJJList") || SameText(p->Name, "BlobMngList") || SameText(p->Name, "DetailTableInfoList") ||
        SameText(p->Name, "DocMngList"))
      continue;
    CloneRows(*p->Access->GetList(&Source), *p->Access->GetList(this));
  }
  if (!snapshot) {
    TGLJHZList* summary = FGLJHZList.get();
    FXMJJList->SetGLJHZList(summary);
    FGLJHZList->RelinkMixRatios();
    FTCGLJList->RelinkMixRatios();
    for (TCustomObject* o : *FFeeMngList) static_cast<TFeeMng*>(o)->FeeFileGLJHZList()->SetGLJHZList(summary);
    for (TCustomObject* o : *FJXZMList) static_cast<TJXZM*>(o)->JXZMGCList()->SetGLJHZList(summary);
  }
  FEditDekID = Source.FEditDekID;
  FMarketPriceDekList.Assign(Source.FMarketPriceDekList);
  BindKinds();
}

TBaseUndoObject* TProjectData::DoClone() const {
  auto copy = std::make_unique<TProjectData>();
  copy->CopyTablesFrom(*this);
  return copy.release();
}

TProjectData* TProjectData::CloneEx() const {
  std::unique_ptr<TProjectData> copy(static_cast<TProjectData*>(Clone()));
  if (FSndPrj) copy->FSndPrj.reset(FSndPrj->CloneEx());
  if (FOldPrj1) copy->FOldPrj1.reset(FOldPrj1->CloneEx());
  if (FOldPrj2) copy->FOldPrj2.reset(FOldPrj2->CloneEx());
  CloneRows(*FBlobMngList, *copy->FBlobMngList);
  CloneRows(*FDetailTableInfoList, *copy->FDetailTableInfoList);
  CloneRows(*FDocMngList, *copy->FDocMngList);
  CloneRows(*FZBPrjData->GCTPList(), *copy->FZBPrjData->GCTPList());
  return copy.release();
}

void TProjectData::SwitchToVARN() {
  FreeCompanions();
  ClearAuditData();
  FVersion->FileType = "Zky4";
}

// ---- review copies ----

void TProjectData::SaveAsAuditPrjFin(std::unique_ptr<TProjectData>& Project, const std::string& Path) {
  if (!Project || Project->FPrjInfo->AuditRole == 0 || !Project->FSndPrj)
    throw Exception("SaveAsAuditPrjFin: 只有审核工程才能转成终审");
  TProjectData& prj = *Project;
  std::unique_ptr<TProjectData> submitted = std::move(prj.FSndPrj);
  submitted->FreeCompanions();
  std::unique_ptr<TProjectData> reviewed(prj.CloneEx());
  reviewed->FreeCompanions();
  for (TCustomObject* o : *prj.FXMJJList) {
    auto* x = static_cast<TXMJJ*>(o);
    x->AuditStatus = 0;
    x->AuditRemark.clear();
  }
  for (TCustomObject* o : *prj.FGLJHZList) {
    auto* r = static_cast<TGLJHZ*>(o);
    r->AuditStatus = 0;
    r->AuditRemark.clear();
  }
  prj.FPrjInfo->AuditStatus = 2;
  prj.FOldPrj1.reset();
  prj.FOldPrj2.reset();
  SaveAsAuditPrj(Project, false);
  Project->FOldPrj1 = std::move(submitted);
  Project->FOldPrj2 = std::move(reviewed);
  // The copies are plain projects now (their files carry no companion of their own).
  for (TProjectData* c : {Project->FSndPrj.get(), Project->FOldPrj1.get(), Project->FOldPrj2.get()})
    c->FVersion->FileType = "Zky4";
  if (Path.empty())
    Project->Save();
  else
    Project->SaveAs(Path);
}

void TProjectData::SaveAsAuditPrj(std::unique_ptr<TProjectData>& Project, bool Restart) {
  if (!Project) return;
  if (Restart) {
    LoadByAuditRole(Project, 0);
    Project->ClearAuditData();
    Project->FreeCompanions();
  }
  TProjectData& prj = *Project;
  prj.FSndPrj.reset(prj.CloneEx());
  TProjectData& snd = *prj.FSndPrj;
  prj.FPrjInfo->AuditRole = 1;

  // Every item, resource and fee row starts linked to itself. The lists were emptied, so the
  // links are appended directly: each item is in exactly one of them.
  prj.FAuditXMJJList->Clear();
  prj.FAuditGLJHZList->Clear();
  prj.FAuditFeeList->Clear();
  int32_t seq = 1;
  for (TCustomObject* o : *snd.FXMJJList) {
    auto* link = new TAuditXMJJ();
    link->SndID = link->AudID = static_cast<TXMJJ*>(o)->ID();
    link->Sequence = seq++;
    prj.FAuditXMJJList->Add(link);
  }
  for (TCustomObject* o : *snd.FGLJHZList) {
    auto* r = static_cast<TGLJHZ*>(o);
    auto* link = new TAuditGLJHZ();
    link->SrcBH = link->AuditBH = r->GLJBH;
    link->SrcGYF = link->AuditGYF = r->GYF;
    prj.FAuditGLJHZList->Add(link);
  }
  for (TCustomObject* o : *snd.FFeeMngList)
    for (TCustomObject* f : *static_cast<TFeeMng*>(o)->FeeList()) {
      auto* fee = static_cast<TFee*>(f);
      auto* link = new TAuditFee();
      link->SrcFeeFileID = link->AuditFeeFileId = fee->FeeFileID;
      link->SrcId = link->AuditId = fee->ID;
      prj.FAuditFeeList->Add(link);
    }
  for (TCustomObject* o : *prj.FXMJJList) {
    std::string& label = static_cast<TXMJJ*>(o)->ReformLabel;
    size_t p = label.find('P');
    if (p != std::string::npos) label.erase(p, 1);
  }
  prj.FVersion->FileType = "Zel4";

  if (prj.FPrjOptionList->GetStrValue("optOrderCodeMode") != "1") {
    std::vector<TXMJJ*> items;
    for (TCustomObject* o : *snd.FXMJJList) {
      auto* x = static_cast<TXMJJ*>(o);
      if (x->FBID == 1 || x->FBID == 5 || x->FBID == 6) items.push_back(x);
    }
    std::stable_sort(items.begin(), items.end(), [](TXMJJ* a, TXMJJ* b) { return a->Sequence < b->Sequence; });
    std::map<int32_t, int32_t> counter;  // per parent
    for (TXMJJ* x : items) x->OrdCode = std::to_string(++counter[x->PID()]);
  }
  snd.FreeCompanions();
}

void TProjectData::LoadByAuditRole(std::unique_ptr<TProjectData>& Project, int32_t Role) {
  if (!Project || !Project->FSndPrj || Project->FPrjInfo->AuditRole == Role) return;
  TProjectData& prj = *Project;
  TProjectData& snd = *prj.FSndPrj;
  snd.FAuditXMJJList->Clear();
  for (TCustomObject* o : *prj.FAuditXMJJList) {
    auto* l = static_cast<TAuditXMJJ*>(o);
    auto* c = new TAuditXMJJ();
    c->SndID = l->AudID;
    c->AudID = l->SndID;
    c->Sequence = l->Sequence;
    snd.FAuditXMJJList->Add(c);
  }
  snd.FAuditFeeList->Clear();
  for (TCustomObject* o : *prj.FAuditFeeList) {
    auto* l = static_cast<TAuditFee*>(o);
    auto* c = new TAuditFee();
    c->SrcFeeFileID = l->AuditFeeFileId;
    c->SrcId = l->AuditId;
    c->AuditFeeFileId = l->SrcFeeFileID;
    c->AuditId = l->SrcId;
    snd.FAuditFeeList->Add(c);
  }
  std::unique_ptr<TProjectData> other(prj.FSndPrj.release());
  other->FSndPrj = std::move(Project);
  if (other->FPrjFile.empty()) other->FPrjFile = other->FSndPrj->FPrjFile;
  Project = std::move(other);
}

void TProjectData::LoadXMJJAudit() {
  if (!FSndPrj) return;
  TProjectData& snd = *FSndPrj;
  TGLJHZList* summary = FGLJHZList.get();
  // A summary record the review lacks comes over from the submitted copy.
  auto takeResource = [&](const std::string& Code, int32_t Gyf) -> TGLJHZ* {
    if (TGLJHZ* r = summary->Get_GLJHZ(Code, Gyf)) return r;
    TGLJHZ* src = snd.FGLJHZList->Get_GLJHZ(Code, Gyf);
    if (!src) return nullptr;
    auto* copy = static_cast<TGLJHZ*>(src->DoClone());
    summary->Add(copy);
    return copy;
  };
  for (TCustomObject* o : *snd.FXMJJList) {
    auto* c = static_cast<TXMJJ*>(o);
    TAuditXMJJ* link = FAuditXMJJList->FindBySndID(c->ID());
    if (!link || link->AudID == 0) {
      TXMJJ* same = FXMJJList->Get_XMJJ(c->ID());
      if (same && !SameText(same->CKZMBH, c->CKZMBH) && !SameText(same->ZMMC, c->ZMMC)) continue;
      if (!link) {
        link = new TAuditXMJJ();
        FAuditXMJJList->Add(link);
      }
      link->SndID = link->AudID = c->ID();
      TAuditXMJJ* mirror = snd.FAuditXMJJList->FindBySndID(c->ID());
      if (!mirror) {
        mirror = new TAuditXMJJ();
        snd.FAuditXMJJList->Add(mirror);
      }
      mirror->SndID = mirror->AudID = c->ID();
    }
    TXMJJ* a = FXMJJList->Get_XMJJ(link->AudID);
    if (!a) {
      a = static_cast<TXMJJ*>(c->DoClone());
      a->DWGCL = 0;
      a->GCL = 0;
      a->DJ.fill(0);
      a->HJ.fill(0);
      a->AuditStatus = 1;
      c->AuditStatus = 1;
      for (TCustomObject* g : *a->GLJGCList()) {
        auto* gc = static_cast<TGLJGC*>(g);
        gc->SetGLJHZList(summary);
        if (TGLJHZ* r = takeResource(gc->GLJBH, gc->GYF))
          for (TCustomObject* p : *r->PHBList())
            takeResource(static_cast<TGLJPHB*>(p)->PHBCL_BH, static_cast<TGLJPHB*>(p)->PHBCL_GYF);
      }
      FXMJJList->Add(a);
    }
    a->SetAuditXMJJ(c);
    c->SetAuditXMJJ(a);
  }
  FXMJJList->SetGLJHZList(summary);
  summary->RelinkMixRatios();
}

void TProjectData::ChangeBudgetMethod() {
  if (OnBudgetMethodChanged) OnBudgetMethodChanged(*this);
}

}  // namespace sharert

// ---------------------------------------------------------------------------------------------
// Files

namespace sharert {

namespace {

// Releases the project file's lock for the duration of a save and takes it again after.
class TLockPause {
public:
  explicit TLockPause(TProjectData& P) : FP(P), FWasLocked(P.PrjFileLocked()) { FP.UnLockPrjFile(); }
  ~TLockPause() {
    if (!FWasLocked) return;
    try {
      FP.LockPrjFile();
    } catch (const std::exception& e) {
      MsgOut(std::string("LockPrjFile: ") + e.what());
    }
  }

private:
  TProjectData& FP;
  bool FWasLocked;
};

void SetAddInfo(TPrjAddInfoList& List, const char* Name, const std::string& Value) {
  for (TCustomObject* o : List) {
    auto* r = static_cast<TPrjAddInfo*>(o);
    if (r->PID == 0 && r->Name == Name) {
      r->Value = Value;
      return;
    }
  }
}

void CheckGuid(TPrjInfo& Info) {
  Info.GuidInfo = Trim(Info.GuidInfo);
  if (Info.GuidInfo.empty()) Info.GuidInfo = platform::NewGuidString();
}

void RemoveFile(std::string& Path) {
  if (!Path.empty()) std::remove(Path.c_str());
  Path.clear();
}

}  // namespace

void TProjectData::StampModifyDate() { SetAddInfo(*FPrjAddInfoList, "修改日期", TodayText("%Y-%m-%d")); }

void TProjectData::StampBudgetDate() {
  if (isDEDQ(FPrjInfo->DEKID, 1001)) SetAddInfo(*FPrjAddInfoList, "编制日期", TodayText("%Y年%m月%d日"));
}

void TProjectData::MakeWorkingCopy() {
  std::string copy = platform::TempFolder() + platform::NewGuidString();
  platform::CopyFileKeepTime(FPrjFile, copy);
  RemoveFile(FWorkingCopy);
  FWorkingCopy = copy;
}

void TProjectData::LoadFromFile(const std::string& Path, TProgressEvent Progress, bool LoadDynamic,
                                const std::string& TableName, bool ClearFirst) {
  // The container is opened and checked before anything is cleared: a file that is no
  // project leaves the project as it was.
  TProjectLoader loader(this, Path);
  loader.OnProgress = std::move(Progress);
  if (ClearFirst) ClearProjectData();
  if (TableName.empty())
    loader.LoadData();
  else
    loader.LoadData(TableName);
  if (LoadDynamic) loader.LoadDynamicData();
  CheckGuid(*FPrjInfo);
  SetPrjFile(Path);
  MakeWorkingCopy();
}

void TProjectData::LoadFromMemory(TMemoryStream& Stream) {
  TProjectLoader loader(this, Stream);
  ClearProjectData();
  loader.LoadData();
  loader.LoadDynamicData();
  CheckGuid(*FPrjInfo);
}

void TProjectData::LoadSndPrjFromFile(const std::string& Path) {
  TProjectLoader loader(this, Path);
  loader.TableSuffix = "_Zky";
  ClearProjectData();
  loader.LoadData();
  CheckGuid(*FPrjInfo);
}

void TProjectData::SaveTo(const std::string& Path, TProgressEvent Progress) {
  StampModifyDate();
  TLockPause pause(*this);
  TProjectSaver saver(this);
  saver.OnProgress = std::move(Progress);
  saver.TemplateFlag = FIsTemplate;
  saver.SaveToFile(Path);
}

void TProjectData::Save(TProgressEvent Progress) {
  if (FPrjFile.empty()) throw Exception("TProjectData.Save: 工程没有文件名");
  TLockPause pause(*this);
  StampBudgetDate();
  // The new file replaces the project file only once it is complete; a failure raises and
  // leaves the file, the working copy and Modified as they were.
  SaveTo(FPrjFile, std::move(Progress));
  MakeWorkingCopy();
  FModified = false;
}

void TProjectData::SaveAs(const std::string& Path, TProgressEvent Progress) {
  TLockPause pause(*this);
  SaveTo(Path, std::move(Progress));
  SetPrjFile(Path);
  MakeWorkingCopy();
  FModified = false;
}

void TProjectData::SaveByThread() {
  StampBudgetDate();
  DoSaveProjectInThread(*this);
  FModified = false;
}

std::unique_ptr<TFileDB> TProjectData::SaveToFileDB() {
  StampModifyDate();
  TLockPause pause(*this);
  TProjectSaver saver(this);
  saver.TemplateFlag = FIsTemplate;
  return saver.SaveAsMemory();
}

void TProjectData::LockPrjFile() {
  if (FLockFd >= 0 || FPrjFile.empty()) return;
  int fd = ::open(FPrjFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EStreamError("Cannot open file \"" + FPrjFile + "\". " + std::strerror(errno));
  // A shared advisory lock: any number of readers, and CheckPrjFileLocked elsewhere sees it.
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    int e = errno;
    ::close(fd);
    throw EStreamError("Cannot lock file \"" + FPrjFile + "\". " + std::strerror(e));
  }
  FLockFd = fd;
}

void TProjectData::UnLockPrjFile() {
  if (FLockFd < 0) return;
  ::close(FLockFd);  // closing drops the lock
  FLockFd = -1;
}

bool TProjectData::CheckPrjFileLocked(const std::string& Path) {
  int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return locked;
}

bool TProjectData::CheckPrjFileModified() const {
  struct stat a {}, b {};
  if (::stat(FPrjFile.c_str(), &a) != 0 || ::stat(FWorkingCopy.c_str(), &b) != 0) return true;
  return a.st_mtim.tv_sec != b.st_mtim.tv_sec || a.st_mtim.tv_nsec != b.st_mtim.tv_nsec;
}

void TProjectData::LoadTemplatePrjData() {
  FTemplatePrj.reset();
  std::string file = GetTemplateFile();
  auto t = std::make_unique<TProjectData>();
  t->SetIsTemplate(true);
  t->LoadFromFile(file, {}, true);
  FTemplatePrj = std::move(t);
}

void TProjectData::SaveTemplatePrjData() {
  if (FTemplatePrj) FTemplatePrj->Save();
}

}  // namespace sharert

namespace sharert {

void TParamXMJJ::InitPriceInfo(int32_t DekId) { Services("InitParamXMJJPriceInfo").InitParamXMJJPriceInfo(*this, DekId); }

}  // namespace sharert
