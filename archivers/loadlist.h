// Filling the file list box from the list file.
#pragma once

#include "os2.h"

// Replaces the list box's entries with the names of the list file, in file
// order and as the archive holds them, then deletes the list file and the
// capture file.
void LoadFileList(HWND hwndList);
