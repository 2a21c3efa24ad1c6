/*
 * Builds a ZIP archive by appending members to one descriptor while their directory entries
 * collect in a second, the spool. Begin opens both, CopyMember and AddFile may then alternate
 * freely, and Finish appends the spool and end records before renaming. Output waits either in
 * outBuffer_ or as a pending run of source bytes, and each is flushed before the other starts, so
 * bytes land in call order. offset_ counts waiting bytes too, which makes it the position the next
 * byte will have. A buffered write that fails sets failed_, which is not cleared again, so the
 * error surfaces in a later call that checks it.
 */
#include "zipwriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "archive.h"
#include "hostpath.h"
#include "tempfile.h"

namespace standin {
namespace {

// Doubles as the largest 32-bit value and as the marker for "the real value is in the Zip64
// field", so comparisons use >= and a size of exactly this value also goes to Zip64.
constexpr uint32_t kMax32 = 0xffffffffu;
constexpr size_t kFlushAt = 1 << 20;

std::string Errno() { return std::strerror(errno); }

// write may take only part of the data, so the loop goes on from where it stopped. A result of 0
// counts as failure, since retrying it could loop forever.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// May return fewer bytes than asked for; callers loop until 0, the end of the file. On -1 errno
// still holds the reason.
ssize_t ReadSome(int fd, char* into, size_t size) {
  for (;;) {
    ssize_t n = read(fd, into, size);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

bool IsAsciiName(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// The extra fields of an entry less its Zip64 field, which is written anew.
std::string WithoutZip64(const std::string& extra) {
  // Example: a Zip64 field of 12 bytes followed by another of 9 moves pos from 0 to 12 to 21, and
  // only the last 9 bytes are kept.
  std::string kept;
  size_t pos = 0;
  while (pos + 4 <= extra.size()) {
    uint16_t id = Get16(extra.data() + pos), length = Get16(extra.data() + pos + 2);
    // A field claiming more data than is left ends the walk with pos still at its header, so the
    // append below keeps it whole.
    if (pos + 4 + length > extra.size()) break;
    if (id != 0x0001) kept.append(extra, pos, 4 + length);
    pos += 4 + length;
  }
  kept.append(extra, pos, std::string::npos);  // a tail that is no whole field stays as it was
  return kept;
}

// Deflate's level as the general purpose flags tell it (bits 1 and 2).
uint16_t LevelFlags(int level) {
  if (level >= 8) return 2;  // maximum
  if (level == 2 || level == 3) return 4;  // fast
  if (level == 1) return 6;  // super fast
  // Levels 4 to 7 end here. Level 0 is stored, and AddFile sets these bits only for deflated
  // members.
  return 0;                  // normal
}

}  // namespace

ArchiveWriter::~ArchiveWriter() { Abandon(); }

// Each handle is reset once released, so this can run again from the destructor after Begin has
// already called it. After a successful Finish only the spool is left to close.
void ArchiveWriter::Abandon() {
  if (out_ >= 0) {
    close(out_);
    out_ = -1;
  }
  if (spool_ >= 0) {
    close(spool_);
    spool_ = -1;
  }
  if (!temp_.empty()) {
    unlink(temp_.c_str());
    ForgetTemporary(temp_);
    temp_.clear();
  }
}

bool ArchiveWriter::Begin(const std::string& archive, std::string& why) {
  archive_ = archive;
  struct stat old;
  if (stat(archive.c_str(), &old) == 0) {
    mode_ = old.st_mode & 07777;
  } else {
    // The mask can only be read by setting it, so the second call puts it back. A mask of 022
    // gives a new archive mode 0644.
    mode_t mask = umask(0);
    umask(mask);
    mode_ = 0666 & ~mask;
  }
  out_ = CreateTemporaryBeside(archive, temp_);
  if (out_ < 0) {
    why = Errno();
    return false;
  }
  std::string dir, last;
  SplitLast(archive, dir, last);
  spool_ = open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (spool_ < 0) {
    // No unnamed files here: a named one, removed at once.
    std::string name;
    spool_ = CreateTemporaryBeside(archive, name);
    if (spool_ >= 0) {
      unlink(name.c_str());
      ForgetTemporary(name);
    }
  }
  if (spool_ < 0) {
    // The reason is taken first because the calls in Abandon can change errno.
    why = Errno();
    Abandon();
    return false;
  }
  return true;
}

void ArchiveWriter::Write(const char* data, size_t size) {
  // The pending run precedes these bytes in the archive, so it must reach the file before anything
  // enters outBuffer_.
  if (pendingLength_ > 0) FlushPending();
  outBuffer_.append(data, size);
  offset_ += size;
  if (outBuffer_.size() >= kFlushAt) FlushOut();
}

void ArchiveWriter::Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }

bool ArchiveWriter::FlushOut() {
  // The buffer is emptied even on failure; failed_ carries the error on to callers, since Write
  // returns nothing.
  if (!outBuffer_.empty() && !WriteAll(out_, outBuffer_.data(), outBuffer_.size())) failed_ = true;
  outBuffer_.clear();
  return !failed_;
}

bool ArchiveWriter::FlushSpool() {
  if (!spoolBuffer_.empty() && !WriteAll(spool_, spoolBuffer_.data(), spoolBuffer_.size())) failed_ = true;
  spoolBuffer_.clear();
  return !failed_;
}

// Copies are gathered while they follow each other in the source.
void ArchiveWriter::CopyLater(int from, uint64_t at, uint64_t length) {
  // A run grows only if the new bytes start where it ends in the same file. With 100 bytes pending
  // from 500, a copy at 600 joins it, while one at 700 flushes it first.
  if (pendingLength_ > 0 && (from != pendingFd_ || at != pendingAt_ + pendingLength_)) FlushPending();
  if (pendingLength_ == 0) {
    FlushOut();
    pendingFd_ = from;
    pendingAt_ = at;
  }
  pendingLength_ += length;
  offset_ += length;
}

bool ArchiveWriter::FlushPending() {
  if (pendingLength_ == 0) return !failed_;
  uint64_t length = pendingLength_;
  pendingLength_ = 0;
  // CopyLater already added this length to offset_ and Copy adds it on success, so it is taken off
  // to be counted once.
  offset_ -= length;  // Copy counts it again
  if (!Copy(pendingFd_, pendingAt_, length)) failed_ = true;
  return !failed_;
}

// Copies bytes between files in the kernel where it can, else through a buffer.
bool ArchiveWriter::Copy(int from, uint64_t at, uint64_t length) {
  if (!FlushOut()) return false;
  off_t in = static_cast<off_t>(at);
  uint64_t left = length;
  while (left > 0) {
    // The call advances `in` itself and writes at out_'s own position. If it stops early, the loop
    // below carries on from the same `in` and `left`, so no byte is copied twice or skipped.
    ssize_t n = copy_file_range(from, &in, out_, nullptr, left, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    left -= static_cast<uint64_t>(n);
  }
  std::vector<char> buffer;
  while (left > 0) {
    if (buffer.empty()) buffer.resize(1 << 16);
    size_t chunk = left < buffer.size() ? static_cast<size_t>(left) : buffer.size();
    // Reading at an explicit offset matters for the spool, whose own position stands at its end
    // after writing. A source that ends before `left` reaches 0 makes the copy fail.
    ssize_t n = pread(from, buffer.data(), chunk, in);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || !WriteAll(out_, buffer.data(), static_cast<size_t>(n))) return false;
    in += n;
    left -= static_cast<uint64_t>(n);
  }
  offset_ += length;
  return true;
}

bool ArchiveWriter::WriteCentral(const CentralEntry& e, uint64_t offset) {
  bool bigSize = e.size >= kMax32, bigPacked = e.packed >= kMax32, bigOffset = offset >= kMax32;
  std::string zip64;
  // The format fixes this order, and only values whose 32-bit field holds the marker may appear. A
  // member of 5 GB packed to 1 GB at offset 100 gets just the 8 bytes of its size.
  if (bigSize) Put64(zip64, e.size);
  if (bigPacked) Put64(zip64, e.packed);
  if (bigOffset) Put64(zip64, offset);
  std::string extra;
  if (!zip64.empty()) {
    Put16(extra, 0x0001);
    Put16(extra, static_cast<uint16_t>(zip64.size()));
    extra += zip64;
  }
  extra += WithoutZip64(e.extra);
  if (extra.size() > 0xffff) extra.resize(0xffff);
  std::string h;
  h.reserve(46 + e.rawName.size() + extra.size() + e.comment.size());
  Put32(h, 0x02014b50);
  Put16(h, e.madeBy);
  // Zip64 fields require version 4.5 of the format, so a lower requirement is raised to 45.
  Put16(h, zip64.empty() || e.needed >= 45 ? e.needed : 45);
  Put16(h, e.flags);
  Put16(h, e.method);
  Put16(h, e.dosTime);
  Put16(h, e.dosDate);
  Put32(h, e.crc);
  Put32(h, bigPacked ? kMax32 : static_cast<uint32_t>(e.packed));
  Put32(h, bigSize ? kMax32 : static_cast<uint32_t>(e.size));
  Put16(h, static_cast<uint16_t>(e.rawName.size()));
  Put16(h, static_cast<uint16_t>(extra.size()));
  Put16(h, static_cast<uint16_t>(e.comment.size()));
  Put16(h, 0);  // disk
  Put16(h, e.internal);
  Put32(h, e.external);
  Put32(h, bigOffset ? kMax32 : static_cast<uint32_t>(offset));
  h += e.rawName;
  h += extra;
  h += e.comment;
  // The directory has to follow the last member, so the header waits in the spool. spoolSize_
  // includes bytes still buffered and becomes the directory size in Finish.
  spoolBuffer_ += h;
  spoolSize_ += h.size();
  ++count_;
  if (spoolBuffer_.size() >= kFlushAt) return FlushSpool();
  return true;
}

bool ArchiveWriter::CopyMember(ZipReader& from, const CentralEntry& e, uint64_t spanEnd, std::string& why) {
  // Bounds for a believable span: the fixed header and data at least, plus at most a name and
  // extra field of 65535 bytes each and a 24-byte descriptor. For 100 packed bytes that is 130 to
  // 131224, so a member at 1000 whose span ends at 1150 is taken as 150 bytes. Outside the bounds,
  // gaps or another member order are likely, and the local header is read instead.
  uint64_t least = 30 + e.packed, most = least + 2 * 0xffff + 24;
  uint64_t length = 0;
  if (spanEnd > e.offset && spanEnd - e.offset >= least && spanEnd - e.offset <= most &&
      spanEnd <= from.fileSize()) {
    length = spanEnd - e.offset;
  } else {
    char h[30];
    if (pread(from.fd(), h, 30, static_cast<off_t>(e.offset)) != 30 || Get32(h) != 0x04034b50) {
      why = "no local header where the central directory says";
      return false;
    }
    // Name and extra lengths come from the local header because its extra field may differ in
    // length from the central one.
    length = 30 + Get16(h + 26) + Get16(h + 28) + e.packed;
    if ((e.flags | Get16(h + 6)) & kFlagDescriptor) {
      // A descriptor is a CRC and two sizes, 4 + 4 + 4 bytes or 4 + 8 + 8 with Zip64. Its
      // signature is optional, hence the look at the next four bytes.
      uint64_t fixed = e.zip64 ? 20 : 12;
      char sig[4];
      bool signed_ = pread(from.fd(), sig, 4, static_cast<off_t>(e.offset + length)) == 4 &&
                     Get32(sig) == 0x08074b50;
      length += fixed + (signed_ ? 4 : 0);
    }
    // Testing the offset first keeps the subtraction from wrapping below zero.
    if (e.offset > from.fileSize() || length > from.fileSize() - e.offset) {
      why = "the member runs past the end of the archive";
      return false;
    }
  }
  // Taken before CopyLater, which moves offset_ past the member.
  uint64_t at = offset_;
  CopyLater(from.fd(), e.offset, length);
  if (failed_ || !WriteCentral(e, at)) {
    why = Errno();
    return false;
  }
  return true;
}

bool ArchiveWriter::Store(int in, uint64_t& packed, uint32_t& crc, uint64_t& size, std::string& why) {
  std::vector<char> buffer(1 << 18);
  uLong sum = crc32(0, nullptr, 0);
  size = 0;
  for (;;) {
    ssize_t n = ReadSome(in, buffer.data(), buffer.size());
    if (n < 0) {
      why = Errno();
      return false;
    }
    if (n == 0) break;
    sum = crc32(sum, reinterpret_cast<Bytef*>(buffer.data()), static_cast<uInt>(n));
    Write(buffer.data(), static_cast<size_t>(n));
    size += static_cast<uint64_t>(n);
  }
  packed = size;
  crc = static_cast<uint32_t>(sum);
  return true;
}

bool ArchiveWriter::Deflate(int in, int level, uint64_t& packed, uint32_t& crc, uint64_t& size,
                            std::string& why) {
  z_stream z{};
  // Negative window bits give a raw deflate stream without zlib's header and trailer, as ZIP
  // members need.
  if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    why = "out of memory";
    return false;
  }
  std::vector<char> input(1 << 18), output(1 << 18);
  uLong sum = crc32(0, nullptr, 0);
  size = packed = 0;
  int flush = Z_NO_FLUSH;
  bool ok = true;
  while (ok) {
    ssize_t n = ReadSome(in, input.data(), input.size());
    if (n < 0) {
      why = Errno();
      ok = false;
      break;
    }
    // The end of input still needs a pass with no new bytes, in which deflate writes out what it
    // holds back and ends the stream.
    if (n == 0) flush = Z_FINISH;
    sum = crc32(sum, reinterpret_cast<Bytef*>(input.data()), static_cast<uInt>(n));
    size += static_cast<uint64_t>(n);
    z.next_in = reinterpret_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(n);
    int rc;
    do {
      z.next_out = reinterpret_cast<Bytef*>(output.data());
      z.avail_out = static_cast<uInt>(output.size());
      rc = deflate(&z, flush);
      size_t produced = output.size() - z.avail_out;
      Write(output.data(), produced);
      packed += produced;
    } while (z.avail_out == 0);
    if (rc == Z_STREAM_END) break;
  }
  deflateEnd(&z);
  crc = static_cast<uint32_t>(sum);
  return ok;
}

bool ArchiveWriter::AddFile(const std::string& path, const struct stat& info, const std::string& stored,
                            int level, std::string& why) {
  int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    why = Errno();
    return false;
  }
  // Decided before the header is written, because the Zip64 field must have its room reserved: the
  // data follows directly and cannot be shifted later.
  bool big = static_cast<uint64_t>(info.st_size) >= kMax32;
  CentralEntry e;
  e.madeBy = (3 << 8) | 30;  // Unix, version 3.0 of the format
  e.flags = IsAsciiName(stored) ? 0 : kFlagUtf8;
  ToDosTime(info.st_mtime, e.dosTime, e.dosDate);
  e.external = static_cast<uint32_t>(info.st_mode & 0xffff) << 16;
  e.rawName = stored;

  uint64_t headerAt = offset_;
  std::string h;
  Put32(h, 0x04034b50);
  Put16(h, 20);
  Put16(h, e.flags);
  Put16(h, kMethodDeflate);
  Put16(h, e.dosTime);
  Put16(h, e.dosDate);
  // The CRC and sizes are unknown until the data is read, so placeholders stand here and are
  // overwritten at the end.
  Put32(h, 0);
  Put32(h, big ? kMax32 : 0);
  Put32(h, big ? kMax32 : 0);
  Put16(h, static_cast<uint16_t>(stored.size()));
  Put16(h, big ? 20 : 0);
  h += stored;
  if (big) {
    Put16(h, 0x0001);
    Put16(h, 16);
    Put64(h, 0);
    Put64(h, 0);
  }
  Write(h);
  uint64_t dataAt = offset_;
  bool ok;
  e.method = kMethodDeflate;
  if (level > 0 && info.st_size > 0) {
    ok = Deflate(in, level, e.packed, e.crc, e.size, why);
    // The deflated bytes are flushed first so that truncating removes them all. The seek on out_
    // is needed because truncating leaves the write position past the new end. The input is
    // rewound for Store, which computes CRC and sizes afresh: 10 bytes that deflate to 12 end up
    // as 10 stored ones.
    if (ok && e.packed >= e.size) {
      // Deflating made it no smaller: stored instead, as InfoZIP does.
      ok = FlushOut() && ftruncate(out_, static_cast<off_t>(dataAt)) == 0 &&
           lseek(out_, static_cast<off_t>(dataAt), SEEK_SET) >= 0 && lseek(in, 0, SEEK_SET) == 0;
      offset_ = dataAt;
      if (!ok) why = Errno();
      e.method = kMethodStore;
      ok = ok && Store(in, e.packed, e.crc, e.size, why);
    }
  } else {
    e.method = kMethodStore;
    ok = Store(in, e.packed, e.crc, e.size, why);
  }
  close(in);
  if (!ok) return false;
  // A header without the Zip64 field has only 32-bit sizes, so such a member cannot be described.
  if (!big && (e.size >= kMax32 || e.packed >= kMax32)) {
    why = "it grew beyond 4 GB while being added";
    return false;
  }
  if (e.method == kMethodDeflate) e.flags |= LevelFlags(level);
  e.needed = big ? 45 : e.method == kMethodDeflate ? 20 : 10;
  // The local header learns what the data turned out to be.
  std::string fields;
  Put16(fields, e.needed);
  Put16(fields, e.flags);
  Put16(fields, e.method);
  std::string sums;
  Put32(sums, e.crc);
  if (!big) {
    Put32(sums, static_cast<uint32_t>(e.packed));
    Put32(sums, static_cast<uint32_t>(e.size));
  }
  std::string sizes64;
  Put64(sizes64, e.size);
  Put64(sizes64, e.packed);
  // The header may still be in outBuffer_, so it is flushed before being patched. Version, flags
  // and method lie at byte 4, CRC and sizes at 14, and the Zip64 values after the name and the
  // field's 4-byte head: at 39 for a 5-byte name. pwrite leaves the file position alone, so the
  // next member is still appended at the end.
  if (!FlushPending() || !FlushOut() || pwrite(out_, fields.data(), 6, static_cast<off_t>(headerAt + 4)) != 6 ||
      pwrite(out_, sums.data(), sums.size(), static_cast<off_t>(headerAt + 14)) != static_cast<ssize_t>(sums.size()) ||
      (big && pwrite(out_, sizes64.data(), 16, static_cast<off_t>(headerAt + 30 + stored.size() + 4)) != 16)) {
    why = Errno();
    return false;
  }
  if (!WriteCentral(e, headerAt)) {
    why = Errno();
    return false;
  }
  return true;
}

bool ArchiveWriter::Finish(std::string& why) {
  // Members must be in the file before the directory is, and the spool's buffer in its file before
  // Copy reads it back.
  if (!FlushPending() || !FlushOut() || !FlushSpool()) {
    why = Errno();
    return false;
  }
  uint64_t cdOffset = offset_;
  if (spoolSize_ > 0 && !Copy(spool_, 0, spoolSize_)) {
    why = Errno();
    return false;
  }
  bool zip64 = count_ >= 0xffff || cdOffset >= kMax32 || spoolSize_ >= kMax32;
  std::string end;
  if (zip64) {
    uint64_t recordAt = offset_;
    Put32(end, 0x06064b50);
    // The record's length without its signature and this field itself: 2 + 2 + 4 + 4 bytes and
    // four 8-byte values.
    Put64(end, 44);
    Put16(end, (3 << 8) | 45);
    Put16(end, 45);
    Put32(end, 0);
    Put32(end, 0);
    Put64(end, count_);
    Put64(end, count_);
    Put64(end, spoolSize_);
    Put64(end, cdOffset);
    Put32(end, 0x07064b50);
    Put32(end, 0);
    Put64(end, recordAt);
    Put32(end, 1);
  }
  Put32(end, 0x06054b50);
  Put16(end, 0);
  Put16(end, 0);
  // Each short field takes its marker separately. An archive of 70000 small members has 0xffff as
  // its count here but can still show its true directory size and offset.
  uint16_t shortCount = count_ >= 0xffff ? 0xffff : static_cast<uint16_t>(count_);
  Put16(end, shortCount);
  Put16(end, shortCount);
  Put32(end, spoolSize_ >= kMax32 ? kMax32 : static_cast<uint32_t>(spoolSize_));
  Put32(end, cdOffset >= kMax32 ? kMax32 : static_cast<uint32_t>(cdOffset));
  Put16(end, static_cast<uint16_t>(comment_.size()));
  end += comment_;
  Write(end);
  // The data is forced to disk before the rename, so the archive's name does not come to stand for
  // contents that a crash could lose.
  if (!FlushOut() || fsync(out_) != 0 ||
      fchmod(out_, mode_) != 0) {
    why = Errno();
    return false;
  }
  // out_ is given up before closing, so Abandon cannot close the same number again if close
  // reports an error.
  int fd = out_;
  out_ = -1;
  if (close(fd) != 0) {
    why = Errno();
    return false;
  }
  {
    HeldSignals held;  // renamed and forgotten as one step
    if (rename(temp_.c_str(), archive_.c_str()) != 0) {
      why = Errno();
      return false;
    }
    ForgetTemporary(temp_);
  }
  // Cleared only after the rename: on an earlier failure the destructor still finds the name and
  // removes the file.
  temp_.clear();
  SyncFileAndDirectory(archive_);
  return true;
}

}  // namespace standin
