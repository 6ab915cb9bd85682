/*
 * Gives library record classes one common property engine and moves records between packed text,
 * matrices, data sets and SQLite tables. TBaseDek resolves each class's published properties once
 * into an indexed list; every typed accessor and conversion works by index, with column names
 * mapped to property names through PropNameByColumn and ColumnByPropName. TDekObjList packs and
 * unpacks runs of records. TCustomDekPrj holds a project's stored tables: it builds each table's
 * list on first access, can read single rows for a look-up before that, and writes the tables to a
 * temporary file that then replaces the project file. Record classes are found by name in a
 * process-wide registry filled by RegisterClasses.
 */
#include "Share/libraries/BaseDekClasses.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <unordered_map>

#include <unistd.h>

#include "Share/core/uCommon.h"
#include "Share/files/uZELKFilePath.h"
#include "Share/platform/IniFile.h"
#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"
#include "interfaces/uASQLite3.h"
#include "interfaces/uDataSet.h"
#include "interfaces/uMatrix.h"

namespace sharert {

// ---------------------------------------------------------------------------------------------
// Class registry by name

namespace {

// Names are stored upper-cased so that FindClass matches regardless of case.
struct ClassRegistry {
  std::mutex mutex;
  std::unordered_map<std::string, TCustomObjectClass> byName;  // upper-cased names
};

ClassRegistry& Classes() {
  static ClassRegistry* r = new ClassRegistry;  // outlives every static object
  return *r;
}

}  // namespace

void RegisterClasses(std::initializer_list<TCustomObjectClass> List) {
  ClassRegistry& r = Classes();
  std::lock_guard<std::mutex> g(r.mutex);
  // emplace keeps the first class registered under a name; a later class with the same name, in
  // any case, is ignored.
  for (TCustomObjectClass c : List) r.byName.emplace(UpperCase(c->Name), c);
}

TCustomObjectClass FindClass(std::string_view Name) {
  ClassRegistry& r = Classes();
  std::lock_guard<std::mutex> g(r.mutex);
  auto it = r.byName.find(UpperCase(Name));
  // nullptr when no class has been registered under the name.
  return it == r.byName.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------------
// Packed text helpers

void SplitPacked(std::string_view Body, std::vector<std::string_view>& Values) {
  // The number of values is always the separator count plus one. Examples: "" gives one empty
  // value, "a||b||" gives "a", "b", "", and "a|||b" gives "a" and "|b".
  Values.clear();
  size_t start = 0;
  for (;;) {
    size_t p = Body.find("||", start);
    if (p == std::string_view::npos) break;
    Values.push_back(Body.substr(start, p - start));
    start = p + 2;
  }
  Values.push_back(Body.substr(start));
}

// The first and last characters are dropped without checking that they are braces: "{x}" becomes
// "x", and text shorter than 2 characters becomes empty.
std::string_view StripBraces(std::string_view Text) {
  return Text.size() < 2 ? std::string_view() : Text.substr(1, Text.size() - 2);
}

// Resolving a column list once lets per-row loads skip name look-ups. A probe instance exists only
// to read the class's properties. A column unknown to the class gets -1 and ptkUnknown, and
// LoadFromString skips it.
TPackedColumnMap PreparePackedColumns(const std::string& Columns, TCustomObjectClass ItemClass) {
  TPackedColumnMap map;
  std::unique_ptr<TCustomObject> probe(ItemClass->Create());
  auto* rec = dynamic_cast<TBaseDek*>(probe.get());
  if (!rec) throw Exception(std::string(ItemClass->Name) + " is not a library record class");
  std::vector<std::string_view> names;
  SplitPacked(StripBraces(Columns), names);
  for (std::string_view n : names) {
    int32_t i = rec->IndexOfProp(rec->PropNameByColumn(std::string(n)));
    map.PropIndexes.push_back(i);
    map.Kinds.push_back(i < 0 ? ptkUnknown : rec->PropTypeKind(i));
  }
  return map;
}

namespace {

// Plain decimal text is read directly; anything else (blanks around, other forms) goes
// through the general parsers, with the same results.
template <class T> bool Plain(std::string_view s, T& v) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars takes no leading '+' or blanks and the whole text must be consumed, so " 12" or
  // "+12" goes on to the general parser.
  return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}
int64_t Int64OfText(std::string_view s) {
  int64_t v;
  if (Plain(s, v)) return v;
  // Text that neither parser accepts gives 0.
  return TryStrToInt64(s, v) ? v : 0;
}
int32_t IntOfText(std::string_view s) {
  int64_t v = Int64OfText(s);
  // A value outside int32 gives 0; "3000000000" is an example.
  return v < INT32_MIN || v > INT32_MAX ? 0 : int32_t(v);
}
double FloatOfText(std::string_view s) {
  double v;
  // A non-finite result such as "inf" is passed on to TryStrToFloat instead of being returned.
  if (Plain(s, v) && std::isfinite(v)) return v;
  return TryStrToFloat(s, v) ? v : 0.0;
}

// The private unit characters as UTF-8 (GBK AA DF, AA DE, AA E0, AA E1 in their code-page
// 936 places in the private use area: AA A1 is U+E000).
const std::string& PrivateUnitChar(int Trail) {
  // Built once, on the first call. Trail 0 to 3 lines up with the plain[] order in
  // ConvertCustomDWToCommonDW.
  static const std::string chars[] = {GbkUserCharToUtf8(0xAADF), GbkUserCharToUtf8(0xAADE),
                                      GbkUserCharToUtf8(0xAAE0), GbkUserCharToUtf8(0xAAE1)};
  return chars[Trail];
}

}  // namespace

bool ConvertCustomDWSetting() {
  // Anything other than integer 1 after trimming, including a missing file or key, means off.
  std::string v = ReadIniValue(TOrvanFiles::SysDataPath(-1) + "report.ini", "PrintSetForExcel",
                               "ConvertCustomDWToCommonDW");
  return IntOfText(Trim(v)) == 1;
}

std::string ConvertCustomDWToCommonDW(const std::string& DW) {
  static const char* const plain[] = {"m2", "m3", "mm2", "cm2"};
  std::string r = DW;
  // Only the first occurrence of each private character is replaced. Example: "10" followed by
  // character 0 becomes "10m2".
  for (int k = 0; k < 4; ++k) {
    const std::string& c = PrivateUnitChar(k);
    size_t p = r.find(c);
    if (p != std::string::npos) r.replace(p, c.size(), plain[k]);
  }
  return r;
}

// ---------------------------------------------------------------------------------------------
// TBaseDek

struct TBaseDek::TClassProps {
  // Props and Kinds run in parallel: entry i of each describes property index i.
  std::vector<const TPropInfo*> Props;
  std::vector<TPropTypeKind> Kinds;
};

// FProps caches the answer per object. Per thread, the last class is kept so that runs of one
// class skip the mutex. The shared cache holds one entry per class for the life of the process, so
// every pointer handed out stays valid.
const TBaseDek::TClassProps& TBaseDek::Props() const {
  if (FProps) return *FProps;
  // Records of one class come in runs (a table, a child list): the last class answers
  // without the lock.
  thread_local TCustomObjectClass lastClass = nullptr;
  thread_local const TClassProps* lastProps = nullptr;
  if (ClassType() == lastClass) return *(FProps = lastProps);
  static std::mutex mutex;
  // Never freed, so the pointers kept in FProps and in the thread-locals cannot dangle, even
  // during static destruction.
  static auto* cache = new std::unordered_map<TCustomObjectClass, std::unique_ptr<TClassProps>>;
  std::lock_guard<std::mutex> g(mutex);
  // operator[] creates an empty slot the first time a class is seen; it is filled just below,
  // while the lock is still held.
  auto& slot = (*cache)[ClassType()];
  if (!slot) {
    slot = std::make_unique<TClassProps>();
    for (const TPropInfo* p : GetPublishedProps(ClassType())) {
      slot->Props.push_back(p);
      slot->Kinds.push_back(TypeInfoToPropTypeKind(&p->PropType));
    }
  }
  FProps = slot.get();
  lastClass = ClassType();
  lastProps = FProps;
  return *FProps;
}

namespace {
[[noreturn]] void BadIndex(int32_t Index) { RaiseListIndex(Index); }
}  // namespace

// Each indexed getter and setter checks the bounds through this macro and throws for an index
// outside the class's properties.
#define SHARERT_DEK_PROP(Index)                                            \
  const TClassProps& cp = Props();                                         \
  if (Index < 0 || size_t(Index) >= cp.Props.size()) BadIndex(Index);      \
  const TPropInfo* p = cp.Props[size_t(Index)]

int32_t TBaseDek::Get_OrdProp(int32_t Index) const {
  SHARERT_DEK_PROP(Index);
  int32_t v;
  // The accessor's ordinal path is tried first. Otherwise the Variant is read: booleans give 1 or
  // 0, and empty or null gives 0.
  if (p->Access->GetOrdinal(this, v)) return v;
  Variant x = p->GetValue(this);
  if (x.Type() == VarType::Boolean) return x.AsBoolean() ? 1 : 0;
  return x.IsEmptyOrNull() ? 0 : x.AsInteger();
}
int64_t TBaseDek::Get_Int64Prop(int32_t Index) const {
  SHARERT_DEK_PROP(Index);
  Variant x = p->GetValue(this);
  return x.IsEmptyOrNull() ? 0 : x.AsInt64();
}
double TBaseDek::Get_FloatProp(int32_t Index) const {
  SHARERT_DEK_PROP(Index);
  Variant x = p->GetValue(this);
  return x.IsEmptyOrNull() ? 0 : x.AsFloat();
}
std::string TBaseDek::Get_StrProp(int32_t Index) const {
  SHARERT_DEK_PROP(Index);
  Variant x = p->GetValue(this);
  return x.IsEmptyOrNull() ? std::string() : x.AsString();
}
std::u16string TBaseDek::Get_WideStrProp(int32_t Index) const {
  SHARERT_DEK_PROP(Index);
  Variant x = p->GetValue(this);
  return x.IsEmptyOrNull() ? std::u16string() : x.AsWString();
}
void TBaseDek::Set_OrdProp(int32_t Index, int32_t Value) {
  SHARERT_DEK_PROP(Index);
  p->SetValue(this, Variant(Value));
}
void TBaseDek::Set_Int64Prop(int32_t Index, int64_t Value) {
  SHARERT_DEK_PROP(Index);
  p->SetValue(this, Variant(Value));
}
void TBaseDek::Set_FloatProp(int32_t Index, double Value) {
  SHARERT_DEK_PROP(Index);
  p->SetValue(this, Variant(Value));
}
void TBaseDek::Set_StrProp(int32_t Index, const std::string& Value) {
  SHARERT_DEK_PROP(Index);
  p->SetValue(this, Variant(Value));
}
void TBaseDek::Set_WideStrProp(int32_t Index, const std::u16string& Value) {
  SHARERT_DEK_PROP(Index);
  p->SetValue(this, Variant(Value));
}
#undef SHARERT_DEK_PROP

// Unlike the accessors, an out-of-range index gives ptkUnknown instead of throwing.
TPropTypeKind TBaseDek::PropTypeKind(int32_t Index) const {
  const TClassProps& cp = Props();
  return Index < 0 || size_t(Index) >= cp.Kinds.size() ? ptkUnknown : cp.Kinds[size_t(Index)];
}

// A linear, case-blind search in published order; the first match wins and -1 means no match.
int32_t TBaseDek::IndexOfProp(std::string_view Name) const {
  const TClassProps& cp = Props();
  for (size_t i = 0; i < cp.Props.size(); ++i)
    if (SameText(cp.Props[i]->Name, Name)) return int32_t(i);
  return -1;
}

int32_t TBaseDek::PropCount() const { return int32_t(Props().Props.size()); }

const std::string& TBaseDek::PropName(int32_t Index) const {
  const TClassProps& cp = Props();
  if (Index < 0 || size_t(Index) >= cp.Props.size()) BadIndex(Index);
  return cp.Props[size_t(Index)]->Name;
}

TClsInfo* TBaseDek::GetClsInfo() const { return RTTIMng().GetClsInfo(ClassType()); }

TMemoryStream* TBaseDek::StreamProp(int32_t Index) const {
  const TClassProps& cp = Props();
  // nullptr for an index out of range or for a property that does not give a memory stream.
  if (Index < 0 || size_t(Index) >= cp.Props.size()) return nullptr;
  return dynamic_cast<TMemoryStream*>(cp.Props[size_t(Index)]->Access->GetStream(this));
}

Variant TBaseDek::GetPropValue(std::string_view Name) const {
  int32_t i = IndexOfProp(Name);
  // An unknown name reads as Null, and SetPropValue below ignores an unknown name.
  return i < 0 ? Variant::Null() : Props().Props[size_t(i)]->GetValue(this);
}

void TBaseDek::SetPropValue(std::string_view Name, const Variant& Value) {
  int32_t i = IndexOfProp(Name);
  if (i >= 0) Props().Props[size_t(i)]->SetValue(this, Value);
}

// The copy is made through Create and then CopyPropTo, so every property is copied by the same
// rules.
TBaseDek* TBaseDek::Clone() const {
  TBaseDek* r = Create();
  CopyPropTo(r);
  return r;
}

// When both records are of the same class the indexes line up, so no name look-up is done;
// otherwise properties are matched by name and those Dest lacks are skipped. Stream properties
// copy bytes, a shared property definition copies through its accessor, and anything else goes
// through a Variant.
void TBaseDek::CopyPropTo(TBaseDek* Dest) const {
  const TClassProps& cp = Props();
  for (size_t i = 0; i < cp.Props.size(); ++i) {
    const TPropInfo* p = cp.Props[i];
    int32_t d = Dest->ClassType() == ClassType() ? int32_t(i) : Dest->IndexOfProp(p->Name);
    if (d < 0) continue;
    const TPropInfo* q = Dest->Props().Props[size_t(d)];
    if (cp.Kinds[i] == ptkClass) {
      TStream* s = p->Access->GetStream(this);
      TStream* t = q->Access->GetStream(Dest);
      // The s != t test stops a stream from being copied onto itself.
      if (s && t && s != t) SetStreamBytes(*t, StreamBytes(*s));
    } else if (q == p) {
      p->Access->CopyValue(Dest, this);
    } else {
      q->SetValue(Dest, p->GetValue(this));
    }
  }
}

bool TBaseDek::IDsHasID(const std::string& IDs, int32_t ID, const std::string& Sep) {
  // Wrapping both texts in Sep lets the first and last ids match and keeps 5 from matching 15.
  // With IDs " 3,15 " and Sep ",", the text ",3,15," holds ",15," but not ",5,".
  return (Sep + Trim(IDs) + Sep).find(Sep + std::to_string(ID) + Sep) != std::string::npos;
}

namespace {

// The shortest text that reads back as the same double, in the plain decimal form a peer reads
// ("0.30000000000000004", "0.1", "1E-300", "-0"): the exponent as FloatToStr writes it, with
// no "+" and no leading zeros.
std::string PackedFloat(double v) {
  // Non-finite values keep FloatToStr's text. Finite ones use to_chars' shortest round-trip form,
  // so 1e-05 becomes "1E-5" and 1e+300 becomes "1E300".
  if (!std::isfinite(v)) return FloatToStr(v);
  char buf[40];
  std::string s(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  size_t e = s.find('e');
  if (e != std::string::npos) {
    s[e] = 'E';
    size_t d = e + 1;
    if (s[d] == '+') s.erase(d, 1);
    else if (s[d] == '-') ++d;
    while (d + 1 < s.size() && s[d] == '0') s.erase(d, 1);
  }
  return s;
}

// The display text of a simple property; booleans as "1" / "0".
std::string PackedValue(const TBaseDek& R, int32_t Index, TPropTypeKind Kind) {
  // ptkClass and other kinds have no packed form and throw.
  switch (Kind) {
    case ptkBoolean: return R.Get_OrdProp(Index) ? "1" : "0";
    case ptkInteger: return std::to_string(R.Get_OrdProp(Index));
    case ptkInt64: return std::to_string(R.Get_Int64Prop(Index));
    case ptkFloat: return PackedFloat(R.Get_FloatProp(Index));
    case ptkString: return R.Get_StrProp(Index);
    case ptkWString: return Utf16ToUtf8(R.Get_WideStrProp(Index));
    default: throw Exception("unknow TPropTypeKind type");
  }
}

// The accessor's typed setter is tried first; when it returns false, the indexed setter does the
// work. For booleans only the text "1" is true, so "true" reads as 0.
void SetPackedValue(TBaseDek& R, int32_t Index, TPropTypeKind Kind, std::string_view Text, const TPropAccessor* A) {
  // The typed setters take the converted value straight; the indexed ones are the general way.
  switch (Kind) {
    case ptkInteger:
      if (!A->SetInteger(&R, IntOfText(Text))) R.Set_OrdProp(Index, IntOfText(Text));
      break;
    case ptkInt64:
      if (!A->SetInteger(&R, Int64OfText(Text))) R.Set_Int64Prop(Index, Int64OfText(Text));
      break;
    case ptkFloat:
      if (!A->SetDouble(&R, FloatOfText(Text))) R.Set_FloatProp(Index, FloatOfText(Text));
      break;
    case ptkString:
      if (!A->SetText(&R, std::string(Text))) R.Set_StrProp(Index, std::string(Text));
      break;
    case ptkWString: R.Set_WideStrProp(Index, Utf8ToUtf16(Text)); break;
    case ptkBoolean: R.Set_OrdProp(Index, Text == "1" ? 1 : 0); break;
    default: throw Exception("unknow TPropTypeKind type");
  }
}

}  // namespace

// A column unknown to the class still keeps its "||" slot, so positions line up with Columns.
// Example: Columns "{BH||MC}" gives "{001||name}".
std::string TBaseDek::ToString(const std::string& Columns) const {
  std::vector<std::string_view> names;
  SplitPacked(StripBraces(Columns), names);
  std::string r = "{";
  for (size_t k = 0; k < names.size(); ++k) {
    std::string col(names[k]);
    int32_t i = IndexOfProp(PropNameByColumn(col));
    if (i >= 0) {
      std::string v = PackedValue(*this, i, PropTypeKind(i));
      // Such a value would split wrongly when read back: a value "a|" followed by "||" gives
      // "a|||", which SplitPacked reads as "a" and "|…".
      if (v.find("||") != std::string::npos || v.find('}') != std::string::npos || (!v.empty() && v.back() == '|'))
        // The value itself is left out of the text: it may be a secret (a password).
        throw EPackedTextError(ClassName() + "." + PropName(i) +
                               ": the value cannot be packed (a packed record text value may not hold \"||\" or "
                               "\"}\" nor end in \"|\")");
      r += v;
    }
    if (k + 1 < names.size()) r += "||";
  }
  return r + "}";
}

// Unlike the map overload, a count mismatch throws here. Columns unknown to the class are skipped.
void TBaseDek::LoadFromString(const std::string& Columns, const std::string& Values) {
  std::vector<std::string_view> names, values;
  SplitPacked(StripBraces(Columns), names);
  SplitPacked(StripBraces(Values), values);
  if (names.size() != values.size()) throw Exception("字符串字段不匹配");
  for (size_t k = 0; k < names.size(); ++k) {
    int32_t i = IndexOfProp(PropNameByColumn(std::string(names[k])));
    if (i >= 0) SetPackedValue(*this, i, PropTypeKind(i), values[k], Props().Props[size_t(i)]->Access.get());
  }
}

// Missing trailing values are read as empty text, giving 0, "" or false; values beyond the map are
// ignored.
void TBaseDek::LoadFromString(const std::vector<std::string_view>& Values, const TPackedColumnMap& Map) {
  const TClassProps& cp = Props();
  for (size_t k = 0; k < Map.PropIndexes.size(); ++k) {
    int32_t i = Map.PropIndexes[k];
    if (i >= 0 && size_t(i) < cp.Props.size())
      SetPackedValue(*this, i, Map.Kinds[k], k < Values.size() ? Values[k] : std::string_view(),
                     cp.Props[size_t(i)]->Access.get());
  }
}

// The list is cleared first and then holds one column name per property, in published order.
void TBaseDek::GetColumns(TStringList& List) const {
  List.Clear();
  for (int32_t i = 0, n = PropCount(); i < n; ++i) List.Add(ColumnByPropName(PropName(i)));
}

// ---- matrix ----

void TBaseDek::WriteMatrixColumns(TMatrix* Matrix) {
  // Adds one column per published property, in published order; an unsupported kind throws.
  const TClassProps& cp = Props();
  for (size_t i = 0; i < cp.Props.size(); ++i) {
    TMColumnClass cls;
    switch (cp.Kinds[i]) {
      case ptkInteger:
      case ptkInt64: cls = TMColumnClass::Integer; break;
      case ptkFloat: cls = TMColumnClass::Float; break;
      case ptkString:
      case ptkWString: cls = TMColumnClass::String; break;
      case ptkClass: cls = TMColumnClass::Blob; break;
      case ptkBoolean: cls = TMColumnClass::Boolean; break;
      default: throw Exception("unknow TPropTypeKind type");
    }
    Matrix->AddColumn(cls, ColumnByPropName(cp.Props[i]->Name));
  }
}

// Fills the matrix's current row, so the caller appends that row first. A matrix column with no
// matching property throws. Blob columns take the stream's bytes; other columns use the accessor's
// WriteCell, falling back to the Variant value.
void TBaseDek::WriteToMatrix(TMatrix* Matrix) {
  const TClassProps& cp = Props();
  for (int c = 0, n = Matrix->GetColumnCount(); c < n; ++c) {
    TMColumn* col = Matrix->GetColumns(c);
    std::string prop = PropNameByColumn(col->Name());
    int32_t i = IndexOfProp(prop);
    if (i < 0) throw Exception(ClassName() + " 未定义属性" + prop);
    const TPropInfo* p = cp.Props[size_t(i)];
    if (col->ColumnClass() == TMColumnClass::Blob) {
      TStream* s = p->Access->GetStream(this);
      col->SetAsString(s ? StreamBytes(*s) : std::string());
    } else if (!p->Access->WriteCell(this, *col)) {
      col->SetValue(p->GetValue(this));
    }
  }
}

// Position c holds the property index for matrix column c, or -1 when no property matches.
std::vector<int32_t> TBaseDek::MatrixColumnMap(const TMatrix& Matrix) const {
  std::vector<int32_t> map;
  for (int c = 0, n = Matrix.GetColumnCount(); c < n; ++c)
    map.push_back(IndexOfProp(PropNameByColumn(Matrix.GetColumns(c)->Name())));
  return map;
}

void TBaseDek::LoadFromMatrix(TMatrix* Matrix) { LoadFromMatrix(*Matrix, MatrixColumnMap(*Matrix)); }

// Reads the matrix's current row. Columns mapped to -1 are skipped, as are stream properties whose
// column is not a blob. A null blob empties the stream.
void TBaseDek::LoadFromMatrix(TMatrix& Matrix, const std::vector<int32_t>& Map) {
  const TClassProps& cp = Props();
  for (size_t c = 0; c < Map.size(); ++c) {
    int32_t i = Map[c];
    if (i < 0) continue;
    TMColumn* col = Matrix.GetColumns(int(c));
    const TPropInfo* p = cp.Props[size_t(i)];
    if (col->ColumnClass() == TMColumnClass::Blob) {
      if (TStream* s = p->Access->GetStream(this)) SetStreamBytes(*s, col->IsNull() ? std::string() : col->GetAsString());
    } else if (cp.Kinds[size_t(i)] == ptkClass) {
      continue;
    } else if (!p->Access->ReadCell(this, *col)) {
      p->SetValue(this, col->IsNull() ? Variant() : col->GetValue());
    }
  }
}

// ---- data sets ----

namespace {

// A field missing from the data set is reported through MsgOut and skipped, not treated as an
// error.
TField* FieldOf(TDataSet& DataSet, const TBaseDek& R, const std::string& Column) {
  TField* f = DataSet.FindField(Column);
  if (!f) MsgOut("数据库中未定义字段" + R.ClassName() + "." + Column);
  return f;
}

}  // namespace

// Appends and posts exactly one row. Each stream is rewound before its bytes are loaded, so the
// whole stream is stored.
void TBaseDek::WriteToDataSet(TDataSet& DataSet) {
  const TClassProps& cp = Props();
  DataSet.Append();
  for (size_t i = 0; i < cp.Props.size(); ++i) {
    TField* f = FieldOf(DataSet, *this, ColumnByPropName(cp.Props[i]->Name));
    if (!f) continue;
    if (cp.Kinds[i] == ptkClass) {
      if (TStream* s = cp.Props[i]->Access->GetStream(this)) {
        s->SetPosition(0);
        f->LoadFromStream(*s);
      }
    } else {
      f->SetValue(cp.Props[i]->GetValue(this));
    }
  }
  DataSet.Post();
}

// Reads the current row. Each stream is emptied, filled from the field and rewound, so readers
// start from its first byte.
void TBaseDek::LoadFromDataSet(TDataSet& DataSet) {
  const TClassProps& cp = Props();
  for (size_t i = 0; i < cp.Props.size(); ++i) {
    TField* f = FieldOf(DataSet, *this, ColumnByPropName(cp.Props[i]->Name));
    if (!f) continue;
    if (cp.Kinds[i] == ptkClass) {
      if (TStream* s = cp.Props[i]->Access->GetStream(this)) {
        s->SetSize(0);
        s->SetPosition(0);
        f->SaveToStream(*s);
        s->SetPosition(0);
      }
    } else {
      cp.Props[i]->SetValue(this, f->IsNull() ? Variant() : f->GetValue());
    }
  }
}

// ConvertDW below 0 reads the report.ini setting, 1 converts and any other value stores the unit
// as it is. Booleans are stored as integer 1 or 0. Only a string field named DW, in any case, gets
// the unit conversion.
void TBaseDek::WriteToSQLite(TASQLite3Table& Table, int ConvertDW) {
  const TClassProps& cp = Props();
  Table.Append();
  for (size_t i = 0; i < cp.Props.size(); ++i) {
    std::string column = ColumnByPropName(cp.Props[i]->Name);
    TField* f = FieldOf(Table, *this, column);
    if (!f) continue;
    const TPropInfo* p = cp.Props[i];
    if (cp.Kinds[i] == ptkClass) {
      if (TStream* s = p->Access->GetStream(this)) {
        s->SetPosition(0);
        f->LoadFromStream(*s);
      }
    } else if (cp.Kinds[i] == ptkBoolean) {
      f->SetValue(Variant(int32_t(Get_OrdProp(int32_t(i)) ? 1 : 0)));
    } else if (SameText(f->FieldName(), "DW") && cp.Kinds[i] == ptkString) {
      // The setting is read at most once per call, because the answer replaces ConvertDW for the
      // remaining columns.
      if (ConvertDW < 0) ConvertDW = ConvertCustomDWSetting() ? 1 : 0;
      std::string dw = Get_StrProp(int32_t(i));
      f->SetValue(Variant(ConvertDW == 1 ? ConvertCustomDWToCommonDW(dw) : dw));
    } else {
      f->SetValue(p->GetValue(this));
    }
  }
  Table.Post();
}

// ---------------------------------------------------------------------------------------------
// TDekObjList

std::string TDekObjList::ToString(const std::string& Columns) const {
  // Records are joined with no separator between them, e.g. "{1||a}{2||b}".
  std::string r;
  for (TCustomObject* o : List()) r += static_cast<TBaseDek*>(o)->ToString(Columns);
  return r;
}

// With StartKey, only the one record running from where the key is first found to the next '}' is
// loaded. Clear happens before the early returns, so a missing key leaves the list empty.
void TDekObjList::LoadFromString(const std::string& Text, const std::string& Columns, TCustomObjectClass ItemClass,
                                 bool Clear, const std::string& StartKey) {
  if (Clear) this->Clear();
  std::string_view text = Text;
  if (!StartKey.empty()) {
    size_t p = text.find(StartKey);
    if (p == std::string_view::npos) return;
    text = text.substr(p);
    size_t e = text.find('}');
    if (e != std::string_view::npos) text = text.substr(0, e + 1);
  }
  if (text.find('}') == std::string_view::npos) return;
  LoadFromString(text, ItemClass, PreparePackedColumns(Columns, ItemClass), false);
}

void TDekObjList::LoadFromString(std::string_view Text, TCustomObjectClass ItemClass, const TPackedColumnMap& Map,
                                 bool Clear) {
  if (Clear) this->Clear();
  std::vector<std::string_view> values;
  values.reserve(Map.PropIndexes.size());
  // Each '}' closes one record. Example: "{1||a}{2||b}" loads two records; text after the last '}'
  // is ignored.
  for (size_t e; (e = Text.find('}')) != std::string_view::npos; Text.remove_prefix(e + 1)) {
    SplitPacked(StripBraces(Text.substr(0, e + 1)), values);
    // The record stays in a unique_ptr until Add, so it is freed if loading it throws.
    std::unique_ptr<TBaseDek> r(static_cast<TBaseDek*>(ItemClass->Create()));
    r->LoadFromString(values, Map);
    Add(r.release());
  }
}

void TDekObjList::Union(const TDekObjList& Other) {
  // An owning list clones the records so that the two lists never free the same object; a
  // non-owning list shares the pointers.
  for (TCustomObject* o : Other.List()) Add(OwnsObjects() ? static_cast<TBaseDek*>(o)->Clone() : o);
}

void TDekObjList::WriteToMatrix(TMatrix& Matrix) const {
  // An empty list leaves the matrix untouched, without even adding columns. Columns come from the
  // first record only when the matrix has none yet.
  if (Count() == 0) return;
  if (Matrix.GetColumnCount() == 0) Items(0)->WriteMatrixColumns(&Matrix);
  Matrix.ReserveRows(size_t(Matrix.GetCount() + Count()));
  for (TCustomObject* o : List()) {
    Matrix.Append();
    static_cast<TBaseDek*>(o)->WriteToMatrix(&Matrix);
  }
}

// ---------------------------------------------------------------------------------------------
// TCustomDekPrj

TCustomDekPrj::TCustomDekPrj() = default;

TCustomDekPrj::~TCustomDekPrj() {
  // FLoading is set so that nothing during teardown starts a lazy table load.
  FLoading = true;
  UnLockPrjFile();
}

void TCustomDekPrj::LoadFromFileDB(TFileDB* DB) {
  // Ownership is taken at once, so DB is freed even if a later step throws.
  std::unique_ptr<TFileDB> db(DB);
  FFileDB = std::move(db);
  FTableNames.Clear();
  for (int i = 0, n = FFileDB->GetCount(); i < n; ++i) FTableNames.Add(FFileDB->GetTableName(i));
  FixOldVersionData();
}

// A case-blind match against the table names read at load time.
bool TCustomDekPrj::TableExisted(const std::string& Name) const {
  for (const std::string& t : FTableNames)
    if (SameText(t, Name)) return true;
  return false;
}

namespace {

// Why a table block that the directory lists gives no table.
std::string WhyUnreadable(TFileDB& DB, int Index) {
  // Turns the directory's block kind into the reason text used in the corruption messages.
  std::string why;
  switch (DB.BlockKind(Index, &why)) {
    case TFileDBBlockKind::Damaged: return why;
    case TFileDBBlockKind::File: return "a stored file where a table belongs";
    case TFileDBBlockKind::Table: break;
  }
  return "the table stream cannot be read";
}

}  // namespace

std::unique_ptr<TMatrix> TCustomDekPrj::ReadStoredTable(const std::string& TableName) {
  // nullptr when there is no file or the table is absent. A table the directory lists but Get
  // cannot produce throws instead of reading as missing.
  std::unique_ptr<TMatrix> m = FFileDB ? FFileDB->Get(TableName) : nullptr;
  int i = m || !FFileDB ? -1 : FFileDB->IndexOf(TableName);
  if (i >= 0) throw Exception("表 " + TableName + " 已损坏，无法读取 (" + FPrjFile + "): " + WhyUnreadable(*FFileDB, i));
  return m;
}

void TCustomDekPrj::AddRecords(TMatrix& Rows, TCustomObjectClass ItemClass, TDekObjList& List,
                               const TMadeRecords* Made) {
  // The column map is built once from a probe record and then used for every row.
  std::unique_ptr<TBaseDek> probe(static_cast<TBaseDek*>(ItemClass->Create()));
  std::vector<int32_t> map = probe->MatrixColumnMap(Rows);
  List.SetCapacity(List.Count() + Rows.GetCount());
  for (Rows.First(); !Rows.Eof(); Rows.Next()) {
    if (Made) {
      // Rows already handed out by FindUnread are reused by row number, so pointers callers hold
      // stay the project's records.
      auto made = Made->find(Rows.RecNo());
      if (made != Made->end()) {
        List.Add(made->second.get());
        continue;
      }
    }
    std::unique_ptr<TBaseDek> r(probe->Create());
    r->LoadFromMatrix(Rows, map);
    List.Add(r.release());
  }
}

void TCustomDekPrj::LoadTableToListObj(const std::string& TableName, TCustomObjectClass ItemClass,
                                       TDekObjList& List) {
  std::unique_ptr<TMatrix> m = ReadStoredTable(TableName);
  if (!m) {
    MsgOut("找不到表：" + TableName);
    return;
  }
  AddRecords(*m, ItemClass, List, nullptr);
}

// Reads a table's rows once without building its list and looks for the first case-blind match in
// a string column. true means the rows were read, and Found may still be null when nothing
// matched; false means the caller must use List instead.
bool TCustomDekPrj::FindUnread(int32_t Index, std::string_view PropName, std::string_view Value, TBaseDek*& Found) {
  Found = nullptr;
  // A table already read, already listed, or asked for during a load is never read a second time
  // here.
  if (FLoading || FLists[size_t(Index)] || FReadRows.count(Index)) return false;
  TCustomObjectClass cls = FindClass(TableDef(Index).ClassName);
  std::unique_ptr<TMatrix> rows = cls ? ReadStoredTable(TableDef(Index).Table) : nullptr;
  if (!rows) return false;
  // The entry stays even when a later check returns false, so LoadListAt reuses these rows and
  // later calls return false.
  TReadRows& read = FReadRows[Index];
  read.Rows = std::move(rows);
  read.Class = cls;
  std::unique_ptr<TBaseDek> probe(static_cast<TBaseDek*>(cls->Create()));
  std::vector<int32_t> map = probe->MatrixColumnMap(*read.Rows);
  int32_t prop = probe->IndexOfProp(PropName);
  auto c = std::find(map.begin(), map.end(), prop);
  if (prop < 0 || c == map.end()) return false;
  auto* key = dynamic_cast<TMBytesColumn*>(read.Rows->GetColumns(int(c - map.begin())));
  if (!key || key->ColumnClass() != TMColumnClass::String) return false;
  for (int32_t r = 0, n = read.Rows->GetCount(); r < n; ++r)
    if (SameText(key->StringViewAt(r), Value)) {
      read.Rows->SetRecNo(r);
      std::unique_ptr<TBaseDek> rec(probe->Create());
      rec->LoadFromMatrix(*read.Rows, map);
      Found = rec.get();
      read.Made.emplace(r, std::move(rec));
      break;
    }
  return true;
}

int32_t TCustomDekPrj::IndexOfList(std::string_view PropName) const {
  // The name must be a table name plus a single trailing 's' or 'S', in any case: table "Dek"
  // matches "Deks" and "DEKS" but not "Dek" or "Dekss".
  const auto& defs = TableDefs();
  for (size_t i = 0; i < defs.size(); ++i) {
    std::string_view t = defs[i].Table;
    if (PropName.size() == t.size() + 1 && SameText(PropName.substr(0, t.size()), t) &&
        (PropName.back() == 's' || PropName.back() == 'S'))
      return int32_t(i);
  }
  return -1;
}

TCustomObjectClass TCustomDekPrj::ClassByTable(const std::string& TableName) const {
  // The table name gets an "s" so it can go through IndexOfList's plural match.
  int32_t i = IndexOfList(TableName + "s");
  return i < 0 ? nullptr : FindClass(TableDef(i).ClassName);
}

void TCustomDekPrj::LoadListAt(int32_t Index, TCustomObjectClass Class) {
  // FLoading blocks nested loads; the Flag below clears it on every way out, exceptions included.
  if (FLoading || FLists[size_t(Index)]) return;
  const TDekTableDef& def = TableDef(Index);
  TCustomObjectClass cls = Class ? Class : FindClass(def.ClassName);
  if (!cls) throw Exception(std::string("类未注册:") + def.ClassName);
  struct Flag {
    bool& f;
    ~Flag() { f = false; }
  } reset{FLoading};
  FLoading = true;
  auto list = std::make_unique<TDekObjList>();
  auto read = FReadRows.find(Index);
  // Rows read earlier are reused only when they were read for the same class.
  TMadeRecords* made = read != FReadRows.end() && read->second.Class == cls ? &read->second.Made : nullptr;
  try {
    if (made) AddRecords(*read->second.Rows, cls, *list, made);
    else if (!BuiltInTable(Index, *list)) LoadTableToListObj(def.Table, cls, *list);
    DefaultSort(*list, Index);
  } catch (...) {
    // The records handed out before stay with the project: the failed list must not free them.
    if (made) for (auto& m : *made) list->Extract(m.second.get());
    throw;
  }
  if (made) {
    // The list now owns these records, so Made gives them up before the read rows are dropped.
    for (auto& m : *made) m.second.release();
    FReadRows.erase(read);
  }
  FLists[size_t(Index)] = std::move(list);
}

TDekObjList* TCustomDekPrj::List(int32_t Index) {
  if (!FLists[size_t(Index)]) LoadListAt(Index);
  // Throws when no list could be built, for example when this is called during another table's
  // load.
  if (!FLists[size_t(Index)]) throw Exception("表 " + std::string(TableDef(Index).Table) + " 在加载过程中不可用");
  return FLists[size_t(Index)].get();
}

void TCustomDekPrj::LoadList(const std::string& PropName) {
  int32_t i = IndexOfList(PropName);
  if (i < 0) throw Exception("未定义列表属性:" + PropName);
  LoadListAt(i);
}

void TCustomDekPrj::LoadAll() {
  // Forces every table's list to be built, in table order.
  for (int32_t i = 0; i < TableCount(); ++i) List(i);
}

TDekObjList* TCustomDekPrj::ListByTable(const std::string& TableName) {
  int32_t i = IndexOfList(TableName + "s");
  return i < 0 ? nullptr : List(i);
}

void TCustomDekPrj::WriteTables(const std::string& FileName, const std::string& Ident, bool UseSaveTables) {
  // A table a look-up has begun to read is read whole, so that the records it handed out
  // (which the caller may have changed) are written.
  for (int32_t i = 0; i < TableCount(); ++i)
    if (FReadRows.count(i)) List(i);
  // FSaveTables such as ";A;B;" limits the save to the tables it names, while ";;" or an empty
  // value writes all of them.
  bool named = UseSaveTables && !FSaveTables.empty() && FSaveTables != ";;";
  // With a named subset, the current file is copied to the target first, so the tables left
  // unnamed keep their stored contents.
  if (named && platform::GetPathKind(FPrjFile) == platform::PathKind::File && FPrjFile != FileName)
    platform::CopyFileKeepTime(FPrjFile, FileName);
  // When the target already holds tables, unloaded ones are left exactly as they are there.
  bool existed = platform::GetPathKind(FileName) == platform::PathKind::File;
  struct Flag {
    bool& f;
    ~Flag() { f = false; }
  } reset{FLoading};
  FLoading = true;
  std::unique_ptr<TFileDB> db(OpenFileDB(FileName));
  db->SetIdent(Ident);
  for (int32_t i = 0; i < TableCount(); ++i) {
    std::string table = TableDef(i).Table;
    if (named && FSaveTables.find(";" + table + ";") == std::string::npos) continue;
    TDekObjList* list = FLists[size_t(i)].get();
    if (!list) {
      // Unloaded tables are copied as stored only into a new file, and only when the current file
      // holds them.
      if (existed || !FFileDB || FFileDB->IndexOf(table) < 0) continue;
      // Copied as stored; a block that cannot be read fails the save instead of dropping
      // the table from the new file.
      std::string bytes;
      int k = FFileDB->IndexOf(table);
      if (!FFileDB->GetTableStream(k, bytes))
        throw Exception("表 " + table + " 已损坏，无法复制 (" + FPrjFile + "): " + WhyUnreadable(*FFileDB, k));
      // The copied table is parsed only to learn its row count for PutTableStream.
      TMatrix probe;
      TReadOnlyMemoryStream s(bytes);
      probe.LoadFromStream(s);
      db->PutTableStream(table, bytes, probe.GetCount());
    } else if (list->Count() == 0) {
      // An empty list removes the table instead of storing it with zero rows.
      db->Delete(table);
    } else {
      TMatrix m;
      list->WriteToMatrix(m);
      db->Put(table, m);
    }
  }
  db->SaveToFile(FileName);
}

void TCustomDekPrj::SaveAs(const std::string& FileName) {
  // The target is replaced only once the new file is complete (an earlier delete would lose
  // it when the save fails); a target that cannot be replaced is refused first.
  if (platform::GetPathKind(FileName) == platform::PathKind::File && !CheckFileCanWrite(FileName))
    throw Exception("删除文件出错:" + FileName);
  // The lock is released so the file can be replaced, and it is taken again on both the success
  // and the failure path.
  bool locked = Locked();
  // Cleared so that SaveAs always writes every table.
  FSaveTables.clear();
  UnLockPrjFile();
  try {
    platform::TFileReplacement replacement(FileName);
    if (!DoSaveToFile(replacement.TempPath())) throw Exception("DoSaveToFile: nothing written to " + FileName);
    replacement.Commit();
    // The project's file name changes only after the new file is in place.
    FPrjFile = FileName;
    FModified = false;
  } catch (...) {
    if (locked) LockPrjFile();
    throw;
  }
  if (locked) LockPrjFile();
}

void TCustomDekPrj::LockPrjFile() {
  if (FLockStream) return;
  // The lock is a read stream held open on FPrjFile until UnLockPrjFile; a second call does
  // nothing.
  FLockStream = std::make_unique<TFileStream>(FPrjFile, FileMode::OpenRead);
}

void TCustomDekPrj::UnLockPrjFile() { FLockStream.reset(); }

bool TCustomDekPrj::CheckFileCanWrite(const std::string& FileName) {
  // Opening the file read-write is the test; any std::exception means it cannot be written.
  try {
    TFileStream f(FileName, FileMode::OpenReadWrite);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string TCustomDekPrj::GetTmpFile(const std::string& File) {
  // Example: "/a/lib.dek" gives "/a/lib.tmp", then "/a/lib1.tmp", "/a/lib2.tmp", and so on until a
  // name is unused.
  std::filesystem::path p(File);
  std::string stem = (p.parent_path() / p.stem()).string();
  std::string tmp = stem + ".tmp";
  for (int n = 1; platform::GetPathKind(tmp) != platform::PathKind::None; ++n) tmp = stem + std::to_string(n) + ".tmp";
  return tmp;
}

void TCustomDekPrj::DoSave(bool Log) {
  auto log = [Log](const char* line) {
    if (Log) MsgOut(line);
  };
  bool locked = Locked();
  struct Relock {
    TCustomDekPrj* prj;
    bool locked;
    // Relocks on every way out of DoSave; a relock failure is only reported, so it never hides the
    // save's own outcome.
    ~Relock() {
      if (locked) try {
          prj->LockPrjFile();
        } catch (const std::exception& e) {
          MsgOut(std::string("LockPrjFile: ") + e.what());
        }
    }
  } relock{this, locked};
  log("begin Self.UnLockPrjFile");
  UnLockPrjFile();
  log("end Self.UnLockPrjFile");
  log("begin if FileExists(FPrjFile) and not CheckFileCanWrite(FPrjFile)");
  // Only a regular file is opened to check it; anything else is refused by the replacement.
  if (platform::GetPathKind(FPrjFile) == platform::PathKind::File && !CheckFileCanWrite(FPrjFile)) {
    MsgBox("文件 【" + FPrjFile + "】 \n\r只读或被占用，无法保存！", "提示", MB_OK | MB_ICONINFORMATION);
    // Abort throws EAbort, which the handlers below pass on unchanged.
    Abort();
  }
  log("end if FileExists(FPrjFile) and not CheckFileCanWrite(FPrjFile)");
  try {
    if (FPrjFile.empty()) throw Exception("the library has no file yet: use SaveAs");
    // The new library is written beside the file the project file names (links followed)
    // and takes its place in one step, with its permission bits and owner; a failure before
    // that leaves the old file as it was and removes what was written.
    log("begin tmpFile := GetTmpFile");
    platform::TFileReplacement replacement(FPrjFile);
    log("end tmpFile := GetTmpFile");
    if (!DoSaveToFile(replacement.TempPath())) throw Exception("DoSaveToFile: nothing written to " + FPrjFile);
    try {
      replacement.Commit();
    } catch (const EStreamError&) {
      // The old file could not be replaced: the new one is kept beside it as lib.tmp (lib1.tmp,
      // ...) when it can be given that name, and the message says where.
      std::string copy = GetTmpFile(replacement.Target());
      // The hard link keeps the written data under the new name. When the link cannot be made, the
      // original replacement error is rethrown.
      if (::link(replacement.TempPath().c_str(), copy.c_str()) != 0) throw;
      MsgBox("原始文件 " + FPrjFile + " 无法被覆盖\r\n保存副本为：" + copy, "错误", MB_OK | MB_ICONERROR);
      return;
    }
    // The file is reopened so that tables never loaded are read from the newly saved file.
    FFileDB.reset(OpenFileDB(FPrjFile));
    FModified = false;
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // Other failures are shown and swallowed, and FModified stays as it was.
    MsgBox(std::string("保存失败！ \r\n") + e.what(), "错误", MB_OK | MB_ICONERROR);
  }
}

// ---- packed child rows of the project's tables ----

TCustomObjectClass TCustomDekPrj::DetailClass(const std::string& ChildTable) {
  // The class is found through the table name plus "s", the same way ClassByTable works.
  TCustomObjectClass c = ClassByTable(Trim(ChildTable));
  if (!c) throw Exception("类未注册:" + ChildTable);
  return c;
}

std::string TCustomDekPrj::DetailTableStructon(const std::string& TableName) {
  // Always throws here; PackedColumns relies on that throw to skip ordinary text columns.
  throw Exception("未找到detailtable Structon:" + TableName);
}

const TCustomDekPrj::TDetailInfo& TCustomDekPrj::DetailInfo(const std::string& ChildTable) {
  // Cached by the exact child table text. A failed look-up throws and caches nothing, so it is
  // tried again on the next call.
  auto it = FDetailInfos.find(ChildTable);
  if (it == FDetailInfos.end()) {
    TDetailInfo d;
    d.Columns = DetailTableStructon(ChildTable);
    d.Class = DetailClass(ChildTable);
    d.Map = PreparePackedColumns(d.Columns, d.Class);
    it = FDetailInfos.emplace(ChildTable, std::move(d)).first;
  }
  return it->second;
}

void TCustomDekPrj::LoadDetail(const std::string& Text, const std::string& ChildTable, TDekObjList& List, bool Clear,
                             const std::string& StartKey) {
  const TDetailInfo& info = DetailInfo(ChildTable);
  if (Clear) List.Clear();
  std::string_view text = Text;
  if (!StartKey.empty()) {
    size_t p = text.find(StartKey);
    if (p == std::string_view::npos) return;
    text = text.substr(p);
    size_t e = text.find('}');
    if (e != std::string_view::npos) text = text.substr(0, e + 1);
  }
  // Unlike TDekObjList's text overload, text without '}' is not checked first; it simply adds no
  // records.
  List.LoadFromString(text, info.Class, info.Map, false);
}

std::vector<TCustomDekPrj::TPackedColumn> TCustomDekPrj::PackedColumns() {
  std::vector<TPackedColumn> r;
  // Each string property of each registered table class is tried as a child table name. Those with
  // a detail structure are packed columns; the others are skipped when DetailInfo throws.
  for (int32_t k = 0; k < TableCount(); ++k) {
    TCustomObjectClass cls = FindClass(TableDef(k).ClassName);
    if (!cls) continue;
    std::unique_ptr<TBaseDek> probe(static_cast<TBaseDek*>(cls->Create()));
    for (int32_t i = 0; i < probe->PropCount(); ++i) {
      if (probe->PropTypeKind(i) != ptkString) continue;
      try {
        DetailInfo(probe->PropName(i));
      } catch (const std::exception&) {
        continue;  // an ordinary text column
      }
      r.push_back({k, probe->PropName(i)});
    }
  }
  return r;
}

std::string TCustomDekPrj::PackDetail(const std::string& ChildTable, const TDekObjList& List) {
  // The packed text uses the same cached column list that LoadDetail reads with.
  return List.ToString(DetailInfo(ChildTable).Columns);
}

TDekObjList* TCustomDekPrj::CodeIndex(int32_t Table, std::unique_ptr<TDekObjList>& Index) {
  TDekObjList* source = List(Table);
  // The index is a non-owning list sorted by ZMBH. It is rebuilt when missing or when the source
  // list is marked changed, and that mark is then cleared.
  if (!Index || source->Changed()) {
    if (!Index) Index = std::make_unique<TDekObjList>(false);
    Index->Clear();
    Index->SetCapacity(source->Count());
    for (TCustomObject* o : *source) Index->Add(o);
    Index->SortByProp("ZMBH", false);
    source->SetChanged(false);
  }
  return Index.get();
}

// ---------------------------------------------------------------------------------------------
// TBaseDekPrj, TBaseDekPrj_PM

void TBaseDekPrj::LoadFromKvnDB(const std::string& FileName) {
  if (platform::GetPathKind(FileName) != platform::PathKind::File) throw Exception("找不到数据文件:" + FileName);
  // FPrjFile is set before loading so that corruption messages name the file.
  FPrjFile = FileName;
  LoadFromFileDB(OpenFileDB(FileName));
  DoAfterLoad();
}

void TBaseDekPrj::Save(const std::string& TableNames) {
  // Example: "A;B" becomes ";A;B;", so WriteTables can find each name as ";name;". An empty
  // TableNames gives ";;", which writes every table.
  FSaveTables = ";" + TableNames + ";";
  DoSave(false);
}

void TBaseDekPrj_PM::LoadFromKvnDB(const std::string& FileName, bool Flag) {
  if (platform::GetPathKind(FileName) != platform::PathKind::File) throw Exception("找不到数据文件:" + FileName);
  FPrjFile = FileName;
  LoadFromFileDB(OpenFileDB(FileName));
  DoAfterLoad();
}

void TBaseDekPrj_PM::Save(bool Flag) {
  MsgOut("enter TBaseDekPrj_PM.Save(TableNames: string)");
  FSaveFlag = Flag;
  // ";;" makes WriteTables write every table.
  FSaveTables = ";;";
  DoSave(true);
  MsgOut("exit TBaseDekPrj_PM.Save(TableNames: string)");
}

}  // namespace sharert
