// Words for the file lists of command lines, and the wildcards in them that
// ZIP on this system leaves to a shell. (The command processor's own reading
// of a list is CmdSplitWords.)
#pragma once

#include <string>
#include <vector>

#include "os2.h"

// A word in double quotes when it holds a blank or a ">", else as it is.
std::string QuotedListWord(const std::string& strWord);

// A word of a file list as the command processor must see it: in double
// quotes when it holds a blank or a ">", after "./" when it begins with "-".
std::string FileListWord(const std::string& strName);

// The list with every word that holds "*" or "?" replaced by the names it
// matches, found the way this system matches names (letters in either
// case), directories too when fWithDirectories: what ZIP does with a file
// pattern under OS/2. A word whose wildcard characters are all in brackets
// ("[*]", "[?]", "[[]"), as a literal name is written, is no pattern: it
// becomes the one name it spells. The other words, and a pattern that
// matches nothing (so ZIP reports it), stay as typed. A list without
// wildcards or brackets comes back as it is.
std::string ExpandFileSpecs(PCSZ pszFiles, BOOL fWithDirectories);
