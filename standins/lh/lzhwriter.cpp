#include "lzhwriter.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "crc16.h"
#include "lh5encoder.h"

namespace lh {
namespace {

constexpr uint8_t kExtCrc = 0x00, kExtFileName = 0x01, kExtDirName = 0x02, kExtUnixMode = 0x50,
                  kExtUnixOwner = 0x51;
constexpr size_t kFlushAt = 1 << 16;
constexpr size_t kMaxHeader = 0xFFFF;  // the header's own size field

void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
void Set16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}

// An extended header: type, data, then the size of the header after it,
// which is patched when that one is added.
void PutExtension(std::vector<uint8_t>& h, uint8_t type, const std::vector<uint8_t>& data) {
  size_t sizeField = h.size() - 2;
  Set16(h, sizeField, static_cast<uint32_t>(data.size() + 3));
  h.push_back(type);
  h.insert(h.end(), data.begin(), data.end());
  Put16(h, 0);
}

}  // namespace

std::vector<uint8_t> Level2Header(const NewMember& member, const HeaderFields& fields) {
  std::string dir, file = member.name;
  size_t slash = member.name.find_last_of('/');
  if (slash != std::string::npos) {
    dir = member.name.substr(0, slash + 1);
    file = member.name.substr(slash + 1);
  }
  std::vector<uint8_t> h;
  h.reserve(64 + member.name.size());
  Put16(h, 0);  // total header size, set at the end
  h.insert(h.end(), fields.method, fields.method + 5);
  Put32(h, fields.packed);
  Put32(h, fields.original);
  Put32(h, member.mtime);
  h.push_back(0x20);  // MS-DOS attribute byte: archive
  h.push_back(2);     // header level
  Put16(h, fields.crc);
  h.push_back('U');
  Put16(h, 0);  // first extension's size

  size_t crcAt = h.size() + 1;
  PutExtension(h, kExtCrc, {0, 0});
  if (!file.empty()) PutExtension(h, kExtFileName, std::vector<uint8_t>(file.begin(), file.end()));
  if (!dir.empty()) {
    std::vector<uint8_t> d(dir.begin(), dir.end());
    for (auto& c : d)
      if (c == '/') c = 0xFF;
    PutExtension(h, kExtDirName, d);
  }
  std::vector<uint8_t> mode, owner;
  Put16(mode, member.mode);
  PutExtension(h, kExtUnixMode, mode);
  Put16(owner, member.gid);
  Put16(owner, member.uid);
  PutExtension(h, kExtUnixOwner, owner);
  // A header whose size has a zero low byte would read as the end mark.
  if ((h.size() & 0xFF) == 0) h.push_back(0);
  Set16(h, 0, static_cast<uint32_t>(h.size()));
  Set16(h, crcAt, Crc16Of(h.data(), h.size()));
  return h;
}

ArchiveWriter::~ArchiveWriter() = default;

bool ArchiveWriter::Fail(const std::string& what) {
  if (error_.empty()) error_ = what;
  return false;
}

bool ArchiveWriter::Flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(std::string("cannot write the new archive: ") + std::strerror(errno));
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
  return true;
}

bool ArchiveWriter::Write(const uint8_t* data, size_t size) {
  buffer_.insert(buffer_.end(), data, data + size);
  offset_ += size;
  return buffer_.size() < kFlushAt || Flush();
}

bool ArchiveWriter::CopyRaw(const uint8_t* data, size_t size) { return Write(data, size); }

bool ArchiveWriter::AddDirectory(const NewMember& member) {
  HeaderFields fields;
  fields.method = "-lhd-";
  std::vector<uint8_t> h = Level2Header(member, fields);
  if (h.size() > kMaxHeader) return Fail(member.name + ": name too long for an LZH header");
  return Write(h.data(), h.size());
}

bool ArchiveWriter::AddFile(const NewMember& member, const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFull) return Fail(member.name + ": too large for an LZH member");
  HeaderFields fields;
  fields.original = static_cast<uint32_t>(size);
  fields.crc = Crc16Of(data, size);
  // The header's length does not depend on the sizes, so a provisional one
  // holds the place until the compressed size is known.
  std::vector<uint8_t> h = Level2Header(member, fields);
  if (h.size() > kMaxHeader) return Fail(member.name + ": name too long for an LZH header");
  const uint64_t headerAt = offset_;
  if (!Write(h.data(), h.size())) return false;
  const uint64_t dataAt = offset_;
  long long packed = EncodeLh5(data, size, [this](const uint8_t* p, size_t n) { return Write(p, n); }, tuning_);
  if (packed < 0 || !Flush()) return Fail("cannot write the new archive");
  // Data that -lh5- would not make smaller is stored as it is, as other LHA
  // programs do: tiny files especially grow by the trees sent with them.
  if (static_cast<unsigned long long>(packed) >= size) {
    if (::ftruncate(fd_, static_cast<off_t>(dataAt)) != 0 || ::lseek(fd_, static_cast<off_t>(dataAt), SEEK_SET) < 0)
      return Fail(std::string("cannot write the new archive: ") + std::strerror(errno));
    offset_ = dataAt;
    if (!Write(data, size) || !Flush()) return false;
    fields.method = "-lh0-";
    packed = static_cast<long long>(size);
  }
  if (packed > 0xFFFFFFFFll) return Fail(member.name + ": too large for an LZH member");
  fields.packed = static_cast<uint32_t>(packed);
  h = Level2Header(member, fields);
  if (::pwrite(fd_, h.data(), h.size(), static_cast<off_t>(headerAt)) != static_cast<ssize_t>(h.size()))
    return Fail(std::string("cannot write the new archive: ") + std::strerror(errno));
  return true;
}

bool ArchiveWriter::Finish() {
  const uint8_t end = 0;
  if (!Write(&end, 1) || !Flush()) return false;
  if (::fsync(fd_) != 0) return Fail(std::string("cannot write the new archive: ") + std::strerror(errno));
  return true;
}

}  // namespace lh
