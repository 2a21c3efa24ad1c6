/*
 * Checks the command line a program receives by starting a real child, ECHO_ARGS, and comparing
 * what it prints with the DOS paths expected. Each test sets up ScopedTestDrives first, since the
 * child inherits the environment and the working directory from this process. The program's own
 * folder serves as the installed side of P:, so its name comes back as P:\fs_echo_args.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cmdline.h"
#include "testdrives.h"

extern char** environ;

namespace {

struct ChildRun {
  int exitCode = -1;
  std::vector<std::string> lines;
};

ChildRun RunEchoArgs(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = ECHO_ARGS;
  argv.push_back(program.data());
  // argv needs writable strings, and copies must not grow once pointers into it are taken.
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipefd[2];
  EXPECT_EQ(pipe(pipefd), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  pid_t pid = 0;
  ChildRun run;
  EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go, or read would never report end of file.
  close(pipefd[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(pipefd[0]);
  int status = 0;
  // Reaped only after the pipe is drained, since a child blocked on a full pipe would never exit.
  waitpid(pid, &status, 0);
  // A child ended by a signal counts as -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    run.lines.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  return run;
}

std::string DirOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

}  // namespace

TEST(CommandLine, ProgramSeesDosPaths) {
  std::string exe = ECHO_ARGS;
  os2p::fs::ScopedTestDrives drives(DirOf(exe));
  std::string archive = drives.WriteFile('H', "Downloads/my archive.ZIP", "PK");
  drives.WriteFile('H', "Downloads/-dash.zip", "PK");
  // This sets the host's working directory, against which the child's relative arguments are
  // resolved; drives puts the old one back.
  ASSERT_EQ(chdir((drives.HostDir('H') + "/Downloads").c_str()), 0);

  ChildRun run = RunEchoArgs({archive, "my archive.ZIP", "../Downloads", "-dash.zip", "no-such-file",
                         "/proc/self", "C:\\ARC\\x.zip"});
  // The exit code is the argument count: the program name plus the seven arguments above.
  EXPECT_EQ(run.exitCode, 8);
  const std::vector<std::string> expected = {
      "P:\\fs_echo_args",
      "H:\\Downloads\\my archive.ZIP",
      "H:\\Downloads\\my archive.ZIP",  // relative to the host's working directory
      "H:\\Downloads",
      "H:\\Downloads\\-dash.zip",
      "no-such-file",   // not a file: left as it is
      "/proc/self",     // exists, but no drive holds it in this map
      "C:\\ARC\\x.zip"  // already a DOS path
  };
  EXPECT_EQ(run.lines, expected);
}

TEST(CommandLine, NoArgumentsGiveOnlyTheProgram) {
  std::string exe = ECHO_ARGS;
  os2p::fs::ScopedTestDrives drives(DirOf(exe));
  ChildRun run = RunEchoArgs({});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.lines, std::vector<std::string>{"P:\\fs_echo_args"});
}

// A long option is the option even beside a file of that name; the file is
// named with its directory. A single dash is no option: it names the file.
TEST(CommandLine, LongOptionsStayAsTypedBesideAFileOfTheirName) {
  std::string exe = ECHO_ARGS;
  os2p::fs::ScopedTestDrives drives(DirOf(exe));
  drives.WriteFile('H', "--help", "PK");
  drives.WriteFile('H', "-v", "PK");
  ASSERT_EQ(chdir(drives.HostDir('H').c_str()), 0);

  ChildRun run = RunEchoArgs({"--help", "./--help", "-v"});
  const std::vector<std::string> expected = {"P:\\fs_echo_args", "--help", "H:\\--help",
                                             "H:\\-v"};
  EXPECT_EQ(run.lines, expected);
}
