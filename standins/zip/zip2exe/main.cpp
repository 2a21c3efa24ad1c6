// zip2exe archive: makes <base>.exe beside the archive, a program for this
// host that extracts the archive's members into the current directory. The
// extractor stub is InfoZIP's unzipsfx; joining it in front of the archive
// shifts every offset, which "zip -A" puts right. Both are started without a
// shell, and the result appears under its name only when it is complete.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "../core/archive.h"
#include "../core/tempfile.h"
#include "../core/zipformat.h"
#include "../core/cmdline.h"
#include "../core/hostpath.h"
#include "../core/report.h"
#include "../pkunzip/memberpath.h"
#include "hostlookup.h"

extern char** environ;

namespace {

using namespace standin;

// The first executable `name` in PATH, or "".
std::string FindProgram(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t pos = 0;
  while (pos <= dirs.size()) {
    size_t colon = dirs.find(':', pos);
    std::string dir = dirs.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (colon == std::string::npos) break;
    pos = colon + 1;
  }
  return {};
}

bool Append(int out, const std::string& from, std::string& why) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    why = "cannot read " + from + ": " + std::strerror(errno);
    return false;
  }
  std::vector<char> buffer(1 << 16);
  for (;;) {
    ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) why = std::strerror(errno);
      close(in);
      return n == 0;
    }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        why = std::strerror(errno);
        close(in);
        return false;
      }
      done += w;
    }
  }
}

// Runs `argv` with its output and input on /dev/null; true on exit code 0.
bool RunQuietly(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// "dir/name.zip" -> "dir/name.exe"; the extension goes only from the last
// component.
std::string ExeName(const std::string& archive) {
  std::string dir, last;
  SplitLast(archive, dir, last);
  size_t dot = last.rfind('.');
  if (dot != std::string::npos && dot > 0) last.erase(dot);
  last += ".exe";
  if (dir.empty()) return last;
  return dir == "/" ? "/" + last : dir + "/" + last;
}

// The systems whose members unzipsfx makes links of, when their Unix mode
// says link: the mode bits mean the same on all of them.
bool MakesLinksOf(zip_uint8_t system) {
  enum : zip_uint8_t { kVms = 2, kUnix = 3, kAtari = 5, kBeos = 16, kAtheos = 30 };
  return system == kUnix || system == kVms || system == kAtari || system == kBeos ||
         system == kAtheos;
}

// The program made here unpacks with InfoZIP's rules, which strip ".." and
// the root but make links wherever they point; so an archive whose members
// or links lead out of the directory it is unpacked in gets no program.
// The reason for the first such member, or "" when every one stays inside.
std::string MemberLeadingOut(ZipReader& reader) {
  CentralEntry entry;
  while (reader.Next(entry)) {
    std::string why;
    std::vector<std::string> parts;
    if (!SplitMemberName(entry.name, parts, why, Backslash::Separator))
      return Printable(entry.name) + ": " + why;
    if (!MakesLinksOf(entry.system()) || !S_ISLNK(static_cast<mode_t>(entry.unixMode()))) continue;
    std::string target;
    bool unsupported = false;
    auto sink = [&](const char* data, size_t size) {
      target.append(data, size);
      return target.size() <= (1u << 16);
    };
    auto restart = [&]() {
      target.clear();
      return true;
    };
    if (!reader.ReadData(entry, sink, restart, why, unsupported))
      return Printable(entry.name) + ": link target unreadable (" + why + ")";
    if (!IsContainedLinkTarget(target))
      return Printable(entry.name) + ": link to " + Printable(target) + " could lead outside";
  }
  if (!reader.error().empty()) return reader.error();
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  SetProgramName("zip2exe");
  CommandLine line = SplitCommandLine(argc, argv);
  if (!line.options.empty() || line.operands.size() != 1) {
    Say("usage: zip2exe archive");
    return kExitBadCommand;
  }
  std::string archive = dosrules::LookUpHostPath(line.operands[0]);
  ZipReader reader;
  bool missing = access(archive.c_str(), F_OK) != 0;
  if (missing || !reader.Open(archive) || reader.leadingBytes() > 0) {
    Say((missing ? "cannot find archive " : "not a usable ZIP archive: ") + Printable(line.operands[0]) +
        (missing ? "" : " (" + (reader.error().empty() ? "data stands before it" : reader.error()) + ")"));
    return kExitBadArchive;
  }
  std::string leadingOut = MemberLeadingOut(reader);
  if (!leadingOut.empty()) {
    Say("refused, a member would be unpacked outside its directory: " + leadingOut);
    return kExitBadArchive;
  }

  std::string stub = FindProgram("unzipsfx"), fixer = FindProgram("zip");
  if (stub.empty() || fixer.empty()) {
    Say(std::string("cannot find ") + (stub.empty() ? "unzipsfx" : "zip") +
        ", which making a self-extracting program needs");
    return kExitWriteFailed;
  }

  std::string exe = ExeName(archive);
  std::string temp;
  int out = CreateTemporaryBeside(exe, temp);
  if (out < 0) {
    Say("cannot write beside " + Printable(archive) + ": " + std::strerror(errno));
    return kExitWriteFailed;
  }
  std::string why;
  bool ok = Append(out, stub, why) && Append(out, archive, why);
  if (ok && fchmod(out, 0755) != 0) {
    why = std::strerror(errno);
    ok = false;
  }
  if (close(out) != 0 && ok) {
    why = std::strerror(errno);
    ok = false;
  }
  // A name that begins with '-' must not reach zip as an option.
  std::string fixPath = temp[0] == '/' ? temp : "./" + temp;
  if (ok && !RunQuietly({fixer, "-A", "-q", fixPath})) {
    why = "zip -A could not adjust the offsets";
    ok = false;
  }
  if (ok) {
    ZipReader check;  // the stub must be invisible now
    ok = check.Open(temp) && check.leadingBytes() == 0;
    if (!ok) why = "the result does not read back as an archive";
  }
  if (ok && (!SyncFileAndDirectory(temp) || rename(temp.c_str(), exe.c_str()) != 0)) {
    why = std::strerror(errno);
    ok = false;
  }
  if (!ok) {
    unlink(temp.c_str());
    ForgetTemporary(temp);
    Say("cannot make " + Printable(exe) + ": " + why);
    return kExitWriteFailed;
  }
  ForgetTemporary(temp);
  std::printf("created %s\n", Printable(exe).c_str());
  return kExitOk;
}
