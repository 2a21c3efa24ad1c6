// Windowed DOS sessions (virtual DOS machines), run as a headless DOSBox.
// Used by DosStartSession for SSF_TYPE_WINDOWEDVDM; it runs on the session's
// watcher thread and blocks until the DOS program (and DOSBox) has ended.
//
// A run: DOSBox with SDL's dummy video and audio drivers, a configuration
// generated for the run (the user's own DOSBox settings are never read or
// written), the drive map mounted (every drive but Z:, which DOSBox keeps
// for itself; DOS sees the 8.3 names DOSBox makes), and a generated batch
// file that sets the environment and current directory and starts the
// program through a small loader. The loader takes the program and its tail
// from a file, so no character of the tail is ever read by a shell; the
// program's standard input is an empty file, so it never waits for a key;
// DOSBox ends when the program ends, or is stopped at the time limit.
// A batch file runs under DOSBox's command processor (Z:\COMMAND.COM /C).
//
// The DOSBox program is "dosbox" along PATH, or OS2_DOSBOX when set.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace os2p::dos {

// A DOS drive letter and the host directory mounted there.
struct VdmMount {
  char letter = 0;
  std::string hostDir;
};

struct VdmRequest {
  std::string program;                // the DOS program, as a DOS path or name
  std::string inputs;                 // its command tail (at most 126 characters)
  std::vector<std::string> settings;  // DOS settings ("IDLE_SECONDS=1", ...), in order
  // Optional; the defaults suit DosStartSession.
  std::string directory;                 // DOS current directory; empty: the process's own
  std::vector<std::string> environment;  // "NAME=value" set before the program runs
  std::vector<VdmMount> mounts;          // empty: the drive map (os2p::fs::Drives())
  int timeLimitSeconds = 0;              // 0: SessionTimeLimitSeconds()
  std::function<void(long pid)> onStarted;  // told DOSBox's process, to stop it early
};

// The time a child session may run before it is stopped, DOS or host:
// $OS2_SESSION_TIMELIMIT, else $OS2_DOS_TIMELIMIT, else 600 seconds.
int SessionTimeLimitSeconds();

// Ends a DOSBox that RunVdm started (its run then ends as stopped).
void StopVdm(long pid);

// Whether DOS sessions can be started at all; when not, why (one line).
bool VdmAvailable(std::string& why);

// Runs the request to its end. Returns the DOS program's exit code, or -1
// with a one-line reason in error when the session could not run or was
// stopped at its time limit.
int RunVdm(const VdmRequest& request, std::string& error);

}  // namespace os2p::dos
