// Host paths as the stand-ins meet them: the command processor has already
// turned DOS paths into host paths, but names may still differ from the disk
// in case (dosrules/hostlookup.h finds them), and file patterns may still
// hold wildcards.
#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace standin {

// "a//b/./c/../d" -> "a/b/d". A ".." that would climb above the start of a
// relative path, or above "/", is dropped.
std::string LexicalNormal(std::string_view path);

// The name under which a file given as `path` is stored in an archive:
// without `storePaths` its last component; with it the whole path made
// relative, the way a DOS archiver drops the drive and the root: an absolute
// path loses the root of the drive that holds it (the drive map in
// OS2_DRIVES), or else its leading '/'. The result never begins with '/' and
// never holds a ".." component; empty when nothing is left.
std::string StoredName(std::string_view path, bool storePaths);

struct FoundFile {
  std::string path;  // host path to open, as found
  struct stat info;  // of the file itself (links followed)
};

// The regular files that a file pattern names: a file; a directory (its
// files, as DOS "DIR\*.*"); or a last component with wildcards. With
// `recurse`, subdirectories are searched for the same pattern too (links to
// directories are not followed). Directories given with other than their
// true case are found as well. Sorted by path.
std::vector<FoundFile> ExpandSpec(const std::string& filespec, bool recurse);

// Splits "dir/pattern" at the last '/' (dir keeps no trailing '/'; "" for
// a bare pattern, "/" for a pattern in the root).
void SplitLast(std::string_view path, std::string& dir, std::string& last);

}  // namespace standin
