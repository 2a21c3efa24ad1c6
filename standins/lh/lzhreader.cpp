#include "lzhreader.h"

#include <fcntl.h>
#include <lhasa.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <vector>

#include "membernames.h"

namespace lh {
namespace {

// A header can start where the method's mark stands two bytes in and a
// header level of 0 to 3 stands at 20.
bool LooksLikeHeader(const uint8_t* p, size_t avail) {
  if (avail < 22) return false;
  const uint8_t* m = p + 2;
  return m[0] == '-' && m[4] == '-' && ((m[1] == 'l' && (m[2] == 'h' || m[2] == 'z')) || (m[1] == 'p' && m[2] == 'm')) &&
         p[20] <= 3;
}

constexpr int kCandidates = 16;
constexpr size_t kPiece = 1 << 16;  // marks tried in leading bytes (a program before the archive)

}  // namespace

ArchiveReader::ArchiveReader() = default;

ArchiveReader::~ArchiveReader() {
  if (reader_) lha_reader_free(reader_);
  if (stream_) lha_input_stream_free(stream_);
  if (fd_ >= 0) ::close(fd_);
}

// The library reads a few bytes at a time; a file is read in large pieces.
int ArchiveReader::StreamRead(void* handle, void* buffer, size_t size) {
  auto* self = static_cast<ArchiveReader*>(handle);
  if (self->position_ >= self->size_) return 0;
  size_t n = static_cast<size_t>(std::min<uint64_t>(size, self->size_ - self->position_));
  if (self->memory_) {
    std::memcpy(buffer, self->memory_ + self->position_, n);
  } else {
    std::vector<uint8_t>& piece = self->piece_;
    if (self->position_ < self->pieceAt_ || self->position_ + n > self->pieceAt_ + piece.size()) {
      if (n > kPiece) {
        if (!self->RawAt(self->position_, static_cast<uint8_t*>(buffer), n)) return -1;
        self->position_ += n;
        return static_cast<int>(n);
      }
      piece.clear();  // what RawAt could take from is being replaced
      std::vector<uint8_t> fresh(static_cast<size_t>(std::min<uint64_t>(kPiece, self->size_ - self->position_)));
      if (!self->RawAt(self->position_, fresh.data(), fresh.size())) return -1;
      piece.swap(fresh);
      self->pieceAt_ = self->position_;
    }
    std::memcpy(buffer, piece.data() + (self->position_ - self->pieceAt_), n);
  }
  self->position_ += n;
  return static_cast<int>(n);
}

int ArchiveReader::StreamSkip(void* handle, size_t bytes) {
  auto* self = static_cast<ArchiveReader*>(handle);
  self->position_ += bytes;
  return self->position_ <= self->size_;
}

void ArchiveReader::StreamClose(void*) {}

bool ArchiveReader::OpenFile(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = path + " is not an archive file";
    return false;
  }
  size_ = static_cast<uint64_t>(st.st_size);
  return Start();
}

bool ArchiveReader::OpenMemory(const uint8_t* data, size_t size) {
  memory_ = data;
  size_ = size;
  return Start();
}

bool ArchiveReader::RawAt(uint64_t offset, uint8_t* out, size_t size) {
  if (offset + size > size_) return false;
  if (memory_) {
    std::memcpy(out, memory_ + offset, size);
    return true;
  }
  if (offset >= pieceAt_ && offset + size <= pieceAt_ + piece_.size()) {
    std::memcpy(out, piece_.data() + (offset - pieceAt_), size);
    return true;
  }
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The first place at or after `from` that looks like a member header.
uint64_t ArchiveReader::FirstHeaderFrom(uint64_t from) {
  std::vector<uint8_t> chunk(1 << 16);
  for (uint64_t at = from; at < size_;) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), size_ - at));
    if (!RawAt(at, chunk.data(), n)) break;
    for (size_t i = 0; i + 22 <= n; ++i)
      if (LooksLikeHeader(chunk.data() + i, n - i)) return at + i;
    if (n < 22) break;
    at += n - 21;
  }
  return size_;
}

// The library itself looks for the first header only near the start, and
// what it buffers while looking would hide where members start. So it is
// handed the archive from its first header on.
bool ArchiveReader::StartAt(uint64_t offset) {
  if (reader_) lha_reader_free(reader_);
  if (stream_) lha_input_stream_free(stream_);
  reader_ = nullptr;
  static const LHAInputStreamType type = {&ArchiveReader::StreamRead, &ArchiveReader::StreamSkip,
                                          &ArchiveReader::StreamClose};
  position_ = offset;
  stream_ = lha_input_stream_new(&type, this);
  if (!stream_) return false;
  reader_ = lha_reader_new(stream_);
  if (!reader_) return false;
  // Directories come once, in archive order, like every other member.
  lha_reader_set_dir_policy(reader_, LHA_READER_DIR_PLAIN);
  return true;
}

bool ArchiveReader::Start() {
  // No member at all, only (or not even) the end mark: an empty archive.
  uint8_t first = 0;
  if (size_ == 0 || (size_ == 1 && RawAt(0, &first, 1) && first == 0)) {
    first_ = size_;
    return true;
  }
  uint64_t at = 0;
  for (int tries = 0; tries < kCandidates; ++tries) {
    at = FirstHeaderFrom(at);
    if (at >= size_) break;
    // A header the library takes is the archive's start.
    if (!StartAt(at)) break;
    if (LHAFileHeader* h = lha_reader_next_file(reader_)) {
      (void)h;
      first_ = at;
      return StartAt(at);
    }
    ++at;
  }
  error_ = "not an LZH archive";
  return false;
}

bool ArchiveReader::EndIsClean(uint64_t next) {
  // The end mark (a zero byte) or the end of the file; anything else is a
  // header the library could not read.
  if (next == size_) return true;
  uint8_t mark = 1;
  if (next < size_ && RawAt(next, &mark, 1) && mark == 0) return true;
  error_ = next > size_ ? "damaged archive: the last member runs past the end of the file"
                        : "damaged archive: unreadable member header at byte " + std::to_string(next);
  return false;
}

bool ArchiveReader::Describe(const LHAFileHeader* h, Entry* e) {
  e->offset = position_ - h->raw_data_len;
  e->span = h->raw_data_len + h->compressed_length;
  // Where the library's position says the header is, its bytes must be
  // (up to the checksums, which the library clears to check them).
  uint8_t raw[20];
  const size_t compared = std::min<size_t>(h->raw_data_len, sizeof raw);
  if (!RawAt(e->offset, raw, compared) || std::memcmp(raw, h->raw_data, compared) != 0) {
    error_ = "damaged archive: a member header cannot be placed in the file";
    return false;
  }
  if (e->offset + e->span > size_) {
    error_ = "damaged archive: a member runs past the end of the file";
    return false;
  }
  // Names as the library reads them, its separators and systems' path forms
  // made '/', unless the header also holds them as UTF-16.
  const StoredNames stored = StoredNamesOf(h->raw_data, h->raw_data_len);
  std::string dir = stored.hasDirectory16 ? stored.directory16 : h->path ? Utf8Name(h->path) : "";
  std::string file = stored.hasFile16 ? stored.file16 : h->filename ? Utf8Name(h->filename) : "";
  e->method.assign(h->compress_method, strnlen(h->compress_method, 5));
  const bool isDir = e->method == LHA_COMPRESS_TYPE_DIR && !h->symlink_target;
  if (h->symlink_target) {
    e->kind = Entry::kLink;
    e->linkTarget = h->symlink_target;
  } else {
    e->kind = isDir ? Entry::kDirectory : Entry::kFile;
  }
  e->name = dir + file;
  // The library quietly drops ".." parts; whoever extracts is told.
  if (ClimbsUp(stored.directory) || ClimbsUp(stored.file)) {
    std::string whole = stored.directory + stored.file;
    for (char& c : whole)
      if (static_cast<unsigned char>(c) == 0xFF) c = '/';
    e->climbingName = Utf8Name(whole);
  }
  // Unix permissions that say "link" on a member that names no target.
  if (e->kind == Entry::kFile && LHA_FILE_HAVE_EXTRA(h, LHA_FILE_UNIX_PERMS) && (h->unix_perms & 0170000) == 0120000) {
    e->kind = Entry::kLink;
    e->linkWithoutTarget = true;
  }
  if (e->kind == Entry::kDirectory && !e->name.empty() && e->name.back() != '/') e->name += '/';
  e->size = h->length;
  e->packed = h->compressed_length;
  e->mtime = h->timestamp;
  if (LHA_FILE_HAVE_EXTRA(h, LHA_FILE_UNIX_PERMS))
    e->perm = h->unix_perms & 07777;
  else
    e->perm = e->kind == Entry::kDirectory ? 0755 : 0644;
  return true;
}

bool ArchiveReader::ForEach(const std::function<bool(const Entry&)>& visit) {
  if (first_ >= size_) return true;
  uint64_t next = first_;
  for (;;) {
    LHAFileHeader* h = lha_reader_next_file(reader_);
    if (!h) return EndIsClean(next);
    Entry e;
    if (!Describe(h, &e)) return false;
    next = e.offset + e.span;
    expectLength_ = h->length;
    expectCrc_ = h->crc;
    produced_ = 0;
    crc_ = Crc16();
    method_ = e.method;
    canDecode_ = e.kind != Entry::kFile || lha_decoder_for_name(h->compress_method) != nullptr;
    if (!visit(e)) return false;
  }
}

long ArchiveReader::ReadData(uint8_t* buffer, size_t size) {
  if (!canDecode_) {
    error_ = "compressed with " + method_ + ", a method this program cannot read";
    return -1;
  }
  size_t n = lha_reader_read(reader_, buffer, size);
  if (n > 0) {
    produced_ += n;
    crc_.Update(buffer, n);
    return static_cast<long>(n);
  }
  if (produced_ != expectLength_) {
    error_ = "damaged member: its data ends early";
    return -1;
  }
  if (crc_.Value() != expectCrc_) {
    error_ = "damaged member: CRC mismatch";
    return -1;
  }
  return 0;
}

bool ArchiveReader::ReadRaw(const Entry& entry, std::string* out) {
  out->resize(entry.span);
  if (!RawAt(entry.offset, reinterpret_cast<uint8_t*>(out->data()), entry.span)) {
    error_ = "cannot read the archive";
    return false;
  }
  return true;
}

}  // namespace lh
