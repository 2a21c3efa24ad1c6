/*
 * Turns a program name into a host path, and recognises the command processor by comparing files,
 * not names.
 */
#include "program_lookup.h"

#include <sys/stat.h>

#include <cstring>

#include "hostfs.h"

namespace os2p::proc {

bool ResolveProgramFile(const char* name, std::string& hostPath) {
  if (!name || !*name) return false;
  if (os2p::fs::FindProgram(name, hostPath)) return true;
  // Only a name with a colon or backslash, such as C:\EDIT.EXE, gets the second try.
  bool isPath = std::strchr(name, ':') || std::strchr(name, '\\');
  if (!isPath) return false;
  struct stat st;
  return os2p::fs::ToHostPath(name, hostPath) == NO_ERROR && stat(hostPath.c_str(), &st) == 0 &&
         S_ISREG(st.st_mode);
}

bool IsCommandProcessor(const std::string& hostPath) {
  std::string own;
  if (!os2p::fs::FindProgram("CMD.EXE", own)) return false;
  // Equal device and inode mean one file, so links match too.
  struct stat a, b;
  return stat(own.c_str(), &a) == 0 && stat(hostPath.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

}  // namespace os2p::proc
