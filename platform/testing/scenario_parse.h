// The scenario language: one step per line, words separated by blanks,
// double quotes around a word with blanks. Inside quotes a backslash
// followed by n is a line feed and a backslash followed by a double quote is
// a double quote; every other backslash is itself, so DOS paths need no
// doubling ("C:\DOCS\A.TXT"). '#' starts a comment line. README.md has the
// verbs.
#pragma once

#include <string>
#include <vector>

namespace os2p::testing {

struct ScenarioStep {
  int line = 0;
  std::string verb;
  std::vector<std::string> args;
  std::string source;  // the line as written, for messages
};

// Splits one line into words. Returns false (with why) on an open quote.
bool SplitScenarioLine(const std::string& line, std::vector<std::string>& words,
                       std::string& error);

// Parses a whole scenario; on an error names the line ("line 4: ...").
bool ParseScenario(const std::string& text, std::vector<ScenarioStep>& steps, std::string& error);

}  // namespace os2p::testing
