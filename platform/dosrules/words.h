// A command line taken apart into words, as OS/2 and DOS take it apart:
// blanks and tabs separate words; double quotes group blanks into a word
// and are removed ("a b"c is one word, a bc); a quote left open runs to the
// end of the text; "" is an empty word. Nothing else is special: no
// character of a word can start, chain or redirect another command.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dosrules {

struct WordOptions {
  // \" is a quote that is part of the word, as the C run-time library reads
  // a program's argument text. Without it every backslash is a plain
  // character, as the command processor reads its command line (so
  // "C:\My Dir\" is the word C:\My Dir\).
  bool backslashEscapesQuote = false;
};

struct Word {
  std::string text;  // as the word means it, grouping quotes removed
  std::string raw;   // as written
};

std::vector<Word> SplitWords(std::string_view text, WordOptions options = {});

// The words' texts alone.
std::vector<std::string> WordTexts(std::string_view text, WordOptions options = {});

}  // namespace dosrules
