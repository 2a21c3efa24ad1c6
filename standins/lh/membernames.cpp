/*
 * Turns the name bytes of member headers into UTF-8 and finds ".." parts in stored paths.
 * StoredNamesOf walks a raw header and keeps the file and directory bytes undecoded, converting
 * only the UTF-16 forms through Utf8FromUtf16. ArchiveReader::Describe prefers those forms, sends
 * other names through Utf8Name, and gives ClimbsUp the undecoded bytes, where 0xFF still separates
 * parts. The functions share no state.
 */
#include "membernames.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace lh {
namespace {

// Makes no range check: callers pass single bytes or code points already cleared of surrogates.
void PutUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t follow = 0;
    // C0 and C1 are refused because they could only begin overlong forms of ASCII.
    if (c >= 0xC2 && c < 0xE0) follow = 1;
    else if (c >= 0xE0 && c < 0xF0) follow = 2;
    else if (c >= 0xF0 && c < 0xF5) follow = 3;
    else if (c >= 0x80) return false;
    if (i + follow >= s.size() && follow > 0) return false;
    for (size_t k = 1; k <= follow; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += follow + 1;
  }
  return true;
}

bool FromShiftJis(const std::string& s, std::string* out) {
  iconv_t cd = ::iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Four output bytes for each input byte leave room for half-width katakana, which grow from one
  // byte to three.
  std::vector<char> in(s.begin(), s.end()), buf(s.size() * 4 + 16);
  char* ip = in.data();
  size_t il = in.size();
  char* op = buf.data();
  size_t ol = buf.size();
  bool ok = ::iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0;
  ::iconv_close(cd);
  if (ok) out->assign(buf.data(), static_cast<size_t>(op - buf.data()));
  return ok;
}

uint32_t Get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | (Get16(p + 2) << 16); }

}  // namespace

std::string Utf8Name(const std::string& stored) {
  // UTF-8 is tested first, since its bytes can often be read as Shift-JIS too. A lone E9 fails
  // both tests and becomes C3 A9.
  if (IsUtf8(stored)) return stored;
  std::string out;
  if (FromShiftJis(stored, &out) && IsUtf8(out)) return out;
  out.clear();
  for (unsigned char c : stored) PutUtf8(out, c);
  return out;
}

std::string Utf8FromUtf16(const uint8_t* data, size_t size) {
  std::string out;
  for (size_t i = 0; i + 1 < size; i += 2) {
    uint32_t u = Get16(data + i);
    if (u == 0) break;
    if (u == 0xFFFF || u == '\\') {
      out += '/';
      continue;
    }
    // A pair makes one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate
    // without its partner becomes U+FFFD, and the unit after it is decoded on its own.
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < size) {
      uint32_t low = Get16(data + i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        PutUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    if (u >= 0xD800 && u < 0xE000) u = 0xFFFD;
    PutUtf8(out, u);
  }
  return out;
}

StoredNames StoredNamesOf(const uint8_t* h, size_t size) {
  StoredNames names;
  if (size < 22) return names;
  const int level = h[20];
  size_t at = 0, sizeBytes = 2;
  if (level == 0 || level == 1) {
    size_t length = h[21];
    if (22 + length <= size) names.file.assign(reinterpret_cast<const char*>(h + 22), length);
    if (level == 0) return names;
    at = h[0];  // the base header's last two bytes: the first extended header's size
  } else if (level == 2) {
    at = 24;
  } else if (level == 3) {
    at = 28;
    sizeBytes = 4;
  } else {
    return names;
  }
  for (int guard = 0; guard < 256 && at + sizeBytes <= size; ++guard) {
    uint32_t next = sizeBytes == 2 ? Get16(h + at) : Get32(h + at);
    if (next == 0) break;
    const size_t start = at + sizeBytes;
    // The size counts the type byte, the data and the next size field, so a smaller value would
    // make length wrap below zero.
    if (next < 1 + sizeBytes || start + next > size) break;
    const uint8_t type = h[start];
    const uint8_t* data = h + start + 1;
    const size_t length = next - 1 - sizeBytes;
    switch (type) {
      case 0x01: names.file.assign(reinterpret_cast<const char*>(data), length); break;
      case 0x02: names.directory.assign(reinterpret_cast<const char*>(data), length); break;
      case 0x44:
        names.file16 = Utf8FromUtf16(data, length);
        // Set even when the decoded name is empty, so the caller can tell an empty field from an
        // absent one.
        names.hasFile16 = true;
        break;
      case 0x45:
        names.directory16 = Utf8FromUtf16(data, length);
        if (!names.directory16.empty() && names.directory16.back() != '/') names.directory16 += '/';
        names.hasDirectory16 = true;
        break;
    }
    // The next size field is this header's tail: with at = 24 and a size of 5, start is 26 and the
    // next field is at 29.
    at = start + next - sizeBytes;
  }
  return names;
}

bool ClimbsUp(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && path[end] != '/' && path[end] != '\\' && static_cast<unsigned char>(path[end]) != 0xFF)
      ++end;
    // Only a whole part counts: "a/../b" matches, "a..b" does not.
    if (end - start == 2 && path[start] == '.' && path[start + 1] == '.') return true;
    start = end + 1;
  }
  return false;
}

}  // namespace lh
