// Writes an LZH archive: members with level-2 headers, new data compressed
// with -lh5-, kept members copied byte for byte from the old archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lh5encoder.h"

namespace lh {

struct NewMember {
  std::string name;  // '/'-separated; a directory ends with '/'
  uint32_t mtime = 0;
  uint16_t mode = 0100644;  // Unix st_mode, type bits included
  uint16_t uid = 0, gid = 0;
};

// The level-2 header of one member; its sizes and CRC are filled in by the caller.
struct HeaderFields {
  const char* method = "-lh5-";
  uint32_t packed = 0;
  uint32_t original = 0;
  uint16_t crc = 0;
};
std::vector<uint8_t> Level2Header(const NewMember& member, const HeaderFields& fields);

class ArchiveWriter {
 public:
  ArchiveWriter() = default;
  ~ArchiveWriter();
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  // Writes into an open descriptor (a temporary file), which stays the caller's to close.
  void Attach(int fd) { fd_ = fd; }
  void SetTuning(const Lh5Tuning& tuning) { tuning_ = tuning; }
  bool CopyRaw(const uint8_t* data, size_t size);
  bool AddFile(const NewMember& member, const uint8_t* data, size_t size);
  bool AddDirectory(const NewMember& member);
  // The end mark, then everything flushed to the disk. The descriptor stays open.
  bool Finish();
  const std::string& Error() const { return error_; }

 private:
  bool Write(const uint8_t* data, size_t size);
  bool Flush();
  bool Fail(const std::string& what);

  int fd_ = -1;
  uint64_t offset_ = 0;  // of the next byte handed to Write
  std::vector<uint8_t> buffer_;
  std::string error_;
  Lh5Tuning tuning_;
};

}  // namespace lh
