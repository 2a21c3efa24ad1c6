// Makes the demonstration program startable by the harness and kestro-scenario.
#include "program_registry.h"

int DemoMain(int argc, char** argv);

OS2_REGISTER_PROGRAM("demo", "DEMO.EXE", DemoMain);
