// A list of strings in the manner of the original platform's string list: items by index,
// the whole list as text (lines ended by CRLF), delimited text with quoting, and name=value
// pairs. Searches are case-blind (ASCII) unless CaseSensitive is set.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sharert {

class TStringList {
public:
  TStringList() = default;

  int32_t Count() const { return int32_t(FItems.size()); }
  // Range-checked; raises "List index out of bounds (<Index>)".
  const std::string& Strings(int32_t Index) const;
  void SetStrings(int32_t Index, std::string Value);
  const std::string& operator[](int32_t Index) const { return Strings(Index); }
  const std::vector<std::string>& Items() const { return FItems; }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

  int32_t Add(std::string S);  // returns the new index
  void Insert(int32_t Index, std::string S);
  void Delete(int32_t Index);
  void Clear() { FItems.clear(); }
  void Exchange(int32_t Index1, int32_t Index2);
  int32_t IndexOf(std::string_view S) const;  // -1 when absent
  // Sorts (case-blind unless CaseSensitive), stable.
  void Sort();
  void AddStrings(const TStringList& Other);
  void Assign(const TStringList& Other) { FItems = Other.FItems; }

  bool CaseSensitive = false;
  char Delimiter = ',';
  char QuoteChar = '"';
  // When false, blanks and control characters also separate items in SetDelimitedText.
  bool StrictDelimiter = false;

  // Every line followed by CRLF.
  std::string Text() const;
  // Splits at CR, LF or CRLF; a final line break does not make an empty last line.
  void SetText(std::string_view Value);
  // Items joined by Delimiter; an item holding a blank, a control character, the delimiter or
  // the quote character is quoted (quotes doubled). A single empty item gives two quotes.
  std::string DelimitedText() const;
  void SetDelimitedText(std::string_view Value);
  std::string CommaText() const;
  void SetCommaText(std::string_view Value);

  // Name=value pairs.
  std::string Names(int32_t Index) const;  // "" when the item has no '='
  std::string ValueFromIndex(int32_t Index) const;
  int32_t IndexOfName(std::string_view Name) const;
  std::string Values(std::string_view Name) const;
  // Sets or adds Name=Value; an empty Value removes the pair.
  void SetValues(std::string_view Name, std::string_view Value);

private:
  void CheckIndex(int32_t Index, bool AllowEnd = false) const;
  bool Same(std::string_view a, std::string_view b) const;
  std::vector<std::string> FItems;
};

}  // namespace sharert
