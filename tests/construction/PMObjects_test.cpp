/*
 * Checks the construction project's table layout and one behaviour of its tree row. The first test
 * walks the project's tables in order and requires each to match the expected list: the table
 * name, a list name that is the table name plus "s", and a registered class named "TPM_" plus the
 * table. A record created from that class must report its properties, in order, with the expected
 * type letters. The second test clones a TPrjMng row, reads PrjName back by name from the copy,
 * and checks that a new row has no PrjData. Each test holds a LibraryScope for its whole run.
 */
#include "Share/construction/PMObjects.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

#include "Share/construction/PMProject.h"
#include "Share/platform/Library.h"

using namespace sharert;

namespace {

// The tables of a construction project as the file format fixes them: every column with its
// type letter (i integer, s text, f float, b boolean, t date and time, m memo).
const struct {
  // The table name expected at this position; the entries must stay in the project's own table
  // order, because the test compares them index by index.
  const char* Table;
  // "name letter" pairs joined by ", " exactly as the test builds its string. A column's order,
  // spelling, case or type letter that differs fails the comparison; for example, TBZSM must give
  // "ID i, BZSM_ZBS s, BZSM_TBS s".
  const char* Columns;
} kPMTables[] = {
      {"TBZSM", "ID i, BZSM_ZBS s, BZSM_TBS s"},
      {"TDocMng", "ID i, FileType s, FileName s, Content m, PrintOrder i, FileTypeEX i, Sequence i"},
      {"TGCTZ", "ID i, PID i, Name s, Value s, Sequence i, Comment s, AddFlag b, Visible b, DataType i, IsFM b, CanFM b, ZDID i, ZY i, IsRequired b, Code s, DW s"},
      {"TGLJHZ", "PrjId i, GYF i, GLJBH s, DW s, GLJMC s, GLJMC_SX s, GG s, GCL f, GLLX i, DEDJ f, XXDJ f, GYJ f, YSJ f, JSJ f, GSJ f, JC f, HJ f, SCBH i, SCXS f, SFTC b, SFFJ b, ZDTJ b, ZYCL b, ZGJCL b, SCD s, SCCJ s, CSXM_GCL f, STXM_GCL f, QTXM_GCL f, PB_GCL f, CKDEKID i, CKGLJBH s, CBFL f, Sequence i, Visible b, DelFlag b, LockPrice b, PrjGLJHZID i, ZGJCLCode s, ExamMaterialCode s, ExamJGCLCode s, SFBC b"},
      {"TGLJHZ_", "GLJBH s, GYF i, GLJMC s, GLJMC_SX s, GG s, GCL f, GLLX i, DW s, DEDJ f, XXDJ f, GYJ f, YSJ f, JSJ f, GSJ f, JC f, HJ f, SCBH i, SCXS f, SFTC b, SFFJ b, ZDTJ b, ZYCL b, ZGJCL b, SCD s, SCCJ s, CSXM_GCL f, STXM_GCL f, QTXM_GCL f, PB_GCL f, CKDEKID i, CKGLJBH s, CBFL f, Sequence i, Visible b, DelFlag b, WasteRate f, GLJFL i, EXAMMATERIALCODE s, ZGJCLCODE s, PRJID i, SFBC b"},
      {"TGLJPHB_", "ID i, GLJBH s, GYF i, PHBCL_BH s, PHBCL_GYF i, GCL f, PRJID i"},
      {"TGSZB", "ID i, PID i, Sequence i, Code s, DictCaption s, DW s, Name s, Express s, fmExpress s, gclfmExpress s, gszbItemtype i, GCL f, HJ f, Code_Z s, Code_J s"},
      {"TGSGK", "ID i, PID i, Sequence i, Code s, DictCaption s, DW s, Name s, Express s, fmExpress s, gclfmExpress s, gszbItemtype i, GCL f, HJ f, Code_Z s, Code_J s"},
      {"TGSZB_GLZM", "ZBID i, PrjID i, XMJJID i, CalcType i, HSXS f"},
      {"TMarketPrice", "GLJBH s, DEKID i, GLJMC s, GG s, XXDJ f, DW s"},
      {"TMarketPriceDate", "StartDate t, EndDate t, Value f"},
      {"TMarketPriceFile", "FileName s, Value s"},
      {"TOtherfeeprops", "id i, pid i, FeeName s"},
      {"TPMOption", "VarCode s, Name s, Value s, DefaultValue s, Comment s"},
      {"TPageSetupField", "FieldName s, FieldDescription s, DisplayName s, DisplayWidth i, Visible b, Sequence i, Fixed b"},
      {"TPrjAddInfo", "ID i, PID i, Name s, Value s, VarCode s, Sequence i, Comment s, AddFlag b, Visible b, DataType s"},
      {"TPrjFee", "Id i, PId i, XH i, VarCode s, FeeName s, FeeExpr s, Tariff f, Fee f, Comment s, XSSX i, Visible b, PrjID i, Sfhz b, RGF f, CLF f, JXF f, JZGCF f, ZSGCF f, DQGCF f, GPSGCF f"},
      {"TPrjGLJHZ", "ID i, GLJBH s, GYF i, DW s, GLJMC s, GG s, GCL f, GLLX i, DEDJ f, XXDJ f, HJ f, ZYCL b, ZGJCL b, CKDEKID i, CKGLJBH s, ZDTJ b, LockPrice b, isManualedZYCL b, PrintOut b, Modified b, ZGJCLCode s, ExamMaterialCode s, ExamJGCLCode s, SFBC b, QTXM_GCL f, PB_GCL f, LockDeHL b"},
      {"TPrjInfo", "DATASRC i, Extend1 s, Extend2 s, Extend3 s, Extend4 s, Extend5 s"},
      {"TPrjJDJJB", "ID i, PID i, Type_ i, OrdCode s, FYMC s, YSHJ f, DW s, HJ f, Rate f, Remark s, Sequence i, PhaseID i"},
      {"TPrjMng", "Id i, Pid i, PrjCode s, PrjName s, PrjType i, PrjSumPrice f, PrjFeeSum f, PrjSonSum f, PrjLastModify t, PrjSumPrice_Audit f, XSSX i, AllowModify b, BuildArea f, SumRate f, CalTotal b, DQId i, FBFXHJ f, CSXMHJ f, QTXMHJ f, ZGJ f, ZGJHJ f, AQWMSGF f, GF f, SJ f, RGFHJ f, OtherFee f, OtherSBGZF f, HavePrjData b, Specialty s, TZXS f, CLFHJ f, JXFHJ f, GLFHJ f, LRHJ f, ZCHJ f, SBHJ f, YGSBHJ f, YLBXHJ f, GSBXHJ f, ZLJE f, TBJ f, FBRGYCLF f, JRG_RGF f, JRG_CLF f, JRG_JXF f, FBFX_RGF f, FBFX_CLF f, FBFX_JXF f, FBFX_GLF f, FBFX_LR f, FBFX_ZCF f, FBFX_SBF f, OrderCode s, JZGCF f, SBGZF f, AZGCF f, QTFY f, QZWH f, QZWH_RMB f, DJ f, Remark s, VarCode s, FeeExpr s, FeeExprValue f, Tariff f, RootID i, DW s, JLZB s, SL f, DekID i, QdkID i, BudgetMethod i, FeeFileID i, XMTZ s, Visible b, JZGCF_snd f, SBGZF_snd f, AZGCF_snd f, QTFY_snd f, QZWH_snd f, DJ_snd f, BuildArea_snd f, PrjSumPrice_Snd f, FBFXHJ_Snd f, CSXMHJ_Snd f, QTXMHJ_Snd f, ZGJ_Snd f, ZGJHJ_Snd f, AQWMSGF_Snd f, GF_Snd f, SJ_Snd f, RGFHJ_Snd f, OtherFee_Snd f, OtherSBGZF_Snd f, CLFHJ_Snd f, JXFHJ_Snd f, GLFHJ_Snd f, LRHJ_Snd f, ZCHJ_Snd f, SBHJ_Snd f, YGSBHJ_Snd f, YLBXHJ_Snd f, GSBXHJ_Snd f, BuildingPart i, ZYLB i, ZBFL i, OutsideFile s"},
      {"TPrjMngAudit", "SndID i, AudiD i"},
      {"TPrjOtherFee", "OrdCode s, ID i, PID i, PrjID i, XMMC s, GZNR s, DW s, GCL f, DJ f, HJ f, ZGJ f, DataType i, Remark s, Sequence i, HJ_snd f, FeeExpr s, Tariff f, VarCode s, Visible b, FeeExprValue f, Calculated b"},
      {"TPrjOtherFeeBase", "ID i, PID i, FeeName s, DW s, PrjType i, Sequence i, Remark s, FeeExpr s, VarCode s"},
      {"TPrjOtherSBGZF", "ID i, PID i, PrjID i, SBMC s, GG s, DW s, GCL f, DJ f, HJ f, ZGJ f, DataType i, Remark s, DJ1 f, DJ2 f, DJ3 f, DJ4 f, DJ5 f, DJ6 f, DJ7 f, DJ8 f, DJ9 f, DJ10 f, DJ11 f, HJ_snd f"},
      {"TPrjPhase", "ID i, PID i, PhaseName s, iscurr b"},
      {"TPrjProps", "Id i, XH i, PropName s, PropType i, PropValue s, TenderType i, isnecessary b, remark s, NotShow b"},
      {"TPrjSCBAInfo", "Id i, PID i, PropName s, PropType i, PropValue s, PropDW s, Sequence i"},
      {"TPropsBase", "XH i, PrjType i, PropName s, TenderType i, isnecessary b, remark s, defaultvalue s, DataType i"},
      {"TRptDataSource", "ID i, NAME s, DataSource m, Comment s"},
      {"TRptHeadnote", "ID i, Left m, Center m, Right m"},
      {"TRptSystemVar", "ID i, VarCode s, Comment s"},
      {"TSCHZ", "PrjId i, ID i, SCBH i, DW s, PID i, SCMC s, GCL f, JG_GCL f, YG_GCL f, Sequence i, Visible b, DJ f, HJ f, ADDFlag b, GCL_snd f"},
      {"TSCHZ_", "ID i, PID i, SCBH i, SCMC s, DW s, GCL f, JG_GCL f, YG_GCL f, SEQUENCE i, VISIBLE b, DJ f, HJ f, ADDFLAG b, PRJID i"},
      {"TSelectedReport", "PrjID i, ReportSource s, isRpt b, ParentName s, Sequence s"},
      {"TVERSION", "VersionNumber i, FileType s, TenderType i, Template s, MkPrcType i, IntfIds s, GCLX i, isAudit i, Outerfile b"},
      {"TXMGLJHZ", "GLJBH s, GYF i, GLJMC s, GLJMC_SX s, GG s, GCL f, GLLX i, DW s, DEDJ f, XXDJ f, GYJ f, YSJ f, JSJ f, GSJ f, JC f, HJ f, SCBH i, SCXS f, SFTC b, SFFJ b, ZDTJ b, ZYCL b, ZGJCL b, SCD s, SCCJ s, CSXM_GCL f, STXM_GCL f, QTXM_GCL f, CKDEKID i, CKGLJBH s, CBFL f, Sequence i, Visible b, DelFlag b, WasteRate f, GLJFL i, PB_GCL f, EXAMMATERIALCODE s, ZGJCLCODE s, PRJIDS s, ID i"},
      {"TXMGLJPHB", "ID i, GLJBH s, GYF i, PHBCL_BH s, PHBCL_GYF i, GCL f, PRJID i"},
      {"TXMJJ", "PrjId i, ID i, PID i, ZMBH s, ZMMC s, GCLBDS s, GCL f, DWGCL f, DW s, DJ f, JJ f, HJ f, DJ1 f, DJ2 f, DJ3 f, DJ4 f, DJ5 f, DJ6 f, DJ7 f, DJ8 f, DJ9 f, DJ10 f, DJ11 f, DJ12 f, HJ1 f, HJ2 f, HJ3 f, HJ4 f, HJ5 f, HJ6 f, HJ7 f, HJ8 f, HJ9 f, HJ10 f, HJ11 f, HJ12 f, HJWC f, XS1 f, XS2 f, XS3 f, XS4 f, XS5 f, XS6 f, XS7 f, XS8 f, FBID i, ZMLX i, FYFL i, ZJQXZ s, JDQXZ s, CalPriceExprID i, FeeFileID i, PriceAnalysisID i, CKDEKID i, CKZMBH s, SpecialtyTypeChild i, LRSX i, ZJSX i, Sequence i, DelFlag b, TenderType i, ReformLabel s, Visible b, CostIndexID i, Level i, LockPrice b, CKZMID i"},
      {"TXMSCHZ", "PRJID i, ID i, SCBH i, DW s, PID i, SCMC s, GCL f, JG_GCL f, YG_GCL f, Sequence i, Visible b, DJ f, HJ f, AddFlag b"},
      {"TZBHZ", "ZZJ f, HJ f, HJ1 f, HJ2 f, HJ3 f, HJ4 f, HJ5 f, HJ6 f, HJ7 f, HJ8 f, HJ9 f, HJ10 f, HJ11 f, HJ12 f"},
      {"TZB_ZYNote", "ZY i, SMID i, SM s"},
      {"TZD", "Id i, Pid i, Lx i, Dm i, Zwmc s, Ywmc s, Xsmc s, Sequence i, KeyCode s"},
      {"TZD_DXGCXMB", "ID i, PID i, OrderCode s, ZMMC s, DW s, Sequence i, Remark s, GCLX i, DekID i, QdkID i, BudgetMethod i, FeeFileID i"},
      {"ZB_FBGC", "PrjID i, ZY s, ZBID i, FBBH i, PID i, FBMC s, DW s, GCL f, DFYL f, HJ f, BDS s, DFZJ f, BZ s, SCLB i, XSSX i, CalType i, ZXYXZ f, ZDYXZ f"},
      {"ZB_FY", "PrjID i, ZY s, ID i, PID i, FYMC s, DW s, BZ s, DFZJ f, ZJBFB f, XSSX i, FZSJ f, FZSJY s, SCLB i, FZSJYDisName s, ZBID i, FYBH i, ZDYXZ f, ZXYXZ f, XTBS i, FMSJ f, FMSJY s, FMSJYDisName s, ZB_SpecName s, ParentSpecname s"},
      {"ZB_GLJFL", "PrjID i, ID i, PID i, ZY i, MC s, DW s, GG s, BH s, GCL f, DFYL f, HJ f, BDS s, ZJBFB f, XSSX i, SCLB i, DFZJ f, DFYL2 f, DFZJ2 f, DFYL3 f, DFZJ3 f, ZBLX i"},
      {"Zb_Props", "ID i, PID i, PropName s, propValue s, selectContent s, AddMark b, xssx i, DataType s, isNeed b, Proptype i, KeyCode s"},
      {"Zb_TGljhz", "PrjID i, ZY s, Gljbh s, Gcl f, Hj f, Jc f, Gljmc s, GG s, Gllx i, Dw s, Dedj f, Xxdj f, Scbh i, Scxs f, Scd s, Ckdekid i, DFZJ f, ZJBFB f, DFYL f, DFZJ2 f, DFYL2 f, DFZJ3 f, DFYL3 f"},
      {"Zb_ZYInfo", "ZYID s, ZYName s, PID s, ZZY i, Used b"},
};

// Turns a property's type into the letter used in the table above, matching the type name with its
// exact case ("string" is lower case, "Integer" and "Double" are not). An unknown type gives '?',
// which appears in no expected string, so an unmapped type fails the test.
char TypeLetter(const TPropInfo& p) {
  const std::string& t = p.PropType.Name;
  if (t == "Integer") return 'i';
  if (t == "string") return 's';
  if (t == "Double") return 'f';
  if (t == "Boolean") return 'b';
  if (t == "TDateTime") return 't';
  // Tested only after the named types, so any other class-kind property counts as memo.
  if (p.PropType.Kind == TTypeKind::tkClass) return 'm';
  return '?';
}

}  // namespace

// Compares the project's whole table list with kPMTables, entry by entry: names, list names, class
// names and every column with its type.
TEST(PMObjects, EveryTableWithItsColumnsAndTypes) {
  LibraryScope library;
  TPMProject p;
  // The count is checked first and stops the test on a mismatch, so indexing kPMTables by i below
  // stays in range.
  ASSERT_EQ(p.TableCount(), int32_t(std::size(kPMTables)));
  for (int32_t i = 0; i < p.TableCount(); ++i) {
    const auto& want = kPMTables[i];
    // Labels every failure inside this iteration with the table being checked.
    SCOPED_TRACE(want.Table);
    EXPECT_EQ(std::string(p.TableDef(i).Table), want.Table);
    // For example, table "TBZSM" must have the list name "TBZSMs".
    EXPECT_EQ(p.ListName(i), std::string(want.Table) + "s");
    // The class is looked up by the table's name, so this also checks that each table name
    // resolves to a class.
    TCustomObjectClass c = p.ClassByTable(want.Table);
    // Stops this table's checks before a null class would be dereferenced by Create.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::string(c->Name), std::string("TPM_") + want.Table);
    // Create's result is cast to TBaseDek, so this relies on every table class deriving from it;
    // the unique_ptr frees the record at the end of each iteration.
    std::unique_ptr<TBaseDek> rec(static_cast<TBaseDek*>(c->Create()));
    // The class info lists the record's published properties; their order must equal the column
    // order in the expected string.
    TClsInfo* info = rec->GetClsInfo();
    std::string got;
    // Walks every property the class info reports, so an extra or missing property changes the
    // joined string and fails the match.
    for (int32_t k = 0; k < info->Count(); ++k) {
      const TPropInfo& prop = *info->GetItem(k)->PropInfo;
      // The separator is added only from the second property on: k = 0 gives "ID i", and k = 1
      // appends ", BZSM_ZBS s".
      got += (k ? ", " : "") + prop.Name + " " + TypeLetter(prop);
    }
    // One string comparison covers name, order and type of every column at once, and a failure
    // shows both full lists.
    EXPECT_EQ(got, want.Columns);
  }
}

// A TPrjMng row is a tree row of the project. Its column values survive Clone, and a new row
// carries no unit project.
TEST(PMObjects, TreeRowOwnsItsUnitProjectOutsideItsColumns) {
  LibraryScope library;
  // A plain row built on the stack, with no project around it.
  TPM_TPrjMng row;
  row.Id = 3;
  // A text value with non-ASCII characters, so the round trip through Clone and GetPropValue also
  // checks that the text comes back byte for byte.
  row.PrjName = "1#楼土建";
  // Clone returns a new object that the unique_ptr owns; the copy is read back through the generic
  // property interface rather than the typed field.
  std::unique_ptr<TBaseDek> copy(row.Clone());
  // The value is looked up by the column name "PrjName", which must be one of the TPrjMng columns
  // listed above.
  EXPECT_EQ(copy->GetPropValue("PrjName").AsString(), "1#楼土建");
  // PrjData is not among the TPrjMng columns in kPMTables, and on a new row it is null.
  EXPECT_EQ(row.PrjData(), nullptr);
}
