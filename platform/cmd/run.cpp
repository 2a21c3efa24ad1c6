/*
 * Carries out one parsed command in this process. RunCommand points the standard descriptors at
 * their files, then hands the words to CopyCommand or to RunProgram, which turns them into host
 * paths and calls execv. Output is redirected before input, so that a complaint about the input
 * file lands in the redirected output. The redirections change the process itself, so the built-in
 * and an external program both inherit them.
 */
#include "run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "copy.h"
#include "dospaths.h"
#include "hostfs.h"

namespace os2p::cmd {
namespace {

constexpr int kNotStarted = 1;

// Standard error joins standard output only once that has its target, so
// that a failed redirection is still reported where the caller sees it.
void JoinErrorToOutput(const Command& command) {
  if (!command.errorToOutput) return;
  std::fflush(stderr);
  dup2(STDOUT_FILENO, STDERR_FILENO);
}

bool Redirect(const Command& command) {
  if (command.redirectTarget.empty()) {
    JoinErrorToOutput(command);
    return true;
  }
  std::string host;
  // Any error refuses the target, ERROR_PATH_NOT_FOUND included, whereas HostWord lets that one
  // through for a program's arguments.
  APIRET rc = os2p::fs::ToHostPath(command.redirectTarget.c_str(), host, true);
  if (rc != NO_ERROR) {
    std::fprintf(stderr, "The system cannot find the path %s.\n", command.redirectTarget.c_str());
    return false;
  }
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (command.append ? O_APPEND : O_TRUNC);
  int fd = open(host.c_str(), flags, 0666);
  if (fd < 0) {
    std::fprintf(stderr, "The file %s cannot be written: %s.\n", command.redirectTarget.c_str(),
                 std::strerror(errno));
    return false;
  }
  // Text still buffered belongs to the old target and must leave before the descriptor changes.
  std::fflush(stdout);
  if (fd != STDOUT_FILENO) {
    dup2(fd, STDOUT_FILENO);  // the duplicate does not inherit close-on-exec
    close(fd);
  }
  JoinErrorToOutput(command);
  return true;
}

bool RedirectInput(const Command& command) {
  if (command.inputSource.empty()) return true;
  std::string host;
  // Stays -1 when either the mapping or the open fails, so both end in the same message.
  int fd = -1;
  if (os2p::fs::ToHostPath(command.inputSource.c_str(), host) == NO_ERROR)
    fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::printf("The system cannot find the file %s.\n", command.inputSource.c_str());
    return false;
  }
  if (fd != STDIN_FILENO) {
    dup2(fd, STDIN_FILENO);
    close(fd);
  }
  return true;
}

int RunProgram(const Command& command) {
  const std::string& name = command.words[0].text;
  std::string program;
  if (!os2p::fs::FindProgram(name.c_str(), program)) {
    std::printf("SYS1041: The name %s is not recognized as an internal or external command.\n",
                name.c_str());
    return kNotStarted;
  }
  std::vector<std::string> args{program};
  for (size_t i = 1; i < command.words.size(); ++i) args.push_back(HostWord(command.words[i].text));
  std::vector<char*> argv;
  // These pointers reach into args, which must not change from here until execv.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  std::string directory = os2p::fs::CurrentHostDirectory();
  if (!directory.empty() && chdir(directory.c_str()) != 0) {
    std::printf("The current directory %s is not available.\n", os2p::fs::CurrentDirectory().c_str());
    return kNotStarted;
  }
  // A successful execv discards unwritten stdio buffers along with the old process image.
  std::fflush(stdout);
  execv(program.c_str(), argv.data());
  std::printf("The program %s cannot be run: %s.\n", name.c_str(), std::strerror(errno));
  return kNotStarted;
}

}  // namespace

int RunCommand(const Command& command) {
  if (!Redirect(command)) return kNotStarted;
  // Its complaint goes where the program's output would have gone.
  if (!RedirectInput(command)) {
    std::fflush(stdout);
    return kNotStarted;
  }
  // By now a redirection without a program has already created its target, or emptied it unless
  // appending.
  if (command.words.empty()) return 0;
  // Tested before any program lookup, so this word in any case means the built-in.
  if (strcasecmp(command.words[0].text.c_str(), "copy") == 0) {
    std::vector<Word> args(command.words.begin() + 1, command.words.end());
    int rc = CopyCommand(args, stdout);
    std::fflush(stdout);
    return rc;
  }
  int rc = RunProgram(command);
  std::fflush(stdout);
  return rc;
}

}  // namespace os2p::cmd
