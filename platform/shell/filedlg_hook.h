// How tests and the harness see and answer WinFileDlg. Every dialog is
// recorded. A dialog is answered, in this order, by the next scripted answer,
// by the installed presenter, or, with neither, shown on screen in its own
// modal loop.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "os2def.h"

namespace os2p::shell {

struct FileDialog {
  HWND parent = 0;
  HWND owner = 0;
  std::string title;
  ULONG flags = 0;
  std::string initial;  // szFullFile as given: "*.*", "C:\DOCS\*.TXT"
  // Filled in once answered: the full DOS path chosen, empty when cancelled.
  std::string chosen;
  bool cancelled = true;
};

// The answer a script gives: a DOS path (a relative one is taken against the
// directory of the initial file pattern) or nullopt for Cancel.
using FileDialogAnswer = std::optional<std::string>;

void ScriptFileDialogAnswer(FileDialogAnswer answer);
void ClearFileDialogScript();

std::vector<FileDialog> RecordedFileDialogs();
void ClearRecordedFileDialogs();

using FileDialogPresenter = std::function<FileDialogAnswer(const FileDialog&)>;
// An empty presenter restores the on-screen dialog.
void SetFileDialogPresenter(FileDialogPresenter presenter);

using FileDialogObserver = std::function<void(const FileDialog&)>;
void SetFileDialogObserver(FileDialogObserver observer);

}  // namespace os2p::shell
