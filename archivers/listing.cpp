/*
 * Reads a listing as lines and writes member names out. LineReader takes 64 KB blocks from the
 * file and hands out one line at a time, copying only a line that runs across blocks. The free
 * functions work on that text: the dash runs of a rule line give the column count, that count
 * leads to the name, and the name goes out with "*" behind it.
 */
#include "listing.h"

#include <cstring>

namespace {

BOOL IsBlank(CHAR ch) { return ch == ' ' || ch == '\t'; }

}  // namespace

namespace {

constexpr size_t kBlockSize = 1 << 16;

}  // namespace

BOOL LineReader::Refill() {
  // The old block's size moves lBlock on, so this must come before the resize. Only the first
  // read, or the first after Seek, asks the file.
  if (lBlock < 0) lBlock = std::ftell(pFile);
  else lBlock += static_cast<long>(achBlock.size());
  achBlock.resize(kBlockSize);
  achBlock.resize(std::fread(achBlock.data(), 1, kBlockSize, pFile));
  ichNext = 0;
  return !achBlock.empty();
}

BOOL LineReader::Next() {
  strLine.clear();
  fLineEnd = FALSE;
  BOOL fGathering = FALSE;
  CHAR* pchText = nullptr;
  for (;;) {
    if (ichNext >= achBlock.size() && !Refill()) break;
    CHAR* pchStart = achBlock.data() + ichNext;
    size_t cchLeft = achBlock.size() - ichNext;
    auto* pchEnd = static_cast<CHAR*>(std::memchr(pchStart, '\n', cchLeft));
    if (!pchEnd) {
      // The line runs on: with "ab" here and "c\r\n" in the next block, strLine ends as "abc".
      strLine.append(pchStart, cchLeft);
      ichNext = achBlock.size();
      fGathering = TRUE;
      continue;
    }
    size_t cch = static_cast<size_t>(pchEnd - pchStart);
    ichNext += cch + 1;
    fLineEnd = TRUE;
    if (fGathering) {
      strLine.append(pchStart, cch);
    } else {
      // The whole line lies in the block: it ends where its line end was.
      *pchEnd = '\0';
      pchText = pchStart;
      cchText = cch;
    }
    break;
  }
  if (!pchText) {
    // Text gathered up to the end of the file is a last line without a line end; nothing gathered
    // means no more lines.
    if (!fGathering) return FALSE;
    if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
    pszText = strLine.c_str();
    cchText = strLine.size();
    return TRUE;
  }
  if (cchText > 0 && pchText[cchText - 1] == '\r') pchText[--cchText] = '\0';
  pszText = pchText;
  return TRUE;
}

long LineReader::Tell() const {
  if (lBlock < 0) return std::ftell(pFile);
  // A block read from 65536 with 10 bytes taken gives 65546.
  return lBlock + static_cast<long>(ichNext);
}

BOOL LineReader::Seek(long lOffset) {
  achBlock.clear();
  ichNext = 0;
  lBlock = -1;
  return std::fseek(pFile, lOffset, SEEK_SET) == 0;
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
    // A dash counts only where its run begins: "---  ----" gives 2.
    if (*p == '-' && (p == pszRule || p[-1] != '-')) ++cColumns;
  }
  return cColumns;
}

// With cColumnsBefore 2, "10 20 a b" gives "a b".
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
  // One write a line: the list file is written a member at a time.
  static thread_local std::string strLine;
  strLine.assign(pszStart, static_cast<size_t>(pszEnd - pszStart));
  strLine += "*\n";
  std::fwrite(strLine.data(), 1, strLine.size(), pList);
}
