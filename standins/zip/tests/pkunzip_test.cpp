// The unzipper: the archives of other people's tools extract as InfoZIP's
// unzip extracts them, and nothing an archive holds can make it write
// outside the target directory.
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

#include "standin_run.h"

namespace standin_test {
namespace {
namespace fs = std::filesystem;

// Runs pkunzip as a separate program and judges it from outside, by its exit code, its lines of
// output and the files it leaves. A test builds an archive with MakeZip or takes one from the
// corpus, extracts it through the fixture's Unzip and looks at the result with TreeOf, ReadFile or
// Everything. For pkunzip -d means "recreate directories" and the target is the operand after the
// archive, whereas the reference unzip takes its target after its own -d. Rounds of a loop share
// one scratch directory, so they clear their target or give it another name.
const std::string kPkunzip = Standin("pkunzip");
const fs::path kCorpus = fs::path(OS2_TESTDATA_DIR) / "zip";

// GoogleTest builds a new fixture for each test, so dir_ is never shared between tests. Unzip runs
// the program in that directory, which is why bare names such as "t.zip" and "target" work as
// arguments.
class PkunzipTest : public ::testing::Test {
 protected:
  RunResult Unzip(const std::vector<std::string>& args) { return RunProgram(kPkunzip, args, dir_.path()); }
  // Everything below the scratch directory, links and directories included.
  std::set<std::string> Everything() {
    // The paths are kept relative to the scratch directory, so that a caller can tell by the
    // prefix "target" what lies in the target.
    std::set<std::string> all;
    for (auto& e : fs::recursive_directory_iterator(dir_.path()))
      all.insert(fs::relative(e.path(), dir_.path()).string());
    return all;
  }
  ScratchDir dir_;
};

// The loop variable must be unsigned: as a signed char the byte 0xC3 would be negative and pass
// for ASCII.
bool IsAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Drops the names and sorts what is left, so two trees compare equal when they hold the same
// contents under differently decoded names. Duplicates stay, so a file missing on one side still
// shows.
std::vector<std::string> Contents(const std::vector<std::pair<std::string, std::string>>& tree) {
  std::vector<std::string> contents;
  for (auto& [name, content] : tree) contents.push_back(content);
  std::sort(contents.begin(), contents.end());
  return contents;
}

TEST_F(PkunzipTest, CorpusExtractsAsInfoZipDoes) {
  // ok tells only whether pkunzip must exit with 0. The trees are compared in either case, so an
  // archive that ends in failure must still leave the same files as unzip does.
  struct Case { const char* file; bool ok; } cases[] = {
      {"7075_utf8_paths.zip", true}, {"comment_stored_1.zip", true},
      {"filename_cp866.zip", true},  {"filename_utf8_ru.zip", true},
      {"high_compression.zip", true}, {"length_at_end.zip", true},
      {"msdos.zip", false},  // "def" is a file and the parent of "def/foo"
      {"nested.zip", true}, {"padded1.zip", true}, {"pkware_unix.zip", true},
      {"symlink.zip", true}, {"traditional_encryption_data.zip", false},
      {"ux.zip", true}, {"with_invalid_traditional_eocd.zip", true},
      {"zip64a.zip", true}, {"zip64b.zip", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string archive = (kCorpus / c.file).string();
    fs::path ours = dir_ / (std::string("ours-") + c.file), theirs = dir_ / (std::string("ref-") + c.file);
    RunResult run = Unzip({"-o", "-d", archive, ours.string()});
    EXPECT_EQ(run.exitCode == 0, c.ok) << run.output;
    // Made beforehand so that there is a reference tree to walk even if unzip extracts nothing.
    // The exit code of unzip is not looked at, only what it leaves.
    fs::create_directories(theirs);
    RunProgram("unzip", {"-qq", "-o", archive, "-d", theirs.string()}, dir_.path());

    auto mine = TreeOf(ours), reference = TreeOf(theirs);
    EXPECT_EQ(Contents(mine), Contents(reference));
    // Names with bytes from 0x80 up depend on the character set a tool assumes, so the two
    // programs may spell them differently. Those files are covered by their contents above; only
    // pure ASCII names have to agree exactly.
    std::set<std::string> mineAscii, referenceAscii;
    for (auto& [n, _] : mine) if (IsAscii(n)) mineAscii.insert(n);
    for (auto& [n, _] : reference) if (IsAscii(n)) referenceAscii.insert(n);
    EXPECT_EQ(mineAscii, referenceAscii);
  }
}

TEST_F(PkunzipTest, DamagedAndMissingArchivesFailWithOneLine) {
  for (std::string archive : {(kCorpus / "malformed1.zip").string(), (dir_ / "none.zip").string()}) {
    SCOPED_TRACE(archive);
    RunResult run = Unzip({"-o", archive, "out"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(Lines(run.output).size(), 1u) << run.output;
    // The archive has to be opened and found good before the target is created, or a failed run
    // would leave an empty directory.
    EXPECT_FALSE(fs::exists(dir_ / "out"));
  }
}

// A name that would lead out lands inside the target with its dangerous
// parts removed, as InfoZIP extracts it, and a line says so; links that would
// lead out are refused. Nothing is ever written outside the target.
TEST_F(PkunzipTest, HostileNamesNeverLeaveTheTarget) {
  // An entry whose third field is true is a link, and its second field is then where the link
  // points. A null landsAs covers two situations: the link cases, which are refused, and the
  // absolute path, whose landing place depends on the scratch directory and is worked out in the
  // loop.
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    const char* landsAs;  // with -d; nullptr: refused
  } cases[] = {
      {"dot-dot", {{"../evil.txt", "x"}}, "evil.txt"},
      {"dot-dot deeper", {{"a/b/../../../evil.txt", "x"}}, "a/b/evil.txt"},
      {"dot-dot with backslashes", {{"..\\evil.txt", "x"}}, "evil.txt"},
      {"absolute", {{(dir_ / "evil.txt").string(), "x"}},
       nullptr},  // checked below: its whole path lands below the target
      {"drive letter", {{"C:\\evil.txt", "x"}}, "evil.txt"},
      {"link out, then a file through it", {{"up", "..", true}, {"up/evil.txt", "x"}}, nullptr},
      {"absolute link, then a file through it",
       {{"abs", dir_.path().string(), true}, {"abs/evil.txt", "x"}}, nullptr},
      {"link to a file outside", {{"evil.txt", "../victim", true}}, nullptr},
  };
  // Lies beside the target, so the link target/evil.txt to "../victim" would reach exactly this
  // file.
  WriteFile(dir_ / "victim", "untouched");
  for (const Case& c : cases) {
    // In the cases with links the link comes first, so the first entry decides whether a refusal
    // or a warning is expected.
    bool fLink = c.entries[0].link;
    for (const char* dirs : {"-d", ""}) {
      SCOPED_TRACE(std::string(c.what) + (*dirs ? " with -d" : " flat"));
      std::vector<Entry> entries = c.entries;
      // Comes after the hostile entries, so it is extracted only if the run goes on past a refused
      // member.
      entries.push_back({"good.txt", "good"});
      MakeZip(dir_ / "hostile.zip", entries);
      // Taken after the archive is written, so that hostile.zip itself does not count as something
      // new.
      std::set<std::string> before = Everything();
      std::vector<std::string> args = {"-o"};
      if (*dirs) args.push_back(dirs);
      args.insert(args.end(), {"hostile.zip", "target"});
      RunResult run = Unzip(args);
      if (fLink) {
        EXPECT_NE(run.exitCode, 0) << "a refused member must show in the exit code";
        EXPECT_NE(run.output.find("refused"), std::string::npos) << run.output;
      } else {
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("Warning: "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("removed"), std::string::npos) << run.output;
        // Without -d only the last part of the name is left, so the file is evil.txt in the target
        // itself. With -d the absolute path keeps its directories but loses its root:
        // "/tmp/s/evil.txt" lands as target/tmp/s/evil.txt.
        std::string landed = *dirs && c.landsAs ? c.landsAs : "evil.txt";
        if (*dirs && !c.landsAs)  // the absolute path, below the target
          landed = (dir_ / "evil.txt").relative_path().string();
        EXPECT_EQ(ReadFile(dir_ / "target" / landed), "x") << run.output;
      }
      EXPECT_EQ(ReadFile(dir_ / "target/good.txt"), "good") << "the rest is still extracted";

      std::set<std::string> after = Everything();
      // A path passes if it was there before the run or starts with "target"; rfind with position
      // 0 can match only at the start of the string.
      for (const std::string& p : after)
        EXPECT_TRUE(before.count(p) || p.rfind("target", 0) == 0) << p << " written outside";
      EXPECT_EQ(ReadFile(dir_ / "victim"), "untouched");
      // None of the cases may leave a link, not even one lying inside the target, because a later
      // member could be written through it.
      for (auto& e : fs::recursive_directory_iterator(dir_ / "target"))
        if (e.is_symlink()) ADD_FAILURE() << "link made: " << e.path();
      // Without this, good.txt from one round would satisfy the check of the next even if nothing
      // had been extracted.
      fs::remove_all(dir_ / "target");
    }
  }
}

// The links are on disk before the run instead of coming from the archive. The two are treated
// differently: a member below a linked directory is not written and makes the run fail, while a
// link standing in a member's own place is replaced by a plain file.
TEST_F(PkunzipTest, LinksAlreadyInTheTargetAreNotFollowed) {
  fs::create_directories(dir_ / "outside");
  WriteFile(dir_ / "victim", "untouched");
  fs::create_directories(dir_ / "target");
  fs::create_directory_symlink(dir_ / "outside", dir_ / "target/dir");
  fs::create_symlink(dir_ / "victim", dir_ / "target/file.txt");
  MakeZip(dir_ / "t.zip", {{"dir/x.txt", "x"}, {"file.txt", "new"}});

  RunResult run = Unzip({"-o", "-d", "t.zip", "target"});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(fs::is_empty(dir_ / "outside"));
  EXPECT_EQ(ReadFile(dir_ / "victim"), "untouched");
  EXPECT_FALSE(fs::is_symlink(dir_ / "target/file.txt")) << "the link is replaced, not written through";
  EXPECT_EQ(ReadFile(dir_ / "target/file.txt"), "new");
}

TEST_F(PkunzipTest, LinksThatStayInsideAreMade) {
  MakeZip(dir_ / "t.zip", {{"sub/file", "data"}, {"sub/link", "file", true}});
  RunResult run = Unzip({"-o", "-d", "t.zip", "target"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // read_symlink gives the stored text, which must be "file" as in the archive and not a path
  // worked out from it. The next check reads through the link, which is resolved from target/sub.
  EXPECT_EQ(fs::read_symlink(dir_ / "target/sub/link"), "file");
  EXPECT_EQ(ReadFile(dir_ / "target/sub/link"), "data");
}

TEST_F(PkunzipTest, ExistingFilesFollowTheOverwriteAndNewerSwitches) {
  MakeZip(dir_ / "t.zip", {{"old.txt", "archive"}, {"new.txt", "archive"}, {"absent.txt", "archive"}});
  // libzip dates members now; one file is made older and one newer than that.
  struct Case {
    // Without a switch existing files are kept, yet the run succeeds and still extracts the absent
    // one. When -o and -n come together, -n wins for the file that is newer on disk.
    std::vector<std::string> options;
    const char* old;  // content of the file older than its member afterwards
    const char* newer;
  } cases[] = {
      {{}, "disk", "disk"},
      {{"-o"}, "archive", "archive"},
      {{"-n"}, "archive", "disk"},
      {{"-o", "-n"}, "archive", "disk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "no switch" : c.options[0] + (c.options.size() > 1 ? c.options[1] : ""));
    fs::remove_all(dir_ / "target");
    // The target was just removed, so WriteFile has to create the directory again along with the
    // file.
    WriteFile(dir_ / "target/old.txt", "disk");
    WriteFile(dir_ / "target/new.txt", "disk");
    // The archive was written just after its members were dated, so its own time serves for
    // theirs. Two hours either way is far more than that gap or the two-second steps of DOS times.
    auto now = fs::last_write_time(dir_ / "t.zip");
    fs::last_write_time(dir_ / "target/old.txt", now - std::chrono::hours(2));
    fs::last_write_time(dir_ / "target/new.txt", now + std::chrono::hours(2));
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"t.zip", "target"});
    RunResult run = Unzip(args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadFile(dir_ / "target/old.txt"), c.old);
    EXPECT_EQ(ReadFile(dir_ / "target/new.txt"), c.newer);
    EXPECT_EQ(ReadFile(dir_ / "target/absent.txt"), "archive");
  }
}

TEST_F(PkunzipTest, DirectoriesAreRecreatedOnlyWhenAsked) {
  MakeZip(dir_ / "t.zip", {{"d1/", ""}, {"d1/d2/f.txt", "f"}, {"top.txt", "t"}});
  ASSERT_EQ(Unzip({"-o", "t.zip", "flat"}).exitCode, 0);
  // Without -d the file d1/d2/f.txt lands as f.txt. TreeOf reports files and not directories, so a
  // stray d1 made from the entry "d1/" would not show here and needs the separate check below.
  EXPECT_EQ(TreeOf(dir_ / "flat"), (std::vector<std::pair<std::string, std::string>>{{"f.txt", "f"}, {"top.txt", "t"}}));
  EXPECT_FALSE(fs::exists(dir_ / "flat/d1"));
  ASSERT_EQ(Unzip({"-o", "-d", "t.zip", "tree"}).exitCode, 0);
  EXPECT_EQ(TreeOf(dir_ / "tree"), (std::vector<std::pair<std::string, std::string>>{{"d1/d2/f.txt", "f"}, {"top.txt", "t"}}));
}

TEST_F(PkunzipTest, NamesPickMembersLikeTheListShowsThem) {
  MakeZip(dir_ / "t.zip", {{"Src/Main.C", "main"}, {"src/util.c", "util"}, {"Read Me.txt", "readme"},
                           {"-", "dash"}, {"-o", "option-like"}, {"doc.txt", "doc"}});
  // The names follow the target on the command line, where "-o" is a name and no longer an option.
  // A first "--" is dropped, so "--", "-" picks only the member "-".
  struct Case { std::vector<std::string> names; std::set<std::string> files; } cases[] = {
      {{"Src/Main.C"}, {"Main.C"}},                      // as the list shows it
      {{"SRC\\MAIN.?"}, {"Main.C"}},                    // a pattern ignores case
      {{"*.c"}, {"Main.C", "util.c"}},
      {{"Read Me.txt", "-"}, {"Read Me.txt", "-"}},
      {{"-o"}, {"-o"}},                                  // after the archive, never an option
      {{"--", "-"}, {"-"}},
      {{}, {"Main.C", "util.c", "Read Me.txt", "-", "-o", "doc.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.empty() ? "all" : c.names.back());
    fs::remove_all(dir_ / "out");
    std::vector<std::string> args = {"-o", "t.zip", "out"};
    args.insert(args.end(), c.names.begin(), c.names.end());
    RunResult run = Unzip(args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::set<std::string> files;
    for (auto& [n, _] : TreeOf(dir_ / "out")) files.insert(n);
    EXPECT_EQ(files, c.files);
  }
  // Only a name with a wildcard ignores case and takes either separator: "SRC\MAIN.?" found a
  // member above, "SRC\MAIN.C" must not.
  for (const char* literal : {"src/main.c", "SRC\\MAIN.C", "read me.txt"}) {
    SCOPED_TRACE(literal);
    RunResult run = Unzip({"-o", "t.zip", "out1", literal});
    EXPECT_NE(run.exitCode, 0) << "a literal name differing in case is no member's name";
    EXPECT_FALSE(fs::exists(dir_ / "out1"));
  }
  // doc.txt alone would have matched, so this run shows that the names are all looked up before
  // the first file is written.
  RunResult none = Unzip({"-o", "t.zip", "out2", "doc.txt", "nothing.*"});
  EXPECT_NE(none.exitCode, 0);
  EXPECT_EQ(Lines(none.output).size(), 1u) << none.output;
  EXPECT_FALSE(fs::exists(dir_ / "out2/doc.txt")) << "nothing is extracted when a name matches nothing";
}

// Each member lands under its own name: names that differ only in case, a
// '\' that is a character of the name here, a control character.
TEST_F(PkunzipTest, EachNameSelectsAndWritesItsOwnMember) {
  // If '\' were taken for a separator, "back\slash.txt" would land flat as slash.txt and collide
  // with the member of that name.
  MakeZip(dir_ / "t.zip", {{"README", "upper"}, {"readme", "lower"}, {"back\\slash.txt", "back"},
                           {"slash.txt", "plain"}, {"a\nb", "line"}, {"axb", "x"}, {" lead", "blank"}});
  // A byte that cannot be shown as it is becomes '^' and two hex digits: newline is ^0A and a
  // leading blank ^20. The vectors are compared in order, so the files are listed by byte value,
  // with 'R' before '^' before 'a'.
  struct Case { std::vector<std::string> names; std::vector<std::pair<std::string, std::string>> files; } cases[] = {
      {{"README"}, {{"README", "upper"}}},
      {{"readme"}, {{"readme", "lower"}}},
      {{"back\\slash.txt"}, {{"back\\slash.txt", "back"}}},
      {{"a^0Ab"}, {{"a^0Ab", "line"}}},  // written under the name shown
      {{"^20lead"}, {{"^20lead", "blank"}}},  // a reader that trims blanks loses none
      {{}, {{"README", "upper"}, {"^20lead", "blank"}, {"a^0Ab", "line"}, {"axb", "x"},
            {"back\\slash.txt", "back"}, {"readme", "lower"}, {"slash.txt", "plain"}}},
  };
  // No member has a directory part, so both ways of extracting must give the same tree.
  for (const char* dirs : {"-d", ""}) {
    for (const Case& c : cases) {
      SCOPED_TRACE((c.names.empty() ? std::string("all") : c.names[0]) + " " + dirs);
      fs::remove_all(dir_ / "out");
      std::vector<std::string> args = {"-o"};
      if (*dirs) args.push_back(dirs);
      args.insert(args.end(), {"t.zip", "out"});
      args.insert(args.end(), c.names.begin(), c.names.end());
      RunResult run = Unzip(args);
      ASSERT_EQ(run.exitCode, 0) << run.output;
      EXPECT_EQ(TreeOf(dir_ / "out"), c.files);
    }
  }
}

TEST_F(PkunzipTest, AFullDiskKeepsTheFileItWouldHaveReplaced) {
  std::string big(1 << 20, '\0');
  // A fixed seed gives the same bytes on every run. It must not be zero, since xorshift never
  // leaves zero.
  unsigned x = 88172645u;
  // One xorshift step for each byte, of which the low eight bits are kept. Deflating cannot shrink
  // such noise, so the archived member stays about as large as the file.
  for (char& c : big) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x);
  }
  MakeZip(dir_ / "t.zip", {{"big.bin", big}});
  WriteFile(dir_ / "target/big.bin", "the old file");
  // The last argument, 64 << 10 = 65536 bytes, plays the full disk; the member needs 1 << 20 =
  // 1048576, so the write must break off partway.
  RunResult run = RunProgram(kPkunzip, {"-o", "t.zip", "target"}, dir_.path(), std::chrono::seconds(60), 64 << 10);
  EXPECT_NE(run.exitCode, 0);
  // The old file can survive only if the new content is completely written elsewhere before it
  // takes the old one's place.
  EXPECT_EQ(ReadFile(dir_ / "target/big.bin"), "the old file");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "target"), fs::directory_iterator()), 1)
      << "no half-written file is left behind";
}

TEST_F(PkunzipTest, UnusableTargetFailsWithOneLine) {
  MakeZip(dir_ / "t.zip", {{"a.txt", "a"}});
  WriteFile(dir_ / "file", "a file, not a directory");
  // "file" is a regular file, so no directory can be created below it, whatever rights the user
  // has.
  RunResult run = Unzip({"-o", "t.zip", "file/target"});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_EQ(Lines(run.output).size(), 1u) << run.output;
}

}  // namespace
}  // namespace standin_test
