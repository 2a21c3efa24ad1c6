// A stand-in stopped by SIGTERM, SIGHUP or SIGINT in the middle of writing
// leaves what was there before, and nothing of its own.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "standin_run.h"

namespace standin_test {
namespace {
namespace fs = std::filesystem;

// Every path below `dir` with the size and a hash of each file's content
// (the files are big: a difference is shown, not the files).
std::set<std::pair<std::string, std::string>> Snapshot(const fs::path& dir) {
  std::set<std::pair<std::string, std::string>> all;
  for (auto& e : fs::recursive_directory_iterator(dir)) {
    std::string content = e.is_regular_file() ? ReadFile(e.path()) : "";
    all.emplace(fs::relative(e.path(), dir).string(),
                std::to_string(content.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(content)));
  }
  return all;
}

// True once some entry below `dir` has a name `temporary` recognises; false
// when the process `pid` ended first or the deadline passed.
template <typename Pred>
bool WaitForEntry(const fs::path& dir, Pred temporary, pid_t pid, std::chrono::seconds deadline) {
  auto until = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < until) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
      return false;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (temporary(it->path().filename().string())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

pid_t Start(const std::string& program, const std::vector<std::string>& args, const fs::path& dir) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

TEST(StoppedBySignal, LeavesOnlyWhatWasThereBefore) {
  // Made once: an archive to add to, one big enough to take a while to
  // copy, and a member that inflates to far more than it takes.
  ScratchDir made;
  WriteFile(made / "small.txt", "small");
  WriteFile(made / "big.bin", Incompressible(32 << 20));
  ASSERT_EQ(RunProgram(Standin("pkzip"), {"-e0", "a.zip", "small.txt"}, made.path()).exitCode, 0);
  RawArchive many;  // deleting copies every other member: a while at 60,000 of them
  many.members.push_back({"small.txt", "small"});
  for (int i = 0; i < 60000; ++i) many.members.push_back({"m" + std::to_string(i), "x"});
  WriteFile(made / "abig.zip", RawZip(many));
  fs::resize_file((WriteFile(made / "zeros", ""), made / "zeros"), 400 << 20);  // sparse: quick to read
  ASSERT_EQ(RunProgram(Standin("pkzip"), {"-es", "b.zip", "zeros"}, made.path()).exitCode, 0);
  fs::remove(made / "zeros");
  struct Job {
    const char* what;
    std::string program;
    std::vector<std::string> args;
    const char* archive;  // the archive of those made, copied as a.zip or b.zip
    bool (*temporary)(const std::string& name);
  } jobs[] = {
      {"pkzip adding", Standin("pkzip"), {"a.zip", "big.bin"}, "a.zip",
       [](const std::string& n) { return n.rfind("a.zip.", 0) == 0; }},
      {"pkzip deleting", Standin("pkzip"), {"-d", "a.zip", "small.txt"}, "abig.zip",
       [](const std::string& n) { return n.rfind("a.zip.", 0) == 0; }},
      {"pkunzip extracting", Standin("pkunzip"), {"-o", "-d", "b.zip", "out"}, "b.zip",
       [](const std::string& n) { return n.rfind(".pkunzip-", 0) == 0; }},
  };
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    for (const Job& job : jobs) {
      SCOPED_TRACE(std::string(job.what) + " stopped by " + strsignal(sig));
      ScratchDir dir;
      fs::copy_file(made / "small.txt", dir / "small.txt");
      fs::copy_file(made / "big.bin", dir / "big.bin");
      fs::copy_file(made / job.archive, dir / (job.archive[0] == 'b' ? "b.zip" : "a.zip"));
      fs::create_directory(dir / "out");
      auto before = Snapshot(dir.path());

      pid_t pid = Start(job.program, job.args, dir.path());
      ASSERT_GT(pid, 0);
      bool caught = WaitForEntry(dir.path(), job.temporary, pid, std::chrono::seconds(20));
      kill(pid, sig);
      int status = 0;
      waitpid(pid, &status, 0);
      ASSERT_TRUE(caught) << "the job never started writing";
      ASSERT_TRUE(WIFSIGNALED(status)) << "finished before the signal came; exit " << WEXITSTATUS(status);
      EXPECT_EQ(WTERMSIG(status), sig);
      EXPECT_EQ(Snapshot(dir.path()), before);
    }
  }
}

}  // namespace
}  // namespace standin_test
