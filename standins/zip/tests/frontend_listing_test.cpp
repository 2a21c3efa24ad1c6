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
  EXPECT_EQ(Pkzip_ReadListing(capture, names), 1u);
  std::fclose(capture);
  std::fclose(names);

  std::vector<std::string> expected;
  for (const Entry& e : entries) expected.push_back(e.name + "*");
  EXPECT_EQ(Lines(ReadFile(dir / "fv.lst")), expected);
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
