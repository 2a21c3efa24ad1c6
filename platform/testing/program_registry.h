// Programs the harness can start in-process, registered at link time by the
// library that holds each program's entry:
//
//   static int DemoMain(int argc, char** argv);
//   OS2_REGISTER_PROGRAM("demo", DemoMain);
//
// Link that library whole (CMake: $<LINK_LIBRARY:WHOLE_ARCHIVE,lib>) so the
// registration is not dropped by the linker.
#pragma once

#include <string>
#include <vector>

namespace os2p::testing {

using ProgramEntry = int (*)(int argc, char** argv);

struct RegisteredProgram {
  std::string name;
  std::string exeName;  // the program file name argv[0] ends in, "DEMO.EXE"
  ProgramEntry entry = nullptr;
};

// Registers entry under name (compared without regard to case).
bool RegisterProgram(const char* name, const char* exeName, ProgramEntry entry);

// The program of that name; with an empty name the default one: "kestro"
// when it is linked in, else the only or first registered. nullptr if none.
const RegisteredProgram* FindRegisteredProgram(const std::string& name);
std::vector<RegisteredProgram> RegisteredPrograms();

}  // namespace os2p::testing

#define OS2_REGISTER_PROGRAM_CAT2(a, b) a##b
#define OS2_REGISTER_PROGRAM_CAT(a, b) OS2_REGISTER_PROGRAM_CAT2(a, b)
#define OS2_REGISTER_PROGRAM(name, exeName, entry)                                   \
  static const bool OS2_REGISTER_PROGRAM_CAT(os2RegisteredProgram_, __LINE__) =      \
      ::os2p::testing::RegisterProgram(name, exeName, entry)
