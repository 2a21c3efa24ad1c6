// WinFileDlg: the standard open dialog, answered by a script, a presenter,
// or the user in a dialog of our own that runs in the window manager's modal
// loop (never a Qt nested loop, so the program's queue keeps moving).
#include <strings.h>

#include <cstring>
#include <deque>
#include <mutex>

#include "filedlg_hook.h"
#include "filedlgview.h"
#include "hostfs.h"
#include "os2.h"
#include "scripted_hook.h"

namespace os2p::shell {
namespace {

os2p::win::ScriptedHook<FileDialog, FileDialogAnswer>& Dialogs() {
  static auto* hook = new os2p::win::ScriptedHook<FileDialog, FileDialogAnswer>;
  return *hook;
}

// A handle that stands for the dialog once it is gone, as a modal file
// dialog's handle does.
constexpr HWND kEndedDialog = 0xFD1A;

}  // namespace

void ScriptFileDialogAnswer(FileDialogAnswer answer) { Dialogs().Script(std::move(answer)); }
void ClearFileDialogScript() { Dialogs().ClearScript(); }
std::vector<FileDialog> RecordedFileDialogs() { return Dialogs().Recorded(); }
void ClearRecordedFileDialogs() { Dialogs().ClearRecorded(); }
void SetFileDialogPresenter(FileDialogPresenter presenter) { Dialogs().SetPresenter(presenter); }
void SetFileDialogObserver(FileDialogObserver observer) { Dialogs().SetObserver(observer); }

// "C:\DOCS\*.TXT" -> "C:\DOCS\"; "*.*" -> the current directory.
std::string DirectoryOfSpec(const std::string& filespec) {
  size_t cut = filespec.find_last_of("\\:");
  if (cut != std::string::npos) {
    std::string dir = filespec.substr(0, cut + 1);
    if (dir.size() == 2 && dir[1] == ':') dir += "\\";
    if (dir.size() >= 3 && dir[1] == ':' && dir[2] == '\\') return dir;
    return CurrentDosDirectory() + dir;
  }
  return CurrentDosDirectory();
}

std::string CurrentDosDirectory() {
  ULONG disk = 0, map = 0;
  DosQueryCurrentDisk(&disk, &map);
  char buffer[CCHMAXPATH] = "";
  ULONG length = sizeof buffer;
  std::string dir(1, static_cast<char>('A' + disk - 1));
  dir += ":\\";
  if (DosQueryCurrentDir(0, reinterpret_cast<PBYTE>(buffer), &length) == NO_ERROR && buffer[0]) {
    dir += buffer;
    dir += "\\";
  }
  return dir;
}

// A chosen name made fully qualified: drive, root and directories, against
// the directory of the initial file pattern when it is relative.
std::string QualifyChosen(const std::string& chosen, const std::string& initial) {
  if (chosen.size() >= 3 && chosen[1] == ':' && chosen[2] == '\\') return chosen;
  if (chosen.size() >= 2 && chosen[1] == ':') {
    std::string rest = chosen.substr(2);
    std::string dir = DirectoryOfSpec(chosen.substr(0, 2) + "*");
    return dir + rest;
  }
  if (!chosen.empty() && chosen[0] == '\\') return DirectoryOfSpec(initial).substr(0, 2) + chosen;
  return DirectoryOfSpec(initial) + chosen;
}

}  // namespace os2p::shell

using namespace os2p::shell;

HWND APIENTRY WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild) {
  if (!pfild) return NULLHANDLE;
  if (pfild->cbSize < sizeof(FILEDLG) || (pfild->fl & (FDS_CUSTOM | FDS_MODELESS))) {
    pfild->lSRC = FDS_ERR_INVALID_DIALOG;
    return NULLHANDLE;
  }
  pfild->lReturn = 0;
  pfild->lSRC = FDS_SUCCESSFUL;
  pfild->szFullFile[CCHMAXPATH - 1] = '\0';

  FileDialog record;
  record.parent = hwndParent;
  record.owner = hwndOwner;
  record.title = pfild->pszTitle ? pfild->pszTitle : "";
  record.flags = pfild->fl;
  record.initial = pfild->szFullFile;

  auto turn = Dialogs().Begin(record);
  FileDialogAnswer answer;
  if (turn.scripted) answer = *turn.scripted;

  HWND result = kEndedDialog;
  if (!turn.scripted) {
    if (turn.presenter) {
      answer = turn.presenter(record);
    } else {
      FileDialogView view(record, hwndOwner);
      answer = view.Run();
      if (!view.Shown()) {
        pfild->lSRC = FDS_ERR_INVALID_DIALOG;
        return NULLHANDLE;
      }
    }
  }

  std::string chosen;
  if (answer) {
    chosen = QualifyChosen(*answer, record.initial);
    if (chosen.size() >= CCHMAXPATH) {
      pfild->lSRC = FDS_ERR_PATH_TOO_LONG;
      answer.reset();
      chosen.clear();
      result = NULLHANDLE;
    }
  }
  if (answer) {
    std::memcpy(pfild->szFullFile, chosen.c_str(), chosen.size() + 1);
    os2p::fs::KeepHostSpelling(chosen);
    pfild->lReturn = DID_OK;
    pfild->ulFQFCount = 1;
  } else {
    pfild->lReturn = DID_CANCEL;
    pfild->ulFQFCount = 0;
  }
  Dialogs().Finish(turn.index, [&](FileDialog& done) {
    done.chosen = chosen;
    done.cancelled = !answer;
  });
  return result;
}
