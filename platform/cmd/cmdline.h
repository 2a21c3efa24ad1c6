// The command processor's reading of its argument text.
//
// "/C" (or "/K", any case) runs the rest of the text as one command; one
// pair of outer quotes around it is removed (the first quote and the last).
// Words are split by the DOS word rules (dosrules/words.h) with backslashes
// as plain characters: blanks and tabs separate, double quotes group blanks
// into a word and are removed. Redirection is
// recognised only at the end: an unquoted word ">" or ">>" followed by one
// last word, the target; after it, an unquoted last word "2>&1" sends
// standard error where standard output goes. Before the output's
// redirection (or at the end when there is none), an unquoted word "<"
// followed by a word names the file that standard input reads. Every other character, ">" inside a word or a
// quoted ">" included, is part of a word: nothing in a word can start,
// chain or pipe another command.
#pragma once

#include <string>
#include <vector>

#include "words.h"

namespace os2p::cmd {

using Word = dosrules::Word;  // text: quotes removed; raw: as written

struct Command {
  std::vector<Word> words;     // program (or built-in) first
  std::string redirectTarget;  // empty: standard output stays as it is
  bool append = false;         // ">>"
  bool errorToOutput = false;  // "2>&1"
  std::string inputSource;     // "<": empty, standard input stays as it is
};

// The command text of the argument string: after "/C" and its blanks, with
// the outer quotes removed. Without "/C" the whole string is the command.
std::string CommandText(const std::string& arguments);

Command ParseCommand(const std::string& commandText);

}  // namespace os2p::cmd
