// The columns a budget item shares with its copy among the indicators ("ZMBH" to "ZSCG", in
// table order): one list for TXMJJ and TZb_Txmjj. SMALL is the storage kind of ZMLX, FYFL and
// CalPriceExprID: the budget item stores them as Smallint, the indicator copy has always
// stored them as Integer. WORK is Stored or NotStored for Calculated, JXLX, XMTZ and GZNR, which
// the budget item does not write to tables.
#pragma once

#define SHARERT_COLUMNS_XMJJ_SHARED(X, SMALL, WORK)       \
  X(col, std::string, ZMBH, {}, ckString)           \
  X(col, std::string, ZMMC, {}, ckString)           \
  X(col, std::string, GCLBDS, {}, ckString)         \
  X(col, double, DWGCL, 0, ckFloat)                 \
  X(col, double, GCL, 0, ckFloat)                   \
  X(col, std::string, DW, {}, ckString)             \
  X(col, bool, LockPrice, false, ckBoolean)         \
  X(col, double, JJ, 0, ckFloat)                    \
  X(col, int32_t, FBID, 0, ckInteger)               \
  X(col, int32_t, ZMLX, 0, SMALL)                   \
  X(col, int32_t, FYFL, 0, SMALL)                   \
  X(col, std::string, ZJQXZ, {}, ckString)          \
  X(col, std::string, JDQXZ, {}, ckString)          \
  X(col, int32_t, CalPriceExprID, 0, SMALL)         \
  X(col, int32_t, FeeFileID, 0, ckInteger)          \
  X(col, int32_t, PriceAnalysisID, 0, ckInteger)    \
  X(col, int32_t, CKDEKID, 0, ckInteger)            \
  X(col, std::string, CKZMBH, {}, ckString)         \
  X(col, int32_t, CKZMID, 0, ckInteger)             \
  X(col, int32_t, LRSX, 0, ckInteger)               \
  X(col, int32_t, ZJSX, 0, ckInteger)               \
  X(col, int32_t, Sequence, 0, ckInteger)           \
  X(col, bool, DelFlag, false, ckBoolean)           \
  X(col, int32_t, TenderType, 0, ckInteger)         \
  X(col, std::string, ReformLabel, {}, ckString)    \
  X(col, bool, Show, true, ckBoolean)               \
  X(col, bool, Visible, true, ckBoolean)            \
  X(col, int32_t, SpecialtyTypeChild, 0, ckInteger) \
  X(col, int32_t, CostIndexID, 0, ckInteger)        \
  X(col, double, DLF, 0, ckFloat)                   \
  X(col, bool, Calculated, false, WORK(ckBoolean))        \
  X(col, int32_t, Level, 0, ckInteger)              \
  X(col, double, HJWC, 0, ckFloat)                  \
  X(col, int32_t, JXLX, 0, WORK(ckInteger))               \
  X(col, bool, CalTotal, true, ckBoolean)           \
  X(col, std::string, Remark, {}, ckString)         \
  X(col, std::string, OrdCode, {}, ckString)        \
  X(col, std::string, TariffExpr, {}, ckString)     \
  X(col, double, LimitPrice, 0, ckFloat)            \
  X(col, bool, ZYQD, false, ckBoolean)              \
  X(col, bool, ZGQD, false, ckBoolean)              \
  X(col, int32_t, DELX, 0, ckInteger)               \
  X(col, std::string, XMTZ, {}, WORK(ckString))           \
  X(col, std::string, GZNR, {}, WORK(ckString))           \
  X(col, int32_t, ZSCG, 0, ckInteger)
