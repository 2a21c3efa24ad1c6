#include "dosnames.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "wildcard.h"

namespace lh {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

// On this host README and readme are two files, so a literal name selects
// only the member of exactly that name; only a pattern with wildcards
// ignores case, as DOS users expect of it.
bool MemberMatches(const std::string& pattern, const std::string& member) {
  if (pattern.empty()) return false;
  if (dosrules::HasWildcards(pattern)) return dosrules::WildcardMatch(pattern, member);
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

bool SameMemberName(const std::string& a, const std::string& b) { return dosrules::SameName(a, b); }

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
          if (dosrules::SameName(de->d_name, part)) {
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
