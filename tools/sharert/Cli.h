// Shared pieces of the command-line tool: command-group registration, the conventions every
// command follows, file arguments, JSON text and progress on a terminal.
//
// Adding a command group is one file, tools/sharert/NAME.cpp, ending in one registration line:
//
//   namespace {
//   struct { std::string file; bool json = false; } o;  // options: one command runs per process
//   void Define(CLI::App& g) {
//     CLI::App* c = AddCommand(g, "info", "what the file holds", [](std::ostream& out) {
//       TInputFile in(o.file);             // "-" reads standard input
//       ...; return 0;                       // 0: all done; 1: not all of it (message on stderr)
//     });
//     AddFile(c, "FILE", o.file, "the file to read");
//     AddJson(c, o.json);
//   }
//   const bool registered = RegisterGroup({"NAME", "one-line summary", Define});
//   }
//
// The conventions (docs/cli.md) come from here, so that a new group is born with them:
// --help and a `help` command on every level; usage errors (CLI11's, or UsageError thrown by a
// command) exit 2 with one line; an Exception exits 1 naming the file; `--` ends the options;
// "-" is standard input or output (TInputFile, TOutputFile); an existing output is replaced
// only with --force (TOutputFile); a file changed in place must be a regular file that no
// other process holds locked (CheckInPlace); --json prints camelCase keys (JsonString); every
// integer is read as decimal (AddInt); a file of the wrong kind is refused by its container
// ident (CheckFileKind).
#pragma once
#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "Share/files/uKvnFileType.h"
#include "Share/platform/Platform.h"

namespace sharert {
class TFileDB;
}

namespace sharert::cli {

// Wrong arguments that the parser cannot see (a value out of range, options that do not go
// together): exit 2 with the message.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The body of a command; returns the exit code (0 all done, 1 not all of it).
using CommandBody = std::function<int(std::ostream& out)>;

struct CommandGroup {
  std::string name;
  std::string summary;
  std::function<void(CLI::App& group)> define;  // adds the group's commands
};

// Registers a group at static-initialisation time; returns true so it can seed a static.
bool RegisterGroup(CommandGroup group);
const std::map<std::string, CommandGroup>& Groups();

// Adds a command to a group (or to a command that has commands of its own).
CLI::App* AddCommand(CLI::App& parent, const std::string& name, const std::string& summary, CommandBody body);
// Options every group spells the same way.
CLI::Option* AddFile(CLI::App* cmd, const std::string& name, std::string& value, const std::string& what);
CLI::Option* AddJson(CLI::App* cmd, bool& json);
CLI::Option* AddForce(CLI::App* cmd, bool& force);

// An integer argument or option; every one goes through here. The text is decimal digits
// only: leading zeros are allowed ("01040101" is 1040101), octal and hex are not, nor blanks on
// either side, nor a sign ('-' only where Min is below zero). A text that is no whole number
// or lies outside Min..Max is a usage error naming the option and the reason:
// "--items: not a whole number: 0x10", "--items: out of range 3 to 1000000: 0".
CLI::Validator DecimalInteger(int64_t Min, uint64_t Max);
template <typename T>
CLI::Option* AddInt(CLI::App* cmd, const std::string& name, T& value, T min, T max, const std::string& what) {
  static_assert(std::is_integral_v<T> && sizeof(T) <= 8 && !std::is_same_v<T, bool>);
  // The validator leaves plain decimal digits, which CLI11's own conversion reads as decimal.
  return cmd->add_option(name, value, what)->transform(DecimalInteger(int64_t(min), uint64_t(max)));
}

// Makes a group (or command) run body when no command of its own is named.
void SetBody(CLI::App& cmd, CommandBody body);
// The body AddCommand or SetBody gave a command; none for a group.
const CommandBody* BodyOf(const CLI::App* cmd);

// ---- files ----

// A file to read. "-" (and a pipe such as <(cmd)) is copied from standard input into a
// temporary file first, so that every reader can seek; the copy is removed again. A missing
// file or a folder raises an Exception naming it.
class TInputFile {
public:
  explicit TInputFile(const std::string& arg);
  ~TInputFile();
  TInputFile(const TInputFile&) = delete;
  TInputFile& operator=(const TInputFile&) = delete;
  const std::string& Path() const { return path_; }
  const std::string& Name() const { return name_; }  // what the user gave, for messages

private:
  std::string name_, path_;
  bool temp_ = false;
};

// A file to write whole. A path is checked before any work: a folder, a missing folder, a
// special file or (without force) an existing file raise an Exception naming it; the writer
// then replaces it safely. "-" writes into a temporary file that Finish copies to `out`.
class TOutputFile {
public:
  TOutputFile(const std::string& arg, bool force);
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;
  const std::string& Path() const { return path_; }
  const std::string& Name() const { return name_; }
  bool IsStdout() const { return temp_; }
  void Finish(std::ostream& out);  // for "-": the written bytes to out

private:
  std::string name_, path_;
  bool temp_ = false;
};

// A file that a command changes in place: it must exist as a regular file and no other
// process may hold it locked (a project open in another program). "-" is a usage error.
void CheckInPlace(const std::string& file);
// Who holds a lock on the file, as far as the system tells ("process 123 (name)"); empty
// when the file is not locked by another process.
std::string LockHolder(const std::string& file);

// Refuses to write Out over the file In (the same file, also through a link or another name),
// whatever --force says: the input would be lost with the output half written.
void RefuseOwnInput(const std::string& Out, const std::string& In, const std::string& InName);

// What a container holds, for messages: "a unit project", "a quota library", "an
// information-price library"...; empty for an ident of no known kind.
std::string FileKindText(TFileDB& Db);
// The commands of a group take one kind of file (a unit project also with review copies): a
// container of another kind is refused, saying what it is ("\"10010101.dek\" is a quota
// library, not a unit project"). A container whose ident is of no known kind is left to the
// command's own checks. Name: the file as the user named it.
void CheckFileKind(TFileDB& Db, const std::string& Name, TKvnFileKind Wanted);

// While it lives, the library's messages to the user (ShowMessage...) are collected instead of
// printed, so that a command can raise them after the name of its file.
class TCollectedMessages : public INotifier {
public:
  TCollectedMessages();
  ~TCollectedMessages() override;
  TCollectedMessages(const TCollectedMessages&) = delete;
  TCollectedMessages& operator=(const TCollectedMessages&) = delete;
  void Notify(Kind kind, const std::string& text) override;
  const std::string& Text() const { return text_; }

private:
  INotifier* previous_;
  std::string text_;
};

// Raises UsageError for an empty or blank block or record name.
void CheckName(const std::string& name, const char* what);

// ---- text ----

// JSON text of a string (quotes and escapes included). Bytes that are not UTF-8 become U+FFFD.
std::string JsonString(const std::string& s);
// JSON text of a number: the shortest text that reads back the same; `null` when not finite.
std::string JsonNumber(double v);
// A sum of money as text, to the cent ("1234.50").
std::string MoneyText(double v);

// ---- progress ----

// A progress line on stderr for long work, only when stderr is a terminal (else an empty
// event, so that scripts and logs see nothing). Calls with 100 or more clear the line.
std::function<void(int percent)> TerminalProgress(const std::string& what);

// One phase of long work whose share done is not known, or known only to the caller: shows
// "what..." (and the percent given to Percent) on a terminal while it lasts, and clears it.
class TProgressLine {
public:
  explicit TProgressLine(const std::string& what);
  ~TProgressLine();
  TProgressLine(const TProgressLine&) = delete;
  TProgressLine& operator=(const TProgressLine&) = delete;
  void Percent(int p);  // redraws only when the whole percent changes

private:
  std::function<void(int)> show_;
  int last_ = -1;
};

}  // namespace sharert::cli
