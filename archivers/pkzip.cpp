/*
 * Translates archive requests into PKZIP, PKUNZIP and ZIP2EXE command lines and reads PKZIP's
 * listing back. Each operation that runs PKZIP or PKUNZIP gives RunArchiverOperation a lambda,
 * which passes the archiver's name and form on to the matching parameter builder. The builders
 * only append, so the string must be empty when they start. Listing takes two steps:
 * Pkzip_ListArchive asks for the -vb text, and Pkzip_ReadListing turns such text into member
 * lines.
 */
#include "pkzip.h"

#include <cstring>

#include "listing.h"
#include "literal.h"

namespace {

PCSZ const pszDefaultZipper = "PKZIP.EXE";
PCSZ const pszDefaultUnZipper = "PKUNZIP.EXE";

}  // namespace

void Pkzip_ListParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive) {
  BeginCommand(parms, form, pszArchiver);
  parms.Append(" -vb ");
  parms.AppendName(pszArchive);
  EndCommand(parms, form, " ", " > ");
}

void Pkzip_AddParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive,
                    PCSZ pszFiles, ULONG ulAddMode, ULONG ulCompression, BOOL fCollect,
                    BOOL fStorePaths, BOOL fMoveFiles) {
  BeginCommand(parms, form, pszArchiver);
  parms.Append(" ");
  // Any other ulAddMode adds neither switch, which is a plain add. The switches stand before the
  // archive, because each word after it is taken as a name: mode 2 with compression 0 and fCollect
  // gives -u -ex -r, then the archive.
  if (ulAddMode == 1) parms.Append("-f ");
  if (ulAddMode == 2) parms.Append("-u ");
  if (ulCompression == 0) parms.Append("-ex ");
  if (fCollect) parms.Append("-r ");
  if (fStorePaths) parms.Append("-p ");
  if (fMoveFiles) parms.Append("-m ");
  parms.AppendName(pszArchive);
  parms.Append(" ");
  // The list goes in as it is, so its names must already be quoted where needed; AppendName would
  // quote a list with blanks as one single name.
  parms.Append(pszFiles);
  EndCommand(parms, form, " ", " > ");
}

void Pkzip_DeleteParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive,
                       PCSZ pszFiles) {
  BeginCommand(parms, form, pszArchiver);
  parms.Append(" -d ");
  parms.AppendName(pszArchive);
  parms.Append(" ");
  parms.Append(pszFiles);
  EndCommand(parms, form, " ", " > ");
}

void Pkzip_ExtractParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive,
                        PCSZ pszFiles, PCSZ pszTarget, BOOL fNewerOnly, BOOL fRestoreDirs) {
  BeginCommand(parms, form, pszArchiver);
  parms.Append(" -o ");
  if (fNewerOnly) parms.Append("-n ");
  // For PKUNZIP -d recreates the stored directories, while for PKZIP the same letter deletes
  // members.
  if (fRestoreDirs) parms.Append("-d ");
  parms.AppendName(pszArchive);
  parms.Append(" ");
  parms.AppendName(pszTarget);
  parms.Append(" ");
  parms.Append(pszFiles);
  EndCommand(parms, form, " ", " > ");
}

// There is no form to choose: this string is always the command processor's, and its last quote
// closes the one opened after /C.
void Pkzip_MakeExeParms(ParmString& parms, PCSZ pszArchive) {
  // ZIP2EXE's words go into the capture, so that a failure can say why.
  parms.Append("/C \"ZIP2EXE ");
  parms.AppendName(pszArchive);
  parms.Append(" > " CAPTURE_FILE ERRORS_TO_CAPTURE "\"");
}

ULONG Pkzip_ListArchive(PSZ pszArchive) {
  return RunArchiverOperation(KEY_ZIPPER, pszDefaultZipper, nullptr,
                              [&](ParmString& parms, const Archiver& zipper) {
    Pkzip_ListParms(parms, zipper.form, zipper.szName, pszArchive);
  });
}

ULONG Pkzip_BuildFileList(PSZ pszArchive) { return ConvertListing(Pkzip_ReadListing); }

ULONG Pkzip_AddFiles(PSZ pszArchive, PSZ pszFiles, ULONG ulAddMode, ULONG ulCompression,
                     BOOL fCollect, BOOL fStorePaths, BOOL fMoveFiles) {
  return RunArchiverOperation(KEY_ZIPPER, pszDefaultZipper, pszFiles,
                              [&](ParmString& parms, const Archiver& zipper) {
    Pkzip_AddParms(parms, zipper.form, zipper.szName, pszArchive, pszFiles, ulAddMode,
                   ulCompression, fCollect, fStorePaths, fMoveFiles);
  });
}

ULONG Pkzip_DeleteFiles(PSZ pszArchive, PSZ pszFiles) {
  return RunArchiverOperation(KEY_ZIPPER, pszDefaultZipper, pszFiles,
                              [&](ParmString& parms, const Archiver& zipper) {
    Pkzip_DeleteParms(parms, zipper.form, zipper.szName, pszArchive, pszFiles);
  });
}

ULONG Pkzip_ExtractFiles(PSZ pszArchive, PSZ pszFiles, PCSZ pszTarget, BOOL fNewerOnly,
                         BOOL fRestoreDirs) {
  return RunArchiverOperation(KEY_UNZIPPER, pszDefaultUnZipper, pszFiles,
                              [&](ParmString& parms, const Archiver& unzipper) {
    Pkzip_ExtractParms(parms, unzipper.form, unzipper.szName, pszArchive, pszFiles, pszTarget,
                       fNewerOnly, fRestoreDirs);
  });
}

ULONG Pkzip_MakeExe(PSZ pszArchive) {
  ParmString& parms = ScratchParms();
  Pkzip_MakeExeParms(parms, pszArchive);
  return StartCommandProcessor(parms);
}

ULONG Pkzip_ReadListing(std::FILE* pCapture, std::FILE* pList) {
  LineReader reader(pCapture);
  ULONG cColumns = 0;
  // Leaving here keeps the list file untouched.
  if (!FindRule(reader, "------  ------", cColumns)) return 0;
  while (reader.Next()) {
    PCSZ pszLine = reader.Text();
    // The closing rule has a dash in its second position, where an indented member line has a
    // blank, so a member named "-" does not end the body.
    if (reader.Length() >= 2 && pszLine[1] == '-') break;
    // The name is the last column and may hold blanks of its own.
    PCSZ pszName = cColumns > 1 ? SkipColumns(pszLine, cColumns - 1) : nullptr;
    // A line with too few columns falls back to the text after its last blank; one with no blank
    // at all ends the body.
    if (!pszName) pszName = AfterLastBlank(pszLine);
    if (!pszName) break;
    WriteMemberLine(pList, pszName, pszLine + reader.Length());
  }
  return 1;
}

BOOL Pkzip_LiteralName(PCSZ pszName, LiteralUse use, PSZ pszLiteral, size_t cbLiteral) {
  // A name with wildcards means itself when a member (or file) has that
  // name; but the word "--" ends PKZIP's options and is never a name, and a
  // member name that begins like a drive would reach PKZIP as a path.
  if (std::strcmp(pszName, "--") == 0 || (use == NAME_MEMBER && LooksLikeDrive(pszName))) {
    // With cbLiteral 0 there is no room even for the ending zero.
    if (cbLiteral) pszLiteral[0] = '\0';
    return FALSE;
  }
  return WriteLiteralName(pszName, nullptr, pszLiteral, cbLiteral);
}
