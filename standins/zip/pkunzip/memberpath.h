// Where an archive member may be written: only below the target directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace standin {

// How a '\' in a member name is taken. On this host it is a character of
// the name like any other; a program that unpacks with DOS rules takes it
// for a separator.
enum class Backslash { PartOfName, Separator };

// The components of a member name, split at '/' (and at '\' when it is a
// separator), "." dropped. Fails, with the reason in `why`, for a name that
// is empty, or that would be absolute ("/x", "\x", "C:x") or climb with a
// ".." component under either reading of '\', so that no archive can lead a
// DOS-minded program out either.
//
// With pRemoved, such a name is not refused but made safe, as InfoZIP does:
// its drive and leading separators and every ".." component are removed
// (under the DOS reading, when that is the one that climbs), and *pRemoved
// says what was taken away; it stays empty for a name that needed nothing.
bool SplitMemberName(std::string_view name, std::vector<std::string>& parts, std::string& why,
                     Backslash backslash = Backslash::PartOfName,
                     std::string* pRemoved = nullptr);

// A symbolic link may only point downward from where it stands: relative,
// no ".." anywhere, so neither it nor a chain of such links can lead out.
bool IsContainedLinkTarget(std::string_view target);

}  // namespace standin
