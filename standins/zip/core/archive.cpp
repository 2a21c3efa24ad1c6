/*
 * Opens ZIP archives through libzip, including those with extra bytes in front that their recorded
 * offsets do not count. A plain open comes first; if libzip finds no archive or an inconsistent
 * one, the end records give the size of the shift, and a read-only open goes through a source that
 * hides the leading bytes. That source owns its descriptor and state until libzip frees it. A
 * separate helper flushes a file and its directory.
 */
#include "archive.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "hostpath.h"
#include "hostlookup.h"

namespace standin {
namespace {

// Assembles the value byte by byte, so p needs no alignment. The top byte is made unsigned first,
// because 128 or more shifted by 24 does not fit a signed int.
uint32_t Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t Le64(const unsigned char* p) {
  return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32);
}

// How many bytes stand before the archive proper: the distance between
// where the end records say the central directory ends and where it does.
// 0 when the archive is not shifted or its end cannot be made out.
uint64_t LeadingBytes(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_size < 22) return 0;
  uint64_t size = static_cast<uint64_t>(st.st_size);
  uint64_t tailLength = size < 65557 ? size : 65557;  // end record + longest comment
  std::vector<unsigned char> tail(tailLength);
  if (pread(fd, tail.data(), tailLength, static_cast<off_t>(size - tailLength)) !=
      static_cast<ssize_t>(tailLength))
    return 0;
  // Searches backwards from the last place where a 22-byte end record fits, so the signature
  // nearest the end wins and the fields read below stay inside the buffer.
  for (int64_t i = static_cast<int64_t>(tailLength) - 22; i >= 0; --i) {
    const unsigned char* e = tail.data() + i;
    if (Le32(e) != 0x06054b50) continue;
    uint64_t endPos = size - tailLength + static_cast<uint64_t>(i);
    uint64_t cdSize = Le32(e + 12), cdOffset = Le32(e + 16);
    uint64_t cdEnd = endPos;
    if (i >= 20 && Le32(e - 20) == 0x07064b50) {
      // Zip64: the locator sits right before the end record, and the Zip64
      // end record (56 bytes without extensible data) right before that.
      uint64_t z64Pos = endPos - 20 - 56;
      unsigned char rec[56];
      // endPos is tested before the read because below 76 the unsigned subtraction above has
      // wrapped.
      if (endPos < 76 || pread(fd, rec, 56, static_cast<off_t>(z64Pos)) != 56 ||
          Le32(rec) != 0x06064b50)
        return 0;
      cdSize = Le64(rec + 40);
      cdOffset = Le64(rec + 48);
      cdEnd = z64Pos;
    }
    // With 1000 bytes in front, a directory recorded at offset 500 with size 100 should end at 600
    // but really ends at 1600, so 1000 is returned.
    if (cdOffset + cdSize < cdEnd) return cdEnd - (cdOffset + cdSize);
    return 0;
  }
  return 0;
}

// A read-only libzip source that shows the bytes of a file from `base` on.
struct Window {
  int fd;
  // pos counts from base, not from the start of the file.
  uint64_t base, length, pos = 0;
  zip_error_t error;
};

zip_int64_t WindowCallback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* w = static_cast<Window*>(state);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      w->pos = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      // Trimmed to what is left, so a read at the end returns 0, which libzip takes as the end of
      // the data.
      uint64_t left = w->length - w->pos;
      if (len > left) len = left;
      ssize_t n = pread(w->fd, data, len, static_cast<off_t>(w->base + w->pos));
      if (n < 0) {
        zip_error_set(&w->error, ZIP_ER_READ, errno);
        return -1;
      }
      w->pos += static_cast<uint64_t>(n);
      return n;
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = w->length;
      st->valid |= ZIP_STAT_SIZE;
      return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&w->error, data, len);
    // The last command for this source: neither w nor its descriptor may be used afterwards.
    case ZIP_SOURCE_FREE:
      close(w->fd);
      zip_error_fini(&w->error);
      delete w;
      return 0;
    case ZIP_SOURCE_SEEK: {
      zip_int64_t to = zip_source_seek_compute_offset(w->pos, w->length, data, len, &w->error);
      if (to < 0) return -1;
      w->pos = static_cast<uint64_t>(to);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(w->pos);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                            ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                            ZIP_SOURCE_SUPPORTS, -1);
    default:
      zip_error_set(&w->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

zip_t* OpenShifted(const std::string& path, uint64_t base) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  // A base at or past the end leaves nothing to show, and the subtraction below could wrap.
  if (fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) <= base) {
    close(fd);
    return nullptr;
  }
  auto* w = new Window{fd, base, static_cast<uint64_t>(st.st_size) - base, 0, {}};
  zip_error_init(&w->error);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_function_create(WindowCallback, w, &error);
  // Without a source, nothing will send ZIP_SOURCE_FREE, so the descriptor and state are released
  // by hand.
  if (!source) {
    close(fd);
    zip_error_fini(&w->error);
    delete w;
    zip_error_fini(&error);
    return nullptr;
  }
  zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
  // A failed open leaves the source with the caller, and freeing it makes the callback close fd
  // and delete w. After a successful open the archive owns the source.
  if (!zip) zip_source_free(source);
  zip_error_fini(&error);
  return zip;
}

OpenedArchive Open(const std::string& given, int flags) {
  OpenedArchive result;
  std::string path = dosrules::LookUpHostPath(given);
  result.path = path;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (!(flags & ZIP_CREATE)) {
      result.missing = true;
      result.error = std::strerror(errno);
      return result;
    }
  } else if (!S_ISREG(st.st_mode)) {
    result.error = "not a file";
    return result;
  } else if (st.st_size == 0 && (flags & ZIP_CREATE)) {
    flags |= ZIP_TRUNCATE;  // an empty file holds nothing to lose: a new archive
  }
  int code = 0;
  result.zip = zip_open(path.c_str(), flags, &code);
  if (result.zip) return result;
  // This text stays even if the shifted open below succeeds, so success is told by a non-null zip,
  // not by an empty error.
  result.error = ZipErrorText(code);
  if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    uint64_t lead = fd >= 0 ? LeadingBytes(fd) : 0;
    if (fd >= 0) close(fd);
    if (lead > 0) {
      if (flags & ZIP_RDONLY) {
        result.zip = OpenShifted(path, lead);
        result.shifted = result.zip != nullptr;
      } else {
        result.error = "data stands before the archive; it cannot be changed";
      }
    }
  }
  return result;
}

}  // namespace

OpenedArchive OpenForReading(const std::string& path) { return Open(path, ZIP_RDONLY); }

std::string ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// The result reports only the file's own flush. The directory is flushed as well so that a newly
// created or renamed entry reaches the disk.
bool SyncFileAndDirectory(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  std::string dir, last;
  SplitLast(path, dir, last);
  int dfd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);  // some file systems refuse this; the file itself is what counts
    close(dfd);
  }
  return ok;
}

}  // namespace standin
