// The one header the program includes: every interface of the OS/2 personality.
#pragma once

#include "os2def.h"
#if __has_include("os2dos.h")
#include "os2dos.h"
#endif
#if __has_include("os2crt.h")
#include "os2crt.h"
#endif
#if __has_include("os2cmdwords.h")
#include "os2cmdwords.h"
#endif
#if __has_include("os2prf.h")
#include "os2prf.h"
#endif
#include "os2mb.h"
#if __has_include("os2win.h")
#include "os2win.h"
#endif
#if __has_include("os2gpi.h")
#include "os2gpi.h"
#endif
#if __has_include("os2stddlg.h")
#include "os2stddlg.h"
#endif
#if __has_include("os2help.h")
#include "os2help.h"
#endif
#if __has_include("os2drg.h")
#include "os2drg.h"
#endif
#if __has_include("os2shell.h")
#include "os2shell.h"
#endif
