/*
 * Counts the members an archiver has reported in its capture file and shows the count in a status
 * window. BeginProgress resets the shared state, ShowProgress reads what the file has gained,
 * classifies the finished lines and sets the text only when the count has changed, and EndProgress
 * clears the state so that later calls return at once.
 */
#include "progress.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char szCaptureFile[] = "c:\\fv.cap";

// The words with which the archivers report one member each.
const char* const aszMemberVerbs[] = {
    "adding",    "updating",   "freshening", "deleting",  "inflating", "extracting",
    "exploding", "unshrinking", "unreducing", "expanding", "creating",  "linking",
    "added",     "extracted",  "deleted",    "updated",   "stored",    "moving",
};

struct Progress {
  BOOL fActive = FALSE;
  HWND hwndStatus = 0;
  PCSZ pszText = "";
  ProgressLines lines = LINES_LISTED;
  ULONG cExpected = 0;
  ULONG cMembers = 0;
  ULONG cShown = 0;
  // Bytes of the capture already read; the next look seeks here, so no line is counted twice.
  long lOffset = 0;
  BOOL fInBody = FALSE;
  BOOL fBodyEnded = FALSE;
  std::string strPartial;  // a line the archiver has not finished yet
};

Progress progress;  // the worker thread's alone

BOOL IsRule(PCSZ pszLine) {
  while (*pszLine == ' ' || *pszLine == '\t') ++pszLine;
  return pszLine[0] == '-' && pszLine[1] == '-';
}

BOOL StartsWithVerb(PCSZ pszLine) {
  while (*pszLine == ' ' || *pszLine == '\t') ++pszLine;
  size_t cchWord = 0;
  while (std::isalpha(static_cast<unsigned char>(pszLine[cchWord]))) ++cchWord;
  // The colon must touch the first word: "zip warning: x" stops at the blank after "zip" and is no
  // member line.
  if (cchWord == 0 || pszLine[cchWord] != ':') return FALSE;
  for (const char* pszVerb : aszMemberVerbs) {
    if (std::strlen(pszVerb) != cchWord) continue;
    size_t i = 0;
    while (i < cchWord && std::tolower(static_cast<unsigned char>(pszLine[i])) == pszVerb[i]) ++i;
    if (i == cchWord) return TRUE;
  }
  return FALSE;
}

void CountLine(PCSZ pszLine) {
  if (IsProgressLine(pszLine, progress.lines, progress.fInBody, progress.fBodyEnded))
    ++progress.cMembers;
}

// Counts the whole lines that the capture has gained since the last look.
void ReadNewLines() {
  std::FILE* pCapture = crt_fopen(szCaptureFile, "rb");
  if (!pCapture) return;
  if (std::fseek(pCapture, progress.lOffset, SEEK_SET) == 0) {
    char achChunk[1 << 16];
    size_t cb;
    while ((cb = std::fread(achChunk, 1, sizeof achChunk, pCapture)) > 0) {
      progress.lOffset += static_cast<long>(cb);
      const char* pch = achChunk;
      const char* pchEnd = achChunk + cb;
      while (pch < pchEnd) {
        auto* pchLineEnd = static_cast<const char*>(std::memchr(pch, '\n', size_t(pchEnd - pch)));
        if (!pchLineEnd) {
          // The tail without a newline waits here for the next chunk or the next call, so a line
          // cut in two is counted once, when its end arrives.
          progress.strPartial.append(pch, size_t(pchEnd - pch));
          break;
        }
        progress.strPartial.append(pch, size_t(pchLineEnd - pch));
        CountLine(progress.strPartial.c_str());
        progress.strPartial.clear();
        pch = pchLineEnd + 1;
      }
    }
  }
  std::fclose(pCapture);
}

void Grouped(PSZ pszText, size_t cbText, ULONG ul) {
  char szDigits[16];
  int cch = std::snprintf(szDigits, sizeof szDigits, "%lu", static_cast<unsigned long>(ul));
  size_t j = 0;
  for (int i = 0; i < cch && j + 1 < cbText; ++i) {
    // A comma goes before a digit when the digits left are a multiple of three: for 1234, at i = 1
    // three are left, giving "1,234".
    if (i > 0 && (cch - i) % 3 == 0 && j + 2 < cbText) pszText[j++] = ',';
    pszText[j++] = szDigits[i];
  }
  if (cbText) pszText[j < cbText ? j : cbText - 1] = '\0';
}

}  // namespace

BOOL IsProgressLine(PCSZ pszLine, ProgressLines lines, BOOL& fInBody, BOOL& fBodyEnded) {
  if (lines == LINES_REPORTED) return StartsWithVerb(pszLine);
  if (fBodyEnded) return FALSE;
  if (IsRule(pszLine)) {
    // The first rule finds fInBody FALSE and opens the body; the second finds it TRUE and closes
    // the body for good, so the totals below are not counted.
    fBodyEnded = fInBody;
    fInBody = !fInBody;
    return FALSE;
  }
  while (*pszLine == ' ' || *pszLine == '\t') ++pszLine;
  return fInBody && std::isdigit(static_cast<unsigned char>(*pszLine));
}

void FormatProgress(PSZ pszText, size_t cbText, PCSZ pszOperation, ULONG cMembers,
                    ULONG cExpected) {
  char szCount[32];
  Grouped(szCount, sizeof szCount, cMembers);
  // The share is left out when the expected number is 0, which would divide by zero, or has been
  // exceeded. The 64-bit product keeps 100 * 4294967295 from overflowing.
  if (cExpected && cMembers <= cExpected)
    std::snprintf(pszText, cbText, "%s %s (%lu%%)", pszOperation, szCount,
                  static_cast<unsigned long>(100ull * cMembers / cExpected));
  else
    std::snprintf(pszText, cbText, "%s %s", pszOperation, szCount);
}

void BeginProgress(HWND hwndStatus, PCSZ pszText, ProgressLines lines, ULONG cExpected) {
  progress = Progress();
  progress.fActive = TRUE;
  progress.hwndStatus = hwndStatus;
  progress.pszText = pszText;
  progress.lines = lines;
  progress.cExpected = cExpected;
}

void ShowProgress(void) {
  if (!progress.fActive) return;
  ReadNewLines();
  // cShown starts at 0, so the window keeps its text until the first member is counted.
  if (progress.cMembers == progress.cShown) return;
  progress.cShown = progress.cMembers;
  char szStatus[128];
  FormatProgress(szStatus, sizeof szStatus, progress.pszText, progress.cMembers,
                 progress.cExpected);
  WinSetWindowText(progress.hwndStatus, szStatus);
}

void EndProgress(void) { progress = Progress(); }
