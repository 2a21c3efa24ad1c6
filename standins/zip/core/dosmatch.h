// DOS-style file patterns: '*' and '?' wildcards, letters compared
// without regard to case, '\' and '/' as the same separator.
#pragma once

#include <string>
#include <string_view>

namespace standin {

bool HasWildcards(std::string_view filespec);

// True when the file pattern names every file ("*" or "*.*").
bool MatchesEverything(std::string_view filespec);

// '*' matches any run of characters (also across separators, so "*.txt"
// finds members in every directory), '?' exactly one character (a whole UTF-8
// sequence counts as one). As on DOS, "NAME.*" also matches "NAME".
bool WildMatch(std::string_view filespec, std::string_view name);

// Equality under the same rules, without wildcards.
bool SameName(std::string_view a, std::string_view b);

// The form under which names that SameName calls equal are one key.
std::string FoldName(std::string_view name);

}  // namespace standin
