// WinFileDlg answered by a script and by a presenter: what the program gets
// back in FILEDLG, and what is recorded.
#include <gtest/gtest.h>

#include <cstring>

#include "filedlg_hook.h"
#include "os2.h"
#include "testdrives.h"

namespace {

// Each test starts with an empty record and an empty script, because the hook behind them is one
// static object that outlives a test. The cancelling presenter means a call with no scripted
// answer returns at once instead of opening the on-screen dialog and waiting for a user.
class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    os2p::shell::ClearRecordedFileDialogs();
    os2p::shell::ClearFileDialogScript();
    os2p::shell::SetFileDialogPresenter([](const os2p::shell::FileDialog&) {
      return os2p::shell::FileDialogAnswer{};  // nobody there: cancel
    });
  }
  void TearDown() override { os2p::shell::SetFileDialogPresenter({}); }

  // cbSize has to cover the whole FILEDLG or WinFileDlg refuses the request. The filespec is
  // copied unchecked, so it must be shorter than CCHMAXPATH.
  FILEDLG Dialog(const char* title, const char* filespec) {
    FILEDLG fd;
    std::memset(&fd, 0, sizeof fd);
    fd.cbSize = sizeof fd;
    fd.fl = FDS_OPEN_DIALOG | FDS_CENTER;
    fd.pszTitle = const_cast<PSZ>(title);
    std::strcpy(fd.szFullFile, filespec);
    return fd;
  }
  os2p::fs::ScopedTestDrives drives_;
};

TEST_F(FileDialogTest, ChosenNamesComeBackFullyQualified) {
  struct Case {
    const char* filespec;
    const char* answer;
    const char* full;
  };
  const Case cases[] = {
      {"*.*", "C:\\DOCS\\A.ZIP", "C:\\DOCS\\A.ZIP"},
      {"*.*", "A.ZIP", "C:\\A.ZIP"},                      // against the current directory
      {"C:\\DOWNLOAD\\*.ZIP", "B.ZIP", "C:\\DOWNLOAD\\B.ZIP"},  // against the file pattern's
      {"H:\\*.EXE", "\\BIN\\X.EXE", "H:\\BIN\\X.EXE"},     // root of the file pattern's drive
      {"*.*", "my file.zip", "C:\\my file.zip"},
  };
  for (const Case& c : cases) {
    FILEDLG fd = Dialog("Open an Archive", c.filespec);
    // The answer is queued before the call and wins over the presenter. In the fourth case
    // "H:\*.EXE" gives the directory "H:\", whose first two characters are put before
    // "\BIN\X.EXE".
    os2p::shell::ScriptFileDialogAnswer(std::string(c.answer));
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, 77, &fd), 0u) << c.answer;
    EXPECT_EQ(fd.lReturn, DID_OK);
    EXPECT_EQ(fd.lSRC, FDS_SUCCESSFUL);
    EXPECT_STREQ(fd.szFullFile, c.full);
  }
  auto recorded = os2p::shell::RecordedFileDialogs();
  ASSERT_EQ(recorded.size(), 5u);
  // Index 2 is the third case, as records keep the order of the calls. Its initial text is still
  // the pattern, although szFullFile now holds the chosen name, because the record took a copy
  // first.
  EXPECT_EQ(recorded[2].title, "Open an Archive");
  EXPECT_EQ(recorded[2].initial, "C:\\DOWNLOAD\\*.ZIP");
  EXPECT_EQ(recorded[2].chosen, "C:\\DOWNLOAD\\B.ZIP");
  EXPECT_EQ(recorded[2].owner, 77u);
  EXPECT_EQ(recorded[2].flags, ULONG(FDS_OPEN_DIALOG | FDS_CENTER));
}

TEST_F(FileDialogTest, CancelAndUnansweredLeaveTheSpecification) {
  FILEDLG fd = Dialog("Open", "*.EXE");
  // A scripted nullopt is an answer in itself, namely Cancel, and uses up the script; the second
  // call therefore falls through to the presenter. Both return a nonzero handle, so only lReturn
  // tells Cancel from OK.
  os2p::shell::ScriptFileDialogAnswer(std::nullopt);
  EXPECT_NE(WinFileDlg(HWND_DESKTOP, 1, &fd), 0u);
  EXPECT_EQ(fd.lReturn, DID_CANCEL);
  EXPECT_STREQ(fd.szFullFile, "*.EXE");
  FILEDLG again = Dialog("Open", "*.EXE");
  EXPECT_NE(WinFileDlg(HWND_DESKTOP, 1, &again), 0u);  // the presenter cancels
  EXPECT_EQ(again.lReturn, DID_CANCEL);
  EXPECT_TRUE(os2p::shell::RecordedFileDialogs().back().cancelled);
}

TEST_F(FileDialogTest, ANameTooLongForTheBufferIsRefusedNotWrittenPast) {
  struct Guarded {
    FILEDLG fd;
    char after[16];
  } g;
  g.fd = Dialog("Open", "*.*");
  std::memset(g.after, 'G', sizeof g.after);
  // The answer is already fully qualified and CCHMAXPATH + 3 characters long, so it cannot fit
  // with its terminating null. The bytes behind fd would show a write past the structure.
  os2p::shell::ScriptFileDialogAnswer("C:\\" + std::string(CCHMAXPATH, 'x'));
  EXPECT_EQ(WinFileDlg(HWND_DESKTOP, 1, &g.fd), 0u);
  EXPECT_EQ(g.fd.lSRC, FDS_ERR_PATH_TOO_LONG);
  EXPECT_NE(g.fd.lReturn, DID_OK);
  EXPECT_STREQ(g.fd.szFullFile, "*.*");
  EXPECT_EQ(std::string(g.after, sizeof g.after), std::string(sizeof g.after, 'G'));
}

TEST_F(FileDialogTest, UnsupportedFormsFailWithTheirCode) {
  FILEDLG small = Dialog("Open", "*.*");
  small.cbSize = 8;
  EXPECT_EQ(WinFileDlg(HWND_DESKTOP, 1, &small), 0u);
  EXPECT_EQ(small.lSRC, FDS_ERR_INVALID_DIALOG);
  FILEDLG modeless = Dialog("Open", "*.*");
  modeless.fl |= FDS_MODELESS;
  EXPECT_EQ(WinFileDlg(HWND_DESKTOP, 1, &modeless), 0u);
  EXPECT_EQ(WinFileDlg(HWND_DESKTOP, 1, nullptr), 0u);
  // Each refusal returns before the dialog is recorded.
  EXPECT_TRUE(os2p::shell::RecordedFileDialogs().empty());
}

}  // namespace
