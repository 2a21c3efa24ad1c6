// Writes members into a target directory and nowhere else: absolute names
// and ".." come in with those parts left out; paths through links and links
// that lead out are refused.
#pragma once

#include <string>
#include <vector>

#include "lzhreader.h"

namespace lh {

// The components of a member name below the target: a leading '/', a drive
// and ".." parts left out (removed says which, for the user), as InfoZIP and
// lhasa extract such names. False when nothing is left.
bool CleanComponents(const std::string& name, std::vector<std::string>* parts, std::string* removed);

// Whether a link made at linkDir (real directories below the target rootfd)
// pointing at target leads inside the target, now and whatever the rest of
// the extraction makes.
bool LinkResolvesInside(int rootfd, const std::vector<std::string>& linkDir, const std::string& target, int depth);

class Extractor {
 public:
  // restoreDirs: recreate the members' directories; without it each member
  // lands in the target itself. overwrite: replace existing files.
  Extractor(std::string target, bool restoreDirs, bool overwrite);
  ~Extractor();
  Extractor(const Extractor&) = delete;
  Extractor& operator=(const Extractor&) = delete;

  // Opens the target, making it (and missing parents) when it does not exist.
  bool Open(std::string* error);
  // One member, its data read through the reader. False with a one-line
  // reason when it was refused or could not be written; a note, when its
  // name had parts that were left out.
  bool Extract(const Entry& entry, ArchiveReader& reader, std::string* error, std::string* note);
  int Extracted() const { return extracted_; }

 private:
  int OpenDirectory(const std::vector<std::string>& dirs, std::string* error);
  bool WriteFile(int dirfd, const std::string& leaf, const Entry& entry, ArchiveReader& reader, std::string* error);
  bool WriteLink(int dirfd, const std::vector<std::string>& at, const std::string& leaf, const Entry& entry,
                 std::string* error);

  std::string target_;
  bool restoreDirs_;
  bool overwrite_;
  int rootfd_ = -1;
  // The directory the last member went into: members come grouped by
  // directory, and it stays the same directory whatever its path becomes.
  std::vector<std::string> lastDirs_;
  int lastDirfd_ = -1;
  int extracted_ = 0;
};

}  // namespace lh
