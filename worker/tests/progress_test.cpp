// Counting the members an archiver has reported, and the status text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "progress.h"

namespace {

// The two flags live across the loop, so the lines must come in capture order, and a new call
// starts before the first rule.
ULONG Count(const std::vector<std::string>& lines, ProgressLines kind) {
  BOOL fInBody = FALSE, fBodyEnded = FALSE;
  ULONG c = 0;
  for (auto& line : lines) c += IsProgressLine(line.c_str(), kind, fInBody, fBodyEnded) ? 1 : 0;
  return c;
}

// Nine lines match: a listed verb in either case with a colon right behind it. "Archive:" and
// "caution:" are not listed verbs, "zip warning:" has a blank after its first word, and "2 files"
// starts with a digit.
TEST(Progress, MemberLinesOfEachArchiverAreCountedAndNothingElse) {
  // What the archivers print for an add, a delete and an extraction.
  EXPECT_EQ(Count({"    adding: a.txt", "  adding: b.txt (deflated 40%)", "updating: c",
                   "  deleting: d", "  inflating: e", " extracting: f", "   creating: dir/",
                   "Added: g", "Extracted: h", "Archive:  C:/A.zip", "zip warning: x: y",
                   "2 files stored in a.lzh", "caution: filename not matched:  q", ""},
                  LINES_REPORTED),
            9u);
  // A listing: the lines between its first two rules that begin with a size.
  EXPECT_EQ(Count({"Archive:  a.zip", " Length   Method    Size  Cmpr    Date    Time   CRC",
                   "--------  ------  ------- ---- ---------- ----- --------  ----",
                   "       3  Stored        3   0% 2026-12-26 00:52 ed6f7a7a  a.txt",
                   "  warning: something", "       3  Stored        3   0% 2026-12-26 a b",
                   "--------          -------  ---                            -------",
                   "       6                6   0%                            2 files"},
                  LINES_LISTED),
            2u);
  // The totals line also begins with 120, but it follows the second rule, so only A.TXT counts.
  EXPECT_EQ(Count({"-------- -------- ------ -------- ----- ----  --------",
                   "     120      200  60.0%     4f2a 26-12-21 23:00  A.TXT",
                   "-------- -------- ------ -------- ----- ----  --------",
                   "     120      200  60.0%          1 file"},
                  LINES_LISTED),
            1u);
}

// The cases sit at the edges: no comma at 999, two commas at 1234567, and 4294967295 of itself,
// where 100 times the count needs more than 32 bits. For 40000 of 100000 the share is 4000000 /
// 100000 = 40.
TEST(Progress, CountsAreGroupedByThousandsWithTheShareWhenKnown) {
  struct {
    ULONG cMembers, cExpected;
    const char* text;
  } cases[] = {
      {0, 0, "Adding files... 0"},          {999, 0, "Adding files... 999"},
      {1234, 0, "Adding files... 1,234"},   {1234567, 0, "Adding files... 1,234,567"},
      {40000, 100000, "Adding files... 40,000 (40%)"},
      {7, 3, "Adding files... 7"},  // more than expected: no share
      {4294967295u, 4294967295u, "Adding files... 4,294,967,295 (100%)"},
  };
  for (auto& c : cases) {
    char sz[64];
    FormatProgress(sz, sizeof sz, "Adding files...", c.cMembers, c.cExpected);
    EXPECT_STREQ(sz, c.text);
  }
}

}  // namespace
