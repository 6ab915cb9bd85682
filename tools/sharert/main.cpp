// sharert: command-line front of the library. `sharert GROUP COMMAND ...`; exit 0 on success,
// 1 on an error (message on stderr), 2 on a usage error.
#include <csignal>
#include <exception>
#include <iostream>

#include "Cli.h"
#include "Share/platform/Library.h"

using namespace sharert;

static volatile std::sig_atomic_t gPipeClosed = 0;

static void PrintHelp(std::ostream& os) {
  os << "usage: sharert [--version] [--help] GROUP [COMMAND] [ARGS...]\n\n"
     << "Command groups:\n";
  for (const auto& [name, g] : cli::Groups()) {
    os << "  " << name;
    for (size_t i = name.size(); i < 10; ++i) os << ' ';
    os << g.summary << "\n";
  }
  os << "\nRun 'sharert GROUP --help' for the commands of a group.\n";
}

int main(int argc, char** argv) {
  // A reader that goes away early (`| head`) must not kill the tool before it has removed its
  // temporary files: the write fails instead, and the command ends normally.
  std::signal(SIGPIPE, [](int) { gPipeClosed = 1; });
  std::vector<std::string> words(argv + 1, argv + argc);
  if (words.empty()) {
    PrintHelp(std::cerr);
    return 2;
  }
  if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
    PrintHelp(std::cout);
    return 0;
  }
  if (words[0] == "--version") {
    std::cout << "sharert " << LibraryVersion() << "\n";
    return 0;
  }
  auto it = cli::Groups().find(words[0]);
  if (it == cli::Groups().end()) {
    std::cerr << "sharert: unknown command group '" << words[0] << "'\n";
    PrintHelp(std::cerr);
    return 2;
  }
  const cli::CommandGroup& group = it->second;
  std::vector<std::string> rest(words.begin() + 1, words.end());
  for (const auto& w : rest)
    if (w == "--help" || w == "-h") {
      std::cout << group.usage;
      return 0;
    }
  try {
    int code;
    {
      LibraryScope lib;
      code = group.run(rest, std::cout);
    }
    std::cout.flush();
    if (!std::cout) {
      // A closed pipe is the reader's choice; anything else (a full disk) is an error to tell.
      if (!gPipeClosed) std::cerr << "sharert " << group.name << ": cannot write the output\n";
      return code ? code : 1;
    }
    return code;
  } catch (const cli::UsageError& e) {
    std::cerr << "sharert " << group.name << ": " << e.what() << "\n" << group.usage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "sharert " << group.name << ": " << e.what() << "\n";
    return 1;
  }
}
