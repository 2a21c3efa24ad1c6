#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "child_process.h"
#include "host_session.h"
#include "hostfs.h"
#include "os2.h"
#include "session_hook.h"
#include "testdrives.h"

namespace {

using os2p::testing::ReadHostFile;

constexpr char kQueue[] = "\\QUEUES\\SESSIONS.QUE";

// The drive map of a test plus its helper programs on PATH.
struct SessionTest : ::testing::Test {
  os2p::fs::ScopedTestDrives drives;
  HQUEUE hq = 0;
  void SetUp() override {
    os2p::testing::PutTestProgramsOnPath(TEST_PROGRAM_DIR);
    ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO | QUE_CONVERT_ADDRESS, kQueue), NO_ERROR);
  }
  void TearDown() override { EXPECT_EQ(DosCloseQueue(hq), NO_ERROR); }
};

STARTDATA RelatedChild(PCSZ program, PCSZ inputs, PCSZ termQ = kQueue) {
  STARTDATA sd;
  std::memset(&sd, 0, sizeof sd);
  sd.Length = STARTDATA_LENGTH_FULL;
  sd.Related = SSF_RELATED_CHILD;
  sd.FgBg = SSF_FGBG_BACK;
  sd.PgmTitle = "test";
  sd.PgmName = program;
  sd.PgmInputs = inputs;
  sd.TermQ = termQ;
  sd.PgmControl = SSF_CONTROL_INVISIBLE;
  return sd;
}

std::map<std::string, std::string> Report(const std::string& path) {
  std::map<std::string, std::string> out;
  std::string text = ReadHostFile(path), line;
  for (char c : text) {
    if (c != '\n') {
      line += c;
      continue;
    }
    size_t eq = line.find('=');
    out[line.substr(0, eq)] += (out.count(line.substr(0, eq)) ? "|" : "") + line.substr(eq + 1);
    line.clear();
  }
  return out;
}

struct End {
  APIRET rc;
  ULONG cb;
  USHORT session;
  USHORT result;
  ULONG request;
};

End ReadEnd(HQUEUE hq) {
  REQUESTDATA request{};
  ULONG cb = 0;
  PVOID data = nullptr;
  BYTE priority;
  End end{};
  end.rc = DosReadQueue(hq, &request, &cb, &data, 0, DCWW_WAIT, &priority, 0);
  end.cb = cb;
  end.request = request.ulData;
  if (end.rc == NO_ERROR && cb == 4) {
    std::memcpy(&end.session, data, 2);
    std::memcpy(&end.result, static_cast<char*>(data) + 2, 2);
  }
  return end;
}

// A related child runs in the background: stdin empty, no terminal, none of
// our descriptors, our drive map, the current directory; its end and exit
// code arrive in the termination queue.
TEST_F(SessionTest, HostChildIsolatedAndItsEndQueued) {
  drives.WriteFile('C', "WORK/keep", "");
  ASSERT_EQ(os2p::fs::SetCurrentDirectory("C:\\WORK"), NO_ERROR);
  int leaked = open("/dev/null", O_RDONLY);  // deliberately without close-on-exec
  ASSERT_GT(leaked, 2);

  std::string report = drives.Root() + "/probe.txt";
  // Read as a host program's C run-time library reads its argument text.
  std::string inputs = report + " 7 \"two words\" plain say\\\"hi\\\" C:\\DIR\\";
  STARTDATA sd = RelatedChild("SESSION_PROBE.EXE", inputs.c_str());
  ULONG session = 0;
  PID pid = 0;
  ASSERT_EQ(DosStartSession(&sd, &session, &pid), NO_ERROR);
  EXPECT_GT(pid, 0u);

  End end = ReadEnd(hq);
  ASSERT_EQ(end.rc, NO_ERROR);
  EXPECT_EQ(end.request, 0u);
  EXPECT_EQ(end.cb, 4u);
  EXPECT_EQ(end.session, session);
  EXPECT_EQ(end.result, 7);
  close(leaked);

  auto probe = Report(report);
  EXPECT_EQ(probe["stdin_null"], "1");
  EXPECT_EQ(probe["extra_fds"], "");
  EXPECT_EQ(probe["has_tty"], "0");
  char* expectedCwd = realpath((drives.HostDir('C') + "/WORK").c_str(), nullptr);
  ASSERT_NE(expectedCwd, nullptr);
  EXPECT_EQ(probe["cwd"], expectedCwd);
  free(expectedCwd);
  EXPECT_NE(probe["drives"].find(drives.HostDir('C')), std::string::npos);
  EXPECT_EQ(probe["arg"], "two words|plain|say\"hi\"|C:\\DIR\\");
}

// Whether a process of this machine has the argument on its command line.
bool ProcessWithArgument(const std::string& argument) {
  for (auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string cmdline = ReadHostFile(entry.path().string() + "/cmdline");
    for (size_t start = 0; start < cmdline.size();) {
      size_t end = cmdline.find('\0', start);
      if (end == std::string::npos) end = cmdline.size();
      if (cmdline.compare(start, end - start, argument) == 0) return true;
      start = end + 1;
    }
  }
  return false;
}

// A stopped session ends with everything it started: the command processor
// and the program it runs. The end still reaches the termination queue, and
// a reader that did not wait learns of it through its semaphore.
TEST_F(SessionTest, StoppedSessionEndsWithItsWholeProcessGroup) {
  std::string never = drives.Root() + "/never-" + std::to_string(getpid());
  std::string inputs = "/C WAIT_FOR_FILE.EXE " + never;
  STARTDATA sd = RelatedChild("CMD.EXE", inputs.c_str());
  ULONG session = 0;
  PID pid = 0;
  ASSERT_EQ(DosStartSession(&sd, &session, &pid), NO_ERROR);
  // The program below the command processor is running before the stop.
  auto running = [&] { return ProcessWithArgument(never); };
  for (int i = 0; i < 500 && !running(); ++i) DosSleep(10);
  ASSERT_TRUE(running());

  HEV hev = 0;
  ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
  REQUESTDATA request{};
  ULONG cb = 0;
  PVOID data = nullptr;
  EXPECT_EQ(DosReadQueue(hq, &request, &cb, &data, 0, DCWW_NOWAIT, nullptr, hev),
            ERROR_QUE_EMPTY);
  EXPECT_EQ(DosWaitEventSem(hev, 0), ERROR_TIMEOUT);

  ASSERT_EQ(DosStopSession(STOP_SESSION_SPECIFIED, session), NO_ERROR);
  EXPECT_EQ(DosWaitEventSem(hev, 30000), NO_ERROR);
  End end = ReadEnd(hq);
  ASSERT_EQ(end.rc, NO_ERROR);
  EXPECT_EQ(end.session, session);
  EXPECT_EQ(end.result, 128 + SIGTERM);  // not the program's own end after 60 s
  for (int i = 0; i < 500 && running(); ++i) DosSleep(10);
  EXPECT_FALSE(running());
  EXPECT_EQ(DosCloseEventSem(hev), NO_ERROR);

  // Ended sessions, and ones that never were, cannot be stopped.
  EXPECT_EQ(DosStopSession(STOP_SESSION_SPECIFIED, session), ERROR_SMG_INVALID_SESSION_ID);
  EXPECT_EQ(DosStopSession(7, session), ERROR_INVALID_PARAMETER);
}

// A host program that never ends is stopped at the time limit DOS sessions
// have, with its whole group, and says why on standard error.
TEST_F(SessionTest, AHostSessionIsStoppedAtTheTimeLimit) {
  std::string never = drives.Root() + "/limit-" + std::to_string(getpid());
  std::string inputs = "/C WAIT_FOR_FILE.EXE " + never;
  STARTDATA sd = RelatedChild("CMD.EXE", inputs.c_str());
  const char* saved = std::getenv("OS2_SESSION_TIMELIMIT");
  std::string keep = saved ? saved : "";
  setenv("OS2_SESSION_TIMELIMIT", "1", 1);
  testing::internal::CaptureStderr();
  ULONG session = 0;
  PID pid = 0;
  APIRET started = DosStartSession(&sd, &session, &pid);
  if (saved) setenv("OS2_SESSION_TIMELIMIT", keep.c_str(), 1); else unsetenv("OS2_SESSION_TIMELIMIT");
  ASSERT_EQ(started, NO_ERROR);
  End end = ReadEnd(hq);
  std::string said = testing::internal::GetCapturedStderr();
  ASSERT_EQ(end.rc, NO_ERROR);
  EXPECT_EQ(end.session, session);
  EXPECT_EQ(end.result, 128 + SIGTERM) << "not the program's own end after 60 s";
  EXPECT_NE(said.find("CMD.EXE did not end within 1 seconds and was stopped"), std::string::npos)
      << said;
  auto running = [&] { return ProcessWithArgument(never); };
  for (int i = 0; i < 500 && running(); ++i) DosSleep(10);
  EXPECT_FALSE(running()) << "the program below the command processor";
}

TEST(EventSem, PostsAreCountedUntilReset) {
  HEV hev = 0;
  ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
  EXPECT_EQ(DosWaitEventSem(hev, SEM_IMMEDIATE_RETURN), ERROR_TIMEOUT);
  ULONG cPosts = 9;
  EXPECT_EQ(DosResetEventSem(hev, &cPosts), ERROR_ALREADY_RESET);
  EXPECT_EQ(cPosts, 0u);
  EXPECT_EQ(DosPostEventSem(hev), NO_ERROR);
  EXPECT_EQ(DosPostEventSem(hev), ERROR_ALREADY_POSTED);
  EXPECT_EQ(DosWaitEventSem(hev, SEM_INDEFINITE_WAIT), NO_ERROR);
  EXPECT_EQ(DosResetEventSem(hev, &cPosts), NO_ERROR);
  EXPECT_EQ(cPosts, 2u);
  // Posted from another thread while this one waits.
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, [](THREADPARAM p) { DosPostEventSem(HEV(p)); },
                            THREADPARAM(hev), CREATE_READY, 65536),
            NO_ERROR);
  EXPECT_EQ(DosWaitEventSem(hev, 30000), NO_ERROR);
  DosWaitThread(&tid, DCWW_WAIT);
  EXPECT_EQ(DosCloseEventSem(hev), NO_ERROR);
  EXPECT_EQ(DosPostEventSem(hev), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosCreateEventSem("\\SEM32\\X", &hev, 0, FALSE), ERROR_INVALID_PARAMETER);
}

TEST_F(SessionTest, RefusalsAndTheObjectBuffer) {

  char object[8];
  std::memset(object, '#', sizeof object);
  STARTDATA missing = RelatedChild("C:\\NOWHERE\\ARCHIVER.EXE", "");
  missing.ObjectBuffer = object;
  missing.ObjectBuffLen = 5;
  EXPECT_EQ(DosStartSession(&missing, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  EXPECT_STREQ(object, "C:\\N");  // cut to the buffer, never past it
  EXPECT_EQ(object[5], '#');

  STARTDATA noQueue = RelatedChild("session_probe", "", "\\QUEUES\\NOBODY.QUE");
  EXPECT_EQ(DosStartSession(&noQueue, nullptr, nullptr), ERROR_QUE_NAME_NOT_EXIST);
  STARTDATA badType = RelatedChild("session_probe", "");
  badType.SessionType = SSF_TYPE_PDD;
  EXPECT_EQ(DosStartSession(&badType, nullptr, nullptr), ERROR_SMG_INVALID_PROGRAM_TYPE);
  STARTDATA shortBlock = RelatedChild("session_probe", "");
  shortBlock.Length = 10;
  EXPECT_EQ(DosStartSession(&shortBlock, nullptr, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosStartSession(nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
}

// The command processor gets its argument text exactly, also when it is
// longer than the host takes in one argument.
TEST_F(SessionTest, CommandProcessorGetsVeryLongTextWhole) {
  std::string record = drives.Root() + "/args";
  setenv("RECORDER_OUT", record.c_str(), 1);
  std::string words;
  std::vector<std::string> expected;
  for (int i = 0; i < 20000; ++i) {
    expected.push_back("member" + std::to_string(i) + ".txt");
    words += " " + expected.back();
  }
  std::string inputs = "/C \"recorder" + words + " > c:\\fv.cap\"";
  ASSERT_GT(inputs.size(), 200000u);

  STARTDATA sd = RelatedChild("CMD.EXE", inputs.c_str());
  ASSERT_EQ(DosStartSession(&sd, nullptr, nullptr), NO_ERROR);
  End end = ReadEnd(hq);
  ASSERT_EQ(end.rc, NO_ERROR);
  EXPECT_EQ(end.result, 0);
  unsetenv("RECORDER_OUT");

  std::string got = ReadHostFile(record);
  std::string want;
  for (auto& w : expected) want += w + '\0';
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
  EXPECT_EQ(ReadHostFile(drives.HostDir('C') + "/fv.cap"), "recorded 20000\n");
}

}  // namespace
