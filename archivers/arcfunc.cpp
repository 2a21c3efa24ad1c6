/*
 * Sends each archive operation to the PKZIP, InfoZIP or LH back-end, chosen by the path's
 * extension and, for ZIP archives, by a setting. A judged operation calls BeginJudged, runs the
 * back-end and hands its return code to Judge, which weighs it with the archiver's exit code and
 * leaves a verdict for the thread. ListArchive uses Judge for the verdict alone and returns the
 * back-end's own code. BuildFileList reads that verdict without renewing it, so it belongs after
 * ListArchive on the same thread, with no other judged operation between.
 */
#include "arcfunc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "infozip.h"
#include "lh.h"
#include "pkzip.h"
#include "util.h"

namespace {

enum Family { FAMILY_NONE, FAMILY_PKZIP, FAMILY_INFOZIP, FAMILY_LH };

// The setting is read on every call, so changing it between ListArchive and BuildFileList would
// hand one family's capture to the other's parser. ArchiveType edits the path, so it must be
// writable text even here.
Family FamilyOf(PSZ pszArchive) {
  BOOL fInfoZip = QuerySettingInt(KEY_INFOZIP, 0) != 0;
  switch (ArchiveType(pszArchive)) {
    case ARCHIVE_ZIP: return fInfoZip ? FAMILY_INFOZIP : FAMILY_PKZIP;
    case ARCHIVE_LZH: return FAMILY_LH;
    default: return FAMILY_NONE;
  }
}

thread_local ArchiverVerdict lastVerdict = ARCHIVER_NOT_RUN;

// InfoZIP's programs call exit code 1 warnings only; ZIP's "nothing to do"
// (12) is what a freshen or update of files that have not changed gives.
BOOL IsHarmless(Family family, USHORT usExitCode, BOOL fNothingToDoIsDone) {
  if (family != FAMILY_INFOZIP) return FALSE;
  // A freshen that ends with 12 thus returns 0 with ARCHIVER_WARNINGS, while a plain add that ends
  // with 12 fails and returns 12.
  return usExitCode == 1 || (usExitCode == 12 && fNothingToDoIsDone);
}

// Family f's operation has returned rc; the archiver's own end decides too.
ULONG Judge(Family family, ULONG rc, BOOL fNothingToDoIsDone = FALSE) {
  const ArchiverEnd& end = LastArchiverEnd();
  // A back-end can return 0 without running anything, as InfoZip_MakeExe does after its message;
  // the result is then 0 and only the verdict ARCHIVER_NOT_RUN tells it from success.
  if (rc != 0 || !end.fRan) {
    lastVerdict = ARCHIVER_NOT_RUN;
    return rc;
  }
  if (end.usExitCode == 0) {
    lastVerdict = ARCHIVER_DONE;
    return 0;
  }
  if (IsHarmless(family, end.usExitCode, fNothingToDoIsDone)) {
    lastVerdict = ARCHIVER_WARNINGS;
    return 0;
  }
  lastVerdict = ARCHIVER_FAILED;
  return end.usExitCode;
}

// The family of an operation that is judged, with what an earlier one on
// this thread left behind forgotten.
Family BeginJudged(PSZ pszArchive) {
  // A back-end may return before it starts a program; without this, Judge would take the previous
  // run's exit code for this operation's.
  ForgetArchiverEnd();
  lastVerdict = ARCHIVER_NOT_RUN;
  return FamilyOf(pszArchive);
}

}  // namespace

ArchiverVerdict LastArchiverVerdict() { return lastVerdict; }

ArchiveKind ArchiveType(PSZ pszArchive) {
  TrimBlanks(pszArchive);
  // Only the text from the last dot counts: "OLD.ZIP.BAK" is tested as ".bak" and gives
  // ARCHIVE_NONE, while "A.ZIPX" contains ".zip" and gives ARCHIVE_ZIP.
  PSZ pszExtension = std::strrchr(pszArchive, '.');
  if (!pszExtension) return ARCHIVE_NONE;
  for (PSZ p = pszExtension; *p; ++p) {
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<CHAR>(*p - 'A' + 'a');
  }
  if (std::strstr(pszExtension, ".zip")) return ARCHIVE_ZIP;
  if (std::strstr(pszExtension, ".lzh")) return ARCHIVE_LZH;
  return ARCHIVE_NONE;
}

ULONG ListArchive(PSZ pszArchive) {
  Family family = BeginJudged(pszArchive);
  ULONG rc = 0;
  switch (family) {
    case FAMILY_PKZIP: rc = Pkzip_ListArchive(pszArchive); break;
    case FAMILY_INFOZIP: rc = InfoZip_ListArchive(pszArchive); break;
    case FAMILY_LH: rc = Lh_ListArchive(pszArchive); break;
    default: return 0;
  }
  // The parser decides whether there is a listing; the verdict tells
  // whether it may be short (a damaged archive lists what can be read).
  Judge(family, rc);
  return rc;
}

namespace {

BOOL ListFileIsEmpty() {
  std::FILE* pList = crt_fopen(LIST_FILE, "r");
  if (!pList) return TRUE;
  BOOL fEmpty = std::fgetc(pList) == EOF;
  std::fclose(pList);
  return fEmpty;
}

}  // namespace

ULONG BuildFileList(PSZ pszArchive) {
  ULONG ulResult = 0;
  // FamilyOf, not BeginJudged: the verdict of the listing run is still needed below and must not
  // be reset.
  switch (FamilyOf(pszArchive)) {
    case FAMILY_PKZIP: ulResult = Pkzip_BuildFileList(pszArchive); break;
    case FAMILY_INFOZIP: ulResult = InfoZip_BuildFileList(pszArchive); break;
    case FAMILY_LH: ulResult = Lh_BuildFileList(pszArchive); break;
    default: return 0;
  }
  // An archiver that failed and named no member has listed nothing: its
  // rule lines alone are no empty archive.
  if (ulResult && lastVerdict == ARCHIVER_FAILED && ListFileIsEmpty()) ulResult = 0;
  return ulResult;
}

ULONG AddFiles(PSZ pszArchive, PSZ pszFiles, ULONG ulAddMode, ULONG ulCompression,
               BOOL fCollect, BOOL fStorePaths, BOOL fMoveFiles) {
  Family family = BeginJudged(pszArchive);
  switch (family) {
    case FAMILY_PKZIP:
      return Judge(family, Pkzip_AddFiles(pszArchive, pszFiles, ulAddMode, ulCompression,
                                          fCollect, fStorePaths, fMoveFiles));
    case FAMILY_INFOZIP:
      // Modes 1 and 2 become ZIP's -f and -u, where finding nothing to do is a normal end.
      return Judge(family,
                   InfoZip_AddFiles(pszArchive, pszFiles, ulAddMode, ulCompression, fCollect,
                                    fStorePaths, fMoveFiles),
                   ulAddMode != 0);
    case FAMILY_LH:
      return Judge(family, Lh_AddFiles(pszArchive, pszFiles, ulAddMode, fCollect, fStorePaths,
                                       fMoveFiles));
    default:
      // No back-end takes the list over on this path, so it is released here to keep the rule that
      // the list is gone after the call.
      ReleaseFileList(pszFiles);
      return 1;
  }
}

ULONG DeleteFiles(PSZ pszArchive, PSZ pszFiles) {
  Family family = BeginJudged(pszArchive);
  switch (family) {
    case FAMILY_PKZIP: return Judge(family, Pkzip_DeleteFiles(pszArchive, pszFiles));
    case FAMILY_INFOZIP: return Judge(family, InfoZip_DeleteFiles(pszArchive, pszFiles));
    case FAMILY_LH: return Judge(family, Lh_DeleteFiles(pszArchive, pszFiles));
    default:
      ReleaseFileList(pszFiles);
      return 1;
  }
}

ULONG ExtractFiles(PSZ pszArchive, PSZ pszFiles, PCSZ pszTarget, BOOL fNewerOnly,
                   BOOL fRestoreDirs) {
  Family family = BeginJudged(pszArchive);
  switch (family) {
    case FAMILY_PKZIP:
      return Judge(family,
                   Pkzip_ExtractFiles(pszArchive, pszFiles, pszTarget, fNewerOnly, fRestoreDirs));
    case FAMILY_INFOZIP:
      return Judge(family, InfoZip_ExtractFiles(pszArchive, pszFiles, pszTarget, fNewerOnly,
                                                fRestoreDirs));
    case FAMILY_LH:
      return Judge(family, Lh_ExtractFiles(pszArchive, pszFiles, pszTarget, fRestoreDirs));
    default:
      ReleaseFileList(pszFiles);
      return 1;
  }
}

ULONG MakeExe(PSZ pszArchive) {
  Family family = BeginJudged(pszArchive);
  switch (family) {
    case FAMILY_PKZIP: return Judge(family, Pkzip_MakeExe(pszArchive));
    case FAMILY_INFOZIP: return Judge(family, InfoZip_MakeExe(pszArchive));
    case FAMILY_LH: return Judge(family, Lh_MakeExe(pszArchive));
    default: return 1;
  }
}

BOOL AddLiteralName(PSZ pszArchive, PSZ* ppszFiles, PCSZ pszName, LiteralUse use) {
  // The longest literal: every character escaped, quotes around.
  size_t cbLiteral = std::strlen(pszName) * 4 + 3;
  // The 3 extra bytes hold two quotes and the NUL, so a five-character name gets 23 bytes.
  PSZ pszLiteral = static_cast<PSZ>(std::malloc(cbLiteral));
  if (!pszLiteral) return FALSE;
  BOOL fWritten = FALSE;
  switch (FamilyOf(pszArchive)) {
    case FAMILY_PKZIP: fWritten = Pkzip_LiteralName(pszName, use, pszLiteral, cbLiteral); break;
    case FAMILY_INFOZIP:
      fWritten = InfoZip_LiteralName(pszName, use, pszLiteral, cbLiteral);
      break;
    case FAMILY_LH: fWritten = Lh_LiteralName(pszName, use, pszLiteral, cbLiteral); break;
    default: break;
  }
  if (fWritten) {
    size_t cchList = *ppszFiles ? std::strlen(*ppszFiles) : 0;
    size_t cchLiteral = std::strlen(pszLiteral);
    size_t cbNew = cchList + (cchList ? 1 : 0) + cchLiteral + 1;
    // A failed realloc leaves the old block valid, so *ppszFiles is replaced only after success;
    // for a null list realloc acts as malloc.
    PSZ pszList = static_cast<PSZ>(std::realloc(*ppszFiles, cbNew));
    if (pszList) {
      // The blank overwrites the old NUL and the offset moves past it: adding "b.txt" to "a.txt"
      // puts the blank at 5 and the name at 6, 12 bytes with the NUL. An empty or null list gets
      // no blank.
      if (cchList) pszList[cchList++] = ' ';
      std::memcpy(pszList + cchList, pszLiteral, cchLiteral + 1);
      *ppszFiles = pszList;
    } else {
      fWritten = FALSE;
    }
  }
  std::free(pszLiteral);
  return fWritten;
}
