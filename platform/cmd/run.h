// Carrying out one parsed command: the redirection, then the built-in copy
// or an external program, which replaces the command processor so that its
// exit code is the command's.
#pragma once

#include "cmdline.h"

namespace os2p::cmd {

// Returns the exit code when the command was a built-in or could not be
// started; a started program never returns here.
int RunCommand(const Command& command);

}  // namespace os2p::cmd
