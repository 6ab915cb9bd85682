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
  static const char* target = std::getenv("SHARERT_MSGOUT");
  if (!target || !*target) return;
  if (std::strcmp(target, "-") == 0) {
    std::cerr << line << '\n';
    return;
  }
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
INotifier* g_notifier = &g_defaultNotifier;

std::mutex g_folderMutex;
std::string g_programFolder;

std::mutex g_faultMutex;
platform::FaultHook g_faultHook;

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
  static thread_local std::mt19937_64 rng{std::random_device{}() ^
                                          uint64_t(std::chrono::steady_clock::now().time_since_epoch().count())};
  uint64_t a = rng(), b = rng();
  a = (a & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
  b = (b & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant 10
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%04X-%012llX}", unsigned(a >> 32), unsigned((a >> 16) & 0xFFFF),
                unsigned(a & 0xFFFF), unsigned(b >> 48), (unsigned long long)(b & 0xFFFFFFFFFFFFull));
  return buf;
}

uint32_t TickCount() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void AdviseHugePages(void* p, size_t bytes) {
  constexpr uintptr_t kHuge = uintptr_t(2) << 20;
  uintptr_t from = (uintptr_t(p) + kHuge - 1) & ~(kHuge - 1);
  uintptr_t to = (uintptr_t(p) + bytes) & ~(kHuge - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), size_t(to - from), MADV_HUGEPAGE);
}

std::string ProgramFolder() {
  std::lock_guard<std::mutex> g(g_folderMutex);
  if (!g_programFolder.empty()) return g_programFolder;
  if (const char* h = std::getenv("SHARERT_HOME"); h && *h) return g_programFolder = WithSlash(h);
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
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

std::string SiblingTempName(const std::string& path) {
  std::filesystem::path p(path);
  std::string dir = p.has_parent_path() ? p.parent_path().string() + "/" : std::string();
  return dir + "." + p.filename().string() + "." + NewGuidString() + ".tmp";
}

void ReplaceFile(const std::string& from, const std::string& to) {
  if (SysRename(from.c_str(), to.c_str()) != 0)
    throw EStreamError("Cannot replace \"" + to + "\": " + std::strerror(errno));
  // Make the rename itself durable: flush the folder entry.
  std::filesystem::path p(to);
  std::string dir = p.has_parent_path() ? p.parent_path().string() : std::string(".");
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

std::string NativePath(std::string_view stored) {
  std::string s(stored);
  for (auto& c : s) if (c == '\\') c = '/';
  return s;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void CopyFileKeepTime(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (!ec) {
    auto t = fs::last_write_time(from, ec);
    if (!ec) fs::last_write_time(to, t, ec);
  }
  if (ec) throw EStreamError("Cannot copy file \"" + from + "\" to \"" + to + "\". " + ec.message());
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void ForceDirectories(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
}

void SetFaultHook(FaultHook hook) {
  std::lock_guard<std::mutex> g(g_faultMutex);
  g_faultHook = std::move(hook);
}

ssize_t SysWrite(int fd, const void* buf, size_t n) {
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
