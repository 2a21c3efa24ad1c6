// Times the ZIP stand-ins against InfoZIP on the same data in the same run
// and prints the ratios (stand-in time / InfoZIP time; lower is better):
//   add      pkzip -r -p of 10,000 small files   vs  zip -q -r
//   extract  pkunzip -o -d of that archive       vs  unzip -q -o
//   list     pkzip -vb of 100,000 members        vs  unzip -v
//   delete   pkzip -d of one member of 100,000    vs  zip -d
//   add text pkzip (normal level) of 50 MB of text vs  zip -q (its default level)
// and the peak memory of listing and deleting at 100,000 members against
// 10,000 (flat: about 1) and against unzip -v and zip -d.
// Each command runs several times; the fastest run counts. Output goes to a
// file, as the front end captures it.
//
// bench_standins_zip [work directory] [repetitions]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

extern char** environ;
namespace fs = std::filesystem;

namespace {

long g_lastPeakKb = 0;  // peak resident memory of the last command run

// Runs argv in `dir` with stdout into `out`; seconds taken, or -1 on failure.
double Time(const std::vector<std::string>& args, const fs::path& dir, const fs::path& out) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  fs::path here = fs::current_path();
  fs::current_path(dir);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  int status = 0;
  struct rusage usage {};
  if (rc == 0) wait4(pid, &status, 0, &usage);
  g_lastPeakKb = usage.ru_maxrss;
  auto end = std::chrono::steady_clock::now();
  fs::current_path(here);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "failed: %s (see %s)\n", args[0].c_str(), out.c_str());
    return -1;
  }
  return std::chrono::duration<double>(end - start).count();
}

// The fastest of `reps` runs, with `prepare` before each.
template <typename Prepare>
double Best(int reps, Prepare prepare, const std::vector<std::string>& args, const fs::path& dir,
            const fs::path& out) {
  double best = -1;
  for (int i = 0; i < reps; ++i) {
    prepare();
    double t = Time(args, dir, out);
    if (t < 0) return -1;
    if (best < 0 || t < best) best = t;
  }
  return best;
}

void MakeSmallFiles(const fs::path& root, int count) {
  std::string text;
  unsigned seed = 12345;
  for (int i = 0; i < count; ++i) {
    fs::path dir = root / ("dir" + std::to_string(i % 100));
    if (i < 100) fs::create_directories(dir);
    seed = seed * 1103515245 + 12345;
    size_t size = 100 + (seed >> 8) % 1900;
    text.clear();
    while (text.size() < size) text += "word" + std::to_string((seed >> (text.size() % 16)) % 977) + ' ';
    std::ofstream(dir / ("file" + std::to_string(i) + ".txt"), std::ios::binary) << text;
  }
}

bool MakeBigArchive(const fs::path& path, int members) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) return false;
  static const char data[] = "a small member\n";
  char name[64];
  for (int i = 0; i < members; ++i) {
    std::snprintf(name, sizeof name, "dir%03d/member_%06d.txt", i % 500, i);
    zip_source_t* s = zip_source_buffer(zip, data, sizeof data - 1, 0);
    zip_int64_t index = zip_file_add(zip, name, s, 0);
    if (index < 0) return false;
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  return zip_close(zip) == 0;
}

// 50 MB of text that compresses as prose does, not as a repeated line.
void MakeText(const fs::path& path, size_t size) {
  static const char* words[] = {"archive", "member", "the", "of", "listing", "compressed", "a",
                                "directory", "file", "and", "is", "name", "data", "to", "with",
                                "program", "window", "extract", "in", "level"};
  std::string text;
  text.reserve(size + 64);
  unsigned seed = 4711;
  while (text.size() < size) {
    seed = seed * 1103515245 + 12345;
    text += words[(seed >> 16) % 20];
    text += (seed >> 8) % 13 == 0 ? ".\n" : " ";
    if ((seed >> 4) % 97 == 0) text += std::to_string(seed % 100000) + " ";
  }
  std::ofstream(path, std::ios::binary) << text;
}

// The peak memory of one run, in KiB.
long PeakOf(const std::vector<std::string>& args, const fs::path& dir, const fs::path& out) {
  return Time(args, dir, out) < 0 ? -1 : g_lastPeakKb;
}

void ReportMemory(const char* what, long ours, long reference, const char* against, double aim) {
  if (ours <= 0 || reference <= 0) {
    std::printf("%-8s  failed\n", what);
    return;
  }
  double ratio = static_cast<double>(ours) / static_cast<double>(reference);
  std::printf("%-8s  stand-in %8ld KiB  %-9s %8ld KiB  ratio %5.2f  (aim <= %.2f: %s)\n", what, ours, against,
              reference, ratio, aim, ratio <= aim ? "met" : "missed");
}

void Report(const char* what, double ours, double theirs, double aim) {
  if (ours < 0 || theirs < 0) {
    std::printf("%-8s  failed\n", what);
    return;
  }
  double ratio = ours / theirs;
  std::printf("%-8s  stand-in %8.3f s  InfoZIP %8.3f s  ratio %5.2f  (aim <= %.2f: %s)\n", what, ours,
              theirs, ratio, aim, ratio <= aim ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv) {
  fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "bench-standins-zip";
  int reps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  std::string bin = STANDIN_BIN_DIR;
  std::string pkzip = bin + "/pkzip", pkunzip = bin + "/pkunzip";
  fs::remove_all(work);
  fs::create_directories(work / "src");
  fs::create_directories(work / "text");
  std::printf("making 10,000 small files and a 100,000-member archive in %s\n", work.c_str());
  // Made in a child of its own, so that this process stays small: a child's
  // peak memory counts its parent's until it starts its program.
  pid_t maker = fork();
  if (maker == 0) {
    MakeSmallFiles(work / "src", 10000);
    MakeText(work / "text/text.txt", 50u << 20);
    _exit(MakeBigArchive(work / "big.zip", 100000) && MakeBigArchive(work / "small.zip", 10000) ? 0 : 1);
  }
  int made = 1;
  if (maker < 0 || waitpid(maker, &made, 0) < 0 || !WIFEXITED(made) || WEXITSTATUS(made) != 0) {
    std::fprintf(stderr, "cannot make the test data\n");
    return 1;
  }
  fs::path log = work / "out.txt";
  auto removeArchives = [&] {
    fs::remove(work / "src/ours.zip");
    fs::remove(work / "src/ref.zip");
  };
  double addOurs = Best(reps, removeArchives, {pkzip, "-r", "-p", "ours.zip", "*.*"}, work / "src", log);
  double addRef = Best(reps, removeArchives, {"zip", "-q", "-r", "ref.zip", "."}, work / "src", log);
  // one archive of each for the extraction
  Time({pkzip, "-r", "-p", "ours.zip", "*.*"}, work / "src", log);
  Time({"zip", "-q", "-r", "ref.zip", "."}, work / "src", log);
  auto clearOut = [&] { fs::remove_all(work / "out"); fs::create_directory(work / "out"); };
  double extractOurs = Best(reps, clearOut, {pkunzip, "-o", "-d", "../src/ours.zip", "."}, work / "out", log);
  double extractRef = Best(reps, clearOut, {"unzip", "-q", "-o", "../src/ref.zip"}, work / "out", log);
  auto nothing = [] {};
  double listOurs = Best(reps, nothing, {pkzip, "-vb", "big.zip"}, work, work / "list-ours.txt");
  double listRef = Best(reps, nothing, {"unzip", "-v", "big.zip"}, work, work / "list-ref.txt");

  auto copyBig = [&] {
    fs::copy_file(work / "big.zip", work / "del-ours.zip", fs::copy_options::overwrite_existing);
    fs::copy_file(work / "big.zip", work / "del-ref.zip", fs::copy_options::overwrite_existing);
  };
  const std::string victim = "dir250/member_050250.txt";
  double deleteOurs = Best(reps, copyBig, {pkzip, "-d", "del-ours.zip", victim}, work, log);
  double deleteRef = Best(reps, copyBig, {"zip", "-q", "-d", "del-ref.zip", victim}, work, log);
  auto removeText = [&] {
    fs::remove(work / "text/ours.zip");
    fs::remove(work / "text/ref.zip");
  };
  double textOurs = Best(reps, removeText, {pkzip, "ours.zip", "text.txt"}, work / "text", log);
  double textRef = Best(reps, removeText, {"zip", "-q", "ref.zip", "text.txt"}, work / "text", log);
  Time({pkzip, "ours.zip", "text.txt"}, work / "text", log);  // beside ref.zip, to compare their sizes

  long listBig = PeakOf({pkzip, "-vb", "big.zip"}, work, work / "list-ours.txt");
  long listSmall = PeakOf({pkzip, "-vb", "small.zip"}, work, work / "list-ours.txt");
  long listUnzip = PeakOf({"unzip", "-v", "big.zip"}, work, work / "list-ref.txt");
  copyBig();
  long deleteBig = PeakOf({pkzip, "-d", "del-ours.zip", victim}, work, log);
  long deleteZip = PeakOf({"zip", "-q", "-d", "del-ref.zip", victim}, work, log);
  fs::copy_file(work / "small.zip", work / "del-ours.zip", fs::copy_options::overwrite_existing);
  long deleteSmall = PeakOf({pkzip, "-d", "del-ours.zip", "dir250/member_000250.txt"}, work, log);

  Report("add", addOurs, addRef, 1.5);
  Report("extract", extractOurs, extractRef, 1.5);
  Report("list", listOurs, listRef, 1.0);
  Report("delete", deleteOurs, deleteRef, 1.1);
  Report("add text", textOurs, textRef, 1.2);
  std::printf("text      stand-in %ld bytes, InfoZIP %ld bytes\n",
              static_cast<long>(fs::exists(work / "text/ours.zip") ? fs::file_size(work / "text/ours.zip") : 0),
              static_cast<long>(fs::exists(work / "text/ref.zip") ? fs::file_size(work / "text/ref.zip") : 0));
  ReportMemory("list mem", listBig, listSmall, "10k", 1.2);
  ReportMemory("list mem", listBig, listUnzip, "unzip -v", 2.0);
  ReportMemory("del mem", deleteBig, deleteSmall, "10k", 1.2);
  ReportMemory("del mem", deleteBig, deleteZip, "zip -d", 2.0);
  fs::remove_all(work);
  return 0;
}
