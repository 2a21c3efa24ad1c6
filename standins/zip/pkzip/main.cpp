// pkzip: the zipper. pkzip [options] archive [names...]
//   -vb  list        -d  delete members      (default: add)
//   -f   freshen     -u  update              -ex maximum compression
//   -r   recurse     -p  store relative paths -m move (delete the sources)
// Options come before the archive; see core/cmdline.h for "--".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../core/cmdline.h"
#include "../core/report.h"
#include "zipper.h"

namespace {

using namespace standin;

enum class Job { Add, List, Delete };

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Reads one option word into the request; false for an unknown one.
bool TakeOption(const std::string& word, Job& job, AddRequest& request) {
  std::string w = Lower(word.substr(1));
  if (w == "vb" || w == "v") { job = Job::List; return true; }
  if (w == "ex") { request.level = 9; return true; }
  if (w == "en") { request.level = 6; return true; }
  if (w == "ef") { request.level = 3; return true; }
  if (w == "es") { request.level = 1; return true; }
  if (w == "e0") { request.level = 0; return true; }
  for (char c : w) {  // single letters may be run together: -rp
    switch (c) {
      case 'f': request.mode = AddMode::Freshen; break;
      case 'u': request.mode = AddMode::Update; break;
      case 'r': request.recurse = true; break;
      case 'p': request.storePaths = true; break;
      case 'm': request.move = true; break;
      case 'd': job = Job::Delete; break;
      default: return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  SetProgramName("pkzip");
  setenv("TZ", ":/etc/localtime", 0);  // spares a stat of the zone file per date
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);

  CommandLine line = SplitCommandLine(argc, argv);
  Job job = Job::Add;
  AddRequest request;
  for (const std::string& option : line.options) {
    if (!TakeOption(option, job, request)) {
      Say("unknown option " + Printable(option));
      return kExitBadCommand;
    }
  }
  if (line.operands.empty()) {
    Say("usage: pkzip [-vb | -d | -f -u -ex -r -p -m] archive [names...]");
    return kExitBadCommand;
  }
  request.archive = line.operands[0];
  request.filespecs.assign(line.operands.begin() + 1, line.operands.end());
  switch (job) {
    case Job::List:
      if (!request.filespecs.empty()) {
        Say("a listing takes no names");
        return kExitBadCommand;
      }
      return ListArchive(request.archive);
    case Job::Delete:
      return DeleteFromArchive(request.archive, request.filespecs);
    case Job::Add:
      return AddToArchive(request);
  }
  return kExitBadCommand;
}
