// The built-in copy command: "copy [/b] a [+ b ...] [target]".
//
// Sources joined by "+" are concatenated byte for byte (with or without
// /b: nothing is ever translated). Without a target a join lands in its
// first source and a single file in the current directory; a target that is
// a directory receives the first source's name. The target is written to a
// temporary file beside it and renamed into place, so a failed copy leaves
// an existing target as it was, and a target that is also a source is read
// whole before it is replaced.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cmdline.h"

namespace os2p::cmd {

// args: the words after "copy". Messages go to out. Returns the exit code.
int CopyCommand(const std::vector<Word>& args, std::FILE* out);

}  // namespace os2p::cmd
