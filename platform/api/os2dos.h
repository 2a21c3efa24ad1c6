// The control program: files and directories, threads, queues, sessions.
#pragma once

#include "os2def.h"
#if __has_include("os2dosfile.h")
#include "os2dosfile.h"
#endif
#if __has_include("os2dosproc.h")
#include "os2dosproc.h"
#endif
