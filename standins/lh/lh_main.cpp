// LH: lists, adds to, deletes from and extracts LZH archives.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commandline.h"
#include "commands.h"
#include "stopsignals.h"

namespace {

// The DOS form names the capture file on the command line; output goes there
// unless standard output already is that file.
bool SendOutputTo(const std::string& capture) {
  struct stat out, cap;
  if (::fstat(1, &out) == 0 && ::stat(capture.c_str(), &cap) == 0 && out.st_dev == cap.st_dev &&
      out.st_ino == cap.st_ino)
    return true;
  int fd = ::open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  std::fflush(stdout);
  bool ok = ::dup2(fd, 1) == 1;
  ::close(fd);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  lh::CatchStopSignals();
  std::vector<std::string> args(argv + 1, argv + argc);
  lh::CommandLine line;
  std::string error;
  if (!lh::ParseCommandLine(args, &line, &error)) return lh::Fail(error);
  if (!line.capture.empty() && !SendOutputTo(line.capture))
    return lh::Fail("cannot write the capture file " + line.capture + ": " + std::strerror(errno));
  switch (line.command) {
    case 'L': return lh::ListArchive(line);
    case 'A':
    case 'M': return lh::AddToArchive(line);
    case 'D': return lh::DeleteFromArchive(line);
    case 'X': return lh::ExtractFromArchive(line);
  }
  return lh::Fail("unknown command");
}
