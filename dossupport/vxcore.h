/* The parts of VORNIX that decide what to run: word splitting, the program
   search and the full path.  Pure text work on top of vxdos.h. */
#ifndef VXCORE_H
#define VXCORE_H

#ifdef __cplusplus
extern "C" {
#endif

#define VX_PARTMAX 255   /* program name, parameter text, capture name */
#define VX_CUT      79   /* each is cut to this before use */
#define VX_TAILMAX 126   /* a DOS command tail */

typedef struct VXARGS {
  int  cWords;
  char szPgmName[VX_PARTMAX + 1];
  char szCmdLine[VX_PARTMAX + 1];
  char szCapture[VX_PARTMAX + 1];
} VXARGS;

/* Splits a command tail into the three parts.  Words are separated by runs
   of characters with codes of 32 or less; the parameter text holds words
   2 to n-1, each followed by one blank.  Parts are bounded, never overrun. */
void VxSplitWords(const char *tail, VXARGS *args);

/* Copies at most max characters of src into dst (max+1 bytes). */
void VxCopyCut(char *dst, const char *src, int max);

/* Looks for the program: the name itself, then with .COM, .EXE and .BAT in
   the same place, then with .COM, .EXE and .BAT along PATH.  found gets
   VX_CUT+1 bytes; candidates longer than VX_CUT characters are not tried,
   since DOS could not open them.  Returns 1 when found, else 0. */
int VxLocate(const char *name, char *found);

/* Drive, directory from the current directory when relative, "." and ".."
   resolved, upper case.  full gets VX_CUT+1 bytes (cut there). */
void VxFullPath(const char *name, char *full);

/* Whether the path names a batch file the way the launcher decides it:
   ".BAT" anywhere in the upper-cased full path. */
int VxIsBatch(const char *full);

/* The command processor's tail for a batch archiver:
   "/C " full " " params, cut to VX_TAILMAX characters. */
void VxBatchTail(const char *full, const char *params, char *tail);

#ifdef __cplusplus
}
#endif

#endif
