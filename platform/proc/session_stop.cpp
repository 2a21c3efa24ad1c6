// DosStopSession: a running child session is ended with everything it
// started, as the system ends a session and its processes.
#include "session_stop.h"

#include <signal.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace os2p::proc {
namespace {

// Time a stopped archiver gets to remove what it was writing.
constexpr auto kGrace = std::chrono::seconds(2);

std::mutex runningMutex;
std::map<ULONG, std::function<void()>>& Running() {
  static std::map<ULONG, std::function<void()>> running;
  return running;
}

bool IsRunning(ULONG session) {
  std::lock_guard lock(runningMutex);
  return Running().count(session) != 0;
}

}  // namespace

void NoteRunning(ULONG session, std::function<void()> stop) {
  std::lock_guard lock(runningMutex);
  Running()[session] = std::move(stop);
}

void NoteEnded(ULONG session) {
  std::lock_guard lock(runningMutex);
  Running().erase(session);
}

void StopProcessGroup(ULONG session, long pid) {
  killpg(pid_t(pid), SIGTERM);
  std::thread([session, pid] {
    const auto deadline = std::chrono::steady_clock::now() + kGrace;
    while (IsRunning(session) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Until its end is noted the group's leader is unreaped, so the group
    // cannot be another one yet.
    if (IsRunning(session)) killpg(pid_t(pid), SIGKILL);
  }).detach();
}

}  // namespace os2p::proc

using namespace os2p::proc;

APIRET APIENTRY DosStopSession(ULONG scope, ULONG idSession) {
  if (scope != STOP_SESSION_SPECIFIED && scope != STOP_SESSION_ALL)
    return ERROR_INVALID_PARAMETER;
  std::vector<std::function<void()>> stops;
  {
    std::lock_guard lock(runningMutex);
    for (auto& [session, stop] : Running())
      if (scope == STOP_SESSION_ALL || session == idSession) stops.push_back(stop);
  }
  if (stops.empty()) return ERROR_SMG_INVALID_SESSION_ID;
  for (auto& stop : stops) stop();
  return NO_ERROR;
}
