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

// On this host README and readme are two files, so a literal name selects
// only the member of exactly that name; only a pattern with wildcards
// ignores case, as DOS users expect of it.
bool MemberMatches(const std::string& pattern, const std::string& member) {
  if (pattern.empty()) return false;
  if (HasWildcards(pattern)) return WildMatch(pattern, member);
  std::string literal = SlashSeparated(pattern);
  if (literal == member) return true;
  while (!literal.empty() && literal.back() == '/') literal.pop_back();
  if (literal.empty() || member.size() <= literal.size()) return false;
  return member.compare(0, literal.size(), literal) == 0 && member[literal.size()] == '/';
}

std::string SlashSeparated(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

bool SameMemberName(const std::string& a, const std::string& b) { return SameFolded(a, b); }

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
