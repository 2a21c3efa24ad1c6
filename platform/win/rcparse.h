// Tokens and a cursor over them, for the resource text format. Private.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "os2win.h"

namespace os2p::win::res {

// Declares the pieces that the statement parsers share: Tokenize produces Tokens, and a Cursor
// reads them in order. The Cursor owns nothing, so the token vector, symbol map and error string
// must outlive it.
struct Token {
  enum Kind { Word, String, Bar } kind = Word;
  std::string text;
  int line = 0;
};

bool Tokenize(std::string_view text, std::vector<Token>* out, std::string* error);

struct Cursor {
  const std::vector<Token>* tokens = nullptr;
  size_t pos = 0;
  // One past the last token to read; it must not exceed the size of the vector.
  size_t end = 0;
  const std::map<std::string, LONG>* symbols = nullptr;
  std::string* error = nullptr;

  bool AtEnd() const { return pos >= end; }
  // Does no range check, so AtEnd must be false before the call.
  const Token& Peek() const { return (*tokens)[pos]; }
  bool Fail(const std::string& what);
  bool Number(LONG* value, const char* what);
  // Numbers and constants joined by "|".
  bool Expression(LONG* value, const char* what);
  bool String(std::string* value, const char* what);
  bool Keyword(const char* word);
  bool IsValueWord() const;
};

// The range is half open: the token at to is left out.
std::string Canonical(const std::vector<Token>& tokens, size_t from, size_t to,
                      const std::map<std::string, LONG>& symbols);
bool ReadDefines(const std::string& path, std::map<std::string, LONG>* symbols, std::string* error);

}  // namespace os2p::win::res
