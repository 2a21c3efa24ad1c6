// The resource registry: menus, accelerator tables, dialog templates,
// bitmaps, icons and pointers, help tables and strings of a program,
// addressed by module, type (RT_*) and number.
//
// Resources are written as text (RESOURCES.md) and compiled into the program
// by the build: os2_add_resources(TARGET ... FILES ...) from Resources.cmake
// checks the files and generates a source that registers every resource at
// start-up under module 0 (the program itself). Text resources are kept as
// the text of their statement and parsed when loaded; images are kept as
// the bytes of their file (XPM, PNG or BMP, for QImage::loadFromData).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os2win.h"

namespace os2p::win::res {

struct Blob {
  const unsigned char* data = nullptr;
  size_t size = 0;
};

// Keeps data (which must outlive the program: generated arrays do) under
// (hmod, type, id); a later registration of the same key replaces it.
void Register(HMODULE hmod, ULONG type, ULONG id, const void* data, size_t size);
void Unregister(HMODULE hmod, ULONG type, ULONG id);
bool Find(HMODULE hmod, ULONG type, ULONG id, Blob* blob);

// --- parsed forms ----------------------------------------------------------
struct MenuItem {
  std::string text;    // "~" marks the mnemonic; "\t" or 0x08 starts the shortcut label
  USHORT id = 0;
  USHORT style = MIS_TEXT;   // MIS_*
  USHORT attribute = 0;      // MIA_*
  std::vector<MenuItem> submenu;  // style has MIS_SUBMENU when not empty
};

struct PresParam {
  ULONG id = 0;                 // PP_*
  std::vector<BYTE> value;      // PP_FONTNAMESIZE: the text and its NUL; colours: 4 bytes RGB
};

struct DialogItem {
  std::string className;  // "#5" (WC_STATIC) ... or a registered class name
  std::string text;
  USHORT id = 0;
  LONG x = 0, y = 0, cx = 0, cy = 0;  // dialog units, lower left corner
  ULONG style = 0;                    // includes WS_VISIBLE unless the file said HIDDEN
  std::vector<PresParam> presParams;
  std::vector<BYTE> ctlData;  // pCtlData of its creation; empty: none
};

struct DialogTemplate {
  ULONG id = 0;
  std::string title;
  LONG x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  ULONG style = 0;                    // FS_* and WS_*
  ULONG frameFlags = 0;               // FCF_*
  std::vector<PresParam> presParams;  // of the frame; controls inherit them
  std::vector<DialogItem> items;      // in template (z- and tab) order
};

struct HelpTableEntry {
  USHORT idAppWindow = 0;
  USHORT idSubtable = 0;
  USHORT idExtPanel = 0;
};

struct HelpSubtableEntry {
  USHORT idItem = 0;
  USHORT idPanel = 0;
};

std::optional<std::vector<MenuItem>> LoadMenuTemplate(HMODULE hmod, ULONG id);
std::optional<std::vector<ACCEL>> LoadAccelTemplate(HMODULE hmod, ULONG id);
std::optional<DialogTemplate> LoadDialogTemplate(HMODULE hmod, ULONG id);
std::optional<std::vector<HelpTableEntry>> LoadHelpTable(HMODULE hmod, ULONG id);
std::optional<std::vector<HelpSubtableEntry>> LoadHelpSubtable(HMODULE hmod, ULONG id);
std::optional<std::string> LoadStringResource(HMODULE hmod, ULONG id);
// RT_BITMAP or RT_POINTER (icons and pointers share the type).
bool LoadImageData(HMODULE hmod, ULONG type, ULONG id, Blob* blob);

// --- the text format -------------------------------------------------------
// One resource of a parsed file: its statement text for text resources, or
// the path of the image file (relative paths resolved against baseDir).
struct ScriptEntry {
  ULONG type = 0;
  ULONG id = 0;
  std::string text;       // text resources: the whole statement, parseable alone
  std::string imagePath;  // RT_BITMAP / RT_POINTER
  int line = 0;
};

// Splits a resource file into its resources and checks each one; on error
// returns false with "line N: what is wrong" in *error.
bool ParseResourceScript(std::string_view text, const std::string& baseDir,
                         std::vector<ScriptEntry>* entries, std::string* error);

}  // namespace os2p::win::res
