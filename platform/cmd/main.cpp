// cmd: the command processor of the personality, standing in for CMD.EXE.
// Its argument string is the words of its own command line joined by
// blanks, so it behaves alike when a session starts it and when a person
// runs it from a shell with the same drive map.
#include <string>

#include "cmdline.h"
#include "run.h"

int main(int argc, char** argv) {
  std::string arguments;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) arguments += ' ';
    arguments += argv[i];
  }
  return os2p::cmd::RunCommand(os2p::cmd::ParseCommand(os2p::cmd::CommandText(arguments)));
}
