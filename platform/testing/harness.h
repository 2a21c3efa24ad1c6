// The headless harness: runs a registered program in this process with a
// temporary drive map, lets a script act as the user from a second thread,
// and reads back what the user would see.
//
//   os2p::testing::StartOptions start;
//   start.program = "demo";
//   start.files["C:\\DOCS\\A.TXT"] = "alpha\n";
//   auto result = os2p::testing::RunProgram(start, [](os2p::testing::Session& s) {
//     s.AnswerNextFileDialog("C:\\DOCS\\A.TXT");
//     s.Require(s.Command(101));   // File, Open...
//     s.Require(s.WaitForTitle("Demo - C:\\DOCS\\A.TXT"));
//   });
//
// Threads. RunProgram must be called on the main thread: the program's
// entry runs there, with its message loops, as it would on its own. The
// script runs on a second thread; every Session call that touches windows is
// carried over to the main thread, which handles it in its message loop (or
// in any modal loop, a dialog's or a box's), and waits for it with the
// session's deadline. So a call never blocks the program, and a program
// that stops handling messages makes the call fail instead of hanging.
//
// Waiting. Wait* calls check their condition on the main thread until it
// holds or the deadline passes; they return a Check that says what was seen.
// Nothing in the harness sleeps for a fixed time.
//
// Boxes and file dialogs. Answers are queued before the action that shows
// the box or dialog (AnswerNextBox, AnswerNextFileDialog). A box nobody
// answered gets its first button, a file dialog nobody answered is
// cancelled; both are recorded as unanswered, so a script can see it. A box
// of any thread (a worker's too) is answered at once on that thread and
// never shown, so no thread of the program waits for one.
//
// At the end of the script the harness closes the program's main window
// (WM_CLOSE), waits for its entry to return, and RunProgram returns its exit
// code. A script that fails a Require ends there, and the program is closed
// the same way.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "os2def.h"

namespace os2p::testing {

struct StartOptions {
  std::string program;            // registered name; empty: the default program
  std::vector<std::string> args;  // argv[1..]; argv[0] is the program's DOS path
  // Files written into the drive map before the start: DOS path -> bytes.
  // Folders are made as needed. A path on P: lands in the program directory.
  // Each file gets its name as spelled: names that differ only in case are
  // two files.
  std::map<std::string, std::string> files;
  std::vector<std::string> folders;  // DOS paths of empty folders to make
  // Where P: reads the installed programs from (help library, helpers);
  // empty: the build's bin directory.
  std::string installDir;
  std::chrono::milliseconds deadline{10000};  // of every wait and every call
};

// What a check found: ok, and a line that says what was expected and seen.
struct Check {
  bool ok = false;
  std::string what;
  explicit operator bool() const { return ok; }
};

// A message box the program showed.
struct Box {
  std::string text;
  std::string caption;
  ULONG style = 0;
  HWND parent = 0;
  HWND owner = 0;
  ULONG answer = 0;
  bool answered = false;  // by the script (false: it got its first button)
};

struct FileDialogSeen {
  std::string title;
  ULONG flags = 0;
  std::string initial;
  std::string chosen;     // empty when cancelled
  HWND owner = 0;
  bool answered = false;  // by the script (false: cancelled for want of an answer)
};

// An item of a drag the program started (DrgDrag), as a drop target sees it.
struct DragItemSeen {
  std::string type;
  std::string rmf;
  std::string container;
  std::string source;
  std::string target;
  USHORT supportedOps = 0;
  HWND hwndItem = 0;
};

struct DragSeen {
  HWND source = 0;
  std::vector<DragItemSeen> items;
  ULONG images = 0;
  ULONG imageHandle = 0;   // hImage of the first image
  ULONG imageResource = 0; // the pointer resource it was loaded from (0: none)
  ULONG imageFlags = 0;    // fl of the first image
  USHORT imageSize = 0;    // cb of the first image
  LONG terminateButton = 0;
  HWND droppedOn = 0;      // the window that took the drop, 0 when none did
};

// A window in the tree, as Dump and FindWindow see it.
struct WindowInfo {
  HWND hwnd = 0;
  std::string className;
  USHORT id = 0;
  std::string text;
  bool visible = false;
  int depth = 0;  // 0 for a top-level window, 1 for its children, ...
};

class Session {
 public:
  virtual ~Session() = default;

  // --- the program's windows ---------------------------------------------
  // The first frame window the program showed, and its client.
  virtual HWND MainFrame() = 0;
  virtual HWND MainClient() = 0;
  // The dialog or secondary frame on top (the one a user would type into),
  // 0 when only the main window is open.
  virtual HWND ActiveDialog() = 0;
  // A descendant of root (0: the desktop) by class name ("#7" style names
  // too) and window id; id 0xFFFF matches any id. 0 when none.
  virtual HWND FindWindow(HWND root, const std::string& className, USHORT id = 0xFFFF) = 0;
  // Top-level windows and, with children, every descendant.
  virtual std::vector<WindowInfo> Windows(bool children) = 0;

  // --- reading -------------------------------------------------------------
  virtual std::string Text(HWND hwnd) = 0;          // window text (title, field, pane)
  virtual std::string Title() = 0;                  // of the main frame
  // The text of the status pane: the first static text in the first window
  // of class "StatusbarClass" (configurable with SetStatusPane) inside the
  // main frame, else anywhere.
  virtual std::string StatusText() = 0;
  virtual void SetStatusPane(const std::string& barClass) = 0;
  // Items and selected indexes of a list box (0: the first list box of the
  // main client).
  virtual std::vector<std::string> ListItems(HWND list = 0) = 0;
  virtual std::vector<int> ListSelection(HWND list = 0) = 0;
  virtual std::string DialogField(USHORT id, HWND dialog = 0) = 0;  // 0: ActiveDialog
  virtual bool ButtonChecked(USHORT id, HWND dialog = 0) = 0;

  // --- acting --------------------------------------------------------------
  // Posts WM_COMMAND id to the main client, as a menu item does.
  virtual Check Command(USHORT id) = 0;
  // Posts a mouse click (button 1 down and up) at (x, y) in window
  // coordinates; button 2 sends WM_BUTTON2DOWN/UP.
  virtual Check Click(HWND hwnd, LONG x, LONG y, int button = 1) = 0;
  // The two halves of a click, for what a window shows while a button is held.
  virtual Check MouseDown(HWND hwnd, LONG x, LONG y, int button = 1) = 0;
  virtual Check MouseUp(HWND hwnd, LONG x, LONG y, int button = 1) = 0;
  // Presses the toolbar button whose left edge is at x: a click in the
  // first window of class toolbarClass, 11 pixels right of x and at y 16.
  virtual Check PressToolbar(LONG x, const std::string& toolbarClass = "ToolbarClass") = 0;
  // Types a key through Qt on the window with the focus (or hwnd), so
  // accelerators and dialog keys work as for a user: "Ctrl+D", "Esc",
  // "Return", "F1", "A" (QKeySequence names).
  virtual Check Key(const std::string& keys, HWND hwnd = 0) = 0;
  // Dialog fields and buttons of the active dialog (or dialog). An entry
  // field is filled as a user fills it: its text replaced, and no more taken
  // than its text limit; it fails on a read-only or disabled field.
  virtual Check SetField(USHORT id, const std::string& text, HWND dialog = 0) = 0;
  virtual Check PressButton(USHORT id, HWND dialog = 0) = 0;
  virtual Check SetChecked(USHORT id, bool on, HWND dialog = 0) = 0;
  // Selects exactly these items of a list box (0: the main client's).
  virtual Check SelectItems(const std::vector<int>& indexes, HWND list = 0) = 0;
  // Drops files (DOS paths) from another program onto a window (0: the
  // main client) at (x, y), through Qt's drag events with file URLs.
  // Returns ok when the target accepted the drop.
  virtual Check DropFiles(const std::vector<std::string>& dosPaths, HWND target = 0,
                          LONG x = 10, LONG y = 10) = 0;

  // --- boxes and dialogs of the system -------------------------------------
  virtual void AnswerNextBox(ULONG mbid) = 0;
  // A DOS path, or nullopt to cancel.
  virtual void AnswerNextFileDialog(std::optional<std::string> dosPath) = 0;
  virtual std::vector<Box> Boxes() = 0;
  virtual std::vector<FileDialogSeen> FileDialogs() = 0;
  // Drags the program started; each is completed as dropped nowhere unless
  // CompleteNextDragOn names a window of the program to drop on.
  virtual std::vector<DragSeen> Drags() = 0;
  virtual void CompleteNextDragOn(HWND target) = 0;
  // Help panels shown, desktop links made, folders opened, beeps.
  virtual std::vector<int> HelpPanels() = 0;
  virtual std::vector<std::string> DesktopLinks() = 0;  // "name -> host folder"
  virtual std::vector<std::string> OpenedFolders() = 0;
  virtual std::vector<std::pair<ULONG, ULONG>> Beeps() = 0;  // (frequency, duration)

  // --- waiting -------------------------------------------------------------
  // Waits until condition (run on the main thread) is true.
  virtual Check WaitUntil(const std::function<bool()>& condition, const std::string& what) = 0;
  virtual Check WaitForTitle(const std::string& title) = 0;
  virtual Check WaitForStatus(const std::string& text) = 0;
  virtual Check WaitForList(const std::vector<std::string>& items, HWND list = 0) = 0;
  // Waits until a box whose text contains text has been shown (counting
  // from the start, or from the last ForgetBoxes).
  virtual Check WaitForBox(const std::string& text) = 0;
  virtual Check WaitForDialog(const std::string& title) = 0;
  virtual Check WaitForNoDialog() = 0;
  virtual Check WaitForHelp(int panel) = 0;
  virtual Check WaitForDrag() = 0;
  virtual void ForgetBoxes() = 0;

  // --- files ---------------------------------------------------------------
  virtual std::string HostPath(const std::string& dosPath) = 0;
  virtual bool FileExists(const std::string& dosPath) = 0;
  virtual std::string ReadFile(const std::string& dosPath) = 0;
  virtual Check WriteFile(const std::string& dosPath, const std::string& bytes) = 0;

  // Everything shown, as lines: windows with class, id and text; list items;
  // boxes; file dialogs; help panels.
  virtual std::string Dump() = 0;

  // Ends the script at a failed check: prints it and stops the script.
  virtual void Require(const Check& check) = 0;
  // The deadline of waits and calls from now on.
  virtual void SetDeadline(std::chrono::milliseconds deadline) = 0;
};

// Thrown by Require to end the script; RunProgram catches it.
struct ScriptFailed {
  std::string what;
};

struct RunResult {
  int exitCode = -1;      // the entry's result
  bool scriptOk = true;   // false when a Require failed
  std::string failure;    // the failed check
};

// Runs the program and the script; see the top of this file.
RunResult RunProgram(const StartOptions& options, const std::function<void(Session&)>& script);

}  // namespace os2p::testing
