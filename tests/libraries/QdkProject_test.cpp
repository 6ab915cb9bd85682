/*
 * Tests for the bill-item library project. FillSample builds two bill items, their chapter rows,
 * work items and feature rows. Each work item stores its quota items as one packed text of
 * "{ZMID||ZMBH||DEKID}" entries. The lookup helpers and LoadQDZMGC parse that text into line
 * objects, and WriteZYGC appends to it. Measure items are recognised through the chapter row a
 * bill item points at. The file test saves a library, loads it, edits it and saves it back over
 * itself.
 */
#include "Share/libraries/QdkProject.h"

#include <gtest/gtest.h>

#include "tests/libraries/LibraryTestSupport.h"

using namespace sharert;

namespace {

// Creates a row of the given class, adds it to the list, which then holds it, and returns it so
// the caller can fill its fields.
template <class T> T* Row(TDekObjList* l) {
  auto* r = new T;
  l->Add(r);
  return r;
}

// Bill items 1 (ordinary, chapter "A") and 2 (measure, chapter "B"), each with one work item
// priced by quota item 501 "01-001" of library 7; item 1's work item comes first.
void FillSample(TQdkProject& p) {
  auto* a = Row<TQdk_gb_TZJMC>(p.Getgb_TZJMCs());
  a->ID = 1;
  a->JDQXZ = "A";
  a->ZJLX = "0";
  auto* b = Row<TQdk_gb_TZJMC>(p.Getgb_TZJMCs());
  b->ID = 2;
  b->JDQXZ = "B";
  b->ZJLX = "1x";
  // Both work items carry the same packed text, so work item 10 and work item 20 both list quota
  // items 501 and 502 of library 7.
  for (int id : {1, 2}) {
    auto* q = Row<TQdk_gb_TQDZM>(p.Getgb_TQDZMs());
    q->ID = id;
    q->ZMBH = "0101010" + std::to_string(id);
    q->ZJQXZ = id == 1 ? "A" : "B";
    q->XSSX = id;
    auto* z = Row<TQdk_gb_TQDZY>(p.Getgb_TQDZYs());
    z->ZYID = id * 10;
    z->gb_TQDZM_ZMID = id;
    z->gb_TQDZMGC = "{501||01-001||7}{502||01-002||7}";
  }
  // Feature row 1 has its own text, with three values separated by "|". Dictionary entry 4 has
  // none and lists description ids 12, 11 and 99, but only 11 and 12 get description rows.
  auto* x = Row<TQdk_gb_XMTZ>(p.Getgb_XMTZs());
  x->ID = 1;
  x->dict_XMTZ_ID = 3;
  x->TZMS = "C20|C25|C30";
  auto* d = Row<TQdk_gb_dict_XMTZ>(p.Getgb_dict_XMTZs());
  d->dict_XMTZ_ID = 4;
  d->dict_TZMS_IDS = "12, 11,99";
  for (int id : {11, 12}) {
    auto* t = Row<TQdk_gb_dict_TZMS>(p.Getgb_dict_TZMSs());
    t->dict_TZMS_ID = id;
    t->TZMS = "描述" + std::to_string(id);
  }
}

}  // namespace

TEST(QdkProject, TablesAndPackedQuotaItems) {
  TQdkProject p;
  ASSERT_EQ(p.TableCount(), 13);
  for (int32_t i = 0; i < p.TableCount(); ++i) EXPECT_NE(p.ClassByTable(p.TableDef(i).Table), nullptr);
  // A table that has no packed detail structure throws instead of returning an empty format.
  EXPECT_EQ(p.DetailTableStructon("gb_TQDZMGC"), "{ZMID||ZMBH||DEKID}");
  EXPECT_THROW(p.DetailTableStructon("TZMGC"), Exception);
  FillSample(p);
  TQdk_gb_TQDZY* zy = p.Get_QDZY(10);
  ASSERT_NE(zy, nullptr);
  TDekObjList lines;
  GetZYGCList(p, zy, lines);
  EXPECT_EQ(lines.Count(), 2);
  // With the filter on, only the entry whose code and library both match is kept. The count drops
  // from 2 to 1, so the call refills the list rather than appending to it.
  GetZYGCList(p, zy, lines, true, "01-002", 7);
  ASSERT_EQ(lines.Count(), 1);
  EXPECT_EQ(static_cast<TQdk_gb_TQDZMGC*>(lines.Items(0))->ZMID, 502);
  EXPECT_TRUE(QDZYHaveZMGC(p, zy, "01-001"));
  EXPECT_TRUE(QDZYHaveZMGC(p, zy, 501, 7));
  // A lookup by id needs the library to match as well: 501 in library 8 is not found.
  EXPECT_FALSE(QDZYHaveZMGC(p, zy, 501, 8));
  EXPECT_FALSE(QDZYHaveZMGC(p, zy, 777, 7));

  p.LoadQDZMGC();
  ASSERT_NE(zy->ZMGCList, nullptr);
  EXPECT_EQ(zy->ZMGCList->Count(), 2);
  TQdk_gb_TQDZMGC line;
  line.ZMID = 503;
  line.ZMBH = "01-003";
  line.DEKID = 7;
  // The new line is appended to the end of the packed text in the same format.
  p.WriteZYGC(zy, line, false);
  EXPECT_EQ(zy->gb_TQDZMGC, "{501||01-001||7}{502||01-002||7}{503||01-003||7}");
  line.ZMBH = "bad||code";
  // A code that contains the field separator is rejected with EPackedTextError, and the packed
  // text is left unchanged.
  EXPECT_THROW(p.WriteZYGC(zy, line, false), EPackedTextError);
  EXPECT_EQ(zy->gb_TQDZMGC, "{501||01-001||7}{502||01-002||7}{503||01-003||7}");
}

TEST(QdkProject, MeasureItemsAndTheFittingBillItem) {
  TQdkProject p;
  FillSample(p);
  // Item 2 points at chapter "B", whose ZJLX is "1x", so it counts as a measure item. Item 1
  // points at chapter "A" ("0") and is not one. A chapter name with no matching chapter row also
  // gives false.
  EXPECT_FALSE(p.CheckIsCSQD(p.Get_QDZM(1)));
  EXPECT_TRUE(p.CheckIsCSQD(p.Get_QDZM(2)));
  p.Get_QDZM(1)->ZJQXZ = "nowhere";
  EXPECT_FALSE(p.CheckIsCSQD(p.Get_QDZM(1)));
  // Both bill items contain quota item "01-001". The last argument picks between them: false
  // returns the ordinary item 1 and true returns the measure item 2.
  EXPECT_EQ(p.GetFit_QDZM("01-001", 7, false)->ID, 1);
  EXPECT_EQ(p.GetFit_QDZM("01-001", 7, true)->ID, 2);
  EXPECT_EQ(p.GetFit_QDZM(501, 7, true)->ID, 2);
  EXPECT_EQ(p.GetFit_QDZM("09-999", 7, true), nullptr);
  EXPECT_TRUE(p.CheckIsCSQDZYGC("01-002"));
  EXPECT_FALSE(p.CheckIsCSQDZYGC(501, 8));
  EXPECT_EQ(p.Get_QDZM("01010102")->ID, 2);
}

TEST(QdkProject, FeatureDescriptions) {
  TQdkProject p;
  FillSample(p);
  TDekObjList l;
  GetTZMSList(p, "01010101", 0, 3, l);
  ASSERT_EQ(l.Count(), 3);
  EXPECT_TRUE(l.OwnsObjects());
  EXPECT_EQ(static_cast<TQdk_gb_dict_TZMS*>(l.Items(2))->TZMS, "C30");
  // Dictionary entry 4 gives "描述12" first, which follows the order written in "12, 11,99" and not
  // numeric order. Id 99 has no row and is skipped. The list borrows the dictionary's rows, so it
  // does not own them.
  GetTZMSList(p, "", 1, 4, l);  // no own text: from the dictionary, in its id order
  ASSERT_EQ(l.Count(), 2);
  EXPECT_FALSE(l.OwnsObjects());
  EXPECT_EQ(static_cast<TQdk_gb_dict_TZMS*>(l.Items(0))->TZMS, "描述12");
}

class QdkFiles : public testlib::TempFolder {};

// Save("") writes back to the file that was loaded. The saved copy still holds the dictionary
// descriptions, which were never read through this project, and no notice is raised.
TEST_F(QdkFiles, SaveKeepsUnreadTablesAndUsesItsIdentity) {
  {
    TQdkProject p;
    FillSample(p);
    p.SaveAs(Path("lib.qdk"));
  }
  TQdkProject p;
  p.LoadFromKvnDB(Path("lib.qdk"));
  EXPECT_EQ(p.FileDB()->GetIdent(), "Qdk");
  p.Get_QDZM(2)->ZMMC = "改";
  p.Save("");
  EXPECT_TRUE(notes_.texts.empty());
  TQdkProject q;
  q.LoadFromKvnDB(Path("lib.qdk"));
  EXPECT_EQ(q.Get_QDZM(2)->ZMMC, "改");
  EXPECT_EQ(q.Getgb_dict_TZMSs()->Count(), 2);  // never read before the save: copied
}
