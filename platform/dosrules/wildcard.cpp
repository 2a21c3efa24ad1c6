#include "wildcard.h"

#include <algorithm>
#include <vector>

namespace dosrules {
namespace {

char Fold(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  if (c == '\\') return '/';
  return c;
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Length in bytes of the character that starts at text[i]: the sequence its
// lead byte announces, as far as continuation bytes follow; one byte else.
size_t CharLength(std::string_view text, size_t i) {
  unsigned char lead = static_cast<unsigned char>(text[i]);
  size_t wanted = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  size_t n = 1;
  while (n < wanted && i + n < text.size() && IsContinuation(text[i + n])) ++n;
  return n;
}

// starts[j]: a character starts at name[j] (or j is the end).
std::vector<char> CharacterStarts(std::string_view name) {
  std::vector<char> starts(name.size() + 1, 0);
  for (size_t i = 0; i < name.size(); i += CharLength(name, i)) starts[i] = 1;
  starts[name.size()] = 1;
  return starts;
}

// at[j]: the pattern read so far matches name[0..j); one pattern character
// at a time, so any pattern costs at most its length times the name's.
bool Matches(std::string_view pattern, std::string_view name, bool questionMarkPads) {
  const std::vector<char> starts = CharacterStarts(name);
  std::vector<char> at(name.size() + 1, 0), next(name.size() + 1, 0);
  at[0] = 1;
  for (char pc : pattern) {
    std::fill(next.begin(), next.end(), 0);
    bool any = false;
    for (size_t j = 0; j <= name.size(); ++j) {
      if (!at[j]) continue;
      any = true;
      if (pc == '*') {
        for (size_t k = j; k <= name.size(); ++k) next[k] = starts[k];
        break;  // every later j is covered already
      }
      if (pc == '?') {
        if (j < name.size()) next[j + CharLength(name, j)] = 1;
        if (questionMarkPads && (j == name.size() || name[j] == '.')) next[j] = 1;
      } else if (j < name.size() && Fold(name[j]) == Fold(pc)) {
        next[j + 1] = 1;
      }
    }
    if (!any) return false;
    at.swap(next);
  }
  return at[name.size()] != 0;
}

bool LastPartHasExtension(std::string_view name) {
  size_t separator = name.find_last_of("/\\");
  if (separator != std::string_view::npos) name.remove_prefix(separator + 1);
  return name.find('.') != std::string_view::npos;
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name, WildcardOptions options) {
  const bool pads = options.questionMarkPads;
  if (Matches(pattern, name, pads)) return true;
  if (LastPartHasExtension(name)) return false;
  if (pattern.ends_with(".*")) return Matches(pattern.substr(0, pattern.size() - 2), name, pads);
  if (pattern.ends_with('.')) return Matches(pattern.substr(0, pattern.size() - 1), name, pads);
  return false;
}

bool HasWildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

}  // namespace dosrules
