#include "dosnames.h"

#include "wildcard.h"

namespace lh {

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

}  // namespace lh
