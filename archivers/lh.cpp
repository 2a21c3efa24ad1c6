#include "lh.h"

#include <cstdio>
#include <cstring>

#include "kestro.h"
#include "listing.h"
#include "literal.h"

namespace {

PCSZ const pszDefaultLh = "LH.EXE";
PCSZ const pszRule = "  --------";

// A bare module name (the Archivers dialog offers "SE.EXE") is the module
// installed beside the program: the current directory is wherever the last
// archive was opened, and a file planted there must not become part of the
// program the user is making.
void LocateSelfExtractor(PCSZ pszSetting, PSZ pszModule, size_t cb) {
  if (std::strpbrk(pszSetting, ":\\") || !szProgramDir[0])
    std::snprintf(pszModule, cb, "%s", pszSetting);
  else
    std::snprintf(pszModule, cb, "%s\\%s", szProgramDir, pszSetting);
}

}  // namespace

void Lh_ListParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive) {
  BeginCommand(parms, form, pszArchiver);
  parms.Append(" L ");
  parms.AppendName(pszArchive);
  EndCommand(parms, form, " /sio ", "  /sio > ");
}

void Lh_AddParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive,
                 PCSZ pszFiles, ULONG ulAddMode, BOOL fCollect, BOOL fStorePaths,
                 BOOL fMoveFiles) {
  BeginCommand(parms, form, pszArchiver);
  parms.Append(" ");
  parms.Append(fMoveFiles ? "M " : "A ");
  parms.AppendName(pszArchive);
  parms.Append(" ");
  parms.Append(pszFiles);
  parms.Append(" ");
  // Freshen and update are the same switch to LH.
  if (ulAddMode == 1) parms.Append("/m ");
  if (ulAddMode == 2) parms.Append("/m ");
  if (fCollect || fStorePaths) parms.Append("/s ");
  parms.Append("/i /o ");
  EndCommand(parms, form, "", "> ");
}

void Lh_DeleteParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive,
                    PCSZ pszFiles) {
  BeginCommand(parms, form, pszArchiver);
  parms.Append(" D ");
  parms.AppendName(pszArchive);
  parms.Append(" ");
  parms.Append(pszFiles);
  EndCommand(parms, form, " ", " > ");
}

void Lh_ExtractParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive,
                     PCSZ pszFiles, PCSZ pszTarget, BOOL fRestoreDirs) {
  BeginCommand(parms, form, pszArchiver);
  parms.Append(" X ");
  parms.AppendName(pszArchive);
  parms.Append(" ");
  parms.AppendName(pszTarget);
  parms.Append(" ");
  parms.Append(pszFiles);
  if (fRestoreDirs) parms.Append(" /s");
  parms.Append(" /i /o ");
  EndCommand(parms, form, "", " > ");
}

namespace {

// copy reads an unquoted "+" inside a name as its join sign.
void AppendCopyOperand(ParmString& parms, PCSZ pszName) {
  if (std::strchr(pszName, '+') && !NeedsQuotes(pszName)) {
    parms.Append("\"");
    parms.Append(pszName);
    parms.Append("\"");
  } else {
    parms.AppendName(pszName);
  }
}

}  // namespace

void Lh_MakeExeParms(ParmString& parms, PCSZ pszSelfExtractor, PCSZ pszArchive) {
  // The program goes next to the archive, named after it.
  CHAR szExe[CCHMAXPATH + 5];
  std::snprintf(szExe, sizeof szExe, "%s", pszArchive);
  if (PSZ pszDot = std::strrchr(szExe, '.')) *pszDot = '\0';
  std::strncat(szExe, ".exe", sizeof szExe - std::strlen(szExe) - 1);
  parms.Append("/C \"copy /b ");
  AppendCopyOperand(parms, pszSelfExtractor);
  parms.Append(" + ");
  AppendCopyOperand(parms, pszArchive);
  parms.Append(" ");
  AppendCopyOperand(parms, szExe);
  // copy's words go into the capture, so that a failure can say why.
  parms.Append(" > " CAPTURE_FILE ERRORS_TO_CAPTURE "\"");
}

ULONG Lh_ListArchive(PSZ pszArchive) {
  return RunArchiverOperation(KEY_LHAER, pszDefaultLh, nullptr,
                              [&](ParmString& parms, const Archiver& lh) {
    Lh_ListParms(parms, lh.form, lh.szName, pszArchive);
  });
}

ULONG Lh_BuildFileList(PSZ pszArchive) { return ConvertListing(Lh_ReadListing); }

ULONG Lh_AddFiles(PSZ pszArchive, PSZ pszFiles, ULONG ulAddMode, BOOL fCollect,
                  BOOL fStorePaths, BOOL fMoveFiles) {
  return RunArchiverOperation(KEY_LHAER, pszDefaultLh, pszFiles,
                              [&](ParmString& parms, const Archiver& lh) {
    Lh_AddParms(parms, lh.form, lh.szName, pszArchive, pszFiles, ulAddMode, fCollect,
                fStorePaths, fMoveFiles);
  });
}

ULONG Lh_DeleteFiles(PSZ pszArchive, PSZ pszFiles) {
  return RunArchiverOperation(KEY_LHAER, pszDefaultLh, pszFiles,
                              [&](ParmString& parms, const Archiver& lh) {
    Lh_DeleteParms(parms, lh.form, lh.szName, pszArchive, pszFiles);
  });
}

ULONG Lh_ExtractFiles(PSZ pszArchive, PSZ pszFiles, PCSZ pszTarget, BOOL fRestoreDirs) {
  return RunArchiverOperation(KEY_LHAER, pszDefaultLh, pszFiles,
                              [&](ParmString& parms, const Archiver& lh) {
    Lh_ExtractParms(parms, lh.form, lh.szName, pszArchive, pszFiles, pszTarget, fRestoreDirs);
  });
}

ULONG Lh_MakeExe(PSZ pszArchive) {
  CHAR szSelfExtractor[CCHSETTING];
  QuerySettingString(KEY_LHSEFILE, "", szSelfExtractor);
  if (!szSelfExtractor[0]) return 1;
  CHAR szModule[CCHMAXPATH + CCHSETTING];
  LocateSelfExtractor(szSelfExtractor, szModule, sizeof szModule);
  ParmString& parms = ScratchParms();
  Lh_MakeExeParms(parms, szModule, pszArchive);
  return StartCommandProcessor(parms);
}

namespace {

// A rule line holds the rule and nothing but dashes and blanks, so a member
// whose name holds the rule never ends the list.
BOOL IsRuleLine(PCSZ pszLine) {
  return std::strstr(pszLine, pszRule) && pszLine[std::strspn(pszLine, "- \t")] == '\0';
}

}  // namespace

ULONG Lh_ReadListing(std::FILE* pCapture, std::FILE* pList) {
  LineReader reader(pCapture);
  ULONG cColumns = 0;
  BOOL fRule = FALSE;
  while (!fRule && reader.Next()) fRule = IsRuleLine(reader.Text());
  // LH prints its rule lines for every archive it reads, an empty one too:
  // without them the capture holds its error (no archive, not an LZH file,
  // no such program), and the listing has failed.
  if (!fRule) return 0;
  cColumns = CountRuleColumns(reader.Text());
  while (reader.Next()) {
    PCSZ pszLine = reader.Text();
    if (IsRuleLine(pszLine)) break;
    // The name is the last column and may hold blanks of its own.
    PCSZ pszName = cColumns > 1 ? SkipColumns(pszLine, cColumns - 1) : nullptr;
    if (!pszName) pszName = AfterLastBlank(pszLine);
    if (!pszName) break;
    WriteMemberLine(pList, pszName, pszLine + reader.Length());
  }
  return 1;
}

BOOL Lh_LiteralName(PCSZ pszName, LiteralUse use, PSZ pszLiteral, size_t cbLiteral) {
  // LH has no way to quote a wildcard, reads a word that begins with "/" as
  // its switches, and would get a member name that begins like a drive as a
  // path.
  if (std::strpbrk(pszName, "*?") || pszName[0] == '/' ||
      (use == NAME_MEMBER && LooksLikeDrive(pszName))) {
    if (cbLiteral) pszLiteral[0] = '\0';
    return FALSE;
  }
  return WriteLiteralName(pszName, nullptr, pszLiteral, cbLiteral);
}
