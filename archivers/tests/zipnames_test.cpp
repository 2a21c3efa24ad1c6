// Pairing UNZIP's listed names with ZIP's own, and reading "zip -sf".
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "infozip.h"
#include "zipnames.h"

namespace {

// ReadZipShownNames takes an open stream, so the text goes through a temporary file, rewound
// because the stream stands at its end after the write. Writing by size() keeps bytes such as \x94
// unchanged.
std::vector<std::string> ShownNames(const std::string& capture) {
  std::FILE* file = std::tmpfile();
  std::fwrite(capture.data(), 1, capture.size(), file);
  std::rewind(file);
  std::vector<std::string> names = ReadZipShownNames(file);
  std::fclose(file);
  return names;
}

}  // namespace

TEST(ZipShownNames, NamesBetweenTheHeaderAndTheTotalWarningsPassedOver) {
  // The two lines before the header and the one after the total give no name. Just two blanks are
  // taken off, so the line with three yields a name that begins with one.
  EXPECT_EQ(ShownNames("unicode_mismatch = 1\n\tzip warning: Unicode does not match path\n"
                       "Archive contains:\n  File 1.txt\n  File 2 - \x94.txt\n"
                       "   three blanks\n  a#U00e9.txt\nTotal 4 entries (36 bytes)\n  after\n"),
            (std::vector<std::string>{"File 1.txt", "File 2 - \x94.txt", " three blanks",
                                      "a#U00e9.txt"}));
  // Without the header no line counts as a name.
  EXPECT_TRUE(ShownNames("zip error: Zip file structure invalid\n").empty());
}

TEST(ListedZipNames, FoundByPlaceOnlyWhenTheListingsPairUp) {
  struct Case {
    std::vector<std::string> listed, zip;
    std::string name;
    ZipNameFound found;
    std::string zipName;
  };
  const std::vector<std::string> listed = {"a.txt", "a\xf6.txt", "a\xe4.txt", "x\xa6", "x\xa6"};
  // The last two members differ for ZIP but share one listed name, so "x\xa6" has no single
  // answer.
  const std::vector<std::string> zip = {"a.txt", "a\x94.txt", "a\x84.txt", "x\xb0", "x\xb1"};
  for (const Case& c : {
           Case{listed, zip, "a\xe4.txt", NAME_FOUND, "a\x84.txt"},
           Case{listed, zip, "a\xf6.txt", NAME_FOUND, "a\x94.txt"},
           Case{listed, zip, "a.txt", NAME_FOUND, "a.txt"},
           Case{listed, zip, "x\xa6", NAME_SEVERAL, ""},
           Case{listed, zip, "b.txt", NAME_UNKNOWN, ""},
           // A member more in one of them, or two ASCII names at one place
           // that differ: the listings are not of the same members in order.
           Case{listed, {"a.txt", "a\x94.txt", "a\x84.txt", "x\xb0"}, "a\xf6.txt", NAME_UNKNOWN, ""},
           Case{listed, {"b.txt", "a\x94.txt", "a\x84.txt", "x\xb0", "x\xb1"}, "a\xf6.txt",
                NAME_UNKNOWN, ""},
       }) {
    // Find writes zipName only for NAME_FOUND, so the empty string expected in the other cases
    // shows that it was left alone.
    std::string zipName;
    EXPECT_EQ(ListedZipNames(c.listed, c.zip).Find(c.name, zipName), c.found) << c.name;
    EXPECT_EQ(zipName, c.zipName) << c.name;
  }
}

// What InfoZip_LiteralName writes for a member spells the name back; a
// pattern spells none.
TEST(SpelledMemberName, TheWriterAndTheReaderAgree) {
  for (const char* name : {"plain", "[x]*.txt", "-dash", "c:x", "back\\slash", "a?b", "\xf6"}) {
    CHAR szLiteral[64];
    ASSERT_TRUE(InfoZip_LiteralName(name, NAME_MEMBER, szLiteral, sizeof szLiteral)) << name;
    std::string spelled;
    EXPECT_TRUE(SpelledMemberName(szLiteral, spelled)) << szLiteral;
    EXPECT_EQ(spelled, name);
  }
  std::string spelled;
  // "a?b" passes above in the form the writer gives it; here its bare "?" makes it a pattern.
  // "[ab]c" is one because its bracket does not close after one character.
  for (const char* pattern : {"*.txt", "a?b", "[ab]c"})
    EXPECT_FALSE(SpelledMemberName(pattern, spelled)) << pattern;
}
