// A stand-in archiver for tests of the families whose archivers this system
// lacks: it appends its arguments, one per line, to the file named by
// ARCRECORDER_LOG, and prints the file named by ARCRECORDER_LISTING (when
// set) as its output, the way an archiver prints its listing.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (const char* log = std::getenv("ARCRECORDER_LOG")) {
    if (std::FILE* f = std::fopen(log, "a")) {
      for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
      std::fprintf(f, "--end--\n");
      std::fclose(f);
    }
  }
  if (const char* listing = std::getenv("ARCRECORDER_LISTING")) {
    if (std::FILE* f = std::fopen(listing, "rb")) {
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) std::fwrite(buffer, 1, n, stdout);
      std::fclose(f);
    }
  }
  return 0;
}
