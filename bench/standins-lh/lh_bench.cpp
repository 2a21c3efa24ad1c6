// LH against lhasa, in the same run on the same data: adding 10,000 small
// files and extracting them, and listing a 100,000-member archive. Prints
// each time and its ratio to lhasa's (lower is better; the aim is 1.5 at
// most for adding and extracting).
//
//   lh_bench [path to lh]    (default: the lh beside the build's bench/)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lzhwriter.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

// Runs a program with its output into a file, as the program's capture file
// receives it; returns the seconds it took, or a negative value on failure.
double Timed(const std::vector<std::string>& argv, const fs::path& cwd, const fs::path& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) return -1;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// The best of a few runs, each after `prepare` (which is not timed).
template <typename Prepare>
double Best(int runs, Prepare prepare, const std::vector<std::string>& argv, const fs::path& cwd,
            const fs::path& output) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    prepare();
    double s = Timed(argv, cwd, output);
    if (s < 0) {
      std::fprintf(stderr, "failed: %s (see %s)\n", argv[0].c_str(), output.c_str());
      std::exit(1);
    }
    best = std::min(best, s);
  }
  return best;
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

void Report(const char* what, double ours, double reference, const char* against) {
  std::printf("%-40s %8.3f s   lhasa %-9s %8.3f s   ratio %5.2f\n", what, ours, against, reference, ours / reference);
}

}  // namespace

int main(int argc, char** argv) {
  std::string lh = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::absolute(argv[0]).parent_path().parent_path() / "bin" / "lh").string();
  fs::path root = fs::temp_directory_path() / ("lh-bench-" + std::to_string(getpid()));
  fs::create_directories(root / "src" / "tree");
  const int kSmall = 10000, kMembers = 100000, kRuns = 3;

  for (int i = 0; i < kSmall; ++i) {
    fs::path dir = root / "src" / "tree" / ("d" + std::to_string(i / 500));
    if (i % 500 == 0) fs::create_directories(dir);
    std::ofstream(dir / ("f" + std::to_string(i) + ".txt"), std::ios::binary) << SmallFile(i);
  }
  fs::path small = root / "small.lzh";
  double add = Best(kRuns, [&] { fs::remove(small); }, {lh, "A", small.string(), "tree", "/s", "/i", "/o"},
                    root / "src", root / "add.out");
  double lhasaX = Best(kRuns, [&] { fs::remove_all(root / "x-lhasa"); fs::create_directories(root / "x-lhasa"); },
                       {"lha", "xq", small.string()}, root / "x-lhasa", root / "x-lhasa.out");
  double oursX = Best(kRuns, [&] { fs::remove_all(root / "x-ours"); fs::create_directories(root / "x-ours"); },
                      {lh, "X", small.string(), ".", "/s", "/i", "/o"}, root / "x-ours", root / "x-ours.out");

  // The big archive is written directly: 100,000 files on disk would only
  // measure the file system.
  fs::path big = root / "big.lzh";
  {
    int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    lh::ArchiveWriter writer;
    writer.Attach(fd);
    for (int i = 0; i < kMembers; ++i) {
      lh::NewMember m;
      m.name = "dir" + std::to_string(i / 1000) + "/member" + std::to_string(i) + ".txt";
      m.mtime = 1700000000u + static_cast<uint32_t>(i);
      std::string data = "member " + std::to_string(i) + "\n";
      if (!writer.AddFile(m, reinterpret_cast<const uint8_t*>(data.data()), data.size())) return 1;
    }
    writer.Finish();
    ::close(fd);
  }
  auto none = [] {};
  double lhasaL = Best(kRuns, none, {"lha", "l", big.string()}, root, root / "l-lhasa.out");
  double oursL = Best(kRuns, none, {lh, "L", big.string(), "/sio"}, root, root / "l-ours.out");

  std::printf("lh: %s\n", lh.c_str());
  Report("add 10,000 small files", add, lhasaX, "extract");
  Report("extract 10,000 small files", oursX, lhasaX, "extract");
  Report("list a 100,000-member archive", oursL, lhasaL, "list");
  std::printf("archive of the small files: %ju bytes\n", static_cast<uintmax_t>(fs::file_size(small)));
  fs::remove_all(root);
  return 0;
}
