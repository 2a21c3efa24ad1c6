/*
 * Joins names into one text, each ended by "\n", for an archiver that reads them a line at a time.
 * A single name that cannot stand on a line refuses the whole list with a message box and leaves
 * the text empty.
 */
#include "namelist.h"

#include <cstdio>

namespace {

BOOL FitsOnALine(const std::string& strName) {
  if (strName.find('\n') != std::string::npos) return FALSE;
  // A "\r" at the end would merge with the added "\n" into a line end; elsewhere it may stay.
  return strName.empty() || strName.back() != '\r';
}

void RefuseName(const std::string& strName) {
  std::string strShown;
  for (CHAR ch : strName) strShown += ch == '\n' ? "^J" : ch == '\r' ? "^M" : std::string(1, ch);
  CHAR szMessage[CCHMAXPATH + 200];
  std::snprintf(szMessage, sizeof szMessage,
                "The list of files is too long for one command line, and this name cannot be "
                "written into a list of names for the archiver, one a line:\n%.*s\n"
                "Nothing is done.",
                CCHMAXPATH, strShown.c_str());
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, szMessage, "Error", 0,
                MB_OK | MB_ERROR | MB_MOVEABLE);
}

}  // namespace

BOOL BuildNameLines(const std::vector<std::string>& names, std::string& strLines) {
  strLines.clear();
  for (const std::string& strName : names) {
    if (!FitsOnALine(strName)) {
      RefuseName(strName);
      strLines.clear();
      return FALSE;
    }
    strLines += strName;
    strLines += '\n';
  }
  return TRUE;
}
