#include "rootnames.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "wildmatch.h"

namespace {

const ULONG kAnyEntry = FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM | FILE_READONLY | FILE_ARCHIVED;

std::string FoldedAscii(std::string str) {
  for (char& ch : str)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return str;
}

// The names of the entries a search finds, at most cMost of them.
std::vector<std::string> EntriesFound(const std::string& strSpec, size_t cMost) {
  std::vector<std::string> names;
  HDIR hdir = HDIR_CREATE;
  FILEFINDBUF3 found;
  ULONG cFound = 1;
  APIRET rc = DosFindFirst(strSpec.c_str(), &hdir, kAnyEntry, &found, sizeof found, &cFound,
                           FIL_STANDARD);
  if (rc != NO_ERROR) return names;
  do names.emplace_back(found.achName);
  while (names.size() < cMost &&
         (cFound = 1, DosFindNext(hdir, &found, sizeof found, &cFound)) == NO_ERROR);
  DosFindClose(hdir);
  return names;
}

// One part of a name as the disk spells it, found by its own search; as
// given when it is not found (ZIP then reports it).
std::string SearchedSpelling(const std::string& strParent, const std::string& strPart) {
  std::vector<std::string> names = EntriesFound(strParent + "\\" + strPart, 1);
  return names.empty() ? strPart : names.front();
}

// The entries of the folders a list names, each folder read once: a search
// for every name would read its whole folder again, and a list of thousands
// of files in one folder would take the square of that.
class FolderSpellings {
 public:
  // One part of a name as the disk spells it: its own spelling when an entry
  // has it, else the entry that differs from it only in case (a folder's
  // search shows one of names that differ only in case); a wildcard part
  // as given.
  std::string Spelling(const std::string& strParent, const std::string& strPart) {
    if (strPart.find_first_of("*?") != std::string::npos) return strPart;
    const std::vector<std::string>& entries = EntriesOf(strParent);
    if (std::binary_search(entries.begin(), entries.end(), strPart)) return strPart;
    std::string strFolded = FoldedAscii(strPart);
    for (const std::string& entry : entries)
      if (FoldedAscii(entry) == strFolded) return entry;
    // DOS's own readings of a name (a trailing dot, say) are the search's.
    return SearchedSpelling(strParent, strPart);
  }

 private:
  // Sorted in byte order, for the exact spelling's lookup.
  const std::vector<std::string>& EntriesOf(const std::string& strParent) {
    auto known = folders.find(strParent);
    if (known != folders.end()) return known->second;
    std::vector<std::string>& entries = folders[strParent];
    entries = EntriesFound(strParent + "\\*", SIZE_MAX);
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  std::map<std::string, std::vector<std::string>> folders;
};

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
std::string SpelledBelowRoot(FolderSpellings& spellings, CHAR chDrive,
                             const std::vector<std::string>& parts) {
  std::string strParent = std::string(1, chDrive) + ":";
  std::string strRelative;
  for (const std::string& part : parts) {
    std::string strSpelled = spellings.Spelling(strParent, part);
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
  FolderSpellings spellings;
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
    group->Add(SpelledBelowRoot(spellings, chDrive, parts));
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
