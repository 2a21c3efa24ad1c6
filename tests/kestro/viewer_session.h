// What the viewer's tests share: the archiver families with an archive of
// given members, a started program with the archive listed, and readers of
// the viewers a user sees.
#pragma once

#include "fixtures.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "os2.h"

namespace kestro_view_test {

using Members = std::vector<std::pair<std::string, std::string>>;

struct Family {
  const char* name;
  std::string archive;  // DOS path of the archive
  std::vector<std::pair<std::string, std::string>> profile;  // besides ExtractDir
  std::function<std::string(const Members&)> make;
};

// PKUNZIP-compatible and InfoZIP for ZIP, LH for LZH.
const std::vector<Family>& AllFamilies();

// The archive of these members named on the command line, ExtractDir
// C:\EXTRACT (an empty folder).
os2p::testing::StartOptions StartWith(const Family& family, const Members& members);
// Waits until the archive is listed with one entry per member.
void OpenArchive(os2p::testing::Session& s, const Family& family, const Members& members);

// The main window's status pane (the harness's own status reader takes the
// first status bar it finds, which is a viewer's once one is on top).
std::string MainStatus(os2p::testing::Session& s);
os2p::testing::Check WaitForMainStatus(os2p::testing::Session& s, const std::string& text);
// The status pane of a viewer.
std::string ViewerStatus(os2p::testing::Session& s, HWND client);

void PrintTo(const Family& family, std::ostream* os);

using kestro_test::ExpectRan;
using kestro_test::OnProgramThread;

// The viewers' client windows, topmost first.
std::vector<HWND> ViewersTopFirst(os2p::testing::Session& s);
os2p::testing::Check WaitForViewers(os2p::testing::Session& s, size_t count);
HWND FrameOf(os2p::testing::Session& s, HWND client);
HWND TextWindow(os2p::testing::Session& s, HWND client);
std::string ViewerText(os2p::testing::Session& s, HWND client);
SWP FramePos(os2p::testing::Session& s, HWND client);
SWP WindowPos(os2p::testing::Session& s, HWND hwnd);
// hWndViewer of the main window's record.
HWND MainViewer(os2p::testing::Session& s);
// Posts a command to a viewer, as its menu does.
void ViewerCommand(os2p::testing::Session& s, HWND client, USHORT id);
// Sends a message to a window on the program's thread.
MRESULT SendOnProgramThread(os2p::testing::Session& s, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The text window's selection (min, max).
std::pair<LONG, LONG> Selection(os2p::testing::Session& s, HWND client);

// Starts with an archive of these members (the PKZIP-compatible family),
// views the first count entries and runs script with the viewers, topmost
// first, once each shows its text.
void WithViewers(const Members& members, size_t count,
                 const std::function<void(os2p::testing::Session&, const std::vector<HWND>&)>& script);

// Names in a folder of the drive map, sorted; empty when there is none.
std::vector<std::string> HostEntries(os2p::testing::Session& s, const std::string& dosDir);
bool HostExists(os2p::testing::Session& s, const std::string& dosPath);
bool EndsWith(const std::string& text, const std::string& end);

}  // namespace kestro_view_test
