// The main window's client: its class, window procedure and list subclass.
#pragma once

#include "pinfo.h"

#define CLIENT_CLASS "Kestro"
#define ID_FILELIST 3
#define ID_TOOLBAR 1
#define ID_STATUSBAR 3

MRESULT EXPENTRY wpClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY wpList(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The record kept in the client's window word 0.
PMAININFO ClientInfo(HWND hwndClient);

// Sets "%s [%s]" of the product name and the archive path on the title bar.
void SetArchiveTitle(PMAININFO pInfo, PCSZ pszPath);

// Start-up has stored the command-line archive (or found none). The archive
// is opened once both this and the worker's ready message have happened,
// in whichever order they come.
void ShellReady(PMAININFO pInfo);

// Releases the record and the file list it still holds. Called once the
// worker thread that shares it has ended: the window goes before that.
void ReleaseClientInfo(PMAININFO pInfo);
