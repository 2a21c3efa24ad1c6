// Runs a scenario (scenario_parse.h, README.md) through the harness.
#pragma once

#include <iosfwd>
#include <string>

namespace os2p::testing {

struct ScenarioResult {
  int exitCode = 0;  // 0 passed, 1 an expectation failed, 2 the scenario is wrong
  std::string message;
};

// Runs the scenario text; baseDir resolves relative host paths of "copy".
// Progress and the first failure go to out, one line each.
ScenarioResult RunScenario(const std::string& text, const std::string& name,
                           const std::string& baseDir, std::ostream& out);

}  // namespace os2p::testing
