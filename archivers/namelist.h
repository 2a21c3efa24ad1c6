// The names an archiver reads from a file, one a line (ZIP's "-@" from its
// standard input), for a list that does not fit on one command line.
#pragma once

#include <string>
#include <vector>

#include "os2.h"

// The file the command processor hands the archiver as standard input. It
// lives beside the capture file and is guarded like it (SESSIONINPUT).
#define NAMES_FILE "c:\\fv.nam"

// The names each ended by a line feed. A name that holds a line feed, or
// ends with a carriage return (which ZIP takes off a line's end), cannot be
// carried by a line: FALSE, after a box that names it.
BOOL BuildNameLines(const std::vector<std::string>& names, std::string& strLines);
