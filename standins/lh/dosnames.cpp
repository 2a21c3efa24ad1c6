#include "dosnames.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

namespace lh {
namespace {

char Fold(char c) {
  if (c == '\\') return '/';
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool SameFolded(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

}  // namespace

bool HasWildcards(const std::string& filespec) { return filespec.find_first_of("*?") != std::string::npos; }

bool WildMatch(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*" || pattern == "*") return true;
  // Iterative matching with one backtrack point: linear enough for names.
  size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // "name.*" also matches "name", as DOS has it.
  if (p + 2 == pattern.size() && pattern[p] == '.' && pattern[p + 1] == '*') return true;
  return p == pattern.size();
}

bool MemberMatches(const std::string& pattern, const std::string& member) {
  if (pattern.empty()) return false;
  if (WildMatch(pattern, member)) return true;
  std::string dir = pattern;
  while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  if (dir.empty() || HasWildcards(dir)) return false;
  if (member.size() <= dir.size()) return false;
  return SameFolded(dir, member.substr(0, dir.size())) && member[dir.size()] == '/';
}

bool SameMemberName(const std::string& a, const std::string& b) { return SameFolded(a, b); }

std::string FoldedName(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) c = Fold(c);
  return folded;
}

std::string ResolvePath(const std::string& path) {
  if (path.empty() || Exists(path)) return path;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  std::string out = path[0] == '/' ? "/" : "";
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    std::string base = out.empty() ? "." : out;
    std::string candidate = out + (out.empty() || out.back() == '/' ? "" : "/") + part;
    if (!Exists(candidate) && part != "." && part != "..") {
      if (DIR* d = ::opendir(base.c_str())) {
        while (dirent* de = ::readdir(d)) {
          if (SameFolded(de->d_name, part)) {
            candidate = out + (out.empty() || out.back() == '/' ? "" : "/") + de->d_name;
            break;
          }
        }
        ::closedir(d);
      }
    }
    out = candidate;
  }
  if (!path.empty() && path.back() == '/' && (out.empty() || out.back() != '/')) out += '/';
  return out;
}

}  // namespace lh
