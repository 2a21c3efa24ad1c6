// The -vb listing. Its shape is a contract with the front end's parser: a
// header whose rule holds "------  ------", one line per member with the
// name last, a closing rule that begins with dashes, then the totals. Member
// lines begin with a blank-padded number, so none can pass for a rule, and
// the archive comment is never printed, so nothing in it can either. The
// name starts in column 59 while sizes stay below a gigabyte.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "../core/zipformat.h"
#include "../core/report.h"
#include "zipper.h"
#include "hostlookup.h"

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

// The listing goes out in large writes: a line at a time, stdio would
// format and copy each field on its own.
class Output {
 public:
  ~Output() { Flush(); }
  std::string& Text() { return text_; }
  void EndLine() {
    text_ += '\n';
    if (text_.size() >= kFlushAt) Flush();
  }
  void Flush() {
    std::fwrite(text_.data(), 1, text_.size(), stdout);
    text_.clear();
  }

 private:
  static constexpr size_t kFlushAt = 1 << 18;
  std::string text_;
};

// printf's "%*u": right-aligned in width, wider when the digits need it.
void AppendNumber(std::string& out, uint64_t value, size_t width, char pad = ' ') {
  char digits[24];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  if (n < width) out.append(width - n, pad);
  while (n) out += digits[--n];
}

void AppendHex8(std::string& out, uint32_t value) {
  static const char kHex[] = "0123456789abcdef";
  for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 15];
}

// "%-*s" and "%*s".
void AppendLeft(std::string& out, const char* text, size_t width) {
  size_t n = std::strlen(text);
  out.append(text, n);
  if (n < width) out.append(width - n, ' ');
}
void AppendRight(std::string& out, const char* text, size_t width) {
  size_t n = std::strlen(text);
  if (n < width) out.append(width - n, ' ');
  out.append(text, n);
}

// The member line up to its name: "%9u  %-6s %9u %4s %02u-%02u-%02u %02u:%02u %08x  ".
void AppendMemberHead(std::string& out, const CentralEntry& entry) {
  char method[16], ratio[16];
  int saved = Ratio(entry.size, entry.packed);
  char* p = ratio + sizeof ratio;
  *--p = '\0';
  *--p = '%';
  unsigned magnitude = static_cast<unsigned>(saved < 0 ? -saved : saved);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (saved < 0) *--p = '-';
  AppendNumber(out, entry.size, 9);
  out += "  ";
  AppendLeft(out, MethodName(entry.method, method, sizeof method), 6);
  out += ' ';
  AppendNumber(out, entry.packed, 9);
  out += ' ';
  AppendRight(out, p, 4);
  out += ' ';
  AppendNumber(out, (entry.dosDate >> 5) & 0x0fu, 2, '0');
  out += '-';
  AppendNumber(out, entry.dosDate & 0x1fu, 2, '0');
  out += '-';
  AppendNumber(out, (((entry.dosDate >> 9) & 0x7fu) + 80) % 100, 2, '0');
  out += ' ';
  AppendNumber(out, (entry.dosTime >> 11) & 0x1fu, 2, '0');
  out += ':';
  AppendNumber(out, (entry.dosTime >> 5) & 0x3fu, 2, '0');
  out += ' ';
  AppendHex8(out, entry.crc);
  out += "  ";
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
  std::string path = dosrules::LookUpHostPath(archive);
  bool missing = access(path.c_str(), F_OK) != 0;
  if (missing || !reader.Open(path)) {
    Say((missing ? "cannot find archive " : "not a usable ZIP archive: ") + Printable(archive) +
        " (" + (missing ? std::string("no such file") : reader.error()) + ")");
    return kExitBadArchive;
  }
  CentralEntry entry;
  uint64_t count = 0;
  reader.DecodeNames(false);
  while (reader.Next(entry)) ++count;
  reader.DecodeNames(true);
  if (!reader.error().empty()) {
    Say("not a usable ZIP archive: " + Printable(archive) + " (" + reader.error() + ")");
    return kExitBadArchive;
  }
  reader.Rewind();

  uint64_t totalSize = 0, totalPacked = 0;
  Output out;
  std::string& text = out.Text();
  text += kHeading;
  out.EndLine();
  text += kOpeningRule;
  out.EndLine();
  while (reader.Next(entry)) {
    AppendMemberHead(text, entry);
    AppendPrintable(text, entry.name);
    out.EndLine();
    totalSize += entry.size;
    totalPacked += entry.packed;
  }
  text += kClosingRule;
  out.EndLine();
  char head[160], ratio[16];
  std::snprintf(ratio, sizeof ratio, "%d%%", Ratio(totalSize, totalPacked));
  std::snprintf(head, sizeof head, "%9" PRIu64 "         %9" PRIu64 " %4s%26s%" PRIu64 " file%s",
                totalSize, totalPacked, ratio, "", count, count == 1 ? "" : "s");
  text += head;
  out.EndLine();
  out.Flush();
  // After the totals, where no reader of the listing takes it for a member.
  if (!reader.notes().empty()) Say(reader.notes().Line());
  std::fflush(stdout);
  return kExitOk;
}

}  // namespace standin
