// The lines of LH's listing: a header, a rule of dashed columns, one line a
// member with its name last and whole, a closing rule and the totals.
#pragma once

#include <cstdint>
#include <string>

namespace lh {

std::string ListingHeader();  // the column titles and the opening rule
std::string ListingRule();    // the closing rule

struct ListedMember {
  uint64_t size = 0;
  uint64_t packed = 0;
  std::string method;
  int64_t mtime = 0;
  std::string name;
};
// Every column is one word of its own, whatever the sizes (up to 2^64 - 1):
// the reader counts words up to the name.
std::string MemberLine(const ListedMember& member);
std::string TotalsLine(uint64_t size, uint64_t packed, uint64_t members);

// A member name on one listing line: a line end or other control character
// in a name would let an archive forge lines of the listing.
std::string Printable(std::string text);

}  // namespace lh
