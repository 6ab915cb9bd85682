// Runs a piece of a test in a forked child, where limits that must not touch the test process
// can be set: a file-size limit (a full disk without filling one) or an unprivileged user
// (permission checks that root would pass).
#pragma once
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>

namespace sharert::testing {

struct TChildLimits {
  rlim_t FileSize = RLIM_INFINITY;  // writes beyond it fail with EFBIG (SIGXFSZ is ignored)
  bool Unprivileged = false;        // as root, run as nobody (65534)
};

// The child's exit code: what fn returned, 100 when fn raised, -1 when the child did not
// exit normally. The child leaves by _exit, so nothing of the parent's state is torn down twice.
inline int RunInChild(const std::function<int()>& fn, TChildLimits limits = {}) {
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int code = 100;
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit rl{limits.FileSize, limits.FileSize};
    if (limits.FileSize != RLIM_INFINITY && ::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(101);
    if (limits.Unprivileged && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(102);
    try {
      code = fn();
    } catch (const std::exception&) {
      code = 100;
    }
    ::_exit(code);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace sharert::testing
