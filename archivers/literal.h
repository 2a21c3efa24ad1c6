// Writing one name into a file list so that an archiver takes it as that
// one name and nothing else.
#pragma once

#include "os2.h"

// How a name is going to be used by the archiver: as the name of a member
// of the archive (matched against the members) or as a file to add.
enum LiteralUse { NAME_MEMBER = 0, NAME_FILE = 1 };

// The text written instead of the character at pch of the name that the
// archiver (or the command processor) would read as part of a pattern, an
// option or a drive, or nullptr to write the character itself.
typedef PCSZ (*PFNESCAPE)(PCSZ pszName, PCSZ pch);

// Writes the name, each character through pfnEscape (when given), in double
// quotes when it holds a blank or a ">". FALSE, with an empty result, when the name is
// empty, holds a double quote or a line end (the command line has no way to
// carry them), or does not fit into cbLiteral.
// Whether a name begins like a DOS path ("c:..."), which the command
// processor turns into a path of this system.
BOOL LooksLikeDrive(PCSZ pszName);

BOOL WriteLiteralName(PCSZ pszName, PFNESCAPE pfnEscape, PSZ pszLiteral, size_t cbLiteral);
