// A small DOS for host tests of the launcher: files and directories, per-
// drive current directories, an environment, and a log of the handle and
// program calls, with switches that make each of them fail.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

struct FakeDos {
  std::set<std::string> files;        // upper-case names, as the search asks for them
  std::set<std::string> directories;
  std::map<std::string, std::string> env;
  int drive = 2;                      // C:
  std::map<int, std::string> cwd;     // 1 = A:
  std::vector<std::string> probes;    // every name the search asked about

  std::string tail;                   // the launcher's own command tail
  std::string screen;                 // what reached handle 1 while it was the screen
  std::vector<std::string> calls;     // "create X", "dup 1", "force 5 1", "close 5", "exec P|T"
  bool createFails = false, dupFails = false, forceFails = false;
  unsigned execStatus = 0;
  bool vectorsGiven = false;          // the divide-error vector is the system's
  bool vectorsGivenDuringExec = false;

  int nextHandle = 5;
  bool handle1Redirected = false;
};

// The fake the DOS calls go to while a test runs.
extern FakeDos* fakeDos;
