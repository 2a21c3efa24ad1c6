// Where a program name given to DosStartSession or DosQueryAppType lives
// on the host.
#pragma once

#include <string>

namespace os2p::proc {

// Looks the name up like the system does (FindProgram: current directory,
// then the system directory and PATH, extension optional, any case). A name
// that is a path also finds a file without execute permission, as DOS
// images copied onto this host usually are.
bool ResolveProgramFile(const char* name, std::string& hostPath);

// Whether the host path is the personality's own command processor.
bool IsCommandProcessor(const std::string& hostPath);

}  // namespace os2p::proc
