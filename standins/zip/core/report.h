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

// The form in which a name is shown: control characters, a blank at either
// end, and every '^' of such a name written as '^' and two hex digits
// ("a<LF>b" is shown as "a^0Ab"). A name that needs none of this, and holds
// no '^' followed by two hex digits, is shown as it is. So no shown name can
// split a line of output, lose a blank to a reader that trims, or pass for
// another name: each reads back (ReadShownName) as exactly the name shown.
std::string Printable(std::string_view text);
// The same, appended to out.
void AppendPrintable(std::string& out, std::string_view text);

// The name that Printable shows as `shown`: its "^XX" sequences decoded.
// False when `shown` holds none, that is when it is shown as it is.
bool ReadShownName(std::string_view shown, std::string& name);

}  // namespace standin
