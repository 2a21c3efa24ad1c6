// The launcher's word splitting, program search and path expansion, compiled
// for the host against a small DOS of the test's own: a set of files and
// directories, per-drive current directories and an environment.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "fakedos.h"
#include "vxcore.h"
#include "vxdos.h"

namespace {

// Checks the launcher's text handling one function at a time: splitting the tail, locating the
// program, expanding its path and building the batch tail. The fixture points the global fakeDos
// at its own FakeDos, which answers the attribute, environment and current-directory queries those
// functions make. Tests describe a disk by filling files, directories, env, drive and cwd, then
// compare the resulting strings. Names without a path stand for the current directory, as the
// search passes them on unexpanded.
class VornixSearch : public ::testing::Test {
 protected:
  void SetUp() override { fakeDos = &fake; }
  void TearDown() override { fakeDos = nullptr; }

  // The preset text would show up in the result if VxLocate reported success without writing to
  // its buffer.
  std::string Locate(const std::string& name) {
    char found[VX_CUT + 1] = "unchanged";
    return VxLocate(name.c_str(), found) ? std::string(found) : std::string("<none>");
  }

  FakeDos fake;
};

TEST_F(VornixSearch, SplitsWordsOnAnyControlCharacterAndBlank) {
  // Bytes 1 to 32 all separate words, and each parameter is stored with one blank behind it,
  // whatever stood there in the tail. The first word is the program, the last the capture file,
  // and those between are the parameters.
  struct Case {
    const char* tail;
    int words;
    const char *program, *params, *capture;
  } cases[] = {
      {"PKZIP.EXE -vb C:\\A.zip c:\\fv.cap", 4, "PKZIP.EXE", "-vb C:\\A.zip ", "c:\\fv.cap"},
      {"  LH\tL \x01" "C:\\A.lzh  /sio\x1f c:\\fv.cap  ", 5, "LH", "L C:\\A.lzh /sio ", "c:\\fv.cap"},
      {"ARC ONE c:\\fv.cap", 3, "ARC", "ONE ", "c:\\fv.cap"},
      {"", 0, "", "", ""},
      {" \t ", 0, "", "", ""},
  };
  for (const Case& c : cases) {
    VXARGS args;
    VxSplitWords(c.tail, &args);
    EXPECT_EQ(args.cWords, c.words) << c.tail;
    EXPECT_STREQ(args.szPgmName, c.program) << c.tail;
    EXPECT_STREQ(args.szCmdLine, c.params) << c.tail;
    EXPECT_STREQ(args.szCapture, c.capture) << c.tail;
  }
}

TEST_F(VornixSearch, LongWordsAndLongParameterTextsStayInsideTheirBuffers) {
  std::string huge(600, 'W');
  std::string tail = huge + " " + huge + " " + std::string(200, 'P') + " " +
                     std::string(100, 'Q') + " " + huge;
  VXARGS args;
  // A nonzero fill makes a missing terminator visible to the strlen checks below.
  std::memset(&args, 0x55, sizeof args);
  VxSplitWords(tail.c_str(), &args);
  // Words that are cut or left out still count. Of the three middle words only the 200 P's are
  // kept, 201 characters with their blank: the cut W word plus a blank is one over VX_PARTMAX, and
  // the Q's would bring the total to 302.
  EXPECT_EQ(args.cWords, 5);
  EXPECT_EQ(std::strlen(args.szPgmName), size_t{VX_PARTMAX});
  EXPECT_EQ(std::strlen(args.szCapture), size_t{VX_PARTMAX});
  // whole words only: the 255-character word and the 200 one cannot both fit
  EXPECT_LE(std::strlen(args.szCmdLine), size_t{VX_PARTMAX});
  EXPECT_EQ(args.szCmdLine[std::strlen(args.szCmdLine) - 1], ' ');
}

TEST_F(VornixSearch, SearchOrderInTheCurrentDirectoryThenAlongPath) {
  // The extension is the outer loop of the PATH search and the directory the inner one, so B's
  // ARC.COM wins over A's ARC.EXE although A is listed first. The bare name is tried only in its
  // own place, never along PATH.
  struct Case {
    const char* what;
    std::set<std::string> files;
    const char* path;
    const char* name;
    const char* expected;
  } cases[] = {
      {"bare name found in PATH with .EXE", {"C:\\TOOLS\\PKZIP.EXE"}, "C:\\BIN;C:\\TOOLS", "PKZIP",
       "C:\\TOOLS\\PKZIP.EXE"},
      {"name with extension is not searched along PATH", {"C:\\TOOLS\\PKZIP.EXE"}, "C:\\TOOLS",
       "PKZIP.EXE", "<none>"},
      {"the exact name comes first", {"LH", "LH.COM"}, "", "LH", "LH"},
      {".COM before .EXE before .BAT here", {"ARC.BAT", "ARC.EXE", "ARC.COM"}, "", "ARC", "ARC.COM"},
      {"a .BAT here beats a .COM on PATH", {"ARC.BAT", "C:\\BIN\\ARC.COM"}, "C:\\BIN", "ARC",
       "ARC.BAT"},
      {"every PATH directory for .COM before any for .EXE",
       {"C:\\A\\ARC.EXE", "C:\\B\\ARC.COM"}, "C:\\A;C:\\B", "ARC", "C:\\B\\ARC.COM"},
      {"no separator after a drive or a backslash", {"D:ARC.EXE"}, "D:", "ARC", "D:ARC.EXE"},
      {"", {"C:\\BIN\\ARC.BAT"}, "C:\\BIN\\", "ARC", "C:\\BIN\\ARC.BAT"},
      {"empty PATH entries are skipped", {"C:\\BIN\\ARC.EXE"}, ";;C:\\BIN;", "ARC",
       "C:\\BIN\\ARC.EXE"},
      {"an extensionless file on PATH is not found", {"C:\\BIN\\ARC"}, "C:\\BIN", "ARC", "<none>"},
      {"a path in the name is searched there only", {"D:\\X\\ARC.EXE"}, "", "D:\\X\\ARC",
       "D:\\X\\ARC.EXE"},
  };
  for (const Case& c : cases) {
    fake.files.clear();
    // Taken by value because the elements of a set are const and the loop changes the letters.
    for (std::string f : c.files) {
      for (char& ch : f) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      fake.files.insert(f);
    }
    fake.env.clear();
    // An empty path leaves the variable out of the environment altogether.
    if (*c.path) fake.env["PATH"] = c.path;
    EXPECT_EQ(Locate(c.name), c.expected) << c.what;
  }
}

TEST_F(VornixSearch, DirectoriesAndVolumeLabelsAreNotPrograms) {
  // The exact name and .COM are tried first and match directories, so the search has to go on to
  // .EXE.
  fake.directories = {"ARC", "ARC.COM"};
  fake.files = {"ARC.EXE"};
  EXPECT_EQ(Locate("ARC"), "ARC.EXE");
}

TEST_F(VornixSearch, CandidatesDosCouldNotOpenAreNotTried) {
  // The directory has 73 characters and \ARC.EXE adds 8; at 81 the candidate is over VX_CUT and is
  // dropped before DOS is asked for its attributes, though the file exists.
  const std::string longDir = "C:\\" + std::string(70, 'D');
  fake.env["PATH"] = longDir + ";C:\\SHORT";
  fake.files = {longDir + "\\ARC.EXE", "C:\\SHORT\\ARC.EXE"};
  EXPECT_EQ(Locate("ARC"), "C:\\SHORT\\ARC.EXE");
  for (const std::string& probe : fake.probes) EXPECT_LE(probe.size(), size_t{VX_CUT});
}

TEST_F(VornixSearch, FullPathTakesDriveAndDirectoryAndResolvesDots) {
  // Drives count from 0 here, so 2 is C, while the current directories are keyed from 1: 3 is C
  // and 4 is D. The row with four ".." climbs from WORK\SUB to the root in two steps, and the
  // other two stay there.
  fake.drive = 2;
  fake.cwd = {{3, "WORK\\SUB"}, {4, "DATA"}};
  struct Case {
    const char *name, *full;
  } cases[] = {
      {"pkzip.exe", "C:\\WORK\\SUB\\PKZIP.EXE"},
      {"..\\arc.com", "C:\\WORK\\ARC.COM"},
      {"..\\..\\..\\..\\arc.com", "C:\\ARC.COM"},
      {"\\tools\\.\\x\\..\\lh.exe", "C:\\TOOLS\\LH.EXE"},
      {"d:lh.bat", "D:\\DATA\\LH.BAT"},
      {"e:\\a\\b\\..\\c.exe", "E:\\A\\C.EXE"},
      {"C:\\X.BATCH\\ARC.EXE", "C:\\X.BATCH\\ARC.EXE"},
  };
  for (const Case& c : cases) {
    char full[VX_CUT + 1];
    VxFullPath(c.name, full);
    EXPECT_STREQ(full, c.full) << c.name;
  }
}

TEST_F(VornixSearch, BatchArchiversRunThroughTheCommandProcessor) {
  EXPECT_TRUE(VxIsBatch("C:\\LH.BAT"));
  EXPECT_TRUE(VxIsBatch("C:\\X.BATCH\\ARC.EXE"));
  EXPECT_FALSE(VxIsBatch("C:\\BAT\\ARC.EXE"));

  char tail[VX_TAILMAX + 1];
  VxBatchTail("C:\\LH.BAT", "L C:\\A.lzh /sio ", tail);
  EXPECT_STREQ(tail, "/C C:\\LH.BAT L C:\\A.lzh /sio ");

  // "/C C:\LH.BAT " takes 13 characters, so the whole would be 143; the text is cut at VX_TAILMAX
  // and still terminated.
  const std::string params(130, 'p');
  VxBatchTail("C:\\LH.BAT", params.c_str(), tail);
  EXPECT_EQ(std::strlen(tail), size_t{VX_TAILMAX});
}

}  // namespace
