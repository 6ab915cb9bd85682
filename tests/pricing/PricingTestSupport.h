// Shared by the pricing tests: information-price files made from small tables.
#pragma once
#include <string>
#include <tuple>
#include <vector>

#include "Share/pricing/uXXJFiles.h"
#include "interfaces/uDataSet.h"

namespace pricingtest {

// A single-period table: (code, name, unit, price) rows.
inline void SinglePeriodTable(sharert::TMemDataSet& t,
                              const std::vector<std::tuple<std::string, std::string, std::string, double>>& rows) {
  using sharert::TFieldType;
  // GG is declared but never filled from the rows, so it stays empty in every record.
  t.AddField("GLJBH", TFieldType::ftString);
  t.AddField("GLJMC", TFieldType::ftString);
  t.AddField("GG", TFieldType::ftString);
  t.AddField("DW", TFieldType::ftString);
  t.AddField("XXDJ", TFieldType::ftFloat);
  // All fields are added before Open. Each row then goes through Append, the field setters and
  // Post.
  t.Open();
  for (auto& [code, name, unit, price] : rows) {
    t.Append();
    t.FieldByName("GLJBH")->SetAsString(code);
    t.FieldByName("GLJMC")->SetAsString(name);
    t.FieldByName("DW")->SetAsString(unit);
    t.FieldByName("XXDJ")->SetAsFloat(price);
    t.Post();
  }
}

// Column names for the monthly layout; index 0 is January.
inline const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// A monthly table: (code, name, unit, twelve prices) rows.
inline void MonthlyTable(sharert::TMemDataSet& t,
                         const std::vector<std::tuple<std::string, std::string, std::string, std::vector<double>>>& rows) {
  using sharert::TFieldType;
  t.AddField("ZMBH", TFieldType::ftString);
  t.AddField("ZMMC", TFieldType::ftString);
  t.AddField("DW", TFieldType::ftString);
  for (const char* m : kMonths) t.AddField(m, TFieldType::ftFloat);
  t.Open();
  for (auto& [code, name, unit, prices] : rows) {
    t.Append();
    t.FieldByName("ZMBH")->SetAsString(code);
    t.FieldByName("ZMMC")->SetAsString(name);
    t.FieldByName("DW")->SetAsString(unit);
    // A row with fewer than twelve prices leaves the later months unset. Prices beyond the twelfth
    // are ignored.
    for (size_t m = 0; m < 12 && m < prices.size(); ++m) t.FieldByName(kMonths[m])->SetAsFloat(prices[m]);
    t.Post();
  }
}

}  // namespace pricingtest
