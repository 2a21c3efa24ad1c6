/*
 * Finds the running program through /proc and does host path work, mostly on plain strings with
 * '/' as the separator. The program's directory and its name are both cut from the same resolved
 * path, and joining several names folds over the two-name join. Only MakeHostDirs changes the
 * disk.
 */
#include "hostpath.h"

#include <filesystem>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace os2p::fs {

std::string ExecutablePath() {
  char buf[PATH_MAX];
  // readlink adds no NUL, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  return std::string(buf, static_cast<size_t>(n));
}

std::string ExecutableDir() {
  std::string exe = ExecutablePath();
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : exe.substr(0, slash);
}

std::string ExecutableName() {
  std::string exe = ExecutablePath();
  size_t slash = exe.rfind('/');
  return slash == std::string::npos ? exe : exe.substr(slash + 1);
}

std::string JoinHost(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (name.empty()) return dir;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string JoinHost(const std::string& dir, const std::vector<std::string>& names) {
  std::string out = dir;
  // An empty name leaves the path as it is, because the two-name join returns dir for it.
  for (const std::string& name : names) out = JoinHost(out, name);
  return out;
}

std::string NormalizeHost(const std::string& path) {
  std::string out = std::filesystem::path(path).lexically_normal().string();
  // "/.." is "/" already; a trailing separator names no further component.
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out.empty() ? std::string(1, '.') : out;
}

bool HostPathWithin(const std::string& root, const std::string& path, std::string& rest) {
  if (root == "/") {
    if (path.empty() || path[0] != '/') return false;
    rest = path.substr(1);
    return true;
  }
  if (path.compare(0, root.size(), root) != 0) return false;
  if (path.size() == root.size()) {
    rest.clear();
    return true;
  }
  // The match must end at a separator: root "/a/b" is a prefix of "/a/bc", but the next byte is
  // 'c', so that path is outside.
  if (path[root.size()] != '/') return false;
  rest = path.substr(root.size() + 1);
  return true;
}

bool MakeHostDirs(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // Asked separately because create_directories returns false for a directory that already
  // existed.
  return std::filesystem::is_directory(path, ec);
}

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && LowerAscii(a) == LowerAscii(b);
}

std::string ExtensionOf(const std::string& name) {
  size_t slash = name.find_last_of("/\\");
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  // A leading dot starts a name, not an extension: ".profile" gives "", while "x.tar.gz" gives
  // ".gz".
  if (dot == 0 || (slash != std::string::npos && dot == slash + 1)) return "";
  return name.substr(dot);
}

}  // namespace os2p::fs
