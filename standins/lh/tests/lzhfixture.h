// LZH archives as other LHA programs write them, made by the tests: header
// levels 0, 1 and 2 with any system's mark and extended headers, and data
// in -lh0-, -lh1-, -lh4- to -lh7-, -lhx- and -lz5-.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lhfixture {

struct Extension {
  uint8_t type;
  std::string data;
};

struct Member {
  std::string method = "-lh5-";  // "-lhd-" for a directory
  int level = 2;
  char os = 'M';
  // Level 0 and 1: the whole path in the base header, separators as the
  // system writes them. Level 1 and 2: file and directory extended headers
  // (directory parts separated by 0xFF) when `directory` is set.
  std::string name;
  std::string directory;
  std::string data;
  std::vector<Extension> extensions;  // more extended headers (levels 1 and 2)
  bool dataAsIs = false;              // data written unchanged whatever the method says
};

// The member's data compressed with its method.
std::string Compress(const std::string& method, const std::string& data);
// The whole archive: members, then the end mark.
std::string Archive(const std::vector<Member>& members);

}  // namespace lhfixture
