// The storage tables of a unit project, one row each, in registration order. Every place that
// knows the tables follows from these rows: the table registry (Prj_Tables), the lists of the
// project and of its indicator data (members, accessors, published properties), the undo kinds
// of the project, ListByTable, the loader's attaching of detail rows and the copies.
//
//   L(table, record class, owner, list, list class, kind, copy)
//     A table whose rows are the records of one list. owner: Prj (the project) or Zb (its
//     indicator data), which gets a member F<list>, an accessor <list>() and a published list
//     property "<list>". kind: the list's undo kind in the project (-1: none, and always for
//     Zb). copy: Clone (copied with the project) or Full (copied only by CloneEx).
//   D(table, record class, master table, link columns, key columns, master kind)
//     A detail table: each row belongs to the row of the master table whose key columns
//     (names joined by ",") hold the values of the row's link columns, and is kept in that
//     master's child list of undo kind "master kind" (see SHARERT_CHILD_LISTS). Texts in key
//     columns are compared case-blind. A row without a master is dropped when loading; when the
//     rows are gathered for saving, each row's link columns are set from its master.
//   S(table, record class, member)
//     A table of one record: the project's published object property "member".
//
// A record class whose rows resolve resources takes the summary list in its constructor
// (TFoo(TGLJHZList*)) and has SetGLJHZList; a list class with RelinkMixRatios has its mixture
// rows pointed at itself after a copy. Both are found from the classes named here.
#pragma once

#define SHARERT_PROJECT_TABLES(L, D, S)                                                                   \
  L("TBlobMng", TBlobMng, Prj, BlobMngList, TBlobMngList, -1, Full)                                       \
  L("TCalPriceExpr", TPriceExpr, Prj, PriceExprList, TPriceExprList, 19, Clone)                           \
  D("TCalPriceExprDetail", TPriceExprDetail, "TCalPriceExpr", "ID", "ID", 0)                              \
  L("TCompQtyExpr", TCompQtyExpr, Prj, CompQtyExprList, TCompQtyExprList, 8, Clone)                       \
  L("TGLDECompQtyExpr", TCompQtyExpr, Prj, GLDECompQtyExprList, TCompQtyExprList, -1, Clone)              \
  L("TDetailTableInfo", TDetailTableInfo, Prj, DetailTableInfoList, TDetailTableInfoList, -1, Full)       \
  L("TDocMng", TDocMng, Prj, DocMngList, TDocMngList, -1, Full)                                           \
  L("TExamGLJ", TExamGLJ, Prj, ExamGLJList, TExamGLJList, 11, Clone)                                      \
  L("TExamZGJCL", TExamZGJCL, Prj, ExamZGJCLList, TExamZGJCLList, 26, Clone)                              \
  L("TExamJGCL", TExamJGCL, Prj, ExamJGCLList, TExamJGCLList, 39, Clone)                                  \
  L("TExamYGCL", TExamYGCL, Prj, ExamYGCLList, TExamYGCLList, 43, Clone)                                  \
  D("TFeeFile", TFee, "TFeeFileMng", "FeeFileID", "FeeFileID", 0)                                         \
  D("TFeeFileGLJHZ", TFeeFileGljhz, "TFeeFileMng", "FeeFileID", "FeeFileID", 3)                           \
  L("TFeeFileMng", TFeeMng, Prj, FeeMngList, TFeeMngList, 4, Clone)                                       \
  D("TGLJGC", TGLJGC, "TXMJJ", "XMJJ_ID", "ID", 0)                                                        \
  D("TPriceAnalysisDetail", TXMJJ_PrcAnal, "TXMJJ", "XMJJ_ID", "ID", 3)                                   \
  L("TGLJHZ", TGLJHZ, Prj, GLJHZList, TGLJHZList, 3, Clone)                                               \
  D("TGLJPHB", TGLJPHB, "TGLJHZ", "GLJBH,GYF", "GLJBH,GYF", 0)                                            \
  L("TJXZM", TJXZM, Prj, JXZMList, TJXZMList, 22, Clone)                                                  \
  L("TJXZM_GLDE", TJXZM_GLDE, Prj, JXZM_GLDEList, TJXZM_GLDEList, 23, Clone)                              \
  D("TJXZMGC", TJXZMGC, "TJXZM", "ID", "ID", 0)                                                           \
  L("TMarketPrice", TMarketPrice, Prj, BaseMarketPriceList, TMarketPriceList, 27, Clone)                  \
  L("TUsingMarketPrice", TMarketPrice, Prj, UsingMarketPriceList, TMarketPriceList, 40, Clone)            \
  L("TMarketPriceDate", TMktPrcRange, Prj, MktPrcRanges, TMktPrcRangeList, 29, Clone)                     \
  L("TMarketPriceFile", TMktPrcFile, Prj, MktPrcFiles, TMktPrcFileList, 28, Clone)                        \
  D("TPriceAnalysis", TPriceAnal, "TpriceAnalysisMng", "PriceAnalysisID", "PriceAnalysisID", 0)           \
  L("TpriceAnalysisMng", TPrcAnalMng, Prj, PrcAnalMngList, TPrcAnalMngList, 18, Clone)                    \
  L("TPrjAddInfo", TPrjAddInfo, Prj, PrjAddInfoList, TPrjAddInfoList, 5, Clone)                           \
  S("TPrjInfo", TPrjInfo, PrjInfo)                                                                        \
  L("TPrjOption", TPrjOption, Prj, PrjOptionList, TPrjOptionList, 12, Clone)                              \
  L("TPrjPhase", TPrjPhase, Prj, PrjPhaseList, TPrjPhaseList, 14, Clone)                                  \
  L("TPrjPhaseFeeFile", TPrjPhaseFeeFile, Prj, PrjPhaseFeeFileList, TPrjPhaseFeeFileList, 15, Clone)      \
  L("TPrjPhaseGLJHZ", TPrjPhaseGLJHZ, Prj, PrjPhaseGLJHZList, TPrjPhaseGLJHZList, 16, Clone)              \
  L("TPrjPhaseMarketPriceDate", TPrjPhaseMarketPriceDate, Prj, PrjPhaseMarketPriceDateList,               \
    TPrjPhaseMarketPriceDateList, -1, Clone)                                                              \
  L("TPrjPhaseMarketPriceFile", TPrjPhaseMarketPriceFile, Prj, PrjPhaseMarketPriceFileList,               \
    TPrjPhaseMarketPriceFileList, -1, Clone)                                                              \
  L("TPrjPhaseXMJJ", TPrjPhaseXMJJ, Prj, PrjPhaseXMJJList, TPrjPhaseXMJJList, 17, Clone)                  \
  L("TReformInfo", TReformInfo, Prj, ReformInfoList, TReformInfoList, 7, Clone)                           \
  L("TSCHZ", TSCHZ, Prj, SCHZList, TSCHZList, 10, Clone)                                                  \
  L("TUserGLJFL", TUserGLJFL, Prj, UserGLJFLList, TUserGLJFLList, 9, Clone)                               \
  L("TUserGLJFLDetail", TUserGLJFLDetail, Prj, UserGLJFLDetailList, TUserGLJFLDetailList, 25, Clone)      \
  S("TVERSION", TVersion, Version)                                                                        \
  L("TXMJJ", TXMJJ, Prj, XMJJList, TXMJJList, 2, Clone)                                                   \
  L("TXMJJ_DELX", TXMJJ_DELX, Prj, XMJJ_DELXList, TXMJJ_DELXList, 20, Clone)                              \
  L("TXMJJ_Fee", TXMJJ_Fee, Prj, XMJJ_FeeList, TXMJJ_FeeList, 34, Clone)                                  \
  L("TXMJJ_GLFL", TXMJJ_GLFL, Prj, XMJJ_GLFLList, TXMJJ_GLFLList, 33, Clone)                              \
  L("TXMJJ_JXDE", TXMJJ_JXDE, Prj, XMJJ_JXDEList, TXMJJ_JXDEList, 24, Clone)                              \
  L("TXMJJ_SM", TXMJJ_SM, Prj, XMJJ_SMList, TXMJJ_SMList, 6, Clone)                                       \
  L("TXMJJKJ", TXMJJKJ, Prj, XMJJKJList, TXMJJKJList, 32, Clone)                                          \
  D("TXMTZ", TXMTZ, "TXMJJ", "XMJJ_ID", "ID", 1)                                                          \
  D("TZNHSDetail", TZNHSDetail, "TXMJJ", "XMJJ_ID", "ID", 2)                                              \
  L("TTCGLJ", TGLJHZ, Prj, TCGLJList, TGLJHZList, 41, Clone)                                              \
  L("TTCGLJ_QF", TGLJHZ_CalExpr, Prj, TCGLJ_QFList, TGLJHZ_CalExprList, 42, Clone)                        \
  L("Zb_FBGC", TFBGC, Zb, FBGCList, TFBGCList, -1, Clone)                                                 \
  D("ZB_FBGC_GLZM", TFBGC_GLZM, "Zb_FBGC", "FBBH", "FBBH", 0)                                             \
  D("Zb_FBGCZX", TFBGCZX, "Zb_FBGC", "FBBH", "FBBH", 2)                                                   \
  L("Zb_FY", TFY, Zb, FYList, TFYList, -1, Clone)                                                         \
  L("Zb_GCTP", TGCTP, Zb, GCTPList, TGCTPList, -1, Full)                                                  \
  L("ZB_GCTZ", TGCTZ, Zb, GCTZList, TGCTZList, -1, Clone)                                                 \
  L("Zb_GLJFL", TGLJFL, Zb, GLJFLList, TGLJFLList, -1, Clone)                                             \
  D("ZB_GLJFL_GLZM", TGLJFL_GLZM, "Zb_GLJFL", "SCBH", "SCBH", 0)                                          \
  D("ZB_XMJJ", TZB_XMJJ, "Zb_FBGC", "FBBH", "FBBH", 1)                                                    \
  L("Zb_ZBGL", TZBGL, Zb, ZBGLList, TZBGLList, -1, Clone)                                                 \
  D("Zb_ZBMS", TZBMS, "Zb_ZBGL", "ZBID", "ZBID", 0)                                                       \
  L("Zb_ZYGLJ", TZYGLJ, Zb, ZYGLJList, TZYGLJList, -1, Clone)                                             \
  L("Zb_ZYXM", TZYXM, Zb, ZYXMList, TZYXMList, -1, Clone)                                                 \
  L("Zb_Txmjj", TZb_Txmjj, Zb, Zb_TxmjjList, TZb_TxmjjList, -1, Clone)                                    \
  L("Zb_ZYTree", TZb_ZYTree, Zb, ZYTreeList, TZb_ZYTreeList, -1, Clone)                                   \
  L("Zb_PrefPrj", TReferencePrj, Zb, RefPrjList, TReferencePrjList, -1, Clone)                            \
  L("TGLJHZ_CalExpr", TGLJHZ_CalExpr, Prj, GLJHZ_CalExprList, TGLJHZ_CalExprList, 35, Clone)              \
  L("TAuditGLJHZ", TAuditGLJHZ, Prj, AuditGLJHZList, TAuditGLJHZList, 36, Clone)                          \
  L("TAuditXMJJ", TAuditXMJJ, Prj, AuditXMJJList, TAuditXMJJList, 37, Clone)                              \
  L("TAuditFee", TAuditFee, Prj, AuditFeeList, TAuditFeeList, 38, Clone)                                  \
  L("Zb_TZMain", TTZMain, Zb, TZMainList, TTZMainList, -1, Clone)                                         \
  L("Zb_TZDetail", TTZDetail, Zb, TZDetailList, TTZDetailList, -1, Clone)                                 \
  L("Zb_ZD", TZBZD, Zb, ZBZDList, TZBZDList, -1, Clone)                                                   \
  L("ZB_PrjOption", TPrjOption, Zb, ZBOptionList, TPrjOptionList, -1, Clone)

// The lists of one owner (Prj or Zb) as members with accessors, and as its published list
// properties (in DeclareProperties, with Self the owner class).
#define SHARERT_TABLE_LISTS(Owner) \
  SHARERT_PROJECT_TABLES(SHARERT_TABLE_LIST_##Owner##_, SHARERT_TABLE_SKIP_, SHARERT_TABLE_SKIP_)
#define SHARERT_TABLE_LIST_PROPS(Owner) \
  SHARERT_PROJECT_TABLES(SHARERT_TABLE_PROP_##Owner##_, SHARERT_TABLE_SKIP_, SHARERT_TABLE_SKIP_)

#define SHARERT_TABLE_SKIP_(...)
#define SHARERT_TABLE_LIST_Prj_(Table, Record, Owner, List, ListClass, Kind, Copy) \
  SHARERT_TABLE_MEMBER_Prj_##Owner(List, ListClass)
#define SHARERT_TABLE_LIST_Zb_(Table, Record, Owner, List, ListClass, Kind, Copy) \
  SHARERT_TABLE_MEMBER_Zb_##Owner(List, ListClass)
#define SHARERT_TABLE_PROP_Prj_(Table, Record, Owner, List, ListClass, Kind, Copy) SHARERT_TABLE_PROP_Prj_##Owner(List)
#define SHARERT_TABLE_PROP_Zb_(Table, Record, Owner, List, ListClass, Kind, Copy) SHARERT_TABLE_PROP_Zb_##Owner(List)
#define SHARERT_TABLE_MEMBER_(List, ListClass)                   \
 public:                                                        \
  ListClass* List() const { return F##List.get(); }             \
                                                                \
 private:                                                       \
  std::unique_ptr<ListClass> F##List = std::make_unique<ListClass>();
#define SHARERT_TABLE_MEMBER_Prj_Prj(List, ListClass) SHARERT_TABLE_MEMBER_(List, ListClass)
#define SHARERT_TABLE_MEMBER_Prj_Zb(List, ListClass)
#define SHARERT_TABLE_MEMBER_Zb_Zb(List, ListClass) SHARERT_TABLE_MEMBER_(List, ListClass)
#define SHARERT_TABLE_MEMBER_Zb_Prj(List, ListClass)
#define SHARERT_TABLE_PROP_Prj_Prj(List) d.Prop(#List, &Self::F##List);
#define SHARERT_TABLE_PROP_Prj_Zb(List)
#define SHARERT_TABLE_PROP_Zb_Zb(List) d.Prop(#List, &Self::F##List);
#define SHARERT_TABLE_PROP_Zb_Prj(List)
