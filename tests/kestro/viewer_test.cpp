// The View command and the viewer window, run in-process by the harness
// with real archives of each archiver family: one viewer per selected
// entry, the user's own files left alone, the command's messages, what a
// viewer shows of a member, Copy, the read-only text, the layout, and the
// viewer's menu, keys and toolbar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <string>
#include <vector>

#include "controls.h"
#include "fixtures.h"
#include "harness.h"
#include "os2.h"
#include "pinfo.h"
#include "viewer.h"
#include "viewer_session.h"

using namespace os2p::testing;
using namespace kestro_view_test;
using kestro_test::MakeLzh;
using kestro_test::MakeZip;
using kestro_test::ProfileText;
using kestro_test::ProgramDir;

namespace {

const Members kThree = {
    {"ReadMe.TXT", "read me\r\n"},
    {"src/Main.c", "int main(void) { return 0; }\n"},
    {"docs/notes.txt", "first line\nsecond line\n"},
};

class ViewEveryFamily : public ::testing::TestWithParam<Family> {};

// Three entries, three viewers in list order, each with its own member's
// text (entries with directory parts too), all at the same place and size,
// the last on top; nothing is left behind in the extract directory.
TEST_P(ViewEveryFamily, ThreeSelectedEntriesOpenThreeViewersInListOrder) {
  const Family& family = GetParam();
  StartOptions start = StartWith(family, kThree);
  RunResult r = RunProgram(start, [&](Session& s) {
    OpenArchive(s, family, kThree);
    s.Require(s.SelectItems({0, 1, 2}));
    s.Require(s.Command(IDM_VIEW));
    s.Require(WaitForViewers(s, 3));
    s.Require(WaitForMainStatus(s, "Ready"));
    std::vector<HWND> viewers = ViewersTopFirst(s);
    ASSERT_EQ(viewers.size(), 3u);
    // Each opened on top of the one before: the first entry's is lowest.
    const char* names[] = {"ReadMe.TXT", "Main.c", "notes.txt"};
    const char* texts[] = {"read me\n", "int main(void) { return 0; }\n", "first line\nsecond line\n"};
    for (int i = 0; i < 3; i++) {
      HWND client = viewers[2 - i];
      EXPECT_EQ(ViewerText(s, client), texts[i]) << names[i];
      std::string title = s.Text(FrameOf(s, client));
      EXPECT_EQ(title.rfind("C:\\EXTRACT\\", 0), 0u) << title;
      EXPECT_TRUE(EndsWith(title, std::string("\\") + names[i])) << title;
      SWP swp = FramePos(s, client);
      EXPECT_EQ(swp.x, 100);
      EXPECT_EQ(swp.y, 75);
      EXPECT_EQ(swp.cx, 600);
      EXPECT_EQ(swp.cy, 400);
    }
    EXPECT_EQ(MainViewer(s), FrameOf(s, viewers[0])) << "hWndViewer holds the last viewer";
    EXPECT_TRUE(s.Boxes().empty()) << s.Dump();
    EXPECT_EQ(HostEntries(s, "C:\\EXTRACT"), std::vector<std::string>{})
        << "the extracted copies and their folder are gone";
  });
  ExpectRan(r);
}

// The copy in the extract directory that the user keeps (an earlier
// extraction, or a file of their own with the member's name) is neither
// overwritten nor deleted, nor is a folder of theirs with the name the
// viewer's folder would take first.
TEST_P(ViewEveryFamily, TheUsersFilesInTheExtractDirectoryAreLeftAlone) {
  const Family& family = GetParam();
  StartOptions start = StartWith(family, kThree);
  start.files["C:\\EXTRACT\\ReadMe.TXT"] = "the user's own readme\n";
  start.files["C:\\EXTRACT\\Main.c"] = "kept\r\n";
  start.files["C:\\EXTRACT\\VIEW0001\\ReadMe.TXT"] = "in a folder of the user's\n";
  RunResult r = RunProgram(start, [&](Session& s) {
    OpenArchive(s, family, kThree);
    s.Require(s.SelectItems({0, 1}));
    s.Require(s.Command(IDM_VIEW));
    s.Require(WaitForViewers(s, 2));
    s.Require(WaitForMainStatus(s, "Ready"));
    std::vector<HWND> viewers = ViewersTopFirst(s);
    EXPECT_EQ(ViewerText(s, viewers[1]), "read me\n");
    EXPECT_EQ(ViewerText(s, viewers[0]), "int main(void) { return 0; }\n");
    EXPECT_EQ(s.ReadFile("C:\\EXTRACT\\ReadMe.TXT"), "the user's own readme\n");
    EXPECT_EQ(s.ReadFile("C:\\EXTRACT\\Main.c"), "kept\r\n");
    EXPECT_EQ(s.ReadFile("C:\\EXTRACT\\VIEW0001\\ReadMe.TXT"), "in a folder of the user's\n");
    EXPECT_EQ(HostEntries(s, "C:\\EXTRACT"),
              (std::vector<std::string>{"Main.c", "ReadMe.TXT", "VIEW0001"}));
    EXPECT_TRUE(s.Boxes().empty()) << s.Dump();
  });
  ExpectRan(r);
}

INSTANTIATE_TEST_SUITE_P(Families, ViewEveryFamily, ::testing::ValuesIn(AllFamilies()),
                         [](const auto& info) { return std::string(info.param.name); });

// No archive open, or no entry selected: View does nothing at all, not even
// the check of the extract directory.
TEST(View, WithNoArchiveOrNoSelectionDoesNothing) {
  const Family& family = AllFamilies()[0];
  StartOptions start = StartWith(family, kThree);
  start.files["P:\\Kestro.ini"] = ProfileText({});  // no extract directory either
  start.args.clear();
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(WaitForMainStatus(s, "Ready"));
    s.Require(s.Command(IDM_VIEW));
    s.Require(s.Command(IDM_HELPINTRO));  // handled after View: View has finished
    s.Require(s.WaitForHelp(1));
    EXPECT_TRUE(s.Boxes().empty()) << s.Dump();
    EXPECT_TRUE(ViewersTopFirst(s).empty());
  });
  ExpectRan(r);

  StartOptions opened = StartWith(family, kThree);
  r = RunProgram(opened, [&](Session& s) {
    OpenArchive(s, family, kThree);
    s.Require(s.SelectItems({}));
    s.Require(s.Command(IDM_VIEW));
    s.Require(s.Command(IDM_HELPINTRO));
    s.Require(s.WaitForHelp(1));
    EXPECT_TRUE(s.Boxes().empty()) << s.Dump();
    EXPECT_TRUE(ViewersTopFirst(s).empty());
    EXPECT_EQ(HostEntries(s, "C:\\EXTRACT"), std::vector<std::string>{});
  });
  ExpectRan(r);
}

// Each message of the View command, with its title, style and owner, and
// the extract directory left with nothing of the viewer's in it.
struct MessageCase {
  const char* name;
  std::string extractDir;               // "": none in the profile
  std::vector<std::string> folders;     // made before the start
  std::vector<ULONG> answers;           // to the boxes, in order
  std::vector<std::pair<std::string, std::string>> boxes;  // (caption, text) expected
  int viewers;                          // viewers open afterwards
  bool dirAfter;                        // the extract directory exists afterwards
  bool dosArchiverWithoutSupport = false;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class ViewMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ViewMessages, AsTheUserSeesThem) {
  const MessageCase& c = GetParam();
  const Family& family = AllFamilies()[0];
  StartOptions start = StartWith(family, kThree);
  std::vector<std::pair<std::string, std::string>> keys = family.profile;
  if (!c.extractDir.empty()) keys.push_back({"ExtractDir", c.extractDir});
  std::unique_ptr<ProgramDir> dir;
  if (c.dosArchiverWithoutSupport) {
    // A DOS archiver needs the DOS support program, which is missing.
    dir = std::make_unique<ProgramDir>(std::vector<std::string>{"Vornix.exe"},
                                       std::vector<std::pair<std::string, std::string>>{});
    start.installDir = dir->Path();
    start.files["C:\\DOS\\PKUNZIP.EXE"] = std::string("MZ") + std::string(62, '\0');
    keys.push_back({"UnZipper", "C:\\DOS\\PKUNZIP.EXE"});
  }
  start.files["P:\\Kestro.ini"] = ProfileText(keys);
  start.folders = c.folders;
  RunResult r = RunProgram(start, [&](Session& s) {
    OpenArchive(s, family, kThree);
    s.ForgetBoxes();
    s.Require(s.SelectItems({0}));
    for (ULONG answer : c.answers) s.AnswerNextBox(answer);
    s.Require(s.Command(IDM_VIEW));
    s.Require(s.Command(IDM_HELPINTRO));  // handled once View has finished
    s.Require(s.WaitForHelp(1));
    s.Require(WaitForMainStatus(s, "Ready"));
    std::vector<Box> boxes = s.Boxes();
    ASSERT_EQ(boxes.size(), c.boxes.size()) << s.Dump();
    for (size_t i = 0; i < boxes.size(); i++) {
      EXPECT_EQ(boxes[i].caption, c.boxes[i].first) << i;
      EXPECT_EQ(boxes[i].text, c.boxes[i].second) << i;
      EXPECT_EQ(boxes[i].parent, (HWND)HWND_DESKTOP);
      ULONG style = boxes[i].caption == "Directory not found"
                        ? (ULONG)(MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE)
                        : (ULONG)(MB_OK | MB_ERROR | MB_MOVEABLE);
      EXPECT_EQ(boxes[i].style, style) << i;
      // The archiver launcher's own message is the worker's form, owned by
      // the desktop; View's are owned by the main client.
      if (boxes[i].text.rfind("Unable to locate", 0) != 0) EXPECT_EQ(boxes[i].owner, s.MainClient()) << i;
    }
    EXPECT_EQ((int)ViewersTopFirst(s).size(), c.viewers);
    if (c.dirAfter) {
      EXPECT_EQ(HostEntries(s, c.extractDir), std::vector<std::string>{}) << "nothing left behind";
    } else if (!c.extractDir.empty()) {
      EXPECT_FALSE(HostExists(s, c.extractDir));
    }
  });
  ExpectRan(r);
}

const std::string kLongDir = "C:\\" + std::string(120, 'L') + "\\" + std::string(120, 'M');

INSTANTIATE_TEST_SUITE_P(
    Table, ViewMessages,
    ::testing::Values(
        MessageCase{"NoExtractDirectory", "", {}, {}, {{"Error", "No extract directory specified."}}, 0,
                    false},
        MessageCase{"MissingDirectoryNotCreated",
                    "C:\\NEWDIR",
                    {},
                    {MBID_NO},
                    {{"Directory not found", "Specified extract directory not found. Create it?"}},
                    0,
                    false},
        MessageCase{"MissingDirectoryCannotBeCreated",
                    "C:\\NO\\SUCH\\PLACE",
                    {},
                    {MBID_YES},
                    {{"Directory not found", "Specified extract directory not found. Create it?"},
                     {"Error", "Unable to create directory."}},
                    0,
                    false},
        MessageCase{"MissingDirectoryCreated",
                    "C:\\NEWDIR",
                    {},
                    {MBID_YES},
                    {{"Directory not found", "Specified extract directory not found. Create it?"}},
                    1,
                    true},
        MessageCase{"ExtractionFails",
                    "C:\\EXTRACT",
                    {"C:\\EXTRACT"},
                    {},
                    {{"Error", "Unable to locate P:\\Vornix.exe"},
                     {"Error", "Unable to extract ReadMe.TXT to view."}},
                    0,
                    true,
                    true},
        // Refused whole rather than cut to a path that names another file.
        MessageCase{"PathTooLongForTheViewer",
                    kLongDir,
                    {kLongDir},
                    {},
                    {{"Error", "Unable to open viewer on '" + kLongDir + "\\VIEW0001\\ReadMe.TXT'."}},
                    0,
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
