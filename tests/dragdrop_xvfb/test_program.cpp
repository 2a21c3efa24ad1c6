/*
 * Runs a helper program as a child process and learns what it does by reading its report file.
 * Start empties that file and spawns the child; the waiting and searching methods reread the file
 * from the beginning on each look, so they keep no read position and an old line goes on matching.
 * A positive pid_ marks a child not yet reaped, and both Running and the destructor depend on it.
 */
#include "test_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <thread>

namespace dragdrop_xvfb {

TestProgram::~TestProgram() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

bool TestProgram::Start(const std::string& program, const std::vector<std::string>& args,
                        const std::vector<std::string>& environment,
                        const std::string& reportFile, std::string& error) {
  report_ = reportFile;
  // Emptied before the spawn, so a "ready" left by an earlier run under the same name cannot
  // satisfy a wait.
  std::ofstream(report_, std::ios::trunc).close();
  std::vector<std::string> text{program};
  text.insert(text.end(), args.begin(), args.end());
  // These arrays hold bare pointers into text and env, so both vectors must be complete before the
  // loops and stay alive until posix_spawn returns.
  std::vector<char*> argv, envp;
  for (auto& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = environment;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // After a failed spawn the content of pid_ is unspecified; zero keeps the destructor from
    // signalling some unrelated process.
    pid_ = 0;
    error = "cannot start " + program;
    return false;
  }
  return true;
}

std::vector<std::string> TestProgram::Lines() const {
  std::vector<std::string> lines;
  std::ifstream in(report_);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool TestProgram::HasLine(const std::function<bool(const std::string&)>& wanted) const {
  for (const std::string& line : Lines()) {
    if (wanted(line)) return true;
  }
  return false;
}

bool TestProgram::WaitForLine(const std::function<bool(const std::string&)>& wanted,
                              std::chrono::steady_clock::duration deadline) const {
  auto until = std::chrono::steady_clock::now() + deadline;
  do {
    if (HasLine(wanted)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < until);
  // One last look, for a line that came during the final sleep.
  return HasLine(wanted);
}

bool TestProgram::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    // waitpid has reaped the child, so its number may be reused; forgetting it stops the
    // destructor from signalling it.
    pid_ = 0;
    return false;
  }
  return true;
}

}  // namespace dragdrop_xvfb
