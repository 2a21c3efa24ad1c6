/*
 * Writes a name into the caller's buffer whole or not at all. WriteLiteralName refuses what cannot
 * be carried, then sends quotes, characters and escapes through BoundedText, whose Finish ends the
 * string and reports whether all of it fitted.
 */
#include "literal.h"

#include <cctype>
#include <cstring>

namespace {

class BoundedText {
 public:
  BoundedText(PSZ psz, size_t cb) : pszText(psz), cbText(cb) {}
  void Add(PCSZ psz) {
    for (; *psz; ++psz) Add(*psz);
  }
  void Add(CHAR ch) {
    // One byte stays free for the closing NUL: a buffer of 4 takes three characters.
    if (cchText + 1 >= cbText) {
      fFull = TRUE;
      return;
    }
    pszText[cchText++] = ch;
  }
  BOOL Finish() {
    if (cbText == 0) return FALSE;
    // A cut-off name could match another file, so an overflow leaves an empty string.
    if (fFull) cchText = 0;
    pszText[cchText] = '\0';
    return !fFull;
  }

 private:
  PSZ pszText;
  size_t cbText;
  size_t cchText = 0;
  BOOL fFull = FALSE;
};

}  // namespace

BOOL LooksLikeDrive(PCSZ pszName) {
  return std::isalpha(static_cast<UCHAR>(pszName[0])) && pszName[1] == ':';
}

BOOL WriteLiteralName(PCSZ pszName, PFNESCAPE pfnEscape, PSZ pszLiteral, size_t cbLiteral) {
  BoundedText text(pszLiteral, cbLiteral);
  if (!*pszName || std::strpbrk(pszName, "\"\r\n")) {
    text.Finish();
    return FALSE;
  }
  // A ">" is quoted too, so that no name can ever read as a redirection.
  BOOL fQuote = std::strpbrk(pszName, " \t>") != nullptr;
  if (fQuote) text.Add('"');
  for (PCSZ p = pszName; *p; ++p) {
    PCSZ pszEscaped = pfnEscape ? pfnEscape(pszName, p) : nullptr;
    if (pszEscaped)
      text.Add(pszEscaped);
    else
      text.Add(*p);
  }
  if (fQuote) text.Add('"');
  return text.Finish();
}
