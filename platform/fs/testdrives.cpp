/*
 * Points the process at a private set of drives through environment variables, then has the drive
 * map read again. The constructor saves the old values before setting its own and the destructor
 * puts them back, so nested objects must be destroyed in reverse order. Host paths are built from
 * root_, the directory mkdtemp makes.
 */
#include "testdrives.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "hostfs.h"
#include "hostpath.h"

namespace os2p::fs {
namespace {

// An unset variable stays distinct from an empty one, so Restore can unset it again.
std::optional<std::string> Save(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

void Restore(const char* name, const std::optional<std::string>& value) {
  if (value) setenv(name, value->c_str(), 1);
  else unsetenv(name);
}

}  // namespace

ScopedTestDrives::ScopedTestDrives(std::string installDir)
    : installDir_(installDir.empty() ? ExecutableDir() : std::move(installDir)) {
  savedDrives_ = Save("OS2_DRIVES");
  savedQueues_ = Save("OS2_QUEUES");
  savedCurdir_ = Save("OS2_CURDIR");
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) savedCwd_ = cwd;

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/os2drives.XXXXXX";
  // mkdtemp replaces the X's in place, so pattern then holds the real directory name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
  root_ = pattern;
  for (const char* folder : {"C", "H", "R", "P", "queues"}) MakeHostDirs(JoinHost(root_, folder));

  // P: gets two folders split by '|', the installed side first and the writable copy second.
  std::string map = "C=" + HostDir('C') + ";H=" + HostDir('H') + ";P=" + installDir_ + "|" +
                    HostDir('P') + ";R=" + HostDir('R');
  setenv("OS2_DRIVES", map.c_str(), 1);
  setenv("OS2_QUEUES", JoinHost(root_, "queues").c_str(), 1);
  setenv("OS2_CURDIR", "C:\\", 1);
  ReloadDriveMap();
}

ScopedTestDrives::~ScopedTestDrives() {
  Restore("OS2_DRIVES", savedDrives_);
  Restore("OS2_QUEUES", savedQueues_);
  Restore("OS2_CURDIR", savedCurdir_);
  // The working directory is left before the tree that may hold it is removed.
  if (!savedCwd_.empty()) (void)!chdir(savedCwd_.c_str());
  ReloadDriveMap();
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::string ScopedTestDrives::HostDir(char letter) const {
  return JoinHost(root_, std::string(1, static_cast<char>(std::toupper(letter))));
}

std::string ScopedTestDrives::WriteFile(char letter, const std::string& relativePath,
                                        const std::string& bytes) const {
  std::string path = JoinHost(HostDir(letter), relativePath);
  size_t slash = path.rfind('/');
  MakeHostDirs(path.substr(0, slash));
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

}  // namespace os2p::fs
