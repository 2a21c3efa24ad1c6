// Member names as this host shows them: UTF-8, whatever system wrote them.
#pragma once

#include <cstdint>
#include <string>

namespace lh {

// Bytes of a name as an archive stores them: kept when they are UTF-8
// already, else read as Shift-JIS (code page 932, the Japanese LHA
// programs') when they are that, else as Latin-1. Each way is one to one, so
// no two stored names become the same shown name unless they were the same.
std::string Utf8Name(const std::string& stored);

// UTF-16LE text (names of the 0x44 and 0x45 extended headers) as UTF-8; the
// separators U+FFFF and '\' become '/'.
std::string Utf8FromUtf16(const uint8_t* data, size_t size);

// The names a member header stores, read from its bytes: the file and
// directory fields (level 2 and 3 extended headers; the one path of levels 0
// and 1), and the UTF-16 forms where the header has them.
struct StoredNames {
  std::string file, directory;
  std::string file16, directory16;  // as UTF-8
  bool hasFile16 = false, hasDirectory16 = false;
};
StoredNames StoredNamesOf(const uint8_t* header, size_t size);

// Whether a stored path has ".." among its parts ('/', '\' and 0xFF separate them).
bool ClimbsUp(const std::string& path);

}  // namespace lh
