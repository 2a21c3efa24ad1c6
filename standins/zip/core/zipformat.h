// Reading ZIP archives as InfoZIP's unzip reads them: the central directory
// streamed one entry at a time (memory stays flat however many members an
// archive holds), and each member's data checked by its CRC.
//
// What other tools write is taken as it comes where the data can still be
// verified: extra fields that do not fill their declared length, a comment
// whose length runs past the end of the file, an end record that names a
// disk although the archive is complete, data standing in front of the
// archive, and central entries whose sizes, CRC or method disagree with a
// local header that is right (the CRC decides). Each such oddity is noted
// once, for one line of the program's report. What cannot be read (no end
// record, no central directory where it is said to be, a truncated entry)
// is refused with the reason.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace standin {

enum : uint16_t { kMethodStore = 0, kMethodDeflate = 8 };
enum : uint16_t { kFlagEncrypted = 1, kFlagDescriptor = 8, kFlagUtf8 = 0x800 };

struct CentralEntry {
  uint64_t index = 0;       // position in the central directory
  uint16_t madeBy = 0, needed = 0, flags = 0, method = 0, dosTime = 0, dosDate = 0;
  uint32_t crc = 0;
  uint64_t packed = 0, size = 0;
  uint16_t internal = 0;
  uint32_t external = 0;
  uint64_t offset = 0;      // of the local header in the file (leading data counted)
  std::string rawName;      // the bytes as stored
  std::string name;         // as shown and matched: UTF-8, cut at a NUL as unzip cuts it
  std::string extra;        // raw, as stored in the central header
  std::string comment;
  bool zip64 = false;       // some field came from a Zip64 extra field

  uint8_t system() const { return static_cast<uint8_t>(madeBy >> 8); }
  uint32_t unixMode() const { return external >> 16; }
  bool isDirectory() const { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }
  int64_t modified() const;  // the DOS date and time as a time of this host
};

// The notes gathered while reading, each said once.
class Notes {
 public:
  void Add(const std::string& note) { notes_.insert(note); }
  bool empty() const { return notes_.empty(); }
  // "note: a; b" or "" when there is nothing to say.
  std::string Line() const;

 private:
  std::set<std::string> notes_;
};

class ZipReader {
 public:
  ZipReader() = default;
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Opens the file and finds its central directory. False with the reason
  // in error() when it is no usable ZIP archive.
  bool Open(const std::string& path);

  // The next entry of the central directory; false at its end, or when an
  // entry is damaged (error() then says why). Rewind starts over.
  bool Next(CentralEntry& entry);
  void Rewind();
  // Whether Next fills in the entries' names (on unless turned off: a pass
  // that only checks or counts the directory has no use for them).
  void DecodeNames(bool on) { decodeNames_ = on; }

  // Next, and where the next member's local header begins (the central
  // directory's start after the last member): the end of this member's
  // bytes when members lie in directory order.
  bool NextWithSpan(CentralEntry& entry, uint64_t& spanEnd);

  uint64_t declaredCount() const { return count_; }
  uint64_t leadingBytes() const { return lead_; }  // data in front of the archive
  uint64_t directoryOffset() const { return cdStart_; }
  const std::string& error() const { return error_; }
  const std::string& comment() const { return comment_; }  // the archive's, as much as there is
  Notes& notes() { return notes_; }
  int fd() const { return fd_; }
  uint64_t fileSize() const { return fileSize_; }

  // Where the member's data begins, after its local header; 0 with the
  // reason in `why` when the local header is missing or damaged. The local
  // header's own method, CRC and sizes come back in `local` (sizes 0 when
  // they follow the data).
  uint64_t DataStart(const CentralEntry& entry, CentralEntry& local, std::string& why);

  // Reads a stored or deflated member through `sink`, which may be asked to
  // `restart` (drop what it was given) before a second reading. The central
  // header's description is tried first, the local header's when that one
  // fails the CRC; what was inconsistent goes into the notes. False with
  // `why` when neither gives the data its CRC; `unsupported` is set for a
  // method this reader does not decode.
  using Sink = std::function<bool(const char* data, size_t size)>;
  bool ReadData(const CentralEntry& entry, const Sink& sink, const std::function<bool()>& restart,
                std::string& why, bool& unsupported);

 private:
  bool FindEnd();
  bool Fill(size_t need);
  bool TryRead(uint64_t start, uint16_t method, uint64_t packed, uint64_t size, uint32_t crc,
               const Sink& sink, std::string& why);

  int fd_ = -1;
  uint64_t fileSize_ = 0, count_ = 0, cdStart_ = 0, cdSize_ = 0, lead_ = 0;
  bool decodeNames_ = true;
  uint64_t pos_ = 0, seen_ = 0;       // streaming position in the directory
  std::string buffer_;                // directory bytes read ahead
  CentralEntry ahead_;                // the entry after the one NextWithSpan gave
  bool primed_ = false, haveAhead_ = false;
  size_t bufferPos_ = 0;
  std::string error_, comment_;
  Notes notes_;
};

// A member name as stored, turned into the UTF-8 name shown (the UTF-8 flag,
// InfoZIP's Unicode path field, else code page 437 unless it already reads
// as UTF-8), cut at a NUL.
std::string DecodeName(std::string_view raw, uint16_t flags, std::string_view extra);
// The same into name, whose storage is reused.
void DecodeNameInto(std::string_view raw, uint16_t flags, std::string_view extra,
                    std::string& name);

// Walks the extra fields; `visit` gets each id and its data. False when the
// fields do not fill the length exactly (the walk stops at the first field
// that runs past the end; a short tail is left over).
bool ForEachExtra(std::string_view extra,
                  const std::function<void(uint16_t id, std::string_view data)>& visit);

// DOS date and time of a host time, as ZIP headers store them.
void ToDosTime(int64_t when, uint16_t& dosTime, uint16_t& dosDate);

inline uint16_t Get16(const char* p) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(u[0] | (u[1] << 8));
}
inline uint32_t Get32(const char* p) {
  return Get16(p) | (static_cast<uint32_t>(Get16(p + 2)) << 16);
}
inline uint64_t Get64(const char* p) {
  return Get32(p) | (static_cast<uint64_t>(Get32(p + 4)) << 32);
}
void Put16(std::string& out, uint16_t v);
void Put32(std::string& out, uint32_t v);
void Put64(std::string& out, uint64_t v);

}  // namespace standin
