// The words of a command line as the command processor (CMD.EXE) reads them.
//
// A program that writes a list of names into a command line, and must know
// the words that the command processor will see in it, asks here so that the
// two never disagree: blanks and tabs separate words, double quotes group
// blanks into a word and are removed ("a b"c is the word a bc), "" is an
// empty word, a quote left open runs to the end, and backslashes are plain
// characters ("C:\My Dir\" is the word C:\My Dir\).
#pragma once

#include <string>
#include <vector>

#include "os2def.h"

std::vector<std::string> CmdSplitWords(PCSZ pszText);
