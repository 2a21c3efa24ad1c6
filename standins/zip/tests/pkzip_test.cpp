// The zipper: what it writes must read back with InfoZIP's unzip and with
// bsdtar, and a failed run must leave the archive (and, for a move, the
// sources) exactly as they were.
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

#include "standin_run.h"

namespace standin_test {
namespace {
namespace fs = std::filesystem;

// Runs pkzip as a separate program in a scratch directory and has its archives read by other
// tools, unzip and bsdtar, so that pkzip is not its own judge. Member, Names and ExpectClean wrap
// those tools; Zip runs the program under test. The failure tests keep the archive's bytes from
// before the run and compare them afterwards, and count the lines of output. Loops over cases
// remove, recopy or rename the archive between rounds, except where the run must change nothing
// and a leftover change would itself be the failure.
const std::string kPkzip = Standin("pkzip");

class PkzipTest : public ::testing::Test {
 protected:
  RunResult Zip(const std::vector<std::string>& args) { return RunProgram(kPkzip, args, dir_.path()); }
  std::string Member(const std::string& archive, const std::string& name) {
    return RunProgram("unzip", {"-p", archive, name}, dir_.path()).output;
  }
  // The member names as InfoZIP reads them.
  std::set<std::string> Names(const std::string& archive) {
    // Returned as a set, so order and duplicates are lost. A test that cares whether a name is
    // stored twice has to look at the lines themselves.
    auto lines = Lines(RunProgram("unzip", {"-Z1", archive}, dir_.path()).output);
    return {lines.begin(), lines.end()};
  }
  // Both of the host's readers take the archive without a complaint.
  void ExpectClean(const std::string& archive) {
    RunResult test = RunProgram("unzip", {"-tq", archive}, dir_.path());
    EXPECT_EQ(test.exitCode, 0) << test.output;
    RunResult bsd = RunProgram("bsdtar", {"-tf", archive}, dir_.path());
    EXPECT_EQ(bsd.exitCode, 0);
    // The exit code is not enough here: a complaint can come with exit code 0, and then only the
    // "bsdtar:" in front of the message gives it away.
    EXPECT_EQ(bsd.output.find("bsdtar:"), std::string::npos) << bsd.output;
  }
  // Shifts the file's present time: positive seconds make it newer, negative ones older. It has to
  // follow the last WriteFile, because writing sets the time anew.
  void Age(const std::string& name, int seconds) {
    fs::path p = dir_ / name;
    fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(seconds));
  }
  ScratchDir dir_;
};

TEST_F(PkzipTest, RecursiveAddReadsBackWithUnzipAndBsdtar) {
  std::string binary;
  // Gives byte values from 0 to 250, so the file holds zeros and bytes above 0x7F. The largest
  // product, 99999 * 7919 = 791892081, still fits a 32-bit int.
  for (int i = 0; i < 100000; ++i) binary += static_cast<char>((i * 7919) % 251);
  WriteFile(dir_ / "tree/plain.txt", "plain\n");
  WriteFile(dir_ / "tree/with blank.txt", "blank\n");
  WriteFile(dir_ / "tree/-dash.txt", "dash\n");
  WriteFile(dir_ / "tree/\xc3\xa9t\xc3\xa9.txt", "utf8\n");
  WriteFile(dir_ / "tree/empty", "");
  WriteFile(dir_ / "tree/sub/deeper/data.bin", binary);

  // "*.*" follows the DOS rule and also takes names without a dot, so tree/empty must come along.
  // With -p the members are stored as tree/..., which the comparison of trees below relies on.
  RunResult add = Zip({"-r", "-p", "out.zip", "tree/*.*"});
  ASSERT_EQ(add.exitCode, 0) << add.output;

  RunResult test = RunProgram("unzip", {"-t", "out.zip"}, dir_.path());
  EXPECT_EQ(test.exitCode, 0) << test.output;
  EXPECT_EQ(test.output.find("warning"), std::string::npos) << test.output;

  fs::create_directory(dir_ / "bsd");
  // Runs inside bsd, so the stored paths unfold as bsd/tree and can be compared with the original
  // tree.
  RunResult bsd = RunProgram("bsdtar", {"-xf", "../out.zip"}, dir_ / "bsd");
  EXPECT_EQ(bsd.exitCode, 0);
  EXPECT_EQ(bsd.output, "") << "bsdtar warned";
  EXPECT_EQ(TreeOf(dir_ / "bsd/tree"), TreeOf(dir_ / "tree"));
}

TEST_F(PkzipTest, AddFreshenAndUpdateChooseFilesByTime) {
  // A plain add replaces a member whatever the times say. Freshen and update both replace only
  // what is newer on disk; they differ in c.txt, which only update adds.
  struct Case {
    const char* option;
    const char* a;  // newer on disk than in the archive
    const char* b;  // older on disk than in the archive
    bool cAdded;    // only on disk
  } cases[] = {
      {nullptr, "a-disk", "b-disk", true},
      {"-f", "a-disk", "b-archived", false},
      {"-u", "a-disk", "b-archived", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option ? c.option : "plain add");
    fs::remove(dir_ / "t.zip");
    WriteFile(dir_ / "a.txt", "a-archived");
    WriteFile(dir_ / "b.txt", "b-archived");
    // Names its files one by one, because c.txt is still on disk from the round before and "*.txt"
    // would already put it in the archive.
    ASSERT_EQ(Zip({"t.zip", "a.txt", "b.txt"}).exitCode, 0);
    WriteFile(dir_ / "a.txt", "a-disk");
    WriteFile(dir_ / "b.txt", "b-disk");
    WriteFile(dir_ / "c.txt", "c-disk");
    // Both files were just rewritten, so their times must be set apart by hand. A minute forward
    // and an hour back are well clear of the two-second steps in which DOS times are stored.
    Age("a.txt", 60);
    Age("b.txt", -3600);

    std::vector<std::string> args;
    if (c.option) args.push_back(c.option);
    args.insert(args.end(), {"t.zip", "*.txt"});
    RunResult run = Zip(args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Member("t.zip", "a.txt"), c.a);
    EXPECT_EQ(Member("t.zip", "b.txt"), c.b);
    EXPECT_EQ(Names("t.zip").count("c.txt"), c.cAdded ? 1u : 0u);
    ExpectClean("t.zip");
  }
}

TEST_F(PkzipTest, CompressionSwitchesChooseTheMethod) {
  std::string text;
  // Only 37 different lines, repeated over and over, so that deflating gains far more than the
  // factor of four demanded below.
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i % 37) + " of a compressible text\n";
  WriteFile(dir_ / "text.txt", text);
  struct Case { const char* option; const char* method; } cases[] = {
      {"-e0", "Stored"}, {"-ex", "Deflat"}, {"-en", "Deflat"}};
  std::map<std::string, uintmax_t> sizes;
  for (const Case& c : cases) {
    // Skips the '-' of the option: "-e0" gives me0.zip. Each switch thus gets an archive of its
    // own and their sizes can be compared afterwards.
    std::string name = std::string("m") + (c.option + 1) + ".zip";
    ASSERT_EQ(Zip({c.option, name, "text.txt"}).exitCode, 0);
    auto listing = Lines(Zip({"-vb", name}).output);
    ASSERT_GE(listing.size(), 3u);
    // Two lines come before the first member in the listing, so the third is the one for text.txt.
    // "Deflat" is only the start of the method's name, so whatever follows it does not matter.
    EXPECT_NE(listing[2].find(c.method), std::string::npos) << listing[2];
    EXPECT_EQ(Member(name, "text.txt"), text);
    ExpectClean(name);
    sizes[c.option] = fs::file_size(dir_ / name);
  }
  // These are sizes of whole archives, headers included. The best level may tie with the normal
  // one but must not be larger.
  EXPECT_LT(sizes["-ex"], sizes["-e0"] / 4);
  EXPECT_LE(sizes["-ex"], sizes["-en"]);
}

// Speed, normal and size are three levels, as unzip -v tells them; what
// deflating cannot shrink is stored, and an empty file stays empty.
TEST_F(PkzipTest, EachLevelIsItsOwnAndNothingGrows) {
  std::string text;
  // The numbers jump about (i = 1 gives 7919, i = 2 gives 15838 - 10007 = 5831), so the text
  // compresses well but not trivially, and the levels have something to differ in.
  for (int i = 0; i < 20000; ++i)
    text += "entry " + std::to_string((i * 7919) % 10007) + " of a text that repeats itself\n";
  WriteFile(dir_ / "text.txt", text);
  WriteFile(dir_ / "noise.bin", Incompressible(200000));
  WriteFile(dir_ / "empty", "");
  struct Case {
    const char* option;  // nullptr: no switch, the normal level
    const char* file;
    const char* method;  // as unzip -v shows it
  } cases[] = {
      {"-es", "text.txt", "Defl:S"}, {nullptr, "text.txt", "Defl:N"}, {"-ex", "text.txt", "Defl:X"},
      {nullptr, "noise.bin", "Stored"}, {"-ex", "noise.bin", "Stored"}, {nullptr, "empty", "Stored"},
  };
  std::map<std::string, unsigned long> packed;
  for (const Case& c : cases) {
    std::string label = std::string(c.option ? c.option : "normal") + " " + c.file;
    SCOPED_TRACE(label);
    fs::remove(dir_ / "t.zip");
    std::vector<std::string> args;
    if (c.option) args.push_back(c.option);
    args.insert(args.end(), {"t.zip", c.file});
    ASSERT_EQ(Zip(args).exitCode, 0);
    ExpectClean("t.zip");
    std::vector<std::string> listing = Lines(RunProgram("unzip", {"-v", "t.zip"}, dir_.path()).output);
    ASSERT_GE(listing.size(), 4u);
    // unzip -v prints the archive's name, a heading and a rule first, so the fourth line is the
    // only member. Its first three columns are length, method and packed size.
    std::istringstream line(listing[3]);
    unsigned long length = 0, size = 0;
    std::string method;
    line >> length >> method >> size;
    EXPECT_EQ(method, c.method) << listing[3];
    EXPECT_EQ(length, fs::file_size(dir_ / c.file));
    // Stored data takes exactly its own length. Noise that was deflated anyway would come out
    // slightly larger, and the empty file would take a few bytes instead of none.
    if (std::string(c.method) == "Stored") EXPECT_EQ(size, length) << "stored, not grown";
    packed[label] = size;
  }
  // Fast compression must be strictly worse than the other two; if all levels were treated alike,
  // the sizes would be equal and this would fail.
  EXPECT_GT(packed["-es text.txt"], packed["normal text.txt"]);
  EXPECT_GT(packed["-es text.txt"], packed["-ex text.txt"]);
  EXPECT_LT(packed["normal text.txt"], text.size() / 3);
}

TEST_F(PkzipTest, StoredNamesAreAlwaysRelative) {
  WriteFile(dir_ / "docs/sub/a.txt", "a");
  fs::create_directory(dir_ / "work");
  std::string absolute = (dir_ / "docs/sub/a.txt").string();
  // With -p a leading "../" or "/" is dropped and the rest kept; without it only the file name
  // remains. In the last case both drives cover the file, and the path is taken below C:, the
  // closer one, giving sub/a.txt.
  struct Case {
    std::vector<std::string> args;
    std::string drives;  // OS2_DRIVES for the run, empty for none
    std::string stored;
  } cases[] = {
      {{"-p", "../t.zip", "../docs/sub/a.txt"}, "", "docs/sub/a.txt"},
      {{"../t.zip", "../docs/sub/a.txt"}, "", "a.txt"},
      {{"-p", "../t.zip", absolute}, "", absolute.substr(1)},
      {{"-p", "../t.zip", absolute}, "C=" + (dir_ / "docs").string() + ";R=/", "sub/a.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back() + " " + c.drives);
    fs::remove(dir_ / "t.zip");
    std::vector<std::string> args;
    std::string program = kPkzip;
    // The variable is set for this one run only, by starting pkzip through env, which takes
    // NAME=value words and then the command. The case's own arguments follow after that.
    if (!c.drives.empty()) {
      program = "env";
      args = {"OS2_DRIVES=" + c.drives, kPkzip};
    }
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult run = RunProgram(program, args, dir_ / "work");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Names("t.zip"), std::set<std::string>{c.stored});
  }
}

TEST_F(PkzipTest, MoveDeletesSourcesOnlyOnceTheArchiveIsWritten) {
  WriteFile(dir_ / "one.txt", "one");
  WriteFile(dir_ / "two.txt", "two");
  // The archive cannot be written where a file stands in for its directory.
  WriteFile(dir_ / "blocked", "not a directory");
  // This failure shows only when the archive is to be written, after the sources have been named
  // and found, so deleting them too early would be noticed.
  RunResult failed = Zip({"-m", "blocked/t.zip", "one.txt", "two.txt"});
  EXPECT_NE(failed.exitCode, 0);
  EXPECT_EQ(Lines(failed.output).size(), 1u) << failed.output;
  EXPECT_TRUE(fs::exists(dir_ / "one.txt"));
  EXPECT_TRUE(fs::exists(dir_ / "two.txt"));

  // The same two files again with a usable archive, which shows that it was the failure and not
  // the switch that kept them.
  RunResult moved = Zip({"-m", "t.zip", "one.txt", "two.txt"});
  ASSERT_EQ(moved.exitCode, 0) << moved.output;
  EXPECT_FALSE(fs::exists(dir_ / "one.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "two.txt"));
  EXPECT_EQ(Member("t.zip", "one.txt"), "one");
  EXPECT_EQ(Member("t.zip", "two.txt"), "two");
}

TEST_F(PkzipTest, AFileNamedTwiceIsAddedOnce) {
  WriteFile(dir_ / "a.txt", "a");
  // One file reached in three ways: by its name, by a path in another case, and by a pattern.
  // There is no A.TXT on disk, so "./A.TXT" has to find a.txt.
  RunResult run = Zip({"t.zip", "a.txt", "./A.TXT", "*.txt"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Compared as lines and not through Names, whose set would hide a second a.txt.
  EXPECT_EQ(Lines(RunProgram("unzip", {"-Z1", "t.zip"}, dir_.path()).output),
            std::vector<std::string>{"a.txt"});
}

TEST_F(PkzipTest, MoveNeverDeletesTheArchiveItself) {
  WriteFile(dir_ / "one.txt", "one");
  ASSERT_EQ(Zip({"t.zip", "one.txt"}).exitCode, 0);
  WriteFile(dir_ / "two.txt", "two");
  // "*.*" also matches t.zip itself. The archive must be left out of the list, neither stored in
  // itself nor deleted as a source.
  RunResult run = Zip({"-m", "t.zip", "*.*"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Names("t.zip"), (std::set<std::string>{"one.txt", "two.txt"}));
  EXPECT_FALSE(fs::exists(dir_ / "two.txt"));
}

TEST_F(PkzipTest, BadInputLeavesTheArchiveUntouched) {
  WriteFile(dir_ / "keep.txt", "keep");
  ASSERT_EQ(Zip({"t.zip", "keep.txt"}).exitCode, 0);
  std::string before = ReadFile(dir_ / "t.zip");
  fs::copy_file(fs::path(OS2_TESTDATA_DIR) / "zip/malformed1.zip", dir_ / "bad.zip");
  std::string badBefore = ReadFile(dir_ / "bad.zip");
  // Without -p only the file name is stored, so a/x.txt and b/x.txt would both become x.txt.
  WriteFile(dir_ / "a/x.txt", "1");
  WriteFile(dir_ / "b/x.txt", "2");

  // In the cases with a pattern or name that matches nothing, a good name comes first. A program
  // that worked through its names as it went would already have changed the archive before it met
  // the bad one.
  struct Case { const char* what; std::vector<std::string> args; std::string archive; } cases[] = {
      {"a name that matches nothing", {"t.zip", "keep.txt", "missing*.txt"}, "t.zip"},
      {"two files stored under one name", {"-r", "t.zip", "a/*.*", "b/*.*"}, "t.zip"},
      {"delete of a name that matches nothing", {"-d", "t.zip", "keep.txt", "nothere"}, "t.zip"},
      {"an unknown option", {"-q", "t.zip", "keep.txt"}, "t.zip"},
      {"a damaged archive", {"bad.zip", "keep.txt"}, "bad.zip"},
      {"delete from a damaged archive", {"-d", "bad.zip", "x"}, "bad.zip"},
  };
  // The archives are not restored between rounds, because a correct run leaves them byte for byte
  // as they were.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult run = Zip(c.args);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(Lines(run.output).size(), 1u) << run.output;
    EXPECT_EQ(ReadFile(dir_ / c.archive), c.archive == "t.zip" ? before : badBefore);
  }
  // Listing must not create the archive it was asked for, as adding would.
  RunResult missing = Zip({"-vb", "nowhere.zip"});
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_FALSE(fs::exists(dir_ / "nowhere.zip"));
}

TEST_F(PkzipTest, AFullDiskLeavesTheArchiveAndNoLitter) {
  WriteFile(dir_ / "small.txt", "small");
  ASSERT_EQ(Zip({"t.zip", "small.txt"}).exitCode, 0);
  std::string before = ReadFile(dir_ / "t.zip");
  WriteFile(dir_ / "big.bin", Incompressible(1 << 20));
  // The noise of 1 << 20 bytes cannot shrink below the limit of 64 << 10, so writing the new
  // archive fails partway. With -m it also shows that the source outlives the failure.
  RunResult run = RunProgram(kPkzip, {"-m", "t.zip", "big.bin"}, dir_.path(), std::chrono::seconds(60), 64 << 10);
  EXPECT_NE(run.exitCode, 0);
  EXPECT_EQ(Lines(run.output).size(), 1u) << run.output;
  EXPECT_EQ(ReadFile(dir_ / "t.zip"), before);
  EXPECT_TRUE(fs::exists(dir_ / "big.bin")) << "a failed move keeps its source";
  std::set<std::string> left;
  // Lists the whole scratch directory, so a temporary file left behind under whatever name makes
  // the sets differ.
  for (auto& e : fs::directory_iterator(dir_.path())) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"t.zip", "small.txt", "big.bin"}));
}

TEST_F(PkzipTest, AnEmptyFileBecomesANewArchive) {
  // A file of zero bytes is not a valid ZIP archive, which needs at least an end record, but it is
  // to be treated as a new one and not as damaged.
  WriteFile(dir_ / "t.zip", "");
  WriteFile(dir_ / "a.txt", "a");
  ASSERT_EQ(Zip({"t.zip", "a.txt"}).exitCode, 0);
  EXPECT_EQ(Member("t.zip", "a.txt"), "a");
}

TEST_F(PkzipTest, DeleteTakesNamesPatternsAndLiterals) {
  MakeZip(dir_ / "src.zip", {{"Read Me.txt", "r"}, {"src/Main.c", "m"}, {"src/util.c", "u"},
                             {"star*.txt", "s"}, {"starX.txt", "x"}, {"-", "dash"},
                             {"--", "dashdash"}, {"docs/", ""}, {"docs/a.txt", "a"},
                             {"NOTES", "n"}, {"caf\xc3\xa9.txt", "c"}});
  // gone holds the names as they are stored, which may differ from what was typed: "docs" removes
  // the directory entry "docs/" but leaves docs/a.txt. In the pair of "--" the first is dropped
  // and the second is the member's name.
  struct Case {
    std::vector<std::string> names;
    std::set<std::string> gone;
  } cases[] = {
      {{"Read Me.txt"}, {"Read Me.txt"}},
      {{"SRC\\MAIN.?"}, {"src/Main.c"}},
      {{"src/*.c"}, {"src/Main.c", "src/util.c"}},
      {{"star*.txt"}, {"star*.txt"}},  // a member's own name is taken literally
      {{"-"}, {"-"}},
      {{"--", "--"}, {"--"}},
      {{"docs"}, {"docs/"}},
      {{"CAF?.TXT"}, {"caf\xc3\xa9.txt"}},       // '?' is one character, not one byte
      {{"*."}, {"-", "--", "docs/", "NOTES"}},  // the names without an extension
  };
  std::set<std::string> all = Names("src.zip");
  // A literal name that differs from every member, if only in case, deletes nothing.
  for (const char* name : {"read me.txt", "SRC\\MAIN.C", "src\\Main.c", "DOCS"}) {
    SCOPED_TRACE(name);
    RunResult run = Zip({"-d", "src.zip", name});
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_EQ(Names("src.zip"), all);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front());
    fs::copy_file(dir_ / "src.zip", dir_ / "t.zip", fs::copy_options::overwrite_existing);
    std::vector<std::string> args = {"-d", "t.zip"};
    args.insert(args.end(), c.names.begin(), c.names.end());
    RunResult run = Zip(args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Worked out from what was there before, so the check catches members that vanished as well as
    // those that should have.
    std::set<std::string> expected;
    for (const std::string& n : all)
      if (!c.gone.count(n)) expected.insert(n);
    EXPECT_EQ(Names("t.zip"), expected);
    ExpectClean("t.zip");
  }
}

// The members that stay are copied as they were, whatever the layout of
// the archive they come from; its comment stays too.
TEST_F(PkzipTest, DeleteAndReplaceKeepTheOtherMembersWhateverTheLayout) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + "\n";
  WriteFile(dir_ / "a.txt", text);
  WriteFile(dir_ / "b.txt", "bee\n");
  WriteFile(dir_ / "c.txt", text + text);
  // The data lies in the order a, b, c while the central directory lists it the other way round.
  // Code that takes a member's end from the next directory entry would copy the wrong bytes.
  RawArchive reversed{{{"a.txt", text, true}, {"b.txt", "bee\n"}, {"c.txt", text + text, true}}};
  reversed.reverseCentral = true;
  struct Case {
    const char* what;
    std::vector<std::string> make;  // an InfoZIP command, or empty for the raw archive
  } cases[] = {
      {"made by zip", {"zip", "-q", "src.zip", "a.txt", "b.txt", "c.txt"}},
      {"with data descriptors", {"zip", "-q", "-fd", "src.zip", "a.txt", "b.txt", "c.txt"}},
      {"with a comment", {"sh", "-c", "zip -q src.zip a.txt b.txt c.txt && echo remark | zip -q -z src.zip"}},
      {"directory in another order than the data", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir_ / "src.zip");
    if (c.make.empty())
      WriteFile(dir_ / "src.zip", RawZip(reversed));
    else
      ASSERT_EQ(RunProgram(c.make[0], {c.make.begin() + 1, c.make.end()}, dir_.path()).exitCode, 0);
    std::string comment = RunProgram("unzip", {"-z", "src.zip"}, dir_.path()).output;
    // Both jobs drop the old b.txt, which lies between a.txt and c.txt. What follows it has to
    // move, so the offset recorded for c.txt must change while its data must not.
    for (const char* job : {"delete", "replace"}) {
      SCOPED_TRACE(job);
      fs::copy_file(dir_ / "src.zip", dir_ / "t.zip", fs::copy_options::overwrite_existing);
      WriteFile(dir_ / "b.txt", "a new bee\n");
      RunResult run = std::string(job) == "delete" ? Zip({"-d", "t.zip", "b.txt"}) : Zip({"t.zip", "b.txt"});
      ASSERT_EQ(run.exitCode, 0) << run.output;
      ExpectClean("t.zip");
      EXPECT_EQ(Member("t.zip", "a.txt"), text);
      EXPECT_EQ(Member("t.zip", "c.txt"), text + text);
      EXPECT_EQ(Names("t.zip").count("b.txt"), std::string(job) == "delete" ? 0u : 1u);
      if (std::string(job) == "replace") EXPECT_EQ(Member("t.zip", "b.txt"), "a new bee\n");
      std::string now = RunProgram("unzip", {"-z", "t.zip"}, dir_.path()).output;
      // The first line names the archive, src.zip in one output and t.zip in the other, so both
      // are cut at the first newline before the comments are compared.
      EXPECT_EQ(now.substr(now.find('\n')), comment.substr(comment.find('\n')));  // past "Archive: name"
    }
  }
}

TEST_F(PkzipTest, DeletingEveryMemberLeavesAnEmptyArchive) {
  MakeZip(dir_ / "t.zip", {{"a", "1"}, {"b", "2"}});
  ASSERT_EQ(Zip({"-d", "t.zip", "*.*"}).exitCode, 0);
  ASSERT_TRUE(fs::exists(dir_ / "t.zip"));
  // The file left behind must still be a proper archive with no members, which another reader
  // opens without an error, and not a file of zero bytes.
  EXPECT_EQ(RunProgram("bsdtar", {"-tf", "t.zip"}, dir_.path()).exitCode, 0);
  RunResult list = Zip({"-vb", "t.zip"});
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_NE(list.output.find("0 files"), std::string::npos) << list.output;
  // and it can be added to again
  WriteFile(dir_ / "c", "3");
  ASSERT_EQ(Zip({"t.zip", "c"}).exitCode, 0);
  EXPECT_EQ(Names("t.zip"), std::set<std::string>{"c"});
}

TEST_F(PkzipTest, ArchiveAndFilesAreFoundWhateverTheirCase) {
  WriteFile(dir_ / "Docs/ReadMe.TXT", "readme");
  ASSERT_EQ(Zip({"Arc.zip", "docs/readme.txt"}).exitCode, 0);
  WriteFile(dir_ / "Docs/Other.Txt", "other");
  // ARC.ZIP has to lead to the existing Arc.zip. A new archive under the typed name would be a
  // second file on a host that tells case apart.
  ASSERT_EQ(Zip({"ARC.ZIP", "DOCS\\*.TXT"}).exitCode, 0);
  EXPECT_FALSE(fs::exists(dir_ / "ARC.ZIP"));
  // Members take their names in the case found on disk, not as typed on the command line.
  EXPECT_EQ(Names("Arc.zip"), (std::set<std::string>{"ReadMe.TXT", "Other.Txt"}));
}

// The front end finds the opening rule by "------  ------", takes one member
// per line up to the line whose second character is '-', and finds the name
// after as many columns as the rule has runs of dashes, less one.
TEST_F(PkzipTest, ListingKeepsItsShapeForAwkwardNames) {
  std::vector<Entry> entries = {{"plain", "1"},
                                {"with  two  blanks.txt", "22"},
                                {"-leading dash", "333"},
                                {"-", ""},
                                {"line\nbreak", "4"},
                                {"dir/sub/" + std::string(80, 'n'), "5"},
                                {"------  ------", "6"}};
  MakeZip(dir_ / "t.zip", entries);
  RunResult run = Zip({"-vb", "t.zip"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::string> lines = Lines(run.output);

  // The first line containing the pattern is the real rule; the member named "------  ------" can
  // only come after it.
  size_t rule = 0;
  while (rule < lines.size() && lines[rule].find("------  ------") == std::string::npos) ++rule;
  ASSERT_LT(rule, lines.size()) << run.output;
  size_t columns = 0;
  // Counts the places where a run of dashes begins: "------  ------" has two. The test for i == 0
  // keeps the look at the character before from going below the start of the line.
  for (size_t i = 0; i < lines[rule].size(); ++i)
    if (lines[rule][i] == '-' && (i == 0 || lines[rule][i - 1] != '-')) ++columns;

  std::vector<std::string> names;
  size_t i = rule + 1;
  // The second character alone ends the list, so no member's line may have '-' there, whatever the
  // member is called.
  for (; i < lines.size() && !(lines[i].size() >= 2 && lines[i][1] == '-'); ++i) {
    size_t pos = 0;
    // Steps over one word for every column but the last: with eight runs in the rule, seven words
    // are skipped and pos stands on the blank after the seventh.
    for (size_t word = 0; word + 1 < columns; ++word) {
      pos = lines[i].find_first_not_of(' ', pos);
      pos = lines[i].find(' ', pos);
    }
    ASSERT_NE(pos, std::string::npos) << lines[i];
    // Takes the rest of the line as the name, so double blanks inside it survive. Blanks at its
    // start would be lost here, as they would be for a reader that trims.
    names.push_back(lines[i].substr(lines[i].find_first_not_of(' ', pos)));
  }
  ASSERT_LT(i + 1, lines.size()) << "no closing rule and totals";
  EXPECT_NE(lines[i + 1].find(std::to_string(entries.size()) + " files"), std::string::npos);

  std::vector<std::string> expected;
  // A real line break would split the member's line in two, so the newline, byte 0x0A, is shown as
  // ^0A.
  for (const Entry& e : entries) expected.push_back(e.name == "line\nbreak" ? "line^0Abreak" : e.name);
  EXPECT_EQ(names, expected);
}

// On this host README and readme are two files, and two members.
TEST_F(PkzipTest, NamesDifferingOnlyInCaseStayApart) {
  WriteFile(dir_ / "README", "upper");
  WriteFile(dir_ / "readme", "lower");
  // Each name has an exact match on disk, which must come before a match that ignores case;
  // otherwise both words could lead to the same file.
  RunResult both = Zip({"t.zip", "README", "readme"});
  ASSERT_EQ(both.exitCode, 0) << both.output;
  EXPECT_EQ(Names("t.zip"), (std::set<std::string>{"README", "readme"}));

  WriteFile(dir_ / "readme", "lower, again");
  // Replacing must find the member by its exact name too, or the new content could end up in
  // README.
  ASSERT_EQ(Zip({"t.zip", "readme"}).exitCode, 0);
  EXPECT_EQ(Member("t.zip", "README"), "upper");
  EXPECT_EQ(Member("t.zip", "readme"), "lower, again");

  RunResult del = Zip({"-d", "t.zip", "readme"});
  ASSERT_EQ(del.exitCode, 0) << del.output;
  EXPECT_EQ(Names("t.zip"), std::set<std::string>{"README"});
  EXPECT_EQ(Member("t.zip", "README"), "upper");
  ExpectClean("t.zip");
}

}  // namespace
}  // namespace standin_test
