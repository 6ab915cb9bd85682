// Shared pieces of the command-line tool: command-group registration, argument parsing,
// usage errors and JSON output.
#pragma once
#include <functional>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace sharert::cli {

// Thrown for wrong arguments; main prints the message and the group's usage and exits 2.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Parsed arguments: positional words and --flags. Flags named in `withValue` take the next word.
class Args {
public:
  Args(const std::vector<std::string>& words, const std::vector<std::string>& withValue);
  const std::vector<std::string>& Positional() const { return pos_; }
  size_t Count() const { return pos_.size(); }
  const std::string& At(size_t i) const;
  bool Has(const std::string& flag) const { return flags_.count(flag) != 0; }
  std::string Value(const std::string& flag, const std::string& def = "") const;
  long long IntValue(const std::string& flag, long long def) const;
  // Raises UsageError when the count of positional words is outside [min, max].
  void Expect(size_t min, size_t max) const;
  // Raises UsageError for any flag not in the list.
  void Allow(const std::vector<std::string>& flags) const;

private:
  std::vector<std::string> pos_;
  std::map<std::string, std::string> flags_;
};

struct CommandGroup {
  std::string name;
  std::string summary;
  std::string usage;  // printed by `sharert NAME --help` and on usage errors
  std::function<int(const std::vector<std::string>& args, std::ostream& out)> run;
};

// Registers a group at static-initialisation time; returns true so it can seed a static.
bool RegisterGroup(CommandGroup group);
const std::map<std::string, CommandGroup>& Groups();

// JSON text of a string (quotes and escapes included).
std::string JsonString(const std::string& s);

}  // namespace sharert::cli
