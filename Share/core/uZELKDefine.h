// Shared enumerations of the unit-project model, the fixed table of fee-file kinds and the
// mapping between the two supplying parties and their labels. Stored projects keep the
// enumerations as their ordinal numbers, so the order of the values never changes.
#pragma once
#include <cstdint>
#include <string>

namespace sharert {

enum TfrmPageType : uint8_t {
  fptPrjInfo, fptFBFX, fptJSCSXM, fptCSXM, fptQTXM, fptGLJHZ, fptFeeFile, fptZbfx, fptReport, fptCLRepos
};
enum TOperationType : uint8_t { otAppend, otDelete, otReplace };
enum TPrjType : uint8_t { ptNormal, ptAudit };
enum TSortType : uint8_t { stInputOrder, stChapterOrder, stDEKOrder };
enum TdxTLState : uint8_t { dxsNormal, dxsInsert, dxsEdit };
enum TXMJJDetail : uint8_t {
  xdGLJGC, xdAudit, xdXMTZ, xdGCNR, xdGZNR, xdHSInfo, xdGCLBDS, xdDJFXMX, xdGJMB, xdHSXSInfo, xdJSGZ
};
enum TFeeType : uint8_t { ftPrcAnl, ftRule, ftSysVar, ftFeeFile, ftGLJ };
enum TQueryType : uint8_t { qtQD, qtCSQD, qtQTQD, qtDE, qtGLJ, qtQDZF, qtCSZM };
enum TXXJType : uint8_t { xtNone, xtDate, xtFile };
enum TFeeExpAppType : uint8_t { ftaCS, ftaQT, ftaQF, ftaDJFX, ftaFYDJGS };
enum TCalType : uint8_t { calDJFX, calCSFY, calFYHZ, calOther, calFBFY, calTariff };
enum TRowState : uint8_t { StInsert, StUpdate, StNormal, StDelete };
enum TXmType : uint8_t { xtST, xtCS, xtLX, xtQT, xtSQ, xtSH, xtAll, xtDJCS };
enum TLoadDataType : uint8_t {
  ldtXMJJ, ldtGLJHZ, ldtFeeFile, ldtPriceExpr, ldtJXDE, ldtDWHS, ldtSCHZ, ldtPriceMap, ldtJXZM,
  ldtJXZM_GLDE, ldtXMJJ_JXDE, ldtPriceAnalysis
};

// The budget-item sort mode kept in the project option "optSortMode": a mode byte (1 = by
// chapter), the three flags C, Z and J, and an integer switch.
struct TSortMode {
  uint8_t Mode = 0;
  bool C = false;
  bool Z = false;
  bool J = false;
  int32_t Flag = 0;
};

struct TFeeFileType {
  int32_t Index;
  const char* Caption;
};

// The six kinds of fee file, in their fixed order.
class TFeeFileTypeList {
public:
  static constexpr int Count() { return 6; }
  // Entry I (0 <= I < Count); raises EZELKError "Index 越界" otherwise.
  static const TFeeFileType& Items(int i);
  // The caption of the entry whose Index is index; empty when there is none.
  static std::string GetFeeCaptionOfIndex(int32_t index);
  // 16 for "计日工"; else the Index of the entry with exactly that caption; else 0.
  static int32_t GetFeeIndexOfCaption(const std::string& caption);
};

// Supplying party by label: 1 (GYF_J) for "甲方", 0 (GYF_Y) for anything else.
int32_t GetGYFInt(const std::string& label);
// "甲方" for code 1 (GYF_J), "乙方" for anything else.
std::string GetGYFStr(int32_t code);

}  // namespace sharert
