// DOS paths in a command's words, turned into host paths for host programs.
//
// A word is a DOS path when it begins with a drive letter of the map and a
// colon: "C:\ARC\A.ZIP", "c:\fv.cap", "D:OUT" (relative to that drive's
// current directory) or "C:" alone. Its components are matched without
// regard to case; a trailing backslash stays a trailing slash, so a target
// directory still reads as one. Any other word, a letter that is no drive
// of the map included, reaches the program unchanged.
#pragma once

#include <string>

namespace os2p::cmd {

bool LooksLikeDosPath(const std::string& word);

// The host form of a DOS-path word (forWrite: a file to be written, on the
// program drive's writable side); other words come back as they are.
std::string HostWord(const std::string& word, bool forWrite = false);

}  // namespace os2p::cmd
