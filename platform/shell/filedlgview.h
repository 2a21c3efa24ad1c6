// The on-screen open dialog of WinFileDlg: drives of the drive map, the
// folders and the files matching the file pattern of the folder shown, and
// a name field. It runs in the window manager's modal loop.
#pragma once

#include <memory>
#include <string>

#include "filedlg_hook.h"

namespace os2p::shell {

// The current drive and directory, "C:\WORK\" with its trailing backslash.
std::string CurrentDosDirectory();
// The directory part of a file pattern, fully qualified, ending in a
// backslash: "C:\DOCS\*.TXT" -> "C:\DOCS\", "*.*" -> current.
std::string DirectoryOfSpec(const std::string& filespec);
// A name chosen in the dialog or given by a script, fully qualified.
std::string QualifyChosen(const std::string& chosen, const std::string& initial);

class FileDialogView {
 public:
  FileDialogView(const FileDialog& request, HWND hwndOwner);
  ~FileDialogView();
  // Shows the dialog until OK (the DOS path chosen) or Cancel (nullopt).
  FileDialogAnswer Run();
  // False when the dialog could not be shown at all (no display).
  bool Shown() const { return shown_; }

  struct Widgets;

 private:
  std::unique_ptr<Widgets> ui_;
  FileDialog request_;
  HWND owner_ = 0;
  bool shown_ = false;
};

}  // namespace os2p::shell
