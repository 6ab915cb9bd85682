// The general exception of the library: a message text, nothing more. Library-specific
// failures derive from it so that callers can catch everything in one place.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace sharert {

class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& msg) : std::runtime_error(msg) {}
  const std::string Message() const { return what(); }
};

// The failure of every index-checked list: "List index out of bounds (<Index>)".
[[noreturn]] inline void RaiseListIndex(int32_t Index) {
  throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
}

// Raised by the stream classes when a read or write cannot be completed.
class EStreamError : public Exception {
public:
  using Exception::Exception;
};

}  // namespace sharert
