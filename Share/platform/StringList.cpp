/*
 * Keeps the strings in one vector and builds every view on it. Index access and editing go through
 * CheckIndex, which raises on a bad index, and searches go through Same, which honours
 * CaseSensitive. The text forms (CRLF lines, delimited and comma text, name=value pairs) parse
 * into or render from that same vector. Delimiter, QuoteChar and StrictDelimiter steer only the
 * delimited-text pair; CommaText and SetCommaText ignore them by working through a fresh list with
 * the defaults.
 */
#include "Share/platform/StringList.h"

#include <algorithm>

#include "Share/platform/Exception.h"
#include "Share/platform/TextCodec.h"

namespace sharert {

// AllowEnd admits Index == Count, the one extra place Insert may add at. Inserting into an empty
// list at 0 passes, while Strings(0) on it raises.
void TStringList::CheckIndex(int32_t Index, bool AllowEnd) const {
  int32_t limit = Count() + (AllowEnd ? 1 : 0);
  if (Index < 0 || Index >= limit) RaiseListIndex(Index);
}

bool TStringList::Same(std::string_view a, std::string_view b) const {
  return CaseSensitive ? a == b : SameText(a, b);
}

const std::string& TStringList::Strings(int32_t Index) const {
  CheckIndex(Index);
  return FItems[size_t(Index)];
}

void TStringList::SetStrings(int32_t Index, std::string Value) {
  CheckIndex(Index);
  FItems[size_t(Index)] = std::move(Value);
}

int32_t TStringList::Add(std::string S) {
  FItems.push_back(std::move(S));
  return Count() - 1;
}

void TStringList::Insert(int32_t Index, std::string S) {
  CheckIndex(Index, true);
  FItems.insert(FItems.begin() + Index, std::move(S));
}

void TStringList::Delete(int32_t Index) {
  CheckIndex(Index);
  FItems.erase(FItems.begin() + Index);
}

void TStringList::Exchange(int32_t Index1, int32_t Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FItems[size_t(Index1)], FItems[size_t(Index2)]);
}

// Linear scan that returns the first match. With CaseSensitive off only ASCII letters fold, so
// other bytes must match exactly.
int32_t TStringList::IndexOf(std::string_view S) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (Same(FItems[i], S)) return int32_t(i);
  return -1;
}

// Stable, so items that compare equal keep their order: case-blind, "b" and "B" stay as added. The
// case-sensitive path orders bytes as std::string does.
void TStringList::Sort() {
  if (CaseSensitive)
    std::stable_sort(FItems.begin(), FItems.end());
  else
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
}

// Only the items are appended; the other list's CaseSensitive and delimiter settings are not taken
// over.
void TStringList::AddStrings(const TStringList& Other) {
  FItems.insert(FItems.end(), Other.FItems.begin(), Other.FItems.end());
}

std::string TStringList::Text() const {
  // An empty list gives an empty text, and a list of one empty item gives a lone CRLF.
  std::string r;
  for (const auto& s : FItems) {
    r += s;
    r += "\r\n";
  }
  return r;
}

// Each pass takes one line, then eats at most one CR followed by at most one LF. So "a\r\nb\n"
// gives {a, b}, "a\n\nb" gives {a, "", b} and "\r\r" gives two empty lines.
void TStringList::SetText(std::string_view Value) {
  FItems.clear();
  size_t i = 0, n = Value.size();
  while (i < n) {
    size_t start = i;
    while (i < n && Value[i] != '\r' && Value[i] != '\n') ++i;
    FItems.emplace_back(Value.substr(start, i - start));
    if (i < n && Value[i] == '\r') ++i;
    if (i < n && Value[i] == '\n') ++i;
  }
}

std::string TStringList::DelimitedText() const {
  // Without this the list would render as an empty text, which reads back as no items at all.
  if (FItems.size() == 1 && FItems[0].empty()) return std::string(2, QuoteChar);
  std::string r;
  for (size_t k = 0; k < FItems.size(); ++k) {
    const std::string& s = FItems[k];
    // An item is quoted when it holds the quote character or the delimiter, or, unless
    // StrictDelimiter is set, any byte up to a blank. So {"a b", "c"} renders as "a b" in quotes,
    // then ",c".
    bool quote = false;
    for (unsigned char c : s)
      if (c == (unsigned char)QuoteChar || c == (unsigned char)Delimiter || (!StrictDelimiter && c <= ' ')) {
        quote = true;
        break;
      }
    if (k) r += Delimiter;
    if (!quote) {
      r += s;
      continue;
    }
    r += QuoteChar;
    for (char c : s) {
      r += c;
      // Doubling lets SetDelimitedText tell an inner quote from the closing one: x"y renders as
      // "x""y".
      if (c == QuoteChar) r += c;
    }
    r += QuoteChar;
  }
  return r;
}

void TStringList::SetDelimitedText(std::string_view Value) {
  FItems.clear();
  size_t i = 0, n = Value.size();
  // The blank test excludes the delimiter itself, so a space or tab delimiter still separates
  // items when StrictDelimiter is off.
  auto isBlank = [&](char c) { return !StrictDelimiter && (unsigned char)c <= ' ' && c != Delimiter; };
  while (i < n && isBlank(Value[i])) ++i;
  while (i < n) {
    std::string item;
    // Trace of a, "b""c"d , : first a; then b"c from inside the quotes plus the d after them; then
    // the trailing delimiter adds an empty item. The result is {a, b"cd, ""}.
    if (Value[i] == QuoteChar) {
      ++i;
      while (i < n) {
        if (Value[i] == QuoteChar) {
          if (i + 1 < n && Value[i + 1] == QuoteChar) {
            item += QuoteChar;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += Value[i++];
      }
      // Text between a closing quote and the next separator belongs to the item.
      while (i < n && Value[i] != Delimiter && !isBlank(Value[i])) item += Value[i++];
    } else {
      while (i < n && Value[i] != Delimiter && !isBlank(Value[i])) item += Value[i++];
    }
    // An unquoted run ends at a blank when StrictDelimiter is off, so "a b" yields two items. Two
    // delimiters in a row give an empty item between them.
    FItems.push_back(std::move(item));
    while (i < n && isBlank(Value[i])) ++i;
    if (i < n && Value[i] == Delimiter) {
      ++i;
      while (i < n && isBlank(Value[i])) ++i;
      if (i == n) FItems.emplace_back();  // a trailing delimiter ends with an empty item
    }
  }
}

std::string TStringList::CommaText() const {
  // The fresh list carries the default ',' delimiter, '"' quote and non-strict splitting, whatever
  // this list is set to.
  TStringList t;
  t.FItems = FItems;
  return t.DelimitedText();
}

void TStringList::SetCommaText(std::string_view Value) {
  TStringList t;
  t.SetDelimitedText(Value);
  FItems = std::move(t.FItems);
}

// Splits at the first '=', so "a=b=c" has name a and value b=c; ValueFromIndex splits the same
// way.
std::string TStringList::Names(int32_t Index) const {
  const std::string& s = Strings(Index);
  size_t p = s.find('=');
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStringList::ValueFromIndex(int32_t Index) const {
  const std::string& s = Strings(Index);
  size_t p = s.find('=');
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}

// Items without '=' are skipped, so a bare "a" is never found by name a, although IndexOf finds
// it.
int32_t TStringList::IndexOfName(std::string_view Name) const {
  for (size_t i = 0; i < FItems.size(); ++i) {
    size_t p = FItems[i].find('=');
    if (p != std::string::npos && Same(std::string_view(FItems[i]).substr(0, p), Name)) return int32_t(i);
  }
  return -1;
}

std::string TStringList::Values(std::string_view Name) const {
  int32_t i = IndexOfName(Name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValues(std::string_view Name, std::string_view Value) {
  int32_t i = IndexOfName(Name);
  // An empty Value deletes the first pair with that name; a name that is not present is not an
  // error.
  if (Value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  // Replacing rewrites the whole item, so the stored name takes the spelling passed here: KEY=1
  // set again through key becomes key=2.
  std::string line = std::string(Name) + "=" + std::string(Value);
  if (i < 0)
    Add(std::move(line));
  else
    FItems[size_t(i)] = std::move(line);
}

}  // namespace sharert
