// Where an archive member may be written: only below the target directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace standin {

// The components of a member name, '/' and '\' both separating them, "."
// dropped. Fails, with the reason in `why`, for a name that is absolute
// ("/x", "\x", "C:x"), holds a ".." component, or is empty.
bool SplitMemberName(std::string_view name, std::vector<std::string>& parts, std::string& why);

// A symbolic link may only point downward from where it stands: relative,
// no ".." anywhere, so neither it nor a chain of such links can lead out.
bool IsContainedLinkTarget(std::string_view target);

}  // namespace standin
