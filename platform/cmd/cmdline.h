// The command processor's reading of its argument text.
//
// "/C" (or "/K", any case) runs the rest of the text as one command; one
// pair of outer quotes around it is removed (the first quote and the last).
// Words are separated by blanks and tabs; double quotes group blanks into a
// word and are removed; backslashes are plain characters. Redirection is
// recognised only at the end: an unquoted word ">" or ">>" followed by one
// last word, the target; after it, an unquoted last word "2>&1" sends
// standard error where standard output goes. Every other character, ">" inside a word or a
// quoted ">" included, is part of a word: nothing in a word can start,
// chain or pipe another command.
#pragma once

#include <string>
#include <vector>

namespace os2p::cmd {

struct Word {
  std::string text;  // quotes removed
  std::string raw;   // as written
};

struct Command {
  std::vector<Word> words;     // program (or built-in) first
  std::string redirectTarget;  // empty: standard output stays as it is
  bool append = false;         // ">>"
  bool errorToOutput = false;  // "2>&1"
};

// The command text of the argument string: after "/C" and its blanks, with
// the outer quotes removed. Without "/C" the whole string is the command.
std::string CommandText(const std::string& arguments);

std::vector<Word> SplitWords(const std::string& text);

Command ParseCommand(const std::string& commandText);

}  // namespace os2p::cmd
