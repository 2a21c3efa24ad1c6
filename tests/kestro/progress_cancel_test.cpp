// How far a running operation has got, and cancelling it: the status pane
// while an archiver reports its members, and Cancel during a real add in
// each family.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "fixtures.h"
#include "harness.h"
#include "os2.h"
#include "pinfo.h"
#include "request.h"
#include "viewer_session.h"

using namespace os2p::testing;
using kestro_test::ExpectRan;
using kestro_test::InfoOf;
using kestro_test::OnProgramThread;
using kestro_test::MakeZip;
using kestro_test::ProfileText;
using kestro_test::ProgramDir;
using kestro_view_test::ViewersTopFirst;
using kestro_view_test::ViewerText;
using kestro_view_test::WaitForMainStatus;
using kestro_view_test::WaitForViewers;
namespace fs = std::filesystem;

namespace {



// Whether a process of this machine has the argument on its command line.
bool ProcessWithArgument(const std::string& argument) {
  for (auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::string word;
    while (std::getline(in, word, '\0'))
      if (word == argument) return true;
  }
  return false;
}

// Every text the status pane is given, with the time it came.
struct StatusRecord {
  std::chrono::steady_clock::time_point when;
  std::string text;
};
std::mutex statusMutex;
std::vector<StatusRecord> statusTexts;
PFNWP pfnStatusBefore = nullptr;

MRESULT EXPENTRY RecordStatus(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_SETWINDOWPARAMS) {
    PWNDPARAMS pwp = (PWNDPARAMS)PVOIDFROMMP(mp1);
    if (pwp && (pwp->fsStatus & WPM_TEXT)) {
      std::lock_guard lock(statusMutex);
      statusTexts.push_back({std::chrono::steady_clock::now(),
                             std::string(pwp->pszText, pwp->cchText)});
    }
  }
  return pfnStatusBefore(hwnd, msg, mp1, mp2);
}

void RecordStatusTexts(Session& s) {
  PMAININFO pInfo = InfoOf(s);
  OnProgramThread(s, [&] {
    std::lock_guard lock(statusMutex);
    statusTexts.clear();
    pfnStatusBefore = WinSubclassWindow(pInfo->hWndStatusText, RecordStatus);
  });
}

// A PKZIP-style lister that takes its time: a member line every 60 ms.
const char kSlowLister[] =
    "#!/bin/sh\n"
    "echo ' Length  Method   Size  Ratio   Date    Time    CRC-32  Attr  Name'\n"
    "echo ' ------  ------   ----- -----   ----    ----   -------- ----  ----'\n"
    "for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do\n"
    "  echo \"     200  Stored     200   0%  12-26-26  01:00  4f2a1b3c --w-  m$i.txt\"\n"
    "  sleep 0.06\n"
    "done\n"
    "echo ' ------          ------  ---                                  -------'\n"
    "echo '    4000            4000   0%                                       20'\n";

TEST(Progress, ListingShowsTheMembersReportedSoFarAFewTimesASecond) {
  ProgramDir dir({}, {{"slowlist", kSlowLister}});
  StartOptions start = kestro_test::StartedBefore();
  start.installDir = dir.Path();
  start.files["P:\\Kestro.ini"] = ProfileText({{"Zipper", "P:\\slowlist"}});
  start.files["C:\\ARC\\SLOW.ZIP"] = MakeZip({{"a.txt", "a"}});
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    RecordStatusTexts(s);
    PMAININFO pInfo = InfoOf(s);
    OnProgramThread(s, [&] {
      snprintf(pInfo->szArchive, sizeof(pInfo->szArchive), "%s", "C:\\ARC\\SLOW.ZIP");
      PostOperation(pInfo, IDM_OPEN);
    });
    s.Require(s.WaitUntil([&] { return s.ListItems().size() == 20; }, "the 20 members listed"));
    s.Require(s.WaitForStatus("Ready"));
  });
  EXPECT_TRUE(r.scriptOk) << r.failure;
  std::lock_guard lock(statusMutex);
  std::vector<StatusRecord> progress;
  for (auto& record : statusTexts)
    if (record.text.rfind("Getting file list... ", 0) == 0) progress.push_back(record);
  ASSERT_GE(progress.size(), 2u) << "the run lasts over a second";
  long lastCount = 0;
  for (size_t i = 0; i < progress.size(); ++i) {
    long count = std::atol(progress[i].text.c_str() + 21);
    EXPECT_GT(count, lastCount) << progress[i].text;
    EXPECT_LE(count, 20) << progress[i].text;
    lastCount = count;
    if (i > 0) {
      auto gap = progress[i].when - progress[i - 1].when;
      EXPECT_GE(gap, std::chrono::milliseconds(200)) << "updates come a few times a second at most";
    }
  }
  EXPECT_EQ(statusTexts.back().text, "Ready");
}

// A PKUNZIP-style extractor that takes its time: a line for each name it is
// given, 0.6 s apart.
const char kSlowExtractor[] =
    "#!/bin/sh\n"
    "for word; do\n"
    "  case \"$word\" in m*.txt) echo \"  Inflating: $word\"; sleep 0.6;; esac\n"
    "done\n";

// An extraction of the selected members shows its share of them, as the
// request had it when posted: the Extract dialog of a later request (a
// typed specification, which has no share) may change the main window's
// options while this one still waits behind a listing.
TEST(Progress, ExtractionOfSelectedMembersKeepsItsShareWhenTheNextRequestChangesTheOptions) {
  ProgramDir dir({}, {{"slowlist", kSlowLister}, {"slowunzip", kSlowExtractor}});
  StartOptions start = kestro_test::StartedBefore();
  start.installDir = dir.Path();
  start.files["P:\\Kestro.ini"] =
      ProfileText({{"Zipper", "P:\\slowlist"}, {"UnZipper", "P:\\slowunzip"}});
  start.files["C:\\ARC\\SLOW.ZIP"] = MakeZip({{"a.txt", "a"}});
  start.files["C:\\OUT\\keep"] = "";
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    RecordStatusTexts(s);
    PMAININFO pInfo = InfoOf(s);
    OnProgramThread(s, [&] {
      snprintf(pInfo->szArchive, sizeof(pInfo->szArchive), "%s", "C:\\ARC\\SLOW.ZIP");
      PostOperation(pInfo, IDM_OPEN);
      pInfo->Files = strdup("m1.txt m2.txt");
      pInfo->fExtractSelected = TRUE;
      snprintf(pInfo->szExtractDir, sizeof(pInfo->szExtractDir), "%s", "C:\\OUT");
      PostOperation(pInfo, IDM_EXTRACT);
      pInfo->fExtractSelected = FALSE;
    });
    s.Require(s.WaitUntil(
        [&] {
          std::lock_guard lock(statusMutex);
          return std::any_of(statusTexts.begin(), statusTexts.end(), [](const StatusRecord& t) {
            return t.text.rfind("Extracting files... 2", 0) == 0;
          });
        },
        "the extraction's second member reported"));
    s.Require(s.WaitForStatus("Ready"));
  });
  EXPECT_TRUE(r.scriptOk) << r.failure;
  std::lock_guard lock(statusMutex);
  std::vector<std::string> extracting;
  for (auto& record : statusTexts)
    if (record.text.rfind("Extracting files... ", 0) == 0) extracting.push_back(record.text);
  ASSERT_FALSE(extracting.empty());
  for (const std::string& text : extracting) {
    EXPECT_TRUE(text == "Extracting files... 1 (50%)" || text == "Extracting files... 2 (100%)")
        << text;
  }
}

struct CancelCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> profile;
  const char* archive;
  const char* files;
  BOOL fCollect;
};

class CancelAdd : public ::testing::TestWithParam<CancelCase> {};

// Cancel while a real archiver adds 10,000 files to an archive that holds
// one member: the archive is as it was, nothing of the run is left behind,
// the user is told, and the next request runs.
TEST_P(CancelAdd, LeavesTheArchiveAsItWas) {
  const CancelCase& c = GetParam();
  StartOptions start = kestro_test::StartedBefore();
  auto profile = c.profile;
  profile.push_back({"ExtractDir", "C:\\EXTRACT"});
  start.files["P:\\Kestro.ini"] = ProfileText(profile);
  start.folders = {"C:\\EXTRACT"};
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    std::string in = s.HostPath("C:\\IN");
    fs::create_directories(in);
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + " of a file to add\n";
    for (int i = 0; i < 10000; ++i) std::ofstream(in + "/f" + std::to_string(i) + ".txt") << text;
    std::ofstream(in + "/../first.txt") << "first\n";
    std::string archiveDos = std::string("C:\\") + c.archive;
    PMAININFO pInfo = InfoOf(s);
    // The archive with its one member, made through the same family.
    OnProgramThread(s, [&] {
      snprintf(pInfo->szArchive, sizeof(pInfo->szArchive), "%s", archiveDos.c_str());
      pInfo->Files = strdup("C:\\first.txt");
      PostOperation(pInfo, IDM_ADD);
    });
    s.Require(s.WaitForList({"first.txt"}));
    std::string archive = s.HostPath(archiveDos);
    std::string before = s.ReadFile(archiveDos);
    ASSERT_FALSE(before.empty());

    RecordStatusTexts(s);
    OnProgramThread(s, [&] {
      pInfo->Files = strdup(c.files);
      pInfo->fCollect = c.fCollect;
      PostOperation(pInfo, IDM_ADD);
    });
    // The archiver itself runs (below the command processor) when Cancel comes.
    auto archiverRuns = [&] { return ProcessWithArgument(archive); };
    Check running = s.WaitUntil(archiverRuns, "the archiver running");
    if (!running) {
      for (const Box& box : s.Boxes()) running.what += "\nbox: " + box.text;
    }
    s.Require(running);
    s.Require(s.Command(IDM_CANCEL));
    s.Require(s.WaitForBox("Operation cancelled."));
    s.Require(s.WaitForStatus(""));
    EXPECT_EQ(s.ReadFile(archiveDos), before) << "the archive is as it was";
    s.Require(s.WaitUntil([&] { return !archiverRuns(); }, "no archiver left running"));
    // Nothing but the archive is left beside it: no temporary file.
    std::vector<std::string> left;
    for (auto& entry : fs::directory_iterator(fs::path(archive).parent_path()))
      if (entry.is_regular_file()) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = {"first.txt", fs::path(archive).filename().string(),
                                         "fv.cap"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    // The cancel was the add's: View, whose extraction runs on the main
    // thread, still shows the member right after it.
    s.Require(s.SelectItems({0}));
    s.Require(s.Command(IDM_VIEW));
    s.Require(WaitForViewers(s, 1));
    s.Require(s.WaitUntil([&] { return ViewerText(s, ViewersTopFirst(s)[0]) == "first\n"; },
                          "the viewer's text"));
    // The next request runs.
    OnProgramThread(s, [&] { PostOperation(pInfo, IDM_OPEN); });
    s.Require(WaitForMainStatus(s, "Ready"));
    EXPECT_EQ(s.ListItems(), std::vector<std::string>{"first.txt"});
  });
  EXPECT_TRUE(r.scriptOk) << r.failure;
  EXPECT_EQ(r.exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Families, CancelAdd,
    ::testing::Values(CancelCase{"Pkzip", {}, "NEW.ZIP", "C:\\IN\\*.txt", FALSE},
                      CancelCase{"InfoZip", {{"InfoZIP", "1"}}, "NEW.ZIP", "C:\\IN", TRUE},
                      CancelCase{"Lh", {}, "NEW.LZH", "C:\\IN\\*.txt", FALSE}),
    [](const auto& info) { return std::string(info.param.name); });

// With nothing running, Esc and the menu item change nothing.
TEST(Cancel, DoesNothingWhenNoOperationRuns) {
  StartOptions start = kestro_test::StartedBefore();
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    PMAININFO pInfo = InfoOf(s);
    bool fEnabled = true;
    OnProgramThread(s, [&] { fEnabled = WinIsMenuItemEnabled(pInfo->hWndMenu, IDM_CANCEL); });
    EXPECT_FALSE(fEnabled);
    s.Require(s.Command(IDM_CANCEL));
    s.Require(s.Key("Esc"));
    EXPECT_EQ(s.StatusText(), "Ready");
    EXPECT_TRUE(s.Boxes().empty());
  });
  EXPECT_TRUE(r.scriptOk) << r.failure;
}

}  // namespace
