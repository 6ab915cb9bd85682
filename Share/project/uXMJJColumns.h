// The columns a budget item shares with its copy among the indicators ("ZMBH" to "ZSCG", in
// table order): one declaration for TXMJJ and TZb_Txmjj.
#pragma once
#include <cstdint>
#include <string>

#include "Share/project/uDBObjectsFee.h"
#include "Share/undo/RTTIManager.h"

namespace sharert {

struct TXMJJColumns {
  std::string ZMBH;
  std::string ZMMC;
  std::string GCLBDS;
  double DWGCL = 0;
  double GCL = 0;
  std::string DW;
  bool LockPrice = false;
  double JJ = 0;
  int32_t FBID = 0;
  int32_t ZMLX = 0;
  int32_t FYFL = 0;
  std::string ZJQXZ;
  std::string JDQXZ;
  int32_t CalPriceExprID = 0;
  int32_t FeeFileID = 0;
  int32_t PriceAnalysisID = 0;
  int32_t CKDEKID = 0;
  std::string CKZMBH;
  int32_t CKZMID = 0;
  int32_t LRSX = 0;
  int32_t ZJSX = 0;
  int32_t Sequence = 0;
  bool DelFlag = false;
  int32_t TenderType = 0;
  std::string ReformLabel;
  bool Show = true;
  bool Visible = true;
  int32_t SpecialtyTypeChild = 0;
  int32_t CostIndexID = 0;
  double DLF = 0;
  bool Calculated = false;
  int32_t Level = 0;
  double HJWC = 0;
  int32_t JXLX = 0;
  bool CalTotal = true;
  std::string Remark;
  std::string OrdCode;
  std::string TariffExpr;
  double LimitPrice = 0;
  bool ZYQD = false;
  bool ZGQD = false;
  int32_t DELX = 0;
  std::string XMTZ;
  std::string GZNR;
  int32_t ZSCG = 0;
};

// Publishes the shared columns of C in table order. The budget item types ZMLX, FYFL and
// CalPriceExprID as Smallint; the indicator copy has always stored them as Integer.
template <class C>
void DeclareXMJJColumns(TPropDeclarer<C>& d, bool Smallints) {
  using B = TXMJJColumns;
  auto small = [&d, Smallints](const char* Name, int32_t B::*Member) {
    if (Smallints)
      d.PropAs(SmallintType(), Name, Member);
    else
      d.Prop(Name, Member);
  };
  d.Prop("ZMBH", &B::ZMBH);
  d.Prop("ZMMC", &B::ZMMC);
  d.Prop("GCLBDS", &B::GCLBDS);
  d.Prop("DWGCL", &B::DWGCL);
  d.Prop("GCL", &B::GCL);
  d.Prop("DW", &B::DW);
  d.Prop("LockPrice", &B::LockPrice);
  d.Prop("JJ", &B::JJ);
  d.Prop("FBID", &B::FBID);
  small("ZMLX", &B::ZMLX);
  small("FYFL", &B::FYFL);
  d.Prop("ZJQXZ", &B::ZJQXZ);
  d.Prop("JDQXZ", &B::JDQXZ);
  small("CalPriceExprID", &B::CalPriceExprID);
  d.Prop("FeeFileID", &B::FeeFileID);
  d.Prop("PriceAnalysisID", &B::PriceAnalysisID);
  d.Prop("CKDEKID", &B::CKDEKID);
  d.Prop("CKZMBH", &B::CKZMBH);
  d.Prop("CKZMID", &B::CKZMID);
  d.Prop("LRSX", &B::LRSX);
  d.Prop("ZJSX", &B::ZJSX);
  d.Prop("Sequence", &B::Sequence);
  d.Prop("DelFlag", &B::DelFlag);
  d.Prop("TenderType", &B::TenderType);
  d.Prop("ReformLabel", &B::ReformLabel);
  d.Prop("Show", &B::Show);
  d.Prop("Visible", &B::Visible);
  d.Prop("SpecialtyTypeChild", &B::SpecialtyTypeChild);
  d.Prop("CostIndexID", &B::CostIndexID);
  d.Prop("DLF", &B::DLF);
  d.Prop("Calculated", &B::Calculated);
  d.Prop("Level", &B::Level);
  d.Prop("HJWC", &B::HJWC);
  d.Prop("JXLX", &B::JXLX);
  d.Prop("CalTotal", &B::CalTotal);
  d.Prop("Remark", &B::Remark);
  d.Prop("OrdCode", &B::OrdCode);
  d.Prop("TariffExpr", &B::TariffExpr);
  d.Prop("LimitPrice", &B::LimitPrice);
  d.Prop("ZYQD", &B::ZYQD);
  d.Prop("ZGQD", &B::ZGQD);
  d.Prop("DELX", &B::DELX);
  d.Prop("XMTZ", &B::XMTZ);
  d.Prop("GZNR", &B::GZNR);
  d.Prop("ZSCG", &B::ZSCG);
}

}  // namespace sharert
