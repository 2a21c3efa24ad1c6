// Opening a large ZIP with the real kestro program on a private X server,
// from its start until its list box shows the archive's members on the
// screen, against the archivers alone writing the same listing into a file,
// in the same run.
//
//   bench_kestro [runs]                 the aims: 100,000 members (both ZIP
//                                       families) and 1,000,000 (PKZIP family)
//   bench_kestro members [runs]         one size, both families, no aims
//
// The references: `unzip -v` (InfoZIP's listing), and for the PKZIP family
// also `pkzip -vb`, the stand-in's listing that the family really runs.
// Each time is the best of the runs; the runs of the references and of the
// program alternate, so all see the same caches and load, and the median of
// each round's own ratio is printed as well.
//
// Start to listed: from the program's start until the list is drawn on the
// screen (the first page of members seen in a picture of the window, read
// every few milliseconds, so the time includes the list's paint and errs
// late, never early). The loaded moment (list and capture files deleted,
// right after the list box took the list) is shown beside it.
//
// Peak memory: the program's own high-water mark (VmHWM, read before its
// window is closed) plus the peak of the archiver it runs, measured alone
// on the same archive (its VmHWM, read every half millisecond while it
// runs): the two overlap only in part, so the sum is an upper bound of what
// both hold at once.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "archives.h"
#include "kestro_process.h"
#include "picture_check.h"
#include "xdisplay.h"

extern char** environ;

using namespace kestro_xvfb;

namespace {

// The peak resident size of a running process, in KiB (0 when unknown).
long HighWaterKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

struct Alone {
  double seconds = -1;  // -1: it failed
  long peakKiB = 0;
};

// Runs a program with its standard output in a file.
// With watchPeak its memory is read while it runs (which costs it time:
// such a run is not timed).
Alone RunAlone(const std::string& program, const std::vector<std::string>& args,
               const std::string& out, bool watchPeak = false) {
  std::vector<std::string> text{program};
  text.insert(text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Alone result;
  auto start = Clock::now();
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return result;
  // The peak is read from the running process: the one wait4 reports is
  // at least this benchmark's own size, which a spawned child starts from.
  int status = 0;
  long peakKiB = 0;
  if (!watchPeak) waitpid(pid, &status, 0);
  while (watchPeak && waitpid(pid, &status, WNOHANG) == 0) {
    peakKiB = std::max(peakKiB, HighWaterKiB(pid));
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    result.seconds = seconds;
    result.peakKiB = peakKiB;
  }
  return result;
}

long CountLines(const std::string& path) {
  long lines = 0;
  if (std::FILE* f = std::fopen(path.c_str(), "r")) {
    for (int ch; (ch = std::fgetc(f)) != EOF;) lines += ch == '\n';
    std::fclose(f);
  }
  return lines;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct KestroRunResult {
  bool ok = false;
  ListingTimes times;
  double shown = -1;  // the list's lines seen on the screen
  long programPeakKiB = 0;
  ExitInfo exit;
};

// Grabs the window until its list box shows a page of text.
bool WaitUntilDrawn(XClient& x, const std::string& title, Clock::duration deadline) {
  auto until = Clock::now() + deadline;
  std::optional<TopWindow> window;
  while (Clock::now() < until) {
    if (window || (window = x.FindViewable(title))) {
      Picture screen;
      std::string error;
      if (x.Grab(window->rect, screen, error)) {
        ScreenRect area = WhiteArea(screen);
        if (area.width && InkLines(screen, area).size() >= 4) return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

KestroRunResult RunKestro(KestroProcess& run, XClient& x, const std::string& display,
                          const std::string& archive, const std::string& title) {
  KestroRunResult result;
  std::string error;
  if (!run.Start(KESTRO_PROGRAM, {archive}, display, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return result;
  }
  // Watched until loaded, then on the screen until drawn: the paint follows the load.
  bool listed = run.WaitListed(std::chrono::seconds(180), error);
  result.times = run.Times();
  if (!listed) std::fprintf(stderr, "kestro: %s\n%s", error.c_str(), run.ErrorOutput().c_str());
  if (listed && WaitUntilDrawn(x, title, std::chrono::seconds(30))) {
    result.shown = run.SecondsSinceStart();
  } else if (listed) {
    std::fprintf(stderr, "kestro: the list was not drawn within 30 s\n");
  }
  result.programPeakKiB = HighWaterKiB(run.Pid());
  std::optional<TopWindow> window = x.FindViewable(title);
  if (!window || !x.RequestClose(window->id) ||
      !run.WaitExit(std::chrono::seconds(20), result.exit)) {
    run.Kill(result.exit);
  }
  result.ok = listed && result.shown >= 0;
  return result;
}

struct Reference {
  const char* label;
  std::string program;
  std::vector<std::string> args;
  Alone best{1e9, 0};
  std::vector<double> rounds;
};

struct Family {
  const char* name;
  std::vector<std::pair<std::string, std::string>> profile;
  size_t archiver;      // the reference whose program the family runs to list
  double aimToUnzip;    // 0: no aim
  double aimPeakMiB;    // 0: no aim
  double best = 1e9;
  KestroRunResult bestRun;
  long programPeakKiB = 0;
  int signalled = 0, failed = 0;
  std::vector<double> roundRatios;  // each run against the unzip run of its round
};

// One archive size: every reference and family, runs rounds. True when
// every run listed; met tells whether the aims hold.
bool MeasureSize(XvfbServer& server, XClient& x, long members, int runs,
                 std::vector<Family> families, bool& met) {
  KestroProcess run(Watch::Polling);
  std::string archive = run.HostDir('H') + "/large.zip";
  std::printf("\n=== %ld members: making the archive with libzip...\n", members);
  std::fflush(stdout);
  std::string error;
  if (!MakeLargeZip(archive, members, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  struct stat st {};
  stat(archive.c_str(), &st);
  const std::string title = "Cratewise [h:\\large.zip]";
  const std::string listing = run.Root() + "/reference.txt";
  std::vector<Reference> refs = {{"unzip -v", "unzip", {"-v", archive}},
                                 {"pkzip -vb", OS2_BIN_DIR "/pkzip", {"-vb", archive}}};

  long unzipLines = 0;
  // Untimed first runs: the caches warm for all, and each archiver's peak memory.
  for (Reference& ref : refs) ref.best.peakKiB = RunAlone(ref.program, ref.args, listing, true).peakKiB;
  for (int i = 0; i < runs; ++i) {
    for (Reference& ref : refs) {
      Alone a = RunAlone(ref.program, ref.args, listing);
      if (a.seconds < 0) {
        std::fprintf(stderr, "%s failed\n", ref.label);
        return false;
      }
      ref.rounds.push_back(a.seconds);
      ref.best.seconds = std::min(ref.best.seconds, a.seconds);
      if (&ref == &refs[0]) unzipLines = CountLines(listing);
    }
    for (Family& family : families) {
      run.WriteProfile(family.profile);
      KestroRunResult r = RunKestro(run, x, server.Display(), archive, title);
      family.programPeakKiB = std::max(family.programPeakKiB, r.programPeakKiB);
      family.signalled += r.exit.closedByUs;
      if (!r.ok) {
        ++family.failed;
        continue;
      }
      family.roundRatios.push_back(r.shown / refs[0].rounds.back());
      if (r.shown < family.best) {
        family.best = r.shown;
        family.bestRun = r;
      }
    }
  }

  std::printf("archive: %ld members, %.1f MiB; %d runs, best of each\n", members,
              static_cast<double>(st.st_size) / (1 << 20), runs);
  for (const Reference& ref : refs) {
    std::printf("%-10s alone into a file:  %s, peak %.1f MiB\n", ref.label,
                Seconds(ref.best.seconds).c_str(), static_cast<double>(ref.best.peakKiB) / 1024);
  }
  std::printf("(unzip -v printed %ld lines)\n", unzipLines);
  bool allListed = true;
  for (const Family& family : families) {
    std::printf("\nkestro, %s:\n", family.name);
    if (family.failed == runs) {
      std::printf("  never listed (%d runs failed)\n", family.failed);
      allListed = false;
      met = false;
      continue;
    }
    const Reference& unzip = refs[0];
    const Reference& archiver = refs[family.archiver];
    const ListingTimes& t = family.bestRun.times;
    double toUnzip = family.best / unzip.best.seconds;
    double peakMiB = static_cast<double>(family.programPeakKiB + archiver.best.peakKiB) / 1024;
    std::printf("  start to listed and drawn:        %s\n", Seconds(family.best).c_str());
    std::printf("  ratio to unzip -v alone:          %.3f", toUnzip);
    if (family.aimToUnzip > 0) std::printf(" (aim: at most %.1f)", family.aimToUnzip);
    std::printf("\n  median of the rounds' ratios:     %.3f\n", Median(family.roundRatios));
    if (family.archiver != 0) {
      std::printf("  ratio to %s alone:          %.3f (the archiver this family runs)\n",
                  archiver.label, family.best / archiver.best.seconds);
    }
    std::printf("  peak memory, program + archiver:  %.1f MiB (%.1f + %.1f)", peakMiB,
                static_cast<double>(family.programPeakKiB) / 1024,
                static_cast<double>(archiver.best.peakKiB) / 1024);
    if (family.aimPeakMiB > 0) std::printf(" (aim: at most %.0f MiB)", family.aimPeakMiB);
    std::printf("\n  the best run, from the program's start:\n"
                "    archiver output file seen       %s (the program waits 100 ms before it\n"
                "                                    opens an archive named on its command line)\n"
                "    list file seen                  %s (the archiver has ended)\n"
                "    list loaded (files deleted)     %s\n"
                "    list drawn on the screen        %s\n"
                "    CPU time, program and archivers %s\n",
                Seconds(t.captureCreated).c_str(), Seconds(t.listCreated).c_str(),
                Seconds(t.listLoaded).c_str(), Seconds(family.bestRun.shown).c_str(),
                Seconds(family.bestRun.exit.cpuSeconds).c_str());
    if (family.failed) std::printf("  %d of %d runs failed\n", family.failed, runs);
    if (family.signalled) {
      std::printf("  %d runs did not end after their window was closed: sent SIGTERM\n",
                  family.signalled);
    }
    allListed = allListed && family.failed == 0;
    if (family.aimToUnzip > 0 && toUnzip > family.aimToUnzip) met = false;
    if (family.aimPeakMiB > 0 && peakMiB > family.aimPeakMiB) met = false;
  }
  return allListed;
}

}  // namespace

int main(int argc, char** argv) {
  long members = 0;
  int runs = 5;
  if (argc == 2) runs = std::atoi(argv[1]);
  if (argc >= 3) {
    members = std::atol(argv[1]);
    runs = std::atoi(argv[2]);
  }
  if (argc > 3 || runs < 1 || (argc >= 3 && members < 4)) {
    std::fprintf(stderr, "usage: bench_kestro [runs] | bench_kestro members runs\n");
    return 2;
  }

  XvfbServer server;
  std::string error;
  if (!server.Start(1024, 768, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  XClient x;
  if (!x.Connect(server.Display(), error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }

  const std::vector<std::pair<std::string, std::string>> infozip = {{"InfoZIP", "1"}};
  bool listed = true, met = true;
  if (members) {
    listed = MeasureSize(server, x, members, runs,
                         {{"PKZIP stand-in", {}, 1, 0, 0}, {"InfoZIP", infozip, 0, 0, 0}}, met);
  } else {
    listed = MeasureSize(server, x, 100000, runs,
                         {{"PKZIP stand-in", {}, 1, 0.6, 0}, {"InfoZIP", infozip, 0, 1.2, 0}}, met);
    listed = MeasureSize(server, x, 1000000, std::max(1, (runs + 1) / 2),
                         {{"PKZIP stand-in", {}, 1, 0.5, 250}}, met) && listed;
    std::printf("\naims %s\n", met ? "met" : "NOT met");
  }
  return listed ? 0 : 1;
}
