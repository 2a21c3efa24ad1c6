#include "rootnames.h"

#include <algorithm>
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

// "X:\A\.\B\..\C" -> {"A", "C"}: "." and ".." taken as DOS takes them.
// FALSE for anything but a full name below the root.
BOOL PartsBelowRoot(const std::string& strName, CHAR& chDrive, std::vector<std::string>& parts) {
  if (strName.size() < 4 || !IsFullDosName(strName.c_str())) return FALSE;
  chDrive = static_cast<CHAR>(std::toupper(static_cast<UCHAR>(strName[0])));
  parts.clear();
  size_t start = 3;
  while (start <= strName.size()) {
    size_t end = strName.find_first_of("\\/", start);
    if (end == std::string::npos) end = strName.size();
    std::string part = strName.substr(start, end - start);
    start = end + 1;
    if (part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return FALSE;
      parts.pop_back();
      continue;
    }
    if (part.empty()) return FALSE;
    parts.push_back(part);
  }
  return !parts.empty();
}

// The parts below the root, each as the disk spells it, joined with "/".
std::string SpelledBelowRoot(CHAR chDrive, const std::vector<std::string>& parts) {
  std::string strParent = std::string(1, chDrive) + ":";
  std::string strRelative;
  for (const std::string& part : parts) {
    std::string strSpelled = DiskSpelling(strParent, part);
    strParent += "\\" + strSpelled;
    strRelative += (strRelative.empty() ? "" : "/") + strSpelled;
  }
  return strRelative;
}

}  // namespace

BOOL IsFullDosName(PCSZ pszName) {
  return std::isalpha(static_cast<UCHAR>(pszName[0])) && pszName[1] == ':' && pszName[2] == '\\';
}

void DriveRootNames::Add(const std::string& strRelative) {
  if (!strFiles.empty()) strFiles += ' ';
  strFiles += FileListWord(strRelative);
}

DriveRootGroups::DriveRootGroups(PCSZ pszFiles) {
  for (const std::string& word : CmdSplitWords(pszFiles)) {
    CHAR chDrive = 0;
    std::vector<std::string> parts;
    if (!PartsBelowRoot(word, chDrive, parts)) {
      if (!strTyped.empty()) strTyped += ' ';
      strTyped += QuotedListWord(word);
      continue;
    }
    auto group = std::find_if(drives.begin(), drives.end(),
                              [&](const DriveRootNames& d) { return d.Drive() == chDrive; });
    if (group == drives.end()) group = drives.insert(drives.end(), DriveRootNames(chDrive));
    group->Add(SpelledBelowRoot(chDrive, parts));
  }
}

BOOL DriveRootNames::Enter() {
  if (fEntered) return FALSE;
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
