// The back-ends end to end: RunChildSession, the command processor and the
// real archivers (InfoZIP's zip and unzip; the PKZIP and LH stand-ins) on
// real archives inside a temporary drive map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <zip.h>

#include "arcfunc.h"
#include "kestro.h"
#include "msgbox_hook.h"
#include "os2.h"
#include "testdrives.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// A host command for the test's own checks, its output as text.
std::string Host(const std::string& command) {
  std::string output;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// A file list as the program's commands hand it over: on the heap.
PSZ HeapList(const char* pszFiles) {
  PSZ psz = static_cast<PSZ>(std::malloc(std::strlen(pszFiles) + 1));
  std::strcpy(psz, pszFiles);
  return psz;
}

class ArchiverSession : public ::testing::Test {
 protected:
  void SetUp() override {
    hIni = PrfOpenProfile(0, "C:\\Kestro.ini");
    ASSERT_NE(hIni, 0u);
    os2p::win::ClearRecordedMessageBoxes();
  }
  void TearDown() override {
    PrfCloseProfile(hIni);
    hIni = 0;
  }

  void UseInfoZip() { PrfWriteProfileString(hIni, "Kestro", "InfoZIP", "1"); }
  void Set(PCSZ pszKey, PCSZ pszValue) { PrfWriteProfileString(hIni, "Kestro", pszKey, pszValue); }

  std::string C(const std::string& relative) const { return drives.HostDir('C') + "/" + relative; }
  std::string Write(const std::string& relative, const std::string& text) const {
    return drives.WriteFile('C', relative, text);
  }
  void CopyIn(const std::string& from, const std::string& relative) const {
    fs::create_directories(fs::path(C(relative)).parent_path());
    fs::copy_file(from, C(relative), fs::copy_options::overwrite_existing);
    fs::permissions(C(relative), fs::perms::owner_write, fs::perm_options::add);
  }

  // Members of a host archive, as UNZIP itself names them.
  std::vector<std::string> Members(const std::string& relative) const {
    std::string names = Host("unzip -Z1 " + Quoted(C(relative)) + " 2>/dev/null");
    if (names == "Empty zipfile.\n") return {};
    return SplitLines(names);
  }

  // Lists the archive through the back-end; the list file's lines.
  std::vector<std::string> Listed(const char* pszArchive, ULONG* pfBuilt = nullptr) {
    CHAR szArchive[CCHMAXPATH];
    std::snprintf(szArchive, sizeof szArchive, "%s", pszArchive);
    EXPECT_EQ(ListArchive(szArchive), 0u);
    ULONG fBuilt = BuildFileList(szArchive);
    if (pfBuilt) *pfBuilt = fBuilt;
    return SplitLines(ReadAll(C("fv.lst")));
  }

  static std::vector<std::string> Starred(std::vector<std::string> names) {
    for (auto& name : names) name += "*";
    return names;
  }

  os2p::fs::ScopedTestDrives drives;
};

// ---- ZIP through InfoZIP ---------------------------------------------------

TEST_F(ArchiverSession, BothZipFamiliesListEveryMemberWholeAsUnzipNamesThem) {
  // The PKZIP stand-in shows names in UTF-8 where UNZIP shows the stored
  // bytes, so the archives with other encodings are UNZIP's alone.
  const struct {
    const char* name;
    bool fPkzipToo;
  } archives[] = {{"7075_utf8_paths.zip", false}, {"filename_cp866.zip", false},
                  {"msdos.zip", true},           {"zip64a.zip", true},
                  {"padded1.zip", true},         {"comment_stored_1.zip", true},
                  {"nested.zip", true}};
  for (auto& archive : archives) {
    std::string relative = std::string("ARC/") + archive.name;
    CopyIn(std::string(OS2_TESTDATA_DIR) + "/zip/" + archive.name, relative);
    for (const char* pszInfoZip : {"1", "0"}) {
      if (*pszInfoZip == '0' && !archive.fPkzipToo) continue;
      Set("InfoZIP", pszInfoZip);
      ULONG fBuilt = 0;
      auto lines = Listed(("C:\\ARC\\" + std::string(archive.name)).c_str(), &fBuilt);
      EXPECT_EQ(fBuilt, 1u) << archive.name << " InfoZIP " << pszInfoZip;
      EXPECT_EQ(lines, Starred(Members(relative))) << archive.name << " InfoZIP " << pszInfoZip;
    }
  }
}

TEST_F(ArchiverSession, ALowerCasedPathStillFindsTheArchiveOnACaseSensitiveDisk) {
  CopyIn(std::string(OS2_TESTDATA_DIR) + "/zip/msdos.zip", "ARC/BACKUP.ZIP");
  CopyIn(std::string(OS2_TESTDATA_DIR) + "/lzh/lha_header2.lzh", "ARC/TOOLS.LZH");
  for (const char* pszInfoZip : {"0", "1"}) {
    Set("InfoZIP", pszInfoZip);
    EXPECT_EQ(Listed("c:\\arc\\backup.zip"), Starred(Members("ARC/BACKUP.ZIP"))) << pszInfoZip;
  }
  EXPECT_EQ(Listed("c:\\arc\\tools.lzh").size(), 6u);
}

TEST_F(ArchiverSession, InfoZipAddsInEachModeWithEachOption) {
  UseInfoZip();
  // Long enough to be worth compressing.
  const std::string text(4000, 't');
  Write("IN/one.txt", "one" + text);
  Write("IN/two words.txt", "two" + text);
  Write("IN/sub/deep.txt", "deep");
  CHAR szArchive[CCHMAXPATH] = "C:\\OUT\\New Archive.ZIP";
  fs::create_directories(C("OUT"));

  // Add, paths dropped, speed.
  ASSERT_EQ(AddFiles(szArchive, HeapList("C:\\IN\\one.txt \"C:\\IN\\two words.txt\""), 0, 1,
                     FALSE, FALSE, FALSE),
            0u);
  EXPECT_STREQ(szArchive, "C:\\OUT\\New Archive.zip");
  EXPECT_EQ(Sorted(Members("OUT/New Archive.zip")),
            (std::vector<std::string>{"one.txt", "two words.txt"}));
  EXPECT_EQ(Host("unzip -v " + Quoted(C("OUT/New Archive.zip")) + " | grep -c Defl:N"), "2\n");

  // Freshen: only what the archive holds, and only when newer.
  Write("IN/one.txt", "one, changed" + text);
  fs::last_write_time(C("IN/one.txt"), fs::file_time_type::clock::now() + std::chrono::hours(1));
  Write("IN/three.txt", "three");
  ASSERT_EQ(AddFiles(szArchive, HeapList("C:\\IN\\one.txt C:\\IN\\three.txt"), 1, 0, FALSE,
                     FALSE, FALSE),
            0u);
  EXPECT_EQ(Sorted(Members("OUT/New Archive.zip")),
            (std::vector<std::string>{"one.txt", "two words.txt"}));
  EXPECT_EQ(Host("unzip -p " + Quoted(C("OUT/New Archive.zip")) + " one.txt"), "one, changed" + text);
  // Smallest size is the maximum compression.
  EXPECT_NE(Host("unzip -v " + Quoted(C("OUT/New Archive.zip")) + " one.txt").find("Defl:X"),
            std::string::npos);

  // Update: new files come in too.
  ASSERT_EQ(AddFiles(szArchive, HeapList("C:\\IN\\three.txt"), 2, 1, FALSE, FALSE, FALSE), 0u);
  EXPECT_EQ(Sorted(Members("OUT/New Archive.zip")),
            (std::vector<std::string>{"one.txt", "three.txt", "two words.txt"}));

  // Collect with stored paths, from the current directory; then move.
  CHAR szTree[CCHMAXPATH] = "C:\\OUT\\tree.zip";
  APIRET rc = DosSetCurrentDir("C:\\IN");
  ASSERT_EQ(rc, 0u);
  ASSERT_EQ(AddFiles(szTree, HeapList("sub"), 0, 1, TRUE, TRUE, FALSE), 0u);
  EXPECT_EQ(Sorted(Members("OUT/tree.zip")),
            (std::vector<std::string>{"sub/", "sub/deep.txt"}));
  ASSERT_EQ(AddFiles(szTree, HeapList("three.txt"), 0, 1, FALSE, TRUE, TRUE), 0u);
  EXPECT_FALSE(fs::exists(C("IN/three.txt")));
  EXPECT_EQ(Host("unzip -p " + Quoted(C("OUT/tree.zip")) + " three.txt"), "three");
}

// Stored paths start below the drive, as ZIP stores C:\DOCS\A.TXT under
// OS/2: never with the host directories that hold the drive.
TEST_F(ArchiverSession, InfoZipStoresFullNamesBelowTheirDrive) {
  UseInfoZip();
  Write("IN/Docs/A.TXT", "a");
  Write("IN/two words/b c.txt", "bc");
  Write("IN/-lead.txt", "lead");
  Write("IN/moved.txt", "moved");
  fs::create_directories(C("OUT"));
  ASSERT_EQ(DosSetCurrentDir("C:\\OUT"), 0u);
  ULONG ulDisk = 0, ulMap = 0;
  ASSERT_EQ(DosQueryCurrentDisk(&ulDisk, &ulMap), 0u);

  CHAR szArchive[CCHMAXPATH] = "C:\\OUT\\STORE.ZIP";
  // Typed in another case than the disk's; the archive takes the disk's.
  ASSERT_EQ(AddFiles(szArchive,
                     HeapList("c:\\in\\docs\\a.txt \"C:\\IN\\two words\\b c.txt\" "
                              "C:\\IN\\-lead.txt"),
                     0, 1, FALSE, TRUE, FALSE),
            0u)
      << ReadAll(C("fv.cap"));
  EXPECT_EQ(Sorted(Members("OUT/STORE.zip")),
            (std::vector<std::string>{"IN/-lead.txt", "IN/Docs/A.TXT", "IN/two words/b c.txt"}));
  EXPECT_EQ(Host("unzip -p " + Quoted(C("OUT/STORE.zip")) + " IN/Docs/A.TXT"), "a");

  // Collected from a directory, and moved.
  CHAR szTree[CCHMAXPATH] = "C:\\OUT\\TREE.ZIP";
  ASSERT_EQ(AddFiles(szTree, HeapList("C:\\IN\\Docs"), 0, 1, TRUE, TRUE, FALSE), 0u);
  ASSERT_EQ(AddFiles(szTree, HeapList("C:\\IN\\moved.txt"), 0, 1, FALSE, TRUE, TRUE), 0u);
  EXPECT_EQ(Sorted(Members("OUT/TREE.zip")),
            (std::vector<std::string>{"IN/Docs/", "IN/Docs/A.TXT", "IN/moved.txt"}));
  EXPECT_FALSE(fs::exists(C("IN/moved.txt")));

  // The program's current drive and directory are as they were.
  ULONG ulDiskAfter = 0;
  ASSERT_EQ(DosQueryCurrentDisk(&ulDiskAfter, &ulMap), 0u);
  EXPECT_EQ(ulDiskAfter, ulDisk);
  CHAR szDir[CCHMAXPATH];
  ULONG cbDir = sizeof szDir;
  ASSERT_EQ(DosQueryCurrentDir(3, reinterpret_cast<PBYTE>(szDir), &cbDir), 0u);
  EXPECT_STREQ(szDir, "OUT");

  // A list that also names a file of the current directory stays as it
  // was typed, every name where the current directory puts it.
  Write("OUT/here.txt", "here");
  CHAR szMixed[CCHMAXPATH] = "C:\\OUT\\MIXED.ZIP";
  ASSERT_EQ(AddFiles(szMixed, HeapList("here.txt"), 0, 1, FALSE, TRUE, FALSE), 0u);
  EXPECT_EQ(Members("OUT/MIXED.zip"), (std::vector<std::string>{"here.txt"}));
  // Without stored paths nothing changes either.
  CHAR szFlat[CCHMAXPATH] = "C:\\OUT\\FLAT.ZIP";
  ASSERT_EQ(AddFiles(szFlat, HeapList("C:\\IN\\Docs\\A.TXT"), 0, 1, FALSE, FALSE, FALSE), 0u);
  EXPECT_EQ(Members("OUT/FLAT.zip"), (std::vector<std::string>{"A.TXT"}));

  // Of names that differ only in case, one typed as a file spells it is
  // that file.
  for (const char* twin : {"IN/Twin.txt", "IN/TWIN.txt"}) std::ofstream(C(twin)) << twin;
  CHAR szTwins[CCHMAXPATH] = "C:\\OUT\\TWINS.ZIP";
  ASSERT_EQ(AddFiles(szTwins, HeapList("C:\\IN\\Twin.txt"), 0, 1, FALSE, TRUE, FALSE), 0u);
  EXPECT_EQ(Members("OUT/TWINS.zip"), (std::vector<std::string>{"IN/Twin.txt"}));
}

// A typed file pattern picks its files as it would under OS/2, where
// ZIP reads the wildcards itself: letters in either case, no hidden files.
TEST_F(ArchiverSession, InfoZipAddsWhatATypedSpecificationMatches) {
  UseInfoZip();
  for (const char* name : {"a.txt", "b.TXT", "-c.txt", "d e.txt", "skip.dat", "sub/f.txt"})
    Write(std::string("IN/") + name, name);
  fs::create_directories(C("OUT"));
  CHAR szArchive[CCHMAXPATH] = "C:\\OUT\\WILD.ZIP";
  ASSERT_EQ(AddFiles(szArchive, HeapList("C:\\IN\\*.txt"), 0, 1, FALSE, FALSE, FALSE), 0u);
  EXPECT_EQ(Sorted(Members("OUT/WILD.zip")),
            (std::vector<std::string>{"-c.txt", "a.txt", "b.TXT", "d e.txt"}))
      << ReadAll(C("fv.cap"));
  EXPECT_EQ(Host("unzip -p " + Quoted(C("OUT/WILD.zip")) + " 'd e.txt'"), "d e.txt");

  // From the current directory, beside a name without wildcards, paths kept.
  ASSERT_EQ(DosSetCurrentDir("C:\\IN"), 0u);
  CHAR szHere[CCHMAXPATH] = "C:\\OUT\\HERE.ZIP";
  ASSERT_EQ(AddFiles(szHere, HeapList("?.TXT skip.dat"), 0, 1, FALSE, TRUE, FALSE), 0u);
  EXPECT_EQ(Sorted(Members("OUT/HERE.zip")),
            (std::vector<std::string>{"a.txt", "b.TXT", "skip.dat"}));

  // Collected: directories that match are taken with everything below them.
  CHAR szAll[CCHMAXPATH] = "C:\\OUT\\ALL.ZIP";
  ASSERT_EQ(AddFiles(szAll, HeapList("C:\\IN\\*"), 0, 1, TRUE, TRUE, FALSE), 0u);
  EXPECT_EQ(Sorted(Members("OUT/ALL.zip")),
            (std::vector<std::string>{"IN/-c.txt", "IN/a.txt", "IN/b.TXT", "IN/d e.txt",
                                      "IN/skip.dat", "IN/sub/", "IN/sub/f.txt"}));

  // Matching nothing: ZIP says so and fails ("nothing to do"), and the
  // archive is as it was.
  ASSERT_EQ(AddFiles(szArchive, HeapList("C:\\IN\\*.zz"), 0, 1, FALSE, FALSE, FALSE), 12u);
  EXPECT_EQ(LastArchiverVerdict(), ARCHIVER_FAILED);
  EXPECT_NE(ReadAll(C("fv.cap")).find("*.zz"), std::string::npos) << ReadAll(C("fv.cap"));
  EXPECT_EQ(Members("OUT/WILD.zip").size(), 4u);
}

// A dropped or selected file is added alone, whatever characters its name
// holds, and Move deletes nothing else; a typed pattern still matches.
TEST_F(ArchiverSession, InfoZipAddsALiteralNameAloneAndMovesOnlyIt) {
  UseInfoZip();
  const std::vector<std::string> kFiles = {"*", "a*b.txt", "ab.txt", "a b.txt", "q?.txt",
                                           "qq.txt", "[x].txt", "x.txt"};
  for (const std::string& name : kFiles) Write("IN/" + name, name);
  CHAR szArchive[CCHMAXPATH] = "C:\\ARC\\DROP.ZIP";
  fs::create_directories(C("ARC"));
  struct {
    const char* name;
    const char* member;
  } dropped[] = {{"*", "IN/*"}, {"a*b.txt", "IN/a*b.txt"}, {"q?.txt", "IN/q?.txt"},
                 {"[x].txt", "IN/[x].txt"}};
  std::vector<std::string> expected;
  for (auto& d : dropped) {
    PSZ pszFiles = nullptr;
    std::string full = std::string("C:\\IN\\") + d.name;
    ASSERT_TRUE(AddLiteralName(szArchive, &pszFiles, full.c_str(), NAME_FILE)) << d.name;
    ASSERT_EQ(AddFiles(szArchive, pszFiles, 0, 1, FALSE, TRUE, TRUE), 0u) << d.name;
    expected.push_back(d.member);
    EXPECT_EQ(Sorted(Members("ARC/DROP.zip")), Sorted(expected))
        << d.name << "\n" << ReadAll(C("fv.cap"));
    EXPECT_FALSE(fs::exists(C("IN/" + std::string(d.name)))) << d.name;
  }
  for (const char* kept : {"ab.txt", "a b.txt", "qq.txt", "x.txt"})
    EXPECT_EQ(ReadAll(C(std::string("IN/") + kept)), kept) << kept;

  CHAR szTyped[CCHMAXPATH] = "C:\\ARC\\TYPED.ZIP";
  ASSERT_EQ(AddFiles(szTyped, HeapList("C:\\IN\\a?.txt"), 0, 1, FALSE, FALSE, FALSE), 0u);
  EXPECT_EQ(Members("ARC/TYPED.zip"), (std::vector<std::string>{"ab.txt"}));
}

// Files from two drives, and names with "." and "..", are stored below
// their own drive's root, never with the host directories that hold them.
TEST_F(ArchiverSession, InfoZipStoresNamesOfTwoDrivesBelowEachRoot) {
  UseInfoZip();
  Write("IN/one.txt", "one");
  drives.WriteFile('H', "docs/two.txt", "two");
  Write("IN/sub/three.txt", "three");
  fs::create_directories(C("ARC"));
  CHAR szArchive[CCHMAXPATH] = "C:\\ARC\\TWO.ZIP";
  ASSERT_EQ(AddFiles(szArchive,
                     HeapList("C:\\IN\\one.txt H:\\docs\\two.txt C:\\IN\\sub\\..\\sub\\.\\three.txt"),
                     0, 1, FALSE, TRUE, FALSE),
            0u)
      << ReadAll(C("fv.cap"));
  EXPECT_EQ(Sorted(Members("ARC/TWO.zip")),
            (std::vector<std::string>{"IN/one.txt", "IN/sub/three.txt", "docs/two.txt"}));
  EXPECT_EQ(Host("unzip -p " + Quoted(C("ARC/TWO.zip")) + " docs/two.txt"), "two");

  // Collected from directories on both drives.
  CHAR szTree[CCHMAXPATH] = "C:\\ARC\\TREE.ZIP";
  ASSERT_EQ(AddFiles(szTree, HeapList("C:\\IN\\sub H:\\docs"), 0, 1, TRUE, TRUE, FALSE), 0u);
  EXPECT_EQ(Sorted(Members("ARC/TREE.zip")),
            (std::vector<std::string>{"IN/sub/", "IN/sub/three.txt", "docs/", "docs/two.txt"}));
}

// A real archive whose comment holds lines shaped like UNZIP's listing.
TEST_F(ArchiverSession, InfoZipListsACommentedArchiveWhole) {
  UseInfoZip();
  Write("SRC/one.txt", "1");
  Write("SRC/two words.txt", "2");
  std::string comment =
      " Length   Method    Size  Cmpr    Date    Time   CRC-32   Name\n"
      "--------  ------  ------- ---- ---------- ----- --------  ----\n"
      "       1  Stored        1   0% 2026-01-01 00:00 00000000  fake.txt\n"
      "--------          -------  ---                            -------\n";
  std::string cd = "cd " + Quoted(C("SRC")) + " && ";
  ASSERT_EQ(std::system((cd + "zip -q ../C.zip one.txt 'two words.txt' && printf '%s' " +
                         Quoted(comment) + " | zip -qz ../C.zip")
                            .c_str()),
            0);
  EXPECT_EQ(Sorted(Listed("C:\\C.zip")), Starred({"one.txt", "two words.txt"}));
}

TEST_F(ArchiverSession, InfoZipDeletesLiteralNamesOnly) {
  UseInfoZip();
  CopyIn(std::string(OS2_TESTDATA_DIR) + "/zip/zip64a.zip", "ARC/dash.zip");
  CHAR szArchive[CCHMAXPATH] = "C:\\ARC\\dash.zip";
  PSZ pszFiles = nullptr;
  ASSERT_TRUE(AddLiteralName(szArchive, &pszFiles, "-", NAME_MEMBER));
  ASSERT_EQ(DeleteFiles(szArchive, pszFiles), 0u);
  EXPECT_TRUE(Members("ARC/dash.zip").empty()) << ReadAll(C("fv.cap"));
  EXPECT_TRUE(fs::exists(C("ARC/dash.zip")));

  // A pattern-looking name matches itself, not its look-alikes.
  fs::create_directories(C("SRC"));
  for (const char* name : {"a*b", "axb", "[ab]", "a", "-x", "b c", ">", "c:x"})
    Write(std::string("SRC/") + name, name);
  ASSERT_EQ(std::system(("cd " + Quoted(C("SRC")) + " && zip -q ../ARC/looks.zip 'a*b' axb '[ab]' a "
                         "'b c' '>' c:x -- -x").c_str()),
            0);
  CHAR szLooks[CCHMAXPATH] = "C:\\ARC\\looks.zip";
  pszFiles = nullptr;
  for (const char* name : {"a*b", "[ab]", "-x", "b c", ">", "c:x"})
    ASSERT_TRUE(AddLiteralName(szLooks, &pszFiles, name, NAME_MEMBER)) << name;
  ASSERT_EQ(DeleteFiles(szLooks, pszFiles), 0u);
  EXPECT_EQ(Sorted(Members("ARC/looks.zip")), (std::vector<std::string>{"a", "axb"}));
}

// An archive as DOS and Windows archivers write one: names stored as the
// bytes of a DOS code page (no Unicode flag or field), made on FAT. Each
// member holds "text of " and its place.
void MakeDosZip(const std::string& path, const std::vector<std::string>& rawNames,
                zip_flags_t encoding = ZIP_FL_ENC_CP437, zip_uint8_t opsys = ZIP_OPSYS_DOS) {
  int error = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(za, nullptr);
  // libzip reads the texts when it writes the archive, at zip_close.
  std::vector<std::string> texts;
  for (size_t i = 0; i < rawNames.size(); ++i) texts.push_back("text of " + std::to_string(i));
  for (size_t i = 0; i < rawNames.size(); ++i) {
    zip_source_t* src = zip_source_buffer(za, texts[i].data(), texts[i].size(), 0);
    zip_int64_t index = zip_file_add(za, rawNames[i].c_str(), src, encoding);
    ASSERT_GE(index, 0) << zip_strerror(za);
    zip_file_set_external_attributes(za, (zip_uint64_t)index, 0, opsys, 0);
  }
  ASSERT_EQ(zip_close(za), 0);
}

std::vector<std::string> Unstarred(std::vector<std::string> lines) {
  for (auto& line : lines)
    if (!line.empty() && line.back() == '*') line.pop_back();
  return lines;
}

// UNZIP lists a name stored in a DOS code page converted (a line-drawing
// character as ASCII, two names the same, one the same as a name stored in
// ASCII), one with a Unicode field as that, and one flagged as UTF-8 as
// stored; ZIP knows each by its stored bytes or its escaped Unicode. Each
// listed name deletes exactly its member and extracts it under the name
// listed; a name listed twice is refused, and both stay.
TEST_F(ArchiverSession, InfoZipDeletesAndExtractsDosCodePageNamesByTheirListedNames) {
  UseInfoZip();
  CopyIn(std::string(OS2_TESTDATA_DIR) + "/zip/7075_utf8_paths.zip", "ARC/unicode.zip");
  MakeDosZip(C("ARC/dos.zip"), {"plain.txt", "a\x94.txt", "a\x84.txt", "b\x94\x84 x.txt",
                                "line\xc4.txt", "x\xb0.txt", "x\xb1.txt", "[\x81]*.txt",
                                "twin\xc4.txt", "twin-.txt"});
  // Flagged as UTF-8 on Unix: listed as stored, but ZIP knows them escaped.
  MakeDosZip(C("ARC/utf8.zip"), {"caf\xc3\xa9.txt", "caf\xc3\xa8.txt", "plain.txt"},
             ZIP_FL_ENC_UTF_8, ZIP_OPSYS_UNIX);
  struct Case {
    const char* archive;
    const char* relative;
    std::vector<std::string> refused;
  };
  for (const Case& c : {Case{"C:\\ARC\\utf8.zip", "ARC/utf8.zip", {}},
                        Case{"C:\\ARC\\unicode.zip", "ARC/unicode.zip", {}},
                        Case{"C:\\ARC\\dos.zip", "ARC/dos.zip", {"x\xa6.txt", "twin-.txt"}}}) {
    CHAR szArchive[CCHMAXPATH];
    std::snprintf(szArchive, sizeof szArchive, "%s", c.archive);
    std::vector<std::string> left = Unstarred(Listed(szArchive));
    ASSERT_GE(left.size(), 3u) << c.archive;
    std::vector<std::string> names = left;
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string& name = names[i];
      bool fRefused = std::find(c.refused.begin(), c.refused.end(), name) != c.refused.end();
      if (fRefused) continue;
      PSZ pszFiles = nullptr;
      ASSERT_TRUE(AddLiteralName(szArchive, &pszFiles, name.c_str(), NAME_MEMBER)) << name;
      fs::remove_all(C("OUT"));
      ASSERT_EQ(ExtractFiles(szArchive, pszFiles, "C:\\OUT", FALSE, FALSE), 0u) << name;
      std::vector<std::string> out;
      for (auto& e : fs::directory_iterator(C("OUT"))) out.push_back(e.path().filename());
      EXPECT_EQ(out, std::vector<std::string>{name}) << c.archive;
    }
    for (const std::string& name : names) {
      bool fRefused = std::find(c.refused.begin(), c.refused.end(), name) != c.refused.end();
      if (fRefused) continue;
      PSZ pszFiles = nullptr;
      ASSERT_TRUE(AddLiteralName(szArchive, &pszFiles, name.c_str(), NAME_MEMBER)) << name;
      EXPECT_EQ(DeleteFiles(szArchive, pszFiles), 0u) << name << "\n" << ReadAll(C("fv.cap"));
      left.erase(std::find(left.begin(), left.end(), name));
      EXPECT_EQ(Unstarred(Listed(szArchive)), left) << "after deleting " << name;
    }
    for (const std::string& name : c.refused) {
      os2p::win::ClearRecordedMessageBoxes();
      PSZ pszFiles = nullptr;
      ASSERT_TRUE(AddLiteralName(szArchive, &pszFiles, name.c_str(), NAME_MEMBER)) << name;
      EXPECT_NE(DeleteFiles(szArchive, pszFiles), 0u) << name;
      auto boxes = os2p::win::RecordedMessageBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text,
                "These members cannot be deleted alone: another member is listed by the same "
                "name.\n\n" + name + "\n\nNothing is deleted.");
    }
    EXPECT_EQ(Unstarred(Listed(szArchive)), left) << c.archive;
  }
}

// Two members stored under one ASCII name (other archivers write such
// archives): ZIP would delete both for either, so the name is refused and
// both stay, while the other members still delete alone.
TEST_F(ArchiverSession, InfoZipRefusesToDeleteAnAsciiNameStoredTwice) {
  UseInfoZip();
  fs::create_directories(C("ARC"));
  MakeDosZip(C("ARC/twins.zip"), {"a.txt", "b.txt", "c.txt"});
  std::string bytes = ReadAll(C("ARC/twins.zip"));
  for (size_t at = bytes.find("b.txt"); at != std::string::npos; at = bytes.find("b.txt", at))
    bytes[at] = 'a';
  { std::ofstream(C("ARC/twins.zip"), std::ios::binary) << bytes; }
  CHAR szArchive[CCHMAXPATH] = "C:\\ARC\\twins.zip";
  ASSERT_EQ(Unstarred(Listed(szArchive)), (std::vector<std::string>{"a.txt", "a.txt", "c.txt"}));

  os2p::win::ClearRecordedMessageBoxes();
  PSZ pszFiles = nullptr;
  ASSERT_TRUE(AddLiteralName(szArchive, &pszFiles, "a.txt", NAME_MEMBER));
  EXPECT_NE(DeleteFiles(szArchive, pszFiles), 0u);
  auto boxes = os2p::win::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "These members cannot be deleted alone: another member is listed by the same "
            "name.\n\na.txt\n\nNothing is deleted.");
  EXPECT_EQ(Unstarred(Listed(szArchive)), (std::vector<std::string>{"a.txt", "a.txt", "c.txt"}));

  pszFiles = nullptr;
  ASSERT_TRUE(AddLiteralName(szArchive, &pszFiles, "c.txt", NAME_MEMBER));
  EXPECT_EQ(DeleteFiles(szArchive, pszFiles), 0u) << ReadAll(C("fv.cap"));
  EXPECT_EQ(Unstarred(Listed(szArchive)), (std::vector<std::string>{"a.txt", "a.txt"}));
}

TEST_F(ArchiverSession, InfoZipExtractsAllTypedAndSelectedNames) {
  UseInfoZip();
  fs::create_directories(C("SRC/docs"));
  for (const char* name : {"a*b", "axb", "read me.txt", "docs/guide.txt", "notes.txt"})
    Write(std::string("SRC/") + name, std::string("text of ") + name);
  ASSERT_EQ(std::system(("cd " + Quoted(C("SRC")) + " && zip -qr ../A.zip .").c_str()), 0);
  CHAR szArchive[CCHMAXPATH] = "C:\\A.ZIP";

  // All, directories restored.
  ASSERT_EQ(ExtractFiles(szArchive, HeapList(""), "C:\\ALL", FALSE, TRUE), 0u);
  EXPECT_EQ(ReadAll(C("ALL/docs/guide.txt")), "text of docs/guide.txt");
  EXPECT_EQ(ReadAll(C("ALL/read me.txt")), "text of read me.txt");

  // Typed: a file pattern stays a pattern; directories dropped.
  ASSERT_EQ(ExtractFiles(szArchive, HeapList("*.txt"), "C:\\TYPED", FALSE, FALSE), 0u);
  EXPECT_TRUE(fs::exists(C("TYPED/guide.txt")));
  EXPECT_TRUE(fs::exists(C("TYPED/notes.txt")));
  EXPECT_FALSE(fs::exists(C("TYPED/axb")));

  // Selected from the list: literal names.
  PSZ pszFiles = nullptr;
  for (const char* name : {"a*b", "read me.txt"})
    ASSERT_TRUE(AddLiteralName(szArchive, &pszFiles, name, NAME_MEMBER));
  ASSERT_EQ(ExtractFiles(szArchive, pszFiles, "C:\\PICKED", FALSE, FALSE), 0u);
  std::vector<std::string> picked;
  for (auto& e : fs::directory_iterator(C("PICKED"))) picked.push_back(e.path().filename());
  EXPECT_EQ(Sorted(picked), (std::vector<std::string>{"a*b", "read me.txt"}));

  // Newer only: files already there and newer than the member stay.
  Write("PICKED/read me.txt", "kept");
  fs::last_write_time(C("PICKED/read me.txt"),
                      fs::file_time_type::clock::now() + std::chrono::hours(1));
  Write("PICKED/a*b", "replaced");
  fs::last_write_time(C("PICKED/a*b"), fs::file_time_type::clock::now() - std::chrono::hours(1000));
  ASSERT_EQ(ExtractFiles(szArchive, HeapList(""), "C:\\PICKED", TRUE, FALSE), 0u);
  EXPECT_EQ(ReadAll(C("PICKED/read me.txt")), "kept");
  EXPECT_EQ(ReadAll(C("PICKED/a*b")), "text of a*b");
  EXPECT_FALSE(fs::exists(C("PICKED/notes.txt")));
}

TEST_F(ArchiverSession, InfoZipHasNoSelfExtractor) {
  UseInfoZip();
  CHAR szArchive[CCHMAXPATH] = "C:\\A.ZIP";
  EXPECT_EQ(MakeExe(szArchive), 0u);
  auto boxes = os2p::win::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Sorry, no InfoZIP facilities exist for making\nC:\\A.zip\na self-extracting file.");
  EXPECT_EQ(boxes[0].caption, "Information");
  EXPECT_EQ(boxes[0].style, static_cast<ULONG>(MB_OK | MB_INFORMATION | MB_MOVEABLE));
  EXPECT_EQ(boxes[0].parent, static_cast<HWND>(HWND_DESKTOP));
  EXPECT_FALSE(fs::exists(C("fv.cap")));
}

// ---- Failures --------------------------------------------------------------

TEST_F(ArchiverSession, UnknownTypeStartsNothing) {
  UseInfoZip();
  CHAR szArchive[CCHMAXPATH] = "C:\\A.ARJ";
  EXPECT_EQ(ListArchive(szArchive), 0u);
  EXPECT_EQ(BuildFileList(szArchive), 0u);
  EXPECT_EQ(AddFiles(szArchive, HeapList("x"), 0, 0, FALSE, FALSE, FALSE), 1u);
  EXPECT_EQ(DeleteFiles(szArchive, HeapList("x")), 1u);
  EXPECT_EQ(ExtractFiles(szArchive, HeapList("x"), "C:\\OUT", FALSE, FALSE), 1u);
  EXPECT_EQ(MakeExe(szArchive), 1u);
  EXPECT_FALSE(fs::exists(C("fv.cap")));
  EXPECT_FALSE(fs::exists(C("fv.lst")));
}

TEST_F(ArchiverSession, DosArchiverWithoutTheDosSupportProgram) {
  // An MZ image without a newer header: a DOS program.
  std::string mz(64, '\0');
  mz[0] = 'M';
  mz[1] = 'Z';
  Write("DOS/PKZIP.EXE", mz);
  Set("Zipper", "C:\\DOS\\PKZIP.EXE");
  std::snprintf(szDosSupport, CCHMAXPATH, "%s", "C:\\NOWHERE\\Vornix.exe");
  CHAR szArchive[CCHMAXPATH] = "C:\\A.ZIP";
  EXPECT_EQ(DeleteFiles(szArchive, HeapList("X.TXT")), 1u);
  auto boxes = os2p::win::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Unable to locate C:\\NOWHERE\\Vornix.exe");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].style, static_cast<ULONG>(MB_OK | MB_ERROR | MB_MOVEABLE));
  EXPECT_FALSE(fs::exists(C("fv.cap")));
}

TEST_F(ArchiverSession, ListTooLongForADosArchiverRunsNothing) {
  std::string mz(64, '\0');
  mz[0] = 'M';
  mz[1] = 'Z';
  Write("DOS/PKUNZIP.EXE", mz);
  Write("KESTRO/Vornix.exe", mz);
  Set("UnZipper", "C:\\DOS\\PKUNZIP.EXE");
  std::snprintf(szDosSupport, CCHMAXPATH, "%s", "C:\\KESTRO\\Vornix.exe");
  CHAR szArchive[CCHMAXPATH] = "C:\\A.ZIP";
  // Short enough for the command processor, too long for a DOS command line.
  std::string files;
  for (int i = 0; i < 12; ++i) files += "MEMBER" + std::to_string(i) + ".TXT ";
  EXPECT_EQ(ExtractFiles(szArchive, HeapList(files.c_str()), "C:\\OUT", FALSE, FALSE), 1u);
  auto boxes = os2p::win::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_NE(boxes[0].text.find("DOS archiver"), std::string::npos);
  EXPECT_FALSE(fs::exists(C("fv.cap")));
}

TEST_F(ArchiverSession, ArchiverNotFound) {
  UseInfoZip();
  Set("UnZipper", "NOSUCHUNZIP.EXE");
  Set("LHAer", "NOSUCHLH.EXE");
  CopyIn(std::string(OS2_TESTDATA_DIR) + "/zip/msdos.zip", "A.zip");
  ULONG fBuilt = 1;
  EXPECT_TRUE(Listed("C:\\A.zip", &fBuilt).empty());
  EXPECT_EQ(fBuilt, 0u);
  // The command processor says so in the capture file.
  EXPECT_NE(ReadAll(C("fv.cap")).find("NOSUCHUNZIP"), std::string::npos);

  fBuilt = 1;
  EXPECT_TRUE(Listed("C:\\A.lzh", &fBuilt).empty());
  EXPECT_EQ(fBuilt, 0u);
  EXPECT_NE(ReadAll(C("fv.cap")).find("NOSUCHLH"), std::string::npos);
}

TEST_F(ArchiverSession, DamagedArchiveGivesNoListInEitherZipFamily) {
  CopyIn(std::string(OS2_TESTDATA_DIR) + "/zip/malformed1.zip", "BAD.zip");
  for (const char* pszInfoZip : {"0", "1"}) {
    Set("InfoZIP", pszInfoZip);
    ULONG fBuilt = 1;
    EXPECT_TRUE(Listed("C:\\BAD.zip", &fBuilt).empty()) << pszInfoZip;
    EXPECT_EQ(fBuilt, 0u) << pszInfoZip;
  }
}

TEST_F(ArchiverSession, InfoZipArchiveWithoutMembersListsEmpty) {
  UseInfoZip();
  Write("IN/one.txt", "one");
  Write("IN/two.txt", "two");
  CHAR szArchive[CCHMAXPATH] = "C:\\E.ZIP";
  ASSERT_EQ(AddFiles(szArchive, HeapList("C:\\IN\\one.txt C:\\IN\\two.txt"), 0, 1, FALSE,
                     FALSE, FALSE),
            0u);
  // Every member deleted, as a Delete of the whole selection does.
  ASSERT_EQ(DeleteFiles(szArchive, HeapList("one.txt two.txt")), 0u);
  ASSERT_TRUE(fs::exists(C("E.zip")));
  ASSERT_TRUE(Members("E.zip").empty());
  Write("fv.lst", "stale*\n");
  ULONG fBuilt = 0;
  EXPECT_TRUE(Listed("C:\\E.zip", &fBuilt).empty());
  EXPECT_EQ(fBuilt, 1u) << ReadAll(C("fv.cap"));

  std::string empty = ReadAll(C("E.zip"));

  // With an archive comment, which UNZIP prints after its "Archive:" line.
  CHAR szCommented[CCHMAXPATH] = "C:\\F.ZIP";
  ASSERT_EQ(AddFiles(szCommented, HeapList("C:\\IN\\one.txt"), 0, 1, FALSE, FALSE, FALSE), 0u);
  ASSERT_EQ(std::system(("echo 'a comment' | zip -qz " + Quoted(C("F.zip"))).c_str()), 0);
  ASSERT_EQ(DeleteFiles(szCommented, HeapList("one.txt")), 0u);
  ASSERT_NE(Host("unzip -v " + Quoted(C("F.zip")) + " 2>/dev/null").find("a comment"),
            std::string::npos);
  fBuilt = 0;
  EXPECT_TRUE(Listed("C:\\F.zip", &fBuilt).empty());
  EXPECT_EQ(fBuilt, 1u);

  // What only looks like an empty archive is none: the end record cut short,
  // members counted, or a directory of some size.
  struct {
    const char* what;
    std::string bytes;
  } damaged[] = {
      {"cut short", empty.substr(0, empty.size() - 1)},
      {"counts a member", [&] { std::string b = empty; b[8] = 1; b[10] = 1; return b; }()},
      {"directory size", [&] { std::string b = empty; b[12] = 46; return b; }()},
      {"no end record", std::string(200, 'x')},
  };
  for (auto& d : damaged) {
    std::ofstream(C("D.zip"), std::ios::binary) << d.bytes;
    fBuilt = 1;
    EXPECT_TRUE(Listed("C:\\D.zip", &fBuilt).empty()) << d.what;
    EXPECT_EQ(fBuilt, 0u) << d.what;
  }
}

TEST_F(ArchiverSession, NoListWhenTheCaptureOrTheListFileCannotBeOpened) {
  UseInfoZip();
  CHAR szArchive[CCHMAXPATH] = "C:\\A.zip";
  fs::remove(C("fv.cap"));
  EXPECT_EQ(BuildFileList(szArchive), 0u);
  EXPECT_FALSE(fs::exists(C("fv.lst")));

  CopyIn(std::string(OS2_TESTDATA_DIR) + "/zip/msdos.zip", "A.zip");
  ASSERT_EQ(ListArchive(szArchive), 0u);
  fs::create_directories(C("fv.lst"));
  EXPECT_EQ(BuildFileList(szArchive), 0u);
}

// A delete list too long for one command line reaches ZIP as a list of
// names it reads; a name that no line of such a list can carry runs nothing.
TEST_F(ArchiverSession, ListTooLongForACommandLineGoesAsAListOfNames) {
  UseInfoZip();
  CHAR szArchive[CCHMAXPATH] = "C:\\A.zip";
  std::string files;
  while (files.size() < CCHMAXPARMS) files += "abc ";
  CopyIn(std::string(OS2_TESTDATA_DIR) + "/zip/msdos.zip", "A.zip");
  EXPECT_EQ(DeleteFiles(szArchive, HeapList((files + "jkl").c_str())), 0u);
  EXPECT_TRUE(os2p::win::RecordedMessageBoxes().empty());
  EXPECT_EQ(Sorted(Members("A.zip")), (std::vector<std::string>{"def", "def/foo", "ghi/", "mno/"}));
  EXPECT_FALSE(fs::exists(C("fv.nam")));

  CopyIn(std::string(OS2_TESTDATA_DIR) + "/zip/msdos.zip", "A.zip");
  EXPECT_EQ(DeleteFiles(szArchive, HeapList((files + "\"a\nb\"").c_str())), 1u);
  auto boxes = os2p::win::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_NE(boxes[0].text.find("a^Jb"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(Members("A.zip").size(), 6u);
  EXPECT_FALSE(fs::exists(C("fv.nam")));
}

// ---- ZIP through PKZIP and PKUNZIP, LZH through LH (the stand-ins) ----------

TEST_F(ArchiverSession, PkzipFamilyEndToEnd) {
  Write("IN/one.txt", "one");
  Write("IN/two words.txt", "two");
  Write("IN/-dash.txt", "dash");
  CHAR szArchive[CCHMAXPATH] = "C:\\PK.ZIP";
  PSZ pszFiles = nullptr;
  for (const char* name : {"C:\\IN\\one.txt", "C:\\IN\\two words.txt", "C:\\IN\\-dash.txt"})
    ASSERT_TRUE(AddLiteralName(szArchive, &pszFiles, name, NAME_FILE));
  ASSERT_EQ(AddFiles(szArchive, pszFiles, 0, 0, FALSE, FALSE, FALSE), 0u);
  EXPECT_EQ(Sorted(Members("PK.zip")),
            (std::vector<std::string>{"-dash.txt", "one.txt", "two words.txt"}));

  ULONG fBuilt = 0;
  EXPECT_EQ(Sorted(Listed("C:\\PK.zip", &fBuilt)),
            (std::vector<std::string>{"-dash.txt*", "one.txt*", "two words.txt*"}));
  EXPECT_EQ(fBuilt, 1u);

  pszFiles = nullptr;
  ASSERT_TRUE(AddLiteralName(szArchive, &pszFiles, "two words.txt", NAME_MEMBER));
  ASSERT_TRUE(AddLiteralName(szArchive, &pszFiles, "-dash.txt", NAME_MEMBER));
  ASSERT_EQ(ExtractFiles(szArchive, pszFiles, "C:\\OUT", FALSE, FALSE), 0u);
  EXPECT_EQ(ReadAll(C("OUT/two words.txt")), "two");
  EXPECT_EQ(ReadAll(C("OUT/-dash.txt")), "dash");
  EXPECT_FALSE(fs::exists(C("OUT/one.txt")));

  pszFiles = nullptr;
  ASSERT_TRUE(AddLiteralName(szArchive, &pszFiles, "-dash.txt", NAME_MEMBER));
  ASSERT_EQ(DeleteFiles(szArchive, pszFiles), 0u);
  EXPECT_EQ(Sorted(Members("PK.zip")), (std::vector<std::string>{"one.txt", "two words.txt"}));

  // A member whose name looks like a pattern is deleted alone.
  fs::create_directories(C("SRC"));
  for (const char* name : {"a*b", "axb"}) Write(std::string("SRC/") + name, name);
  ASSERT_EQ(std::system(("cd " + Quoted(C("SRC")) + " && zip -q ../LOOKS.zip 'a*b' axb").c_str()), 0);
  CHAR szLooks[CCHMAXPATH] = "C:\\LOOKS.zip";
  pszFiles = nullptr;
  ASSERT_TRUE(AddLiteralName(szLooks, &pszFiles, "a*b", NAME_MEMBER));
  ASSERT_EQ(DeleteFiles(szLooks, pszFiles), 0u);
  EXPECT_EQ(Members("LOOKS.zip"), (std::vector<std::string>{"axb"}));
}

TEST_F(ArchiverSession, LhFamilyEndToEnd) {
  UseInfoZip();  // the flag concerns ZIP archives only
  Write("IN/one.txt", "one");
  Write("IN/two words.txt", "two");
  CHAR szArchive[CCHMAXPATH] = "C:\\T.LZH";
  PSZ pszFiles = nullptr;
  for (const char* name : {"C:\\IN\\one.txt", "C:\\IN\\two words.txt"})
    ASSERT_TRUE(AddLiteralName(szArchive, &pszFiles, name, NAME_FILE));
  ASSERT_EQ(AddFiles(szArchive, pszFiles, 0, 0, FALSE, FALSE, FALSE), 0u);
  // The host's own LZH reader agrees.
  std::string contents = Host("bsdtar -tf " + Quoted(C("T.lzh")));
  EXPECT_EQ(Sorted(SplitLines(contents)), (std::vector<std::string>{"one.txt", "two words.txt"}));

  ULONG fBuilt = 0;
  EXPECT_EQ(Sorted(Listed("C:\\T.lzh", &fBuilt)),
            (std::vector<std::string>{"one.txt*", "two words.txt*"}));
  EXPECT_EQ(fBuilt, 1u);

  pszFiles = nullptr;
  ASSERT_TRUE(AddLiteralName(szArchive, &pszFiles, "two words.txt", NAME_MEMBER));
  ASSERT_EQ(ExtractFiles(szArchive, pszFiles, "C:\\OUT", FALSE, FALSE), 0u);
  EXPECT_EQ(ReadAll(C("OUT/two words.txt")), "two");
  EXPECT_FALSE(fs::exists(C("OUT/one.txt")));

  pszFiles = nullptr;
  ASSERT_TRUE(AddLiteralName(szArchive, &pszFiles, "one.txt", NAME_MEMBER));
  ASSERT_EQ(DeleteFiles(szArchive, pszFiles), 0u);
  EXPECT_EQ(Listed("C:\\T.lzh"), (std::vector<std::string>{"two words.txt*"}));
}

TEST_F(ArchiverSession, LhListsTheSharedArchivesAsTheHostsReaderNamesThem) {
  for (const char* name : {"lha_header0.lzh", "lha_header1.lzh", "lha_header2.lzh",
                           "lha_header3.lzh", "lha_lh0.lzh", "lha_lh6.lzh", "lha_lh7.lzh",
                           "lha_withjunk.lzh", "lha_bugfix_0.lzh", "lha_filename_utf16.lzh"}) {
    std::string shared = std::string(OS2_TESTDATA_DIR) + "/lzh/" + name;
    CopyIn(shared, std::string("ARC/") + name);
    ULONG fBuilt = 0;
    auto lines = Listed(("C:\\ARC\\" + std::string(name)).c_str(), &fBuilt);
    EXPECT_EQ(fBuilt, 1u) << name;
    EXPECT_EQ(lines, Starred(SplitLines(Host("bsdtar -tf " + Quoted(shared))))) << name;
  }
  // Not an LZH archive at all: LH says so, and there is no listing.
  CopyIn(std::string(OS2_TESTDATA_DIR) + "/zip/msdos.zip", "ARC/zip.lzh");
  ULONG fBuilt = 1;
  EXPECT_TRUE(Listed("C:\\ARC\\zip.lzh", &fBuilt).empty());
  EXPECT_EQ(fBuilt, 0u);
}

TEST_F(ArchiverSession, SelfExtractorsOfThePkzipAndLhFamilies) {
  Write("IN/one.txt", "one");
  CHAR szZip[CCHMAXPATH] = "C:\\PK.ZIP";
  ASSERT_EQ(AddFiles(szZip, HeapList("C:\\IN\\one.txt"), 0, 0, FALSE, FALSE, FALSE), 0u);
  ASSERT_EQ(MakeExe(szZip), 0u);
  // ZIP2EXE's program still reads as the archive it carries.
  EXPECT_EQ(Members("PK.exe"), (std::vector<std::string>{"one.txt"}));

  CHAR szLzh[CCHMAXPATH] = "C:\\ARC\\T.LZH";
  fs::create_directories(C("ARC"));
  ASSERT_EQ(AddFiles(szLzh, HeapList("C:\\IN\\one.txt"), 0, 0, FALSE, FALSE, FALSE), 0u);
  // No self-extractor configured: nothing to join.
  EXPECT_EQ(MakeExe(szLzh), 1u);
  EXPECT_FALSE(fs::exists(C("ARC/T.exe")));

  Set("LHSeFile", "P:\\SE.EXE");
  ASSERT_EQ(MakeExe(szLzh), 0u);
  EXPECT_STREQ(szLzh, "C:\\ARC\\T.lzh");
  std::string module = ReadAll(drives.InstallDir() + "/SE.EXE");
  ASSERT_FALSE(module.empty());
  EXPECT_EQ(ReadAll(C("ARC/T.exe")), module + ReadAll(C("ARC/T.lzh")));
}

// ---- The archiver's own verdict --------------------------------------------

// Each family fails an operation whose archiver reports an error, and its
// reason is among the capture's last lines (standard error included).
TEST_F(ArchiverSession, AnArchiverThatReportsAnErrorFailsTheOperation) {
  Write("IN/one.txt", "one");
  Write("BLOCK", "a file where a folder would have to be");
  struct Family {
    const char* infoZip;
    const char* archive;
  } families[] = {{"0", "C:\\ARC\\PK.ZIP"}, {"1", "C:\\ARC\\IZ.ZIP"}, {"0", "C:\\ARC\\L.LZH"}};
  fs::create_directories(C("ARC"));
  for (const Family& family : families) {
    Set("InfoZIP", family.infoZip);
    CHAR szArchive[CCHMAXPATH];
    std::snprintf(szArchive, sizeof szArchive, "%s", family.archive);
    ASSERT_EQ(AddFiles(szArchive, HeapList("C:\\IN\\one.txt"), 0, 0, FALSE, FALSE, FALSE), 0u)
        << family.archive << "\n" << ReadAll(C("fv.cap"));
    EXPECT_EQ(LastArchiverVerdict(), ARCHIVER_DONE) << family.archive;
    std::string before = ReadAll(C(std::string("ARC/") + fs::path(szArchive).filename().string()));

    struct Step {
      const char* what;
      std::function<ULONG()> run;
    } steps[] = {
        {"add of a file that is not there",
         [&] { return AddFiles(szArchive, HeapList("C:\\IN\\missing.txt"), 0, 0, FALSE, FALSE, FALSE); }},
        {"delete of a name the archive lacks",
         [&] { return DeleteFiles(szArchive, HeapList("nothere.txt")); }},
        {"extract below a file",
         [&] { return ExtractFiles(szArchive, HeapList(""), "C:\\BLOCK\\OUT", FALSE, FALSE); }},
    };
    for (const Step& step : steps) {
      os2p::win::ClearRecordedMessageBoxes();
      EXPECT_NE(step.run(), 0u) << family.archive << ": " << step.what << "\n" << ReadAll(C("fv.cap"));
      EXPECT_EQ(LastArchiverVerdict(), ARCHIVER_FAILED) << family.archive << ": " << step.what;
      CHAR szLines[1024];
      EXPECT_GT(ArchiverLastLines(szLines, sizeof szLines), 0u) << family.archive << ": " << step.what;
      EXPECT_TRUE(os2p::win::RecordedMessageBoxes().empty());
    }
    // Nothing was lost on the way.
    EXPECT_EQ(ReadAll(C(std::string("ARC/") + fs::path(szArchive).filename().string())), before)
        << family.archive;
  }
}

// InfoZIP's warnings are no failure: the files are out, and the archiver's
// lines say what it warned about. A freshen with nothing to freshen is done.
TEST_F(ArchiverSession, InfoZipWarningsCountAsDone) {
  UseInfoZip();
  Write("IN/one.txt", "one");
  CHAR szArchive[CCHMAXPATH] = "C:\\GOOD.ZIP";
  ASSERT_EQ(AddFiles(szArchive, HeapList("C:\\IN\\one.txt"), 0, 0, FALSE, FALSE, FALSE), 0u);
  Write("PADDED.zip", "JUNKJUNK" + ReadAll(C("GOOD.zip")));

  CHAR szPadded[CCHMAXPATH] = "C:\\PADDED.ZIP";
  EXPECT_EQ(ExtractFiles(szPadded, HeapList(""), "C:\\OUT", FALSE, FALSE), 0u);
  EXPECT_EQ(LastArchiverVerdict(), ARCHIVER_WARNINGS);
  EXPECT_EQ(ReadAll(C("OUT/one.txt")), "one");
  CHAR szLines[1024];
  ASSERT_GT(ArchiverLastLines(szLines, sizeof szLines), 0u);
  EXPECT_NE(std::string(szLines).find("extra bytes"), std::string::npos) << szLines;

  for (ULONG ulMode : {1u, 2u}) {
    EXPECT_EQ(AddFiles(szArchive, HeapList("C:\\IN\\one.txt"), ulMode, 0, FALSE, FALSE, FALSE), 0u)
        << ulMode;
    EXPECT_EQ(LastArchiverVerdict(), ARCHIVER_WARNINGS) << ulMode;
  }
}

// The capture's last lines: at most five, blank ones passed over, each cut
// to a readable length, unprintable characters shown as "?".
TEST_F(ArchiverSession, LastLinesOfTheCapture) {
  CHAR szLines[2048];
  fs::remove(C("fv.cap"));
  EXPECT_EQ(ArchiverLastLines(szLines, sizeof szLines), 0u);
  EXPECT_STREQ(szLines, "");

  std::string many;
  for (int i = 0; i < 5000; ++i) many += "line " + std::to_string(i) + "\r\n";
  many += "\n  \n" + std::string(300, 'x') + "\nbell\a and\ttab\n\n";
  Write("fv.cap", many);
  EXPECT_EQ(ArchiverLastLines(szLines, sizeof szLines), 5u);
  EXPECT_EQ(std::string(szLines), "line 4997\nline 4998\nline 4999\n" + std::string(157, 'x') +
                                      "...\nbell? and tab");
  // A small buffer holds what fits, ended.
  CHAR szSmall[8];
  ArchiverLastLines(szSmall, sizeof szSmall);
  EXPECT_STREQ(szSmall, "line 49");
}

// Make EXE fails when the join or ZIP2EXE does; a name with "+" is joined.
TEST_F(ArchiverSession, SelfExtractorFailuresAndNamesWithPlus) {
  Write("IN/one.txt", "one");
  fs::create_directories(C("ARC"));
  CHAR szLzh[CCHMAXPATH] = "C:\\ARC\\c++.LZH";
  ASSERT_EQ(AddFiles(szLzh, HeapList("C:\\IN\\one.txt"), 0, 0, FALSE, FALSE, FALSE), 0u);
  Set("LHSeFile", "P:\\SE.EXE");
  ASSERT_EQ(MakeExe(szLzh), 0u) << ReadAll(C("fv.cap"));
  EXPECT_EQ(ReadAll(C("ARC/c++.exe")), ReadAll(drives.InstallDir() + "/SE.EXE") + ReadAll(C("ARC/c++.lzh")));

  Set("LHSeFile", "P:\\NOSUCHSE.EXE");
  EXPECT_NE(MakeExe(szLzh), 0u);
  EXPECT_EQ(LastArchiverVerdict(), ARCHIVER_FAILED);

  CHAR szZip[CCHMAXPATH] = "C:\\ARC\\MISSING.ZIP";
  EXPECT_NE(MakeExe(szZip), 0u);
  EXPECT_EQ(LastArchiverVerdict(), ARCHIVER_FAILED);
  EXPECT_FALSE(fs::exists(C("ARC/MISSING.exe")));
}

// ---- Damaged archives -------------------------------------------------------

// The offsets of every occurrence of a signature in an archive's bytes.
std::vector<size_t> Occurrences(const std::string& bytes, const std::string& signature) {
  std::vector<size_t> at;
  for (size_t i = bytes.find(signature); i != std::string::npos; i = bytes.find(signature, i + 1))
    at.push_back(i);
  return at;
}

// Text that does not compress much, so that a member's data is long.
std::string Scrambled(size_t cch) {
  std::string text;
  unsigned long seed = 12345;
  while (text.size() < cch) {
    seed = seed * 1103515245 + 12345;
    text += static_cast<char>('!' + (seed >> 16) % 90);
  }
  return text;
}

// A damaged archive lists the members its archiver could still read, and the
// archiver's error is kept for the user; one that shows none has no listing.
// Warnings alone are no error.
TEST_F(ArchiverSession, ADamagedArchiveListsWhatCouldBeReadAndKeepsTheError) {
  Write("IN/m1.txt", "member one\n");
  Write("IN/m2.txt", Scrambled(3000));
  Write("IN/m3.txt", "member three\n");
  const char* pszMembers = "C:\\IN\\m1.txt C:\\IN\\m2.txt C:\\IN\\m3.txt";
  CHAR szLzh[CCHMAXPATH] = "C:\\GOOD.LZH";
  ASSERT_EQ(AddFiles(szLzh, HeapList(pszMembers), 0, 0, FALSE, FALSE, FALSE), 0u);
  UseInfoZip();
  CHAR szZip[CCHMAXPATH] = "C:\\GOOD.ZIP";
  ASSERT_EQ(AddFiles(szZip, HeapList(pszMembers), 0, 0, FALSE, FALSE, FALSE), 0u);

  std::string lzh = ReadAll(C("GOOD.lzh"));
  size_t ibSecond = lzh.find("m2.txt");
  ASSERT_NE(ibSecond, std::string::npos);
  Write("CUT.lzh", lzh.substr(0, ibSecond + 200));
  Write("CUTHEAD.lzh", lzh.substr(0, 10));
  CopyIn(std::string(OS2_TESTDATA_DIR) + "/lzh/lha_symlink_missing_target.lzh", "LINK.lzh");

  std::string zip = ReadAll(C("GOOD.zip"));
  std::vector<size_t> entries = Occurrences(zip, std::string("PK\1\2", 4));
  std::vector<size_t> ends = Occurrences(zip, std::string("PK\5\6", 4));
  ASSERT_EQ(entries.size(), 3u);
  ASSERT_EQ(ends.size(), 1u);
  std::string broken = zip;
  broken[entries[1] + 3] = '\x09';
  Write("BROKEN.zip", broken);
  Write("CUTDIR.zip", zip.substr(0, (entries[0] + ends[0]) / 2));
  Write("PADDED.zip", "JUNKJUNK" + zip);

  const std::vector<std::string> none;
  const std::vector<std::string> all = {"m1.txt*", "m2.txt*", "m3.txt*"};
  const struct {
    const char* what;
    const char* infoZip;
    const char* archive;
    std::vector<std::string> listed;
    ULONG fBuilt;
    ArchiverVerdict verdict;
    const char* said;  // in the archiver's last lines
  } cases[] = {
      {"LH, cut inside its second member", "0", "C:\\CUT.LZH", {"m1.txt*"}, 1, ARCHIVER_FAILED,
       "past the end"},
      {"LH, cut inside its first header", "0", "C:\\CUTHEAD.LZH", none, 0, ARCHIVER_FAILED,
       "not an LZH"},
      {"LH, a damaged link entry from another archiver", "0", "C:\\LINK.LZH", {"bad_symlink*"}, 1,
       ARCHIVER_FAILED, "byte 47"},
      {"InfoZIP, a broken directory entry", "1", "C:\\BROKEN.ZIP", {"m1.txt*"}, 1,
       ARCHIVER_FAILED, "central file header"},
      {"PKZIP stand-in, a broken directory entry", "0", "C:\\BROKEN.ZIP", none, 0,
       ARCHIVER_FAILED, "damaged central directory"},
      {"InfoZIP, cut inside its directory", "1", "C:\\CUTDIR.ZIP", none, 0, ARCHIVER_FAILED,
       "cannot find zipfile directory"},
      {"PKZIP stand-in, cut inside its directory", "0", "C:\\CUTDIR.ZIP", none, 0,
       ARCHIVER_FAILED, "no end of central directory"},
      // Its warning heads the listing; no box shows a listing's warnings.
      {"InfoZIP, warnings only", "1", "C:\\PADDED.ZIP", all, 1, ARCHIVER_WARNINGS, ""},
  };
  for (const auto& c : cases) {
    Set("InfoZIP", c.infoZip);
    ULONG fBuilt = 7;
    EXPECT_EQ(Listed(c.archive, &fBuilt), c.listed) << c.what;
    EXPECT_EQ(fBuilt, c.fBuilt) << c.what;
    EXPECT_EQ(LastArchiverVerdict(), c.verdict) << c.what;
    CHAR szLines[1024] = "";
    ArchiverLastLines(szLines, sizeof szLines);
    EXPECT_NE(std::string(szLines).find(c.said), std::string::npos) << c.what << ": " << szLines;
  }
}

// Of the archives made by other archivers, only the damaged ones make their
// archiver report an error in a listing: a sound one is never shown as short.
TEST_F(ArchiverSession, OnlyTheDamagedSharedArchivesListWithAnError) {
  const std::vector<std::string> damaged = {"lha_oversize_header.lzh",
                                            "lha_symlink_missing_target.lzh", "malformed1.zip"};
  for (const char* pszInfoZip : {"0", "1"}) {
    Set("InfoZIP", pszInfoZip);
    for (const char* folder : {"zip", "lzh"}) {
      for (const auto& entry : fs::directory_iterator(std::string(OS2_TESTDATA_DIR) + "/" + folder)) {
        std::string name = entry.path().filename().string();
        CopyIn(entry.path().string(), "ARC/" + name);
        Listed(("C:\\ARC\\" + name).c_str());
        BOOL fDamaged = std::find(damaged.begin(), damaged.end(), name) != damaged.end();
        EXPECT_EQ(LastArchiverVerdict() == ARCHIVER_FAILED, fDamaged)
            << name << " InfoZIP=" << pszInfoZip;
      }
    }
  }
}

// The Archivers dialog's default "SE.EXE" names the module installed beside
// the program, whatever the current directory holds.
TEST_F(ArchiverSession, ABareSelfExtractorNameIsTheModuleBesideTheProgram) {
  Write("IN/one.txt", "one");
  Write("ARC/SE.EXE", "planted");
  CHAR szLzh[CCHMAXPATH] = "C:\\ARC\\T.LZH";
  ASSERT_EQ(AddFiles(szLzh, HeapList("C:\\IN\\one.txt"), 0, 0, FALSE, FALSE, FALSE), 0u);
  ASSERT_EQ(DosSetDefaultDisk(3), NO_ERROR);
  ASSERT_EQ(DosSetCurrentDir("\\ARC"), NO_ERROR);
  std::snprintf(szProgramDir, sizeof szProgramDir, "%s", "P:");
  Set("LHSeFile", "SE.EXE");
  ASSERT_EQ(MakeExe(szLzh), 0u);
  DosSetCurrentDir("\\");
  std::string module = ReadAll(drives.InstallDir() + "/SE.EXE");
  ASSERT_FALSE(module.empty());
  EXPECT_EQ(ReadAll(C("ARC/T.exe")), module + ReadAll(C("ARC/T.lzh")));
}

}  // namespace
