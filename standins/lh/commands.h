// The LH commands; each prints to standard output and returns the exit code.
#pragma once

#include "commandline.h"

namespace lh {

int ListArchive(const CommandLine& line);
int AddToArchive(const CommandLine& line);  // A, and M which then removes the sources
int DeleteFromArchive(const CommandLine& line);
int ExtractFromArchive(const CommandLine& line);

// Prints "Error: " and the reason as one line; returns the failure exit code.
int Fail(const std::string& reason);

}  // namespace lh
