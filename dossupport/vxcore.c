/* Word splitting, program search and full-path expansion of VORNIX.
   Written without the C library so that the DOS build needs none. */
#include "vxcore.h"
#include "vxdos.h"

#define CANDMAX 160  /* room for a PATH directory, a name and an extension */

static int Len(const char *s)
{
  int n = 0;
  while (s[n]) n++;
  return n;
}

/* Appends src to dst (holding at most max characters); 0 when it did not fit. */
static int Append(char *dst, const char *src, int max)
{
  int n = Len(dst);
  while (*src) {
    if (n >= max) { dst[n] = 0; return 0; }
    dst[n++] = *src++;
  }
  dst[n] = 0;
  return 1;
}

static char Upper(char c)
{
  return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
}

void VxCopyCut(char *dst, const char *src, int max)
{
  int n = 0;
  while (n < max && src[n]) { dst[n] = src[n]; n++; }
  dst[n] = 0;
}

/* Copies the word that starts at *pp into word (at most VX_PARTMAX
   characters kept) and moves *pp behind it. */
static void NextWord(const char **pp, char *word)
{
  const char *p = *pp;
  int n = 0;
  while ((unsigned char)*p > 32) {
    if (n < VX_PARTMAX) word[n++] = *p;
    p++;
  }
  word[n] = 0;
  *pp = p;
}

static const char *SkipSpace(const char *p)
{
  while (*p && (unsigned char)*p <= 32) p++;
  return p;
}

void VxSplitWords(const char *tail, VXARGS *args)
{
  char word[VX_PARTMAX + 1];
  const char *p;
  int i, count = 0;

  args->szPgmName[0] = args->szCmdLine[0] = args->szCapture[0] = 0;
  for (p = SkipSpace(tail); *p; p = SkipSpace(p)) {
    NextWord(&p, word);
    count++;
  }
  args->cWords = count;
  if (count == 0) return;

  p = SkipSpace(tail);
  NextWord(&p, args->szPgmName);
  for (i = 2; i < count; i++) {
    p = SkipSpace(p);
    NextWord(&p, word);
    /* a word that would not fit whole, with its blank, is left out */
    if (Len(args->szCmdLine) + Len(word) + 1 <= VX_PARTMAX) {
      Append(args->szCmdLine, word, VX_PARTMAX);
      Append(args->szCmdLine, " ", VX_PARTMAX);
    }
  }
  if (count >= 2) {
    p = SkipSpace(p);
    NextWord(&p, args->szCapture);
  }
}

static int IsFound(const char *candidate)
{
  unsigned attr;
  if (DosGetAttr(candidate, &attr) != 0) return 0;
  return (attr & (ATTR_DIRECTORY | ATTR_VOLUME)) == 0;
}

/* Tries dir + name + ext; dir may be empty (the name's own place). */
static int TryCandidate(const char *dir, const char *name, const char *ext,
                        char *found)
{
  char cand[CANDMAX + 1];
  int n;

  cand[0] = 0;
  if (!Append(cand, dir, CANDMAX)) return 0;
  n = Len(cand);
  if (n > 0 && cand[n - 1] != ':' && cand[n - 1] != '\\')
    if (!Append(cand, "\\", CANDMAX)) return 0;
  if (!Append(cand, name, CANDMAX) || !Append(cand, ext, CANDMAX)) return 0;
  if (Len(cand) > VX_CUT) return 0;
  if (!IsFound(cand)) return 0;
  VxCopyCut(found, cand, VX_CUT);
  return 1;
}

static const char *const aszExt[3] = { ".COM", ".EXE", ".BAT" };

int VxLocate(const char *name, char *found)
{
  char path[256], dir[CANDMAX + 1];
  const char *p;
  int e, n;

  if (TryCandidate("", name, "", found)) return 1;
  for (e = 0; e < 3; e++)
    if (TryCandidate("", name, aszExt[e], found)) return 1;

  if (!DosGetEnv("PATH", path, sizeof path)) return 0;
  for (e = 0; e < 3; e++) {
    for (p = path; *p; ) {
      n = 0;
      while (*p && *p != ';') {
        if (n < CANDMAX) dir[n++] = *p;
        p++;
      }
      dir[n] = 0;
      if (*p == ';') p++;
      if (n > 0 && n < CANDMAX && TryCandidate(dir, name, aszExt[e], found))
        return 1;
    }
  }
  return 0;
}

/* Drops the last component of an absolute path "D:\A\B" (never the root). */
static void DropLast(char *path)
{
  int n = Len(path);
  while (n > 3 && path[n - 1] != '\\') n--;
  if (n > 3) n--;       /* the backslash before the dropped part */
  path[n] = 0;
}

void VxFullPath(const char *name, char *full)
{
  char work[CANDMAX + 1], part[CANDMAX + 1], cwd[64];
  const char *p = name;
  int drive, n;

  if (p[0] && p[1] == ':') {
    drive = Upper(p[0]) - 'A';
    p += 2;
  } else {
    drive = DosCurrentDrive();
  }
  work[0] = (char)('A' + drive);
  work[1] = ':';
  work[2] = '\\';
  work[3] = 0;
  if (*p != '\\' && *p != '/') {
    if (DosCurrentDir(drive + 1, cwd) == 0) Append(work, cwd, CANDMAX);
  }

  /* Rebuild component by component from what is in work plus the name. */
  {
    char joined[2 * CANDMAX + 2];
    const char *q;
    joined[0] = 0;
    Append(joined, work + 3, 2 * CANDMAX);
    Append(joined, "\\", 2 * CANDMAX);
    Append(joined, p, 2 * CANDMAX);
    work[3] = 0;
    for (q = joined; *q; ) {
      while (*q == '\\' || *q == '/') q++;
      n = 0;
      while (*q && *q != '\\' && *q != '/') {
        if (n < CANDMAX) part[n++] = Upper(*q);
        q++;
      }
      part[n] = 0;
      if (n == 0 || (n == 1 && part[0] == '.')) continue;
      if (n == 2 && part[0] == '.' && part[1] == '.') { DropLast(work); continue; }
      if (Len(work) > 3) Append(work, "\\", CANDMAX);
      Append(work, part, CANDMAX);
    }
  }
  VxCopyCut(full, work, VX_CUT);
}

int VxIsBatch(const char *full)
{
  const char *p;
  for (p = full; *p; p++)
    if (p[0] == '.' && Upper(p[1]) == 'B' && Upper(p[2]) == 'A' && Upper(p[3]) == 'T')
      return 1;
  return 0;
}

void VxBatchTail(const char *full, const char *params, char *tail)
{
  tail[0] = 0;
  Append(tail, "/C ", VX_TAILMAX);
  Append(tail, full, VX_TAILMAX);
  Append(tail, " ", VX_TAILMAX);
  Append(tail, params, VX_TAILMAX);
}
