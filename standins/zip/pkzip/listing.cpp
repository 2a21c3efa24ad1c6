// The -vb listing. Its shape is a contract with the front end's parser: a
// header whose rule holds "------  ------", one line per member with the
// name last, a closing rule that begins with dashes, then the totals. Member
// lines begin with a blank-padded number, so none can pass for a rule, and
// the archive comment is never printed, so nothing in it can either. The
// name starts in column 59 while sizes stay below a gigabyte.
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "../core/archive.h"
#include "../core/report.h"
#include "zipper.h"

namespace standin {
namespace {

const char* MethodName(zip_uint16_t method, char* buffer, size_t size) {
  switch (method) {
    case ZIP_CM_STORE: return "Stored";
    case ZIP_CM_SHRINK: return "Shrunk";
    case ZIP_CM_REDUCE_1: case ZIP_CM_REDUCE_2: case ZIP_CM_REDUCE_3: case ZIP_CM_REDUCE_4:
      return "Reduce";
    case ZIP_CM_IMPLODE: return "Implod";
    case ZIP_CM_DEFLATE: return "Deflat";
    case ZIP_CM_DEFLATE64: return "Defl64";
    case ZIP_CM_BZIP2: return "BZip2";
    case ZIP_CM_LZMA: return "LZMA";
    case ZIP_CM_XZ: return "XZ";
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

int ListArchive(const std::string& archive) {
  OpenedArchive opened = OpenForReading(archive);
  if (!opened.zip) {
    Say((opened.missing ? "cannot find archive " : "not a usable ZIP archive: ") +
        Printable(archive) + " (" + opened.error + ")");
    return kExitBadArchive;
  }
  zip_int64_t count = zip_get_num_entries(opened.zip, 0);
  uint64_t totalSize = 0, totalPacked = 0;
  {
    Line(kHeading);
    Line(kOpeningRule);
    std::string line;
    char head[160], method[16], ratio[16];
    for (zip_int64_t i = 0; i < count; ++i) {
      zip_stat_t st;
      if (zip_stat_index(opened.zip, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
      struct tm tm {};
      time_t when = (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
      localtime_r(&when, &tm);
      std::snprintf(ratio, sizeof ratio, "%d%%", Ratio(st.size, st.comp_size));
      std::snprintf(head, sizeof head,
                    "%9" PRIu64 "  %-6s %9" PRIu64 " %4s %02d-%02d-%02d %02d:%02d %08" PRIx32 "  ",
                    static_cast<uint64_t>(st.size),
                    MethodName(st.comp_method, method, sizeof method),
                    static_cast<uint64_t>(st.comp_size), ratio, tm.tm_mon + 1, tm.tm_mday,
                    tm.tm_year % 100, tm.tm_hour, tm.tm_min, static_cast<uint32_t>(st.crc));
      line = head;
      line += Printable(st.name ? st.name : "");
      Line(line);
      totalSize += st.size;
      totalPacked += st.comp_size;
    }
    Line(kClosingRule);
    std::snprintf(ratio, sizeof ratio, "%d%%", Ratio(totalSize, totalPacked));
    std::snprintf(head, sizeof head, "%9" PRIu64 "         %9" PRIu64 " %4s%26s%" PRId64 " file%s",
                  totalSize, totalPacked, ratio, "", static_cast<int64_t>(count),
                  count == 1 ? "" : "s");
    Line(head);
    std::fflush(stdout);
  }
  zip_discard(opened.zip);
  return kExitOk;
}

}  // namespace standin
