// Text in memory is UTF-8 (byte strings) or UTF-16 (wide strings). GBK (code page 936)
// appears only at the boundaries of stored formats that fix it; these routines convert
// there and measure texts in the bytes they take in GBK.
#pragma once
#include <string>
#include <string_view>

namespace sharert {

std::u16string Utf8ToUtf16(std::string_view s);   // invalid bytes become U+FFFD
std::string Utf16ToUtf8(std::u16string_view s);   // lone surrogates become U+FFFD
bool IsValidUtf8(std::string_view s);

// UTF-8 -> GBK; raises Exception("文本无法用GBK编码: ...") when a character has no GBK form.
std::string Utf8ToGbk(std::string_view s);
bool TryUtf8ToGbk(std::string_view s, std::string& out);
// GBK -> UTF-8; undecodable bytes become U+FFFD, never an error.
std::string GbkToUtf8(std::string_view s);
// Bytes the text takes in GBK (characters without a GBK form count as two).
size_t GbkLength(std::string_view utf8);
// The longest prefix that takes at most maxBytes bytes in GBK; never splits a character.
std::string CutToGbkBytes(std::string_view utf8, size_t maxBytes);
// A user-defined GBK character (areas AA A1..AF FE and F8 A1..FE FE, where the suite keeps
// its private unit symbols) as UTF-8 of its code-page 936 place in the private use area
// (AA A1 is U+E000); empty for any other code. The system's GBK converter has no such
// characters, so they are named by their GBK codes where a stored format fixes them.
std::string GbkUserCharToUtf8(unsigned Code);
// Reads settings text: valid UTF-8 stays, anything else is taken as GBK.
std::string SettingsTextToUtf8(std::string_view raw);

// Case-blind comparisons fold ASCII letters only.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
int CompareWideText(std::u16string_view a, std::u16string_view b);
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// True when nothing is left of the text after Trim.
bool IsBlankText(std::string_view s);

}  // namespace sharert
