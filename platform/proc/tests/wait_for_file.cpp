// Test helper: ends once the host file argv[1] exists (or after 60 s), so a
// test decides when a session ends.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  struct stat st;
  while (stat(argv[1], &st) != 0) {
    if (std::chrono::steady_clock::now() > end) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}
