// EZELKError: the library's own exception. Besides the message it records where the error
// was raised (a class or a unit, and the routine), and can write itself to the error log.
#pragma once
#include <concepts>
#include <exception>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "Share/core/uCommon.h"
#include "Share/platform/Exception.h"

namespace sharert {

// The name under which a class appears in locations and logs: the type's own name without
// its namespaces (sharert::TXMJJ -> "TXMJJ").
std::string ClassNameOf(const std::type_info& type);

// A sender is any object; a character pointer is a unit name, never a sender.
template <class T>
concept SenderObject = !std::same_as<std::remove_cv_t<T>, char>;

template <class T>
concept HasClassName = requires(const T& t) {
  { t.ClassName() } -> std::convertible_to<std::string>;
};

class EZELKError : public Exception {
public:
  explicit EZELKError(const std::string& msg) : Exception(msg) {}

  // Raised in a unit's free routine.
  EZELKError(const std::string& unitName, const std::string& procName, const std::string& msg)
      : Exception(msg), location_(GetUnitErr(unitName, procName)) {}
  EZELKError(const std::string& unitName, const std::string& procName, const std::exception* e)
      : EZELKError(unitName, procName, MessageOf(e)) {}
  EZELKError(const std::string& unitName, const std::string& procName, const std::exception& e)
      : EZELKError(unitName, procName, std::string(e.what())) {}

  // Raised in a method of sender; the location names sender's class.
  template <SenderObject T>
  EZELKError(const T* sender, const std::string& procName, const std::string& msg)
      : Exception(msg), location_(GetClassErr(SenderClassName(sender), procName)) {}
  template <SenderObject T>
  EZELKError(const T* sender, const std::string& procName, const std::exception* e)
      : EZELKError(sender, procName, MessageOf(e)) {}
  template <SenderObject T>
  EZELKError(const T* sender, const std::string& procName, const std::exception& e)
      : EZELKError(sender, procName, std::string(e.what())) {}

  // Class form when only the class name is at hand (static members, tables of classes).
  static EZELKError OfClass(const std::string& className, const std::string& procName,
                            const std::string& msg) {
    EZELKError e(msg);
    e.location_ = GetClassErr(className, procName);
    return e;
  }

  const std::string& Location() const { return location_; }
  void SetLocation(const std::string& location) { location_ = location; }

  // Writes one entry to the error log: the location, and the message when it is not blank.
  void ErrorLog() const;

private:
  static std::string MessageOf(const std::exception* e) { return e ? std::string(e->what()) : std::string(); }
  template <class T>
  static std::string SenderClassName(const T* sender) {
    if (!sender) return std::string();
    if constexpr (HasClassName<T>) return std::string(sender->ClassName());
    else return ClassNameOf(typeid(*sender));
  }

  std::string location_;
};

}  // namespace sharert
