// DosStartSession: host programs run as watched processes, DOS programs as
// a DOS session on a watcher thread; a related child's end goes into its
// termination queue.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "host_session.h"
#include "hostfs.h"
#include "os2.h"
#include "program_lookup.h"
#include "queues_internal.h"
#include "session_hook.h"
#include "session_stop.h"
#include "vdm.h"
#include "words.h"

extern char** environ;

namespace os2p::proc {
namespace {

std::mutex recordMutex;
std::vector<SessionRecord> records;
std::atomic<ULONG> nextSession{1};

// Offsets of the fields in the system's 32-bit STARTDATA, which Length counts.
constexpr USHORT kEndOfTermQ = 24;
constexpr USHORT kEndOfEnvironment = 28;
constexpr USHORT kEndOfInheritOpt = 30;
constexpr USHORT kEndOfSessionType = 32;
constexpr USHORT kEndOfPgmControl = 42;
constexpr USHORT kEndOfObjectBuffLen = 60;

struct Request {
  USHORT length = 0;
  bool Has(USHORT end) const { return length >= end; }
};

std::string Text(PCSZ p) { return p ? p : ""; }

std::vector<std::string> StringBlock(PCSZ block) {
  std::vector<std::string> out;
  if (!block) return out;
  for (const char* p = block; *p; p += std::strlen(p) + 1) out.emplace_back(p);
  return out;
}

// A long run starts many sessions; only the recent ones are of interest.
constexpr size_t kRecordsKept = 256;

void Record(const SessionRecord& record) {
  std::lock_guard lock(recordMutex);
  if (records.size() >= kRecordsKept) records.erase(records.begin());
  records.push_back(record);
}

void NoteFailure(PSTARTDATA psd, const Request& request, const std::string& what) {
  if (!request.Has(kEndOfObjectBuffLen) || !psd->ObjectBuffer || psd->ObjectBuffLen == 0) return;
  size_t room = psd->ObjectBuffLen - 1;
  size_t count = what.size() < room ? what.size() : room;
  std::memcpy(psd->ObjectBuffer, what.data(), count);
  psd->ObjectBuffer[count] = '\0';
}

// NAME=value lists: later entries replace earlier ones of the same name.
void Merge(std::vector<std::string>& env, const std::vector<std::string>& overrides) {
  for (const auto& entry : overrides) {
    std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (auto& existing : env)
      if (existing.compare(0, name.size(), name) == 0) {
        existing = entry;
        replaced = true;
      }
    if (!replaced) env.push_back(entry);
  }
}

std::vector<std::string> HostEnvironment(const std::vector<std::string>* block) {
  std::vector<std::string> env;
  if (block)
    env = *block;
  else
    for (char** p = environ; p && *p; ++p) env.emplace_back(*p);
  Merge(env, os2p::fs::ChildEnvironment());
  return env;
}

// The command processor joins its words with blanks. Cutting the text at
// blanks keeps every word below the host's limit for one argument, and the
// join gives the text back exactly.
std::vector<std::string> PiecesAtBlanks(const std::string& text) {
  constexpr size_t kPiece = 32 * 1024;
  std::vector<std::string> pieces;
  size_t start = 0;
  while (text.size() - start > kPiece) {
    size_t cut = text.rfind(' ', start + kPiece);
    if (cut == std::string::npos || cut < start) cut = text.find(' ', start + kPiece);
    if (cut == std::string::npos) break;
    pieces.push_back(text.substr(start, cut - start));
    start = cut + 1;
  }
  if (!text.empty()) pieces.push_back(text.substr(start));
  return pieces;
}

APIRET StartDos(SessionRecord& record, QueueRef queue) {
  std::string why;
  if (!os2p::dos::VdmAvailable(why)) {
    std::fprintf(stderr, "DosStartSession: %s\n", why.c_str());
    return ERROR_SMG_INVALID_PROGRAM_TYPE;
  }
  os2p::dos::VdmRequest vdm;
  vdm.program = record.program;
  vdm.inputs = record.inputs;
  vdm.settings = record.environment;
  ULONG session = record.session;
  // A stop can come before DOSBox has started: it is then stopped as it starts.
  struct DosStop {
    std::mutex mutex;
    long pid = 0;
    bool requested = false;
  };
  auto stop = std::make_shared<DosStop>();
  NoteRunning(session, [stop] {
    std::lock_guard lock(stop->mutex);
    stop->requested = true;
    if (stop->pid) os2p::dos::StopVdm(stop->pid);
  });
  vdm.onStarted = [stop](long pid) {
    std::lock_guard lock(stop->mutex);
    stop->pid = pid;
    if (stop->requested) os2p::dos::StopVdm(pid);
  };
  std::thread([vdm, queue, session] {
    std::string error;
    int rc = os2p::dos::RunVdm(vdm, error);
    NoteEnded(session);
    if (rc < 0) std::fprintf(stderr, "DOS session %u: %s\n", session, error.c_str());
    PostSessionEnd(queue, USHORT(session), rc < 0 ? USHORT(0xffff) : USHORT(rc));
  }).detach();
  return NO_ERROR;
}

APIRET StartHost(SessionRecord& record, QueueRef queue, long& pid) {
  HostLaunch launch;
  launch.path = record.hostPath;
  // The command processor takes its whole argument text as one word, so the
  // text reaches it exactly (quotes and runs of blanks included).
  launch.argv.push_back(record.hostPath);
  if (IsCommandProcessor(record.hostPath)) {
    for (auto& piece : PiecesAtBlanks(record.inputs)) launch.argv.push_back(piece);
  } else {
    // A host program's C run-time library reads its argument text: \" is a quote.
    for (auto& word : dosrules::WordTexts(record.inputs, {.backslashEscapesQuote = true}))
      launch.argv.push_back(word);
  }
  record.argv = launch.argv;
  launch.environment = HostEnvironment(record.hasEnvironment ? &record.environment : nullptr);
  // A current directory removed meanwhile must not stop the start.
  launch.directory = os2p::fs::CurrentHostDirectory();
  struct stat st;
  if (stat(launch.directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) launch.directory.clear();

  if (APIRET rc = SpawnHost(launch, pid); rc != NO_ERROR) return rc;
  ULONG session = record.session;
  NoteRunning(session, [session, pid] { StopProcessGroup(session, pid); }, pid);
  // Like a DOS session, a host program that never ends is stopped in time.
  LimitSessionTime(session, record.program, os2p::dos::SessionTimeLimitSeconds());
  WatchHost(pid, [queue, session](USHORT result) {
    NoteEnded(session);
    PostSessionEnd(queue, USHORT(session), result);
  });
  return NO_ERROR;
}

}  // namespace

std::vector<SessionRecord> RecordedSessions() {
  std::lock_guard lock(recordMutex);
  return records;
}

void ClearRecordedSessions() {
  std::lock_guard lock(recordMutex);
  records.clear();
}

}  // namespace os2p::proc

using namespace os2p::proc;

namespace {

// Checks the block and copies what it asks for into the record.
APIRET ReadStartData(const STARTDATA& sd, const Request& request, SessionRecord& record) {
  if (!request.Has(kEndOfTermQ)) return ERROR_INVALID_PARAMETER;
  if (sd.Related > SSF_RELATED_CHILD || sd.FgBg > SSF_FGBG_BACK) return ERROR_INVALID_PARAMETER;
  if (request.Has(kEndOfInheritOpt) && sd.InheritOpt > SSF_INHERTOPT_PARENT)
    return ERROR_INVALID_PARAMETER;
  record.program = Text(sd.PgmName);
  if (record.program.empty()) record.program = "CMD.EXE";
  record.inputs = Text(sd.PgmInputs);
  record.title = Text(sd.PgmTitle);
  record.related = sd.Related;
  record.fgBg = sd.FgBg;
  if (sd.Related == SSF_RELATED_CHILD && sd.TermQ) record.termQueue = sd.TermQ;
  if (request.Has(kEndOfEnvironment) && sd.Environment) {
    record.hasEnvironment = true;
    record.environment = StringBlock(sd.Environment);
  }
  if (request.Has(kEndOfSessionType)) record.sessionType = sd.SessionType;
  if (request.Has(kEndOfPgmControl)) record.control = sd.PgmControl;
  switch (record.sessionType) {
    case SSF_TYPE_DEFAULT: case SSF_TYPE_FULLSCREEN: case SSF_TYPE_WINDOWABLEVIO:
    case SSF_TYPE_PM: case SSF_TYPE_VDM: case SSF_TYPE_WINDOWEDVDM:
      return NO_ERROR;
    default:
      return ERROR_SMG_INVALID_PROGRAM_TYPE;
  }
}

// Finds the program, picks the kind of session and starts it.
APIRET Launch(SessionRecord& record, const QueueRef& queue, long& pid) {
  if (!ResolveProgramFile(record.program.c_str(), record.hostPath)) {
    record.hostPath.clear();
    return ERROR_FILE_NOT_FOUND;
  }
  ULONG type = 0;
  APIRET typeRc = DosQueryAppType(record.program.c_str(), &type);
  bool dosType = record.sessionType == SSF_TYPE_VDM || record.sessionType == SSF_TYPE_WINDOWEDVDM;
  record.dos = dosType || (record.sessionType == SSF_TYPE_DEFAULT && typeRc == NO_ERROR &&
                           (type & FAPPTYP_DOS));
  // A data file is no program, whatever its permissions.
  if (!dosType && typeRc == ERROR_BAD_EXE_FORMAT) return ERROR_BAD_EXE_FORMAT;
  return record.dos ? StartDos(record, queue) : StartHost(record, queue, pid);
}

}  // namespace

APIRET APIENTRY DosStartSession(PSTARTDATA psd, PULONG pidSession, PPID ppid) {
  if (!psd) return ERROR_INVALID_PARAMETER;
  Request request;
  request.length = psd->Length == sizeof(STARTDATA) ? kEndOfObjectBuffLen : psd->Length;
  SessionRecord record;
  if (APIRET rc = ReadStartData(*psd, request, record); rc != NO_ERROR) return rc;

  // Only a related child reports its end, into a queue this process owns.
  QueueRef queue;
  if (!record.termQueue.empty() && !(queue = FindQueue(record.termQueue.c_str())))
    return ERROR_QUE_NAME_NOT_EXIST;

  record.session = nextSession++;
  long pid = 0;
  record.result = Launch(record, queue, pid);
  Record(record);
  if (record.result != NO_ERROR) {
    NoteFailure(psd, request, record.program);
    return record.result;
  }
  if (pidSession) *pidSession = record.session;
  if (ppid) *ppid = PID(pid);
  return NO_ERROR;
}
