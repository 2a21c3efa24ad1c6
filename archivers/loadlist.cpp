#include "loadlist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assertion.h"
#include "launch.h"

static const char szModule[] = "arcfunc";

// The whole list file, read in large blocks, with one NUL to spare behind it.
static std::vector<char> ReadWholeFile(std::FILE* fin) {
  std::vector<char> text;
  size_t cb = 0;
  for (;;) {
    text.resize(cb + (1 << 20));
    size_t cbRead = std::fread(text.data() + cb, 1, text.size() - cb, fin);
    cb += cbRead;
    if (cbRead == 0) break;
  }
  text.resize(cb + 1);
  text[cb] = '\0';
  return text;
}

// Each line's name, ended in place by a NUL: the name is what stands before
// the line's last "*" (a line without one is taken whole), and the line
// ends in front of its line end.
static std::vector<PSZ> NamesInPlace(std::vector<char>& text) {
  std::vector<PSZ> names;
  char* pch = text.data();
  char* pchFileEnd = text.data() + text.size() - 1;
  while (pch < pchFileEnd) {
    auto* pchLineEnd = static_cast<char*>(std::memchr(pch, '\n', size_t(pchFileEnd - pch)));
    if (!pchLineEnd) pchLineEnd = pchFileEnd;
    char* pchEnd = pchLineEnd;
    while (pchEnd > pch && pchEnd[-1] == '\r') --pchEnd;
    for (char* pchStar = pchEnd; pchStar > pch;) {
      if (*--pchStar == '*') {
        pchEnd = pchStar;
        break;
      }
    }
    *pchEnd = '\0';
    names.push_back(pch);
    pch = pchLineEnd + 1;
  }
  return names;
}

void LoadFileList(HWND hwndList) {
  std::FILE* fin = crt_fopen(LIST_FILE, "r");
  CHECK(fin);
  if (!fin) return;

  WinSendMsg(hwndList, LM_DELETEALL, 0, 0);

  // All names stay in one buffer and reach the list box in one batch.
  std::vector<char> text = ReadWholeFile(fin);
  std::fclose(fin);
  std::vector<PSZ> items = NamesInPlace(text);
  if (!items.empty()) {
    LBOXINFO info = {LIT_END, (ULONG)items.size(), 0, 0};
    WinSendMsg(hwndList, LM_INSERTMULTITEMS, MPFROMP(&info), MPFROMP(items.data()));
  }

  crt_remove(LIST_FILE);
  crt_remove(CAPTURE_FILE);
}
