#include "cmdline.h"

#include <sys/stat.h>

#include "hostfs.h"

namespace os2p::fs {
namespace {

// "--word", as host programs spell their long options. It stays as typed even
// when a file of that name exists; "./--word" names the file.
bool IsLongOption(const std::string& arg) {
  return arg.size() > 2 && arg.compare(0, 2, "--") == 0 && arg.find('/') == std::string::npos;
}

}  // namespace

std::vector<std::string> Os2CommandLine(int argc, char** argv) {
  std::vector<std::string> args;
  args.push_back(ProgramDosPath());
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i] ? argv[i] : "";
    struct stat st;
    std::string dos;
    if (!IsLongOption(arg) && stat(arg.c_str(), &st) == 0 && ToDosPath(arg, dos)) arg = dos;
    args.push_back(arg);
  }
  return args;
}

}  // namespace os2p::fs
