#include "rootnames.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "wildmatch.h"

namespace {

// One part of a name as the disk spells it; as given when it holds a
// wildcard or is not found (ZIP then reports it).
std::string DiskSpelling(const std::string& strParent, const std::string& strPart) {
  if (strPart.find_first_of("*?") != std::string::npos) return strPart;
  std::string strPath = strParent + "\\" + strPart;
  HDIR hdir = HDIR_CREATE;
  FILEFINDBUF3 found;
  ULONG cFound = 1;
  APIRET rc = DosFindFirst(strPath.c_str(), &hdir,
                           FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM | FILE_READONLY |
                               FILE_ARCHIVED,
                           &found, sizeof found, &cFound, FIL_STANDARD);
  if (rc != NO_ERROR) return strPart;
  DosFindClose(hdir);
  return cFound == 1 ? std::string(found.achName) : strPart;
}

// "X:\A\B" -> {"A", "B"}; FALSE for anything but a full name without "."
// and ".." parts.
BOOL PartsBelowRoot(const std::string& strName, CHAR& chDrive, std::vector<std::string>& parts) {
  if (strName.size() < 4 || !IsFullDosName(strName.c_str())) return FALSE;
  chDrive = static_cast<CHAR>(std::toupper(static_cast<UCHAR>(strName[0])));
  parts.clear();
  size_t start = 3;
  while (start <= strName.size()) {
    size_t end = strName.find_first_of("\\/", start);
    if (end == std::string::npos) end = strName.size();
    std::string part = strName.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return FALSE;
    parts.push_back(part);
    start = end + 1;
  }
  return !parts.empty();
}

}  // namespace

BOOL IsFullDosName(PCSZ pszName) {
  return std::isalpha(static_cast<UCHAR>(pszName[0])) && pszName[1] == ':' && pszName[2] == '\\';
}

DriveRootNames::DriveRootNames(PCSZ pszFiles) {
  std::vector<std::string> words = SplitFileList(pszFiles);
  if (words.empty()) return;
  for (const std::string& word : words) {
    CHAR chThis = 0;
    std::vector<std::string> parts;
    if (!PartsBelowRoot(word, chThis, parts) || (chDrive && chThis != chDrive)) {
      strFiles.clear();
      return;
    }
    chDrive = chThis;
    std::string strParent = std::string(1, chDrive) + ":";
    std::string strRelative;
    for (const std::string& part : parts) {
      std::string strSpelled = DiskSpelling(strParent, part);
      strParent += "\\" + strSpelled;
      strRelative += (strRelative.empty() ? "" : "/") + strSpelled;
    }
    if (!strFiles.empty()) strFiles += ' ';
    strFiles += FileListWord(strRelative);
  }
  fUsable = TRUE;
}

BOOL DriveRootNames::Enter() {
  if (!fUsable || fEntered) return FALSE;
  ULONG ulDrive = static_cast<ULONG>(chDrive - 'A' + 1), ulMap = 0;
  CHAR szDir[CCHMAXPATH];
  ULONG cbDir = sizeof szDir;
  if (DosQueryCurrentDisk(&ulSavedDisk, &ulMap) != NO_ERROR ||
      DosQueryCurrentDir(ulDrive, reinterpret_cast<PBYTE>(szDir), &cbDir) != NO_ERROR)
    return FALSE;
  strSavedDir = szDir;
  CHAR szRoot[] = {chDrive, ':', '\\', '\0'};
  if (DosSetCurrentDir(szRoot) != NO_ERROR) return FALSE;
  if (DosSetDefaultDisk(ulDrive) != NO_ERROR) {
    Leave();
    return FALSE;
  }
  fEntered = TRUE;
  return TRUE;
}

void DriveRootNames::Leave() {
  fEntered = FALSE;
  ULONG ulDrive = static_cast<ULONG>(chDrive - 'A' + 1), ulDisk = 0, ulMap = 0;
  CHAR szDir[CCHMAXPATH];
  ULONG cbDir = sizeof szDir;
  // A change made meanwhile by another thread (Open makes its directory
  // current) is newer than what was saved, and stays.
  if (DosQueryCurrentDir(ulDrive, reinterpret_cast<PBYTE>(szDir), &cbDir) == NO_ERROR &&
      szDir[0] == '\0') {
    std::string strDir = std::string(1, chDrive) + ":\\" + strSavedDir;
    DosSetCurrentDir(strDir.c_str());
  }
  if (DosQueryCurrentDisk(&ulDisk, &ulMap) == NO_ERROR && ulDisk == ulDrive)
    DosSetDefaultDisk(ulSavedDisk);
}
