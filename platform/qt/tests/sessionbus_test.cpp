// When the application is made, the session bus is named as absent only
// where no session bus could be reached anyway; every way a user has to a
// bus, or to accessibility, is left as it was, and so are the children's.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "sessionbus.h"

using os2p::qt::SessionBusReachable;
using os2p::qt::UnreachableSessionBus;

namespace {

namespace fs = std::filesystem;

const char* const kVariables[] = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "PATH",
                                  "AT_SPI_BUS_ADDRESS", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"};

// Sets the variables for one case and puts the old ones back afterwards.
class Environment {
 public:
  Environment() {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  ~Environment() {
    for (size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) setenv(kVariables[i], saved_[i]->c_str(), 1);
      else unsetenv(kVariables[i]);
    }
  }

 private:
  std::vector<std::optional<std::string>> saved_;
};

class SessionBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("sessionbus-" + std::to_string(getpid()));
    fs::create_directories(dir_ / "empty");
    fs::create_directories(dir_ / "runtime");
    fs::create_directories(dir_ / "bin");
    std::ofstream(dir_ / "bin" / "dbus-launch") << "#!/bin/sh\nexit 1\n";
    fs::permissions(dir_ / "bin" / "dbus-launch", fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A listening unix socket at path, as a user bus would be.
  int Listen(const fs::path& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    listen(fd, 1);
    return fd;
  }

  fs::path dir_;
};

// On a machine where libdbus's own dbus-launch is installed, every session
// bus counts as reachable and nothing may be named.
bool SystemCanAutolaunch() { return access("/usr/bin/dbus-launch", X_OK) == 0; }

TEST_F(SessionBusTest, NamedAbsentOnlyWhileHeldAndOnlyWhenNoBusCanBeReached) {
  if (SystemCanAutolaunch()) GTEST_SKIP() << "/usr/bin/dbus-launch is installed here";
  Environment environment;
  setenv("PATH", (dir_ / "empty").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (dir_ / "runtime").c_str(), 1);
  EXPECT_FALSE(SessionBusReachable());
  {
    UnreachableSessionBus bus;
    EXPECT_TRUE(bus.Named());
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_NE(address, nullptr);
    // The named bus is not there: connecting to it fails.
    std::string path = std::string(address).substr(std::string(address).find('=') + 1);
    struct stat st;
    EXPECT_NE(stat(path.c_str(), &st), 0) << path;
  }
  EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "children must not inherit it";
}

TEST_F(SessionBusTest, EveryWayToABusOrToAccessibilityIsLeftAlone) {
  if (SystemCanAutolaunch()) GTEST_SKIP() << "/usr/bin/dbus-launch is installed here";
  struct Case {
    const char* what;
    const char* variable;  // set to value, or nullptr
    std::string value;
    bool userBus;       // a socket at $XDG_RUNTIME_DIR/bus
    bool launcherInPath;
  };
  const std::vector<Case> cases = {
      {"a session bus named", "DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/0/bus", false, false},
      {"the user's bus socket", nullptr, "", true, false},
      {"dbus-launch on PATH", nullptr, "", false, true},
      {"an accessibility bus named", "AT_SPI_BUS_ADDRESS", "unix:path=/tmp/at-spi", false, false},
      {"accessibility always on", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Environment environment;
    setenv("PATH", (dir_ / (c.launcherInPath ? "bin" : "empty")).c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir_ / "runtime").c_str(), 1);
    if (c.variable) setenv(c.variable, c.value.c_str(), 1);
    int socket = c.userBus ? Listen(dir_ / "runtime" / "bus") : -1;
    if (c.userBus) {
      ASSERT_GE(socket, 0);
    }
    std::optional<std::string> before;
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS")) before = a;
    {
      UnreachableSessionBus bus;
      EXPECT_FALSE(bus.Named());
      const char* during = std::getenv("DBUS_SESSION_BUS_ADDRESS");
      EXPECT_EQ(during ? std::optional<std::string>(during) : std::nullopt, before);
    }
    if (socket >= 0) {
      close(socket);
      fs::remove(dir_ / "runtime" / "bus");
    }
  }
}

}  // namespace
