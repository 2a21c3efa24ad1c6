/*
 * Turns the text of a help library into a map of panels in one pass over its lines. LoadLibrary
 * reads the whole file and hands the text to ParseLibrary, which first wants the header line, then
 * opens a panel at each .panel command and gathers the lines below it. Text collects in a buffer
 * and moves into its panel when the next command or the end of the input closes it. Parse errors
 * leave through one helper that names the line and empties the library, so a refused text leaves
 * no panels behind.
 */
#include "helplib.h"

#include <cerrno>
#include <fstream>
#include <sstream>

#include "os2help.h"

namespace os2p::help {
namespace {

std::string Trim(const std::string& s) {
  size_t begin = s.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  size_t end = s.find_last_not_of(" \t");
  return s.substr(begin, end - begin + 1);
}

bool ParsePanelNumber(const std::string& digits, USHORT& id) {
  // Five digits are enough for 65535 and keep the value at 99999 or less, so the sum below cannot
  // overflow.
  if (digits.empty() || digits.size() > 5) return false;
  unsigned long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  id = static_cast<USHORT>(value);
  return true;
}

void FinishPanel(Panel* panel, std::string& text) {
  if (!panel) return;
  size_t begin = text.find_first_not_of('\n');
  size_t end = text.find_last_not_of('\n');
  // Line breaks at both ends go, inner blank lines stay: "\n\nA\n\nB\n" becomes "A\n\nB".
  panel->text = begin == std::string::npos ? "" : text.substr(begin, end - begin + 1);
  text.clear();
}

}  // namespace

bool ParseLibrary(const std::string& source, Library& library, std::string& error) {
  library.panels.clear();
  std::istringstream in(source);
  std::string line;
  int lineNo = 0;
  bool sawHeader = false;
  Panel* current = nullptr;
  std::string text;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNo) + ": " + what;
    library.panels.clear();
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!sawHeader) {
      std::string trimmed = Trim(line);
      if (trimmed.empty() || trimmed[0] == '#') continue;
      if (trimmed != ".help 1") return fail("not a help library (expected \".help 1\")");
      sawHeader = true;
      continue;
    }
    if (!line.empty() && line[0] == '#') continue;
    // A doubled dot lets text begin with a dot. This test must come before the command test, which
    // would refuse the line.
    if (line.rfind("..", 0) == 0) {
      line.erase(0, 1);
    } else if (!line.empty() && line[0] == '.') {
      // The word must end after six characters: ".panels" is refused here, while a bare ".panel"
      // passes and fails on its empty number.
      if (line.rfind(".panel", 0) != 0 || (line.size() > 6 && line[6] != ' ' && line[6] != '\t'))
        return fail("unknown command \"" + line.substr(0, line.find_first_of(" \t")) + "\"");
      std::string rest = Trim(line.substr(6));
      size_t space = rest.find_first_of(" \t");
      USHORT id = 0;
      if (!ParsePanelNumber(rest.substr(0, space), id))
        return fail("panel number must be 1 to 65535");
      if (library.panels.count(id)) return fail("panel " + std::to_string(id) + " appears twice");
      // The buffer still holds the previous panel's lines, so it must be emptied before current
      // moves on.
      FinishPanel(current, text);
      current = &library.panels[id];
      current->id = id;
      current->title = space == std::string::npos ? "" : Trim(rest.substr(space));
      continue;
    }
    if (!current) {
      if (Trim(line).empty()) continue;
      return fail("text before the first panel");
    }
    text += line;
    text += '\n';
  }
  if (!sawHeader) return fail("not a help library (expected \".help 1\")");
  FinishPanel(current, text);
  if (library.panels.empty()) return fail("no panels");
  return true;
}

ULONG LoadLibrary(const std::string& hostPath, Library& library, std::string& error) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) {
    error = hostPath + ": cannot open";
    return HMERR_OPEN_LIB_FILE;
  }
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) {
    error = hostPath + ": cannot read";
    return HMERR_READ_LIB_FILE;
  }
  if (!ParseLibrary(content.str(), library, error)) {
    error = hostPath + ": " + error;
    return HMERR_INVALID_LIB_FILE;
  }
  return NO_ERROR;
}

}  // namespace os2p::help
