// VORNIX under DOSBox, with the DOS test programs built in the tree:
// TAILECHO (shows its tail, its own path and the divide-error vector, ends
// with TAILEXIT), MEMFREE (largest free block) and ARCBAT.BAT. Most checks
// share one DOSBox run: a batch file on C: runs them all and leaves its
// results in C:\OUT for the test to read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "vdm.h"

namespace {

namespace stdfs = std::filesystem;
using os2p::dos::RunVdm;
using os2p::dos::VdmRequest;

std::string Read(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const stdfs::path& path, const std::string& text) {
  stdfs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A line "KEY=value" of a program's output, without its line end.
std::string Field(const std::string& text, const std::string& key) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "<no " + key + ">";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

class VornixDos : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    if (!os2p::dos::VdmAvailable(why)) return;
    available_ = true;
    drive_ = stdfs::temp_directory_path() /
             ("vornix-test-" + std::to_string(::getpid()));
    stdfs::remove_all(drive_);
    const stdfs::path progs = DOS_TEST_PROGRAMS;
    stdfs::create_directories(drive_ / "OUT");
    stdfs::create_directories(drive_ / "WORK");
    stdfs::create_directories(drive_ / "TOOLS");
    stdfs::create_directories(drive_ / "X.BAT");
    stdfs::copy_file(progs / "TAILECHO.COM", drive_ / "TOOLS" / "TAILECHO.COM");
    stdfs::copy_file(progs / "MEMFREE.COM", drive_ / "TOOLS" / "MEMFREE.COM");
    stdfs::copy_file(progs / "TAILECHO.COM", drive_ / "WORK" / "LOCAL.COM");
    stdfs::copy_file(progs / "TAILECHO.COM", drive_ / "X.BAT" / "ARCX.COM");
    stdfs::copy_file(progs / "ARCBAT.BAT", drive_ / "WORK" / "ARCBAT.BAT");
  }
  static void TearDownTestSuite() {
    if (!drive_.empty()) stdfs::remove_all(drive_);
  }
  void SetUp() override {
    if (!available_) GTEST_SKIP() << "DOSBox is not installed";
  }

  static VdmRequest Request(const std::string& program, const std::string& inputs) {
    VdmRequest request;
    request.program = program;
    request.inputs = inputs;
    request.directory = "C:\\WORK";
    request.environment = {"PATH=C:\\TOOLS;C:\\X.BAT"};
    request.mounts = {{'C', drive_.string()}, {'P', OS2_BIN_DIR}};
    request.timeLimitSeconds = 60;
    return request;
  }

  // Runs every line of the batch in one DOSBox session.
  static void RunBatch(const std::vector<std::string>& lines) {
    std::string text = "@echo off\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    Write(drive_ / "CHECKS.BAT", text);
    std::string error;
    const int code = RunVdm(Request("C:\\CHECKS.BAT", ""), error);
    ASSERT_GE(code, 0) << error;
  }

  static stdfs::path Out(const std::string& name) { return drive_ / "OUT" / name; }

  static inline bool available_ = false;
  static inline stdfs::path drive_;
};

const std::string kLongName(85, 'N');
// 79 characters of a valid path before the cut, something else after it.
const std::string kCutCapture = "C:\\OUT\\" + [] {
  std::string dots;
  for (int i = 0; i < 34; ++i) dots += ".\\";
  return dots;
}() + "CUT7" + ".TXTEXTRA";

class VornixDosChecks : public VornixDos {
 protected:
  static void SetUpTestSuite() {
    VornixDos::SetUpTestSuite();
    if (!available_) return;
    RunBatch({
        "P:\\VORNIX.EXE >C:\\OUT\\USAGE0.TXT",
        "P:\\VORNIX.EXE ARC ONE C:\\OUT\\CAP.TXT >C:\\OUT\\USAGE3.TXT",
        "TAILECHO >C:\\OUT\\DIRECT.TXT",
        "P:\\VORNIX.EXE TAILECHO -vb C:\\A.zip C:\\OUT\\CAP1.TXT >C:\\OUT\\ECHO1.TXT",
        "P:\\VORNIX.EXE local x y C:\\OUT\\CAP2.TXT >C:\\OUT\\ECHO2.TXT",
        "P:\\VORNIX.EXE TAILECHO.COM a b C:\\OUT\\CAP3.TXT >C:\\OUT\\ECHO3.TXT",
        "P:\\VORNIX.EXE ARCBAT L C:\\A.lzh /sio C:\\OUT\\CAP4.TXT >C:\\OUT\\ECHO4.TXT",
        "P:\\VORNIX.EXE ARCX p q C:\\OUT\\CAP5.TXT >C:\\OUT\\ECHO5.TXT",
        "P:\\VORNIX.EXE " + kLongName + " x y C:\\OUT\\CAP6.TXT >C:\\OUT\\ECHO6.TXT",
        "P:\\VORNIX.EXE TAILECHO a b " + kCutCapture + " >C:\\OUT\\ECHO7.TXT",
        "P:\\VORNIX.EXE TAILECHO -aaaaaaaaa -bbbbbbbbb -ccccccccc -ddddddddd -eeeeeeeee "
        "-fffffffff -ggggggggg -hhhhhhhhh C:\\OUT\\CAP8.TXT",
        "P:\\VORNIX.EXE TAILECHO a b C:\\NODIR\\CAP9.TXT >C:\\OUT\\ECHO9.TXT",
        "MEMFREE >C:\\OUT\\MEM0.TXT",
        "P:\\VORNIX.EXE MEMFREE x y C:\\OUT\\MEM1.TXT",
        // last: the session has no command processor to name from here on
        "SET COMSPEC=",
        "P:\\VORNIX.EXE ARCBAT a b C:\\OUT\\CAP10.TXT >C:\\OUT\\ECHO10.TXT",
        "ECHO after >C:\\OUT\\AFTER10.TXT",
        // an .EXE along PATH: the launcher itself, which gets too few words
        "SET PATH=C:\\TOOLS;P:\\",
        "P:\\VORNIX.EXE vornix a b C:\\OUT\\CAP11.TXT >C:\\OUT\\ECHO11.TXT",
    });
  }
};

TEST_F(VornixDosChecks, FewerThanFourWordsGiveTheUsageText) {
  const std::vector<std::string> usage = {
      "VORNIX Cratewise DOS support program", "Usage:",
      "VORNIX <archiver> [options] file [files] <capture_file>"};
  EXPECT_EQ(Lines(Read(Out("USAGE0.TXT"))), usage);
  EXPECT_EQ(Lines(Read(Out("USAGE3.TXT"))), usage);
  EXPECT_FALSE(stdfs::exists(Out("CAP.TXT"))) << "nothing may run after the usage text";
}

TEST_F(VornixDosChecks, EchoLinesThenTheArchiverRunsByItsFullPathWithOutputCaptured) {
  EXPECT_EQ(Lines(Read(Out("ECHO1.TXT"))),
            (std::vector<std::string>{"PgmName = TAILECHO", "CmdLine = -vb C:\\A.zip ",
                                      "Capture = C:\\OUT\\CAP1.TXT"}));
  const std::string captured = Read(Out("CAP1.TXT"));
  EXPECT_EQ(Field(captured, "TAIL"), "[-vb C:\\A.zip ]");
  EXPECT_EQ(Field(captured, "SELF"), "C:\\TOOLS\\TAILECHO.COM");
  EXPECT_EQ(Field(captured, "FCB1").substr(0, 4), "[-VB");
  // the divide-error vector is the system's own while the archiver runs
  EXPECT_EQ(Field(captured, "INT0"), Field(Read(Out("DIRECT.TXT")), "INT0"));
}

TEST_F(VornixDosChecks, ARelativeLowerCaseNameIsFoundHereAndRunUpperCase) {
  EXPECT_EQ(Field(Read(Out("CAP2.TXT")), "SELF"), "C:\\WORK\\LOCAL.COM");
}

TEST_F(VornixDosChecks, ANameWithItsExtensionIsNotLookedForAlongPath) {
  EXPECT_EQ(Lines(Read(Out("ECHO3.TXT"))).size(), 3u);
  EXPECT_FALSE(stdfs::exists(Out("CAP3.TXT")));
}

TEST_F(VornixDosChecks, BatchArchiversRunUnderTheCommandProcessorWithOutputCaptured) {
  const std::string captured = Read(Out("CAP4.TXT"));
  EXPECT_NE(captured.find("BATCH L C:\\A.lzh /sio"), std::string::npos) << captured;
  // ".BAT" in a directory name sends the program through it as well: the
  // command processor hands it a tail that starts with a blank
  EXPECT_EQ(Field(Read(Out("CAP5.TXT")), "SELF"), "C:\\X.BAT\\ARCX.COM");
  EXPECT_EQ(Field(Read(Out("CAP5.TXT")), "TAIL").substr(0, 2), "[ ");
}

TEST_F(VornixDosChecks, PartsAreEchoedWholeAndCutTo79CharactersBeforeUse) {
  EXPECT_EQ(Lines(Read(Out("ECHO6.TXT")))[0], "PgmName = " + kLongName);
  EXPECT_FALSE(stdfs::exists(Out("CAP6.TXT")));

  EXPECT_EQ(Lines(Read(Out("ECHO7.TXT")))[2], "Capture = " + kCutCapture);
  EXPECT_TRUE(stdfs::exists(Out("CUT7"))) << "the capture name is cut after 79 characters";

  const std::string params =
      "-aaaaaaaaa -bbbbbbbbb -ccccccccc -ddddddddd -eeeeeeeee -fffffffff -ggggggggg -hhhhhhhhh ";
  EXPECT_EQ(Field(Read(Out("CAP8.TXT")), "TAIL"), "[" + params.substr(0, 79) + "]");
}

TEST_F(VornixDosChecks, ACaptureFileThatCannotBeMadeLeavesTheOutputOnTheScreen) {
  const std::vector<std::string> lines = Lines(Read(Out("ECHO9.TXT")));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(Field(Read(Out("ECHO9.TXT")), "TAIL"), "[a b ]");
  EXPECT_FALSE(stdfs::exists(drive_ / "NODIR"));
}

TEST_F(VornixDosChecks, ABatchArchiverWithoutComspecRunsNothingAndTheLauncherEnds) {
  EXPECT_EQ(Lines(Read(Out("ECHO10.TXT"))),
            (std::vector<std::string>{"PgmName = ARCBAT", "CmdLine = a b ",
                                      "Capture = C:\\OUT\\CAP10.TXT"}));
  EXPECT_EQ(Read(Out("CAP10.TXT")).find("BATCH"), std::string::npos);
  EXPECT_TRUE(stdfs::exists(Out("AFTER10.TXT"))) << "the session went on after the launcher";
}

TEST_F(VornixDosChecks, ABareNameIsFoundAsAnExeAlongPath) {
  EXPECT_EQ(Lines(Read(Out("ECHO11.TXT")))[0], "PgmName = vornix");
  EXPECT_EQ(Lines(Read(Out("CAP11.TXT"))),
            (std::vector<std::string>{"VORNIX Cratewise DOS support program", "Usage:",
                                      "VORNIX <archiver> [options] file [files] <capture_file>"}));
}

// The launcher keeps its image, its data and an 8 KiB stack; everything
// else stays free for the archiver. What the child misses compared with a
// direct start is that block and the launcher's copy of the environment.
TEST_F(VornixDosChecks, TheArchiverFindsTheRestOfConventionalMemoryFree) {
  const long direct = std::stol(Field(Read(Out("MEM0.TXT")), "FREE"));
  const long underLauncher = std::stol(Field(Read(Out("MEM1.TXT")), "FREE"));
  const std::string exe = Read(stdfs::path(OS2_BIN_DIR) / "Vornix.exe");
  ASSERT_GE(exe.size(), 32u);
  EXPECT_EQ(exe.substr(0, 2), "MZ") << "DOS loads Vornix.exe as an EXE by its header";
  auto word = [&](size_t at) {
    return static_cast<unsigned char>(exe[at]) | (static_cast<unsigned char>(exe[at + 1]) << 8);
  };
  const long imageParas = (static_cast<long>(exe.size()) - 32 + 15) / 16;
  const long launcherParas = 0x10 + imageParas + word(10);  // prefix, image, minimum allocation
  EXPECT_EQ(word(10), word(12)) << "the header asks for no more than the minimum";
  const long environmentParas = 512 / 16;  // generous for the session's environment
  const long mcbParas = 2;
  EXPECT_GT(direct, underLauncher);
  EXPECT_LE(direct - underLauncher, launcherParas + environmentParas + mcbParas)
      << "direct " << direct << ", under the launcher " << underLauncher;
  EXPECT_LE(launcherParas * 16, 8192 + 16 * 1024) << "code, data and stack only";
}

// Exit codes need a run each: the DOS session reports the program's code.
TEST_F(VornixDos, ExitCodeIsTheArchiversOr255WhenNotFoundOr0AfterUsage) {
  struct Case {
    const char* inputs;
    const char* exitEnv;
    int code;
  } cases[] = {
      {"TAILECHO a b C:\\OUT\\E1.TXT", "TAILEXIT=7", 7},
      {"NOSUCH a b C:\\OUT\\E2.TXT", "TAILEXIT=7", 255},
      {"TAILECHO a C:\\OUT\\E3.TXT", "TAILEXIT=7", 0},
  };
  for (const Case& c : cases) {
    VdmRequest request = Request("P:\\VORNIX.EXE", c.inputs);
    request.environment.push_back(c.exitEnv);
    std::string error;
    EXPECT_EQ(RunVdm(request, error), c.code) << c.inputs << ": " << error;
  }
  EXPECT_TRUE(stdfs::exists(Out("E1.TXT")));
  EXPECT_FALSE(stdfs::exists(Out("E2.TXT"))) << "no capture file when nothing is found";
}

}  // namespace
