/*
 * Takes a command line apart in one pass over its characters, building for each word the spelling
 * as written and the text without grouping quotes.
 */
#include "words.h"

namespace dosrules {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<Word> SplitWords(std::string_view text, WordOptions options) {
  std::vector<Word> words;
  Word word;
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!quoted && IsBlank(c)) {
      if (inWord) words.push_back(std::move(word));
      word = Word{};
      inWord = false;
      continue;
    }
    // Set before quotes are looked at, so "" still yields a word although nothing is added to its
    // text.
    inWord = true;
    word.raw += c;
    // Tested before the plain quote, so an escaped quote never toggles quoted.
    if (options.backslashEscapesQuote && c == '\\' && i + 1 < text.size() && text[i + 1] == '"') {
      word.raw += '"';
      word.text += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else {
      word.text += c;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

std::vector<std::string> WordTexts(std::string_view text, WordOptions options) {
  std::vector<std::string> texts;
  for (Word& word : SplitWords(text, options)) texts.push_back(std::move(word.text));
  return texts;
}

}  // namespace dosrules
