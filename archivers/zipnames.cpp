/*
 * Turns the member names selected for a delete into the names ZIP matches. ZIP's listing is read
 * first; only when it holds a name not plainly ASCII, or one name twice, is UNZIP's read too, and
 * the two are paired by place to translate the words one by one. Both readings share the scratch
 * command line and CAPTURE_FILE, so the first capture is read to its end before the second
 * archiver starts.
 */
#include "zipnames.h"

#include <algorithm>
#include <cstring>

#include "infozip.h"
#include "listing.h"
#include "wildmatch.h"

namespace {

BOOL IsAscii(const std::string& str) {
  // Without the cast, a signed char of 0x80 or more would be negative and pass as ASCII.
  for (char ch : str)
    if (static_cast<UCHAR>(ch) >= 0x80) return FALSE;
  return TRUE;
}

// "a#U00e9.txt" is ASCII and still gives FALSE, since it may be an escaped name. A name that
// really holds "#U" only costs the second listing.
BOOL IsStoredInAscii(const std::string& strZipName) {
  return IsAscii(strZipName) && strZipName.find("#U") == std::string::npos &&
         strZipName.find("#L") == std::string::npos;
}

// The members of UNZIP's listing, read by the listing's own reader, so that
// they are the names the user selected from.
std::vector<std::string> ListedNames(PSZ pszArchive, const Archiver& unzipper) {
  ParmString& parms = ScratchParms();
  InfoZip_ListParms(parms, unzipper.form, unzipper.szName, pszArchive);
  std::vector<std::string> names;
  // An empty result differs in size from ZIP's names, so nothing pairs up and the words stay as
  // typed.
  if (StartArchiver(unzipper.form, parms) != 0) return names;
  std::FILE* pCapture = crt_fopen(CAPTURE_FILE, "r");
  if (!pCapture) return names;
  std::FILE* pList = std::tmpfile();
  if (pList && InfoZip_ReadListing(pCapture, pList) == 1 && std::fseek(pList, 0, SEEK_SET) == 0) {
    LineReader reader(pList);
    while (reader.Next()) {
      std::string strLine(reader.Text(), reader.Length());
      // One "*" at the end is dropped, "a.txt*" giving "a.txt". An empty line is still added, or
      // the later names would move out of their places.
      if (!strLine.empty() && strLine.back() == '*') strLine.pop_back();
      names.push_back(strLine);
    }
  }
  if (pList) std::fclose(pList);
  std::fclose(pCapture);
  return names;
}

std::vector<std::string> ZipShownNames(PSZ pszArchive, const Archiver& zipper) {
  ParmString& parms = ScratchParms();
  BeginCommand(parms, zipper.form, zipper.szName);
  parms.Append(" -sf ");
  parms.AppendName(pszArchive);
  EndCommand(parms, zipper.form, " ", " > ");
  std::vector<std::string> names;
  // No names at all count as all ASCII without twins, so after a failure here the caller keeps the
  // list as typed.
  if (StartArchiver(zipper.form, parms) != 0) return names;
  if (std::FILE* pCapture = crt_fopen(CAPTURE_FILE, "r")) {
    names = ReadZipShownNames(pCapture);
    std::fclose(pCapture);
  }
  return names;
}

// ZIP deletes every member of a name; a name stored twice cannot pick one.
BOOL HasTwins(std::vector<std::string> names) {
  // Sorting brings equal names together; it works on a copy because the caller still needs the
  // archive's order.
  std::sort(names.begin(), names.end());
  return std::adjacent_find(names.begin(), names.end()) != names.end();
}

void ReportSeveral(const std::string& strNames, BOOL fNoneLeft) {
  std::string strText =
      "These members cannot be deleted alone: another member is listed by the same name.\n\n" +
      strNames + (fNoneLeft ? "\nNothing is deleted." : "\nThey are left out.");
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, strText.c_str(), "Error", 0,
                MB_OK | MB_ERROR | MB_MOVEABLE);
}

}  // namespace

std::vector<std::string> ReadZipShownNames(std::FILE* pCapture) {
  LineReader reader(pCapture);
  std::vector<std::string> names;
  BOOL fInList = FALSE;
  while (reader.Next()) {
    PCSZ pszLine = reader.Text();
    if (!fInList) {
      fInList = std::strncmp(pszLine, "Archive contains:", 17) == 0;
      continue;
    }
    // Member lines begin with blanks, so a member called "Total 1" does not end the list.
    if (std::strncmp(pszLine, "Total ", 6) == 0) break;
    if (reader.Length() > 2 && pszLine[0] == ' ' && pszLine[1] == ' ')
      names.emplace_back(pszLine + 2, reader.Length() - 2);
  }
  return names;
}

ListedZipNames::ListedZipNames(const std::vector<std::string>& listed,
                               const std::vector<std::string>& zipNamesIn) {
  // Returning early leaves byListed empty, which makes Find answer NAME_UNKNOWN for every name.
  if (listed.size() != zipNamesIn.size()) return;
  for (size_t i = 0; i < listed.size(); ++i) {
    if (IsAscii(listed[i]) && IsAscii(zipNamesIn[i]) && listed[i] != zipNamesIn[i]) return;
  }
  zipNames = zipNamesIn;
  for (size_t i = 0; i < listed.size(); ++i) {
    // A repeated name keeps its first place and raises the count: "x" at places 3 and 4 ends as
    // {3, 2}. Find uses the place only when the count is 1.
    auto [it, fNew] = byListed.try_emplace(listed[i], Entry{i, 0});
    ++it->second.cMembers;
  }
}

ZipNameFound ListedZipNames::Find(const std::string& strListed, std::string& strZipName) const {
  auto it = byListed.find(strListed);
  if (it == byListed.end()) return NAME_UNKNOWN;
  if (it->second.cMembers > 1) return NAME_SEVERAL;
  strZipName = zipNames[it->second.iMember];
  return NAME_FOUND;
}

BOOL SpelledMemberName(const std::string& strWord, std::string& strName) {
  strName.clear();
  for (size_t i = 0; i < strWord.size(); ++i) {
    CHAR ch = strWord[i];
    // Tested before the lone "[" below, so "[*]a" spells "*a" while "[ab]" is a pattern.
    if (ch == '[' && i + 2 < strWord.size() && strWord[i + 2] == ']') {
      strName += strWord[i + 1];
      i += 2;
    } else if (ch == '\\' && i + 1 < strWord.size()) {
      // A backslash that ends the word has nothing to escape and is kept as itself.
      strName += strWord[++i];
    } else if (ch == '*' || ch == '?' || ch == '[') {
      return FALSE;
    } else {
      strName += ch;
    }
  }
  return TRUE;
}

BOOL InfoZip_NamesForDelete(PSZ pszArchive, const Archiver& zipper, const Archiver& unzipper,
                            std::string& strFiles) {
  // A DOS UNZIP shows the stored bytes as they are.
  if (zipper.form != FORM_CMD || unzipper.form != FORM_CMD) return TRUE;
  // So does UNZIP here when every name is stored in ASCII alone, which ZIP
  // shows as it is (a Unicode name it shows escaped, in ASCII too, "#U00e9").
  std::vector<std::string> zipNames = ZipShownNames(pszArchive, zipper);
  // Twins matter even in ASCII, as the word would delete both members.
  if (std::all_of(zipNames.begin(), zipNames.end(), IsStoredInAscii) && !HasTwins(zipNames))
    return TRUE;
  ListedZipNames names(ListedNames(pszArchive, unzipper), zipNames);
  std::string strList, strSeveral;
  for (const std::string& strWord : CmdSplitWords(strFiles.c_str())) {
    std::string strName, strZipName;
    ZipNameFound found = NAME_UNKNOWN;
    // A pattern stays NAME_UNKNOWN and is passed on as a pattern.
    if (SpelledMemberName(strWord, strName))
      found = names.Find(strName, strZipName);
    if (found == NAME_SEVERAL) {
      strSeveral += strName + "\n";
      continue;
    }
    // A name of 5 bytes gets a buffer of 23, as an escaped character takes several bytes. If the
    // writer returns FALSE, the word is kept as it was.
    std::string strLiteral(strZipName.size() * 4 + 3, '\0');
    BOOL fZipName = found == NAME_FOUND &&
                    InfoZip_LiteralName(strZipName.c_str(), NAME_MEMBER, strLiteral.data(),
                                        strLiteral.size());
    if (!strList.empty()) strList += ' ';
    // c_str() ends the copy at the first zero; the string itself would bring its padding along.
    strList += fZipName ? std::string(strLiteral.c_str()) : QuotedListWord(strWord);
  }
  if (!strSeveral.empty()) ReportSeveral(strSeveral, strList.empty());
  // The early returns above leave strFiles untouched; from here it is replaced, and is empty when
  // FALSE is returned.
  strFiles = strList;
  return !strList.empty();
}
