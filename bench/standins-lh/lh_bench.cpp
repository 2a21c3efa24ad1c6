// LH against the LHA programs Debian has, in the same run on the same data:
// adding 10,000 small files (against jlha, the one that can add; lhasa only
// extracts), extracting them and listing a 100,000-member archive (against
// lhasa). Every pair runs interleaved, ours then the reference, and the best
// of N of each is compared. Prints each time and its ratio to the
// reference's (lower is better), and the listing's peak memory at 10,000 and
// 100,000 members (a listing that streams stays flat: ratio near 1).
//
//   lh_bench [path to lh, or "" for the lh in the build's bin/] [runs, 5 when not given]
//
// jlha runs on the Java VM: its add time includes the VM's start (about a
// third of a second here), so its ratio flatters it less than it seems.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "lzhwriter.h"

namespace fs = std::filesystem;

namespace {

struct Run {
  double seconds = -1;  // negative on failure
  long peakKiB = 0;
};

// Runs a program with its output into a file, as the program's capture file
// receives it. A plain fork, not posix_spawn: a child sharing this
// program's memory until its exec would count this program's peak as its own.
Run Timed(const std::vector<std::string>& argv, const fs::path& cwd, const fs::path& output) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  Run run;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid < 0) return run;
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0 || ::chdir(cwd.c_str()) != 0)
      ::_exit(127);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) run.seconds = seconds;
  run.peakKiB = usage.ru_maxrss;
  return run;
}

struct Side {
  std::vector<std::string> argv;
  fs::path cwd, output;
  std::function<void()> prepare = [] {};
  double best = 1e300;
  long peakKiB = 0;
};

// Ours and the reference take turns, each after its untimed preparation.
void Interleaved(int runs, Side& ours, Side& reference) {
  for (int i = 0; i < runs; ++i) {
    for (Side* side : {&ours, &reference}) {
      side->prepare();
      Run r = Timed(side->argv, side->cwd, side->output);
      if (r.seconds < 0) {
        std::fprintf(stderr, "failed: %s (see %s)\n", side->argv[0].c_str(), side->output.c_str());
        std::exit(1);
      }
      side->best = std::min(side->best, r.seconds);
      side->peakKiB = std::max(side->peakKiB, r.peakKiB);
    }
  }
}

std::string SmallFile(unsigned i) {
  std::string s = "file " + std::to_string(i) + "\n";
  unsigned x = i * 2654435761u;
  size_t size = 100 + (x >> 20) % 1900;
  while (s.size() < size) {
    x = x * 1103515245u + 12345u;
    s += "line " + std::to_string(x % 1000) + " of some text in a small file\n";
  }
  s.resize(size);
  return s;
}

void Report(const char* what, const Side& ours, const char* reference, const Side& ref) {
  std::printf("%-34s %8.3f s   %-14s %8.3f s   ratio %5.2f\n", what, ours.best, reference, ref.best,
              ours.best / ref.best);
}

// An archive of `members` small members, written directly: that many files
// on disk would only measure the file system.
bool WriteBigArchive(const fs::path& path, int members) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  lh::ArchiveWriter writer;
  writer.Attach(fd);
  for (int i = 0; i < members; ++i) {
    lh::NewMember m;
    m.name = "dir" + std::to_string(i / 1000) + "/member" + std::to_string(i) + ".txt";
    m.mtime = 1700000000u + static_cast<uint32_t>(i);
    std::string data = "member " + std::to_string(i) + "\n";
    if (!writer.AddFile(m, reinterpret_cast<const uint8_t*>(data.data()), data.size())) return false;
  }
  bool ok = writer.Finish();
  return ::close(fd) == 0 && ok;
}

fs::path ThisProgram() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self;
}

}  // namespace

int main(int argc, char** argv) {
  // The build's bin/ beside this program's bench/, wherever it is started from.
  const bool named = argc > 1 && argv[1][0] != 0;
  const fs::path lh = named ? fs::absolute(argv[1]) : ThisProgram().parent_path().parent_path() / "bin" / "lh";
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  if (!fs::exists(lh)) {
    std::fprintf(stderr, "no lh at %s\n", lh.c_str());
    return 1;
  }
  fs::path root = fs::temp_directory_path() / ("lh-bench-" + std::to_string(getpid()));
  fs::create_directories(root / "src" / "tree");
  const int kSmall = 10000, kMembers = 100000, kFewMembers = 10000;

  for (int i = 0; i < kSmall; ++i) {
    fs::path dir = root / "src" / "tree" / ("d" + std::to_string(i / 500));
    if (i % 500 == 0) fs::create_directories(dir);
    std::ofstream(dir / ("f" + std::to_string(i) + ".txt"), std::ios::binary) << SmallFile(i);
  }
  const fs::path small = root / "small.lzh", smallJlha = root / "small-jlha.lzh";
  Side addOurs{{lh.string(), "A", small.string(), "tree", "/s", "/i", "/o"}, root / "src", root / "add.out",
               [&] { fs::remove(small); }};
  Side addJlha{{"jlha", "aq", smallJlha.string(), "tree"}, root / "src", root / "add-jlha.out",
               [&] { fs::remove(smallJlha); }};
  Interleaved(runs, addOurs, addJlha);

  auto fresh = [](const fs::path& dir) {
    return [dir] {
      fs::remove_all(dir);
      fs::create_directories(dir);
    };
  };
  Side xOurs{{lh.string(), "X", small.string(), ".", "/s", "/i", "/o"}, root / "x-ours", root / "x-ours.out",
             fresh(root / "x-ours")};
  Side xLhasa{{"lha", "xq", small.string()}, root / "x-lhasa", root / "x-lhasa.out", fresh(root / "x-lhasa")};
  Interleaved(runs, xOurs, xLhasa);

  const fs::path big = root / "big.lzh", few = root / "few.lzh";
  if (!WriteBigArchive(big, kMembers) || !WriteBigArchive(few, kFewMembers)) {
    std::fprintf(stderr, "cannot write the member archives in %s\n", root.c_str());
    return 1;
  }
  Side listOurs{{lh.string(), "L", big.string(), "/sio"}, root, root / "l-ours.out"};
  Side listLhasa{{"lha", "l", big.string()}, root, root / "l-lhasa.out"};
  Interleaved(runs, listOurs, listLhasa);
  Side listFew{{lh.string(), "L", few.string(), "/sio"}, root, root / "l-few.out"};
  Side listFewLhasa{{"lha", "l", few.string()}, root, root / "l-few-lhasa.out"};
  Interleaved(1, listFew, listFewLhasa);

  std::printf("lh: %s (best of %d, interleaved)\n", lh.c_str(), runs);
  Report("add 10,000 small files", addOurs, "jlha add", addJlha);
  Report("extract 10,000 small files", xOurs, "lhasa extract", xLhasa);
  Report("list a 100,000-member archive", listOurs, "lhasa list", listLhasa);
  // A started program's peak counts the memory this benchmark had when it
  // started it; a program that does nothing shows how much that is.
  const long floorKiB = Timed({"true"}, root, root / "true.out").peakKiB;
  auto own = [&](long kib) { return std::max(0L, kib - floorKiB); };
  std::printf("%-34s %8ld KiB at 100,000 members, %ld KiB at 10,000   ratio %5.2f (lhasa %ld KiB; above %ld KiB "
              "that a program doing nothing shows here)\n",
              "list, peak memory", own(listOurs.peakKiB), own(listFew.peakKiB),
              static_cast<double>(std::max(1L, own(listOurs.peakKiB))) /
                  static_cast<double>(std::max(1L, own(listFew.peakKiB))),
              own(listLhasa.peakKiB), floorKiB);
  std::printf("archive of the small files: %ju bytes (jlha's %ju)\n", static_cast<uintmax_t>(fs::file_size(small)),
              static_cast<uintmax_t>(fs::file_size(smallJlha)));
  fs::remove_all(root);
  return 0;
}
