// Archives, profiles and program directories for the main window's tests.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "pinfo.h"

namespace kestro_test {

// The script ran to its end and the program ended with 0.
void ExpectRan(const os2p::testing::RunResult& r);

// Runs fn on the program's thread (through a wait that is true at once).
void OnProgramThread(os2p::testing::Session& s, const std::function<void()>& fn);

// The main window's instance record.
PMAININFO InfoOf(os2p::testing::Session& s);

// A ZIP made by the real zip program from (name, content) pairs, in that
// order; names may hold directories ("src/Main.c"). Returns its bytes.
// Members named in readOnly are stored without write permission (the
// read-only attribute), which unzip gives back.
std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& members,
                    const std::vector<std::string>& readOnly = {});

// The same as an -lh5- LZH archive made by the LH-compatible archiver of
// the build, with the members' directories stored.
std::string MakeLzh(const std::vector<std::pair<std::string, std::string>>& members);

// MakeLzh for an archive whose name ends in ".lzh" (in any case), MakeZip
// for any other.
std::string MakeArchiveNamed(const std::string& archiveName,
                             const std::vector<std::pair<std::string, std::string>>& members);

// Runs a host program (found on PATH unless named with a folder) in the
// folder, its standard output thrown away; its exit code, -1 when it could
// not be started or did not exit.
int RunIn(const std::string& folder, const std::vector<std::string>& args);

// The text of a settings profile with these keys under "Kestro".
std::string ProfileText(const std::vector<std::pair<std::string, std::string>>& keys);

// Start options of a program that has been started before: its profile
// P:\Kestro.ini holds these keys, so no first-start dialogs come.
os2p::testing::StartOptions StartedBefore(
    const std::vector<std::pair<std::string, std::string>>& keys = {});

// The text of an archiver script that runs `beforeHold`, marks itself
// running (a file "<archive>.running" beside its last argument), waits until
// a file "<archive>.release" stands there, then runs `afterRelease`: a test
// holds it to act while an operation is under way.
std::string HoldingArchiver(const std::string& beforeHold, const std::string& afterRelease);

// A program directory of our own: links to everything in the build's bin
// directory but the names left out, plus executable scripts (name, text).
// Removed with the object.
class ProgramDir {
 public:
  ProgramDir(const std::vector<std::string>& leaveOut,
             const std::vector<std::pair<std::string, std::string>>& scripts);
  ~ProgramDir();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace kestro_test
