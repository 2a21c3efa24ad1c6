// Where desktop objects land and how folders are opened, for tests and the
// harness. By default shadows go into the user's desktop directory
// (xdg-user-dir DESKTOP, else ~/Desktop) and folders open in the desktop's
// file manager through xdg-open, started detached.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace os2p::shell {

// The desktop directory in use: the override if set, else the user's.
std::string DesktopDirectory();
// Puts shadows into dir instead of the user's desktop; empty restores it.
void SetDesktopDirectory(const std::string& dir);

// Replaces the file manager launch; the opener receives the host path of the
// folder. An empty function restores xdg-open.
using FolderOpener = std::function<void(const std::string& hostFolder)>;
void SetFolderOpener(FolderOpener opener);

// Host folders opened so far (whichever opener ran), oldest first.
std::vector<std::string> OpenedFolders();
void ClearOpenedFolders();

}  // namespace os2p::shell
