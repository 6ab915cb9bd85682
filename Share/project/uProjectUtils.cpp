#include "Share/project/uProjectUtils.h"

#include "Share/core/uZELKConst.h"
#include "Share/platform/TextCodec.h"
#include "Share/project/uProjectData.h"

namespace sharert {

namespace {
std::string NotNull(const std::string& Text) { return Text == TXMJJ::kNullText ? std::string() : Text; }
}  // namespace

std::string GetXMJJ_XMTZ(const TProjectData& Project, int32_t Id) {
  const TXMJJ_SM* r = Project.XMJJ_SMList()->GetXMJJ_SM(Id);
  return r ? r->XMTZ : std::string();
}

std::string GetXMJJ_GZNR(const TProjectData& Project, int32_t Id) {
  const TXMJJ_SM* r = Project.XMJJ_SMList()->GetXMJJ_SM(Id);
  return r ? r->GZNR : std::string();
}

void GetXMJJ_XMTZGZNR(const TProjectData& Project, int32_t Id, std::string& XMTZ, std::string& GZNR) {
  const TXMJJ_SM* r = Project.XMJJ_SMList()->GetXMJJ_SM(Id);
  XMTZ = r ? r->XMTZ : std::string();
  GZNR = r ? r->GZNR : std::string();
}

void ApplyXMJJ_SM(TXMJJ& Item, const TXMJJ_SM* Note) {
  if (!Note) return;
  Item.GZNR = NotNull(Item.ZMLX == ZMLX_QD ? Note->GZNR : Note->JobCont);
  Item.XMTZ = NotNull(Note->XMTZ);
}

void GetXMJJ_XMTZGZNREx(const TProjectData& Project, TXMJJ& Item) {
  ApplyXMJJ_SM(Item, Project.XMJJ_SMList()->GetXMJJ_SM(Item.ID()));
}

std::string FirstStoredDifference(const TBaseUndoObject& A, const TBaseUndoObject& B) {
  const TUndoPropList* l = A.PropList();
  for (int32_t i = 0, n = l->Count(); i < n; ++i) {
    const TUndoProp* p = (*l)[i];
    if (!p->Storable || !p->IsSimpleProp()) continue;
    Variant a = A.GetPropValue(p->Name), b = B.GetPropValue(p->Name);
    if (!(a == b)) return p->Name + " (" + a.AsString() + " / " + b.AsString() + ")";
  }
  return {};
}

bool SameStoredProject(TProjectData& A, TProjectData& B, std::string* Where) {
  auto fail = [Where](const std::string& What) {
    if (Where) *Where = What;
    return false;
  };
  TPrjTableList& tables = Prj_Tables();
  for (int32_t i = 0; i < tables.Count(); ++i) {
    const std::string& name = tables.Rows(i)->TableName;
    bool ta = false, tb = false;
    std::unique_ptr<TCustomObjList> ha, hb;
    TCustomObjList* la = A.ListByTable(name, ta);
    if (ta) ha.reset(la);
    TCustomObjList* lb = B.ListByTable(name, tb);
    if (tb) hb.reset(lb);
    if (la->Count() != lb->Count())
      return fail(name + ": " + std::to_string(la->Count()) + " rows / " + std::to_string(lb->Count()) + " rows");
    // Document contents are compared below, once both are read.
    const bool blobs = SameText(name, "TBlobMng");
    for (int32_t r = 0; r < la->Count(); ++r) {
      auto* ra = dynamic_cast<TBaseUndoObject*>(la->GetItem(r));
      auto* rb = dynamic_cast<TBaseUndoObject*>(lb->GetItem(r));
      if (!ra || !rb || ra->ClassType() != rb->ClassType()) return fail(name + " row " + std::to_string(r) + ": class");
      std::string d = blobs ? (static_cast<TBlobMng*>(ra)->BlobID == static_cast<TBlobMng*>(rb)->BlobID ? "" : "Id")
                            : FirstStoredDifference(*ra, *rb);
      if (!d.empty()) return fail(name + " row " + std::to_string(r) + ": " + d);
    }
  }
  for (TCustomObject* o : *A.BlobMngList()) {
    TBlobMng* a = A.BlobMng(static_cast<TBlobMng*>(o)->BlobID, true);  // read when not in memory
    TBlobMng* b = B.BlobMng(a->BlobID, true);
    std::string ca = a->Content ? a->Content->Data() : std::string();
    std::string cb = b && b->Content ? b->Content->Data() : std::string();
    if (ca != cb) return fail("TBlobMng " + std::to_string(a->BlobID) + ": content");
  }
  std::pair<TProjectData*, TProjectData*> companions[] = {{A.SndPrjData(), B.SndPrjData()},
                                                         {A.OldPrjData1(), B.OldPrjData1()},
                                                         {A.OldPrjData2(), B.OldPrjData2()}};
  const char* names[] = {"SndPrj", "OldSndPrj", "OldAudPrj"};
  for (int k = 0; k < 3; ++k) {
    auto [a, b] = companions[k];
    if (!a && !b) continue;
    if (!a || !b) return fail(std::string(names[k]) + ": present in one project only");
    std::string inner;
    if (!SameStoredProject(*a, *b, &inner)) return fail(std::string(names[k]) + ": " + inner);
  }
  return true;
}

}  // namespace sharert
