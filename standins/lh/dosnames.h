// DOS-style names on a Unix disk: member names chosen by the command line's
// names and patterns (patterns match by the DOS rules of dosrules/wildcard.h),
// and '\' taken as '/'.
#pragma once

#include <string>

namespace lh {

// Whether a member name is chosen by a name of the command line: a pattern
// with wildcards matched without case, or a literal name (exactly, case and
// all) that is the member itself or a directory (with or without its '/')
// holding it.
bool MemberMatches(const std::string& pattern, const std::string& member);

// Whether two member names are the same name to DOS.
bool SameMemberName(const std::string& a, const std::string& b);
// The name with DOS backslashes as '/'.
std::string SlashSeparated(const std::string& name);

}  // namespace lh
