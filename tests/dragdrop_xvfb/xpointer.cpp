/*
 * Turns pointer and key calls into XTest events on a connection of its own. Connect must succeed
 * first, as it finds the root window that motion is measured against. Every event then goes
 * through Fake, which waits for the server's answer, so a true result means that the server
 * accepted the event, not that a window has handled it.
 */
#include "xpointer.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace dragdrop_xvfb {

XPointer::~XPointer() {
  if (connection_) xcb_disconnect(connection_);
}

bool XPointer::Connect(const std::string& display, std::string& error) {
  connection_ = xcb_connect(display.c_str(), nullptr);
  // xcb_connect reports failure through a connection object in an error state, which the
  // destructor still has to release.
  if (!connection_ || xcb_connection_has_error(connection_)) {
    error = "cannot connect to " + display;
    return false;
  }
  const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection_, &xcb_test_id);
  if (!xtest || !xtest->present) {
    error = "the X server has no XTest extension";
    return false;
  }
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  return true;
}

// Each event is sent and then made certain to have reached the server (a
// round trip), so events of later calls can never overtake it.
bool XPointer::Fake(uint8_t type, uint8_t detail, int x, int y) {
  if (!connection_) return false;
  xcb_void_cookie_t cookie = xcb_test_fake_input_checked(
      connection_, type, detail, XCB_CURRENT_TIME, root_, static_cast<int16_t>(x),
      static_cast<int16_t>(y), 0);
  xcb_generic_error_t* failure = xcb_request_check(connection_, cookie);
  if (failure) {
    std::free(failure);
    return false;
  }
  return true;
}

bool XPointer::MoveTo(int x, int y) {
  // The position is recorded only once the server has accepted the move, so X() and Y() give the
  // last successful target. They do not follow moves made by others.
  if (!Fake(XCB_MOTION_NOTIFY, 0, x, y)) return false;
  x_ = x;
  y_ = y;
  return true;
}

// The zeros are no position: XTest ignores coordinates for buttons and keys, so the press lands
// where the pointer already is.
bool XPointer::Press(int button) { return Fake(XCB_BUTTON_PRESS, uint8_t(button), 0, 0); }
bool XPointer::Release(int button) { return Fake(XCB_BUTTON_RELEASE, uint8_t(button), 0, 0); }

bool XPointer::TypeWith(uint8_t modifier, uint8_t keycode) {
  return modifier && Fake(XCB_KEY_PRESS, modifier, 0, 0) && Type(keycode) &&
         Fake(XCB_KEY_RELEASE, modifier, 0, 0);
}

// Key code 0 is refused before anything is sent, since X key codes start at 8.
bool XPointer::Type(uint8_t keycode) {
  return keycode && Fake(XCB_KEY_PRESS, keycode, 0, 0) && Fake(XCB_KEY_RELEASE, keycode, 0, 0);
}

}  // namespace dragdrop_xvfb
