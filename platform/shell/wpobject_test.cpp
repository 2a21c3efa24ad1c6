/*
 * Checks WinCreateObject and the desktop lookup by what they leave on the host file system and in
 * the record of opened folders. The fixture gives each test a desktop folder and a C: drive of its
 * own, and routes the shell's process-wide override and opener to them; teardown empties both
 * settings again. The last test does without the fixture, since an override would hide the lookup
 * through the environment that it is after.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "desktop.h"
#include "os2def.h"
#include "os2shell.h"
#include "testdrives.h"

namespace fs = std::filesystem;

namespace {

class DesktopShadow : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop_ = fs::path(drives_.Root()) / "Desktop";
    fs::create_directories(desktop_);
    // The host names are in mixed case while the first test asks for "extract\sub dir", so finding
    // the folder depends on a lookup that ignores case.
    fs::create_directories(fs::path(drives_.HostDir('C')) / "EXTRACT" / "Sub Dir");
    os2p::shell::SetDesktopDirectory(desktop_.string());
    os2p::shell::ClearOpenedFolders();
    // A lambda that does nothing still counts as an opener, so OpenFolder records the folder and
    // no xdg-open is started.
    os2p::shell::SetFolderOpener([](const std::string&) {});
  }
  void TearDown() override {
    os2p::shell::SetFolderOpener({});
    os2p::shell::SetDesktopDirectory("");
  }
  HOBJECT Shadow(const char* title, const char* setup, ULONG flags = CO_UPDATEIFEXISTS) {
    return WinCreateObject("WPShadow", title, setup, "<WP_DESKTOP>", flags);
  }
  os2p::fs::ScopedTestDrives drives_;
  fs::path desktop_;
};

TEST_F(DesktopShadow, LinkNamedByTitlePointsAtTheFolderAndOpensIt) {
  HOBJECT object = Shadow("Contents of c:\\arc\\test.zip", "SHADOWID=C:\\extract\\sub dir;OPEN=DEFAULT");
  ASSERT_NE(object, 0u);
  // Backslashes and the colon are ordinary characters in a host file name; the title keeps them as
  // they are.
  fs::path link = desktop_ / "Contents of c:\\arc\\test.zip";
  ASSERT_TRUE(fs::is_symlink(link));
  fs::path folder = fs::path(drives_.HostDir('C')) / "EXTRACT" / "Sub Dir";
  EXPECT_TRUE(fs::equivalent(fs::read_symlink(link), folder));
  ASSERT_EQ(os2p::shell::OpenedFolders().size(), 1u);
  EXPECT_TRUE(fs::equivalent(os2p::shell::OpenedFolders()[0], folder));
}

TEST_F(DesktopShadow, ExistingLinkOrFileIsReplacedButADirectoryIsNot) {
  fs::create_directories(fs::path(drives_.HostDir('C')) / "OTHER");
  ASSERT_NE(Shadow("Shadow", "SHADOWID=C:\\OTHER"), 0u);
  ASSERT_NE(Shadow("Shadow", "SHADOWID=C:\\EXTRACT"), 0u);
  EXPECT_TRUE(fs::equivalent(fs::read_symlink(desktop_ / "Shadow"),
                             fs::path(drives_.HostDir('C')) / "EXTRACT"));
  // This flag makes PlaceLink refuse as soon as lstat finds the name, even when it is only a link.
  EXPECT_EQ(Shadow("Shadow", "SHADOWID=C:\\OTHER", CO_FAILIFEXISTS), 0u);

  std::ofstream(desktop_ / "Plain") << "x";
  EXPECT_NE(Shadow("Plain", "SHADOWID=C:\\EXTRACT"), 0u);
  EXPECT_TRUE(fs::is_symlink(desktop_ / "Plain"));

  fs::create_directories(desktop_ / "Mine");
  std::ofstream(desktop_ / "Mine" / "keep.txt") << "keep";
  EXPECT_EQ(Shadow("Mine", "SHADOWID=C:\\EXTRACT"), 0u);
  EXPECT_TRUE(fs::exists(desktop_ / "Mine" / "keep.txt"));
  EXPECT_TRUE(os2p::shell::OpenedFolders().empty());
}

TEST_F(DesktopShadow, RefusedRequestsLeaveTheDesktopAlone) {
  struct Case {
    const char* cls;
    const char* title;
    const char* setup;
    const char* location;
  };
  const Case cases[] = {
      {"WPFolder", "t", "SHADOWID=C:\\EXTRACT;OPEN=DEFAULT", "<WP_DESKTOP>"},
      {"WPShadow", "t", "SHADOWID=C:\\EXTRACT;OPEN=DEFAULT", "<WP_NOWHERE>"},
      {"WPShadow", "t", "OPEN=DEFAULT", "<WP_DESKTOP>"},
      {"WPShadow", "t", "SHADOWID=;OPEN=DEFAULT", "<WP_DESKTOP>"},
      {"WPShadow", "t", "SHADOWID=C:\\NOT HERE;OPEN=DEFAULT", "<WP_DESKTOP>"},
      {"WPShadow", "t", "SHADOWID=Q:\\;OPEN=DEFAULT", "<WP_DESKTOP>"},
      {"WPShadow", "", "SHADOWID=C:\\EXTRACT;OPEN=DEFAULT", "<WP_DESKTOP>"},
      {"WPShadow", "..", "SHADOWID=C:\\EXTRACT;OPEN=DEFAULT", "<WP_DESKTOP>"},
      {"WPShadow", nullptr, "SHADOWID=C:\\EXTRACT;OPEN=DEFAULT", "<WP_DESKTOP>"},
      {"WPShadow", "t", nullptr, "<WP_DESKTOP>"},
  };
  // Each row spoils one argument. Nearly all carry OPEN=DEFAULT, so a folder opened before the
  // checks were through would show in the record below.
  for (const Case& c : cases)
    EXPECT_EQ(WinCreateObject(c.cls, c.title, c.setup, c.location, CO_UPDATEIFEXISTS), 0u)
        << (c.setup ? c.setup : "(null)");
  EXPECT_TRUE(fs::is_empty(desktop_));
  EXPECT_TRUE(os2p::shell::OpenedFolders().empty());
}

TEST_F(DesktopShadow, TitleWithSlashesStaysInTheDesktopAndOpenIsOptional) {
  ASSERT_NE(Shadow("a/../../escape", "SHADOWID=C:\\EXTRACT"), 0u);
  // The three slashes become underscores, so the dots between them no longer climb out of the
  // folder.
  EXPECT_TRUE(fs::is_symlink(desktop_ / "a_.._.._escape"));
  EXPECT_FALSE(fs::exists(fs::path(drives_.Root()) / "escape"));
  EXPECT_TRUE(os2p::shell::OpenedFolders().empty());
}

TEST(DesktopDirectory, FollowsUserDirsThenHome) {
  auto home = fs::temp_directory_path() / ("desk." + std::to_string(getpid()));
  fs::create_directories(home / ".config");
  std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", home.c_str(), 1);
  // With this variable unset, the lookup reads .config under the HOME set above.
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(os2p::shell::DesktopDirectory(), (home / "Desktop").string());
  // The comment line is skipped for lack of the key; then the quotes are stripped and the five
  // characters of $HOME replaced by the test's home.
  std::ofstream(home / ".config" / "user-dirs.dirs")
      << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
  EXPECT_EQ(os2p::shell::DesktopDirectory(), (home / "Schreibtisch").string());
  os2p::shell::SetDesktopDirectory("/elsewhere");
  EXPECT_EQ(os2p::shell::DesktopDirectory(), "/elsewhere");
  os2p::shell::SetDesktopDirectory("");
  setenv("HOME", savedHome.c_str(), 1);
  fs::remove_all(home);
}

}  // namespace
