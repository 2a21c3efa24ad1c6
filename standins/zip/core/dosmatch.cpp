/*
 * Compares DOS-style patterns and names byte by byte after folding ASCII letters to lower case and
 * '\' to '/'. WildMatch gives the pattern to Match as it stands, then once more without a closing
 * ".*" if that fails. SameName and FoldName use the same folding, so two names are the same
 * exactly when their folded forms are equal bytes.
 */
#include "dosmatch.h"

#include <cstddef>

namespace standin {
namespace {

char Fold(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  if (c == '\\') return '/';
  return c;
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Length in bytes of the character that starts at name[i].
size_t CharLength(std::string_view name, size_t i) {
  size_t n = 1;
  while (i + n < name.size() && IsContinuation(name[i + n])) ++n;
  return n;
}

// Iterative matcher with one backtracking point per '*': linear in practice,
// never exponential whatever the pattern.
bool Match(std::string_view filespec, std::string_view name) {
  size_t p = 0, n = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < filespec.size() && filespec[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < filespec.size() && filespec[p] == '?') {
      ++p;
      n += CharLength(name, n);
    } else if (p < filespec.size() && Fold(filespec[p]) == Fold(name[n])) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      // The last '*' swallows one more whole character and matching resumes just after it: "*ab"
      // on "aab" fails at the second 'a', then starts over from there and matches.
      p = starP + 1;
      starN += CharLength(name, starN);
      n = starN;
    } else {
      return false;
    }
  }
  while (p < filespec.size() && filespec[p] == '*') ++p;
  return p == filespec.size();
}

}  // namespace

bool HasWildcards(std::string_view filespec) {
  return filespec.find_first_of("*?") != std::string_view::npos;
}

bool MatchesEverything(std::string_view filespec) { return filespec == "*" || filespec == "*.*"; }

bool WildMatch(std::string_view filespec, std::string_view name) {
  if (MatchesEverything(filespec)) return true;
  if (Match(filespec, name)) return true;
  // "READ.*" is tried again as "READ", which accepts a name without a dot. The size test keeps a
  // bare ".*" from shrinking to an empty pattern.
  if (filespec.size() > 2 && filespec.substr(filespec.size() - 2) == ".*")
    return Match(filespec.substr(0, filespec.size() - 2), name);
  return false;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

std::string FoldName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = Fold(c);
  return out;
}

}  // namespace standin
