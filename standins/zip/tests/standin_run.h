// Running the stand-in programs (and the host's own zip tools) the way the
// command processor does: argument words without a shell, standard input
// empty, standard output captured.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace standin_test {

struct RunResult {
  int exitCode = -1;       // -1: killed at the deadline or did not start
  std::string output;      // standard output and standard error together
};

// Runs `program` (a path, or a name looked up in PATH) with `args` in
// `workDir`; kills it after `deadline`. With `maxFileSize`, no file the
// program writes can grow beyond that many bytes (writes fail as on a full
// disk).
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& workDir = std::filesystem::current_path(),
                     std::chrono::seconds deadline = std::chrono::seconds(60),
                     long maxFileSize = -1);

// One of the stand-ins from the build's program directory.
std::string Standin(const std::string& name);

// The lines of a text.
std::vector<std::string> Lines(const std::string& text);

// A fresh directory for one test, removed afterwards.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// `size` bytes that deflate cannot shrink, the same every run.
std::string Incompressible(size_t size);

void WriteFile(const std::filesystem::path& path, const std::string& content);
std::string ReadFile(const std::filesystem::path& path);

// Member name -> content, written with libzip as given (names are not
// checked, so hostile archives can be made). A name ending in '/' is a
// directory; `links` become symbolic links with the content as target, in
// the Unix mode bits of the member's host system.
struct Entry {
  std::string name;
  std::string content;
  bool link = false;
  unsigned char host = 3;  // the system that made it (Unix), for its attributes
};
void MakeZip(const std::filesystem::path& path, const std::vector<Entry>& entries);

// A ZIP archive written byte by byte, so that tests can make what other
// tools make: headers that disagree, extra fields that do not fill their
// length, comments that run past the end, odd disk numbers.
struct RawMember {
  std::string name;
  std::string data;             // uncompressed
  bool deflate = false;
  std::string localExtra, centralExtra;
  // What the central header says, where it differs from the truth.
  long centralCrc = -1, centralSize = -1, centralPacked = -1, centralMethod = -1;
  long localCrc = -1;           // a local header that lies about the CRC
};
struct RawArchive {
  std::vector<RawMember> members;
  std::string comment;
  unsigned commentLengthBeyond = 0;  // declared comment length past what is there
  unsigned disk = 0;                 // the end record's disk numbers
  bool cutCentralDirectory = false;  // the file ends inside the central directory
  bool reverseCentral = false;       // the directory lists the members last first
};
std::string RawZip(const RawArchive& archive);

// The regular files below `dir`, by relative path, with their contents.
std::vector<std::pair<std::string, std::string>> TreeOf(const std::filesystem::path& dir);

}  // namespace standin_test
