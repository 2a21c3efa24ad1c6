// Test helper: writes its arguments (after argv[0]), each ended by a NUL,
// into the host file named by RECORDER_OUT, prints "recorded N" on standard
// output (and the text of RECORDER_STDERR, when set, on standard error) and
// exits with the code in RECORDER_EXIT (0 without it). With RECORDER_STDIN
// it first copies its standard input into that host file.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* path = std::getenv("RECORDER_OUT");
  if (path && *path) {
    FILE* out = std::fopen(path, "wb");
    if (!out) return 100;
    for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::char_traits<char>::length(argv[i]) + 1, out);
    std::fclose(out);
  }
  if (const char* input = std::getenv("RECORDER_STDIN")) {
    FILE* copy = std::fopen(input, "wb");
    if (!copy) return 101;
    for (int c; (c = std::getchar()) != EOF;) std::fputc(c, copy);
    std::fclose(copy);
  }
  std::printf("recorded %d\n", argc - 1);
  std::fflush(stdout);
  if (const char* error = std::getenv("RECORDER_STDERR")) std::fprintf(stderr, "%s\n", error);
  const char* code = std::getenv("RECORDER_EXIT");
  return code ? std::atoi(code) : 0;
}
