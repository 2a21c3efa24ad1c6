/*
 * Turns the words of a command line into a list of files on disk, each paired with the name it
 * gets in the archive. CollectSources splits a word at its last slash and either hands a wildcard
 * to Walk or looks up the one path it names. Both routes end in Add, which leaves out the archive
 * itself and lists a stored name once. One Collector serves the whole call, so its name index and
 * count span all the words.
 */
#include "sources.h"

#include <dirent.h>

#include <algorithm>
#include <map>

#include "dosnames.h"
#include "hostlookup.h"
#include "wildcard.h"

namespace lh {
namespace {

// A relative path fit to be a member name as written: no "..", no "./" noise.
bool CleanRelative(const std::string& path, std::string* clean) {
  if (path.empty() || path[0] == '/') return false;
  // "./a//b/" gives "a/b", and "." gives an empty string, which callers have to test for. On
  // failure *clean is left as it was.
  std::string out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return false;
    if (!out.empty()) out += '/';
    out += part;
  }
  *clean = out;
  return true;
}

std::string BaseName(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

class Collector {
 public:
  Collector(bool recurse, const struct stat* skip, std::vector<Source>* out) : recurse_(recurse), skip_(skip), out_(out) {}

  void Add(const std::string& path, const std::string& stored, const struct stat& st) {
    // Device and inode identify the archive under another path or through a link too. Returning
    // before the count means a word that matches only the archive counts as no match.
    if (skip_ && st.st_dev == skip_->st_dev && st.st_ino == skip_->st_ino) return;
    ++taken_;
    // Without recurse, a/x.txt and b/x.txt both become x.txt: the later file takes over the
    // earlier one's place in the list.
    auto it = index_.find(stored);
    if (it != index_.end()) {
      (*out_)[it->second] = {path, stored, st};
      return;
    }
    index_[stored] = out_->size();
    out_->push_back({path, stored, st});
  }

  // The entries of dir that match pattern, and with recurse those of every directory below.
  void Walk(const std::string& dir, const std::string& pattern, const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.empty() ? "." : dir.c_str())) {
      while (dirent* de = ::readdir(d)) {
        std::string n = de->d_name;
        if (n != "." && n != "..") names.push_back(n);
      }
      ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    // Only a pattern that matches even an empty name stores the directories themselves; with
    // another one the walk still goes down, but takes just matching files.
    const bool all = dosrules::WildcardMatch(pattern, "");
    for (const std::string& n : names) {
      std::string path = dir.empty() ? n : (dir.back() == '/' ? dir + n : dir + "/" + n);
      struct stat st;
      if (::lstat(path.c_str(), &st) != 0) continue;
      if (S_ISLNK(st.st_mode)) {
        // Linked files are taken as files; linked directories are not walked, so no loop.
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      }
      if (S_ISDIR(st.st_mode)) {
        if (!recurse_) continue;
        if (all) Add(path, prefix + n + "/", st);
        Walk(path, pattern, prefix + n + "/");
      } else if (S_ISREG(st.st_mode) && dosrules::WildcardMatch(pattern, n)) {
        Add(path, prefix + n, st);
      }
    }
  }

 private:
  bool recurse_;
  const struct stat* skip_;
  std::vector<Source>* out_;
  std::map<std::string, size_t> index_;
  size_t taken_ = 0;

 public:
  size_t Taken() const { return taken_; }
};

}  // namespace

bool CollectSources(const std::vector<std::string>& filespecs, bool recurse, const struct stat* skip,
                    std::vector<Source>* out, std::string* error) {
  Collector collect(recurse, skip, out);
  for (const std::string& raw : filespecs) {
    std::string filespec = raw;
    for (auto& ch : filespec)
      if (ch == '\\') ch = '/';
    const size_t before = collect.Taken();
    size_t slash = filespec.find_last_of('/');
    std::string dirPart = slash == std::string::npos ? "" : filespec.substr(0, slash + 1);
    std::string last = slash == std::string::npos ? filespec : filespec.substr(slash + 1);
    std::string clean;
    if (dosrules::HasWildcards(last)) {
      std::string prefix;
      if (recurse && CleanRelative(dirPart, &clean) && !clean.empty()) prefix = clean + "/";
      collect.Walk(dirPart.empty() ? "" : dosrules::LookUpHostPath(dirPart), last, prefix);
    } else {
      std::string path = dosrules::LookUpHostPath(filespec);
      struct stat st;
      // stat follows links, so a linked directory named outright is walked, unlike one met inside
      // Walk. A failed stat falls through to the count check below.
      if (::stat(path.c_str(), &st) == 0) {
        std::string name = recurse && CleanRelative(filespec, &clean) && !clean.empty() ? clean : BaseName(path);
        if (S_ISDIR(st.st_mode)) {
          if (!recurse) {
            *error = raw + " is a directory (/s takes its contents)";
            return false;
          }
          if (name == "/" || name.empty()) {
            collect.Walk(path, "*", "");
          } else {
            collect.Add(path, name + "/", st);
            collect.Walk(path, "*", name + "/");
          }
        } else if (S_ISREG(st.st_mode)) {
          collect.Add(path, name, st);
        } else {
          *error = raw + " is not a regular file";
          return false;
        }
      }
    }
    // Compares the count and not the size of out, so a word that only repeats files already taken
    // still matches. On failure out keeps what earlier words added.
    if (collect.Taken() == before) {
      *error = "no files match " + raw;
      return false;
    }
  }
  return true;
}

}  // namespace lh
