#include "parmstr.h"

#include <cstring>

BOOL NeedsQuotes(PCSZ pszName) {
  return std::strpbrk(pszName, " \t>") != nullptr && pszName[0] != '"';
}

void ParmString::Clear() {
  szText[0] = '\0';
  cchText = 0;
  cchArchiver = 0;
  fOverflow = FALSE;
}

void ParmString::Append(PCSZ pszPiece) {
  size_t cchPiece = std::strlen(pszPiece);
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

void ParmString::AppendArchiver(LaunchForm form, PCSZ pszArchiver) {
  size_t cchBefore = cchText;
  AppendName(pszArchiver);
  if (form == FORM_DOS) cchArchiver = cchText - cchBefore;
}

BOOL ParmString::FitsForm(LaunchForm form) const {
  if (fOverflow) return FALSE;
  if (form != FORM_DOS) return TRUE;
  if (cchText > CCHMAXDOSTAIL || cchArchiver > CCHMAXDOSPART) return FALSE;
  // The capture file is the last word; the archiver's parameters lie
  // between the archiver and it.
  PCSZ pszLastBlank = std::strrchr(szText, ' ');
  if (!pszLastBlank) return TRUE;
  PCSZ pszFirst = szText + cchArchiver;
  PCSZ pszLast = pszLastBlank;
  while (pszFirst < pszLast && *pszFirst == ' ') ++pszFirst;
  while (pszLast > pszFirst && pszLast[-1] == ' ') --pszLast;
  return static_cast<size_t>(pszLast - pszFirst) <= CCHMAXDOSPART;
}
