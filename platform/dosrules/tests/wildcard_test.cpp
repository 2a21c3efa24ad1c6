// The one DOS wildcard matcher, each case under both readings of '?'.
#include <gtest/gtest.h>

#include <string>

#include "wildcard.h"

namespace {

TEST(WildcardMatch, TableUnderEachOption) {
  struct Case {
    std::string pattern, name;
    bool plain;   // '?' is always one character
    bool padded;  // '?' may also match nothing at the end or before a dot
  };
  const std::string longName(200, 'a');
  const Case cases[] = {
      {"*", "readme.txt", true, true},
      {"*", "dir/file.txt", true, true},
      {"*.*", "README", true, true},
      {"*.*", "a.b.c", true, true},
      {"*.ZIP", "backup.zip", true, true},
      {"*.TXT", "Notes.txt", true, true},  // letters in either case
      {"*.zip", "backup.zip.bak", false, false},
      {"b?ckup.zip", "BACKUP.ZIP", true, true},
      // '?' and the padding of 8.3 names
      {"?", "ab", false, false},
      {"a?", "a", false, true},
      {"a??", "a", false, true},
      {"a?.txt", "a.txt", false, true},
      {"a??.txt", "ab.txt", false, true},
      {"a?.txt", "abc.txt", false, false},
      {"a?c", "abc", true, true},
      {"a?c", "ac", false, false},  // nothing only at the end or before a dot
      // a character is one UTF-8 sequence
      {"a?c", "a\xc3\xa9" "c", true, true},
      {"caf?.txt", "caf\xc3\xa9.txt", true, true},
      {"caf??.txt", "caf\xc3\xa9.txt", false, true},
      {"?", "\xe2\x82\xac", true, true},
      {"?", "\xe9", true, true},  // a byte that is not UTF-8 counts alone
      {"*\xa9", "\xc3\xa9", false, false},
      // ".*" and "." at the end: also a name without an extension
      {"README.*", "readme", true, true},
      {"README.*", "readme.txt", true, true},
      {"README.*", "readmes", false, false},
      {"READ*.*", "readme", true, true},
      {"*.", "noext", true, true},
      {"*.", "has.ext", false, false},
      {"*a.*", "x.a", false, false},
      {"docs\\*.*", "docs/readme", true, true},
      {"v1.0/readme.*", "v1.0/readme", true, true},  // only the last part's dot counts
      // paths: either separator, '*' and '?' across it
      {"*.txt", "sub/dir/a.txt", true, true},
      {"src\\*.c", "src/main.c", true, true},
      {"a?b", "a/b", true, true},
      // backtracking, and patterns that would be slow to a naive matcher
      {"x*y*z", "xaaayaaaz", true, true},
      {"x*y*z", "xaaazaaay", false, false},
      {"*x*y", "axxbxy", true, true},
      {"*x*y", "axxbx", false, false},
      {"*a*a*a*a*a*b", longName, false, false},
      // brackets are plain characters
      {"[ab]", "a", false, false},
      {"[ab]", "[AB]", true, true},
      {"", "", true, true},
      {"", "a", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE('"' + c.pattern + "\" vs \"" + c.name + '"');
    EXPECT_EQ(dosrules::WildcardMatch(c.pattern, c.name), c.plain);
    EXPECT_EQ(dosrules::WildcardMatch(c.pattern, c.name, {.questionMarkPads = true}), c.padded);
  }
}

TEST(WildcardMatch, SameNameFoldsCaseAndSeparatorsOnly) {
  EXPECT_TRUE(dosrules::SameName("Docs\\ReadMe.TXT", "docs/readme.txt"));
  EXPECT_FALSE(dosrules::SameName("readme", "readme."));
  EXPECT_FALSE(dosrules::SameName("r*", "readme"));
  EXPECT_FALSE(dosrules::SameName("\xc3\x89", "\xc3\xa9"));  // only ASCII letters fold
}

}  // namespace
