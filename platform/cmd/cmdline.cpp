/*
 * Reduces an argument string to its command text, then to words and redirections. ParseCommand
 * peels redirections off the tail, last one first, so each check sees the word list the previous
 * one shortened.
 */
#include "cmdline.h"

namespace os2p::cmd {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

size_t SkipBlanks(const std::string& s, size_t pos) {
  while (pos < s.size() && IsBlank(s[pos])) ++pos;
  return pos;
}

std::string TrimEnd(std::string s) {
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

}  // namespace

std::string CommandText(const std::string& arguments) {
  size_t pos = SkipBlanks(arguments, 0);
  std::string rest = arguments.substr(pos);
  if (rest.size() >= 2 && rest[0] == '/') {
    char option = char(rest[1] | 0x20);
    if (option == 'c' || option == 'k') rest = rest.substr(SkipBlanks(rest, 2));
  }
  rest = TrimEnd(rest);
  if (!rest.empty() && rest.front() == '"') {
    size_t last = rest.rfind('"');
    // The last quote goes first, while its index still holds; a lone quote has index 0 and is
    // erased once, below.
    if (last > 0) rest.erase(last, 1);
    rest.erase(0, 1);
  }
  return rest;
}

Command ParseCommand(const std::string& commandText) {
  Command command;
  command.words = dosrules::SplitWords(commandText);
  size_t n = command.words.size();
  // Matching raw keeps a quoted "2>&1" an ordinary word. For sort < in > out 2>&1, n goes 6, 5, 3,
  // leaving one word.
  if (n >= 2 && command.words[n - 1].raw == "2>&1") {
    command.errorToOutput = true;
    command.words.resize(--n);
  }
  if (n >= 3) {
    const std::string& sign = command.words[n - 2].raw;
    if (sign == ">" || sign == ">>") {
      command.append = sign == ">>";
      command.redirectTarget = command.words[n - 1].text;
      command.words.resize(n -= 2);
    }
  }
  if (n >= 3 && command.words[n - 2].raw == "<") {
    command.inputSource = command.words[n - 1].text;
    command.words.resize(n - 2);
  }
  return command;
}

}  // namespace os2p::cmd
