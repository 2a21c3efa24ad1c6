// The help manager on the real window manager (offscreen): instances made
// from a library in the drive map, panels shown by number, errors replied.
#include <gtest/gtest.h>

#include <cstring>

#include "helpmgr_hook.h"
#include "os2.h"
#include "resources.h"
#include "testdrives.h"

namespace {

// Gives each test a message queue and a C drive with two libraries: APP.HLP with panels 1 and
// 1150, and BAD.HLP, which lacks the header line. The test framework builds a new fixture object
// for each test, so the members below start afresh.
class HelpManager : public ::testing::Test {
 protected:
  void SetUp() override {
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    ASSERT_NE(hmq_, 0u);
    // The list of shown panels is global to the process, so panels from an earlier test would be
    // counted here.
    os2p::help::ClearShownPanels();
    drives_.WriteFile('C', "APP/APP.HLP", ".help 1\n.panel 1 Introduction\nHello.\n.panel 1150 Search\nFind.\n");
    drives_.WriteFile('C', "APP/BAD.HLP", "this is not a help library\n");
  }
  void TearDown() override { WinDestroyMsgQueue(hmq_); }

  HELPINIT Init(const char* library) {
    HELPINIT init;
    // Zeroing also sets the help table's module to 0, the module under which the extended help
    // test registers its table.
    std::memset(&init, 0, sizeof init);
    init.cb = sizeof init;
    // 0xFFFF in the high half marks a resource number instead of a pointer, here table 1. When no
    // such table loads, creation goes on without extended panels, so most tests need not register
    // one.
    init.phtHelpTable = reinterpret_cast<PHELPTABLE>(static_cast<uintptr_t>(0xFFFF0001u));
    init.pszHelpWindowTitle = const_cast<PSZ>("Demo");
    init.pszHelpLibraryName = const_cast<PSZ>(library);
    return init;
  }
  ULONG Display(HWND help, USHORT panel) {
    // The panel number travels in the low half of mp1, where the instance's window procedure reads
    // it. A reply of 0 is NO_ERROR.
    return LONGFROMMR(WinSendMsg(help, HM_DISPLAY_HELP, MPFROM2SHORT(panel, 0), MPFROMSHORT(HM_RESOURCEID)));
  }

  os2p::fs::ScopedTestDrives drives_;
  HAB hab_ = 0;
  HMQ hmq_ = 0;
};

TEST_F(HelpManager, PanelsShowByNumberAndMissingOnesAreRefused) {
  HELPINIT init = Init("c:\\app\\app.hlp");  // names are found without regard to case
  HWND help = WinCreateHelpInstance(hab_, &init);
  ASSERT_NE(help, 0u) << init.ulReturnCode;
  EXPECT_EQ(init.ulReturnCode, 0u);
  EXPECT_EQ(Display(help, 1150), 0u);
  EXPECT_EQ(Display(help, 1), 0u);
  // The library has no panel 40. The refusal also adds nothing to the shown list, which is why two
  // entries are expected below.
  EXPECT_NE(Display(help, 40), 0u);
  auto shown = os2p::help::ShownPanels();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].panel, 1150);
  EXPECT_EQ(shown[0].windowTitle, "Demo - Search");
  EXPECT_EQ(shown[1].text, "Hello.");
  EXPECT_EQ(os2p::help::OpenHelpWindows(), 1);  // one window per instance, reused
  EXPECT_TRUE(WinDestroyHelpInstance(help));
  // The instance owns its help window, so destroying the one closes the other.
  EXPECT_EQ(os2p::help::OpenHelpWindows(), 0);
  EXPECT_FALSE(WinDestroyHelpInstance(help));
}

TEST_F(HelpManager, MissingOrDamagedLibrariesGiveNoInstance) {
  struct Case {
    const char* library;
    ULONG code;
  };
  // A path that cannot be converted and a file that cannot be opened give the same code. The
  // folder is expected to get past opening and be refused by the parser.
  const Case cases[] = {
      {"C:\\APP\\NONE.HLP", HMERR_OPEN_LIB_FILE},
      {"Q:\\APP\\APP.HLP", HMERR_OPEN_LIB_FILE},
      {"C:\\APP\\BAD.HLP", HMERR_INVALID_LIB_FILE},
      {"C:\\APP", HMERR_INVALID_LIB_FILE},  // a folder is not a library
  };
  for (const Case& c : cases) {
    HELPINIT init = Init(c.library);
    EXPECT_EQ(WinCreateHelpInstance(hab_, &init), 0u) << c.library;
    EXPECT_EQ(init.ulReturnCode, c.code) << c.library;
  }
  // A null name is refused before any path is converted, and a null structure before anything is
  // written to it.
  HELPINIT noName = Init(nullptr);
  EXPECT_EQ(WinCreateHelpInstance(hab_, &noName), 0u);
  EXPECT_EQ(WinCreateHelpInstance(hab_, nullptr), 0u);
}

TEST_F(HelpManager, AssociationFollowsTheWindow) {
  HELPINIT init = Init("C:\\APP\\APP.HLP");
  HWND help = WinCreateHelpInstance(hab_, &init);
  ASSERT_NE(help, 0u);
  HWND frame = 0x4242;  // association is by handle; the window need not be examined
  EXPECT_TRUE(WinAssociateHelpInstance(help, frame));
  EXPECT_EQ(WinQueryHelpInstance(frame), help);
  // A null instance clears the association and still counts as success.
  EXPECT_TRUE(WinAssociateHelpInstance(NULLHANDLE, frame));
  EXPECT_EQ(WinQueryHelpInstance(frame), 0u);
  EXPECT_FALSE(WinAssociateHelpInstance(0x777, frame));  // not an instance
  EXPECT_TRUE(WinDestroyHelpInstance(help));
}

TEST_F(HelpManager, UnhandledHelpShowsTheFramesExtendedPanelFromTheHelpTable) {
  // The item for window 5 names extended panel 1150 and the one for window 6 names panel 1, so a
  // frame with id 5 must bring up 1150.
  static const char table[] = "HELPTABLE 1 HELPITEM 5 5 1150 HELPITEM 6 6 1 END";
  // The table is read once, while the instance is created, so it has to be registered first. The
  // size leaves out the literal's closing null.
  os2p::win::res::Register(0, RT_HELPTABLE, 1, table, sizeof table - 1);
  HELPINIT init = Init("C:\\APP\\APP.HLP");
  HWND help = WinCreateHelpInstance(hab_, &init);
  ASSERT_NE(help, 0u);
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Main", 0, 0, 0, 100, 100, 0, HWND_TOP, 5,
                               nullptr, nullptr);
  ASSERT_NE(frame, 0u);
  WinSendMsg(frame, WM_HELP, 0, 0);
  // Creating the instance has already installed the help handler, but it finds no instance for
  // this frame and shows nothing.
  EXPECT_TRUE(os2p::help::ShownPanels().empty());  // no instance associated yet
  ASSERT_TRUE(WinAssociateHelpInstance(help, frame));
  WinSendMsg(frame, WM_HELP, 0, 0);
  auto shown = os2p::help::ShownPanels();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].panel, 1150);
  WinDestroyWindow(frame);
  WinDestroyHelpInstance(help);
  os2p::win::res::Unregister(0, RT_HELPTABLE, 1);
}

}  // namespace
