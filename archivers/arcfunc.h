// The archiver back-ends as the rest of the program sees them: the archive
// type test, the operations (each dispatched to the archiver family of the
// archive), and the one way to put a name into a file list.
//
// File lists are heap texts (malloc) of names separated by single blanks.
// AddFiles, DeleteFiles and ExtractFiles take the list over: when they
// return, it has been overwritten with zero bytes and released.
#pragma once

#include "capture.h"
#include "launch.h"
#include "literal.h"
#include "os2.h"

typedef USHORT ArchiveKind;
#define ARCHIVE_NONE 0
#define ARCHIVE_ZIP 1
#define ARCHIVE_LZH 2

// Trims the path in place and lower-cases its extension in place; the kind
// comes from the extension (".zip" or ".lzh" anywhere in it).
ArchiveKind ArchiveType(PSZ pszArchive);

// 0 when the archiver ran to its end, else an error code (0 also for an
// archive of no known type). Its exit code does not change the result, but
// it is judged (LastArchiverVerdict): one that reports an error may have
// listed only the members it could read.
ULONG ListArchive(PSZ pszArchive);
// Nonzero when the list file has been written from the capture file; 0 also
// when the archiver reported an error and the list holds no member.
ULONG BuildFileList(PSZ pszArchive);
ULONG AddFiles(PSZ pszArchive, PSZ pszFiles, ULONG ulAddMode, ULONG ulCompression,
               BOOL fCollect, BOOL fStorePaths, BOOL fMoveFiles);
ULONG DeleteFiles(PSZ pszArchive, PSZ pszFiles);
ULONG ExtractFiles(PSZ pszArchive, PSZ pszFiles, PCSZ pszTarget, BOOL fNewerOnly,
                   BOOL fRestoreDirs);
ULONG MakeExe(PSZ pszArchive);

// AddFiles, DeleteFiles, ExtractFiles and MakeExe judge the archiver by its
// exit code: one that reports an error makes the operation fail (its result
// is then the exit code). ListArchive judges it too (see there). What the
// last of them on this thread found:
typedef enum {
  ARCHIVER_NOT_RUN,   // nothing ran: no known type, refused, or could not start
  ARCHIVER_DONE,      // the archiver reported success
  ARCHIVER_WARNINGS,  // it reported only what it calls harmless: counts as done
  ARCHIVER_FAILED,    // it reported an error: the operation failed
} ArchiverVerdict;
ArchiverVerdict LastArchiverVerdict();

// Appends one name to a file list (*ppszFiles: a list made with malloc, or
// nullptr to start one), written so that the archiver of the archive's
// family takes it as that one name: never as an option or a pattern. For
// names taken from the file list or from a drop; what the user types stays
// a file pattern and goes into the list as typed. FALSE, with the
// list unchanged, when the archive is of no known type, the name cannot be
// written literally (see the families' LiteralName) or memory runs out.
BOOL AddLiteralName(PSZ pszArchive, PSZ* ppszFiles, PCSZ pszName, LiteralUse use);
