// The real kestro program on a private X server, started with an archive on
// its command line as a user would start it. It is watched from outside:
// its window by title, its list files on C: and pictures of the screen,
// which must show the archive's members in the list box, where the window
// is. Each run is closed through its window and must end by itself.
//
// The pictures are kept in the build tree, in screenshots/.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "archives.h"
#include "kestro_process.h"
#include "picture_check.h"
#include "xdisplay.h"
#include "xpointer.h"

namespace kestro_xvfb {
namespace {

constexpr uint32_t kScreenBackground = 0x000000;  // Xvfb's root without a window manager
constexpr uint32_t kKeysymEnd = 0xFF57;
constexpr uint32_t kKeysymHome = 0xFF50;
constexpr uint32_t kKeysymSpace = 0x0020;
constexpr uint32_t kKeysymReturn = 0xFF0D;
constexpr uint32_t kKeysymEscape = 0xFF1B;
constexpr uint16_t kControl = 4, kAlt = 8;

// A dialog as the test sees it on the screen, and its template's size in
// dialog units.
struct DialogSeen {
  std::string title;
  int cx = 0, cy = 0;
  ScreenRect rect;
};

class KestroOnXvfb : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new XvfbServer;
    if (!server_->Start(1024, 768, serverError_)) {
      delete server_;
      server_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(server_, nullptr) << serverError_;
    std::string error;
    ASSERT_TRUE(x_.Connect(server_->Display(), error)) << error;
  }

  // Starts the program, waits until its list is loaded (when an archive is
  // named) and its window with that title is shown.
  void StartAndWait(const std::vector<std::string>& args, const std::string& title,
                    Clock::duration deadline) {
    std::string error;
    ASSERT_TRUE(run_.Start(KESTRO_PROGRAM, args, server_->Display(), error)) << error;
    if (!args.empty()) {
      ASSERT_TRUE(run_.WaitListed(deadline, error)) << error << "\n" << run_.ErrorOutput();
    }
    auto until = Clock::now() + std::chrono::seconds(20);
    while (!(window_ = x_.FindViewable(title)) && Clock::now() < until && run_.Running()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(window_.has_value()) << "no window titled \"" << title << "\"; windows:"
                                     << Titles() << "\n" << run_.ErrorOutput();
  }

  std::string Titles() {
    std::string text;
    for (const TopWindow& w : x_.TopWindows()) {
      text += " \"" + w.title + "\"" + (w.viewable ? "" : " (unmapped)");
    }
    return text;
  }

  // Grabs the screen until the window's list box shows wanted(lines),
  // within a deadline; keeps the last picture and what was read from it.
  template <typename Wanted>
  bool WaitForPicture(Wanted wanted) {
    auto until = Clock::now() + std::chrono::seconds(20);
    do {
      std::string error;
      if (!x_.Grab(x_.ScreenSize(), screen_, error)) {
        ADD_FAILURE() << error;
        return false;
      }
      window_ = x_.FindViewable(window_->title).value_or(*window_);
      inWindow_ = Crop(screen_, window_->rect);
      listArea_ = WhiteArea(inWindow_);
      lines_ = listArea_.width ? InkLines(inWindow_, listArea_) : std::vector<InkLine>{};
      if (listArea_.width && wanted(lines_)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < until);
    return false;
  }

  void SaveScreenshot(const std::string& name) {
    std::string path = std::string(KESTRO_SCREENSHOT_DIR) + "/" + name + ".png";
    EXPECT_TRUE(SavePng(screen_, path)) << path;
    std::printf("screenshot: %s\n", path.c_str());
  }

  // The root outside the window keeps its background: the program draws
  // only where its window is.
  void ExpectNothingOutsideTheWindow() {
    const ScreenRect& w = window_->rect;
    ScreenRect bands[] = {{0, 0, screen_.width, w.y},
                          {0, w.y + w.height, screen_.width, screen_.height - w.y - w.height},
                          {0, w.y, w.x, w.height},
                          {w.x + w.width, w.y, screen_.width - w.x - w.width, w.height}};
    for (const ScreenRect& band : bands) {
      EXPECT_EQ(CountOtherThan(Crop(screen_, band), kScreenBackground), 0)
          << "drawn outside the window, in " << band.x << "," << band.y << " " << band.width
          << "x" << band.height;
    }
  }

  // Closes the window as a window manager does; the program must end by
  // itself, with exit code 0.
  void CloseAndExpectCleanEnd() {
    ASSERT_TRUE(x_.RequestClose(window_->id));
    ExitInfo info;
    bool ended = run_.WaitExit(std::chrono::seconds(20), info);
    if (!ended) run_.Kill(info);
    EXPECT_TRUE(ended) << "the program did not end within 20 s of its window's close";
    EXPECT_TRUE(WIFEXITED(info.status) && WEXITSTATUS(info.status) == 0)
        << "wait status " << info.status << "\n" << run_.ErrorOutput();
  }

  std::string Describe() const {
    std::string text = "list area " + std::to_string(listArea_.x) + "," +
                       std::to_string(listArea_.y) + " " + std::to_string(listArea_.width) + "x" +
                       std::to_string(listArea_.height) + "; ink lines:";
    for (const InkLine& l : lines_) {
      text += " [" + std::to_string(l.top) + "-" + std::to_string(l.bottom) + " to x " +
              std::to_string(l.right) + "]";
    }
    return text;
  }

  // Waits for a viewable top-level window of that title whose id is not in
  // skip; empty when none came in time.
  std::optional<TopWindow> WaitWindow(const std::string& title, const std::vector<uint32_t>& skip = {}) {
    auto until = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < until && run_.Running()) {
      for (const TopWindow& w : x_.TopWindows()) {
        if (w.viewable && w.title == title &&
            std::find(skip.begin(), skip.end(), w.id) == skip.end())
          return w;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

  // Waits until the dialog is drawn: its light face, text (dark ink) on it,
  // and something besides the face in every third of it (the controls are
  // spread over the template, not heaped in a corner). A window just mapped
  // may still show what was on the screen before, so all must hold at once;
  // given the screen from before it opened, a good part of its place must
  // have changed too (a window left unpainted over a text shows that text).
  void ExpectDrawnDialog(const TopWindow& window, int cx, int cy, const std::string& name,
                         const Picture* before = nullptr) {
    Picture inside;
    Picture under = before ? Crop(*before, window.rect) : Picture{};
    std::string what;
    auto drawn = [&] {
      long changed = 0;
      if (before) {
        for (size_t i = 0; i < inside.pixels.size() && i < under.pixels.size(); ++i)
          changed += inside.pixels[i] != under.pixels[i] ? 1 : 0;
        what = "changed " + std::to_string(changed) + " of " + std::to_string(inside.pixels.size()) + ", ";
        if (changed * 10 < long(inside.pixels.size())) return false;
      }
      uint32_t face = inside.At(1, 1);
      bool light = ((face >> 16) & 0xff) > 0xc0 && ((face >> 8) & 0xff) > 0xc0 && (face & 0xff) > 0xc0;
      long ink = 0;
      for (uint32_t pixel : inside.pixels) ink += IsInk(pixel) ? 1 : 0;
      what += "face " + std::to_string(face) + ", ink " + std::to_string(ink) + ", other pixels by third:";
      bool spread = true;
      for (int third = 0; third < 3; ++third) {
        ScreenRect band{0, inside.height * third / 3, inside.width, inside.height / 3};
        long other = CountOtherThan(Crop(inside, band), face);
        what += " " + std::to_string(other);
        spread = spread && other > 20;
      }
      return light && ink > 200 && spread;
    };
    bool ok = false;
    auto until = Clock::now() + std::chrono::seconds(20);
    do {
      std::string error;
      ASSERT_TRUE(x_.Grab(x_.ScreenSize(), screen_, error)) << error;
      inside = Crop(screen_, window.rect);
      what.clear();
      if ((ok = drawn())) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < until);
    SaveScreenshot("kestro_dialog_" + name);
    EXPECT_TRUE(ok) << window.title << " is not drawn: " << what;
    seen_.push_back({window.title, cx, cy, window.rect});
  }

  // Every dialog is laid out in units of the same dialog font: pixels per
  // unit agree between them, in each direction.
  void ExpectOneDialogUnit() {
    ASSERT_FALSE(seen_.empty());
    double ux = double(seen_[0].rect.width) / seen_[0].cx;
    double uy = double(seen_[0].rect.height) / seen_[0].cy;
    EXPECT_GT(ux, 1.0);
    EXPECT_GT(uy, 1.0);
    for (const DialogSeen& d : seen_) {
      EXPECT_NEAR(d.rect.width, ux * d.cx, 2.0) << d.title << " is not its template's width";
      EXPECT_NEAR(d.rect.height, uy * d.cy, 2.0) << d.title << " is not its template's height";
    }
  }

  // Types the key on the window of that title until done() holds: a key
  // sent to a window that is not yet taking input is lost, and typed again
  // a second later. (Each key here closes what it is typed on, so a repeat
  // never reaches a later window.)
  bool PressUntil(const std::string& title, uint32_t keysym, uint16_t modifiers,
                  const std::function<bool()>& done) {
    auto until = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < until && run_.Running()) {
      if (std::optional<TopWindow> w = x_.FindViewable(title)) x_.PressKey(w->id, keysym, modifiers);
      auto settle = Clock::now() + std::chrono::seconds(1);
      while (Clock::now() < settle) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    return done();
  }
  bool Shown(const std::string& title) { return x_.FindViewable(title).has_value(); }

  // Alt and the menu's letter on the window, then the item's letter on the
  // menu that opens (any other window shown then), until a window of that
  // title is shown; a menu that took no letter is closed with Esc first.
  std::optional<TopWindow> OpenFromMenu(const TopWindow& on, char menuKey, char itemKey,
                                        const std::string& title) {
    std::optional<TopWindow> opened;
    auto until = Clock::now() + std::chrono::seconds(20);
    auto others = [&] {
      std::vector<TopWindow> shown;
      for (const TopWindow& w : x_.TopWindows()) {
        if (w.viewable && w.id != on.id) shown.push_back(w);
      }
      return shown;
    };
    auto newOne = [&](const std::vector<TopWindow>& before) {
      for (const TopWindow& w : others()) {
        if (std::none_of(before.begin(), before.end(),
                         [&](const TopWindow& b) { return b.id == w.id; }))
          return true;
      }
      return false;
    };
    while (!opened && Clock::now() < until && run_.Running()) {
      std::vector<TopWindow> before = others();
      x_.PressKey(on.id, uint32_t(menuKey), kAlt);
      // The menu is a window of its own once it is open (a loaded machine
      // may take seconds).
      auto menuWait = Clock::now() + std::chrono::seconds(5);
      while (!newOne(before) && Clock::now() < menuWait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      for (const TopWindow& w : others()) x_.PressKey(w.id, uint32_t(itemKey));
      auto settle = Clock::now() + std::chrono::seconds(1);
      while (!(opened = x_.FindViewable(title)) && Clock::now() < settle)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (!opened) {
        for (const TopWindow& w : others()) x_.PressKey(w.id, kKeysymEscape);
      }
    }
    return opened;
  }

  Picture ScreenNow() {
    Picture picture;
    std::string error;
    EXPECT_TRUE(x_.Grab(x_.ScreenSize(), picture, error)) << error;
    return picture;
  }


  static XvfbServer* server_;
  static std::string serverError_;
  std::vector<DialogSeen> seen_;
  XClient x_;
  KestroProcess run_;
  std::optional<TopWindow> window_;
  Picture screen_, inWindow_;
  ScreenRect listArea_;
  std::vector<InkLine> lines_;
};

XvfbServer* KestroOnXvfb::server_ = nullptr;
std::string KestroOnXvfb::serverError_;

// Members in archive order, deliberately neither sorted nor sorted by length,
// so that the lengths of the shown lines tell their order.
const std::vector<std::string> kSmallMembers = {
    "middle-length-name.c", "a.h", "The Longest Member Name Of All.txt", "readme",
    "docs/Guide with blanks.txt"};

struct Family {
  const char* name;
  std::vector<std::pair<std::string, std::string>> profile;
};

void PrintTo(const Family& family, std::ostream* os) { *os << family.name; }

class SmallArchive : public KestroOnXvfb, public ::testing::WithParamInterface<Family> {};

TEST_P(SmallArchive, ListBoxShowsEveryMemberInArchiveOrder) {
  std::string error;
  ASSERT_TRUE(run_.WriteProfile(GetParam().profile));
  // Mixed case in the host name: the title shows the DOS path lower-cased.
  std::string archive = run_.HostDir('H') + "/Small Set.ZIP";
  ASSERT_TRUE(MakeZipWithZip(archive, kSmallMembers, error)) << error;
  StartAndWait({archive}, "Cratewise [h:\\small set.zip]", std::chrono::seconds(30));
  if (HasFatalFailure()) return;

  bool shown = WaitForPicture([](const std::vector<InkLine>& lines) {
    return lines.size() == kSmallMembers.size();
  });
  SaveScreenshot(std::string("kestro_small_") + GetParam().name);
  ASSERT_TRUE(shown) << "expected " << kSmallMembers.size() << " lines; " << Describe();

  // Longer names make wider lines: the lines' widths rank as the members'
  // lengths do, in the archive's order.
  std::vector<size_t> byName(kSmallMembers.size()), byInk(kSmallMembers.size());
  std::iota(byName.begin(), byName.end(), 0);
  std::iota(byInk.begin(), byInk.end(), 0);
  std::sort(byName.begin(), byName.end(),
            [](size_t a, size_t b) { return kSmallMembers[a].size() < kSmallMembers[b].size(); });
  std::sort(byInk.begin(), byInk.end(), [this](size_t a, size_t b) {
    return lines_[a].right - lines_[a].left < lines_[b].right - lines_[b].left;
  });
  EXPECT_EQ(byInk, byName) << Describe();
  // Every line starts at the list's left margin, one below the other.
  for (size_t i = 1; i < lines_.size(); ++i) {
    EXPECT_LT(std::abs(lines_[i].left - lines_[0].left), 4) << Describe();
    EXPECT_GT(lines_[i].top, lines_[i - 1].bottom);
  }
  ExpectNothingOutsideTheWindow();
  CloseAndExpectCleanEnd();
}

INSTANTIATE_TEST_SUITE_P(
    BothZipFamilies, SmallArchive,
    ::testing::Values(Family{"pkzip", {}}, Family{"infozip", {{"InfoZIP", "1"}}}),
    [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

// A user's own start: no drive map in the environment and a data directory
// that holds nothing of the program's yet but its profile. The archiver's
// output goes to C: through the command processor, a child that only gets
// the map, so C: must exist before the first listing.
TEST_F(KestroOnXvfb, WithoutADriveMapOfItsOwnTheFirstListingWorks) {
  run_.UseDefaultDriveMap();
  ASSERT_TRUE(run_.WriteProfile({}));
  ASSERT_FALSE(std::filesystem::exists(run_.HostDir('C')));
  std::string error;
  std::string archive = run_.HostDir('H') + "/First.zip";
  ASSERT_TRUE(MakeZipWithZip(archive, kSmallMembers, error)) << error;
  ASSERT_TRUE(run_.Start(KESTRO_PROGRAM, {archive}, server_->Display(), error)) << error;
  auto until = Clock::now() + std::chrono::seconds(30);
  while (!(window_ = x_.FindViewable("Cratewise [h:\\first.zip]")) && Clock::now() < until &&
         run_.Running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(window_.has_value()) << "not listed; windows:" << Titles() << "\n"
                                   << run_.ErrorOutput();
  bool shown = WaitForPicture([](const std::vector<InkLine>& lines) {
    return lines.size() == kSmallMembers.size();
  });
  SaveScreenshot("kestro_default_drive_map");
  EXPECT_TRUE(shown) << Describe();
  EXPECT_FALSE(x_.FindViewable("Error").has_value()) << "an error box is shown";
  EXPECT_TRUE(std::filesystem::is_directory(run_.HostDir('C')));
  CloseAndExpectCleanEnd();
}

// A member viewed as a user views it: the first entry selected with the
// keyboard and Enter pressed. The viewer's window, titled with the path of
// the copy it read, shows the member's lines, one below the other; closing
// it leaves the main window running.
TEST_F(KestroOnXvfb, EnterOnAnEntryShowsItsTextInAViewer) {
  std::string error;
  ASSERT_TRUE(run_.WriteProfile({{"ExtractDir", "C:\\EXTRACT"}}));
  std::filesystem::create_directories(run_.HostDir('C') + "/EXTRACT");
  const std::vector<std::string> lines = {"Cratewise viewer", "line two is longer than line one",
                                          "short", "the fourth line", "and the fifth and last line"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  std::string archive = run_.HostDir('H') + "/story.zip";
  ASSERT_TRUE(MakeZipWithContents(archive, {{"story.txt", text}}, error)) << error;
  StartAndWait({archive}, "Cratewise [h:\\story.zip]", std::chrono::seconds(30));
  if (HasFatalFailure()) return;
  std::optional<TopWindow> main = window_;
  for (uint32_t key : {kKeysymHome, kKeysymHome, kKeysymSpace, kKeysymReturn}) {
    ASSERT_TRUE(x_.PressKey(main->id, key));
  }
  const std::string title = "C:\\EXTRACT\\VIEW0001\\story.txt";
  auto until = Clock::now() + std::chrono::seconds(20);
  while (!(window_ = x_.FindViewable(title)) && Clock::now() < until && run_.Running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(window_.has_value()) << "no viewer; windows:" << Titles() << "\n" << run_.ErrorOutput();
  bool shown = WaitForPicture([&](const std::vector<InkLine>& ink) { return ink.size() == lines.size(); });
  SaveScreenshot("kestro_viewer");
  ASSERT_TRUE(shown) << Describe();
  // Wider lines for longer texts, all from the same left margin.
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_LT(std::abs(lines_[i].left - lines_[0].left), 4) << Describe();
    EXPECT_GT(lines_[i].top, lines_[i - 1].bottom) << Describe();
    EXPECT_EQ(lines[i].size() > lines[i - 1].size(),
              lines_[i].right - lines_[i].left > lines_[i - 1].right - lines_[i - 1].left)
        << i << ": " << Describe();
  }
  EXPECT_FALSE(std::filesystem::exists(run_.HostDir('C') + "/EXTRACT/VIEW0001"))
      << "the copy and its folder are gone once read";

  ASSERT_TRUE(x_.RequestClose(window_->id));
  until = Clock::now() + std::chrono::seconds(20);
  while (x_.FindViewable(title) && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(x_.FindViewable(title).has_value()) << "the viewer did not close";
  EXPECT_TRUE(run_.Running()) << "closing the viewer ended the program";
  window_ = main;
  CloseAndExpectCleanEnd();
}


// Dialogs and message boxes opened over the program's own windows, as a
// user opens them: each is drawn where it opens, over what was there. The
// Search dialog opens over the viewer's text, its "No search string" box
// over the dialog, Settings and About over the main window's list.
// (Read the screen as this test does, with a plain GetImage, or from Xvfb's
// frame buffer (-fbdir): xwd's reader for screens of several visuals shows
// these windows black although the screen holds them drawn.)
TEST_F(KestroOnXvfb, DialogsOpenedOverItsWindowsAreDrawn) {
  std::string error;
  ASSERT_TRUE(run_.WriteProfile({{"ExtractDir", "C:\\EXTRACT"}, {"OpenDir", "C:\\"}}));
  std::filesystem::create_directories(run_.HostDir('C') + "/EXTRACT");
  std::string text;
  for (int i = 0; i < 60; ++i)
    text += "Line " + std::to_string(i) + " of a text that fills the viewer from edge to edge, "
            "wider than its window and longer than its height\r\n";
  std::string archive = run_.HostDir('H') + "/full.zip";
  ASSERT_TRUE(MakeZipWithContents(archive, {{"full.txt", text}, {"second.txt", "two\r\n"}}, error))
      << error;
  StartAndWait({archive}, "Cratewise [h:\\full.zip]", std::chrono::seconds(30));
  if (HasFatalFailure()) return;
  const TopWindow main = *window_;

  for (uint32_t key : {kKeysymHome, kKeysymHome, kKeysymSpace, kKeysymReturn})
    ASSERT_TRUE(x_.PressKey(main.id, key));
  std::optional<TopWindow> viewer = WaitWindow("C:\\EXTRACT\\VIEW0001\\full.txt");
  ASSERT_TRUE(viewer) << "no viewer; windows:" << Titles() << "\n" << run_.ErrorOutput();
  window_ = viewer;
  ASSERT_TRUE(WaitForPicture([](const std::vector<InkLine>& ink) { return ink.size() > 15; }))
      << Describe();

  Picture before = ScreenNow();
  ASSERT_TRUE(PressUntil(viewer->title, 's', kControl, [&] { return Shown("Search"); }))
      << "Ctrl+S; windows:" << Titles();
  std::optional<TopWindow> search = WaitWindow("Search");
  ASSERT_TRUE(search);
  ExpectDrawnDialog(*search, 158, 68, "search_over_viewer", &before);

  // Return with no text: the box that says so opens over the dialog.
  before = ScreenNow();
  ASSERT_TRUE(PressUntil("Search", kKeysymReturn, 0, [&] { return Shown("Error"); }))
      << "Return in Search; windows:" << Titles();
  std::optional<TopWindow> noText = WaitWindow("Error");
  ASSERT_TRUE(noText);
  ExpectDrawnDialog(*noText, 0, 0, "search_without_text", &before);
  ASSERT_TRUE(PressUntil("Error", kKeysymReturn, 0, [&] { return !Shown("Error"); }));
  ASSERT_TRUE(PressUntil("Search", kKeysymEscape, 0, [&] { return !Shown("Search"); }));

  ASSERT_TRUE(x_.RequestClose(viewer->id));
  auto until = Clock::now() + std::chrono::seconds(20);
  while (Shown(viewer->title) && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_FALSE(Shown(viewer->title));

  // No window manager runs to activate the window left: the test does.
  ASSERT_TRUE(x_.Focus(main.id));
  window_ = main;
  // The first entry is selected (not white): the second is the line read.
  bool listed = WaitForPicture([](const std::vector<InkLine>& ink) { return ink.size() == 1; });
  SaveScreenshot("kestro_main_after_viewer");
  ASSERT_TRUE(listed) << Describe();
  before = ScreenNow();
  std::optional<TopWindow> settings = OpenFromMenu(main, 'o', 's', "Settings");
  ASSERT_TRUE(settings) << "Alt+O, S; windows:" << Titles();
  ExpectDrawnDialog(*settings, 156, 104, "settings_over_main", &before);
  ASSERT_TRUE(PressUntil("Settings", kKeysymEscape, 0, [&] { return !Shown("Settings"); }));

  before = ScreenNow();
  std::optional<TopWindow> about = OpenFromMenu(main, 'h', 'a', "Product Information");
  ASSERT_TRUE(about) << "Alt+H, A; windows:" << Titles();
  ExpectDrawnDialog(*about, 261, 125, "about_over_main", &before);
  ASSERT_TRUE(PressUntil("Product Information", kKeysymEscape, 0,
                         [&] { return !Shown("Product Information"); }));
  CloseAndExpectCleanEnd();
}

class FirstStartOnXvfb : public KestroOnXvfb {};


// A new user's first start from the README: no drive map, an empty data
// directory, no profile. Settings and Archivers come first and are
// accepted with Enter, as are the questions to make both directories; the
// archive named on the command line is then listed through the defaults
// written. New archive and About are opened from the keyboard. Each dialog
// is photographed and must be drawn, at its template's size.
TEST_F(FirstStartOnXvfb, EnterThroughEveryDialogAndEachIsDrawn) {
  run_.UseDefaultDriveMap();
  std::string error;
  std::string archive = run_.HostDir('H') + "/First.zip";
  ASSERT_TRUE(MakeZipWithZip(archive, kSmallMembers, error)) << error;
  ASSERT_TRUE(run_.Start(KESTRO_PROGRAM, {archive}, server_->Display(), error)) << error;

  std::optional<TopWindow> settings = WaitWindow("Settings");
  ASSERT_TRUE(settings) << "no Settings dialog; windows:" << Titles() << "\n" << run_.ErrorOutput();
  EXPECT_FALSE(x_.FindViewable("Cratewise [h:\\first.zip]")) << "the main window comes after";
  ExpectDrawnDialog(*settings, 156, 104, "settings");
  // Enter, then Enter on each question (one for each directory) until the
  // Archivers dialog comes.
  ASSERT_TRUE(PressUntil("Settings", kKeysymReturn, 0, [&] { return !Shown("Settings"); }))
      << "Enter left Settings open; windows:" << Titles();
  ASSERT_TRUE(PressUntil("Directory not found", kKeysymReturn, 0, [&] { return Shown("Archivers"); }))
      << "no Archivers dialog after the questions; windows:" << Titles();
  std::optional<TopWindow> archivers = WaitWindow("Archivers");
  ASSERT_TRUE(archivers) << "no Archivers dialog; windows:" << Titles();
  ExpectDrawnDialog(*archivers, 230, 127, "archivers");
  ASSERT_TRUE(PressUntil("Archivers", kKeysymReturn, 0, [&] { return !Shown("Archivers"); }));

  window_ = WaitWindow("Cratewise [h:\\first.zip]");
  ASSERT_TRUE(window_) << "windows:" << Titles() << "\n" << run_.ErrorOutput();
  bool shown = WaitForPicture([](const std::vector<InkLine>& lines) {
    return lines.size() == kSmallMembers.size();
  });
  SaveScreenshot("kestro_first_start_listed");
  EXPECT_TRUE(shown) << Describe();
  EXPECT_TRUE(std::filesystem::is_directory(run_.HostDir('C') + "/DOWNLOAD"));
  EXPECT_TRUE(std::filesystem::is_directory(run_.HostDir('C') + "/EXTRACT"));
  std::ifstream in(run_.HostDir('P') + "/Kestro.ini");
  std::string profile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* key : {"OpenDir=C:\\DOWNLOAD", "ExtractDir=C:\\EXTRACT", "CreateFolder=0",
                          "Zipper=PKZIP.EXE", "UnZipper=PKUNZIP.EXE", "InfoZIP=0",
                          "LHAer=LH32.EXE", "LHSeFile=SE.EXE"})
    EXPECT_NE(profile.find(std::string("\n") + key + "\n"), std::string::npos) << key << " in\n" << profile;

  ASSERT_TRUE(PressUntil(window_->title, 'n', kControl, [&] { return Shown("New archive"); }))
      << "Ctrl+N; windows:" << Titles();
  std::optional<TopWindow> newArchive = WaitWindow("New archive");
  ASSERT_TRUE(newArchive);
  // Its group box reaches to 62 units, above the template's 61: the dialog
  // grows to hold it and a margin of 2, as every template that does.
  ExpectDrawnDialog(*newArchive, 183, 64, "new_archive");
  ASSERT_TRUE(PressUntil("New archive", kKeysymEscape, 0, [&] { return !Shown("New archive"); }));

  // Alt+H opens the Help menu, whose About item takes the letter A.
  std::optional<TopWindow> about = OpenFromMenu(*window_, 'h', 'a', "Product Information");
  ASSERT_TRUE(about) << "Alt+H, A; windows:" << Titles();
  ExpectDrawnDialog(*about, 261, 125, "about");
  EXPECT_TRUE(PressUntil("Product Information", kKeysymEscape, 0,
                         [&] { return !Shown("Product Information"); }))
      << "Esc closes About";
  ExpectOneDialogUnit();
  CloseAndExpectCleanEnd();
}

TEST_F(KestroOnXvfb, WithoutAnArchiveTheListStaysEmpty) {
  ASSERT_TRUE(run_.WriteProfile({}));
  StartAndWait({}, "Cratewise", std::chrono::seconds(30));
  if (HasFatalFailure()) return;
  // Drawn means the list box's white is on the screen; it must hold no text.
  bool drawn = WaitForPicture([](const std::vector<InkLine>&) { return true; });
  SaveScreenshot("kestro_no_archive");
  ASSERT_TRUE(drawn) << "no list box on the screen";
  EXPECT_TRUE(lines_.empty()) << Describe();
  EXPECT_LT(run_.Times().captureCreated, 0) << "an archiver ran without an archive";
  ExpectNothingOutsideTheWindow();
  CloseAndExpectCleanEnd();
}

// Two members whose paths are far longer than the window is wide and
// differ only in their file names at the end: each line keeps its end in
// sight (its middle is left out), so the two lines look different at their
// right and alike at their left. Cut at the right, they would look the same.
TEST_F(KestroOnXvfb, AMemberTooLongForTheWindowShowsTheEndOfItsName) {
  std::string error;
  ASSERT_TRUE(run_.WriteProfile({}));
  const std::string folders = "projects/customer archive 2025/quarterly reports and their appendices/"
                              "final versions sent out/";
  const std::vector<std::string> members = {"readme", folders + "north-region.txt",
                                            folders + "south-summary.doc"};
  std::string archive = run_.HostDir('H') + "/long.zip";
  ASSERT_TRUE(MakeZipWithZip(archive, members, error)) << error;
  StartAndWait({archive}, "Cratewise [h:\\long.zip]", std::chrono::seconds(30));
  if (HasFatalFailure()) return;
  bool shown = WaitForPicture([&](const std::vector<InkLine>& lines) { return lines.size() == 3; });
  SaveScreenshot("kestro_long_member");
  ASSERT_TRUE(shown) << Describe();

  const InkLine& a = lines_[1];
  const InkLine& b = lines_[2];
  ASSERT_EQ(a.bottom - a.top, b.bottom - b.top) << Describe();
  const int listRight = listArea_.x + listArea_.width;
  EXPECT_LE(a.right, listRight) << "drawn past the list's edge; " << Describe();
  EXPECT_GT(a.right, listArea_.x + listArea_.width * 3 / 4) << "the line stops short; " << Describe();
  auto band = [&](const InkLine& line, int from, int to) {
    return Crop(inWindow_, {from, line.top, to - from, line.bottom - line.top + 1}).pixels;
  };
  const int half = listArea_.x + listArea_.width / 2;
  EXPECT_EQ(band(a, listArea_.x, listArea_.x + 60), band(b, listArea_.x, listArea_.x + 60))
      << "their beginnings are the same text";
  EXPECT_NE(band(a, half, listRight), band(b, half, listRight)) << "their ends are not in sight";
  CloseAndExpectCleanEnd();
}

TEST_F(KestroOnXvfb, HundredThousandMembersFillTheListBox) {
  constexpr long kMembers = 100000;
  std::string error;
  ASSERT_TRUE(run_.WriteProfile({}));
  std::string archive = run_.HostDir('H') + "/large.zip";
  ASSERT_TRUE(MakeLargeZip(archive, kMembers, error)) << error;
  StartAndWait({archive}, "Cratewise [h:\\large.zip]", std::chrono::seconds(90));
  if (HasFatalFailure()) return;
  std::printf("listed after %s (capture file closed at %s, list file written at %s)\n",
              Seconds(run_.Times().listLoaded).c_str(),
              Seconds(run_.Times().captureWritten).c_str(),
              Seconds(run_.Times().listWritten).c_str());

  // The box is full: lines at an even pitch from its top to its bottom.
  auto full = [this](const std::vector<InkLine>& lines) {
    if (lines.size() < 4) return false;
    int pitch = lines[1].top - lines[0].top;
    if (pitch <= 0) return false;
    return static_cast<int>(lines.size()) >= listArea_.height / pitch - 1;
  };
  bool shown = WaitForPicture(full);
  SaveScreenshot("kestro_100000_members");
  ASSERT_TRUE(shown) << Describe();
  int pitch = lines_[1].top - lines_[0].top;
  for (size_t i = 1; i < lines_.size(); ++i) {
    EXPECT_NEAR(lines_[i].top - lines_[i - 1].top, pitch, 1) << Describe();
  }
  // The first members have names of one length: their lines are as wide
  // (but for one the box's lower edge cuts).
  const int boxBottom = listArea_.y + listArea_.height - 1;
  auto whole = [boxBottom](const InkLine& line) { return line.bottom < boxBottom; };
  int memberWidth = lines_[0].right - lines_[0].left;
  for (const InkLine& line : lines_) {
    if (whole(line)) {
      EXPECT_NEAR(line.right - line.left, memberWidth, 8) << Describe();
    }
  }

  // End goes to the last member, whose name is longer than the others': the
  // box holds all of them, in order, and scrolls that far.
  // (Twice: the first only puts the cursor on the first item when the list
  // has none yet. The box does not move, but the cursor's colour on the
  // last line breaks its white, so its lines are read where it was.)
  ASSERT_TRUE(x_.PressKey(window_->id, kKeysymEnd));
  ASSERT_TRUE(x_.PressKey(window_->id, kKeysymEnd));
  const ScreenRect box = listArea_;
  bool atEnd = WaitForPicture([&](const std::vector<InkLine>&) {
    lines_ = InkLines(inWindow_, box);
    std::vector<InkLine> shown;
    for (const InkLine& line : lines_) {
      if (whole(line)) shown.push_back(line);
    }
    if (shown.size() < 4) return false;
    for (size_t i = 0; i + 1 < shown.size(); ++i) {
      if (std::abs(shown[i].right - shown[i].left - memberWidth) > 8) return false;
    }
    return shown.back().right - shown.back().left > memberWidth + 40;
  });
  SaveScreenshot("kestro_100000_members_end");
  EXPECT_TRUE(atEnd) << "after End: " << Describe();
  ExpectNothingOutsideTheWindow();
  CloseAndExpectCleanEnd();
}

}  // namespace
}  // namespace kestro_xvfb

namespace kestro_xvfb {
namespace {

// Whether the process is gone (or only waits to be reaped).
bool ProcessGone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  return text.empty() || (close != std::string::npos && close + 2 < text.size() &&
                          text[close + 2] == 'Z');
}

// An archiver that never ends: it notes its process id beside the archive
// and sleeps.
const char kHungArchiver[] =
    "#!/bin/sh\n"
    "for archive; do :; done\n"
    "echo $$ > \"$archive.pid\"\n"
    "exec sleep 300\n";

// The file dialog and the window under it take what is typed on the
// keyboard (through XTest, keys go where the X focus is), with no window
// manager to hand the focus on: Ctrl+O opens the dialog with the keys in
// its name field, a name typed there and Return opens that archive, the
// main window has the keys again afterwards (a second Ctrl+O), and Esc
// closes the dialog.
TEST_F(KestroOnXvfb, TheFileDialogAndTheWindowUnderItTakeTypedKeys) {
  std::string error;
  ASSERT_TRUE(run_.WriteProfile({{"OpenDir", "H:\\"}}));
  ASSERT_TRUE(MakeZipWithZip(run_.HostDir('H') + "/first.zip", {"a.txt"}, error)) << error;
  ASSERT_TRUE(MakeZipWithZip(run_.HostDir('H') + "/other.zip", {"b.txt"}, error)) << error;
  StartAndWait({run_.HostDir('H') + "/first.zip"}, "Cratewise [h:\\first.zip]",
               std::chrono::seconds(30));
  if (HasFatalFailure()) return;
  dragdrop_xvfb::XPointer keyboard;
  ASSERT_TRUE(keyboard.Connect(server_->Display(), error)) << error;
  const uint8_t control = x_.KeyCode(0xFFE3);  // Control_L
  auto waitFor = [](const std::function<bool()>& done) {
    auto until = Clock::now() + std::chrono::seconds(20);
    while (!done() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
  };
  auto focusOn = [&](uint32_t window) { return waitFor([&] { return x_.InputFocus() == window; }); };
  const uint32_t main = window_->id;
  ASSERT_TRUE(focusOn(main)) << "the main window never had the keys";

  ASSERT_TRUE(keyboard.TypeWith(control, x_.KeyCode('o')));
  std::optional<TopWindow> open = WaitWindow("Open an Archive");
  ASSERT_TRUE(open) << "Ctrl+O; windows:" << Titles();
  ASSERT_TRUE(focusOn(open->id)) << "the file dialog does not take the keys";
  for (char c : std::string("other.zip")) ASSERT_TRUE(keyboard.Type(x_.KeyCode(uint32_t(c))));
  ASSERT_TRUE(keyboard.Type(x_.KeyCode(kKeysymReturn)));
  window_ = WaitWindow("Cratewise [h:\\other.zip]");
  ASSERT_TRUE(window_) << "the name typed was not opened; windows:" << Titles();
  EXPECT_FALSE(Shown("Open an Archive"));

  ASSERT_TRUE(focusOn(main)) << "the main window has not the keys back after the file dialog";
  ASSERT_TRUE(keyboard.TypeWith(control, x_.KeyCode('o')));
  open = WaitWindow("Open an Archive");
  ASSERT_TRUE(open) << "Ctrl+O after the file dialog; windows:" << Titles();
  ASSERT_TRUE(focusOn(open->id));
  ASSERT_TRUE(keyboard.Type(x_.KeyCode(kKeysymEscape)));
  EXPECT_TRUE(waitFor([&] { return !Shown("Open an Archive"); })) << "Esc leaves the file dialog open";
  EXPECT_TRUE(focusOn(main));
  CloseAndExpectCleanEnd();
}

class SignalOnXvfb : public KestroOnXvfb, public ::testing::WithParamInterface<int> {};

// SIGTERM, SIGINT or SIGHUP while an archiver hangs: the program takes its
// shutdown path and ends, and the archiver ends with it, all within the
// grace times; nothing is left running.
TEST_P(SignalOnXvfb, EndsTheProgramAndItsHungArchiver) {
  const int sig = GetParam();
  std::string hung = run_.HostDir('H') + "/hang";
  std::ofstream(hung) << kHungArchiver;
  chmod(hung.c_str(), 0755);
  std::string archive = run_.HostDir('H') + "/stuck.zip";
  std::ofstream(archive) << "PK";
  ASSERT_TRUE(run_.WriteProfile({{"Zipper", "H:\\hang"}}));
  std::string error;
  ASSERT_TRUE(run_.Start(KESTRO_PROGRAM, {archive}, server_->Display(), error)) << error;
  pid_t archiver = 0;
  auto until = Clock::now() + std::chrono::seconds(20);
  while (!archiver && Clock::now() < until && run_.Running()) {
    std::ifstream(archive + ".pid") >> archiver;
    if (!archiver) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(archiver, 0) << "the archiver never ran\n" << run_.ErrorOutput();
  ASSERT_EQ(kill(run_.Pid(), sig), 0);
  ExitInfo info;
  EXPECT_TRUE(run_.WaitExit(std::chrono::seconds(15), info)) << run_.ErrorOutput();
  EXPECT_TRUE(info.exited) << "the program did not end by itself";
  until = Clock::now() + std::chrono::seconds(5);
  while (!ProcessGone(archiver) && Clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(ProcessGone(archiver)) << "the archiver outlived the program";
  if (!ProcessGone(archiver)) kill(archiver, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Shutdown, SignalOnXvfb, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
}  // namespace kestro_xvfb

namespace kestro_xvfb {
namespace {

// Counts the files opened in a folder, as inotify reports them.
class OpenCounter {
 public:
  explicit OpenCounter(const std::string& folder) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_OPEN) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~OpenCounter() {
    if (fd_ >= 0) close(fd_);
  }
  bool Watching() const { return fd_ >= 0; }
  int Count() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; fd_ >= 0 && (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + n;) {
        auto* event = reinterpret_cast<inotify_event*>(p);
        p += sizeof(inotify_event) + event->len;
        if (event->len) ++count_;
      }
    }
    return count_;
  }

 private:
  int fd_ = -1;
  int count_ = 0;
};

// Lists with the PKZIP stand-in of binDir; an archive whose name holds
// "held" only once a release file stands beside it (until then it marks
// itself running).
std::string HeldLister(const std::string& binDir) {
  return "#!/bin/sh\n"
         "for archive; do :; done\n"
         "case \"$archive\" in *held*)\n"
         "  : > \"$archive.running\"\n"
         "  while [ ! -e \"$archive.release\" ]; do sleep 0.02; done;;\n"
         "esac\n"
         "exec \"" + binDir + "/pkzip\" \"$@\"\n";
}

// Waits for a file to exist while the program runs.
bool WaitForFile(const std::string& path, KestroProcess& run) {
  auto until = Clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(path) && Clock::now() < until && run.Running())
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return std::filesystem::exists(path);
}

// The lines of a list box, read from a picture, show the members in
// archive order: as many lines as members, wider lines for longer names.
void ExpectLinesAreTheMembers(const std::vector<InkLine>& lines,
                              const std::vector<std::string>& members, const std::string& what) {
  ASSERT_EQ(lines.size(), members.size()) << what;
  std::vector<size_t> byName(members.size()), byInk(members.size());
  std::iota(byName.begin(), byName.end(), 0);
  std::iota(byInk.begin(), byInk.end(), 0);
  std::sort(byName.begin(), byName.end(),
            [&](size_t a, size_t b) { return members[a].size() < members[b].size(); });
  std::sort(byInk.begin(), byInk.end(), [&](size_t a, size_t b) {
    return lines[a].right - lines[a].left < lines[b].right - lines[b].left;
  });
  EXPECT_EQ(byInk, byName) << what;
}

class TwoProgramsOnXvfb : public KestroOnXvfb {
 protected:
  // Waits for the window of that title and raises it above the other (both
  // programs put their windows in one place).
  bool ShowWindow(const std::string& title) {
    auto until = Clock::now() + std::chrono::seconds(30);
    while (!(window_ = x_.FindViewable(title)) && Clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(window_.has_value()) << "no window titled \"" << title << "\"; windows:"
                                     << Titles();
    return window_.has_value() && x_.Raise(window_->id);
  }

  // Reads the list box of the window of that title until it shows as many
  // lines as members; they must be the members.
  void ExpectListed(const std::string& title, const std::vector<std::string>& members,
                    const std::string& screenshot) {
    ASSERT_TRUE(ShowWindow(title));
    bool shown = WaitForPicture(
        [&](const std::vector<InkLine>& lines) { return lines.size() == members.size(); });
    SaveScreenshot(screenshot);
    EXPECT_TRUE(shown) << title << ": " << Describe();
    ExpectLinesAreTheMembers(lines_, members, title + ": " + Describe());
  }

  // The same for a large archive: its list box full, at an even pitch, of
  // lines as wide as the first members' names, which are of one length.
  void ExpectFullOfLargeMembers(const std::string& title, const std::string& screenshot) {
    ASSERT_TRUE(ShowWindow(title));
    auto full = [this](const std::vector<InkLine>& lines) {
      if (lines.size() < 6) return false;
      int pitch = lines[1].top - lines[0].top;
      int width = lines[0].right - lines[0].left;
      for (size_t i = 1; i + 1 < lines.size(); ++i) {
        if (std::abs(lines[i].top - lines[i - 1].top - pitch) > 1 ||
            std::abs(lines[i].right - lines[i].left - width) > 8)
          return false;
      }
      return pitch > 0 && static_cast<int>(lines.size()) >= listArea_.height / pitch - 1;
    };
    bool shown = WaitForPicture(full);
    SaveScreenshot(screenshot);
    EXPECT_TRUE(shown) << title << ": " << Describe();
  }

  // Closes the window of that title; its program must end by itself with exit code 0.
  void CloseAndExpectCleanEnd(const std::string& title, KestroProcess& run) {
    std::optional<TopWindow> w = x_.FindViewable(title);
    ASSERT_TRUE(w.has_value()) << title;
    ASSERT_TRUE(x_.RequestClose(w->id));
    ExitInfo info;
    bool ended = run.WaitExit(std::chrono::seconds(20), info);
    if (!ended) run.Kill(info);
    EXPECT_TRUE(ended) << title << ": the program did not end within 20 s of its window's close";
    EXPECT_TRUE(WIFEXITED(info.status) && WEXITSTATUS(info.status) == 0)
        << title << ": wait status " << info.status << "\n" << run.ErrorOutput();
  }
};

// Two programs of one user list an archive each at the same time. The
// termination queue's name, which also guards the capture and list files on
// C:, is the user's: while the first one's archiver runs (held here), the
// second finds the queue taken and keeps trying, its window showing
// "Opening h:\second.zip..." and an empty list; then it lists. Each window
// shows its own archive's members. The first archive is large: reading its
// listing and filling its list box take longer than the second program's
// tries are apart, so a second run that took the files before the first had
// read them would show in both lists.
TEST_F(TwoProgramsOnXvfb, BothListAtOnceEachItsOwnArchive) {
  std::string bin = KESTRO_PROGRAM;
  bin.resize(bin.rfind('/'));
  std::string lister = run_.HostDir('H') + "/held";
  std::ofstream(lister) << HeldLister(bin);
  chmod(lister.c_str(), 0755);
  ASSERT_TRUE(run_.WriteProfile({{"Zipper", "H:\\held"}}));
  const std::vector<std::string> secondMembers = {"the second archive's longest name.txt", "b.c",
                                                  "middle sized.h"};
  std::string error;
  std::string first = run_.HostDir('H') + "/first-held.zip";
  std::string second = run_.HostDir('H') + "/second.zip";
  ASSERT_TRUE(MakeLargeZip(first, 100000, error)) << error;
  ASSERT_TRUE(MakeZipWithZip(second, secondMembers, error)) << error;

  OpenCounter queueOpens(run_.Root() + "/queues");
  ASSERT_TRUE(queueOpens.Watching());
  ASSERT_TRUE(run_.Start(KESTRO_PROGRAM, {first}, server_->Display(), error)) << error;
  ASSERT_TRUE(WaitForFile(first + ".running", run_)) << "the first listing never ran\n"
                                                     << run_.ErrorOutput();
  KestroProcess beside(run_, Watch::Events);
  int opensBefore = queueOpens.Count();
  ASSERT_TRUE(beside.Start(KESTRO_PROGRAM, {second}, server_->Display(), error)) << error;
  // Each try for the queue opens its name's lock file; the first program
  // opened it once, before its archiver ran.
  auto until = Clock::now() + std::chrono::seconds(30);
  while (queueOpens.Count() < opensBefore + 3 && Clock::now() < until && beside.Running())
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_GE(queueOpens.Count(), opensBefore + 3) << "the second program never waited for the queue\n"
                                                 << beside.ErrorOutput();
  // Meanwhile its window is there, titled with its archive, with an empty list.
  ASSERT_TRUE(ShowWindow("Cratewise [h:\\second.zip]"));
  bool drawn = WaitForPicture([](const std::vector<InkLine>&) { return true; });
  SaveScreenshot("kestro_two_programs_second_waits");
  ASSERT_TRUE(drawn) << "no list box on the screen";
  EXPECT_TRUE(lines_.empty()) << "listed while the first ran: " << Describe();

  std::ofstream(first + ".release") << "go\n";
  ExpectFullOfLargeMembers("Cratewise [h:\\first-held.zip]", "kestro_two_programs_first");
  ExpectListed("Cratewise [h:\\second.zip]", secondMembers, "kestro_two_programs_second");
  EXPECT_FALSE(x_.FindViewable("Error")) << "an error box is shown; windows:" << Titles();
  CloseAndExpectCleanEnd("Cratewise [h:\\second.zip]", beside);
  CloseAndExpectCleanEnd("Cratewise [h:\\first-held.zip]", run_);
}

}  // namespace
}  // namespace kestro_xvfb
