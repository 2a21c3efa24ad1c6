// The Add and Extract commands of kestro against the archivers alone doing
// the same work, in the same run:
//
//   bench_actions [runs]
//
// Add: 10,000 small files in 100 folders, typed as one file specification
// with "~Collect", into a new archive; timed from OK until the list box
// holds the new listing. The program runs in this process under the
// harness (offscreen): a dialog field of the separate program takes no
// typing sent from outside. The reference: the archiver alone making the
// same archive from the same files, then listing it into a file.
// Extract: the real kestro program on a private X server, Ctrl+X and Enter
// ("~All files" of a 100,000-member ZIP into the empty folder the profile
// names); timed
// from OK until every file is on the disk and the archiver has ended. The
// reference: the extractor alone doing the same.
// Both for the PKZIP stand-ins and for InfoZIP. Each time is the best of
// the runs; references and program runs alternate, so all see the same
// caches and load. The aim: at most 1.2 for each ratio.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "archives.h"
#include "harness.h"
#include "os2.h"
#include "pinfo.h"
#include "kestro_process.h"
#include "picture_check.h"
#include "xdisplay.h"

extern char** environ;

using namespace kestro_xvfb;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kReturn = 0xFF0D;
constexpr uint16_t kShift = 1, kControl = 4, kAlt = 8;
constexpr long kAddFiles = 10000;
constexpr long kExtractMembers = 100000;
constexpr double kAim = 1.2;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs a program in a folder with its standard output in a file; its time,
// or -1 when it failed.
double RunAlone(const std::string& folder, const std::vector<std::string>& args,
                const std::string& out) {
  std::vector<std::string> text = args;
  std::vector<char*> argv;
  for (auto& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  auto start = Clock::now();
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  double seconds = Since(start);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

std::optional<TopWindow> WaitWindow(XClient& x, const std::string& title) {
  auto until = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < until) {
    if (auto w = x.FindViewable(title)) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

bool WaitGone(XClient& x, const std::string& title) {
  auto until = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < until) {
    if (!x.FindViewable(title)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// A key pressed on a window until what it opens is seen (a window not yet
// taking input drops a key).
std::optional<TopWindow> Open(XClient& x, const std::string& on, uint32_t keysym, uint16_t mods,
                              const std::string& opens) {
  for (int tries = 0; tries < 20; ++tries) {
    auto w = x.FindViewable(on);
    if (w) x.PressKey(w->id, keysym, mods);
    auto until = Clock::now() + std::chrono::milliseconds(500);
    while (Clock::now() < until) {
      if (auto d = x.FindViewable(opens)) {
      // Until it is shown and active, a new window drops what is typed.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return d;
    }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return std::nullopt;
}

bool WaitUntilDrawn(XClient& x, const std::string& title, size_t cLines) {
  auto until = Clock::now() + std::chrono::seconds(300);
  while (Clock::now() < until) {
    if (auto window = x.FindViewable(title)) {
      Picture screen;
      std::string error;
      if (x.Grab(window->rect, screen, error)) {
        ScreenRect area = WhiteArea(screen);
        if (area.width && InkLines(screen, area).size() >= cLines) return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

bool HasChildren(pid_t pid) {
  std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  for (const auto& task : fs::directory_iterator(tasks, ec)) {
    std::ifstream in(task.path() / "children");
    std::string text;
    if (std::getline(in, text) && text.find_first_not_of(' ') != std::string::npos) return true;
  }
  return false;
}

long CountFiles(const std::string& dir) {
  long n = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator();
       it.increment(ec))
    n += it->is_regular_file();
  return n;
}

void Close(KestroProcess& run, XClient& x, const std::string& title) {
  ExitInfo info;
  auto window = x.FindViewable(title);
  if (!window || !x.RequestClose(window->id) || !run.WaitExit(std::chrono::seconds(20), info))
    run.Kill(info);
}

struct Family {
  const char* name;
  std::vector<std::pair<std::string, std::string>> profile;
  // The archiver alone: the add (in the folder above "src"), its listing,
  // the extraction of all into "out".
  std::vector<std::string> add, list, extract;
  double addBest = 1e9, addAloneBest = 1e9, extractBest = 1e9, extractAloneBest = 1e9;
};

// From OK in the Add dialog until the list box holds the new archive's
// listing, with the program run in this process by the harness (typing
// into a dialog of the separate program is not possible from outside);
// then the archiver alone on the same files. -1 on failure.
double KestroAdd(Family& family, double& alone) {
  os2p::testing::StartOptions start;
  for (long i = 0; i < kAddFiles; ++i) {
    char szPath[64];
    std::snprintf(szPath, sizeof szPath, "C:\\SRC\\D%02ld\\FILE%05ld.TXT", i / 100, i);
    start.files[szPath] = "small file number " + std::to_string(i) + "\n";
  }
  std::string profile = "; OS/2 private profile\n[Kestro]\nCreateFolder=0\n";
  for (auto& [key, value] : family.profile) profile += key + "=" + value + "\n";
  start.files["P:\\Kestro.ini"] = profile + ";end\n";
  start.installDir = OS2_BIN_DIR;
  start.deadline = std::chrono::seconds(30);
  double seconds = -1;
  alone = -1;
  // Offscreen for this process only: the separate program runs on Xvfb.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("OS2_SYSTEM_DIR", OS2_BIN_DIR, 0);  // where CMD.EXE is
  os2p::testing::RunResult result = os2p::testing::RunProgram(start, [&](os2p::testing::Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    s.Require(s.Command(101));  // New
    s.Require(s.WaitForDialog("New archive"));
    s.Require(s.SetField(9, "C:\\NEW.ZIP"));
    s.Require(s.PressButton(1));
    s.Require(s.WaitForNoDialog());
    s.Require(s.Command(201));  // Add
    s.Require(s.WaitForDialog("Add Files to archive"));
    s.Require(s.SetField(3, "C:\\SRC\\*"));
    s.Require(s.SetChecked(8, true));
    HWND client = s.MainClient();
    auto t0 = Clock::now();
    s.Require(s.PressButton(1));
    os2p::testing::Check listed = s.WaitUntil(
        [&] {
          HWND list = ((PMAININFO)WinQueryWindowPtr(client, QWL_USER))->hWndList;
          return LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, 0, 0)) >= kAddFiles;
        },
        "the new listing");
    if (!listed) {
      for (const auto& box : s.Boxes()) std::fprintf(stderr, "box: %s\n", box.text.c_str());
      s.Require(listed);
    }
    seconds = Since(t0);
    std::string c = s.HostPath("C:\\");
    fs::remove(c + "/alone.zip");
    double add = RunAlone(c, family.add, c + "/alone.txt");
    double listing = add < 0 ? -1 : RunAlone(c, family.list, c + "/alone.txt");
    if (add >= 0 && listing >= 0) alone = add + listing;
  });
  unsetenv("QT_QPA_PLATFORM");
  if (!result.scriptOk) std::fprintf(stderr, "%s\n", result.failure.c_str());
  if (seconds < 0) std::fprintf(stderr, "%s: the add was not seen\n", family.name);
  return seconds;
}

// From OK in the Extract dialog until every member is on the disk and the
// archiver has ended; -1 on failure.
double KestroExtract(KestroProcess& run, XClient& x, const std::string& display, Family& family) {
  std::string out = run.HostDir('H') + "/out";
  fs::remove_all(out);
  fs::create_directories(out);
  auto profile = family.profile;
  profile.push_back({"CreateFolder", "0"});
  profile.push_back({"ExtractDir", "H:\\out"});
  run.WriteProfile(profile);
  std::string error;
  if (!run.Start(KESTRO_PROGRAM, {run.HostDir('H') + "/large.zip"}, display, error)) return -1;
  const std::string title = "Cratewise [h:\\large.zip]";
  double seconds = -1;
  if (run.WaitListed(std::chrono::seconds(180), error) && WaitUntilDrawn(x, title, 4)) {
    auto dialog = Open(x, title, 'x', kControl, "Extract files from archive");
    auto start = Clock::now();
    if (dialog && x.PressKey(dialog->id, kReturn)) {
      auto until = Clock::now() + std::chrono::seconds(600);
      while (Clock::now() < until) {
        if (!HasChildren(run.Pid()) && CountFiles(out) >= kExtractMembers) {
          seconds = Since(start);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
  }
  Close(run, x, title);
  if (seconds < 0) std::fprintf(stderr, "%s: the extraction was not seen\n%s", family.name,
                                run.ErrorOutput().c_str());
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  if (runs < 1) {
    std::fprintf(stderr, "usage: bench_actions [runs]\n");
    return 2;
  }
  XvfbServer server;
  XClient x;
  std::string error;
  if (!server.Start(1024, 768, error) || !x.Connect(server.Display(), error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  KestroProcess run(Watch::Polling);
  const std::string home = run.HostDir('H');
  std::printf("making %ld files and a %ld-member archive...\n", kAddFiles, kExtractMembers);
  std::fflush(stdout);
  if (!MakeLargeZip(home + "/large.zip", kExtractMembers, error)) {
    std::fprintf(stderr, "could not make the data: %s\n", error.c_str());
    return 1;
  }
  const std::string pkzip = OS2_BIN_DIR "/pkzip", pkunzip = OS2_BIN_DIR "/pkunzip";
  std::vector<Family> families = {
      {"PKZIP stand-ins", {},
       {pkzip, "-ex", "-r", "-p", "alone.zip", "SRC/*"},
       {pkzip, "-vb", "alone.zip"},
       {pkunzip, "-o", "-d", "large.zip", "alone"}},
      {"InfoZIP", {{"InfoZIP", "1"}},
       {"zip", "-9", "-r", "alone.zip", "SRC"},
       {"unzip", "-v", "alone.zip"},
       {"unzip", "-o", "large.zip", "-d", "alone"}},
  };
  const std::string log = run.Root() + "/alone.txt";
  bool ok = true, addFailed = false;
  for (int i = 0; i < runs && ok; ++i) {
    for (Family& family : families) {
      fs::remove_all(home + "/alone");
      fs::create_directories(home + "/alone");
      double extract = RunAlone(home, family.extract, log);
      double kExtract = KestroExtract(run, x, server.Display(), family);
      double addAlone = -1;
      double kAdd = KestroAdd(family, addAlone);
      if (extract < 0 || kExtract < 0) {
        std::fprintf(stderr, "%s: an extraction failed (alone %.3f)\n", family.name, extract);
        ok = false;
        break;
      }
      family.extractAloneBest = std::min(family.extractAloneBest, extract);
      family.extractBest = std::min(family.extractBest, kExtract);
      if (addAlone < 0 || kAdd < 0) {
        std::fprintf(stderr, "%s: an add failed (alone, add and list %.3f)\n", family.name,
                     addAlone);
        addFailed = true;
        continue;
      }
      family.addAloneBest = std::min(family.addAloneBest, addAlone);
      family.addBest = std::min(family.addBest, kAdd);
    }
  }
  if (!ok) return 1;
  bool met = true;
  std::printf("\n%d runs, best of each\n", runs);
  for (const Family& family : families) {
    double addRatio = family.addBest / family.addAloneBest;
    double extractRatio = family.extractBest / family.extractAloneBest;
    std::printf("\n%s:\n", family.name);
    if (family.addBest < 1e9)
      std::printf("  add %ld files, until listed:  kestro %s, alone (add + list) %s, ratio %.3f\n",
                  kAddFiles, Seconds(family.addBest).c_str(), Seconds(family.addAloneBest).c_str(),
                  addRatio);
    else
      std::printf("  add %ld files: no run completed\n", kAddFiles);
    std::printf("  extract all of %ld members:   kestro %s, alone %s, ratio %.3f\n",
                kExtractMembers, Seconds(family.extractBest).c_str(),
                Seconds(family.extractAloneBest).c_str(), extractRatio);
    met = met && !addFailed && addRatio <= kAim && extractRatio <= kAim;
  }
  std::printf("\naims (at most %.1f) %s\n", kAim, met ? "met" : "NOT met");
  return addFailed ? 1 : 0;
}
