// sharert: command-line front of the library. `sharert GROUP COMMAND ...`; exit 0 when the
// command did all it was asked, 1 when it could not (message on stderr), 2 on a usage error.
#include <algorithm>
#include <csignal>
#include <exception>
#include <iostream>
#include <memory>

#include "Cli.h"
#include "Share/platform/Library.h"
#include "Share/platform/Platform.h"

using namespace sharert;

namespace {

volatile std::sig_atomic_t gPipeClosed = 0;

// "sharert db import" for the command of `a`.
std::string PathOf(const CLI::App* a) {
  std::string p;
  for (; a; a = a->get_parent()) p = a->get_name() + (p.empty() ? "" : " " + p);
  return p;
}

// The deepest command the parser reached.
CLI::App* Selected(CLI::App& app) {
  CLI::App* a = &app;
  while (!a->get_subcommands().empty()) a = a->get_subcommands().front();
  return a;
}

// `help [COMMAND...]` on a level: the help of the level itself or of the command named.
void AddHelpCommand(CLI::App& level) {
  auto names = std::make_shared<std::vector<std::string>>();
  CLI::App* h = cli::AddCommand(level, "help", "show the help of this level or of a command",
                                [&level, names](std::ostream& out) {
                                  const CLI::App* target = &level;
                                  for (const auto& n : *names) {
                                    const CLI::App* next = nullptr;
                                    for (const CLI::App* s : target->get_subcommands({}))
                                      if (s->get_name() == n) next = s;
                                    if (!next) throw cli::UsageError("no command '" + n + "'");
                                    target = next;
                                  }
                                  out << target->get_formatter()->make_help(target, PathOf(target),
                                                                            CLI::AppFormatMode::Normal);
                                  return 0;
                                });
  h->add_option("COMMAND", *names, "the command to describe");
}

// A help command on a level and on every level below it that has commands of its own
// (`sharert lib registry help add`).
void AddHelpCommands(CLI::App& level) {
  for (CLI::App* s : level.get_subcommands({}))
    if (!s->get_subcommands({}).empty()) AddHelpCommands(*s);
  AddHelpCommand(level);
}

// The library's messages to the user, each a line that starts with the command.
class TCommandNotifier : public INotifier {
public:
  explicit TCommandNotifier(std::string path) : path_(std::move(path)) {}
  void Notify(Kind kind, const std::string& text) override {
    const char* tag = kind == Kind::Error ? "error: " : kind == Kind::Warning ? "warning: " : "";
    std::cerr << path_ << ": " << tag << text << "\n";
  }

private:
  std::string path_;
};

std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\n') c = ' ';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

int UsageError(const CLI::App* where, const std::string& message) {
  std::string path = PathOf(where);
  std::cerr << path << ": " << OneLine(message) << " (see '" << path << " --help')\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away early (`| head`) must not kill the tool before it has removed its
  // temporary files: the write fails instead, and the command ends quietly.
  std::signal(SIGPIPE, [](int) { gPipeClosed = 1; });
  CLI::App app("Command-line front of the ShareRT library: container databases, stream archives, unit projects.",
               "sharert");
  app.get_formatter()->column_width(34);
  app.set_version_flag("--version", std::string("sharert ") + LibraryVersion(), "print the version and exit");
  app.require_subcommand(1);
  app.footer("Exit codes: 0 done, 1 not (all) done (message on stderr), 2 usage error.\n"
             "Run 'sharert GROUP --help' or 'sharert help GROUP' for the commands of a group.");
  // Only the groups the words name get their commands: the tool starts as fast as sqlite3
  // (bench/cli/startup.sh) however many commands there are.
  std::vector<std::string> words(argv + 1, argv + argc);
  for (const auto& [name, group] : cli::Groups()) {
    CLI::App* g = app.add_subcommand(name, group.summary);
    g->require_subcommand(1);
    if (std::find(words.begin(), words.end(), name) == words.end()) continue;
    group.define(*g);
    AddHelpCommands(*g);
  }
  AddHelpCommand(app);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    const CLI::App* at = Selected(app);
    // A word where a command is expected is an unknown command, not a stray argument.
    std::vector<std::string> rest = at->remaining();
    if (!at->get_subcommands({}).empty()) {
      if (!rest.empty()) return UsageError(at, "unknown command '" + rest.front() + "'");
      if (e.get_name() == "RequiredError") return UsageError(at, "a command is needed");
    }
    return UsageError(at, e.what());
  }

  CLI::App* cmd = Selected(app);
  const cli::CommandBody* body = cli::BodyOf(cmd);
  if (!body) return UsageError(cmd, "a command is needed");
  TCommandNotifier notifier(PathOf(cmd));
  INotifier* previousNotifier = SetNotifier(&notifier);
  struct TRestore {
    INotifier* previous;
    ~TRestore() { SetNotifier(previous); }
  } restore{previousNotifier};
  try {
    int code;
    {
      LibraryScope lib;
      code = (*body)(std::cout);
    }
    std::cout.flush();
    if (!std::cout) {
      // A closed pipe is the reader's choice; anything else (a full disk) is an error to tell.
      if (!gPipeClosed) std::cerr << PathOf(cmd) << ": cannot write the output\n";
      return gPipeClosed ? code : 1;
    }
    return code;
  } catch (const cli::UsageError& e) {
    return UsageError(cmd, e.what());
  } catch (const std::exception& e) {
    std::cout.flush();
    if (gPipeClosed) return 1;  // the output was cut short: quietly
    std::cerr << PathOf(cmd) << ": " << e.what() << "\n";
    return 1;
  }
}
