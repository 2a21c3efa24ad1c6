/*
 * Turns scenario text into a list of steps, one for each line that is neither blank nor a comment.
 * ParseScenario reads and counts the lines and hands the rest to SplitScenarioLine, whose reason
 * for a refusal it prefixes with the line number. Parsing stops at the first bad line, and the
 * steps read before it stay in the output.
 */
#include "scenario_parse.h"

#include <sstream>

namespace os2p::testing {

bool SplitScenarioLine(const std::string& line, std::vector<std::string>& words,
                       std::string& error) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
          char next = line[i + 1];
          // The escape applies to paths too: a quoted C:\new becomes C:, a line feed and ew.
          if (next == 'n' || next == '"' || next == '\\') {
            word += next == 'n' ? '\n' : next;
            i += 2;
            continue;
          }
        }
        if (c == '"') {
          closed = true;
          ++i;
          break;
        }
        word += c;
        ++i;
      }
      if (!closed) {
        error = "missing closing quote";
        return false;
      }
      if (i < line.size() && line[i] != ' ' && line[i] != '\t') {
        error = "a quoted word must be followed by a blank";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
    }
    words.push_back(word);
  }
  return true;
}

bool ParseScenario(const std::string& text, std::vector<ScenarioStep>& steps, std::string& error) {
  steps.clear();
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // getline removes the line feed but leaves the carriage return of a CRLF ending.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::vector<std::string> words;
    std::string why;
    if (!SplitScenarioLine(line, words, why)) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    }
    ScenarioStep step;
    step.line = lineNo;
    // The skip above leaves only lines with a non-blank character, so a successful split gives at
    // least one word and front() is valid.
    step.verb = words.front();
    step.args.assign(words.begin() + 1, words.end());
    step.source = line.substr(first);
    steps.push_back(std::move(step));
  }
  return true;
}

}  // namespace os2p::testing
