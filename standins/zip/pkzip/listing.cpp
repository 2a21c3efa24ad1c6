// The -vb listing. Its shape is a contract with the front end's parser: a
// header whose rule holds "------  ------", one line per member with the
// name last, a closing rule that begins with dashes, then the totals. Member
// lines begin with a blank-padded number, so none can pass for a rule, and
// the archive comment is never printed, so nothing in it can either. The
// name starts in column 59 while sizes stay below a gigabyte.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "../core/hostpath.h"
#include "../core/zipformat.h"
#include "../core/report.h"
#include "zipper.h"

namespace standin {
namespace {

const char* MethodName(uint16_t method, char* buffer, size_t size) {
  switch (method) {
    case 0: return "Stored";
    case 1: return "Shrunk";
    case 2: case 3: case 4: case 5: return "Reduce";
    case 6: return "Implod";
    case 8: return "Deflat";
    case 9: return "Defl64";
    case 12: return "BZip2";
    case 14: return "LZMA";
    case 93: return "Zstd";
    case 95: return "XZ";
    default:
      std::snprintf(buffer, size, "Unk%03u", static_cast<unsigned>(method % 1000));
      return buffer;
  }
}

// Percentage saved, as DOS archivers print it (negative when it grew).
int Ratio(uint64_t size, uint64_t packed) {
  if (size == 0) return 0;
  double saved = (static_cast<double>(size) - static_cast<double>(packed)) * 100.0 /
                 static_cast<double>(size);
  return static_cast<int>(saved < 0 ? saved - 0.5 : saved + 0.5);
}

void Line(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

// Column headings and rules, built from the same widths as the member lines.
const std::string kHeading = std::string("   Length") + "  " + "Method" + " " + "     Size" + " " +
                             " Pct" + " " + "  Date  " + " " + " Time" + " " + " CRC-32 " + "  " +
                             "Name";
const std::string kOpeningRule = std::string("---------") + "  " + "------" + " " + "---------" +
                                 " " + "----" + " " + "--------" + " " + "-----" + " " +
                                 "--------" + "  " + "----";
const std::string kClosingRule = std::string("---------") + "  " + "      " + " " + "---------" +
                                 " " + "----" + std::string(26, ' ') + "-------";

}  // namespace

// The whole directory is read once before anything is printed, so a
// damaged archive prints its one line of refusal and no half listing; then
// it streams through again for the lines, never held in memory.
int ListArchive(const std::string& archive) {
  ZipReader reader;
  std::string path = ResolveCase(archive);
  bool missing = access(path.c_str(), F_OK) != 0;
  if (missing || !reader.Open(path)) {
    Say((missing ? "cannot find archive " : "not a usable ZIP archive: ") + Printable(archive) +
        " (" + (missing ? std::string("no such file") : reader.error()) + ")");
    return kExitBadArchive;
  }
  CentralEntry entry;
  uint64_t count = 0;
  while (reader.Next(entry)) ++count;
  if (!reader.error().empty()) {
    Say("not a usable ZIP archive: " + Printable(archive) + " (" + reader.error() + ")");
    return kExitBadArchive;
  }
  reader.Rewind();

  uint64_t totalSize = 0, totalPacked = 0;
  Line(kHeading);
  Line(kOpeningRule);
  std::string line;
  char head[160], method[16], ratio[16];
  while (reader.Next(entry)) {
    std::snprintf(ratio, sizeof ratio, "%d%%", Ratio(entry.size, entry.packed));
    std::snprintf(head, sizeof head,
                  "%9" PRIu64 "  %-6s %9" PRIu64 " %4s %02u-%02u-%02u %02u:%02u %08" PRIx32 "  ",
                  entry.size, MethodName(entry.method, method, sizeof method), entry.packed, ratio,
                  (entry.dosDate >> 5) & 0x0fu, entry.dosDate & 0x1fu,
                  (((entry.dosDate >> 9) & 0x7fu) + 80) % 100, (entry.dosTime >> 11) & 0x1fu,
                  (entry.dosTime >> 5) & 0x3fu, entry.crc);
    line = head;
    line += Printable(entry.name);
    Line(line);
    totalSize += entry.size;
    totalPacked += entry.packed;
  }
  Line(kClosingRule);
  std::snprintf(ratio, sizeof ratio, "%d%%", Ratio(totalSize, totalPacked));
  std::snprintf(head, sizeof head, "%9" PRIu64 "         %9" PRIu64 " %4s%26s%" PRIu64 " file%s",
                totalSize, totalPacked, ratio, "", count, count == 1 ? "" : "s");
  Line(head);
  // After the totals, where no reader of the listing takes it for a member.
  if (!reader.notes().empty()) Say(reader.notes().Line());
  std::fflush(stdout);
  return kExitOk;
}

}  // namespace standin
