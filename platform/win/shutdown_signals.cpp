// SIGTERM, SIGINT and SIGHUP end a program as a system shutdown does: every
// queue that has not cancelled shutdown gets WM_QUIT and the program ends
// through its own loop, as after any WM_QUIT. Its child sessions get a moment
// to finish and are then stopped, so that a program waiting for a child
// that never ends still ends. A second signal ends the process at once,
// after asking its sessions to end.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "os2.h"
#include "wininternal.h"

namespace os2p::win {
namespace {

constexpr auto kSessionsGrace = std::chrono::seconds(3);

int g_signalPipe[2] = {-1, -1};

void OnShutdownSignal(int sig) {
  int saved = errno;
  char c = char(sig);
  (void)!write(g_signalPipe[1], &c, 1);
  errno = saved;
}

void StopSessionsAfterGrace() {
  std::this_thread::sleep_for(kSessionsGrace);
  DosStopSession(STOP_SESSION_ALL, 0);
}

void WatchShutdownSignals() {
  int received = 0;
  for (;;) {
    char sig = 0;
    ssize_t n = read(g_signalPipe[0], &sig, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    if (++received > 1) {
      DosStopSession(STOP_SESSION_ALL, 0);
      _exit(128 + sig);
    }
    PostSystemShutdown();
    std::thread(StopSessionsAfterGrace).detach();
  }
}

}  // namespace

void InstallShutdownSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (pipe2(g_signalPipe, O_CLOEXEC) != 0) return;
    struct sigaction action {};
    action.sa_handler = OnShutdownSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
    std::thread(WatchShutdownSignals).detach();
  });
}

}  // namespace os2p::win
