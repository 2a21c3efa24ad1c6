/*
 * Starts a child with posix_spawn and waits for its end on a separate thread. SpawnHost collects
 * file actions and attributes, builds the argument and environment arrays and hands back a pid;
 * WatchHost takes that pid, reaps the child and turns its wait status into a result code.
 */
#include "host_session.h"

#include "errors.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "os2.h"

namespace os2p::proc {

namespace {

// The pointers lead into the strings' own buffers, so the source vector must outlive the result
// unchanged. The closing null ends the array for posix_spawn.
std::vector<char*> Pointers(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (const auto& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace

APIRET SpawnHost(const HostLaunch& launch, long& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);

  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!launch.directory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, launch.directory.c_str());
  // The program's own descriptors (profiles, queue names, sockets) stay ours.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // Ignored signals stay ignored across exec, so these are set back to their default action.
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGHUP}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // A session of its own has no terminal to prompt on.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

  auto argv = Pointers(launch.argv);
  auto envp = Pointers(launch.environment);
  pid_t child = 0;
  int rc = posix_spawn(&child, launch.path.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns its error number directly; pid is left untouched on failure.
  if (rc != 0) return os2p::fs::ErrorFromErrno(rc);
  pid = child;
  return NO_ERROR;
}

void WatchHost(long pid, std::function<void(USHORT)> onEnd) {
  std::thread([pid, onEnd = std::move(onEnd)] {
    int status = 0;
    while (waitpid(pid_t(pid), &status, 0) < 0 && errno == EINTR) {
    }
    // An exit code passes through as it is; death by signal 9 gives 128 + 9 = 137.
    USHORT result = 0;
    if (WIFEXITED(status))
      result = USHORT(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
      result = USHORT(128 + WTERMSIG(status));
    onEnd(result);
  }).detach();
}

}  // namespace os2p::proc
