// A stop signal (SIGTERM, SIGHUP, SIGINT) ends the program as it would have
// ended anyway, but first removes the temporary file it was writing: a new
// archive that never replaced the old one, or a half-extracted member.
#pragma once

namespace lh {

// Once, at start.
void CatchStopSignals();

// The one temporary file being written, named relative to dirfd (AT_FDCWD
// for a path); creating it and naming it here happen together, with the
// stop signals held, through CreateTemporary.
class TemporaryFile {
 public:
  // mkstemp for a path template (dirfd AT_FDCWD), or an O_EXCL create of
  // name in dirfd. The descriptor, or -1 with errno set.
  static int CreateFromTemplate(char* pathTemplate);
  static int CreateIn(int dirfd, const char* name, int mode);
  // The file was renamed into place or removed: a signal now leaves it alone.
  static void Forget();
};

}  // namespace lh
