#include "sessionbus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace os2p::qt {
namespace {

constexpr char kAddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";
// A unix socket below a file: connecting fails at once, without a fork.
constexpr char kAbsentBus[] = "unix:path=/dev/null/no-session-bus";

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

bool IsSocket(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// libdbus runs dbus-launch from its own directory or from PATH.
bool CanAutolaunch() {
  if (access("/usr/bin/dbus-launch", X_OK) == 0) return true;
  const char* path = std::getenv("PATH");
  if (!path) return false;
  for (const char* dir = path;; ++dir) {
    const char* end = std::strchr(dir, ':');
    size_t length = end ? size_t(end - dir) : std::strlen(dir);
    std::string program = length ? std::string(dir, length) : std::string(".");
    program += "/dbus-launch";
    if (access(program.c_str(), X_OK) == 0) return true;
    if (!end) break;
    dir = end;
  }
  return false;
}

}  // namespace

bool SessionBusReachable() {
  if (Set(kAddressVariable)) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && IsSocket(std::string(runtime) + "/bus")) return true;
  return CanAutolaunch();
}

UnreachableSessionBus::UnreachableSessionBus() {
  // Accessibility asked for by name keeps its own way to its bus.
  if (Set("AT_SPI_BUS_ADDRESS") || Set("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) return;
  if (SessionBusReachable()) return;
  named_ = setenv(kAddressVariable, kAbsentBus, 1) == 0;
}

UnreachableSessionBus::~UnreachableSessionBus() {
  // Children get the environment as it was.
  if (named_) unsetenv(kAddressVariable);
}

}  // namespace os2p::qt
