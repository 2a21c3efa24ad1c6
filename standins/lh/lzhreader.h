// Reads LZH archives (-lh0- to -lh7-, header levels 0 to 3) through
// libarchive, and finds each member's bytes in the file so that a rewrite can
// copy members it keeps unchanged.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

struct archive;

namespace lh {

struct Entry {
  enum Kind { kFile, kDirectory, kLink, kOther };
  std::string name;  // '/'-separated; a directory ends with '/'; empty when unreadable
  std::string linkTarget;
  Kind kind = kFile;
  uint64_t size = 0;
  uint64_t packed = 0;  // compressed data only, headers not counted
  std::string method;   // "-lh5-" ...
  int64_t mtime = 0;
  mode_t perm = 0644;
  uint64_t offset = 0;  // where its header starts in the archive
  uint64_t span = 0;    // header and data together
};

class ArchiveReader {
 public:
  ArchiveReader();
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // An archive file, or one held in memory (a self-extractor's tail).
  bool OpenFile(const std::string& path);
  bool OpenMemory(const uint8_t* data, size_t size);

  // Calls visit for each member in archive order; visit may call ReadData for
  // that member and returns false to stop. False when the archive is damaged
  // (Error() says how) or visit stopped.
  bool ForEach(const std::function<bool(const Entry&)>& visit);
  // The next piece of the current member's data: its length, 0 at the end, -1 on damage.
  long ReadData(uint8_t* buffer, size_t size);
  // The raw bytes of a member, for copying it unchanged.
  bool ReadRaw(const Entry& entry, std::string* out);

  const std::string& Error() const { return error_; }

 private:
  bool Start();
  bool MeasureMember(Entry& entry);
  bool RawAt(uint64_t offset, uint8_t* out, size_t size);

  archive* ar_ = nullptr;
  int fd_ = -1;
  const uint8_t* memory_ = nullptr;
  uint64_t size_ = 0;
  bool empty_ = false;  // a file holding no member at all, only (or not even) the end mark
  std::string error_;
};

}  // namespace lh
