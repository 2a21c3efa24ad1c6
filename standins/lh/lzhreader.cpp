#include "lzhreader.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lh {
namespace {

uint32_t Get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | (Get16(p + 2) << 16); }

}  // namespace

ArchiveReader::ArchiveReader() = default;

ArchiveReader::~ArchiveReader() {
  if (ar_) archive_read_free(ar_);
  if (fd_ >= 0) ::close(fd_);
}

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
  uint8_t first = 0;
  empty_ = size_ == 0 || (size_ == 1 && RawAt(0, &first, 1) && first == 0);
  return Start();
}

bool ArchiveReader::OpenMemory(const uint8_t* data, size_t size) {
  memory_ = data;
  size_ = size;
  empty_ = size == 0 || (size == 1 && data[0] == 0);
  return Start();
}

bool ArchiveReader::Start() {
  if (empty_) return true;
  ar_ = archive_read_new();
  archive_read_support_format_lha(ar_);
  int r = memory_ ? archive_read_open_memory(ar_, memory_, size_)
                  : archive_read_open_fd(ar_, fd_, 1 << 16);
  if (r != ARCHIVE_OK) {
    error_ = std::string("not an LZH archive: ") + (archive_error_string(ar_) ? archive_error_string(ar_) : "unknown format");
    return false;
  }
  return true;
}

bool ArchiveReader::RawAt(uint64_t offset, uint8_t* out, size_t size) {
  if (offset + size > size_) return false;
  if (memory_) {
    std::memcpy(out, memory_ + offset, size);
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

// The member's extent from its own header: every level keeps the header's
// length in a different place, and level 1 counts its extended headers in
// the compressed size.
bool ArchiveReader::MeasureMember(Entry& entry) {
  uint8_t h[28];
  if (!RawAt(entry.offset, h, 27)) return false;
  entry.method.assign(reinterpret_cast<const char*>(h + 2), 5);
  const uint32_t packed = Get32(h + 7);
  const int level = h[20];
  uint64_t header = 0;
  entry.packed = packed;
  switch (level) {
    case 0:
      header = h[0] + 2u;
      break;
    case 1: {
      header = h[0] + 2u;
      // Walk the extended headers to separate them from the data.
      uint64_t at = header;
      uint8_t sz[2];
      if (!RawAt(entry.offset + at - 2, sz, 2)) return false;
      uint32_t next = Get16(sz);
      uint64_t ext = 0;
      while (next != 0 && ext + next <= packed) {
        ext += next;
        at += next;
        if (!RawAt(entry.offset + at - 2, sz, 2)) return false;
        next = Get16(sz);
      }
      entry.packed = packed - ext;
      break;
    }
    case 2:
      header = Get16(h);
      break;
    case 3:
      if (!RawAt(entry.offset + 24, h, 4)) return false;
      header = Get32(h);
      break;
    default:
      return false;
  }
  entry.span = header + packed;
  return entry.offset + entry.span <= size_;
}

bool ArchiveReader::ForEach(const std::function<bool(const Entry&)>& visit) {
  if (empty_) return true;
  for (;;) {
    archive_entry* ae = nullptr;
    int r = archive_read_next_header(ar_, &ae);
    if (r == ARCHIVE_EOF) return true;
    if (r < ARCHIVE_FAILED) {
      error_ = std::string("damaged archive: ") + (archive_error_string(ar_) ? archive_error_string(ar_) : "unreadable header");
      return false;
    }
    Entry e;
    e.offset = static_cast<uint64_t>(archive_read_header_position(ar_));
    // A member whose header is damaged but whose neighbours are not comes
    // through without a name; the callers report it and go on.
    const char* name = r == ARCHIVE_FAILED ? nullptr : archive_entry_pathname(ae);
    if (!name && r != ARCHIVE_FAILED) name = archive_entry_pathname_utf8(ae);
    e.name = name ? name : "";
    switch (archive_entry_filetype(ae)) {
      case AE_IFREG: e.kind = Entry::kFile; break;
      case AE_IFDIR: e.kind = Entry::kDirectory; break;
      case AE_IFLNK: e.kind = Entry::kLink; break;
      default: e.kind = Entry::kOther; break;
    }
    if (e.kind == Entry::kDirectory && !e.name.empty() && e.name.back() != '/') e.name += '/';
    if (e.kind == Entry::kLink) {
      const char* target = archive_entry_symlink(ae);
      e.linkTarget = target ? target : "";
    }
    e.size = archive_entry_size_is_set(ae) ? static_cast<uint64_t>(archive_entry_size(ae)) : 0;
    e.mtime = archive_entry_mtime(ae);
    e.perm = archive_entry_perm(ae);
    if (!MeasureMember(e)) {
      error_ = "damaged archive: a member header runs past the end of the file";
      return false;
    }
    if (!visit(e)) return false;
  }
}

long ArchiveReader::ReadData(uint8_t* buffer, size_t size) {
  la_ssize_t n = archive_read_data(ar_, buffer, size);
  if (n < 0) {
    error_ = std::string("damaged member: ") + (archive_error_string(ar_) ? archive_error_string(ar_) : "bad data");
    return -1;
  }
  return static_cast<long>(n);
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
