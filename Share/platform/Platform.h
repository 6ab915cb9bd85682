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
// A unique name beside path for writing its replacement.
std::string SiblingTempName(const std::string& path);
// Renames from over to; raises EStreamError with the reason when that fails.
void ReplaceFile(const std::string& from, const std::string& to);
// Turns a stored relative path with '\' separators into a native one ("..\a\" -> "../a/").
std::string NativePath(std::string_view stored);
bool FileExists(const std::string& path);
// Copies from over to (replacing it) and gives the copy the source's modification time, so
// that comparing the two times tells whether the source changed since. Raises EStreamError.
void CopyFileKeepTime(const std::string& from, const std::string& to);
bool DirectoryExists(const std::string& path);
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
