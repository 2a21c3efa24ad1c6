// DOS file patterns as the stand-ins match them against file and
// member names.
#include <gtest/gtest.h>

#include "dosmatch.h"

namespace {

TEST(WildMatch, FollowsDosRules) {
  struct Case { const char* filespec; const char* name; bool match; } cases[] = {
      {"*.*", "noextension", true},
      {"*", "dir/file.txt", true},
      {"README.*", "readme", true},        // "NAME.*" also means the bare name
      {"README.*", "readme.txt", true},
      {"README.*", "readmes", false},
      {"*.TXT", "Notes.txt", true},        // case does not matter
      {"*.txt", "sub/dir/a.txt", true},    // '*' reaches into directories
      {"src\\*.c", "src/main.c", true},    // either separator
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?c", "a\xc3\xa9" "c", true},        // '?' is one character, not one byte
      {"*x*y", "axxbxy", true},
      {"*x*y", "axxbx", false},
      {"a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"", "", true},
      {"", "a", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(standin::WildMatch(c.filespec, c.name), c.match) << c.filespec << " / " << c.name;
}

TEST(MemberSelector, PrefersAMembersOwnNameToItsPattern) {
  std::vector<std::string> names = {"star*.txt", "starX.txt", "Docs/", "docs/a.txt", "README"};
  standin::MemberSelector selector(names);
  struct Case { const char* filespec; std::vector<size_t> chosen; } cases[] = {
      {"star*.txt", {0}},
      {"sta?X.txt", {1}},
      {"STAR*", {0, 1}},
      {"docs", {2}},
      {"docs\\A.TXT", {3}},
      {"readme", {4}},
      {"nothing", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(selector.Select(c.filespec), c.chosen) << c.filespec;
}

}  // namespace
