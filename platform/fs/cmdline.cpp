#include "cmdline.h"

#include <sys/stat.h>

#include "hostfs.h"

namespace os2p::fs {

std::vector<std::string> Os2CommandLine(int argc, char** argv) {
  std::vector<std::string> args;
  args.push_back(ProgramDosPath());
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i] ? argv[i] : "";
    struct stat st;
    std::string dos;
    if (!arg.empty() && stat(arg.c_str(), &st) == 0 && ToDosPath(arg, dos)) arg = dos;
    args.push_back(arg);
  }
  return args;
}

}  // namespace os2p::fs
