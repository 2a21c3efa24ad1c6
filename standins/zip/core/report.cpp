/*
 * Writes one-line messages to standard output and converts names to and from a form that fits on
 * such a line. AppendPrintable copies a name unchanged unless NeedsEscapes finds a reason not to,
 * and ReadShownName reverses the escaping. The program name is shared state: lines begin with
 * "standin" until SetProgramName replaces it.
 */
#include "report.h"

#include <cstdio>
#include <string>

namespace standin {
namespace {
std::string g_program = "standin";
}  // namespace

void SetProgramName(std::string_view name) { g_program = name; }

void Say(std::string_view text) {
  std::fflush(stdout);
  std::string line = g_program;
  line += ": ";
  line += text;
  line += '\n';
  // The line is assembled first so that it goes out in a single fwrite, and the flush after it
  // gets it out even if the process then ends without stdio's cleanup.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

namespace {

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsEscapeAt(std::string_view text, size_t i) {
  return text[i] == '^' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
         HexValue(text[i + 2]) >= 0;
}

bool NeedsEscapes(std::string_view text) {
  if (text.empty()) return false;
  if (text.front() == ' ' || text.back() == ' ') return true;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char u = static_cast<unsigned char>(text[i]);
    if (u >= 0x20 && u != 0x7f && u != '^') continue;  // the common case
    // "a^b" can stay as it is, but "a^41" has to be shown as "a^5E41", since it would otherwise
    // read back as "aA".
    if (IsControl(text[i]) || IsEscapeAt(text, i)) return true;
  }
  return false;
}

}  // namespace

void AppendPrintable(std::string& out, std::string_view text) {
  if (!NeedsEscapes(text)) {
    out.append(text);
    return;
  }
  static const char kHex[] = "0123456789ABCDEF";
  size_t firstInner = text.find_first_not_of(' ');
  size_t lastInner = text.find_last_not_of(' ');
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // In a name made only of blanks both searches return npos, so every blank counts as an edge
    // and is escaped.
    bool edgeBlank = c == ' ' && (i < firstInner || i > lastInner ||
                                  lastInner == std::string_view::npos);
    if (IsControl(c) || c == '^' || edgeBlank) {
      unsigned char u = static_cast<unsigned char>(c);
      out += '^';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
}

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  AppendPrintable(out, text);
  return out;
}

bool ReadShownName(std::string_view shown, std::string& name) {
  bool any = false;
  name.clear();
  for (size_t i = 0; i < shown.size(); ++i) {
    if (IsEscapeAt(shown, i)) {
      name += static_cast<char>(HexValue(shown[i + 1]) * 16 + HexValue(shown[i + 2]));
      // Skipping both digits keeps a decoded '^' from being looked at again: "^5E41" gives "^41",
      // not "A".
      i += 2;
      any = true;
    } else {
      name += shown[i];
    }
  }
  return any;
}

}  // namespace standin
