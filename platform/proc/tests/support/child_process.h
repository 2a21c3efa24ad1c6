// For tests: host processes started and watched the plain way, and waiting
// for a condition with a deadline.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace os2p::testing {

// Puts the directory of the test helper programs first on PATH, so that a
// session or the command processor finds them by name.
inline void PutTestProgramsOnPath(const std::string& dir) {
  const char* path = std::getenv("PATH");
  std::string value = dir + ":" + (path ? path : "");
  if (!path || std::string(path).rfind(dir + ":", 0) != 0) setenv("PATH", value.c_str(), 1);
}

// Polls pred until it holds or the deadline passes; returns whether it held.
inline bool WaitUntil(const std::function<bool()>& pred,
                      std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
  auto end = std::chrono::steady_clock::now() + deadline;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

inline std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Child {
  pid_t pid = -1;
  int stdinFd = -1;   // write end of the child's stdin
  int stdoutFd = -1;  // read end of the child's stdout
};

// Starts argv[0] (a host path) with this process's environment and pipes on
// its stdin and stdout.
inline Child SpawnWithPipes(const std::vector<std::string>& args) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Child child;
  if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  child.stdinFd = in[1];
  child.stdoutFd = out[0];
  return child;
}

// One line from fd, or what arrived before the deadline.
inline std::string ReadLine(int fd, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
  std::string line;
  auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return line;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, int(left.count())) <= 0) return line;
    char c;
    if (read(fd, &c, 1) != 1 || c == '\n') return line;
    line += c;
  }
}

// Waits for the child's end; returns its exit code, 128+signal, or -1.
inline int WaitChild(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Runs a program to its end with stdin on /dev/null; returns its exit code.
inline int RunToEnd(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? WaitChild(pid) : -1;
}

// Runs a program to its end and returns what it wrote on standard output.
inline std::string CaptureOutput(const std::vector<std::string>& args) {
  Child child = SpawnWithPipes(args);
  if (child.pid < 0) return "";
  close(child.stdinFd);
  std::string out;
  char buffer[4096];
  for (ssize_t got; (got = read(child.stdoutFd, buffer, sizeof buffer)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    out.append(buffer, size_t(got));
  }
  close(child.stdoutFd);
  WaitChild(child.pid);
  return out;
}

}  // namespace os2p::testing
