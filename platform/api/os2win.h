// The window manager: anchor blocks, message queues, windows and their
// classes, frames, menus, accelerators, dialogs, the standard controls and
// the pointer. Values are those of the 32-bit Presentation Manager.
//
// Coordinates are PM window coordinates: pixels, origin at the lower left
// corner of the parent (or of the window itself for a window rectangle),
// y growing upwards; right and top edges are exclusive.
#pragma once

#include "os2def.h"
#include "os2mb.h"

// Declares the calls, messages, structures and constants through which a program talks to the
// window manager. A thread first gets an anchor block from WinInitialize and a queue from
// WinCreateMsgQueue, then registers classes and creates windows. Its loop takes each QMSG with
// WinGetMsg and hands it to WinDispatchMsg, which calls the window's PFNWP; what that procedure
// does not handle goes on to WinDefWindowProc, or WinDefDlgProc in a dialog. Controls are driven
// by sending them messages and answer their owner with WM_COMMAND and WM_CONTROL. Many constants
// share numeric values, so each prefix belongs only in the field or parameter it is meant for.
typedef CHAR* PCHAR;

// ---------------------------------------------------------------------------
// Errors
typedef ULONG ERRORID;
#define SEVERITY_NOERROR 0x0000
#define SEVERITY_WARNING 0x0004
#define SEVERITY_ERROR 0x0008
#define SEVERITY_SEVERE 0x000C
#define SEVERITY_UNRECOVERABLE 0x0010
// The severity goes into the high 16 bits and the error code into the low 16. The USHORT cast
// keeps a wide or negative code from spilling into the severity. MAKEERRORID(SEVERITY_ERROR,
// PMERR_INVALID_HWND) gives 0x00081001.
#define MAKEERRORID(sev, error) ((ERRORID)(((ULONG)(sev) << 16) | (USHORT)(error)))
// Compare a PMERR_ code with this half, not with the whole ERRORID: 0x00081001 is not equal to
// 0x1001, but its low half is.
#define ERRORIDERROR(errid) (LOUSHORT(errid))
#define ERRORIDSEV(errid) (HIUSHORT(errid))

#define PMERR_INVALID_HWND 0x1001
#define PMERR_INVALID_HMQ 0x1002
#define PMERR_PARAMETER_OUT_OF_RANGE 0x1003
#define PMERR_CALL_FROM_WRONG_THREAD 0x1009
#define PMERR_RESOURCE_NOT_FOUND 0x100A
#define PMERR_INVALID_STRING_PARM 0x100B
#define PMERR_INVALID_FLAG 0x1019
#define PMERR_INVALID_HACCEL 0x101A
#define PMERR_INVALID_HPTR 0x101B
#define PMERR_NOT_IN_A_PM_SESSION 0x1033
#define PMERR_NO_MSG_QUEUE 0x1036
#define PMERR_INVALID_PARAMETERS 0x1208
#define PMERR_NOT_ENOUGH_MEMORY 0x1209
#define PMERR_MSG_QUEUE_ALREADY_EXISTS 0x100D
#define PMERR_INVALID_CLASS 0x1022

// The last error of the calling thread's anchor block, then cleared.
ERRORID APIENTRY WinGetLastError(HAB hab);

// ---------------------------------------------------------------------------
// Anchor blocks and message queues
typedef struct _QMSG {
  // NULLHANDLE for a message posted to the queue itself with WinPostQueueMsg. WinDispatchMsg has
  // no window to call for it, so the loop must handle such a message on its own.
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;
  // Pointer position in desktop coordinates, unlike mp1 of a mouse message, which is relative to
  // the window.
  POINTL ptl;
  ULONG reserved;
} QMSG, *PQMSG;

HAB APIENTRY WinInitialize(ULONG flOptions);
BOOL APIENTRY WinTerminate(HAB hab);
// Must follow WinInitialize on the same thread and come before the thread creates windows. A cmsg
// of 0 asks for the default queue size.
HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG cmsg);
// Tear down in reverse order: windows first, then the queue, then the anchor block with
// WinTerminate.
BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq);
// fCancelAlways TRUE: this queue never receives the WM_QUIT of a system shutdown.
BOOL APIENTRY WinCancelShutdown(HMQ hmq, BOOL fCancelAlways);

// Blocks until a message passes the filters; 0 for both message limits lets all of them through.
// It returns FALSE for WM_QUIT, which is what ends the usual while loop.
BOOL APIENTRY WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                        ULONG msgFilterLast);
#define PM_REMOVE 0x0001
#define PM_NOREMOVE 0x0000
// Does not wait: FALSE means that no matching message is there. With PM_NOREMOVE the message stays
// queued, so the same one is found again by the next call.
BOOL APIENTRY WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                         ULONG msgFilterLast, ULONG fl);
MRESULT APIENTRY WinDispatchMsg(HAB hab, PQMSG pqmsg);
// Returns before the message is handled, so a pointer in mp1 or mp2 must stay valid until the
// receiver has used it. The address of a local variable is fit for WinSendMsg only.
BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
// Returns the window procedure's reply, so the caller stands still until the message has been
// handled. This is why queries that fill a caller's buffer are sent and not posted.
MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL APIENTRY WinInSendMsg(HAB hab);
ULONG APIENTRY WinQueryMsgTime(HAB hab);
BOOL APIENTRY WinQueryMsgPos(HAB hab, PPOINTL pptl);

// ---------------------------------------------------------------------------
// Messages
#define WM_NULL 0x0000
// Sent while WinCreateWindow is still running, so the creator's own handle variable is not set
// yet; use the hwnd passed to the procedure. A reply of TRUE stops the creation.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
#define WM_ADJUSTWINDOWPOS 0x0008
#define WM_SETWINDOWPARAMS 0x000A
#define WM_QUERYWINDOWPARAMS 0x000B
#define WM_ACTIVATE 0x000D
#define WM_SETFOCUS 0x000F
#define WM_SETSELECTION 0x0010
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_HELP 0x0022
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002A
#define WM_PRESPARAMCHANGED 0x002F
#define WM_CONTROL 0x0030
#define WM_VSCROLL 0x0031
#define WM_HSCROLL 0x0032
#define WM_INITMENU 0x0033
#define WM_MENUSELECT 0x0034
#define WM_MENUEND 0x0035
#define WM_CONTROLPOINTER 0x0038
#define WM_QUERYDLGCODE 0x003A
#define WM_INITDLG 0x003B
#define WM_MATCHMNEMONIC 0x003D
#define WM_FORMATFRAME 0x0041
#define WM_UPDATEFRAME 0x0042
#define WM_FOCUSCHANGE 0x0043
#define WM_SETICON 0x0047
#define WM_QUERYICON 0x0048
#define WM_SETACCELTABLE 0x0049
#define WM_QUERYACCELTABLE 0x004A
#define WM_TRANSLATEACCEL 0x004B
#define WM_ERASEBACKGROUND 0x004F
// Together with WM_MOUSELAST this bounds the mouse messages, 0x0070 to 0x0079, for use as the
// filter range of WinGetMsg or WinPeekMsg. WM_CHAR, at 0x007A, lies just outside it.
#define WM_MOUSEFIRST 0x0070
// While the mouse is captured the pointer can leave the window, so read each half of mp1 as a
// signed SHORT: an x of -5 arrives as 0xFFFB.
#define WM_MOUSEMOVE 0x0070
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
#define WM_BUTTON2DOWN 0x0074
#define WM_BUTTON2UP 0x0075
#define WM_BUTTON2DBLCLK 0x0076
#define WM_BUTTON3DOWN 0x0077
#define WM_BUTTON3UP 0x0078
#define WM_BUTTON3DBLCLK 0x0079
#define WM_MOUSELAST 0x0079
#define WM_CHAR 0x007A
// A program's own messages start here. The control messages below (MM_, BM_, SM_, EM_, LM_, MLM_)
// all have smaller numbers, so WM_USER + n cannot collide with them.
#define WM_USER 0x1000

// WM_COMMAND, WM_HELP, WM_SYSCOMMAND: where the command came from (low 16 bits of mp2).
#define CMDSRC_OTHER 0
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3
#define CMDSRC_FONTDLG 4
#define CMDSRC_FILEDLG 5

// WM_SYSCOMMAND commands
#define SC_SIZE 0x8000
#define SC_MOVE 0x8001
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_CLOSE 0x8004
#define SC_RESTORE 0x8008

// WM_CHAR: mp1 = MPFROMSH2CH(fs, cRepeat, scancode), mp2 = MPFROM2SHORT(chr, vkey)
#define KC_NONE 0x0000
// The flags say which fields of the message count: chr is meaningful only with KC_CHAR, vkey only
// with KC_VIRTUALKEY. Test the flag before reading the field.
#define KC_CHAR 0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
// A key gives one message when pressed and another when released. A handler that does not check
// this flag acts twice for each keystroke.
#define KC_KEYUP 0x0040
#define KC_PREVDOWN 0x0080
#define KC_LONEKEY 0x0100
#define KC_DEADKEY 0x0200
#define KC_COMPOSITE 0x0400
#define KC_INVALIDCOMP 0x0800
#define KC_TOGGLE 0x1000
#define KC_INVALIDCHAR 0x2000

#define VK_BUTTON1 0x01
#define VK_BUTTON2 0x02
#define VK_BUTTON3 0x03
#define VK_BREAK 0x04
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
#define VK_NEWLINE 0x08
#define VK_SHIFT 0x09
#define VK_CTRL 0x0A
#define VK_ALT 0x0B
#define VK_ALTGRAF 0x0C
#define VK_PAUSE 0x0D
#define VK_CAPSLOCK 0x0E
#define VK_ESC 0x0F
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_PRINTSCRN 0x19
#define VK_INSERT 0x1A
#define VK_DELETE 0x1B
#define VK_SCRLLOCK 0x1C
#define VK_NUMLOCK 0x1D
// The Enter key of the numeric keypad; the one on the main keyboard is VK_NEWLINE. Code that
// reacts to Enter has to test for both.
#define VK_ENTER 0x1E
#define VK_SYSRQ 0x1F
// The function keys are consecutive, so key Fn is VK_F1 + n - 1: F10 is 0x20 + 9 = 0x29.
#define VK_F1 0x20
#define VK_F2 0x21
#define VK_F3 0x22
#define VK_F4 0x23
#define VK_F5 0x24
#define VK_F6 0x25
#define VK_F7 0x26
#define VK_F8 0x27
#define VK_F9 0x28
#define VK_F10 0x29
#define VK_F11 0x2A
#define VK_F12 0x2B

// Mouse messages: mp1 = MPFROM2SHORT(x, y) in window coordinates,
// mp2 = MPFROM2SHORT(hit-test result, KC_* flags).

// ---------------------------------------------------------------------------
// Windows
#define WS_VISIBLE 0x80000000L
#define WS_DISABLED 0x40000000L
#define WS_CLIPCHILDREN 0x20000000L
#define WS_CLIPSIBLINGS 0x10000000L
#define WS_PARENTCLIP 0x08000000L
#define WS_SAVEBITS 0x04000000L
#define WS_SYNCPAINT 0x02000000L
#define WS_MINIMIZED 0x01000000L
#define WS_MAXIMIZED 0x00800000L
#define WS_ANIMATE 0x00400000L
// This style and the next two reach down to bit 16. The class-specific styles (FS_, BS_, SS_, ES_,
// LS_, MLS_, MS_) stay below 0x00010000, which is why both kinds can be combined in one flStyle.
#define WS_GROUP 0x00010000L
#define WS_TABSTOP 0x00020000L
#define WS_MULTISELECT 0x00040000L

#define CS_MOVENOTIFY 0x00000001L
#define CS_SIZEREDRAW 0x00000004L
#define CS_HITTEST 0x00000008L
#define CS_PUBLIC 0x00000010L
#define CS_FRAME 0x00000020L
// From here on the class styles have the same bits as their WS_ namesakes; given at registration,
// they apply to the windows of the class without each creator having to ask for them.
#define CS_CLIPCHILDREN 0x20000000L
#define CS_CLIPSIBLINGS 0x10000000L
#define CS_PARENTCLIP 0x08000000L
#define CS_SAVEBITS 0x04000000L
#define CS_SYNCPAINT 0x02000000L

// The predefined window classes are class atoms, not strings ("#7" names
// WC_LISTBOX as well).
#define WC_FRAME ((PSZ)(uintptr_t)0xffff0001UL)
// The high half 0xffff marks an atom and the low half is the class number, here 2. The value
// passes through uintptr_t to reach pointer width. It is not an address: code that receives a
// class name must recognise an atom before it reads the name as text.
#define WC_COMBOBOX ((PSZ)(uintptr_t)0xffff0002UL)
#define WC_BUTTON ((PSZ)(uintptr_t)0xffff0003UL)
#define WC_MENU ((PSZ)(uintptr_t)0xffff0004UL)
#define WC_STATIC ((PSZ)(uintptr_t)0xffff0005UL)
#define WC_ENTRYFIELD ((PSZ)(uintptr_t)0xffff0006UL)
#define WC_LISTBOX ((PSZ)(uintptr_t)0xffff0007UL)
#define WC_SCROLLBAR ((PSZ)(uintptr_t)0xffff0008UL)
#define WC_TITLEBAR ((PSZ)(uintptr_t)0xffff0009UL)
#define WC_MLE ((PSZ)(uintptr_t)0xffff000AUL)

typedef struct _PARAM {
  ULONG id;
  // Bytes of ab in use, not the size of the whole entry.
  ULONG cb;
  // First byte of a value that runs on for cb bytes. The next entry begins at ab + cb;
  // sizeof(PARAM) is no measure for the step, since it counts one byte of ab and may include
  // padding. One 4-byte colour takes 4 + 4 + 4 = 12 bytes, so its PRESPARAMS has cb 12.
  BYTE ab[1];
} PARAM, *NPPARAM, *PPARAM;

typedef struct _PRESPARAMS {
  ULONG cb;  // bytes of aparam that follow
  PARAM aparam[1];
} PRESPARAMS, *PPRESPARAMS;

// mp2 of WM_CREATE; mp1 is pCtlData.
typedef struct _CREATESTRUCT {
  // The members are the parameters of WinCreateWindow in exactly reversed order, from pPresParams
  // back to hwndParent. So cy comes before cx and y before x, which matters to anyone filling the
  // structure by position.
  PVOID pPresParams;
  PVOID pCtlData;
  ULONG id;
  HWND hwndInsertBehind;
  HWND hwndOwner;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  ULONG flStyle;
  PCSZ pszText;
  // Can be a WC_ atom instead of a string, as in the call that created the window.
  PCSZ pszClass;
  HWND hwndParent;
} CREATESTRUCT, *PCREATESTRUCT;

// mp1 of WM_SETWINDOWPARAMS / WM_QUERYWINDOWPARAMS.
#define WPM_TEXT 0x0001
#define WPM_CTLDATA 0x0002
#define WPM_PRESPARAMS 0x0004
#define WPM_CCHTEXT 0x0008
#define WPM_CBCTLDATA 0x0010
#define WPM_CBPRESPARAMS 0x0020
typedef struct _WNDPARAMS {
  // WPM_ mask telling which of the other members are asked for or supplied; the rest are not to be
  // relied on. Text and its length together are WPM_TEXT | WPM_CCHTEXT = 0x0009.
  ULONG fsStatus;
  ULONG cchText;
  PSZ pszText;
  ULONG cbPresParams;
  PVOID pPresParams;
  ULONG cbCtlData;
  PVOID pCtlData;
} WNDPARAMS, *PWNDPARAMS;

// The class must be known already, either a WC_ atom or a name given to WinRegisterClass. Position
// and size are in pixels from the parent's lower left corner. Returns NULLHANDLE when the window
// cannot be made.
HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle,
                              LONG x, LONG y, LONG cx, LONG cy, HWND hwndOwner,
                              HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                              PVOID pPresParams);
// Destroys the child windows too and sends WM_DESTROY, the last chance for a procedure to free
// what it keeps in its window words.
BOOL APIENTRY WinDestroyWindow(HWND hwnd);
BOOL APIENTRY WinIsWindow(HAB hab, HWND hwnd);
// cbWindowData fixes for good how many bytes of window words each window of the class gets. With 0
// there is no QWL_USER slot; 4 gives one slot.
BOOL APIENTRY WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                               ULONG cbWindowData);
// Copies the class name (a predefined class as "#n") into pch; returns its length.
LONG APIENTRY WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch);
MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Replaces the window's procedure; returns the previous one (0 on failure).
PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP pfnwp);

#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5
#define QW_NEXTTOP 6
#define QW_PREVTOP 7
#define QW_FRAMEOWNER 8
// To walk the children, ask the parent for QW_TOP and then each child for QW_NEXT until NULLHANDLE
// comes back. Fetch the next handle before destroying or restacking the current child, or the walk
// loses its place.
HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd);
// Looks at direct children only. A control inside the client area is not found from the frame; get
// FID_CLIENT first and search from there.
HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id);
BOOL APIENTRY WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
// Owner and parent are separate ties: the parent decides where a window is placed and clipped, the
// owner receives its WM_COMMAND and WM_CONTROL messages. Changing one leaves the other as it was.
BOOL APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner);
BOOL APIENTRY WinIsChild(HWND hwnd, HWND hwndParent);

// Window words: user words from offset 0 (QWL_USER), system words below 0.
#define QWL_USER 0
#define QWS_ID (-1)
#define QWL_STYLE (-2)
// Holds a procedure address, so on a 64-bit host it needs WinQueryWindowPtr.
#define QWP_PFNWP (-3)
#define QWL_HMQ (-4)
ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index);
BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index);
BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
// Pointers: every 4-byte window word is held in a pointer-wide slot, so a
// class with 4 bytes of window words keeps a whole pointer at QWL_USER with
// WinSetWindowPtr. WinQueryWindowULong gives only its low 32 bits: store
// and read pointers with the Ptr calls.
PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);

BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText);
// Copies at most cchBufferMax - 1 characters and a NUL; returns the length copied.
LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
// Does not count the NUL, whereas cchBufferMax of WinQueryWindowText does. For the text "abc" this
// gives 3 and the buffer must have 4 bytes, or the last letter is cut.
LONG APIENTRY WinQueryWindowTextLength(HWND hwnd);

BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL APIENTRY WinIsWindowEnabled(HWND hwnd);
BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow);
BOOL APIENTRY WinIsWindowVisible(HWND hwnd);
// FALSE keeps a window from being redrawn while many changes are made to it, such as filling a
// list. Follow it with a TRUE call or WinShowWindow, or the changes do not appear.
BOOL APIENTRY WinEnableWindowUpdate(HWND hwnd, BOOL fEnable);

// Positions
#define SWP_SIZE 0x0001
// The flags choose which arguments of WinSetWindowPos are used: x and y need SWP_MOVE, cx and cy
// need SWP_SIZE, hwndInsertBehind needs SWP_ZORDER. Placing, sizing and showing at once is 0x0002
// | 0x0001 | 0x0008 = 0x000B.
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
#define SWP_EXTSTATECHANGE 0x0200
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000
#define SWP_FOCUSACTIVATE 0x2000
#define SWP_FOCUSDEACTIVATE 0x4000

typedef struct _SWP {
  ULONG fl;
  // Height stands before width and y before x, the opposite of the argument order of
  // WinSetWindowPos.
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  HWND hwndInsertBehind;
  HWND hwnd;
  ULONG ulReserved1;
  ULONG ulReserved2;
} SWP, *PSWP;

// y is the distance of the window's bottom edge from the parent's bottom edge. To put a window 20
// high at the top of a parent 300 high, pass y = 300 - 20 = 280, and move it again whenever the
// parent's height changes.
BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx,
                              LONG cy, ULONG fl);
BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp);
// The window's own rectangle: (0, 0) to (width, height).
BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
// Converts the points in place. cwpt counts POINTLs, so a RECTL is mapped as two points.
BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
// Only marks the area as needing paint; a NULL rectangle means the whole window. WM_PAINT normally
// follows once the queue has nothing more urgent, and several marked areas merge into one.
// WinUpdateWindow has the painting done at once.
BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL pwrc, BOOL fIncludeChildren);
BOOL APIENTRY WinUpdateWindow(HWND hwnd);

// Rectangles (left and bottom edges inside, right and top outside)
BOOL APIENTRY WinPtInRect(HAB hab, PRECTL prcl, PPOINTL pptl);
BOOL APIENTRY WinSetRect(HAB hab, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight,
                         LONG yTop);
BOOL APIENTRY WinCopyRect(HAB hab, PRECTL prclDst, PRECTL prclSrc);
BOOL APIENTRY WinIsRectEmpty(HAB hab, PRECTL prcl);
// FALSE when nothing is shared. Rectangles that merely touch do not intersect: one ending at
// xRight 10 and one starting at xLeft 10 have no common pixel, since the right edge is exclusive.
BOOL APIENTRY WinIntersectRect(HAB hab, PRECTL prclDst, PRECTL prclSrc1, PRECTL prclSrc2);
BOOL APIENTRY WinUnionRect(HAB hab, PRECTL prclDst, PRECTL prclSrc1, PRECTL prclSrc2);
BOOL APIENTRY WinOffsetRect(HAB hab, PRECTL prcl, LONG cx, LONG cy);
// Each side moves outwards, so the size grows by twice the amount: (10, 10, 20, 20) inflated by 2
// and 2 becomes (8, 8, 22, 22), 14 wide instead of 10. Negative values shrink it.
BOOL APIENTRY WinInflateRect(HAB hab, PRECTL prcl, LONG cx, LONG cy);

// Focus, activation, capture
BOOL APIENTRY WinSetFocus(HWND hwndDesktop, HWND hwndNewFocus);
HWND APIENTRY WinQueryFocus(HWND hwndDesktop);
BOOL APIENTRY WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
HWND APIENTRY WinQueryActiveWindow(HWND hwndDesktop);
// hwnd NULLHANDLE releases the capture.
BOOL APIENTRY WinSetCapture(HWND hwndDesktop, HWND hwnd);
HWND APIENTRY WinQueryCapture(HWND hwndDesktop);

// Presentation parameters
#define PP_FOREGROUNDCOLOR 1L
// Identifiers ending in INDEX carry a CLR_ or SYSCLR_ index, the ones without it an RGB value. The
// two are not interchangeable: 2 is red as an index but almost black as RGB.
#define PP_FOREGROUNDCOLORINDEX 2L
#define PP_BACKGROUNDCOLOR 3L
#define PP_BACKGROUNDCOLORINDEX 4L
#define PP_HILITEFOREGROUNDCOLOR 5L
#define PP_HILITEBACKGROUNDCOLOR 7L
#define PP_DISABLEDFOREGROUNDCOLOR 9L
#define PP_BORDERCOLOR 13L
#define PP_FONTNAMESIZE 15L
#define PP_USER 0x8000L

// Without this flag a parameter the window does not have itself is looked for along its chain of
// owners.
#define QPF_NOINHERIT 0x0001
#define QPF_ID1COLORINDEX 0x0002
#define QPF_ID2COLORINDEX 0x0004
#define QPF_PURERGBCOLOR 0x0008

// Colours given as PP_*COLOR are RGB values 0x00RRGGBB. A font is
// "points.Face name" ("10.Helv", "18.Tms Rmn Bold").
BOOL APIENTRY WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
// Returns the number of bytes copied, 0 when neither id1 nor id2 is set. With two identifiers
// given, pulId tells which of them the value belongs to, for instance a colour or its index form.
ULONG APIENTRY WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf,
                                 PVOID pbBuf, ULONG fs);
BOOL APIENTRY WinRemovePresParam(HWND hwnd, ULONG id);

// ---------------------------------------------------------------------------
// System values
#define SV_SWAPBUTTON 0
#define SV_DBLCLKTIME 1
#define SV_CXDBLCLK 2
#define SV_CYDBLCLK 3
#define SV_CXSIZEBORDER 4
#define SV_CYSIZEBORDER 5
#define SV_ALARM 6
#define SV_CURSORRATE 9
#define SV_CXSCREEN 20
#define SV_CYSCREEN 21
#define SV_CXVSCROLL 22
#define SV_CYHSCROLL 23
#define SV_CXBORDER 26
#define SV_CYBORDER 27
#define SV_CXDLGFRAME 28
#define SV_CYDLGFRAME 29
#define SV_CYTITLEBAR 30
#define SV_CXMINMAXBUTTON 33
#define SV_CYMINMAXBUTTON 34
#define SV_CYMENU 35
#define SV_CXFULLSCREEN 36
#define SV_CYFULLSCREEN 37
#define SV_CXICON 38
#define SV_CYICON 39
#define SV_CXPOINTER 40
#define SV_CYPOINTER 41
#define SV_CMOUSEBUTTONS 43
#define SV_MOUSEPRESENT 48
// Use these values to get from client size to frame size instead of fixed numbers: a sizeable
// frame with a title bar around a client 200 high needs 200 + SV_CYTITLEBAR + 2 * SV_CYSIZEBORDER,
// plus SV_CYMENU when it has a menu.
LONG APIENTRY WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);

// ---------------------------------------------------------------------------
// Pointers
#define SPTR_ARROW 1
#define SPTR_TEXT 2
#define SPTR_WAIT 3
#define SPTR_SIZE 4
#define SPTR_MOVE 5
#define SPTR_SIZENWSE 6
#define SPTR_SIZENESW 7
#define SPTR_SIZEWE 8
#define SPTR_SIZENS 9
#define SPTR_APPICON 10
#define SPTR_ICONINFORMATION 11
#define SPTR_ICONQUESTION 12
#define SPTR_ICONERROR 13
#define SPTR_ICONWARNING 14
#define SPTR_ILLEGAL 18
#define SPTR_FILE 19
#define SPTR_FOLDER 20
#define SPTR_MULTFILE 21
#define SPTR_PROGRAM 22
// With fLoad FALSE the handle is the system's shared one and must not go to WinDestroyPointer.
// With TRUE the caller gets a copy of its own.
HPOINTER APIENTRY WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fLoad);
// A pointer or icon resource (the same resource type).
HPOINTER APIENTRY WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres);
BOOL APIENTRY WinDestroyPointer(HPOINTER hptr);
// A window that wants its own pointer sets it on every WM_MOUSEMOVE and then returns without
// calling WinDefWindowProc, which would set the arrow again.
BOOL APIENTRY WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew);
HPOINTER APIENTRY WinQueryPointer(HWND hwndDesktop);
BOOL APIENTRY WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl);

BOOL APIENTRY WinAlarm(HWND hwndDesktop, ULONG rgfType);
#define WA_WARNING 0
#define WA_NOTE 1
#define WA_ERROR 2

// ---------------------------------------------------------------------------
// Frames
#define FCF_TITLEBAR 0x00000001L
#define FCF_SYSMENU 0x00000002L
#define FCF_MENU 0x00000004L
#define FCF_SIZEBORDER 0x00000008L
#define FCF_MINBUTTON 0x00000010L
#define FCF_MAXBUTTON 0x00000020L
#define FCF_MINMAX 0x00000030L
#define FCF_VERTSCROLL 0x00000040L
#define FCF_HORZSCROLL 0x00000080L
#define FCF_DLGBORDER 0x00000100L
#define FCF_BORDER 0x00000200L
#define FCF_SHELLPOSITION 0x00000400L
#define FCF_TASKLIST 0x00000800L
#define FCF_NOBYTEALIGN 0x00001000L
#define FCF_NOMOVEWITHOWNER 0x00002000L
#define FCF_ICON 0x00004000L
#define FCF_ACCELTABLE 0x00008000L
#define FCF_SYSMODAL 0x00010000L
#define FCF_SCREENALIGN 0x00020000L
#define FCF_MOUSEALIGN 0x00040000L
#define FCF_HIDEBUTTON 0x01000000L
// FCF_HIDEBUTTON | FCF_MAXBUTTON in one constant, so a test with & must compare against the full
// value.
#define FCF_HIDEMAX 0x01000020L
#define FCF_AUTOICON 0x40000000L
// The sum of title bar, system menu, menu, sizing border, both buttons, shell position, task list,
// icon and accelerator table. Menu, icon and table are loaded by idResources, so a program without
// them has to clear those bits: 0xCC3F without 0x0004, 0x4000 and 0x8000 is 0x0C3B.
#define FCF_STANDARD 0x0000CC3FL

// Same ideas as the FCF_ flags but other bits: FS_ICON is 0x0001, FCF_ICON 0x4000. FS_ values go
// into the window style of a WC_FRAME window, FCF_ values into *pflCreateFlags.
#define FS_ICON 0x00000001L
#define FS_ACCELTABLE 0x00000002L
#define FS_SHELLPOSITION 0x00000004L
#define FS_TASKLIST 0x00000008L
#define FS_NOBYTEALIGN 0x00000010L
#define FS_NOMOVEWITHOWNER 0x00000020L
#define FS_SYSMODAL 0x00000040L
#define FS_DLGBORDER 0x00000080L
#define FS_BORDER 0x00000100L
#define FS_SCREENALIGN 0x00000200L
#define FS_MOUSEALIGN 0x00000400L
#define FS_SIZEBORDER 0x00000800L
#define FS_AUTOICON 0x00001000L
#define FS_STANDARD 0x0000000FL

// Window identifiers of a frame's own controls. WinWindowFromID(hwndFrame, FID_MENU) gives the
// action bar that macros such as WinCheckMenuItem take.
#define FID_SYSMENU 0x8002
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
#define FID_CLIENT 0x8008

typedef struct _FRAMECDATA {
  USHORT cb;
  ULONG flCreateFlags;
  USHORT hmodResources;
  USHORT idResources;
} FRAMECDATA, *PFRAMECDATA;

// Creates a frame with the controls *pflCreateFlags asks for (menu, icon and
// accelerator table are resource idResources of hmod, 0 the program) and,
// when pszClientClass is given, a client window (FID_CLIENT).
HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags,
                                 PCSZ pszClientClass, PCSZ pszTitle, ULONG styleClient,
                                 HMODULE hmod, ULONG idResources, PHWND phwndClient);

// ---------------------------------------------------------------------------
// Menus
#define MIT_END (-1)
// The meaning of -1 depends on the direction: as a position in a request it is MIT_END, in a reply
// it means that there is no such item or that the call failed.
#define MIT_NONE (-1)
#define MIT_MEMERROR (-1)
#define MIT_ERROR (-1)
#define MIT_FIRST (-2)
#define MIT_LAST (-3)

#define MIS_TEXT 0x0001
#define MIS_BITMAP 0x0002
#define MIS_SEPARATOR 0x0004
#define MIS_OWNERDRAW 0x0008
#define MIS_SUBMENU 0x0010
#define MIS_SYSCOMMAND 0x0040
#define MIS_HELP 0x0080
#define MIS_STATIC 0x0100
#define MIS_BREAK 0x0400

#define MIA_NODISMISS 0x0020
#define MIA_FRAMED 0x1000
#define MIA_CHECKED 0x2000
#define MIA_DISABLED 0x4000
#define MIA_HILITED 0x8000

#define MM_INSERTITEM 0x0180
#define MM_DELETEITEM 0x0181
#define MM_QUERYITEM 0x0182
#define MM_SETITEM 0x0183
#define MM_QUERYITEMCOUNT 0x0184
#define MM_STARTMENUMODE 0x0185
#define MM_ENDMENUMODE 0x0186
// Takes the item out but leaves its submenu window alive for reuse; MM_DELETEITEM destroys the
// submenu as well.
#define MM_REMOVEITEM 0x0188
#define MM_SELECTITEM 0x0189
#define MM_QUERYSELITEMID 0x018A
#define MM_QUERYITEMTEXT 0x018B
#define MM_QUERYITEMTEXTLENGTH 0x018C
#define MM_SETITEMHANDLE 0x018D
#define MM_SETITEMTEXT 0x018E
#define MM_ITEMPOSITIONFROMID 0x018F
#define MM_ITEMIDFROMPOSITION 0x0190
#define MM_QUERYITEMATTR 0x0191
#define MM_SETITEMATTR 0x0192
#define MM_ISITEMVALID 0x0193

typedef struct _MENUITEM {
  SHORT iPosition;
  USHORT afStyle;
  USHORT afAttribute;
  USHORT id;
  // Meaningful for a MIS_SUBMENU item; otherwise NULLHANDLE.
  HWND hwndSubMenu;
  ULONG hItem;
} MENUITEM, *PMENUITEM;

// mp1 of MM_SETITEMATTR / MM_QUERYITEMATTR: MPFROM2SHORT(id, fIncludeSubmenus);
// mp2 of MM_SETITEMATTR: MPFROM2SHORT(attribute mask, attribute values).
#define WinEnableMenuItem(hwndMenu, id, fEnable)                                   \
  ((BOOL)(uintptr_t)WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), \
                               MPFROM2SHORT(MIA_DISABLED, (fEnable) ? 0 : MIA_DISABLED)))
// The mask limits the change to the check mark: MIA_CHECKED is set or cleared while other
// attributes, such as MIA_DISABLED, stay. The TRUE beside id extends the search to submenus, so
// the action bar's handle is enough for an item at any depth.
#define WinCheckMenuItem(hwndMenu, id, fCheck)                                     \
  ((BOOL)(uintptr_t)WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), \
                               MPFROM2SHORT(MIA_CHECKED, (fCheck) ? MIA_CHECKED : 0)))
// The attribute records the disabled state, hence the negation. A reply of 0 therefore reads as
// enabled.
#define WinIsMenuItemEnabled(hwndMenu, id)                                             \
  (!((ULONG)(uintptr_t)WinSendMsg(hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), \
                                  MPFROMLONG(MIA_DISABLED)) & MIA_DISABLED))
// The comparison with 0 turns the bit 0x2000 into 1, so the result can be compared with TRUE.
#define WinIsMenuItemChecked(hwndMenu, id)                                            \
  (((ULONG)(uintptr_t)WinSendMsg(hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), \
                                 MPFROMLONG(MIA_CHECKED)) & MIA_CHECKED) != 0)

// WM_MENUSELECT: mp1 = MPFROM2SHORT(item id, fPostCommand), mp2 = the menu;
// a TRUE reply to a WM_MENUSELECT with fPostCommand set posts the WM_COMMAND.
#define MS_ACTIONBAR 0x00000001L
#define MS_TITLEBUTTON 0x00000002L
#define MS_VERTICALFLIP 0x00000004L
// The menu becomes a child of hwndFrame. On a frame that already exists, send WM_UPDATEFRAME with
// FCF_MENU afterwards so that it makes room for the new menu.
HWND APIENTRY WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu);

// ---------------------------------------------------------------------------
// Accelerators
#define AF_CHAR 0x0001
// The key member then holds a VK_ value, with AF_CHAR a character. Ctrl+F5 is fs = AF_VIRTUALKEY |
// AF_CONTROL = 0x0012 with key = VK_F5.
#define AF_VIRTUALKEY 0x0002
#define AF_SCANCODE 0x0004
#define AF_SHIFT 0x0008
#define AF_CONTROL 0x0010
#define AF_ALT 0x0020
// Up to AF_ALT the bits equal those of the KC_ flags; from here on they differ. 0x0040 is KC_KEYUP
// in a WM_CHAR, and KC_LONEKEY is 0x0100, so the two sets cannot be copied into each other whole.
#define AF_LONEKEY 0x0040
// Makes the key produce WM_SYSCOMMAND, as AF_HELP makes it WM_HELP. With neither flag it becomes
// WM_COMMAND.
#define AF_SYSCOMMAND 0x0100
#define AF_HELP 0x0200

typedef struct _ACCEL {
  USHORT fs;
  USHORT key;
  USHORT cmd;
} ACCEL, *PACCEL;

typedef struct _ACCELTABLE {
  USHORT cAccel;
  USHORT codepage;
  // First of cAccel entries. The header is 4 bytes and each entry 6, so a table of 3 keys needs 4
  // + 3 * 6 = 22 bytes; allocate that much rather than sizeof(ACCELTABLE).
  ACCEL aaccel[1];
} ACCELTABLE, *PACCELTABLE;

HACCEL APIENTRY WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable);
HACCEL APIENTRY WinCreateAccelTable(HAB hab, PACCELTABLE pAccelTable);
BOOL APIENTRY WinDestroyAccelTable(HACCEL haccel);
// hwndFrame NULLHANDLE sets the table of the calling thread's queue.
BOOL APIENTRY WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame);
HACCEL APIENTRY WinQueryAccelTable(HAB hab, HWND hwndFrame);
// Turns a WM_CHAR in pqmsg into the WM_COMMAND/WM_SYSCOMMAND/WM_HELP of the table.
BOOL APIENTRY WinTranslateAccel(HAB hab, HWND hwnd, HACCEL haccel, PQMSG pqmsg);

// ---------------------------------------------------------------------------
// Strings
LONG APIENTRY WinLoadString(HAB hab, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer);

// ---------------------------------------------------------------------------
// Dialogs
#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xffff

// Runs the dialog template idDlg of hmod (0: the program) modally; returns the
// value given to WinDismissDlg, DID_ERROR when the dialog cannot be made.
ULONG APIENTRY WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod,
                         ULONG idDlg, PVOID pCreateParams);
// Creates the dialog without running it, which lets the caller fill in controls first.
// WinProcessDlg then runs it modally, and the caller destroys the window afterwards; WinDlgBox
// does all three steps.
HWND APIENTRY WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod,
                         ULONG idDlg, PVOID pCreateParams);
ULONG APIENTRY WinProcessDlg(HWND hwndDlg);
// Ends WinProcessDlg with usResult and hides the dialog but does not destroy it. Controls can
// therefore still be read after WinProcessDlg returns, until WinDestroyWindow.
BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult);
// Dismisses the dialog on WM_COMMAND, with the command as result. A dialog procedure that rejects
// some input must return by itself and not pass that WM_COMMAND on. Dialog procedures call this in
// place of WinDefWindowProc.
MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1,
                                   MPARAM mp2);
BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText);
LONG APIENTRY WinQueryDlgItemTextLength(HWND hwndDlg, ULONG idItem);
BOOL APIENTRY WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned);
// The result is stored as a SHORT even for unsigned input: with fSigned FALSE, 40000 arrives as
// -25536 and has to be cast to USHORT. Check the return value, since FALSE means the text was no
// valid number.
BOOL APIENTRY WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult, BOOL fSigned);

// WM_QUERYDLGCODE replies
#define DLGC_ENTRYFIELD 0x0001
#define DLGC_BUTTON 0x0002
#define DLGC_RADIOBUTTON 0x0004
#define DLGC_STATIC 0x0008
#define DLGC_DEFAULT 0x0010
#define DLGC_PUSHBUTTON 0x0020
#define DLGC_CHECKBOX 0x0040
#define DLGC_SCROLLBAR 0x0080
#define DLGC_MENU 0x0100
#define DLGC_TABONCLICK 0x0200
#define DLGC_MLE 0x0400

// ---------------------------------------------------------------------------
// Buttons
#define BS_PUSHBUTTON 0L
#define BS_CHECKBOX 1L
// The AUTO styles change their own check mark when clicked. With the plain ones the owner must do
// it, by sending BM_SETCHECK on BN_CLICKED.
#define BS_AUTOCHECKBOX 2L
#define BS_RADIOBUTTON 3L
#define BS_AUTORADIOBUTTON 4L
#define BS_3STATE 5L
#define BS_AUTO3STATE 6L
#define BS_USERBUTTON 7L
// The styles above are numbers, not bits: BS_RADIOBUTTON, 3, is also BS_CHECKBOX |
// BS_AUTOCHECKBOX. Mask with this value and compare for equality.
#define BS_PRIMARYSTYLES 0x000FL
#define BS_BITMAP 0x0040L
#define BS_ICON 0x0080L
#define BS_HELP 0x0100L
#define BS_SYSCOMMAND 0x0200L
#define BS_DEFAULT 0x0400L
#define BS_NOPOINTERFOCUS 0x0800L
#define BS_NOBORDER 0x1000L
#define BS_NOCURSORSELECT 0x2000L
#define BS_AUTOSIZE 0x4000L

#define BM_CLICK 0x0120
#define BM_QUERYHILITE 0x0121
#define BM_SETHILITE 0x0122
#define BM_QUERYCHECKINDEX 0x0123
#define BM_QUERYCHECK 0x0124
#define BM_SETCHECK 0x0125
#define BM_SETDEFAULT 0x0126

// The BN_ codes arrive in the high half of mp1 of WM_CONTROL, above the button's identifier. An
// ordinary push button posts WM_COMMAND instead.
#define BN_CLICKED 1
#define BN_DBLCLICKED 2
#define BN_PAINT 3

// ---------------------------------------------------------------------------
// Static controls (the DT_* flags of WinDrawText align their text)
#define SS_TEXT 0x0001L
// The types up to SS_SYSICON are consecutive numbers and exclude one another; SS_ICON, 3, is not a
// text with a group box.
#define SS_GROUPBOX 0x0002L
#define SS_ICON 0x0003L
#define SS_BITMAP 0x0004L
#define SS_FGNDRECT 0x0005L
#define SS_HALFTONERECT 0x0006L
#define SS_BKGNDRECT 0x0007L
#define SS_FGNDFRAME 0x0008L
#define SS_HALFTONEFRAME 0x0009L
#define SS_BKGNDFRAME 0x000AL
#define SS_SYSICON 0x000BL
#define SS_AUTOSIZE 0x0040L

#define SM_SETHANDLE 0x0100
#define SM_QUERYHANDLE 0x0101

#ifndef DT_LEFT
// This one name guards the whole block: a header included earlier that defines DT_LEFT is expected
// to supply all the DT_ flags.
#define DT_LEFT 0x0000
// Some low DT_ bits coincide with static styles: this one is SS_GROUPBOX, and DT_TEXTATTRS is
// SS_AUTOSIZE. In a control's style use just the alignment flags and those above them, as in
// SS_TEXT | DT_CENTER | DT_VCENTER = 0x0501.
#define DT_QUERYEXTENT 0x0002
#define DT_UNDERSCORE 0x0010
#define DT_STRIKEOUT 0x0020
#define DT_TEXTATTRS 0x0040
#define DT_EXTERNALLEADING 0x0080
#define DT_CENTER 0x0100
#define DT_RIGHT 0x0200
#define DT_TOP 0x0000
#define DT_VCENTER 0x0400
#define DT_BOTTOM 0x0800
#define DT_HALFTONE 0x1000
#define DT_MNEMONIC 0x2000
#define DT_WORDBREAK 0x4000
#define DT_ERASERECT 0x8000
#endif

// ---------------------------------------------------------------------------
// Entry fields
#define ES_LEFT 0x00000000L
#define ES_CENTER 0x00000001L
#define ES_RIGHT 0x00000002L
#define ES_AUTOSCROLL 0x00000004L
#define ES_MARGIN 0x00000008L
#define ES_AUTOTAB 0x00000010L
#define ES_READONLY 0x00000020L
#define ES_COMMAND 0x00000040L
#define ES_UNREADABLE 0x00000080L
#define ES_AUTOSIZE 0x00000200L

#define EM_QUERYCHANGED 0x0140
#define EM_QUERYSEL 0x0141
#define EM_SETSEL 0x0142
// Send this before setting a text that is longer than the current limit.
#define EM_SETTEXTLIMIT 0x0143
#define EM_CUT 0x0144
#define EM_COPY 0x0145
#define EM_CLEAR 0x0146
#define EM_PASTE 0x0147
#define EM_QUERYFIRSTCHAR 0x0148
#define EM_SETFIRSTCHAR 0x0149
#define EM_QUERYREADONLY 0x014A
#define EM_SETREADONLY 0x014B
#define EM_SETINSERTMODE 0x014C

#define EN_SETFOCUS 0x0001
#define EN_KILLFOCUS 0x0002
#define EN_CHANGE 0x0004
#define EN_SCROLL 0x0008
#define EN_MEMERROR 0x0010
#define EN_OVERFLOW 0x0020

// An entry field holds at most this many characters until EM_SETTEXTLIMIT,
// unless its control data (pCtlData of its creation) says otherwise.
#define EF_DEFAULT_TEXTLIMIT 32

// Control data of an entry field: its text limit and first selection.
typedef struct _ENTRYFDATA {
  USHORT cb;            // size of the structure
  USHORT cchEditLimit;  // most characters the field takes
  // The selection runs from ichMinSel up to ichMaxSel; equal values select nothing and only place
  // the cursor.
  USHORT ichMinSel;
  USHORT ichMaxSel;
} ENTRYFDATA, *PENTRYFDATA;

// ---------------------------------------------------------------------------
// List boxes
#define LS_MULTIPLESEL 0x00000001L
#define LS_OWNERDRAW 0x00000002L
#define LS_NOADJUSTPOS 0x00000004L
#define LS_HORZSCROLL 0x00000008L
#define LS_EXTENDEDSEL 0x00000010L

#define LIT_CURSOR (-4)
#define LIT_ERROR (-3)
#define LIT_MEMERROR (-2)
// The negative values are shared: as a reply, -1 means none and -3 an error, while as an insert
// position -1 means the end and -3 descending order. Read them by direction.
#define LIT_NONE (-1)
#define LIT_FIRST (-1)
#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_SORTDESCENDING (-3)

#define LM_QUERYITEMCOUNT 0x0160
#define LM_INSERTITEM 0x0161
#define LM_SETTOPINDEX 0x0162
// Items behind the deleted one move up by one index, so a loop that deletes several should run
// from the last index to the first.
#define LM_DELETEITEM 0x0163
#define LM_SELECTITEM 0x0164
// In a multiple-selection list, start with LIT_FIRST and pass each reply back as the next start
// until LIT_NONE comes.
#define LM_QUERYSELECTION 0x0165
#define LM_SETITEMTEXT 0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_QUERYITEMTEXT 0x0168
#define LM_SETITEMHANDLE 0x0169
#define LM_QUERYITEMHANDLE 0x016A
#define LM_SEARCHSTRING 0x016B
#define LM_SETITEMHEIGHT 0x016C
#define LM_QUERYTOPINDEX 0x016D
#define LM_DELETEALL 0x016E
#define LM_INSERTMULTITEMS 0x016F

#define LN_SELECT 1
#define LN_SETFOCUS 2
#define LN_KILLFOCUS 3
#define LN_SCROLL 4
// Sent for a double click or the Enter key, while LN_SELECT reports a mere change of selection.
// Like the BN_ codes, these come in the high half of mp1 of WM_CONTROL.
#define LN_ENTER 5

// LM_INSERTMULTITEMS: mp1 = PLBOXINFO, mp2 = an array of ulItemCount texts.
// The whole batch goes in at once (one model update, however many items);
// the reply is the number of items inserted.
typedef struct _LBOXINFO {
  LONG lItemIndex;  // LIT_END or an index
  ULONG ulItemCount;
  ULONG reserved;
  ULONG reserved2;
} LBOXINFO, *PLBOXINFO;

#define LSS_SUBSTRING 0x0001
#define LSS_PREFIX 0x0002
#define LSS_CASESENSITIVE 0x0004

// LM_QUERYITEMTEXT: mp1 = MPFROM2SHORT(index, cchMax), mp2 = the buffer.
#define WinQueryLboxCount(hwndLbox) \
  ((LONG)(uintptr_t)WinSendMsg(hwndLbox, LM_QUERYITEMCOUNT, (MPARAM)0, (MPARAM)0))
// The SHORT cast restores the sign of a 16-bit reply, so 0xFFFD becomes -3, LIT_ERROR. It also
// means that the returned index is usable from 0 to 32767.
#define WinInsertLboxItem(hwndLbox, index, psz) \
  ((LONG)(intptr_t)(SHORT)(uintptr_t)WinSendMsg(hwndLbox, LM_INSERTITEM, MPFROMLONG(index), MPFROMP(psz)))
// Starts the search at LIT_FIRST, so it yields the first selected item. The sign matters here too:
// 0xFFFF becomes -1, LIT_NONE.
#define WinQueryLboxSelectedItem(hwndLbox) \
  ((LONG)(SHORT)(uintptr_t)WinSendMsg(hwndLbox, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), (MPARAM)0))

// ---------------------------------------------------------------------------
// Multi-line entry fields
typedef LONG IPT;
typedef IPT* PIPT;

#define MLS_WORDWRAP 0x00000001L
#define MLS_BORDER 0x00000002L
#define MLS_VSCROLL 0x00000004L
#define MLS_HSCROLL 0x00000008L
#define MLS_READONLY 0x00000010L
#define MLS_IGNORETAB 0x00000020L
#define MLS_DISABLEUNDO 0x00000040L

#define MLM_SETTEXTLIMIT 0x01B0
#define MLM_QUERYTEXTLIMIT 0x01B1
#define MLM_SETWRAP 0x01B4
#define MLM_QUERYWRAP 0x01B5
#define MLM_SETREADONLY 0x01B8
#define MLM_QUERYREADONLY 0x01B9
#define MLM_QUERYCHANGED 0x01BA
#define MLM_SETCHANGED 0x01BB
#define MLM_QUERYLINECOUNT 0x01BC
// Counterpart of MLM_LINEFROMCHAR. With word wrap on, lines are those on display, so line numbers
// shift when the window's width changes while character positions stay the same.
#define MLM_CHARFROMLINE 0x01BD
#define MLM_LINEFROMCHAR 0x01BE
#define MLM_QUERYLINELENGTH 0x01BF
#define MLM_QUERYTEXTLENGTH 0x01C0
#define MLM_DELETE 0x01C6
#define MLM_INSERT 0x01C9
#define MLM_SETSEL 0x01CA
#define MLM_QUERYSEL 0x01CB
#define MLM_QUERYSELTEXT 0x01CC
#define MLM_CUT 0x01D8
#define MLM_COPY 0x01D9
#define MLM_PASTE 0x01DA
#define MLM_CLEAR 0x01DB
#define MLM_SEARCH 0x01DE

// MLM_QUERYSEL
#define MLFQS_MINMAXSEL 0
// MLFQS_MINMAXSEL packs both ends into 16 bits each; for a text beyond that range ask for each end
// on its own. Minimum and maximum are ordered, anchor and cursor are not: a selection dragged back
// from 20 to 5 has minimum 5, maximum 20, anchor 20, cursor 5.
#define MLFQS_MINSEL 1
#define MLFQS_MAXSEL 2
#define MLFQS_ANCHORSEL 3
#define MLFQS_CURSORSEL 4

// MLM_SEARCH: mp1 = option flags, mp2 = PMLE_SEARCHDATA; TRUE when found.
#define MLFSEARCH_CASESENSITIVE 0x00000001
#define MLFSEARCH_SELECTMATCH 0x00000002
#define MLFSEARCH_CHANGEALL 0x00000004

typedef struct _MLE_SEARCHDATA {
  ULONG cb;
  PCHAR pchFind;
  PCHAR pchReplace;
  SHORT cchFind;
  SHORT cchReplace;
  IPT iptStart;  // -1: the cursor; receives the position of the match
  IPT iptStop;   // -1: the end of the text
  // Length of the match. To look for the next one, set iptStart to the match position plus this: a
  // match of 4 at 100 continues at 104. Otherwise the same place can be found again.
  USHORT cchFound;
} MLE_SEARCHDATA, *PMLE_SEARCHDATA;

#define MLN_OVERFLOW 0x0001
#define MLN_CHANGE 0x0007
#define MLN_SETFOCUS 0x0008
#define MLN_KILLFOCUS 0x0009

// ---------------------------------------------------------------------------
// Resource types (WinLoad*, and the resource files of a program)
#define RT_POINTER 1
#define RT_BITMAP 2
#define RT_MENU 3
#define RT_DIALOG 4
#define RT_STRING 5
#define RT_ACCELTABLE 8
#define RT_RCDATA 9
// HELPINIT's phtHelpTable can name such a resource as 0xFFFF0000 | id, which makes 0xFFFF0064 for
// id 100.
#define RT_HELPTABLE 18
#define RT_HELPSUBTABLE 19
