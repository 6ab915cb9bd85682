/*
 * Checks the region table ALL_QDs and the specialty arrays. For the table it checks the first and
 * last rows, the stored folder form of every row, and FindDQInfo lookups for ids whose folder is
 * named after another region. It also checks the first-row answer for a duplicated id and the
 * conversion of a stored folder to native form.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Share/core/uKvnConst.h"
#include "Share/platform/Platform.h"

using namespace sharert;

TEST(uKvnConst, RegionTableKeepsOrderAndFolders) {
  EXPECT_EQ(ALL_QDs[0].Id, 101);
  EXPECT_STREQ(ALL_QDs[0].Name, "广东");
  EXPECT_EQ(ALL_QDs[ALL_QDs_Count - 1].Id, 9805);
  EXPECT_STREQ(ALL_QDs[ALL_QDs_Count - 1].Name, "华润燃气");
  // Every row has a name and a folder in the stored form "..\folder\".
  for (const auto& q : ALL_QDs) {
    ASSERT_NE(q.Name, nullptr);
    std::string p = q.Path;
    ASSERT_GE(p.size(), 5u) << q.Id;
    EXPECT_EQ(p.substr(0, 3), "..\\") << q.Id;
    EXPECT_EQ(p.back(), '\\') << q.Id;
  }
  // Ids whose folder is shared with another region's row; each lookup must return exactly this
  // name and this folder.
  struct { int id; const char* name; const char* path; } shared[] = {
      {104, "广东2006新定额", "..\\广东\\"}, {106, "广东2010定额", "..\\广东\\"},
      {802, "湖南省2006", "..\\湖南\\"},     {1602, "重庆市2008", "..\\重庆\\"},
      {1601, "重庆市", "..\\重庆\\"},        {1903, "辽宁省2008", "..\\辽宁\\"},
      {9909, "石油", "..\\石油\\"},
  };
  for (const auto& s : shared) {
    const TDQInfo* q = FindDQInfo(s.id);
    ASSERT_NE(q, nullptr) << s.id;
    EXPECT_STREQ(q->Name, s.name);
    EXPECT_STREQ(q->Path, s.path);
  }
  // NativePath turns the stored backslash form into forward slashes.
  EXPECT_EQ(platform::NativePath(FindDQInfo(101)->Path), "../广东/");
}

TEST(uKvnConst, DuplicateIdFindsFirstRow) {
  int n1403 = 0;
  for (const auto& q : ALL_QDs) {
    if (q.Id == 1403) {
      ++n1403;
      EXPECT_STREQ(q.Path, "..\\江苏\\");
    }
  }
  // Id 1403 appears in two rows with the same folder, and FindDQInfo answers with the first row's
  // name.
  EXPECT_EQ(n1403, 2);
  EXPECT_STREQ(FindDQInfo(1403)->Name, "江苏");
  EXPECT_EQ(FindDQInfo(0), nullptr);
  EXPECT_EQ(FindDQInfo(9999), nullptr);
  // All other ids are unique: 51 distinct ids in 52 rows.
  std::set<int> ids;
  for (const auto& q : ALL_QDs) ids.insert(q.Id);
  EXPECT_EQ(ids.size(), 51u);
}

TEST(uKvnConst, Specialties) {
  const char* names[] = {"建筑", "安装", "装饰", "市政", "维修", "修缮", "园林"};
  const char* flags[] = {"J", "A", "Z", "S", "W", "F", "Y"};
  // The expected arrays are zero-based, so code c is checked against entry c - 1.
  for (int c = SpecialtyTypeMin; c <= SpecialtyTypeMax; ++c) {
    EXPECT_STREQ(SpecialtyTypeName[c], names[c - 1]);
    EXPECT_STREQ(SpecialtyTypeFlags[c], flags[c - 1]);
  }
}
