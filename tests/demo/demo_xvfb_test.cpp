// The demonstration program on a real X server (Xvfb): the screen is grabbed
// and the picture must show what the program drew, where its window is.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <chrono>
#include <string>
#include <thread>

#include "demo.h"
#include "harness.h"
#include "os2.h"
#include "qtwin.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// An Xvfb of our own on the first free display number, ended with the test.
class XServer {
 public:
  bool Start(std::string& error) {
    for (int n = 91; n < 160; ++n) {
      std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      struct stat st {};
      if (stat(lock.c_str(), &st) == 0 || stat(socket.c_str(), &st) == 0) continue;
      display_ = ":" + std::to_string(n);
      std::string program = "Xvfb";
      std::vector<std::string> args{program, display_, "-screen", "0", "800x600x24", "-nolisten", "tcp"};
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
      int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
      posix_spawn_file_actions_destroy(&actions);
      if (rc != 0) {
        error = "Xvfb cannot be started";
        return false;
      }
      // Ready when its socket exists; it may also lose the race for the number.
      auto until = Clock::now() + std::chrono::seconds(15);
      while (Clock::now() < until) {
        if (stat(socket.c_str(), &st) == 0) return true;
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
          pid_ = 0;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (pid_) {
        error = "Xvfb " + display_ + " did not open its socket within 15 s";
        return false;
      }
    }
    error = "no free display number";
    return false;
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

TEST(DemoOnXvfb, ScreenshotShowsTheToolbarWhereTheWindowIs) {
  XServer server;
  std::string error;
  ASSERT_TRUE(server.Start(error)) << error;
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
