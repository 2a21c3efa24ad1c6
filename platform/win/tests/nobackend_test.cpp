// A program that links the window core and no back end: it can make object
// windows on threads of its own, but the GUI thread's queue is refused with
// the reason instead of anything being shown.
#include <gtest/gtest.h>

#include <string>

#include "os2.h"

namespace {

TEST(NoBackEnd, TheGuiQueueIsRefusedWithTheReasonAndTheProcessLives) {
  testing::internal::CaptureStderr();
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(hmq, 0u);
  EXPECT_NE(err.find("no windowing back end"), std::string::npos) << err;
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab)), ULONG(PMERR_NOT_IN_A_PM_SESSION));
  EXPECT_EQ(WinCreateWindow(HWND_OBJECT, WC_FRAME, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr), 0u)
      << "no queue, no window";
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "text", "caption", 0, MB_OKCANCEL), ULONG(MBID_OK))
      << "a box nobody can see is answered with its first button";
}

}  // namespace
