#include "infozip.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "listing.h"
#include "literal.h"
#include "wildmatch.h"
#include "rootnames.h"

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
  return RunArchiverOperation(KEY_UNZIPPER, pszDefaultUnZipper, nullptr,
                              [&](ParmString& parms, const Archiver& unzipper) {
    InfoZip_ListParms(parms, unzipper.form, unzipper.szName, pszArchive);
  });
}

ULONG InfoZip_BuildFileList(PSZ pszArchive) {
  ULONG ulResult = ConvertListing(InfoZip_ReadListing);
  // The list file stays empty: an archive without members, or no listing.
  if (ulResult == INFOZIP_ARCHIVE_LINE_ONLY) ulResult = InfoZip_IsEmptyZip(pszArchive) ? 1 : 0;
  return ulResult;
}

BOOL InfoZip_IsEmptyZip(PCSZ pszArchive) {
  // The end record: signature, two disk numbers, two member counts, the
  // directory's size and offset, the comment's length; then the comment.
  const long cbEndRecord = 22;
  const long cbLongestComment = 0xFFFF;
  std::FILE* pArchive = crt_fopen(pszArchive, "rb");
  if (!pArchive) return FALSE;
  BOOL fEmpty = FALSE;
  long cbFile = std::fseek(pArchive, 0, SEEK_END) == 0 ? std::ftell(pArchive) : -1;
  long cbTail = cbFile < cbEndRecord + cbLongestComment ? cbFile : cbEndRecord + cbLongestComment;
  static thread_local UCHAR abTail[22 + 0xFFFF];
  if (cbTail >= cbEndRecord && std::fseek(pArchive, cbFile - cbTail, SEEK_SET) == 0 &&
      std::fread(abTail, 1, static_cast<size_t>(cbTail), pArchive) == static_cast<size_t>(cbTail)) {
    auto Word = [](const UCHAR* pb) { return static_cast<ULONG>(pb[0] | (pb[1] << 8)); };
    for (long ib = cbTail - cbEndRecord; ib >= 0 && !fEmpty; --ib) {
      const UCHAR* pb = abTail + ib;
      if (pb[0] != 'P' || pb[1] != 'K' || pb[2] != 5 || pb[3] != 6) continue;
      if (ib + cbEndRecord + static_cast<long>(Word(pb + 20)) != cbTail) continue;
      BOOL fNoMembers = Word(pb + 8) == 0 && Word(pb + 10) == 0;
      BOOL fNoDirectory = Word(pb + 12) == 0 && Word(pb + 14) == 0;
      fEmpty = fNoMembers && fNoDirectory;
      break;
    }
  }
  std::fclose(pArchive);
  return fEmpty;
}

ULONG InfoZip_AddFiles(PSZ pszArchive, PSZ pszFiles, ULONG ulAddMode, ULONG ulCompression,
                       BOOL fCollect, BOOL fStorePaths, BOOL fMoveFiles) {
  Archiver zipper;
  QueryArchiver(KEY_ZIPPER, pszDefaultZipper, zipper);
  // ZIP here leaves wildcards to a shell, which the command processor is not.
  std::string strFiles = zipper.form == FORM_CMD ? ExpandFileSpecs(pszFiles, fCollect) : pszFiles;
  // Stored paths must not begin with the host's directories (a DOS ZIP
  // drops the drive itself). Only a list of full names, and a full archive
  // path, are independent of the current directory.
  BOOL fMayUseRoot = fStorePaths && zipper.form == FORM_CMD && IsFullDosName(pszArchive);
  DriveRootNames rootNames(fMayUseRoot ? strFiles.c_str() : "");
  BOOL fFromRoot = rootNames.Enter();
  ParmString& parms = ScratchParms();
  InfoZip_AddParms(parms, zipper.form, zipper.szName, pszArchive,
                   fFromRoot ? rootNames.Files() : strFiles.c_str(), ulAddMode, ulCompression,
                   fCollect, fStorePaths, fMoveFiles);
  ULONG rc = StartArchiver(zipper.form, parms);
  if (fFromRoot) rootNames.Leave();
  std::fill(strFiles.begin(), strFiles.end(), '\0');
  ReleaseFileList(pszFiles);
  return rc;
}

ULONG InfoZip_DeleteFiles(PSZ pszArchive, PSZ pszFiles) {
  return RunArchiverOperation(KEY_ZIPPER, pszDefaultZipper, pszFiles,
                              [&](ParmString& parms, const Archiver& zipper) {
    InfoZip_DeleteParms(parms, zipper.form, zipper.szName, pszArchive, pszFiles);
  });
}

ULONG InfoZip_ExtractFiles(PSZ pszArchive, PSZ pszFiles, PCSZ pszTarget, BOOL fNewerOnly,
                           BOOL fRestoreDirs) {
  return RunArchiverOperation(KEY_UNZIPPER, pszDefaultUnZipper, pszFiles,
                              [&](ParmString& parms, const Archiver& unzipper) {
    InfoZip_ExtractParms(parms, unzipper.form, unzipper.szName, pszArchive, pszFiles, pszTarget,
                         fNewerOnly, fRestoreDirs);
  });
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
  BOOL fArchiveLine = FALSE;
  for (BOOL fFirst = TRUE;; fFirst = FALSE) {
    if (!reader.Next()) return fArchiveLine ? INFOZIP_ARCHIVE_LINE_ONLY : 0;
    if (std::strstr(reader.Text(), "------  ------")) break;
    if (fFirst) fArchiveLine = std::strncmp(reader.Text(), "Archive:", 8) == 0;
  }
  cColumns = CountRuleColumns(reader.Text());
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
