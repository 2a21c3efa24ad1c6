// Running a program of the installed tree as a separate process with an
// environment of the test's choosing, its output kept.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace install_test {

struct Finished {
  int status = -1;  // waitpid status
  std::string out, err;
  bool ExitedWith(int code) const;
};

// Runs argv to its end (at most timeoutSeconds, then it is killed).
Finished RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  int timeoutSeconds = 30);

// A program left running; its standard error goes to errFile.
class Running {
 public:
  Running() = default;
  ~Running();
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::string& errFile);
  bool Alive();
  // Waits for the end within the deadline; false (and ends it) when it does not come.
  bool WaitEnd(int timeoutSeconds, int& status);

 private:
  pid_t pid_ = 0;
  bool ended_ = false;
  int status_ = 0;
};

}  // namespace install_test
