#include "listing.h"

#include <cstring>

namespace {

BOOL IsBlank(CHAR ch) { return ch == ' ' || ch == '\t'; }

}  // namespace

BOOL LineReader::Next() {
  strLine.clear();
  fLineEnd = FALSE;
  CHAR achChunk[4096];
  BOOL fAny = FALSE;
  while (std::fgets(achChunk, sizeof achChunk, pFile)) {
    fAny = TRUE;
    size_t cch = std::strlen(achChunk);
    if (cch > 0 && achChunk[cch - 1] == '\n') {
      strLine.append(achChunk, cch - 1);
      fLineEnd = TRUE;
      break;
    }
    strLine.append(achChunk, cch);
  }
  if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
  return fAny;
}

BOOL FindRule(LineReader& reader, PCSZ pszMarker, ULONG& cColumns) {
  while (reader.Next()) {
    if (std::strstr(reader.Text(), pszMarker)) {
      cColumns = CountRuleColumns(reader.Text());
      return TRUE;
    }
  }
  return FALSE;
}

ULONG CountRuleColumns(PCSZ pszRule) {
  ULONG cColumns = 0;
  for (PCSZ p = pszRule; *p; ++p) {
    if (*p == '-' && (p == pszRule || p[-1] != '-')) ++cColumns;
  }
  return cColumns;
}

PCSZ SkipColumns(PCSZ pszLine, ULONG cColumnsBefore) {
  PCSZ p = pszLine;
  while (IsBlank(*p)) ++p;
  for (ULONG i = 0; i < cColumnsBefore; ++i) {
    if (!*p) return nullptr;
    while (*p && !IsBlank(*p)) ++p;
    while (IsBlank(*p)) ++p;
  }
  return *p ? p : nullptr;
}

PCSZ AfterLastBlank(PCSZ pszLine) {
  PCSZ pszBlank = std::strrchr(pszLine, ' ');
  return pszBlank ? pszBlank + 1 : nullptr;
}

void WriteMemberLine(std::FILE* pList, PCSZ pszStart, PCSZ pszEnd) {
  while (pszStart < pszEnd && IsBlank(*pszStart)) ++pszStart;
  while (pszEnd > pszStart && IsBlank(pszEnd[-1])) --pszEnd;
  std::fwrite(pszStart, 1, static_cast<size_t>(pszEnd - pszStart), pList);
  std::fputs("*\n", pList);
}
