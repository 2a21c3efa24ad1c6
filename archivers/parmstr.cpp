/*
 * Puts a child program's command line together in a fixed buffer: BeginCommand writes the start of
 * the frame, the operation appends its own words, and EndCommand closes with the capture file.
 * Once a piece fails to fit, later pieces are dropped too, until Clear, so a caller can append
 * without checking and ask FitsForm once at the end.
 */
#include "parmstr.h"

#include <cstring>

BOOL NeedsQuotes(PCSZ pszName) {
  return std::strpbrk(pszName, " \t>") != nullptr && pszName[0] != '"';
}

void ParmString::Clear() {
  szText[0] = '\0';
  cchText = 0;
  fOverflow = FALSE;
}

void ParmString::Append(PCSZ pszPiece) {
  size_t cchPiece = std::strlen(pszPiece);
  // The subtraction cannot wrap, as cchText stays within CCHMAXPARMS; the byte beyond that is kept
  // for the final zero.
  if (fOverflow || cchPiece > CCHMAXPARMS - cchText) {
    fOverflow = TRUE;
    return;
  }
  std::memcpy(szText + cchText, pszPiece, cchPiece);
  cchText += cchPiece;
  szText[cchText] = '\0';
}

void ParmString::AppendName(PCSZ pszName) {
  if (!NeedsQuotes(pszName)) {
    Append(pszName);
    return;
  }
  Append("\"");
  Append(pszName);
  Append("\"");
}

BOOL ParmString::FitsForm(LaunchForm form) const {
  if (fOverflow) return FALSE;
  if (form != FORM_DOS) return TRUE;
  if (cchText > CCHMAXDOSTAIL) return FALSE;
  // The DOS support program splits the text into words: the archiver, the
  // parameters (the words between, joined by single blanks) and the capture
  // file (the last word), and keeps at most CCHMAXDOSPART of each.
  size_t cchFirst = 0, cchLast = 0, cchMiddle = 0;
  ULONG cWords = 0;
  for (PCSZ p = szText; *p;) {
    while (*p && static_cast<UCHAR>(*p) <= ' ') ++p;
    if (!*p) break;
    PCSZ pszWord = p;
    while (static_cast<UCHAR>(*p) > ' ') ++p;
    size_t cchWord = static_cast<size_t>(p - pszWord);
    if (cWords == 0) {
      cchFirst = cchWord;
    } else {
      // A word joins the middle once another follows it: PKZIP.EXE -vb C:\A.ZIP c:\fv.cap gives
      // first 9, middle 3+1+8=12 and last 9.
      if (cWords >= 2) cchMiddle += (cchMiddle ? 1 : 0) + cchLast;
      cchLast = cchWord;
    }
    ++cWords;
  }
  return cchFirst <= CCHMAXDOSPART && cchLast <= CCHMAXDOSPART && cchMiddle <= CCHMAXDOSPART;
}

void BeginCommand(ParmString& parms, LaunchForm form, PCSZ pszArchiver) {
  if (form == FORM_CMD) parms.Append("/C \"");
  parms.AppendName(pszArchiver);
}

void EndCommand(ParmString& parms, LaunchForm form, PCSZ pszDosSeparator, PCSZ pszCmdSeparator) {
  parms.Append(form == FORM_CMD ? pszCmdSeparator : pszDosSeparator);
  parms.Append(CAPTURE_FILE);
  if (form == FORM_CMD) parms.Append(ERRORS_TO_CAPTURE "\"");
}
