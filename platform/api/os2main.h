// The program's entry point as OS/2 calls it.
//
// Include this in the one source file that defines main, after every other
// header. The program's main then receives its command line as OS/2 presents
// it: argv[0] is the program's DOS path on the program drive ("P:\app" for a
// program file named app), and an argument that names an existing host file
// or directory (relative names taken from the host's working directory)
// arrives as its DOS path ("H:\Downloads\a.zip"). Other arguments arrive
// unchanged, and so does a long option ("--help") even when a file of that
// name exists ("./--help" names the file). Link os2_main.
#pragma once

int Os2ProgramMain(int argc, char* argv[]);
#define main Os2ProgramMain
