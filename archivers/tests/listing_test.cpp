// The listing readers of the three families, on hand-written captures and on
// what the real UNZIP prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "infozip.h"
#include "lh.h"
#include "pkzip.h"

namespace {

// What one reader run gave: its return value and every byte it wrote to the list file.
struct Parsed {
  ULONG ulResult = 0;
  std::string listFile;
};

// Runs a reader on an open stream and collects the list file from a temporary file. The capture
// stays open, because its owner must close it in its own way: fclose for a file, pclose for a
// pipe.
Parsed ParseStream(PFNREADLISTING pfnRead, std::FILE* pCapture) {
  std::FILE* pList = std::tmpfile();
  Parsed parsed;
  parsed.ulResult = pfnRead(pCapture, pList);
  // The reader leaves the position behind its last line; without the rewind nothing would be read
  // back.
  std::rewind(pList);
  char ach[4096];
  size_t cch;
  while ((cch = std::fread(ach, 1, sizeof ach, pList)) > 0) parsed.listFile.append(ach, cch);
  std::fclose(pList);
  return parsed;
}

// Runs a reader on a capture given as text. The text is written by its size, so carriage returns
// and other odd bytes reach the reader unchanged, and the rewind is also what C requires between
// writing a stream and reading it.
Parsed Parse(PFNREADLISTING pfnRead, const std::string& capture) {
  std::FILE* pCapture = std::tmpfile();
  std::fwrite(capture.data(), 1, capture.size(), pCapture);
  std::rewind(pCapture);
  Parsed parsed = ParseStream(pfnRead, pCapture);
  std::fclose(pCapture);
  return parsed;
}

// The list file expected for these names: each is followed by "*" and a line feed, so A and B give
// "A*\nB*\n", and an empty name still gives a line.
std::string ListOf(const std::vector<std::string>& names) {
  std::string list;
  for (auto& name : names) list += name + "*\n";
  return list;
}

// The rule under the headings has nine columns, and the name is the ninth. It is indented by one
// blank, like the closing rule.
const std::string kPkzipHead =
    "PKZIP (R) listing\n"
    "\n"
    " Length  Method   Size  Ratio   Date    Time    CRC-32  Attr  Name\n"
    " ------  ------   ----- -----   ----    ----   -------- ----  ----\n";
// The closing rule has fewer columns than the opening one; the reader knows it by the dash in its
// second position. The totals line below it must not be taken for a member.
const std::string kPkzipFoot =
    " ------          ------  ---                                  -------\n"
    "    200             100  50%                                        2\n";

// Eight columns stand before the name, which matches the nine of the rule in kPkzipHead.
std::string PkzipLine(const std::string& name) {
  return "    100  DeflatN     50  50%  12-21-26  23:00  0a1b2c3d --w-  " + name + "\n";
}

// The name runs to the end of its line, whatever it holds: double blanks stay double, and its
// length has no limit of its own. A name "-" is no closing rule, since its line still begins with
// blanks. An empty body is a listing with no names, so the result stays 1.
TEST(PkzipListing, TakesTheWholeNameOfEachMemberLine) {
  struct {
    const char* what;
    std::string body;
    std::vector<std::string> names;
  } cases[] = {
      {"two members", PkzipLine("SRC/MAIN.C") + PkzipLine("README"), {"SRC/MAIN.C", "README"}},
      {"names with blanks", PkzipLine("My Documents/a  b.txt"), {"My Documents/a  b.txt"}},
      {"a name far past 99 characters", PkzipLine(std::string(300, 'n') + ".txt"),
       {std::string(300, 'n') + ".txt"}},
      {"a name that is a dash", PkzipLine("-"), {"-"}},
      {"a line that ends in a blank gives an empty name",
       "    100  DeflatN     50  50%  12-21-26  23:00  0a1b2c3d --w- \n", {""}},
      {"an empty body", "", {}},
  };
  for (auto& c : cases) {
    Parsed parsed = Parse(Pkzip_ReadListing, kPkzipHead + c.body + kPkzipFoot);
    EXPECT_EQ(parsed.ulResult, 1u) << c.what;
    EXPECT_EQ(parsed.listFile, ListOf(c.names)) << c.what;
  }
}

TEST(PkzipListing, BodyEndsAtTheClosingRuleAnEmptyLineOrALineWithoutBlanks) {
  struct {
    const char* what;
    std::string stop;
  } cases[] = {{"closing rule", kPkzipFoot}, {"empty line", "\n"}, {"no blank", "TOTAL\n"}};
  for (auto& c : cases) {
    // A member follows each stop line, so a reader that went on would list AFTER as well.
    Parsed parsed =
        Parse(Pkzip_ReadListing, kPkzipHead + PkzipLine("A") + c.stop + PkzipLine("AFTER"));
    EXPECT_EQ(parsed.listFile, ListOf({"A"})) << c.what;
  }
}

// PKZIP's error text and an empty capture both give 0, and for the error text the list file is
// checked to be empty too.
TEST(PkzipListing, WithoutTheOpeningRuleThereIsNoListing) {
  Parsed parsed = Parse(Pkzip_ReadListing, "PKZIP: (E11) file not found: C:\\A.zip\n");
  EXPECT_EQ(parsed.ulResult, 0u);
  EXPECT_EQ(parsed.listFile, "");
  EXPECT_EQ(Parse(Pkzip_ReadListing, "").ulResult, 0u);
}

TEST(PkzipListing, LastLineWithoutLineEndKeepsItsLastCharacter) {
  std::string line = PkzipLine("LAST.TXT");
  // Takes off the line feed, so the capture ends right after the name. A reader that cut the last
  // character without looking would return LAST.TX.
  line.pop_back();
  Parsed parsed = Parse(Pkzip_ReadListing, kPkzipHead + line);
  EXPECT_EQ(parsed.listFile, ListOf({"LAST.TXT"}));
}

TEST(PkzipListing, CarriageReturnsOfADosArchiverAreNotPartOfTheName) {
  std::string head = kPkzipHead;
  std::string line = PkzipLine("DOS.TXT");
  // Puts the carriage return just before the line feed, as a DOS line end has it.
  line.insert(line.size() - 1, "\r");
  Parsed parsed = Parse(Pkzip_ReadListing, head + line + kPkzipFoot);
  EXPECT_EQ(parsed.listFile, ListOf({"DOS.TXT"}));
}

// Seven columns stand before the name, one fewer than in PKZIP's listing.
std::string UnzipLine(const std::string& name) {
  return "       9  Defl:N       11 -22% 2014-11-06 07:54 7095e962  " + name + "\n";
}
// The first line is UNZIP's own, followed by the headings and a rule of eight columns. This rule
// starts at the line's first character, unlike PKZIP's.
const std::string kUnzipHead =
    "Archive:  C:/A.zip\n"
    " Length   Method    Size  Cmpr    Date    Time   CRC-32   Name\n"
    "--------  ------  ------- ---- ---------- ----- --------  ----\n";
const std::string kUnzipFoot =
    "--------          -------  ---                            -------\n"
    "       9               11 -22%                            1 file\n";

// Only the first caret counts: a^b.txt gives b.txt, while ^^x keeps its second caret and gives ^x.
// Without a caret the whole field is the name.
TEST(InfoZipListing, NameStartsAfterTheFirstCaret) {
  struct {
    std::string field;
    std::string name;
  } cases[] = {{"a^b.txt", "b.txt"}, {"^^x", "^x"}, {"plain.txt", "plain.txt"},
               {"dir/with blank.txt", "dir/with blank.txt"}};
  for (auto& c : cases) {
    Parsed parsed = Parse(InfoZip_ReadListing, kUnzipHead + UnzipLine(c.field) + kUnzipFoot);
    EXPECT_EQ(parsed.ulResult, 1u);
    EXPECT_EQ(parsed.listFile, ListOf({c.name})) << c.field;
  }
}

// UNZIP prints the archive's comment between its "Archive:" line and the
// header; whatever the comment holds, only the members are listed.
TEST(InfoZipListing, ACommentShapedLikeTheListingHidesNoMember) {
  // The head without its "Archive:" line, so that a comment can be put between the two.
  const std::string kHeaderAndRule = kUnzipHead.substr(kUnzipHead.find('\n') + 1);
  struct {
    const char* what;
    std::string comment;
  } cases[] = {
      {"the rule alone", "hello\n------  ------\n 99  Defl:N  x\n"},
      {"a whole listing", kHeaderAndRule + UnzipLine("fake.txt") + kUnzipFoot},
      {"a header cut short", kHeaderAndRule + UnzipLine("fake.txt")},
  };
  for (auto& c : cases) {
    // The real header comes after the comment's imitation. A reader that stopped at the first rule
    // would list fake.txt, or take the comment's own lines for members.
    std::string capture = "Archive:  C:/A.zip\n" + c.comment + kHeaderAndRule +
                          UnzipLine("one.txt") + UnzipLine("two words.txt") + kUnzipFoot;
    Parsed parsed = Parse(InfoZip_ReadListing, capture);
    EXPECT_EQ(parsed.ulResult, 1u) << c.what;
    EXPECT_EQ(parsed.listFile, ListOf({"one.txt", "two words.txt"})) << c.what;
  }
  // For an archive known to have no comment the first header counts.
  Parsed plain = Parse(InfoZip_ReadPlainListing, kUnzipHead + UnzipLine("one.txt") + kUnzipFoot);
  // Here the plain reader gets a capture without a comment, where the first header is the real
  // one.
  EXPECT_EQ(plain.listFile, ListOf({"one.txt"}));
}

// A capture far larger than what the readers take in one read: member
// lines fall across every boundary of their blocks, one name is longer than
// a block, DOS line ends come and go, and for UNZIP a commented archive's
// capture is read twice (the real header is looked for first).
TEST(ListingReaders, CapturesOfAnySizeLoseNoByteAcrossReads) {
  std::vector<std::string> names;
  for (int i = 0; i < 6000; ++i) {
    std::string name = "dir " + std::to_string(i % 37) + "/member " + std::to_string(i);
    // The padding runs from 0 to 112 characters, so line starts drift against any block size and
    // the boundaries fall in different places within the lines.
    name += std::string(size_t(i % 113), 'x') + ".txt";
    names.push_back(name);
  }
  // One line far longer than its neighbours, so that a single name spans several reads of an
  // ordinary block size.
  names[4000] = "long/" + std::string(70000, 'n') + ".txt";
  // Builds the body with either family's line function, so both readers get the same names.
  auto lines = [&](std::string (*line)(const std::string&)) {
    std::string body;
    for (size_t i = 0; i < names.size(); ++i) {
      std::string text = line(names[i]);
      // Every third line, from the first on, ends as a DOS line; the expected names have no
      // carriage return either way.
      if (i % 3 == 0) text.insert(text.size() - 1, "\r");
      body += text;
    }
    return body;
  };
  Parsed pkzip = Parse(Pkzip_ReadListing, kPkzipHead + lines(PkzipLine) + kPkzipFoot);
  EXPECT_EQ(pkzip.ulResult, 1u);
  // Compared with EXPECT_TRUE, because EXPECT_EQ would print both huge strings on a failure; the
  // size is enough of a hint.
  EXPECT_TRUE(pkzip.listFile == ListOf(names)) << "PKZIP: " << pkzip.listFile.size() << " bytes";

  const std::string kHeaderAndRule = kUnzipHead.substr(kUnzipHead.find('\n') + 1);
  // The line "A comment" puts text between UNZIP's first line and the header, so the reader has to
  // find the real header.
  std::string commented = "Archive:  C:/A.zip\nA comment\n" + kHeaderAndRule + lines(UnzipLine) +
                          kUnzipFoot;
  Parsed unzip = Parse(InfoZip_ReadListing, commented);
  EXPECT_EQ(unzip.ulResult, 1u);
  EXPECT_TRUE(unzip.listFile == ListOf(names)) << "UNZIP: " << unzip.listFile.size() << " bytes";
}

TEST(InfoZipListing, WarningsAndEmptyLinesAmongMembersLoseNoMember) {
  // Opened as binary to keep the bytes as they were captured. A fixture that cannot be opened
  // leaves the capture empty, which gives 0 and fails the test.
  std::ifstream in(std::string(FIXTURES_DIR) + "/unzip-v-warnings.cap", std::ios::binary);
  std::stringstream capture;
  capture << in.rdbuf();
  Parsed parsed = Parse(InfoZip_ReadListing, capture.str());
  EXPECT_EQ(parsed.ulResult, 1u);
  // The names mix single-byte characters (F6, E4) with a UTF-8 pair (C3 A5); the reader must copy
  // the bytes and not convert them.
  EXPECT_EQ(parsed.listFile, ListOf({"File 1.txt", "File 2 - \xf6.txt", "File 3 - \xe4.txt",
                                     "File 4 - \xc3\xa5.txt"}));
}

TEST(InfoZipListing, ErrorTextWithoutARuleIsNoListing) {
  Parsed parsed = Parse(InfoZip_ReadListing,
                        "Archive:  C:/bad.zip\n"
                        "  End-of-central-directory signature not found.\n");
  EXPECT_EQ(parsed.ulResult, static_cast<ULONG>(INFOZIP_ARCHIVE_LINE_ONLY));
  EXPECT_EQ(parsed.listFile, "");
  // Only a capture that starts with UNZIP's line leaves the archive to decide.
  for (const char* capture :
       {"SYS1041: The name UNZIP.EXE is not recognized as an internal or external command.\n",
        "\nArchive:  C:/A.zip\n", ""}) {
    // The same "Archive:" line gives 0 when an empty line stands before it, as do a message of the
    // command processor and an empty capture.
    Parsed other = Parse(InfoZip_ReadListing, capture);
    EXPECT_EQ(other.ulResult, 0u) << capture;
    EXPECT_EQ(other.listFile, "") << capture;
  }
}

// What the real UNZIP prints, against its own list of names (-Z1).
std::vector<std::string> Lines(const std::string& command) {
  // Runs a command and returns its output line by line, without the line feeds.
  std::vector<std::string> lines;
  std::FILE* pPipe = popen(command.c_str(), "r");
  char* pszLine = nullptr;
  size_t cb = 0;
  ssize_t cch;
  // getline allocates the buffer and enlarges it as needed, so one free after the loop is enough.
  // It returns -1 at the end of the output.
  while ((cch = getline(&pszLine, &cb, pPipe)) > 0) {
    // The last line may lack a line feed, and then nothing is cut off.
    lines.emplace_back(pszLine, pszLine[cch - 1] == '\n' ? cch - 1 : cch);
  }
  std::free(pszLine);
  pclose(pPipe);
  return lines;
}

// Standard output only, as the command processor's redirection takes it.
Parsed ParseUnzipOf(const std::string& archive) {
  // The single quotes keep a path with blanks together as one word for the shell.
  std::FILE* pPipe = popen(("unzip -v '" + archive + "' 2>/dev/null").c_str(), "r");
  Parsed parsed = ParseStream(InfoZip_ReadListing, pPipe);
  pclose(pPipe);
  return parsed;
}

TEST(InfoZipListing, RealUnzipOutputOfTheSharedArchives) {
  std::string dir = std::string(OS2_TESTDATA_DIR) + "/zip";
  int cArchives = 0;
  for (auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string archive = entry.path().string();
    // This archive gives no listing and is checked by itself after the loop.
    if (entry.path().filename() == "malformed1.zip") continue;
    Parsed parsed = ParseUnzipOf(archive);
    EXPECT_EQ(parsed.ulResult, 1u) << archive;
    // UNZIP's bare name list is the measure, so the expected names need no upkeep when archives
    // are added to the directory.
    EXPECT_EQ(parsed.listFile, ListOf(Lines("unzip -Z1 '" + archive + "' 2>/dev/null")))
        << archive;
    ++cArchives;
  }
  // Guards against passing on an empty or nearly empty directory, where the loop would check
  // little or nothing.
  EXPECT_GE(cArchives, 16);
  // A damaged archive gets only UNZIP's "Archive:" line on standard output:
  // no listing, and nothing written (the archive itself must decide).
  Parsed damaged = ParseUnzipOf(dir + "/malformed1.zip");
  EXPECT_EQ(damaged.ulResult, static_cast<ULONG>(INFOZIP_ARCHIVE_LINE_ONLY));
  EXPECT_EQ(damaged.listFile, "");
}

TEST(InfoZipListing, RealUnzipOutputOfArchivesMadeHere) {
  namespace fs = std::filesystem;
  // The process number keeps test runs at the same time apart, and the removal clears what an
  // earlier process with the same number may have left.
  fs::path dir = fs::temp_directory_path() / ("arclisting-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "tree" / "sub dir");
  // The literal with the umlaut is split after \xbc, because the letters "be" are hex digits and
  // would otherwise be read as part of the escape.
  std::vector<std::string> files = {"plain.txt", "two  blanks.txt", "\xc3\xbc" "ber.txt",
                                    "sub dir/inner file.txt",
                                    "a name longer than the columns of any listing line, "
                                    "which real archives are full of.txt"};
  // Each file holds its own name as its content, so none of them is empty.
  for (auto& f : files) std::ofstream(dir / "tree" / f) << f;
  // ZIP runs inside the tree, so the stored names are relative to it and the archives land beside
  // it, not in it.
  std::string cd = "cd '" + dir.string() + "/tree' && ";
  // An ASSERT, since without the archive the checks below would mean nothing.
  ASSERT_EQ(std::system((cd + "zip -qr ../made.zip . >/dev/null").c_str()), 0);
  // An archive with no members: every member deleted again.
  ASSERT_EQ(std::system((cd + "zip -q ../empty.zip plain.txt && zip -qd ../empty.zip plain.txt "
                              ">/dev/null 2>&1; test -f ../empty.zip").c_str()),
            0);

  std::string made = (dir / "made.zip").string();
  Parsed parsed = ParseUnzipOf(made);
  EXPECT_EQ(parsed.ulResult, 1u);
  EXPECT_EQ(parsed.listFile, ListOf(Lines("unzip -Z1 '" + made + "'")));
  // Five files and the one directory, whatever order ZIP took them in.
  EXPECT_EQ(std::count(parsed.listFile.begin(), parsed.listFile.end(), '\n'), 6);

  // UNZIP prints no header for an archive without members (its warning
  // goes to standard error), only its "Archive:" line: nothing written, and
  // the archive itself decides.
  Parsed empty = ParseUnzipOf((dir / "empty.zip").string());
  EXPECT_EQ(empty.ulResult, static_cast<ULONG>(INFOZIP_ARCHIVE_LINE_ONLY));
  EXPECT_EQ(empty.listFile, "");
  fs::remove_all(dir);
}

// LH's listing has the same rule above and below its members, here with seven columns. LhLine
// fills the six before the name.
const std::string kLhRule = "-------- -------- ------ -------- ----- ----  --------\n";
const std::string kLhHead = "   Size Original  Ratio     CRC  Date  Time  Name\n" + kLhRule;
std::string LhLine(const std::string& name) {
  return "     120      200  60.0%     4f2a 26-12-21 23:00  " + name + "\n";
}

// The second rule ends the body, so X after it is not listed; without one the body runs to the end
// of the capture. Dashes within a member's name do not make its line a rule.
TEST(LhListing, BodyLiesBetweenTheRuleLines) {
  struct {
    const char* what;
    std::string capture;
    std::vector<std::string> names;
    // A listing is the usual outcome, so only the case of LH's error names another result.
    ULONG ulResult = 1;
  } cases[] = {
      {"two rule lines", kLhHead + LhLine("A.TXT") + LhLine("B C.TXT") + kLhRule + LhLine("X"),
       {"A.TXT", "B C.TXT"}},
      {"one rule line: to the end of the file", kLhHead + LhLine("A.TXT") + LhLine("B.TXT"),
       {"A.TXT", "B.TXT"}},
      {"no rule line: LH's error, no listing", "LH: can't open C:\\A.lzh\n", {}, 0},
      {"a line without blanks ends the body", kLhHead + LhLine("A") + "END\n" + LhLine("B"),
       {"A"}},
      {"a name holding the rule", kLhHead + LhLine("x  -------- y") + LhLine("B") + kLhRule,
       {"x  -------- y", "B"}},
  };
  for (auto& c : cases) {
    Parsed parsed = Parse(Lh_ReadListing, c.capture);
    EXPECT_EQ(parsed.ulResult, c.ulResult) << c.what;
    EXPECT_EQ(parsed.listFile, ListOf(c.names)) << c.what;
  }
}

}  // namespace
