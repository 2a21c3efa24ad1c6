// Reads LZH archives through liblhasa: every method it knows (-lh0- to
// -lh7-, -lhx-, -lh1-'s dynamic Huffman, LArc's -lz4-/-lz5-/-lzs-, PMarc's
// -pm0- to -pm2-) and every header level and system it knows. Each member is
// also found in the file, so that a rewrite can copy members it keeps
// unchanged.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "crc16.h"

struct _LHAInputStream;
struct _LHAReader;
struct _LHAFileHeader;

namespace lh {

struct Entry {
  enum Kind { kFile, kDirectory, kLink };
  std::string name;  // UTF-8, '/'-separated; a directory ends with '/'; empty when unreadable
  // The name as stored, when the reader had to leave out ".." parts of it
  // to make `name`; empty otherwise.
  std::string climbingName;
  std::string linkTarget;
  Kind kind = kFile;
  uint64_t size = 0;
  uint64_t packed = 0;  // compressed data only, headers not counted
  std::string method;   // "-lh5-" ...
  bool linkWithoutTarget = false;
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
  // The next piece of the current member's data: its length, 0 at the end, -1
  // on damage or a method this reader does not know (Error() says which).
  long ReadData(uint8_t* buffer, size_t size);
  // The raw bytes of a member, for copying it unchanged.
  bool ReadRaw(const Entry& entry, std::string* out);

  const std::string& Error() const { return error_; }

 private:
  static int StreamRead(void* handle, void* buffer, size_t size);
  static int StreamSkip(void* handle, size_t bytes);
  static void StreamClose(void* handle);

  bool Start();
  uint64_t FirstHeaderFrom(uint64_t from);
  bool StartAt(uint64_t offset);
  bool Describe(const _LHAFileHeader* header, Entry* entry);
  bool EndIsClean(uint64_t next);
  bool RawAt(uint64_t offset, uint8_t* out, size_t size);

  int fd_ = -1;
  const uint8_t* memory_ = nullptr;
  uint64_t size_ = 0;
  uint64_t position_ = 0;  // of the next byte the library reads
  std::vector<uint8_t> piece_;  // of the file, from pieceAt_
  uint64_t pieceAt_ = 0;
  _LHAInputStream* stream_ = nullptr;
  _LHAReader* reader_ = nullptr;
  uint64_t first_ = 0;  // the first member's header

  // The member being read.
  uint64_t expectLength_ = 0, produced_ = 0;
  uint16_t expectCrc_ = 0;
  Crc16 crc_;
  bool canDecode_ = false;
  std::string method_;

  std::string error_;
};

}  // namespace lh
