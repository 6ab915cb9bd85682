// Reading settings files in the ini form: "[section]" lines, "key=value" lines, ";" comments.
// Files are UTF-8 (one that is not valid UTF-8 is read as GBK); sections and keys compare
// without regard to ASCII case. A missing file reads as empty.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sharert {

using TIniPairs = std::vector<std::pair<std::string, std::string>>;

// The keys and values of a section in file order (trimmed); empty when the file or the
// section is missing.
TIniPairs ReadIniSection(const std::string& File, std::string_view Section);
// One value; "" when the file, the section or the key is missing.
std::string ReadIniValue(const std::string& File, std::string_view Section, std::string_view Key);

}  // namespace sharert
