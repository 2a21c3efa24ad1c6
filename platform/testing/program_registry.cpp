/*
 * Collects the programs that registrations add during static initialisation and finds one by name,
 * without regard to case.
 */
#include "program_registry.h"

#include <strings.h>

namespace os2p::testing {
namespace {

// The list is built on first use, so a registration in another source file can run first, whatever
// order the static initialisers take.
std::vector<RegisteredProgram>& Registry() {
  static std::vector<RegisteredProgram> programs;
  return programs;
}

}  // namespace

bool RegisterProgram(const char* name, const char* exeName, ProgramEntry entry) {
  Registry().push_back({name, exeName, entry});
  return true;
}

const RegisteredProgram* FindRegisteredProgram(const std::string& name) {
  auto& programs = Registry();
  if (programs.empty()) return nullptr;
  std::string wanted = name.empty() ? "kestro" : name;
  for (const auto& program : programs)
    if (strcasecmp(program.name.c_str(), wanted.c_str()) == 0) return &program;
  return name.empty() ? &programs.front() : nullptr;
}

std::vector<RegisteredProgram> RegisteredPrograms() { return Registry(); }

}  // namespace os2p::testing
