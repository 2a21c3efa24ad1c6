// Makes Cratewise startable by the harness, in this process.
#include "program_registry.h"

int Os2ProgramMain(int argc, char* argv[]);

OS2_REGISTER_PROGRAM("kestro", "KESTRO.EXE", Os2ProgramMain);
