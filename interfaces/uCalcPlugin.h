/* The calculation plug-in contract: what a shared library in "CalPlugIns/" exports and what
 * passes between it and the host. Plain C, so that a plug-in needs neither this library nor
 * the same C++ compiler; nothing but status codes crosses the boundary (a C++ plug-in wraps
 * every operation in SrtGuard so that no exception escapes it).
 *
 * A plug-in exports, by these names:
 *   const uint32_t SharertCalcContract;                       the contract version it was built for
 *   int32_t GetCalculatorType(int32_t* type);                  a library id or a region id
 *   int32_t GetIProjectCalculator(const SrtProjectCalculator** calc);
 *   int32_t GetIDekCalculator(const SrtDekCalculator** calc);
 * The host reads SharertCalcContract before it calls anything and refuses a plug-in whose
 * version differs or that lacks one of the four names. Every function returns SRT_S_OK or a
 * failure status (a COM status: negative); on failure the operations of the two tables also
 * fill the SrtError they are given.
 *
 * The project is handed over as a snapshot (SrtProject): the host fills the inputs, the
 * plug-in writes the fields marked "out", and the host then writes those back into the
 * project inside one undoable command. Pointers in the snapshot stay valid for the call only.
 *
 * Threads: the host calls one plug-in once at a time, though not always from the same thread
 * (unit projects are priced on several threads), so a plug-in need not be reentrant; it must
 * not keep thread-local state between calls.
 */
#ifndef SHARERT_CALC_PLUGIN_H
#define SHARERT_CALC_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SRT_CALC_CONTRACT_VERSION 2u

#define SRT_S_OK 0
#define SRT_E_FAIL ((int32_t)0x80004005)
#define SRT_E_POINTER ((int32_t)0x80004003)
#define SRT_E_INVALIDARG ((int32_t)0x80070057)

#if defined(_WIN32)
#define SRT_CALC_EXPORT __declspec(dllexport)
#else
#define SRT_CALC_EXPORT __attribute__((visibility("default")))
#endif

/* A failure's text, UTF-8, cut to fit and always terminated. */
typedef struct SrtError {
  char Text[512];
} SrtError;

/* One row of the resource summary. */
typedef struct SrtResource {
  const char* Code;
  const char* Name;
  const char* Unit;
  int32_t Kind;            /* resource kind (1 labour, 2 material, 3 machine, ...) */
  double Quantity;         /* total quantity in the project */
  double BasePrice;        /* the library's base price */
  double ListPrice;        /* the base market price list's price; meaningful when InList */
  int32_t InList;
  double Price;            /* in: the current information price; out: the new one */
} SrtResource;

/* A budget item: a section (Kind 0), a bill item (Kind 1) or a quota item (Kind 2). Parent
 * is the index of the parent item, -1 at the top; children follow their parent. */
typedef struct SrtItem {
  const char* Code;
  int32_t Kind;
  int32_t Parent;
  double Quantity;
  double UnitPrice;        /* in: current; out: recomputed */
  double Amount;           /* in: current; out: recomputed */
} SrtItem;

/* The content of one resource in one unit of a quota item. */
typedef struct SrtComposition {
  int32_t Item;            /* index into Items */
  int32_t Resource;        /* index into Resources */
  double Content;          /* quantity per unit of the item */
  double Price;            /* out: the content's price per unit of the item */
} SrtComposition;

/* A fee row: Expr is evaluated over the variables the plug-in defines (see its docs), then
 * multiplied by Rate percent. */
typedef struct SrtFee {
  const char* Code;
  const char* Name;
  const char* Expr;
  double Rate;
  double Base;             /* out: the value of Expr */
  double Amount;           /* out */
} SrtFee;

/* What the host offers the plug-in during a call. */
typedef struct SrtHostApi {
  void* Host;
  /* Evaluates an arithmetic expression over named values (names compared case-blind). */
  int32_t (*Evaluate)(void* host, const char* expr, const char* const* names, const double* values,
                      int32_t count, double* result, SrtError* error);
  /* Rounds money as the host does everywhere (to the fen, half away from zero). */
  double (*RoundMoney)(void* host, double value);
} SrtHostApi;

typedef struct SrtProject {
  uint32_t Size;           /* sizeof(SrtProject) of the host */
  int32_t DekId;
  int32_t RegionId;
  SrtResource* Resources;
  int32_t ResourceCount;
  SrtItem* Items;
  int32_t ItemCount;
  SrtComposition* Compositions;
  int32_t CompositionCount;
  SrtFee* Fees;
  int32_t FeeCount;
  double Total;            /* in: current; out: the project total */
  const SrtHostApi* Host;
} SrtProject;

/* The project calculator. Its fourth operation re-prices the resource summary from the base
 * market price list and, through it, the whole project. */
typedef struct SrtProjectCalculator {
  void* Self;
  int32_t (*GetName)(void* self, char* buffer, int32_t size, SrtError* error);
  int32_t (*CalcProject)(void* self, SrtProject* project, SrtError* error);
  int32_t (*CalcItems)(void* self, SrtProject* project, SrtError* error);
  int32_t (*CalcGLJHZXXDJ)(void* self, SrtProject* project, SrtError* error);
  int32_t (*CalcFees)(void* self, SrtProject* project, SrtError* error);
} SrtProjectCalculator;

/* One line of a library quota item: a resource's content per unit of the item, its kind (as
 * SrtResource.Kind) and its base price in the region asked for. */
typedef struct SrtDekLine {
  const char* Code;
  int32_t Kind;
  double Content;
  double Price;
} SrtDekLine;

/* A library quota item to price from its lines in one region. */
typedef struct SrtDekItem {
  uint32_t Size;           /* sizeof(SrtDekItem) of the host */
  int32_t DekId;
  int32_t RegionId;
  const char* Code;
  const SrtDekLine* Lines;
  int32_t LineCount;
  /* out: the unit price and its parts, as the library's price rows hold them (TDEZM_DJ) */
  double Labour, Material, Machine, Overhead, Profit, UnitPrice;
  const SrtHostApi* Host;
} SrtDekItem;

/* The library calculator. CalcItemPrice: the sum of contents x prices, unrounded. CalcDekItem:
 * a quota item's unit price and its parts by the plug-in's rules. */
typedef struct SrtDekCalculator {
  void* Self;
  int32_t (*GetName)(void* self, char* buffer, int32_t size, SrtError* error);
  int32_t (*CalcItemPrice)(void* self, const double* contents, const double* prices, int32_t count,
                           double* unitPrice, SrtError* error);
  int32_t (*CalcDekItem)(void* self, SrtDekItem* item, SrtError* error);
} SrtDekCalculator;

typedef int32_t (*SrtGetCalculatorTypeFn)(int32_t* type);
typedef int32_t (*SrtGetIProjectCalculatorFn)(const SrtProjectCalculator** calc);
typedef int32_t (*SrtGetIDekCalculatorFn)(const SrtDekCalculator** calc);

#ifdef __cplusplus
}  /* extern "C" */

#include <cstring>
#include <exception>

/* Runs body, turning any exception into SRT_E_FAIL and its text. */
template <class F>
inline int32_t SrtGuard(SrtError* error, F&& body) noexcept {
  auto fail = [error](const char* text) {
    if (error) {
      std::strncpy(error->Text, text, sizeof error->Text - 1);
      error->Text[sizeof error->Text - 1] = '\0';
    }
    return SRT_E_FAIL;
  };
  try {
    return body();
  } catch (const std::exception& e) {
    return fail(e.what());
  } catch (...) {
    return fail("unknown failure");
  }
}
#endif

#endif /* SHARERT_CALC_PLUGIN_H */
