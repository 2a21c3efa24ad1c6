#include "wildmatch.h"

#include <cstring>

namespace {

BOOL IsBlank(CHAR ch) { return ch == ' ' || ch == '\t'; }

BOOL HasWildcard(const std::string& strWord) {
  return strWord.find_first_of("*?") != std::string::npos;
}

// Appends the names that the file pattern matches; FALSE when none does.
BOOL AppendMatches(const std::string& strSpec, BOOL fWithDirectories, std::string& strList) {
  size_t cchDir = strSpec.find_last_of("\\/:");
  std::string strDir = cchDir == std::string::npos ? "" : strSpec.substr(0, cchDir + 1);
  ULONG flAttribute = FILE_READONLY | FILE_ARCHIVED | (fWithDirectories ? FILE_DIRECTORY : 0);
  HDIR hdir = HDIR_CREATE;
  FILEFINDBUF3 found;
  ULONG cFound = 1;
  BOOL fAny = FALSE;
  APIRET rc = DosFindFirst(strSpec.c_str(), &hdir, flAttribute, &found, sizeof found, &cFound,
                           FIL_STANDARD);
  BOOL fOpened = rc == NO_ERROR;
  while (rc == NO_ERROR && cFound == 1) {
    if (std::strcmp(found.achName, ".") != 0 && std::strcmp(found.achName, "..") != 0) {
      if (!strList.empty()) strList += ' ';
      strList += FileListWord(strDir + found.achName);
      fAny = TRUE;
    }
    cFound = 1;
    rc = DosFindNext(hdir, &found, sizeof found, &cFound);
  }
  if (fOpened) DosFindClose(hdir);
  return fAny;
}

}  // namespace

std::vector<std::string> SplitFileList(PCSZ pszFiles) {
  std::vector<std::string> words;
  std::string word;
  BOOL fInWord = FALSE, fQuoted = FALSE;
  for (PCSZ p = pszFiles; *p; ++p) {
    if (!fQuoted && IsBlank(*p)) {
      if (fInWord) words.push_back(word);
      word.clear();
      fInWord = FALSE;
      continue;
    }
    fInWord = TRUE;
    if (*p == '"')
      fQuoted = !fQuoted;
    else
      word += *p;
  }
  if (fInWord) words.push_back(word);
  return words;
}

std::string FileListWord(const std::string& strName) {
  std::string strWord = !strName.empty() && strName[0] == '-' ? "./" + strName : strName;
  if (strWord.find_first_of(" \t>") == std::string::npos) return strWord;
  return "\"" + strWord + "\"";
}

std::string ExpandFileSpecs(PCSZ pszFiles, BOOL fWithDirectories) {
  std::vector<std::string> words = SplitFileList(pszFiles);
  BOOL fAnyWildcard = FALSE;
  for (const std::string& word : words) fAnyWildcard = fAnyWildcard || HasWildcard(word);
  if (!fAnyWildcard) return pszFiles;
  std::string strList;
  for (const std::string& word : words) {
    if (HasWildcard(word) && AppendMatches(word, fWithDirectories, strList)) continue;
    // Typed without a wildcard, or matching nothing: as typed.
    if (!strList.empty()) strList += ' ';
    BOOL fQuote = word.find_first_of(" \t>") != std::string::npos;
    strList += fQuote ? "\"" + word + "\"" : word;
  }
  return strList;
}
