/*
 * Holds and queries lists of property-bearing objects. TCustomObjList keeps TCustomObject
 * references and may own them. Its queries, updates, sums, sorts and ordered searches name
 * properties as text; each name is resolved against the first item to an index and kind, and
 * values are then read through typed virtual getters. Most query results go into one temporary
 * list that the source list owns and refills on every query, so a result stays valid only until
 * the next query on the same list. Conditions are compiled once per call, and sorts read keys once
 * into columns and quick-sort an index order. A property sort records its first key, which lets
 * QuickFind binary search until the next change.
 */
#include "Share/core/uObjList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <utility>

#include "Share/platform/TextCodec.h"

namespace sharert {

bool STRUCTURAL_TABLE = false;

namespace {

// Prefixes of raised messages: the first is followed by the index of a nil slot, the second by the
// unknown property name.
const char kFreedObject[] = "该对象已被释放: ";
const char kNoProperty[] = "找不到属性: ";
const char kCantSort[] = "can't quick sort";

// Every query pairs names and values by position, so unequal counts raise at once; for example 2
// names and 1 value raise "conditions: 2 property names but 1 values".
void CheckConditionArrays(size_t Names, size_t Values) {
  if (Names != Values)
    throw Exception("conditions: " + std::to_string(Names) + " property names but " + std::to_string(Values) +
                    " values");
}

// Hoare quick sort around the middle element, in the manner of the platform's list sort:
// the left pointer advances while Compare(item, pivot) < 0, the right one retreats while
// Compare(item, pivot) > 0. The smaller part is sorted by recursion and the larger by
// iteration, which bounds the stack without changing the result. The bounds checks and the
// forced progress only come into play with an inconsistent compare function, which then gets
// some order instead of a crash or an endless loop.
template <class T, class Cmp>
void HoareQuickSort(T* A, int32_t L, int32_t R, Cmp& Compare) {
  while (L < R) {
    int32_t I = L, J = R;
    // Midpoint in unsigned arithmetic, so L + R cannot overflow a signed 32-bit sum; for L = 0 and
    // R = 9 the pivot is A[4]. The pivot is copied because the swaps below may move the element it
    // came from.
    T Pivot = A[(uint32_t(L) + uint32_t(R)) >> 1];
    do {
      while (I <= R && Compare(A[I], Pivot) < 0) ++I;
      while (J >= L && Compare(A[J], Pivot) > 0) --J;
      // Items equal to the pivot stop both scans and are swapped too, which keeps the two parts
      // balanced when many keys are equal.
      if (I <= J) {
        std::swap(A[I], A[J]);
        ++I;
        --J;
      }
    } while (I <= J);
    // Each part is made to lose at least one element, so the outer loop always shrinks the range.
    if (I <= L) I = L + 1;
    if (J >= R) J = R - 1;
    // For example, L = 0 and R = 9 ending with J = 2 and I = 3: the left part [0, 2] is sorted by
    // recursion and the loop goes on with L = 3.
    if (J - L < R - I) {
      if (L < J) HoareQuickSort(A, L, J, Compare);
      L = I;
    } else {
      if (I < R) HoareQuickSort(A, I, R, Compare);
      R = J;
    }
  }
}

// Compares instead of subtracting, so extreme int64 values cannot overflow into the wrong sign.
inline int Sign(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
// A NaN difference satisfies neither test and yields 0, so a NaN key compares equal to any value.
inline int SignF(double a, double b) {
  double d = a - b;
  return d > 0 ? 1 : (d < 0 ? -1 : 0);
}
inline int SignCmp(int r) { return r < 0 ? -1 : (r > 0 ? 1 : 0); }

// Folds only ASCII a to z; other characters stay as they are, so u"aé" becomes u"Aé".
std::u16string FoldWide(std::u16string s) {
  for (auto& c : s)
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  return s;
}

// A length mismatch answers false without calling CompareWideText.
bool SameWideText(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && CompareWideText(a, b) == 0;
}

// True when the UTF-8 text converts to UTF-16 and back unchanged, so that comparing the
// UTF-16 forms gives the same answer as comparing UTF-8 forms.
bool RoundTripsAsUtf16(const std::string& s) {
  // Text that already holds the searched byte sequence is treated as not round-tripping, so its
  // condition takes the per-item UTF-8 path instead of the UTF-16 one.
  return IsValidUtf8(s) && s.find("\xEF\xBF\xBD") == std::string::npos;
}

// Compares two items on one property the way the sorted-list operations do; kinds without
// an order raise "can't quick sort".
int CompareByKind(TPropTypeKind Kind, bool CaseSensitive, int32_t Index, const TCustomObject* A,
                  const TCustomObject* B) {
  // Ordinal kinds, booleans included, are widened to int64; strings take byte order or
  // CompareText. The result is always -1, 0 or 1, so callers may test for exactly 1. The probe of
  // a search may stand on either side.
  switch (Kind) {
    case ptkInteger: case ptkClass: case ptkBoolean:
      return Sign(A->Get_OrdProp(Index), B->Get_OrdProp(Index));
    case ptkFloat:
      return SignF(A->Get_FloatProp(Index), B->Get_FloatProp(Index));
    case ptkString:
      return SignCmp(CaseSensitive ? A->Get_StrProp(Index).compare(B->Get_StrProp(Index))
                                   : CompareText(A->Get_StrProp(Index), B->Get_StrProp(Index)));
    case ptkWString:
      return SignCmp(CaseSensitive ? A->Get_WideStrProp(Index).compare(B->Get_WideStrProp(Index))
                                   : CompareWideText(A->Get_WideStrProp(Index), B->Get_WideStrProp(Index)));
    case ptkInt64:
      return Sign(A->Get_Int64Prop(Index), B->Get_Int64Prop(Index));
    default:
      throw Exception(kCantSort);
  }
}

// One query condition compiled for its property kind: the condition value is converted once
// so that each item is tested by a direct typed comparison with exactly the result of
// TCustomObjList::ObjectValueRight (variant equality, or case-blind text for string kinds).
class TCondition {
public:
  // Compiles in the constructor, so a condition is ready to test as soon as it exists and the
  // conversions happen once per query rather than once per item.
  TCondition(int32_t Index, TPropTypeKind Kind, const Variant& Value, bool CaseSensitive)
      : FIndex(Index), FKind(Kind), FValue(Value), FCaseSensitive(CaseSensitive) {
    Compile();
  }

  bool Match(const TCustomObject* Item) const {
    switch (FMode) {
      case Mode::Never: return false;
      // Widening to int64 lets a condition value outside the 32-bit range simply match nothing,
      // instead of being truncated into a false match.
      case Mode::OrdEq: return int64_t(Item->Get_OrdProp(FIndex)) == FInt;
      case Mode::Int64Eq: return Item->Get_Int64Prop(FIndex) == FInt;
      // A boolean item reads as -1 when set and 0 when clear, the integer form of a variant
      // boolean. So a condition whose integer form is -1 matches set items, and 0 matches clear
      // ones.
      case Mode::BoolEq: return (Item->Get_OrdProp(FIndex) != 0 ? -1 : 0) == FInt;
      case Mode::OrdDblEq: return double(Item->Get_OrdProp(FIndex)) == FDouble;
      case Mode::Int64DblEq: return double(Item->Get_Int64Prop(FIndex)) == FDouble;
      case Mode::BoolDblEq: return (Item->Get_OrdProp(FIndex) != 0 ? -1.0 : 0.0) == FDouble;
      case Mode::FloatEq: return Item->Get_FloatProp(FIndex) == FDouble;
      case Mode::StrEq: return Item->Get_StrProp(FIndex) == FStr;
      case Mode::StrEmpty: return Item->Get_StrProp(FIndex).empty();
      // The item's text is parsed as a number and compared with the numeric condition value (see
      // TextEqualsNumber).
      case Mode::StrNum: return TextEqualsNumber(Item->Get_StrProp(FIndex));
      case Mode::StrEqCI: return SameText(Item->Get_StrProp(FIndex), FStr);
      case Mode::WStrEq: return Item->Get_WideStrProp(FIndex) == FWStr;
      // Chosen when the condition text would not survive conversion to UTF-16, so each item is
      // converted to UTF-8 instead.
      case Mode::WStrEqU8: return Utf16ToUtf8(Item->Get_WideStrProp(FIndex)) == FStr;
      case Mode::WStrEmpty: return Item->Get_WideStrProp(FIndex).empty();
      case Mode::WStrNum: return TextEqualsNumber(Utf16ToUtf8(Item->Get_WideStrProp(FIndex)));
      case Mode::WStrEqCI: return SameWideText(Item->Get_WideStrProp(FIndex), FWStr);
      case Mode::WStrEqCIU8: return SameText(Utf16ToUtf8(Item->Get_WideStrProp(FIndex)), FStr);
      // Kinds with no compiled mode fall back to the reference comparison on variants, one
      // conversion per item.
      case Mode::Generic:
        return TCustomObjList::ObjectValueRight(const_cast<TCustomObject*>(Item), FIndex, FKind, FValue,
                                                FCaseSensitive);
    }
    return false;
  }

private:
  // One mode per (item kind, comparison) pair, so that a test is one switch and one getter.
  enum class Mode : uint8_t {
    Never, OrdEq, Int64Eq, BoolEq, OrdDblEq, Int64DblEq, BoolDblEq, FloatEq, StrEq, StrEmpty, StrNum, StrEqCI,
    WStrEq, WStrEqU8, WStrEmpty, WStrNum, WStrEqCI, WStrEqCIU8, Generic,
  };

  // The comparison modes of an ordinal kind: integer equality or double equality.
  Mode IntMode() const { return FKind == ptkInt64 ? Mode::Int64Eq : FKind == ptkBoolean ? Mode::BoolEq : Mode::OrdEq; }
  // Used when the condition value is not integral, or when the item is boolean; the item value is
  // widened to double.
  Mode DblMode() const {
    return FKind == ptkInt64 ? Mode::Int64DblEq : FKind == ptkBoolean ? Mode::BoolDblEq : Mode::OrdDblEq;
  }

  // Variant equality of a text item value against a numeric condition value.
  bool TextEqualsNumber(const std::string& s) const {
    // For example, item text "12" against integer 12 is equal through the integer path, "12.0"
    // fails the integer parse and matches through 12.0 == 12.0, and "abc" matches nothing.
    double tv;
    if (!TryStrToFloat(s, tv)) return false;
    // Integer texts are compared as integers first, because two different integers beyond 2^53 may
    // become the same double.
    if (FNumIsInt) {
      int64_t ti;
      if (TryStrToInt64(s, ti)) return ti == FInt;
    }
    return tv == FDouble;
  }

  // The mode is chosen from the item kind and the variant type of the condition value; only the
  // fields the chosen mode reads are filled.
  void Compile() {
    const VarType vt = FValue.Type();
    switch (FKind) {
      case ptkInteger: case ptkClass: case ptkInt64: case ptkBoolean: {
        const bool itemIsInteger = FKind != ptkBoolean;  // a boolean item is no integer variant
        switch (vt) {
          // A null condition value matches no item, whatever the item holds.
          case VarType::Null: FMode = Mode::Never; return;
          case VarType::Double: FMode = DblMode(); FDouble = FValue.AsFloat(); return;
          // Numeric text is classified once: "42" against an integer item gives integer mode with
          // 42, "4.5" gives double mode with 4.5, and "x" gives Never. A boolean item always takes
          // the double path.
          case VarType::String: case VarType::WString: {
            double tv;
            if (!FValue.TryFloat(tv)) { FMode = Mode::Never; return; }
            int64_t ti;
            if (itemIsInteger && TryStrToInt64(FValue.AsString(), ti)) {
              FMode = IntMode();
              FInt = ti;
            } else {
              FMode = DblMode();
              FDouble = tv;
            }
            return;
          }
          // Every other variant type is taken through AsInt64 and compared as an integer.
          default: FMode = IntMode(); FInt = FValue.AsInt64(); return;
        }
      }
      case ptkFloat: {
        double d;
        // A null value, or one with no numeric form, can never equal a float item.
        if (vt == VarType::Null || !FValue.TryFloat(d)) { FMode = Mode::Never; return; }
        FMode = Mode::FloatEq;
        FDouble = d;
        return;
      }
      case ptkString: case ptkWString: {
        const bool wide = FKind == ptkWString;
        // Case-blind string conditions ignore the variant type: the value is compared as text.
        if (!FCaseSensitive) {
          FStr = FValue.AsString();
          if (!wide) { FMode = Mode::StrEqCI; return; }
          // Wide items are compared in UTF-16 when the condition text converts cleanly, which
          // saves converting every item to UTF-8.
          if (RoundTripsAsUtf16(FStr)) { FMode = Mode::WStrEqCI; FWStr = Utf8ToUtf16(FStr); }
          else FMode = Mode::WStrEqCIU8;
          return;
        }
        switch (vt) {
          case VarType::Null: FMode = Mode::Never; return;
          // An empty variant matches only items with empty text.
          case VarType::Empty: FMode = wide ? Mode::WStrEmpty : Mode::StrEmpty; return;
          case VarType::String: case VarType::WString:
            if (!wide) { FMode = Mode::StrEq; FStr = FValue.AsString(); return; }
            // A wide variant is already UTF-16 and is used as it is.
            if (vt == VarType::WString) { FMode = Mode::WStrEq; FWStr = FValue.AsWString(); return; }
            FStr = FValue.AsString();
            if (RoundTripsAsUtf16(FStr)) { FMode = Mode::WStrEq; FWStr = Utf8ToUtf16(FStr); }
            else FMode = Mode::WStrEqU8;
            return;
          default:  // a number against the item's text
            // Numeric values compare against the item's parsed text. FNumIsInt enables the exact
            // integer comparison in TextEqualsNumber for integer variants only.
            FMode = wide ? Mode::WStrNum : Mode::StrNum;
            FNumIsInt = vt == VarType::Integer || vt == VarType::Int64;
            FInt = FValue.AsInt64();
            FDouble = FValue.AsFloat();
            return;
        }
      }
      default: FMode = Mode::Generic; return;
    }
  }

  int32_t FIndex;
  TPropTypeKind FKind;
  Variant FValue;
  bool FCaseSensitive;
  Mode FMode = Mode::Generic;
  // The converted forms of the condition value; which of them are meaningful depends on FMode.
  bool FNumIsInt = false;
  int64_t FInt = 0;
  double FDouble = 0;
  std::string FStr;
  std::u16string FWStr;
};

using TConditions = std::vector<TCondition>;

// The records of a list lie wherever they were allocated; reading them through virtual getters
// leaves the processor few loads in flight, so the queries fetch a few records ahead.
constexpr int32_t kPrefetchDistance = 16;
// A cache hint only: it changes no result, and it is skipped near the end so that no index past
// the list is read.
inline void Prefetch(const std::vector<TCustomObject*>& Items, int32_t i) {
  if (size_t(i) + kPrefetchDistance < Items.size()) __builtin_prefetch(Items[size_t(i) + kPrefetchDistance]);
}

// With an empty condition list the loop runs zero times, so every item matches. The
// single-condition case skips the loop.
inline bool MatchAll(const TConditions& Conds, const TCustomObject* Item) {
  if (Conds.size() == 1) return Conds[0].Match(Item);
  for (const auto& c : Conds)
    if (!c.Match(Item)) return false;
  return true;
}

// Sort keys read once per item, so that a sort makes one virtual call per item and key
// instead of two per comparison.
struct TKeyColumn {
  // Only the vector of the column's Kind is filled, indexed by the item's position before sorting.
  TPropTypeKind Kind;
  std::vector<int64_t> Ints;
  std::vector<double> Floats;
  std::vector<std::string> Strs;
  std::vector<std::u16string> WStrs;

  int Compare(int32_t a, int32_t b) const {
    switch (Kind) {
      case ptkInteger: case ptkClass: case ptkBoolean: case ptkInt64: return Sign(Ints[a], Ints[b]);
      case ptkFloat: return SignF(Floats[a], Floats[b]);
      case ptkString: return SignCmp(Strs[a].compare(Strs[b]));
      case ptkWString: return SignCmp(WStrs[a].compare(WStrs[b]));
      // Kinds without an order raise only when a comparison reaches this column, not when the keys
      // are read.
      default: throw Exception(kCantSort);
    }
  }
};

// Sorts numeric keys as rows (keys and original index side by side), so that the sort moves
// through one array instead of reaching into a key column per comparison. Same partition and
// comparisons as sorting the indexes, hence the same order.
template <int K>
void SortNumericRows(const std::vector<TKeyColumn>& Cols, std::vector<int32_t>& Order) {
  // Each key slot is 64 bits: it holds either an integer or the bit pattern of a double, told
  // apart by isFloat.
  struct Row {
    int64_t Key[K];
    int32_t Index;
  };
  const size_t n = Order.size();
  bool isFloat[K];
  for (int j = 0; j < K; ++j) isFloat[j] = Cols[size_t(j)].Kind == ptkFloat;
  std::vector<Row> rows(n);
  for (size_t i = 0; i < n; ++i) {
    for (int j = 0; j < K; ++j) {
      // memcpy moves the double's bits without conversion, and the compare below reads them back
      // as a double, so a float key keeps floating-point order.
      if (isFloat[j]) std::memcpy(&rows[i].Key[j], &Cols[size_t(j)].Floats[i], sizeof(double));
      else rows[i].Key[j] = Cols[size_t(j)].Ints[i];
    }
    rows[i].Index = int32_t(i);
  }
  auto cmp = [&isFloat](const Row& a, const Row& b) -> int {
    for (int j = 0; j < K; ++j) {
      int r;
      if (isFloat[j]) {
        double x, y;
        std::memcpy(&x, &a.Key[j], sizeof x);
        std::memcpy(&y, &b.Key[j], sizeof y);
        r = SignF(x, y);
      } else {
        r = Sign(a.Key[j], b.Key[j]);
      }
      if (r) return r;
    }
    return 0;
  };
  // A list of zero or one rows is already sorted, and n - 1 would be -1.
  if (n > 1) HoareQuickSort(rows.data(), 0, int32_t(n) - 1, cmp);
  // Order[i] becomes the original position of the item that sorts into place i.
  for (size_t i = 0; i < n; ++i) Order[i] = rows[i].Index;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TPropTypeKind TypeInfoToPropTypeKind(TTypeKind Kind, std::string_view TypeName) {
  // Enumerations carrying one of the boolean type names become booleans; other enumerations,
  // characters and sets read as ordinals. Any other type kind is unknown, which the sorts reject
  // and the compiled conditions send to the generic comparison.
  switch (Kind) {
    case TTypeKind::tkEnumeration:
      if (TypeName == "Boolean" || TypeName == "ByteBool" || TypeName == "WordBool" || TypeName == "LongBool")
        return ptkBoolean;
      return ptkInteger;
    case TTypeKind::tkInteger: case TTypeKind::tkChar: case TTypeKind::tkSet: case TTypeKind::tkWChar:
      return ptkInteger;
    case TTypeKind::tkFloat: return ptkFloat;
    case TTypeKind::tkString: case TTypeKind::tkLString: return ptkString;
    case TTypeKind::tkClass: return ptkClass;
    case TTypeKind::tkWString: return ptkWString;
    case TTypeKind::tkInt64: return ptkInt64;
    default: return ptkUnknown;
  }
}

TPropTypeKind TypeInfoToPropTypeKind(const TTypeInfo* TypeInfo) {
  // A missing type description counts as unknown.
  return TypeInfo ? TypeInfoToPropTypeKind(TypeInfo->Kind, TypeInfo->Name) : ptkUnknown;
}

TCustomObject* TClassDescriptor::Create() const {
  // A class described without a factory cannot be created; the raised message names it.
  if (!Factory) throw Exception(std::string("Cannot create an instance of abstract class ") + Name);
  return Factory();
}

// Walks the parent chain starting with this class, so a class inherits from itself. A null Other
// never matches, because the walk ends when the chain does.
bool TClassDescriptor::InheritsFrom(const TClassDescriptor* Other) const {
  for (const TClassDescriptor* c = this; c; c = c->Parent)
    if (c == Other) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// TCustomObject

TCustomObjectClass TCustomObject::StaticClass() {
  // Built once on first use. With no parent and no factory it is the root of every chain, and
  // Create raises for it.
  static const TClassDescriptor descriptor{"TCustomObject", nullptr, nullptr};
  return &descriptor;
}

// Assignment is routed to the source's AssignTo; the base AssignTo raises, so a class supports
// assignment only by overriding it. A nil source raises here.
void TCustomObject::Assign(const TCustomObject* Source) {
  if (Source) {
    Source->AssignTo(this);
    return;
  }
  throw Exception("Cannot assign a nil to a " + ClassName());
}

void TCustomObject::AssignTo(TCustomObject* Dest) const {
  throw Exception("Cannot assign a " + ClassName() + " to a " + (Dest ? Dest->ClassName() : std::string("nil")));
}

Variant TCustomObject::Get_PropValue(int32_t Index, TPropTypeKind Kind) const {
  switch (Kind) {
    case ptkInteger: case ptkClass: return Variant(Get_OrdProp(Index));
    // A boolean property becomes a true or false variant from any non-zero or zero value.
    case ptkBoolean: return Variant(Get_OrdProp(Index) != 0);
    case ptkFloat: return Variant(Get_FloatProp(Index));
    case ptkString: return Variant(Get_StrProp(Index));
    case ptkWString: return Variant(Get_WideStrProp(Index));
    case ptkInt64: return Variant(Get_Int64Prop(Index));
    default: return Variant(13);
  }
}

// Converts the variant to the form the kind's setter takes; unknown kinds are ignored.
void TCustomObject::Set_PropValue(int32_t Index, const Variant& Value, TPropTypeKind Kind) {
  switch (Kind) {
    case ptkInteger: case ptkClass: Set_OrdProp(Index, Value.AsInteger()); break;
    case ptkFloat: Set_FloatProp(Index, Value.AsFloat()); break;
    case ptkString: Set_StrProp(Index, Value.AsString()); break;
    case ptkWString: Set_WideStrProp(Index, Value.AsWString()); break;
    case ptkInt64: Set_Int64Prop(Index, Value.AsInt64()); break;
    case ptkBoolean: {
      // Truncation of the real value; anything non-zero is true, including values that do
      // not fit in 32 bits (which the original's bit truncation could turn into false).
      double t = std::trunc(Value.AsFloat());
      int32_t v = 0;
      // For example 2.7 truncates to 2 and is stored as 2, 5e9 lies outside the 32-bit range and
      // is stored as 1, and -0.5 truncates to zero and is stored as 0.
      if (t != 0 && !std::isnan(t)) v = (t >= -2147483648.0 && t <= 2147483647.0) ? int32_t(t) : 1;
      Set_OrdProp(Index, v);
      break;
    }
    default: break;
  }
}

Variant TCustomObject::Prop_Value(std::string_view Name) const {
  // The index comes from this object's own property layout, and -1 means the name is unknown.
  int32_t i = IndexOfProp(Name);
  if (i == -1) throw Exception("no such prop:" + std::string(Name));
  return Get_PropValue(i);
}

// ---------------------------------------------------------------------------------------------
// TCustomObjList: the base list

TCustomObjList::TCustomObjList(bool AOwnsObjects) : FOwnsObjects(AOwnsObjects) {}

TCustomObjList::~TCustomObjList() {
  // The nested result list is released first, then the result list itself; neither owns items, so
  // nothing in this list is freed by them. Only Clear frees items, and only when owning.
  FreeTempList();
  delete FTempList;
  FTempList = nullptr;
  TCustomObjList::Clear();
}

// A result list may itself have been queried and hold its own result list; only that one level is
// released here.
void TCustomObjList::FreeTempList() {
  if (FTempList && FTempList->FTempList) {
    delete FTempList->FTempList;
    FTempList->FTempList = nullptr;
  }
}

// Returns the same object on every call and empties it. This is why any query result is
// invalidated by the next query on the same list.
TCustomObjList* TCustomObjList::TempList() {
  if (!FTempList) {
    FTempList = new TCustomObjList(false);
  } else {
    // The result list is always a plain non-owning TCustomObjList, so dropping its entries
    // needs no per-item notification.
    if (!FTempList->FItems.empty()) {
      FTempList->FItems.clear();
      FTempList->FChanged = true;
      FTempList->FSortPropIndex = -1;
    }
    FreeTempList();
  }
  return FTempList;
}

// An owning list frees deleted items. Every notification, extraction included, marks the list
// changed and forgets the sort property, so QuickFind stops binary searching.
void TCustomObjList::Notify(TCustomObject* Ptr, TListNotification Action) {
  if (Action == TListNotification::lnDeleted && FOwnsObjects) delete Ptr;
  FChanged = true;
  FSortPropIndex = -1;
}

void TCustomObjList::CheckRange(int32_t Index) const {
  if (Index < 0 || Index >= Count()) RaiseListIndex(Index);
}

TCustomObject* TCustomObjList::GetItem(int32_t Index) const {
  CheckRange(Index);
  return FItems[size_t(Index)];
}

// Raises for a nil slot, naming its index. It does no range check: callers check the range or stay
// within Count.
TCustomObject* TCustomObjList::Checked(int32_t Index) const {
  TCustomObject* o = FItems[size_t(Index)];
  if (!o) throw Exception(kFreedObject + std::to_string(Index));
  return o;
}

// A replaced item is freed when the list owns it; the new item is announced after the old one is
// gone.
void TCustomObjList::SetItem(int32_t Index, TCustomObject* Item) {
  CheckRange(Index);
  TCustomObject* old = FItems[size_t(Index)];
  if (old == Item) return;
  FItems[size_t(Index)] = Item;
  if (old) Notify(old, TListNotification::lnDeleted);
  if (Item) Notify(Item, TListNotification::lnAdded);
  if (!old && !Item) FSortPropIndex = -1;
}

// A nil item is never added and yields -1. With a comparer the item is inserted in order by binary
// search: keys 1, 3, 5 plus 4 end with lo = 2, giving 1, 3, 4, 5. An equal key inserts at the
// equal item's position, before it.
int32_t TCustomObjList::Add(TCustomObject* Item) {
  if (!Item) return -1;
  size_t pos = FItems.size();
  if (FComparer) {
    int32_t lo = 0, hi = Count() - 1;
    bool found = false;
    int32_t mid = 0;
    while (lo <= hi) {
      mid = lo + (hi - lo) / 2;
      int c = FComparer(FItems[size_t(mid)], Item);
      if (c < 0) lo = mid + 1;
      else if (c > 0) hi = mid - 1;
      else { found = true; break; }
    }
    pos = size_t(found ? mid : lo);
  }
  FItems.insert(FItems.begin() + std::ptrdiff_t(pos), Item);
  Notify(Item, TListNotification::lnAdded);
  return int32_t(pos);
}

void TCustomObjList::Insert(int32_t Index, TCustomObject* Item) {
  // Index may equal Count, which appends.
  if (Index < 0 || Index > Count()) RaiseListIndex(Index);
  FItems.insert(FItems.begin() + Index, Item);
  if (Item) Notify(Item, TListNotification::lnAdded);
  else FSortPropIndex = -1;  // a gap in a sorted list ends its known order too
}

// The slot is erased before the notification, so an owning list frees an item that the list no
// longer holds.
void TCustomObjList::Delete(int32_t Index) {
  CheckRange(Index);
  TCustomObject* o = FItems[size_t(Index)];
  FItems.erase(FItems.begin() + Index);
  if (o) Notify(o, TListNotification::lnDeleted);
}

// Linear search by identity; it returns the first occurrence.
int32_t TCustomObjList::IndexOf(const TCustomObject* Item) const {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : int32_t(it - FItems.begin());
}

// Returns the index the item had, or -1 when it was absent.
int32_t TCustomObjList::Remove(TCustomObject* Item) {
  int32_t i = IndexOf(Item);
  if (i >= 0) Delete(i);
  return i;
}

// Takes the item out without freeing it, even in an owning list, because an extraction
// notification never deletes.
TCustomObject* TCustomObjList::Extract(TCustomObject* Item) {
  int32_t i = IndexOf(Item);
  if (i < 0) return nullptr;
  FItems.erase(FItems.begin() + i);
  if (Item) Notify(Item, TListNotification::lnExtracted);
  return Item;
}

// Items are deleted from the last to the first, and the storage is released afterwards.
void TCustomObjList::Clear() {
  while (!FItems.empty()) {
    TCustomObject* o = FItems.back();
    FItems.pop_back();
    if (o) Notify(o, TListNotification::lnDeleted);
  }
  FItems.shrink_to_fit();
}

// Sends no notification, so FChanged stays as it was; only the sort property is forgotten.
void TCustomObjList::Exchange(int32_t Index1, int32_t Index2) {
  CheckRange(Index1);
  CheckRange(Index2);
  std::swap(FItems[size_t(Index1)], FItems[size_t(Index2)]);
  FSortPropIndex = -1;
}

// NewIndex refers to positions after the removal: [A, B, C] with Move(0, 2) becomes [B, C, A].
void TCustomObjList::Move(int32_t CurIndex, int32_t NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckRange(CurIndex);
  CheckRange(NewIndex);
  TCustomObject* o = FItems[size_t(CurIndex)];
  FItems.erase(FItems.begin() + CurIndex);
  FItems.insert(FItems.begin() + NewIndex, o);
  FSortPropIndex = -1;
}

// Asking below the current count raises. For example, capacity 100 asked for 101 reserves 200.
void TCustomObjList::SetCapacity(int32_t Value) {
  if (Value < Count()) throw Exception("List capacity out of bounds (" + std::to_string(Value) + ")");
  // Callers that gather many small lists grow the capacity by each one's count; reserving
  // exactly that would copy the whole list every time (quadratic), so growth is geometric.
  if (size_t(Value) > FItems.capacity()) FItems.reserve(std::max(size_t(Value), FItems.capacity() * 2));
}

// A null comparison is ignored. An empty list gives Hi = -1, which QuickSort treats as nothing to
// do.
void TCustomObjList::Sort(TListSortCompare Compare) {
  if (!Compare) return;
  QuickSort(0, Count() - 1, Compare);
}

// Setting a comparer sorts the list with it at once, which Add's binary insertion and
// FindByCompare rely on. Only Add keeps that order afterwards; Insert, SetItem, Exchange and Move
// put items where they are told. The same function set again does not resort.
void TCustomObjList::SetComparer(TListSortCompare Fn) {
  if (Fn == FComparer) return;
  FComparer = Fn;
  if (Fn) Sort(Fn);
}

// Returns some item that compares equal to the probe, not necessarily the first one; without a
// comparer it returns nullptr.
TCustomObject* TCustomObjList::FindByCompare(TCustomObject* Probe) const {
  if (!Probe || !FComparer) return nullptr;
  int32_t lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    int c = FComparer(FItems[size_t(mid)], Probe);
    if (c < 0) lo = mid + 1;
    else if (c > 0) hi = mid - 1;
    else return FItems[size_t(mid)];
  }
  return nullptr;
}

// Compacts the survivors in one pass, keeping their order. Flags shorter than the list leave the
// tail in place. The removed items are notified last to first, after the list no longer holds
// them. The count includes nil slots.
int32_t TCustomObjList::RemoveFlagged(const std::vector<char>& Flags) {
  std::vector<TCustomObject*> removed;
  size_t w = 0;
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (i < Flags.size() && Flags[i]) removed.push_back(FItems[i]);
    else FItems[w++] = FItems[i];
  }
  FItems.resize(w);
  for (auto it = removed.rbegin(); it != removed.rend(); ++it)
    if (*it) Notify(*it, TListNotification::lnDeleted);
  if (!removed.empty()) FSortPropIndex = -1;
  return int32_t(removed.size());
}

int32_t TCustomObjList::DeleteNil() {
  // Removes nil slots with no notification, keeping the order of the rest; the count removed is
  // returned.
  auto it = std::remove(FItems.begin(), FItems.end(), nullptr);
  int32_t n = int32_t(FItems.end() - it);
  FItems.erase(it, FItems.end());
  return n;
}

void TCustomObjList::Reverse() {
  std::reverse(FItems.begin(), FItems.end());
  FSortPropIndex = -1;
}

// Order must list each position once: sorted[k] takes the item that was at Order[k], so [A, B, C]
// with {2, 0, 1} becomes [C, A, B]. No notification is sent.
void TCustomObjList::ApplyOrder(const std::vector<int32_t>& Order) {
  std::vector<TCustomObject*> sorted(FItems.size());
  for (size_t k = 0; k < Order.size(); ++k) sorted[k] = FItems[size_t(Order[k])];
  FItems.swap(sorted);
}

// ---------------------------------------------------------------------------------------------
// TCustomObjList: single items by name

int32_t TCustomObjList::ResolveName(std::string_view Name) const {
  // Names are resolved on the first item alone, so all items must share its property layout.
  // Callers must rule out an empty list first.
  int32_t i = Checked(0)->IndexOfProp(Name);
  if (i == -1) throw Exception(kNoProperty + std::string(Name));
  return i;
}

// Kinds come from the first item as well. An empty Names leaves both outputs empty, and an unknown
// name raises.
void TCustomObjList::ResolveNames(const TPropNames& Names, std::vector<int32_t>& Indexes,
                                  std::vector<TPropTypeKind>& Kinds) const {
  TCustomObject* first = Checked(0);
  Indexes.clear();
  Kinds.clear();
  for (const auto& n : Names) {
    int32_t i = first->IndexOfProp(n);
    if (i == -1) throw Exception(kNoProperty + n);
    Indexes.push_back(i);
    Kinds.push_back(first->PropTypeKind(i));
  }
}

Variant TCustomObjList::GetValue(int32_t Index, std::string_view PropName) const {
  CheckRange(Index);
  TCustomObject* o = Checked(Index);
  int32_t i = o->IndexOfProp(PropName);
  if (i == -1) throw Exception("unknow property name:" + std::string(PropName));
  return o->Get_PropValue(i);
}

void TCustomObjList::SetValue(int32_t Index, std::string_view PropName, const Variant& Value) {
  CheckRange(Index);
  TCustomObject* o = Checked(Index);
  int32_t i = o->IndexOfProp(PropName);
  if (i == -1) throw Exception("unknow property name:" + std::string(PropName));
  o->Set_PropValue(i, Value);
}

// One more than the largest value, with 0 as the floor. Ids 3, 7, 5 give 8; an empty list or
// all-negative ids give 1.
int32_t TCustomObjList::NewId(std::string_view PropName) const {
  if (FItems.empty()) return 1;
  int32_t idx = ResolveName(PropName);
  int64_t m = 0;
  for (int32_t i = 0; i < Count(); ++i) m = std::max<int64_t>(m, Checked(i)->Get_OrdProp(idx));
  // An identifier past the 32-bit range would wrap to a negative one and collide.
  if (m >= INT32_MAX) throw Exception("NewId: no identifier left after " + std::to_string(m));
  return int32_t(m + 1);
}

// The new object stays under the guard until its ID is set, so a raising Create or NewId leaves
// the list unchanged and frees it. NewId runs before Add, so the new object's own ID is not
// counted.
TCustomObject* TCustomObjList::NewItem() {
  if (!FDefaultClass) throw Exception("No set default class!");
  std::unique_ptr<TCustomObject> o(FDefaultClass->Create());
  int32_t idx = o->IndexOfProp("ID");
  if (idx != -1) o->Set_OrdProp(idx, NewId("ID"));
  TCustomObject* p = o.release();
  Add(p);
  return p;
}

// Shifts every value at or above From up by one, which opens a free slot at From: 1, 2, 3 with
// From 2 become 1, 3, 4. The unsigned addition avoids signed overflow.
void TCustomObjList::IncSequenceFrom(int32_t From, std::string_view PropName) {
  if (FItems.empty()) return;
  int32_t idx = ResolveName(PropName);
  for (int32_t i = 0; i < Count(); ++i) {
    TCustomObject* o = Checked(i);
    int32_t v = o->Get_OrdProp(idx);
    if (v >= From) o->Set_OrdProp(idx, int32_t(uint32_t(v) + 1u));
  }
}

// ---------------------------------------------------------------------------------------------
// TCustomObjList: queries

bool TCustomObjList::ObjectValueRight(TCustomObject* Item, int32_t PropIndex, TPropTypeKind Kind,
                                      const Variant& Value, bool CaseSensitive) {
  // The reference semantics of one condition: variant equality, or case-blind text for string
  // kinds. TCondition reproduces this result with typed comparisons.
  Variant v = Item->Get_PropValue(PropIndex, Kind);
  if ((Kind == ptkString || Kind == ptkWString) && !CaseSensitive) return SameText(v.AsString(), Value.AsString());
  return v == Value;
}

namespace {
// One compiled condition per name, paired by position; the counts have already been checked.
TConditions Compile(const std::vector<int32_t>& Indexes, const std::vector<TPropTypeKind>& Kinds,
                    const TPropValues& Values, bool CaseSensitive) {
  TConditions c;
  c.reserve(Indexes.size());
  for (size_t k = 0; k < Indexes.size(); ++k) c.emplace_back(Indexes[k], Kinds[k], Values[k], CaseSensitive);
  return c;
}
}  // namespace

// Mismatched counts raise even on an empty list, but unknown names raise only when there are items
// to resolve them against.
std::vector<char> TCustomObjList::MatchFlags(const TPropNames& Names, const TPropValues& Values,
                                             bool CaseSensitive) {
  CheckConditionArrays(Names.size(), Values.size());
  std::vector<char> flags(FItems.size(), 0);
  if (FItems.empty()) return flags;
  std::vector<int32_t> idx;
  std::vector<TPropTypeKind> kinds;
  ResolveNames(Names, idx, kinds);
  TConditions conds = Compile(idx, kinds, Values, CaseSensitive);
  for (int32_t i = 0; i < Count(); ++i) {
    Prefetch(FItems, i);
    flags[size_t(i)] = MatchAll(conds, Checked(i));
  }
  return flags;
}

// MaxCount of zero or less means no limit. The range is clamped to the list: FromIndex -5 and
// ToIndex 100 over 10 items scan 0 to 9, and FromIndex greater than ToIndex scans nothing. Hits
// are pushed straight into the result with no notification.
TCustomObjList* TCustomObjList::_Filter(const TPropNames& Names, const TPropValues& Values, int32_t MaxCount,
                                        int32_t FromIndex, int32_t ToIndex, bool CaseSensitive) {
  CheckConditionArrays(Names.size(), Values.size());
  TCustomObjList* r = TempList();
  if (FItems.empty()) return r;
  std::vector<int32_t> idx;
  std::vector<TPropTypeKind> kinds;
  ResolveNames(Names, idx, kinds);
  TConditions conds = Compile(idx, kinds, Values, CaseSensitive);
  FromIndex = std::max(FromIndex, 0);
  ToIndex = std::min(ToIndex, Count() - 1);
  for (int32_t i = FromIndex; i <= ToIndex; ++i) {
    if (MaxCount > 0 && r->Count() >= MaxCount) break;
    Prefetch(FItems, i);
    TCustomObject* o = Checked(i);
    if (MatchAll(conds, o)) r->FItems.push_back(o);
  }
  if (!r->FItems.empty()) r->FChanged = true;
  return r;
}

TCustomObjList* TCustomObjList::Filter(const TPropNames& Names, const TPropValues& Values, int32_t MaxCount,
                                       bool CaseSensitive) {
  return _Filter(Names, Values, MaxCount, 0, Count() - 1, CaseSensitive);
}

// The callback writes its verdict into res. Only 0 keeps the item, and res starts at -1, so a
// callback that leaves it untouched drops the item.
TCustomObjList* TCustomObjList::Filter(const TFilterCallback& Callback, void* Data) {
  TCustomObjList* r = TempList();
  for (int32_t i = 0; i < Count(); ++i) {
    TCustomObject* o = Checked(i);
    int32_t res = -1;
    Callback(o, Data, res);
    if (res == 0) r->FItems.push_back(o);
  }
  if (!r->FItems.empty()) r->FChanged = true;
  return r;
}

TCustomObject* TCustomObjList::Find(const TPropNames& Names, const TPropValues& Values, bool CaseSensitive) {
  return Find(Names, Values, 0, Count() - 1, CaseSensitive);
}

// Runs through _Filter with a limit of 1, so it also replaces the list's previous query result.
TCustomObject* TCustomObjList::Find(const TPropNames& Names, const TPropValues& Values, int32_t FromIndex,
                                    int32_t ToIndex, bool CaseSensitive) {
  TCustomObjList* r = _Filter(Names, Values, 1, FromIndex, ToIndex, CaseSensitive);
  return r->FItems.empty() ? nullptr : r->FItems[0];
}

// Scans from the start and leaves the result list alone, so an earlier result stays valid.
int32_t TCustomObjList::FindIndex(const TPropNames& Names, const TPropValues& Values, bool CaseSensitive) {
  CheckConditionArrays(Names.size(), Values.size());
  if (FItems.empty()) return -1;
  std::vector<int32_t> idx;
  std::vector<TPropTypeKind> kinds;
  ResolveNames(Names, idx, kinds);
  TConditions conds = Compile(idx, kinds, Values, CaseSensitive);
  for (int32_t i = 0; i < Count(); ++i)
    if (MatchAll(conds, Checked(i))) return i;
  return -1;
}

TCustomObjList* TCustomObjList::FilterNot(const TPropNames& Names, const TPropValues& Values, bool CaseSensitive) {
  std::vector<char> flags = MatchFlags(Names, Values, CaseSensitive);
  TCustomObjList* r = TempList();
  for (size_t i = 0; i < FItems.size(); ++i)
    if (!flags[i]) r->FItems.push_back(FItems[i]);
  if (!r->FItems.empty()) r->FChanged = true;
  return r;
}

// Dest must not own its items, because this list may own the same objects. Hits are gathered
// before any Add, so the scan never runs over a list that is changing, even when Dest is this
// list; Dest's comparer, if set, places them in order.
void TCustomObjList::FilterToList(const TPropNames& Names, const TPropValues& Values, TCustomObjList* Dest,
                                  bool CaseSensitive) {
  if (!Dest) throw Exception("FilterToList: no destination list");
  CheckOwnsObjects(Dest, false);
  std::vector<char> flags = MatchFlags(Names, Values, CaseSensitive);
  std::vector<TCustomObject*> hits;
  for (size_t i = 0; i < flags.size(); ++i)
    if (flags[i]) hits.push_back(FItems[i]);
  for (TCustomObject* o : hits) Dest->Add(o);
}

// Keeps the matching items: the flags are inverted so that only non-matches are removed, and freed
// when owning.
void TCustomObjList::FilterSelf(const TPropNames& Names, const TPropValues& Values, bool CaseSensitive) {
  std::vector<char> flags = MatchFlags(Names, Values, CaseSensitive);
  for (auto& f : flags) f = !f;
  TempList();  // earlier results may name items about to be freed
  RemoveFlagged(flags);
}

// Removes the matching items, and frees them when owning.
void TCustomObjList::FilterSelfNot(const TPropNames& Names, const TPropValues& Values, bool CaseSensitive) {
  std::vector<char> flags = MatchFlags(Names, Values, CaseSensitive);
  TempList();
  RemoveFlagged(flags);
}

void TCustomObjList::Delete(const TPropNames& Names, const TPropValues& Values, bool CaseSensitive) {
  FilterSelfNot(Names, Values, CaseSensitive);
}

void TCustomObjList::DeleteNot(const TPropNames& Names, const TPropValues& Values, bool CaseSensitive) {
  FilterSelf(Names, Values, CaseSensitive);
}

// One condition per value; an item is flagged when any of them matches, so an empty Values flags
// nothing. Callers ensure the list is not empty, and ResolveName has checked the first slot.
std::vector<char> TCustomObjList::InFlags(std::string_view PropName, const TPropValues& Values,
                                          bool CaseSensitive) const {
  int32_t idx = ResolveName(PropName);
  TPropTypeKind kind = FItems[0]->PropTypeKind(idx);
  std::vector<TCondition> conds;
  conds.reserve(Values.size());
  for (const auto& v : Values) conds.emplace_back(idx, kind, v, CaseSensitive);
  std::vector<char> flags(FItems.size(), 0);
  for (int32_t i = 0; i < Count(); ++i) {
    TCustomObject* o = Checked(i);
    for (const auto& c : conds)
      if (c.Match(o)) { flags[size_t(i)] = 1; break; }
  }
  return flags;
}

TCustomObjList* TCustomObjList::FilterIn(std::string_view PropName, const TPropValues& Values, bool CaseSensitive) {
  TCustomObjList* r = TempList();
  if (FItems.empty()) return r;
  std::vector<char> flags = InFlags(PropName, Values, CaseSensitive);
  for (size_t i = 0; i < flags.size(); ++i)
    if (flags[i]) r->FItems.push_back(FItems[i]);
  if (!r->FItems.empty()) r->FChanged = true;
  return r;
}

// Keeps only the items whose value is among Values.
void TCustomObjList::FilterSelfIn(std::string_view PropName, const TPropValues& Values, bool CaseSensitive) {
  if (FItems.empty()) return;
  std::vector<char> flags = InFlags(PropName, Values, CaseSensitive);
  for (auto& f : flags) f = !f;
  TempList();
  RemoveFlagged(flags);
}

// Matches ordinal values against a comma-separated list of identifiers.
TCustomObjList* TCustomObjList::FilterInIds(const std::string& Ids, std::string_view PropName) {
  TCustomObjList* r = TempList();
  if (FItems.empty()) return r;
  int32_t idx = ResolveName(PropName);
  // The value's decimal text occurs between commas in "," + Ids + "," exactly when it equals
  // one of the comma-separated pieces, so the pieces that are canonical decimal numbers are
  // all that can ever match.
  std::unordered_set<int32_t> ids;
  // For example, " 3,07,5,x,-2 " yields 3, 5 and -2: "07" fails the canonical text test and "x"
  // does not parse. An empty Ids yields a single empty piece, which matches nothing.
  std::string s = Trim(Ids);
  size_t start = 0;
  // The `<=` lets the piece after the last comma be read; once the last piece ends at the end of
  // the text, start passes the size and the loop stops.
  while (start <= s.size()) {
    size_t comma = s.find(',', start);
    if (comma == std::string::npos) comma = s.size();
    std::string piece = s.substr(start, comma - start);
    int64_t v;
    if (TryStrToInt64(piece, v) && v >= INT32_MIN && v <= INT32_MAX && std::to_string(v) == piece)
      ids.insert(int32_t(v));
    start = comma + 1;
  }
  for (int32_t i = 0; i < Count(); ++i) {
    TCustomObject* o = Checked(i);
    if (ids.count(o->Get_OrdProp(idx))) r->FItems.push_back(o);
  }
  if (!r->FItems.empty()) r->FChanged = true;
  return r;
}

// The hits are marked by identity, so every slot holding a hit object is removed. The result list
// is emptied before the hits are deleted, so it never holds freed items.
int32_t TCustomObjList::Delete(const std::string& Ids, const std::string& PropName) {
  TCustomObjList* r = FilterInIds(Ids, PropName);
  if (r->FItems.empty()) return 0;
  std::unordered_set<TCustomObject*> hit(r->FItems.begin(), r->FItems.end());
  std::vector<char> flags(FItems.size(), 0);
  for (size_t i = 0; i < FItems.size(); ++i) flags[i] = hit.count(FItems[i]) != 0;
  TempList();
  return RemoveFlagged(flags);
}

// No match, or a value that is neither integral nor integer text within 32 bits, gives 0; for
// example "12" gives 12 and "1.5" gives 0.
int32_t TCustomObjList::GetInteger(const TPropNames& Names, const TPropValues& Values, std::string_view PropName,
                                   bool CaseSensitive) {
  TCustomObject* o = Find(Names, Values, CaseSensitive);
  if (!o) return 0;
  Variant v = o->Prop_Value(PropName);
  switch (v.Type()) {
    case VarType::Boolean: case VarType::Integer: case VarType::Int64: return v.AsInteger();
    default: {
      int64_t t;
      if (TryStrToInt64(v.AsString(), t) && t >= INT32_MIN && t <= INT32_MAX) return int32_t(t);
      return 0;
    }
  }
}

std::string TCustomObjList::GetString(const TPropNames& Names, const TPropValues& Values, std::string_view PropName,
                                      bool CaseSensitive) {
  TCustomObject* o = Find(Names, Values, CaseSensitive);
  // No match gives an empty text; an unknown PropName raises only when an item matched.
  return o ? o->Prop_Value(PropName).AsString() : std::string();
}

// No match, or text that is not a number, gives 0.
double TCustomObjList::GetFloat(const TPropNames& Names, const TPropValues& Values, std::string_view PropName,
                                bool CaseSensitive) {
  TCustomObject* o = Find(Names, Values, CaseSensitive);
  if (!o) return 0;
  Variant v = o->Prop_Value(PropName);
  switch (v.Type()) {
    // A double is returned as it is: a trip through 15-digit text would lose its last digits.
    case VarType::Boolean: case VarType::Integer: case VarType::Int64: case VarType::Double: return v.AsFloat();
    default: {
      double d;
      return TryStrToFloat(v.AsString(), d) ? d : 0.0;
    }
  }
}

// Sets every item; the kinds come from the first item and steer each variant conversion in
// Set_PropValue.
void TCustomObjList::Update(const TPropNames& Names, const TPropValues& Values) {
  CheckConditionArrays(Names.size(), Values.size());
  if (FItems.empty()) return;
  std::vector<int32_t> idx;
  std::vector<TPropTypeKind> kinds;
  ResolveNames(Names, idx, kinds);
  for (int32_t i = 0; i < Count(); ++i) {
    TCustomObject* o = Checked(i);
    for (size_t k = 0; k < idx.size(); ++k) o->Set_PropValue(idx[k], Values[k], kinds[k]);
  }
}

void TCustomObjList::Update(const TPropNames& FilterNames, const TPropValues& FilterValues,
                            const TPropNames& SetNames, const TPropValues& SetValues, bool CaseSensitive) {
  // Checks the set arrays before filtering. The filtered items sit in this list's result list,
  // which the update then walks.
  CheckConditionArrays(SetNames.size(), SetValues.size());
  Filter(FilterNames, FilterValues, 0, CaseSensitive)->Update(SetNames, SetValues);
}

namespace {
// Adds one property value as the variant addition would, as a double.
double NumericValue(const TCustomObject* o, int32_t Index, TPropTypeKind Kind) {
  // Text that is not a number raises, as the variant conversion would. A set boolean counts as -1.
  switch (Kind) {
    case ptkFloat: return o->Get_FloatProp(Index);
    case ptkInteger: case ptkClass: return o->Get_OrdProp(Index);
    case ptkBoolean: return o->Get_OrdProp(Index) != 0 ? -1.0 : 0.0;
    case ptkInt64: return double(o->Get_Int64Prop(Index));
    case ptkString: case ptkWString: {
      std::string s = Kind == ptkString ? o->Get_StrProp(Index) : Utf16ToUtf8(o->Get_WideStrProp(Index));
      double d;
      if (!TryStrToFloat(s, d))
        throw Exception("Could not convert variant of type (String) into type (Double): \"" + s + "\"");
      return d;
    }
    default: return 13.0;  // the value every property of unknown kind reads as
  }
}
}  // namespace

// Empty lists give 0 without resolving the name. For example, a boolean column with two set items
// sums to -2.0.
double TCustomObjList::Sum(std::string_view PropName) {
  if (FItems.empty()) return 0;
  int32_t idx = ResolveName(PropName);
  TPropTypeKind kind = FItems[0]->PropTypeKind(idx);
  double s = 0;
  for (int32_t i = 0; i < Count(); ++i) s += NumericValue(Checked(i), idx, kind);
  return s;
}

double TCustomObjList::Sum(std::string_view PropName, const TPropNames& Names, const TPropValues& Values,
                           bool CaseSensitive) {
  // Flags come first, so mismatched condition arrays raise even on an empty list.
  std::vector<char> flags = MatchFlags(Names, Values, CaseSensitive);
  if (FItems.empty()) return 0;
  int32_t idx = ResolveName(PropName);
  TPropTypeKind kind = FItems[0]->PropTypeKind(idx);
  double s = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (flags[size_t(i)]) s += NumericValue(FItems[size_t(i)], idx, kind);
  return s;
}

// ---------------------------------------------------------------------------------------------
// TCustomObjList: sorting and ordered search

void TCustomObjList::QuickSort(int32_t Lo, int32_t Hi, const TObjCompare& Compare) {
  // Nothing happens for ranges of fewer than two items, which includes an empty list (Hi = -1).
  if (Lo >= Hi) return;
  CheckRange(Lo);
  CheckRange(Hi);
  auto cmp = [&Compare](TCustomObject* a, TCustomObject* b) { return Compare(a, b); };
  HoareQuickSort(FItems.data(), Lo, Hi, cmp);
  // The list is no longer known to be in property order (TMultiSort sets it afterwards).
  FSortPropIndex = -1;
}

void TCustomObjList::SortByProp(const TPropNames& Names, bool CaseSensitive) {
  TMultiSort(this, CaseSensitive).Sort(Names);
}

void TCustomObjList::SortByProp(const std::string& PropName, bool CaseSensitive) {
  SortByProp(TPropNames{PropName}, CaseSensitive);
}

TCustomObjList* TCustomObjList::SortToList(const std::string& PropName, bool CaseSensitive) {
  return SortToList(TPropNames{PropName}, CaseSensitive);
}

// Sorts copies of the references in the result list, so the source order is untouched.
TCustomObjList* TCustomObjList::SortToList(const TPropNames& Names, bool CaseSensitive) {
  TCustomObjList* r = TempList();
  r->FItems = FItems;
  r->FChanged = true;
  r->SortByProp(Names, CaseSensitive);
  return r;
}

void TCustomObjList::SortToList(const std::string& PropName, TCustomObjList* Dest, bool CaseSensitive) {
  SortToList(TPropNames{PropName}, Dest, CaseSensitive);
}

// Dest is filled with the same references and then sorted in place; as it owns nothing, clearing
// it frees nothing.
void TCustomObjList::SortToList(const TPropNames& Names, TCustomObjList* Dest, bool CaseSensitive) {
  if (!Dest) throw Exception("SortToList: no destination list");
  if (Dest == this) {  // clearing the destination would empty (and free) the source
    SortByProp(Names, CaseSensitive);
    return;
  }
  CheckOwnsObjects(Dest, false);  // two owners would free every item twice
  Dest->Clear();
  for (TCustomObject* o : FItems) {
    Dest->FItems.push_back(o);
    if (o) Dest->Notify(o, TListNotification::lnAdded);
  }
  Dest->SortByProp(Names, CaseSensitive);
}

TCustomObjList* TCustomObjList::SortToList(const TObjCompare& Compare) {
  TCustomObjList* r = TempList();
  r->FItems = FItems;
  r->FChanged = true;
  if (Compare) r->QuickSort(0, r->Count() - 1, Compare);
  return r;
}

namespace {
// The comparison of a sorted-list search for one kind, probe on the left.
struct TProbeCompare {
  TPropTypeKind Kind;
  bool CaseSensitive;
  int32_t Index;
  TInnerCompareObj Probe;

  TProbeCompare(TPropTypeKind AKind, bool ACaseSensitive, int32_t AIndex, const Variant& Value)
      : Kind(AKind), CaseSensitive(ACaseSensitive), Index(AIndex), Probe(AKind, Value) {
    if (Kind >= 8 || Kind == ptkUnknown) throw Exception(kCantSort);
  }
  int operator()(const TCustomObject* Item) const { return CompareByKind(Kind, CaseSensitive, Index, &Probe, Item); }
};
}  // namespace

// Binary search only when the list was last sorted by this property; any later change resets
// FSortPropIndex. The search uses that sort's case sensitivity and returns some equal item, not
// necessarily the first.
int32_t TCustomObjList::QuickFind(std::string_view Name, const Variant& Value, int32_t FromIndex, int32_t ToIndex) {
  if (FItems.empty() || FromIndex > ToIndex) return -1;
  int32_t idx = Checked(0)->IndexOfProp(Name);
  if (idx != -1 && idx == FSortPropIndex) {
    TProbeCompare cmp(FItems[0]->PropTypeKind(idx), FSortCaseSensitive, idx, Value);
    int32_t lo = std::max(FromIndex, 0), hi = std::min(ToIndex, Count() - 1);
    while (lo <= hi) {
      int32_t mid = lo + (hi - lo) / 2;
      int r = cmp(Checked(mid));
      if (r >= 1) lo = mid + 1;
      else if (r < 0) hi = mid - 1;
      else return mid;
    }
    return -1;
  }
  // Not known sorted (or an unknown name, which the linear search reports).
  std::vector<int32_t> idxs;
  std::vector<TPropTypeKind> kinds;
  ResolveNames(TPropNames{std::string(Name)}, idxs, kinds);
  // The linear fallback is case-blind for string kinds.
  TCondition c(idxs[0], kinds[0], Value, false);
  FromIndex = std::max(FromIndex, 0);
  ToIndex = std::min(ToIndex, Count() - 1);
  for (int32_t i = FromIndex; i <= ToIndex; ++i)
    if (c.Match(Checked(i))) return i;
  return -1;
}

TCustomObject* TCustomObjList::QuickFind(std::string_view Name, const Variant& Value) {
  int32_t i = QuickFind(Name, Value, 0, Count() - 1);
  return i < 0 ? nullptr : FItems[size_t(i)];
}

// Absent values give First = -1 and Last = -2, so a loop from First to Last does nothing. Unless
// the list was last sorted by this property, it is sorted here case-sensitively, which changes
// this list's own order.
void TCustomObjList::QuickFindBoundary(std::string_view Name, const Variant& Value, int32_t& First, int32_t& Last) {
  First = -1;
  Last = -2;
  if (FItems.empty()) return;
  int32_t idx = ResolveName(Name);
  if (idx != FSortPropIndex) SortByProp(std::string(Name), true);
  TProbeCompare cmp(FItems[0]->PropTypeKind(idx), FSortCaseSensitive, idx, Value);
  int32_t lo = 0, hi = Count() - 1, hit = -1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    int r = cmp(Checked(mid));
    if (r > 0) lo = mid + 1;
    else if (r < 0) hi = mid - 1;
    else { hit = mid; break; }
  }
  if (hit < 0) return;
  // For example, keys 1, 2, 2, 2, 5 and value 2: the hit is 2, the left search over 0..1 finds
  // First = 1, and the right search over 3..4 finds Last = 3.
  First = Last = hit;
  lo = 0;
  hi = hit - 1;
  while (lo <= hi) {  // leftmost equal item left of the hit
    int32_t mid = lo + (hi - lo) / 2;
    if (cmp(Checked(mid)) == 0) { First = mid; hi = mid - 1; }
    else lo = mid + 1;
  }
  lo = hit + 1;
  hi = Count() - 1;
  while (lo <= hi) {  // rightmost equal item right of the hit
    int32_t mid = lo + (hi - lo) / 2;
    if (cmp(Checked(mid)) == 0) { Last = mid; lo = mid + 1; }
    else hi = mid - 1;
  }
}

// The result list is taken after the sort, and the `i >= 0` test ends the copy when nothing was
// found.
TCustomObjList* TCustomObjList::QuickFilter(std::string_view Name, const Variant& Value) {
  int32_t first, last;
  QuickFindBoundary(Name, Value, first, last);
  TCustomObjList* r = TempList();
  for (int32_t i = first; i <= last && i >= 0; ++i) r->FItems.push_back(FItems[size_t(i)]);
  if (!r->FItems.empty()) r->FChanged = true;
  return r;
}

// Sorts case-sensitively, then flags each item equal to the last kept one. Keys 1, 1, 2, 2, 2, 3
// give flags 0, 1, 0, 1, 1, 0 and leave 1, 2, 3. Which of several equal items survives depends on
// the sort. An owning list frees the removed ones.
void TCustomObjList::Distinct(std::string_view PropName) {
  if (FItems.empty()) return;
  SortByProp(std::string(PropName), true);
  int32_t idx = ResolveName(PropName);
  TPropTypeKind kind = FItems[0]->PropTypeKind(idx);
  std::vector<char> flags(FItems.size(), 0);
  size_t keep = 0;
  for (size_t i = 1; i < FItems.size(); ++i) {
    if (CompareByKind(kind, true, idx, FItems[keep], Checked(int32_t(i))) == 0) flags[i] = 1;
    else keep = i;
  }
  TempList();
  RemoveFlagged(flags);
}

// Works on a copy in the result list, so this list keeps its items and order.
TCustomObjList* TCustomObjList::DistinctTo(std::string_view PropName) {
  TCustomObjList* r = TempList();
  r->FItems = FItems;
  r->Distinct(PropName);
  return r;
}

// The list must not own its items, since deleting a second reference would free the object the
// first one keeps. The first occurrence of each object survives.
void TCustomObjList::DistinctObject() {
  CheckOwnsObjects(this, false);
  std::unordered_set<TCustomObject*> seen;
  std::vector<char> flags(FItems.size(), 0);
  for (size_t i = 0; i < FItems.size(); ++i)
    if (!seen.insert(FItems[i]).second) flags[i] = 1;
  RemoveFlagged(flags);
}

// After sorting, removes the items whose key occurs once and keeps every run of two or more: keys
// 1, 2, 2, 3 leave 2, 2. The index running one past the end closes the last run.
void TCustomObjList::RemoveSingle(std::string_view PropName, bool CaseSensitive) {
  if (FItems.empty()) return;
  SortByProp(std::string(PropName), CaseSensitive);
  int32_t idx = ResolveName(PropName);
  TPropTypeKind kind = FItems[0]->PropTypeKind(idx);
  std::vector<char> flags(FItems.size(), 0);
  size_t runStart = 0;
  for (size_t i = 1; i <= FItems.size(); ++i) {
    if (i < FItems.size() && CompareByKind(kind, CaseSensitive, idx, FItems[runStart], Checked(int32_t(i))) == 0)
      continue;
    if (i - runStart == 1) flags[runStart] = 1;
    runStart = i;
  }
  TempList();
  RemoveFlagged(flags);
}

// Runs RemoveSingle on a copy in the result list, so the answer is true when any value occurs at
// least twice, and this list stays unchanged.
bool TCustomObjList::HaveDuplicate(std::string_view PropName, bool CaseSensitive) {
  TCustomObjList* r = TempList();
  r->FItems = FItems;
  r->RemoveSingle(PropName, CaseSensitive);
  return r->Count() > 0;
}

// A null list passes either check.
void CheckOwnsObjects(const TCustomObjList* List, bool MustOwn) {
  if (!List) return;
  if (MustOwn && !List->OwnsObjects()) throw Exception("This List must set 'OwnsObjects = True'");
  if (!MustOwn && List->OwnsObjects()) throw Exception("This List must set 'OwnsObjects = False'");
}

// ---------------------------------------------------------------------------------------------
// TInnerCompareObj

TInnerCompareObj::TInnerCompareObj(TPropTypeKind Kind, const Variant& Value) : FKind(Kind) {
  // Converts the search value once into the field that the getter of its kind reads.
  switch (Kind) {
    case ptkInteger: case ptkClass: FOrd = Value.AsInteger(); break;
    // A boolean property reads 0 or 1; the variant's integer form of true (-1) would never
    // be found among them.
    case ptkBoolean: FOrd = Value.AsBoolean() ? 1 : 0; break;
    case ptkFloat: FFloat = Value.AsFloat(); break;
    case ptkString: FStr = Value.AsString(); break;
    case ptkWString: FWStr = Value.AsWString(); break;
    case ptkInt64: FInt64 = Value.AsInt64(); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// TMultiSort

int TMultiSort::Compare(TCustomObject* A, TCustomObject* B) const {
  // The same object compares equal before any key is read.
  if (A == B) return 0;
  for (size_t k = 0; k < PropIndexes.size(); ++k) {
    int r = CompareByKind(PropKinds[k], CaseSensitive, PropIndexes[k], A, B);
    if (r) return r;
  }
  return 0;
}

void TMultiSort::Sort(const TPropNames& Names) {
  // A missing list, an empty list or no names leaves the order and the recorded sort property as
  // they were.
  if (!List || List->FItems.empty() || Names.empty()) return;
  List->ResolveNames(Names, PropIndexes, PropKinds);
  const auto& items = List->FItems;
  const int32_t n = List->Count();
  std::vector<TKeyColumn> cols(PropIndexes.size());
  for (size_t k = 0; k < cols.size(); ++k) {
    TKeyColumn& c = cols[k];
    c.Kind = PropKinds[k];
    const int32_t pi = PropIndexes[k];
    switch (c.Kind) {
      case ptkInteger: case ptkClass: case ptkBoolean:
        c.Ints.resize(size_t(n));
        for (int32_t i = 0; i < n; ++i) { Prefetch(items, i); c.Ints[size_t(i)] = List->Checked(i)->Get_OrdProp(pi); }
        break;
      case ptkInt64:
        c.Ints.resize(size_t(n));
        for (int32_t i = 0; i < n; ++i) { Prefetch(items, i); c.Ints[size_t(i)] = List->Checked(i)->Get_Int64Prop(pi); }
        break;
      case ptkFloat:
        c.Floats.resize(size_t(n));
        for (int32_t i = 0; i < n; ++i) { Prefetch(items, i); c.Floats[size_t(i)] = List->Checked(i)->Get_FloatProp(pi); }
        break;
      case ptkString:
        // Case-blind order is byte order of the texts with a-z folded up, as CompareText has it.
        c.Strs.resize(size_t(n));
        for (int32_t i = 0; i < n; ++i) {
          std::string s = List->Checked(i)->Get_StrProp(pi);
          c.Strs[size_t(i)] = CaseSensitive ? std::move(s) : UpperCase(s);
        }
        break;
      case ptkWString:
        c.WStrs.resize(size_t(n));
        for (int32_t i = 0; i < n; ++i) {
          std::u16string s = List->Checked(i)->Get_WideStrProp(pi);
          c.WStrs[size_t(i)] = CaseSensitive ? std::move(s) : FoldWide(std::move(s));
        }
        break;
      // Nil slots still raise here, as they would for the other kinds.
      default:
        for (int32_t i = 0; i < n; ++i) List->Checked(i);
        break;  // raises only when a comparison reaches this key
    }
  }
  std::vector<int32_t> order(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) order[size_t(i)] = i;
  // The same object always has equal keys, so comparing keys alone gives the result of
  // Compare, which answers 0 for the same object first.
  bool numeric = cols.size() <= 4;
  for (const auto& c : cols)
    if (!(c.Kind == ptkInteger || c.Kind == ptkClass || c.Kind == ptkBoolean || c.Kind == ptkInt64 ||
          c.Kind == ptkFloat))
      numeric = false;
  if (numeric) {
    switch (cols.size()) {
      case 1: SortNumericRows<1>(cols, order); break;
      case 2: SortNumericRows<2>(cols, order); break;
      case 3: SortNumericRows<3>(cols, order); break;
      default: SortNumericRows<4>(cols, order); break;
    }
  } else {
    auto cmp = [&](int32_t a, int32_t b) -> int {
      if (a == b) return 0;
      for (const auto& c : cols) {
        int r = c.Compare(a, b);
        if (r) return r;
      }
      return 0;
    };
    HoareQuickSort(order.data(), 0, n - 1, cmp);
  }
  List->ApplyOrder(order);
  // Only the first key is recorded, because the ordered searches rely on the list being in order
  // of that key alone.
  List->FSortPropIndex = PropIndexes[0];
  List->FSortCaseSensitive = CaseSensitive;
}

// ---------------------------------------------------------------------------------------------
// TObjListFinder

void TObjListFinder::SetFindField(const std::string& Value) {
  if (SameText(Value, FFindField)) return;
  FFindField = Trim(Value);
  Start = 0;
}

void TObjListFinder::SetFindValue(const std::string& Value) {
  if (SameText(Value, FFindValue)) return;
  FFindValue = Trim(Value);
  Start = 0;
}

namespace {
// For example, "Concrete C30" contains "c30", because both sides are compared in upper case.
bool ContainsText(const std::string& Value, const std::string& Sub) {
  if (Sub.empty() || Sub.size() > Value.size()) return false;  // an empty text is found nowhere
  return UpperCase(Value).find(UpperCase(Sub)) != std::string::npos;
}
}  // namespace

// Numbers must equal the search text exactly as decimal text; texts match when they contain it
// case-blindly. Class and unknown kinds match every item.
bool TObjListFinder::IsRightObject(TCustomObject* Item) const {
  switch (Item->PropTypeKind(PropIndex)) {
    case ptkInteger: return std::to_string(Item->Get_OrdProp(PropIndex)) == FFindValue;
    // 64-bit and boolean values are numbers too; they compare by their decimal text rather
    // than matching every item.
    case ptkBoolean: return std::to_string(Item->Get_OrdProp(PropIndex)) == FFindValue;
    case ptkInt64: return std::to_string(Item->Get_Int64Prop(PropIndex)) == FFindValue;
    case ptkFloat: return FloatToStr(Item->Get_FloatProp(PropIndex)) == FFindValue;
    case ptkString: return ContainsText(Item->Get_StrProp(PropIndex), FFindValue);
    case ptkWString: return ContainsText(Utf16ToUtf8(Item->Get_WideStrProp(PropIndex)), FFindValue);
    default: return true;
  }
}

// Each hit moves Start past itself, so repeated calls walk through the matches. A search that
// began after an earlier hit and finds nothing more answers -2 and keeps Start, so further calls
// keep answering -2 until the field or value changes; a search from the first item that finds
// nothing answers -1.
int32_t TObjListFinder::Find() {
  if (!List || List->FItems.empty()) return -1;
  PropIndex = List->Checked(0)->IndexOfProp(FFindField);
  if (PropIndex < 0) throw Exception("未发现查找属性:" + FFindField);
  const bool continued = Start != 0;
  for (int32_t i = std::max(Start, 0); i < List->Count(); ++i) {
    if (IsRightObject(List->Checked(i))) {
      Start = i + 1;
      return i;
    }
  }
  return continued ? -2 : -1;
}

// ---------------------------------------------------------------------------------------------
// TStrsList

int32_t TStrsList::Add(TStringList* StringList) {
  // Appends any list, nil included; it is freed later only when FOwnsObjects is set.
  FItems.push_back(StringList);
  return Count() - 1;
}

// The new list belongs to this list only when FOwnsObjects is set.
TStringList* TStrsList::Add() {
  auto* s = new TStringList();
  FItems.push_back(s);
  return s;
}

TStringList* TStrsList::Items(int32_t Index) const {
  if (Index < 0 || Index >= Count()) RaiseListIndex(Index);
  return FItems[size_t(Index)];
}

// Replacing a slot frees the old list when owning; setting the same list again does nothing.
void TStrsList::SetItems(int32_t Index, TStringList* StringList) {
  if (Index < 0 || Index >= Count()) RaiseListIndex(Index);
  TStringList* old = FItems[size_t(Index)];
  if (old == StringList) return;
  FItems[size_t(Index)] = StringList;
  if (FOwnsObjects) delete old;
}

void TStrsList::Delete(int32_t Index) {
  if (Index < 0 || Index >= Count()) RaiseListIndex(Index);
  TStringList* old = FItems[size_t(Index)];
  FItems.erase(FItems.begin() + Index);
  if (FOwnsObjects) delete old;
}

// Lists are released from the last to the first, freed only when owning.
void TStrsList::Clear() {
  while (!FItems.empty()) {
    TStringList* s = FItems.back();
    FItems.pop_back();
    if (FOwnsObjects) delete s;
  }
}

}  // namespace sharert
