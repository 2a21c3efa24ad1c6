// A ZIP as DOS and Windows archivers write one: names stored as the bytes of
// a DOS code page, no Unicode flag or field, made on FAT.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kestro_test {

// The archive's bytes, from (stored name, content) pairs in that order.
std::string MakeDosZip(const std::vector<std::pair<std::string, std::string>>& members);

}  // namespace kestro_test
