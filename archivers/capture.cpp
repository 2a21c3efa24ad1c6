/*
 * Turns the end of the capture file into a short text for a message: TailOfCapture reads at most
 * the last kTailBytes, ArchiverLastLines splits that at line ends, Readable cleans each piece, and
 * the last pieces that are not blank are joined. A capture that cannot be opened yields an empty
 * text and 0.
 */
#include "capture.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "parmstr.h"

namespace {

// Enough for five long lines; a capture may be a whole listing, and only
// its end is read.
constexpr long kTailBytes = 16 * 1024;

std::string TailOfCapture() {
  std::string text;
  std::FILE* pCapture = crt_fopen(CAPTURE_FILE, "rb");
  if (!pCapture) return text;
  long cbFile = std::fseek(pCapture, 0, SEEK_END) == 0 ? std::ftell(pCapture) : -1;
  // The file is open in binary, so offsets count bytes: for 20000 bytes the read starts at 3616.
  long ibStart = cbFile > kTailBytes ? cbFile - kTailBytes : 0;
  if (cbFile > 0 && std::fseek(pCapture, ibStart, SEEK_SET) == 0) {
    text.resize(static_cast<size_t>(cbFile - ibStart));
    text.resize(std::fread(text.data(), 1, text.size(), pCapture));
    // A line cut by the start of the tail is no line of its own.
    if (ibStart > 0) text.erase(0, text.find('\n') == std::string::npos ? 0 : text.find('\n') + 1);
  }
  std::fclose(pCapture);
  return text;
}

std::string Readable(const std::string& line) {
  std::string out;
  for (char ch : line) {
    if (ch == '\t')
      out += ' ';
    else if (static_cast<UCHAR>(ch) < ' ' || ch == 0x7f)
      out += '?';
    else
      out += ch;
  }
  size_t cchFirst = out.find_first_not_of(' ');
  out.erase(0, cchFirst == std::string::npos ? out.size() : cchFirst);
  out.erase(out.find_last_not_of(' ') + 1);
  // A line of 200 characters keeps 157 and gets three dots, 160 in all.
  if (out.size() > CCH_CAPTURE_LINE) out = out.substr(0, CCH_CAPTURE_LINE - 3) + "...";
  return out;
}

}  // namespace

ULONG ArchiverLastLines(PSZ pszText, ULONG cbText) {
  if (cbText == 0) return 0;
  pszText[0] = '\0';
  std::string tail = TailOfCapture();
  std::vector<std::string> lines;
  size_t ich = 0;
  while (ich < tail.size()) {
    size_t ichEnd = tail.find_first_of("\r\n", ich);
    if (ichEnd == std::string::npos) ichEnd = tail.size();
    std::string line = Readable(tail.substr(ich, ichEnd - ich));
    // CR LF leaves an empty piece between its two characters, which this test drops along with
    // blank lines.
    if (!line.empty()) lines.push_back(line);
    ich = ichEnd + 1;
  }
  // Comparing first keeps the unsigned difference from wrapping; with 8 lines the output starts at
  // index 3.
  size_t iFirst = lines.size() > CAPTURE_LINES_SHOWN ? lines.size() - CAPTURE_LINES_SHOWN : 0;
  std::string joined;
  for (size_t i = iFirst; i < lines.size(); ++i) joined += (joined.empty() ? "" : "\n") + lines[i];
  std::snprintf(pszText, cbText, "%s", joined.c_str());
  return static_cast<ULONG>(lines.size() - iFirst);
}
