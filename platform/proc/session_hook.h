// The sessions DosStartSession was asked to start, as tests and the
// harness see them. Every call that gets past the checks of its STARTDATA
// is recorded, whether or not the program could be started; the latest 256
// are kept.
#pragma once

#include <string>
#include <vector>

#include "os2def.h"

namespace os2p::proc {

struct SessionRecord {
  std::string program;                 // PgmName as given
  std::string hostPath;                // what it resolved to, or empty
  std::string inputs;                  // PgmInputs
  std::string title;                   // PgmTitle
  std::string termQueue;               // TermQ, or empty
  USHORT related = 0;
  USHORT fgBg = 0;
  USHORT sessionType = 0;              // as given in STARTDATA
  USHORT control = 0;
  bool dos = false;                    // run as a DOS session
  bool hasEnvironment = false;
  std::vector<std::string> environment;  // the Environment block's strings, in order
  std::vector<std::string> argv;       // a host session's argument vector
  APIRET result = 0;                   // what DosStartSession returned
  ULONG session = 0;
};

std::vector<SessionRecord> RecordedSessions();
void ClearRecordedSessions();

}  // namespace os2p::proc
