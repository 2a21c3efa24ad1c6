// A DOS session as one headless DOSBox run (see vdm.h).
#include "vdm.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "dosboxconf.h"
#include "hostfs.h"
#include "hostlookup.h"
#include "vdmrun_image.h"

// POSIX leaves this declaration to the program. StartDosbox copies the list to build the child's
// environment.
extern char** environ;

namespace os2p::dos {
namespace {

namespace stdfs = std::filesystem;

constexpr int kDefaultTimeLimit = 600;
// The tail area of a DOS program prefix is 128 bytes: a count byte, the tail and a closing CR,
// which leaves 126.
constexpr size_t kMaxTail = 126;
constexpr size_t kMaxDosPath = 127;

// Directories carry execute bits too, so access alone would accept one; stat follows links, so a
// link to a program counts.
bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A set OS2_DOSBOX is final: when it names no executable file, PATH is not tried. On failure path
// may hold the last candidate, so it means something only when the result is true.
bool FindDosbox(std::string& path, std::string& why) {
  if (const char* configured = std::getenv("OS2_DOSBOX"); configured && *configured) {
    path = configured;
    if (IsExecutableFile(path)) return true;
    why = "DOSBox was not found at " + path + " (OS2_DOSBOX): DOS programs cannot run.";
    return false;
  }
  const char* search = std::getenv("PATH");
  std::stringstream dirs(search ? search : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    path = dir + "/dosbox";
    if (IsExecutableFile(path)) return true;
  }
  why = "DOSBox (the program \"dosbox\") is not installed: DOS programs cannot run.";
  return false;
}

int TimeLimit(const VdmRequest& request) {
  return request.timeLimitSeconds > 0 ? request.timeLimitSeconds : SessionTimeLimitSeconds();
}

std::vector<VdmMount> DriveMounts() {
  std::vector<VdmMount> mounts;
  for (const fs::Drive& drive : fs::Drives()) {
    // An overlay drive is mounted on its installed side, where the programs
    // are; DOSBox cannot merge two directories into one drive.
    mounts.push_back({drive.letter, drive.root});
  }
  return mounts;
}

// The first dot splits the name, so a second one lands in ext and is refused: "A.B.C" gives base
// "A" and ext "B.C". "TOOLS.V1" passes, while "Program Files" fails on its length and its blank.
bool Valid83Component(const std::string& part) {
  const size_t dot = part.find('.');
  const std::string base = part.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : part.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos)
    return false;
  // Without the cast, bytes above 127 would be negative where char is signed and be refused as
  // control characters. The first test also catches a NUL, which strchr would find as the end of
  // its list.
  for (char c : part)
    if (static_cast<unsigned char>(c) <= 32 || std::strchr("\"*+,/:;<=>?[]|%", c)) return false;
  return true;
}

// Wants a full path with drive and backslash. "C:\" alone has no components and passes; a doubled
// backslash gives an empty component and fails.
bool Valid83Path(const std::string& dosPath) {
  if (dosPath.size() < 3 || dosPath[1] != ':' || dosPath[2] != '\\') return false;
  std::stringstream parts(dosPath.substr(3));
  for (std::string part; std::getline(parts, part, '\\');)
    if (!Valid83Component(part)) return false;
  return true;
}

// The DOS PATH of a session: the personality's program directory and the
// host PATH, each where a drive holds it under names DOS can reach.
std::string DefaultDosPath() {
  // The system directory comes first, so its programs are found before others of the same name
  // along the host PATH.
  std::vector<std::string> hostDirs{fs::SystemDir()};
  const char* search = std::getenv("PATH");
  std::stringstream dirs(search ? search : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty()) hostDirs.push_back(dir);
  std::string path;
  for (const std::string& hostDir : hostDirs) {
    std::string dosDir;
    if (!fs::ToDosPath(hostDir, dosDir) || !Valid83Path(dosDir)) continue;
    // Stops at the first directory that does not fit instead of skipping it, so the result is a
    // leading part of the search order. The 1 stands for the semicolon.
    if (path.size() + dosDir.size() + 1 > 255) break;
    if (!path.empty()) path += ';';
    path += dosDir;
  }
  return path;
}

// The '=' must follow the name directly: "Path=C:\" matches PATH, "PATHX=1" does not. The size
// test comes first so that the index is inside the entry.
bool HasName(const std::vector<std::string>& environment, const std::string& name) {
  for (const std::string& entry : environment)
    if (entry.size() > name.size() && entry[name.size()] == '=' &&
        strncasecmp(entry.c_str(), name.c_str(), name.size()) == 0)
      return true;
  return false;
}

bool EndsWithBat(const std::string& program) {
  return program.size() >= 4 && strcasecmp(program.c_str() + program.size() - 4, ".BAT") == 0;
}

// Turns the request into everything the run's files are written from, without touching the disk
// for the run or starting anything. When it returns false the plan is only partly filled and must
// not be used.
bool MakePlan(const VdmRequest& request, VdmPlan& plan, std::string& error) {
  for (VdmMount mount : request.mounts.empty() ? DriveMounts() : request.mounts) {
    mount.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(mount.letter)));
    // Unusable drives are left out without an error. Z: is among them because DOSBox keeps it for
    // itself.
    if (mount.letter < 'A' || mount.letter >= 'Z' || !MountableHostDir(mount.hostDir)) continue;
    plan.mounts.push_back(mount);
  }
  // Has to follow the loop, since the letter must differ from those of the mounts that were kept.
  plan.runLetter = FreeRunLetter(plan.mounts);
  if (plan.runLetter == 0) {
    error = "No drive letter is free for the DOS session.";
    return false;
  }
  plan.directory = request.directory.empty() ? fs::CurrentDirectory() : request.directory;
  plan.environment = request.environment;
  // A PATH given by the caller wins, in whatever case its name is written.
  if (!HasName(plan.environment, "PATH")) plan.environment.push_back("PATH=" + DefaultDosPath());
  plan.settings = request.settings;

  std::string program = request.program;
  // A name without a drive is completed from the plan's directory. In C:\WORK, "A.COM" becomes
  // "C:\WORK\A.COM" and "\A.COM" becomes "C:\A.COM".
  if (program.find(':') == std::string::npos && !plan.directory.empty()) {
    if (program.empty() || program[0] != '\\') {
      std::string dir = plan.directory;
      if (dir.back() != '\\') dir += '\\';
      program = dir + program;
    } else {
      program = plan.directory.substr(0, 2) + program;
    }
  }
  if (EndsWithBat(program)) {
    // A batch file runs under the command processor, like DOS itself does.
    plan.tail = "/C " + program + (request.inputs.empty() ? "" : " " + request.inputs);
    // The batch file's path has moved into the tail and counts towards its limit: C:\GO.BAT with
    // "a b" gives "/C C:\GO.BAT a b", 16 of the 126 characters.
    plan.program = "Z:\\COMMAND.COM";
  } else {
    plan.program = program;
    plan.tail = request.inputs;
  }
  // Checked once tail and program are final, so a line break in a batch file's path is caught as
  // well.
  for (char c : plan.tail + plan.program) {
    if (c == '\r' || c == '\n' || c == '\0') {
      error = "A DOS command line cannot hold a line break.";
      return false;
    }
  }
  if (plan.program.size() > kMaxDosPath) {
    error = "The DOS program's path is too long: " + plan.program;
    return false;
  }
  if (plan.tail.size() > kMaxTail) {
    error = "The command line is too long for a DOS program (" +
            std::to_string(plan.tail.size()) + " characters, at most 126).";
    return false;
  }
  return true;
}

bool WriteFile(const stdfs::path& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

bool WriteText(const stdfs::path& path, const std::string& text) {
  return WriteFile(path, text.data(), text.size());
}

// A file DOS wrote, whatever case it gave the name.
std::string ReadFileCaseBlind(const stdfs::path& dir, const std::string& name) {
  // No such file gives an empty text, which RunVdm hands to the parser like any other result.
  std::optional<std::string> found = dosrules::FindEntry(dir.string(), name);
  if (!found) return {};
  std::ifstream in(dir / *found, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The run's own folder, removed with everything in it when the run is over.
class RunFolder {
 public:
  RunFolder() {
    std::string base = (std::getenv("TMPDIR") && *std::getenv("TMPDIR")) ? std::getenv("TMPDIR") : "/tmp";
    std::string pattern = base + "/os2vdm.XXXXXX";
    // mkdtemp writes the chosen name into the pattern and makes the folder for this user only. On
    // failure path_ stays empty, which RunVdm checks.
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~RunFolder() {
    // The error_code form keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    if (!path_.empty()) stdfs::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Starts DOSBox with the run's configuration; everything the child needs is
// prepared before fork, so the child only redirects and executes.
pid_t StartDosbox(const std::string& dosbox, const std::string& folder) {
  const std::string conf = folder + "/dosbox.conf";
  const std::string log = folder + "/dosbox.log";
  const std::string home = folder + "/home";
  mkdir(home.c_str(), 0700);

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    // The old entries are dropped, not just followed by new ones, because a lookup usually takes
    // the first of two equal names. DISPLAY gets no replacement, as the dummy video driver needs
    // no display.
    if (!std::strncmp(*e, "HOME=", 5) || !std::strncmp(*e, "SDL_VIDEODRIVER=", 16) ||
        !std::strncmp(*e, "SDL_AUDIODRIVER=", 16) || !std::strncmp(*e, "DISPLAY=", 8))
      continue;
    env.push_back(*e);
  }
  // DOSBox keeps its own settings below HOME: a private HOME keeps the
  // user's ~/.dosbox out of reach, for reading and for writing.
  env.push_back("HOME=" + home);
  env.push_back("SDL_VIDEODRIVER=dummy");
  env.push_back("SDL_AUDIODRIVER=dummy");
  std::vector<char*> envp;
  // These pointers lead into the strings of env, so env must not change from here until the exec.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::string arg0 = dosbox, argConf = "-conf", argConfPath = conf;
  char* argv[] = {arg0.data(), argConf.data(), argConfPath.data(), nullptr};

  // Close-on-exec applies to these descriptors but not to the copies dup2 makes, so DOSBox ends up
  // with 0, 1 and 2 alone.
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // Taken before the fork so that the child can tell whether its parent is still the same.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // DOSBox ends with the thread that watches it: a program or test that
    // is stopped (or crashes) must not leave a DOSBox spinning at full speed
    // with nobody to enforce its time limit.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
    if (in >= 0) dup2(in, 0);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    if (chdir(folder.c_str()) != 0) _exit(127);
    // Closes what the host program had open without close-on-exec, so DOSBox cannot hold its files
    // or pipes open.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    execve(argv[0], argv, envp.data());
    // Reached only when execve failed. _exit skips the exit handlers and buffers copied from the
    // parent, and the 127 appears in RunVdm's error text.
    _exit(127);
  }
  if (in >= 0) close(in);
  if (out >= 0) close(out);
  return pid;
}

// Waits for DOSBox to end, at most until the deadline; false when it was
// stopped there.
bool WaitOrStop(pid_t pid, int seconds, int& status) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    // A wait that fails for another reason than an interruption also counts as ended, with status
    // left as the caller set it. The wait is tried before the deadline is tested, so a DOSBox that
    // has just ended is not reported as stopped.
    if (done == pid || (done < 0 && errno != EINTR)) return true;
    if (std::chrono::steady_clock::now() >= deadline) {
      // The process has not been reaped yet, so the number is still its own even if it ended a
      // moment ago. The blocking wait then reaps it, leaving no zombie.
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

// Only sends the signal; the wait inside RunVdm reaps the process. The number must come from a run
// still going on, since it can be reused after that.
void StopVdm(long pid) { kill(pid_t(pid), SIGKILL); }

int SessionTimeLimitSeconds() {
  for (const char* name : {"OS2_SESSION_TIMELIMIT", "OS2_DOS_TIMELIMIT"}) {
    if (const char* text = std::getenv(name)) {
      // Text that is not a number gives 0 and, like a negative value, is passed over: "abc" in the
      // first variable and "30" in the second give 30.
      int seconds = std::atoi(text);
      if (seconds > 0) return seconds;
    }
  }
  return kDefaultTimeLimit;
}

bool VdmAvailable(std::string& why) {
  std::string dosbox;
  return FindDosbox(dosbox, why);
}

// Finds DOSBox, plans the run, writes its files, starts DOSBox and waits, then reads what the
// loader left behind. Each step that fails sets error and returns -1.
int RunVdm(const VdmRequest& request, std::string& error) {
  std::string dosbox;
  if (!FindDosbox(dosbox, error)) return -1;
  VdmPlan plan;
  if (!MakePlan(request, plan, error)) return -1;

  // Lives until RunVdm returns, so the result can still be read after DOSBox has ended, and each
  // return from here on removes the folder.
  RunFolder folder;
  if (folder.Path().empty()) {
    error = std::string("Cannot make a folder for the DOS session: ") + std::strerror(errno);
    return -1;
  }
  // Set before the files below are generated, because they are made from the finished plan.
  plan.runHostDir = folder.Path();
  const stdfs::path dir = folder.Path();
  if (!WriteFile(dir / kLoaderName, kVdmRunImage, kVdmRunImageSize) ||
      !WriteText(dir / kBatchName, RunBatch(plan)) ||
      !WriteText(dir / kRequestName, LoaderRequest(plan)) ||
      !WriteText(dir / kInputName, "") ||
      !WriteText(dir / "dosbox.conf", DosboxConfig(plan))) {
    error = "Cannot write the files of the DOS session in " + folder.Path() + ".";
    return -1;
  }

  const pid_t pid = StartDosbox(dosbox, folder.Path());
  if (pid < 0) {
    error = std::string("Cannot start DOSBox: ") + std::strerror(errno);
    return -1;
  }
  // Called on this thread before the wait begins, so the time limit starts to count only when it
  // returns.
  if (request.onStarted) request.onStarted(pid);
  int status = 0;
  const int seconds = TimeLimit(request);
  if (!WaitOrStop(pid, seconds, status)) {
    error = "The DOS session was stopped: " + request.program + " did not end within " +
            std::to_string(seconds) + " seconds.";
    return -1;
  }

  int loadError = 0;
  const std::string result = ReadFileCaseBlind(dir, kResultName);
  // The loader's word comes before DOSBox's own exit status: 0 or more is the program's exit code,
  // and otherwise a nonzero loadError is DOS's reason. With neither, the status below is the only
  // clue.
  const int code = ParseLoaderResult(result, loadError);
  if (code >= 0) return code;
  if (loadError != 0) {
    error = "The DOS program " + plan.program + " could not be started (DOS error " +
            std::to_string(loadError) + ").";
  } else {
    error = "DOSBox ended without running the DOS program " + plan.program;
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
      error += " (DOSBox exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    else if (WIFSIGNALED(status))
      error += " (DOSBox ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    error += ".";
  }
  return -1;
}

}  // namespace os2p::dos
