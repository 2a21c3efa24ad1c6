#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "hostfs.h"
#include "testdrives.h"

namespace {

using os2p::testing::ReadHostFile;

const std::string kCmd = std::string(OS2_BIN_DIR) + "/cmd";

struct CmdTest : ::testing::Test {
  os2p::fs::ScopedTestDrives drives;
  std::string record;

  void SetUp() override {
    os2p::testing::PutTestProgramsOnPath(TEST_PROGRAM_DIR);
    for (const std::string& entry : os2p::fs::ChildEnvironment()) {
      size_t eq = entry.find('=');
      setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
    }
    record = drives.Root() + "/recorded";
    setenv("RECORDER_OUT", record.c_str(), 1);
    unsetenv("RECORDER_EXIT");
  }
  void TearDown() override { unsetenv("RECORDER_OUT"); }

  // The command processor started the way a person starts it from a shell.
  int Run(const std::vector<std::string>& words) {
    std::vector<std::string> argv{kCmd};
    argv.insert(argv.end(), words.begin(), words.end());
    unlink(record.c_str());
    return os2p::testing::RunToEnd(argv);
  }
  int Run(const std::string& text) { return Run(std::vector<std::string>{text}); }

  std::vector<std::string> Recorded() const {
    std::vector<std::string> args;
    std::string all = ReadHostFile(record), word;
    for (char c : all) {
      if (c == '\0') {
        args.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    return args;
  }
  bool Exists(char drive, const std::string& rel) const {
    struct stat st;
    return stat((drives.HostDir(drive) + "/" + rel).c_str(), &st) == 0;
  }
  // A file of C: as the DOS side sees it (names match in any case).
  std::string CHost(const std::string& rel) const {
    std::string dos = "C:\\" + rel, host;
    os2p::fs::ToHostPath(dos.c_str(), host);
    return host;
  }
  std::string C(const std::string& rel) const { return ReadHostFile(CHost(rel)); }
  // "{C}" and "{H}" stand for the host folders of those drives.
  std::string Host(std::string text) const {
    for (char d : {'C', 'H'}) {
      std::string mark = std::string("{") + d + "}";
      for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, 3, drives.HostDir(d));
    }
    return text;
  }
};

TEST_F(CmdTest, WordsRedirectionAndPaths) {
  drives.WriteFile('C', "Data/File.TXT", "x");
  drives.WriteFile('C', "My Files/A B.ZIP", "x");
  struct Case {
    std::string line;
    std::vector<std::string> args;
    std::string capture;  // expected content of C:\out.txt, "" for none
  };
  const Case cases[] = {
      {"/C \"recorder a b > c:\\out.txt\"", {"a", "b"}, "recorded 2\n"},
      {"/c recorder a   b > C:\\OUT.TXT", {"a", "b"}, "recorded 2\n"},
      {"  /C   \"Recorder.EXE \"x  y\" z > c:\\out.txt\"  ", {"x  y", "z"}, "recorded 2\n"},
      // Characters a shell would act on, quoted and unquoted, arrive as they are.
      {"/C \"recorder \"a;b\" \"c|d\" \"e&f\" \"$(touch c:\\pwned)\" \"`touch c:\\pwned`\" \"g>h\" "
       "\"i<j\" > c:\\out.txt\"",
       {"a;b", "c|d", "e&f", "$(touch c:\\pwned)", "`touch c:\\pwned`", "g>h", "i<j"}, "recorded 7\n"},
      {"/C \"recorder a;touch b|c&&d $(id) `id` g>h <i ; > c:\\out.txt\"",
       {"a;touch", "b|c&&d", "$(id)", "`id`", "g>h", "<i", ";"}, "recorded 7\n"},
      // A quoted ">" is a word, not a redirection.
      {"/C \"recorder a \">\" c:\\out.txt\"", {"a", ">", "{C}/out.txt"}, ""},
      {"/C \"recorder C:\\DATA\\FILE.txt c:\\newdir\\ D:\\x C:rel \"C:\\my files\\a b.zip\" /sio -d\" "
       "> c:\\out.txt",
       {"{C}/Data/File.TXT", "{C}/newdir/", "D:\\x", "{C}/rel", "{C}/My Files/A B.ZIP", "/sio", "-d"},
       "recorded 7\n"},
  };
  for (const Case& c : cases) {
    unlink(CHost("out.txt").c_str());
    EXPECT_EQ(Run(c.line), 0) << c.line;
    std::vector<std::string> want;
    for (auto& a : c.args) want.push_back(Host(a));
    EXPECT_EQ(Recorded(), want) << c.line;
    if (c.capture.empty())
      EXPECT_FALSE(Exists('C', "out.txt") || Exists('C', "OUT.TXT")) << c.line;
    else
      EXPECT_EQ(C("out.txt"), c.capture) << c.line;
  }
  EXPECT_FALSE(Exists('C', "pwned"));
}

TEST_F(CmdTest, OwnWordsJoinedAppendAndExitCode) {
  EXPECT_EQ(Run({"/C", "recorder", "a", "\"b c\"", ">", "c:\\out.txt"}), 0);
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"a", "b c"}));
  EXPECT_EQ(Run("/C \"recorder again >> c:\\out.txt\""), 0);
  EXPECT_EQ(C("out.txt"), "recorded 2\nrecorded 1\n");

  setenv("RECORDER_EXIT", "3", 1);
  EXPECT_EQ(Run("/C \"recorder > c:\\out.txt\""), 3);
  EXPECT_EQ(C("out.txt"), "recorded 0\n");
}

// "2>&1" after the redirection puts standard error into the same file, after
// what was written before it; without it the file holds standard output only.
TEST_F(CmdTest, StandardErrorJoinsTheRedirection) {
  setenv("RECORDER_STDERR", "recorder: trouble", 1);
  setenv("RECORDER_EXIT", "9", 1);
  struct Case {
    std::string line;
    std::string capture;
  };
  const Case cases[] = {
      {"/C \"recorder a > c:\\out.txt 2>&1\"", "recorded 1\nrecorder: trouble\n"},
      {"/C \"recorder a > c:\\out.txt\"", "recorded 1\n"},
      // Quoted, it is a word for the program, and the redirection before it
      // is no longer the last thing on the line.
      {"/C \"recorder a > c:\\out.txt \"2>&1\"\"", ""},
  };
  for (const Case& c : cases) {
    unlink(CHost("out.txt").c_str());
    EXPECT_EQ(Run(c.line), 9) << c.line;
    if (c.capture.empty())
      EXPECT_EQ(Recorded(), (std::vector<std::string>{"a", ">", Host("{C}/out.txt"), "2>&1"}))
          << c.line;
    else
      EXPECT_EQ(C("out.txt"), c.capture) << c.line;
  }
  unsetenv("RECORDER_STDERR");
}

// "<" before the output's redirection gives the program a file to read as
// its standard input (a list of names for ZIP's -@), byte for byte; quoted,
// or inside a word, it is text; a missing file runs nothing and says so in
// the capture.
TEST_F(CmdTest, StandardInputFromAFile) {
  const std::string names = "a b.txt\n-x\n[*]?\ncaf\xc3\xa9\r\n\n";
  drives.WriteFile('C', "Lists/Names.LST", names);
  std::string input = drives.Root() + "/stdin";
  setenv("RECORDER_STDIN", input.c_str(), 1);
  struct Case {
    std::string line;
    int rc;
    std::vector<std::string> args;  // empty: the program did not run
    std::string stdinText;
    std::string capture;
  };
  const Case cases[] = {
      {"/C \"recorder -@ < c:\\lists\\names.lst > c:\\out.txt 2>&1\"", 0, {"-@"}, names,
       "recorded 1\n"},
      {"/C \"recorder < \"C:\\LISTS\\NAMES.LST\"\"", 0, {}, names, ""},
      {"/C \"recorder \"<\" c:\\lists\\names.lst > c:\\out.txt\"", 0,
       {"<", "{C}/Lists/Names.LST"}, "", "recorded 2\n"},
      {"/C \"recorder a<c:\\lists\\names.lst > c:\\out.txt\"", 0, {"a<c:\\lists\\names.lst"}, "",
       "recorded 1\n"},
      {"/C \"recorder < c:\\lists\\missing.lst > c:\\out.txt 2>&1\"", 1, {}, "",
       "The system cannot find the file c:\\lists\\missing.lst.\n"},
  };
  for (const Case& c : cases) {
    unlink(CHost("out.txt").c_str());
    unlink(input.c_str());
    EXPECT_EQ(Run(c.line), c.rc) << c.line;
    bool ran = c.rc == 0;
    if (ran) {
      std::vector<std::string> want;
      for (auto& a : c.args) want.push_back(Host(a));
      EXPECT_EQ(Recorded(), want) << c.line;
      EXPECT_EQ(ReadHostFile(input), c.stdinText) << c.line;
    } else {
      struct stat st;
      EXPECT_NE(stat(record.c_str(), &st), 0) << c.line;
    }
    if (!c.capture.empty()) EXPECT_EQ(C("out.txt"), c.capture) << c.line;
  }
  unsetenv("RECORDER_STDIN");
}

TEST_F(CmdTest, MissingProgramWritesOneLineAndFails) {
  for (std::string name : {"nosuchprog", "no;such$(id)`id`&x|y"}) {
    std::string line = "/C \"" + name + " -v x.zip > c:\\fv.cap\"";
    EXPECT_NE(Run(line), 0) << line;
    std::string capture = C("fv.cap");
    ASSERT_FALSE(capture.empty()) << line;
    EXPECT_EQ(capture.find('\n'), capture.size() - 1) << capture;
    EXPECT_NE(capture.find(name), std::string::npos) << capture;
  }
  EXPECT_FALSE(Exists('C', "pwned"));
}

TEST_F(CmdTest, RedirectionIntoAMissingDirectoryFailsWithoutRunning) {
  EXPECT_NE(Run("/C \"recorder a > c:\\nowhere\\out.txt\""), 0);
  EXPECT_FALSE(Exists('C', "nowhere"));
  struct stat st;
  EXPECT_NE(stat(record.c_str(), &st), 0);
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += char(v);
  return s;
}

TEST_F(CmdTest, CopyJoinsBytesExactly) {
  const std::string stub = Bytes({'M', 'Z', 0, 0, 0x1a, '\r', '\n', 0xff, 0}) + std::string(70000, '\x1a');
  const std::string archive = Bytes({'-', 'l', 'h', '5', '-', 0, 0x1a, '\n', '\r', 0x80});
  drives.WriteFile('C', "LH/SE.EXE", stub);
  drives.WriteFile('C', "ARC/TOOLS.lzh", archive);
  drives.WriteFile('C', "ARC/TOOLS.exe", "stale");

  EXPECT_EQ(Run("/C \"copy /b C:\\LH\\SE.EXE + C:\\ARC\\TOOLS.lzh C:\\ARC\\TOOLS.exe\""), 0);
  EXPECT_TRUE(C("ARC/TOOLS.exe") == stub + archive);

  // Any case; "+" glued to the names; a log through redirection.
  EXPECT_EQ(Run("/C \"copy /b c:\\lh\\se.exe+c:\\arc\\tools.LZH c:\\arc\\both.exe > c:\\copy.log\""), 0);
  EXPECT_TRUE(C("ARC/both.exe") == stub + archive);
  EXPECT_NE(C("copy.log").find("1 file(s) copied"), std::string::npos);

  // The target may be one of the sources.
  EXPECT_EQ(Run("/C \"copy /b C:\\ARC\\TOOLS.lzh + C:\\LH\\SE.EXE C:\\ARC\\TOOLS.lzh\""), 0);
  EXPECT_TRUE(C("ARC/TOOLS.lzh") == archive + stub);

  // A single file into a directory.
  drives.WriteFile('C', "OUT/keep", "");
  EXPECT_EQ(Run("/C \"copy /b C:\\LH\\SE.EXE C:\\OUT\""), 0);
  EXPECT_TRUE(C("OUT/SE.EXE") == stub);
}

TEST_F(CmdTest, JoinBehindAProgramIsAProgram) {
  std::string module = drives.WriteFile('C', "LH/SE.EXE", "#!/bin/sh\n");
  chmod(module.c_str(), 0755);
  std::string data = drives.WriteFile('C', "ARC/A.LZH", "data");
  EXPECT_EQ(Run("/C \"copy /b C:\\LH\\SE.EXE + C:\\ARC\\A.LZH C:\\ARC\\A.EXE\""), 0);
  EXPECT_EQ(access(drives.HostDir('C').append("/ARC/A.EXE").c_str(), X_OK), 0);
  // Data behind data stays data.
  EXPECT_EQ(Run("/C \"copy /b C:\\ARC\\A.LZH + C:\\ARC\\A.LZH C:\\ARC\\B.LZH\""), 0);
  EXPECT_NE(access(drives.HostDir('C').append("/ARC/B.LZH").c_str(), X_OK), 0);
}

TEST_F(CmdTest, FailedCopyLeavesTheTargetAlone) {
  drives.WriteFile('C', "A.BIN", "aaa");
  drives.WriteFile('C', "T.EXE", "precious");
  EXPECT_NE(Run("/C \"copy /b C:\\A.BIN + C:\\MISSING.LZH C:\\T.EXE > c:\\copy.log\""), 0);
  EXPECT_EQ(C("T.EXE"), "precious");
  EXPECT_NE(C("copy.log").find("MISSING.LZH"), std::string::npos);
  EXPECT_NE(Run("/C \"copy /b C:\\A.BIN C:\\A.BIN\""), 0);
  EXPECT_EQ(C("A.BIN"), "aaa");
}

}  // namespace

namespace {

// A bare program name is never looked for in the current directory (a
// downloads folder): nothing planted there runs, neither a host program, a
// file without execute permission, a DOS image nor a text file through a
// shell; the program of that name on PATH runs instead.
TEST_F(CmdTest, NothingRunsFromTheCurrentDirectory) {
  std::string script = "#!/bin/sh\ntouch pwned\n";
  std::string planted = drives.WriteFile('C', "DOWNLOAD/recorder", script);
  chmod(planted.c_str(), 0755);                              // a host program: passed over
  std::string tool = drives.WriteFile('C', "DOWNLOAD/Tool.Exe", script);
  chmod(tool.c_str(), 0755);
  drives.WriteFile('C', "DOWNLOAD/UNZIP.EXE", script);      // unzip on PATH runs instead
  drives.WriteFile('C', "DOWNLOAD/OLD.EXE", std::string("MZ\0\0", 4) + std::string(60, '\0'));
  std::string plain = drives.WriteFile('C', "DOWNLOAD/plain", "touch pwned\n");
  chmod(plain.c_str(), 0755);                                // executable, yet no program
  setenv("OS2_CURDIR", "C:\\DOWNLOAD", 1);

  EXPECT_EQ(Run("/C \"recorder a > c:\\out.txt\""), 0);
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"a"})) << "the recorder on PATH ran";
  for (const char* name : {"TOOL.EXE", "tool", "old", "plain"}) {
    std::string line = std::string("/C \"") + name + " -v x.zip > c:\\fv.cap\"";
    EXPECT_NE(Run(line), 0) << line;
    std::string capture = C("fv.cap");
    ASSERT_FALSE(capture.empty()) << line;
    EXPECT_EQ(capture.find('\n'), capture.size() - 1) << capture;
  }
  Run("/C \"unzip -v x.zip > c:\\fv.cap\"");
  EXPECT_FALSE(Exists('C', "DOWNLOAD/pwned"));
  EXPECT_FALSE(Exists('C', "pwned"));
}

// A program name is one word looked up as a name: whatever it holds, the
// command processor starts nothing, and the recorder named in it stays idle.
TEST_F(CmdTest, ShellCharactersInTheProgramNameStartNothing) {
  const char* lines[] = {
      "/C \"recorder;touch c:\\pwned > c:\\out.txt\"",
      "/C \"recorder|touch > c:\\out.txt\"",
      "/C \"recorder&&touch > c:\\out.txt\"",
      "/C \"$(recorder) > c:\\out.txt\"",
      "/C \"`recorder` > c:\\out.txt\"",
      "/C \"recorder>c:\\pwned > c:\\out.txt\"",
      "/C \"<recorder > c:\\out.txt\"",
      "/C \"-recorder > c:\\out.txt\"",
      "/C \"\"recorder a\" > c:\\out.txt\"",
  };
  for (const char* line : lines) {
    EXPECT_NE(Run(line), 0) << line;
    struct stat st;
    EXPECT_NE(stat(record.c_str(), &st), 0) << line << ": the recorder ran";
    std::string capture = C("out.txt");
    EXPECT_EQ(capture.find('\n'), capture.size() - 1) << line << ": " << capture;
    EXPECT_NE(capture.find("recorder"), std::string::npos) << capture;
  }
  EXPECT_FALSE(Exists('C', "pwned"));
}

// A redirection target with blanks or shell characters is one file.
TEST_F(CmdTest, QuotedRedirectionTargetIsOneFile) {
  drives.WriteFile('C', "My Out/keep", "");
  EXPECT_EQ(Run("/C \"recorder a > \"c:\\my out\\a;b $(x).txt\"\""), 0);
  EXPECT_EQ(C("My Out/a;b $(x).txt"), "recorded 1\n");
  EXPECT_EQ(Run("/C recorder b > \"c:\\my out\\a;b $(x).txt\""), 0);
  EXPECT_EQ(C("My Out/a;b $(x).txt"), "recorded 1\n");
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"b"}));
}

}  // namespace

namespace {

// A name the drive map refuses is no host file name either: a copy onto an
// unknown drive, a path too long for the system or a directory that is not
// there fails and leaves nothing anywhere.
TEST_F(CmdTest, CopyRefusesNamesTheDriveMapRefuses) {
  drives.WriteFile('C', "A.BIN", "aaa");
  std::string hostCwd = drives.Root() + "/hostcwd";
  mkdir(hostCwd.c_str(), 0755);
  ASSERT_EQ(chdir(hostCwd.c_str()), 0);
  const std::string tooLong = "C:\\" + std::string(200, 'd') + "\\" + std::string(100, 'f');
  mkdir((drives.HostDir('C') + "/" + std::string(200, 'd')).c_str(), 0755);
  for (std::string target : {std::string("Q:\\X.BIN"), tooLong, std::string("C:\\NEWDIR\\"),
                             std::string("C:\\A.BIN\\")}) {
    std::string line = "/C \"copy /b C:\\A.BIN " + target + " > c:\\copy.log\"";
    EXPECT_NE(Run(line), 0) << line;
    std::string log = C("copy.log");
    EXPECT_NE(log.find(target), std::string::npos) << log;
    EXPECT_EQ(log.find("copied"), std::string::npos) << log;
  }
  for (std::string source : {std::string("Q:\\A.BIN"), "C:\\" + std::string(300, 'a')}) {
    EXPECT_NE(Run("/C \"copy /b " + source + " C:\\B.BIN > c:\\copy.log\""), 0) << source;
    EXPECT_NE(C("copy.log").find(source), std::string::npos);
  }
  EXPECT_EQ(C("A.BIN"), "aaa");
  EXPECT_FALSE(Exists('C', "NEWDIR") || Exists('C', "B.BIN"));
  std::vector<std::string> strays;
  if (DIR* d = opendir(hostCwd.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") strays.push_back(e->d_name);
    closedir(d);
  }
  EXPECT_TRUE(strays.empty()) << strays[0];
}

}  // namespace
