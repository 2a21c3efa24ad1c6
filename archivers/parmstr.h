// The parameter string handed to RunChildSession, built piece by piece.
//
// Every operation builds its string in one of two forms: the DOS form, run by
// the DOS support program, and the command-processor form, run by CMD.EXE
// with its standard output redirected into the capture file. The buffer is
// fixed; a piece that does not fit marks the string as too long and is not
// written, so nothing is ever written past the buffer and a string that was
// cut is never run.
#pragma once

#include "os2.h"

enum LaunchForm { FORM_DOS = 0, FORM_CMD = 1 };

// The longest argument text of a program on this system (32 KB less one).
#define CCHMAXPARMS 32767
// A DOS program receives at most 126 characters after its name, and the DOS
// support program keeps at most 79 of each of its three parts (archiver,
// archiver parameters, capture file).
#define CCHMAXDOSTAIL 126
#define CCHMAXDOSPART 79

class ParmString {
 public:
  ParmString() { szText[0] = '\0'; }
  void Clear();

  void Append(PCSZ pszPiece);
  // A name that holds a blank (or a ">"), in double quotes.
  void AppendName(PCSZ pszName);

  PCSZ Text() const { return szText; }
  PSZ Buffer() { return szText; }
  size_t Length() const { return cchText; }
  BOOL Overflowed() const { return fOverflow; }
  // Whether the string can be handed to a program in the given form: nothing
  // was cut, and a DOS form keeps within what a DOS program receives.
  BOOL FitsForm(LaunchForm form) const;

 private:
  CHAR szText[CCHMAXPARMS + 1];
  size_t cchText = 0;
  BOOL fOverflow = FALSE;
};

// Whether a name must be written in double quotes: it holds a blank, or a
// ">" that the command processor must not take for a redirection.
BOOL NeedsQuotes(PCSZ pszName);

// The frame of every archiver's string: the command processor's "/C" and
// opening quote, then the archiver ...
void BeginCommand(ParmString& parms, LaunchForm form, PCSZ pszArchiver);
// ... and at the end the capture file: after the command processor's
// redirection, with standard error sent there too and the closing quote, or as the DOS support program's
// last word. The separator before it is given for each form.
void EndCommand(ParmString& parms, LaunchForm form, PCSZ pszDosSeparator, PCSZ pszCmdSeparator);

#define CAPTURE_FILE "c:\\fv.cap"
// After the command processor's redirection: many archivers give their
// reasons on standard error, and the user is shown them from the capture.
#define ERRORS_TO_CAPTURE " 2>&1"
