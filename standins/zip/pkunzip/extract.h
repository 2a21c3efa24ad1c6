// Extracting members below a target directory.
#pragma once

#include <string>
#include <vector>

namespace standin {

struct ExtractRequest {
  std::string archive;
  std::string target = ".";
  std::vector<std::string> filespecs;  // empty: every member
  bool overwrite = false;          // -o: replace existing files without asking
  bool newerOnly = false;          // -n: only members newer than the file on disk
  bool restoreDirs = false;        // -d: recreate the stored directories
};

// The program's exit code; has said why on failure.
int ExtractArchive(const ExtractRequest& request);

}  // namespace standin
