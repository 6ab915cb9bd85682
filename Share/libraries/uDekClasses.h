// Small computing objects built from a quota library for the pricing code: a quota item with
// its composition lines and a resource with its component lines (TDekProject.MakeDEZM and
// MakeGLJZM make them; the caller owns what it gets).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sharert {

// One composition line: quantity, unit price, type and code of what is consumed.
class TBaseZmgc {
public:
  virtual ~TBaseZmgc() = default;
  double GCL = 0;
  double GCDJ = 0;
  int32_t GCLX = -1;
  std::string GCBH;
};

// A quota item's line with its unit-price components before and after a change.
class TDezmgc : public TBaseZmgc {
public:
  using TDJs = std::array<double, 10>;
  const TDJs& OldDJS() const { return FOldDJS; }
  const TDJs& DJS() const { return FDJS; }
  void SetOldDJS(const TDJs& V) { FOldDJS = V; }
  void SetDJS(const TDJs& V) { FDJS = V; }

private:
  TDJs FOldDJS{};
  TDJs FDJS{};
};

// A list of lines that frees them when it owns them (the owns-items flag of its constructor).
class TBaseZmgcList {
public:
  explicit TBaseZmgcList(bool AOwnsItems = true) : FOwnsItems(AOwnsItems) {}
  virtual ~TBaseZmgcList();
  TBaseZmgcList(const TBaseZmgcList&) = delete;
  TBaseZmgcList& operator=(const TBaseZmgcList&) = delete;

  int32_t Count() const { return int32_t(FItems.size()); }
  bool OwnsItems() const { return FOwnsItems; }
  int32_t Add(TBaseZmgc* Item);
  // Takes the line out without freeing it; its former index or -1.
  int32_t Remove(TBaseZmgc* Item);
  // Takes the line at Index out and frees it when owning.
  void Delete(int32_t Index);
  TBaseZmgc* Zmgcs(int32_t Index) const;

private:
  std::vector<TBaseZmgc*> FItems;
  bool FOwnsItems;
};

class TGjzmgcList : public TBaseZmgcList {
public:
  using TBaseZmgcList::TBaseZmgcList;
  TBaseZmgc* Zmgcs(int32_t Index) const { return TBaseZmgcList::Zmgcs(Index); }
};

class TDeZmgcList : public TBaseZmgcList {
public:
  using TBaseZmgcList::TBaseZmgcList;
  TDezmgc* Zmgcs(int32_t Index) const { return static_cast<TDezmgc*>(TBaseZmgcList::Zmgcs(Index)); }
};

// A quota item priced for one region, with its composition lines.
class TBaseDezm {
public:
  virtual ~TBaseDezm() = default;
  int32_t ID = 0;
  std::string zmbh;
  std::string LRJsgs;
  std::string GlfJsgs;
  int32_t ZJH = 0;
  int32_t FYFL = 0;
  int32_t DQID = 0;
  int32_t BudgetRule = 0;
  // The region row's price components DJ, Rgf, Clf, Jxf, Glf, Zcf, lr, Sbf.
  std::array<double, 8> DJs{};
  TDeZmgcList* zmgcList() const { return FZmgcList.get(); }
  void AddZmgc(TDezmgc* Line) { FZmgcList->Add(Line); }
  virtual void CalculateDJs() {}

private:
  std::unique_ptr<TDeZmgcList> FZmgcList = std::make_unique<TDeZmgcList>(true);
};

class TDezm : public TBaseDezm {};

// A resource priced for one region, with the component lines of a mixed material.
class TBaseGljzm {
public:
  virtual ~TBaseGljzm() = default;
  std::string Gljbh;
  std::string DW;
  std::string Gljmc;
  double CalDJ = 0;
  std::string GG;
  int32_t LX = 0;
  int32_t ID = -1;
  TBaseZmgcList* ZmgcList() const { return FZmgcList.get(); }

private:
  std::unique_ptr<TBaseZmgcList> FZmgcList = std::make_unique<TBaseZmgcList>(true);
};

class TGljzm : public TBaseGljzm {
public:
  int32_t PrecisionDJ = 2;
};

}  // namespace sharert
