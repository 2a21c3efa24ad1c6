#include "infozip.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "listing.h"
#include "literal.h"

namespace {

PCSZ const pszDefaultZipper = "ZIP.EXE";
PCSZ const pszDefaultUnZipper = "UNZIP.EXE";

// A member line of "unzip -v" starts with the member's length; warnings and
// empty lines that UNZIP prints among them do not.
BOOL IsMemberLine(PCSZ pszLine) {
  while (*pszLine == ' ' || *pszLine == '\t') ++pszLine;
  return std::isdigit(static_cast<unsigned char>(*pszLine));
}

// Both programs read the brackets as a class of one character; a name that
// begins like "c:" would be taken for a DOS path by the command processor.
PCSZ EscapeMemberChar(PCSZ pszName, PCSZ pch) {
  switch (*pch) {
    case '*': return "[*]";
    case '?': return "[?]";
    case '[': return "[[]";
    case '\\': return "\\\\";
    case '-': return pch == pszName ? "[-]" : nullptr;
    case ':':
      return pch == pszName + 1 && std::isalpha(static_cast<UCHAR>(pszName[0])) ? "[:]" : nullptr;
    default: return nullptr;
  }
}

PCSZ EscapeFileChar(PCSZ pszName, PCSZ pch) {
  return *pch == '-' && pch == pszName ? "./-" : nullptr;
}

}  // namespace

void InfoZip_ListParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive) {
  BeginCommand(parms, form, pszArchiver);
  parms.Append(" -v ");
  parms.AppendName(pszArchive);
  EndCommand(parms, form, " ", " > ");
}

void InfoZip_AddParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive,
                      PCSZ pszFiles, ULONG ulAddMode, ULONG ulCompression, BOOL fCollect,
                      BOOL fStorePaths, BOOL fMoveFiles) {
  BeginCommand(parms, form, pszArchiver);
  parms.Append(" ");
  if (ulAddMode == 1) parms.Append("-f ");
  if (ulAddMode == 2) parms.Append("-u ");
  if (ulCompression == 0) parms.Append("-9 ");
  if (fCollect) parms.Append("-r ");
  if (!fStorePaths) parms.Append("-j ");
  if (fMoveFiles) parms.Append("-m ");
  parms.AppendName(pszArchive);
  parms.Append(" ");
  parms.Append(pszFiles);
  EndCommand(parms, form, " ", " > ");
}

void InfoZip_DeleteParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive,
                         PCSZ pszFiles) {
  BeginCommand(parms, form, pszArchiver);
  parms.Append(" -d ");
  parms.AppendName(pszArchive);
  parms.Append(" ");
  parms.Append(pszFiles);
  EndCommand(parms, form, " ", " > ");
}

void InfoZip_ExtractParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive,
                          PCSZ pszFiles, PCSZ pszTarget, BOOL fNewerOnly, BOOL fRestoreDirs) {
  BeginCommand(parms, form, pszArchiver);
  parms.Append(" -o ");
  if (fNewerOnly) parms.Append("-f ");
  if (!fRestoreDirs) parms.Append("-j ");
  parms.AppendName(pszArchive);
  parms.Append(" ");
  parms.Append(pszFiles);
  parms.Append(" -d ");
  parms.AppendName(pszTarget);
  EndCommand(parms, form, " ", " > ");
}

ULONG InfoZip_ListArchive(PSZ pszArchive) {
  Archiver unzipper;
  QueryArchiver(KEY_UNZIPPER, pszDefaultUnZipper, unzipper);
  ParmString& parms = ScratchParms();
  InfoZip_ListParms(parms, unzipper.form, unzipper.szName, pszArchive);
  return StartArchiver(unzipper.form, parms);
}

ULONG InfoZip_BuildFileList(PSZ pszArchive) { return ConvertListing(InfoZip_ReadListing); }

ULONG InfoZip_AddFiles(PSZ pszArchive, PSZ pszFiles, ULONG ulAddMode, ULONG ulCompression,
                       BOOL fCollect, BOOL fStorePaths, BOOL fMoveFiles) {
  Archiver zipper;
  QueryArchiver(KEY_ZIPPER, pszDefaultZipper, zipper);
  ParmString& parms = ScratchParms();
  InfoZip_AddParms(parms, zipper.form, zipper.szName, pszArchive, pszFiles, ulAddMode,
                   ulCompression, fCollect, fStorePaths, fMoveFiles);
  ULONG rc = StartArchiver(zipper.form, parms);
  ReleaseFileList(pszFiles);
  return rc;
}

ULONG InfoZip_DeleteFiles(PSZ pszArchive, PSZ pszFiles) {
  Archiver zipper;
  QueryArchiver(KEY_ZIPPER, pszDefaultZipper, zipper);
  ParmString& parms = ScratchParms();
  InfoZip_DeleteParms(parms, zipper.form, zipper.szName, pszArchive, pszFiles);
  ULONG rc = StartArchiver(zipper.form, parms);
  ReleaseFileList(pszFiles);
  return rc;
}

ULONG InfoZip_ExtractFiles(PSZ pszArchive, PSZ pszFiles, PCSZ pszTarget, BOOL fNewerOnly,
                           BOOL fRestoreDirs) {
  Archiver unzipper;
  QueryArchiver(KEY_UNZIPPER, pszDefaultUnZipper, unzipper);
  ParmString& parms = ScratchParms();
  InfoZip_ExtractParms(parms, unzipper.form, unzipper.szName, pszArchive, pszFiles, pszTarget,
                       fNewerOnly, fRestoreDirs);
  ULONG rc = StartArchiver(unzipper.form, parms);
  ReleaseFileList(pszFiles);
  return rc;
}

ULONG InfoZip_MakeExe(PSZ pszArchive) {
  static thread_local CHAR szMessage[CCHMAXPATH + 128];
  std::snprintf(szMessage, sizeof szMessage,
                "Sorry, no InfoZIP facilities exist for making\n%s\na self-extracting file.",
                pszArchive);
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, szMessage, "Information", 0,
                MB_OK | MB_INFORMATION | MB_MOVEABLE);
  return 0;
}

ULONG InfoZip_ReadListing(std::FILE* pCapture, std::FILE* pList) {
  LineReader reader(pCapture);
  ULONG cColumns = 0;
  if (!FindRule(reader, "------  ------", cColumns)) return 0;
  while (reader.Next()) {
    PCSZ pszLine = reader.Text();
    if (reader.Length() >= 2 && pszLine[1] == '-') break;
    if (!IsMemberLine(pszLine)) continue;
    // The name is the last column and may hold blanks of its own.
    PCSZ pszName = cColumns > 1 ? SkipColumns(pszLine, cColumns - 1) : nullptr;
    if (!pszName) pszName = AfterLastBlank(pszLine);
    if (!pszName) continue;
    if (PCSZ pszCaret = std::strchr(pszName, '^')) pszName = pszCaret + 1;
    WriteMemberLine(pList, pszName, pszLine + reader.Length());
  }
  return 1;
}

BOOL InfoZip_LiteralName(PCSZ pszName, LiteralUse use, PSZ pszLiteral, size_t cbLiteral) {
  return WriteLiteralName(pszName, use == NAME_MEMBER ? EscapeMemberChar : EscapeFileChar,
                          pszLiteral, cbLiteral);
}
