/*
 * Runs an Xvfb process and talks to it as an X client through xcb. XvfbServer::Start must succeed
 * first; its display name goes to XClient::Connect, which sets the connection, root window and
 * screen size that the other methods rely on. Requests to the server wait for its reply or error
 * before the method returns, so a caller may act on the result at once. Grab turns a part of the
 * root window into a Picture, which SavePng can write to disk.
 */
#include "xdisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

// posix_spawnp takes the environment as an argument; passing this one gives the server the
// environment of the test.
extern char** environ;

namespace kestro_xvfb {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

// --- the server --------------------------------------------------------------

bool XvfbServer::Start(int width, int height, std::string& error) {
  // The server picks a free display number itself and writes it to the pipe
  // once it accepts clients, so servers started at the same time by tests
  // running in parallel never take one number twice. -noreset: it would
  // otherwise start over whenever its last client leaves, and refuse the
  // next program while it does.
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) {
    error = "pipe failed";
    return false;
  }
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> args{"Xvfb", "-displayfd", "3",   "-screen",  "0",
                                screen, "-nolisten",  "tcp", "-noreset"};
  // The last of -noreset and -terminate counts: the server then ends, not
  // starts over, when its last client leaves.
  if (endWithLastClient_) args.push_back("-terminate");
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must not change from here until the spawn;
  // that is why the optional argument is added above.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The pipe itself closes on exec, but the duplicate made here does not carry that flag. The
  // server thus finds descriptor 3 open, the one named after -displayfd.
  posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
  int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The server must hold the only write end. With this one open, a server that dies early would
  // give no end of file, and the loop below would wait out its full time.
  close(ready[1]);
  if (rc != 0) {
    // After a failed spawn the value of pid_ is not specified; 0 tells the destructor that there
    // is no process to end.
    pid_ = 0;
    close(ready[0]);
    error = "Xvfb cannot be started: " + std::string(strerror(rc));
    return false;
  }
  std::string number;
  auto until = Clock::now() + std::chrono::seconds(15);
  // The number may arrive in pieces, so only the newline proves it complete: "10" followed by
  // "2\n" is display 102, not 10. The time left is worked out anew on each pass, so the 15 s cover
  // the whole wait and not each read.
  while (number.empty() || number.back() != '\n') {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    pollfd fd{ready[0], POLLIN, 0};
    char buffer[16];
    ssize_t n = 0;
    if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0 ||
        (n = read(ready[0], buffer, sizeof buffer)) <= 0) {
      break;
    }
    number.append(buffer, static_cast<size_t>(n));
  }
  close(ready[0]);
  // A number without its newline is refused, as it may be cut short. pid_ stays set, so the
  // destructor still ends the process.
  if (number.empty() || number.back() != '\n') {
    error = "Xvfb did not report a display within 15 s";
    return false;
  }
  number.pop_back();
  // "99\n" has become "99" and is stored as ":99", the form that xcb_connect and the DISPLAY
  // variable take.
  display_ = ":" + number;
  return true;
}

// A server that does not end within 10 s of SIGTERM is killed (and says so),
// rather than holding the test until ctest's timeout ends it.
XvfbServer::~XvfbServer() {
  // kill with pid 0 would signal the whole process group of the test, so a server that never
  // started must stop here.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  auto until = Clock::now() + std::chrono::seconds(10);
  // waitpid gives 0 while the server still runs. Any other result ends the loop: the pid once the
  // server has ended and been reaped, or -1 when there is no such child to wait for.
  while (waitpid(pid_, nullptr, WNOHANG) == 0) {
    if (Clock::now() >= until) {
      std::fprintf(stderr, "Xvfb %s did not end within 10 s of SIGTERM: killed\n", display_.c_str());
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// --- the client --------------------------------------------------------------

XClient::~XClient() {
  if (connection_) xcb_disconnect(connection_);
}

bool XClient::Connect(const std::string& display, std::string& error) {
  int screenNumber = 0;
  connection_ = xcb_connect(display.c_str(), &screenNumber);
  // xcb_connect returns an object even when it fails, and that object must be released too.
  // connection_ then goes back to null, so the destructor does not disconnect a second time.
  if (xcb_connection_has_error(connection_)) {
    error = "cannot connect to X display " + display;
    xcb_disconnect(connection_);
    connection_ = nullptr;
    return false;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  // Steps to the screen that the display name asks for; a name such as ":99" means screen 0, which
  // takes no step.
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  root_ = it.data->root;
  screenWidth_ = it.data->width_in_pixels;
  screenHeight_ = it.data->height_in_pixels;
  return true;
}

ScreenRect XClient::ScreenSize() const { return {0, 0, screenWidth_, screenHeight_}; }

// The 0 passed as only_if_exists makes the server create an atom it does not know yet, so
// XCB_ATOM_NONE here means that the request failed.
uint32_t XClient::Atom(const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(strlen(name)), name),
      nullptr);
  uint32_t atom = reply ? reply->atom : static_cast<uint32_t>(XCB_ATOM_NONE);
  free(reply);
  return atom;
}

// The length is counted in units of 4 bytes, so at most 16384 bytes are read. A property that is
// not set comes back with format 0 and gives an empty string, as does one that is not made of
// bytes.
std::string XClient::TextProperty(uint32_t window, uint32_t property) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection_,
      xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
      nullptr);
  std::string text;
  if (reply && reply->format == 8) {
    text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                static_cast<size_t>(xcb_get_property_value_length(reply)));
  }
  free(reply);
  return text;
}

std::vector<TopWindow> XClient::TopWindows() {
  std::vector<TopWindow> windows;
  if (!connection_) return windows;
  xcb_query_tree_reply_t* tree =
      xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
  if (!tree) return windows;
  uint32_t netWmName = Atom("_NET_WM_NAME");
  xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    TopWindow w;
    // A window can go away between the tree query and the requests for it. Their replies are then
    // null, and it is listed with an empty title, not viewable and with a zero rectangle, so
    // FindViewable passes over it.
    w.id = children[i];
    w.title = TextProperty(w.id, netWmName);
    if (w.title.empty()) w.title = TextProperty(w.id, XCB_ATOM_WM_NAME);
    xcb_get_window_attributes_reply_t* attrs = xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, w.id), nullptr);
    w.viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attrs);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, w.id), nullptr);
    if (geometry) {
      w.rect = {geometry->x, geometry->y, geometry->width, geometry->height};
      free(geometry);
    }
    windows.push_back(std::move(w));
  }
  free(tree);
  return windows;
}

// The server lists children from the bottom of the stack to the top, so of two viewable windows
// with the same title the lower one is returned.
std::optional<TopWindow> XClient::FindViewable(const std::string& title) {
  for (TopWindow& w : TopWindows()) {
    if (w.viewable && w.title == title) return w;
  }
  return std::nullopt;
}

bool XClient::Grab(const ScreenRect& wanted, Picture& picture, std::string& error) {
  // GetImage fails for a rectangle that reaches past the screen, hence the clipping. Pixel (0, 0)
  // of the picture is then the clipped corner: with wanted.x = -10 it is screen column 0.
  int x0 = std::max(wanted.x, 0), y0 = std::max(wanted.y, 0);
  int x1 = std::min(wanted.x + wanted.width, screenWidth_);
  int y1 = std::min(wanted.y + wanted.height, screenHeight_);
  if (x1 <= x0 || y1 <= y0) {
    error = "the rectangle lies outside the screen";
    return false;
  }
  xcb_generic_error_t* xerror = nullptr;
  xcb_get_image_reply_t* image = xcb_get_image_reply(
      connection_,
      xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<int16_t>(x0),
                    static_cast<int16_t>(y0), static_cast<uint16_t>(x1 - x0),
                    static_cast<uint16_t>(y1 - y0), ~0u),
      &xerror);
  free(xerror);
  if (!image) {
    error = "GetImage of the root window failed";
    return false;
  }
  // Xvfb's 24-bit screens keep each pixel in 32 bits, 0x00RRGGBB in host order.
  int width = x1 - x0, height = y1 - y0;
  size_t bytes = static_cast<size_t>(xcb_get_image_data_length(image));
  // This check also guards the memcpy below: a picture of 600 x 400 must bring exactly 960000
  // bytes, the size that pixels is given.
  if (image->depth != 24 || bytes != static_cast<size_t>(width) * height * 4) {
    error = "unexpected image layout: depth " + std::to_string(image->depth) + ", " +
            std::to_string(bytes) + " bytes";
    free(image);
    return false;
  }
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<size_t>(width) * height);
  std::memcpy(picture.pixels.data(), xcb_get_image_data(image), bytes);
  // The top byte carries no colour. It is cleared because WhiteArea compares whole values with
  // 0xFFFFFF.
  for (uint32_t& p : picture.pixels) p &= 0xFFFFFFu;
  free(image);
  return true;
}

// The server sends the keysyms as one row of perCode entries for each key code, beginning with the
// lowest code. With first = 8 and perCode = 7, a match at index 15 is in row 2 and gives code 10.
// Shifted columns match as well, so a caller who needs Shift has to pass it to PressKey as a
// modifier.
uint8_t XClient::KeyCode(uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  uint8_t first = setup->min_keycode, count = static_cast<uint8_t>(setup->max_keycode - first + 1);
  xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
      connection_, xcb_get_keyboard_mapping(connection_, first, count), nullptr);
  if (!map) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
  int perCode = map->keysyms_per_keycode;
  int total = xcb_get_keyboard_mapping_keysyms_length(map);
  xcb_keycode_t code = 0;
  for (int i = 0; i < total && !code; ++i) {
    if (syms[i] == keysym) code = static_cast<xcb_keycode_t>(first + i / perCode);
  }
  free(map);
  return code;
}

uint32_t XClient::InputFocus() {
  xcb_get_input_focus_reply_t* reply =
      xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
  uint32_t focus = reply ? reply->focus : 0;
  free(reply);
  return focus;
}

// The events go straight to the given window, whichever window has the focus. The result says that
// the server accepted both, not that the program has acted on them.
bool XClient::PressKey(uint32_t window, uint32_t keysym, uint16_t modifiers) {
  xcb_keycode_t code = KeyCode(keysym);
  if (!code) return false;
  bool ok = true;
  // Press and release share one layout, so one struct serves both. The release is sent even when
  // the press failed, and either failure makes the result false.
  for (uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
    xcb_key_press_event_t event{};
    event.response_type = type;
    event.detail = code;
    event.time = XCB_CURRENT_TIME;
    event.root = root_;
    event.event = window;
    event.child = XCB_NONE;
    event.same_screen = 1;
    event.state = modifiers;
    // The 1 lets the event pass up to an ancestor when the window itself has not selected key
    // events.
    xcb_void_cookie_t cookie = xcb_send_event_checked(
        connection_, 1, window,
        type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
        reinterpret_cast<const char*>(&event));
    xcb_generic_error_t* xerror = xcb_request_check(connection_, cookie);
    ok = ok && xerror == nullptr;
    free(xerror);
  }
  return ok;
}

// Waiting for the check means that the new stacking order is in force when this returns; the
// program may still have to repaint what was uncovered.
bool XClient::Raise(uint32_t window) {
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_void_cookie_t cookie =
      xcb_configure_window_checked(connection_, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  xcb_generic_error_t* xerror = xcb_request_check(connection_, cookie);
  bool ok = xerror == nullptr;
  free(xerror);
  return ok;
}

// This only asks: true means the message was sent, and the program may still keep its window open
// or show a question first.
bool XClient::RequestClose(uint32_t window) {
  uint32_t protocols = Atom("WM_PROTOCOLS");
  uint32_t deleteWindow = Atom("WM_DELETE_WINDOW");
  if (protocols == XCB_ATOM_NONE || deleteWindow == XCB_ATOM_NONE) return false;
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = protocols;
  event.data.data32[0] = deleteWindow;
  event.data.data32[1] = XCB_CURRENT_TIME;
  // With an empty event mask the server delivers the message to the client that created the
  // window, whatever events that client has selected.
  xcb_void_cookie_t cookie = xcb_send_event_checked(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                    reinterpret_cast<const char*>(&event));
  xcb_generic_error_t* xerror = xcb_request_check(connection_, cookie);
  bool ok = xerror == nullptr;
  free(xerror);
  return ok;
}

// The server refuses the focus to a window that is not viewable, and the result is then false.
// Should the window later be hidden or destroyed, the focus falls back to PointerRoot, which
// InputFocus reports as 1.
bool XClient::Focus(uint32_t window) {
  xcb_void_cookie_t cookie =
      xcb_set_input_focus_checked(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
  xcb_generic_error_t* xerror = xcb_request_check(connection_, cookie);
  bool ok = xerror == nullptr;
  free(xerror);
  return ok;
}

bool SavePng(const Picture& picture, const std::string& path) {
  // QImage uses the pixels in place, without a copy, so the picture must outlive it. Rows follow
  // each other without padding: a width of 600 makes 2400 bytes per line.
  QImage image(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
               picture.height, picture.width * 4, QImage::Format_RGB32);
  return image.save(QString::fromStdString(path), "PNG");
}

}  // namespace kestro_xvfb
