/*
 * Derives the bare class name used in error locations from RTTI, and writes an EZELKError to the
 * error log as its location plus, when present, its message.
 */
#include "Share/core/uZELKError.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "Share/core/uCommon.h"
#include "Share/platform/TextCodec.h"

namespace sharert {

std::string ClassNameOf(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc-allocated buffer, so it is owned with std::free as the
  // deleter. When demangling fails, the raw mangled name is used instead.
  std::unique_ptr<char, void (*)(void*)> dem(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string name = (status == 0 && dem) ? std::string(dem.get()) : std::string(type.name());
  // Keep the class's own name: drop the namespaces in front of it (not inside template
  // arguments).
  int depth = 0;
  size_t cut = 0;
  // Tracks template nesting depth so that only a "::" at depth 0 moves the cut. For example,
  // "a::B<c::D>" is cut after "a::", giving "B<c::D>".
  for (size_t i = 0; i + 1 < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    else if (name[i] == '>') --depth;
    else if (depth == 0 && name[i] == ':' && name[i + 1] == ':') cut = i + 2;
  }
  return name.substr(cut);
}

void EZELKError::ErrorLog() const {
  std::string msg = Message();
  // A message of only whitespace counts as blank, so the log entry holds just the location.
  if (Trim(msg).empty())
    sharert::ErrorLog(location_);
  else
    sharert::ErrorLog(location_ + "\r\nMessage:" + msg);
}

}  // namespace sharert
