// DOS wildcard matching, for file names on disk and for member names of an
// archive.
//
// '*' matches any run of characters, '?' exactly one character, where a
// character is one UTF-8 sequence (a byte that is not UTF-8 counts alone).
// ASCII letters match regardless of case, and '\' and '/' are the same
// separator; '*' and '?' also match across it, so "*.txt" matches
// "sub/a.txt". As OS/2 has it, a pattern ending in ".*" or "." also matches
// a name whose last part has no extension when the rest of the pattern
// matches it: "README.*" matches "readme", "*." matches "noext" but not
// "has.ext", and "*.*" matches every name.
#pragma once

#include <string_view>

namespace dosrules {

struct WildcardOptions {
  // '?' may also stand for the blank padding of an 8.3 name: it matches
  // nothing at the end of the name or before a dot, so "a?.txt" matches
  // "a.txt" and "a??" matches "a". Without it, '?' is always one character.
  bool questionMarkPads = false;
};

bool WildcardMatch(std::string_view pattern, std::string_view name, WildcardOptions options = {});

// Whether the text holds '*' or '?'.
bool HasWildcards(std::string_view text);

// Whether two names are one name by the same rules, without wildcards:
// ASCII letters in either case, '\' and '/' alike.
bool SameName(std::string_view a, std::string_view b);

}  // namespace dosrules
