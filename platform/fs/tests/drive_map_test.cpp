#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "hostfs.h"
#include "hostpath.h"
#include "testdrives.h"

using namespace os2p::fs;

namespace {

// Uses EXPECT, since gtest's ASSERT macros work only in functions returning void. After a failure
// the caller still gets whatever was written to host, so its own comparison usually fails too.
std::string Host(const char* dos, bool forWrite = false) {
  std::string host;
  EXPECT_EQ(ToHostPath(dos, host, forWrite), NO_ERROR) << dos;
  return host;
}

std::string Dos(const std::string& host) {
  std::string dos;
  EXPECT_TRUE(ToDosPath(host, dos)) << host;
  return dos;
}

}  // namespace

TEST(DriveMap, TestMapHasTheFourDrivesAndNeverZ) {
  ScopedTestDrives drives;
  std::string letters;
  // Joining the letters checks the order of the drives as well as which ones exist.
  for (const Drive& d : Drives()) letters += d.letter;
  EXPECT_EQ(letters, "CHPR");
  std::string host;
  EXPECT_EQ(ToHostPath("Z:\\x", host), (APIRET)ERROR_INVALID_DRIVE);
  EXPECT_EQ(ToHostPath("Q:\\x", host), (APIRET)ERROR_INVALID_DRIVE);
}

TEST(DriveMap, LowerCasedPathStillFindsTheHostFile) {
  ScopedTestDrives drives;
  std::string file = drives.WriteFile('C', "ARC/BACKUP.ZIP", "PK");
  // No ARC/sub directory is made here, so the last spelling resolves only if "sub\.." is cancelled
  // in the text before the disk is looked at.
  for (const char* dos : {"C:\\ARC\\BACKUP.ZIP", "C:\\ARC\\BACKUP.zip", "c:\\arc\\backup.zip",
                          "C:/Arc/Backup.Zip", "C:\\ARC\\.\\sub\\..\\BACKUP.zip"})
    EXPECT_EQ(Host(dos), file) << dos;
}

TEST(DriveMap, ExactMatchWinsOverACaseVariant) {
  ScopedTestDrives drives;
  drives.WriteFile('C', "a.txt", "lower");
  // Needs a host file system that tells case apart; otherwise both writes would land in one file.
  std::string upper = drives.WriteFile('C', "A.TXT", "upper");
  std::string lower = drives.HostDir('C') + "/a.txt";
  EXPECT_EQ(Host("C:\\a.txt"), lower);
  EXPECT_EQ(Host("C:\\A.TXT"), upper);
}

TEST(DriveMap, MissingFileIsFineMissingDirectoryIsNot) {
  ScopedTestDrives drives;
  drives.WriteFile('C', "Dir/x", "");
  // The part that exists takes its spelling from the disk ("DIR" becomes "Dir"), while the new
  // last name keeps the caller's.
  EXPECT_EQ(Host("C:\\DIR\\new.txt"), drives.HostDir('C') + "/Dir/new.txt");
  std::string host;
  EXPECT_EQ(ToHostPath("C:\\NoSuch\\new.txt", host), (APIRET)ERROR_PATH_NOT_FOUND);
  // ERROR_PATH_NOT_FOUND still fills in host, unlike the length errors tested in
  // PathsTooLongAreRefused, which leave it alone.
  EXPECT_EQ(host, drives.HostDir('C') + "/NoSuch/new.txt");
  // A file cannot hold anything.
  EXPECT_EQ(ToHostPath("C:\\Dir\\x\\y", host), (APIRET)ERROR_PATH_NOT_FOUND);
}

TEST(DriveMap, DotDotNeverLeavesTheDriveRoot) {
  ScopedTestDrives drives;
  std::string host;
  // The result code is ignored because the drive has no etc directory; only the text of the path
  // matters here.
  ToHostPath("C:\\..\\..\\etc\\passwd", host);
  EXPECT_EQ(host, drives.HostDir('C') + "/etc/passwd");
  // The first ".." cancels "a" and the two left over stop at the root, so "a" need not exist.
  EXPECT_EQ(Host("C:\\a\\..\\..\\.."), drives.HostDir('C'));
}

TEST(DriveMap, PathsTooLongAreRefused) {
  ScopedTestDrives drives;
  std::string host = "untouched";
  std::string fits = "C:\\" + std::string(200, 'a') + "\\" + std::string(55, 'a');  // 259
  // Three characters of "C:\" and CCHMAXPATH - 3 more make exactly CCHMAXPATH, one over the
  // longest path allowed, since the limit counts the terminating null.
  std::string tooLong = "C:\\" + std::string(CCHMAXPATH - 3, 'a');
  // Meant for the limit on a single component: with CCHMAXPATHCOMP at 256 the whole path is 259
  // long and would pass the total limit.
  std::string longComponent = "C:\\" + std::string(CCHMAXPATHCOMP, 'b');
  // The opposite case: each part is only eight characters, but the total grows by nine a turn,
  // from 2 to 263, so only the total can be refused.
  std::string manyParts = "C:";
  while (manyParts.size() < CCHMAXPATH) manyParts += "\\abcdefgh";
  std::string full;
  EXPECT_EQ(FullDosPath(tooLong.c_str(), full), (APIRET)ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(ToHostPath(longComponent.c_str(), host), (APIRET)ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(ToHostPath(manyParts.c_str(), host), (APIRET)ERROR_FILENAME_EXCED_RANGE);
  // Neither refusal may touch the caller's string.
  EXPECT_EQ(host, "untouched");
  // A relative path that only grows too long once the current directory is added.
  std::string dir = std::string(200, 'd');
  mkdir((drives.HostDir('C') + "/" + dir).c_str(), 0777);
  ASSERT_EQ(SetCurrentDirectory(("C:\\" + dir).c_str()), NO_ERROR);
  // 3 + 200 + 1 + 60 makes 264 characters, although the argument itself has only 60.
  EXPECT_EQ(FullDosPath(std::string(60, 'e').c_str(), full), (APIRET)ERROR_FILENAME_EXCED_RANGE);
  // The longest path that fits goes through whole.
  EXPECT_EQ(FullDosPath(fits.c_str(), full), (APIRET)NO_ERROR);
  EXPECT_EQ(full.size(), CCHMAXPATH - 1u);
}

TEST(DriveMap, RelativePathsUseTheCurrentDirectoryOfTheirDrive) {
  ScopedTestDrives drives;
  std::string file = drives.WriteFile('H', "Work/Sub/f.txt", "x");
  drives.WriteFile('C', "EXTRACT/keep", "");
  ASSERT_EQ(SetCurrentDirectory("h:\\work"), NO_ERROR);
  EXPECT_EQ(CurrentDrive(), 'C');  // setting a directory does not change the drive
  // The directory was set as "h:\work" but is reported with the drive letter in upper case and the
  // name as it is on disk.
  EXPECT_EQ(CurrentDirectory('H'), "H:\\Work");
  // Without a backslash after the colon the path starts at H's own current directory, even though
  // C is still the current drive.
  EXPECT_EQ(Host("H:sub\\F.TXT"), file);
  ASSERT_EQ(SetCurrentDrive('h'), NO_ERROR);
  EXPECT_EQ(Host("Sub\\f.txt"), file);
  // A leading backslash means the root of the current drive, now H, and not its current directory.
  EXPECT_EQ(Host("\\Work\\Sub\\f.txt"), file);
  EXPECT_EQ(Host("..\\Work\\Sub\\f.txt"), file);
  EXPECT_EQ(CurrentHostDirectory(), drives.HostDir('H') + "/Work");
  EXPECT_EQ(SetCurrentDirectory("C:\\NoSuchDir"), (APIRET)ERROR_PATH_NOT_FOUND);
  // The path exists but is a file, which is refused with the same error as a missing directory.
  EXPECT_EQ(SetCurrentDirectory("C:\\EXTRACT\\keep"), (APIRET)ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(SetCurrentDrive('Z'), (APIRET)ERROR_INVALID_DRIVE);
  // The three failed calls above must leave both the current drive and its directory as they were.
  EXPECT_EQ(CurrentDirectory(), "H:\\Work");
}

TEST(DriveMap, HostPathsBecomeDosPathsOfTheMostSpecificDrive) {
  ScopedTestDrives drives;
  EXPECT_EQ(Dos(drives.HostDir('C') + "/fv.cap"), "C:\\fv.cap");
  EXPECT_EQ(Dos(drives.HostDir('H') + "/Downloads/a b.zip"), "H:\\Downloads\\a b.zip");
  EXPECT_EQ(Dos(drives.HostDir('H')), "H:\\");
  EXPECT_EQ(Dos(drives.HostDir('H') + "/x/../y/./z"), "H:\\y\\z");
  EXPECT_EQ(Dos(drives.HostDir('P') + "/App.ini"), "P:\\App.ini");
  // Drive P has two host directories, the user copy and the installed one, and a file in either
  // maps back to P.
  EXPECT_EQ(Dos(drives.InstallDir() + "/cmd"), "P:\\cmd");
  std::string dos;
  // HostDir('C') + "x" begins with the same characters as the drive's root, so a plain prefix
  // comparison would wrongly accept it.
  EXPECT_FALSE(ToDosPath(drives.HostDir('C') + "x", dos));  // a sibling, not inside
  // In a DOS path the backslash would read as a separator and name a different file, so such a
  // host name has no DOS form.
  EXPECT_FALSE(ToDosPath(drives.HostDir('H') + "/back\\slash", dos));
  // Round trip through the case-insensitive lookup.
  std::string file = drives.WriteFile('R', "Data/Name With Blanks.ZIP", "");
  EXPECT_EQ(Host(Dos(file).c_str()), file);
}

TEST(DriveMap, ProgramDriveReadsTheUserCopyFirstAndWritesIntoIt) {
  ScopedTestDrives install;  // only for a scratch directory to install into
  std::string installDir = install.WriteFile('C', "bin/App.hlp", "help");
  // WriteFile returns the file's host path; cutting at the last slash leaves the bin directory.
  installDir = installDir.substr(0, installDir.rfind('/'));
  install.WriteFile('C', "bin/App.ini", "shipped");
  install.WriteFile('C', "bin/Sub/readme", "r");
  // Replaces the map set up by install. Being declared later it is destroyed first, so the two are
  // undone in reverse order.
  ScopedTestDrives drives(installDir);
  EXPECT_EQ(Host("P:\\app.hlp"), installDir + "/App.hlp");
  EXPECT_EQ(Host("P:\\App.ini"), installDir + "/App.ini");
  // With forWrite the answer lies in the user copy even while reading still finds the shipped
  // file.
  EXPECT_EQ(Host("P:\\App.ini", true), drives.HostDir('P') + "/App.ini");
  std::string copy = drives.WriteFile('P', "App.ini", "mine");
  EXPECT_EQ(Host("P:\\APP.INI"), copy);
  // A write below an installed folder makes that folder in the user copy.
  EXPECT_EQ(Host("P:\\sub\\new.txt", true), drives.HostDir('P') + "/Sub/new.txt");
  struct stat st;
  EXPECT_EQ(stat((drives.HostDir('P') + "/Sub").c_str(), &st), 0);
  // The user copy now has a Sub of its own, yet readme is still found: the fallback works for each
  // file, and a folder in the copy does not hide the installed one.
  EXPECT_EQ(Host("P:\\SUB\\README"), installDir + "/Sub/readme");
}

TEST(DriveMap, ChildEnvironmentCarriesTheSameWorld) {
  ScopedTestDrives drives;
  // The characters ';', '|' and '%' have a meaning in OS2_DRIVES, so this name shows whether they
  // survive the trip through the environment.
  drives.WriteFile('H', "odd;dir|x%y/f", "");
  ASSERT_EQ(SetCurrentDirectory("H:\\odd;dir|x%y"), NO_ERROR);
  ASSERT_EQ(SetCurrentDrive('H'), NO_ERROR);
  std::vector<Drive> before = Drives();
  std::vector<std::string> env = ChildEnvironment();
  bool sawQueues = false;
  // Plays the child in this process: every entry is put into the environment, then the map is
  // loaded again. Splitting at the first '=' keeps any later one in the value.
  for (const std::string& entry : env) {
    size_t eq = entry.find('=');
    setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
    sawQueues |= entry == "OS2_QUEUES=" + drives.Root() + "/queues";
  }
  EXPECT_TRUE(sawQueues);
  ReloadDriveMap();
  std::vector<Drive> after = Drives();
  // Stops here on a difference, because the loop below indexes both lists by the same i.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].letter, before[i].letter);
    EXPECT_EQ(after[i].root, before[i].root);
    EXPECT_EQ(after[i].overlay, before[i].overlay);
  }
  EXPECT_EQ(CurrentDirectory(), "H:\\odd;dir|x%y");
}

TEST(DriveMap, DriveMapEnvironmentParsing) {
  ScopedTestDrives drives;
  // Bad entries are skipped, Z is refused, letters are case-blind, %3B decodes.
  std::string map = "c=" + drives.HostDir('C') + ";Z=/;bogus;Q=relative;D=" + drives.Root() +
                    "/semi%3Bcolon";
  setenv("OS2_DRIVES", map.c_str(), 1);
  ReloadDriveMap();
  std::string letters;
  for (const Drive& d : Drives()) letters += d.letter;
  EXPECT_EQ(letters, "CD");
  EXPECT_EQ(Drives()[1].root, drives.Root() + "/semi;colon");
}

TEST(DriveMap, FindProgramLooksLikeOs2) {
  ScopedTestDrives drives;
  std::string tool = drives.WriteFile('C', "Tools/mytool", "#!/bin/sh\n");
  chmod(tool.c_str(), 0755);
  std::string dosProgram = drives.WriteFile('C', "Tools/OLD.EXE", "MZ");
  drives.WriteFile('C', "Tools/data", "not a program");
  std::string found;
  // The host file has neither this case nor an extension, so ".EXE" must be dropped to find it;
  // the lookup of "old" below needs it added.
  EXPECT_TRUE(FindProgram("C:\\TOOLS\\MYTOOL.EXE", found));
  EXPECT_EQ(found, tool);
  EXPECT_TRUE(FindProgram("c:\\tools\\old", found));
  EXPECT_EQ(found, dosProgram);
  EXPECT_FALSE(FindProgram("C:\\Tools\\data", found));
  // PATH is searched; "sh" is on every host.
  EXPECT_TRUE(FindProgram("SH.EXE", found));
  EXPECT_EQ(access(found.c_str(), X_OK), 0);
  EXPECT_FALSE(FindProgram("no-such-program-here", found));
  // The command processor is always the personality's own.
  std::string cmd;
  // Checked only if a command processor is found, so the test also passes where none has been
  // built.
  if (FindProgram("CMD.EXE", cmd)) {
    EXPECT_EQ(cmd, SystemDir() + "/cmd");
  }
}

// A bare name is searched for in the system directory and the absolute
// directories of PATH only: a relative PATH entry would follow the host's
// working directory, which is wherever the program was started from; and
// there a file without execute permission is data, not a program.
TEST(DriveMap, FindProgramSkipsRelativePathEntriesAndPlainFiles) {
  ScopedTestDrives drives;
  // A destructor puts PATH back even when a failed ASSERT leaves the test early.
  struct RestorePath {
    std::string saved = getenv("PATH") ? getenv("PATH") : "";
    ~RestorePath() { setenv("PATH", saved.c_str(), 1); }
  } restorePath;
  std::string hostCwd = drives.Root() + "/hostcwd";
  mkdir(hostCwd.c_str(), 0755);
  mkdir((hostCwd + "/sub").c_str(), 0755);
  // relprog could be reached through "." or the empty entry, subprog through "sub" or "./sub", so
  // each kind of relative entry has something to find.
  for (const char* rel : {"relprog", "sub/subprog"}) {
    std::string file = hostCwd + "/" + rel;
    FILE* f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr) << file;
    fputs("#!/bin/sh\n", f);
    fclose(f);
    chmod(file.c_str(), 0755);
  }
  std::string absBin = drives.Root() + "/absbin";
  mkdir(absBin.c_str(), 0755);
  std::string absProg = absBin + "/absprog";
  FILE* f = fopen(absProg.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  chmod(absProg.c_str(), 0755);
  std::string dosData = absBin + "/DATA.EXE";
  f = fopen(dosData.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("MZ", f);
  fclose(f);
  chmod(dosData.c_str(), 0644);
  ASSERT_EQ(chdir(hostCwd.c_str()), 0);
  // An empty entry between two colons traditionally means the working directory, so it counts as
  // relative too. The only absolute entry comes last, which shows that the others are skipped and
  // do not end the search.
  setenv("PATH", (std::string(".:sub::./sub:") + absBin).c_str(), 1);
  std::string found;
  EXPECT_FALSE(FindProgram("relprog", found)) << found;
  EXPECT_FALSE(FindProgram("subprog", found)) << found;
  EXPECT_TRUE(FindProgram("ABSPROG.EXE", found));
  EXPECT_EQ(found, absProg);
  EXPECT_FALSE(FindProgram("DATA.EXE", found)) << "no execute bit on a searched directory: " << found;
}

// Programs planted in the current directory (a download folder the user
// opened an archive from) never run in place of the installed ones, whatever
// their kind or case; named by their path, they are found as named.
TEST(DriveMap, FindProgramNeverTakesABareNameFromTheCurrentDirectory) {
  ScopedTestDrives drives;
  struct RestorePath {
    std::string saved = getenv("PATH") ? getenv("PATH") : "";
    ~RestorePath() { setenv("PATH", saved.c_str(), 1); }
  } restorePath;
  std::string absBin = drives.Root() + "/absbin";
  mkdir(absBin.c_str(), 0755);
  std::string installed = absBin + "/zapper";
  FILE* f = fopen(installed.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  chmod(installed.c_str(), 0755);
  setenv("PATH", absBin.c_str(), 1);
  struct Planted {
    const char* file;
    const char* bytes;
    mode_t mode;
    const char* lookedUp;
    const char* installedAs;  // what the bare name finds instead (nullptr: nothing)
  };
  // The first three rows have an installed zapper that must win over the planted file; the last
  // two have none, so the bare name must find nothing at all.
  const Planted cases[] = {
      {"ZAPPER.EXE", "#!/bin/sh\ntouch pwned\n", 0755, "ZAPPER.EXE", "zapper"},
      {"zapper", "#!/bin/sh\ntouch pwned\n", 0755, "ZAPPER", "zapper"},
      {"ZAPPER.EXE", "MZ\x90\x00", 0644, "zapper.exe", "zapper"},
      {"Nob.Exe", "#!/bin/sh\ntouch pwned\n", 0755, "NOB.EXE", nullptr},
      {"Old.Com", "\xcd\x20", 0644, "OLD", nullptr},
  };
  for (const Planted& c : cases) {
    std::string planted = drives.WriteFile('C', std::string("DOWNLOAD/") + c.file, c.bytes);
    chmod(planted.c_str(), c.mode);
    ASSERT_EQ(SetCurrentDirectory("C:\\DOWNLOAD"), NO_ERROR);
    std::string found;
    bool any = FindProgram(c.lookedUp, found);
    EXPECT_NE(found, planted) << c.file;
    if (c.installedAs) {
      EXPECT_TRUE(any) << c.lookedUp;
      EXPECT_EQ(found, absBin + "/" + c.installedAs) << c.lookedUp;
    } else {
      EXPECT_FALSE(any) << c.lookedUp << ": " << found;
    }
    // The counterpart: the same file is found when its path is given, even in the rows with mode
    // 0644. This shows that the bare name was passed over for its place and not for its contents.
    EXPECT_TRUE(FindProgram((std::string("C:\\DOWNLOAD\\") + c.file).c_str(), found)) << c.file;
    EXPECT_EQ(found, planted) << "a path names that file";
    // Removed before the next row, or a leftover such as "zapper" could answer for "ZAPPER.EXE" as
    // a case variant.
    std::remove(planted.c_str());
  }
  // The command processor stays the personality's own, even with a CMD.EXE
  // in the current directory.
  std::string fake = drives.WriteFile('C', "DOWNLOAD/CMD.EXE", "#!/bin/sh\n");
  chmod(fake.c_str(), 0755);
  std::string cmd;
  if (FindProgram("CMD.EXE", cmd)) EXPECT_EQ(cmd, SystemDir() + "/cmd");
  // cmd stays empty if nothing was found, so this holds in both cases.
  EXPECT_NE(cmd, fake);
}

TEST(DriveMap, DefaultsWithoutConfiguration) {
  ScopedTestDrives drives;  // restores the configured map afterwards
  std::string data = drives.Root() + "/data";
  const char* oldData = getenv("XDG_DATA_HOME");
  // Copied at once because setenv may invalidate the pointer from getenv; afterwards oldData only
  // tells whether the variable was set.
  std::string savedData = oldData ? oldData : "";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  unsetenv("OS2_DRIVES");
  ReloadDriveMap();
  std::vector<Drive> map = Drives();
  ASSERT_EQ(map.size(), 4u);
  EXPECT_EQ(map[0].letter, 'C');
  EXPECT_EQ(map[0].root, data + "/fs_drive_map_test/drive_c");
  // A child gets the map and writes there before this process resolves any
  // path: the private drive and the program's writable copy exist at once.
  struct stat st;
  EXPECT_EQ(stat(map[0].root.c_str(), &st), 0) << "the private drive is made with the map";
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(stat((data + "/fs_drive_map_test/program").c_str(), &st), 0)
      << "the program drive's writable copy is made with the map";
  std::string host;
  EXPECT_EQ(ToHostPath("c:\\fv.cap", host, true), NO_ERROR);
  EXPECT_EQ(host, map[0].root + "/fv.cap");
  EXPECT_EQ(map[1].letter, 'H');
  EXPECT_EQ(map[1].root, getenv("HOME"));
  EXPECT_EQ(map[2].letter, 'P');
  EXPECT_EQ(map[2].overlay, data + "/fs_drive_map_test/program");
  EXPECT_EQ(map[3].letter, 'R');
  EXPECT_EQ(map[3].root, "/");
  EXPECT_EQ(ProgramDosPath(), "P:\\fs_drive_map_test");
  EXPECT_EQ(ToHostPath("R:\\", host), NO_ERROR);
  // The root must come back as "/" itself, neither empty nor doubled.
  EXPECT_EQ(host, "/");
  if (oldData) setenv("XDG_DATA_HOME", savedData.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}

// A configured map, as a child receives it: its private drive and writable
// copy are made on loading; drives that only reach the user's files are not.
TEST(DriveMap, ConfiguredMapMakesOnlyItsWritablePlaces) {
  ScopedTestDrives drives;  // restores the configured map afterwards
  std::string base = drives.Root() + "/fresh";
  // In P's entry '|' separates the installed directory from its writable copy. Nothing below base
  // exists yet, so whatever is found later was made by ReloadDriveMap.
  std::string map = "C=" + base + "/c;H=" + base + "/home;P=" + base + "/bin|" + base +
                    "/copy;R=/";
  setenv("OS2_DRIVES", map.c_str(), 1);
  ReloadDriveMap();
  struct stat st;
  EXPECT_EQ(stat((base + "/c").c_str(), &st), 0);
  EXPECT_EQ(stat((base + "/copy").c_str(), &st), 0);
  EXPECT_NE(stat((base + "/home").c_str(), &st), 0);
  EXPECT_NE(stat((base + "/bin").c_str(), &st), 0);
}

namespace {

TEST(HostPaths, NormalisedAsTheFileSystemLibraryDoesWithoutATrailingSlash) {
  // A ".." at the absolute root is dropped, but a relative path keeps the ones it cannot cancel:
  // "/a/../.." gives "/", "a/../.." gives "..". A path that cancels out entirely becomes ".",
  // never an empty string.
  const std::pair<const char*, const char*> cases[] = {
      {"/a/./b//c/", "/a/b/c"}, {"/a/../..", "/"}, {"/", "/"},   {"a/../..", ".."},
      {"../x/./y", "../x/y"},    {"", "."},         {"a/..", "."}, {"//srv/x", "/srv/x"},
  };
  for (auto [given, normal] : cases) EXPECT_EQ(os2p::fs::NormalizeHost(given), normal) << given;
}

TEST(HostPaths, FoldersAreMadeWithTheirParentsAndAFileIsNoFolder) {
  os2p::fs::ScopedTestDrives drives;
  std::string deep = drives.Root() + "/one/two/three";
  EXPECT_TRUE(os2p::fs::MakeHostDirs(deep));
  EXPECT_TRUE(os2p::fs::MakeHostDirs(deep)) << "again: it is there";
  std::string file = drives.WriteFile('C', "plain", "x");
  EXPECT_FALSE(os2p::fs::MakeHostDirs(file));
  // Here the file stands where a parent directory is needed.
  EXPECT_FALSE(os2p::fs::MakeHostDirs(file + "/below"));
}

}  // namespace
