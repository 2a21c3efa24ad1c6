// The -vb listing read by the front end's own listing reader, as it reads
// the capture file after a listing: every member comes back by its name.
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

#include "pkzip.h"
#include "standin_run.h"

namespace standin_test {
namespace {
namespace fs = std::filesystem;

// Checks the -vb listing through its consumer: pkzip's output is saved as fv.cap, and
// Pkzip_ReadListing turns that capture into the names in fv.lst. The names are then compared with
// the archive's entries, or handed back one by one to pkzip -d; a listing that failed must give no
// result at all. The tests that go on to read fv.lst close both streams first, since what was
// written through stdio may still sit in a buffer until then.
TEST(FrontEndListing, ReadsEveryMemberName) {
  ScratchDir dir;
  std::vector<Entry> entries = {{"README.TXT", "1"},
                                {"Src/Main.C", "2"},
                                {"with  two  blanks.txt", "3"},
                                {"-", "4"},
                                {"-leading", "5"},
                                {"\xc3\x84rger.txt", "6"},
                                {"deep/" + std::string(150, 'x') + ".txt", "7"},
                                {"empty/", ""}};
  MakeZip(dir / "t.zip", entries);
  RunResult list = RunProgram(Standin("pkzip"), {"-vb", "t.zip"}, dir.path());
  ASSERT_EQ(list.exitCode, 0) << list.output;
  WriteFile(dir / "fv.cap", list.output);

  std::FILE* capture = std::fopen((dir / "fv.cap").c_str(), "r");
  std::FILE* names = std::fopen((dir / "fv.lst").c_str(), "w");
  ASSERT_TRUE(capture && names);
  // The result is not a count of members: eight entries here and twelve in the next test both give
  // 1, and a failed listing gives 0.
  EXPECT_EQ(Pkzip_ReadListing(capture, names), 1u);
  std::fclose(capture);
  std::fclose(names);

  std::vector<std::string> expected;
  // The reader ends each name with "*", so the member "-" comes back as "-*". Order counts too, as
  // the vectors are compared element by element.
  for (const Entry& e : entries) expected.push_back(e.name + "*");
  EXPECT_EQ(Lines(ReadFile(dir / "fv.lst")), expected);
}

// The names that the list shows, handed back to pkzip -d one at a time,
// each delete exactly the member it shows and no other.
TEST(FrontEndListing, EveryListedNameDeletesOnlyItsMember) {
  ScratchDir dir;
  // The names are chosen to be mistaken for one another: "a?b" read as a pattern would also take
  // "axb", and a newline shown as "^0A" would make the first name look like the last.
  std::vector<Entry> entries = {{"a\nb", "1"}, {"axb", "2"},       {"a?b", "3"},   {"tab\tname", "4"},
                                {"tabxname", "5"}, {"README", "6"},  {"readme", "7"}, {" lead", "8"},
                                {"lead", "9"},    {"trail ", "10"},  {"trail", "11"}, {"a^0Ab", "12"}};
  MakeZip(dir / "src.zip", entries);
  RunResult list = RunProgram(Standin("pkzip"), {"-vb", "src.zip"}, dir.path());
  ASSERT_EQ(list.exitCode, 0) << list.output;
  WriteFile(dir / "fv.cap", list.output);
  std::FILE* capture = std::fopen((dir / "fv.cap").c_str(), "r");
  std::FILE* names = std::fopen((dir / "fv.lst").c_str(), "w");
  ASSERT_TRUE(capture && names);
  ASSERT_EQ(Pkzip_ReadListing(capture, names), 1u);
  std::fclose(capture);
  std::fclose(names);
  std::vector<std::string> listed = Lines(ReadFile(dir / "fv.lst"));
  // The loop below indexes listed by entry number, so a wrong count has to end the test here.
  ASSERT_EQ(listed.size(), entries.size());

  for (size_t i = 0; i < entries.size(); ++i) {
    std::string shown = listed[i].substr(0, listed[i].size() - 1);  // without the "*"
    SCOPED_TRACE(shown);
    // Every round starts again from the full archive, so a deletion cannot hide the effect of an
    // earlier one.
    fs::copy_file(dir / "src.zip", dir / "t.zip", fs::copy_options::overwrite_existing);
    RunResult del = RunProgram(Standin("pkzip"), {"-d", "t.zip", shown}, dir.path());
    ASSERT_EQ(del.exitCode, 0) << del.output;
    std::vector<std::string> left = Lines(RunProgram("zipinfo", {"-1", "t.zip"}, dir.path()).output);
    EXPECT_EQ(left.size(), entries.size() - 1);
    // The count above shows that one member went; this shows which. unzip -p writes the contents
    // back to back without names, so with i = 0 the output must be "23456789101112".
    RunResult gone = RunProgram("unzip", {"-p", "t.zip"}, dir.path());
    std::string all;
    for (size_t j = 0; j < entries.size(); ++j)
      if (j != i) all += entries[j].content;
    EXPECT_EQ(gone.output, all) << "the other members, in order, untouched";
  }
}

TEST(FrontEndListing, FindsNoListingWhenTheArchiveIsDamaged) {
  ScratchDir dir;
  RunResult list = RunProgram(Standin("pkzip"),
                              {"-vb", (fs::path(OS2_TESTDATA_DIR) / "zip/malformed1.zip").string()}, dir.path());
  EXPECT_NE(list.exitCode, 0);
  WriteFile(dir / "fv.cap", list.output);
  std::FILE* capture = std::fopen((dir / "fv.cap").c_str(), "r");
  std::FILE* names = std::fopen((dir / "fv.lst").c_str(), "w");
  ASSERT_TRUE(capture && names);
  EXPECT_EQ(Pkzip_ReadListing(capture, names), 0u);
  std::fclose(capture);
  std::fclose(names);
}

}  // namespace
}  // namespace standin_test
