// The worker thread: it owns the invisible object window "ObjectWindow" and
// runs the archive operations that the main window posts to it, one at a
// time, in the order they were posted.
#pragma once

#include "pinfo.h"

#define WORKER_STACK_SIZE 8192

// Thread entry; its argument is the main window's instance record.
void ObjectThread(void* pArg);

MRESULT EXPENTRY wpObject(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
