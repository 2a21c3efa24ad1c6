// Without a display, the window manager says so instead of letting Qt abort.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "os2.h"

TEST(NoDisplay, QueueCreationFailsWithAReasonAndTheProcessLives) {
  unsetenv("QT_QPA_PLATFORM");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  testing::internal::CaptureStderr();
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(hmq, 0u);
  EXPECT_NE(err.find("DISPLAY is not set"), std::string::npos) << err;
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab)), PMERR_NOT_IN_A_PM_SESSION);
  // A message box still reaches someone: printed, answered with its first button.
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "text", "caption", 0, MB_YESNO), ULONG(MBID_YES));
}
