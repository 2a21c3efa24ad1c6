#include "loadlist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assertion.h"
#include "launch.h"

static const char szModule[] = "arcfunc";

// Reads one whole line, however long, into line (without its line end).
// FALSE at the end of the file.
static BOOL ReadWholeLine(std::FILE* fin, std::vector<char>& line) {
  line.clear();
  char chunk[256];
  BOOL fAny = FALSE;
  while (std::fgets(chunk, sizeof(chunk), fin)) {
    fAny = TRUE;
    size_t cch = strlen(chunk);
    BOOL fEnd = cch > 0 && chunk[cch - 1] == '\n';
    line.insert(line.end(), chunk, chunk + cch);
    if (fEnd) break;
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return fAny;
}

// The name is what stands before the line's last "*".
static void CutAtLastStar(std::vector<char>& line) {
  for (size_t i = line.size(); i-- > 0;) {
    if (line[i] == '*') {
      line.resize(i);
      return;
    }
  }
}

void LoadFileList(HWND hwndList) {
  std::FILE* fin = crt_fopen(LIST_FILE, "r");
  CHECK(fin);
  if (!fin) return;

  WinSendMsg(hwndList, LM_DELETEALL, 0, 0);

  // All names go into one buffer and reach the list box in one batch.
  std::vector<char> names;
  std::vector<size_t> starts;
  std::vector<char> line;
  while (ReadWholeLine(fin, line)) {
    CutAtLastStar(line);
    starts.push_back(names.size());
    names.insert(names.end(), line.begin(), line.end());
    names.push_back('\0');
  }
  std::fclose(fin);

  if (!starts.empty()) {
    std::vector<PSZ> items(starts.size());
    for (size_t i = 0; i < starts.size(); i++) items[i] = names.data() + starts[i];
    LBOXINFO info = {LIT_END, (ULONG)items.size(), 0, 0};
    WinSendMsg(hwndList, LM_INSERTMULTITEMS, MPFROMP(&info), MPFROMP(items.data()));
  }

  crt_remove(LIST_FILE);
  crt_remove(CAPTURE_FILE);
}
