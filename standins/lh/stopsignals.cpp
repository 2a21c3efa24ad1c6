#include "stopsignals.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace lh {
namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Read by the handler, so only plain data that a signal may find half-set
// is never used: `armed` is set after the name is complete and cleared
// before it changes.
volatile sig_atomic_t armed = 0;
int pendingDir = AT_FDCWD;
char pendingName[PATH_MAX];

void OnStopSignal(int sig) {
  if (armed) ::unlinkat(pendingDir, pendingName, 0);
  // The default action then ends the program with the signal's own status,
  // as soon as this handler returns.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

class HeldSignals {
 public:
  HeldSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kStopSignals) sigaddset(&set, s);
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~HeldSignals() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

void Arm(int dirfd, const char* name) {
  size_t n = std::strlen(name);
  if (n >= sizeof pendingName) return;
  std::memcpy(pendingName, name, n + 1);
  pendingDir = dirfd;
  armed = 1;
}

}  // namespace

void CatchStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  for (int s : kStopSignals) sigaddset(&sa.sa_mask, s);
  for (int s : kStopSignals) {
    struct sigaction old {};
    // A signal the caller chose to ignore (nohup) stays ignored.
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &sa, nullptr);
  }
}

int TemporaryFile::CreateFromTemplate(char* pathTemplate) {
  HeldSignals held;
  int fd = ::mkostemp(pathTemplate, O_CLOEXEC);
  if (fd >= 0) Arm(AT_FDCWD, pathTemplate);
  return fd;
}

int TemporaryFile::CreateIn(int dirfd, const char* name, int mode) {
  HeldSignals held;
  int fd = ::openat(dirfd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd >= 0) Arm(dirfd, name);
  return fd;
}

void TemporaryFile::Forget() { armed = 0; }

}  // namespace lh
