// kestro-scenario: runs a scenario file against the program linked in.
//   kestro-scenario FILE     (or - for standard input)
// Exit code 0 when every step passed, 1 at the first failed expectation,
// 2 when the scenario itself is wrong or cannot be read.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "scenario.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kestro-scenario SCENARIO-FILE (or - for standard input)\n";
    return 2;
  }
  // Headless unless a display was asked for.
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string name = argv[1];
  std::ostringstream text;
  std::string baseDir = ".";
  if (name == "-") {
    text << std::cin.rdbuf();
    name = "(stdin)";
  } else {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
      std::cerr << name << ": cannot read the scenario\n";
      return 2;
    }
    text << in.rdbuf();
    baseDir = std::filesystem::path(name).parent_path().string();
    if (baseDir.empty()) baseDir = ".";
  }
  auto result = os2p::testing::RunScenario(text.str(), name, baseDir, std::cout);
  std::cout.flush();
  return result.exitCode;
}
