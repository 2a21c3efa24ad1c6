// Files that exist only while a program writes them: a new archive before it
// is renamed over the old, a member before it is renamed into place. If the
// program is stopped by SIGTERM, SIGHUP or SIGINT meanwhile, they are removed
// before it ends, so a stopped run leaves what was there before and nothing
// else. (SIGKILL cannot be caught; nothing can clean up after it.)
#pragma once

#include <string>

namespace standin {

// Creates "<path>.XXXXXX" (mkstemp) beside `path` and registers it for
// removal on those signals; -1 with errno set when it cannot be made. The
// file's name comes back in `name`.
int CreateTemporaryBeside(const std::string& path, std::string& name);

// Registers a file the caller made itself (openat with O_EXCL and so on);
// `path` must be usable from the current directory (absolute or relative).
void RegisterTemporary(const std::string& path);

// Holds SIGTERM, SIGHUP and SIGINT while it lives, so that a file made and
// registered under it (or renamed and forgotten) never exists unregistered.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  unsigned long old_[16];  // room for the saved signal mask
};

// Once the file has been renamed or removed, it is no longer the program's
// to remove.
void ForgetTemporary(const std::string& path);

}  // namespace standin
