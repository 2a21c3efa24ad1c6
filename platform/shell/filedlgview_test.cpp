// The on-screen open dialog (offscreen platform), used by a "user" who
// acts from inside its modal loop: drives of the drive map, folders, files
// that match the file pattern, and the name chosen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>

#include "filedlg_hook.h"
#include "os2.h"
#include "testdrives.h"
#include "wininternal.h"

namespace {

QWidget* OpenDialogWidget() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->findChild<QComboBox*>() && w->findChild<QLineEdit*>()) return w;
  return nullptr;
}

// Runs act on the dialog once it is on screen, from inside its modal loop;
// until then it looks again at the loop's next turn (for at most 5 s).
void WhenDialogShown(std::function<void(QWidget*)> act) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  auto attempt = std::make_shared<std::function<void()>>();
  *attempt = [act, deadline, weak = std::weak_ptr<std::function<void()>>(attempt)] {
    if (QWidget* dialog = OpenDialogWidget()) return act(dialog);
    auto again = weak.lock();
    if (again && std::chrono::steady_clock::now() < deadline)
      os2p::win::PostToGuiThread([again] { (*again)(); });
  };
  os2p::win::PostToGuiThread([attempt] { (*attempt)(); });
}

QStringList Items(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// The GUI thread's queue, with the on-screen dialog as the presenter.
struct GuiQueue {
  HMQ hmq = WinCreateMsgQueue(WinInitialize(0), 0);
  GuiQueue() { os2p::shell::SetFileDialogPresenter({}); }
  ~GuiQueue() { WinDestroyMsgQueue(hmq); }
};

FILEDLG OpenDialogRecord() {
  FILEDLG fd;
  std::memset(&fd, 0, sizeof fd);
  fd.cbSize = sizeof fd;
  fd.fl = FDS_OPEN_DIALOG | FDS_CENTER;
  return fd;
}

TEST(FileDialogOnScreen, ShowsTheDriveMapAndMatchingFilesAndReturnsTheChoice) {
  os2p::fs::ScopedTestDrives drives;
  drives.WriteFile('C', "DOCS/A.TXT", "a");
  drives.WriteFile('C', "DOCS/B.DAT", "b");
  drives.WriteFile('C', "DOCS/SUB/C.TXT", "c");
  GuiQueue queue;
  ASSERT_NE(queue.hmq, 0u);

  QStringList drivesShown, folders, files;
  QString title;
  WhenDialogShown([&](QWidget* dialog) {
    title = dialog->windowTitle();
    auto* combo = dialog->findChild<QComboBox*>();
    for (int i = 0; i < combo->count(); ++i) drivesShown << combo->itemText(i);
    auto lists = dialog->findChildren<QListWidget*>();
    folders = Items(lists[0]);
    files = Items(lists[1]);
    dialog->findChild<QLineEdit*>()->setText("A.TXT");
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  FILEDLG fd = OpenDialogRecord();
  fd.pszTitle = const_cast<PSZ>("Open an Archive");
  std::strcpy(fd.szFullFile, "C:\\DOCS\\*.TXT");
  HWND result = WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fd);

  EXPECT_NE(result, 0u);
  EXPECT_EQ(fd.lReturn, DID_OK);
  EXPECT_STREQ(fd.szFullFile, "C:\\DOCS\\A.TXT");
  EXPECT_EQ(title.toStdString(), "Open an Archive");
  EXPECT_EQ(drivesShown, (QStringList{"C:", "H:", "P:", "R:"}));
  EXPECT_EQ(folders, (QStringList{"..", "SUB"}));
  EXPECT_EQ(files, QStringList{"A.TXT"});  // B.DAT does not match *.TXT

  // Cancel leaves the file pattern as it was.
  WhenDialogShown([](QWidget* dialog) {
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  });
  std::strcpy(fd.szFullFile, "*.ZIP");
  EXPECT_NE(WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fd), 0u);
  EXPECT_EQ(fd.lReturn, DID_CANCEL);
  EXPECT_STREQ(fd.szFullFile, "*.ZIP");
}

// The dialog opens with the keyboard in the name field and the pattern
// there selected: what the user types first replaces it.
TEST(FileDialogOnScreen, OpensWithTheNameFieldFocusedAndItsPatternSelected) {
  os2p::fs::ScopedTestDrives drives;
  GuiQueue queue;
  ASSERT_NE(queue.hmq, 0u);
  bool focused = false;
  QString selected;
  WhenDialogShown([&](QWidget* dialog) {
    auto* name = dialog->findChild<QLineEdit*>();
    focused = dialog->focusWidget() == name;
    selected = name->selectedText();
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  });
  FILEDLG fd = OpenDialogRecord();
  std::strcpy(fd.szFullFile, "*.ZIP");
  EXPECT_NE(WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fd), 0u);
  EXPECT_TRUE(focused) << "the keyboard is not in the name field";
  EXPECT_EQ(selected.toStdString(), "*.ZIP");
}

// "*.EXE" finds host programs too, which have no extension here; a pattern
// typed into the name field shows the files it matches.
TEST(FileDialogOnScreen, ProgramPatternShowsHostProgramsAndThePatternCanBeChanged) {
  os2p::fs::ScopedTestDrives drives;
  std::string program = drives.WriteFile('C', "BIN/unzip", "#!/bin/sh\n");
  chmod(program.c_str(), 0755);
  drives.WriteFile('C', "BIN/notes", "plain file, not a program");
  drives.WriteFile('C', "BIN/DOSARC.EXE", "MZ");
  drives.WriteFile('C', "BIN/readme.txt", "text");
  GuiQueue queue;
  ASSERT_NE(queue.hmq, 0u);

  QStringList programs, texts, root, again;
  QString drive;
  WhenDialogShown([&](QWidget* dialog) {
    auto* files = dialog->findChildren<QListWidget*>()[1];
    auto* name = dialog->findChild<QLineEdit*>();
    auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    name->setText("C:\\BIN\\*.EXE");
    ok->click();  // a pattern with its directory: the list changes, the dialog stays
    programs = Items(files);
    name->setText("*.TXT");
    ok->click();
    texts = Items(files);
    name->setText("C:\\");
    ok->click();  // a directory is entered
    root = Items(dialog->findChildren<QListWidget*>()[0]);
    name->setText("C:\\BIN\\unz*.EXE");
    ok->click();  // a pattern with its directory
    again = Items(files);
    drive = dialog->findChild<QComboBox*>()->currentText();
    name->setText("unzip");
    Q_EMIT name->returnPressed();  // Return in the name field
  });
  FILEDLG fd = OpenDialogRecord();
  std::strcpy(fd.szFullFile, "H:\\*.EXE");
  EXPECT_NE(WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fd), 0u);
  EXPECT_EQ(fd.lReturn, DID_OK);
  EXPECT_STREQ(fd.szFullFile, "C:\\BIN\\unzip");
  EXPECT_EQ(programs, (QStringList{"DOSARC.EXE", "unzip"}));
  EXPECT_EQ(texts, QStringList{"readme.txt"});
  EXPECT_EQ(root, (QStringList{"BIN"})) << "the root has no \"..\"";
  EXPECT_EQ(again, QStringList{"unzip"});
  EXPECT_EQ(drive.toStdString(), "C:") << "the drive shown follows the directory";
}

}  // namespace
