// Basic types, handles and parameter-packing macros of the OS/2 personality.
// Widths follow the 32-bit system: ULONG, LONG, BOOL and handles are 32 bits;
// message parameters and results are pointer-sized so they can carry pointers.
#pragma once

#include <cstddef>
#include <cstdint>

#define APIENTRY
#define EXPENTRY
#define APIENTRY16

#ifndef NULL
#define NULL nullptr
#endif
#define NULLHANDLE 0
#define FALSE 0
#define TRUE 1

typedef void VOID;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef unsigned char BYTE;
typedef int16_t SHORT;
typedef uint16_t USHORT;
// Fixed at 32 bits because a host's own long may have 64, which would change structure layouts and
// the wrapping of values.
typedef int32_t LONG;
typedef uint32_t ULONG;
// An integer, not C++ bool: any nonzero value passes an if, but only 1 equals TRUE.
typedef uint32_t BOOL;
typedef int32_t INT;
typedef uint32_t UINT;
typedef double DOUBLE;

typedef CHAR* PCH;
typedef CHAR* PSZ;
typedef const CHAR* PCSZ;
typedef UCHAR* PUCHAR;
typedef BYTE* PBYTE;
typedef SHORT* PSHORT;
typedef USHORT* PUSHORT;
typedef LONG* PLONG;
typedef ULONG* PULONG;
typedef BOOL* PBOOL;
typedef VOID* PVOID;
typedef PVOID* PPVOID;

typedef ULONG APIRET;

// Handles are integers, not pointers, and share one type, so the compiler accepts one kind of
// handle where another is meant.
typedef ULONG LHANDLE;
typedef LHANDLE HWND;
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HPS;
typedef LHANDLE HDC;
typedef LHANDLE HBITMAP;
typedef LHANDLE HPOINTER;
typedef LHANDLE HINI;
typedef LHANDLE HQUEUE;
typedef LHANDLE HFILE;
typedef LHANDLE HDIR;
typedef LHANDLE HMODULE;
typedef LHANDLE HACCEL;
typedef LHANDLE HSTR;
typedef LHANDLE HSWITCH;
typedef LHANDLE HEV;
typedef LHANDLE HMTX;
typedef LHANDLE HOBJECT;
typedef LHANDLE HPIPE;
typedef ULONG PID;
typedef ULONG TID;
typedef TID* PTID;
typedef PID* PPID;
typedef HWND* PHWND;
typedef HAB* PHAB;
typedef HQUEUE* PHQUEUE;
typedef HFILE* PHFILE;
typedef HDIR* PHDIR;
typedef HEV* PHEV;

// Pointer-sized, so a message can carry an address whole; integers must go through the macros
// below to be widened the same way everywhere.
typedef PVOID MPARAM;
typedef PVOID MRESULT;
typedef MPARAM* PMPARAM;
typedef MRESULT* PMRESULT;

typedef MRESULT(EXPENTRY* PFNWP)(HWND, ULONG, MPARAM, MPARAM);

typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL, *PPOINTL;

// Presentation Manager's y axis points up, so yBottom is normally the smaller value and comes
// before yTop.
typedef struct _RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
} RECTL, *PRECTL;

typedef struct _SIZEL {
  LONG cx;
  LONG cy;
} SIZEL, *PSIZEL;

// Signed, since Presentation Manager has negative color indexes.
typedef LONG COLOR;

// Packing values into message parameters and results.
#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(p))
// The step through uintptr_t widens the 32-bit handle with zeros before it becomes a pointer.
#define MPFROMHWND(hwnd) ((MPARAM)(uintptr_t)(ULONG)(hwnd))
#define MPFROMCHAR(ch) ((MPARAM)(uintptr_t)(USHORT)(ch))
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
// The first value takes the low 16 bits, the second the next 16: (3, 256) packs to 0x01000003. The
// USHORT casts stop a negative first value from spilling into the second.
#define MPFROM2SHORT(s1, s2) \
  ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define MPFROMSH2CH(s, uch1, uch2) \
  ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s)) | (((ULONG)(UCHAR)(uch1)) << 16) | (((ULONG)(UCHAR)(uch2)) << 24)))
// Going through ULONG, -1 becomes 0xFFFFFFFF with zeros above it on a 64-bit host, not a
// sign-extended pointer.
#define MPFROMLONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))

// Keeps the full pointer width, unlike LONGFROMMP, which cuts the value to 32 bits and must not be
// used for addresses.
#define PVOIDFROMMP(mp) ((PVOID)(mp))
#define HWNDFROMMP(mp) ((HWND)(ULONG)(uintptr_t)(mp))
#define CHAR1FROMMP(mp) ((UCHAR)((uintptr_t)(mp) & 0xff))
#define CHAR2FROMMP(mp) ((UCHAR)(((uintptr_t)(mp) >> 8) & 0xff))
#define CHAR3FROMMP(mp) ((UCHAR)(((uintptr_t)(mp) >> 16) & 0xff))
#define CHAR4FROMMP(mp) ((UCHAR)(((uintptr_t)(mp) >> 24) & 0xff))
// The result is unsigned: a packed -1 reads back as 65535 until it is converted to SHORT.
#define SHORT1FROMMP(mp) ((USHORT)((uintptr_t)(mp) & 0xffff))
#define SHORT2FROMMP(mp) ((USHORT)(((uintptr_t)(mp) >> 16) & 0xffff))
#define LONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))

#define MRFROMP(p) ((MRESULT)(p))
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) \
  ((MRESULT)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define MRFROMLONG(l) ((MRESULT)(uintptr_t)(ULONG)(l))
#define PVOIDFROMMR(mr) ((PVOID)(mr))
#define SHORT1FROMMR(mr) ((USHORT)((uintptr_t)(mr) & 0xffff))
#define SHORT2FROMMR(mr) ((USHORT)(((uintptr_t)(mr) >> 16) & 0xffff))
// Yields a ULONG, so a negative reply regains its sign only when stored in a LONG, as NextSelected
// in drag.cpp does by its return type.
#define LONGFROMMR(mr) ((ULONG)(uintptr_t)(mr))

// The shift binds tighter than the OR, so only h moves up: (0x5678, 0x1234) gives 0x12345678.
#define MAKEULONG(l, h) ((ULONG)(((USHORT)(l)) | ((ULONG)((USHORT)(h))) << 16))
#define MAKELONG(l, h) ((LONG)MAKEULONG(l, h))
// l must fit in 8 bits, or its upper bits mix with h; (0x34, 0x12) gives 0x1234.
#define MAKEUSHORT(l, h) (((USHORT)(l)) | ((USHORT)(h)) << 8)
#define LOUCHAR(w) ((UCHAR)(w))
#define HIUCHAR(w) ((UCHAR)(((USHORT)(w) >> 8) & 0xff))
#define LOUSHORT(l) ((USHORT)((ULONG)(l)))
#define HIUSHORT(l) ((USHORT)(((ULONG)(l) >> 16) & 0xffff))

// The length counts the closing NUL, so a buffer of this size holds a path of 259 characters.
#define CCHMAXPATH 260
#define CCHMAXPATHCOMP 256

// Return codes of the control program used by this personality.
#define NO_ERROR 0
#define ERROR_INVALID_FUNCTION 1
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_BAD_FORMAT 11
#define ERROR_INVALID_DRIVE 15
#define ERROR_CURRENT_DIRECTORY 16
// Also the normal end of a directory search, so a find loop should not treat it as a failure.
#define ERROR_NO_MORE_FILES 18
#define ERROR_WRITE_PROTECT 19
#define ERROR_SHARING_VIOLATION 32
#define ERROR_FILE_EXISTS 80
#define ERROR_CANNOT_MAKE 82
#define ERROR_INVALID_PARAMETER 87
#define ERROR_DISK_FULL 112
#define ERROR_BUFFER_OVERFLOW 111
#define ERROR_INVALID_NAME 123
#define ERROR_INVALID_LEVEL 124
#define ERROR_DIR_NOT_EMPTY 145
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_INVALID_EXE_SIGNATURE 191
#define ERROR_EXE_MARKED_INVALID 192
#define ERROR_INVALID_THREADID 309
#define ERROR_QUE_PROC_NOT_OWNED 330
#define ERROR_QUE_DUPLICATE 332
#define ERROR_QUE_ELEMENT_NOT_EXIST 333
#define ERROR_QUE_NO_MEMORY 334
#define ERROR_QUE_INVALID_NAME 335
#define ERROR_QUE_INVALID_PRIORITY 336
#define ERROR_QUE_INVALID_HANDLE 337
#define ERROR_QUE_EMPTY 342
#define ERROR_QUE_NAME_NOT_EXIST 343
#define ERROR_SMG_INVALID_PROGRAM_TYPE 349
// Reports that the session did start, only not in the foreground, so a nonzero code here does not
// mean that nothing runs.
#define ERROR_SMG_START_IN_BACKGROUND 457
#define ERROR_SMG_INVALID_SESSION_ID 460
#define ERROR_TIMEOUT 640
