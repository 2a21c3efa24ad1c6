// Prints the command line it was given, one argument a line, as the program sees it.
#include <cstdio>

#include "os2main.h"

int main(int argc, char* argv[]) {
  for (int i = 0; i < argc; ++i) std::printf("%s\n", argv[i]);
  return argc;
}
