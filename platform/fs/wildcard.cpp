/*
 * Matches a file name against a DOS pattern by tracking which prefixes of the name the pattern
 * read so far can match, so several '*' need no backtracking. WildcardMatch tries the pattern as
 * given. Only for a name without a dot does it try again with a final ".*" or "." cut off.
 */
#include "wildcard.h"

#include <vector>

namespace os2p::fs {
namespace {

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// at[j]: pattern[0..i) matches name[0..j); advanced one pattern character at a time.
bool Match(const std::string& p, const std::string& n) {
  std::vector<char> at(n.size() + 1, 0), next(n.size() + 1, 0);
  at[0] = 1;
  for (char pc : p) {
    std::fill(next.begin(), next.end(), 0);
    for (size_t j = 0; j <= n.size(); ++j) {
      if (!at[j]) continue;
      if (pc == '*') {
        for (size_t k = j; k <= n.size(); ++k) next[k] = 1;
        break;  // every later j is covered already
      }
      if (pc == '?') {
        if (j < n.size()) next[j + 1] = 1;
        // Staying at j lets "AB?.TXT" match "ab.txt".
        if (j == n.size() || n[j] == '.') next[j] = 1;
      } else if (j < n.size() && Fold(n[j]) == Fold(pc)) {
        next[j + 1] = 1;
      }
    }
    at.swap(next);
  }
  return at[n.size()] != 0;
}

}  // namespace

bool WildcardMatch(const std::string& pattern, const std::string& name) {
  if (Match(pattern, name)) return true;
  if (name.find('.') != std::string::npos) return false;
  // "READ*.*" fails on "README" for want of a dot; cut to "READ*" it matches.
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0)
    return Match(pattern.substr(0, pattern.size() - 2), name);
  if (!pattern.empty() && pattern.back() == '.') return Match(pattern.substr(0, pattern.size() - 1), name);
  return false;
}

bool HasWildcards(const std::string& text) {
  return text.find_first_of("*?") != std::string::npos;
}

}  // namespace os2p::fs
