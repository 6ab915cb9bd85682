// Record classes of the core tests: properties written out by hand, one of each kind.
#pragma once
#include <stdexcept>
#include <string>

#include "Share/core/uObjList.h"
#include "Share/platform/TextCodec.h"

namespace testrec {

using namespace sharert;

// ID(int) Name(string) Price(float) WName(wide) Big(int64) Flag(bool) Seq(int) Blob(unknown)
class TRec : public TCustomObject {
  // Registers TRec under its own name with TCustomObject as its parent class.
  SHARERT_CLASS(TRec, TCustomObject)
public:
  // Property indices. pCount (8) bounds both PropTypeKind and the name search. pBlob has no field,
  // and the getters throw logic_error for it.
  enum { pID, pName, pPrice, pWName, pBig, pFlag, pSeq, pBlob, pCount };
  // Counts live TRec objects. Both constructors pass through TRec() and the destructor takes one
  // off, so a test can check that records were freed.
  static inline int Alive = 0;

  TRec() { ++Alive; }
  TRec(int32_t id, std::string name, double price = 0, int32_t seq = 0) : TRec() {
    ID = id;
    Name = std::move(name);
    Price = price;
    Seq = seq;
  }
  ~TRec() override { --Alive; }

  int32_t ID = 0;
  std::string Name;
  double Price = 0;
  std::u16string WName;
  int64_t Big = 0;
  bool Flag = false;
  int32_t Seq = 0;

  // Flag reads as 1 or 0. Any index other than pID, pFlag and pSeq throws, so reading Name as an
  // ordinal fails instead of returning a value.
  int32_t Get_OrdProp(int32_t i) const override {
    switch (i) {
      case pID: return ID;
      case pFlag: return Flag ? 1 : 0;
      case pSeq: return Seq;
      default: throw std::logic_error("not an ordinal property");
    }
  }
  int64_t Get_Int64Prop(int32_t i) const override {
    if (i != pBig) throw std::logic_error("not an int64 property");
    return Big;
  }
  double Get_FloatProp(int32_t i) const override {
    if (i != pPrice) throw std::logic_error("not a float property");
    return Price;
  }
  std::string Get_StrProp(int32_t i) const override {
    if (i != pName) throw std::logic_error("not a string property");
    return Name;
  }
  std::u16string Get_WideStrProp(int32_t i) const override {
    if (i != pWName) throw std::logic_error("not a wide property");
    return WName;
  }
  void Set_OrdProp(int32_t i, int32_t v) override {
    switch (i) {
      case pID: ID = v; break;
      case pFlag: Flag = v != 0; break;
      case pSeq: Seq = v; break;
      default: throw std::logic_error("not an ordinal property");
    }
  }
  // Unlike the getters, these four setters ignore the index: Set_StrProp(pID, "x") writes Name.
  void Set_Int64Prop(int32_t, int64_t v) override { Big = v; }
  void Set_FloatProp(int32_t, double v) override { Price = v; }
  void Set_StrProp(int32_t, const std::string& v) override { Name = v; }
  void Set_WideStrProp(int32_t, const std::u16string& v) override { WName = v; }
  TPropTypeKind PropTypeKind(int32_t i) const override {
    // The kinds are in the enum's order, so pSeq is ptkInteger and pBlob is ptkUnknown. Indices
    // outside 0..7 also give ptkUnknown.
    static const TPropTypeKind kinds[] = {ptkInteger, ptkString, ptkFloat, ptkWString,
                                          ptkInt64,   ptkBoolean, ptkInteger, ptkUnknown};
    return (i >= 0 && i < pCount) ? kinds[i] : ptkUnknown;
  }
  // Compares with SameText over the eight names in enum order. A name not found gives -1.
  int32_t IndexOfProp(std::string_view n) const override {
    static const char* names[] = {"ID", "Name", "Price", "WName", "Big", "Flag", "Seq", "Blob"};
    for (int i = 0; i < pCount; ++i)
      if (SameText(n, names[i])) return i;
    return -1;
  }
};

// A class with another index scheme: Name at 0, ID at 1; no other properties.
class TOther : public TCustomObject {
  SHARERT_CLASS(TOther, TCustomObject)
public:
  int32_t ID = 0;
  std::string Name;
  // Indices outside its scheme give marked values rather than throwing: Get_OrdProp(0) is -999 and
  // Get_StrProp(1) is "<1>". Setters ignore such indices.
  int32_t Get_OrdProp(int32_t i) const override { return i == 1 ? ID : -999; }
  int64_t Get_Int64Prop(int32_t) const override { return 0; }
  double Get_FloatProp(int32_t) const override { return 0; }
  std::string Get_StrProp(int32_t i) const override { return i == 0 ? Name : "<" + std::to_string(i) + ">"; }
  std::u16string Get_WideStrProp(int32_t) const override { return u""; }
  void Set_OrdProp(int32_t i, int32_t v) override { if (i == 1) ID = v; }
  void Set_Int64Prop(int32_t, int64_t) override {}
  void Set_FloatProp(int32_t, double) override {}
  void Set_StrProp(int32_t i, const std::string& v) override { if (i == 0) Name = v; }
  void Set_WideStrProp(int32_t, const std::u16string&) override {}
  // Every index except 0, even one no property has, reports ptkInteger.
  TPropTypeKind PropTypeKind(int32_t i) const override { return i == 0 ? ptkString : ptkInteger; }
  int32_t IndexOfProp(std::string_view n) const override {
    if (SameText(n, "Name")) return 0;
    if (SameText(n, "ID")) return 1;
    return -1;
  }
};

// The indexed accessors of a record that has no indexed properties; a test class derives
// from it (naming TCustomObject as its parent class) when only its class matters.
class TNoIndexedProps : public TCustomObject {
public:
  // Every getter gives zero or empty, every setter does nothing, no name is found and every kind
  // is ptkUnknown.
  int32_t Get_OrdProp(int32_t) const override { return 0; }
  int64_t Get_Int64Prop(int32_t) const override { return 0; }
  double Get_FloatProp(int32_t) const override { return 0; }
  std::string Get_StrProp(int32_t) const override { return {}; }
  std::u16string Get_WideStrProp(int32_t) const override { return {}; }
  void Set_OrdProp(int32_t, int32_t) override {}
  void Set_Int64Prop(int32_t, int64_t) override {}
  void Set_FloatProp(int32_t, double) override {}
  void Set_StrProp(int32_t, const std::string&) override {}
  void Set_WideStrProp(int32_t, const std::u16string&) override {}
  TPropTypeKind PropTypeKind(int32_t) const override { return ptkUnknown; }
  int32_t IndexOfProp(std::string_view) const override { return -1; }
};

// A record without an "ID" property.
class TNoId : public TNoIndexedProps {
  // IndexOfProp comes from TNoIndexedProps and gives -1 for "ID" as for any name.
  SHARERT_CLASS(TNoId, TCustomObject)
};

}  // namespace testrec
