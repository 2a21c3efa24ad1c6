/*
 * Reads ZIP archives: finds the end record, walks the central directory entry by entry and unpacks
 * members with their CRC checked, with helpers for little-endian fields, DOS times and names. Open
 * must succeed first, since FindEnd sets the directory's place, size and count that the walk
 * depends on. Next streams entries through buffer_, while ReadData follows an entry to its local
 * header and data with positioned reads, so it does not disturb the walk. Damage that can be
 * worked around becomes a note; other failures end in error_ or the caller's why.
 */
#include "zipformat.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace standin {
namespace {

enum : uint32_t {
  kLocalSignature = 0x04034b50,
  kCentralSignature = 0x02014b50,
  kEndSignature = 0x06054b50,
  kZip64EndSignature = 0x06064b50,
  kZip64LocatorSignature = 0x07064b50,
  kDigitalSignature = 0x05054b50,
};
constexpr size_t kEndSize = 22, kCentralSize = 46, kLocalSize = 30;
// In a 32-bit size or offset this value means that the real one is in the Zip64 extra field. Put64
// also uses it as a mask for the low half.
constexpr uint32_t kMax32 = 0xffffffffu;

bool ReadAt(int fd, uint64_t at, char* into, size_t size) {
  while (size > 0) {
    ssize_t n = pread(fd, into, size, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    // End of file counts as failure too, so true means that every byte asked for was read. In that
    // case pread leaves errno alone.
    if (n <= 0) return false;
    into += n;
    at += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length: 0xC3 >> 5 is 6, so two bytes. A continuation byte
    // in this place fits no case and gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // Lead bytes below 0xC2 could only start an overlong form of an ASCII character.
    if (n == 0 || (n == 2 && c < 0xc2) || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
    i += n;
  }
  return true;
}

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

std::string FromCodePage437(std::string_view raw) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  // Without a converter the raw bytes are returned, so the member still has a name.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(raw);
  // A code page 437 character takes at most three bytes in UTF-8, so the output cannot run out of
  // room.
  std::string in(raw), out(raw.size() * 4 + 4, '\0');
  char* inp = in.data();
  char* outp = out.data();
  size_t inLeft = in.size(), outLeft = out.size();
  size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) return std::string(raw);
  out.resize(out.size() - outLeft);
  return out;
}

std::string CutAtNul(std::string_view s) { return std::string(s.substr(0, s.find('\0'))); }

}  // namespace

// The low byte goes first whatever the host's byte order: 0x1234 is appended as 34 12.
void Put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>(v >> 8);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xffff));
  Put16(out, static_cast<uint16_t>(v >> 16));
}
void Put64(std::string& out, uint64_t v) {
  Put32(out, static_cast<uint32_t>(v & kMax32));
  Put32(out, static_cast<uint32_t>(v >> 32));
}

int64_t CentralEntry::modified() const {
  struct tm tm {};
  // A DOS date counts years from 1980 and tm_year from 1900, hence the 80. For 0x5821 the three
  // fields are 44, 1 and 1: 1 January 2024.
  tm.tm_year = ((dosDate >> 9) & 0x7f) + 80;
  tm.tm_mon = ((dosDate >> 5) & 0x0f) - 1;
  tm.tm_mday = dosDate & 0x1f;
  tm.tm_hour = (dosTime >> 11) & 0x1f;
  tm.tm_min = (dosTime >> 5) & 0x3f;
  tm.tm_sec = (dosTime & 0x1f) * 2;
  // A DOS time is local time with no word on daylight saving, so mktime is left to work that out.
  tm.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&tm));
}

void ToDosTime(int64_t when, uint16_t& dosTime, uint16_t& dosDate) {
  time_t t = static_cast<time_t>(when);
  struct tm tm {};
  localtime_r(&t, &tm);
  if (tm.tm_year < 80) {
    dosTime = 0;
    dosDate = (1 << 5) | 1;  // 1980-01-01, the first day a DOS date can hold
    return;
  }
  // Seconds are stored halved, so an odd one is lost: 12:30:45 reads back as 12:30:44.
  dosTime = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  dosDate = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

std::string Notes::Line() const {
  std::string line;
  // Two notes read "note: a; b"; without any, the line is empty.
  for (const std::string& note : notes_) line += (line.empty() ? "note: " : "; ") + note;
  return line;
}

bool ForEachExtra(std::string_view extra,
                  const std::function<void(uint16_t id, std::string_view data)>& visit) {
  size_t pos = 0;
  while (pos + 4 <= extra.size()) {
    uint16_t id = Get16(extra.data() + pos), length = Get16(extra.data() + pos + 2);
    // A length that runs past the end stops the walk, but the fields before it have already been
    // visited.
    if (pos + 4 + length > extra.size()) return false;
    visit(id, extra.substr(pos + 4, length));
    pos += 4 + length;
  }
  // One to three bytes left over cannot hold an id and a length, and make the result false.
  return pos == extra.size();
}

namespace {

// The common case without a copy to spare: a name stored as UTF-8 or ASCII
// (most are) is taken as it is, into storage the caller reuses.
bool DecodePlainName(std::string_view raw, uint16_t flags, std::string_view extra,
                     std::string& name) {
  std::string_view cut = raw.substr(0, raw.find('\0'));
  if (!(flags & kFlagUtf8)) {
    if (!IsAscii(cut)) return false;
    bool unicodeField = false;
    ForEachExtra(extra, [&](uint16_t id, std::string_view) { unicodeField |= id == 0x7075; });
    // A Unicode path field may replace even a plain ASCII name, so the choice is left to
    // DecodeName.
    if (unicodeField) return false;
  }
  name.assign(cut);
  return true;
}

}  // namespace

void DecodeNameInto(std::string_view raw, uint16_t flags, std::string_view extra,
                    std::string& name) {
  if (!DecodePlainName(raw, flags, extra, name)) name = DecodeName(raw, flags, extra);
}

// The sources are tried in order: the UTF-8 flag, a matching Unicode path field, bytes that are
// valid UTF-8 anyway, and last code page 437, which gives a meaning to any high byte and so must
// not come earlier.
std::string DecodeName(std::string_view raw, uint16_t flags, std::string_view extra) {
  if (flags & kFlagUtf8) return CutAtNul(raw);
  std::string unicode;
  ForEachExtra(extra, [&](uint16_t id, std::string_view data) {
    // InfoZIP's Unicode path: version 1, the CRC of the stored name, UTF-8.
    if (id != 0x7075 || data.size() < 5 || data[0] != 1) return;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uInt>(raw.size()));
    // The CRC ties the field to the stored name it was made for. If a tool renamed the member and
    // left the field behind, the field is ignored.
    if (Get32(data.data() + 1) == static_cast<uint32_t>(crc) && IsValidUtf8(data.substr(5)))
      unicode = CutAtNul(data.substr(5));
  });
  if (!unicode.empty()) return unicode;
  std::string cut = CutAtNul(raw);
  if (IsAscii(cut) || IsValidUtf8(cut)) return cut;
  return FromCodePage437(cut);
}

ZipReader::~ZipReader() {
  if (fd_ >= 0) close(fd_);
}

bool ZipReader::Open(const std::string& path) {
  fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = "not a file";
    return false;
  }
  fileSize_ = static_cast<uint64_t>(st.st_size);
  if (!FindEnd()) return false;
  Rewind();
  return true;
}

bool ZipReader::FindEnd() {
  if (fileSize_ < kEndSize) {
    error_ = "too short to be a ZIP archive";
    return false;
  }
  // The comment's length is a 16-bit field, so the end record starts within the last 65557 bytes.
  uint64_t tailLength = fileSize_ < 65535 + kEndSize ? fileSize_ : 65535 + kEndSize;
  uint64_t base = fileSize_ - tailLength;
  std::vector<char> tail(tailLength);
  if (!ReadAt(fd_, base, tail.data(), tailLength)) {
    error_ = std::strerror(errno ? errno : EIO);
    return false;
  }
  bool anyEnd = false;
  // The search runs from the end towards the front. The signature's bytes may also occur inside a
  // comment, so a candidate that fails the checks below is passed over.
  for (int64_t i = static_cast<int64_t>(tailLength - kEndSize); i >= 0; --i) {
    const char* e = tail.data() + i;
    if (Get32(e) != kEndSignature) continue;
    anyEnd = true;
    uint64_t endPos = base + static_cast<uint64_t>(i);
    uint32_t disk = Get16(e + 4), cdDisk = Get16(e + 6);
    uint64_t count = Get16(e + 10), cdSize = Get32(e + 12), cdOffset = Get32(e + 16);
    uint64_t commentLength = Get16(e + 20);
    uint64_t cdEnd = endPos;
    char locator[20];
    if (endPos >= 20 && ReadAt(fd_, endPos - 20, locator, 20) && Get32(locator) == kZip64LocatorSignature) {
      // The Zip64 end record: where the locator says, or right before the
      // locator when data stands in front of the archive.
      char rec[56];
      uint64_t at = Get64(locator + 8);
      bool found = ReadAt(fd_, at, rec, 56) && Get32(rec) == kZip64EndSignature;
      // 76 is the 20-byte locator plus the 56-byte Zip64 record in front of it.
      if (!found && endPos >= 76) {
        at = endPos - 20 - 56;
        found = ReadAt(fd_, at, rec, 56) && Get32(rec) == kZip64EndSignature;
      }
      if (found) {
        disk = Get32(rec + 16);
        cdDisk = Get32(rec + 20);
        count = Get64(rec + 32);
        cdSize = Get64(rec + 40);
        cdOffset = Get64(rec + 48);
        // The directory now has to end where the Zip64 record begins, not at the ordinary end
        // record.
        cdEnd = at;
      }
    }
    // The first test keeps the subtraction in the second from wrapping around.
    if (cdSize > cdEnd || cdOffset > cdEnd - cdSize) continue;  // not the real end record
    // Data in front of the archive shifts everything behind it. With cdEnd 1500, cdOffset 900 and
    // cdSize 100, lead is 500 and the directory is looked for at 1400.
    uint64_t lead = cdEnd - (cdOffset + cdSize);
    char sig[4];
    bool cdThere = count == 0 || cdSize == 0 ||
                   (ReadAt(fd_, cdOffset + lead, sig, 4) && Get32(sig) == kCentralSignature);
    if (!cdThere && lead > 0 && ReadAt(fd_, cdOffset, sig, 4) && Get32(sig) == kCentralSignature) {
      lead = 0;  // the directory was shortened, not moved
      cdThere = true;
    }
    if (!cdThere) continue;
    lead_ = lead;
    count_ = count;
    cdStart_ = cdOffset + lead;
    cdSize_ = cdSize;
    uint64_t commentThere = fileSize_ - endPos - kEndSize;
    comment_.assign(e + kEndSize, commentLength < commentThere ? commentLength : commentThere);
    if (endPos + kEndSize + commentLength > fileSize_)
      notes_.Add("the archive comment's length runs past the end of the file");
    if (disk != 0 || cdDisk != 0)
      notes_.Add("the end record names disk " + std::to_string(disk != 0 ? disk : cdDisk) +
                 ", but the whole archive is in this file");
    return true;
  }
  error_ = anyEnd ? "the central directory is not where the end record says"
                  : "no end of central directory record";
  return false;
}

// Stays one entry ahead, because an entry's span ends where the next one starts, or at the central
// directory for the last. An error met while reading ahead stays in error_ and comes to light when
// the following call returns false. A call to Next in between would skip an entry, since one is
// already held in ahead_.
bool ZipReader::NextWithSpan(CentralEntry& entry, uint64_t& spanEnd) {
  if (!primed_) {
    haveAhead_ = Next(ahead_);
    primed_ = true;
  }
  if (!haveAhead_) return false;
  // The swap also hands the caller's old strings to ahead_, whose next read can reuse their
  // storage.
  std::swap(entry, ahead_);
  haveAhead_ = Next(ahead_);
  spanEnd = haveAhead_ ? ahead_.offset : cdStart_;
  return true;
}

void ZipReader::Rewind() {
  primed_ = haveAhead_ = false;
  pos_ = cdStart_;
  seen_ = 0;
  // Fill takes the unread bytes of buffer_ to be those at pos_ in the file, so the two must be
  // reset together.
  buffer_.clear();
  bufferPos_ = 0;
}

// Makes at least `need` unread bytes available at bufferPos_, or returns false at the end of the
// file or on a read error. Used bytes are dropped and the buffer may grow, so pointers into it do
// not outlive a call.
bool ZipReader::Fill(size_t need) {
  size_t have = buffer_.size() - bufferPos_;
  if (have >= need) return true;
  buffer_.erase(0, bufferPos_);
  bufferPos_ = 0;
  uint64_t readFrom = pos_ + have;
  if (readFrom >= fileSize_) return false;
  // Reading at least 256 KiB at a time spares a system call for each small entry.
  size_t want = need - have < (1u << 18) ? (1u << 18) : need - have;
  if (want > fileSize_ - readFrom) want = static_cast<size_t>(fileSize_ - readFrom);
  size_t old = buffer_.size();
  buffer_.resize(old + want);
  if (!ReadAt(fd_, readFrom, buffer_.data() + old, want)) {
    // Back to the old size, or the bytes added by resize would pass for data from the file.
    buffer_.resize(old);
    return false;
  }
  return buffer_.size() - bufferPos_ >= need;
}

bool ZipReader::Next(CentralEntry& e) {
  error_.clear();
  uint64_t cdEnd = cdStart_ + cdSize_;
  auto finish = [&]() {
    // A count of 0xffff may only mean that the real number did not fit its 16-bit field, so no
    // mismatch is noted for it.
    if (seen_ != count_ && count_ != 0xffff)
      notes_.Add("the end record counts " + std::to_string(count_) +
                 " members, the central directory holds " + std::to_string(seen_));
    return false;
  };
  // Running out of bytes is an error only while members and directory bytes are both still due;
  // otherwise the walk ends normally.
  if (!Fill(4)) return seen_ < count_ && pos_ < cdEnd ? (error_ = "the central directory is cut short", false) : finish();
  uint32_t sig = Get32(buffer_.data() + bufferPos_);
  if (sig != kCentralSignature) {
    // Unknown bytes end the walk once the promised count is reached and are damage before that.
    // Entries beyond the count are still returned, and finish notes the difference.
    if (sig == kDigitalSignature || sig == kZip64EndSignature || sig == kEndSignature || seen_ >= count_)
      return finish();
    error_ = "damaged central directory at member " + std::to_string(seen_ + 1);
    return false;
  }
  if (!Fill(kCentralSize)) {
    error_ = "the central directory is cut short";
    return false;
  }
  const char* h = buffer_.data() + bufferPos_;
  uint16_t n = Get16(h + 28), m = Get16(h + 30), k = Get16(h + 32);
  if (!Fill(kCentralSize + n + m + k)) {
    error_ = "the central directory is cut short";
    return false;
  }
  // The second Fill may have moved the buffer, so the header pointer is taken anew.
  h = buffer_.data() + bufferPos_;
  e.index = seen_;
  e.madeBy = Get16(h + 4);
  e.needed = Get16(h + 6);
  e.flags = Get16(h + 8);
  e.method = Get16(h + 10);
  e.dosTime = Get16(h + 12);
  e.dosDate = Get16(h + 14);
  e.crc = Get32(h + 16);
  e.packed = Get32(h + 20);
  e.size = Get32(h + 24);
  uint32_t disk = Get16(h + 34);
  e.internal = Get16(h + 36);
  e.external = Get32(h + 38);
  e.offset = Get32(h + 42);
  e.rawName.assign(h + kCentralSize, n);
  e.extra.assign(h + kCentralSize + n, m);
  e.comment.assign(h + kCentralSize + n + m, k);
  e.zip64 = false;
  bool filled = ForEachExtra(e.extra, [&](uint16_t id, std::string_view data) {
    if (id != 0x0001) return;
    size_t at = 0;
    auto take = [&](uint64_t& field) {
      if (at + 8 <= data.size()) {
        field = Get64(data.data() + at);
        e.zip64 = true;
      }
      at += 8;
    };
    // The Zip64 field holds just the values whose 32-bit fields are full, in this order. If only
    // the offset is, it stands in the first eight bytes.
    if (e.size == kMax32) take(e.size);
    if (e.packed == kMax32) take(e.packed);
    if (e.offset == kMax32) take(e.offset);
    if (disk == 0xffff && at + 4 <= data.size()) disk = Get32(data.data() + at);
  });
  if (!filled) notes_.Add("extra fields that do not fill their declared length");
  (void)disk;  // a member on "another disk" of a complete archive is read from this one
  // Stored offsets count from the archive's own start; lead_ makes them file positions. It must be
  // added after the Zip64 value has been taken, which would otherwise overwrite the sum.
  e.offset += lead_;
  if (decodeNames_) DecodeNameInto(e.rawName, e.flags, e.extra, e.name);
  bufferPos_ += kCentralSize + n + m + k;
  pos_ += kCentralSize + n + m + k;
  ++seen_;
  return true;
}

// The local name and extra field may differ in length from the central ones, so only the local
// header tells where the data starts. 0 can mean failure because data never starts before byte 30.
uint64_t ZipReader::DataStart(const CentralEntry& e, CentralEntry& local, std::string& why) {
  char h[kLocalSize];
  if (e.offset + kLocalSize > fileSize_ || !ReadAt(fd_, e.offset, h, kLocalSize) ||
      Get32(h) != kLocalSignature) {
    why = "no local header where the central directory says";
    return 0;
  }
  local.flags = Get16(h + 6);
  local.method = Get16(h + 8);
  local.crc = Get32(h + 14);
  local.packed = Get32(h + 18);
  local.size = Get32(h + 22);
  uint16_t n = Get16(h + 26), m = Get16(h + 28);
  uint64_t start = e.offset + kLocalSize + n + m;
  if (start > fileSize_) {
    why = "the local header runs past the end of the file";
    return 0;
  }
  if (local.size == kMax32 || local.packed == kMax32) {
    std::string extra(m, '\0');
    if (ReadAt(fd_, e.offset + kLocalSize + n, extra.data(), m))
      ForEachExtra(extra, [&](uint16_t id, std::string_view data) {
        if (id != 0x0001) return;
        // Both sizes are read from fixed places here, the unpacked one first, whichever of them is
        // full.
        if (data.size() >= 8 && local.size == kMax32) local.size = Get64(data.data());
        if (data.size() >= 16 && local.packed == kMax32) local.packed = Get64(data.data() + 8);
      });
  }
  return start;
}

bool ZipReader::TryRead(uint64_t start, uint16_t method, uint64_t packed, uint64_t size,
                        uint32_t crc, const Sink& sink, std::string& why) {
  // DataStart has checked that start is not past the end of the file, so the subtraction cannot
  // wrap.
  if (packed > fileSize_ - start) {
    why = "the data runs past the end of the file";
    return false;
  }
  std::vector<char> in(1 << 16), out(1 << 16);
  uLong sum = crc32(0, nullptr, 0);
  uint64_t total = 0, at = start, left = packed;
  if (method == kMethodStore) {
    while (left > 0) {
      size_t chunk = left < in.size() ? static_cast<size_t>(left) : in.size();
      if (!ReadAt(fd_, at, in.data(), chunk)) {
        why = "read error";
        return false;
      }
      sum = crc32(sum, reinterpret_cast<Bytef*>(in.data()), static_cast<uInt>(chunk));
      // The sink gets data before the CRC is known, so after a failure the caller has to discard
      // what was written.
      if (!sink(in.data(), chunk)) {
        why = "write error";
        return false;
      }
      at += chunk;
      left -= chunk;
      total += chunk;
    }
  } else {
    z_stream z{};
    // Negative window bits select raw deflate data, since a ZIP member has no zlib header.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
      why = "out of memory";
      return false;
    }
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
      if (z.avail_in == 0 && left > 0) {
        size_t chunk = left < in.size() ? static_cast<size_t>(left) : in.size();
        if (!ReadAt(fd_, at, in.data(), chunk)) break;
        at += chunk;
        left -= chunk;
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = static_cast<uInt>(chunk);
      }
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = static_cast<uInt>(out.size());
      rc = inflate(&z, Z_NO_FLUSH);
      // Z_BUF_ERROR only says that this round could make no progress; more input may still follow.
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) break;
      size_t produced = out.size() - z.avail_out;
      if (produced) {
        sum = crc32(sum, reinterpret_cast<Bytef*>(out.data()), static_cast<uInt>(produced));
        total += produced;
        if (!sink(out.data(), produced)) {
          inflateEnd(&z);
          why = "write error";
          return false;
        }
      }
      if (rc == Z_BUF_ERROR && produced == 0 && z.avail_in == 0 && left == 0) break;  // input ended early
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) {
      why = "bad compressed data";
      return false;
    }
  }
  // The length is checked along with the CRC, so stored data whose packed and unpacked sizes
  // differ fails here too.
  if (static_cast<uint32_t>(sum) != crc || total != size) {
    why = "CRC error";
    return false;
  }
  return true;
}

// Tries the central directory's figures first and the local header's only if they differ. Between
// two attempts, restart must throw away what the sink has received. When both fail, why keeps the
// first attempt's reason.
bool ZipReader::ReadData(const CentralEntry& e, const Sink& sink, const std::function<bool()>& restart,
                         std::string& why, bool& unsupported) {
  unsupported = false;
  CentralEntry local;
  uint64_t start = DataStart(e, local, why);
  if (start == 0) return false;
  struct Way { uint16_t method; uint64_t packed, size; uint32_t crc; };
  Way central{e.method, e.packed, e.size, e.crc};
  // With the descriptor flag set, sizes and CRC follow the data instead of standing in the local
  // header, so only the method is taken from there.
  Way fromLocal = (local.flags & kFlagDescriptor) ? Way{local.method, e.packed, e.size, e.crc}
                                                  : Way{local.method, local.packed, local.size, local.crc};
  bool differ = fromLocal.method != central.method || fromLocal.packed != central.packed ||
                fromLocal.size != central.size || fromLocal.crc != central.crc;
  auto known = [](uint16_t method) { return method == kMethodStore || method == kMethodDeflate; };
  std::string firstWhy;
  bool tried = false;
  if (known(central.method)) {
    tried = true;
    if (TryRead(start, central.method, central.packed, central.size, central.crc, sink, firstWhy)) return true;
  }
  if (differ && known(fromLocal.method)) {
    if (tried && !restart()) {
      why = "write error";
      return false;
    }
    std::string localWhy;
    if (TryRead(start, fromLocal.method, fromLocal.packed, fromLocal.size, fromLocal.crc, sink, localWhy)) {
      notes_.Add("central directory entries disagree with their local headers; "
                 "the local headers' data was taken, its CRC checks out");
      return true;
    }
    if (!tried) firstWhy = localWhy;
    tried = true;
  }
  // Reached untried only when neither header names a known method, so unsupported is never set for
  // damaged data.
  if (!tried) {
    unsupported = true;
    why = "compression method " + std::to_string(central.method) + " is not supported";
    return false;
  }
  why = firstWhy;
  return false;
}

}  // namespace standin
