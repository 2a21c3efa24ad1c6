/*
 * Sorts the words in one pass: "-r a.zip -x -- --" gives the option -r and the operands a.zip, -x
 * and --, as only the first -- is dropped.
 */
#include "cmdline.h"

namespace standin {

CommandLine SplitCommandLine(int argc, char** argv) {
  CommandLine line;
  bool optionsOpen = true;
  bool separatorSeen = false;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "--" && !separatorSeen) {
      separatorSeen = true;
      optionsOpen = false;
      continue;
    }
    if (optionsOpen && word.size() > 1 && word[0] == '-') {
      line.options.push_back(word);
      continue;
    }
    optionsOpen = false;
    line.operands.push_back(word);
  }
  return line;
}

}  // namespace standin
