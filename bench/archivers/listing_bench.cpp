// Opening a large archive: ListArchive then BuildFileList through the
// InfoZIP back-end (the command processor, UNZIP, the listing reader),
// against UNZIP alone writing its listing into a file, in the same run.
//
//   bench_listing [members]      (default 100000)
//
// Prints both times (best of several runs), their ratio, and how much the
// process grew while the listing was read (the reader streams, so this
// stays flat whatever the listing's size).
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "arcfunc.h"
#include "kestro.h"
#include "os2.h"
#include "testdrives.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

void MakeArchive(const std::string& path, long cMembers) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) {
    std::fprintf(stderr, "cannot create %s\n", path.c_str());
    std::exit(1);
  }
  static const char kContent[] = "benchmark member\n";
  for (long i = 0; i < cMembers; ++i) {
    char name[128];
    std::snprintf(name, sizeof name, "project %03ld/source files/module_%06ld with blanks.txt",
                  i / 1000, i);
    zip_source_t* source = zip_source_buffer(zip, kContent, sizeof kContent - 1, 0);
    zip_int64_t index = zip_file_add(zip, name, source, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  if (zip_close(zip) != 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

double UnzipAlone(const std::string& archive, const std::string& out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const char* argv[] = {"unzip", "-v", archive.c_str(), nullptr};
  auto start = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, "unzip", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
    std::fprintf(stderr, "cannot start unzip\n");
    std::exit(1);
  }
  int status;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

long MaxRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  long cMembers = argc > 1 ? std::atol(argv[1]) : 100000;
  const int cRuns = 3;
  setenv("OS2_SYSTEM_DIR", OS2_BIN_DIR, 0);  // where CMD.EXE is
  os2p::fs::ScopedTestDrives drives;
  std::string archiveHost = drives.HostDir('C') + "/big.zip";
  std::printf("making an archive of %ld members...\n", cMembers);
  // Made in a child process, so that what libzip holds while writing does
  // not count in this process's peak size.
  pid_t maker = fork();
  if (maker == 0) {
    MakeArchive(archiveHost, cMembers);
    _exit(0);
  }
  int status = 0;
  waitpid(maker, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;

  hIni = PrfOpenProfile(0, "C:\\Kestro.ini");
  PrfWriteProfileString(hIni, "Kestro", "InfoZIP", "1");

  double secReference = 1e9, secOurs = 1e9;
  long kibGrowth = 0;
  ULONG cLines = 0;
  for (int run = 0; run < cRuns; ++run) {
    secReference = std::min(secReference, UnzipAlone(archiveHost, drives.HostDir('C') + "/ref.out"));

    CHAR szArchive[CCHMAXPATH] = "C:\\BIG.ZIP";
    auto start = Clock::now();
    ULONG rcList = ListArchive(szArchive);
    long kibBefore = MaxRssKiB();
    ULONG fBuilt = BuildFileList(szArchive);
    double sec = std::chrono::duration<double>(Clock::now() - start).count();
    kibGrowth = std::max(kibGrowth, MaxRssKiB() - kibBefore);
    if (rcList != 0 || !fBuilt) {
      std::fprintf(stderr, "listing failed: ListArchive %lu, BuildFileList %lu\n",
                   static_cast<unsigned long>(rcList), static_cast<unsigned long>(fBuilt));
      return 1;
    }
    secOurs = std::min(secOurs, sec);
    cLines = 0;
    if (std::FILE* list = std::fopen((drives.HostDir('C') + "/fv.lst").c_str(), "r")) {
      for (int ch; (ch = std::fgetc(list)) != EOF;) cLines += ch == '\n';
      std::fclose(list);
    }
  }
  PrfCloseProfile(hIni);

  std::printf("members listed:              %lu of %ld\n", static_cast<unsigned long>(cLines),
              cMembers);
  std::printf("unzip -v alone into a file:  %.3f s\n", secReference);
  std::printf("ListArchive + BuildFileList: %.3f s\n", secOurs);
  std::printf("ratio:                       %.3f (aim: at most 1.15)\n", secOurs / secReference);
  std::printf("growth while reading:        %ld KiB\n", kibGrowth);
  return cLines == static_cast<ULONG>(cMembers) ? 0 : 1;
}
