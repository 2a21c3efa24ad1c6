#include "hostfs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "hostlookup.h"
#include "hostpath.h"

namespace os2p::fs {
namespace {

using dosrules::FindEntry;
using dosrules::HostLookup;
using dosrules::LookUpBelow;

constexpr size_t kMaxDosPath = CCHMAXPATH - 1;  // characters, without the NUL

struct MapState {
  std::recursive_mutex mutex;
  bool loaded = false;
  std::vector<Drive> drives;
  char currentDrive = 'C';
  std::map<char, std::string> currentDirs;  // per drive: "" for the root, else "A\B"
  // The host file each path handed to the program names (SpellingKey ->
  // host path), oldest first in spellingOrder.
  std::map<std::string, std::string> spellings;
  std::deque<std::string> spellingOrder;
};

// As many spellings as a session of work hands out; the oldest go first.
constexpr size_t kMaxSpellings = 256;

MapState& State() {
  static MapState state;
  return state;
}

std::string Getenv(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string HomeDir() {
  std::string home = Getenv("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid())) return pw->pw_dir;
  return "/";
}

std::string DataDir() {
  std::string data = Getenv("XDG_DATA_HOME");
  if (data.empty() || data[0] != '/') data = HomeDir() + "/.local/share";
  std::string name = ExecutableName();
  return JoinHost(data, name.empty() ? "os2" : name);
}

std::string Decode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      char hex[3] = {text[i + 1], text[i + 2], 0};
      char* end = nullptr;
      long value = std::strtol(hex, &end, 16);
      if (end == hex + 2) {
        out += static_cast<char>(value);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string Encode(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '%') out += "%25";
    else if (c == ';') out += "%3B";
    else if (c == '|') out += "%7C";
    else out += c;
  }
  return out;
}

std::vector<Drive> ParseDriveMap(const std::string& text) {
  std::map<char, Drive> drives;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string entry = text.substr(start, end - start);
    start = end + 1;
    if (entry.size() < 3 || entry[1] != '=' || !std::isalpha(static_cast<unsigned char>(entry[0])))
      continue;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0])));
    if (letter == 'Z') continue;
    std::string value = entry.substr(2);
    Drive drive;
    drive.letter = letter;
    size_t bar = value.find('|');
    drive.root = NormalizeHost(Decode(value.substr(0, bar)));
    if (bar != std::string::npos) drive.overlay = NormalizeHost(Decode(value.substr(bar + 1)));
    if (drive.root.empty() || drive.root[0] != '/') continue;
    if (!drive.overlay.empty() && drive.overlay[0] != '/') continue;
    drives[letter] = drive;
  }
  std::vector<Drive> out;
  for (auto& [letter, drive] : drives) out.push_back(drive);
  return out;
}

std::vector<Drive> DefaultDriveMap() {
  std::string data = DataDir();
  std::vector<Drive> drives;
  drives.push_back({'C', JoinHost(data, "drive_c"), ""});
  drives.push_back({'H', NormalizeHost(HomeDir()), ""});
  drives.push_back({'P', NormalizeHost(ExecutableDir()), JoinHost(data, "program")});
  drives.push_back({'R', "/", ""});
  return drives;
}

const Drive* FindDrive(MapState& state, char letter) {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (const Drive& drive : state.drives)
    if (drive.letter == letter) return &drive;
  return nullptr;
}

std::string CurrentDosDirLocked(MapState& state, char letter) {
  std::string dir(1, letter);
  dir += ":\\";
  auto it = state.currentDirs.find(letter);
  if (it != state.currentDirs.end()) dir += it->second;
  return dir;
}

bool ToDosPathLocked(MapState& state, const std::string& hostPath, std::string& dosPath);
void EnsureLoaded(MapState& state);

void SetStartingDirectory(MapState& state) {
  state.currentDirs.clear();
  state.currentDrive = state.drives.empty() ? 'C' : state.drives.front().letter;
  if (FindDrive(state, 'C')) state.currentDrive = 'C';
  std::string start = Getenv("OS2_CURDIR");
  std::string dos;
  if (start.empty()) {
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf) && ToDosPathLocked(state, buf, dos)) start = dos;
  }
  if (start.size() >= 3 && start[1] == ':' && FindDrive(state, start[0])) {
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(start[0])));
    state.currentDrive = letter;
    std::string rest = start.substr(3);
    while (!rest.empty() && rest.back() == '\\') rest.pop_back();
    state.currentDirs[letter] = rest;
  }
}

// The places of the map that are the program's own to write: the private
// drive and the writable copy of an overlay drive. They must exist before any
// process can write there, a child included: a child gets the map in its
// environment and writes (the capture file of a redirection) without ever
// resolving a path through this process, so they are made with the map.
void MakeWritablePlaces(const std::vector<Drive>& drives) {
  for (const Drive& drive : drives) {
    if (drive.letter == 'C') MakeHostDirs(drive.root);
    if (!drive.overlay.empty()) MakeHostDirs(drive.overlay);
  }
}

void KeepSpellingLocked(MapState& state, const std::string& key, const std::string& host) {
  if (!state.spellings.count(key)) {
    state.spellingOrder.push_back(key);
    if (state.spellingOrder.size() > kMaxSpellings) {
      state.spellings.erase(state.spellingOrder.front());
      state.spellingOrder.pop_front();
    }
  }
  state.spellings[key] = host;
}

// "key|host;key|host", each part encoded as the drive map's paths are.
void LoadSpellings(MapState& state, const std::string& text) {
  state.spellings.clear();
  state.spellingOrder.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string entry = text.substr(start, end - start);
    start = end + 1;
    size_t bar = entry.find('|');
    if (bar == std::string::npos) continue;
    KeepSpellingLocked(state, Decode(entry.substr(0, bar)), Decode(entry.substr(bar + 1)));
  }
}

void LoadLocked(MapState& state) {
  std::string configured = Getenv("OS2_DRIVES");
  state.drives = configured.empty() ? DefaultDriveMap() : ParseDriveMap(configured);
  MakeWritablePlaces(state.drives);
  state.loaded = true;
  SetStartingDirectory(state);
  LoadSpellings(state, Getenv("OS2_SPELLINGS"));
}

void EnsureLoaded(MapState& state) {
  if (!state.loaded) LoadLocked(state);
}

// Splits the part of a DOS path after its drive into components.
std::vector<std::string> SplitDos(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

struct ParsedDos {
  char letter = 0;
  std::vector<std::string> parts;
};

APIRET ParseDosLocked(MapState& state, const char* dosPath, ParsedDos& parsed) {
  if (!dosPath) return ERROR_INVALID_PARAMETER;
  size_t length = strnlen(dosPath, kMaxDosPath + 1);
  if (length > kMaxDosPath) return ERROR_FILENAME_EXCED_RANGE;
  if (length == 0) return ERROR_INVALID_NAME;
  std::string text(dosPath, length);
  char letter = state.currentDrive;
  if (text.size() >= 2 && text[1] == ':') {
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return ERROR_INVALID_DRIVE;
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    text.erase(0, 2);
  }
  if (!FindDrive(state, letter)) return ERROR_INVALID_DRIVE;
  std::vector<std::string> parts;
  if (text.empty() || (text[0] != '\\' && text[0] != '/')) {
    auto it = state.currentDirs.find(letter);
    if (it != state.currentDirs.end()) parts = SplitDos(it->second);
  }
  for (std::string& part : SplitDos(text)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    if (part.size() > CCHMAXPATHCOMP - 1) return ERROR_FILENAME_EXCED_RANGE;
    parts.push_back(std::move(part));
  }
  size_t total = 3;
  for (const std::string& part : parts) total += part.size() + 1;
  if (total > kMaxDosPath + 1) return ERROR_FILENAME_EXCED_RANGE;
  parsed.letter = letter;
  parsed.parts = std::move(parts);
  return NO_ERROR;
}

std::string JoinDos(const ParsedDos& parsed) {
  std::string out(1, parsed.letter);
  out += ":\\";
  for (size_t i = 0; i < parsed.parts.size(); ++i) {
    if (i) out += '\\';
    out += parsed.parts[i];
  }
  return out;
}

// A path's name under case-insensitive rules: two spellings of one DOS path
// have the same key.
std::string SpellingKey(const ParsedDos& parsed) { return LowerAscii(JoinDos(parsed)); }

// The host file a path handed to the program names, when its DOS path in
// any case is one the program was given and that file is still there: a
// name lower-cased by the program still means the file it was given, even
// beside another whose name differs only in case.
bool KnownSpelling(MapState& state, const ParsedDos& parsed, std::string& hostPath) {
  auto it = state.spellings.find(SpellingKey(parsed));
  if (it == state.spellings.end()) return false;
  struct stat st;
  if (lstat(it->second.c_str(), &st) != 0) return false;
  hostPath = it->second;
  return true;
}

APIRET ToHostPathLocked(MapState& state, const char* dosPath, std::string& hostPath,
                        bool forWrite) {
  ParsedDos parsed;
  APIRET rc = ParseDosLocked(state, dosPath, parsed);
  if (rc != NO_ERROR) return rc;
  const Drive& drive = *FindDrive(state, parsed.letter);
  if (drive.overlay.empty() && KnownSpelling(state, parsed, hostPath)) return NO_ERROR;
  const size_t last = parsed.parts.size();
  auto verdict = [&](const HostLookup& r) {
    return r.found == last || r.placeExists ? NO_ERROR : ERROR_PATH_NOT_FOUND;
  };
  if (drive.overlay.empty()) {
    HostLookup r = LookUpBelow(drive.root, parsed.parts);
    hostPath = r.path;
    return verdict(r);
  }
  HostLookup copy = LookUpBelow(drive.overlay, parsed.parts);
  if (forWrite) {
    MakeHostDirs(drive.overlay);
    if (!copy.placeExists && last > 0) {
      // Mirror the installed side's directories so the write has a place to land.
      HostLookup installed = LookUpBelow(drive.root, parsed.parts);
      if (installed.placeExists) {
        std::vector<std::string> dirs(parsed.parts.begin(), parsed.parts.end() - 1);
        for (size_t i = 0; i < dirs.size(); ++i)
          dirs[i] = installed.names[i];
        MakeHostDirs(JoinHost(drive.overlay, dirs));
        copy = LookUpBelow(drive.overlay, parsed.parts);
      }
    }
    hostPath = copy.path;
    return verdict(copy);
  }
  if (copy.found == last) {
    hostPath = copy.path;
    return NO_ERROR;
  }
  HostLookup installed = LookUpBelow(drive.root, parsed.parts);
  if (installed.found == last || verdict(copy) != NO_ERROR) {
    hostPath = installed.path;
    return verdict(installed);
  }
  hostPath = copy.path;
  return NO_ERROR;
}

bool ToDosPathLocked(MapState& state, const std::string& hostPath, std::string& dosPath) {
  std::string path = hostPath;
  if (path.empty()) return false;
  if (path[0] != '/') {
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return false;
    path = std::string(buf) + "/" + path;
  }
  path = NormalizeHost(path);
  const Drive* best = nullptr;
  std::string bestRest;
  size_t bestLength = 0;
  for (const Drive& drive : state.drives) {
    for (const std::string* root : {&drive.overlay, &drive.root}) {
      if (root->empty()) continue;
      std::string rest;
      if (!HostPathWithin(*root, path, rest)) continue;
      if (!best || root->size() > bestLength) {
        best = &drive;
        bestRest = rest;
        bestLength = root->size();
      }
    }
  }
  if (!best) return false;
  std::string dos(1, best->letter);
  dos += ":\\";
  for (char c : bestRest) {
    if (c == '\\') return false;  // a host name no DOS path can spell
    dos += c == '/' ? '\\' : c;
  }
  if (dos.size() > kMaxDosPath) return false;
  dosPath = dos;
  return true;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsHostExecutable(const std::string& path) {
  return IsRegularFile(path) && access(path.c_str(), X_OK) == 0;
}

// A file named by its path: a host program, or a DOS image, which carries no
// execute bit on the host and is marked by its extension.
bool IsProgramFile(const std::string& path) {
  if (IsHostExecutable(path)) return true;
  if (!IsRegularFile(path)) return false;
  std::string ext = LowerAscii(ExtensionOf(path));
  return ext == ".exe" || ext == ".com";
}

// The host names a program name may stand for, in the order OS/2 tries them.
std::vector<std::string> ProgramCandidates(const std::string& name) {
  std::vector<std::string> names{name};
  std::string ext = LowerAscii(ExtensionOf(name));
  if (ext == ".exe" || ext == ".com" || ext == ".cmd")
    names.push_back(name.substr(0, name.size() - ext.size()));
  else if (ext.empty())
    for (const char* add : {".EXE", ".COM", ".CMD"}) names.push_back(name + add);
  return names;
}

// isProgram says what counts as a program file there.
bool FindInHostDir(const std::string& dir, const std::string& name, std::string& found,
                   bool (*isProgram)(const std::string&)) {
  for (const std::string& candidate : ProgramCandidates(name)) {
    std::optional<std::string> match = FindEntry(dir, candidate);
    if (match && isProgram(JoinHost(dir, *match))) {
      found = JoinHost(dir, *match);
      return true;
    }
  }
  return false;
}

// Found from the running executable alone, never from where it was built, so
// a program directory copied or installed anywhere runs its own helpers.
std::string SystemDirUncached() {
  std::string exeDir = ExecutableDir();
  if (!exeDir.empty() && IsProgramFile(JoinHost(exeDir, "cmd"))) return exeDir;
  std::string configured = Getenv("OS2_SYSTEM_DIR");
  if (!configured.empty()) return configured;
  return exeDir;
}

bool IsCommandProcessorName(const std::string& name) {
  std::string lower = LowerAscii(name);
  return lower == "cmd.exe" || lower == "cmd";
}

}  // namespace

std::vector<Drive> Drives() {
  MapState& state = State();
  std::lock_guard lock(state.mutex);
  EnsureLoaded(state);
  return state.drives;
}

void ReloadDriveMap() {
  MapState& state = State();
  std::lock_guard lock(state.mutex);
  LoadLocked(state);
}

APIRET FullDosPath(const char* dosPath, std::string& fullPath) {
  MapState& state = State();
  std::lock_guard lock(state.mutex);
  EnsureLoaded(state);
  ParsedDos parsed;
  APIRET rc = ParseDosLocked(state, dosPath, parsed);
  if (rc == NO_ERROR) fullPath = JoinDos(parsed);
  return rc;
}

APIRET ToHostPath(const char* dosPath, std::string& hostPath, bool forWrite) {
  MapState& state = State();
  std::lock_guard lock(state.mutex);
  EnsureLoaded(state);
  return ToHostPathLocked(state, dosPath, hostPath, forWrite);
}

bool ToDosPath(const std::string& hostPath, std::string& dosPath) {
  MapState& state = State();
  std::lock_guard lock(state.mutex);
  EnsureLoaded(state);
  if (!ToDosPathLocked(state, hostPath, dosPath)) return false;
  ParsedDos parsed;
  struct stat st;
  if (ParseDosLocked(state, dosPath.c_str(), parsed) == NO_ERROR &&
      lstat(hostPath.c_str(), &st) == 0 && hostPath[0] == '/')
    KeepSpellingLocked(state, SpellingKey(parsed), NormalizeHost(hostPath));
  return true;
}

void KeepHostSpelling(const std::string& dosPath) {
  MapState& state = State();
  std::lock_guard lock(state.mutex);
  EnsureLoaded(state);
  ParsedDos parsed;
  if (ParseDosLocked(state, dosPath.c_str(), parsed) != NO_ERROR) return;
  if (!FindDrive(state, parsed.letter)->overlay.empty()) return;
  HostLookup r = LookUpBelow(FindDrive(state, parsed.letter)->root, parsed.parts);
  struct stat st;
  if (r.found == parsed.parts.size() && lstat(r.path.c_str(), &st) == 0)
    KeepSpellingLocked(state, SpellingKey(parsed), r.path);
}

// The host directories a DOS directory stands for: one, or on an overlay
// drive both sides (the writable copy first), so a program installed on the
// read-only side is found even when the copy has a directory of that name.
static std::vector<std::string> HostDirsOf(const char* dosDir) {
  MapState& state = State();
  std::lock_guard lock(state.mutex);
  EnsureLoaded(state);
  std::vector<std::string> dirs;
  ParsedDos parsed;
  if (ParseDosLocked(state, dosDir, parsed) != NO_ERROR) return dirs;
  const Drive& drive = *FindDrive(state, parsed.letter);
  for (const std::string* root : {&drive.overlay, &drive.root}) {
    if (root->empty()) continue;
    HostLookup r = LookUpBelow(*root, parsed.parts);
    if (r.found == parsed.parts.size()) dirs.push_back(r.path);
  }
  return dirs;
}

bool FindProgram(const char* name, std::string& hostPath) {
  if (!name || !*name) return false;
  std::string text(name);
  std::string base = text.substr(text.find_last_of("\\/:") == std::string::npos
                                     ? 0
                                     : text.find_last_of("\\/:") + 1);
  if (IsCommandProcessorName(base)) {
    std::string cmd = JoinHost(SystemDir(), "cmd");
    if (!IsProgramFile(cmd)) return false;
    hostPath = cmd;
    return true;
  }
  if (base != text) {
    // A path: its directory is the only place to look.
    std::string dir = text.substr(0, text.size() - base.size());
    if (dir.empty() || base.empty()) return false;
    for (const std::string& hostDir : HostDirsOf(dir.c_str())) {
      if (FindInHostDir(hostDir, base, hostPath, IsProgramFile)) return true;
    }
    return false;
  }
  // A bare name is searched for only where programs are installed: never in
  // the current directory, which is wherever the user last opened a file (a
  // download folder), and only host executables, so a file that merely has
  // a program's name is never started.
  if (FindInHostDir(SystemDir(), text, hostPath, IsHostExecutable)) return true;
  std::string path = Getenv("PATH");
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    start = end + 1;
    if (!dir.empty() && dir[0] == '/' && FindInHostDir(dir, text, hostPath, IsHostExecutable))
      return true;
  }
  return false;
}

std::string SystemDir() { return SystemDirUncached(); }

std::vector<std::string> ChildEnvironment() {
  MapState& state = State();
  std::lock_guard lock(state.mutex);
  EnsureLoaded(state);
  std::string map;
  for (const Drive& drive : state.drives) {
    if (!map.empty()) map += ';';
    map += drive.letter;
    map += '=';
    map += Encode(drive.root);
    if (!drive.overlay.empty()) map += "|" + Encode(drive.overlay);
  }
  std::vector<std::string> env{"OS2_DRIVES=" + map, "OS2_SYSTEM_DIR=" + SystemDir(),
                               "OS2_CURDIR=" + CurrentDosDirLocked(state, state.currentDrive)};
  std::string queues = Getenv("OS2_QUEUES");
  if (!queues.empty()) env.push_back("OS2_QUEUES=" + queues);
  std::string spellings;
  for (const std::string& key : state.spellingOrder) {
    if (!spellings.empty()) spellings += ';';
    spellings += Encode(key) + "|" + Encode(state.spellings[key]);
  }
  if (!spellings.empty()) env.push_back("OS2_SPELLINGS=" + spellings);
  return env;
}

char CurrentDrive() {
  MapState& state = State();
  std::lock_guard lock(state.mutex);
  EnsureLoaded(state);
  return state.currentDrive;
}

APIRET SetCurrentDrive(char letter) {
  MapState& state = State();
  std::lock_guard lock(state.mutex);
  EnsureLoaded(state);
  if (!FindDrive(state, letter)) return ERROR_INVALID_DRIVE;
  state.currentDrive = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  std::string host;
  if (ToHostPathLocked(state, CurrentDosDirLocked(state, state.currentDrive).c_str(), host,
                       false) == NO_ERROR)
    (void)!chdir(host.c_str());
  return NO_ERROR;
}

std::string CurrentDirectory(char letter) {
  MapState& state = State();
  std::lock_guard lock(state.mutex);
  EnsureLoaded(state);
  if (letter == 0) letter = state.currentDrive;
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  if (!FindDrive(state, letter)) return "";
  return CurrentDosDirLocked(state, letter);
}

APIRET SetCurrentDirectory(const char* dosPath) {
  MapState& state = State();
  std::lock_guard lock(state.mutex);
  EnsureLoaded(state);
  ParsedDos parsed;
  APIRET rc = ParseDosLocked(state, dosPath, parsed);
  if (rc != NO_ERROR) return rc;
  std::string host;
  rc = ToHostPathLocked(state, JoinDos(parsed).c_str(), host, false);
  if (rc != NO_ERROR) return rc;
  struct stat st;
  if (stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  // Keep the names as the disk spells them, as OS/2 reports them.
  std::string dos;
  std::string rest;
  if (ToDosPathLocked(state, host, dos) && std::toupper(dos[0]) == parsed.letter)
    rest = dos.substr(3);
  else
    rest = JoinDos(parsed).substr(3);
  state.currentDirs[parsed.letter] = rest;
  if (parsed.letter == state.currentDrive) (void)!chdir(host.c_str());
  return NO_ERROR;
}

std::string CurrentHostDirectory() {
  MapState& state = State();
  std::lock_guard lock(state.mutex);
  EnsureLoaded(state);
  std::string host;
  ToHostPathLocked(state, CurrentDosDirLocked(state, state.currentDrive).c_str(), host, false);
  return host;
}

bool IsReadOnlyFile(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

std::string ProgramDosPath() {
  std::string exe = NormalizeHost(ExecutablePath());
  // The program drive names the program even where another drive also holds it.
  for (const Drive& drive : Drives()) {
    std::string rest;
    if (drive.overlay.empty() || !HostPathWithin(drive.root, exe, rest)) continue;
    if (rest.find('\\') != std::string::npos) break;
    std::string out = std::string(1, drive.letter) + ":\\";
    for (char c : rest) out += c == '/' ? '\\' : c;
    return out;
  }
  std::string dos;
  return ToDosPath(exe, dos) ? dos : exe;
}

}  // namespace os2p::fs
