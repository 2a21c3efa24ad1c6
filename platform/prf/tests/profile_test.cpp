/*
 * Exercises profiles through the Prf calls and compares the results with the files left on the
 * host, then tests the text form directly. Most tests open C:\test.ini on test drives held by the
 * fixture, write, close and open again. Closing the last handle drops the shared profile from
 * memory, so what a reopened handle returns has come from disk. Tests of damage, crashes and
 * refused writes also look at the directory, where a stray temporary file or copy would show up.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "os2prf.h"
#include "prf_testing.h"
#include "profile_text.h"
#include "testdrives.h"

namespace {

// Binary mode keeps line ends and control bytes as they are, which the exact comparisons need.
std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The buffer is larger than the longest value stored here, about 10000 characters, and starts
// filled with a byte other than NUL, so the string's end has to come from the call itself.
std::string Query(HINI hini, const char* app, const char* key, const char* def = "<default>") {
  std::vector<char> buf(20000, '\x7f');
  PrfQueryProfileString(hini, app, key, def, buf.data(), static_cast<ULONG>(buf.size()));
  return buf.data();
}

// Names starting with a dot are included, so a temporary file left by a replacement is counted
// too.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// GoogleTest builds a new fixture object for each test, so every test has its own drives object.
class Profile : public ::testing::Test {
 protected:
  os2p::fs::ScopedTestDrives drives;
  std::string Ini() const { return drives.HostDir('C') + "/test.ini"; }
};

}  // namespace

TEST_F(Profile, KeysAndApplicationsKeepTheirExactCase) {
  HINI hini = PrfOpenProfile(0, "C:\\test.ini");
  ASSERT_NE(hini, 0u);
  ASSERT_TRUE(PrfWriteProfileString(hini, "Kestro", "CreateFolder", "1"));
  ASSERT_TRUE(PrfWriteProfileString(hini, "Kestro", "createfolder", "lower"));
  EXPECT_EQ(Query(hini, "Kestro", "CreateFolder"), "1");
  EXPECT_EQ(Query(hini, "Kestro", "createfolder"), "lower");
  // A third spelling that was not written must miss both stored keys, and a different case in the
  // application name must miss as well.
  EXPECT_EQ(Query(hini, "Kestro", "CREATEFOLDER"), "<default>");
  EXPECT_EQ(Query(hini, "kestro", "CreateFolder"), "<default>");
  EXPECT_EQ(PrfQueryProfileInt(hini, "Kestro", "Createfolder", 7), 7);
  PrfCloseProfile(hini);
}

TEST_F(Profile, ValuesSurviveByteForByteAcrossReopening) {
  std::string allBytes;
  // Starts at 1 because the calls take NUL-terminated strings, which cannot carry a zero byte.
  for (int c = 1; c < 256; ++c) allBytes += static_cast<char>(c);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"TrailingBlanks", "C:\\EXTRACT   "},
      {"LeadingBlanksAndTabs", " \t C:\\DOWNLOAD\t"},
      {"Blank", " "},
      {"Empty", ""},
      {"LineBreaks", "one\ntwo\r\nthree\n"},
      {"LooksEscaped", "%41%%zz%"},
      {"LooksLikeSyntax", "[Kestro]\n;end\nkey=value"},
      {"Equals", "a=b=c"},
      {"AllBytes", allBytes},
      {"Long", std::string(10000, 'x') + "y"},
      {"=odd key[", "v"},
      {"[bracket", "v"},
      {";semicolon", "v"},
      {"with blank ", "v"},
  };
  HINI hini = PrfOpenProfile(0, "C:\\test.ini");
  ASSERT_NE(hini, 0u);
  for (const auto& [key, value] : cases)
    ASSERT_TRUE(PrfWriteProfileString(hini, "App]\n%", key.c_str(), value.c_str())) << key;
  PrfCloseProfile(hini);

  // The only handle was closed, so this open parses the file again and the values below have been
  // through escaping and back.
  hini = PrfOpenProfile(0, "C:\\test.ini");
  ASSERT_NE(hini, 0u);
  for (const auto& [key, value] : cases)
    EXPECT_EQ(Query(hini, "App]\n%", key.c_str()), value) << key;
  PrfCloseProfile(hini);
  os2p::prf::ProfileData parsed;
  EXPECT_TRUE(os2p::prf::ParseProfile(ReadHost(Ini()), parsed)) << "the file reads back whole";
}

TEST_F(Profile, AbsentKeysGiveEachCallersDefault) {
  HINI hini = PrfOpenProfile(0, "C:\\test.ini");
  ASSERT_NE(hini, 0u);
  ASSERT_TRUE(PrfWriteProfileString(hini, "Kestro", "OpenDir", "C:\\DOWNLOAD"));
  EXPECT_EQ(Query(hini, "Kestro", "ExtractDir", ""), "");
  EXPECT_EQ(Query(hini, "Kestro", "ExtractDir", "C:\\EXTRACT"), "C:\\EXTRACT");
  EXPECT_EQ(Query(hini, "Other", "OpenDir", "d"), "d");
  // Starts with visible contents, so the check below shows that a missing key without a default
  // empties the buffer.
  char buf[8] = "garbage";
  EXPECT_EQ(PrfQueryProfileString(hini, "Kestro", "Missing", nullptr, buf, sizeof buf), 0u);
  EXPECT_STREQ(buf, "");
  // The value has 11 characters; 7 of them and the NUL fill the buffer, and the NUL is counted in
  // the result.
  EXPECT_EQ(PrfQueryProfileString(hini, "Kestro", "OpenDir", "", buf, sizeof buf), 8u);
  EXPECT_STREQ(buf, "C:\\DOWN");  // truncated to the buffer, NUL-terminated
  PrfCloseProfile(hini);
}

TEST_F(Profile, LongValuesNeverWritePastTheBuffer) {
  HINI hini = PrfOpenProfile(0, "C:\\test.ini");
  ASSERT_TRUE(PrfWriteProfileString(hini, "Kestro", "ExtractDir", std::string(300, 'e').c_str()));
  // The 16 bytes beyond the size passed to the call are guards: each must still hold '#'
  // afterwards.
  char buf[256 + 16];
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(PrfQueryProfileString(hini, "Kestro", "ExtractDir", "", buf, 256), 256u);
  EXPECT_EQ(std::strlen(buf), 255u);
  for (size_t i = 256; i < sizeof buf; ++i) ASSERT_EQ(buf[i], '#') << i;
  std::memset(buf, '#', sizeof buf);
  // A default is copied under the same limit as a stored value, so it is cut in the same way.
  EXPECT_EQ(PrfQueryProfileString(hini, "Kestro", "Nope", std::string(400, 'd').c_str(), buf, 256), 256u);
  for (size_t i = 256; i < sizeof buf; ++i) ASSERT_EQ(buf[i], '#') << i;
  PrfCloseProfile(hini);
}

TEST_F(Profile, IntegersReadAsTheirDecimalValue) {
  HINI hini = PrfOpenProfile(0, "C:\\test.ini");
  // Covers a sign, leading blanks, trailing letters, text without digits and numbers beyond 32
  // bits, which stop at the nearest limit. The lowest value is written as a subtraction because
  // 2147483648 does not fit an int.
  const std::vector<std::pair<const char*, LONG>> cases = {
      {"1", 1}, {"0", 0}, {"-5", -5}, {" 12abc", 12}, {"abc", 0}, {"", 0},
      {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
  for (const auto& [text, value] : cases) {
    ASSERT_TRUE(PrfWriteProfileString(hini, "Kestro", "InfoZIP", text));
    // The default of 42 differs from every expected value, so a stored value mistaken for an
    // absent key would show.
    EXPECT_EQ(PrfQueryProfileInt(hini, "Kestro", "InfoZIP", 42), value) << '"' << text << '"';
  }
  EXPECT_EQ(PrfQueryProfileInt(hini, "Kestro", "CreateFolder", 1), 1);
  PrfCloseProfile(hini);
}

TEST_F(Profile, ZeroAndClosedHandlesReadDefaultsAndRefuseWrites) {
  HINI hini = PrfOpenProfile(0, "C:\\test.ini");
  ASSERT_TRUE(PrfWriteProfileString(hini, "Kestro", "CreateFolder", "0"));
  ASSERT_TRUE(PrfCloseProfile(hini));
  // Zero was never handed out and hini has just been closed; both must act as an empty profile
  // that cannot be written.
  for (HINI dead : {HINI(0), hini}) {
    EXPECT_EQ(PrfQueryProfileInt(dead, "Kestro", "CreateFolder", 1), 1);
    EXPECT_EQ(Query(dead, "Kestro", "CreateFolder", "dflt"), "dflt");
    EXPECT_FALSE(PrfWriteProfileString(dead, "Kestro", "CreateFolder", "5"));
    EXPECT_FALSE(PrfCloseProfile(dead));
  }
  HINI again = PrfOpenProfile(0, "C:\\test.ini");
  EXPECT_NE(again, hini) << "a closed handle is never handed out again";
  // The stored 0 differs from the default of 1, so this shows that the value was read from the
  // file.
  EXPECT_EQ(PrfQueryProfileInt(again, "Kestro", "CreateFolder", 1), 0);
  PrfCloseProfile(again);
}

TEST_F(Profile, OpeningCreatesTheFileAndSharesAnOpenOne) {
  struct stat st;
  ASSERT_NE(stat(Ini().c_str(), &st), 0);
  // Opened in upper case first, so the file takes that spelling and the second open has to find it
  // under another.
  HINI first = PrfOpenProfile(0, "c:\\TEST.INI");
  ASSERT_NE(first, 0u);
  EXPECT_EQ(stat((drives.HostDir('C') + "/TEST.INI").c_str(), &st), 0) << "created at once";
  HINI second = PrfOpenProfile(0, "C:\\test.ini");  // finds TEST.INI case-insensitively
  ASSERT_NE(second, 0u);
  EXPECT_NE(second, first);
  ASSERT_TRUE(PrfWriteProfileString(first, "Kestro", "Zipper", "zip"));
  // The second handle has not been reopened since the write, so it sees the value only because
  // both share one profile in memory.
  EXPECT_EQ(Query(second, "Kestro", "Zipper"), "zip");
  PrfCloseProfile(second);
  // Closing one handle must not take the profile away from the other.
  EXPECT_EQ(Query(first, "Kestro", "Zipper"), "zip");
  PrfCloseProfile(first);
}

TEST_F(Profile, EmptyFileIsAnEmptyProfile) {
  drives.WriteFile('C', "test.ini", "");
  HINI hini = PrfOpenProfile(0, "C:\\test.ini");
  ASSERT_NE(hini, 0u);
  EXPECT_EQ(Query(hini, "Kestro", "OpenDir", "C:\\DOWNLOAD"), "C:\\DOWNLOAD");
  ASSERT_TRUE(PrfWriteProfileString(hini, "Kestro", "OpenDir", "x"));
  PrfCloseProfile(hini);
  // An empty text parses as whole, so the write has no damaged bytes to save and only the profile
  // itself is there.
  EXPECT_EQ(FilesIn(drives.HostDir('C')).size(), 1u) << "no copy of a file that held nothing";
}

TEST_F(Profile, DeletingKeysAndApplications) {
  HINI hini = PrfOpenProfile(0, "C:\\test.ini");
  PrfWriteProfileString(hini, "A", "k1", "1");
  PrfWriteProfileString(hini, "A", "k2", "2");
  PrfWriteProfileString(hini, "B", "k", "b");
  char list[64] = {};
  // Two names of two characters, a NUL after each and the closing NUL make 7 bytes.
  ASSERT_EQ(PrfQueryProfileString(hini, "A", nullptr, nullptr, list, sizeof list), 7u);
  // The length is given because a string built from the literal alone would stop at the first NUL.
  EXPECT_EQ(std::string(list, 7), std::string("k1\0k2\0\0", 7));
  ASSERT_TRUE(PrfWriteProfileString(hini, "A", "k1", nullptr));
  EXPECT_EQ(Query(hini, "A", "k1"), "<default>");
  EXPECT_EQ(Query(hini, "A", "k2"), "2");
  ASSERT_TRUE(PrfWriteProfileString(hini, "B", nullptr, nullptr));
  EXPECT_EQ(Query(hini, "B", "k"), "<default>");
  // Application B is gone and A still has a key, so the list is A, its NUL and the closing NUL.
  ASSERT_EQ(PrfQueryProfileString(hini, nullptr, nullptr, nullptr, list, sizeof list), 3u);
  EXPECT_EQ(std::string(list, 3), std::string("A\0\0", 3));
  PrfCloseProfile(hini);
}

// A name list cut to a small buffer is still a list: whole names, closed
// by an empty one, all inside the buffer.
TEST_F(Profile, NameListsCutToTheBufferStayWholeLists) {
  HINI hini = PrfOpenProfile(0, "C:\\test.ini");
  for (const char* key : {"OpenDir", "ExtractDir", "CreateFolder"})
    ASSERT_TRUE(PrfWriteProfileString(hini, "Kestro", key, "x"));
  // The names take 8, 11 and 13 bytes with their NULs, and the closing NUL makes 33.
  const std::string full("OpenDir\0ExtractDir\0CreateFolder\0\0", 33);
  // Tries every size from one byte to two more than the full list needs. Below 9 bytes not even
  // the first name fits, and the result is a single NUL.
  for (ULONG size = 1; size <= full.size() + 2; ++size) {
    SCOPED_TRACE(size);
    std::vector<char> buf(size + 8, '#');
    ULONG got = PrfQueryProfileString(hini, "Kestro", nullptr, nullptr, buf.data(), size);
    ASSERT_GE(got, 1u);
    ASSERT_LE(got, size);
    for (size_t i = size; i < buf.size(); ++i) ASSERT_EQ(buf[i], '#') << "written past at " << i;
    std::string names(buf.data(), got);
    ASSERT_EQ(names.back(), '\0');
    // Without its closing NUL, a cut list must be a prefix of the full one.
    EXPECT_EQ(full.compare(0, names.size() - 1, names, 0, names.size() - 1), 0) << "whole names";
    // One byte alone is the empty list; anything longer must end in a name's NUL followed by the
    // closing one.
    EXPECT_TRUE(names.size() == 1 || names[names.size() - 2] == '\0') << "closed by an empty name";
    if (size >= full.size()) {
      EXPECT_EQ(names, full);
    }
  }
  PrfCloseProfile(hini);
}

TEST_F(Profile, CrashBetweenWriteAndRenameLeavesTheOldFileWhole) {
  HINI hini = PrfOpenProfile(0, "C:\\test.ini");
  ASSERT_TRUE(PrfWriteProfileString(hini, "Kestro", "OpenDir", "C:\\OLD"));
  ASSERT_TRUE(PrfWriteProfileString(hini, "Kestro", "ExtractDir", "C:\\KEEP"));
  std::string before = ReadHost(Ini());

  // The flag is global to the process, so it is cleared right after the one write it should stop;
  // later writes would fail too.
  os2p::prf::SetStopBeforeRenameForTesting(true);
  EXPECT_FALSE(PrfWriteProfileString(hini, "Kestro", "OpenDir", "C:\\NEW"));
  os2p::prf::SetStopBeforeRenameForTesting(false);
  EXPECT_EQ(FilesIn(drives.HostDir('C')).size(), 2u) << "the unrenamed new file is left behind";
  EXPECT_EQ(ReadHost(Ini()), before);
  // Memory must match the file: the change was made on a copy that was dropped when the
  // replacement failed.
  EXPECT_EQ(Query(hini, "Kestro", "OpenDir"), "C:\\OLD") << "a failed write changes nothing";
  PrfCloseProfile(hini);

  // A fresh load after the simulated crash reads the old file and takes no notice of the temporary
  // one beside it.
  hini = PrfOpenProfile(0, "C:\\test.ini");
  EXPECT_EQ(Query(hini, "Kestro", "OpenDir"), "C:\\OLD");
  EXPECT_EQ(Query(hini, "Kestro", "ExtractDir"), "C:\\KEEP");
  ASSERT_TRUE(PrfWriteProfileString(hini, "Kestro", "OpenDir", "C:\\NEWER"));
  EXPECT_EQ(Query(hini, "Kestro", "ExtractDir"), "C:\\KEEP");
  PrfCloseProfile(hini);
}

TEST_F(Profile, DamagedFileIsReadWhatCanBeAndKeptBeforeItIsReplaced) {
  // Mixes good lines with a line without '=', a bad escape, an unclosed application and trailing
  // bytes. Lost=1 must be dropped, not credited to Kestro, and reading resumes at the next good
  // application line.
  std::string damaged =
      "; OS/2 private profile\n[Kestro]\nOpenDir=C:\\DOWNLOAD\nbroken line\n"
      "Bad=%zz\n[Unclosed\nLost=1\n[Kestro]\nLHAer=LH.EXE\n\x01\xff\xfe binary";
  const std::vector<std::pair<const char*, std::string>> files = {
      {"cut and garbled", damaged},
      {"binary", std::string("\0\x89PNG\r\n\x1a\n\0\0", 11)},
      {"no end mark", "[Kestro]\nOpenDir=C:\\DOWNLOAD\nLHAer=LH.EXE\n"},
      {"edited with CR LF", "[Kestro]\r\nOpenDir=C:\\DOWNLOAD\r\nLHAer=LH.EXE\r\n;end\r\n"},
  };
  for (const auto& [what, bytes] : files) {
    SCOPED_TRACE(what);
    drives.WriteFile('C', "test.ini", bytes);
    HINI hini = PrfOpenProfile(0, "C:\\test.ini");
    ASSERT_NE(hini, 0u);
    bool readable = bytes[0] != '\0';
    EXPECT_EQ(Query(hini, "Kestro", "OpenDir", ""), readable ? "C:\\DOWNLOAD" : "");
    EXPECT_EQ(Query(hini, "Kestro", "LHAer", ""), readable ? "LH.EXE" : "");
    EXPECT_EQ(Query(hini, "Unclosed", "Lost", "-"), "-");
    // Damage found on opening is only remembered; the file stays as it is until the first write.
    EXPECT_EQ(ReadHost(Ini()), bytes) << "opening changes nothing";

    ASSERT_TRUE(PrfWriteProfileString(hini, "Kestro", "Zipper", "ZIP.EXE"));
    EXPECT_EQ(ReadHost(Ini() + ".damaged"), bytes) << "the damaged file is kept whole";
    // A second write must succeed as well, now that the damaged bytes have been put aside and the
    // flag is cleared.
    ASSERT_TRUE(PrfWriteProfileString(hini, "Kestro", "UnZipper", "UNZIP.EXE"));
    PrfCloseProfile(hini);

    hini = PrfOpenProfile(0, "C:\\test.ini");
    EXPECT_EQ(Query(hini, "Kestro", "Zipper"), "ZIP.EXE");
    EXPECT_EQ(Query(hini, "Kestro", "UnZipper"), "UNZIP.EXE");
    EXPECT_EQ(Query(hini, "Kestro", "OpenDir", ""), readable ? "C:\\DOWNLOAD" : "");
    PrfCloseProfile(hini);
    // Frees the plain name for the next case, whose copy would otherwise be called
    // test.ini.damaged.1.
    unlink((Ini() + ".damaged").c_str());
  }
}

// A key given twice (a file edited by hand) is served with its last value,
// and the file with both is kept before it is replaced.
TEST_F(Profile, KeyGivenTwiceIsKeptBeforeTheFileIsReplaced) {
  // Each line is well formed and the end mark is there, so the repeated key is the only reason to
  // call this text damaged.
  const std::string twice =
      "; OS/2 private profile\n[Kestro]\nOpenDir=C:\\FIRST\nOpenDir=C:\\SECOND\n;end\n";
  drives.WriteFile('C', "test.ini", twice);
  HINI hini = PrfOpenProfile(0, "C:\\test.ini");
  ASSERT_NE(hini, 0u);
  EXPECT_EQ(Query(hini, "Kestro", "OpenDir"), "C:\\SECOND");
  ASSERT_TRUE(PrfWriteProfileString(hini, "Kestro", "LHAer", "LH.EXE"));
  PrfCloseProfile(hini);
  EXPECT_EQ(ReadHost(Ini() + ".damaged"), twice);
  os2p::prf::ProfileData data;
  EXPECT_FALSE(os2p::prf::ParseProfile(twice, data));
}

TEST_F(Profile, ASecondDamagedCopyNeverReplacesTheFirst) {
  drives.WriteFile('C', "test.ini", "first damage");
  // The first copy name is already taken, so the new copy must move on to the next number and
  // leave this one alone.
  drives.WriteFile('C', "test.ini.damaged", "older copy");
  HINI hini = PrfOpenProfile(0, "C:\\test.ini");
  ASSERT_TRUE(PrfWriteProfileString(hini, "Kestro", "k", "v"));
  PrfCloseProfile(hini);
  EXPECT_EQ(ReadHost(Ini() + ".damaged"), "older copy");
  EXPECT_EQ(ReadHost(Ini() + ".damaged.1"), "first damage");
}

TEST_F(Profile, UnreadableOrUnmakeableFilesDoNotOpen) {
  // A directory opens for reading on the host but is not a regular file, so ReadWholeFile refuses
  // it.
  mkdir((drives.HostDir('C') + "/dir.ini").c_str(), 0755);
  EXPECT_EQ(PrfOpenProfile(0, "C:\\dir.ini"), 0u);
  EXPECT_EQ(PrfOpenProfile(0, "C:\\NoSuchDir\\x.ini"), 0u);
  EXPECT_EQ(PrfOpenProfile(0, "Q:\\x.ini"), 0u);
  EXPECT_EQ(PrfOpenProfile(0, ""), 0u);
  EXPECT_EQ(PrfOpenProfile(0, nullptr), 0u);
  // 300 characters exceed the 255-byte limit that common Linux file systems set for one name.
  EXPECT_EQ(PrfOpenProfile(0, ("C:\\" + std::string(300, 'n')).c_str()), 0u);
  // A pipe where the file should be has no writer: refused at once, never waited on.
  ASSERT_EQ(mkfifo((drives.HostDir('C') + "/pipe.ini").c_str(), 0644), 0);
  EXPECT_EQ(PrfOpenProfile(0, "C:\\pipe.ini"), 0u);
  // The link itself exists though its target does not, so opening must fail and must not create
  // nowhere.ini.
  symlink("nowhere.ini", (drives.HostDir('C') + "/dangling.ini").c_str());
  EXPECT_EQ(PrfOpenProfile(0, "C:\\dangling.ini"), 0u);
  // The three are the directory, the pipe and the link made above.
  EXPECT_EQ(FilesIn(drives.HostDir('C')).size(), 3u) << "nothing was made beside them";
}

// The read-only attribute keeps a profile as it is, for root too: a write
// is refused and says so; reading goes on.
TEST_F(Profile, AReadOnlyProfileRefusesWritesAndKeepsItsText) {
  HINI hini = PrfOpenProfile(0, "C:\\test.ini");
  ASSERT_NE(hini, 0u);
  ASSERT_TRUE(PrfWriteProfileString(hini, "App", "Key", "before"));
  std::string text = ReadHost(Ini());
  // File permissions alone would not stop the replacement, since rename needs write access to the
  // directory and not to the old file. The refusal has to come from the check in Store.
  ASSERT_EQ(chmod(Ini().c_str(), 0444), 0);
  EXPECT_FALSE(PrfWriteProfileString(hini, "App", "Key", "after"));
  // Deleting takes the same path as writing and must be refused in the same way.
  EXPECT_FALSE(PrfWriteProfileString(hini, "App", nullptr, nullptr));
  EXPECT_EQ(ReadHost(Ini()), text);
  EXPECT_EQ(Query(hini, "App", "Key"), "before");
  ASSERT_EQ(chmod(Ini().c_str(), 0644), 0);
  // The attribute is looked up on each write, so the handle that was refused works again without
  // being reopened.
  EXPECT_TRUE(PrfWriteProfileString(hini, "App", "Key", "after"));
  PrfCloseProfile(hini);
}

TEST_F(Profile, ProgramDriveProfileIsWrittenPerUserAndReadFromTheInstallFirstTime) {
  std::string install = drives.WriteFile('R', "opt/bin/Kestro.ini",
                                         "; OS/2 private profile\n[Kestro]\nLHAer=LH32.EXE\n;end\n");
  std::string installed = ReadHost(install);
  // Cut down to the directory, which then serves as the install side of the second set of drives.
  install = install.substr(0, install.rfind('/'));
  os2p::fs::ScopedTestDrives program(install);
  HINI hini = PrfOpenProfile(0, "P:\\Kestro.ini");
  ASSERT_NE(hini, 0u);
  // There is no per-user file yet, so the value has to come from the installed one.
  EXPECT_EQ(Query(hini, "Kestro", "LHAer"), "LH32.EXE");
  ASSERT_TRUE(PrfWriteProfileString(hini, "Kestro", "Zipper", "ZIP.EXE"));
  PrfCloseProfile(hini);
  EXPECT_EQ(ReadHost(install + "/Kestro.ini"), installed) << "the installed file is untouched";
  std::string copy = ReadHost(program.HostDir('P') + "/Kestro.ini");
  EXPECT_NE(copy.find("Zipper=ZIP.EXE"), std::string::npos);
  // The per-user file holds the whole profile, with the installed value beside the new one, and
  // not just the change.
  EXPECT_NE(copy.find("LHAer=LH32.EXE"), std::string::npos);
}

TEST_F(Profile, TwoThreadsWritingAtOnceLoseNothing) {
  HINI main = PrfOpenProfile(0, "C:\\test.ini");
  // A second handle onto the same profile, so the two threads contend for the same data and the
  // same file.
  HINI worker = PrfOpenProfile(0, "C:\\test.ini");
  ASSERT_NE(main, 0u);
  constexpr int kWrites = 150;
  auto writer = [](HINI hini, const char* prefix, bool* allOk) {
    char key[32], value[32], back[32];
    *allOk = true;
    for (int i = 0; i < kWrites; ++i) {
      std::snprintf(key, sizeof key, "%s%d", prefix, i);
      // The trailing blank is deliberate: it has to survive the write and the query that reads it
      // straight back.
      std::snprintf(value, sizeof value, "v%d ", i);
      *allOk &= PrfWriteProfileString(hini, "Kestro", key, value) == TRUE;
      PrfQueryProfileString(hini, "Kestro", key, "", back, sizeof back);
      *allOk &= std::strcmp(back, value) == 0;
    }
  };
  // Each thread reports through its own flag, which is read only after join, so the flags need no
  // lock.
  bool okA = false, okB = false;
  std::thread a(writer, main, "main", &okA);
  std::thread b(writer, worker, "worker", &okB);
  a.join();
  b.join();
  EXPECT_TRUE(okA);
  EXPECT_TRUE(okB);
  PrfCloseProfile(main);
  PrfCloseProfile(worker);

  os2p::prf::ProfileData onDisk;
  ASSERT_TRUE(os2p::prf::ParseProfile(ReadHost(Ini()), onDisk));
  // Both threads write to one application with different key prefixes, so 300 keys must be on
  // disk; a write based on an outdated copy would have dropped some.
  ASSERT_EQ(onDisk.apps.size(), 1u);
  EXPECT_EQ(onDisk.apps[0].keys.size(), 2u * kWrites);
  EXPECT_EQ(FilesIn(drives.HostDir('C')).size(), 1u) << "no temporary file is left";
}

TEST(ProfileText, AnyNamesAndValuesComeBackFromTheirTextForm) {
  // The seed is fixed, so a failure can be repeated.
  std::mt19937 random(20261222);
  auto text = [&](size_t maxLength) {
    std::string s(random() % (maxLength + 1), ' ');
    for (char& c : s) c = static_cast<char>(1 + random() % 255);  // any byte but NUL
    return s;
  };
  os2p::prf::ProfileData data;
  for (int app = 0; app < 5; ++app) {
    std::string appName = text(12);
    // Names may be empty or repeat, in which case Set overwrites. The checks below therefore
    // compare with data and not with the counts of the loops.
    for (int key = 0; key < 40; ++key) data.Set(appName, text(12), text(300));
  }
  os2p::prf::ProfileData back;
  ASSERT_TRUE(os2p::prf::ParseProfile(os2p::prf::FormatProfile(data), back));
  ASSERT_EQ(back.apps.size(), data.apps.size());
  for (size_t a = 0; a < data.apps.size(); ++a) {
    EXPECT_EQ(back.apps[a].name, data.apps[a].name);
    ASSERT_EQ(back.apps[a].keys.size(), data.apps[a].keys.size());
    // Order is compared as well as content: applications and keys must come back in the sequence
    // in which they were first set.
    for (size_t k = 0; k < data.apps[a].keys.size(); ++k) {
      EXPECT_EQ(back.apps[a].keys[k].name, data.apps[a].keys[k].name);
      EXPECT_EQ(back.apps[a].keys[k].value, data.apps[a].keys[k].value);
    }
  }
}

TEST(ProfileText, GarbageNeverReadsAsAWholeProfile) {
  std::mt19937 random(7);
  const std::string good = "; OS/2 private profile\n[Kestro]\nOpenDir=C:\\DOWNLOAD\n;end\n";
  for (int round = 0; round < 300; ++round) {
    // At least one byte, because an empty text is a valid empty profile.
    std::string bytes(random() % 2000 + 1, ' ');
    for (char& c : bytes) c = static_cast<char>(random() % 256);
    os2p::prf::ProfileData data;
    EXPECT_FALSE(os2p::prf::ParseProfile(bytes, data));
    // A whole file cut anywhere is never taken for whole either.
    size_t cut = random() % (good.size() - 1) + 1;
    // The cut leaves between one byte and all but the last. Even losing just the final line feed
    // must be noticed, although the end mark is still there.
    EXPECT_FALSE(os2p::prf::ParseProfile(good.substr(0, cut), data)) << cut;
  }
}
