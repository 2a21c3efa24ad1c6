// The resource text format (RESOURCES.md): tokens, constants, statements.
// A file is split into statements; each is stored in canonical form
// (symbols replaced by numbers) and parsed again when it is loaded.
#include <cctype>
#include <charconv>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "rcparse.h"

namespace os2p::win::res {
namespace {

// Turns resource text into tokens, reads values from them through a cursor, and writes tokens back
// as plain text. Tokenize fills a vector that a Cursor then walks; its single-token readers step
// past a token that fits and otherwise leave the position alone. Names are looked up first among
// the symbols the caller supplies, partly through ReadDefines, and then in the built-in table
// here. Canonical replaces the caller's symbols with numbers, so its output can be parsed again
// with an empty symbol map, while built-in names stay as words.
const std::map<std::string, LONG>& Constants() {
  // Built on the first call. The C macro pairs a constant's spelling with its value, so a new
  // constant needs one entry and its name cannot drift from the header's.
  static const std::map<std::string, LONG> table = {
#define C(name) {#name, LONG(name)}
      C(WS_VISIBLE), C(WS_DISABLED), C(WS_CLIPCHILDREN), C(WS_CLIPSIBLINGS), C(WS_PARENTCLIP),
      C(WS_SAVEBITS), C(WS_SYNCPAINT), C(WS_GROUP), C(WS_TABSTOP), C(WS_MULTISELECT),
      C(FS_ICON), C(FS_ACCELTABLE), C(FS_SHELLPOSITION), C(FS_TASKLIST), C(FS_NOBYTEALIGN),
      C(FS_NOMOVEWITHOWNER), C(FS_SYSMODAL), C(FS_DLGBORDER), C(FS_BORDER), C(FS_SCREENALIGN),
      C(FS_MOUSEALIGN), C(FS_SIZEBORDER), C(FS_AUTOICON),
      C(FCF_TITLEBAR), C(FCF_SYSMENU), C(FCF_MENU), C(FCF_SIZEBORDER), C(FCF_MINBUTTON),
      C(FCF_MAXBUTTON), C(FCF_MINMAX), C(FCF_VERTSCROLL), C(FCF_HORZSCROLL), C(FCF_DLGBORDER),
      C(FCF_BORDER), C(FCF_SHELLPOSITION), C(FCF_TASKLIST), C(FCF_NOBYTEALIGN), C(FCF_ICON),
      C(FCF_ACCELTABLE), C(FCF_SYSMODAL),
      C(SS_TEXT), C(SS_GROUPBOX), C(SS_ICON), C(SS_BITMAP), C(SS_FGNDRECT), C(SS_HALFTONERECT),
      C(SS_BKGNDRECT), C(SS_FGNDFRAME), C(SS_HALFTONEFRAME), C(SS_BKGNDFRAME), C(SS_SYSICON),
      C(SS_AUTOSIZE),
      C(DT_LEFT), C(DT_CENTER), C(DT_RIGHT), C(DT_TOP), C(DT_VCENTER), C(DT_BOTTOM),
      C(DT_HALFTONE), C(DT_MNEMONIC), C(DT_WORDBREAK), C(DT_ERASERECT),
      C(BS_PUSHBUTTON), C(BS_CHECKBOX), C(BS_AUTOCHECKBOX), C(BS_RADIOBUTTON),
      C(BS_AUTORADIOBUTTON), C(BS_3STATE), C(BS_AUTO3STATE), C(BS_USERBUTTON), C(BS_BITMAP),
      C(BS_ICON), C(BS_HELP), C(BS_SYSCOMMAND), C(BS_DEFAULT), C(BS_NOPOINTERFOCUS),
      C(BS_NOBORDER), C(BS_NOCURSORSELECT), C(BS_AUTOSIZE),
      C(ES_LEFT), C(ES_CENTER), C(ES_RIGHT), C(ES_AUTOSCROLL), C(ES_MARGIN), C(ES_AUTOTAB),
      C(ES_READONLY), C(ES_COMMAND), C(ES_UNREADABLE), C(ES_AUTOSIZE),
      C(LS_MULTIPLESEL), C(LS_OWNERDRAW), C(LS_NOADJUSTPOS), C(LS_HORZSCROLL), C(LS_EXTENDEDSEL),
      C(MLS_WORDWRAP), C(MLS_BORDER), C(MLS_VSCROLL), C(MLS_HSCROLL), C(MLS_READONLY),
      C(MLS_IGNORETAB), C(MLS_DISABLEUNDO),
      C(MIA_NODISMISS), C(MIA_FRAMED), C(MIA_CHECKED), C(MIA_DISABLED), C(MIA_HILITED),
      C(MIS_TEXT), C(MIS_SEPARATOR), C(MIS_SUBMENU), C(MIS_HELP), C(MIS_STATIC), C(MIS_BREAK),
      C(DID_OK), C(DID_CANCEL),
      C(PP_FOREGROUNDCOLOR), C(PP_BACKGROUNDCOLOR), C(PP_FONTNAMESIZE),
      C(VK_BUTTON1), C(VK_BUTTON2), C(VK_BUTTON3), C(VK_BREAK), C(VK_BACKSPACE), C(VK_TAB),
      C(VK_BACKTAB), C(VK_NEWLINE), C(VK_SHIFT), C(VK_CTRL), C(VK_ALT), C(VK_PAUSE),
      C(VK_ESC), C(VK_SPACE), C(VK_PAGEUP), C(VK_PAGEDOWN), C(VK_END), C(VK_HOME), C(VK_LEFT),
      C(VK_UP), C(VK_RIGHT), C(VK_DOWN), C(VK_INSERT), C(VK_DELETE), C(VK_ENTER), C(VK_F1),
      C(VK_F2), C(VK_F3), C(VK_F4), C(VK_F5), C(VK_F6), C(VK_F7), C(VK_F8), C(VK_F9),
      C(VK_F10), C(VK_F11), C(VK_F12),
#undef C
      {"WC_FRAME", 0xffff0001}, {"WC_COMBOBOX", 0xffff0002}, {"WC_BUTTON", 0xffff0003},
      {"WC_MENU", 0xffff0004}, {"WC_STATIC", 0xffff0005}, {"WC_ENTRYFIELD", 0xffff0006},
      {"WC_LISTBOX", 0xffff0007}, {"WC_SCROLLBAR", 0xffff0008}, {"WC_TITLEBAR", 0xffff0009},
      {"WC_MLE", 0xffff000a},
  };
  return table;
}

// Writes s so that Tokenize reads the same bytes back. A line end has to be escaped because
// Tokenize treats a raw one as a missing closing quote.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  // The unsigned type matters: as a signed char, a byte from 0x80 up would be negative and fall
  // into the branch for control characters.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20) {
      char buf[8];
      // The two digits are fixed because Tokenize reads at most two. Byte 7 followed by the
      // character 1 becomes \x071, which is read as 07 and then a plain 1.
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// Accepts a decimal or 0x number with an optional minus sign, and only if the whole word is used
// up. A leading zero does not mean octal: 010 is ten. On failure *value is untouched, so
// Cursor::Number can go on to try the word as a name.
bool ParseNumber(const std::string& word, LONG* value) {
  const char* p = word.c_str();
  bool neg = *p == '-';
  if (neg) ++p;
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  // Turns away an empty word, a lone minus sign and a bare 0x.
  if (!*p) return false;
  unsigned long long v = 0;
  auto [end, ec] = std::from_chars(p, word.c_str() + word.size(), v, base);
  // Accept a C suffix (L, UL) so headers' values can be read too.
  while (end && (*end == 'L' || *end == 'l' || *end == 'U' || *end == 'u')) ++end;
  // The error code catches a word such as L, which has no digits but is used up by the suffix
  // loop. The test of *end catches leftovers, as in 12ab or a number with a comma behind it.
  if (ec != std::errc() || *end) return false;
  *value = neg ? -LONG(v) : LONG(ULONG(v));
  return true;
}

}  // namespace

// Splits text into words, quoted texts and bars, each with its line. White space, a quote or a bar
// ends a word and nothing else does, so a comment is recognised only where a token could start:
// 5//x is one word. On failure out keeps the tokens found so far.
bool Tokenize(std::string_view text, std::vector<Token>* out, std::string* error) {
  int line = 1;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      i += 2;
      // Lines are counted here too, or errors after a long comment would name the wrong line. A
      // comment that is not closed runs to the end of the text without an error.
      while (i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/')) {
        if (text[i] == '\n') ++line;
        ++i;
      }
      i += 2;
    } else if (c == '"') {
      Token t{Token::String, "", line};
      ++i;
      for (;;) {
        // Stopping at the line end keeps a missing quote from swallowing the statements below it.
        if (i >= text.size() || text[i] == '\n') {
          *error = "line " + std::to_string(line) + ": a text is not closed with \"";
          return false;
        }
        char d = text[i++];
        if (d == '"') break;
        if (d == '\\' && i < text.size()) {
          char e = text[i++];
          switch (e) {
            case 'n': t.text += '\n'; break;
            case 't': t.text += '\t'; break;
            case '"': t.text += '"'; break;
            case '\\': t.text += '\\'; break;
            case 'x': {
              int v = 0, n = 0;
              // Two digits at most: \x41B gives the letter A followed by B, although B is a hex
              // digit as well.
              while (n < 2 && i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) {
                v = v * 16 + (std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0'
                                                                                 : (std::tolower(text[i]) - 'a' + 10));
                ++i;
                ++n;
              }
              t.text += char(v);
              break;
            }
            // An unknown escape keeps its backslash, so \d stays two characters.
            default: t.text += '\\'; t.text += e; break;
          }
        } else {
          t.text += d;
        }
      }
      out->push_back(t);
    } else if (c == '|') {
      out->push_back({Token::Bar, "|", line});
      ++i;
    } else {
      size_t start = i;
      while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '"' &&
             text[i] != '|')
        ++i;
      out->push_back({Token::Word, std::string(text.substr(start, i - start)), line});
    }
  }
  return true;
}

// Records the first error only, so an outer parser may call it again with a vaguer message and the
// exact one survives. The error string must therefore be empty when parsing starts. It returns
// false so that callers can return its result directly.
bool Cursor::Fail(const std::string& what) {
  if (error && error->empty()) {
    // With no token left, as when END is missing, the last token's line is reported, or 0 if there
    // are no tokens at all.
    int line = pos < tokens->size() ? (*tokens)[pos].line : (tokens->empty() ? 0 : tokens->back().line);
    *error = "line " + std::to_string(line) + ": " + what;
  }
  return false;
}

// Tries the word as a literal, then as a file symbol, then as a built-in constant. The position
// moves only on success, so the error names the line and text of the word that did not fit.
bool Cursor::Number(LONG* value, const char* what) {
  if (AtEnd() || Peek().kind != Token::Word) return Fail(std::string("expected ") + what);
  const std::string& w = Peek().text;
  if (ParseNumber(w, value)) {
    ++pos;
    return true;
  }
  // Looking here before the built-in table lets a file's symbol override a constant of the same
  // name. Canonical substitutes the same symbols, so the stored text keeps that choice.
  if (symbols) {
    auto it = symbols->find(w);
    if (it != symbols->end()) {
      *value = it->second;
      ++pos;
      return true;
    }
  }
  auto it = Constants().find(w);
  if (it != Constants().end()) {
    *value = it->second;
    ++pos;
    return true;
  }
  return Fail(std::string("expected ") + what + ", found '" + w + "'");
}

// Tells whether Number would succeed here, without moving or recording an error. It must test the
// same three sources as Number.
bool Cursor::IsValueWord() const {
  if (AtEnd() || Peek().kind != Token::Word) return false;
  LONG v;
  const std::string& w = Peek().text;
  return ParseNumber(w, &v) || (symbols && symbols->count(w)) || Constants().count(w);
}

// The terms are combined with OR, not added: 1 | 4 gives 5, but 3 | 1 gives 3. A bar with no value
// after it is an error, and *value is written only when the whole expression is good.
bool Cursor::Expression(LONG* value, const char* what) {
  LONG v = 0, term;
  if (!Number(&term, what)) return false;
  v |= term;
  while (!AtEnd() && Peek().kind == Token::Bar) {
    ++pos;
    if (!Number(&term, what)) return false;
    v |= term;
  }
  *value = v;
  return true;
}

bool Cursor::String(std::string* value, const char* what) {
  if (AtEnd() || Peek().kind != Token::String) return Fail(std::string("expected ") + what + " in double quotes");
  *value = Peek().text;
  ++pos;
  return true;
}

// Compares the whole word and its case. A quoted "END" is a String token, so it cannot close a
// block by accident.
bool Cursor::Keyword(const char* word) {
  if (!AtEnd() && Peek().kind == Token::Word && Peek().text == word) {
    ++pos;
    return true;
  }
  return false;
}

// The canonical text of tokens [from, to): symbols of the file resolved.
std::string Canonical(const std::vector<Token>& tokens, size_t from, size_t to,
                      const std::map<std::string, LONG>& symbols) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    const Token& t = tokens[i];
    if (!out.empty()) out += ' ';
    if (t.kind == Token::String) {
      // The token holds decoded text, so it has to be escaped again. A quoted text is never looked
      // up as a symbol.
      out += Quote(t.text);
    } else if (t.kind == Token::Word && symbols.count(t.text)) {
      // With a symbol ID_A of 7, ITEM "A" ID_A becomes ITEM "A" 7.
      out += std::to_string(symbols.at(t.text));
    } else {
      out += t.text;
    }
  }
  return out;
}

// Reads "#define NAME value" lines of a C header into symbols.
bool ReadDefines(const std::string& path, std::map<std::string, LONG>* symbols, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string hash, name, value;
    words >> hash;
    // Joins the hash and the word after it, so "# define" is accepted like "#define".
    if (hash == "#") {
      words >> hash;
      hash = "#" + hash;
    }
    if (hash != "#define") continue;
    words >> name >> value;
    while (!value.empty() && value.front() == '(') value.erase(0, 1);
    while (!value.empty() && value.back() == ')') value.pop_back();
    LONG v;
    // A parenthesis in the name marks a macro with parameters, which has no single value.
    if (!name.empty() && name.find('(') == std::string::npos) {
      // Failing a number, the value may name a symbol already known, so an alias must follow its
      // target. Other lines, such as an include guard without a value, are passed over without an
      // error.
      if (ParseNumber(value, &v)) {
        (*symbols)[name] = v;
      } else if (symbols->count(value)) {
        (*symbols)[name] = (*symbols)[value];
      }
    }
  }
  return true;
}

}  // namespace os2p::win::res
