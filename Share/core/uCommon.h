// Shared free routines of the library: text and number helpers, library identifiers,
// resource kinds, paths, the error and SQL logs, progress reporting, user messages routed to
// the host's notifier, and arithmetic expressions. Only the log files keep state.
//
// Positions in texts are 1-based byte positions with 0 for "not found", as in the rest of the
// library's text routines; byte strings are UTF-8.
#pragma once
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Share/core/uObjList.h"
#include "Share/platform/Exception.h"
#include "Share/platform/Platform.h"
#include "Share/platform/StringList.h"
#include "Share/platform/Variant.h"

namespace sharert {

// ---- Text --------------------------------------------------------------------------------
// Equal after trimming characters <= ' ' at both ends, with ASCII letters folded.
bool EqualStr(std::string_view a, std::string_view b);
bool EqualChar(char a, char b, bool ignoreCase);
// Cuts s at every sep into list. A blank s leaves list untouched; otherwise list is cleared
// first and empty pieces are kept only when keepEmpty. An empty sep gives s as one piece.
void DivStrToList(const std::string& s, const std::string& sep, std::vector<std::string>& list, bool keepEmpty);
// A text variant gives its text; anything else its text conversion; null and empty give "".
std::string MyVarToStr(const Variant& v);
bool StrIsInt(std::string_view s, int32_t& i);
bool StrIsInt(std::string_view s);
// A real number with '.' as decimal point; a text starting with "E"/"e" is not one.
bool StrIsFloat(std::string_view s, double& d);
bool StrIsFloat(std::string_view s);
bool StrIsSingle(std::string_view s, float& f);
bool StrIsSingle(std::string_view s);
int32_t GetIntFromStr(std::string_view s);  // 0 when s is not an integer
double VarToFloat(const Variant& v);        // null and non-numbers give 0
int32_t VarToInt(const Variant& v);
bool VarToBool(const Variant& v);           // false unless v is a true boolean

size_t PosEx(std::string_view sub, std::string_view s, size_t offset = 1);  // search from offset
size_t Pos_ChkCase(std::string_view sub, std::string_view s);
size_t Pos_IgnCase(std::string_view sub, std::string_view s);  // ASCII letters folded
size_t LastPos(std::string_view sub, std::string_view s);
size_t CharLastPos(char c, std::string_view s);

// Trims blanks (<= ' ') and the ideographic space U+3000 at both ends.
std::string SuperTrim(std::string_view s);
// Trims every character of chars from both ends.
std::string TrimEx(std::string_view s, std::string_view chars);
std::string LTrim(std::string_view s, std::string_view chars = " ");
std::string RTrim(std::string_view s, std::string_view chars = " ");
// Trim of the count bytes from the 1-based index.
std::string CopyTrim(std::string_view s, size_t index, size_t count);
// s with every occurrence of sub removed.
std::string DeleteStr(std::string_view s, std::string_view sub);
// The characters of s in reverse order (UTF-8 characters stay whole).
std::string StrReverse(std::string_view s);
// A decimal text without trailing zeros after the point ("1.500" -> "1.5", "2.00" -> "2").
std::string StrRTrimZero(std::string_view s);
// Line breaks become blanks (a CR LF pair one blank).
std::string EnterReplaceBlank(std::string_view s);
std::string GetIDStr(const std::vector<int32_t>& ids);  // "1,2,3"

bool StrInArray(std::string_view s, std::initializer_list<std::string_view> values, bool ignoreCase = false);
bool StrInArray(std::string_view s, const std::vector<std::string>& values, bool ignoreCase = false);
bool IntInArray(int64_t v, std::initializer_list<int64_t> values);
bool IntInArray(int64_t v, const std::vector<int32_t>& values);
bool FloatInArray(double v, std::initializer_list<double> values, double eps = 1e-7);
bool ObjInArray(const void* p, std::initializer_list<const void*> values);
// Variant equality ("12" equals 12).
bool CheckValueIn(const Variant& v, std::initializer_list<Variant> values);

// ---- Numbers -----------------------------------------------------------------------------
bool FloatEqual(double a, double b, double eps = 1e-7);  // |a - b| < eps
// Half away from zero at n decimals (0 <= n <= 9; others are clamped), with a 1e-7 nudge against
// binary representation; values below 1e-7 in size give 0.
double GetRound(double v, int n);
// Decimals in the shortest text of v (FloatToStr), at most maxDigits.
int GetNumberPrecision(double v, int maxDigits = 15);
// The numeric factor of a unit-of-measure text: 100 for "100m3", 1000 for "千克", 1 when none.
double GetNumberValueFromString(const std::string& s);
// Ceiling for positive values ignoring fractions below 0.0001; trunc for the rest.
int32_t GetMaxGauss(double v);
// Floor for negative values ignoring fractions below 0.0001; trunc for the rest.
int32_t GetMinGauss(double v);
// An amount in Chinese capital numerals ("壹仟零伍元贰角"); 0 (after rounding to fen) and
// amounts too large for fen precision give "".
std::string UpCaseMoney(double v);
// An integer in ordinary Chinese numerals ("一百零五", "十二", "负三").
std::string UpperCaseInteger(int64_t n);

// ---- Resource kinds ----------------------------------------------------------------------
// 1, 11, 24 人工; 2, 12 材料; 3 机械; 4 物料; 5 主材; 6 设备; 7 费用; else 其它.
std::string GetGllxName(int32_t gllx);

// ---- Library identifiers -----------------------------------------------------------------
// RRRRSSNN: region (id / 10000), specialty ((id / 100) % 100), edition (id % 100).
int32_t GetDqId(int32_t id);
int32_t GetSpecCode(int32_t id);  // -1 for a negative id
int32_t GetDEKIndex(int32_t id);
std::string GetSpecialty(int32_t id);  // name of specialty 1..7, else ""
bool IsGBQDK(int32_t id);              // national bill library (specialty 0)
bool IsDFQDK(int32_t id);              // local bill library (specialty 10)
bool IsGBQDK_08(int32_t id);
bool IsGBQDK_2013(int32_t id);
bool isDEDQ(int32_t id, int32_t region);
bool isDEDQGD(int32_t id);  // region 101 (广东)
bool isDEDQHN(int32_t id);  // region 801 (湖南)
// The identifier made of a region, a specialty and an edition.
int32_t GetQdkId(int32_t region, int32_t specCode, int32_t index);
// The bill specialty of the national bill code that matches a quota library's specialty:
// 1 building, 2 decoration, 3 installation, 4 municipal, 5 landscape; 0 for none.
int32_t DekIDToQDZY(int32_t dekId);
// Older identifiers held the region in front of three digits (RRRRSNN). An identifier whose
// region is not a known region but whose older reading is gets the current form; others stay.
int32_t Convert04To05Dek(int32_t id);
// The older form of a current identifier; unchanged when it has none (specialty 10 and up).
int32_t Convert05To04Dek(int32_t id);
// Specialty code of a specialty letter ("J" -> 1, ASCII case ignored); 0 when unknown.
int32_t GetSpecCodeAsInt(std::string_view letter);
// Specialty letter of a code ("J" for 1); "" when the code is not 1..7.
std::string GetSpecCodeAsString(int32_t code);

// ---- Objects and lists ------------------------------------------------------------------
// Obj is of class cls or below it, or some class of its ancestry has cls's name (EqualStr);
// false for a null object or class.
bool ObjectIs(const TCustomObject* obj, TCustomObjectClass cls);
// Obj's class or one of its ancestors has that name (EqualStr); false for a null object.
bool ObjectIs(const TCustomObject* obj, std::string_view className);
bool ClassIsInheritedFromClass(TCustomObjectClass cls, std::string_view name);

// Releases every item, last first, and empties the list. Objects and record blocks alike are
// released with delete (so a record's members are destroyed too); null entries are skipped.
template <class T>
void ClearList(std::vector<T*>& list, bool freeObjects = true) {
  (void)freeObjects;  // objects and records are both released by delete here
  while (!list.empty()) {
    delete list.back();
    list.pop_back();
  }
}

// Appends all of src's entries to dest.
template <class T>
void UnionList(std::vector<T>& dest, const std::vector<T>& src) {
  dest.insert(dest.end(), src.begin(), src.end());
}
// The same for record lists. When both lists own their items, every item would be freed
// twice: that raises instead ("This List must set 'OwnsObjects = False'").
void UnionList(TCustomObjList* dest, const TCustomObjList* src);

// Adds p unless the list already holds that very pointer; true when it was added.
template <class T>
bool AddUniqueValue(std::vector<T*>& list, T* p) {
  if (std::find(list.begin(), list.end(), p) != list.end()) return false;
  list.push_back(p);
  return true;
}
bool AddUniqueValue(TCustomObjList* list, TCustomObject* p);

// Where key goes to keep a list sorted by compare(item, key) (< 0, 0, > 0): before the first
// item not less than key.
template <class T, class Compare, class Key>
int32_t GetInsertIndex(const std::vector<T>& list, Compare compare, const Key& key) {
  size_t lo = 0, hi = list.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (compare(list[mid], key) < 0) lo = mid + 1;
    else hi = mid;
  }
  return int32_t(lo);
}
// Binary search in such a list: the index of the first item equal to key, or -1.
template <class T, class Compare, class Key>
int32_t DichotomyFind(const std::vector<T>& list, Compare compare, const Key& key) {
  size_t lo = size_t(GetInsertIndex(list, compare, key));
  return lo < list.size() && compare(list[lo], key) == 0 ? int32_t(lo) : -1;
}
template <class Compare, class Key>
int32_t DichotomyFind(const TCustomObjList* list, Compare compare, const Key& key) {
  return DichotomyFind(list->List(), compare, key);
}
template <class Compare, class Key>
int32_t GetInsertIndex(const TCustomObjList* list, Compare compare, const Key& key) {
  return GetInsertIndex(list->List(), compare, key);
}

// Sorts the strings with compare (< 0, 0, > 0); equal strings keep their order.
void SortTStrings(TStringList& list, const std::function<int(const std::string&, const std::string&)>& compare);
// Ascending; a negative or zero n sorts nothing.
void QuickSortIntArray(int32_t* a, int32_t n);
inline void QuickSortIntArray(std::vector<int32_t>& a) { QuickSortIntArray(a.data(), int32_t(a.size())); }

// ---- Files and paths ---------------------------------------------------------------------
std::string AppPath();  // the program folder, with a trailing '/'
std::string AddDirChar(const std::string& s);
// Path relative to the program folder (paths already relative stay as they are).
std::string RelativeExePath(const std::string& path);
// A relative path (stored '\' separators allowed) is taken from the program folder; the result
// is normalised. Empty stays empty.
std::string AbsoluteExePath(const std::string& path);
// path itself when base is relative; base's folder + path when path is relative; else path,
// normalised.
std::string GetAbsolutePath(const std::string& base, const std::string& path);
// The file name without its last extension ("a/b.c.kvn" -> "b.c", "a/readme" -> "readme").
std::string ExtractFileNameNoExt(const std::string& s);
std::string GetWindowsTempPath();  // the system temporary folder, trailing '/'
std::string CreateNewGUID();
// A folder under the temporary folder (created when missing), with a trailing '/'.
std::string PrepareTempPath(const std::string& subFolder = std::string());
bool DeletePath(const std::string& path);  // a folder with all it holds; true when it is gone
bool CopyDir(const std::string& from, const std::string& to);  // recursive, overwriting
// Full paths of the files in dir whose names match mask ("*.kvn"; ASCII case ignored), sorted.
void FindDirFile(const std::string& dir, const std::string& mask, std::vector<std::string>& list,
                 bool recursive = false);
// Full path of the first file named fileName (ASCII case ignored) in dir or below; "" if none.
std::string DoSearchFile(const std::string& dir, const std::string& fileName);
// path when it does not exist, else the first free "name(n).ext" beside it.
std::string NewFileName(const std::string& path);
// Deletes the file (there is no recycle bin to move it to); true when it is gone.
bool DelFileToRecycler(const std::string& path);
// Last modification time as a date-time (days since 1899-12-30), in UTC or local time; 0 when
// the file does not exist.
double GetFileTime(const std::string& path);
double GetLocalFileTime(const std::string& path);
int64_t FileSize(const std::string& path);  // -1 when the file does not exist
// The file exists, can be opened for writing and no other process holds a lock on it.
bool HasFileExclusiveRight(const std::string& path);
std::string GetMyDocumentsDirectory();

// ---- Logs --------------------------------------------------------------------------------
// "ErrorLog.txt" and "SQLLog.txt" in the program folder, UTF-8 text, newest entry first. Before
// an entry is added the file is cut to its first 500 lines, so the newest entry is always
// kept whole. A file that cannot be written raises EStreamError.
inline constexpr int LogMaxLines = 500;
std::string ErrorLogFileName();
std::string SQLLogFileName();
void ErrorLog(const std::string& msg);
void ErrorLog(const std::exception& e);
void ErrorLogFmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void SQLLog(const std::string& sql);

// Location texts of EZELKError: "Class: %s;\r\nProc/Func: %s" and "Unit: %s;\r\nProc/Func: %s".
std::string GetClassErr(const std::string& className, const std::string& procName);
std::string GetUnitErr(const std::string& unitName, const std::string& procName);

// The current local date and time as the logs write it: "yyyy-mm-dd hh:nn:ss".
std::string NowText();
// Today's local date in a strftime format ("%Y-%m-%d" is the short date the files keep).
std::string TodayText(const char* Format);

// ---- Messages (routed to the host's notifier) -------------------------------------------
// The silent abort: ends an operation without a message.
class EAbort : public Exception {
public:
  EAbort() : Exception("Operation aborted") {}
};
[[noreturn]] void Abort();

// Buttons, icon and default button of MsgBox, with the answers it gives.
enum : unsigned {
  MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
  MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };
// Shows text (caption in front, when given); a question goes to the notifier's Confirm, whose
// answer picks the first button (OK/Yes) or the default other one (Cancel/No).
int MsgBox(const std::string& text, const std::string& caption = std::string(), unsigned flags = MB_OK);
void ErrorBox(const std::string& text);
void Warning(const std::string& text);
bool Confirm1(const std::string& text);  // Yes/No, Yes by default
bool Confirm2(const std::string& text);  // Yes/No, No by default
int Confirm3(const std::string& text);   // Yes/No/Cancel: IDYES, IDNO or IDCANCEL
[[noreturn]] void ErrorAbort(const std::string& text);  // shows the error, then aborts silently

// ---- Progress ----------------------------------------------------------------------------
// Whole percent of pos in max, to nearest with ties to even; 100 when there is no range left
// (max < 1, pos < 1 or pos >= max), as the end of a job reports.
int ProgressPercent(int64_t pos, int64_t max);

// Calls its event with the rounded percent, only when that changes.
class TProgressReporter {
public:
  explicit TProgressReporter(TProgressEvent event = {}) : event_(std::move(event)) {}
  void SetEvent(TProgressEvent event) { event_ = std::move(event); last_ = -1; }
  void Report(int64_t pos, int64_t max);
  void Done() { Report(0, 0); }
  void Reset() { last_ = -1; }
  int LastPercent() const { return last_; }  // -1 before the first report

private:
  TProgressEvent event_;
  int last_ = -1;
};

// The host's progress display: a caption (at most 254 GBK bytes) and a whole percent.
using TProgressInforEvent = std::function<void(const std::string& caption, int percent)>;
TProgressInforEvent SetProgressInforHandler(TProgressInforEvent handler);  // returns the previous one
// Reports to the host display when the caption or the rounded percent changes;
// ProgressInfor("", 0, 0) reports completion.
void ProgressInfor(const std::string& caption, int64_t pos, int64_t max);
void ProgressInfor(int64_t pos, int64_t max);  // without a caption

// ---- Expressions -------------------------------------------------------------------------
// Variable definitions for expressions: name (ASCII case ignored) -> a number or an expression.
struct TextLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
using TExprVariables = std::map<std::string, std::string, TextLess>;
// Supplies a variable's definition; false when the name is unknown.
using TExprVarLookup = std::function<bool(const std::string& name, std::string& definition)>;

// Evaluates + - * / with brackets, signs, numbers ("1.5", "2E3") and variables, then rounds to
// digits decimals (GetRound). Comments in [] or {} are ignored; an empty expression is 0.
// On failure value is 0, the result false, and when showError the message goes to ShowError:
// "变量循环引用，请确认！" for a variable that refers back to itself, "无效的计算表达式！" for
// anything else (bad text, unknown variable, division by zero, overflow).
bool CalExpression(const std::string& expr, double& value, int digits = 2, bool showError = true,
                   const TExprVarLookup& vars = {});
bool CalExpression(const std::string& expr, double& value, int digits, bool showError,
                   const TExprVariables& vars);
// True when some variable's definition leads back to itself; loopName gets one such variable.
bool CheckExpressLoopRefed(const TExprVariables& vars, std::string* loopName = nullptr);
// The expression without its comments: text in [] or {} (an unclosed comment runs to the end).
std::string TrimCommentFromExpression(std::string_view expr);

}  // namespace sharert
