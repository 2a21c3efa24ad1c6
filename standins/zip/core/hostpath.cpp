/*
 * Turns path arguments into lists of regular files on disk, and host paths into the relative names
 * an archive stores. ExpandSpec resolves its argument, then takes the one file, scans the
 * directory, or splits off the last component as a pattern for Scan. StoredName works on the text
 * alone: it normalizes the path and strips a drive root, which DriveRoots reads afresh from
 * OS2_DRIVES whenever one is needed.
 */
#include "hostpath.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>

#include "hostlookup.h"
#include "wildcard.h"

namespace standin {
namespace {

// "%3B" and friends, as the drive map writes ';', '|' and '%' inside a root.
std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      char hex[3] = {text[i + 1], text[i + 2], 0};
      char* end = nullptr;
      long v = std::strtol(hex, &end, 16);
      // strtol must have consumed both characters: "%3B" becomes ';', while "%zz" is copied
      // through as it stands.
      if (end == hex + 2) {
        out += static_cast<char>(v);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The host roots of the drives in OS2_DRIVES ("X=root" or "X=root|overlay"
// entries separated by ';'), the whole file system's "/" left out.
std::vector<std::string> DriveRoots() {
  std::vector<std::string> roots;
  const char* map = std::getenv("OS2_DRIVES");
  if (!map) return roots;
  std::string_view rest = map;
  while (!rest.empty()) {
    size_t semi = rest.find(';');
    std::string_view entry = rest.substr(0, semi);
    rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
    size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view value = entry.substr(eq + 1);
    while (!value.empty()) {
      size_t bar = value.find('|');
      // Unescaping comes after the splits at ';', '=' and '|', so an escaped separator stays part
      // of the root. Normalizing drops a trailing '/', which IsUnder relies on.
      std::string root = LexicalNormal(Unescape(value.substr(0, bar)));
      if (root.size() > 1 && root[0] == '/') roots.push_back(root);
      value = bar == std::string_view::npos ? std::string_view{} : value.substr(bar + 1);
    }
  }
  return roots;
}

bool IsUnder(const std::string& path, const std::string& root) {
  // The '/' must follow the root directly: "/data" holds "/data/x", but neither "/database" nor
  // "/data" itself.
  return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
         path[root.size()] == '/';
}

void Scan(const std::string& dir, const std::string& pattern, bool recurse,
          std::vector<FoundFile>& out) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  std::vector<std::string> subdirs;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dosrules::JoinPath(dir, name);
    struct stat st;
    // stat follows links, so a link to a regular file is listed with its target's info. An entry
    // that cannot be examined is passed over.
    if (stat(path.c_str(), &st) != 0) continue;
    if (S_ISREG(st.st_mode)) {
      if (dosrules::WildcardMatch(pattern, name)) out.push_back({path, st});
    } else if (S_ISDIR(st.st_mode) && recurse) {
      struct stat self;
      // lstat sees the link itself, so a link that points back up the tree cannot make the
      // recursion endless.
      if (lstat(path.c_str(), &self) == 0 && S_ISDIR(self.st_mode)) subdirs.push_back(path);
    }
  }
  closedir(d);
  // Recursion waits until the directory is closed, so one handle is open at a time however deep
  // the tree goes.
  for (const std::string& sub : subdirs) Scan(sub, pattern, recurse, out);
}

}  // namespace

void SplitLast(std::string_view path, std::string& dir, std::string& last) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) {
    dir.clear();
    last = path;
  } else {
    dir = slash == 0 ? "/" : std::string(path.substr(0, slash));
    last = path.substr(slash + 1);
  }
}

std::string LexicalNormal(std::string_view path) {
  bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string_view> parts;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    std::string_view part = path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (slash == std::string_view::npos) break;
    pos = slash + 1;
  }
  std::string out = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  return out;
}

std::string StoredName(std::string_view path, bool storePaths) {
  std::string normal = LexicalNormal(path);
  if (!storePaths) {
    std::string dir, last;
    SplitLast(normal, dir, last);
    return last;
  }
  if (!normal.empty() && normal[0] == '/') {
    // Where one drive's root lies inside another's, the longest match wins, so the name is
    // relative to the innermost drive.
    std::string best;
    for (const std::string& root : DriveRoots())
      if (IsUnder(normal, root) && root.size() > best.size()) best = root;
    // The + 1 takes the '/' after the root as well: under root "/os/c", "/os/c/dir/f" becomes
    // "dir/f".
    normal.erase(0, best.empty() ? 1 : best.size() + 1);
  }
  return normal;
}

std::vector<FoundFile> ExpandSpec(const std::string& filespec, bool recurse) {
  std::vector<FoundFile> found;
  std::string resolved = dosrules::LookUpHostPath(filespec);
  struct stat st;
  // A path that exists is taken as it is, before its last component can be read as a pattern, so a
  // file with '*' in its real name can be named directly.
  if (stat(resolved.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) {
      found.push_back({resolved, st});
      return found;
    }
    if (S_ISDIR(st.st_mode)) {
      std::string dir = resolved;
      while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
      Scan(dir, "*", recurse, found);
    }
  } else {
    std::string dir, pattern;
    SplitLast(resolved, dir, pattern);
    if (!pattern.empty()) Scan(dir, pattern, recurse, found);
  }
  // readdir promises no order; sorting makes the result repeatable.
  std::sort(found.begin(), found.end(),
            [](const FoundFile& a, const FoundFile& b) { return a.path < b.path; });
  return found;
}

}  // namespace standin
