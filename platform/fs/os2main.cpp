// The host's entry point: hands the program its command line in OS/2 form.
#include <string>
#include <vector>

#include "cmdline.h"

int Os2ProgramMain(int argc, char* argv[]);

int main(int argc, char* argv[]) {
  // Kept for the life of the process, as the system keeps a program's arguments.
  static std::vector<std::string> args = os2p::fs::Os2CommandLine(argc, argv);
  static std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  return Os2ProgramMain(static_cast<int>(args.size()), pointers.data());
}
