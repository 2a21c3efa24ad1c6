// The host's entry point: hands the program its command line in OS/2 form.
#include <string>
#include <vector>

#include "cmdline.h"

int Os2ProgramMain(int argc, char* argv[]);

#ifdef __SANITIZE_ADDRESS__
// In a sanitizer build: what the host's libraries keep for the life of the
// process (font and bus caches) is no leak of ours. Named in the program
// itself, so a program started by another, with an environment of its own,
// knows them too.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libQt6Core.so\n"
         "leak:libQt6Gui.so\n"
         "leak:libQt6Widgets.so\n";
}
#endif

int main(int argc, char* argv[]) {
  // Kept for the life of the process, as the system keeps a program's arguments.
  static std::vector<std::string> args = os2p::fs::Os2CommandLine(argc, argv);
  static std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  return Os2ProgramMain(static_cast<int>(args.size()), pointers.data());
}
