// DOS wildcard matching of one name component.
#pragma once

#include <string>

namespace os2p::fs {

// '*' matches any run of characters, '?' one character (or none at the end
// of the name or before a dot); letters match regardless of case. A pattern
// ending in ".*" or "." also matches a name without an extension, so "*.*"
// matches every name.
bool WildcardMatch(const std::string& pattern, const std::string& name);

bool HasWildcards(const std::string& text);

}  // namespace os2p::fs
