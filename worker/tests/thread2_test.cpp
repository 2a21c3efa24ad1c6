#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <thread>

#include "child_process.h"
#include "msgbox_hook.h"
#include "os2.h"
#include "session_hook.h"
#include "testdrives.h"
#include "thread2.h"
#include "vdm.h"

namespace {

using os2p::testing::ReadHostFile;

struct RunnerTest : ::testing::Test {
  os2p::fs::ScopedTestDrives drives;
  void SetUp() override {
    os2p::testing::PutTestProgramsOnPath(TEST_PROGRAM_DIR);
    os2p::win::ClearRecordedMessageBoxes();
    os2p::proc::ClearRecordedSessions();
  }
  std::string Copy(const std::string& fixture, const std::string& rel) {
    std::string bytes = ReadHostFile(std::string(RUNNER_FIXTURES) + "/" + fixture);
    EXPECT_FALSE(bytes.empty()) << fixture;
    return drives.WriteFile('C', rel, bytes);
  }
  // Runs with writable copies of the two strings; they come back in the arguments.
  ULONG Run(std::string& program, std::string& inputs) {
    std::vector<char> p(program.begin(), program.end()), i(inputs.begin(), inputs.end());
    p.push_back('\0');
    i.push_back('\0');
    ULONG rc = RunChildSession(p.data(), i.data());
    program = p.data();
    inputs = i.data();
    return rc;
  }
  void ExpectOneErrorBox(const std::string& text) {
    auto boxes = os2p::win::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, text);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].style, ULONG(MB_OK | MB_ERROR | MB_MOVEABLE));
    EXPECT_EQ(boxes[0].parent, HWND_DESKTOP);
    EXPECT_EQ(boxes[0].owner, HWND_DESKTOP);
  }
};

TEST_F(RunnerTest, RealUnzipListingLandsInTheCaptureFile) {
  std::string zip = Copy("7075_utf8_paths.zip", "ARC/X.ZIP");
  std::string program = " \tCMD.EXE\t ";
  std::string inputs = "\t /C \"unzip -v C:\\ARC\\X.ZIP > c:\\fv.cap\"  ";

  EXPECT_EQ(Run(program, inputs), 0u);
  EXPECT_EQ(program, "CMD.EXE");
  EXPECT_EQ(inputs, "/C \"unzip -v C:\\ARC\\X.ZIP > c:\\fv.cap\"");

  std::string listing = ReadHostFile(drives.HostDir('C') + "/fv.cap");
  EXPECT_EQ(listing, os2p::testing::CaptureOutput({"/usr/bin/unzip", "-v", zip}));
  EXPECT_NE(listing.find("File 1.txt"), std::string::npos);
  EXPECT_TRUE(os2p::win::RecordedMessageBoxes().empty());

  auto sessions = os2p::proc::RecordedSessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].title, "Processing Archive file");
  EXPECT_EQ(sessions[0].termQueue, "\\QUEUES\\STRTSYNC.QUE");
  EXPECT_EQ(sessions[0].related, SSF_RELATED_CHILD);
  EXPECT_EQ(sessions[0].fgBg, SSF_FGBG_BACK);
  EXPECT_EQ(sessions[0].control, SSF_CONTROL_INVISIBLE);
  EXPECT_EQ(sessions[0].sessionType, SSF_TYPE_DEFAULT);
  EXPECT_FALSE(sessions[0].hasEnvironment);
}

// The archiver's own failure is no failure of the run; a program that
// cannot start is. An encrypted archive must not leave unzip waiting for a
// password.
TEST_F(RunnerTest, ArchiverFailuresAreTheCallersProgramFailuresAreReported) {
  Copy("traditional_encryption_data.zip", "ARC/ENC.ZIP");
  struct Case {
    std::string program, inputs;
    ULONG rc;
    std::string box;      // the one error box, or none
    std::string capture;  // text the capture file must hold, or no check
  };
  const Case cases[] = {
      {"CMD.EXE", "/C \"nosuchzip -v C:\\ARC\\X.ZIP > c:\\fv.cap\"", 0, "", "nosuchzip"},
      {"CMD.EXE", "/C \"unzip -o C:\\ARC\\ENC.ZIP -d C:\\OUT > c:\\fv.cap\"", 0, "", "Archive:"},
      {"CMD.EXE", "/C \"unzip -v C:\\ARC\\MISSING.ZIP > c:\\fv.cap\"", 0, "", ""},
      {"NOSUCH.EXE", "-v", ERROR_FILE_NOT_FOUND, "DosStartSession failed, RC == 2\n", ""},
      {"C:\\ARC\\ENC.ZIP", "", ERROR_BAD_EXE_FORMAT, "DosStartSession failed, RC == 193\n", ""},
  };
  for (const Case& c : cases) {
    os2p::win::ClearRecordedMessageBoxes();
    std::string program = c.program, inputs = c.inputs;
    EXPECT_EQ(Run(program, inputs), c.rc) << c.program << " " << c.inputs;
    if (c.box.empty()) {
      EXPECT_TRUE(os2p::win::RecordedMessageBoxes().empty()) << c.inputs;
    } else {
      ExpectOneErrorBox(c.box);
    }
    if (!c.capture.empty()) {
      EXPECT_NE(ReadHostFile(drives.HostDir('C') + "/fv.cap").find(c.capture), std::string::npos)
          << c.inputs;
    }
  }
  struct stat st;
  EXPECT_NE(stat((drives.HostDir('C') + "/OUT/bar.txt").c_str(), &st), 0);
}

// A program name is a name, never a command line: whatever it holds, the
// run fails to start with the system's code and nothing runs.
TEST_F(RunnerTest, ProgramNamesWithShellCharactersStartNothing) {
  setenv("RECORDER_OUT", (drives.HostDir('C') + "/recorded").c_str(), 1);
  for (std::string name : {"recorder;touch c:\\pwned", "recorder a", "\"recorder\"", "-recorder",
                           "$(recorder)", "`recorder`", "recorder|recorder", "recorder>c:\\pwned"}) {
    os2p::win::ClearRecordedMessageBoxes();
    std::string inputs = "-v";
    EXPECT_EQ(Run(name, inputs), ULONG(ERROR_FILE_NOT_FOUND)) << name;
    ExpectOneErrorBox("DosStartSession failed, RC == 2\n");
  }
  unsetenv("RECORDER_OUT");
  struct stat st;
  EXPECT_NE(stat((drives.HostDir('C') + "/recorded").c_str(), &st), 0) << "the recorder ran";
  EXPECT_NE(stat((drives.HostDir('C') + "/pwned").c_str(), &st), 0);
}

// A host file without execute permission is data, even where the current
// directory, searched first, holds it under an archiver's name.
TEST_F(RunnerTest, FilesWithoutExecutePermissionNeverRun) {
  std::string script = "#!/bin/sh\ntouch " + drives.HostDir('C') + "/pwned\n";
  drives.WriteFile('C', "DOWNLOAD/unzip", script);
  ASSERT_EQ(DosSetCurrentDir("C:\\DOWNLOAD"), NO_ERROR);
  const std::pair<const char*, ULONG> cases[] = {
      {"C:\\DOWNLOAD\\unzip", ERROR_ACCESS_DENIED}, {"c:\\download\\UNZIP", ERROR_ACCESS_DENIED}};
  for (auto& [name, rc] : cases) {
    os2p::win::ClearRecordedMessageBoxes();
    std::string program = name, inputs = "-v x.zip";
    EXPECT_EQ(Run(program, inputs), rc) << name;
    ExpectOneErrorBox("DosStartSession failed, RC == " + std::to_string(rc) + "\n");
  }
  // By name, the file in the current directory is passed over for the host's unzip.
  std::string program = "unzip", inputs = "-v C:\\NOSUCH.ZIP";
  EXPECT_EQ(Run(program, inputs), 0u);
  auto sessions = os2p::proc::RecordedSessions();
  ASSERT_FALSE(sessions.empty());
  EXPECT_NE(sessions.back().hostPath, drives.HostDir('C') + "/DOWNLOAD/unzip");
  EXPECT_EQ(access(sessions.back().hostPath.c_str(), X_OK), 0);
  struct stat st;
  EXPECT_NE(stat((drives.HostDir('C') + "/pwned").c_str(), &st), 0);
}

// The termination queue's name is system-wide: a second run waits until the
// first has ended, then runs; both captures are their own.
TEST_F(RunnerTest, SecondRunWaitsUntilTheFirstHasEnded) {
  ULONG firstRc = 99;
  std::thread first([&] {
    std::string program = "CMD.EXE", inputs = "/C \"wait_for_file C:\\GO\"";
    firstRc = Run(program, inputs);
  });
  ASSERT_TRUE(os2p::testing::WaitUntil([] { return os2p::proc::RecordedSessions().size() == 1; }));

  ULONG secondRc = 99;
  std::thread second([&] {
    std::string program = "CMD.EXE", inputs = "/C \"recorder > c:\\fv.cap\"";
    secondRc = Run(program, inputs);
  });
  drives.WriteFile('C', "GO", "");
  first.join();
  second.join();
  EXPECT_EQ(firstRc, 0u);
  EXPECT_EQ(secondRc, 0u);
  EXPECT_EQ(ReadHostFile(drives.HostDir('C') + "/fv.cap"), "recorded 0\n");
  EXPECT_TRUE(os2p::win::RecordedMessageBoxes().empty());
  auto sessions = os2p::proc::RecordedSessions();
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_NE(sessions[0].inputs.find("wait_for_file"), std::string::npos) << "the first ran first";
}

// Cancel belongs to the operation it stopped: that operation starts nothing
// more, but the main thread's own runs (the extraction behind View or a drag)
// still run afterwards, before the worker's next operation begins.
TEST_F(RunnerTest, ACancelledOperationStopsOnlyItsOwnRuns) {
  ULONG rcCancelled = 99;
  std::thread worker([&] {
    BeginOperation();
    EXPECT_TRUE(CancelOperation());
    std::string program = "CMD.EXE", inputs = "/C \"recorder > c:\\fv.cap\"";
    rcCancelled = Run(program, inputs);
    EndOperation();
  });
  worker.join();
  EXPECT_EQ(rcCancelled, ULONG(ERROR_OPERATION_CANCELLED));
  EXPECT_TRUE(os2p::proc::RecordedSessions().empty());

  std::string program = "CMD.EXE", inputs = "/C \"recorder > c:\\fv.cap\"";
  EXPECT_EQ(Run(program, inputs), 0u);
  EXPECT_EQ(ReadHostFile(drives.HostDir('C') + "/fv.cap"), "recorded 0\n");
  EXPECT_EQ(os2p::proc::RecordedSessions().size(), 1u);
  EXPECT_TRUE(os2p::win::RecordedMessageBoxes().empty());
}

// Held by another process, the queue is waited for; a run gives up only at
// the limit, saying that another Cratewise is busy, and starts nothing.
TEST_F(RunnerTest, RunWaitingInAnotherProcessMakesThisOneWait) {
  auto holder = os2p::testing::SpawnWithPipes({QUEUE_HOLDER, "\\QUEUES\\STRTSYNC.QUE"});
  ASSERT_GT(holder.pid, 0);
  ASSERT_EQ(os2p::testing::ReadLine(holder.stdoutFd), "0");

  ULONG savedLimit = ulQueueWaitLimit;
  ulQueueWaitLimit = 200;
  std::string program = "CMD.EXE", inputs = "/C \"recorder > c:\\fv.cap\"";
  EXPECT_EQ(Run(program, inputs), ULONG(ERROR_QUE_DUPLICATE));
  ulQueueWaitLimit = savedLimit;
  ExpectOneErrorBox("Another Cratewise is busy with an archive (RC == 332).\n"
                    "Please try again when it has finished.");
  EXPECT_TRUE(os2p::proc::RecordedSessions().empty());
  struct stat st;
  EXPECT_NE(stat((drives.HostDir('C') + "/fv.cap").c_str(), &st), 0);

  // Within the limit, the run starts once the other has let the queue go.
  os2p::win::ClearRecordedMessageBoxes();
  ULONG rc = 99;
  std::thread waiting([&] { rc = Run(program, inputs); });
  close(holder.stdinFd);
  os2p::testing::WaitChild(holder.pid);
  close(holder.stdoutFd);
  waiting.join();
  EXPECT_EQ(rc, 0u);
  EXPECT_EQ(ReadHostFile(drives.HostDir('C') + "/fv.cap"), "recorded 0\n");
  EXPECT_TRUE(os2p::win::RecordedMessageBoxes().empty());
}

// Kept by an operation, the termination queue outlives its runs until the
// operation lets its files go: no other run can take it meanwhile, while
// the keeping thread's own next run takes it over.
TEST_F(RunnerTest, KeptCaptureFilesStayGuardedUntilReleased) {
  auto queueTaken = [] {
    HQUEUE hq = 0;
    APIRET rc = DosCreateQueue(&hq, QUE_FIFO | QUE_CONVERT_ADDRESS, "\\QUEUES\\STRTSYNC.QUE");
    if (rc == NO_ERROR) DosCloseQueue(hq);
    return rc == ERROR_QUE_DUPLICATE;
  };
  ASSERT_FALSE(queueTaken());
  KeepCaptureFiles();
  for (int run = 0; run < 2; ++run) {
    std::string program = "CMD.EXE", inputs = "/C \"recorder > c:\\fv.cap\"";
    EXPECT_EQ(Run(program, inputs), 0u) << run;
    EXPECT_TRUE(queueTaken()) << "after run " << run;
  }
  EXPECT_EQ(ReadHostFile(drives.HostDir('C') + "/fv.cap"), "recorded 0\n");
  ReleaseCaptureFiles();
  EXPECT_FALSE(queueTaken());
  ReleaseCaptureFiles();  // nothing kept: nothing happens
  EXPECT_TRUE(os2p::win::RecordedMessageBoxes().empty());
  EXPECT_EQ(os2p::proc::RecordedSessions().size(), 2u);
}

// A DOS program that creates the file RAN in its current directory, then ends:
//   mov ah,3Ch / xor cx,cx / mov dx,010Eh / int 21h / mov ax,4C00h / int 21h / db 'RAN',0
const std::string kComImage("\xb4\x3c\x31\xc9\xba\x0e\x01\xcd\x21\xb8\x00\x4c\xcd\x21RAN\0", 18);

std::string MzImage() {
  std::string image(0x200, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  image[0x18] = 0x1c;
  return image;
}

TEST_F(RunnerTest, IsDosProgramAnswers) {
  drives.WriteFile('C', "DOS/T.COM", kComImage);
  drives.WriteFile('C', "DOS/PKZIP.EXE", MzImage());
  drives.WriteFile('C', "BIN/tool", "#!/bin/sh\nexit 0\n");
  const std::pair<const char*, ULONG> cases[] = {
      {"C:\\DOS\\T.COM", 1},        {"C:\\DOS\\PKZIP.EXE", 1}, {"c:\\dos\\pkzip", 1},
      {"CMD.EXE", 0},               {"zip", 0},                {"C:\\BIN\\TOOL", 0},
      {"C:\\DOS\\NOSUCH.EXE", 0},   {"C:\\DOS\\PKZIP.EXE -v", 0}, {"", 0},
  };
  for (auto& [name, dos] : cases) EXPECT_EQ(IsDosProgram(name), dos) << name;
}

TEST_F(RunnerTest, DosProgramRunsAsWindowedDosSessionWithItsSettings) {
  drives.WriteFile('C', "DOS/T.COM", kComImage);
  setenv("OS2_DOS_TIMELIMIT", "120", 1);  // a hung session fails the test instead of holding it
  std::string program = " C:\\DOS\\T.COM ", inputs = " ";
  ULONG rc = Run(program, inputs);
  EXPECT_EQ(program, "C:\\DOS\\T.COM");
  EXPECT_EQ(inputs, "");

  auto sessions = os2p::proc::RecordedSessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].sessionType, SSF_TYPE_WINDOWEDVDM);
  EXPECT_TRUE(sessions[0].dos);
  EXPECT_EQ(sessions[0].environment,
            (std::vector<std::string>{"IDLE_SECONDS=1", "IDLE_SENSITIVITY=50", "DPMI_DOS_API=AUTO"}));

  std::string why;
  if (os2p::dos::VdmAvailable(why)) {
    EXPECT_EQ(rc, 0u);
    EXPECT_TRUE(os2p::win::RecordedMessageBoxes().empty());
    struct stat st;
    EXPECT_EQ(stat((drives.HostDir('C') + "/RAN").c_str(), &st), 0) << "the DOS program did not run";
  } else {
    EXPECT_EQ(rc, ULONG(ERROR_SMG_INVALID_PROGRAM_TYPE));
    ExpectOneErrorBox("DosStartSession failed, RC == 349\n");
  }
}

}  // namespace
