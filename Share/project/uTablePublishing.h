// The lists of the table rows (uProjectTables.h) published in an order of their owner's own:
// the rows keep the order that serves the registry, the project and its indicator data publish
// their lists in their documented order. For the DeclareProperties(d) of an owner (Owner: Prj,
// the project, or Zb, its indicator data; Self the owner class):
//   SHARERT_TABLE_LIST_NAMES(Owner)           the names of the owner's row lists, in row order,
//                                             each followed by a comma
//   SHARERT_DECLARE_TABLE_LIST(Owner, Name)   declares the row list called Name (a string_view),
//                                             if the owner has one
#pragma once
#include <set>
#include <span>
#include <string_view>

#include "Share/project/uProjectTables.h"

#define SHARERT_TABLE_LIST_NAMES(Owner) \
  SHARERT_PROJECT_TABLES(SHARERT_TABLE_NAME_##Owner##_, SHARERT_TABLE_SKIP_, SHARERT_TABLE_SKIP_)
#define SHARERT_TABLE_NAME_Prj_(Table, Record, Owner, List, ListClass, Kind, Copy) SHARERT_TABLE_NAME_Prj_##Owner(List)
#define SHARERT_TABLE_NAME_Zb_(Table, Record, Owner, List, ListClass, Kind, Copy) SHARERT_TABLE_NAME_Zb_##Owner(List)
#define SHARERT_TABLE_NAME_Prj_Prj(List) #List,
#define SHARERT_TABLE_NAME_Prj_Zb(List)
#define SHARERT_TABLE_NAME_Zb_Zb(List) #List,
#define SHARERT_TABLE_NAME_Zb_Prj(List)

#define SHARERT_DECLARE_TABLE_LIST(Owner, Name)                                        \
  SHARERT_PROJECT_TABLES(SHARERT_TABLE_DECLARE_##Owner##_, SHARERT_TABLE_SKIP_, \
                         SHARERT_TABLE_SKIP_)
#define SHARERT_TABLE_DECLARE_Prj_(Table, Record, Owner, List, ListClass, Kind, Copy) \
  SHARERT_TABLE_DECLARE_Prj_##Owner(List)
#define SHARERT_TABLE_DECLARE_Zb_(Table, Record, Owner, List, ListClass, Kind, Copy) \
  SHARERT_TABLE_DECLARE_Zb_##Owner(List)
#define SHARERT_TABLE_DECLARE_Prj_Prj(List) \
  if (Name == #List) d.Prop(#List, &Self::F##List);
#define SHARERT_TABLE_DECLARE_Prj_Zb(List)
#define SHARERT_TABLE_DECLARE_Zb_Zb(List) \
  if (Name == #List) d.Prop(#List, &Self::F##List);
#define SHARERT_TABLE_DECLARE_Zb_Prj(List)

namespace sharert {

// Hands Declare every name of Order, then every name of Rows that Order lacks (so that the list
// of a new table row is published too), each once.
template <class Fn>
void PublishInOrder(std::span<const std::string_view> Order, std::span<const std::string_view> Rows, Fn&& Declare) {
  std::set<std::string_view> done;
  for (std::string_view n : Order)
    if (done.insert(n).second) Declare(n);
  for (std::string_view n : Rows)
    if (done.insert(n).second) Declare(n);
}

}  // namespace sharert
