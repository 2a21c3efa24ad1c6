// The LH command line: a command letter, the archive, then names and
// switches. Switches are '/' and letters (/s, /m, /i, /o, or together as
// /sio); the DOS form of the program's command lines ends with the capture
// file, a name after the switches.
#pragma once

#include <string>
#include <vector>

namespace lh {

struct CommandLine {
  char command = 0;  // 'L', 'A', 'M', 'D' or 'X'
  std::string archive;
  std::vector<std::string> names;  // for X the first is the target directory
  bool recurse = false;            // /s
  bool newerOnly = false;          // /m
  bool noQuestions = false;        // /i
  bool overwrite = false;          // /o
  std::string capture;             // where the output goes, when the line names it
};

// False with a one-line reason when the line cannot be a command.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* out, std::string* error);

}  // namespace lh
