/* DOS services used by VORNIX.  On DOS they are INT 21h calls (vxdos.c);
   the host unit tests give their own versions of the ones vxcore.c needs. */
#ifndef VXDOS_H
#define VXDOS_H

#ifdef __cplusplus
extern "C" {
#endif

#define ATTR_VOLUME    0x08
#define ATTR_DIRECTORY 0x10

/* Function 43h, subfunction 0: 0 and *attr set when the entry exists. */
int DosGetAttr(const char *path, unsigned *attr);

/* Function 19h: the current drive, 0 for A:. */
int DosCurrentDrive(void);

/* Function 47h: the current directory of a drive (1 for A:), without drive
   and leading backslash, into a buffer of 64 bytes; 0 on success. */
int DosCurrentDir(int drive, char *dir);

/* The value of NAME in the environment of the program's own prefix, copied
   into buf (at most size-1 characters); 0 when it is not set. */
char *DosGetEnv(const char *name, char *buf, int size);

/* Functions 3Ch, 45h, 46h, 3Eh: handles, or -1 on failure. */
int DosCreate(const char *path);
int DosDup(int handle);
int DosForceDup(int handle, int target);
int DosClose(int handle);

/* The command tail of the program's own prefix, NUL-terminated (128 bytes). */
void DosCommandTail(char *tail);

/* Function 40h on handle 1. */
void DosWriteOut(const char *text);

/* Function 4Bh, subfunction 0, with the tail as given (without its length
   byte and carriage return) and a copy of this program's environment;
   then function 4Dh. Returns the child's status as DOS reports it. */
unsigned DosExecWait(const char *path, const char *tail);

/* Functions 35h/25h on the divide-error vector: the run-time support takes
   it over at start and hands it back while a child runs. */
void DosTakeVectors(void);
void DosGiveVectors(void);

#ifdef __cplusplus
}
#endif

#endif
