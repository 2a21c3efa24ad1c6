// DOS sessions as DOSBox runs: the drive map, the command tail, standard
// input, the time limit, exit codes, settings, the missing DOSBox, and no
// DOSBox left behind by a process that was stopped.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dosboxconf.h"
#include "hostfs.h"
#include "testdrives.h"
#include "vdm.h"

namespace {

namespace stdfs = std::filesystem;
using os2p::dos::RunVdm;
using os2p::dos::VdmRequest;

// Reads the bytes as they are. A file that cannot be opened gives an empty string, so a run that
// wrote no report fails in Field's comparison with a readable text.
std::string Read(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Takes the first line that starts with the key and "=". DOS ends lines with CR LF and getline
// strips only the LF, so the CR is dropped first: "TAIL=[x]\r\n" gives "[x]". A missing key gives
// "<no TAIL>", which shows up in the failed expectation.
std::string Field(const std::string& text, const std::string& key) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "<no " + key + ">";
}

// Polls the condition until it holds or the deadline passes.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::seconds limit) {
  // The steady clock keeps the limit right when the wall clock is set. The condition is tested
  // before the deadline, so it gets at least one try.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Whether the process runs (a zombie waiting for its reaper does not).
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The command name stands in parentheses and may itself hold blanks or ')', so the search is for
  // the last one. The state letter is two characters further: in "12 (a) b) Z 1" that is 'Z'. A
  // process already reaped has no stat file and returned false above.
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// GoogleTest builds a new fixture for each test, so the drives and the copied programs are not
// shared between tests.
class DosSession : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    // A skip in SetUp also keeps the test's body from running, so a host without DOSBox reports
    // skipped tests, not failed ones.
    if (!os2p::dos::VdmAvailable(why)) GTEST_SKIP() << why;
    const stdfs::path progs = DOS_TEST_PROGRAMS;
    const stdfs::path c = drives_.HostDir('C');
    stdfs::create_directories(c / "WORK");
    for (const char* name : {"TAILECHO.COM", "HANG.COM"})
      stdfs::copy_file(progs / name, c / "WORK" / name);
  }

  // TAILECHO on C:, reporting into C:\REPORT.TXT.
  VdmRequest Echo(const std::string& inputs) {
    VdmRequest request;
    request.program = "C:\\WORK\\TAILECHO.COM";
    request.inputs = inputs;
    request.environment = {"TAILOUT=C:\\REPORT.TXT"};
    // Far below the 600 second default, so a session that hangs fails the test within a minute.
    request.timeLimitSeconds = 60;
    return request;
  }
  std::string Report() { return Read(stdfs::path(drives_.HostDir('C')) / "REPORT.TXT"); }

  os2p::fs::ScopedTestDrives drives_;
};

TEST_F(DosSession, TheDriveMapIsMountedAndTheTailArrivesUntouched) {
  // shell characters in a tail are the program's, never DOSBox's
  const std::string tail = "-vb C:\\A.zip x>OUT.TXT |y <z %PATH% &w";
  std::string error;
  ASSERT_EQ(RunVdm(Echo(tail), error), 0) << error;
  // The brackets around the tail make a blank lost or added at either end visible.
  EXPECT_EQ(Field(Report(), "TAIL"), "[" + tail + "]");
  EXPECT_EQ(Field(Report(), "SELF"), "C:\\WORK\\TAILECHO.COM");
  // A redirection could write into whatever directory was current, so all folders below the
  // drives' root are searched.
  for (const auto& entry : stdfs::recursive_directory_iterator(drives_.Root()))
    EXPECT_NE(entry.path().filename(), "OUT.TXT") << "a '>' in the tail redirected something";
}

TEST_F(DosSession, ExitCodesComeBackAndTheProgramNeverWaitsForAKey) {
  // 200 does not fit a signed byte: read as one it would come back as -56, which RunVdm's callers
  // would take for a failure.
  for (int code : {0, 3, 200}) {
    VdmRequest request = Echo("x");
    request.environment.push_back("TAILEXIT=" + std::to_string(code));
    request.environment.push_back("TAILREAD=1");
    std::string error;
    EXPECT_EQ(RunVdm(request, error), code) << error;
    EXPECT_EQ(Field(Report(), "READ"), "0") << "standard input is empty";
  }
}

TEST_F(DosSession, ARelativeProgramStartsInTheCurrentDirectory) {
  // Echo leaves the request's directory empty, so MakePlan takes the process's own and joins it
  // with the bare name to "C:\WORK\tailecho.com".
  ASSERT_EQ(os2p::fs::SetCurrentDirectory("C:\\WORK"), 0u);
  VdmRequest request = Echo("rel");
  request.program = "tailecho.com";
  std::string error;
  ASSERT_EQ(RunVdm(request, error), 0) << error;
  EXPECT_EQ(Field(Report(), "SELF"), "C:\\WORK\\TAILECHO.COM");
}

TEST_F(DosSession, ProgramsThatCannotRunOrDoNotEndGiveAClearReason) {
  std::string error;
  VdmRequest missing = Echo("x");
  // Here DOSBox does start. The reason comes from the loader's result, which carries a DOS error
  // instead of an exit code.
  missing.program = "C:\\WORK\\NOSUCH.EXE";
  EXPECT_EQ(RunVdm(missing, error), -1);
  EXPECT_NE(error.find("could not be started"), std::string::npos) << error;

  VdmRequest hang = Echo("x");
  hang.program = "C:\\WORK\\HANG.COM";
  hang.timeLimitSeconds = 2;
  // RunVdm sets error only when it fails, so clearing it makes sure the text checked below comes
  // from this run.
  error.clear();
  EXPECT_EQ(RunVdm(hang, error), -1);
  EXPECT_NE(error.find("did not end within 2 seconds"), std::string::npos) << error;

  // One character above the 126 that MakePlan accepts, so this run is refused before a folder is
  // made or DOSBox is started.
  VdmRequest tooLong = Echo(std::string(127, 'x'));
  error.clear();
  EXPECT_EQ(RunVdm(tooLong, error), -1);
  EXPECT_NE(error.find("too long"), std::string::npos) << error;
}

TEST_F(DosSession, SettingsWithADosboxEquivalentTakeEffect) {
  VdmRequest request = Echo("x");
  request.settings = {"IDLE_SECONDS=1", "XMS_MEMORY_LIMIT=0", "DPMI_DOS_API=AUTO"};
  std::string error;
  ASSERT_EQ(RunVdm(request, error), 0) << error;
  EXPECT_EQ(Field(Report(), "XMS"), "0");
  // The same program without the XMS setting reports XMS present, which shows that the 0 above
  // came from the setting and not from the machine.
  request.settings = {"IDLE_SECONDS=1", "IDLE_SENSITIVITY=50", "DPMI_DOS_API=AUTO"};
  ASSERT_EQ(RunVdm(request, error), 0) << error;
  EXPECT_EQ(Field(Report(), "XMS"), "1");

  // Only the names come back, without their values and in the order given.
  const auto mapped = os2p::dos::MapDosSettings(request.settings);
  EXPECT_TRUE(mapped.dosboxValues.empty());
  EXPECT_EQ(mapped.ignored,
            (std::vector<std::string>{"IDLE_SECONDS", "IDLE_SENSITIVITY", "DPMI_DOS_API"}));

  // the run's configuration says which settings it could not apply
  os2p::dos::VdmPlan plan;
  // No MakePlan runs here, so the letter it would choose is filled in by hand.
  plan.runLetter = 'Y';
  plan.settings = {"IDLE_SECONDS=1", "XMS_MEMORY_LIMIT=0", "DPMI_DOS_API=AUTO"};
  const std::string conf = os2p::dos::DosboxConfig(plan);
  EXPECT_NE(conf.find("not applied: IDLE_SECONDS DPMI_DOS_API\n"), std::string::npos) << conf;
  EXPECT_NE(conf.find("[dos]\nxms=false\n"), std::string::npos) << conf;
}

TEST_F(DosSession, TheUsersOwnDosboxSettingsAreNeitherReadNorWritten) {
  // a user configuration that would turn XMS off and write a file
  const stdfs::path home = stdfs::path(drives_.Root()) / "userhome";
  const stdfs::path conf = home / ".dosbox" / "dosbox-0.74.conf";
  stdfs::create_directories(conf.parent_path());
  // Either trace gives a leak away: the first section would turn the reported XMS to 0, the second
  // would leave USERCONF.TXT on C:.
  const std::string userConf = "[dos]\nxms=false\n[autoexec]\necho x >C:\\USERCONF.TXT\n";
  std::ofstream(conf) << userConf;
  const char* saved = std::getenv("HOME");
  // setenv may invalidate the pointer getenv returned, so the value is copied. After that the
  // pointer only tells whether HOME was set at all.
  const std::string keep = saved ? saved : "";
  setenv("HOME", home.c_str(), 1);
  std::string error;
  const int code = RunVdm(Echo("x"), error);
  // HOME is put back before the first ASSERT, which leaves the test at once and would otherwise
  // pass the changed HOME on to later tests.
  if (saved) setenv("HOME", keep.c_str(), 1); else unsetenv("HOME");

  ASSERT_EQ(code, 0) << error;
  EXPECT_EQ(Field(Report(), "XMS"), "1");
  EXPECT_FALSE(stdfs::exists(stdfs::path(drives_.HostDir('C')) / "USERCONF.TXT"));
  EXPECT_EQ(Read(conf), userConf);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : stdfs::recursive_directory_iterator(home)) ++entries;
  // The two entries are the .dosbox folder and the configuration file written above.
  EXPECT_EQ(entries, 2u) << "nothing new below HOME";
}

// DosStartSession gives no limit of its own: the environment's holds.
TEST_F(DosSession, WithoutALimitOfItsOwnARunKeepsTheEnvironmentsLimit) {
  const char* saved = std::getenv("OS2_DOS_TIMELIMIT");
  const std::string keep = saved ? saved : "";
  setenv("OS2_DOS_TIMELIMIT", "1", 1);
  VdmRequest hang = Echo("x");
  hang.program = "C:\\WORK\\HANG.COM";
  // Zero makes TimeLimit ask SessionTimeLimitSeconds, which reads the variable set above; the
  // message below must therefore name 1 second.
  hang.timeLimitSeconds = 0;
  std::string error;
  const int code = RunVdm(hang, error);
  if (saved) setenv("OS2_DOS_TIMELIMIT", keep.c_str(), 1); else unsetenv("OS2_DOS_TIMELIMIT");
  EXPECT_EQ(code, -1);
  EXPECT_NE(error.find("did not end within 1 seconds"), std::string::npos) << error;
}

TEST_F(DosSession, ATailOfTheFullDosLengthArrivesWhole) {
  // 126 characters is all a program prefix holds; one more is refused
  // (see ProgramsThatCannotRunOrDoNotEndGiveAClearReason).
  std::string tail;
  while (tail.size() < 126) tail += "w" + std::to_string(tail.size()) + " ";
  // Each word carries its own position ("w0 w3 w6 w9 w12 "), so a lost or shifted character
  // changes the text. The loop ends at 130 characters and this cuts the tail to exactly 126.
  tail.resize(126, 'z');
  std::string error;
  ASSERT_EQ(RunVdm(Echo(tail), error), 0) << error;
  EXPECT_EQ(Field(Report(), "TAIL"), "[" + tail + "]");
}

// A program (or a test) that is stopped while its DOS session runs takes
// the session's DOSBox with it, even one whose DOS program never ends.
TEST_F(DosSession, DosboxEndsWithTheProcessThatWaitsForIt) {
  const stdfs::path root = drives_.Root();
  const stdfs::path pidFile = root / "dosbox.pid";
  const stdfs::path wrapper = root / "dosbox-wrapper";
  const char* configured = std::getenv("OS2_DOSBOX");
  const std::string dosbox = configured && *configured ? configured : "dosbox";
  // The shell writes its own process number and then execs DOSBox, which keeps that number. The
  // file thus names the DOSBox process, which the test could not learn otherwise because RunVdm
  // runs in another process.
  std::ofstream(wrapper) << "#!/bin/sh\necho $$ >'" << pidFile.string() << "'\nexec '" << dosbox
                         << "' \"$@\"\n";
  stdfs::permissions(wrapper, stdfs::perms::owner_all);
  // The waiter is killed and never removes its run folder, so that folder is made below the test's
  // own root.
  stdfs::create_directories(root / "tmp");

  VdmRequest hang = Echo("x");
  hang.program = "C:\\WORK\\HANG.COM";
  // Longer than the 30 and 10 second waits below together, so the time limit cannot be what ends
  // DOSBox here.
  hang.timeLimitSeconds = 120;
  const pid_t waiter = fork();
  ASSERT_GE(waiter, 0);
  if (waiter == 0) {
    // Set in the child only, so the test process has nothing to restore.
    setenv("OS2_DOSBOX", wrapper.c_str(), 1);
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    std::string error;
    RunVdm(hang, error);
    // Leaves without running destructors or GoogleTest's teardown, which belong to the parent and
    // its drives.
    _exit(0);
  }

  pid_t dosboxPid = 0;
  const bool started = WaitFor(
      [&] {
        std::ifstream in(pidFile);
        // Fails while the file is missing or still empty, and the next poll tries again.
        if (!(in >> dosboxPid)) return false;
        // the wrapper has become DOSBox itself
        std::error_code ec;
        // The link names the shell until the exec is done. StartDosbox asks for the death signal
        // before its own exec, so once DOSBox shows here the signal is in place.
        const stdfs::path exe = stdfs::read_symlink("/proc/" + std::to_string(dosboxPid) + "/exe", ec);
        return !ec && exe.filename().string().find("dosbox") != std::string::npos;
      },
      std::chrono::seconds(30));
  // SIGKILL gives the waiter no chance to stop DOSBox itself. It is killed and reaped before the
  // ASSERT, so a failed start leaves no waiter behind.
  kill(waiter, SIGKILL);
  int status = 0;
  waitpid(waiter, &status, 0);
  ASSERT_TRUE(started) << "DOSBox did not start";

  // DOSBox was the waiter's child, not this process's, so waitpid cannot watch it and /proc is
  // polled instead.
  const bool ended = WaitFor([&] { return !Running(dosboxPid); }, std::chrono::seconds(10));
  if (!ended) kill(dosboxPid, SIGKILL);
  EXPECT_TRUE(ended) << "DOSBox " << dosboxPid << " outlived the process that waited for it";
}

TEST(DosSessionWithoutDosbox, SaysSoAndStartsNothing) {
  const char* saved = std::getenv("OS2_DOSBOX");
  const std::string keep = saved ? saved : "";
  // A set OS2_DOSBOX rules out the search along PATH, so the test gives the same result on a host
  // that has DOSBox.
  setenv("OS2_DOSBOX", "/nonexistent/dosbox", 1);
  std::string why, error;
  EXPECT_FALSE(os2p::dos::VdmAvailable(why));
  VdmRequest request;
  // The drive need not exist: RunVdm looks for DOSBox before it plans anything.
  request.program = "C:\\ANY.EXE";
  EXPECT_EQ(RunVdm(request, error), -1);
  EXPECT_NE(error.find("DOSBox"), std::string::npos) << error;
  if (saved) setenv("OS2_DOSBOX", keep.c_str(), 1); else unsetenv("OS2_DOSBOX");
}

TEST(DosSessionPlan, TheRunFolderTakesALetterNoDriveUsesAndNeverZ) {
  using os2p::dos::FreeRunLetter;
  // The choice goes down from Y: with Y and X taken it is W. When D to Y are all taken the answer
  // is 0, even though this list leaves A, B and C free, and MakePlan turns that 0 into an error.
  EXPECT_EQ(FreeRunLetter({{'C', "/c"}, {'H', "/h"}}), 'Y');
  EXPECT_EQ(FreeRunLetter({{'C', "/c"}, {'Y', "/y"}, {'X', "/x"}}), 'W');
  std::vector<os2p::dos::VdmMount> all;
  for (char l = 'D'; l <= 'Y'; ++l) all.push_back({l, "/d"});
  EXPECT_EQ(FreeRunLetter(all), 0);
}

TEST(DosSessionPlan, HostTextThatABatchLineWouldMisreadIsKeptOut) {
  EXPECT_TRUE(os2p::dos::MountableHostDir("/home/ann/My Files"));
  for (const char* bad : {"relative", "/a\"b", "/a>b", "/a|b", "/a%b", "/a\nb", ""})
    EXPECT_FALSE(os2p::dos::MountableHostDir(bad)) << bad;

  os2p::dos::VdmPlan plan;
  plan.runLetter = 'Y';
  plan.directory = "C:\\A>B";
  // Only the first entry may reach the batch file. The second holds a redirection, the third has
  // no name, and the fourth would be expanded by the command processor.
  plan.environment = {"GOOD=1", "BAD=x>C:\\F.TXT", "=odd", "PCT=%PATH%"};
  const std::string batch = os2p::dos::RunBatch(plan);
  EXPECT_NE(batch.find("set GOOD=1\r\n"), std::string::npos);
  EXPECT_EQ(batch.find("BAD"), std::string::npos);
  EXPECT_EQ(batch.find("PCT"), std::string::npos);
  EXPECT_EQ(batch.find(">"), std::string::npos);
  // A directory that cannot be written into a batch line falls back to the root of its drive.
  EXPECT_NE(batch.find("C:\r\ncd \\\r\n"), std::string::npos) << batch;
}

}  // namespace
