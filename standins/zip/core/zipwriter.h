// Writing a ZIP archive anew: a temporary file beside the old archive takes
// the members (copied raw from the old one, or compressed from files), then
// the central directory and the end records; only when all of it is on the
// disk is it renamed over the old archive. So the archive on disk is always
// the old one or the complete new one, and a run stopped by a signal leaves
// no temporary file (tempfile.h). The central entries wait in an unnamed
// spool file, not in memory, so memory stays flat in the member count.
#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>

#include "zipformat.h"

namespace standin {

class ArchiveWriter {
 public:
  ArchiveWriter() = default;
  ~ArchiveWriter();  // abandons an unfinished archive
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  // Starts the new archive that will replace (or create) `archive`.
  bool Begin(const std::string& archive, std::string& why);

  // Copies one member of `from` as it is: local header, data and data
  // descriptor, and its central entry with the new offset. `spanEnd` is
  // where the next member of the directory begins (the directory itself
  // after the last): when the member plainly fills the bytes up to there,
  // they are taken whole without reading its local header, and members that
  // follow each other on the disk are copied in one go.
  bool CopyMember(ZipReader& from, const CentralEntry& entry, uint64_t spanEnd, std::string& why);

  // Adds a file under the stored name: deflated at `level` (1 fastest to 9
  // smallest), or stored when `level` is 0, when deflating would not make it
  // smaller, or when it is empty.
  bool AddFile(const std::string& path, const struct stat& info, const std::string& stored,
               int level, std::string& why);

  // Writes the directory and end records, flushes and renames into place.
  bool Finish(std::string& why);

  // The archive comment written with the end record (the old archive's).
  void SetComment(const std::string& comment) { comment_ = comment.substr(0, 0xffff); }

  uint64_t members() const { return count_; }

 private:
  void Write(const std::string& bytes);
  void Write(const char* data, size_t size);
  bool FlushOut();
  bool FlushSpool();
  bool Copy(int from, uint64_t at, uint64_t length);
  void CopyLater(int from, uint64_t at, uint64_t length);
  bool FlushPending();
  bool WriteCentral(const CentralEntry& entry, uint64_t offset);
  bool Deflate(int in, int level, uint64_t& packed, uint32_t& crc, uint64_t& size, std::string& why);
  bool Store(int in, uint64_t& packed, uint32_t& crc, uint64_t& size, std::string& why);
  void Abandon();

  std::string archive_, temp_;
  int out_ = -1, spool_ = -1;
  uint64_t offset_ = 0, count_ = 0, spoolSize_ = 0;
  std::string outBuffer_, spoolBuffer_, comment_;
  bool failed_ = false;  // a buffered write failed
  int pendingFd_ = -1;   // a run of bytes still to copy from another file
  uint64_t pendingAt_ = 0, pendingLength_ = 0;
  mode_t mode_ = 0644;
};

}  // namespace standin
