// Host files found by the names DOS gives them.
//
// To DOS a name means one file whatever the case of its letters; a host
// directory may hold several names that differ only in case. A name finds
// the entry spelled exactly as written when there is one; else, of the
// entries that differ from it only in the case of ASCII letters, the first
// in byte order, so the same one every time, whatever order the directory
// lists them in. Other letters are compared as written, as the wildcard
// matcher compares them. DOS drops the dots and blanks a name ends with
// ("README." is README): a name that ends so, and finds nothing in any
// case as written, finds what it means without them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dosrules {

// `name` inside the host directory `dir` ("" is the current one).
std::string JoinPath(const std::string& dir, const std::string& name);

// The entry of the host directory `dir` ("" is the current one) that `name`
// means, as the directory spells it.
std::optional<std::string> FindEntry(const std::string& dir, const std::string& name);

struct HostLookup {
  std::string path;                // root joined with `names`
  std::vector<std::string> names;  // each component as found, or past `found` as given
  size_t found = 0;                // how many leading components exist
  bool placeExists = false;        // the directory meant to hold the last component exists
};

// Components below `root` ("" for the current directory), each looked up in
// the directory the one before it found; once one is missing the rest are
// kept as given. "." and ".." are entries like any other.
HostLookup LookUpBelow(const std::string& root, const std::vector<std::string>& parts);

// A host path named by a DOS program: the path itself when it exists;
// else, with '\' read as '/' (a name that really holds one exists as
// written), its components looked up from "/" or the current directory,
// empty components dropped and a trailing '/' kept.
std::string LookUpHostPath(const std::string& path);

}  // namespace dosrules
