// For tests: the whole drive map inside a fresh temporary directory.
//
//   os2p::fs::ScopedTestDrives drives;          // P: installed side = build/bin
//   drives.HostDir('C')                          // host folder behind C:\ .
//
// The directory holds one folder per drive (C, H, R and P, the writable copy
// of the program drive) and "queues", the queue namespace (OS2_QUEUES), so
// tests running in parallel never share a file or a queue name. The current
// directory starts at C:\. On destruction the environment, the drive map and
// the host working directory are restored and the directory is removed.
#pragma once

#include <optional>
#include <string>

#ifndef OS2_FS_TEST_INSTALL_DIR
#define OS2_FS_TEST_INSTALL_DIR ""
#endif

namespace os2p::fs {

class ScopedTestDrives {
 public:
  explicit ScopedTestDrives(std::string installDir = OS2_FS_TEST_INSTALL_DIR);
  ~ScopedTestDrives();
  ScopedTestDrives(const ScopedTestDrives&) = delete;
  ScopedTestDrives& operator=(const ScopedTestDrives&) = delete;

  // The temporary directory that holds everything.
  const std::string& Root() const { return root_; }
  // The host folder behind a drive's root; for P: its writable copy.
  std::string HostDir(char letter) const;
  // P:'s installed (read-only) side.
  const std::string& InstallDir() const { return installDir_; }
  // Writes a host file below a drive (folders made as needed); returns its host path.
  std::string WriteFile(char letter, const std::string& relativePath, const std::string& bytes) const;

 private:
  std::string root_;
  std::string installDir_;
  std::string savedCwd_;
  std::optional<std::string> savedDrives_, savedQueues_, savedCurdir_;
};

// Re-reads OS2_DRIVES and OS2_CURDIR (also declared in hostfs.h).
void ReloadDriveMap();

}  // namespace os2p::fs
