// The files an add takes, from the file patterns of its command line.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

namespace lh {

struct Source {
  std::string path;    // on disk
  std::string stored;  // member name; a directory ends with '/'
  struct stat st {};
};

// Expands each file pattern: a file, a directory (its whole tree with
// recurse, refused without), or a DOS wildcard in its last part (matched
// without case; with recurse in every directory below too). Without recurse
// members keep only their file name; with it, relative paths as written, or
// the path below the file pattern's directory. Every file pattern must
// match something. The file `skip` (the archive itself) is never taken.
bool CollectSources(const std::vector<std::string>& filespecs, bool recurse, const struct stat* skip,
                    std::vector<Source>* out, std::string* error);

}  // namespace lh
