/*
 * Starts child programs with posix_spawnp and collects their wait statuses, either in one blocking
 * call that captures both output streams or through an object that leaves the child running. Both
 * paths build their argument arrays with the same helper and end in the same polling wait, which
 * kills a child that outlasts its deadline. A child's status can be collected just once, so the
 * running form stores it.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace install_test {
namespace {

using Clock = std::chrono::steady_clock;

// The pointers refer into the strings themselves, so texts must outlive the result and stay
// unmodified; the closing null ends the list for posix_spawnp.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// On timeout the child is killed and then reaped, so status holds the kill, not an exit. A timeout
// of 0 skips the loop and kills at once.
bool WaitWithDeadline(pid_t pid, int timeoutSeconds, int& status) {
  auto until = Clock::now() + std::chrono::seconds(timeoutSeconds);
  while (Clock::now() < until) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return true;
    if (done < 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return false;
}

}  // namespace

bool Finished::ExitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

Finished RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  int timeoutSeconds) {
  Finished result;
  int outPipe[2], errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return result;
  std::vector<std::string> args = argv, vars = env;
  std::vector<char*> a = Pointers(args), e = Pointers(vars);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, a[0], &actions, nullptr, a.data(), e.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write ends, or read would never report end of file.
  close(outPipe[1]);
  close(errPipe[1]);
  if (rc == 0) {
    // Both pipes read together, so a child filling one never blocks.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    auto until = Clock::now() + std::chrono::seconds(timeoutSeconds);
    while (open > 0 && Clock::now() < until) {
      if (poll(fds, 2, 100) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
        char buf[4096];
        ssize_t n = read(fds[i].fd, buf, sizeof buf);
        if (n > 0) {
          sinks[i]->append(buf, static_cast<size_t>(n));
        } else {
          // poll ignores a negative descriptor; the pipe itself is closed at the end.
          fds[i].fd = -1;
          --open;
        }
      }
    }
    // Whole seconds are cut down: 2.9 left gives 2, and 0.4 or an overrun gives the minimum of 1.
    auto left = std::chrono::duration_cast<std::chrono::seconds>(until - Clock::now()).count();
    WaitWithDeadline(pid, static_cast<int>(left > 1 ? left : 1), result.status);
  }
  close(outPipe[0]);
  close(errPipe[0]);
  return result;
}

Running::~Running() {
  int status;
  if (pid_ > 0) WaitEnd(0, status);
}

bool Running::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::string& errFile) {
  std::vector<std::string> args = argv, vars = env;
  std::vector<char*> a = Pointers(args), e = Pointers(vars);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int rc = posix_spawnp(&pid_, a[0], &actions, nullptr, a.data(), e.data());
  posix_spawn_file_actions_destroy(&actions);
  // After a failed spawn the pid is unspecified; 0 keeps WaitEnd and the destructor from
  // signalling it.
  if (rc != 0) pid_ = 0;
  return rc == 0;
}

bool Running::Alive() {
  if (pid_ <= 0 || ended_) return false;
  // This call reaps an ended child, so status_ keeps the result for a later WaitEnd.
  if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
  return !ended_;
}

bool Running::WaitEnd(int timeoutSeconds, int& status) {
  if (pid_ <= 0) return false;
  bool ended = ended_ || WaitWithDeadline(pid_, timeoutSeconds, status_);
  status = status_;
  // The system may reuse a reaped pid, so it is forgotten; a second WaitEnd returns false and
  // leaves status untouched.
  pid_ = 0;
  ended_ = false;
  return ended;
}

}  // namespace install_test
