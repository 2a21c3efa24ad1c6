#include "loadlist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "assertion.h"
#include "launch.h"

static const char szModule[] = "arcfunc";

// The whole list file, with one byte to spare behind it. The buffer is
// sized from the file and not cleared first: a listing of a million members
// is tens of megabytes, and each byte is written once, by the read.
struct FileText {
  std::unique_ptr<char[]> pchText;
  size_t cb = 0;
};

static FileText ReadWholeFile(std::FILE* fin) {
  long cbFile = std::fseek(fin, 0, SEEK_END) == 0 ? std::ftell(fin) : -1;
  std::rewind(fin);
  size_t cbRoom = cbFile > 0 ? size_t(cbFile) : 0;
  FileText text;
  text.pchText.reset(new char[cbRoom + 1]);
  for (;;) {
    text.cb += std::fread(text.pchText.get() + text.cb, 1, cbRoom - text.cb, fin);
    if (text.cb < cbRoom) break;
    int ch = std::fgetc(fin);
    if (ch == EOF) break;
    // The file grew after it was measured: read on in a larger buffer.
    cbRoom = cbRoom * 2 + 4096;
    std::unique_ptr<char[]> pchLarger(new char[cbRoom + 1]);
    std::memcpy(pchLarger.get(), text.pchText.get(), text.cb);
    text.pchText = std::move(pchLarger);
    text.pchText[text.cb++] = static_cast<char>(ch);
  }
  text.pchText[text.cb] = '\0';
  return text;
}

// Each line's name, ended in place by a NUL: the name is what stands before
// the line's last "*" (a line without one is taken whole), and the line
// ends in front of its line end.
static std::vector<PSZ> NamesInPlace(FileText& text) {
  std::vector<PSZ> names;
  char* pch = text.pchText.get();
  char* pchFileEnd = pch + text.cb;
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
  FileText text = ReadWholeFile(fin);
  std::fclose(fin);
  std::vector<PSZ> items = NamesInPlace(text);
  if (!items.empty()) {
    LBOXINFO info = {LIT_END, (ULONG)items.size(), 0, 0};
    WinSendMsg(hwndList, LM_INSERTMULTITEMS, MPFROMP(&info), MPFROMP(items.data()));
  }

  crt_remove(LIST_FILE);
  crt_remove(CAPTURE_FILE);
}
