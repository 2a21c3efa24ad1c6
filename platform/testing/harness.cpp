/*
 * Runs a registered program's entry on the calling thread while a second thread plays the user
 * through a Session. Reads are carried to the GUI thread and waited for; input that may open a
 * dialog is only queued, and the script then polls until the expected result shows. Message boxes,
 * file dialogs, drags, beeps and opened folders go to process-wide hooks, which are set before the
 * program starts and removed after the script thread has been joined. When the script is over, the
 * program is closed, first by WM_CLOSE and then by a system shutdown.
 */
#include "harness.h"

#include <unistd.h>

#include <QApplication>
#include <QDropEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include "beep_hook.h"
#include "desktop.h"
#include "drag_hook.h"
#include "filedlg_hook.h"
#include "helpmgr_hook.h"
#include "hostfs.h"
#include "msgbox_hook.h"
#include "os2.h"
#include "program_registry.h"
#include "qtwin.h"
#include "testdrives.h"
#include "wininternal.h"

namespace os2p::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// Two items a and b give ["a", "b"], and no items give []. The quotes keep an empty item visible
// in a failure message.
std::string Join(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + Quote(items[i]);
  return out + "]";
}

// Boxes and file dialogs nobody answered: the harness answers them itself
// and remembers which ones it was.
struct Unanswered {
  // Guards both lists: the presenters append to them on the program's threads while the script
  // reads them through Boxes and FileDialogs.
  std::mutex lock;
  // Positions in the record of boxes, not copies of them; Boxes compares them with its own loop
  // index.
  std::vector<size_t> boxes;
  std::vector<size_t> dialogs;
};

// Methods ending in Now, and lookups such as MainFrame and FindWindow, touch the windows on
// whatever thread calls them. The code here therefore calls them inside OnGui, Input or a
// WaitUntil condition, while Text, ListItems and their like do that wrapping for the script.
class HarnessSession : public Session {
 public:
  HarnessSession(const StartOptions& options, os2p::fs::ScopedTestDrives& drives,
                 Unanswered& unanswered)
      : deadline_(options.deadline), drives_(drives), unanswered_(unanswered) {}

  // Runs fn on the GUI thread and waits for it, at most the deadline. fn
  // may refer to the caller's locals: once the caller gives up it is never
  // started, and a run in progress is waited for (reads are short).
  template <typename R>
  std::optional<R> OnGui(std::function<R()> fn) {
    // Posting and then waiting would block the very thread that has to run the call. It also lets
    // a WaitUntil condition, which runs on the GUI thread, use wrapped reads such as Text.
    if (os2p::win::IsGuiThread()) return fn();
    // Once the program has ended nothing pumps its queue; what is left of
    // its windows is read directly.
    if (Ended()) return fn();
    struct Call {
      std::mutex lock;
      std::condition_variable done;
      bool cancelled = false;
      bool started = false;
      std::optional<R> result;
      std::function<R()> fn;
    };
    // Shared with the posted closure, which may still be in the queue after this method has given
    // up. The closure then finds cancelled set and leaves without calling fn, whose references may
    // be dead by that time.
    auto call = std::make_shared<Call>();
    call->fn = std::move(fn);
    os2p::win::PostToGuiThread([call] {
      std::unique_lock<std::mutex> hold(call->lock);
      if (call->cancelled) return;
      call->started = true;
      // The lock is not held while fn runs, so the waiting side can wake, see started and go on to
      // wait for the result.
      hold.unlock();
      R value = call->fn();
      hold.lock();
      call->result = std::move(value);
      call->done.notify_all();
    });
    std::unique_lock<std::mutex> hold(call->lock);
    auto until = Clock::now() + deadline_;
    while (!call->result) {
      // Tested before the deadline, so a call that began just before time ran out is still waited
      // for. Returning earlier would take away the locals that fn refers to.
      if (call->started) {
        call->done.wait(hold, [&] { return call->result.has_value(); });
        break;
      }
      if (Clock::now() >= until) {
        call->cancelled = true;
        break;
      }
      // The program ended after the test at the top, and its queue may never be read again.
      // Cancelling under the lock before running fn here makes sure that it does not run twice.
      if (Ended()) {
        call->cancelled = true;
        hold.unlock();
        return call->fn();
      }
      // The end of the program does not signal done, so the wait is cut into 20 ms slices, after
      // which the deadline and Ended are looked at again.
      call->done.wait_for(hold, 20ms);
    }
    // Empty when the deadline passed before fn was started; a started call has left its value
    // here.
    return call->result;
  }
  // The pointer is null until RunProgram sets it, which counts as not ended; the start files are
  // written in that state.
  bool Ended() const { return ended_ && *ended_; }
  // Reads and quick changes: done when the GUI thread has done them.
  Check Act(const std::string& what, std::function<bool()> fn) {
    // No value and a false value mean different things: with no value the GUI thread did not get
    // to fn in time, with false it ran fn and fn declined.
    auto done = OnGui<bool>(std::move(fn));
    if (!done) return {false, what + ": the program did not respond within " + Ms()};
    return {*done, what + (*done ? "" : ": not possible now")};
  }
  // User input, which may open a dialog and stay inside its modal loop: the
  // input is handed to the GUI thread and the script goes on at once; it
  // waits for what the input should bring about.
  Check Input(const std::string& what, std::function<void()> fn) {
    if (Ended()) return {false, what + ": the program has ended"};
    // The closure outlives this call, so the callers here capture their arguments by value.
    os2p::win::PostToGuiThread(std::move(fn));
    // Success means queued, not carried out. Whether the input had its effect is for a later
    // WaitFor call to find out.
    return {true, what};
  }
  std::string Ms() const { return std::to_string(deadline_.count()) + " ms"; }

  // --- windows -------------------------------------------------------------
  static os2p::win::WindowInfo Info(HWND hwnd) {
    os2p::win::WindowInfo info;
    os2p::win::QueryWindowInfo(hwnd, &info);
    return info;
  }

  HWND MainFrame() override {
    // The first frame found is kept as long as its query still yields a handle, so a second frame
    // opened later does not take its place. Once it is gone, the search starts afresh.
    if (mainFrame_ && Info(mainFrame_).hwnd) return mainFrame_;
    mainFrame_ = 0;
    auto modal = os2p::win::RunningDialogs();
    for (HWND hwnd : os2p::win::ChildWindows(HWND_DESKTOP)) {
      auto info = Info(hwnd);
      // A frame can be run modally without being marked as a dialog; its place among the running
      // dialogs is then what rules it out.
      bool inLoop = std::find(modal.begin(), modal.end(), hwnd) != modal.end();
      if (info.isFrame && !info.isDialog && info.visible && !inLoop) mainFrame_ = hwnd;
    }
    // Children come top first: the main frame is the oldest, the last one.
    return mainFrame_;
  }
  HWND MainClient() override {
    HWND frame = MainFrame();
    return frame ? WinWindowFromID(frame, FID_CLIENT) : 0;
  }
  HWND ActiveDialog() override {
    auto running = os2p::win::RunningDialogs();
    if (!running.empty()) return running.back();
    // With no modal loop running, the topmost visible frame other than the main one is taken.
    // isDialog is not asked for, so a second ordinary window of the program counts here too. With
    // no main frame, main is 0 and excludes nothing.
    HWND main = MainFrame();
    for (HWND hwnd : os2p::win::ChildWindows(HWND_DESKTOP)) {
      auto info = Info(hwnd);
      if (hwnd != main && info.isFrame && info.visible) return hwnd;
    }
    return 0;
  }
  HWND FindWindow(HWND root, const std::string& className, USHORT id) override {
    // The search goes level by level, as children join the end of the list being walked: a window
    // near the root is found before a deeper one of the same class. The root itself is not tested,
    // and an id of 0xFFFF accepts any id.
    std::vector<HWND> pending = os2p::win::ChildWindows(root ? root : HWND_DESKTOP);
    for (size_t i = 0; i < pending.size(); ++i) {
      auto info = Info(pending[i]);
      if (info.className == className && (id == 0xFFFF || info.id == id)) return pending[i];
      // The outer loop goes by index because these additions may move the vector's storage.
      for (HWND child : os2p::win::ChildWindows(pending[i])) pending.push_back(child);
    }
    return 0;
  }
  std::vector<WindowInfo> Windows(bool children) override {
    std::vector<WindowInfo> out;
    // A std::function, because the walk has to call itself by name. Each window is listed before
    // its children, with depth 0 for the top level.
    std::function<void(HWND, int)> walk = [&](HWND parent, int depth) {
      for (HWND hwnd : os2p::win::ChildWindows(parent)) {
        auto info = Info(hwnd);
        out.push_back({hwnd, info.className, info.id, TextNow(hwnd), info.visible, depth});
        if (children) walk(hwnd, depth + 1);
      }
    };
    // The whole tree is walked in a single call, not one call per window, so the list shows one
    // moment of the program.
    auto collected = OnGui<bool>([&] { walk(HWND_DESKTOP, 0); return true; });
    return collected ? out : std::vector<WindowInfo>{};
  }

  // --- reading -------------------------------------------------------------
  static std::string TextNow(HWND hwnd) {
    LONG length = WinQueryWindowTextLength(hwnd);
    // The extra character is room for the terminating zero. A text of 3 characters gets a buffer
    // of 4, the query reports 3 copied, and the resize drops the rest.
    std::string text(length + 1, '\0');
    LONG got = WinQueryWindowText(hwnd, length + 1, text.data());
    text.resize(got > 0 ? got : 0);
    return text;
  }
  std::string Text(HWND hwnd) override {
    // A read that ran out of time gives the empty text, just as a window without text does. Title,
    // StatusText and DialogField do the same.
    return OnGui<std::string>([hwnd] { return TextNow(hwnd); }).value_or("");
  }
  std::string Title() override {
    return OnGui<std::string>([this] { return TextNow(MainFrame()); }).value_or("");
  }
  // The main window's status bar first: another frame of the program (a
  // second window with a status bar of its own) may be on top of it.
  HWND StatusPaneNow() {
    HWND main = MainFrame();
    HWND bar = main ? FindWindow(main, statusBarClass_, 0xFFFF) : 0;
    if (!bar) bar = FindWindow(0, statusBarClass_, 0xFFFF);
    // A bar with several such children is read by the first one found.
    return bar ? FindWindow(bar, "#5", 0xFFFF) : 0;
  }
  std::string StatusText() override {
    return OnGui<std::string>([this] {
      HWND pane = StatusPaneNow();
      return pane ? TextNow(pane) : std::string();
    }).value_or("");
  }
  void SetStatusPane(const std::string& barClass) override { statusBarClass_ = barClass; }

  HWND ListNow(HWND list) {
    // A zero handle stands for the first "#7" window below the main client, which is what Dump
    // uses.
    if (list) return list;
    HWND client = MainClient();
    return client ? FindWindow(client, "#7", 0xFFFF) : 0;
  }
  std::vector<std::string> ListItemsNow(HWND list) {
    std::vector<std::string> items;
    list = ListNow(list);
    if (!list) return items;
    LONG count = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, 0, 0));
    for (LONG i = 0; i < count; ++i) {
      LONG length = SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(i), 0));
      std::string text(length + 1, '\0');
      // The second half of the first parameter is the room in the buffer, with the zero counted: a
      // text of 3 characters passes 4. The buffer starts out zeroed, so the strlen below ends at
      // the text even if less was copied.
      WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, length + 1), MPFROMP(text.data()));
      text.resize(std::strlen(text.c_str()));
      items.push_back(text);
    }
    return items;
  }
  std::vector<std::string> ListItems(HWND list) override {
    return OnGui<std::vector<std::string>>([=, this] { return ListItemsNow(list); }).value_or(std::vector<std::string>{});
  }
  std::vector<int> ListSelection(HWND list) override {
    return OnGui<std::vector<int>>([=, this] {
      std::vector<int> selected;
      HWND lb = ListNow(list);
      if (!lb) return selected;
      // Each answer is passed back as the starting point for the next query, and LIT_NONE ends the
      // loop. With items 1 and 3 selected in a multiple-selection list, LIT_FIRST gives 1, then 1
      // gives 3, then 3 gives LIT_NONE.
      SHORT at = LIT_FIRST;
      while (true) {
        at = SHORT1FROMMR(WinSendMsg(lb, LM_QUERYSELECTION, MPFROMSHORT(at), 0));
        if (at == LIT_NONE) break;
        selected.push_back(at);
      }
      return selected;
    }).value_or(std::vector<int>{});
  }
  // A zero handle is resolved when the call runs, so it means whichever dialog is on top at that
  // moment, not when the script asked.
  HWND DialogNow(HWND dialog) { return dialog ? dialog : ActiveDialog(); }
  std::string DialogField(USHORT id, HWND dialog) override {
    return OnGui<std::string>([=, this] {
      HWND dlg = DialogNow(dialog);
      HWND item = dlg ? WinWindowFromID(dlg, id) : 0;
      return item ? TextNow(item) : std::string();
    }).value_or("");
  }
  bool ButtonChecked(USHORT id, HWND dialog) override {
    return OnGui<bool>([=, this] {
      HWND dlg = DialogNow(dialog);
      // Any nonzero state counts as checked, the indeterminate state of a three-state button
      // included. With no dialog the answer is false.
      return dlg && SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, BM_QUERYCHECK, 0, 0)) != 0;
    }).value_or(false);
  }

  // --- acting --------------------------------------------------------------
  Check Command(USHORT id) override {
    return Act("command " + std::to_string(id), [=, this] {
      HWND client = MainClient();
      // Posted, not sent: the command may open a dialog, and Act would then wait for its modal
      // loop to end. Success therefore means that the client has the message in its queue.
      return client && WinPostMsg(client, WM_COMMAND, MPFROM2SHORT(id, 0),
                                  MPFROM2SHORT(CMDSRC_MENU, FALSE));
    });
  }
  // Mouse input goes through Qt, as a user's would: the window's widget gets
  // the press and release and the back end makes the PM messages of them.
  Check Click(HWND hwnd, LONG x, LONG y, int button) override {
    return Mouse("click", hwnd, x, y, button, true, true);
  }
  Check MouseDown(HWND hwnd, LONG x, LONG y, int button) override {
    return Mouse("mouse down", hwnd, x, y, button, true, false);
  }
  Check MouseUp(HWND hwnd, LONG x, LONG y, int button) override {
    return Mouse("mouse up", hwnd, x, y, button, false, true);
  }
  Check Mouse(const std::string& what, HWND hwnd, LONG x, LONG y, int button, bool press,
              bool release) {
    // The widget is looked up here so that a window without one fails at once, and again when the
    // input runs, because the window may have gone in between.
    auto widget = OnGui<QWidget*>([=] { return os2p::qt::WidgetOf(hwnd); });
    if (!widget || !*widget) return {false, what + ": the window has no widget"};
    return Input(what + " at " + std::to_string(x) + "," + std::to_string(y), [=] {
      QWidget* w = os2p::qt::WidgetOf(hwnd);
      if (!w) return;
      // PM counts y upwards from the bottom edge and Qt downwards from the top, so the conversion
      // needs the widget's height at the time of the click.
      QPoint at(x, os2p::qt::ToQtY(y, w->height()));
      // Button 2 is the right one; any other number presses the left.
      Qt::MouseButton which = button == 2 ? Qt::RightButton : Qt::LeftButton;
      QTest::mouseMove(w, at);
      if (press) QTest::mousePress(w, which, Qt::NoModifier, at);
      if (release) QTest::mouseRelease(w, which, Qt::NoModifier, at);
    });
  }
  Check PressToolbar(LONG x, const std::string& toolbarClass) override {
    auto bar = OnGui<HWND>([=, this] { return FindWindow(0, toolbarClass, 0xFFFF); });
    if (!bar || !*bar) return {false, "no window of class " + toolbarClass};
    return Click(*bar, x + 11, 16, 1);
  }
  Check Key(const std::string& keys, HWND hwnd) override {
    QKeySequence sequence(QString::fromStdString(keys));
    if (sequence.isEmpty()) return {false, "key " + Quote(keys) + ": not a key name"};
    // Only the first chord counts: "Ctrl+K, Ctrl+C" would press Ctrl+K alone.
    QKeyCombination combination = sequence[0];
    return Input("key " + keys, [=] {
      // The target is chosen when the key is delivered, after earlier queued input may have moved
      // the focus. The order is the window named, the PM focus, Qt's focus widget and then the
      // active window.
      HWND target = hwnd ? hwnd : WinQueryFocus(HWND_DESKTOP);
      QWidget* widget = target ? os2p::qt::WidgetOf(target) : nullptr;
      if (!widget) widget = QApplication::focusWidget();
      if (!widget) widget = QApplication::activeWindow();
      if (widget) QTest::keyClick(widget, combination.key(), combination.keyboardModifiers());
    });
  }
  // An entry field is filled as a user fills it: what it holds is replaced
  // and no more goes in than its text limit takes. Other fields get the text.
  Check SetField(USHORT id, const std::string& text, HWND dialog) override {
    return Act("set field " + std::to_string(id), [=, this] {
      HWND dlg = DialogNow(dialog);
      HWND item = dlg ? WinWindowFromID(dlg, id) : HWND(0);
      if (!item) return false;
      // The cast gives null for a missing widget as well as for one of another kind, and both go
      // on to WinSetWindowText below.
      if (auto* edit = qobject_cast<QLineEdit*>(os2p::qt::WidgetOf(item))) {
        // A user could not type into such a field either, so the step is reported as not possible
        // now.
        if (edit->isReadOnly() || !edit->isEnabled()) return false;
        edit->selectAll();
        edit->insert(QString::fromUtf8(text.c_str()));
        return true;
      }
      return WinSetWindowText(item, text.c_str()) != FALSE;
    });
  }
  // A push button is clicked through its widget when it has one, so the
  // program sees exactly what a user's click makes.
  Check PressButton(USHORT id, HWND dialog) override {
    // The lookup is waited for, so a wrong id fails at once; the click is queued, as it may open a
    // dialog or end this one.
    auto button = OnGui<HWND>([=, this] {
      HWND dlg = DialogNow(dialog);
      return dlg ? WinWindowFromID(dlg, id) : HWND(0);
    });
    if (!button || !*button) return {false, "press button " + std::to_string(id) + ": no such button"};
    HWND hwnd = *button;
    // The handle is captured, not the id, so the click goes to the button found above even if
    // another dialog is on top by then.
    return Input("press button " + std::to_string(id), [hwnd] {
      if (QWidget* widget = os2p::qt::WidgetOf(hwnd))
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
      else
        WinPostMsg(hwnd, BM_CLICK, MPFROMSHORT(FALSE), 0);
    });
  }
  Check SetChecked(USHORT id, bool on, HWND dialog) override {
    return Act("check button " + std::to_string(id), [=, this] {
      HWND dlg = DialogNow(dialog);
      HWND button = dlg ? WinWindowFromID(dlg, id) : 0;
      if (!button) return false;
      bool now = SHORT1FROMMR(WinSendMsg(button, BM_QUERYCHECK, 0, 0)) != 0;
      // A click toggles, so clicking a button that is already in the wanted state would turn it
      // the other way.
      if (now == on) return true;
      // Qt's check boxes and radio buttons react over their indicator and label only, so the
      // middle of a wide one may miss. The left end at half height is clicked instead.
      if (QWidget* widget = os2p::qt::WidgetOf(button))
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(4, widget->height() / 2));
      else
        WinSendMsg(button, BM_SETCHECK, MPFROMSHORT(on ? 1 : 0), 0);
      // A click is a request and may not be granted: an auto-exclusive radio button that is on
      // stays on. The state is therefore read back, and a mismatch makes the step fail.
      return (SHORT1FROMMR(WinSendMsg(button, BM_QUERYCHECK, 0, 0)) != 0) == on;
    });
  }
  Check SelectItems(const std::vector<int>& indexes, HWND list) override {
    return Act("select items", [=, this] {
      HWND lb = ListNow(list);
      if (!lb) return false;
      // LIT_NONE with FALSE clears the selection first, so an empty index list just deselects. A
      // refused index ends the step, with those before it already selected.
      WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMSHORT(FALSE));
      for (int i : indexes)
        if (!WinSendMsg(lb, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE))) return false;
      return true;
    });
  }
  // A drop from another program: Qt's drag enter, move and drop events with
  // file URLs, sent to the target's widget.
  Check DropFiles(const std::vector<std::string>& dosPaths, HWND target, LONG x, LONG y) override {
    QList<QUrl> urls;
    // All paths are resolved before any event is sent, so one bad path means that the target sees
    // nothing of the drag.
    for (const auto& path : dosPaths) {
      std::string host;
      if (os2p::fs::ToHostPath(path.c_str(), host) != NO_ERROR)
        return {false, "drop: no host path for " + Quote(path)};
      urls.push_back(QUrl::fromLocalFile(QString::fromStdString(host)));
    }
    // Enter and move first, to learn whether the target takes it; the drop
    // itself may run a dialog, so it is input like a click.
    auto mime = std::make_shared<QMimeData>();
    mime->setUrls(urls);
    // The answer is 1 for accepted, 0 for refused and -1 for a window without a widget; no value
    // at all means that the deadline passed.
    auto accepted = OnGui<int>([=, this] {
      HWND hwnd = target ? target : MainClient();
      QWidget* widget = os2p::qt::WidgetOf(hwnd);
      if (!widget) return -1;
      QPoint at(x, os2p::qt::ToQtY(y, widget->height()));
      Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
      QDragEnterEvent enter(at, actions, mime.get(), Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(widget, &enter);
      QDragMoveEvent move(at, actions, mime.get(), Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(widget, &move);
      if (move.isAccepted() && move.dropAction() != Qt::IgnoreAction) return 1;
      // A target that refused gets a leave event, so it can end whatever it began on enter.
      QDragLeaveEvent leave;
      QApplication::sendEvent(widget, &leave);
      return 0;
    });
    if (!accepted) return {false, "drop: the program did not respond within " + Ms()};
    if (*accepted < 0) return {false, "drop: the target window has no widget"};
    if (*accepted == 0) return {false, "drop refused by the target"};
    // The closure holds its own reference to the mime data, which must still exist when the queued
    // drop runs after this method has returned. The target is looked up again for the same reason.
    return Input("drop", [=, this] {
      HWND hwnd = target ? target : MainClient();
      QWidget* widget = os2p::qt::WidgetOf(hwnd);
      if (!widget) return;
      QPointF at(x, os2p::qt::ToQtY(y, widget->height()));
      QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(widget, &drop);
    });
  }

  // --- boxes and dialogs ---------------------------------------------------
  void AnswerNextBox(ULONG mbid) override { os2p::win::ScriptMessageBoxAnswer(mbid); }
  void AnswerNextFileDialog(std::optional<std::string> dosPath) override {
    os2p::shell::ScriptFileDialogAnswer(std::move(dosPath));
  }
  std::vector<Box> Boxes() override {
    std::vector<Box> out;
    auto recorded = os2p::win::RecordedMessageBoxes();
    std::lock_guard<std::mutex> hold(unanswered_.lock);
    // Starts behind the boxes that ForgetBoxes set aside. The index still counts from the start of
    // the whole record, which is how unanswered_.boxes counts as well.
    for (size_t i = boxesForgotten_; i < recorded.size(); ++i) {
      const auto& r = recorded[i];
      bool byHarness = std::find(unanswered_.boxes.begin(), unanswered_.boxes.end(), i) !=
                       unanswered_.boxes.end();
      out.push_back({r.text, r.caption, r.style, r.parent, r.owner, r.answer, !byHarness});
    }
    return out;
  }
  std::vector<FileDialogSeen> FileDialogs() override {
    std::vector<FileDialogSeen> out;
    auto recorded = os2p::shell::RecordedFileDialogs();
    std::lock_guard<std::mutex> hold(unanswered_.lock);
    for (size_t i = 0; i < recorded.size(); ++i) {
      const auto& r = recorded[i];
      bool byHarness = std::find(unanswered_.dialogs.begin(), unanswered_.dialogs.end(), i) !=
                       unanswered_.dialogs.end();
      out.push_back({r.title, r.flags, r.initial, r.chosen, r.owner, !byHarness});
    }
    return out;
  }
  std::vector<DragSeen> Drags() override {
    std::vector<DragSeen> out;
    for (const auto& d : os2p::drg::RecordedDrags()) {
      DragSeen seen;
      seen.source = d.infoSource;
      seen.images = d.images;
      seen.imageHandle = d.firstImage;
      seen.imageResource = d.firstImageResource;
      seen.imageFlags = d.firstImageFlags;
      seen.imageSize = d.firstImageSize;
      seen.terminateButton = d.terminateButton;
      seen.droppedOn = d.droppedOn;
      for (const auto& i : d.items)
        seen.items.push_back({i.type, i.rmf, i.container, i.source, i.target, i.supportedOps, i.hwndItem});
      out.push_back(std::move(seen));
    }
    return out;
  }
  // Has to be set before the input that starts the drag, since CompleteDrag looks at it once, when
  // the drag happens.
  void CompleteNextDragOn(HWND target) override { dragTarget_ = target; }
  HWND CompleteDrag(PDRAGINFO info) {
    // Taking the target also clears it, so it serves one drag; the next one is left undelivered
    // unless the script names a target again.
    HWND target = dragTarget_.exchange(0);
    return target ? os2p::drg::DeliverDrop(info, target, 10, 10) : NULLHANDLE;
  }
  std::vector<int> HelpPanels() override {
    std::vector<int> out;
    for (const auto& p : os2p::help::ShownPanels()) out.push_back(p.panel);
    return out;
  }
  std::vector<std::string> DesktopLinks() override {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error code passed in, a desktop folder that cannot be opened gives an empty list
    // and no exception.
    for (const auto& e : std::filesystem::directory_iterator(os2p::shell::DesktopDirectory(), ec)) {
      std::string line = e.path().filename().string();
      if (e.is_symlink(ec)) line += " -> " + std::filesystem::read_symlink(e.path(), ec).string();
      out.push_back(line);
    }
    // Directory order is unspecified; sorting lets a script compare the list with a fixed one.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> OpenedFolders() override { return os2p::shell::OpenedFolders(); }
  std::vector<std::pair<ULONG, ULONG>> Beeps() override {
    std::vector<std::pair<ULONG, ULONG>> out;
    for (const auto& b : os2p::proc::RecordedBeeps()) out.push_back({b.frequency, b.duration});
    return out;
  }

  // --- waiting -------------------------------------------------------------
  Check WaitUntil(const std::function<bool()>& condition, const std::string& what) override {
    auto until = Clock::now() + deadline_;
    while (true) {
      auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      if (remaining <= 0ms) break;
      // OnGui takes its limit from deadline_, so it is lent the time that is left. With 5000 ms
      // allowed and 4900 used, the next call waits at most 100 to be started. The full value is
      // put back at once, for later steps and for the text that Ms gives.
      auto saved = deadline_;
      deadline_ = remaining;
      auto holds = OnGui<bool>(condition);
      deadline_ = saved;
      if (holds && *holds) return {true, what};
      // An ended program changes no more; it may have ended just after the
      // check above, so what it left is checked once more.
      if (Ended()) {
        auto last = OnGui<bool>(condition);
        if (last && *last) return {true, what};
        return {false, what + ": not seen before the program ended"};
      }
      // Checking again soon: the condition is re-evaluated, never assumed.
      std::unique_lock<std::mutex> lock(waitLock_);
      waitWake_.wait_for(lock, 5ms);
    }
    return {false, what + ": not seen within " + Ms()};
  }
  Check WaitForTitle(const std::string& title) override {
    // Written on the GUI thread through a reference, which holds because OnGui does not return
    // while a started call is running. After a failure it tells what the last look found.
    std::string seen;
    auto check = WaitUntil([&] { seen = TextNow(MainFrame()); return seen == title; },
                           "title " + Quote(title));
    if (!check) check.what += "; the title is " + Quote(seen);
    return check;
  }
  Check WaitForStatus(const std::string& text) override {
    std::string seen;
    auto check = WaitUntil([&] {
      HWND pane = StatusPaneNow();
      seen = pane ? TextNow(pane) : "(no status pane)";
      // The pane is tested too, so waiting for an empty status does not succeed merely because
      // there is no pane.
      return pane && seen == text;
    }, "status " + Quote(text));
    if (!check) check.what += "; the status is " + Quote(seen);
    return check;
  }
  Check WaitForList(const std::vector<std::string>& items, HWND list) override {
    // The list must match as a whole, order and duplicates included; a list that merely contains
    // the items keeps the wait going.
    std::vector<std::string> seen;
    auto check = WaitUntil([&] { seen = ListItemsNow(list); return seen == items; },
                           "list " + Join(items));
    if (!check) check.what += "; the list holds " + Join(seen);
    return check;
  }
  Check WaitForBox(const std::string& text) override {
    // Part of the text is enough. A box shown before this call also counts, so a script waiting
    // for a second box with the same text calls ForgetBoxes in between.
    auto check = WaitUntil([&] {
      for (const Box& box : Boxes())
        if (box.text.find(text) != std::string::npos) return true;
      return false;
    }, "message box " + Quote(text));
    if (!check) {
      std::vector<std::string> texts;
      for (const Box& box : Boxes()) texts.push_back(box.text);
      check.what += "; boxes shown: " + Join(texts);
    }
    return check;
  }
  Check WaitForDialog(const std::string& title) override {
    std::string seen;
    auto check = WaitUntil([&] {
      HWND dlg = ActiveDialog();
      seen = dlg ? TextNow(dlg) : "(none)";
      return dlg && seen == title;
    }, "dialog " + Quote(title));
    if (!check) check.what += "; the dialog on top is " + Quote(seen);
    return check;
  }
  Check WaitForNoDialog() override {
    // ActiveDialog also reports a visible second frame, so such a window keeps this wait from
    // succeeding.
    return WaitUntil([&] { return ActiveDialog() == 0; }, "no dialog open");
  }
  Check WaitForHelp(int panel) override {
    // Looks through the record of panels, not at what is on the screen, so a panel shown before
    // this call satisfies it at once.
    auto check = WaitUntil([&] {
      for (int shown : HelpPanels())
        if (shown == panel) return true;
      return false;
    }, "help panel " + std::to_string(panel));
    return check;
  }
  Check WaitForDrag() override {
    return WaitUntil([&] { return !os2p::drg::RecordedDrags().empty(); }, "a drag");
  }
  // Moves a mark and leaves the record whole; removing entries would shift the positions kept in
  // unanswered_.boxes.
  void ForgetBoxes() override { boxesForgotten_ = os2p::win::RecordedMessageBoxes().size(); }

  // --- files ---------------------------------------------------------------
  std::string HostPath(const std::string& dosPath) override {
    std::string host;
    os2p::fs::ToHostPath(dosPath.c_str(), host);
    return host;
  }
  bool FileExists(const std::string& dosPath) override {
    std::string host = HostPath(dosPath);
    return !host.empty() && std::filesystem::exists(host);
  }
  std::string ReadFile(const std::string& dosPath) override {
    std::ifstream in(HostPath(dosPath), std::ios::binary);
    std::ostringstream out;
    // A file that cannot be opened gives the empty string, as an empty file does; FileExists tells
    // the two apart.
    out << in.rdbuf();
    return out.str();
  }
  Check WriteFile(const std::string& dosPath, const std::string& bytes) override {
    return Write(dosPath, bytes, false);
  }
  // asSpelled: the file gets the name as written even beside one whose name
  // differs only in case (a user preparing files makes both); otherwise the
  // path resolves as the program's would.
  Check Write(const std::string& dosPath, const std::string& bytes, bool asSpelled) {
    size_t cut = dosPath.find_last_of('\\');
    // In C:\A.TXT the last backslash is at 2 and there is no folder to make. In C:\DIR\A.TXT it is
    // at 6, and C:\DIR is made first.
    if (cut != std::string::npos && cut > 2 && !MakeFolders(dosPath.substr(0, cut)))
      return {false, "cannot make the folders of " + Quote(dosPath)};
    std::string host;
    if (os2p::fs::ToHostPath(dosPath.c_str(), host, true) != NO_ERROR)
      return {false, "no host path for " + Quote(dosPath)};
    if (asSpelled && cut != std::string::npos) {
      std::string folder;
      std::string folderPath = dosPath.substr(0, cut < 3 ? 3 : cut);
      if (os2p::fs::ToHostPath(folderPath.c_str(), folder, true) == NO_ERROR)
        host = (std::filesystem::path(folder) / dosPath.substr(cut + 1)).string();
    }
    std::ofstream out(host, std::ios::binary);
    out << bytes;
    // Closing flushes the buffer, so a write that fails only then still shows in the state
    // returned below.
    out.close();
    return {bool(out), "write " + Quote(dosPath)};
  }
  // Makes every folder of a DOS path, one component at a time, so each
  // resolves through the drive map as the program will see it.
  static bool MakeFolders(const std::string& dosPath) {
    // Starts at 3, past the root. For C:\A\B the first backslash found is at 4, giving C:\A; the
    // next search finds none, so the whole path is the last prefix and the loop ends there.
    for (size_t at = dosPath.find('\\', 3); ; at = dosPath.find('\\', at + 1)) {
      std::string prefix = dosPath.substr(0, at);
      std::string host;
      if (os2p::fs::ToHostPath(prefix.c_str(), host, true) != NO_ERROR) return false;
      std::error_code ec;
      std::filesystem::create_directories(host, ec);
      // The error code is not looked at: what counts is that a folder is there now, whether old or
      // new. A plain file of that name makes the call fail.
      if (!std::filesystem::is_directory(host)) return false;
      if (at == std::string::npos) return true;
    }
  }

  std::string Dump() override {
    std::ostringstream out;
    // Each section makes its own reads, so a program that is still working may change between one
    // line and the next.
    out << "title: " << Quote(Title()) << "\n";
    out << "status: " << Quote(StatusText()) << "\n";
    for (const auto& w : Windows(true))
      out << "window " << std::string(w.depth * 2, ' ') << w.className << " id " << w.id << (w.visible ? "" : " hidden") << " "
          << Quote(w.text) << "\n";
    auto items = ListItems(0);
    out << "list (" << items.size() << "):";
    for (const auto& item : items) out << " " << Quote(item);
    out << "\nselected:";
    for (int i : ListSelection(0)) out << " " << i;
    out << "\n";
    for (const auto& b : Boxes())
      out << "box " << Quote(b.caption) << " " << Quote(b.text) << " style 0x" << std::hex
          << b.style << std::dec << " answer " << b.answer << (b.answered ? "" : " (unanswered)")
          << "\n";
    for (const auto& d : FileDialogs())
      out << "file dialog " << Quote(d.title) << " initial " << Quote(d.initial) << " chosen "
          << Quote(d.chosen) << "\n";
    for (int p : HelpPanels()) out << "help panel " << p << "\n";
    for (const auto& l : DesktopLinks()) out << "desktop " << l << "\n";
    for (const auto& [f, d] : Beeps()) out << "beep " << f << " " << d << "\n";
    for (const auto& d : Drags()) {
      out << "drag image " << d.imageResource << " button " << d.terminateButton << " taken by "
          << d.droppedOn << ":";
      for (const auto& item : d.items) out << " " << Quote(item.container + item.source);
      out << "\n";
    }
    return out.str();
  }

  void Require(const Check& check) override {
    // Ends the script from any depth; RunProgram catches this on the script thread and puts the
    // text in the result. It belongs on that thread, as the posted closures here have no handler
    // for it.
    if (!check.ok) throw ScriptFailed{check.what};
  }
  void SetDeadline(std::chrono::milliseconds deadline) override { deadline_ = deadline; }

  // The limit for one wait, not for the whole script. RunProgram also uses it for each of the two
  // waits for the program to end.
  std::chrono::milliseconds deadline_;
  std::atomic<bool>* ended_ = nullptr;  // the program's entry has returned

 private:
  os2p::fs::ScopedTestDrives& drives_;
  Unanswered& unanswered_;
  // Atomic because MainFrame runs on the GUI thread while the program lives and on the script's
  // thread once it has ended.
  std::atomic<HWND> mainFrame_{0};
  std::string statusBarClass_ = "StatusbarClass";
  std::atomic<HWND> dragTarget_{0};
  size_t boxesForgotten_ = 0;
  std::mutex waitLock_;
  std::condition_variable waitWake_;
};

std::string WriteStartFiles(const StartOptions& options, HarnessSession& session) {
  // Folders come first, so a file can go into one of them. The result is empty on success and
  // otherwise the reason, and the first failure stops the work.
  for (const auto& folder : options.folders)
    if (!HarnessSession::MakeFolders(folder)) return "cannot make the folder " + Quote(folder);
  for (const auto& [path, bytes] : options.files) {
    Check written = session.Write(path, bytes, true);
    if (!written) return written.what;
  }
  return "";
}

// A box no scripted answer took comes here, on whichever thread shows it
// (the worker's boxes too): it is answered at once, never shown, so no
// thread of the program waits for a box. The window manager's own
// presenter is only a default: this one wins while it is installed.
void InstallBoxPresenter(Unanswered& unanswered) {
  // Holds a reference to a local of RunProgram, so RemoveAnswerers has to run before that function
  // returns.
  os2p::win::SetMessageBoxPresenter([&unanswered](const os2p::win::MessageBox& box) {
    std::lock_guard<std::mutex> hold(unanswered.lock);
    unanswered.boxes.push_back(box.index);
    return os2p::win::FirstButtonOf(box.style);
  });
}

void InstallAnswerers(Unanswered& unanswered) {
  // These records and scripts belong to the process, not to a run. Without clearing, boxes of an
  // earlier run would satisfy this script's waits, and leftover answers would be used up by its
  // dialogs.
  os2p::win::ClearRecordedMessageBoxes();
  os2p::win::ClearMessageBoxScript();
  os2p::shell::ClearRecordedFileDialogs();
  os2p::shell::ClearFileDialogScript();
  os2p::help::ClearShownPanels();
  os2p::drg::ClearRecordedDrags();
  os2p::shell::ClearOpenedFolders();
  os2p::proc::ClearRecordedBeeps();
  InstallBoxPresenter(unanswered);
  os2p::shell::SetFileDialogPresenter([&unanswered](const os2p::shell::FileDialog&) {
    std::lock_guard<std::mutex> hold(unanswered.lock);
    // Relies on the dialog being in the record before its presenter is called: the newest entry is
    // this one, so the third dialog gets position 2.
    unanswered.dialogs.push_back(os2p::shell::RecordedFileDialogs().size() - 1);
    return os2p::shell::FileDialogAnswer{};
  });
  // The folder is still recorded for OpenedFolders, but no file manager starts on the machine
  // running the tests.
  os2p::shell::SetFolderOpener([](const std::string&) {});
  os2p::proc::SetBeepSounder([](const os2p::proc::Beep&) {});
}

// Runs on both ways out of RunProgram once the hooks are in, because several of them refer to its
// locals. An empty function or name gives the setting back its default.
void RemoveAnswerers() {
  os2p::win::SetMessageBoxPresenter({});
  os2p::win::SetMessageBoxObserver({});
  os2p::shell::SetFileDialogPresenter({});
  os2p::shell::SetFolderOpener({});
  os2p::shell::SetDesktopDirectory("");
  os2p::drg::SetDragCompleter({});
  os2p::proc::SetBeepSounder({});
}

}  // namespace

RunResult RunProgram(const StartOptions& options, const std::function<void(Session&)>& script) {
  RunResult result;
  const RegisteredProgram* program = FindRegisteredProgram(options.program);
  // Nothing has been installed yet at this point, so there is nothing to take back.
  if (!program) {
    result.scriptOk = false;
    result.failure = "no program " + Quote(options.program) + " is linked in";
    return result;
  }
  // Declared before the other helpers and so destroyed after them: the session keeps a reference
  // to these drives, and both the start files and the program use them.
  os2p::fs::ScopedTestDrives drives(options.installDir.empty() ? OS2_FS_TEST_INSTALL_DIR
                                                               : options.installDir);
  std::string desktop = drives.Root() + "/Desktop";
  std::filesystem::create_directories(desktop);
  os2p::shell::SetDesktopDirectory(desktop);
  Unanswered unanswered;
  InstallAnswerers(unanswered);
  HarnessSession session(options, drives, unanswered);
  os2p::drg::SetDragCompleter(
      [&session](PDRAGINFO info, const os2p::drg::OutgoingDrag&) { return session.CompleteDrag(info); });
  std::string unwritten = WriteStartFiles(options, session);
  if (!unwritten.empty()) {
    RemoveAnswerers();
    result.scriptOk = false;
    result.failure = unwritten;
    return result;
  }

  std::atomic<bool> entryReturned{false};
  std::mutex endLock;
  std::condition_variable ended;
  // Set before the script thread starts, so that thread can tell from its first call whether the
  // program has ended.
  session.ended_ = &entryReturned;
  // Uses this function's locals by reference, which the join near the end makes possible. It
  // writes scriptOk and failure while the calling thread writes exitCode, and the result is read
  // after the join.
  std::thread scriptThread([&] {
    try {
      // The program may open a dialog before its main window (a first-start
      // dialog): the script must be able to answer it, so any window will do.
      Check shown = session.WaitUntil([&] {
        return session.MainFrame() != 0 || session.ActiveDialog() != 0;
      }, "the program's first window");
      // MainFrame passes over hidden frames, so the message lists the top-level windows there are
      // and marks the hidden ones.
      if (!shown) {
        for (const auto& w : session.Windows(false))
          shown.what += "; top-level " + w.className + " \"" + w.text + "\"" +
                        (w.visible ? "" : " hidden");
      }
      session.Require(shown);
      script(session);
    } catch (const ScriptFailed& failed) {
      result.scriptOk = false;
      result.failure = failed.what;
    }
    // Close the program as a user would, unless it has ended on its own.
    if (!entryReturned) {
      // The frame is looked up on the GUI thread. Without one nothing is posted, and the wait
      // below runs out and leads to the shutdown.
      os2p::win::PostToGuiThread([&session] {
        HWND frame = session.MainFrame();
        if (frame) WinPostMsg(frame, WM_CLOSE, 0, 0);
      });
    }
    std::unique_lock<std::mutex> hold(endLock);
    // The predicate is tested before sleeping, so a program that has already ended costs no wait.
    // Otherwise WM_CLOSE gets one deadline and the shutdown another, and only then is the process
    // ended.
    if (!ended.wait_for(hold, session.deadline_, [&] { return entryReturned.load(); })) {
      std::fprintf(stderr, "harness: the program did not end within %lld ms of WM_CLOSE\n",
                   static_cast<long long>(session.deadline_.count()));
      os2p::win::PostSystemShutdown();
      if (!ended.wait_for(hold, session.deadline_, [&] { return entryReturned.load(); })) {
        // The main thread is stuck in the program: nothing can end the run
        // but ending the process, which beats hanging for ever.
        std::fprintf(stderr, "harness: the program still runs after a shutdown; ending the process\n");
        // _Exit does not flush the C streams, so the message above could be lost without this.
        std::fflush(nullptr);
        // Unlike exit, this runs no static destructors or atexit handlers, which would pull
        // objects away from the program still running on the other thread.
        std::_Exit(3);
      }
    }
  });

  std::vector<std::string> args{"P:\\" + program->exeName};
  args.insert(args.end(), options.args.begin(), options.args.end());
  // As the system hands a command line over: a path keeps its host spelling.
  for (size_t i = 1; i < args.size(); ++i) os2p::fs::KeepHostSpelling(args[i]);
  // Holds pointers into the strings of args, so args must neither grow nor go away from here until
  // the entry returns. The null pointer at the end is what a main function expects.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Blocks here for the program's whole life, while the script thread works on it.
  result.exitCode = program->entry(static_cast<int>(args.size()), argv.data());
  {
    // Setting the flag under the lock keeps it from changing between the script thread's test and
    // its going to sleep, in which case the notification would be missed.
    std::lock_guard<std::mutex> hold(endLock);
    entryReturned = true;
  }
  ended.notify_all();
  // The script may still be reading what the program left behind, so the hooks and locals stay in
  // place until its thread is done.
  scriptThread.join();
  RemoveAnswerers();
  return result;
}

}  // namespace os2p::testing
