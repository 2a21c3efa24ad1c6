#include "report.h"

#include <cstdio>
#include <string>

namespace standin {
namespace {
std::string g_program = "standin";
}  // namespace

void SetProgramName(std::string_view name) { g_program = name; }

void Say(std::string_view text) {
  std::fflush(stdout);
  std::string line = g_program;
  line += ": ";
  line += text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

}  // namespace standin
