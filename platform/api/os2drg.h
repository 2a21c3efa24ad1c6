// Direct manipulation: drag information, drag items, string handles, and the
// DM_* messages a drop target receives.
#pragma once

#include "os2def.h"

#define DM_DRAGOVER 0x032e
#define DM_DRAGLEAVE 0x032d
#define DM_DROP 0x032f
#define DM_DROPHELP 0x0330
#define DM_ENDCONVERSATION 0x0331

// Drop indicators: the low 16 bits of the reply to DM_DRAGOVER.
#define DOR_NODROP 0x0000
#define DOR_DROP 0x0001
#define DOR_NODROPOP 0x0002
#define DOR_NEVERDROP 0x0003

// Operations: the high 16 bits of that reply, and usOperation.
#define DO_COPYABLE 0x0001
#define DO_MOVEABLE 0x0002
#define DO_LINKABLE 0x0004
#define DO_COPY 0x0010
#define DO_MOVE 0x0020
#define DO_LINK 0x0018
#define DO_DEFAULT 0xBFFE
#define DO_UNKNOWN 0xBFFF

#define DRG_ICON 0x00000001
#define DRG_BITMAP 0x00000002

#define DMFL_TARGETSUCCESSFUL 0x0001
#define DMFL_TARGETFAIL 0x0002

typedef struct _DRAGITEM {
  HWND hwndItem;
  ULONG ulItemID;
  HSTR hstrType;
  HSTR hstrRMF;
  HSTR hstrContainerName;
  HSTR hstrSourceName;
  HSTR hstrTargetName;
  SHORT cxOffset;
  SHORT cyOffset;
  USHORT fsControl;
  USHORT fsSupportedOps;
} DRAGITEM, *PDRAGITEM;

typedef struct _DRAGINFO {
  ULONG cbDraginfo;
  USHORT cbDragitem;
  USHORT usOperation;
  HWND hwndSource;
  SHORT xDrop;
  SHORT yDrop;
  USHORT cditem;
  USHORT usReserved;
} DRAGINFO, *PDRAGINFO;

typedef struct _DRAGIMAGE {
  USHORT cb;
  USHORT cptl;
  LHANDLE hImage;
  SIZEL sizlStretch;
  ULONG fl;
  SHORT cxOffset;
  SHORT cyOffset;
} DRAGIMAGE, *PDRAGIMAGE;

PDRAGINFO APIENTRY DrgAllocDraginfo(ULONG cditem);
BOOL APIENTRY DrgAccessDraginfo(PDRAGINFO pdinfo);
BOOL APIENTRY DrgFreeDraginfo(PDRAGINFO pdinfo);
PDRAGITEM APIENTRY DrgQueryDragitemPtr(PDRAGINFO pdinfo, ULONG ulIndex);
ULONG APIENTRY DrgQueryDragitemCount(PDRAGINFO pdinfo);
BOOL APIENTRY DrgSetDragitem(PDRAGINFO pdinfo, PDRAGITEM pditem, ULONG cbBuffer, ULONG iItem);
HSTR APIENTRY DrgAddStrHandle(PCSZ psz);
BOOL APIENTRY DrgDeleteStrHandle(HSTR hstr);
ULONG APIENTRY DrgQueryStrName(HSTR hstr, ULONG cbBuffer, PSZ pBuffer);
ULONG APIENTRY DrgQueryStrNameLen(HSTR hstr);
// Drags the items of pdinfo until mouse button vkTerminate (VK_BUTTON1 to
// VK_BUTTON3) is released; returns the target window, NULLHANDLE when the
// drop was refused or there was no target.
HWND APIENTRY DrgDrag(HWND hwndSource, PDRAGINFO pdinfo, PDRAGIMAGE pdimg, ULONG cdimg,
                      LONG vkTerminate, PVOID pRsvd);
