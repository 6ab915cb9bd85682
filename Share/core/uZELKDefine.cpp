/*
 * Implements the fixed fee-file kind table and the two-way mapping between supplying-party codes
 * and their labels. Each lookup scans the six-entry table in order.
 */
#include "Share/core/uZELKDefine.h"

#include "Share/core/uZELKConst.h"
#include "Share/core/uZELKError.h"

namespace sharert {

namespace {
const TFeeFileType kFeeFileTypes[6] = {
    {0, "费用"}, {1, "费率"}, {2, "技术措施"}, {8, "清单"}, {15, "材料购置费"}, {16, "零星项目费"},
};
}  // namespace

const TFeeFileType& TFeeFileTypeList::Items(int i) {
  // Count() is 6, so the valid indices are 0 to 5. An index outside that range raises an error
  // instead of returning a default entry.
  if (i < 0 || i >= Count()) throw EZELKError::OfClass("TFeeFileTypeList", "GetItems", "Index 越界");
  return kFeeFileTypes[i];
}

std::string TFeeFileTypeList::GetFeeCaptionOfIndex(int32_t index) {
  for (const auto& t : kFeeFileTypes)
    if (t.Index == index) return t.Caption;
  return std::string();
}

int32_t TFeeFileTypeList::GetFeeIndexOfCaption(const std::string& caption) {
  // Day-work sheets are kept as sundry-cost fee files.
  if (caption == "计日工") return 16;
  for (const auto& t : kFeeFileTypes)
    if (caption == t.Caption) return t.Index;
  // An unknown caption falls back to 0, which is also the Index of the first entry, so callers
  // cannot tell a miss from a match on that entry.
  return 0;
}

// Only an exact match of GYF_J's label yields its code; any other label maps to GYF_Y's code.
int32_t GetGYFInt(const std::string& label) { return label == GYF_J.Label ? GYF_J.Code : GYF_Y.Code; }

std::string GetGYFStr(int32_t code) { return code == GYF_J.Code ? GYF_J.Label : GYF_Y.Label; }

}  // namespace sharert
