// The command line as OS/2 presents it to a program.
#pragma once

#include <string>
#include <vector>

namespace os2p::fs {

// argv[0] becomes the program's DOS path; each later argument that names an
// existing host file or directory becomes its DOS path when a drive holds it.
// A long option ("--help": two dashes, no slash) is never taken for a file:
// it arrives as typed, and "./--help" names the file.
std::vector<std::string> Os2CommandLine(int argc, char** argv);

}  // namespace os2p::fs
