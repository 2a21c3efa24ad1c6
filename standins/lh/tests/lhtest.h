// Running programs and handling files for the LH tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lhtest {

namespace fs = std::filesystem;

struct Result {
  int code = -1;       // exit code, or -1 when the program did not exit normally
  std::string output;  // standard output and standard error together
};

// Runs argv[0] (looked up along PATH) with the arguments, in cwd, with an
// empty standard input; no shell sees the words. Standard error joins the
// output unless dropStderr.
Result RunProgram(const std::vector<std::string>& argv, const fs::path& cwd = fs::current_path(),
                  bool dropStderr = false);

// The same, with no file the program writes allowed past limit bytes: a
// full disk, as far as the program can tell.
Result RunProgramWithFileLimit(const std::vector<std::string>& argv, const fs::path& cwd, size_t limit);

// Starts a program without waiting for it (output to /dev/null); the pid.
int StartProgram(const std::vector<std::string>& argv, const fs::path& cwd);
// Waits for a started program: its wait status.
int WaitForProgram(int pid);

// The programs under test.
std::string LhProgram();
std::string SeProgram();

// A fresh directory below the test's temporary directory, removed at exit.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

std::string ReadFile(const fs::path& p);
void WriteFile(const fs::path& p, const std::string& bytes);
std::string RandomBytes(size_t size, uint32_t seed);

// Every regular file and link below root, by relative path: contents, or
// "-> target" for a link. Directories appear with a trailing '/'.
std::vector<std::pair<std::string, std::string>> TreeOf(const fs::path& root);

}  // namespace lhtest
