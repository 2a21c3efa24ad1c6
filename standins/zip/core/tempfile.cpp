/*
 * Keeps a small table of temporary files that a signal handler unlinks before SIGTERM, SIGHUP or
 * SIGINT ends the process. Creating or registering a file fills a slot and ForgetTemporary frees
 * it, each with those signals blocked. HeldSignals lets a caller stretch the blocked period over
 * several steps of its own.
 */
#include "tempfile.h"

#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace standin {
namespace {

// A fixed table the signal handler can read without allocating or locking.
constexpr int kSlots = 4;
char g_paths[kSlots][PATH_MAX];
volatile sig_atomic_t g_used[kSlots];

void RemoveAndDie(int signal) {
  for (int i = 0; i < kSlots; ++i)
    if (g_used[i]) unlink(g_paths[i]);
  // With the default action back in place, the raised signal ends the process itself, so the
  // parent sees the true cause. It stays blocked until the handler returns.
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void InstallHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = RemoveAndDie;
  sigemptyset(&action.sa_mask);
  // All three are masked while the handler runs, so a second signal cannot interrupt the removal.
  for (int s : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&action.sa_mask, s);
  for (int s : {SIGTERM, SIGHUP, SIGINT}) {
    struct sigaction old {};
    sigaction(s, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // started to ignore it: keep ignoring
    sigaction(s, &action, nullptr);
  }
}

// Runs `change` with the three signals held, so the handler never sees a
// slot half written.
template <typename Change>
void WithSignalsHeld(Change change) {
  sigset_t held, old;
  sigemptyset(&held);
  for (int s : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&held, s);
  sigprocmask(SIG_BLOCK, &held, &old);
  change();
  // Restoring the former mask, instead of unblocking the three, keeps an enclosing HeldSignals in
  // force.
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

// The constructor writes a sigset_t into old_, so a larger one would overrun the array.
static_assert(sizeof(sigset_t) <= sizeof(unsigned long) * 16, "room for a signal mask");

HeldSignals::HeldSignals() {
  InstallHandlers();
  sigset_t held;
  sigemptyset(&held);
  for (int s : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&held, s);
  sigprocmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(old_));
}

HeldSignals::~HeldSignals() { sigprocmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(old_), nullptr); }

void RegisterTemporary(const std::string& path) {
  InstallHandlers();
  // PATH_MAX counts the closing NUL, so the size() + 1 bytes copied below fit the slot.
  if (path.size() >= PATH_MAX) return;
  WithSignalsHeld([&] {
    for (int i = 0; i < kSlots; ++i) {
      if (g_used[i]) continue;
      std::memcpy(g_paths[i], path.c_str(), path.size() + 1);
      g_used[i] = 1;
      return;
    }
  });
}

void ForgetTemporary(const std::string& path) {
  WithSignalsHeld([&] {
    for (int i = 0; i < kSlots; ++i)
      if (g_used[i] && path == g_paths[i]) {
        g_used[i] = 0;
        return;
      }
  });
}

int CreateTemporaryBeside(const std::string& path, std::string& name) {
  InstallHandlers();
  std::vector<char> pattern(path.begin(), path.end());
  for (char c : std::string(".XXXXXX")) pattern.push_back(c);
  pattern.push_back('\0');
  int fd = -1;
  // Held across creation and registration: a signal in between would leave it.
  WithSignalsHeld([&] {
    // mkostemp replaces the X's in place, so the buffer must be writable and holds the real name
    // afterwards.
    fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return;
    name = pattern.data();
    for (int i = 0; i < kSlots; ++i) {
      if (g_used[i] || name.size() >= PATH_MAX) continue;
      std::memcpy(g_paths[i], name.c_str(), name.size() + 1);
      g_used[i] = 1;
      break;
    }
  });
  return fd;
}

}  // namespace standin
