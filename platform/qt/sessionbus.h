// Qt's accessibility bridge asks the session bus, once, whether an assistive
// technology listens. With no session bus named and no user bus socket,
// libdbus can only "autolaunch" one, and where no dbus-launch is installed
// that fails after a fork and an exec of nothing, at every start.
#pragma once

namespace os2p::qt {

// Held while the application is made and the bridge asks: when the session
// bus can be reached by autolaunching alone and nothing can autolaunch it,
// the bus is named as one that is not there, so the bridge hears "no bus"
// at once, as it would have later. Anything else (a bus named or found, an
// accessibility bus of its own, accessibility asked for) is left alone.
class UnreachableSessionBus {
 public:
  UnreachableSessionBus();
  ~UnreachableSessionBus();
  UnreachableSessionBus(const UnreachableSessionBus&) = delete;
  UnreachableSessionBus& operator=(const UnreachableSessionBus&) = delete;

  // Whether the session bus was named as absent (for tests).
  bool Named() const { return named_; }

 private:
  bool named_ = false;
};

// Whether a session bus could be reached at all with this environment: one
// is named, the user's bus socket exists, or dbus-launch could start one.
bool SessionBusReachable();

}  // namespace os2p::qt
