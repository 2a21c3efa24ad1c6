/*
 * Prepares what the tests feed the program and gives them small helpers for a running session.
 * Archives come from real archivers: MakeZip and MakeLzh supply a command line to MakeArchive,
 * which lays the members out in a temporary folder, lets RunIn start the archiver there and
 * returns the archive's bytes. Profile and script texts are plain strings that a test places among
 * its start files or in a ProgramDir, whose folder lasts as long as the object.
 */
#include "fixtures.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace fs = std::filesystem;

namespace kestro_test {

void ExpectRan(const os2p::testing::RunResult& r) {
  EXPECT_TRUE(r.scriptOk) << r.failure;
  EXPECT_EQ(r.exitCode, 0);
}

void OnProgramThread(os2p::testing::Session& s, const std::function<void()>& fn) {
  s.Require(s.WaitUntil([&] { fn(); return true; }, "a call on the program's thread"));
}

// Only the pointer is fetched on the program's thread. It points at the live record, so a caller
// that must not race with the program reads the fields inside OnProgramThread too.
PMAININFO InfoOf(os2p::testing::Session& s) {
  PMAININFO pInfo = nullptr;
  HWND client = s.MainClient();
  OnProgramThread(s, [&] { pInfo = (PMAININFO)WinQueryWindowPtr(client, QWL_USER); });
  return pInfo;
}

namespace {

std::string TempDir(const char* stem) {
  // mkdtemp replaces the six X in place, so the string must be writable, and afterwards it holds
  // the real folder name.
  std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  // Member names may hold folders: "src/Main.c" needs "src" to exist before the file can be
  // opened.
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Writes the members as files below a new folder, runs the archiver there
// (its arguments, the names, the trailing arguments) and returns the bytes
// of the archive it wrote there.
std::string MakeArchive(const std::vector<std::pair<std::string, std::string>>& members,
                        const std::vector<std::string>& readOnly, const std::string& archive,
                        std::vector<std::string> args, const std::vector<std::string>& trailing) {
  std::string dir = TempDir("kestro-arc");
  for (const auto& [name, content] : members) {
    fs::path file = fs::path(dir) / "files" / name;
    WriteBytes(file, content);
    // Write permission goes only after the content is written, as the file is opened for writing
    // by its path.
    if (std::find(readOnly.begin(), readOnly.end(), name) != readOnly.end()) chmod(file.c_str(), 0444);
    args.push_back(name);
  }
  args.insert(args.end(), trailing.begin(), trailing.end());
  int rc = RunIn(dir + "/files", args);
  std::ifstream in(dir + "/files/" + archive, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // The archive has been read by now, and the exit code is checked only afterwards, so a failed
  // archiver run leaves no folder behind either.
  fs::remove_all(dir);
  if (rc != 0) throw std::runtime_error(args[0] + " failed");
  return bytes.str();
}

}  // namespace

int RunIn(const std::string& folder, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // The pointers refer to the strings in args, which outlive the spawn. args needs at least the
  // program's name, since argv[0] is what gets started.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 01, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error directly; pid is not valid then, so there is nothing to wait
  // for.
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& members,
                    const std::vector<std::string>& readOnly) {
  // Names as they are: no wildcards, no options after "--".
  return MakeArchive(members, readOnly, "archive.zip",
                     {"zip", "-q", "-X", "-nw", "archive.zip", "--"}, {});
}

std::string MakeLzh(const std::vector<std::pair<std::string, std::string>>& members) {
  return MakeArchive(members, {}, "archive.lzh",
                     {std::string(OS2_BIN_DIR) + "/lh", "A", "archive.lzh"}, {"/s"});
}

std::string MakeArchiveNamed(const std::string& archiveName,
                             const std::vector<std::pair<std::string, std::string>>& members) {
  std::string ext = std::filesystem::path(archiveName).extension().string();
  // tolower needs a value in unsigned char range, hence the inner cast. "A.LZH" gives ".LZH", then
  // ".lzh", and so goes to MakeLzh.
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return ext == ".lzh" ? MakeLzh(members) : MakeZip(members);
}

// The empty for loop walks the script's arguments and leaves the last one in $archive, which both
// inserted parts may use. beforeHold must end with a newline, or the marker line would join its
// last command. It runs before the marker appears, so a test that sees ".running" can rely on its
// effects.
std::string HoldingArchiver(const std::string& beforeHold, const std::string& afterRelease) {
  return "#!/bin/sh\n"
         "for archive; do :; done\n" +
         beforeHold +
         ": > \"$archive.running\"\n"
         "while [ ! -e \"$archive.release\" ]; do sleep 0.02; done\n" +
         afterRelease;
}

// The pair ("InfoZIP", "1") becomes the line "InfoZIP=1"; with no keys the section is still there,
// but empty.
std::string ProfileText(const std::vector<std::pair<std::string, std::string>>& keys) {
  std::string text = "; OS/2 private profile\n[Kestro]\n";
  for (const auto& [key, value] : keys) text += key + "=" + value + "\n";
  return text + ";end\n";
}

os2p::testing::StartOptions StartedBefore(
    const std::vector<std::pair<std::string, std::string>>& keys) {
  os2p::testing::StartOptions start;
  start.files["P:\\Kestro.ini"] = ProfileText(keys);
  return start;
}

ProgramDir::ProgramDir(const std::vector<std::string>& leaveOut,
                       const std::vector<std::pair<std::string, std::string>>& scripts)
    : path_(TempDir("kestro-bin")) {
  for (const auto& entry : fs::directory_iterator(OS2_BIN_DIR)) {
    std::string name = entry.path().filename().string();
    // Names are compared exactly, including case. A script that takes the place of a build program
    // needs its name here, because writing to an existing link would change the file it points to.
    if (std::find(leaveOut.begin(), leaveOut.end(), name) != leaveOut.end()) continue;
    fs::create_symlink(entry.path(), fs::path(path_) / name);
  }
  for (const auto& [name, text] : scripts) {
    fs::path script = fs::path(path_) / name;
    WriteBytes(script, text);
    chmod(script.c_str(), 0755);
  }
}

ProgramDir::~ProgramDir() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor. remove_all
  // deletes the links themselves, not the build's files behind them.
  fs::remove_all(path_, ec);
}

}  // namespace kestro_test
