// The demonstration program on a real X server (Xvfb): the screen is grabbed
// and the picture must show what the program drew, where its window is.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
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
#include <vector>

#include "demo.h"
#include "harness.h"
#include "os2.h"
#include "qtwin.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// An Xvfb of our own, ended with the test. The server picks a free display
// number itself and writes it to a pipe once it accepts clients: servers of
// tests running in parallel never share a number (picking the first number
// without a lock file could lose that race and use another test's server).
// -noreset: otherwise the server starts over whenever its last client has
// left and refuses connections while it does; with 16 copies of this test at
// once, one start in ten could not connect.
class XServer {
 public:
  bool Start(std::string& error) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
      error = "pipe failed";
      return false;
    }
    std::vector<std::string> args{"Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    if (rc != 0) {
      pid_ = 0;
      close(ready[0]);
      error = "Xvfb cannot be started";
      return false;
    }
    std::string number;
    auto until = Clock::now() + std::chrono::seconds(15);
    while (number.empty() || number.back() != '\n') {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      pollfd fd{ready[0], POLLIN, 0};
      char buffer[16];
      ssize_t n = 0;
      if (left.count() <= 0 || poll(&fd, 1, int(left.count())) <= 0 ||
          (n = read(ready[0], buffer, sizeof buffer)) <= 0)
        break;
      number.append(buffer, size_t(n));
    }
    close(ready[0]);
    if (number.empty() || number.back() != '\n') {
      error = "Xvfb did not report a display within 15 s";
      return false;
    }
    number.pop_back();
    display_ = ":" + number;
    return true;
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
