// How the stand-in archivers talk back to whoever started them.
//
// Everything goes to standard output, which the caller captures into a file;
// a failure ends with one line that says why. Nothing is ever read from
// standard input, so a run can never stop on a question.
#pragma once

#include <string>
#include <string_view>

namespace standin {

enum ExitCode : int {
  kExitOk = 0,
  kExitBadCommand = 1,   // unknown option, missing word, names matching nothing
  kExitBadArchive = 2,   // missing, unreadable or damaged archive
  kExitWriteFailed = 3,  // the archive or an extracted file could not be written
  kExitPartly = 4,       // some members were refused or failed, the rest was done
};

// The program name that prefixes every message ("pkzip", "pkunzip", ...).
void SetProgramName(std::string_view name);

// One line on standard output: "<program>: <text>".
void Say(std::string_view text);

// Replaces control characters with '?' so that no name can split a line of
// output or be mistaken for a line of its own.
std::string Printable(std::string_view text);

}  // namespace standin
