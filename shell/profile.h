// The settings profile: its key names and small helpers that read and write
// them under the application "Kestro" through hIni. Each caller passes the
// default of its own site; values are read at the moment they are needed.
#pragma once

#include "os2.h"

#define CCHSETTING 256  // every string read: 255 characters and the NUL

#define KEY_OPENDIR "OpenDir"
#define KEY_EXTRACTDIR "ExtractDir"
#define KEY_CREATEFOLDER "CreateFolder"
#define KEY_ZIPPER "Zipper"
#define KEY_UNZIPPER "UnZipper"
#define KEY_INFOZIP "InfoZIP"
#define KEY_LHAER "LHAer"
#define KEY_LHSEFILE "LHSeFile"

// Copies the key's text, or pszDefault when it is absent, into pszBuffer of
// CCHSETTING characters, NUL-terminated and truncated to fit. Returns pszBuffer.
PSZ QuerySettingString(PCSZ pszKey, PCSZ pszDefault, PSZ pszBuffer);
// The key's decimal value, or lDefault when it is absent.
LONG QuerySettingInt(PCSZ pszKey, LONG lDefault);
// Stores text as it is, and numbers as "%d". Results as PrfWriteProfileString's.
BOOL WriteSettingString(PCSZ pszKey, PCSZ pszText);
BOOL WriteSettingInt(PCSZ pszKey, LONG lValue);
