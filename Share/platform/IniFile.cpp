/*
 * Reads ini settings by scanning the file text line by line. ForEachKey tracks whether the current
 * line lies inside the wanted section and hands each trimmed key/value pair to a visitor that can
 * stop the scan. ReadIniSection collects every pair that way, and ReadIniValue stops at the first
 * key that matches.
 */
#include "Share/platform/IniFile.h"

#include "Share/platform/Exception.h"
#include "Share/platform/Streams.h"
#include "Share/platform/TextCodec.h"

namespace sharert {

namespace {

// Calls Visit(key, value) for every key of Section until it returns false.
template <class F>
void ForEachKey(const std::string& File, std::string_view Section, F Visit) {
  std::string raw;
  try {
    raw = ReadFileBytes(File);
  } catch (const Exception&) {
    // A file that cannot be read counts as an empty one, so callers get no pairs instead of an
    // exception.
    return;
  }
  std::string text = SettingsTextToUtf8(raw);
  // Drops a UTF-8 byte order mark so that a "[" or a key on the first line is seen at position 0.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  bool inSection = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(std::string_view(text).substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      // A header without "]" turns inSection off. A later header of the same name turns it back
      // on, so keys of a repeated section are all visited.
      inSection = close != std::string::npos && SameText(Trim(line.substr(1, close - 1)), Section);
      continue;
    }
    if (!inSection) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (!Visit(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)))) return;
  }
}

}  // namespace

TIniPairs ReadIniSection(const std::string& File, std::string_view Section) {
  TIniPairs pairs;
  ForEachKey(File, Section, [&](std::string k, std::string v) {
    pairs.emplace_back(std::move(k), std::move(v));
    return true;
  });
  return pairs;
}

std::string ReadIniValue(const std::string& File, std::string_view Section, std::string_view Key) {
  std::string found;
  ForEachKey(File, Section, [&](const std::string& k, std::string v) {
    // Returning false ends the scan, so the first matching key wins and a duplicate further down
    // is ignored.
    if (!SameText(k, Key)) return true;
    found = std::move(v);
    return false;
  });
  return found;
}

}  // namespace sharert
