// Archives made by other archivers over the years (testdata/lzh, from
// libarchive's test suite): every one extracts as lha (lhasa) extracts it,
// and lists the names bsdtar reads.
#include <gtest/gtest.h>

#include <sstream>

#include "lhtest.h"

using namespace lhtest;

namespace {

fs::path Corpus() { return fs::path(OS2_TESTDATA_DIR) / "lzh"; }

// These two are damaged: the readable members must still come out, and the
// damage must be reported.
bool Damaged(const std::string& name) {
  return name == "lha_oversize_header.lzh" || name == "lha_symlink_missing_target.lzh";
}

// lha writes names as they are stored (Shift-JIS bytes) or leaves out what
// it cannot read (UTF-16 names); bsdtar shows them as UTF-8, as LH does.
bool NamesNeedDecoding(const std::string& name) {
  return name == "lha_filename_cp932.lzh" || name == "lha_filename_utf16.lzh";
}

std::vector<std::string> BodyNames(const std::string& listing) {
  std::istringstream in(listing);
  std::string line;
  std::vector<std::string> names;
  int rules = 0;
  while (std::getline(in, line)) {
    if (line.find("  --------") != std::string::npos) {
      if (++rules == 2) break;
      continue;
    }
    // Corpus names hold no blanks, so the text after the last blank is the name.
    if (rules == 1) names.push_back(line.substr(line.find_last_of(' ') + 1));
  }
  return names;
}

std::vector<std::string> Lines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(LhCorpus, EveryArchiveListsAndExtractsAsLhaDoes) {
  std::vector<fs::path> archives;
  for (const auto& e : fs::directory_iterator(Corpus()))
    if (e.path().extension() == ".lzh") archives.push_back(e.path());
  ASSERT_GE(archives.size(), 14u);
  for (const fs::path& archive : archives) {
    const std::string name = archive.filename().string();
    SCOPED_TRACE(name);
    TempDir t;
    Result list = RunProgram({LhProgram(), "L", archive.string(), "/sio"});
    fs::create_directories(t / "ours");
    fs::create_directories(t / "reference");
    Result ours = RunProgram({LhProgram(), "X", archive.string(), ".", "/s", "/i", "/o"}, t / "ours");

    if (name == "lha_symlink_missing_target.lzh") {
      // A link with no target, then a header lhasa cannot read: the link is
      // listed and refused, the damage reported.
      EXPECT_EQ(BodyNames(list.output), (std::vector<std::string>{"bad_symlink"})) << list.output;
      EXPECT_TRUE(TreeOf(t / "ours").empty()) << ours.output;
      EXPECT_NE(ours.output.find("Error: bad_symlink: "), std::string::npos) << ours.output;
    } else {
      Result names = RunProgram({"bsdtar", "-tf", archive.string()}, fs::current_path(), true);
      EXPECT_EQ(BodyNames(list.output), Lines(names.output)) << list.output;
      if (NamesNeedDecoding(name))
        RunProgram({"bsdtar", "-xf", archive.string()}, t / "reference");
      else
        ASSERT_EQ(RunProgram({"lha", "xq", archive.string()}, t / "reference").code, 0);
      EXPECT_EQ(TreeOf(t / "ours"), TreeOf(t / "reference")) << ours.output;
    }
    if (Damaged(name)) {
      EXPECT_NE(list.code, 0);
      EXPECT_NE(ours.code, 0);
      EXPECT_NE(ours.output.find("Error: "), std::string::npos);
    } else {
      EXPECT_EQ(list.code, 0) << list.output;
      EXPECT_EQ(ours.code, 0) << ours.output;
    }
  }
}

// Members copied from an old archive keep their bytes, whatever method and
// header level they came with.
TEST(LhCorpus, AddingToAnOldArchiveKeepsItsMembers) {
  for (const char* name : {"lha_header0.lzh", "lha_header1.lzh", "lha_header3.lzh", "lha_lh6.lzh", "lha_lh7.lzh"}) {
    SCOPED_TRACE(name);
    TempDir t;
    fs::copy_file(Corpus() / name, t / "old.lzh");
    fs::create_directories(t / "before");
    RunProgram({"bsdtar", "-xf", (t / "old.lzh").string()}, t / "before");
    WriteFile(t / "added.txt", "new member");
    Result r = RunProgram({LhProgram(), "A", "old.lzh", "added.txt", "/i", "/o"}, t.path());
    ASSERT_EQ(r.code, 0) << r.output;
    fs::create_directories(t / "after");
    ASSERT_EQ(RunProgram({"bsdtar", "-xf", (t / "old.lzh").string()}, t / "after").code, 0);
    auto expected = TreeOf(t / "before");
    expected.emplace_back("added.txt", "new member");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(TreeOf(t / "after"), expected);
    EXPECT_EQ(RunProgram({"lha", "t", (t / "old.lzh").string()}).code, 0);
  }
}
