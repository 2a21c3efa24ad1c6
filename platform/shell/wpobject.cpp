// WinCreateObject for the one class the program uses: a shadow of a folder on
// the desktop. A shadow becomes a symbolic link in the desktop directory,
// named by the object's title, pointing at the host folder.
#include <spawn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "desktop.h"
#include "hostfs.h"
#include "os2shell.h"

extern char** environ;

namespace os2p::shell {
namespace {

std::mutex g_lock;
std::string g_desktopOverride;
FolderOpener g_opener;
std::vector<std::string> g_opened;
std::atomic<HOBJECT> g_nextObject{1};

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  return home ? home : "";
}

// XDG_DESKTOP_DIR from user-dirs.dirs, the file xdg-user-dir itself reads.
std::string UserDirsDesktop() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  std::string config = configHome && *configHome ? configHome : HomeDirectory() + "/.config";
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DESKTOP_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value = HomeDirectory() + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return "";
}

// The folder opener of a real desktop: xdg-open, detached from us, with
// nothing of ours on its standard streams, reaped so it leaves no zombie.
void LaunchFileManager(const std::string& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  char program[] = "xdg-open";
  std::string target = folder;
  char* argv[] = {program, target.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, &actions, &attr, argv, environ) == 0)
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
}

void OpenFolder(const std::string& folder) {
  FolderOpener opener;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_opened.push_back(folder);
    opener = g_opener;
  }
  if (opener)
    opener(folder);
  else
    LaunchFileManager(folder);
}

// The value of KEY in a setup string "KEY=value;KEY=value;", keys compared
// without regard to case. Returns false when the key is absent.
bool SetupValue(const std::string& setup, const std::string& key, std::string& value) {
  size_t pos = 0;
  while (pos < setup.size()) {
    size_t end = setup.find(';', pos);
    if (end == std::string::npos) end = setup.size();
    std::string pair = setup.substr(pos, end - pos);
    size_t eq = pair.find('=');
    if (eq != std::string::npos && strcasecmp(pair.substr(0, eq).c_str(), key.c_str()) == 0) {
      value = pair.substr(eq + 1);
      return true;
    }
    pos = end + 1;
  }
  return false;
}

// A title becomes one file name: a slash would make it a path, and the
// names "." and ".." are the directory itself.
bool LinkNameFromTitle(const char* title, std::string& name) {
  name = title ? title : "";
  for (char& c : name)
    if (c == '/' || c == '\n' || c == '\r') c = '_';
  return !name.empty() && name != "." && name != "..";
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Puts the link in place of whatever link or file had its name, in one
// rename, so the desktop never shows the name missing. A real directory of
// that name is the user's own and is never replaced.
bool PlaceLink(const std::string& target, const std::string& linkPath, ULONG flags) {
  struct stat existing {};
  if (lstat(linkPath.c_str(), &existing) == 0) {
    if (flags == CO_FAILIFEXISTS) return false;
    if (S_ISDIR(existing.st_mode)) return false;
  }
  std::string temporary = linkPath + ".~" + std::to_string(getpid());
  unlink(temporary.c_str());
  if (symlink(target.c_str(), temporary.c_str()) != 0) return false;
  if (rename(temporary.c_str(), linkPath.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string DesktopDirectory() {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_desktopOverride.empty()) return g_desktopOverride;
  }
  std::string dir = UserDirsDesktop();
  return dir.empty() ? HomeDirectory() + "/Desktop" : dir;
}

void SetDesktopDirectory(const std::string& dir) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_desktopOverride = dir;
}

void SetFolderOpener(FolderOpener opener) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_opener = std::move(opener);
}

std::vector<std::string> OpenedFolders() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_opened;
}

void ClearOpenedFolders() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_opened.clear();
}

}  // namespace os2p::shell

using namespace os2p::shell;

HOBJECT APIENTRY WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString,
                                 PCSZ pszLocation, ULONG ulFlags) {
  if (!pszClassName || strcasecmp(pszClassName, "WPShadow") != 0) return 0;
  if (!pszLocation || strcasecmp(pszLocation, "<WP_DESKTOP>") != 0) return 0;
  if (ulFlags > CO_UPDATEIFEXISTS) return 0;
  std::string setup = pszSetupString ? pszSetupString : "";
  std::string shadowId;
  if (!SetupValue(setup, "SHADOWID", shadowId) || shadowId.empty()) return 0;
  std::string linkName;
  if (!LinkNameFromTitle(pszTitle, linkName)) return 0;

  std::string folder;
  if (os2p::fs::ToHostPath(shadowId.c_str(), folder) != NO_ERROR || !IsDirectory(folder))
    return 0;
  std::string desktop = DesktopDirectory();
  if (!IsDirectory(desktop)) return 0;
  if (!PlaceLink(folder, desktop + "/" + linkName, ulFlags)) return 0;

  std::string open;
  if (SetupValue(setup, "OPEN", open) && !open.empty()) OpenFolder(folder);
  return g_nextObject++;
}
