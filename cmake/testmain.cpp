// The main of every test program: the environment a test run needs, set
// before anything starts, so a test behaves the same under ctest and when
// its program is run by hand.
//
// Tests never touch the user's files: HOME and the XDG directories point into
// the build tree. Qt draws offscreen unless a test brings an X server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#ifndef OS2_TEST_HOME
#define OS2_TEST_HOME "/tmp/os2-test-home"
#endif
#ifndef OS2_TEST_ENVIRONMENT
#define OS2_TEST_ENVIRONMENT ""
#endif

static void SetTestEnvironment() {
  std::string home = OS2_TEST_HOME;
  std::string runtime = home + "/run";
  mkdir(home.c_str(), 0700);
  mkdir(runtime.c_str(), 0700);
  chmod(runtime.c_str(), 0700);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Test programs live apart from the program directory: the command
  // processor and the helpers are the build's.
  setenv("OS2_SYSTEM_DIR", OS2_BIN_DIR, 0);
  // A DOS session in a test ends well before ctest would kill the test.
  setenv("OS2_DOS_TIMELIMIT", "60", 0);
  // Extra "NAME=value" entries of the test, separated by ';'.
  std::string extra = OS2_TEST_ENVIRONMENT;
  size_t start = 0;
  while (start < extra.size()) {
    size_t end = extra.find(';', start);
    if (end == std::string::npos) end = extra.size();
    std::string entry = extra.substr(start, end - start);
    size_t eq = entry.find('=');
    if (eq != std::string::npos) setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
    start = end + 1;
  }
}

int main(int argc, char** argv) {
  SetTestEnvironment();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
