// Published properties: what a record class tells the rest of the library about its fields.
// A class declares its published properties once, as a table (name, type, and the member or
// accessor functions behind it); this unit keeps those tables per class reference and builds
// RTTIMng, the registry that lists the published properties of any class on request.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <concepts>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "Share/core/uObjList.h"
#include "Share/core/uZELKError.h"
#include "Share/platform/Exception.h"
#include "Share/platform/Library.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Streams.h"
#include "Share/platform/TextCodec.h"
#include "Share/platform/Variant.h"
#include "interfaces/uMatrix.h"

namespace sharert {

// ---------------------------------------------------------------------------------------------
// Published property descriptors (the run-time type information of the original platform)

// What a class-kind property points at; decides how generic code may treat it.
enum class TPropObjectKind : uint8_t { pokNone, pokStream, pokRecord, pokList, pokOther };

// Where a data-member property keeps its value within an object, and as what it compares:
// for loops that compare many records of one class without a call per property.
struct TFieldRef {
  enum class TKind : uint8_t { None, Int32, Int64, Double, Single, Boolean, Text };
  TKind Kind = TKind::None;
  ptrdiff_t Offset = 0;  // from the object's TCustomObject address
};

// Reads and writes one published property of an object of the declaring class (or of a
// descendant). Values cross as variants with the conversions of the property's kind; the
// typed operations (SameValue, CopyValue) skip the variant for speed and give the same result.
class TPropAccessor {
public:
  virtual ~TPropAccessor() = default;
  virtual Variant GetValue(const TCustomObject* Obj) const = 0;
  // Raises Exception("Could not convert variant ...") for a value the kind cannot take.
  // A read-only property ignores the write.
  virtual void SetValue(TCustomObject* Obj, const Variant& Value) const = 0;
  virtual bool SameValue(const TCustomObject* A, const TCustomObject* B) const = 0;
  virtual void CopyValue(TCustomObject* Dest, const TCustomObject* Source) const = 0;
  virtual bool ReadOnly() const = 0;
  // The value straight between the property and the current cell of a table column, with
  // the result GetValue/SetValue through a variant would give, for the column classes that
  // match the property's kind (integers, floats, booleans, text). False, with nothing done,
  // for any other pairing: the caller then goes through the variant.
  virtual bool WriteCell(const TCustomObject*, TMColumn&) const { return false; }
  virtual bool ReadCell(TCustomObject*, const TMColumn&) const { return false; }
  // WriteCell for Count objects at once, into rows FirstRow, FirstRow + 1, ... of the
  // column's table (rows that exist): one call per column instead of one per cell.
  virtual bool WriteCells(const TCustomObject* const*, size_t /*Count*/, TMColumn&, size_t /*FirstRow*/) const {
    return false;
  }
  virtual bool ReadCells(TCustomObject* const*, size_t /*Count*/, const TMColumn&, size_t /*FirstRow*/) const {
    return false;
  }
  // An integer, enumeration or boolean property as the ordinal GetValue().AsInteger() gives
  // (booleans 1 / 0); false for the other kinds.
  virtual bool GetOrdinal(const TCustomObject*, int32_t&) const { return false; }
  // The value straight into a simple property of exactly that C++ type (an integer for
  // int32_t / int64_t, a double, a byte string), with no conversion; false, with nothing
  // done, for any other property. For readers that convert text themselves (packed rows).
  virtual bool SetInteger(TCustomObject*, int64_t) const { return false; }
  virtual bool SetDouble(TCustomObject*, double) const { return false; }
  virtual bool SetText(TCustomObject*, std::string&&) const { return false; }
  // A property that is a data member of a kind TFieldRef names: where it is in Obj (the same
  // place in every object of Obj's class); false for every other property.
  virtual bool FieldOf(const TCustomObject*, TFieldRef&) const { return false; }
  // An added (unpublished) float column: where its slot Slot keeps the value; null for
  // every other property.
  virtual double* FloatSlot(TCustomObject*, int32_t /*Slot*/) const { return nullptr; }
  // The object behind a class-kind property (null for other kinds and for none).
  virtual TStream* GetStream(const TCustomObject*) const { return nullptr; }
  virtual TCustomObject* GetRecord(const TCustomObject*) const { return nullptr; }
  virtual TCustomObjList* GetList(const TCustomObject*) const { return nullptr; }
};

// One published property. Descriptors live as long as the process and are shared by the class
// that declares the property and all its descendants.
struct TPropInfo {
  std::string Name;
  TTypeInfo PropType;  // run-time kind and type name ("Integer", "Boolean", "TXMJJList", ...)
  TPropObjectKind ObjectKind = TPropObjectKind::pokNone;
  std::unique_ptr<TPropAccessor> Access;
  // What a column declaration adds: whether tables store the property, the table column when
  // it is not the property's name, and for an added block of float columns (not published)
  // its number of slots and the number its second slot's name ends in (see TColumnKind).
  bool Stored = true;
  std::string Column;
  int32_t AddedSlots = 0;  // 0: a published property
  int32_t AddedFirstNumber = -1;

  Variant GetValue(const TCustomObject* Obj) const { return Access->GetValue(Obj); }
  void SetValue(TCustomObject* Obj, const Variant& V) const { Access->SetValue(Obj, V); }
};

// Conversions from a variant into the value of a property kind. Null, empty and blank text
// give 0 / false / ""; text that is not a number raises for the numeric kinds.
int32_t PropVarToInt(const Variant& V, std::string_view PropName);
int64_t PropVarToInt64(const Variant& V, std::string_view PropName);
double PropVarToFloat(const Variant& V, std::string_view PropName);
bool PropVarToBool(const Variant& V, std::string_view PropName);
// The whole content of a stream (its position is kept) and its replacement.
std::string StreamBytes(TStream& S);
void SetStreamBytes(TStream& S, std::string_view Bytes);

namespace rtti_detail {

template <class T> struct IsUniquePtr : std::false_type {};
template <class T, class D> struct IsUniquePtr<std::unique_ptr<T, D>> : std::true_type {};

// How a C++ field type appears as a published property.
template <class T, class = void> struct PropTraits;

#define SHARERT_PROP_TRAITS(Type, KindV, NameV)                                   \
  template <> struct PropTraits<Type> {                                           \
    static constexpr TTypeKind Kind = TTypeKind::KindV;                           \
    static const char* Name() { return NameV; }                                   \
  };
SHARERT_PROP_TRAITS(int32_t, tkInteger, "Integer")
SHARERT_PROP_TRAITS(int64_t, tkInt64, "Int64")
SHARERT_PROP_TRAITS(bool, tkEnumeration, "Boolean")
SHARERT_PROP_TRAITS(double, tkFloat, "Double")
SHARERT_PROP_TRAITS(float, tkFloat, "Single")
SHARERT_PROP_TRAITS(std::string, tkLString, "string")
SHARERT_PROP_TRAITS(std::u16string, tkWString, "WideString")
SHARERT_PROP_TRAITS(Variant, tkVariant, "Variant")
#undef SHARERT_PROP_TRAITS

template <class E> struct PropTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr TTypeKind Kind = TTypeKind::tkEnumeration;
  static const char* Name() { return "Enumeration"; }
};

template <class T> struct ObjectTraits {
  using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
  static constexpr TPropObjectKind Kind = std::is_base_of_v<TStream, Pointee>          ? TPropObjectKind::pokStream
                                          : std::is_base_of_v<TCustomObject, Pointee>  ? TPropObjectKind::pokRecord
                                          : std::is_base_of_v<TCustomObjList, Pointee> ? TPropObjectKind::pokList
                                                                                       : TPropObjectKind::pokOther;
};

// Typed value <-> variant, by the rules of the property kinds.
template <class T> Variant ToVariant(const T& v) {
  if constexpr (std::is_enum_v<T>)
    return Variant(int32_t(v));
  else if constexpr (std::is_same_v<T, float>)
    return Variant(double(v));
  else
    return Variant(v);
}

template <class T> T FromVariant(const Variant& v, std::string_view name) {
  if constexpr (std::is_same_v<T, int32_t>)
    return PropVarToInt(v, name);
  else if constexpr (std::is_same_v<T, int64_t>)
    return PropVarToInt64(v, name);
  else if constexpr (std::is_same_v<T, bool>)
    return PropVarToBool(v, name);
  else if constexpr (std::is_same_v<T, double>)
    return PropVarToFloat(v, name);
  else if constexpr (std::is_same_v<T, float>)
    return float(PropVarToFloat(v, name));
  else if constexpr (std::is_same_v<T, std::string>)
    return v.IsEmptyOrNull() ? std::string() : v.AsString();
  else if constexpr (std::is_same_v<T, std::u16string>)
    return v.IsEmptyOrNull() ? std::u16string() : v.AsWString();
  else if constexpr (std::is_enum_v<T>)
    return T(PropVarToInt(v, name));
  else
    return v;
}

// Reading: a data member or a const getter.
template <class C, class T> struct MemberGet {
  T C::*M;
  const T& operator()(const C& c) const { return c.*M; }
};
template <class C, class R> struct FuncGet {
  R (C::*G)() const;
  R operator()(const C& c) const { return (c.*G)(); }
};
// Writing: the data member itself, a setter, or nothing (read-only).
template <class C, class T> struct MemberSet {
  T C::*M;
  void operator()(C& c, T v) const { c.*M = std::move(v); }
};
template <class C, class A> struct FuncSet {
  void (C::*S)(A);
  template <class V> void operator()(C& c, V&& v) const { (c.*S)(std::forward<V>(v)); }
};
struct NoSet {};

// Accessor of a simple (non-class) property of type T declared by class C.
template <class C, class T, class Get, class Set>
class SimpleAccessor final : public TPropAccessor {
public:
  SimpleAccessor(std::string Name, Get G, Set S) : name_(std::move(Name)), get_(G), set_(S) {}
  Variant GetValue(const TCustomObject* Obj) const override { return ToVariant<T>(get_(Self(Obj))); }
  void SetValue(TCustomObject* Obj, const Variant& V) const override {
    if constexpr (!std::is_same_v<Set, NoSet>) set_(Self(Obj), FromVariant<T>(V, name_));
  }
  bool SameValue(const TCustomObject* A, const TCustomObject* B) const override {
    return get_(Self(A)) == get_(Self(B));
  }
  void CopyValue(TCustomObject* Dest, const TCustomObject* Source) const override {
    if constexpr (!std::is_same_v<Set, NoSet>) set_(Self(Dest), T(get_(Self(Source))));
  }
  bool ReadOnly() const override { return std::is_same_v<Set, NoSet>; }
  bool FieldOf(const TCustomObject* Obj, TFieldRef& Ref) const override {
    using K = TFieldRef::TKind;
    if constexpr (std::is_same_v<Get, MemberGet<C, T>>) {
      constexpr K kind = std::is_same_v<T, int32_t> || (std::is_enum_v<T> && sizeof(T) == 4) ? K::Int32
                         : std::is_same_v<T, int64_t>                                         ? K::Int64
                         : std::is_same_v<T, double>                                          ? K::Double
                         : std::is_same_v<T, float>                                           ? K::Single
                         : std::is_same_v<T, bool>                                            ? K::Boolean
                         : std::is_same_v<T, std::string>                                     ? K::Text
                                                                                              : K::None;
      if constexpr (kind != K::None) {
        Ref.Kind = kind;
        Ref.Offset = reinterpret_cast<const char*>(&get_(Self(Obj))) - reinterpret_cast<const char*>(Obj);
        return true;
      }
    }
    return false;
  }
  // Only columns of exactly the class the kind is stored in take the short way (a date
  // column is a float column of another class and converts through the variant).
  bool WriteCell(const TCustomObject* Obj, TMColumn& Column) const override {
    const std::type_info& k = typeid(Column);
    if constexpr (std::is_enum_v<T>) {
      if (k != typeid(TMIntColumn)) return false;
      static_cast<TMIntColumn&>(Column).SetCurrentValue(int32_t(get_(Self(Obj))));
    } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
      if (k != typeid(TMIntColumn)) return false;
      static_cast<TMIntColumn&>(Column).SetCurrentValue(get_(Self(Obj)));
    } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>) {
      if (k != typeid(TMFloatColumn)) return false;
      static_cast<TMFloatColumn&>(Column).SetCurrentValue(double(get_(Self(Obj))));
    } else if constexpr (std::is_same_v<T, bool>) {
      if (k != typeid(TMBoolColumn)) return false;
      static_cast<TMBoolColumn&>(Column).SetCurrentValue(get_(Self(Obj)) ? 1 : 0);
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (k != typeid(TMStringColumn)) return false;
      Column.SetAsString(get_(Self(Obj)));
    } else {
      return false;
    }
    return true;
  }
  bool WriteCells(const TCustomObject* const* Objs, size_t Count, TMColumn& Column, size_t First) const override {
    const std::type_info& k = typeid(Column);
    auto each = [&](auto& Col, auto Value) {
      for (size_t i = 0; i < Count; ++i) Col.SetValueAt(First + i, Value(get_(Self(Objs[i]))));
    };
    if constexpr (std::is_enum_v<T>) {
      if (k != typeid(TMIntColumn)) return false;
      each(static_cast<TMIntColumn&>(Column), [](T v) { return int64_t(int32_t(v)); });
    } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
      if (k != typeid(TMIntColumn)) return false;
      each(static_cast<TMIntColumn&>(Column), [](T v) { return int64_t(v); });
    } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>) {
      if (k != typeid(TMFloatColumn)) return false;
      each(static_cast<TMFloatColumn&>(Column), [](T v) { return double(v); });
    } else if constexpr (std::is_same_v<T, bool>) {
      if (k != typeid(TMBoolColumn)) return false;
      each(static_cast<TMBoolColumn&>(Column), [](bool v) { return uint8_t(v ? 1 : 0); });
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (k != typeid(TMStringColumn)) return false;
      auto& col = static_cast<TMStringColumn&>(Column);
      for (size_t i = 0; i < Count; ++i) col.SetStringAt(First + i, get_(Self(Objs[i])));
    } else {
      return false;
    }
    return true;
  }
  bool ReadCells(TCustomObject* const* Objs, size_t Count, const TMColumn& Column, size_t First) const override {
    const std::type_info& k = typeid(Column);
    auto each = [&](const auto& Col, auto Value) {
      for (size_t i = 0; i < Count; ++i) set_(Self(Objs[i]), Value(Col.ValueAt(First + i)));
    };
    if constexpr (std::is_same_v<Set, NoSet>) {
      return false;
    } else if constexpr (std::is_enum_v<T> || std::is_same_v<T, int32_t>) {
      if (k != typeid(TMIntColumn)) return false;
      each(static_cast<const TMIntColumn&>(Column), [](int64_t v) { return T(int32_t(uint32_t(uint64_t(v)))); });
    } else if constexpr (std::is_same_v<T, int64_t>) {
      if (k != typeid(TMIntColumn)) return false;
      each(static_cast<const TMIntColumn&>(Column), [](int64_t v) { return v; });
    } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>) {
      if (k != typeid(TMFloatColumn)) return false;
      each(static_cast<const TMFloatColumn&>(Column), [](double v) { return T(v); });
    } else if constexpr (std::is_same_v<T, bool>) {
      if (k != typeid(TMBoolColumn)) return false;
      each(static_cast<const TMBoolColumn&>(Column), [](uint8_t v) { return v != 0; });
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (k != typeid(TMStringColumn)) return false;
      const auto& col = static_cast<const TMStringColumn&>(Column);
      for (size_t i = 0; i < Count; ++i) set_(Self(Objs[i]), std::string(col.StringViewAt(int(First + i))));
    } else {
      return false;
    }
    return true;
  }
  bool ReadCell(TCustomObject* Obj, const TMColumn& Column) const override {
    const std::type_info& k = typeid(Column);
    // NULL cells give 0 / false / "", as through the variant; integers are cut to 32 bits
    // as the variant's conversion cuts them.
    auto int32 = [&Column] {
      return int32_t(uint32_t(uint64_t(static_cast<const TMIntColumn&>(Column).CurrentValue())));
    };
    if constexpr (std::is_same_v<Set, NoSet>) {
      return false;
    } else if constexpr (std::is_enum_v<T>) {
      if (k != typeid(TMIntColumn)) return false;
      set_(Self(Obj), T(int32()));
    } else if constexpr (std::is_same_v<T, int32_t>) {
      if (k != typeid(TMIntColumn)) return false;
      set_(Self(Obj), int32());
    } else if constexpr (std::is_same_v<T, int64_t>) {
      if (k != typeid(TMIntColumn)) return false;
      set_(Self(Obj), static_cast<const TMIntColumn&>(Column).CurrentValue());
    } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, float>) {
      if (k != typeid(TMFloatColumn)) return false;
      set_(Self(Obj), T(static_cast<const TMFloatColumn&>(Column).CurrentValue()));
    } else if constexpr (std::is_same_v<T, bool>) {
      if (k != typeid(TMBoolColumn)) return false;
      set_(Self(Obj), static_cast<const TMBoolColumn&>(Column).CurrentValue() != 0);
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (k != typeid(TMStringColumn)) return false;
      set_(Self(Obj), std::string(static_cast<const TMStringColumn&>(Column).GetAsStringView()));
    } else {
      return false;
    }
    return true;
  }
  bool SetInteger(TCustomObject* Obj, int64_t V) const override {
    if constexpr (!std::is_same_v<Set, NoSet> && (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>)) {
      set_(Self(Obj), T(V));
      return true;
    }
    return false;
  }
  bool SetDouble(TCustomObject* Obj, double V) const override {
    if constexpr (!std::is_same_v<Set, NoSet> && std::is_same_v<T, double>) {
      set_(Self(Obj), V);
      return true;
    }
    return false;
  }
  bool SetText(TCustomObject* Obj, std::string&& V) const override {
    if constexpr (!std::is_same_v<Set, NoSet> && std::is_same_v<T, std::string>) {
      set_(Self(Obj), std::move(V));
      return true;
    }
    return false;
  }
  bool GetOrdinal(const TCustomObject* Obj, int32_t& Out) const override {
    if constexpr (std::is_same_v<T, bool>) {
      Out = get_(Self(Obj)) ? 1 : 0;
    } else if constexpr (std::is_enum_v<T>) {
      Out = int32_t(get_(Self(Obj)));
    } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
      Out = int32_t(uint32_t(uint64_t(int64_t(get_(Self(Obj))))));
    } else {
      return false;
    }
    return true;
  }

private:
  static const C& Self(const TCustomObject* o) { return *static_cast<const C*>(o); }
  static C& Self(TCustomObject* o) { return *static_cast<C*>(o); }
  std::string name_;
  Get get_;
  Set set_;
};

// Accessor of a class-kind property: a pointer (or owning pointer) member, or a getter
// returning a pointer. Streams are values (their bytes); other objects are references that
// generic code may reach but never copies or writes.
template <class C, class P, class Get>
class ObjectAccessor final : public TPropAccessor {
public:
  using Pointee = typename ObjectTraits<P>::Pointee;
  explicit ObjectAccessor(Get G) : get_(G) {}
  Variant GetValue(const TCustomObject* Obj) const override {
    if constexpr (ObjectTraits<P>::Kind == TPropObjectKind::pokStream) {
      if (TStream* s = Ptr(Obj)) return Variant(StreamBytes(*s));
      return Variant(std::string());
    } else {
      return Variant();
    }
  }
  void SetValue(TCustomObject* Obj, const Variant& V) const override {
    if constexpr (ObjectTraits<P>::Kind == TPropObjectKind::pokStream) {
      if (TStream* s = Ptr(Obj)) SetStreamBytes(*s, V.IsEmptyOrNull() ? std::string() : V.AsString());
    }
  }
  bool SameValue(const TCustomObject* A, const TCustomObject* B) const override {
    if constexpr (ObjectTraits<P>::Kind == TPropObjectKind::pokStream) {
      TStream *a = Ptr(A), *b = Ptr(B);
      if (!a || !b) return a == b;
      return StreamBytes(*a) == StreamBytes(*b);
    } else {
      return true;
    }
  }
  void CopyValue(TCustomObject* Dest, const TCustomObject* Source) const override {
    if constexpr (ObjectTraits<P>::Kind == TPropObjectKind::pokStream) {
      TStream *d = Ptr(Dest), *s = Ptr(Source);
      if (d && s && d != s) SetStreamBytes(*d, StreamBytes(*s));
    }
  }
  bool ReadOnly() const override { return ObjectTraits<P>::Kind != TPropObjectKind::pokStream; }
  TStream* GetStream(const TCustomObject* Obj) const override {
    if constexpr (ObjectTraits<P>::Kind == TPropObjectKind::pokStream) return Ptr(Obj);
    return nullptr;
  }
  TCustomObject* GetRecord(const TCustomObject* Obj) const override {
    if constexpr (ObjectTraits<P>::Kind == TPropObjectKind::pokRecord) return Ptr(Obj);
    return nullptr;
  }
  TCustomObjList* GetList(const TCustomObject* Obj) const override {
    if constexpr (ObjectTraits<P>::Kind == TPropObjectKind::pokList) return Ptr(Obj);
    return nullptr;
  }

private:
  Pointee* Ptr(const TCustomObject* o) const {
    const auto& v = get_(*static_cast<const C*>(o));
    if constexpr (IsUniquePtr<std::remove_cvref_t<decltype(v)>>::value)
      return const_cast<Pointee*>(v.get());
    else
      return const_cast<Pointee*>(static_cast<const Pointee*>(v));
  }
  Get get_;
};

}  // namespace rtti_detail

// ---------------------------------------------------------------------------------------------
// Column declarations
//
// A record class writes its columns once, as a list in table order; each line gives the
// C++ type, the name, the default and the storage kind:
//
//   #define SHARERT_COLUMNS_TFOO(X)   (one entry a line, each line but the last ending in "\")
//     X(col, int32_t, ID, 0, ckInteger)
//     X(col, int32_t, Kind, 0, ckSmallint)
//     X(col, std::string, Unit, {}, Renamed(ckString, "DW"))
//     X(field, double, Qty, 0, ckFloat)
//     X(prop, double, StartDate, 0, ckDateTime)
//     X(col, double, Price, 0, NotStored(ckFloat))
//     X(col, TFloatBlock<13>, HJ, {}, Added(ckFloat))
//   class TFoo : public TBaseUndoObject {
//     SHARERT_UNDO_CLASS(TFoo, TBaseUndoObject)
//     SHARERT_COLUMNS(TFoo, SHARERT_COLUMNS_TFOO)
//     ...
//
// col: a public data member Name, published as Name. field: a protected data member FName,
// read directly and written through SetName(value). prop: no member, read through GetName() and
// written through SetName(value). inherited: an ancestor's field FName (with SetName),
// published from this class on. The list expands into the data members (declaration order =
// list order) and into the class's DeclareProperties, so a column cannot be a member without
// being published or the other way round.
//
// The storage kind gives the type name tables and generic code see; a kind that does not fit
// the C++ type fails to compile. NotStored: undone and copied but never written to tables.
// Renamed: stored under another column name. As: published under another property name than
// the member's (for names the base classes take). Added / AddedFrom: a block of unpublished
// double columns appended to the property list after every published one, named Name,
// Name1, Name2 ... (Added) or NameK, NameK+1 ... (AddedFrom(kind, K)).

struct TColumnKind {
  TTypeKind Kind = TTypeKind::tkUnknown;
  const char* TypeName = "";
  bool Stored = true;
  const char* Column = nullptr;   // table column, when not the property name
  const char* Property = nullptr;  // property name, when not the member name
  bool IsAdded = false;
  int32_t FirstNumber = -1;  // added blocks: -1 = first slot bare, then 1, 2 ...
};

namespace colkind {
inline constexpr TColumnKind ckInteger{TTypeKind::tkInteger, "Integer"};
inline constexpr TColumnKind ckSmallint{TTypeKind::tkInteger, "Smallint"};
inline constexpr TColumnKind ckInt64{TTypeKind::tkInt64, "Int64"};
inline constexpr TColumnKind ckFloat{TTypeKind::tkFloat, "Double"};
inline constexpr TColumnKind ckDateTime{TTypeKind::tkFloat, "TDateTime"};
inline constexpr TColumnKind ckString{TTypeKind::tkLString, "string"};
inline constexpr TColumnKind ckWideString{TTypeKind::tkWString, "WideString"};
inline constexpr TColumnKind ckBoolean{TTypeKind::tkEnumeration, "Boolean"};
inline constexpr TColumnKind ckEnum{TTypeKind::tkEnumeration, "Enumeration"};
inline constexpr TColumnKind ckVariant{TTypeKind::tkVariant, "Variant"};
// Class-kind properties (streams, records, lists): the type name is the pointee's class name.
inline constexpr TColumnKind ckObject{TTypeKind::tkClass, ""};
constexpr TColumnKind Stored(TColumnKind K) { return K; }
constexpr TColumnKind NotStored(TColumnKind K) {
  K.Stored = false;
  return K;
}
constexpr TColumnKind Renamed(TColumnKind K, const char* Column) {
  K.Column = Column;
  return K;
}
constexpr TColumnKind As(TColumnKind K, const char* Property) {
  K.Property = Property;
  return K;
}
constexpr TColumnKind Added(TColumnKind K) {
  K.IsAdded = true;
  return K;
}
constexpr TColumnKind AddedFrom(TColumnKind K, int32_t FirstNumber) {
  K.IsAdded = true;
  K.FirstNumber = FirstNumber;
  return K;
}
}  // namespace colkind

// A block of added float columns held as one member.
template <size_t N> using TFloatBlock = std::array<double, N>;

namespace rtti_detail {
template <class T> struct FloatBlockSize : std::integral_constant<size_t, 0> {};
template <> struct FloatBlockSize<double> : std::integral_constant<size_t, 1> {};
template <size_t N> struct FloatBlockSize<std::array<double, N>> : std::integral_constant<size_t, N> {};

template <class T> constexpr bool IsObjectType() {
  if constexpr (IsUniquePtr<T>::value)
    return true;
  else
    return std::is_pointer_v<T>;
}

// Whether a storage kind fits the C++ type of its member.
template <class T> constexpr bool ColumnKindFits(const TColumnKind& K) {
  if (K.IsAdded) return K.Kind == TTypeKind::tkFloat && FloatBlockSize<T>::value > 0;
  if constexpr (FloatBlockSize<T>::value > 1)
    return false;  // a block is only ever added
  else if constexpr (IsObjectType<T>())
    return K.Kind == TTypeKind::tkClass;
  else if constexpr (std::is_enum_v<T>)
    return K.Kind == TTypeKind::tkEnumeration || K.Kind == TTypeKind::tkInteger;
  else if constexpr (std::is_same_v<T, int32_t>)
    return K.Kind == TTypeKind::tkInteger || K.Kind == TTypeKind::tkChar || K.Kind == TTypeKind::tkSet;
  else
    return K.Kind == PropTraits<T>::Kind;
}

// The slots of an added block member.
template <class C, class T> class AddedAccessor final : public TPropAccessor {
public:
  explicit AddedAccessor(T C::*M) : m_(M) {}
  double* FloatSlot(TCustomObject* Obj, int32_t Slot) const override {
    if (Slot < 0 || size_t(Slot) >= FloatBlockSize<T>::value) return nullptr;
    T& v = static_cast<C*>(Obj)->*m_;
    if constexpr (std::is_same_v<T, double>)
      return &v;
    else
      return v.data() + Slot;
  }
  Variant GetValue(const TCustomObject*) const override { return Variant(); }
  void SetValue(TCustomObject*, const Variant&) const override {}
  bool SameValue(const TCustomObject* A, const TCustomObject* B) const override {
    return static_cast<const C*>(A)->*m_ == static_cast<const C*>(B)->*m_;
  }
  // The block's first slot; the others follow it.
  bool FieldOf(const TCustomObject* Obj, TFieldRef& Ref) const override {
    const double* first = FloatSlot(const_cast<TCustomObject*>(Obj), 0);
    if (!first) return false;
    Ref.Kind = TFieldRef::TKind::Double;
    Ref.Offset = reinterpret_cast<const char*>(first) - reinterpret_cast<const char*>(Obj);
    return true;
  }
  void CopyValue(TCustomObject* Dest, const TCustomObject* Source) const override {
    static_cast<C*>(Dest)->*m_ = static_cast<const C*>(Source)->*m_;
  }
  bool ReadOnly() const override { return false; }

private:
  T C::*m_;
};
}  // namespace rtti_detail

using rtti_detail::ColumnKindFits;

// The declaration of the published properties of class C, in declaration order:
//   static void DeclareProperties(TPropDeclarer<TFoo>& d) {
//     d.Prop("Code", &TFoo::FCode, &TFoo::SetCode);   // member read, setter write
//     d.Prop("Qty", &TFoo::FQty);                      // member read and write
//     d.Prop("Total", &TFoo::GetTotal);                // read-only through a getter
//     d.Prop("Items", &TFoo::FItems);                  // class kind (pointer or unique_ptr)
//   }
// The C++ type of the member decides the kind: int32_t Integer, int64_t Int64, bool Boolean,
// double Double, std::string string, std::u16string WideString, Variant, enumerations, and
// pointers to objects (streams, records, lists). PropAs overrides the type information (for
// instance tkChar or tkSet on an int32_t member, or a type name such as "TDateTime").
template <class C>
class TPropDeclarer {
public:
  explicit TPropDeclarer(std::vector<std::unique_ptr<TPropInfo>>& Out) : out_(Out) {}

  // Members, getters and setters may belong to C or to one of its ancestors.
  template <class T, class B> void Prop(std::string Name, T B::*Member) {
    T C::*m = Base<B>(Member);
    if constexpr (std::is_pointer_v<T> || rtti_detail::IsUniquePtr<T>::value)
      AddObject<T>(std::move(Name), rtti_detail::MemberGet<C, T>{m});
    else
      AddSimple<T>(std::move(Name), {}, rtti_detail::MemberGet<C, T>{m}, rtti_detail::MemberSet<C, T>{m});
  }
  template <class T, class B, class BS, class A> void Prop(std::string Name, T B::*Member, void (BS::*Setter)(A)) {
    AddSimple<T>(std::move(Name), {}, rtti_detail::MemberGet<C, T>{Base<B>(Member)},
                 rtti_detail::FuncSet<C, A>{Base<BS>(Setter)});
  }
  template <class R, class B> void Prop(std::string Name, R (B::*Getter)() const) {
    using T = std::remove_cvref_t<R>;
    if constexpr (std::is_pointer_v<T>)
      AddObject<T>(std::move(Name), rtti_detail::FuncGet<C, R>{Base<B>(Getter)});
    else
      AddSimple<T>(std::move(Name), {}, rtti_detail::FuncGet<C, R>{Base<B>(Getter)}, rtti_detail::NoSet{});
  }
  template <class R, class B, class BS, class A>
  void Prop(std::string Name, R (B::*Getter)() const, void (BS::*Setter)(A)) {
    using T = std::remove_cvref_t<R>;
    AddSimple<T>(std::move(Name), {}, rtti_detail::FuncGet<C, R>{Base<B>(Getter)},
                 rtti_detail::FuncSet<C, A>{Base<BS>(Setter)});
  }
  // The same with explicit type information for a simple property.
  template <class T, class B> void PropAs(TTypeInfo Type, std::string Name, T B::*Member) {
    T C::*m = Base<B>(Member);
    AddSimple<T>(std::move(Name), std::move(Type), rtti_detail::MemberGet<C, T>{m}, rtti_detail::MemberSet<C, T>{m});
  }
  template <class T, class B, class BS, class A>
  void PropAs(TTypeInfo Type, std::string Name, T B::*Member, void (BS::*Setter)(A)) {
    AddSimple<T>(std::move(Name), std::move(Type), rtti_detail::MemberGet<C, T>{Base<B>(Member)},
                 rtti_detail::FuncSet<C, A>{Base<BS>(Setter)});
  }

  // A declared column (see SHARERT_COLUMNS): a data member, a data member with a setter, or
  // a getter with a setter, with its storage kind.
  template <class T, class B> void Column(const char* Name, T B::*Member, const TColumnKind& K) {
    T C::*m = Base<B>(Member);
    if constexpr (rtti_detail::FloatBlockSize<T>::value > 1) {
      AddBlock(Name, m, K);
    } else {
      if constexpr (rtti_detail::FloatBlockSize<T>::value == 1) {
        if (K.IsAdded) return AddBlock(Name, m, K);
      }
      if constexpr (rtti_detail::IsObjectType<T>())
        Prop(K.Property ? K.Property : Name, Member);
      else
        PropAs(TTypeInfo{K.Kind, K.TypeName}, K.Property ? K.Property : Name, Member);
      Mark(K);
    }
  }
  template <class T> void AddBlock(const char* Name, T C::*m, const TColumnKind& K) {
    {
      auto p = std::make_unique<TPropInfo>();
      p->Name = Name;
      p->PropType = TTypeInfo{K.Kind, K.TypeName};
      p->Access = std::make_unique<rtti_detail::AddedAccessor<C, T>>(m);
      p->AddedSlots = int32_t(rtti_detail::FloatBlockSize<T>::value);
      p->AddedFirstNumber = K.FirstNumber;
      p->Stored = K.Stored;
      out_.push_back(std::move(p));
    }
  }
  template <class T, class B, class BS, class A>
  void Column(const char* Name, T B::*Member, void (BS::*Setter)(A), const TColumnKind& K) {
    PropAs(TTypeInfo{K.Kind, K.TypeName}, K.Property ? K.Property : Name, Member, Setter);
    Mark(K);
  }
  template <class R, class B, class BS, class A>
  void Column(const char* Name, R (B::*Getter)() const, void (BS::*Setter)(A), const TColumnKind& K) {
    using T = std::remove_cvref_t<R>;
    AddSimple<T>(K.Property ? K.Property : Name, TTypeInfo{K.Kind, K.TypeName},
                 rtti_detail::FuncGet<C, R>{Base<B>(Getter)}, rtti_detail::FuncSet<C, A>{Base<BS>(Setter)});
    Mark(K);
  }

private:
  void Mark(const TColumnKind& K) {
    out_.back()->Stored = K.Stored;
    if (K.Column) out_.back()->Column = K.Column;
  }
  template <class T, class Get, class Set> void AddSimple(std::string Name, TTypeInfo Type, Get G, Set S) {
    auto p = std::make_unique<TPropInfo>();
    p->Name = Name;
    if (Type.Kind == TTypeKind::tkUnknown && Type.Name.empty()) {
      Type.Kind = rtti_detail::PropTraits<T>::Kind;
      Type.Name = rtti_detail::PropTraits<T>::Name();
    }
    p->PropType = std::move(Type);
    p->Access = std::make_unique<rtti_detail::SimpleAccessor<C, T, Get, Set>>(std::move(Name), G, S);
    out_.push_back(std::move(p));
  }
  template <class T, class Get> void AddObject(std::string Name, Get G) {
    using P = std::conditional_t<rtti_detail::IsUniquePtr<T>::value, typename PtrOf<T>::type, T>;
    auto p = std::make_unique<TPropInfo>();
    p->Name = std::move(Name);
    p->PropType = TTypeInfo{TTypeKind::tkClass, ClassNameOf(typeid(typename rtti_detail::ObjectTraits<P>::Pointee))};
    p->ObjectKind = rtti_detail::ObjectTraits<P>::Kind;
    p->Access = std::make_unique<rtti_detail::ObjectAccessor<C, P, Get>>(G);
    out_.push_back(std::move(p));
  }
  // A member of an ancestor as a member of C.
  template <class B, class M> static auto Base(M B::*p) {
    static_assert(std::is_base_of_v<B, C>, "the member must belong to the class or an ancestor");
    M C::*r = p;
    return r;
  }
  template <class U> struct PtrOf { using type = U; };
  template <class U, class D> struct PtrOf<std::unique_ptr<U, D>> { using type = U*; };

  std::vector<std::unique_ptr<TPropInfo>>& out_;
};

// ---------------------------------------------------------------------------------------------
// Per-class type information

// The type information of one class: the properties it publishes itself, the published list
// of the class (ancestors first, each class in declaration order) and an optional table of
// class-level operations that a unit attaches (the undoable records attach theirs).
class TClassTypeInfo {
public:
  TCustomObjectClass Class = nullptr;
  void (*Declare)(std::vector<std::unique_ptr<TPropInfo>>&) = nullptr;
  const void* ClassMethods = nullptr;

  // Built on first use and kept for the life of the process.
  const std::vector<const TPropInfo*>& PublishedProps() const;
  // The added (unpublished) column blocks, ancestors first.
  const std::vector<const TPropInfo*>& AddedProps() const;

private:
  friend const TClassTypeInfo* FindTypeInfo(TCustomObjectClass);
  void Build() const;
  mutable std::once_flag built_;
  mutable std::vector<std::unique_ptr<TPropInfo>> own_;
  mutable std::vector<const TPropInfo*> all_;
  mutable std::vector<const TPropInfo*> added_;
};

// Registers the type information of a class; called once per class from its StaticClass().
bool RegisterTypeInfo(TCustomObjectClass Class, void (*Declare)(std::vector<std::unique_ptr<TPropInfo>>&),
                      const void* ClassMethods);
// The type information registered for exactly this class, or null.
const TClassTypeInfo* FindTypeInfo(TCustomObjectClass Class);
// The published properties of a class: those of its nearest ancestor that has type
// information, when the class itself declares none; empty when no ancestor has any.
const std::vector<const TPropInfo*>& GetPublishedProps(TCustomObjectClass Class);
// The added column blocks of a class and its ancestors, in the same way.
const std::vector<const TPropInfo*>& GetAddedProps(TCustomObjectClass Class);
// The class-level operations attached to the class or its nearest ancestor that has some.
const void* FindClassMethods(TCustomObjectClass Class);

// Reads a class's own DeclareProperties, public or not (the class macros befriend it). A class
// that does not declare its own has only its ancestors' published properties.
struct TPublishedAccess {
  template <class C> static constexpr bool HasOwnDeclaration() {
    return requires {
      { &C::DeclareProperties } -> std::same_as<void (*)(TPropDeclarer<C>&)>;
    };
  }
  template <class C> static void Declare(std::vector<std::unique_ptr<TPropInfo>>& Out) {
    if constexpr (HasOwnDeclaration<C>()) {
      TPropDeclarer<C> d(Out);
      C::DeclareProperties(d);
    }
  }
};

template <class C> void DeclarePublished(std::vector<std::unique_ptr<TPropInfo>>& Out) {
  TPublishedAccess::Declare<C>(Out);
}

// Declares the class reference of a class that publishes properties (put it first in the class
// body, in place of SHARERT_CLASS); the class's own published properties come from its static
// DeclareProperties(TPropDeclarer<Cls>&), when it has one. METHODS is the table of class-level
// operations or nullptr.
#define SHARERT_PUBLISHED_CLASS_EX(Cls, ParentCls, METHODS)                                         \
 public:                                                                                            \
  static ::sharert::TCustomObjectClass StaticClass() {                                             \
    static const ::sharert::TClassDescriptor descriptor{#Cls, ParentCls::StaticClass(),            \
                                                        ::sharert::ClassFactory<Cls>()};            \
    static const bool registered =                                                                  \
        ::sharert::RegisterTypeInfo(&descriptor, &::sharert::DeclarePublished<Cls>, (METHODS));    \
    (void)registered;                                                                               \
    return &descriptor;                                                                             \
  }                                                                                                 \
  ::sharert::TCustomObjectClass ClassType() const override { return Cls::StaticClass(); } \
  friend struct ::sharert::TPublishedAccess;

#define SHARERT_PUBLISHED_CLASS(Cls, ParentCls) SHARERT_PUBLISHED_CLASS_EX(Cls, ParentCls, nullptr)

// The column list of a record class (see "Column declarations" above): its data members and
// its DeclareProperties. Put it after the class macro; it leaves the access public.
#define SHARERT_COLUMNS(Cls, LIST)                                                                 \
 public:                                                                                            \
  LIST(SHARERT_COLUMN_MEMBER_)                                                                      \
  static void DeclareProperties(::sharert::TPropDeclarer<Cls>& d) {                                \
    using Self = Cls;                                                                               \
    using namespace ::sharert::colkind;                                                             \
    LIST(SHARERT_COLUMN_DECLARE_)                                                                   \
  }

#define SHARERT_COLUMN_MEMBER_(Form, Type, Name, Default, Kind) SHARERT_COLUMN_MEMBER_##Form(Type, Name, Default)
#define SHARERT_COLUMN_MEMBER_col(Type, Name, Default) Type Name = Default;
#define SHARERT_COLUMN_MEMBER_field(Type, Name, Default) \
 protected:                                            \
  Type F##Name = Default;                              \
 public:
#define SHARERT_COLUMN_MEMBER_prop(Type, Name, Default)
#define SHARERT_COLUMN_MEMBER_inherited(Type, Name, Default)
#define SHARERT_COLUMN_DECLARE_(Form, Type, Name, Default, Kind)                                   \
  static_assert(::sharert::ColumnKindFits<Type>(Kind), "column " #Name ": storage kind does not fit its type"); \
  SHARERT_COLUMN_DECLARE_##Form(Name, Kind);
#define SHARERT_COLUMN_DECLARE_col(Name, Kind) d.Column(#Name, &Self::Name, Kind)
#define SHARERT_COLUMN_DECLARE_field(Name, Kind) d.Column(#Name, &Self::F##Name, &Self::Set##Name, Kind)
#define SHARERT_COLUMN_DECLARE_prop(Name, Kind) d.Column(#Name, &Self::Get##Name, &Self::Set##Name, Kind)
#define SHARERT_COLUMN_DECLARE_inherited(Name, Kind) SHARERT_COLUMN_DECLARE_field(Name, Kind)

// ---------------------------------------------------------------------------------------------
// Per-class registries

// An owned list of named entries (Item has a public Name member): the property list of one
// class in the registries below.
template <class Item> class TNamedItemList {
public:
  int32_t Count() const { return int32_t(items_.size()); }
  Item* GetItem(int32_t Index) const {
    if (Index < 0 || Index >= Count()) RaiseListIndex(Index);
    return items_[size_t(Index)].get();
  }
  void SetItem(int32_t Index, Item* New) {  // takes ownership, frees the old entry
    std::unique_ptr<Item> p(New);
    GetItem(Index);
    items_[size_t(Index)] = std::move(p);
  }
  // Case-blind, first match; none / -1 when absent.
  Item* FindProp(std::string_view Name) const {
    int32_t i = IndexOfProp(Name);
    return i < 0 ? nullptr : items_[size_t(i)].get();
  }
  int32_t IndexOfProp(std::string_view Name) const {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i] && SameText(items_[i]->Name, Name)) return int32_t(i);
    return -1;
  }

protected:
  std::vector<std::unique_ptr<Item>> items_;
};

// The store behind the per-class property registries (RTTIMng, PropMng, ClsPropMng): one
// owned entry per class, found under a lock and built on first use. Entry has a public
// OwnerClass member naming the class it describes.
template <class Entry> class TClassRegistry {
public:
  int32_t Count() const { return int32_t(items_.size()); }
  Entry* GetItem(int32_t Index) const {
    if (Index < 0 || Index >= Count()) RaiseListIndex(Index);
    return items_[size_t(Index)].get();
  }
  // Takes ownership and frees the old entry.
  void SetItem(int32_t Index, Entry* Item) {
    std::unique_ptr<Entry> p(Item);
    std::lock_guard<std::mutex> g(mutex_);
    Entry* old = GetItem(Index);
    if (old) {
      auto it = byClass_.find(old->OwnerClass);
      if (it != byClass_.end() && it->second == old) byClass_.erase(it);
    }
    items_[size_t(Index)] = std::move(p);
    if (Item) byClass_.emplace(Item->OwnerClass, Item);
  }

protected:
  Entry* Find(TCustomObjectClass Class) const {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = byClass_.find(Class);
    return it == byClass_.end() ? nullptr : it->second;
  }
  // The registered entry, or the one Build() makes, registered. Build runs outside the lock
  // because building may ask for other classes' entries; when another thread registered the
  // class meanwhile, its entry wins.
  template <class Build> Entry* FindOrAdd(TCustomObjectClass Class, Build&& build) {
    if (Entry* f = Find(Class)) return f;
    std::unique_ptr<Entry> made = build();
    std::lock_guard<std::mutex> g(mutex_);
    auto it = byClass_.find(Class);
    if (it != byClass_.end()) return it->second;
    Entry* r = made.get();
    items_.push_back(std::move(made));
    byClass_.emplace(Class, r);
    return r;
  }

private:
  std::vector<std::unique_ptr<Entry>> items_;
  std::unordered_map<TCustomObjectClass, Entry*> byClass_;
  mutable std::mutex mutex_;
};

// ---------------------------------------------------------------------------------------------
// RTTIMng: the published properties of any class as a list of (name, descriptor)

class TClsProp {
public:
  std::string Name;
  const TPropInfo* PropInfo = nullptr;
  bool IsObject() const;  // class kind
  bool IsSimple() const;  // integer, char, enumeration, float, strings, set, variant, 64-bit
};

class TClsInfo : public TNamedItemList<TClsProp> {
public:
  explicit TClsInfo(TCustomObjectClass AOwnerClass = nullptr) : OwnerClass(AOwnerClass) {}
  TCustomObjectClass OwnerClass;

  TClsProp* Add(TClsProp* Item) {  // takes ownership
    items_.emplace_back(Item);
    return Item;
  }
};

class TClassInfoManager : public TClassRegistry<TClsInfo> {
public:
  TClsInfo* FindClassInfo(TCustomObjectClass Class) const { return Find(Class); }
  // Found, or built (one entry per published property) and registered.
  TClsInfo* GetClsInfo(TCustomObjectClass Class);
  static void InitClassProp(TCustomObjectClass Class, TClsInfo& Info);
};

// The process-wide registry; starts the library when it is not running yet.
TClassInfoManager& RTTIMng();

// The load address of this library in decimal, written after the finalisation lines.
std::string ModuleHandleText();

// The process-wide instance of a registry: made by its unit's initialisation, freed by its
// finalisation. Asked for while the library is not running, it starts the library; asked for
// while the library is starting, before its unit, it makes itself.
template <class T> class TUnitInstance {
public:
  T& Get() {
    if (!p_) InitializeLibrary();
    if (!p_) p_ = new T;
    return *p_;
  }
  void Init() {
    if (!p_) p_ = new T;
  }
  // Frees the instance between the unit's two finalisation lines.
  void Fin(std::string_view Unit) {
    MsgOut(std::string(Unit) + " finalization" + ModuleHandleText());
    delete p_;
    p_ = nullptr;
    MsgOut(std::string(Unit) + " finalization...end");
  }

private:
  T* p_ = nullptr;
};

namespace rttimanager_unit {
void Init();
void Fin();
}  // namespace rttimanager_unit

}  // namespace sharert
