// The words of a stand-in's command line, split into options and operands.
//
// Options come first: every word that begins with '-' (a lone "-" excepted)
// up to the first other word. From then on every word is an operand, even one
// that begins with '-', so a member or file name is never taken for an option.
// The first "--" anywhere ends the options and is itself dropped, which
// lets an archive whose name begins with '-' be named, and lets a name that
// is literally "--" be given after it ("-- --").
#pragma once

#include <string>
#include <vector>

namespace standin {

struct CommandLine {
  std::vector<std::string> options;   // as written, with their '-'
  std::vector<std::string> operands;  // archive, then whatever follows it
};

CommandLine SplitCommandLine(int argc, char** argv);

}  // namespace standin
