// ZIP archives through PKZIP and PKUNZIP (the default ZIP family).
#pragma once

#include <cstdio>

#include "launch.h"
#include "literal.h"
#include "os2.h"
#include "parmstr.h"

ULONG Pkzip_ListArchive(PSZ pszArchive);
ULONG Pkzip_BuildFileList(PSZ pszArchive);
ULONG Pkzip_AddFiles(PSZ pszArchive, PSZ pszFiles, ULONG ulAddMode, ULONG ulCompression,
                     BOOL fCollect, BOOL fStorePaths, BOOL fMoveFiles);
ULONG Pkzip_DeleteFiles(PSZ pszArchive, PSZ pszFiles);
ULONG Pkzip_ExtractFiles(PSZ pszArchive, PSZ pszFiles, PCSZ pszTarget, BOOL fNewerOnly,
                         BOOL fRestoreDirs);
ULONG Pkzip_MakeExe(PSZ pszArchive);

// The parameter strings, in the form the archiver is started with.
void Pkzip_ListParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive);
void Pkzip_AddParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive,
                    PCSZ pszFiles, ULONG ulAddMode, ULONG ulCompression, BOOL fCollect,
                    BOOL fStorePaths, BOOL fMoveFiles);
void Pkzip_DeleteParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive,
                       PCSZ pszFiles);
void Pkzip_ExtractParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive,
                        PCSZ pszFiles, PCSZ pszTarget, BOOL fNewerOnly, BOOL fRestoreDirs);
void Pkzip_MakeExeParms(ParmString& parms, PCSZ pszArchive);

// Reads the listing of "-vb" into the list file: 1 when the listing was
// found, 0 when the capture holds no listing.
ULONG Pkzip_ReadListing(std::FILE* pCapture, std::FILE* pList);

// Writes a name so that PKZIP and PKUNZIP take it as that one name: in double
// quotes when it holds a blank. Nothing else needs escaping: they take every
// word after the archive as a name, and a name that is some member's (or
// file's) own name means that one even when it holds "*" or "?". FALSE when
// it cannot be written so: it is the word "--" (the end of the options), is a
// member name that begins like a drive ("c:"; the command processor would
// turn it into a path), holds
// a double quote or a line end, or does not fit into cbLiteral.
BOOL Pkzip_LiteralName(PCSZ pszName, LiteralUse use, PSZ pszLiteral, size_t cbLiteral);
