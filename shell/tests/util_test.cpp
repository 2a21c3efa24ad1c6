/*
 * Tests the string and file helpers: trimming in place, copying a range into storage kept per
 * thread, and finding files by path or pattern. Most cases sit in tables, and each failure message
 * names its input. The file tests build a small tree on test drives first.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <thread>

#include "testdrives.h"
#include "util.h"

TEST(TrimBlanks, TrimsBlanksAndTabsInPlace) {
  struct Case {
    const char* text;
    const char* trimmed;
  };
  const Case cases[] = {
      {"  PKZIP.EXE  ", "PKZIP.EXE"},
      {"\t -v  C:\\a b.zip \t", "-v  C:\\a b.zip"},
      {"plain", "plain"},
      {"", ""},
      {"     ", ""},
      {"\t\t \t", ""},
      {" x", "x"},
      {"x ", "x"},
      {"\nline\n", "\nline\n"},  // only blanks and tabs count
  };
  for (const Case& c : cases) {
    char buf[64];
    // The fill makes stray writes visible. In the first case the text shrinks from 13 to 9
    // characters, so bytes 9 to 13 must be NUL and byte 14 still '#'.
    std::memset(buf, '#', sizeof buf);
    std::strcpy(buf, c.text);
    size_t original = std::strlen(c.text);
    EXPECT_EQ(TrimBlanks(buf), buf);
    EXPECT_STREQ(buf, c.trimmed) << '"' << c.text << '"';
    // Everything the text no longer uses, up to its old end, is NUL; nothing beyond is touched.
    for (size_t i = std::strlen(c.trimmed); i <= original; ++i) EXPECT_EQ(buf[i], '\0') << i;
    EXPECT_EQ(buf[original + 1], '#');
  }
  EXPECT_EQ(TrimBlanks(nullptr), nullptr);
}

TEST(CopyRange, CopiesUpToTheEndAtMost255Characters) {
  const char* text = "Archive:  C:\\ARC\\BACKUP.ZIP";
  // Offsets 10 to 16 cover the six characters of "C:\ARC"; the end offset itself is not copied.
  EXPECT_STREQ(CopyRange(text + 10, text + 16), "C:\\ARC");
  EXPECT_STREQ(CopyRange(text, text), "");
  EXPECT_STREQ(CopyRange(text + 5, text + 2), "") << "an end before the start copies nothing";
  EXPECT_STREQ(CopyRange(nullptr, nullptr), "");
  std::string longLine(400, 'n');
  // Markers on both sides of the limit: index 254 is the last character copied, and the X at 255
  // must be dropped.
  longLine[254] = 'L';
  longLine[255] = 'X';
  PSZ copy = CopyRange(longLine.data(), longLine.data() + longLine.size());
  EXPECT_EQ(std::strlen(copy), 255u);
  EXPECT_EQ(copy[254], 'L');
  // Exactly 255 characters still fit whole.
  std::string exact(255, 'e');
  EXPECT_EQ(std::string(CopyRange(exact.data(), exact.data() + exact.size())), exact);
}

TEST(CopyRange, StaysValidUntilTheNextCallOnTheSameThreadOnly) {
  const char* text = "first second";
  PSZ first = CopyRange(text, text + 5);
  EXPECT_STREQ(first, "first");
  std::string other;
  // The result is copied into a string inside the thread, because the storage belongs to that
  // thread. The join makes it ready to read.
  std::thread([&] { other = CopyRange(text + 6, text + 12); }).join();
  EXPECT_EQ(other, "second");
  EXPECT_STREQ(first, "first") << "another thread's call leaves this thread's copy alone";
  PSZ second = CopyRange(text + 6, text + 12);
  // The second call overwrites what first points to, so a caller that needs both texts must copy
  // the first.
  EXPECT_EQ(second, first) << "the routine's own storage is reused";
}

TEST(FileExists, FindsNormalFilesOnly) {
  os2p::fs::ScopedTestDrives drives;
  drives.WriteFile('C', "ARC/BACKUP.ZIP", "PK");
  drives.WriteFile('C', "ARC/.hidden.zip", "PK");
  // The file inside makes Only.lzh a directory, so the pattern *.lzh below has a match that must
  // not count.
  drives.WriteFile('C', "DIRS/Only.lzh/inside", "");
  mkdir((drives.HostDir('C') + "/ARC/folder.zip").c_str(), 0755);
  struct Case {
    const char* path;
    ULONG exists;
  };
  const Case cases[] = {
      {"C:\\ARC\\BACKUP.ZIP", 1},
      {"C:\\ARC\\BACKUP.zip", 1},  // lower-cased by the program
      {"c:\\arc\\backup.zip", 1},
      {"C:\\ARC\\*.zip", 1},
      {"C:\\ARC\\B?CKUP.*", 1},
      {"C:\\ARC\\*.lzh", 0},
      {"C:\\ARC\\folder.zip", 0},   // a directory
      {"C:\\ARC\\.hidden.zip", 0},  // hidden
      {"C:\\DIRS\\*.lzh", 0},       // only a directory matches
      {"C:\\ARC", 0},
      {"C:\\ARC\\missing.zip", 0},
      {"C:\\NODIR\\x.zip", 0},
      {"Q:\\x.zip", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(c.path), c.exists) << c.path;
  EXPECT_EQ(FileExists(nullptr), 0u);
  // Seven characters plus CCHMAXPATH more: a path over the system's limit must give 0.
  std::string tooLong = "C:\\ARC\\" + std::string(CCHMAXPATH, 'x');
  EXPECT_EQ(FileExists(tooLong.c_str()), 0u);
}
