// Viewing a large text member: a 20 MB, 400,000-line member of a ZIP is
// viewed in the real program (in-process, Qt offscreen) until the viewer
// holds its whole text, then a word on its last line is searched for with
// the text window's own search, and the text is scrolled from end to end
// and a hundred pages a page at a time.
// References in the same run: the archiver alone (unzip -o -j) extracting
// the member, and grep finding the word in the extracted file.
//
//   bench_viewer [lines [runs]]        (defaults: 400000 lines, 3 runs)
//
// Times are the best of the runs, the runs of reference and program
// alternating. Peak memory is the process's resident high-water mark in the
// first run, reset just before the View (so it includes the program as it
// stood, with the harness and the archive's bytes).
#include <fcntl.h>
#include <spawn.h>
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
#include <vector>

#include <QPlainTextEdit>
#include <QScrollBar>

#include "harness.h"
#include "os2.h"
#include "pinfo.h"
#include "qtwin.h"
#include "viewer.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace os2p::testing;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kAimViewRatio = 4.0;
constexpr double kAimPeakMiB = 200;
constexpr double kAimSearchSeconds = 0.2;
const char kWord[] = "zyzzogeton";

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int Run(std::vector<std::string> args, const std::string& out) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Lines of words from a small vocabulary, CR LF ended, about 50 bytes each;
// the word looked for stands only on the last line.
std::string MakeText(long lines) {
  static const char* words[] = {"archive", "member", "listing", "viewer", "search", "drive",
                                "folder", "session", "profile", "toolbar", "status", "extract"};
  std::string text;
  text.reserve(size_t(lines) * 52);
  unsigned seed = 12345;
  for (long i = 0; i < lines; i++) {
    char number[16];
    std::snprintf(number, sizeof number, "%06ld ", i);
    text += number;
    size_t start = text.size();
    while (text.size() - start < 40) {
      seed = seed * 1103515245u + 12345u;
      text += words[(seed >> 16) % 12];
      text += ' ';
    }
    if (i == lines - 1) text += kWord;
    text += "\r\n";
  }
  return text;
}

long PeakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct ProgramTimes {
  double view = -1, search = -1, scrollWorst = -1, pageWorst = -1;
  long peakKiB = -1, baseKiB = -1, afterKiB = -1;
  bool found = false;
};

ProgramTimes ViewInProgram(const std::string& zipBytes, size_t textChars) {
  ProgramTimes t;
  StartOptions start;
  start.args = {"C:\\ARC\\BIG.ZIP"};
  start.files["C:\\ARC\\BIG.ZIP"] = zipBytes;
  start.files["P:\\Kestro.ini"] =
      "; OS/2 private profile\n[Kestro]\nInfoZIP=1\nExtractDir=C:\\EXTRACT\n;end\n";
  start.folders = {"C:\\EXTRACT"};
  start.deadline = std::chrono::milliseconds(60000);
  RunResult result = RunProgram(start, [&](Session& s) {
    s.Require(s.WaitForTitle("Cratewise [c:\\arc\\big.zip]"));
    s.Require(s.WaitUntil([&] { return s.ListItems().size() == 1; }, "listed"));
    s.Require(s.SelectItems({0}));
    t.baseKiB = ResidentKiB();
    ResetPeak();
    Clock::time_point started = Clock::now();
    s.Require(s.Command(IDM_VIEW));
    HWND mle = 0;
    s.Require(s.WaitUntil(
        [&] {
          if (!mle) {
            HWND client = s.FindWindow(0, VIEWER_CLASS);
            mle = client ? s.FindWindow(client, "#10", ID_VIEWERMLE) : 0;
          }
          return mle && LONGFROMMR(WinSendMsg(mle, MLM_QUERYTEXTLENGTH, 0, 0)) == textChars;
        },
        "the whole text in the viewer"));
    t.view = Since(started);
    t.peakKiB = PeakKiB();
    t.afterKiB = ResidentKiB();

    s.Require(s.WaitUntil(
        [&] {
          MLE_SEARCHDATA search{};
          search.cb = 28;
          search.pchFind = const_cast<PCHAR>(kWord);
          search.cchFind = SHORT(std::strlen(kWord));
          search.iptStart = -1;
          search.iptStop = -1;
          WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
          Clock::time_point searched = Clock::now();
          t.found = WinSendMsg(mle, MLM_SEARCH, MPFROMLONG(MLFSEARCH_SELECTMATCH), &search) != 0;
          t.search = Since(searched);
          // A page at a time would take 30,000 pages; twenty even steps from
          // the top to the end and back show the same drawing.
          auto* edit = qobject_cast<QPlainTextEdit*>(os2p::qt::WidgetOf(mle));
          QScrollBar* bar = edit->verticalScrollBar();
          t.scrollWorst = 0;
          for (int step = 0; step <= 40; step++) {
            int k = step <= 20 ? step : 40 - step;
            Clock::time_point drawn = Clock::now();
            bar->setValue(int(long(bar->maximum()) * k / 20));
            edit->viewport()->repaint();
            t.scrollWorst = std::max(t.scrollWorst, Since(drawn));
          }
          // And a page at a time from the middle for a hundred pages, over
          // the places where one of the document's blocks ends.
          bar->setValue(bar->maximum() / 2);
          t.pageWorst = 0;
          for (int page = 0; page < 100; page++) {
            Clock::time_point drawn = Clock::now();
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            edit->viewport()->repaint();
            t.pageWorst = std::max(t.pageWorst, Since(drawn));
          }
          return true;
        },
        "search and scroll"));
  });
  if (!result.scriptOk) std::fprintf(stderr, "%s\n", result.failure.c_str());
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  long lines = argc > 1 ? std::atol(argv[1]) : 400000;
  int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  fs::path dir = fs::temp_directory_path() / ("bench-viewer-" + std::to_string(getpid()));
  fs::create_directories(dir / "out");
  fs::create_directories(dir / "home" / "run");
  fs::permissions(dir / "home" / "run", fs::perms::owner_all);
  // A home of its own; the command processor and helpers are the build's.
  setenv("HOME", (dir / "home").c_str(), 1);
  setenv("XDG_DATA_HOME", (dir / "home" / "data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (dir / "home" / "run").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("OS2_SYSTEM_DIR", OS2_BIN_DIR, 0);
  std::string text = MakeText(lines);
  std::ofstream(dir / "BIG.TXT", std::ios::binary) << text;
  if (Run({"zip", "-q", "-j", (dir / "big.zip").string(), (dir / "BIG.TXT").string()}, "/dev/null") != 0) {
    std::fprintf(stderr, "zip failed\n");
    return 1;
  }
  std::ifstream in(dir / "big.zip", std::ios::binary);
  std::string zipBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The viewer counts a line end as one character.
  size_t textChars = text.size() - size_t(lines);
  std::printf("member: %.1f MB, %ld lines; archive %.1f MB\n", text.size() / 1e6, lines,
              zipBytes.size() / 1e6);

  double bestExtract = 1e9, bestGrep = 1e9;
  ProgramTimes best;
  best.view = best.search = best.scrollWorst = best.pageWorst = 1e9;
  for (int r = 0; r < runs; r++) {
    Clock::time_point started = Clock::now();
    Run({"unzip", "-o", "-j", "-q", (dir / "big.zip").string(), "BIG.TXT", "-d", (dir / "out").string()},
        "/dev/null");
    bestExtract = std::min(bestExtract, Since(started));
    started = Clock::now();
    Run({"grep", "-n", kWord, (dir / "out" / "BIG.TXT").string()}, "/dev/null");
    bestGrep = std::min(bestGrep, Since(started));

    ProgramTimes t = ViewInProgram(zipBytes, textChars);
    if (t.view < 0 || !t.found) {
      std::fprintf(stderr, "run %d: the view or the search did not complete\n", r + 1);
      return 1;
    }
    best.view = std::min(best.view, t.view);
    best.search = std::min(best.search, t.search);
    best.scrollWorst = std::min(best.scrollWorst, t.scrollWorst);
    best.pageWorst = std::min(best.pageWorst, t.pageWorst);
    // Memory from the first run, whose start is the program's own: later
    // runs start with what the earlier ones left to the allocator.
    if (r == 0) {
      best.peakKiB = t.peakKiB;
      best.baseKiB = t.baseKiB;
      best.afterKiB = t.afterKiB;
    }
  }
  fs::remove_all(dir);

  double viewRatio = best.view / bestExtract;
  double peakMiB = best.peakKiB / 1024.0;
  std::printf("unzip alone extracting:       %.3f s\n", bestExtract);
  std::printf("View until the text is shown: %.3f s  ratio %.2f (aim at most %.1f)\n", best.view,
              viewRatio, kAimViewRatio);
  std::printf("peak resident during View:    %.1f MiB (%.1f MiB before it, %.1f MiB after; aim under %.0f)\n",
              peakMiB, best.baseKiB / 1024.0, best.afterKiB / 1024.0, kAimPeakMiB);
  std::printf("grep finding the word:        %.3f s\n", bestGrep);
  std::printf("search for it from the start: %.3f s  ratio %.2f (aim under %.1f s)\n", best.search,
              best.search / bestGrep, kAimSearchSeconds);
  std::printf("worst redraw scrolling end to end: %.3f s; a page at a time: %.3f s\n", best.scrollWorst,
              best.pageWorst);
  return 0;
}
