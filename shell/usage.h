// The two questions a user may ask the program on its command line without
// opening a window: "--help" and "--version".
#pragma once

#include "os2.h"

// Prints the answer to standard output and returns TRUE when the first
// argument is one of them; FALSE otherwise (every other argument is an
// archive path).
BOOL AnswerCommandLineQuestion(int argc, char* argv[]);
