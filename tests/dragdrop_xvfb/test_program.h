// One of the small test programs (drag_source, drop_target) run on a
// display, with the file it reports into; ended with the object.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace dragdrop_xvfb {

class TestProgram {
 public:
  TestProgram() = default;
  ~TestProgram();
  TestProgram(const TestProgram&) = delete;
  TestProgram& operator=(const TestProgram&) = delete;

  // Starts program with the arguments; reportFile is where it reports.
  bool Start(const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::string>& environment, const std::string& reportFile,
             std::string& error);
  // The lines reported so far.
  std::vector<std::string> Lines() const;
  // Waits until a reported line satisfies wanted, or the deadline passes.
  bool WaitForLine(const std::function<bool(const std::string&)>& wanted,
                   std::chrono::steady_clock::duration deadline) const;
  bool HasLine(const std::function<bool(const std::string&)>& wanted) const;
  bool Running();

 private:
  pid_t pid_ = 0;
  std::string report_;
};

}  // namespace dragdrop_xvfb
