// DosStopSession: a running child session is ended with everything it
// started, as the system ends a session and its processes. No child outlives
// the process: the process groups still running at its exit are ended too.
#include "session_stop.h"

#include <signal.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace os2p::proc {
namespace {

// Time a stopped archiver gets to remove what it was writing.
constexpr auto kGrace = std::chrono::seconds(2);

struct Running {
  std::function<void()> stop;
  long processGroup = 0;
};

// Kept to the very end of the process: watching threads may still note an
// end while it exits.
std::mutex& runningMutex = *new std::mutex;
std::condition_variable& runningChanged = *new std::condition_variable;
std::map<ULONG, Running>& RunningSessions() {
  static auto* running = new std::map<ULONG, Running>;
  return *running;
}

std::vector<long> RunningGroups() {
  std::lock_guard lock(runningMutex);
  std::vector<long> groups;
  for (auto& [session, running] : RunningSessions())
    if (running.processGroup > 0) groups.push_back(running.processGroup);
  return groups;
}

// At the process's exit: the groups still running get the grace time, then
// they are killed. Their watching threads still note their ends meanwhile.
void EndGroupsAtExit() {
  std::vector<long> groups = RunningGroups();
  if (groups.empty()) return;
  for (long group : groups) killpg(pid_t(group), SIGTERM);
  WaitForAllSessionsEnd(std::chrono::duration_cast<std::chrono::milliseconds>(kGrace));
  for (long group : RunningGroups()) killpg(pid_t(group), SIGKILL);
}

}  // namespace

void NoteRunning(ULONG session, std::function<void()> stop, long processGroup) {
  static std::once_flag atExit;
  if (processGroup > 0) std::call_once(atExit, [] { std::atexit(EndGroupsAtExit); });
  std::lock_guard lock(runningMutex);
  RunningSessions()[session] = {std::move(stop), processGroup};
}

void NoteEnded(ULONG session) {
  {
    std::lock_guard lock(runningMutex);
    RunningSessions().erase(session);
  }
  runningChanged.notify_all();
}

bool WaitForSessionEnd(ULONG session, std::chrono::milliseconds within) {
  std::unique_lock lock(runningMutex);
  return runningChanged.wait_for(lock, within,
                                 [&] { return RunningSessions().count(session) == 0; });
}

bool WaitForAllSessionsEnd(std::chrono::milliseconds within) {
  std::unique_lock lock(runningMutex);
  return runningChanged.wait_for(lock, within, [] { return RunningSessions().empty(); });
}

void StopProcessGroup(ULONG session, long pid) {
  killpg(pid_t(pid), SIGTERM);
  std::thread([session, pid] {
    // Until its end is noted the group's leader is unreaped, so the group
    // cannot be another one yet.
    if (!WaitForSessionEnd(session, kGrace)) killpg(pid_t(pid), SIGKILL);
  }).detach();
}

void StopAllSessions() {
  std::vector<std::function<void()>> stops;
  {
    std::lock_guard lock(runningMutex);
    for (auto& [session, running] : RunningSessions()) stops.push_back(running.stop);
  }
  for (auto& stop : stops) stop();
}

void LimitSessionTime(ULONG session, const std::string& program, int seconds) {
  std::thread([session, program, seconds] {
    if (WaitForSessionEnd(session, std::chrono::seconds(seconds))) return;
    std::function<void()> stop;
    {
      std::lock_guard lock(runningMutex);
      auto it = RunningSessions().find(session);
      if (it == RunningSessions().end()) return;
      stop = it->second.stop;
    }
    std::fprintf(stderr, "Session %u: %s did not end within %d seconds and was stopped.\n",
                 unsigned(session), program.c_str(), seconds);
    stop();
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
    for (auto& [session, running] : RunningSessions())
      if (scope == STOP_SESSION_ALL || session == idSession) stops.push_back(running.stop);
  }
  if (stops.empty()) return ERROR_SMG_INVALID_SESSION_ID;
  for (auto& stop : stops) stop();
  return NO_ERROR;
}
