/* DOS services of VORNIX through INT 21h. */
#include "vxdos.h"

/* Wraps DOS services as small C functions that load a register image, raise INT 21h and turn the
   carry flag into a result. Addresses go into registers as plain offsets, so the buffers must lie
   in the data segment that DS selects. The program's own prefix is read through near pointers, its
   environment byte by byte from another segment. Running a child builds static blocks and then
   collects its exit status. */
union REGS {
  struct { unsigned ax, bx, cx, dx, si, di, cflag; } x;
};

int int86(int intno, union REGS *in, union REGS *out);
int DosExecRaw(const char *path, void *block);
unsigned DosDataSeg(void);
int PeekByte(unsigned seg, unsigned off);

#define PSP_ENVSEG ((unsigned *)0x2C)
#define PSP_TAIL   ((unsigned char *)0x80)

/* The same union serves as input and output, so after the call the registers hold DOS's results
   and the inputs are gone. */
static int Int21(union REGS *r)
{
  int86(0x21, r, r);
  return r->x.cflag ? -1 : 0;
}

int DosGetAttr(const char *path, unsigned *attr)
{
  union REGS r;
  r.x.ax = 0x4300;
  r.x.dx = (unsigned)path;
  if (Int21(&r) != 0) return -1;
  *attr = r.x.cx;
  return 0;
}

int DosCurrentDrive(void)
{
  union REGS r;
  r.x.ax = 0x1900;
  Int21(&r);
  return r.x.ax & 0xFF;
}

/* Drives count from 1 here but from 0 in DosCurrentDrive, so a caller passing that result on must
   add 1. */
int DosCurrentDir(int drive, char *dir)
{
  union REGS r;
  r.x.ax = 0x4700;
  r.x.dx = (unsigned)drive;
  r.x.si = (unsigned)dir;
  /* Leaves an empty string, which reads as the root, if DOS refuses the drive. */
  dir[0] = 0;
  return Int21(&r);
}

char *DosGetEnv(const char *name, char *buf, int size)
{
  unsigned seg = *PSP_ENVSEG, off = 0;
  int i, n;

  /* The environment is a run of NUL-terminated NAME=value strings closed by an empty one, so a
     zero byte at the start of an entry ends the search. */
  while (PeekByte(seg, off) != 0) {
    for (i = 0; name[i] && PeekByte(seg, off + i) == (unsigned char)name[i]; i++)
      ;
    /* Requiring '=' right after the name keeps PATH from matching an entry such as PATHX=1. The
       comparison is case-sensitive. */
    if (name[i] == 0 && PeekByte(seg, off + i) == '=') {
      off += i + 1;
      for (n = 0; n < size - 1 && PeekByte(seg, off + n) != 0; n++)
        buf[n] = (char)PeekByte(seg, off + n);
      buf[n] = 0;
      return buf;
    }
    while (PeekByte(seg, off) != 0) off++;
    off++;
  }
  return 0;
}

int DosCreate(const char *path)
{
  union REGS r;
  r.x.ax = 0x3C00;
  r.x.cx = 0;
  r.x.dx = (unsigned)path;
  return Int21(&r) == 0 ? (int)r.x.ax : -1;
}

int DosDup(int handle)
{
  union REGS r;
  r.x.ax = 0x4500;
  r.x.bx = (unsigned)handle;
  return Int21(&r) == 0 ? (int)r.x.ax : -1;
}

int DosForceDup(int handle, int target)
{
  union REGS r;
  r.x.ax = 0x4600;
  r.x.bx = (unsigned)handle;
  r.x.cx = (unsigned)target;
  return Int21(&r) == 0 ? target : -1;
}

int DosClose(int handle)
{
  union REGS r;
  r.x.ax = 0x3E00;
  r.x.bx = (unsigned)handle;
  return Int21(&r);
}

void DosCommandTail(char *tail)
{
  int n = PSP_TAIL[0], i;
  /* 127 characters and the NUL just fill the caller's 128 bytes. */
  if (n > 127) n = 127;
  for (i = 0; i < n && PSP_TAIL[1 + i] != '\r'; i++) tail[i] = (char)PSP_TAIL[1 + i];
  tail[i] = 0;
}

void DosWriteOut(const char *text)
{
  union REGS r;
  int n = 0;
  while (text[n]) n++;
  r.x.ax = 0x4000;
  r.x.bx = 1;
  r.x.cx = (unsigned)n;
  r.x.dx = (unsigned)text;
  Int21(&r);
}

/* DOS reads this block by position, so the order and 16-bit size of the fields must stay. */
struct EXECBLOCK {
  unsigned envseg;
  unsigned tailoff, tailseg;
  unsigned fcb1off, fcb1seg;
  unsigned fcb2off, fcb2seg;
};

/* Function 29h: the next name of the text into an FCB; returns what is left. */
static const char *ParseFcb(const char *text, unsigned char *fcb)
{
  union REGS r;
  r.x.ax = 0x2901;            /* skip leading separators */
  r.x.si = (unsigned)text;
  r.x.di = (unsigned)fcb;
  int86(0x21, &r, &r);
  return (const char *)r.x.si;
}

unsigned DosExecWait(const char *path, const char *tail)
{
  static char pgm[80];
  static unsigned char cmd[128];
  static unsigned char fcb1[37], fcb2[37];
  static struct EXECBLOCK block;
  const char *rest;
  union REGS r;
  int n, i;

  for (n = 0; n < 79 && path[n]; n++) pgm[n] = path[n];
  pgm[n] = 0;
  for (n = 0; n < 126 && tail[n]; n++) cmd[1 + n] = (unsigned char)tail[n];
  cmd[0] = (unsigned char)n;
  cmd[1 + n] = '\r';
  cmd[2 + n] = 0;

  for (i = 0; i < 37; i++) fcb1[i] = fcb2[i] = 0;
  /* The first call returns where it stopped in the text, and the second goes on from there to
     parse the next parameter. */
  rest = ParseFcb((const char *)cmd + 1, fcb1);
  ParseFcb(rest, fcb2);

  block.envseg = 0;           /* the child gets a copy of our environment */
  block.tailoff = (unsigned)cmd;
  block.fcb1off = (unsigned)fcb1;
  block.fcb2off = (unsigned)fcb2;
  block.tailseg = block.fcb1seg = block.fcb2seg = DosDataSeg();

  DosExecRaw(pgm, &block);    /* a child that fails to load is not examined */
  /* Function 4Dh gives the exit code in the low byte and the way the child ended in the high byte;
     a normal exit with code 5 gives 0x0005. */
  r.x.ax = 0x4D00;
  int86(0x21, &r, &r);
  return r.x.ax;
}
