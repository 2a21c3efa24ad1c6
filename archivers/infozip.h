// ZIP archives through the InfoZIP programs ZIP and UNZIP.
#pragma once

#include <cstdio>

#include "launch.h"
#include "literal.h"
#include "os2.h"
#include "parmstr.h"

ULONG InfoZip_ListArchive(PSZ pszArchive);
ULONG InfoZip_BuildFileList(PSZ pszArchive);
ULONG InfoZip_AddFiles(PSZ pszArchive, PSZ pszFiles, ULONG ulAddMode, ULONG ulCompression,
                       BOOL fCollect, BOOL fStorePaths, BOOL fMoveFiles);
ULONG InfoZip_DeleteFiles(PSZ pszArchive, PSZ pszFiles);
ULONG InfoZip_ExtractFiles(PSZ pszArchive, PSZ pszFiles, PCSZ pszTarget, BOOL fNewerOnly,
                           BOOL fRestoreDirs);
ULONG InfoZip_MakeExe(PSZ pszArchive);

void InfoZip_ListParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive);
void InfoZip_AddParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive,
                      PCSZ pszFiles, ULONG ulAddMode, ULONG ulCompression, BOOL fCollect,
                      BOOL fStorePaths, BOOL fMoveFiles);
void InfoZip_DeleteParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive,
                         PCSZ pszFiles);
void InfoZip_ExtractParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive,
                          PCSZ pszFiles, PCSZ pszTarget, BOOL fNewerOnly, BOOL fRestoreDirs);

// Reads the listing of "unzip -v" into the list file: 1 when the listing was
// found, 0 when the capture holds no listing. Warnings and empty lines among
// the member lines are passed over. UNZIP prints no listing at all for an
// archive without members, only its "Archive:" line (and the archive's
// comment), exactly as for a damaged archive; such a capture gives
// INFOZIP_ARCHIVE_LINE_ONLY, and only the archive itself can tell the two
// apart (InfoZip_IsEmptyZip).
#define INFOZIP_ARCHIVE_LINE_ONLY 2
// The archive's comment comes before the header and may hold lines shaped
// like it: the header is the last one (the capture is read twice for it).
// InfoZip_ReadPlainListing takes the first one, in one pass, for an archive
// known to have no comment.
ULONG InfoZip_ReadListing(std::FILE* pCapture, std::FILE* pList);
ULONG InfoZip_ReadPlainListing(std::FILE* pCapture, std::FILE* pList);

// Whether the file is a ZIP archive without members: it ends with an end
// record (and its comment) that counts no member and no directory.
BOOL InfoZip_IsEmptyZip(PCSZ pszArchive);

// Writes a name so that ZIP and UNZIP take it as that one name. A member
// name has its wildcard characters put in brackets ("[*]", "[?]", "[[]"), a
// backslash doubled, a leading "-" written "[-]" and the colon of a leading
// "c:" written "[:]", so neither program reads it as a pattern or an option
// and the command processor does not take it for a DOS path; a file to add
// has its wildcard characters put in brackets the same way, which tells the
// program's expansion of typed file patterns to hand it to ZIP as the name
// itself, and a leading "-" written after "./". A name with a blank is put
// in double quotes. FALSE
// when the name cannot be written so (it holds a double quote or a line end,
// or does not fit into cbLiteral).
BOOL InfoZip_LiteralName(PCSZ pszName, LiteralUse use, PSZ pszLiteral, size_t cbLiteral);
