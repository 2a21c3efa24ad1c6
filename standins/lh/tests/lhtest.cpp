/*
 * Runs child processes for the tests and gives them scratch directories, file contents and sorted
 * snapshots of directory trees. The two runners that collect output drain a pipe to its end and
 * only then reap the child. A program started without waiting yields a pid instead, which must
 * later go to the waiting function, or the child stays a zombie.
 */
#include "lhtest.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace lhtest {

Result RunProgram(const std::vector<std::string>& argv, const fs::path& cwd, bool dropStderr) {
  int pipefd[2];
  // Close-on-exec keeps the original pipe ends out of the program; the copies made on 1 and 2 do
  // not carry the flag and so survive exec.
  if (::pipe2(pipefd, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
  if (dropStderr)
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  else
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<char*> args;
  // The pointers lead into argv's own strings, so argv must outlive the spawn call.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipefd[1]);
  Result result;
  // The code stays -1 here, as it also is after death by a signal; only the output text tells the
  // two apart.
  if (rc != 0) {
    ::close(pipefd[0]);
    result.output = "cannot start " + argv[0];
    return result;
  }
  char buf[65536];
  // The parent has closed its write end, so reading ends once no process holds the pipe open.
  // Waiting for the child before draining would hang when it writes more than the pipe holds.
  for (;;) {
    ssize_t n = ::read(pipefd[0], buf, sizeof buf);
    if (n <= 0) break;
    result.output.append(buf, static_cast<size_t>(n));
  }
  ::close(pipefd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Forks because posix_spawn has no attribute for resource limits. execv does not search PATH and
// runs after chdir, so a relative argv[0] is taken from cwd. A failed chdir or exec shows up as
// exit code 127, not -1.
Result RunProgramWithFileLimit(const std::vector<std::string>& argv, const fs::path& cwd, size_t limit) {
  int pipefd[2];
  if (::pipe2(pipefd, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  // Built before the fork, so that the child allocates nothing between fork and exec.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(pipefd[1], 1);
    ::dup2(pipefd[1], 2);
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    // Soft and hard limit are equal, so an unprivileged program cannot raise its own. The limit
    // and the ignored signal both carry over exec.
    struct rlimit rl = {limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    // A write past the limit then fails with EFBIG instead of killing the program.
    ::signal(SIGXFSZ, SIG_IGN);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipefd[1]);
  Result result;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(pipefd[0], buf, sizeof buf);
    if (n <= 0) break;
    result.output.append(buf, static_cast<size_t>(n));
  }
  ::close(pipefd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

int StartProgram(const std::vector<std::string>& argv, const fs::path& cwd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Actions run in the order added: 1 must already be /dev/null when it is copied to 2.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The stop signals as a user's shell leaves them, even when this test runs
  // where they are ignored (a background job of a script ignores SIGINT).
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&defaults, s);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // Blocked signals pass through exec as well, and would hold a stop signal back.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  // Without these flags the spawn ignores both sets.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

// Returns the raw status, so that a caller can tell an exit from a death by signal with the WIF
// macros.
int WaitForProgram(int pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

std::string LhProgram() { return std::string(OS2_BIN_DIR) + "/lh"; }
std::string SeProgram() { return std::string(OS2_BIN_DIR) + "/SE.EXE"; }

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so it needs a writable string.
  std::string tmpl = (fs::temp_directory_path() / "lhtest-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // Errors go into ec, because an exception leaving a destructor would end the test program.
  std::error_code ec;
  // Tests make read-only directories; give them back their write bit first.
  for (auto it = fs::recursive_directory_iterator(path_, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The same size and seed give the same bytes, so a test can call this again to get the expected
// contents.
std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(size, '\0');
  for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

std::vector<std::pair<std::string, std::string>> TreeOf(const fs::path& root) {
  std::vector<std::pair<std::string, std::string>> tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    std::string rel = fs::relative(it->path(), root).string();
    // Links are tested first because is_directory follows them: a link to a directory would
    // otherwise be listed as a directory.
    if (it->is_symlink()) tree.emplace_back(rel, "-> " + fs::read_symlink(it->path()).string());
    else if (it->is_directory()) tree.emplace_back(rel + "/", "");
    else tree.emplace_back(rel, ReadFile(it->path()));
  }
  // Directory iteration has no fixed order; sorting lets two trees be compared with ==.
  std::sort(tree.begin(), tree.end());
  return tree;
}

}  // namespace lhtest
