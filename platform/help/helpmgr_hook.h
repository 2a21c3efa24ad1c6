// What the help manager has shown, for tests and the harness.
#pragma once

#include <string>
#include <vector>

#include "os2def.h"

namespace os2p::help {

struct ShownPanel {
  HWND instance = 0;
  USHORT panel = 0;
  std::string windowTitle;  // the help window's title bar
  std::string panelTitle;
  std::string text;
};

// Panels shown so far, oldest first.
std::vector<ShownPanel> ShownPanels();
void ClearShownPanels();

// The help windows currently open (one per instance that has shown a panel).
int OpenHelpWindows();

}  // namespace os2p::help
