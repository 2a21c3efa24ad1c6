/*
 * Adapts the DOS word splitter to PCSZ callers; null reads as empty.
 */
#include "os2cmdwords.h"

#include "words.h"

std::vector<std::string> CmdSplitWords(PCSZ pszText) { return dosrules::WordTexts(pszText ? pszText : ""); }
