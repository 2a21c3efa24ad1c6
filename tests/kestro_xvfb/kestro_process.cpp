/*
 * Runs a program in a directory tree of its own and follows it from spawn to collection. The
 * constructor makes the tree, Start spawns the program with an environment pointing into it, and
 * WaitListed, WaitExit or Kill then observe or end that run. The list files on C: are followed
 * through inotify or stat, and both ways fill the same times_, where a negative value means not
 * seen. pid_ carries the state of a run: above zero from a successful Start until Collect has
 * taken the exit status, and Start refuses a new run until then.
 */
#include "kestro_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace kestro_xvfb {
namespace {

// A root in the drive map may not hold the map's own separators as they are.
std::string DriveRoot(const std::string& path) {
  std::string out;
  for (char c : path) {
    // The percent sign is escaped too, so that an escape stays distinguishable from the same text
    // in a path. One pass over the input never escapes its own output: "/a;50%" becomes
    // "/a%3B50%25".
    if (c == '%') out += "%25";
    else if (c == ';') out += "%3B";
    else if (c == '|') out += "%7C";
    else out += c;
  }
  return out;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Every variable this run sets is dropped from the inherited environment.
bool Overridden(const char* entry) {
  static const char* const names[] = {
      "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "OS2_DRIVES", "OS2_QUEUES", "OS2_CURDIR",
      "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"};
  for (const char* name : names) {
    size_t n = strlen(name);
    // The '=' must follow at once, so HOME does not match HOMEPAGE=x. Reading entry[n] is within
    // the string, because n characters have matched before it.
    if (strncmp(entry, name, n) == 0 && entry[n] == '=') return true;
  }
  return false;
}

}  // namespace

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", seconds);
  return text;
}

KestroProcess::KestroProcess(Watch watch) : mode_(watch) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestro-xvfb.XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real path afterwards. A constructor
  // has no result to report failure with, hence the abort.
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  root_ = pattern;
  for (const char* folder : {"C", "H", "R", "P", "queues", "home", "home/.local/share",
                             "home/.config", "home/.cache", "run", "tmp"}) {
    std::filesystem::create_directories(root_ + "/" + folder);
  }
  // XDG_RUNTIME_DIR is expected to be accessible to its owner only.
  chmod((root_ + "/run").c_str(), 0700);
  WatchListFiles();
}

// Watches the folder rather than the files, which do not exist yet. On failure watch_ stays -1,
// which WaitListed reports as an error in Events mode.
void KestroProcess::WatchListFiles() {
  if (mode_ != Watch::Events) return;
  watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch_ >= 0 &&
      inotify_add_watch(watch_, HostDir('C').c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_DELETE) < 0) {
    close(watch_);
    watch_ = -1;
  }
}

// Counts the programs started beside another, for their output files' names.
static int programsBeside = 0;

// Borrows the tree of first, which must therefore outlive this object. defaultMap_ is copied here,
// so a later UseDefaultDriveMap on first does not reach this one. The tag keeps output apart: the
// first such program writes "stderr-1.txt" beside "stderr.txt".
KestroProcess::KestroProcess(const KestroProcess& first, Watch watch)
    : root_(first.root_), ownsRoot_(false), outputTag_("-" + std::to_string(++programsBeside)),
      defaultMap_(first.defaultMap_), mode_(watch) {
  WatchListFiles();
}

KestroProcess::~KestroProcess() {
  // A program still running is ended before the tree it works in is removed.
  if (pid_ > 0) {
    ExitInfo ignored;
    Kill(ignored);
  }
  if (watch_ >= 0) close(watch_);
  if (!ownsRoot_) return;
  std::error_code ignored;
  // The error_code overload reports failure without throwing, as a destructor must not throw.
  std::filesystem::remove_all(root_, ignored);
}

std::string KestroProcess::OutputFile(const char* name) const {
  return root_ + "/" + name + outputTag_ + ".txt";
}

std::string KestroProcess::HostDir(char letter) const {
  if (!defaultMap_) return root_ + "/" + letter;
  std::string data = root_ + "/home/.local/share/kestro";
  switch (letter) {
    case 'C': return data + "/drive_c";
    case 'H': return root_ + "/home";
    case 'P': return data + "/program";
    default: return "/";
  }
}

bool KestroProcess::WriteProfile(
    const std::vector<std::pair<std::string, std::string>>& keys) const {
  // With the default map this folder does not exist until it is made here.
  std::filesystem::create_directories(HostDir('P'));
  std::ofstream out(HostDir('P') + "/Kestro.ini", std::ios::binary);
  out << "; OS/2 private profile\n[Kestro]\n";
  for (const auto& [key, value] : keys) out << key << "=" << value << "\n";
  out << ";end\n";
  return static_cast<bool>(out);
}

std::vector<std::string> KestroProcess::Environment(const std::string& programDir,
                                                    const std::string& display) const {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    // Dropping the inherited entries avoids duplicates, of which getenv would typically find the
    // earlier, inherited one. It also leaves DISPLAY unset when display is empty.
    if (!Overridden(*e)) env.emplace_back(*e);
  }
  std::string home = root_ + "/home";
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  env.push_back("QT_QPA_PLATFORM=xcb");
  if (!defaultMap_) {
    // P: gets two roots joined by '|', the program's folder first and this run's own P folder
    // second. Each root is escaped separately, so the separators added here stay bare.
    env.push_back("OS2_DRIVES=C=" + DriveRoot(HostDir('C')) + ";H=" + DriveRoot(HostDir('H')) +
                  ";P=" + DriveRoot(programDir) + "|" + DriveRoot(HostDir('P')) +
                  ";R=" + DriveRoot(HostDir('R')));
    env.push_back("OS2_CURDIR=C:\\");
  }
  env.push_back("OS2_QUEUES=" + root_ + "/queues");
  env.push_back("HOME=" + home);
  env.push_back("XDG_DATA_HOME=" + home + "/.local/share");
  env.push_back("XDG_CONFIG_HOME=" + home + "/.config");
  env.push_back("XDG_CACHE_HOME=" + home + "/.cache");
  env.push_back("XDG_RUNTIME_DIR=" + root_ + "/run");
  env.push_back("TMPDIR=" + root_ + "/tmp");
  return env;
}

bool KestroProcess::Start(const std::string& program, const std::vector<std::string>& args,
                          const std::string& display, std::string& error) {
  if (pid_ > 0) {
    error = "the program still runs";
    return false;
  }
  // A run after another starts from nothing seen.
  if (watch_ >= 0) ReadWatchEvents();
  // Cleared after the leftover events are read, because ReadWatchEvents records them in these same
  // fields.
  times_ = ListingTimes{};
  listDeleted_ = captureDeleted_ = captureSeen_ = false;

  std::vector<std::string> env = Environment(DirectoryOf(program), display);
  std::vector<char*> envp;
  // envp and argv only point into the strings of env and argvText, so those vectors must stay
  // unchanged until posix_spawn returns.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<std::string> argvText{program};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, OutputFile("stdout").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, OutputFile("stderr").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, (defaultMap_ ? HostDir('H') : HostDir('C')).c_str());
  // Taken before the spawn, so that no step of the new program can get a negative time, which
  // would mean not seen.
  started_ = Clock::now();
  int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself instead of setting errno. pid_ is unspecified
  // after a failure and is put back to "no program".
  if (rc != 0) {
    pid_ = 0;
    error = "cannot start " + program + ": " + strerror(rc);
    return false;
  }
  return true;
}

double KestroProcess::SecondsSinceStart() const {
  return std::chrono::duration<double>(Clock::now() - started_).count();
}

// Empties the non-blocking descriptor and returns once a read yields nothing. Events from one read
// share one time, so steps close together may show equal times.
void KestroProcess::ReadWatchEvents() {
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    ssize_t n = read(watch_, buffer, sizeof buffer);
    if (n <= 0) return;
    double now = SecondsSinceStart();
    for (char* p = buffer; p < buffer + n;) {
      auto* event = reinterpret_cast<inotify_event*>(p);
      // Records vary in length: a fixed header followed by len bytes of padded name.
      p += sizeof(inotify_event) + event->len;
      std::string name = event->len ? event->name : "";
      bool capture = name == "fv.cap", list = name == "fv.lst";
      auto first = [now](double& when) {
        if (when < 0) when = now;
      };
      if (event->mask & IN_CREATE) {
        if (capture) first(times_.captureCreated);
        if (list) first(times_.listCreated);
      }
      if (event->mask & IN_CLOSE_WRITE) {
        // Later closes move this time on until the list file appears. With closes at 0.2 s and 0.5
        // s and the list created at 0.6 s, 0.5 stays.
        if (capture && times_.listCreated < 0) times_.captureWritten = now;
        if (list) times_.listWritten = now;
      }
      if (event->mask & IN_DELETE) {
        if (capture) captureDeleted_ = true;
        if (list) listDeleted_ = true;
        // Both deletions are needed, in either order; the time is that of the later one.
        if (captureDeleted_ && listDeleted_) first(times_.listLoaded);
      }
    }
  }
}

void KestroProcess::PollFiles() {
  struct stat st {};
  bool capture = stat((HostDir('C') + "/fv.cap").c_str(), &st) == 0;
  bool list = stat((HostDir('C') + "/fv.lst").c_str(), &st) == 0;
  double now = SecondsSinceStart();
  if (capture && times_.captureCreated < 0) times_.captureCreated = now;
  if (list && times_.listCreated < 0) times_.listCreated = now;
  // Remembers that the capture file existed, since absent files alone could also mean that the
  // listing has not begun.
  captureSeen_ = captureSeen_ || capture;
  if (captureSeen_ && !capture && !list && times_.listLoaded < 0) times_.listLoaded = now;
}

// With WNOHANG, waitid succeeds and leaves si_pid at 0 while the child has not ended. An ended
// program gives false here, yet pid_ stays set until WaitExit or Kill collects it.
bool KestroProcess::Running() {
  if (pid_ <= 0) return false;
  siginfo_t info{};
  info.si_pid = 0;
  // WNOWAIT leaves an ended program to be collected with its resource use.
  return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

bool KestroProcess::WaitListed(Clock::duration deadline, std::string& error) {
  if (mode_ == Watch::Events && watch_ < 0) {
    error = "inotify is not available";
    return false;
  }
  auto until = Clock::now() + deadline;
  while (times_.listLoaded < 0) {
    if (mode_ == Watch::Events) {
      pollfd fd{watch_, POLLIN, 0};
      // The 20 ms limit brings the loop back to check the program and the deadline even when no
      // event comes.
      poll(&fd, 1, 20);
      ReadWatchEvents();
    } else {
      PollFiles();
      if (times_.listLoaded < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Checked before Running, so a program that loaded its list and ended at once still counts as
    // listed.
    if (times_.listLoaded >= 0) break;
    if (!Running()) {
      error = "the program ended before its list was loaded";
      return false;
    }
    if (Clock::now() >= until) {
      error = "the list was not loaded within the deadline";
      return false;
    }
  }
  return true;
}

void KestroProcess::Collect(int status, const rusage& usage, ExitInfo& info) {
  info.status = status;
  info.maxRssKiB = usage.ru_maxrss;
  // Seconds and microseconds are summed separately: 1.7 s user and 0.6 s system give 1 + 1300000 /
  // 1e6 = 2.3.
  info.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  info.seconds = SecondsSinceStart();
  // The process id may be reused once collected, so clearing it keeps Kill from signalling a
  // stranger.
  pid_ = 0;
}

// Tries to collect before looking at the deadline, so even a zero deadline makes one attempt. On a
// timeout pid_ is kept, and Kill can follow.
bool KestroProcess::WaitExit(Clock::duration deadline, ExitInfo& info) {
  auto until = Clock::now() + deadline;
  while (pid_ > 0) {
    int status = 0;
    rusage usage{};
    pid_t got = wait4(pid_, &status, WNOHANG, &usage);
    if (got == pid_) {
      info.exited = true;
      Collect(status, usage, info);
      return true;
    }
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void KestroProcess::Kill(ExitInfo& info) {
  if (pid_ <= 0) return;
  info.closedByUs = true;
  kill(pid_, SIGTERM);
  if (WaitExit(std::chrono::seconds(5), info)) {
    // WaitExit has just set exited, but the end followed our signal.
    info.exited = false;
    info.closedByUs = true;
    return;
  }
  kill(pid_, SIGKILL);
  int status = 0;
  rusage usage{};
  // This wait may block, since SIGKILL cannot be caught or ignored.
  if (wait4(pid_, &status, 0, &usage) == pid_) Collect(status, usage, info);
  info.exited = false;
  info.closedByUs = true;
}

// Reads the file the child writes to, so it works during a run and after it; a file that cannot be
// opened gives an empty string.
std::string KestroProcess::ErrorOutput() const {
  std::ifstream in(OutputFile("stderr"));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace kestro_xvfb
