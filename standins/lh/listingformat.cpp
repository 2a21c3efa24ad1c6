#include "listingformat.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

namespace lh {
namespace {

// Right-aligned under the rule's ten characters; a wider number still keeps
// a blank before it, so it never runs into the column to its left.
std::string SizeColumn(uint64_t value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%10" PRIu64, value);
  std::string column = buf;
  if (column[0] != ' ') column.insert(0, 1, ' ');
  return column;
}

std::string Ratio(uint64_t packed, uint64_t size) {
  char buf[40];
  if (size == 0) return "0.0%";
  std::snprintf(buf, sizeof buf, "%.1f%%", static_cast<double>(packed) * 100.0 / static_cast<double>(size));
  return buf;
}

// A word of its own column: a blank inside would shift the name.
std::string Word(const std::string& text) {
  std::string word = Printable(text);
  for (char& c : word)
    if (c == ' ') c = '?';
  return word.empty() ? "?" : word;
}

}  // namespace

std::string Printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

std::string ListingHeader() {
  return "  Original    Packed  Ratio  Method  Date        Time   Name\n"
         "  --------  --------  -----  ------  ----------  -----  ----\n";
}

std::string ListingRule() { return "  --------  --------  -----\n"; }

std::string MemberLine(const ListedMember& m) {
  time_t t = static_cast<time_t>(m.mtime);
  struct tm tm {};
  localtime_r(&t, &tm);
  char when[64];
  if (std::strftime(when, sizeof when, "%Y-%m-%d  %H:%M", &tm) == 0) std::snprintf(when, sizeof when, "0000-00-00  00:00");
  char ratio[48], method[48];
  std::snprintf(ratio, sizeof ratio, "%5s", Ratio(m.packed, m.size).c_str());
  std::snprintf(method, sizeof method, "%-6s", Word(m.method).c_str());
  return SizeColumn(m.size) + SizeColumn(m.packed) + "  " + ratio + "  " + method + "  " + when + "  " +
         Printable(m.name) + "\n";
}

std::string TotalsLine(uint64_t size, uint64_t packed, uint64_t members) {
  char ratio[48];
  std::snprintf(ratio, sizeof ratio, "%5s", Ratio(packed, size).c_str());
  return SizeColumn(size) + SizeColumn(packed) + "  " + ratio + "  " + std::to_string(members) + " member" +
         (members == 1 ? "" : "s") + "\n";
}

}  // namespace lh
