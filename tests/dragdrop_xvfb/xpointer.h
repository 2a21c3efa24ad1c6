// The mouse and keyboard of a private X server, moved and pressed through
// the XTest extension as a user's hand would: pointer events arrive at
// whatever window is under the pointer, or at the one that holds the
// pointer grab; keys at the window that has the keyboard focus.
#pragma once

#include <cstdint>
#include <string>

struct xcb_connection_t;

namespace dragdrop_xvfb {

class XPointer {
 public:
  XPointer() = default;
  ~XPointer();
  XPointer(const XPointer&) = delete;
  XPointer& operator=(const XPointer&) = delete;

  bool Connect(const std::string& display, std::string& error);
  // Root coordinates, origin top left. X buttons: 1 left, 2 middle, 3 right.
  bool MoveTo(int x, int y);
  bool Press(int button);
  bool Release(int button);
  // Presses and releases the key of that X key code (XClient::KeyCode).
  bool Type(uint8_t keycode);
  // The same with the key of the modifier code held (Control_L's for Ctrl).
  bool TypeWith(uint8_t modifier, uint8_t keycode);
  int X() const { return x_; }
  int Y() const { return y_; }

 private:
  bool Fake(uint8_t type, uint8_t detail, int x, int y);

  xcb_connection_t* connection_ = nullptr;
  uint32_t root_ = 0;
  int x_ = 0, y_ = 0;
};

}  // namespace dragdrop_xvfb
