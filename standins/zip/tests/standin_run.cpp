/*
 * Helpers that tests use to run a program and to make or read the files it works on. RunProgram
 * forks and executes a command in a given directory, gathering its output and exit code under a
 * deadline. ScratchDir owns a temporary directory for as long as the object lives. MakeZip writes
 * ordinary archives through libzip, while RawZip lays out the bytes itself, so that headers can
 * contradict the data they describe.
 */
#include "standin_run.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <gtest/gtest.h>

namespace standin_test {
namespace fs = std::filesystem;

// Standard output and standard error share one pipe, so result.output holds both in the order
// written. exitCode is set only on a normal exit before the deadline; otherwise it keeps its
// initial value.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const fs::path& workDir, std::chrono::seconds deadline, long maxFileSize) {
  RunResult result;
  int pipeFds[2];
  // O_CLOEXEC closes both pipe descriptors at exec; the copies dup2 makes on 1 and 2 don't inherit
  // the flag and stay open.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    if (chdir(workDir.c_str()) != 0) _exit(126);
    if (maxFileSize >= 0) {
      // A negative maxFileSize means no limit.
      signal(SIGXFSZ, SIG_IGN);  // stays ignored across exec: writes fail with EFBIG instead
      rlimit limit{static_cast<rlim_t>(maxFileSize), static_cast<rlim_t>(maxFileSize)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(program.c_str(), argv.data());
    _exit(127);
  }
  // The parent must drop its own write end, or read would never report end of file and the loop
  // would run to the deadline.
  close(pipeFds[1]);
  auto until = std::chrono::steady_clock::now() + deadline;
  char buffer[65536];
  bool killed = false;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    pollfd p{pipeFds[0], POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.output.append(buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!killed && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

std::string Standin(const std::string& name) { return std::string(OS2_BIN_DIR) + "/" + name; }

// A final newline adds no empty line, but blank lines inside count: "a\n\nb\n" gives "a", "" and
// "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

ScratchDir::ScratchDir() {
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  std::string pattern = (fs::temp_directory_path() / "standin-zip-XXXXXX").string();
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // The error_code overloads keep filesystem errors from being thrown out of the destructor.
  std::error_code ec;
  // Tests make directories unwritable; give permissions back before removing.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  // The iterator doesn't yield the root itself, so it is handled separately.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

// A failed ASSERT returns from this helper only; the calling test goes on.
void WriteFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  ASSERT_TRUE(out.good()) << path;
}

// A file that can't be opened reads as an empty string, just like an empty file.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A name ending in '/' becomes a directory entry, and its content is ignored.
void MakeZip(const fs::path& path, const std::vector<Entry>& entries) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr);
  for (const Entry& e : entries) {
    zip_int64_t index;
    if (!e.name.empty() && e.name.back() == '/') {
      index = zip_dir_add(zip, e.name.c_str(), ZIP_FL_ENC_RAW);
    } else {
      // libzip takes over a copy of the bytes, but keeps (and frees) none
      // of an empty one: an empty member is a source without data.
      void* copy = nullptr;
      if (!e.content.empty()) {
        copy = std::malloc(e.content.size());
        std::memcpy(copy, e.content.data(), e.content.size());
      }
      zip_source_t* source = zip_source_buffer(zip, copy, e.content.size(), 1);
      ASSERT_NE(source, nullptr) << e.name << ": " << zip_strerror(zip);
      index = zip_file_add(zip, e.name.c_str(), source, ZIP_FL_ENC_RAW);
      // libzip takes ownership of the source only when the add succeeds.
      if (index < 0) zip_source_free(source);
    }
    ASSERT_GE(index, 0) << e.name << ": " << zip_strerror(zip);
    // The upper 16 bits of the attributes carry the Unix mode, here a symbolic link.
    if (e.link)
      zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, e.host,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
  }
  // libzip writes the archive here; until then the entries are only queued, so their buffers must
  // live on.
  ASSERT_EQ(zip_close(zip), 0) << zip_strerror(zip);
}

namespace {

// Little-endian, as zip requires: 60001 (0xEA61) is written as 61 EA. Higher bits are dropped.
void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}
void Put32(std::string& out, unsigned long v) {
  Put16(out, v & 0xffff);
  Put16(out, (v >> 16) & 0xffff);
}

std::string RawDeflate(const std::string& data) {
  z_stream z{};
  // Negative window bits give a bare deflate stream without zlib header or checksum, the form zip
  // members use.
  deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound leaves enough room for one Z_FINISH call to complete the stream.
  std::string out(deflateBound(&z, data.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

std::string RawZip(const RawArchive& archive) {
  std::string file, central;
  std::vector<std::string> entries;
  for (const RawMember& m : archive.members) {
    std::string packed = m.deflate ? RawDeflate(m.data) : m.data;
    // The checksum covers the unpacked data, also for deflated members.
    unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size()));
    unsigned method = m.deflate ? 8 : 0;
    unsigned long offset = file.size();
    Put32(file, 0x04034b50);
    Put16(file, 20);
    Put16(file, 0);
    Put16(file, method);
    Put16(file, 0);
    // Packed as years since 1980, month and day in 7, 4 and 5 bits: 45, 1, 1.
    Put16(file, 0x5a21);  // 2025-01-01
    Put32(file, m.localCrc >= 0 ? static_cast<unsigned long>(m.localCrc) : crc);
    Put32(file, packed.size());
    Put32(file, m.data.size());
    Put16(file, m.name.size());
    Put16(file, m.localExtra.size());
    file += m.name + m.localExtra + packed;

    Put32(central, 0x02014b50);
    // Host 3 is Unix, which makes readers take the mode from the upper half of the external
    // attributes below.
    Put16(central, (3 << 8) | 20);
    Put16(central, 20);
    Put16(central, 0);
    // Here and below, a negative override means the true value; others change only the header,
    // never the stored bytes.
    Put16(central, m.centralMethod >= 0 ? static_cast<unsigned>(m.centralMethod) : method);
    Put16(central, 0);
    Put16(central, 0x5a21);
    Put32(central, m.centralCrc >= 0 ? static_cast<unsigned long>(m.centralCrc) : crc);
    Put32(central, m.centralPacked >= 0 ? static_cast<unsigned long>(m.centralPacked) : packed.size());
    Put32(central, m.centralSize >= 0 ? static_cast<unsigned long>(m.centralSize) : m.data.size());
    Put16(central, m.name.size());
    Put16(central, m.centralExtra.size());
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, 0100644ul << 16);
    Put32(central, offset);
    central += m.name + m.centralExtra;
    entries.push_back(central);
    central.clear();
  }
  // Only the directory order changes; each record keeps the offset of its own local header.
  if (archive.reverseCentral) std::reverse(entries.begin(), entries.end());
  for (const std::string& entry : entries) central += entry;
  unsigned long cdOffset = file.size();
  // Half the directory remains, and no end record follows.
  if (archive.cutCentralDirectory) return file + central.substr(0, central.size() / 2);
  file += central;
  Put32(file, 0x06054b50);
  Put16(file, archive.disk);
  Put16(file, archive.disk);
  Put16(file, archive.members.size());
  Put16(file, archive.members.size());
  Put32(file, central.size());
  Put32(file, cdOffset);
  // The declared length may exceed the bytes present: a 3-byte comment with 5 beyond claims 8.
  Put16(file, archive.comment.size() + archive.commentLengthBeyond);
  file += archive.comment;
  return file;
}

// Sorted because directory iteration has no fixed order. Symbolic links and empty directories
// don't appear.
std::vector<std::pair<std::string, std::string>> TreeOf(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> tree;
  for (auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file() && !entry.is_symlink())
      tree.emplace_back(fs::relative(entry.path(), dir).string(), ReadFile(entry.path()));
  std::sort(tree.begin(), tree.end());
  return tree;
}

std::string Incompressible(size_t size) {
  std::string data(size, '\0');
  // A fixed nonzero seed makes the data the same on every run; xorshift would stay at zero if
  // started there.
  unsigned x = 2463534242u;
  for (char& c : data) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x);
  }
  return data;
}

}  // namespace standin_test
