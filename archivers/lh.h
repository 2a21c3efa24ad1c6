// LZH archives through LH.
#pragma once

#include <cstdio>

#include "launch.h"
#include "literal.h"
#include "os2.h"
#include "parmstr.h"

ULONG Lh_ListArchive(PSZ pszArchive);
ULONG Lh_BuildFileList(PSZ pszArchive);
ULONG Lh_AddFiles(PSZ pszArchive, PSZ pszFiles, ULONG ulAddMode, BOOL fCollect,
                  BOOL fStorePaths, BOOL fMoveFiles);
ULONG Lh_DeleteFiles(PSZ pszArchive, PSZ pszFiles);
ULONG Lh_ExtractFiles(PSZ pszArchive, PSZ pszFiles, PCSZ pszTarget, BOOL fRestoreDirs);
ULONG Lh_MakeExe(PSZ pszArchive);

void Lh_ListParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive);
void Lh_AddParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive,
                 PCSZ pszFiles, ULONG ulAddMode, BOOL fCollect, BOOL fStorePaths,
                 BOOL fMoveFiles);
void Lh_DeleteParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive,
                    PCSZ pszFiles);
void Lh_ExtractParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive,
                     PCSZ pszFiles, PCSZ pszTarget, BOOL fRestoreDirs);
void Lh_MakeExeParms(ParmString& parms, PCSZ pszSelfExtractor, PCSZ pszArchive);

// Reads the listing of "L" into the list file; always 1 (a capture without
// the rule lines gives an empty list).
ULONG Lh_ReadListing(std::FILE* pCapture, std::FILE* pList);

// Writes a name so that LH takes it as that one name: in double quotes when
// it holds a blank (a leading "-" needs nothing: LH's switches begin with
// "/"). FALSE when it cannot be written so: it holds a wildcard ("*", "?"),
// which LH has no way to quote, begins with "/", is a member name that
// begins like a drive ("c:"), holds a double quote or a
// line end, or does not fit into cbLiteral.
BOOL Lh_LiteralName(PCSZ pszName, LiteralUse use, PSZ pszLiteral, size_t cbLiteral);
