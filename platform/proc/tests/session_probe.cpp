// Test helper run as a session: reports what it was given into the file
// argv[1] (one "key=value" line each) and exits with the code argv[2].
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

// Gathers what the session inherited (stdin, open descriptors, terminal, directory, drives,
// arguments) and writes the report only at the end, so the report file does not show up among the
// descriptors. Exit code 100 means too few arguments and 101 that the report could not be opened.
int main(int argc, char** argv) {
  if (argc < 3) return 100;
  std::string report;
  struct stat in, null;
  // Device numbers are compared, so stdin counts as the null device whatever path it was opened
  // by.
  bool stdinNull = fstat(0, &in) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(in.st_mode) &&
                   in.st_rdev == null.st_rdev;
  report += "stdin_null=" + std::to_string(stdinNull) + "\n";

  std::string extra;
  if (DIR* dir = opendir("/proc/self/fd")) {
    int own = dirfd(dir);
    while (dirent* entry = readdir(dir)) {
      int fd = std::atoi(entry->d_name);
      // The listing's own descriptor is skipped, as it was not inherited.
      if (entry->d_name[0] != '.' && fd > 2 && fd != own) extra += std::to_string(fd) + " ";
    }
    closedir(dir);
  }
  report += "extra_fds=" + extra + "\n";

  // This open fails when the process has no controlling terminal.
  int tty = open("/dev/tty", O_RDONLY);
  report += "has_tty=" + std::to_string(tty >= 0) + "\n";
  char cwd[PATH_MAX] = {};
  report += std::string("cwd=") + (getcwd(cwd, sizeof cwd) ? cwd : "") + "\n";
  const char* drives = std::getenv("OS2_DRIVES");
  report += std::string("drives=") + (drives ? drives : "") + "\n";
  for (int i = 3; i < argc; ++i) report += std::string("arg=") + argv[i] + "\n";

  FILE* out = std::fopen(argv[1], "w");
  if (!out) return 101;
  std::fputs(report.c_str(), out);
  std::fclose(out);
  return std::atoi(argv[2]);
}
