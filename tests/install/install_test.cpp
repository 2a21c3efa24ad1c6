// The program installed as a user installs it: `cmake --install` into a
// fresh prefix, which is then moved, and run with the source and build
// trees hidden (a private mount namespace lays an empty file system over
// them), from a fresh home with no drive map of its own. It must find its
// program directory, helpers and archivers beside its executable.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "archives.h"
#include "picture_check.h"
#include "process.h"
#include "xdisplay.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace install_test {
namespace {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The folder of this test binary's source and build trees, resolved.
std::vector<std::string> TreesToHide() {
  std::vector<std::string> trees{fs::canonical(OS2_SOURCE_DIR).string()};
  std::string build = fs::canonical(BUILD_DIR).string();
  if (build.rfind(trees[0] + "/", 0) != 0) trees.push_back(build);
  return trees;
}

class InstalledProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/cratewise-install-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::path staged = root_ / "staged";
    Finished install = RunToEnd(
        {CMAKE_COMMAND_PATH, "--install", BUILD_DIR, "--prefix", staged.string()}, Environ());
    ASSERT_TRUE(install.ExitedWith(0)) << install.out << install.err;
    // Moved as a whole after installing: nothing may point at the old place.
    prefix_ = root_ / "moved" / "opt";
    fs::create_directories(prefix_.parent_path());
    fs::rename(staged, prefix_);
    home_ = root_ / "home";
    fs::create_directories(home_);
    fs::create_directories(root_ / "run");
    chmod((root_ / "run").c_str(), 0700);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  static std::vector<std::string> Environ() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    return env;
  }

  // A user's environment: a fresh home, no drive map, no system directory,
  // no offscreen platform; DISPLAY only when given.
  std::vector<std::string> UserEnvironment(const std::string& display = "") const {
    std::vector<std::string> env{"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8",
                                 "HOME=" + home_.string(),
                                 "XDG_RUNTIME_DIR=" + (root_ / "run").string()};
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    return env;
  }

  // The command that runs the installed program with the trees hidden, from
  // the home folder (this test's working directory is hidden too).
  std::vector<std::string> Hidden(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{
        "unshare", "--mount", "--", "/bin/sh", "-c",
        "while [ \"$1\" != -- ]; do mount -t tmpfs none \"$1\" || exit 99; shift; done; "
        "shift; cd \"$HOME\" && exec \"$@\"",
        "sh"};
    for (const std::string& tree : TreesToHide()) argv.push_back(tree);
    argv.push_back("--");
    argv.push_back((prefix_ / "bin" / "kestro").string());
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }

  fs::path DataDir() const { return home_ / ".local/share/kestro"; }

  fs::path root_, prefix_, home_;
};

TEST_F(InstalledProgram, TreeHoldsTheProgramDirectoryAndWhatADesktopNeeds) {
  const char* files[] = {
      "lib/cratewise/kestro",      "lib/cratewise/cmd",        "lib/cratewise/pkzip",
      "lib/cratewise/pkunzip",     "lib/cratewise/zip2exe",    "lib/cratewise/lh",
      "lib/cratewise/SE.EXE",      "lib/cratewise/Vornix.exe", "lib/cratewise/Kestro.hlp",
      "share/applications/cratewise.desktop",
      "share/icons/hicolor/32x32/apps/cratewise.png",
      "share/icons/hicolor/64x64/apps/cratewise.png",
      "share/icons/hicolor/128x128/apps/cratewise.png",
      "share/man/man1/kestro.1"};
  for (const char* file : files) {
    EXPECT_TRUE(fs::is_regular_file(prefix_ / file)) << file;
  }
  // bin/kestro is a relative link, so it survives the move.
  ASSERT_TRUE(fs::is_symlink(prefix_ / "bin/kestro"));
  EXPECT_EQ(fs::read_symlink(prefix_ / "bin/kestro"), fs::path("../lib/cratewise/kestro"));
  EXPECT_TRUE(fs::equivalent(prefix_ / "bin/kestro", prefix_ / "lib/cratewise/kestro"));
}

TEST_F(InstalledProgram, DesktopEntryValidatesAndOffersBothArchiveTypes) {
  fs::path entry = prefix_ / "share/applications/cratewise.desktop";
  Finished check = RunToEnd({"desktop-file-validate", entry.string()}, Environ());
  EXPECT_TRUE(check.ExitedWith(0)) << check.out << check.err;
  EXPECT_EQ(check.out + check.err, "") << "hints and warnings count too";

  std::string text = ReadText(entry);
  const char* lines[] = {"Name=Cratewise\n", "GenericName=Archive Manager\n",
                         "Exec=kestro %f\n", "Icon=cratewise\n",
                         "MimeType=application/zip;application/x-lha;\n",
                         "StartupWMClass=kestro\n"};
  for (const char* line : lines) EXPECT_NE(text.find(line), std::string::npos) << line;
}

// The theme's icons are the program's own 32 by 32 icon, pixel for pixel,
// and renderings of it at two and four times the size.
TEST_F(InstalledProgram, IconsAreTheProgramsIconAtEachSize) {
  QImage original(PROGRAM_ICON_XPM);
  ASSERT_FALSE(original.isNull());
  original = original.convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(original.size(), QSize(32, 32));
  for (int size : {32, 64, 128}) {
    std::string name = std::to_string(size) + "x" + std::to_string(size);
    QImage icon(QString::fromStdString(
        (prefix_ / "share/icons/hicolor" / name / "apps/cratewise.png").string()));
    ASSERT_FALSE(icon.isNull()) << name;
    ASSERT_EQ(icon.size(), QSize(size, size)) << name;
    icon = icon.convertToFormat(QImage::Format_ARGB32);
    int scale = size / 32, differing = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        if (icon.pixel(x, y) != original.pixel(x / scale, y / scale)) ++differing;
    EXPECT_EQ(differing, 0) << name;
  }
}

struct Question {
  const char* arg;
  const char* expectedStart;
};

// Answered on standard output, exit 0, no window: so no display is needed.
TEST_F(InstalledProgram, HelpAndVersionAreAnsweredWithoutADisplay) {
  const Question questions[] = {{"--help", "Usage: kestro [ARCHIVE]\n"},
                                {"--version", "kestro (Cratewise) 2.0\n"}};
  for (const Question& q : questions) {
    Finished run = RunToEnd(Hidden({q.arg}), UserEnvironment());
    EXPECT_TRUE(run.ExitedWith(0)) << q.arg << ": status " << run.status << "\n" << run.err;
    EXPECT_EQ(run.out.rfind(q.expectedStart, 0), 0u) << q.arg << ": " << run.out;
    EXPECT_EQ(run.err, "") << q.arg;
  }
  EXPECT_FALSE(fs::exists(DataDir() / "program/Kestro.ini")) << "a question starts nothing";
}

// Without a display, none named or one named that cannot be reached: one
// line on standard error that says so, exit 1, with or without an archive.
TEST_F(InstalledProgram, WithoutADisplayItSaysSoInOneLineAndFails) {
  std::string archive = (home_ / "a.zip").string();
  std::ofstream(archive) << "PK";
  for (const char* display : {"", ":4999"}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{archive}}) {
      Finished run = RunToEnd(Hidden(args), UserEnvironment(display));
      std::string what = std::string("DISPLAY=\"") + display + "\", " + std::to_string(args.size()) + " args";
      EXPECT_TRUE(run.ExitedWith(1)) << what << ": status " << run.status << "\n" << run.err;
      EXPECT_EQ(run.out, "") << what;
      ASSERT_FALSE(run.err.empty()) << what;
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ": more than one line:\n" << run.err;
      EXPECT_NE(run.err.find("DISPLAY"), std::string::npos) << what << ": " << run.err;
    }
  }
}

// The whole road on a private X server: the moved tree, the build out of
// reach, a fresh home: the archive is listed by the installed stand-in
// archivers through the installed command processor, and the window
// carries the class the desktop entry names.
TEST_F(InstalledProgram, MovedTreeListsAnArchiveWithTheBuildOutOfReach) {
  kestro_xvfb::XvfbServer server;
  std::string error;
  ASSERT_TRUE(server.Start(800, 600, error)) << error;
  kestro_xvfb::XClient x;
  ASSERT_TRUE(x.Connect(server.Display(), error)) << error;

  // A profile already there, so the first-start dialogs stay away.
  fs::create_directories(DataDir() / "program");
  std::ofstream(DataDir() / "program/Kestro.ini") << "; OS/2 private profile\n[Kestro]\n;end\n";
  const std::vector<std::string> members = {"one.txt", "a longer second name.txt", "3"};
  std::string archive = (home_ / "Set.zip").string();
  ASSERT_TRUE(kestro_xvfb::MakeZipWithZip(archive, members, error)) << error;

  Running run;
  std::string errFile = (root_ / "stderr.txt").string();
  ASSERT_TRUE(run.Start(Hidden({archive}), UserEnvironment(server.Display()), errFile));
  const std::string title = "Cratewise [h:\\set.zip]";
  std::optional<kestro_xvfb::TopWindow> window;
  std::vector<kestro_xvfb::InkLine> lines;
  auto until = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < until && run.Alive()) {
    if ((window = x.FindViewable(title))) {
      kestro_xvfb::Picture screen;
      ASSERT_TRUE(x.Grab(window->rect, screen, error)) << error;
      kestro_xvfb::ScreenRect list = kestro_xvfb::WhiteArea(screen);
      lines = list.width ? kestro_xvfb::InkLines(screen, list) : lines;
      if (lines.size() == members.size()) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(window.has_value()) << "no window titled " << title << "\n" << ReadText(errFile);
  EXPECT_EQ(lines.size(), members.size()) << ReadText(errFile);
  // Listing done: the capture and list files on the private drive are gone.
  EXPECT_TRUE(fs::is_directory(DataDir() / "drive_c"));
  EXPECT_FALSE(fs::exists(DataDir() / "drive_c/fv.cap")) << ReadText(DataDir() / "drive_c/fv.cap");
  EXPECT_FALSE(fs::exists(DataDir() / "drive_c/fv.lst"));

  std::ostringstream id;
  id << window->id;
  Finished wmClass = RunToEnd({"xprop", "-display", server.Display(), "-id", id.str(), "WM_CLASS"},
                              Environ());
  EXPECT_EQ(wmClass.out, "WM_CLASS(STRING) = \"kestro\", \"kestro\"\n") << wmClass.err;

  ASSERT_TRUE(x.RequestClose(window->id));
  int status = 0;
  EXPECT_TRUE(run.WaitEnd(20, status)) << "did not end after its window was closed";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "status " << status << "\n" << ReadText(errFile);
}

}  // namespace
}  // namespace install_test
