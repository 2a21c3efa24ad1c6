/*
 * Starts the program on a generated archive and drives its viewer windows for the tests. A family
 * supplies the archive's bytes and profile keys, which become start options; once the program
 * runs, the archive must be listed and the main status must read Ready before entries are selected
 * and viewed. Window calls are run on the program's thread, and results come back through locals
 * captured by reference. Waits return a Check whose text gains the state found when they fail.
 */
#include "viewer_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fixtures.h"
#include "pinfo.h"
#include "viewer.h"

namespace fs = std::filesystem;
using namespace os2p::testing;

namespace kestro_view_test {

const std::vector<Family>& AllFamilies() {
  // Tests pick families by index, so the order matters: WithViewers takes entry 0. The first two
  // build the same ZIP and differ only in the InfoZIP profile key.
  static const std::vector<Family> families = {
      {"PkzipStandIn", "C:\\ARC\\T.ZIP", {}, [](const Members& m) { return kestro_test::MakeZip(m); }},
      {"InfoZip", "C:\\ARC\\T.ZIP", {{"InfoZIP", "1"}},
       [](const Members& m) { return kestro_test::MakeZip(m); }},
      {"Lh", "C:\\ARC\\T.LZH", {}, [](const Members& m) { return kestro_test::MakeLzh(m); }},
  };
  return families;
}

StartOptions StartWith(const Family& family, const Members& members) {
  StartOptions start;
  start.args = {family.archive};
  start.files[family.archive] = family.make(members);
  // A copy, so that adding ExtractDir leaves the shared family unchanged.
  auto keys = family.profile;
  keys.push_back({"ExtractDir", "C:\\EXTRACT"});
  start.files["P:\\Kestro.ini"] = kestro_test::ProfileText(keys);
  start.folders = {"C:\\EXTRACT"};
  return start;
}

void OpenArchive(Session& s, const Family& family, const Members& members) {
  std::string lower = family.archive;
  // The title shows the path in lower case: C:\ARC\T.ZIP is awaited as "Cratewise [c:\arc\t.zip]".
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return (char)std::tolower(c); });
  s.Require(s.WaitForTitle("Cratewise [" + lower + "]"));
  Check listed = s.WaitUntil([&] { return s.ListItems().size() == members.size(); },
                             "one entry per member");
  if (!listed) listed.what += "\n" + s.Dump();
  s.Require(listed);
  s.Require(WaitForMainStatus(s, "Ready"));
}

static std::string PaneText(Session& s, HWND root) {
  HWND bar = s.FindWindow(root, "StatusbarClass");
  HWND pane = bar ? s.FindWindow(bar, "#5") : 0;
  // A missing bar or pane gives this text instead of an empty string, so it can't pass for a
  // cleared status.
  return pane ? s.Text(pane) : std::string("(no status pane)");
}

std::string MainStatus(Session& s) { return PaneText(s, s.MainClient()); }

Check WaitForMainStatus(Session& s, const std::string& text) {
  Check c = s.WaitUntil([&] { return MainStatus(s) == text; }, "main status \"" + text + "\"");
  if (!c) c.what += "; it is \"" + MainStatus(s) + "\"";
  return c;
}

std::string ViewerStatus(Session& s, HWND client) { return PaneText(s, client); }

void PrintTo(const Family& family, std::ostream* os) { *os << family.name; }

std::vector<HWND> ViewersTopFirst(Session& s) {
  std::vector<HWND> out;
  for (const WindowInfo& w : s.Windows(true)) {
    if (w.className == VIEWER_CLASS && w.depth == 1) out.push_back(w.hwnd);
  }
  return out;
}

Check WaitForViewers(Session& s, size_t count) {
  Check c = s.WaitUntil([&] { return ViewersTopFirst(s).size() == count; },
                        std::to_string(count) + " viewers");
  if (!c) c.what += "\n" + s.Dump();
  return c;
}

HWND FrameOf(Session& s, HWND client) {
  HWND frame = 0;
  OnProgramThread(s, [&] { frame = WinQueryWindow(client, QW_PARENT); });
  return frame;
}

HWND TextWindow(Session& s, HWND client) { return s.FindWindow(client, "#10", ID_VIEWERMLE); }

std::string ViewerText(Session& s, HWND client) { return s.Text(TextWindow(s, client)); }

SWP WindowPos(Session& s, HWND hwnd) {
  // Zeroed first, so a failed query reads as an all-zero position.
  SWP swp{};
  OnProgramThread(s, [&] { WinQueryWindowPos(hwnd, &swp); });
  return swp;
}

SWP FramePos(Session& s, HWND client) { return WindowPos(s, FrameOf(s, client)); }

HWND MainViewer(Session& s) {
  HWND hwnd = 0;
  HWND client = s.MainClient();
  OnProgramThread(s, [&] { hwnd = ((PMAININFO)WinQueryWindowPtr(client, QWL_USER))->hWndViewer; });
  return hwnd;
}

void ViewerCommand(Session& s, HWND client, USHORT id) {
  // Posted, not sent: this can return before the viewer has handled the command, so callers wait
  // for its effect.
  OnProgramThread(s, [&] { WinPostMsg(client, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE)); });
}

MRESULT SendOnProgramThread(Session& s, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  MRESULT mr = 0;
  OnProgramThread(s, [&] { mr = WinSendMsg(hwnd, msg, mp1, mp2); });
  return mr;
}

std::pair<LONG, LONG> Selection(Session& s, HWND client) {
  HWND mle = TextWindow(s, client);
  // Asks for the lower and upper ends rather than anchor and cursor, so a selection set backwards
  // from 26 to 20 reads as (20, 26).
  LONG lMin = (LONG)LONGFROMMR(SendOnProgramThread(s, mle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MINSEL), 0));
  LONG lMax = (LONG)LONGFROMMR(SendOnProgramThread(s, mle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MAXSEL), 0));
  return {lMin, lMax};
}

void WithViewers(const Members& members, size_t count,
                 const std::function<void(Session&, const std::vector<HWND>&)>& script) {
  const Family& family = AllFamilies()[0];
  StartOptions start = StartWith(family, members);
  RunResult r = RunProgram(start, [&](Session& s) {
    OpenArchive(s, family, members);
    std::vector<int> indexes;
    // The first count entries are selected, so count must not exceed the number of members.
    for (size_t i = 0; i < count; i++) indexes.push_back(int(i));
    s.Require(s.SelectItems(indexes));
    s.Require(s.Command(IDM_VIEW));
    s.Require(WaitForViewers(s, count));
    s.Require(WaitForMainStatus(s, "Ready"));
    std::vector<HWND> viewers = ViewersTopFirst(s);
    for (size_t i = 0; i < count; i++) {
      // The last entry's viewer is on top, so the order is reversed: with count 2, viewers[0] must
      // show members[1]. The text is compared as stored, so members need plain \n line ends; a
      // \r\n is shown as \n and would never match.
      std::string text = members[count - 1 - i].second;
      s.Require(s.WaitUntil([&] { return ViewerText(s, viewers[i]) == text; }, "the viewer's text"));
    }
    script(s, viewers);
  });
  ExpectRan(r);
}

std::vector<std::string> HostEntries(Session& s, const std::string& dosDir) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code passed, a folder that can't be opened gives an empty range instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(s.HostPath(dosDir), ec)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool HostExists(Session& s, const std::string& dosPath) {
  std::string host = s.HostPath(dosPath);
  std::error_code ec;
  return !host.empty() && fs::exists(host, ec);
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The length test comes first because the unsigned subtraction would wrap for a longer end. An
  // empty end matches any text.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace kestro_view_test
