// What every archiver family shares: reading the configured program, the
// choice between the DOS form and the command-processor form, starting the
// archiver, releasing the file list, and opening the capture and list files
// for a family's listing reader.
#pragma once

#include <cstdio>
#include <string>

#include "os2.h"
#include "parmstr.h"
#include "profile.h"

#define LIST_FILE "c:\\fv.lst"
#define CMD_PROGRAM "CMD.EXE"

// The configured archiver of an operation and the form it is started in: a
// DOS archiver runs through the DOS support program, any other through the
// command processor (also one that cannot be found: the command processor
// then reports it into the capture file).
struct Archiver {
  CHAR szName[CCHSETTING];
  LaunchForm form;
};

// The archiver named by the profile key, or the default when the key is
// absent (at most 255 characters), and its form.
void QueryArchiver(PCSZ pszKey, PCSZ pszDefault, Archiver& archiver);

// The parameter string of this thread's operation, emptied. (Too large for
// the stack of a thread of this system.)
ParmString& ScratchParms();

// Runs a parameter string built in the given form and returns the result of
// RunChildSession (the capture file holds only what this run wrote), or 1
// when nothing could be started: the DOS support program is missing, a DOS
// archiver would be given a name with a blank, or the string does not fit on
// a command line (each with its message box).
ULONG StartArchiver(LaunchForm form, ParmString& parms);

// StartArchiver for a command-processor string whose archiver reads the
// names from NAMES_FILE (namelist.h) on its standard input: the file holds
// strNames while the archiver runs, and is gone afterwards.
ULONG StartArchiverWithNames(ParmString& parms, const std::string& strNames);

// Runs the command processor with a parameter string of its own (the
// make-EXE operations): 1 with a message box when the string is too long.
ULONG StartCommandProcessor(ParmString& parms);

// How the archiver of this thread's operation ended: whether it ran at all
// (a run that could not start, or was refused before it, did not), and its
// exit code. Cleared by ForgetArchiverEnd at the start of each operation.
struct ArchiverEnd {
  BOOL fRan;
  USHORT usExitCode;
};
const ArchiverEnd& LastArchiverEnd();
void ForgetArchiverEnd();

// A file list handed to an operation: overwritten with zero bytes over its
// length and released.
void ReleaseFileList(PSZ pszFiles);

// One operation of an archiver family: reads the archiver named by the
// profile key, lets build append the operation's pieces (in the archiver's
// form) to this thread's parameter string, runs it, and releases the file
// list the operation took over (none for a listing). Returns StartArchiver's
// result.
// Whether the archiver can be handed the names of a file list: a DOS
// archiver has no word that ends its switches, so a name there that begins
// with "-" or "/" would be read as switches. FALSE, after a box that names
// it, when one does.
BOOL ArchiverTakesNames(const Archiver& archiver, PCSZ pszFiles);

template <typename Build>
ULONG RunArchiverOperation(PCSZ pszKey, PCSZ pszDefault, PSZ pszFiles, Build build) {
  Archiver archiver;
  QueryArchiver(pszKey, pszDefault, archiver);
  if (!ArchiverTakesNames(archiver, pszFiles)) {
    ForgetArchiverEnd();
    ReleaseFileList(pszFiles);
    return 1;
  }
  ParmString& parms = ScratchParms();
  build(parms, archiver);
  ULONG rc = StartArchiver(archiver.form, parms);
  ReleaseFileList(pszFiles);
  return rc;
}

// Opens the capture file for reading and the list file for writing, calls
// the family's reader on them and closes both. 0 when either cannot be
// opened, else the reader's result.
typedef ULONG (*PFNREADLISTING)(std::FILE* pCapture, std::FILE* pList);
ULONG ConvertListing(PFNREADLISTING pfnRead);
