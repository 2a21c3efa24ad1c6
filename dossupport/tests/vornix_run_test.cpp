// The launcher's run on the host, against the fake DOS: what it writes, the
// order of its handle calls when each step of the redirection fails, the
// batch form, the interrupt vectors and the exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakedos.h"

// Feeds whole command tails to VornixMain and compares what the fake DOS recorded: handle and exec
// calls, screen text, vector state and exit code. The fixture owns the FakeDos and publishes it
// through the global fakeDos, which must be set before Run. Values put into the fake stay there
// across several Run calls, so the looping tests set the fields they depend on again for each
// case.
extern "C" int VornixMain(void);

namespace {

using Calls = std::vector<std::string>;

class VornixRun : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.files = {"C:\\BIN\\PKZIP.EXE", "C:\\BIN\\LH.BAT"};
    fake.env = {{"PATH", "C:\\BIN"}, {"COMSPEC", "C:\\COMMAND.COM"}};
    fake.cwd = {{3, "WORK"}};
    fakeDos = &fake;
  }
  // The fake is a member of the fixture and dies with it, so the global pointer must not outlive
  // the test.
  void TearDown() override { fakeDos = nullptr; }

  // The launcher keeps its argument block in static storage, so successive calls share it;
  // VxSplitWords empties the three texts and sets the word count each time.
  int Run(const std::string& tail) {
    fake.tail = tail;
    return VornixMain();
  }

  FakeDos fake;
};

TEST_F(VornixRun, RedirectionStepsAndEachOfTheirFailures) {
  struct Case {
    // With nextHandle at 5, the created file gets 5 and the duplicate of handle 1 gets 6. Once 5
    // is forced onto 1 it can be closed before the run, and forcing 6 back onto 1 restores the
    // screen. If no duplicate was saved there is no way back, so handle 1 is left alone.
    const char* what;
    bool createFails, dupFails, forceFails;
    Calls calls;
  } cases[] = {
      {"all steps work", false, false, false,
       {"create c:\\fv.cap", "dup 1", "force 5 1", "close 5",
        "exec C:\\BIN\\PKZIP.EXE|-vb C:\\A.zip ", "force 6 1", "close 6"}},
      {"the capture file cannot be made", true, false, false,
       {"create c:\\fv.cap", "exec C:\\BIN\\PKZIP.EXE|-vb C:\\A.zip "}},
      {"handle 1 cannot be duplicated", false, true, false,
       {"create c:\\fv.cap", "dup 1", "close 5", "exec C:\\BIN\\PKZIP.EXE|-vb C:\\A.zip "}},
      {"handle 1 cannot be forced", false, false, true,
       {"create c:\\fv.cap", "dup 1", "force 5 1", "close 6", "close 5",
        "exec C:\\BIN\\PKZIP.EXE|-vb C:\\A.zip "}},
  };
  for (const Case& c : cases) {
    fake.calls.clear();
    fake.nextHandle = 5;
    fake.createFails = c.createFails;
    fake.dupFails = c.dupFails;
    fake.forceFails = c.forceFails;
    fake.handle1Redirected = false;
    Run("pkzip -vb C:\\A.zip c:\\fv.cap");
    EXPECT_EQ(fake.calls, c.calls) << c.what;
    EXPECT_FALSE(fake.handle1Redirected) << c.what << ": handle 1 is the screen again";
  }
}

TEST_F(VornixRun, EchoLinesReachTheScreenBeforeTheRun) {
  Run("PKZIP.EXE -vb C:\\A.zip c:\\fv.cap");
  EXPECT_EQ(fake.screen,
            "PgmName = PKZIP.EXE\r\nCmdLine = -vb C:\\A.zip \r\nCapture = c:\\fv.cap\r\n");
  // PKZIP.EXE lies only along PATH, where .EXE.COM and the like are tried
  for (const std::string& call : fake.calls) EXPECT_NE(call.rfind("exec", 0), 0u) << call;
}

TEST_F(VornixRun, BatchArchiversRunUnderComspecWithTheirOutputCaptured) {
  Run("lh L C:\\A.lzh /sio c:\\fv.cap");
  EXPECT_EQ(fake.calls, (Calls{"create c:\\fv.cap", "dup 1", "force 5 1", "close 5",
                               "exec C:\\COMMAND.COM|/C C:\\BIN\\LH.BAT L C:\\A.lzh /sio ",
                               "force 6 1", "close 6"}));
}

TEST_F(VornixRun, AnArchiverNotFoundRunsNothingAndLeavesTheCaptureFileAlone) {
  // A child status of 0 ensures that the 255 comes from NOT_FOUND, FFFFh cut to its low byte.
  fake.execStatus = 0;
  EXPECT_EQ(Run("PKZIP.EXE -vb C:\\A.zip c:\\fv.cap") & 0xFF, 255);
  EXPECT_EQ(fake.calls, Calls{}) << "neither a capture file nor a run";
  EXPECT_NE(fake.screen.find("Capture = c:\\fv.cap\r\n"), std::string::npos);
}

TEST_F(VornixRun, TheSystemHasTheVectorsWhileTheChildRuns) {
  fake.vectorsGiven = false;
  Run("pkzip -vb C:\\A.zip c:\\fv.cap");
  EXPECT_TRUE(fake.vectorsGivenDuringExec);
  EXPECT_FALSE(fake.vectorsGiven) << "taken back after the run";
}

TEST_F(VornixRun, ExitCodes) {
  struct Case {
    // The usage row has three words where four are needed, so it returns 0 before its status of 3
    // can matter.
    const char* tail;
    unsigned status;
    int exitCode;
  } cases[] = {
      {"pkzip -vb C:\\A.zip c:\\fv.cap", 0x0000, 0},
      {"pkzip -vb C:\\A.zip c:\\fv.cap", 0x0003, 3},
      {"pkzip -vb C:\\A.zip c:\\fv.cap", 0x0100, 0},  // ended by Ctrl-C: the low byte
      {"nosuch -vb C:\\A.zip c:\\fv.cap", 0x0003, 255},
      {"pkzip -vb c:\\fv.cap", 0x0003, 0},            // usage
  };
  for (const Case& c : cases) {
    fake.execStatus = c.status;
    EXPECT_EQ(Run(c.tail) & 0xFF, c.exitCode) << c.tail << " status " << c.status;
  }
}

}  // namespace
