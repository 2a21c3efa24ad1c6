// Drag and drop between real processes on a private X server, driven with
// the mouse as a user drives it: members dragged out of the real kestro
// window onto a small drop target arrive there as file URLs of the files
// extracted; files dragged from a small drag source onto the window are
// added to the archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "archives.h"
#include "kestro_process.h"
#include "picture_check.h"
#include "test_program.h"
#include "xdisplay.h"
#include "xpointer.h"

namespace dragdrop_xvfb {
namespace {

using kestro_xvfb::Clock;
using kestro_xvfb::InkLine;
using kestro_xvfb::KestroProcess;
using kestro_xvfb::Picture;
using kestro_xvfb::ScreenRect;
using kestro_xvfb::TopWindow;
namespace fs = std::filesystem;

constexpr auto kDeadline = std::chrono::seconds(20);
constexpr int kLeft = 1, kRight = 3;  // X mouse buttons
constexpr uint32_t kKeysymReturn = 0xFF0D;

// The names of an archive's members, sorted, as the real unzip reads them.
std::vector<std::string> ZipNames(const std::string& archive) {
  std::vector<std::string> names;
  FILE* pipe = popen(("unzip -Z1 '" + archive + "' 2>/dev/null").c_str(), "r");
  if (!pipe) return names;
  char line[1024];
  while (fgets(line, sizeof line, pipe)) {
    std::string name = line;
    while (!name.empty() && name.back() == '\n') name.pop_back();
    names.push_back(name);
  }
  pclose(pipe);
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Waits, polling, until condition holds or the deadline passes.
template <typename Condition>
bool WaitFor(Condition condition, Clock::duration deadline = kDeadline) {
  auto until = Clock::now() + deadline;
  while (!condition()) {
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class DragDropOnXvfb : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new kestro_xvfb::XvfbServer;
    if (!server_->Start(1280, 800, serverError_)) {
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
    ASSERT_TRUE(mouse_.Connect(server_->Display(), error)) << error;
  }

  void TearDown() override {
    if (window_) x_.RequestClose(window_->id);
    kestro_xvfb::ExitInfo info;
    if (!run_.WaitExit(std::chrono::seconds(10), info)) run_.Kill(info);
  }

  // Starts kestro on an archive of these members (each holding its own
  // name and a line end) in H:, and waits until its list shows them.
  void StartKestro(const std::vector<std::string>& members,
                   const std::vector<std::pair<std::string, std::string>>& profile) {
    std::string error;
    archive_ = run_.HostDir('H') + "/box.zip";
    ASSERT_TRUE(kestro_xvfb::MakeZipWithZip(archive_, members, error)) << error;
    ASSERT_TRUE(run_.WriteProfile(profile));
    // The pointer away from where the window comes: an entry under it is
    // drawn highlighted, which the reading of the list takes for no line.
    ASSERT_TRUE(mouse_.MoveTo(0, 0));
    ASSERT_TRUE(run_.Start(KESTRO_PROGRAM, {archive_}, server_->Display(), error)) << error;
    ASSERT_TRUE(run_.WaitListed(kDeadline, error)) << error << "\n" << run_.ErrorOutput();
    ASSERT_TRUE(WaitFor([&] { return bool(window_ = x_.FindViewable("Cratewise [h:\\box.zip]")); }))
        << run_.ErrorOutput();
    size_t shown = 0;
    bool listed = WaitFor([&] { return (shown = ShownLines().size()) == members.size(); });
    if (!listed) SaveScreenshot("dragdrop_list_not_shown");
    ASSERT_TRUE(listed) << "the list does not show " << members.size() << " lines but " << shown
                        << "; windows: " << Titles();
  }

  std::string Titles() {
    std::string text;
    for (const TopWindow& w : x_.TopWindows()) {
      if (w.viewable)
        text += " \"" + w.title + "\" " + std::to_string(w.rect.x) + "," + std::to_string(w.rect.y);
    }
    return text;
  }

  // The lines of text the list box shows, in root coordinates.
  std::vector<InkLine> ShownLines() {
    std::string error;
    if (!x_.Grab(x_.ScreenSize(), screen_, error)) return {};
    Picture inWindow = kestro_xvfb::Crop(screen_, window_->rect);
    ScreenRect list = kestro_xvfb::WhiteArea(inWindow);
    if (!list.width) return {};
    std::vector<InkLine> lines = kestro_xvfb::InkLines(inWindow, list);
    for (InkLine& line : lines) {
      line.top += window_->rect.y;
      line.bottom += window_->rect.y;
      line.left += window_->rect.x;
      line.right += window_->rect.x;
    }
    listArea_ = {list.x + window_->rect.x, list.y + window_->rect.y, list.width, list.height};
    return lines;
  }

  void SaveScreenshot(const std::string& name) {
    std::string error;
    if (!x_.Grab(x_.ScreenSize(), screen_, error)) return;
    std::string path = std::string(KESTRO_SCREENSHOT_DIR) + "/" + name + ".png";
    EXPECT_TRUE(kestro_xvfb::SavePng(screen_, path)) << path;
  }

  // Starts kestro on these members, extracting to C:\OUT, and the drop
  // target to the right of its window.
  void StartWithDropTarget(const std::vector<std::string>& members, TestProgram& target) {
    fs::create_directories(run_.HostDir('C') + "/OUT");
    StartKestro(members, {{"ExtractDir", "C:\\OUT"}});
    if (HasFatalFailure()) return;
    const ScreenRect& w = window_->rect;
    StartHelper(target, "drop_target", {w.x + w.width + 40, w.y + 40, 300, 300}, {}, "Drop target");
  }

  // Starts a test program with its window at rect and these further arguments.
  void StartHelper(TestProgram& program, const std::string& name, const ScreenRect& rect,
                   const std::vector<std::string>& more, const std::string& title) {
    std::string error;
    std::string report = run_.Root() + "/" + name + ".report";
    std::vector<std::string> args = {std::to_string(rect.x) + "," + std::to_string(rect.y) + "," +
                                         std::to_string(rect.width) + "," +
                                         std::to_string(rect.height),
                                     report};
    args.insert(args.end(), more.begin(), more.end());
    ASSERT_TRUE(program.Start(std::string(DRAGDROP_TEST_BIN) + "/" + name, args,
                              run_.Environment(DRAGDROP_TEST_BIN, server_->Display()), report,
                              error))
        << error;
    ASSERT_TRUE(program.WaitForLine([](const std::string& l) { return l == "ready"; }, kDeadline))
        << name << " did not start";
    ASSERT_TRUE(WaitFor([&] { return x_.FindViewable(title).has_value(); }));
  }

  void Click(int x, int y, int button) {
    ASSERT_TRUE(mouse_.MoveTo(x, y));
    ASSERT_TRUE(mouse_.Press(button));
    ASSERT_TRUE(mouse_.Release(button));
  }

  // Moves the held pointer toward (x, y) a few pixels at a time, as a hand
  // does, until arrived(): a drag target learns of the pointer only from
  // its moves, and answers each after a while.
  bool DragToward(int x, int y, const std::function<bool()>& arrived) {
    auto until = Clock::now() + kDeadline;
    while (Clock::now() < until) {
      int nx = mouse_.X() + std::clamp(x - mouse_.X(), -12, 12);
      int ny = mouse_.Y() + std::clamp(y - mouse_.Y(), -12, 12);
      if (nx == mouse_.X() && ny == mouse_.Y()) nx += (nx % 2) ? 1 : -1;  // keep moving
      if (!mouse_.MoveTo(nx, ny)) return false;
      if (WaitFor(arrived, std::chrono::milliseconds(30))) return true;
    }
    return false;
  }

  static kestro_xvfb::XvfbServer* server_;
  static std::string serverError_;
  kestro_xvfb::XClient x_;
  XPointer mouse_;
  KestroProcess run_;
  std::optional<TopWindow> window_;
  std::string archive_;
  Picture screen_;
  ScreenRect listArea_;
};

kestro_xvfb::XvfbServer* DragDropOnXvfb::server_ = nullptr;
std::string DragDropOnXvfb::serverError_;

TEST_F(DragDropOnXvfb, MembersDraggedOutArriveAsTheExtractedFiles) {
  const std::vector<std::string> members = {"readme.txt", "docs/guide with blanks.txt",
                                            "install.cmd"};
  TestProgram target;
  StartWithDropTarget(members, target);
  if (HasFatalFailure()) return;
  std::optional<TopWindow> targetWindow = x_.FindViewable("Drop target");
  ASSERT_TRUE(targetWindow);

  // Select the first two members, then press the right button on the list.
  std::vector<InkLine> lines = ShownLines();
  ASSERT_EQ(lines.size(), members.size());
  for (int i : {0, 1}) Click(lines[i].left + 4, (lines[i].top + lines[i].bottom) / 2, kLeft);
  ASSERT_TRUE(mouse_.MoveTo(lines[1].left + 4, (lines[1].top + lines[1].bottom) / 2));
  ASSERT_TRUE(mouse_.Press(kRight));
  std::string out = run_.HostDir('C') + "/OUT";
  ASSERT_TRUE(WaitFor([&] {
    return fs::exists(out + "/readme.txt") && fs::exists(out + "/guide with blanks.txt");
  })) << "the selected members were not extracted\n" << run_.ErrorOutput();

  const ScreenRect& t = targetWindow->rect;
  bool entered = DragToward(t.x + t.width / 2, t.y + t.height / 2, [&] {
    return target.HasLine([](const std::string& l) { return l == "enter"; });
  });
  SaveScreenshot("dragdrop_out_over_target");
  ASSERT_TRUE(entered) << "the drag never reached the drop target";
  DragToward(t.x + t.width / 2, t.y + t.height / 2, [&] {
    return std::abs(mouse_.X() - (t.x + t.width / 2)) < 12 &&
           std::abs(mouse_.Y() - (t.y + t.height / 2)) < 12;
  });
  ASSERT_TRUE(mouse_.Release(kRight));
  ASSERT_TRUE(target.WaitForLine([](const std::string& l) { return l == "dropped"; }, kDeadline))
      << "the drop never came";

  std::vector<std::string> files;
  for (const std::string& line : target.Lines()) {
    if (StartsWith(line, "file ")) files.push_back(line.substr(5));
  }
  ASSERT_EQ(files.size(), 2u) << Joined(target.Lines()) << run_.ErrorOutput();
  EXPECT_EQ(fs::path(files[0]), fs::path(out) / "readme.txt");
  EXPECT_EQ(fs::path(files[1]), fs::path(out) / "guide with blanks.txt");
  // The bytes are the members': each holds its own name.
  EXPECT_EQ(ReadBytes(files[0]), members[0] + "\n");
  EXPECT_EQ(ReadBytes(files[1]), members[1] + "\n");
  EXPECT_FALSE(fs::exists(out + "/install.cmd"));
  EXPECT_TRUE(run_.Running()) << run_.ErrorOutput();
}

// Members dragged out and let go over the window's own list do nothing:
// no Add dialog comes, and the next drag of the window goes out as usual.
TEST_F(DragDropOnXvfb, MembersLetGoOverTheirOwnWindowAreIgnored) {
  const std::vector<std::string> members = {"readme.txt", "install.cmd"};
  TestProgram target;
  StartWithDropTarget(members, target);
  if (HasFatalFailure()) return;
  std::vector<InkLine> lines = ShownLines();
  ASSERT_EQ(lines.size(), members.size());
  int x = lines[0].left + 4, y = (lines[0].top + lines[0].bottom) / 2;
  Click(x, y, kLeft);
  ASSERT_TRUE(mouse_.MoveTo(x, y));
  ASSERT_TRUE(mouse_.Press(kRight));
  std::string out = run_.HostDir('C') + "/OUT";
  ASSERT_TRUE(WaitFor([&] { return fs::exists(out + "/readme.txt"); }))
      << "the selected member was not extracted\n" << run_.ErrorOutput();
  int xOver = listArea_.x + listArea_.width / 2, yOver = listArea_.y + listArea_.height * 3 / 4;
  ASSERT_TRUE(DragToward(xOver, yOver, [&] { return mouse_.X() == xOver && mouse_.Y() == yOver; }));
  ASSERT_TRUE(mouse_.Release(kRight));

  // The window still starts drags, which a dialog of the drop would stop.
  // (The first press that comes within a moment of a drop on the window
  // itself can go astray in the X11 back end: a press that starts nothing
  // is let go and tried again.)
  fs::remove(out + "/readme.txt");
  bool again = WaitFor([&] {
    mouse_.MoveTo(x + 20, y);
    mouse_.Press(kRight);
    if (WaitFor([&] { return fs::exists(out + "/readme.txt"); }, std::chrono::seconds(2)))
      return true;
    mouse_.Release(kRight);
    return false;
  });
  ASSERT_TRUE(again) << "no second drag\n" << run_.ErrorOutput();
  EXPECT_FALSE(x_.FindViewable("Add dropped files").has_value());
  std::optional<TopWindow> targetWindow = x_.FindViewable("Drop target");
  ASSERT_TRUE(targetWindow);
  const ScreenRect& t = targetWindow->rect;
  ASSERT_TRUE(DragToward(t.x + t.width / 2, t.y + t.height / 2, [&] {
    return target.HasLine([](const std::string& l) { return l == "enter"; });
  }));
  ASSERT_TRUE(mouse_.Release(kRight));
  ASSERT_TRUE(target.WaitForLine([](const std::string& l) { return l == "dropped"; }, kDeadline));
  EXPECT_TRUE(target.HasLine([&](const std::string& l) { return l == "file " + out + "/readme.txt"; }))
      << Joined(target.Lines());
  EXPECT_FALSE(x_.FindViewable("Add dropped files").has_value());
}

// Files a drag source offers, dragged with the left button onto the list of
// the real window, are added to its archive through the Add dialog's
// "Add dropped files" form.
TEST_F(DragDropOnXvfb, FilesDroppedOnTheWindowAreAdded) {
  StartKestro({"readme.txt"}, {{"InfoZIP", "1"}});
  if (HasFatalFailure()) return;
  std::string in = run_.HostDir('H') + "/in";
  fs::create_directories(in);
  std::ofstream(in + "/alpha.txt") << "alpha\n";
  std::ofstream(in + "/two words.txt") << "two words\n";
  const ScreenRect& w = window_->rect;
  TestProgram source;
  StartHelper(source, "drag_source", {w.x + w.width + 40, w.y + 40, 200, 200},
              {in + "/alpha.txt", in + "/two words.txt"}, "Drag source");
  if (HasFatalFailure()) return;
  std::optional<TopWindow> sourceWindow = x_.FindViewable("Drag source");
  ASSERT_TRUE(sourceWindow);
  const ScreenRect& s = sourceWindow->rect;
  ASSERT_TRUE(mouse_.MoveTo(s.x + s.width / 2, s.y + s.height / 2));
  ASSERT_TRUE(mouse_.Press(kLeft));
  ASSERT_TRUE(source.WaitForLine([](const std::string& l) { return l == "started"; }, kDeadline));
  ShownLines();
  int x = listArea_.x + listArea_.width / 2, y = listArea_.y + listArea_.height / 2;
  bool accepted = DragToward(x, y, [&] {
    return source.HasLine([](const std::string& l) { return l == "action 1"; });
  });
  SaveScreenshot("dragdrop_in_over_window");
  ASSERT_TRUE(accepted) << "the window never offered to take the files\n" << Joined(source.Lines());
  ASSERT_TRUE(mouse_.Release(kLeft));

  // The Add dialog in its dropped form, with the names; OK adds them.
  std::optional<TopWindow> dialog;
  ASSERT_TRUE(WaitFor([&] { return bool(dialog = x_.FindViewable("Add dropped files")); }))
      << "no \"Add dropped files\" dialog\n" << run_.ErrorOutput();
  SaveScreenshot("dragdrop_in_add_dialog");
  // Typed on the dialog's window as it is when the key goes: one found a
  // moment before may have been replaced by then (the send then fails).
  ASSERT_TRUE(WaitFor([&] {
    dialog = x_.FindViewable("Add dropped files");
    return dialog && x_.PressKey(dialog->id, kKeysymReturn);
  })) << "Enter never reached the dialog";
  std::vector<std::string> wanted = {"alpha.txt", "readme.txt", "two words.txt"};
  std::vector<std::string> seen;
  bool added = WaitFor([&] { return (seen = ZipNames(archive_)) == wanted; });
  EXPECT_TRUE(added) << "the archive holds: " << Joined(seen) << run_.ErrorOutput();
  // The source was told the files were taken, as copies.
  ASSERT_TRUE(source.WaitForLine([](const std::string& l) { return StartsWith(l, "ended"); },
                                 kDeadline));
  EXPECT_TRUE(source.HasLine([](const std::string& l) { return l == "ended 1"; }))
      << Joined(source.Lines());
}

}  // namespace
}  // namespace dragdrop_xvfb
