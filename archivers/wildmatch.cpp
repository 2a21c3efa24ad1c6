#include "wildmatch.h"

#include <cstring>

namespace {

// "[*]", "[?]" and "[[]" stand for the character in the brackets, as a
// literal name writes it; other brackets are the name's own.
BOOL IsBracketed(const std::string& strWord, size_t i) {
  return strWord[i] == '[' && i + 2 < strWord.size() && strWord[i + 2] == ']' &&
         std::strchr("*?[", strWord[i + 1]);
}

BOOL HasWildcard(const std::string& strWord) {
  for (size_t i = 0; i < strWord.size(); ++i) {
    if (IsBracketed(strWord, i))
      i += 2;
    else if (strWord[i] == '*' || strWord[i] == '?')
      return TRUE;
  }
  return FALSE;
}

// The name a word without wildcards spells, its brackets taken off.
std::string Unbracketed(const std::string& strWord) {
  std::string strName;
  for (size_t i = 0; i < strWord.size(); ++i) {
    if (IsBracketed(strWord, i)) {
      strName += strWord[i + 1];
      i += 2;
    } else {
      strName += strWord[i];
    }
  }
  return strName;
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

std::string QuotedListWord(const std::string& strWord) {
  BOOL fQuote = strWord.find_first_of(" \t>") != std::string::npos;
  return fQuote ? "\"" + strWord + "\"" : strWord;
}

std::string FileListWord(const std::string& strName) {
  return QuotedListWord(!strName.empty() && strName[0] == '-' ? "./" + strName : strName);
}

std::string ExpandFileSpecs(PCSZ pszFiles, BOOL fWithDirectories) {
  if (!std::strpbrk(pszFiles, "*?[")) return pszFiles;
  std::vector<std::string> words = CmdSplitWords(pszFiles);
  std::string strList;
  for (const std::string& word : words) {
    BOOL fPattern = HasWildcard(word);
    if (fPattern && AppendMatches(word, fWithDirectories, strList)) continue;
    if (!strList.empty()) strList += ' ';
    if (!fPattern) {
      // A literal name (or one typed without wildcards): itself alone.
      std::string strName = Unbracketed(word);
      strList += strName == word ? QuotedListWord(word) : FileListWord(strName);
      continue;
    }
    // Matching nothing: as typed, so ZIP reports it.
    strList += QuotedListWord(word);
  }
  return strList;
}
