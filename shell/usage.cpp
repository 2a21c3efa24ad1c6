/*
 * Answers "--help" and "--version" on standard output. The comparison is exact and looks at
 * argv[1] alone, so "--Help" returns FALSE like an archive path.
 */
#include "usage.h"

#include <cstdio>
#include <cstring>

#ifndef KESTRO_VERSION
// Takes effect only when the build has not already defined a version string.
#define KESTRO_VERSION "2.0"
#endif

static const char szUsage[] =
    "Usage: kestro [ARCHIVE]\n"
    "Cratewise, a graphical front end for command-line archivers.\n"
    "\n"
    "Opens ARCHIVE, a .zip or .lzh file, in a window that lists its members; without\n"
    "it the window opens empty. Adding, deleting, extracting and viewing members are\n"
    "done by the archivers that come with Cratewise or by InfoZIP zip and unzip.\n"
    "\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "A file whose name begins with \"--\" is opened as ./NAME.\n";

BOOL AnswerCommandLineQuestion(int argc, char* argv[]) {
  // With no argument argv[1] is a null pointer, which strcmp must not be given.
  if (argc < 2) return FALSE;
  if (strcmp(argv[1], "--help") == 0) {
    fputs(szUsage, stdout);
    return TRUE;
  }
  if (strcmp(argv[1], "--version") == 0) {
    printf("kestro (Cratewise) %s\n", KESTRO_VERSION);
    return TRUE;
  }
  return FALSE;
}
