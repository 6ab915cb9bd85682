// What the original took from the operating system and the host: the diagnostic line sink,
// the host notifier, GUIDs, the program/temporary/documents folders, tick counts, and the
// system calls that saving goes through (with a seam that tests use to inject failures).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace sharert {

// Progress reporting: called with a whole percent, only when the rounded value changes.
using TProgressEvent = std::function<void(int percent)>;

// Diagnostic log (one UTF-8 line per call). By default lines are dropped unless the
// environment names a sink: SHARERT_MSGOUT=- for stderr, any other value for a file.
void MsgOut(std::string_view line);
using MsgSink = std::function<void(const std::string& line)>;
MsgSink SetMsgOutSink(MsgSink sink);  // returns the previous sink; an empty sink restores the default

// Messages and questions for the user. The host installs its own; the default writes to stderr
// and answers every question with its default answer.
class INotifier {
public:
  enum class Kind { Info, Warning, Error };
  virtual ~INotifier() = default;
  virtual void Notify(Kind kind, const std::string& text) = 0;
  virtual bool Confirm(const std::string& text, bool defaultAnswer) { return defaultAnswer; }
};
INotifier& Notifier();
INotifier* SetNotifier(INotifier* n);  // nullptr restores the default; returns the previous one
void ShowMessage(const std::string& text);
void ShowError(const std::string& text);
void ShowWarning(const std::string& text);

namespace platform {

// "{XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX}", upper case, random version 4.
std::string NewGuidString();
uint32_t TickCount();  // milliseconds from an arbitrary start
// Asks the system to back the whole 2 MiB pages inside [p, p + bytes) with huge pages (a
// hint; ignored where unsupported). For large buffers about to be filled: first-touch faults
// of fresh memory otherwise cost several times the copy into it.
void AdviseHugePages(void* p, size_t bytes);

// The folder of the program, with a trailing '/'. SHARERT_HOME overrides the executable's folder;
// tests and hosts can also set it.
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);
std::string TempFolder();          // TMPDIR or /tmp, with a trailing '/'
std::string DocumentsFolder();     // XDG documents folder (or ~/Documents), trailing '/'
// A new unique file name in the temporary folder: GUID + ext (the file is not created).
std::string NewTempFileName(const std::string& ext = ".tmp");
// What a path names, symbolic links followed. Other: a FIFO, a device, a socket.
enum class PathKind { None, File, Directory, Other };
PathKind GetPathKind(const std::string& path);

// Writing a file by replacing it whole. The new content goes to a temporary file beside the
// target, which takes the target's place by rename only at Commit, so a failure before that
// leaves the old file as it was. The target is the file the path names once symbolic links
// are followed (a link stays a link and its target gets the new content); it must be a
// regular file or not exist yet, anything else is refused before anything is written. The
// new file keeps the permission bits of the one it replaces, and its owner and group where
// the process may set them.
class TFileReplacement {
public:
  explicit TFileReplacement(const std::string& path);  // raises EStreamError
  ~TFileReplacement();  // removes the temporary file unless committed
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;
  const std::string& TempPath() const { return temp_; }
  const std::string& Target() const { return target_; }
  void Commit();  // raises EStreamError with the reason; the old file then stays

private:
  std::string path_, target_, temp_;
  bool exists_ = false, committed_ = false;
  mode_t mode_ = 0;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};
// Turns a stored relative path with '\' separators into a native one ("..\a\" -> "../a/").
std::string NativePath(std::string_view stored);
// Copies from over to (replacing it) and gives the copy the source's modification time, so
// that comparing the two times tells whether the source changed since. Raises EStreamError;
// a copy that could not be completed is removed.
void CopyFileKeepTime(const std::string& from, const std::string& to);
void ForceDirectories(const std::string& path);

// System calls used while saving. A test installs a fault hook that may make the n-th call
// of a kind fail with an errno of its choice; 0 lets the call through.
enum class SysCall { Write, Fsync, Rename };
using FaultHook = std::function<int(SysCall)>;
void SetFaultHook(FaultHook hook);
ssize_t SysWrite(int fd, const void* buf, size_t n);
int SysFsync(int fd);
int SysRename(const char* from, const char* to);

}  // namespace platform
}  // namespace sharert
