/*
 * Exercises the OS/2 file calls and the crt_ run-time calls against real host files in a temporary
 * drive map. A test usually plants files through ScopedTestDrives, acts on them by DOS path, often
 * in another letter case, and then checks the host side with ReadHost, stat or access. Searches go
 * through FindAll, except where the packing of entries or the buffer limits are themselves under
 * test. The last part checks the table that turns host errno values into OS/2 codes.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hostfs.h"
#include "os2crt.h"
#include "os2dosfile.h"
#include "testdrives.h"

using os2p::fs::ScopedTestDrives;

namespace {

// Yields "" for a file that cannot be opened as well as for an empty one, so a test that needs to
// tell them apart checks existence separately.
std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every name a search yields, one entry per call.
std::vector<std::string> FindAll(const char* filespec, ULONG attributes, APIRET* firstRc = nullptr) {
  std::vector<std::string> names;
  FILEFINDBUF3 buf;
  // HDIR_CREATE asks for a new search handle. A first call that fails leaves the value in place,
  // which is how the end of this function knows whether there is a handle to close.
  HDIR hdir = HDIR_CREATE;
  // count is both request and answer: entries wanted going in, entries returned coming out. The
  // loop only continues while it is 1, so it is right again for the next call.
  ULONG count = 1;
  APIRET rc = DosFindFirst(filespec, &hdir, attributes, &buf, sizeof buf, &count, FIL_STANDARD);
  // Only the first call's code is handed out; the code that ends a successful search is dropped.
  if (firstRc) *firstRc = rc;
  while (rc == NO_ERROR && count == 1) {
    names.push_back(std::string(buf.achName, buf.cchName));
    rc = DosFindNext(hdir, &buf, sizeof buf, &count);
  }
  if (hdir != HDIR_CREATE) DosFindClose(hdir);
  return names;
}

}  // namespace

// The find calls match as OS/2 does on its file systems: '?' also stands
// for the padding of an 8.3 name, and a character is one UTF-8 sequence.
// The matcher's own cases are in the dosrules tests.
TEST(DosFind, MatchesNamesAsOs2Does) {
  using Names = std::vector<std::string>;
  ScopedTestDrives drives;
  for (const char* name : {"a.txt", "ab.txt", "abc.txt", "caf\xc3\xa9.txt", "README", "x.y.z"})
    drives.WriteFile('C', std::string("M/") + name, "x");
  // '?' may stand for nothing where the name part has run out, so "a?" takes "a" and "ab" but not
  // "abc". The folder was made as "M" and is found as "m".
  EXPECT_EQ(FindAll("C:\\m\\a?.txt", FILE_NORMAL), (Names{"a.txt", "ab.txt"}));
  EXPECT_EQ(FindAll("C:\\m\\a??.TXT", FILE_NORMAL), (Names{"a.txt", "ab.txt", "abc.txt"}));
  // The accented letter takes two bytes in UTF-8, yet a single '?' must cover it.
  EXPECT_EQ(FindAll("C:\\m\\caf?.txt", FILE_NORMAL), (Names{"caf\xc3\xa9.txt"}));
  // ".*" also accepts a name without a dot.
  EXPECT_EQ(FindAll("C:\\m\\readme.*", FILE_NORMAL), (Names{"README"}));
  // A pattern ending in a dot selects names that have no extension.
  EXPECT_EQ(FindAll("C:\\m\\*.", FILE_NORMAL), (Names{"README"}));
  // '*' may run across a dot: here it covers "x.y".
  EXPECT_EQ(FindAll("C:\\m\\*.z", FILE_NORMAL), (Names{"x.y.z"}));
}

TEST(DosFind, AttributesFilterWhatIsFound) {
  ScopedTestDrives drives;
  drives.WriteFile('C', "ARC/Backup.ZIP", "PK");
  drives.WriteFile('C', "ARC/notes.txt", "n");
  // The leading dot is what gives this file the hidden attribute.
  drives.WriteFile('C', "ARC/.hidden", "h");
  drives.WriteFile('C', "ARC/Sub/x", "");
  std::string readOnly = drives.WriteFile('C', "ARC/ro.txt", "r");
  // Clearing the write bits gives the file the read-only attribute.
  chmod(readOnly.c_str(), 0444);
  // A pipe is not a regular file; the searches below expect it only when FILE_SYSTEM is asked for.
  mkfifo((drives.HostDir('C') + "/ARC/pipe").c_str(), 0644);
  using Names = std::vector<std::string>;
  // Read-only files belong to a normal search, while hidden, system and directory entries each
  // need their own flag. The expected order ignores case, so "Backup.ZIP" comes before
  // "notes.txt".
  EXPECT_EQ(FindAll("C:\\arc\\*", FILE_NORMAL), (Names{"Backup.ZIP", "notes.txt", "ro.txt"}));
  EXPECT_EQ(FindAll("C:\\arc\\*.*", FILE_DIRECTORY),
            (Names{".", "..", "Backup.ZIP", "notes.txt", "ro.txt", "Sub"}));
  EXPECT_EQ(FindAll("C:\\arc\\*", FILE_HIDDEN), (Names{".hidden", "Backup.ZIP", "notes.txt", "ro.txt"}));
  EXPECT_EQ(FindAll("C:\\arc\\*", FILE_SYSTEM), (Names{"Backup.ZIP", "notes.txt", "pipe", "ro.txt"}));
  // A MUST_HAVE flag narrows the result instead of widening it: plain files drop out and only
  // directories remain.
  EXPECT_EQ(FindAll("C:\\arc\\*", MUST_HAVE_DIRECTORY | FILE_DIRECTORY), (Names{".", "..", "Sub"}));
  EXPECT_EQ(FindAll("C:\\arc\\*", MUST_HAVE_READONLY), (Names{"ro.txt"}));
  EXPECT_EQ(FindAll("C:\\ARC\\BACKUP.zip", FILE_NORMAL), (Names{"Backup.ZIP"}));
  EXPECT_EQ(FindAll("C:\\*", FILE_DIRECTORY), (Names{"ARC"})) << "a root has no . and ..";
  APIRET rc = 0;
  // The folder exists but its only match is a directory, which a normal search skips. That is an
  // empty result, unlike the missing folder below, which is a path error.
  EXPECT_TRUE(FindAll("C:\\ARC\\sub", FILE_NORMAL, &rc).empty());
  EXPECT_EQ(rc, (APIRET)ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindAll("C:\\NoSuch\\*", FILE_NORMAL, &rc).empty());
  EXPECT_EQ(rc, (APIRET)ERROR_PATH_NOT_FOUND);
}

TEST(DosFind, EntriesArePackedAndChained) {
  ScopedTestDrives drives;
  // Each file holds its own name as content, so its size must equal the length of its name; the
  // loop below relies on that.
  for (const char* name : {"a", "bb", "ccc", "dddd", "e"}) drives.WriteFile('H', name, name);
  // Aligned because the bytes are read through FILEFINDBUF3 pointers.
  alignas(4) char buf[512];
  HDIR hdir = HDIR_CREATE;
  ULONG count = 3;
  ASSERT_EQ(DosFindFirst("H:\\*", &hdir, FILE_NORMAL, buf, sizeof buf, &count, FIL_STANDARD), NO_ERROR);
  ASSERT_EQ(count, 3u);
  std::vector<std::string> names;
  auto* entry = reinterpret_cast<FILEFINDBUF3*>(buf);
  for (ULONG i = 0; i < count; ++i) {
    names.push_back(entry->achName);
    EXPECT_EQ(entry->cbFile, std::strlen(entry->achName));
    EXPECT_EQ(entry->attrFile & FILE_DIRECTORY, 0u);
    // The offset counts from the start of this entry, not of the buffer, and 0 marks the last
    // entry.
    if (i + 1 < count) ASSERT_NE(entry->oNextEntryOffset, 0u);
    else EXPECT_EQ(entry->oNextEntryOffset, 0u);
    // On the last entry the offset is 0, so the pointer stays where it is and never leaves the
    // buffer.
    entry = reinterpret_cast<FILEFINDBUF3*>(reinterpret_cast<char*>(entry) + entry->oNextEntryOffset);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a", "bb", "ccc"}));
  // Ten are asked for but only "dddd" and "e" are left. A short count is still a success; the end
  // of the search is reported by the call after it.
  count = 10;
  ASSERT_EQ(DosFindNext(hdir, buf, sizeof buf, &count), NO_ERROR);
  EXPECT_EQ(count, 2u);
  count = 1;
  EXPECT_EQ(DosFindNext(hdir, buf, sizeof buf, &count), (APIRET)ERROR_NO_MORE_FILES);
  EXPECT_EQ(DosFindClose(hdir), NO_ERROR);
  // A closed handle must not be accepted again.
  EXPECT_EQ(DosFindClose(hdir), (APIRET)ERROR_INVALID_HANDLE);
  // A buffer too small for one entry is refused, not written past.
  char tiny[sizeof(FILEFINDBUF3)];
  std::memset(tiny, '#', sizeof tiny);
  hdir = HDIR_CREATE;
  count = 1;
  // The two bytes beyond the fixed part hold one letter and its NUL. "bb" needs three, and it is
  // the only name the pattern matches.
  ULONG small = offsetof(FILEFINDBUF3, achName) + 2;  // room for "a" but not "bb"
  ASSERT_EQ(DosFindFirst("H:\\b*", &hdir, FILE_NORMAL, tiny, small, &count, FIL_STANDARD),
            (APIRET)ERROR_BUFFER_OVERFLOW);
  // Bytes past the stated size must still hold the fill character.
  for (size_t i = small; i < sizeof tiny; ++i) ASSERT_EQ(tiny[i], '#');
}

TEST(DosFind, ProgramDriveListsBothSidesOnce) {
  // The outer object only provides a folder to act as the installed side. It must outlive drives,
  // which also restores the outer map when it goes.
  ScopedTestDrives scratch;
  std::string install = scratch.WriteFile('C', "bin/App.hlp", "h");
  install = install.substr(0, install.rfind('/'));
  scratch.WriteFile('C', "bin/App.ini", "installed");
  ScopedTestDrives drives(install);
  // Differs from the installed App.ini only in case, so the two count as one name, and the
  // writable copy's spelling is the one listed.
  drives.WriteFile('P', "APP.INI", "mine");
  EXPECT_EQ(FindAll("P:\\*", FILE_NORMAL), (std::vector<std::string>{"App.hlp", "APP.INI"}));
}

TEST(DosPathInfo, StandardInformationAndErrors) {
  ScopedTestDrives drives;
  std::string file = drives.WriteFile('C', "EXTRACT/a.txt", "12345");
  FILESTATUS3 status;
  ASSERT_EQ(DosQueryPathInfo("c:\\extract\\A.TXT", FIL_STANDARD, &status, sizeof status), NO_ERROR);
  EXPECT_EQ(status.cbFile, 5u);
  EXPECT_EQ(status.attrFile & FILE_DIRECTORY, 0u);
  EXPECT_GE(status.fdateLastWrite.year, 40u);  // 2020 or later
  ASSERT_EQ(DosQueryPathInfo("C:\\EXTRACT", FIL_STANDARD, &status, sizeof status), NO_ERROR);
  EXPECT_NE(status.attrFile & FILE_DIRECTORY, 0u);
  EXPECT_EQ(DosQueryPathInfo("C:\\", FIL_STANDARD, &status, sizeof status), NO_ERROR);
  // Error codes tell a missing last component from a missing folder on the way to it, as the next
  // check shows.
  EXPECT_EQ(DosQueryPathInfo("C:\\EXTRACT\\none", FIL_STANDARD, &status, sizeof status),
            (APIRET)ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DosQueryPathInfo("C:\\NONE\\none", FIL_STANDARD, &status, sizeof status),
            (APIRET)ERROR_PATH_NOT_FOUND);
  // One byte less than the structure needs is refused.
  EXPECT_EQ(DosQueryPathInfo("C:\\EXTRACT", FIL_STANDARD, &status, sizeof status - 1),
            (APIRET)ERROR_BUFFER_OVERFLOW);
  std::string tooLong = "C:\\" + std::string(300, 'x');
  EXPECT_EQ(DosQueryPathInfo(tooLong.c_str(), FIL_STANDARD, &status, sizeof status),
            (APIRET)ERROR_FILENAME_EXCED_RANGE);
  char full[CCHMAXPATH];
  ASSERT_EQ(DosSetCurrentDir("C:\\EXTRACT"), NO_ERROR);
  // Resolved against the current directory: ".." leaves C:\EXTRACT, "x" is appended and "." drops
  // out. Neither x nor y.zip exists, so the call works on the name alone.
  ASSERT_EQ(DosQueryPathInfo("..\\x\\.\\y.zip", FIL_QUERYFULLNAME, full, sizeof full), NO_ERROR);
  EXPECT_STREQ(full, "C:\\x\\y.zip");
  // The answer would be C:\EXTRACT\a.txt, 16 characters and a NUL, so five bytes cannot hold it.
  EXPECT_EQ(DosQueryPathInfo("a.txt", FIL_QUERYFULLNAME, full, 5), (APIRET)ERROR_BUFFER_OVERFLOW);
}

TEST(DosDirectories, CreateOneLevelAndDelete) {
  ScopedTestDrives drives;
  EXPECT_EQ(DosCreateDir("C:\\EXTRACT", nullptr), NO_ERROR);
  EXPECT_EQ(DosCreateDir("C:\\extract", nullptr), (APIRET)ERROR_ACCESS_DENIED) << "exists";
  EXPECT_EQ(DosCreateDir("C:\\A\\B", nullptr), (APIRET)ERROR_PATH_NOT_FOUND) << "one level only";
  struct stat st;
  // The refused call must not have made the missing parent either.
  EXPECT_NE(stat((drives.HostDir('C') + "/A").c_str(), &st), 0);
  std::string file = drives.WriteFile('C', "EXTRACT/f.txt", "x");
  // DosDelete takes files only; a directory needs DosDeleteDir.
  EXPECT_EQ(DosDelete("C:\\EXTRACT"), (APIRET)ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosDelete("C:\\extract\\F.TXT"), NO_ERROR);
  EXPECT_NE(stat(file.c_str(), &st), 0);
  EXPECT_EQ(DosDelete("C:\\extract\\F.TXT"), (APIRET)ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DosDelete("C:\\nodir\\F.TXT"), (APIRET)ERROR_PATH_NOT_FOUND);
  // Succeeds because f.txt was deleted above and the folder is empty by now.
  EXPECT_EQ(DosDeleteDir("C:\\Extract"), NO_ERROR);
}

TEST(DosDirectories, InstalledProgramFilesAreNeverDeleted) {
  ScopedTestDrives scratch;
  std::string installed = scratch.WriteFile('C', "bin/Vornix.exe", "MZ");
  ScopedTestDrives drives(installed.substr(0, installed.rfind('/')));
  // No copy exists on the writable side, so the name can only resolve to the installed file, and
  // deleting that is refused.
  EXPECT_EQ(DosDelete("P:\\VORNIX.EXE"), (APIRET)ERROR_ACCESS_DENIED);
  EXPECT_EQ(ReadHost(installed), "MZ");
}

TEST(DosCurrentDirectory, QueriesAndDrives) {
  ScopedTestDrives drives;
  drives.WriteFile('C', "DOWNLOAD/Sub/x", "");
  ASSERT_EQ(DosSetCurrentDir("c:\\download\\sub"), NO_ERROR);
  char buf[CCHMAXPATH];
  ULONG cb = sizeof buf;
  // Drive 0 means the current drive; other numbers count from A: as 1, so 3 is C: and 8 is H:.
  ASSERT_EQ(DosQueryCurrentDir(0, reinterpret_cast<PBYTE>(buf), &cb), NO_ERROR);
  EXPECT_STREQ(buf, "DOWNLOAD\\Sub") << "as the disk spells it";
  cb = 4;
  EXPECT_EQ(DosQueryCurrentDir(3, reinterpret_cast<PBYTE>(buf), &cb), (APIRET)ERROR_BUFFER_OVERFLOW);
  // A refused call reports the size it needs: "DOWNLOAD\Sub" is 12 characters, plus one for the
  // NUL.
  EXPECT_EQ(cb, 13u);
  cb = sizeof buf;
  ASSERT_EQ(DosQueryCurrentDir(8, reinterpret_cast<PBYTE>(buf), &cb), NO_ERROR);  // H:
  // A root is reported as an empty string; the answer carries neither drive nor leading backslash.
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(DosQueryCurrentDir(26, reinterpret_cast<PBYTE>(buf), &cb), (APIRET)ERROR_INVALID_DRIVE);
  ULONG disk = 0, logical = 0;
  ASSERT_EQ(DosQueryCurrentDisk(&disk, &logical), NO_ERROR);
  EXPECT_EQ(disk, 3u);
  // Bit 0 is A:, so a drive numbered n has bit n - 1.
  EXPECT_EQ(logical, (1u << 2) | (1u << 7) | (1u << 15) | (1u << 17));  // C H P R
  EXPECT_EQ(DosSetDefaultDisk(8), NO_ERROR);
  // The Dos and crt_ calls share one current drive, so a change through one shows in the other.
  EXPECT_EQ(crt_getdrive(), 8);
  EXPECT_EQ(DosSetDefaultDisk(26), (APIRET)ERROR_INVALID_DRIVE);
  EXPECT_EQ(DosSetCurrentDir("C:\\DOWNLOAD\\missing"), (APIRET)ERROR_PATH_NOT_FOUND);
}

TEST(RunTimeFiles, OpenByLowerCasedDosPathReachesTheHostFile) {
  ScopedTestDrives drives;
  std::string host = drives.WriteFile('C', "ARC/BACKUP.ZIP", "PK\3\4");
  char szArchive[CCHMAXPATH] = "C:\\ARC\\BACKUP.ZIP";
  char* dot = std::strrchr(szArchive, '.');
  // Only the extension is lower-cased, which leaves a mixed spelling that no host file has.
  for (char* p = dot; *p; ++p) *p = static_cast<char>(std::tolower(*p));
  ASSERT_STREQ(szArchive, "C:\\ARC\\BACKUP.zip");
  std::FILE* f = crt_fopen(szArchive, "rb");
  ASSERT_NE(f, nullptr);
  char bytes[4];
  EXPECT_EQ(std::fread(bytes, 1, 4, f), 4u);
  std::fclose(f);
  EXPECT_EQ(std::memcmp(bytes, "PK\3\4", 4), 0);
  // Writing through the other spelling updates the same host file.
  f = crt_fopen("c:\\arc\\backup.zip", "w");
  ASSERT_NE(f, nullptr);
  std::fputs("new", f);
  std::fclose(f);
  EXPECT_EQ(ReadHost(host), "new");
  EXPECT_EQ(crt_remove("C:\\Arc\\Backup.Zip"), 0);
  EXPECT_EQ(access(host.c_str(), F_OK), -1);
}

// A file with the read-only attribute (no write bit) can be read but not
// written or deleted, whoever the process runs as: the tests run as root,
// for whom the host itself refuses nothing.
TEST(RunTimeFiles, ReadOnlyAttributeRefusesWritingAndDeletingEvenForRoot) {
  ScopedTestDrives drives;
  std::string host = drives.WriteFile('C', "KEEP/NOTE.TXT", "kept");
  ASSERT_EQ(chmod(host.c_str(), 0444), 0);
  FILESTATUS3 fs{};
  ASSERT_EQ(DosQueryPathInfo("C:\\KEEP\\NOTE.TXT", FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
  EXPECT_NE(fs.attrFile & FILE_READONLY, 0u);

  for (const char* mode : {"w", "wb", "a", "r+", "r+b", "w+"}) {
    // Reset so that the value checked after the call was set by this attempt and not by an earlier
    // mode.
    errno = 0;
    std::FILE* f = crt_fopen("c:\\keep\\note.txt", mode);
    EXPECT_EQ(f, nullptr) << "mode " << mode;
    if (f) std::fclose(f);
    EXPECT_EQ(errno, EACCES) << "mode " << mode;
  }
  std::FILE* f = crt_fopen("c:\\keep\\note.txt", "rb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(crt_remove("C:\\KEEP\\NOTE.TXT"), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(DosDelete("C:\\KEEP\\NOTE.TXT"), (APIRET)ERROR_ACCESS_DENIED);
  // Had a "w" mode got as far as opening the file, it would have been truncated, so intact content
  // shows the refusal came first.
  EXPECT_EQ(ReadHost(host), "kept");

  // Without the attribute the same calls work again.
  ASSERT_EQ(chmod(host.c_str(), 0644), 0);
  f = crt_fopen("c:\\keep\\note.txt", "r+b");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(DosDelete("C:\\KEEP\\NOTE.TXT"), NO_ERROR);
  EXPECT_EQ(access(host.c_str(), F_OK), -1);
}

// A large file (whose space is given back after the call) is gone by name
// when the delete returns, by either call, and its name can be used again
// at once without the old file's end reaching the new one.
TEST(RunTimeFiles, LargeFileIsGoneWhenTheDeleteReturns) {
  ScopedTestDrives drives;
  // 3 << 20 is 3,145,728 bytes, or 3 MiB.
  const std::string large(3u << 20, 'x');
  for (int viaDos = 0; viaDos < 2; ++viaDos) {
    SCOPED_TRACE(viaDos ? "DosDelete" : "crt_remove");
    std::string host = drives.WriteFile('C', "fv.cap", large);
    if (viaDos) {
      EXPECT_EQ(DosDelete("c:\\fv.cap"), NO_ERROR);
    } else {
      EXPECT_EQ(crt_remove("c:\\fv.cap"), 0);
    }
    EXPECT_EQ(access(host.c_str(), F_OK), -1);
    EXPECT_EQ(errno, ENOENT);
    // Reuses the name straight away, while the old file's space may still be being released.
    std::FILE* f = crt_fopen("c:\\fv.cap", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of content.
    EXPECT_TRUE(ReadHost(drives.HostDir('C') + "/fv.cap") == "new");
    // Clears the name for the second pass, and after it for the missing-file checks below.
    EXPECT_EQ(crt_remove("c:\\fv.cap"), 0);
  }
  // A missing file is still refused by both.
  EXPECT_EQ(crt_remove("c:\\fv.cap"), -1);
  EXPECT_EQ(DosDelete("c:\\fv.cap"), (APIRET)ERROR_FILE_NOT_FOUND);
}

TEST(RunTimeFiles, CaptureFileOnThePrivateDrive) {
  ScopedTestDrives drives;
  std::FILE* f = crt_fopen("c:\\fv.cap", "w");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "line\n");
  std::fclose(f);
  // The newline arrives as a single byte, with no carriage return added.
  EXPECT_EQ(ReadHost(drives.HostDir('C') + "/fv.cap"), "line\n");
  // Child programs never inherit the program's open files.
  f = crt_fopen("c:\\fv.cap", "r");
  ASSERT_NE(f, nullptr);
  // Close-on-exec is what keeps the descriptor out of programs started later.
  EXPECT_NE(fcntl(fileno(f), F_GETFD) & FD_CLOEXEC, 0);
  std::fclose(f);
}

TEST(RunTimeFiles, BadNamesFailCleanly) {
  ScopedTestDrives drives;
  std::string tooLong = "C:\\" + std::string(400, 'x');
  errno = 0;
  EXPECT_EQ(crt_fopen(tooLong.c_str(), "w"), nullptr);
  EXPECT_EQ(errno, ENAMETOOLONG);
  errno = 0;
  // "w" creates a file but never its folders.
  EXPECT_EQ(crt_fopen("C:\\missing\\dir\\f.txt", "w"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  // The map has only C, H, P and R, so Q: leads nowhere.
  EXPECT_EQ(crt_fopen("Q:\\f.txt", "r"), nullptr);
  EXPECT_EQ(crt_remove("C:\\none.txt"), -1);
  // Names with blanks, quotes, leading dashes and shell characters are just names.
  for (const char* name : {"C:\\a b.txt", "C:\\-rf", "C:\\\"q\".txt", "C:\\$(x);`y`|z&.txt"}) {
    std::FILE* f = crt_fopen(name, "w");
    ASSERT_NE(f, nullptr) << name;
    std::fclose(f);
    std::string host;
    ASSERT_EQ(os2p::fs::ToHostPath(name, host), NO_ERROR);
    // name + 3 skips "C:\"; the rest must reach the host byte for byte, with nothing quoted or
    // replaced.
    EXPECT_EQ(host, drives.HostDir('C') + "/" + (name + 3));
    EXPECT_EQ(crt_remove(name), 0) << name;
  }
}

TEST(RunTimeFiles, CurrentDirectoryCalls) {
  ScopedTestDrives drives;
  drives.WriteFile('H', "Work/f.txt", "w");
  EXPECT_EQ(crt_chdir("H:\\WORK"), 0);
  // Selects H: as the current drive, which crt_getcwd and the relative names below depend on.
  EXPECT_EQ(crt_chdrive(8), 0);
  char buf[CCHMAXPATH];
  ASSERT_NE(crt_getcwd(buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "H:\\Work");
  char small[4];
  errno = 0;
  EXPECT_EQ(crt_getcwd(small, sizeof small), nullptr);
  // "H:\Work" needs 8 bytes with its NUL, and small has 4.
  EXPECT_EQ(errno, ERANGE);
  // With a null buffer the call allocates the answer, and the caller must free it.
  char* allocated = crt_getcwd(nullptr, 0);
  ASSERT_NE(allocated, nullptr);
  EXPECT_STREQ(allocated, "H:\\Work");
  std::free(allocated);
  std::FILE* f = crt_fopen("f.txt", "r");
  ASSERT_NE(f, nullptr) << "relative names use the current directory";
  std::fclose(f);
  EXPECT_EQ(crt_chdir("H:\\nowhere"), -1);
  EXPECT_EQ(crt_chdrive(26), -1);
  // Relative again, so the folder appears in H:\Work, as the access check on the host path
  // confirms.
  EXPECT_EQ(crt_mkdir("NEW"), 0);
  EXPECT_EQ(crt_rename("NEW", "Renamed"), 0);
  EXPECT_EQ(access((drives.HostDir('H') + "/Work/Renamed").c_str(), F_OK), 0);
  EXPECT_EQ(crt_rmdir("renamed"), 0);
}

// Every call that takes a path refuses one too long for the system's
// buffers, and creates, removes or changes nothing on the way.
TEST(LongPaths, RefusedByEveryCallAndNothingChanges) {
  ScopedTestDrives drives;
  drives.WriteFile('C', "keep", "k");
  const std::string longName = "C:\\" + std::string(CCHMAXPATH + 40, 'x');
  // Here the overlong part is a folder in the middle and the last name is short, so a check of the
  // last component alone would miss it.
  const std::string longPart = "C:\\" + std::string(CCHMAXPATHCOMP + 1, 'y') + "\\f";
  for (const std::string& path : {longName, longPart}) {
    SCOPED_TRACE(path.size());
    const char* p = path.c_str();
    EXPECT_EQ(DosSetCurrentDir(p), (APIRET)ERROR_FILENAME_EXCED_RANGE);
    EXPECT_EQ(DosCreateDir(p, nullptr), (APIRET)ERROR_FILENAME_EXCED_RANGE);
    EXPECT_EQ(DosDeleteDir(p), (APIRET)ERROR_FILENAME_EXCED_RANGE);
    EXPECT_EQ(DosDelete(p), (APIRET)ERROR_FILENAME_EXCED_RANGE);
    FILESTATUS3 status;
    EXPECT_EQ(DosQueryPathInfo(p, FIL_STANDARD, &status, sizeof status),
              (APIRET)ERROR_FILENAME_EXCED_RANGE);
    // Twice the path limit, so that the refusal comes from the name and not from a small buffer.
    char full[CCHMAXPATH * 2];
    EXPECT_EQ(DosQueryPathInfo(p, FIL_QUERYFULLNAME, full, sizeof full),
              (APIRET)ERROR_FILENAME_EXCED_RANGE);
    FILEFINDBUF3 found;
    HDIR hdir = HDIR_CREATE;
    ULONG count = 1;
    EXPECT_EQ(DosFindFirst(p, &hdir, FILE_NORMAL, &found, sizeof found, &count, FIL_STANDARD),
              (APIRET)ERROR_FILENAME_EXCED_RANGE);
    // No handle was opened, so there is nothing to close.
    EXPECT_EQ(hdir, HDIR_CREATE);
    for (const char* mode : {"r", "w", "a+"}) {
      errno = 0;
      EXPECT_EQ(crt_fopen(p, mode), nullptr) << mode;
      EXPECT_EQ(errno, ENAMETOOLONG) << mode;
    }
    struct Call {
      const char* name;
      int rc;
    };
    // The calls run while this table is being built. Both renames involve the existing file
    // "keep", so a rename that went ahead by mistake would show in the checks after the loop.
    const Call calls[] = {{"remove", crt_remove(p)}, {"rename from", crt_rename(p, "C:\\keep")},
                          {"rename onto", crt_rename("C:\\keep", p)}, {"mkdir", crt_mkdir(p)},
                          {"rmdir", crt_rmdir(p)},   {"chdir", crt_chdir(p)}};
    for (const Call& call : calls) EXPECT_EQ(call.rc, -1) << call.name;
  }
  // Neither DosSetCurrentDir nor crt_chdir may have moved the directory before refusing.
  EXPECT_EQ(os2p::fs::CurrentDirectory(), "C:\\");
  std::set<std::string> left;
  // Directories and hidden names are included so that a stray entry of those kinds shows up too.
  for (const std::string& name : FindAll("C:\\*", FILE_NORMAL | FILE_DIRECTORY | FILE_HIDDEN))
    left.insert(name);
  EXPECT_EQ(left, (std::set<std::string>{"keep"}));
  EXPECT_EQ(ReadHost(drives.HostDir('C') + "/keep"), "k");
}

// What a call hands back goes into the caller's buffer only when all of it
// fits; a buffer one byte short is refused and not one byte is written.
TEST(LongPaths, AnswersNeverWritePastTheCallersBuffer) {
  ScopedTestDrives drives;
  std::string dir = std::string(100, 'd') + "\\" + std::string(100, 'e');
  std::string name = std::string(50, 'n');
  drives.WriteFile('C', std::string(100, 'd') + "/" + std::string(100, 'e') + "/" + name, "x");
  // One less than the component limit, which leaves room for the NUL.
  std::string longest = std::string(CCHMAXPATHCOMP - 1, 'l');
  drives.WriteFile('C', longest, "x");
  ASSERT_EQ(DosSetCurrentDir(("C:\\" + dir).c_str()), NO_ERROR);
  const std::string current = "C:\\" + dir;
  constexpr char kGuard = '\x5a';
  // Larger than any size passed to a call below, so a write past the stated size lands on guard
  // bytes instead of outside the vector.
  std::vector<char> buf(2 * CCHMAXPATH + sizeof(FILEFINDBUF3));
  // True when every byte from index from to the end still holds the guard value. Passing 0 checks
  // the whole buffer; passing the answer's length plus one checks what follows its NUL.
  auto untouched = [&](size_t from) {
    for (size_t i = from; i < buf.size(); ++i)
      if (buf[i] != kGuard) return false;
    return true;
  };

  // dir is 100 + 1 + 100 = 201 characters and needs 202 bytes with the NUL.
  ULONG cb = static_cast<ULONG>(dir.size());  // one short of the NUL
  std::fill(buf.begin(), buf.end(), kGuard);
  EXPECT_EQ(DosQueryCurrentDir(0, reinterpret_cast<PBYTE>(buf.data()), &cb),
            (APIRET)ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(cb, dir.size() + 1);
  EXPECT_TRUE(untouched(0));
  // cb now holds the size the refused call asked for, and exactly that much must be enough.
  ASSERT_EQ(DosQueryCurrentDir(0, reinterpret_cast<PBYTE>(buf.data()), &cb), NO_ERROR);
  EXPECT_EQ(std::string(buf.data()), dir);
  EXPECT_TRUE(untouched(dir.size() + 1));

  std::string fullName = current + "\\" + name;
  // The full name has 3 + 201 + 1 + 50 = 255 characters. It must stay below the path limit, or the
  // refusal below could come from the name's length instead of the buffer's.
  ASSERT_LT(fullName.size(), size_t(CCHMAXPATH));
  std::fill(buf.begin(), buf.end(), kGuard);
  EXPECT_EQ(DosQueryPathInfo(name.c_str(), FIL_QUERYFULLNAME, buf.data(),
                             static_cast<ULONG>(fullName.size())),
            (APIRET)ERROR_BUFFER_OVERFLOW);
  EXPECT_TRUE(untouched(0));
  ASSERT_EQ(DosQueryPathInfo(name.c_str(), FIL_QUERYFULLNAME, buf.data(),
                             static_cast<ULONG>(fullName.size() + 1)),
            NO_ERROR);
  EXPECT_EQ(std::string(buf.data()), fullName);
  EXPECT_TRUE(untouched(fullName.size() + 1));

  // Filled again because the successful call above wrote into the buffer.
  std::fill(buf.begin(), buf.end(), kGuard);
  EXPECT_EQ(crt_getcwd(buf.data(), static_cast<int>(current.size())), nullptr);
  EXPECT_TRUE(untouched(0));
  ASSERT_NE(crt_getcwd(buf.data(), static_cast<int>(current.size() + 1)), nullptr);
  EXPECT_EQ(std::string(buf.data()), current);
  EXPECT_TRUE(untouched(current.size() + 1));

  // A find buffer too small for the one entry with the longest name there can be.
  ULONG entry = static_cast<ULONG>(offsetof(FILEFINDBUF3, achName) + longest.size() + 1);
  for (ULONG cbFind : {entry - 1, entry}) {
    SCOPED_TRACE(cbFind);
    std::fill(buf.begin(), buf.end(), kGuard);
    HDIR hdir = HDIR_CREATE;
    ULONG count = 1;
    APIRET rc = DosFindFirst("C:\\l*", &hdir, FILE_NORMAL, buf.data(), cbFind, &count, FIL_STANDARD);
    // Looks only beyond the size given, since the pass that succeeds fills everything before it.
    EXPECT_TRUE(untouched(cbFind));
    if (cbFind < entry) {
      EXPECT_EQ(rc, (APIRET)ERROR_BUFFER_OVERFLOW);
      // A refused first call reports no entries and opens no search.
      EXPECT_EQ(count, 0u);
      EXPECT_EQ(hdir, HDIR_CREATE);
    } else {
      ASSERT_EQ(rc, NO_ERROR);
      auto* found = reinterpret_cast<FILEFINDBUF3*>(buf.data());
      EXPECT_EQ(std::string(found->achName, found->cchName), longest);
      DosFindClose(hdir);
    }
  }
}

#include <cerrno>

#include "errors.h"
#include "os2dos.h"

namespace {

// One table for every host failure the platform passes on, files and
// programs alike.
TEST(ErrorFromErrno, EveryHostErrorHasItsOs2Code) {
  // ENOENT always becomes "file not found" here, while the delete and query tests expect "path not
  // found" for a missing folder. The errno alone cannot make that distinction, so it has to be
  // drawn before this table is used.
  const std::pair<int, APIRET> cases[] = {
      {ENOENT, ERROR_FILE_NOT_FOUND},      {ENOTDIR, ERROR_PATH_NOT_FOUND},
      {ELOOP, ERROR_PATH_NOT_FOUND},       {EACCES, ERROR_ACCESS_DENIED},
      {EPERM, ERROR_ACCESS_DENIED},        {EISDIR, ERROR_ACCESS_DENIED},
      {EEXIST, ERROR_ACCESS_DENIED},       {ENOTEMPTY, ERROR_ACCESS_DENIED},
      {EBUSY, ERROR_ACCESS_DENIED},        {EROFS, ERROR_WRITE_PROTECT},
      {ENOSPC, ERROR_DISK_FULL},           {EDQUOT, ERROR_DISK_FULL},
      {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE}, {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
      {ETXTBSY, ERROR_SHARING_VIOLATION},  {ENOEXEC, ERROR_BAD_EXE_FORMAT},
      {E2BIG, ERROR_NOT_ENOUGH_MEMORY},    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
      {EINVAL, ERROR_INVALID_PARAMETER},   {EBADF, ERROR_INVALID_HANDLE},
      {EXDEV, ERROR_ACCESS_DENIED},        // any other
  };
  // The errno is added to the message because the loop would otherwise not show which pair failed.
  for (auto [error, code] : cases) EXPECT_EQ(os2p::fs::ErrorFromErrno(error), code) << error;
}

}  // namespace
