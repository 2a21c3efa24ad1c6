// A private X server (Xvfb) and what a test needs of it from outside the
// program: its top-level windows by title, a picture of the screen, and the
// window manager's close request.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace kestro_xvfb {

// An Xvfb on a free display number of its choosing, ended with the object.
class XvfbServer {
 public:
  XvfbServer() = default;
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Ready when the server says it accepts clients (within 15 s); false with the reason.
  bool Start(int width, int height, std::string& error);
  // Called before Start: the server ends by itself once its last client
  // has left, for a server that must outlive the object (a process-wide
  // Qt application stays connected to it until the process ends).
  void EndWithLastClient() { endWithLastClient_ = true; }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
  bool endWithLastClient_ = false;
};

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;  // root coordinates, origin top left
};

struct TopWindow {
  uint32_t id = 0;
  std::string title;
  ScreenRect rect;
  bool viewable = false;
};

// A picture of part of the screen, 8 bits per channel.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, row after row
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class XClient {
 public:
  XClient() = default;
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool Connect(const std::string& display, std::string& error);

  // The root's children (top-level windows, no window manager runs) with
  // their titles (_NET_WM_NAME, else WM_NAME).
  std::vector<TopWindow> TopWindows();
  // The first viewable top-level window whose title is exactly title.
  std::optional<TopWindow> FindViewable(const std::string& title);

  // The screen's pixels inside rect (clipped to the screen).
  bool Grab(const ScreenRect& rect, Picture& picture, std::string& error);
  ScreenRect ScreenSize() const;

  // Sends a key press and release (an X keysym, e.g. 0xFF57 End) to the
  // window, as the keyboard of a focused window would.
  // modifiers: X modifier bits held with it (XCB_MOD_MASK_CONTROL 4, Mod1 for Alt 8).
  bool PressKey(uint32_t window, uint32_t keysym, uint16_t modifiers = 0);
  // The key code that types the keysym (0: no key does).
  uint8_t KeyCode(uint32_t keysym);
  // The window that has the keyboard focus (0 for none, 1 for PointerRoot).
  uint32_t InputFocus();

  // Puts the window above its siblings, so that all of it can be seen.
  bool Raise(uint32_t window);

  // Asks the window to close as a window manager does (WM_DELETE_WINDOW).
  bool RequestClose(uint32_t window);
  // Gives the window the keyboard focus, as a window manager does when it
  // activates a window (for instance the one left when another closes).
  bool Focus(uint32_t window);

 private:
  uint32_t Atom(const char* name);
  std::string TextProperty(uint32_t window, uint32_t property);

  xcb_connection_t* connection_ = nullptr;
  uint32_t root_ = 0;
  int screenWidth_ = 0, screenHeight_ = 0;
};

// Saves a picture as PNG; false when it cannot be written.
bool SavePng(const Picture& picture, const std::string& path);

}  // namespace kestro_xvfb
