// The demonstration program on a real X server (Xvfb): the screen is grabbed
// and the picture must show what the program drew, where its window is.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <string>

#include "demo.h"
#include "harness.h"
#include "os2.h"
#include "qtwin.h"
#include "xdisplay.h"

namespace {

TEST(DemoOnXvfb, ScreenshotShowsTheToolbarWhereTheWindowIs) {
  kestro_xvfb::XvfbServer server;
  std::string error;
  ASSERT_TRUE(server.Start(800, 600, error)) << error;
  setenv("DISPLAY", server.Display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);

  os2p::testing::StartOptions start;
  start.program = "demo";
  start.installDir = OS2_DEMO_DIR;
  start.deadline = std::chrono::seconds(20);
  auto result = os2p::testing::RunProgram(start, [](os2p::testing::Session& s) {
    HWND toolbar = 0;
    s.Require(s.WaitUntil([&] { return (toolbar = s.FindWindow(0, "ToolbarClass")) != 0; }, "toolbar"));
    QString platform;
    s.WaitUntil([&] { platform = QGuiApplication::platformName(); return true; }, "platform");
    EXPECT_EQ(platform.toStdString(), "xcb");
    // Grab the whole screen until the toolbar's drawing is on it: the black
    // outline and the blue picture of its first button, at the toolbar's
    // place on the screen.
    QColor outline, picture, outside;
    QRect where;
    s.Require(s.WaitUntil([&] {
      QWidget* widget = os2p::qt::WidgetOf(toolbar);
      if (!widget || !widget->isVisible()) return false;
      QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
      QPoint origin = widget->mapToGlobal(QPoint(0, 0));
      where = QRect(origin, widget->size());
      auto at = [&](int x, int y) {
        return screen.pixelColor(origin.x() + x, origin.y() + os2p::qt::ToQtY(y, widget->height()));
      };
      outline = at(TOOL_BEEP_X, 15);
      picture = at(TOOL_BEEP_X + 10, 15);
      outside = screen.pixelColor(799, 599);
      return outline == QColor(0, 0, 0) && picture == QColor(0, 0, 255);
    }, "the toolbar drawn on the screen"));
    EXPECT_NE(outside, QColor(0, 0, 255));  // the picture is only where the window is
    EXPECT_TRUE(QRect(0, 0, 800, 600).contains(where));
  });
  EXPECT_TRUE(result.scriptOk) << result.failure;
  EXPECT_EQ(result.exitCode, 0);
}

}  // namespace
