#include "Cli.h"

#include <charconv>
#include <cstdio>

namespace sharert::cli {

Args::Args(const std::vector<std::string>& words, const std::vector<std::string>& withValue) {
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w.size() > 1 && w[0] == '-' && !(w.size() > 1 && std::isdigit((unsigned char)w[1]))) {
      std::string name = w, value;
      if (auto eq = w.find('='); eq != std::string::npos) {
        name = w.substr(0, eq);
        value = w.substr(eq + 1);
      } else {
        for (const auto& v : withValue)
          if (v == w) {
            if (i + 1 >= words.size()) throw UsageError("option " + w + " needs a value");
            value = words[++i];
          }
      }
      flags_[name] = value;
    } else {
      pos_.push_back(w);
    }
  }
}

const std::string& Args::At(size_t i) const {
  if (i >= pos_.size()) throw UsageError("missing argument");
  return pos_[i];
}

std::string Args::Value(const std::string& flag, const std::string& def) const {
  auto it = flags_.find(flag);
  return it == flags_.end() ? def : it->second;
}

long long Args::IntValue(const std::string& flag, long long def) const {
  auto it = flags_.find(flag);
  if (it == flags_.end()) return def;
  long long v = 0;
  const std::string& s = it->second;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) throw UsageError(flag + " takes a whole number");
  return v;
}

void Args::Expect(size_t min, size_t max) const {
  if (pos_.size() < min) throw UsageError("missing argument");
  if (pos_.size() > max) throw UsageError("too many arguments");
}

void Args::Allow(const std::vector<std::string>& flags) const {
  for (const auto& [name, value] : flags_) {
    bool ok = false;
    for (const auto& f : flags) ok = ok || f == name;
    if (!ok) throw UsageError("unknown option " + name);
  }
}

static std::map<std::string, CommandGroup>& GroupTable() {
  static std::map<std::string, CommandGroup> t;
  return t;
}

bool RegisterGroup(CommandGroup group) {
  std::string name = group.name;
  GroupTable()[name] = std::move(group);
  return true;
}

const std::map<std::string, CommandGroup>& Groups() { return GroupTable(); }

std::string JsonString(const std::string& s) {
  std::string r = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': r += "\\\""; break;
      case '\\': r += "\\\\"; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\t': r += "\\t"; break;
      default:
        if (c < 0x20) {
          char b[8];
          std::snprintf(b, sizeof b, "\\u%04x", c);
          r += b;
        } else {
          r += char(c);
        }
    }
  }
  return r + "\"";
}

}  // namespace sharert::cli
