// A help library: panels by resource number, read from the text format of
// FORMAT.md.
#pragma once

#include <map>
#include <string>

#include "os2def.h"

namespace os2p::help {

struct Panel {
  USHORT id = 0;
  std::string title;
  std::string text;  // lines joined with '\n'
};

struct Library {
  std::map<USHORT, Panel> panels;
};

// Parses the text of a library. On an error returns false and says what and
// where in error ("line 12: ...").
bool ParseLibrary(const std::string& text, Library& library, std::string& error);

// Reads and parses a library file (a host path). Returns NO_ERROR, or
// HMERR_OPEN_LIB_FILE, HMERR_READ_LIB_FILE or HMERR_INVALID_LIB_FILE.
ULONG LoadLibrary(const std::string& hostPath, Library& library, std::string& error);

}  // namespace os2p::help
