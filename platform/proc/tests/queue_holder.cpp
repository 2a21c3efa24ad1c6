// Test helper: creates the queue named by argv[1], prints the return code
// on a line, then holds the queue until its stdin closes.
#include <unistd.h>

#include <cstdio>

#include "os2.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  HQUEUE queue = 0;
  APIRET rc = DosCreateQueue(&queue, QUE_FIFO | QUE_CONVERT_ADDRESS, argv[1]);
  std::printf("%u\n", rc);
  std::fflush(stdout);
  char c;
  while (read(STDIN_FILENO, &c, 1) > 0) {
  }
  if (rc == NO_ERROR) DosCloseQueue(queue);
  return 0;
}
