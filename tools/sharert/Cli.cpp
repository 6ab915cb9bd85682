/*
 * Implements the shared command-line helpers: a table of command groups and a map from each CLI11
 * subcommand to its body, a decimal integer validator, input and output file wrappers, checks run
 * before writing (locks, folder rights, writing over the input), file-kind messages, a message
 * collector, JSON text and terminal progress. Both tables are function-local statics, so they
 * exist whenever a group registers from another file's static initialiser. TInputFile and
 * TOutputFile own a temporary file only when temp_ is set, and their destructors remove it. For
 * "-", TOutputFile::Finish must run before destruction or the written bytes are lost.
 */
#include "Cli.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Share/platform/Exception.h"
#include "Share/platform/Platform.h"
#include "Share/platform/Variant.h"
#include "Share/storage/KvnDatabase.h"

namespace sharert::cli {

// ---- groups and commands ----

static std::map<std::string, CommandGroup>& GroupTable() {
  // Built on first call, whatever order the files' static initialisers run in.
  static std::map<std::string, CommandGroup> t;
  return t;
}

bool RegisterGroup(CommandGroup group) {
  std::string name = group.name;
  // A second group of the same name replaces the first.
  GroupTable()[name] = std::move(group);
  return true;
}

const std::map<std::string, CommandGroup>& Groups() { return GroupTable(); }

// Keyed by the App's address, so a lookup must use the same App object the body was set on.
static std::map<const CLI::App*, CommandBody>& Bodies() {
  static std::map<const CLI::App*, CommandBody> t;
  return t;
}

CLI::App* AddCommand(CLI::App& parent, const std::string& name, const std::string& summary, CommandBody body) {
  CLI::App* c = parent.add_subcommand(name, summary);
  SetBody(*c, std::move(body));
  return c;
}

// A later call for the same command replaces the earlier body.
void SetBody(CLI::App& cmd, CommandBody body) { Bodies()[&cmd] = std::move(body); }

const CommandBody* BodyOf(const CLI::App* cmd) {
  auto it = Bodies().find(cmd);
  return it == Bodies().end() ? nullptr : &it->second;
}

CLI::Option* AddFile(CLI::App* cmd, const std::string& name, std::string& value, const std::string& what) {
  // Required, so parsing fails without it; the empty type name keeps a placeholder out of the help
  // text.
  return cmd->add_option(name, value, what)->required()->type_name("");
}

CLI::Option* AddJson(CLI::App* cmd, bool& json) { return cmd->add_flag("--json", json, "print JSON (keys in camelCase)"); }

CLI::Option* AddForce(CLI::App* cmd, bool& force) {
  return cmd->add_flag("--force", force, "replace what is already there");
}

// ---- numbers ----

CLI::Validator DecimalInteger(int64_t Min, uint64_t Max) {
  // Used as a CLI11 transform: it may rewrite text in place, and a non-empty return is the error
  // message.
  auto check = [Min, Max](std::string& text) -> std::string {
    // Kept for messages, because text is rewritten below.
    const std::string given = text;
    const std::string range = "out of range " + std::to_string(Min) + " to " + std::to_string(Max) + ": " + given;
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) i = 1;
    // An empty text or a lone "-" has no digits.
    if (i == text.size()) return "not a whole number: " + given;
    uint64_t magnitude = 0;
    bool tooLarge = false;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (c < '0' || c > '9') return "not a whole number: " + given;
      const uint64_t d = uint64_t(c - '0');
      // magnitude * 10 + d fits in 64 bits only while magnitude <= (UINT64_MAX - d) / 10. Once too
      // large, magnitude stops growing but the remaining characters are still checked, so a long
      // run of digits followed by "x" reports "not a whole number".
      if (magnitude > (UINT64_MAX - d) / 10) tooLarge = true;
      else magnitude = magnitude * 10 + d;
    }
    if (tooLarge) return range;
    // -(Min + 1) + 1 is the size of Min without overflowing at INT64_MIN. With Min = -5 it gives
    // 5, so "-6" is out of range and "-5" passes.
    if (negative) {
      // Where the value cannot be negative even "-0" is refused: no sign at all.
      if (Min >= 0 || magnitude > uint64_t(-(Min + 1)) + 1) return range;
      // "-0" becomes "0" and leading zeros go: "-007" becomes "-7".
      text = magnitude == 0 ? "0" : "-" + std::to_string(magnitude);
    } else {
      // With Min at or below zero any non-negative value meets the lower bound; with Min = 3, "0"
      // is refused.
      if (magnitude > Max || (Min > 0 && magnitude < uint64_t(Min))) return range;
      // Leading zeros are dropped here: "01040101" becomes "1040101".
      text = std::to_string(magnitude);
    }
    return {};
  };
  return CLI::Validator(check, "", "decimal");
}

// ---- files ----

static std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Copies every byte of from into a new owner-only file, retrying on EINTR and looping on short
// writes. It closes the destination on every path, but never from. Errors name the user's input.
static void CopyToFile(int from, const std::string& to, const std::string& name) {
  int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw Exception("cannot read " + name + ": " + std::strerror(errno));
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(from, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(fd);
      throw Exception("cannot read " + name + ": " + std::strerror(e));
    }
    if (n == 0) break;
    // A write may take fewer bytes than asked; the rest goes in the next pass.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(fd, buf + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        int e = errno;
        ::close(fd);
        throw Exception("cannot read " + name + ": " + std::strerror(e));
      }
      done += w;
    }
  }
  ::close(fd);
}

// "-" is never examined on disk, so standard input is always copied.
TInputFile::TInputFile(const std::string& arg) : name_(arg == "-" ? "standard input" : arg), path_(arg) {
  platform::PathKind kind = arg == "-" ? platform::PathKind::Other : platform::GetPathKind(arg);
  if (kind == platform::PathKind::None) throw Exception("no such file: " + arg);
  if (kind == platform::PathKind::Directory) throw Exception(Quoted(arg) + " is a folder");
  // A regular file is read where it lies: no copy, and temp_ stays false.
  if (kind == platform::PathKind::File) return;
  // Standard input or a pipe: readers seek, so the bytes go to a temporary file first.
  path_ = platform::NewTempFileName(".in");
  temp_ = true;
  if (arg == "-") {
    CopyToFile(STDIN_FILENO, path_, name_);
    return;
  }
  // A pipe or other special file is opened and copied; it is closed whether the copy throws or
  // not.
  int fd = ::open(arg.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Exception("cannot open " + arg + ": " + std::strerror(errno));
  try {
    CopyToFile(fd, path_, name_);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
}

TInputFile::~TInputFile() {
  // Only a copy is removed, never the user's file.
  if (temp_) ::unlink(path_.c_str());
}

// Refuses a target that another process holds locked; names the holder where the system can.
static void RefuseLocked(const std::string& file) {
  // An empty holder means no other process holds a lock.
  std::string holder = LockHolder(file);
  if (!holder.empty()) throw Exception(Quoted(file) + " is locked by " + holder + "; not written");
}

// The new content is written to a temporary file beside the target: a folder closed to us is
// told by the target's name before anything is written, never by the temporary one.
static void RefuseClosedFolder(const std::string& file) {
  std::error_code ec;
  // Resolving links makes the checked folder the one that holds the real file; on error the path
  // is used as given.
  std::filesystem::path real = std::filesystem::weakly_canonical(file, ec);  // a link's target
  std::filesystem::path parent = (ec ? std::filesystem::path(file) : real).parent_path();
  // A bare file name lives in the current folder.
  const std::string folder = parent.empty() ? std::string(".") : parent.string();
  // Creating the temporary file beside the target needs both write and search permission on the
  // folder.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    const int e = errno;
    if (e == EACCES || e == EROFS || e == EPERM)
      throw Exception("Cannot write " + Quoted(file) + ": the folder " + Quoted(folder) + " is read-only");
    throw Exception("Cannot write " + Quoted(file) + ": " + std::strerror(e));
  }
}

TOutputFile::TOutputFile(const std::string& arg, bool force) : name_(arg), path_(arg) {
  if (arg == "-") {
    name_ = "standard output";
    // path_ points at the temporary file, so writers work the same for "-" and for a path.
    path_ = platform::NewTempFileName(".out");
    temp_ = true;
    return;
  }
  switch (platform::GetPathKind(arg)) {
    case platform::PathKind::Directory: throw Exception(Quoted(arg) + " is a folder");
    case platform::PathKind::Other: throw Exception("Cannot write " + Quoted(arg) + ": not a regular file");
    case platform::PathKind::File:
      // Replacing needs --force, then the same lock and folder checks as an in-place change.
      if (!force) throw Exception(Quoted(arg) + " already exists (use --force to replace it)");
      RefuseLocked(arg);
      RefuseClosedFolder(arg);
      return;
    case platform::PathKind::None: break;
  }
  std::filesystem::path parent = std::filesystem::path(arg).parent_path();
  // An empty parent means the current folder, which is not checked for existence here.
  if (!parent.empty() && platform::GetPathKind(parent.string()) != platform::PathKind::Directory)
    throw Exception("Cannot write " + Quoted(arg) + ": no such folder " + Quoted(parent.string()));
  RefuseClosedFolder(arg);
}

TOutputFile::~TOutputFile() {
  if (temp_) ::unlink(path_.c_str());
}

// Does nothing for a real path. For "-" it copies the temporary file to out and throws when the
// writer never created it.
void TOutputFile::Finish(std::ostream& out) {
  if (!temp_) return;
  std::ifstream in(path_, std::ios::binary);
  if (!in) throw Exception("nothing was written to standard output");
  out << in.rdbuf();
}

void CheckInPlace(const std::string& file) {
  // A UsageError rather than an Exception, since the argument itself is wrong.
  if (file == "-") throw UsageError("this command changes its file in place: '-' cannot stand for it");
  switch (platform::GetPathKind(file)) {
    case platform::PathKind::None: throw Exception("no such file: " + file);
    case platform::PathKind::Directory: throw Exception(Quoted(file) + " is a folder");
    case platform::PathKind::Other: throw Exception("Cannot write " + Quoted(file) + ": not a regular file");
    case platform::PathKind::File: break;
  }
  RefuseLocked(file);
  RefuseClosedFolder(file);
}

std::string LockHolder(const std::string& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that cannot be opened is reported as unlocked.
  if (fd < 0) return {};
  // The probe tries an exclusive flock without waiting; EWOULDBLOCK means another holder. When the
  // probe wins, its lock is dropped by the close below.
  bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  struct stat st {};
  ::fstat(fd, &st);
  ::close(fd);  // closing drops the probe's own lock
  if (!locked) return {};
  // /proc/locks: "1: FLOCK  ADVISORY  READ  1234 08:01:5678 0 EOF" (device in hex).
  char dev[64];
  // Builds the key that /proc/locks shows in its sixth column: major and minor device in two hex
  // digits, then the inode in decimal. Device 8,1 with inode 5678 gives "08:01:5678".
  std::snprintf(dev, sizeof dev, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                (unsigned long long)st.st_ino);
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    // A waiter's line has "->" as its second word, which shifts the columns.
    if (w.size() < 6 || w[1] == "->") continue;  // a waiter, not a holder
    if (w[5] != dev) continue;
    std::string who = "process " + w[4];
    // The process name is added only when its comm file can be read.
    std::ifstream comm("/proc/" + w[4] + "/comm");
    std::string name;
    if (std::getline(comm, name) && !name.empty()) who += " (" + name + ")";
    return who;
  }
  // Locked, but the holder's line was not found or /proc/locks could not be read.
  return "another process";
}

void RefuseOwnInput(const std::string& Out, const std::string& In, const std::string& InName) {
  std::error_code ec;
  // Skipped for standard output, with no input, or when Out does not exist yet and so cannot be
  // the input.
  if (Out == "-" || In.empty() || !std::filesystem::exists(Out, ec)) return;
  // equivalent compares the files themselves, so a link or another name for In still matches. On
  // an error, ec is set and the result is false.
  if (std::filesystem::equivalent(Out, In, ec))
    throw Exception("refusing to write " + Quoted(Out) + " over its own input " + Quoted(InName));
}

std::string FileKindText(TFileDB& Db) {
  const std::string ident = Db.GetIdent();
  switch (KvnFileKindOfIdent(ident)) {
    case TKvnFileKind::UnitProject: return "a unit project";
    case TKvnFileKind::UnitProjectWithCopies: return "a unit project with review copies";
    case TKvnFileKind::ConstructionProject: return "a construction project";
    // Library idents are told apart below by the ident itself.
    case TKvnFileKind::Library: break;
    case TKvnFileKind::Unknown: return {};
  }
  if (ident == IDENT_QDK) return "a bill library";
  if (ident == IDENT_BCK) return "a supplementary library";
  if (ident == IDENT_SYS) return "a system library";
  // An information-price library shares the quota library's ident; its yearly price tables
  // tell it apart.
  for (int i = 0; i < Db.GetCount(); ++i) {
    const std::string t = Db.GetTableName(i);
    if (t == "ZD_UseMethod" || (t.size() == 8 && t.rfind("TXXJ20", 0) == 0)) return "an information-price library";
  }
  return "a quota library";
}

void CheckFileKind(TFileDB& Db, const std::string& Name, TKvnFileKind Wanted) {
  TKvnFileKind kind = KvnFileKindOfIdent(Db.GetIdent());
  // Review copies count as a unit project, so a unit-project command takes both.
  if (kind == TKvnFileKind::UnitProjectWithCopies) kind = TKvnFileKind::UnitProject;
  if (kind == TKvnFileKind::Unknown || kind == Wanted) return;
  // Any Wanted other than Library or ConstructionProject reads as "a unit project".
  const char* wanted = Wanted == TKvnFileKind::Library               ? "a library"
                       : Wanted == TKvnFileKind::ConstructionProject ? "a construction project"
                                                                     : "a unit project";
  throw Exception(Quoted(Name) + " is " + FileKindText(Db) + ", not " + wanted + " (container ident " +
                  Quoted(Db.GetIdent()) + ")");
}

// Installs itself as the notifier and keeps the one before. The destructor puts it back, so nested
// collectors must end in reverse order.
TCollectedMessages::TCollectedMessages() : previous_(SetNotifier(this)) {}
TCollectedMessages::~TCollectedMessages() { SetNotifier(previous_); }
// Messages are joined with "; " in the order they arrive.
void TCollectedMessages::Notify(Kind, const std::string& text) { text_ += (text_.empty() ? "" : "; ") + text; }

void CheckName(const std::string& name, const char* what) {
  // npos also covers the empty string.
  if (name.find_first_not_of(" \t\r\n") == std::string::npos)
    throw UsageError(std::string(what) + " must not be empty or blank");
}

// ---- text ----

// Length of the UTF-8 sequence at s[i], or 0 when it is not one (overlong forms, surrogates
// and code points past U+10FFFF included).
static size_t Utf8Length(const std::string& s, size_t i) {
  auto b = [&](size_t k) { return (unsigned char)s[k]; };
  unsigned char c = b(i);
  // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4. A
  // continuation byte, or F8 and above, gives 0.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  // A sequence cut by the end of the string is not one.
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  // C0 and C1 would encode ASCII in two bytes.
  if (n == 2 && c < 0xC2) return 0;
  // E0 below A0 is an overlong form; ED at A0 or above falls in the surrogates.
  if (n == 3 && ((c == 0xE0 && b(i + 1) < 0xA0) || (c == 0xED && b(i + 1) >= 0xA0))) return 0;
  // F0 below 90 is an overlong form; F4 at 90 or above, or any lead above F4, lies past U+10FFFF.
  if (n == 4 && ((c == 0xF0 && b(i + 1) < 0x90) || c > 0xF4 || (c == 0xF4 && b(i + 1) >= 0x90))) return 0;
  return n;
}

// JSON has no NaN or infinity.
std::string JsonNumber(double v) { return std::isfinite(v) ? FloatToStr(v) : "null"; }

std::string MoneyText(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

std::string JsonString(const std::string& s) {
  std::string r = "\"";
  for (size_t i = 0; i < s.size();) {
    unsigned char c = (unsigned char)s[i];
    size_t n = Utf8Length(s, i);
    // One bad byte gives one U+FFFD and the scan goes on at the next byte, so a cut "\xE4\xB8"
    // becomes two replacement characters.
    if (n == 0) {
      r += "\xEF\xBF\xBD";  // U+FFFD
      ++i;
      continue;
    }
    // Valid multi-byte text is copied unescaped, as JSON allows.
    if (n > 1) {
      r.append(s, i, n);
      i += n;
      continue;
    }
    ++i;
    switch (c) {
      case '"': r += "\\\""; break;
      case '\\': r += "\\\\"; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\t': r += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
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

// ---- progress ----

std::function<void(int)> TerminalProgress(const std::string& what) {
  // Callers get an empty function when stderr is no terminal and must test it before calling.
  if (!::isatty(STDERR_FILENO)) return {};
  return [what](int p) {
    // The blanks cover the label plus "... nn%", 8 characters, so the whole line is wiped.
    if (p >= 100)
      std::fprintf(stderr, "\r%*s\r", int(what.size()) + 8, "");
    else if (p < 0)
      std::fprintf(stderr, "\r%s...", what.c_str());
    else
      std::fprintf(stderr, "\r%s... %3d%%", what.c_str(), p);
    std::fflush(stderr);
  };
}

TProgressLine::TProgressLine(const std::string& what) : show_(TerminalProgress(what)) {
  // -1 shows the label at once, before any percent is known.
  if (show_) show_(-1);
}

TProgressLine::~TProgressLine() {
  if (show_) show_(100);
}

void TProgressLine::Percent(int p) {
  // Repeats, negative values and values of 100 or more are ignored, so only the destructor clears
  // the line. last_ starts at -1, so the first 0 is drawn.
  if (!show_ || p == last_ || p < 0 || p >= 100) return;
  last_ = p;
  show_(p);
}

}  // namespace sharert::cli
