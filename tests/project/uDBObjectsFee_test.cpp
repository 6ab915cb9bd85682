/*
 * Unit tests for the fee records and the lists that hold them: the property tables and their
 * storage columns, the setters that raise the change mark, reading rows from a fee-file dataset,
 * the predefined system variables, fee-file and price-expression lookups, the variable table,
 * several small aid lists, and undo. Small helpers build fee files and fees by hand and append
 * them to lists, so each test states its own data. The last test puts fee files and price
 * expressions under a minimal undoable project. It records one command between PrepareUndo and
 * EndPrepareUndo, then undoes and redoes it, comparing the whole object tree against clones taken
 * before and after the command.
 */
#include "Share/project/uDBObjectsFee.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Share/platform/TextCodec.h"
#include "Share/project/uDBObjectsGLJ.h"
#include "interfaces/uDataSet.h"

using namespace sharert;

namespace {

// Collects the published property names of a class in the order the property manager holds them,
// so tests can compare against exact ordered lists rather than sets.
std::vector<std::string> PropNames(TCustomObjectClass Class) {
  std::vector<std::string> names;
  TUndoPropList* l = PropMng().GetClsPropList(Class);
  for (int32_t i = 0; i < l->Count(); ++i) names.push_back(l->GetItem(i)->Name);
  return names;
}

// Uses SetVarCode rather than a field because the code is a setter-backed property; returns the
// raw pointer so tests can compare identities with what lookups return.
TFee* AddFee(TFeeMng& m, int32_t id, const std::string& code, const std::string& name, int32_t pid = 0) {
  auto* f = new TFee();
  f->ID = id;
  f->PID = pid;
  f->SetVarCode(code);
  f->FeeName = name;
  m.FeeList()->Add(f);
  return f;
}

TFeeMng* AddFeeMng(TFeeMngList& l, int32_t id, const std::string& name, int32_t sequence = 0) {
  auto* m = new TFeeMng();
  m->FeeFileID = id;
  m->FeeFileName = name;
  m->Sequence = sequence;
  l.Add(m);
  return m;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Property tables

TEST(FeeRecords, PropertyOrderAndColumns) {
  // The six properties of the common fee base come first and in this order; the fee row's own
  // properties must follow them.
  std::vector<std::string> base = {"VarCode", "CalExpr", "Tariff", "TariffExpr", "Fee", "CalBase"};
  EXPECT_EQ(PropNames(TCustomFee::StaticClass()), base);

  std::vector<std::string> fee = base;
  for (const char* n : {"FeeFileID", "ID", "PID", "FeeTableName", "OrderCode", "FeeName", "UnitStr", "Comment",
                        "Sequence", "TenderType", "Visible", "FeeKind", "CalTotal", "FixedTariff", "FeeExprValue",
                        "CommentRpt", "FeeType", "JZGCF", "ZSGCF", "DQGCF", "GPSGCF"})
    fee.push_back(n);
  EXPECT_EQ(PropNames(TFee::StaticClass()), fee);

  TFee f;
  // Property names and stored column names differ for some properties: CalExpr is stored as
  // FEEEXPR and UnitStr as UNIT, while FeeName keeps its name. The reverse lookup below uses a
  // lower-case column name and still finds CalExpr.
  EXPECT_EQ(f.ColumnOfProp(f.IndexOfProp("CalExpr")), "FEEEXPR");
  EXPECT_EQ(f.ColumnOfProp(f.IndexOfProp("UnitStr")), "UNIT");
  EXPECT_EQ(f.ColumnOfProp(f.IndexOfProp("FeeName")), "FeeName");
  EXPECT_EQ(f.PropByColumn("feeexpr"), "CalExpr");
  EXPECT_EQ(f.FeeType(), ftFeeFile);
  EXPECT_EQ(f.PropTypeKind(f.IndexOfProp("Visible")), ptkBoolean);

  // The fee kind is published by the fee-file row only.
  EXPECT_EQ(TBudgetRuleDetail().IndexOfProp("FeeType"), -1);
  // Each class reports its own fee type even where it does not publish the property, and a fresh
  // base fee is neither modified nor calculated.
  EXPECT_EQ(TBudgetRuleDetail().FeeType(), ftRule);
  EXPECT_EQ(TSystemVar().FeeType(), ftSysVar);
  EXPECT_EQ(TCustomFee().FeeType(), ftFeeFile);
  EXPECT_FALSE(TCustomFee().Modified());
  EXPECT_FALSE(TCustomFee().Calculated());
}

// Each case first sets a value equal to the one already held, which must leave the change mark
// clear, then a different value, which must raise it.
TEST(FeeRecords, ChangeAwareSetters) {
  struct Case {
    const char* name;
    void (*setSame)(TFee&);
    void (*setOther)(TFee&);
  };
  // The pairs show what counts as a change: "A" to "a" does, so codes compare case-sensitively
  // here; 3.5 to 3.5000000001 does, so tariffs compare without tolerance.
  const Case cases[] = {
      {"VarCode", [](TFee& f) { f.SetVarCode("A"); }, [](TFee& f) { f.SetVarCode("a"); }},
      {"CalExpr", [](TFee& f) { f.SetCalExpr("X+1"); }, [](TFee& f) { f.SetCalExpr("X+2"); }},
      {"Tariff", [](TFee& f) { f.SetTariff(3.5); }, [](TFee& f) { f.SetTariff(3.5000000001); }},
      {"Fee", [](TFee& f) { f.SetFee(10); }, [](TFee& f) { f.SetFee(-10); }},
      {"FeeType", [](TFee& f) { f.SetFeeType(ftFeeFile); }, [](TFee& f) { f.SetFeeType(ftGLJ); }},
      {"Calculated", [](TFee& f) { f.SetCalculated(true); }, [](TFee& f) { f.SetCalculated(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFee f;
    f.SetVarCode("A");
    f.SetCalExpr("X+1");
    f.SetTariff(3.5);
    f.SetFee(10);
    // The baseline values are set first and the mark is cleared last, so only the case's own
    // setter can raise it.
    f.SetCalculated(true);
    f.SetModified(false);
    c.setSame(f);
    EXPECT_FALSE(f.Modified());
    c.setOther(f);
    EXPECT_TRUE(f.Modified());
  }

  // Writes by name (table reads, undo replay) go through the same setters.
  TFee f;
  // A fresh fee holds a tariff of 0, so writing 0.0 by name is no change; the string "2.5" is
  // converted and counts as one.
  f.SetPropValue("Tariff", Variant(0.0));
  EXPECT_FALSE(f.Modified());
  f.SetPropValue("Tariff", Variant("2.5"));
  EXPECT_TRUE(f.Modified());
  EXPECT_EQ(f.Tariff(), 2.5);
  f.SetModified(false);
  f.SetPropValue("FeeType", Variant(int32_t(ftRule)));
  EXPECT_TRUE(f.Modified());
  EXPECT_EQ(f.FeeType(), ftRule);
  // TariffExpr and CalBase carry no change mark.
  f.SetModified(false);
  f.SetTariffExpr("T");
  f.SetCalBase(4);
  EXPECT_FALSE(f.Modified());
}

// The dataset uses the fee-file column names, so "Unit" and "FeeExpr" must land in UnitStr and
// CalExpr. JZGCF is filled with 99, but it must stay 0 after loading.
TEST(FeeRecords, FeeFileReaderColumns) {
  TMemDataSet ds;
  ds.AddField("ID", TFieldType::ftInteger);
  ds.AddField("PID", TFieldType::ftInteger);
  ds.AddField("FeeName", TFieldType::ftString);
  ds.AddField("Unit", TFieldType::ftString);
  ds.AddField("VarCode", TFieldType::ftString);
  ds.AddField("FeeExpr", TFieldType::ftString);
  ds.AddField("Tariff", TFieldType::ftFloat);
  ds.AddField("FeeType", TFieldType::ftInteger);
  ds.AddField("Visible", TFieldType::ftBoolean);
  ds.AddField("JZGCF", TFieldType::ftFloat);  // not a fee-file column: ignored
  ds.CreateDataSet();
  for (int i = 1; i <= 2; ++i) {
    ds.Append();
    ds.FieldByName("ID")->SetAsInteger(i);
    ds.FieldByName("PID")->SetAsInteger(0);
    ds.FieldByName("FeeName")->SetAsString(i == 1 ? "直接费" : "间接费");
    ds.FieldByName("Unit")->SetAsString("元");
    ds.FieldByName("VarCode")->SetAsString(i == 1 ? "ZJF" : "JJF");
    ds.FieldByName("FeeExpr")->SetAsString("VZ_HJ*1");
    ds.FieldByName("Tariff")->SetAsFloat(12.5);
    ds.FieldByName("FeeType")->SetAsInteger(3);
    ds.FieldByName("Visible")->SetAsBoolean(true);
    ds.FieldByName("JZGCF")->SetAsFloat(99);
    ds.Post();
  }
  TFeeList list;
  list.LoadFromFeeFile(&ds);
  ASSERT_EQ(list.Count(), 2);
  // Rows(1) is the second appended row, the one with ID 2 and the second set of names.
  TFee* f = list.Rows(1);
  EXPECT_EQ(f->ID, 2);
  EXPECT_EQ(f->FeeName, "间接费");
  EXPECT_EQ(f->UnitStr, "元");
  EXPECT_EQ(f->VarCode(), "JJF");
  EXPECT_EQ(f->CalExpr(), "VZ_HJ*1");
  EXPECT_EQ(f->Tariff(), 12.5);
  EXPECT_TRUE(f->Visible);
  EXPECT_EQ(f->JZGCF, 0);
}

// ---------------------------------------------------------------------------------------------
// System variables

TEST(SystemVars, PredefinedTable) {
  // The default constructor fills the 53 predefined variables; IDs run 1 to 53 in the order of
  // SystemVarDefs, each with a zero amount and already marked calculated.
  TSystemVarList vars;
  ASSERT_EQ(vars.Count(), 53);
  for (int32_t i = 0; i < vars.Count(); ++i) {
    EXPECT_EQ(vars.Vars(i)->ID, i + 1);
    EXPECT_EQ(vars.Vars(i)->Fee(), 0);
    EXPECT_TRUE(vars.Vars(i)->Calculated());
    EXPECT_EQ(vars.Vars(i)->VarCode(), SystemVarDefs()[size_t(i)].VarCode);
  }
  struct Expect {
    const char* code;
    int32_t id, pid;
    TXmType xm;
    int32_t indexHJ;
    const char* caption;
  };
  // IndexHJ is -1 for rows without a slot in an item's totals (FB_DLF, VZ_CLZGJ, DLXM); group
  // totals use slot 0.
  const Expect expect[] = {
      {"VZ_HJ", 1, 0, xtST, 0, "分部分项合计"},
      {"VZ_SBF", 6, 1, xtST, 7, "分部分项设备费"},
      {"FB_DLF", 10, 1, xtST, -1, "分部分项独立费(类型=独立费)"},
      {"VZ_CLZGJ", 12, 0, xtAll, -1, "材料暂估价"},
      {"VZ_DERGF", 13, 1, xtST, 21, "分部分项定额人工费"},
      {"VZ_SCJXF", 18, 1, xtST, 33, "分部分项市场价机械费"},
      {"CS_HJ", 19, 0, xtCS, 0, "措施项目合计"},
      {"CS_RGF", 20, 19, xtCS, 1, "措施项目人工费"},
      {"CS_LR", 26, 19, xtCS, 6, "措施项目利润"},
      {"CS_SCJXF", 32, 19, xtCS, 33, "措施项目市场价机械费"},
      {"DJCS_HJ", 33, 0, xtDJCS, 0, "单价措施项目合计"},
      {"DJCS_ZCF", 37, 33, xtDJCS, 5, "单价措施项目主材费"},
      {"DJCS_SCJXF", 46, 33, xtDJCS, 33, "单价措施项目市场价机械费"},
      {"QT_HJ", 47, 0, xtQT, 0, "其它项目合计"},
      {"QT_JXF", 50, 47, xtQT, 3, "其它项目机械费"},
      {"SQ_HJ", 51, 0, xtSQ, 0, "税前项目合计"},
      {"SH_HJ", 52, 0, xtSH, 0, "税后项目合计"},
      {"DLXM", 53, 0, xtST, -1, "单列项目"},
  };
  for (const Expect& e : expect) {
    SCOPED_TRACE(e.code);
    TSystemVar* v = vars.VarOfCode(e.code);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->ID, e.id);
    EXPECT_EQ(v->PID, e.pid);
    EXPECT_EQ(v->XMType, e.xm);
    EXPECT_EQ(v->IndexHJ, e.indexHJ);
    EXPECT_EQ(v->Caption, e.caption);
  }
  // Every row but the totals, VZ_CLZGJ and DLXM hangs under its group's total.
  int32_t roots = 0;
  for (int32_t i = 0; i < vars.Count(); ++i) roots += vars.Vars(i)->PID == 0;
  EXPECT_EQ(roots, 8);

  // Get_SysVar ignores case, while VarOfCode matches exactly and finds nothing for lower case.
  EXPECT_EQ(vars.Get_SysVar("cs_rgf"), vars.VarOfCode("CS_RGF"));
  EXPECT_EQ(vars.VarOfCode("cs_rgf"), nullptr);
  // GetMaxID gives one past the highest ID: 53 gives 54, and a list built without the predefined
  // rows gives 1.
  EXPECT_EQ(vars.GetMaxID(), 54);
  EXPECT_EQ(TSystemVarList(false).GetMaxID(), 1);
  EXPECT_EQ(TSystemVarList(false).Count(), 0);

  // CreateSysVar makes a calculated variable with the next free ID and the given parent but leaves
  // the list unchanged, so the caller owns it and the unique_ptr frees it.
  std::unique_ptr<TSystemVar> extra(vars.CreateSysVar("X", "额外", 7, xtQT, 2));
  EXPECT_EQ(extra->ID, 54);
  EXPECT_EQ(extra->PID, 7);
  EXPECT_TRUE(extra->Calculated());
  EXPECT_EQ(vars.Count(), 53);  // not added

  // A second set appended to a list keeps its own parents.
  vars.CreateSysVars();
  ASSERT_EQ(vars.Count(), 106);
  EXPECT_EQ(vars.Vars(53 + 19)->VarCode(), "CS_RGF");
  EXPECT_EQ(vars.Vars(53 + 19)->PID, 53 + 19);
}

// ---------------------------------------------------------------------------------------------
// Fee files

TEST(FeeFiles, ListLookups) {
  // On an empty list the default fee-file ID falls back to 1 with no row behind it, and new IDs
  // and the highest sequence start at 1.
  TFeeMngList l;
  EXPECT_EQ(l.GetDefaultFeeFileID(), 1);
  EXPECT_EQ(l.GetDefaultFeeFile(), nullptr);
  EXPECT_EQ(l.NewFeeFileID(), 1);
  EXPECT_EQ(l.MaxSequence(), 1);
  EXPECT_EQ(l.NewFeeId(), 1);

  TFeeMng* a = AddFeeMng(l, 3, "建筑工程", -5);
  TFeeMng* b = AddFeeMng(l, 7, "装饰工程", 4);
  a->DEKID = b->DEKID = 20010101;
  a->SysFeeFileID = 2;
  b->SysFeeFileID = 5;
  AddFee(*a, 4, "ZJF", "直接费");
  AddFee(*b, 9, "JJF", "间接费");
  AddFee(*b, 4, "LR", "利润");

  // The new fee-file ID is the highest, 7, plus one. The new fee ID is the highest across all fee
  // files, 9, plus one, giving 10. MaxSequence takes the largest sequence, 4; the -5 is ignored.
  EXPECT_EQ(l.NewFeeFileID(), 8);
  EXPECT_EQ(l.MaxSequence(), 4);
  EXPECT_EQ(l.NewFeeId(), 10);
  // ID 4 exists in both fee files; the first fee file's row is found first.
  EXPECT_EQ(l.FindFee(4)->VarCode(), "ZJF");  // fee files in order
  EXPECT_EQ(l.FindFee(9)->VarCode(), "JJF");
  EXPECT_EQ(l.FindFee(11), nullptr);
  EXPECT_EQ(l.Get_FeeMng(7), b);
  // The two-argument lookup matches the library ID and the system fee-file ID together; 6 matches
  // neither file.
  EXPECT_EQ(l.Get_FeeMng(20010101, 5), b);
  EXPECT_EQ(l.Get_FeeMng(20010101, 6), nullptr);
  EXPECT_TRUE(l.FeeFileNameExists("装饰工程"));
  // Fee-file names must match whole; a prefix is not enough.
  EXPECT_FALSE(l.FeeFileNameExists("装饰"));

  l.SetDefaultFeeFile(7);
  EXPECT_EQ(l.GetDefaultFeeFile(), b);
  EXPECT_EQ(l.GetDefaultFeeFileID(), 7);
  EXPECT_FALSE(a->Default);
  // Naming an unknown fee file clears the earlier default instead of keeping it, and the default
  // ID falls back to 1.
  l.SetDefaultFeeFile(99);  // no such fee file: none stays default
  EXPECT_EQ(l.GetDefaultFeeFile(), nullptr);
  EXPECT_EQ(l.GetDefaultFeeFileID(), 1);
}

TEST(FeeFiles, FeeListLookups) {
  TFeeMng m;
  AddFee(m, 1, "ZJF", "合计直接费");
  TFee* self = AddFee(m, 2, "SELF", "自身", 2);
  TFee* sub = AddFee(m, 3, "RGF", "直接费人工费", 2);
  TFeeList& l = *m.FeeList();
  // Lookup by code ignores case but needs the whole code, so "R" finds nothing.
  EXPECT_EQ(l.Get_Fee(3), sub);
  EXPECT_EQ(l.Get_Fee("rgf"), sub);
  EXPECT_EQ(l.Get_Fee("R"), nullptr);
  // Begins with the text; a name that merely contains it further on is passed over.
  EXPECT_EQ(l.Get_FeeForFeeName("直接费"), sub);
  EXPECT_EQ(l.Get_FeeForFeeName("间接"), nullptr);
  // A row naming itself as parent is no sub-fee.
  EXPECT_EQ(l.Get_SubFee(2), sub);
  EXPECT_NE(l.Get_SubFee(2), self);
  EXPECT_EQ(l.Get_SubFee(1), nullptr);

  // The budget-rule list also finds codes regardless of case.
  m.BgtRuleList()->Add(new TBudgetRuleDetail());
  m.BgtRuleList()->Rows(0)->SetVarCode("GF");
  EXPECT_EQ(m.BgtRuleList()->Get_BudgetRuleDetail("gf"), m.BgtRuleList()->Rows(0));
}

TEST(FeeFiles, ChildListsCloneAndRelations) {
  TFeeMng m;
  // A fee file has four child lists: fees (0), budget rules (1), system variables (2) and the GLJ
  // summary (3). List 2 already holds the 53 predefined variables when the fee file is
  // constructed.
  EXPECT_EQ(m.ObjListCount(), 4);
  EXPECT_EQ(m.ObjectCount(2), 53);
  m.FeeFileID = 6;
  m.FeeFileName = "安装";
  AddFee(m, 1, "A", "甲");
  AddFee(m, 2, "B", "乙");
  auto* g = new TFeeFileGljhz();
  g->SetPropValue("GLJBH", "R0001");
  m.FeeFileGLJHZList()->Add(g);
  // UpdateChildRelation pushes the fee file's own ID, 6, down into its fee rows and GLJ summary
  // rows.
  m.UpdateChildRelation();
  EXPECT_EQ(m.FeeList()->Rows(1)->FeeFileID, 6);
  EXPECT_EQ(g->GetPropValue("FeeFileID").AsInteger(), 6);

  // The clone is deep: its rows are distinct objects with equal values, and its system-variable
  // list holds the copied 53 rather than 106.
  std::unique_ptr<TFeeMng> c(static_cast<TFeeMng*>(m.DoClone()));
  EXPECT_TRUE(c->SameTo(&m, false));
  EXPECT_EQ(c->FeeFileName, "安装");
  EXPECT_EQ(c->ObjectCount(0), 2);
  EXPECT_EQ(c->ObjectCount(2), 53);  // copied, not created a second time
  EXPECT_EQ(c->ObjectCount(3), 1);
  EXPECT_NE(c->GetObject(0, 0), m.GetObject(0, 0));
  EXPECT_TRUE(c->GetObject(0, 1)->SameTo(m.GetObject(0, 1), false));
  EXPECT_TRUE(c->GetObject(3, 0)->SameTo(g, false));

  // Runs a call and returns the undo exception's text, or "no error" when nothing is thrown, so
  // each bad call can be checked in one line.
  auto message = [](auto&& f) {
    try {
      f();
    } catch (const TUndoException& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  // List indexes outside 0 to 3 are rejected. Delete and exchange report "no such list", while
  // GetObject, ObjectCount and AddListObject report "Error ListIndex".
  EXPECT_EQ(message([&] { m.DeleteListObject(4, 0, 1); }), "TFeeMng no such list");
  EXPECT_EQ(message([&] { m.ExchangeListObject(-1, 1, 0); }), "TFeeMng no such list");
  EXPECT_EQ(message([&] { m.GetObject(4, 0); }), "Error ListIndex");
  EXPECT_EQ(message([&] { m.ObjectCount(9); }), "Error ListIndex");
  EXPECT_EQ(message([&] { m.AddListObject(5, 0, new TFee()); }), "Error ListIndex");  // the child is freed
  // DeleteListObject takes a list, an index and an ID. Index 2 is past the two fees, list 1 is
  // empty, and ID 12345 matches no row; each gives its own message.
  EXPECT_EQ(message([&] { m.DeleteListObject(0, 2, 1); }), "DeleteListObject FeeList index error");
  EXPECT_EQ(message([&] { m.DeleteListObject(1, 0, 1); }), "DeleteListObject BgtRuleList index error");
  EXPECT_EQ(message([&] { m.DeleteListObject(0, 0, 12345); }), "DeleteListObject FeeList error");
  EXPECT_EQ(message([&] { m.ExchangeListObject(2, 12345, 0); }), "SystemVarList exchange obj error");

  // Moves keep the other rows in order; removal takes the entry at the index when it carries
  // the identifier, else the one that does.
  AddFee(m, 3, "C", "丙");
  m.FeeList()->Rows(0)->SetId(41);
  m.FeeList()->Rows(1)->SetId(42);
  m.FeeList()->Rows(2)->SetId(43);
  // Exchanging ID 43 to position 0 gives C, A, B rather than C, B, A, so it moves the row and
  // keeps the others in order.
  m.ExchangeListObject(0, 43, 0);
  EXPECT_EQ(m.FeeList()->Rows(0)->VarCode(), "C");
  EXPECT_EQ(m.FeeList()->Rows(1)->VarCode(), "A");
  EXPECT_EQ(m.FeeList()->Rows(2)->VarCode(), "B");
  // Index 0 now holds C (ID 43), not ID 41, so the row carrying 41, A, is removed instead.
  m.DeleteListObject(0, 0, 41);
  ASSERT_EQ(m.FeeList()->Count(), 2);
  EXPECT_EQ(m.FeeList()->Rows(0)->VarCode(), "C");
  EXPECT_EQ(m.FeeList()->Rows(1)->VarCode(), "B");
  m.AddListObject(0, 0, new TFee());
  EXPECT_EQ(m.FeeList()->Count(), 3);
}

// ---------------------------------------------------------------------------------------------
// Price expressions

TEST(PriceExprs, LookupsAndDetails) {
  TPriceExprList l;
  // NewID is 1 on an empty list and the highest ID plus one afterwards.
  EXPECT_EQ(l.NewID(), 1);
  auto* e = new TPriceExpr();
  e->ID = 4;
  e->BudgetRule = 2;
  e->DEKID = 11;
  l.Add(e);
  EXPECT_EQ(l.Get_PriceExpr(4), e);
  EXPECT_EQ(l.Get_PriceExpr(2, 11), e);
  EXPECT_EQ(l.Get_PriceExpr(2, 12), nullptr);
  EXPECT_EQ(l.NewID(), 5);
  // SysPrcExprExist looks at the library ID (11), not the row ID (4).
  EXPECT_TRUE(l.SysPrcExprExist(11));
  EXPECT_FALSE(l.SysPrcExprExist(4));

  for (int32_t seq : {3, 1, 2}) {
    auto* d = new TPriceExprDetail();
    d->Sequence = seq;
    d->VarCode = "V" + std::to_string(seq);
    e->PriceExprDetailList()->Add(d);
  }
  // FullSort orders details by Sequence, turning the appended 3, 1, 2 into V1, V2, V3; the detail
  // lookup by code ignores case.
  e->PriceExprDetailList()->FullSort();
  EXPECT_EQ(e->PriceExprDetailList()->Rows(0)->VarCode, "V1");
  EXPECT_EQ(e->PriceExprDetailList()->Rows(2)->VarCode, "V3");
  EXPECT_EQ(e->PriceExprDetailList()->Get_PriceExprDetail("v2"), e->PriceExprDetailList()->Rows(1));
  // UpdateChildRelation gives each detail its parent's ID, 4.
  e->UpdateChildRelation();
  EXPECT_EQ(e->PriceExprDetailList()->Rows(2)->ID, 4);

  TPriceExprDetail copy;
  e->PriceExprDetailList()->Rows(2)->CopyTo(&copy);
  EXPECT_TRUE(copy.SameTo(e->PriceExprDetailList()->Rows(2), false));

  std::unique_ptr<TPriceExpr> c(static_cast<TPriceExpr*>(e->DoClone()));
  EXPECT_EQ(c->ObjectCount(0), 3);
  EXPECT_TRUE(c->GetObject(0, 1)->SameTo(e->GetObject(0, 1), false));
  // A price expression has only list 0, so list 1 throws.
  EXPECT_THROW(c->DeleteListObject(1, 0, 0), TUndoException);
}

TEST(PriceExprs, DefaultPriceExpression) {
  TFeeMngList fees;
  TPriceExprList exprs;
  // With no expressions at all, the result is -1.
  EXPECT_EQ(GetDefFeePrcExprID(fees, exprs, 1, 1), -1);

  auto add = [&](int32_t id, const std::string& name, int32_t rule, int32_t dek) {
    auto* e = new TPriceExpr();
    e->ID = id;
    e->Name = name;
    e->BudgetRule = rule;
    e->DEKID = dek;
    exprs.Add(e);
  };
  add(1, "综合单价", 1, 100);
  add(2, "清单计价(2013年12月)", 2, 200);
  add(3, "定额计价", 3, 300);

  // Without a default fee file the project's own rule and library decide.
  EXPECT_EQ(GetDefFeePrcExprID(fees, exprs, 3, 300), 3);
  // No match: the expression of December 2013, else the first.
  EXPECT_EQ(GetDefFeePrcExprID(fees, exprs, 9, 9), 2);
  // Once a default fee file exists, its rule 1 and library 100 win over the arguments 3 and 300,
  // giving expression 1.
  TFeeMng* m = AddFeeMng(fees, 1, "默认");
  m->BudgetRule = 1;
  m->DEKID = 100;
  m->Default = true;
  EXPECT_EQ(GetDefFeePrcExprID(fees, exprs, 3, 300), 1);
  // Index 1 is the December 2013 expression. With it deleted and the library changed to 101
  // nothing matches, so the first row is returned.
  exprs.Delete(1);
  m->DEKID = 101;
  EXPECT_EQ(GetDefFeePrcExpr(fees, exprs, 3, 300), exprs.Rows(0));
}

// ---------------------------------------------------------------------------------------------
// Variable table and aids

TEST(FeeTable, LoadFeeAndSystemVars) {
  TSystemVarList vars;
  // VZ_HJ is marked uncalculated first, to show that loading into a table leaves the variables'
  // marks alone.
  vars.Vars(0)->SetCalculated(false);
  {
    // An owning table must not free the system variables it borrowed.
    TFeeTable table(true);
    auto* own = new TCustomFee();
    own->SetVarCode("VZ_HJ");
    table.Add(own);
    table.LoadSystemVars(vars);
    // 53 rows means the table's own VZ_HJ plus the 52 other variables; the borrowed VZ_HJ was
    // skipped. FindFee ignores case and can filter by fee type.
    EXPECT_EQ(table.Count(), 53);  // VZ_HJ was there already
    EXPECT_EQ(table.FindFee("vz_hj"), own);
    EXPECT_FALSE(vars.Vars(0)->Calculated());
    EXPECT_TRUE(vars.Vars(1)->Calculated());
    EXPECT_EQ(table.FindFee("CS_HJ"), vars.VarOfCode("CS_HJ"));
    EXPECT_EQ(table.FindFee("CS_HJ", ftSysVar), vars.VarOfCode("CS_HJ"));
    EXPECT_EQ(table.FindFee("CS_HJ", ftFeeFile), nullptr);

    // LoadFee trims the code and adds a calculated row. A second call with the same code in any
    // case returns that row, so the count rises only once, to 54.
    TCustomFee* f = table.LoadFee("  GF  ", 12.5);
    EXPECT_EQ(f->VarCode(), "GF");
    EXPECT_EQ(f->Fee(), 12.5);
    EXPECT_TRUE(f->Calculated());
    EXPECT_EQ(table.LoadFee("gf", 3), f);
    EXPECT_EQ(table.Count(), 54);
    table.Delete(table.IndexOf(vars.VarOfCode("SH_HJ")));  // leaves the variable alive
  }
  // The deleted variable is still readable after the owning table is gone.
  EXPECT_EQ(vars.VarOfCode("SH_HJ")->ID, 52);
  {
    // A non-owning table frees what it made itself.
    TFeeTable table(false);
    table.LoadSystemVars(vars);
    table.LoadFee("X1", 1);
    table.LoadFee("X2", 2);
    // 53 variables plus X1 and X2, with X2 deleted, leaves 54.
    table.Delete(table.Count() - 1);
    EXPECT_EQ(table.Count(), 54);
  }
  EXPECT_EQ(vars.Count(), 53);
}

TEST(FeeAids, PriceMapSpecialFeesAndAmounts) {
  TPriceMapList map;
  // The third argument is the starting value; InitValue below resets it to 0.
  map.Add("VZ_HJ", 7, 1.5);
  map.Add(std::string(40, 'A'), 8);
  map.Add("一二三四五六七八九十一二三四五", 9);  // 30 GBK bytes
  EXPECT_EQ(map.GetIndex("vz_hj"), 7);
  EXPECT_EQ(map.GetIndex("none"), -1);
  // Names are cut to 27 bytes. The 30-byte GBK name would be cut mid-character at 27, so it keeps
  // 26 bytes, 13 characters.
  EXPECT_EQ(map.Items(1).Name, std::string(27, 'A'));
  EXPECT_EQ(GbkLength(map.Items(2).Name), 26u);  // never half a character
  map.InitValue();
  EXPECT_EQ(map.Items(0).Value, 0);
  map.Clear();
  EXPECT_EQ(map.Count(), 0);

  TSpeciaFeeList special;
  // When two entries share an ID, the first added is returned.
  special.Add(5, "A", 1);
  special.Add(5, "B", 2);
  EXPECT_EQ(special.GetSpeciaFee(5)->VarCode, "A");
  EXPECT_EQ(special.GetSpeciaFee(6), nullptr);

  TXMJJ_FeeList links;
  // Links are found by item ID together with the code, which ignores case.
  TXMJJ_Fee* link = links.AddXMJJ_Fee(12, "AQWMF");
  EXPECT_EQ(links.GetXMJJ_Fee(12, "aqwmf"), link);
  EXPECT_EQ(links.GetXMJJ_Fee(13, "AQWMF"), nullptr);

  // Four amounts after the published properties, undoable and stored.
  std::vector<std::string> props = {"FBFX_ID", "FYFL", "HJ0", "HJ1", "HJ2", "HJ3"};
  EXPECT_EQ(PropNames(TFYFL_HJ::StaticClass()), props);
  TFYFL_HJList amounts;
  auto* a = new TFYFL_HJ();
  a->FBFX_ID = 3;
  a->FYFL = 2;
  amounts.Add(a);
  EXPECT_EQ(amounts.GetFYFL_HJ(3, 2), a);
  EXPECT_EQ(a->HJ[2], 0);
  // The property HJ2 reads and writes HJ[2]; the lookup by name ignores case.
  a->SetPropValue("HJ2", Variant(8.25));
  EXPECT_EQ(a->HJ[2], 8.25);
  EXPECT_EQ(a->GetPropValue("hj2").AsFloat(), 8.25);
  EXPECT_EQ(a->PropTypeKind(a->IndexOfProp("HJ3")), ptkFloat);
  EXPECT_TRUE(a->FindProp("HJ3")->Storable);
  std::unique_ptr<TFYFL_HJ> c(static_cast<TFYFL_HJ*>(a->DoClone()));
  EXPECT_TRUE(c->SameTo(a, false));
  // The clone holds its own copy of the amounts, so changing it makes the two differ.
  c->HJ[0] = 1;
  EXPECT_FALSE(c->SameTo(a, false));
}

// ---------------------------------------------------------------------------------------------
// Fee files under the undo manager

namespace {

// A minimal undoable project whose two child lists, fee files (0) and price expressions (1), let
// the undo manager walk and restore them. The copy constructor clones both lists so that DoClone
// gives an independent snapshot.
class TFeeTestProject : public TUndoProject {
  SHARERT_UNDO_CLASS(TFeeTestProject, TUndoProject)
public:
  std::unique_ptr<TFeeMngList> FeeMngList = std::make_unique<TFeeMngList>();
  std::unique_ptr<TPriceExprList> PriceExprList = std::make_unique<TPriceExprList>();

  TFeeTestProject() = default;
  TFeeTestProject(const TFeeTestProject& o) : TUndoProject(o) {
    CloneListInto(*o.FeeMngList, *FeeMngList);
    CloneListInto(*o.PriceExprList, *PriceExprList);
  }
// The child lists are indexed in the order this macro names them; the two strings are the messages
// for a bad index and an unknown list.
#define TEST_CHILDREN_TFEETESTPROJECT(L) L(FeeFiles) L(PriceExprs)
  SHARERT_CHILD_LISTS(TFeeTestProject, TEST_CHILDREN_TFEETESTPROJECT, "Error ListIndex", "TFeeTestProject no such list")
  TFeeMngList* FeeFiles() const { return FeeMngList.get(); }
  TPriceExprList* PriceExprs() const { return PriceExprList.get(); }
  TBaseUndoObject* DoClone() const override { return new TFeeTestProject(*this); }
};

// Same values and the same children in the same order, all the way down; Where names the
// first difference.
bool TreeSame(const TBaseUndoObject* a, const TBaseUndoObject* b, std::string* Where = nullptr) {
  // Compares values and list counts first, then recurses child by child. It returns at the first
  // difference, so Where names only that one.
  if (!a->SameTo(b, false) || a->ObjListCount() != b->ObjListCount()) {
    if (Where) *Where = a->ClassName() + " " + a->ToString("{VarCode||ID}") + " vs " + b->ToString("{VarCode||ID}");
    return false;
  }
  for (int32_t k = 0; k < a->ObjListCount(); ++k) {
    if (a->ObjectCount(k) != b->ObjectCount(k)) {
      if (Where) *Where = a->ClassName() + " list " + std::to_string(k) + " count";
      return false;
    }
    for (int32_t i = 0; i < a->ObjectCount(k); ++i)
      if (!TreeSame(a->GetObject(k, i), b->GetObject(k, i), Where)) return false;
  }
  return true;
}

}  // namespace

TEST(FeeUndo, EditsOfFeeFilesUndoAndRedo) {
  // Two fee files of four fees each and one price expression with one detail; the clone taken
  // before the command is the state the undo must restore.
  auto p = std::make_unique<TFeeTestProject>();
  TUndoManager* m = p->UndoManager();
  for (int32_t id : {1, 2}) {
    TFeeMng* f = AddFeeMng(*p->FeeMngList, id, "费用文件" + std::to_string(id), id);
    for (int32_t i = 1; i <= 4; ++i) AddFee(*f, i, "F" + std::to_string(i), "费用" + std::to_string(i));
  }
  auto* e = new TPriceExpr();
  e->ID = 1;
  e->PriceExprDetailList()->Add(new TPriceExprDetail());
  p->PriceExprList->Add(e);
  std::unique_ptr<TBaseUndoObject> before(p->DoClone());

  // One command: a rate, a fee row added and one deleted, two rows exchanged, a system
  // variable's amount, a price-expression part added.
  ASSERT_TRUE(m->PrepareUndo(p.get(), "edit fees"));
  TFeeMng* f1 = p->FeeMngList->Rows(0);
  f1->FeeList()->Rows(1)->SetTariff(7.5);
  AddFee(*f1, 5, "F5", "新费用");
  // After the addition the rows run F1 to F5; deleting index 0 removes F1, and the exchange then
  // gives F3, F2 (tariff 7.5), F4, F5.
  f1->FeeList()->Delete(0);
  f1->FeeList()->Exchange(0, 1);
  p->FeeMngList->Rows(1)->SystemVarList()->Get_SysVar("CS_HJ")->SetFee(88);
  p->FeeMngList->Rows(1)->Default = true;
  e->PriceExprDetailList()->Add(new TPriceExprDetail());
  m->EndPrepareUndo();
  std::unique_ptr<TBaseUndoObject> after(p->DoClone());
  ASSERT_TRUE(m->CanUndo());

  std::string where;
  m->Undo();
  EXPECT_TRUE(TreeSame(p.get(), before.get(), &where)) << where;
  // After the undo the deleted F1 is back at index 0.
  EXPECT_EQ(p->FeeMngList->Rows(0)->FeeList()->Rows(0)->VarCode(), "F1");
  m->Redo();
  EXPECT_TRUE(TreeSame(p.get(), after.get()));
  EXPECT_EQ(p->FeeMngList->GetDefaultFeeFileID(), 2);
  // A second undo after the redo checks that the command can be replayed in both directions
  // repeatedly; the CS_HJ amount returns to its initial 0.
  m->Undo();
  EXPECT_TRUE(TreeSame(p.get(), before.get(), &where)) << where;
  EXPECT_EQ(p->FeeMngList->Rows(1)->SystemVarList()->Get_SysVar("CS_HJ")->Fee(), 0);
}
