#include "copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hostfs.h"

namespace os2p::cmd {
namespace {

struct Plan {
  std::vector<std::string> sources;  // as written
  std::string target;                // as written; empty: the first source
};

bool IsSwitch(const std::string& text) {
  if (text.size() < 2 || text[0] != '/') return false;
  std::string lower;
  for (char c : text) lower += char(std::tolower((unsigned char)c));
  return lower == "/b" || lower == "/a" || lower == "/v" || lower == "/y" || lower == "/-y";
}

// Splits a raw word on unquoted '+', removing quotes from the pieces.
std::vector<std::string> PlusPieces(const std::string& raw) {
  std::vector<std::string> pieces(1);
  bool quoted = false;
  for (char c : raw) {
    if (c == '"')
      quoted = !quoted;
    else if (c == '+' && !quoted)
      pieces.emplace_back();
    else
      pieces.back() += c;
  }
  return pieces;
}

// Groups: each group is one operand; '+' glues operands into one group.
bool MakePlan(const std::vector<Word>& args, Plan& plan, std::string& error) {
  std::vector<std::vector<std::string>> groups;
  bool glue = false;
  for (const Word& word : args) {
    if (IsSwitch(word.raw)) continue;
    auto pieces = PlusPieces(word.raw);
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) glue = true;
      if (pieces[i].empty()) continue;
      if (glue && !groups.empty())
        groups.back().push_back(pieces[i]);
      else
        groups.push_back({pieces[i]});
      glue = false;
    }
    if (pieces.size() > 1 && pieces.back().empty()) glue = true;
  }
  if (groups.empty()) {
    error = "The syntax of the command is incorrect.";
    return false;
  }
  if (groups.size() > 2) {
    error = "Too many parameters.";
    return false;
  }
  plan.sources = groups[0];
  if (groups.size() == 2) {
    if (groups[1].size() != 1) {
      error = "The syntax of the command is incorrect.";
      return false;
    }
    plan.target = groups[1][0];
  }
  return true;
}

// Empty when the drive map refuses the name (no such drive, too long): such
// a name must not fall through to the host as a file name of its own.
std::string HostOf(const std::string& dos, bool forWrite) {
  std::string host;
  APIRET rc = os2p::fs::ToHostPath(dos.c_str(), host, forWrite);
  // A missing directory on the way still has a host spelling; opening it fails.
  if (rc == NO_ERROR || rc == ERROR_PATH_NOT_FOUND) return host;
  return "";
}

std::string BaseName(const std::string& dos) {
  size_t cut = dos.find_last_of("\\/:");
  return cut == std::string::npos ? dos : dos.substr(cut + 1);
}

bool IsDirectory(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool ReadWhole(const std::string& host, std::string& bytes) {
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  char buffer[65536];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      close(fd);
      return false;
    }
    if (got == 0) break;
    bytes.append(buffer, size_t(got));
  }
  close(fd);
  return true;
}

// A join whose first part is a program (a self-extractor module in front of
// an archive) is a program too, so the target keeps the execute bits.
bool WriteReplacing(const std::string& host, const std::string& bytes, bool executable) {
  std::string temp = host + ".copy-XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += size_t(put);
  }
  mode_t mask = umask(0);
  umask(mask);
  bool ok = done == bytes.size() && fchmod(fd, (executable ? 0777 : 0666) & ~mask) == 0 && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(name.data(), host.c_str()) == 0;
  if (!ok) unlink(name.data());
  return ok;
}

}  // namespace

int CopyCommand(const std::vector<Word>& args, std::FILE* out) {
  Plan plan;
  std::string error;
  if (!MakePlan(args, plan, error)) {
    std::fprintf(out, "%s\n", error.c_str());
    return 1;
  }
  std::string bytes;
  for (const std::string& source : plan.sources) {
    std::string host = HostOf(source, false);
    if (host.empty() || !ReadWhole(host, bytes)) {
      std::fprintf(out, "The system cannot find the file %s.\n", source.c_str());
      return 1;
    }
  }
  // Without a target a join lands in its first source, a single file in
  // the current directory.
  std::string target = plan.target;
  if (target.empty()) target = plan.sources.size() > 1 ? plan.sources[0] : ".";
  std::string hostTarget = HostOf(target, true);
  bool namesDirectory = target.back() == '\\' || target.back() == '/';
  if (hostTarget.empty() || (namesDirectory && !IsDirectory(hostTarget))) {
    std::fprintf(out, "The system cannot find the path %s.\n", target.c_str());
    return 1;
  }
  if (IsDirectory(hostTarget)) hostTarget += "/" + BaseName(plan.sources[0]);
  if (plan.sources.size() == 1 && SameFile(HostOf(plan.sources[0], false), hostTarget)) {
    std::fprintf(out, "The file cannot be copied onto itself.\n");
    return 1;
  }
  struct stat first;
  bool executable = stat(HostOf(plan.sources[0], false).c_str(), &first) == 0 &&
                    (first.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
  if (!WriteReplacing(hostTarget, bytes, executable)) {
    std::fprintf(out, "The file %s cannot be written.\n", target.c_str());
    return 1;
  }
  std::fprintf(out, "        1 file(s) copied.\n");
  return 0;
}

}  // namespace os2p::cmd
