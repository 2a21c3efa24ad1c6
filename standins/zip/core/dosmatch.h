// DOS-style file specifications: '*' and '?' wildcards, letters compared
// without regard to case, '\' and '/' as the same separator.
#pragma once

#include <string>
#include <string_view>

namespace standin {

bool HasWildcards(std::string_view spec);

// True when the specification names every file ("*" or "*.*").
bool MatchesEverything(std::string_view spec);

// '*' matches any run of characters (also across separators, so "*.txt"
// finds members in every directory), '?' exactly one character (a whole UTF-8
// sequence counts as one). As on DOS, "NAME.*" also matches "NAME".
bool WildMatch(std::string_view spec, std::string_view name);

// Equality under the same rules, without wildcards.
bool SameName(std::string_view a, std::string_view b);

// Whether a specification given on a command line picks out a member: by
// its name, with or without the '/' that ends a directory member, or by
// wildcards.
bool SpecNamesMember(std::string_view spec, std::string_view member);

// The form under which names that SameName calls equal are one key.
std::string FoldName(std::string_view name);

}  // namespace standin
