// Standard frames on the headless host: the client fills the frame, the
// title is the frame's text, accelerator keys become commands for the
// client, and closing goes through the client.
#include "coretest.h"

using namespace wintest;

namespace {

struct Frame {
  HWND frame = 0;
  HWND client = 0;
  // Module 0 and resource id 1 in the call below name the accelerator table that FCF_ACCELTABLE
  // loads, so the key cases depend on the program's table 1. A failed creation leaves frame 0,
  // which is why each test asserts on it first.
  explicit Frame(ULONG fcf = FCF_TITLEBAR | FCF_ACCELTABLE) {
    WinRegisterClass(Hab(), "CoreClient", RecordingProc, 0, 4);
    frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "CoreClient", "Core frame", 0, 0, 1, &client);
  }
  ~Frame() { WinDestroyWindow(frame); }
};

TEST(Frames, TheClientFillsTheFrameAndTheTitleIsTheFramesText) {
  Frame f;
  ASSERT_NE(f.frame, 0u);
  ASSERT_TRUE(WinSetWindowPos(f.frame, 0, 10, 10, 300, 200, SWP_SIZE | SWP_MOVE));
  SWP swp;
  WinQueryWindowPos(f.client, &swp);
  EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{0, 0, 300, 200}))
      << "the host draws the title bar outside the frame";
  EXPECT_EQ(Host().WidgetOf(f.client).cx, 300);
  HWND title = WinWindowFromID(f.frame, FID_TITLEBAR);
  ASSERT_NE(title, 0u);
  // Text is set on the title bar and read from the frame, then the other way round, so neither
  // window can pass by keeping a text of its own.
  ASSERT_TRUE(WinSetWindowText(title, "Cratewise-like [c:\\a.zip]"));
  char buf[64];
  WinQueryWindowText(f.frame, sizeof buf, buf);
  EXPECT_STREQ(buf, "Cratewise-like [c:\\a.zip]") << "the title bar's text is the frame's";
  ASSERT_TRUE(WinSetWindowText(f.frame, "Renamed"));
  WinQueryWindowText(title, sizeof buf, buf);
  EXPECT_STREQ(buf, "Renamed");
  EXPECT_EQ(Host().WidgetOf(f.frame).text, "Renamed");
}

TEST(Frames, AcceleratorKeysBecomeCommandsForTheClientOthersStayCharacters) {
  Frame f;
  ASSERT_NE(f.frame, 0u);
  struct Case {
    USHORT fs, ch, vk;
    ULONG msg;  // what reaches the client
    USHORT cmd;
  } cases[] = {
      {KC_CTRL, 'o', 0, WM_COMMAND, 102},
      {KC_CTRL | KC_SHIFT, 'O', 0, WM_COMMAND, 102},
      {0, 'o', 0, WM_CHAR, 0},             // without Ctrl, a character
      {KC_ALT, 'x', 0, WM_COMMAND, 104},
      {KC_CTRL, 'x', 0, WM_CHAR, 0},       // the wrong shift key
      {0, 0, VK_F1, WM_COMMAND, 401},
      {KC_SHIFT, 0, VK_F1, WM_HELP, 1},    // its own entry, with Shift
      {0, 0, VK_F2, WM_CHAR, 0},
  };
  for (const Case& c : cases) {
    // Records of the previous case are dropped, or its WM_COMMAND would satisfy the wait for this
    // one at once.
    Rec().Clear();
    PressKey(f.client, c.fs, c.ch, c.vk);
    ASSERT_TRUE(PumpUntil([&] { return !Rec().Of(c.msg).empty(); }, 2000))
        << "key " << c.ch << "/" << c.vk << " with " << c.fs;
    auto got = Rec().Of(c.msg);
    EXPECT_EQ(got[0].hwnd, f.client);
    // A plain character must not have produced a command as well. The other branch also serves
    // WM_HELP: Shift+F1 arrives with its entry's number 1 in mp1 and the accelerator as its source
    // in mp2.
    if (c.msg == WM_CHAR) {
      EXPECT_TRUE(Rec().Of(WM_COMMAND).empty());
    } else {
      EXPECT_EQ(SHORT1FROMMP(got[0].mp1), c.cmd);
      EXPECT_EQ(SHORT1FROMMP(got[0].mp2), CMDSRC_ACCELERATOR);
    }
  }
}

TEST(Frames, ClosingTheFrameAsksItsClientWhichEndsTheLoopByDefault) {
  Frame f;
  ASSERT_NE(f.frame, 0u);
  Rec().Clear();
  // The count before the post is the baseline, so a WM_QUIT taken earlier in the program cannot
  // end the wait below.
  int quits = QuitsTaken();
  WinPostMsg(f.frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  ASSERT_TRUE(PumpUntil([&] { return QuitsTaken() > quits; }));
  ASSERT_EQ(Rec().Of(WM_CLOSE).size(), 1u);
  EXPECT_EQ(Rec().Of(WM_CLOSE)[0].hwnd, f.client) << "the client decides what closing means";
}

}  // namespace
