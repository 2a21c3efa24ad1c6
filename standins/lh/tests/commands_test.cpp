// The LH commands as the program runs them: listing, add, move, delete,
// extract, their switches, and how they fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>
#include <sstream>

#include "lhtest.h"
#include "lzhfixture.h"

using namespace lhtest;

namespace {

const std::string kRule = "  --------";

// The member names of a listing: the last column of each line between the
// two rule lines, after as many words as the rule has columns before it.
std::vector<std::string> ListedNames(const std::string& listing) {
  std::istringstream in(listing);
  std::string line;
  // -1 means the opening rule is still to come; after it, this is the number of dash runs in the
  // rule, one for each column.
  int columns = -1;
  std::vector<std::string> names;
  while (std::getline(in, line)) {
    if (line.find(kRule) != std::string::npos) {
      // The second rule closes the listing, so whatever follows it is not read. An empty result
      // thus means both rules were there with no line between.
      if (columns >= 0) return names;
      columns = 0;
      bool inRun = false;
      for (char c : line) {
        // Only the first dash of a run counts: a rule such as "  --------  ----" has two columns.
        if (c == '-' && !inRun) ++columns;
        inRun = c == '-';
      }
      continue;
    }
    if (columns < 0) continue;
    size_t at = 0;
    // With four columns, three words are stepped over and the rest of the line is the name, so "my
    // file.txt" keeps its blank. The columns before the name must hold no blanks of their own.
    for (int w = 0; w < columns - 1; ++w) {
      at = line.find_first_not_of(' ', at);
      at = line.find(' ', at);
      if (at == std::string::npos) return {"<short line: " + line + ">"};
    }
    names.push_back(line.substr(line.find_first_not_of(' ', at)));
  }
  // Reached also when no rule appears at all; the one odd entry keeps a broken listing from
  // passing as an empty archive.
  return {"<no closing rule>"};
}

std::vector<std::string> Names(const fs::path& archive) {
  Result r = RunProgram({LhProgram(), "L", archive.string(), "/sio"});
  EXPECT_EQ(r.code, 0) << r.output;
  return ListedNames(r.output);
}

// Reads the member with bsdtar instead of LH, so a mistake LH made the same way in writing and
// reading would still show. The name must be given as stored.
std::string MemberBytes(const fs::path& archive, const std::string& member) {
  Result r = RunProgram({"bsdtar", "-xOf", archive.string(), member});
  EXPECT_EQ(r.code, 0) << r.output;
  return r.output;
}

// Negative values put the file in the past. The tests use 100 and -100000 seconds, wide enough
// that neither the speed of the run nor coarse time stamps decide which file is newer.
void SetMtime(const fs::path& p, int secondsFromNow) {
  fs::last_write_time(p, fs::file_time_type::clock::now() + std::chrono::seconds(secondsFromNow));
}

// gtest builds a new fixture for each test, so each starts with this same tree and no archive.
// Programs run inside work, which makes "../flat" a sibling of work within the same temporary
// directory. The names cover mixed case, a blank, a leading dash and two levels of directories.
class LhCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(t_ / "work" / "alpha.txt", "alpha");
    WriteFile(t_ / "work" / "Beta.TXT", "beta");
    WriteFile(t_ / "work" / "my file.txt", "with blanks");
    WriteFile(t_ / "work" / "-dash.dat", "dash");
    WriteFile(t_ / "work" / "sub" / "inner.txt", "inner");
    WriteFile(t_ / "work" / "sub" / "deeper" / "core.bin", RandomBytes(5000, 1));
  }
  Result Lh(std::vector<std::string> args) {
    args.insert(args.begin(), LhProgram());
    return RunProgram(args, work());
  }
  fs::path work() const { return t_ / "work"; }
  TempDir t_;
};

}  // namespace

TEST_F(LhCommands, ListingShowsEveryMemberWholeBetweenTheRules) {
  ASSERT_EQ(Lh({"A", "a.lzh", "alpha.txt", "my file.txt", "-dash.dat", "sub", "/s", "/i", "/o"}).code, 0);
  Result r = Lh({"L", "a.lzh", "/sio"});
  ASSERT_EQ(r.code, 0) << r.output;
  // The order of the words is kept, and below sub the entries are sorted, with a directory ahead
  // of its contents. "-dash.dat" goes through as a file name although it begins like an option.
  EXPECT_EQ(ListedNames(r.output),
            (std::vector<std::string>{"alpha.txt", "my file.txt", "-dash.dat", "sub/", "sub/deeper/",
                                      "sub/deeper/core.bin", "sub/inner.txt"}));
  // The name is last on its line, so the parser's last-blank rule finds
  // plain names too.
  EXPECT_NE(r.output.find(" alpha.txt\n"), std::string::npos);
}

TEST_F(LhCommands, WildcardsIgnoreCaseAndSwitchSRecurses) {
  ASSERT_EQ(Lh({"A", "flat.lzh", "*.TXT", "/i", "/o"}).code, 0);
  // Byte order puts the capital B (0x42) ahead of a (0x61). Without /s the directory sub is passed
  // over, with no error.
  EXPECT_EQ(Names(work() / "flat.lzh"), (std::vector<std::string>{"Beta.TXT", "alpha.txt", "my file.txt"}));
  ASSERT_EQ(Lh({"A", "deep.lzh", "*.txt", "/s", "/i", "/o"}).code, 0);
  // The pattern selects inner.txt in sub but adds no entry for "sub/" itself: only a pattern that
  // also matches an empty name stores directories.
  EXPECT_EQ(Names(work() / "deep.lzh"),
            (std::vector<std::string>{"Beta.TXT", "alpha.txt", "my file.txt", "sub/inner.txt"}));
  // The archive is found whatever the case of its name.
  EXPECT_EQ(Names(work() / "DEEP.LZH").size(), 4u);
}

// '?' is one character of a name, a UTF-8 sequence as much as a letter, on
// disk and among the members; "*." is the names without an extension.
TEST_F(LhCommands, AQuestionMarkIsOneCharacterAndStarDotTheBareNames) {
  // The accented letter is two bytes here, so a '?' that stood for one byte would miss this file.
  WriteFile(work() / "caf\xc3\xa9.txt", "accent");
  WriteFile(work() / "cafe.txt", "plain");
  WriteFile(work() / "README", "bare");
  ASSERT_EQ(Lh({"A", "a.lzh", "CAF?.TXT", "*.", "/i", "/o"}).code, 0);
  // The files of the first pattern come first, though README would sort ahead of them; within that
  // pattern e (0x65) precedes 0xc3.
  EXPECT_EQ(Names(work() / "a.lzh"), (std::vector<std::string>{"cafe.txt", "caf\xc3\xa9.txt", "README"}));
  ASSERT_EQ(Lh({"D", "a.lzh", "caf?.txt"}).code, 0);
  EXPECT_EQ(Names(work() / "a.lzh"), (std::vector<std::string>{"README"}));
}

TEST_F(LhCommands, AddReplacesInPlaceAndSwitchMTakesOnlyNewerFiles) {
  ASSERT_EQ(Lh({"A", "a.lzh", "alpha.txt", "Beta.TXT", "/i", "/o"}).code, 0);
  WriteFile(work() / "alpha.txt", "alpha, newer");
  SetMtime(work() / "alpha.txt", 100);
  WriteFile(work() / "Beta.TXT", "beta, older");
  SetMtime(work() / "Beta.TXT", -100000);
  WriteFile(work() / "gamma.txt", "gamma");

  // Three outcomes in one run: alpha.txt is newer and replaced where it stands, Beta.TXT is older
  // and passed over, and gamma.txt has no member yet and is appended.
  ASSERT_EQ(Lh({"A", "a.lzh", "alpha.txt", "Beta.TXT", "gamma.txt", "/m", "/i", "/o"}).code, 0);
  EXPECT_EQ(Names(work() / "a.lzh"), (std::vector<std::string>{"alpha.txt", "Beta.TXT", "gamma.txt"}));
  EXPECT_EQ(MemberBytes(work() / "a.lzh", "alpha.txt"), "alpha, newer");
  EXPECT_EQ(MemberBytes(work() / "a.lzh", "Beta.TXT"), "beta");

  ASSERT_EQ(Lh({"A", "a.lzh", "Beta.TXT", "/i", "/o"}).code, 0);
  EXPECT_EQ(MemberBytes(work() / "a.lzh", "Beta.TXT"), "beta, older");
  EXPECT_EQ(Names(work() / "a.lzh").size(), 3u);
}

// A move with /m removes only what it stored: a file older than its member
// stays where it is.
TEST_F(LhCommands, MoveWithSwitchMKeepsTheFilesItPassedOver) {
  ASSERT_EQ(Lh({"A", "a.lzh", "alpha.txt", "Beta.TXT", "/i", "/o"}).code, 0);
  WriteFile(work() / "alpha.txt", "alpha, newer");
  SetMtime(work() / "alpha.txt", 100);
  WriteFile(work() / "Beta.TXT", "beta, older");
  SetMtime(work() / "Beta.TXT", -100000);
  // Exit 0 although Beta.TXT is passed over: being older is no failure. Removing it would lose
  // data, since the archive holds only the other content.
  ASSERT_EQ(Lh({"M", "a.lzh", "alpha.txt", "Beta.TXT", "/m", "/i", "/o"}).code, 0);
  EXPECT_FALSE(fs::exists(work() / "alpha.txt"));
  EXPECT_EQ(ReadFile(work() / "Beta.TXT"), "beta, older");
  EXPECT_EQ(MemberBytes(work() / "a.lzh", "alpha.txt"), "alpha, newer");
  EXPECT_EQ(MemberBytes(work() / "a.lzh", "Beta.TXT"), "beta");
  // Nothing newer at all: nothing stored, nothing removed.
  ASSERT_EQ(Lh({"M", "a.lzh", "Beta.TXT", "/m", "/i", "/o"}).code, 0);
  EXPECT_EQ(ReadFile(work() / "Beta.TXT"), "beta, older");
}

TEST_F(LhCommands, MoveRemovesTheSourcesOnlyAfterStoringThem) {
  ASSERT_EQ(Lh({"M", "a.lzh", "alpha.txt", "sub", "/s", "/i", "/o"}).code, 0);
  EXPECT_FALSE(fs::exists(work() / "alpha.txt"));
  EXPECT_FALSE(fs::exists(work() / "sub"));
  EXPECT_TRUE(fs::exists(work() / "Beta.TXT"));
  EXPECT_EQ(MemberBytes(work() / "a.lzh", "sub/deeper/core.bin"), RandomBytes(5000, 1));

  // A failed move keeps its sources.
  Result r = Lh({"M", "a.lzh", "Beta.TXT", "missing.txt", "/i", "/o"});
  // missing.txt matches nothing, which fails the command as a whole; Beta.TXT, a good name given
  // before it, must survive.
  EXPECT_NE(r.code, 0);
  EXPECT_TRUE(fs::exists(work() / "Beta.TXT"));
}

TEST_F(LhCommands, DeleteRemovesMatchingMembersAndKeepsTheRestIntact) {
  ASSERT_EQ(Lh({"A", "a.lzh", "*.*", "sub", "/s", "/i", "/o"}).code, 0);
  Result r = Lh({"D", "a.lzh", "*.TXT", "-dash.dat"});
  ASSERT_EQ(r.code, 0) << r.output;
  // sub/inner.txt is gone as well: the pattern is applied to members in directories, not only to
  // those at the top.
  EXPECT_EQ(Names(work() / "a.lzh"), (std::vector<std::string>{"sub/", "sub/deeper/", "sub/deeper/core.bin"}));
  EXPECT_EQ(RunProgram({"lha", "t", (work() / "a.lzh").string()}).code, 0);
  EXPECT_EQ(MemberBytes(work() / "a.lzh", "sub/deeper/core.bin"), RandomBytes(5000, 1));
  // A directory name takes what lies below it, named exactly.
  EXPECT_NE(Lh({"D", "a.lzh", "SUB"}).code, 0);
  EXPECT_EQ(Names(work() / "a.lzh").size(), 3u);
  ASSERT_EQ(Lh({"D", "a.lzh", "sub"}).code, 0);
  // An archive without members must still list with both rules and exit 0, or Names would not come
  // back empty without a failure.
  EXPECT_TRUE(Names(work() / "a.lzh").empty());
}

TEST_F(LhCommands, ExtractFlatOrWithDirectoriesAndOnlyTheNamedMembers) {
  ASSERT_EQ(Lh({"A", "a.lzh", "*.*", "sub", "/s", "/i", "/o"}).code, 0);
  // Without /s the directory part is dropped, so sub/deeper/core.bin lands as core.bin directly in
  // the target.
  Result flat = Lh({"X", "a.lzh", "../flat", "sub/deeper/core.bin", "my file.txt", "/i", "/o"});
  ASSERT_EQ(flat.code, 0) << flat.output;
  EXPECT_EQ(TreeOf(t_ / "flat"), (std::vector<std::pair<std::string, std::string>>{
                                     {"core.bin", RandomBytes(5000, 1)}, {"my file.txt", "with blanks"}}));
  Result dirs = Lh({"X", "a.lzh", (t_ / "new" / "target").string(), "/s", "/i", "/o"});
  ASSERT_EQ(dirs.code, 0) << dirs.output;
  EXPECT_EQ(ReadFile(t_ / "new" / "target" / "sub" / "deeper" / "core.bin"), RandomBytes(5000, 1));
  EXPECT_EQ(ReadFile(t_ / "new" / "target" / "-dash.dat"), "dash");
}

TEST_F(LhCommands, ExtractOverwritesOnlyWithSwitchO) {
  ASSERT_EQ(Lh({"A", "a.lzh", "alpha.txt", "/i", "/o"}).code, 0);
  WriteFile(t_ / "out" / "alpha.txt", "mine");
  // No /o here: the file in the way must win, and the command must fail with a message and not
  // skip it silently.
  Result keep = Lh({"X", "a.lzh", "../out", "/i"});
  EXPECT_NE(keep.code, 0);
  EXPECT_NE(keep.output.find("Error:"), std::string::npos) << keep.output;
  EXPECT_EQ(ReadFile(t_ / "out" / "alpha.txt"), "mine");
  ASSERT_EQ(Lh({"X", "a.lzh", "../out", "/i", "/o"}).code, 0);
  EXPECT_EQ(ReadFile(t_ / "out" / "alpha.txt"), "alpha");
}

// The DOS form ends with the capture file; output must land there, and the
// word must not be taken for a member name.
TEST_F(LhCommands, CaptureFileOfTheDosFormReceivesTheOutput) {
  // The capture word comes after the switches. Were it taken for a file to add, it would match
  // nothing and the add would fail.
  ASSERT_EQ(Lh({"A", "a.lzh", "alpha.txt", "Beta.TXT", "/i", "/o", "add.cap"}).code, 0);
  EXPECT_NE(ReadFile(work() / "add.cap").find("alpha.txt"), std::string::npos);
  Result list = Lh({"L", "a.lzh", "/sio", "fv.cap"});
  ASSERT_EQ(list.code, 0);
  EXPECT_EQ(list.output, "");
  EXPECT_EQ(ListedNames(ReadFile(work() / "fv.cap")), (std::vector<std::string>{"alpha.txt", "Beta.TXT"}));
  // Delete gets the capture file as a full path, since for this command a bare last word is a
  // member name.
  ASSERT_EQ(Lh({"D", "a.lzh", "alpha.txt", (work() / "FV.CAP").string()}).code, 0);
  EXPECT_EQ(Names(work() / "a.lzh"), (std::vector<std::string>{"Beta.TXT"}));
  ASSERT_EQ(Lh({"X", "a.lzh", "../x", "/s", "/i", "/o", "x.cap"}).code, 0);
  EXPECT_EQ(ReadFile(t_ / "x" / "Beta.TXT"), "beta");
}

// Only the full path the DOS form writes marks a delete's capture file; a
// member that happens to be named like it is deleted, and no file of that
// name is written.
TEST_F(LhCommands, MembersNamedLikeTheCaptureFileAreDeletedNotWrittenTo) {
  // This name stands last in the delete below, the place of a capture word, so only its lack of a
  // full path sets it apart.
  WriteFile(work() / "fv.cap", "a file of the user's");
  fs::create_directories(work() / "caps");
  WriteFile(work() / "caps" / "FV.CAP", "another");
  ASSERT_EQ(Lh({"A", "a.lzh", "alpha.txt", "fv.cap", "caps", "/s", "/i", "/o"}).code, 0);
  ASSERT_EQ(Names(work() / "a.lzh"),
            (std::vector<std::string>{"alpha.txt", "fv.cap", "caps/", "caps/FV.CAP"}));
  Result r = Lh({"D", "a.lzh", "alpha.txt", "caps/FV.CAP", "fv.cap"});
  ASSERT_EQ(r.code, 0) << r.output;
  // caps/ stays: deleting the one member below a directory does not remove the directory's own
  // entry.
  EXPECT_EQ(Names(work() / "a.lzh"), (std::vector<std::string>{"caps/"}));
  EXPECT_EQ(ReadFile(work() / "fv.cap"), "a file of the user's");
  EXPECT_EQ(ReadFile(work() / "caps" / "FV.CAP"), "another");
  // The DOS form's own capture word, drive and all, still takes the output.
  ASSERT_EQ(Lh({"A", "a.lzh", "alpha.txt", "/i", "/o"}).code, 0);
  Result dos = Lh({"D", "a.lzh", "alpha.txt", "c:\\fv.cap"});
  EXPECT_EQ(dos.output, "");
  // A backslash and a colon are ordinary characters in a file name on this host, so the capture
  // lands in work under the literal name c:\fv.cap.
  EXPECT_NE(ReadFile(work() / "c:\\fv.cap").find("alpha.txt"), std::string::npos);
  EXPECT_EQ(Names(work() / "a.lzh"), (std::vector<std::string>{"caps/"}));
}

// Every failure: a message line, a non-zero exit, and the archive exactly as it was.
TEST_F(LhCommands, FailuresReportAndLeaveTheArchiveUntouched) {
  ASSERT_EQ(Lh({"A", "a.lzh", "alpha.txt", "/i", "/o"}).code, 0);
  const std::string before = ReadFile(work() / "a.lzh");
  WriteFile(work() / "damaged.lzh", before.substr(0, before.size() / 2));
  WriteFile(work() / "junk.lzh", "this is no archive at all");
  WriteFile(work() / "plainfile", "x");
  const std::string damagedBefore = ReadFile(work() / "damaged.lzh");

  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
  // All cases share one set of archives, and since none may change them the order does not matter.
  // The first names alpha.txt ahead of a pattern without matches, so a good name must not be
  // stored on its own. plainfile is a regular file, so no directory can be made below it.
  const std::vector<Case> cases = {
      {"add of a name matching nothing", {"A", "a.lzh", "alpha.txt", "nothing*.zz", "/i", "/o"}},
      {"add of a directory without /s", {"A", "a.lzh", "sub", "/i", "/o"}},
      {"delete of a name matching nothing", {"D", "a.lzh", "nothing.txt"}},
      {"delete without names", {"D", "a.lzh"}},
      {"extract of a name matching nothing", {"X", "a.lzh", "../o1", "nothing.txt", "/i", "/o"}},
      {"extract into a target under a file", {"X", "a.lzh", "plainfile/sub", "/i", "/o"}},
      {"list of a missing archive", {"L", "missing.lzh", "/sio"}},
      {"list of a file that is no archive", {"L", "junk.lzh", "/sio"}},
      {"add to a damaged archive", {"A", "damaged.lzh", "alpha.txt", "/i", "/o"}},
      {"delete from a damaged archive", {"D", "damaged.lzh", "alpha.txt"}},
      {"add to a file that is no archive", {"A", "junk.lzh", "alpha.txt", "/i", "/o"}},
      {"add to an archive in a missing directory", {"A", "nodir/a.lzh", "alpha.txt", "/i", "/o"}},
      {"unknown command", {"Q", "a.lzh"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result r = Lh(c.args);
    EXPECT_NE(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("Error: "), std::string::npos) << r.output;
    // ListedNames takes this text for a rule, so an error message must not contain it.
    EXPECT_EQ(r.output.find("  --------"), std::string::npos) << "a failure must not look like a listing";
    // Comparing inside EXPECT_TRUE keeps a failure from printing the archive's raw bytes.
    EXPECT_TRUE(ReadFile(work() / "a.lzh") == before);
    EXPECT_TRUE(ReadFile(work() / "damaged.lzh") == damagedBefore);
    EXPECT_EQ(ReadFile(work() / "junk.lzh"), "this is no archive at all");
  }
  EXPECT_FALSE(fs::exists(work() / "o1" / "alpha.txt"));
  // rfind with position 0 can match only at the start of the name, so this is a prefix test.
  for (const auto& e : fs::directory_iterator(work()))
    EXPECT_EQ(e.path().filename().string().rfind(".lh-new", 0), std::string::npos) << "temporary file left behind";
}

TEST_F(LhCommands, AFullDiskLeavesTheOldArchiveAndNoTemporaryFile) {
  ASSERT_EQ(Lh({"A", "a.lzh", "alpha.txt", "/i", "/o"}).code, 0);
  const std::string before = ReadFile(work() / "a.lzh");
  // 1 MiB of random bytes does not compress, so the new archive must pass the 256 KiB limit, which
  // plays the full disk.
  WriteFile(work() / "big.bin", RandomBytes(1 << 20, 5));
  Result r = RunProgramWithFileLimit({LhProgram(), "A", "a.lzh", "big.bin", "/i", "/o"}, work(), 256 * 1024);
  EXPECT_NE(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("Error: "), std::string::npos) << r.output;
  EXPECT_TRUE(ReadFile(work() / "a.lzh") == before);
  for (const auto& e : fs::directory_iterator(work()))
    EXPECT_EQ(e.path().filename().string().rfind(".lh-new", 0), std::string::npos) << "temporary file left behind";

  // Extracting onto a full disk fails the same way and leaves no half file.
  ASSERT_EQ(Lh({"A", "b.lzh", "big.bin", "/i", "/o"}).code, 0);
  fs::create_directories(t_ / "full");
  Result x = RunProgramWithFileLimit({LhProgram(), "X", "b.lzh", (t_ / "full").string(), "/i", "/o"}, work(),
                                     256 * 1024);
  EXPECT_NE(x.code, 0) << x.output;
  EXPECT_TRUE(fs::is_empty(t_ / "full")) << x.output;
}

// On this host README and readme are two files: a literal name takes only
// the member of exactly its name, whatever the command; a pattern with
// wildcards ignores case.
TEST_F(LhCommands, NamesDifferingInCaseAreTwoMembers) {
  WriteFile(work() / "pair" / "README", "upper");
  WriteFile(work() / "pair" / "readme", "lower");
  const fs::path pair = work() / "pair";
  auto lhIn = [&](std::vector<std::string> args) {
    args.insert(args.begin(), LhProgram());
    return RunProgram(args, pair);
  };
  ASSERT_EQ(lhIn({"A", "a.lzh", "README", "/i", "/o"}).code, 0);
  ASSERT_EQ(lhIn({"A", "a.lzh", "readme", "/i", "/o"}).code, 0);
  EXPECT_EQ(Names(pair / "a.lzh"), (std::vector<std::string>{"README", "readme"}));
  EXPECT_EQ(MemberBytes(pair / "a.lzh", "README"), "upper");
  // Adding both again replaces each in its place, never leaving a name twice.
  WriteFile(pair / "readme", "lower, newer");
  // The words come in the reverse of the archive's order, so the check below tells replacing in
  // place from removing and appending.
  ASSERT_EQ(lhIn({"A", "a.lzh", "readme", "README", "/i", "/o"}).code, 0);
  EXPECT_EQ(Names(pair / "a.lzh"), (std::vector<std::string>{"README", "readme"}));
  EXPECT_EQ(MemberBytes(pair / "a.lzh", "README"), "upper");
  EXPECT_EQ(MemberBytes(pair / "a.lzh", "readme"), "lower, newer");

  Result x = lhIn({"X", "a.lzh", (t_ / "out").string(), "readme", "/i", "/o"});
  ASSERT_EQ(x.code, 0) << x.output;
  EXPECT_EQ(TreeOf(t_ / "out"), (std::vector<std::pair<std::string, std::string>>{{"readme", "lower, newer"}}));
  EXPECT_EQ(lhIn({"L", "a.lzh", "Readme", "/sio"}).output.find(" readme\n"), std::string::npos)
      << "a literal name in another case lists nothing";
  EXPECT_NE(lhIn({"D", "a.lzh", "Readme"}).code, 0) << "a literal name in another case deletes nothing";

  ASSERT_EQ(lhIn({"D", "a.lzh", "readme"}).code, 0);
  EXPECT_EQ(Names(pair / "a.lzh"), (std::vector<std::string>{"README"}));
  EXPECT_EQ(MemberBytes(pair / "a.lzh", "README"), "upper");

  ASSERT_EQ(lhIn({"A", "a.lzh", "readme", "/i", "/o"}).code, 0);
  ASSERT_EQ(lhIn({"D", "a.lzh", "rEaD*"}).code, 0) << "a pattern ignores case";
  EXPECT_TRUE(Names(pair / "a.lzh").empty());
}

// An old archive that holds a name twice: adding that name leaves it once.
TEST_F(LhCommands, AddingANameAnOldArchiveHoldsTwiceLeavesItOnce) {
  ASSERT_EQ(Lh({"A", "one.lzh", "alpha.txt", "/i", "/o"}).code, 0);
  // The member twice, less the end mark between them.
  std::string member = ReadFile(work() / "one.lzh");
  // The archive ends in a single zero byte; without it the first copy leads straight on to the
  // second.
  member.pop_back();
  // One end mark closes the pair. The count form is needed because a "\0" literal would make an
  // empty string.
  WriteFile(work() / "dup.lzh", member + member + std::string(1, '\0'));
  // Makes sure the reader sees both copies; otherwise the final check would pass without testing
  // anything.
  ASSERT_EQ(Names(work() / "dup.lzh"), (std::vector<std::string>{"alpha.txt", "alpha.txt"}));
  WriteFile(work() / "alpha.txt", "alpha, again");
  ASSERT_EQ(Lh({"A", "dup.lzh", "alpha.txt", "/i", "/o"}).code, 0);
  EXPECT_EQ(Names(work() / "dup.lzh"), (std::vector<std::string>{"alpha.txt"}));
  EXPECT_EQ(MemberBytes(work() / "dup.lzh", "alpha.txt"), "alpha, again");
}

// Stopped while it writes the new archive, LH leaves the old one as it was
// and no temporary file beside it.
TEST_F(LhCommands, AStopSignalMidAddLeavesOnlyTheIntactOriginal) {
  ASSERT_EQ(Lh({"A", "a.lzh", "alpha.txt", "/i", "/o"}).code, 0);
  const std::string before = ReadFile(work() / "a.lzh");
  fs::create_directories(t_ / "big");
  // 48 MiB of random bytes keep the add busy long enough for a signal to arrive while it writes.
  WriteFile(t_ / "big" / "big.bin", RandomBytes(48 << 20, 77));
  auto temporaries = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(work()))
      if (e.path().filename().string().rfind(".lh-new-", 0) == 0) ++n;
    return n;
  };
  // These are the three signals CatchStopSignals handles. a.lzh must come through each round
  // unchanged, so the one saved copy serves for all of them.
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    int pid = StartProgram({LhProgram(), "A", "a.lzh", (t_ / "big" / "big.bin").string(), "/i", "/o"}, work());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The temporary file is the sign that writing has begun; a signal sent sooner would prove
    // nothing about cleaning up. The deadline keeps an add that never writes from hanging the
    // test.
    while (temporaries() == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(temporaries(), 1) << "the add never started writing";
    ::kill(pid, sig);
    int status = WaitForProgram(pid);
    // The handler removes the file, restores the default action and raises the signal again, so
    // the parent sees a death by signal and not an exit code. A normal exit here means the add was
    // done first.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the add finished before the signal reached it";
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(temporaries(), 0);
    EXPECT_TRUE(ReadFile(work() / "a.lzh") == before);
  }
}

// Data that -lh5- cannot make smaller, tiny files above all, is stored;
// the rest is compressed. Either way lha reads it back.
TEST_F(LhCommands, DataThatWouldGrowIsStored) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {{"empty", ""},
                                   {"one", "x"},
                                   {"short", "a short line of text\n"},
                                   {"noise", RandomBytes(3000, 3)},
                                   {"repeats", std::string(5000, 'a')}};
  std::vector<std::string> names;
  for (const Case& c : cases) {
    WriteFile(work() / "in" / c.name, c.bytes);
    // Without /s "in/empty" is stored as "empty", which is why the checks below look for the bare
    // name.
    names.push_back(std::string("in/") + c.name);
  }
  names.insert(names.begin(), {"A", "a.lzh"});
  names.insert(names.end(), {"/i", "/o"});
  ASSERT_EQ(Lh(names).code, 0);
  Result list = Lh({"L", "a.lzh", "/sio"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t at = list.output.find(std::string("  ") + c.name + "\n");
    ASSERT_NE(at, std::string::npos) << list.output;
    // rfind goes back from the name to the newline before it, so the row starts at its first
    // column and can be read word by word up to the method.
    std::istringstream row(list.output.substr(list.output.rfind('\n', at) + 1));
    uint64_t size = 0, packed = 0;
    std::string ratio, method;
    row >> size >> packed >> ratio >> method;
    EXPECT_EQ(size, c.bytes.size());
    EXPECT_LE(packed, size);
    // Only "repeats" is expected to be compressed: "short" also begins with a, but has just 21
    // bytes. The size test runs first, so the empty case never looks at a first byte.
    EXPECT_EQ(method, c.bytes.size() > 100 && c.bytes[0] == 'a' ? "-lh5-" : "-lh0-");
    EXPECT_EQ(MemberBytes(work() / "a.lzh", c.name), c.bytes);
  }
  EXPECT_EQ(RunProgram({"lha", "t", (work() / "a.lzh").string()}).code, 0);
}

// A member of a method no reader here knows is listed, and refused when
// extracted with a message and a failing exit; the members around it still
// come out.
TEST_F(LhCommands, AnUnknownMethodIsListedAndReportedOnExtraction) {
  // The odd member sits between two ordinary ones, so after.txt shows that extraction goes on past
  // the failure.
  std::vector<lhfixture::Member> members(3);
  members[0].name = "before.txt";
  members[0].data = "before";
  members[1].name = "strange.bin";
  members[1].method = "-lh9-";
  members[1].data = "unknown data";
  members[1].dataAsIs = true;
  members[2].name = "after.txt";
  members[2].data = "after";
  WriteFile(work() / "odd.lzh", lhfixture::Archive(members));
  EXPECT_EQ(Names(work() / "odd.lzh"), (std::vector<std::string>{"before.txt", "strange.bin", "after.txt"}));
  Result x = Lh({"X", "odd.lzh", (t_ / "odd").string(), "/i", "/o"});
  EXPECT_NE(x.code, 0) << x.output;
  EXPECT_NE(x.output.find("Error: strange.bin: "), std::string::npos) << x.output;
  EXPECT_NE(x.output.find("-lh9-"), std::string::npos) << x.output;
  // strange.bin must not appear, not even empty. The order is by name, so after.txt precedes
  // before.txt although it comes later in the archive.
  EXPECT_EQ(TreeOf(t_ / "odd"), (std::vector<std::pair<std::string, std::string>>{{"after.txt", "after"},
                                                                                 {"before.txt", "before"}}));
}
