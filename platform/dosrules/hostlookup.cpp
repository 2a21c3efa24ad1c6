/*
 * Finds host files by DOS names, one directory at a time. LookUpHostPath splits a path into
 * components, LookUpBelow walks them down from a root, and FindEntry settles each one within its
 * directory. An exact spelling is tried first; only when there is none is the directory listed and
 * a Choice picks among the entries. Nothing is cached, so each call sees the disk as it is.
 */
#include "hostlookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include "wildcard.h"

namespace dosrules {
namespace {

// lstat does not follow links, so a link whose target is gone still counts as an entry.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WithoutTrailingDotsAndBlanks(const std::string& name) {
  // "README. ." becomes "README". A name of dots and blanks only becomes empty, and FindEntry then
  // makes no second try.
  size_t end = name.find_last_not_of(". ");
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

// The entry a name means among those a directory lists: spelled as wanted,
// or else the first in byte order of those that differ only in case.
class Choice {
 public:
  explicit Choice(std::string wanted) : wanted_(std::move(wanted)) {}
  void Offer(const std::string& entry) {
    // After an exact match no later entry can replace it.
    if (exact_ || !SameName(entry, wanted_)) return;
    if (entry == wanted_) exact_ = true;
    if (exact_ || !best_ || entry < *best_) best_ = entry;
  }
  const std::optional<std::string>& Best() const { return best_; }

 private:
  std::string wanted_;
  bool exact_ = false;
  std::optional<std::string> best_;
};

}  // namespace

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::optional<std::string> FindEntry(const std::string& dir, const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (Exists(JoinPath(dir, name))) return name;
  std::string shortened = WithoutTrailingDotsAndBlanks(name);
  const bool tryShortened = !shortened.empty() && shortened != name;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  // Both spellings are judged in one pass over the directory, but the shortened one counts only
  // when nothing matches the name as written.
  Choice asWritten(name), withoutEnd(shortened);
  while (dirent* entry = readdir(d)) {
    asWritten.Offer(entry->d_name);
    if (tryShortened) withoutEnd.Offer(entry->d_name);
  }
  closedir(d);
  return asWritten.Best() ? asWritten.Best() : withoutEnd.Best();
}

HostLookup LookUpBelow(const std::string& root, const std::vector<std::string>& parts) {
  HostLookup r;
  r.path = root;
  bool onDisk = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const bool placeIsDir = onDisk && IsDirectory(r.path);
    if (last) r.placeExists = placeIsDir;
    std::string name = parts[i];
    std::optional<std::string> found = placeIsDir ? FindEntry(r.path, name) : std::nullopt;
    if (found) {
      name = *found;
      ++r.found;
    } else {
      // Stays false for the rest of the walk. Below "/a" holding only WORK, the parts "work",
      // "new", "x" give "/a/WORK/new/x" with found 1 and placeExists false.
      onDisk = false;
    }
    r.names.push_back(name);
    r.path = JoinPath(r.path, name);
  }
  // Without parts the loop never runs, so the root itself is the place.
  if (parts.empty()) r.placeExists = IsDirectory(root);
  return r;
}

std::string LookUpHostPath(const std::string& given) {
  if (given.empty() || Exists(given)) return given;
  std::string path = given;
  for (char& c : path)
    if (c == '\\') c = '/';
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    // Skips the empty components that doubled, leading or trailing slashes produce.
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  std::string out = LookUpBelow(path[0] == '/' ? "/" : "", parts).path;
  if (path.back() == '/' && (out.empty() || out.back() != '/')) out += '/';
  return out;
}

}  // namespace dosrules
