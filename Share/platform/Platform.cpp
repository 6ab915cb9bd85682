/*
 * Implements host services over POSIX: a diagnostic line sink behind a mutex, a replaceable
 * notifier, random GUIDs, folder lookups from the environment, path inspection, whole-file
 * replacement and the system-call wrappers that saving uses. TFileReplacement resolves the target
 * through symbolic links, records an existing file's mode and owner, and names a hidden temporary
 * file beside it. The caller writes to TempPath. Commit then copies the metadata over, renames the
 * temporary file into place and syncs the folder. The destructor removes the temporary file if
 * Commit never succeeded. SysWrite, SysFsync and SysRename ask the fault hook first, so a test can
 * make any of them fail with a chosen errno.
 */
#include "Share/platform/Platform.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <random>

#include "Share/platform/Exception.h"

namespace sharert {

namespace {
std::mutex g_msgMutex;
MsgSink g_msgSink;

void DefaultSink(const std::string& line) {
  // Read once per process (static), so a change to SHARERT_MSGOUT after the first line has no
  // effect; unset or empty drops every line.
  static const char* target = std::getenv("SHARERT_MSGOUT");
  if (!target || !*target) return;
  if (std::strcmp(target, "-") == 0) {
    std::cerr << line << '\n';
    return;
  }
  // The file is opened afresh in append mode for each line; if it cannot be opened, the line is
  // lost without an error.
  std::ofstream f(target, std::ios::app | std::ios::binary);
  f << line << '\n';
}

class StderrNotifier : public INotifier {
public:
  void Notify(Kind kind, const std::string& text) override {
    const char* tag = kind == Kind::Error ? "error: " : (kind == Kind::Warning ? "warning: " : "");
    std::cerr << tag << text << '\n';
  }
};
StderrNotifier g_defaultNotifier;
// SetNotifier swaps this pointer and never leaves it null, so Notifier() can dereference it
// without a check.
INotifier* g_notifier = &g_defaultNotifier;

std::mutex g_folderMutex;
std::string g_programFolder;

std::mutex g_faultMutex;
platform::FaultHook g_faultHook;

// 0 without a hook means "let the call through". The hook runs under g_faultMutex, so a hook must
// not call SetFaultHook.
int Fault(platform::SysCall c) {
  std::lock_guard<std::mutex> g(g_faultMutex);
  return g_faultHook ? g_faultHook(c) : 0;
}

std::string WithSlash(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}
}  // namespace

void MsgOut(std::string_view line) {
  std::lock_guard<std::mutex> g(g_msgMutex);
  std::string s(line);
  if (g_msgSink) g_msgSink(s);
  else DefaultSink(s);
}

MsgSink SetMsgOutSink(MsgSink sink) {
  std::lock_guard<std::mutex> g(g_msgMutex);
  // After the swap, sink holds the previous one for the caller. An empty function left in
  // g_msgSink makes MsgOut fall back to DefaultSink.
  std::swap(sink, g_msgSink);
  return sink;
}

INotifier& Notifier() { return *g_notifier; }
INotifier* SetNotifier(INotifier* n) {
  INotifier* old = g_notifier;
  g_notifier = n ? n : &g_defaultNotifier;
  return old;
}
void ShowMessage(const std::string& text) { Notifier().Notify(INotifier::Kind::Info, text); }
void ShowError(const std::string& text) { Notifier().Notify(INotifier::Kind::Error, text); }
void ShowWarning(const std::string& text) { Notifier().Notify(INotifier::Kind::Warning, text); }

namespace platform {

std::string NewGuidString() {
  // One generator per thread, seeded from random_device mixed with the clock, so concurrent
  // callers need no lock.
  static thread_local std::mt19937_64 rng{std::random_device{}() ^
                                          uint64_t(std::chrono::steady_clock::now().time_since_epoch().count())};
  uint64_t a = rng(), b = rng();
  // The third group printed is a & 0xFFFF; clearing its top nibble and setting 4 makes that group
  // start with "4".
  a = (a & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
  // Setting the top two bits of b to 10 makes the fourth group start with 8, 9, A or B.
  b = (b & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant 10
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%04X-%012llX}", unsigned(a >> 32), unsigned((a >> 16) & 0xFFFF),
                unsigned(a & 0xFFFF), unsigned(b >> 48), (unsigned long long)(b & 0xFFFFFFFFFFFFull));
  return buf;
}

uint32_t TickCount() {
  using namespace std::chrono;
  // Truncated to 32 bits, so the value wraps about every 49.7 days; take differences in uint32_t.
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void AdviseHugePages(void* p, size_t bytes) {
  constexpr uintptr_t kHuge = uintptr_t(2) << 20;
  // Rounds the start up and the end down to 2 MiB boundaries, so only whole pages inside the
  // buffer are advised. Example: p = 0x201000 and bytes = 0x400000 give from = 0x400000 and to =
  // 0x600000, which is one page.
  uintptr_t from = (uintptr_t(p) + kHuge - 1) & ~(kHuge - 1);
  uintptr_t to = (uintptr_t(p) + bytes) & ~(kHuge - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), size_t(to - from), MADV_HUGEPAGE);
}

std::string ProgramFolder() {
  std::lock_guard<std::mutex> g(g_folderMutex);
  // Once cached, neither SHARERT_HOME nor the executable's folder is looked up again until
  // SetProgramFolder("") clears the cache.
  if (!g_programFolder.empty()) return g_programFolder;
  if (const char* h = std::getenv("SHARERT_HOME"); h && *h) return g_programFolder = WithSlash(h);
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Falls back to "./" when /proc/self/exe cannot be read.
  g_programFolder = ec ? std::string("./") : WithSlash(exe.parent_path().string());
  return g_programFolder;
}

void SetProgramFolder(const std::string& folder) {
  std::lock_guard<std::mutex> g(g_folderMutex);
  g_programFolder = folder.empty() ? std::string() : WithSlash(folder);
}

std::string TempFolder() {
  const char* t = std::getenv("TMPDIR");
  return WithSlash(t && *t ? t : "/tmp");
}

std::string DocumentsFolder() {
  if (const char* d = std::getenv("XDG_DOCUMENTS_DIR"); d && *d) return WithSlash(d);
  const char* home = std::getenv("HOME");
  return WithSlash(std::string(home && *home ? home : "/tmp") + "/Documents");
}

std::string NewTempFileName(const std::string& ext) { return TempFolder() + NewGuidString() + ext; }

PathKind GetPathKind(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return PathKind::None;
  return S_ISREG(st.st_mode) ? PathKind::File : S_ISDIR(st.st_mode) ? PathKind::Directory : PathKind::Other;
}

namespace {
// The path a chain of symbolic links ends in (itself when it is no link); the end need not
// exist yet.
std::string FollowLinks(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path p(path);
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    // A path that does not exist is no link, so it is returned as it stands; this lets a new file
    // be created.
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p.string();
    fs::path t = fs::read_symlink(p, ec);
    if (ec) throw EStreamError("Cannot write \"" + path + "\": " + ec.message());
    // A relative link target is taken relative to the folder holding the link.
    p = t.is_absolute() ? t : p.parent_path() / t;
  }
  throw EStreamError("Cannot write \"" + path + "\": " + std::strerror(ELOOP));
}
}  // namespace

TFileReplacement::TFileReplacement(const std::string& path) : path_(path), target_(FollowLinks(path)) {
  struct stat st;
  // When stat fails, the target is new: exists_ stays false, and Commit copies no owner or mode.
  if (::stat(target_.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode))
      throw EStreamError("Cannot write \"" + path + "\": not a regular file (" +
                         (S_ISDIR(st.st_mode)    ? "a folder"
                          : S_ISFIFO(st.st_mode) ? "a FIFO"
                          : S_ISSOCK(st.st_mode) ? "a socket"
                                                 : "a device") +
                         ")");
    exists_ = true;
    mode_ = st.st_mode & 07777;
    uid_ = st.st_uid;
    gid_ = st.st_gid;
  }
  std::filesystem::path p(target_);
  std::string dir = p.has_parent_path() ? p.parent_path().string() + "/" : std::string();
  // The temporary file sits in the target's folder so that the rename stays within one file
  // system. The leading dot hides it, and the GUID keeps concurrent writers apart.
  temp_ = dir + "." + p.filename().string() + "." + NewGuidString() + ".tmp";
}

TFileReplacement::~TFileReplacement() {
  if (!committed_) ::unlink(temp_.c_str());
}

void TFileReplacement::Commit() {
  if (exists_) {
    // Owner first: a change of owner may clear the set-id bits that the mode then restores.
    // Without the right to give files away, a member of the old group may still keep that.
    if (::chown(temp_.c_str(), uid_, gid_) != 0 && (errno != EPERM || ::chown(temp_.c_str(), uid_t(-1), gid_) != 0) &&
        errno != EPERM)
      throw EStreamError("Cannot write \"" + path_ + "\": " + std::strerror(errno));
    if (::chmod(temp_.c_str(), mode_) != 0)
      throw EStreamError("Cannot write \"" + path_ + "\": " + std::strerror(errno));
  }
  // On failure, committed_ stays false, so the destructor deletes the temporary file and the old
  // file is untouched.
  if (SysRename(temp_.c_str(), target_.c_str()) != 0)
    throw EStreamError("Cannot replace \"" + path_ + "\": " + std::strerror(errno));
  committed_ = true;
  // Make the rename itself durable: flush the folder entry.
  std::filesystem::path p(target_);
  std::string dir = p.has_parent_path() ? p.parent_path().string() : std::string(".");
  // Best effort: the rename has already happened, so failures to open or fsync the folder are not
  // reported.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

std::string NativePath(std::string_view stored) {
  std::string s(stored);
  // Only the separators change; ".." and other parts pass through as they are.
  for (auto& c : s) if (c == '\\') c = '/';
  return s;
}

void CopyFileKeepTime(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  // Anything other than a regular file, a folder included, is reported with ENOENT's text.
  if (GetPathKind(from) != PathKind::File)
    throw EStreamError("Cannot copy file \"" + from + "\" to \"" + to + "\". " + std::strerror(ENOENT));
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (!ec) {
    // The time is copied only after the content; a failure in either step removes the copy below.
    auto t = fs::last_write_time(from, ec);
    if (!ec) fs::last_write_time(to, t, ec);
  }
  if (ec) {
    // A copy cut short (a full disk) must not stay behind looking like a working copy.
    std::error_code ignored;
    fs::remove(to, ignored);
    throw EStreamError("Cannot copy file \"" + from + "\" to \"" + to + "\". " + ec.message());
  }
}

void ForceDirectories(const std::string& path) {
  std::error_code ec;
  // Errors are discarded; a caller finds out only when it uses the folder.
  std::filesystem::create_directories(path, ec);
}

void SetFaultHook(FaultHook hook) {
  std::lock_guard<std::mutex> g(g_faultMutex);
  g_faultHook = std::move(hook);
}

ssize_t SysWrite(int fd, const void* buf, size_t n) {
  // The hook's errno is returned the way a failed call would return it, so callers run their real
  // error paths; EINTR from the hook makes TFileStream::Write retry.
  if (int e = Fault(SysCall::Write)) { errno = e; return -1; }
  return ::write(fd, buf, n);
}

int SysFsync(int fd) {
  if (int e = Fault(SysCall::Fsync)) { errno = e; return -1; }
  return ::fsync(fd);
}

int SysRename(const char* from, const char* to) {
  if (int e = Fault(SysCall::Rename)) { errno = e; return -1; }
  return ::rename(from, to);
}

}  // namespace platform
}  // namespace sharert
