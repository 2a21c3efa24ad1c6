// Windows on real Qt widgets (offscreen): frames from resources, PM
// coordinates, input through the current procedure, accelerators and menus,
// the standard controls, painting, dialogs and message boxes.
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <atomic>
#include <thread>

#include "wintest.h"

using namespace wintest;
using os2p::qt::WidgetOf;

namespace {

// These ids have to agree with the menu and accelerator table of resource 1, which the Frame below
// loads: the tests expect Ctrl+O to yield 102, Alt+X 104 and F1 401.
constexpr ULONG IDM_OPEN = 102, IDM_EXIT = 104, IDM_HELPINTRO = 401;

// Owns one standard window for the length of a test. Its client runs RecordingProc, so what the
// client receives can be read back through Rec(). It starts hidden; a test that needs input or
// painting calls Show() first.
struct Frame {
  HWND frame = 0;
  HWND client = 0;
  // The flags are taken by value because WinCreateStdWindow wants a pointer to them, and the
  // parameter itself serves as that variable. A test that counts creation messages must clear the
  // recorder before constructing a Frame, since the client is created in here.
  Frame(ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_ACCELTABLE | FCF_ICON) {
    WinRegisterClass(Hab(), "TestClient", RecordingProc, CS_SIZEREDRAW, 4);
    // Resource id 1 supplies the menu, the accelerators and the icon that the default flags ask
    // for. If creation fails the handle is 0, which a test can check before it goes on.
    frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "TestClient", "Test frame", 0, 0, 1, &client);
  }
  ~Frame() { WinDestroyWindow(frame); }
  // Places, shows and activates in one call, then pumps so that messages still queued are
  // delivered before the test looks at the recorder or the widget.
  void Show(LONG x = 100, LONG y = 100, LONG cx = 400, LONG cy = 300) {
    WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy, SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
    Pump();
  }
};

// Turns a PM point of a window into the Qt point of the same pixel. Rows run 0 to height-1 in both
// systems, hence the extra 1: in a window 30 high, PM y 3 becomes 30 - 1 - 3 = 26.
QPoint QtPointOf(HWND hwnd, LONG x, LONG y) {
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  return QPoint(int(x), int(r.yTop - 1 - y));
}

// --- frames and coordinates -------------------------------------------------------
TEST(Frames, StandardWindowHasItsControlsAndTitle) {
  // Cleared before the frame is built, because WM_CREATE arrives during construction and exactly
  // one is expected below.
  Rec().Clear();
  Frame f;
  ASSERT_NE(f.frame, 0u);
  ASSERT_NE(f.client, 0u);
  EXPECT_EQ(WinQueryWindow(f.client, QW_PARENT), f.frame);
  HWND title = WinWindowFromID(f.frame, FID_TITLEBAR);
  HWND menu = WinWindowFromID(f.frame, FID_MENU);
  ASSERT_NE(title, 0u);
  ASSERT_NE(menu, 0u);
  EXPECT_EQ(WinWindowFromID(f.frame, FID_CLIENT), f.client);
  EXPECT_EQ(Rec().Of(WM_CREATE).size(), 1u);
  EXPECT_FALSE(WidgetOf(f.frame)->isVisible()) << "frame style 0 creates it hidden";
  f.Show();
  EXPECT_TRUE(WidgetOf(f.frame)->isVisible());
  ASSERT_EQ(Rec().Of(WM_SHOW).size(), 1u) << "the client hears that it is shown";
  // The text is set on the title bar control, not on the frame, and has to come out as the title
  // of the frame's top-level widget.
  WinSetWindowText(title, "Renamed [c:\\a.zip]");
  EXPECT_EQ(WidgetOf(f.frame)->windowTitle(), QString("Renamed [c:\\a.zip]"));
  char buf[8];
  // Eight bytes hold seven characters and the NUL, so the copy stops exactly after "Renamed". The
  // result counts the characters without the NUL.
  EXPECT_EQ(WinQueryWindowText(title, sizeof buf, buf), 7);
  EXPECT_STREQ(buf, "Renamed") << "never more than the buffer holds";
}

TEST(Frames, MissingResourcesFailTheFrame) {
  ULONG fcf = FCF_TITLEBAR | FCF_MENU;
  // Starts as a nonzero value so the check below can tell that the failing call wrote 0 into it,
  // rather than leaving it untouched.
  HWND client = 1;
  WinRegisterClass(Hab(), "TestClient", RecordingProc, 0, 4);
  EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "TestClient", "x", 0, 0, 999, &client), 0u);
  EXPECT_EQ(client, 0u);
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(Hab())), PMERR_RESOURCE_NOT_FOUND);
}

TEST(Coordinates, OriginBottomLeftAndChildrenKeepTheirDistanceFromTheBottom) {
  Rec().Clear();
  Frame f;
  f.Show(100, 100, 400, 300);
  RECTL client;
  WinQueryWindowRect(f.client, &client);
  EXPECT_EQ(client.xLeft, 0);
  // The client is as wide as the frame and loses just the menu's height. Title bar and sizing
  // border take nothing from the 400 x 300, so frame sizes here are those of the widget without
  // the host's decorations.
  EXPECT_EQ(client.xRight, 400);
  EXPECT_EQ(client.yTop, 300 - WinQuerySysValue(HWND_DESKTOP, SV_CYMENU));
  auto sizes = Rec().Of(WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(SHORT1FROMMP(sizes.back().mp2), 400);
  EXPECT_EQ(SHORT2FROMMP(sizes.back().mp2), client.yTop);

  WinRegisterClass(Hab(), "TestChild", RecordingProc, 0, 0);
  HWND child = WinCreateWindow(f.client, "TestChild", "", WS_VISIBLE, 10, 20, 50, 30, f.client, HWND_TOP, 7,
                               nullptr, nullptr);
  QWidget* cw = WidgetOf(child);
  ASSERT_TRUE(cw);
  // Qt's top edge is the parent's height less the child's PM y and its own height. In a client 280
  // high, for example, that is 280 - 20 - 30 = 230.
  EXPECT_EQ(cw->geometry(), QRect(10, int(client.yTop - 20 - 30), 50, 30));

  // With SWP_SIZE alone the two zeros are not a move. The frame grows by 120 in height, so the
  // child's Qt top must grow by 120 too while its PM y stays 20; a child left at its old Qt
  // position would fail here.
  WinSetWindowPos(f.frame, 0, 0, 0, 500, 420, SWP_SIZE);
  Pump();
  WinQueryWindowRect(f.client, &client);
  EXPECT_EQ(client.xRight, 500);
  EXPECT_EQ(cw->geometry(), QRect(10, int(client.yTop - 20 - 30), 50, 30)) << "20 pixels above the bottom edge";
  SWP swp;
  WinQueryWindowPos(child, &swp);
  EXPECT_EQ(swp.y, 20);

  // A top-level frame: y counts up from the bottom of the screen.
  LONG screen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  // The resize kept the frame's lower edge at PM y 100 and moved the top edge up. On a screen 1080
  // high the Qt top would be 1080 - 100 - 420 = 560.
  EXPECT_EQ(WidgetOf(f.frame)->geometry().top(), int(screen - 100 - 420));

  // The mouse arrives in the window's own coordinates, y upwards.
  Rec().Clear();
  // PM point (5, 3) in the child, 30 high, is clicked at Qt (5, 26). The procedure must get 3
  // back, so the conversion is checked in the opposite direction.
  QTest::mouseClick(cw, Qt::LeftButton, Qt::NoModifier, QtPointOf(child, 5, 3));
  auto down = Rec().Of(WM_BUTTON1DOWN);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].hwnd, child);
  EXPECT_EQ(SHORT1FROMMP(down[0].mp1), 5);
  EXPECT_EQ(SHORT2FROMMP(down[0].mp1), 3);
  EXPECT_EQ(Rec().Of(WM_BUTTON1UP).size(), 1u);

  POINTL pt{1, 1};
  // The offsets simply add up: frame origin 100, child at 10 and 20, and the point itself 1,
  // giving 111 and 121. That works because the client starts at the frame's lower left corner
  // without a border in between.
  WinMapWindowPoints(child, HWND_DESKTOP, &pt, 1);
  EXPECT_EQ(pt.x, 100 + 10 + 1);
  EXPECT_EQ(pt.y, 100 + 20 + 1);
}

TEST(Painting, WmPaintDrawsThroughTheSessionPainterAndEraseAsksTheClient) {
  Rec().Clear();
  Frame f;
  // The hook decides the result for the messages this test cares about; kDefault leaves the others
  // to their normal handling.
  Rec().answer = [](const Msg& m) -> MRESULT {
    // TRUE asks the system to fill the background itself, which is where the white pixels checked
    // below come from.
    if (m.msg == WM_ERASEBACKGROUND) return MRFROMLONG(TRUE);
    if (m.msg != WM_PAINT) return kDefault;
    os2p::qt::PaintSession* s = os2p::qt::CurrentPaintSession(m.hwnd);
    if (!s) return 0;
    // A PM rectangle 10..20 x 5..15 from the lower left corner.
    s->painter->fillRect(os2p::qt::ToQtRect(RECTL{10, 5, 20, 15}, s->height), Qt::red);
    return 0;
  };
  f.Show(50, 50, 200, 150);
  QWidget* w = WidgetOf(f.client);
  // Grabbing renders the widget there and then, so the client paints into the image without a real
  // screen. The hook must still be installed at this point.
  QImage shot = w->grab().toImage();
  // The recorder is shared by the tests, so a hook left behind would answer messages of the next
  // one.
  Rec().answer = nullptr;
  ASSERT_FALSE(Rec().Of(WM_PAINT).empty());
  ASSERT_FALSE(Rec().Of(WM_ERASEBACKGROUND).empty());
  int h = shot.height();
  // Column 12 lies in 10..20 and PM row 7 in 5..15, so the pixel is red. The later probes take the
  // same row counted from the top, which catches a missing flip, and column 25, which is past the
  // right edge.
  EXPECT_EQ(QColor(shot.pixel(12, h - 1 - 7)), QColor(Qt::red)) << "inside, counted from the bottom";
  EXPECT_EQ(QColor(shot.pixel(12, 7)), QColor(Qt::white)) << "the same point from the top is background";
  EXPECT_EQ(QColor(shot.pixel(25, h - 1 - 7)), QColor(Qt::white));
}

// A disabled window gets no mouse or keyboard input, nor does one inside a
// disabled window (the owner of a running dialog).
TEST(Input, ADisabledWindowOrOneInsideItGetsNoInput) {
  Frame f;
  f.Show();
  QWidget* w = WidgetOf(f.client);
  // Counts presses, releases and characters together, so a single zero proves that none of the
  // three got through.
  auto clicksAndKeys = [] { return Rec().Of(WM_BUTTON1DOWN).size() + Rec().Of(WM_BUTTON1UP).size() + Rec().Of(WM_CHAR).size(); };
  struct Case {
    const char* what;
    HWND disabled;
  } cases[] = {{"the window itself", f.client}, {"its frame", f.frame}};
  // Each case goes through both states. The second half, with the window enabled again, shows that
  // the same click and key do arrive, so the zero of the first half cannot come from input that
  // missed the widget.
  for (const Case& c : cases) {
    WinEnableWindow(c.disabled, FALSE);
    Rec().Clear();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTest::keyClick(w, Qt::Key_A);
    Pump();
    EXPECT_EQ(clicksAndKeys(), 0u) << c.what << " disabled";
    WinEnableWindow(c.disabled, TRUE);
    Rec().Clear();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTest::keyClick(w, Qt::Key_A);
    Pump();
    EXPECT_EQ(Rec().Of(WM_BUTTON1DOWN).size(), 1u) << c.what << " enabled again";
    EXPECT_EQ(Rec().Of(WM_BUTTON1UP).size(), 1u);
    EXPECT_FALSE(Rec().Of(WM_CHAR).empty());
  }
}

// --- accelerators and menus -------------------------------------------------------
// WM_CHAR of keys other than the modifier keys themselves.
std::vector<Msg> KeyChars() {
  // QTest sends key events for the modifiers too when a click names them. Those WM_CHARs would
  // upset the checks on the first character, so they are dropped by their virtual key, the high
  // half of mp2.
  std::vector<Msg> out;
  for (auto& m : Rec().Of(WM_CHAR)) {
    USHORT vk = SHORT2FROMMP(m.mp2);
    if (vk != VK_CTRL && vk != VK_SHIFT && vk != VK_ALT) out.push_back(m);
  }
  return out;
}

TEST(Accelerators, KeysOfTheTableBecomeCommandsOthersStayCharacters) {
  Frame f;
  f.Show();
  QWidget* cw = WidgetOf(f.client);
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    ULONG command;  // 0: a WM_CHAR instead
    ULONG msg;
  } cases[] = {
      {Qt::Key_O, Qt::ControlModifier, IDM_OPEN, WM_COMMAND},
      {Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, IDM_OPEN, WM_COMMAND},
      {Qt::Key_X, Qt::AltModifier, IDM_EXIT, WM_COMMAND},
      {Qt::Key_F1, Qt::NoModifier, IDM_HELPINTRO, WM_COMMAND},
      {Qt::Key_O, Qt::NoModifier, 0, WM_CHAR},
      {Qt::Key_X, Qt::ControlModifier, 0, WM_CHAR},
  };
  // Ctrl+Shift+O still opens, so an extra Shift does not stop a match, while plain O and Ctrl+X
  // must not match entries that need another modifier.
  for (const Case& c : cases) {
    Rec().Clear();
    QTest::keyClick(cw, c.key, c.mods);
    if (c.command) {
      // The command may come through the queue after the key event has returned, so the test pumps
      // until it shows up, for at most two seconds.
      ASSERT_TRUE(PumpUntil([] { return !Rec().Of(WM_COMMAND).empty(); }, 2000)) << int(c.key);
      auto cmd = Rec().Of(WM_COMMAND);
      EXPECT_EQ(cmd[0].hwnd, f.client) << "the frame hands the command to its client";
      EXPECT_EQ(SHORT1FROMMP(cmd[0].mp1), c.command);
      EXPECT_EQ(SHORT1FROMMP(cmd[0].mp2), CMDSRC_ACCELERATOR);
      // The table consumes the press. The release still arrives as a WM_CHAR, so a procedure that
      // acts on characters has to look at KC_KEYUP.
      for (auto& m : KeyChars()) EXPECT_TRUE(SHORT1FROMMP(m.mp1) & KC_KEYUP) << "only the release is a character";
    } else {
      // Messages are pumped before the check, so a command posted by mistake would be seen rather
      // than left in the queue.
      Pump();
      EXPECT_TRUE(Rec().Of(WM_COMMAND).empty()) << int(c.key);
      auto chars = KeyChars();
      ASSERT_FALSE(chars.empty());
      EXPECT_EQ(chars[0].hwnd, f.client);
      // Ctrl+X also has to carry the letter 'x', not the control character that a host key event
      // may hold as its text.
      EXPECT_EQ(CHAR1FROMMP(chars[0].mp2), c.key == Qt::Key_O ? 'o' : 'x');
    }
  }
}

TEST(Menus, MovingThroughAMenuSendsMenuSelectChoosingPostsTheCommand) {
  Frame f;
  f.Show();
  auto* bar = qobject_cast<QMenuBar*>(WidgetOf(WinWindowFromID(f.frame, FID_MENU)));
  ASSERT_TRUE(bar);
  ASSERT_EQ(bar->actions().size(), 2);
  QAction* file = bar->actions()[0];
  EXPECT_EQ(file->text(), QString("&File"));
  QMenu* menu = file->menu();
  ASSERT_TRUE(menu);
  QAction* open = menu->actions()[0];
  EXPECT_EQ(open->text(), QString("&Open...\tCtrl+O"));

  Rec().Clear();
  // Making an action active stands for moving the highlight by mouse or keyboard. It must tell the
  // client about the submenu first (id 100) and the item last (102), with FALSE in the high half
  // of mp1 because nothing has been chosen yet.
  bar->setActiveAction(file);
  menu->setActiveAction(open);
  Pump();
  auto sel = Rec().Of(WM_MENUSELECT);
  ASSERT_GE(sel.size(), 2u);
  EXPECT_EQ(SHORT1FROMMP(sel[0].mp1), 100);
  EXPECT_EQ(SHORT1FROMMP(sel.back().mp1), IDM_OPEN);
  EXPECT_EQ(SHORT2FROMMP(sel.back().mp1), FALSE);
  EXPECT_TRUE(Rec().Of(WM_COMMAND).empty());

  // The client's answer to the WM_MENUSELECT of a choice decides whether the command is posted:
  // TRUE lets it through, FALSE holds it back. The FALSE case waits just 100 ms, as nothing is
  // expected to come.
  for (bool clientSaysPost : {true, false}) {
    Rec().Clear();
    Rec().answer = [clientSaysPost](const Msg& m) -> MRESULT {
      return m.msg == WM_MENUSELECT ? MRFROMLONG(clientSaysPost) : kDefault;
    };
    open->trigger();
    PumpUntil([] { return !Rec().Of(WM_COMMAND).empty(); }, clientSaysPost ? 2000 : 100);
    Rec().answer = nullptr;
    auto chosen = Rec().Of(WM_MENUSELECT);
    ASSERT_EQ(chosen.size(), 1u);
    // TRUE in the high half of mp1 marks a choice about to post its command, unlike the FALSE seen
    // while the highlight was moving.
    EXPECT_EQ(SHORT2FROMMP(chosen[0].mp1), TRUE);
    auto cmd = Rec().Of(WM_COMMAND);
    ASSERT_EQ(cmd.size(), clientSaysPost ? 1u : 0u);
    if (clientSaysPost) EXPECT_EQ(SHORT1FROMMP(cmd[0].mp2), CMDSRC_MENU);
  }
  // A client that leaves the selection to WinDefWindowProc gets the command.
  Rec().Clear();
  open->trigger();
  EXPECT_TRUE(PumpUntil([] { return !Rec().Of(WM_COMMAND).empty(); }, 2000));
  ASSERT_EQ(Rec().Of(WM_COMMAND).size(), 1u);
  EXPECT_EQ(SHORT1FROMMP(Rec().Of(WM_COMMAND)[0].mp1), IDM_OPEN);
  // Takes the highlight off and closes the menu before the enabling checks, so that no open popup
  // is left behind.
  bar->setActiveAction(nullptr);
  menu->hide();

  HWND hmenu = WinWindowFromID(f.frame, FID_MENU);
  // The handle is that of the menu bar although the item sits in the File submenu, so the lookup
  // by id has to descend into submenus.
  EXPECT_TRUE(WinEnableMenuItem(hmenu, IDM_OPEN, FALSE));
  EXPECT_FALSE(open->isEnabled());
  EXPECT_FALSE(WinIsMenuItemEnabled(hmenu, IDM_OPEN));
  WinEnableWindow(hmenu, FALSE);
  EXPECT_FALSE(bar->isEnabled());
}

// --- list boxes ---------------------------------------------------------------------
MRESULT EXPENTRY ForwardToRecorder(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The procedure the list had before subclassing. It must be set from WinSubclassWindow's result
// before ListSubclass passes a message on, since each message that is not swallowed is called
// through it.
PFNWP g_listProc = nullptr;
bool g_swallow = false;
std::vector<ULONG> g_subclassSaw;
// Notes button presses and, while g_swallow is set, returns without calling the old procedure.
// Everything else is passed on, which keeps painting, keys and the LM_ messages working.
MRESULT EXPENTRY ListSubclass(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN) {
    g_subclassSaw.push_back(msg);
    if (g_swallow) return 0;
  }
  return g_listProc(hwnd, msg, mp1, mp2);
}

// A shown frame with a list box, id 3, as child of its client. There is no destructor of its own:
// the Frame member destroys the frame and with it the children.
struct ListBox {
  Frame f;
  HWND list = 0;
  QListView* view = nullptr;
  explicit ListBox(ULONG style = LS_MULTIPLESEL) {
    f.Show();
    list = WinCreateWindow(f.client, WC_LISTBOX, "", WS_VISIBLE | style, 0, 0, 0, 0, f.client, HWND_TOP, 3,
                           nullptr, nullptr);
    WinSetWindowPos(list, HWND_TOP, 0, 26, 300, 200, SWP_MOVE | SWP_SIZE);
    // The cast gives null if the control is not a QListView, so a wrong widget class shows up at
    // the first check of view.
    view = qobject_cast<QListView*>(WidgetOf(list));
  }
  void Add(const char* text) { WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text)); }
  // The low half of the answer is read as a signed 16-bit value, so 0xFFFF becomes -1 and compares
  // equal to LIT_NONE. That limits this helper to rows up to 32767; the test with 100000 rows
  // reads the whole answer instead.
  LONG Selection(LONG after) {
    return LONG(SHORT(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(after), 0))));
  }
  // The rectangle is in the viewport's coordinates, so clicks built from it must go to
  // view->viewport(), not to the view.
  QRect RowRect(int row) { return view->visualRect(view->model()->index(row, 0)); }
};

TEST(ListBox, ItemsSelectionAndTextQueries) {
  ListBox lb;
  ASSERT_TRUE(lb.view);
  for (const char* t : {"readme.txt", "src/main.c", "a name with blanks", "-dash"}) lb.Add(t);
  EXPECT_EQ(WinQueryLboxCount(lb.list), 4);
  EXPECT_EQ(lb.Selection(LIT_FIRST), LIT_NONE);
  // Row 3 is selected before row 1, so the queries below can show that the walk follows list order
  // and not the order of selection.
  WinSendMsg(lb.list, LM_SELECTITEM, MPFROMSHORT(3), MPFROMSHORT(TRUE));
  WinSendMsg(lb.list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
  EXPECT_EQ(lb.Selection(LIT_FIRST), 1);
  EXPECT_EQ(lb.Selection(1), 3) << "the next selected entry after 1, in list order";
  EXPECT_EQ(lb.Selection(3), LIT_NONE);

  char buf[256];
  EXPECT_EQ(LONGFROMMR(WinSendMsg(lb.list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(2), 0)), 18u);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(lb.list, LM_QUERYITEMTEXT, MPFROM2SHORT(2, sizeof buf), buf)), 18u);
  EXPECT_STREQ(buf, "a name with blanks");
  // Room for 7 bytes means 6 characters and the NUL; the result tells what was copied, not the
  // full 18.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(lb.list, LM_QUERYITEMTEXT, MPFROM2SHORT(2, 7), buf)), 6u);
  EXPECT_STREQ(buf, "a name") << "cut at the buffer, NUL-terminated";
  // Row 9 of a list with 4 entries answers 0 and still writes an empty string, so the text of the
  // previous query does not linger in the buffer.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(lb.list, LM_QUERYITEMTEXT, MPFROM2SHORT(9, sizeof buf), buf)), 0u);
  EXPECT_STREQ(buf, "");

  EXPECT_TRUE(WinSendMsg(lb.list, LM_DELETEALL, 0, 0));
  EXPECT_EQ(WinQueryLboxCount(lb.list), 0);
  EXPECT_EQ(lb.Selection(LIT_FIRST), LIT_NONE);
  EXPECT_EQ(lb.view->model()->rowCount(), 0);

  // Each entry goes in at its sorted place: m, then c m, then c m x, then c d m x.
  for (const char* t : {"m", "c", "x", "d"})
    WinSendMsg(lb.list, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(t));
  std::string order;
  for (int i = 0; i < 4; ++i) {
    WinSendMsg(lb.list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), buf);
    order += buf;
  }
  EXPECT_EQ(order, "cdmx");
}

TEST(ListBox, ABatchOfAWholeListingGoesInAtOnceAndShows) {
  ListBox lb;
  constexpr int kRows = 100000;
  // Sized up front and not grown afterwards, because texts keeps pointers into these strings and a
  // reallocation would leave them dangling.
  std::vector<std::string> names(kRows);
  std::vector<PSZ> texts(kRows);
  for (int i = 0; i < kRows; ++i) {
    names[size_t(i)] = "dir/member" + std::to_string(i) + ".txt";
    texts[size_t(i)] = names[size_t(i)].data();
  }
  int inserts = 0;
  QObject::connect(lb.view->model(), &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
  LBOXINFO info{LIT_END, kRows, 0, 0};
  EXPECT_EQ(LONGFROMMR(WinSendMsg(lb.list, LM_INSERTMULTITEMS, &info, texts.data())), ULONG(kRows));
  EXPECT_EQ(inserts, 1) << "one model update for the whole batch";
  EXPECT_EQ(lb.view->model()->rowCount(), kRows);
  // With uniform sizes Qt measures one row and reuses its height; otherwise laying out 100000 rows
  // would measure them one by one.
  EXPECT_TRUE(lb.view->uniformItemSizes());
  // Appending one at a time is gathered into one update as well.
  for (int i = 0; i < 1000; ++i) lb.Add("more");
  // The count already includes the 1000 added rows, although the view's model gets them during the
  // Pump below. That is why the counter is reset in between and must then show exactly one update.
  EXPECT_EQ(WinQueryLboxCount(lb.list), kRows + 1000);
  inserts = 0;
  Pump();
  EXPECT_EQ(lb.view->model()->rowCount(), kRows + 1000);
  EXPECT_EQ(inserts, 1);
  QImage shot = lb.view->grab().toImage();
  EXPECT_FALSE(shot.isNull());
  char buf[64];
  // Row 65535 is the last one that fits 16 bits. Its bit pattern equals that of -1, the value of
  // LIT_NONE, yet it has to be taken as a row.
  WinSendMsg(lb.list, LM_QUERYITEMTEXT, MPFROM2SHORT(65535, sizeof buf), buf);
  EXPECT_STREQ(buf, "dir/member65535.txt");

  // Past 65535 an index no longer fits the 16 bits of MPFROM2SHORT: walking
  // the selection still reads the entries the selection names.
  WinSendMsg(lb.list, LM_SELECTITEM, MPFROMSHORT(5), MPFROMSHORT(TRUE));
  // Here the index travels in the full width of the parameter. Cut to 16 bits, 70000 would select
  // row 4464 and 99999 row 34463.
  WinSendMsg(lb.list, LM_SELECTITEM, MPFROMLONG(70000), MPFROMSHORT(TRUE));
  WinSendMsg(lb.list, LM_SELECTITEM, MPFROMLONG(99999), MPFROMSHORT(TRUE));
  std::vector<std::string> walked;
  // The answer is read in full, but MPFROMSHORT sends 70000 back as 4464. Taken literally, the
  // next selected row after 4464 is 70000 again and the walk would not end, so the list has to
  // relate the shortened index to the row it last answered.
  for (LONG i = LONG(LONGFROMMR(WinSendMsg(lb.list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0))); i != LIT_NONE;
       i = LONG(LONGFROMMR(WinSendMsg(lb.list, LM_QUERYSELECTION, MPFROMSHORT(i), 0)))) {
    LONG length = LONG(LONGFROMMR(WinSendMsg(lb.list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(i), 0)));
    WinSendMsg(lb.list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), buf);
    EXPECT_EQ(LONG(std::strlen(buf)), length);
    walked.push_back(buf);
  }
  EXPECT_EQ(walked, (std::vector<std::string>{"dir/member5.txt", "dir/member70000.txt", "dir/member99999.txt"}));
}

TEST(ListBox, EnterAndDoubleClickNotifyTheOwnerWithLnEnter) {
  ListBox lb;
  lb.Add("one");
  lb.Add("two");
  Pump();
  // Counts LN_ENTER notifications from control id 3, which the ListBox constructor gives its list.
  // The id is in the low half of mp1 and the notification code in the high half.
  auto enters = [] {
    int n = 0;
    for (auto& m : Rec().Of(WM_CONTROL))
      if (SHORT1FROMMP(m.mp1) == 3 && SHORT2FROMMP(m.mp1) == LN_ENTER) ++n;
    return n;
  };
  Rec().Clear();
  QTest::keyClick(lb.view, Qt::Key_Return);
  // The count is read without pumping, so the owner must have been notified by the time the key
  // event returns.
  EXPECT_EQ(enters(), 1);
  // QTest's double click includes ordinary presses and releases as well; together they may raise
  // the count by one, not more.
  QTest::mouseDClick(lb.view->viewport(), Qt::LeftButton, Qt::NoModifier, lb.RowRect(1).center());
  EXPECT_EQ(enters(), 2);
  for (auto& m : Rec().Of(WM_CONTROL)) EXPECT_EQ(HWNDFROMMP(m.mp2), lb.list);
}

// Before any item is current the cursor is on the first one: the first End
// reaches the last item, the first Down the second.
TEST(ListBox, TheFirstKeyMovesOnFromTheFirstItem) {
  struct Case {
    ULONG style;
    Qt::Key key;
    LONG selected;  // after the key (and Space, in a multiple-selection list)
  } cases[] = {
      {0, Qt::Key_End, 3},
      {0, Qt::Key_Down, 1},
      {LS_MULTIPLESEL, Qt::Key_End, 3},
      {LS_MULTIPLESEL, Qt::Key_Down, 1},
  };
  for (const Case& c : cases) {
    ListBox lb(c.style);
    // The focus comes first, as when a program fills a list it showed empty.
    WinSetFocus(HWND_DESKTOP, lb.list);
    Pump();
    for (const char* t : {"a", "b", "c", "d"}) lb.Add(t);
    // Added rows reach the view's model when the loop runs, so the key must wait for this Pump or
    // it would act on an empty list.
    Pump();
    QTest::keyClick(lb.view, c.key);
    // In a multiple-selection list the cursor and the selection are separate: the key moves the
    // cursor and Space selects the row it is on. A single-selection list selects along with the
    // cursor.
    if (c.style & LS_MULTIPLESEL) {
      EXPECT_EQ(lb.Selection(LIT_FIRST), LIT_NONE) << "moving the cursor selects nothing here";
      QTest::keyClick(lb.view, Qt::Key_Space);
    }
    EXPECT_EQ(lb.Selection(LIT_FIRST), c.selected) << "style " << c.style << " key " << c.key;
    EXPECT_EQ(lb.Selection(c.selected), LIT_NONE);
    EXPECT_EQ(lb.view->currentIndex().row(), c.selected);
  }
}

TEST(ListBox, ASubclassSeesTheMouseFirstAndTheListReactsOnlyWhenPassedOn) {
  ListBox lb;
  lb.Add("one");
  lb.Add("two");
  Pump();
  g_listProc = WinSubclassWindow(lb.list, ListSubclass);
  g_subclassSaw.clear();
  g_swallow = true;
  QTest::mouseClick(lb.view->viewport(), Qt::LeftButton, Qt::NoModifier, lb.RowRect(1).center());
  // A swallowed press is seen once and the selection stays empty, so the view must not handle the
  // mouse event before the window procedure has had it.
  EXPECT_EQ(g_subclassSaw, std::vector<ULONG>{WM_BUTTON1DOWN});
  EXPECT_EQ(lb.Selection(LIT_FIRST), LIT_NONE) << "the list box never saw the press";
  g_swallow = false;
  QTest::mouseClick(lb.view->viewport(), Qt::LeftButton, Qt::NoModifier, lb.RowRect(1).center());
  EXPECT_EQ(lb.Selection(LIT_FIRST), 1);
  g_subclassSaw.clear();
  g_swallow = true;
  QTest::mouseClick(lb.view->viewport(), Qt::RightButton, Qt::NoModifier, lb.RowRect(0).center());
  EXPECT_EQ(g_subclassSaw, std::vector<ULONG>{WM_BUTTON2DOWN});
  g_swallow = false;
}

// --- entry fields and MLE -------------------------------------------------------------
TEST(EntryField, HoldsThirtyTwoUntilToldOtherwiseButKeepsProgramText) {
  Frame f;
  f.Show();
  HWND ef = WinCreateWindow(f.client, WC_ENTRYFIELD, "", WS_VISIBLE | ES_MARGIN, 5, 5, 300, 20, f.client,
                            HWND_TOP, 9, nullptr, nullptr);
  auto* edit = qobject_cast<QLineEdit*>(WidgetOf(ef));
  ASSERT_TRUE(edit);
  // Forty characters are typed and 32 kept. After the limit is raised to 100 the next ten all fit,
  // which gives the 42 checked below.
  QTest::keyClicks(edit, QString(40, 'a'));
  EXPECT_EQ(WinQueryWindowTextLength(ef), 32);
  WinSendMsg(ef, EM_SETTEXTLIMIT, MPFROMSHORT(100), 0);
  QTest::keyClicks(edit, QString(10, 'b'));
  EXPECT_EQ(WinQueryWindowTextLength(ef), 42);
  // This path has 110 characters, far over the limit of 32 set just after it. The limit applies to
  // typing, so the whole path must come back.
  std::string longPath = "C:\\A VERY LONG DIRECTORY NAME\\THAT GOES ON AND ON\\" + std::string(60, 'x');
  WinSendMsg(ef, EM_SETTEXTLIMIT, MPFROMSHORT(32), 0);
  WinSetWindowText(ef, longPath.c_str());
  std::vector<char> buf(256);
  WinQueryWindowText(ef, LONG(buf.size()), buf.data());
  EXPECT_EQ(std::string(buf.data()), longPath) << "text the program sets is never cut";
  // Enter goes to the owner, not into the field.
  Rec().Clear();
  QTest::keyClick(edit, Qt::Key_Return);
  auto chars = Rec().Of(WM_CHAR);
  ASSERT_FALSE(chars.empty());
  // The client is the field's owner as well as its parent, so Enter turns up in the recorder under
  // the client's handle.
  EXPECT_EQ(chars[0].hwnd, f.client);
  EXPECT_EQ(SHORT2FROMMP(chars[0].mp2), VK_NEWLINE);
}

TEST(Mle, InsertSelectCopyAndSearchForward) {
  Frame f;
  f.Show();
  HWND mle = WinCreateWindow(f.client, WC_MLE, "", WS_VISIBLE | MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL, 0, 0,
                             300, 200, f.client, HWND_TOP, 3, nullptr, nullptr);
  auto* edit = qobject_cast<QPlainTextEdit*>(WidgetOf(mle));
  ASSERT_TRUE(edit);
  // Read-only is set before the insert on purpose: it stops the user's keys, while text the
  // program inserts still goes in.
  WinSendMsg(mle, MLM_SETREADONLY, MPFROMSHORT(TRUE), 0);
  WinSendMsg(mle, MLM_INSERT, MPFROMP("abc ABC\r\nabc\r\nend"), 0);
  WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
  // The text is 7 + 1 + 3 + 1 + 3 = 15 positions long. Each CR LF pair was stored as one line end;
  // counted as two bytes each it would be 17.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_QUERYTEXTLENGTH, 0, 0)), 15u) << "a line end counts once";
  EXPECT_EQ(edit->toPlainText(), QString("abc ABC\nabc\nend"));

  QTest::keyClicks(edit, "zzz");
  EXPECT_EQ(edit->toPlainText(), QString("abc ABC\nabc\nend")) << "read-only";

  // Searches with both bounds at -1, that is from the current position to the end, and returns the
  // start of the match or -1. MLFSEARCH_SELECTMATCH selects what was found, so each call continues
  // where the last one stopped.
  auto search = [&](const char* text, ULONG flags) {
    MLE_SEARCHDATA sd{};
    sd.cb = 28;
    sd.pchFind = const_cast<PCHAR>(text);
    sd.cchFind = SHORT(std::strlen(text));
    sd.iptStart = -1;
    sd.iptStop = -1;
    bool found = WinSendMsg(mle, MLM_SEARCH, MPFROMLONG(flags | MLFSEARCH_SELECTMATCH), &sd) != 0;
    return found ? LONG(LONGFROMMR(WinSendMsg(mle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MINSEL), 0))) : -1;
  };
  // The match at 4 leaves 4..7 selected, so the next search passes over the "abc" at 0 and finds
  // the one at 8. From its end at 11 nothing follows but "end", hence the -1.
  EXPECT_EQ(search("ABC", MLFSEARCH_CASESENSITIVE), 4);
  EXPECT_EQ(search("abc", MLFSEARCH_CASESENSITIVE), 8) << "forward from the end of the last match";
  EXPECT_EQ(search("abc", 0), -1) << "no wrap-around";
  WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
  EXPECT_EQ(search("abc", 0), 0);
  EXPECT_EQ(search("abc", 0), 4) << "without case, ABC matches";
  // The last match started at 4 and is three characters long, so the selection ends at 7.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(mle, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MAXSEL), 0)), 7u);

  // Emptied first, so that a text left by something else cannot make the copy look successful.
  QApplication::clipboard()->clear();
  WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(LONGFROMMR(WinSendMsg(mle, MLM_QUERYTEXTLENGTH, 0, 0))));
  WinSendMsg(mle, MLM_COPY, 0, 0);
  EXPECT_EQ(QApplication::clipboard()->text(), QString("abc ABC\nabc\nend"));
  char buf[8];
  EXPECT_EQ(WinQueryWindowText(mle, sizeof buf, buf), 7);
  EXPECT_STREQ(buf, "abc ABC");
}

// --- many texts from a worker ------------------------------------------------------------
std::mutex g_textMutex;
// Filled in step with g_onMain, entry i of both belonging to the same message. Both are written
// under g_textMutex; the test reads them without it after the worker has been joined.
std::vector<std::string> g_texts;
std::vector<bool> g_onMain;
std::thread::id g_mainThread;
PFNWP g_staticProc = nullptr;
// Notes each text given to the pane and the thread it arrives on, then passes the message to the
// old procedure; without that the label would not change and the final check for "9999" would
// fail.
MRESULT EXPENTRY RecordTexts(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_SETWINDOWPARAMS) {
    auto* wp = static_cast<PWNDPARAMS>(mp1);
    std::lock_guard lock(g_textMutex);
    g_texts.push_back(wp->pszText);
    g_onMain.push_back(std::this_thread::get_id() == g_mainThread);
  }
  return g_staticProc(hwnd, msg, mp1, mp2);
}

TEST(Threads, TenThousandTextsFromAWorkerWhileTheMainThreadPaints) {
  Frame f;
  f.Show();
  HWND pane = WinCreateWindow(f.client, WC_STATIC, "", WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER, 2, 2, 200,
                              20, f.client, HWND_TOP, 2, nullptr, nullptr);
  // The subclass and the emptied vectors have to be in place before the worker starts, or its
  // first texts would be missed.
  g_staticProc = WinSubclassWindow(pane, RecordTexts);
  g_mainThread = std::this_thread::get_id();
  g_texts.clear();
  g_onMain.clear();
  std::atomic<int> paints{0};
  // Keeps the main thread painting without a pause: WM_PAINT posts a message, that message
  // invalidates the client, and the invalid area brings the next WM_PAINT. The captured counter is
  // a local, so the hook has to be removed before the test returns.
  Rec().answer = [&](const Msg& m) -> MRESULT {
    if (m.msg == WM_PAINT) {
      ++paints;
      WinPostMsg(m.hwnd, WM_USER + 60, 0, 0);  // paint again soon
      return 0;
    }
    if (m.msg == WM_USER + 60) {
      WinInvalidateRect(m.hwnd, nullptr, FALSE);
      return 0;
    }
    return kDefault;
  };
  // Sets the paint cycle going; from here on it feeds itself.
  WinInvalidateRect(f.client, nullptr, FALSE);
  HWND client = f.client;
  // The worker makes its own anchor block and message queue before it touches the pane, and ends
  // the queue itself when done.
  std::thread worker([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    // The string is a temporary that is gone after the statement, so its text has to be taken over
    // during the call.
    for (int i = 0; i < 10000; ++i) WinSetWindowText(pane, std::to_string(i).c_str());
    // Posted after the last text. WinGetMsg returns FALSE for WM_QUIT, which ends the main loop
    // below.
    WinPostMsg(client, WM_QUIT, 0, 0);
    WinDestroyMsgQueue(hmq);
  });
  // The program's own loop: it ends with the worker's WM_QUIT.
  QMSG q;
  while (WinGetMsg(Hab(), &q, 0, 0, 0)) WinDispatchMsg(Hab(), &q);
  worker.join();
  Rec().answer = nullptr;
  // All 10000 have to arrive singly and in order; merging a burst into its latest text would fail
  // here.
  ASSERT_EQ(g_texts.size(), 10000u);
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(g_texts[size_t(i)], std::to_string(i));
  for (bool main : g_onMain) ASSERT_TRUE(main) << "applied on the window's own thread";
  EXPECT_EQ(qobject_cast<QLabel*>(WidgetOf(pane))->text(), QString("9999"));
  EXPECT_GT(paints.load(), 1);
}

// --- dialogs ------------------------------------------------------------------------------
struct DialogResult {
  std::string name;
  // -1 means that OK was not handled. Otherwise mode and speed hold the id of the checked radio
  // button, while move holds the check state, 0 or 1.
  int mode = -1, speed = -1, move = -1;
  int inits = 0, helps = 0;
  void* create = nullptr;
};
// Global because the dialog procedure has no other way to hand results to the test. Tests that
// read it assign a fresh DialogResult before the dialog starts.
DialogResult g_dlg;

// Collects what the user did into g_dlg. The controls are read on OK, before the dialog is
// dismissed; Cancel reads nothing. The value given to WinDismissDlg is what the test gets back: 1
// for OK and 0 for Cancel.
MRESULT EXPENTRY TestDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      ++g_dlg.inits;
      // mp2 of WM_INITDLG is the pointer the caller gave for creation. It is kept in the window's
      // user pointer so that OK can show it survived.
      WinSetWindowPtr(hwnd, QWL_USER, mp2);
      // One button is checked in each group, 11 in the first and 14 in the second, so a later
      // click can show that it changes its own group alone.
      WinSendDlgItemMsg(hwnd, 11, BM_SETCHECK, MPFROMSHORT(1), 0);
      WinSendDlgItemMsg(hwnd, 14, BM_SETCHECK, MPFROMSHORT(1), 0);
      return 0;
    case WM_HELP:
      ++g_dlg.helps;
      return 0;
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_OK) {
        char buf[64];
        WinQueryDlgItemText(hwnd, 10, sizeof buf, buf);
        g_dlg.name = buf;
        g_dlg.create = WinQueryWindowPtr(hwnd, QWL_USER);
        // Goes through the whole group and keeps the id that answers as checked. If none did, mode
        // would stay at -1.
        for (int id : {11, 12, 13})
          if (SHORT1FROMMR(WinSendDlgItemMsg(hwnd, ULONG(id), BM_QUERYCHECK, 0, 0))) g_dlg.mode = id;
        for (int id : {14, 15})
          if (SHORT1FROMMR(WinSendDlgItemMsg(hwnd, ULONG(id), BM_QUERYCHECK, 0, 0))) g_dlg.speed = id;
        g_dlg.move = SHORT1FROMMR(WinSendDlgItemMsg(hwnd, 16, BM_QUERYCHECK, 0, 0));
        WinDismissDlg(hwnd, 1);
      } else if (SHORT1FROMMP(mp1) == DID_CANCEL) {
        WinDismissDlg(hwnd, 0);
      }
      return 0;
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

QWidget* Item(HWND dlg, ULONG id) { return WidgetOf(WinWindowFromID(dlg, id)); }

TEST(Dialogs, EveryControlKindFromATemplateRadioGroupsAndEnter) {
  Frame owner;
  owner.Show();
  g_dlg = DialogResult{};
  int token = 0;
  bool ownerDisabled = false, kindsOk = false;
  double ratio = 0;
  // Registered beforehand, because WinDlgBox does not return until the dialog is dismissed. The
  // callback stores what it sees in locals and the checks follow after the call.
  WhenDialogRuns([&](HWND dlg) {
    ownerDisabled = !WinIsWindowEnabled(owner.frame) && !WidgetOf(owner.frame)->isEnabled();
    kindsOk = qobject_cast<QLineEdit*>(Item(dlg, 10)) && qobject_cast<QRadioButton*>(Item(dlg, 12)) &&
              qobject_cast<QCheckBox*>(Item(dlg, 16)) && qobject_cast<QListView*>(Item(dlg, 17)) &&
              qobject_cast<QPlainTextEdit*>(Item(dlg, 18)) && qobject_cast<QPushButton*>(Item(dlg, 998));
    SWP a, b;
    WinQueryWindowPos(WinWindowFromID(dlg, 11), &a);   // x 10 units
    WinQueryWindowPos(WinWindowFromID(dlg, 14), &b);   // x 106 units
    // The template places the two buttons at 10 and 106 units, so the pixel positions must keep a
    // ratio of 10.6: at 1.5 pixels a unit, 159 / 15. The tolerance of 0.3 covers rounding to whole
    // pixels.
    ratio = double(b.x) / a.x;
    QTest::keyClicks(Item(dlg, 10), "hello");
    QTest::mouseClick(Item(dlg, 12), Qt::LeftButton);   // same group as 11
    QTest::mouseClick(Item(dlg, 15), Qt::LeftButton);   // the other group
    QTest::mouseClick(Item(dlg, 16), Qt::LeftButton);
    QTest::mouseClick(Item(dlg, 998), Qt::LeftButton);  // help: no dismissal
    // This has to be the last input: Enter in the entry field presses the default button, whose OK
    // dismisses the dialog.
    QTest::keyClick(Item(dlg, 10), Qt::Key_Return);     // the default button
  });
  ULONG r = WinDlgBox(HWND_DESKTOP, owner.client, TestDlgProc, 0, 200, &token);
  EXPECT_EQ(r, 1u);
  EXPECT_TRUE(ownerDisabled) << "the owner's frame is disabled while the dialog runs";
  EXPECT_TRUE(WinIsWindowEnabled(owner.frame));
  EXPECT_TRUE(kindsOk);
  EXPECT_NEAR(ratio, 10.6, 0.3) << "dialog units scale both positions alike";
  EXPECT_EQ(g_dlg.inits, 1);
  EXPECT_EQ(g_dlg.create, &token);
  EXPECT_EQ(g_dlg.name, "hello");
  EXPECT_EQ(g_dlg.mode, 12) << "the click moved the check inside its group";
  EXPECT_EQ(g_dlg.speed, 15) << "the other group changed only by its own click";
  EXPECT_EQ(g_dlg.move, 1);
  EXPECT_EQ(g_dlg.helps, 1);
}

TEST(Dialogs, EscCancelsArrowsMoveInsideAGroupAndAMissingTemplateIsAnError) {
  g_dlg = DialogResult{};
  WhenDialogRuns([](HWND dlg) {
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, 11));
    // Down moves both the focus and the check from 11 to its neighbour 12, which is why Escape is
    // then sent to 12.
    QTest::keyClick(Item(dlg, 11), Qt::Key_Down);
    QTest::keyClick(Item(dlg, 12), Qt::Key_Escape);
  });
  g_dlg.mode = 0;
  // Loading and running are separate steps here, so the window still exists after dismissal and
  // its buttons can be asked. In return the test has to destroy it.
  HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, TestDlgProc, 0, 200, nullptr);
  ASSERT_NE(dlg, 0u);
  ULONG r = WinProcessDlg(dlg);
  EXPECT_EQ(r, 0u);
  EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(dlg, 12, BM_QUERYCHECK, 0, 0)), 1) << "Down moved the check";
  EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(dlg, 11, BM_QUERYCHECK, 0, 0)), 0);
  EXPECT_EQ(g_dlg.name, "") << "Cancel read nothing";
  WinDestroyWindow(dlg);
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, TestDlgProc, 0, 4711, nullptr), ULONG(DID_ERROR));
}

// A dialog reads a field into a fixed buffer: the text is cut to fit with
// its NUL inside the buffer, and the length query tells the whole length.
TEST(Dialogs, ItemTextIsCutToTheBufferAndItsLengthIsTheWholeText) {
  // The dialog is loaded but not run. Its items can be typed into, set and read without a modal
  // loop.
  HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, TestDlgProc, 0, 200, nullptr);
  ASSERT_NE(dlg, 0u);
  // Typed text stops at the field's limit: the default, or its template's.
  struct {
    ULONG id;
    int limit;
  } limits[] = {{10, EF_DEFAULT_TEXTLIMIT}, {19, 255}};
  for (const auto& l : limits) {
    QTest::keyClicks(Item(dlg, l.id), QString(300, 'k'));
    EXPECT_EQ(WinQueryDlgItemTextLength(dlg, l.id), l.limit) << "field " << l.id;
  }

  // 3 + 150 + 9 = 162 characters, more than typing could enter in field 10, so this also shows
  // that text set by the program passes the limit.
  std::string path = "C:\\" + std::string(150, 'p') + "\\FILE.TXT";
  ASSERT_TRUE(WinSetDlgItemText(dlg, 10, path.c_str()));
  EXPECT_EQ(WinQueryDlgItemTextLength(dlg, 10), LONG(path.size()));
  char buf[112];
  // The filler makes any byte written too far visible. With a maximum of 100, characters go to
  // 0..98 and the NUL to 99, so byte 100 must still be '#'.
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(WinQueryDlgItemText(dlg, 10, 100, buf), 99u);
  EXPECT_EQ(std::string(buf), path.substr(0, 99));
  EXPECT_EQ(buf[100], '#') << "nothing written past the maximum given";
  // The length query leaves out the NUL, so a buffer for the whole text needs one more byte.
  std::vector<char> whole(size_t(WinQueryDlgItemTextLength(dlg, 10)) + 1);
  EXPECT_EQ(WinQueryDlgItemText(dlg, 10, LONG(whole.size()), whole.data()), path.size());
  EXPECT_EQ(std::string(whole.data()), path);

  ASSERT_TRUE(WinSetDlgItemText(dlg, 10, ""));
  EXPECT_EQ(WinQueryDlgItemTextLength(dlg, 10), 0);
  std::memset(buf, '#', sizeof buf);
  // An unknown item gives 0 and an empty string in the buffer, so a caller that ignores the result
  // does not read the old contents.
  EXPECT_EQ(WinQueryDlgItemText(dlg, 4711, sizeof buf, buf), 0u) << "no such item";
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(WinQueryDlgItemTextLength(dlg, 4711), 0);

  // A check box answers what was set last, a radio button of a group too.
  WinSendDlgItemMsg(dlg, 16, BM_SETCHECK, MPFROMSHORT(1), 0);
  EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(dlg, 16, BM_QUERYCHECK, 0, 0)), 1);
  WinSendDlgItemMsg(dlg, 16, BM_SETCHECK, MPFROMSHORT(0), 0);
  EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(dlg, 16, BM_QUERYCHECK, 0, 0)), 0);
  WinDestroyWindow(dlg);
}

// --- message boxes ---------------------------------------------------------------------------
QPushButton* BoxButton(ULONG mbid) {
  // Looks for a visible message box by its object name and for the button whose "mbid" property
  // matches. The null result while no box is up lets tests use the function as a waiting
  // condition.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() != "os2-messagebox" || !w->isVisible()) continue;
    for (auto* b : w->findChildren<QPushButton*>())
      if (b->property("mbid").toUInt() == mbid) return b;
  }
  return nullptr;
}

TEST(MessageBoxes, OurModalLoopHandlesPostedMessagesUntilAButtonAnswers) {
  Frame owner;
  owner.Show();
  Rec().Clear();
  bool disabledMeanwhile = false;
  // Runs inside the message box's own loop: it notes whether the owner is disabled at that moment
  // and then clicks No, which ends the loop.
  Rec().answer = [&](const Msg& m) -> MRESULT {
    if (m.msg != WM_USER + 50) return kDefault;
    disabledMeanwhile = !WinIsWindowEnabled(owner.frame);
    if (QPushButton* no = BoxButton(MBID_NO)) no->click();
    return 0;
  };
  // Posted before the box is opened, because WinMessageBox returns only with an answer. The
  // message stays in the queue until the box's loop fetches it.
  WinPostMsg(owner.client, WM_USER + 50, 0, 0);
  ULONG answer = WinMessageBox(HWND_DESKTOP, owner.client, "Delete it?", "Question", 0,
                               MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE);
  Rec().answer = nullptr;
  EXPECT_EQ(answer, ULONG(MBID_NO));
  EXPECT_EQ(Rec().Of(WM_USER + 50).size(), 1u) << "posted while the box was up, and handled";
  EXPECT_TRUE(disabledMeanwhile);
  EXPECT_TRUE(WinIsWindowEnabled(owner.frame));
}

TEST(MessageBoxes, ABoxOfAWorkerLeavesTheMainLoopRunningAndEscAnswersCancel) {
  // 0 stands for no answer yet; the buttons' ids are nonzero.
  std::atomic<ULONG> answer{0};
  std::thread worker([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    answer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "The disk is full.", "Error", 0,
                           MB_OKCANCEL | MB_ERROR | MB_MOVEABLE);
    WinDestroyMsgQueue(hmq);
  });
  // The box's widget appears on the main thread, so this thread has to pump while the worker is
  // blocked in WinMessageBox.
  ASSERT_TRUE(PumpUntil([] { return BoxButton(MBID_OK) != nullptr; }));
  EXPECT_EQ(answer.load(), 0u) << "the worker waits for its answer";
  QWidget* box = BoxButton(MBID_OK)->window();
  QTest::keyClick(box, Qt::Key_Escape);
  // The main thread keeps pumping until the worker has its answer and joins it afterwards, so the
  // worker is not left waiting on a thread that no longer handles anything.
  EXPECT_TRUE(PumpUntil([&] { return answer.load() != 0; }));
  worker.join();
  EXPECT_EQ(answer.load(), ULONG(MBID_CANCEL));
}

// A box's text is program text: UTF-8 when it is, else code page 850.
TEST(MessageBoxes, TheTextThatIsNotUtf8ShowsInCodePage850) {
  // The lone byte a6 is a UTF-8 continuation without a lead byte, so the whole text is read as
  // code page 850, where it is ª. The pair c3 a9 is valid UTF-8 and stays é.
  for (const auto& [given, shown] : std::vector<std::pair<std::string, std::string>>{
           {"Cannot delete x\xa6.txt", "Cannot delete xª.txt"},
           {"Cannot delete caf\xc3\xa9.txt", "Cannot delete café.txt"}}) {
    std::string seen;
    Rec().Clear();
    Frame owner;
    owner.Show();
    Rec().answer = [&](const Msg& m) -> MRESULT {
      if (m.msg != WM_USER + 51) return kDefault;
      if (QPushButton* ok = BoxButton(MBID_OK)) {
        // The label is read before the click, since the click closes the box.
        if (auto* label = ok->window()->findChild<QLabel*>(QStringLiteral("text")))
          seen = label->text().toStdString();
        ok->click();
      }
      return 0;
    };
    WinPostMsg(owner.client, WM_USER + 51, 0, 0);
    WinMessageBox(HWND_DESKTOP, owner.client, given.c_str(), "Error", 0, MB_OK | MB_ERROR);
    // The hook refers to a string of this round of the loop, so it is removed before the string
    // and the owner window go away.
    Rec().answer = nullptr;
    EXPECT_EQ(seen, shown);
  }
}

MRESULT EXPENTRY PlainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The program leaves its loop while a worker's box is up: nobody can answer
// it any more, so the worker gets the box's first button instead of waiting.
TEST(MessageBoxes, AWorkersBoxIsAnsweredWhenTheMainQueueEnds) {
  WinRegisterClass(Hab(), "PlainObject", PlainProc, 0, 0);
  // A throwaway object window, made to learn the main thread's queue handle: the window's QWL_HMQ
  // word holds the queue of the thread that created it.
  HWND probe = WinCreateWindow(HWND_OBJECT, "PlainObject", "", 0, 0, 0, 0, 0, HWND_OBJECT, HWND_BOTTOM, 0,
                               nullptr, nullptr);
  HMQ gui = HMQ(WinQueryWindowULong(probe, QWL_HMQ));
  ASSERT_NE(gui, 0u);
  WinDestroyWindow(probe);
  std::atomic<ULONG> answer{0};
  std::thread worker([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    answer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Disk full.", "Error", 0, MB_RETRYCANCEL | MB_ERROR);
    WinDestroyMsgQueue(hmq);
  });
  ASSERT_TRUE(PumpUntil([] { return BoxButton(MBID_RETRY) != nullptr; }));
  // Capturing starts once the box is up and before the queue goes, because the unanswered text is
  // expected on stderr while the queue is being destroyed.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(WinDestroyMsgQueue(gui));
  // The main thread has no queue to pump now, so it yields in a loop instead, for five seconds at
  // most. A worker that gets no answer then fails the test rather than hanging it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (answer.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer.load(), ULONG(MBID_RETRY));
  EXPECT_NE(err.find("Disk full."), std::string::npos) << "said where it can be read";
  // Joining a worker that is still waiting would block, and destroying a joinable std::thread ends
  // the process, hence the detach.
  if (answer.load()) worker.join(); else worker.detach();
  // The main thread needs a queue again, for the rest of this test and for the tests that follow.
  ASSERT_NE(WinCreateMsgQueue(Hab(), 0), 0u);
  // The box left on screen goes when it is answered after all.
  if (QPushButton* retry = BoxButton(MBID_RETRY)) retry->click();
  EXPECT_TRUE(PumpUntil([] { return BoxButton(MBID_RETRY) == nullptr; }));
}

}  // namespace

namespace {

TEST(Help, F1WithoutAnAcceleratorAsksTheDialogForHelp) {
  g_dlg = DialogResult{};
  WhenDialogRuns([](HWND dlg) {
    QTest::keyClick(Item(dlg, 10), Qt::Key_F1);
    // Help may arrive through the queue, so the test waits for it before Escape dismisses the
    // dialog.
    PumpUntil([] { return g_dlg.helps > 0; }, 2000);
    QTest::keyClick(Item(dlg, 10), Qt::Key_Escape);
  });
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, TestDlgProc, 0, 200, nullptr), 0u);
  EXPECT_EQ(g_dlg.helps, 1);
}

TEST(Fonts, PmFontNamesMapToHostFaces) {
  struct Case {
    const char* pm;
    QFont::StyleHint hint;
    bool bold;
  } cases[] = {
      {"10.Helv", QFont::SansSerif, false},
      {"8.Helv", QFont::SansSerif, false},
      {"18.Tms Rmn Bold", QFont::Serif, true},
      {"10.Courier", QFont::Monospace, false},
  };
  // A PM font name is a point size, a dot, the face and possibly style words: "18.Tms Rmn Bold" is
  // 18 points, a serif face, bold.
  for (const Case& c : cases) {
    QFont f = os2p::qt::FontFromPmName(c.pm);
    EXPECT_EQ(f.styleHint(), c.hint) << c.pm;
    EXPECT_EQ(f.bold(), c.bold) << c.pm;
  }
  // Sizes are compared with each other and not with fixed pixel counts, which would depend on the
  // screen's resolution.
  EXPECT_LT(os2p::qt::FontFromPmName("8.Helv").pixelSize(), os2p::qt::FontFromPmName("10.Helv").pixelSize());
  EXPECT_LT(os2p::qt::FontFromPmName("10.Helv").pixelSize(), os2p::qt::FontFromPmName("18.Tms Rmn Bold").pixelSize());
  // A window takes its own font or, failing that, its parent's.
  Frame f;
  f.Show();
  HWND list = WinCreateWindow(f.client, WC_LISTBOX, "", WS_VISIBLE, 0, 0, 100, 100, f.client, HWND_TOP, 3, nullptr, nullptr);
  // The length includes the NUL: 7 + 1 for "10.Helv", and 15 + 1 for the bold name below.
  WinSetPresParam(list, PP_FONTNAMESIZE, 8, const_cast<char*>("10.Helv"));
  EXPECT_EQ(WidgetOf(list)->font().pixelSize(), os2p::qt::FontFromPmName("10.Helv").pixelSize());
  WinSetPresParam(f.client, PP_FONTNAMESIZE, 16, const_cast<char*>("18.Tms Rmn Bold"));
  // This window gets no font of its own, so the bold one can come from nowhere but the client.
  HWND text = WinCreateWindow(f.client, WC_STATIC, "x", WS_VISIBLE | SS_TEXT, 0, 0, 10, 10, f.client, HWND_TOP, 4, nullptr, nullptr);
  EXPECT_TRUE(os2p::qt::WindowFont(text).bold()) << "inherited from the parent";
}

}  // namespace

namespace {

std::atomic<int> g_workerClicks{0};
std::thread::id g_workerId;
MRESULT EXPENTRY WorkerWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Clicks handled on another thread are not counted, so the count of 1 below also proves where
  // the procedure ran.
  if (msg == WM_BUTTON1DOWN && std::this_thread::get_id() == g_workerId) ++g_workerClicks;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST(Threads, AWindowOfAnotherThreadIsShownByTheGuiThreadAndItsInputGoesBack) {
  std::atomic<HWND> made{0};
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    g_workerId = std::this_thread::get_id();
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "WorkerWindow", WorkerWindowProc, 0, 0);
    HWND w = WinCreateWindow(HWND_DESKTOP, "WorkerWindow", "from a worker", 0, 10, 10, 120, 80, 0, HWND_TOP, 1,
                             nullptr, nullptr);
    WinSetWindowPos(w, HWND_TOP, 20, 30, 150, 90, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    // Published after the window has been sized and shown; the main thread waits for this before
    // it looks for the widget.
    made = w;
    QMSG q;
    while (!stop && WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
    // The worker destroys its window itself and does so before its queue ends.
    WinDestroyWindow(w);
    WinDestroyMsgQueue(hmq);
  });
  ASSERT_TRUE(PumpUntil([&] { return made.load() != 0; }));
  QWidget* widget = WidgetOf(made);
  ASSERT_TRUE(widget);
  ASSERT_TRUE(PumpUntil([&] { return widget->isVisible(); }));
  // The size is the one set after creation, not the 120 x 80 the window was made with.
  EXPECT_EQ(widget->size(), QSize(150, 90));
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  // Checked without pumping, so the mouse event must not return before the worker's procedure has
  // run.
  EXPECT_EQ(g_workerClicks.load(), 1) << "the click ran on the window's own thread";
  stop = true;
  // The worker sleeps in WinGetMsg and would not notice the flag by itself. An empty message wakes
  // it, and the flag is set first so that the loop condition then sees it.
  WinPostMsg(made, WM_NULL, 0, 0);
  // The worker destroys its window: the GUI thread removes the widget.
  std::atomic<bool> joined{false};
  // A helper thread does the join so that the main thread can keep pumping: the worker's window is
  // being destroyed and its widget has to be removed here.
  std::thread joiner([&] { worker.join(); joined = true; });
  EXPECT_TRUE(PumpUntil([&] { return joined.load(); }));
  joiner.join();
  EXPECT_EQ(WidgetOf(made), nullptr);
}

}  // namespace

namespace {

TEST(MessageBoxes, AClickHandledInsideTheLoopsOwnWaitEndsIt) {
  // The click arrives while the box's loop waits for host events, as a
  // user's click does: the loop must notice without any other message.
  os2p::win::PostToGuiThread([] {
    // Queued before the box exists and run from within its loop, by which time the Yes button can
    // be found.
    if (QPushButton* yes = BoxButton(MBID_YES)) yes->click();
  });
  ULONG answer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Continue?", "Check failed", 0, MB_YESNO);
  EXPECT_EQ(answer, ULONG(MBID_YES));
}

}  // namespace

namespace {

TEST(Dialogs, AGroupBoxOverItsButtonsLeavesThemTheClicks) {
  g_dlg = DialogResult{};
  bool hitRadio = false, hitSomething = false;
  WhenDialogRuns([&](HWND dlg) {
    // Where radio button 12 is, inside the "Mode" group box made before it.
    QWidget* radio = Item(dlg, 12);
    QWidget* top = WidgetOf(dlg);
    QPoint at = radio->mapTo(top, radio->rect().center());
    // childAt returns the topmost child at the point. If the group box lay above its buttons, it
    // would be hit here instead of the radio button.
    QWidget* hit = top->childAt(at);
    hitSomething = hit != nullptr;
    hitRadio = qobject_cast<QRadioButton*>(hit) != nullptr;
    QTest::keyClick(Item(dlg, 10), Qt::Key_Escape);
  });
  WinDlgBox(HWND_DESKTOP, 0, TestDlgProc, 0, 200, nullptr);
  ASSERT_TRUE(hitSomething);
  EXPECT_TRUE(hitRadio) << "the click point belongs to the radio button";
}

}  // namespace

namespace {

TEST(Frames, AResizeByTheUserReachesTheClientAsWmSize) {
  Frame f;
  f.Show(100, 100, 400, 300);
  Rec().Clear();
  QWidget* top = WidgetOf(f.frame);
  int qtTop = top->geometry().top();
  // Qt keeps the top left corner when it resizes, whereas a PM resize keeps the lower edge.
  top->resize(520, 360);  // what the window manager does when the user drags the border
  Pump();
  auto sizes = Rec().Of(WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().hwnd, f.client);
  EXPECT_EQ(SHORT1FROMMP(sizes.back().mp2), 520);
  EXPECT_EQ(SHORT2FROMMP(sizes.back().mp2), 360 - WinQuerySysValue(HWND_DESKTOP, SV_CYMENU));
  SWP swp;
  WinQueryWindowPos(f.frame, &swp);
  EXPECT_EQ(swp.cx, 520);
  LONG screen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  // On a screen 1080 high the frame's top is at 1080 - 100 - 300 = 680. With the new height the
  // lower edge is at 1040, so y falls from 100 to 40.
  EXPECT_EQ(swp.y, screen - (qtTop + 360)) << "the top edge stayed, so the PM origin moved down";
}

}  // namespace

namespace {

TEST(Dialogs, AQuitWhileADialogRunsEndsItUnconfirmedAndReachesTheOuterLoop) {
  g_dlg = DialogResult{};
  // Window handle 0 posts to the calling thread's own queue, the one the dialog's loop reads from.
  WhenDialogRuns([](HWND) { WinPostMsg(0, WM_QUIT, 0, 0); });
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, TestDlgProc, 0, 200, nullptr), 0u) << "0, not DID_CANCEL, which a caller could take for yes";
  QMSG q;
  // The filter lets WM_QUIT alone through, and PM_REMOVE takes it out of the queue; left there, it
  // would end the next loop that runs on this thread.
  EXPECT_TRUE(WinPeekMsg(Hab(), &q, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the WM_QUIT is left for the program's own loop";
}

}  // namespace
