// Host-side path helpers shared by the file-system area's modules.
#pragma once

#include <string>
#include <vector>

namespace os2p::fs {

std::string ExecutablePath();  // the running executable, symlinks resolved
std::string ExecutableDir();
std::string ExecutableName();  // its file name, e.g. "app"

std::string JoinHost(const std::string& dir, const std::string& name);
std::string JoinHost(const std::string& dir, const std::vector<std::string>& names);
// Collapses "//", "." and ".." lexically; keeps a leading '/'; no trailing '/'.
std::string NormalizeHost(const std::string& path);
// True when path is root or lies below it; rest is the part after root ("" or "a/b").
bool HostPathWithin(const std::string& root, const std::string& path, std::string& rest);
// mkdir -p; true when the directory exists afterwards.
bool MakeHostDirs(const std::string& path);

std::string LowerAscii(std::string text);
bool EqualsIgnoreCase(const std::string& a, const std::string& b);
// ".ext" of the last component, or "".
std::string ExtensionOf(const std::string& name);

}  // namespace os2p::fs
