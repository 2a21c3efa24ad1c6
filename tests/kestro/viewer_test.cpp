// The View command and the viewer window, run in-process by the harness
// with real archives of each archiver family: one viewer per selected
// entry, the user's own files left alone, the command's messages, what a
// viewer shows of a member, Copy, the read-only text, the layout, and the
// viewer's menu, keys and toolbar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QWidget>
#include <fstream>
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls.h"
#include "doszip.h"
#include "fixtures.h"
#include "harness.h"
#include "os2.h"
#include "pinfo.h"
#include "pointers.h"
#include "qtwin.h"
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

// Nothing selected, the cursor at the start of the text.
const std::pair<LONG, LONG> kAtStart{0, 0};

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
    EXPECT_EQ(s.StatusText(), "Ready") << "the main window's pane, with viewers on top";
    EXPECT_TRUE(s.Boxes().empty()) << s.Dump();
    EXPECT_EQ(HostEntries(s, "C:\\EXTRACT"), std::vector<std::string>{})
        << "the extracted copies and their folder are gone";
  });
  ExpectRan(r);
}

// Members stored with names in a DOS code page, which UNZIP lists converted
// (two that differ in one byte side by side): each viewer shows its own
// member, under the name listed.
TEST(ViewConvertedNames, EachOpensWithItsOwnMembersText) {
  Family dos{"InfoZipDos", "C:\\ARC\\T.ZIP", {{"InfoZIP", "1"}},
             [](const Members& m) { return kestro_test::MakeDosZip(m); }};
  StartOptions start = StartWith(dos, {{"a\x94.txt", "o umlaut\n"}, {"a\x84.txt", "a umlaut\n"}});
  RunResult r = RunProgram(start, [&](Session& s) {
    const std::vector<std::string> listed = {"a\xf6.txt", "a\xe4.txt"};
    s.Require(s.WaitUntil([&] { return s.ListItems() == listed; }, "the converted names listed"));
    s.Require(WaitForMainStatus(s, "Ready"));
    s.Require(s.SelectItems({0, 1}));
    s.Require(s.Command(IDM_VIEW));
    s.Require(WaitForViewers(s, 2));
    s.Require(WaitForMainStatus(s, "Ready"));
    std::vector<HWND> viewers = ViewersTopFirst(s);
    ASSERT_EQ(viewers.size(), 2u);
    const char* texts[] = {"o umlaut\n", "a umlaut\n"};
    for (int i = 0; i < 2; i++) {
      HWND client = viewers[1 - i];
      EXPECT_EQ(ViewerText(s, client), texts[i]) << listed[i];
      std::string title = s.Text(FrameOf(s, client));
      EXPECT_TRUE(EndsWith(title, "\\" + listed[i])) << title;
    }
    EXPECT_TRUE(s.Boxes().empty()) << s.Dump();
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

// What a viewer shows of a member: nothing of an empty one, the text up to
// a zero byte, UTF-8 as UTF-8, other bytes in code page 850, and every kind
// of line end as a line end. Each extracted copy is deleted once read.
TEST_P(ViewEveryFamily, MemberTextAsShown) {
  const Family& family = GetParam();
  const Members members = {
      {"empty.txt", ""},
      {"zero.bin", std::string("abc\0def\n", 8)},
      {"utf8.txt", "caf\xc3\xa9 \xe2\x94\x80 na\xc3\xafve\n"},
      {"dos.txt", "caf\x82 \xc4\xc4\xc4 \xb3\r\nna\x8bve\r\n"},
      {"mac.txt", "one\rtwo\r"},
  };
  const char* shown[] = {"", "abc", "caf\xc3\xa9 \xe2\x94\x80 na\xc3\xafve\n",
                         "caf\xc3\xa9 \xe2\x94\x80\xe2\x94\x80\xe2\x94\x80 \xe2\x94\x82\nna\xc3\xafve\n",
                         "one\ntwo\n"};
  StartOptions start = StartWith(family, members);
  RunResult r = RunProgram(start, [&](Session& s) {
    OpenArchive(s, family, members);
    s.Require(s.SelectItems({0, 1, 2, 3, 4}));
    s.Require(s.Command(IDM_VIEW));
    s.Require(WaitForViewers(s, 5));
    s.Require(WaitForMainStatus(s, "Ready"));
    std::vector<HWND> viewers = ViewersTopFirst(s);
    for (int i = 0; i < 5; i++) {
      EXPECT_EQ(ViewerText(s, viewers[4 - i]), shown[i]) << members[i].first;
      // The cursor is at the start.
      EXPECT_EQ(Selection(s, viewers[4 - i]), kAtStart) << members[i].first;
    }
    EXPECT_EQ(HostEntries(s, "C:\\EXTRACT"), std::vector<std::string>{});
    EXPECT_TRUE(s.Boxes().empty()) << s.Dump();
  });
  ExpectRan(r);
}

// Names an archiver could take for something else: a blank, a leading
// dash, pattern characters, a name that a pattern would match as well.
// Each viewer shows exactly its own member. (LH has no way to name a "*" or
// "?" literally: those names are left out of its archive.)
TEST_P(ViewEveryFamily, NamesAreTakenLiterally) {
  const Family& family = GetParam();
  Members members = {{"a b.txt", "blank\n"}, {"-o.txt", "dash\n"}, {"x[1].txt", "brackets\n"},
                     {"star.txt", "plain\n"}};
  if (std::string(family.name) != "Lh") {
    members.push_back({"star*.txt", "star\n"});
    members.push_back({"q?.txt", "question\n"});
  }
  StartOptions start = StartWith(family, members);
  RunResult r = RunProgram(start, [&](Session& s) {
    OpenArchive(s, family, members);
    std::vector<std::string> items = s.ListItems();
    std::vector<int> all;
    for (size_t i = 0; i < items.size(); i++) all.push_back(int(i));
    s.Require(s.SelectItems(all));
    s.Require(s.Command(IDM_VIEW));
    s.Require(WaitForViewers(s, members.size()));
    s.Require(WaitForMainStatus(s, "Ready"));
    std::vector<HWND> viewers = ViewersTopFirst(s);
    for (size_t i = 0; i < items.size(); i++) {
      std::string expected;
      for (const auto& [name, text] : members) {
        if (name == items[i]) expected = text;
      }
      EXPECT_EQ(ViewerText(s, viewers[items.size() - 1 - i]), expected) << items[i];
    }
    EXPECT_TRUE(s.Boxes().empty()) << s.Dump();
    EXPECT_EQ(HostEntries(s, "C:\\EXTRACT"), std::vector<std::string>{});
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

// A member that comes out read-only cannot be taken by the viewer (it opens
// the file for reading and writing): the viewer stays empty and silent, the
// file stays where it was extracted. The next showing of the window tries
// again, and takes it once it may.
TEST(ViewReadOnly, TheFileStaysAndTheViewerIsEmptyUntilItMayTakeIt) {
  const Family& family = AllFamilies()[1];  // unzip gives the attribute back
  const Members members = {{"locked.txt", "locked text\n"}};
  StartOptions start = StartWith(family, members);
  start.files[family.archive] = MakeZip(members, {"locked.txt"});
  RunResult r = RunProgram(start, [&](Session& s) {
    OpenArchive(s, family, members);
    s.Require(s.SelectItems({0}));
    s.Require(s.Command(IDM_VIEW));
    s.Require(WaitForViewers(s, 1));
    s.Require(WaitForMainStatus(s, "Ready"));
    HWND client = ViewersTopFirst(s)[0];
    const std::string copy = "C:\\EXTRACT\\VIEW0001\\locked.txt";
    EXPECT_EQ(ViewerText(s, client), "");
    EXPECT_EQ(s.Text(FrameOf(s, client)), copy);
    EXPECT_EQ(s.ReadFile(copy), "locked text\n");
    FILESTATUS3 fs{};
    OnProgramThread(s, [&] { DosQueryPathInfo(copy.c_str(), FIL_STANDARD, &fs, sizeof fs); });
    EXPECT_NE(fs.attrFile & FILE_READONLY, 0u);
    EXPECT_TRUE(s.Boxes().empty()) << s.Dump();

    chmod(s.HostPath(copy).c_str(), 0644);
    HWND frame = FrameOf(s, client);
    OnProgramThread(s, [&] {
      WinShowWindow(frame, FALSE);
      WinShowWindow(frame, TRUE);
    });
    EXPECT_EQ(ViewerText(s, client), "locked text\n");
    EXPECT_FALSE(s.FileExists(copy));
  });
  ExpectRan(r);
}

// A stored ZIP of one member with the name as given, made as on MS-DOS
// (made-by system 0), whose names separate directories with backslashes.
std::string DosZip(const std::string& name, const std::string& data) {
  auto crc32 = [](const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
      crc ^= c;
      for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
  };
  auto le = [](std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(char((v >> (8 * i)) & 0xFF));
  };
  uint32_t crc = crc32(data);
  std::string zip;
  le(zip, 0x04034b50, 4); le(zip, 10, 2); le(zip, 0, 2); le(zip, 0, 2);
  le(zip, 0, 2); le(zip, 0x21, 2);  // 1980-01-01
  le(zip, crc, 4); le(zip, uint32_t(data.size()), 4); le(zip, uint32_t(data.size()), 4);
  le(zip, uint32_t(name.size()), 2); le(zip, 0, 2);
  zip += name + data;
  uint32_t central = uint32_t(zip.size());
  le(zip, 0x02014b50, 4); le(zip, 20, 2); le(zip, 10, 2); le(zip, 0, 2); le(zip, 0, 2);
  le(zip, 0, 2); le(zip, 0x21, 2);
  le(zip, crc, 4); le(zip, uint32_t(data.size()), 4); le(zip, uint32_t(data.size()), 4);
  le(zip, uint32_t(name.size()), 2); le(zip, 0, 2); le(zip, 0, 2); le(zip, 0, 2); le(zip, 0, 2);
  le(zip, 0x20, 4); le(zip, 0, 4);
  zip += name;
  uint32_t centralSize = uint32_t(zip.size()) - central;
  le(zip, 0x06054b50, 4); le(zip, 0, 2); le(zip, 0, 2); le(zip, 1, 2); le(zip, 1, 2);
  le(zip, centralSize, 4); le(zip, central, 4); le(zip, 0, 2);
  return zip;
}

// An entry whose directories are separated by backslashes, as DOS archivers
// store them: the file is named by the part after the last backslash.
TEST(ViewBackslashes, TheLastPartNamesTheFile) {
  const Family& family = AllFamilies()[1];  // unzip takes backslashes as separators
  const Members members = {{"SRC\\MAIN.C", "from a DOS archiver\r\n"}};
  StartOptions start = StartWith(family, members);
  start.files[family.archive] = DosZip(members[0].first, members[0].second);
  RunResult r = RunProgram(start, [&](Session& s) {
    OpenArchive(s, family, members);
    EXPECT_EQ(s.ListItems(), std::vector<std::string>{"SRC\\MAIN.C"});
    s.Require(s.SelectItems({0}));
    s.Require(s.Command(IDM_VIEW));
    s.Require(WaitForViewers(s, 1));
    HWND client = ViewersTopFirst(s)[0];
    EXPECT_EQ(ViewerText(s, client), "from a DOS archiver\n");
    EXPECT_EQ(s.Text(FrameOf(s, client)), "C:\\EXTRACT\\VIEW0001\\MAIN.C");
  });
  ExpectRan(r);
}

// --- the viewer window ------------------------------------------------------

const Members kText = {{"story.txt", "The quick brown fox\njumps over the lazy dog\n"}};
const std::string kShown = "The quick brown fox\njumps over the lazy dog\n";

void WithOneViewer(const std::function<void(Session&, HWND)>& script) {
  WithViewers(kText, 1, [&](Session& s, const std::vector<HWND>& viewers) { script(s, viewers[0]); });
}

std::string Clipboard(Session& s) {
  std::string text;
  OnProgramThread(s, [&] { text = QApplication::clipboard()->text().toStdString(); });
  return text;
}

// Copy takes the selection, or the whole text when nothing is selected;
// afterwards nothing is selected and the cursor is at the start. From the
// menu command, from Ctrl+C and from the toolbar's first button.
TEST(ViewerWindow, CopyWithAndWithoutASelection) {
  WithOneViewer([](Session& s, HWND client) {
    HWND mle = TextWindow(s, client);
    OnProgramThread(s, [&] { QApplication::clipboard()->setText("before"); });
    ViewerCommand(s, client, IDM_COPY);
    s.Require(s.WaitUntil([&] { return Clipboard(s) == kShown; }, "the whole text copied"));
    EXPECT_EQ(Selection(s, client), kAtStart);

    SendOnProgramThread(s, mle, MLM_SETSEL, MPFROMLONG(4), MPFROMLONG(15));
    ViewerCommand(s, client, IDM_COPY);
    s.Require(s.WaitUntil([&] { return Clipboard(s) == "quick brown"; }, "the selection copied"));
    EXPECT_EQ(Selection(s, client), kAtStart);

    SendOnProgramThread(s, mle, MLM_SETSEL, MPFROMLONG(26), MPFROMLONG(20));  // backwards
    s.Require(s.Key("Ctrl+C", mle));
    s.Require(s.WaitUntil([&] { return Clipboard(s) == "jumps "; }, "Ctrl+C copies"));
    EXPECT_EQ(Selection(s, client), kAtStart);

    OnProgramThread(s, [&] { QApplication::clipboard()->setText("before"); });
    s.Require(s.PressToolbar(5));
    s.Require(s.WaitUntil([&] { return Clipboard(s) == kShown; }, "the toolbar's Copy"));
  });
}

// Typing, deleting and pasting change nothing: the text is read-only.
TEST(ViewerWindow, TypingChangesNothing) {
  WithOneViewer([](Session& s, HWND client) {
    HWND mle = TextWindow(s, client);
    OnProgramThread(s, [&] { QApplication::clipboard()->setText("pasted"); });
    for (const char* key : {"X", "Return", "Backspace", "Delete", "Ctrl+V", "Ctrl+X"}) {
      s.Require(s.Key(key, mle));
    }
    s.Require(s.Key("Ctrl+C", mle));  // handled after the keys before it
    s.Require(s.WaitUntil([&] { return Clipboard(s) == kShown; }, "the keys handled"));
    EXPECT_EQ(ViewerText(s, client), kShown);
    EXPECT_TRUE((BOOL)LONGFROMMR(SendOnProgramThread(s, mle, MLM_QUERYREADONLY, 0, 0)));
  });
}

// The text window fills the client between the status bar (24 pixels at the
// bottom) and the toolbar (32 at the top), also after a resize; the text is
// in a font of fixed pitch.
TEST(ViewerWindow, LayoutAfterAResize) {
  WithOneViewer([](Session& s, HWND client) {
    HWND frame = FrameOf(s, client);
    for (auto [cx, cy] : {std::pair<LONG, LONG>{600, 400}, {450, 260}, {800, 500}}) {
      OnProgramThread(s, [&] { WinSetWindowPos(frame, HWND_TOP, 100, 75, cx, cy, SWP_SIZE); });
      SWP c = WindowPos(s, client);
      SWP mle = WindowPos(s, TextWindow(s, client));
      EXPECT_EQ(mle.x, 0) << cx;
      EXPECT_EQ(mle.y, 24) << cx;
      EXPECT_EQ(mle.cx, c.cx) << cx;
      EXPECT_EQ(mle.cy, c.cy - 56) << cx;
      SWP bar = WindowPos(s, s.FindWindow(client, "ToolbarClass", ID_VIEWERTOOLBAR));
      EXPECT_EQ(bar.y + bar.cy, c.cy) << "the toolbar stays at the top, " << cx;
      EXPECT_EQ(bar.cy, 32);
      SWP status = WindowPos(s, s.FindWindow(client, "StatusbarClass", ID_VIEWERSTATUSBAR));
      EXPECT_EQ(status.y, 0);
      EXPECT_EQ(status.cy, 24);
    }
    char szFont[64] = "";
    HWND mle = TextWindow(s, client);
    OnProgramThread(s, [&] {
      ULONG found = 0;
      WinQueryPresParam(mle, PP_FONTNAMESIZE, 0, &found, sizeof szFont, szFont, QPF_NOINHERIT);
    });
    EXPECT_STREQ(szFont, "10.System Monospaced");
    std::string fixed;
    OnProgramThread(s, [&] {
      QWidget* w = os2p::qt::WidgetOf(mle);
      fixed = w && QFontInfo(w->font()).fixedPitch() ? "fixed" : "proportional";
    });
    EXPECT_EQ(fixed, "fixed");
  });
}

// The menu with its shortcut labels, the help line of each item, the
// toolbar's four buttons, and Exit, which closes this viewer only.
TEST(ViewerWindow, MenuHelpLinesToolbarAndExit) {
  WithOneViewer([](Session& s, HWND client) {
    PVIEWER pWin = nullptr;
    OnProgramThread(s, [&] { pWin = ViewerInfo(client); });
    ASSERT_NE(pWin, nullptr);
    struct {
      USHORT id;
      const char* text;
      const char* help;
    } items[] = {{IDM_VIEWERMENU, "~Viewer", "Viewer menu"},
                 {IDM_COPY, "~Copy\x08" "Ctrl+C", "Copy selected text to the clipboard"},
                 {IDM_SEARCH, "~Search...\x08" "Ctrl+S", "Search for text"},
                 {IDM_AGAIN, "~Again\x08" "Ctrl+A", "Repeat last search operation"},
                 {IDM_VIEWEREXIT, "E~xit\x08" "Alt+X", "Close the viewer"}};
    for (const auto& item : items) {
      char sz[64] = "";
      SendOnProgramThread(s, pWin->hWndMenu, MM_QUERYITEMTEXT, MPFROM2SHORT(item.id, sizeof sz), MPFROMP(sz));
      std::string text(sz);
      for (char& c : text) c = c == '\t' ? '\x08' : c;
      EXPECT_EQ(text, item.text) << item.id;
      SendOnProgramThread(s, client, WM_MENUSELECT, MPFROM2SHORT(item.id, FALSE), MPFROMLONG(pWin->hWndMenu));
      EXPECT_EQ(ViewerStatus(s, client), item.help) << item.id;
    }
    SendOnProgramThread(s, client, WM_MENUSELECT, MPFROM2SHORT(999, FALSE), 0);
    EXPECT_EQ(ViewerStatus(s, client), "");

    struct {
      ULONG command;
      LONG x;
    } buttons[] = {{IDM_COPY, 5}, {IDM_SEARCH, 34}, {IDM_AGAIN, 58}, {IDM_VIEWEREXIT, 87}};
    OnProgramThread(s, [&] {
      PTOOLBAR pToolbar = (PTOOLBAR)WinQueryWindowPtr(pWin->hWndToolbar, 0);
      ASSERT_NE(pToolbar, nullptr);
      ASSERT_EQ(pToolbar->cItems, 4);
      for (int i = 0; i < 4; i++) {
        const TBITEM& item = pToolbar->aItems[i];
        EXPECT_EQ(item.ulCommand, buttons[i].command) << i;
        EXPECT_EQ(item.rcl.xLeft, buttons[i].x) << i;
        EXPECT_EQ(item.rcl.yBottom, 5) << i;
        EXPECT_EQ(item.rcl.xRight - item.rcl.xLeft, 22) << i;
        EXPECT_NE(item.hbmUp, NULLHANDLE) << i;
      }
    });

    // The frame's icon is resource 3000, and so is its accelerator table.
    HWND frame = FrameOf(s, client);
    os2p::win::PointerSource icon;
    bool hasTable = false;
    OnProgramThread(s, [&] {
      os2p::win::QueryPointerSource(HPOINTER(LONGFROMMR(WinSendMsg(frame, WM_QUERYICON, 0, 0))), &icon);
      hasTable = WinQueryAccelTable(0, frame) != NULLHANDLE;
    });
    EXPECT_EQ(icon.id, (ULONG)ID_VIEWERRESOURCES);
    EXPECT_EQ(icon.systemId, 0);
    EXPECT_TRUE(hasTable);

    s.Require(s.Key("Alt+X", TextWindow(s, client)));
    s.Require(WaitForViewers(s, 0));
    EXPECT_EQ(s.Title(), "Cratewise [c:\\arc\\t.zip]") << "the main window stays";
    s.Require(s.Command(IDM_HELPINTRO));
    s.Require(s.WaitForHelp(1));
  });
}

// The runner's queue is the system's own and guards the capture file: a
// View while the worker runs an archiver waits its turn, then extracts and
// shows its member; the worker's run is not disturbed.
// Lists as the PKZIP-compatible lister does, but holds on with an archive
// named SLOW until the test lets it go.
const std::string kHoldingLister = std::string(
    "#!/bin/sh\n"
    "for archive; do :; done\n"
    "case \"$archive\" in\n"
    "  *SLOW*)\n"
    "    : > \"$archive.running\"\n"
    "    while [ ! -e \"$archive.release\" ]; do sleep 0.02; done;;\n"
    "esac\n"
    "exec ") + OS2_BIN_DIR + "/pkzip \"$@\"\n";

TEST(ViewWhileTheWorkerRuns, WaitsItsTurnThenShowsTheMember) {
  ProgramDir dir({}, {{"holder", kHoldingLister}});
  const Family& family = AllFamilies()[0];
  StartOptions start = StartWith(family, kThree);
  start.installDir = dir.Path();
  start.files["P:\\Kestro.ini"] =
      ProfileText({{"ExtractDir", "C:\\EXTRACT"}, {"Zipper", "P:\\holder"}});
  start.files["C:\\ARC\\SLOW.ZIP"] = start.files[family.archive];
  std::string release;
  RunResult r = RunProgram(start, [&](Session& s) {
    // However the script ends, the lister is let go, so the program can close.
    release = s.HostPath("C:\\ARC") + "/SLOW.ZIP.release";
    struct Release {
      std::string& path;
      ~Release() { std::ofstream(path) << "go\n"; }
    } releaseAtEnd{release};
    OpenArchive(s, family, kThree);
    // Opening another archive: the worker's lister holds on, the list stays.
    s.AnswerNextFileDialog("C:\\ARC\\SLOW.ZIP");
    s.Require(s.Command(IDM_OPEN));
    s.Require(s.WaitUntil([&] { return HostExists(s, "C:\\ARC\\SLOW.ZIP.running"); },
                          "the worker's archiver running"));
    s.ForgetBoxes();
    s.Require(s.SelectItems({0}));
    s.Require(s.Command(IDM_VIEW));
    // The main thread now waits for the queue; the lister is let go from here.
    std::ofstream(release) << "go\n";
    s.Require(WaitForViewers(s, 1));
    EXPECT_EQ(ViewerText(s, ViewersTopFirst(s)[0]), "read me\n");
    s.Require(s.WaitForTitle("Cratewise [c:\\arc\\slow.zip]"));
    s.Require(WaitForMainStatus(s, "Ready"));
    EXPECT_EQ(s.ListItems().size(), kThree.size());
    EXPECT_TRUE(s.Boxes().empty()) << s.Dump();
    EXPECT_EQ(HostEntries(s, "C:\\EXTRACT"), std::vector<std::string>{});
  });
  ExpectRan(r);
}

// Exit from the toolbar's last button: the button's own window goes with
// the viewer it closes, and the program goes on.
TEST(ViewerWindow, TheToolbarsExitButtonClosesTheViewer) {
  WithOneViewer([](Session& s, HWND client) {
    s.Require(s.PressToolbar(87));
    s.Require(WaitForViewers(s, 0));
    s.Require(s.Command(IDM_HELPINTRO));
    s.Require(s.WaitForHelp(1));
    EXPECT_EQ(s.Title(), "Cratewise [c:\\arc\\t.zip]");
  });
}

}  // namespace
