// The one lookup of host files by DOS names, on real directories.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hostlookup.h"

namespace {

namespace fs = std::filesystem;

class HostLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "hostlookup-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // A file at the path below the root (directories made as needed).
  void Plant(const std::string& relative) {
    fs::path file = fs::path(root_) / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << relative;
  }
  std::string Under(const std::string& relative) const { return root_ + "/" + relative; }

  std::string root_;
};

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path + "/") {
    if (c != '/' && c != '\\') {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(part);
      part.clear();
    }
  }
  return parts;
}

TEST_F(HostLookupTest, TableOfNamesAndWhatTheyFind) {
  for (const char* file : {"Docs/Notes.txt", "Docs/README", "Docs/Keep.", "Docs/a b.txt",
                           "Docs/Sub Dir/Deep.TXT", "Docs/Caf\xc3\xa9.txt", "Docs/Report.ZIP",
                           "Docs/report.zip", "Docs/report.ZIP", "Docs/Report.zip"})
    Plant(file);
  struct Case {
    const char* given;
    const char* finds;  // below the root
    size_t found;       // components that exist
    bool placeExists;   // the last component's directory exists
  };
  const Case cases[] = {
      {"Docs/Notes.txt", "Docs/Notes.txt", 2, true},
      {"DOCS/NOTES.TXT", "Docs/Notes.txt", 2, true},  // the middle component too
      {"DOCS\\notes.TXT", "Docs/Notes.txt", 2, true},
      // names that differ only in case: the one spelled so, else the first in byte order
      {"docs/report.zip", "Docs/report.zip", 2, true},
      {"docs/Report.ZIP", "Docs/Report.ZIP", 2, true},
      {"docs/report.ZIP", "Docs/report.ZIP", 2, true},
      {"docs/Report.zip", "Docs/Report.zip", 2, true},
      {"docs/REPORT.ZIP", "Docs/Report.ZIP", 2, true},
      // blanks, and ".." as the entry it is
      {"DOCS/SUB DIR/deep.txt", "Docs/Sub Dir/Deep.TXT", 3, true},
      {"docs/A B.TXT", "Docs/a b.txt", 2, true},
      {"Docs/sub dir/../NOTES.txt", "Docs/Sub Dir/../Notes.txt", 4, true},
      // missing components: a file to be created, a place that does not exist
      {"docs/new.txt", "Docs/new.txt", 1, true},
      {"docs/NoSuch/New.txt", "Docs/NoSuch/New.txt", 1, false},
      {"docs/notes.txt/x", "Docs/Notes.txt/x", 2, false},
      // only ASCII letters differ in case
      {"docs/CAF\xc3\xa9.TXT", "Docs/Caf\xc3\xa9.txt", 2, true},
      {"docs/CAF\xc3\x89.TXT", "Docs/CAF\xc3\x89.TXT", 1, true},
      // DOS drops the dots and blanks a name ends with, where nothing has it as written
      {"docs/readme.", "Docs/README", 2, true},
      {"docs/NOTES.TXT  ", "Docs/Notes.txt", 2, true},
      {"docs/sub dir. /Deep.txt", "Docs/Sub Dir/Deep.TXT", 3, true},
      {"docs/keep.", "Docs/Keep.", 2, true},
      {"docs/new.", "Docs/new.", 1, true},
      {"docs/...", "Docs/...", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(dosrules::LookUpHostPath(Under(c.given)), Under(c.finds));
    dosrules::HostLookup r = dosrules::LookUpBelow(root_, Components(c.given));
    EXPECT_EQ(r.path, Under(c.finds));
    EXPECT_EQ(r.names, Components(c.finds));
    EXPECT_EQ(r.found, c.found);
    EXPECT_EQ(r.placeExists, c.placeExists);
  }
}

// A path as a host program is handed it: relative or not, with its
// separators as written.
TEST_F(HostLookupTest, PathsAsWrittenOnACommandLine) {
  Plant("Arc/Sub/Backup.Zip");
  Plant("Arc/odd\\name");
  const std::pair<std::string, std::string> cases[] = {
      {"arc/sub/backup.zip", "Arc/Sub/Backup.Zip"},
      {"./ARC/SUB/BACKUP.ZIP", "./Arc/Sub/Backup.Zip"},
      {"arc\\sub\\backup.zip", "Arc/Sub/Backup.Zip"},
      {"arc//sub/", "Arc/Sub/"},
      {"Arc/odd\\name", "Arc/odd\\name"},  // a host name that holds a backslash
      {"arc/new/file", "Arc/new/file"},
  };
  std::string before = fs::current_path().string();
  fs::current_path(root_);
  for (const auto& [given, finds] : cases) {
    EXPECT_EQ(dosrules::LookUpHostPath(given), finds) << given;
    EXPECT_EQ(dosrules::LookUpHostPath(Under(given)), Under(finds)) << given;
  }
  EXPECT_EQ(dosrules::LookUpHostPath("/"), "/");
  EXPECT_EQ(dosrules::LookUpHostPath(""), "");
  fs::current_path(before);
}

// Whatever order a directory lists its entries in, and however often it is
// asked, a name that several entries equal without case finds the same one.
TEST_F(HostLookupTest, TheChoiceAmongCaseVariantsIsTheSameEveryTime) {
  struct Case {
    std::vector<std::string> variants;
    std::string given, finds;
  };
  const Case cases[] = {
      {{"report.zip", "Report.ZIP", "report.ZIP", "Report.zip"}, "REPORT.ZIP", "Report.ZIP"},
      {{"readme.txt", "ReadMe.Txt", "README.TXT"}, "Readme.txt", "README.TXT"},
      {{"ab", "aB", "Ab"}, "AB", "Ab"},
      {{"makefile", "MakeFile", "Makefile", "MAKEFILE", "makeFile"}, "makeFILE", "MAKEFILE"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    // The same names made in opposite orders, in directories of their own.
    std::string forward = "f" + std::to_string(n), backward = "b" + std::to_string(n++);
    for (size_t i = 0; i < c.variants.size(); ++i) {
      Plant(forward + "/" + c.variants[i]);
      Plant(backward + "/" + c.variants[c.variants.size() - 1 - i]);
    }
    for (const std::string& dir : {forward, backward})
      for (int round = 0; round < 3; ++round)
        EXPECT_EQ(dosrules::FindEntry(Under(dir), c.given), c.finds) << dir;
  }
}

}  // namespace
