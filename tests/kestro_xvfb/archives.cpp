/*
 * Builds ZIP archives in two ways, and both do the archive writing in a child process whose exit
 * status decides the result. Small archives start as files on disk, which a spawned zip command
 * packs by relative name. Large ones are written through libzip in a forked child, each member
 * sharing one static content buffer.
 */
#include "archives.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace kestro_xvfb {

bool MakeZipWithZip(const std::string& archive, const std::vector<std::string>& names,
                    std::string& error) {
  std::vector<std::pair<std::string, std::string>> members;
  for (const std::string& name : names) members.push_back({name, name + "\n"});
  return MakeZipWithContents(archive, members, error);
}

bool MakeZipWithContents(const std::string& archive,
                         const std::vector<std::pair<std::string, std::string>>& members,
                         std::string& error) {
  std::vector<std::string> names;
  for (const auto& member : members) names.push_back(member.first);
  // For "/tmp/BOX.ZIP" the folder is "/tmp/BOX.ZIP.files".
  std::filesystem::path folder = std::filesystem::path(archive).parent_path() /
                                 (std::filesystem::path(archive).filename().string() + ".files");
  std::filesystem::create_directories(folder);
  for (const auto& [name, content] : members) {
    std::filesystem::path file = folder / name;
    // A name such as "a/b.txt" needs its subfolder "a" before the file can be opened.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
  std::vector<std::string> args{"zip", "-q", archive};
  args.insert(args.end(), names.begin(), names.end());
  // These pointers borrow the strings in args, so args must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only the child changes directory, so zip finds the names relative to folder while this process
  // stays where it is.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "zip", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    error = "cannot start zip: " + std::string(strerror(rc));
    return false;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // This is the raw wait status: exit code 12 shows as 3072.
    error = "zip failed with status " + std::to_string(status);
    return false;
  }
  return true;
}

std::string LargeMemberName(long i, long count) {
  char name[128];
  // With count 2500, member 1234 is "project 001/source files/module_001234 with blanks.txt", and
  // 2499 takes this branch under "project 002".
  if (i == count - 1) {
    std::snprintf(name, sizeof name, "project %03ld/source files/the last member, named longer than all.txt",
                  i / 1000);
  } else {
    std::snprintf(name, sizeof name, "project %03ld/source files/module_%06ld with blanks.txt",
                  i / 1000, i);
  }
  return name;
}

static bool WriteLargeZip(const std::string& archive, long count) {
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) return false;
  static const char kContent[] = "member\n";
  for (long i = 0; i < count; ++i) {
    // libzip reads the buffer only in zip_close, so it must outlive the loop; the final 0 keeps
    // libzip from freeing it.
    zip_source_t* source = zip_source_buffer(zip, kContent, sizeof kContent - 1, 0);
    zip_int64_t index = zip_file_add(zip, LargeMemberName(i, count).c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // zip_file_add takes over the source only when it succeeds.
      zip_source_free(source);
      zip_discard(zip);
      return false;
    }
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  return zip_close(zip) == 0;
}

bool MakeLargeZip(const std::string& archive, long count, std::string& error) {
  pid_t maker = fork();
  if (maker < 0) {
    error = "fork failed";
    return false;
  }
  // _exit skips the exit handlers and stdio buffers inherited from the parent.
  if (maker == 0) _exit(WriteLargeZip(archive, count) ? 0 : 1);
  int status = 0;
  waitpid(maker, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "libzip could not write " + archive;
    return false;
  }
  return true;
}

}  // namespace kestro_xvfb
