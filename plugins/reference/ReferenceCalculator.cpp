// The reference calculation plug-in: the pricing rules of docs/pricing.md over the project
// snapshot of interfaces/uCalcPlugin.h. It serves region 1001 (the sample libraries).
//
// 1. A resource's information price is its price in the base market price list, else its
//    library base price.
// 2. A composition's price is content x resource price; a quota item's unit price is the sum
//    of its compositions' prices, rounded to the fen; its amount is quantity x unit price,
//    rounded to the fen.
// 3. A bill item's and a section's amount is the sum of its children's amounts; a bill
//    item's unit price is amount / quantity rounded to the fen (0 without a quantity).
// 4. The fee variables are VZ_HJ (direct cost: the sum of the top-level amounts), VZ_RGF,
//    VZ_CLF, VZ_JXF (its labour, material and machine parts: per quota item, quantity x the
//    prices of its labour, material or machine contents, rounded to the fen), CS_HJ and QT_HJ (measures and
//    other items: 0 here), and every fee's code. A fee's base is its expression over them; its
//    amount is base x rate / 100, rounded to the fen.
// 5. The total is the last fee's amount (the fee table ends with the project total), or the
//    direct cost when there are no fees.
// The library calculator prices a quota item of the library from its lines: labour, material
// (main materials included) and machine costs are the contents x prices of the lines of each
// kind, each rounded to the fen; the overhead is 18 % and the profit 12 % of labour + machines;
// the unit price is the sum of the five parts.
// Rounding is the host's (SrtHostApi::RoundMoney), the one place where money is rounded.
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "interfaces/uCalcPlugin.h"

namespace {

constexpr int32_t kCalculatorType = 1001;

constexpr double kOverheadRate = 0.18, kProfitRate = 0.12;

double Round(const SrtHostApi* h, double v) { return h && h->RoundMoney ? h->RoundMoney(h->Host, v) : v; }
double Round(const SrtProject& p, double v) { return Round(p.Host, v); }

bool IsLabour(int32_t kind) { return kind == 1 || kind == 11 || kind == 24; }

void CheckSnapshot(const SrtProject* p) {
  if (!p) throw std::invalid_argument("no project");
  if (p->Size < sizeof(SrtProject)) throw std::invalid_argument("project snapshot of an older host");
  if (p->ResourceCount < 0 || p->ItemCount < 0 || p->CompositionCount < 0 || p->FeeCount < 0)
    throw std::invalid_argument("negative count");
  for (int32_t i = 0; i < p->ItemCount; ++i)
    if (p->Items[i].Parent >= i) throw std::invalid_argument("an item before its parent");
  for (int32_t i = 0; i < p->CompositionCount; ++i) {
    const SrtComposition& c = p->Compositions[i];
    if (c.Item < 0 || c.Item >= p->ItemCount || c.Resource < 0 || c.Resource >= p->ResourceCount)
      throw std::invalid_argument("a composition out of range");
  }
}

void PriceResources(SrtProject& p) {
  for (int32_t i = 0; i < p.ResourceCount; ++i) {
    SrtResource& r = p.Resources[i];
    r.Price = r.InList ? r.ListPrice : r.BasePrice;
  }
}

struct Sums {
  double ZJF = 0, RGF = 0, CLF = 0, JXF = 0;
};

Sums PriceItems(SrtProject& p) {
  std::vector<double> unit(size_t(p.ItemCount), 0.0), labour(unit), material(unit), machine(unit);
  std::vector<bool> priced(size_t(p.ItemCount), false);
  for (int32_t i = 0; i < p.CompositionCount; ++i) {
    SrtComposition& c = p.Compositions[i];
    const SrtResource& r = p.Resources[c.Resource];
    c.Price = c.Content * r.Price;
    size_t k = size_t(c.Item);
    unit[k] += c.Price;
    priced[k] = true;
    (IsLabour(r.Kind) ? labour : r.Kind == 3 ? machine : material)[k] += c.Price;
  }
  Sums s;
  // Children follow their parents: walking backwards sums every child before its parent.
  std::vector<double> childSum(size_t(p.ItemCount), 0.0);
  for (int32_t i = p.ItemCount - 1; i >= 0; --i) {
    SrtItem& it = p.Items[i];
    if (it.Kind == 2) {
      if (priced[size_t(i)]) it.UnitPrice = Round(p, unit[size_t(i)]);
      it.Amount = Round(p, it.Quantity * it.UnitPrice);
      s.RGF += Round(p, it.Quantity * labour[size_t(i)]);
      s.CLF += Round(p, it.Quantity * material[size_t(i)]);
      s.JXF += Round(p, it.Quantity * machine[size_t(i)]);
    } else {
      it.Amount = Round(p, childSum[size_t(i)]);
      if (it.Kind == 1)
        it.UnitPrice = it.Quantity != 0 ? Round(p, it.Amount / it.Quantity) : 0;
      else
        it.UnitPrice = it.Amount;
    }
    if (it.Parent >= 0)
      childSum[size_t(it.Parent)] += it.Amount;
    else
      s.ZJF += it.Amount;
  }
  s.ZJF = Round(p, s.ZJF);
  s.RGF = Round(p, s.RGF);
  s.CLF = Round(p, s.CLF);
  s.JXF = Round(p, s.JXF);
  return s;
}

void PriceFees(SrtProject& p, const Sums& s) {
  if (!p.Host || !p.Host->Evaluate) throw std::runtime_error("the host offers no expression evaluator");
  std::vector<std::string> names = {"VZ_HJ", "VZ_RGF", "VZ_CLF", "VZ_JXF", "CS_HJ", "QT_HJ"};
  std::vector<double> values = {s.ZJF, s.RGF, s.CLF, s.JXF, 0, 0};
  // A fee may name fees below it ("D1+D2"): rows are evaluated as soon as what they name is
  // known, pass after pass, in table order within a pass.
  std::vector<bool> done(size_t(p.FeeCount), false);
  int32_t left = p.FeeCount;
  std::string lastError;
  while (left > 0) {
    int32_t before = left;
    for (int32_t i = 0; i < p.FeeCount; ++i) {
      if (done[size_t(i)]) continue;
      SrtFee& f = p.Fees[i];
      std::vector<const char*> n;
      for (auto& x : names) n.push_back(x.c_str());
      SrtError e{};
      double base = 0;
      if (p.Host->Evaluate(p.Host->Host, f.Expr ? f.Expr : "", n.data(), values.data(), int32_t(n.size()), &base, &e) < 0) {
        lastError = std::string("fee ") + (f.Code ? f.Code : "") + " (" + (f.Expr ? f.Expr : "") + "): " + e.Text;
        continue;
      }
      f.Base = base;
      f.Amount = Round(p, base * f.Rate / 100);
      done[size_t(i)] = true;
      --left;
      if (f.Code && *f.Code) {
        names.emplace_back(f.Code);
        values.push_back(f.Amount);
      }
    }
    if (left == before) throw std::runtime_error(lastError);
  }
  // The fee table's last row is the project total (工程造价); without fees, the direct cost.
  p.Total = p.FeeCount > 0 ? p.Fees[p.FeeCount - 1].Amount : s.ZJF;
}

int32_t GetName(void*, char* buffer, int32_t size, SrtError* error) {
  return SrtGuard(error, [&] {
    if (!buffer || size <= 0) return SRT_E_POINTER;
    std::snprintf(buffer, size_t(size), "%s", "ShareRT reference calculator");
    return SRT_S_OK;
  });
}

int32_t CalcItemsAndFees(void*, SrtProject* p, SrtError* error) {
  return SrtGuard(error, [&] {
    CheckSnapshot(p);
    PriceFees(*p, PriceItems(*p));
    return SRT_S_OK;
  });
}

int32_t CalcFeesOnly(void*, SrtProject* p, SrtError* error) {
  return CalcItemsAndFees(nullptr, p, error);
}

int32_t CalcAll(void*, SrtProject* p, SrtError* error) {
  return SrtGuard(error, [&] {
    CheckSnapshot(p);
    PriceResources(*p);
    PriceFees(*p, PriceItems(*p));
    return SRT_S_OK;
  });
}

int32_t CalcItemPrice(void*, const double* contents, const double* prices, int32_t count, double* unitPrice,
                      SrtError* error) {
  return SrtGuard(error, [&] {
    if (!unitPrice || count < 0 || (count > 0 && (!contents || !prices))) return SRT_E_POINTER;
    double sum = 0;
    for (int32_t i = 0; i < count; ++i) sum += contents[i] * prices[i];
    *unitPrice = sum;  // the host rounds
    return SRT_S_OK;
  });
}

int32_t CalcDekItem(void*, SrtDekItem* item, SrtError* error) {
  return SrtGuard(error, [&] {
    if (!item) return SRT_E_POINTER;
    if (item->Size < sizeof(SrtDekItem)) throw std::invalid_argument("item of an older host");
    if (item->LineCount < 0 || (item->LineCount > 0 && !item->Lines)) throw std::invalid_argument("no lines");
    double labour = 0, material = 0, machine = 0;
    for (int32_t i = 0; i < item->LineCount; ++i) {
      const SrtDekLine& l = item->Lines[i];
      (IsLabour(l.Kind) ? labour : l.Kind == 3 ? machine : material) += l.Content * l.Price;
    }
    const SrtHostApi* h = item->Host;
    item->Labour = Round(h, labour);
    item->Material = Round(h, material);
    item->Machine = Round(h, machine);
    item->Overhead = Round(h, (item->Labour + item->Machine) * kOverheadRate);
    item->Profit = Round(h, (item->Labour + item->Machine) * kProfitRate);
    item->UnitPrice = Round(h, item->Labour + item->Material + item->Machine + item->Overhead + item->Profit);
    return SRT_S_OK;
  });
}

const SrtProjectCalculator kProject = {nullptr, GetName, CalcAll, CalcItemsAndFees, CalcAll, CalcFeesOnly};
const SrtDekCalculator kDek = {nullptr, GetName, CalcItemPrice, CalcDekItem};

}  // namespace

extern "C" {
SRT_CALC_EXPORT extern const uint32_t SharertCalcContract;
const uint32_t SharertCalcContract = SRT_CALC_CONTRACT_VERSION;

SRT_CALC_EXPORT int32_t GetCalculatorType(int32_t* type) {
  if (!type) return SRT_E_POINTER;
  *type = kCalculatorType;
  return SRT_S_OK;
}
SRT_CALC_EXPORT int32_t GetIProjectCalculator(const SrtProjectCalculator** calc) {
  if (!calc) return SRT_E_POINTER;
  *calc = &kProject;
  return SRT_S_OK;
}
SRT_CALC_EXPORT int32_t GetIDekCalculator(const SrtDekCalculator** calc) {
  if (!calc) return SRT_E_POINTER;
  *calc = &kDek;
  return SRT_S_OK;
}
}
