// pkunzip: the unzipper. pkunzip [options] archive [target directory] [names...]
//   -o  overwrite existing files     -n  only members newer than the file on disk
//   -d  recreate stored directories (without it every member lands in the target)
// Options come before the archive; see core/cmdline.h for "--".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../core/cmdline.h"
#include "../core/report.h"
#include "extract.h"

namespace {

using namespace standin;

bool TakeOption(const std::string& word, ExtractRequest& request) {
  for (char c : word.substr(1)) {
    switch (c) {
      case 'o': case 'O': request.overwrite = true; break;
      case 'n': case 'N': request.newerOnly = true; break;
      case 'd': case 'D': request.restoreDirs = true; break;
      default: return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  SetProgramName("pkunzip");
  setenv("TZ", ":/etc/localtime", 0);  // spares a stat of the zone file per date
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);

  CommandLine line = SplitCommandLine(argc, argv);
  ExtractRequest request;
  for (const std::string& option : line.options) {
    if (!TakeOption(option, request)) {
      Say("unknown option " + Printable(option));
      return kExitBadCommand;
    }
  }
  if (line.operands.empty()) {
    Say("usage: pkunzip [-o] [-n] [-d] archive [target directory] [names...]");
    return kExitBadCommand;
  }
  request.archive = line.operands[0];
  if (line.operands.size() > 1) request.target = line.operands[1];
  if (line.operands.size() > 2) request.filespecs.assign(line.operands.begin() + 2, line.operands.end());
  return ExtractArchive(request);
}
