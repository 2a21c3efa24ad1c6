#include "commandline.h"

#include "dosnames.h"

namespace lh {
namespace {

constexpr const char* kSwitchLetters = "simoSIMO";

// A word of '/' and known letters only; anything else, such as a host path
// "/tmp/x", is a name.
bool IsSwitch(const std::string& word) {
  if (word.size() < 2 || word[0] != '/') return false;
  return word.find_first_not_of(kSwitchLetters, 1) == std::string::npos;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The capture file of a delete: the DOS form names it by a full path
// ("c:\fv.cap"); a relative "fv.cap" is a member like any other, and
// writing the output there would overwrite a file of that name.
bool IsDeleteCapture(const std::string& word) {
  bool full = (!word.empty() && (word[0] == '/' || word[0] == '\\')) ||
              (word.size() > 2 && word[1] == ':' && (word[2] == '\\' || word[2] == '/'));
  return full && SameMemberName(BaseName(word), "fv.cap");
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error) {
  if (args.size() < 2) {
    *error = "usage: LH {L|A|M|D|X} archive [target] [names...] [/s] [/m] [/i] [/o]";
    return false;
  }
  const std::string& cmd = args[0];
  char c = cmd.size() == 1 ? static_cast<char>(cmd[0] & ~0x20) : 0;
  if (c != 'L' && c != 'A' && c != 'M' && c != 'D' && c != 'X') {
    *error = "unknown command \"" + cmd + "\" (L, A, M, D or X)";
    return false;
  }
  out->command = c;
  out->archive = args[1];
  bool sawSwitch = false;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& w = args[i];
    if (IsSwitch(w)) {
      sawSwitch = true;
      for (char s : w.substr(1)) {
        switch (s | 0x20) {
          case 's': out->recurse = true; break;
          case 'm': out->newerOnly = true; break;
          case 'i': out->noQuestions = true; break;
          case 'o': out->overwrite = true; break;
        }
      }
      continue;
    }
    if (sawSwitch) {
      if (!out->capture.empty()) {
        *error = "unexpected word \"" + w + "\" after the capture file";
        return false;
      }
      out->capture = w;
      continue;
    }
    out->names.push_back(w);
  }
  // D has no switches to mark the capture file; the capture file's fixed name does.
  if (!sawSwitch && c == 'D' && out->names.size() >= 2 && IsDeleteCapture(out->names.back())) {
    out->capture = out->names.back();
    out->names.pop_back();
  }
  return true;
}

}  // namespace lh
