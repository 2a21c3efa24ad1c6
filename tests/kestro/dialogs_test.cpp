// The dialogs of the main window run in-process by the harness with the real
// profile and real archivers: New archive, Open, Settings, Archivers, About,
// the pattern they share, and the first start.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "fixtures.h"
#include "harness.h"
#include "os2.h"
#include "pinfo.h"
#include "qtwin.h"
#include "resources.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QWidget>

using namespace os2p::testing;
using kestro_test::ExpectRan;
using kestro_test::InfoOf;
using kestro_test::OnProgramThread;
using kestro_test::MakeLzh;
using kestro_test::MakeZip;
using kestro_test::ProfileText;
using kestro_test::StartedBefore;

namespace {

// This is the path as the program sees it. Tests hand it to s.ReadFile, or to s.HostPath when they
// need the real file underneath, as the test with the unwritable profile does for chmod and
// rename.
const char kProfile[] = "P:\\Kestro.ini";
// A DOS program as DosQueryAppType reads it: an MZ header leading nowhere.
const std::string kDosProgram = std::string("MZ") + std::string(62, '\0');

// One name has mixed case and the other sits in a folder, so a list that equals kMemberNames has
// kept the spelling and the path of both. The ZIP and LZH archives of the tests are built from
// this table.
const std::vector<std::pair<std::string, std::string>> kMembers = {
    {"ReadMe.TXT", "read me\n"},
    {"src/Main.c", "int main(void) { return 0; }\n"},
};
// Tests compare this with the whole list, so it must follow kMembers in order and spelling. A
// member added there has to be added here too.
const std::vector<std::string> kMemberNames = {"ReadMe.TXT", "src/Main.c"};




// Reads szArchive on the program's own thread and copies it into a string there, so the test
// compares a copy that the program can no longer change.
std::string ArchiveOf(Session& s) {
  PMAININFO pInfo = InfoOf(s);
  std::string text;
  OnProgramThread(s, [&] { text = pInfo->szArchive; });
  return text;
}

// A key's value in the profile's text, nullopt when it is absent.
std::optional<std::string> Key(Session& s, const std::string& key) {
  // The profile is read anew at each call, so the answer is what the file holds at that moment and
  // not what an open dialog shows.
  std::string text = s.ReadFile(kProfile);
  size_t at = 0;
  while ((at = text.find(key + "=", at)) != std::string::npos) {
    // A hit counts only at the start of a line. Looking for "Zipper=" also finds the tail of
    // "UnZipper=PKUNZIP.EXE"; the character before that hit is 'n', so the search goes on to the
    // real Zipper line.
    if (at == 0 || text[at - 1] == '\n') {
      size_t end = text.find('\n', at);
      // For "OpenDir=C:\DOWNLOAD" the value starts 7 + 1 characters after the hit and runs to the
      // line's end. On a last line without a newline, end is npos and substr stops at the end of
      // the text. A key with nothing after the sign gives an empty string, which is not the same
      // as nullopt.
      return text.substr(at + key.size() + 1, end - at - key.size() - 1);
    }
    // Moves past the rejected hit; without this step find would return the same position for ever.
    at += key.size();
  }
  return std::nullopt;
}

// A first-start dialog comes up while the program starts: its buttons take
// clicks once it is on the screen.
void WaitShown(Session& s, const std::string& title) {
  // Two waits, because a dialog can be known to the harness before its widget is visible and
  // active. WidgetOf may have nothing to give yet, so the condition tests the pointer first.
  s.Require(s.WaitForDialog(title));
  s.Require(s.WaitUntil([&] {
    QWidget* w = os2p::qt::WidgetOf(s.ActiveDialog());
    return w && w->isVisible() && w->isActiveWindow();
  }, title + " on the screen"));
}

// Opens a dialog by its command and waits for it.
HWND OpenDialog(Session& s, USHORT usCommand, const std::string& title) {
  // The handle is taken only after the wait for the title, so it belongs to the dialog just asked
  // for. Callers close one dialog, and wait until it is gone, before they open the next.
  s.Require(s.Command(usCommand));
  s.Require(s.WaitForDialog(title));
  return s.ActiveDialog();
}

// Presses OK and waits until the box with this text has come; the dialog
// is still open then, owning the box, with what the user typed.
void ExpectRefused(Session& s, HWND dialog, const std::string& caption, const std::string& text) {
  // Earlier boxes are dropped first, so the wait below cannot be met by a box from a previous
  // step. Only the last box is examined: when OK brings a question and then a second box, the text
  // expected here is that of the second.
  s.ForgetBoxes();
  s.Require(s.PressButton(DID_OK));
  s.Require(s.WaitForBox(text));
  std::vector<Box> boxes = s.Boxes();
  // back() on an empty vector is undefined, so this has to be a fatal check. It leaves only this
  // helper; the calling test goes on after it.
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, text);
  EXPECT_EQ(boxes.back().caption, caption);
  EXPECT_EQ(boxes.back().owner, dialog) << "the dialog owns its box";
  EXPECT_EQ(boxes.back().parent, HWND_DESKTOP);
  EXPECT_EQ(s.ActiveDialog(), dialog) << "the dialog stays open after: " << text;
}

// For the case where OK is accepted. Answers to questions that OK may bring must be queued with
// AnswerNextBox before this call, since it returns only when the dialog has gone.
void ConfirmAndWaitClosed(Session& s) {
  s.Require(s.PressButton(DID_OK));
  s.Require(s.WaitForNoDialog());
}

// --- the pattern -----------------------------------------------------------------

// Every field that takes a path or a program name takes 255 characters.
TEST(DialogPattern, PathFieldsTakeTwoHundredFiftyFiveCharacters) {
  // The numbers are the control ids of the entry fields in each dialog. A new field for a path or
  // program name belongs in this table to be held to the same limit.
  struct {
    USHORT usCommand;
    const char* title;
    std::vector<USHORT> fields;
  } dialogs[] = {{IDM_NEW, "New archive", {9}},
                 {IDM_SETTINGS, "Settings", {3, 4}},
                 {IDM_ARCHIVERS, "Archivers", {3, 4, 5, 8}}};
  RunResult r = RunProgram(StartedBefore(), [&](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    // The folder part is 22 characters long, so the text has 322. A field that stops at 255 keeps
    // the folder and 233 of the 300 letters, which is what substr(0, 255) yields.
    std::string typed = "H:\\Documents\\Archives\\" + std::string(300, 'n');
    for (const auto& d : dialogs) {
      OpenDialog(s, d.usCommand, d.title);
      for (USHORT id : d.fields) {
        s.Require(s.SetField(id, typed));
        EXPECT_EQ(s.DialogField(id), typed.substr(0, 255)) << d.title << " field " << id;
      }
      s.Require(s.PressButton(DID_CANCEL));
      s.Require(s.WaitForNoDialog());
    }
  });
  ExpectRan(r);
}

// Every text of every dialog fits its control in the font it is drawn
// with: a label, check box or button that needs more room than its template
// gives it loses its end (a colon, a letter) on the screen.
TEST(DialogPattern, EveryTextFitsItsControl) {
  // Cancel closes the dialogs unless a row says otherwise. Only the About row names another
  // button, DID_OK.
  struct {
    USHORT usCommand;
    const char* title;
    USHORT usClose = DID_CANCEL;
  } dialogs[] = {{IDM_NEW, "New archive"},
                 {IDM_SETTINGS, "Settings"},
                 {IDM_ARCHIVERS, "Archivers"},
                 {IDM_ABOUT, "Product Information", DID_OK},
                 {IDM_ADD, "Add Files to archive"},
                 {IDM_DELETE, "Delete files from archive"},
                 {IDM_EXTRACT, "Extract files from archive"}};
  StartOptions start = StartedBefore();
  // The program starts with an archive open, because the Add, Delete and Extract dialogs in the
  // table work on one.
  start.args = {"C:\\ARC\\FIT.ZIP"};
  start.files["C:\\ARC\\FIT.ZIP"] = MakeZip(kMembers);
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    for (const auto& d : dialogs) {
      HWND dialog = OpenDialog(s, d.usCommand, d.title);
      // Texts that are too wide are collected and reported together, so one run names them all for
      // a dialog. The checked counter guards against an empty success: with no widget behind the
      // handle the lambda returns early, checked stays 0 and the test fails.
      std::vector<std::string> cut;
      int checked = 0;
      OnProgramThread(s, [&] {
        QWidget* frame = os2p::qt::WidgetOf(dialog);
        if (!frame) return;
        for (QWidget* w : frame->findChildren<QWidget*>()) {
          QString text;
          int needs = 0;
          // The order of the casts matters. QPushButton is itself a QAbstractButton, so it must be
          // tried before the general branch, or a push button would be measured as if it had a
          // check mark beside its text.
          if (auto* label = qobject_cast<QLabel*>(w)) {
            text = label->text();
            needs = label->sizeHint().width();
          } else if (auto* push = qobject_cast<QPushButton*>(w)) {
            // The style's least button width is no text's need: the text and its edges.
            text = push->text();
            // The '&' marks the access key and is not drawn, so "&Close" is measured as "Close".
            // remove() changes the string it works on, hence the copy; text keeps the original for
            // the report.
            needs = push->fontMetrics().horizontalAdvance(QString(text).remove('&')) + 4;
          } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // A check box or radio button: its indicator, the gap, the text.
            bool radio = qobject_cast<QRadioButton*>(w) != nullptr;
            // The style is asked for the widths because check boxes and radio buttons have
            // separate metrics for the indicator and for the gap, and both depend on the style in
            // use.
            QStyle* style = button->style();
            text = button->text();
            needs = style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth
                                             : QStyle::PM_IndicatorWidth, nullptr, button) +
                    style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing
                                             : QStyle::PM_CheckBoxLabelSpacing, nullptr, button) +
                    button->fontMetrics().horizontalAdvance(QString(text).remove('&'));
          }
          // Widgets of other kinds leave text empty and drop out here, as do hidden controls,
          // which the user cannot see cut off.
          if (text.isEmpty() || !w->isVisible()) continue;
          ++checked;
          // A text that fills its control exactly still fits: 80 needed in 80 passes, 81 in 80 is
          // reported.
          if (needs > w->width())
            cut.push_back(text.toStdString() + " needs " + std::to_string(needs) + " pixels, has " +
                          std::to_string(w->width()));
        }
      });
      EXPECT_GT(checked, 0) << d.title;
      EXPECT_TRUE(cut.empty()) << d.title << ": " << ::testing::PrintToString(cut);
      s.Require(s.PressButton(d.usClose));
      s.Require(s.WaitForNoDialog());
    }
  });
  ExpectRan(r);
}

// A message 0 and an unknown command reach a dialog without effect; a
// dialog that cannot be made is reported and counts as cancelled.
TEST(DialogPattern, UnknownMessagesAndAMissingTemplate) {
  RunResult r = RunProgram(StartedBefore(), [&](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    HWND dialog = OpenDialog(s, IDM_NEW, "New archive");
    // Both results start at 1, so a 0 afterwards can only be the dialog's answer and not a value
    // left over from here.
    MRESULT mrUnknown = (MRESULT)1, mrZero = (MRESULT)1;
    OnProgramThread(s, [&] {
      // WinSendMsg returns after the window has handled the message, so both answers are in place
      // when the lambda ends and no wait is needed.
      mrUnknown = WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(4711), MPFROM2SHORT(CMDSRC_OTHER, 0));
      mrZero = WinSendMsg(dialog, 0, 0, 0);
    });
    EXPECT_EQ(mrUnknown, (MRESULT)0);
    EXPECT_EQ(mrZero, (MRESULT)0) << "WinDefDlgProc's answer";
    EXPECT_EQ(s.ActiveDialog(), dialog);
    s.Require(s.PressButton(DID_CANCEL));
    s.Require(s.WaitForNoDialog());

    // Each row pairs a command with the id of the dialog template it needs and the text the user
    // gets when that template is gone.
    struct {
      USHORT usCommand;
      ULONG idDlg;
      const char* text;
    } missing[] = {{IDM_NEW, 100, "Unable to display Dialog box:\nidw_NewArchive"},
                   {IDM_SETTINGS, 50, "Unable to display Dialog box:\nidw_Settings"},
                   {IDM_ARCHIVERS, 60, "Unable to display Dialog box:\nidw_Archivers"},
                   {IDM_ABOUT, 90, "Unable to display Dialog box:\nidw_About"}};
    for (const auto& m : missing) {
      os2p::win::res::Blob kept;
      // Find runs before Unregister because kept must hold the template's data and size for
      // putting it back. If Find fails, the assertion leaves the lambda and nothing is
      // unregistered.
      OnProgramThread(s, [&] {
        ASSERT_TRUE(os2p::win::res::Find(0, RT_DIALOG, m.idDlg, &kept));
        os2p::win::res::Unregister(0, RT_DIALOG, m.idDlg);
      });
      s.ForgetBoxes();
      s.Require(s.Command(m.usCommand));
      s.Require(s.WaitForBox(m.text));
      // The template goes back only after the box has come, when the program has already tried to
      // load it, and before the checks, so the following rows run with a full set of dialogs.
      OnProgramThread(s, [&] { os2p::win::res::Register(0, RT_DIALOG, m.idDlg, kept.data, kept.size); });
      EXPECT_EQ(s.Boxes().back().caption, "Error");
      EXPECT_EQ(s.Boxes().back().owner, s.MainClient());
      EXPECT_EQ(s.ActiveDialog(), 0u);
    }
    EXPECT_EQ(s.Title(), "Cratewise") << "a New that could not be shown changed nothing";
  });
  ExpectRan(r);
}

// --- New archive ------------------------------------------------------------------

TEST(NewArchive, NamesThatAreRefused) {
  // An empty field has its own message, while a field of blanks is trimmed and then refused as a
  // name of type ''. The messages quote the name after the program has worked on it: only what
  // follows the last dot is lower-cased, so NEW.ZIP.OLD becomes NEW.ZIP.old and the ZIP in the
  // middle does not count.
  struct {
    const char* typed;
    const char* message;
  } cases[] = {
      {"", "No filename specified."},
      {"   \t ", "''\nis not a known file type."},
      {"C:\\ARCS\\NEW.TXT", "'C:\\ARCS\\NEW.txt'\nis not a known file type."},
      {"C:\\ARCS\\NEW", "'C:\\ARCS\\NEW'\nis not a known file type."},
      {"C:\\ARCS\\NEW.ZIP.OLD", "'C:\\ARCS\\NEW.ZIP.old'\nis not a known file type."},
  };
  RunResult r = RunProgram(StartedBefore(), [&](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    HWND dialog = OpenDialog(s, IDM_NEW, "New archive");
    // One dialog serves all the cases. Each refusal has to leave it usable for the next, and the
    // handle checked as the box's owner stays the same throughout.
    for (const auto& c : cases) {
      s.Require(s.SetField(9, c.typed));
      ExpectRefused(s, dialog, "Error", c.message);
      EXPECT_EQ(s.DialogField(9), c.typed) << "what was typed stays";
    }
    s.Require(s.PressButton(DID_CANCEL));
    s.Require(s.WaitForNoDialog());
    // Neither the refused names nor the Cancel may reach szArchive, which is still empty as at the
    // start.
    EXPECT_EQ(ArchiveOf(s), "");
    EXPECT_EQ(s.Title(), "Cratewise");
  });
  ExpectRan(r);
}

// A name that does not exist: empty list under the new title, nothing for
// the worker; the name stored trimmed, its extension lower-cased.
TEST(NewArchive, ANewNameLeavesAnEmptyListUnderItsTitle) {
  // The first case loses the blanks at both ends, and in both only the extension changes case:
  // C:\ARCS\NEW keeps its capitals.
  struct {
    const char* typed;
    const char* stored;
  } cases[] = {{"  C:\\ARCS\\NEW.ZIP  ", "C:\\ARCS\\NEW.zip"},
               {"C:\\ARCS\\NEW.LZH", "C:\\ARCS\\NEW.lzh"}};
  StartOptions start = StartedBefore();
  // An archive with two members is listed first, so the empty list after the first case shows that
  // the old entries were removed and not that there never were any.
  start.files["C:\\OLD.ZIP"] = MakeZip(kMembers);
  start.args = {"C:\\OLD.ZIP"};
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(s.WaitForList(kMemberNames));
    for (const auto& c : cases) {
      OpenDialog(s, IDM_NEW, "New archive");
      s.Require(s.SetField(9, c.typed));
      ConfirmAndWaitClosed(s);
      // The title is the sign that the new name has been taken; the list and szArchive are read
      // only after it.
      s.Require(s.WaitForTitle(std::string("Cratewise [") + c.stored + "]"));
      EXPECT_TRUE(s.ListItems().empty()) << "the old archive is closed";
      EXPECT_EQ(ArchiveOf(s), c.stored);
      EXPECT_FALSE(s.FileExists(c.stored)) << "nothing is made before the first Add";
    }
    // Cancel leaves the archive as it was.
    OpenDialog(s, IDM_NEW, "New archive");
    s.Require(s.SetField(9, "C:\\OTHER.ZIP"));
    s.Require(s.PressButton(DID_CANCEL));
    s.Require(s.WaitForNoDialog());
    // This is the name from the last row of the table, so a row added at the end changes what is
    // expected here.
    EXPECT_EQ(ArchiveOf(s), "C:\\ARCS\\NEW.lzh");
  });
  ExpectRan(r);
}

// A name that exists goes the way of an opened archive: its members are listed and the title shows
// the path in lower case throughout. The title for a new name keeps the case of the folder and the
// name, as in C:\ARCS\NEW.zip.
TEST(NewArchive, AnExistingNameIsListed) {
  StartOptions start = StartedBefore();
  start.files["C:\\ARCS\\HAVE.ZIP"] = MakeZip(kMembers);
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    OpenDialog(s, IDM_NEW, "New archive");
    s.Require(s.SetField(9, "C:\\ARCS\\HAVE.ZIP"));
    ConfirmAndWaitClosed(s);
    s.Require(s.WaitForList(kMemberNames));
    s.Require(s.WaitForTitle("Cratewise [c:\\arcs\\have.zip]"));
  });
  ExpectRan(r);
}

// --- Open -----------------------------------------------------------------------

TEST(Open, StartsInOpenDirWhichStaysTheCurrentDirectory) {
  // OpenDir is the only key set here. The bare name Box.ZIP given as the answer can turn into
  // H:\ARCHIVES\Box.ZIP only if the file dialog started in that directory.
  StartOptions start = StartedBefore({{"OpenDir", "H:\\ARCHIVES"}});
  start.files["H:\\ARCHIVES\\Box.ZIP"] = MakeZip(kMembers);
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    s.AnswerNextFileDialog("Box.ZIP");  // taken against where the dialog starts
    s.Require(s.Command(IDM_OPEN));
    s.Require(s.WaitForList(kMemberNames));
    s.Require(s.WaitForTitle("Cratewise [h:\\archives\\box.zip]"));
    std::vector<FileDialogSeen> seen = s.FileDialogs();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "Open an Archive");
    EXPECT_EQ(seen[0].initial, "*.*");
    EXPECT_EQ(seen[0].chosen, "H:\\ARCHIVES\\Box.ZIP");
    EXPECT_EQ(seen[0].owner, s.MainClient());
    std::string current;
    OnProgramThread(s, [&] {
      // Drives are numbered from 1, so H: is 8 and 'A' + 8 - 1 gives 'H'. DosQueryCurrentDir
      // returns the path without drive and leading backslash, so both are added in front. Its
      // first argument 0 means the current drive, and cb carries the buffer's size in.
      ULONG disk = 0, map = 0;
      DosQueryCurrentDisk(&disk, &map);
      CHAR dir[CCHMAXPATH] = "";
      ULONG cb = sizeof dir;
      DosQueryCurrentDir(0, (PBYTE)dir, &cb);
      current = std::string(1, char('A' + disk - 1)) + ":\\" + dir;
    });
    EXPECT_EQ(current, "H:\\ARCHIVES");
  });
  ExpectRan(r);
}

TEST(Open, AnUnknownTypeKeepsTheOldListAndEmptiesTheArchive) {
  StartOptions start = StartedBefore();
  start.files["C:\\OLD.ZIP"] = MakeZip(kMembers);
  start.files["C:\\NOTES.TXT"] = "text\n";
  start.args = {"C:\\OLD.ZIP"};
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(s.WaitForList(kMemberNames));
    s.Require(s.WaitForStatus("Ready"));
    s.AnswerNextFileDialog("C:\\NOTES.TXT");
    s.Require(s.Command(IDM_OPEN));
    // The message names the file with its extension lower-cased, NOTES.txt for NOTES.TXT, and the
    // rest as chosen.
    s.Require(s.WaitForBox("C:\\NOTES.txt\nis not a known archive type."));
    EXPECT_EQ(s.Boxes().back().caption, "Error");
    EXPECT_EQ(s.Boxes().back().owner, s.MainClient());
    EXPECT_EQ(ArchiveOf(s), "");
    EXPECT_EQ(s.ListItems(), kMemberNames);
    EXPECT_EQ(s.Title(), "Cratewise [c:\\old.zip]");
    EXPECT_EQ(s.StatusText(), "Getting file list...");
    // A name longer than the archive's 255 characters is refused whole.
    std::string longName = "C:\\" + std::string(120, 'd') + "\\" + std::string(130, 'f') + ".ZIP";
    // The sum is 3 for the drive, 120, 1 for the backslash, 130 and 4 for the extension. That is
    // three more than the limit of 255, and the assertion keeps the test meaningful if the parts
    // are changed.
    ASSERT_EQ(longName.size(), 258u);
    s.ForgetBoxes();
    s.AnswerNextFileDialog(longName);
    s.Require(s.Command(IDM_OPEN));
    s.Require(s.WaitForBox("The archive path chosen is longer than 255 characters."));
    EXPECT_EQ(ArchiveOf(s), "");
    EXPECT_EQ(s.ListItems(), kMemberNames);
    // A cancelled dialog changes nothing at all.
    s.AnswerNextFileDialog(std::nullopt);
    s.Require(s.Command(IDM_OPEN));
    // A cancelled dialog leaves nothing on the screen to wait for, so the count of dialogs seen is
    // the signal. It runs over the whole session and is not reset by ForgetBoxes: two were
    // answered above, this is the third.
    s.Require(s.WaitUntil([&] { return s.FileDialogs().size() == 3; }, "a third file dialog"));
    EXPECT_EQ(s.ListItems(), kMemberNames);
  });
  ExpectRan(r);
}

// --- Settings -------------------------------------------------------------------

TEST(Settings, AnEmptyProfileShowsTheDefaultsAndOkWritesEveryKey) {
  RunResult r = RunProgram(StartedBefore(), [&](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    OpenDialog(s, IDM_SETTINGS, "Settings");
    EXPECT_EQ(s.DialogField(3), "C:\\DOWNLOAD");
    EXPECT_EQ(s.DialogField(4), "C:\\EXTRACT");
    EXPECT_FALSE(s.ButtonChecked(6));
    // Two answers, used in the order of the questions: the input directory first, then the output
    // directory. They are queued before OK because the questions come while it is being handled.
    s.AnswerNextBox(MBID_YES);
    s.AnswerNextBox(MBID_YES);
    ConfirmAndWaitClosed(s);
    ASSERT_EQ(s.Boxes().size(), 2u);
    EXPECT_EQ(s.Boxes()[0].text, "Specified input directory not found. Create it?");
    EXPECT_EQ(s.Boxes()[0].caption, "Directory not found");
    EXPECT_EQ(s.Boxes()[0].style, ULONG(MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE));
    EXPECT_EQ(s.Boxes()[1].text, "Specified output directory not found. Create it?");
    EXPECT_TRUE(std::filesystem::is_directory(s.HostPath("C:\\DOWNLOAD")));
    EXPECT_TRUE(std::filesystem::is_directory(s.HostPath("C:\\EXTRACT")));
    EXPECT_EQ(Key(s, "OpenDir").value_or("absent"), "C:\\DOWNLOAD");
    EXPECT_EQ(Key(s, "ExtractDir").value_or("absent"), "C:\\EXTRACT");
    EXPECT_EQ(Key(s, "CreateFolder").value_or("absent"), "0");

    // The box on: "1"; existing directories (or a file) bring no question.
    OpenDialog(s, IDM_SETTINGS, "Settings");
    // The field names a file, not a directory, and still brings no question, so the dialog asks
    // only whether the path exists. Field 3 shows C:\DOWNLOAD, which the first round made, so it
    // stays silent as well.
    s.Require(s.SetField(4, "C:\\Kestro-marker.txt"));
    s.Require(s.WriteFile("C:\\Kestro-marker.txt", "a file passes the test"));
    s.Require(s.SetChecked(6, true));
    s.ForgetBoxes();
    ConfirmAndWaitClosed(s);
    EXPECT_TRUE(s.Boxes().empty());
    EXPECT_EQ(Key(s, "ExtractDir").value_or("absent"), "C:\\Kestro-marker.txt");
    EXPECT_EQ(Key(s, "CreateFolder").value_or("absent"), "1");
    OpenDialog(s, IDM_SETTINGS, "Settings");
    EXPECT_TRUE(s.ButtonChecked(6)) << "the dialog shows what the profile holds";
    s.Require(s.PressButton(DID_CANCEL));
    s.Require(s.WaitForNoDialog());
  });
  ExpectRan(r);
}

// Each way the directories stop the dialog, and what is written by then.
TEST(Settings, DirectoryQuestionsDeclinedOrFailing) {
  // The directories are handled one after the other, and the first is saved before the second is
  // asked about. In the second row Yes makes C:\NEWIN and writes OpenDir, then No stops the dialog
  // with ExtractDir still at its old value. For C:\NO\SUCH the Yes is followed by a failure,
  // because C:\NO does not exist.
  struct Case {
    const char* name;
    const char* openDir;
    const char* extractDir;
    std::vector<ULONG> answers;
    const char* lastBox;
    std::optional<std::string> openDirWritten;
    bool openDirMade;
  } cases[] = {
      {"first declined", "C:\\NEWIN", "C:\\NEWOUT", {MBID_NO},
       "Specified input directory not found. Create it?", std::nullopt, false},
      {"first made, second declined", "C:\\NEWIN", "C:\\NEWOUT", {MBID_YES, MBID_NO},
       "Specified output directory not found. Create it?", "C:\\NEWIN", true},
      {"parent missing", "C:\\NO\\SUCH", "C:\\NEWOUT", {MBID_YES}, "Unable to create directory.",
       std::nullopt, false},
      {"empty field", "", "C:\\NEWOUT", {MBID_YES}, "Unable to create directory.", std::nullopt,
       false},
  };
  for (const Case& c : cases) {
    // Each case has a program of its own, since directories and keys from one would alter the
    // questions in the next. ExtractDir is set beforehand so that a value left alone can be told
    // from one never written.
    RunResult r = RunProgram(StartedBefore({{"ExtractDir", "C:\\KEPT"}}), [&](Session& s) {
      s.Require(s.WaitForStatus("Ready"));
      HWND dialog = OpenDialog(s, IDM_SETTINGS, "Settings");
      s.Require(s.SetField(3, c.openDir));
      s.Require(s.SetField(4, c.extractDir));
      for (ULONG answer : c.answers) s.AnswerNextBox(answer);
      // The caption depends on the kind of box: a question carries "Directory not found", a failed
      // creation "Error". Wrapping one side in std::string makes this a comparison of characters
      // and not of pointers.
      ExpectRefused(s, dialog, c.lastBox == std::string("Unable to create directory.") ? "Error"
                                                                                       : "Directory not found",
                    c.lastBox);
      EXPECT_EQ(s.DialogField(3), c.openDir);
      // Both sides are optional: nullopt matches only a key that is absent, so a key written with
      // an empty value would fail here.
      EXPECT_EQ(Key(s, "OpenDir"), c.openDirWritten) << c.name;
      EXPECT_EQ(Key(s, "ExtractDir").value_or("absent"), "C:\\KEPT") << c.name;
      EXPECT_FALSE(Key(s, "CreateFolder").has_value()) << c.name;
      EXPECT_EQ(std::filesystem::is_directory(s.HostPath("C:\\NEWIN")), c.openDirMade) << c.name;
      // A later Cancel undoes nothing and writes nothing more.
      s.Require(s.PressButton(DID_CANCEL));
      s.Require(s.WaitForNoDialog());
      EXPECT_EQ(Key(s, "OpenDir"), c.openDirWritten) << c.name;
    });
    ExpectRan(r);
  }
}

// A profile that cannot be written: the user hears of it and keeps what
// was typed. Once the profile is marked read-only, once its folder is made
// a file, so that nothing can be put there.
TEST(Settings, AProfileThatCannotBeWrittenKeepsTheDialogOpen) {
  struct {
    USHORT usCommand;
    const char* title;
    USHORT idField;
    const char* typed;
  } dialogs[] = {{IDM_SETTINGS, "Settings", 3, "C:\\"},
                 {IDM_ARCHIVERS, "Archivers", 3, "PKZIP.EXE"}};
  enum Fault { kReadOnly, kFolderIsAFile };
  for (Fault fault : {kReadOnly, kFolderIsAFile}) {
    for (const auto& d : dialogs) {
      RunResult r = RunProgram(StartedBefore({{"Zipper", "OLD.EXE"}}), [&](Session& s) {
        s.Require(s.WaitForStatus("Ready"));
        HWND dialog = OpenDialog(s, d.usCommand, d.title);
        std::string profile = s.HostPath(kProfile);
        std::string folder = profile.substr(0, profile.rfind('/'));
        // The steps below change permissions and move the folder away, so the test stops here,
        // before touching anything, if the profile lies in the build's own directory.
        ASSERT_EQ(folder.find(OS2_BIN_DIR), std::string::npos) << "the user's copy, not the build";
        std::string before = s.ReadFile(kProfile);
        if (fault == kReadOnly) {
          ASSERT_EQ(chmod(profile.c_str(), 0444), 0);
        } else {
          // The folder is renamed and a plain file takes its name. The profile's path then leads
          // through a file, and nothing can be opened or created under it.
          std::filesystem::rename(folder, folder + ".away");
          std::ofstream(folder) << "a file where the profile's folder was";
        }
        s.Require(s.SetField(d.idField, d.typed));
        ExpectRefused(s, dialog, "Error", "Unable to save the settings.");
        EXPECT_EQ(s.DialogField(d.idField), d.typed);
        s.Require(s.PressButton(DID_CANCEL));
        s.Require(s.WaitForNoDialog());
        if (fault == kReadOnly) {
          EXPECT_EQ(s.ReadFile(kProfile), before) << "the read-only profile is untouched";
          chmod(profile.c_str(), 0644);
        } else {
          // The order matters: the plain file has to go first, because a directory cannot be
          // renamed over a file.
          std::filesystem::remove(folder);
          std::filesystem::rename(folder + ".away", folder);
        }
      });
      ExpectRan(r);
    }
  }
}

// --- Archivers ------------------------------------------------------------------

TEST(Archivers, AnEmptyProfileShowsTheDefaultsAndOkWritesEveryKey) {
  RunResult r = RunProgram(StartedBefore(), [&](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    OpenDialog(s, IDM_ARCHIVERS, "Archivers");
    EXPECT_EQ(s.DialogField(3), "PKZIP.EXE");
    EXPECT_EQ(s.DialogField(4), "PKUNZIP.EXE");
    EXPECT_EQ(s.DialogField(5), "LH32.EXE");
    EXPECT_EQ(s.DialogField(8), "SE.EXE");
    EXPECT_FALSE(s.ButtonChecked(25));
    // No answer is queued, as none of the defaults leads to a question. The check box is off and
    // PKUNZIP.EXE contains "pk", which fits.
    ConfirmAndWaitClosed(s);
    EXPECT_TRUE(s.Boxes().empty()) << "a name with \"pk\" brings no question";
    EXPECT_EQ(Key(s, "Zipper").value_or("absent"), "PKZIP.EXE");
    EXPECT_EQ(Key(s, "UnZipper").value_or("absent"), "PKUNZIP.EXE") << "written as typed";
    EXPECT_EQ(Key(s, "InfoZIP").value_or("absent"), "0");
    EXPECT_EQ(Key(s, "LHAer").value_or("absent"), "LH32.EXE");
    EXPECT_EQ(Key(s, "LHSeFile").value_or("absent"), "SE.EXE");
  });
  ExpectRan(r);
}

// The InfoZIP questions, judged by the whole UnZIP text in any case.
TEST(Archivers, TheUnzipNameLeadsToAtMostOneQuestion) {
  // A question comes when name and check box disagree. With the box off, a name without "pk" asks
  // about InfoZIP; a "pk" in a folder name is enough to prevent that. With the box on, PKUNZIP.EXE
  // asks but C:\PKWARE\UNZIP.EXE does not. The two questions are opposites, so Yes stores 1 for
  // the first and 0 for the second.
  struct Case {
    const char* unzipper;
    bool boxOn;
    std::optional<ULONG> answer;  // nullopt: no question may come
    const char* question;
    const char* stored;
  } cases[] = {
      {"UNZIP.EXE", false, MBID_YES, "Is this InfoZIP?", "1"},
      {"UNZIP.EXE", false, MBID_NO, "Is this InfoZIP?", "0"},
      {"unzip.exe", true, std::nullopt, "", "1"},
      {"PKUNZIP.EXE", true, MBID_YES, "Is this PKUnZIP?", "0"},
      {"PkUnZip.Exe", true, MBID_NO, "Is this PKUnZIP?", "1"},
      {"C:\\PKWARE\\UNZIP.EXE", false, std::nullopt, "", "0"},
      {"C:\\PKWARE\\UNZIP.EXE", true, std::nullopt, "", "1"},
  };
  RunResult r = RunProgram(StartedBefore(), [&](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    for (const Case& c : cases) {
      OpenDialog(s, IDM_ARCHIVERS, "Archivers");
      // Each row sets both the name and the check box, so what the row before it stored has no
      // bearing on the result.
      s.Require(s.SetField(4, c.unzipper));
      s.Require(s.SetChecked(25, c.boxOn));
      s.ForgetBoxes();
      // An answer is queued only where a question is due; one left unused could be taken by a
      // later row's box.
      if (c.answer) s.AnswerNextBox(*c.answer);
      ConfirmAndWaitClosed(s);
      std::vector<Box> boxes = s.Boxes();
      if (c.answer) {
        ASSERT_EQ(boxes.size(), 1u) << c.unzipper;
        EXPECT_EQ(boxes[0].text, c.question);
        EXPECT_EQ(boxes[0].caption, "Archiver");
        EXPECT_EQ(boxes[0].style, ULONG(MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE));
      } else {
        EXPECT_TRUE(boxes.empty()) << c.unzipper;
      }
      EXPECT_EQ(Key(s, "InfoZIP").value_or("absent"), c.stored) << c.unzipper;
      EXPECT_EQ(Key(s, "UnZipper").value_or("absent"), c.unzipper) << "stored as typed";
    }
  });
  ExpectRan(r);
}

// A DOS program is refused at each archiver field, the earlier fields
// already written; the self-extractor field is stored whatever it holds.
TEST(Archivers, ADosProgramIsRefusedAtEachField) {
  // The rows show the order in which OK works: Zipper, UnZipper, InfoZIP, LHAer, LHSeFile. Each
  // program is tested just before it is written, so a DOS program in field 5 is refused when the
  // first three keys are already in the profile.
  struct Case {
    USHORT idField;
    std::vector<std::string> written, unchanged;
  } cases[] = {
      {3, {}, {"Zipper", "UnZipper", "InfoZIP", "LHAer", "LHSeFile"}},
      {4, {"Zipper"}, {"UnZipper", "InfoZIP", "LHAer", "LHSeFile"}},
      {5, {"Zipper", "UnZipper", "InfoZIP"}, {"LHAer", "LHSeFile"}},
  };
  const char* dos = "C:\\DOS\\DOSZIP.EXE";
  for (const Case& c : cases) {
    // Only LHSeFile has a value beforehand. Unchanged therefore means the old path for that key
    // and absent for the others, which is what the comparison below separates.
    StartOptions start = StartedBefore({{"LHSeFile", "C:\\OLD\\SE.EXE"}});
    start.files[dos] = kDosProgram;
    RunResult r = RunProgram(start, [&](Session& s) {
      s.Require(s.WaitForStatus("Ready"));
      HWND dialog = OpenDialog(s, IDM_ARCHIVERS, "Archivers");
      s.Require(s.SetField(c.idField, dos));
      ExpectRefused(s, dialog, "Information",
                    std::string(dos) + "\nis a DOS program, and not supported in this release.");
      EXPECT_EQ(s.Boxes().back().style, ULONG(MB_OK | MB_INFORMATION | MB_MOVEABLE));
      for (const std::string& key : c.written)
        EXPECT_TRUE(Key(s, key).has_value()) << key << " at field " << c.idField;
      for (const std::string& key : c.unchanged) {
        EXPECT_EQ(Key(s, key), key == "LHSeFile" ? std::optional<std::string>("C:\\OLD\\SE.EXE")
                                                 : std::nullopt)
            << key << " at field " << c.idField;
      }
      s.Require(s.PressButton(DID_CANCEL));
      s.Require(s.WaitForNoDialog());
    });
    ExpectRan(r);
  }
  // Field 8 is not tested: a DOS program or nothing is stored there.
  for (const char* module : {dos, ""}) {
    StartOptions start = StartedBefore();
    start.files[dos] = kDosProgram;
    RunResult r = RunProgram(start, [&](Session& s) {
      s.Require(s.WaitForStatus("Ready"));
      OpenDialog(s, IDM_ARCHIVERS, "Archivers");
      s.Require(s.SetField(8, module));
      ConfirmAndWaitClosed(s);
      // For the empty name the key must be present with nothing after the sign. Key gives an empty
      // string then, and "absent" would show that the key had not been written.
      EXPECT_EQ(Key(s, "LHSeFile").value_or("absent"), module);
    });
    ExpectRan(r);
  }
}

// The real unzip picked with "Select..." and said to be InfoZIP: the next
// Open lists through it. Its path may hold a blank.
TEST(Archivers, TheRealUnzipSelectedListsTheNextOpen) {
  for (const char* place : {"H:\\Tools\\unzip", "H:\\My Tools\\unzip"}) {
    StartOptions start = StartedBefore();
    start.files["C:\\BOX.ZIP"] = MakeZip(kMembers);
    start.folders = {"H:\\Tools", "H:\\My Tools"};
    RunResult r = RunProgram(start, [&](Session& s) {
      std::string host = s.HostPath(place);
      // The name in the program's H: drive is a link to the host's own unzip, so that tool must be
      // installed at this path. The link is made before the program is asked to choose it.
      std::filesystem::create_symlink("/usr/bin/unzip", host);
      s.Require(s.WaitForStatus("Ready"));
      OpenDialog(s, IDM_ARCHIVERS, "Archivers");
      s.AnswerNextFileDialog(std::string(place));
      // Button 10 fills field 4, the unzip program; button 9 further down belongs to field 3.
      s.Require(s.PressButton(10));
      s.Require(s.WaitUntil([&] { return s.DialogField(4) == place; }, "the chosen program"));
      std::vector<FileDialogSeen> seen = s.FileDialogs();
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0].title, "Select a program");
      EXPECT_EQ(seen[0].initial, "*.EXE");
      EXPECT_EQ(seen[0].flags, ULONG(FDS_OPEN_DIALOG | FDS_CENTER));
      EXPECT_EQ(seen[0].owner, s.ActiveDialog());
      // A cancelled choice leaves the field alone.
      s.AnswerNextFileDialog(std::nullopt);
      s.Require(s.PressButton(9));
      s.Require(s.WaitUntil([&] { return s.FileDialogs().size() == 2; }, "the second file dialog"));
      EXPECT_EQ(s.DialogField(3), "PKZIP.EXE");
      // The chosen path contains no "pk" and the check box is off, so OK asks about InfoZIP. Yes
      // stores 1, and the Open that follows depends on it.
      s.AnswerNextBox(MBID_YES);
      ConfirmAndWaitClosed(s);
      ASSERT_FALSE(s.Boxes().empty());
      EXPECT_EQ(s.Boxes().back().text, "Is this InfoZIP?");
      EXPECT_EQ(Key(s, "InfoZIP").value_or("absent"), "1");
      s.AnswerNextFileDialog("C:\\BOX.ZIP");
      s.Require(s.Command(IDM_OPEN));
      s.Require(s.WaitForList(kMemberNames));
    });
    ExpectRan(r);
  }
}

// An archiver that waits until the test lets it end.
const std::string kHoldingArchiver = kestro_test::HoldingArchiver("", "echo released\n");

// The Archivers dialog works while an archiver runs, and the next
// operation reads what it wrote.
TEST(Archivers, ChangedWhileAnOperationRunsTheNextOneUsesIt) {
  // The directory holds the script under the name holder. As the install directory it appears to
  // the program as drive P:, which is why Zipper can be P:\holder.
  kestro_test::ProgramDir dir({}, {{"holder", kHoldingArchiver}});
  StartOptions start = StartedBefore({{"Zipper", "P:\\holder"}});
  start.installDir = dir.Path();
  start.files["C:\\ARC\\SLOW.ZIP"] = MakeZip(kMembers);
  start.files["C:\\ARC\\BOX.ZIP"] = MakeZip(kMembers);
  start.args = {"C:\\ARC\\SLOW.ZIP"};
  RunResult r = RunProgram(start, [&](Session& s) {
    std::string slow = s.HostPath("C:\\ARC\\SLOW.ZIP");
    // The script leaves a file named after its archive with ".running" added. Waiting for it
    // ensures that the listing of SLOW.ZIP is under way before the dialog is opened.
    s.Require(s.WaitUntil([&] { return std::ifstream(slow + ".running").good(); },
                          "the archiver running"));
    OpenDialog(s, IDM_ARCHIVERS, "Archivers");
    EXPECT_EQ(s.DialogField(3), "P:\\holder");
    s.Require(s.SetField(3, "PKZIP.EXE"));
    ConfirmAndWaitClosed(s);
    EXPECT_EQ(Key(s, "Zipper").value_or("absent"), "PKZIP.EXE");
    // The release comes after the dialog has closed and the new Zipper has been read from the
    // profile, so the change was made entirely while the old archiver ran. The temporary stream is
    // closed at the end of the statement, which puts the file on disk.
    std::ofstream(slow + ".release") << "go";
    // rfind with position 0 finds the word only at the very start, so this waits until the status
    // no longer begins with "Opening".
    s.Require(s.WaitUntil([&] { return s.StatusText().rfind("Opening", 0) != 0; },
                          "the held listing over"));
    s.AnswerNextFileDialog("C:\\ARC\\BOX.ZIP");
    s.Require(s.Command(IDM_OPEN));
    s.Require(s.WaitForList(kMemberNames));
    // The holder would have left its ".running" file beside BOX.ZIP too. The list has already
    // arrived at this point, so its absence shows that another program did the listing.
    EXPECT_FALSE(std::ifstream(s.HostPath("C:\\ARC\\BOX.ZIP.running")).good())
        << "the holder ran again";
  });
  ExpectRan(r);
}

// --- About ------------------------------------------------------------------------

TEST(About, ClosedByCloseAndByEscHelpShowsNothing) {
  RunResult r = RunProgram(StartedBefore(), [&](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    for (const char* how : {"Close", "Esc"}) {
      HWND dialog = OpenDialog(s, IDM_ABOUT, "Product Information");
      // The help request is sent directly, as there is no button to press for it. WinSendMsg
      // returns once it has been handled, so the checks can follow at once.
      OnProgramThread(s, [&] { WinSendMsg(dialog, WM_HELP, MPFROMSHORT(1), 0); });
      EXPECT_TRUE(s.HelpPanels().empty());
      EXPECT_TRUE(s.Boxes().empty()) << "no help box either";
      // "#3" is the window class for buttons, and 998 is the id under which the other dialogs have
      // their Help button.
      EXPECT_EQ(s.FindWindow(dialog, "#3", 998), 0u) << "no Help button";
      if (std::string(how) == "Close") s.Require(s.PressButton(1));
      else s.Require(s.Key("Esc"));
      s.Require(s.WaitForNoDialog());
    }
  });
  ExpectRan(r);
}

// --- help of the dialogs ----------------------------------------------------------

TEST(DialogHelp, EachHelpButtonShowsItsPanel) {
  // The panel numbers equal the ids of the dialog templates: 100, 50 and 60.
  struct {
    USHORT usCommand;
    const char* title;
    int panel;
  } dialogs[] = {{IDM_NEW, "New archive", 100},
                 {IDM_SETTINGS, "Settings", 50},
                 {IDM_ARCHIVERS, "Archivers", 60}};
  RunResult r = RunProgram(StartedBefore(), [&](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    for (const auto& d : dialogs) {
      OpenDialog(s, d.usCommand, d.title);
      s.Require(s.PressButton(998));
      s.Require(s.WaitForHelp(d.panel));
      EXPECT_NE(s.ActiveDialog(), 0u) << "help leaves the dialog open";
      s.Require(s.PressButton(DID_CANCEL));
      s.Require(s.WaitForNoDialog());
    }
  });
  ExpectRan(r);
}

// --- the first start --------------------------------------------------------------

// No profile beside the program: Settings, then Archivers, before the main
// window and before help exists; a hurried user presses Enter at each (and
// a box's first button is Yes). Both directories are made, the profile holds
// every key, and what the defaults name lists a ZIP and an LZH archive.
TEST(FirstStart, EnterAtEveryStepSetsUpAWorkingProgram) {
  struct {
    const char* archive;
    std::string bytes;
  } cases[] = {{"C:\\FIRST.ZIP", MakeZip(kMembers)}, {"C:\\FIRST.LZH", MakeLzh(kMembers)}};
  for (const auto& c : cases) {
    // Plain StartOptions, without StartedBefore, leave the program with no profile, and that is
    // what makes this a first start.
    StartOptions start;
    start.files[c.archive] = c.bytes;
    start.args = {c.archive};
    RunResult r = RunProgram(start, [&](Session& s) {
      WaitShown(s, "Settings");
      EXPECT_EQ(s.MainFrame(), 0u) << "the main window comes after the first-start dialogs";
      s.Require(s.PressButton(998));
      s.Require(s.WaitForBox("Help not available."));
      s.Require(s.Key("Return"));
      WaitShown(s, "Archivers");
      EXPECT_EQ(s.MainFrame(), 0u);
      // The same text has already come at the Settings dialog. Without forgetting it, the wait
      // below would be met by the old box before the new one appears.
      s.ForgetBoxes();
      s.Require(s.PressButton(998));
      s.Require(s.WaitForBox("Help not available."));
      s.Require(s.Key("Return"));
      s.Require(s.WaitForNoDialog());
      // The list is the real proof of the setup: it needs the archiver names just saved by the two
      // dialogs to work for the archive given on the command line.
      s.Require(s.WaitForList(kMemberNames));
      EXPECT_TRUE(std::filesystem::is_directory(s.HostPath("C:\\DOWNLOAD")));
      EXPECT_TRUE(std::filesystem::is_directory(s.HostPath("C:\\EXTRACT")));
      for (const char* key : {"OpenDir", "ExtractDir", "CreateFolder", "Zipper", "UnZipper",
                              "InfoZIP", "LHAer", "LHSeFile"})
        EXPECT_TRUE(Key(s, key).has_value()) << key << " in " << s.ReadFile(kProfile);
      EXPECT_TRUE(s.HelpPanels().empty());
    });
    ExpectRan(r);
  }
}

// A cancelled Settings dialog skips the Archivers dialog; the profile then
// exists, so the next start is no first start.
TEST(FirstStart, CancelledSettingsSkipsArchivers) {
  StartOptions start;
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(s.WaitForDialog("Settings"));
    s.Require(s.PressButton(DID_CANCEL));
    // Waiting for "Ready" lets the start run to its end, so a dialog that was still to come would
    // be open by the next check.
    s.Require(s.WaitForStatus("Ready"));
    EXPECT_EQ(s.ActiveDialog(), 0u) << "no Archivers dialog";
    // The file exists although OpenDir was never written, so Cancel leaves a profile behind
    // without saving what the dialog showed.
    EXPECT_TRUE(s.FileExists(kProfile));
    EXPECT_FALSE(Key(s, "OpenDir").has_value());
  });
  ExpectRan(r);
}

}  // namespace
