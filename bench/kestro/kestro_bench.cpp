// Opening a large ZIP with the real kestro program on a private X server,
// from its start to its list box holding every member, against UNZIP alone
// writing the same archive's listing into a file, in the same run.
//
//   bench_kestro [members [runs]]      (defaults: 100000 members, 5 runs)
//
// Both ZIP families are measured: the default PKZIP stand-in and InfoZIP
// (profile key InfoZIP=1). Each time is the best of the runs; the runs of
// the reference and of the program alternate, so both see the same caches
// and load, and the median of each round's own ratio is printed as well.
//
// Start to listed: from the program's start until it has deleted its list
// and capture files (c:\fv.lst, c:\fv.cap), which it does right after the
// list box took the list. The program then stays until its list has been
// drawn on the screen, and is closed through its window (WM_DELETE_WINDOW);
// only if it does not end within 20 s is it sent SIGTERM (reported). Its
// peak resident size is what wait4 gives for it: the largest of the program
// and the archivers it ran.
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

constexpr double kAimRatio = 1.3;
constexpr double kAimPeakMiB = 120;

// Runs a program with its standard output in a file; the seconds it took, or -1.
double TimeAlone(const std::string& program, const std::vector<std::string>& args,
                 const std::string& out, const std::vector<std::string>& env) {
  std::vector<std::string> text{program};
  text.insert(text.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (auto& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envText = env;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  auto start = Clock::now();
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(),
                        env.empty() ? environ : envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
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
  ExitInfo exit;
};

struct FamilyResult {
  const char* name = "";
  std::vector<std::pair<std::string, std::string>> profile;
  double best = 1e9;
  KestroRunResult bestRun;
  long peakKiB = 0;
  int signalled = 0, failed = 0;
  std::vector<double> pairedRatios;  // each run against the unzip run of its round
};

// Grabs the screen until the window's list box shows lines of text.
bool WaitUntilDrawn(XClient& x, const std::string& title, Clock::duration deadline) {
  auto until = Clock::now() + deadline;
  while (Clock::now() < until) {
    if (auto window = x.FindViewable(title)) {
      Picture screen;
      std::string error;
      if (x.Grab(window->rect, screen, error)) {
        ScreenRect area = WhiteArea(screen);
        if (area.width && InkLines(screen, area).size() >= 4) return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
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
  bool listed = run.WaitListed(std::chrono::seconds(120), error);
  result.times = run.Times();
  if (!listed) std::fprintf(stderr, "kestro: %s\n%s", error.c_str(), run.ErrorOutput().c_str());
  if (listed && WaitUntilDrawn(x, title, std::chrono::seconds(30))) {
    result.shown = run.SecondsSinceStart();
  } else if (listed) {
    std::fprintf(stderr, "kestro: the list was not drawn within 30 s\n");
  }
  std::optional<TopWindow> window = x.FindViewable(title);
  if (!window || !x.RequestClose(window->id) ||
      !run.WaitExit(std::chrono::seconds(20), result.exit)) {
    run.Kill(result.exit);
  }
  result.ok = listed && result.shown >= 0;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  long members = argc > 1 ? std::atol(argv[1]) : 100000;
  int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  if (members < 4 || runs < 1) {
    std::fprintf(stderr, "usage: bench_kestro [members (at least 4) [runs]]\n");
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

  KestroProcess run(Watch::Polling);
  std::string archive = run.HostDir('H') + "/large.zip";
  std::printf("making an archive of %ld members with libzip...\n", members);
  if (!MakeLargeZip(archive, members, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  struct stat st {};
  stat(archive.c_str(), &st);
  const std::string title = "Cratewise [h:\\large.zip]";
  const std::string listing = run.Root() + "/tmp/reference.txt";

  // The PKZIP stand-in alone; the command processor hands it host paths.
  std::vector<std::string> pkzipArgs{"-vb", archive};

  FamilyResult families[2];
  families[0].name = "PKZIP stand-in";
  families[1].name = "InfoZIP";
  families[1].profile = {{"InfoZIP", "1"}};
  double bestUnzip = 1e9, bestPkzip = 1e9;
  long unzipLines = 0;
  // One untimed round first, so that no one pays for cold caches.
  TimeAlone("unzip", {"-v", archive}, listing, {});
  for (int i = 0; i < runs; ++i) {
    double unzip = TimeAlone("unzip", {"-v", archive}, listing, {});
    if (unzip < 0) {
      std::fprintf(stderr, "unzip -v failed\n");
      return 1;
    }
    bestUnzip = std::min(bestUnzip, unzip);
    unzipLines = CountLines(listing);
    double pkzip = TimeAlone(OS2_BIN_DIR "/pkzip", pkzipArgs, listing, {});
    if (pkzip >= 0) bestPkzip = std::min(bestPkzip, pkzip);

    for (FamilyResult& family : families) {
      run.WriteProfile(family.profile);
      KestroRunResult r = RunKestro(run, x, server.Display(), archive, title);
      family.peakKiB = std::max(family.peakKiB, r.exit.maxRssKiB);
      family.signalled += r.exit.closedByUs;
      if (!r.ok) {
        ++family.failed;
        continue;
      }
      family.pairedRatios.push_back(r.times.listLoaded / unzip);
      if (r.times.listLoaded < family.best) {
        family.best = r.times.listLoaded;
        family.bestRun = r;
      }
    }
  }

  std::printf("\narchive: %ld members, %.1f MiB; %d runs, best of each\n", members,
              static_cast<double>(st.st_size) / (1 << 20), runs);
  std::printf("unzip -v alone into a file:       %s (%ld lines)\n", Seconds(bestUnzip).c_str(),
              unzipLines);
  if (bestPkzip < 1e9) {
    std::printf("pkzip -vb alone into a file:      %s\n", Seconds(bestPkzip).c_str());
  }
  bool allListed = true, meetsAim = true;
  for (const FamilyResult& family : families) {
    std::printf("\nkestro, %s:\n", family.name);
    if (family.failed == runs) {
      std::printf("  never listed (%d runs failed)\n", family.failed);
      allListed = false;
      continue;
    }
    const ListingTimes& t = family.bestRun.times;
    double ratio = family.best / bestUnzip;
    double peakMiB = static_cast<double>(family.peakKiB) / 1024;
    std::printf("  start to listed:                %s\n", Seconds(family.best).c_str());
    std::printf("  ratio to unzip -v alone:        %.3f (aim: at most %.1f)\n", ratio, kAimRatio);
    std::printf("  median of the rounds' ratios:   %.3f\n", Median(family.pairedRatios));
    std::printf("  peak resident size:             %.1f MiB (aim: at most %.0f MiB)\n", peakMiB,
                kAimPeakMiB);
    std::printf("  the best run, from the program's start:\n"
                "    archiver output file seen     %s (the program waits 100 ms before it\n"
                "                                  opens an archive named on its command line)\n"
                "    list file seen                %s (the archiver has ended)\n"
                "    list loaded (files deleted)   %s\n"
                "    list drawn on the screen      %s\n"
                "    CPU time, program and archivers: %s\n",
                Seconds(t.captureCreated).c_str(), Seconds(t.listCreated).c_str(),
                Seconds(t.listLoaded).c_str(), Seconds(family.bestRun.shown).c_str(),
                Seconds(family.bestRun.exit.cpuSeconds).c_str());
    if (family.failed) std::printf("  %d of %d runs failed\n", family.failed, runs);
    if (family.signalled) {
      std::printf("  %d runs did not end after their window was closed: sent SIGTERM\n",
                  family.signalled);
    }
    allListed = allListed && family.failed == 0;
    meetsAim = meetsAim && ratio <= kAimRatio && peakMiB <= kAimPeakMiB;
  }
  std::printf("\naim %s\n", meetsAim ? "met" : "NOT met");
  return allListed ? 0 : 1;
}
